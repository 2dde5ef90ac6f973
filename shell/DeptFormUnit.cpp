/*
 * Maintains the company and its departments, all rows of SYS_COMPANY_TABLE linked by PRIOR_ID,
 * with a tree on the left and an editing panel on the right. Selecting a node runs nodeChanged,
 * which reads that one row into the query; in the other direction FollowState moves the tree to
 * the row the query holds, so both sides stay on the same record. m_selected, m_selectedId and
 * m_shownId carry this link, and m_companyMode tells a save whether the company or a department is
 * being edited. The printed list is built apart from the tree, by walking the table.
 */
#include "DeptFormUnit.h"
#include "AdminPrintUnit.h"
#include "DBControls.h"
#include "DataSource.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "KQDataSourceUnit.h"
#include "KQQueryUnit.h"
#include "KQTreeViewUnit.h"
#include "Prompt.h"
#include "SelectItemUnit.h"
#include "WindowKinds.h"
#include "WindowRegistry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QRadioButton>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);

// Makes an SQL text literal, doubling quotes inside it: a'b becomes 'a''b'. Needed where a
// condition is handed over as plain text and can't take a parameter.
QString quoted(const QString &id) { return QLatin1Char('\'') + QString(id).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); }

// Appends all departments below `parentId`, depth first, so each one is followed by its own
// sub-departments. `seen` is shared by the whole walk and holds the ids already printed.
void childrenRows(const QString &parentId, int depth, bool numbered, QList<DeptPrintRow> &out, QSet<QString> &seen)
{
    // The children are read completely and the query is released at the end of the block, before
    // the recursion opens the next one; otherwise one query would stay open per level.
    QList<QStringList> children;
    {
        auto q = OpenSQLQuery(kDb, QStringLiteral("SELECT COMPANY_ID,COMPANY_NAME,NOTE,ORDER_ID FROM SYS_COMPANY_TABLE WHERE PRIOR_ID = ? ORDER BY ORDER_ID"),
                              {parentId});
        while (q->next())
            children << QStringList{q->value(0).toString(), q->value(1).toString(), q->value(2).toString()};
    }
    const int count = int(children.size());
    for (int i = 0; i < count; ++i) {
        const QStringList &c = children[i];
        if (seen.contains(c[0]))
            continue; // a broken tree (a department below itself) ends the walk
        seen.insert(c[0]);
        // The position counts from 1 among the siblings in ORDER_ID order; it is not the stored
        // ORDER_ID, which may have gaps.
        out.append({DeptPrintText(c[1], depth, i + 1, count, numbered), QString(), c[2]});
        childrenRows(c[0], depth + 1, numbered, out, seen);
    }
}

// The company and department columns.
TFieldsDataArray deptColumns()
{
    // One description serves the company and the departments, since both are rows of the same
    // table. The captions are worded for the company; the department panel gives its own where
    // they differ.
    return {
        {.FieldName = "ORDER_ID", .Caption = "序号", .DataType = "N", .Required = true, .FindKind = "T"},
        {.FieldName = "COMPANY_ID", .Caption = "纪录编号", .DataType = "C", .Required = true, .FindKind = "T"},
        {.FieldName = "COMPANY_NAME", .Caption = "公司名称", .DataType = "C", .Required = true, .FindKind = "T"},
        {.FieldName = "COMPANY_ADDRESS", .Caption = "公司地址", .DataType = "C", .FindKind = "T"},
        {.FieldName = "COMPANY_POSTCODE", .Caption = "邮编", .DataType = "C", .FindKind = "T"},
        {.FieldName = "COMPANY_PHONE", .Caption = "电话", .DataType = "C", .FindKind = "T"},
        {.FieldName = "COMPANY_FAX", .Caption = "传真", .DataType = "C", .FindKind = "T"},
        {.FieldName = "COMPANY_EMAIL", .Caption = "电子邮箱", .DataType = "C", .FindKind = "T"},
        {.FieldName = "ACCOUNT_NUMBER", .Caption = "银行帐号", .DataType = "C", .FindKind = "T"},
        {.FieldName = "COMPANY_BANK", .Caption = "开户银行", .DataType = "C", .FindKind = "T"},
        {.FieldName = "PRIOR_ID", .Caption = "上级编号", .DataType = "C", .Required = true, .Visible = false, .FindKind = "T"},
        {.FieldName = "NOTE", .Caption = "备注", .DataType = "C", .FindKind = "T"},
        {.FieldName = "EDIT_NAME", .DataType = "C", .FindKind = "T"},
        {.FieldName = "EDIT_DATE", .DataType = "D", .FindKind = "T"},
        {.FieldName = "CREATE_NAME", .DataType = "C", .FindKind = "T"},
        {.FieldName = "CREATE_DATE", .DataType = "D", .FindKind = "T"},
    };
}

} // namespace

