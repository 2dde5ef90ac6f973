#include "ContractCommission.h"

#include "MoneyRounding.h"

namespace velmora {

namespace {
const Decimal kHundred(100);
} // namespace

Decimal ContractCommission(const Decimal &amount, const Decimal &ratePercent, int moneyDecimals,
                           const QString &moneyRoundMode)
{
    const Decimal product = (amount * ratePercent).divided(kHundred, Decimal::kMaxScale - 2).value_or(Decimal());
    return RoundMoney(moneyDecimals, moneyRoundMode, product);
}

std::optional<Decimal> ContractRate(const Decimal &commission, const Decimal &amount)
{
    if (amount.isZero())
        return std::nullopt;
    return (commission * kHundred).divided(amount, 2);
}

} // namespace velmora
