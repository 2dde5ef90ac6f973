/*
 * Logs in through the login dialog, by setting its fields directly or by sending real key events,
 * and checks how the dialog ends, what it says and which user lands in the shared G() globals.
 * Each test creates a scratch database and seeds it before the dialog is built, because the dialog
 * has its list of names as soon as it is constructed. seedUsers supplies the logins that the tests
 * rely on, among them a stopped user and a name that equals another user's id. Where the dialog is
 * opened by the main window, a script queued in DialogRunner beforehand does the typing.
 */
#include "DataWindowFixture.h"
#include "ErrorMapUnit.h"
#include "TestSupport.h"
#include "KQGlobalUnit.h"
#include "KQMainUnit.h"
#include "LogonFormUnit.h"
#include "MainFormUnit.h"
#include "Settings.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

using namespace velmora;
using namespace velmora::test;

namespace {

// Types a login into the dialog and presses OK; true when the dialog closed.
bool tryLogin(QDialog *d, const QString &login, const QString &password)
{
    // A new spy for each call starts at zero, so several tries on the same dialog are judged
    // separately.
    QSignalSpy finished(d, &QDialog::finished);
    auto *box = d->findChild<QComboBox *>("UserIDBox");
    box->setEditText(login);
    d->findChild<QLineEdit *>("PasswordEdit")->setText(password);
    // The click is handled before it returns, so the count below already shows whether the dialog
    // closed.
    d->findChild<QPushButton *>("ButtonOK")->click();
    return finished.count() > 0;
}

// Shows the dialog and types as a user does: the login, Enter, the password.
void typeLogin(TLogonForm &form, const QString &login, const QString &password)
{
    // Focus can only be checked in an active, exposed window, hence the waiting. A QVERIFY that
    // fails in here leaves this helper only, not the calling test.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QApplication::setActiveWindow(&form);
    auto *box = form.findChild<QComboBox *>("UserIDBox");
    // The line edit of an editable combo box hands its focus to the box, so the box is asked.
    QTRY_VERIFY(box->hasFocus());
    QTest::keyClicks(box->lineEdit(), login);
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    // Waiting here proves that Enter moved the focus; the keys below go straight to the edit and
    // would arrive without it.
    QTRY_VERIFY(form.PasswordEdit->hasFocus());
    QTest::keyClicks(form.PasswordEdit, password);
}

void seedUsers(const QString &db)
{
    createSchema(db);
    addUser(db, "A01", "张三", "secret", true);
    addUser(db, "B02", "Lisi", "pass2", false);
    addUser(db, "C03", "王五", "stopped", false, false);
    // One user's id is another user's name: the password decides.
    addUser(db, "D04", "B02", "other", false);
}

} // namespace

