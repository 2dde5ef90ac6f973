/*
 * Keeps the program's named connections to SQLite files and PostgreSQL servers, and runs
 * statements, transactions and the creation of whole databases over them. DbRegistry maps a
 * caller's name, whatever its case, to an Entry holding the Qt connection's name and the state of
 * its transaction. A connection has to be opened there before runSql() can find it, bind the
 * values and turn a driver's failure into a DbError. Transactions must go through
 * beginTransaction() and its counterparts, because lockNewRows() and seedTableOnce() go by the
 * marks these leave in the entry. DatabaseAdmin does its work over short-lived connections under
 * names of its own.
 */
#include "Database.h"
#include "Settings.h"
#include "SqliteSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QSqlError>
#include <QSqlRecord>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace velmora {
namespace {

// What is known of one connection. Opening a name again replaces its whole entry, so no
// transaction mark or lock outlives the connection it belonged to.
struct Entry {
    ConnectionParams conn;
    QString qtName;
    bool inTransaction = false; // opened by beginTransaction
    quint64 transaction = 0;    // number of the open transaction
    QSet<QString> newRowLocks;  // tables whose lock on new rows the open transaction holds
};

QHash<QString, Entry> &entries()
{
    static QHash<QString, Entry> e;
    return e;
}

// A run of statements names one connection again and again: the last name's key is kept.
QString key(const QString &name)
{
    // One pair per thread, so the kept key needs no lock. Names that differ only in case share a
    // key: "Main" and "MAIN" both give MAIN.
    thread_local QString lastName, lastKey;
    if (name != lastName) {
        lastKey = name.toUpper();
        lastName = name;
    }
    return lastKey;
}

int g_serial = 0;

// A lock held by another connection is waited for, retried until it is free
// or this long has passed; the program's own writes hold it for moments only.
const QString kSqliteBusyWait = QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000");

} // namespace

ConnectionParams ConnectionParams::fromPgConnString(const QString &text)
{
    ConnectionParams s;
    s.backend = Backend::PostgreSQL;
    // Defaults for the keywords the text leaves out; the port keeps the 5432 of the struct.
    s.host = QStringLiteral("127.0.0.1");
    s.database = QStringLiteral("postgres");
    s.user = QStringLiteral("postgres");
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &p : parts) {
        // Only the first '=' divides, so a value may hold more of them: "dbname=a=b" gives a=b.
        // Parts without one and unknown keywords are passed over, and of a repeated keyword the
        // last wins.
        const int eq = p.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString k = p.left(eq).trimmed().toLower();
        const QString v = p.mid(eq + 1).trimmed();
        if (k == QLatin1String("host"))
            s.host = v;
        else if (k == QLatin1String("port"))
            s.port = v.toInt();
        else if (k == QLatin1String("user"))
            s.user = v;
        else if (k == QLatin1String("password"))
            s.password = v;
        else if (k == QLatin1String("dbname"))
            s.database = v;
    }
    return s;
}

DbError makeDbError(const QSqlError &err, const QString &sql)
{
    QString text = err.databaseText();
    if (text.isEmpty())
        text = err.text();
    const auto kind = err.type() == QSqlError::ConnectionError ? DbError::Kind::Connection : DbError::Kind::Statement;
    return DbError(text.trimmed(), err.nativeErrorCode(), sql, kind);
}

