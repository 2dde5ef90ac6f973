/*
 * Decides which decimal a value in a SQLite NUMERIC column stands for, and gives SQL the same view
 * of it. One conversion from a stored real at a given scale serves both the test made before a
 * write and the SQL comparison of a stored value with another, so the two agree. The exact sum
 * takes no scale and works from each float's shortest text instead. Registration puts both SQL
 * functions on one connection and must precede the statements that use them.
 */
#include "SqliteSupport.h"
#include "DbError.h"

#include <QLocale>
#include <QSqlDriver>
#include <QVariant>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <sqlite3.h>

namespace velmora {

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    // An invalid connection or one without a driver ends here, before the driver is asked for its
    // handle.
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 *const *>(v.constData());
    return nullptr;
}

// Tries the integer route first: 12.34 at scale 2 gives 1234, and 1234 / 100 is the same double,
// so the result is 1234 at two places. The route declines 0.125 at scale 2, since 12.5 rounds to
// 13 and 0.13 is another double; a scale outside 0 to 10 or a product of 1e15 or more is declined
// too. Those go through Decimal::fromDouble.
Decimal decimalOfStoredReal(double d, int scale)
{
    qint64 fixed;
    if (storedRealAsFixed(d, scale, &fixed))
        return Decimal::raw(__int128(fixed), scale);
    return Decimal::fromDouble(d, scale);
}

// Small mantissas are answered without a query; for the others SQLite converts the text and the
// result is compared with the wanted decimal. 99999999999999.99 at scale 2 has the mantissa
// 9999999999999999, which is over the limit, so SQLite is asked. Without a connection the answer
// is true, and a statement that cannot be prepared or gives no row answers false.
bool sqliteHoldsDecimal(sqlite3 *db, const Decimal &v, int scale)
{
    const Decimal want = v.rounded(scale);
    // A binary float keeps 15 significant digits: a mantissa under 10^15 is kept as it is.
    const __int128 m = want.normalized().mantissa();
    constexpr __int128 kFifteenDigits = 1000000000000000LL;
    if ((m < kFifteenDigits && m > -kFifteenDigits) || !db)
        return true;
    // What the column's numeric affinity makes of the bound text, as a read takes it.
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT CAST(?1 AS NUMERIC)", -1, &st, nullptr) != SQLITE_OK)
        return false;
    const QByteArray text = v.toString().toLatin1();
    sqlite3_bind_text(st, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    bool same = false;
    if (sqlite3_step(st) == SQLITE_ROW) {
        const double d = sqlite3_column_double(st, 0);
        // The cast may yield an integer, a real with a whole value or a real with a fraction. The
        // bound 9.2e18 keeps the conversion to qlonglong within the 64-bit range, which ends near
        // 9.223e18; larger reals take the scaled route.
        if (sqlite3_column_type(st, 0) == SQLITE_INTEGER)
            same = Decimal(qlonglong(sqlite3_column_int64(st, 0))) == want;
        else if (d == std::trunc(d) && std::fabs(d) < 9.2e18) // stored as the integer it is
            same = Decimal(qlonglong(d)) == want;
        else
            same = decimalOfStoredReal(d, scale) == want;
    }
    // Runs also when the step gave no row, since the prepared statement belongs to this function.
    sqlite3_finalize(st);
    return same;
}

namespace {

// The decimal a stored or bound value stands for; nullopt for a text that is no number.
std::optional<Decimal> decimalOfValue(sqlite3_value *v, int scale)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        // Needs no rounding, as an integer has no decimal places to lose.
        return Decimal(qlonglong(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return decimalOfStoredReal(sqlite3_value_double(v), scale);
    default: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(v));
        // The length is asked for after the text, because the conversion to text can change the
        // number of bytes.
        const int n = sqlite3_value_bytes(v);
        // A number's text is ASCII, read as it lies; other text through its UTF-8.
        const bool ascii = std::all_of(text, text + n, [](char c) { return uchar(c) < 0x80; });
        const auto p = ascii ? Decimal::parse(QLatin1StringView(text, n)) : Decimal::parse(QString::fromUtf8(text, n));
        // Rounding to the scale puts text on the same footing as a stored real: '12.340' at scale
        // 2 equals a real 12.34.
        return p ? std::optional<Decimal>(p->rounded(scale)) : std::nullopt;
    }
    }
}

