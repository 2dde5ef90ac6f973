// The loan schedules by equal instalments and by equal principal, checked against
// figures worked out by hand (each month's interest on the balance at its start,
// rounded to the fen; the last balance as the rounded instalments leave it), and
// the due dates and names of the plan lines a schedule is saved as; and every
// row of many random loans against an exact reference in whole numbers.
#include "LoanScheduleUnit.h"

#include "MoneyRounding.h"

#include <QRandomGenerator>
#include <QTest>
#include <vector>

using namespace velmora;

namespace {

// The parse result is an optional that is dereferenced unchecked, so pass only literals that
// parse.
Decimal dec(const char *s) { return *Decimal::parse(QString::fromLatin1(s)); }
Decimal fen(const Decimal &d) { return RoundFen(d); }

// month, principal, interest, payment, balance as text with two places.
QString rowText(const LoanRow &r)
{
    // The single arg call fills %1 first; the four-string call then takes the lowest markers left,
    // %2 to %5, in one pass.
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(r.Month)
        .arg(r.Corpus.toString(2), r.Accrual.toString(2), r.Payment.toString(2), r.Balance.toString(2));
}

// Non-negative whole numbers of any size, in limbs of 10^9: only what the exact
// reference below needs.
struct Big {
    // Zero is the empty vector, and the top limb must not be zero: compare() judges by the number
    // of limbs first.
    std::vector<quint32> limbs; // least significant first
    static constexpr quint64 kBase = 1000000000;