void DbRegistry::open(const QString &name, const ConnectionParams &conn)
{
    // The old connection goes first, so when the new one fails the name is left closed, not on its
    // former database.
    close(name);
    // A fresh serial each time, as in "Main#1" and later "Main#2", keeps a reopened connection
    // apart from handles and queries that still refer to the one before.
    const QString qtName = QStringLiteral("%1#%2").arg(name).arg(++g_serial);
    QSqlDatabase db;
    if (conn.backend == Backend::SQLite) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), qtName);
        if (conn.mustExist) {
            // mode=rw opens an existing file only: a missing database is never made by opening it.
            QUrl url = QUrl::fromLocalFile(QFileInfo(conn.filePath).absoluteFilePath());
            db.setDatabaseName(url.toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"));
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;") + kSqliteBusyWait);
        } else {
            db.setDatabaseName(conn.filePath);
            db.setConnectOptions(kSqliteBusyWait);
        }
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), qtName);
        db.setHostName(conn.host);
        db.setPort(conn.port);
        // The server does not fold the name in a connection request as it folds an unquoted one in
        // CREATE DATABASE, so it is folded here.
        db.setDatabaseName(DatabaseAdmin::serverName(conn.database));
        db.setUserName(conn.user);
        db.setPassword(conn.password);
        db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    }
    if (!db.open()) {
        const QSqlError err = db.lastError();
        // The handle is let go before removeDatabase(), which expects no one to hold the
        // connection any more; the error was copied out first.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(qtName);
        throw DbError(err.driverText().isEmpty() ? err.text() : err.databaseText().isEmpty() ? err.driverText() : err.databaseText(),
                      err.nativeErrorCode(), {}, DbError::Kind::Connection);
    }
    {
        QSqlQuery q(db);
        if (conn.backend == Backend::SQLite) {
            // SQLite keeps this setting per connection and normally starts with it off, so it is
            // switched on at every open.
            q.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
            // Write-ahead logging: readers never block the writer nor it them,
            // so another workstation's long read does not hold up a save.
            q.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
            registerSqliteFunctions(sqliteHandle(db));
        } else {
            q.exec(QStringLiteral("SET client_min_messages TO WARNING"));
            // Datasets read whole results through cursors: plan them for every row.
            q.exec(QStringLiteral("SET cursor_tuple_fraction TO 1"));
        }
    }
    // Entered only once the connection has opened: a failed open leaves no entry behind.
    entries().insert(key(name), Entry{conn, qtName});
}

