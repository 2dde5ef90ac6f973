/*
 * Runs the administrators' window for users, their rights per program, and their rights per
 * project and per room status. Three of the four pages edit a dataset, and currentQuery() maps the
 * page shown to it, so that the tool bar handlers and FollowState() agree on what they work on.
 * The program rights page has no save step: a box that is ticked or unticked is written at once
 * for the user, group and program last loaded. Its user list, and the administrator ids that tint
 * the grid, are copies which reloadUserList() takes from the users' query. The two node pages
 * share one builder, and load their rows by the node selected in the tree.
 */
#include "UserFormUnit.h"
#include "ByteWidth.h"
#include "DBControls.h"
#include "DataSource.h"
#include "EditorFactory.h"
#include "KQDBGridUnit.h"
#include "KQChildUnit.h"
#include "KQDataSourceUnit.h"
#include "KQPageControlUnit.h"
#include "KQEditUnit.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "KQQueryUnit.h"
#include "KQTreeViewUnit.h"
#include "PasswordHash.h"
#include "Prompt.h"
#include "SelectFormUnit.h"
#include "Settings.h"
#include "WindowKinds.h"
#include "WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);
const QString kUserTable = QStringLiteral("SYS_USER_TABLE");

QString str(Dataset *ds, const char *name) { return ds->fieldByName(QLatin1String(name))->asString(); }
void set(Dataset *ds, const char *name, const QVariant &v) { ds->fieldByName(QLatin1String(name))->setValue(v); }

// The four audit columns, shown after a table's own columns (captions from AuditCaption).
const TFieldsDataArray kAuditColumns = {
    {.FieldName = "CREATE_NAME", .DataType = "C"},
    {.FieldName = "CREATE_DATE", .DataType = "D"},
    {.FieldName = "EDIT_NAME", .DataType = "C"},
    {.FieldName = "EDIT_DATE", .DataType = "D"},
};

// Puts the audit columns after the visible columns and before the hidden ones, then fills in the
// audit captions. kAuditColumns has to stay defined above the constants built with this function,
// because the statics of one file are initialised in the order they are defined.
TFieldsDataArray withAudit(TFieldsDataArray own, const TFieldsDataArray &hidden = {})
{
    own << kAuditColumns << hidden;
    FillAuditCaptions(own);
    return own;
}

// The users, in the order the grid shows them; password and administrator flag hidden.
const TFieldsDataArray kUserColumns = withAudit(
    {
        {.FieldName = "USE_ID", .Caption = "用户编号", .DataType = "C", .Required = true},
        {.FieldName = "USE_NAME", .Caption = "用户姓名", .DataType = "C", .Required = true},
        {.FieldName = "STOP_RIGHT", .Caption = "用户状态", .DataType = "C", .Required = true},
        {.FieldName = "NOTE", .Caption = "备注", .DataType = "C"},
    },
    {
        {.FieldName = "SYS_USER", .Caption = "是否系统用户", .DataType = "C", .Visible = false},
        {.FieldName = "USE_PASSWORD", .Caption = "用户口令", .DataType = "C", .Visible = false},
    });

// The user edits writes neither the password (the user's own) nor the administrator flag.
const QStringList kUserModifyColumns{"USE_ID", "USE_NAME", "STOP_RIGHT", "NOTE", "EDIT_NAME", "EDIT_DATE"};

// Builds a check that fails when the lookup finds another row with the same value, which is what
// Unique asks for. The column is both the field to read and the key to search, so the USE_ID check
// looks up USE_ID by the id typed.
TCheckData uniqueUser(const char *column, const char *message)
{
    return {.SQLPrefix = "SELECT USE_ID FROM SYS_USER_TABLE WHERE ",
            .Keys = {{{.FieldName = column, .KeyName = column, .DataType = "C"}}},
            .FocusField = column,
            .Message = message,
            .Unique = true};
}

// A rights page of tree nodes: projects or room statuses.
struct NodePage {
    // The tree's statement and its order clause are separate strings because SetLevel() takes them
    // as two arguments. The caption is both the label beside the node's name and the name of the
    // tree's root.
    QString table, key, caption, treeSql, treeOrder, noNode, duplicate, switchCaption;
    QStringList help;
};
// Entry 0 is the project page and entry 1 the status page. m_treeFilled and m_nodeId use the same
// two positions, so the order here must not change alone.
const NodePage kNodePages[2] = {
    {"SYS_USER_REGION_RIGHT_TABLE", "REGION_RECORD_ID", "房产项目",
     "SELECT REGION_RECORD_ID,REGION_NAME,ORDER_ID FROM KQ_REGION_TABLE WHERE PRIOR_ID = 'G001'", " ORDER BY ORDER_ID",
     "必须选择一个房产项目节点", "该楼盘项目已有该用户权限记录,记录重复", "启用房产项目权限",
     {"启用房产项目权限后:", "如果员工没有某个房产项目权限,该房产项目就不显示,系统管理员和有管理权限的有全部房产项目",
      "权限。"}},
    {"SYS_USER_STATUS_RIGHT_TABLE", "ROOM_STATUS_ID", "房屋状态",
     "SELECT ROOM_STATUS_ID,ROOM_STATUS,STATUS_ORDER FROM KQ_ROOM_STATUS_TABLE ", " ORDER BY STATUS_ORDER",
     "必须选择一个房屋状态节点", "该房屋状态已有该用户权限记录,记录重复", "启用房屋状态权限",
     {"启用房屋状态权限后:",
      "如果员工有某个房屋状态权限就可以看到该房屋状态的房屋资料,系统管理员和有管理权限的可以看到",
      "全部房屋资料。房屋状态权限只在房产和客户资料录入编辑窗口和房产销售销控图表资料窗口里起作用"}},
};

// The node key is required yet hidden: there is no editor for it, and button_addClick() fills it
// from the tree node that is selected.
TFieldsDataArray nodeColumns(const NodePage &page)
{
    return withAudit(
        {
            {.FieldName = "USE_NAME", .Caption = "用户姓名", .DataType = "C", .Required = true},
            {.FieldName = "USE_ID", .Caption = "用户编号", .DataType = "C", .Required = true},
            {.FieldName = "NOTE", .Caption = "备注", .DataType = "C"},
        },
        {{.FieldName = page.key, .DataType = "C", .Required = true, .Visible = false}});
}