class TestLogon : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TKQMain::setInstanceFolder(tempRoot()); }
    // Qt Test runs this before every test and again before every data row.
    void init() { startWindowTest(); }

    void logsIn_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<bool>("admin");
        // There are five columns but four values a row: the helper puts the backend in first and
        // repeats the rows for each backend.
        addBackendTable([&](const BackendRow &row) {
            row("id") << "A01" << "secret" << "A01" << true;
            row("name") << "张三" << "secret" << "A01" << true;
            row("blanks ignored") << "  Lisi " << " pass2  " << "B02" << false;
            row("id case") << "a01" << "secret" << "A01" << true;
            // B02 is Lisi's id and also D04's name. With "pass2" the login gives B02, with "other"
            // it gives D04.
            row("id of one, name of another: first") << "B02" << "pass2" << "B02" << false;
            row("id of one, name of another: second") << "B02" << "other" << "D04" << false;
        });
    }
    void logsIn()
    {
        QFETCH(int, backend);
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(QString, userId);
        QFETCH(bool, admin);
        ScratchDb db{Backend(backend)};
        seedUsers(db.name());
        Settings::writeString("VelmoraImes", "拼音");
        TLogonForm form;
        QVERIFY(tryLogin(&form, login, password));
        // A closed dialog may also have been cancelled, so the result is checked as well.
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(G().CurrentUserID, userId);
        QCOMPARE(G().IsSystemUser, admin);
        // The input method name stored above must have reached the globals by the end of the
        // login.
        QCOMPARE(G().ImeName, QString("拼音"));
        QVERIFY(prompts().texts().isEmpty());
    }

    // Three wrong tries are told; the fourth ends the program.
    void threeWrongTriesThenEnd_data() { addBackendRows(); }
    void threeWrongTriesThenEnd()
    {
        ScratchDb db(currentBackend());
        seedUsers(db.name());
        TMainForm main;
        QStringList seen;
        // The script has to be queued before LogonOrEnrol opens the dialog. All four tries go to
        // that one dialog, which is what lets it count them.
        DialogRunner::push([&](QDialog *d) {
            // In turn: a wrong password, an unknown login, a stopped user with the right password,
            // and a right name whose password differs only in case.
            const QList<QPair<QString, QString>> tries = {
                {"A01", "wrong"}, {"nobody", "secret"}, {"王五", "stopped"}, {"张三", "Secret"}};
            for (int i = 0; i < tries.size(); ++i) {
                const bool closed = tryLogin(d, tries[i].first, tries[i].second);
                seen << QString::number(closed);
            }
            return d->result();
        });
        QVERIFY(!main.LogonOrEnrol());
        QCOMPARE(seen, QStringList({"0", "0", "0", "1"}));
        QCOMPARE(prompts().texts(), QStringList({"错误的用户编号或错误的口令", "错误的用户编号或错误的口令",
                                                 "错误的用户编号或错误的口令", "您可能是非法的用户,不能登陆系统"}));
        // No refused try may leave a user name behind in the globals.
        QCOMPARE(G().CurrentUserName, QString());
    }

    // A stopped user is not offered and cannot log in; cancel ends silently.
    void stoppedUserAndCancel_data() { addBackendRows(); }
    void stoppedUserAndCancel()
    {
        ScratchDb db(currentBackend());
        seedUsers(db.name());
        TLogonForm form;
        auto *box = form.findChild<QComboBox *>("UserIDBox");
        QStringList names;
        for (int i = 0; i < box->count(); ++i)
            names << box->itemText(i);
        // Sorting keeps the test independent of the list's order. B02 is D04's name here, not the
        // id of Lisi.
        names.sort();
        QCOMPARE(names, QStringList({"B02", "Lisi", "张三"}));
        QVERIFY(!tryLogin(&form, "C03", "stopped"));
        QCOMPARE(prompts().last(), QString("错误的用户编号或错误的口令"));
        prompts().clear();
        QSignalSpy finished(&form, &QDialog::finished);
        // F12 is the cancel key. The spy is set up after the refused try, so it counts this
        // closing only.
        QTest::keyClick(&form, Qt::Key_F12);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QVERIFY(prompts().texts().isEmpty());
    }

    // Keys: Enter moves on, F3 logs in.
    void keyboard()
    {
        ScratchDb db(Backend::SQLite);
        seedUsers(db.name());
        TLogonForm form;
        typeLogin(form, "A01", "secret");
        auto *password = form.PasswordEdit;
        QSignalSpy finished(&form, &QDialog::finished);
        QTest::keyClick(password, Qt::Key_F3);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(G().CurrentUserID, QString("A01"));
    }

    // Enter on the focused OK button logs in, on the focused cancel button cancels;
    // the focused button is visibly marked.
    void enterPressesTheFocusedButton_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        QTest::newRow("OK") << "ButtonOK" << int(QDialog::Accepted);
        QTest::newRow("cancel") << "ButtonCancel" << int(QDialog::Rejected);
    }
    void enterPressesTheFocusedButton()
    {
        QFETCH(QString, button);
        QFETCH(int, result);
        ScratchDb db(Backend::SQLite);
        seedUsers(db.name());
        TLogonForm form;
        typeLogin(form, "A01", "secret");
        auto *password = form.PasswordEdit;
        auto *target = form.findChild<QPushButton *>(button);
        // Taken while the password edit has the focus, to compare with the focused look later.
        const QImage unmarked = target->grab().toImage();
        // Enter in the password edit moves on to OK; cancel is one further.
        QTest::keyClick(password, Qt::Key_Return);
        QTRY_VERIFY(form.ButtonOK->hasFocus());
        if (target == form.ButtonCancel)
            form.ButtonCancel->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(target->hasFocus());
        QVERIFY(target->grab().toImage() != unmarked);
        QSignalSpy finished(&form, &QDialog::finished);
        QTest::keyClick(target, Qt::Key_Return);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(form.result(), result);
        // A cancel must leave G001 in place, although A01 and its right password were already
        // typed.
        QCOMPARE(G().CurrentUserID, QString(result == QDialog::Accepted ? "A01" : "G001"));
        QVERIFY(prompts().texts().isEmpty());
    }

    // What is typed as a user name stops at ten bytes, a Chinese character counting two.
    void nameTypedUpToTenBytes()
    {
        ScratchDb db(Backend::SQLite);
        seedUsers(db.name());
        TLogonForm form;
        QLineEdit *edit = form.findChild<QComboBox *>("UserIDBox")->lineEdit();
        edit->setFocus();
        // Six characters would take twelve bytes; the sixth is refused and five remain, exactly
        // ten bytes. Of the twelve letters below, ten remain.
        typeText(edit, "张三李四王五");
        QCOMPARE(edit->text(), QString("张三李四王"));
        edit->clear();
        typeText(edit, "abcdefghijkl");
        QCOMPARE(edit->text(), QString("abcdefghij"));
    }
};

VELMORA_TEST_MAIN_WITH(TestLogon, VelmoraApplication)
#include "tst_logon.moc"