// Two blanks per level, then, if wanted, the number padded so that names line up among siblings.
// With depth 1 and 12 siblings, position 3 gives "  3. " before the name and position 12 gives "
// 12."; with 9 siblings or fewer nothing is padded, and from 100 on numbers are padded to three
// digits.
QString DeptPrintText(const QString &name, int depth, int position, int siblings, bool numbered)
{
    QString text(2 * qMax(0, depth), QLatin1Char(' '));
    if (numbered) {
        const QString pos = QString::number(position);
        text += pos + QLatin1Char('.');
        if (siblings >= 100)
            text += QString(qMax(0, 3 - int(pos.size())), QLatin1Char(' '));
        else if (siblings >= 10)
            text += QString(qMax(0, 2 - int(pos.size())), QLatin1Char(' '));
    }
    return text + name;
}

// For the company the list holds its departments from depth 0, without a line for the company
// itself. For a department it starts with that department, unnumbered, and its sub-departments
// follow from depth 1.
QList<DeptPrintRow> DeptPrintRows(const QString &nodeId, bool companyNode, bool numbered)
{
    QList<DeptPrintRow> out;
    // The starting node counts as seen, so a broken tree that leads back to it does not print it
    // again.
    QSet<QString> seen{nodeId};
    if (companyNode) {
        childrenRows(kCompanyID, 0, numbered, out, seen);
        return out;
    }
    auto q = OpenSQLQuery(kDb, QStringLiteral("SELECT COMPANY_NAME,NOTE FROM SYS_COMPANY_TABLE WHERE COMPANY_ID = ?"), {nodeId});
    // The department is no longer in the table; the empty list makes printList report that there
    // is nothing to print.
    if (!q->next())
        return out;
    out.append({q->value(0).toString(), QString(), q->value(1).toString()});
    // Releases the query before childrenRows opens its own.
    q.reset();
    childrenRows(nodeId, 1, numbered, out, seen);
    return out;
}

