#pragma once
// The region picker of a copy: the tree goes one level below the region being
// copied, and OK needs a node deeper than that region.
#include "SelectTreeFormUnit.h"

namespace velmora {

class TSelectCopyRegionForm : public TSelectTreeForm {
    Q_OBJECT
public:
    explicit TSelectCopyRegionForm(QWidget *owner = nullptr);

    bool AllProjects = false;
    int SourceLevel = 0;  // the tree level of the region being copied
    int ChosenLevel = 0;  // the level of the node picked

protected:
    void showEvent(QShowEvent *e) override;
    void setLevels(QTreeWidgetItem *node) override;
    void nodeChanged(QTreeWidgetItem *node) override;
    void button_OkClick(QObject *sender) override;

private:
    bool restricted() const;
    bool m_loadedRestricted = false;
    int m_loadedSourceLevel = 0;
};

} // namespace velmora
