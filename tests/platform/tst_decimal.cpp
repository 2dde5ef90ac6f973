/*
 * Checks the Decimal type without a database or window: range limits, zero divisors, rounding,
 * division, parsing, comparison and conversion from double. The table-driven checks come in pairs,
 * where a slot ending in _data fills the rows and QtTest then runs the slot of the same name once
 * per row. Operands are built from text or from a raw mantissa and scale. Many results are
 * compared as text, because == looks at the value alone and would miss a wrong number of places.
 */
#include "TestSupport.h"
#include "Decimal.h"

#include <cmath>
#include <limits>

using namespace velmora;

namespace {

// A literal that does not parse ends the whole test program through qFatal, so only valid numbers
// belong here. Texts meant to be refused go to Decimal::parse directly.
Decimal D(const char *text)
{
    const auto d = Decimal::parse(QString::fromLatin1(text));
    if (!d)
        qFatal("bad test literal %s", text);
    return *d;
}

// With the default character this gives the largest whole number of n digits, 10^n - 1; "1" +
// digits(36, '0') spells 10^36, the first value out of range.
QString digits(int n, char c = '9') { return QString(n, QLatin1Char(c)); }

} // namespace

// Lets the rounding mode travel through the QVariant that addColumn and QFETCH use. It has to
// stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(Decimal::Round)

// The exact decimal type on its own: overflow, rounding and zero divisors first.
class TestDecimal : public QObject {
    Q_OBJECT
private slots:
    void overflowIsReportedNeverWrapped()
    {
        const Decimal big = D("100000000000000000000000000000000000"); // 10^35
        // 10^36 would still fit in 128 bits, so the limit being tested is the 36 digits of a
        // mantissa, not the integer type.
        QVERIFY_THROWS_EXCEPTION(DecimalOverflow, big * Decimal(10));
        QVERIFY_THROWS_EXCEPTION(DecimalOverflow, big * Decimal(10) + Decimal(1));
        // 9 * 10^35 is itself in range; it is the addition that reaches 10^36 and must throw. The
        // next check mirrors this below zero.
        QVERIFY_THROWS_EXCEPTION(DecimalOverflow, big + big * Decimal(9));
        QVERIFY_THROWS_EXCEPTION(DecimalOverflow, (-big) - big * Decimal(9));
        // The raw product leaves 128 bits altogether.
        const Decimal e20 = D("100000000000000000000");
        QVERIFY_THROWS_EXCEPTION(DecimalOverflow, e20 * e20);
        // Widening a huge value to more places does not fit ...
        QVERIFY_THROWS_EXCEPTION(DecimalOverflow, big.rounded(2));
        // ... but writing it with places only appends zeros.
        QCOMPARE(big.toString(2), QString("100000000000000000000000000000000000.00"));
        // Just below the limit still works.
        const Decimal nines = *Decimal::parse(digits(35));
        // Twice 10^35 - 1 is a 1, then 34 nines, then an 8: 36 digits, which still fit.
        QCOMPARE((nines + nines).toString(), QString("1") + digits(34) + "8");
    }

    void productKeepsExactWhenOnlyZerosOverflow()
    {
        // 10^9 written with 18 places: the mantissas' product leaves 128 bits, the value does not.
        const Decimal a = D("1000000000.000000000000000000");
        // The trailing zeros must survive parsing as scale 18. Otherwise the mantissa would be
        // small and the product below would never reach the overflow path.
        QCOMPARE(a.scale(), 18);
        QCOMPARE(a * a, D("1000000000000000000"));
        // Places beyond 18 are rounded away, not kept.
        QCOMPARE((D("0.000000001") * D("0.0000000015")).toString(), QString("0.000000000000000002"));
    }

    void zeroDivisors()
    {
        // A zero divisor gives an empty result instead of an exception, whatever the scale of the
        // zero and even for 0 / 0. Callers have to test the result before using it.
        QVERIFY(!D("1").divided(Decimal(), 2));
        QVERIFY(!D("1").divided(D("0.000"), 2));
        QVERIFY(!Decimal().divided(Decimal(), 0));
        QCOMPARE(*Decimal().divided(D("3"), 2), Decimal());
        // Here the divisor is valid but the quotient exceeds 36 digits, which is reported by the
        // exception and not by an empty result.
        QVERIFY_THROWS_EXCEPTION(DecimalOverflow, D("100000000000000000000000000000").divided(D("0.000000000001"), 6));
    }