// Builds the window in dependent steps: the table description and query first, then the tree with
// its handlers, then the panels, and at the end the tree is loaded and the root selected.
// nodeChanged switches the panels and reads through the query, so neither may be missing by then.
TDeptForm::TDeptForm(QWidget *owner) : TKQDForm(owner)
{
    setObjectName(QStringLiteral("DeptForm"));
    setWindowTitle(QStringLiteral("公司部门资料录入编辑窗口"));
    ComposeName = QStringLiteral("基本数据录入编辑");
    ProgramName = QStringLiteral("公司部门资料录入编辑");
    // An ORDER_ID may be repeated under different parents but not under the same one; a COMPANY_ID
    // must be unique in the whole table.
    describe({.Table = "SYS_COMPANY_TABLE",
              .Fields = deptColumns(),
              .Unique = {{.Columns = {"PRIOR_ID", "ORDER_ID"}, .Message = "序号重复", .Focus = "ORDER_ID"},
                         {.Columns = {"COMPANY_ID"}, .Message = "纪录编号重复"}}});
    // The query holds one row at a time, the one whose id is in the parameter; reread exchanges
    // it.
    Query->setSql({QStringLiteral("SELECT  *  FROM  SYS_COMPANY_TABLE WHERE COMPANY_ID = :COMPANY_ID"),
                   QStringLiteral(" ORDER BY ORDER_ID")});
    Query->setParam(QStringLiteral("COMPANY_ID"), kCompanyID);
    Query->setRequestLive(true);
    TreeView1 = new TKQTreeView(Panel1);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->DataBaseName = kDb;
    TreeView1->RootID = kCompanyID;
    TreeView1->RootName = G().CompanyName.isEmpty() ? QStringLiteral("公司名称") : G().CompanyName;
    // The levels depend on the node being opened, so they are set anew at each expansion, before
    // its children are read.
    TreeView1->OnExpanding = [this](TKQTreeView *, QTreeWidgetItem *node, bool &) { setLevels(node); };
    TreeView1->OnChange = [this](TKQTreeView *, QTreeWidgetItem *node) { nodeChanged(node); };
    TreeView1->HookEvents();

    // The company's panel and the department's, each on the same row of the table.
    const EditorFactory editors = editorFactory(describedFields());
    // COMPANY_NAME, COMPANY_PHONE and NOTE have an editor on both panels. showPanel decides which
    // one the user sees, and button_saveClick has to take this doubling into account.
    PanelCompany = editors.makePanel(Panel1, QStringLiteral("PanelCompany"), QStringLiteral("公司资料"),
                                     {{.FieldName = "COMPANY_NAME", .Name = "DBEdit1", .Into = Into(DBEdit1)},
                                      {.FieldName = "COMPANY_ADDRESS", .Name = "DBEdit2", .Caption = "单位地址",
                                       .Into = Into(DBEdit2)},
                                      {.FieldName = "COMPANY_POSTCODE", .Name = "DBEdit3", .Into = Into(DBEdit3)},
                                      {.FieldName = "COMPANY_PHONE", .Name = "DBEdit4", .Into = Into(DBEdit4)},
                                      {.FieldName = "COMPANY_FAX", .Name = "DBEdit5", .Into = Into(DBEdit5)},
                                      {.FieldName = "ACCOUNT_NUMBER", .Name = "DBEdit6", .Caption = "公司帐号",
                                       .Into = Into(DBEdit6)},
                                      {.FieldName = "COMPANY_BANK", .Name = "DBEdit7", .Into = Into(DBEdit7)},
                                      {.FieldName = "COMPANY_EMAIL", .Name = "DBEdit8", .Caption = "E_MAIL",
                                       .Into = Into(DBEdit8)},
                                      {.FieldName = "NOTE", .Name = "DBEdit9", .Into = Into(DBEdit9)}},
                                     QStringLiteral("CompanyAudit"), &AuditEdits);
    PanelDept = editors.makePanel(Panel1, QStringLiteral("PanelDept"), QStringLiteral("部门资料"),
                                  {{.FieldName = "COMPANY_NAME", .Name = "DBEdit10", .Caption = "部门名称",
                                    .Into = Into(DBEdit10)},
                                   {.FieldName = "COMPANY_PHONE", .Name = "DBEdit11", .Caption = "部门电话",
                                    .Into = Into(DBEdit11)},
                                   {.FieldName = "ORDER_ID", .Name = "DBEdit12", .Into = Into(DBEdit12)},
                                   {.FieldName = "NOTE", .Name = "DBEdit13", .Into = Into(DBEdit13)}},
                                  QStringLiteral("DeptAudit"), &AuditEdits);
    auto *panels = new QVBoxLayout;
    panels->addWidget(PanelCompany);
    panels->addWidget(PanelDept);
    panels->addStretch(1);
    auto *body = new QHBoxLayout(Panel1);
    body->setContentsMargins(2, 2, 2, 2);
    body->addWidget(TreeView1, 2);
    body->addLayout(panels, 3);
    resize(720, 460);
    setButtonVisible(button_find, false);

    TreeView1->SetLevel(1, QString(), QString(), QStringLiteral("A"), QString(), 0); // the root gets its placeholder
    TreeView1->LoadTree();
    TreeView1->setCurrentItem(TreeView1->rootNode());
    // Makes sure the root's record is read and its panel shown even if selecting the item raised
    // no change event. If it did, reread finds the record already shown and does nothing.
    nodeChanged(TreeView1->rootNode());
}

TDeptForm::~TDeptForm() = default;

// Level 0 describes how the children of `node` are read, level 1 how it is found out whether those
// children have children of their own. The SQL stops after "PRIOR_ID = ", where the parent's id
// belongs.
void TDeptForm::setLevels(QTreeWidgetItem *node)
{
    TreeView1->SetLevel(0, QStringLiteral("SELECT COMPANY_ID,COMPANY_NAME,ORDER_ID FROM SYS_COMPANY_TABLE WHERE PRIOR_ID = "),
                        QStringLiteral(" ORDER BY ORDER_ID"), QStringLiteral("C"), QString(), 0);
    // Children of the fourth level have none of their own.
    TreeView1->SetLevel(1,
                        TKQTreeView::nodeLevel(node) + 1 < kMaxDeptLevels
                            ? QStringLiteral("SELECT Count(COMPANY_ID) FROM SYS_COMPANY_TABLE WHERE PRIOR_ID = ")
                            : QString(),
                        QString(), QStringLiteral("C"), QString(), 0);
}

