#pragma once
// Rounding of money, prices and rates by the decimal settings (KQ_DECIMAL_TABLE:
// places and a rounding mode). Every rule of a sale rounds through these two.
#include "Decimal.h"

#include <QString>

namespace velmora {

// Rounding modes as the decimal settings store them (KQ_DECIMAL_TABLE.SET_ABANDON).
inline const QString kRoundOrdinary = QStringLiteral("四舍五入");
inline const QString kRoundFiveDown = QStringLiteral("五舍六入");
inline const QString kRoundThreeDown = QStringLiteral("三舍四入");
inline const QString kRoundTwoDown = QStringLiteral("二舍三入");
inline const QString kRoundOneDown = QStringLiteral("一舍二入");

// Value rounded to Decimals places (1..9; any other count rounds to whole yuan)
// by Mode, as plain text without separators ("1234.57"; never empty). The four
// special modes add their offset in the same direction for negative amounts.
QString RoundMoneyStr(int decimals, const QString &mode, const Decimal &value);
// The same rounding as an amount.
Decimal RoundMoney(int decimals, const QString &mode, const Decimal &value);

// Rounded to the fen, half away from zero.
inline Decimal RoundFen(const Decimal &value) { return RoundMoney(2, QString(), value); }

} // namespace velmora
