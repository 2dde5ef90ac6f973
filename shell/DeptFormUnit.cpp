#include "DeptFormUnit.h"
#include "AdminPrintUnit.h"
#include "ByteWidth.h"
#include "DBControls.h"
#include "DataSource.h"
#include "DbError.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "KQDataSourceUnit.h"
#include "KQQueryUnit.h"
#include "KQTreeViewUnit.h"
#include "Prompt.h"
#include "SelectItemUnit.h"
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

QString quoted(const QString &id) { return QLatin1Char('\'') + QString(id).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); }

TInsertData rule(const QString &field, const QString &kind, const QString &value, const QString &prefix = QString(),
                 int length = 0, const QString &extraWhere = QString(), const QString &caption = QString())
{
    TInsertData r;
    r.FieldName = field;
    r.Kind = kind;
    r.Value = value;
    r.Prefix = prefix;
    r.Length = length;
    r.ExtraWhere = extraWhere;
    r.Caption = caption;
    return r;
}

TCheckData uniqueCheck(const QList<QPair<QString, QString>> &keys, const QString &message, const QString &focus)
{
    TCheckData c;
    c.SQLPrefix = QStringLiteral("SELECT COMPANY_ID FROM SYS_COMPANY_TABLE WHERE ");
    for (int i = 0; i < keys.size(); ++i) {
        c.Keys[size_t(i)].FieldName = keys[i].first;
        c.Keys[size_t(i)].KeyName = keys[i].first;
        c.Keys[size_t(i)].DataType = keys[i].second;
    }
    c.Message = message;
    c.FocusField = focus;
    c.Unique = true;
    return c;
}

TFieldsData column(const QString &name, const QString &caption, const QString &type = QStringLiteral("C"),
                   bool required = false, bool visible = true)
{
    TFieldsData d;
    d.FieldName = name;
    d.Caption = caption;
    d.DataType = type;
    d.Required = required;
    d.Visible = visible;
    d.FindKind = QStringLiteral("T");
    return d;
}

void childrenRows(const QString &parentId, int depth, bool numbered, QList<DeptPrintRow> &out, QSet<QString> &seen)
{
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
        out.append({DeptPrintText(c[1], depth, i + 1, count, numbered), QString(), c[2]});
        childrenRows(c[0], depth + 1, numbered, out, seen);
    }
}

} // namespace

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

QList<DeptPrintRow> DeptPrintRows(const QString &nodeId, bool companyNode, bool numbered)
{
    QList<DeptPrintRow> out;
    QSet<QString> seen{nodeId};
    if (companyNode) {
        childrenRows(kCompanyID, 0, numbered, out, seen);
        return out;
    }
    auto q = OpenSQLQuery(kDb, QStringLiteral("SELECT COMPANY_NAME,NOTE FROM SYS_COMPANY_TABLE WHERE COMPANY_ID = ?"), {nodeId});
    if (!q->next())
        return out;
    out.append({q->value(0).toString(), QString(), q->value(1).toString()});
    q.reset();
    childrenRows(nodeId, 1, numbered, out, seen);
    return out;
}

