// The room forms' area, price and money rules, driven on a room form's editors:
// one case a rule, taken from the rules' table of cases, shows what the user types
// or chooses reaching the rules and the exact values the saved row holds, on
// either backend.
#include "RoomFormFixture.h"
#include "../money/RoomRuleCases.h"

#include "MoneyText.h"
#include "KQGlobalUnit.h"

using namespace velmora;
using namespace velmora::test;

// Turns each rule case into user actions on a real form, saves, and reads the room back from the
// database. A case carries its rounding settings, starting values, sub-window totals, inputs and
// expected columns; the data function converts the inputs into steps, and the test seeds room R1,
// edits, runs them and saves. The other tests cover what the cases do not: moving between rooms,
// adding a new one, and reading the rounding settings from their table. Each test opens its
// WindowDb before seeding and seeds before building the form.
Q_DECLARE_METATYPE(QVariantHash)

namespace {

// "2 四舍五入": decimal places and rounding mode.
void parseSetting(const QString &s, int &decimals, QString &mode)
{
    // value() gives an empty text for a missing part instead of failing, so an empty setting
    // becomes 0 places and no mode.
    const QStringList parts = s.split(' ');
    decimals = parts.value(0).toInt();
    mode = parts.value(1);
}

// The card rules are applied last, on top of the parsed settings, so they have the final say on
// the switches they change. For money "2 四舍五入" the result has two places and that mode.
TRoomMoneySettings settingsOf(const QString &money, const QString &price, bool card)
{
    TRoomMoneySettings s;
    parseSetting(money, s.MoneyDecimals, s.MoneyRoundMode);
    parseSetting(price, s.PriceDecimals, s.PriceRoundMode);
    return card ? WithRoomCardRules(s) : s;
}

// The expected text as storedRoomValue gives it.
QString exact(const QString &t)
{
    // Text that is not a number, such as the area basis "按建筑面积", passes through unchanged, so a
    // single comparison serves both kinds of column.
    const auto d = Decimal::parse(t);
    return d ? d->normalized().toString() : t;
}

// A case's input as the user gives it on the form: typing into the column's
// editor, choosing in the basis combo, or clicking the sub-window's button.
Step onForm(const RoomRuleInput &in)
{
    // The kind of input decides which editor is looked up, since the control's name is its type
    // prefix plus the column name.
    switch (in.kind) {
    case RoomRuleInput::Type:
        return step::type("KQDBEdit_" + in.column, in.text);
    case RoomRuleInput::Choose:
        return step::choose("KQDBComboBox_" + in.column, in.text);
    case RoomRuleInput::FromWindow:
        break;
    }
    // The editor name is copied into the step. The step runs later, when the test row is executed,
    // so it must not refer to the case it was made from.
    return [editor = "KQDBComboEdit_" + in.column](QWidget *w) { clickEditButton(w, editor); };
}

const QString MONEY = "KQDBEdit_REAL_ROOM_MONEY";
const QString byBuild = "按建筑面积";

} // namespace

class TestRoomMoneyRules : public QObject {
    Q_OBJECT
private slots:
    void init() { startRoomFormTest(); }

    void typedInputs_data();
    void typedInputs();
    void browsingChangesNothing_data() { addBackendRows(); }
    void browsingChangesNothing();
    void newRowStartsWithZeroTotal_data() { addBackendRows(); }
    void newRowStartsWithZeroTotal();
    void storedSettings_data() { addBackendRows(); }
    void storedSettings();
};

void TestRoomMoneyRules::typedInputs_data()
{
    // The values streamed for each case must follow this order; the steps come second to last,
    // after the sub-window totals.
    QTest::addColumn<int>("backend");
    QTest::addColumn<bool>("card");
    QTest::addColumn<QString>("money");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QVariantHash>("start");
    QTest::addColumn<QVariantHash>("subWindows");
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QVariantHash>("stored");

    // The shared table also holds cases that are not meant for a form; only those marked onWindow
    // are kept.
    QList<RoomRuleCase> cases;
    for (const RoomRuleCase &c : roomRuleCases())
        if (c.onWindow)
            cases.append(c);
    addBackendCases(cases, [](QTestData &row, const RoomRuleCase &c) {
        Steps steps;
        for (const RoomRuleInput &in : c.inputs)
            steps.append(onForm(in));
        row << c.card << c.money << c.price << c.start << c.subWindows << steps << c.stored;
    });
}

