#pragma once
#include "Decimal.h"

#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QTime>
#include <QVariant>
#include <cstring>
#include <vector>

namespace velmora {

// How a column of a dataset keeps its values.
enum class StoreKind : quint8 {
    Integer,  // qint64
    Decimal,  // mantissa at the column's scale
    Float,    // the double's bits
    Boolean,  // 0 or 1
    Date,     // Julian day
    DateTime, // Julian day * 86,400,000 + milliseconds of the day (local time)
    Time,     // milliseconds of the day
    Text,     // UTF-8 bytes, turned into QString only when read
    Blob,     // bytes
    Variant,  // calculated and lookup fields: any value as it was set
};

// The values of one field for every stored row: one typed array (fixed-width
// values, or bytes with end offsets), a state per row, and beside them whatever
// the array cannot hold exactly (a value of another type, a mantissa beyond 64
// bits, a date-time that is not local time), kept as given. Rows are only appended.
class DatasetColumn {
public:
    enum State : quint8 { Value, Null, Other };

    DatasetColumn() = default;
    DatasetColumn(StoreKind kind, int scale) : m_kind(kind), m_scale(scale) {}

    StoreKind kind() const { return m_kind; }
    int scale() const { return m_scale; }
    quint32 size() const { return quint32(m_state.size()); }
    void reserve(size_t rows, size_t bytesPerRow = 0);

    // Appending one value.
    void appendNull();
    void appendFixed(qint64 v)
    {
        m_state.push_back(Value);
        m_fixed.push_back(v);
    }
    void appendDecimal(const Decimal &d);
    void appendFloat(double d)
    {
        qint64 bits;
        std::memcpy(&bits, &d, sizeof bits);
        appendFixed(bits);
    }
    void appendBytes(const char *p, size_t n);
    // Any value: in the typed array when it is of the column's own type, else kept as it is.
    void append(const QVariant &v);
    // Calculated and lookup columns are written in place.
    void setVariant(quint32 row, const QVariant &v);

    // Reading.
    State state(quint32 row) const { return row < m_state.size() ? State(m_state[row]) : Null; }
    bool isNull(quint32 row) const { return state(row) == Null; }
    qint64 fixed(quint32 row) const { return m_fixed[row]; }
    double floatAt(quint32 row) const
    {
        double d;
        const qint64 bits = m_fixed[row];
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    QByteArrayView bytes(quint32 row) const
    {
        const quint32 start = row ? m_ends[row - 1] : 0;
        return QByteArrayView(m_bytes.data() + start, qsizetype(m_ends[row] - start));
    }
    const QVariant &other(quint32 row) const;
    QVariant variant(quint32 row) const; // the value as its QVariant (null: an invalid QVariant)

private:
    void appendOther(const QVariant &v);
    void appendState(State s);

    StoreKind m_kind = StoreKind::Variant;
    int m_scale = 0;
    std::vector<quint8> m_state;
    std::vector<qint64> m_fixed;     // fixed-width kinds
    std::vector<quint32> m_ends;     // Text, Blob: where each row's bytes end
    std::vector<char> m_bytes;       // Text, Blob
    std::vector<QVariant> m_variants; // Variant
    QHash<quint32, QVariant> m_other;
};

// Stored UTF-8 as text (an empty text stays an empty, not a null, QString).
inline QString utf8Text(QByteArrayView b)
{
    return b.isEmpty() ? QStringLiteral("") : QString::fromUtf8(b.data(), b.size());
}

// Helpers of the stored forms of dates and times.
inline qint64 packDateTime(const QDate &d, const QTime &t)
{
    return d.toJulianDay() * 86400000 + t.msecsSinceStartOfDay();
}
inline QDate packedDate(qint64 v) { return QDate::fromJulianDay(v >= 0 ? v / 86400000 : (v - 86399999) / 86400000); }
inline QTime packedTime(qint64 v)
{
    const qint64 ms = v % 86400000;
    return QTime::fromMSecsSinceStartOfDay(int(ms < 0 ? ms + 86400000 : ms));
}

} // namespace velmora