TDeptForm::TDeptForm(QWidget *owner) : TKQDForm(owner)
{
    setObjectName(QStringLiteral("DeptForm"));
    setWindowTitle(QStringLiteral("公司部门资料录入编辑窗口"));
    setButtonVisible(button_find, false);
    ComposeName = QStringLiteral("基本数据录入编辑");
    ProgramName = QStringLiteral("公司部门资料录入编辑");

    Query->setTableName(QStringLiteral("SYS_COMPANY_TABLE"));
    Query->setSql({QStringLiteral("SELECT  *  FROM  SYS_COMPANY_TABLE WHERE COMPANY_ID = :COMPANY_ID"),
                   QStringLiteral(" ORDER BY ORDER_ID")});
    Query->setParam(QStringLiteral("COMPANY_ID"), kCompanyID);
    UpdateSQL1->setInsertSql({QStringLiteral(
        "INSERT INTO SYS_COMPANY_TABLE (COMPANY_ID, PRIOR_ID, COMPANY_NAME, COMPANY_ADDRESS, COMPANY_POSTCODE, "
        "COMPANY_PHONE, COMPANY_FAX, COMPANY_EMAIL, ACCOUNT_NUMBER, COMPANY_BANK, ORDER_ID, NOTE, EDIT_DATE, EDIT_NAME, "
        "CREATE_DATE, CREATE_NAME) VALUES (:COMPANY_ID, :PRIOR_ID, :COMPANY_NAME, :COMPANY_ADDRESS, :COMPANY_POSTCODE, "
        ":COMPANY_PHONE, :COMPANY_FAX, :COMPANY_EMAIL, :ACCOUNT_NUMBER, :COMPANY_BANK, :ORDER_ID, :NOTE, :EDIT_DATE, "
        ":EDIT_NAME, :CREATE_DATE, :CREATE_NAME)")});
    UpdateSQL1->setModifySql({QStringLiteral(
        "UPDATE SYS_COMPANY_TABLE SET COMPANY_ID = :COMPANY_ID, PRIOR_ID = :PRIOR_ID, COMPANY_NAME = :COMPANY_NAME, "
        "COMPANY_ADDRESS = :COMPANY_ADDRESS, COMPANY_POSTCODE = :COMPANY_POSTCODE, COMPANY_PHONE = :COMPANY_PHONE, "
        "COMPANY_FAX = :COMPANY_FAX, COMPANY_EMAIL = :COMPANY_EMAIL, ACCOUNT_NUMBER = :ACCOUNT_NUMBER, "
        "COMPANY_BANK = :COMPANY_BANK, ORDER_ID = :ORDER_ID, NOTE = :NOTE, EDIT_DATE = :EDIT_DATE, EDIT_NAME = :EDIT_NAME "
        "WHERE COMPANY_ID = :OLD_COMPANY_ID AND PRIOR_ID = :OLD_PRIOR_ID")});
    UpdateSQL1->setDeleteSql(
        {QStringLiteral("DELETE FROM SYS_COMPANY_TABLE WHERE COMPANY_ID = :OLD_COMPANY_ID AND PRIOR_ID = :OLD_PRIOR_ID")});
    Query->setRequestLive(true);
    Query->SetFieldsData({column(QStringLiteral("ORDER_ID"), QStringLiteral("序号"), QStringLiteral("N"), true),
                          column(QStringLiteral("COMPANY_ID"), QStringLiteral("纪录编号"), QStringLiteral("C"), true),
                          column(QStringLiteral("COMPANY_NAME"), QStringLiteral("公司名称"), QStringLiteral("C"), true),
                          column(QStringLiteral("COMPANY_ADDRESS"), QStringLiteral("公司地址")),
                          column(QStringLiteral("COMPANY_POSTCODE"), QStringLiteral("邮编")),
                          column(QStringLiteral("COMPANY_PHONE"), QStringLiteral("电话")),
                          column(QStringLiteral("COMPANY_FAX"), QStringLiteral("传真")),
                          column(QStringLiteral("COMPANY_EMAIL"), QStringLiteral("电子邮箱")),
                          column(QStringLiteral("ACCOUNT_NUMBER"), QStringLiteral("银行帐号")),
                          column(QStringLiteral("COMPANY_BANK"), QStringLiteral("开户银行")),
                          column(QStringLiteral("PRIOR_ID"), QStringLiteral("上级编号"), QStringLiteral("C"), true, false),
                          column(QStringLiteral("NOTE"), QStringLiteral("备注")),
                          column(QStringLiteral("EDIT_NAME"), QStringLiteral("修改人员")),
                          column(QStringLiteral("EDIT_DATE"), QStringLiteral("修改日期"), QStringLiteral("D")),
                          column(QStringLiteral("CREATE_NAME"), QStringLiteral("建档人员")),
                          column(QStringLiteral("CREATE_DATE"), QStringLiteral("建档日期"), QStringLiteral("D"))});
    Query->SetCheckData({uniqueCheck({{QStringLiteral("PRIOR_ID"), QStringLiteral("C")}, {QStringLiteral("ORDER_ID"), QStringLiteral("N")}},
                                     QStringLiteral("序号重复"), QStringLiteral("ORDER_ID")),
                         uniqueCheck({{QStringLiteral("COMPANY_ID"), QStringLiteral("C")}}, QStringLiteral("纪录编号重复"),
                                     QStringLiteral("COMPANY_ID"))});
    TreeView1 = new TKQTreeView(Panel1);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->DataBaseName = kDb;
    TreeView1->RootID = kCompanyID;
    TreeView1->RootName = G().CompanyName.isEmpty() ? QStringLiteral("公司名称") : G().CompanyName;
    TreeView1->OnExpanding = [this](TKQTreeView *, QTreeWidgetItem *node, bool &) { setLevels(node); };
    TreeView1->OnChange = [this](TKQTreeView *, QTreeWidgetItem *node) { nodeChanged(node); };
    TreeView1->HookEvents();

    PanelCompany = buildCompanyPanel();
    PanelDept = buildDeptPanel();
    auto *panels = new QVBoxLayout;
    panels->addWidget(PanelCompany);
    panels->addWidget(PanelDept);
    panels->addStretch(1);
    auto *body = new QHBoxLayout(Panel1);
    body->setContentsMargins(2, 2, 2, 2);
    body->addWidget(TreeView1, 2);
    body->addLayout(panels, 3);
    resize(720, 460);

    setClickHandler(button_print, [this](QObject *s) { button_printClick(s); });
    connect(DS, &DataSource::stateChanged, this, [this] { updateTree(); });

    TreeView1->SetLevel(1, QString(), QString(), QStringLiteral("A"), QString(), 0); // the root gets its placeholder
    TreeView1->LoadTree();
    TreeView1->setCurrentItem(TreeView1->rootNode());
    nodeChanged(TreeView1->rootNode());
}

