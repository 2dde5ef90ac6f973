/*
 * Connects the program to its database at start and turns a stored server name into connection
 * parameters. Constructing TDM runs DataModuleCreate: it tries the server by name, then by
 * looked-up address, opens the database, offers to create it when missing or empty, and reads the
 * server's date. The outcome is left in the shared globals, where ConnectFailed marks a failed
 * start. One connection name serves both server and database, so it is closed between the stages.
 */
#include "DMUnit.h"
#include "CreateDataBaseUnit.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "SchemaUnit.h"
#include "SetServerLinkFormUnit.h"
#include "Settings.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace velmora {
namespace {

// An empty name selects the built-in one in businessDatabaseName.
QString g_databaseName;
// Replaces the workstation clock while set; an empty function brings back the system time.
std::function<QDateTime()> g_clock;
// Replaces the host address lookup of DataModuleCreate while set.
std::function<QString(const QString &)> g_lookup;

bool isPort(const QString &text, int *port)
{
    // At most five digits keeps toInt from overflowing; 99999 passes here and is refused by the
    // range test. The port is written on success alone, so the caller's default survives a
    // refusal.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    if (!digits.match(text).hasMatch())
        return false;
    const int p = text.toInt();
    if (p < 1 || p > 65535)
        return false;
    *port = p;
    return true;
}

QString driverFor(const QString &server)
{
    return isLocalServer(server) ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
}

// The connection entry of the settings: made once and kept; its driver must be at hand.
bool ensureConnectionEntry(const QString &server)
{
    auto s = Settings::open();
    const QString driverKey = kConnectionEntry + QStringLiteral("/Driver");
    if (!s->contains(driverKey)) {
        s->setValue(kConnectionEntry + QStringLiteral("/Path"), QString());
        // The driver follows the server name: the embedded database or PostgreSQL.
        s->setValue(driverKey, QStringLiteral("QSQLITE;QPSQL"));
        s->sync();
        if (s->status() != QSettings::NoError)
            return false;
    }
    // Just the driver this server name needs is tested, so a missing PostgreSQL driver does not
    // stop a local database.
    return QSqlDatabase::isDriverAvailable(driverFor(server));
}


// The server's date and time into the program-wide values; the workstation's
// where the server gives none.
// True when the database holds none of the program's tables.
bool isEmptyDatabase(const QString &dbName)
{
    // One table found is enough to make the database count as in use. An error also answers false,
    // because the caller drops a database reported as empty and a failed query must not lead to
    // that.
    const QString sql = DbRegistry::dialect(dbName).tableExistsSql();
    try {
        for (const schema::TableDef &t : schema::tables())
            if (GetSQLValueStr(dbName, sql, {t.name}) != QLatin1String("0"))
                return false;
    } catch (const DbError &) {
        return false;
    }
    return true;
}

void readServerDateTime(const QString &)
{
    try {
        ReadServerDateTime();
        return;
    } catch (const DbError &) {
    }
    // Fills the same three globals from the workstation, so later code finds a date even when the
    // server gave none.
    const QDateTime when = workstationNow();
    G().ServerDate = when.date().toString(QLatin1String(kDateFormat));
    G().ServerTime = when.time().toString(QStringLiteral("hh:mm"));
    G().ServerDateValue = when.date();
}

} // namespace

bool isLocalServer(const QString &server)
{
    return server.trimmed().compare(kLocalServerName, Qt::CaseInsensitive) == 0;
}

HostInstance splitHostInstance(const QString &server)
{
    const int slash = server.indexOf(QLatin1Char('\\'));
    if (slash < 0)
        return {server.trimmed(), QString()};
    // The instance keeps its backslash, so host and instance can be joined again unchanged:
    // "db1\5433" gives "db1" and "\5433".
    return {server.left(slash).trimmed(), server.mid(slash).trimmed()};
}

