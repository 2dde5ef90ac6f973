#pragma once
// The data module: the program's one database connection `VelmoraSQLDataBase`,
// made at start-up from the connection settings, with the fall-back to the
// server's address, the offer to create a missing database and the check of
// the server's date.
#include "Database.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>

namespace velmora {

// Server name of the embedded database (a file in the data folder).
inline const QString kLocalServerName = QStringLiteral("(local)");
// Name of the connection entry in the settings.
inline const QString kConnectionEntry = QStringLiteral("CorvaneSQLLink");

inline const QString kMsgNoConnectionEntry = QStringLiteral(
    "没有找到软件设置的数据库连接参数，要重新安装软件，直接卸载软件后重新安装,SQL数据库不要卸载重新安装");
inline const QString kMsgCannotConnect =
    QStringLiteral("不能连接数据库，程序不能运行，请检查数据库连接参数设置是否正确");

bool isLocalServer(const QString &server);

// A server name split at its first backslash: the host before it and the
// instance part from it on (backslash included), each trimmed; without a
// backslash the whole name is the host and the instance part is empty.
struct HostInstance {
    QString host;
    QString instance;
};
HostInstance splitHostInstance(const QString &server);

// Where a PostgreSQL server name leads: "host", "host:port" or "host\instance"
// with a numeric instance taken as the port. `valid` is false for a name that
// names no host or whose port is not a number.
struct ServerAddress {
    QString host;
    int port = 5432;
    bool valid = false;
};
ServerAddress parseServerName(const QString &server);

// The server's own database ("master": the data folder for the embedded
// database, `postgres` for PostgreSQL) and the program's database on it.
ConnectionParams serverParams(const QString &server, const QString &user, const QString &password);
ConnectionParams databaseParams(const QString &server, const QString &user, const QString &password);

// Connects the named connection to the server's own database (the embedded
// database needs no connection there: its data folder must exist). False on failure.
bool connectServer(const QString &dbName, const ConnectionParams &server);
// Connects the named connection to the program's database. False on failure.
bool connectDatabase(const QString &dbName, const ConnectionParams &database);

// The program's database, `VelmoraDataBase`; tests point it at a scratch name.
QString businessDatabaseName();
void setBusinessDatabaseName(const QString &name);

// The workstation's clock; tests set one (an empty function restores the real clock).
QDateTime workstationNow();
void setWorkstationClock(std::function<QDateTime()> clock);

// The host look-up of the address fall-back (default: the first IPv4 address of the name).
void setHostLookup(std::function<QString(const QString &)> lookup);

class TDM : public QObject {
    Q_OBJECT
public:
    // Connects at once; the outcome is in G().ConnectFailed and G().ConnectedServer.
    explicit TDM(QObject *parent = nullptr);
    ~TDM() override;

    // Registry name of the connection every query of the program names.
    const QString MainDatabase = QString::fromLatin1(kMainDatabaseName);
    bool connected() const;

private:
    void DataModuleCreate();
    void DataModuleDestroy();
    void failConnection();
};

} // namespace velmora
