#pragma once
// The derived columns of a room row while it is added or edited: the three areas
// with each other, the unit price with the room money by the pricing basis, the
// total with its parts, the amounts still owed and the agency-contract
// commissions. A column's rule runs when the column changes; `typed` is the
// column the user is typing in (or choosing, for the pricing basis): the reverse
// computations (price from money, money from price, the public area from the
// building area) run only for that column, so that no rule writes back into the
// column being typed. Amounts are exact decimals.
#include "Decimal.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace velmora {

// The columns of KQ_ROOM_TABLE the rules read or write.
enum class RoomColumn {
    PublicArea,           // PUBLIC_AREA
    InsideArea,           // INSIDE_AREA
    BuildArea,            // BUILD_AREA
    SellArea,             // SELL_AREA (the pricing basis, a text: see RoomFigures)
    SellPrice,            // REAL_SELL_PRICE
    RoomMoney,            // REAL_ROOM_MONEY
    PertainRoomMoney,     // REAL_PERTAIN_ROOM_MONEY
    PertainFacilityMoney, // REAL_PERTAIN_FACILITY_MONEY
    SumMoney,             // REAL_ROOM_SUM_MONEY
    FirstPayMoney,        // ROOM_FIRST_PAY_MONEY
    PayMoney,             // ROOM_PAY_MONEY
    OweMoney,             // ROOM_OWE_MONEY
    CommissionMoney,      // COMMISSION_MONEY
    CommissionPayMoney,   // COMMISSION_PAY_MONEY
    CommissionOweMoney,   // COMMISSION_OWE_MONEY
    ContractRate,         // CONTRACT_RATE (a percentage)
    ContractMoney,        // CONTRACT_MONEY
    ContractRealMoney,    // CONTRACT_REAL_MONEY
    ContractOutMoney,     // CONTRACT_OUT_MONEY
};
constexpr int kRoomColumnCount = int(RoomColumn::ContractOutMoney) + 1;

// The column's name in KQ_ROOM_TABLE.
QString RoomColumnName(RoomColumn c);
std::optional<RoomColumn> RoomColumnOf(const QString &name);

// The pricing bases, as SELL_AREA holds them.
inline const QString kByBuildArea = QStringLiteral("按建筑面积");
inline const QString kByInsideArea = QStringLiteral("按套内面积");
inline const QString kByRoom = QStringLiteral("按房屋销售");

// The rounding of the results and what the room forms differ by; the defaults
// are the room entry form's.
struct RoomRules {
    int MoneyDecimals = 2;
    QString MoneyRoundMode = QStringLiteral("四舍五入");
    int PriceDecimals = 2;
    QString PriceRoundMode = QStringLiteral("四舍五入");
    // A building area changed while the pricing basis is being chosen sets the
    // public area to building less inside area (when the inside area is not 0).
    bool PublicAreaFromBuildArea = true;
    // The owed amount is cleared without a buyer even when money was received
    // (otherwise only without a buyer and with nothing received).
    bool ClearOweWithoutBuyer = true;
    // The total also recomputes the agency-contract commissions from CONTRACT_RATE.
    bool ContractCommission = true;
    // A typed room money recomputes the unit price by the basis as the list shows
    // it (otherwise as the row holds it).
    bool PriceBackFromList = false;
};

// The values the rules read: an amount as it stands (typed or stored), empty as null.
struct RoomFigures {
    std::array<std::optional<Decimal>, kRoomColumnCount> Values{};
    QString SellArea;      // the basis as chosen
    QString PriceBackBasis; // the basis a typed room money recomputes the unit price by (see PriceBackFromList)
    QString ClientName;    // the buyer

    Decimal number(RoomColumn c) const { return Values[size_t(c)].value_or(Decimal()); }
    bool isNull(RoomColumn c) const { return !Values[size_t(c)].has_value(); }
    void set(RoomColumn c, std::optional<Decimal> v) { Values[size_t(c)] = v; }
};

// One write of a rule: the column and its new value (nullopt clears it). Rounded
// values went through the decimal settings; the others are exact sums or differences.
struct RoomWrite {
    RoomColumn Column;
    std::optional<Decimal> Value;
    bool Rounded = false;
};

// The writes the rule of `changed` makes, in order; later steps read what earlier
// ones wrote. The basis (RoomColumn::SellArea) counts as changed only when chosen.
QList<RoomWrite> RoomColumnRule(const RoomFigures &row, RoomColumn changed, std::optional<RoomColumn> typed,
                                const RoomRules &rules);

// The column changed, then every rule its writes set off in turn (a write that
// leaves a column as it was sets nothing off), as the forms' editors chain them.
void ApplyRoomRules(RoomFigures &row, RoomColumn changed, std::optional<RoomColumn> typed, const RoomRules &rules);

} // namespace velmora
