/*
 * Drives the find dialogs through their real widgets and checks the SQL fragments, the display
 * texts and the prompts that result. A test sets up a dialog object, pushes a callback to
 * DialogRunner and only then calls Execute; the callback works the controls of the open form and
 * returns the dialog result, or a negative number that tells which inner check did not hold. What
 * must outlive the form is copied into captured locals and compared after Execute. Tests with
 * database rows also run the fragments against a scratch table, so a condition is judged by the
 * rows it selects.
 */
#include "DataWindowFixture.h"
#include "TestSupport.h"
#include "Database.h"
#include "FindFormDialogUnit.h"
#include "FindSimpleDialogUnit.h"
#include "KQEditUnit.h"
#include "KQFun.h"
#include "SelectDateUnit.h"

#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>

using namespace velmora;
using namespace velmora::test;

namespace {

// FindField means different things by kind: roomFields passes a list of choices separated by ";"
// for "B", but a column name for "ES". Visible is set here so that no field is left out on that
// account.
TFieldsData field(const QString &name, const QString &caption, const QString &type, const QString &kind,
                  const QString &findField = {})
{
    TFieldsData d;
    d.FieldName = name;
    d.Caption = caption;
    d.DataType = type;
    d.FindKind = kind;
    d.FindField = findField;
    d.Visible = true;
    return d;
}

// The order matters: simpleDialog picks 房号 by index 0. The trailing ";" in the 状态 list must not
// produce a third, empty choice.
TFieldsDataRef roomFields()
{
    return MakeFieldsData({
        field("ROOM_NO", "房号", "C", "T"),
        field("AREA", "面积", "N", "T"),
        field("STATUS", "状态", "C", "B", "未售;已售;"),
        field("REGION_RECORD_ID", "区域", "C", "ES", "REGION_RECORD_ID"),
        field("NOTE", "", "C", "T"), // no caption: not offered
    });
}

// The field has to be chosen before the relation, because the dialog rebuilds the relations by
// column; 面积, for example, has no "相似". An empty relation keeps whatever the dialog preselects. A
// text that is not found gives index -1, which clears the combo box instead of failing here.
void choose(TKQFindFormBase *f, const QString &fieldCaption, const QString &relation)
{
    f->ComboBox1->setCurrentIndex(f->ComboBox1->findText(fieldCaption));
    if (!relation.isEmpty())
        f->ComboBox2->setCurrentIndex(f->ComboBox2->findText(relation));
}

// Adds one condition line: field, relation, connective (0 none, 1 and, 2 or), value.
void addLine(TKQFindForm *f, const QString &caption, const QString &relation, int connective, const QString &value)
{
    choose(f, caption, relation);
    // Only one value editor is shown for a field, so visibility decides where the value goes.
    // DateEdit is not handled: tests of popup and date fields fill it themselves.
    if (f->TextEdit->isVisibleTo(f))
        f->TextEdit->setText(value);
    else if (f->ComboBox3->isVisibleTo(f))
        f->ComboBox3->setCurrentIndex(f->ComboBox3->findText(value));
    f->AndButton->setChecked(connective == 1);
    f->OrButton->setChecked(connective == 2);
    // Qt refuses to uncheck the checked button of an auto-exclusive group. Taking AndButton out of
    // the group lets both buttons be cleared, whatever the previous line left checked.
    if (connective == 0) {
        f->AndButton->setAutoExclusive(false);
        f->AndButton->setChecked(false);
        f->OrButton->setChecked(false);
        // Back in the group, so that checking one connective for a later line unchecks the other.
        f->AndButton->setAutoExclusive(true);
    }
    // The dialog may refuse the line with a prompt and leave ListBox1 as it was; this helper does
    // not report that, so callers check the list or the prompts.
    f->DownButton->click();
}

} // namespace

// Qt Test runs each private slot as a test, except init and cleanup, which surround every test and
// every data row, and the _data slots, which supply the rows.
class TestFindDialogs : public QObject {
    Q_OBJECT
private slots:
    void init() { startWindowTest(); }
    // Runs even when a failed QVERIFY has left the test early, so the next test does not depend on
    // this one reaching its end.
    void cleanup() { DialogRunner::clear(); }

