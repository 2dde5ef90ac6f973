/*
 * Creates the program's database and its tables on first start, undoing its own work when a step
 * fails. CreateDatabase probes by making and dropping a database, then CreateDatabaseIfConfirmed
 * asks the user, makes it again, connects and calls CreateTables, which runs both statement
 * batches in one transaction. The steps pass one connection name around, which is closed whenever
 * its target changes from server to database.
 */
#include "CreateDataBaseUnit.h"
#include "DMUnit.h"
#include "KQFun.h"
#include "SchemaUnit.h"

#include <QApplication>
#include <QCursor>

namespace velmora {
namespace {

int g_failAt = 0;


// Runs the statements of one batch; false at the first that fails.
bool runBatch(const QString &dbName, int batch)
{
    const Dialect &dialect = DbRegistry::dialect(dbName);
    const auto &order = schema::creationOrder();
    // The position counts over both batches, so the failure number is independent of the batch: 3
    // replaces order[2] in whichever batch it belongs to.
    for (size_t i = 0; i < order.size(); ++i) {
        const schema::StatementDef &s = order[i];
        if (s.batch != batch)
            continue;
        const QString sql = int(i) + 1 == g_failAt ? QStringLiteral("SELECT * FROM VELMORA_INJECTED_FAILURE")
                                                   : schema::statementSql(s, dialect);
        try {
            runSql(dbName, sql);
        } catch (const DbError &) {
            return false;
        }
    }
    return true;
}

// Removes a database this run made, after its connection is closed.
void dropCreated(const QString &dbName, const ConnectionParams &database)
{
    DbRegistry::close(dbName);
    try {
        // A failed drop is ignored, since the caller is already reporting a failure and has
        // nothing else to try.
        DatabaseAdmin::drop(database);
    } catch (const DbError &) {
    }
}

} // namespace

void injectCreationFailure(int statementNumber) { g_failAt = statementNumber; }

bool CreateTablesFirstBatch(const QString &dbName)
{
    WaitCursor cursor;
    if (runBatch(dbName, 1))
        return true;
    ShowErrorMsg(kMsgCreateError);
    return false;
}

bool CreateTables(const QString &dbName)
{
    WaitCursor cursor;
    try {
        beginTransaction(dbName);
    } catch (const DbError &) {
        ShowErrorMsg(kMsgCreateError);
        return false;
    }
    // The first batch shows its own error box, so this path rolls back without a second one;
    // failures of the second batch or of the commit are reported further down.
    if (!CreateTablesFirstBatch(dbName)) {
        rollbackTransaction(dbName);
        return false;
    }
    bool ok = runBatch(dbName, 2);
    if (ok) {
        try {
            commitTransaction(dbName);
        } catch (const DbError &) {
            ok = false;
        }
    }
    if (!ok) {
        rollbackTransaction(dbName);
        ShowErrorMsg(kMsgCreateError);
    }
    return ok;
}

bool CreateDatabaseIfConfirmed(const QString &dbName, const ConnectionParams &server, const ConnectionParams &database)
{
    DbRegistry::close(dbName);
    if (!connectServer(dbName, server))
        return false;
    if (!AskQuestion(kMsgAskCreateDatabase))
        return false;
    DbRegistry::close(dbName);
    // Remembers whether this run made the database, so that a failed connection does not drop one
    // that was there before.
    bool created = false;
    try {
        DatabaseAdmin::create(database);
        created = true;
    } catch (const DbError &) {
        // The connection below tells whether a database is there.
    }
    if (!connectDatabase(dbName, database)) {
        if (created)
            dropCreated(dbName, database);
        ShowErrorMsg(kMsgConnectError);
        return false;
    }
    if (!CreateTables(dbName)) {
        // Nothing of a failed creation may stay: the next start must ask again.
        dropCreated(dbName, database);
        return false;
    }
    return true;
}

bool CreateDatabase(const QString &dbName, const ConnectionParams &server, const ConnectionParams &database)
{
    if (DbRegistry::isOpen(dbName))
        return false;
    {
        // The cursor's scope ends before the question, so the user does not answer it under a wait
        // cursor.
        WaitCursor cursor;
        if (!connectServer(dbName, server))
            return false;
        // Probe: the database must not exist and the login must be allowed to make one.
        try {
            DatabaseAdmin::create(database);
        } catch (const DbError &) {
            DbRegistry::close(dbName);
            return false;
        }
        try {
            // Removes the probe at once, because the real database may be made only after the user
            // agrees.
            DatabaseAdmin::drop(database);
        } catch (const DbError &) {
            DbRegistry::close(dbName);
            return false;
        }
    }
    if (!CreateDatabaseIfConfirmed(dbName, server, database)) {
        DbRegistry::close(dbName);
        return false;
    }
    DbRegistry::close(dbName);
    if (!connectDatabase(dbName, database)) {
        ShowErrorMsg(kMsgConnectError);
        return false;
    }
    return true;
}

void CreateTablesOfEveryStart(const QString &dbName)
{
    // There is no try here, so handling a failing statement is left to ExecSQL.
    for (const QString &sql : schema::everyStartStatements(DbRegistry::dialect(dbName)))
        ExecSQL(dbName, sql);
}

} // namespace velmora
