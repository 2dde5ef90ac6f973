/*
 * Works out which room columns follow from a changed one. RoomColumnRule hands a copy of the row
 * to a Rule, whose run picks the steps for the changed column; each step stores its result in that
 * copy and appends it to the list of writes. ApplyRoomRules carries the writes into the caller's
 * row and calls itself for each one that altered a value. The typed column is passed down the
 * whole chain unchanged, which keeps price and money from recomputing each other in turn.
 */
#include "RoomDerivedColumns.h"

#include "ContractCommission.h"
#include "MoneyRounding.h"
#include "SaleMoney.h"

namespace velmora {

namespace {

using C = RoomColumn;

// Indexed by the numeric value of RoomColumn, in both directions, so the order here must be the
// order of the enum.
const char *const kNames[kRoomColumnCount] = {
    "PUBLIC_AREA",         "INSIDE_AREA",     "BUILD_AREA",         "SELL_AREA",           "REAL_SELL_PRICE",
    "REAL_ROOM_MONEY",     "REAL_PERTAIN_ROOM_MONEY", "REAL_PERTAIN_FACILITY_MONEY", "REAL_ROOM_SUM_MONEY",
    "ROOM_FIRST_PAY_MONEY", "ROOM_PAY_MONEY", "ROOM_OWE_MONEY",     "COMMISSION_MONEY",    "COMMISSION_PAY_MONEY",
    "COMMISSION_OWE_MONEY", "CONTRACT_RATE",  "CONTRACT_MONEY",     "CONTRACT_REAL_MONEY", "CONTRACT_OUT_MONEY"};

// Places a quotient keeps before the decimal settings round it. Cutting (not rounding)
// there leaves every rounding decision of up to nine places as the exact quotient gives it.
constexpr int kQuotientScale = 12;

// One rule's run: reads the row as its earlier steps left it.
class Rule {
public:
    Rule(const RoomFigures &row, std::optional<RoomColumn> typed, const RoomRules &rules)
        : m_row(row), m_typed(typed), m_s(rules)
    {
    }

    // Columns without a case, such as the owed amounts and the contract columns, give an empty
    // list, and a chain of rules ends there.
    QList<RoomWrite> run(RoomColumn changed)
    {
        switch (changed) {
        case C::PublicArea:
            // The building area's rule can write this column too; only a typed public area goes on
            // to set the building area.
            if (typing(C::PublicArea))
                buildFromPublicAndInside();
            break;
        case C::InsideArea:
            // With an inside area of 0 the building area stays as it is, but the room money is
            // still recomputed.
            if (!n(C::InsideArea).isZero())
                buildFromPublicAndInside();
            moneyFromBasis();
            break;
        case C::BuildArea:
            // Building 100 with inside 80 gives a public area of 20.
            if (m_s.PublicAreaFromBuildArea && typing(C::SellArea) && !n(C::InsideArea).isZero())
                exact(C::PublicArea, n(C::BuildArea) - n(C::InsideArea));
            moneyFromBasis();
            break;
        case C::SellArea:
            basisChosen();
            break;
        case C::SellPrice:
            if (typing(C::SellPrice))
                moneyFromBasis();
            break;
        case C::RoomMoney:
            keepSum();
            // Only typed money goes back to the price. With the default rounding, 500000 over 89.5
            // gives 5586.59, and 89.5 x 5586.59 would give 499999.81, so running the product as
            // well would overwrite what the user typed.
            if (typing(C::RoomMoney)) {
                if (const auto area = basisArea(m_row.PriceBackBasis))
                    priceFromMoney(*area);
                else
                    write(C::SellPrice, std::nullopt, true);
            }
            break;
        case C::PertainRoomMoney:
        case C::PertainFacilityMoney:
            keepSum();
            break;
        case C::PayMoney:
        case C::FirstPayMoney:
            keepOwe();
            break;
        case C::SumMoney:
            keepOwe();
            if (m_s.ContractCommission)
                contractCommissions();
            break;
        case C::CommissionMoney:
        case C::CommissionPayMoney:
            exact(C::CommissionOweMoney, OwedAmount(n(C::CommissionMoney), n(C::CommissionPayMoney)));
            break;
        default:
            break;
        }
        return m_writes;
    }

private:
    // Without a typed column this is false for every column, so the reverse computations stay off.
    bool typing(RoomColumn c) const { return m_typed == c; }
    Decimal n(RoomColumn c) const { return m_row.number(c); }

    // Updates the working copy as well as the list; without the first, a later step of the same
    // rule would read the old figure.
    void write(RoomColumn c, std::optional<Decimal> v, bool rounded)
    {
        m_row.set(c, v);
        m_writes.append({c, v, rounded});
    }
    void exact(RoomColumn c, const Decimal &v) { write(c, v, false); }
    void money(RoomColumn c, const Decimal &v) { write(c, RoundMoney(m_s.MoneyDecimals, m_s.MoneyRoundMode, v), true); }
    void price(const Decimal &v) { write(C::SellPrice, RoundMoney(m_s.PriceDecimals, m_s.PriceRoundMode, v), true); }

