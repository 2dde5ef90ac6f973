#pragma once
// The editors of a room form's 32-slot field grid: one for every editor the slot
// options name (the placed editors, their parked partners and the browse-mode
// twins), of the class its column takes: date, chooser and money-window columns a
// button edit, areas and amounts an edit with its unit, the pricing basis a list,
// the rest a plain edit limited to its column's bytes. The room entry form and
// both room cards make their editors here. They are made unbound below the panel's visible part, so
// that an editor no settings row places is never seen; the layout binds the ones it
// places.
#include "SlotLayout.h"

class QWidget;

namespace velmora {

class DataSource;
class FieldDataLink;

// The pricing bases of a room, the items of its list.
extern const QStringList kSellAreaItems;

// Makes the editors on `panel`, stacked from `designTop` down. Editors filled by a
// sub-window and the amounts derived from others are read-only (tag 2); the
// pricing-basis list is bound to `listSource` from the start.
void MakeRoomFieldEditors(QWidget *panel, const TSlotLayoutOptions &o, int designTop, DataSource *listSource);

// Binds each editor the geometry placed to `source` and its column, and gives each
// browse-mode twin its editor's data source (the twin of an editor no row placed is
// left unbound).
void BindRoomFieldEditors(QWidget *panel, const TSlotGeometry &g, const TSlotLayoutOptions &o, DataSource *source);

// The field link of any of the kit's bound editors; null for another widget.
FieldDataLink *EditorLink(QWidget *w);

} // namespace velmora