    // Splits v by repeated division, so 12,000,000,005 becomes the limbs 5, 12, and 0 becomes no
    // limbs at all.
    static Big of(unsigned __int128 v)
    {
        Big b;
        for (; v > 0; v /= kBase)
            b.limbs.push_back(quint32(v % kBase));
        return b;
    }
    // m must not be 0, since the zero limbs that would give are not trimmed here. A limb is below
    // 10^9 and m below 2^32, so product and carry stay near 4.3 x 10^18, well inside 64 bits.
    Big times(quint64 m) const // m < 2^32
    {
        Big r;
        quint64 carry = 0;
        for (quint32 l : limbs) {
            const quint64 t = quint64(l) * m + carry;
            r.limbs.push_back(quint32(t % kBase));
            carry = t / kBase;
        }
        // The carry can reach almost 2^32, which is more than one limb holds, so this may add two
        // limbs.
        for (; carry > 0; carry /= kBase)
            r.limbs.push_back(quint32(carry % kBase));
        return r;
    }
    // Long multiplication, one limb of this number at a time, with every place of acc brought back
    // below 10^9 as it goes.
    Big times(const Big &o) const
    {
        std::vector<quint64> acc(limbs.size() + o.limbs.size() + 1, 0);
        for (size_t i = 0; i < limbs.size(); ++i) {
            quint64 carry = 0;
            // Runs on past the last limb of o while a carry is left, which is what the higher
            // places of acc are for.
            for (size_t j = 0; j < o.limbs.size() || carry; ++j) {
                // At most (10^9 - 1)^2 + 2 (10^9 - 1) = 10^18 - 1, so the sum cannot overflow.
                const quint64 t = acc[i + j] + carry + (j < o.limbs.size() ? quint64(limbs[i]) * o.limbs[j] : 0);
                acc[i + j] = t % kBase;
                carry = t / kBase;
            }
        }
        Big r;
        for (quint64 a : acc)
            r.limbs.push_back(quint32(a));
        // acc is longer than most products need; its empty top places must go before compare()
        // sees the result.
        r.trim();
        return r;
    }
    void trim()
    {
        while (!limbs.empty() && limbs.back() == 0)
            limbs.pop_back();
    }
    int compare(const Big &o) const
    {
        if (limbs.size() != o.limbs.size())
            return limbs.size() < o.limbs.size() ? -1 : 1;
        // The test comes before the decrement, so the body sees the indexes from the top down to 0
        // and the unsigned i never wraps inside it.
        for (size_t i = limbs.size(); i-- > 0;)
            if (limbs[i] != o.limbs[i])
                return limbs[i] < o.limbs[i] ? -1 : 1;
        return 0;
    }
    // A smaller *this would lose its last borrow and leave a wrong number, so callers compare
    // first or know the order from the formula.
    void subtract(const Big &o) // *this >= o
    {
        qint64 borrow = 0;
        for (size_t i = 0; i < limbs.size(); ++i) {
            // Signed, so that a shortage shows as a negative number: 5 - 7 gives -2, which is
            // stored as 999,999,998 with 1 borrowed from the next limb.
            qint64 t = qint64(limbs[i]) - borrow - (i < o.limbs.size() ? qint64(o.limbs[i]) : 0);
            borrow = t < 0 ? 1 : 0;
            limbs[i] = quint32(t + borrow * qint64(kBase));
        }
        trim();
    }
};

// n / d rounded half up, for a quotient below 10^36.
unsigned __int128 divideRounded(Big n, const Big &d)
{
    // shifted[k] is d x 10^k, and the quotient is found digit by digit from the highest power
    // down, as in long division. d must not be zero, or the subtraction below would never end.
    std::vector<Big> shifted{d};
    for (int k = 1; k <= 36; ++k)
        shifted.push_back(shifted.back().times(10));
    unsigned __int128 q = 0;
    for (int k = 36; k >= 0; --k) {
        unsigned __int128 unit = 1;
        for (int j = 0; j < k; ++j)
            unit *= 10;
        // Takes away d x 10^k as often as it fits; the count is the quotient's digit at 10^k, and
        // what stays in n is less than shifted[k].
        while (n.compare(shifted[k]) >= 0) {
            n.subtract(shifted[k]);
            q += unit;
        }
    }
    // n is now the remainder, and doubling it avoids halving d: 7 / 2 leaves q = 3 and n = 1, and
    // 2 x 1 >= 2 rounds up to 4.
    return n.times(2).compare(d) >= 0 ? q + 1 : q;
}

// Works on the absolute value because integer division cuts toward zero. For -5 / 2, a = 5 and q =
// (10 + 2) / 4 = 3, so the result is -3.
__int128 roundedQuotient(__int128 n, __int128 d) // d > 0, half away from zero
{
    const __int128 a = n < 0 ? -n : n;
    const __int128 q = (2 * a + d) / (2 * d);
    return n < 0 ? -q : q;
}

// Both schedules in whole fen, from the exact formulas: with the rate as A / 10^4
// percent, i = A / K with K = 1200 x 10^4, the instalment is
// P A (K + A)^n / (K ((K + A)^n - K^n)) and a month's interest B A / K.
struct Reference {
    // One line a month: month, principal, interest, balance, in the same form as rowsOf() so that
    // the two can be compared as text.
    QStringList instalment, principal;
};
// Needs a rate of at least 1 and at least one month: otherwise (K + A)^n equals K^n and the
// instalment's divisor is zero. The rate of 0 is checked by hand figures in schedules_data()
// instead.
Reference reference(__int128 principalFen, qint64 rateTenThousandths, int months)
{
    // 5.04 percent comes in as A = 50400, and 50400 / 12000000 = 0.0042 is the month's rate.
    const qint64 K = 12000000, A = rateTenThousandths;
    Big up = Big::of(1), down = Big::of(1);
    for (int k = 0; k < months; ++k) {
        up = up.times(quint64(K + A));
        down = down.times(quint64(K));
    }
    // up is greater than down because A is positive, as subtract() requires.
    Big den = up;
    den.subtract(down);
    den = den.times(quint64(K));
    // The only rounding of the instalment, done on the exact fraction. The product with A is still
    // small here, about 4.9 x 10^25 for the largest loan in the test, so 128 bits hold it before
    // Big takes over.
    const __int128 m = __int128(divideRounded(Big::of((unsigned __int128)principalFen * A).times(up), den));
    auto text = [](__int128 fen) { return Decimal::raw(fen, 2).toString(2); };
    Reference r;
    __int128 b = principalFen;
    for (int month = 1; month <= months; ++month) {
        // Interest comes from the balance before this month's principal is taken off. 100,000 at
        // 4.77 over 12 months: b = 10000000, i = 39750, m = 855021, so 815271 is principal and b
        // becomes 9184729.
        const __int128 i = roundedQuotient(b * A, K);
        b -= m - i;
        r.instalment << QStringLiteral("%1 %2 %3 %4").arg(month).arg(text(m - i), text(i), text(b));
    }
    // Every month pays the same rounded part, and the last month is not adjusted: 10000000 / 12
    // gives 833333, and twelve of them leave 4 fen.
    const __int128 c = roundedQuotient(principalFen, months);
    b = principalFen;
    for (int month = 1; month <= months; ++month) {
        const __int128 i = roundedQuotient(b * A, K);
        b -= c;
        r.principal << QStringLiteral("%1 %2 %3 %4").arg(month).arg(text(c), text(i), text(b));
    }
    return r;
}

// Leaves out the payment, which the reference does not list; schedules() and paymentRounding()
// check that column.
QStringList rowsOf(const LoanSchedule &s)
{
    QStringList out;
    for (const LoanRow &r : s.Rows)
        out << QStringLiteral("%1 %2 %3 %4")
                   .arg(r.Month)
                   .arg(r.Corpus.toString(2), r.Accrual.toString(2), r.Balance.toString(2));
    return out;
}

} // namespace

