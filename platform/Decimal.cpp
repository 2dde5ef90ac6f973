/*
 * Does exact decimal arithmetic on a 128-bit mantissa and a count of decimal places. Text and
 * doubles come in through parseDecimal(), which answers nullopt for what it cannot hold, while the
 * operators throw DecimalOverflow. They build their results with raw(), which checks nothing, so
 * each operator must test the 36-digit limit itself. Sums and comparisons first bring both
 * mantissas to one scale, and products and quotients are worked out with more places and then cut
 * back by rounded(). Values are returned as new objects; the operands stay unchanged.
 */
#include "Decimal.h"

#include <charconv>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace velmora {
namespace {

__int128 pow10i(int n)
{
    __int128 r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

// Largest magnitude we accept: 38 digits would overflow some products; keep 36.
const __int128 kLimit = pow10i(36);

__int128 fitting(__int128 v)
{
    if (v >= kLimit || v <= -kLimit)
        throw DecimalOverflow();
    return v;
}

// Catches a product that leaves 128 bits and nothing less; the 36-digit limit is left to
// fitting(), so an intermediate may be larger than a result.
__int128 mulChecked(__int128 a, __int128 b)
{
    __int128 r;
    if (__builtin_mul_overflow(a, b, &r))
        throw DecimalOverflow();
    return r;
}

__int128 addChecked(__int128 a, __int128 b)
{
    __int128 r;
    if (__builtin_add_overflow(a, b, &r))
        throw DecimalOverflow();
    return r;
}

__int128 absOf(__int128 v) { return v < 0 ? -v : v; }

} // namespace

// Neither the 36-digit limit nor kMaxScale is checked here, which lets operator*() and divided()
// hold a wider intermediate until they have rounded it.
Decimal Decimal::raw(__int128 mantissa, int scale)
{
    Decimal d;
    d.set(mantissa);
    d.m_scale = scale;
    return d;
}

namespace {

template <typename View>
std::optional<Decimal> parseDecimal(View text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    int i = 0;
    bool neg = false;
    if (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')) {
        neg = text[0] == QLatin1Char('-');
        ++i;
    }
    __int128 v = 0;
    int scale = 0;
    bool point = false;
    int digits = 0;
    int firstDropped = -1; // the first place we could not keep, for rounding
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('.')) {
            if (point)
                return std::nullopt;
            point = true;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        const int digit = c.unicode() - '0';
        ++digits;
        if (point) {
            // After one dropped place the later ones are dropped too, but the loop goes on so that
            // a stray character still refuses the text.
            if (firstDropped >= 0)
                continue;
            // v is below 10^36 here, so v * 10 + digit fits 128 bits and can be tested before it
            // is taken.
            if (scale >= Decimal::kMaxScale || v * 10 + digit >= kLimit) {
                firstDropped = digit; // further places are below what we keep
                continue;
            }
            ++scale;
        }
        v = v * 10 + digit;
        if (v >= kLimit)
            return std::nullopt;
    }
    if (digits == 0)
        return std::nullopt;
    if (firstDropped >= 5) {
        ++v;
        if (v >= kLimit) { // 99...9 carried over: one place fewer holds it, if there is a place
            if (scale == 0)
                return std::nullopt;
            // 35 nines, a point and then 99: the second place is dropped, the carry makes v 10^36
            // at scale 1, and this turns it into 10^35 at scale 0.
            v /= 10;
            --scale;
        }
    }
    return Decimal::raw(neg ? -v : v, scale);
}

} // namespace

std::optional<Decimal> Decimal::parse(const QString &text) { return parseDecimal(QStringView(text)); }

std::optional<Decimal> Decimal::parse(QLatin1StringView text) { return parseDecimal(text); }

Decimal Decimal::fromDouble(double d, int scale)
{
    if (!std::isfinite(d))
        return {};
    // Through the shortest text that reads back as the same double, then rounded:
    // 799565.81 is 799565.81 at any scale, never the binary value's 799565.8100000001.
    char buf[400];
    // Fixed form because parse() knows no exponent; no finite double has a shortest text that
    // fills the buffer.
    const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
    if (r.ec != std::errc())
        return {};
    const auto p = parse(QLatin1StringView(buf, r.ptr - buf));
    return p ? p->rounded(scale) : Decimal();
}

