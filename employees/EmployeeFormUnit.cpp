/*
 * Shows the employees of the department picked in a tree and lets the user add, edit, delete,
 * move, search and print them. The constructor wires the queries, grid, tree and search dialog
 * together; FormShow then selects the root and runs the first read. After that, a tree selection,
 * a new search or a change of field settings ends in BuildEmployeeQuery, which joins the search
 * condition, the department condition and the sort order into one statement on Query. The rows of
 * QyFieldName decide captions, column order, sort choices and print columns, so they must be
 * current before the descriptors are built. Add, edit and view pass that same Query to the edit
 * form.
 */
#include "EmployeeFormUnit.h"

#include "EditEmployeeFormUnit.h"
#include "SetEmployeeFieldFormUnit.h"

#include "DBControls.h"
#include "Database.h"
#include "DbError.h"
#include "Field.h"
#include "FindFormDialogUnit.h"
#include "ProcessingCover.h"
#include "HelpFormUnit.h"
#include "KQDataSourceUnit.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "KQTreeViewUnit.h"
#include "PopupParts.h"
#include "Prompt.h"
#include "SelectDeptFormUnit.h"
#include "SelectFormUnit.h"
#include "SelectItemUnit.h"
#include "WindowKinds.h"
#include "WindowOpener.h"
#include "WindowRegistry.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

