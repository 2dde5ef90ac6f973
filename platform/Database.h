#pragma once
#include "DbError.h"
#include "Dialect.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <memory>

namespace velmora {

// The one database every query of the program names.
inline constexpr const char *kMainDatabaseName = "VelmoraSQLDataBase";
// The database the program creates and works in.
inline constexpr const char *kBusinessDatabase = "VelmoraDataBase";

struct ConnectionParams {
    Backend backend = Backend::SQLite;
    QString filePath;          // SQLite: the database file
    QString host;              // PostgreSQL
    int port = 5432;
    QString database;          // PostgreSQL database name
    QString user;
    QString password;
    bool mustExist = true;     // SQLite: never create the file by opening it

    // Parses "host=... port=... user=... password=... dbname=..." (libpq keyword form).
    static ConnectionParams fromPgConnString(const QString &text);
};

// Connections keyed by database name, as the program's components name them.
class DbRegistry {
public:
    // Opens (or re-opens) the connection under `name`; throws DbError when it fails.
    static void open(const QString &name, const ConnectionParams &conn);
    static void close(const QString &name);
    static bool isOpen(const QString &name);
    static QSqlDatabase database(const QString &name); // throws DbError when not open
    static const Dialect &dialect(const QString &name);
    static ConnectionParams conn(const QString &name);
};

// Runs one statement with its values bound in order (positional `?` or named
// `:NAME`, in order of appearance). Throws DbError on failure; never crashes on a
// lost connection.
QSqlQuery runSql(const QString &dbName, const QString &sql, const QVariantList &params = {},
                 bool forwardOnly = true);

// Turns a failed driver call into our error.
DbError makeDbError(const QSqlError &err, const QString &sql);

// Upper-case column name of a result (PostgreSQL folds unquoted names to lower case).
QString resultFieldName(const QSqlRecord &rec, int i);

// Runs `fn` inside one transaction on the connection; rolls back and rethrows on failure.
template <typename Fn>
void inTransaction(const QString &dbName, Fn &&fn);

// Inside the connection's transaction, runs `fn` under the savepoint `name` (a fixed
// name of the program's): a failure undoes what `fn` wrote, and nothing before it, and
// is rethrown. Outside a transaction `fn` runs on its own.
template <typename Fn>
void inSavepoint(const QString &dbName, const QString &name, Fn &&fn);

void beginTransaction(const QString &dbName);
// True between beginTransaction and its commit or rollback.
bool transactionActive(const QString &dbName);
// A number of its own for each transaction begun in this process, 0 outside one:
// what was read inside one transaction can be told from what was read in another.
quint64 transactionNumber(const QString &dbName);
void commitTransaction(const QString &dbName);
void rollbackTransaction(const QString &dbName);

// Inside the connection's transaction: waits while another connection's transaction
// holds the lock on new rows of `table`, then holds it until this transaction ends,
// so that an id or a default row found free here stays free until it is written.
// SQLite: every transaction holds the database's write lock from its start (BEGIN
// IMMEDIATE), which is that lock already. Outside a transaction it does nothing.
void lockNewRows(const QString &dbName, const QString &table);

// Writes `rows` (values in the order of `columns`) into `table` when it holds no row,
// in one transaction (a savepoint inside the caller's) under the table's lock on new
// rows: whichever workstation comes first writes them all, the others find them.
// True when this call wrote them. Throws DbError when the rows cannot be written.
bool seedTableOnce(const QString &dbName, const QString &table, const QStringList &columns,
                   const QList<QVariantList> &rows);

template <typename Fn>
void inTransaction(const QString &dbName, Fn &&fn)
{
    beginTransaction(dbName);
    try {
        fn();
        commitTransaction(dbName);
    } catch (...) {
        rollbackTransaction(dbName);
        throw;
    }
}

template <typename Fn>
void inSavepoint(const QString &dbName, const QString &name, Fn &&fn)
{
    if (!transactionActive(dbName)) {
        fn();
        return;
    }
    runSql(dbName, QStringLiteral("SAVEPOINT ") + name);
    try {
        fn();
    } catch (...) {
        runSql(dbName, QStringLiteral("ROLLBACK TO SAVEPOINT ") + name);
        runSql(dbName, QStringLiteral("RELEASE SAVEPOINT ") + name);
        throw;
    }
    runSql(dbName, QStringLiteral("RELEASE SAVEPOINT ") + name);
}

} // namespace velmora

namespace velmora {

// Creating and dropping whole databases, as each backend does it. For SQLite the
// "server" is a folder and a database is a file in it; for PostgreSQL the
// maintenance database `postgres` is connected with the same login.
struct DatabaseAdmin {
    // True when the database these parameters name exists (file, or row of pg_database).
    static bool exists(const ConnectionParams &conn);
    // Throws DbError. PostgreSQL: UTF-8 with code-point collation, outside a transaction.
    static void create(const ConnectionParams &conn);
    static void drop(const ConnectionParams &conn);
    // Only letters, digits and underscores may name a database we create or drop.
    static bool validName(const QString &name);
    // The name the server keeps a database under: names we create are
    // unquoted, so PostgreSQL folds them to lower case.
    static QString serverName(const QString &name);
};

} // namespace velmora