    void offeredFieldsAndEditors();
    void okWithoutConditions();
    void f12Closes();
    void secondConditionNeedsConnective();
    void removeFirstOfThree();
    void conditionsKeptBetweenRuns();
    void allData();
    void popupKinds();
    void fragmentsSelectRows_data();
    void fragmentsSelectRows();
    void simpleDialog();
    void datePickerCondition_data() { addBackendRows(); }
    void datePickerCondition();
    void screenshot();
};

// The checks sit inside the callback because isVisible is only meaningful while the form is shown.
void TestFindDialogs::offeredFieldsAndEditors()
{
    TFindFormDialog dlg;
    dlg.SetFieldsData(roomFields());
    dlg.Caption = "房产资料";
    DialogRunner::push([](QDialog *d) {
        auto *f = static_cast<TKQFindForm *>(d);
        d->show();
        QStringList names;
        for (int i = 0; i < f->ComboBox1->count(); ++i)
            names << f->ComboBox1->itemText(i);
        if (names != QStringList{"房号", "面积", "状态", "区域"})
            return -1;
        // The title is Caption followed by "查找窗口". AllDataSQL is not set here, which keeps the
        // all-data button hidden; allData covers the opposite case.
        if (d->windowTitle() != "房产资料查找窗口" || f->AllDataButton->isVisible())
            return -2;
        // A number column hides "相似" and its text editor takes only number characters.
        choose(f, "面积", {});
        if (f->ComboBox2->findText("相似") != -1 || f->TextEdit->EditType() != etFloat)
            return -3;
        // A value-list kind offers the pieces of its list.
        choose(f, "状态", {});
        // "未售;已售;" must give exactly two items.
        if (!f->ComboBox3->isVisible() || f->ComboBox3->count() != 2 || f->TextEdit->isVisible())
            return -4;
        // Back on a text column "相似" is item 0 again.
        choose(f, "房号", {});
        if (f->ComboBox2->itemText(0) != "相似" || !f->TextEdit->isVisible())
            return -5;
        // Typed text is cleaned: only what follows ";" stays.
        f->TextEdit->setText("A;B12");
        if (f->TextEdit->text() != "B12")
            return -6;
        return int(QDialog::Rejected);
    });
    QVERIFY(!dlg.Execute());
    QCOMPARE(prompts().texts(), QStringList());
}

void TestFindDialogs::okWithoutConditions()
{
    TFindFormDialog dlg;
    dlg.SetFieldsData(roomFields());
    bool stillOpen = false;
    DialogRunner::push([&](QDialog *d) {
        d->show();
        // F3 is sent to a child control, not to the form, to show that the shortcut works wherever
        // the focus is.
        QTest::keyClick(static_cast<TKQFindForm *>(d)->ComboBox1, Qt::Key_F3);
        // Recorded now, since after Execute the form is closed in either case.
        stillOpen = d->isVisible() && d->result() != QDialog::Accepted;
        return d->result();
    });
    QVERIFY(!dlg.Execute());
    QVERIFY(stillOpen);
    QCOMPARE(prompts().texts(), QStringList{"没有查找表达式"});
}

// F12 closes from any control, with nothing chosen and no message.
void TestFindDialogs::f12Closes()
{
    TFindFormDialog dlg;
    dlg.SetFieldsData(roomFields());
    bool closed = false;
    DialogRunner::push([&](QDialog *d) {
        d->show();
        QTest::keyClick(static_cast<TKQFindForm *>(d)->TextEdit, Qt::Key_F12);
        closed = !d->isVisible();
        return d->result();
    });
    QVERIFY(!dlg.Execute());
    QVERIFY(closed);
    // Closing without a choice must not look like a request for all rows.
    QVERIFY(!dlg.GetAllData());
    QCOMPARE(prompts().texts(), QStringList());
}

// The first line needs no connective, but the second has nothing to join it to the first. It is
// refused with a prompt and the list stays at one line.
void TestFindDialogs::secondConditionNeedsConnective()
{
    TFindFormDialog dlg;
    dlg.SetFieldsData(roomFields());
    DialogRunner::push([&](QDialog *d) {
        auto *f = static_cast<TKQFindForm *>(d);
        d->show();
        addLine(f, "房号", "等于", 0, "101");
        addLine(f, "房号", "等于", 0, "102");
        return f->ListBox1->count() == 1 ? int(QDialog::Rejected) : -1;
    });
    QVERIFY(!dlg.Execute());
    QCOMPARE(prompts().texts(), QStringList{"必须有一个查找逻辑"});
}

