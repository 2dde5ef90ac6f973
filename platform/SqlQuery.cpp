#include "SqlQuery.h"

#include <QtEndian>
#include "DataSource.h"
#include "Database.h"
#include "PgSupport.h"
#include "SqliteSupport.h"
#include "TableStatements.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QLocale>
#include <QScopeGuard>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <QStringEncoder>
#include <QtEndian>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace velmora {

namespace {

bool isParamChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// A statement's text with its hash, worked out once for a statement run at many rows.
struct HashedSql {
    const QString &sql;
    size_t hash;
};
struct SqlHash {
    using is_transparent = void;
    size_t operator()(const QString &s) const { return qHash(s); }
    size_t operator()(const HashedSql &h) const { return h.hash; }
};
struct SqlEqual {
    using is_transparent = void;
    bool operator()(const QString &a, const QString &b) const { return a == b; }
    bool operator()(const HashedSql &a, const QString &b) const { return a.sql == b; }
    bool operator()(const QString &a, const HashedSql &b) const { return a == b.sql; }
};

// The statements kept prepared by the live PreparedUpdatesScope of each connection.
struct PreparedUpdates {
    int depth = 0;
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>, SqlHash, SqlEqual> statements;
    std::unordered_map<QString, sqlite3_stmt *, SqlHash, SqlEqual> sqliteStatements; // the row statements on SQLite
    sqlite3 *sqlite = nullptr; // the SQLite connection they are prepared on, found at the first row
    PreparedUpdates() = default;
    PreparedUpdates(const PreparedUpdates &) = delete;
    PreparedUpdates &operator=(const PreparedUpdates &) = delete;
    ~PreparedUpdates()
    {
        for (auto &[sql, st] : sqliteStatements)
            sqlite3_finalize(st);
    }
};
std::unordered_map<QString, PreparedUpdates> &preparedUpdates()
{
    static std::unordered_map<QString, PreparedUpdates> all;
    return all;
}

// Counts the scopes opened and closed: a scope found for a name holds while it stays.
quint64 g_scopesChanged = 0;

// The statements of the live scope on the connection, or nullptr when there is none.
PreparedUpdates *liveScope(const QString &dbName)
{
    // A run applies row after row on one connection: its scope is looked up once.
    static QString lastName;
    static quint64 lastChange = ~quint64(0);
    static PreparedUpdates *last = nullptr;
    if (lastChange == g_scopesChanged && dbName == lastName)
        return last;
    auto it = preparedUpdates().find(dbName);
    last = it == preparedUpdates().end() || it->second.depth == 0 ? nullptr : &it->second;
    lastName = dbName;
    lastChange = g_scopesChanged;
    return last;
}

// The kept statement `sql` of `scope`, prepared on first use; nullptr without a scope
// or when it does not prepare (the caller then runs it on its own).
QSqlQuery *preparedUpdate(PreparedUpdates *scope, const QString &dbName, const HashedSql &sql)
{
    if (!scope)
        return nullptr;
    auto found = scope->statements.find(sql);
    if (found == scope->statements.end()) {
        auto q = std::make_unique<QSqlQuery>(DbRegistry::database(dbName));
        q->setForwardOnly(true);
        if (!q->prepare(sql.sql))
            return nullptr;
        found = scope->statements.emplace(sql.sql, std::move(q)).first;
    }
    return found->second.get();
}

// The number "-123.45" of at most `maxDigits` digits: its mantissa without the point,
// the count of digits and of places after the point; false for any other character.
template <class Int>
bool scanAsciiNumber(const char *s, int n, int maxDigits, Int *mantissa, int *digits, int *places)
{
    int i = 0;
    const bool neg = n > 0 && s[0] == '-';
    if (neg || (n > 0 && s[0] == '+'))
        ++i;
    Int m = 0;
    int count = 0, frac = -1;
    for (; i < n; ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            if (++count > maxDigits)
                return false;
            m = m * 10 + (c - '0');
            if (frac >= 0)
                ++frac;
        } else if (c == '.' && frac < 0) {
            frac = 0;
        } else {
            return false;
        }
    }
    if (count == 0)
        return false;
    *mantissa = neg ? -m : m;
    *digits = count;
    *places = frac < 0 ? 0 : frac;
    return true;
}

// Decimal from ASCII digits "-123.4500" (leading blanks allowed); false when the text
// is in another form.
bool parseAsciiDecimal(const char *s, int n, int scale, Decimal *out)
{
    int i = 0;
    while (i < n && s[i] == ' ')
        ++i;
    __int128 m = 0;
    int digits = 0, places = 0;
    if (!scanAsciiNumber(s + i, n - i, 37, &m, &digits, &places) || places > Decimal::kMaxScale)
        return false;
    const Decimal d = Decimal::raw(m, places);
    *out = places == scale ? d : d.rounded(scale);
    return true;
}

// The powers of ten a 64-bit mantissa holds: 10^0 to 10^18.
constexpr qint64 kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000,
                             1000000000, 10000000000, 100000000000, 1000000000000,
                             10000000000000, 100000000000000, 1000000000000000,
                             10000000000000000, 100000000000000000, 1000000000000000000};

// The common case of a decimal's text, as both servers write a value of the column's
// scale: "-123.45" with no more than `scale` places and at most 18 digits, read as the
// mantissa at `scale` places without 128-bit work; false for anything else.
bool parseAsciiFixed(const char *s, int n, int scale, qint64 *out)
{
    qint64 m = 0;
    int digits = 0, places = 0;
    if (!scanAsciiNumber(s, n, 18, &m, &digits, &places) || places > scale || scale > 18 ||
        digits - places + scale > 18)
        return false;
    *out = m * kPow10[scale - places];
    return true;
}

// "yyyy-MM-dd[ hh:mm:ss[.fff...]]" to a Julian day and the milliseconds of the day;
// false when the text is in another form or names no valid date or time.
bool parseAsciiDateTime(const char *s, int n, qint64 *julianDay, int *msecs)
{
    int fraction = 0;
    if (n > 20 && n <= 26 && s[19] == '.') {
        // Fractional seconds (PostgreSQL writes up to six digits): kept to the millisecond.
        for (int k = 20; k < 23; ++k) {
            const char c = k < n ? s[k] : '0';
            if (c < '0' || c > '9')
                return false;
            fraction = fraction * 10 + (c - '0');
        }
        for (int k = 23; k < n; ++k)
            if (s[k] < '0' || s[k] > '9')
                return false;
        n = 19;
    }
    if (n != 10 && n != 19)
        return false;
    // The digits and separators checked a word at a time: "yyyy-MM-" and "dd hh:mm"
    // (or "dd" alone), then ":ss".
    const auto word = [s](int at) {
        quint64 w;
        std::memcpy(&w, s + at, 8);
        return qFromLittleEndian(w);
    };
    // Whether every byte under `mask` is an ASCII digit (a carry out of another byte
    // can only fail a digit, never pass a non-digit).
    const auto digits = [](quint64 w, quint64 mask) {
        const quint64 high = 0xF0F0F0F0F0F0F0F0ull & mask, zeros = 0x3030303030303030ull & mask;
        return (w & high) == zeros && ((w + 0x0606060606060606ull) & high) == zeros;
    };
    const auto d = [s](int k) { return int(uchar(s[k])) - '0'; };
    if (!digits(word(0), 0x00FFFF00FFFFFFFFull) || s[4] != '-' || s[7] != '-')
        return false;
    if (n == 10 ? !(d(8) >= 0 && d(8) <= 9 && d(9) >= 0 && d(9) <= 9)
                : !digits(word(8), 0xFFFF00FFFF00FFFFull) || s[10] != ' ' || s[13] != ':' || s[16] != ':'
                      || d(17) < 0 || d(17) > 9 || d(18) < 0 || d(18) > 9)
        return false;
    const int y = d(0) * 1000 + d(1) * 100 + d(2) * 10 + d(3), mo = d(5) * 10 + d(6), da = d(8) * 10 + d(9);
    int h = 0, mi = 0, se = 0;
    if (n == 19) {
        h = d(11) * 10 + d(12);
        mi = d(14) * 10 + d(15);
        se = d(17) * 10 + d(18);
    }
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (y < 1 || mo < 1 || mo > 12 || da < 1 || da > kDays[mo - 1] + (mo == 2 && leap) || h > 23 || mi > 59 || se > 59)
        return false;
    // The Gregorian day number (Fliegel and Van Flandern), as QDate counts it.
    const int a = (14 - mo) / 12;
    const qint64 yy = y + 4800 - a;
    const int mm = mo + 12 * a - 3;
    *julianDay = da + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
    *msecs = ((h * 60 + mi) * 60 + se) * 1000 + fraction;
    return true;
}

