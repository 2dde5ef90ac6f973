/*
 * Lets the user pick a node from a tree whose children are read as nodes open. Expanding a node
 * calls setLevels, which gives the tree the statements for that node's children; a change of
 * selection calls nodeChanged, which keeps the node's ID and name as the result. The region
 * functions work on any tree passed to them, and the form's members apply them to its own
 * TreeView1. The region picker rebuilds its tree on showing when the opener's settings no longer
 * match those recorded.
 */
#include "SelectTreeFormUnit.h"

#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "KQTreeViewUnit.h"
#include "Prompt.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

namespace velmora {

namespace {

const QString kOrder = QStringLiteral(" ORDER BY ORDER_ID");
const QString kRegionRows = QStringLiteral("SELECT REGION_RECORD_ID,REGION_NAME,ORDER_ID FROM KQ_REGION_TABLE WHERE ");
// Ends open: the parent's id completes the condition. kRegionRows likewise stops at WHERE, so that
// a rights condition can go in front of PRIOR_ID.
const QString kRegionCount = QStringLiteral("SELECT Count(REGION_RECORD_ID) FROM KQ_REGION_TABLE WHERE PRIOR_ID = ");

} // namespace

// The tree is only prepared here, not loaded: setLevels is pure in this class, so a node must not
// be expanded before the derived picker is constructed.
TSelectTreeForm::TSelectTreeForm(QWidget *owner, const QString &rootID, const QString &rootName)
    : TKQBasePopForm(owner), SelectedID(rootID), SelectedName(rootName)
{
    for (QPushButton *b : {Button_add, button_edit, button_delete, button_find, button_save, button_cancel,
                           Button_Print})
        b->hide();
    button_Ok->setText(QStringLiteral("确定"));
    button_close->setText(QStringLiteral("关闭"));

    TreeView1 = new TKQTreeView(Panel1);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    ClientLayout = new QHBoxLayout(Panel1);
    ClientLayout->setContentsMargins(0, 0, 0, 0);
    ClientLayout->addWidget(TreeView1);
    QPalette pal = TreeView1->palette();
    pal.setColor(QPalette::Base, G().BrowseColor);
    TreeView1->setPalette(pal);

    TreeView1->OnExpanding = [this](TKQTreeView *, QTreeWidgetItem *node, bool &) { setLevels(node); };
    TreeView1->OnChange = [this](TKQTreeView *, QTreeWidgetItem *node) { nodeChanged(node); };
    TreeView1->HookEvents();
    TreeView1->RootID = rootID;
    TreeView1->RootName = rootName;
    TreeView1->DataBaseName = QString::fromLatin1(kMainDatabaseName);
    TreeView1->SetLevel(1, QString(), QString(), QStringLiteral("A"), QString(), 0);
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *, int) { clickByKey(button_Ok); });
    connect(TreeView1, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem *item) { TreeView1->setImageIndex(item, 0); });
}

void TSelectTreeForm::nodeChanged(QTreeWidgetItem *node)
{
    SelectedID = TreeView1->GetNodeID(node);
    SelectedName = TreeView1->GetNodeName(node);
}

void TSelectTreeForm::reloadTree()
{
    // Opening nodes replaces the level statements, so level 1 is put back to its starting state
    // before the tree is built again.
    TreeView1->SetLevel(1, QString(), QString(), QStringLiteral("A"), QString(), 0);
    TreeView1->LoadTree();
    // An empty tree has no item 0; the selection is then left alone.
    if (QTreeWidgetItem *first = TreeView1->topLevelItem(0))
        TreeView1->setCurrentItem(first);
}

void TSelectTreeForm::FormKeyDown(QKeyEvent *e)
{
    // The event is accepted and the base handler skipped, so Esc does nothing beyond pressing OK.
    // With EscPressesOk off, the base class decides.
    if (EscPressesOk && e->key() == Qt::Key_Escape) {
        clickByKey(button_Ok);
        e->accept();
        return;
    }
    TKQBasePopForm::FormKeyDown(e);
}

void ClearRegionTreeLevels(TKQTreeView *tree)
{
    tree->SetLevel(0, QString(), QString(), QString(), QString(), 0);
    tree->SetLevel(1, QString(), QString(), QString(), QString(), 0);
}

