#pragma once
// The agency-contract commissions of a room. CONTRACT_RATE holds a percentage
// ("12.50"): every product with it is divided by 100. The agency-contract editor
// and the room forms' money rules compute with these two only.
#include "Decimal.h"

#include <QString>
#include <optional>

namespace velmora {

// The commission of `amount` at `ratePercent` per cent, rounded by the money settings.
Decimal ContractCommission(const Decimal &amount, const Decimal &ratePercent, int moneyDecimals,
                           const QString &moneyRoundMode);
// The rate in percent, to two places, that gives `commission` on `amount`; nullopt for an amount of 0.
std::optional<Decimal> ContractRate(const Decimal &commission, const Decimal &amount);

} // namespace velmora
