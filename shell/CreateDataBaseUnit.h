#pragma once
// Creation of the program's database on first start: the probe, the one
// question, the database itself and every table, index and seed row in their
// fixed order. The statements run in one transaction: when one fails nothing
// of the new database remains, and the next start asks again.
#include "Database.h"

#include <QString>

namespace velmora {

inline const QString kMsgAskCreateDatabase = QStringLiteral(
    "不存在《Tessaly网络版》数据库，如果是安装后第一次运行，按[是]按钮就建立数据库，如果不是按[否]按钮");
inline const QString kMsgConnectError = QStringLiteral("数据库连接过程发生错误");
inline const QString kMsgCreateError = QStringLiteral("数据库建立过程发生错误");

// True: the database was created with every table and `dbName` is connected to
// it. False: nothing was created (the database exists, the login may not create
// databases, the user said No, the server is unreachable, or a step failed and
// what it had made was removed again).
bool CreateDatabase(const QString &dbName, const ConnectionParams &server, const ConnectionParams &database);

// Asks, creates the database, connects `dbName` to it and creates the tables.
bool CreateDatabaseIfConfirmed(const QString &dbName, const ConnectionParams &server, const ConnectionParams &database);

// Runs every creation statement on `dbName` (connected to the new database) in
// one transaction; on failure rolls back and shows the error box.
bool CreateTables(const QString &dbName);
// The first batch alone, inside the caller's transaction.
bool CreateTablesFirstBatch(const QString &dbName);

// Runs the statements of every start of the main window; errors are swallowed.
void CreateTablesOfEveryStart(const QString &dbName = QString::fromLatin1(kMainDatabaseName));

// Tests: make creation statement number n (1 to 160) fail; 0 turns it off.
void injectCreationFailure(int statementNumber);

} // namespace velmora
