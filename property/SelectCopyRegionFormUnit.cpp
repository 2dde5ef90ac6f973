#include "SelectCopyRegionFormUnit.h"

#include "KQGlobalUnit.h"
#include "KQTreeViewUnit.h"
#include "KQFun.h"
#include "Prompt.h"

namespace velmora {

TSelectCopyRegionForm::TSelectCopyRegionForm(QWidget *owner)
    : TSelectTreeForm(owner, kRootRegionID, QStringLiteral("房产项目"))
{
    setObjectName(QStringLiteral("SelectCopyRegionForm"));
    setWindowTitle(QStringLiteral("房产复制选择窗口"));
    m_loadedRestricted = restricted();
    reloadTree();
}

// Whether or not project rights are switched on.
bool TSelectCopyRegionForm::restricted() const { return !G().IsSystemUser && !AllProjects; }

void TSelectCopyRegionForm::showEvent(QShowEvent *e)
{
    // The opener sets its fields after creating the picker: the tree follows them.
    if (restricted() != m_loadedRestricted || SourceLevel != m_loadedSourceLevel) {
        m_loadedRestricted = restricted();
        m_loadedSourceLevel = SourceLevel;
        reloadTree();
    }
    TSelectTreeForm::showEvent(e);
}

void TSelectCopyRegionForm::setLevels(QTreeWidgetItem *node)
{
    clearLevels();
    const int level = TKQTreeView::nodeLevel(node);
    if (level == 0)
        setProjectLevel(m_loadedRestricted);
    else if (level <= 3 && SourceLevel >= level)
        setRegionChildLevel(true);
    else if (level == 4 && SourceLevel >= 4)
        setRegionChildLevel(false);
}

void TSelectCopyRegionForm::nodeChanged(QTreeWidgetItem *node) { regionNodeChanged(node); }

void TSelectCopyRegionForm::button_OkClick(QObject *)
{
    QTreeWidgetItem *node = TreeView1->currentItem();
    if (!node || node == TreeView1->rootNode()) {
        ShowPromptMsg(QStringLiteral("必须选择一个房产项目节点"));
        return;
    }
    const int level = TKQTreeView::nodeLevel(node);
    static const char *const kDeeper[] = {"必须选择一个二级或三级或四级房产项目节点", "必须选择一个三级或四级房产项目节点",
                                          "必须选择一个四级房产项目节点"};
    if (SourceLevel >= 1 && SourceLevel <= 3 && level < SourceLevel + 1) {
        ShowPromptMsg(QString::fromUtf8(kDeeper[SourceLevel - 1]));
        return;
    }
    ChosenLevel = level;
    CloseWithResult(QDialog::Accepted);
}

} // namespace velmora