// A name not registered is passed over in silence, so a cleanup may call this even when the open
// itself failed.
void DbRegistry::close(const QString &name)
{
    auto it = entries().find(key(name));
    if (it == entries().end())
        return;
    const QString qtName = it->qtName;
    entries().erase(it);
    {
        // The false asks Qt not to open a closed connection just to hand it out. The block ends
        // the handle's life before removeDatabase() below.
        QSqlDatabase db = QSqlDatabase::database(qtName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(qtName);
}

bool DbRegistry::isOpen(const QString &name)
{
    auto it = entries().constFind(key(name));
    return it != entries().constEnd() && QSqlDatabase::database(it->qtName, false).isOpen();
}

// Throws for an unregistered name only. A registered connection that has closed is handed back as
// it is, which is why runSql() tests isOpen() itself.
QSqlDatabase DbRegistry::database(const QString &name)
{
    auto it = entries().constFind(key(name));
    if (it == entries().constEnd())
        throw DbError(QStringLiteral("Database %1 is not connected").arg(name), {}, {}, DbError::Kind::Connection);
    return QSqlDatabase::database(it->qtName, false);
}

// An unknown name gets the SQLite dialect, not an error, in line with the default backend of
// ConnectionParams.
const Dialect &DbRegistry::dialect(const QString &name)
{
    auto it = entries().constFind(key(name));
    if (it == entries().constEnd())
        return Dialect::sqlite();
    return Dialect::forBackend(it->conn.backend);
}

ConnectionParams DbRegistry::conn(const QString &name)
{
    return entries().value(key(name)).conn;
}

QSqlQuery runSql(const QString &dbName, const QString &sql, const QVariantList &params, bool forwardOnly)
{
    QSqlDatabase db = DbRegistry::database(dbName);
    if (!db.isOpen())
        throw DbError(QStringLiteral("Database %1 is not open").arg(dbName), {}, sql, DbError::Kind::Connection);
    const Dialect &d = DbRegistry::dialect(dbName);
    QSqlQuery q(db);
    q.setForwardOnly(forwardOnly);
    // NUMERIC values as their exact text (the driver would give a double otherwise).
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    // Without values the text goes straight to exec(): PostgreSQL cannot prepare statements such
    // as SAVEPOINT or CREATE DATABASE, which come through here too.
    if (params.isEmpty()) {
        if (!q.exec(sql))
            throw makeDbError(q.lastError(), sql);
        return q;
    }
    if (!q.prepare(sql))
        throw makeDbError(q.lastError(), sql);
    for (const QVariant &v : params)
        q.addBindValue(d.bindable(v));
    if (!q.exec())
        throw makeDbError(q.lastError(), sql);
    return q;
}

QString resultFieldName(const QSqlRecord &rec, int i) { return rec.fieldName(i).toUpper(); }

static void markTransaction(const QString &dbName, bool on)
{
    static quint64 begun = 0;
    auto it = entries().find(key(dbName));
    if (it != entries().end()) {
        it->inTransaction = on;
        // One counter serves all connections and only goes up: begin, rollback, begin gives 1, 0,
        // 2, so a number kept from an earlier transaction never matches a later one. The lock
        // names are cleared either way, as the locks end with their transaction.
        it->transaction = on ? ++begun : 0;
        it->newRowLocks.clear();
    }
}

quint64 transactionNumber(const QString &dbName)
{
    auto it = entries().constFind(key(dbName));
    return it != entries().constEnd() ? it->transaction : 0;
}

bool transactionActive(const QString &dbName)
{
    auto it = entries().constFind(key(dbName));
    return it != entries().constEnd() && it->inTransaction;
}

void beginTransaction(const QString &dbName)
{
    QSqlDatabase db = DbRegistry::database(dbName);
    if (DbRegistry::dialect(dbName).backend() == Backend::SQLite) {
        // The write lock is taken at the start, where the busy wait applies: a
        // transaction that read first could only fail at its first write when
        // another connection had written meanwhile.
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
            throw makeDbError(q.lastError(), QStringLiteral("BEGIN IMMEDIATE"));
    } else if (!db.transaction()) {
        throw makeDbError(db.lastError(), QStringLiteral("BEGIN"));
    }
    markTransaction(dbName, true);
}

void commitTransaction(const QString &dbName)
{
    QSqlDatabase db = DbRegistry::database(dbName);
    // A failed commit throws with the transaction still marked as open; ending it is left to the
    // caller, as inTransaction() does with its rollback.
    if (!db.commit())
        throw makeDbError(db.lastError(), QStringLiteral("COMMIT"));
    markTransaction(dbName, false);
}

void rollbackTransaction(const QString &dbName)
{
    QSqlDatabase db = DbRegistry::database(dbName);
    // A rollback the driver refuses raises no error here, so inTransaction() rethrows the failure
    // that led to it.
    db.rollback();
    markTransaction(dbName, false);
}

void lockNewRows(const QString &dbName, const QString &table)
{
    auto it = entries().find(key(dbName));
    if (it == entries().end() || !it->inTransaction || it->conn.backend == Backend::SQLite)
        return;
    // Upper case, so that every spelling of a table's name leads to the same lock.
    const QString name = table.toUpper();
    if (it->newRowLocks.contains(name))
        return;
    // A transaction-level advisory lock under a key of the table's name (FNV-1a), released
    // by the commit or rollback.
    quint64 h = 14695981039346656037ull;
    for (const char c : QByteArrayLiteral("VELMORA NEW ROWS ") + name.toUtf8()) {
        h ^= quint8(c);
        h *= 1099511628211ull;
    }
    // The server's key is a signed 64-bit number: the cast keeps the bits, and a hash with its top
    // bit set goes over as a negative key. Two tables whose names hashed alike would merely wait
    // for each other.
    runSql(dbName, QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {qint64(h)});
    // Noted only once the lock is granted, so a request that failed is made again by the next
    // call.
    entries()[key(dbName)].newRowLocks.insert(name);
}

bool seedTableOnce(const QString &dbName, const QString &table, const QStringList &columns,
                   const QList<QVariantList> &rows)
{
    // Asked up to three times: before any work, again under the lock, and after a failure.
    const auto empty = [&] { return !runSql(dbName, QStringLiteral("SELECT 1 FROM %1").arg(table)).next(); };
    if (rows.isEmpty() || !empty())
        return false;
    // One mark per column: ID and NAME give "(ID,NAME) VALUES (?,?)", so each row must bring as
    // many values as there are columns.
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    const QString insert =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    bool wrote = false;
    auto write = [&] {
        lockNewRows(dbName, table);
        // Another workstation may have written them while this one waited for the lock.
        if (!empty())
            return;
        for (const QVariantList &row : rows)
            runSql(dbName, insert, row);
        wrote = true;
    };
    try {
        // A second transaction cannot be begun inside the caller's. The savepoint also matters for
        // the handler below: after a failed statement PostgreSQL refuses further ones until a
        // rollback, so empty() could not run without it.
        if (transactionActive(dbName))
            inSavepoint(dbName, QStringLiteral("VELMORA_SEED_ROWS"), write);
        else
            inTransaction(dbName, write);
    } catch (const DbError &) {
        // A writer that does not take the lock wrote them meanwhile: they are there.
        wrote = false;
        // Still empty means nobody else wrote the rows, so the failure goes on to the caller.
        // Otherwise the answer is false, even when write() had finished and only its commit
        // failed.
        if (empty())
            throw;
    }
    return wrote;
}

} // namespace velmora

namespace velmora {
namespace {

// Runs `fn` on a short-lived connection to the `postgres` database, since a database cannot be
// dropped over a connection to itself, nor connected to before it exists. The connection's name is
// fixed and open() closes its former holder, so calls must not be nested.
template <typename Fn>
void withMaintenance(const ConnectionParams &conn, Fn &&fn)
{
    ConnectionParams admin = conn;
    admin.database = QStringLiteral("postgres");
    const QString name = QStringLiteral("__velmora_admin");
    DbRegistry::open(name, admin);
    try {
        fn(name);
    } catch (...) {
        DbRegistry::close(name);
        throw;
    }
    DbRegistry::close(name);
}

} // namespace

bool DatabaseAdmin::validName(const QString &name)
{
    // A letter or underscore and up to 62 more characters make 63, the longest identifier
    // PostgreSQL keeps whole. The name goes unquoted into CREATE and DROP DATABASE, where no value
    // can be bound.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return re.match(name).hasMatch();
}

// "VelmoraDataBase" becomes velmoradatabase. A name with a hyphen, say, is not one create()
// accepts, so it keeps its spelling.
QString DatabaseAdmin::serverName(const QString &name) { return validName(name) ? name.toLower() : name; }

bool DatabaseAdmin::exists(const ConnectionParams &conn)
{
    if (conn.backend == Backend::SQLite)
        return QFileInfo::exists(conn.filePath);
    bool found = false;
    withMaintenance(conn, [&](const QString &admin) {
        QSqlQuery q = runSql(admin, QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE LOWER(datname) = LOWER(?)"),
                             {conn.database});
        found = q.next() && q.value(0).toInt() > 0;
    });
    return found;
}

void DatabaseAdmin::create(const ConnectionParams &conn)
{
    if (conn.backend == Backend::SQLite) {
        if (QFileInfo::exists(conn.filePath))
            throw DbError(QStringLiteral("Database file already exists"), {}, {});
        if (!makePrivateFolder(QFileInfo(conn.filePath).absolutePath()))
            throw DbError(QStringLiteral("Cannot create the folder of the database file"), {}, {});
        // The file is made for its owner only before SQLite opens it; its
        // -wal and -shm files take the same mode.
        const int fd = ::open(QFile::encodeName(conn.filePath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        // O_EXCL makes this fail when the file has appeared since the test above, so a file made
        // by another process in between is not taken over.
        if (fd < 0)
            throw DbError(QStringLiteral("Cannot create the database file: %1").arg(QString::fromLocal8Bit(strerror(errno))), {}, {});
        ::close(fd);
        const QString name = QStringLiteral("__velmora_create");
        try {
            // The file is there by now, though empty, so this open succeeds with mustExist set as
            // well.
            DbRegistry::open(name, conn);
            // A write, which gives the empty file a database header.
            runSql(name, QStringLiteral("PRAGMA user_version = 1"));
        } catch (const DbError &) {
            DbRegistry::close(name);
            // The file made above goes again; left behind, it would stop the next try with
            // "already exists".
            drop(conn);
            throw;
        }
        DbRegistry::close(name);
        return;
    }
    if (!validName(conn.database))
        throw DbError(QStringLiteral("Invalid database name"), {}, {});
    withMaintenance(conn, [&](const QString &admin) {
        // PostgreSQL accepts an encoding or collation other than the template's own only when
        // copying template0.
        runSql(admin, QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0")
                          .arg(conn.database));
    });
}

void DatabaseAdmin::drop(const ConnectionParams &conn)
{
    if (conn.backend == Backend::SQLite) {
        QFile::remove(conn.filePath);
        // The side files go too: SQLite could take a journal or log left here for part of a later
        // database at the same path. Those that do not exist are passed over.
        QFile::remove(conn.filePath + QStringLiteral("-journal"));
        QFile::remove(conn.filePath + QStringLiteral("-wal"));
        QFile::remove(conn.filePath + QStringLiteral("-shm"));
        return;
    }
    if (!validName(conn.database))
        throw DbError(QStringLiteral("Invalid database name"), {}, {});
    withMaintenance(conn, [&](const QString &admin) {
        // IF EXISTS makes dropping a missing database no error, and FORCE ends the sessions still
        // connected to it, which would otherwise make the server refuse.
        runSql(admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(conn.database));
    });
}

} // namespace velmora