// Two checks for a node page. The first wants a user with both this id and this name, so a name
// typed over a picked id does not pass. The second refuses a second row for the same user and
// node: a user already listed under one project can still be added under another, but not under
// that one again.
TCheckDataArray nodeChecks(const NodePage &page)
{
    return {{.SQLPrefix = "SELECT USE_ID FROM SYS_USER_TABLE WHERE ",
             .Keys = {{{.FieldName = "USE_ID", .KeyName = "USE_ID", .DataType = "C"},
                       {.FieldName = "USE_NAME", .KeyName = "USE_NAME", .DataType = "C"}}},
             .FocusField = "USE_NAME",
             .Message = "用户资料数据库中无该名称或该编号的用户"},
            {.SQLPrefix = QStringLiteral("SELECT USE_ID FROM %1 WHERE ").arg(page.table),
             .Keys = {{{.FieldName = "USE_ID", .KeyName = "USE_ID", .DataType = "C"},
                       {.FieldName = page.key, .KeyName = page.key, .DataType = "C"}}},
             .FocusField = "USE_NAME",
             .Message = page.duplicate,
             .Unique = true}};
}

// Moves the fields into the order of the column list.
void orderFields(Dataset *ds, const TFieldsDataArray &columns)
{
    // The position advances only for columns that are found and visible, so a missing or hidden
    // one leaves no gap. With all of kUserColumns present, the four own columns take 0 to 3, the
    // four audit columns 4 to 7, and the two hidden ones are not moved.
    int at = 0;
    for (const TFieldsData &c : columns)
        if (Field *f = ds->findField(c.FieldName); f && c.Visible)
            ds->moveField(f, at++);
}

// Puts the label and the editor of an entry at (row, column) of a grid, the editor spanning `span` columns.
template <class Editor>
Editor *place(QGridLayout *grid, const EditorFactory &make, QWidget *parent, const TEditorData &entry, int row,
              int column, int span = 1)
{
    // The cast is unchecked, so the caller must name the class that makeEditor() really builds for
    // this entry. The label takes the given column and the editor the next one, which is why two
    // pairs in a row start at columns 0 and 2, and why a span of 3 from column 0 covers columns 1
    // to 3.
    auto *editor = static_cast<Editor *>(make.makeEditor(entry, parent));
    grid->addWidget(make.makeLabel(entry, parent), row, column);
    grid->addWidget(editor, row, column + 1, 1, span);
    return editor;
}

// The kit's grid, one whole row selected at a time.
TKQDBGrid *gridFor(QWidget *parent, DataSource *src, const QString &name)
{
    auto *grid = new TKQDBGrid(parent);
    grid->setObjectName(name);
    grid->setDataSource(src);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

} // namespace

// The stored setting comes first and the built-in default stands in for it. Adding a user hashes
// this value, and the message after the save shows it.
QString InitialUserPassword() { return Settings::readProtected(kInitialPasswordValue, kDefaultInitialPassword); }

// Each table named here must have a USE_ID column, because CleanUpDeletedUsers() deletes by it.
// SYS_RIGHT_TABLE is not in the list: the users' query names it as its detail table, so those rows
// go together with the user.
QStringList UserCleanupTables()
{
    // The last two keep per-user rows too: left behind, a new user given the
    // same id would inherit the old user's status rights and payment prompt.
    return {QStringLiteral("SYS_ROOM_PICTURE_TABLE"),       QStringLiteral("SYS_ROOM_MONEY_QUERY_TABLE"),
            QStringLiteral("SYS_SELECT_PAY_MONEY_TABLE"),   QStringLiteral("SYS_EMPLOYEE_DBGRID_TABLE"),
            QStringLiteral("SYS_SELECT_EMPLOYEE_FILE_TABLE"), QStringLiteral("KQ_SHOW_ROOM_MONEY_TABLE"),
            QStringLiteral("SYS_SELECT_EMPLOYEE_PICTURE_TABLE"), QStringLiteral("SYS_SELECT_ROOM_AWAKE_TABLE"),
            QStringLiteral("SYS_EDIFICE_AWAKE_TABLE"),      QStringLiteral("SYS_SELL_ROOM_SUM_TABLE"),
            QStringLiteral("SYS_EDIFICE_TABLE"),            QStringLiteral("SYS_AWAKE_TABLE"),
            QStringLiteral("SYS_USER_REGION_RIGHT_TABLE"),  QStringLiteral("SYS_ROOM_AWAKE_TABLE"),
            QStringLiteral("SYS_USER_STATUS_RIGHT_TABLE"),  QStringLiteral("SYS_PAY_DATE_PROMPT_TABLE")};
}

// Removes rows whose user no longer exists instead of following single deletions, so it needs no
// record of who was deleted and finds nothing to do when run again.
void CleanUpDeletedUsers()
{
    for (const QString &table : UserCleanupTables())
        ExecSQL(kDb, QStringLiteral("DELETE FROM ") + table +
                         QStringLiteral(" WHERE NOT (USE_ID IN(SELECT  USE_ID FROM SYS_USER_TABLE))"));
}

TUserForm::TUserForm(QWidget *owner) : TKQDForm(owner)
{
    setObjectName(QStringLiteral("UserForm"));
    setWindowTitle(QStringLiteral("用户资料及权限管理窗口"));
    KQChild->DataBaseName = kDb;
    setButtonVisible(button_find, false);

    PageControl1 = new TKQPageControl(Panel1);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = buildUsersPage();
    TabSheet2 = buildRightsPage();
    // These two calls create DataSource2 and DataSource3, which the change guard and the signal
    // connections below use, so the pages have to be built first.
    TabSheet3 = buildNodeRightsPage(false);
    TabSheet4 = buildNodeRightsPage(true);
    PageControl1->addTab(TabSheet1, QStringLiteral("用户列表"));
    PageControl1->addTab(TabSheet2, QStringLiteral("用户权限"));
    PageControl1->addTab(TabSheet3, QStringLiteral("房产项目权限"));
    PageControl1->addTab(TabSheet4, QStringLiteral("房屋状态权限"));
    // The page control refuses a page change while a record is being edited.
    PageControl1->DataSource1 = DS;
    PageControl1->DataSource2 = DataSource2;
    PageControl1->DataSource3 = DataSource3;
    PageControl1->InstallChangeGuard();

    auto *v = new QVBoxLayout(Panel1);
    v->setContentsMargins(2, 2, 2, 2);
    v->addWidget(PageControl1, 1);
    resize(760, 540);

    // Connected after the tabs are in place, so a page change raised while they were being added
    // does not reach pageChanged() before the window is complete.
    connect(PageControl1, &TKQPageControl::pageChanged, this, &TUserForm::pageChanged);
    for (DataSource *src : {DataSource2, DataSource3})
        connect(src, &DataSource::stateChanged, this, [this] { requestFollowState(); });
    PrintTitle = QStringLiteral("用户列表");
    PrintColumns = {{.fieldName = "USE_ID", .caption = "用户编号", .width = 30},
                    {.fieldName = "USE_NAME", .caption = "用户姓名", .width = 40},
                    {.fieldName = "STOP_RIGHT", .caption = "用户状态", .width = 25},
                    {.fieldName = "NOTE", .caption = "备注"},
                    {.fieldName = "CREATE_DATE", .caption = AuditCaption(QStringLiteral("CREATE_DATE")), .width = 30}};

    // Opening comes last because the AfterOpen handler calls reloadUserList(), which fills
    // ListBox1 on the rights page. Opened inside buildUsersPage(), it would run before that list
    // exists. The explicit pageChanged(0) then sets the tool bar for the first page.
    Query->OpenQuery();
    pageChanged(0);
}

