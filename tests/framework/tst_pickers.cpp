/*
 * Drives the kit's selection dialogs without a user and checks what their callers get back. Most
 * tests first queue a script with DialogRunner, then call the picker; the script receives the
 * dialog, shows it, works its buttons and returns the dialog's result, which the picker turns into
 * a number, an ORDER BY clause or filled-in arguments. The order matters, since the script has to
 * be waiting when the dialog comes up. Key handling is tested on dialogs opened directly, and the
 * database pickers run on a scratch database for each backend.
 */
#include "DataWindowFixture.h"
#include "TestSupport.h"
#include "DataSource.h"
#include "KQFun.h"
#include "KQNDBGridUnit.h"
#include "SelectDateUnit.h"
#include "SelectFormUnit.h"
#include "SelectItemUnit.h"
#include "SqlQuery.h"

#include <QCalendarWidget>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

using namespace velmora;
using namespace velmora::test;

namespace {

// Presses OK at once and reports which item was selected when shown.
DialogRunner::Script pressOk(int *selectedAtShow, QStringList *items = nullptr)
{
    // The pointers are captured by value but still point at the caller's variables, which must
    // live until the dialog has run.
    return [=](QDialog *d) {
        // The cast is unchecked, so this script may only be queued for a picker that opens a
        // TSelectItemForm.
        auto *f = static_cast<TSelectItemForm *>(d);
        d->show();
        // itemIndex() counts from 0 while the pickers answer from 1, so a default of 2 is read as
        // index 1 and reported as 2.
        if (selectedAtShow)
            *selectedAtShow = f->itemIndex() + 1;
        if (items)
            *items = f->items();
        f->Button_ok->click();
        return d->result();
    };
}

} // namespace

class TestPickers : public QObject {
    Q_OBJECT
private slots:
    void init() { startWindowTest(); }
    // A script left over from a failed test would otherwise answer the first dialog of the next
    // one.
    void cleanup() { DialogRunner::clear(); }

    void radioDialogs();
    void dialogKeys_data();
    void dialogKeys();
    void sortField();
    void selectFormWidths_data();
    void selectFormWidths();
    void baseDataPickers_data() { addBackendRows(); }
    void baseDataPickers();
    void runFindQuery_data() { addBackendRows(); }
    void runFindQuery();
};

void TestPickers::radioDialogs()
{
    int selected = 0;
    DialogRunner::push(pressOk(&selected));
    QCOMPARE(SelectOneOfThree(2, "本页", "全部", "选中", "打印"), 2);
    QCOMPARE(selected, 2);

    // No default: the first item is selected at showing.
    DialogRunner::push(pressOk(&selected));
    QCOMPARE(SelectOneOfFourNoDefault("一", "二", "三", "四", "选择"), 1);
    QCOMPARE(selected, 1);

    // Closed with "关闭": 0.
    DialogRunner::push([](QDialog *d) {
        d->show();
        static_cast<TSelectItemQueryForm *>(d)->Button_Close->click();
        return d->result();
    });
    QCOMPARE(SelectOneOfTwo("是", "否", "选择"), 0);
    // With a close button Esc is that button: nothing is chosen, whatever item is selected.
    DialogRunner::push([](QDialog *d) {
        auto *f = static_cast<TSelectItemQueryForm *>(d);
        d->show();
        // The second item is selected on purpose: the expected 0 then shows that Esc discards a
        // selection instead of returning 2.
        f->item(1)->setChecked(true);
        QTest::keyClick(f->item(1), Qt::Key_Escape);
        return d->isVisible() ? -1 : d->result();
    });
    QCOMPARE(SelectOneOfTwo("是", "否", "选择"), 0);

    // Without a close button Esc answers OK with the chosen item.
    QString caption;
    DialogRunner::push([&](QDialog *d) {
        auto *f = static_cast<TSelectItemForm *>(d);
        d->show();
        caption = d->windowTitle();
        // Moves the choice off the default 1, so the answer 2 can only come from the item selected
        // when Esc was pressed.
        f->item(1)->setChecked(true);
        QTest::keyClick(f->item(1), Qt::Key_Escape);
        return d->result();
    });
    QCOMPARE(SelectOneOfTwoDefault(1, "甲", "乙", "打印选择"), 2);
    QCOMPARE(caption, QString("打印选择"));

    // A script that does not answer leaves nothing chosen.
    DialogRunner::push([](QDialog *) { return int(QDialog::Rejected); });
    QCOMPARE(SelectOneOfSixNoDefault("1", "2", "3", "4", "5", "6", "选择"), 0);
    // Covers the whole method: none of the dialogs above, answered or closed, may bring up a
    // message.
    QVERIFY(prompts().texts().isEmpty());
}

