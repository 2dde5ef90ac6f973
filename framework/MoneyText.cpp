/*
 * Converts typed money text to exact Decimals and back to grouped or Chinese capital text, with
 * helpers for dates, line wrapping, record ids and delimited text. Typed text has its "￥", commas
 * and exponent resolved before it is parsed, and unreadable text ends as zero. Display rounds
 * first and groups the digits after. The capital text starts from StrToMoney and joins groups of
 * four integer digits to a 角 and 分 part. SelectDateDialog gives an empty string until
 * SetDatePickerHook has installed a picker.
 */
#include "MoneyText.h"
#include "NumberFormats.h"

#include "Dataset.h"
#include "Field.h"
#include "KQFun.h"

#include <QRegularExpression>

namespace velmora {
namespace {

const QString kYen = QStringLiteral("￥");

// Rounded half away from zero to at most `places` places; never widened, so that
// no amount, however large, overflows here.
Decimal atMostPlaces(const Decimal &v, int places)
{
    return v.scale() > places ? v.rounded(places, Decimal::Round::HalfUp) : v;
}

// "1.5e3" written out as "1500": the mantissa's point moved by the exponent.
QString withoutExponent(const QString &text)
{
    // Six exponent digits at most, so that toInt below cannot overflow; text with a longer
    // exponent does not match and goes back unchanged.
    static const QRegularExpression re(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?[eE]([+-]?\\d{1,6})$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return text;
    const QString whole = m.captured(2);
    const QString digits = whole + m.captured(3);
    if (digits.isEmpty())
        return QString(); // no digits: does not convert
    const int exp = m.captured(4).toInt();
    if (exp > 60)
        return QString(); // beyond any amount we hold: does not convert
    if (exp < -60)
        return QStringLiteral("0");
    // Where the point lands, counted from the left of `digits`. "1.5e3" gives 1 + 3 = 4, so "15"
    // gets two zeros; "1.5e-3" gives -2 and becomes "0.0015"; "12.5e-1" gives 1 and becomes
    // "1.25".
    const int point = int(whole.size()) + exp;
    QString plain;
    if (point <= 0)
        plain = QStringLiteral("0.") + QString(-point, QLatin1Char('0')) + digits;
    else if (point >= digits.size())
        plain = digits + QString(point - digits.size(), QLatin1Char('0'));
    else
        plain = digits.left(point) + QLatin1Char('.') + digits.mid(point);
    return m.captured(1) + plain;
}

// "###,###.####": thousands separators, the places without trailing zeros, a "0"
// before the point of amounts under one yuan (also negative ones), '' for zero.
QString groupedText(const Decimal &value)
{
    if (value.isZero())
        return QString();
    const QString plain = value.abs().normalized().toString();
    const int dot = plain.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? plain : plain.left(dot);
    const QString places = dot < 0 ? QString() : plain.mid(dot + 1);
    QString grouped;
    for (int i = 0; i < whole.size(); ++i) {
        // A comma goes in where a multiple of three digits is still to come: "1234567" gets one at
        // i = 1 and one at i = 4. The test on i keeps "123456" from starting with one.
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += QLatin1Char(',');
        grouped += whole[i];
    }
    QString text = value.isNegative() ? QStringLiteral("-") + grouped : grouped;
    if (!places.isEmpty())
        text += QLatin1Char('.') + places;
    return text;
}

QString ChineseDigitName(QChar digit)
{
    static const QString names = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    const int d = digit.unicode() - '0';
    return d >= 0 && d <= 9 ? QString(names[d]) : QString();
}

// Up to four digits: each non-zero digit with its unit, one "零" for a run of zeros
// before a non-zero digit (also leading ones), nothing for trailing zeros.
QString FourDigitsToCapital(const QString &digits)
{
    // Indexed by the distance from the last digit, so more than four digits would read past the
    // end.
    static const QString units[4] = {QString(), QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("仟")};
    QString text;
    bool pendingZero = false;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        if (digits[i] == QLatin1Char('0')) {
            pendingZero = true;
            continue;
        }
        // Zeros are held back until a non-zero digit follows: "1005" gives 壹仟零伍, while the zeros
        // of "1500" are never written.
        if (pendingZero)
            text += QStringLiteral("零");
        pendingZero = false;
        text += ChineseDigitName(digits[i]) + units[n - 1 - i];
    }
    return text;
}

// Cuts the digits into fours from the right: "123456" gives 壹拾贰万叁仟肆佰伍拾陆, and "0" gives empty text.
// MoneyToChineseCapital passes at most 12 digits, which keeps the leftmost group within what
// FourDigitsToCapital can take.
QString IntegerToCapital(const QString &digits)
{
    const int n = int(digits.size());
    if (n <= 4)
        return FourDigitsToCapital(digits);
    if (n <= 8)
        return FourDigitsToCapital(digits.left(n - 4)) + QStringLiteral("万") + FourDigitsToCapital(digits.right(4));
    const QString middle = digits.mid(n - 8, 4);
    QString text = FourDigitsToCapital(digits.left(n - 8)) + QStringLiteral("亿");
    // An all-zero middle group must not leave a 万 of its own: "100000001" reads 壹亿零壹.
    if (middle != QLatin1String("0000"))
        text += FourDigitsToCapital(middle) + QStringLiteral("万");
    return text + FourDigitsToCapital(digits.right(4));
}

// ".xy": x 角 and y 分.
QString FractionToCapital(const QString &fraction)
{
    // Index 0 is the point itself. ".05" gives 零伍分, ".50" gives 伍角 and ".00" gives nothing.
    const QChar x = fraction.size() > 1 ? fraction[1] : QLatin1Char('0');
    const QChar y = fraction.size() > 2 ? fraction[2] : QLatin1Char('0');
    const bool x0 = x == QLatin1Char('0');
    const bool y0 = y == QLatin1Char('0');
    if (x0 && y0)
        return QString();
    if (x0)
        return QStringLiteral("零") + ChineseDigitName(y) + QStringLiteral("分");
    if (y0)
        return ChineseDigitName(x) + QStringLiteral("角");
    return ChineseDigitName(x) + QStringLiteral("角") + ChineseDigitName(y) + QStringLiteral("分");
}

DatePickerHook &datePickerHook()
{
    static DatePickerHook hook;
    return hook;
}

} // namespace

Decimal StrToMoney(const QString &s)
{
    QString text = asciiNumberText(s);
    const int yen = text.indexOf(kYen);
    if (yen >= 0) {
        // A sign just before the "￥" ("-￥5") belongs to the amount.
        const QString before = text.left(yen).trimmed();
        const QChar sign = before.isEmpty() ? QChar() : before.back();
        text = text.mid(yen + kYen.size()).trimmed();
        if (sign == QLatin1Char('-') || sign == QLatin1Char('+'))
            text.prepend(sign);
    }
    text = text.trimmed();
    text.remove(QLatin1Char(','));
    text = text.trimmed();
    if (text.isEmpty())
        return Decimal();
    const auto value = Decimal::parse(withoutExponent(text));
    return value ? *value : Decimal();
}

QString FormatMoneyText(int decimals, bool withYen, const Decimal &value)
{
    int dec = decimals < 0 ? 0 : decimals;
    if (dec >= 5 && dec != 10)
        dec = 4;
    const bool padded = dec != 0 && dec != 10;
    QString text = groupedText(RoundMoney(dec == 10 ? 2 : dec, kRoundOrdinary, value));
    // Zeros are appended in excess and then cut: 12.5 at two places goes from "12.5" to "12.50000"
    // to "12.50". The rounding has to come before this, because the cut simply drops digits.
    if (padded) {
        if (text.isEmpty())
            text = QStringLiteral("0.0000");
        else if (!text.contains(QLatin1Char('.')))
            text += QStringLiteral(".0000");
        else
            text += QStringLiteral("0000");
        text = text.left(text.indexOf(QLatin1Char('.')) + 1 + dec);
    } else if (text.isEmpty()) {
        return withYen ? kYen + QStringLiteral("0.00") : QStringLiteral("0");
    }
    return withYen ? kYen + text.trimmed() : text;
}

QString MoneyToChineseCapital(const QString &amountText)
{
    QString text = amountText.trimmed();
    bool minus = false;
    if (text.startsWith(QLatin1Char('-'))) {
        minus = true;
        text = text.mid(1);
    }
    Decimal amount = atMostPlaces(StrToMoney(text.isEmpty() ? QStringLiteral("0") : text), 2);
    if (minus)
        amount = -amount;
    const QString plain = amount.abs().toString(2);
    const int dot = plain.indexOf(QLatin1Char('.'));
    const QString whole = plain.left(dot);
    const QString fraction = plain.mid(dot);

    QString res = amount.isNegative() ? QStringLiteral("负") : QString();
    if (whole.size() >= 13)
        ShowPromptMsg(QStringLiteral("所处理数据超出范围!"));
    else
        res += IntegerToCapital(whole);
    // A zero amount skips this step and gives empty text. 整 closes an amount without 分: 5 gives
    // 伍元整, 5.5 gives 伍元伍角整, 5.05 gives 伍元零伍分. 0.5 reads 元伍角整 at first and loses the 元 below.
    if (whole != QLatin1String("0") || fraction != QLatin1String(".00")) {
        res += QStringLiteral("元") + FractionToCapital(fraction);
        if (!res.contains(QStringLiteral("分")))
            res += QStringLiteral("整");
    }
    // Amounts under one yuan have no "元" of their own, with or without the sign.
    if (res.startsWith(QStringLiteral("元")))
        res.remove(0, 1);
    else if (res.startsWith(QStringLiteral("负元")))
        res.remove(1, 1);
    return res;
}

QDate DateFromText(const QString &s)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,4})-(\\d{1,2})-(\\d{1,2})\\s*$"));
    const auto m = re.match(s);
    if (!m.hasMatch())
        return QDate();
    int year = m.captured(1).toInt();
    if (m.captured(1).size() <= 2) {
        // Two-digit years fall in the 100 years that end 30 years from now.
        const int threshold = QDate::currentDate().year() - 70;
        // Lifts the year into the threshold's century, then one further if it falls short. With
        // 2025 as the current year the threshold is 1955: 60 becomes 1960, while 30 becomes 1930
        // and then 2030.
        year += threshold / 100 * 100;
        if (year < threshold)
            year += 100;
    }
    return QDate(year, m.captured(2).toInt(), m.captured(3).toInt());
}

