#pragma once
// What the schema says about one table, as the data windows need it: the byte
// width of a text column, whether the audit columns are there, and the insert,
// modify and delete statements of an update object derived from the table's
// entry (modify and delete keyed by the primary key through :OLD_ parameters).
#include "Database.h"
#include "SchemaUnit.h"

#include <QStringList>

namespace velmora {

class UpdateSql;

namespace schema {

// The table's column of that name (without regard to case), or null.
const ColumnDef *findColumn(const TableDef &table, const QString &column);
// Width in bytes of a VARCHAR(n) or CHAR(n) column; 0 for other types or unknown columns.
int columnByteWidth(const ColumnDef &column);
int columnByteWidth(const QString &table, const QString &column);
// The four audit columns CREATE_NAME, CREATE_DATE, EDIT_NAME and EDIT_DATE, each when present.
struct AuditColumns {
    bool createName = false, createDate = false, editName = false, editDate = false;
    bool any() const { return createName || createDate || editName || editDate; }
};
AuditColumns auditColumns(const TableDef &table);

// The value column of a one-column value list: a table whose columns, besides
// the audit columns, are only its one-column primary key. Null for other tables.
const ColumnDef *valueListColumn(const TableDef &table);
// Every value list of the schema, in creation order.
std::vector<const TableDef *> valueListTables();

} // namespace schema

// The statements of `table` (a table of the schema), each as one line, in the SQL
// of `dialect`. `columns` chooses the columns an update writes (in that order; the
// key columns are always written by an insert); empty writes every column.
//
// Modify and delete find the row by its primary key (:OLD_ parameters) and only
// while it still holds, in every written column outside the key, the value the
// window read (Dialect::sameStoredValue with that column's :OLD_ parameter): a row
// another workstation changed since is left alone, and the update object reports
// it as changed by another user. Throws DatasetError for an unknown table or column.
struct DerivedStatements {
    QString insertSql;
    QString modifySql;
    QString deleteSql;
};
DerivedStatements deriveStatements(const QString &table, const QStringList &columns, const Dialect &dialect);
// In the SQL of the main database's backend.
DerivedStatements deriveStatements(const QString &table, const QStringList &columns = {});

// One row of `table` written outside a dataset by the statements derived for it, under
// the data windows' rule. `values` is what to write (by column), `asRead` what the row
// held when it was read (every column the caller read; empty: there was no row).
//   asRead empty: an insert of `values`, refused when a row with that key is stored by now;
//   values empty: a delete of the row under asRead's key;
//   otherwise: a modify of the row under asRead's key, writing the columns of `values`.
// A modify runs only while the row still holds what was read in the columns it writes,
// a delete in the columns of asRead. Refused: nothing written, and DbError
// ChangedByOther with the stale-row message. Other failures throw their DbError.
void writeRowAsRead(const QString &db, const QString &table, const QVariantMap &asRead, const QVariantMap &values);
// Sets the three statements of `update` from deriveStatements, in the SQL of the
// backend of `databaseName` (SQLite while that is not open); run on another
// backend's connection, each is derived again in that backend's SQL.
void deriveUpdateSql(UpdateSql &update, const QString &table, const QStringList &columns = {},
                     const QString &databaseName = QString::fromLatin1(kMainDatabaseName));
// The same for the modify statement alone.
void deriveModifySql(UpdateSql &update, const QString &table, const QStringList &columns,
                     const QString &databaseName = QString::fromLatin1(kMainDatabaseName));

} // namespace velmora