// A null or invalid variant counts as zero with ok true; ok becomes false when the value's text
// does not parse.
Decimal Decimal::fromVariant(const QVariant &v, bool *ok)
{
    if (ok)
        *ok = true;
    if (!v.isValid() || v.isNull())
        return {};
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>();
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return Decimal(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        // Taken at 18 places and then stripped, so 0.1 ends with scale 1 and not with seventeen
        // zeros behind it.
        return fromDouble(v.toDouble(), kMaxScale).normalized();
    default: {
        const auto p = parse(v.toString());
        if (p)
            return *p;
        if (ok)
            *ok = false;
        return {};
    }
    }
}

qsizetype Decimal::writeText(char *out) const
{
    const __int128 v = value();
    unsigned __int128 a = v < 0 ? -static_cast<unsigned __int128>(v) : static_cast<unsigned __int128>(v);
    // Digits from the last, into a buffer that holds the largest value, its point and sign.
    char buf[64];
    char *const end = buf + sizeof buf;
    char *p = end;
    // Division in 64 bits is much cheaper than in 128, so a magnitude that fits takes this loop.
    // Both loops write one digit even for zero.
    if ((a >> 64) == 0) {
        quint64 u = quint64(a);
        do {
            *--p = char('0' + int(u % 10));
            u /= 10;
        } while (u);
    } else {
        do {
            *--p = char('0' + int(a % 10));
            a /= 10;
        } while (a);
    }
    // Pads until a digit stands before the point: mantissa 5 at scale 3 becomes 0005 and is
    // written 0.005.
    while (end - p <= m_scale)
        *--p = '0';
    char *o = out;
    if (v < 0)
        *o++ = '-';
    const qsizetype whole = (end - p) - m_scale;
    std::memcpy(o, p, size_t(whole));
    o += whole;
    if (m_scale > 0) {
        *o++ = '.';
        std::memcpy(o, p + whole, size_t(m_scale));
        o += m_scale;
    }
    return o - out;
}

QString Decimal::toString() const
{
    char out[kTextSpace];
    return QString::fromLatin1(out, writeText(out));
}

QString Decimal::toString(int scale) const
{
    scale = std::clamp(scale, 0, kMaxScale);
    if (scale <= m_scale)
        return rounded(scale).toString();
    // Widening only appends zeros: done on the text so that no value can overflow.
    QString text = toString();
    if (m_scale == 0)
        text += QLatin1Char('.');
    text += QString(scale - m_scale, QLatin1Char('0'));
    return text;
}

// Going through the text rounds once, to the nearest double; converting the mantissa and then
// dividing could round twice.
double Decimal::toDouble() const { return toString().toDouble(); }

long long Decimal::toLongLong() const { return static_cast<long long>(value() / pow10i(m_scale)); }

Decimal Decimal::rounded(int scale, Round mode) const
{
    if (scale < 0)
        scale = 0;
    if (scale > kMaxScale)
        scale = kMaxScale;
    if (scale >= m_scale)
        return raw(fitting(mulChecked(value(), pow10i(scale - m_scale))), scale);
    // The magnitude is rounded and the sign put back, so both signs behave alike. -2.345 to 2
    // places has q 234 and r 5: HalfUp and Up give -2.35, HalfDown and Truncate -2.34.
    const __int128 div = pow10i(m_scale - scale);
    const bool neg = value() < 0;
    const __int128 a = neg ? -value() : value();
    __int128 q = a / div;
    const __int128 r = a % div;
    switch (mode) {
    case Round::HalfUp:
        if (r * 2 >= div)
            ++q;
        break;
    case Round::HalfDown:
        if (r * 2 > div)
            ++q;
        break;
    case Round::Truncate:
        break;
    case Round::Up:
        if (r != 0)
            ++q;
        break;
    }
    return raw(neg ? -q : q, scale);
}

Decimal Decimal::normalized() const
{
    Decimal d = *this;
    __int128 v = value();
    while (d.m_scale > 0 && v % 10 == 0) {
        v /= 10;
        --d.m_scale;
    }
    d.set(v);
    return d;
}

// The sum keeps the larger scale of the two: 1.5 + 2.25 adds 150 and 225 and gives 375 at scale 2.
Decimal Decimal::operator+(const Decimal &o) const
{
    const int s = std::max(m_scale, o.m_scale);
    const __int128 a = mulChecked(value(), pow10i(s - m_scale));
    const __int128 b = mulChecked(o.value(), pow10i(s - o.m_scale));
    return raw(fitting(addChecked(a, b)), s);
}

