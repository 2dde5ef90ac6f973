/*
 * Drives the window for decimal places and rounding modes with real key presses, and checks the
 * user rights and the kept settings that go with it. Each test builds a scratch database with the
 * schema; a window test adds user U01 and a rights row before it creates the form, since the
 * buttons depend on those rights. What the window saved is read back from the database through
 * stored and rowCount, and its messages come from the recorded prompts. Answers to questions have
 * to be queued before the key that raises them.
 */
#include "DataWindowFixture.h"
#include "TestSupport.h"
#include "DBControls.h"
#include "DecimalFormUnit.h"
#include "KQChildUnit.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "SchemaUnit.h"

#include <QComboBox>
#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QToolButton>

using namespace velmora;
using namespace velmora::test;

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);

// The password is a plain "x" and no hash: these tests set the current user directly and nobody
// logs in.
void addUser(const QString &db, const QString &id, const QString &name)
{
    addRow(db, "SYS_USER_TABLE", {{"USE_ID", id}, {"USE_NAME", name}, {"USE_PASSWORD", "x"}});
}

struct Row {
    QString places;
    QString mode;
    QString createName;
    QString editName;
    // Tells a missing row from one whose fields are empty.
    bool found = false;
};

// Reads with a query of its own, so it shows what reached the database and not what the window's
// dataset holds unsaved. Trimming removes blanks that pad a value.
Row stored(const QString &name)
{
    Row r;
    auto q = OpenSQLQuery(kDb,
                          "SELECT DECIMAL_NUMBER, SET_ABANDON, CREATE_NAME, EDIT_NAME FROM KQ_DECIMAL_TABLE "
                          "WHERE FORM_NAME = ?",
                          {name});
    if (q->next()) {
        r.found = true;
        r.places = q->value(0).toString();
        r.mode = q->value(1).toString().trimmed();
        r.createName = q->value(2).toString().trimmed();
        r.editName = q->value(3).toString().trimmed();
    }
    return r;
}

int rowCount()
{
    return GetSQLValueStr(kDb, "SELECT COUNT(*) FROM KQ_DECIMAL_TABLE").toInt();
}

// Focus and key handling need an active window. A failing QVERIFY leaves only this helper; the
// test is marked as failed but its caller goes on.
void showActive(QWidget *w)
{
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
}

// Types into a data edit as a user does: click, select all, type.
void typeInto(QLineEdit *e, const QString &text)
{
    e->setFocus();
    e->selectAll();
    // Empties the field first. Otherwise typing 3 into a field holding 2 would add to the old
    // text.
    QTest::keyClick(e, Qt::Key_Delete);
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(e, c.toLatin1());
        } else {
            // Chinese text arrives from the input method as a committed string.
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(e, &commit);
        }
    }
}

// Sends the key to the widget with the focus, as the keyboard would, or to the form itself when
// nothing has it.
void key(QWidget *form, Qt::Key k)
{
    QWidget *target = form->focusWidget() ? form->focusWidget() : form;
    QTest::keyClick(target, k);
}

} // namespace

class TestDecimalForm : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        startWindowTest();
        // The current user is global state. The window takes the rights from the id and writes the
        // name into the rows it creates or edits.
        G().CurrentUserID = "U01";
        G().CurrentUserName = "张三";
    }

    void rightsReadBack_data() { addBackendRows(); }
    void rightsReadBack();
    void noRightsNoButtons_data() { addBackendRows(); }
    void noRightsNoButtons();
    void userDrivesTheWindow_data() { addBackendRows(); }
    void userDrivesTheWindow();
    void keptSettingsFollowSaves_data() { addBackendRows(); }
    void keptSettingsFollowSaves();
    void screenshot();
};