TUserForm::~TUserForm() = default;

// Opened for administrators only: every right of the window is set.
void TUserForm::FormShow()
{
    // Set before the base class runs its own FormShow(), so whatever it decides from Rights sees
    // the full set.
    Rights.Add = Rights.Edit = Rights.Delete = Rights.Browse = Rights.Print = true;
    TKQDForm::FormShow();
    FollowState();
}

QWidget *TUserForm::buildUsersPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheet1"));
    Query->setDatabaseName(kDb);
    setTable(kUserTable, {}, kUserModifyColumns);
    Query->setSql({QStringLiteral("SELECT * FROM SYS_USER_TABLE"), QStringLiteral(" ORDER BY USE_ID")});
    Query->setRequestLive(true);
    Query->SetFieldsData(kUserColumns);
    Query->SetCheckData({uniqueUser("USE_ID", "用户编号重复"), uniqueUser("USE_NAME", "用户名称重复")});
    // A user goes with the rows of his or her program rights.
    Query->DetailTable = QStringLiteral("SYS_RIGHT_TABLE");
    Query->KeyValue = QStringLiteral("USE_ID");
    Query->DetailDError = QStringLiteral("用户权限");
    Query->setHandler(DatasetEvent::AfterOpen, [this](Dataset *ds) {
        orderFields(ds, kUserColumns);
        reloadUserList();
    });
    // A post can add or rename a user or change the list in other ways, so the copies used by the
    // rights page and the row colours are taken again, as they are after a delete.
    Query->setHandler(DatasetEvent::AfterPost, [this](Dataset *) { reloadUserList(); });
    // While an existing user is edited its id stays as it is, in the browse colour.
    Query->setHandler(DatasetEvent::AfterEdit, [this](Dataset *) {
        // The rights tables refer to a user by USE_ID, so a changed id would part the user from
        // the rights already given.
        DBEdit1->setReadOnly(true);
        kqedit::setBaseColor(DBEdit1, G().BrowseColor);
    });
    Query->setHandler(DatasetEvent::AfterDelete, [this](Dataset *) { reloadUserList(); });

    auto *grid = gridFor(page, DS, "DBGrid1");
    // Administrators' rows: light green with black text; selected, pale text.
    grid->OnApplyCellAttr = [this](TKQDBGrid *, Field *, TCellCanvas &canvas, const TGridDrawState &state) {
        // The id is read from the row being painted, not from the current record, since the grid
        // draws many rows while one record is current.
        if (!m_adminIds.contains(Query->fieldByName(QStringLiteral("USE_ID"))->valueAt(state.row).toString()))
            return;
        if (state.selected) {
            // Only the text colour changes on a selected row, so the selection's own background
            // stays visible.
            canvas.fontColor = QColor(bgrColor(0x00E6FFE6));
        } else {
            canvas.brushColor = QColor(bgrColor(0x00D6FFC8));
            canvas.fontColor = Qt::black;
        }
    };
    DBGrid1 = grid;
    // Id and name, status and note, two to a row; a name is held to the ten bytes
    // the rights and stamp columns keep.
    const EditorFactory make = editorFactory(Query->FieldsData);
    auto *edits = new QGridLayout;
    DBEdit1 = place<DBEdit>(edits, make, page, {.FieldName = "USE_ID", .Name = "DBEdit1", .UpperCase = true}, 0, 0);
    DBEdit2 = place<DBEdit>(edits, make, page, {.FieldName = "USE_NAME", .Name = "DBEdit2", .Bytes = kUserNameBytes}, 0, 2);
    DBComboBox1 = place<DBComboBox>(edits, make, page,
                                    {.FieldName = "STOP_RIGHT", .Name = "DBComboBox1", .Items = {"有效", "停用"}}, 1, 0);
    DBEdit3 = place<DBEdit>(edits, make, page, {.FieldName = "NOTE", .Name = "DBEdit3"}, 1, 2);
    auto *v = new QVBoxLayout(page);
    v->addWidget(DBGrid1, 1);
    v->addLayout(edits);
    return page;
}

