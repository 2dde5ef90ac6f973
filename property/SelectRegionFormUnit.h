#pragma once
// The region picker: projects (those granted to the user when project rights are
// on), buildings, units and floors; OK needs a node below the root.
#include "SelectTreeFormUnit.h"

namespace velmora {

class TSelectRegionForm : public TSelectRegionTreeForm {
    Q_OBJECT
public:
    explicit TSelectRegionForm(QWidget *owner = nullptr);

protected:
    bool restricted() const override;
    void setLevels(QTreeWidgetItem *node) override;
    void button_OkClick(QObject *sender) override;
};

} // namespace velmora