void TestDecimalForm::rightsReadBack()
{
    ScratchDb db(currentBackend());
    createSchema(kDb);
    addUser(kDb, "U01", "张三");
    addUser(kDb, "U02", "李四");
    // The row is stored under the numbers 3 and 1, while GetUserRights below is asked by group and
    // program name, so the lookup through the seeded program tables is tested too.
    grant(kDb, "U01", 3, 1, Grant{.add = true, .browse = true, .verify = true});

    QWidget form;
    TKQChild child(&form);
    TUserRights r;
    child.GetUserRights("基本数据录入编辑", "金额小数位数及进位方式设置", r, "U01");
    QVERIFY(r.Found);
    QVERIFY(r.Add && r.Browse && r.Verify);
    QVERIFY(!r.Edit && !r.Delete && !r.Print && !r.Currency);

    // No row, no such program, no such group: all False without a message.
    child.GetUserRights("基本数据录入编辑", "金额小数位数及进位方式设置", r, "U02");
    // The same r is passed again each time, so this also shows that the rights of the call before
    // are cleared.
    QVERIFY(!r.Found && !r.Add && !r.Browse);
    child.GetUserRights("基本数据录入编辑", "没有这个程序", r, "U01");
    QVERIFY(!r.Found && !r.Add);
    child.GetUserRights("没有这个组", "金额小数位数及进位方式设置", r, "U01");
    QVERIFY(!r.Found);

    // Single rights for the user administration: written, then read back.
    QString v;
    // U02 has no rights row yet, and a missing row reads as "否", not as an empty value.
    child.GetRightValue("U02", "3", "1", rkPrint, v);
    QCOMPARE(v, QString("否"));
    child.SetRightValue("U02", "3", "1", rkPrint, "是"); // no row yet: inserted
    child.SetRightValue("U02", "3", "1", rkDelete, "是"); // the row exists: updated
    // Print is read again after delete was set: the update must leave the other rights in the row
    // alone.
    child.GetRightValue("U02", "3", "1", rkPrint, v);
    QCOMPARE(v, QString("是"));
    child.GetRightValue("U02", "3", "1", rkDelete, v);
    QCOMPARE(v, QString("是"));
    child.GetUserRights("基本数据录入编辑", "金额小数位数及进位方式设置", r, "U02");
    QVERIFY(r.Found && r.Print && r.Delete && !r.Add);
    QVERIFY(prompts().texts().isEmpty());
}

void TestDecimalForm::noRightsNoButtons()
{
    ScratchDb db(currentBackend());
    createSchema(kDb);
    addUser(kDb, "U01", "张三");
    // Browsing alone opens the window but enables none of the buttons for changing or printing.
    grant(kDb, "U01", 3, 1, Grant{.browse = true});
    auto *f = new TDecimalForm;
    showActive(f);
    QVERIFY(!f->button_add->isEnabled());
    QVERIFY(!f->button_edit->isEnabled());
    QVERIFY(!f->button_delete->isEnabled());
    QVERIFY(!f->button_print->isEnabled());
    // F5 on the disabled add button does nothing.
    key(f, Qt::Key_F5);
    QCOMPARE(f->Query->state(), DatasetState::Browse);
    // Closing does not depend on a right.
    QVERIFY(f->button_close->isEnabled());
    // The window is never closed here, so the test frees it itself.
    delete f;
}