TDeptForm::~TDeptForm() = default;

void TDeptForm::FormShow()
{
    TKQDForm::FormShow();
    stamps();
    updateTree();
}

// Edit stamps of the running program (insert values are set per add).
void TDeptForm::stamps()
{
    ReadServerDateTime();
    const QDate today = G().ServerDateValue.isValid() ? G().ServerDateValue : QDate::currentDate();
    Query->SetEditData({{QStringLiteral("EDIT_NAME"), G().CurrentUserName},
                        {QStringLiteral("EDIT_DATE"), today.toString(QStringLiteral("yyyy-MM-dd"))}});
}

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

QFrame *TDeptForm::buildEditPanel(const QString &name, const QString &title, std::initializer_list<PanelEdit> items,
                                  const QString &auditPrefix)
{
    auto *panel = new QFrame(Panel1);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::StyledPanel);
    auto *g = new QGridLayout(panel);
    g->addWidget(new QLabel(title, panel), 0, 0, 1, 4);
    int row = 1;
    for (const PanelEdit &it : items) {
        auto *e = new DBEdit(panel);
        e->setObjectName(QLatin1String(it.name));
        e->setDataSource(DS);
        e->setDataField(QLatin1String(it.field));
        limitBytes(e, it.bytes);
        *it.edit = e;
        g->addWidget(new QLabel(QString::fromUtf8(it.caption), panel), row, 0);
        g->addWidget(e, row, 1, 1, 3);
        ++row;
    }
    const char *audit[][2] = {{"EDIT_NAME", "修改人员"}, {"EDIT_DATE", "修改日期"}, {"CREATE_NAME", "建档人员"}, {"CREATE_DATE", "建档日期"}};
    for (int i = 0; i < 4; ++i) {
        auto *e = new DBEdit(panel);
        e->setObjectName(auditPrefix + QString::number(i + 1));
        e->setDataSource(DS);
        e->setDataField(QLatin1String(audit[i][0]));
        e->setDataReadOnly(true);
        AuditEdits << e;
        g->addWidget(new QLabel(QString::fromUtf8(audit[i][1]), panel), row + i / 2, (i % 2) * 2);
        g->addWidget(e, row + i / 2, (i % 2) * 2 + 1);
    }
    return panel;
}

QFrame *TDeptForm::buildCompanyPanel()
{
    return buildEditPanel(QStringLiteral("PanelCompany"), QStringLiteral("公司资料"),
                          {{&DBEdit1, "DBEdit1", "COMPANY_NAME", "公司名称", 50},
                           {&DBEdit2, "DBEdit2", "COMPANY_ADDRESS", "单位地址", 60},
                           {&DBEdit3, "DBEdit3", "COMPANY_POSTCODE", "邮编", 10},
                           {&DBEdit4, "DBEdit4", "COMPANY_PHONE", "电话", 40},
                           {&DBEdit5, "DBEdit5", "COMPANY_FAX", "传真", 20},
                           {&DBEdit6, "DBEdit6", "ACCOUNT_NUMBER", "公司帐号", 26},
                           {&DBEdit7, "DBEdit7", "COMPANY_BANK", "开户银行", 40},
                           {&DBEdit8, "DBEdit8", "COMPANY_EMAIL", "E_MAIL", 30},
                           {&DBEdit9, "DBEdit9", "NOTE", "备注", 40}},
                          QStringLiteral("CompanyAudit"));
}