namespace velmora {

namespace {
const QString kDb = QString::fromLatin1(kMainDatabaseName);
// Carries no WHERE or ORDER BY, because BuildEmployeeQuery appends both; the search dialog also
// uses it as it stands to show all employees.
const QString kBaseSql = QStringLiteral("SELECT * FROM KQ_EMPLOYEE_TABLE ");
} // namespace

// The order of the steps matters: BuildEmployeeFieldDescriptors writes to the grid, the search
// dialog and m_fields, and reads QyFieldName, so all four have to exist before it runs. The tree
// is loaded last, when the query it filters is ready.
TEmployeeForm::TEmployeeForm(QWidget *owner) : TTreeListForm(owner)
{
    // The two limits keep the fixed size positive. A main area of 1280 by 700 gives a window of
    // 1270 by 665.
    if (G().MainClientHeight > 35 && G().MainClientWidth > 10)
        setFixedSize(G().MainClientWidth - 10, G().MainClientHeight - 35);
    else
        resize(1100, 640);
    // The columns, searches and print columns come from the employee field
    // settings (BuildEmployeeFieldDescriptors, completePrint).
    describe({.Name = "EmployeeForm",
              .Title = "员工资料录入编辑窗口",
              .ProgramGroup = "基本数据录入编辑",
              .Program = "公司员工资料录入编辑",
              .Table = kEmployeeTable,
              .GridLayoutForm = "EmployeeForm",
              .GridLayoutTable = "SYS_EMPLOYEE_DBGRID_TABLE",
              .Unique = {{.Columns = {"EMPLOYEE_ID"}, .Message = "员工编号重复"},
                         {.Columns = {"EMPLOYEE_RECORD_ID"}, .Message = "纪录编号重复", .CheckWhenVerifying = true}},
              .Print = {.PrintIndex = "EmployeeFormMaster",
                        .TemplateTable = "SYS_PRINT_SUM_MONEY_TABLE",
                        .DesignCaption = "设置员工资料报表(报表模版)",
                        .MasterDataSetPath = "M,EmployeeForm.Query",
                        .ExportEnabled = true,
                        .ExportReportName = "员工资料",
                        .ExportSerialColumn = true},
              .PrintEmpty = true,
              .Tree = {.Kind = TreeKind::Department,
                       .RootID = kRootRegionID,
                       .RootCaption = G().CompanyName.isEmpty() ? QStringLiteral("公司名称") : G().CompanyName,
                       .Width = 220},
              .Search = {.Caption = "员工资料",
                         .AllDataSql = kBaseSql,
                         .AskAtShow = false,
                         .Pickers = [](QString &value, QString &id, QString &field) {
                             // Only the twelve text columns have a pick list here.
                             // EMPLOYEE_TEXT_FIELD5 matches at n = 5 and opens the list for number
                             // 5; for another column the loop ends and value and id stay as they
                             // were.
                             for (int n = 1; n <= 12; ++n)
                                 if (field == QStringLiteral("EMPLOYEE_TEXT_FIELD%1").arg(n)) {
                                     SelectEmployeeTextField(n, value, id, EmployeeFieldCaption(field));
                                     return;
                                 }
                         }}});
    // The shared descriptor list. BuildEmployeeFieldDescriptors later replaces its contents in
    // place, so the reference stays the same.
    m_fields = describedFields();

    QyDept = new TKQQuery(this);
    QyDept->setObjectName(QStringLiteral("QyDept"));
    QyDept->setDatabaseName(kDb);
    QyDept->setSql({QStringLiteral("SELECT COMPANY_ID,COMPANY_NAME FROM SYS_COMPANY_TABLE")});
    // The employee row stores only COMPANY_ID; this lookup column finds the same ID in QyDept and
    // shows its COMPANY_NAME. It is not a column of the employee table, so it can't be used in the
    // SQL conditions on that table.
    Query->addLookupField(QStringLiteral("COMPANY_DEPT_NAME"), FieldType::String, 20, QyDept,
                          QStringLiteral("COMPANY_ID"), QStringLiteral("COMPANY_ID"), QStringLiteral("COMPANY_NAME"));
    // The department names are read once, as the list first opens.
    Query->setHandler(DatasetEvent::BeforeOpen, [this](Dataset *) {
        if (!QyDept->active())
            QyDept->OpenQuery();
    });
    // The grid's columns in the order of the field table.
    Query->setHandler(DatasetEvent::AfterOpen, [this](Dataset *) {
        // The index i counts every entry of m_fieldOrder, including names the query has no field
        // for; those are skipped and the later fields keep their own target positions.
        for (int i = 0; i < m_fieldOrder.size(); ++i)
            if (Field *f = Query->findField(m_fieldOrder[i]))
                Query->moveField(f, i);
    });
    // An employee's documents and pictures go with it, in the delete's transaction.
    Query->setHandler(DatasetEvent::BeforeDelete, [this](Dataset *) { deleteAttachments(); });

    makeLayout();
    // The tool bar: no save or cancel (records are edited in the edit form).
    setButtonVisible(button_save, false);
    setButtonVisible(button_cancel, false);
    for (QToolButton *b : {button_First, button_Prior, button_next, button_Last})
        setButtonVisible(b, true);
    // Two buttons of the base tool bar get a new job here: Button_Other opens the field designer,
    // and button_check moves an employee through button_checkClick.
    Button_Other->setText(QStringLiteral("设 置"));
    button_check->setText(QStringLiteral("移动"));
    setClickHandler(Button_Other, [this](QObject *) { OpenDesigner(); });
    setClickHandler(button_find, [this](QObject *) { findClick(); });

    FindFormDialog = MakeSearchDialog(this, description().Search, m_fields);

    // The field table is seeded before anything reads it, since the two calls below take their
    // rows from this query.
    QyFieldName = MakeEmployeeFieldQuery(this);
    SeedEmployeeFieldTable(QyFieldName);
    m_findText = kSearchCaption;
    // Read once per window. It decides both the prefix of the record number and whether
    // EMPLOYEE_ID is filled in by a rule in setInsertRules.
    m_autoNumbers = ReadIdFlag(QStringLiteral("员工编号"));
    ApplyEmployeeFieldsToQuery();
    BuildEmployeeFieldDescriptors();

    // While this is set, treeChanged records the selected node but does not read employees, so
    // loading the tree can't start a query for each node change. The first window activation
    // clears it.
    m_holdTree = true;
    TreeView1->DataBaseName = kDb;
    TreeView1->RootID = description().Tree.RootID;
    TreeView1->RootName = description().Tree.RootCaption;
    TreeView1->OnExpanding = [this](TKQTreeView *, QTreeWidgetItem *, bool &) { SetDeptLevels(TreeView1); };
    TreeView1->OnChange = [this](TKQTreeView *, QTreeWidgetItem *node) { treeChanged(node); };
    TreeView1->HookEvents();
    TreeView1->SetLevel(1, QString(), QString(), QStringLiteral("A"), QString(), 0); // the root shows as expandable
    TreeView1->LoadTree();
}

// The department tree, and the search line, grid and bottom bar beside it.
void TEmployeeForm::makeLayout()
{
    // Everything is created as a child of Panel1 or of the bar inside it, so Qt deletes these
    // widgets with the form.
    TreeView1 = new TKQTreeView(Panel1);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setFixedWidth(description().Tree.Width);
    Label1 = MakeTitleLabel(Panel1, QStringLiteral("Label1"), 300);
    DBGrid1 = makeListGrid(Panel1, QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The context menu request serves as a direct command: it calls RestoreDefaultLayout on the
    // grid instead of building a menu here.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this] { guardControl(DBGrid1, [this] { DBGrid1->RestoreDefaultLayout(); }); });
    // A double click opens the edit form with neither add nor edit mode set, after the same
    // department checks as the buttons make.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] {
        guardControl(DBGrid1, [this] {
            if (onlyRoot()) {
                ShowPromptMsg(QStringLiteral("必须先在“基本数据录入编辑”菜单下打开“公司部门资料录入编辑”窗口输入部门名称资料"));
                return;
            }
            // At the root the form opens only if the list has rows. Below the root, at level 1 or
            // deeper, an empty department is accepted too.
            if (!m_node || (Query->isEmpty() && TKQTreeView::nodeLevel(m_node) == 0)) {
                ShowPromptMsg(QStringLiteral("必须选择一个部门名称节点"));
                return;
            }
            openEditForm(false, false);
        });
    });
    auto *bar = new QFrame(Panel1);
    bar->setObjectName(QStringLiteral("Panel3"));
    Button_Picture = new QPushButton(QStringLiteral("相关图片资料"), bar);
    Button_Picture->setObjectName(QStringLiteral("Button_Picture"));
    Button_File = new QPushButton(QStringLiteral("相关电子文档资料"), bar);
    Button_File->setObjectName(QStringLiteral("Button_File"));
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->addStretch(1);
    barLayout->addWidget(Button_Picture);
    barLayout->addWidget(Button_File);
    barLayout->addStretch(1);
    connect(Button_Picture, &QPushButton::clicked, this, [this] { guardControl(Button_Picture, [this] { ShowPictures(); }); });
    connect(Button_File, &QPushButton::clicked, this, [this] { guardControl(Button_File, [this] { ShowFiles(); }); });
    auto *right = new QVBoxLayout;
    right->addWidget(Label1);
    right->addWidget(DBGrid1, 1);
    right->addWidget(bar);
    auto *body = new QHBoxLayout(Panel1);
    body->setContentsMargins(2, 2, 2, 2);
    body->addWidget(TreeView1);
    body->addLayout(right, 1);
}

