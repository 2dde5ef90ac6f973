#pragma once
// What our SQLite connections share: the handle behind a Qt connection, the
// decimal a NUMERIC value stored as a binary float stands for, and the SQL
// functions registered on every connection.
#include "Decimal.h"

#include <QSqlDatabase>

struct sqlite3;

namespace velmora {

// The SQLite handle of an open Qt connection; null for other drivers.
sqlite3 *sqliteHandle(const QSqlDatabase &db);

// Rounds half away from zero, exactly (x - trunc(x) is exact), without a call.
inline qint64 roundHalfAway(double x)
{
    qint64 t = qint64(x);
    const double frac = x - double(t);
    if (frac >= 0.5)
        ++t;
    else if (frac <= -0.5)
        --t;
    return t;
}

// The fast case of decimalOfStoredReal: the nearest integer to value * 10^scale,
// when it stands for the decimal that gives back the same double (it does then
// when value * 10^scale stays below 2^50: no other decimal of that scale does, and
// the product is near enough to round to it), else false.
inline bool storedRealAsFixed(double d, int scale, qint64 *fixed)
{
    static constexpr double kPow10[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
    if (scale < 0 || scale > 10)
        return false;
    const double scaled = d * kPow10[scale];
    if (!(scaled < 1e15 && scaled > -1e15))
        return false;
    const qint64 f = roundHalfAway(scaled);
    if (double(f) / kPow10[scale] != d)
        return false;
    *fixed = f;
    return true;
}

// The decimal at `scale` places that a REAL stored in a NUMERIC column stands for:
// what every read of the column gives, so that a value written from a decimal of
// that scale comes back unchanged.
Decimal decimalOfStoredReal(double d, int scale);

// True when the decimal `v`, written into a NUMERIC column of `scale` places on the
// connection `db`, reads back as `v` at that scale. SQLite keeps such a value as a
// binary float (or an integer): one of more than 15 significant digits may come back
// changed (99999999999999.99 as 99999999999999.98), and must not be written.
bool sqliteHoldsDecimal(sqlite3 *db, const Decimal &v, int scale);
// The native code of that refusal (a DbError of kind DataTooLong whose message names the field).
inline constexpr const char *kInexactDecimalCode = "VELMORA_INEXACT_DECIMAL";

// DECIMAL_SUM(x): the exact sum of a decimal column, as text of the exact decimal
// (NULL when every value is NULL). SQLite keeps NUMERIC values as binary floats;
// each value is read back by its shortest decimal text and summed as a Decimal.
// A value that is no number, or a sum beyond what a Decimal holds, is an error.
inline constexpr const char *kDecimalSumFunction = "DECIMAL_SUM";

// Registers on the connection (DbError when SQLite refuses):
//   DECIMAL_SUM(x), above;
//   VELMORA_SAME_DECIMAL(stored, value, scale): 1 when both are null or both stand
//   for the same decimal at `scale` places (the stored value read as a read of the
//   column reads it), else 0.
void registerSqliteFunctions(sqlite3 *db);

} // namespace velmora
