#include "MoneyRounding.h"

namespace velmora {
namespace {

// Rounded half away from zero to at most `places` places; never widened, so that
// no amount, however large, overflows here.
Decimal atMostPlaces(const Decimal &v, int places)
{
    return v.scale() > places ? v.rounded(places, Decimal::Round::HalfUp) : v;
}

// Offset in the first dropped place of the special rounding modes; 0 for the others.
int modeOffset(const QString &mode)
{
    if (mode == kRoundFiveDown)
        return -1;
    if (mode == kRoundThreeDown)
        return 1;
    if (mode == kRoundTwoDown)
        return 2;
    if (mode == kRoundOneDown)
        return 3;
    return 0;
}

int placesFor(int decimals) { return decimals >= 1 && decimals <= 9 ? decimals : 0; }

} // namespace

Decimal RoundMoney(int decimals, const QString &mode, const Decimal &value)
{
    const int d = placesFor(decimals);
    const int k = modeOffset(mode);
    Decimal r;
    if (k == 0) {
        r = atMostPlaces(value, d);
    } else {
        // To one place more, the mode's offset in that place, then to d places.
        const Decimal first = atMostPlaces(value, d + 1);
        try {
            r = atMostPlaces(first + Decimal::raw(k, d + 1), d);
        } catch (const DecimalOverflow &) {
            // Only an amount without a digit in that place gets here: it stays as it is.
            r = atMostPlaces(first, d);
        }
    }
    try {
        return r.rounded(d);
    } catch (const DecimalOverflow &) {
        return r;
    }
}

QString RoundMoneyStr(int decimals, const QString &mode, const Decimal &value)
{
    return RoundMoney(decimals, mode, value).toString(placesFor(decimals));
}

} // namespace velmora
