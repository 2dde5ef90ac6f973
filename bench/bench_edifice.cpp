// The property register opened on a building of 10,000 rooms and its room grid
// scrolled end to end offscreen, a page at a time with every page painted; the
// statement the register's rooms mode runs read through raw sqlite3 calls, each
// cell read once (the faster of two readers). Prints the time to the first painted
// page and the ratio of the register's open to the raw read; then the rooms mode
// clicked on a fresh register window each round, until the grid's cells have had
// their first paint event, paired round by round with the raw read of the same
// statement; with VELMORA_BENCH_PG (or VELMORA_TEST_PG) naming a server, the same
// pairs on PostgreSQL against libpq (PQexecParams, then every cell's PQgetvalue).
// Last, the register opened and closed again and again, with what the heap and the
// resident memory grew by each time (`--reopen-only` runs that part alone, for a
// heap profiler).
//
// `--one-round` (with `--pg` for the server) runs one window round and one raw
// round after a warming pair, each alone under callgrind's collection:
//   valgrind --tool=callgrind --collect-atstart=no bench_edifice --one-round
// leaves the window's dump (.1) and the raw read's (.2; on SQLite .2 by the
// sqlite3_column_* calls and .3 by sqlite3_value_*, the reference the smaller).
// With PERF_ROUNDS=N, `--one-round` runs N window rounds instead (N raw rounds
// with `--raw`), for a sampling profiler (bench::profiledRounds).
// `--screenshot=DIR` (with `--pg` for the server) writes the register as the rooms
// mode first paints it, as DIR/register-rooms.png, and its grid's columns (place,
// width, total) as DIR/register-rooms-columns.txt.
#include "BenchSupport.h"
#include "WindowBench.h"
#include "EdificeFormUnit.h"
#include "KQGlobalUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "KQTreeViewUnit.h"
#include "PgSupport.h"
#include "SchemaUnit.h"
#include "SqliteSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QPixmap>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTreeWidgetItemIterator>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <malloc.h>
#include <memory>
#include <optional>
#include <sqlite3.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define BENCH_CALLGRIND 1
#endif

using namespace velmora;

namespace {

constexpr int kRooms = 10000;
const QString kDb = QString::fromLatin1(kMainDatabaseName);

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

// The statement the register's room grid last opened, with '?' for its parameters, and their values.
struct RoomStatement {
    QString text;
    QList<QByteArray> values; // as text, as the window binds the region number
};

RoomStatement roomStatementOf(TKQQuery *rooms)
{
    RoomStatement s;
    QStringList names;
    s.text = SqlQuery::parseParams(rooms->sqlText(), &names);
    for (const QString &n : names)
        s.values << rooms->param(n).toString().toUtf8();
    return s;
}

// What a raw read saw: its rows and how many cells held something.
struct RawRead {
    int rows = 0, columns = 0;
    long long cells = 0;
};

// How the raw read takes a SQLite cell: by the sqlite3_column_* calls, or by the
// cell's sqlite3_value and its functions (one checked call a cell, as the dataset
// reads). The reference is the faster of the two.
enum class SqliteCells { Columns, Values };
SqliteCells g_sqliteCells = SqliteCells::Values;

// The statement stepped through by hand on the window's own connection, each cell read once.
template <SqliteCells How>
RawRead rawSqlite(const RoomStatement &s)
{
    sqlite3 *h = sqliteHandle(DbRegistry::database(kDb));
    const QByteArray text = s.text.toUtf8();
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h, text.constData(), int(text.size()), &st, nullptr);
    for (int i = 0; i < s.values.size(); ++i)
        sqlite3_bind_text(st, i + 1, s.values[i].constData(), int(s.values[i].size()), SQLITE_STATIC);
    RawRead r;
    r.columns = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++r.rows;
        for (int i = 0; i < r.columns; ++i)
            if constexpr (How == SqliteCells::Columns) {
                switch (sqlite3_column_type(st, i)) {
                case SQLITE_NULL: break;
                case SQLITE_INTEGER: r.cells += sqlite3_column_int64(st, i) != 0; break;
                case SQLITE_FLOAT: r.cells += sqlite3_column_double(st, i) != 0; break;
                default: r.cells += sqlite3_column_text(st, i) != nullptr && sqlite3_column_bytes(st, i) > 0; break;
                }
            } else {
                sqlite3_value *v = sqlite3_column_value(st, i);
                switch (sqlite3_value_type(v)) {
                case SQLITE_NULL: break;
                case SQLITE_INTEGER: r.cells += sqlite3_value_int64(v) != 0; break;
                case SQLITE_FLOAT: r.cells += sqlite3_value_double(v) != 0; break;
                default: r.cells += sqlite3_value_text(v) != nullptr && sqlite3_value_bytes(v) > 0; break;
                }
            }
    }
    sqlite3_finalize(st);
    return r;
}

