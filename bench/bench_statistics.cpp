// The region statistics of a project of 10,000 rooms and 1,000,000 receipts over
// its 50 child regions: the window's one grouped statement with the exact decimal
// sum, opened into the dataset, against the same aggregates (plain SUM) run by the
// database's own command-line client on the same data. Each round runs both, in
// alternating order; the min and median of each and the median ratio are printed
// with the aim. SQLite against the sqlite3 shell always; PostgreSQL against psql
// when VELMORA_TEST_PG holds a connection string.
#include "BenchSupport.h"
#include "Decimal.h"
#include "Dialect.h"
#include "RegionSumFormUnit.h"
#include "SqlQuery.h"
#include "StatisticsParts.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace velmora;
using namespace velmora::bench;

namespace {

const QString kDb = QStringLiteral("VelmoraSQLDataBase");
constexpr int kChildren = 50;
constexpr int kRooms = 10000;
constexpr int kReceipts = 1000000;
constexpr double kAim = 1.5;

// The regions, rooms (200 per child region) and receipts, written by the database itself.
void fill(const QString &db)
{
    for (const QString &sql : schema::creationStatements(DbRegistry::dialect(db)))
        runSql(db, sql);
    runSql(db, "INSERT INTO KQ_REGION_TABLE (REGION_RECORD_ID, PRIOR_ID, REGION_NAME, ORDER_ID, REGION_TYPE) "
               "VALUES ('001', 'G001', '河畔花园', 1, '项目')");
    runSql(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                              "INSERT INTO KQ_REGION_TABLE (REGION_RECORD_ID, PRIOR_ID, REGION_NAME, ORDER_ID, REGION_TYPE) "
                              "SELECT '001' || SUBSTR(CAST(1000 + i AS TEXT), 2, 3), '001', '楼' || CAST(i AS TEXT), i, '楼宇' FROM n")
                   .arg(kChildren));
    runSql(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                              "INSERT INTO KQ_ROOM_TABLE (ROOM_RECORD_ID, REGION_RECORD_ID, ROOM_ID) "
                              "SELECT 'R' || CAST(i AS TEXT), '001' || SUBSTR(CAST(1001 + i %% %2 AS TEXT), 2, 3), CAST(i AS TEXT) FROM n")
                   .arg(kRooms - 1)
                   .arg(kChildren)
                   .replace(QStringLiteral("%%"), QStringLiteral("%")));
    runSql(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                              "INSERT INTO KQ_ROOM_PAY_MONEY_TABLE (ROOM_RECORD_ID, PAY_RECORD_ID, PAY_TYPE, PAY_ROOM_MONEY, STATUS) "
                              "SELECT 'R' || CAST(i %% %2 AS TEXT), 'P' || CAST(i AS TEXT), '首付款', (i * 37 %% 100000) / 100.0, '未审核' FROM n")
                   .arg(kReceipts - 1)
                   .arg(kRooms)
                   .replace(QStringLiteral("%%"), QStringLiteral("%")));
}

// The statement as the window runs it, and the same with SUM and the region
// written in place for the command-line client.
BoundStatement ours(const QString &db)
{
    return RegionSumStatement(SellRoomMoneySumDesign().Measure, QStringLiteral("001"), DrillSql{}, QString(),
                              DbRegistry::dialect(db));
}
QString reference(const QString &db)
{
    QString sql = ours(db).sql;
    sql.replace(QRegularExpression(QStringLiteral("DECIMAL_SUM\\(")), QStringLiteral("SUM("));
    for (const QString &p : {"KQ_REGION1", "KQ_REGION2", "KQ_OWN2", "KQ_OWN3"})
        sql.replace(QLatin1Char(':') + p, QStringLiteral("'001'"));
    return sql;
}