// The choice and calendar dialogs answer the kit's function keys: F3 confirms and
// F12 closes the choice; the calendar closes with F4 and leaves F12 alone.
void TestPickers::dialogKeys_data()
{
    QTest::addColumn<bool>("calendar");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result"); // -1: still open
    QTest::newRow("choice F3") << false << int(Qt::Key_F3) << int(QDialog::Accepted);
    QTest::newRow("choice F12") << false << int(Qt::Key_F12) << int(QDialog::Rejected);
    QTest::newRow("choice Enter in the grid") << false << int(Qt::Key_Return) << int(QDialog::Accepted);
    QTest::newRow("choice F5 does nothing") << false << int(Qt::Key_F5) << -1;
    QTest::newRow("calendar F3") << true << int(Qt::Key_F3) << int(QDialog::Accepted);
    QTest::newRow("calendar F4") << true << int(Qt::Key_F4) << int(QDialog::Rejected);
    QTest::newRow("calendar F12 does nothing") << true << int(Qt::Key_F12) << -1;
}

void TestPickers::dialogKeys()
{
    QFETCH(bool, calendar);
    QFETCH(int, key);
    QFETCH(int, result);
    // Owns either dialog through the common base; the typed pointers below are needed only to
    // reach the inner widget.
    std::unique_ptr<QDialog> d;
    QWidget *target = nullptr;
    if (calendar) {
        auto *f = new TDateForm;
        d.reset(f);
        target = f->Calendar;
    } else {
        auto *f = new TSelectForm;
        d.reset(f);
        target = f->DBGrid;
    }
    // Stays -1 unless the dialog finishes. It cannot be mistaken for a result, as Rejected is 0
    // and Accepted is 1.
    int finished = -1;
    connect(d.get(), &QDialog::finished, d.get(), [&](int r) { finished = r; });
    // open() returns at once, unlike exec(), so the key can be pressed from here without a script.
    d->open();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    // The key has to work while the grid or the calendar has the focus, not just the dialog
    // itself.
    target->setFocus();
    press(d.get(), Qt::Key(key));
    QCOMPARE(finished, result);
}

void TestPickers::sortField()
{
    QStringList captions, fields;
    // Fourteen fields, two more than the dialog offers: the list must stop at the twelfth.
    for (int i = 1; i <= 14; ++i) {
        captions << QString("字段%1").arg(i);
        fields << QString("F%1").arg(i);
    }
    QStringList items;
    DialogRunner::push([&](QDialog *d) {
        auto *f = static_cast<TSelectItemForm *>(d);
        d->show();
        items = f->items();
        // Index 2 is the third item, so the clause names F3, with the prefix "A" and a dot before
        // it.
        f->item(2)->setChecked(true);
        f->Button_ok->click();
        return d->result();
    });
    // A value that is no clause, to show that the choice replaces the old text and is not appended
    // to it.
    QString orderBy = "unchanged";
    SelectSortField(captions, fields, "A", orderBy, "排序选择");
    QCOMPARE(items.size(), 12);
    QCOMPARE(items.first(), QString("按字段1排序"));
    QCOMPARE(items.last(), QString("按字段12排序"));
    QCOMPARE(orderBy, QString(" ORDER BY A.F3"));

    // Nothing is selected by the script, so the first field is taken; with an empty prefix the
    // clause has no dot either.
    DialogRunner::push(pressOk(nullptr));
    SelectSortField(captions.mid(0, 2), fields.mid(0, 2), QString(), orderBy, "排序选择");
    QCOMPARE(orderBy, QString(" ORDER BY F1"));

    // Cancelling must leave the clause of the previous call as it was, not clear it.
    DialogRunner::push([](QDialog *) { return int(QDialog::Rejected); });
    SelectSortField(captions, fields, "A", orderBy, "排序选择");
    QCOMPARE(orderBy, QString(" ORDER BY F1"));
}

