#pragma once
// The project picker: one level of nodes, the top-level projects the user may see.
#include "KQBasePopFormUnit.h"

class QTreeWidgetItem;

namespace velmora {

class TKQTreeView;

class TSelectRegionNameRootForm : public TKQBasePopForm {
    Q_OBJECT
public:
    explicit TSelectRegionNameRootForm(QWidget *owner = nullptr);

    TKQTreeView *TreeView1 = nullptr;

    // Results after OK: the chosen node's position, its id and its name.
    int NodeIndex = -1;
    QString RegionID;
    QString RegionName;

protected:
    void button_OkClick(QObject *sender) override;

private:
    void fillTree();
};

// Shows the picker modally; on OK copies the project name and id into the two
// arguments (left unchanged on cancel). True when the user did not press OK.
bool ShowRegionRootSelect(TSelectRegionNameRootForm *form, QString &name, QString &id);

} // namespace velmora