// The statement run through libpq on the window's own connection, each cell read once.
RawRead rawLibpq(const RoomStatement &s)
{
    PGconn *c = pgHandle(DbRegistry::database(kDb));
    std::vector<const char *> values;
    for (const QByteArray &v : s.values)
        values.push_back(v.constData());
    PGresult *res = PQexecParams(c, numberedParams(s.text).constData(), int(values.size()), nullptr, values.data(),
                                 nullptr, nullptr, 0);
    RawRead r;
    r.rows = PQntuples(res);
    r.columns = PQnfields(res);
    for (int i = 0; i < r.rows; ++i)
        for (int k = 0; k < r.columns; ++k)
            r.cells += !PQgetisnull(res, i, k) && PQgetvalue(res, i, k)[0] != 0 && PQgetlength(res, i, k) > 0;
    PQclear(res);
    return r;
}

RawRead rawRead(const RoomStatement &s)
{
    const RawRead r = DbRegistry::dialect(kDb).backend() != Backend::SQLite ? rawLibpq(s)
                      : g_sqliteCells == SqliteCells::Columns         ? rawSqlite<SqliteCells::Columns>(s)
                                                                      : rawSqlite<SqliteCells::Values>(s);
    benchmark::DoNotOptimize(r.cells);
    return r;
}

// Counts the paint events a widget receives and the size it had at the first.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget *w) : m_w(w) { w->installEventFilter(this); }
    ~PaintWatch() override { m_w->removeEventFilter(this); }

    // Runs the event loop until the widget has been painted; gives up after ten seconds.
    void await()
    {
        QElapsedTimer guard;
        guard.start();
        while (paints == 0) {
            QApplication::processEvents();
            if (guard.elapsed() > 10000) {
                std::fprintf(stderr, "the grid was never painted\n");
                std::exit(1);
            }
        }
    }

    int paints = 0;
    QSize firstSize;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && paints++ == 0)
            firstSize = m_w->size();
        return false;
    }

private:
    QWidget *m_w;
};

// The rooms mode clicked, then the event loop run as after a real click, until the
// grid's cells have been painted on screen.
void clickToFirstPaint(TEdificeForm &form)
{
    PaintWatch watch(form.DBGrid1->viewport());
    form.RadioButton2->click();
    watch.await();
}

// The window's round and the raw read of its statement, checked to read the same rows.
struct ModeClickRounds {
    std::unique_ptr<TEdificeForm> form;
    RoomStatement statement;