// A date or date-time column's texts read into their stored form ("yyyy-MM-dd" as the
// Julian day, with a time as the packed date-time). A column's dates repeat (the day
// of a batch, a time a run wrote), so the last text read is kept with its value and a
// repeat of it is compared, not parsed again.
class StoredDateReader {
public:
    explicit StoredDateReader(bool dateOnly = false) : m_dateOnly(dateOnly) {}
    // False when the text is in another form (nothing is kept then).
    Q_ALWAYS_INLINE bool read(const char *s, int n, qint64 *fixed)
    {
        if (n == m_lastLen && sameText(s, n)) {
            *fixed = m_lastFixed;
            return true;
        }
        qint64 day;
        int ms;
        if (!parseAsciiDateTime(s, n, &day, &ms))
            return false;
        *fixed = m_dateOnly ? day : day * 86400000 + ms;
        if (n <= int(sizeof m_last)) {
            std::memcpy(m_last, s, size_t(n));
            m_lastLen = n;
            m_lastFixed = *fixed;
        }
        return true;
    }

private:
    // Texts of 8 to 24 bytes (every date's) compared by three overlapping words.
    bool sameText(const char *s, int n) const
    {
        if (n < 8 || n > 24)
            return std::memcmp(s, m_last, size_t(n)) == 0;
        const auto differs = [&](int at) {
            quint64 a, b;
            std::memcpy(&a, s + at, 8);
            std::memcpy(&b, m_last + at, 8);
            return a ^ b;
        };
        return (differs(0) | differs(n / 2 - 4) | differs(n - 8)) == 0;
    }

    bool m_dateOnly;
    int m_lastLen = -1;
    qint64 m_lastFixed = 0;
    char m_last[32];
};

// How much each column of a statement's last read held, by the statement's text (a
// thread's own, for a bounded number of statements): reading it again makes room for
// as much at once, from the chunks kept for it, instead of growing the columns by
// copying them into fresh memory.
class ReadExtents {
public:
    static void reserve(const QString &sql, const std::vector<DatasetColumn *> &columns)
    {
        const auto it = table().constFind(sql);
        if (it == table().constEnd() || it->size() != columns.size())
            return;
        for (size_t i = 0; i < columns.size(); ++i)
            columns[i]->reserve((*it)[i]);
    }
    static void keep(const QString &sql, const std::vector<DatasetColumn *> &columns)
    {
        QHash<QString, std::vector<DatasetColumn::Extent>> &t = table();
        if (t.size() >= 64 && !t.contains(sql))
            t.clear();
        std::vector<DatasetColumn::Extent> &e = t[sql];
        e.resize(columns.size());
        for (size_t i = 0; i < columns.size(); ++i)
            e[i] = columns[i]->extent();
    }

private:
    static QHash<QString, std::vector<DatasetColumn::Extent>> &table()
    {
        thread_local QHash<QString, std::vector<DatasetColumn::Extent>> t;
        return t;
    }
};

// SQLite keeps only text (or blobs) in a column whose declared type names text.
bool hasTextAffinity(const char *decl)
{
    if (!decl)
        return false;
    const QByteArray d = QByteArray(decl).toUpper();
    return !d.contains("INT") && (d.contains("CHAR") || d.contains("CLOB") || d.contains("TEXT"));
}

DbError sqliteError(sqlite3 *h, const QString &sql)
{
    return DbError(QString::fromUtf8(sqlite3_errmsg(h)), QString::number(sqlite3_extended_errcode(h)), sql);
}

// glibc reads /etc/localtime again (a stat) on every local-time conversion while TZ
// is unset; naming the same file in TZ spares each date-time of a large result that.
void pinLocalTimeZone()
{
    static const bool done = [] {
        if (qEnvironmentVariableIsEmpty("TZ") && QFileInfo::exists(QStringLiteral("/etc/localtime")))
            qputenv("TZ", ":/etc/localtime");
        return true;
    }();
    Q_UNUSED(done);
}

// A result name as compared with a sum's text: upper case, without blanks.
QString sumKey(QStringView text)
{
    QString out;
    for (QChar c : text)
        if (!c.isSpace())
            out += c.toUpper();
    return out;
}

// The result names of the statement's exact sums: "DECIMAL_SUM(X) AS NAME" gives
// NAME, an unnamed "DECIMAL_SUM(X)" its own text (as SQLite names such a column).
// Quoted text and comments are skipped.
QSet<QString> decimalSumColumns(const QString &sql)
{
    QSet<QString> out;
    const QString fn = QLatin1String(kDecimalSumFunction);
    const int n = int(sql.size());
    auto skipBlanks = [&](int i) {
        while (i < n && sql[i].isSpace())
            ++i;
        return i;
    };
    for (int i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int close = int(sql.indexOf(c, i + 1));
            i = close < 0 ? n : close;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            const int eol = int(sql.indexOf(QLatin1Char('\n'), i));
            i = eol < 0 ? n : eol;
            continue;
        }
        if ((i > 0 && isParamChar(sql[i - 1])) || QStringView(sql).mid(i, fn.size()).compare(fn, Qt::CaseInsensitive) != 0)
            continue;
        int j = skipBlanks(i + int(fn.size()));
        if (j >= n || sql[j] != QLatin1Char('('))
            continue;
        int depth = 0;
        for (; j < n; ++j) {
            if (sql[j] == QLatin1Char('('))
                ++depth;
            else if (sql[j] == QLatin1Char(')') && --depth == 0)
                break;
        }
        if (j >= n)
            break;
        out.insert(sumKey(QStringView(sql).mid(i, j + 1 - i)));
        int k = skipBlanks(j + 1);
        if (QStringView(sql).mid(k, 2).compare(QLatin1String("AS"), Qt::CaseInsensitive) == 0
            && (k + 2 >= n || !isParamChar(sql[k + 2])))
            k = skipBlanks(k + 2);
        int e = k;
        if (k < n && sql[k] == QLatin1Char('"')) {
            e = int(sql.indexOf(QLatin1Char('"'), k + 1));
            if (e > k)
                out.insert(sumKey(QStringView(sql).mid(k + 1, e - k - 1)));
        } else {
            while (e < n && isParamChar(sql[e]))
                ++e;
            if (e > k)
                out.insert(sumKey(QStringView(sql).mid(k, e - k)));
        }
        i = j;
    }
    return out;
}

// The dialect's bindable form of `v`; a date's or a time stamp's text is made once for
// a run of rows that write the same one (the text follows from its date and time alone).
QVariant bindableOf(const Dialect &d, const QVariant &v)
{
    const bool date = v.typeId() == QMetaType::QDate, stamp = v.typeId() == QMetaType::QDateTime;
    if (!date && !stamp)
        return d.bindable(v);
    struct Made {
        const Dialect *dialect = nullptr;
        QDate date;
        QTime time;
        QVariant text;
    };
    thread_local Made last[2];
    QDate day;
    QTime time;
    if (date) {
        day = *static_cast<const QDate *>(v.constData());
    } else {
        const QDateTime &t = *static_cast<const QDateTime *>(v.constData());
        if (!t.isValid())
            return d.bindable(v);
        day = t.date();
        time = t.time();
    }
    Made &made = last[stamp ? 1 : 0];
    if (made.dialect != &d || made.date != day || made.time != time || !made.text.isValid()) {
        made.text = d.bindable(v);
        made.dialect = &d;
        made.date = day;
        made.time = time;
    }
    return made.text;
}

struct StmtGuard {
    sqlite3_stmt *s = nullptr;
    ~StmtGuard() { if (s) sqlite3_finalize(s); }
};

