#pragma once
// The area, price and money rules of the room forms: while a room row is added or
// edited they keep its dependent areas, unit price, room money, totals and owed
// amounts consistent with what the user types. The rules hang on a form's editors,
// found by object name (KQDBEdit_PUBLIC_AREA, KQDBComboBox_SELL_AREA, ...); an
// editor the form lacks is skipped, and its operand counts as 0. They write into
// the current row of the room dataset and never post it. Every form that edits a
// room uses this one set; the switches below are what the forms differ by.
//
// A rule runs when its editor's text changes (typed, or shown anew because its
// column was written), only while the room dataset is editing or inserting. A
// write into a column changes that column's editor and so runs its rule at once,
// nested. The reverse computations (price from money, money from price, the
// building area from the public area) run only for the editor that holds the
// focus, so that no rule writes back into the column being typed. Amounts are
// exact decimals from the text typed to the value written.
#include <QObject>
#include <QString>

class QWidget;

namespace velmora {

class Dataset;

struct TRoomMoneySettings {
    // Rounding of the rules' results (KQ_DECIMAL_TABLE rows "房产销售管理" and "房产销售单价").
    int MoneyDecimals = 2;
    QString MoneyRoundMode = QStringLiteral("四舍五入");
    int PriceDecimals = 2;
    QString PriceRoundMode = QStringLiteral("四舍五入");

    // What the room forms differ by; the defaults are the room entry form's.
    // A building area changed while the pricing-basis list has the focus sets the
    // public area to building less inside area (when the inside area is not 0).
    bool PublicAreaFromBuildArea = true;
    // The owed amount is cleared without a buyer even when money was received
    // (otherwise only without a buyer and with nothing received).
    bool ClearOweWithoutBuyer = true;
    // The total also recomputes the agency-contract commissions (CONTRACT_REAL_MONEY,
    // CONTRACT_OUT_MONEY) from the rate CONTRACT_RATE, a percentage.
    bool ContractCommission = true;
    // The editor whose text gives the pricing basis when a typed room money
    // recomputes the unit price (the other rules read KQDBComboBox_SELL_AREA).
    QString PriceBackBasisEditor = QStringLiteral("KQDBEdit_SELL_AREA");
};

// The settings as stored (ReadDecimalSetting's defaults where a row is missing),
// with the entry form's switches.
TRoomMoneySettings ReadRoomMoneySettings();

// The switches of the combined room card, keeping the decimal settings of `s`.
TRoomMoneySettings WithRoomCardRules(TRoomMoneySettings s);

// Hangs the rules on form's editors; the returned object is owned by form. A null
// `room` is read at each run from the form's "EditQuery" property, as its opener set
// it. The settings are kept as given: attach once the opener's decimal settings are
// known (at show).
QObject *AttachRoomMoneyRules(QWidget *form, Dataset *room, const TRoomMoneySettings &settings);

} // namespace velmora
