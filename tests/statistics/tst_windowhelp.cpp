// F1 in each work window, opened from the main menu as a user opens it, shows the
// help page about that window, and the window makes its topic the program's one.
#include "DataWindowFixture.h"
#include "HelpFormUnit.h"
#include "KQGlobalUnit.h"
#include "KQMainUnit.h"
#include "MainFormUnit.h"

#include <QApplication>
#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {
const QString kDb = QString::fromLatin1(kMainDatabaseName);
}

class TestWindowHelp : public QObject {
    Q_OBJECT
private slots:
    void init() { startWindowTest(); }
    // Qt Test runs this after every data row, even when a check failed and returned early, so a
    // help form left open by one row cannot satisfy the next row's checks.
    void cleanup()
    {
        // A window may ask fewer questions than the four answers queued for it; leftovers must not
        // reach the next row's dialogs.
        DialogRunner::clear();
        if (THelpForm *h = OpenHelpForm())
            h->close();
        // Objects released with deleteLater are destroyed here rather than at some later turn of
        // the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // QFETCH finds these columns by name and type, so a renamed or retyped column must be changed
    // in f1PerWindow() too.
    void f1PerWindow_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("context");
        QTest::addColumn<QString>("page");
        QTest::newRow("register") << "房产和客户资料录入编辑" << "EdificeForm" << kHelpRegister << "register.html";
        // The five sales windows share topic 22 and one page, so these rows cannot tell a mix-up
        // among them.
        QTest::newRow("sales control chart") << "房产销售销控图表资料" << "SellRoomPictureForm" << 22 << "chart.html";
        QTest::newRow("receipts query") << "房产销售已收帐款查询" << "SellRoomMoneyForm" << 22 << "chart.html";
        QTest::newRow("payment plan query") << "房产销售付款计划查询" << "SellClientOughtMoneyForm" << 22 << "chart.html";
        QTest::newRow("sales analysis chart") << "房产销售数据分析图表" << "SellRoomSumPictureForm" << 22 << "chart.html";
        QTest::newRow("sales statistics") << "房产销售数据统计报表" << "SellRoomSumForm" << 22 << "chart.html";
        QTest::newRow("reminder list") << "房产事务提醒资料管理" << "ClientAwakeForm" << kHelpReminders << "reminders.html";
        QTest::newRow("employee register") << "公司员工资料录入编辑" << "EmployeeForm" << 19 << "employees.html";
        QTest::newRow("decimal settings") << "金额小数位数及进位方式设置" << "DecimalForm" << kHelpAdministration
                                          << "admin.html";
    }
    void f1PerWindow()
    {
        QFETCH(QString, command);
        QFETCH(QString, window);
        QFETCH(int, context);
        QFETCH(QString, page);
        // Declared before the main window, so it is destroyed after it.
        WindowDb db(Backend::SQLite);
        addUser(kDb, "U01", "管理员", "-", true);
        const int programs[] = {11, 7, 4, 3}; // programs of the four groups
        // Groups count from 1 but the array from 0: group 2 reads programs[1] and gets programs 1
        // to 7. In all 25 grants are made.
        for (int compose = 1; compose <= 4; ++compose)
            for (int program = 1; program <= programs[compose - 1]; ++program)
                grant(kDb, "U01", compose, program, Grant{.add = true, .browse = true, .print = true});
        logIn(kDb, "U01");
        TMainForm main;
        main.show();
        // Activation is sent by hand, so the topic does not depend on the window system giving
        // focus. sendEvent does not take ownership, which lets one stack event serve every call.
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&main, &activate);
        QCOMPARE(G().HelpContextID, kHelpMainWindow);
        // Every question at opening (searches, sort orders) answered with Cancel.
        for (int i = 0; i < 4; ++i)
            DialogRunner::push([](QDialog *) { return int(QDialog::Rejected); });
        main.runCommand(command);
        QWidget *w = main.manager()->openWindow(window);
        QVERIFY2(w && w->isVisible(), qPrintable(prompts().texts().join('|')));
        QApplication::sendEvent(w, &activate);
        QCOMPARE(G().HelpContextID, context);
        // A real key press goes to the focused widget; the window itself stands in when none has
        // focus.
        QWidget *target = w->focusWidget() ? w->focusWidget() : w;
        QTest::keyClick(target, Qt::Key_F1);
        QVERIFY(OpenHelpForm());
        QCOMPARE(OpenHelpForm()->currentFile(), page);
        // Closed so that the last check does not read the page F1 opened.
        OpenHelpForm()->close();
        // The main window's help command shows the topic of the window last active.
        QApplication::sendEvent(&main, &activate);
        // The window comes after the main window, making it the last one activated before the
        // command runs.
        QApplication::sendEvent(w, &activate);
        main.runCommand(QStringLiteral("帮助"));
        QCOMPARE(OpenHelpForm()->currentFile(), page);
        w->close();
    }
};

VELMORA_TEST_MAIN(TestWindowHelp)
#include "tst_windowhelp.moc"