// Lays out users, program groups and programs beside the panel of right boxes. The groups are read
// once, here, while the programs are read each time a group is chosen.
QWidget *TUserForm::buildRightsPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheet2"));
    ListBox1 = new QListWidget(page);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ComboBox1 = new QComboBox(page);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ListBox2 = new QListWidget(page);
    ListBox2->setObjectName(QStringLiteral("ListBox2"));
    Panel2 = new QFrame(page);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameShape(QFrame::StyledPanel);
    auto box = [&](const char *name, const QString &caption) {
        auto *b = new QCheckBox(caption, Panel2);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    // The captions do not follow the names of the rights: the box captioned as editing carries the
    // add right, and the one captioned as managing carries the currency right. rightKind() holds
    // the mapping.
    CB1 = box("CB1", QStringLiteral(" 编辑"));
    CB2 = box("CB2", QStringLiteral(" 浏览"));
    CB3 = box("CB3", QStringLiteral(" 打印"));
    CB4 = box("CB4", QStringLiteral(" 审核"));
    CB5 = box("CB5", QStringLiteral(" 管理"));
    CB6 = box("CB6", QStringLiteral(" 修改"));
    CB6->hide(); // loaded with EDIT_RIGHT, never shown nor written
    Button_All = new QPushButton(QStringLiteral("全选"), Panel2);
    Button_All->setObjectName(QStringLiteral("Button_All"));
    Button_Invert = new QPushButton(QStringLiteral("反选"), Panel2);
    Button_Invert->setObjectName(QStringLiteral("Button_Invert"));
    auto *pv = new QVBoxLayout(Panel2);
    for (QWidget *w : {static_cast<QWidget *>(CB1), static_cast<QWidget *>(CB2), static_cast<QWidget *>(CB3),
                       static_cast<QWidget *>(CB4), static_cast<QWidget *>(CB5)})
        pv->addWidget(w);
    pv->addSpacing(8);
    pv->addWidget(Button_All);
    pv->addWidget(Button_Invert);
    pv->addStretch(1);

    auto *lists = new QHBoxLayout;
    auto *userCol = new QVBoxLayout;
    userCol->addWidget(new QLabel(QStringLiteral("用户"), page));
    userCol->addWidget(ListBox1, 1);
    auto *progCol = new QVBoxLayout;
    progCol->addWidget(new QLabel(QStringLiteral("程序组"), page));
    progCol->addWidget(ComboBox1);
    progCol->addWidget(new QLabel(QStringLiteral("程序"), page));
    progCol->addWidget(ListBox2, 1);
    lists->addLayout(userCol, 2);
    lists->addLayout(progCol, 3);
    lists->addWidget(Panel2, 1);
    auto *v = new QVBoxLayout(page);
    v->addLayout(lists, 1);
    for (const QString &text :
         {QStringLiteral("1. 启用帐款类别权限后有管理权限的可以打开全部帐款类别的资料。"),
          QStringLiteral("2. 有审核权限的可以修改记录的状态，状态是已审核的记录不能修改和删除。"),
          QStringLiteral("3. 授权方法： 先用鼠标点击一个用户(该用户名称上必须出现蓝道)，再在程序组下拉框中选择一个程序组，在程序列表中用鼠标点击"),
          QStringLiteral("一个程序名称(该程序名称上必须出现蓝道)，最后再用鼠标点击旁边的操作权限，")}) {
        auto *l = new QLabel(text, page);
        l->setWordWrap(true);
        v->addWidget(l);
    }

    // Groups.
    SqlQuery groups;
    groups.setDatabaseName(kDb);
    groups.setSqlText(QStringLiteral("SELECT  *  FROM  SYS_COMPOSE_TABLE "));
    groups.open();
    for (groups.first(); !groups.eof(); groups.next()) {
        // Ids and combo box items are added in step, so the combo box index is also the index into
        // m_composeIds.
        m_composeIds << int(groups.fieldByName(QStringLiteral("COMPOSE_ID"))->asInteger());
        ComboBox1->addItem(str(&groups, "COMPOSE_NAME"));
    }
    // A combo box selects its first item by itself when one is added to an empty box. Going back
    // to -1 makes the user choose a group, and doing so before the signal is connected keeps
    // ComboBox1Change() from running during the build.
    ComboBox1->setCurrentIndex(-1);

    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    // itemClicked is used instead of a signal for the current row, so clearing and refilling a
    // list does not count as a choice by the user.
    connect(ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1Click(); });
    connect(ListBox2, &QListWidget::itemClicked, this, [this] { ListBox2Click(); });
    for (QCheckBox *b : {CB1, CB2, CB3, CB4, CB5})
        connect(b, &QCheckBox::toggled, this, [this, b](bool on) { boxToggled(b, on); });
    connect(Button_All, &QPushButton::clicked, this, &TUserForm::Button_AllClick);
    connect(Button_Invert, &QPushButton::clicked, this, &TUserForm::Button_InvertClick);
    clearBoxes();
    return page;
}

