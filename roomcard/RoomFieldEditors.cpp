#include "RoomFieldEditors.h"

#include "DBControls.h"
#include "DataSource.h"
#include "KQEditUnit.h"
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

QWidget *makeEditor(const QString &name, QWidget *panel)
{
    const QString column = columnOf(name);
    QWidget *w = nullptr;
    if (name.startsWith(kButtonPrefix)) {
        w = new TKQDBComboEdit(panel);
    } else if (name.startsWith(kListPrefix)) {
        auto *list = new TKQDBComboBox(panel);
        list->addItems(kSellAreaItems);
        w = list;
    } else if (const QString unit = unitOf(column); !unit.isEmpty()) {
        auto *e = new TKQLDBComboEdit(panel);
        e->setButtonCaption(unit);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        w = e;
    } else {
        auto *e = new TKQDBEdit(panel);
        if (column.startsWith(QLatin1String("ROOM_NUMBER_FIELD")))
            e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        w = e;
    }
    w->setObjectName(name);
    return w;
}

void bindEditor(QWidget *w, DataSource *source, const QString &column)
{
    if (auto *e = qobject_cast<TKQDBComboEdit *>(w)) {
        e->setDataSource(source);
        e->setDataField(column);
    } else if (auto *l = qobject_cast<TKQLDBComboEdit *>(w)) {
        l->setDataSource(source);
        l->setDataField(column);
    } else if (auto *b = dynamic_cast<DataBound *>(w)) {
        b->setDataSource(source);
        b->setDataField(column);
    }
}

} // namespace

FieldDataLink *EditorLink(QWidget *w)
{
    if (auto *e = qobject_cast<TKQDBComboEdit *>(w))
        return e->dataLink();
    if (auto *l = qobject_cast<TKQLDBComboEdit *>(w))
        return l->dataLink();
    if (auto *b = dynamic_cast<DataBound *>(w))
        return b->dataLink();
    return nullptr;
}

void MakeRoomFieldEditors(QWidget *panel, const TSlotLayoutOptions &o, int designTop)
{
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
        QWidget *w = makeEditor(name, panel);
        w->setGeometry(o.EditorLefts.value(0), top, name == o.NoteEditor ? o.NoteWidth : o.EditorWidth,
                       o.EditorHeight);
        w->setFocusPolicy(Qt::NoFocus); // a Tab stop only once the layout places it
        top += 2;
    }
}

void BindRoomFieldEditors(QWidget *panel, const TSlotGeometry &g, const TSlotLayoutOptions &o, DataSource *source)
{
    for (auto it = g.Editors.cbegin(); it != g.Editors.cend(); ++it)
        if (!it.value().FieldName.isEmpty())
            if (QWidget *w = panel->findChild<QWidget *>(it.key()))
                bindEditor(w, source, it.value().FieldName);
    for (const auto &[editor, twin] : o.Twins) {
        QWidget *e = panel->findChild<QWidget *>(editor);
        QWidget *t = panel->findChild<QWidget *>(twin);
        const FieldDataLink *link = e ? EditorLink(e) : nullptr;
        if (t)
            bindEditor(t, link ? link->dataSource() : nullptr, columnOf(twin));
    }
}

} // namespace velmora
