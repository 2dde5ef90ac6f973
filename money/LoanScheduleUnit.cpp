/*
 * Calculates loan repayment plans, with equal instalments or equal principal, together with due
 * dates, term labels and the split of a price by loan ratio. The equal instalment is worked out in
 * 128-bit integer fixed point and rounded to two places only at the end; the schedules then run
 * month by month, taking interest on the balance still open before reducing it. A term of zero or
 * fewer months gives an empty schedule, and a rate outside 0 to 100 throws.
 */
#include "LoanScheduleUnit.h"

#include "MoneyRounding.h"

#include <QStringList>
#include <algorithm>
#include <stdexcept>
#include <string>

namespace velmora {

namespace {

using u128 = unsigned __int128;

// Fixed point of the instalment's power: values in [0, 1] as integers of 10^36,
// 36 significant digits (as many as a Decimal's mantissa holds).
constexpr int kPlaces = 36;
constexpr int kHalfPlaces = kPlaces / 2;

// n may be at most 38; 10^39 no longer fits in 128 bits.
u128 pow10u(int n)
{
    u128 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

const u128 kOne = pow10u(kPlaces);
const u128 kHalfOne = pow10u(kHalfPlaces);

// a x b / 10^36 rounded half up, for a, b <= 10^36: the product split in halves
// of 18 digits, so that no partial product leaves 128 bits.
u128 mulFixed(u128 a, u128 b)
{
    const u128 a1 = a / kHalfOne, a0 = a % kHalfOne;
    const u128 b1 = b / kHalfOne, b0 = b % kHalfOne;
    const u128 lo = a0 * b0;
    const u128 t = a1 * b0 + a0 * b1 + lo / kHalfOne;
    const u128 rest = (t % kHalfOne) * kHalfOne + lo % kHalfOne;
    return a1 * b1 + t / kHalfOne + (rest * 2 >= kOne ? 1 : 0);
}

// Squares the base and multiplies in the powers whose bit is set in n: for n = 6 these are base^2
// and base^4. n = 0 gives kOne, which stands for 1.
u128 powFixed(u128 base, int n)
{
    u128 result = kOne;
    while (n > 0) {
        if (n & 1)
            result = mulFixed(result, base);
        base = mulFixed(base, base);
        n >>= 1;
    }
    return result;
}

// The decimal digits of a number given as text, rounded half up after dividing
// by `divisor` (below 3 x 10^37, so that the running remainder keeps within 128 bits).
u128 divideRounded(const std::string &digits, u128 divisor)
{
    // Long division digit by digit. "18" by 5 leaves q = 3 and r = 3; since 2 x 3 >= 5 the result
    // is 4.
    u128 q = 0, r = 0;
    for (char c : digits) {
        r = r * 10 + u128(c - '0');
        q = q * 10 + r / divisor;
        r %= divisor;
    }
    return r * 2 >= divisor ? q + 1 : q;
}

// The mantissa digits of |d| and its scale.
std::string mantissaDigits(const Decimal &d, int &scale)
{
    // 4.9 becomes "49" with scale 1. The sign is dropped, so callers must restore it.
    QString text = d.abs().toString();
    const int dot = int(text.indexOf(QLatin1Char('.')));
    scale = dot < 0 ? 0 : int(text.size()) - dot - 1;
    text.remove(QLatin1Char('.'));
    return text.toStdString();
}

u128 digitsValue(const std::string &digits)
{
    u128 v = 0;
    for (char c : digits)
        v = v * 10 + u128(c - '0');
    return v;
}

void requireRate(const Decimal &annualRate)
{
    if (!LoanRateInRange(annualRate))
        throw std::invalid_argument("loan rate out of range");
}

// The quotient is dereferenced unchecked, so months must not be 0; the callers return earlier for
// such terms.
Decimal equalParts(const Decimal &principal, int months) { return *principal.divided(Decimal(months), 2); }

} // namespace

bool LoanRateInRange(const Decimal &annualRate) { return annualRate >= Decimal(0) && annualRate <= Decimal(100); }

bool DueMonthsInRange(int year, int month, int count)
{
    if (year < kFirstDueYear || year > kLastDueYear || month < 1 || month > 12 || count < 0)
        return false;
    // Months are counted from year 0. November 2024 with 3 instalments gives 24288 + 10 + 2 =
    // 24300, and 24300 / 12 = 2025 is the year of the last one.
    const long long last = (long long)year * 12 + (month - 1) + std::max(count - 1, 0);
    return last / 12 <= kLastDueYear;
}

Decimal MonthlyInterest(const Decimal &balance, const Decimal &annualRate)
{
    // 1200 is 12 months times 100 per cent: 100000 at 6 gives 600000 / 1200 = 500.00.
    return *(balance * annualRate).divided(Decimal(1200), 2);
}

Decimal EqualInstalment(const LoanTerms &t)
{
    if (t.Months <= 0)
        return Decimal();
    requireRate(t.AnnualRate);
    if (t.AnnualRate.isZero())
        return equalParts(t.Principal, t.Months);
    // v = 1 / (1 + i) = 1200 / (1200 + annual), to 36 places: every factor of the
    // power below 1, so that all kept digits are significant.
    int rateScale = 0;
    const std::string rateDigits = mantissaDigits(t.AnnualRate, rateScale);
    // Both sides carry the rate's scale. For 4.9 the dividend is 1200 followed by 37 zeros and the
    // divisor 12000 + 49 = 12049.
    const u128 v = divideRounded("1200" + std::string(kPlaces + rateScale, '0'),
                                 u128(1200) * pow10u(rateScale) + digitsValue(rateDigits));
    const u128 rest = kOne - powFixed(v, t.Months); // 1 - (1 + i)^-n, to 36 places
    // A rate too small to show in 36 places leaves nothing to divide by, so it is treated like a
    // zero rate.
    if (rest == 0)
        return equalParts(t.Principal, t.Months);
    // M = P x annual / (1200 x rest), in fen (x 100): P x annual x 10^36 / (12 x rest),
    // one division, rounded once.
    int productScale = 0;
    const Decimal product = t.Principal * t.AnnualRate;
    const std::string digits = mantissaDigits(product, productScale);
    // The zeros added make up the factor 10^36 less the places the product already has. As rest is
    // at most 10^36, the divisor stays under the limit of divideRounded.
    const u128 fen = divideRounded(digits + std::string(kPlaces - productScale, '0'), u128(12) * rest);
    const Decimal m = Decimal::raw(__int128(fen), 2);
    return product.isNegative() ? -m : m;
}

LoanSchedule EqualInstalmentSchedule(const LoanTerms &t, const PaymentRounding &payment)
{
    LoanSchedule s;
    if (t.Months <= 0)
        return s;
    // The rate is checked inside this call, before the first row is built.
    const Decimal m = EqualInstalment(t);
    s.Monthly = m;
    Decimal balance = t.Principal;
    for (int month = 1; month <= t.Months; ++month) {
        const Decimal accrual = MonthlyInterest(balance, t.AnnualRate);
        // The instalment is fixed, so the principal part grows as the interest falls.
        const Decimal corpus = m - accrual;
        balance = balance - corpus;
        s.Rows.append({month, corpus, accrual, payment(m), balance});
        // Totals add the instalment itself; the payment rounding affects only the row's own
        // figure.
        s.Total += m;
        s.Interest += accrual;
    }
    return s;
}

LoanSchedule EqualPrincipalSchedule(const LoanTerms &t, const PaymentRounding &payment)
{
    LoanSchedule s;
    if (t.Months <= 0)
        return s;
    requireRate(t.AnnualRate);
    // Here the principal part is fixed and the monthly sum falls with the interest.
    const Decimal corpus = equalParts(t.Principal, t.Months);
    Decimal balance = t.Principal;
    for (int month = 1; month <= t.Months; ++month) {
        const Decimal accrual = MonthlyInterest(balance, t.AnnualRate);
        balance = balance - corpus;
        s.Rows.append({month, corpus, accrual, payment(corpus + accrual), balance});
        s.Total += corpus + accrual;
        s.Interest += accrual;
    }
    return s;
}

QList<QDate> InstalmentDueDates(int year, int month, int day, int count)
{
    QList<QDate> out;
    // Input out of range gives an empty list, the same as a count of 0.
    if (!DueMonthsInRange(year, month, count) || day < 1 || day > 31)
        return out;
    const QDate first(year, month, 1);
    for (int k = 0; k < count; ++k) {
        const QDate m = first.addMonths(k);
        day = std::min(day, m.daysInMonth());
        out.append(QDate(m.year(), m.month(), day));
    }
    return out;
}

QString InstalmentName(int number, const QDate &due)
{
    // Number 3 due in March 2025 reads 3期付款2025年3月.
    return QString::number(number) + QStringLiteral("期付款") + QString::number(due.year()) + QStringLiteral("年") +
           QString::number(due.month()) + QStringLiteral("月");
}

QStringList LoanYearItems()
{
    QStringList items;
    for (int k = 1; k <= 30; ++k)
        items << QString::number(k) + QStringLiteral("年(") + QString::number(12 * k) + QStringLiteral("月)");
    return items;
}

int LoanMonthsOfItem(const QString &item)
{
    // The position gives the years: 3年(36月) is at index 2, so 36 months. An unknown text has index
    // -1 and returns 0.
    const int k = int(LoanYearItems().indexOf(item)) + 1;
    return k > 0 ? 12 * k : 0;
}

LoanSplit SplitByLoanRatio(const Decimal &price, const Decimal &ratioPercent)
{
    static const Decimal percent = *Decimal::parse(QStringLiteral("0.01"));
    const Decimal loan = RoundMoney(4, QString(), price * ratioPercent * percent);
    // The second part is the remainder, not a percentage of its own: a price of 1000 at 70 gives
    // 700 and 300.
    return {loan, RoundMoney(4, QString(), price - loan)};
}

std::optional<Decimal> LoanRatioOf(const Decimal &price, const Decimal &loan)
{
    if (price.isZero())
        return std::nullopt;
    // Divided to six places first, then rounded to two: 700 of 1000 gives 70.
    return RoundMoney(2, QString(), (loan * Decimal(100)).divided(price, 6).value_or(Decimal()));
}

} // namespace velmora
