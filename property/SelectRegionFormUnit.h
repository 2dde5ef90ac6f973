#pragma once
// The region picker: projects (those granted to the user when project rights are
// on), buildings, units and floors; OK needs a node below the root.
#include "SelectTreeFormUnit.h"

namespace velmora {

class TSelectRegionForm : public TSelectTreeForm {
    Q_OBJECT
public:
    explicit TSelectRegionForm(QWidget *owner = nullptr);

    // Every project, whatever the user's project rights.
    bool AllProjects = false;

protected:
    void showEvent(QShowEvent *e) override;
    void setLevels(QTreeWidgetItem *node) override;
    void nodeChanged(QTreeWidgetItem *node) override;
    void button_OkClick(QObject *sender) override;

private:
    bool restricted() const;
    bool m_loadedRestricted = false;
};

} // namespace velmora
