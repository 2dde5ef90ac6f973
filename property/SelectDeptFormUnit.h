#pragma once
// The department picker: the departments below a root the opener names; any
// node, the root included, may be chosen.
#include "SelectTreeFormUnit.h"

namespace velmora {

class TSelectDeptForm : public TSelectTreeForm {
    Q_OBJECT
public:
    explicit TSelectDeptForm(QWidget *owner = nullptr);

    // The department at the root of the tree.
    QString RootDeptID;
    QString RootDeptName;

protected:
    void showEvent(QShowEvent *e) override;
    void setLevels(QTreeWidgetItem *node) override;
    void nodeChanged(QTreeWidgetItem *node) override;
    void button_OkClick(QObject *sender) override;

private:
    QString m_loadedRoot;
};

// The department levels of a tree: children by the parent's id, with their count.
void SetDeptLevels(TKQTreeView *tree);

} // namespace velmora