    ModeClickRounds()
    {
        prepare();
        PaintWatch watch(form->DBGrid1->viewport());
        form->RadioButton2->click();
        watch.await();
        statement = roomStatementOf(form->Query);
        if (DbRegistry::dialect(kDb).backend() == Backend::SQLite) {
            const auto fastest = [&](auto read) {
                return std::min({bench::millisecondsOf([&] { read(statement); }), bench::millisecondsOf([&] { read(statement); }),
                                 bench::millisecondsOf([&] { read(statement); })});
            };
            const double columns = fastest(rawSqlite<SqliteCells::Columns>);
            const double values = fastest(rawSqlite<SqliteCells::Values>);
            g_sqliteCells = columns < values ? SqliteCells::Columns : SqliteCells::Values;
            std::printf("SQLite reference: %s (%.1f ms against %.1f ms)\n",
                        columns < values ? "sqlite3_column_*" : "sqlite3_value_*", std::min(columns, values),
                        std::max(columns, values));
        }
        const RawRead raw = rawRead(statement);
        const int shown = form->DBGrid1->viewport()->height() / std::max(1, form->DBGrid1->rowHeight(0));
        std::printf("%s: the window read %d rows of %d fields and painted %dx%d pixels (%d rows); "
                    "the raw read %d rows of %d columns\n",
                    DbRegistry::dialect(kDb).backend() == Backend::SQLite ? "SQLite" : "PostgreSQL",
                    form->Query->recordCount(), form->Query->fieldCount(), watch.firstSize.width(),
                    watch.firstSize.height(), shown, raw.rows, raw.columns);
        if (raw.rows != form->Query->recordCount() || raw.rows != kRooms || shown < 10) {
            std::fprintf(stderr, "the window and the raw read do not read the same rooms\n");
            std::exit(1);
        }
    }
    void prepare()
    {
        form.reset();
        form = bench::openRegisterOnBuilding();
    }
    void window() { clickToFirstPaint(*form); }
    void raw() { rawRead(statement); }
};

void compareModeClick(const char *what)
{
    ModeClickRounds rounds;
    bench::comparePaired(what, [&] { rounds.window(); }, [&] { rounds.raw(); }, "1.2 or less", [&] { rounds.prepare(); });
}

// One window round and one raw round, each alone in callgrind's collection, after a warming pair.
void oneRoundEach()
{
    ModeClickRounds rounds;
    rounds.prepare();
    rounds.window();
    rounds.raw();
    rounds.prepare();
#ifdef BENCH_CALLGRIND
    CALLGRIND_TOGGLE_COLLECT;
    rounds.window();
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_DUMP_STATS_AT("window round");
    // On SQLite each raw reader alone: the reference is the one of fewer instructions.
    for (const SqliteCells cells : {SqliteCells::Columns, SqliteCells::Values}) {
        g_sqliteCells = cells;
        CALLGRIND_TOGGLE_COLLECT;
        rounds.raw();
        CALLGRIND_TOGGLE_COLLECT;
        if (DbRegistry::dialect(kDb).backend() != Backend::SQLite) {
            CALLGRIND_DUMP_STATS_AT("raw round (libpq)");
            break;
        }
        CALLGRIND_DUMP_STATS_AT(cells == SqliteCells::Columns ? "raw round (sqlite3_column_*)" : "raw round (sqlite3_value_*)");
    }
#else
    rounds.window();
    rounds.raw();
    std::printf("built without valgrind/callgrind.h: no dumps\n");
#endif
}

// The register as the rooms mode first paints it, into dir.
void screenshot(const QString &dir)
{
    ModeClickRounds rounds;
    rounds.prepare();
    rounds.window();
    const QString path = QDir(dir).filePath(QStringLiteral("register-rooms.png"));
    std::printf("%s %s\n", qPrintable(path), rounds.form->grab().save(path) ? "written" : "not written");
    // What the picture does not show: every column's place, width and total.
    QFile columns(QDir(dir).filePath(QStringLiteral("register-rooms-columns.txt")));
    if (!columns.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    const TKQNDBGrid *grid = rounds.form->DBGrid1;
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        const QString name = grid->fieldOfColumn(c)->fieldName();
        columns.write(QStringLiteral("%1 %2 at %3 width %4%5 total '%6'\n")
                          .arg(c)
                          .arg(name)
                          .arg(grid->horizontalHeader()->visualIndex(c))
                          .arg(grid->columnWidth(c))
                          .arg(grid->isColumnHidden(c) ? QStringLiteral(" hidden") : QString())
                          .arg(grid->FooterText(name))
                          .toUtf8());
    }
}