bool CheckDateText(const QString &s, const QString &caption)
{
    if (s.isEmpty())
        return false;
    // Ten characters leave room only for a four-digit year with two-digit month and day, so
    // "2000-9-18" is refused although DateFromText reads it.
    if (DateFromText(s).isValid() && s.trimmed().size() == 10)
        return true;
    ShowPromptMsg(QStringLiteral("错误的") + caption + QStringLiteral(",正确的") + caption +
                  QStringLiteral("格式是:\"2000-09-18\" "));
    return false;
}

void SetDatePickerHook(DatePickerHook hook) { datePickerHook() = std::move(hook); }

QString SelectDateDialog(const QString &current, const QString &defaultDate)
{
    QString cur = current;
    const int colon = cur.indexOf(QLatin1Char(':'));
    // Steps back over two hour characters: "2024-05-06 08:30" has its colon at 13 and keeps 11
    // characters, the last a blank that trimmed() removes. With a one-digit hour the blank is
    // dropped in its place.
    if (colon >= 0) // a date with a time: the date before it
        cur = cur.left(qMax(0, colon - 2)).trimmed();
    QDate start = DateFromText(cur.isEmpty() ? defaultDate : cur);
    if (!start.isValid())
        start = QDate::currentDate();
    const DatePickerHook &hook = datePickerHook();
    if (!hook)
        return QString();
    const std::optional<QDate> chosen = hook(start);
    return chosen && chosen->isValid() ? chosen->toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString WrapText(const QString &s, int width)
{
    // A non-ASCII character counts two, so a narrower line could never hold one.
    const int limit = qMax(width, 2);
    QString out;
    int lineBytes = 0;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('\n')) {
            out += c;
            lineBytes = 0;
            continue;
        }
        if (c == QLatin1Char('\r')) {
            out += c;
            continue;
        }
        const int bytes = c.unicode() < 0x80 ? 1 : 2;
        // The first test prevents a break on a line that is still empty. At width 4, "ab中c" breaks
        // before the "c", as 1 + 1 + 2 already fills the line.
        if (lineBytes > 0 && lineBytes + bytes > limit) {
            out += QStringLiteral("\r\n");
            lineBytes = 0;
        }
        out += c;
        if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            out += s[++i]; // one character in two code units: never apart
        lineBytes += bytes;
    }
    return out;
}