// Builds either node page from its kNodePages entry. The controls are kept in locals and handed to
// the members of the right page at the end. The callbacks capture statusPage and look up those
// members when they run, so none of them may be triggered before that last block.
QWidget *TUserForm::buildNodeRightsPage(bool statusPage)
{
    // The controls of the project page are numbered 1 (2 where the users page has a 1), the status page's one higher.
    const QString own = QString::number(statusPage ? 2 : 1), next = QString::number(statusPage ? 3 : 2);
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheet") + QString::number(statusPage ? 4 : 3));
    auto *tree = new TKQTreeView(page);
    tree->setObjectName(QStringLiteral("TreeView") + own);
    tree->DataBaseName = kDb;
    auto *nameEdit = new QLineEdit(page);
    nameEdit->setObjectName(QStringLiteral("Edit") + own);
    nameEdit->setReadOnly(true);
    auto *query = new TKQQuery(this);
    query->setObjectName(statusPage ? QStringLiteral("QyStatusRight") : QStringLiteral("QyRight"));
    query->setDatabaseName(kDb);
    const NodePage &p = kNodePages[statusPage ? 1 : 0];
    const QString &table = p.table;
    // The key column also names the statement's parameter. On the project page the statement
    // filters on :REGION_RECORD_ID, and loadNodeRights() sets the parameter under that same name.
    const QString &key = p.key;
    auto *update = new UpdateSql(this);
    query->UseTable(table, update); // before the statement: naming the table sets a plain one
    // The user's name is looked up in the user list by USE_ID.
    query->setSql({QStringLiteral("SELECT R.*, U.USE_NAME FROM %1 R LEFT JOIN SYS_USER_TABLE U ON U.USE_ID = R.USE_ID")
                       .arg(table),
                   QStringLiteral(" WHERE R.%1 = :%1 ORDER BY R.USE_ID").arg(key)});
    query->setCachedUpdates(true);
    query->setRequestLive(true);
    const TFieldsDataArray columns = nodeColumns(p);
    query->SetFieldsData(columns);
    query->SetCheckData(nodeChecks(p));
    auto *src = new DataSource(this);
    src->setDataset(query);
    // Typing in a field does not open the record for editing; that is left to the add and edit
    // buttons.
    src->setAutoEdit(false);
    // The handler outlives this function, so it holds its own copy of the column list.
    query->setHandler(DatasetEvent::AfterOpen, [columns](Dataset *ds) { orderFields(ds, columns); });
    auto *grid = gridFor(page, src, "DBGrid" + next);
    auto *check = new QCheckBox(p.switchCaption, page);
    check->setObjectName(QStringLiteral("CheckBox") + own);
    // The switch of these rights for the whole program: stored, and in force at once.
    check->setChecked(statusPage ? ReadIdFlag(kStatusRightsSetting) : G().RegionRightsEnabled);
    // clicked is raised by the user and not by setChecked(), so loading the state stores nothing.
    // The flag in G() changes only after the value has been written, so a failed write leaves the
    // running program on the old setting.
    connect(check, &QCheckBox::clicked, this, [statusPage](bool on) {
        if (WriteIdValue(statusPage ? kStatusRightsSetting : kRegionRightsSetting, on ? kYes : kNo))
            (statusPage ? G().StatusRightsEnabled : G().RegionRightsEnabled) = on;
    });

    // The node's name; the user's name with its picker button and the id it
    // brings (not typed); the note.
    const EditorFactory make(src, table, query->FieldsData);
    auto *edits = new QGridLayout;
    edits->addWidget(new QLabel(p.caption, page), 0, 0);
    edits->addWidget(nameEdit, 0, 1, 1, 3);
    // This pair is put together by hand instead of with place(), because the name editor shares
    // its grid cell with the picker button.
    const TEditorData nameEntry{.FieldName = "USE_NAME", .Name = "DBEditName" + next, .Bytes = kUserNameBytes};
    auto *nameField = static_cast<TKQDBEdit *>(make.makeEditor(nameEntry, page));
    auto *pick = new QToolButton(page);
    pick->setObjectName(QStringLiteral("PickButton") + next);
    pick->setText(QStringLiteral("..."));
    edits->addWidget(make.makeLabel(nameEntry, page), 1, 0);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(0);
    nameRow->addWidget(nameField, 1);
    nameRow->addWidget(pick);
    edits->addLayout(nameRow, 1, 1);
    auto *idField = place<DBEdit>(edits, make, page, {.FieldName = "USE_ID", .Name = "DBEditId" + next}, 1, 2);
    idField->setDataReadOnly(true);
    auto *noteField = place<DBEdit>(edits, make, page, {.FieldName = "NOTE", .Name = "DBEditNote" + next}, 2, 0, 3);
    auto *help = new QGroupBox(QStringLiteral("权限使用说明"), page);
    auto *hv = new QVBoxLayout(help);
    for (const QString &line : p.help) {
        auto *l = new QLabel(line, help);
        l->setWordWrap(true);
        hv->addWidget(l);
    }
    hv->addWidget(check);

    auto *right = new QVBoxLayout;
    right->addWidget(grid, 1);
    right->addLayout(edits);
    right->addWidget(help);
    auto *h = new QHBoxLayout(page);
    h->addWidget(tree, 1);
    h->addLayout(right, 3);

    tree->OnChange = [this, statusPage](TKQTreeView *, QTreeWidgetItem *) {
        if (!m_fillingTree)
            loadNodeRights(statusPage);
    };
    tree->HookEvents();
    connect(pick, &QToolButton::clicked, this, [this, statusPage] { pickUser(statusPage, false); });
    // Typing a name and pressing Enter narrows the picker to the names that start so.
    nameField->OnSelect = [this, statusPage](bool &) { pickUser(statusPage, true); };

    (statusPage ? TreeView2 : TreeView1) = tree;
    (statusPage ? Edit2 : Edit1) = nameEdit;
    (statusPage ? QyStatusRight : QyRight) = query;
    (statusPage ? UpdateSQL3 : UpdateSQL2) = update;
    (statusPage ? DataSource3 : DataSource2) = src;
    (statusPage ? DBGrid3 : DBGrid2) = grid;
    (statusPage ? DBEditName3 : DBEditName2) = nameField;
    (statusPage ? PickButton3 : PickButton2) = pick;
    (statusPage ? DBEditId3 : DBEditId2) = idField;
    (statusPage ? DBEditNote3 : DBEditNote2) = noteField;
    (statusPage ? CheckBox2 : CheckBox1) = check;
    return page;
}

TKQQuery *TUserForm::currentQuery() const
{
    // The numbers are the order in which the constructor adds the tabs. Moving a tab means
    // changing them here and also in FollowState(), pageChanged() and button_addClick(). Index 1,
    // the program rights page, has no dataset, and callers take the null as nothing to do.
    switch (PageControl1->currentIndex()) {
    case 0:
        return Query;
    case 2:
        return QyRight;
    case 3:
        return QyStatusRight;
    default:
        return nullptr;
    }
}

// The tool bar works on the dataset of the page shown; the rights page has none.
void TUserForm::FollowState()
{
    const int page = PageControl1->currentIndex();
    TKQQuery *q = currentQuery();
    // On the rights page the base class still gets the users' query, so its pointers stay set,
    // while q stays null and switches the buttons below off.
    ActiveQuery = q ? q : Query;
    NavQuery = ActiveQuery;
    // The base class goes first, because the lines below replace the button states it sets with
    // the rules of this window.
    TKQDForm::FollowState();
    const bool editing = q && q->isEditing();
    const bool browse = q && !editing;
    // Adding does not require an open dataset, since button_addClick() checks the node and loads
    // its rows if needed. Editing and deleting need a current record.
    button_add->setEnabled(browse && page != 1);
    button_edit->setEnabled(browse && page != 1 && q->active() && !q->isEmpty());
    button_delete->setEnabled(browse && page != 1 && q->active() && !q->isEmpty());
    button_save->setEnabled(editing);
    button_cancel->setEnabled(editing);
    // PrintColumns describes the fields of the user list, so printing is offered on that page
    // alone.
    button_print->setEnabled(page == 0 && browse);
}

void TUserForm::pageChanged(int index)
{
    // A tree is filled on the first visit to its page only. The rights are asked for on each
    // visit, and loadNodeRights() returns early if the rows of the node are already there.
    if (index == 2 || index == 3) {
        const bool status = index == 3;
        if (!m_treeFilled[status ? 1 : 0])
            fillTree(status);
        loadNodeRights(status);
    }
    FollowState(); // the tool bar changes dataset with the page, at once
}

