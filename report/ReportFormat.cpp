/*
 * Turns an exact decimal into display text, in the general form or by a pattern.
 * ReportFormatNumber() cuts the pattern into sections, picks one by the value as rounded to the
 * first section's places, and passes the magnitude to formatPlain() or formatScientific(), which
 * reuses formatPlain() for its mantissa. Sign and literal text are put around the digits last, so
 * the digit writers see absolute values only.
 */
#include "ReportFormat.h"

#include <QStringList>
#include <cmath>

namespace velmora {

QString ReportGeneralNumber(const Decimal &value)
{
    Decimal v = value.normalized();
    // Fifteen significant digits, as the general form of the stored numbers has.
    QString digits = v.abs().toString();
    digits.remove(QLatin1Char('.'));
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    // Only decimal places are cut; a whole number keeps its digits however long it is.
    // 12.34567890123456 has 16 digits and 14 places, so drop is 1 and it is rounded to 13 places.
    if (digits.size() > 15 && v.scale() > 0) {
        const int drop = qMin(v.scale(), int(digits.size()) - 15);
        v = v.rounded(v.scale() - drop).normalized();
    }
    return v.toString();
}

namespace {

// Splits at ';' outside quotes.
QStringList sections(const QString &pattern)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar ch : pattern) {
        if (!quote.isNull()) {
            cur += ch;
            if (ch == quote)
                quote = QChar();
        } else if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
            quote = ch;
            cur += ch;
        } else if (ch == QLatin1Char(';')) {
            out << cur;
            cur.clear();
        } else {
            cur += ch;
        }
    }
    // The last section is added even when empty, so the list has at least one entry for
    // parts.at(0). Quotes stay in the text for parse() to strip, and an unclosed quote takes in
    // the rest of the pattern, semicolons included.
    out << cur;
    return out;
}

struct Pattern {
    int intZeros = 0;       // '0' before the point
    int fracZeros = 0;      // '0' after the point
    int fracHashes = 0;     // '#' after the point
    bool grouping = false;
    bool scientific = false;
    bool expPlus = false;   // E+: the sign is always written
    int expDigits = 0;
    QString prefix, suffix; // literal text before and after the digits
    bool any = false;       // the section has any digit placeholder
};

Pattern parse(const QString &s)
{
    Pattern p;
    bool inNumber = false, afterPoint = false, done = false;
    QChar quote;
    for (int i = 0; i < s.size(); ++i) {
        const QChar ch = s.at(i);
        QString &lit = inNumber || done ? p.suffix : p.prefix;
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
            else
                lit += ch;
            continue;
        }
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
            quote = ch;
            continue;
        }
        if (!done && (ch == QLatin1Char('0') || ch == QLatin1Char('#'))) {
            if (!p.suffix.isEmpty()) { // literal text inside the digits goes after them
                p.suffix.clear();
            }
            inNumber = true;
            p.any = true;
            if (afterPoint)
                (ch == QLatin1Char('0') ? p.fracZeros : p.fracHashes)++;
            else if (ch == QLatin1Char('0'))
                p.intZeros++;
            continue;
        }
        if (!done && ch == QLatin1Char('.') && !afterPoint) {
            afterPoint = true;
            inNumber = true;
            continue;
        }
        if (!done && ch == QLatin1Char(',')) {
            p.grouping = true;
            continue;
        }
        // An E without a sign after it is plain text. 0.00E+00 gives two places, expPlus and
        // expDigits 2; i stops on the last zero because the loop steps on.
        if (!done && inNumber && (ch == QLatin1Char('E') || ch == QLatin1Char('e')) && i + 1 < s.size()
            && (s.at(i + 1) == QLatin1Char('+') || s.at(i + 1) == QLatin1Char('-'))) {
            p.scientific = true;
            p.expPlus = s.at(i + 1) == QLatin1Char('+');
            int j = i + 2;
            while (j < s.size() && s.at(j) == QLatin1Char('0'))
                ++j, ++p.expDigits;
            i = j - 1;
            done = true;
            continue;
        }
        // The first foreign character after the digits ends the number, and any later 0 or # is
        // literal. A percent sign is copied this way too, without scaling the value.
        if (inNumber)
            done = true;
        (inNumber || done ? p.suffix : p.prefix) += ch;
    }
    return p;
}

