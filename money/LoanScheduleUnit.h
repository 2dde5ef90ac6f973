#pragma once
// Monthly repayment schedules of a loan, by equal instalments (the same payment
// every month) and by equal principal (the same principal every month, the payment
// falling with the interest). Every figure is an exact decimal: a month's interest
// is balance x annual rate / 1200 rounded once to the fen, the instalment's power
// of 1 / (1 + monthly rate) is taken to 36 places (36 significant digits) and the
// instalment rounded once to the fen. No month absorbs the rounding: the last
// balance is what the rounded instalments leave.
#include "Decimal.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace velmora {

struct LoanTerms {
    Decimal Principal;   // yuan
    Decimal AnnualRate;  // percent a year (5.04 is 5.04 %)
    int Months = 0;
};

struct LoanRow {
    int Month = 0;
    Decimal Corpus;   // principal repaid in the month
    Decimal Accrual;  // interest of the month
    Decimal Payment;  // payment of the month
    Decimal Balance;  // balance left after the month
};

struct LoanSchedule {
    QList<LoanRow> Rows;
    Decimal Monthly;  // the equal instalment (equal-principal schedules: 0)
    Decimal Total;    // sum of what is paid
    Decimal Interest; // sum of the interest
};

// The payment column of a row from its unrounded figure (the money settings of the
// plan, or the fen as it stands).
using PaymentRounding = std::function<Decimal(const Decimal &)>;

// The interest of a month on `balance`: balance x annual percent / 1200, rounded
// once to the fen (half away from zero).
Decimal MonthlyInterest(const Decimal &balance, const Decimal &annualRate);

// The equal instalment, to the fen: P i / (1 - (1 + i)^-n) with i = annual / 1200;
// at a rate of 0 the principal in n equal parts. Throws std::invalid_argument for
// a rate outside LoanRateInRange.
Decimal EqualInstalment(const LoanTerms &terms);

// Rates a schedule is computed for: 0 to 100 percent a year.
bool LoanRateInRange(const Decimal &annualRate);
// First and last years a due date may fall in.
constexpr int kFirstDueYear = 1900;
constexpr int kLastDueYear = 9999;
// True when `count` monthly due dates from year/month all fall within those years.
bool DueMonthsInRange(int year, int month, int count);

// Both schedules; an empty schedule when there are no months. Both throw
// std::invalid_argument for a rate outside LoanRateInRange.
LoanSchedule EqualInstalmentSchedule(const LoanTerms &terms, const PaymentRounding &payment);
LoanSchedule EqualPrincipalSchedule(const LoanTerms &terms, const PaymentRounding &payment);

// The due dates of `count` instalments from the first month, on day `day` (1..31)
// of each month; a month shorter than the day moves it to its last day, and every
// later month keeps that day. Empty when the first month or the day is invalid or
// any due date would fall outside DueMonthsInRange.
QList<QDate> InstalmentDueDates(int year, int month, int day, int count);

// A house price (in ten thousands of yuan) split by a loan ratio in percent: the loan,
// price x ratio / 100 to 4 places, and the down payment, what the loan leaves of the price.
struct LoanSplit {
    Decimal Loan;
    Decimal Down;
};
LoanSplit SplitByLoanRatio(const Decimal &price, const Decimal &ratioPercent);
// The loan ratio in percent, to 2 places, that leaves `loan` of `price`; nullopt for a price of 0.
std::optional<Decimal> LoanRatioOf(const Decimal &price, const Decimal &loan);

// The plan line name of an instalment: "3期付款2009年1月".
QString InstalmentName(int number, const QDate &due);

// The months of a years item "k年(12k月)" (k 1..30); 0 for any other text.
int LoanMonthsOfItem(const QString &item);
// The 30 items of the years list.
QStringList LoanYearItems();

} // namespace velmora
