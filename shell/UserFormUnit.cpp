#include "UserFormUnit.h"
#include "AdminPrintUnit.h"
#include "ByteWidth.h"
#include "DBControls.h"
#include "DataSource.h"
#include "DatasetTableModel.h"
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
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);
constexpr int kUserIdLength = 6;

QDateTime stampNow()
{
    ReadServerDateTime();
    const QDate d = G().ServerDateValue.isValid() ? G().ServerDateValue : QDate::currentDate();
    return QDateTime(d, QTime(0, 0));
}

QString today()
{
    return stampNow().date().toString(QStringLiteral("yyyy-MM-dd"));
}

QString userName() { return G().CurrentUserName.isEmpty() ? QStringLiteral(" ") : G().CurrentUserName; }

TInsertData fixedValue(const QString &field, const QString &value)
{
    TInsertData r;
    r.FieldName = field;
    r.Kind = QStringLiteral("A");
    r.Value = value;
    return r;
}

TFieldsData descriptor(const QString &name, const QString &caption, bool required = false, bool visible = true,
                       const QString &type = QStringLiteral("C"))
{
    TFieldsData d;
    d.FieldName = name;
    d.Caption = caption;
    d.Required = required;
    d.Visible = visible;
    d.DataType = type;
    return d;
}

TCheckData keyCheck(const QString &prefix, const QStringList &fields, const QString &message, const QString &focus,
                    bool unique)
{
    TCheckData c;
    c.SQLPrefix = prefix;
    for (int i = 0; i < fields.size(); ++i) {
        c.Keys[size_t(i)].FieldName = fields[i];
        c.Keys[size_t(i)].KeyName = fields[i];
        c.Keys[size_t(i)].DataType = QStringLiteral("C");
    }
    c.Message = message;
    c.FocusField = focus;
    c.Unique = unique;
    return c;
}

QString str(Dataset *ds, const char *name) { return ds->fieldByName(QLatin1String(name))->asString(); }
void set(Dataset *ds, const char *name, const QVariant &v) { ds->fieldByName(QLatin1String(name))->setValue(v); }

void label(Dataset *ds, const char *name, const QString &caption, bool visible = true)
{
    Field *f = ds->findField(QLatin1String(name));
    if (!f)
        return;
    f->setDisplayLabel(caption);
    f->setVisible(visible);
}

QTableView *gridFor(QWidget *parent, DataSource *src, const char *name)
{
    auto *view = new QTableView(parent);
    view->setObjectName(QLatin1String(name));
    auto *model = new DatasetTableModel(view);
    model->setDataSource(src);
    view->setModel(model);
    model->setSelectionModel(view->selectionModel());
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->setDefaultSectionSize(22);
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

DBEdit *dbEdit(QWidget *parent, DataSource *src, const char *name, const char *field)
{
    auto *e = new DBEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setDataSource(src);
    e->setDataField(QLatin1String(field));
    return e;
}

// Administrators' rows: light green with black text; selected, pale text.
class AdminRowDelegate : public QStyledItemDelegate {
public:
    AdminRowDelegate(const QStringList *adminIds, QObject *parent) : QStyledItemDelegate(parent), m_ids(adminIds) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const auto *model = qobject_cast<const DatasetTableModel *>(index.model());
        const int idColumn = model ? model->columnOf(QStringLiteral("USE_ID")) : -1;
        if (idColumn < 0)
            return;
        const QString id = index.sibling(index.row(), idColumn).data().toString();
        if (!m_ids->contains(id))
            return;
        option->backgroundBrush = QColor(bgrColor(0x00D6FFC8));
        option->palette.setColor(QPalette::Text, Qt::black);
        option->palette.setColor(QPalette::HighlightedText, QColor(bgrColor(0x00E6FFE6)));
    }

private:
    const QStringList *m_ids;
};

} // namespace

QString InitialUserPassword() { return Settings::readProtected(kInitialPasswordValue, kDefaultInitialPassword); }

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

    connect(PageControl1, &TKQPageControl::pageChanged, this, &TUserForm::pageChanged);
    for (DataSource *src : {DataSource2, DataSource3})
        connect(src, &DataSource::stateChanged, this, [this] { updateButtons(); });
    setClickHandler(button_print, [this](QObject *s) { button_printClick(s); });

    CheckBox1->setChecked(G().RegionRightsEnabled);
    CheckBox2->setChecked(ReadIdFlag(kStatusRightsSetting));
    connect(CheckBox1, &QCheckBox::clicked, this, [this](bool on) {
        if (WriteIdValue(kRegionRightsSetting, on ? kYes : kNo))
            G().RegionRightsEnabled = on;
    });
    connect(CheckBox2, &QCheckBox::clicked, this, [this](bool on) {
        if (WriteIdValue(kStatusRightsSetting, on ? kYes : kNo))
            G().StatusRightsEnabled = on;
    });

    Query->OpenQuery();
    pageChanged(0);
}