// In each row k is the distance of the summed widths from 102, divided by the number of columns,
// less 1. For the single column that is 82 / 1 - 1 = 81. In the last row the column of 10 is below
// 3k and keeps its width, so the total only falls to 132.
void TestPickers::selectFormWidths_data()
{
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<QList<int>>("fitted");
    // One column of 20: k = 81, widened to 101.
    QTest::newRow("one narrow column") << QList<int>{20} << QList<int>{101};
    // 60 + 30 = 90 < 102: k = round(12/2 - 1) = 5.
    QTest::newRow("two columns widened") << QList<int>{60, 30} << QList<int>{65, 35};
    // 150 + 10 = 160: k = round(58/2 - 1) = 28; 150 > 8k (224)? no, > 6k (168)? no, > 3k (84): minus k.
    QTest::newRow("wide column narrowed") << QList<int>{150, 10} << QList<int>{122, 10};
}

void TestPickers::selectFormWidths()
{
    QFETCH(QList<int>, widths);
    QFETCH(QList<int>, fitted);
    Dataset ds;
    for (int i = 0; i < widths.size(); ++i)
        ds.defineField(QString("F%1").arg(i), FieldType::String, 200)->setDisplayWidth(widths.at(i));
    // Defined last, so indexes 0 to widths.size() - 1 remain the visible columns. If its 40 were
    // counted, 60 + 30 would become 130, above 102, and the columns would not be widened.
    Field *hidden = ds.defineField("HIDDEN", FieldType::String, 10);
    hidden->setDisplayWidth(40);
    hidden->setVisible(false);
    ds.open();
    TSelectForm::FitColumns(&ds);
    QList<int> got;
    for (int i = 0; i < widths.size(); ++i)
        got << ds.field(i)->displayWidth();
    QCOMPARE(got, fitted);
    QCOMPARE(hidden->displayWidth(), 40); // hidden fields neither count nor change
}

