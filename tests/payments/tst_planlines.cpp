// The payment plan of a sold room, opened by kind name as the room forms open it:
// lines entered with their amounts following each other, saved, verified and
// refused where another workstation changed them first; a line with receipts
// kept; the receipts of a line and the browse twin; moving through the rooms.
#include "PaymentRequests.h"
#include "DataWindowFixture.h"
#include "RequestStandIn.h"
#include "DbError.h"
#include "MoneyText.h"
#include "ListPreview.h"
#include "ListReport.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "SelectClientOughtChargeItemFormUnit.h"
#include "SetClientOughtFormUnit.h"
#include "SetStatusFormUnit.h"
#include "KQEditUnit.h"
#include "WindowRegistry.h"

#include <QDialog>
#include <QDir>
#include <QPrinter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace velmora;
using namespace velmora::test;

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);
// Both kinds must create a widget that casts to TSelectClientOughtChargeItemForm, because openPlan
// opens either one through that class. The editor adds, changes and deletes lines, while the
// browser hides those buttons.
const QString kEditor = "SelectClientOughtChargeItemEditForm";
const QString kBrowser = "SelectClientOughtChargeItemForm";

// The house address is the same for every room, so roomNo alone tells them apart: it completes the
// address ("一期1栋" + "101") and sets the order in RoomList.
void addRoom(const QString &id, const QString &roomNo, const QString &client)
{
    addRow(kDb, "KQ_ROOM_TABLE", {{"REGION_RECORD_ID", "001002"}, {"ROOM_RECORD_ID", id}, {"ROOM_ID", roomNo},
                                  {"HOUSE_ADD", "一期1栋"}, {"CLIENT_NAME", client}});
}

// Builds a line nobody has paid on: interest and paid are 0, so total and owed both equal sum. The
// due date must be ISO text such as "2026-01-01", since fromString turns anything else into an
// invalid date.
void addLine(const QString &id, const QString &room, const QString &item, const QString &due, const QString &sum,
             const QString &status = "未审核")
{
    registerRows::addPlanLine(id, room,
                              {{"CHARGE_ITEM_NAME", item}, {"CHARGE_LIMIT_DATE", QDate::fromString(due, Qt::ISODate)},
                               {"CHARGE_CORPUS_MONEY", sum}, {"CHARGE_ACCRUAL_MONEY", 0}, {"CHARGE_SUM_MONEY", sum},
                               {"CHARGE_PAY_MONEY", 0}, {"CHARGE_OWE_MONEY", sum}, {"STATUS", status}});
}

// The opener's room list: the rooms in order, with the address column of the register.
struct RoomList {
    TKQQuery query;
    UpdateSql update;
    RoomList()
    {
        query.setDatabaseName(kDb);
        query.UseTable("KQ_ROOM_TABLE", &update);
        // ROOM_ADD is calculated and not stored. The field and its handler are set up before
        // OpenQuery, so the rows have their address from the moment the list opens.
        query.addCalculatedField("ROOM_ADD", FieldType::String, 120);
        query.setHandler(DatasetEvent::CalcFields, [](Dataset *d) {
            d->fieldByName("ROOM_ADD")->setAsString(d->fieldByName("HOUSE_ADD")->asString() +
                                                     d->fieldByName("ROOM_ID")->asString());
        });
        query.setSql({"SELECT * FROM KQ_ROOM_TABLE ORDER BY ROOM_ID"});
        query.OpenQuery();
    }
};

TUserRights allRights()
{
    TUserRights r;
    r.Add = r.Edit = r.Delete = r.Browse = r.Print = r.Verify = true;
    return r;
}

