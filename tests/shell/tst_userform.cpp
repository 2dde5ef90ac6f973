// The users-and-rights window: users with their initial password, program
// rights written by the check boxes and read back as the windows read them,
// project and room-status rights, and the clean-up of deleted users' rows.
#include "DataWindowFixture.h"
#include "AdminPrintUnit.h"
#include "DBControls.h"
#include "KQChildUnit.h"
#include "KQExcelUnit.h"
#include "KQTreeViewUnit.h"
#include "OwnPrintForm.h"
#include "SetPrintFormUnit.h"
#include "SelectFormUnit.h"
#include "Settings.h"
#include "KQPageControlUnit.h"
#include "KQQueryUnit.h"
#include "TestSupport.h"
#include "UserFormUnit.h"
#include "WorkbookReader.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

using namespace velmora;
using namespace velmora::test;

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);

void seed()
{
    addUser(kDb, "A01", "管理员", "x", true);
    addUser(kDb, "B02", "李四", "y", false);
    // A program that offers the browse right only.
    addRow(kDb, "SYS_PROGRAM_TABLE",
           {{"COMPOSE_ID", 4}, {"PROGRAM_ID", 9}, {"PROGRAM_NAME", "只能浏览"}, {"ADD_RIGHT", "否"}, {"EDIT_RIGHT", "否"},
            {"DElETE_RIGHT", "否"}, {"BROWSE_RIGHT", "是"}, {"PRINT_RIGHT", "否"}, {"VERIFY_RIGHT", "否"},
            {"CURRENCY_RIGHT", "否"}});
    registerRows::addRegion("001", kRootRegionID, "东城花园", 1, {});
    logIn(kDb, "A01");
}

QString cell(const QString &sql, const QVariantList &params = {}) { return GetSQLValueStr(kDb, sql, params).trimmed(); }

// Selects user, group and program on the rights page as a user clicks them.
void selectRights(TUserForm &f, const QString &userName, const QString &group, const QString &program)
{
    clickTab(&f, "PageControl1", "用户权限");
    clickItem(&f, "ListBox1", userName);
    choose(&f, "ComboBox1", group);
    clickItem(&f, "ListBox2", program);
}

// The rights a window of that program reads through its per-form helper.
TUserRights rightsOf(const QString &group, const QString &program, const QString &user)
{
    QWidget window;
    TKQChild child(&window);
    TUserRights r;
    child.GetUserRights(group, program, r, user);
    return r;
}

// The save button; true when the record of the page was written.
bool save(TUserForm &f)
{
    TKQQuery *q = f.currentQuery();
    if (!q || !q->isEditing())
        return false;
    click(&f, "button_save");
    return !q->isEditing() && q->Saved;
}

// The user picker answers with the row of that user id.
void pickInList(const QString &userId)
{
    DialogRunner::push([userId](QDialog *d) {
        clickItem(d, "DBGrid", userId);
        return int(QDialog::Accepted);
    });
}

} // namespace

