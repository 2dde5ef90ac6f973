// New ids with many workstations on one database: 8 workstation processes, each
// with its own connection and all with the same workstation number, add 10 records
// of one kind each, starting at the same moment. Printed per kind and backend:
// failed adds and ids stored more than once. SQLite always; PostgreSQL too when
// VELMORA_TEST_PG holds a connection string.
//   bench_newids [workstations] [adds]
#include "BenchSupport.h"

#include "DbError.h"
#include "FieldsData.h"
#include "KQGlobalUnit.h"
#include "KQQueryUnit.h"
#include "PrintTemplateStore.h"
#include "Prompt.h"
#include "RoomAwakeUnit.h"
#include "WindowDescription.h"

#include <QApplication>
#include <QDateTime>
#include <QProcess>
#include <QSqlQuery>
#include <QThread>
#include <cstdio>
#include <functional>

using namespace velmora;

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);

// A kind is known by its position in kinds(): the same index goes on the worker's command line and
// selects the cases in addOne() and runWorker().
struct Kind {
    const char *name;
    QString table;
    QStringList ids; // columns that must never hold one value twice
};

// The order here must match the case numbers in addOne() and runWorker(); a kind put in the middle
// shifts all those behind it. No two kinds share a table, so the rows of one cannot disturb the
// duplicate count of another.
const QList<Kind> &kinds()
{
    static const QList<Kind> k{
        {"reminders (AWAKE_ID)", "KQ_ROOM_AWAKE_TABLE", {"AWAKE_ID"}},
        {"report templates (PRINT_ID)", "SYS_PRINT_NAME_TABLE", {"PRINT_ID"}},
        {"receipts (R + stamp)", "KQ_ROOM_PAY_MONEY_TABLE", {"PAY_RECORD_ID"}},
        {"employees (record id, number)", "KQ_EMPLOYEE_TABLE", {"EMPLOYEE_RECORD_ID", "EMPLOYEE_ID"}},
        {"plan lines (stamp + counter)", "KQ_CLIENT_OUGHT_MONEY_TABLE", {"CHARGE_OUGHT_ID"}},
    };
    return k;
}

// A query of a window that adds rows to `table`: its statements from the schema, none of its rows read.
void setUpQuery(TKQQuery &q, const QString &table, const TInsertDataArray &rules, const TCheckDataArray &checks)
{
    q.setObjectName(QStringLiteral("Query"));
    q.setDatabaseName(kDb);
    q.SqlType = G().CurrentSqlType;
    q.setCachedUpdates(true);
    q.UseTable(table, new UpdateSql(&q));
    // The false condition yields the columns without rows, so opening the query costs the same
    // however full the table is.
    q.setSql({QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table)});
    q.YearMonth = QDate::currentDate().toString(QStringLiteral("yyyyMM"));
    q.Today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    q.SetInsertData(rules);
    q.SetCheckData(checks);
    q.OpenQuery();
}