    void rounding_data()
    {
        // The << values of a row must follow the order and types of these columns, and QFETCH
        // finds them by the same names.
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("scale");
        QTest::addColumn<Decimal::Round>("mode");
        QTest::addColumn<QString>("expected");
        using R = Decimal::Round;
        QTest::newRow("half up 2.5") << "2.5" << 0 << R::HalfUp << "3";
        QTest::newRow("half up -2.5 away from zero") << "-2.5" << 0 << R::HalfUp << "-3";
        QTest::newRow("half up 2.49") << "2.49" << 0 << R::HalfUp << "2";
        // As a double, 1.005 lies slightly below the tie and would give 1.00; the decimal holds
        // the tie exactly.
        QTest::newRow("half up 1.005 (no binary trap)") << "1.005" << 2 << R::HalfUp << "1.01";
        QTest::newRow("half up carries 9.995") << "9.995" << 2 << R::HalfUp << "10.00";
        // Once the digits round to zero the sign goes too, so "-0" is not printed.
        QTest::newRow("half up -0.4 is plain zero") << "-0.4" << 0 << R::HalfUp << "0";
        QTest::newRow("half up -0.004 at 2") << "-0.004" << 2 << R::HalfUp << "0.00";
        QTest::newRow("half down 2.5") << "2.5" << 0 << R::HalfDown << "2";
        QTest::newRow("half down -2.5") << "-2.5" << 0 << R::HalfDown << "-2";
        // All the dropped digits count, not just the first: 51 is past the half, so even HalfDown
        // goes up.
        QTest::newRow("half down 2.51") << "2.51" << 0 << R::HalfDown << "3";
        QTest::newRow("truncate 2.99") << "2.99" << 0 << R::Truncate << "2";
        QTest::newRow("truncate -2.99") << "-2.99" << 0 << R::Truncate << "-2";
        // Up moves away from zero for any non-zero remainder, so -2.01 becomes -3 in the next row.
        QTest::newRow("up 2.01") << "2.01" << 0 << R::Up << "3";
        QTest::newRow("up -2.01") << "-2.01" << 0 << R::Up << "-3";
        QTest::newRow("widen 1.5 to 3") << "1.5" << 3 << R::HalfUp << "1.500";
        // Scale -2 does not round to hundreds, which would give 0 here; it acts as scale 0.
        QTest::newRow("negative scale counts as 0") << "7.5" << -2 << R::HalfUp << "8";
    }
    void rounding()
    {
        QFETCH(QString, value);
        QFETCH(int, scale);
        QFETCH(Decimal::Round, mode);
        QFETCH(QString, expected);
        // Compared as text so that "10.00" or "1.500" losing its zeros fails, which == would let
        // pass.
        QCOMPARE(Decimal::parse(value)->rounded(scale, mode).toString(), expected);
    }

