// Opening a 100,000-row room-shaped table into the dataset and walking it as the
// windows read it (value(), displayText()) and in place (ref()), against the same
// statement read through raw sqlite3 calls (the faster of two readers) and, with
// VELMORA_BENCH_PG (or VELMORA_TEST_PG) naming a server, the same on PostgreSQL
// against libpq's PQexec and PQgetvalue of every cell. Each project round is paired
// with its reference in the same run, in alternating order; the minimum, median and
// maximum of the ratios are printed beside the aim. The parts (open, walk, close)
// are measured apart by Google Benchmark, the open and walk by value() as the
// windows read. Last, the memory kept by 10,000 edits of one row, each saved
// through the schema's update statements as a window's save writes it.
#include "BenchSupport.h"
#include "PgSupport.h"
#include "SqlQuery.h"
#include "SqliteSupport.h"
#include "TableStatements.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <libpq-fe.h>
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

// The rooms opened into q from `db`; its fields.
std::vector<Field *> openRooms(SqlQuery &q, const QString &db = kDb)
{
    q.setDatabaseName(db);
    q.setSqlText(kSelect);
    q.open();
    std::vector<Field *> fs;
    for (int i = 0; i < q.fieldCount(); ++i)
        fs.push_back(q.field(i));
    return fs;
}

// How a walk reads each cell: in place by ref(), by value() (what handlers and printing
// take), or by displayText() (what the grid shows).
enum class Walk { InPlace, Value, Display };

// Every cell of the open rows read once as `How` reads it.
template <Walk How>
long long walkRows(SqlQuery &q, const std::vector<Field *> &fs)
{
    long long cells = 0;
    for (q.first(); !q.eof(); q.next())
        for (Field *f : fs) {
            if constexpr (How == Walk::InPlace)
                cells += readCell(f->ref());
            else if constexpr (How == Walk::Value)
                cells += !f->value().isNull();
            else
                cells += !f->displayText().isEmpty();
        }
    return cells;
}

template <Walk How>
long long openAndWalk(const QString &db = kDb)
{
    SqlQuery q;
    const std::vector<Field *> fs = openRooms(q, db);
    return walkRows<How>(q, fs);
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
        benchmark::DoNotOptimize(openAndWalk<Walk::Value>());
    state.counters["rows"] = kRows;
}

void BM_RawSqlite(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(rawSqlite());
    state.counters["rows"] = kRows;
}

// The parts: walking an open dataset only, in place, through value() and through displayText().
template <Walk How>
void BM_DatasetWalkOnly(benchmark::State &state)
{
    SqlQuery q;
    const std::vector<Field *> fs = openRooms(q);
    long long cells = 0;
    for (auto _ : state) {
        cells += walkRows<How>(q, fs);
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
// Each timed close needs an untimed open: a fixed count of rounds, not as many as a
// short close would ask for.
BENCHMARK(BM_DatasetCloseOnly)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_TEMPLATE(BM_DatasetWalkOnly, Walk::InPlace)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_DatasetWalkOnly, Walk::Value)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_DatasetWalkOnly, Walk::Display)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DatasetOpenAndWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSqlite)->Unit(benchmark::kMillisecond);

// libpq as a reader of the statement writes it: PQexec, then PQgetvalue of every cell.
long long rawLibpq(PGconn *c)
{
    PGresult *r = PQexec(c, kSelect.toUtf8().constData());
    long long cells = 0;
    const int rows = PQntuples(r), cols = PQnfields(r);
    for (int i = 0; i < rows; ++i)
        for (int k = 0; k < cols; ++k) {
            const char *v = PQgetvalue(r, i, k);
            benchmark::DoNotOptimize(v);
            cells += !PQgetisnull(r, i, k) && PQgetlength(r, i, k) > 0;
        }
    PQclear(r);
    return cells;
}

void comparePaired()
{
    // The reference is the faster of the two raw readers.
    const double plain = std::min({millisecondsOf(rawSqlite), millisecondsOf(rawSqlite), millisecondsOf(rawSqlite)});
    const double values =
        std::min({millisecondsOf(rawSqliteValues), millisecondsOf(rawSqliteValues), millisecondsOf(rawSqliteValues)});
    long long (*const raw)() = plain <= values ? rawSqlite : rawSqliteValues;
    const auto reference = [raw] { benchmark::DoNotOptimize(raw()); };
    std::printf("SQLite reference: %s\n", plain <= values ? "sqlite3_column_*" : "sqlite3_value_*");
    bench::comparePaired("SQLite open + walk of 100,000 rows by value() / raw sqlite3",
                         [] { benchmark::DoNotOptimize(openAndWalk<Walk::Value>()); }, reference, "1.3 or less");
    bench::comparePaired("SQLite open + walk of 100,000 rows by displayText() / raw sqlite3",
                         [] { benchmark::DoNotOptimize(openAndWalk<Walk::Display>()); }, reference, "1.5 or less");
    bench::comparePaired("SQLite open + walk of 100,000 rows in place by ref() / raw sqlite3",
                         [] { benchmark::DoNotOptimize(openAndWalk<Walk::InPlace>()); }, reference, "1.5 or less");
}

