// The salespeople's commissions of a room: the rate is a percentage where it is
// typed and where it is multiplied, only the editor the user types in
// recalculates, the room's total follows every save and delete, and the print
// field list takes only the room's print fields that exist.
#include "PaymentsFixture.h"
#include "KQLEditUnit.h"
#include "KQNDBGridUnit.h"
#include "SelectRoomEmployeeMoneyFormUnit.h"

#include <QPushButton>

using namespace velmora;
using namespace velmora::test;

using Form = TSelectRoomEmployeeMoneyForm;

class TestCommissions : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and before each of its data rows, so no row
    // starts with the previous row's state.
    void init()
    {
        startWindowTest();
        G().CurrentUserName = "张三";
    }

    void commission_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("commission");
        // The amount may carry grouping commas: 200,000 x 1.5 / 100 = 3000.00.
        QTest::newRow("1.5% of 200,000") << "200,000" << "1.5" << 2 << "四舍五入" << "3000.00";
        // 123456.78 x 2 / 100 = 2469.1356, cut to whole units; an empty mode is accepted.
        QTest::newRow("whole units, plain") << "123456.78" << "2" << 0 << "" << "2469";
        // 0.25 x 10 / 100 = 0.025 lies exactly on the half, so this row and the next differ by the
        // mode alone.
        QTest::newRow("half a fen up") << "0.25" << "10" << 2 << "四舍五入" << "0.03";
        QTest::newRow("five down, six up") << "0.25" << "10" << 2 << "五舍六入" << "0.02";
        // A missing rate counts as 0 and gives a printed 0.00, unlike the reverse rule below,
        // which answers with empty text.
        QTest::newRow("no rate") << "5000" << "" << 2 << "四舍五入" << "0.00";
    }
    void commission()
    {
        QFETCH(QString, amount);
        QFETCH(QString, rate);
        QFETCH(int, decimals);
        QFETCH(QString, mode);
        QFETCH(QString, commission);
        QCOMPARE(Form::Commission(amount, rate, decimals, mode), commission);
    }

    void rate_data()
    {
        QTest::addColumn<QString>("commission");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("rate");
        // The reverse direction multiplies by a hundred before it rounds to two places: 3000 /
        // 200000 x 100 = 1.50.
        QTest::newRow("3000 of 200,000") << "3000" << "200000" << "1.50";
        QTest::newRow("a third") << "1" << "300" << "0.33";
        // A commission of 0 gives no rate rather than 0.00, and a missing sales amount gives none
        // because there is nothing to divide by.
        QTest::newRow("no commission") << "0" << "200000" << "";
        QTest::newRow("no sales amount") << "3000" << "" << "";
    }
    void rate()
    {
        QFETCH(QString, commission);
        QFETCH(QString, amount);
        QFETCH(QString, rate);
        QCOMPARE(Form::CommissionRate(commission, amount), rate);
    }

    // Typed in the window: amount and rate give the commission; a typed commission
    // gives the rate back; the room's total after save and delete.
    void typedAndTotalled_data() { addBackendRows(); }
    void typedAndTotalled()
    {
        WindowDb db(currentBackend());
        addRoom("R0001", "5000");
        // Declared before the window because the window keeps working on this dataset; locals are
        // destroyed in reverse order, so the window goes first.
        auto room = roomQuery();
        auto f = openMoneyWindow<Form>("SelectRoomEmployeeMoneyForm", &room->query);
        QVERIFY(f);
        f->MoneyDecimals = 2;
        QVERIFY(f->button_Ok->isHidden() && f->button_find->isHidden());
        press(f.get(), Qt::Key_F5);
        typeInto(f.get(), "KQDBComboEdit_SELL_EMPLOYEE_NAME", "李雷");
        typeInto(f.get(), "KQDBEdit_SELL_EMPLOYEE_PAY_MONEY", "200000");
        typeInto(f.get(), "KQDBEdit_SELL_EMPLOYEE_RATE", "1.5");
        // The commission is already in the record before saving, 200000 x 1.5 / 100.
        QCOMPARE(f->Query->fieldByName("SELL_EMPLOYEE_MONEY")->asDecimal().toString(2), QString("3000.00"));
        press(f.get(), Qt::Key_F8);
        QCOMPARE(prompts().texts(), QStringList());
        QCOMPARE(roomMoney("SELL_EMPLOYEE_MONEY"), QString("3000.00"));
        // The opener's own dataset shows the new total without being reopened, next to the value
        // read from the table above.
        QCOMPARE(room->money("SELL_EMPLOYEE_MONEY"), QString("3000.00"));

        // A typed commission sets the rate; the rate's write does not recompute the commission.
        waitNextSecond();
        press(f.get(), Qt::Key_F5);
        typeInto(f.get(), "KQDBComboEdit_SELL_EMPLOYEE_NAME", "韩梅");
        typeInto(f.get(), "KQDBEdit_SELL_EMPLOYEE_PAY_MONEY", "100000");
        typeInto(f.get(), "KQDBEdit_SELL_EMPLOYEE_MONEY", "2500");
        // 2500 / 100000 x 100 = 2.50. The editor's text below must stay as typed, since a
        // rewritten text would disturb the user in mid-entry.
        QCOMPARE(f->Query->fieldByName("SELL_EMPLOYEE_RATE")->asDecimal().toString(2), QString("2.50"));
        QCOMPARE(f->KQDBEdit_SELL_EMPLOYEE_MONEY->text(), QString("2500"));
        typeInto(f.get(), "KQDBEdit_SELL_EMPLOYEE_MONEY", "0");
        // A typed 0 clears the rate to null, the same outcome as the empty text of CommissionRate.
        QVERIFY(f->Query->fieldByName("SELL_EMPLOYEE_RATE")->isNull());
        typeInto(f.get(), "KQDBEdit_SELL_EMPLOYEE_RATE", "2");
        press(f.get(), Qt::Key_F8);
        // The rate of 2 on 100000 gives 2000, which joins the 3000 of the first row.
        QCOMPARE(roomMoney("SELL_EMPLOYEE_MONEY"), QString("5000.00"));
        QCOMPARE(f->DBGrid->FooterText("SELL_EMPLOYEE_MONEY"), QString("5,000"));
        screenshot(f.get(), "SelectRoomEmployeeMoneyForm");

        // Row 0 is clicked both times because the remaining row moves up after a delete. The
        // answer is queued before F7, as the key press brings up the question.
        for (int n = 2; n > 0; --n) {
            clickRow(f.get(), "DBGrid", 0);
            answerNext(true);
            press(f.get(), Qt::Key_F7);
        }
        QCOMPARE(roomMoney("SELL_EMPLOYEE_MONEY"), QString("0.00"));
        QCOMPARE(room->money("SELL_EMPLOYEE_MONEY"), QString("0.00"));
    }

    // The room's print fields: as many as exist, up to the list's slots.
    void printFields_data()
    {
        QTest::addColumn<bool>("view");
        QTest::addColumn<int>("descriptors");
        QTest::addColumn<int>("size");
        QTest::newRow("editor, 48 of 58") << false << 48 << 58;
        // The form's own 10 fields plus at most 58 of the room's make 68, so the last 12 of the 70
        // are left out. The view has 9 own fields.
        QTest::newRow("editor, 70: 58 taken") << false << 70 << 68;
        QTest::newRow("view, 48 of 57") << true << 48 << 57;
        QTest::newRow("view, none") << true << 0 << 9;
    }
    void printFields()
    {
        QFETCH(bool, view);
        QFETCH(int, descriptors);
        QFETCH(int, size);
        std::unique_ptr<Form> f(view ? new TShowRoomEmployeeMoneyForm : new Form);
        TPrintFieldsArray room;
        // Both flags start as true, so the checks below prove that the list sets them itself: own
        // fields are detail, room fields are master.
        for (int i = 0; i < descriptors; ++i)
            room.append({.FieldName = QString("F%1").arg(i), .Caption = QString("C%1").arg(i), .DataSet = "M",
                         .MasterList = true, .DetailList = true});
        f->FieldDescriptors = room;
        const TPrintFieldsArray list = f->PrintFieldList();
        QCOMPARE(int(list.size()), size);
        const int own = view ? 9 : 10;
        QCOMPARE(list[1].FieldName, QString("SELL_EMPLOYEE_NAME"));
        QVERIFY(list[0].DetailList && !list[0].MasterList);
        // Without descriptors the list ends at the own fields, and index own would lie past its
        // end.
        if (descriptors > 0) {
            QCOMPARE(list[own].FieldName, QString("F0"));
            QVERIFY(!list[own].DetailList && list[own].MasterList);
            // The room's fields keep their order from F0 on, so 68 - 10 - 1 = 57 is the last one
            // taken.
            QCOMPARE(list.last().FieldName, QString("F%1").arg(size - own - 1));
        }
    }

    // The view twin lists and prints only.
    void viewTwin()
    {
        WindowDb db(Backend::SQLite);
        addRoom("R0001", "5000");
        auto room = roomQuery();
        // Opened with full rights, so the hidden buttons and the ignored F5 come from the kind of
        // window and not from missing rights.
        auto f = openMoneyWindow<Form>("ShowRoomEmployeeMoneyForm", &room->query);
        QVERIFY(f);
        QCOMPARE(f->windowTitle(), QString("房产销售人员销售佣金资料显示窗口"));
        // These two editors are null in the view, so code shared with the base form has to test
        // them before use.
        QVERIFY(!f->KQDBEdit_SELL_EMPLOYEE_PAY_MONEY && !f->KQDBEdit_SELL_EMPLOYEE_RATE);
        for (QPushButton *b : {f->button_add, f->button_edit, f->button_delete, f->button_save, f->button_cancel})
            QVERIFY(b->isHidden());
        press(f.get(), Qt::Key_F5);
        QVERIFY(!f->Query->isEditing());
        screenshot(f.get(), "ShowRoomEmployeeMoneyForm");
    }
};

VELMORA_TEST_MAIN(TestCommissions)
#include "tst_commissions.moc"
