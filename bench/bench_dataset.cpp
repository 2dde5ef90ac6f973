// Opening a 100,000-row room-shaped table into the dataset and walking it, against
// the same statement read through raw sqlite3 calls. They run in turn in one
// process, so that all see the same machine load; the median of the rounds'
// ratios is printed at the end. The parts (open, walk, close) are measured apart.
#include "BenchSupport.h"
#include "SqlQuery.h"
#include "SqliteSupport.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>

using namespace velmora;
using namespace velmora::bench;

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

// One cell read where it lies, as the raw side reads its cells: a text's bytes,
// a number's or a date's stored binary form (a decimal's mantissa, a date's day number).
long long readCell(const ValueRef &v)
{
    if (!v.isStored())
        return v.isNull() ? 0 : v.toVariant().isValid();
    switch (v.kind()) {
    case StoreKind::Text:
    case StoreKind::Blob: {
        const QByteArrayView b = v.bytes();
        benchmark::DoNotOptimize(b.data());
        return b.size() > 0;
    }
    default: return v.fixed() != 0;
    }
}

// The rooms opened into q; its fields.
std::vector<Field *> openRooms(SqlQuery &q)
{
    q.setDatabaseName(kDb);
    q.setSqlText(kSelect);
    q.open();
    std::vector<Field *> fs;
    for (int i = 0; i < q.fieldCount(); ++i)
        fs.push_back(q.field(i));
    return fs;
}

long long openAndWalk()
{
    SqlQuery q;
    const std::vector<Field *> fs = openRooms(q);
    long long cells = 0;
    for (q.first(); !q.eof(); q.next())
        for (Field *f : fs)
            cells += readCell(f->ref());
    return cells;
}

// The statement stepped through by hand, every cell read once by read(statement, column).
template <typename Read>
long long stepRooms(Read read)
{
    const QByteArray sql = kSelect.toUtf8();
    long long cells = 0;
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(sqliteHandle(DbRegistry::database(kDb)), sql.constData(), -1, &st, nullptr);
    const int cols = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int i = 0; i < cols; ++i)
            cells += read(st, i);
    sqlite3_finalize(st);
    return cells;
}

// Raw sqlite3 calls as a reader of a statement writes them: the column functions.
long long rawSqlite()
{
    return stepRooms([](sqlite3_stmt *st, int i) -> long long {
        switch (sqlite3_column_type(st, i)) {
        case SQLITE_INTEGER: return sqlite3_column_int64(st, i) != 0;
        case SQLITE_FLOAT: return sqlite3_column_double(st, i) != 0;
        case SQLITE_NULL: return 0;
        default:
            benchmark::DoNotOptimize(sqlite3_column_text(st, i));
            return sqlite3_column_bytes(st, i) > 0;
        }
    });
}

// Each cell read through its sqlite3_value, as the dataset reads it: one checked call
// per cell. The floor of what any reader of this statement can do.
long long rawSqliteValues()
{
    return stepRooms([](sqlite3_stmt *st, int i) -> long long {
        sqlite3_value *v = sqlite3_column_value(st, i);
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER: return sqlite3_value_int64(v) != 0;
        case SQLITE_FLOAT: return sqlite3_value_double(v) != 0;
        case SQLITE_NULL: return 0;
        default:
            benchmark::DoNotOptimize(sqlite3_value_text(v));
            return sqlite3_value_bytes(v) > 0;
        }
    });
}

void BM_DatasetOpenAndWalk(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(openAndWalk());
    state.counters["rows"] = kRows;
}

void BM_RawSqlite(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(rawSqlite());
    state.counters["rows"] = kRows;
}

// The parts: walking an open dataset only, through the typed read path and through value().
void BM_DatasetWalkOnly(benchmark::State &state)
{
    SqlQuery q;
    const std::vector<Field *> fs = openRooms(q);
    long long cells = 0;
    for (auto _ : state) {
        for (q.first(); !q.eof(); q.next())
            for (Field *f : fs)
                cells += readCell(f->ref());
        benchmark::DoNotOptimize(cells);
    }
}

void BM_DatasetWalkByValue(benchmark::State &state)
{
    SqlQuery q;
    const std::vector<Field *> fs = openRooms(q);
    long long cells = 0;
    for (auto _ : state) {
        for (q.first(); !q.eof(); q.next())
            for (Field *f : fs)
                cells += f->value().isNull() ? 0 : 1;
        benchmark::DoNotOptimize(cells);
    }
}

// Reading the rows into the columns, and dropping them again, measured apart.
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
BENCHMARK(BM_DatasetWalkByValue)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DatasetOpenAndWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSqlite)->Unit(benchmark::kMillisecond);

// Rounds of the three in turn (who goes first rotates); the medians of the rounds' ratios.
void compareAlternating(int rounds)
{
    long long (*const runs[3])() = {openAndWalk, rawSqlite, rawSqliteValues};
    std::vector<double> ms[3], ratio[2];
    for (auto run : runs)
        benchmark::DoNotOptimize(run()); // warm the page cache and the allocator
    for (int r = 0; r < rounds; ++r) {
        double t[3];
        for (int k = 0; k < 3; ++k) {
            const int which = (r + k) % 3;
            t[which] = millisecondsOf([&] { benchmark::DoNotOptimize(runs[which]()); });
        }
        for (int k = 0; k < 3; ++k)
            ms[k].push_back(t[k]);
        ratio[0].push_back(t[0] / t[1]);
        ratio[1].push_back(t[0] / t[2]);
    }
    std::printf("open and walk %d rows, %d rounds in turn (medians): dataset %.1f ms, raw sqlite3 %.1f ms, "
                "raw sqlite3 through sqlite3_value %.1f ms\n",
                kRows, rounds, median(ms[0]), median(ms[1]), median(ms[2]));
    std::printf("dataset / raw sqlite3 = %.2f (aim: 1.5 or better)\n", median(ratio[0]));
    std::printf("dataset / raw sqlite3 through sqlite3_value = %.2f\n", median(ratio[1]));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    openScratchSqlite(kDb, dir);
    createTable();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    compareAlternating(qEnvironmentVariableIntValue("BENCH_ROUNDS") > 0 ? qEnvironmentVariableIntValue("BENCH_ROUNDS") : 21);
    benchmark::Shutdown();
    DbRegistry::close(kDb);
    return 0;
}