QFrame *TDeptForm::buildDeptPanel()
{
    return buildEditPanel(QStringLiteral("PanelDept"), QStringLiteral("部门资料"),
                          {{&DBEdit10, "DBEdit10", "COMPANY_NAME", "部门名称", 50},
                           {&DBEdit11, "DBEdit11", "COMPANY_PHONE", "部门电话", 40},
                           {&DBEdit12, "DBEdit12", "ORDER_ID", "序号", 9},
                           {&DBEdit13, "DBEdit13", "NOTE", "备注", 40}},
                          QStringLiteral("DeptAudit"));
}

void TDeptForm::showPanel(bool company)
{
    PanelCompany->setVisible(company);
    PanelDept->setVisible(!company);
}

void TDeptForm::nodeChanged(QTreeWidgetItem *node)
{
    if (!node || TKQTreeView::isPlaceholder(node)) {
        m_selected = nullptr;
        m_selectedId = kCompanyID;
        Query->close();
        m_shownId.clear();
        updateTree();
        return;
    }
    m_selected = node;
    m_selectedId = TreeView1->GetNodeID(node);
    showPanel(node == TreeView1->rootNode());
    reread(m_selectedId);
    updateTree();
}

void TDeptForm::reread(const QString &id)
{
    if (Query->isEditing() || (Query->active() && m_shownId == id))
        return;
    Query->close();
    Query->setParam(QStringLiteral("COMPANY_ID"), id);
    Query->OpenQuery();
    m_shownId = id;
}

void TDeptForm::updateTree()
{
    // The tree stays put while a record is added or edited.
    TreeView1->setEnabled(!Query->isEditing());
}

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
    const bool root = m_selected == TreeView1->rootNode();
    const QString sibling = QStringLiteral("  PRIOR_ID = ") + quoted(m_selectedId);
    const QDate today = [] {
        ReadServerDateTime();
        return G().ServerDateValue.isValid() ? G().ServerDateValue : QDate::currentDate();
    }();
    Query->SetInsertData({rule(QStringLiteral("COMPANY_ID"), QStringLiteral("C"), QString(), root ? QString() : m_selectedId, 3,
                               sibling, QStringLiteral("纪录编号")),
                          rule(QStringLiteral("ORDER_ID"), QStringLiteral("C"), QString(), QString(), 0, sibling,
                               QStringLiteral("序号")),
                          rule(QStringLiteral("PRIOR_ID"), QStringLiteral("A"), m_selectedId),
                          rule(QStringLiteral("CREATE_NAME"), QStringLiteral("A"), G().CurrentUserName.isEmpty() ? QStringLiteral(" ") : G().CurrentUserName),
                          rule(QStringLiteral("CREATE_DATE"), QStringLiteral("A"), today.toString(QStringLiteral("yyyy-MM-dd")))});
    m_companyMode = false;
    try {
        Query->AppendRecord();
    } catch (const AbortError &) {
        updateTree();
        return;
    }
    showPanel(false);
    ForceFocus(DBEdit10);
    updateTree();
}

void TDeptForm::button_editClick(QObject *)
{
    if (!m_selected) {
        ShowPromptMsg(QStringLiteral("必须选择一个节点"));
        return;
    }
    stamps();
    const QDate today = G().ServerDateValue.isValid() ? G().ServerDateValue : QDate::currentDate();
    try {
        if (m_selected == TreeView1->rootNode()) {
            m_companyMode = true;
            if (!Query->active())
                reread(kCompanyID);
            if (Query->isEmpty()) {
                Query->SetInsertData({rule(QStringLiteral("CREATE_NAME"), QStringLiteral("A"),
                                           G().CurrentUserName.isEmpty() ? QStringLiteral(" ") : G().CurrentUserName),
                                      rule(QStringLiteral("CREATE_DATE"), QStringLiteral("A"), today.toString(QStringLiteral("yyyy-MM-dd")))});
                Query->AppendRecord();
            } else {
                Query->EditRecord();
            }
            ForceFocus(DBEdit1);
        } else {
            m_companyMode = false;
            Query->EditRecord();
            ForceFocus(DBEdit10);
        }
    } catch (const AbortError &) {
        m_companyMode = false;
    }
    updateTree();
}