// Works from the right, so an insertion does not shift the places still to come: 1234567 becomes
// 1234,567 and then 1,234,567. Expects digits without a sign.
QString groupDigits(QString intPart)
{
    for (int i = int(intPart.size()) - 3; i > 0; i -= 3)
        intPart.insert(i, QLatin1Char(','));
    return intPart;
}

QString formatPlain(const Decimal &absValue, const Pattern &p)
{
    const int places = p.fracZeros + p.fracHashes;
    QString s = absValue.rounded(qMin(places, Decimal::kMaxScale)).toString(qMin(places, Decimal::kMaxScale));
    QString intPart = s, frac;
    if (const int dot = int(s.indexOf(QLatin1Char('.'))); dot >= 0) {
        intPart = s.left(dot);
        frac = s.mid(dot + 1);
    }
    // Optional places drop their trailing zeros.
    while (frac.size() > p.fracZeros && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    // With no 0 before the point a zero whole part vanishes: #.## writes 0.5 as .5 and 0 as empty
    // text.
    if (intPart == QLatin1String("0") && p.intZeros == 0)
        intPart.clear();
    // Padding comes before grouping, so the added zeros are grouped too: 0,000 writes 12 as 0,012.
    while (intPart.size() < p.intZeros)
        intPart.prepend(QLatin1Char('0'));
    if (p.grouping)
        intPart = groupDigits(intPart);
    return frac.isEmpty() ? intPart : intPart + QLatin1Char('.') + frac;
}

QString formatScientific(const Decimal &absValue, const Pattern &p)
{
    const int places = p.fracZeros + p.fracHashes;
    const int intDigits = qMax(1, p.intZeros);
    double v = absValue.toDouble();
    int exp = 0;
    if (v != 0) {
        // Leaves intDigits digits before the point: with 0.00E+00, 12345 gets exp 4 and mantissa
        // 1.2345, written 1.23E+04. Zero has no logarithm and keeps exponent 0.
        exp = int(std::floor(std::log10(v))) - (intDigits - 1);
        v /= std::pow(10.0, exp);
        // Rounding may carry into one more digit.
        const double scale = std::pow(10.0, places);
        // With two places 9.996 would round to 10.00, so it becomes 0.9996 with exp 1 and prints
        // 1.00E+01.
        if (std::round(v * scale) / scale >= std::pow(10.0, intDigits)) {
            v /= 10;
            ++exp;
        }
    }
    Pattern mant = p;
    mant.scientific = false;
    mant.grouping = false;
    const QString m = formatPlain(Decimal::fromDouble(v, qMin(places + 2, Decimal::kMaxScale)), mant);
    QString e = QString::number(std::abs(exp)).rightJustified(p.expDigits, QLatin1Char('0'));
    const QString sign = exp < 0 ? QStringLiteral("-") : (p.expPlus ? QStringLiteral("+") : QString());
    return m + QLatin1Char('E') + sign + e;
}

} // namespace

QString ReportFormatNumber(const Decimal &value, const QString &pattern)
{
    if (pattern.isEmpty())
        return ReportGeneralNumber(value);
    const QStringList parts = sections(pattern);
    Pattern positive = parse(parts.at(0));
    // The section is chosen by the value as it shows in the first section's places.
    const int places = positive.fracZeros + positive.fracHashes;
    const Decimal shown = value.rounded(qMin(places, Decimal::kMaxScale));
    int which = 0;
    // With 0.00;(0.00);nil, -0.004 shows as zero and takes the third section, while -5 takes the
    // second and gives (5.00). A missing or empty section falls back to the first.
    if (shown.isZero() && parts.size() >= 3 && !parts.at(2).isEmpty())
        which = 2;
    else if (value.isNegative() && !shown.isZero() && parts.size() >= 2 && !parts.at(1).isEmpty())
        which = 1;
    const Pattern p = which == 0 ? positive : parse(parts.at(which));
    if (!p.any)
        return p.prefix + p.suffix;
    const QString digits = p.scientific ? formatScientific(value.abs(), p) : formatPlain(value.abs(), p);
    // Only the first section gets an automatic minus; the second has to show the sign itself. With
    // 0.00, -0.001 prints 0.00 without a minus.
    const bool minus = which == 0 && value.isNegative() && !value.abs().rounded(qMin(p.fracZeros + p.fracHashes, Decimal::kMaxScale)).isZero();
    return (minus ? QStringLiteral("-") : QString()) + p.prefix + digits + p.suffix;
}

} // namespace velmora