// When the first line goes, the second takes its place and has to lose its connective, both in the
// display text and in the SQL. Otherwise the joined condition would begin with " and ", which is
// not valid inside parentheses. The third line keeps its " or ".
void TestFindDialogs::removeFirstOfThree()
{
    TFindFormDialog dlg;
    dlg.SetFieldsData(roomFields());
    QStringList linesAfter;
    DialogRunner::push([&](QDialog *d) {
        auto *f = static_cast<TKQFindForm *>(d);
        d->show();
        addLine(f, "房号", "等于", 0, "101");
        addLine(f, "状态", "等于", 1, "已售");
        addLine(f, "房号", "相似", 2, "10");
        // Adding lines does not select one, so removal stays disabled until a row is made current.
        if (!f->SureButton->isEnabled() || f->ClearButton->isEnabled())
            return -1;
        f->ListBox1->setCurrentRow(0);
        if (!f->ClearButton->isEnabled())
            return -2;
        f->ClearButton->click();
        linesAfter = f->lines();
        f->SureButton->click();
        return d->result();
    });
    QVERIFY(dlg.Execute());
    QCOMPARE(linesAfter, (QStringList{" 状态 等于 已售", " 或着 房号 相似 10"}));
    const QStringList sql = dlg.GetSQLList();
    QCOMPARE(sql.size(), 2);
    QVERIFY2(!sql.at(0).startsWith(" and ") && !sql.at(0).startsWith(" or "), qPrintable(sql.at(0)));
    QVERIFY(sql.at(0).contains("STATUS"));
    QVERIFY(sql.at(1).startsWith(" or "));
    QString text;
    // The lines are joined without a separator; the space at the start of each line keeps them
    // apart.
    dlg.GetFindText(text);
    QCOMPARE(text, QString(" 状态 等于 已售 或着 房号 相似 10"));
    QVERIFY(prompts().texts().isEmpty());
}

// The conditions belong to the dialog object, not to one run of the form: the second Execute on
// the same object starts with the line from the first.
void TestFindDialogs::conditionsKeptBetweenRuns()
{
    TFindFormDialog dlg;
    dlg.SetFieldsData(roomFields());
    DialogRunner::push([&](QDialog *d) {
        auto *f = static_cast<TKQFindForm *>(d);
        d->show();
        addLine(f, "房号", "等于", 0, "101");
        f->SureButton->click();
        return d->result();
    });
    QVERIFY(dlg.Execute());
    int linesSecondTime = -1;
    DialogRunner::push([&](QDialog *d) {
        auto *f = static_cast<TKQFindForm *>(d);
        d->show();
        linesSecondTime = f->ListBox1->count();
        // A connective is needed here although this is the first line added in this run, because
        // the kept line already stands before it.
        addLine(f, "房号", "等于", 1, "102");
        f->SureButton->click();
        return d->result();
    });
    QVERIFY(dlg.Execute());
    QCOMPARE(linesSecondTime, 1);
    QCOMPARE(dlg.GetSQLList().size(), 2);
    QVERIFY(dlg.GetSQLList().at(1).startsWith(" and "));
    // A new field array drops them.
    dlg.SetFieldsData(roomFields());
    // A kept fragment could name a column that the new array lacks.
    QVERIFY(dlg.GetSQLList().isEmpty());
}

void TestFindDialogs::allData()
{
    TFindFormDialog dlg;
    dlg.SetFieldsData(roomFields());
    // A non-empty AllDataSQL is what makes the all-data button appear.
    dlg.AllDataSQL = "KQ_ROOM_TABLE";
    bool shown = false;
    DialogRunner::push([&](QDialog *d) {
        auto *f = static_cast<TKQFindForm *>(d);
        d->show();
        // Added so that the empty SQL list at the end proves that choosing all data discards
        // existing conditions.
        addLine(f, "房号", "等于", 0, "101");
        shown = f->AllDataButton->isVisible();
        f->AllDataButton->click();
        return d->result();
    });
    QVERIFY(dlg.Execute());
    QVERIFY(shown);
    QVERIFY(dlg.GetAllData());
    QVERIFY(dlg.GetSQLList().isEmpty());
}

