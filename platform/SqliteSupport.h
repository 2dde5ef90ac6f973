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

// The decimal at `scale` places that a REAL stored in a NUMERIC column stands for:
// what every read of the column gives, so that a value written from a decimal of
// that scale comes back unchanged.
Decimal decimalOfStoredReal(double d, int scale);

// Registers on the connection:
//   VELMORA_SAME_DECIMAL(stored, value, scale): 1 when both are null or both stand
//   for the same decimal at `scale` places (the stored value read as a read of the
//   column reads it), else 0.
void registerSqliteFunctions(sqlite3 *db);

} // namespace velmora
