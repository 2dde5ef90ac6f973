#include "DataWindowFixture.h"
#include "TestSupport.h"
#include "KQGlobalUnit.h"
#include "KQMainUnit.h"
#include "MainFormUnit.h"
#include "StartupPromptUnit.h"
#include "WindowRegistry.h"
#include "WindowRequests.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

using namespace velmora;
using namespace velmora::test;

namespace {

// Takes no request, so it serves where a test checks only whether a window opened.
QWidget *standIn(QWidget *owner) { return new QWidget(owner); }
// The plan query's stand-in keeps the number of days of the prompt it was handed.
struct PlanStandIn : QWidget, TakesRequest<PayPlanPromptRequest> {
    using QWidget::QWidget;
    void takeRequest(const PayPlanPromptRequest &r) override { days = r.Days; }
    // Stays -1 until a request arrives, so a window opened without its request can't pass for one
    // with a valid number of days.
    int days = -1;
};
QWidget *planStandIn(QWidget *owner) { return new PlanStandIn(owner); }

// The reminder list's stand-in: keeps the request it was handed.
class ListStandIn : public QWidget, public TakesRequest<ReminderListRequest> {
public:
    using QWidget::QWidget;
    void takeRequest(const ReminderListRequest &r) override { request = r; }
    ReminderListRequest request;
};
QWidget *listStandIn(QWidget *owner) { return new ListStandIn(owner); }

// Due dates are counted from the database's own date, so the tests build theirs from it too; the
// local date could differ by a day around midnight.
QDate serverToday(const QString &db)
{
    const Dialect &d = DbRegistry::dialect(db);
    return QDate::fromString(GetSQLValueStr(db, "SELECT " + d.dateText(d.nowExpr())), "yyyy-MM-dd");
}

// An empty QVariant for owe or due leaves that value unrecorded. The room must exist in
// KQ_ROOM_TABLE for the line to count.
void addPlanLine(const QString &db, const QString &id, const QVariant &owe, const QVariant &due,
                 const QString &room = "R1")
{
    addRow(db, "KQ_CLIENT_OUGHT_MONEY_TABLE",
           {{"CHARGE_OUGHT_ID", id}, {"ROOM_RECORD_ID", room}, {"CHARGE_OWE_MONEY", owe}, {"CHARGE_LIMIT_DATE", due}});
}

void addReminder(const QString &db, const QString &id, const QDateTime &when, const QString &status = "有效提醒")
{
    addRow(db, "KQ_ROOM_AWAKE_TABLE", {{"AWAKE_ID", id}, {"ROOM_RECORD_ID", "R1"}, {"REGION_RECORD_ID", "001"},
                                       {"ROOT_REGION_RECORD_ID", "001"}, {"AWAKE_DATE", when}, {"STATUS", status}});
}

// A user with the payment-plan prompt (days ahead) and the start-up reminder option.
void promptUser(const QString &db, bool payPrompt, int days, bool awake)
{
    // Both prompts depend on these rights: once the browse right is withdrawn from the rows,
    // neither opens a window or shows a message.
    grant(db, "U1", 1, 7);
    grant(db, "U1", 1, 11);
    addRow(db, "SYS_PAY_DATE_PROMPT_TABLE",
           {{"USE_ID", "U1"}, {"PAY_DATE_PROMPT", payPrompt ? "是" : "否"}, {"PAY_DATE_PROMPT_DAY", days}});
    addRow(db, "SYS_AWAKE_TABLE", {{"USE_ID", "U1"}, {"NAME_ID", "启动事务提醒"}, {"AUTO_ID", awake ? "是" : "否"}});
    // Plan lines and reminders added for R1 refer to this room; without it a due plan line would
    // not be counted.
    addRow(db, "KQ_ROOM_TABLE", {{"REGION_RECORD_ID", "001"}, {"ROOM_RECORD_ID", "R1"}, {"ROOM_ID", "101"}});
    // Must equal the USE_ID of the rows above and be set before the main window is shown, since
    // the prompts are those of the current user.
    G().CurrentUserID = "U1";
    G().CurrentUserName = "U1";
}

// Chooses an item of the scope dialog (0: closes it).
void scriptScope(int item)
{
    DialogRunner::push([item](QDialog *d) {
        // Another dialog than the scope dialog gets -1 instead of a click on buttons it may not
        // have.
        if (d->objectName() != "SelectItemQueryForm" || d->windowTitle() != "事务提醒范围选择")
            return -1;
        if (item == 0)
            return int(QDialog::Rejected);
        d->findChild<QRadioButton *>(QString("Item%1").arg(item))->setChecked(true);
        d->findChild<QPushButton *>("Button_ok")->click();
        // The click has already ended the dialog, so its own result is passed on rather than an
        // assumed acceptance.
        return d->result();
    });
}

void showAndWait(TMainForm &main)
{
    // The spy is connected before show() so that it is in place when the signal comes. wait() runs
    // the event loop for up to 5 seconds, and a failed QVERIFY leaves only this helper, not the
    // calling test.
    QSignalSpy shown(&main, &TMainForm::firstShown);
    main.show();
    QVERIFY(shown.wait(5000));
}

} // namespace