void TestFindDialogs::popupKinds()
{
    TFindFormDialog dlg;
    dlg.SetFieldsData(roomFields());
    QStringList askedFields;
    QString returnId;
    // Stands in for the owner's selection window. It answers through its reference arguments, and
    // an empty id means nothing was picked. returnId is captured by reference, so the callback
    // below can change the answer between two clicks.
    dlg.PopupWindow = [&](QString &value, QString &id, QString &fieldName) {
        askedFields << fieldName;
        id = returnId;
        if (!id.isEmpty())
            value = "一期";
    };
    DialogRunner::push([&](QDialog *d) {
        auto *f = static_cast<TKQFindForm *>(d);
        d->show();
        choose(f, "区域", "等于");
        if (f->ComboBox2->findText("相似") != -1 || !f->DateEdit->isVisible())
            return -1;
        f->DateEdit->setText("typed");
        f->DownButton->click(); // no pick yet
        f->DateEdit->button()->click(); // the owner returns no ID: the text stays
        if (f->DateEdit->text() != "typed")
            return -2;
        returnId = "G001001";
        f->DateEdit->button()->click();
        if (f->DateEdit->text() != "一期")
            return -3;
        f->DateEdit->setText("一期改");
        // The stored ID belongs to the picked text, so an edited text is refused. Putting "一期"
        // back makes the two agree again, and the line is accepted without a new pick.
        f->DownButton->click(); // changed after the pick
        f->DateEdit->setText("一期");
        f->DownButton->click();
        f->SureButton->click();
        return d->result();
    });
    QVERIFY(dlg.Execute());
    // Column name and FindField are the same string for this field, so the check does not show
    // which of them is passed.
    QCOMPARE(askedFields, (QStringList{"REGION_RECORD_ID", "REGION_RECORD_ID"}));
    QCOMPARE(prompts().texts(), (QStringList{"必须从弹出的窗口里选择一个值", "选择出来的值不能改变"}));
    QCOMPARE(dlg.GetSQLList().size(), 1);
    // The condition compares the ID, not the text the user sees.
    QVERIFY(dlg.GetSQLList().at(0).contains("'G001001'"));
}

void TestFindDialogs::fragmentsSelectRows_data() { addBackendRows(); }

