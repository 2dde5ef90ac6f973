// The receipt windows and the agency fee collections window, opened by kind name
// as their openers open them: receipts added, changed and deleted with the room's
// (and plan line's) totals after each, computed from the stored rows and shown in
// the opener's row without posting its own edits; a failing statement halfway
// changes nothing and says so; refusals of rows verified meanwhile; no rights
// handed over means none.
#include "PaymentsFixture.h"
#include "KQEditUnit.h"
#include "MoneyText.h"
#include "ListPreview.h"
#include "KQNDBGridUnit.h"
#include "RoomPaymentFormUnit.h"
#include "SelectRoomClientCommissionFormUnit.h"
#include "SetStatusFormUnit.h"

#include <QLabel>
#include <QPushButton>

using namespace velmora;
using namespace velmora::test;

namespace {

using Form = TRoomPaymentForm;

QString label(QWidget *w, const QString &name) { return w->findChild<QLabel *>(name)->text(); }

// The room's three receipt totals, as stored.
QStringList roomTotals()
{
    return {roomMoney("ROOM_PAY_MONEY"), roomMoney("ROOM_FIRST_PAY_MONEY"), roomMoney("ROOM_OWE_MONEY")};
}

// Makes every write of the room's receipt totals fail (a statement halfway through a save).
void refuseRoomTotals(Backend b)
{
    if (b == Backend::SQLite) {
        runSql(kDb, "CREATE TRIGGER KQ_REFUSE BEFORE UPDATE OF ROOM_PAY_MONEY ON KQ_ROOM_TABLE "
                    "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    } else {
        runSql(kDb, "CREATE FUNCTION kq_refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$ LANGUAGE plpgsql");
        runSql(kDb, "CREATE TRIGGER kq_refuse BEFORE UPDATE OF ROOM_PAY_MONEY ON KQ_ROOM_TABLE FOR EACH ROW "
                    "EXECUTE FUNCTION kq_refuse()");
    }
}

// The next status chooser picks `status`.
void chooseStatus(const QString &status)
{
    DialogRunner::push([status](QDialog *d) {
        static_cast<TSetStatusForm *>(d)->KQComboBox1->setCurrentText(status);
        return int(QDialog::Accepted);
    });
}

} // namespace

class TestReceipts : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        startWindowTest();
        G().CurrentUserID = "U01";
        G().CurrentUserName = "张三";
    }
    void cleanup() { setListPreviewHook({}); }

    // Added, changed, deleted: after each the room's paid, first payment and owed
    // amounts are the sums of its stored receipts, in the database, in the open
    // room row and in the header.
    void totalsFollowEveryChange_data() { addBackendRows(); }
    void totalsFollowEveryChange()
    {
        WindowDb db(currentBackend());
        addRoom("R0001", "5000");
        auto room = roomQuery();
        auto f = openMoneyWindow<Form>("SelectRoomIntoMneyEditForm", &room->query);
        QVERIFY(f);
        QCOMPARE(f->windowTitle(), QString("房产销售付款数据录入编辑窗口"));
        QCOMPARE(f->size(), QSize(680, 400));
        QCOMPARE(label(f.get(), "LabelRoomAdd"), QString("一期1栋101"));
        QCOMPARE(label(f.get(), "LabelClientName"), QString("王五"));
        QCOMPARE(f->KQDBComboBox_PAY_TYPE->count(), 4);
        QCOMPARE(f->KQDBComboBox_PAY_TYPE->itemText(3), QString("一次性付款"));

        struct Step {
            std::function<void()> act;
            QStringList totals; // paid, first, owed
        };
        const QList<Step> steps = {
            {[&] { addReceipt(f.get(), "首付款", "1000"); }, {"1000.00", "1000.00", "4000.00"}},
            {[&] { addReceipt(f.get(), "按揭付款", "500.25"); }, {"1500.25", "1000.00", "3499.75"}},
            {[&] { addReceipt(f.get(), "一次性付款", "0.1"); }, {"1500.35", "1000.00", "3499.65"}},
            {[&] { // the down payment raised
                 clickRow(f.get(), "DBGrid", 0);
                 QCOMPARE(f->Query->fieldByName("PAY_TYPE")->asString(), QString("首付款"));
                 press(f.get(), Qt::Key_F6);
                 typeInto(f.get(), "KQDBEdit_Money", "1200");
                 press(f.get(), Qt::Key_F8);
             },
             {"1700.35", "1200.00", "3299.65"}},
            {[&] { // more than is owed: owed goes negative, nothing refuses it
                 addReceipt(f.get(), "分期付款", "4000");
             },
             {"5700.35", "1200.00", "-700.35"}},
            {[&] {
                 for (int n = f->Query->recordCount(); n > 0; --n) {
                     clickRow(f.get(), "DBGrid", 0);
                     answerNext(true);
                     press(f.get(), Qt::Key_F7);
                 }
             },
             {"0.00", "0.00", "5000.00"}},
        };
        for (int i = 0; i < steps.size(); ++i) {
            steps[i].act();
            QStringList told = prompts().texts();
            told.removeAll("请确认是否删除 ?"); // the delete's own question
            QCOMPARE(told, QStringList());
            prompts().clear();
            QCOMPARE(roomTotals(), steps[i].totals);
            QCOMPARE((QStringList{room->money("ROOM_PAY_MONEY"), room->money("ROOM_FIRST_PAY_MONEY"),
                                  room->money("ROOM_OWE_MONEY")}),
                     steps[i].totals);
            QCOMPARE(StrToMoney(label(f.get(), "Label_ROOM_PAY_MONEY")), *Decimal::parse(steps[i].totals[0]));
            if (i == 2) // the header writes money as the room windows do
                QCOMPARE(label(f.get(), "Label_ROOM_PAY_MONEY"), QString("1,500.35"));
            QCOMPARE(room->query.state(), DatasetState::Browse);
            if (i == 4)
                screenshot(f.get(), "SelectRoomIntoMneyEditForm");
        }
        // The room row was never edited: no stamps of an edit.
        QCOMPARE(storedValue(kDb, "KQ_ROOM_TABLE", "ROOM_RECORD_ID = 'R0001'", {}, "EDIT_NAME").toString(), QString());
    }

    // The opener is editing the room: a receipt's totals reach its row (current and
    // read values) without posting the opener's own edits, and the opener's save
    // afterwards goes through with both.
    void openerKeepsItsEdits_data() { addBackendRows(); }
    void openerKeepsItsEdits()
    {
        WindowDb db(currentBackend());
        addRoom("R0001", "5000");
        auto room = roomQuery();
        room->query.EditRecord();
        room->query.fieldByName("CLIENT_NAME")->setAsString("赵六");
        auto f = openMoneyWindow<Form>("SelectRoomIntoMneyEditForm", &room->query);
        addReceipt(f.get(), "首付款", "800");
        QCOMPARE(prompts().texts(), QStringList());
        QCOMPARE(roomTotals(), (QStringList{"800.00", "800.00", "4200.00"}));
        QCOMPARE(storedValue(kDb, "KQ_ROOM_TABLE", "ROOM_RECORD_ID = 'R0001'", {}, "CLIENT_NAME").toString(), QString("王五"));
        QVERIFY(room->query.isEditing());
        QCOMPARE(room->query.fieldByName("CLIENT_NAME")->asString(), QString("赵六"));
        QCOMPARE(room->money("ROOM_PAY_MONEY"), QString("800.00"));
        f.reset();
        room->query.SaveRecord();
        QCOMPARE(storedValue(kDb, "KQ_ROOM_TABLE", "ROOM_RECORD_ID = 'R0001'", {}, "CLIENT_NAME").toString(), QString("赵六"));
        QCOMPARE(roomTotals(), (QStringList{"800.00", "800.00", "4200.00"}));
    }

    // A statement fails halfway through a save (the receipt is written, the room's
    // totals are refused): nothing is changed, the user is told, the receipt stays
    // in editing, and the open room row keeps its values.
    void failingStatementHalfway_data() { addBackendRows(); }
    void failingStatementHalfway()
    {
        WindowDb db(currentBackend());
        addRoom("R0001", "5000");
        auto room = roomQuery();
        auto f = openMoneyWindow<Form>("SelectRoomIntoMneyEditForm", &room->query);
        refuseRoomTotals(currentBackend());
        addReceipt(f.get(), "首付款", "1000");
        QCOMPARE(prompts().texts().size(), 1);
        QVERIFY(prompts().last().contains("refused"));
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_ROOM_PAY_MONEY_TABLE"), 0);
        QCOMPARE(roomTotals(), (QStringList{"0.00", "0.00", "0.00"}));
        QVERIFY(f->Query->isEditing());
        QCOMPARE(room->query.fieldByName("ROOM_PAY_MONEY")->isNull(), true);
    }

    // A receipt of a plan line keeps the line's paid and owed amounts and the room's
    // totals; in the room's own window it can be neither changed nor deleted.
    void planLineReceipts_data() { addBackendRows(); }
    void planLineReceipts()
    {
        WindowDb db(currentBackend());
        addRoom("R0001", "5000");
        addPlanLine("R0001", "P0001", "2000");
        auto room = roomQuery();
        OpenerQuery plan("KQ_CLIENT_OUGHT_MONEY_TABLE", {{"ROOM_RECORD_ID", "R0001"}});
        auto f = openMoneyWindow<Form>("SelectOughtIntoMneyEditForm", &room->query, &plan.query);
        QVERIFY(f);
        QCOMPARE(label(f.get(), "Label_CHARGE_SUM_MONEY"), QString("2,000"));
        addReceipt(f.get(), "分期付款", "800");
        addReceipt(f.get(), "分期付款", "150.5");
        QCOMPARE(prompts().texts(), QStringList());
        auto line = [](const QString &c) {
            return stored("KQ_CLIENT_OUGHT_MONEY_TABLE", c, "CHARGE_OUGHT_ID = ?", {"P0001"});
        };
        QCOMPARE(line("CHARGE_PAY_MONEY"), QString("950.50"));
        QCOMPARE(line("CHARGE_OWE_MONEY"), QString("1049.50"));
        QCOMPARE(plan.money("CHARGE_PAY_MONEY"), QString("950.50"));
        QCOMPARE(label(f.get(), "Label_CHARGE_OWE_MONEY"), QString("1,049.5"));
        QCOMPARE(roomTotals(), (QStringList{"950.50", "0.00", "4049.50"}));
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_ROOM_PAY_MONEY_TABLE WHERE CHARGE_OUGHT_ID = 'P0001'"), 2);
        screenshot(f.get(), "SelectOughtIntoMneyEditForm");
        f.reset();

        auto r = openMoneyWindow<Form>("SelectRoomIntoMneyEditForm", &room->query);
        clickRow(r.get(), "DBGrid", 0);
        press(r.get(), Qt::Key_F6);
        press(r.get(), Qt::Key_F7);
        QCOMPARE(prompts().texts(),
                 (QStringList{"该付款记录是依据房产销售付款计划收取的,只能在房产销售付款计划窗口里修改该付款数据",
                              "该付款记录是依据房产销售付款计划收取的,只能在房产销售付款计划窗口里删除该付款记录"}));
        QVERIFY(!r->Query->isEditing());
        r.reset();

        // The line's viewers list, verify and print only.
        auto v = openMoneyWindow<Form>("SelectOughtIntoMneyShowForm", &room->query, &plan.query);
        QCOMPARE(v->Query->recordCount(), 2);
        for (QPushButton *b : {v->button_add, v->button_edit, v->button_delete, v->button_save, v->button_cancel})
            QVERIFY(b->isHidden());
        screenshot(v.get(), "SelectOughtIntoMneyShowForm");
        v.reset();

        // From the plan query: its one dataset is room and line; the line buttons move
        // it while the header and the list keep the line the window was opened on.
        addPlanLine("R0001", "P0002", "3000");
        OpenerQuery planQuery("KQ_CLIENT_OUGHT_MONEY_TABLE", {{"ROOM_RECORD_ID", "R0001"}});
        auto pq = openMoneyWindow<Form>("SelectOughtIntoMneyForm", &planQuery.query, &planQuery.query);
        QCOMPARE(planQuery.query.fieldByName("CHARGE_OUGHT_ID")->asString(), QString("P0001"));
        click(pq.get(), "button1_next");
        QCOMPARE(planQuery.query.fieldByName("CHARGE_OUGHT_ID")->asString(), QString("P0002"));
        click(pq.get(), "button1_next");
        QCOMPARE(prompts().last(), QString("已到最后一个纪录"));
        QCOMPARE(pq->Query->recordCount(), 2);
        QCOMPARE(label(pq.get(), "Label_CHARGE_SUM_MONEY"), QString("2,000"));
        screenshot(pq.get(), "SelectOughtIntoMneyForm");
    }

    // Rows verified by another workstation after they were listed.
    void verifiedMeanwhile_data() { addBackendRows(); }
    void verifiedMeanwhile()
    {
        WindowDb db(currentBackend());
        addRoom("R0001", "5000");
        auto room = roomQuery();
        auto f = openMoneyWindow<Form>("SelectRoomIntoMneyEditForm", &room->query);
        addReceipt(f.get(), "首付款", "1000");
        {
            SecondConnection other(db, "WS2");
            runSql(other.name(), "UPDATE KQ_ROOM_PAY_MONEY_TABLE SET STATUS = '已审核'");
        }
        clickRow(f.get(), "DBGrid", 0);
        press(f.get(), Qt::Key_F6);
        typeInto(f.get(), "KQDBEdit_Money", "2000");
        press(f.get(), Qt::Key_F8);
        QVERIFY(f->Query->isEditing());
        press(f.get(), Qt::Key_F9);
        answerNext(true);
        press(f.get(), Qt::Key_F7);
        chooseStatus("已审核");
        press(f.get(), Qt::Key_F3);
        QCOMPARE(prompts().texts(),
                 (QStringList{"该记录的状态已经被其他用户修改成 已审核，不能保存您修改后的数据", "请确认是否删除 ?",
                              "该记录的状态已经被其他用户修改成 已审核，不能删除该付款记录",
                              "该记录的状态已经被其他用户审核成 已审核，请重新打开窗口刷新数据后再审核"}));
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_ROOM_PAY_MONEY_TABLE WHERE PAY_ROOM_MONEY = 1000"), 1);
        QCOMPARE(roomMoney("ROOM_PAY_MONEY"), QString("1000.00"));
    }

    // Verifying stamps the verifier and locks the receipt; back to 未审核 unlocks it.
    void verify_data() { addBackendRows(); }
    void verify()
    {
        WindowDb db(currentBackend());
        addRoom("R0001", "5000");
        auto room = roomQuery();
        auto f = openMoneyWindow<Form>("SelectRoomIntoMneyEditForm", &room->query);
        addReceipt(f.get(), "首付款", "1000");
        QCOMPARE(f->button_Ok->text(), QString("审核[F3]"));
        // The stamp is the server's date at the verify, not a date kept from before.
        G().ServerDate = QStringLiteral("2001-01-01");
        chooseStatus("已审核");
        press(f.get(), Qt::Key_F3);
        QCOMPARE(storedValue(kDb, "KQ_ROOM_PAY_MONEY_TABLE", "1 = 1", {}, "STATUS").toString(), QString("已审核"));
        QCOMPARE(storedValue(kDb, "KQ_ROOM_PAY_MONEY_TABLE", "1 = 1", {}, "VERIFY_NAME").toString(), QString("张三"));
        QVERIFY(!storedValue(kDb, "KQ_ROOM_PAY_MONEY_TABLE", "1 = 1", {}, "VERIFY_DATE").toString().startsWith("2001"));
        press(f.get(), Qt::Key_F6);
        QVERIFY(!f->Query->isEditing());
        chooseStatus("未审核");
        press(f.get(), Qt::Key_F3);
        press(f.get(), Qt::Key_F6);
        QVERIFY(f->Query->isEditing());
        QCOMPARE(prompts().texts().size(), 1); // the refused edit of the verified receipt
        QCOMPARE(roomMoney("ROOM_PAY_MONEY"), QString("1000.00"));
    }

    // A window opened without rights handed to it has none.
    void noRightsHandedOver()
    {
        WindowDb db(Backend::SQLite);
        addRoom("R0001", "5000");
        auto room = roomQuery();
        for (const char *kind : {"SelectRoomIntoMneyEditForm", "SelectOughtIntoMneyEditForm",
                                 "SelectRoomClientCommissionPayMoneyForm", "SelectRoomClientCommissionForm",
                                 "SelectRoomEmployeeMoneyForm"}) {
            auto f = openMoneyWindow<TRoomMoneyForm>(kind, &room->query, nullptr, false);
            QVERIFY2(f, kind);
            for (QPushButton *b : {f->button_add, f->button_edit, f->button_delete, f->Button_Print})
                QVERIFY2(!b->isEnabled(), qPrintable(QString(kind) + " " + b->objectName()));
            press(f.get(), Qt::Key_F5);
            QVERIFY(!f->Query->isEditing());
        }
    }

    // Agency fees and their collections keep the room's fees due, collected and owed.
    void agencyFeesAndCollections_data() { addBackendRows(); }
    void agencyFeesAndCollections()
    {
        WindowDb db(currentBackend());
        addRoom("R0001", "5000");
        auto room = roomQuery();
        auto fees = openMoneyWindow<TSelectRoomClientCommissionForm>("SelectRoomClientCommissionForm", &room->query);
        QVERIFY(fees);
        QCOMPARE(fees->Label1->text(), QString("一期1栋101"));
        auto addFee = [&](const QString &name, const QString &money) {
            press(fees.get(), Qt::Key_F5);
            typeInto(fees.get(), "KQDBComboEdit_COMMISSION_NAME", name);
            typeInto(fees.get(), "KQDBEdit_COMMISSION_MONEY", money);
            press(fees.get(), Qt::Key_F8);
        };
        addFee("契税代办", "500");
        addFee("产权代办", "300");
        addFee("产权代办 ", "100");
        QCOMPARE(prompts().texts(), QStringList{"已有该名称的代交费用,代交费用重复"});
        press(fees.get(), Qt::Key_F9);
        prompts().clear();
        QCOMPARE(roomMoney("COMMISSION_MONEY"), QString("800.00"));
        QCOMPARE(roomMoney("COMMISSION_OWE_MONEY"), QString("800.00"));
        QCOMPARE(fees->DBGrid->FooterText("COMMISSION_MONEY"), QString("800"));
        screenshot(fees.get(), "SelectRoomClientCommissionForm");
        fees.reset();

        auto pays = openMoneyWindow<Form>("SelectRoomClientCommissionPayMoneyForm", &room->query);
        QCOMPARE(label(pays.get(), "Label_COMMISSION_MONEY"), QString("800"));
        addReceipt(pays.get(), QString(), "300");
        QCOMPARE(prompts().texts(), QStringList());
        QCOMPARE((QStringList{roomMoney("COMMISSION_MONEY"), roomMoney("COMMISSION_PAY_MONEY"), roomMoney("COMMISSION_OWE_MONEY")}),
                 (QStringList{"800.00", "300.00", "500.00"}));
        QCOMPARE(label(pays.get(), "Label_COMMISSION_OWE_MONEY"), QString("500"));
        screenshot(pays.get(), "SelectRoomClientCommissionPayMoneyForm");
        pays.reset();

        // The fees due change while no collection does: the owed amount follows at once.
        fees = openMoneyWindow<TSelectRoomClientCommissionForm>("SelectRoomClientCommissionForm", &room->query);
        clickRow(fees.get(), "DBGrid", 0); // the largest first
        QCOMPARE(fees->Query->fieldByName("COMMISSION_NAME")->asString(), QString("契税代办"));
        answerNext(true);
        press(fees.get(), Qt::Key_F7);
        QCOMPARE((QStringList{roomMoney("COMMISSION_MONEY"), roomMoney("COMMISSION_PAY_MONEY"), roomMoney("COMMISSION_OWE_MONEY")}),
                 (QStringList{"300.00", "300.00", "0.00"}));
        QCOMPARE(room->money("COMMISSION_OWE_MONEY"), QString("0.00"));
    }

    // Without the print entry form the list prints with the export's columns and totals.
    void printsTheList()
    {
        WindowDb db(Backend::SQLite);
        addRoom("R0001", "5000");
        auto room = roomQuery();
        auto f = openMoneyWindow<Form>("SelectRoomIntoMneyEditForm", &room->query);
        addReceipt(f.get(), "首付款", "1000");
        addReceipt(f.get(), "按揭付款", "234.5");
        QStringList fields, sums;
        QString title;
        setListPreviewHook([&](const ListReport &report, const RowSource &) {
            title = report.Title;
            for (const ListReport::Column &c : report.Columns) {
                fields << c.fieldName;
                sums << c.summary;
            }
        });
        press(f.get(), Qt::Key_F11);
        QCOMPARE(fields, (QStringList{"STATUS", "PAY_ROOM_DATE", "PAY_TYPE", "PAY_ROOM_NAME", "PAY_ROOM_MONEY", "PAY_ROOM_ID",
                                      "PAY_EMPLOYEE_NAME", "NOTE"}));
        QCOMPARE(sums.mid(3, 2), (QStringList{"合计:", "1,234.5"}));
        QVERIFY(title.contains("房产销售收款单据"));
    }
};

VELMORA_TEST_MAIN(TestReceipts)
#include "tst_receipts.moc"