class TestStartupPrompts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TKQMain::setInstanceFolder(tempRoot()); }
    void init()
    {
        startWindowTest();
        for (const QString &k : WindowRegistry::kinds())
            WindowRegistry::remove(k);
    }

    // Whole calendar days from the server's date to the due date, overdue included.
    void dueLines_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("owe");
        QTest::addColumn<int>("offset");   // days from the server's date; 999: no due date
        QTest::addColumn<QString>("time"); // time of day of the due date
        QTest::addColumn<int>("days");
        QTest::addColumn<bool>("due");
        addBackendTable([&](const BackendRow &row) {
            row("due on the last day") << "100.00" << 3 << "00:00:00" << 3 << true;
            // The time of day is ignored: 23:59 on day 3 is still within 3 days.
            row("late hour of the last day") << "100.00" << 3 << "23:59:00" << 3 << true;
            row("one day beyond") << "0.01" << 4 << "00:00:00" << 3 << false;
            row("today") << "5" << 0 << "08:00:00" << 0 << true;
            // There is no lower limit: 30 days overdue counts even with 0 days ahead.
            row("overdue") << "5" << -30 << "00:00:00" << 0 << true;
            // Overdue by a day and well within 10 days, so only the zero amount keeps it out.
            row("paid") << "0" << -1 << "00:00:00" << 10 << false;
            row("nothing owed recorded") << "" << -1 << "00:00:00" << 10 << false;
            row("no due date") << "50" << 999 << "00:00:00" << 10 << false;
        });
    }
    void dueLines()
    {
        QFETCH(int, backend);
        QFETCH(QString, owe);
        QFETCH(int, offset);
        QFETCH(QString, time);
        QFETCH(int, days);
        QFETCH(bool, due);
        // Braces are needed: with parentheses this would declare a function taking a Backend.
        ScratchDb db{Backend(backend)};
        const QString n = db.name();
        createSchema(n);
        addRow(n, "KQ_ROOM_TABLE", {{"REGION_RECORD_ID", "001"}, {"ROOM_RECORD_ID", "R1"}});
        const QVariant oweValue = owe.isEmpty() ? QVariant() : QVariant(Decimal::parse(owe)->toVariant());
        const QVariant dueValue = offset == 999 ? QVariant()
                                                : QVariant(QDateTime(serverToday(n).addDays(offset), QTime::fromString(time)));
        addPlanLine(n, "L1", oweValue, dueValue);
        addPlanLine(n, "L2", oweValue, dueValue, "NO_SUCH_ROOM"); // a line without its room never counts
        // L1 and L2 differ only in their room, so a count of 2 would mean that the room was not
        // checked.
        QCOMPARE(CountDuePlanLines(PayDueCondition(DbRegistry::dialect(n), days)), due ? 1 : 0);
    }

    // Reminder ranges compared on the date part; the week runs Monday to Sunday.
    void reminderRanges_data() { addBackendRows(); }
    void reminderRanges()
    {
        ScratchDb db(currentBackend());
        const QString n = db.name();
        createSchema(n);
        // A fixed day keeps the expected counts independent of the clock; its week is 21 to 27
        // December.
        const QDate today(2026, 12, 23); // a Wednesday
        addReminder(n, "A1", QDateTime(QDate(2026, 12, 20), QTime(9, 0)));  // Sunday of the week before
        addReminder(n, "A2", QDateTime(today, QTime(15, 30)));
        addReminder(n, "A3", QDateTime(QDate(2026, 12, 27), QTime(23, 0))); // Sunday of this week
        addReminder(n, "A4", QDateTime(QDate(2026, 12, 31), QTime(0, 0)));
        addReminder(n, "A5", QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
        addReminder(n, "A6", QDateTime(today, QTime(0, 0)), "作废提醒");
        addReminder(n, "A7", QDateTime(QDate(2027, 1, 1), QTime(0, 0)));
        QCOMPARE(CountAwake(1, today), 3);
        QCOMPARE(CountAwake(2, today), 1);
        // A2 and A3 fall in the week; A1 is one day too early, and A3 counts despite its hour of
        // 23:00.
        QCOMPARE(CountAwake(3, today), 2);
        // A1 to A5, all in December 2026. A6 is left out for its status, A7 for its date of 1
        // January.
        QCOMPARE(CountAwake(4, today), 5);
        // The node index is not the item number, so it has to be looked up: item 3 gives 4, item 4
        // gives 7.
        QCOMPARE(awakeScope(3).nodeIndex, 4);
        QCOMPARE(awakeScope(4).nodeIndex, 7);
    }

    // Both prompts on: the plan list opens first in prompt mode, then the scope
    // dialog, then the reminder list on the chosen range.
    void bothPromptsOpenTheirLists_data() { addBackendRows(); }
    void bothPromptsOpenTheirLists()
    {
        ScratchDb db(currentBackend());
        const QString n = db.name();
        createSchema(n);
        WindowRegistry::add("SellClientOughtMoneyForm", planStandIn);
        WindowRegistry::add("ClientAwakeForm", listStandIn);
        TMainForm main;
        promptUser(n, true, 5, true);
        // Due exactly 5 days ahead, the last day that a prompt of 5 days includes.
        addPlanLine(n, "L1", Decimal(100).toVariant(), QDateTime(serverToday(n).addDays(5), QTime(0, 0)));
        // Today lies in the current week on whatever weekday the test runs, so item 3 finds this
        // reminder.
        addReminder(n, "A1", QDateTime(QDate::currentDate(), QTime(10, 0)));
        scriptScope(3);
        showAndWait(main);
        QVERIFY(prompts().texts().isEmpty());
        // The names come in the opposite order to the menu entries checked below.
        QCOMPARE(main.manager()->openWindowNames(), QStringList({"ClientAwakeForm", "SellClientOughtMoneyForm"}));
        QWidget *plan = main.manager()->openWindow("SellClientOughtMoneyForm");
        QCOMPARE(static_cast<PlanStandIn *>(plan)->days, 5);
        QCOMPARE(G().PayPromptDays, 5);
        QWidget *awake = main.manager()->openWindow("ClientAwakeForm");
        const ReminderListRequest &request = static_cast<ListStandIn *>(awake)->request;
        QCOMPARE(request.FindCondition, QString("STATUS = '有效提醒'"));
        // The range travels as the node index of item 3, while the condition text carries only the
        // status.
        QCOMPARE(request.StartNodeIndex, 4);
        QVERIFY(request.StartupMode);
        QStringList items;
        for (QAction *a : main.manager()->openWindowMenu()->actions())
            items << a->text();
        QCOMPARE(items, QStringList({"房产销售付款计划查询", "事务提醒资料管理"}));
        // The entries run their menu commands: choosing one brings the open window up, no second one.
        main.manager()->openWindowMenu()->actions().first()->trigger();
        QCOMPARE(main.manager()->openWindowCount(), 2);
        plan->close();
        awake->close();
        // Closed windows may leave the manager only once events have run, so the count is polled.
        QTRY_COMPARE(main.manager()->openWindowCount(), 0);
    }

    // Nothing to show is told; a closed scope dialog ends the reminder prompt and
    // leaves the plan list open; missing rights stop a prompt silently.
    void emptyCancelledAndRefused()
    {
        ScratchDb db(Backend::SQLite);
        const QString n = db.name();
        createSchema(n);
        WindowRegistry::add("SellClientOughtMoneyForm", standIn);
        WindowRegistry::add("ClientAwakeForm", standIn);
        promptUser(n, true, 5, true);
        {
            // The prompts belong to the first showing, so every case needs a main window of its
            // own.
            TMainForm main;
            scriptScope(2);
            showAndWait(main);
            // With no rows both prompts report, the plan prompt first; its message doesn't stop
            // the reminder prompt.
            QCOMPARE(prompts().texts(), QStringList({"没有符合提醒条件的付款计划", "没有符合条件的事务提醒记录"}));
            QCOMPARE(main.manager()->openWindowCount(), 0);
        }
        // The recorded messages are shared by the cases; without this the two above would fail the
        // next check.
        prompts().clear();
        addPlanLine(n, "L1", Decimal(1).toVariant(), QDateTime(serverToday(n), QTime(0, 0)));
        {
            TMainForm main;
            scriptScope(0);
            showAndWait(main);
            QVERIFY(prompts().texts().isEmpty());
            QCOMPARE(main.manager()->openWindowNames(), QStringList({"SellClientOughtMoneyForm"}));
            main.manager()->openWindow("SellClientOughtMoneyForm")->close();
            QTRY_COMPARE(main.manager()->openWindowCount(), 0);
        }
        // Line L1 is still due, so only the missing right can keep the plan list closed.
        runSql(n, "UPDATE SYS_RIGHT_TABLE SET BROWSE_RIGHT = '否'");
        {
            TMainForm main;
            // Counts dialogs that appear despite the missing rights; the handler rejects them so
            // that the test fails on the count instead of hanging.
            int asked = 0;
            DialogRunner::push([&](QDialog *) { ++asked; return int(QDialog::Rejected); });
            showAndWait(main);
            QCOMPARE(asked, 0);
            QVERIFY(prompts().texts().isEmpty());
            QCOMPARE(main.manager()->openWindowCount(), 0);
        }
    }
};

VELMORA_TEST_MAIN(TestStartupPrompts)
#include "tst_startupprompts.moc"