void TestRoomMoneyRules::typedInputs()
{
    QFETCH(bool, card);
    QFETCH(QString, money);
    QFETCH(QString, price);
    QFETCH(QVariantHash, start);
    QFETCH(QVariantHash, subWindows);
    QFETCH(Steps, steps);
    QFETCH(QVariantHash, stored);

    WindowDb db(currentBackend());
    seedProject();
    registerRows::addBareRoom("R1", kRoomBuilding, "101", rowValues(start));
    RoomDataset rooms;
    RoomTestForm form(&rooms.query, settingsOf(money, price, card));
    // The totals have to be in place before the steps run, because a step may click the button
    // that asks a sub-window for its total.
    for (auto it = subWindows.begin(); it != subWindows.end(); ++it)
        form.SubWindowTotals.insert(it.key(), it.value().toString());
    showWindow(&form);

    click(&form, "button_edit");
    QVERIFY(rooms.query.isEditing());
    run(&form, steps);
    // A failed check inside run() leaves only that helper, so the test has to stop itself. Going
    // on to save would add failures that hide the first one.
    if (QTest::currentTestFailed())
        return;
    click(&form, "button_save");
    QCOMPARE(prompts().texts(), QStringList());
    QVERIFY(!rooms.query.isEditing());
    // The column name is put on both sides so that a mismatch says which column is wrong.
    for (auto it = stored.begin(); it != stored.end(); ++it)
        QCOMPARE(it.key() + " " + storedRoomValue("R1", it.key()), it.key() + " " + exact(it.value().toString()));
}

// Moving through rooms whose figures disagree recomputes and writes nothing.
void TestRoomMoneyRules::browsingChangesNothing()
{
    WindowDb db(currentBackend());
    seedProject();
    // The figures contradict each other on purpose: 1 + 2 is not 100, 100 at a price of 10 is not
    // 7, and the total 3 is not the room money 7. Any recalculation would therefore change a value
    // checked below.
    const RowValues odd{{"PUBLIC_AREA", "1"}, {"INSIDE_AREA", "2"}, {"BUILD_AREA", "100"}, {"SELL_AREA", byBuild},
                        {"REAL_SELL_PRICE", "10"}, {"REAL_ROOM_MONEY", "7"}, {"REAL_ROOM_SUM_MONEY", "3"}};
    registerRows::addBareRoom("R1", kRoomBuilding, "101", odd);
    registerRows::addBareRoom("R2", kRoomBuilding, "102", odd);
    RoomDataset rooms;
    RoomTestForm form(&rooms.query, TRoomMoneySettings{});
    showWindow(&form);
    // With two rooms these clicks go forward, back, to the last and to the first, so both rooms
    // are entered and left.
    for (const char *b : {"button1_next", "button1_prior", "button1_last", "button1_first"})
        click(&form, b);
    // Checks the query as well as the stored rows, since a recalculation could be waiting in the
    // dataset without having been written.
    QVERIFY(!rooms.query.isEditing());
    QVERIFY(!rooms.query.updatesPending());
    for (const QString id : {"R1", "R2"}) {
        QCOMPARE(storedRoomValue(id, "REAL_ROOM_MONEY"), QString("7"));
        QCOMPARE(storedRoomValue(id, "REAL_ROOM_SUM_MONEY"), QString("3"));
    }
    QCOMPARE(StrToMoney(form.editor<QLineEdit>(MONEY)->text()), Decimal(7));
}

