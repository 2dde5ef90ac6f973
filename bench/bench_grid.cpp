// A 10,000-row dataset opened into the list grid offscreen and scrolled end to end,
// a page at a time with every page painted. Rows have one fixed height and nothing
// is measured per row; the footers are recomputed once per change. The first paint
// and the scroll are paired round by round with a QTableView over a QSqlQueryModel
// of the same statement (rows of the same height, the same rows to a page). Before
// that, the peak memory of a 100,000-row grid and of that QTableView, each in a
// process of its own, against the size of the data they show: from a cold start, and
// after a first paint of an empty window of the same kind (Qt, its fonts and plugins
// loaded), so that the second figure is what the rows themselves take.
#include "BenchSupport.h"
#include "DataSource.h"
#include "KQNDBGridUnit.h"
#include "SqlQuery.h"
#include "SqliteSupport.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QPixmap>
#include <QProcess>
#include <QScrollBar>
#include <QSqlQueryModel>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <sqlite3.h>
#include <string>

using namespace velmora;

namespace {

constexpr int kRows = 10000;
constexpr int kBigRows = 100000;
const QString kDb = QStringLiteral("BENCH");
const QString kColumns = QStringLiteral("SELECT ROOM_RECORD_ID, ROOM_ID, CLIENT_NAME, BUILD_AREA, REAL_SELL_PRICE, "
                                        "REAL_ROOM_MONEY, STATUS, SELL_DATE FROM %1 ORDER BY ROOM_RECORD_ID");
const QString kSelect = kColumns.arg(QLatin1String("KQ_ROOM_TABLE"));
const QString kBigSelect = kColumns.arg(QLatin1String("KQ_ROOM_BIG"));
const QString kEmptySelect = kColumns.arg(QLatin1String("KQ_ROOM_BIG WHERE 1 = 0"));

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

// A page of a view painted at each step of its scroll bar, top to bottom; the pages painted.
int scrollEndToEnd(QAbstractItemView &view)
{
    QScrollBar *bar = view.verticalScrollBar();
    QPixmap screen(view.size());
    int pages = 0;
    for (int v = 0;; v += std::max(1, bar->pageStep())) {
        bar->setValue(std::min(v, bar->maximum()));
        view.render(&screen); // header, the page of rows and any footer, painted now
        ++pages;
        if (v >= bar->maximum())
            break;
    }
    bar->setValue(0);
    return pages;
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

// The grid's one row height.
int gridRowHeight()
{
    static const int height = TKQNDBGrid().verticalHeader()->defaultSectionSize();
    return height;
}

// The reference: a QTableView over a QSqlQueryModel of the same statement, its rows
// of the grid's height and its viewport of the grid's, so a page holds the same rows.
struct TableViewWindow {
    QSqlQueryModel model;
    QTableView view;

    TableViewWindow()
    {
        const int rowHeight = gridRowHeight();
        view.verticalHeader()->setVisible(false);
        view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view.verticalHeader()->setDefaultSectionSize(rowHeight);
        view.setWordWrap(false);
        view.resize(1000, 600);
        view.show();
    }
    // The statement run into the model; with `toTheEnd`, every row fetched, as the
    // grid holds them (else the model's first batch, as a QTableView user sees it).
    void open(const QString &select, bool toTheEnd = true)
    {
        model.setQuery(select, DbRegistry::database(kDb));
        while (toTheEnd && model.canFetchMore())
            model.fetchMore();
        view.setModel(&model);
    }
    void openAndPaint(const QString &select, bool toTheEnd = true)
    {
        open(select, toTheEnd);
        QPixmap screen(view.size());
        view.render(&screen);
    }
    // The viewport made as tall as `grid`'s (whose footer takes its bottom).
    void matchViewport(const TKQNDBGrid &grid)
    {
        view.resize(view.width(), view.height() - (view.viewport()->height() - grid.viewport()->height()));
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

const char kPeakOption[] = "--peak-memory-of=";

// In a process of its own (the bench run again with kPeakOption): the 100,000-row
// grid opened, laid out, its footers summed and a page painted, or the QTableView
// over its statement fetched to the end and painted; prints how far the resident
// memory rose above where it was, in bytes, or -1 where the peak cannot be reset.
// "-warm": first an empty window of the same kind shown and painted, and kept open.
int peakMemoryChild(const QString &which)
{
    const bool grid = which.startsWith(QLatin1String("grid"));
    std::unique_ptr<GridWindow> warmGrid;
    std::unique_ptr<TableViewWindow> warmView;
    if (which.endsWith(QLatin1String("-warm"))) {
        if (grid) {
            warmGrid = std::make_unique<GridWindow>(kEmptySelect);
            warmGrid->openAndPaint();
        } else {
            warmView = std::make_unique<TableViewWindow>();
            warmView->openAndPaint(kEmptySelect);
        }
    }
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) { // resets the peak to what is resident now
        std::printf("-1\n");
        return 0;
    }
    clear.close();
    const qint64 before = statusBytes("VmRSS:");
    if (grid)
        GridWindow(kBigSelect).openAndPaint();
    else
        TableViewWindow().openAndPaint(kBigSelect);
    std::printf("%lld\n", statusBytes("VmHWM:") - before);
    return 0;
}

// The peak memory of the grid and of the QTableView of the 100,000 rows, each measured in
// a process of its own, in turn, against the data's own size; cold and warmed.
void reportGridPeakMemory(const QString &file)
{
    const qint64 raw = rawDataBytes(kBigSelect);
    const auto peakOf = [&](const QString &which) {
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(), {QLatin1String(kPeakOption) + which, file});
        p.waitForFinished(-1);
        return QString::fromLatin1(p.readAllStandardOutput()).trimmed().toDouble() / 1e6;
    };
    for (const char *start : {"", "-warm"}) {
        const QString grid = QStringLiteral("grid") + QLatin1String(start);
        const QString view = QStringLiteral("view") + QLatin1String(start);
        const char *how = *start ? "after a first paint of an empty window of its kind" : "from a cold start";
        std::vector<double> grids, views;
        const int pairs = bench::pairCount(5);
        for (int r = 0; r < pairs; ++r) {
            const bool gridFirst = r % 2 == 0;
            (gridFirst ? grids : views).push_back(peakOf(gridFirst ? grid : view));
            (gridFirst ? views : grids).push_back(peakOf(gridFirst ? view : grid));
        }
        if (bench::median(grids) < 0 || bench::median(views) < 0) {
            std::printf("grid peak memory: the peak of resident memory cannot be reset here\n");
            return;
        }
        const auto minMax = [](const std::vector<double> &v) {
            return std::pair(*std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
        };
        const auto [gridMin, gridMax] = minMax(grids);
        std::printf("grid of %d rows, %s: peak memory %.1f MB above the start (%.1f to %.1f), raw data %.1f MB, "
                    "peak / raw = %.2f (aim: 2 or less)\n",
                    kBigRows, how, bench::median(grids), gridMin, gridMax, double(raw) / 1e6,
                    bench::median(grids) * 1e6 / double(raw));
        std::printf("QTableView over QSqlQueryModel of %d rows, %s: peak memory %.1f MB above the start, raw data "
                    "%.1f MB, peak / raw = %.2f\n",
                    kBigRows, how, bench::median(views), double(raw) / 1e6, bench::median(views) * 1e6 / double(raw));
        bench::printPaired((std::string("grid peak memory of 100,000 rows / QTableView over QSqlQueryModel, ") + how).c_str(),
                           grids, views, "1 or less", "MB");
    }
}

// The first paint and the scroll end to end of the grid, paired with the QTableView's.
void compareWithTableView()
{
    bench::compareWithEach([] { GridWindow(kSelect).openAndPaint(); },
                           {{"grid open + first paint of 10,000 rows / QTableView over QSqlQueryModel, fetched to the end",
                             [] { TableViewWindow().openAndPaint(kSelect); }, "1.5 or less"},
                            {"grid open + first paint of 10,000 rows / QTableView over QSqlQueryModel, its first batch",
                             [] { TableViewWindow().openAndPaint(kSelect, false); }, "for scale"}},
                           [] {});
    GridWindow grid(kSelect);
    grid.open();
    TableViewWindow view;
    view.open(kSelect);
    view.matchViewport(grid.grid);
    int gridPages = 0, viewPages = 0;
    bench::comparePaired("grid scroll end to end of 10,000 rows, a page at a time / QTableView over QSqlQueryModel",
                         [&] { gridPages = scrollEndToEnd(grid.grid); }, [&] { viewPages = scrollEndToEnd(view.view); },
                         "1.5 or less", [] {});
    std::printf("pages painted by a scroll: grid %d, QTableView %d\n", gridPages, viewPages);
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
    const int recalcs = w.grid.footerRecalcCount();
    long long pages = 0;
    for (auto _ : state)
        pages += scrollEndToEnd(w.grid);
    state.counters["rows"] = kRows;
    state.counters["pages"] = benchmark::Counter(double(pages), benchmark::Counter::kAvgIterations);
    // Scrolling changes no data: no footer is recomputed.
    state.counters["footerRecalcs"] = w.grid.footerRecalcCount() - recalcs;
}

BENCHMARK(BM_GridOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridScrollEndToEnd)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    bench::offscreenByDefault();
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && args[1].startsWith(QLatin1String(kPeakOption))) {
        ConnectionParams conn;
        conn.filePath = args[2];
        DbRegistry::open(kDb, conn);
        return peakMemoryChild(args[1].mid(int(qstrlen(kPeakOption))));
    }
    QTemporaryDir dir;
    const QString file = bench::openScratchSqlite(kDb, dir);
    createTable(QStringLiteral("KQ_ROOM_TABLE"), kRows);
    createTable(QStringLiteral("KQ_ROOM_BIG"), kBigRows);
    reportGridPeakMemory(file);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    compareWithTableView();
    benchmark::Shutdown();
    DbRegistry::close(kDb);
    return 0;
}
