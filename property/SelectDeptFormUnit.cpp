/*
 * Picks a department from a tree whose root the opener can move. The opener sets RootDeptID and
 * RootDeptName before showing; showEvent() compares the id with the one loaded last and rebuilds
 * the tree when they differ. SetDeptLevels() holds the queries and is shared with other department
 * trees.
 */
#include "SelectDeptFormUnit.h"

#include "KQGlobalUnit.h"
#include "KQTreeViewUnit.h"
#include "KQFun.h"
#include "Prompt.h"

namespace velmora {

void SetDeptLevels(TKQTreeView *tree)
{
    // Both statements end in "PRIOR_ID = ", left open for the id of the parent node.
    tree->SetLevel(0, QStringLiteral("SELECT COMPANY_ID,COMPANY_NAME,ORDER_ID FROM SYS_COMPANY_TABLE WHERE PRIOR_ID = "),
                   QStringLiteral(" ORDER BY ORDER_ID"), QStringLiteral("C"), QString(), 0);
    tree->SetLevel(1, QStringLiteral("SELECT Count(COMPANY_ID) FROM SYS_COMPANY_TABLE WHERE PRIOR_ID = "), QString(),
                   QStringLiteral("C"), QString(), 0);
}

// The base constructor has already filled SelectedName when RootDeptName copies it, so both start
// with the same caption.
TSelectDeptForm::TSelectDeptForm(QWidget *owner)
    : TSelectTreeForm(owner, kRootRegionID, G().CompanyName.isEmpty() ? QStringLiteral("公司名称") : G().CompanyName),
      RootDeptID(kRootRegionID), RootDeptName(SelectedName)
{
    setObjectName(QStringLiteral("SelectDeptForm"));
    setWindowTitle(QStringLiteral("部门选择窗口"));
}

void TSelectDeptForm::showEvent(QShowEvent *e)
{
    // Another root than the one loaded last: the tree is built again from it.
    if (RootDeptID != m_loadedRoot || !TreeView1->rootNode()) {
        m_loadedRoot = RootDeptID;
        TreeView1->ClearTree();
        TreeView1->RootID = RootDeptID;
        TreeView1->RootName = RootDeptName;
        // The new root must be in place before this load, and the load comes before the base class
        // handles the show.
        reloadTree();
    }
    TSelectTreeForm::showEvent(e);
}

void TSelectDeptForm::setLevels(QTreeWidgetItem *) { SetDeptLevels(TreeView1); }

void TSelectDeptForm::nodeChanged(QTreeWidgetItem *node)
{
    if (node) {
        TSelectTreeForm::nodeChanged(node);
    } else {
        // Without a current node the selection falls back to the root.
        SelectedID = RootDeptID;
        SelectedName = RootDeptName;
    }
}

void TSelectDeptForm::button_OkClick(QObject *)
{
    if (!TreeView1->currentItem()) {
        ShowPromptMsg(QStringLiteral("必须选择一个部门节点"));
        return;
    }
    CloseWithResult(QDialog::Accepted);
}

} // namespace velmora
