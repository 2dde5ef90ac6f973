// A million receipts summed per region and month: the dataset reading the dialect's
// exact sum, against the sqlite3 command-line shell running SQLite's own SUM on the
// same file. They run in turn; the median ratio of their times is printed, with how
// many of the sums are exact (all of ours must be) and how many of SQLite's are.
#include "BenchRounds.h"
#include "BenchSupport.h"
#include "SqlQuery.h"
#include "SqliteSupport.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>

using namespace velmora;
using namespace velmora::bench;

namespace {

constexpr int kReceipts = 1000000;
constexpr int kRegions = 60; // 60 regions by 12 months: 720 sums
const QString kDb = QStringLiteral("BENCH");

using Sums = QHash<QString, Decimal>; // "REGION|MONTH" -> exact sum

QString key(const QString &region, int month) { return region + QLatin1Char('|') + QString::number(month); }

// The receipts, written straight through sqlite3; returns their exact sums.
Sums createReceipts()
{
    runSql(kDb, "CREATE TABLE KQ_RECEIPT (RECEIPT_ID INTEGER NOT NULL PRIMARY KEY, REGION_RECORD_ID VARCHAR(16), "
                "RECEIPT_DATE DATETIME, RECEIPT_MONEY NUMERIC(20,2))");
    sqlite3 *h = sqliteHandle(DbRegistry::database(kDb));
    Sums sums;
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO KQ_RECEIPT VALUES (?, ?, ?, ?)", -1, &st, nullptr);
    quint64 seed = 88172645463325252ull;
    for (int i = 0; i < kReceipts; ++i) {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        const QString region = QStringLiteral("G%1").arg(int(seed % kRegions), 3, 10, QLatin1Char('0'));
        const int month = int(seed / kRegions % 12) + 1;
        const Decimal money = Decimal::raw(qint64(seed >> 20) % 100000000 + 1, 2); // 0.01 .. 1,000,000.00
        const QByteArray r = region.toUtf8();
        const QByteArray date = QStringLiteral("2025-%1-%2 10:00:00").arg(month, 2, 10, QLatin1Char('0')).arg(i % 28 + 1, 2, 10, QLatin1Char('0')).toUtf8();
        const QByteArray m = money.toString().toUtf8();
        sqlite3_bind_int64(st, 1, i + 1);
        sqlite3_bind_text(st, 2, r.constData(), int(r.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, date.constData(), int(date.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, m.constData(), int(m.size()), SQLITE_TRANSIENT); // NUMERIC: stored as a float
        sqlite3_step(st);
        sqlite3_reset(st);
        sums[key(region, month)] += money;
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    return sums;
}

QString statement(const QString &sum)
{
    const Dialect &d = DbRegistry::dialect(kDb);
    return QStringLiteral("SELECT REGION_RECORD_ID, %1 AS MONTH_NO, %2 AS TOTAL FROM KQ_RECEIPT "
                          "GROUP BY REGION_RECORD_ID, MONTH_NO ORDER BY REGION_RECORD_ID, MONTH_NO")
        .arg(d.monthOf("RECEIPT_DATE"), sum);
}

// Ours: the dataset opened on the exact sums; how many equal the sums kept above.
int datasetSums(const Sums &expected, int *groups)
{
    SqlQuery q;
    q.setDatabaseName(kDb);
    q.setSqlText(statement(DbRegistry::dialect(kDb).decimalSum("RECEIPT_MONEY")));
    q.open();
    Field *region = q["REGION_RECORD_ID"], *month = q["MONTH_NO"], *total = q["TOTAL"];
    int exact = 0;
    for (q.first(); !q.eof(); q.next())
        exact += total->asDecimal() == expected.value(key(region->asString(), int(month->asInteger())));
    *groups = q.recordCount();
    return exact;
}

// The shell's own SUM, each printed with 17 digits so that the float comes back whole
// and is compared by its shortest text; -1 when the shell does not run.
int shellSums(const QString &shell, const QString &file, const Sums &expected, int *groups)
{
    QProcess p;
    p.start(shell, {file, statement(QStringLiteral("printf('%.17g', SUM(RECEIPT_MONEY))"))});
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return -1;
    int exact = 0;
    *groups = 0;
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> cols = line.trimmed().split('|');
        if (cols.size() != 3)
            continue;
        ++*groups;
        const QString shortest = QString::number(cols[2].toDouble(), 'g', QLocale::FloatingPointShortest);
        exact += Decimal::parse(shortest) == expected.value(key(QString::fromUtf8(cols[0]), cols[1].toInt()));
    }
    return exact;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv); // accepts the usual options; the rounds are our own
    QTemporaryDir dir;
    const QString file = openScratchSqlite(kDb, dir);
    const Sums expected = createReceipts();
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));

    const int rounds = pairCount();
    int exact = 0, groups = 0, shellExact = -1, shellGroups = 0;
    const RoundTimes times = timeInTurn(
        rounds, [&] { return millisecondsOf([&] { exact = datasetSums(expected, &groups); }); },
        [&] {
            if (shell.isEmpty())
                return -1.0;
            const double ms = millisecondsOf([&] { shellExact = shellSums(shell, file, expected, &shellGroups); });
            return shellExact >= 0 ? ms : -1.0;
        });
    const std::vector<double> &ours = times.ours, &theirs = times.theirs, &ratios = times.ratios;
    std::printf("%d receipts summed per region and month, %d rounds in turn (medians)\n", kReceipts, rounds);
    std::printf("dataset with the exact sum: %.1f ms, %d of %d sums exact%s\n", median(ours), exact, groups,
                exact == groups && groups == int(expected.size()) ? "" : "  <-- NOT ALL EXACT");
    if (shellExact < 0) {
        std::printf("sqlite3 shell: not found or failed, no ratio\n");
    } else {
        std::printf("sqlite3 shell with SUM: %.1f ms, %d of %d sums exact\n", median(theirs), shellExact, shellGroups);
        std::printf("dataset exact sums / sqlite3 shell SUM = %.2f\n", median(ratios));
    }
    benchmark::Shutdown();
    DbRegistry::close(kDb);
    return exact == groups ? 0 : 1;
}