// The same building on the PostgreSQL server `connText` names, in a scratch database
// opened in place of the SQLite one.
ConnectionParams openPostgresBuilding(const QString &connText)
{
    DbRegistry::close(kDb);
    const ConnectionParams conn = bench::openScratchPostgres(kDb, connText, QStringLiteral("velmora_bench_edifice"));
    createData();
    runSql(kDb, "ANALYZE");
    return conn;
}

QString postgresServer()
{
    return qEnvironmentVariable("VELMORA_BENCH_PG", qEnvironmentVariable("VELMORA_TEST_PG"));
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
    const QStringList args = start.app.arguments();
    const int reopens = qEnvironmentVariableIsSet("BENCH_REOPENS") ? qEnvironmentVariableIntValue("BENCH_REOPENS") : 30;
    if (args.contains(QStringLiteral("--reopen-only"))) {
        reopenGrowth(reopens);
        DbRegistry::close(kDb);
        return 0;
    }
    const QString shots = args.filter(QStringLiteral("--screenshot=")).value(0).section(QLatin1Char('='), 1);
    if (args.contains(QStringLiteral("--one-round")) || !shots.isEmpty()) {
        std::optional<ConnectionParams> pg;
        if (args.contains(QStringLiteral("--pg"))) {
            if (postgresServer().isEmpty()) {
                std::fprintf(stderr, "--pg: set VELMORA_BENCH_PG to a libpq connection string\n");
                return 1;
            }
            pg = openPostgresBuilding(postgresServer());
        }
        if (const int n = qEnvironmentVariableIntValue("PERF_ROUNDS"); n > 0 && shots.isEmpty()) {
            ModeClickRounds rounds;
            const bool raw = args.contains(QStringLiteral("--raw"));
            bench::profiledRounds(raw ? "raw read" : "mode click", n, [&] { rounds.prepare(); },
                                  [&] { raw ? rounds.raw() : rounds.window(); });
        } else if (shots.isEmpty())
            oneRoundEach();
        else
            screenshot(shots);
        DbRegistry::close(kDb);
        if (pg)
            DatabaseAdmin::drop(*pg);
        return 0;
    }

    double openMs = 0, firstPaintMs = 0, scrollMs = 0, raw = 0;
    int rooms = 0, pages = 0;
    {
        std::unique_ptr<TEdificeForm> form = bench::openRegisterOnBuilding();
        PaintWatch watch(form->DBGrid1->viewport());
        QElapsedTimer t;
        t.start();
        form->RadioButton2->click(); // the rooms mode: the building's rooms are read and laid out
        openMs = t.nsecsElapsed() / 1e6;
        watch.await();
        firstPaintMs = t.nsecsElapsed() / 1e6;
        const RoomStatement statement = roomStatementOf(form->Query);
        raw = bench::millisecondsOf([&] { rawRead(statement); });
        raw = std::min(raw, bench::millisecondsOf([&] { rawRead(statement); })); // the page cache warm, as for the register

        QPixmap screen(form->DBGrid1->size());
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
    compareModeClick("SQLite register rooms mode, click to first paint / raw sqlite3 read of its statement");
    std::printf("rooms in the grid: %d\n", rooms);
    std::printf("raw sqlite3 read: %.1f ms\n", raw);
    std::printf("register rooms mode open: %.1f ms (ratio to raw sqlite3: %.2f)\n", openMs, openMs / raw);
    std::printf("time to first paint: %.1f ms\n", firstPaintMs);
    std::printf("scrolled end to end: %d pages in %.1f ms\n", pages, scrollMs);
    reopenGrowth(reopens);

    if (postgresServer().isEmpty()) {
        std::printf("PostgreSQL: set VELMORA_BENCH_PG to a libpq connection string for its ratio\n");
        DbRegistry::close(kDb);
        return 0;
    }
    const ConnectionParams pg = openPostgresBuilding(postgresServer());
    compareModeClick("PostgreSQL register rooms mode, click to first paint / libpq read of its statement");
    DbRegistry::close(kDb);
    DatabaseAdmin::drop(pg);
    return 0;
}
