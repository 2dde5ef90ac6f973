#pragma once
// The work windows that read their rows by the region chosen in a tree at their
// left (the money queries, the sales chart, the statistics): the tree placed with
// the column beside it, the chosen node followed, the project rule of the user's
// rights and the help page named on activation. From creation to the first
// activation (or the end of the first show) a node change runs no statement: the
// first show runs it itself.
#include "KQDFormUnit.h"
#include "KQGlobalUnit.h"
#include "SalesWindowParts.h"

class QTreeWidgetItem;
class QVBoxLayout;

namespace velmora {

class TKQTreeView;

class TRegionTreeForm : public TKQDForm {
    Q_OBJECT
public:
    explicit TRegionTreeForm(QWidget *owner) : TKQDForm(owner) {}

    TKQTreeView *KQTreeView = nullptr;
    // The chosen node; the root's while none or a placeholder is chosen.
    QString RegionID = kRootRegionID;
    QString RegionName = kRootCaption;

protected:
    // The tree, `width` wide, at the left of `panel`; returns the column beside it.
    QVBoxLayout *placeRegionTree(QWidget *panel, int width);
    // Loads the tree and chooses its root while still creating; false when it is empty.
    bool chooseRootNode();
    // A search needs a chosen node: false, after saying `message`, while none is.
    bool nodeChosen(const QString &message = QStringLiteral("必须选择一个房产项目(节点)")) const;
    // Project rights cut the tree and the rows to the user's own projects.
    bool regionRightsApply() const;
    bool event(QEvent *e) override;
    // A node was chosen once the window stands: read its rows.
    virtual void regionChosen() = 0;
    // Keeps the chosen node's id and name (the chart keeps them under its own names).
    virtual void keepRegionNode(const QString &id, const QString &name);

    bool m_creating = true;

private:
    void treeChange(QTreeWidgetItem *node);
};

} // namespace velmora
