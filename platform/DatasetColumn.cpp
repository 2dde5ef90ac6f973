#include "DatasetColumn.h"
#include "DbError.h"

#include <limits>

namespace velmora {

namespace {

bool isFixedKind(StoreKind k) { return k != StoreKind::Text && k != StoreKind::Blob && k != StoreKind::Variant; }

} // namespace

// Every kind keeps its array in step with the states, so that a row's place is its number.
void DatasetColumn::appendState(State s)
{
    pushState(s);
    if (isFixedKind(m_kind))
        m_fixed.push_back(0);
    else if (m_kind == StoreKind::Variant)
        m_variants.emplace_back();
    else
        m_ends.push_back(m_bytes.end());
}

void DatasetColumn::appendNull() { appendState(Null); }

void DatasetColumn::appendOther(const QVariant &v)
{
    m_other.insert(size(), v);
    appendState(Other);
}

void DatasetColumn::appendDecimal(const Decimal &d)
{
    const __int128 m = d.mantissa();
    if (m_kind != StoreKind::Decimal || d.scale() != m_scale || m > std::numeric_limits<qint64>::max()
        || m < std::numeric_limits<qint64>::min()) {
        appendOther(QVariant::fromValue(d));
        return;
    }
    appendFixed(qint64(m));
}

void ByteArena::full() { throw DatasetError(QStringLiteral("The result is too large to be read")); }

// A value larger than a chunk of the arena is kept beside it.
void DatasetColumn::appendLargeBytes(const char *p, size_t n)
{
    const QByteArray b(p, qsizetype(n));
    appendOther(m_kind == StoreKind::Text ? QVariant(QString::fromUtf8(b)) : QVariant(b));
}

// The value in the form the typed array of a fixed-width kind keeps; false when it
// has another type (or, for decimals, another scale or more than 64 bits).
bool DatasetColumn::fixedForm(const QVariant &v, qint64 *out) const
{
    const int t = v.typeId();
    switch (m_kind) {
    case StoreKind::Integer:
        if (t != QMetaType::LongLong)
            return false;
        *out = v.toLongLong();
        return true;
    case StoreKind::Decimal: {
        if (v.metaType() != QMetaType::fromType<Decimal>())
            return false;
        const Decimal d = v.value<Decimal>();
        const __int128 m = d.mantissa();
        if (d.scale() != m_scale || m > std::numeric_limits<qint64>::max() || m < std::numeric_limits<qint64>::min())
            return false;
        *out = qint64(m);
        return true;
    }
    case StoreKind::Float: {
        if (t != QMetaType::Double)
            return false;
        const double d = v.toDouble();
        std::memcpy(out, &d, sizeof d);
        return true;
    }
    case StoreKind::Boolean:
        if (t != QMetaType::Bool)
            return false;
        *out = v.toBool() ? 1 : 0;
        return true;
    case StoreKind::Date:
        if (t != QMetaType::QDate || !v.toDate().isValid())
            return false;
        *out = v.toDate().toJulianDay();
        return true;
    case StoreKind::DateTime: {
        if (t != QMetaType::QDateTime)
            return false;
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid() || dt.timeSpec() != Qt::LocalTime)
            return false;
        *out = packDateTime(dt.date(), dt.time());
        return true;
    }
    case StoreKind::Time:
        if (t != QMetaType::QTime || !v.toTime().isValid())
            return false;
        *out = v.toTime().msecsSinceStartOfDay();
        return true;
    default:
        return false;
    }
}

void DatasetColumn::append(const QVariant &v)
{
    if (!v.isValid() || v.isNull()) {
        appendNull();
        return;
    }
    const int t = v.typeId();
    qint64 fixed;
    switch (m_kind) {
    case StoreKind::Text:
        if (t == QMetaType::QString) {
            const QByteArray u = v.toString().toUtf8();
            return appendBytes(u.constData(), size_t(u.size()));
        }
        break;
    case StoreKind::Blob:
        if (t == QMetaType::QByteArray) {
            const QByteArray b = v.toByteArray();
            return appendBytes(b.constData(), size_t(b.size()));
        }
        break;
    case StoreKind::Variant:
        pushState(Value);
        m_variants.push_back(v);
        return;
    default:
        if (fixedForm(v, &fixed))
            return appendFixed(fixed);
        break;
    }
    appendOther(v);
}

void DatasetColumn::setState(quint32 row, State s)
{
    if (state(row) == Other && s != Other)
        m_other.remove(row);
    if (s != Value && !m_hasStates)
        keepStates();
    if (m_hasStates)
        m_state[row] = s;
}

void DatasetColumn::set(quint32 row, const QVariant &v)
{
    Q_ASSERT(row < size());
    if (m_kind == StoreKind::Variant) {
        setVariant(row, v);
        return;
    }
    if (!v.isValid() || v.isNull()) {
        setState(row, Null);
        return;
    }
    qint64 fixed;
    if (isFixedKind(m_kind) && fixedForm(v, &fixed)) {
        m_fixed.set(row, fixed);
        setState(row, Value);
        return;
    }
    // Text and bytes keep their place in the arena; the new value lies beside it.
    // A Text or Blob column keeps the value in the type the field reads.
    QVariant kept = v;
    if (m_kind == StoreKind::Text && v.typeId() != QMetaType::QString)
        kept = v.toString();
    m_other.insert(row, kept);
    setState(row, Other);
}

