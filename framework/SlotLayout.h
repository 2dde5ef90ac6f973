#pragma once
// The layout of the settings-driven field grids (the room forms' 32 slots and
// their note line, and any other grid of the same shape): one pure function from
// the settings rows to slot geometry, and a thin part applying that geometry to
// the named captions and editors of a panel. The windows differ only by the
// options they pass: which editor a column and find type get, the slots each
// editor may take, whether free captions are hidden, text editors widened over
// free slots and the note line moved up.
#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

class QWidget;

namespace velmora {

class Dataset;
class DataSource;
class FieldDataLink;

// One settings row: the column, its caption, find type and slot (FIELD_ORDER as text).
struct TSlotFieldRow {
    QString FieldName;
    QString DisplayName;
    QString FindType;
    QString Order;
};

// Which editor shows a column under which find types and in which slots.
struct TSlotEditorRule {
    QString FieldName;
    QStringList FindTypes;  // accepted find types; empty: any
    QString Editor;         // object name of the editor
    QString Parked;         // the column's other editor, parked out of sight when this one is used
    int FirstSlot = 1;
    int LastSlot = 32;
    bool Blue = false;      // the slot's caption is blue
    bool Widen = false;     // a text editor that may widen over the free slots to its right
    int FixedSlot = 0;      // placed in this slot whatever the row's order (0: by the order)
    bool NoteLine = false;  // placed in the note line whatever the row's order
};

struct TSlotLayoutOptions {
    QList<TSlotEditorRule> Rules;          // tried in order; the first accepting the row places it
    int Columns = 4;
    int Rows = 8;
    int EditorTop = 10, RowStep = 20;      // editor Top of row r (1-based): EditorTop + RowStep*(r-1)
    int NoteLineTop = 0;                   // editor Top of the note line; 0: one row step below the last row
    QVector<int> EditorLefts = {75, 286, 497, 708};
    int EditorWidth = 135, EditorHeight = 20, NoteWidth = 768;
    int CaptionDrop = 4;                   // caption Top below its editor's Top
    int CaptionHeight = 12;
    int CaptionGap = 2;                    // caption right edge left of its editor
    int ParkTop = 1000;
    QString FreeCaption = QStringLiteral("未定义");
    QString FirstCaption;                  // designed text of slot 1's caption; empty: FreeCaption
    QList<QPair<QString, QString>> Twins;  // (editor, browse-mode twin): the twin is laid over its editor
    QString NoteField;                     // column of the note line; its row sets the note caption
    bool NoteInWalk = true;                // the note row places the note editor in the note line
    QString NoteEditor;                    // object name of the note editor
    bool HideFreeCaptions = true;          // captions of free slots (but slot 1) hidden
    bool WidenOverFree = true;             // Widen editors grow over following free slots
    bool MoveNoteUp = true;                // the note line moves up under the last used row
    bool SetWidthOnPlace = false;          // every placement sets EditorWidth
    bool BlueCaptions = true;              // rules' Blue honoured
    int slotCount() const { return Columns * Rows; }
    int noteSlot() const { return slotCount() + 1; }
};

// Where one editor ends. An editor the rows never named is absent from the geometry.
struct TSlotEditorPlace {
    QString FieldName;     // the column it is bound to
    bool Moved = false;    // Rect holds its place; otherwise it stays where it was designed
    QRect Rect;
    int TabOrder = 0;      // 0: unchanged
    bool Parked = false;   // moved to ParkTop, out of sight
    int Raise = 0;         // > 0: raised above its siblings, in this order
};

struct TSlotCaption {
    QString Text;          // the free caption text when no row filled it
    bool Visible = true;
    bool Blue = false;
    int Top = 0;           // caption Top
    int Right = 0;         // caption right edge (right-aligned text)
};

struct TSlotGeometry {
    QVector<TSlotCaption> Captions;      // index 1 .. noteSlot(); index 0 unused
    QMap<QString, TSlotEditorPlace> Editors;
    QVector<QString> SlotEditor;         // per slot, the Widen editor placed there
    int NoteTop = 0;                     // editor Top of the note line
    QString FreeCaption;
    // A slot is free when no row wrote its caption (a caption reading the free text counts as free).
    bool isFree(int slot) const;
};

// Editor Top-left of a slot 1 .. slotCount(); the note slot is at the note line.
QPoint SlotEditorPos(const TSlotLayoutOptions &o, int slot);
// The slot number of an order text, 0 when it is no whole number.
int SlotOfOrder(const QString &order);

// The rows of an open settings dataset (FIELD_NAME, FIELD_DISPLAY_NAME,
// FIELD_FIND_TYPE, FIELD_ORDER), walked from its first row; none when it is
// missing or closed. The dataset is left on its last row.
QList<TSlotFieldRow> SlotFieldRows(Dataset *settings);

TSlotGeometry LayoutSlots(const QList<TSlotFieldRow> &rows, const TSlotLayoutOptions &o);

// The widgets of one grid, held by the window that made them: its editors by object
// name (placed, parked and browse-mode twins) and its captions by slot.
struct TSlotWidgets {
    QHash<QString, QWidget *> Editors;
    QVector<QWidget *> Captions; // index 1 .. noteSlot(); index 0 unused
    QWidget *editor(const QString &name) const { return Editors.value(name); }
    QWidget *caption(int slot) const { return Captions.value(slot); }
};

// Right-aligned caption labels on `panel` for slots 1 .. noteSlot(), named
// `captionName` (%1: the slot number), each left of its slot's editor; slot 1's
// label `firstWidth` wide, the others `width`.
QVector<QWidget *> MakeSlotCaptions(QWidget *panel, const TSlotLayoutOptions &o, const QString &captionName,
                                    int firstWidth, int width);

// Applies the geometry to the grid's widgets. Tab order follows the slot numbers.
// With `freeCaptions` false the captions no row wrote are left as they stand.
void ApplySlotGeometry(const TSlotGeometry &g, const TSlotLayoutOptions &o, const TSlotWidgets &w,
                       bool freeCaptions = true);
// The same on the children of `panel` named by the geometry's editors and the
// options' twins and by `captionName`, for grids whose window made them by name.
void ApplySlotGeometry(const TSlotGeometry &g, const TSlotLayoutOptions &o, QWidget *panel,
                       const QString &captionName, bool freeCaptions = true);

// The field link of any of the kit's bound editors; null for another widget.
FieldDataLink *SlotEditorLink(QWidget *w);
// Binds one of the kit's bound editors to `column` of `source`.
void BindSlotEditor(QWidget *w, DataSource *source, const QString &column);
// Binds each editor the geometry names to `source` and its column.
void BindSlotEditors(const TSlotWidgets &w, const TSlotGeometry &g, DataSource *source);
void BindSlotEditors(QWidget *panel, const TSlotGeometry &g, DataSource *source);

// One slot's settings row as a field designer writes it.
struct TSlotSettingsRow {
    QString FieldName;     // empty: the slot is cleared
    QString DisplayName, FieldType, FindType, OrderType;
    int FieldWidth = 0, DisplayWidth = 0, Order = 0;
};
// A settings row as it was read, every column by name; empty when there was none.
using TSlotRowAsRead = QVariantMap;
// The settings row of a slot in `table` (a name of the program, never typed): the row
// of `fixedColumn` for a slot that always holds that column, else the first row whose
// FIELD_ORDER is `slot`.
TSlotRowAsRead ReadSlotRow(const QString &db, const QString &table, int slot, const QString &fixedColumn = {});
// The settings row of `column`.
TSlotRowAsRead ReadColumnRow(const QString &db, const QString &table, const QString &column);
enum class TSlotWriteResult { Written, Changed, Failed };
// In one transaction on `db`: deletes the row of `previousField` when it is another
// column than the row's, then updates or inserts the row's (none for a cleared
// slot) in the settings table `table`. Each row is written over what was read of it
// only while the database still holds that: `slotAsRead` is the slot's row as the
// designer read it (ReadSlotRow; empty: the slot had none, and then no other column
// may have taken the slot since), `columnAsRead` the chosen column's row as the
// dialog read it for its checks. Changed when another workstation changed either
// since, Failed when a statement fails; both leave the table as it was.
TSlotWriteResult WriteSlotSettings(const QString &db, const QString &table, const QString &previousField,
                                   const TSlotSettingsRow &row, const TSlotRowAsRead &slotAsRead,
                                   const TSlotRowAsRead &columnAsRead);

// The room forms' grids: the room entry form (its editors, captions Label1 .. Label33),
// the read-only room card (the entry form's, but the room model caption keeps its
// colour) and the designer's preview (its editors, captions SpeedButton1 .. SpeedButton33).
TSlotLayoutOptions RoomEntrySlotOptions();
TSlotLayoutOptions RoomCardSlotOptions();
TSlotLayoutOptions RoomDesignerSlotOptions();

} // namespace velmora