void TDeptForm::showPanel(bool company)
{
    PanelCompany->setVisible(company);
    PanelDept->setVisible(!company);
}

// With no real node selected, the query is closed and m_shownId cleared, so the next selection
// reads its record again and the buttons that need a node refuse.
void TDeptForm::nodeChanged(QTreeWidgetItem *node)
{
    if (!node || TKQTreeView::isPlaceholder(node)) {
        m_selected = nullptr;
        m_selectedId = kCompanyID;
        Query->close();
        m_shownId.clear();
        return;
    }
    m_selected = node;
    m_selectedId = TreeView1->GetNodeID(node);
    showPanel(node == TreeView1->rootNode());
    reread(m_selectedId);
}

// Does nothing during an edit, which closing the query would cut off, nor when this record is
// already open. The second test also stops the round trip between FollowState and nodeChanged.
void TDeptForm::reread(const QString &id)
{
    if (Query->isEditing() || (Query->active() && m_shownId == id))
        return;
    Query->close();
    Query->setParam(QStringLiteral("COMPANY_ID"), id);
    Query->OpenQuery();
    m_shownId = id;
}

// Finds the tree node of a record by going up through the parents to the root and then down again,
// opening branches on the way. A department two levels down first asks for its parent's node,
// whose prior id is the company, and then looks among that node's children. Null means the tree
// has no such node.
QTreeWidgetItem *TDeptForm::nodeOf(const QString &id, const QString &priorId)
{
    if (id == kCompanyID)
        return TreeView1->rootNode();
    QTreeWidgetItem *parent = priorId == kCompanyID ? TreeView1->rootNode() : nodeOf(priorId, priorOf(priorId));
    if (!parent)
        return nullptr;
    // Children not read yet are read now; a node read before the record was added gets it.
    const bool unread = parent->childCount() == 1 && TKQTreeView::isPlaceholder(parent->child(0));
    if (unread || !parent->isExpanded()) {
        // The levels must be set before the expansion, which reads the children by them.
        setLevels(parent);
        parent->setExpanded(true);
    }
    for (int i = 0; i < parent->childCount(); ++i)
        if (TreeView1->GetNodeID(parent->child(i)) == id)
            return parent->child(i);
    return nullptr;
}

QString TDeptForm::priorOf(const QString &id) const
{
    // Trimmed because the result is compared with kCompanyID and with node ids.
    return GetSQLValueStr(kDb, QStringLiteral("SELECT PRIOR_ID FROM SYS_COMPANY_TABLE WHERE COMPANY_ID = ?"), {id}).trimmed();
}

void TDeptForm::FollowState()
{
    // The base class handles the general state first. During an edit the tree is left alone: a new
    // record has no node yet, and a changed name is not saved yet.
    TKQDForm::FollowState();
    if (Query->isEditing() || !Query->active() || Query->isEmpty())
        return;
    // The tree shows and selects the record the panel shows, so that what the
    // user sees is what the next operation acts on.
    const QString id = Query->fieldByName(QStringLiteral("COMPANY_ID"))->asString();
    const QString name = Query->fieldByName(QStringLiteral("COMPANY_NAME"))->asString();
    QTreeWidgetItem *node = nodeOf(id, Query->fieldByName(QStringLiteral("PRIOR_ID"))->asString());
    // The record is new and its parent was opened before it was saved, so the search missed it. If
    // the parent is the selected node, the record is added there without reading the branch again.
    if (!node && m_selected && TreeView1->GetNodeID(m_selected) == Query->fieldByName(QStringLiteral("PRIOR_ID"))->asString()) {
        setLevels(m_selected);
        node = TreeView1->AddNode(m_selected, name, id);
    }
    if (!node)
        return;
    // After a rename, including that of the company at the root, the node takes the saved name.
    if (node->text(0) != name) {
        TreeView1->SetNodeName(node, name);
        node->setText(0, name);
    }
    // Set before the node is selected: the selection runs nodeChanged and reread, which then sees
    // that the record is already shown and does not reopen the query.
    m_shownId = id;
    if (TreeView1->currentItem() != node)
        TreeView1->setCurrentItem(node);
    m_selected = node;
    m_selectedId = id;
    showPanel(node == TreeView1->rootNode());
}