// Accepts a port after a colon or a backslash: "db1", "db1:5433" and "db1\5433" give ports 5432,
// 5433 and 5433. With both, the backslash part wins because it is read last. A part that is not a
// port from 1 to 65535, such as "db1\main", leaves the result invalid.
ServerAddress parseServerName(const QString &server)
{
    ServerAddress a;
    const HostInstance hi = splitHostInstance(server);
    QString host = hi.host;
    int port = 5432;
    const int colon = host.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        if (!isPort(host.mid(colon + 1).trimmed(), &port))
            return a;
        host = host.left(colon).trimmed();
    }
    if (!hi.instance.isEmpty() && !isPort(hi.instance.mid(1).trimmed(), &port))
        return a;
    if (host.isEmpty())
        return a;
    a.host = host;
    a.port = port;
    a.valid = true;
    return a;
}

ConnectionParams serverParams(const QString &server, const QString &user, const QString &password)
{
    ConnectionParams s;
    if (isLocalServer(server)) {
        s.backend = Backend::SQLite;
        // For the embedded database the server is the data folder itself, and the login is not
        // used.
        s.filePath = dataFolder();
        return s;
    }
    const ServerAddress a = parseServerName(server);
    s.backend = Backend::PostgreSQL;
    // An invalid name becomes an empty host, which connectServer and connectDatabase refuse
    // without trying to connect.
    s.host = a.valid ? a.host : QString();
    s.port = a.port;
    // The server stage needs a database that exists before the program's own does, and PostgreSQL
    // normally provides this one.
    s.database = QStringLiteral("postgres");
    s.user = user;
    s.password = password;
    return s;
}

ConnectionParams databaseParams(const QString &server, const QString &user, const QString &password)
{
    ConnectionParams s = serverParams(server, user, password);
    // Only the target differs from the server parameters: a file in the data folder or a database
    // name on the server.
    if (s.backend == Backend::SQLite)
        s.filePath = QDir(dataFolder()).filePath(businessDatabaseName() + QStringLiteral(".sqlite"));
    else
        s.database = businessDatabaseName();
    return s;
}

bool connectServer(const QString &dbName, const ConnectionParams &server)
{
    // No connection is opened here for the embedded database; a writable folder counts as a
    // reachable server. Callers therefore cannot take true to mean that dbName is open.
    if (server.backend == Backend::SQLite) {
        const QFileInfo folder(server.filePath);
        return folder.isDir() && folder.isWritable();
    }
    if (server.host.isEmpty())
        return false;
    try {
        DbRegistry::open(dbName, server);
        return true;
    } catch (const DbError &) {
        return false;
    }
}

bool connectDatabase(const QString &dbName, const ConnectionParams &database)
{
    if (database.backend == Backend::PostgreSQL && database.host.isEmpty())
        return false;
    try {
        DbRegistry::open(dbName, database);
        return true;
    } catch (const DbError &) {
        return false;
    }
}

QString businessDatabaseName()
{
    return g_databaseName.isEmpty() ? QString::fromLatin1(kBusinessDatabase) : g_databaseName;
}

void setBusinessDatabaseName(const QString &name) { g_databaseName = name; }

QDateTime workstationNow() { return g_clock ? g_clock() : QDateTime::currentDateTime(); }

void setWorkstationClock(std::function<QDateTime()> clock) { g_clock = std::move(clock); }

void setHostLookup(std::function<QString(const QString &)> lookup) { g_lookup = std::move(lookup); }

TDM::TDM(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DM"));
    // The whole connection is made during construction, including its dialogs, so the globals must
    // hold the server name and login beforehand.
    DataModuleCreate();
}

TDM::~TDM() { DataModuleDestroy(); }

bool TDM::connected() const { return DbRegistry::isOpen(MainDatabase); }

void TDM::failConnection()
{
    DbRegistry::close(MainDatabase);
    ShowPromptMsg(kMsgCannotConnect);
    // The settings can be changed here, but the connection is not tried again in this call;
    // ConnectFailed is set regardless of the outcome.
    ChangeConnectionSettings();
    G().ConnectFailed = true;
}