    void division_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("scale");
        QTest::addColumn<Decimal::Round>("mode");
        QTest::addColumn<QString>("expected");
        using R = Decimal::Round;
        QTest::newRow("1/3") << "1" << "3" << 2 << R::HalfUp << "0.33";
        QTest::newRow("2/3") << "2" << "3" << 2 << R::HalfUp << "0.67";
        QTest::newRow("-2/3") << "-2" << "3" << 2 << R::HalfUp << "-0.67";
        QTest::newRow("2/-3") << "2" << "-3" << 2 << R::HalfUp << "-0.67";
        QTest::newRow("exact half up") << "1" << "8" << 2 << R::HalfUp << "0.13";
        QTest::newRow("exact half down") << "1" << "8" << 2 << R::HalfDown << "0.12";
        // A quotient cut to 0.125 before rounding would look like a tie and give 0.12. The
        // remainder after it has to decide.
        QTest::newRow("just over half down") << "0.1250001" << "1" << 2 << R::HalfDown << "0.13";
        QTest::newRow("truncate keeps sign") << "-1" << "3" << 1 << R::Truncate << "-0.3";
        // 1/3000 is 0.000333..., so the first dropped digit is 0; Up must look at the whole
        // remainder to reach 0.01.
        QTest::newRow("up sees the remainder") << "1" << "3000" << 2 << R::Up << "0.01";
        // The divisor's own scale is worked in: 0.25 is 25 at scale 2, so the quotient is 10 * 100
        // / 25 = 40.
        QTest::newRow("scaled divisor") << "10" << "0.25" << 0 << R::HalfUp << "40";
    }
    void division()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, scale);
        QFETCH(Decimal::Round, mode);
        QFETCH(QString, expected);
        const auto q = Decimal::parse(a)->divided(*Decimal::parse(b), scale, mode);
        QVERIFY(q);
        QCOMPARE(q->toString(), expected);
    }

    void parsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "12.345" << true << "12.345";
        // Outer blanks are ignored, while the trailing zero stays as a place of the scale.
        QTest::newRow("blanks and sign") << "  -0.50 " << true << "-0.50";
        QTest::newRow("plus") << "+7" << true << "7";
        QTest::newRow("point first") << ".5" << true << "0.5";
        QTest::newRow("point last") << "5." << true << "5";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("blank") << "   " << false << "";
        QTest::newRow("point only") << "." << false << "";
        QTest::newRow("sign only") << "-" << false << "";
        QTest::newRow("two points") << "1.2.3" << false << "";
        QTest::newRow("two signs") << "--1" << false << "";
        QTest::newRow("letters") << "12a" << false << "";
        // Group separators are refused, not skipped, so "1,000" is read neither as 1 nor as 1000.
        QTest::newRow("separator") << "1,000" << false << "";
        QTest::newRow("inner blank") << "1 000" << false << "";
        QTest::newRow("35 digits") << digits(35) << true << digits(35);
        QTest::newRow("36 digits") << digits(36) << true << digits(36);
        QTest::newRow("37 digits") << "1" + digits(36, '0') << false << "";
        QTest::newRow("19th place rounds up") << "0.1234567890123456789" << true << "0.123456789012345679";
        QTest::newRow("19th place rounds down") << "0.1234567890123456784" << true << "0.123456789012345678";
        // The 31 whole digits leave room for 5 places out of 36, so .987654321 is rounded to
        // .98765.
        QTest::newRow("places beyond the mantissa") << "1" + digits(30, '0') + ".987654321" << true
                                                   << "1" + digits(30, '0') + ".98765";
        // One place is left, and .96 rounds up to a carry through all the nines. 10^35 already
        // takes 36 digits, so the place is given up and no ".0" is printed.
        QTest::newRow("carry beyond the mantissa") << digits(35) + ".96" << true << "1" + digits(35, '0');
        // Rounding up to 10^36 leaves no place to carry into: out of range, as 10^36 is.
        QTest::newRow("36 nines and a half") << digits(36) + ".5" << false << "";
        QTest::newRow("minus 36 nines and a half") << "-" + digits(36) + ".5" << false << "";
        QTest::newRow("36 nines and more places") << digits(36) + ".9999" << false << "";
        // With no room for places, .49 rounds down and the 36 nines stay in range, unlike .5
        // above.
        QTest::newRow("36 nines and under a half") << digits(36) + ".49" << true << digits(36);
    }
    void parsing()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, expected);
        const auto d = Decimal::parse(text);
        QCOMPARE(bool(d), ok);
        if (ok)
            QCOMPARE(d->toString(), expected);
    }

    void textAndComparison()
    {
        // raw takes the mantissa and the scale. The whole part of -50 / 100 is 0, so the minus
        // sign has to be written separately from it.
        QCOMPARE(Decimal::raw(-50, 2).toString(), QString("-0.50"));
        QCOMPARE(Decimal::raw(0, 2).toString(), QString("0.00"));
        QCOMPARE(D("1.25").toString(1), QString("1.3"));
        QCOMPARE(D("-1.25").toString(1), QString("-1.3"));
        QCOMPARE(D("0.1") + D("0.2"), D("0.3"));
        QCOMPARE(D("1.50"), D("1.5"));
        // Comparing values of very different size and scale never overflows.
        const Decimal big = *Decimal::parse(digits(35));
        // Bringing both values to 18 places would need 53 digits for the larger one, more than 128
        // bits hold.
        const Decimal tiny = D("0.000000000000000001");
        QVERIFY(big > tiny);
        QVERIFY(-big < tiny);
        QVERIFY(-big < -tiny);
        QVERIFY(D("-0.5") < D("-0.25"));
        QVERIFY(D("2.000000000000000001") > D("2"));
        QCOMPARE(Decimal::fromDouble(0.1, 6), D("0.1"));
        // A whole double beyond 20 digits keeps its digits (2^100).
        QCOMPARE(Decimal::fromDouble(std::ldexp(1.0, 100), 0).toString(), QString("1267650600228229401496703205376"));
        // Starts as true so that the check passes only if fromVariant itself clears the flag.
        bool ok = true;
        Decimal::fromVariant(QString("abc"), &ok);
        QVERIFY(!ok);
    }

    // Order of two values as their exact numbers: of one scale, of two scales with
    // mantissas on both sides of 2^63, of 36 digits, and of other signs.
    void comparison_data()
    {
        QTest::addColumn<Decimal>("a");
        QTest::addColumn<Decimal>("b");
        QTest::addColumn<int>("order");
        // 2^63 - 1 is the largest 64-bit mantissa; the rows built from it lie on either side of
        // that border.
        const qint64 top = std::numeric_limits<qint64>::max();
        QTest::newRow("one scale") << D("8888.00") << D("8888.01") << -1;
        QTest::newRow("one scale, equal") << D("-810981.55") << D("-810981.55") << 0;
        QTest::newRow("two scales, equal") << D("802971.84") << D("802971.840000") << 0;
        QTest::newRow("two scales, negative") << D("-1.5") << D("-1.49") << -1;
        QTest::newRow("2^63-1 at 0 against at 18") << Decimal::raw(top, 0) << Decimal::raw(top, 18) << 1;
        QTest::newRow("2^63-1 at 18 widened") << Decimal::raw(top, 18) << D("9.223372036854775807") << 0;
        // The cast comes before the + 1, because adding in qint64 would overflow. At scale 18 the
        // value is only about 9.22, hence the smaller one.
        QTest::newRow("2^63 at 18 against 2^63-1 at 0") << Decimal::raw(__int128(top) + 1, 18) << Decimal::raw(top, 0) << -1;
        // The right side has a mantissa beyond 64 bits yet is worth only about 9223.37, so the
        // larger mantissa must not win.
        QTest::newRow("2^63 at 0 against 9.2e18 at 18") << Decimal::raw(__int128(top) + 1, 0)
                                                          << Decimal::raw(__int128(top) * 1000, 18) << 1;
        QTest::newRow("36 digits, two scales") << *Decimal::parse(digits(36)) << *Decimal::parse(digits(18) + "." + digits(18))
                                               << 1;
        QTest::newRow("36 digits, one scale") << *Decimal::parse("-" + digits(36)) << *Decimal::parse("-" + digits(35) + "8")
                                              << -1;
        QTest::newRow("zero against negative tiny") << D("0") << D("-0.000000000000000001") << 1;
    }
    void comparison()
    {
        QFETCH(Decimal, a);
        QFETCH(Decimal, b);
        QFETCH(int, order);
        QCOMPARE(a.compare(b), order);
        // Swapping the operands must flip the sign, which also runs each row with the scales the
        // other way round.
        QCOMPARE(b.compare(a), -order);
        QCOMPARE(a == b, order == 0);
    }

    // A double becomes the shortest decimal that reads back as the same double,
    // rounded once to the scale asked for.
    void fromDoubleShortest_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("799565.81 at 10 places") << 799565.81 << 10 << "799565.81";
        // The double nearest 0.1 is about 0.1000000000000000055, so rounding its binary value at
        // 18 places would end in a 6.
        QTest::newRow("0.1 at 18 places") << 0.1 << 18 << "0.1";
        // The stored double is just under 1.005; going through its shortest text restores the tie,
        // which then rounds up.
        QTest::newRow("1.005 rounds as typed") << 1.005 << 2 << "1.01";
        QTest::newRow("2.675 rounds as typed") << 2.675 << 2 << "2.68";
        QTest::newRow("negative") << -12345678.905 << 2 << "-12345678.91";
        QTest::newRow("third at 4") << 1.0 / 3 << 4 << "0.3333";
    }
    void fromDoubleShortest()
    {
        QFETCH(double, value);
        QFETCH(int, scale);
        QFETCH(QString, expected);
        const Decimal want = *Decimal::parse(expected);
        QCOMPARE(Decimal::fromDouble(value, scale), want);
        // The text check requires the full scale as well: 0.1 at 18 places must print 18 decimals.
        QCOMPARE(Decimal::fromDouble(value, scale).toString(), want.rounded(scale).toString());
    }
    // No scale is given here, and the text must come back without padding zeros.
    void fromVariantOfDouble() { QCOMPARE(Decimal::fromVariant(799565.81).toString(), QString("799565.81")); }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included after it,
// as the last line does.
VELMORA_TEST_MAIN(TestDecimal)
#include "tst_decimal.moc"