// The new department goes below the selected node, which is its parent, not its sibling.
void TDeptForm::button_addClick(QObject *)
{
    if (!m_selected) {
        ShowPromptMsg(QStringLiteral("必须选择一个节点"));
        return;
    }
    if (TKQTreeView::nodeLevel(m_selected) >= kMaxDeptLevels) {
        ShowPromptMsg(QStringLiteral("部门只能有四级"));
        return;
    }
    // Below the root the new id has no prefix; below a department it begins with that department's
    // id. `sibling` limits the numbering of the id and of ORDER_ID to the children of the selected
    // node, so each parent has its own sequence.
    const bool root = m_selected == TreeView1->rootNode();
    const QString sibling = QStringLiteral("  PRIOR_ID = ") + quoted(m_selectedId);
    Query->SetInsertData({{.FieldName = "COMPANY_ID", .Kind = "C", .Prefix = root ? QString() : m_selectedId,
                           .Length = 3, .ExtraWhere = sibling, .Caption = "纪录编号"},
                          {.FieldName = "ORDER_ID", .Kind = "C", .ExtraWhere = sibling, .Caption = "序号"},
                          {.FieldName = "PRIOR_ID", .Kind = "A", .Value = m_selectedId}});
    // The root may be selected here, yet the record is a department; without this reset after an
    // earlier company edit, the save would write the company's fixed keys into it.
    m_companyMode = false;
    Query->AppendRecord();
    showPanel(false);
    // After showPanel, because an editor on a hidden panel can't take the focus.
    ForceFocus(DBEdit10);
}

void TDeptForm::button_editClick(QObject *)
{
    if (!m_selected) {
        ShowPromptMsg(QStringLiteral("必须选择一个节点"));
        return;
    }
    // The root stands for the company and is edited on its own panel; every other node is a
    // department.
    m_companyMode = m_selected == TreeView1->rootNode();
    if (!m_companyMode) {
        Query->EditRecord();
        ForceFocus(DBEdit10);
        return;
    }
    if (!Query->active())
        reread(kCompanyID);
    // The company's row may not exist yet. It is then appended, with the insert data of an earlier
    // department cleared, and button_saveClick supplies its keys.
    if (Query->isEmpty()) {
        Query->SetInsertData({});
        Query->AppendRecord();
    } else {
        Query->EditRecord();
    }
    ForceFocus(DBEdit1);
}

void TDeptForm::button_saveClick(QObject *sender)
{
    if (!Query->isEditing())
        return;
    // Read before updateRecord and written back below: DBEdit10 on the hidden department panel is
    // bound to the same field, and this way the text typed on the company panel is what gets
    // saved.
    const QString companyName = DBEdit1->text().trimmed();
    Query->updateRecord();
    // Kept in a local because the member is reset after the save, while the steps below still need
    // to know which kind was saved.
    const bool company = m_companyMode;
    if (company) {
        // The company's keys are constants, written at each save, so a newly appended row gets
        // them too.
        Query->fieldByName(QStringLiteral("COMPANY_ID"))->setAsString(kCompanyID);
        Query->fieldByName(QStringLiteral("PRIOR_ID"))->setAsString(kCompanyPriorID);
        Query->fieldByName(QStringLiteral("COMPANY_NAME"))->setAsString(companyName);
        // The company row stands outside the departments' order.
        if (Query->fieldByName(QStringLiteral("ORDER_ID"))->isNull())
            Query->fieldByName(QStringLiteral("ORDER_ID"))->setValue(0);
    } else {
        Field *name = Query->fieldByName(QStringLiteral("COMPANY_NAME"));
        name->setAsString(name->asString().trimmed());
    }
    TKQDForm::button_saveClick(sender);
    // A refused save leaves m_companyMode as it is, so the next attempt treats the record in the
    // same way.
    if (!Query->Saved)
        return;
    m_companyMode = false;
    if (company) {
        const QString name = Query->fieldByName(QStringLiteral("COMPANY_NAME"))->asString();
        // The name is used as the heading of printed lists and in the main window's title, so both
        // follow at once without a restart.
        G().CompanyName = name;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("MainForm"))
                w->setWindowTitle(name + QStringLiteral("Tessaly"));
    }
}

