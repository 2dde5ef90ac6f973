#pragma once
// What the tree pickers share: a tree of coded records on the main database, its
// levels set as a node opens, the selected node's record as the result, "确定"
// and "关闭", a double click on the tree acting as OK, and the region levels.
#include "KQBasePopFormUnit.h"

class QHBoxLayout;
class QTreeWidgetItem;

namespace velmora {

class TKQTreeView;

// The region tree's levels on any tree of regions: the projects below the root
// (only those granted to the user when `restricted`) with their count, the
// children of projects, buildings and units with their count, the children of a
// fourth-level node without (they show as leaves).
void ClearRegionTreeLevels(TKQTreeView *tree);
void SetProjectTreeLevel(TKQTreeView *tree, bool restricted);
void SetRegionChildTreeLevel(TKQTreeView *tree, bool withCount);
void SetRegionTreeLevels(TKQTreeView *tree, QTreeWidgetItem *node, bool restricted);

class TSelectTreeForm : public TKQBasePopForm {
    Q_OBJECT
public:
    TKQTreeView *TreeView1 = nullptr;

    // The record ID and name of the selected node, initially the root's.
    QString SelectedID;
    QString SelectedName;

protected:
    TSelectTreeForm(QWidget *owner, const QString &rootID, const QString &rootName);

    // Esc presses OK (the pickers' OK is also their cancel button).
    bool EscPressesOk = true;
    QHBoxLayout *ClientLayout = nullptr; // the tree, and what a picker puts beside it

    // The statements for the children of the node being opened.
    virtual void setLevels(QTreeWidgetItem *node) = 0;
    virtual void nodeChanged(QTreeWidgetItem *node);
    // Builds the tree from the root again and selects its first node.
    void reloadTree();
    void FormKeyDown(QKeyEvent *e) override;

    // Region levels: the projects below the root (only those granted to the user
    // when `restricted`), or the children of a region; with or without the count
    // that marks a new node as having children.
    void setProjectLevel(bool restricted);
    void setRegionChildLevel(bool withCount);
    void clearLevels();
    // The region picker's levels: projects with their count, buildings to units
    // with their count, floors without (their children show as leaves).
    void setRegionLevels(QTreeWidgetItem *node, bool restricted);
    // The region pickers' selection rule: the root gives G001 and its text, no node clears.
    void regionNodeChanged(QTreeWidgetItem *node);
};

// The region pickers: the projects offered follow AllProjects and the project
// rights as they stand when the picker is shown; OK refuses the root.
class TSelectRegionTreeForm : public TSelectTreeForm {
    Q_OBJECT
public:
    // Every project, whatever the user's project rights.
    bool AllProjects = false;

protected:
    explicit TSelectRegionTreeForm(QWidget *owner);

    // Whether the project list is cut to the user's projects.
    virtual bool restricted() const = 0;
    // Whether the opener's fields changed since the tree was built.
    virtual bool treeStale() const { return restricted() != LoadedRestricted; }
    virtual void treeLoaded() { LoadedRestricted = restricted(); }
    void showEvent(QShowEvent *e) override;
    void nodeChanged(QTreeWidgetItem *node) override;
    // A node below the root is selected, else "必须选择一个房产项目节点".
    bool regionChosen();
    bool LoadedRestricted = false;
};

} // namespace velmora