QString MoneyDisplayText(const Decimal &value)
{
    return FormatNumberText(value, NumberDisplayFormat(NumberKind::Money, 2));
}

void ShowAsMoney(Dataset *dataset, const QStringList &columns)
{
    if (!dataset)
        return;
    for (const QString &c : columns)
        if (Field *f = dataset->findField(c)) {
            const QString kindFormat = NumberDisplayFormatOf(f);
            f->setDisplayFormat(kindFormat.isEmpty() ? kMoneyDisplayFormat : kindFormat);
            f->setEditFormat(QStringLiteral("######.##"));
        }
}

QString SuffixedRecordId(const QString &generated, int counter, int width)
{
    const int room = width - int(generated.size());
    // Without room every counter gives the same text; freeStampId watches for that and ends its
    // run.
    if (room <= 0)
        return generated.left(width);
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // How many suffixes of each sort fit: two characters of room give 100 decimal and 26 * 36 =
    // 936 lettered ones. The bounds at 2^40 end the multiplying before a wide column could
    // overflow qint64.
    qint64 decimal = 1, lettered = 26;
    for (int i = 0; i < room && decimal < (qint64(1) << 40); ++i)
        decimal *= 10;
    for (int i = 1; i < room && lettered < (qint64(1) << 40); ++i)
        lettered *= 36;
    qint64 n = qint64(counter) % (decimal + lettered);
    if (n < decimal)
        return generated + QString::number(n);
    n -= decimal;
    QString suffix;
    for (int i = 1; i < room; ++i) {
        suffix.prepend(QLatin1Char(digits[n % 36]));
        n /= 36;
    }
    // The leading letter keeps these apart from the decimal suffixes. With two characters of room,
    // counter 100 gives "A0", 135 gives "AZ" and 136 gives "B0".
    return generated + QLatin1Char(digits[10 + n % 26]) + suffix;
}

QString RightZeroPad(const QString &s, int n)
{
    if (n <= 0)
        return QString();
    // "7" at 3 gives "007", and "12345" at 3 keeps only "345". There are just nine zeros to draw
    // on, so a large n can return fewer than n characters.
    return (QStringLiteral("000000000") + s).right(n);
}

QString GetDelimitedItem(const QString &s, const QString &delim, int index)
{
    if (delim.isEmpty())
        return index == -1 ? s : QString();
    if (index == -1) {
        const int p = s.lastIndexOf(delim);
        return p < 0 ? s : s.mid(p + delim.size());
    }
    if (index < 1)
        return QString();
    int pos = -1;
    for (int k = 0; k < index; ++k) {
        // The first search starts at 0, each later one behind the delimiter just found. In "a,b,c"
        // index 1 gives "b", 2 gives "c" and 3 an empty string; no positive index reaches the "a".
        pos = s.indexOf(delim, pos < 0 ? 0 : pos + delim.size());
        if (pos < 0)
            return QString();
    }
    const int start = pos + delim.size();
    const int next = s.indexOf(delim, start);
    return next < 0 ? s.mid(start) : s.mid(start, next - start);
}

} // namespace velmora