void TestDecimalForm::userDrivesTheWindow()
{
    ScratchDb db(currentBackend());
    createSchema(kDb);
    addUser(kDb, "U01", "张三");
    // Neither the edit nor the remove right is granted; the F6 and F7 steps below are expected to
    // work without them.
    grant(kDb, "U01", 3, 1, Grant{.add = true, .browse = true, .print = true});
    ReadServerDateTime();

    // The window frees itself on closing, and the QPointer then turns null, which the last step
    // waits for.
    QPointer<TDecimalForm> f = new TDecimalForm;
    QSignalSpy closed(&TKQChildNotifier::instance(), &TKQChildNotifier::childClosed);
    showActive(f);
    QCOMPARE(f->objectName(), QString("DecimalForm"));
    QCOMPARE(f->windowTitle(), QString("金额小数位数及进位方式设置窗口"));
    QCOMPARE(f->Query->recordCount(), 2); // the two seeded kinds
    QVERIFY(f->button_add->isEnabled());
    QVERIFY(!f->button_save->isEnabled());
    QVERIFY(f->DBEdit1->isReadOnly()); // browsing: read-only

    // Add a row with F5, fill it in, save with F8.
    key(f, Qt::Key_F5);
    QCOMPARE(f->Query->state(), DatasetState::Insert);
    QVERIFY(f->button_save->isEnabled());
    QVERIFY(!f->button_add->isEnabled());
    QVERIFY(!f->DBEdit1->isReadOnly());
    typeInto(f->DBEdit1, "房产销售面积");
    QTest::keyClick(f->DBEdit1, Qt::Key_Return); // Enter moves on to the places edit
    QCOMPARE(f->focusWidget(), static_cast<QWidget *>(f->DBEdit2));
    typeInto(f->DBEdit2, "2");
    f->DBComboBox1->setFocus();
    // Index 1 is "五舍六入", as the stored row shows below.
    f->DBComboBox1->setCurrentIndex(1);
    key(f, Qt::Key_F8);
    QCOMPARE(prompts().texts(), QStringList());
    QCOMPARE(f->Query->state(), DatasetState::Browse);
    Row r = stored("房产销售面积");
    QVERIFY(r.found);
    QCOMPARE(r.places, QString("2"));
    QCOMPARE(r.mode, QString("五舍六入"));
    QCOMPARE(r.createName, QString("张三"));
    QCOMPARE(rowCount(), 3);

    // Edit it: 3 places and -1 places are refused and nothing is saved.
    QVERIFY(f->Query->locate("FORM_NAME", QString("房产销售面积")));
    key(f, Qt::Key_F6);
    QCOMPARE(f->Query->state(), DatasetState::Edit);
    // The places may be 0, 1 or 2. A value outside is refused on saving: the dataset stays in the
    // edit state, the focus goes back to the field and the stored 2 remains.
    typeInto(f->DBEdit2, "3");
    key(f, Qt::Key_F8);
    QCOMPARE(prompts().last(), QString("金额小数位数不能大于二"));
    QCOMPARE(f->Query->state(), DatasetState::Edit);
    QCOMPARE(f->focusWidget(), static_cast<QWidget *>(f->DBEdit2));
    QCOMPARE(stored("房产销售面积").places, QString("2"));
    typeInto(f->DBEdit2, "-1");
    key(f, Qt::Key_F8);
    QCOMPARE(prompts().last(), QString("金额小数位数不能小于零"));
    QCOMPARE(f->Query->state(), DatasetState::Edit);
    // While editing the window cannot be closed.
    prompts().clear();
    QVERIFY(!f->close());
    QCOMPARE(prompts().texts(), QStringList{"必须先保存或取消新增的数据或修改后的数据"});
    // Zero is the lower limit and is accepted.
    typeInto(f->DBEdit2, "0");
    key(f, Qt::Key_F8);
    QCOMPARE(f->Query->state(), DatasetState::Browse);
    r = stored("房产销售面积");
    QCOMPARE(r.places, QString("0"));
    QCOMPARE(r.editName, QString("张三"));

    // A second row named like an existing one: "项目名称重复", nothing saved; F9 cancels.
    prompts().clear();
    key(f, Qt::Key_F5);
    typeInto(f->DBEdit1, "房产销售管理");
    typeInto(f->DBEdit2, "1");
    f->DBComboBox1->setCurrentIndex(0);
    key(f, Qt::Key_F8);
    // The duplicate is noticed on saving, not while typing. The new row stays open in the insert
    // state until F9 drops it.
    QCOMPARE(prompts().texts(), QStringList{"项目名称重复"});
    QCOMPARE(f->Query->state(), DatasetState::Insert);
    QCOMPARE(rowCount(), 3);
    key(f, Qt::Key_F9);
    QCOMPARE(f->Query->state(), DatasetState::Browse);
    QCOMPARE(f->Query->recordCount(), 3);

    // Delete the unit-price row: unit prices then use the reader's default.
    prompts().clear();
    QVERIFY(f->Query->locate("FORM_NAME", kPriceDecimalForm));
    // Deleting asks first, so the yes must be waiting before F7 is pressed.
    prompts().answer(true);
    key(f, Qt::Key_F7);
    QVERIFY(!stored(kPriceDecimalForm).found);
    QCOMPARE(rowCount(), 2);
    // With the row gone the reader falls back to one place and "四舍五入".
    const DecimalSetting s = ReadDecimalSetting(kPriceDecimalForm);
    QCOMPARE(s.Decimals, 1);
    QCOMPARE(s.RoundMode, QString("四舍五入"));

    // F12 closes; the work window frees itself and reports the close once.
    key(f, Qt::Key_F12);
    // Waits with the event loop running, because the window need not be gone yet when the key
    // press returns.
    QTRY_VERIFY(f.isNull());
    QCOMPARE(closed.count(), 1);
}

