#pragma once
#include "Decimal.h"

#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QTime>
#include <QVariant>
#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>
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

// Whole chunks of the column stores, kept by their thread when a dataset lets them go
// (up to a bound), so that opening again takes memory already in place instead of new
// pages from the system, each faulted in and cleared. Chunks are left uninitialized.
namespace chunkpool {
void *take(size_t bytes);
void give(void *p, size_t bytes);
} // namespace chunkpool

// Frees a chunk of `bytes` bytes; whole chunks go back to the pool.
struct ChunkRelease {
    size_t bytes = 0;
    bool pooled = false;
    void operator()(void *p) const
    {
        if (pooled)
            chunkpool::give(p, bytes);
        else
            ::operator delete(p);
    }
};

// Storage that grows by whole chunks, so that growing never moves what it holds;
// the first chunk grows by doubling, so that a small column stays small.
template <typename T, int Shift>
class ChunkedStore {
    static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= alignof(std::max_align_t));

public:
    static constexpr quint32 kChunk = 1u << Shift;

    // Room for n elements in the first chunk at once (up to a whole chunk, from the
    // pool), so that it is not grown to them by copying; an empty store only.
    void reserve(quint32 n)
    {
        if (!m_chunks.empty() || n <= 16)
            return;
        const quint32 cap = std::min(kChunk, std::bit_ceil(n));
        m_chunks.push_back(newChunk(cap, true));
        m_last = m_chunks.back().get();
        m_capacity = cap;
    }

protected:
    using Chunk = std::unique_ptr<T[], ChunkRelease>;
    static Chunk newChunk(quint32 n, bool pooled = false)
    {
        const size_t bytes = size_t(n) * sizeof(T);
        if (pooled || n == kChunk)
            return Chunk(static_cast<T *>(chunkpool::take(bytes)), ChunkRelease{bytes, true});
        return Chunk(static_cast<T *>(::operator new(bytes)), ChunkRelease{bytes, false});
    }

    // Room for n more elements in the last chunk (n <= kChunk).
    void makeRoom(quint32 n)
    {
        if (m_chunks.size() <= 1 && m_used + n <= kChunk) {
            const quint32 cap = std::min(kChunk, std::max({m_capacity * 2, m_used + n, 16u}));
            Chunk chunk = newChunk(cap);
            if (m_used)
                std::memcpy(chunk.get(), m_last, m_used * sizeof(T));
            if (m_chunks.empty())
                m_chunks.push_back(std::move(chunk));
            else
                m_chunks.back() = std::move(chunk);
            m_capacity = cap;
        } else {
            m_chunks.push_back(newChunk(kChunk));
            m_capacity = kChunk;
            m_used = 0;
        }
        m_last = m_chunks.back().get();
    }

    // Elements held: every chunk but the last is full.
    quint32 count() const { return m_chunks.size() <= 1 ? m_used : quint32(m_chunks.size() - 1) * kChunk + m_used; }
    void clear()
    {
        m_chunks.clear();
        m_last = nullptr;
        m_used = m_capacity = 0;
    }

    std::vector<Chunk> m_chunks;
    T *m_last = nullptr;   // the chunk being filled
    quint32 m_used = 0;    // elements used in it
    quint32 m_capacity = 0;
};

template <typename T, int Shift>
class ChunkedArray : ChunkedStore<T, Shift> {
    using Base = ChunkedStore<T, Shift>;

public:
    Q_ALWAYS_INLINE void push_back(T v)
    {
        if (Base::m_used == Base::m_capacity)
            Base::makeRoom(1);
        Base::m_last[Base::m_used++] = v;
    }
    void pushZeros(quint32 n)
    {
        while (n) {
            if (Base::m_used == Base::m_capacity) // a chunk not yet full only grows
                Base::makeRoom(std::min(n, Base::m_used < Base::kChunk ? Base::kChunk - Base::m_used : Base::kChunk));
            const quint32 k = std::min(n, Base::m_capacity - Base::m_used);
            std::memset(static_cast<void *>(Base::m_last + Base::m_used), 0, k * sizeof(T));
            Base::m_used += k;
            n -= k;
        }
    }
    using Base::clear;
    using Base::count;
    using Base::reserve;
    T operator[](quint32 i) const { return Base::m_chunks[i >> Shift][i & (Base::kChunk - 1)]; }
    void set(quint32 i, T v) { Base::m_chunks[i >> Shift][i & (Base::kChunk - 1)] = v; }
};

