#include "RoomFieldEditors.h"

#include "DBControls.h"
#include "DataSource.h"
#include "KQEditUnit.h"
#include "EditorFactory.h"
#include "KQGlobalUnit.h"
#include "KQLEditUnit.h"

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
    w->setObjectName(name);
    return w;
}

} // namespace

FieldDataLink *EditorLink(QWidget *w) { return SlotEditorLink(w); }

void MakeRoomFieldEditors(QWidget *panel, const TSlotLayoutOptions &o, int designTop, DataSource *listSource)
{
    const EditorFactory factory(nullptr, QStringLiteral("KQ_ROOM_TABLE"));
    QStringList names;
    for (const TSlotEditorRule &r : o.Rules)
        names << r.Editor << r.Parked;
    for (const auto &[editor, twin] : o.Twins)
        names << twin;
    names << o.NoteEditor;
    int top = designTop;
    for (const QString &name : names) {
        if (name.isEmpty() || panel->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly))
            continue;
        QWidget *w = makeEditor(name, panel, factory, listSource);
        w->setGeometry(o.EditorLefts.value(0), top, name == o.NoteEditor ? o.NoteWidth : o.EditorWidth,
                       o.EditorHeight);
        w->setFocusPolicy(Qt::NoFocus); // a Tab stop only once the layout places it
        top += 2;
    }
}

void BindRoomFieldEditors(QWidget *panel, const TSlotGeometry &g, const TSlotLayoutOptions &o, DataSource *source)
{
    BindSlotEditors(panel, g, source);
    for (const auto &[editor, twin] : o.Twins) {
        QWidget *e = panel->findChild<QWidget *>(editor);
        QWidget *t = panel->findChild<QWidget *>(twin);
        const FieldDataLink *link = e ? EditorLink(e) : nullptr;
        if (t)
            BindSlotEditor(t, link ? link->dataSource() : nullptr, columnOf(twin));
    }
}

} // namespace velmora