// NULLs are settled first, then numbers are compared as decimals, and bytes decide only when
// neither side is a number. A number against other text gives 0.
void sameDecimal(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const bool aNull = sqlite3_value_type(argv[0]) == SQLITE_NULL;
    const bool bNull = sqlite3_value_type(argv[1]) == SQLITE_NULL;
    if (aNull || bNull) {
        // Two NULLs give 1 and a single one gives 0, so the result is not NULL as it would be with
        // "=".
        sqlite3_result_int(ctx, aNull == bNull);
        return;
    }
    const int scale = sqlite3_value_int(argv[2]);
    try {
        const auto a = decimalOfValue(argv[0], scale);
        const auto b = decimalOfValue(argv[1], scale);
        if (a && b) {
            sqlite3_result_int(ctx, *a == *b);
            return;
        }
        // Not numbers: the same only when the bytes are.
        const void *pa = sqlite3_value_blob(argv[0]);
        const int na = sqlite3_value_bytes(argv[0]);
        const void *pb = sqlite3_value_blob(argv[1]);
        const int nb = sqlite3_value_bytes(argv[1]);
        // SQLite returns a null pointer for an empty blob, so memcmp is called only for a length
        // above zero.
        const bool same = !a && !b && na == nb && (na == 0 || std::memcmp(pa, pb, size_t(na)) == 0);
        sqlite3_result_int(ctx, same);
    } catch (const DecimalOverflow &) {
        sqlite3_result_error(ctx, "decimal overflow", -1);
    }
}


// SQLite frees this memory without running a destructor, so the members must not need one.
struct SumState {
    Decimal sum; // all-zero bytes are a zero Decimal: SQLite hands the state over zeroed
    bool any;
};

// The exact value of one stored value: integers as they are, floats by their
// shortest text (the decimal that was stored), text by its digits.
bool decimalOf(sqlite3_value *v, Decimal *out)
{
    // No scale is applied here: 0.1 and 0.2 are read as exactly those decimals and add up to 0.3,
    // where doubles would give 0.30000000000000004.
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        *out = Decimal(qlonglong(sqlite3_value_int64(v)));
        return true;
    case SQLITE_FLOAT: {
        char buf[400];
        const auto r = std::to_chars(buf, buf + sizeof buf, sqlite3_value_double(v), std::chars_format::fixed);
        if (r.ec != std::errc())
            return false;
        const auto d = Decimal::parse(QLatin1StringView(buf, r.ptr - buf));
        if (!d)
            return false;
        *out = *d;
        return true;
    }
    case SQLITE_TEXT: {
        const auto d = Decimal::parse(QLatin1StringView(reinterpret_cast<const char *>(sqlite3_value_text(v)),
                                                        sqlite3_value_bytes(v)));
        if (!d)
            return false;
        *out = *d;
        return true;
    }
    default:
        return false;
    }
}

void decimalSumStep(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    auto *s = static_cast<SumState *>(sqlite3_aggregate_context(ctx, sizeof(SumState)));
    // SQLite returns null here when it cannot allocate the state.
    if (!s) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    Decimal d;
    if (!decimalOf(argv[0], &d)) {
        const QByteArray msg = QByteArrayLiteral("DECIMAL_SUM: not a decimal number: ")
                               + QByteArray(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])));
        sqlite3_result_error(ctx, msg.constData(), int(msg.size()));
        return;
    }
    try {
        s->sum += d;
    } catch (const DecimalOverflow &) {
        sqlite3_result_error(ctx, "DECIMAL_SUM: the sum is beyond 36 digits", -1);
        return;
    }
    // Set only after an addition succeeded, which tells a sum of zero from a group without values.
    s->any = true;
}

void decimalSumFinal(sqlite3_context *ctx)
{
    auto *s = static_cast<SumState *>(sqlite3_aggregate_context(ctx, 0));
    if (!s || !s->any) {
        sqlite3_result_null(ctx);
        return;
    }
    // Text keeps the digits that a REAL result would round.
    const QByteArray text = s->sum.toString().toLatin1();
    sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

// Takes the message from the connection's last error, so it must directly follow the call whose
// code it tests.
void check(sqlite3 *db, int rc)
{
    if (rc != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(db)), QString::number(sqlite3_extended_errcode(db)), {},
                      DbError::Kind::Connection);
}

} // namespace

void registerSqliteFunctions(sqlite3 *db)
{
    if (!db)
        return;
    // A plain function fills the first callback and leaves step and final null; the aggregate
    // below does the reverse. SQLITE_DETERMINISTIC promises SQLite the same result for the same
    // arguments, so neither may come to depend on outside state.
    check(db, sqlite3_create_function_v2(db, "VELMORA_SAME_DECIMAL", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                         sameDecimal, nullptr, nullptr, nullptr));
    check(db, sqlite3_create_function_v2(db, kDecimalSumFunction, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                         nullptr, decimalSumStep, decimalSumFinal, nullptr));
}

} // namespace velmora
