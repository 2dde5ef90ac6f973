/*
 * Computes commission, rate, sale amount, unit price and premium for a contract. Products and
 * quotients are formed at high precision and rounded once at the end by RoundMoney, except the
 * rate, which is divided straight to two places. A zero divisor yields nullopt, not an error.
 */
#include "ContractCommission.h"

#include "MoneyRounding.h"

namespace velmora {

namespace {
const Decimal kHundred(100);
} // namespace

Decimal ContractCommission(const Decimal &amount, const Decimal &ratePercent, int moneyDecimals,
                           const QString &moneyRoundMode)
{
    // For 1000 at 12.50 per cent: 12500 / 100 = 125. A division without a result counts as 0.
    const Decimal product = (amount * ratePercent).divided(kHundred, Decimal::kMaxScale - 2).value_or(Decimal());
    return RoundMoney(moneyDecimals, moneyRoundMode, product);
}

std::optional<Decimal> ContractRate(const Decimal &commission, const Decimal &amount)
{
    if (amount.isZero())
        return std::nullopt;
    // The inverse of ContractCommission: 125 x 100 / 1000 = 12.50.
    return (commission * kHundred).divided(amount, 2);
}

Decimal ContractSellMoney(const Decimal &unitPrice, const Decimal &area, int moneyDecimals, const QString &moneyRoundMode)
{
    return RoundMoney(moneyDecimals, moneyRoundMode, unitPrice * area);
}

std::optional<Decimal> ContractUnitPrice(const Decimal &amount, const Decimal &area, int priceDecimals,
                                         const QString &priceRoundMode)
{
    if (area.isZero())
        return std::nullopt;
    const Decimal unit = amount.divided(area, Decimal::kMaxScale - 2).value_or(Decimal());
    return RoundMoney(priceDecimals, priceRoundMode, unit);
}

std::optional<Decimal> ContractPremium(const Decimal &realMoney, const Decimal &baseMoney, int moneyDecimals,
                                       const QString &moneyRoundMode)
{
    if (realMoney.isZero() || baseMoney.isZero())
        return std::nullopt;
    return RoundMoney(moneyDecimals, moneyRoundMode, realMoney - baseMoney);
}

} // namespace velmora