// The picker is created without a parent, so no other object deletes it. The QPointer is null if
// the picker was never needed, and deleting null does nothing.
TEmployeeForm::~TEmployeeForm() { delete m_deptPicker; }

// Ends the quiet phase of the tree: from the first activation on, a node change reads the
// employees at once. The event still goes on to the base class.
bool TEmployeeForm::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate)
        m_holdTree = false; // the help topic is the kit's (HelpFormUnit)
    return TTreeListForm::event(e);
}

// Sets what the query fills in by itself on insert and edit. It is called when the form shows and
// again before an add, so the user name and date are those held in G() at that moment.
void TEmployeeForm::setInsertRules()
{
    const QString workstation = G().ComputerID;
    // With a workstation of "03" the record number's prefix is "E03" when employee numbers are
    // automatic and "A03" when they are typed.
    TInsertDataArray rules{
        {.FieldName = "EMPLOYEE_RECORD_ID", .Kind = "T", .Prefix = (m_autoNumbers ? "E" : "A") + workstation, .Length = 12},
        {.FieldName = "CREATE_NAME", .Kind = "A", .Value = G().CurrentUserName},
        {.FieldName = "CREATE_DATE", .Kind = "A", .Value = G().ServerDate},
        {.FieldName = "EMPLOYEE_ORDER_ID", .Kind = "C", .Length = 0}};
    // Without automatic numbers no rule is given for EMPLOYEE_ID, so the number has to come from
    // the user.
    if (m_autoNumbers)
        rules.append({.FieldName = "EMPLOYEE_ID", .Kind = "C", .Length = 5});
    Query->SetInsertData(rules);
    Query->SetEditData({{"EDIT_NAME", G().CurrentUserName}, {"EDIT_DATE", G().ServerDate}});
}

