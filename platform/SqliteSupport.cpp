#include "SqliteSupport.h"

#include <QLocale>
#include <QSqlDriver>
#include <QVariant>
#include <cmath>
#include <cstring>
#include <optional>
#include <sqlite3.h>

namespace velmora {

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 *const *>(v.constData());
    return nullptr;
}

Decimal decimalOfStoredReal(double d, int scale)
{
    static const double kPow10[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
    // While value * 10^scale stays well inside 2^53 its nearest integer is exact.
    const double scaled = scale >= 0 && scale <= 10 ? d * kPow10[scale] : 1e300;
    if (std::fabs(scaled) < 4e15)
        return Decimal::raw(__int128(std::llround(scaled)), scale);
    if (auto p = Decimal::parse(QString::number(d, 'g', QLocale::FloatingPointShortest)))
        return p->rounded(scale);
    return Decimal::fromDouble(d, scale);
}

namespace {

// The decimal a stored or bound value stands for; nullopt for a text that is no number.
std::optional<Decimal> decimalOfValue(sqlite3_value *v, int scale)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return Decimal(qlonglong(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return decimalOfStoredReal(sqlite3_value_double(v), scale);
    default: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(v));
        const auto p = Decimal::parse(QString::fromUtf8(text, sqlite3_value_bytes(v)));
        return p ? std::optional<Decimal>(p->rounded(scale)) : std::nullopt;
    }
    }
}

void sameDecimal(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const bool aNull = sqlite3_value_type(argv[0]) == SQLITE_NULL;
    const bool bNull = sqlite3_value_type(argv[1]) == SQLITE_NULL;
    if (aNull || bNull) {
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
        const bool same = !a && !b && na == nb && (na == 0 || std::memcmp(pa, pb, size_t(na)) == 0);
        sqlite3_result_int(ctx, same);
    } catch (const DecimalOverflow &) {
        sqlite3_result_error(ctx, "decimal overflow", -1);
    }
}

} // namespace

void registerSqliteFunctions(sqlite3 *db)
{
    if (!db)
        return;
    sqlite3_create_function_v2(db, "VELMORA_SAME_DECIMAL", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               sameDecimal, nullptr, nullptr, nullptr);
}

} // namespace velmora
