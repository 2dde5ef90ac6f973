// The loan schedules by equal instalments and by equal principal, checked against
// figures worked out by hand (each month's interest on the balance at its start,
// rounded to the fen; the last balance as the rounded instalments leave it), and
// the due dates and names of the plan lines a schedule is saved as.
#include "LoanScheduleUnit.h"

#include "KQFunMoney.h"

#include <QTest>

using namespace velmora;

namespace {

// The result of parse is dereferenced without a check, so the text must be a valid number. That
// holds for the literals in this file; a new one has to be parsable too.
Decimal dec(const char *s) { return *Decimal::parse(QString::fromLatin1(s)); }
// Passed to the schedules as their rounding function for the payment. It works to two places, so
// the payment stays equal to principal plus interest in the expected rows.
Decimal fen(const Decimal &d) { return RoundMoney(2, QString(), d); }

// month, principal, interest, payment, balance as text with two places.
QString rowText(const LoanRow &r)
{
    // The month fills %1 first, then one call puts in the four amounts together. Two fixed places
    // keep zeros and signs visible, so a row can end in 0.00 or -0.80 and still compare as plain
    // text.
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(r.Month)
        .arg(r.Corpus.toString(2), r.Accrual.toString(2), r.Payment.toString(2), r.Balance.toString(2));
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the slot of the same name without that ending. The column names and types declared there
// must match the QFETCH lines.
class TestLoanSchedule : public QObject {
    Q_OBJECT
private slots:
    // The power is taken in decimals: 1.0042^240 and 1.01^360 to 15 significant digits.
    void power_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1.0042^240") << "1.0042" << 240 << "2.73433731474386";
        QTest::newRow("1.01^360") << "1.01" << 360 << "35.94964132768492";
        QTest::newRow("x^0") << "1.5" << 0 << "1";
        QTest::newRow("x^1") << "1.004583333333333333" << 1 << "1.00458333333333";
    }
    void power()
    {
        QFETCH(QString, base);
        QFETCH(int, n);
        QFETCH(QString, expected);
        const Decimal p = DecimalPower(*Decimal::parse(base), n);
        // Fourteen decimal places are kept, then trailing zeros are dropped, so that x^0 compares
        // as "1" and not as a one followed by zeros.
        QCOMPARE(p.rounded(14).normalized().toString(), expected);
    }

    // Rows 1, 2 and the last of both schedules, and their totals.
    void schedules_data()
    {
        QTest::addColumn<QString>("principal");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<int>("months");
        // The instalment after rounding. At rate 0 the formula M = P x i x q^n / (q^n - 1) would
        // be 0 / 0, so that row expects principal / months instead: 50000 / 12 = 4166.67.
        QTest::addColumn<QString>("monthly");
        // Rows 1, 2 and the last, or a single row when the loan runs for one month.
        QTest::addColumn<QStringList>("instalmentRows");
        // Sum of payments, then sum of interest. In the first case 240 x 6621.67 = 1589200.80; the
        // principal repaid is 1000000 - 1.70 = 999998.30, which leaves 589202.50 as interest.
        QTest::addColumn<QStringList>("instalmentTotals");
        QTest::addColumn<QStringList>("principalRows");
        // Same order as the instalment totals. Here 240 x 4166.67 = 1000000.80 is repaid, hence
        // the last balance of -0.80, and 506100.00 of interest brings the payments to 1506100.80.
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
        auto check = [&](const LoanSchedule &s, const QStringList &rows, const QStringList &totals) {
            // Has to come first: a failed QCOMPARE returns from the lambda, so a schedule of the
            // wrong length is not indexed below.
            QCOMPARE(s.Rows.size(), months);
            QStringList got{rowText(s.Rows[0])};
            // With one month there is no Rows[1], and the last row is the first one again.
            if (months > 1)
                got << rowText(s.Rows[1]) << rowText(s.Rows.last());
            QCOMPARE(got, rows);
            // The extra parentheses keep the comma inside the braces from splitting the macro's
            // arguments.
            QCOMPARE((QStringList{s.Total.toString(2), s.Interest.toString(2)}), totals);
        };
        const LoanSchedule a = EqualInstalmentSchedule(terms, fen);
        QCOMPARE(a.Monthly.toString(2), monthly);
        // EqualInstalment takes no rounding function, yet must show the same two-place figure as
        // the schedule's Monthly.
        QCOMPARE(EqualInstalment(terms).toString(2), monthly);
        check(a, instalmentRows, instalmentTotals);
        check(EqualPrincipalSchedule(terms, fen), principalRows, principalTotals);
    }

    // The payment column follows the plan's money settings; principal and interest keep the fen.
    void paymentRounding()
    {
        const LoanTerms terms{dec("100000"), dec("4.77"), 12};
        auto oneDecimal = [](const Decimal &d) { return RoundMoney(1, QStringLiteral("四舍五入"), d); };
        const LoanRow a = EqualInstalmentSchedule(terms, oneDecimal).Rows[0];
        // Only the payment changes, from 8550.21 to 8550.20. Principal and interest still add up
        // to 8550.21, and the balance falls by the unrounded principal part: 100000 - 8152.71 =
        // 91847.29.
        QCOMPARE(rowText(a), QString("1 8152.71 397.50 8550.20 91847.29"));
        const LoanRow b = EqualPrincipalSchedule(terms, oneDecimal).Rows[0];
        QCOMPARE(rowText(b), QString("1 8333.33 397.50 8730.80 91666.67"));
    }

    void noMonths()
    {
        const LoanTerms terms{dec("1000"), dec("5"), 0};
        // Zero months would make the divisor q^0 - 1 zero; an empty schedule is expected instead.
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
        // Each date follows from the one before, not from the starting day: after 29 February
        // comes 29 March, not 31 March.
        QTest::newRow("31st from January, leap year")
            << 2008 << 1 << 31 << QStringList{"2008-01-31", "2008-02-29", "2008-03-29", "2008-04-29"};
        QTest::newRow("31st from January")
            << 2009 << 1 << 31 << QStringList{"2009-01-31", "2009-02-28", "2009-03-28", "2009-04-28"};
        // The 30th fits every month until February 2010, which cuts it to the 28th; March then
        // keeps the 28th.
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
        // The expected list also sets how many dates are asked for.
        for (const QDate &d : InstalmentDueDates(year, month, day, int(dates.size())))
            got << d.toString(Qt::ISODate);
        QCOMPARE(got, dates);
    }

    void namesAndYears()
    {
        // The name holds the instalment's number, the year and the month without a leading zero;
        // the day is left out. The literals are read as UTF-8, so the file must keep that
        // encoding.
        QCOMPARE(InstalmentName(3, QDate(2009, 1, 1)), QString("3期付款2009年1月"));
        QCOMPARE(InstalmentName(12, QDate(2010, 10, 5)), QString("12期付款2010年10月"));
        QCOMPARE(LoanYearItems().size(), 30);
        QCOMPARE(LoanYearItems().first(), QString("1年(12月)"));
        QCOMPARE(LoanMonthsOfItem("20年(240月)"), 240);
        QCOMPARE(LoanMonthsOfItem("30年(360月)"), 360);
        // The months are taken from the brackets, not worked out from the years, so text without
        // them gives 0, a term for which the schedules have no rows.
        QCOMPARE(LoanMonthsOfItem("20年"), 0);
        QCOMPARE(LoanMonthsOfItem(""), 0);
    }
};

// Supplies a main without a GUI application, so the tests need no display. The moc file is
// included after it because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestLoanSchedule)
#include "tst_loanschedule.moc"
