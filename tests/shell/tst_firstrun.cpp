#include "ShellTestSupport.h"
#include "CreateDataBaseUnit.h"
#include "KQMainUnit.h"
#include "MainFormUnit.h"
#include "PasswordHash.h"
#include "StartUpUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

using namespace velmora;
using namespace velmora::test;

namespace {

// Ends the message loop as soon as the main window shows; counts the showings.
class QuitWhenMainShown : public QObject {
public:
    QuitWhenMainShown()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (qobject_cast<TMainForm *>(w) && w->isVisible() && !m_quitting) {
                    m_quitting = true;
                    ++shown;
                    QApplication::quit();
                }
        });
        m_timer.start(50);
    }
    int shown = 0;

private:
    QTimer m_timer;
    bool m_quitting = false;
};

void scriptFirstRunSetup()
{
    DialogRunner::push([](QDialog *d) {
        auto set = [d](const char *name, const QString &text) { d->findChild<QLineEdit *>(name)->setText(text); };
        set("KQEdit1", "华夏置业");
        set("KQEdit8", "0571-2");
        set("KQEdit9", "西湖路1号");
        set("KQEdit4", "adm");
        set("KQEdit5", "管理员");
        set("KQEdit2", "pw1");
        set("KQEdit3", "pw1");
        d->findChild<QPushButton *>("Button_Ok")->click();
        return d->result();
    });
    DialogRunner::push([](QDialog *d) {
        d->findChild<QPushButton *>("Button_Ok")->click();
        return d->result();
    });
}

} // namespace

// The program's whole path as a newcomer meets it: a first start that creates the
// database and runs the first-run setup into the main window, then a second start
// that asks for a login and ends after the fourth wrong try.
class TestFirstRun : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TKQMain::setInstanceFolder(tempRoot());
        InstallMainWindowStage();
    }

    void firstThenSecondStart_data() { addBackendRows(); }
    void firstThenSecondStart()
    {
        const StartTarget t = startTarget(currentBackend());
        prepareStart(t);
        prompts().answer(true); // create the database
        scriptFirstRunSetup();
        {
            QuitWhenMainShown quit;
            const StartupResult r = runStartup();
            QCOMPARE(int(r.end), int(StartupEnd::Finished));
            QCOMPARE(quit.shown, 1);
        }
        QCOMPARE(prompts().texts().first(), kMsgAskCreateDatabase + " ?");
        QVERIFY(prompts().contains("您的用户名称是：管理员\n用户编号是：ADM"));

        QVERIFY(connectDatabase("CHECK", targetDatabase(t)));
        QCOMPARE(catalogueTables("CHECK").size(), 120);
        const QString hash = GetSQLValueStr("CHECK", "SELECT USE_PASSWORD FROM SYS_USER_TABLE WHERE USE_ID = 'ADM'");
        QVERIFY(PasswordHash::verify(hash, "pw1"));
        // The workstation number went with the main window.
        QCOMPARE(rowCount("CHECK", "KQ_COMPUTER_ID_TABLE"), 0);
        DbRegistry::close("CHECK");

        // Second start: the database is there, the login refuses four wrong tries.
        DbRegistry::close(QString::fromLatin1(kMainDatabaseName));
        resetGlobals();
        prompts().clear();
        DialogRunner::clear();
        QStringList closedAfter;
        DialogRunner::push([&](QDialog *d) {
            if (d->objectName() != "LogonForm")
                return -1;
            for (const char *pw : {"a", "b", "c", "d"}) {
                QSignalSpy finished(d, &QDialog::finished);
                d->findChild<QComboBox *>("UserIDBox")->setEditText("adm");
                d->findChild<QLineEdit *>("PasswordEdit")->setText(QString::fromLatin1(pw));
                d->findChild<QPushButton *>("ButtonOK")->click();
                closedAfter << QString::number(finished.count());
            }
            return d->result();
        });
        {
            QuitWhenMainShown quit;
            const StartupResult r = runStartup();
            QCOMPARE(int(r.end), int(StartupEnd::Finished));
            QCOMPARE(quit.shown, 0);
        }
        QCOMPARE(closedAfter, QStringList({"0", "0", "0", "1"}));
        QCOMPARE(prompts().texts().last(), QString("您可能是非法的用户,不能登陆系统"));
        dropTargetDatabase(t);
    }
};

VELMORA_TEST_MAIN(TestFirstRun)
#include "tst_firstrun.moc"