void TUserForm::fillTree(bool statusPage)
{
    TKQTreeView *tree = statusPage ? TreeView2 : TreeView1;
    // While this flag is up, the tree's OnChange handler does nothing. Filling the tree and
    // selecting its root would otherwise start loads of their own; pageChanged() does one load
    // once the tree is complete.
    m_fillingTree = true;
    tree->RootID = kRootRegionID;
    const NodePage &p = kNodePages[statusPage ? 1 : 0];
    tree->RootName = p.caption;
    // Copies for the handler below, which runs when a node is expanded and can do so long after
    // this function has returned.
    const QString sql = p.treeSql, order = p.treeOrder;
    // Only the first level under the root: its nodes get no children.
    tree->OnExpanding = [sql, order](TKQTreeView *t, QTreeWidgetItem *, bool &) {
        t->SetLevel(0, sql, order, QString(), QString(), 0);
        t->SetLevel(1, QString(), QString(), QString(), QString(), 0);
    };
    tree->SetLevel(1, QString(), QString(), QStringLiteral("A"), QString(), 0);
    tree->LoadTree();
    // Starting on the root means that no node is chosen yet: the name box stays empty and
    // button_addClick() refuses to add until the user picks one.
    if (QTreeWidgetItem *root = tree->rootNode()) {
        root->setExpanded(true);
        tree->setCurrentItem(root);
    }
    m_fillingTree = false;
    m_treeFilled[statusPage ? 1 : 0] = true;
}

void TUserForm::loadNodeRights(bool statusPage)
{
    TKQTreeView *tree = statusPage ? TreeView2 : TreeView1;
    QLineEdit *nameEdit = statusPage ? Edit2 : Edit1;
    TKQQuery *q = statusPage ? QyStatusRight : QyRight;
    const QString &key = kNodePages[statusPage ? 1 : 0].key;
    QTreeWidgetItem *node = tree->currentItem();
    QString &remembered = m_nodeId[statusPage ? 1 : 0];
    // With no node, or with a placeholder standing in for children not yet loaded, there is
    // nothing to show. The query is closed so that the rows of the node before do not stay on
    // screen.
    if (!node || TKQTreeView::isPlaceholder(node)) {
        remembered = kRootRegionID;
        nameEdit->clear();
        q->close();
        return;
    }
    const bool root = node == tree->rootNode();
    nameEdit->setText(root ? QString() : tree->GetNodeName(node));
    const QString id = root ? kRootRegionID : tree->GetNodeID(node);
    remembered = id;
    // Coming back to a page with the same node selected finds the query open with that id, and
    // keeps the rows and the current record. A query that was closed is opened again even if the
    // id is unchanged.
    if (q->active() && q->param(key).toString() == id)
        return;
    // Closed before the parameter changes, since the new id takes effect when the statement is
    // opened.
    q->CloseQuery();
    q->setParam(key, id);
    q->OpenQuery();
}

// Rebuilds the user list of the rights page and the set of administrator ids by walking through
// the users' query. m_userIds is filled in step with ListBox1, so a list row is also an index into
// it. If the query is closed, all three are left empty.
void TUserForm::reloadUserList()
{
    m_userIds.clear();
    m_adminIds.clear();
    ListBox1->clear();
    if (!Query->active())
        return;
    // The walk moves the current record, so its place is remembered and restored. The controls are
    // cut off meanwhile, which keeps the grid and the editors from following each step, and are
    // joined again only when the cursor is back.
    const auto b = Query->bookmark();
    Query->disableControls();
    for (Query->first(); !Query->eof(); Query->next()) {
        m_userIds << str(Query, "USE_ID");
        ListBox1->addItem(str(Query, "USE_NAME"));
        if (str(Query, "SYS_USER").trimmed() == kYes)
            m_adminIds << str(Query, "USE_ID");
    }
    Query->gotoBookmark(b);
    Query->enableControls();
    // The rebuilt list has no user selected, so an earlier click no longer counts and
    // checkSelection() waits for a new one.
    m_userClicked = false;
    // The tint depends on m_adminIds, which the grid knows nothing about, so a repaint has to be
    // asked for.
    if (DBGrid1)
        DBGrid1->viewport()->update();
}

// ---- rights page ----

int TUserForm::rightKind(QCheckBox *box) const
{
    // Ties each box to the kind of right that KQChild reads and writes. It has to agree with the
    // order of the flag columns in ComboBox1Change(), where ADD_RIGHT comes first for CB1 and
    // EDIT_RIGHT last for CB6. Any box other than CB1 to CB5 counts as the edit right.
    if (box == CB1)
        return rkAdd;
    if (box == CB2)
        return rkBrowse;
    if (box == CB3)
        return rkPrint;
    if (box == CB4)
        return rkVerify;
    if (box == CB5)
        return rkCurrency;
    return rkEdit;
}

// Lists the programs of the chosen group. The ids and flags are appended in step with the rows of
// ListBox2, and without a chosen group all three stay empty.
void TUserForm::ComboBox1Change()
{
    ListBox2->clear();
    m_programIds.clear();
    m_programFlags.clear();
    const int i = ComboBox1->currentIndex();
    if (i >= 0 && i < m_composeIds.size()) {
        SqlQuery programs;
        programs.setDatabaseName(kDb);
        programs.setSqlText(QStringLiteral("SELECT  *  FROM  SYS_PROGRAM_TABLE   WHERE COMPOSE_ID = :COMPOSE_ID"));
        programs.setParam(QStringLiteral("COMPOSE_ID"), m_composeIds[i]);
        programs.open();
        for (programs.first(); !programs.eof(); programs.next()) {
            m_programIds << int(programs.fieldByName(QStringLiteral("PROGRAM_ID"))->asInteger());
            ListBox2->addItem(str(&programs, "PROGRAM_NAME"));
            // Tells which rights the program offers at all, not what a user has been given.
            // loadBoxes() enables box i only if flag i is kYes, so a program with kYes in
            // BROWSE_RIGHT alone can have only CB2 ticked by the user.
            QStringList flags; // of CB1..CB6
            for (const char *column : {"ADD_RIGHT", "BROWSE_RIGHT", "PRINT_RIGHT", "VERIFY_RIGHT", "CURRENCY_RIGHT", "EDIT_RIGHT"})
                flags << str(&programs, column).trimmed();
            m_programFlags << flags;
        }
    }
    if (!m_userId.isEmpty() && m_composeId >= 0 && m_programId >= 0)
        loadBoxes();
    else
        clearBoxes();
    // The refilled list has no selected program, so this empties and disables the panel until one
    // is clicked.
    checkSelection();
}

void TUserForm::ListBox1Click()
{
    m_userClicked = true;
    checkSelection();
}

void TUserForm::ListBox2Click()
{
    m_programClicked = true;
    checkSelection();
}