// One row's statement run straight on SQLite, its values bound as the dataset's own
// statements bind them: kept prepared while a scope is live. The rows it changed.
int runSqliteRow(const Dialect &d, PreparedUpdates *scope, sqlite3 *h, const HashedSql &hashed,
                 const std::vector<ValueRef> &values)
{
    const QString &sql = hashed.sql;
    sqlite3_stmt *kept = nullptr;
    StmtGuard own;
    const bool keep = scope != nullptr;
    if (keep) {
        if (auto st = scope->sqliteStatements.find(hashed); st != scope->sqliteStatements.end())
            kept = st->second;
    }
    if (!kept) {
        const QByteArray utf8 = sql.toUtf8();
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(h, utf8.constData(), int(utf8.size()), &st, nullptr) != SQLITE_OK || !st) {
            sqlite3_finalize(st);
            throw sqliteError(h, sql);
        }
        if (keep)
            scope->sqliteStatements.emplace(sql, st);
        else
            own.s = st;
        kept = st;
    }
    sqlite3_stmt *st = kept;
    // Texts and blobs are bound where they lie, without a copy: they live until the
    // statement is reset and its bindings cleared, which the guard below does first.
    // The texts are encoded one after the other into one buffer kept for the thread,
    // sized for them all before the first is bound, so a run of rows allocates none.
    // The values the dialect turns into others, and texts encoded apart; most rows need
    // neither, so nothing is allocated for them up front. What SQLite reads lies in the
    // texts' own buffers, which stay where they are when the vectors grow.
    std::vector<QVariant> converted;
    std::vector<QByteArray> bound;
    QStringEncoder utf8(QStringEncoder::Utf8);
    const auto textOf = [](const QVariant &v) -> const QString & { return *static_cast<const QString *>(v.constData()); };
    thread_local QByteArray texts;
    qsizetype textSpace = 0;
    for (const ValueRef &ref : values) {
        if (ref.isStored()) {
            // A stored text is copied as its bytes lie; a stored amount is written as its text.
            textSpace += ref.kind() == StoreKind::Text ? ref.bytes().size() + 1 : Decimal::kTextSpace;
            continue;
        }
        const QVariant *pv = ref.variant();
        if (!pv)
            continue; // null
        const QVariant &v = *pv;
        if (v.typeId() == QMetaType::QString)
            textSpace += utf8.requiredSpace(textOf(v).size()) + 1;
        else if (v.isValid() && !v.isNull() && v.typeId() != QMetaType::QByteArray)
            textSpace += Decimal::kTextSpace; // a date's or an amount's text, or another value's; more is allocated apart
    }
    if (texts.size() < textSpace)
        texts.resize(textSpace);
    char *textEnd = texts.data();
    char *const textLimit = texts.data() + texts.size();
    // A text kept is followed by a NUL and bound as such (when it holds none itself), so
    // that SQLite reads it where it lies: a function of the statement reading a text
    // without its NUL would have it copied first.
    const auto bindKept = [&](int param, char *start, char *end) {
        *end = '\0';
        textEnd = end + 1;
        const bool inner = std::memchr(start, 0, size_t(end - start)) != nullptr;
        return sqlite3_bind_text(st, param, start, inner ? int(end - start) : -1, SQLITE_STATIC);
    };
    struct Reset {
        sqlite3_stmt *s;
        ~Reset()
        {
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
        }
    } reset{st};
    if (sqlite3_bind_parameter_count(st) != int(values.size()))
        throw DbError(QStringLiteral("Parameter count mismatch"), {}, sql);
    for (int i = 0; i < int(values.size()); ++i) {
        const ValueRef &ref = values[size_t(i)];
        // A value stored in its column's array is bound from there: a text as its UTF-8
        // bytes, an amount as its text, a whole number as itself.
        if (ref.isStored()) {
            const StoreKind kind = ref.kind();
            if (kind == StoreKind::Text && textLimit - textEnd > ref.bytes().size()) {
                const QByteArrayView b = ref.bytes();
                char *start = textEnd;
                if (!b.isEmpty())
                    std::memcpy(start, b.data(), size_t(b.size()));
                if (bindKept(i + 1, start, start + b.size()) != SQLITE_OK)
                    throw sqliteError(h, sql);
                continue;
            }
            if (kind == StoreKind::Decimal && textLimit - textEnd >= Decimal::kTextSpace) {
                char *start = textEnd;
                if (bindKept(i + 1, start, start + Decimal::raw(ref.fixed(), ref.scale()).writeText(start)) != SQLITE_OK)
                    throw sqliteError(h, sql);
                continue;
            }
            if (kind == StoreKind::Integer || kind == StoreKind::Boolean) {
                if (sqlite3_bind_int64(st, i + 1, ref.fixed()) != SQLITE_OK)
                    throw sqliteError(h, sql);
                continue;
            }
        }
        // Any other value as its variant (what SQLite reads of it is copied or kept below).
        QVariant fromCell;
        const QVariant *pv = ref.variant();
        const QVariant &given = pv ? *pv : (fromCell = ref.toVariant());
        // An amount's text, as the dialect makes it, written straight where the texts lie.
        if (given.metaType() == QMetaType::fromType<Decimal>() && !given.isNull()
            && textLimit - textEnd >= Decimal::kTextSpace) {
            char *start = textEnd;
            if (bindKept(i + 1, start, start + static_cast<const Decimal *>(given.constData())->writeText(start)) != SQLITE_OK)
                throw sqliteError(h, sql);
            continue;
        }
        const bool plain = given.typeId() == QMetaType::QString || given.typeId() == QMetaType::QByteArray
                           || !given.isValid() || given.isNull();
        const QVariant &v = plain ? given : converted.emplace_back(bindableOf(d, given));
        int rc;
        if (v.typeId() == QMetaType::QString && !v.isNull()) {
            const QString &text = textOf(v);
            if (textLimit - textEnd > utf8.requiredSpace(text.size())) {
                char *start = textEnd;
                rc = bindKept(i + 1, start, utf8.appendToBuffer(start, text));
            } else {
                const QByteArray &t = bound.emplace_back(text.toUtf8());
                rc = sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_STATIC);
            }
        } else if (!v.isValid() || v.isNull())
            rc = sqlite3_bind_null(st, i + 1);
        else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Bool
                 || v.typeId() == QMetaType::UInt || v.typeId() == QMetaType::Short)
            rc = sqlite3_bind_int64(st, i + 1, v.toLongLong());
        else if (v.typeId() == QMetaType::Double)
            rc = sqlite3_bind_double(st, i + 1, v.toDouble());
        else if (v.typeId() == QMetaType::QByteArray) {
            const QByteArray &b = bound.emplace_back(v.toByteArray());
            rc = sqlite3_bind_blob(st, i + 1, b.constData(), int(b.size()), SQLITE_STATIC);
        } else {
            const QByteArray &t = bound.emplace_back(v.toString().toUtf8());
            rc = sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_STATIC);
        }
        if (rc != SQLITE_OK)
            throw sqliteError(h, sql);
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        throw sqliteError(h, sql);
    return sqlite3_changes(h);
}

// A statement without values that many rows run in turn (a savepoint's): on SQLite
// (`h`) run straight, kept prepared while a scope is live. PostgreSQL prepares no such
// statement, and a failed prepare would spoil its transaction: there it runs on its own.
void runRowStatement(const Dialect &d, PreparedUpdates *scope, sqlite3 *h, const QString &dbName, const HashedSql &sql)
{
    if (h) {
        runSqliteRow(d, scope, h, sql, std::vector<ValueRef>());
        return;
    }
    runSql(dbName, sql.sql);
}

// A statement run around every row: its text and hash made once.
struct RowSql {
    QString sql;
    size_t hash;
    explicit RowSql(const char *text) : sql(QString::fromLatin1(text)), hash(qHash(sql)) {}
    HashedSql hashed() const { return {sql, hash}; }
};

} // namespace

// ---------------------------------------------------------------- parameters

QString SqlQuery::parseParams(const QString &sql, QStringList *names)
{
    // A run of rows parses the same few statements at every row: each is parsed once.
    struct Parsed {
        QString stmt;
        QStringList names;
    };
    thread_local QHash<QString, Parsed> parsed;
    if (auto it = parsed.constFind(sql); it != parsed.constEnd()) {
        if (names)
            *names += it->names;
        return it->stmt;
    }
    QStringList found;
    QString stmt = parseParamsOnce(sql, &found);
    if (parsed.size() >= 512)
        parsed.clear();
    parsed.insert(sql, {stmt, found});
    if (names)
        *names += found;
    return stmt;
}