void TDM::DataModuleCreate()
{
    Globals &g = G();
    if (!ensureConnectionEntry(g.ServerName)) {
        ShowPromptMsg(kMsgNoConnectionEntry);
        g.ConnectFailed = true;
        return;
    }
    DbRegistry::close(MainDatabase);

    // Server stage, by the name as stored.
    bool reached;
    {
        WaitCursor cursor;
        reached = connectServer(MainDatabase, serverParams(g.ServerName, g.DBUser, g.DBPassword));
    }
    if (reached) {
        g.ConnectedServer = g.ServerName;
    } else {
        // The embedded database has no address to fall back to.
        if (isLocalServer(g.ServerName)) {
            failConnection();
            return;
        }
        // Server stage, by the host's address (a port after the host stays with it).
        const HostInstance hi = splitHostInstance(g.ServerName);
        QString host = hi.host;
        QString portPart;
        const int colon = host.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            portPart = host.mid(colon).trimmed();
            host = host.left(colon).trimmed();
        }
        QCoreApplication::processEvents();
        g.ConnectedServer = (g_lookup ? g_lookup(host) : GetHostIPAddress(host)).trimmed();
        if (g.ConnectedServer.isEmpty()) {
            failConnection();
            return;
        }
        // The lookup replaces just the host: "db1:5433" becomes the found address followed by
        // ":5433", and an instance part follows in the same way.
        g.ConnectedServer += portPart + hi.instance;
        {
            WaitCursor cursor;
            reached = connectServer(MainDatabase, serverParams(g.ConnectedServer, g.DBUser, g.DBPassword));
        }
        if (!reached) {
            failConnection();
            return;
        }
    }

    // Database stage.
    QCoreApplication::processEvents();
    DbRegistry::close(MainDatabase);
    const ConnectionParams server = serverParams(g.ConnectedServer, g.DBUser, g.DBPassword);
    // Both parameter sets use ConnectedServer, so the database stage goes to the name or address
    // that just answered, not necessarily the stored one.
    const ConnectionParams database = databaseParams(g.ConnectedServer, g.DBUser, g.DBPassword);
    bool opened;
    {
        WaitCursor cursor;
        opened = connectDatabase(MainDatabase, database);
    }
    // The connection has to be closed before the drop, and CreateDatabase below refuses a name
    // that is still open.
    if (opened && isEmptyDatabase(MainDatabase)) {
        // A creation that was cut off (the program killed) leaves an empty database:
        // drop it so that creation is offered again instead of running on no tables.
        DbRegistry::close(MainDatabase);
        opened = false;
        try {
            DatabaseAdmin::drop(database);
        } catch (const DbError &) {
        }
    }
    // Also reached when the database could not be opened at all. CreateDatabase tells a missing
    // database from other failures by its probe, and a false from it ends in failConnection.
    if (!opened) {
        if (CreateDatabase(MainDatabase, server, database)) {
            readServerDateTime(MainDatabase);
            return;
        }
        failConnection();
        return;
    }
    readServerDateTime(MainDatabase);
    const QString localDate = workstationNow().date().toString(QLatin1String(kDateFormat));
    // A difference is announced but does not stop the start. After the fallback to the
    // workstation's clock both dates normally agree and no message appears.
    if (localDate != g.ServerDate)
        ShowPromptMsg(QStringLiteral("服务器系统日期是：") + g.ServerDate + QLatin1Char('\n') +
                      QStringLiteral("本机系统日期是：") + localDate + QLatin1Char('\n') +
                      QStringLiteral("服务器系统日期与本机系统日期不同，本软件中保存数据的日期以服务器系统日期为依据"));
}

void TDM::DataModuleDestroy() { DbRegistry::close(MainDatabase); }

} // namespace velmora
