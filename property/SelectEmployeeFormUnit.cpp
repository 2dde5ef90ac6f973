/*
 * Joins the department tree to a grid of employees. A change of node updates SelectedID, and
 * LoadEmployeeList() turns that id into a query unless the grid already lists the department.
 * m_activated holds back these reloads until the first showing has loaded the list itself.
 * DepartmentMode changes what OK demands: a tree node instead of an employee row.
 * SelectEmployeeName() wraps the dialog for callers that want just the name.
 */
#include "SelectEmployeeFormUnit.h"

#include "EditorFactory.h"
#include "KQDataSourceUnit.h"
#include "KQGlobalUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "KQTreeViewUnit.h"
#include "KQFun.h"
#include "Prompt.h"
#include "SelectDeptFormUnit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

namespace velmora {

namespace {

// A caption configured in EmployeeFieldCaption wins; a missing or empty entry yields the fallback,
// which is read as UTF-8.
QString caption(const QString &column, const char *fallback)
{
    const QString c = G().EmployeeFieldCaption.value(column);
    return c.isEmpty() ? QString::fromUtf8(fallback) : c;
}

TFieldsDataArray employeeColumns()
{
    TFieldsDataArray columns{
        {.FieldName = "EMPLOYEE_ID", .Caption = caption("EMPLOYEE_ID", "员工编号"), .DataType = "C", .Required = true},
        {.FieldName = "EMPLOYEE_NAME", .Caption = caption("EMPLOYEE_NAME", "员工姓名"), .DataType = "C", .Required = true,
         .FindKind = "T"},
        {.FieldName = "NOTE", .Caption = "备注", .DataType = "C", .FindKind = "T"},
        {.FieldName = "CREATE_NAME", .DataType = "C"},
        {.FieldName = "CREATE_DATE", .DataType = "D"},
        {.FieldName = "EDIT_NAME", .DataType = "C"},
        {.FieldName = "EDIT_DATE", .DataType = "D"},
        {.FieldName = "COMPANY_ID", .Caption = "选择", .DataType = "C", .Required = true, .Visible = false},
        {.FieldName = "COMPANY_NAME", .Caption = "任职部门", .DataType = "C"},
    };
    FillAuditCaptions(columns);
    return columns;
}

} // namespace

TSelectEmployeeForm::TSelectEmployeeForm(QWidget *owner)
    : TSelectTreeForm(owner, kRootRegionID, G().CompanyName.isEmpty() ? QStringLiteral("公司名称") : G().CompanyName)
{
    setObjectName(QStringLiteral("SelectEmployeeForm"));
    setWindowTitle(QStringLiteral("人员选择窗口"));
    EscPressesOk = false;
    button_Ok->setText(QStringLiteral("确认[F3]"));
    button_close->setText(QStringLiteral("关闭[F12]"));

    // Query_Select is another name for the inherited Query, not a second dataset, so closing one
    // closes the other.
    Query_Select = Query;
    Query_Select->setObjectName(QStringLiteral("Query_Select"));
    Query_Select->setDatabaseName(QString::fromLatin1(kMainDatabaseName));
    Query_Select->SetFieldsData(employeeColumns());
    DBGrid = new TKQNDBGrid(Panel1);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setDataSource(DS);
    DBGrid->NoSaveLayout = true;
    Query_Select->DBNGride = DBGrid;
    QPalette pal = DBGrid->palette();
    pal.setColor(QPalette::Base, G().BrowseColor);
    DBGrid->setPalette(pal);
    ClientLayout->addWidget(DBGrid, 2);
    connect(DBGrid, &QAbstractItemView::doubleClicked, this, [this] { clickByKey(button_Ok); });
}

void TSelectEmployeeForm::showEvent(QShowEvent *e)
{
    // Fewer than two records means there is nothing beyond a root, so the tree is read again; a
    // filled tree is kept between showings.
    if (TreeView1->recordCount() < 2)
        reloadTree();
    LoadEmployeeList();
    TSelectTreeForm::showEvent(e);
    // From now on each change of the department reads its list.
    m_activated = true;
}

// Enter picks and Esc closes, whichever control has the focus. Both are accepted here and do not
// reach the base class, which gets the remaining keys.
void TSelectEmployeeForm::FormKeyDown(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        clickByKey(button_Ok);
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        clickByKey(button_close);
        e->accept();
        return;
    }
    TSelectTreeForm::FormKeyDown(e);
}

void TSelectEmployeeForm::setLevels(QTreeWidgetItem *) { SetDeptLevels(TreeView1); }

void TSelectEmployeeForm::nodeChanged(QTreeWidgetItem *node)
{
    // Without a node the list is closed and m_listedDept cleared, so no earlier department counts
    // as listed. The selection returns to the root.
    if (!node) {
        Query_Select->close();
        m_listedDept.clear();
        SelectedID = kRootRegionID;
        SelectedName = TreeView1->RootName;
        return;
    }
    TSelectTreeForm::nodeChanged(node);
    if (m_activated)
        LoadEmployeeList();
}

void TSelectEmployeeForm::LoadEmployeeList()
{
    // Reopening would close the query under an open record, so the list stays as it is.
    if (Query_Select->isEditing())
        return;
    // Both tests are needed: m_listedDept keeps its id when the query has been closed elsewhere.
    if (Query_Select->active() && m_listedDept == SelectedID)
        return;
    QString sql = QStringLiteral("SELECT COMPANY_ID,EMPLOYEE_ID,EMPLOYEE_NAME FROM KQ_EMPLOYEE_TABLE ");
    // The root lists employees without a filter. For other departments the level comes from the
    // id's length by integer division: lengths 2, 5 and 8 give (2+1)/3 = 1, (5+1)/3 = 2 and
    // (8+1)/3 = 3.
    if (SelectedID != kRootRegionID && !SelectedID.isEmpty())
        sql += QStringLiteral(" WHERE ") +
               BuildCompanyCondition(SelectedID, (int(SelectedID.size()) + 1) / 3);
    sql += QStringLiteral(" ORDER BY EMPLOYEE_ID");
    Query_Select->close();
    Query_Select->setSqlText(sql);
    Query_Select->OpenQuery();
    // Noted after the open has returned, so an open that throws does not mark this department as
    // listed.
    m_listedDept = SelectedID;
}

void TSelectEmployeeForm::button_OkClick(QObject *)
{
    if (DepartmentMode) {
        if (!TreeView1->currentItem()) {
            ShowPromptMsg(QStringLiteral("必须选择一个部门节点"));
            return;
        }
    } else if (!Query_Select->active() || Query_Select->isEmpty()) {
        ShowPromptMsg(QStringLiteral("必须选择一个人员记录"));
        return;
    }
    CloseWithResult(QDialog::Accepted);
}

int SelectEmployeeName(TSelectEmployeeForm *form, QString &name1, QString &name2)
{
    form->raise();
    form->activateWindow();
    // In department mode OK can arrive with an empty list, so the row is tested again here. On any
    // other outcome both names keep their values, and the return value does not tell the two cases
    // apart.
    if (DialogRunner::exec(form) == QDialog::Accepted && form->Query_Select->active() &&
        !form->Query_Select->isEmpty()) {
        const QString name = form->Query_Select->fieldByName(QStringLiteral("EMPLOYEE_NAME"))->asString();
        name1 = name;
        name2 = name;
    }
    return 0;
}

} // namespace velmora
