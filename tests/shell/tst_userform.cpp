// The users-and-rights window: users with their initial password, program
// rights written by the check boxes and read back as the windows read them,
// project and room-status rights, and the clean-up of deleted users' rows.
#include "AdminFixture.h"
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
    createSchema(kDb);
    addAdminUser(kDb, "A01", "管理员", "x", true);
    addAdminUser(kDb, "B02", "李四", "y", false);
    // A program that offers the browse right only.
    runSql(kDb, "INSERT INTO SYS_PROGRAM_TABLE (COMPOSE_ID, PROGRAM_ID, PROGRAM_NAME, ADD_RIGHT, EDIT_RIGHT, DElETE_RIGHT, "
                "BROWSE_RIGHT, PRINT_RIGHT, VERIFY_RIGHT, CURRENCY_RIGHT) VALUES (4, 9, '只能浏览', '否', '否', '否', '是', "
                "'否', '否', '否')");
    runSql(kDb, "INSERT INTO KQ_REGION_TABLE (REGION_RECORD_ID, PRIOR_ID, REGION_NAME, ORDER_ID) VALUES ('001', 'G001', "
                "'东城花园', 1)");
    G().CurrentUserID = "A01";
    G().CurrentUserName = "管理员";
    G().IsSystemUser = true;
}

QString cell(const QString &sql, const QVariantList &params = {}) { return GetSQLValueStr(kDb, sql, params).trimmed(); }