TUserForm::~TUserForm() = default;

// Opened for administrators only: every right of the window is set.
void TUserForm::FormShow()
{
    TKQDForm::FormShow();
    Rights.Add = Rights.Edit = Rights.Delete = Rights.Browse = Rights.Print = true;
    InitDataSourceInfo(DS);
    DS->SetControlsState();
    updateButtons();
}

QWidget *TUserForm::buildUsersPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheet1"));
    Query->setDatabaseName(kDb);
    Query->setTableName(QStringLiteral("SYS_USER_TABLE"));
    Query->setSql({QStringLiteral("SELECT * FROM SYS_USER_TABLE"), QStringLiteral(" ORDER BY USE_ID")});
    UpdateSQL1->setInsertSql({QStringLiteral(
        "INSERT INTO SYS_USER_TABLE (USE_ID, USE_NAME, USE_PASSWORD, SYS_USER, STOP_RIGHT, NOTE, EDIT_NAME, EDIT_DATE, "
        "CREATE_NAME, CREATE_DATE) VALUES (:USE_ID, :USE_NAME, :USE_PASSWORD, :SYS_USER, :STOP_RIGHT, :NOTE, "
        ":EDIT_NAME, :EDIT_DATE, :CREATE_NAME, :CREATE_DATE)")});
    UpdateSQL1->setModifySql({QStringLiteral(
        "UPDATE SYS_USER_TABLE SET USE_ID = :USE_ID, USE_NAME = :USE_NAME, STOP_RIGHT = :STOP_RIGHT, NOTE = :NOTE, "
        "EDIT_NAME = :EDIT_NAME, EDIT_DATE = :EDIT_DATE WHERE USE_ID = :OLD_USE_ID")});
    UpdateSQL1->setDeleteSql({QStringLiteral("DELETE FROM SYS_USER_TABLE WHERE USE_ID = :OLD_USE_ID")});
    Query->setRequestLive(true);
    Query->SetFieldsData({descriptor(QStringLiteral("USE_ID"), QStringLiteral("用户编号"), true),
                          descriptor(QStringLiteral("USE_NAME"), QStringLiteral("用户姓名"), true),
                          descriptor(QStringLiteral("STOP_RIGHT"), QStringLiteral("用户状态"), true),
                          descriptor(QStringLiteral("NOTE"), QStringLiteral("备注")),
                          descriptor(QStringLiteral("CREATE_NAME"), QStringLiteral("建档人员")),
                          descriptor(QStringLiteral("CREATE_DATE"), QStringLiteral("建档日期"), false, true, QStringLiteral("D")),
                          descriptor(QStringLiteral("EDIT_NAME"), QStringLiteral("修改人员")),
                          descriptor(QStringLiteral("EDIT_DATE"), QStringLiteral("修改日期"), false, true, QStringLiteral("D")),
                          descriptor(QStringLiteral("SYS_USER"), QStringLiteral("是否系统用户"), false, false),
                          descriptor(QStringLiteral("USE_PASSWORD"), QStringLiteral("用户口令"), false, false)});
    Query->SetCheckData({keyCheck(QStringLiteral("SELECT USE_ID FROM SYS_USER_TABLE WHERE "), {QStringLiteral("USE_ID")},
                                  QStringLiteral("用户编号重复"), QStringLiteral("USE_ID"), true),
                         keyCheck(QStringLiteral("SELECT USE_ID FROM SYS_USER_TABLE WHERE "), {QStringLiteral("USE_NAME")},
                                  QStringLiteral("用户名称重复"), QStringLiteral("USE_NAME"), true)});
    // A user goes with the rows of his or her program rights.
    Query->DetailTable = QStringLiteral("SYS_RIGHT_TABLE");
    Query->KeyValue = QStringLiteral("USE_ID");
    Query->DetailDError = QStringLiteral("用户权限");
    Query->setHandler(DatasetEvent::AfterOpen, [this](Dataset *ds) {
        label(ds, "USE_ID", QStringLiteral("用户编号"));
        label(ds, "USE_NAME", QStringLiteral("用户姓名"));
        label(ds, "STOP_RIGHT", QStringLiteral("用户状态"));
        label(ds, "NOTE", QStringLiteral("备注"));
        label(ds, "CREATE_NAME", QStringLiteral("建档人员"));
        label(ds, "CREATE_DATE", QStringLiteral("建档日期"));
        label(ds, "EDIT_NAME", QStringLiteral("修改人员"));
        label(ds, "EDIT_DATE", QStringLiteral("修改日期"));
        label(ds, "SYS_USER", QStringLiteral("是否系统用户"), false);
        label(ds, "USE_PASSWORD", QStringLiteral("用户口令"), false);
        // Shown in the order: id, name, status, note, creator, created, editor, edited.
        int at = 0;
        for (const char *name : {"USE_ID", "USE_NAME", "STOP_RIGHT", "NOTE", "CREATE_NAME", "CREATE_DATE", "EDIT_NAME", "EDIT_DATE"})
            if (Field *f = ds->findField(QLatin1String(name)))
                ds->moveField(f, at++);
        reloadUserList();
    });
    Query->setHandler(DatasetEvent::AfterPost, [this](Dataset *) { reloadUserList(); });
    // While an existing user is edited its id stays as it is, in the browse colour.
    Query->setHandler(DatasetEvent::AfterEdit, [this](Dataset *) {
        DBEdit1->setReadOnly(true);
        kqedit::setBaseColor(DBEdit1, G().BrowseColor);
    });
    Query->setHandler(DatasetEvent::AfterDelete, [this](Dataset *) { reloadUserList(); });

    DBGrid1 = gridFor(page, DS, "DBGrid1");
    DBGrid1->setItemDelegate(new AdminRowDelegate(&m_adminIds, DBGrid1));
    DBEdit1 = dbEdit(page, DS, "DBEdit1", "USE_ID");
    limitBytes(DBEdit1, kUserIdLength, true);
    DBEdit2 = dbEdit(page, DS, "DBEdit2", "USE_NAME");
    limitBytes(DBEdit2, kUserNameBytes);
    DBComboBox1 = new DBComboBox(page);
    DBComboBox1->setObjectName(QStringLiteral("DBComboBox1"));
    DBComboBox1->addItems({QStringLiteral("有效"), QStringLiteral("停用")});
    DBComboBox1->setDataSource(DS);
    DBComboBox1->setDataField(QStringLiteral("STOP_RIGHT"));
    DBEdit3 = dbEdit(page, DS, "DBEdit3", "NOTE");
    limitBytes(DBEdit3, 30);

    auto *edits = new QGridLayout;
    edits->addWidget(new QLabel(QStringLiteral("用户编号"), page), 0, 0);
    edits->addWidget(DBEdit1, 0, 1);
    edits->addWidget(new QLabel(QStringLiteral("用户姓名"), page), 0, 2);
    edits->addWidget(DBEdit2, 0, 3);
    edits->addWidget(new QLabel(QStringLiteral("用户状态"), page), 1, 0);
    edits->addWidget(DBComboBox1, 1, 1);
    edits->addWidget(new QLabel(QStringLiteral("备注"), page), 1, 2);
    edits->addWidget(DBEdit3, 1, 3);
    auto *v = new QVBoxLayout(page);
    v->addWidget(DBGrid1, 1);
    v->addLayout(edits);
    return page;
}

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
    auto q = OpenSQLQuery(kDb, QStringLiteral("SELECT  *  FROM  SYS_COMPOSE_TABLE "));
    const QSqlRecord rec = q->record();
    int idCol = -1, nameCol = -1;
    for (int i = 0; i < rec.count(); ++i) {
        if (resultFieldName(rec, i) == QLatin1String("COMPOSE_ID"))
            idCol = i;
        else if (resultFieldName(rec, i) == QLatin1String("COMPOSE_NAME"))
            nameCol = i;
    }
    while (q->next()) {
        m_composeIds << q->value(idCol).toInt();
        ComboBox1->addItem(q->value(nameCol).toString());
    }
    ComboBox1->setCurrentIndex(-1);

    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    connect(ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1Click(); });
    connect(ListBox2, &QListWidget::itemClicked, this, [this] { ListBox2Click(); });
    for (QCheckBox *b : {CB1, CB2, CB3, CB4, CB5})
        connect(b, &QCheckBox::toggled, this, [this, b](bool on) { boxToggled(b, on); });
    connect(Button_All, &QPushButton::clicked, this, &TUserForm::Button_AllClick);
    connect(Button_Invert, &QPushButton::clicked, this, &TUserForm::Button_InvertClick);
    clearBoxes();
    return page;
}