// n bytes copied; a short text (most are) by two overlapping words, without a call.
Q_ALWAYS_INLINE void copyBytes(char *to, const char *from, quint32 n)
{
    if (n >= 8 && n <= 16) {
        quint64 a, b;
        std::memcpy(&a, from, 8);
        std::memcpy(&b, from + n - 8, 8);
        std::memcpy(to, &a, 8);
        std::memcpy(to + n - 8, &b, 8);
    } else if (n >= 4 && n < 8) {
        quint32 a, b;
        std::memcpy(&a, from, 4);
        std::memcpy(&b, from + n - 4, 4);
        std::memcpy(to, &a, 4);
        std::memcpy(to + n - 4, &b, 4);
    } else {
        std::memcpy(to, from, n);
    }
}

// A short text's bytes read as words: its first and last eight bytes (overlapping
// when it is shorter; for 1 to 3 bytes each byte), so that it is hashed and compared
// without a loop of bytes. Up to 16 bytes they cover every byte.
Q_ALWAYS_INLINE void edgeWords(const char *p, quint32 n, quint64 *a, quint64 *b)
{
    if (n >= 8) {
        std::memcpy(a, p, 8);
        std::memcpy(b, p + n - 8, 8);
    } else if (n >= 4) {
        quint32 x, y;
        std::memcpy(&x, p, 4);
        std::memcpy(&y, p + n - 4, 4);
        *a = x;
        *b = y;
    } else {
        *a = quint64(uchar(p[0])) | quint64(uchar(p[n / 2])) << 8 | quint64(uchar(p[n - 1])) << 16;
        *b = 0;
    }
}

// Bytes of many values in chunks, each value led by its length (one byte below 128,
// seven bits a byte above): a value lies within one chunk and is found by its start
// alone (a position over all chunks), so that a row keeps four bytes for it.
class ByteArena : ChunkedStore<char, 18> {
public:
    static constexpr quint32 kLargest = kChunk - 3; // larger values are kept elsewhere
    static constexpr size_t kMaxChunks = size_t(1) << (32 - 18);
    // The start of every empty value: no bytes, and no value can start there.
    static constexpr quint32 kEmpty = ~quint32(0);

    using ChunkedStore::reserve;
    // Bytes used, their lengths included.
    size_t used() const { return m_chunks.size() <= 1 ? m_used : (m_chunks.size() - 1) * size_t(kChunk) + m_used; }

    // Appends n bytes (n <= kLargest) after their length; returns where they start.
    Q_ALWAYS_INLINE quint32 append(const char *p, quint32 n)
    {
        if (n == 0)
            return kEmpty;
        const quint32 lead = n < 0x80 ? 1 : n < 0x4000 ? 2 : 3;
        if (m_used + n + lead > m_capacity) {
            if (m_chunks.size() == kMaxChunks && m_capacity == kChunk)
                full();
            makeRoom(n + lead);
        }
        const quint32 start = quint32(((m_chunks.size() - 1) << 18) + m_used);
        char *to = m_last + m_used;
        if (lead == 1) {
            *to = char(n);
        } else {
            for (quint32 k = 0, rest = n; k < lead; ++k, rest >>= 7)
                to[k] = char((rest & 0x7f) | (k + 1 < lead ? 0x80 : 0));
        }
        copyBytes(to + lead, p, n);
        m_used += n + lead;
        return start;
    }
    QByteArrayView at(quint32 start) const
    {
        if (start == kEmpty)
            return {};
        const uchar *p = reinterpret_cast<const uchar *>(m_chunks[start >> 18].get() + (start & (kChunk - 1)));
        quint32 n = *p++;
        if (n & 0x80) {
            n &= 0x7f;
            for (int shift = 7;; shift += 7) {
                const uchar b = *p++;
                n |= quint32(b & 0x7f) << shift;
                if (!(b & 0x80))
                    break;
            }
        }
        return QByteArrayView(reinterpret_cast<const char *>(p), qsizetype(n));
    }