void TUserForm::checkSelection()
{
    const int u = ListBox1->currentRow();
    const int p = ListBox2->currentRow();
    // A row can be current without being selected, so both are tested; the rights must belong to
    // rows the user sees highlighted.
    const bool uSel = u >= 0 && ListBox1->currentItem() && ListBox1->currentItem()->isSelected();
    const bool pSel = p >= 0 && ListBox2->currentItem() && ListBox2->currentItem()->isSelected();
    if (!uSel || !pSel) {
        clearBoxes();
        return;
    }
    // A highlighted row is not enough: each list must also have been clicked, and reloadUserList()
    // takes the user's click back when it rebuilds the list.
    if (!m_userClicked || !m_programClicked)
        return;
    const QString user = m_userIds.value(u);
    const int compose = m_composeIds.value(ComboBox1->currentIndex(), -1);
    const int program = m_programIds.value(p, -1);
    if (user == m_userId && compose == m_composeId && program == m_programId)
        return;
    m_userId = user;
    m_composeId = compose;
    m_programId = program;
    loadBoxes();
}

void TUserForm::clearBoxes()
{
    // Unticking raises toggled. Without this flag boxToggled() would take it for the user's doing
    // and withdraw the rights of the user last loaded.
    m_loading = true;
    Panel2->setEnabled(false);
    for (QCheckBox *b : {CB1, CB2, CB3, CB4, CB5, CB6}) {
        b->setEnabled(true);
        b->setChecked(false);
    }
    m_loading = false;
}

void TUserForm::loadBoxes()
{
    m_loading = true;
    // The panel has to be enabled before the boxes are read: Qt reports a child of a disabled
    // widget as disabled, and the last loop below skips boxes that are not enabled.
    Panel2->setEnabled(true);
    // For a program outside the current group the index is -1, and value() then returns an empty
    // list instead of failing.
    const int p = m_programIds.indexOf(m_programId);
    const QStringList flags = m_programFlags.value(p);
    const QList<QCheckBox *> boxes{CB1, CB2, CB3, CB4, CB5, CB6};
    for (int i = 0; i < boxes.size(); ++i) {
        boxes[i]->setChecked(false);
        boxes[i]->setEnabled(flags.value(i) == kYes);
    }
    QString missing;
    if (m_userId.isEmpty())
        missing = QStringLiteral("用户编号为空");
    else if (m_composeId < 0)
        missing = QStringLiteral("程序组编号为空");
    else if (m_programId < 0)
        missing = QStringLiteral("程序编号为空");
    // The loading flag is lowered on this way out too; left up, it would make boxToggled() ignore
    // later clicks.
    if (!missing.isEmpty()) {
        m_loading = false;
        ShowPromptMsg(missing);
        return;
    }
    // Only rights the program offers are looked up for the user. The other boxes stay unticked and
    // disabled from the loop above.
    for (QCheckBox *b : boxes)
        if (b->isEnabled()) {
            QString value;
            KQChild->GetRightValue(m_userId, QString::number(m_composeId), QString::number(m_programId),
                                    TRightKind(rightKind(b)), value);
            b->setChecked(value.trimmed() == kYes);
        }
    m_loading = false;
}

// Stores a change as soon as a box is toggled, whether by a click, by the two buttons or by this
// method itself. Changes made while boxes are loaded or cleared are not stored.
void TUserForm::boxToggled(QCheckBox *box, bool checked)
{
    if (m_loading)
        return;
    // Editing, printing or verifying implies browsing.
    if (box == CB2 && !checked && (CB1->isChecked() || CB3->isChecked() || CB4->isChecked())) {
        // Ticking the box again calls this method once more with checked true, which stores
        // browsing as granted. The return keeps the removal from being written.
        CB2->setChecked(true);
        return;
    }
    try {
        KQChild->SetRightValue(m_userId, QString::number(m_composeId), QString::number(m_programId),
                                TRightKind(rightKind(box)), checked ? kYes : kNo);
    } catch (const DbError &e) {
        ShowErrorMsg(QStringLiteral("权限保存过程发生错误: ") + e.message());
        return;
    }
    // Ticking CB2 runs this method again for that box. Ticking CB1 on an empty panel therefore
    // writes two rights, adding and then browsing. CB5 is not part of the rule and can be given
    // without browsing.
    if (checked && (box == CB1 || box == CB3 || box == CB4) && !CB2->isChecked())
        CB2->setChecked(true);
}

void TUserForm::Button_AllClick()
{
    // Each box that changes goes through boxToggled() and is written separately. CB2 is often
    // ticked already when its turn comes, through CB1, CB3 or CB4, and then causes no second
    // write.
    for (QCheckBox *b : {CB1, CB3, CB4, CB2, CB5})
        b->setChecked(b->isEnabled());
}

void TUserForm::Button_InvertClick()
{
    // CB2 has to come after CB1, CB3 and CB4. If all are ticked, those three go off first and
    // browsing can then be removed; taken first, CB2 would be ticked again and stay on. Starting
    // from none, CB1 brings CB2 on, and when its own turn comes the browsing rule puts it back, so
    // all five end up ticked.
    for (QCheckBox *b : {CB1, CB3, CB4, CB2, CB5})
        if (b->isEnabled())
            b->setChecked(!b->isChecked());
}

// ---- records ----

void TUserForm::button_addClick(QObject *)
{
    const int page = PageControl1->currentIndex();
    if (page == 0) {
        // The password and the administrator flag have no editor on the page, so a new record gets
        // both here: the hash of the initial password, and no administrator status. The status
        // starts as active and can be changed before saving.
        Query->SetInsertData({{.FieldName = "USE_PASSWORD", .Kind = "A", .Value = PasswordHash::hash(InitialUserPassword())},
                              {.FieldName = "STOP_RIGHT", .Kind = "A", .Value = "有效"},
                              {.FieldName = "SYS_USER", .Kind = "A", .Value = kNo}});
        Query->AppendRecord();
        ForceFocus(DBEdit1);
    } else if (page == 2 || page == 3) {
        const bool status = page == 3;
        TKQTreeView *tree = status ? TreeView2 : TreeView1;
        QTreeWidgetItem *node = tree->currentItem();
        // Rights belong to a real node, so the root and placeholders are turned away before a
        // record is opened.
        if (!node || node == tree->rootNode() || TKQTreeView::isPlaceholder(node)) {
            ShowPromptMsg(kNodePages[status ? 1 : 0].noNode);
            return;
        }
        TKQQuery *q = status ? QyStatusRight : QyRight;
        if (!q->active())
            loadNodeRights(status);
        // The selected node supplies the hidden key column, so the new row belongs to the node
        // whose list is on screen.
        q->SetInsertData({{.FieldName = kNodePages[status ? 1 : 0].key, .Kind = "A", .Value = tree->GetNodeID(node)}});
        q->AppendRecord();
        ForceFocus(status ? DBEditName3 : DBEditName2);
    }
}

