#include "DatasetColumn.h"
#include "DbError.h"

#include <limits>

namespace velmora {

namespace {

bool isFixedKind(StoreKind k) { return k != StoreKind::Text && k != StoreKind::Blob && k != StoreKind::Variant; }


// QVariant keeps its type and flags in one word after its 24 bytes of space; with both
// flags clear the word is the type's interface pointer. Checked once against QVariant's
// own constructor: when the layout differs, values are made the general way.
bool typeWordCheck()
{
    const QVariant::Private typed{QMetaType::fromType<QString>()};
    static_assert(sizeof typed == 4 * sizeof(quintptr));
    quintptr word;
    std::memcpy(&word, reinterpret_cast<const char *>(&typed) + 3 * sizeof(quintptr), sizeof word);
    return word == quintptr(QMetaType::fromType<QString>().iface());
}
// Found when the program starts: every read of a cell asks it.
const bool g_typeWordIsInterface = typeWordCheck();

// A QVariant holding the value make() returns, made in the variant's own space (no copy
// of it), the type word written in one store. QVariant's general constructor sets the
// flags bit by bit after the copy, and a reader that takes the word whole right after
// (every cell a walk reads) waits for those partial writes. For types QVariant keeps inline.
template <typename V, typename Make>
Q_ALWAYS_INLINE QVariant inlineVariant(Make &&make)
{
    static_assert(QVariant::Private::CanUseInternalSpace<V>);
    QVariant v; // one object returned on every path: made where the caller keeps it
    QVariant::Private &d = v.data_ptr();
    new (&d.data.data) V(make());
    const quintptr word = quintptr(QMetaType::fromType<V>().iface());
    std::memcpy(reinterpret_cast<char *>(&d) + 3 * sizeof(quintptr), &word, sizeof word);
    return v;
}

} // namespace

// The nulls appended since the last value get their places: every kind keeps its
// array in step with the states, so that a row's place is its number.
void DatasetColumn::fillNulls()
{
    const quint32 n = m_size - m_filled;
    if (n == 0)
        return;
    if (!m_hasStates)
        keepStates();
    m_state.resize(m_size, Null);
    if (isFixedKind(m_kind))
        (m_wide ? m_fixed.pushZeros(n) : m_narrow.pushZeros(n));
    else if (m_kind == StoreKind::Variant)
        m_variants.resize(m_size);
    else
        m_starts.pushZeros(n);
    m_filled = m_size;
}

void DatasetColumn::reserve(Extent e)
{
    if (m_size != 0)
        return;
    if (isFixedKind(m_kind)) {
        (m_wide ? m_fixed.reserve(e.rows) : m_narrow.reserve(e.rows));
    } else if (m_kind != StoreKind::Variant) {
        m_starts.reserve(e.rows);
        m_bytes.reserve(e.bytes);
    }
}

void DatasetColumn::appendOther(const QVariant &v)
{
    const quint32 row = size();
    pushValue();
    if (isFixedKind(m_kind))
        pushFixed(m_narrowBase);
    else if (m_kind == StoreKind::Variant)
        m_variants.emplace_back();
    else
        m_starts.push_back(ByteArena::kEmpty);
    m_other.insert(row, v);
    setState(row, Other);
}

// A value that four bytes cannot hold: every value held moves to eight bytes.
void DatasetColumn::widen()
{
    const quint32 n = m_narrow.count();
    for (quint32 i = 0; i < n; ++i)
        m_fixed.push_back(m_narrowBase + qint64(m_narrow[i]) * m_narrowUnit);
    m_narrow.clear();
    m_wide = true;
}

void DatasetColumn::setFixed(quint32 row, qint64 v)
{
    qint32 n;
    if (!m_wide && narrowed(v, &n)) {
        m_narrow.set(row, n);
        return;
    }
    if (!m_wide)
        widen();
    m_fixed.set(row, v);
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

namespace chunkpool {

namespace {

// A thread's free chunks by size; what is left when the thread ends is freed, and
// chunks let go after that (a dataset that outlives the pool) are freed at once.
constexpr size_t kKeptBytes = size_t(32) << 20;
thread_local bool t_poolGone = false;

struct Pool {
    std::vector<std::pair<size_t, std::vector<void *>>> free; // by chunk size
    size_t kept = 0;
    std::vector<void *> &of(size_t bytes)
    {
        for (auto &f : free)
            if (f.first == bytes)
                return f.second;
        return free.emplace_back(bytes, std::vector<void *>()).second;
    }
    ~Pool()
    {
        t_poolGone = true;
        for (const auto &f : free)
            for (void *c : f.second)
                ::operator delete(c);
    }
};

Pool &pool()
{
    thread_local Pool p;
    return p;
}

} // namespace

void *take(size_t bytes)
{
    if (!t_poolGone) {
        Pool &p = pool();
        std::vector<void *> &f = p.of(bytes);
        if (!f.empty()) {
            void *const c = f.back();
            f.pop_back();
            p.kept -= bytes;
            return c;
        }
    }
    return ::operator new(bytes);
}

void give(void *c, size_t bytes)
{
    if (!t_poolGone) {
        Pool &p = pool();
        if (p.kept + bytes <= kKeptBytes) {
            p.of(bytes).push_back(c);
            p.kept += bytes;
            return;
        }
    }
    ::operator delete(c);
}

} // namespace chunkpool

void ByteArena::full() { throw DatasetError(QStringLiteral("The result is too large to be read")); }

// A value larger than a chunk of the arena is kept beside it.
void DatasetColumn::appendLargeBytes(const char *p, size_t n)
{
    const QByteArray b(p, qsizetype(n));
    appendOther(m_kind == StoreKind::Text ? QVariant(decodedUtf8(b.constData(), b.size())) : QVariant(b));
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
        pushValue();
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
    if (row >= m_filled)
        fillNulls();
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
        setFixed(row, fixed);
        setState(row, Value);
        return;
    }
    // A text goes into the arena as an appended one does (a repeated one shares its bytes).
    if (m_kind == StoreKind::Text && v.typeId() == QMetaType::QString) {
        const QByteArray u = static_cast<const QString *>(v.constData())->toUtf8();
        if (size_t(u.size()) <= ByteArena::kLargest) {
            m_starts.set(row, appendedStart(u.constData(), quint32(u.size())));
            setState(row, Value);
            return;
        }
    }
    // Other values lie beside the arena, in the type the field reads.
    QVariant kept = v;
    if (m_kind == StoreKind::Text && v.typeId() != QMetaType::QString)
        kept = v.toString();
    m_other.insert(row, kept);
    setState(row, Other);
}

void DatasetColumn::setVariant(quint32 row, const QVariant &v)
{
    Q_ASSERT(m_kind == StoreKind::Variant && row < size());
    if (row >= m_filled)
        fillNulls();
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

namespace {

// Qt's decoding of a text, except that a leading U+FEFF, which QString::fromUtf8 takes
// for a byte order mark and drops, is kept: it is a character of the stored text.
QString qtDecoded(const char *p, qsizetype n)
{
    qsizetype marks = 0;
    while (n - 3 * marks >= 3 && std::memcmp(p + 3 * marks, "\xEF\xBB\xBF", 3) == 0)
        ++marks;
    const QString rest = QString::fromUtf8(p + 3 * marks, n - 3 * marks);
    return marks ? QString(marks, QChar(0xFEFF)) + rest : rest;
}

} // namespace

QString decodedUtf8(const char *p, qsizetype n)
{
    constexpr qsizetype kLongest = 256;
    if (n > kLongest)
        return qtDecoded(p, n);
    char16_t buf[kLongest];
    char16_t *o = buf;
    const uchar *u = reinterpret_cast<const uchar *>(p);
    const uchar *const end = u + n;
    while (u < end) {
        if (end - u >= 8) {
            quint64 w;
            std::memcpy(&w, u, 8);
            if (!(w & 0x8080808080808080ull)) {
                for (int k = 0; k < 8; ++k)
                    o[k] = u[k];
                u += 8;
                o += 8;
                continue;
            }
        }
        const uint c = *u;
        if (c < 0x80) {
            *o++ = char16_t(c);
            ++u;
        } else if (c >= 0xC2 && c < 0xE0 && end - u >= 2 && (u[1] & 0xC0) == 0x80) {
            *o++ = char16_t((c & 0x1F) << 6 | (u[1] & 0x3F));
            u += 2;
        } else if (c >= 0xE0 && c < 0xF0 && end - u >= 3 && (u[1] & 0xC0) == 0x80 && (u[2] & 0xC0) == 0x80) {
            const uint ch = (c & 0x0F) << 12 | uint(u[1] & 0x3F) << 6 | (u[2] & 0x3F);
            // Overlong forms, surrogates, noncharacters and a byte order mark are Qt's to judge.
            if (ch < 0x800 || (ch >= 0xD800 && ch < 0xE000) || (ch >= 0xFDD0 && ch < 0xFDF0) || ch == 0xFEFF
                || ch >= 0xFFFE)
                return qtDecoded(p, n);
            *o++ = char16_t(ch);
            u += 3;
        } else {
            return qtDecoded(p, n);
        }
    }
    return QString(reinterpret_cast<const QChar *>(buf), o - buf);
}

// The kept QString of a non-empty text the column shares, made when it is not kept yet.
const QString *DatasetColumn::sharedText(quint32 start, QByteArrayView b) const
{
    if (!m_madeTexts)
        m_madeTexts = std::make_unique<MadeText[]>(kMadeTexts);
    MadeText &made = m_madeTexts[madeTextPlace(start)];
    if (made.start != start) {
        made.start = start;
        made.value = decodedUtf8(b.data(), b.size());
    }
    return &made.value;
}

// A text already made for a row that shares its bytes is found by where they start,
// before they are read; only another one is read and decoded.
Q_ALWAYS_INLINE QString DatasetColumn::madeText(quint32 row) const
{
    const quint32 start = m_starts[row];
    if (start == ByteArena::kEmpty)
        return QStringLiteral("");
    if (m_madeTexts) {
        const MadeText &made = m_madeTexts[madeTextPlace(start)];
        if (made.start == start)
            return made.value;
    }
    return decodedText(start);
}

// A text not among the last ones made: its decoding (and its stack buffer) apart,
// so that a read of a made one keeps a small frame.
Q_NEVER_INLINE QString DatasetColumn::decodedText(quint32 start) const
{
    const QByteArrayView b = m_bytes.at(start);
    if (m_sharesTexts && b.size() <= kLongestShared)
        return *sharedText(start, b);
    return decodedUtf8(b.data(), b.size());
}

QString DatasetColumn::textAt(quint32 row) const { return madeText(row); }

// The value of a row whose state is not Value (a null, or one kept beside the array),
// apart: the read of a stored value then keeps a small frame.
Q_NEVER_INLINE QVariant DatasetColumn::heldVariant(quint32 row) const
{
    return state(row) == Other ? other(row) : QVariant();
}

Q_NEVER_INLINE QVariant DatasetColumn::blobVariant(quint32 row) const { return blobBytes(bytes(row)); }

// Where QVariant's layout is not the one inlineVariant writes: values made the general way.
Q_NEVER_INLINE QVariant DatasetColumn::madeVariant(quint32 row) const
{
    if (row >= m_filled || (m_hasStates && m_state[row] != Value))
        return heldVariant(row);
    switch (m_kind) {
    case StoreKind::Integer: return QVariant::fromValue(qlonglong(fixed(row)));
    case StoreKind::Decimal: return QVariant::fromValue(Decimal::raw(fixed(row), m_scale));
    case StoreKind::Float: return QVariant::fromValue(floatAt(row));
    case StoreKind::Boolean: return QVariant::fromValue(fixed(row) != 0);
    case StoreKind::Date: return QVariant::fromValue(QDate::fromJulianDay(fixed(row)));
    case StoreKind::DateTime: return QVariant::fromValue(dateTimeAt(row));
    case StoreKind::Time: return QVariant::fromValue(QTime::fromMSecsSinceStartOfDay(int(fixed(row))));
    case StoreKind::Text: return QVariant::fromValue(madeText(row));
    case StoreKind::Blob: return blobVariant(row);
    case StoreKind::Variant: return m_variants[row];
    }
    return {};
}

QVariant DatasetColumn::variant(quint32 row) const
{
    if (row >= m_filled || (m_hasStates && m_state[row] != Value) || !g_typeWordIsInterface)
        return madeVariant(row);
    switch (m_kind) {
    case StoreKind::Integer: return inlineVariant<qlonglong>([&] { return qlonglong(fixed(row)); });
    case StoreKind::Decimal: return inlineVariant<Decimal>([&] { return Decimal::raw(fixed(row), m_scale); });
    case StoreKind::Float: return inlineVariant<double>([&] { return floatAt(row); });
    case StoreKind::Boolean: return inlineVariant<bool>([&] { return fixed(row) != 0; });
    case StoreKind::Date: return inlineVariant<QDate>([&] { return QDate::fromJulianDay(fixed(row)); });
    case StoreKind::DateTime: return inlineVariant<QDateTime>([&] { return dateTimeAt(row); });
    case StoreKind::Time:
        return inlineVariant<QTime>([&] { return QTime::fromMSecsSinceStartOfDay(int(fixed(row))); });
    case StoreKind::Text: return inlineVariant<QString>([&] { return madeText(row); });
    case StoreKind::Blob:
    case StoreKind::Variant: return madeVariant(row);
    }
    return {};
}

QDateTime DatasetColumn::dateTimeAt(quint32 row) const
{
    const qint64 v = fixed(row);
    if (!m_madeDateTimes)
        m_madeDateTimes = std::make_unique<MadeDateTime[]>(64);
    MadeDateTime &made = m_madeDateTimes[quint64(v / 1000) % 64];
    if (made.packed != v) {
        made.packed = v;
        made.value = QDateTime(packedDate(v), packedTime(v));
    }
    return made.value;
}

namespace {

// Whether n bytes (n >= 1) at p and q are the same; up to 16 bytes the edge words
// cover every byte.
inline bool sameShortBytes(const char *p, const char *q, quint32 n)
{
    if (n <= 16) {
        quint64 a1, b1, a2, b2;
        edgeWords(p, n, &a1, &b1);
        edgeWords(q, n, &a2, &b2);
        return a1 == a2 && b1 == b2;
    }
    return std::memcmp(p, q, n) == 0;
}

constexpr quint32 kTextTrial = 1024; // values seen before a column that seldom repeats stops looking
constexpr quint32 kRecentTexts = 512;

} // namespace

// A text of at most kLongestShared bytes, of a column that shares its texts, with its edge words.
quint32 DatasetColumn::sharedOrAppended(const char *p, quint32 n, quint64 head, quint64 tail)
{
    ++m_textsSeen;
    // The last row's text first (a status, or rows in order of their building; one of
    // up to 16 bytes was already found by its words inline), then two places by its
    // hash, side by side: a text that meets another's place keeps the second one, so
    // that a few dozen values repeating in turn all stay.
    if (n > 16 && n == m_lastLength && head == m_lastHead && tail == m_lastTail
        && std::memcmp(m_bytes.shortAt(m_lastStart), p, n) == 0) {
        ++m_textsShared;
        return m_lastStart;
    }
    if (!m_recentTexts)
        m_recentTexts = std::make_unique<quint64[]>(kRecentTexts); // zero: no text
    const quint32 hash = quint32(((head * 0x9E3779B97F4A7C15ull) ^ ((tail + n) * 0xC2B2AE3D27D4EB4Full)) >> 32);
    quint64 *const pair = &m_recentTexts[(hash >> 23) & ~1u];
    quint32 start = ByteArena::kEmpty;
    for (int k = 0; k < 2; ++k)
        if (quint32(pair[k] >> 32) == n && sameShortBytes(m_bytes.shortAt(quint32(pair[k])), p, n)) {
            start = quint32(pair[k]);
            break;
        }
    if (start != ByteArena::kEmpty) {
        ++m_textsShared;
    } else if (m_textsSeen >= kTextTrial && m_textsShared * 8 < m_textsSeen) {
        m_sharesTexts = false;
        m_recentTexts.reset();
        return m_bytes.append(p, n);
    } else {
        start = m_bytes.append(p, n);
        pair[1] = pair[0];
        pair[0] = quint64(n) << 32 | start;
    }
    m_lastStart = start;
    m_lastLength = n;
    m_lastHead = head;
    m_lastTail = tail;
    return start;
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
    if (packedTime(packed).msecsSinceStartOfDay() == 0)
        return dateText(packedDate(packed).toJulianDay());
    return fullDateTimeText(packed);
}

QString fullDateTimeText(qint64 packed)
{
    const QDate date = packedDate(packed);
    const QTime time = packedTime(packed);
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

namespace {

QString plainFixedText(StoreKind kind, qint64 v, int scale)
{
    switch (kind) {
    case StoreKind::Integer: return QString::number(v);
    case StoreKind::Decimal:
        // Trailing zeros dropped in 64 bits, as Decimal::normalized drops them.
        while (scale > 0 && v % 10 == 0) {
            v /= 10;
            --scale;
        }
        return Decimal::raw(v, scale).toString();
    case StoreKind::Date: return dateText(v);
    case StoreKind::DateTime: return dateTimeText(v);
    default: return {};
    }
}

} // namespace

QString DatasetColumn::fixedText(quint32 row) const
{
    const qint64 v = fixed(row);
    constexpr quint32 kTrial = 1024;
    if (m_fixedReads >= kTrial && m_fixedShared * 8 < m_fixedReads)
        return plainFixedText(m_kind, v, m_scale);
    if (m_fixedReads < kTrial)
        ++m_fixedReads;
    if (!m_madeFixedTexts)
        m_madeFixedTexts = std::make_unique<MadeFixedText[]>(64);
    MadeFixedText &made = m_madeFixedTexts[(quint64(v) * 0x9E3779B97F4A7C15ull) >> 58];
    if (made.value == v && !made.text.isNull()) {
        if (m_fixedReads < kTrial)
            ++m_fixedShared;
        return made.text;
    }
    made.value = v;
    made.text = plainFixedText(m_kind, v, m_scale);
    return made.text;
}

bool DatasetColumn::sumFixed(quint32 rows, __int128 *sum) const
{
    const quint32 n = std::min(rows, m_filled); // the rows after m_filled are null
    __int128 total = 0;
    for (quint32 i = 0; i < n; ++i) {
        const State s = m_hasStates ? State(m_state[i]) : Value;
        if (s == Other)
            return false;
        if (s == Value)
            total += fixed(i);
    }
    *sum = total;
    return true;
}

} // namespace velmora