// A new row empties the room-money editor: the total and the actual commission start at 0.
void TestRoomMoneyRules::newRowStartsWithZeroTotal()
{
    WindowDb db(currentBackend());
    seedProject();
    // R1 has amounts and a rate, so values carried over from the current room into the new one
    // would show up as something other than 0.
    registerRows::addBareRoom("R1", kRoomBuilding, "101",
                              {{"REAL_ROOM_MONEY", "500000"}, {"REAL_ROOM_SUM_MONEY", "500000"}, {"CONTRACT_RATE", "3"}});
    RoomDataset rooms;
    RoomTestForm form(&rooms.query, TRoomMoneySettings{});
    showWindow(&form);
    click(&form, "Button_add");
    QCOMPARE(rooms.query.state(), DatasetState::Insert);
    for (const char *c : {"REAL_ROOM_SUM_MONEY", "CONTRACT_REAL_MONEY"}) {
        // Null is checked separately: the fields must really hold a 0, not merely be empty.
        QVERIFY(!rooms.query.fieldByName(c)->isNull());
        QVERIFY(rooms.query.fieldByName(c)->asDecimal().isZero());
    }
    typeInto(&form, "KQDBEdit_ROOM_ID", "102");
    click(&form, "button_save");
    QCOMPARE(prompts().texts(), QStringList());
    // The record number is not typed by the user, so it is read from the dataset after the save to
    // find the stored row.
    const QString id = rooms.query.fieldByName("ROOM_RECORD_ID")->asString();
    QCOMPARE(storedRoomValue(id, "REAL_ROOM_SUM_MONEY"), QString("0"));
    QCOMPARE(storedRoomValue(id, "CONTRACT_REAL_MONEY"), QString("0"));
    QCOMPARE(storedRoomValue("R1", "REAL_ROOM_SUM_MONEY"), QString("500000"));
}

void TestRoomMoneyRules::storedSettings()
{
    WindowDb db(currentBackend());
    // Emptying the table first shows the fallback, one place with "四舍五入" for both money and price.
    runSql(kRoomDb, "DELETE FROM KQ_DECIMAL_TABLE");
    TRoomMoneySettings s = ReadRoomMoneySettings();
    QCOMPARE(QString("%1 %2 %3 %4").arg(s.MoneyDecimals).arg(s.MoneyRoundMode).arg(s.PriceDecimals).arg(s.PriceRoundMode),
             QString("1 四舍五入 1 四舍五入"));
    // Money and price get different places and modes, so swapping the two rows when reading would
    // show.
    addRow("KQ_DECIMAL_TABLE", {{"FORM_NAME", kMoneyDecimalForm}, {"DECIMAL_NUMBER", 2}, {"SET_ABANDON", kRoundFiveDown}});
    addRow("KQ_DECIMAL_TABLE", {{"FORM_NAME", kPriceDecimalForm}, {"DECIMAL_NUMBER", 3}, {"SET_ABANDON", kRoundOrdinary}});
    s = ReadRoomMoneySettings();
    QCOMPARE(QString("%1 %2 %3 %4").arg(s.MoneyDecimals).arg(s.MoneyRoundMode).arg(s.PriceDecimals).arg(s.PriceRoundMode),
             QString("2 五舍六入 3 四舍五入"));
    QVERIFY(s.ContractCommission && s.ClearOweWithoutBuyer && s.PublicAreaFromBuildArea);
    const TRoomMoneySettings card = WithRoomCardRules(s);
    // The card rules switch off three flags and switch on PriceBackFromList, while the rounding
    // read from the table is kept. The last check also shows that s itself is not modified.
    QVERIFY(!card.ContractCommission && !card.ClearOweWithoutBuyer && !card.PublicAreaFromBuildArea);
    QCOMPARE(card.MoneyRoundMode, kRoundFiveDown);
    QVERIFY(card.PriceBackFromList && !s.PriceBackFromList);
}

VELMORA_TEST_MAIN(TestRoomMoneyRules)
#include "tst_roommoneyrules.moc"