// Returns null if the kind creates some other class, and deletes that widget. The window works on
// the caller's dataset, so tests declare the RoomList before the window: locals are destroyed in
// reverse order and the window goes first. Passing nullopt as rights hands over a default
// TUserRights.
std::unique_ptr<TSelectClientOughtChargeItemForm> openPlan(const QString &kind, Dataset *rooms,
                                                           std::optional<TUserRights> rights = allRights(),
                                                           QWidget *picker = nullptr)
{
    QWidget *w = WindowRegistry::create(kind, nullptr);
    auto *f = qobject_cast<TSelectClientOughtChargeItemForm *>(w);
    if (!f) {
        delete w;
        return nullptr;
    }
    // The request goes in before showWindow, so the window already has its room, rights and picker
    // when it is first displayed.
    f->takeRequest(RoomWindowRequest{.RoomDataSet = rooms,
                                     .Rights = rights.value_or(TUserRights{}),
                                     .EmployeePicker = picker,
                                     .Money = {2, QString("四舍五入")}});
    showWindow(f);
    return std::unique_ptr<TSelectClientOughtChargeItemForm>(f);
}

// The column is pasted into the SELECT, so an expression such as COALESCE(NOTE, '') works as well.
// The default condition matches the whole table, so without a where the answer is only definite
// while the table holds one line.
QString stored(const QString &column, const QString &where = "1 = 1")
{
    return GetSQLValueStr(kDb, "SELECT " + column + " FROM KQ_CLIENT_OUGHT_MONEY_TABLE WHERE " + where).trimmed();
}
// Formats through Decimal so that the two back ends compare alike however they write a number.
// Where a stored 0 must be told from an empty column, the tests also check stored() for emptiness.
QString storedMoney(const QString &column, const QString &where = "1 = 1")
{
    return Decimal::fromVariant(stored(column, where)).toString(2);
}
QString shown(QWidget *w, const QString &editor) { return control<QLineEdit>(w, editor)->text(); }

// The status chooser answers with `status`.
void chooseStatus(const QString &status)
{
    // Queue this before pressing F3, because the answer has to be waiting when the chooser opens.
    // The lambda runs after this function has returned, so it holds its own copy of status. A
    // different dialog is rejected, which leaves the line's status alone and makes the following
    // check fail.
    DialogRunner::push([status](QDialog *d) {
        auto *chooser = qobject_cast<TSetStatusForm *>(d);
        if (!chooser)
            return int(QDialog::Rejected);
        chooser->KQComboBox1->setCurrentText(status);
        return int(QDialog::Accepted);
    });
}

// What the stand-in of the receipts window was handed.
struct ReceiptsSeen {
    // The pointers are kept only to compare identities with the test's own objects and are not
    // used to reach them. A count of 0 in opened means that no receipts window came up with a
    // request.
    QObject *room = nullptr, *line = nullptr, *picker = nullptr;
    TUserRights rights;
    int opened = 0;
};
ReceiptsSeen &seen()
{
    static ReceiptsSeen s;
    return s;
}

// A stand-in of the receipts windows under `kind`: it notes what it was handed and closes.
void registerStandIn(const QString &kind)
{
    WindowRegistry::add(kind, [](QWidget *owner) -> QWidget * {
        auto *d = new RequestStandIn(QString(), owner);
        DialogRunner::push([d](QDialog *shownDialog) {
            if (shownDialog == d && d->Room) {
                seen().room = d->Room->RoomDataSet.data();
                seen().line = d->Room->PlanLineDataSet.data();
                seen().picker = d->Room->EmployeePicker.data();
                seen().rights = d->Room->Rights;
                ++seen().opened;
            }
            return int(QDialog::Rejected);
        });
        return d;
    });
}

} // namespace

