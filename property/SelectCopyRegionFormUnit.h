#pragma once
// The region picker of a copy: the tree goes one level below the region being
// copied, and OK needs a node deeper than that region.
#include "SelectTreeFormUnit.h"

namespace velmora {

class TSelectCopyRegionForm : public TSelectRegionTreeForm {
    Q_OBJECT
public:
    explicit TSelectCopyRegionForm(QWidget *owner = nullptr);

    int SourceLevel = 0;  // the tree level of the region being copied
    int ChosenLevel = 0;  // the level of the node picked

protected:
    bool restricted() const override;
    bool treeStale() const override;
    void treeLoaded() override;
    void setLevels(QTreeWidgetItem *node) override;
    void button_OkClick(QObject *sender) override;

private:
    int m_loadedSourceLevel = 0;
};

} // namespace velmora
