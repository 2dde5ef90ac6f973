// A 10,000-row dataset opened into the list grid offscreen and scrolled end to end,
// a page at a time with every page painted. Rows have one fixed height and nothing
// is measured per row; the footers are recomputed once per change. Before that, the
// peak memory of a 100,000-row grid against the size of the data it shows.
#include "BenchSupport.h"
#include "DataSource.h"
#include "KQNDBGridUnit.h"
#include "SqlQuery.h"
#include "SqliteSupport.h"

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>

using namespace velmora;

namespace {

constexpr int kRows = 10000;
constexpr int kBigRows = 100000;
const QString kDb = QStringLiteral("BENCH");
const QString kColumns = QStringLiteral("SELECT ROOM_RECORD_ID, ROOM_ID, CLIENT_NAME, BUILD_AREA, REAL_SELL_PRICE, "
                                        "REAL_ROOM_MONEY, STATUS, SELL_DATE FROM %1 ORDER BY ROOM_RECORD_ID");
const QString kSelect = kColumns.arg(QLatin1String("KQ_ROOM_TABLE"));
const QString kBigSelect = kColumns.arg(QLatin1String("KQ_ROOM_BIG"));

void createTable(const QString &table, int rows)
{
    runSql(kDb, QStringLiteral("CREATE TABLE %1 (ROOM_RECORD_ID VARCHAR(16) NOT NULL PRIMARY KEY, ROOM_ID VARCHAR(20), "
                               "CLIENT_NAME VARCHAR(40), BUILD_AREA NUMERIC(24,4), REAL_SELL_PRICE NUMERIC(20,2), "
                               "REAL_ROOM_MONEY NUMERIC(20,2), STATUS VARCHAR(20), SELL_DATE DATETIME)")
                    .arg(table));
    inTransaction(kDb, [&] {
        for (int i = 0; i < rows; ++i)
            runSql(kDb, QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, ?, ?, ?, ?, ?)").arg(table),
                   {QStringLiteral("R%1").arg(i, 9, 10, QLatin1Char('0')), QStringLiteral("%1室").arg(100 + i % 40),
                    QStringLiteral("客户%1").arg(i), "91.2468", "8800.00", "803011.84", "已售", "2026-03-14 00:00:00"});
    });
}

TFieldsData column(const QString &name, const QString &caption, const QString &type, int width,
                   const QString &footer = {})
{
    TFieldsData d;
    d.FieldName = name;
    d.Caption = caption;
    d.DataType = type;
    d.Width = width;
    d.Footer = footer;
    d.Visible = true;
    return d;
}

TFieldsDataRef descriptors()
{
    return MakeFieldsData({column("ROOM_RECORD_ID", "编号", "C", -1), column("ROOM_ID", "房号", "C", 10, "合计"),
                           column("CLIENT_NAME", "客户名称", "C", 14, "@Count"),
                           column("BUILD_AREA", "建筑面积", "N", 12, "@Sum"),
                           column("REAL_SELL_PRICE", "单价", "N", 12),
                           column("REAL_ROOM_MONEY", "总价", "N", 14, "@Sum"), column("STATUS", "状态", "C", 8),
                           column("SELL_DATE", "销售日期", "D", 10)});
}

// A list window: its query, data source and grid, shown offscreen.
struct GridWindow {
    SqlQuery q;
    DataSource src;
    TKQNDBGrid grid;

    explicit GridWindow(const QString &select)
    {
        q.setDatabaseName(kDb);
        q.setSqlText(select);
        src.setDataset(&q);
        grid.SetFieldsData(descriptors());
        grid.setDataSource(&src);
        grid.resize(1000, 600);
        grid.show();
    }
    // The window's open: the query, then the grid's layout.
    void open()
    {
        grid.SetColWidthChange = false;
        q.open();
        grid.LaidOut = false;
        grid.ApplyLayout();
    }
    // Opened, its footers summed and its first page painted.
    void openAndPaint()
    {
        open();
        QPixmap screen(grid.size());
        grid.render(&screen);
        benchmark::DoNotOptimize(grid.FooterText("REAL_ROOM_MONEY"));
    }
};

// Resident memory of the process now and at its peak since the last reset, in bytes.
qint64 statusBytes(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

// The data itself: each text's bytes and eight bytes for each number, as SQLite hands them over.
qint64 rawDataBytes(const QString &select)
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(sqliteHandle(DbRegistry::database(kDb)), select.toUtf8().constData(), -1, &st, nullptr);
    qint64 bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_NULL: break;
            case SQLITE_INTEGER:
            case SQLITE_FLOAT: bytes += 8; break;
            default: bytes += sqlite3_column_bytes(st, i); break;
            }
    sqlite3_finalize(st);
    return bytes;
}

// The 100,000-row grid opened, laid out, its footers summed and a page painted: how far
// the process's resident memory rose above where it was, against the data's own size.
void reportGridPeakMemory()
{
    const qint64 raw = rawDataBytes(kBigSelect);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) { // resets the peak to what is resident now
        std::printf("grid peak memory: the peak of resident memory cannot be reset here\n");
        return;
    }
    clear.close();
    const qint64 before = statusBytes("VmRSS:");
    GridWindow(kBigSelect).openAndPaint();
    const qint64 peak = statusBytes("VmHWM:") - before;
    std::printf("grid of %d rows: peak memory %.1f MB above the start, raw data %.1f MB, peak / raw = %.2f\n", kBigRows,
                double(peak) / 1e6, double(raw) / 1e6, double(peak) / double(raw));
}

void BM_GridOpen(benchmark::State &state)
{
    for (auto _ : state)
        GridWindow(kSelect).openAndPaint();
    state.counters["rows"] = kRows;
}

void BM_GridScrollEndToEnd(benchmark::State &state)
{
    GridWindow w(kSelect);
    w.open();
    TKQNDBGrid &grid = w.grid;
    const int recalcs = grid.footerRecalcCount();
    QScrollBar *bar = grid.verticalScrollBar();
    QPixmap screen(grid.size());
    long long pages = 0;
    long long cellsPainted = 0;
    for (auto _ : state) {
        for (int v = 0;; v += std::max(1, bar->pageStep())) {
            bar->setValue(std::min(v, bar->maximum()));
            grid.render(&screen);   // header, the page of rows and the footer, painted now
            ++pages;
            if (v >= bar->maximum())
                break;
        }
        bar->setValue(0);
    }
    benchmark::DoNotOptimize(cellsPainted);
    state.counters["rows"] = kRows;
    state.counters["pages"] = benchmark::Counter(double(pages), benchmark::Counter::kAvgIterations);
    // Scrolling changes no data: no footer is recomputed.
    state.counters["footerRecalcs"] = grid.footerRecalcCount() - recalcs;
}

BENCHMARK(BM_GridOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridScrollEndToEnd)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    bench::offscreenByDefault();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    bench::openScratchSqlite(kDb, dir);
    createTable(QStringLiteral("KQ_ROOM_TABLE"), kRows);
    createTable(QStringLiteral("KQ_ROOM_BIG"), kBigRows);
    reportGridPeakMemory();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DbRegistry::close(kDb);
    return 0;
}
