// The register's 批处理 on a building of 10,000 rooms, as a user runs it: the
// 批处理 button, the six-way choice, then 批量审核 (the status chosen in its
// window) or 批量调价 (+1% in the price window, the question answered), with the
// progress window. Against each, paired round by round in the same run: the same
// updates as one prepared UPDATE per room in one transaction on the same
// connection, through QSqlQuery and through the sqlite3 C API.
#include "BenchSupport.h"
#include "WindowBench.h"
#include "EdificeFormUnit.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "KQQueryUnit.h"
#include "KQTreeViewUnit.h"
#include "MoveRoomPriceFormUnit.h"
#include "Prompt.h"
#include "SelectItemUnit.h"
#include "SelectRoomStatusFormUnit.h"
#include "SqliteSupport.h"
#include "WindowRegistry.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <cstdio>
#include <sqlite3.h>

using namespace velmora;

namespace {

// Sets the seeded rows and so the work of each side; the 10,000 in the printed lines is fixed text
// and does not follow it.
constexpr int kRooms = 10000;
// The name WindowBench opens the scratch database under and the one the reference sides look up,
// so their updates go through the registry's connection of that name.
const QString kDb = QString::fromLatin1(kMainDatabaseName);
// The status every room is seeded with and put back to before each verify round; kPre below is the
// one each side sets.
const QString kOpen = QStringLiteral("SS2007000001");
const QString kPre = QStringLiteral("SS2007000002");

// Runs inside WindowBench's constructor, after the database is opened and before the administrator
// is signed in.
void createData()
{
    bench::seedRegisterBuilding(kDb);
    // seedRegisterBuilding grants only the add, browse and print rights, so the right to verify is
    // added here.
    runSql(kDb, "UPDATE SYS_RIGHT_TABLE SET VERIFY_RIGHT = '是' WHERE USE_ID = 'U01'");
    // One transaction for all the inserts; in SQLite each insert would otherwise be a commit of
    // its own. Room i = 7 becomes record O00000000007, number 10007, client 客户7, and its money is
    // 91.2468 * 8800.00 = 802971.84. The zero padding makes the text order of the record ids the
    // order of i.
    inTransaction(kDb, [&] {
        for (int i = 0; i < kRooms; ++i)
            runSql(kDb, "INSERT INTO KQ_ROOM_TABLE (ROOM_RECORD_ID, REGION_RECORD_ID, ROOM_ID, HOUSE_ADD, HOUSE_ORDER_ID, "
                        "ROOM_STATUS_ID, SELL_AREA, BUILD_AREA, REAL_SELL_PRICE, REAL_ROOM_MONEY, REAL_ROOM_SUM_MONEY, "
                        "ROOM_PAY_MONEY, CLIENT_NAME) "
                        "VALUES (?, '001001', ?, '河畔花园一号楼', '001001', ?, '按建筑面积', 91.2468, 8800.00, 802971.84, "
                        "802971.84, 0, ?)",
                   {QStringLiteral("O%1").arg(i, 11, 10, QLatin1Char('0')), QStringLiteral("%1").arg(10000 + i), kOpen,
                    QStringLiteral("客户%1").arg(i)});
    });
}

// The six-way choice answered with its item `n` (from 1), as a user clicks it and OK.
void chooseNext(int n)
{
    // The answer is stored now and used when the dialog opens, after this function has returned,
    // so n is captured by value.
    DialogRunner::push([n](QDialog *d) {
        auto *f = qobject_cast<TSelectItemForm *>(d);
        if (!f)
            return int(QDialog::Rejected);
        // Items count from 0 in the form and from 1 here: chooseNext(2) clicks item(1).
        f->item(n - 1)->click();
        f->Button_ok->click();
        // The result comes from the form's own handling of the OK click, not from an assumed
        // acceptance.
        return f->result();
    });
}

// Called once before any timing, so the reference sides get their list of rooms for free.
QStringList roomIds()
{
    QStringList ids;
    QSqlQuery q = runSql(kDb, "SELECT ROOM_RECORD_ID FROM KQ_ROOM_TABLE ORDER BY ROOM_RECORD_ID");
    while (q.next())
        ids << q.value(0).toString();
    return ids;
}

// One prepared UPDATE per room in one transaction through the sqlite3 C API: `values`
// bound to the first parameters, the room's id to the last.
void rawUpdates(const char *sql, const std::vector<QByteArray> &values, const std::vector<QByteArray> &ids)
{
    // The handle belongs to the Qt connection; it is borrowed here and must not be closed.
    sqlite3 *h = sqliteHandle(DbRegistry::database(kDb));
    // Without an explicit transaction each UPDATE would commit by itself, and the commits would
    // dominate the time.
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
    for (const QByteArray &id : ids) {
        // sqlite3 numbers parameters from 1. After the inner loop i equals values.size(), so with
        // three values the room's id goes to parameter 4.
        int i = 0;
        for (const QByteArray &v : values) {
            ++i;
            // SQLITE_STATIC makes sqlite3 keep the pointer without copying, so the caller's arrays
            // must stay unchanged until the statement is finalized.
            sqlite3_bind_text(st, i, v.constData(), int(v.size()), SQLITE_STATIC);
        }
        sqlite3_bind_text(st, i + 1, id.constData(), int(id.size()), SQLITE_STATIC);
        // An UPDATE returns no rows, so SQLITE_DONE is its success; a failing room is printed and
        // the loop goes on to the next.
        if (sqlite3_step(st) != SQLITE_DONE)
            std::printf("raw sqlite3 update failed: %s\n", sqlite3_errmsg(h));
        // A stepped statement must be reset before it takes new bindings. The reset keeps the old
        // ones, yet every value is bound again for each room, as the QSqlQuery side does.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
}

// One round of one side alone, for a profiler: valgrind --tool=callgrind
// --collect-atstart=no --toggle-collect='*measuredRound*' bench_batch --one-round=SIDE,
// SIDE one of verify, verify-raw, price, price-raw. The side runs once unmeasured first.
// With PERF_ROUNDS=N the side runs N rounds for a sampling profiler instead
// (bench::profiledRounds).
[[gnu::noinline]] void measuredRound(const std::function<void()> &run) { run(); }

// Returns true when this side was the one asked for and has run, which tells main to stop. With no
// --one-round option `asked` is empty, matches no side, and the full comparison follows.
bool runOneRound(const QString &asked, const QString &side, const std::function<void()> &prepare,
                 const std::function<void()> &run)
{
    if (asked != side)
        return false;
    // An unset or non-numeric PERF_ROUNDS reads as 0 and falls through to the single round.
    if (const int rounds = qEnvironmentVariableIntValue("PERF_ROUNDS"); rounds > 0) {
        bench::profiledRounds(qPrintable(side), rounds, prepare, run);
        return true;
    }
    prepare();
    run();
    // The unmeasured run has already changed the rows, so they are put back before the measured
    // one; this second prepare stays outside measuredRound and is not counted.
    prepare();
    measuredRound(run);
    std::printf("%s: one round\n", qPrintable(side));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    const QString oneRoundOption = QStringLiteral("--one-round=");
    QString oneRound;
    // Read before WindowBench builds the QApplication, which may remove arguments it recognises
    // from argc and argv. For example --one-round=price-raw leaves "price-raw".
    if (argc == 2 && QString::fromLocal8Bit(argv[1]).startsWith(oneRoundOption))
        oneRound = QString::fromLocal8Bit(argv[1]).mid(oneRoundOption.size());
    bench::WindowBench start(argc, argv, kDb, createData);
    // 批处理 follows 增加F5, which needs the room entry window: a stand-in that is never opened here.
    WindowRegistry::add(kEditRoomFormKind, [](QWidget *o) -> QWidget * { return new QDialog(o); });
    const QStringList ids = roomIds();
    // The ids are converted to UTF-8 once, outside the timed rounds; rawUpdates binds pointers
    // into these arrays, so they must outlive each call.
    std::vector<QByteArray> rawIds;
    for (const QString &id : ids)
        rawIds.push_back(id.toUtf8());

    const std::unique_ptr<TEdificeForm> register_ = bench::openRegisterOnBuilding();
    TEdificeForm &form = *register_;
    form.RadioButton2->click();
    ScopedPromptRecorder prompts;
    // Reopens the register's query so that it holds the rows as `prepare` has just written them,
    // and handles the pending events here so that they don't fall into the next timed round.
    const auto reread = [&] {
        form.Query->CloseQuery();
        form.Query->OpenQuery();
        QApplication::processEvents();
    };

    // 批量审核: every room from 待售 to the second status.
    if (!oneRound.startsWith(QLatin1String("price"))) {
        // Runs untimed before every side, the references included, so each starts from rows in the
        // open status with no verifier or date.
        const auto prepare = [&] {
            runSql(kDb, "UPDATE KQ_ROOM_TABLE SET ROOM_STATUS_ID = ?, VERIFY_NAME = NULL, VERIFY_DATE = NULL", {kOpen});
            reread();
        };
        const auto ours = [&] {
            prompts.clear();
            // Drops answers left by an earlier round whose windows did not all open; a leftover
            // would meet the wrong dialog.
            DialogRunner::clear();
            chooseNext(1);
            DialogRunner::push([](QDialog *d) {
                auto *f = qobject_cast<TSelectRoomStatusForm *>(d);
                if (!f)
                    return int(QDialog::Rejected);
                // Stops with the window's query standing on the wanted status, so the position of
                // the cursor is the choice. Acceptance is returned without clicking a button; if
                // the status is missing, the dialog is rejected.
                for (f->Query->first(); !f->Query->eof(); f->Query->next())
                    if (f->Query->fieldByName(QStringLiteral("ROOM_STATUS_ID"))->asString().trimmed() == kPre)
                        return int(QDialog::Accepted);
                return int(QDialog::Rejected);
            });
            form.button_save->click();
            QApplication::processEvents(); // the grid's repaint
        };
        const auto peer = [&] {
            // Read once before the loop, so all the rooms get the same date.
            const QString date = G().ServerDate;
            inTransaction(kDb, [&] {
                QSqlQuery q(DbRegistry::database(kDb));
                q.prepare(QStringLiteral("UPDATE KQ_ROOM_TABLE SET ROOM_STATUS_ID = ?, VERIFY_NAME = ?, VERIFY_DATE = ? "
                                         "WHERE ROOM_RECORD_ID = ?"));
                for (const QString &id : ids) {
                    q.bindValue(0, kPre);
                    q.bindValue(1, G().CurrentUserName);
                    q.bindValue(2, date);
                    q.bindValue(3, id);
                    q.exec();
                }
            });
        };
        const auto raw = [&] {
            rawUpdates("UPDATE KQ_ROOM_TABLE SET ROOM_STATUS_ID = ?, VERIFY_NAME = ?, VERIFY_DATE = ? WHERE ROOM_RECORD_ID = ?",
                       {kPre.toUtf8(), G().CurrentUserName.toUtf8(), G().ServerDate.toUtf8()}, rawIds);
        };
        // The || stops at the first side that matches, so at most one of them runs.
        if (runOneRound(oneRound, QStringLiteral("verify"), prepare, ours)
            || runOneRound(oneRound, QStringLiteral("verify-raw"), prepare, raw))
            return 0;
        // Five pairs unless BENCH_ROUNDS asks for more; compareWithEach first runs each side once
        // untimed.
        bench::compareWithEach(
            ours,
            {{"批量审核 of 10,000 rooms through the register / prepared UPDATE per room in one transaction", peer, "3 or less"},
             {"批量审核 of 10,000 rooms through the register / raw sqlite3 prepared UPDATE per room in one transaction", raw,
              "2 or less"}},
            prepare, bench::pairCount(5));
        // Counts what the last side to run left in the table. With five pairs the last round has
        // index 4, an even one, and ends with the raw side; an even number of pairs ends with the
        // register. The prompts printed beside it are from the register's last run, since only
        // `ours` clears them.
        const int done = GetSQLValueStr(kDb, QStringLiteral("SELECT COUNT(*) FROM KQ_ROOM_TABLE WHERE ROOM_STATUS_ID = ?"),
                                        {kPre})
                             .toInt();
        std::printf("rooms verified by the last round: %d %s\n", done,
                    prompts.texts().isEmpty() ? "" : qPrintable(QStringLiteral(" (") + prompts.texts().join('|') + ')'));
    }

    // 批量调价 +1%: price, room money, total and amount owed of every room.
    {
        // The price must go back each time, or the register's raises would compound: 8800.00
        // becomes 8888.00, and a second 1% would make it 8976.88.
        const auto prepare = [&] {
            runSql(kDb, "UPDATE KQ_ROOM_TABLE SET REAL_SELL_PRICE = 8800.00, REAL_ROOM_MONEY = 802971.84, "
                        "REAL_ROOM_SUM_MONEY = 802971.84, ROOM_OWE_MONEY = NULL");
            reread();
        };
        const auto ours = [&] {
            prompts.clear();
            DialogRunner::clear();
            chooseNext(2);
            DialogRunner::push([&](QDialog *d) {
                auto *f = qobject_cast<TMoveRoomPriceForm *>(d);
                if (!f)
                    return int(QDialog::Rejected);
                f->RadioButton3->click();
                f->EditPercent->setText(QStringLiteral("1"));
                // The answer is set before the OK click because the question comes up while that
                // click is being handled.
                prompts.answer(true);
                f->Button_Ok->click();
                return f->result();
            });
            form.button_save->click();
            QApplication::processEvents();
        };
        // 8800 * 1.01 = 8888.00; 91.2468 * 8888.00 = 810,981.55 (rounded to the cent).
        const auto peer = [&] {
            // The new amounts are written as constants, so this side pays for the updates alone
            // and not for reading or calculating prices.
            inTransaction(kDb, [&] {
                QSqlQuery q(DbRegistry::database(kDb));
                q.prepare(QStringLiteral("UPDATE KQ_ROOM_TABLE SET REAL_SELL_PRICE = ?, REAL_ROOM_MONEY = ?, "
                                         "REAL_ROOM_SUM_MONEY = ?, ROOM_OWE_MONEY = ? WHERE ROOM_RECORD_ID = ?"));
                for (const QString &id : ids) {
                    q.bindValue(0, QStringLiteral("8888.00"));
                    q.bindValue(1, QStringLiteral("810981.55"));
                    q.bindValue(2, QStringLiteral("810981.55"));
                    q.bindValue(3, QStringLiteral("810981.55"));
                    q.bindValue(4, id);
                    q.exec();
                }
            });
        };
        const auto raw = [&] {
            rawUpdates("UPDATE KQ_ROOM_TABLE SET REAL_SELL_PRICE = ?, REAL_ROOM_MONEY = ?, REAL_ROOM_SUM_MONEY = ?, "
                       "ROOM_OWE_MONEY = ? WHERE ROOM_RECORD_ID = ?",
                       {"8888.00", "810981.55", "810981.55", "810981.55"}, rawIds);
        };
        if (runOneRound(oneRound, QStringLiteral("price"), prepare, ours)
            || runOneRound(oneRound, QStringLiteral("price-raw"), prepare, raw))
            return 0;
        bench::compareWithEach(
            ours,
            {{"批量调价 +1% of 10,000 rooms through the register / prepared UPDATE per room in one transaction", peer, "3 or less"},
             {"批量调价 +1% of 10,000 rooms through the register / raw sqlite3 prepared UPDATE per room in one transaction", raw,
              "2 or less"}},
            prepare, bench::pairCount(5));
        // MIN exposes a missed room: a single one left at 8800 would show here instead of 8888.
        std::printf("last round's message: %s; price now %s\n", qPrintable(prompts.texts().join('|')),
                    qPrintable(GetSQLValueStr(kDb, QStringLiteral("SELECT MIN(REAL_SELL_PRICE) FROM KQ_ROOM_TABLE"))));
    }
    // Closed while the scratch directory still exists; WindowBench removes it when main returns.
    DbRegistry::close(kDb);
    return 0;
}