// One add of the kind by workstation `ws`; the text of its failure, empty when it was stored.
QString addOne(int kind, TKQQuery &q, int ws, int i)
{
    // Workstation 3 with i = 7 gives "3-7", which no other add of the same kind has, so two rows
    // with equal ids still differ in their text.
    const QString tag = QStringLiteral("%1-%2").arg(ws).arg(i);
    auto set = [&q](const char *field, const QString &value) { q.fieldByName(QLatin1String(field))->setAsString(value); };
    switch (kind) {
    // AWAKE_ID is not set here: it is left to the insert rules that runWorker() gave the query.
    case 0:
        q.AppendRecord();
        set("ROOM_RECORD_ID", QStringLiteral("G001"));
        set("REGION_RECORD_ID", QStringLiteral("001"));
        set("ROOT_REGION_RECORD_ID", QStringLiteral("001"));
        set("AWAKE_NAME", tag);
        q.SaveRecord();
        break;
    // This kind goes through the template store and leaves q untouched. Taking the id and adding
    // the row are two separate calls, so other workstations can be at work between them.
    case 1: {
        const QString table = QStringLiteral("SYS_PRINT_ROOM_TABLE");
        QString id = PrintTemplates::newPrintId(kDb, table);
        const PrintTemplates::CatalogueRow row{QStringLiteral("Bench") + tag, QStringLiteral("模板") + tag,
                                               QStringLiteral("M"), id};
        if (PrintTemplates::add(kDb, table, row, QByteArray(64, 'x'), &id) != PrintTemplates::AddResult::Added)
            return PrintTemplates::limitMessage();
        break;
    }
    case 2:
        q.AppendRecord();
        set("ROOM_RECORD_ID", QStringLiteral("ROOM") + tag);
        set("PAY_TYPE", QStringLiteral("收款"));
        q.SaveRecord();
        break;
    case 3:
        q.AppendRecord();
        set("COMPANY_ID", QStringLiteral("G001"));
        set("EMPLOYEE_NAME", QStringLiteral("员工") + tag);
        q.SaveRecord();
        break;
    // The line counter replaces whatever stands behind the first 12 characters of the id: with i =
    // 3 the id becomes those 12 characters and "3", so lines sharing a stamp still differ within
    // one plan.
    case 4:
        // One line of a plan saved with the others of the plan in one transaction, as the
        // plan calculator does: the stamp and the line's counter behind it.
        q.Verifying = true;
        q.AppendRecord();
        set("ROOM_RECORD_ID", QStringLiteral("ROOM%1").arg(ws));
        set("CHARGE_ITEM_NAME", QStringLiteral("第%1期").arg(i + 1));
        set("CHARGE_OUGHT_ID", q.fieldByName(QStringLiteral("CHARGE_OUGHT_ID"))->asString().left(12) + QString::number(i));
        q.Verifying = true;
        q.SaveRecord();
        break;
    }
    // q.Saved says nothing about kind 1, which never uses q and has already returned its failure
    // above.
    return q.Saved || kind == 1 ? QString() : QStringLiteral("not saved");
}