// Level 0 selects the rows and level 1 counts the children of each. The rights condition limits
// only the projects themselves; the count of what lies below them is the same in both cases.
void SetProjectTreeLevel(TKQTreeView *tree, bool restricted)
{
    if (restricted) {
        // The user id is bound before the parent's id.
        tree->SetLevel(0,
                       kRegionRows + ProjectRightsCondition(QStringLiteral("REGION_RECORD_ID"), QStringLiteral("?")) +
                           QStringLiteral(" AND PRIOR_ID = "),
                       kOrder, QStringLiteral("C"), QString(), 0);
        tree->SetLevelValues(0, {G().CurrentUserID});
    } else {
        tree->SetLevel(0, kRegionRows + QStringLiteral("PRIOR_ID = "), kOrder, QStringLiteral("C"), QString(), 0);
    }
    tree->SetLevel(1, kRegionCount, QString(), QStringLiteral("C"), QString(), 0);
}

// Without the count, level 1 keeps whatever it held before, so a caller must clear the levels
// first, as SetRegionTreeLevels does.
void SetRegionChildTreeLevel(TKQTreeView *tree, bool withCount)
{
    tree->SetLevel(0, kRegionRows + QStringLiteral("PRIOR_ID = "), kOrder, QStringLiteral("C"), QString(), 0);
    if (withCount)
        tree->SetLevel(1, kRegionCount, QString(), QStringLiteral("C"), QString(), 0);
}

// Chooses by the depth of the opened node: 0 gives the projects, 1 to 3 give children with a
// count, 4 gives children without one. From depth 5 on both levels stay empty after the clearing.
void SetRegionTreeLevels(TKQTreeView *tree, QTreeWidgetItem *node, bool restricted)
{
    ClearRegionTreeLevels(tree);
    const int level = TKQTreeView::nodeLevel(node);
    if (level == 0)
        SetProjectTreeLevel(tree, restricted);
    else if (level <= 4)
        SetRegionChildTreeLevel(tree, level <= 3);
}

void TSelectTreeForm::clearLevels() { ClearRegionTreeLevels(TreeView1); }
void TSelectTreeForm::setProjectLevel(bool restricted) { SetProjectTreeLevel(TreeView1, restricted); }
void TSelectTreeForm::setRegionChildLevel(bool withCount) { SetRegionChildTreeLevel(TreeView1, withCount); }
void TSelectTreeForm::setRegionLevels(QTreeWidgetItem *node, bool restricted)
{
    SetRegionTreeLevels(TreeView1, node, restricted);
}

void TSelectTreeForm::regionNodeChanged(QTreeWidgetItem *node)
{
    if (!node) {
        SelectedID.clear();
        SelectedName.clear();
    } else if (node == TreeView1->rootNode()) {
        SelectedID = TreeView1->RootID;
        SelectedName = TreeView1->RootName;
    } else {
        // The qualified call matters: the region picker's nodeChanged override calls this method,
        // so a virtual call would recurse without end.
        TSelectTreeForm::nodeChanged(node);
    }
}

TSelectRegionTreeForm::TSelectRegionTreeForm(QWidget *owner)
    : TSelectTreeForm(owner, kRootRegionID, QStringLiteral("房产项目"))
{
}

void TSelectRegionTreeForm::showEvent(QShowEvent *e)
{
    // The opener sets its fields after creating the picker: the tree follows them.
    if (treeStale()) {
        treeLoaded();
        reloadTree();
    }
    TSelectTreeForm::showEvent(e);
}

void TSelectRegionTreeForm::nodeChanged(QTreeWidgetItem *node) { regionNodeChanged(node); }

// Tests the tree's current node, not SelectedID, because SelectedID holds the root's ID from the
// start and would look like a choice.
bool TSelectRegionTreeForm::regionChosen()
{
    QTreeWidgetItem *node = TreeView1->currentItem();
    if (node && node != TreeView1->rootNode())
        return true;
    ShowPromptMsg(QStringLiteral("必须选择一个房产项目节点"));
    return false;
}

} // namespace velmora
