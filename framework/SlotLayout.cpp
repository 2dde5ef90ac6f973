/*
 * Turns field settings into places for the editors and captions of a panel, and stores a changed
 * setting. The options built at the end say which editor serves which field; LayoutSlots reads
 * them together with the rows and only computes a TSlotGeometry. ApplySlotGeometry then moves the
 * widgets, and BindSlotEditors ties them to their columns. Slots count from 1 across the rows,
 * index 0 of the caption lists stays unused, and the note line is a slot of its own.
 * WriteSlotSettings takes the rows read by ReadSlotRow and ReadColumnRow and reports when another
 * user changed them.
 */
#include "SlotLayout.h"

#include "RoomFieldSettings.h"

#include "Dataset.h"
#include "Field.h"
#include "DBControls.h"
#include "Database.h"
#include "DbError.h"
#include "DialogPlacement.h"
#include "KQEditUnit.h"
#include "KQFun.h"
#include "KQLEditUnit.h"
#include "TableStatements.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QWidget>
#include <algorithm>

namespace velmora {

// A slot is free while it still shows FreeCaption, so a setting whose display name equals that
// text counts as free too. Numbers outside the caption list are not free.
bool TSlotGeometry::isFree(int slot) const
{
    return slot >= 1 && slot < Captions.size() && Captions[slot].Text == FreeCaption;
}

// With 3 columns, slot 5 gives row (5 - 1) / 3 = 1 and column (5 - 1) % 3 = 1, both counted from
// 0. The note slot stands outside this grid, under the last row unless NoteLineTop is set, so it
// is tested first.
QPoint SlotEditorPos(const TSlotLayoutOptions &o, int slot)
{
    if (slot == o.noteSlot())
        return {o.EditorLefts.value(0), o.NoteLineTop > 0 ? o.NoteLineTop : o.EditorTop + o.RowStep * o.Rows};
    const int r = (slot - 1) / o.Columns, c = (slot - 1) % o.Columns;
    return {o.EditorLefts.value(c), o.EditorTop + o.RowStep * r};
}

// Read as a double so that "3.0" gives slot 3 just like "3"; "3.5", "abc" and empty text give 0,
// which is no slot.
int SlotOfOrder(const QString &order)
{
    bool ok = false;
    const double v = order.trimmed().toDouble(&ok);
    if (!ok || v != static_cast<int>(v))
        return 0;
    return static_cast<int>(v);
}

namespace {

// The first rule that fits wins, so the order in which the options add their rules counts. Empty
// FindTypes fit any find type. The pointer leads into o.Rules and is good only while that list is
// unchanged.
const TSlotEditorRule *ruleOf(const TSlotLayoutOptions &o, const TSlotFieldRow &row)
{
    for (const TSlotEditorRule &r : o.Rules)
        if (r.FieldName == row.FieldName && (r.FindTypes.isEmpty() || r.FindTypes.contains(row.FindType)))
            return &r;
    return nullptr;
}

} // namespace

QList<TSlotFieldRow> SlotFieldRows(Dataset *settings)
{
    QList<TSlotFieldRow> rows;
    for (const RoomFieldSetting &s : ReadRoomFieldSettings(settings))
        rows.append({s.FieldName, s.DisplayName, s.FindType, s.Order});
    return rows;
}

// Works on numbers alone and touches no widget. The rows are placed first, since the passes after
// them (hiding, widening, moving the note) need to know which slots stayed free. When two rows
// name the same slot, both editors are placed there and the later caption stands.
TSlotGeometry LayoutSlots(const QList<TSlotFieldRow> &rows, const TSlotLayoutOptions &o)
{
    TSlotGeometry g;
    g.FreeCaption = o.FreeCaption;
    const int note = o.noteSlot();
    g.Captions.resize(note + 1);
    g.SlotEditor.resize(note + 1);
    for (int k = 1; k <= note; ++k) {
        const QPoint p = SlotEditorPos(o, k);
        g.Captions[k] = {k == 1 && !o.FirstCaption.isEmpty() ? o.FirstCaption : o.FreeCaption, true, false,
                         p.y() + o.CaptionDrop, p.x() - o.CaptionGap};
    }
    g.NoteTop = SlotEditorPos(o, note).y();
    int raise = 0;

    auto placeAt = [&](TSlotEditorPlace &e, const QString &editor, int k, bool setWidth) {
        const QPoint p = SlotEditorPos(o, k);
        // The note slot always gets NoteWidth. The note editor keeps that width in an ordinary
        // slot too, unless setWidth asks for the common one.
        const int width = k == note || (editor == o.NoteEditor && !setWidth) ? o.NoteWidth : o.EditorWidth;
        e.Moved = true;
        e.Parked = false;
        e.Rect = QRect(p, QSize(width, o.EditorHeight));
        e.TabOrder = k;
    };

    for (const TSlotFieldRow &row : rows) {
        // The note's setting fills the note line first. If a rule below also fits this row and
        // places it by its Order, the note editor moves on to that slot while the note line keeps
        // the caption.
        if (!o.NoteField.isEmpty() && row.FieldName == o.NoteField) {
            g.Captions[note].Text = row.DisplayName;
            if (o.NoteInWalk && !o.NoteEditor.isEmpty()) {
                TSlotEditorPlace &e = g.Editors[o.NoteEditor];
                e.FieldName = row.FieldName;
                placeAt(e, o.NoteEditor, note, false);
            }
        }
        const TSlotEditorRule *rule = ruleOf(o, row);
        if (!rule)
            continue;
        TSlotEditorPlace &e = g.Editors[rule->Editor];
        e.FieldName = row.FieldName;
        // The matching editor leaves the park and its counterpart goes there, so that of a field's
        // two editors the one for its find type is in view.
        e.Parked = false;
        if (!rule->Parked.isEmpty())
            g.Editors[rule->Parked].Parked = true;
        // A rule's own place wins over the setting's Order, and only an Order is checked against
        // the range: with FirstSlot 2, both "1" and "abc" (0) fall out. LastSlot and FixedSlot
        // must not pass the note slot, as k indexes Captions from here on.
        int k = rule->NoteLine ? note : rule->FixedSlot ? rule->FixedSlot : SlotOfOrder(row.Order);
        if (!rule->NoteLine && !rule->FixedSlot && (k < rule->FirstSlot || k > rule->LastSlot))
            continue; // bound, but left where it was and no caption written
        placeAt(e, rule->Editor, k, o.SetWidthOnPlace);
        g.Captions[k].Text = row.DisplayName;
        if (rule->Blue && o.BlueCaptions)
            g.Captions[k].Blue = true;
        if (rule->Widen)
            g.SlotEditor[k] = rule->Editor;
        // Counts up with each placed row, so of two editors in one slot the later one ends on top.
        if (o.SetWidthOnPlace)
            e.Raise = ++raise;
    }

    // Slot 1 keeps its caption in view even when it is free.
    if (o.HideFreeCaptions)
        for (int k = 2; k <= note; ++k)
            if (g.isFree(k))
                g.Captions[k].Visible = false;

    // Lets an editor reach over the free slots to its right in the same row. With 4 columns, an
    // EditorWidth of 100 and a step of 200, slot 5 followed by free slots 6 and 7 and a used slot
    // 8 gives n = 2 and a width of 500. One step serves all columns, so they must be evenly
    // spaced. Slots filled without a Widen rule have no SlotEditor and keep their width.
    if (o.WidenOverFree) {
        const int step = o.EditorLefts.value(1) - o.EditorLefts.value(0);
        for (int k = 2; k <= o.slotCount(); ++k) {
            const int c = (k - 1) % o.Columns;
            if (c == o.Columns - 1 || g.SlotEditor[k].isEmpty())
                continue;
            int n = 0;
            while (c + n + 1 < o.Columns && g.isFree(k + n + 1))
                ++n;
            TSlotEditorPlace &e = g.Editors[g.SlotEditor[k]];
            e.Rect.setWidth(o.EditorWidth + step * n);
        }
    }

    // Pulls the note line up into empty rows. The search goes from the bottom to row 3 for a free
    // row under a used one: with row 3 used and rows 4 and 5 free, row 5 fails because row 4 is
    // free too, and row 4 is taken. If nothing was found and rows 2 and 3 are both free, the note
    // goes to row 2, never higher.
    if (o.MoveNoteUp) {
        auto rowFree = [&](int r) {
            for (int c = 0; c < o.Columns; ++c)
                if (!g.isFree((r - 1) * o.Columns + c + 1))
                    return false;
            return true;
        };
        int target = 0;
        for (int r = o.Rows; r >= 3 && !target; --r)
            if (rowFree(r) && !rowFree(r - 1))
                target = r;
        if (!target && o.Rows >= 3 && rowFree(2) && rowFree(3))
            target = 2;
        if (target && !g.isFree(note)) {
            const int top = o.EditorTop + o.RowStep * (target - 1);
            // The note moves only upward; a NoteLineTop may already stand above the row found.
            if (g.Captions[note].Top > top + o.CaptionDrop) {
                g.Captions[note].Top = top + o.CaptionDrop;
                g.NoteTop = top;
                // The editor follows only if it still sits on the note line, as its own Order may
                // have put it in an ordinary slot.
                if (g.Editors.contains(o.NoteEditor) && g.Editors[o.NoteEditor].Moved &&
                    g.Editors[o.NoteEditor].TabOrder == note)
                    g.Editors[o.NoteEditor].Rect.moveTop(top);
            }
        }
    }
    return g;
}

// Index k of the result is slot k, and index 0 stays null. captionName must hold %1: "Label%1"
// names the caption of slot 3 "Label3", and slotWidgetsOf finds it again by that name. The right
// edge matches the one LayoutSlots computes, whatever the width.
QVector<QWidget *> MakeSlotCaptions(QWidget *panel, const TSlotLayoutOptions &o, const QString &captionName,
                                    int firstWidth, int width)
{
    QVector<QWidget *> captions(o.noteSlot() + 1, nullptr);
    for (int k = 1; k <= o.noteSlot(); ++k) {
        auto *l = new QLabel(k == 1 && !o.FirstCaption.isEmpty() ? o.FirstCaption : o.FreeCaption, panel);
        l->setObjectName(captionName.arg(k));
        const QPoint p = SlotEditorPos(o, k);
        const int w = k == 1 ? firstWidth : width;
        l->setGeometry(p.x() - o.CaptionGap - w, p.y() + o.CaptionDrop, w, o.CaptionHeight);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        captions[k] = l;
    }
    return captions;
}

namespace {

// The widgets of `panel` a geometry and its options name.
TSlotWidgets slotWidgetsOf(QWidget *panel, const TSlotGeometry &g, const TSlotLayoutOptions &o,
                           const QString &captionName)
{
    TSlotWidgets w;
    auto take = [&](const QString &name) {
        if (!w.Editors.contains(name))
            if (QWidget *e = panel->findChild<QWidget *>(name))
                w.Editors.insert(name, e);
    };
    for (auto it = g.Editors.cbegin(); it != g.Editors.cend(); ++it)
        take(it.key());
    for (const auto &[editor, twin] : o.Twins) {
        take(editor);
        take(twin);
    }
    w.Captions.resize(g.Captions.size());
    if (!captionName.isEmpty())
        for (int k = 1; k < g.Captions.size(); ++k)
            w.Captions[k] = panel->findChild<QWidget *>(captionName.arg(k));
    return w;
}

} // namespace

void ApplySlotGeometry(const TSlotGeometry &g, const TSlotLayoutOptions &o, QWidget *panel,
                       const QString &captionName, bool freeCaptions)
{
    ApplySlotGeometry(g, o, slotWidgetsOf(panel, g, o, captionName), freeCaptions);
}

// Twins are handled after the stacking, because they must lie on top of their editors, and the
// captions come last.
void ApplySlotGeometry(const TSlotGeometry &g, const TSlotLayoutOptions &o, const TSlotWidgets &widgets,
                       bool freeCaptions)
{
    QList<QPair<int, QWidget *>> tabs;
    QList<QPair<int, QWidget *>> raised;
    for (auto it = g.Editors.cbegin(); it != g.Editors.cend(); ++it) {
        QWidget *w = widgets.editor(it.key());
        if (!w)
            continue;
        const TSlotEditorPlace &e = it.value();
        // A parked editor changes only its y and takes no part in the Tab order or the stacking.
        if (e.Parked) {
            w->move(w->x(), o.ParkTop);
            continue;
        }
        if (e.Moved)
            w->setGeometry(e.Rect);
        if (e.TabOrder > 0) {
            w->setFocusPolicy(Qt::StrongFocus);
            tabs.append({e.TabOrder, w});
        }
        if (e.Raise > 0)
            raised.append({e.Raise, w});
    }
    // setTabOrder links two widgets at a time, so the sorted list is chained pair by pair: slots
    // 2, 5 and 7 give 2 to 5, then 5 to 7.
    std::stable_sort(tabs.begin(), tabs.end(), [](auto &a, auto &b) { return a.first < b.first; });
    for (int i = 1; i < tabs.size(); ++i)
        QWidget::setTabOrder(tabs[i - 1].second, tabs[i].second);
    for (const auto &t : tabs) // the settings' order stands in the window's Tab chain
        KeepTabChain(t.second->parentWidget());
    std::stable_sort(raised.begin(), raised.end(), [](auto &a, auto &b) { return a.first < b.first; });
    for (auto &r : raised)
        r.second->raise();

    for (const auto &[editor, twin] : o.Twins) {
        QWidget *e = widgets.editor(editor);
        QWidget *t = widgets.editor(twin);
        // The twin takes the editor's position, in the park as well, but keeps its own size.
        if (e && t) {
            t->move(e->pos());
            t->raise();
        }
    }

    for (int k = 1; k < g.Captions.size(); ++k) {
        QWidget *w = widgets.caption(k);
        if (!w)
            continue;
        const TSlotCaption &c = g.Captions[k];
        // With freeCaptions off, the widget of a free slot keeps its text, place and visibility.
        if (!freeCaptions && g.isFree(k))
            continue;
        if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            b->setText(c.Text);
        } else if (auto *l = qobject_cast<QLabel *>(w)) {
            l->setText(c.Text);
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Measured after setText, since the width follows from the text: a Right of 96 and a
            // hint 52 wide put the left edge at 44.
            const QSize hint = l->sizeHint();
            // Right-aligned: the label grows to the left of its editor; its Top is the caption Top,
            // and it is 12 high unless the font needs more.
            l->setGeometry(c.Right - hint.width(), c.Top, hint.width(), std::max(o.CaptionHeight, hint.height()));
            if (c.Blue) {
                QPalette p = l->palette();
                p.setColor(QPalette::WindowText, Qt::blue);
                l->setPalette(p);
            }
        }
        w->setVisible(c.Visible);
    }
}

