#include "WindowRequests.h"
#include "DataWindowFixture.h"
#include "TestSupport.h"
#include "KQAppUnit.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "KQMainUnit.h"
#include "MainFormUnit.h"
#include "SetAutoIDFormUnit.h"
#include "Settings.h"
#include "WindowKinds.h"
#include "WindowRegistry.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolBar>
#include <QToolButton>
#include <optional>

using namespace velmora;
using namespace velmora::test;

namespace {

// A stand-in for a window of a later subsystem: it keeps what the main window handed it.
class ChildStandIn : public QWidget, public TakesRequest<ChildWindowRequest> {
public:
    using QWidget::QWidget;
    // Keeps a copy of the request. An empty Taken afterwards means that the main window never
    // handed one over.
    void takeRequest(const ChildWindowRequest &r) override { Taken = r; }
    std::optional<ChildWindowRequest> Taken;
};

// The factory registered for most window kinds here. It sets no object name, yet openWindowList
// finds the window by its kind name, so whoever opens the window has to name it.
QWidget *standIn(QWidget *owner)
{
    auto *w = new ChildStandIn(owner);
    w->resize(300, 200);
    return w;
}

// Sets the current user directly, without the login dialog or a row in the user table. The id
// serves as the name too.
void logIn(const QString &id, bool admin)
{
    G().CurrentUserID = id;
    G().CurrentUserName = id;
    G().IsSystemUser = admin;
}

// Gives the captions in menu order, so comparing the list checks the order as well as the content.
QStringList menuItems(QMenu *m)
{
    QStringList out;
    for (QAction *a : m->actions())
        out << a->text();
    return out;
}

} // namespace