void TEmployeeForm::FormShow()
{
    TTreeListForm::FormShow();
    setInsertRules();
    setButtonVisible(Button_Other, G().IsSystemUser);
    // "移动" follows the add right, as the add button does.
    setButtonVisible(button_check, true);
    // The right is copied after the base FormShow and before UpdateButtonRights, which applies it
    // to the button.
    DS->RightCheck = DS->RightAdd;
    DS->UpdateButtonRights();
    // The node, ID and name are set here as well as by treeChanged, because Qt sends no change
    // signal if the root is already the current item.
    if (QTreeWidgetItem *root = TreeView1->rootNode()) {
        TreeView1->setCurrentItem(root);
        m_node = root;
        m_deptId = TreeView1->GetNodeID(root);
        m_deptName = TreeView1->GetNodeName(root);
    }
    // If the selection above has already led to a read, the query is open for the same department
    // and this call only refreshes the title.
    BuildEmployeeQuery();
}

// Keeps m_node, m_deptId and m_deptName in step with the tree. Without a node the list is closed
// and the ID falls back to the root; m_lastDept can stay as it is, because a closed query is read
// again in any case.
void TEmployeeForm::treeChanged(QTreeWidgetItem *node)
{
    if (!node) {
        Query->CloseQuery();
        m_node = nullptr;
        m_deptId = kRootRegionID;
        m_deptName.clear();
        return;
    }
    m_node = node;
    m_deptId = TreeView1->GetNodeID(node);
    m_deptName = TreeView1->GetNodeName(node);
    if (!m_holdTree)
        BuildEmployeeQuery();
}

// True when there is no root node or no department directly below it. It asks the database on each
// call rather than the tree, so departments entered while this window is open are counted.
bool TEmployeeForm::onlyRoot() const
{
    return !TreeView1->rootNode() || GetSQLValueFloat(kDb, QStringLiteral("SELECT Count(COMPANY_ID) FROM SYS_COMPANY_TABLE "
                                                                          "WHERE PRIOR_ID = ?"),
                                                      {kRootRegionID}) <= Decimal();
}

// Closes the list and prepares the column order that the AfterOpen handler applies at the next
// open. It must be followed by a read, or the grid stays empty.
void TEmployeeForm::ApplyEmployeeFieldsToQuery()
{
    Query->CloseQuery();
    m_fieldOrder.clear();
    for (const TEmployeeFieldRow &r : EmployeeFieldRows(QyFieldName))
        m_fieldOrder << r.FieldName;
    // With an empty field table this built-in order is used. It includes COMPANY_DEPT_NAME, the
    // lookup column.
    if (m_fieldOrder.isEmpty())
        m_fieldOrder = QStringList{"EMPLOYEE_ID",  "EMPLOYEE_NAME",      "COMPANY_DEPT_NAME", "EMPLOYEE_DATE_FIELD1",
                                   "EMPLOYEE_TEXT_FIELD1", "EMPLOYEE_TEXT_FIELD2", "EMPLOYEE_TEXT_NOTE", "CREATE_NAME",
                                   "CREATE_DATE",  "EDIT_NAME",          "EDIT_DATE"};
    Query->setSqlText(kBaseSql);
}

// Turns the field table into captions and descriptors. m_set also keeps the sort choices for
// BuildEmployeeQuery and the print columns for completePrint, so call this again whenever the
// field table has changed.
void TEmployeeForm::BuildEmployeeFieldDescriptors()
{
    m_set = BuildEmployeeFieldSet(EmployeeFieldRows(QyFieldName));
    for (const auto &[field, caption] : m_set.Captions)
        StoreEmployeeFieldCaption(field, caption);
    // Entries without a caption describe nothing; the rest keep their order.
    TFieldsDataArray fields;
    for (const TFieldsData &d : m_set.Fields)
        if (!d.Caption.isEmpty())
            fields.append(d);
    // With the table's rows the grid's columns follow their order.
    for (const QString &f : {"EMPLOYEE_ID", "EMPLOYEE_NAME", "CREATE_NAME", "CREATE_DATE", "EDIT_NAME", "EDIT_DATE"})
        for (TFieldsData &d : fields)
            if (d.FieldName == f)
                d.Visible = true;
    *m_fields = fields;
    // The list behind m_fields has just been replaced, so it is handed once more to the query, the
    // grid and the search dialog; all three then work from the same descriptors.
    Query->SetFieldsData(m_fields);
    DBGrid1->SetFieldsData(m_fields);
    FindFormDialog->SetFieldsData(m_fields);
}