// The kept settings are read once, and again after the window saved or deleted.
void TestDecimalForm::keptSettingsFollowSaves()
{
    ScratchDb db(currentBackend());
    createSchema(kDb);
    addUser(kDb, "U01", "张三");
    grant(kDb, "U01", 3, 1, Grant{.add = true, .edit = true, .remove = true, .browse = true, .print = true});
    ReadServerDateTime();
    // Puts both parts of a setting into one text, such as "2 五舍六入", so that one comparison covers
    // them.
    auto kept = [](const QString &form) {
        const DecimalSetting s = KeptDecimalSetting(form);
        return QString::number(s.Decimals) + QLatin1Char(' ') + s.RoundMode;
    };
    // This first call loads the value and keeps it. It must come before the UPDATE, or the changed
    // value would be the one kept.
    QCOMPARE(kept(kMoneyDecimalForm), QString("0 四舍五入"));
    // Written behind the kit's back: the kept value stays.
    runSql(kDb, "UPDATE KQ_DECIMAL_TABLE SET DECIMAL_NUMBER = 1 WHERE FORM_NAME = ?", {kMoneyDecimalForm});
    QCOMPARE(kept(kMoneyDecimalForm), QString("0 四舍五入"));

    QPointer<TDecimalForm> f = new TDecimalForm;
    showActive(f);
    QVERIFY(f->Query->locate("FORM_NAME", kMoneyDecimalForm));
    key(f, Qt::Key_F6);
    typeInto(f->DBEdit2, "2");
    f->DBComboBox1->setCurrentIndex(1);
    key(f, Qt::Key_F8);
    QCOMPARE(f->Query->state(), DatasetState::Browse);
    // The result differs both from the kept 0 and from the 1 written directly, so it can only come
    // from the save in the window.
    QCOMPARE(kept(kMoneyDecimalForm), QString("2 五舍六入"));

    // Read before the deletion so that a value of 2 is kept. If deleting did not discard it, the
    // last comparison would still see 2 and not the default of 1.
    QCOMPARE(kept(kPriceDecimalForm), QString("2 四舍五入"));
    QVERIFY(f->Query->locate("FORM_NAME", kPriceDecimalForm));
    prompts().answer(true);
    key(f, Qt::Key_F7);
    QCOMPARE(kept(kPriceDecimalForm), QString("1 四舍五入"));
    delete f;
}

void TestDecimalForm::screenshot()
{
    VELMORA_SKIP_WITHOUT_PICTURES();
    const QString dir = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
    ScratchDb db(Backend::SQLite);
    createSchema(kDb);
    addUser(kDb, "U01", "张三");
    grant(kDb, "U01", 3, 1, Grant{.add = true, .browse = true, .print = true});
    ReadServerDateTime();
    // Set for the whole application and not put back, so it would also apply to tests run
    // afterwards; this one is declared last.
    QFont font("WenQuanYi Micro Hei", 9);
    QApplication::setFont(font);
    auto *f = new TDecimalForm;
    showActive(f);
    key(f, Qt::Key_F5);
    typeInto(f->DBEdit1, "房产销售面积");
    typeInto(f->DBEdit2, "2");
    // Gives the event loop time to lay out and paint the window before the picture is taken.
    QTest::qWait(50);
    const QString path = dir + "/decimal.png";
    QVERIFY(f->grab().save(path));
    // The typed row was only for the picture. F9 drops it before the window is deleted.
    key(f, Qt::Key_F9);
    delete f;
}

VELMORA_TEST_MAIN(TestDecimalForm)
#include "tst_decimalform.moc"
