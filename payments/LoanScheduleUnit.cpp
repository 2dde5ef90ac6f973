/*
 * Works out the two repayment schedules of a loan month by month in decimal arithmetic, and
 * supplies the due dates, instalment names and list of terms that go with them. The monthly rate
 * feeds both schedules, and the equal instalment comes from a power trimmed to a fixed number of
 * digits. Each month's interest is rounded to the fen before the balance is carried on, so later
 * months build on rounded amounts. No state is kept between calls.
 */
#include "LoanScheduleUnit.h"

#include "KQFunMoney.h"

#include <QStringList>
#include <algorithm>

namespace velmora {

namespace {

// Rounded to the fen, half away from zero.
Decimal fen(const Decimal &d) { return RoundMoney(2, QString(), d); }

int integerDigits(const Decimal &d)
{
    const QString whole = d.abs().rounded(0, Decimal::Round::Truncate).toString();
    return whole == QLatin1String("0") ? 0 : int(whole.size());
}

// `d` with at most `digits` significant digits before and after the point.
Decimal keepDigits(const Decimal &d, int digits)
{
    // With 20 digits, 1234.5 has 4 before the point, so up to 16 may stay behind it. Digits before
    // the point are not cut: when they outnumber `digits`, the scale stops at 0.
    const int scale = std::clamp(digits - integerDigits(d), 0, Decimal::kMaxScale);
    return d.scale() > scale ? d.rounded(scale) : d;
}

} // namespace

// Trims after every product, which keeps the digits from growing with n; an n of 0 or less gives
// 1.
Decimal DecimalPower(const Decimal &base, int n, int digits)
{
    const Decimal b = keepDigits(base, digits);
    Decimal x(1);
    for (int k = 0; k < n; ++k)
        x = keepDigits(x * b, digits);
    return x;
}

// 1200 is 12 months times 100 percent: 4.8 a year gives 0.004 a month.
Decimal MonthlyRate(const Decimal &annualRate) { return *annualRate.divided(Decimal(1200), 18); }

Decimal EqualInstalment(const LoanTerms &t)
{
    if (t.Months <= 0)
        return Decimal();
    const Decimal i = MonthlyRate(t.AnnualRate);
    if (i.isZero())
        return fen(*t.Principal.divided(Decimal(t.Months), 18));
    // (1 + i)^-n as a power of 1 / (1 + i): every factor below 1, so that the
    // digits kept are all significant and the division stays in range.
    const Decimal v = *Decimal(1).divided(Decimal(1) + i, 18);
    const Decimal y = DecimalPower(v, t.Months);
    // For 10000 at 12 percent over one month, i is 0.01, 1 - y about 0.00990099, the factor 1.01
    // and the instalment 10100.
    const auto factor = i.divided(Decimal(1) - y, 18);
    if (!factor) // 1 - y vanishes only at a rate of 0
        return fen(*t.Principal.divided(Decimal(t.Months), 18));
    return fen(t.Principal * *factor);
}

LoanSchedule EqualInstalmentSchedule(const LoanTerms &t, const PaymentRounding &payment)
{
    LoanSchedule s;
    if (t.Months <= 0)
        return s;
    const Decimal i = MonthlyRate(t.AnnualRate);
    const Decimal m = EqualInstalment(t);
    s.Monthly = m;
    Decimal balance = t.Principal;
    for (int month = 1; month <= t.Months; ++month) {
        const Decimal accrual = fen(balance * i);
        // The instalment is fixed, so what the interest leaves of it pays off principal.
        const Decimal corpus = m - accrual;
        balance = balance - corpus;
        // Only the payment in the row takes the caller's rounding; the totals add amounts rounded
        // to the fen.
        s.Rows.append({month, fen(corpus), accrual, payment(m), fen(balance)});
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
    const Decimal i = MonthlyRate(t.AnnualRate);
    const Decimal corpus = fen(*t.Principal.divided(Decimal(t.Months), 18));
    Decimal balance = t.Principal;
    for (int month = 1; month <= t.Months; ++month) {
        // 12000 over 12 months at 12 percent: corpus is 1000, the first interest 120 and payment
        // 1120, the second 110 and 1110.
        const Decimal accrual = fen(balance * i);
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
    // Starting from the first of the month, addMonths never has to shorten a date. An impossible
    // month or day gives an empty list.
    QDate first(year, month, 1);
    if (!first.isValid() || day < 1 || day > 31)
        return out;
    for (int k = 0; k < count; ++k) {
        const QDate m = first.addMonths(k);
        day = std::min(day, m.daysInMonth());
        out.append(QDate(m.year(), m.month(), day));
    }
    return out;
}

QString InstalmentName(int number, const QDate &due)
{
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

// The text must equal an item exactly: 2年(24月) is at index 1, so k is 2 and the result 24. Unknown
// text has index -1, which makes k 0.
int LoanMonthsOfItem(const QString &item)
{
    const int k = int(LoanYearItems().indexOf(item)) + 1;
    return k > 0 ? 12 * k : 0;
}

} // namespace velmora
