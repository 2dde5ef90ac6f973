#pragma once
// The company record and the department tree (SYS_COMPANY_TABLE): the company
// under the id "G001", departments of 3-digit id segments at most four levels
// deep, and the indented, optionally numbered department list printout.
#include <QList>
#include <QString>
#include "KQDFormUnit.h"

class QFrame;
class QLabel;
class QToolButton;
class QTreeWidgetItem;

namespace velmora {

class DBEdit;
class TKQTreeView;

inline const QString kCompanyID = QStringLiteral("G001");
inline const QString kCompanyPriorID = QStringLiteral("G002");
inline constexpr int kMaxDeptLevels = 4;

// One line of the department printout.
struct DeptPrintRow {
    QString text;
    QString phone;
    QString note;
};

// The text of a department `depth` levels below the top level printed, at
// `position` (from 1) among `siblings` siblings.
QString DeptPrintText(const QString &name, int depth, int position, int siblings, bool numbered);
// The rows of the printout of the node `nodeId`: for a department its own row
// (plain name) and then its descendants; for the company node all departments.
QList<DeptPrintRow> DeptPrintRows(const QString &nodeId, bool companyNode, bool numbered);

// A list work window of the kit: Query, DS and the tool bar come from TKQDForm.
class TDeptForm : public TKQDForm {
    Q_OBJECT
public:
    explicit TDeptForm(QWidget *owner = nullptr);
    ~TDeptForm() override;

    TKQTreeView *TreeView1;
    QFrame *PanelCompany; // "公司资料"
    QFrame *PanelDept;    // "部门资料"
    DBEdit *DBEdit1;      // company COMPANY_NAME
    DBEdit *DBEdit2;      // COMPANY_ADDRESS
    DBEdit *DBEdit3;      // COMPANY_POSTCODE
    DBEdit *DBEdit4;      // COMPANY_PHONE
    DBEdit *DBEdit5;      // COMPANY_FAX
    DBEdit *DBEdit6;      // ACCOUNT_NUMBER
    DBEdit *DBEdit7;      // COMPANY_BANK
    DBEdit *DBEdit8;      // COMPANY_EMAIL
    DBEdit *DBEdit9;      // NOTE
    DBEdit *DBEdit10;     // department COMPANY_NAME
    DBEdit *DBEdit11;     // COMPANY_PHONE
    DBEdit *DBEdit12;     // ORDER_ID
    DBEdit *DBEdit13;     // NOTE
    QList<DBEdit *> AuditEdits; // EDIT_NAME, EDIT_DATE, CREATE_NAME, CREATE_DATE of both panels

    QString selectedID() const { return m_selectedId; }
    bool companyMode() const { return m_companyMode; }

    // Prints the selected node's list; `numbered` as chosen in the print choice.
    void printList(bool numbered);

protected:
    // The tree selects the record shown after every operation.
    void FollowState() override;
    void button_addClick(QObject *sender) override;
    void button_editClick(QObject *sender) override;
    void button_deleteClick(QObject *sender) override;
    void button_saveClick(QObject *sender) override;
    void button_cancelClick(QObject *sender) override;
    // The list of the selected node, numbered or not as the user chooses.
    void Print() override;

private:
    void nodeChanged(QTreeWidgetItem *node);
    void reread(const QString &id);
    void setLevels(QTreeWidgetItem *node);
    void showPanel(bool company);
    // The tree node of a record, its ancestors read as needed; null when not in the tree.
    QTreeWidgetItem *nodeOf(const QString &id, const QString &priorId);
    QString priorOf(const QString &id) const;

    QString m_selectedId = kCompanyID;
    QString m_shownId;
    QTreeWidgetItem *m_selected = nullptr;
    bool m_companyMode = false;
};

} // namespace velmora