// Gives null for a null widget and for one that is not data bound, so callers must test the
// result.
FieldDataLink *SlotEditorLink(QWidget *w)
{
    auto *b = dynamic_cast<DataBound *>(w);
    return b ? b->dataLink() : nullptr;
}

void BindSlotEditor(QWidget *w, DataSource *source, const QString &column)
{
    if (auto *b = dynamic_cast<DataBound *>(w)) {
        b->setDataSource(source);
        b->setDataField(column);
    }
}

void BindSlotEditors(const TSlotWidgets &w, const TSlotGeometry &g, DataSource *source)
{
    // An editor known only as a parked counterpart has no FieldName and is passed over; one that a
    // row named but could not place is still bound.
    for (auto it = g.Editors.cbegin(); it != g.Editors.cend(); ++it)
        if (!it.value().FieldName.isEmpty())
            if (QWidget *e = w.editor(it.key()))
                BindSlotEditor(e, source, it.value().FieldName);
}

void BindSlotEditors(QWidget *panel, const TSlotGeometry &g, DataSource *source)
{
    BindSlotEditors(slotWidgetsOf(panel, g, {}, QString()), g, source);
}

namespace {

// No row gives an empty map, which WriteSlotSettings reads from slotAsRead as nothing stored.
// Further rows are ignored.
TSlotRowAsRead firstRowOf(const QString &db, const QString &sql, const QVariantList &params)
{
    QSqlQuery q = runSql(db, sql, params);
    TSlotRowAsRead row;
    if (q.next()) {
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i)
            row.insert(resultFieldName(rec, i), q.value(i));
    }
    return row;
}

} // namespace