// Selects user, group and program on the rights page as a user clicks them.
void selectRights(TUserForm &f, const QString &userName, const QString &group, const QString &program)
{
    f.PageControl1->setCurrentIndex(1);
    const auto users = f.ListBox1->findItems(userName, Qt::MatchExactly);
    QVERIFY(!users.isEmpty());
    f.ListBox1->setCurrentItem(users.first());
    f.ListBox1Click();
    f.ComboBox1->setCurrentIndex(f.ComboBox1->findText(group));
    const auto programs = f.ListBox2->findItems(program, Qt::MatchExactly);
    QVERIFY(!programs.isEmpty());
    f.ListBox2->setCurrentItem(programs.first());
    f.ListBox2Click();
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

// Types text (Chinese included) key by key.
void typeText(QWidget *w, const QString &text)
{
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// The save button; true when the record of the page was written.
bool save(TUserForm &f)
{
    TKQQuery *q = f.currentQuery();
    if (!q || !q->isEditing())
        return false;
    f.button_save->click();
    return !q->isEditing() && q->Saved;
}

} // namespace

class TestUserForm : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { PasswordHash::setCost(PasswordHash::Cost::Minimum); }
    void init()
    {
        prompts().clear();
        DialogRunner::clear();
        resetGlobals();
        Settings::remove(kInitialPasswordValue);
    }

    // Checking " 审核" writes the verify right and the implied browse right;
    // the window of that program then has exactly those rights.
    void rightsWrittenAndReadBack_data() { addBackendRows(); }
    void rightsWrittenAndReadBack()
    {
        ScratchDb db(currentBackend());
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
        ScratchDb db(Backend::SQLite);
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
        ScratchDb db(Backend::SQLite);
        seed();
        TUserForm f;
        f.PageControl1->setCurrentIndex(1);
        f.ComboBox1->setCurrentIndex(0);
        f.ListBox2->setCurrentRow(0);
        f.ListBox2Click();
        QVERIFY(!f.Panel2->isEnabled());
        f.CB2->click();
        QCOMPARE(cell("SELECT COUNT(*) FROM SYS_RIGHT_TABLE"), QString("0"));
    }

    // A new user: id upper case, the initial password of the settings stored
    // as a hash and shown once; duplicates refused.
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
        ScratchDb db(Backend::SQLite);
        seed();
        if (!setting.isEmpty())
            Settings::writeProtected(kInitialPasswordValue, setting);
        TUserForm f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        f.button_add->click();
        QTest::keyClicks(f.DBEdit1, "c03xyz9");
        QCOMPARE(f.DBEdit1->text(), QString("C03XYZ"));
        typeText(f.DBEdit2, "王五王五王五"); // ten bytes at most
        QCOMPARE(f.DBEdit2->text(), QString("王五王五王"));
        f.button_save->click();
        QCOMPARE(prompts().texts(), QStringList{"新用户的口令是: " + password + " "});
        const QString hash = cell("SELECT USE_PASSWORD FROM SYS_USER_TABLE WHERE USE_ID = 'C03XYZ'");
        QVERIFY(PasswordHash::verify(hash, password));
        QVERIFY(hash != password);
        QCOMPARE(cell("SELECT USE_NAME || STOP_RIGHT || SYS_USER || CREATE_NAME FROM SYS_USER_TABLE WHERE USE_ID = 'C03XYZ'"),
                 QString("王五王五王有效否管理员"));
        QCOMPARE(f.ListBox1->count(), 3);

        prompts().clear();
        f.button_add->click();
        QTest::keyClicks(f.DBEdit1, "b02");
        typeText(f.DBEdit2, "新人");
        f.button_save->click();
        QCOMPARE(prompts().texts(), QStringList{"用户编号重复"});
        QCOMPARE(f.Query->state(), DatasetState::Insert);
        f.DBEdit1->clear();
        QTest::keyClicks(f.DBEdit1, "d04");
        f.DBEdit2->clear();
        typeText(f.DBEdit2, "李四");
        prompts().clear();
        f.button_save->click();
        QCOMPARE(prompts().texts(), QStringList{"用户名称重复"});
        f.button_cancel->click();
        QCOMPARE(cell("SELECT COUNT(*) FROM SYS_USER_TABLE"), QString("3"));
    }

    // Administrators cannot be stopped or deleted; a refused confirmation deletes nothing.
    void administratorAndDelete()
    {
        ScratchDb db(Backend::SQLite);
        seed();
        runSql(kDb, "INSERT INTO SYS_RIGHT_TABLE (USE_ID, COMPOSE_ID, PROGRAM_ID, BROWSE_RIGHT) VALUES ('B02', 1, 1, '是')");
        TUserForm f;
        QVERIFY(f.Query->locate("USE_ID", "A01"));
        f.button_edit->click();
        QVERIFY(f.DBEdit1->isReadOnly());
        f.DBComboBox1->setCurrentIndex(f.DBComboBox1->findText("停用"));
        f.button_save->click();
        QCOMPARE(prompts().texts(), QStringList{"该用户是系统管理员,不能被停用"});
        QCOMPARE(cell("SELECT STOP_RIGHT FROM SYS_USER_TABLE WHERE USE_ID = 'A01'"), QString("有效"));
        QVERIFY(!f.Query->isEditing());

        prompts().clear();
        f.button_delete->click();
        QCOMPARE(prompts().texts(), QStringList{"该用户是系统管理员，不能被删除"});
        QVERIFY(f.Query->locate("USE_ID", "B02"));
        prompts().clear();
        prompts().answer(false);
        f.button_delete->click();
        QCOMPARE(cell("SELECT COUNT(*) FROM SYS_USER_TABLE WHERE USE_ID = 'B02'"), QString("1"));
        QCOMPARE(cell("SELECT COUNT(*) FROM SYS_RIGHT_TABLE WHERE USE_ID = 'B02'"), QString("1"));
        prompts().answer(true);
        f.button_delete->click();
        QCOMPARE(cell("SELECT COUNT(*) FROM SYS_USER_TABLE WHERE USE_ID = 'B02'"), QString("0"));
        QCOMPARE(cell("SELECT COUNT(*) FROM SYS_RIGHT_TABLE WHERE USE_ID = 'B02'"), QString("0"));
    }

    // Closing removes every per-user row of users that are gone, the room-status
    // rights and the payment-plan prompt included, so a new user of the same id
    // inherits nothing; rows of existing users stay.
    void cleanUpOnClose_data() { addBackendRows(); }
    void cleanUpOnClose()
    {
        ScratchDb db(currentBackend());
        seed();
        for (const char *user : {"B02", "GONE"}) {
            runSql(kDb, "INSERT INTO SYS_USER_REGION_RIGHT_TABLE (USE_ID, REGION_RECORD_ID) VALUES (?, '001')", {user});
            runSql(kDb, "INSERT INTO SYS_USER_STATUS_RIGHT_TABLE (USE_ID, ROOM_STATUS_ID) VALUES (?, '001')", {user});
            runSql(kDb, "INSERT INTO SYS_PAY_DATE_PROMPT_TABLE (USE_ID, PAY_DATE_PROMPT, PAY_DATE_PROMPT_DAY) VALUES (?, '是', 5)",
                   {user});
            runSql(kDb, "INSERT INTO SYS_AWAKE_TABLE (USE_ID, NAME_ID) VALUES (?, '启动事务提醒')", {user});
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

    // Project rights: the root refuses adding; a user picked by name gets a row,
    // a second one for the same project is refused.
    void projectRights()
    {
        ScratchDb db(Backend::SQLite);
        seed();
        TUserForm f;
        f.PageControl1->setCurrentIndex(2);
        QCOMPARE(f.TreeView1->rootNode()->text(0), QString("房产项目"));
        QCOMPARE(f.TreeView1->rootNode()->childCount(), 1);
        f.button_add->click();
        QCOMPARE(prompts().texts(), QStringList{"必须选择一个房产项目节点"});
        QVERIFY(!f.QyRight->isEditing());

        QTreeWidgetItem *project = f.TreeView1->rootNode()->child(0);
        QCOMPARE(project->text(0), QString("东城花园"));
        QCOMPARE(project->childCount(), 0);
        f.TreeView1->setCurrentItem(project);
        QCOMPARE(f.Edit1->text(), QString("东城花园"));
        prompts().clear();
        f.button_add->click();
        QVERIFY(f.QyRight->isEditing());
        QVERIFY(!f.TreeView1->isEnabled());
        f.DBEditName2->setText("李");
        f.pickUser(false, true); // one match: taken without the list
        QCOMPARE(f.QyRight->fieldByName("USE_ID")->asString(), QString("B02"));
        QVERIFY(save(f));
        QCOMPARE(cell("SELECT USE_ID FROM SYS_USER_REGION_RIGHT_TABLE WHERE REGION_RECORD_ID = '001'"), QString("B02"));
        QCOMPARE(cell("SELECT CREATE_NAME FROM SYS_USER_REGION_RIGHT_TABLE WHERE REGION_RECORD_ID = '001'"), QString("管理员"));

        f.button_add->click();
        DialogRunner::push([](QDialog *d) {
            auto *picker = static_cast<TSelectForm *>(d);
            picker->Query_Select->locate("USE_ID", "B02");
            return int(QDialog::Accepted);
        });
        f.pickUser(false, false);
        QCOMPARE(f.QyRight->fieldByName("USE_NAME")->asString(), QString("李四"));
        QVERIFY(!save(f));
        QCOMPARE(prompts().last(), QString("该楼盘项目已有该用户权限记录,记录重复"));
        f.button_cancel->click();

        // The switch of the narrower rights.
        f.CheckBox1->click();
        QVERIFY(G().RegionRightsEnabled);
        QCOMPARE(ReadIdValue(kRegionRightsSetting), kYes);
    }

    // The status page lists the room statuses; a user that does not exist is refused.
    void statusRights()
    {
        ScratchDb db(Backend::SQLite);
        seed();
        TUserForm f;
        f.PageControl1->setCurrentIndex(3);
        QTreeWidgetItem *root = f.TreeView2->rootNode();
        QCOMPARE(root->text(0), QString("房屋状态"));
        QCOMPARE(root->childCount(), 3);
        f.TreeView2->setCurrentItem(root->child(0));
        f.button_add->click();
        f.QyStatusRight->fieldByName("USE_ID")->setAsString("B02");
        f.QyStatusRight->fieldByName("USE_NAME")->setAsString("别人");
        QVERIFY(!save(f));
        QCOMPARE(prompts().last(), QString("用户资料数据库中无该名称或该编号的用户"));
        // The page cannot change while the row is edited.
        f.PageControl1->setCurrentIndex(0);
        QCOMPARE(f.PageControl1->currentIndex(), 3);
        f.button_cancel->click();
        f.PageControl1->setCurrentIndex(0);
        QCOMPARE(f.PageControl1->currentIndex(), 0);
    }

    // The user list printout: its title, columns and rows in id order.
    void printList()
    {
        ScratchDb db(Backend::SQLite);
        seed();
        QString title;
        QStringList captions, rows;
        setListPreviewHook([&](const TKQListReport &report, const TKQRowSource &data) {
            title = report.Title;
            for (const auto &c : report.Columns)
                captions << c.caption;
            for (int r = 0; r < data.rowCount(); ++r)
                rows << data.text(r, 0) + "|" + data.text(r, 1) + "|" + data.text(r, 2);
        });
        TUserForm f;
        f.button_print->click();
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
        ScratchDb db(currentBackend());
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

    void screenshot()
    {
        ScratchDb db(Backend::SQLite);
        seed();
        addAdminUser(kDb, "C03", "王五", "z", false);
        QApplication::setFont(QFont("WenQuanYi Micro Hei", 9));
        TUserForm f;
        f.resize(900, 560);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QVERIFY(f.Query->locate("USE_ID", "B02"));
        QTest::qWait(50);
        QVERIFY(f.grab().save("/tmp/users.png"));
        selectRights(f, "李四", "房产销售管理", "房产和客户资料录入编辑");
        f.CB3->click();
        QTest::qWait(50);
        QVERIFY(f.grab().save("/tmp/users_rights.png"));
    }
};

VELMORA_TEST_MAIN(TestUserForm)
#include "tst_userform.moc"
