// The room's derived columns, without a window: what the user types or chooses,
// on which basis and under which decimal settings, what the sub-windows write,
// and the exact values the row then holds.
#include "RoomDerivedColumns.h"
#include "RoomRuleCases.h"

#include "MoneyRounding.h"

#include <QTest>

using namespace velmora;
using namespace velmora::test;

Q_DECLARE_METATYPE(QVariantHash)

namespace {

// "2 四舍五入": decimal places and rounding mode.
void parseSetting(const QString &s, int &decimals, QString &mode)
{
    // value() returns an empty string for a missing part, so a setting without a mode gives an
    // empty mode, and one without a number gives 0 decimals.
    const QStringList parts = s.split(' ');
    decimals = parts.value(0).toInt();
    mode = parts.value(1);
}

// The entry form's rules, or the combined card's.
RoomRules rulesOf(const QString &money, const QString &price, bool card)
{
    RoomRules s;
    parseSetting(money, s.MoneyDecimals, s.MoneyRoundMode);
    parseSetting(price, s.PriceDecimals, s.PriceRoundMode);
    // The entry form keeps the defaults of RoomRules; the card differs from it in these four
    // switches.
    if (card) {
        s.PublicAreaFromBuildArea = false;
        s.ClearOweWithoutBuyer = false;
        s.ContractCommission = false;
        s.PriceBackFromList = true;
    }
    return s;
}

// Blank text means no value, which the row keeps apart from 0. Other text must parse, as the
// result is dereferenced unchecked.
std::optional<Decimal> amount(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return *Decimal::parse(text);
}

QString textOf(const RoomFigures &row, const QString &column)
{
    // These two are held as text in the row, so they are returned as they stand and not as a
    // normalized number.
    if (column == QLatin1String("SELL_AREA"))
        return row.SellArea;
    if (column == QLatin1String("CLIENT_NAME"))
        return row.ClientName;
    const auto c = RoomColumnOf(column);
    // A null number reads as an empty string, so a case expects null by giving a blank.
    return c && !row.isNull(*c) ? row.number(*c).normalized().toString() : QString();
}

// Brings an expected number to the form textOf() returns, so 12.50 matches 12.5; text that is not
// a number stays as it is.
QString exact(const QString &t)
{
    const auto d = Decimal::parse(t);
    return d ? d->normalized().toString() : t;
}

// The columns the user works in that count as typed; the sub-windows' button
// editors of the agency fees count too, the others not.
std::optional<RoomColumn> typedColumn(const RoomRuleInput &in)
{
    const auto c = RoomColumnOf(in.column);
    // An empty result tells ApplyRoomRules that the column changed without being typed.
    if (in.kind == RoomRuleInput::FromWindow)
        return c == RoomColumn::CommissionMoney || c == RoomColumn::CommissionPayMoney ? c : std::nullopt;
    return c;
}

const QString CLIENT = "CLIENT_NAME";

} // namespace

class TestRoomDerivedColumns : public QObject {
    Q_OBJECT
private slots:
    void typedInputs_data();
    void typedInputs();
    void columnNames();
};

void TestRoomDerivedColumns::typedInputs_data()
{
    QTest::addColumn<bool>("card");
    QTest::addColumn<QString>("money");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QVariantHash>("start");
    QTest::addColumn<QVariantHash>("subWindows");
    QTest::addColumn<RoomRuleInputs>("inputs");
    QTest::addColumn<QVariantHash>("stored");
    // The values must follow the order of the columns added above, since the table is filled by
    // position.
    for (const RoomRuleCase &r : roomRuleCases())
        QTest::newRow(r.name) << r.card << r.money << r.price << r.start << r.subWindows << r.inputs << r.stored;
}

void TestRoomDerivedColumns::typedInputs()
{
    QFETCH(bool, card);
    QFETCH(QString, money);
    QFETCH(QString, price);
    QFETCH(QVariantHash, start);
    QFETCH(QVariantHash, subWindows);
    QFETCH(RoomRuleInputs, inputs);
    QFETCH(QVariantHash, stored);
    const RoomRules rules = rulesOf(money, price, card);

    RoomFigures row;
    // The starting values are set without running the rules, so the hash's order does not matter
    // and the row may begin in a state the rules would not produce.
    for (auto it = start.begin(); it != start.end(); ++it) {
        if (it.key() == QLatin1String("SELL_AREA"))
            row.SellArea = row.PriceBackBasis = it.value().toString();
        else if (it.key() == QLatin1String("CLIENT_NAME"))
            row.ClientName = it.value().toString();
        else
            row.set(*RoomColumnOf(it.key()), amount(it.value().toString()));
    }
    // Inputs act in their listed order, each on the row the one before it left.
    for (const RoomRuleInput &in : inputs) {
        if (in.kind == RoomRuleInput::Choose) {
            // A chosen area also becomes the basis for working the price back, and both must be
            // set before the rules run.
            row.SellArea = row.PriceBackBasis = in.text;
            ApplyRoomRules(row, RoomColumn::SellArea, RoomColumn::SellArea, rules);
            continue;
        }
        // A new client name runs no rules by itself; it can only affect the inputs that follow.
        if (in.column == CLIENT) {
            row.ClientName = in.text;
            continue;
        }
        const RoomColumn c = *RoomColumnOf(in.column);
        // A column the sub-windows hold nothing for gives empty text, and so a null value.
        const QString text = in.kind == RoomRuleInput::FromWindow ? subWindows.value(in.column).toString() : in.text;
        row.set(c, amount(text));
        ApplyRoomRules(row, c, typedColumn(in), rules);
    }
    // Only the columns a case names are compared; the name on both sides shows which one failed.
    for (auto it = stored.begin(); it != stored.end(); ++it)
        QCOMPARE(it.key() + " " + textOf(row, it.key()), it.key() + " " + exact(it.value().toString()));
}

void TestRoomDerivedColumns::columnNames()
{
    // Relies on the enum running from 0 to kRoomColumnCount - 1 without gaps, and fails if two
    // columns share a name.
    for (int i = 0; i < kRoomColumnCount; ++i)
        QCOMPARE(RoomColumnOf(RoomColumnName(RoomColumn(i))), std::optional<RoomColumn>(RoomColumn(i)));
    QCOMPARE(RoomColumnName(RoomColumn::SumMoney), QString("REAL_ROOM_SUM_MONEY"));
    QVERIFY(!RoomColumnOf("ROOM_ID"));
}

QTEST_GUILESS_MAIN(TestRoomDerivedColumns)
#include "tst_roomderivedcolumns.moc"