// A slot ending in _data fills the table for the slot of the same name, which Qt Test then runs
// once for each row.
class TestLoanSchedule : public QObject {
    Q_OBJECT
private slots:
    // A month's interest is the balance times the annual rate over 1200, rounded
    // once: 593,016 x 10.75 / 1200 is 5,312.435 exactly.
    void interestRoundsOnce()
    {
        // An exact half, so it shows any earlier rounding: 10.75 / 1200 is 0.00895833... without
        // end, and cut short it would bring the product just under the half, to 5312.43.
        QCOMPARE(MonthlyInterest(dec("593016"), dec("10.75")).toString(2), QString("5312.44"));
        QCOMPARE(MonthlyInterest(dec("-593016"), dec("10.75")).toString(2), QString("-5312.44"));
        const LoanSchedule s = EqualPrincipalSchedule({dec("1373300"), dec("10.75"), 176}, fen);
        // Index 100 is month 101. A hundred parts of 7,802.84 have been paid, 1,373,300 - 780,284
        // = 593,016, so this row meets the same exact half inside a schedule.
        QCOMPARE(rowText(s.Rows[100]), QString("101 7802.84 5312.44 13115.28 585213.16"));
    }

    // Every row of both schedules of random loans, and of a few huge ones, as the
    // exact reference gives it.
    void randomLoansMatchExactReference()
    {
        // The fixed seed gives the same loans on every run, so a failure can be repeated.
        QRandomGenerator random(20260101);
        struct Loan {
            __int128 fen;
            qint64 rate;
            int months;
        };
        // Amounts are in fen and rates in ten-thousandths of a percent. The third principal, 10^21
        // fen, is written as a product because it does not fit a 64-bit literal; the others
        // include the lowest rate, 0.0001 percent, and the highest, 100 percent.
        QList<Loan> loans{{137330000, 107500, 176},       {100000000, 50400, 240},
                          {__int128(1000000000000000000LL) * 1000, 49000, 360}, {999999999999999999LL, 1, 12},
                          {12345, 1000000, 360}};
        // The upper bounds are exclusive: rates run from 0.0001 to 25 percent, and terms from 1 to
        // 30 whole years.
        for (int k = 0; k < 3000; ++k)
            loans.append({random.bounded(qint64(1), qint64(2000000000000LL)), random.bounded(qint64(1), qint64(250001)),
                          12 * int(random.bounded(1, 31))});
        for (const Loan &l : loans) {
            const LoanTerms terms{Decimal::raw(l.fen, 2), Decimal::raw(l.rate, 4), l.months};
            const Reference ref = reference(l.fen, l.rate, l.months);
            const QString name = QStringLiteral("%1 at %2 over %3")
                                     .arg(terms.Principal.toString(2), terms.AnnualRate.toString(), QString::number(l.months));
            // The loan's name stands on both sides only so that a failure tells which loan it was.
            QCOMPARE(name + ": " + rowsOf(EqualInstalmentSchedule(terms, fen)).join('|'), name + ": " + ref.instalment.join('|'));
            QCOMPARE(name + ": " + rowsOf(EqualPrincipalSchedule(terms, fen)).join('|'), name + ": " + ref.principal.join('|'));
        }
    }

