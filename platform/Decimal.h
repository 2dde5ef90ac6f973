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
    Decimal(long long v) : m_value(v) {}
    Decimal(int v) : m_value(v) {}

    // Plain "-12.345" form, blanks trimmed; nullopt for anything else or a value of
    // more than 36 digits before the point. Places beyond what the mantissa keeps (at most
    // kMaxScale) are rounded half up into the last kept place.
    static std::optional<Decimal> parse(const QString &text);
    static Decimal fromDouble(double d, int scale = 6);
    static Decimal fromVariant(const QVariant &v, bool *ok = nullptr);
    static Decimal raw(__int128 mantissa, int scale);

    QString toString() const;             // shortest: trailing zeros beyond the scale kept as stored
    QString toString(int scale) const;    // rounded half up to exactly `scale` places (padding never overflows)
    double toDouble() const;
    long long toLongLong() const;         // truncated toward zero
    QVariant toVariant() const { return QVariant::fromValue(*this); }

    int scale() const { return m_scale; }
    __int128 mantissa() const { return m_value; }
    bool isZero() const { return m_value == 0; }
    bool isNegative() const { return m_value < 0; }
    int sign() const { return m_value < 0 ? -1 : (m_value > 0 ? 1 : 0); }

    // To `scale` places (0..kMaxScale); widening a huge value throws DecimalOverflow.
    Decimal rounded(int scale, Round mode = Round::HalfUp) const;
    Decimal withScale(int scale) const { return rounded(scale); }
    Decimal normalized() const; // trailing zeros removed
    Decimal abs() const { Decimal d = *this; if (d.m_value < 0) d.m_value = -d.m_value; return d; }

    // Arithmetic throws DecimalOverflow when the exact result does not fit.
    Decimal operator-() const { Decimal d = *this; d.m_value = -d.m_value; return d; }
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
    __int128 m_value = 0;
    int m_scale = 0;
};

// Number text as an input method's full-width mode types it ("１２３", "－", "＋",
// "．", "，") in its ASCII forms; every other character is kept.
QChar asciiNumberChar(QChar c);
QString asciiNumberText(const QString &text);

} // namespace velmora

Q_DECLARE_METATYPE(velmora::Decimal)
