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

void DatasetColumn::append(const QVariant &v)
{
    if (!v.isValid() || v.isNull()) {
        appendNull();
        return;
    }
    const int t = v.typeId();
    switch (m_kind) {
    case StoreKind::Integer:
        if (t == QMetaType::LongLong)
            return appendFixed(v.toLongLong());
        break;
    case StoreKind::Decimal:
        if (v.metaType() == QMetaType::fromType<Decimal>())
            return appendDecimal(v.value<Decimal>());
        break;
    case StoreKind::Float:
        if (t == QMetaType::Double)
            return appendFloat(v.toDouble());
        break;
    case StoreKind::Boolean:
        if (t == QMetaType::Bool)
            return appendFixed(v.toBool() ? 1 : 0);
        break;
    case StoreKind::Date:
        if (t == QMetaType::QDate && v.toDate().isValid())
            return appendFixed(v.toDate().toJulianDay());
        break;
    case StoreKind::DateTime:
        if (t == QMetaType::QDateTime) {
            const QDateTime dt = v.toDateTime();
            if (dt.isValid() && dt.timeSpec() == Qt::LocalTime)
                return appendFixed(packDateTime(dt.date(), dt.time()));
        }
        break;
    case StoreKind::Time:
        if (t == QMetaType::QTime && v.toTime().isValid())
            return appendFixed(v.toTime().msecsSinceStartOfDay());
        break;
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
    }
    appendOther(v);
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
    case StoreKind::DateTime: return QDateTime(packedDate(m_fixed[row]), packedTime(m_fixed[row]));
    case StoreKind::Time: return QTime::fromMSecsSinceStartOfDay(int(m_fixed[row]));
    case StoreKind::Text: return utf8Text(bytes(row));
    case StoreKind::Blob: return blobBytes(bytes(row));
    case StoreKind::Variant: return m_variants[row];
    }
    return {};
}

} // namespace velmora