    // Rates outside 0 to 100 percent compute nothing; due dates keep within 1900 to 9999.
    void ranges()
    {
        QVERIFY(LoanRateInRange(dec("0")) && LoanRateInRange(dec("100")) && LoanRateInRange(dec("5.04")));
        QVERIFY(!LoanRateInRange(dec("-2400")) && !LoanRateInRange(dec("100.01")));
        // -2400 / 1200 = -2 makes the monthly factor -1, and (-1)^12 - 1 = 0 would be the
        // instalment's divisor.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, EqualInstalmentSchedule({dec("1000"), dec("-2400"), 12}, fen));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, EqualPrincipalSchedule({dec("1000"), dec("100.5"), 12}, fen));
        QVERIFY(DueMonthsInRange(1900, 1, 360));
        // The last month counts, not only the first: twelve from January 9999 end in December
        // 9999, while twelve from February would reach the year 10000.
        QVERIFY(DueMonthsInRange(9999, 1, 12));
        QVERIFY(!DueMonthsInRange(9999, 2, 12));
        QVERIFY(!DueMonthsInRange(9990, 1, 240));
        QVERIFY(!DueMonthsInRange(0, 1, 1));
        QVERIFY(!DueMonthsInRange(1899, 12, 1));
        QVERIFY(InstalmentDueDates(0, 1, 1, 12).isEmpty());
        QVERIFY(InstalmentDueDates(9990, 1, 1, 240).isEmpty());
        // The 31st has dropped to the 28th in February and stays there to the end.
        QCOMPARE(InstalmentDueDates(9999, 1, 31, 12).last(), QDate(9999, 12, 28));
    }

