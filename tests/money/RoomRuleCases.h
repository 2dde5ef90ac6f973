/*
 * Holds expected results as plain data, so one set of worked numbers can serve more than one test.
 * A case starts from a partly filled row, applies its inputs in order under two decimal settings,
 * and states the values the row must then hold. The numbers follow a chain: areas give the
 * building area, the area named by the pricing basis turns unit price into money or money into
 * unit price, and money feeds the total, the owed amount and the commissions. The table is built
 * on the first call of its accessor and shared by reference afterwards.
 */
#pragma once
// The room money rules' table of cases, read by the rules' test without a window and
// by the room form's test, which drives the cases marked `onWindow` (one a rule)
// through the form's editors: what the user types or chooses, on which basis and
// under which decimal settings, what the sub-windows write, and the exact values
// the row then holds ("" for null).
#include "RoomDerivedColumns.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantHash>

namespace velmora::test {

// One thing the user does: types a column's text, chooses the pricing basis, or
// closes a sub-window that wrote the column (its value taken from the case's table).
struct RoomRuleInput {
    // The kind decides which other members matter. Type uses both column and text, Choose is built
    // here only for SELL_AREA with the basis as its text, and FromWindow leaves the text empty
    // because its value is looked up by column in the case's subWindows.
    enum Kind { Type, Choose, FromWindow } kind;
    QString column;
    // Kept exactly as entered, without trimming or number conversion: one case types three blanks
    // as the buyer's name and expects the owed amount to be cleared, as if no buyer were named.
    QString text;
};
using RoomRuleInputs = QList<RoomRuleInput>;

// The cases fill this struct by position, so the member order is part of the table. Neighbours
// share types (two bools, two strings, two hashes), and swapping such a pair would still compile
// while changing what every row means. A case without sub-window values still needs its empty {}
// so that the inputs and the expected row land in the right members.
struct RoomRuleCase {
    const char *name;
    // The cases marked here include every one with a FromWindow input, and one of the card cases.
    bool onWindow;             // driven on the room form too
    // The two rule sets part where no buyer is named. With 100000 received and a total of 500000,
    // the card still expects 400000 owed, while the entry form expects the owed amount cleared.
    // The card also leaves the contract commissions as they were, where the entry form derives
    // them from the rate.
    bool card;                 // the combined card's rules, else the entry form's
    // A number of places, a space, then the rounding rule. The money setting rounds computed money
    // and the price setting rounds a computed unit price. Typed values stay as typed: a price of
    // 1.4 survives a setting of 0 places, while its money 7 x 1.4 = 9.8 becomes 10. Areas keep
    // four places whatever is set here, and the total is a plain sum: 100 + 20000.10 + 3000.25
    // stays 23100.35 with money at 0 places.
    QString money, price;      // the decimal settings, as "2 四舍五入"
    QVariantHash start;        // the row before, by column
    // Each column named by a FromWindow input needs an entry here, since the input itself carries
    // no value.
    QVariantHash subWindows;   // what each sub-window writes, by column
    // Order matters. In the card's worked example the areas come first, 20 + 80 = 100, which at
    // 5000 gives 500000. The money typed last replaces that with 490000, turns the price into
    // 490000 / 100 = 4900, and leaves 490000 - 100000 = 390000 owed.
    RoomRuleInputs inputs;
    // Lists only the columns a case is about, so a column left out is not a claim that it kept its
    // value: the case typing an inside area of 80 does not list INSIDE_AREA. "0" and "" are
    // different results. Without a rate the actual commission is "0" but the premium is "",
    // meaning null.
    QVariantHash stored;       // the row after, by column
};

// Returns a reference to one shared, read-only table that lives until the program ends, so callers
// may keep references or pointers to its cases.
inline const QList<RoomRuleCase> &roomRuleCases()
{
    const auto typed = [](const QString &column, const QString &text) {
        return RoomRuleInput{RoomRuleInput::Type, column, text};
    };
    const auto chosen = [](const QString &basis) {
        return RoomRuleInput{RoomRuleInput::Choose, QStringLiteral("SELL_AREA"), basis};
    };
    // The empty text is deliberate, as the value to write stands in the case's subWindows under
    // the same column.
    const auto fromWindow = [](const QString &column) { return RoomRuleInput{RoomRuleInput::FromWindow, column, {}}; };
    const QString PUB = "PUBLIC_AREA", INS = "INSIDE_AREA", BLD = "BUILD_AREA", PRICE = "REAL_SELL_PRICE",
                  MONEY = "REAL_ROOM_MONEY", CLIENT = "CLIENT_NAME";
    // Taken from the rules' own constants, so the basis in a row is the very text the rules
    // compare with.
    const QString byBuild = kByBuildArea, byInside = kByInsideArea, byRoom = kByRoom;
    const QString std2 = "2 四舍五入";
    // Values are decimal texts, so a tie such as 8.1 x 1.25 = 10.125 is stated exactly: it gives
    // 10.13 under 四舍五入 and 10.12 under 五舍六入. A typed amount is never recomputed from the price it
    // yields: 100000 / 88.88 rounds to 1125.11, and the money stays 100000 although 88.88 x
    // 1125.11 gives 99999.78. Commissions are rounded before the premium is taken: 201.10 x 5% =
    // 10.055 becomes 10.06, less 10 leaves 0.06.
    static const QList<RoomRuleCase> cases = {
        // Areas.
        {"public area typed: building area, money and total follow", true, false, std2, std2,
         {{"INSIDE_AREA", "80"}, {"SELL_AREA", byBuild}, {"REAL_SELL_PRICE", "5000"}}, {},
         {typed(PUB, "20")},
         {{"PUBLIC_AREA", "20"}, {"BUILD_AREA", "100"}, {"REAL_ROOM_MONEY", "500000"}, {"REAL_ROOM_SUM_MONEY", "500000"},
          {"REAL_SELL_PRICE", "5000"}}},
        {"public area typed while the inside area is 0", false, false, std2, std2, {{"SELL_AREA", byRoom}}, {},
         {typed(PUB, "15.5")},
         {{"BUILD_AREA", "15.5"}, {"REAL_ROOM_MONEY", ""}}},
        {"inside area typed: building area and money by inside area", true, false, std2, std2,
         {{"PUBLIC_AREA", "20"}, {"SELL_AREA", byInside}, {"REAL_SELL_PRICE", "6000"}}, {},
         {typed(INS, "80")},
         {{"BUILD_AREA", "100"}, {"REAL_ROOM_MONEY", "480000"}, {"REAL_ROOM_SUM_MONEY", "480000"}}},
        {"inside area 0 keeps the building area, money by inside area 0", false, false, std2, std2,
         {{"PUBLIC_AREA", "20"}, {"INSIDE_AREA", "80"}, {"BUILD_AREA", "100"}, {"SELL_AREA", byInside},
          {"REAL_SELL_PRICE", "6000"}, {"REAL_ROOM_MONEY", "480000"}},
         {},
         {typed(INS, "0")},
         {{"INSIDE_AREA", "0"}, {"BUILD_AREA", "100"}, {"REAL_ROOM_MONEY", "0"}, {"REAL_ROOM_SUM_MONEY", "0"}}},
        {"building area typed: money follows, public area kept", true, false, std2, std2,
         {{"PUBLIC_AREA", "20"}, {"INSIDE_AREA", "80"}, {"BUILD_AREA", "100"}, {"SELL_AREA", byBuild},
          {"REAL_SELL_PRICE", "5000"}, {"REAL_ROOM_MONEY", "500000"}},
         {},
         {typed(BLD, "120")},
         {{"PUBLIC_AREA", "20"}, {"BUILD_AREA", "120"}, {"REAL_ROOM_MONEY", "600000"}, {"REAL_ROOM_SUM_MONEY", "600000"}}},
        {"areas keep their own four places, not the money settings", false, false, "0 四舍五入", std2,
         {{"INSIDE_AREA", "80.0001"}}, {},
         {typed(PUB, "19.1234")},
         {{"BUILD_AREA", "99.1235"}}},
        // Unit price and room money.
        {"unit price typed: 88.88 x 1125.11 is 99999.78", true, false, std2, std2,
         {{"BUILD_AREA", "88.88"}, {"SELL_AREA", byBuild}}, {},
         {typed(PRICE, "1125.11")},
         {{"REAL_SELL_PRICE", "1125.11"}, {"REAL_ROOM_MONEY", "99999.78"}, {"REAL_ROOM_SUM_MONEY", "99999.78"}}},
        {"unit price typed on a whole-room sale changes nothing", false, false, std2, std2,
         {{"BUILD_AREA", "88.88"}, {"SELL_AREA", byRoom}, {"REAL_ROOM_MONEY", "300000"}}, {},
         {typed(PRICE, "100")},
         {{"REAL_SELL_PRICE", "100"}, {"REAL_ROOM_MONEY", "300000"}}},
        {"room money typed: unit price 1125.11, the money as typed", true, false, std2, std2,
         {{"BUILD_AREA", "88.88"}, {"SELL_AREA", byBuild}}, {},
         {typed(MONEY, "100000")},
         {{"REAL_SELL_PRICE", "1125.11"}, {"REAL_ROOM_MONEY", "100000"}, {"REAL_ROOM_SUM_MONEY", "100000"}}},
        {"room money typed on a whole-room sale clears the unit price", false, false, std2, std2,
         {{"BUILD_AREA", "10"}, {"SELL_AREA", byRoom}, {"REAL_SELL_PRICE", "50"}}, {},
         {typed(MONEY, "300000")},
         {{"REAL_SELL_PRICE", ""}, {"REAL_ROOM_SUM_MONEY", "300000"}}},
        {"room money typed without a basis clears the unit price", false, false, std2, std2,
         {{"BUILD_AREA", "10"}, {"REAL_SELL_PRICE", "50"}}, {},
         {typed(MONEY, "1000")},
         {{"REAL_SELL_PRICE", ""}, {"REAL_ROOM_SUM_MONEY", "1000"}}},
        {"room money typed on a basis area of 0 keeps the unit price", false, false, std2, std2,
         {{"BUILD_AREA", "0"}, {"SELL_AREA", byBuild}, {"REAL_SELL_PRICE", "77"}}, {},
         {typed(MONEY, "1000")},
         {{"REAL_SELL_PRICE", "77"}, {"REAL_ROOM_SUM_MONEY", "1000"}}},
        {"a typed unit price is not recomputed from the money it gives", false, false, "0 四舍五入", "0 四舍五入",
         {{"BUILD_AREA", "7"}, {"SELL_AREA", byBuild}}, {},
         {typed(PRICE, "1.4")},
         {{"REAL_SELL_PRICE", "1.4"}, {"REAL_ROOM_MONEY", "10"}}},
        // The pricing basis chosen.
        {"basis chosen without a unit price: the price from the money", true, false, std2, std2,
         {{"BUILD_AREA", "88.88"}, {"REAL_ROOM_MONEY", "100000"}}, {},
         {chosen(byBuild)},
         {{"SELL_AREA", byBuild}, {"REAL_SELL_PRICE", "1125.11"}, {"REAL_ROOM_MONEY", "100000"}}},
        {"basis chosen with a unit price: the money from the price", false, false, std2, std2,
         {{"BUILD_AREA", "88.88"}, {"REAL_SELL_PRICE", "1125.11"}, {"REAL_ROOM_MONEY", "1"}}, {},
         {chosen(byBuild)},
         {{"REAL_ROOM_MONEY", "99999.78"}, {"REAL_ROOM_SUM_MONEY", "99999.78"}}},
        {"basis chosen on an area of 0 without a unit price: nothing", false, false, std2, std2,
         {{"INSIDE_AREA", "0"}, {"BUILD_AREA", "50"}, {"REAL_ROOM_MONEY", "100000"}}, {},
         {chosen(byInside)},
         {{"SELL_AREA", byInside}, {"REAL_SELL_PRICE", ""}, {"REAL_ROOM_MONEY", "100000"}}},
        {"whole-room sale chosen: the unit price cleared", false, false, std2, std2,
         {{"BUILD_AREA", "88.88"}, {"SELL_AREA", byBuild}, {"REAL_SELL_PRICE", "1125.11"}, {"REAL_ROOM_MONEY", "99999.78"}},
         {},
         {chosen(byRoom)},
         {{"REAL_SELL_PRICE", ""}, {"REAL_ROOM_MONEY", "99999.78"}}},
        // Rounding where binary floating point goes the other way.
        {"8.1 x 1.25 = 10.125 rounds up under 四舍五入", false, false, std2, std2,
         {{"BUILD_AREA", "8.1"}, {"SELL_AREA", byBuild}}, {},
         {typed(PRICE, "1.25")},
         {{"REAL_ROOM_MONEY", "10.13"}}},
        {"8.1 x 1.25 = 10.125 rounds down under 五舍六入", false, false, "2 五舍六入", std2,
         {{"BUILD_AREA", "8.1"}, {"SELL_AREA", byBuild}}, {},
         {typed(PRICE, "1.25")},
         {{"REAL_ROOM_MONEY", "10.12"}}},
        {"1.005 x 1 rounds up to 1.01", false, false, std2, std2,
         {{"BUILD_AREA", "1.005"}, {"SELL_AREA", byBuild}}, {},
         {typed(PRICE, "1")},
         {{"REAL_ROOM_MONEY", "1.01"}}},
        {"1.15 / 1 to one price place is 1.2", false, false, std2, "1 四舍五入",
         {{"BUILD_AREA", "1"}, {"SELL_AREA", byBuild}}, {},
         {typed(MONEY, "1.15")},
         {{"REAL_SELL_PRICE", "1.2"}}},
        {"50.02 / 5 = 10.004 rounds up under 三舍四入", false, false, std2, "2 三舍四入",
         {{"BUILD_AREA", "5"}, {"SELL_AREA", byBuild}}, {},
         {typed(MONEY, "50.02")},
         {{"REAL_SELL_PRICE", "10.01"}, {"REAL_ROOM_MONEY", "50.02"}}},
        {"10.05 / 2 = 5.025 by inside area rounds down under 五舍六入", false, false, std2, "2 五舍六入",
         {{"INSIDE_AREA", "2"}, {"BUILD_AREA", "9"}, {"SELL_AREA", byInside}}, {},
         {typed(MONEY, "10.05")},
         {{"REAL_SELL_PRICE", "5.02"}}},
        // Totals and owed amounts.
        {"attached rooms and facilities add to the total, unrounded", true, false, "0 四舍五入", std2,
         {{"REAL_ROOM_MONEY", "100"}},
         {{"REAL_PERTAIN_ROOM_MONEY", "20000.10"}, {"REAL_PERTAIN_FACILITY_MONEY", "3000.25"}},
         {fromWindow("REAL_PERTAIN_ROOM_MONEY"), fromWindow("REAL_PERTAIN_FACILITY_MONEY")},
         {{"REAL_ROOM_SUM_MONEY", "23100.35"}}},
        {"buyer named: owed is the total less the money received", false, false, std2, std2,
         {{"CLIENT_NAME", "李四"}, {"ROOM_PAY_MONEY", "100000"}}, {},
         {typed(MONEY, "500000")},
         {{"REAL_ROOM_SUM_MONEY", "500000"}, {"ROOM_OWE_MONEY", "400000"}}},
        {"money received from the receipt window; the first payment does not count", true, false, std2, std2,
         {{"CLIENT_NAME", "李四"}, {"REAL_ROOM_MONEY", "500000"}, {"REAL_ROOM_SUM_MONEY", "500000"}},
         {{"ROOM_PAY_MONEY", "120000.55"}, {"ROOM_FIRST_PAY_MONEY", "50000"}},
         {fromWindow("ROOM_PAY_MONEY"), fromWindow("ROOM_FIRST_PAY_MONEY")},
         {{"ROOM_OWE_MONEY", "379999.45"}, {"ROOM_FIRST_PAY_MONEY", "50000"}}},
        {"a buyer of blanks counts as none: owed cleared", false, false, std2, std2,
         {{"ROOM_PAY_MONEY", "100000"}, {"ROOM_OWE_MONEY", "1"}}, {},
         {typed(CLIENT, "   "), typed(MONEY, "500000")},
         {{"REAL_ROOM_SUM_MONEY", "500000"}, {"ROOM_OWE_MONEY", ""}}},
        {"agency fees owed from the fee windows", true, false, std2, std2, {},
         {{"COMMISSION_MONEY", "8000"}, {"COMMISSION_PAY_MONEY", "2500.5"}},
         {fromWindow("COMMISSION_MONEY"), fromWindow("COMMISSION_PAY_MONEY")},
         {{"COMMISSION_OWE_MONEY", "5499.5"}}},
        // The agency-contract commissions; the rate is a percentage.
        {"actual and premium commission from a 3% rate", true, false, std2, std2,
         {{"CONTRACT_RATE", "3"}, {"CONTRACT_MONEY", "1000"}}, {},
         {typed(MONEY, "100000")},
         {{"CONTRACT_REAL_MONEY", "3000"}, {"CONTRACT_OUT_MONEY", "2000"}}},
        {"201.10 x 5% = 10.055 rounds up to 10.06", false, false, std2, std2,
         {{"CONTRACT_RATE", "5"}, {"CONTRACT_MONEY", "10"}}, {},
         {typed(MONEY, "201.10")},
         {{"CONTRACT_REAL_MONEY", "10.06"}, {"CONTRACT_OUT_MONEY", "0.06"}}},
        {"no base-price commission: no premium", false, false, std2, std2,
         {{"CONTRACT_RATE", "5"}, {"CONTRACT_OUT_MONEY", "9"}}, {},
         {typed(MONEY, "201.10")},
         {{"CONTRACT_REAL_MONEY", "10.06"}, {"CONTRACT_OUT_MONEY", ""}}},
        {"no rate: actual commission 0, no premium", false, false, std2, std2,
         {{"CONTRACT_MONEY", "1000"}, {"CONTRACT_REAL_MONEY", "7"}, {"CONTRACT_OUT_MONEY", "9"}}, {},
         {typed(MONEY, "100000")},
         {{"CONTRACT_REAL_MONEY", "0"}, {"CONTRACT_OUT_MONEY", ""}}},
        // The combined card's rules.
        {"card: the worked example", true, true, std2, std2,
         {{"SELL_AREA", byBuild}, {"REAL_SELL_PRICE", "5000"}, {"CLIENT_NAME", "王五"}, {"ROOM_PAY_MONEY", "100000"}}, {},
         {typed(PUB, "20"), typed(INS, "80"), typed(MONEY, "490000")},
         {{"BUILD_AREA", "100"}, {"REAL_SELL_PRICE", "4900"}, {"REAL_ROOM_MONEY", "490000"},
          {"REAL_ROOM_SUM_MONEY", "490000"}, {"ROOM_OWE_MONEY", "390000"}}},
        {"card: no buyer but money received: owed is total less received", false, true, std2, std2,
         {{"ROOM_PAY_MONEY", "100000"}}, {},
         {typed(MONEY, "500000")},
         {{"ROOM_OWE_MONEY", "400000"}}},
        {"card: no buyer and nothing received: owed cleared", false, true, std2, std2,
         {{"ROOM_OWE_MONEY", "5"}}, {},
         {typed(MONEY, "500000")},
         {{"REAL_ROOM_SUM_MONEY", "500000"}, {"ROOM_OWE_MONEY", ""}}},
        {"card: the contract commissions are left alone", false, true, std2, std2,
         {{"CONTRACT_RATE", "3"}, {"CONTRACT_MONEY", "1000"}, {"CONTRACT_REAL_MONEY", "5"}}, {},
         {typed(MONEY, "100000")},
         {{"CONTRACT_REAL_MONEY", "5"}, {"CONTRACT_OUT_MONEY", ""}}},
    };
    return cases;
}

} // namespace velmora::test

// Lets a list of inputs travel in a QVariant, as a column of test data does. The macro specialises
// a Qt template, so it must stand outside the namespace and name the type in full.
Q_DECLARE_METATYPE(velmora::test::RoomRuleInputs)