// Reads the list for the current department, search and order. It does nothing but refresh the
// title if the query is open and the department is the one last read; a caller that needs a fresh
// read clears m_lastDept or closes the query first.
void TEmployeeForm::BuildEmployeeQuery()
{
    // The destructor writes the search text to the title on every way out: the early return, the
    // normal end and an exception.
    struct TitleLine {
        TEmployeeForm *f;
        ~TitleLine()
        {
            f->Label1->setText(f->m_findText);
            f->Label1->setAlignment(Qt::AlignCenter);
        }
    } title{this};
    if (Query->active() && m_deptId == m_lastDept)
        return;
    const int level = m_node ? TKQTreeView::nodeLevel(m_node) : 0;
    // Level 0, the root or no node, gives an empty condition and so the employees of all
    // departments.
    const QString dept = level > 0 ? BuildCompanyCondition(m_deptId, level).trimmed() : QString();
    // Stored before the read. Should the open fail, the query is left closed and the next call
    // does not stop at the check above.
    m_lastDept = m_deptId;
    QString sql = kBaseSql;
    // With both conditions the text becomes "WHERE search AND department". With one of them the
    // other is empty, so the second branch can simply join the two; with neither there is no
    // WHERE.
    if (!FindCondition.isEmpty() && !dept.isEmpty())
        sql += QStringLiteral(" WHERE ") + FindCondition + QStringLiteral(" AND ") + dept;
    else if (!FindCondition.isEmpty() || !dept.isEmpty())
        sql += QStringLiteral(" WHERE ") + FindCondition + dept;
    // The user is asked only if no order is held and there are at least two choices. The answer
    // stays in m_order for later departments until a new search clears it.
    if (m_order.isEmpty() && m_set.SortCaptions.size() > 1)
        SelectSortField(m_set.SortCaptions, m_set.SortFields, QString(), m_order, QStringLiteral("排序方式选择"));
    if (m_order.isEmpty())
        m_order = QStringLiteral(" ORDER BY EMPLOYEE_ID,EMPLOYEE_NAME");
    // The controls are switched off during the reopen so the grid doesn't follow the intermediate
    // states. Both the catch block and the normal path must switch them on again.
    Query->disableControls();
    try {
        Query->CloseQuery();
        Query->setSqlText(sql + m_order);
        Query->OpenQuery();
    } catch (...) {
        Query->enableControls();
        throw;
    }
    Query->enableControls();
}

// A new search reads again and asks the order again.
void TEmployeeForm::searchTaken()
{
    // An empty m_lastDept no longer equals the selected department's ID, which gets the next
    // BuildEmployeeQuery past its early return.
    m_lastDept.clear();
    m_order.clear();
}

// Opens the edit form on this list's own query, so both share the current record. With both flags
// false the record is only opened, as on a double click.
void TEmployeeForm::openEditForm(bool addMode, bool editMode)
{
    OpenWindow(kinds::EditEmployee, this,
               EmployeeEditRequest{.Record = {.EditQuery = Query,
                                              .Rights = Rights,
                                              .OpenInAddMode = addMode,
                                              .OpenInEditMode = editMode},
                                   .FieldSettingsQuery = QyFieldName,
                                   .CurrentCompanyID = m_deptId,
                                   .CurrentDeptName = MakeDeptFullName(m_deptId)});
    // The form works on the shared query, so an insert or edit it leaves unfinished is cancelled
    // here; otherwise the list would stay in edit state.
    if (Query->isEditing())
        Query->CancelRecord();
}