    // The calculator's price split: the loan to 4 places of ten thousand yuan, the down payment
    // what is left; and the ratio back from a loan, to 2 places.
    void priceSplit_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("ratio");
        QTest::addColumn<QString>("loan");
        QTest::addColumn<QString>("down");
        QTest::newRow("seventy percent") << "128" << "70" << "89.6" << "38.4";
        // 33.33333 x 0.333 = 11.09999889, which is 11.1000 to 4 places; the 22.23333 left is
        // expected to 4 places as well.
        QTest::newRow("loan rounded to 4 places") << "33.33333" << "33.3" << "11.1" << "22.2333";
        QTest::newRow("no ratio") << "100" << "0" << "0" << "100";
    }
    void priceSplit()
    {
        QFETCH(QString, price);
        QFETCH(QString, ratio);
        QFETCH(QString, loan);
        QFETCH(QString, down);
        const LoanSplit split = SplitByLoanRatio(*Decimal::parse(price), *Decimal::parse(ratio));
        // Normalized, so that trailing zeros do not matter and 11.1000 compares as 11.1.
        QCOMPARE(split.Loan.normalized().toString(), loan);
        QCOMPARE(split.Down.normalized().toString(), down);
    }
    void loanRatio()
    {
        QCOMPARE(LoanRatioOf(dec("128"), dec("89.6"))->toString(2), QStringLiteral("70.00"));
        QCOMPARE(LoanRatioOf(dec("3"), dec("1"))->toString(2), QStringLiteral("33.33"));
        // A price of zero has no ratio, and the result is empty instead of a number.
        QVERIFY(!LoanRatioOf(dec("0"), dec("10")));
    }

    // Rows 1, 2 and the last of both schedules, and their totals.
    void schedules_data()
    {
        QTest::addColumn<QString>("principal");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<int>("months");
        QTest::addColumn<QString>("monthly");
        QTest::addColumn<QStringList>("instalmentRows");
        QTest::addColumn<QStringList>("instalmentTotals");
        QTest::addColumn<QStringList>("principalRows");
        // Totals are all payments, then all interest, each summed from rounded rows. They agree
        // through the last balance: 1,589,200.80 - 589,202.50 = 998,298.30 of principal, which is
        // 1,000,000 less the 1.70 left over.
        QTest::addColumn<QStringList>("principalTotals");
        // i = 5.04 / 1200 = 0.0042; M = 4200 x 1.0042^240 / (1.0042^240 - 1) = 6621.67.
        QTest::newRow("1,000,000 over 240 months at 5.04")
            << "1000000" << "5.04" << 240 << "6621.67"
            << QStringList{"1 2421.67 4200.00 6621.67 997578.33", "2 2431.84 4189.83 6621.67 995146.49",
                           "240 6593.97 27.70 6621.67 1.70"}
            << QStringList{"1589200.80", "589202.50"}
            << QStringList{"1 4166.67 4200.00 8366.67 995833.33", "2 4166.67 4182.50 8349.17 991666.66",
                           "240 4166.67 17.50 4184.17 -0.80"}
            << QStringList{"1506100.80", "506100.00"};
        // i = 0.003975; month 2: 91847.29 x 0.003975 = 365.09.
        QTest::newRow("100,000 over 12 months at 4.77")
            << "100000" << "4.77" << 12 << "8550.21"
            << QStringList{"1 8152.71 397.50 8550.21 91847.29", "2 8185.12 365.09 8550.21 83662.17",
                           "12 8516.36 33.85 8550.21 0.03"}
            << QStringList{"102602.52", "2602.55"}
            << QStringList{"1 8333.33 397.50 8730.83 91666.67", "2 8333.33 364.38 8697.71 83333.34",
                           "12 8333.33 33.13 8366.46 0.04"}
            << QStringList{"102583.74", "2583.78"};
        // No interest: twelve equal parts of the principal, 4166.67 each, 0.04 paid too much.
        QTest::newRow("rate 0") << "50000" << "0" << 12 << "4166.67"
                                << QStringList{"1 4166.67 0.00 4166.67 45833.33", "2 4166.67 0.00 4166.67 41666.66",
                                               "12 4166.67 0.00 4166.67 -0.04"}
                                << QStringList{"50000.04", "0.00"}
                                << QStringList{"1 4166.67 0.00 4166.67 45833.33", "2 4166.67 0.00 4166.67 41666.66",
                                               "12 4166.67 0.00 4166.67 -0.04"}
                                << QStringList{"50000.04", "0.00"};
        // One month: the principal and one month's interest (12345.67 x 6.5 / 1200 = 66.87).
        QTest::newRow("one month") << "12345.67" << "6.5" << 1 << "12412.54"
                                   << QStringList{"1 12345.67 66.87 12412.54 0.00"} << QStringList{"12412.54", "66.87"}
                                   << QStringList{"1 12345.67 66.87 12412.54 0.00"} << QStringList{"12412.54", "66.87"};
    }
    void schedules()
    {
        QFETCH(QString, principal);
        QFETCH(QString, rate);
        QFETCH(int, months);
        QFETCH(QString, monthly);
        QFETCH(QStringList, instalmentRows);
        QFETCH(QStringList, instalmentTotals);
        QFETCH(QStringList, principalRows);
        QFETCH(QStringList, principalTotals);
        const LoanTerms terms{*Decimal::parse(principal), *Decimal::parse(rate), months};
        // A failed QCOMPARE returns from the lambda only, so the other schedule is still checked.
        auto check = [&](const LoanSchedule &s, const QStringList &rows, const QStringList &totals) {
            QCOMPARE(s.Rows.size(), months);
            QStringList got{rowText(s.Rows[0])};
            // A loan of one month has no second row, and its first row is also its last.
            if (months > 1)
                got << rowText(s.Rows[1]) << rowText(s.Rows.last());
            QCOMPARE(got, rows);
            // The extra parentheses keep the comma inside the braces from splitting the macro's
            // arguments.
            QCOMPARE((QStringList{s.Total.toString(2), s.Interest.toString(2)}), totals);
        };
        const LoanSchedule a = EqualInstalmentSchedule(terms, fen);
        QCOMPARE(a.Monthly.toString(2), monthly);
        QCOMPARE(EqualInstalment(terms).toString(2), monthly);
        check(a, instalmentRows, instalmentTotals);
        check(EqualPrincipalSchedule(terms, fen), principalRows, principalTotals);
    }

    // The payment column follows the plan's money settings; principal and interest keep the fen.
    void paymentRounding()
    {
        const LoanTerms terms{dec("100000"), dec("4.77"), 12};
        auto oneDecimal = [](const Decimal &d) { return RoundMoney(1, kRoundOrdinary, d); };
        const LoanRow a = EqualInstalmentSchedule(terms, oneDecimal).Rows[0];
        // 8550.21 becomes 8550.20, yet principal and interest still add up to 8550.21, and the
        // balance falls by the unrounded 8152.71.
        QCOMPARE(rowText(a), QString("1 8152.71 397.50 8550.20 91847.29"));
        const LoanRow b = EqualPrincipalSchedule(terms, oneDecimal).Rows[0];
        QCOMPARE(rowText(b), QString("1 8333.33 397.50 8730.80 91666.67"));
    }

    void noMonths()
    {
        const LoanTerms terms{dec("1000"), dec("5"), 0};
        // Zero months must give an empty schedule, although both formulas would divide by zero.
        QVERIFY(EqualInstalmentSchedule(terms, fen).Rows.isEmpty());
        QVERIFY(EqualPrincipalSchedule(terms, fen).Rows.isEmpty());
    }

    // A day past a month's end moves to its last day, and stays there.
    void dueDates_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<QStringList>("dates");
        // After 29 February comes 29 March, not the 31st: the day once lowered is carried on, not
        // taken again from the first date.
        QTest::newRow("31st from January, leap year")
            << 2008 << 1 << 31 << QStringList{"2008-01-31", "2008-02-29", "2008-03-29", "2008-04-29"};
        QTest::newRow("31st from January")
            << 2009 << 1 << 31 << QStringList{"2009-01-31", "2009-02-28", "2009-03-28", "2009-04-28"};
        QTest::newRow("30th from March to the first February")
            << 2009 << 3 << 30
            << QStringList{"2009-03-30", "2009-04-30", "2009-05-30", "2009-06-30", "2009-07-30", "2009-08-30",
                           "2009-09-30", "2009-10-30", "2009-11-30", "2009-12-30", "2010-01-30", "2010-02-28",
                           "2010-03-28"};
        QTest::newRow("1st over the year end") << 2008 << 11 << 1 << QStringList{"2008-11-01", "2008-12-01", "2009-01-01"};
    }
    void dueDates()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(QStringList, dates);
        QStringList got;
        // The expected list's length is the number of dates asked for.
        for (const QDate &d : InstalmentDueDates(year, month, day, int(dates.size())))
            got << d.toString(Qt::ISODate);
        QCOMPARE(got, dates);
    }

    void namesAndYears()
    {
        QCOMPARE(InstalmentName(3, QDate(2009, 1, 1)), QString("3期付款2009年1月"));
        QCOMPARE(InstalmentName(12, QDate(2010, 10, 5)), QString("12期付款2010年10月"));
        QCOMPARE(LoanYearItems().size(), 30);
        QCOMPARE(LoanYearItems().first(), QString("1年(12月)"));
        QCOMPARE(LoanMonthsOfItem("20年(240月)"), 240);
        QCOMPARE(LoanMonthsOfItem("30年(360月)"), 360);
        // The months are read from the part in brackets; the years alone do not give 240.
        QCOMPARE(LoanMonthsOfItem("20年"), 0);
        QCOMPARE(LoanMonthsOfItem(""), 0);
    }
};

QTEST_GUILESS_MAIN(TestLoanSchedule)
#include "tst_loanschedule.moc"
