// The loan schedule calculator of a room's plan and the mortgage calculator of the
// main menu: the stored rates (seeded when missing, edited on the rates page), the
// two schedules worked out and dropped again when an input changes, the checks,
// the mortgage's linked inputs and kept ratio, and a schedule saved as the room's
// plan lines all at once or not at all.
#include "DataWindowFixture.h"
#include "DbError.h"
#include "KQEditUnit.h"
#include "KQLEditUnit.h"
#include "ListPreview.h"
#include "KQNDBGridUnit.h"
#include "KQMainUnit.h"
#include "KQQueryUnit.h"
#include "MainFormUnit.h"
#include "MoneyAccrualCalculateFormUnit.h"
#include "MoneyOughtCalculateFormUnit.h"
#include "SelectClientOughtChargeItemFormUnit.h"
#include "SelectItemUnit.h"
#include "SelectMonthFormUnit.h"
#include "WindowRegistry.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

using namespace velmora;
using namespace velmora::test;

namespace {

// Drives both loan calculators through their real windows and compares schedule rows, labels and
// stored plan lines. An amount and a term, with a rate proposed from the stored table, produce two
// schedules: QyDetail1 with level payments and QyDetail2 with level principal parts. Saving asks
// two questions in turn, the choice and the first month, so the answers have to be queued before
// the save button is clicked. The plan window of a room receives the lines, and its query has to
// be open before the calculator saves into it.
const QString kDb = QString::fromLatin1(kMainDatabaseName);

// Reads a cell by row without moving the cursor and prints it with two places, so rounding to the
// fen is visible.
QString money(TKQQuery *q, int row, const char *field)
{
    return Decimal::fromVariant(q->valueAt(row, q->fieldByName(QLatin1String(field)))).toString(2);
}
// Puts the row in one text: month number, principal part, interest, payment and what is still
// owed, in that order.
QString rowText(TKQQuery *q, int row)
{
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(q->valueAt(row, q->fieldByName("CREDIT_MONTH_NUMBER")).toInt())
        .arg(money(q, row, "CREDIT_CORPUS_MONEY"), money(q, row, "CREDIT_ACCRUAL_MONEY"),
             money(q, row, "CREDIT_MONTH_MONEY"), money(q, row, "CREDIT_OWE_MONEY"));
}

// Creates the window by its kind name, as the program does. A window of another class is deleted
// and null returned; otherwise the caller owns it through the pointer.
template <class Form> std::unique_ptr<Form> openCalculator(const QString &kind)
{
    QWidget *w = WindowRegistry::create(kind, nullptr);
    auto *f = qobject_cast<Form *>(w);
    if (!f) {
        delete w;
        return nullptr;
    }
    showWindow(f);
    return std::unique_ptr<Form>(f);
}

// The answer of the three-way choice and the first month.
void answerSave(int choice, const QString &year, const QString &month)
{
    // Answers are pushed in the order in which the dialogs open. The cast is unchecked, so the
    // choice dialog has to be the first one after this call.
    DialogRunner::push([choice](QDialog *d) {
        auto *f = static_cast<TSelectItemForm *>(d);
        d->show();
        // The choice is counted from 1 while the list index starts at 0, so choice 2 selects index
        // 1.
        f->setItemIndex(choice - 1);
        f->Button_okClick();
        return d->result();
    });
    DialogRunner::push([year, month](QDialog *d) {
        auto *f = qobject_cast<TSelectMonthForm *>(d);
        // If some other dialog turns up second it is rejected, so the save is not confirmed by
        // mistake.
        if (!f)
            return int(QDialog::Rejected);
        f->YearEdit->setText(year);
        f->MonthEdit->setText(month);
        return int(QDialog::Accepted);
    });
}

// A statement that fails for the plan line named `prefix`...
void failOnItem(const QString &prefix)
{
    if (DbRegistry::dialect(kDb).backend() == Backend::SQLite) {
        // SQLite takes the condition and the abort inside the trigger. LIKE is anchored at the
        // start, so "7期%" matches the seventh line and would not match a seventeenth.
        runSql(kDb, "CREATE TRIGGER VELMORA_FAIL BEFORE INSERT ON KQ_CLIENT_OUGHT_MONEY_TABLE WHEN "
                    "NEW.CHARGE_ITEM_NAME LIKE '" + prefix + "%' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    } else {
        // PostgreSQL needs a function first. RETURN NEW lets the other rows through; a BEFORE
        // trigger that returned null would drop them silently.
        runSql(kDb, "CREATE FUNCTION VELMORA_FAIL() RETURNS trigger AS $$ BEGIN IF NEW.CHARGE_ITEM_NAME LIKE '" +
                        prefix + "%' THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql");
        runSql(kDb, "CREATE TRIGGER VELMORA_FAIL BEFORE INSERT ON KQ_CLIENT_OUGHT_MONEY_TABLE FOR EACH ROW "
                    "EXECUTE FUNCTION VELMORA_FAIL()");
    }
}

// The plan window of room R0001, open with the add right: where a schedule is saved.
struct RoomPlan {
    // Declared before the plan window, which works on this query through a pointer, so the window
    // is destroyed first.
    TKQQuery rooms;
    UpdateSql roomUpdate;
    TSelectClientOughtChargeItemEditForm plan;
    // Needs a WindowDb and the room row to exist already, because the room query is opened here
    // and the plan window is shown on it straight away.
    RoomPlan()
    {
        rooms.setDatabaseName(kDb);
        rooms.UseTable("KQ_ROOM_TABLE", &roomUpdate);
        rooms.setSql({"SELECT * FROM KQ_ROOM_TABLE"});
        rooms.OpenQuery();
        // The add right alone is given; the other rights keep the values of a fresh TUserRights.
        TUserRights r;
        r.Add = true;
        plan.Rights = r;
        plan.RoomDataSet = &rooms;
        showWindow(&plan);
    }
};

} // namespace

class TestLoanCalculators : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // The user is set after the common start, so the names below hold for each test; U01 is
        // the user to whom the rates test grants its rights.
        startWindowTest();
        G().CurrentUserID = "U01";
        G().CurrentUserName = "张三";
    }

    // An empty rate table gets its seed row; the years propose their rate; both
    // schedules of 1,000,000 over 240 months at 5.04 with their totals.
    void calculate_data() { addBackendRows(); }
    void calculate()
    {
        WindowDb db(currentBackend());
        auto f = openCalculator<TMoneyOughtCalculateForm>("MoneyOughtCalculateForm");
        QVERIFY(f);
        QCOMPARE(f->windowTitle(), QString("按月分期付款月供计算窗口"));
        // Opening the window is enough to seed the table, and the count of 1 also rules out a
        // second seed row.
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_ROOM_OUGHT_RATE_TABLE WHERE OUGHT_RATE_NAME = '分期付款利息'"), 1);
        choose(f.get(), "KQComboBox1", "5年(60月)");
        QCOMPARE(StrToMoney(f->KQLComboEdit5->text()).toString(2), QString("4.77"));
        choose(f.get(), "KQComboBox1", "20年(240月)");
        QCOMPARE(StrToMoney(f->KQLComboEdit5->text()).toString(2), QString("5.04"));
        // The amount is typed in units of ten thousand, so 100 stands for a principal of
        // 1,000,000.
        typeInto(f.get(), "KQLComboEdit4", "100");
        press(f.get(), Qt::Key_F3);
        QCOMPARE(prompts().texts(), QStringList());
        QCOMPARE(f->QyDetail1->recordCount(), 240);
        // One month's rate is 5.04 / 12 = 0.42 percent, so the interest is 4200.00. The payment of
        // 6621.67 less that leaves 2421.67 of principal, and 997578.33 stays owed.
        QCOMPARE(rowText(f->QyDetail1, 0), QString("1 2421.67 4200.00 6621.67 997578.33"));
        // Interest is taken on the rounded balance: 997578.33 x 0.0042 = 4189.83, leaving 2431.84
        // for the principal.
        QCOMPARE(rowText(f->QyDetail1, 1), QString("2 2431.84 4189.83 6621.67 995146.49"));
        // The payment is rounded to the fen and the last month is not adjusted, so 1.70 remains
        // after 240 months.
        QCOMPARE(rowText(f->QyDetail1, 239), QString("240 6593.97 27.70 6621.67 1.70"));
        // Here the principal part is fixed, 1000000 / 240 = 4166.67, and the payment falls with
        // the interest.
        QCOMPARE(rowText(f->QyDetail2, 0), QString("1 4166.67 4200.00 8366.67 995833.33"));
        // The part was rounded up, and 240 x 4166.67 = 1000000.80, so the balance ends at -0.80.
        QCOMPARE(rowText(f->QyDetail2, 239), QString("240 4166.67 17.50 4184.17 -0.80"));
        // The grids write money as the labels beside them do.
        QCOMPARE(f->QyDetail1->fieldByName("CREDIT_OWE_MONEY")->displayTextAt(0), QString("997,578.33"));
        // The display text drops trailing zeros, so a stored 17.50 reads 17.5.
        QCOMPARE(f->QyDetail2->fieldByName("CREDIT_ACCRUAL_MONEY")->displayTextAt(239), QString("17.5"));
        QCOMPARE(f->LabelMonthMoney1->text(), QString("6,621.67"));
        // 240 x 6621.67 = 1589200.80. The interest below is this less the principal really repaid,
        // 999998.30, so the remaining 1.70 shows there as well.
        QCOMPARE(f->LabelSumMoney1->text(), QString("1,589,200.8"));
        QCOMPARE(f->LabelAccrualMoney1->text(), QString("589,202.5"));
        // The level parts add up to 1000000.80, and with 506100 of interest that makes the total.
        QCOMPARE(f->LabelSumMoney2->text(), QString("1,506,100.8"));
        QCOMPARE(f->LabelAccrualMoney2->text(), QString("506,100"));
        // The schedules are held by the window's own queries; working them out leaves no rows in
        // the table.
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_ROOM_DEBIT_CREDIT_TABLE"), 0);
        screenshot(f.get(), "MoneyOughtCalculateForm");

        // Choosing the years again drops both schedules; the totals stay.
        choose(f.get(), "KQComboBox1", "20年(240月)");
        choose(f.get(), "KQComboBox1", "10年(120月)");
        QCOMPARE(f->QyDetail1->recordCount(), 0);
        QCOMPARE(f->QyDetail2->recordCount(), 0);
        QCOMPARE(f->LabelMonthMoney1->text(), QString("6,621.67"));
        // Typing an amount drops them too; an amount set by the program does not.
        press(f.get(), Qt::Key_F3);
        QCOMPARE(f->QyDetail1->recordCount(), 120);
        // Setting the text from code does not count as typing, so the schedule stays. The editors
        // write to each other this way, and a drop at this point would react to the program's own
        // changes.
        f->KQLComboEdit4->setText("90");
        QCOMPARE(f->QyDetail1->recordCount(), 120);
        typeInto(f.get(), "KQLComboEdit4", "80");
        QCOMPARE(f->QyDetail1->recordCount(), 0);
    }

    // A rate of 0: equal parts of the principal, no interest.
    void zeroRate()
    {
        WindowDb db(Backend::SQLite);
        auto f = openCalculator<TMoneyOughtCalculateForm>("MoneyOughtCalculateForm");
        // The years come first because choosing them fills in the proposed rate, which would
        // overwrite a 0 typed earlier.
        choose(f.get(), "KQComboBox1", "1年(12月)");
        typeInto(f.get(), "KQLComboEdit5", "0");
        typeInto(f.get(), "KQLComboEdit4", "5");
        press(f.get(), Qt::Key_F3);
        QCOMPARE(prompts().texts(), QStringList());
        // 50000 / 12 = 4166.67. The usual formula for level payments would divide by (1 + 0)^12 -
        // 1 = 0, so a rate of 0 needs its own way.
        QCOMPARE(rowText(f->QyDetail1, 0), QString("1 4166.67 0.00 4166.67 45833.33"));
        // 12 x 4166.67 = 50000.04, which leaves -0.04.
        QCOMPARE(rowText(f->QyDetail1, 11), QString("12 4166.67 0.00 4166.67 -0.04"));
        QCOMPARE(f->LabelAccrualMoney1->text(), QString("0"));
    }

    void checks_data()
    {
        addRefusalColumns();
        // The years are chosen here so that the amount is the one input missing; the other rows
        // are built in the same manner.
        QTest::newRow("no amount") << Steps{step::choose("KQComboBox1", "1年(12月)"), step::press(Qt::Key_F3)}
                                   << "必须有分期付款金额";
        QTest::newRow("amount 0") << Steps{step::type("KQLComboEdit4", "0"), step::press(Qt::Key_F3)}
                                  << "必须有分期付款金额";
        QTest::newRow("no years") << Steps{step::type("KQLComboEdit4", "10"), step::press(Qt::Key_F3)}
                                  << "必须分期付款年限";
        // Text that is not an item of the list is treated like no choice, although the box is not
        // empty.
        QTest::newRow("years not an item")
            << Steps{step::type("KQLComboEdit4", "10"), step::type("KQComboBox1", "99"), step::press(Qt::Key_F3)}
            << "必须分期付款年限";
        // The rate is blanked after the years are chosen, since the choice itself fills it.
        QTest::newRow("no rate") << Steps{step::type("KQLComboEdit4", "10"), step::choose("KQComboBox1", "1年(12月)"),
                                          step::type("KQLComboEdit5", " "), step::press(Qt::Key_F3)}
                                 << "必须有分期付款年利率";
        // At -2400 the monthly factor is 1 - 2 = -1, and its twelfth power is 1, so the usual
        // divisor (1 + r)^n - 1 would be 0. 100.01 lies just above the upper limit.
        for (const char *rate : {"-2400", "100.01"})
            QTest::newRow(qPrintable(QString("rate %1").arg(rate)))
                << Steps{step::type("KQLComboEdit4", "10"), step::choose("KQComboBox1", "1年(12月)"),
                         step::type("KQLComboEdit5", rate), step::press(Qt::Key_F3)}
                << "年利率必须在0%至100%之间";
        QTest::newRow("save without a schedule") << Steps{step::click("BitBtn2")} << "没有计算的还款方式";
        // A schedule can be worked out without a due day; it is asked for when saving.
        QTest::newRow("save without a due day")
            << Steps{step::type("KQLComboEdit4", "10"), step::choose("KQComboBox1", "1年(12月)"),
                     step::press(Qt::Key_F3), step::click("BitBtn2")}
            << "必须选择付款期限";
    }
    void checks()
    {
        WindowDb db(Backend::SQLite);
        auto f = openCalculator<TMoneyOughtCalculateForm>("MoneyOughtCalculateForm");
        checkRefusal(f.get());
        // A refusal must come before the first write, so the plan table is still empty.
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_CLIENT_OUGHT_MONEY_TABLE"), 0);
    }

    // Saved from the room's plan: one line a month, named by its month, due on the
    // chosen day (the 31st becomes the month's last day and stays there), the total
    // and owed amounts from the schedule, nothing paid; the plan shows them.
    void saveAsPlanLines_data() { addBackendRows(); }
    void saveAsPlanLines()
    {
        WindowDb db(currentBackend());
        registerRows::addBareRoom("R0001", "001002", "101", {{"HOUSE_ADD", "一期1栋"}});
        RoomPlan room;
        TMoneyOughtCalculateForm f;
        // The calculator writes through the plan window's own query, which is why the new lines
        // appear there without reopening it.
        f.PlanLineQuery = room.plan.Query;
        f.MoneyDecimals = 2;
        showWindow(&f);
        typeInto(&f, "KQLComboEdit4", "10");
        choose(&f, "KQComboBox1", "1年(12月)");
        typeInto(&f, "KQLComboEdit5", "4.77");
        choose(&f, "KQComboBox2", "每月31日");
        press(&f, Qt::Key_F3);
        // Choice 2 takes the schedule with level payments, as the equal 8550.21 of the lines
        // shows.
        answerSave(2, "2008", "11");
        click(&f, "BitBtn2");
        QCOMPARE(prompts().texts(), QStringList{"分期付款计划保存完成"});
        QCOMPARE(f.result(), int(QDialog::Accepted));

        // Sorted by due date, so the position in the list is the number of the month.
        QSqlQuery q = runSql(kDb,
                             "SELECT CHARGE_ITEM_NAME, CHARGE_LIMIT_DATE, CHARGE_SUM_MONEY, CHARGE_PAY_MONEY, "
                             "CHARGE_OWE_MONEY, STATUS, CHARGE_OUGHT_ID, ROOM_RECORD_ID FROM KQ_CLIENT_OUGHT_MONEY_TABLE "
                             "ORDER BY CHARGE_LIMIT_DATE",
                             {}, false);
        QStringList lines;
        QSet<QString> ids;
        while (q.next()) {
            lines << q.value(0).toString() + " " + q.value(1).toDate().toString(Qt::ISODate) + " " +
                         Decimal::fromVariant(q.value(2)).toString(2) + " " +
                         Decimal::fromVariant(q.value(3)).toString(2) + " " +
                         Decimal::fromVariant(q.value(4)).toString(2) + " " + q.value(5).toString().trimmed() + " " +
                         q.value(7).toString().trimmed();
            ids << q.value(6).toString().trimmed();
        }
        QCOMPARE(lines.size(), 12);
        // The ids are collected in a set, so a repeated id would make it smaller than twelve.
        QCOMPARE(ids.size(), 12);
        // November has no 31st, so the first line is due on the 30th. Each later date is counted
        // from the one before: December stays on the 30th, February cuts it to the 28th, and
        // October is still on the 28th.
        QCOMPARE(lines[0], QString("1期付款2008年11月 2008-11-30 8550.21 0.00 8550.21 未审核 R0001"));
        QCOMPARE(lines[1], QString("2期付款2008年12月 2008-12-30 8550.21 0.00 8550.21 未审核 R0001"));
        QCOMPARE(lines[2], QString("3期付款2009年1月 2009-01-30 8550.21 0.00 8550.21 未审核 R0001"));
        QCOMPARE(lines[3], QString("4期付款2009年2月 2009-02-28 8550.21 0.00 8550.21 未审核 R0001"));
        QCOMPARE(lines[11], QString("12期付款2009年10月 2009-10-28 8550.21 0.00 8550.21 未审核 R0001"));
        QCOMPARE(room.plan.Query->recordCount(), 12);
    }

    // Opened from the plan's button: the calculator saves into that plan's lines
    // with the plan's rounding, the button locked while it is open.
    void saveFromPlanButton()
    {
        WindowDb db(Backend::SQLite);
        runSql(kDb, "INSERT INTO KQ_ROOM_TABLE (REGION_RECORD_ID, ROOM_RECORD_ID, ROOM_ID, HOUSE_ADD) "
                    "VALUES ('001002', 'R0001', '101', '一期1栋')");
        RoomPlan room;
        // The plan's rounding to whole units must reach the calculator: 8550.21 is stored as 8550,
        // which the count at the end looks for.
        room.plan.MoneyDecimals = 0;
        QPushButton *button = room.plan.button_calculate;
        QVERIFY(button && button->isEnabled());
        bool lockedWhileOpen = false;
        // Runs when the click below opens the calculator, so the lock can be observed from inside.
        // The two answers for saving are queued in here, before the save button is pressed.
        DialogRunner::push([&](QDialog *d) {
            lockedWhileOpen = !button->isEnabled();
            d->show();
            typeInto(d, "KQLComboEdit4", "10");
            choose(d, "KQComboBox1", "1年(12月)");
            typeInto(d, "KQLComboEdit5", "4.77");
            choose(d, "KQComboBox2", "每月1日");
            press(d, Qt::Key_F3);
            answerSave(2, "2008", "11");
            click(d, "BitBtn2");
            return d->result();
        });
        click(&room.plan, "button_calculate");
        QVERIFY(lockedWhileOpen);
        // The lock must be released when the calculator closes, or the button could not be used a
        // second time.
        QVERIFY(button->isEnabled());
        QCOMPARE(prompts().texts(), QStringList{"分期付款计划保存完成"});
        QCOMPARE(room.plan.Query->recordCount(), 12);
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_CLIENT_OUGHT_MONEY_TABLE WHERE CHARGE_SUM_MONEY = 8550"), 12);
    }

    // A first month whose schedule would fall outside the years 1900 to 9999 is
    // refused with nothing saved, and never reported as saved.
    void saveOutsideYears_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("month");
        QTest::newRow("year 0000") << "0000" << "01";
        // The first month alone lies too early, though the other eleven fall in 1900.
        QTest::newRow("before 1900") << "1899" << "12";
        // Twelve months from 9999-02 end in January 10000, so the whole schedule has to be checked
        // and not just its first month.
        QTest::newRow("past 9999") << "9999" << "02";
    }
    void saveOutsideYears()
    {
        QFETCH(QString, year);
        QFETCH(QString, month);
        WindowDb db(Backend::SQLite);
        registerRows::addBareRoom("R0001", "001002", "101", {{"HOUSE_ADD", "一期1栋"}});
        RoomPlan room;
        TMoneyOughtCalculateForm f;
        f.PlanLineQuery = room.plan.Query;
        showWindow(&f);
        typeInto(&f, "KQLComboEdit4", "10");
        choose(&f, "KQComboBox1", "1年(12月)");
        typeInto(&f, "KQLComboEdit5", "4.77");
        choose(&f, "KQComboBox2", "每月1日");
        press(&f, Qt::Key_F3);
        answerSave(2, year, month);
        click(&f, "BitBtn2");
        // The list holds the refusal alone, which also rules out the message of a finished save.
        QCOMPARE(prompts().texts(), QStringList{"付款日期必须在1900年至9999年之间"});
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_CLIENT_OUGHT_MONEY_TABLE"), 0);
        QVERIFY(f.isVisible());
    }

    // A line that fails halfway leaves the plan as it was, and the window open.
    void saveFailsHalfway_data() { addBackendRows(); }
    void saveFailsHalfway()
    {
        WindowDb db(currentBackend());
        registerRows::addBareRoom("R0001", "001002", "101", {{"HOUSE_ADD", "一期1栋"}});
        // A line that was there before shows whether undoing the save spares the rest of the plan.
        registerRows::addPlanLine("OLD1", "R0001", {{"CHARGE_ITEM_NAME", "定金"}, {"STATUS", "未审核"}});
        // Six lines go in before the seventh is refused, so the transaction really has something
        // to take back.
        failOnItem("7期");
        RoomPlan room;
        TMoneyOughtCalculateForm f;
        f.PlanLineQuery = room.plan.Query;
        showWindow(&f);
        typeInto(&f, "KQLComboEdit4", "10");
        choose(&f, "KQComboBox1", "1年(12月)");
        choose(&f, "KQComboBox2", "每月1日");
        press(&f, Qt::Key_F3);
        answerSave(3, "2026", "01");
        click(&f, "BitBtn2");
        // Looks for the message within the list, as the failure may bring further messages with
        // it.
        QVERIFY(prompts().texts().contains("分期付款计划保存过程发生错误"));
        QVERIFY(!prompts().texts().contains("分期付款计划保存完成"));
        // The one line left is the old deposit.
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_CLIENT_OUGHT_MONEY_TABLE"), 1);
        // The open dataset must go back as well as the table; leftover lines or a record still
        // being edited could be stored by a later save.
        QCOMPARE(room.plan.Query->recordCount(), 1);
        QVERIFY(!room.plan.Query->isEditing());
        QVERIFY(f.isVisible());
        // The schedule survives the failure, so the user can try again without working it out
        // anew.
        QCOMPARE(f.QyDetail2->recordCount(), 12);
    }

    // The rates page edits the stored rates (with the edit right); the years then propose the new one.
    void ratesPage_data() { addBackendRows(); }
    void ratesPage()
    {
        WindowDb db(currentBackend());
        // Without the edit right of the payment plans the rates are only shown.
        grant(kDb, "U01", 1, 3, Grant{.add = true, .browse = true});
        auto f = openCalculator<TMoneyOughtCalculateForm>("MoneyOughtCalculateForm");
        click(f.get(), "RadioButton2");
        QVERIFY(!f->Query->isEditing());
        QVERIFY(f->RateEdits.first()->isReadOnly());
        click(f.get(), "RadioButton1");
        // The first window is closed before the right changes, and the new one is opened under the
        // changed right.
        f.reset();
        runSql(kDb, "UPDATE SYS_RIGHT_TABLE SET EDIT_RIGHT = '是'");
        f = openCalculator<TMoneyOughtCalculateForm>("MoneyOughtCalculateForm");
        // Even with the edit right the editors stay locked until the rates page is entered.
        QVERIFY(f->RateEdits.first()->isReadOnly());
        click(f.get(), "RadioButton2");
        QVERIFY(f->Query->isEditing());
        typeInto(f.get(), "KQDBEdit_RATE_OUGHT_NUMBER20", "4.9");
        screenshot(f.get(), "MoneyOughtCalculateForm-rates");
        // Leaving the page is what stores the rate; there is no separate save step.
        click(f.get(), "RadioButton1");
        QVERIFY(!f->Query->isEditing());
        QCOMPARE(Decimal::fromVariant(storedValue(kDb, "KQ_ROOM_OUGHT_RATE_TABLE", "1 = 1", {}, "RATE_OUGHT_NUMBER20"))
                     .toString(2),
                 QString("4.90"));
        choose(f.get(), "KQComboBox1", "20年(240月)");
        QCOMPARE(StrToMoney(f->KQLComboEdit5->text()).toString(2), QString("4.90"));

        // A rate save that fails says so.
        click(f.get(), "RadioButton2");
        typeInto(f.get(), "KQDBEdit_RATE_OUGHT_NUMBER21", "4.8");
        // With the table gone the save on leaving the page has to fail. Editing must still end,
        // and one message must tell the user.
        runSql(kDb, "DROP TABLE KQ_ROOM_OUGHT_RATE_TABLE");
        prompts().clear();
        click(f.get(), "RadioButton1");
        QVERIFY(!f->Query->isEditing());
        QCOMPARE(prompts().texts().size(), 1);
    }

    // The mortgage's linked inputs: price, ratio, down payment and loan.
    void mortgageInputs_data()
    {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<QStringList>("expected"); // price, ratio, down payment, loan
        // The loan is 100 x 70 / 100 = 70, and the down payment is the rest, 30.
        QTest::newRow("price with ratio 70")
            << Steps{step::type("KQLComboEdit2", "70"), step::type("KQLComboEdit1", "100")}
            << QStringList{"100", "70", "30", "70"};
        // A typed down payment leads the other way: the loan becomes 100 - 20 = 80, and the ratio
        // follows from it.
        QTest::newRow("down payment 20")
            << Steps{step::type("KQLComboEdit2", "70"), step::type("KQLComboEdit1", "100"),
                     step::type("KQLComboEdit3", "20")}
            << QStringList{"100", "80", "20", "80"};
        QTest::newRow("down payment 0 empties the ratio")
            << Steps{step::type("KQLComboEdit2", "70"), step::type("KQLComboEdit1", "100"),
                     step::type("KQLComboEdit3", "0")}
            << QStringList{"100", "", "0", "100"};
        // 100 / 150 = 66.67 percent in the ratio, while the typed loan itself stays untouched and
        // the down payment becomes 50.
        QTest::newRow("loan typed")
            << Steps{step::type("KQLComboEdit2", "70"), step::type("KQLComboEdit1", "150"),
                     step::type("KQLComboEdit4", "100")}
            << QStringList{"150", "66.67", "50", "100"};
        QTest::newRow("ratio 0 empties loan and down payment")
            << Steps{step::type("KQLComboEdit1", "100"), step::type("KQLComboEdit2", "0")}
            << QStringList{"100", "0", "", ""};
        // Without a price there is nothing to divide by, so the ratio keeps its 70, and the down
        // payment is 0 - 50.
        QTest::newRow("price 0, loan typed")
            << Steps{step::type("KQLComboEdit2", "70"), step::type("KQLComboEdit4", "50")}
            << QStringList{"", "70", "-50", "50"};
        // 123.45 x 0.3333 = 41.145885 gives 41.1459, and the down payment is taken from that
        // rounded loan, 82.3041.
        QTest::newRow("four places") << Steps{step::type("KQLComboEdit2", "33.33"), step::type("KQLComboEdit1", "123.45")}
                                     << QStringList{"123.45", "33.33", "82.3041", "41.1459"};
    }
    void mortgageInputs()
    {
        QFETCH(Steps, steps);
        QFETCH(QStringList, expected);
        WindowDb db(Backend::SQLite);
        auto f = openCalculator<TMoneyAccrualCalculateForm>("MoneyAccrualCalculateForm");
        QVERIFY(f);
        // The order of the steps matters, since the input typed last decides which of the others
        // are recalculated.
        run(f.get(), steps);
        QCOMPARE((QStringList{f->KQLComboEdit1->text(), f->KQLComboEdit2->text(), f->KQLComboEdit3->text(),
                              f->KQLComboEdit4->text()}),
                 expected);
    }

    // Rates by loan kind; the schedules of the loan; the ratio kept for the next opening.
    void mortgage_data() { addBackendRows(); }
    void mortgage()
    {
        WindowDb db(currentBackend());
        auto f = openCalculator<TMoneyAccrualCalculateForm>("MoneyAccrualCalculateForm");
        QCOMPARE(f->windowTitle(), QString("按揭贷款月供计算窗口"));
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_ROOM_ACCRUAL_RATE_TABLE WHERE ACCRUAL_RATE_NAME = '还款利息'"), 1);
        choose(f.get(), "KQComboBox1", "20年(240月)");
        QCOMPARE(StrToMoney(f->KQLComboEdit5->text()).toString(2), QString("5.04"));
        // The loan kind selects another set of rates for the same term, and the proposed rate
        // changes at once, without choosing the years again.
        click(f.get(), "RadioButton4");
        QCOMPARE(StrToMoney(f->KQLComboEdit5->text()).toString(2), QString("4.05"));
        click(f.get(), "RadioButton3");
        QCOMPARE(StrToMoney(f->KQLComboEdit5->text()).toString(2), QString("5.04"));
        // No rights: the rates page only shows the rates.
        click(f.get(), "RadioButton2");
        QVERIFY(!f->Query->isEditing());
        QCOMPARE(f->RateEdits.size(), 60);
        screenshot(f.get(), "MoneyAccrualCalculateForm-rates");
        click(f.get(), "RadioButton1");

        press(f.get(), Qt::Key_F3);
        QCOMPARE(prompts().texts(), QStringList{"必须有贷款金额"});
        // Prompts pile up in the list, so the refusal is removed before the next check expects
        // none.
        prompts().clear();
        // A ratio of 100 makes the loan equal to the price, so the schedule can be compared with
        // the figures of the other calculator.
        typeInto(f.get(), "KQLComboEdit2", "100");
        typeInto(f.get(), "KQLComboEdit1", "100");
        QCOMPARE(f->KQLComboEdit4->text(), QString("100"));
        press(f.get(), Qt::Key_F3);
        QCOMPARE(prompts().texts(), QStringList());
        QCOMPARE(rowText(f->QyDetail1, 0), QString("1 2421.67 4200.00 6621.67 997578.33"));
        QCOMPARE(rowText(f->QyDetail2, 0), QString("1 4166.67 4200.00 8366.67 995833.33"));
        // 995833.33 x 0.0042 = 4182.50, and 995833.33 - 4166.67 = 991666.66.
        QCOMPARE(rowText(f->QyDetail2, 1), QString("2 4166.67 4182.50 8349.17 991666.66"));
        screenshot(f.get(), "MoneyAccrualCalculateForm");

        typeInto(f.get(), "KQLComboEdit2", "65");
        // Closing the window stores the ratio, so the value is read back after it.
        f->close();
        QCOMPARE(ReadIdValue(kMoneyAccrualSetting), QString("65"));
        f.reset();
        f = openCalculator<TMoneyAccrualCalculateForm>("MoneyAccrualCalculateForm");
        QCOMPARE(f->KQLComboEdit2->text(), QString("65"));
        // With no price entered yet the kept ratio yields no loan.
        QCOMPARE(f->KQLComboEdit4->text(), QString());
    }

    // The main menu's command opens the mortgage calculator as a child window, without a rights check.
    void fromMainMenu()
    {
        WindowDb db(Backend::SQLite);
        TKQMain::setInstanceFolder(tempRoot());
        // This user has been granted nothing, so an empty prompt list shows that the command asks
        // for no right.
        G().CurrentUserID = "U9";
        TMainForm main;
        main.show();
        main.runCommand("按揭贷款月供计算");
        QCOMPARE(prompts().texts(), QStringList());
        QWidget *w = main.manager()->openWindow("MoneyAccrualCalculateForm");
        QVERIFY(qobject_cast<TMoneyAccrualCalculateForm *>(w));
        QVERIFY(w->isVisible());
        w->close();
    }

    // The printout: both schedules side by side, the sums of principal, interest and payment.
    void print()
    {
        WindowDb db(Backend::SQLite);
        auto f = openCalculator<TMoneyOughtCalculateForm>("MoneyOughtCalculateForm");
        int printed = 0;
        setListPreviewHook([&](const ListReport &, const RowSource &) { ++printed; });
        click(f.get(), "BitBtn1");
        // Without a schedule the preview is not reached, so the counting hook stays at 0.
        QCOMPARE(printed, 0); // nothing worked out yet
        typeInto(f.get(), "KQLComboEdit4", "10");
        choose(f.get(), "KQComboBox1", "1年(12月)");
        press(f.get(), Qt::Key_F3);
        QString title;
        QStringList sums;
        QStringList lastRow;
        // This hook replaces the counting one and copies what it needs, while the report and its
        // rows are at hand.
        setListPreviewHook([&](const ListReport &report, const RowSource &rows) {
            title = report.Title;
            for (const ListReport::Column &c : report.Columns)
                if (c.summary == "@Sum")
                    sums << c.fieldName;
            for (int c = 0; c < rows.columns().size(); ++c)
                lastRow << rows.text(rows.rowCount() - 1, c);
        });
        click(f.get(), "BitBtn1");
        // The hook refers to locals of this test, so it is removed before they go out of scope.
        setListPreviewHook({});
        QVERIFY(title.startsWith("购房分期付款明细\n分期付款金额:10万元 分期付款年限:1年(12月) 分期付款年利率:"));
        // The remaining balances are left out of the sums, since adding up balances has no
        // meaning.
        QCOMPARE(sums, (QStringList{"CREDIT_CORPUS_MONEY1", "CREDIT_ACCRUAL_MONEY1", "CREDIT_MONTH_MONEY1",
                                    "CREDIT_CORPUS_MONEY2", "CREDIT_ACCRUAL_MONEY2", "CREDIT_MONTH_MONEY2"}));
        QCOMPARE(lastRow.size(), 9);
        QCOMPARE(lastRow.first(), QString("12"));
        // Column 0 is the month; column 3 holds the level payment and column 7 that of the second
        // schedule, 8333.33 + 33.13 = 8366.46 in the last month.
        QCOMPARE(StrToMoney(lastRow[3]).toString(2), QString("8550.21"));
        QCOMPARE(StrToMoney(lastRow[7]).toString(2), QString("8366.46"));
    }
};

VELMORA_TEST_MAIN(TestLoanCalculators)
#include "tst_loancalculators.moc"