// The worker reports through standard output, one line per add, "ok" or "fail" with the reason;
// runBackend() reads those lines back, so nothing else should be printed here.
int runWorker(int kind, int ws, int adds, qint64 startAt)
{
    // Set before the rules below are built, because the employee rule puts the number into its
    // prefix, giving "E1" in every worker.
    G().ComputerID = QStringLiteral("1"); // every workstation with the same number
    bench::signInSeededAdministrator();
    // Messages raised during an add are collected as text here, and one() reads them to decide
    // whether the add failed.
    PromptRecorder said;
    PromptService::install(&said);
    TKQQuery q;
    // Each case pairs the rules that fill the ids with the checks on those same ids. Kind 1 falls
    // to the default, since addOne() needs no query for it.
    switch (kind) {
    case 0:
        setUpQuery(q, QStringLiteral("KQ_ROOM_AWAKE_TABLE"), ReminderInsertData(), {ReminderIdCheck()});
        break;
    case 2:
        setUpQuery(q, QStringLiteral("KQ_ROOM_PAY_MONEY_TABLE"),
                   {{.FieldName = "STATUS", .Kind = "A", .Value = "未审核"},
                    {.FieldName = "PAY_RECORD_ID", .Kind = "T", .Prefix = "R", .Length = 12}},
                   {UniqueRuleCheck(QStringLiteral("KQ_ROOM_PAY_MONEY_TABLE"),
                                    {.Columns = {"PAY_RECORD_ID"}, .Message = "纪录编号重复"})});
        break;
    case 3:
        setUpQuery(q, QStringLiteral("KQ_EMPLOYEE_TABLE"),
                   {{.FieldName = "EMPLOYEE_RECORD_ID", .Kind = "T", .Prefix = "E" + G().ComputerID, .Length = 12},
                    {.FieldName = "EMPLOYEE_ORDER_ID", .Kind = "C", .Length = 0},
                    {.FieldName = "EMPLOYEE_ID", .Kind = "C", .Length = 5}},
                   {UniqueRuleCheck(QStringLiteral("KQ_EMPLOYEE_TABLE"), {.Columns = {"EMPLOYEE_ID"}, .Message = "员工编号重复"}),
                    UniqueRuleCheck(QStringLiteral("KQ_EMPLOYEE_TABLE"),
                                    {.Columns = {"EMPLOYEE_RECORD_ID"}, .Message = "纪录编号重复"})});
        break;
    case 4:
        setUpQuery(q, QStringLiteral("KQ_CLIENT_OUGHT_MONEY_TABLE"),
                   {{.FieldName = "CHARGE_OUGHT_ID", .Kind = "T", .Length = 12}},
                   {UniqueRuleCheck(QStringLiteral("KQ_CLIENT_OUGHT_MONEY_TABLE"),
                                    {.Columns = {"CHARGE_OUGHT_ID"}, .Message = "纪录编号重复"})});
        break;
    default:
        break;
    }
    // Connection, sign-in and query are ready by now, so the workers meet here and compete for ids
    // from the first add. A worker that gets here after startAt goes on at once.
    while (QDateTime::currentMSecsSinceEpoch() < startAt)
        QThread::msleep(1);
    // Runs one add and turns every outcome into a line, so that a failed add does not end the
    // loop.
    auto one = [&](int i) {
        said.clear();
        QString failure;
        try {
            failure = addOne(kind, q, ws, i);
        } catch (const DbError &e) {
            failure = e.message();
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
        // A failed add can leave its record in edit; it is dropped so that the next add begins
        // with a new one.
        if (q.isEditing())
            q.CancelRecord();
        // A message shown takes precedence over the text from addOne() or an exception, because it
        // carries the reason the user would see.
        if (!said.texts().isEmpty())
            failure = said.texts().join(QLatin1Char('|'));
        // simplified() folds line breaks into spaces; a message of several lines would otherwise
        // be read as several results.
        std::printf("%s\n", failure.isEmpty() ? "ok" : qPrintable(QStringLiteral("fail ") + failure.simplified()));
    };
    // The lines of a plan share one transaction, unlike the other kinds. one() handles the
    // exceptions of single lines itself, so the catch here is for those of the transaction, such
    // as a failing commit.
    if (kind == 4) {
        try {
            inTransaction(kDb, [&] {
                for (int i = 0; i < adds; ++i)
                    one(i);
            });
        } catch (const std::exception &e) {
            std::printf("fail plan %s\n", e.what());
        }
    } else {
        for (int i = 0; i < adds; ++i)
            one(i);
    }
    std::fflush(stdout);
    return 0;
}

// Creates an empty database with the schema and closes it again, leaving each worker to open its
// own connection from the returned parameters. The SQLite file lives in `dir`, which must outlast
// the workers.
ConnectionParams openDatabase(Backend backend, const QTemporaryDir &dir)
{
    ConnectionParams conn;
    if (backend == Backend::SQLite) {
        conn.backend = Backend::SQLite;
        conn.filePath = dir.filePath(QStringLiteral("newids.sqlite"));
        conn.mustExist = false;
    } else {
        conn = ConnectionParams::fromPgConnString(qEnvironmentVariable("VELMORA_TEST_PG"));
        // The process id keeps runs at the same time apart: process 4321 uses
        // velmora_bench_newids_4321. A database left under that name by an earlier process is
        // dropped first.
        conn.database = QStringLiteral("velmora_bench_newids_%1").arg(QCoreApplication::applicationPid());
        if (DatabaseAdmin::exists(conn))
            DatabaseAdmin::drop(conn);
        DatabaseAdmin::create(conn);
    }
    DbRegistry::open(kDb, conn);
    for (const QString &sql : schema::creationStatements(DbRegistry::dialect(kDb)))
        runSql(kDb, sql);
    DbRegistry::close(kDb);
    return conn;
}

// Seven strings in a fixed order, read back by position in connectionOf(). Fields without a value
// still take their place as empty strings.
QStringList connectionArgs(const ConnectionParams &c)
{
    return {c.backend == Backend::SQLite ? QStringLiteral("sqlite") : QStringLiteral("pg"), c.filePath, c.host,
            QString::number(c.port), c.database, c.user, c.password};
}

ConnectionParams connectionOf(const QStringList &a)
{
    ConnectionParams c;
    c.backend = a.at(0) == QLatin1String("sqlite") ? Backend::SQLite : Backend::PostgreSQL;
    c.filePath = a.at(1);
    c.host = a.at(2);
    c.port = a.at(3).toInt();
    c.database = a.at(4);
    c.user = a.at(5);
    c.password = a.at(6);
    return c;
}

void runBackend(Backend backend, int workstations, int adds)
{
    QTemporaryDir dir;
    const ConnectionParams conn = openDatabase(backend, dir);
    std::printf("%s: %d workstations x %d adds, one workstation number\n",
                backend == Backend::SQLite ? "SQLite" : "PostgreSQL", workstations, adds);
    std::printf("  %-32s %8s %8s %11s\n", "kind", "adds", "failed", "duplicates");
    for (int kind = 0; kind < kinds().size(); ++kind) {
        // The start lies 1.5 seconds ahead to give the processes time to launch and connect; all
        // of them get the same value and compare it with the clock of the same machine.
        const qint64 startAt = QDateTime::currentMSecsSinceEpoch() + 1500;
        QList<QProcess *> procs;
        for (int ws = 0; ws < workstations; ++ws) {
            auto *p = new QProcess;
            // Errors of a worker go straight to this console, while its standard output stays in
            // the pipe for counting.
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QCoreApplication::applicationFilePath(),
                     QStringList{QStringLiteral("--worker"), QString::number(kind), QString::number(ws + 1),
                                 QString::number(adds), QString::number(startAt)}
                         + connectionArgs(conn));
            procs << p;
        }
        int failed = 0;
        QStringList samples;
        for (QProcess *p : procs) {
            p->waitForFinished(600000);
            const QStringList lines = QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            int oks = 0;
            for (const QString &l : lines) {
                if (l == QLatin1String("ok"))
                    ++oks;
                else if (samples.size() < 2 && !samples.contains(l))
                    samples << l;
            }
            // Counted from the missing "ok" lines, not from the "fail" lines, so a worker that
            // crashed or never started counts with all its adds: 10 adds with 7 "ok" give 3
            // failed.
            failed += adds - oks;
            delete p;
        }
        DbRegistry::open(kDb, conn);
        int duplicates = 0;
        const Kind &k = kinds().at(kind);
        for (const QString &column : k.ids) {
            // Counts the surplus rows per value: ids A, A, A, B give 4 - 2 = 2. NULL is left out
            // by both counts. For employees the results of both id columns are added up.
            QSqlQuery q = runSql(kDb, QStringLiteral("SELECT COUNT(%1) - COUNT(DISTINCT %1) FROM %2").arg(column, k.table));
            duplicates += q.next() ? q.value(0).toInt() : 0;
        }
        DbRegistry::close(kDb);
        std::printf("  %-32s %8d %8d %11d\n", k.name, workstations * adds, failed, duplicates);
        for (const QString &s : samples)
            std::printf("      e.g. %s\n", qPrintable(s));
        std::fflush(stdout);
    }
    // The SQLite file needs no such step, as it goes with the temporary directory on return.
    if (backend == Backend::PostgreSQL)
        DatabaseAdmin::drop(conn);
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform when constructed.
    bench::offscreenByDefault();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Thirteen arguments are the program, "--worker", four numbers and the seven connection
    // strings, which therefore begin at index 6.
    if (args.size() >= 13 && args.at(1) == QLatin1String("--worker")) {
        DbRegistry::open(kDb, connectionOf(args.mid(6)));
        return runWorker(args.at(2).toInt(), args.at(3).toInt(), args.at(4).toInt(), args.at(5).toLongLong());
    }
    // toInt() gives 0 for text that is not a number, and with 0 workstations no worker is started.
    const int workstations = args.size() > 1 ? args.at(1).toInt() : 8;
    const int adds = args.size() > 2 ? args.at(2).toInt() : 10;
    runBackend(Backend::SQLite, workstations, adds);
    if (!qEnvironmentVariableIsEmpty("VELMORA_TEST_PG"))
        runBackend(Backend::PostgreSQL, workstations, adds);
    return 0;
}