// Rows are compared in AREA order: B\1 (50), A101 (80.5), a102 (95), O'Neil (120). Each case runs
// the literal fragments and the bound condition and requires the same rows from both.
void TestFindDialogs::fragmentsSelectRows()
{
    ScratchDb db(currentBackend());
    const QString n = db.name();
    QVERIFY(ExecSQL(n, "CREATE TABLE T_ROOM (ROOM_NO VARCHAR(20), AREA NUMERIC(12,2), STATUS VARCHAR(10))"));
    QVERIFY(ExecSQL(n, "INSERT INTO T_ROOM VALUES ('A101', 80.5, '已售'), ('a102', 95, '未售'), "
                       "('O''Neil', 120, '已售')"));
    // Bound as a parameter because databases differ in how they read a backslash inside a string
    // literal. The stored value has three characters: B, a backslash and 1.
    QSqlQuery slash(DbRegistry::database(n));
    slash.prepare("INSERT INTO T_ROOM VALUES (?, 50, '未售')");
    slash.addBindValue(QStringLiteral("B\\1"));
    QVERIFY(slash.exec());
    // The list window's contract: fragments joined without separators, in one pair of parentheses.
    auto run = [&](const std::function<void(TKQFindForm *)> &act) {
        TFindFormDialog dlg;
        dlg.SetFieldsData(roomFields());
        DialogRunner::push([&](QDialog *d) {
            auto *f = static_cast<TKQFindForm *>(d);
            d->show();
            act(f);
            f->SureButton->click();
            return d->result();
        });
        // QVERIFY and QCOMPARE return without a value, so they cannot be used in this lambda.
        // Problems come back as a marker list that matches no expected result and shows up in the
        // caller's QCOMPARE.
        if (!dlg.Execute())
            return QStringList{"cancelled"};
        const QString where = "(" + dlg.GetSQLList().join(QString()) + ")";
        QStringList rooms;
        auto q = OpenSQLQuery(n, "SELECT ROOM_NO FROM T_ROOM WHERE " + where + " ORDER BY AREA");
        while (q->next())
            rooms << q->value(0).toString();
        // The bound form of the same lines selects the same rows, no typed text in its statement.
        const DrillSql bound = dlg.ChosenBoundCondition();
        QSqlQuery b(DbRegistry::database(n));
        b.prepare("SELECT ROOM_NO FROM T_ROOM WHERE " + bound.sql + " ORDER BY AREA");
        // The parameter names are stored without the colon that the placeholders in the statement
        // carry.
        for (const auto &p : bound.params)
            b.bindValue(QLatin1Char(':') + p.first, p.second);
        if (!b.exec())
            return QStringList{"bound refused: " + b.lastError().text()};
        QStringList boundRooms;
        while (b.next())
            boundRooms << b.value(0).toString();
        // "Neil" and "a10" are values typed in the cases below; finding either in the statement
        // would mean a value was written into the SQL instead of bound.
        if (boundRooms != rooms || bound.sql.contains("Neil") || bound.sql.contains("a10"))
            return QStringList{"bound differs: " + bound.sql} + boundRooms;
        return rooms;
    };
    // "相似" ignores case: "a10" finds both A101 and a102.
    QCOMPARE(run([](TKQFindForm *f) { addLine(f, "房号", "相似", 0, "a10"); }), (QStringList{"A101", "a102"}));
    // AREA of at least 90 leaves a102 and O'Neil, and only O'Neil is 已售.
    QCOMPARE(run([](TKQFindForm *f) {
                 addLine(f, "面积", "大于等于", 0, "90");
                 addLine(f, "状态", "等于", 1, "已售");
             }),
             QStringList{"O'Neil"});
    // The quote in the typed name must reach the database as data. The second line adds the areas
    // 50 and 80.5, which sort before O'Neil at 120.
    QCOMPARE(run([](TKQFindForm *f) {
                 addLine(f, "房号", "等于", 0, "O'Neil");
                 addLine(f, "面积", "小于等于", 2, "81");
             }),
             (QStringList{"B\\1", "A101", "O'Neil"}));
    // A backslash in a pattern matches itself on both databases.
    QCOMPARE(run([](TKQFindForm *f) { addLine(f, "房号", "相似", 0, "b\\"); }), QStringList{"B\\1"});
    QVERIFY(prompts().texts().isEmpty());
}

// The simple form takes a single condition, so there is no list of lines. Relation index 1 is
// "等于", since "相似" is item 0 for a text column.
void TestFindDialogs::simpleDialog()
{
    TFindSimpleFormDialog dlg;
    dlg.SetFieldsData(roomFields());
    dlg.FieldIndex = 0;
    dlg.ConnectionIndex = 1;
    bool preselected = false;
    DialogRunner::push([&](QDialog *d) {
        auto *f = static_cast<TKQFindSimpleForm *>(d);
        d->show();
        preselected = f->ComboBox1->currentText() == "房号" && f->ComboBox2->currentText() == "等于";
        // Refused with a prompt while the form stays open, so the same form can go on and accept
        // the value typed next.
        f->SureButton->click(); // no value yet
        f->TextEdit->setText("A'1");
        QTest::keyClick(f->TextEdit, Qt::Key_F3);
        return d->result();
    });
    QVERIFY(dlg.Execute());
    QVERIFY(preselected);
    QCOMPARE(prompts().texts(), QStringList{"必须有一个查找的值"});
    QString sql;
    dlg.GetSQLText(sql);
    // The quote is doubled inside the literal: A'1 becomes 'A''1'.
    QVERIFY2(sql.contains("ROOM_NO") && sql.contains("'A''1'"), qPrintable(sql));
    QVERIFY(!dlg.GetAllData());
}

