// The room forms' area, price and money rules, driven on a room form's editors:
// one case a rule shows what the user types or chooses reaching the rules and the
// exact values the saved row holds, on either backend.
#include "RoomFormFixture.h"

#include "MoneyText.h"
#include "KQGlobalUnit.h"

using namespace velmora;
using namespace velmora::test;

Q_DECLARE_METATYPE(QVariantHash)

namespace {

// "2 四舍五入": decimal places and rounding mode.
void parseSetting(const QString &s, int &decimals, QString &mode)
{
    const QStringList parts = s.split(' ');
    decimals = parts.value(0).toInt();
    mode = parts.value(1);
}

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
    const auto d = Decimal::parse(t);
    return d ? d->normalized().toString() : t;
}

Step clickButtonOf(const QString &editor)
{
    return [editor](QWidget *w) { clickEditButton(w, editor); };
}

const QString PUB = "KQDBEdit_PUBLIC_AREA", INS = "KQDBEdit_INSIDE_AREA", BLD = "KQDBEdit_BUILD_AREA",
              PRICE = "KQDBEdit_REAL_SELL_PRICE", MONEY = "KQDBEdit_REAL_ROOM_MONEY", BASIS = "KQDBComboBox_SELL_AREA";
const QString byBuild = "按建筑面积", byInside = "按套内面积";
const QString std2 = "2 四舍五入";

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
    QTest::addColumn<int>("backend");
    QTest::addColumn<bool>("card");
    QTest::addColumn<QString>("money");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QVariantHash>("start");
    QTest::addColumn<QVariantHash>("subWindows");
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QVariantHash>("stored");

    struct Row {
        const char *name;
        bool card;
        QString money, price;
        QVariantHash start, subWindows;
        Steps steps;
        QVariantHash stored;
    };
    // One case a rule: the editors, their focus and the saved row wired to the
    // rules (their full case tables run without a window).
    const QList<Row> rows = {
        {"public area typed: building area, money and total follow", false, std2, std2,
         {{"INSIDE_AREA", "80"}, {"SELL_AREA", byBuild}, {"REAL_SELL_PRICE", "5000"}}, {},
         {step::type(PUB, "20")},
         {{"PUBLIC_AREA", "20"}, {"BUILD_AREA", "100"}, {"REAL_ROOM_MONEY", "500000"}, {"REAL_ROOM_SUM_MONEY", "500000"},
          {"REAL_SELL_PRICE", "5000"}}},
        {"inside area typed: building area and money by inside area", false, std2, std2,
         {{"PUBLIC_AREA", "20"}, {"SELL_AREA", byInside}, {"REAL_SELL_PRICE", "6000"}}, {},
         {step::type(INS, "80")},
         {{"BUILD_AREA", "100"}, {"REAL_ROOM_MONEY", "480000"}, {"REAL_ROOM_SUM_MONEY", "480000"}}},
        {"building area typed: money follows, public area kept", false, std2, std2,
         {{"PUBLIC_AREA", "20"}, {"INSIDE_AREA", "80"}, {"BUILD_AREA", "100"}, {"SELL_AREA", byBuild},
          {"REAL_SELL_PRICE", "5000"}, {"REAL_ROOM_MONEY", "500000"}},
         {},
         {step::type(BLD, "120")},
         {{"PUBLIC_AREA", "20"}, {"BUILD_AREA", "120"}, {"REAL_ROOM_MONEY", "600000"}, {"REAL_ROOM_SUM_MONEY", "600000"}}},
        {"unit price typed: 88.88 x 1125.11 is 99999.78", false, std2, std2,
         {{"BUILD_AREA", "88.88"}, {"SELL_AREA", byBuild}}, {},
         {step::type(PRICE, "1125.11")},
         {{"REAL_SELL_PRICE", "1125.11"}, {"REAL_ROOM_MONEY", "99999.78"}, {"REAL_ROOM_SUM_MONEY", "99999.78"}}},
        {"room money typed: unit price 1125.11, the money as typed", false, std2, std2,
         {{"BUILD_AREA", "88.88"}, {"SELL_AREA", byBuild}}, {},
         {step::type(MONEY, "100000")},
         {{"REAL_SELL_PRICE", "1125.11"}, {"REAL_ROOM_MONEY", "100000"}, {"REAL_ROOM_SUM_MONEY", "100000"}}},
        {"basis chosen without a unit price: the price from the money", false, std2, std2,
         {{"BUILD_AREA", "88.88"}, {"REAL_ROOM_MONEY", "100000"}}, {},
         {step::choose(BASIS, byBuild)},
         {{"SELL_AREA", byBuild}, {"REAL_SELL_PRICE", "1125.11"}, {"REAL_ROOM_MONEY", "100000"}}},
        {"attached rooms and facilities add to the total, unrounded", false, "0 四舍五入", std2,
         {{"REAL_ROOM_MONEY", "100"}},
         {{"REAL_PERTAIN_ROOM_MONEY", "20000.10"}, {"REAL_PERTAIN_FACILITY_MONEY", "3000.25"}},
         {clickButtonOf("KQDBComboEdit_REAL_PERTAIN_ROOM_MONEY"), clickButtonOf("KQDBComboEdit_REAL_PERTAIN_FACILITY_MONEY")},
         {{"REAL_ROOM_SUM_MONEY", "23100.35"}}},
        {"money received from the receipt window; the first payment does not count", false, std2, std2,
         {{"CLIENT_NAME", "李四"}, {"REAL_ROOM_MONEY", "500000"}, {"REAL_ROOM_SUM_MONEY", "500000"}},
         {{"ROOM_PAY_MONEY", "120000.55"}, {"ROOM_FIRST_PAY_MONEY", "50000"}},
         {clickButtonOf("KQDBComboEdit_ROOM_PAY_MONEY"), clickButtonOf("KQDBComboEdit_ROOM_FIRST_PAY_MONEY")},
         {{"ROOM_OWE_MONEY", "379999.45"}, {"ROOM_FIRST_PAY_MONEY", "50000"}}},
        {"agency fees owed from the fee windows", false, std2, std2, {},
         {{"COMMISSION_MONEY", "8000"}, {"COMMISSION_PAY_MONEY", "2500.5"}},
         {clickButtonOf("KQDBComboEdit_COMMISSION_MONEY"), clickButtonOf("KQDBComboEdit_COMMISSION_PAY_MONEY")},
         {{"COMMISSION_OWE_MONEY", "5499.5"}}},
        {"actual and premium commission from a 3% rate", false, std2, std2,
         {{"CONTRACT_RATE", "3"}, {"CONTRACT_MONEY", "1000"}}, {},
         {step::type(MONEY, "100000")},
         {{"CONTRACT_REAL_MONEY", "3000"}, {"CONTRACT_OUT_MONEY", "2000"}}},
        {"card: the worked example", true, std2, std2,
         {{"SELL_AREA", byBuild}, {"REAL_SELL_PRICE", "5000"}, {"CLIENT_NAME", "王五"}, {"ROOM_PAY_MONEY", "100000"}}, {},
         {step::type(PUB, "20"), step::type(INS, "80"), step::type(MONEY, "490000")},
         {{"BUILD_AREA", "100"}, {"REAL_SELL_PRICE", "4900"}, {"REAL_ROOM_MONEY", "490000"},
          {"REAL_ROOM_SUM_MONEY", "490000"}, {"ROOM_OWE_MONEY", "390000"}}},
    };
    addBackendCases(rows, [](QTestData &row, const Row &r) {
        row << r.card << r.money << r.price << r.start << r.subWindows << r.steps << r.stored;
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
    seedRoom("R1", "101", start);
    RoomDataset rooms;
    RoomTestForm form(&rooms.query, settingsOf(money, price, card));
    for (auto it = subWindows.begin(); it != subWindows.end(); ++it)
        form.SubWindowTotals.insert(it.key(), it.value().toString());
    showWindow(&form);

    click(&form, "button_edit");
    QVERIFY(rooms.query.isEditing());
    run(&form, steps);
    if (QTest::currentTestFailed())
        return;
    click(&form, "button_save");
    QCOMPARE(prompts().texts(), QStringList());
    QVERIFY(!rooms.query.isEditing());
    for (auto it = stored.begin(); it != stored.end(); ++it)
        QCOMPARE(it.key() + " " + storedRoomValue("R1", it.key()), it.key() + " " + exact(it.value().toString()));
}

// Moving through rooms whose figures disagree recomputes and writes nothing.
void TestRoomMoneyRules::browsingChangesNothing()
{
    WindowDb db(currentBackend());
    seedProject();
    const QVariantHash odd{{"PUBLIC_AREA", "1"}, {"INSIDE_AREA", "2"}, {"BUILD_AREA", "100"}, {"SELL_AREA", byBuild},
                           {"REAL_SELL_PRICE", "10"}, {"REAL_ROOM_MONEY", "7"}, {"REAL_ROOM_SUM_MONEY", "3"}};
    seedRoom("R1", "101", odd);
    seedRoom("R2", "102", odd);
    RoomDataset rooms;
    RoomTestForm form(&rooms.query, TRoomMoneySettings{});
    showWindow(&form);
    for (const char *b : {"button1_next", "button1_prior", "button1_last", "button1_first"})
        click(&form, b);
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
    seedRoom("R1", "101", {{"REAL_ROOM_MONEY", "500000"}, {"REAL_ROOM_SUM_MONEY", "500000"}, {"CONTRACT_RATE", "3"}});
    RoomDataset rooms;
    RoomTestForm form(&rooms.query, TRoomMoneySettings{});
    showWindow(&form);
    click(&form, "Button_add");
    QCOMPARE(rooms.query.state(), DatasetState::Insert);
    for (const char *c : {"REAL_ROOM_SUM_MONEY", "CONTRACT_REAL_MONEY"}) {
        QVERIFY(!rooms.query.fieldByName(c)->isNull());
        QVERIFY(rooms.query.fieldByName(c)->asDecimal().isZero());
    }
    typeInto(&form, "KQDBEdit_ROOM_ID", "102");
    click(&form, "button_save");
    QCOMPARE(prompts().texts(), QStringList());
    const QString id = rooms.query.fieldByName("ROOM_RECORD_ID")->asString();
    QCOMPARE(storedRoomValue(id, "REAL_ROOM_SUM_MONEY"), QString("0"));
    QCOMPARE(storedRoomValue(id, "CONTRACT_REAL_MONEY"), QString("0"));
    QCOMPARE(storedRoomValue("R1", "REAL_ROOM_SUM_MONEY"), QString("500000"));
}

void TestRoomMoneyRules::storedSettings()
{
    WindowDb db(currentBackend());
    runSql(kRoomDb, "DELETE FROM KQ_DECIMAL_TABLE");
    TRoomMoneySettings s = ReadRoomMoneySettings();
    QCOMPARE(QString("%1 %2 %3 %4").arg(s.MoneyDecimals).arg(s.MoneyRoundMode).arg(s.PriceDecimals).arg(s.PriceRoundMode),
             QString("1 四舍五入 1 四舍五入"));
    runSql(kRoomDb, "INSERT INTO KQ_DECIMAL_TABLE (FORM_NAME, DECIMAL_NUMBER, SET_ABANDON) VALUES (?, 2, ?)",
           {kMoneyDecimalForm, kRoundFiveDown});
    runSql(kRoomDb, "INSERT INTO KQ_DECIMAL_TABLE (FORM_NAME, DECIMAL_NUMBER, SET_ABANDON) VALUES (?, 3, ?)",
           {kPriceDecimalForm, kRoundOrdinary});
    s = ReadRoomMoneySettings();
    QCOMPARE(QString("%1 %2 %3 %4").arg(s.MoneyDecimals).arg(s.MoneyRoundMode).arg(s.PriceDecimals).arg(s.PriceRoundMode),
             QString("2 五舍六入 3 四舍五入"));
    QVERIFY(s.ContractCommission && s.ClearOweWithoutBuyer && s.PublicAreaFromBuildArea);
    const TRoomMoneySettings card = WithRoomCardRules(s);
    QVERIFY(!card.ContractCommission && !card.ClearOweWithoutBuyer && !card.PublicAreaFromBuildArea);
    QCOMPARE(card.MoneyRoundMode, kRoundFiveDown);
    QVERIFY(card.PriceBackFromList && !s.PriceBackFromList);
}

VELMORA_TEST_MAIN(TestRoomMoneyRules)
#include "tst_roommoneyrules.moc"