// A slot tied to a fixed column is looked up by that column, whatever FIELD_ORDER its row holds.
TSlotRowAsRead ReadSlotRow(const QString &db, const QString &table, int slot, const QString &fixedColumn)
{
    if (!fixedColumn.isEmpty())
        return ReadColumnRow(db, table, fixedColumn);
    return firstRowOf(db, QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE FIELD_ORDER = ?"), {slot});
}

TSlotRowAsRead ReadColumnRow(const QString &db, const QString &table, const QString &column)
{
    return firstRowOf(db, QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE FIELD_NAME = ?"), {column});
}

// Moves a slot from previousField to row.FieldName. If the slot showed ROOM_MODEL and now gets
// SELL_AREA, the ROOM_MODEL row is first written with no values, then SELL_AREA's row is written
// over columnAsRead. An unchanged column is written once, over slotAsRead. Both steps share one
// inTransaction call, and a conflict leaves it by a throw, which the catch blocks turn into
// Changed or Failed.
TSlotWriteResult WriteSlotSettings(const QString &db, const QString &table, const QString &previousField,
                                   const TSlotSettingsRow &row, const TSlotRowAsRead &slotAsRead,
                                   const TSlotRowAsRead &columnAsRead)
{
    auto count = [&](const QString &where, const QVariantList &params) {
        return GetSQLValueStr(db, QStringLiteral("SELECT COUNT(*) FROM ") + table + QStringLiteral(" WHERE ") + where,
                              params)
            .toInt();
    };
    try {
        inTransaction(db, [&] {
            if (!previousField.isEmpty() && previousField != row.FieldName) {
                if (!slotAsRead.isEmpty())
                    writeRowAsRead(db, table, slotAsRead, {});
                else if (count(QStringLiteral("FIELD_NAME = ?"), {previousField}) > 0)
                    throw changedByOtherError({}, 0); // read without a row, stored by another since
            }
            // An empty FieldName means the slot is to be cleared, which the step above has dealt
            // with. The return leaves just the lambda, so the result is still Written.
            if (row.FieldName.isEmpty())
                return;
            // A slot read empty is still empty: no other column took it meanwhile.
            if (previousField.isEmpty() &&
                count(QStringLiteral("FIELD_ORDER = ? AND FIELD_NAME <> ?"), {row.Order, row.FieldName}) > 0)
                throw changedByOtherError({}, 0);
            const TSlotRowAsRead values{
                {QStringLiteral("FIELD_NAME"), row.FieldName},       {QStringLiteral("FIELD_DISPLAY_NAME"), row.DisplayName},
                {QStringLiteral("FIELD_TYPE"), row.FieldType},       {QStringLiteral("FIELD_WIDTH"), row.FieldWidth},
                {QStringLiteral("FIELD_DISPLAY_WIDTH"), row.DisplayWidth}, {QStringLiteral("FIELD_FIND_TYPE"), row.FindType},
                {QStringLiteral("FIELD_ORDER_TYPE"), row.OrderType}, {QStringLiteral("FIELD_ORDER"), row.Order}};
            writeRowAsRead(db, table, row.FieldName == previousField ? slotAsRead : columnAsRead, values);
        });
    } catch (const DbError &e) {
        return e.kind() == DbError::Kind::ChangedByOther ? TSlotWriteResult::Changed : TSlotWriteResult::Failed;
    } catch (const std::exception &) {
        return TSlotWriteResult::Failed;
    }
    return TSlotWriteResult::Written;
}

// A numbered text field has two editors and a rule for each: ROOM_TEXT_FIELD3 with DT or ES takes
// KQDBComboEdit_ROOM_TEXT_FIELD3 and parks KQDBEdit_ROOM_TEXT_FIELD3, and T does the reverse. The
// editor strings must equal the object names on the panel, by which they are looked up. A find
// type without a rule, such as T for ROOM_MODEL, leaves the field unplaced.
TSlotLayoutOptions RoomEntrySlotOptions()
{
    TSlotLayoutOptions o;
    o.FirstCaption = QStringLiteral("记录编号");
    o.NoteField = QStringLiteral("ROOM_TEXT_NOTE");
    o.NoteEditor = QStringLiteral("KQDBEdit_ROOM_TEXT_NOTE");
    const QStringList D{QStringLiteral("D")}, T{QStringLiteral("T")}, Choose{QStringLiteral("DT"), QStringLiteral("ES")};
    // Sets the three names over r, so a caller's initializer need give only what departs from the
    // defaults.
    auto add = [&](const QString &field, const QStringList &types, const QString &editor, TSlotEditorRule r = {}) {
        r.FieldName = field;
        r.FindTypes = types;
        r.Editor = editor;
        o.Rules.append(r);
    };
    for (const char *f : {"ROOM_DATE_FIELD1", "ROOM_DATE_FIELD2", "SELL_DATE"})
        add(f, D, QStringLiteral("KQDBComboEdit_") + f);
    for (int i = 1; i <= 9; ++i) {
        const QString f = QStringLiteral("ROOM_TEXT_FIELD%1").arg(i);
        add(f, Choose, "KQDBComboEdit_" + f, {.Parked = "KQDBEdit_" + f, .FirstSlot = 2, .Widen = true});
    }
    add("SELL_EMPLOYEE_NAME", Choose, "KQDBComboEdit_SELL_EMPLOYEE_NAME");
    add("ROOM_MODEL", Choose, "KQDBComboEdit_ROOM_MODEL", {.Blue = true});
    add("SELL_AREA", Choose, "KQDBComboBox_SELL_AREA");
    add("CLIENT_NAME", {}, "KQDBEdit_CLIENT_NAME", {.Widen = true});
    for (int i = 1; i <= 9; ++i) {
        const QString f = QStringLiteral("ROOM_TEXT_FIELD%1").arg(i);
        add(f, T, "KQDBEdit_" + f, {.Parked = "KQDBComboEdit_" + f, .Widen = true});
    }
    add("ROOM_ID", T, "KQDBEdit_ROOM_ID");
    // Moves the note editor into an ordinary slot when its setting has an Order in range.
    add("ROOM_TEXT_NOTE", T, "KQDBEdit_ROOM_TEXT_NOTE");
    for (const char *f : {"ROOM_NUMBER_FIELD1", "ROOM_NUMBER_FIELD2", "PUBLIC_AREA", "INSIDE_AREA", "BUILD_AREA",
                          "REAL_SELL_PRICE", "REAL_ROOM_MONEY"})
        add(f, T, QStringLiteral("KQDBEdit_") + f);
    for (const char *f : {"REAL_PERTAIN_ROOM_MONEY", "REAL_PERTAIN_FACILITY_MONEY", "ROOM_FIRST_PAY_MONEY",
                          "ROOM_PAY_MONEY", "COMMISSION_MONEY", "COMMISSION_PAY_MONEY"})
        add(f, T, QStringLiteral("KQDBComboEdit_") + f, {.Blue = true});
    for (const char *f : {"REAL_ROOM_SUM_MONEY", "ROOM_OWE_MONEY", "COMMISSION_OWE_MONEY"})
        add(f, T, QStringLiteral("KQDBEdit_") + f, {.Blue = true});
    // ApplySlotGeometry lays the second editor of each pair over the first; the second has no rule
    // of its own here.
    o.Twins = {{"KQDBComboBox_SELL_AREA", "KQDBEdit_SELL_AREA"},
               {"KQDBComboEdit_ROOM_PAY_MONEY", "KQDBEdit_ROOM_PAY_MONEY"},
               {"KQDBComboEdit_REAL_PERTAIN_ROOM_MONEY", "KQDBEdit_REAL_PERTAIN_ROOM_MONEY"},
               {"KQDBComboEdit_REAL_PERTAIN_FACILITY_MONEY", "KQDBEdit_REAL_PERTAIN_FACILITY_MONEY"},
               {"KQDBComboEdit_COMMISSION_PAY_MONEY", "KQDBEdit_COMMISSION_PAY_MONEY"},
               {"KQDBComboEdit_COMMISSION_MONEY", "KQDBEdit_COMMISSION_MONEY"},
               {"KQDBComboEdit_ROOM_FIRST_PAY_MONEY", "KQDBEdit_ROOM_FIRST_PAY_MONEY"}};
    return o;
}

// Starts from the entry options and only takes the blue off ROOM_MODEL's caption, so a change to
// the entry rules reaches this set too.
TSlotLayoutOptions RoomCardSlotOptions()
{
    TSlotLayoutOptions o = RoomEntrySlotOptions();
    for (TSlotEditorRule &r : o.Rules)
        if (r.FieldName == QLatin1String("ROOM_MODEL"))
            r.Blue = false;
    return o;
}

// Keeps the slots at their plain grid places: free captions stay visible, nothing widens and the
// note stays on its line. Some editor names drop the field's ROOM_, such as KQDBEdit_TEXT_FIELD3
// for ROOM_TEXT_FIELD3, so these rules do not fit a panel named for the entry options.
TSlotLayoutOptions RoomDesignerSlotOptions()
{
    TSlotLayoutOptions o;
    o.NoteField = QStringLiteral("ROOM_TEXT_NOTE");
    o.NoteEditor = QStringLiteral("KQDBEdit_TEXT_NOTE");
    o.NoteInWalk = false;
    o.HideFreeCaptions = o.WidenOverFree = o.MoveNoteUp = o.BlueCaptions = false;
    o.SetWidthOnPlace = true;
    const QStringList D{QStringLiteral("D")}, T{QStringLiteral("T")}, Choose{QStringLiteral("DT"), QStringLiteral("ES")};
    auto add = [&](const QString &field, const QStringList &types, const QString &editor, TSlotEditorRule r = {}) {
        r.FieldName = field;
        r.FindTypes = types;
        r.Editor = editor;
        // Slot 1 belongs to ROOM_ID through its FixedSlot, so a rule placed by Order starts at 2.
        if (!r.FixedSlot && !r.NoteLine)
            r.FirstSlot = 2;
        o.Rules.append(r);
    };
    add("ROOM_ID", {}, "KQDBEdit_ROOM_ID", {.FixedSlot = 1});
    add("ROOM_DATE_FIELD1", D, "KQDBComboEdit_DATE_FIELD1");
    add("ROOM_DATE_FIELD2", D, "KQDBComboEdit_DATE_FIELD2");
    add("SELL_DATE", D, "KQDBComboEdit_SELL_DATE");
    for (int i = 1; i <= 9; ++i)
        add(QStringLiteral("ROOM_TEXT_FIELD%1").arg(i), Choose, QStringLiteral("KQDBComboEdit_TEXT_FIELD%1").arg(i),
            {.Parked = QStringLiteral("KQDBEdit_TEXT_FIELD%1").arg(i)});
    for (const char *f : {"SELL_AREA", "SELL_EMPLOYEE_NAME", "ROOM_MODEL"})
        add(f, Choose, QStringLiteral("KQDBComboEdit_") + f);
    for (int i = 1; i <= 9; ++i)
        add(QStringLiteral("ROOM_TEXT_FIELD%1").arg(i), T, QStringLiteral("KQDBEdit_TEXT_FIELD%1").arg(i),
            {.Parked = QStringLiteral("KQDBComboEdit_TEXT_FIELD%1").arg(i)});
    // NoteInWalk is off, so this rule is what places the note editor, and only for find type T;
    // the note's caption is written for any find type.
    add("ROOM_TEXT_NOTE", T, "KQDBEdit_TEXT_NOTE", {.NoteLine = true});
    add("ROOM_NUMBER_FIELD1", T, "KQDBEdit_NUMBER_FIELD1");
    add("ROOM_NUMBER_FIELD2", T, "KQDBEdit_NUMBER_FIELD2");
    for (const char *f : {"CLIENT_NAME", "REAL_SELL_PRICE", "REAL_ROOM_MONEY", "REAL_PERTAIN_ROOM_MONEY",
                          "REAL_PERTAIN_FACILITY_MONEY", "PUBLIC_AREA", "INSIDE_AREA", "BUILD_AREA",
                          "REAL_ROOM_SUM_MONEY", "ROOM_FIRST_PAY_MONEY", "ROOM_PAY_MONEY", "ROOM_OWE_MONEY",
                          "COMMISSION_MONEY", "COMMISSION_PAY_MONEY", "COMMISSION_OWE_MONEY"})
        add(f, T, QStringLiteral("KQDBEdit_") + f);
    return o;
}

} // namespace velmora