    // The bytes of a value shorter than 128 bytes (its length in one byte before them).
    const char *shortAt(quint32 start) const
    {
        return m_chunks[start >> 18].get() + (start & (kChunk - 1)) + 1;
    }

private:
    [[noreturn]] static void full();
};

// The values of one field for every stored row: one typed array (fixed-width
// values, or bytes and where each row's start), a state per row, and beside them whatever
// the array cannot hold exactly (a value of another type, a mantissa beyond 64
// bits, a date-time that is not local time), kept as given. Rows are appended;
// a row written again is rewritten in place. Nulls appended after the last value
// take no room until a value follows them: then they are filled in at once.
class DatasetColumn {
public:
    enum State : quint8 { Value, Null, Other };

    DatasetColumn() = default;
    DatasetColumn(StoreKind kind, int scale)
        : m_kind(kind), m_scale(scale), m_wide(kind == StoreKind::Float),
          m_narrowBase(kind == StoreKind::DateTime ? kDateTimeBase : 0), m_narrowUnit(kind == StoreKind::DateTime ? 1000 : 1),
          m_sharesTexts(kind == StoreKind::Text)
    {
    }

    StoreKind kind() const { return m_kind; }
    int scale() const { return m_scale; }
    quint32 size() const { return m_size; }

    // What a column read from a statement held (its rows, its texts' bytes), so that the
    // next read of the statement makes room for as much at once.
    struct Extent {
        quint32 rows = 0;
        quint32 bytes = 0;
    };
    Extent extent() const { return {m_size, quint32(std::min<size_t>(m_bytes.used(), ~quint32(0)))}; }
    void reserve(Extent e);

    // Appending one value.
    void appendNull() { ++m_size; }
    Q_ALWAYS_INLINE void appendFixed(qint64 v)
    {
        pushValue();
        pushFixed(v);
    }
    void appendDecimal(const Decimal &d);
    void appendFloat(double d)
    {
        qint64 bits;
        std::memcpy(&bits, &d, sizeof bits);
        appendFixed(bits);
    }
    // A text the column already holds often (a status, a name, a region's id) is
    // not copied again: the row points at the bytes kept for it before.
    Q_ALWAYS_INLINE void appendBytes(const char *p, size_t n)
    {
        if (n > ByteArena::kLargest) {
            appendLargeBytes(p, n);
            return;
        }
        pushValue();
        m_starts.push_back(appendedStart(p, quint32(n)));
    }
    // Any value: in the typed array when it is of the column's own type, else kept as it is.
    void append(const QVariant &v);
    // Calculated and lookup columns are written in place.
    void setVariant(quint32 row, const QVariant &v);
    // A stored row's value replaced where it lies (a fixed-width value in its
    // array; text and bytes beside it), so that rewriting a row takes no more room.
    void set(quint32 row, const QVariant &v);