class TestUserForm : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { PasswordHash::setCost(PasswordHash::Cost::Minimum); }
    void init()
    {
        startWindowTest();
        Settings::remove(kInitialPasswordValue);
    }

    // Checking " 审核" writes the verify right and the implied browse right;
    // the window of that program then has exactly those rights.
    void rightsWrittenAndReadBack_data() { addBackendRows(); }
    void rightsWrittenAndReadBack()
    {
        WindowDb db(currentBackend());
        seed();
        TUserForm f;
        selectRights(f, "李四", "房产销售管理", "房产和客户资料录入编辑");
        QVERIFY(f.Panel2->isEnabled());
        for (QCheckBox *b : {f.CB1, f.CB2, f.CB3, f.CB4, f.CB5})
            QVERIFY(b->isEnabled() && !b->isChecked());
        f.CB4->click();
        QVERIFY(f.CB2->isChecked());
        TUserRights r = rightsOf("房产销售管理", "房产和客户资料录入编辑", "B02");
        QVERIFY(r.Found && r.Verify && r.Browse);
        QVERIFY(!r.Add && !r.Edit && !r.Delete && !r.Print && !r.Currency);

        // Unchecking browse while print is held leaves it checked and stored.
        f.CB3->click();
        f.CB2->click();
        QVERIFY(f.CB2->isChecked());
        r = rightsOf("房产销售管理", "房产和客户资料录入编辑", "B02");
        QVERIFY(r.Browse && r.Print && r.Verify);
        // Edit carries the add right; the edit and delete columns are never written.
        f.CB1->click();
        f.CB4->click();
        r = rightsOf("房产销售管理", "房产和客户资料录入编辑", "B02");
        QVERIFY(r.Add && !r.Verify && !r.Edit && !r.Delete);
        // Another program of the user is untouched; reloading shows what is stored.
        QVERIFY(!rightsOf("房产销售管理", "房产销售收款资料管理", "B02").Found);
        TUserForm again;
        selectRights(again, "李四", "房产销售管理", "房产和客户资料录入编辑");
        QVERIFY(again.CB1->isChecked() && again.CB2->isChecked() && again.CB3->isChecked());
        QVERIFY(!again.CB4->isChecked() && !again.CB5->isChecked());
    }

    // A program offering only browsing: one box enabled; "全选" checks it alone.
    void selectAllOnBrowseOnlyProgram()
    {
        WindowDb db(Backend::SQLite);
        seed();
        TUserForm f;
        selectRights(f, "李四", "系统管理", "只能浏览");
        QVERIFY(f.CB2->isEnabled());
        for (QCheckBox *b : {f.CB1, f.CB3, f.CB4, f.CB5})
            QVERIFY(!b->isEnabled());
        f.Button_All->click();
        QVERIFY(f.CB2->isChecked());
        for (QCheckBox *b : {f.CB1, f.CB3, f.CB4, f.CB5})
            QVERIFY(!b->isChecked());
        QCOMPARE(cell("SELECT BROWSE_RIGHT FROM SYS_RIGHT_TABLE WHERE USE_ID = 'B02' AND COMPOSE_ID = 4 AND PROGRAM_ID = 9"),
                 kYes);
        QCOMPARE(cell("SELECT ADD_RIGHT FROM SYS_RIGHT_TABLE WHERE USE_ID = 'B02' AND COMPOSE_ID = 4 AND PROGRAM_ID = 9"), kNo);
        f.Button_Invert->click();
        QVERIFY(!f.CB2->isChecked());
        QCOMPARE(cell("SELECT BROWSE_RIGHT FROM SYS_RIGHT_TABLE WHERE USE_ID = 'B02' AND COMPOSE_ID = 4 AND PROGRAM_ID = 9"), kNo);
    }

    // Clicking only the program list loads nothing.
    void programOnlyLoadsNothing()
    {
        WindowDb db(Backend::SQLite);
        seed();
        TUserForm f;
        clickTab(&f, "PageControl1", "用户权限");
        choose(&f, "ComboBox1", f.ComboBox1->itemText(0));
        clickRow(&f, "ListBox2", 0);
        QVERIFY(!f.Panel2->isEnabled());
        f.CB2->click();
        QCOMPARE(cell("SELECT COUNT(*) FROM SYS_RIGHT_TABLE"), QString("0"));
    }

    // A new user: id upper case, the initial password of the settings stored
    // as a hash and shown once.
    void addUser_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("password");
        QTest::newRow("default") << "" << "953";
        QTest::newRow("configured") << "k8x" << "k8x";
    }
    void addUser()
    {
        QFETCH(QString, setting);
        QFETCH(QString, password);
        WindowDb db(Backend::SQLite);
        seed();
        if (!setting.isEmpty())
            Settings::writeProtected(kInitialPasswordValue, setting);
        TUserForm f;
        showWindow(&f);
        click(&f, "button_add");
        typeInto(&f, "DBEdit1", "c03xyz9");
        QCOMPARE(f.DBEdit1->text(), QString("C03XYZ"));
        typeInto(&f, "DBEdit2", "王五王五王五"); // ten bytes at most
        QCOMPARE(f.DBEdit2->text(), QString("王五王五王"));
        click(&f, "button_save");
        QCOMPARE(prompts().texts(), QStringList{"新用户的口令是: " + password + " "});
        const QString hash = cell("SELECT USE_PASSWORD FROM SYS_USER_TABLE WHERE USE_ID = 'C03XYZ'");
        QVERIFY(PasswordHash::verify(hash, password));
        QVERIFY(hash != password);
        QCOMPARE(cell("SELECT USE_NAME || STOP_RIGHT || SYS_USER || CREATE_NAME FROM SYS_USER_TABLE WHERE USE_ID = 'C03XYZ'"),
                 QString("王五王五王有效否管理员"));
        QCOMPARE(f.ListBox1->count(), 3);
    }

    // What the window refuses, with its message; the refused record stays in
    // edit where it was being edited, and nothing is written.
    void refusals_data()
    {
        addRefusalColumns();
        QTest::addColumn<bool>("editing");
        using namespace step;
        QTest::newRow("duplicate id") << Steps{click("button_add"), type("DBEdit1", "b02"), type("DBEdit2", "新人"),
                                               click("button_save")}
                                      << "用户编号重复" << true;
        QTest::newRow("duplicate name") << Steps{click("button_add"), type("DBEdit1", "d04"), type("DBEdit2", "李四"),
                                                 click("button_save")}
                                        << "用户名称重复" << true;
        QTest::newRow("administrator deleted") << Steps{clickItem("DBGrid1", "A01"), click("button_delete")}
                                               << "该用户是系统管理员，不能被删除" << false;
        QTest::newRow("project right on the root")
            << Steps{clickTab("PageControl1", "房产项目权限"), click("button_add")} << "必须选择一个房产项目节点" << false;
        QTest::newRow("status right on the root")
            << Steps{clickTab("PageControl1", "房屋状态权限"), click("button_add")} << "必须选择一个房屋状态节点" << false;
        QTest::newRow("project right of no such user")
            << Steps{clickTab("PageControl1", "房产项目权限"), clickItem("TreeView1", "东城花园"), click("button_add"),
                     [](QWidget *) { pickInList("B02"); }, click("PickButton2"), type("DBEditName2", "别人"),
                     click("button_save")}
            << "用户资料数据库中无该名称或该编号的用户" << true;
    }
    void refusals()
    {
        QFETCH(bool, editing);
        WindowDb db(Backend::SQLite);
        seed();
        TUserForm f;
        showWindow(&f);
        checkRefusal(&f);
        QCOMPARE(f.currentQuery() && f.currentQuery()->isEditing(), editing);
        click(&f, "button_cancel");
        QCOMPARE(cell("SELECT COUNT(*) FROM SYS_USER_TABLE"), QString("2"));
        QCOMPARE(cell("SELECT COUNT(*) FROM SYS_USER_REGION_RIGHT_TABLE"), QString("0"));
    }

    // Administrators cannot be stopped or deleted; a refused confirmation deletes nothing.
    void administratorAndDelete()
    {
        WindowDb db(Backend::SQLite);
        seed();
        addRow(kDb, "SYS_RIGHT_TABLE", {{"USE_ID", "B02"}, {"COMPOSE_ID", 1}, {"PROGRAM_ID", 1}, {"BROWSE_RIGHT", "是"}});
        TUserForm f;
        clickItem(&f, "DBGrid1", "A01");
        click(&f, "button_edit");
        QVERIFY(f.DBEdit1->isReadOnly());
        choose(&f, "DBComboBox1", "停用");
        click(&f, "button_save");
        QCOMPARE(prompts().texts(), QStringList{"该用户是系统管理员,不能被停用"});
        QCOMPARE(cell("SELECT STOP_RIGHT FROM SYS_USER_TABLE WHERE USE_ID = 'A01'"), QString("有效"));
        QVERIFY(!f.Query->isEditing());

        prompts().clear();
        f.button_delete->click();
        QCOMPARE(prompts().texts(), QStringList{"该用户是系统管理员，不能被删除"});
        clickItem(&f, "DBGrid1", "B02");
        prompts().clear();
        answerNext(false);
        click(&f, "button_delete");
        QCOMPARE(cell("SELECT COUNT(*) FROM SYS_USER_TABLE WHERE USE_ID = 'B02'"), QString("1"));
        QCOMPARE(cell("SELECT COUNT(*) FROM SYS_RIGHT_TABLE WHERE USE_ID = 'B02'"), QString("1"));
        answerNext(true);
        click(&f, "button_delete");
        QCOMPARE(cell("SELECT COUNT(*) FROM SYS_USER_TABLE WHERE USE_ID = 'B02'"), QString("0"));
        QCOMPARE(cell("SELECT COUNT(*) FROM SYS_RIGHT_TABLE WHERE USE_ID = 'B02'"), QString("0"));
    }

    // Closing removes every per-user row of users that are gone, the room-status
    // rights and the payment-plan prompt included, so a new user of the same id
    // inherits nothing; rows of existing users stay.
    void cleanUpOnClose_data() { addBackendRows(); }
    void cleanUpOnClose()
    {
        WindowDb db(currentBackend());
        seed();
        for (const char *user : {"B02", "GONE"}) {
            addRow(kDb, "SYS_USER_REGION_RIGHT_TABLE", {{"USE_ID", user}, {"REGION_RECORD_ID", "001"}});
            addRow(kDb, "SYS_USER_STATUS_RIGHT_TABLE", {{"USE_ID", user}, {"ROOM_STATUS_ID", "001"}});
            addRow(kDb, "SYS_PAY_DATE_PROMPT_TABLE", {{"USE_ID", user}, {"PAY_DATE_PROMPT", "是"}, {"PAY_DATE_PROMPT_DAY", 5}});
            addRow(kDb, "SYS_AWAKE_TABLE", {{"USE_ID", user}, {"NAME_ID", "启动事务提醒"}});
        }
        auto *f = new TUserForm;
        f->setAttribute(Qt::WA_DeleteOnClose);
        f->show();
        QVERIFY(f->close());
        for (const char *table : {"SYS_USER_REGION_RIGHT_TABLE", "SYS_USER_STATUS_RIGHT_TABLE", "SYS_PAY_DATE_PROMPT_TABLE",
                                  "SYS_AWAKE_TABLE"}) {
            QCOMPARE(cell(QString("SELECT COUNT(*) FROM %1 WHERE USE_ID = 'GONE'").arg(table)), QString("0"));
            QCOMPARE(cell(QString("SELECT COUNT(*) FROM %1 WHERE USE_ID = 'B02'").arg(table)), QString("1"));
        }
        QVERIFY(UserCleanupTables().contains("SYS_USER_STATUS_RIGHT_TABLE"));
        QVERIFY(UserCleanupTables().contains("SYS_PAY_DATE_PROMPT_TABLE"));
    }

    // Project rights: the top-level projects under the root; a user picked by
    // name gets a row, a second one for the same project is refused.
    void projectRights()
    {
        WindowDb db(Backend::SQLite);
        seed();
        TUserForm f;
        clickTab(&f, "PageControl1", "房产项目权限");
        QCOMPARE(f.TreeView1->rootNode()->text(0), QString("房产项目"));
        QCOMPARE(f.TreeView1->rootNode()->childCount(), 1);
        QTreeWidgetItem *project = f.TreeView1->rootNode()->child(0);
        QCOMPARE(project->text(0), QString("东城花园"));
        QCOMPARE(project->childCount(), 0);
        clickItem(&f, "TreeView1", "东城花园");
        QCOMPARE(f.Edit1->text(), QString("东城花园"));
        click(&f, "button_add");
        QVERIFY(f.QyRight->isEditing());
        QVERIFY(!f.TreeView1->isEnabled());
        typeInto(&f, "DBEditName2", "李");
        press(&f, Qt::Key_Return); // one match: taken without the list
        QCOMPARE(f.DBEditId2->text(), QString("B02"));
        QVERIFY(save(f));
        QCOMPARE(cell("SELECT USE_ID FROM SYS_USER_REGION_RIGHT_TABLE WHERE REGION_RECORD_ID = '001'"), QString("B02"));
        QCOMPARE(cell("SELECT CREATE_NAME FROM SYS_USER_REGION_RIGHT_TABLE WHERE REGION_RECORD_ID = '001'"), QString("管理员"));

        click(&f, "button_add");
        pickInList("B02");
        click(&f, "PickButton2");
        QCOMPARE(f.DBEditName2->text(), QString("李四"));
        QVERIFY(!save(f));
        QCOMPARE(prompts().last(), QString("该楼盘项目已有该用户权限记录,记录重复"));
        click(&f, "button_cancel");

        // The switch of the narrower rights.
        click(&f, "CheckBox1");
        QVERIFY(G().RegionRightsEnabled);
        QCOMPARE(ReadIdValue(kRegionRightsSetting), kYes);
    }

    // The status page lists the room statuses; a user that does not exist is refused.
    void statusRights()
    {
        WindowDb db(Backend::SQLite);
        seed();
        TUserForm f;
        clickTab(&f, "PageControl1", "房屋状态权限");
        QTreeWidgetItem *root = f.TreeView2->rootNode();
        QCOMPARE(root->text(0), QString("房屋状态"));
        QCOMPARE(root->childCount(), 3);
        clickItem(&f, "TreeView2", root->child(0)->text(0));
        click(&f, "button_add");
        pickInList("B02");
        click(&f, "PickButton3");
        typeInto(&f, "DBEditName3", "别人");
        QVERIFY(!save(f));
        QCOMPARE(prompts().last(), QString("用户资料数据库中无该名称或该编号的用户"));
        // The page cannot change while the row is edited.
        clickTab(&f, "PageControl1", "用户列表");
        QCOMPARE(f.PageControl1->currentIndex(), 3);
        click(&f, "button_cancel");
        clickTab(&f, "PageControl1", "用户列表");
        QCOMPARE(f.PageControl1->currentIndex(), 0);
    }

    // The user list printout: its title, columns and rows in id order.
    void printList()
    {
        WindowDb db(Backend::SQLite);
        seed();
        QString title;
        QStringList captions, rows;
        setListPreviewHook([&](const ListReport &report, const RowSource &data) {
            title = report.Title;
            for (const auto &c : report.Columns)
                captions << c.caption;
            for (int r = 0; r < data.rowCount(); ++r)
                rows << data.text(r, 0) + "|" + data.text(r, 1) + "|" + data.text(r, 2);
        });
        TUserForm f;
        click(&f, "button_print");
        setListPreviewHook({});
        QCOMPARE(title, QString("用户列表"));
        QCOMPARE(captions, (QStringList{"用户编号", "用户姓名", "用户状态", "备注", "建档日期"}));
        QCOMPARE(rows, (QStringList{"A01|管理员|有效", "B02|李四|有效"}));
    }

    // The real preview of the user list: its margins are set with the totals 20 and
    // 20 and kept for the report; its rows go to a spreadsheet.
    void printPreviewMarginsAndExport_data() { addBackendRows(); }
    void printPreviewMarginsAndExport()
    {
        WindowDb db(currentBackend());
        seed();
        QTemporaryDir dir;
        G().TempDir = dir.path();
        QString opened;
        TKQExcel::setOpener([&](const QString &path) {
            opened = path;
            return true;
        });
        TUserForm f;
        f.button_print->click();
        QPointer<TPrevForm> preview = f.findChild<TPrevForm *>();
        QVERIFY(preview);
        QVERIFY(QTest::qWaitForWindowExposed(preview));
        QVERIFY(preview->Button_Set->isVisible());
        QVERIFY(preview->Button_Excel->isVisible());

        QString bottomShown, rightShown;
        DialogRunner::push([&](QDialog *d) {
            auto *dlg = static_cast<TSetPrintForm *>(d);
            dlg->TopEdit->setText("5");
            dlg->LeftEdit->setText("8");
            bottomShown = dlg->BottomEdit->text();
            rightShown = dlg->RightEdit->text();
            dlg->OKButton->click();
            return dlg->result();
        });
        preview->Button_Set->click();
        QCOMPARE(bottomShown, QString("15"));
        QCOMPARE(rightShown, QString("12"));
        QCOMPARE(prompts().texts(), QStringList{"请关闭打印预览窗口后，再重新打开"});
        const QVariantList row = GetSQLValues(kDb, "SELECT TOP_MARGIN, BUTTOM_MARGIN, LEFT_MARGIN, RIGHT_MARGIN "
                                                   "FROM SYS_PRINT_TABLE WHERE PRINT_NAME = ?",
                                              {"UserForm.QuickRep1"}).toList();
        QCOMPARE(row.size(), 4);
        QCOMPARE(Decimal::fromVariant(row[0]), Decimal(5));
        QCOMPARE(Decimal::fromVariant(row[1]), Decimal(15));
        QCOMPARE(Decimal::fromVariant(row[2]), Decimal(8));
        QCOMPARE(Decimal::fromVariant(row[3]), Decimal(12));

        prompts().clear();
        preview->Button_Excel->click();
        TKQExcel::setOpener(nullptr);
        QVERIFY2(prompts().texts().isEmpty(), qPrintable(prompts().last()));
        const Workbook wb = Workbook::read(opened);
        QCOMPARE(wb.sheetName, QString("用户列表"));
        QStringList headings, firstRow;
        for (const QString col : {"A", "B", "C", "D", "E"}) {
            headings << wb.cells.value(col + "1").value;
            firstRow << wb.cells.value(col + "2").value;
        }
        QCOMPARE(headings, (QStringList{"用户编号", "用户姓名", "用户状态", "备注", "建档日期"}));
        QCOMPARE(firstRow.mid(0, 3), (QStringList{"A01", "管理员", "有效"}));
        QCOMPARE(wb.cells.value("A3").value, QString("B02"));
        preview->close();
        QTRY_VERIFY(preview.isNull());

        // The next preview starts with the stored margins.
        f.button_print->click();
        preview = f.findChild<TPrevForm *>();
        QVERIFY(preview && preview->Report);
        QCOMPARE(preview->Report->TopMargin, 5.0);
        QCOMPARE(preview->Report->RightMargin, 12.0);
        preview->close();
    }

    // Pictures of the users and the rights pages (written when VELMORA_SCREENSHOT_DIR is set).
    void pictures()
    {
        VELMORA_SKIP_WITHOUT_PICTURES();
        WindowDb db(Backend::SQLite);
        seed();
        test::addUser(kDb, "C03", "王五", "z", false);
        QApplication::setFont(QFont("WenQuanYi Micro Hei", 9));
        TUserForm f;
        f.resize(900, 560);
        showWindow(&f);
        clickItem(&f, "DBGrid1", "B02");
        screenshot(&f, "users");
        selectRights(f, "李四", "房产销售管理", "房产和客户资料录入编辑");
        click(&f, "CB3");
        QVERIFY(f.CB3->isChecked());
        screenshot(&f, "users_rights");
        clickTab(&f, "PageControl1", "房产项目权限");
        clickItem(&f, "TreeView1", "东城花园");
        screenshot(&f, "users_projects");
    }
};

VELMORA_TEST_MAIN(TestUserForm)
#include "tst_userform.moc"
