/*
 * Builds the pieces the sales windows have in common: the window size, the region tree beside a
 * column to fill, the caption label, queries on the main database, row colours and the value
 * pickers of the search dialogs. Widgets are made under the panel passed in, so Qt's parent
 * ownership frees them. PlaceRegionTree calls MakeRegionTree and hands back the right column, into
 * which a window can put AddCaptionPanel's frame.
 */
#include "SalesWindowParts.h"

#include "KQ3DLABELUnit.h"
#include "KQGlobalUnit.h"
#include "KQQueryUnit.h"
#include "EditorFactory.h"
#include "KQTreeViewUnit.h"
#include "SelectEmployeeFormUnit.h"
#include "SelectFormUnit.h"
#include "SelectTreeFormUnit.h"
#include "SqlQuery.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace velmora {

void FixSalesWindowSize(QWidget *w)
{
    // Width and height fall back separately: a client area 1280 wide gives 1270, while 200 or less
    // counts as unknown and gives 1014.
    const int width = G().MainClientWidth > 200 ? G().MainClientWidth - 10 : 1014;
    const int height = G().MainClientHeight > 200 ? G().MainClientHeight - 35 : 700;
    w->setFixedSize(width, height);
}

TKQTreeView *MakeRegionTree(QWidget *parent, const std::function<bool()> &restricted)
{
    auto *tree = new TKQTreeView(parent);
    tree->setObjectName(QStringLiteral("KQTreeView"));
    tree->DataBaseName = QString::fromLatin1(kMainDatabaseName);
    tree->RootID = kRootRegionID;
    tree->RootName = kRootCaption;
    // The handler keeps its own copy of `restricted` and calls it at every expansion, so whatever
    // the callable captures must live as long as the tree.
    tree->OnExpanding = [restricted](TKQTreeView *t, QTreeWidgetItem *node, bool &) {
        SetRegionTreeLevels(t, node, restricted());
    };
    tree->HookEvents();
    // The root always shows as expandable.
    tree->SetLevel(1, QString(), QString(), QStringLiteral("A"), QString(), 0);
    return tree;
}

QVBoxLayout *PlaceRegionTree(QWidget *panel, TKQTreeView *&tree, int width, const std::function<bool()> &restricted)
{
    // Constructing the layout on `panel` installs it there, so the panel must not have a layout
    // yet.
    auto *split = new QHBoxLayout(panel);
    split->setContentsMargins(0, 0, 0, 0);
    tree = MakeRegionTree(panel, restricted);
    tree->setFixedWidth(width);
    split->addWidget(tree);
    auto *right = new QVBoxLayout;
    split->addLayout(right, 1);
    return right;
}

TKQ3DLabel *AddCaptionPanel(QWidget *parent, QBoxLayout *into)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("Panel2"));
    panel->setFrameShape(QFrame::StyledPanel);
    TKQ3DLabel *label = AddHeading(panel);
    into->addWidget(panel);
    return label;
}

TKQ3DLabel *AddHeading(QWidget *panel)
{
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(5, 2, 5, 2);
    auto *label = new TKQ3DLabel(panel);
    label->setObjectName(QStringLiteral("KQ3DLabel1"));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return label;
}

TKQQuery *MakeSalesQuery(QObject *owner, const char *name, const QString &table)
{
    auto *q = new TKQQuery(owner);
    q->setObjectName(QLatin1String(name));
    q->setDatabaseName(QString::fromLatin1(kMainDatabaseName));
    q->SqlType = G().CurrentSqlType;
    // Without a table the query gets neither cached updates nor update statements.
    if (!table.isEmpty()) {
        q->setCachedUpdates(true);
        q->UseTable(table, new UpdateSql(owner));
    }
    return q;
}

void ApplyRowColour(TCellCanvas &canvas, const TGridDrawState &state, const QColor &colour, const QColor &selectedText)
{
    if (!colour.isValid())
        return;
    if (state.selected) {
        // A selected row keeps its brush, so the row colour can show only through the text.
        canvas.fontColor = selectedText.isValid() ? selectedText : colour;
    } else {
        canvas.brushColor = colour;
        canvas.fontColor = QColor(Qt::black);
    }
}

bool IsNoRoom(const QString &roomRecordId)
{
    const QString id = roomRecordId.trimmed();
    return id.isEmpty() || id == kRootRegionID || id == QLatin1String("ROOM_RECORD_ID");
}

void SalesFindPopup(TSelectEmployeeForm *employees, QString &value, QString &id, const QString &fieldName)
{
    const QString field = fieldName.trimmed().toUpper();
    QString name;
    QString key;
    // Starts as true so that a field without a picker leaves `value` and `id` as they came.
    bool cancelled = true;
    if (field == QLatin1String("SELL_EMPLOYEE_NAME") || field == QLatin1String("PAY_EMPLOYEE_NAME")) {
        SelectEmployeeName(employees, name, key);
        cancelled = name.isEmpty();
        key = name; // people are stored by name
    } else if (field == QLatin1String("STATUS")) {
        cancelled = SelectRoomStatus(name, key);
    } else if (field == QLatin1String("ROOM_MODEL")) {
        cancelled = SelectRoomModel(name, key);
    } else if (field == QLatin1String("PAY_ROOM_NAME")) {
        // This picker and the two commission pickers start from the current value; those for
        // status and model start blank.
        name = value;
        cancelled = SelectPayRoomName(name, key);
    } else if (field == QLatin1String("COMMISSION_NAME")) {
        name = value;
        cancelled = SelectCommissionName(name, key);
    } else if (field == QLatin1String("PAY_COMMISSION_NAME")) {
        name = value;
        cancelled = SelectPayCommissionName(name, key);
    }
    if (cancelled)
        return;
    // Both are written together after a pick, so shown text and compared id stay a pair.
    value = name;
    id = key;
}

} // namespace velmora
