#pragma once
// The editors of a room form's 32-slot field grid: one for every editor the slot
// options name (the placed editors, their parked partners and the browse-mode
// twins), of the class its column takes: date, chooser and money-window columns a
// button edit, areas and amounts an edit with its unit, the pricing basis a list,
// the rest a plain edit limited to its column's bytes. The room entry form and
// both room cards make their editors here and keep the table made. They are made
// unbound below the panel's visible part, so that an editor no settings row places
// is never seen; the layout binds the ones it places.
#include "SlotLayout.h"
#include "RoomMoneyRules.h"
#include "WindowRequests.h"

class QComboBox;
class QLineEdit;
class QWidget;

namespace velmora {

class DataSource;
class FieldDataLink;
class TKQDBComboEdit;

// The pricing bases of a room, the items of its list.
extern const QStringList kSellAreaItems;

// A room form's editors by object name and its captions by slot.
struct TRoomFieldEditors : TSlotWidgets {
    // The button editor of a column (KQDBComboEdit_ and the column); null when there is none.
    TKQDBComboEdit *button(const QString &column) const;
    // The plain or unit editor of a column (KQDBEdit_ and the column).
    QLineEdit *plain(const QString &column) const;
    // The pricing-basis list.
    QComboBox *sellAreaList() const;
    // The editors the money rules watch and read.
    TRoomMoneyEditors moneyEditors() const;
    // Adds an editor under its object name.
    void add(QWidget *editor);
};

// Makes the captions Label1 .. Label33 (slot 1's `firstCaptionWidth` wide), then
// the editors on `panel`, stacked from `designTop` down. Editors filled by a
// sub-window and the amounts derived from others are read-only (tag 2); the
// pricing-basis list is bound to `listSource` from the start.
TRoomFieldEditors MakeRoomFieldEditors(QWidget *panel, const TSlotLayoutOptions &o, int designTop,
                                       DataSource *listSource, int firstCaptionWidth);

// Binds each editor the geometry placed to `source` and its column, and gives each
// browse-mode twin its editor's data source (the twin of an editor no row placed is
// left unbound).
void BindRoomFieldEditors(const TRoomFieldEditors &editors, const TSlotGeometry &g, const TSlotLayoutOptions &o,
                          DataSource *source);

// Raises the editors of the state over their twins: the pickers while editing, the
// read-only displays while browsing.
void RaiseRoomFieldTwins(const TRoomFieldEditors &editors, const TSlotLayoutOptions &o, bool editing);

// The field link of any of the kit's bound editors; null for another widget.
FieldDataLink *EditorLink(QWidget *w);

// What printing a room record hands the print entry form: the key and table of its
// single-table templates (the room windows add the master fields and path).
PrintRequest RoomRecordPrint();
// The printable room columns offered as master fields only.
TPrintFieldsArray MasterFieldsOnly(TPrintFieldsArray fields);

} // namespace velmora