void TDeptForm::button_cancelClick(QObject *)
{
    if (Query->isEditing())
        Query->CancelRecord();
    m_companyMode = false;
    // Adding below the root had switched to the department panel; the panel belonging to the
    // selected node comes back.
    if (m_selected)
        showPanel(m_selected == TreeView1->rootNode());
}

// Refuses the root, a department with sub-departments and one that employees refer to, in that
// order, since deleting either of the last two would leave rows pointing to a missing id.
void TDeptForm::button_deleteClick(QObject *)
{
    if (!m_selected) {
        ShowPromptMsg(QStringLiteral("必须选择一个节点"));
        return;
    }
    if (m_selected == TreeView1->rootNode()) {
        ShowPromptMsg(QStringLiteral("根节点不能删除"));
        return;
    }
    if (GetSQLValueStr(kDb, QStringLiteral("SELECT Count(COMPANY_ID) FROM SYS_COMPANY_TABLE WHERE PRIOR_ID = ?"), {m_selectedId})
            .toInt() > 0) {
        ShowPromptMsg(QStringLiteral("请先删除该部门的下级部门"));
        return;
    }
    if (GetSQLValueStr(kDb, QStringLiteral("SELECT COUNT(COMPANY_ID) FROM KQ_EMPLOYEE_TABLE WHERE COMPANY_ID = ?"), {m_selectedId})
            .toInt() > 0) {
        ShowPromptMsg(QStringLiteral("员工数据库中有对该记录的引用,记录不能删除"));
        return;
    }
    if (!Query->active() || Query->isEmpty())
        return;
    Query->DeleteRecord();
    // The node leaves the tree only once the record is really gone.
    if (Query->Saved) {
        QTreeWidgetItem *node = m_selected;
        // Cleared before DeleteNode, so that nothing refers to the node while it is being removed.
        // Afterwards the item the tree has made current is taken over; if there is none,
        // nodeChanged closes the query.
        m_selected = nullptr;
        m_shownId.clear();
        TreeView1->DeleteNode(node, true);
        nodeChanged(TreeView1->currentItem());
    }
}

void TDeptForm::Print()
{
    if (!m_selected)
        return;
    const int choice = SelectOneOfTwo(QStringLiteral("不打印序号"), QStringLiteral("打印序号"), QStringLiteral("打印选择窗口"));
    if (choice == 0)
        return; // closed without a choice
    // Choice 1 prints without numbers, choice 2 with them.
    printList(choice == 2);
}

void TDeptForm::printList(bool numbered)
{
    if (!m_selected)
        return;
    // Prints the selected branch, not the whole tree, unless the root is selected.
    const QList<DeptPrintRow> lines = DeptPrintRows(m_selectedId, m_selected == TreeView1->rootNode(), numbered);
    if (lines.isEmpty()) {
        ShowPromptMsg(QStringLiteral("没有数据，不能打印"));
        return;
    }
    using K = RowSource::Kind;
    // The values passed to addRow follow the order of these columns, and the report columns below
    // find them by the same names.
    MemoryRows rows({{QStringLiteral("COMPANY_NAME"), QStringLiteral("任职部门"), K::Text},
                        {QStringLiteral("COMPANY_PHONE"), QStringLiteral("电话"), K::Text},
                        {QStringLiteral("NOTE"), QStringLiteral("备注"), K::Text}});
    for (const DeptPrintRow &r : lines)
        rows.addRow({r.text, r.phone, r.note});
    QList<ListReport::Column> columns;
    columns.append({QStringLiteral("COMPANY_NAME"), QStringLiteral("任职部门"), 80, QString(), 0});
    columns.append({QStringLiteral("COMPANY_PHONE"), QStringLiteral("电话"), 40, QString(), 0});
    columns.append({QStringLiteral("NOTE"), QStringLiteral("备注"), 0, QString(), 0});
    ShowListPreview(this, QStringLiteral("DeptForm.QuickRep1"), G().CompanyName, QStringLiteral("公司部门资料"), columns, rows);
}

VELMORA_REGISTER_KIND(velmora::kinds::Dept, TDeptForm);

} // namespace velmora
