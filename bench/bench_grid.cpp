// A 10,000-row dataset opened into the list grid offscreen and scrolled end to end,
// a page at a time with every page painted. Rows have one fixed height and nothing
// is measured per row; the footers are recomputed once per change.
#include "DataSource.h"
#include "Database.h"
#include "KQNDBGridUnit.h"
#include "SqlQuery.h"

#include <QApplication>
#include <QPixmap>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace velmora;

namespace {

constexpr int kRows = 10000;
const QString kDb = QStringLiteral("BENCH");
const QString kSelect = QStringLiteral("SELECT ROOM_RECORD_ID, ROOM_ID, CLIENT_NAME, BUILD_AREA, REAL_SELL_PRICE, "
                                       "REAL_ROOM_MONEY, STATUS, SELL_DATE FROM KQ_ROOM_TABLE ORDER BY ROOM_RECORD_ID");

void createTable()
{
    runSql(kDb, "CREATE TABLE KQ_ROOM_TABLE (ROOM_RECORD_ID VARCHAR(16) NOT NULL PRIMARY KEY, ROOM_ID VARCHAR(20), "
                "CLIENT_NAME VARCHAR(40), BUILD_AREA NUMERIC(24,4), REAL_SELL_PRICE NUMERIC(20,2), "
                "REAL_ROOM_MONEY NUMERIC(20,2), STATUS VARCHAR(20), SELL_DATE DATETIME)");
    inTransaction(kDb, [] {
        for (int i = 0; i < kRows; ++i)
            runSql(kDb, "INSERT INTO KQ_ROOM_TABLE VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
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

// The window's open: the query, then the grid's layout.
void openInto(SqlQuery &q, TKQNDBGrid &grid)
{
    grid.SetColWidthChange = false;
    q.open();
    grid.LaidOut = false;
    grid.ApplyLayout();
}

void BM_GridOpen(benchmark::State &state)
{
    for (auto _ : state) {
        SqlQuery q;
        q.setDatabaseName(kDb);
        q.setSqlText(kSelect);
        DataSource src;
        src.setDataset(&q);
        TKQNDBGrid grid;
        grid.SetFieldsData(descriptors());
        grid.setDataSource(&src);
        grid.resize(1000, 600);
        grid.show();
        openInto(q, grid);
        QPixmap screen(grid.size());
        grid.render(&screen);
        benchmark::DoNotOptimize(grid.FooterText("REAL_ROOM_MONEY"));
    }
    state.counters["rows"] = kRows;
}

void BM_GridScrollEndToEnd(benchmark::State &state)
{
    SqlQuery q;
    q.setDatabaseName(kDb);
    q.setSqlText(kSelect);
    DataSource src;
    src.setDataset(&q);
    TKQNDBGrid grid;
    grid.SetFieldsData(descriptors());
    grid.setDataSource(&src);
    grid.resize(1000, 600);
    grid.show();
    openInto(q, grid);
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    ConnectionParams conn;
    conn.backend = Backend::SQLite;
    conn.filePath = dir.filePath("bench.sqlite");
    conn.mustExist = false;
    DbRegistry::open(kDb, conn);
    createTable();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DbRegistry::close(kDb);
    return 0;
}
