#pragma once
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>
#include <stdexcept>

namespace velmora {

// Thrown when a result would not fit: every mantissa keeps at most 36 digits, so
// that each value prints and parses back unchanged.
class DecimalOverflow : public std::overflow_error {
public:
    DecimalOverflow() : std::overflow_error("decimal overflow") {}
};

// Exact decimal number: a 128-bit integer mantissa and a decimal scale.
// Money, areas, prices and rates are kept in it so that rounding gives the
// figures users see on paper.
class Decimal {
public:
    enum class Round {
        HalfUp,     // half away from zero
        HalfDown,   // half toward zero (a 5 in the first dropped place is dropped)
        Truncate,   // toward zero
        Up,         // away from zero
    };
    static constexpr int kMaxScale = 18;

    Decimal() = default;
    Decimal(long long v) { set(v); }
    Decimal(int v) { set(v); }

    // Plain "-12.345" form, blanks trimmed; nullopt for anything else or a value of
    // more than 36 digits before the point. Places beyond what the mantissa keeps (at most
    // kMaxScale) are rounded half up into the last kept place; a value that rounds up to
    // 10^36 is out of range like 10^36 itself.
    static std::optional<Decimal> parse(const QString &text);
    static std::optional<Decimal> parse(QLatin1StringView text); // the same, of ASCII text
    static Decimal fromDouble(double d, int scale = 6);
    static Decimal fromVariant(const QVariant &v, bool *ok = nullptr);
    static Decimal raw(__int128 mantissa, int scale);

    QString toString() const;             // shortest: trailing zeros beyond the scale kept as stored
    // toString()'s text in ASCII into `out` (kTextSpace bytes at least); its length.
    static constexpr int kTextSpace = 64;
    qsizetype writeText(char *out) const;
    QString toString(int scale) const;    // rounded half up to exactly `scale` places (padding never overflows)
    double toDouble() const;
    long long toLongLong() const;         // truncated toward zero
    QVariant toVariant() const { return QVariant::fromValue(*this); }

    int scale() const { return m_scale; }
    __int128 mantissa() const { return value(); }
    bool isZero() const { return m_lo == 0 && m_hi == 0; }
    bool isNegative() const { return m_hi < 0; }
    int sign() const { return m_hi < 0 ? -1 : (isZero() ? 0 : 1); }

    // To `scale` places (0..kMaxScale); widening a huge value throws DecimalOverflow.
    Decimal rounded(int scale, Round mode = Round::HalfUp) const;
    Decimal withScale(int scale) const { return rounded(scale); }
    Decimal normalized() const; // trailing zeros removed
    Decimal abs() const { return isNegative() ? -*this : *this; }

    // Arithmetic throws DecimalOverflow when the exact result does not fit.
    Decimal operator-() const { Decimal d = *this; d.set(-value()); return d; }
    Decimal operator+(const Decimal &o) const;
    Decimal operator-(const Decimal &o) const { return *this + (-o); }
    Decimal operator*(const Decimal &o) const;
    Decimal &operator+=(const Decimal &o) { return *this = *this + o; }
    Decimal &operator-=(const Decimal &o) { return *this = *this - o; }
    Decimal &operator*=(const Decimal &o) { return *this = *this * o; }
    // Quotient rounded half up to `scale` places; nullopt when dividing by zero.
    std::optional<Decimal> divided(const Decimal &o, int scale, Round mode = Round::HalfUp) const;

    int compare(const Decimal &o) const;
    bool operator==(const Decimal &o) const { return compare(o) == 0; }
    bool operator!=(const Decimal &o) const { return compare(o) != 0; }
    bool operator<(const Decimal &o) const { return compare(o) < 0; }
    bool operator<=(const Decimal &o) const { return compare(o) <= 0; }
    bool operator>(const Decimal &o) const { return compare(o) > 0; }
    bool operator>=(const Decimal &o) const { return compare(o) >= 0; }

private:
    __int128 value() const { return __int128(static_cast<unsigned __int128>(quint64(m_hi)) << 64 | m_lo); }
    void set(__int128 v)
    {
        m_lo = quint64(static_cast<unsigned __int128>(v));
        m_hi = qint64(v >> 64);
    }

    // The mantissa in two halves: 8-byte aligned and 24 bytes in all, so that a
    // QVariant holds a Decimal in place rather than on the heap.
    quint64 m_lo = 0;
    qint64 m_hi = 0;
    int m_scale = 0;
};

// Number text as an input method's full-width mode types it ("１２３", "－", "＋",
// "．", "，") in its ASCII forms; every other character is kept.
QChar asciiNumberChar(QChar c);
QString asciiNumberText(const QString &text);

} // namespace velmora

Q_DECLARE_TYPEINFO(velmora::Decimal, Q_RELOCATABLE_TYPE);
Q_DECLARE_METATYPE(velmora::Decimal)
static_assert(QVariant::Private::CanUseInternalSpace<velmora::Decimal>, "a Decimal fits a QVariant's own storage");