int runOurs(const QString &db, Decimal *total)
{
    const BoundStatement s = ours(db);
    SqlQuery q;
    q.setDatabaseName(db);
    q.setSqlText(s.sql);
    for (const auto &p : s.params)
        q.setParam(p.first, p.second);
    q.open();
    Decimal sum;
    for (q.first(); !q.eof(); q.next())
        sum += q.fieldByName(QStringLiteral("PAY_ROOM_MONEY"))->asDecimal();
    *total = sum;
    return q.recordCount();
}

int runClient(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return -1;
    return int(p.readAllStandardOutput().count('\n'));
}

void report(const char *backend, const char *client, const QString &program, const QStringList &args, const QString &db)
{
    const int rounds = std::max(5, qEnvironmentVariableIntValue("BENCH_ROUNDS"));
    std::vector<double> mine, theirs, ratios;
    int rows = 0, clientRows = -1;
    Decimal total;
    for (int r = 0; r < rounds; ++r) {
        double t[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            const int which = (r + k) % 2;
            t[which] = millisecondsOf([&] {
                if (which == 0)
                    rows = runOurs(db, &total);
                else
                    clientRows = runClient(program, args);
            });
        }
        mine.push_back(t[0]);
        theirs.push_back(t[1]);
        ratios.push_back(t[0] / t[1]);
    }
    std::printf("%s: %d child regions, %d rooms, %d receipts, %d rounds each paired with its reference\n", backend, kChildren,
                kRooms, kReceipts, rounds);
    std::printf("  statistics (grouped statement, exact sums, into the dataset): min %.1f ms, median %.1f ms, %d rows, total %s\n",
                *std::min_element(mine.begin(), mine.end()), median(mine), rows, qPrintable(total.toString(2)));
    if (clientRows < 0) {
        std::printf("  %s: not found or failed, no ratio\n", client);
        return;
    }
    std::printf("  %s with SUM: min %.1f ms, median %.1f ms, %d lines\n", client, *std::min_element(theirs.begin(), theirs.end()),
                median(theirs), clientRows);
    std::printf("  ratio statistics / %s = %.2f (median), aim <= %.1f%s\n", client, median(ratios), kAim,
                median(ratios) <= kAim ? "" : "  <-- ABOVE THE AIM");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv); // accepts the usual options; the rounds are our own
    {
        QTemporaryDir dir;
        const QString file = openScratchSqlite(kDb, dir);
        fill(kDb);
        runSql(kDb, "ANALYZE");
        const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        report("SQLite", "sqlite3 shell", shell, {file, reference(kDb)}, kDb);
        DbRegistry::close(kDb);
    }
    const QString pg = qEnvironmentVariable("VELMORA_TEST_PG");
    if (!pg.isEmpty()) {
        ConnectionParams admin = ConnectionParams::fromPgConnString(pg);
        admin.backend = Backend::PostgreSQL;
        admin.database = QStringLiteral("postgres");
        const QString name = QStringLiteral("velmora_bench_statistics_%1").arg(QCoreApplication::applicationPid());
        DbRegistry::open(QStringLiteral("master"), admin);
        runSql(QStringLiteral("master"), QStringLiteral("CREATE DATABASE ") + name);
        ConnectionParams conn = admin;
        conn.database = name;
        DbRegistry::open(kDb, conn);
        fill(kDb);
        runSql(kDb, "ANALYZE");
        const QString psql = QStandardPaths::findExecutable(QStringLiteral("psql"));
        report("PostgreSQL", "psql", psql,
               {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"), QStringLiteral("-h"), conn.host,
                QStringLiteral("-p"), QString::number(conn.port), QStringLiteral("-U"), conn.user, QStringLiteral("-d"), name,
                QStringLiteral("-c"), reference(kDb)},
               kDb);
        DbRegistry::close(kDb);
        runSql(QStringLiteral("master"), QStringLiteral("DROP DATABASE ") + name);
        DbRegistry::close(QStringLiteral("master"));
    }
    benchmark::Shutdown();
    return 0;
}
