#pragma once
// The employee register: the company's employees by department. The department
// tree on the left selects the employees of a department and every department
// below it; the grid's columns, searches, sort choices and print columns follow
// the employee field table. Employees are added and changed in the edit form,
// moved to another department, and carry documents and pictures.
#include "EmployeeFieldUnit.h"
#include "TreeListForm.h"

#include <QPointer>

class QLabel;
class QPushButton;
class QTreeWidgetItem;

namespace velmora {

class TKQNDBGrid;
class TKQQuery;
class TKQTreeView;
class TSelectDeptForm;

class TEmployeeForm : public TTreeListForm {
    Q_OBJECT
public:
    explicit TEmployeeForm(QWidget *owner = nullptr);
    ~TEmployeeForm() override;

    TKQTreeView *TreeView1 = nullptr;
    TKQNDBGrid *DBGrid1 = nullptr;
    QLabel *Label1 = nullptr;           // the search condition
    QPushButton *Button_Picture = nullptr; // 相关图片资料
    QPushButton *Button_File = nullptr;    // 相关电子文档资料
    TKQQuery *QyFieldName = nullptr;    // the field table
    TKQQuery *QyDept = nullptr;         // department names of the lookup

    bool EmployeeNumbersAutomatic() const { return m_autoNumbers; }
    const TEmployeeFieldSet &fieldSet() const { return m_set; }
    QString selectedDeptID() const { return m_deptId; }
    QString orderClause() const { return m_order; }

    // Reads the employees of the selected department under the search and order.
    void BuildEmployeeQuery();
    // The field table's captions, grid columns, search fields and print columns.
    void BuildEmployeeFieldDescriptors();
    void ApplyEmployeeFieldsToQuery();
    // The commands of the bottom bar and the tool bar.
    void ShowPictures();
    void ShowFiles();
    void MoveEmployee();
    void OpenDesigner();

protected:
    void FormShow() override;
    bool event(QEvent *e) override;
    bool completePrint(PrintRequest &r) override;
    void button_addClick(QObject *sender) override;
    void button_editClick(QObject *sender) override;
    void button_deleteClick(QObject *sender) override;
    void button_checkClick(QObject *sender) override;
    void showSearchCaption(const QString &caption) override { m_findText = caption; }
    void searchTaken() override;
    void readRows() override { BuildEmployeeQuery(); }

private:
    void makeLayout();
    void setInsertRules();
    void treeChanged(QTreeWidgetItem *node);
    bool onlyRoot() const;
    void openEditForm(bool addMode, bool editMode);
    void deleteAttachments();
    void openAttachments(bool pictures);

    TFieldsDataRef m_fields;
    QStringList m_fieldOrder; // the grid's column order
    TEmployeeFieldSet m_set;
    QPointer<TSelectDeptForm> m_deptPicker;
    QTreeWidgetItem *m_node = nullptr;
    QString m_deptId;
    QString m_deptName;
    QString m_lastDept;
    QString m_findText;
    QString m_order;
    bool m_autoNumbers = false;
    bool m_holdTree = true;
    QString m_cascadeFailure;
};

} // namespace velmora
