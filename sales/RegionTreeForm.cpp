#include "RegionTreeForm.h"

#include "KQQueryUnit.h"
#include "KQTreeViewUnit.h"
#include "KQFun.h"

#include <QEvent>

namespace velmora {

QVBoxLayout *TRegionTreeForm::placeRegionTree(QWidget *panel, int width)
{
    QVBoxLayout *right = PlaceRegionTree(panel, KQTreeView, width, [this] { return regionRightsApply(); });
    KQTreeView->OnChange = [this](TKQTreeView *, QTreeWidgetItem *node) { treeChange(node); };
    return right;
}

bool TRegionTreeForm::chooseRootNode()
{
    KQTreeView->LoadTree();
    QTreeWidgetItem *root = KQTreeView->rootNode();
    if (root)
        KQTreeView->setCurrentItem(root);
    return root != nullptr;
}

bool TRegionTreeForm::nodeChosen(const QString &message) const
{
    if (KQTreeView->currentItem())
        return true;
    ShowPromptMsg(message);
    return false;
}

bool TRegionTreeForm::regionRightsApply() const { return ProjectRightsApply(Rights); }

bool TRegionTreeForm::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate)
        m_creating = false; // the help topic is the kit's (HelpFormUnit)
    return TKQDForm::event(e);
}

void TRegionTreeForm::keepRegionNode(const QString &id, const QString &name)
{
    RegionID = id;
    RegionName = name;
}

void TRegionTreeForm::treeChange(QTreeWidgetItem *node)
{
    if (!node || TKQTreeView::isPlaceholder(node)) {
        Query->CloseQuery();
        keepRegionNode(kRootRegionID, kRootCaption);
        return;
    }
    keepRegionNode(KQTreeView->GetNodeID(node), KQTreeView->GetNodeName(node));
    if (!m_creating)
        regionChosen();
}

} // namespace velmora
