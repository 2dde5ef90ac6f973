#include "Database.h"
#include "SqliteFunctions.h"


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

namespace velmora {
namespace {

struct Entry {
    ConnectionParams conn;
    QString qtName;
    bool inTransaction = false; // opened by beginTransaction
};

QHash<QString, Entry> &entries()
{
    static QHash<QString, Entry> e;
    return e;
}

QString key(const QString &name) { return name.toUpper(); }

int g_serial = 0;

// The exact decimal sum (and any other function of ours) on a new SQLite connection;
// other connections are left as they are.
void addExactSum(const QSqlDatabase &db)
{
    if (sqlite3 *h = sqliteHandle(db))
        addSqliteFunctions(h);
}

} // namespace

ConnectionParams ConnectionParams::fromPgConnString(const QString &text)
{
    ConnectionParams s;
    s.backend = Backend::PostgreSQL;
    s.host = QStringLiteral("127.0.0.1");
    s.database = QStringLiteral("postgres");
    s.user = QStringLiteral("postgres");
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &p : parts) {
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
    close(name);
    const QString qtName = QStringLiteral("%1#%2").arg(name).arg(++g_serial);
    QSqlDatabase db;
    if (conn.backend == Backend::SQLite) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), qtName);
        if (conn.mustExist) {
            // mode=rw opens an existing file only: a missing database is never made by opening it.
            QUrl url = QUrl::fromLocalFile(QFileInfo(conn.filePath).absoluteFilePath());
            db.setDatabaseName(url.toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"));
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
        } else {
            db.setDatabaseName(conn.filePath);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        }
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), qtName);
        db.setHostName(conn.host);
        db.setPort(conn.port);
        // Names we create are unquoted, so PostgreSQL keeps them in lower case.
        db.setDatabaseName(DatabaseAdmin::validName(conn.database) ? conn.database.toLower() : conn.database);
        db.setUserName(conn.user);
        db.setPassword(conn.password);
        db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    }
    if (!db.open()) {
        const QSqlError err = db.lastError();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(qtName);
        throw DbError(err.driverText().isEmpty() ? err.text() : err.databaseText().isEmpty() ? err.driverText() : err.databaseText(),
                      err.nativeErrorCode(), {}, DbError::Kind::Connection);
    }
    addExactSum(db);
    {
        QSqlQuery q(db);
        if (conn.backend == Backend::SQLite)
            q.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        else
            q.exec(QStringLiteral("SET client_min_messages TO WARNING"));
    }
    entries().insert(key(name), Entry{conn, qtName});
}

void DbRegistry::close(const QString &name)
{
    auto it = entries().find(key(name));
    if (it == entries().end())
        return;
    const QString qtName = it->qtName;
    entries().erase(it);
    {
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

QSqlDatabase DbRegistry::database(const QString &name)
{
    auto it = entries().constFind(key(name));
    if (it == entries().constEnd())
        throw DbError(QStringLiteral("Database %1 is not connected").arg(name), {}, {}, DbError::Kind::Connection);
    return QSqlDatabase::database(it->qtName, false);
}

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
    auto it = entries().find(key(dbName));
    if (it != entries().end())
        it->inTransaction = on;
}

bool transactionActive(const QString &dbName)
{
    auto it = entries().constFind(key(dbName));
    return it != entries().constEnd() && it->inTransaction;
}

void beginTransaction(const QString &dbName)
{
    QSqlDatabase db = DbRegistry::database(dbName);
    if (!db.transaction())
        throw makeDbError(db.lastError(), QStringLiteral("BEGIN"));
    markTransaction(dbName, true);
}

void commitTransaction(const QString &dbName)
{
    QSqlDatabase db = DbRegistry::database(dbName);
    if (!db.commit())
        throw makeDbError(db.lastError(), QStringLiteral("COMMIT"));
    markTransaction(dbName, false);
}

void rollbackTransaction(const QString &dbName)
{
    QSqlDatabase db = DbRegistry::database(dbName);
    db.rollback();
    markTransaction(dbName, false);
}

} // namespace velmora

namespace velmora {
namespace {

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
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return re.match(name).hasMatch();
}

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
        QDir().mkpath(QFileInfo(conn.filePath).absolutePath());
        ConnectionParams s = conn;
        s.mustExist = false;
        const QString name = QStringLiteral("__velmora_create");
        DbRegistry::open(name, s);
        runSql(name, QStringLiteral("PRAGMA user_version = 1"));
        DbRegistry::close(name);
        return;
    }
    if (!validName(conn.database))
        throw DbError(QStringLiteral("Invalid database name"), {}, {});
    withMaintenance(conn, [&](const QString &admin) {
        runSql(admin, QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0")
                          .arg(conn.database));
    });
}

void DatabaseAdmin::drop(const ConnectionParams &conn)
{
    if (conn.backend == Backend::SQLite) {
        QFile::remove(conn.filePath);
        QFile::remove(conn.filePath + QStringLiteral("-journal"));
        QFile::remove(conn.filePath + QStringLiteral("-wal"));
        QFile::remove(conn.filePath + QStringLiteral("-shm"));
        return;
    }
    if (!validName(conn.database))
        throw DbError(QStringLiteral("Invalid database name"), {}, {});
    withMaintenance(conn, [&](const QString &admin) {
        runSql(admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(conn.database));
    });
}

} // namespace velmora
