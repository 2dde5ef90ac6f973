// The receipt statistics of a project of 10,000 rooms and 1,000,000 receipts dated
// over 24 months, per child region (50) and month, as a user asks the window for a
// month after month: for each month the window's one grouped statement with the
// exact decimal sum and that month as its search condition, opened into the dataset;
// every group's sum is checked against the exact sum of its receipts. Against it the
// same 24 statements with plain SUM, run by the database's own command-line client
// in one call on the same data. Each round runs both, in alternating order; the min
// and median of each and the median and range of the ratios are printed with the
// aim. SQLite against the sqlite3 shell always; PostgreSQL against psql when
// VELMORA_TEST_PG holds a connection string.
#include "BenchRounds.h"
#include "BenchSupport.h"
#include "Decimal.h"
#include "Dialect.h"
#include "RegionSumFormUnit.h"
#include "SqlQuery.h"
#include "StatisticsParts.h"

#include <QCoreApplication>
#include <QDate>
#include <QMap>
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
constexpr int kDays = 731; // 2024-01-01 to 2025-12-31: 24 months
const QDate kFirstDay(2024, 1, 1);
constexpr int kMonths = 24;
constexpr double kAim = 1.5;

// Receipt i: its room, its amount in cents and its day (from kFirstDay), as fill() writes them.
int receiptRoom(int i) { return i % kRooms; }
qint64 receiptCents(int i) { return qint64(i) * 37 % 100000; }
int receiptDay(int i) { return i % kDays; }
// The child region of room r, as fill() attaches it.
QString roomRegion(int r) { return QStringLiteral("001%1").arg(1 + r % kChildren, 3, 10, QLatin1Char('0')); }
QDate monthStart(int m) { return kFirstDay.addMonths(m); }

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
    // The days of the receipts, as the date column stores them.
    runSql(db, QStringLiteral("CREATE TABLE BENCH_DAY (N INTEGER NOT NULL PRIMARY KEY, D %1)")
                   .arg(DbRegistry::dialect(db).typeWord(QStringLiteral("DATETIME"))));
    inTransaction(db, [&] {
        for (int d = 0; d < kDays; ++d)
            runSql(db, "INSERT INTO BENCH_DAY (N, D) VALUES (?, ?)",
                   {d, DbRegistry::dialect(db).bindable(QVariant(kFirstDay.addDays(d).startOfDay()))});
    });
    runSql(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                              "INSERT INTO KQ_ROOM_PAY_MONEY_TABLE (ROOM_RECORD_ID, PAY_RECORD_ID, PAY_TYPE, PAY_ROOM_MONEY, "
                              "PAY_ROOM_DATE, STATUS) "
                              "SELECT 'R' || CAST(i %% %2 AS TEXT), 'P' || CAST(i AS TEXT), '首付款', (i * 37 %% 100000) / 100.0, "
                              "D.D, '未审核' FROM n, BENCH_DAY D WHERE D.N = i %% %3")
                   .arg(kReceipts - 1)
                   .arg(kRooms)
                   .arg(kDays)
                   .replace(QStringLiteral("%%"), QStringLiteral("%")));
}

// The statement of month `m` as the window runs it, the month as its search condition;
// and the 24 with SUM and their values written in place for the command-line client.
BoundStatement ours(const QString &db, int m)
{
    DrillCondition month;
    month.add(QStringLiteral("A.PAY_ROOM_DATE"), DrillOp::GreaterEqual, monthStart(m))
        .add(QStringLiteral("A.PAY_ROOM_DATE"), DrillOp::LessEqual, monthStart(m + 1).addDays(-1));
    const Dialect &dialect = DbRegistry::dialect(db);
    return RegionSumStatement(RegionSumDesign(RegionSumWindow::Receipts).Measure, QStringLiteral("001"), month.render(dialect),
                              QString(), dialect);
}
QString reference(const QString &db)
{
    QStringList statements;
    for (int m = 0; m < kMonths; ++m) {
        BoundStatement s = ours(db, m);
        QString sql = s.sql;
        sql.replace(QRegularExpression(QStringLiteral("DECIMAL_SUM\\(")), QStringLiteral("SUM("));
        // Longer names first: :DRILL10 before :DRILL1.
        std::sort(s.params.begin(), s.params.end(), [](const auto &a, const auto &b) { return a.first.size() > b.first.size(); });
        for (const auto &p : s.params) {
            const QVariant v = p.second;
            const QString text = v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                                                                     : v.toString();
            sql.replace(QLatin1Char(':') + p.first, DbRegistry::dialect(db).textLiteral(text));
        }
        statements << sql;
    }
    return statements.join(QStringLiteral(";\n")) + QLatin1Char(';');
}

