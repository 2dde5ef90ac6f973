// The property register opened on a building of 10,000 rooms and its room grid
// scrolled end to end offscreen, a page at a time with every page painted; the
// same room statement read through raw sqlite3 calls, each cell read once. Prints
// the time to the first painted page and the ratio of the register's open to the
// raw read; then the rooms mode clicked on a fresh register window each round,
// to the grid's first paint, paired round by round with the raw read; last, the
// register opened and closed again and again, with what the heap and the resident
// memory grew by each time (`--reopen-only` runs that part alone, for a heap profiler).
#include "BenchSupport.h"
#include "WindowBench.h"
#include "EdificeFormUnit.h"
#include "KQGlobalUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "KQTreeViewUnit.h"
#include "SchemaUnit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QRadioButton>
#include <QScrollBar>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <QTreeWidgetItemIterator>
#include <cstdio>
#include <malloc.h>
#include <memory>
#include <sqlite3.h>

using namespace velmora;

namespace {

constexpr int kRooms = 10000;
const QString kDb = QString::fromLatin1(kMainDatabaseName);
const QByteArray kRawSelect = "SELECT  B.* FROM KQ_ROOM_TABLE B WHERE SUBSTR(B.REGION_RECORD_ID,1,6) = '001001' "
                              "ORDER BY B.HOUSE_ORDER_ID,B.ROOM_ID";

void createData()
{
    bench::seedRegisterBuilding(kDb);
    const QStringList statuses{"SS2007000001", "SS2007000002", "SS2007000003"};
    inTransaction(kDb, [&] {
        for (int i = 0; i < kRooms; ++i)
            runSql(kDb, "INSERT INTO KQ_ROOM_TABLE (ROOM_RECORD_ID, REGION_RECORD_ID, ROOM_ID, HOUSE_ADD, HOUSE_ORDER_ID, "
                        "ROOM_STATUS_ID, BUILD_AREA, REAL_SELL_PRICE, REAL_ROOM_MONEY, CLIENT_NAME) "
                        "VALUES (?, '001001', ?, '河畔花园一号楼', '001001', ?, 91.2468, 8800.00, 803011.84, ?)",
                   {QStringLiteral("O%1").arg(i, 11, 10, QLatin1Char('0')), QStringLiteral("%1").arg(10000 + i),
                    statuses[i % 3], QStringLiteral("客户%1").arg(i)});
    });
}

double rawSqliteMs()
{
    sqlite3 *h = *static_cast<sqlite3 *const *>(DbRegistry::database(kDb).driver()->handle().constData());
    QElapsedTimer t;
    t.start();
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h, kRawSelect.constData(), -1, &st, nullptr);
    const int cols = sqlite3_column_count(st);
    long long cells = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int i = 0; i < cols; ++i)
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_NULL: break;
            case SQLITE_TEXT:
                cells += sqlite3_column_text(st, i) != nullptr && sqlite3_column_bytes(st, i) > 0;
                break;
            default: cells += sqlite3_column_double(st, i) != 0; break;
            }
    sqlite3_finalize(st);
    static volatile long long sink;
    sink = cells;
    return t.nsecsElapsed() / 1e6;
}

// Bytes the allocator has handed out and not had back, and the resident memory.
qint64 heapInUse() { return qint64(mallinfo2().uordblks) + qint64(mallinfo2().hblkhd); }

qint64 residentBytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return f.readAll().split(' ').value(1).toLongLong() * 4096;
}

// The register opened on the building, painted, closed and deleted `times` times
// after a few warming ones; prints the growth per open of the heap in use and of
// the resident memory.
void reopenGrowth(int times)
{
    const auto once = [] {
        std::unique_ptr<TEdificeForm> form = bench::openRegisterOnBuilding();
        form->grab();
        form->close();
        form.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    };
    for (int i = 0; i < 5; ++i)
        once();
    const qint64 heap = heapInUse(), rss = residentBytes();
    for (int i = 0; i < times; ++i)
        once();
    std::printf("register opened and closed %d times (after 5): heap in use %+.1f kB, resident %+.1f kB per open\n",
                times, double(heapInUse() - heap) / 1024 / times, double(residentBytes() - rss) / 1024 / times);
    // What the allocator keeps free but mapped shows as resident; given back, the rest is what grew.
    malloc_trim(0);
    std::printf("resident after the allocator gave back its free memory: %+.1f kB per open\n",
                double(residentBytes() - rss) / 1024 / times);
}

} // namespace

int main(int argc, char **argv)
{
    bench::WindowBench start(argc, argv, kDb, createData);
    const int reopens = qEnvironmentVariableIsSet("BENCH_REOPENS") ? qEnvironmentVariableIntValue("BENCH_REOPENS") : 30;
    if (start.app.arguments().contains(QStringLiteral("--reopen-only"))) {
        reopenGrowth(reopens);
        DbRegistry::close(kDb);
        return 0;
    }

    double raw = rawSqliteMs();
    raw = std::min(raw, rawSqliteMs()); // the page cache warm, as for the register

    double openMs = 0, firstPaintMs = 0, scrollMs = 0;
    int rooms = 0, pages = 0;
    {
        std::unique_ptr<TEdificeForm> form = bench::openRegisterOnBuilding();
        QElapsedTimer t;
        t.start();
        form->RadioButton2->click(); // the rooms mode: the building's rooms are read and laid out
        openMs = t.nsecsElapsed() / 1e6;
        QPixmap screen(form->DBGrid1->size());
        form->DBGrid1->render(&screen);
        firstPaintMs = t.nsecsElapsed() / 1e6;

        QScrollBar *bar = form->DBGrid1->verticalScrollBar();
        QElapsedTimer s;
        s.start();
        for (int v = 0;; v += std::max(1, bar->pageStep())) {
            bar->setValue(std::min(v, bar->maximum()));
            form->DBGrid1->render(&screen);
            ++pages;
            if (v >= bar->maximum())
                break;
        }
        scrollMs = s.nsecsElapsed() / 1e6;
        rooms = form->Query->recordCount();
    }

    // The mode click to the grid's first paint on a register window opened anew for
    // each round (untimed), paired with the raw read of the same rooms.
    std::unique_ptr<TEdificeForm> form;
    QPixmap screen;
    const auto prepare = [&] {
        form.reset();
        form = bench::openRegisterOnBuilding();
        screen = QPixmap(form->DBGrid1->size());
    };
    const auto clickToPaint = [&] {
        form->RadioButton2->click();
        form->DBGrid1->render(&screen);
    };
    bench::comparePaired("register rooms mode, click to first paint / raw sqlite3 read of the rooms", clickToPaint,
                         [] { rawSqliteMs(); }, "1.2 or less", prepare);
    form.reset();
    std::printf("rooms in the grid: %d\n", rooms);
    std::printf("raw sqlite3 read: %.1f ms\n", raw);
    std::printf("register rooms mode open: %.1f ms (ratio to raw sqlite3: %.1f)\n", openMs, openMs / raw);
    std::printf("time to first paint: %.1f ms\n", firstPaintMs);
    std::printf("scrolled end to end: %d pages in %.1f ms\n", pages, scrollMs);
    reopenGrowth(reopens);
    DbRegistry::close(kDb);
    return 0;
}
