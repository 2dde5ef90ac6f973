/*
 * Creates the room form's editors and captions on a panel, keeps the editors under their object
 * names and attaches them to data once they are laid out. An editor's name carries its whole
 * specification: the prefix chooses the kind of control and the rest is the column.
 * MakeRoomFieldEditors must run first, and the geometry made from the same layout options then
 * goes to BindRoomFieldEditors. RaiseRoomFieldTwins can afterwards switch between an editor and
 * its browsing twin, which show the same column.
 */
#include "RoomFieldEditors.h"

#include "DBControls.h"
#include "DataSource.h"
#include "KQEditUnit.h"
#include "EditorFactory.h"
#include "KQGlobalUnit.h"
#include "KQLEditUnit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSet>
#include <QWidget>

namespace velmora {

const QStringList kSellAreaItems{QStringLiteral("按建筑面积"), QStringLiteral("按套内面积"), QStringLiteral("按房屋销售")};

namespace {

const QString kEditPrefix = QStringLiteral("KQDBEdit_");
const QString kButtonPrefix = QStringLiteral("KQDBComboEdit_");
const QString kListPrefix = QStringLiteral("KQDBComboBox_");

// The unit caption of the columns whose plain editor shows one.
QString unitOf(const QString &column)
{
    // An empty result is meaningful: makeEditor takes it as "no unit" and builds a plain text
    // editor instead.
    static const QSet<QString> areas{"PUBLIC_AREA", "INSIDE_AREA", "BUILD_AREA"};
    static const QSet<QString> amounts{"REAL_SELL_PRICE",         "REAL_ROOM_MONEY",      "REAL_ROOM_SUM_MONEY",
                                       "ROOM_OWE_MONEY",          "COMMISSION_OWE_MONEY", "ROOM_PAY_MONEY",
                                       "REAL_PERTAIN_ROOM_MONEY", "REAL_PERTAIN_FACILITY_MONEY",
                                       "COMMISSION_PAY_MONEY",    "COMMISSION_MONEY",     "ROOM_FIRST_PAY_MONEY"};
    if (areas.contains(column))
        return QStringLiteral("平米");
    if (amounts.contains(column))
        return QStringLiteral("元");
    return QString();
}

// Both KQDBEdit_ROOM_PAY_MONEY and KQDBComboEdit_ROOM_PAY_MONEY give ROOM_PAY_MONEY. No prefix
// begins another, so the order of the tests does not matter; a name with none of them comes back
// whole.
QString columnOf(const QString &editor)
{
    for (const QString &p : {kEditPrefix, kButtonPrefix, kListPrefix})
        if (editor.startsWith(p))
            return editor.mid(p.size());
    return editor;
}

// Columns a sub-window fills: a button edit while editing, a read-only twin while browsing.
bool filledByWindow(const QString &column)
{
    // Each of these must also have a unit in unitOf: the plain twin gets its read-only tag in the
    // unit branch of makeEditor, and would be an untagged text editor otherwise.
    static const QSet<QString> columns{"ROOM_PAY_MONEY",       "REAL_PERTAIN_ROOM_MONEY", "REAL_PERTAIN_FACILITY_MONEY",
                                       "COMMISSION_PAY_MONEY", "COMMISSION_MONEY",        "ROOM_FIRST_PAY_MONEY"};
    return columns.contains(column);
}

// Amounts that follow from others: never typed.
bool derived(const QString &column)
{
    static const QSet<QString> columns{"REAL_ROOM_SUM_MONEY", "ROOM_OWE_MONEY", "COMMISSION_OWE_MONEY"};
    return columns.contains(column);
}

// The prefix is tested before the unit, so one column can have two different controls:
// KQDBComboEdit_COMMISSION_MONEY becomes a button edit, KQDBEdit_COMMISSION_MONEY a read-only edit
// captioned with its unit.
QWidget *makeEditor(const QString &name, QWidget *panel, const EditorFactory &factory, DataSource *listSource)
{
    const QString column = columnOf(name);
    QWidget *w = nullptr;
    if (name.startsWith(kButtonPrefix)) {
        auto *e = new TKQDBComboEdit(panel);
        e->setGlyphKind(gkEllipsis);
        if (filledByWindow(column)) {
            // Filled by its window only: read-only, the button stays usable.
            setControlTag(e, 2);
            e->setEditType(etFloat);
            e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        w = e;
    } else if (name.startsWith(kListPrefix)) {
        // The pricing basis: bound from the start, so that its twin shows the column
        // whether or not a row places the list.
        w = factory.makeEditor({.FieldName = column, .Name = name, .Items = kSellAreaItems}, panel);
        if (auto *b = dynamic_cast<DataBound *>(w)) {
            b->setDataSource(listSource);
            b->setDataField(column);
        }
    } else if (const QString unit = unitOf(column); !unit.isEmpty()) {
        auto *e = new TKQLDBComboEdit(panel);
        e->setButtonCaption(unit);
        e->setEditType(etFloat);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setEditMaxLength(e, 12);
        if (derived(column) || filledByWindow(column))
            setControlTag(e, 2); // always read-only
        w = e;
    } else {
        w = factory.makeEditor({.FieldName = column, .Name = name, .Kind = TEditorKind::Text}, panel);
        // Starts without a source; BindRoomFieldEditors attaches it after the layout is known.
        if (auto *b = dynamic_cast<DataBound *>(w))
            b->setDataSource(nullptr);
        if (column.startsWith(QLatin1String("ROOM_NUMBER_FIELD")))
            if (auto *e = qobject_cast<TKQDBEdit *>(w)) {
                e->setEditType(etFloat);
                e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
        if (column == QLatin1String("SELL_AREA"))
            setControlTag(w, 2); // the pricing basis shown while browsing
    }
    // The object name is the key under which add() stores the editor, so it has to be set before
    // that call.
    w->setObjectName(name);
    return w;
}

} // namespace

FieldDataLink *EditorLink(QWidget *w) { return SlotEditorLink(w); }

// Null when no such editor was made or when it is of another class; the same holds for plain() and
// sellAreaList().
TKQDBComboEdit *TRoomFieldEditors::button(const QString &column) const
{
    return qobject_cast<TKQDBComboEdit *>(editor(kButtonPrefix + column));
}

QLineEdit *TRoomFieldEditors::plain(const QString &column) const
{
    return qobject_cast<QLineEdit *>(editor(kEditPrefix + column));
}

QComboBox *TRoomFieldEditors::sellAreaList() const
{
    return qobject_cast<QComboBox *>(editor(kListPrefix + QStringLiteral("SELL_AREA")));
}

void TRoomFieldEditors::add(QWidget *e) { Editors.insert(e->objectName(), e); }

TRoomMoneyEditors TRoomFieldEditors::moneyEditors() const
{
    using C = RoomColumn;
    TRoomMoneyEditors m;
    // The typed figures in their plain editors, the totals of sub-windows in their pickers.
    for (C c : {C::PublicArea, C::InsideArea, C::BuildArea, C::SellPrice, C::RoomMoney, C::SumMoney})
        m.Columns[size_t(c)] = plain(RoomColumnName(c));
    // These columns may have a plain twin as well; the button edit is the one handed out here.
    for (C c : {C::PertainRoomMoney, C::PertainFacilityMoney, C::PayMoney, C::FirstPayMoney, C::CommissionMoney,
                C::CommissionPayMoney})
        m.Columns[size_t(c)] = button(RoomColumnName(c));
    m.SellAreaList = sellAreaList();
    m.SellAreaShown = plain(QStringLiteral("SELL_AREA"));
    m.ClientName = plain(QStringLiteral("CLIENT_NAME"));
    return m;
}

TRoomFieldEditors MakeRoomFieldEditors(QWidget *panel, const TSlotLayoutOptions &o, int designTop,
                                       DataSource *listSource, int firstCaptionWidth)
{
    TRoomFieldEditors editors;
    editors.Captions = MakeSlotCaptions(panel, o, QStringLiteral("Label%1"), firstCaptionWidth, 36);
    const EditorFactory factory(nullptr, QStringLiteral("KQ_ROOM_TABLE"));
    QStringList names;
    for (const TSlotEditorRule &r : o.Rules)
        names << r.Editor << r.Parked;
    // Only the twin is added. Its partner is created only if a rule or the note names it, so later
    // code must expect a missing partner.
    for (const auto &[editor, twin] : o.Twins)
        names << twin;
    names << o.NoteEditor;
    int top = designTop;
    for (const QString &name : names) {
        // Rules may leave a name empty or repeat one; the first mention creates the editor and
        // later ones are skipped.
        if (name.isEmpty() || editors.editor(name))
            continue;
        QWidget *w = makeEditor(name, panel, factory, listSource);
        // A provisional place: all start at the first editor column, each 2 pixels below the last,
        // so the third one made sits at designTop + 4.
        w->setGeometry(o.EditorLefts.value(0), top, name == o.NoteEditor ? o.NoteWidth : o.EditorWidth,
                       o.EditorHeight);
        w->setFocusPolicy(Qt::NoFocus); // a Tab stop only once the layout places it
        editors.add(w);
        top += 2;
    }
    return editors;
}

void BindRoomFieldEditors(const TRoomFieldEditors &editors, const TSlotGeometry &g, const TSlotLayoutOptions &o,
                          DataSource *source)
{
    // Has to come before the loop, because each twin copies the data source its partner holds by
    // then.
    BindSlotEditors(editors, g, source);
    for (const auto &[editor, twin] : o.Twins) {
        QWidget *e = editors.editor(editor);
        QWidget *t = editors.editor(twin);
        const FieldDataLink *link = e ? EditorLink(e) : nullptr;
        // A twin whose partner is missing or has no link gets a null source. The column comes from
        // the twin's own name.
        if (t)
            BindSlotEditor(t, link ? link->dataSource() : nullptr, columnOf(twin));
    }
}

PrintRequest RoomRecordPrint()
{
    return {.PrintIndex = QStringLiteral("EditRoomForm"),
            .TemplateTable = QStringLiteral("SYS_PRINT_ROOM_TABLE"),
            .TemplateKind = 1,
            .DesignCaption = QStringLiteral("设置房产资料报表(单表报表模版)")};
}

// Works on its own copy of the list, so the caller's fields keep their DetailList flags;
// MasterList is left as it was.
TPrintFieldsArray MasterFieldsOnly(TPrintFieldsArray fields)
{
    for (TPrintFields &f : fields)
        f.DetailList = false;
    return fields;
}

// Changes the stacking order only: the other control of the pair stays where it is, covered if
// both share one place. Pairs lacking the wanted control are skipped.
void RaiseRoomFieldTwins(const TRoomFieldEditors &editors, const TSlotLayoutOptions &o, bool editing)
{
    for (const auto &[editor, twin] : o.Twins)
        if (QWidget *w = editors.editor(editing ? editor : twin))
            w->raise();
}

} // namespace velmora
