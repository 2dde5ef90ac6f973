#pragma once
// SQL functions that every SQLite connection of the program adds to SQLite's own.
#include <QSqlDatabase>

struct sqlite3;

namespace velmora {

// DECIMAL_SUM(x): the exact sum of a decimal column, as text of the exact decimal
// (NULL when every value is NULL). SQLite keeps NUMERIC values as binary floats;
// each value is read back by its shortest decimal text and summed as a Decimal.
// A value that is no number, or a sum beyond what a Decimal holds, is an error.
inline constexpr const char *kDecimalSumFunction = "DECIMAL_SUM";

// Registers the functions on the raw connection; throws DbError when SQLite refuses.
void addSqliteFunctions(sqlite3 *db);

// The raw handle of an open QSQLITE connection; nullptr for any other.
sqlite3 *sqliteHandle(const QSqlDatabase &db);

} // namespace velmora