    // The area the basis prices by; none for the whole room or any other text.
    std::optional<Decimal> basisArea(const QString &basis) const
    {
        if (basis == kByBuildArea)
            return n(C::BuildArea);
        if (basis == kByInsideArea)
            return n(C::InsideArea);
        return std::nullopt;
    }

    void buildFromPublicAndInside() { exact(C::BuildArea, n(C::PublicArea) + n(C::InsideArea)); }

    // Unit price from the room money over the area; a zero area leaves the price as it is.
    void priceFromMoney(const Decimal &area)
    {
        // 500000 / 89.5 is cut to 5586.592178770949 here and becomes 5586.59 at two places in
        // price().
        if (const auto q = n(C::RoomMoney).divided(area, kQuotientScale, Decimal::Round::Truncate))
            price(*q);
    }

    // Room money from the basis area and the unit price; nothing for a basis without area.
    void moneyFromBasis()
    {
        if (const auto area = basisArea(m_row.SellArea))
            money(C::RoomMoney, *area * n(C::SellPrice));
    }

    void basisChosen()
    {
        if (const auto area = basisArea(m_row.SellArea)) {
            // An empty price is worked out from the money instead of multiplied: it would read as
            // 0 and wipe out the room money.
            if (m_row.isNull(C::SellPrice)) {
                if (!n(C::RoomMoney).isZero())
                    priceFromMoney(*area);
            } else {
                money(C::RoomMoney, *area * n(C::SellPrice));
            }
        } else if (m_row.SellArea == kByRoom) {
            // Selling by the room has no unit price, so it is cleared and the room money stands.
            // An unknown basis text writes nothing.
            write(C::SellPrice, std::nullopt, true);
        }
    }

    void keepSum()
    {
        exact(C::SumMoney, RoomSumMoney(n(C::RoomMoney), n(C::PertainRoomMoney), n(C::PertainFacilityMoney)));
    }

    void keepOwe()
    {
        const auto owed = RoomOweMoney(m_row.ClientName, n(C::SumMoney), n(C::PayMoney), m_s.ClearOweWithoutBuyer);
        write(C::OweMoney, owed, false);
    }

    void contractCommissions()
    {
        money(C::ContractRealMoney,
              ContractCommission(n(C::SumMoney), n(C::ContractRate), m_s.MoneyDecimals, m_s.MoneyRoundMode));
        // Reads the commission just written, already rounded: 5000 less a contract amount of 3000
        // leaves 2000. If either is 0 the difference is cleared, not stored as 0.
        if (!n(C::ContractRealMoney).isZero() && !n(C::ContractMoney).isZero())
            money(C::ContractOutMoney, n(C::ContractRealMoney) - n(C::ContractMoney));
        else
            write(C::ContractOutMoney, std::nullopt, true);
    }

    // A copy, so the caller's row is untouched until ApplyRoomRules sets the writes.
    RoomFigures m_row;
    std::optional<RoomColumn> m_typed;
    // Held by reference: the rules must outlive this object, which lives for a single call in
    // RoomColumnRule.
    const RoomRules &m_s;
    QList<RoomWrite> m_writes;
};

} // namespace

QString RoomColumnName(RoomColumn c) { return QString::fromLatin1(kNames[int(c)]); }

std::optional<RoomColumn> RoomColumnOf(const QString &name)
{
    for (int i = 0; i < kRoomColumnCount; ++i)
        if (name.compare(QLatin1String(kNames[i]), Qt::CaseInsensitive) == 0)
            return RoomColumn(i);
    return std::nullopt;
}

QList<RoomWrite> RoomColumnRule(const RoomFigures &row, RoomColumn changed, std::optional<RoomColumn> typed,
                                const RoomRules &rules)
{
    return Rule(row, typed, rules).run(changed);
}

// The row must already hold the new value of the changed column. A building area going from 100 to
// 110 at a price of 5000 takes the room money from 500000 to 550000, which sets off the total,
// which in turn sets off the owed amount.
void ApplyRoomRules(RoomFigures &row, RoomColumn changed, std::optional<RoomColumn> typed, const RoomRules &rules)
{
    for (const RoomWrite &w : RoomColumnRule(row, changed, typed, rules)) {
        // Taken before the write, since the comparison with the new value decides whether the
        // chain goes on. Each write's own chain finishes before the next write of this list is
        // set.
        const auto before = row.Values[size_t(w.Column)];
        row.set(w.Column, w.Value);
        // The basis is never written by a rule; a column left as it was shows no change.
        if (before != w.Value && w.Column != C::SellArea)
            ApplyRoomRules(row, w.Column, typed, rules);
    }
}

} // namespace velmora
