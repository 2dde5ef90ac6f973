// The program's help: the window opens at the topic of each number the windows
// set (the main window's page for an unknown one), every topic file is there,
// the search finds text across topics, and F1 in a work window opens the help at
// that window's topic.
#include "HelpFormUnit.h"
#include "KQAppUnit.h"
#include "KQGlobalUnit.h"
#include "MainFormUnit.h"
#include "DataWindowFixture.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

using namespace velmora;
using namespace velmora::test;

class TestEmployeeHelp : public QObject {
    Q_OBJECT
private slots:
    void init() { startWindowTest(); }
    void cleanup()
    {
        if (THelpForm *h = OpenHelpForm())
            h->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void topicOfEachNumber_data()
    {
        QTest::addColumn<int>("context");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("heading");
        QTest::newRow("main window") << kHelpMainWindow << "index.html" << "主窗口";
        QTest::newRow("employee register") << kHelpEmployees << "employees.html" << "公司员工资料";
        QTest::newRow("register") << kHelpRegister << "register.html" << "房产和客户资料";
        QTest::newRow("room forms") << kHelpRoomForms << "roomforms.html" << "房产录入窗口和房产卡片";
        QTest::newRow("payments") << kHelpPayments << "payments.html" << "付款计划、收款和代办费用";
        QTest::newRow("printing") << kHelpPrinting << "printing.html" << "打印和报表模版";
        QTest::newRow("sales and statistics windows") << 22 << "chart.html" << "销控图表、帐款查询和统计";
        QTest::newRow("reminders") << kHelpReminders << "reminders.html" << "事务提醒";
        QTest::newRow("administration") << kHelpAdministration << "admin.html" << "系统管理";
        QTest::newRow("unknown number") << 999 << "index.html" << "主窗口";
    }
    void topicOfEachNumber()
    {
        QFETCH(int, context);
        QFETCH(QString, file);
        QFETCH(QString, heading);
        QVERIFY(QFile::exists(QDir(HelpFolder()).filePath(file)));
        THelpForm *h = ShowHelp(nullptr, context);
        QVERIFY(h && h->isVisible());
        QCOMPARE(h->currentFile(), file);
        QVERIFY(h->TextBrowser->toPlainText().startsWith(heading));
        QCOMPARE(h->ContentsList->currentItem()->text(), HelpTopicOf(context).Title);
        // One help window: asking again moves it to the new topic.
        QCOMPARE(ShowHelp(nullptr, kHelpMainWindow), h);
        QCOMPARE(h->currentFile(), QStringLiteral("index.html"));
    }

    void contentsAndSearch()
    {
        THelpForm *h = ShowHelp(nullptr, kHelpMainWindow);
        QCOMPARE(h->ContentsList->count(), int(HelpTopics().size()));
        h->ContentsList->setCurrentRow(7);
        QCOMPARE(h->currentFile(), QStringLiteral("employees.html"));
        QList<THelpTopic> found = h->Search(QStringLiteral("员工编号"));
        QVERIFY(!found.isEmpty());
        QCOMPARE(found.first().File, QStringLiteral("employees.html"));
        QVERIFY(h->Search(QStringLiteral("f12")).size() >= 1); // letters ignore case
        QVERIFY(h->Search(QStringLiteral("没有这样的文字")).isEmpty());
        h->SearchEdit->setText(QStringLiteral("备份"));
        h->SearchButton->click();
        QVERIFY(h->SearchResults->count() >= 1);
        emit h->SearchResults->itemActivated(h->SearchResults->item(0));
        QVERIFY(h->TextBrowser->toPlainText().contains(QStringLiteral("备份")));
        screenshot(h, "HelpForm");
    }

    // The main window's help command, at the topic of the active window.
    void mainWindowCommand()
    {
        ScratchDb db(Backend::SQLite);
        createSchema(db.name());
        TMainForm main;
        QVERIFY(main.commandAction(QStringLiteral("帮助"))->isEnabled());
        G().HelpContextID = kHelpRegister;
        main.runCommand(QStringLiteral("帮助"));
        QVERIFY(OpenHelpForm());
        QCOMPARE(OpenHelpForm()->currentFile(), QStringLiteral("register.html"));
    }

    // F1 in a work window opens the help at the topic the window stored.
    void f1InWorkWindow()
    {
        TKQAppForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        G().HelpContextID = kHelpEmployees;
        QTest::keyClick(&form, Qt::Key_F1);
        QVERIFY(OpenHelpForm());
        QCOMPARE(OpenHelpForm()->currentFile(), QStringLiteral("employees.html"));
    }
};

VELMORA_TEST_MAIN(TestEmployeeHelp)
#include "tst_employeehelp.moc"
