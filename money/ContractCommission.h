#pragma once
// The agency-contract money of a room. CONTRACT_RATE holds a percentage
// ("12.50"): every product with it is divided by 100. The agency-contract editor
// and the room forms' money rules compute with these only.
#include "Decimal.h"

#include <QString>
#include <optional>

namespace velmora {

// The commission of `amount` at `ratePercent` per cent, rounded by the money settings.
Decimal ContractCommission(const Decimal &amount, const Decimal &ratePercent, int moneyDecimals,
                           const QString &moneyRoundMode);
// The rate in percent, to two places, that gives `commission` on `amount`; nullopt for an amount of 0.
std::optional<Decimal> ContractRate(const Decimal &commission, const Decimal &amount);

// The contract's sale amount of a unit price over an area, rounded by the money settings.
Decimal ContractSellMoney(const Decimal &unitPrice, const Decimal &area, int moneyDecimals, const QString &moneyRoundMode);
// The unit price of a sale amount over an area, rounded by the price settings; nullopt for an area of 0.
std::optional<Decimal> ContractUnitPrice(const Decimal &amount, const Decimal &area, int priceDecimals,
                                         const QString &priceRoundMode);
// The premium: what the room really brings over the contract's base amount, rounded by the money
// settings; nullopt (no premium) while either amount is 0.
std::optional<Decimal> ContractPremium(const Decimal &realMoney, const Decimal &baseMoney, int moneyDecimals,
                                       const QString &moneyRoundMode);

} // namespace velmora
