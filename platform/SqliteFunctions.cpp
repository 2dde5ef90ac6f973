/*
 * Adds an aggregate that sums decimals without binary rounding to a SQLite connection, and takes
 * the raw handle out of a Qt connection. For each row the step function turns the value into a
 * Decimal and adds it to a state SQLite keeps per group; the final function gives that state out
 * as text. Registration holds for one connection, so it must come before any SQL there that names
 * the function.
 */
#include "SqliteFunctions.h"
#include "DbError.h"
#include "Decimal.h"

#include <QSqlDriver>
#include <charconv>
#include <sqlite3.h>

namespace velmora {

namespace {

struct SumState {
    Decimal sum; // all-zero bytes are a zero Decimal: SQLite hands the state over zeroed
    bool any;
};

// The exact value of one stored value: integers as they are, floats by their
// shortest text (the decimal that was stored), text by its digits.
bool decimalOf(sqlite3_value *v, Decimal *out)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        *out = Decimal(qlonglong(sqlite3_value_int64(v)));
        return true;
    case SQLITE_FLOAT: {
        // Fixed notation of the largest double takes 309 digits, so 400 bytes leave room for sign,
        // point and small fractions.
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
    // A NULL returns before the state is requested, so a group of NULLs leaves none behind.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    auto *s = static_cast<SumState *>(sqlite3_aggregate_context(ctx, sizeof(SumState)));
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
    // A C++ exception must not pass through SQLite's C frames, so the overflow becomes an SQL
    // error here.
    try {
        s->sum += d;
    } catch (const DecimalOverflow &) {
        sqlite3_result_error(ctx, "DECIMAL_SUM: the sum is beyond 36 digits", -1);
        return;
    }
    s->any = true;
}

void decimalSumFinal(sqlite3_context *ctx)
{
    // Size 0 asks for the existing state without creating one: null means that no step got that
    // far.
    auto *s = static_cast<SumState *>(sqlite3_aggregate_context(ctx, 0));
    if (!s || !s->any) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray text = s->sum.toString().toLatin1();
    // SQLITE_TRANSIENT makes SQLite copy the text, which dies with this call.
    sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

} // namespace

void addSqliteFunctions(sqlite3 *db)
{
    if (sqlite3_create_function_v2(db, kDecimalSumFunction, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr,
                                   decimalSumStep, decimalSumFinal, nullptr)
        != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(db)), QString::number(sqlite3_extended_errcode(db)), {},
                      DbError::Kind::Connection);
}

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    // The variant holds the pointer itself, so its type name is tested before its data is read as
    // one.
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 *const *>(v.constData());
    return nullptr;
}

} // namespace velmora