QWidget *TUserForm::buildNodeRightsPage(bool statusPage)
{
    auto *page = new QWidget(this);
    page->setObjectName(statusPage ? QStringLiteral("TabSheet4") : QStringLiteral("TabSheet3"));
    auto *tree = new TKQTreeView(page);
    tree->setObjectName(statusPage ? QStringLiteral("TreeView2") : QStringLiteral("TreeView1"));
    tree->DataBaseName = kDb;
    auto *nameEdit = new QLineEdit(page);
    nameEdit->setObjectName(statusPage ? QStringLiteral("Edit2") : QStringLiteral("Edit1"));
    nameEdit->setReadOnly(true);
    auto *query = new TKQQuery(this);
    query->setObjectName(statusPage ? QStringLiteral("QyStatusRight") : QStringLiteral("QyRight"));
    query->setDatabaseName(kDb);
    const QString table = statusPage ? QStringLiteral("SYS_USER_STATUS_RIGHT_TABLE") : QStringLiteral("SYS_USER_REGION_RIGHT_TABLE");
    const QString key = statusPage ? QStringLiteral("ROOM_STATUS_ID") : QStringLiteral("REGION_RECORD_ID");
    query->setTableName(table); // before the statement: naming the table sets a plain one
    // The user's name is looked up in the user list by USE_ID.
    query->setSql({QStringLiteral("SELECT R.*, U.USE_NAME FROM %1 R LEFT JOIN SYS_USER_TABLE U ON U.USE_ID = R.USE_ID")
                       .arg(table),
                   QStringLiteral(" WHERE R.%1 = :%1 ORDER BY R.USE_ID").arg(key)});
    auto *update = new UpdateSql(this);
    update->setInsertSql({QStringLiteral("INSERT INTO %1 (USE_ID, %2, NOTE, EDIT_NAME, EDIT_DATE, CREATE_NAME, CREATE_DATE) "
                                         "VALUES (:USE_ID, :%2, :NOTE, :EDIT_NAME, :EDIT_DATE, :CREATE_NAME, :CREATE_DATE)")
                              .arg(table, key)});
    update->setModifySql({QStringLiteral("UPDATE %1 SET USE_ID = :USE_ID, %2 = :%2, NOTE = :NOTE, EDIT_NAME = :EDIT_NAME, "
                                         "EDIT_DATE = :EDIT_DATE WHERE USE_ID = :OLD_USE_ID AND %2 = :OLD_%2")
                              .arg(table, key)});
    update->setDeleteSql({QStringLiteral("DELETE FROM %1 WHERE USE_ID = :OLD_USE_ID AND %2 = :OLD_%2").arg(table, key)});
    query->setUpdateObject(update);
    query->setCachedUpdates(true);
    query->setRequestLive(true);
    query->SetFieldsData({descriptor(QStringLiteral("USE_NAME"), QStringLiteral("用户姓名"), true),
                          descriptor(QStringLiteral("USE_ID"), QStringLiteral("用户编号"), true),
                          descriptor(QStringLiteral("NOTE"), QStringLiteral("备注")),
                          descriptor(QStringLiteral("CREATE_NAME"), QStringLiteral("建档人员")),
                          descriptor(QStringLiteral("CREATE_DATE"), QStringLiteral("建档日期"), false, true, QStringLiteral("D")),
                          descriptor(QStringLiteral("EDIT_NAME"), QStringLiteral("修改人员")),
                          descriptor(QStringLiteral("EDIT_DATE"), QStringLiteral("修改日期"), false, true, QStringLiteral("D")),
                          descriptor(key, QString(), true, false)});
    query->SetCheckData(
        {keyCheck(QStringLiteral("SELECT USE_ID FROM SYS_USER_TABLE WHERE "), {QStringLiteral("USE_ID"), QStringLiteral("USE_NAME")},
                  QStringLiteral("用户资料数据库中无该名称或该编号的用户"), QStringLiteral("USE_NAME"), false),
         keyCheck(QStringLiteral("SELECT USE_ID FROM %1 WHERE ").arg(table), {QStringLiteral("USE_ID"), key},
                  statusPage ? QStringLiteral("该房屋状态已有该用户权限记录,记录重复")
                             : QStringLiteral("该楼盘项目已有该用户权限记录,记录重复"),
                  QStringLiteral("USE_NAME"), true)});
    auto *src = new DataSource(this);
    src->setDataset(query);
    src->setAutoEdit(false);
    query->setHandler(DatasetEvent::AfterOpen, [](Dataset *ds) {
        label(ds, "USE_NAME", QStringLiteral("用户姓名"));
        label(ds, "USE_ID", QStringLiteral("用户编号"));
        label(ds, "NOTE", QStringLiteral("备注"));
        label(ds, "CREATE_NAME", QStringLiteral("建档人员"));
        label(ds, "CREATE_DATE", QStringLiteral("建档日期"));
        label(ds, "EDIT_NAME", QStringLiteral("修改人员"));
        label(ds, "EDIT_DATE", QStringLiteral("修改日期"));
        label(ds, "REGION_RECORD_ID", QString(), false);
        label(ds, "ROOM_STATUS_ID", QString(), false);
        if (Field *f = ds->findField(QStringLiteral("USE_NAME")))
            ds->moveField(f, 0);
    });
    auto *grid = gridFor(page, src, statusPage ? "DBGrid3" : "DBGrid2");
    auto *nameField = dbEdit(page, src, statusPage ? "DBEditName3" : "DBEditName2", "USE_NAME");
    limitBytes(nameField, kUserNameBytes);
    auto *pick = new QToolButton(page);
    pick->setObjectName(statusPage ? QStringLiteral("PickButton3") : QStringLiteral("PickButton2"));
    pick->setText(QStringLiteral("..."));
    auto *idField = dbEdit(page, src, statusPage ? "DBEditId3" : "DBEditId2", "USE_ID");
    idField->setDataReadOnly(true);
    auto *noteField = dbEdit(page, src, statusPage ? "DBEditNote3" : "DBEditNote2", "NOTE");
    limitBytes(noteField, 40);
    auto *check = new QCheckBox(statusPage ? QStringLiteral("启用房屋状态权限") : QStringLiteral("启用房产项目权限"), page);
    check->setObjectName(statusPage ? QStringLiteral("CheckBox2") : QStringLiteral("CheckBox1"));

    auto *edits = new QGridLayout;
    edits->addWidget(new QLabel(statusPage ? QStringLiteral("房屋状态") : QStringLiteral("房产项目"), page), 0, 0);
    edits->addWidget(nameEdit, 0, 1, 1, 3);
    edits->addWidget(new QLabel(QStringLiteral("用户姓名"), page), 1, 0);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(0);
    nameRow->addWidget(nameField, 1);
    nameRow->addWidget(pick);
    edits->addLayout(nameRow, 1, 1);
    edits->addWidget(new QLabel(QStringLiteral("用户编号"), page), 1, 2);
    edits->addWidget(idField, 1, 3);
    edits->addWidget(new QLabel(QStringLiteral("备注"), page), 2, 0);
    edits->addWidget(noteField, 2, 1, 1, 3);
    auto *help = new QGroupBox(QStringLiteral("权限使用说明"), page);
    auto *hv = new QVBoxLayout(help);
    const QStringList lines =
        statusPage ? QStringList{QStringLiteral("启用房屋状态权限后:"),
                                 QStringLiteral("如果员工有某个房屋状态权限就可以看到该房屋状态的房屋资料,系统管理员和有管理权限的可以看到"),
                                 QStringLiteral("全部房屋资料。房屋状态权限只在房产和客户资料录入编辑窗口和房产销售销控图表资料窗口里起作用")}
                   : QStringList{QStringLiteral("启用房产项目权限后:"),
                                 QStringLiteral("如果员工没有某个房产项目权限,该房产项目就不显示,系统管理员和有管理权限的有全部房产项目"),
                                 QStringLiteral("权限。")};
    for (const QString &line : lines) {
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

    const int i = statusPage ? 1 : 0;
    tree->OnChange = [this, i](TKQTreeView *, QTreeWidgetItem *) {
        if (!m_fillingTree)
            loadNodeRights(i == 1);
    };
    tree->HookEvents();
    connect(pick, &QToolButton::clicked, this, [this, statusPage] { pickUser(statusPage, false); });
    connect(nameField, &QLineEdit::returnPressed, this, [this, statusPage] { pickUser(statusPage, true); });

    if (statusPage) {
        TreeView2 = tree;
        Edit2 = nameEdit;
        QyStatusRight = query;
        UpdateSQL3 = update;
        DataSource3 = src;
        DBGrid3 = grid;
        DBEditName3 = nameField;
        PickButton3 = pick;
        DBEditId3 = idField;
        DBEditNote3 = noteField;
        CheckBox2 = check;
    } else {
        TreeView1 = tree;
        Edit1 = nameEdit;
        QyRight = query;
        UpdateSQL2 = update;
        DataSource2 = src;
        DBGrid2 = grid;
        DBEditName2 = nameField;
        PickButton2 = pick;
        DBEditId2 = idField;
        DBEditNote2 = noteField;
        CheckBox1 = check;
    }
    return page;
}

TKQQuery *TUserForm::currentQuery() const
{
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

void TUserForm::updateButtons()
{
    const int page = PageControl1->currentIndex();
    TKQQuery *q = currentQuery();
    ActiveQuery = q ? q : Query;
    NavQuery = ActiveQuery;
    const bool editing = q && q->isEditing();
    const bool browse = q && !editing;
    button_add->setEnabled(browse && page != 1);
    button_edit->setEnabled(browse && page != 1 && q->active() && !q->isEmpty());
    button_delete->setEnabled(browse && page != 1 && q->active() && !q->isEmpty());
    button_save->setEnabled(editing);
    button_cancel->setEnabled(editing);
    button_print->setEnabled(page == 0 && browse);
    for (QWidget *tree : {static_cast<QWidget *>(TreeView1), static_cast<QWidget *>(TreeView2)})
        tree->setEnabled(!(QyRight->isEditing() || QyStatusRight->isEditing()));
}

void TUserForm::pageChanged(int index)
{
    if (index == 2 || index == 3) {
        const bool status = index == 3;
        if (!m_treeFilled[status ? 1 : 0])
            fillTree(status);
        loadNodeRights(status);
    }
    updateButtons();
}

void TUserForm::fillTree(bool statusPage)
{
    TKQTreeView *tree = statusPage ? TreeView2 : TreeView1;
    m_fillingTree = true;
    tree->RootID = kRootRegionID;
    tree->RootName = statusPage ? QStringLiteral("房屋状态") : QStringLiteral("房产项目");
    const QString sql = statusPage
                            ? QStringLiteral("SELECT ROOM_STATUS_ID,ROOM_STATUS,STATUS_ORDER FROM KQ_ROOM_STATUS_TABLE ")
                            : QStringLiteral("SELECT REGION_RECORD_ID,REGION_NAME,ORDER_ID FROM KQ_REGION_TABLE WHERE PRIOR_ID = 'G001'");
    const QString order = statusPage ? QStringLiteral(" ORDER BY STATUS_ORDER") : QStringLiteral(" ORDER BY ORDER_ID");
    // Only the first level under the root: its nodes get no children.
    tree->OnExpanding = [sql, order](TKQTreeView *t, QTreeWidgetItem *, bool &) {
        t->SetLevel(0, sql, order, QString(), QString(), 0);
        t->SetLevel(1, QString(), QString(), QString(), QString(), 0);
    };
    tree->SetLevel(1, QString(), QString(), QStringLiteral("A"), QString(), 0);
    tree->LoadTree();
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
    const QString key = statusPage ? QStringLiteral("ROOM_STATUS_ID") : QStringLiteral("REGION_RECORD_ID");
    QTreeWidgetItem *node = tree->currentItem();
    QString &remembered = m_nodeId[statusPage ? 1 : 0];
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
    if (q->active() && q->param(key).toString() == id)
        return;
    q->CloseQuery();
    q->setParam(key, id);
    q->OpenQuery();
    updateButtons();
}

void TUserForm::reloadUserList()
{
    m_userIds.clear();
    m_adminIds.clear();
    ListBox1->clear();
    if (!Query->active())
        return;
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
    m_userClicked = false;
    if (DBGrid1)
        DBGrid1->viewport()->update();
}

// ---- rights page ----

int TUserForm::rightKind(QCheckBox *box) const
{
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

void TUserForm::ComboBox1Change()
{
    ListBox2->clear();
    m_programIds.clear();
    m_programFlags.clear();
    const int i = ComboBox1->currentIndex();
    if (i >= 0 && i < m_composeIds.size()) {
        auto q = OpenSQLQuery(kDb, QStringLiteral("SELECT  *  FROM  SYS_PROGRAM_TABLE   WHERE COMPOSE_ID = :COMPOSE_ID"),
                              {m_composeIds[i]});
        const QSqlRecord rec = q->record();
        auto col = [&](const char *name) {
            for (int c = 0; c < rec.count(); ++c)
                if (resultFieldName(rec, c) == QLatin1String(name))
                    return c;
            return -1;
        };
        const int idCol = col("PROGRAM_ID"), nameCol = col("PROGRAM_NAME");
        const int flagCols[6] = {col("ADD_RIGHT"), col("BROWSE_RIGHT"), col("PRINT_RIGHT"),
                                 col("VERIFY_RIGHT"), col("CURRENCY_RIGHT"), col("EDIT_RIGHT")};
        while (q->next()) {
            m_programIds << q->value(idCol).toInt();
            ListBox2->addItem(q->value(nameCol).toString());
            QStringList flags;
            for (int c : flagCols)
                flags << q->value(c).toString().trimmed();
            m_programFlags << flags;
        }
    }
    if (!m_userId.isEmpty() && m_composeId >= 0 && m_programId >= 0)
        loadBoxes();
    else
        clearBoxes();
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
    const bool uSel = u >= 0 && ListBox1->currentItem() && ListBox1->currentItem()->isSelected();
    const bool pSel = p >= 0 && ListBox2->currentItem() && ListBox2->currentItem()->isSelected();
    if (!uSel || !pSel) {
        clearBoxes();
        return;
    }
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
    Panel2->setEnabled(true);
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
    if (!missing.isEmpty()) {
        m_loading = false;
        ShowPromptMsg(missing);
        return;
    }
    for (QCheckBox *b : boxes)
        if (b->isEnabled()) {
            QString value;
            KQChild->GetRightValue(m_userId, QString::number(m_composeId), QString::number(m_programId),
                                    TRightKind(rightKind(b)), value);
            b->setChecked(value.trimmed() == kYes);
        }
    m_loading = false;
}

void TUserForm::boxToggled(QCheckBox *box, bool checked)
{
    if (m_loading)
        return;
    // Editing, printing or verifying implies browsing.
    if (box == CB2 && !checked && (CB1->isChecked() || CB3->isChecked() || CB4->isChecked())) {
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
    if (checked && (box == CB1 || box == CB3 || box == CB4) && !CB2->isChecked())
        CB2->setChecked(true);
}

void TUserForm::Button_AllClick()
{
    for (QCheckBox *b : {CB1, CB3, CB4, CB2, CB5})
        b->setChecked(b->isEnabled());
}

void TUserForm::Button_InvertClick()
{
    for (QCheckBox *b : {CB1, CB3, CB4, CB2, CB5})
        if (b->isEnabled())
            b->setChecked(!b->isChecked());
}

// ---- records ----

void TUserForm::stampEdit(TKQQuery *q)
{
    q->SetEditData({{QStringLiteral("EDIT_NAME"), userName()}, {QStringLiteral("EDIT_DATE"), today()}});
}

void TUserForm::button_addClick(QObject *)
{
    const int page = PageControl1->currentIndex();
    try {
        if (page == 0) {
            Query->SetInsertData({fixedValue(QStringLiteral("USE_PASSWORD"), PasswordHash::hash(InitialUserPassword())),
                                  fixedValue(QStringLiteral("STOP_RIGHT"), QStringLiteral("有效")),
                                  fixedValue(QStringLiteral("SYS_USER"), kNo),
                                  fixedValue(QStringLiteral("CREATE_NAME"), userName()),
                                  fixedValue(QStringLiteral("CREATE_DATE"), today())});
            Query->AppendRecord();
            ForceFocus(DBEdit1);
        } else if (page == 2 || page == 3) {
            const bool status = page == 3;
            TKQTreeView *tree = status ? TreeView2 : TreeView1;
            QTreeWidgetItem *node = tree->currentItem();
            if (!node || node == tree->rootNode() || TKQTreeView::isPlaceholder(node)) {
                ShowPromptMsg(status ? QStringLiteral("必须选择一个房屋状态节点") : QStringLiteral("必须选择一个房产项目节点"));
                return;
            }
            TKQQuery *q = status ? QyStatusRight : QyRight;
            if (!q->active())
                loadNodeRights(status);
            q->SetInsertData({fixedValue(status ? QStringLiteral("ROOM_STATUS_ID") : QStringLiteral("REGION_RECORD_ID"),
                                         tree->GetNodeID(node)),
                              fixedValue(QStringLiteral("CREATE_NAME"), userName()),
                              fixedValue(QStringLiteral("CREATE_DATE"), today())});
            q->AppendRecord();
            ForceFocus(status ? DBEditName3 : DBEditName2);
        }
    } catch (const AbortError &) {
    }
    updateButtons();
}

void TUserForm::button_editClick(QObject *)
{
    TKQQuery *q = currentQuery();
    if (!q || !q->active() || q->isEmpty())
        return;
    stampEdit(q);
    try {
        q->EditRecord();
    } catch (const AbortError &) {
    }
    if (q == Query)
        ForceFocus(DBEdit2);
    updateButtons();
}

void TUserForm::button_saveClick(QObject *)
{
    TKQQuery *q = currentQuery();
    if (!q || !q->isEditing())
        return;
    const QString id = DBEdit1->text().trimmed().toUpper();
    const QString name = DBEdit2->text().trimmed();
    q->updateRecord();
    const bool inserting = q->state() == DatasetState::Insert;
    if (q == Query) {
        set(Query, "USE_ID", id);
        set(Query, "USE_NAME", name);
        if (str(Query, "SYS_USER").trimmed() == kYes && str(Query, "STOP_RIGHT").trimmed() == QStringLiteral("停用")) {
            ShowPromptMsg(QStringLiteral("该用户是系统管理员,不能被停用"));
            set(Query, "STOP_RIGHT", QStringLiteral("有效"));
        }
    }
    try {
        q->SaveRecord();
    } catch (const AbortError &) {
        updateButtons();
        return;
    } catch (const DbError &e) {
        ShowErrorMsg(QStringLiteral("数据保存过程发生错误: ") + e.message());
        updateButtons();
        return;
    }
    if (!q->Saved) {
        updateButtons();
        return;
    }
    if (q == Query && inserting)
        ShowPromptMsg(QStringLiteral("新用户的口令是: ") + InitialUserPassword() + QStringLiteral(" "));
    updateButtons();
}

void TUserForm::button_cancelClick(QObject *)
{
    if (TKQQuery *q = currentQuery(); q && q->isEditing())
        q->CancelRecord();
    updateButtons();
}

void TUserForm::button_deleteClick(QObject *)
{
    TKQQuery *q = currentQuery();
    if (!q || !q->active() || q->isEmpty())
        return;
    if (q == Query && str(Query, "SYS_USER").trimmed() == kYes) {
        ShowPromptMsg(QStringLiteral("该用户是系统管理员，不能被删除"));
        return;
    }
    // Asks "请确认是否删除"; a user's rights go with the user, in one transaction.
    try {
        q->DeleteRecord();
    } catch (const AbortError &) {
    } catch (const DbError &e) {
        ShowErrorMsg(QStringLiteral("数据删除过程发生错误: ") + e.message());
    }
    if (q == Query)
        reloadUserList();
    updateButtons();
}

void TUserForm::pickUser(bool statusPage, bool fromSelect)
{
    TKQQuery *q = statusPage ? QyStatusRight : QyRight;
    if (!q->isEditing())
        return;
    DBEdit *nameEdit = statusPage ? DBEditName3 : DBEditName2;
    // The kit's list picker over the users: id and name.
    TSelectForm picker(this);
    picker.setWindowTitle(QStringLiteral("用户选择窗口"));
    QString sql = QStringLiteral("SELECT USE_ID,USE_NAME FROM SYS_USER_TABLE");
    const QString typed = nameEdit->text().trimmed();
    if (fromSelect && !typed.isEmpty()) {
        sql += QStringLiteral(" WHERE USE_NAME ") + DbRegistry::dialect(kDb).likeCaselessKeyword() + QStringLiteral(" :P1");
        picker.Query_Select->setParam(QStringLiteral("P1"), typed + QLatin1Char('%'));
    }
    sql += QStringLiteral(" ORDER BY USE_ID");
    picker.Query_Select->setDatabaseName(kDb);
    picker.Query_Select->setSqlText(sql);
    picker.Query_Select->open();
    label(picker.Query_Select, "USE_ID", QStringLiteral("用户编号"));
    label(picker.Query_Select, "USE_NAME", QStringLiteral("用户姓名"));
    if (picker.Query_Select->isEmpty()) {
        ShowPromptMsg(QStringLiteral("用户资料数据库找不到符合查找条件的用户记录"));
        return;
    }
    if (!(fromSelect && picker.Query_Select->recordCount() == 1) &&
        (DialogRunner::exec(&picker) != QDialog::Accepted || picker.Query_Select->isEmpty()))
        return;
    const QStringList chosen{str(picker.Query_Select, "USE_ID"), str(picker.Query_Select, "USE_NAME")};
    set(q, "USE_NAME", chosen[1]);
    set(q, "USE_ID", chosen[0]);
    nameEdit->setText(chosen[1]);
    ForceFocus(statusPage ? DBEditId3 : DBEditId2);
}

void TUserForm::button_printClick(QObject *)
{
    if (!Query->active())
        return;
    using K = TKQRowSource::Kind;
    TKQMemoryRows rows({{QStringLiteral("USE_ID"), QStringLiteral("用户编号"), K::Text},
                        {QStringLiteral("USE_NAME"), QStringLiteral("用户姓名"), K::Text},
                        {QStringLiteral("STOP_RIGHT"), QStringLiteral("用户状态"), K::Text},
                        {QStringLiteral("NOTE"), QStringLiteral("备注"), K::Text},
                        {QStringLiteral("CREATE_DATE"), QStringLiteral("建档日期"), TKQRowSource::Kind::Date}});
    const auto b = Query->bookmark();
    Query->disableControls();
    for (Query->first(); !Query->eof(); Query->next())
        rows.addRow({str(Query, "USE_ID"), str(Query, "USE_NAME"), str(Query, "STOP_RIGHT"), str(Query, "NOTE"),
                     Query->fieldByName(QStringLiteral("CREATE_DATE"))->value().toDate()});
    Query->gotoBookmark(b);
    Query->enableControls();
    QList<TKQListReport::Column> columns;
    columns.append({QStringLiteral("USE_ID"), QStringLiteral("用户编号"), 30, QString(), 0});
    columns.append({QStringLiteral("USE_NAME"), QStringLiteral("用户姓名"), 40, QString(), 0});
    columns.append({QStringLiteral("STOP_RIGHT"), QStringLiteral("用户状态"), 25, QString(), 0});
    columns.append({QStringLiteral("NOTE"), QStringLiteral("备注"), 0, QString(), 0});
    columns.append({QStringLiteral("CREATE_DATE"), QStringLiteral("建档日期"), 30, QString(), 0});
    ShowListPreview(this, QStringLiteral("UserForm.QuickRep1"), QString(), QStringLiteral("用户列表"), columns, rows);
}

// The window frees itself, then removes the rows of users that are gone.
void TUserForm::FormClose(TCloseAction &action)
{
    TKQDForm::FormClose(action);
    if (action != caNone)
        CleanUpDeletedUsers();
}

VELMORA_REGISTER_WINDOW("UserForm", TUserForm);

} // namespace velmora
