// Eight workstations saving one record at the same moment: a template's content,
// the designer's second save (title and content), an employee slot and a room slot.
// Each workstation is a thread with its own connection; it reads the record, counts
// its number one up and saves over what it read, and after a refusal reads again.
// Printed per record kind and backend: saves, refusals, lost updates (saves that the
// stored count does not show) and false refusals (refused while the record still
// held what was read). BENCH_SECONDS gives the run of each kind (30 s unless set);
// VELMORA_TEST_PG (a libpq connection string) adds PostgreSQL.
#include "BenchSupport.h"
#include "DbError.h"
#include "PrintTemplateStore.h"
#include "SlotLayout.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

using namespace velmora;
namespace PT = PrintTemplates;

namespace {

constexpr int kWorkstations = 8;
const QString kTable = QStringLiteral("SYS_PRINT_ROOM_TABLE");
const QString kKey = QStringLiteral("EditRoomForm");
const QString kId = QStringLiteral("BX261227080000");

// One record kind: what a workstation reads (the count and what the save goes over),
// and its save of count + 1 over that; false when the save was refused as stale.
struct Kind {
    const char *name;
    std::function<void(const QString &db)> seed;
    std::function<int(const QString &db, QVariantMap &asRead)> read;
    std::function<bool(const QString &db, const QVariantMap &asRead, int next)> save;
};

// The count after the first ':' of a title or a content.
int countOf(const QString &text)
{
    int n = 0;
    for (qsizetype i = text.indexOf(QLatin1Char(':')) + 1; i > 0 && i < text.size() && text.at(i).isDigit(); ++i)
        n = n * 10 + text.at(i).digitValue();
    return n;
}
QByteArray contentOf(int n) { return QByteArray("template:") + QByteArray::number(n) + QByteArray(2000, 'x'); }

bool refusedAsStale(const std::function<void()> &save)
{
    try {
        save();
        return true;
    } catch (const DbError &e) {
        if (e.kind() == DbError::Kind::ChangedByOther)
            return false;
        throw;
    }
}

Kind slotKind(const char *name, const QString &table, int slot, const QString &column)
{
    auto row = [column, slot](const QString &caption) {
        return TSlotSettingsRow{.FieldName = column, .DisplayName = caption, .FieldType = QStringLiteral("String"),
                                .FindType = QStringLiteral("T"), .OrderType = QStringLiteral("否"), .FieldWidth = 50,
                                .DisplayWidth = 20, .Order = slot};
    };
    return {name,
            [=](const QString &db) {
                const TSlotSettingsRow r = row(QStringLiteral("名:0"));
                runSql(db, QStringLiteral("INSERT INTO ") + table +
                               QStringLiteral(" (FIELD_NAME, FIELD_DISPLAY_NAME, FIELD_TYPE, FIELD_FIND_TYPE, FIELD_WIDTH, "
                                              "FIELD_DISPLAY_WIDTH, FIELD_ORDER_TYPE, FIELD_ORDER) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                       {r.FieldName, r.DisplayName, r.FieldType, r.FindType, r.FieldWidth, r.DisplayWidth, r.OrderType, r.Order});
            },
            [=](const QString &db, QVariantMap &asRead) {
                asRead = ReadSlotRow(db, table, slot);
                return countOf(asRead.value(QStringLiteral("FIELD_DISPLAY_NAME")).toString());
            },
            [=](const QString &db, const QVariantMap &asRead, int next) {
                const TSlotWriteResult r =
                    WriteSlotSettings(db, table, column, row(QStringLiteral("名:%1").arg(next)), asRead, {});
                if (r == TSlotWriteResult::Failed)
                    throw DbError(QStringLiteral("slot write failed"));
                return r == TSlotWriteResult::Written;
            }};
}

QList<Kind> kinds()
{
    auto seedTemplate = [](const QString &db) {
        PT::add(db, kTable, {kKey, QStringLiteral("标题:0"), QStringLiteral("M"), kId}, contentOf(0));
    };
    auto readContent = [](const QString &db, QVariantMap &asRead) {
        const QByteArray c = PT::readContent(db, kTable, kId).value_or(QByteArray());
        asRead.insert(QStringLiteral("content"), c);
        return countOf(QString::fromLatin1(c.left(40)));
    };
    return {
        {"template content", seedTemplate, readContent,
         [](const QString &db, const QVariantMap &asRead, int next) {
             return refusedAsStale([&] {
                 PT::saveContent(db, kTable, kId, contentOf(next), asRead.value(QStringLiteral("content")).toByteArray());
             });
         }},
        {"designer's second save", seedTemplate,
         [readContent](const QString &db, QVariantMap &asRead) {
             // Title and content as one save left them: read again when a save came between.
             for (;;) {
                 const QString title = PT::list(db, kKey).value(0).PrintName;
                 asRead.insert(QStringLiteral("title"), title);
                 const int n = readContent(db, asRead);
                 if (countOf(title) == n)
                     return n;
             }
         },
         [](const QString &db, const QVariantMap &asRead, int next) {
             return refusedAsStale([&] {
                 PT::replace(db, kTable, {kKey, QStringLiteral("标题:%1").arg(next), QStringLiteral("M"), kId},
                             asRead.value(QStringLiteral("title")).toString(), contentOf(next),
                             asRead.value(QStringLiteral("content")).toByteArray());
             });
         }},
        slotKind("employee slots", QStringLiteral("SYS_EMPLOYEE_FIELD_TABLE"), 6, QStringLiteral("EMPLOYEE_TEXT_FIELD3")),
        slotKind("room slots", QStringLiteral("SYS_ROOM_FIELD_TABLE"), 5, QStringLiteral("ROOM_TEXT_FIELD1")),
    };
}

struct Tally {
    std::atomic<long> saves{0}, refusals{0}, falseRefusals{0}, errors{0};
};

void runKind(const Kind &kind, const ConnectionParams &conn, int seconds, const char *backend)
{
    const QString main = QString::fromLatin1(kMainDatabaseName);
    for (const QString &sql : schema::creationStatements(DbRegistry::dialect(main)))
        runSql(main, sql);
    kind.seed(main);
    QVariantMap ignored;
    const int first = kind.read(main, ignored);

    Tally t;
    std::mutex registry; // connections are opened and closed one at a time
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int w = 0; w < kWorkstations; ++w)
        threads.emplace_back([&, w] {
            const QString db = QStringLiteral("WORKSTATION_%1").arg(w);
            {
                std::lock_guard lock(registry);
                DbRegistry::open(db, conn);
            }
            ++ready;
            while (!go)
                std::this_thread::yield();
            QDeadlineTimer end(seconds * 1000);
            while (!end.hasExpired()) {
                try {
                    QVariantMap asRead;
                    const int n = kind.read(db, asRead);
                    if (kind.save(db, asRead, n + 1)) {
                        ++t.saves;
                        continue;
                    }
                    ++t.refusals;
                    QVariantMap now;
                    if (kind.read(db, now) == n)
                        ++t.falseRefusals; // nobody had saved since this one read
                } catch (const std::exception &) {
                    ++t.errors; // a busy database or a deadlock: tried again
                }
            }
            std::lock_guard lock(registry);
            DbRegistry::close(db);
        });
    while (ready < kWorkstations)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    go = true;
    for (std::thread &th : threads)
        th.join();
    const int last = kind.read(main, ignored);
    const long lost = t.saves - (last - first);
    std::printf("%-10s %-24s saves %7ld  refused %7ld  lost updates %6ld  false refusals %5ld  errors %5ld\n", backend,
                kind.name, t.saves.load(), t.refusals.load(), lost, t.falseRefusals.load(), t.errors.load());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = qEnvironmentVariableIsSet("BENCH_SECONDS") ? qEnvironmentVariableIntValue("BENCH_SECONDS") : 30;
    std::printf("%d workstations, %d s per record kind\n", kWorkstations, seconds);
    const QString main = QString::fromLatin1(kMainDatabaseName);
    for (const Kind &kind : kinds()) {
        QTemporaryDir dir;
        ConnectionParams lite;
        lite.backend = Backend::SQLite;
        lite.filePath = dir.filePath(QStringLiteral("bench.sqlite"));
        lite.mustExist = false;
        DbRegistry::open(main, lite);
        lite.mustExist = true;
        runKind(kind, lite, seconds, "SQLite");
        DbRegistry::close(main);

        const QString pg = qEnvironmentVariable("VELMORA_TEST_PG");
        if (pg.isEmpty())
            continue;
        const ConnectionParams conn = bench::openScratchPostgres(main, pg, QStringLiteral("velmora_bench_stale"));
        runKind(kind, conn, seconds, "PostgreSQL");
        DbRegistry::close(main);
        DatabaseAdmin::drop(conn);
    }
    return 0;
}
