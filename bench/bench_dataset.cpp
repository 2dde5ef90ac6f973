// Opening a 100,000-row room-shaped table into the dataset and walking it, against
// the same statement read through raw sqlite3 calls. Prints the ratio at the end.
#include "Database.h"
#include "SqlQuery.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <sqlite3.h>

using namespace velmora;

namespace {

constexpr int kRows = 100000;
const QString kDb = QStringLiteral("BENCH");
const QString kSelect = QStringLiteral("SELECT * FROM KQ_ROOM_TABLE ORDER BY ROOM_RECORD_ID");

void createTable()
{
    runSql(kDb, "CREATE TABLE KQ_ROOM_TABLE (ROOM_RECORD_ID VARCHAR(16) NOT NULL PRIMARY KEY, "
                "REGION_RECORD_ID VARCHAR(16) NOT NULL, ROOM_ID VARCHAR(20), MODEL_RECORD_ID VARCHAR(16), "
                "PUBLIC_AREA NUMERIC(24,4), INSIDE_AREA NUMERIC(24,4), BUILD_AREA NUMERIC(24,4), SELL_AREA VARCHAR(16), "
                "REAL_SELL_PRICE NUMERIC(20,2), REAL_ROOM_MONEY NUMERIC(20,2), REAL_ROOM_SUM_MONEY NUMERIC(20,2), "
                "ROOM_PAY_MONEY NUMERIC(20,2), ROOM_OWE_MONEY NUMERIC(20,2), FLOOR_NO INTEGER, "
                "CLIENT_NAME VARCHAR(40), CLIENT_PHONE VARCHAR(40), STATUS VARCHAR(20), ROOM_STATUS_ID VARCHAR(16), "
                "SELL_DATE DATETIME, CREATE_NAME VARCHAR(20), CREATE_DATE DATETIME, EDIT_NAME VARCHAR(20), "
                "EDIT_DATE DATETIME, ROOM_TEXT_FIELD1 VARCHAR(50))");
    inTransaction(kDb, [] {
        for (int i = 0; i < kRows; ++i) {
            const QString id = QStringLiteral("R%1").arg(i, 9, 10, QLatin1Char('0'));
            runSql(kDb, "INSERT INTO KQ_ROOM_TABLE VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {id, QStringLiteral("G%1").arg(i / 200), QStringLiteral("%1室").arg(100 + i % 40), "M01",
                    "12.3456", "78.9012", "91.2468", "91.25", "8800.00", "803011.84", "803011.84",
                    "100000.00", "703011.84", i % 30, QStringLiteral("客户%1").arg(i), "13800000000",
                    "已售", "S3", "2026-03-14 00:00:00", "张三", "2026-01-02 09:30:00", "李四",
                    "2026-02-03 10:00:00", QStringLiteral("备注%1").arg(i)});
        }
    });
}

void BM_DatasetOpenAndWalk(benchmark::State &state)
{
    long long cells = 0;
    for (auto _ : state) {
        SqlQuery q;
        q.setDatabaseName(kDb);
        q.setSqlText(kSelect);
        q.open();
        const int n = q.fieldCount();
        std::vector<Field *> fs;
        for (int i = 0; i < n; ++i)
            fs.push_back(q.field(i));
        for (q.first(); !q.eof(); q.next()) {
            for (Field *f : fs) {
                const QVariant v = f->value();
                cells += v.isNull() ? 0 : 1;
            }
        }
        benchmark::DoNotOptimize(cells);
    }
    state.counters["rows"] = kRows;
}

void BM_RawSqlite(benchmark::State &state)
{
    sqlite3 *h = *static_cast<sqlite3 *const *>(DbRegistry::database(kDb).driver()->handle().constData());
    const QByteArray sql = kSelect.toUtf8();
    long long cells = 0;
    for (auto _ : state) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr);
        const int cols = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < cols; ++i) {
                switch (sqlite3_column_type(st, i)) {
                case SQLITE_INTEGER: cells += sqlite3_column_int64(st, i) != 0; break;
                case SQLITE_FLOAT: cells += sqlite3_column_double(st, i) != 0; break;
                case SQLITE_NULL: break;
                default: cells += sqlite3_column_bytes(st, i) > 0; benchmark::DoNotOptimize(sqlite3_column_text(st, i)); break;
                }
            }
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(cells);
    }
    state.counters["rows"] = kRows;
}

// The parts: walking an open dataset only.
void BM_DatasetWalkOnly(benchmark::State &state)
{
    SqlQuery q;
    q.setDatabaseName(kDb);
    q.setSqlText(kSelect);
    q.open();
    std::vector<Field *> fs;
    for (int i = 0; i < q.fieldCount(); ++i)
        fs.push_back(q.field(i));
    long long cells = 0;
    for (auto _ : state) {
        for (q.first(); !q.eof(); q.next())
            for (Field *f : fs)
                cells += f->value().isNull() ? 0 : 1;
        benchmark::DoNotOptimize(cells);
    }
}

// Reading the rows into the cache, and dropping them again, measured apart.
void BM_DatasetOpenOnly(benchmark::State &state)
{
    SqlQuery q;
    q.setDatabaseName(kDb);
    q.setSqlText(kSelect);
    for (auto _ : state) {
        q.open();
        state.PauseTiming();
        q.close();
        state.ResumeTiming();
    }
}
void BM_DatasetCloseOnly(benchmark::State &state)
{
    SqlQuery q;
    q.setDatabaseName(kDb);
    q.setSqlText(kSelect);
    for (auto _ : state) {
        state.PauseTiming();
        q.open();
        state.ResumeTiming();
        q.close();
    }
}

BENCHMARK(BM_DatasetOpenOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DatasetCloseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DatasetWalkOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DatasetOpenAndWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSqlite)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's time per iteration for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> perIteration;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            if (r.iterations > 0)
                perIteration[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    ConnectionParams conn;
    conn.backend = Backend::SQLite;
    conn.filePath = dir.filePath("bench.sqlite");
    conn.mustExist = false;
    DbRegistry::open(kDb, conn);
    createTable();

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ds = reporter.perIteration["BM_DatasetOpenAndWalk"];
    const double raw = reporter.perIteration["BM_RawSqlite"];
    if (ds > 0 && raw > 0)
        std::printf("dataset / raw sqlite3 = %.2f (aim: within 2)\n", ds / raw);
    benchmark::Shutdown();
    DbRegistry::close(kDb);
    return 0;
}