    // Reading.
    State state(quint32 row) const
    {
        if (row >= m_filled)
            return Null;
        return m_hasStates ? State(m_state[row]) : Value;
    }
    bool isNull(quint32 row) const { return state(row) == Null; }
    qint64 fixed(quint32 row) const
    {
        return m_wide ? m_fixed[row] : m_narrowBase + qint64(m_narrow[row]) * m_narrowUnit;
    }
    double floatAt(quint32 row) const
    {
        double d;
        const qint64 bits = fixed(row);
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    QByteArrayView bytes(quint32 row) const { return m_bytes.at(m_starts[row]); }
    const QVariant &other(quint32 row) const;
    QVariant variant(quint32 row) const; // the value as its QVariant (null: an invalid QVariant)
    // A DateTime row's value as local time: the time-zone work is done once for each
    // value a column holds often (the last ones made are kept), not at every read.
    QDateTime dateTimeAt(quint32 row) const;
    // A Text row's value as a QString. A text the column holds often (its rows share
    // its bytes) is decoded once and the QString shared by its readers (the last ones
    // made are kept, found by where their bytes lie).
    QString textAt(quint32 row) const;
    // The plain text of an Integer, Decimal, Date or DateTime row (decimals without
    // trailing zeros, a midnight date-time as its date); a value the column holds
    // often is written once and the QString shared (the last ones made are kept); a
    // column whose values seldom repeat stops looking.
    QString fixedText(quint32 row) const;

private:
    bool fixedForm(const QVariant &v, qint64 *out) const;
    void setState(quint32 row, State s);
    void appendLargeBytes(const char *p, size_t n);
    void appendOther(const QVariant &v);
    quint32 sharedOrAppended(const char *p, quint32 n, quint64 head, quint64 tail);
    // Where an appended text's bytes start: a repeat of the last text, and any text of a
    // column that does not share them, found here; the rest by sharedOrAppended.
    Q_ALWAYS_INLINE quint32 appendedStart(const char *p, quint32 n)
    {
        if (n == 0)
            return ByteArena::kEmpty;
        if (!m_sharesTexts || n > kLongestShared)
            return m_bytes.append(p, n);
        quint64 head, tail;
        edgeWords(p, n, &head, &tail);
        if (n == m_lastLength && head == m_lastHead && tail == m_lastTail && n <= 16) {
            ++m_textsSeen;
            ++m_textsShared;
            return m_lastStart;
        }
        return sharedOrAppended(p, n, head, tail);
    }
    static constexpr quint32 kLongestShared = 64; // texts rows share: below 128, their length takes one byte
    const QString *sharedText(quint32 start, QByteArrayView b) const;
    QString madeText(quint32 row) const;
    QString decodedText(quint32 start) const;
    QVariant heldVariant(quint32 row) const;
    QVariant madeVariant(quint32 row) const;
    QVariant blobVariant(quint32 row) const;
    void keepStates()
    {
        m_state.assign(m_filled, Value);
        m_hasStates = true;
    }
    void fillNulls();
    // A fixed-width value into the array: four bytes while every value the column
    // has held fits them (m_narrowBase + n * m_narrowUnit), else eight bytes for all.
    Q_ALWAYS_INLINE void pushFixed(qint64 v)
    {
        if (!m_wide) {
            qint32 n;
            if (narrowed(v, &n)) {
                m_narrow.push_back(n);
                return;
            }
            widen();
        }
        m_fixed.push_back(v);
    }
    Q_ALWAYS_INLINE bool narrowed(qint64 v, qint32 *n) const
    {
        qint64 d = v - m_narrowBase;
        if (m_narrowUnit != 1) { // DateTime: whole seconds
            if (d % 1000 != 0)
                return false;
            d /= 1000;
        }
        *n = qint32(d);
        return d >= std::numeric_limits<qint32>::min() && d <= std::numeric_limits<qint32>::max();
    }
    void setFixed(quint32 row, qint64 v);
    void widen();
    // 2000-01-01 00:00:00 packed: date-times within 68 years of it keep four bytes.
    static constexpr qint64 kDateTimeBase = qint64(2451545) * 86400000;
    // The state of a value appended to the array next.
    Q_ALWAYS_INLINE void pushValue()
    {
        if (m_filled != m_size)
            fillNulls();
        if (m_hasStates)
            m_state.push_back(Value);
        ++m_size;
        ++m_filled;
    }

    StoreKind m_kind = StoreKind::Variant;
    int m_scale = 0;
    quint32 m_size = 0;
    quint32 m_filled = 0;        // rows with a place in the arrays; the rows after them are null
    bool m_hasStates = false;    // false while every row holds a value of the array
    std::vector<quint8> m_state;
    // Fixed-width kinds: m_narrow while every value fits four bytes, then m_fixed.
    bool m_wide = false;
    qint64 m_narrowBase = 0;
    qint64 m_narrowUnit = 1;
    ChunkedArray<qint32, 12> m_narrow;
    ChunkedArray<qint64, 12> m_fixed;
    ChunkedArray<quint32, 12> m_starts; // Text, Blob: where each row's bytes start in m_bytes
    ByteArena m_bytes;                 // Text, Blob
    // Text: the starts of recent short values by a hash of their bytes (512 places),
    // then the last row's; a column whose texts seldom repeat stops looking.
    std::unique_ptr<quint64[]> m_recentTexts;
    quint32 m_textsSeen = 0, m_textsShared = 0;
    bool m_sharesTexts = false; // Text only
    // Text: the last value shared or appended, its length and first and last eight
    // bytes (up to 16 bytes they are all of it), so that a repeat of it is found
    // without reading the arena.
    quint32 m_lastStart = ByteArena::kEmpty, m_lastLength = 0;
    quint64 m_lastHead = 0, m_lastTail = 0;
    std::vector<QVariant> m_variants; // Variant
    QHash<quint32, QVariant> m_other;
    struct MadeDateTime {
        qint64 packed = std::numeric_limits<qint64>::min();
        QDateTime value;
    };
    mutable std::unique_ptr<MadeDateTime[]> m_madeDateTimes; // DateTime: by packed value, 64 places
    struct MadeText {
        quint32 start = ByteArena::kEmpty; // where its bytes start (the arena never rewrites them)
        QString value;
    };
    static constexpr quint32 kMadeTexts = 256;
    static quint32 madeTextPlace(quint32 start) { return quint32(start * 0x9E3779B1u) >> 24; }
    mutable std::unique_ptr<MadeText[]> m_madeTexts; // Text: by where its bytes lie, kMadeTexts places
    struct MadeFixedText {
        qint64 value = std::numeric_limits<qint64>::min();
        QString text;
    };
    mutable std::unique_ptr<MadeFixedText[]> m_madeFixedTexts; // by value, 64 places
    mutable quint32 m_fixedReads = 0, m_fixedShared = 0;

public:
    // The sum of the fixed-width values of rows [0, rows), nulls adding nothing, into
    // *sum; false (and *sum unset) when one of them is kept beside the array.
    bool sumFixed(quint32 rows, __int128 *sum) const;
};

// UTF-8 as a QString, as QString::fromUtf8 makes it but for a leading U+FEFF, which is
// kept (in a stored text it is no byte order mark). A short text of ASCII and two- or
// three-byte characters (every text the rows hold, nearly) is decoded here in one pass
// into a buffer on the stack; anything else is left to Qt.
QString decodedUtf8(const char *p, qsizetype n);

// Stored UTF-8 as text (an empty text stays an empty, not a null, QString).
inline QString utf8Text(QByteArrayView b)
{
    return b.isEmpty() ? QStringLiteral("") : decodedUtf8(b.data(), b.size());
}

// Stored bytes as a blob: zero bytes stay a value, never a null QByteArray (which
// the database layer would bind as NULL).
inline QByteArray blobBytes(QByteArrayView b)
{
    return b.isEmpty() ? QByteArray("", 0) : QByteArray(b.data(), b.size());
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

// "yyyy-MM-dd" of a Julian day, and with "hh:mm:ss" of a packed date-time (its date
// alone when the time is midnight), as the plain text of the fields writes them.
QString dateText(qint64 julianDay);
QString dateTimeText(qint64 packed);
// "yyyy-MM-dd hh:mm:ss" of a packed date-time, midnight included.
QString fullDateTimeText(qint64 packed);

} // namespace velmora
