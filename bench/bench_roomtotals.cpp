// A million receipts over 10,000 rooms. After one receipt the room's totals are
// recomputed from its stored receipts in the receipt's transaction: that stays
// constant-time in the number of rooms (the receipts are keyed by room first), so
// the same write is timed over 1,000 and over 10,000 rooms of 100 receipts each and
// the ratio printed. Then every room's totals are recomputed at once: the grouped
// exact sums read through the dataset, and the room-by-room totals of the windows,
// each against the same aggregate (SQLite's own SUM) in the sqlite3 shell. The
// single receipts run at the program's own connection settings, each paired with
// the same insert and totals update through prepared sqlite3 statements.
#include "BenchSupport.h"
#include "RoomTotalsUnit.h"
#include "SchemaUnit.h"
#include "SqlQuery.h"
#include "SqliteSupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>

using namespace velmora;
using namespace velmora::bench;

namespace {

constexpr int kPerRoom = 100;
constexpr int kWrites = 400; // single receipts timed per database

QString roomId(int i) { return QStringLiteral("O%1").arg(i, 8, 10, QLatin1Char('0')); }

// The room and receipt tables of the schema, filled straight through sqlite3.
void createRooms(const QString &db, int rooms)
{
    const Dialect &d = DbRegistry::dialect(db);
    for (const char *t : {"KQ_ROOM_TABLE", "KQ_ROOM_PAY_MONEY_TABLE"})
        runSql(db, schema::createTableSql(*schema::findTable(QLatin1String(t)), d));
    sqlite3 *h = sqliteHandle(DbRegistry::database(db));
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *room = nullptr, *pay = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO KQ_ROOM_TABLE (REGION_RECORD_ID, ROOM_RECORD_ID, REAL_ROOM_SUM_MONEY) VALUES ('001', ?, ?)",
                       -1, &room, nullptr);
    sqlite3_prepare_v2(h, "INSERT INTO KQ_ROOM_PAY_MONEY_TABLE (ROOM_RECORD_ID, PAY_RECORD_ID, PAY_TYPE, PAY_ROOM_MONEY) "
                          "VALUES (?, ?, ?, ?)",
                       -1, &pay, nullptr);
    const QByteArray kinds[] = {QStringLiteral("首付款").toUtf8(), QStringLiteral("按揭付款").toUtf8()};
    quint64 seed = 88172645463325252ull;
    for (int r = 0; r < rooms; ++r) {
        const QByteArray id = roomId(r).toUtf8();
        sqlite3_bind_text(room, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(room, 2, "900000.00", -1, SQLITE_STATIC);
        sqlite3_step(room);
        sqlite3_reset(room);
        for (int k = 0; k < kPerRoom; ++k) {
            seed ^= seed << 13;
            seed ^= seed >> 7;
            seed ^= seed << 17;
            const QByteArray payId = QStringLiteral("R%1").arg(k, 4, 10, QLatin1Char('0')).toUtf8();
            const QByteArray money = Decimal::raw(qint64(seed >> 20) % 1000000 + 1, 2).toString().toUtf8();
            sqlite3_bind_text(pay, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(pay, 2, payId.constData(), int(payId.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(pay, 3, kinds[k % 2].constData(), int(kinds[k % 2].size()), SQLITE_STATIC);
            sqlite3_bind_text(pay, 4, money.constData(), int(money.size()), SQLITE_TRANSIENT);
            sqlite3_step(pay);
            sqlite3_reset(pay);
        }
    }
    sqlite3_finalize(room);
    sqlite3_finalize(pay);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
}

// One receipt and its room's totals in one transaction, as a window writes it
// (`write`), or the room's totals alone; the time in microseconds.
double singleReceipt(const QString &db, int rooms, int i, bool write)
{
    static const TotalsTarget totals = ReceiptRoomTotals(nullptr);
    const QString room = roomId(int((quint64(i) * 2654435761u) % quint64(rooms)));
    return 1000 * millisecondsOf([&] {
        if (!write) {
            benchmark::DoNotOptimize(totals.Totals(db, {room}));
            return;
        }
        WriteWithTotals(db, {totals}, {{room}}, [&] {
            runSql(db, QStringLiteral("INSERT INTO KQ_ROOM_PAY_MONEY_TABLE (ROOM_RECORD_ID, PAY_RECORD_ID, PAY_TYPE, "
                                      "PAY_ROOM_MONEY) VALUES (?, ?, ?, 10.01)"),
                   {room, QStringLiteral("B%1").arg(i), QStringLiteral("按揭付款")});
        });
    });
}

// The reference of one receipt: the same insert and the room's totals summed and
// written by one UPDATE, in one transaction through prepared sqlite3 statements.
double singleReceiptRaw(const QString &db, int rooms, int i)
{
    sqlite3 *h = sqliteHandle(DbRegistry::database(db));
    static sqlite3 *prepared = nullptr;
    static sqlite3_stmt *insert = nullptr, *update = nullptr;
    if (prepared != h) {
        sqlite3_finalize(insert);
        sqlite3_finalize(update);
        sqlite3_prepare_v2(h, "INSERT INTO KQ_ROOM_PAY_MONEY_TABLE (ROOM_RECORD_ID, PAY_RECORD_ID, PAY_TYPE, PAY_ROOM_MONEY) "
                              "VALUES (?, ?, ?, 10.01)", -1, &insert, nullptr);
        sqlite3_prepare_v2(h, "UPDATE KQ_ROOM_TABLE SET ROOM_PAY_MONEY = (SELECT DECIMAL_SUM(PAY_ROOM_MONEY) FROM "
                              "KQ_ROOM_PAY_MONEY_TABLE WHERE ROOM_RECORD_ID = ?1), ROOM_OWE_MONEY = REAL_ROOM_SUM_MONEY - (SELECT "
                              "DECIMAL_SUM(PAY_ROOM_MONEY) FROM KQ_ROOM_PAY_MONEY_TABLE WHERE ROOM_RECORD_ID = ?1), "
                              "ROOM_FIRST_PAY_MONEY = (SELECT "
                              "DECIMAL_SUM(CASE WHEN PAY_TYPE = '首付款' THEN PAY_ROOM_MONEY END) FROM "
                              "KQ_ROOM_PAY_MONEY_TABLE WHERE ROOM_RECORD_ID = ?1) WHERE ROOM_RECORD_ID = ?1",
                           -1, &update, nullptr);
        prepared = h;
    }
    const QByteArray room = roomId(int((quint64(i) * 2654435761u) % quint64(rooms))).toUtf8();
    const QByteArray pay = QStringLiteral("C%1").arg(i).toUtf8();
    const QByteArray kind = QStringLiteral("按揭付款").toUtf8();
    return 1000 * millisecondsOf([&] {
        sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_text(insert, 1, room.constData(), int(room.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, pay.constData(), int(pay.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 3, kind.constData(), int(kind.size()), SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
        sqlite3_bind_text(update, 1, room.constData(), int(room.size()), SQLITE_STATIC);
        sqlite3_step(update);
        sqlite3_reset(update);
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    });
}

QString groupedSql(const QString &paid, const QString &first)
{
    return QStringLiteral("SELECT ROOM_RECORD_ID, %1 AS PAID, %2 AS FIRST_PAID FROM KQ_ROOM_PAY_MONEY_TABLE "
                          "GROUP BY ROOM_RECORD_ID ORDER BY ROOM_RECORD_ID")
        .arg(paid, first);
}
const QString kFirstOnly = QStringLiteral("CASE WHEN PAY_TYPE = '首付款' THEN PAY_ROOM_MONEY END");

// Every room's totals as the grouped exact sums, read through the dataset; the rooms summed.
int groupedTotals(const QString &db)
{
    const Dialect &d = DbRegistry::dialect(db);
    SqlQuery q;
    q.setDatabaseName(db);
    q.setSqlText(groupedSql(d.decimalSum(QStringLiteral("PAY_ROOM_MONEY")), d.decimalSum(kFirstOnly)));
    q.open();
    Decimal all;
    for (q.first(); !q.eof(); q.next())
        all += q["PAID"]->asDecimal();
    benchmark::DoNotOptimize(all);
    return q.recordCount();
}

// Every room's totals room by room, through the totals of the windows.
int roomByRoomTotals(const QString &db, int rooms)
{
    const TotalsTarget totals = ReceiptRoomTotals(nullptr);
    for (int r = 0; r < rooms; ++r)
        benchmark::DoNotOptimize(totals.Totals(db, {roomId(r)}));
    return rooms;
}

// The same aggregate in the sqlite3 shell; -1 when the shell does not run.
int shellTotals(const QString &shell, const QString &file)
{
    QProcess p;
    p.start(shell, {file, groupedSql(QStringLiteral("SUM(PAY_ROOM_MONEY)"), QStringLiteral("SUM(") + kFirstOnly + QLatin1Char(')'))});
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return -1;
    return int(p.readAllStandardOutput().count('\n'));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv); // accepts the usual options; the rounds are our own
    const int rounds = qEnvironmentVariableIntValue("BENCH_ROUNDS") > 0 ? qEnvironmentVariableIntValue("BENCH_ROUNDS") : 5;
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));

    // Single receipts over a tenth of the rooms, then over all of them.
    QTemporaryDir smallDir, bigDir;
    const QString small = QStringLiteral("SMALL"), big = QStringLiteral("BIG");
    openScratchSqlite(small, smallDir);
    const QString bigFile = openScratchSqlite(big, bigDir);
    createRooms(small, 1000);
    createRooms(big, 10000);
    // Both databases keep the program's own connection settings (a flush at each commit).
    // In turn on the two databases, so that neither has the warmer start.
    std::vector<double> writeSmall, writeBig, sumSmall, sumBig, rawBig;
    for (int i = 0; i < kWrites; ++i) {
        writeSmall.push_back(singleReceipt(small, 1000, i, true));
        if (i % 2 == 0) {
            writeBig.push_back(singleReceipt(big, 10000, i, true));
            rawBig.push_back(singleReceiptRaw(big, 10000, i));
        } else {
            rawBig.push_back(singleReceiptRaw(big, 10000, i));
            writeBig.push_back(singleReceipt(big, 10000, i, true));
        }
        sumSmall.push_back(singleReceipt(small, 1000, i, false));
        sumBig.push_back(singleReceipt(big, 10000, i, false));
    }
    std::printf("one receipt (medians of %d):                 with its room's totals   the totals alone\n", kWrites);
    std::printf("  1,000 rooms, 100,000 receipts:            %8.1f us            %8.1f us\n", median(writeSmall), median(sumSmall));
    std::printf("  10,000 rooms, 1,000,000 receipts:         %8.1f us            %8.1f us\n", median(writeBig), median(sumBig));
    std::printf("  10,000 rooms / 1,000 rooms:               %8.2f               %8.2f   (constant time: about 1)\n",
                median(writeBig) / median(writeSmall), median(sumBig) / median(sumSmall));
    printPaired("one receipt with its room's totals, 10,000 rooms, the program's connection settings / "
                "the same INSERT and totals UPDATE prepared in sqlite3",
                writeBig, rawBig, "1.5 or less", "us");
    DbRegistry::close(small);

    std::vector<double> grouped, roomByRoom, theirs, ratioGrouped, ratioRooms;
    int groups = 0, shellGroups = -1;
    for (int r = 0; r < rounds; ++r) {
        const double g = millisecondsOf([&] { groups = groupedTotals(big); });
        const double rr = millisecondsOf([&] { roomByRoomTotals(big, 10000); });
        grouped.push_back(g);
        roomByRoom.push_back(rr);
        if (!shell.isEmpty()) {
            const double s = millisecondsOf([&] { shellGroups = shellTotals(shell, bigFile); });
            if (shellGroups >= 0) {
                theirs.push_back(s);
                ratioGrouped.push_back(g / s);
                ratioRooms.push_back(rr / s);
            }
        }
    }
    std::printf("every room's totals recomputed (median of %d rounds):\n", rounds);
    std::printf("  grouped exact sums through the dataset: %.1f ms, %d rooms\n", median(grouped), groups);
    std::printf("  room by room through the windows' totals: %.1f ms\n", median(roomByRoom));
    if (theirs.empty()) {
        std::printf("  sqlite3 shell: not found or failed, no ratio\n");
    } else {
        std::printf("  sqlite3 shell with SUM: %.1f ms, %d rooms\n", median(theirs), shellGroups);
        std::printf("  grouped exact sums / sqlite3 shell SUM = %.2f\n", median(ratioGrouped));
        std::printf("  room by room / sqlite3 shell SUM = %.2f\n", median(ratioRooms));
    }
    benchmark::Shutdown();
    DbRegistry::close(big);
    return groups == 10000 ? 0 : 1;
}
