#include "SelectRegionFormUnit.h"

#include "KQGlobalUnit.h"
#include "KQTreeViewUnit.h"
#include "KQFun.h"
#include "Prompt.h"

namespace velmora {

TSelectRegionForm::TSelectRegionForm(QWidget *owner)
    : TSelectTreeForm(owner, kRootRegionID, QStringLiteral("房产项目"))
{
    setObjectName(QStringLiteral("SelectRegionForm"));
    setWindowTitle(QStringLiteral("房产项目选择窗口"));
    m_loadedRestricted = restricted();
    reloadTree();
}

bool TSelectRegionForm::restricted() const
{
    return G().RegionRightsEnabled && !G().IsSystemUser && !AllProjects;
}

void TSelectRegionForm::showEvent(QShowEvent *e)
{
    // The opener sets AllProjects after creating the picker: the project list
    // follows it at the next show.
    if (restricted() != m_loadedRestricted) {
        m_loadedRestricted = restricted();
        reloadTree();
    }
    TSelectTreeForm::showEvent(e);
}

void TSelectRegionForm::setLevels(QTreeWidgetItem *node) { setRegionLevels(node, m_loadedRestricted); }

void TSelectRegionForm::nodeChanged(QTreeWidgetItem *node) { regionNodeChanged(node); }

void TSelectRegionForm::button_OkClick(QObject *)
{
    QTreeWidgetItem *node = TreeView1->currentItem();
    if (!node || node == TreeView1->rootNode()) {
        ShowPromptMsg(QStringLiteral("必须选择一个房产项目节点"));
        return;
    }
    CloseWithResult(QDialog::Accepted);
}

} // namespace velmora