// The same table on the PostgreSQL server `connText` names, in a scratch database.
void comparePostgres(const QString &connText)
{
    const QString pg = QStringLiteral("BENCH_PG");
    const ConnectionParams conn = bench::openScratchPostgres(pg, connText, QStringLiteral("velmora_bench_dataset"));
    runSql(pg, "CREATE TABLE KQ_ROOM_TABLE (ROOM_RECORD_ID VARCHAR(16) NOT NULL PRIMARY KEY, "
               "REGION_RECORD_ID VARCHAR(16) NOT NULL, ROOM_ID VARCHAR(20), MODEL_RECORD_ID VARCHAR(16), "
               "PUBLIC_AREA NUMERIC(24,4), INSIDE_AREA NUMERIC(24,4), BUILD_AREA NUMERIC(24,4), SELL_AREA VARCHAR(16), "
               "REAL_SELL_PRICE NUMERIC(20,2), REAL_ROOM_MONEY NUMERIC(20,2), REAL_ROOM_SUM_MONEY NUMERIC(20,2), "
               "ROOM_PAY_MONEY NUMERIC(20,2), ROOM_OWE_MONEY NUMERIC(20,2), FLOOR_NO INTEGER, "
               "CLIENT_NAME VARCHAR(40), CLIENT_PHONE VARCHAR(40), STATUS VARCHAR(20), ROOM_STATUS_ID VARCHAR(16), "
               "SELL_DATE TIMESTAMP(0), CREATE_NAME VARCHAR(20), CREATE_DATE TIMESTAMP(0), EDIT_NAME VARCHAR(20), "
               "EDIT_DATE TIMESTAMP(0), ROOM_TEXT_FIELD1 VARCHAR(50))");
    runSql(pg, QStringLiteral(
                   "INSERT INTO KQ_ROOM_TABLE SELECT 'R' || LPAD(I::TEXT, 9, '0'), 'G' || (I / 200), (100 + I %% 40) || '室', "
                   "'M01', 12.3456, 78.9012, 91.2468, '91.25', 8800.00, 803011.84, 803011.84, 100000.00, 703011.84, "
                   "I %% 30, '客户' || I, '13800000000', '已售', 'S3', '2026-03-14 00:00:00', '张三', "
                   "'2026-01-02 09:30:00', '李四', '2026-02-03 10:00:00', '备注' || I FROM generate_series(0, %1) I")
                   .arg(kRows - 1)
                   .replace(QLatin1String("%%"), QLatin1String("%")));
    runSql(pg, "ANALYZE KQ_ROOM_TABLE");
    QString info = QStringLiteral("host=%1 port=%2 user=%3 dbname=%4")
                       .arg(conn.host).arg(conn.port).arg(conn.user, DatabaseAdmin::serverName(conn.database));
    if (!conn.password.isEmpty())
        info += QStringLiteral(" password=") + conn.password;
    PGconn *raw = PQconnectdb(info.toUtf8().constData());
    if (PQstatus(raw) == CONNECTION_OK) {
        const auto reference = [raw] { benchmark::DoNotOptimize(rawLibpq(raw)); };
        bench::comparePaired("PostgreSQL open + walk of 100,000 rows by value() / libpq",
                             [&] { benchmark::DoNotOptimize(openAndWalk<Walk::Value>(pg)); }, reference, "1.5 or less");
        bench::comparePaired("PostgreSQL open + walk of 100,000 rows by displayText() / libpq",
                             [&] { benchmark::DoNotOptimize(openAndWalk<Walk::Display>(pg)); }, reference, "1.5 or less");
    } else {
        std::printf("PostgreSQL: libpq could not connect, no ratio\n");
    }
    PQfinish(raw);
    DbRegistry::close(pg);
    DatabaseAdmin::drop(conn);
}

// Memory kept by 10,000 edits of one row in one open (resident set, kB).
long residentKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * 4 : 0;
}

