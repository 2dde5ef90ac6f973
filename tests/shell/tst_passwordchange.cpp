// The logged-in user's own password change: refusals with their focus, the
// trimmed new password stored as a hash only.
#include "AdminFixture.h"
#include "KQEditUnit.h"
#include "PasswordChangeFormUnit.h"
#include "DataWindowFixture.h"
#include "TestSupport.h"

#include <QPushButton>

using namespace velmora;
using namespace velmora::test;

namespace {
const QString kDb = QString::fromLatin1(kMainDatabaseName);
// Reads the column straight from the table instead of asking the form, so a test sees what was
// really written, or that nothing was.
QString storedHash(const QString &id)
{
    return GetSQLValueStr(kDb, "SELECT USE_PASSWORD FROM SYS_USER_TABLE WHERE USE_ID = ?", {id});
}
} // namespace

// Each test makes its own ScratchDb and schema, sets the form's three fields and calls
// Button_okClick directly, without running the dialog. KQEdit3 takes the old password, KQEdit1 the
// new one and KQEdit2 its confirmation.
class TestPasswordChange : public QObject {
    Q_OBJECT
private slots:
    // The cost is set once, before the first user is added, because Argon2 is slow by design and
    // these tests hash and verify repeatedly.
    void initTestCase() { PasswordHash::setCost(PasswordHash::Cost::Minimum); }
    void init()
    {
        startWindowTest();
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("oldText");
        QTest::addColumn<QString>("newText");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // A blank old password shares its message with a blank new one, and the focus then goes to
        // KQEdit1. Only an old password that was entered but does not match sends it to KQEdit3.
        QTest::newRow("old empty") << "" << "n1" << "n1" << kMsgNeedNewPassword << "KQEdit1";
        QTest::newRow("old blanks") << "   " << "n1" << "n1" << kMsgNeedNewPassword << "KQEdit1";
        QTest::newRow("old wrong") << "nope" << "n1" << "n1" << kMsgWrongOldPassword << "KQEdit3";
        // "other" is a real password, but it belongs to B02 while A01 is logged in. The check has
        // to use the current user's row, not just find some row that matches.
        QTest::newRow("another user's password") << "other" << "n1" << "n1" << kMsgWrongOldPassword << "KQEdit3";
        QTest::newRow("new empty") << "old" << "" << "n1" << kMsgNeedNewPassword << "KQEdit1";
        // The single blank must count as empty. Compared untrimmed with "n1", it would give the
        // message for differing passwords instead.
        QTest::newRow("confirmation empty") << "old" << "n1" << " " << kMsgNeedNewPassword << "KQEdit2";
        QTest::newRow("differ") << "old" << "n1" << "n2" << kMsgPasswordsDiffer << "KQEdit1";
    }
    void refusals()
    {
        QFETCH(QString, oldText);
        QFETCH(QString, newText);
        QFETCH(QString, confirm);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        ScratchDb db(Backend::SQLite);
        createSchema(kDb);
        addAdminUser(kDb, "A01", "张三", "old", true);
        addAdminUser(kDb, "B02", "李四", "other", false);
        G().CurrentUserID = "A01";
        // Taken before the attempt, so that the last check can show the stored text is exactly the
        // same after a refusal.
        const QString before = storedHash("A01");
        TPasswordChangeForm form;
        form.show();
        // The form has to be on screen here because the test reads the focus widget later, and a
        // hidden window's fields cannot hold the focus.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.KQEdit3->setText(oldText);
        form.KQEdit1->setText(newText);
        form.KQEdit2->setText(confirm);
        QVERIFY(!form.Button_okClick());
        // Comparing the whole list also proves that only one message appeared: the first failed
        // check ends the attempt.
        QCOMPARE(prompts().texts(), QStringList{message});
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QVERIFY(form.isVisible());
        QCOMPARE(storedHash("A01"), before);
    }

    // The trimmed new password is what the login then accepts; only its hash is stored.
    void changes_data() { addBackendRows(); }
    void changes()
    {
        ScratchDb db(currentBackend());
        createSchema(kDb);
        addAdminUser(kDb, "A01", "张三", "old", true);
        G().CurrentUserID = "A01";
        TPasswordChangeForm form;
        // The blanks show that the old password is trimmed before it is verified. The new one is
        // trimmed before it is compared, or " 新口令1 " would not match its confirmation.
        form.KQEdit3->setText(" old ");
        form.KQEdit1->setText(" 新口令1 ");
        form.KQEdit2->setText("新口令1");
        QVERIFY(form.Button_okClick());
        QCOMPARE(prompts().texts(), QStringList{kMsgPasswordChanged});
        const QString stored = storedHash("A01");
        QVERIFY(stored.startsWith("$argon2id$"));
        QVERIFY(PasswordHash::verify(stored, "新口令1"));
        // verify does not trim, so this check can tell a hash of the trimmed password from a hash
        // of the text as typed.
        QVERIFY(!PasswordHash::verify(stored, " 新口令1 "));
        QVERIFY(!stored.contains("新口令1"));
        QVERIFY(form.KQEdit1->text().isEmpty());
        QVERIFY(form.KQEdit2->text().isEmpty());
        QCOMPARE(form.result(), int(QDialog::Accepted));
    }

    // A user row that went missing: the old password cannot be checked.
    void missingUser()
    {
        ScratchDb db(Backend::SQLite);
        createSchema(kDb);
        // No user is added, so the lookup finds no row. The answer is the same message as for a
        // wrong password.
        G().CurrentUserID = "ZZZ";
        TPasswordChangeForm form;
        form.KQEdit3->setText("x");
        form.KQEdit1->setText("y");
        form.KQEdit2->setText("y");
        QVERIFY(!form.Button_okClick());
        QCOMPARE(prompts().last(), kMsgWrongOldPassword);
    }

    // Eleven characters cannot be typed; F4 closes and clears the new passwords.
    void limitsAndKeys()
    {
        ScratchDb db(Backend::SQLite);
        createSchema(kDb);
        TPasswordChangeForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        for (TKQEdit *e : {form.KQEdit3, form.KQEdit1, form.KQEdit2}) {
            e->setFocus();
            QTest::keyClicks(e, "12345678901");
            QCOMPARE(e->text(), QString("1234567890"));
            QCOMPARE(e->echoMode(), QLineEdit::Password);
        }
        // Enter moves on to the next control.
        form.KQEdit3->setFocus();
        QTest::keyClick(form.KQEdit3, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(form.KQEdit1));
        QTest::keyClick(form.KQEdit1, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(form.KQEdit2));
        // F3 runs the change (here refused: the old password is wrong).
        QTest::keyClick(form.KQEdit2, Qt::Key_F3);
        // All three fields hold 1234567890, so the blank and mismatch checks pass. No user row was
        // added, which leaves the old password check to refuse.
        QCOMPARE(prompts().last(), kMsgWrongOldPassword);
        QVERIFY(form.isVisible());
        QTest::keyClick(&form, Qt::Key_F4);
        QVERIFY(!form.isVisible());
        QVERIFY(form.KQEdit1->text().isEmpty());
        QVERIFY(form.KQEdit2->text().isEmpty());
    }
};

VELMORA_TEST_MAIN(TestPasswordChange)
#include "tst_passwordchange.moc"