class TestMainForm : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TKQMain::setInstanceFolder(tempRoot()); }
    void init()
    {
        startWindowTest();
        // Entries left by an earlier test would enable commands that the next test expects to be
        // unavailable.
        for (const QString &k : WindowRegistry::kinds())
            WindowRegistry::remove(k);
        // The numbering options are the main window's own, part of every build of the program.
        WindowRegistry::add(kinds::SetAutoID, [](QWidget *o) -> QWidget * { return new TSetAutoIDForm(o); });
    }

    // The browse right decides; a refusal names the command exactly.
    void browseRightChecked_data() { addBackendRows(); }
    void browseRightChecked()
    {
        ScratchDb db(currentBackend());
        const QString n = db.name();
        createSchema(n);
        grant(n, "G001", 1, 5, false); // a rights row without the browse right
        // Both windows are registered so that a refusal can only come from the rights. A command
        // without a window does nothing and says nothing, as unavailableCommandsDisabled shows.
        WindowRegistry::add("SellRoomPictureForm", standIn);
        WindowRegistry::add("SellRoomMoneyForm", standIn);
        TMainForm main;
        logIn("G001", false);
        main.runCommand("房产销售销控图表资料");
        QCOMPARE(prompts().texts(), QStringList({"您没有在程序\"房产销售销控图表资料\"中的权限"}));
        // No rights row at all: the same refusal.
        main.runCommand("房产销售已收帐款查询");
        QCOMPARE(prompts().last(), QString("您没有在程序\"房产销售已收帐款查询\"中的权限"));
        QCOMPARE(main.manager()->openWindowCount(), 0);

        prompts().clear();
        // Sets the browse right in the existing row while the main window stays open. The next
        // command must succeed, so rights are read when a command runs and not just once at start.
        runSql(n, "UPDATE SYS_RIGHT_TABLE SET BROWSE_RIGHT = '是'");
        main.runCommand("房产销售销控图表资料");
        QVERIFY(prompts().texts().isEmpty());
        QCOMPARE(main.manager()->openWindowNames(), QStringList({"SellRoomPictureForm"}));
        QVERIFY(main.manager()->openWindow("SellRoomPictureForm")->isVisible());
        // ChildStandIn has no Q_OBJECT macro, so qobject_cast cannot be used for it.
        auto *child = dynamic_cast<ChildStandIn *>(main.manager()->openWindow("SellRoomPictureForm"));
        QVERIFY(child && child->Taken);
        QVERIFY(child->Taken->NotTopShow);
        main.manager()->openWindow("SellRoomPictureForm")->close();
        // The entry may go only after events have been handled, so the count is polled. The other
        // tests wait in the same way after closing a child.
        QTRY_COMPARE(main.manager()->openWindowCount(), 0);

        // A group or program missing from the rights tables is told.
        TUserRights r;
        // The manager is asked directly, because the commands in the menu do not name an unknown
        // group. The group is looked up first: here it is missing, while below the group exists
        // and only the program is missing.
        QVERIFY(!main.manager()->GetProgramRights("不存在的组", "x", r, "G001"));
        QCOMPARE(prompts().last(), QString("不存在的组程序组找不到"));
        QVERIFY(!main.manager()->CheckBrowseRight("房产销售管理", "没有的程序", "G001"));
        QCOMPARE(prompts().last(), QString("没有的程序程序找不到"));
    }

    // Commands whose window is not part of the program are disabled, not faked.
    void unavailableCommandsDisabled()
    {
        ScratchDb db(Backend::SQLite);
        createSchema(db.name());
        TMainForm main;
        // An administrator is used so that missing rights cannot be the reason for a disabled
        // command.
        logIn("A", true);
        for (const MenuCommand &c : mainMenuCommands()) {
            const QString caption = QString::fromUtf8(c.caption);
            // These need no window from a later subsystem: exit, connection settings and help work
            // without a registry entry, and init registers the numbering form. Everything else in
            // the command table must be disabled.
            if (c.open == OpenKind::Exit || QString::fromUtf8(c.kind) == "SetAutoIDForm" ||
                QString::fromUtf8(c.kind) == "ChangeConnectionSettings" || QString::fromUtf8(c.kind) == "Help")
                QVERIFY2(main.commandAction(caption)->isEnabled(), qPrintable(caption));
            else
                QVERIFY2(!main.commandAction(caption)->isEnabled(), qPrintable(caption));
        }
        QVERIFY(!main.findChild<QToolButton *>("ToolButton3")->isEnabled());
        // Running an unavailable command by its caption passes by the disabled menu item, and must
        // still open nothing and show no message.
        main.runCommand("房产销售已收帐款查询");
        QVERIFY(prompts().texts().isEmpty());
        QCOMPARE(main.manager()->openWindowCount(), 0);

        WindowRegistry::add("SellRoomMoneyForm", standIn);
        // A new registry entry reaches the menu and the tool buttons through this call.
        main.refreshCommands();
        QVERIFY(main.commandAction("房产销售已收帐款查询")->isEnabled());
        QVERIFY(main.findChild<QToolButton *>("ToolButton3")->isEnabled());
        // Hidden commands stay hidden.
        QVERIFY(!main.commandAction("设置输入法")->isVisible());
    }

    // The open-window list and its menu: entered, brought to the front, removed.
    void openWindowList_data() { addBackendRows(); }
    void openWindowList()
    {
        ScratchDb db(currentBackend());
        createSchema(db.name());
        WindowRegistry::add("MoneyAccrualCalculateForm", standIn);
        WindowRegistry::add("SellRoomMoneyForm", standIn);
        grant(db.name(), "U1", 1, 6);
        TMainForm main;
        logIn("U1", false);
        main.show();
        QMenu *open = main.manager()->openWindowMenu();
        QVERIFY(open);
        // With no child window open, the menu of open windows is hidden altogether.
        QVERIFY(!open->menuAction()->isVisible());

        main.runCommand("按揭贷款月供计算");
        main.findChild<QToolButton *>("ToolButton3")->click();
        // The manager names the later window first, while the menu below keeps the order of
        // opening.
        QCOMPARE(main.manager()->openWindowNames(), QStringList({"SellRoomMoneyForm", "MoneyAccrualCalculateForm"}));
        QCOMPARE(open->title(), QString("打开的窗口"));
        QVERIFY(open->menuAction()->isVisible());
        QCOMPARE(menuItems(open), QStringList({"按揭贷款月供计算", "房产销售已收帐款查询"}));

        // Choosing the older window's item brings it up again; no second window is made.
        QWidget *older = main.manager()->openWindow("MoneyAccrualCalculateForm");
        older->showMinimized();
        // The manager learns of the minimizing through events, so its record of what is visible
        // can lag behind the window.
        QTRY_VERIFY(!main.manager()->isEntryVisible("MoneyAccrualCalculateForm"));
        open->actions().first()->trigger();
        QVERIFY(!older->isMinimized());
        QTRY_VERIFY(main.manager()->isEntryVisible("MoneyAccrualCalculateForm"));
        QCOMPARE(main.manager()->openWindowCount(), 2);
        // Counted among the real top-level widgets, since a duplicate under the same name might
        // not show in the manager's own count.
        int calculators = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == "MoneyAccrualCalculateForm")
                ++calculators;
        QCOMPARE(calculators, 1);

        older->close();
        QTRY_COMPARE(main.manager()->openWindowCount(), 1);
        QCOMPARE(menuItems(open), QStringList({"房产销售已收帐款查询"}));
        // Reopening enters it again.
        main.runCommand("按揭贷款月供计算");
        // The calculator was first in the menu before; closed and opened again, it goes to the
        // end.
        QCOMPARE(menuItems(open), QStringList({"房产销售已收帐款查询", "按揭贷款月供计算"}));
        main.manager()->openWindow("MoneyAccrualCalculateForm")->close();
        main.manager()->openWindow("SellRoomMoneyForm")->close();
        QTRY_COMPARE(main.manager()->openWindowCount(), 0);
        QVERIFY(!open->menuAction()->isVisible());
        // The title is cleared along with the last entry and not merely hidden.
        QCOMPARE(open->title(), QString());

        // A window that went without any report is dropped at the next look-up.
        QWidget *bare = new QWidget;
        // Entered by hand, because a window opened by a command would report its own end. With the
        // event filter removed and the manager's signals blocked, the deletion passes unnoticed
        // and the look-up has to discover it.
        main.manager()->AddOpenWindow("GoneForm", bare, {}, "gone");
        bare->removeEventFilter(main.manager());
        main.manager()->blockSignals(true);
        delete bare;
        main.manager()->blockSignals(false);
        QVERIFY(!main.manager()->FindOpenWindow("GoneForm"));
        QCOMPARE(main.manager()->openWindowCount(), 0);
    }

    // The program does not end while a child window is open.
    void exitGuard()
    {
        ScratchDb db(Backend::SQLite);
        createSchema(db.name());
        WindowRegistry::add("MoneyAccrualCalculateForm", standIn);
        TMainForm main;
        logIn("A", true);
        main.show();
        main.runCommand("按揭贷款月供计算");
        // close() returns false when the window refuses the close event.
        QVERIFY(!main.close());
        QVERIFY(main.isVisible());
        QCOMPARE(prompts().texts(), QStringList({"请先关闭打开的全部子程序后,才能退出系统"}));
        // The exit button must meet the same guard as closing the window.
        main.findChild<QToolButton *>("ToolButton9")->click();
        QVERIFY(main.isVisible());
        main.manager()->openWindow("MoneyAccrualCalculateForm")->close();
        QTRY_COMPARE(main.manager()->openWindowCount(), 0);
        QVERIFY(main.close());
    }

    // Administrator-only commands and the commands that need every child window closed.
    void refusals()
    {
        ScratchDb db(Backend::SQLite);
        createSchema(db.name());
        int backups = 0;
        // A counter stands in for the backup, so the test can tell a command that ran from one
        // that was refused.
        TMainForm::registerCommand("BackupDatabase", [&](TMainForm *) { ++backups; });
        // Restoring must be available here, or the command would end silently before the
        // administrator check. The same holds for UserForm and its rights check.
        TMainForm::registerCommand("RestoreDatabase", [](TMainForm *) {});
        WindowRegistry::add("MoneyAccrualCalculateForm", standIn);
        WindowRegistry::add("UserForm", standIn);
        grant(db.name(), "U1", 4, 1);
        TMainForm main;
        logIn("U1", false);
        main.runCommand("数据恢复");
        main.runCommand("编号方式设置和修改");
        main.runCommand("用户管理");
        // The first two commands are refused for want of an administrator, the third for want of
        // the browse right, each with its own text.
        QCOMPARE(prompts().texts(), QStringList({"只有系统管理员才能有恢复数据库的权限", "只有系统管理员才能有设置修改编号方式的权限",
                                                 "您没有在程序\"人员管理\"中的权限"}));
        prompts().clear();
        main.runCommand("数据备份");
        QCOMPARE(backups, 1);
        main.runCommand("按揭贷款月供计算");
        main.runCommand("数据备份");
        // The count is still 1: with the calculator open, the second backup was stopped before its
        // handler ran.
        QCOMPARE(backups, 1);
        QCOMPARE(prompts().texts(), QStringList({"请先关闭其它的窗口"}));
        main.manager()->openWindow("MoneyAccrualCalculateForm")->close();
        QTRY_COMPARE(main.manager()->openWindowCount(), 0);
        // The handler holds a reference to the local counter and would outlive it. Left
        // registered, both commands would also count as available in later tests, since init
        // clears windows only.
        TMainForm::unregisterCommand("BackupDatabase");
        TMainForm::unregisterCommand("RestoreDatabase");
    }

    // The system menu's connection settings: enabled for a user with the right,
    // the dialog filled from the settings, its choice stored, the restart notice.
    void connectionSettingsFromMenu_data() { addBackendRows(); }
    void connectionSettingsFromMenu()
    {
        ScratchDb db(currentBackend());
        createSchema(db.name());
        grant(db.name(), "A", 4, 3);
        // U1 gets a rights row without the browse right, so the later refusal comes from that
        // right and not from a missing row.
        grant(db.name(), "U1", 4, 3, false);
        TMainForm main;
        logIn("A", true);
        // The dialog is filled from these globals, so they must be set before the command is
        // triggered.
        G().ServerName = "(local)";
        G().DBUser = "velmora";
        G().DBPassword = "";
        QAction *item = main.commandAction("数据库连接参数设置");
        QVERIFY(item->isEnabled());
        QStringList shown;
        // The fields are noted before the server name is changed; they show what the dialog was
        // given, not what the script typed.
        DialogRunner::push([&](QDialog *d) {
            shown << d->objectName() << d->findChild<QLineEdit *>("KQEdit1")->text()
                  << d->findChild<QLineEdit *>("KQEdit3")->text() << d->findChild<QLineEdit *>("KQEdit2")->text();
            d->findChild<QLineEdit *>("KQEdit1")->setText("db2:5433");
            d->findChild<QPushButton *>("Button_ok")->click();
            return d->result();
        });
        item->trigger();
        QCOMPARE(shown, (QStringList{"SetServerLinkForm", "(local)", "velmora", "5302716"}));
        QCOMPARE(prompts().texts(), QStringList{"必须重新运行程序，数据库联结参数才能改变"});
        QCOMPARE(Settings::readString("VelmoraServerName"), QString("db2:5433"));
        // The user name was left unchanged in the dialog and is stored all the same. It is read
        // back with readProtected, the server name with readString.
        QCOMPARE(Settings::readProtected("VelmoraFlag"), QString("velmora"));
        QCOMPARE(Settings::readProtected("VelmoraUser", "x"), QString());

        // Without the browse right the command is refused and the dialog never opens.
        prompts().clear();
        logIn("U1", false);
        // The item is still enabled for U1: the right is checked when the command runs, not when
        // the menu is drawn.
        item->trigger();
        QCOMPARE(prompts().texts(), QStringList{"您没有在程序\"数据库连接参数设置\"中的权限"});
    }

    // Tagged items are locked with nesting counts; their tiles then answer with a notice.
    void menuLocks()
    {
        ScratchDb db(Backend::SQLite);
        createSchema(db.name());
        // Both commands need a registered window. Without one they would be disabled from the
        // start, and the locks would change nothing visible.
        WindowRegistry::add("EdificeForm", standIn);
        WindowRegistry::add("EditRoomStatusForm", standIn);
        TMainForm main;
        logIn("A", true);
        QAction *reg = main.commandAction("房产和客户资料录入编辑");
        QToolButton *button = main.findChild<QToolButton *>("ToolButton2");
        QCOMPARE(reg->property("Tag").toInt(), 100);
        // References into the globals: SetMenuToolsEnabledA keeps the nesting count in them from
        // one call to the next.
        int &c0 = G().MenuLockCounters[0];
        int &c1 = G().MenuLockCounters[1];
        // Locked twice, so one unlock is not enough. The depth goes from 2 to 1 with the items
        // still disabled, and the second unlock brings it to 0 and enables them.
        SetMenuToolsEnabledA(main.toolBar(), main.menuBar(), false, c0, c1, false);
        SetMenuToolsEnabledA(main.toolBar(), main.menuBar(), false, c0, c1, false);
        QVERIFY(!reg->isEnabled() && !button->isEnabled());
        QVERIFY(!main.commandAction("房产状态颜色录入编辑")->isEnabled());
        main.refreshCommands(); // availability does not undo a lock
        QVERIFY(!reg->isEnabled());
        SetMenuToolsEnabledA(main.toolBar(), main.menuBar(), true, c0, c1, false);
        QVERIFY(!reg->isEnabled());
        QLabel *tile = nullptr;
        // The command property alone may not single out the picture of a tile, so the object name
        // has to begin with Image as well.
        for (QLabel *l : main.findChildren<QLabel *>())
            if (l->property("Command").toString() == "房产状态颜色录入编辑" && l->objectName().startsWith("Image"))
                tile = l;
        QVERIFY(tile);
        // The tile is a label and still takes the double click while its menu item is locked, so
        // it has to answer for itself.
        QTest::mouseDClick(tile, Qt::LeftButton);
        QCOMPARE(prompts().texts(), QStringList({"请先关闭打开的其它窗口"}));
        SetMenuToolsEnabledA(main.toolBar(), main.menuBar(), true, c0, c1, false);
        QVERIFY(reg->isEnabled() && button->isEnabled());
        QCOMPARE(c0, 0);
    }

    // Workstation numbers: taken at start, shared by one name, released at exit, restarted after 99.
    void workstationNumber_data() { addBackendRows(); }
    void workstationNumber()
    {
        ScratchDb db(currentBackend());
        const QString n = db.name();
        createSchema(n);
        // Another machine holds number 7, so this one gets the next, 8.
        addRow(n, "KQ_COMPUTER_ID_TABLE", {{"COMPUTER_NAME", "OTHER"}, {"COMPUTER_ID", 7}});
        {
            // The braces set the life of the main window: its constructor takes the number and its
            // destructor gives it back.
            TMainForm main;
            QCOMPARE(G().ComputerID, QString("8"));
            QCOMPARE(GetSQLValueStr(n, "SELECT COMPUTER_ID FROM KQ_COMPUTER_ID_TABLE WHERE COMPUTER_NAME = ?",
                                    {GetComputerNameStr()}), QString("8"));
        }
        // What remains is the row of OTHER; a window removes only its own.
        QCOMPARE(countRows(n, "SELECT COUNT(*) FROM KQ_COMPUTER_ID_TABLE"), 1);
        // A row left by a crash is taken again as it is.
        addRow(n, "KQ_COMPUTER_ID_TABLE", {{"COMPUTER_NAME", GetComputerNameStr()}, {"COMPUTER_ID", 42}});
        {
            TMainForm main;
            QCOMPARE(G().ComputerID, QString("42"));
            // Two rows, OTHER and this machine: the leftover was reused and no second one added.
            QCOMPARE(countRows(n, "SELECT COUNT(*) FROM KQ_COMPUTER_ID_TABLE"), 2);
        }
        QCOMPARE(countRows(n, "SELECT COUNT(*) FROM KQ_COMPUTER_ID_TABLE"), 1);
        // Number 100 empties the table and starts at 1.
        runSql(n, "UPDATE KQ_COMPUTER_ID_TABLE SET COMPUTER_ID = 99");
        {
            TMainForm main;
            QCOMPARE(G().ComputerID, QString("1"));
            QCOMPARE(countRows(n, "SELECT COUNT(*) FROM KQ_COMPUTER_ID_TABLE"), 1);
        }
        QCOMPARE(countRows(n, "SELECT COUNT(*) FROM KQ_COMPUTER_ID_TABLE"), 0);
    }

    // A second copy tells the user, asks the first to come up, skips the login and
    // neither takes nor frees a workstation number.
    void secondInstance()
    {
        ScratchDb db(Backend::SQLite);
        const QString n = db.name();
        createSchema(n);
        addUser(n, "A", "a", "a", true);
        TMainForm first;
        first.show();
        // Minimized so that coming up again can be seen at the end.
        first.showMinimized();
        QVERIFY(!first.isTerminating());
        // Must be listening before the second window exists, because that window sends the
        // request.
        QSignalSpy raised(first.manager(), &TKQMain::activationRequested);
        {
            TMainForm second;
            QVERIFY(second.isTerminating());
            QCOMPARE(prompts().texts(), QStringList({"程序已经运行"}));
            // If the login were shown, this script would accept it. LogonOrEnrol returning false
            // thus shows that the dialog was skipped.
            DialogRunner::push([](QDialog *) { return int(QDialog::Accepted); });
            QVERIFY(!second.LogonOrEnrol());
            // The request arrives through the event loop; wait() runs the loop for up to five
            // seconds.
            QVERIFY(raised.wait(5000));
            QCOMPARE(countRows(n, "SELECT COUNT(*) FROM KQ_COMPUTER_ID_TABLE"), 1);
        }
        // The second window is gone by now, and the first one's row must have survived it.
        QCOMPARE(countRows(n, "SELECT COUNT(*) FROM KQ_COMPUTER_ID_TABLE"), 1);
        QVERIFY(!first.isMinimized());
        // Drops the script that was not used, so that it cannot answer a dialog in a later test.
        DialogRunner::clear();
    }

    // The statements of every start run on each creation; their failures stay silent.
    void everyStartStatements()
    {
        ScratchDb db(Backend::SQLite);
        createSchema(db.name());
        // The function is kept for the whole class and called at each creation, so it must be set
        // before the main window is built.
        TMainForm::setEveryStartStatements([](const Dialect &) {
            return QStringList{"CREATE TABLE KQ_INTO_ROOM_FIELD_TABLE (TABLE_FIELD_NAME VARCHAR(30) NOT NULL, "
                               "EXCEL_FIELD_NAME VARCHAR(30) NOT NULL, FIELD_ORDER INTEGER NULL, "
                               "CONSTRAINT PK_KQ_INTO_ROOM_FIELD_TABLE PRIMARY KEY (TABLE_FIELD_NAME))"};
        });
        { TMainForm main; }
        // The table is there, so the statement did run. The second creation runs it again and
        // fails because the table exists, which must bring up no message.
        QCOMPARE(GetSQLValueStr(db.name(), DbRegistry::dialect(db.name()).tableExistsSql(), {"KQ_INTO_ROOM_FIELD_TABLE"}),
                 QString("1"));
        { TMainForm main; }
        QVERIFY(prompts().texts().isEmpty());
        // Without this reset, later main windows would run the statement too.
        TMainForm::setEveryStartStatements({});
    }

    // Values read at creation; nothing in the current folder is deleted.
    void creationValues()
    {
        ScratchDb db(Backend::SQLite);
        const QString n = db.name();
        createSchema(n);
        addRow(n, "SYS_COMPANY_TABLE", {{"COMPANY_ID", "G001"}, {"PRIOR_ID", "G002"}, {"COMPANY_NAME", "华夏置业"}});
        addRow(n, "SYS_ID_TABLE", {{"NAME_ID", "房产项目管理"}, {"AUTO_ID", "是"}});
        addRow(n, "SYS_EMPLOYEE_FIELD_TABLE", {{"FIELD_NAME", "EMPLOYEE_ID"}, {"FIELD_DISPLAY_NAME", "工号"}});
        QFile leftover(QDir::current().filePath("velmora_keep_me.DB"));
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.close();
        TMainForm main;
        QVERIFY(QFile::exists(leftover.fileName()));
        // Removed before the remaining checks, so that a failure among them does not leave the
        // file behind.
        QFile::remove(leftover.fileName());
        QCOMPARE(G().CompanyName, QString("华夏置业"));
        QVERIFY(G().RegionRightsEnabled);
        QVERIFY(!G().AccountingMoneyFormat);
        // The row added above replaces the caption of EMPLOYEE_ID. None was added for
        // EMPLOYEE_NAME, which shows 员工姓名.
        QCOMPARE(G().EmployeeFieldCaption.value("EMPLOYEE_ID"), QString("工号"));
        QCOMPARE(G().EmployeeFieldCaption.value("EMPLOYEE_NAME"), QString("员工姓名"));
        QCOMPARE(G().TempDir, privateTempFolder());
        QCOMPARE(main.findChild<QLabel *>("StatusPanel1")->text(), QDate::currentDate().toString("yyyy年MM月dd日"));
        QCOMPARE(main.menuBar()->actions().size(), 6);
        // One manager per main window.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, TKQMain extra(&main));
        QCOMPARE(main.findChildren<TKQMain *>().size(), 1);
        logIn("U", false);
        main.show();
        // The title is the company name with the program's name joined on. It may be set only
        // after the window shows, so it is polled.
        QTRY_COMPARE(main.windowTitle(), QString("华夏置业Tessaly"));
        QCOMPARE(main.currentPage(), 1);
    }

    // A work window sized by the main window's client size, as the register sizes itself, and
    // placed by the child-window helper leaves the status line (product line and date) visible.
    void workWindowClearsStatusLine()
    {
        ScratchDb db(Backend::SQLite);
        createSchema(db.name());
        TMainForm main;
        logIn("A", false);
        main.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        TKQAppForm work;
        // The globals are read after the maximized window is exposed, so that they can hold its
        // final size.
        work.setFixedSize(G().MainClientWidth - 10, G().MainClientHeight - 35);
        work.KQChild->ShowChildForm(1);
        QVERIFY(QTest::qWaitForWindowExposed(&work));
        const QWidget *status = main.findChild<QLabel *>("StatusPanel1")->parentWidget();
        // Changed to screen coordinates, which is what frameGeometry() of the work window uses.
        const int statusTop = status->mapToGlobal(QPoint(0, 0)).y();
        // bottom() is the last row the frame covers, top plus height less one. A frame from 100
        // with height 500 ends at 599 and clears a status line at 600.
        QVERIFY2(work.frameGeometry().bottom() < statusTop,
                 qPrintable(QString("%1 >= %2").arg(work.frameGeometry().bottom()).arg(statusTop)));
        QVERIFY(work.frameGeometry().top() >= main.geometry().top());
        const QString dir = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
        if (!dir.isEmpty()) { // the work window drawn over the main window, as the screen shows them
            QPixmap both = main.grab();
            QPainter p(&both);
            // Both positions are on the screen; their difference is the place of the work window
            // inside the picture of the main window.
            p.drawPixmap(work.geometry().topLeft() - main.geometry().topLeft(), work.grab());
            // The painter must let go of the pixmap before it is saved.
            p.end();
            QVERIFY(both.save(QDir(dir).filePath("MainForm-workWindow.png")));
        }
    }

    // A picture of the main window, for a look at it (VELMORA_SCREENSHOT names the file).
    void screenshot()
    {
        const QString path = qEnvironmentVariable("VELMORA_SCREENSHOT");
        if (path.isEmpty())
            QSKIP("VELMORA_SCREENSHOT not set");
        ScratchDb db(Backend::SQLite);
        createSchema(db.name());
        addRow(db.name(), "SYS_COMPANY_TABLE", {{"COMPANY_ID", "G001"}, {"PRIOR_ID", "G002"}, {"COMPANY_NAME", "华夏置业"}});
        // Gives the Chinese captions a font that has their characters. If the file is missing the
        // call only returns -1 and the picture is made with another font.
        QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");
        QApplication::setFont(QFont("WenQuanYi Micro Hei", 9));
        // Registered so that their commands appear enabled in the picture.
        for (const char *k : {"EdificeForm", "SellRoomPictureForm", "SellRoomMoneyForm", "SellClientOughtMoneyForm",
                              "ClientAwakeForm", "MoneyAccrualCalculateForm"})
            WindowRegistry::add(k, standIn);
        TMainForm main;
        logIn("A", false);
        main.resize(1024, 740);
        main.show();
        // Waits for the title, so that the picture is not taken before the window has finished
        // starting.
        QTRY_COMPARE(main.windowTitle(), QString("华夏置业Tessaly"));
        QVERIFY(main.grab().save(path));
    }
};

VELMORA_TEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
