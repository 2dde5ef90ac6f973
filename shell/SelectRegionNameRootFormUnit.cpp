/*
 * Shows the projects as a flat tree and hands back the one picked. The constructor hides the
 * inherited editing buttons and loads the tree once, so later changes in the table do not appear
 * in an existing form. OK and a double click share one handler, which copies the node into the
 * result fields before closing. ShowRegionRootSelect reads those fields after the modal run ends.
 */
#include "SelectRegionNameRootFormUnit.h"

#include "Database.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "KQTreeViewUnit.h"
#include "Prompt.h"

#include <QPushButton>
#include <QSqlQuery>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

namespace velmora {

TSelectRegionNameRootForm::TSelectRegionNameRootForm(QWidget *owner) : TKQBasePopForm(owner)
{
    setObjectName(QStringLiteral("SelectRegionNameRootForm"));
    setWindowTitle(QStringLiteral("房产项目选择窗口"));
    for (QPushButton *b : {Button_add, button_edit, button_delete, button_find, button_save, button_cancel,
                           Button_Print})
        if (b)
            b->hide();
    button_Ok->setText(QStringLiteral("确定"));

    TreeView1 = new TKQTreeView(Panel1);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    auto *lay = new QVBoxLayout(Panel1);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(TreeView1);
    // A double click has already made the item current, so the handler takes it from currentItem()
    // and ignores the sender.
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *, int) { button_OkClick(TreeView1); });
    connect(TreeView1, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem *item) { TreeView1->setImageIndex(item, 0); });
    fillTree();
}

void TSelectRegionNameRootForm::fillTree()
{
    const QString db = QString::fromLatin1(kMainDatabaseName);
    QString sql = QStringLiteral("SELECT REGION_RECORD_ID,REGION_NAME,ORDER_ID FROM KQ_REGION_TABLE "
                                 "WHERE PRIOR_ID = 'G001'");
    QVariantList params;
    // Both conditions must hold for the filter: with rights switched off, or for a system user,
    // the query runs without parameters and returns all rows under G001.
    if (G().RegionRightsEnabled && !G().IsSystemUser) {
        // Only the projects granted to the logged-in user; the id is bound.
        sql += QStringLiteral(" AND ") + ProjectRightsCondition(QStringLiteral("REGION_RECORD_ID"), QStringLiteral("?"));
        params << G().CurrentUserID;
    }
    sql += QStringLiteral(" ORDER BY ORDER_ID");
    QSqlQuery q = runSql(db, sql, params);
    while (q.next())
        TreeView1->AddNode(nullptr, q.value(1).toString().trimmed(), q.value(0).toString().trimmed());
    // Preselecting the first project lets OK work at once; on an empty result there is no current
    // node, and button_OkClick prompts instead of closing.
    if (TreeView1->topLevelItemCount() > 0)
        TreeView1->setCurrentItem(TreeView1->topLevelItem(0));
}

void TSelectRegionNameRootForm::button_OkClick(QObject *)
{
    QTreeWidgetItem *node = TreeView1->currentItem();
    if (!node) {
        ShowPromptMsg(QStringLiteral("必须选择一个房产项目节点"));
        return;
    }
    NodeIndex = TreeView1->indexOfTopLevelItem(node);
    RegionID = TreeView1->GetNodeID(node);
    RegionName = TreeView1->GetNodeName(node);
    CloseWithResult(QDialog::Accepted);
}

bool ShowRegionRootSelect(TSelectRegionNameRootForm *form, QString &name, QString &id)
{
    form->raise();
    form->activateWindow();
    if (DialogRunner::exec(form) != QDialog::Accepted)
        return true;
    name = form->RegionName;
    id = form->RegionID;
    return false;
}

} // namespace velmora