Decimal Decimal::operator*(const Decimal &o) const
{
    __int128 p;
    int scale = m_scale + o.m_scale;
    if (__builtin_mul_overflow(value(), o.value(), &p)) {
        // Trailing zeros of the operands may be all that does not fit.
        const Decimal a = normalized();
        const Decimal b = o.normalized();
        p = mulChecked(a.value(), b.value());
        scale = a.m_scale + b.m_scale;
    }
    Decimal r = raw(p, scale);
    if (r.m_scale > kMaxScale)
        r = r.rounded(kMaxScale);
    // Tested after the rounding, so a product that passes 36 digits merely through its extra
    // places is still accepted.
    fitting(r.value());
    return r;
}

std::optional<Decimal> Decimal::divided(const Decimal &o, int scale, Round mode) const
{
    if (o.value() == 0)
        return std::nullopt;
    scale = std::clamp(scale, 0, kMaxScale);
    // a/10^sa / (b/10^sb) = a*10^(sb+scale+1-sa) / b, at scale+1 places, then rounded.
    int shift = o.m_scale + scale + 1 - m_scale;
    __int128 num = value();
    __int128 den = o.value();
    // 10 / 3 to 2 places: shift is 3, num becomes 10000 and q 3333 at scale 3. A negative shift
    // means the dividend has places to spare, so the divisor grows instead.
    if (shift >= 0)
        num = mulChecked(num, pow10i(shift));
    else
        den = mulChecked(den, pow10i(-shift));
    const __int128 q = num / den;
    const __int128 rem = num % den;
    Decimal d = raw(q, scale + 1);
    // 1001 / 2000 to 0 places gives q 5 at scale 1, which HalfDown would take for exactly 0.5 and
    // drop; as 51 at scale 2 it rounds to 1. The sign comes from the operands because q may be 0.
    if (rem != 0) // a sticky digit so that every rounding mode sees the dropped remainder
        d = raw(addChecked(mulChecked(q, 10), ((num < 0) != (den < 0)) ? -1 : 1), scale + 2);
    d = d.rounded(scale, mode);
    fitting(d.value());
    return d;
}

int Decimal::compare(const Decimal &o) const
{
    // Amounts of one scale (the common case) compare as their mantissas; small ones of
    // two scales once the smaller scale is widened, which cannot overflow below 2^63.
    const __int128 x = value(), y = o.value();
    constexpr __int128 kSmall = __int128(std::numeric_limits<qint64>::max());
    // Widening by at most 18 places keeps a small value under 10^37, well inside 128 bits. 1.5 and
    // 1.50 both become 150 and are equal.
    if (m_scale == o.m_scale || (x <= kSmall && x >= -kSmall && y <= kSmall && y >= -kSmall)) {
        const __int128 a = m_scale < o.m_scale ? x * pow10i(o.m_scale - m_scale) : x;
        const __int128 b = o.m_scale < m_scale ? y * pow10i(m_scale - o.m_scale) : y;
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    if (sign() != o.sign())
        return sign() < o.sign() ? -1 : 1;
    // Same sign: compare magnitudes by whole part, then by the places (never rescaling
    // a whole value, which could overflow).
    const __int128 a = absOf(value());
    const __int128 b = absOf(o.value());
    const __int128 ia = a / pow10i(m_scale);
    const __int128 ib = b / pow10i(o.m_scale);
    int mag = 0;
    if (ia != ib) {
        mag = ia < ib ? -1 : 1;
    } else {
        const int s = std::max(m_scale, o.m_scale);
        const __int128 fa = (a % pow10i(m_scale)) * pow10i(s - m_scale);
        const __int128 fb = (b % pow10i(o.m_scale)) * pow10i(s - o.m_scale);
        mag = fa < fb ? -1 : (fa > fb ? 1 : 0);
    }
    return sign() < 0 ? -mag : mag;
}

QChar asciiNumberChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'０' && u <= u'９')
        return QChar(char16_t(u'0' + (u - u'０')));
    switch (u) {
    case u'－':
        return QLatin1Char('-');
    case u'＋':
        return QLatin1Char('+');
    case u'．':
        return QLatin1Char('.');
    case u'，':
        return QLatin1Char(',');
    default:
        return c;
    }
}

QString asciiNumberText(const QString &text)
{
    // One character replaces one, so positions in the text stay valid. A comma may remain, which
    // Decimal::parse() refuses.
    QString out = text;
    for (QChar &c : out)
        c = asciiNumberChar(c);
    return out;
}

} // namespace velmora