void repeatedEdits()
{
    SqlQuery q;
    q.setDatabaseName(kDb);
    q.setSqlText(kSelect);
    q.open();
    // Every column of this table that the schema's room table has (FLOOR_NO is the bench's own).
    QStringList columns;
    const schema::TableDef *rooms = schema::findTable(QStringLiteral("KQ_ROOM_TABLE"));
    for (int i = 0; i < q.fieldCount(); ++i)
        if (schema::findColumn(*rooms, q.field(i)->fieldName()))
            columns << q.field(i)->fieldName();
    UpdateSql update;
    deriveUpdateSql(update, QStringLiteral("KQ_ROOM_TABLE"), columns, kDb);
    q.setUpdateObject(&update);
    Field *name = q.fieldByName(QStringLiteral("CLIENT_NAME"));
    Field *money = q.fieldByName(QStringLiteral("ROOM_PAY_MONEY"));
    const auto edits = [&](int n) {
        for (int i = 0; i < n; ++i) {
            q.edit();
            name->setAsString(QStringLiteral("客户%1").arg(i));
            money->setAsString(QString::number(i));
            q.post();
        }
    };
    edits(1000);
    const long before = residentKb();
    edits(10000);
    const long grown = residentKb() - before;
    QSqlQuery stored = runSql(kDb, "SELECT CLIENT_NAME FROM KQ_ROOM_TABLE WHERE ROOM_RECORD_ID = ?",
                              {q.fieldByName(QStringLiteral("ROOM_RECORD_ID"))->asString()});
    std::printf("10,000 edits of one row in one open, each saved: %+ld kB resident (aim: flat); the row holds %s\n", grown,
                stored.next() ? qPrintable(stored.value(0).toString()) : "nothing");
}

// A digest of every cell as the windows read it (value(), displayText(), asString()):
// each value's type, nullness and text, a decimal's scale and a date-time's
// Qt::TimeSpec. A change to how the rows are kept or read must leave it as it was.
QByteArray walkDigest()
{
    SqlQuery q;
    const std::vector<Field *> fs = openRooms(q);
    QCryptographicHash h(QCryptographicHash::Sha256);
    const auto add = [&h](const QString &s) {
        h.addData(QByteArrayView(reinterpret_cast<const char *>(s.constData()), s.size() * 2));
        h.addData(QByteArrayView(s.isNull() ? "N|" : "V|"));
    };
    for (q.first(); !q.eof(); q.next())
        for (Field *f : fs) {
            const QVariant v = f->value();
            add(QString::number(v.typeId()) + QLatin1Char(v.isNull() ? 'n' : 'v'));
            if (v.metaType() == QMetaType::fromType<Decimal>()) {
                const Decimal d = v.value<Decimal>();
                add(d.toString() + QLatin1Char('/') + QString::number(d.scale()));
            } else if (v.typeId() == QMetaType::QDateTime) {
                const QDateTime dt = v.toDateTime();
                add(dt.toString(Qt::ISODateWithMs) + QLatin1Char('/') + QString::number(int(dt.timeSpec())));
            } else {
                add(v.toString());
            }
            add(f->displayText());
            add(f->asString());
        }
    return h.result().toHex();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    openScratchSqlite(kDb, dir);
    createTable();
    // One round of one side alone, for a profiler (valgrind --tool=callgrind):
    // --one-round=value, display, ref or raw; --one-round=digest prints walkDigest().
    const QString oneRound = QStringLiteral("--one-round=");
    if (argc == 2 && QString::fromLocal8Bit(argv[1]).startsWith(oneRound)) {
        const QString side = QString::fromLocal8Bit(argv[1]).mid(oneRound.size());
        if (side == QLatin1String("digest")) {
            std::printf("digest: %s\n", walkDigest().constData());
            DbRegistry::close(kDb);
            return 0;
        }
        long long cells = side == QLatin1String("value")     ? openAndWalk<Walk::Value>()
                          : side == QLatin1String("display") ? openAndWalk<Walk::Display>()
                          : side == QLatin1String("ref")     ? openAndWalk<Walk::InPlace>()
                                                             : rawSqliteValues();
        std::printf("%s: %lld cells\n", qPrintable(side), cells);
        DbRegistry::close(kDb);
        return 0;
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    comparePaired();
    repeatedEdits();
    const QString pg = qEnvironmentVariable("VELMORA_BENCH_PG", qEnvironmentVariable("VELMORA_TEST_PG"));
    if (!pg.isEmpty())
        comparePostgres(pg);
    else
        std::printf("PostgreSQL: set VELMORA_BENCH_PG to a libpq connection string for its ratios\n");
    benchmark::Shutdown();
    DbRegistry::close(kDb);
    return 0;
}