QString SqlQuery::parseParamsOnce(const QString &sql, QStringList *names)
{
    QString out;
    out.reserve(sql.size());
    const int n = int(sql.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Quoted text or name: copied as it stands (a doubled quote stays inside).
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += QStringView(sql).mid(i, std::min(j, n - 1) - i + 1);
            i = j;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            int j = i;
            while (j < n && sql[j] != QLatin1Char('\n'))
                ++j;
            out += QStringView(sql).mid(i, j - i);
            i = j - 1;
            continue;
        }
        if (c == QLatin1Char(':')) {
            if (i + 1 < n && sql[i + 1] == QLatin1Char(':')) { // a PostgreSQL cast
                out += QStringLiteral("::");
                ++i;
                continue;
            }
            int j = i + 1;
            while (j < n && isParamChar(sql[j]))
                ++j;
            if (j > i + 1 && (i == 0 || !isParamChar(sql[i - 1]))) {
                if (names)
                    names->append(sql.mid(i + 1, j - i - 1).toUpper());
                out += QLatin1Char('?');
                i = j - 1;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// ---------------------------------------------------------------- update statements


QList<Field *> UpdateSql::writtenFields(const Dataset &ds, const QStringList &sql)
{
    QStringList names;
    SqlQuery::parseParams(sql.join(QLatin1Char('\n')), &names);
    std::vector<Field *> fields;
    std::vector<bool> asRead;
    QList<Field *> written;
    resolveParams(ds, paramsOf(names), fields, asRead, written);
    return written;
}

QList<Field *> UpdateSql::writtenFields(const Dataset &ds, UpdateKind kind) const
{
    return parsed(kind).resolve(ds).written;
}

void UpdateSql::resolveParams(const Dataset &ds, const std::vector<Param> &params, std::vector<Field *> &fields,
                              std::vector<bool> &asRead, QList<Field *> &written)
{
    fields.assign(params.size(), nullptr);
    asRead.assign(params.size(), false);
    written.clear();
    // Each field name is looked up once; a field is written at its first plain parameter.
    std::vector<Field *> byField(params.size(), nullptr);
    std::vector<char> added(params.size(), 0);
    for (size_t i = 0; i < params.size(); ++i) {
        const Param &p = params[i];
        const size_t first = size_t(p.first);
        Field *f = first == i ? ds.findField(p.field) : byField[first];
        byField[i] = f;
        if (p.old) {
            if (f) {
                fields[i] = f;
                asRead[i] = true;
                continue;
            }
            // No field of that name: a field named as the parameter takes its value.
            f = ds.findField(p.name);
            fields[i] = f;
            if (f && !written.contains(f))
                written << f;
            continue;
        }
        fields[i] = f;
        // (A plain parameter's name has no OLD_: its field is none that the fallback found.)
        if (f && !added[first]) {
            added[first] = 1;
            written << f;
        }
    }
}

std::vector<UpdateSql::Param> UpdateSql::paramsOf(const QStringList &names)
{
    std::vector<Param> params;
    params.reserve(size_t(names.size()));
    QHash<QString, int> firsts;
    for (const QString &name : names) {
        const bool old = name.startsWith(QLatin1String("OLD_"));
        const QString field = old ? name.mid(4) : name;
        int first = int(params.size());
        if (const auto it = firsts.constFind(field); it != firsts.constEnd())
            first = *it;
        else
            firsts.insert(field, first);
        params.push_back({name, field, old, first});
    }
    return params;
}

bool UpdateSql::anyChanged(const QList<Field *> &fields)
{
    return std::any_of(fields.begin(), fields.end(), [](const Field *f) { return f->dataset()->changedSinceRead(f); });
}

void UpdateSql::parseInto(Parsed &p, const QStringList &lines)
{
    const QString text = lines.join(QLatin1Char('\n'));
    p.lines = lines;
    p.names.clear();
    p.stmt = SqlQuery::parseParams(text, &p.names);
    p.params = paramsOf(p.names);
    p.stmtHash = qHash(p.stmt);
    p.empty = text.trimmed().isEmpty();
    p.resolved = {};
}

const UpdateSql::Parsed::Resolved &UpdateSql::Parsed::resolve(const Dataset &ds) const
{
    if (resolved.dataset == &ds && resolved.fieldsSerial == ds.fieldsSerial() && ds.fieldsSerial() != 0)
        return resolved;
    resolveParams(ds, params, resolved.fields, resolved.asRead, resolved.written);
    resolved.dataset = &ds;
    resolved.fieldsSerial = ds.fieldsSerial();
    return resolved;
}

const UpdateSql::Parsed &UpdateSql::parsed(UpdateKind kind) const
{
    Parsed &p = m_parsed[int(kind)];
    const QStringList &lines = m_sql[int(kind)];
    if (p.lines.isEmpty() || p.lines != lines)
        parseInto(p, lines);
    return p;
}

const UpdateSql::Parsed &UpdateSql::changedOnlyParsed(const QStringList &columns, Backend backend) const
{
    auto key = std::make_pair(backend, columns);
    auto it = m_changedOnlyParsed.find(key);
    if (it == m_changedOnlyParsed.end()) {
        // A run changes the same few sets of columns: a long run of varied ones is not kept.
        if (m_changedOnlyParsed.size() >= 64) {
            m_changedOnlyParsed.clear();
            m_lastChanged = {};
        }
        const Derivation &d = m_derived[int(UpdateKind::Modify)];
        Parsed p;
        parseInto(p, {deriveStatements(d.table, columns, Dialect::forBackend(backend)).modifySql});
        it = m_changedOnlyParsed.emplace(std::move(key), std::move(p)).first;
    }
    return it->second;
}

void UpdateSql::setDerivedSql(UpdateKind kind, const QString &statement, const QString &table,
                              const QStringList &columns, Backend backend)
{
    m_sql[int(kind)] = QStringList{statement};
    m_derived[int(kind)] = {table, columns, backend};
    m_changedOnlyParsed.clear();
    m_lastChanged = {};
}

void UpdateSql::matchBackend(UpdateKind kind, Backend backend) const
{
    Derivation &d = m_derived[int(kind)];
    if (!d.backend || *d.backend == backend)
        return;
    const DerivedStatements s = deriveStatements(d.table, d.columns, Dialect::forBackend(backend));
    m_sql[int(kind)] = QStringList{kind == UpdateKind::Insert   ? s.insertSql
                                   : kind == UpdateKind::Modify ? s.modifySql
                                                                : s.deleteSql};
    d.backend = backend;
}

void UpdateSql::apply(Dataset &ds, const QString &databaseName, UpdateKind kind) const
{
    const Dialect &d = DbRegistry::dialect(databaseName);
    matchBackend(kind, d.backend());
    const Parsed &parsedSql = parsed(kind);
    if (parsedSql.empty)
        throw DbError(QStringLiteral("No SQL statement available"), {}, {});
    // Each parameter's field is looked up once while the dataset's fields stay the same.
    const Parsed::Resolved &resolved = parsedSql.resolve(ds);
    const QList<Field *> &written = resolved.written;
    // A modify statement writes its own columns only: the others keep the values the row
    // was read with, so that the row's next save compares them with what is stored.
    auto keepUnwritten = [&] {
        if (kind != UpdateKind::Modify || written.isEmpty())
            return;
        ds.keepReadValuesBut(written);
    };
    // With changed columns only: those columns, and nothing to run when there are none.
    const bool narrow = kind == UpdateKind::Modify && m_changedOnly && m_derived[int(kind)].backend;
    QList<Field *> changed;
    if (narrow)
        changed = ds.changedSinceRead(written);
    if (kind == UpdateKind::Modify && !written.isEmpty() && (narrow ? changed.isEmpty() : !anyChanged(written))) {
        keepUnwritten();
        return;
    }
    const Parsed *run = &parsedSql;
    const Parsed::Resolved *runResolved = &resolved;
    if (!changed.isEmpty()) {
        // A run of rows changes the same columns row after row: their statement is found
        // again without naming them.
        LastChanged &last = m_lastChanged;
        if (!last.parsed || last.dataset != &ds || last.fieldsSerial != ds.fieldsSerial() || ds.fieldsSerial() == 0
            || last.backend != d.backend() || last.fields != changed) {
            QStringList columns;
            for (const Field *f : changed)
                columns << f->fieldName();
            last = {&changedOnlyParsed(columns, d.backend()), &ds, ds.fieldsSerial(), d.backend(), changed};
        }
        run = last.parsed;
        runResolved = &run->resolve(ds);
    }
    const std::vector<Field *> &fields = runResolved->fields;
    const std::vector<bool> &asRead = runResolved->asRead;
    const QStringList &names = run->names;
    const QString &stmt = run->stmt;
    // One row's values where they lie (the row's pending values or its cells as read),
    // in a list kept for the thread so that a run of rows allocates it once (a save
    // applied while another is being bound has its own). Nothing changes the row until
    // they are bound.
    thread_local std::vector<ValueRef> kept;
    thread_local bool keptInUse = false;
    std::vector<ValueRef> own;
    std::vector<ValueRef> &values = keptInUse ? own : kept;
    const bool usesKept = !keptInUse;
    keptInUse = true;
    const auto freeValues = qScopeGuard([&] {
        values.clear();
        if (usesKept)
            keptInUse = false;
    });
    values.reserve(fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        if (!fields[i])
            throw DbError(QStringLiteral("Field '%1' not found for parameter :%1").arg(names.at(qsizetype(i))), {}, stmt);
        values.push_back(asRead[i] ? fields[i]->oldRef() : fields[i]->ref());
    }
    // Inside a transaction each row runs under a savepoint: a failed row is undone on
    // its own and the transaction stays usable (PostgreSQL would refuse every later
    // statement), so a handler may skip the row or retry it.
    PreparedUpdates *scope = liveScope(databaseName);
    sqlite3 *h = scope ? scope->sqlite : nullptr;
    if (!h && d.backend() == Backend::SQLite) {
        const QSqlDatabase db = DbRegistry::database(databaseName);
        h = db.isOpen() ? sqliteHandle(db) : nullptr;
        if (scope)
            scope->sqlite = h;
    }
    // An amount entered that SQLite would keep changed is refused, naming its field,
    // before anything is written.
    // (The statement of the changed columns writes changed fields only.)
    const bool allChanged = !changed.isEmpty();
    if (h)
        for (size_t i = 0; i < fields.size(); ++i)
            if (!asRead[i] && fields[i]->dataType() == FieldType::Decimal && !values[i].isNull() &&
                (allChanged || ds.changedSinceRead(fields[i]))) {
                bool ok = true;
                const ValueRef &ref = values[i];
                const Decimal v = ref.isStored() && ref.kind() == StoreKind::Decimal ? Decimal::raw(ref.fixed(), ref.scale())
                                  : ref.variant() ? Decimal::fromVariant(*ref.variant(), &ok)
                                                  : Decimal::fromVariant(ref.toVariant(), &ok);
                if (ok && !sqliteHoldsDecimal(h, v, fields[i]->scale()))
                    throw DbError(QStringLiteral("%1的数值有效数字太多,数据库不能准确保存").arg(fields[i]->displayLabel()),
                                  QString::fromLatin1(kInexactDecimalCode), fields[i]->fieldName(),
                                  DbError::Kind::DataTooLong);
            }
    // On SQLite a failed statement undoes its own changes and leaves the transaction
    // open, and a statement derived from the schema finds its row by the primary key,
    // so it changes that one row or none: there no savepoint is needed.
    const bool savepoint = !(h && m_derived[int(kind)].backend) && transactionActive(databaseName);
    auto savepointStep = [&](const RowSql &sql) {
        if (savepoint)
            runRowStatement(d, scope, h, databaseName, sql.hashed());
    };
    static const RowSql begin("SAVEPOINT VELMORA_APPLY_ROW"), release("RELEASE SAVEPOINT VELMORA_APPLY_ROW"),
        rollback("ROLLBACK TO SAVEPOINT VELMORA_APPLY_ROW");
    savepointStep(begin);
    const HashedSql hashed{stmt, run->stmtHash};
    int n = -1;
    if (h) {
        try {
            n = runSqliteRow(d, scope, h, hashed, values);
        } catch (...) {
            savepointStep(rollback);
            throw;
        }
    } else {
        std::optional<QSqlQuery> own;
        QSqlQuery *q = preparedUpdate(scope, databaseName, hashed);
        bool ok = q != nullptr;
        if (!q) {
            own.emplace(DbRegistry::database(databaseName));
            q = &*own;
            q->setForwardOnly(true);
            ok = q->prepare(stmt);
        }
        if (ok) {
            for (size_t i = 0; i < values.size(); ++i)
                q->bindValue(int(i), d.bindable(values[i].toVariant()));
            ok = q->exec();
        }
        if (!ok) {
            const DbError err = makeDbError(q->lastError(), stmt);
            savepointStep(rollback);
            throw err;
        }
        n = q->numRowsAffected();
        q->finish();
    }
    if (n != 1) {
        savepointStep(rollback);
        throw changedByOtherError(stmt, n);
    }
    savepointStep(release);
    keepUnwritten();
}

ChangedColumnsScope::ChangedColumnsScope(UpdateSql *update) : m_update(update)
{
    if (m_update) {
        m_was = m_update->modifyChangedOnly();
        m_update->setModifyChangedOnly(true);
    }
}

ChangedColumnsScope::~ChangedColumnsScope()
{
    if (m_update)
        m_update->setModifyChangedOnly(m_was);
}

PreparedUpdatesScope::PreparedUpdatesScope(const QString &databaseName) : m_db(databaseName)
{
    ++preparedUpdates()[m_db].depth;
    ++g_scopesChanged;
}

PreparedUpdatesScope::~PreparedUpdatesScope()
{
    ++g_scopesChanged;
    auto it = preparedUpdates().find(m_db);
    if (it != preparedUpdates().end() && --it->second.depth == 0)
        preparedUpdates().erase(it);
}

// ---------------------------------------------------------------- query

SqlQuery::SqlQuery(QObject *parent) : Dataset(parent), m_dbName(QString::fromLatin1(kMainDatabaseName)) {}

SqlQuery::~SqlQuery() = default;

void SqlQuery::setSql(const QStringList &lines)
{
    close();
    m_sql = lines;
    m_paramNames.clear();
    if (m_paramCheck) {
        QStringList all;
        parseParams(sqlText(), &all);
        for (const QString &n : all)
            if (!m_paramNames.contains(n))
                m_paramNames << n;
    }
}

void SqlQuery::setParamCheck(bool on)
{
    m_paramCheck = on;
    setSql(m_sql);
}

void SqlQuery::setParam(const QString &name, const QVariant &value) { m_params.insert(name.trimmed().toUpper(), value); }

QVariant SqlQuery::param(const QString &name) const { return m_params.value(name.trimmed().toUpper()); }

bool SqlQuery::hasParam(const QString &name) const { return m_params.contains(name.trimmed().toUpper()); }

void SqlQuery::setMasterSource(DataSource *master)
{
    QObject::disconnect(m_masterConn);
    QObject::disconnect(m_masterStateConn);
    m_master = master;
    if (!master)
        return;
    m_masterConn = connect(master, &DataSource::dataChanged, this, [this](Field *f) {
        if (!f)
            masterMoved();
    });
    m_masterStateConn = connect(master, &DataSource::stateChanged, this, [this](DatasetState s) {
        if (s == DatasetState::Browse)
            masterMoved();
    });
}

void SqlQuery::masterMoved()
{
    if (!active() || isEditing() || !m_master || !m_master->dataset() || !m_master->dataset()->active())
        return;
    if (m_master->dataset()->isEditing())
        return;
    QStringList all;
    parseParams(sqlText(), &all);
    if (boundValues(all) == m_lastValues)
        return;
    close();
    open();
}

QVariantList SqlQuery::boundValues(const QStringList &names) const
{
    QVariantList out;
    Dataset *master = m_master ? m_master->dataset() : nullptr;
    for (const QString &n : names) {
        auto it = m_params.constFind(n);
        if (it != m_params.constEnd()) {
            out << *it;
            continue;
        }
        if (master) {
            if (Field *f = master->findField(n)) {
                out << (master->active() ? f->value() : QVariant());
                continue;
            }
        }
        throw DbError(QStringLiteral("No value for parameter '%1'").arg(n), {}, sqlText());
    }
    return out;
}

void SqlQuery::doOpen()
{
    pinLocalTimeZone();
    const QString text = sqlText();
    QStringList names;
    const QString stmt = m_paramCheck ? parseParams(text, &names) : text;
    const QVariantList values = m_paramCheck ? boundValues(names) : m_positional;
    m_lastValues = values;
    if (DbRegistry::dialect(m_dbName).backend() == Backend::SQLite)
        openSqlite(stmt, values);
    else
        openPostgres(stmt, values);
}

void SqlQuery::openSqlite(const QString &sql, const QVariantList &values)
{
    QSqlDatabase db = DbRegistry::database(m_dbName);
    sqlite3 *h = db.isOpen() ? sqliteHandle(db) : nullptr;
    if (!h) {
        openGeneric(sql, values);
        return;
    }
    // Read straight from SQLite: the declared column types and no per-value driver layer.
    StmtGuard st;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(h, utf8.constData(), int(utf8.size()), &st.s, nullptr) != SQLITE_OK || !st.s)
        throw sqliteError(h, sql);
    const Dialect &d = DbRegistry::dialect(m_dbName);
    for (int i = 0; i < values.size(); ++i) {
        const QVariant v = d.bindable(values[i]);
        int rc;
        if (!v.isValid() || v.isNull())
            rc = sqlite3_bind_null(st.s, i + 1);
        else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Bool
                 || v.typeId() == QMetaType::UInt || v.typeId() == QMetaType::Short)
            rc = sqlite3_bind_int64(st.s, i + 1, v.toLongLong());
        else if (v.typeId() == QMetaType::Double)
            rc = sqlite3_bind_double(st.s, i + 1, v.toDouble());
        else if (v.typeId() == QMetaType::QByteArray) {
            const QByteArray b = v.toByteArray();
            rc = sqlite3_bind_blob(st.s, i + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        } else {
            const QByteArray t = v.toString().toUtf8();
            rc = sqlite3_bind_text(st.s, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK)
            throw sqliteError(h, sql);
    }
    const int cols = sqlite3_column_count(st.s);
    int rc = sqlite3_step(st.s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw sqliteError(h, sql);
    beginFields();
    std::vector<Field *> fs;
    const QSet<QString> sums = decimalSumColumns(sql);
    for (int i = 0; i < cols; ++i) {
        const char *decl = sqlite3_column_decltype(st.s, i);
        const QString declType = decl ? QString::fromUtf8(decl) : QString();
        const QString name = QString::fromUtf8(sqlite3_column_name(st.s, i));
        int size = 0, prec = 0, scale = 0;
        FieldType t = decl ? fieldTypeFromDeclared(declType, &size, &prec, &scale) : FieldType::Unknown;
        if (!decl && sums.contains(sumKey(name))) {
            // The exact sum's text: a decimal, as PostgreSQL's NUMERIC sum reads.
            t = FieldType::Decimal;
            prec = 28;
            scale = 10;
        } else if (!decl || t == FieldType::Unknown) {
            // An expression: typed by its first value.
            switch (rc == SQLITE_ROW ? sqlite3_column_type(st.s, i) : SQLITE_NULL) {
            case SQLITE_INTEGER: t = FieldType::Integer; break;
            case SQLITE_FLOAT: t = FieldType::Decimal; prec = 28; scale = 10; break;
            case SQLITE_BLOB: t = FieldType::Blob; break;
            default: t = FieldType::Memo; break;
            }
        }
        fs.push_back(addDataField(name, t, size, prec, scale, declType));
    }
    endFields();
    // Data fields take the first slots in result order: column i of the result is slot i.
    // What each cell's read needs of its column, side by side.
    struct ColumnRead {
        DatasetColumn *column;
        FieldType type;
        int scale;
        bool textOnly;
        qint64 pow10;      // Decimal: 10^scale
        qint64 wholeLimit; // Decimal: the largest whole number that fits at the scale
        // Decimal: the last REAL read exactly and its mantissa (a column's amounts repeat:
        // a price, an area of a model); ~0, a NaN, which SQLite never returns, for none.
        quint64 lastRealBits;
        qint64 lastRealFixed;
    };
    std::vector<ColumnRead> reads;
    std::vector<StoredDateReader> dates;
    std::vector<DatasetColumn *> columns;
    for (int i = 0; i < cols; ++i) {
        Q_ASSERT(fs[size_t(i)]->fieldNo() == i);
        columns.push_back(&fetchColumn(i));
        ColumnRead r{columns.back(), fs[size_t(i)]->dataType(), 0, false, 1, std::numeric_limits<qint64>::max(),
                     ~quint64(0), 0};
        r.scale = r.column->scale();
        r.textOnly = (r.type == FieldType::String || r.type == FieldType::Memo)
                     && hasTextAffinity(sqlite3_column_decltype(st.s, i));
        if (r.type == FieldType::Decimal) {
            // Beyond 18 places only a zero is read here; other whole numbers take the Decimal.
            const bool fits = r.scale >= 0 && r.scale < int(std::size(kPow10));
            r.pow10 = fits ? kPow10[r.scale] : 0;
            r.wholeLimit = fits ? std::numeric_limits<qint64>::max() / r.pow10 : 0;
        }
        reads.push_back(r);
        dates.emplace_back(r.type == FieldType::Date);
    }
    ReadExtents::reserve(sql, columns);
    // Values go straight into the typed columns: text stays UTF-8, numbers and dates
    // are kept in their binary form; only what is in another form goes through the field.
    // Each cell is read through its sqlite3_value: one checked call per cell instead of
    // one per access. Our connections are opened without a mutex and used by their own
    // thread only, so that the value needs no protection of its own.
    while (rc == SQLITE_ROW) {
        for (int i = 0; i < cols; ++i) {
            ColumnRead &read = reads[size_t(i)];
            DatasetColumn &c = *read.column;
            sqlite3_value *cell = sqlite3_column_value(st.s, i);
            if (read.textOnly) {
                // Its text (or blob) as it stands, no type needed: NULL alone gives no text.
                const char *text = reinterpret_cast<const char *>(sqlite3_value_text(cell));
                if (text)
                    c.appendBytes(text, size_t(sqlite3_value_bytes(cell)));
                else if (sqlite3_value_type(cell) == SQLITE_NULL)
                    c.appendNull();
                else
                    throw sqliteError(h, sql);
                continue;
            }
            const int ct = sqlite3_value_type(cell);
            if (ct == SQLITE_NULL) {
                c.appendNull();
                continue;
            }
            const auto textValue = [&] {
                return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(cell)),
                                         sqlite3_value_bytes(cell));
            };
            switch (read.type) {
            case FieldType::Integer:
                if (ct == SQLITE_INTEGER)
                    c.appendFixed(sqlite3_value_int64(cell));
                else if (ct == SQLITE_FLOAT)
                    c.appendFixed(roundHalfAway(sqlite3_value_double(cell)));
                else
                    c.append(fs[size_t(i)]->convert(textValue()));
                break;
            case FieldType::Decimal: {
                const int sc = read.scale;
                if (ct == SQLITE_INTEGER) {
                    const sqlite3_int64 v = sqlite3_value_int64(cell);
                    if (v <= read.wholeLimit && v >= -read.wholeLimit)
                        c.appendFixed(v * read.pow10);
                    else
                        c.appendDecimal(Decimal(qlonglong(v)).rounded(sc));
                } else if (ct == SQLITE_FLOAT) {
                    // A value stored from a decimal of this scale comes back exactly (the
                    // same reading as the stale-row comparison makes).
                    const double d = sqlite3_value_double(cell);
                    quint64 bits;
                    std::memcpy(&bits, &d, sizeof bits);
                    qint64 fixed;
                    if (bits == read.lastRealBits) {
                        c.appendFixed(read.lastRealFixed);
                    } else if (storedRealAsFixed(d, sc, &fixed)) {
                        read.lastRealBits = bits;
                        read.lastRealFixed = fixed;
                        c.appendFixed(fixed);
                    } else {
                        c.appendDecimal(decimalOfStoredReal(d, sc));
                    }
                } else {
                    const char *text = reinterpret_cast<const char *>(sqlite3_value_text(cell));
                    Decimal dv;
                    qint64 fixed;
                    if (parseAsciiFixed(text, sqlite3_value_bytes(cell), sc, &fixed))
                        c.appendFixed(fixed);
                    else if (parseAsciiDecimal(text, sqlite3_value_bytes(cell), sc, &dv))
                        c.appendDecimal(dv);
                    else
                        c.append(fs[size_t(i)]->convert(textValue()));
                }
                break;
            }
            case FieldType::Float:
                if (ct == SQLITE_INTEGER || ct == SQLITE_FLOAT)
                    c.appendFloat(sqlite3_value_double(cell));
                else
                    c.append(fs[size_t(i)]->convert(textValue()));
                break;
            case FieldType::Boolean:
                if (ct == SQLITE_INTEGER)
                    c.appendFixed(sqlite3_value_int64(cell) != 0);
                else if (ct == SQLITE_FLOAT)
                    c.appendFixed(sqlite3_value_double(cell) != 0);
                else
                    c.append(fs[size_t(i)]->convert(textValue()));
                break;
            case FieldType::Date:
            case FieldType::DateTime: {
                if (ct != SQLITE_TEXT && ct != SQLITE_BLOB) { // a number is no date
                    c.appendNull();
                    break;
                }
                const char *text = reinterpret_cast<const char *>(sqlite3_value_text(cell));
                qint64 fixed;
                if (dates[size_t(i)].read(text, sqlite3_value_bytes(cell), &fixed))
                    c.appendFixed(fixed);
                else
                    c.append(fs[size_t(i)]->convert(textValue()));
                break;
            }
            case FieldType::Blob:
                c.appendBytes(static_cast<const char *>(sqlite3_value_blob(cell)), size_t(sqlite3_value_bytes(cell)));
                break;
            case FieldType::Time:
                c.append(fs[size_t(i)]->convert(ct == SQLITE_TEXT || ct == SQLITE_BLOB
                                                    ? textValue()
                                                    : QString::number(sqlite3_value_double(cell))));
                break;
            default:
                if (ct == SQLITE_INTEGER) {
                    const QByteArray n = QByteArray::number(sqlite3_value_int64(cell));
                    c.appendBytes(n.constData(), size_t(n.size()));
                } else if (ct == SQLITE_FLOAT) {
                    const QByteArray n = QString::number(sqlite3_value_double(cell), 'g', 15).toUtf8();
                    c.appendBytes(n.constData(), size_t(n.size()));
                } else {
                    const char *text = reinterpret_cast<const char *>(sqlite3_value_text(cell));
                    c.appendBytes(text, size_t(sqlite3_value_bytes(cell)));
                }
                break;
            }
        }
        endFetchedRow();
        rc = sqlite3_step(st.s);
    }
    if (rc != SQLITE_DONE)
        throw sqliteError(h, sql);
    ReadExtents::keep(sql, columns);
}

namespace {

// A statement that a cursor can read: a query, not a command.
bool isQueryText(const QString &sql)
{
    int i = 0;
    const int n = int(sql.size());
    for (;;) {
        while (i < n && (sql[i].isSpace() || sql[i] == QLatin1Char('(')))
            ++i;
        if (i + 1 < n && sql[i] == QLatin1Char('-') && sql[i + 1] == QLatin1Char('-')) {
            const int eol = int(sql.indexOf(QLatin1Char('\n'), i));
            if (eol < 0)
                return false;
            i = eol;
            continue;
        }
        break;
    }
    const QStringView rest = QStringView(sql).mid(i);
    for (const char *word : {"SELECT", "WITH", "VALUES", "TABLE"}) {
        const QLatin1StringView w(word);
        if (rest.size() > w.size() && rest.left(w.size()).compare(w, Qt::CaseInsensitive) == 0
            && !isParamChar(rest[w.size()]))
            return true;
    }
    return false;
}

struct PgResult {
    PGresult *r = nullptr;
    PgResult() = default;
    explicit PgResult(PGresult *p) : r(p) {}
    ~PgResult() { PQclear(r); }
    PgResult(PgResult &&o) noexcept : r(std::exchange(o.r, nullptr)) {}
    PgResult &operator=(PgResult &&o) noexcept
    {
        std::swap(r, o.r);
        return *this;
    }
};

// How a result column of a PostgreSQL read is stored.
enum class PgCell : quint8 { Text, PaddedText, Integer, Float, Boolean, Decimal, Date, DateTime, Bytes, Convert };

qint64 asciiInteger(const char *s, int n, bool *ok)
{
    int i = 0;
    bool neg = false;
    if (i < n && (s[i] == '-' || s[i] == '+'))
        neg = s[i++] == '-';
    if (i == n || n - i > 18) {
        *ok = false;
        return 0;
    }
    qint64 v = 0;
    for (; i < n; ++i) {
        if (s[i] < '0' || s[i] > '9') {
            *ok = false;
            return 0;
        }
        v = v * 10 + (s[i] - '0');
    }
    *ok = true;
    return neg ? -v : v;
}

} // namespace

// Read straight through libpq in text form, a chunk of rows at a time through a
// cursor, into the typed columns: numbers, dates and times parsed here, text kept
// as the UTF-8 the server sends.
void SqlQuery::openPostgres(const QString &sql, const QVariantList &values)
{
    QSqlDatabase db = DbRegistry::database(m_dbName);
    PGconn *c = db.isOpen() ? pgHandle(db) : nullptr;
    if (!c) {
        openGeneric(sql, values);
        return;
    }
    // A forward-only driver query still being read gives up its rest first, as the
    // driver itself does before it runs another statement on the connection.
    while (PGresult *pending = PQgetResult(c))
        PQclear(pending);
    const PgParams params(values, DbRegistry::dialect(m_dbName));
    const QByteArray text = numberedParams(sql);
    const auto exec = [&](const QByteArray &stmt, bool withParams) {
        PgResult res(withParams ? PQexecParams(c, stmt.constData(), params.count(), params.types(), params.values(),
                                               params.lengths(), params.formats(), 0)
                                : PQexec(c, stmt.constData()));
        const ExecStatusType st = PQresultStatus(res.r);
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
            throw pgError(c, res.r, sql);
        return res;
    };
    // A query is read through a cursor, inside the caller's transaction or a
    // transaction of its own, so that libpq never holds the whole result.
    const PGTransactionStatusType tx = PQtransactionStatus(c);
    const bool cursor = isQueryText(sql) && (tx == PQTRANS_IDLE || tx == PQTRANS_INTRANS);
    const bool ownTransaction = cursor && tx == PQTRANS_IDLE;
    static int serial = 0;
    const QByteArray name = "velmora_read_" + QByteArray::number(++serial);
    constexpr int kChunk = 4096;
    const QByteArray fetch = "FETCH FORWARD " + QByteArray::number(kChunk) + " FROM " + name;
    bool declared = false;
    const auto finish = [&](bool ok) {
        if (!cursor)
            return;
        if (ownTransaction) {
            PQclear(PQexec(c, ok ? "COMMIT" : "ROLLBACK"));
        } else if (declared && PQtransactionStatus(c) == PQTRANS_INTRANS) {
            PQclear(PQexec(c, ("CLOSE " + name).constData()));
        }
    };
    // The next chunk is asked for before this one is read, so that the server writes
    // it while the client reads.
    bool pending = false;
    const auto askNext = [&](const PgResult &res) {
        if (!cursor || PQntuples(res.r) < kChunk)
            return;
        if (!PQsendQuery(c, fetch.constData()))
            throw pgError(c, nullptr, sql);
        pending = true;
    };
    const auto drain = [&] {
        while (PGresult *left = PQgetResult(c))
            PQclear(left);
        pending = false;
    };
    try {
        PgResult res;
        if (cursor) {
            if (ownTransaction)
                exec("BEGIN", false);
            exec("DECLARE " + name + " NO SCROLL CURSOR FOR " + text, true);
            declared = true;
            res = exec(fetch, false);
            askNext(res);
        } else {
            res = exec(text, true);
        }
        readPostgresRows(sql, res.r, [&]() -> PGresult * {
            if (!pending)
                return nullptr;
            res = PgResult(PQgetResult(c));
            drain();
            if (PQresultStatus(res.r) != PGRES_TUPLES_OK)
                throw pgError(c, res.r, sql);
            askNext(res);
            return res.r;
        });
    } catch (...) {
        if (pending)
            drain();
        finish(false);
        throw;
    }
    finish(true);
}

void SqlQuery::readPostgresRows(const QString &sql, PGresult *res, const std::function<PGresult *()> &nextChunk)
{
    const int cols = PQnfields(res);
    beginFields();
    std::vector<Field *> fs;
    std::vector<PgCell> cells;
    for (int i = 0; i < cols; ++i) {
        const unsigned oid = PQftype(res, i);
        const int mod = PQfmod(res, i);
        FieldType t = FieldType::Memo;
        PgCell cell = PgCell::Text;
        int size = 0, prec = 0, scale = 0;
        QString decl;
        switch (oid) { // PostgreSQL type oids
        case 16: t = FieldType::Boolean; cell = PgCell::Boolean; decl = QStringLiteral("BOOLEAN"); break;
        case 20: case 21: case 23: t = FieldType::Integer; cell = PgCell::Integer; decl = QStringLiteral("INTEGER"); break;
        case 700: case 701: t = FieldType::Float; cell = PgCell::Float; decl = QStringLiteral("DOUBLE PRECISION"); break;
        case 1700:
            t = FieldType::Decimal;
            cell = PgCell::Decimal;
            prec = mod >= 4 ? ((mod - 4) >> 16) & 0xffff : 28;
            scale = mod >= 4 ? (mod - 4) & 0xffff : 10;
            decl = QStringLiteral("NUMERIC(%1,%2)").arg(prec).arg(scale);
            break;
        case 1042: case 1043:
            size = mod > 4 ? mod - 4 : 0;
            t = size > 0 ? FieldType::String : FieldType::Memo;
            // A fixed-width CHAR comes padded with blanks: read without them.
            cell = oid == 1042 ? PgCell::PaddedText : PgCell::Text;
            decl = QStringLiteral("VARCHAR(%1)").arg(size);
            break;
        case 25: t = FieldType::Memo; decl = QStringLiteral("TEXT"); break;
        case 1082: t = FieldType::Date; cell = PgCell::Date; decl = QStringLiteral("DATE"); break;
        case 1083: t = FieldType::Time; cell = PgCell::Convert; decl = QStringLiteral("TIME"); break;
        case 1114: t = FieldType::DateTime; cell = PgCell::DateTime; decl = QStringLiteral("TIMESTAMP"); break;
        case 1184: t = FieldType::DateTime; cell = PgCell::Convert; decl = QStringLiteral("TIMESTAMP"); break;
        case 17: t = FieldType::Blob; cell = PgCell::Bytes; decl = QStringLiteral("BYTEA"); break;
        default: break;
        }
        fs.push_back(addDataField(QString::fromUtf8(PQfname(res, i)).toUpper(), t, size, prec, scale, decl));
        cells.push_back(cell);
    }
    endFields();
    std::vector<DatasetColumn *> columns;
    std::vector<StoredDateReader> dates;
    for (int i = 0; i < cols; ++i) {
        Q_ASSERT(fs[size_t(i)]->fieldNo() == i);
        columns.push_back(&fetchColumn(i));
        dates.emplace_back(cells[size_t(i)] == PgCell::Date);
    }
    ReadExtents::reserve(sql, columns);
    QByteArray bytes;
    for (; res; res = nextChunk()) {
        const int rows = PQntuples(res);
        for (int r = 0; r < rows; ++r) {
            for (int i = 0; i < cols; ++i) {
                DatasetColumn &col = *columns[size_t(i)];
                if (PQgetisnull(res, r, i)) {
                    col.appendNull();
                    continue;
                }
                const char *s = PQgetvalue(res, r, i);
                int n = PQgetlength(res, r, i);
                const auto convert = [&] {
                    const QString v = QString::fromUtf8(s, n);
                    if (cells[size_t(i)] == PgCell::Convert && fs[size_t(i)]->dataType() == FieldType::DateTime) {
                        // With its offset: the same moment in local time.
                        QString iso = v;
                        iso.replace(10, 1, QLatin1Char('T'));
                        if (QRegularExpression(QStringLiteral("[+-]\\d\\d$")).match(iso).hasMatch())
                            iso += QStringLiteral(":00");
                        col.append(QDateTime::fromString(iso, Qt::ISODateWithMs).toLocalTime());
                        return;
                    }
                    col.append(fs[size_t(i)]->convert(v));
                };
                switch (cells[size_t(i)]) {
                case PgCell::PaddedText:
                    while (n > 0 && s[n - 1] == ' ')
                        --n;
                    [[fallthrough]];
                case PgCell::Text:
                    col.appendBytes(s, size_t(n));
                    break;
                case PgCell::Integer: {
                    bool ok;
                    const qint64 v = asciiInteger(s, n, &ok);
                    ok ? col.appendFixed(v) : convert();
                    break;
                }
                case PgCell::Float: {
                    double d;
                    const auto rc = std::from_chars(s, s + n, d);
                    rc.ec == std::errc() && rc.ptr == s + n ? col.appendFloat(d) : convert();
                    break;
                }
                case PgCell::Boolean:
                    col.appendFixed(s[0] == 't' ? 1 : 0);
                    break;
                case PgCell::Decimal: {
                    qint64 fixed;
                    Decimal dv;
                    if (parseAsciiFixed(s, n, col.scale(), &fixed))
                        col.appendFixed(fixed);
                    else
                        parseAsciiDecimal(s, n, col.scale(), &dv) ? col.appendDecimal(dv) : convert();
                    break;
                }
                case PgCell::Date:
                case PgCell::DateTime: {
                    qint64 fixed;
                    if (dates[size_t(i)].read(s, n, &fixed))
                        col.appendFixed(fixed);
                    else
                        convert();
                    break;
                }
                case PgCell::Bytes:
                    if (decodeBytea(s, n, &bytes))
                        col.appendBytes(bytes.constData(), size_t(bytes.size()));
                    else
                        convert();
                    break;
                case PgCell::Convert:
                    convert();
                    break;
                }
            }
            endFetchedRow();
        }
    }
    ReadExtents::keep(sql, columns);
}

void SqlQuery::openGeneric(const QString &sql, const QVariantList &values)
{
    QSqlDatabase db = DbRegistry::database(m_dbName);
    if (!db.isOpen())
        throw DbError(QStringLiteral("Database %1 is not open").arg(m_dbName), {}, sql, DbError::Kind::Connection);
    const Dialect &d = DbRegistry::dialect(m_dbName);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision); // numerics as exact text
    if (!q.prepare(sql))
        throw makeDbError(q.lastError(), sql);
    for (const QVariant &v : values)
        q.addBindValue(d.bindable(v));
    if (!q.exec())
        throw makeDbError(q.lastError(), sql);
    const QSqlRecord rec = q.record();
    beginFields();
    std::vector<Field *> fs;
    for (int i = 0; i < rec.count(); ++i) {
        const QSqlField sf = rec.field(i);
        FieldType t = FieldType::Unknown;
        int size = 0, prec = 0, scale = 0;
        QString decl;
        switch (sf.typeID()) { // PostgreSQL type oids
        case 16: t = FieldType::Boolean; decl = QStringLiteral("BOOLEAN"); break;
        case 20: case 21: case 23: t = FieldType::Integer; decl = QStringLiteral("INTEGER"); break;
        case 700: case 701: t = FieldType::Float; decl = QStringLiteral("DOUBLE PRECISION"); break;
        case 1700:
            t = FieldType::Decimal;
            prec = sf.length() > 0 ? sf.length() : 28;
            scale = sf.precision() >= 0 && sf.length() > 0 ? sf.precision() : 10;
            decl = QStringLiteral("NUMERIC(%1,%2)").arg(prec).arg(scale);
            break;
        case 1042: case 1043:
            size = sf.length() > 0 ? sf.length() : 0;
            t = size > 0 ? FieldType::String : FieldType::Memo;
            decl = QStringLiteral("VARCHAR(%1)").arg(size);
            break;
        case 25: t = FieldType::Memo; decl = QStringLiteral("TEXT"); break;
        case 1082: t = FieldType::Date; decl = QStringLiteral("DATE"); break;
        case 1083: t = FieldType::Time; decl = QStringLiteral("TIME"); break;
        case 1114: case 1184: t = FieldType::DateTime; decl = QStringLiteral("TIMESTAMP"); break;
        case 17: t = FieldType::Blob; decl = QStringLiteral("BYTEA"); break;
        default:
            switch (sf.metaType().id()) {
            case QMetaType::Int: case QMetaType::LongLong: t = FieldType::Integer; break;
            case QMetaType::Double: t = FieldType::Float; break;
            case QMetaType::Bool: t = FieldType::Boolean; break;
            case QMetaType::QDate: t = FieldType::Date; break;
            case QMetaType::QDateTime: t = FieldType::DateTime; break;
            case QMetaType::QByteArray: t = FieldType::Blob; break;
            default: t = FieldType::Memo; break;
            }
        }
        fs.push_back(addDataField(resultFieldName(rec, i), t, size, prec, scale, decl));
    }
    endFields();
    while (q.next()) {
        for (int i = 0; i < int(fs.size()); ++i) {
            const QVariant v = q.value(i);
            DatasetColumn &c = fetchColumn(fs[size_t(i)]->fieldNo());
            if (v.isNull())
                c.appendNull();
            else
                c.append(fs[size_t(i)]->convert(v));
        }
        endFetchedRow();
    }
    if (q.lastError().isValid())
        throw makeDbError(q.lastError(), sql);
}

int SqlQuery::execSql()
{
    const QString text = sqlText();
    QStringList names;
    const QString stmt = m_paramCheck ? parseParams(text, &names) : text;
    QSqlQuery q = runSql(m_dbName, stmt, m_paramCheck ? boundValues(names) : m_positional);
    m_rowsAffected = q.numRowsAffected();
    return m_rowsAffected;
}

void SqlQuery::applyRow(UpdateKind kind)
{
    if (!m_update)
        return;
    if (m_hooks.Before)
        m_hooks.Before(kind);
    m_update->apply(*this, m_dbName, kind);
    if (m_hooks.After)
        m_hooks.After(kind);
}

// The rows of one apply go in one transaction, unless the caller runs one already.
void SqlQuery::startApply()
{
    m_ownTransaction = false;
    if (transactionActive(m_dbName))
        return;
    beginTransaction(m_dbName);
    m_ownTransaction = true;
}

void SqlQuery::finishApply(bool ok)
{
    if (m_ownTransaction) {
        m_ownTransaction = false;
        if (!ok) {
            rollbackTransaction(m_dbName);
            return;
        }
        try {
            commitTransaction(m_dbName);
        } catch (...) {
            rollbackTransaction(m_dbName);
            throw;
        }
    }
    if (ok && m_hooks.Finished)
        m_hooks.Finished();
}

} // namespace velmora