void TDeptForm::button_saveClick(QObject *sender)
{
    if (!Query->isEditing())
        return;
    const QString companyName = DBEdit1->text().trimmed();
    Query->updateRecord();
    const bool inserting = Query->state() == DatasetState::Insert;
    const bool company = m_companyMode;
    if (company) {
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
    try {
        TKQDForm::button_saveClick(sender);
    } catch (const AbortError &) {
        updateTree();
        throw;
    } catch (const DbError &e) {
        ShowErrorMsg(QStringLiteral("数据保存过程发生错误: ") + e.message());
        updateTree();
        return;
    }
    if (!Query->Saved) {
        updateTree();
        return;
    }
    const QString id = Query->fieldByName(QStringLiteral("COMPANY_ID"))->asString();
    const QString name = Query->fieldByName(QStringLiteral("COMPANY_NAME"))->asString();
    m_companyMode = false;
    if (company) {
        G().CompanyName = name;
        TreeView1->SetNodeName(TreeView1->rootNode(), name);
        TreeView1->rootNode()->setText(0, name);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("MainForm"))
                w->setWindowTitle(name + QStringLiteral("Tessaly"));
    } else if (inserting && m_selected) {
        // Children not read yet arrive when the node expands.
        const bool unread = m_selected->childCount() == 1 && TKQTreeView::isPlaceholder(m_selected->child(0));
        if (!unread) {
            setLevels(m_selected);
            TreeView1->AddNode(m_selected, name, id);
            m_selected->setExpanded(true);
        }
    } else if (m_selected) {
        TreeView1->SetNodeName(m_selected, name);
        m_selected->setText(0, name);
    }
    updateTree();
}

void TDeptForm::button_cancelClick(QObject *)
{
    if (Query->isEditing())
        Query->CancelRecord();
    m_companyMode = false;
    if (m_selected)
        showPanel(m_selected == TreeView1->rootNode());
    updateTree();
}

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
    try {
        Query->DeleteRecord();
    } catch (const AbortError &) {
        return;
    }
    if (Query->Saved) {
        QTreeWidgetItem *node = m_selected;
        m_selected = nullptr;
        m_shownId.clear();
        TreeView1->DeleteNode(node, true);
        nodeChanged(TreeView1->currentItem());
    }
}

void TDeptForm::button_printClick(QObject *)
{
    if (!m_selected)
        return;
    const int choice = SelectOneOfTwo(QStringLiteral("不打印序号"), QStringLiteral("打印序号"), QStringLiteral("打印选择窗口"));
    if (choice == 0)
        return; // closed without a choice
    printList(choice == 2);
}

void TDeptForm::printList(bool numbered)
{
    if (!m_selected)
        return;
    const QList<DeptPrintRow> lines = DeptPrintRows(m_selectedId, m_selected == TreeView1->rootNode(), numbered);
    if (lines.isEmpty()) {
        ShowPromptMsg(QStringLiteral("没有数据，不能打印"));
        return;
    }
    using K = TKQRowSource::Kind;
    TKQMemoryRows rows({{QStringLiteral("COMPANY_NAME"), QStringLiteral("任职部门"), K::Text},
                        {QStringLiteral("COMPANY_PHONE"), QStringLiteral("电话"), K::Text},
                        {QStringLiteral("NOTE"), QStringLiteral("备注"), K::Text}});
    for (const DeptPrintRow &r : lines)
        rows.addRow({r.text, r.phone, r.note});
    QList<TKQListReport::Column> columns;
    columns.append({QStringLiteral("COMPANY_NAME"), QStringLiteral("任职部门"), 80, QString(), 0});
    columns.append({QStringLiteral("COMPANY_PHONE"), QStringLiteral("电话"), 40, QString(), 0});
    columns.append({QStringLiteral("NOTE"), QStringLiteral("备注"), 0, QString(), 0});
    ShowListPreview(this, QStringLiteral("DeptForm.QuickRep1"), G().CompanyName, QStringLiteral("公司部门资料"), columns, rows);
}

VELMORA_REGISTER_WINDOW("DeptForm", TDeptForm);

} // namespace velmora