void TUserForm::button_editClick(QObject *)
{
    TKQQuery *q = currentQuery();
    if (!q || !q->active() || q->isEmpty())
        return;
    q->EditRecord();
    // The name gets the focus because the AfterEdit handler has just made the id read-only.
    if (q == Query)
        ForceFocus(DBEdit2);
}

void TUserForm::button_saveClick(QObject *)
{
    TKQQuery *q = currentQuery();
    if (!q || !q->isEditing())
        return;
    // Both texts are read before updateRecord() brings the editors' contents into the record, and
    // the cleaned values are then set over them. An id typed as " ab1 " is saved as "AB1". They
    // are used for the users page only.
    const QString id = DBEdit1->text().trimmed().toUpper();
    const QString name = DBEdit2->text().trimmed();
    q->updateRecord();
    // Taken before the save, because afterwards the record is no longer in the insert state and a
    // new user could not be told from an edited one.
    const bool inserting = q->state() == DatasetState::Insert;
    if (q == Query) {
        set(Query, "USE_ID", id);
        set(Query, "USE_NAME", name);
        // The save is not refused here: the status is put back to active, and the other changes to
        // the administrator's record are still saved.
        if (str(Query, "SYS_USER").trimmed() == kYes && str(Query, "STOP_RIGHT").trimmed() == QStringLiteral("停用")) {
            ShowPromptMsg(QStringLiteral("该用户是系统管理员,不能被停用"));
            set(Query, "STOP_RIGHT", QStringLiteral("有效"));
        }
    }
    q->SaveRecord();
    // The initial password is told only when the new record was really stored, so a save stopped
    // by a check shows no password for a user who does not exist.
    if (q->Saved && q == Query && inserting)
        ShowPromptMsg(QStringLiteral("新用户的口令是: ") + InitialUserPassword() + QStringLiteral(" "));
}

void TUserForm::button_cancelClick(QObject *)
{
    if (TKQQuery *q = currentQuery(); q && q->isEditing())
        q->CancelRecord();
}

void TUserForm::button_deleteClick(QObject *)
{
    TKQQuery *q = currentQuery();
    if (!q || !q->active() || q->isEmpty())
        return;
    // Tested before DeleteRecord(), so for an administrator the confirmation question is not even
    // asked.
    if (q == Query && str(Query, "SYS_USER").trimmed() == kYes) {
        ShowPromptMsg(QStringLiteral("该用户是系统管理员，不能被删除"));
        return;
    }
    // Asks "请确认是否删除"; a user's rights go with the user, in one transaction.
    q->DeleteRecord();
}

void TUserForm::pickUser(bool statusPage, bool fromSelect)
{
    TKQQuery *q = statusPage ? QyStatusRight : QyRight;
    // A picked user is written straight into the record, so without an open edit there is nowhere
    // to put the choice.
    if (!q->isEditing())
        return;
    DBEdit *nameEdit = statusPage ? DBEditName3 : DBEditName2;
    // The kit's list picker over the users: id and name.
    TSelectForm picker(this);
    picker.setWindowTitle(QStringLiteral("用户选择窗口"));
    QString sql = QStringLiteral("SELECT USE_ID,USE_NAME FROM SYS_USER_TABLE");
    const QString typed = nameEdit->text().trimmed();
    // Only the Enter key narrows the list; the button offers all users whatever has been typed.
    // With "Li" typed the pattern is "Li%", matched without regard to case. The keyword for that
    // differs between databases, so the dialect supplies it, and the text travels as a parameter
    // so that quotes in it cannot break the statement.
    if (fromSelect && !typed.isEmpty()) {
        sql += QStringLiteral(" WHERE USE_NAME ") + DbRegistry::dialect(kDb).likeCaselessKeyword() + QStringLiteral(" :P1");
        picker.Query_Select->setParam(QStringLiteral("P1"), typed + QLatin1Char('%'));
    }
    sql += QStringLiteral(" ORDER BY USE_ID");
    picker.Query_Select->setDatabaseName(kDb);
    picker.Query_Select->setSqlText(sql);
    picker.Query_Select->open();
    TKQQuery::ApplyFieldsData(*picker.Query_Select, {{.FieldName = "USE_ID", .Caption = "用户编号"},
                                                     {.FieldName = "USE_NAME", .Caption = "用户姓名"}});
    if (picker.Query_Select->isEmpty()) {
        ShowPromptMsg(QStringLiteral("用户资料数据库找不到符合查找条件的用户记录"));
        return;
    }
    // If Enter leaves exactly one user, that user is taken without showing the window. The button
    // shows it even for a single user. The second test for an empty list covers one that has
    // nothing left to choose when the window is accepted.
    if (!(fromSelect && picker.Query_Select->recordCount() == 1) &&
        (DialogRunner::exec(&picker) != QDialog::Accepted || picker.Query_Select->isEmpty()))
        return;
    // Id and name are taken from the same row and set together, because nodeChecks() accepts them
    // only as a pair belonging to one user.
    const QStringList chosen{str(picker.Query_Select, "USE_ID"), str(picker.Query_Select, "USE_NAME")};
    set(q, "USE_NAME", chosen[1]);
    set(q, "USE_ID", chosen[0]);
    // The editor is given the full name as well, so the start that was typed does not stay in it
    // until the save reads the editors.
    nameEdit->setText(chosen[1]);
    ForceFocus(statusPage ? DBEditId3 : DBEditId2);
}

// The window frees itself, then removes the rows of users that are gone.
void TUserForm::FormClose(TCloseAction &action)
{
    TKQDForm::FormClose(action);
    // caNone means that the close was turned down and the window stays, so the cleanup waits for a
    // real close. It is a free function using no member of the window, which may already be on its
    // way out.
    if (action != caNone)
        CleanUpDeletedUsers();
}

VELMORA_REGISTER_KIND(velmora::kinds::User, TUserForm);

} // namespace velmora