// The windows are driven as a user would drive them: F5 adds, F6 edits, F7 deletes, F8 saves, F9
// cancels, F3 verifies and F11 prints. Each test builds its own WindowDb first, then the rooms,
// then the window. Results are read back from the table, so a value that is only displayed does
// not pass as stored.
class TestPlanLines : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each data row too. The name set here is the one expected in
    // CREATE_NAME, EDIT_NAME and VERIFY_NAME, and the id is the user that grant() gives rights to.
    void init()
    {
        startWindowTest();
        G().CurrentUserID = "U01";
        G().CurrentUserName = "张三";
        seen() = {};
    }

    // A line added: the total follows principal and interest (fen of interest
    // accepted), the owed amount follows total and paid and cannot be typed, an
    // empty paid amount is stored as 0, the line starts unverified.
    void addAndRecalculate_data() { addBackendRows(); }
    void addAndRecalculate()
    {
        WindowDb db(currentBackend());
        addRoom("R0001", "101", "王五");
        RoomList rooms;
        auto f = openPlan(kEditor, &rooms.query);
        QVERIFY(f);
        QCOMPARE(f->windowTitle(), QString("房产销售付款计划录入编辑窗口"));
        QCOMPARE(f->Label1->text(), QString("一期1栋101 王五"));

        press(f.get(), Qt::Key_F5);
        typeInto(f.get(), "KQDBComboEdit_CHARGE_ITEM_NAME", "首期款");
        typeInto(f.get(), "KQDBComboEdit_CHARGE_LIMIT_DATE", "2026-01-15");
        typeInto(f.get(), "KQDBEdit_CHARGE_CORPUS_MONEY", "1000");
        typeInto(f.get(), "KQDBEdit_CHARGE_ACCRUAL_MONEY", "1234.56");
        // Tab leaves the interest editor, so its text reaches the field and the total is worked
        // out: 1000 + 1234.56 = 2234.56. The shown text is parsed before comparing, so digit
        // grouping does not matter.
        press(f.get(), Qt::Key_Tab);
        QCOMPARE(StrToMoney(shown(f.get(), "KQDBEdit_CHARGE_SUM_MONEY")).toString(2), QString("2234.56"));
        // This typed 1 has to be ignored. The owed amount stored below is still 2234.56, the total
        // less nothing paid.
        typeInto(f.get(), "KQDBEdit_CHARGE_OWE_MONEY", "1");
        press(f.get(), Qt::Key_F8);
        QCOMPARE(prompts().texts(), QStringList());
        QCOMPARE(storedMoney("CHARGE_SUM_MONEY"), QString("2234.56"));
        QCOMPARE(storedMoney("CHARGE_ACCRUAL_MONEY"), QString("1234.56"));
        QCOMPARE(storedMoney("CHARGE_PAY_MONEY"), QString("0.00"));
        QVERIFY(!stored("CHARGE_PAY_MONEY").isEmpty());
        QCOMPARE(storedMoney("CHARGE_OWE_MONEY"), QString("2234.56"));
        QCOMPARE(stored("STATUS"), QString("未审核"));
        QCOMPARE(stored("CREATE_NAME"), QString("张三"));
        QCOMPARE(stored("ROOM_RECORD_ID"), QString("R0001"));
        QCOMPARE(stored("CHARGE_OUGHT_ID").size(), 12);

        // Paid 300 leaves 1934.56 owed.
        press(f.get(), Qt::Key_F6);
        typeInto(f.get(), "KQDBEdit_CHARGE_PAY_MONEY", "300");
        press(f.get(), Qt::Key_F8);
        QCOMPARE(storedMoney("CHARGE_OWE_MONEY"), QString("1934.56"));
        QCOMPARE(stored("EDIT_NAME"), QString("张三"));
        // The footer under the item name counts lines: still one, because the second save changed
        // the line and did not add another.
        QCOMPARE(f->DBGrid->FooterText("CHARGE_ITEM_NAME"), QString("1"));
        screenshot(f.get(), "SelectClientOughtChargeItemEditForm");
    }

    // A line saved without any amount stores 0 as its total and owed amount, not empty.
    void addWithoutAmounts_data() { addBackendRows(); }
    void addWithoutAmounts()
    {
        WindowDb db(currentBackend());
        addRoom("R0001", "101", "王五");
        RoomList rooms;
        auto f = openPlan(kEditor, &rooms.query);
        QVERIFY(f);
        press(f.get(), Qt::Key_F5);
        typeInto(f.get(), "KQDBComboEdit_CHARGE_ITEM_NAME", "首期款");
        typeInto(f.get(), "KQDBComboEdit_CHARGE_LIMIT_DATE", "2026-01-15");
        press(f.get(), Qt::Key_F8);
        QCOMPARE(prompts().texts(), QStringList());
        // Emptiness is checked apart from the value, so that an empty column cannot pass for a
        // stored 0.
        for (const char *c : {"CHARGE_SUM_MONEY", "CHARGE_PAY_MONEY", "CHARGE_OWE_MONEY"}) {
            QVERIFY2(!stored(c).isEmpty(), c);
            QCOMPARE(storedMoney(c), QString("0.00"));
        }
    }

    // The lines of the room by due date; verified lines still owing on or after
    // their due date drawn in their colour.
    void listAndVerify_data() { addBackendRows(); }
    void listAndVerify()
    {
        WindowDb db(currentBackend());
        addRoom("R0001", "101", "王五");
        // The later line is inserted first, so finding 首期款 on top shows sorting by due date and
        // not by insertion. The line of R0002 must be filtered out: it would make the count 3 and
        // the footer 1509 instead of 1500.
        addLine("L2", "R0001", "二期款", "2026-06-01", "500");
        addLine("L1", "R0001", "首期款", "2026-01-01", "1000");
        addLine("LX", "R0002", "别的房", "2026-01-01", "9");
        RoomList rooms;
        auto f = openPlan(kEditor, &rooms.query);
        QCOMPARE(f->Query->recordCount(), 2);
        QCOMPARE(f->Query->fieldByName("CHARGE_ITEM_NAME")->asString(), QString("首期款"));
        QCOMPARE(f->DBGrid->FooterText("CHARGE_SUM_MONEY").remove(','), QString("1500"));

        // Verified: locked against edits; the verifier stamped.
        chooseStatus("已审核");
        press(f.get(), Qt::Key_F3);
        QCOMPARE(stored("STATUS", "CHARGE_OUGHT_ID = 'L1'"), QString("已审核"));
        QCOMPARE(stored("VERIFY_NAME", "CHARGE_OUGHT_ID = 'L1'"), QString("张三"));
        QVERIFY(!stored("VERIFY_DATE", "CHARGE_OUGHT_ID = 'L1'").isEmpty());
        // F6 on a verified line must not start editing and gives one message. Clearing the prompts
        // afterwards lets the last check of this test compare the complete list, which also shows
        // that unverifying and editing again said nothing.
        press(f.get(), Qt::Key_F6);
        QVERIFY(!f->Query->isEditing());
        QCOMPARE(prompts().texts().size(), 1);
        prompts().clear();

        // Back to unverified: editable again.
        chooseStatus("未审核");
        press(f.get(), Qt::Key_F3);
        QCOMPARE(stored("STATUS", "CHARGE_OUGHT_ID = 'L1'"), QString("未审核"));
        press(f.get(), Qt::Key_F6);
        QVERIFY(f->Query->isEditing());
        // Ends the edit begun just above, so the next F3 meets a line that is not being edited.
        press(f.get(), Qt::Key_F9);

        // Another workstation verified the line meanwhile.
        runSql(kDb, "UPDATE KQ_CLIENT_OUGHT_MONEY_TABLE SET STATUS = '已审核' WHERE CHARGE_OUGHT_ID = 'L1'");
        chooseStatus("已审核");
        press(f.get(), Qt::Key_F3);
        QCOMPARE(prompts().texts(),
                 QStringList{"该记录的状态已经被其他用户审核成 已审核，请重新打开窗口刷新数据后再审核"});
    }

    // What another workstation did first, and receipts, keep a line as it is.
    void refusals_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("deleting");
        QTest::addColumn<QString>("message");
        // The callback adds its four cases for each back end. The deleting column selects which
        // branch refusals() takes, and message is the exact text of the last prompt.
        addBackendTable([&](const BackendRow &row) {
            row("save after another verified")
                << "UPDATE KQ_CLIENT_OUGHT_MONEY_TABLE SET STATUS = '已审核'" << false
                << "该记录的状态已经被其他用户修改成 已审核，不能保存您修改后的数据";
            row("delete after another verified")
                << "UPDATE KQ_CLIENT_OUGHT_MONEY_TABLE SET STATUS = '已审核'" << true
                << "该付款计划的状态已经被其他用户修改成 已审核，该付款计划不能删除";
            // (The other workstation's writes are its own statements.)
            row("delete with a receipt of 0")
                << "INSERT INTO KQ_ROOM_PAY_MONEY_TABLE (ROOM_RECORD_ID, PAY_RECORD_ID, PAY_TYPE, PAY_ROOM_MONEY, "
                   "CHARGE_OUGHT_ID) VALUES ('R0001', 'P1', '收款', 0, 'L1')"
                << true << "有该付款计划的收款记录，该付款计划不能删除";
            // The status stays 未审核 here, so the status check cannot catch this change. The save
            // must notice that the row's amounts differ from those it read: paid 0 became 100 and
            // owed 1000 became 900.
            row("save after a receipt changed the line")
                << "UPDATE KQ_CLIENT_OUGHT_MONEY_TABLE SET CHARGE_PAY_MONEY = 100, CHARGE_OWE_MONEY = 900"
                << false << "数据已被其它用户修改,请重新查找刷新该记录,查看其它用户修改后的数据";
        });
    }
    void refusals()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, deleting);
        QFETCH(QString, message);
        WindowDb db(currentBackend());
        addRoom("R0001", "101", "王五");
        addLine("L1", "R0001", "首期款", "2026-01-01", "1000");
        RoomList rooms;
        auto f = openPlan(kEditor, &rooms.query);
        if (deleting) {
            // The window was opened before this statement, so it deletes from an outdated row. The
            // answer is queued because the delete question comes ahead of the refusal.
            runSql(kDb, meanwhile);
            answerNext(true);
            press(f.get(), Qt::Key_F7);
        } else {
            press(f.get(), Qt::Key_F6);
            typeInto(f.get(), "KQDBEdit_NOTE", "改");
            // Must come after F6 and the typing, so that the edit starts on the old row and only
            // the save meets the change.
            runSql(kDb, meanwhile);
            press(f.get(), Qt::Key_F8);
        }
        // Only the last message is compared, since a delete asks its question first. With no
        // prompt at all, value(-1) gives an empty string, so the comparison fails instead of
        // reading outside the list.
        QCOMPARE(prompts().texts().value(prompts().texts().size() - 1), message);
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_CLIENT_OUGHT_MONEY_TABLE WHERE CHARGE_OUGHT_ID = 'L1'"), 1);
        // COALESCE makes a null note and an empty one equal. In the save cases this shows that the
        // typed 改 was not stored.
        QCOMPARE(stored("COALESCE(NOTE, '')"), QString());
    }

    // A line without receipts is deleted after the question.
    void deleteLine()
    {
        WindowDb db(Backend::SQLite);
        addRoom("R0001", "101", "王五");
        addLine("L1", "R0001", "首期款", "2026-01-01", "1000");
        RoomList rooms;
        auto f = openPlan(kEditor, &rooms.query);
        answerNext(true);
        press(f.get(), Qt::Key_F7);
        QCOMPARE(prompts().texts().size(), 1); // the question only
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_CLIENT_OUGHT_MONEY_TABLE"), 0);
    }

    // Without rights handed over nothing may be added, changed, deleted, verified or printed.
    void noRightsHandedOver_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("editor") << kEditor;
        QTest::newRow("browse twin") << kBrowser;
    }
    void noRightsHandedOver()
    {
        QFETCH(QString, kind);
        WindowDb db(Backend::SQLite);
        addRoom("R0001", "101", "王五");
        addLine("L1", "R0001", "首期款", "2026-01-01", "1000");
        RoomList rooms;
        auto f = openPlan(kind, &rooms.query, std::nullopt);
        for (QPushButton *b : {f->button_add, f->button_edit, f->button_delete, f->button_check, f->Button_Print})
            QVERIFY(!b->isEnabled());
        // The keys are tried besides the buttons, because a disabled button alone does not show
        // that its shortcut is blocked too. F5 must not begin a new line and F7 must leave the one
        // line in place.
        press(f.get(), Qt::Key_F5);
        press(f.get(), Qt::Key_F7);
        QVERIFY(!f->Query->isEditing());
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_CLIENT_OUGHT_MONEY_TABLE"), 1);
    }

    // The browse twin lists and verifies only; its interest is read-only.
    void browseTwin()
    {
        WindowDb db(Backend::SQLite);
        addRoom("R0001", "101", "王五");
        addLine("L1", "R0001", "首期款", "2026-01-01", "1000");
        RoomList rooms;
        auto f = openPlan(kBrowser, &rooms.query);
        QCOMPARE(f->windowTitle(), QString("房产销售付款计划显示窗口"));
        // All rights were handed over, so these buttons are hidden because of the window's kind
        // and not for lack of a right.
        for (QPushButton *b : {f->button_add, f->button_edit, f->button_delete, f->button_save, f->button_cancel})
            QVERIFY(b->isHidden());
        // The browse twin has no calculator button at all, so code shared by both kinds must
        // expect a null pointer here. Its interest editor is not the combo editor that opens the
        // calculator in the editing window.
        QVERIFY(!f->button_calculate);
        QVERIFY(!qobject_cast<TKQDBComboEdit *>(f->KQDBEdit_CHARGE_ACCRUAL_MONEY));
        chooseStatus("已审核");
        press(f.get(), Qt::Key_F3);
        QCOMPARE(stored("STATUS"), QString("已审核"));
        screenshot(f.get(), "SelectClientOughtChargeItemForm");
    }

    // The receipts of a line open by their kind once it is registered, with the
    // line's dataset, the room, the employee picker (the browse twin too) and the
    // receipts' own rights; without their browse right they stay shut.
    void receipts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("editor") << kEditor;
        QTest::newRow("browse twin") << kBrowser;
    }
    void receipts()
    {
        QFETCH(QString, kind);
        WindowDb db(Backend::SQLite);
        addRoom("R0001", "101", "王五");
        addLine("L1", "R0001", "首期款", "2026-01-01", "1000");
        RoomList rooms;
        QWidget picker;
        const QString receiptsKind = TSelectClientOughtChargeItemForm::ReceiptsKind();
        // Windows are found by this exact text, so its spelling is fixed as it stands. A change on
        // one side only would leave the receipts button disabled.
        QCOMPARE(receiptsKind, QString("SelectOughtIntoMneyEditForm"));
        WindowRegistry::remove(receiptsKind);
        auto f = openPlan(kind, &rooms.query, allRights(), &picker);
        QVERIFY(!f->button_pay->isEnabled());
        // The window is closed and opened anew after registering, so the test does not ask an open
        // window to notice a new kind.
        f.reset();

        registerStandIn(receiptsKind);
        f = openPlan(kind, &rooms.query, allRights(), &picker);
        QVERIFY(f->button_pay->isEnabled());
        // allRights() covers the plan only. The receipts have rights of their own, and U01 has not
        // been given them yet, so the click is refused.
        click(f.get(), "button_pay");
        QCOMPARE(prompts().texts(), QStringList{"您没有房产销售收付款资料的浏览权限"});
        QCOMPARE(seen().opened, 0);

        prompts().clear();
        // Granted while the plan window stays open, and the next click succeeds, so the receipts'
        // rights are read at the click and not kept from the opening.
        grant(kDb, "U01", 1, 2, Grant{.add = true, .browse = true});
        click(f.get(), "button_pay");
        QCOMPARE(prompts().texts(), QStringList());
        QCOMPARE(seen().opened, 1);
        QCOMPARE(seen().room, &rooms.query);
        QCOMPARE(seen().line, f->Query);
        QCOMPARE(seen().picker, &picker);
        // Verify is set in the plan's rights but was not granted for receipts. Its absence shows
        // that the receipts' own rights were passed on and not the plan's.
        QVERIFY(seen().rights.Add && seen().rights.Browse && !seen().rights.Verify);
        WindowRegistry::remove(receiptsKind);
    }

    // The room moves take the search condition along; the title names the room.
    void roomMoves()
    {
        WindowDb db(Backend::SQLite);
        addRoom("R0001", "101", "王五");
        addRoom("R0002", "102", "赵六");
        // The rooms have one and two lines, so the record count shows whether the list followed
        // the move. A further step from the last room gives only the message.
        addLine("L1", "R0001", "首期款", "2026-01-01", "1000");
        addLine("L2", "R0002", "首期款", "2026-01-01", "800");
        addLine("L3", "R0002", "二期款", "2026-02-01", "700");
        RoomList rooms;
        auto f = openPlan(kEditor, &rooms.query);
        QCOMPARE(f->Query->recordCount(), 1);
        click(f.get(), "button1_next");
        QCOMPARE(f->Label1->text(), QString("一期1栋102102"));
        QCOMPARE(f->Query->recordCount(), 2);
        click(f.get(), "button1_next");
        QCOMPARE(prompts().texts(), QStringList{"已到最后一个纪录"});
        click(f.get(), "button1_first");
        QCOMPARE(f->Query->fieldByName("ROOM_RECORD_ID")->asString(), QString("R0001"));
    }

    // The print lists the room's lines with the sums of the five amounts, under the room named once.
    void print()
    {
        WindowDb db(Backend::SQLite);
        addRoom("R0001", "101", "王五");
        addLine("L1", "R0001", "首期款", "2026-01-01", "1000.5");
        addLine("L2", "R0001", "二期款", "2026-02-01", "0.25");
        RoomList rooms;
        auto f = openPlan(kEditor, &rooms.query);
        QString title;
        int rowsSeen = 0;
        QStringList sums;
        // The hook receives the report and its rows in place of a preview. It captures locals by
        // reference, so it must be taken off again before the test returns. A QVERIFY failing
        // inside it leaves only the lambda, and sums would then stay empty.
        setListPreviewHook([&](const ListReport &report, const RowSource &rows) {
            title = report.Title;
            rowsSeen = rows.rowCount();
            if (const QString dir = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR"); !dir.isEmpty()) {
                QPrinter printer(QPrinter::HighResolution); // the printout, for a look at it
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(QDir(dir).filePath("PlanPrintout.pdf"));
                QVERIFY(report.print(printer, report.prepare()));
            }
            for (const ListReport::Column &c : report.Columns)
                if (c.summary == "@Sum")
                    sums << c.fieldName;
        });
        press(f.get(), Qt::Key_F11);
        setListPreviewHook({});
        QCOMPARE(rowsSeen, 2);
        QCOMPARE(title, QString("房产销售付款计划\n一期1栋101 王五"));
        QCOMPARE(sums.size(), 5);
    }

    // The interest calculator fills principal and interest of the line being edited.
    void interestIntoLine()
    {
        WindowDb db(Backend::SQLite);
        addRoom("R0001", "101", "王五");
        RoomList rooms;
        auto f = openPlan(kEditor, &rooms.query);
        press(f.get(), Qt::Key_F5);
        typeInto(f.get(), "KQDBEdit_CHARGE_CORPUS_MONEY", "10000");
        // The calculator must arrive with the line's principal already filled in, otherwise it is
        // rejected and the interest stays unset. The result is a yearly percentage on a 360-day
        // year: 10000 × 3.6% / 360 is 1.00 a day, and 2006-01-01 to 2006-12-31 is 364 days, giving
        // 364.00.
        DialogRunner::push([](QDialog *d) {
            auto *calc = qobject_cast<TSetClientOughtForm *>(d);
            if (!calc || calc->KQEdit_CORPUS_MONEY->text() != "10000")
                return int(QDialog::Rejected);
            calc->KQComboEdit_START_DATE->setText("2006-01-01");
            calc->KQComboEdit_END_DATE->setText("2006-12-31");
            calc->KQComboEdit_MONEY_RATE->setText("3.6");
            return int(QDialog::Accepted);
        });
        // The cast holds for the editor kind only, because the browse twin has no combo editor
        // here. The results are read from the fields while the line is still unsaved, and F9 then
        // drops it.
        static_cast<TKQDBComboEdit *>(f->KQDBEdit_CHARGE_ACCRUAL_MONEY)->ButtonClick();
        QCOMPARE(f->Query->fieldByName("CHARGE_ACCRUAL_MONEY")->asDecimal().toString(2), QString("364.00"));
        QCOMPARE(f->Query->fieldByName("CHARGE_SUM_MONEY")->asDecimal().toString(2), QString("10364.00"));
        press(f.get(), Qt::Key_F9);
    }

    // One line shown from a receipt: the line the receipt names, its status on red
    // while unverified, and the line's receipts read-only.
    void oneLineView()
    {
        WindowDb db(Backend::SQLite);
        addRoom("R0001", "101", "王五");
        addLine("L1", "R0001", "首期款", "2026-01-01", "1000");
        addLine("L2", "R0001", "二期款", "2026-02-01", "700", "已审核");
        RoomList rooms;
        // An in-memory dataset stands for the receipt, with the one field the request needs. It
        // names L2, the later of the two lines, so a window that simply took the room's first line
        // would show 首期款 and fail.
        Dataset receipt;
        receipt.defineField("CHARGE_OUGHT_ID", FieldType::String, 16);
        receipt.open();
        receipt.append();
        receipt.fieldByName("CHARGE_OUGHT_ID")->setAsString("L2");
        receipt.post();
        const QString showKind = "SelectOughtIntoMneyShowForm";
        registerStandIn(showKind);
        std::unique_ptr<QWidget> w(WindowRegistry::create("ShowClientOughtChargeItemForm", nullptr));
        auto *f = qobject_cast<TShowClientOughtChargeItemForm *>(w.get());
        QVERIFY(f);
        f->takeRequest(ReceiptPlanLineRequest{.RoomDataSet = &rooms.query, .ReceiptDataSet = &receipt});
        showWindow(f);
        QCOMPARE(f->Label1->text(), QString("一期1栋101 101"));
        QCOMPARE(f->PanelStatus->text(), QString("已审核"));
        screenshot(f, "ShowClientOughtChargeItemForm");
        QCOMPARE(control<QLineEdit>(f, "KQDBEdit_CHARGE_ITEM_NAME")->text(), QString("二期款"));
        QVERIFY(control<QLineEdit>(f, "KQDBEdit_CHARGE_ACCRUAL_MONEY")->isReadOnly());
        // Add and browse are granted on purpose, to show that this view passes them on as false
        // whatever the user holds. Print and verify go through unchanged.
        grant(kDb, "U01", 1, 2, Grant{.add = true, .browse = true, .print = true, .verify = true});
        click(f, "button_pay");
        QCOMPARE(seen().opened, 1);
        QCOMPARE(seen().line, f->Query);
        QVERIFY(!seen().rights.Add && !seen().rights.Browse && seen().rights.Print && seen().rights.Verify);
        WindowRegistry::remove(showKind);
    }

    // Enter in an empty due date opens the date picker: no date keeps the focus
    // there, a date is written and Enter moves on; a filled due date just moves on.
    void dueDateEnter()
    {
        WindowDb db(Backend::SQLite);
        addRoom("R0001", "101", "王五");
        RoomList rooms;
        auto f = openPlan(kEditor, &rooms.query);
        int asked = 0;
        // Starts empty, which plays a user closing the picker without choosing. The hook reads it
        // by reference, so assigning it later changes what the next Enter gets.
        std::optional<QDate> answer;
        SetDatePickerHook([&](const QDate &) {
            ++asked;
            return answer;
        });
        press(f.get(), Qt::Key_F5);
        f->KQDBComboEdit_CHARGE_LIMIT_DATE->setFocus();
        press(f.get(), Qt::Key_Return);
        QCOMPARE(asked, 1);
        QCOMPARE(QApplication::focusWidget(), f->KQDBComboEdit_CHARGE_LIMIT_DATE);
        answer = QDate(2026, 3, 1);
        press(f.get(), Qt::Key_Return);
        QCOMPARE(asked, 2);
        QCOMPARE(f->Query->fieldByName("CHARGE_LIMIT_DATE")->asDate(), QDate(2026, 3, 1));
        QCOMPARE(QApplication::focusWidget(), f->KQDBEdit_CHARGE_CORPUS_MONEY);
        // The date is filled now, so Enter must move to the principal without asking, and the
        // count stays at 2.
        f->KQDBComboEdit_CHARGE_LIMIT_DATE->setFocus();
        press(f.get(), Qt::Key_Return);
        QCOMPARE(asked, 2);
        QCOMPARE(QApplication::focusWidget(), f->KQDBEdit_CHARGE_CORPUS_MONEY);
        SetDatePickerHook({});
        press(f.get(), Qt::Key_F9);
    }
};

// The test class is declared in this source file, so its moc output has to be included after it
// for the slots to be found and the program to link.
VELMORA_TEST_MAIN(TestPlanLines)
#include "tst_planlines.moc"