void TestFindDialogs::datePickerCondition()
{
    ScratchDb db(currentBackend());
    const QString n = db.name();
    const Dialect &dl = DbRegistry::dialect(n);
    // The column type comes from the dialect, so the same test can create its table on each
    // backend.
    QVERIFY(ExecSQL(n, "CREATE TABLE T_SIGN (ROOM_NO VARCHAR(20), SIGN_DATE " + dl.typeWord("DATETIME") + ")"));
    // The time of 15:30 matters: comparing the full value with 2000-08-08 would mean midnight and
    // miss this row.
    QVERIFY(ExecSQL(n, "INSERT INTO T_SIGN (ROOM_NO, SIGN_DATE) VALUES (?, ?)",
                    {QString("A1"), QDateTime(QDate(2000, 8, 8), QTime(15, 30))}));
    QVERIFY(ExecSQL(n, "INSERT INTO T_SIGN (ROOM_NO, SIGN_DATE) VALUES (?, ?)",
                    {QString("A2"), QDateTime(QDate(2000, 8, 9), QTime(9, 0))}));
    TFindFormDialog dlg;
    dlg.SetFieldsData(MakeFieldsData({field("SIGN_DATE", "签约日期", "D", "D")}));
    QString pickerTitle, pickerOk;
    DialogRunner::push([&](QDialog *d) {
        auto *f = static_cast<TKQFindForm *>(d);
        d->show();
        choose(f, "签约日期", "等于");
        if (f->ComboBox2->findText("相似") != -1 || !f->DateEdit->isVisible())
            return -1;
        f->DateEdit->setText("2000-8-8"); // one-digit month and day: refused
        f->DownButton->click();
        // Pushed from inside the running callback and before the click, so that it is ready when
        // the button opens the picker on top of the find form.
        DialogRunner::push([&](QDialog *p) {
            auto *picker = static_cast<TDateForm *>(p);
            pickerTitle = p->windowTitle();
            pickerOk = picker->button_ok->text();
            picker->setDate(QDate(2000, 8, 8));
            return int(QDialog::Accepted);
        });
        f->DateEdit->button()->click();
        // The picker writes the zero-padded form, the one the dialog accepts, so the next click
        // adds the line without a second prompt.
        if (f->DateEdit->text() != "2000-08-08")
            return -2;
        f->DownButton->click();
        f->SureButton->click();
        return d->result();
    });
    QVERIFY(dlg.Execute());
    QCOMPARE(pickerTitle, QString("日期选择窗口"));
    QCOMPARE(pickerOk, QString("确认[F3]"));
    QCOMPARE(prompts().texts(),
             QStringList{"错误的日期格式,正确的日期格式如2000年8月8日是:“2000-08-08”"});
    // The stored date-time is compared by its date part.
    const QString where = "(" + dlg.GetSQLList().join(QString()) + ")";
    QCOMPARE(GetSQLValueStr(n, "SELECT ROOM_NO FROM T_SIGN WHERE " + where), QString("A1"));
    // A1 alone could also be the first of several rows; the count shows that A2, signed the next
    // morning, is left out.
    QCOMPARE(GetSQLValueStr(n, "SELECT COUNT(*) FROM T_SIGN WHERE " + where), QString("1"));
}

void TestFindDialogs::screenshot()
{
    VELMORA_SKIP_WITHOUT_PICTURES();
    const QString dir = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
    // Changes the font for the whole application, not just this form; the test is the last slot,
    // so no other test runs after it.
    QApplication::setFont(QFont("WenQuanYi Micro Hei", 9));
    TFindFormDialog dlg;
    dlg.SetFieldsData(roomFields());
    dlg.AllDataSQL = "KQ_ROOM_TABLE";
    DialogRunner::push([&](QDialog *d) {
        auto *f = static_cast<TKQFindForm *>(d);
        d->show();
        addLine(f, "房号", "相似", 0, "A1");
        addLine(f, "状态", "等于", 1, "已售");
        // This third condition is only filled in, not added, so the picture shows the list and the
        // editors in use together.
        choose(f, "面积", "大于等于");
        f->TextEdit->setText("90");
        // Lets pending layout and paint events run before the form is grabbed.
        QTest::qWait(50);
        f->grab().save(dir + "/findform.png");
        return int(QDialog::Rejected);
    });
    dlg.Execute();
}

// The .moc file has to be included after the class because a Q_OBJECT class defined in a .cpp file
// is not covered by a header's generated code.
VELMORA_TEST_MAIN(TestFindDialogs)
#include "tst_finddialogs.moc"
