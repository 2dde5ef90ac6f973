/*
 * Runs the first-start setup and reads back what it leaves in the database, the settings and the
 * globals. EnrolInput holds a complete valid form; fill() puts it into the setup dialog, and
 * scriptSetup() queues the answers for that dialog and for the numbering options after it. The
 * schema has to exist before a form is built, and the scripts have to be queued before the code
 * that opens the dialogs, because that code waits for each dialog's result. Other tests call the
 * forms directly to check refused input, typing limits, the replacement of old rows and the
 * numbering options alone.
 */
#include "DefaultTemplates.h"
#include "DataWindowFixture.h"
#include "TestSupport.h"
#include "EnrolFormUnit.h"
#include "KQGlobalUnit.h"
#include "KQMainUnit.h"
#include "MainFormUnit.h"
#include "PasswordHash.h"
#include "SetAutoIDFormUnit.h"
#include "Settings.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QDir>
#include <QSignalSpy>

using namespace velmora;
using namespace velmora::test;

namespace {

// The defaults pass all the checks, so a test changes just the field it is about. The postcode and
// the user id are in lower case on purpose, because they are expected to be stored as AB1234 and
// ADM.
struct EnrolInput {
    QString company = "华夏置业";
    QString postcode = "ab1234";
    QString fax = "0571-1";
    QString phone = "0571-2";
    QString address = "西湖路1号";
    QString userId = "adm";
    QString userName = "管理员";
    QString password = "pw1";
    QString confirm = "pw1";
};

// The dialog must contain all nine edits under these names, as the pointers are used unchecked.
// setText() does not go through the keyboard, so a name too long to be typed can still be put in
// and reach the check behind the OK button.
void fill(QDialog *d, const EnrolInput &in)
{
    auto set = [d](const char *name, const QString &text) { d->findChild<QLineEdit *>(name)->setText(text); };
    set("KQEdit1", in.company);
    set("KQEdit6", in.postcode);
    set("KQEdit7", in.fax);
    set("KQEdit8", in.phone);
    set("KQEdit9", in.address);
    set("KQEdit4", in.userId);
    set("KQEdit5", in.userName);
    set("KQEdit2", in.password);
    set("KQEdit3", in.confirm);
}

// The setup's dialog, then the numbering options with the accounting format switched on.
void scriptSetup(const EnrolInput &in)
{
    // The input is captured by value, because the script runs after this function has returned and
    // callers pass a temporary.
    DialogRunner::push([in](QDialog *d) {
        fill(d, in);
        d->findChild<QPushButton *>("Button_Ok")->click();
        return d->result();
    });
    // Scripts are used in the order they were pushed, so this one has to come second.
    DialogRunner::push([](QDialog *d) {
        d->findChild<QCheckBox *>("CheckBox1")->setChecked(true);
        d->findChild<QPushButton *>("Button_Ok")->click();
        return d->result();
    });
}

} // namespace

