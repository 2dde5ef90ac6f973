/*
 * Shows a region tree whose depth follows the level of the region being copied. SourceLevel drives
 * it: treeLoaded() notes the value the tree was built with and treeStale() reports when the two
 * differ. On OK the same field decides how deep the picked node must lie before ChosenLevel is
 * stored.
 */
#include "SelectCopyRegionFormUnit.h"

#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "KQTreeViewUnit.h"
#include "Prompt.h"

namespace velmora {

TSelectCopyRegionForm::TSelectCopyRegionForm(QWidget *owner) : TSelectRegionTreeForm(owner)
{
    setObjectName(QStringLiteral("SelectCopyRegionForm"));
    setWindowTitle(QStringLiteral("房产复制选择窗口"));
    treeLoaded();
    reloadTree();
}

// Whether or not project rights are switched on.
bool TSelectCopyRegionForm::restricted() const { return !G().IsSystemUser && !AllProjects; }

bool TSelectCopyRegionForm::treeStale() const
{
    return TSelectRegionTreeForm::treeStale() || SourceLevel != m_loadedSourceLevel;
}

void TSelectCopyRegionForm::treeLoaded()
{
    TSelectRegionTreeForm::treeLoaded();
    m_loadedSourceLevel = SourceLevel;
}

void TSelectCopyRegionForm::setLevels(QTreeWidgetItem *node)
{
    clearLevels();
    const int level = TKQTreeView::nodeLevel(node);
    // With m_loadedSourceLevel 2, nodes of levels 1 and 2 get a child level and those of level 3
    // get none, so the tree ends there.
    if (level == 0)
        setProjectLevel(LoadedRestricted);
    else if (level <= 3 && m_loadedSourceLevel >= level)
        setRegionChildLevel(true);
    else if (level == 4 && m_loadedSourceLevel >= 4)
        setRegionChildLevel(false);
}

void TSelectCopyRegionForm::button_OkClick(QObject *)
{
    if (!regionChosen())
        return;
    const int level = TKQTreeView::nodeLevel(TreeView1->currentItem());
    static const char *const kDeeper[] = {"必须选择一个二级或三级或四级房产项目节点", "必须选择一个三级或四级房产项目节点",
                                          "必须选择一个四级房产项目节点"};
    // SourceLevel 2 refuses levels up to 2 with kDeeper[1]. Values outside 1 to 3 skip the test,
    // which also keeps the index inside the array.
    if (SourceLevel >= 1 && SourceLevel <= 3 && level < SourceLevel + 1) {
        ShowPromptMsg(QString::fromUtf8(kDeeper[SourceLevel - 1]));
        return;
    }
    ChosenLevel = level;
    CloseWithResult(QDialog::Accepted);
}

} // namespace velmora