void TestPickers::baseDataPickers()
{
    ScratchDb db(currentBackend());
    const QString n = db.name();
    QVERIFY(ExecSQL(n, "CREATE TABLE KQ_ROOM_COMMISSION_NAME_TABLE (COMMISSION_NAME VARCHAR(40) NOT NULL)"));
    // Two names contain 代办, one at the start and one at the end, so the search below must match
    // anywhere in the name and leave out the other two.
    for (const char *name : {"代办产权费", "契税代办", "维修基金", "50%折扣"})
        QVERIFY(ExecSQL(n, "INSERT INTO KQ_ROOM_COMMISSION_NAME_TABLE (COMMISSION_NAME) VALUES (?)", {QString(name)}));
    // Left without rows for the last case of this test.
    QVERIFY(ExecSQL(n, "CREATE TABLE KQ_ROOM_STATUS_TABLE (ROOM_STATUS VARCHAR(20), ROOM_STATUS_ID VARCHAR(10), "
                       "STATUS_TYPE VARCHAR(10), STATUS_ORDER INTEGER)"));

    QStringList listed, captions;
    int hiddenColumns = -1;
    DialogRunner::push([&](QDialog *d) {
        auto *f = static_cast<TSelectForm *>(d);
        d->show();
        SqlQuery *q = f->Query_Select;
        for (q->first(); !q->eof(); q->next())
            listed << q->fieldByName("COMMISSION_NAME")->asString();
        captions << q->field(0)->displayLabel();
        // The loop above ended past the last row. OK takes the row the query stands on, so it has
        // to be moved back first.
        q->first();
        q->next(); // the second row
        f->Button_OK->click();
        return d->result();
    });
    // name is both the search text and the place for the chosen value.
    QString name = "代办", kind;
    // The return value is false when a row was taken, and true when nothing was found or the
    // dialog was cancelled.
    QVERIFY(!SelectCommissionName(name, kind));
    QCOMPARE(listed, (QStringList{"代办产权费", "契税代办"}));
    QCOMPARE(captions, QStringList{"费用名称"});
    QCOMPARE(name, QString("契税代办"));
    QCOMPARE(kind, QString("G"));
    Q_UNUSED(hiddenColumns);

    // A text that matches nothing shows the message and keeps the arguments.
    name = "不存在";
    // No script is queued for this call: without a match the picker shows a message and needs no
    // dialog answer.
    kind = "X";
    QVERIFY(SelectCommissionName(name, kind));
    QCOMPARE(name, QString("不存在"));
    QCOMPARE(kind, QString("X"));
    QCOMPARE(prompts().last(), QString("代办费用名称数据库中找不到符合查找条件的代办费用名称资料"));

    // Cancelling leaves the arguments unchanged.
    DialogRunner::push([](QDialog *) { return int(QDialog::Rejected); });
    // 维修 matches 维修基金, so there is a row to choose and only the cancel keeps the argument
    // unchanged.
    name = "维修";
    QVERIFY(SelectCommissionName(name, kind));
    QCOMPARE(name, QString("维修"));

    // An empty status table: the member's message, nothing chosen.
    QString status = "s", statusId = "i";
    QVERIFY(SelectRoomStatus(status, statusId));
    QCOMPARE(prompts().last(), QString("房产状态资料数据库中没有房产状态资料记录"));
    QCOMPARE(status, QString("s"));
}

void TestPickers::runFindQuery()
{
    ScratchDb db(currentBackend());
    const QString n = db.name();
    QVERIFY(ExecSQL(n, "CREATE TABLE T_USER (USE_ID VARCHAR(6), USE_NAME VARCHAR(20))"));
    for (int i = 1; i <= 3; ++i)
        QVERIFY(ExecSQL(n, "INSERT INTO T_USER VALUES (?, ?)", {QString("U%1").arg(i), QString("用户%1").arg(i)}));
    SqlQuery q;
    q.setDatabaseName(n);
    RunFindQuery(&q, "SELECT * FROM T_USER");
    QCOMPARE(prompts().last(), QString("共找到 3 个符合条件的纪录"));
    QCOMPARE(q.recNo(), 1);
    // Runs on the query that is still open from the first search; the new text must replace the
    // old result.
    RunFindQuery(&q, "SELECT * FROM T_USER WHERE USE_ID = 'none'");
    QCOMPARE(prompts().last(), QString("没有找到符合条件的纪录"));

    // A footer of a grid with one column reads ''.
    SqlQuery q2;
    q2.setDatabaseName(n);
    q2.setSqlText("SELECT USE_ID FROM T_USER");
    // Declared after the query, as the grid is after the source, so each is destroyed before the
    // object it refers to.
    DataSource src;
    src.setDataset(&q2);
    TKQNDBGrid grid;
    TFieldsData d;
    d.FieldName = "USE_ID";
    d.Caption = "编号";
    d.Footer = "@Count";
    d.Visible = true;
    grid.SetFieldsData(MakeFieldsData({d}));
    grid.setDataSource(&src);
    q2.open();
    // Starts as "x" so that the empty result proves the text was overwritten, even though the
    // column asks for "@Count".
    QString text = "x";
    GetGridFooterText(&grid, "USE_ID", text);
    QCOMPARE(text, QString());
}

VELMORA_TEST_MAIN(TestPickers)
#include "tst_pickers.moc"
