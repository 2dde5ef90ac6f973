#pragma once
// The employee picker: the department tree and, for the selected department and
// every department below it, its employees; OK returns an employee row, or in
// department mode a department node.
#include "SelectTreeFormUnit.h"

namespace velmora {

class TKQNDBGrid;
class TKQQuery;

class TSelectEmployeeForm : public TSelectTreeForm {
    Q_OBJECT
public:
    explicit TSelectEmployeeForm(QWidget *owner = nullptr);

    TKQNDBGrid *DBGrid = nullptr;
    TKQQuery *Query_Select = nullptr; // the employees; after OK on the chosen row

    // OK returns the selected department (SelectedID, SelectedName) instead of an employee.
    bool DepartmentMode = false;

    // Reads the selected department's employees unless the list already shows them.
    void LoadEmployeeList();

protected:
    void showEvent(QShowEvent *e) override;
    void FormKeyDown(QKeyEvent *e) override;
    void setLevels(QTreeWidgetItem *node) override;
    void nodeChanged(QTreeWidgetItem *node) override;
    void button_OkClick(QObject *sender) override;

private:
    QString m_listedDept;
    bool m_activated = false;
};

// Shows the picker; on OK both names receive the chosen employee's name
// (unchanged otherwise). Returns 0.
int SelectEmployeeName(TSelectEmployeeForm *form, QString &name1, QString &name2);

} // namespace velmora
