// The sales control chart of a project of 20,000 rooms in 40 buildings: the rooms
// read, laid out and the first page painted offscreen, against the bare room
// statement read through raw sqlite3 calls. Each round runs both, in turn; the
// minimum and median of each and of their ratio are printed with the aim (the
// chart costs at most twice the bare statement), then a page of cells scrolled
// and painted, against a frame (16 ms).
#include "BenchRounds.h"
#include "KQGlobalUnit.h"
#include "KQStrGrid.h"
#include "KQTreeViewUnit.h"
#include "SellRoomPictureFormUnit.h"
#include "SqliteSupport.h"
#include "WindowBench.h"

#include <QApplication>
#include <QPixmap>
#include <QScrollBar>
#include <QTreeWidgetItemIterator>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>

using namespace velmora;
using namespace velmora::bench;

namespace {

constexpr int kBuildings = 40;
constexpr int kRoomsPerBuilding = 500;
const QString kDb = QString::fromLatin1(kMainDatabaseName);
const QByteArray kBareSelect = "SELECT B.ROOM_RECORD_ID,B.REGION_RECORD_ID,B.HOUSE_ADD,B.ROOM_ID,B.CLIENT_NAME,"
                               "B.ROOM_STATUS_ID FROM KQ_ROOM_TABLE B WHERE SUBSTR(B.REGION_RECORD_ID,1,3) = '001' "
                               "ORDER BY B.HOUSE_ORDER_ID,B.ROOM_ID";

void createData()
{
    seedRegisterBuilding(kDb); // project 001 with building 001001
    const QStringList statuses{"SS2007000001", "SS2007000002", "SS2007000003", ""};
    inTransaction(kDb, [&] {
        for (int b = 2; b <= kBuildings; ++b)
            runSql(kDb, "INSERT INTO KQ_REGION_TABLE (REGION_RECORD_ID, PRIOR_ID, REGION_NAME, ORDER_ID, REGION_TYPE) "
                        "VALUES (?, '001', ?, ?, '楼宇')",
                   {QStringLiteral("001%1").arg(b, 3, 10, QLatin1Char('0')), QStringLiteral("%1号楼").arg(b), b});
        int n = 0;
        for (int b = 1; b <= kBuildings; ++b) {
            const QString region = QStringLiteral("001%1").arg(b, 3, 10, QLatin1Char('0'));
            for (int r = 0; r < kRoomsPerBuilding; ++r, ++n)
                runSql(kDb, "INSERT INTO KQ_ROOM_TABLE (ROOM_RECORD_ID, REGION_RECORD_ID, ROOM_ID, HOUSE_ADD, "
                            "HOUSE_ORDER_ID, ROOM_STATUS_ID, CLIENT_NAME) VALUES (?, ?, ?, ?, ?, ?, ?)",
                       {QStringLiteral("O%1").arg(n, 11, 10, QLatin1Char('0')), region,
                        QStringLiteral("%1%2").arg(r / 20 + 1).arg(r % 20 + 1, 2, 10, QLatin1Char('0')),
                        QStringLiteral("河畔花园%1号楼").arg(b), region, statuses[n % statuses.size()],
                        n % 3 ? QStringLiteral("客户%1").arg(n) : QString()});
        }
    });
}

// The bare statement through sqlite3: every column of every row read as the chart reads it.
double bareQueryMs(long long *cells)
{
    sqlite3 *h = sqliteHandle(DbRegistry::database(kDb));
    return millisecondsOf([&] {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(h, kBareSelect.constData(), -1, &st, nullptr);
        *cells = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int i = 0; i < 6; ++i)
                *cells += sqlite3_column_text(st, i) != nullptr;
        sqlite3_finalize(st);
    });
}

QTreeWidgetItem *nodeOf(TKQTreeView *tree, const QString &id)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (tree->GetNodeID(*it) == id)
            return *it;
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    bench::WindowBench start(argc, argv, kDb, createData);
    benchmark::Initialize(&argc, argv); // accepts the usual options; the rounds are our own
    G().MainClientWidth = 1280;
    G().MainClientHeight = 800;

    TSellRoomPictureForm form;
    form.show();
    QApplication::processEvents();
    TKQTreeView *tree = form.KQTreeView;
    tree->rootNode()->setExpanded(true);
    QTreeWidgetItem *project = nodeOf(tree, QStringLiteral("001"));
    QTreeWidgetItem *building = nodeOf(tree, QStringLiteral("001001"));
    project->setExpanded(true);
    building = nodeOf(tree, QStringLiteral("001001"));
    QPixmap screen(form.KQStrGrid1->size());

    const int rounds = pairCount();
    long long cells = 0;
    const RoundTimes times = timeInTurn(
        rounds,
        [&] {
            tree->setCurrentItem(building); // another node first, so the project is read again
            return millisecondsOf([&] {
                tree->setCurrentItem(project);
                form.KQStrGrid1->render(&screen);
            });
        },
        [&] { return bareQueryMs(&cells); });
    const std::vector<double> &chart = times.ours, &bare = times.theirs, &ratios = times.ratios;
    auto minOf = [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); };
    std::printf("%d rooms in %d buildings, %d rounds in turn\n", kBuildings * kRoomsPerBuilding, kBuildings, rounds);
    std::printf("cells placed: %d in %d rows; bare statement: %lld values\n", form.Cells().size(),
                form.KQStrGrid1->rowCount(), cells);
    std::printf("chart read, laid out and first page painted: min %.1f ms, median %.1f ms\n", minOf(chart), median(chart));
    std::printf("bare room statement through raw sqlite3:     min %.1f ms, median %.1f ms\n", minOf(bare), median(bare));
    std::printf("ratio chart / bare statement: min %.2f, median %.2f (aim: at most 2)\n", minOf(ratios), median(ratios));

    if (qEnvironmentVariableIsSet("BENCH_PARTS")) {
        QHash<QString, QString> colours;
        QList<TRoomCellBlock> blocks;
        const double read = millisecondsOf([&] { blocks = ReadChartBlocks(kDb, {"001", "河畔花园", QString()}, colours); });
        TChartCells c;
        const double place = millisecondsOf([&] { c.place(blocks, 12, Qt::white); });
        std::printf("parts: read %.1f ms, place %.1f ms\n", read, place);
    }
    // Scrolling: a page of cells at a time, each page painted.
    QScrollBar *bar = form.KQStrGrid1->verticalScrollBar();
    std::vector<double> pages;
    for (int v = 0; v < bar->maximum(); v += std::max(1, bar->pageStep()))
        pages.push_back(millisecondsOf([&] {
            bar->setValue(std::min(v + bar->pageStep(), bar->maximum()));
            form.KQStrGrid1->render(&screen);
        }));
    std::printf("scrolling: %zu pages, a page scrolled and painted: min %.2f ms, median %.2f ms (aim: under 16 ms)\n",
                pages.size(), pages.empty() ? 0 : minOf(pages), median(pages));
    benchmark::Shutdown();
    return 0;
}