void TEmployeeForm::button_addClick(QObject *)
{
    if (onlyRoot()) {
        ShowPromptMsg(QStringLiteral("必须先关闭这个窗口，然后打开“公司部门资料录入编辑”窗口输入部门名称资料"));
        return;
    }
    // A new employee needs a real department, since m_deptId goes to the edit form as the current
    // one; the root is refused.
    if (!m_node || TKQTreeView::nodeLevel(m_node) == 0) {
        ShowPromptMsg(QStringLiteral("必须选择一个部门名称节点"));
        return;
    }
    setInsertRules();
    openEditForm(true, false);
}

void TEmployeeForm::button_editClick(QObject *)
{
    if (onlyRoot()) {
        ShowPromptMsg(QStringLiteral("必须先在“基本数据录入编辑”菜单下打开“公司部门资料录入编辑”窗口输入部门名称资料"));
        return;
    }
    // Unlike adding, editing is allowed with the root selected, because the employee already has a
    // department.
    if (!m_node) {
        ShowPromptMsg(QStringLiteral("必须选择一个部门名称节点"));
        return;
    }
    if (!Query->active() || Query->isEmpty()) {
        ShowPromptMsg(QStringLiteral("没有员工资料"));
        return;
    }
    openEditForm(false, true);
}

// Inside the delete's transaction: the employee's list rows and every content row
// left without one. A failure rolls the whole delete back, the employee included.
void TEmployeeForm::deleteAttachments()
{
    // Read while the row is still current: this runs before the delete.
    const QString id = Query->fieldByName(QStringLiteral("EMPLOYEE_RECORD_ID"))->asString();
    // Order matters: the employee's list rows go first, then the contents no list row refers to
    // any more. If the employee lists files 7 and 8 and someone else also lists 8, only the
    // content of 7 is removed.
    const struct {
        const char *sql;
        const char *failure;
    } steps[] = {
        {"DELETE FROM KQ_EMPLOYEE_MASTER_FILE_TABLE WHERE EMPLOYEE_RECORD_ID = ?", "该员工的电子文档记录删除过程发生错误"},
        {"DELETE FROM KQ_EMPLOYEE_DETAIL_FILE_TABLE WHERE NOT(FILE_RECORD_ID IN( SELECT FILE_RECORD_ID FROM  "
         "KQ_EMPLOYEE_MASTER_FILE_TABLE))",
         "该员工的电子文档记录删除过程发生错误"},
        {"DELETE FROM KQ_EMPLOYEE_MASTER_PICTURE_TABLE WHERE EMPLOYEE_RECORD_ID = ?", "该员工的图片记录删除过程发生错误"},
        {"DELETE FROM KQ_EMPLOYEE_DETAIL_PICTURE_TABLE WHERE NOT(PICTURE_RECORD_ID IN( SELECT PICTURE_RECORD_ID FROM  "
         "KQ_EMPLOYEE_MASTER_PICTURE_TABLE))",
         "该员工的图片记录删除过程发生错误"},
    };
    for (const auto &s : steps) {
        const QString sql = QString::fromUtf8(s.sql);
        // Only the statements with a placeholder take the employee's ID; the clean-up statements
        // get an empty parameter list.
        if (!ExecSQL(kDb, sql, sql.contains(QLatin1Char('?')) ? QVariantList{id} : QVariantList{})) {
            m_cascadeFailure = QString::fromUtf8(s.failure);
            throw AbortError();
        }
    }
}

void TEmployeeForm::button_deleteClick(QObject *sender)
{
    // Cleared first, so that a later abort for another reason doesn't show the text of an earlier
    // failure.
    m_cascadeFailure.clear();
    try {
        TTreeListForm::button_deleteClick(sender);
    } catch (const AbortError &) {
        // Told once the transaction is rolled back, not while it holds its locks.
        if (!m_cascadeFailure.isEmpty())
            ShowPromptMsg(m_cascadeFailure);
        throw;
    }
}