class TestEnrol : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the first init(), so the folder and the template directory are set before
    // any window is built.
    void initTestCase()
    {
        TKQMain::setInstanceFolder(tempRoot());
        // The build installs the default templates beside the program (build/app/templates).
        qputenv("VELMORA_TEMPLATE_DIR", QDir(QCoreApplication::applicationDirPath() + "/../../app/templates")
                                            .absolutePath().toLocal8Bit());
    }
    void init() { startWindowTest(); }

    // A first run on a database whose users lost their administrator: the setup
    // writes the company, the administrator and its rights, and nobody else's
    // rights change; then the main window opens for the new administrator.
    void firstRunThenMainWindow_data() { addBackendRows(); }
    void firstRunThenMainWindow()
    {
        ScratchDb db(currentBackend());
        const QString n = db.name();
        createSchema(n);
        // The only user is not an administrator, and that makes the program run the setup instead
        // of the login.
        addUser(n, "U01", "业务员", "x", false);
        grant(n, "U01", 1, 5);
        // Browsing is refused in this row, so a setup that gave everyone full rights would show up
        // in the check on U01 below.
        grant(n, "U01", 2, 1, false);
        // A value left from earlier use, to see that the setup clears it.
        Settings::writeString("VelmoraImes", "old");

        TMainForm main;
        const QString computerId = G().ComputerID;
        QCOMPARE(computerId, QString("1"));
        scriptSetup(EnrolInput());
        QVERIFY(main.LogonOrEnrol());

        QCOMPARE(GetSQLValueStr(n, "SELECT COMPANY_NAME FROM SYS_COMPANY_TABLE WHERE COMPANY_ID = 'G001' AND PRIOR_ID = 'G002'"),
                 QString("华夏置业"));
        QCOMPARE(GetSQLValueStr(n, "SELECT COMPANY_POSTCODE FROM SYS_COMPANY_TABLE"), QString("AB1234"));
        QCOMPARE(GetSQLValueStr(n, "SELECT CREATE_NAME FROM SYS_COMPANY_TABLE"), QString("管理员"));
        // One row comes back as a list of four columns. The size is checked first, and a mismatch
        // ends the test, so the indexes below are in range.
        const QVariantList user = GetSQLValues(n, "SELECT USE_NAME, SYS_USER, STOP_RIGHT, USE_PASSWORD FROM SYS_USER_TABLE "
                                                  "WHERE USE_ID = 'ADM'").toList();
        QCOMPARE(user.size(), 4);
        QCOMPARE(user[0].toString(), QString("管理员"));
        QCOMPARE(user[1].toString(), QString("是"));
        QCOMPARE(user[2].toString(), QString("有效"));
        // The stored text must differ from the typed password and still be accepted by verify()
        // for it.
        QVERIFY(user[3].toString() != "pw1");
        QVERIFY(PasswordHash::verify(user[3].toString(), "pw1"));

        QCOMPARE(countRows(n, "SELECT COUNT(*) FROM SYS_RIGHT_TABLE WHERE USE_ID = 'ADM'"), 25);
        // The same 25 rows are counted again with all seven rights required, so the two counts
        // together show that none of the administrator's rows lacks a right.
        QCOMPARE(countRows(n, "SELECT COUNT(*) FROM SYS_RIGHT_TABLE WHERE USE_ID = 'ADM' AND ADD_RIGHT = '是' AND "
                              "EDIT_RIGHT = '是' AND DElETE_RIGHT = '是' AND BROWSE_RIGHT = '是' AND PRINT_RIGHT = '是' "
                              "AND VERIFY_RIGHT = '是' AND CURRENCY_RIGHT = '是'"), 25);
        QCOMPARE(countRows(n, "SELECT COUNT(*) FROM SYS_RIGHT_TABLE WHERE USE_ID = 'U01'"), 2);
        QCOMPARE(GetSQLValueStr(n, "SELECT BROWSE_RIGHT FROM SYS_RIGHT_TABLE WHERE USE_ID = 'U01' AND COMPOSE_ID = 2"),
                 QString("否"));

        // Numbering options as chosen.
        QCOMPARE(GetSQLValueStr(n, "SELECT AUTO_ID FROM SYS_ID_TABLE WHERE NAME_ID = '会计格式金额'"), QString("是"));
        // The boxes that were not ticked are written as 否, not left without a row.
        QCOMPARE(GetSQLValueStr(n, "SELECT AUTO_ID FROM SYS_ID_TABLE WHERE NAME_ID = '员工编号'"), QString("否"));
        QCOMPARE(GetSQLValueStr(n, "SELECT AUTO_ID FROM SYS_ID_TABLE WHERE NAME_ID = '显示代理房产资料'"), QString("否"));
        QVERIFY(G().AccountingMoneyFormat);

        QCOMPARE(G().CurrentUserID, QString("ADM"));
        QCOMPARE(G().CurrentUserName, QString("管理员"));
        QVERIFY(G().IsSystemUser);
        // The key must be there with an empty value. Had it been removed, the default "unset"
        // would come back.
        QCOMPARE(Settings::readString("VelmoraImes", "unset"), QString());
        // The whole list is compared, so this is the single message of the run, and it shows the
        // id in upper case.
        QCOMPARE(prompts().texts(), QStringList({"您的用户名称是：管理员\n用户编号是：ADM"}));
        // The default templates, from the files installed beside the program.
        QCOMPARE(countRows(n, "SELECT COUNT(*) FROM SYS_PRINT_NAME_TABLE"), int(DefaultTemplates().size()));

        // wait() counts signals that arrive while it is waiting, so firstShown has to come from
        // the event loop after show() has returned.
        QSignalSpy shown(&main, &TMainForm::firstShown);
        main.show();
        QVERIFY(shown.wait(5000));
        QCOMPARE(main.windowTitle(), QString("华夏置业Tessaly"));
        QCOMPARE(main.currentPage(), 3);
        // The computer number read after the window was built is 1, and it has to be registered
        // exactly once.
        QCOMPARE(countRows(n, "SELECT COUNT(*) FROM KQ_COMPUTER_ID_TABLE WHERE COMPUTER_ID = 1"), 1);
        main.close();
        QVERIFY(main.isHidden());
        // The next start finds an administrator and shows the login.
        DialogRunner::push([](QDialog *d) {
            // The script rejects the dialog if it is the login and gives -1 for any other. A
            // rejected login makes LogonOrEnrol() return false.
            return d->objectName() == "LogonForm" ? int(QDialog::Rejected) : -1;
        });
        QVERIFY(!main.LogonOrEnrol());
    }

    void refusedInput_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        QTest::newRow("company") << "company" << "必须输入公司名称";
        QTest::newRow("phone") << "phone" << "必须输入电话";
        QTest::newRow("address") << "address" << "必须输入地址";
        QTest::newRow("user id") << "userId" << "必须输入用户编号";
        QTest::newRow("user name") << "userName" << "必须输入用户姓名";
        QTest::newRow("password") << "password" << "必须输入用户口令";
        QTest::newRow("confirmation") << "confirm" << "必须确认用户口令";
        QTest::newRow("mismatch") << "mismatch" << "口令确认错误";
        // Six Chinese characters count as 12 bytes, two over the limit of ten.
        QTest::newRow("name over ten bytes") << "longName" << "用户姓名最多10个字节（一个汉字算两个字节）";
    }
    void refusedInput()
    {
        QFETCH(QString, field);
        QFETCH(QString, message);
        ScratchDb db(Backend::SQLite);
        createSchema(db.name());
        // Starts out valid and gets one wrong value, so exactly one message is expected and it can
        // be compared in full.
        EnrolInput in;
        // Blanks alone count as no input, for the company here and for the user id below.
        if (field == "company") in.company = "  ";
        if (field == "phone") in.phone = "";
        if (field == "address") in.address = "";
        if (field == "userId") in.userId = " ";
        if (field == "userName") in.userName = "";
        if (field == "password") in.password = "";
        if (field == "confirm") in.confirm = "";
        if (field == "mismatch") in.confirm = "pw2";
        if (field == "longName") in.userName = "张三李四王五";
        TEnrolForm form;
        // The dialog must stay open after a refusal, so the finished signal may not be sent at
        // all.
        QSignalSpy finished(&form, &QDialog::finished);
        fill(&form, in);
        form.Button_OkClick();
        QCOMPARE(finished.count(), 0);
        QCOMPARE(prompts().texts(), QStringList({message}));
        // All checks come before the first write: a refused form leaves neither a company nor a
        // user behind.
        QCOMPARE(countRows(db.name(), "SELECT COUNT(*) FROM SYS_COMPANY_TABLE"), 0);
        QCOMPARE(countRows(db.name(), "SELECT COUNT(*) FROM SYS_USER_TABLE"), 0);
    }

    // Typed input: ids and postcodes in upper case, a user name at most ten bytes.
    void typedLimits()
    {
        ScratchDb db(Backend::SQLite);
        createSchema(db.name());
        TEnrolForm form;
        auto *id = form.findChild<QLineEdit *>("KQEdit4");
        // Of the eight characters typed the first six are kept, in upper case.
        typeText(id, "ab12cdef");
        QCOMPARE(id->text(), QString("AB12CD"));
        auto *post = form.findChild<QLineEdit *>("KQEdit6");
        typeText(post, "hz310");
        QCOMPARE(post->text(), QString("HZ310"));
        auto *name = form.findChild<QLineEdit *>("KQEdit5");
        // The three Chinese characters take 6 bytes and "Admi" the other 4. The next letter would
        // be the eleventh byte, so "n12" is dropped.
        typeText(name, "管理员Admin12");
        QCOMPARE(name->text(), QString("管理员Admi"));
    }

    // A database that keeps its company row and a user of the typed id: both are
    // replaced, not duplicated, and that user's old rights go with it.
    void existingRowsReplaced_data() { addBackendRows(); }
    void existingRowsReplaced()
    {
        ScratchDb db(currentBackend());
        const QString n = db.name();
        createSchema(n);
        // Order 3 differs from the 1 that the setup writes, so the check below can tell a
        // rewritten row from the old one.
        addRow(n, "SYS_COMPANY_TABLE", {{"COMPANY_ID", "G001"}, {"PRIOR_ID", "G002"}, {"COMPANY_NAME", "旧公司"}, {"ORDER_ID", 3}});
        // The setup's input "adm" becomes ADM, so it meets this user's id.
        addUser(n, "ADM", "旧名", "old", false);
        grant(n, "ADM", 1, 5, false);
        scriptSetup(EnrolInput());
        TEnrolForm form;
        // exec() uses up the first script and leaves the second for the numbering options.
        QCOMPARE(DialogRunner::exec(&form), int(QDialog::Accepted)); // the first script is this dialog's
        QCOMPARE(countRows(n, "SELECT COUNT(*) FROM SYS_COMPANY_TABLE"), 1);
        QCOMPARE(GetSQLValueStr(n, "SELECT COMPANY_NAME FROM SYS_COMPANY_TABLE"), QString("华夏置业"));
        QCOMPARE(GetSQLValueStr(n, "SELECT ORDER_ID FROM SYS_COMPANY_TABLE"), QString("1"));
        QCOMPARE(countRows(n, "SELECT COUNT(*) FROM SYS_USER_TABLE"), 1);
        QCOMPARE(GetSQLValueStr(n, "SELECT USE_NAME FROM SYS_USER_TABLE"), QString("管理员"));
        // The old row for this same right had browsing refused, so 是 shows that it was replaced.
        QCOMPARE(GetSQLValueStr(n, "SELECT BROWSE_RIGHT FROM SYS_RIGHT_TABLE WHERE COMPOSE_ID = 1 AND PROGRAM_ID = 5"),
                 QString("是"));
    }

    // The numbering options on their own: shown from the settings, written only on OK.
    void numberingOptions_data() { addBackendRows(); }
    void numberingOptions()
    {
        ScratchDb db(currentBackend());
        const QString n = db.name();
        createSchema(n);
        {
            // The option table is empty here, and a missing row shows as an unticked box. Close
            // then drops the tick, and still no row is written.
            TSetAutoIDForm form;
            QVERIFY(!form.CheckBox1->isChecked() && !form.CheckBox2->isChecked() && !form.CheckBox3->isChecked());
            form.CheckBox3->setChecked(true);
            form.Button_Close->click();
            QCOMPARE(countRows(n, "SELECT COUNT(*) FROM SYS_ID_TABLE"), 0);
        }
        {
            TSetAutoIDForm form;
            form.CheckBox2->setChecked(true);
            form.CheckBox3->setChecked(true);
            form.Button_Ok->click();
            // OK writes a row for each of the three options, including the unticked one.
            QCOMPARE(countRows(n, "SELECT COUNT(*) FROM SYS_ID_TABLE"), 3);
            // The globals change at once, without a restart: CheckBox3 sets ShowAgentRooms, and
            // CheckBox1, left unticked, keeps the accounting format off.
            QVERIFY(G().ShowAgentRooms);
            QVERIFY(!G().AccountingMoneyFormat);
        }
        // A new form reads the options again, so its ticks come from the saved rows and not from
        // the form before it.
        TSetAutoIDForm again;
        QVERIFY(!again.CheckBox1->isChecked() && again.CheckBox2->isChecked() && again.CheckBox3->isChecked());
        again.CheckBox3->setChecked(false);
        again.Button_Ok->click();
        // Saving a second time changes the three rows and adds none.
        QCOMPARE(countRows(n, "SELECT COUNT(*) FROM SYS_ID_TABLE"), 3);
        QCOMPARE(GetSQLValueStr(n, "SELECT AUTO_ID FROM SYS_ID_TABLE WHERE NAME_ID = '显示代理房产资料'"), QString("否"));
        QVERIFY(!G().ShowAgentRooms);
    }
};

VELMORA_TEST_MAIN(TestEnrol)
#include "tst_enrol.moc"
