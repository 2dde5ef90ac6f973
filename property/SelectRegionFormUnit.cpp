/*
 * Picks a node of the region tree, with setLevels() working from the restriction the tree was
 * loaded under, and closes once regionChosen() agrees.
 */
#include "SelectRegionFormUnit.h"

#include "KQGlobalUnit.h"

namespace velmora {

TSelectRegionForm::TSelectRegionForm(QWidget *owner) : TSelectRegionTreeForm(owner)
{
    setObjectName(QStringLiteral("SelectRegionForm"));
    setWindowTitle(QStringLiteral("房产项目选择窗口"));
    // Called here because a base constructor cannot reach this class's overrides.
    treeLoaded();
    reloadTree();
}

bool TSelectRegionForm::restricted() const { return G().RegionRightsEnabled && !G().IsSystemUser && !AllProjects; }

void TSelectRegionForm::setLevels(QTreeWidgetItem *node) { setRegionLevels(node, LoadedRestricted); }

void TSelectRegionForm::button_OkClick(QObject *)
{
    if (regionChosen())
        CloseWithResult(QDialog::Accepted);
}

} // namespace velmora