// Changes only the COMPANY_ID of the current employee. Choosing nothing, or the department the
// employee is already in, writes nothing.
void TEmployeeForm::MoveEmployee()
{
    if (!Query->active() || Query->isEmpty() ||
        Query->fieldByName(QStringLiteral("EMPLOYEE_ID"))->asString().isEmpty()) {
        ShowPromptMsg(QStringLiteral("没有员工记录"));
        return;
    }
    // Created at the first move and kept for the next ones; the root ID and name are set again
    // before each showing.
    if (!m_deptPicker)
        m_deptPicker = new TSelectDeptForm(nullptr);
    m_deptPicker->RootDeptID = kRootRegionID;
    m_deptPicker->RootDeptName = TreeView1->RootName;
    if (DialogRunner::exec(m_deptPicker) != QDialog::Accepted)
        return;
    const QString chosen = m_deptPicker->SelectedID;
    if (chosen.isEmpty() || chosen == Query->fieldByName(QStringLiteral("COMPANY_ID"))->asString())
        return;
    try {
        Query->NotEdit = true;
        Query->EditRecord();
        Query->fieldByName(QStringLiteral("COMPANY_ID"))->setAsString(chosen);
        Query->SaveRecord();
    } catch (...) {
        // A failed save must not leave the row in edit state, so the change is cancelled before
        // the error goes on.
        if (Query->isEditing())
            Query->CancelRecord();
        throw;
    }
    if (Query->isEditing())
        Query->CancelRecord();
}

void TEmployeeForm::button_checkClick(QObject *) { MoveEmployee(); }

void TEmployeeForm::OpenDesigner()
{
    // Checked here too, because hiding the button in FormShow doesn't stop other callers of this
    // public method.
    if (!G().IsSystemUser) {
        ShowPromptMsg(QStringLiteral("只有系统管理员才能设置"));
        return;
    }
    bool modified = false;
    // The callback reads the change flag from the window itself and stores it in the local
    // variable, which is tested right after OpenWindow returns.
    OpenWindow(kinds::SetEmployeeField, nullptr, EmployeeFieldRequest{.FieldSettingsQuery = QyFieldName},
               {.After = [&](QWidget *w) { modified = WindowChanged(w); }});
    if (!modified)
        return;
    TProcessingCover cover(DBGrid1); // the grid's columns are made again beneath it
    // The field table is read again first, since both the column order and the descriptors are
    // built from it. The employee list is closed meanwhile and read last, so AfterOpen already
    // sees the new order.
    QyFieldName->CloseQuery();
    QyFieldName->OpenQuery();
    Query->CloseQuery();
    DBGrid1->RestoreDefaultLayoutAll();
    ApplyEmployeeFieldsToQuery();
    BuildEmployeeFieldDescriptors();
    m_lastDept.clear();
    BuildEmployeeQuery();
}

// Opens the picture or document list of the current employee, keyed by EMPLOYEE_RECORD_ID. The
// caption is the full department name, a space and the employee's name, and the button that was
// used is passed as the one to lock.
void TEmployeeForm::openAttachments(bool pictures)
{
    if (!Query->active() || Query->isEmpty()) {
        ShowPromptMsg(pictures ? QStringLiteral("没有员工记录,不能有员工图片资料")
                               : QStringLiteral("没有员工记录，不能有员工电子文档"));
        return;
    }
    // The list is a window of its own, without an owner.
    OpenWindow(pictures ? kinds::SelectEmployeePicture : kinds::SelectEmployeeFile, nullptr,
               AttachmentRequest{.OwnerRecordId = Query->fieldByName(QStringLiteral("EMPLOYEE_RECORD_ID"))->asString(),
                                 .CaptionText =
                                     MakeDeptFullName(Query->fieldByName(QStringLiteral("COMPANY_ID"))->asString()) +
                                     QLatin1Char(' ') + Query->fieldByName(QStringLiteral("EMPLOYEE_NAME"))->asString(),
                                 .Rights = Rights},
               {.LockedButton = pictures ? Button_Picture : Button_File});
}

void TEmployeeForm::ShowPictures() { openAttachments(true); }
void TEmployeeForm::ShowFiles() { openAttachments(false); }

// The print columns of the field settings; nothing while the list is not read.
bool TEmployeeForm::completePrint(PrintRequest &r)
{
    if (!Query->active())
        return false;
    // A named print column goes into both the printed report and the export; entries without a
    // field name are left out of both.
    for (const TPrintFields &p : m_set.PrintFields)
        if (!p.FieldName.isEmpty()) {
            r.MasterFields.append(p);
            r.ExportColumns.append({p.FieldName, QString(), p.Caption});
        }
    return true;
}

VELMORA_REGISTER_KIND(kinds::Employee, TEmployeeForm);

} // namespace velmora