// The exact sum of the receipts of each child region in each month, in cents.
QMap<QPair<int, QString>, qint64> expectedSums()
{
    QMap<QPair<int, QString>, qint64> sums;
    for (int i = 0; i < kReceipts; ++i) {
        const QDate day = kFirstDay.addDays(receiptDay(i));
        const int month = (day.year() - kFirstDay.year()) * 12 + day.month() - 1;
        sums[{month, roomRegion(receiptRoom(i))}] += receiptCents(i);
    }
    return sums;
}

// Every month's statistics opened into the dataset; the rows, the total of their
// sums, and each group's sum as text with two places.
int runOurs(const QString &db, Decimal *total, QMap<QPair<int, QString>, QString> *groups)
{
    int rows = 0;
    Decimal sum;
    groups->clear();
    for (int m = 0; m < kMonths; ++m) {
        const BoundStatement s = ours(db, m);
        SqlQuery q;
        q.setDatabaseName(db);
        q.setSqlText(s.sql);
        for (const auto &p : s.params)
            q.setParam(p.first, p.second);
        q.open();
        Field *region = q.fieldByName(QStringLiteral("REGION_RECORD_ID"));
        Field *money = q.fieldByName(QStringLiteral("PAY_ROOM_MONEY"));
        for (q.first(); !q.eof(); q.next()) {
            const Decimal d = money->asDecimal();
            sum += d;
            groups->insert({m, region->asString().trimmed()}, d.toString(2));
        }
        rows += q.recordCount();
    }
    *total = sum;
    return rows;
}

// How many of the expected groups came back holding exactly the sum of their receipts.
int exactGroups(const QMap<QPair<int, QString>, QString> &groups, const QMap<QPair<int, QString>, qint64> &expected)
{
    int exact = 0;
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
        exact += groups.value(it.key()) == Decimal::raw(it.value(), 2).toString(2);
    return exact;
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
    const int rounds = pairCount(5);
    int rows = 0, clientRows = -1;
    Decimal total;
    QMap<QPair<int, QString>, QString> groups;
    const QMap<QPair<int, QString>, qint64> expected = expectedSums();
    const RoundTimes times = timeInTurn(
        rounds, [&] { return millisecondsOf([&] { rows = runOurs(db, &total, &groups); }); },
        [&] { return millisecondsOf([&] { clientRows = runClient(program, args); }); });
    const std::vector<double> &mine = times.ours, &theirs = times.theirs, &ratios = times.ratios;
    std::printf("%s: %d child regions, %d rooms, %d receipts over %d months, per region and month, "
                "%d rounds each paired with its reference\n",
                backend, kChildren, kRooms, kReceipts, kMonths, rounds);
    std::printf("  statistics (a grouped statement a month, exact sums, into the dataset): min %.1f ms, median %.1f ms, "
                "%d rows, total %s\n",
                *std::min_element(mine.begin(), mine.end()), median(mine), rows, qPrintable(total.toString(2)));
    const int exact = exactGroups(groups, expected);
    const bool allExact = exact == int(expected.size()) && groups.size() == expected.size();
    std::printf("  groups (region, month) exact: %d of %d, %d returned%s\n", exact, int(expected.size()), int(groups.size()),
                allExact ? "" : "  <-- NOT EXACT");
    if (clientRows < 0) {
        std::printf("  %s: not found or failed, no ratio\n", client);
        return;
    }
    std::printf("  %s with SUM: min %.1f ms, median %.1f ms, %d lines\n", client, *std::min_element(theirs.begin(), theirs.end()),
                median(theirs), clientRows);
    std::printf("  ratio statistics / %s = %.2f (median), min %.2f, max %.2f, aim <= %.1f%s\n", client, median(ratios),
                *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()), kAim,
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