void DatasetColumn::setVariant(quint32 row, const QVariant &v)
{
    Q_ASSERT(m_kind == StoreKind::Variant && row < size());
    m_variants[row] = v;
    const State s = (!v.isValid() || v.isNull()) ? Null : Value;
    if (s != Value && !m_hasStates)
        keepStates();
    if (m_hasStates)
        m_state[row] = s;
}

const QVariant &DatasetColumn::other(quint32 row) const
{
    static const QVariant none;
    auto it = m_other.constFind(row);
    return it == m_other.constEnd() ? none : *it;
}

QVariant DatasetColumn::variant(quint32 row) const
{
    switch (state(row)) {
    case Null: return {};
    case Other: return other(row);
    case Value: break;
    }
    switch (m_kind) {
    case StoreKind::Integer: return qlonglong(m_fixed[row]);
    case StoreKind::Decimal: return QVariant::fromValue(Decimal::raw(m_fixed[row], m_scale));
    case StoreKind::Float: return floatAt(row);
    case StoreKind::Boolean: return m_fixed[row] != 0;
    case StoreKind::Date: return QDate::fromJulianDay(m_fixed[row]);
    case StoreKind::DateTime: return dateTimeAt(row);
    case StoreKind::Time: return QTime::fromMSecsSinceStartOfDay(int(m_fixed[row]));
    case StoreKind::Text: return textAt(row);
    case StoreKind::Blob: return blobBytes(bytes(row));
    case StoreKind::Variant: return m_variants[row];
    }
    return {};
}

QDateTime DatasetColumn::dateTimeAt(quint32 row) const
{
    const qint64 v = m_fixed[row];
    if (!m_madeDateTimes)
        m_madeDateTimes = std::make_unique<MadeDateTime[]>(64);
    MadeDateTime &made = m_madeDateTimes[quint64(v / 1000) % 64];
    if (made.packed != v) {
        made.packed = v;
        made.value = QDateTime(packedDate(v), packedTime(v));
    }
    return made.value;
}

QString DatasetColumn::textAt(quint32 row) const
{
    const quint32 start = row ? m_ends[row - 1] : 0;
    const quint32 end = m_ends[row];
    const QByteArrayView b = m_bytes.at(start, end);
    const qsizetype n = b.size();
    // Texts that seldom repeat (record ids, addresses, notes) are decoded without looking.
    constexpr quint32 kTrial = 1024;
    if (n == 0 || n > 64 || (m_textReads >= kTrial && m_textShared * 8 < m_textReads))
        return utf8Text(b);
    if (m_textReads < kTrial)
        ++m_textReads;
    if (!m_madeTexts)
        m_madeTexts = std::make_unique<MadeText[]>(64);
    const auto *p = reinterpret_cast<const uchar *>(b.data());
    MadeText &made = m_madeTexts[(quint32(n) * 7 + p[0] * 31u + p[n / 2] * 13u + p[n - 1] * 131u) % 64];
    if (made.end != made.start) {
        const QByteArrayView old = m_bytes.at(made.start, made.end);
        if (old.size() == n && std::memcmp(old.data(), p, size_t(n)) == 0) {
            if (m_textReads < kTrial)
                ++m_textShared;
            return made.value;
        }
    }
    made.start = start;
    made.end = end;
    made.value = QString::fromUtf8(b.data(), n);
    return made.value;
}

namespace {

char *writeDigits(char *p, int v, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        p[i] = char('0' + v % 10);
        v /= 10;
    }
    return p + width;
}

} // namespace

QString dateText(qint64 julianDay)
{
    int y, m, d;
    QDate::fromJulianDay(julianDay).getDate(&y, &m, &d);
    if (y < 1 || y > 9999)
        return QDate::fromJulianDay(julianDay).toString(QStringLiteral("yyyy-MM-dd"));
    char buf[10];
    char *p = writeDigits(buf, y, 4);
    *p++ = '-';
    p = writeDigits(p, m, 2);
    *p++ = '-';
    writeDigits(p, d, 2);
    return QString::fromLatin1(buf, 10);
}

QString dateTimeText(qint64 packed)
{
    const QDate date = packedDate(packed);
    const QTime time = packedTime(packed);
    if (time.msecsSinceStartOfDay() == 0)
        return dateText(date.toJulianDay());
    int y, m, d;
    date.getDate(&y, &m, &d);
    if (y < 1 || y > 9999)
        return QDateTime(date, time).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    char buf[19];
    char *p = writeDigits(buf, y, 4);
    *p++ = '-';
    p = writeDigits(p, m, 2);
    *p++ = '-';
    p = writeDigits(p, d, 2);
    *p++ = ' ';
    p = writeDigits(p, time.hour(), 2);
    *p++ = ':';
    p = writeDigits(p, time.minute(), 2);
    *p++ = ':';
    writeDigits(p, time.second(), 2);
    return QString::fromLatin1(buf, 19);
}

} // namespace velmora
