#pragma once
// What the benches share: a scratch SQLite database and the medians of rounds.
#include "Database.h"
#include "KQGlobalUnit.h"
#include "SchemaUnit.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace velmora::bench {

// A new SQLite database file in dir, opened under name; returns the file's path.
inline QString openScratchSqlite(const QString &name, const QTemporaryDir &dir)
{
    ConnectionParams conn;
    conn.backend = Backend::SQLite;
    conn.filePath = dir.filePath(QStringLiteral("bench.sqlite"));
    conn.mustExist = false;
    DbRegistry::open(name, conn);
    return conn.filePath;
}

// A new database `database` on the PostgreSQL server `connText` names (one left
// from an earlier run is dropped first), opened under name; returns its parameters.
inline ConnectionParams openScratchPostgres(const QString &name, const QString &connText, const QString &database)
{
    ConnectionParams conn = ConnectionParams::fromPgConnString(connText);
    conn.database = database;
    if (DatabaseAdmin::exists(conn))
        DatabaseAdmin::drop(conn);
    DatabaseAdmin::create(conn);
    DbRegistry::open(name, conn);
    return conn;
}

// The whole schema, an administrator U01 with the register's rights, and the
// building 001001 (一号楼) of the project 001 (河畔花园), in the open database `db`.
inline void seedRegisterBuilding(const QString &db)
{
    for (const QString &sql : schema::creationStatements(DbRegistry::dialect(db)))
        runSql(db, sql);
    runSql(db, "INSERT INTO SYS_USER_TABLE (USE_ID, USE_NAME, USE_PASSWORD, SYS_USER) VALUES ('U01', '管理员', '-', '是')");
    runSql(db, "INSERT INTO SYS_RIGHT_TABLE (USE_ID, COMPOSE_ID, PROGRAM_ID, ADD_RIGHT, BROWSE_RIGHT, PRINT_RIGHT) "
               "VALUES ('U01', 1, 1, '是', '是', '是')");
    runSql(db, "INSERT INTO KQ_REGION_TABLE (REGION_RECORD_ID, PRIOR_ID, REGION_NAME, ORDER_ID, REGION_TYPE) "
               "VALUES ('001', 'G001', '河畔花园', 1, '项目')");
    runSql(db, "INSERT INTO KQ_REGION_TABLE (REGION_RECORD_ID, PRIOR_ID, REGION_NAME, ORDER_ID, REGION_TYPE) "
               "VALUES ('001001', '001', '一号楼', 1, '楼宇')");
}

// The windows' benches run on the offscreen platform unless another is asked for.
inline void offscreenByDefault()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The program signed in as the administrator U01 that seedRegisterBuilding stores.
inline void signInSeededAdministrator()
{
    G().CurrentUserID = QStringLiteral("U01");
    G().CurrentUserName = QStringLiteral("管理员");
    G().IsSystemUser = true;
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Wall time of one call, in milliseconds.
template <typename F>
double millisecondsOf(F &&run)
{
    QElapsedTimer t;
    t.start();
    run();
    return double(t.nsecsElapsed()) / 1e6;
}

// For a sampling profiler: `rounds` rounds of one side, `prepare` untimed before
// each; with PERF_CTL naming the control fifo of `perf record -D -1
// --control=fifo:PERF_CTL`, the samples are taken only inside the rounds. Prints
// the mean round.
template <typename Prepare, typename Run>
void profiledRounds(const char *what, int rounds, Prepare &&prepare, Run &&run)
{
    const QByteArray control = qgetenv("PERF_CTL");
    const auto tell = [&](const char *command) {
        if (control.isEmpty())
            return;
        if (FILE *f = std::fopen(control.constData(), "w")) {
            std::fputs(command, f);
            std::fclose(f);
        }
    };
    double total = 0;
    for (int i = 0; i < rounds; ++i) {
        prepare();
        tell("enable\n");
        total += millisecondsOf(run);
        tell("disable\n");
    }
    std::printf("%s: %d rounds, %.1f ms a round\n", what, rounds, total / std::max(1, rounds));
}

// How many pairs of rounds a comparison runs: BENCH_ROUNDS, at least 5.
inline int pairCount(int fallback = 7)
{
    const int asked = qEnvironmentVariableIntValue("BENCH_ROUNDS");
    return std::max(asked > 0 ? asked : fallback, 5);
}

// Prints paired rounds: both medians, and the minimum, median and maximum of the
// pairs' ratios with the aim beside them.
inline void printPaired(const char *what, const std::vector<double> &ours, const std::vector<double> &theirs,
                        const char *aim, const char *unit = "ms")
{
    std::vector<double> ratios;
    for (size_t i = 0; i < ours.size() && i < theirs.size(); ++i)
        ratios.push_back(ours[i] / theirs[i]);
    if (ratios.empty())
        return;
    std::printf("%s: %d pairs in turn; project %.1f %s, reference %.1f %s (medians); "
                "ratio min %.2f, median %.2f, max %.2f (aim: %s)\n",
                what, int(ratios.size()), median(ours), unit, median(theirs), unit,
                *std::min_element(ratios.begin(), ratios.end()), median(ratios),
                *std::max_element(ratios.begin(), ratios.end()), aim);
    std::fflush(stdout);
}

// One reference a project's work is paired with: its line's text, its work and the aim.
struct PairedReference {
    const char *what;
    std::function<void()> run;
    const char *aim;
};

// Rounds of a project's work each paired with every reference's in the same run:
// one round runs the project and then the references, the next the same in reverse,
// so the project runs before and after each reference in turn; `prepare`, untimed,
// runs before the work of every side. One line a reference.
template <typename Project, typename Prepare>
void compareWithEach(Project &&project, const std::vector<PairedReference> &references, Prepare &&prepare, int pairs = 0)
{
    if (pairs <= 0)
        pairs = pairCount();
    const int sides = int(references.size()) + 1;
    const auto run = [&](int side) {
        if (side == 0)
            project();
        else
            references[size_t(side - 1)].run();
    };
    for (int side = 0; side < sides; ++side) { // warm the caches and the allocator
        prepare();
        run(side);
    }
    std::vector<std::vector<double>> times(static_cast<size_t>(sides));
    for (int r = 0; r < pairs; ++r)
        for (int k = 0; k < sides; ++k) {
            const int side = r % 2 == 0 ? k : sides - 1 - k;
            prepare();
            times[size_t(side)].push_back(millisecondsOf([&] { run(side); }));
        }
    for (size_t i = 0; i < references.size(); ++i)
        printPaired(references[i].what, times[0], times[i + 1], references[i].aim);
}

// Rounds of a project's work paired with its reference's in the same run, the
// order alternating round by round; `prepare`, untimed, runs before each round
// of either side.
template <typename Project, typename Reference, typename Prepare>
void comparePaired(const char *what, Project &&project, Reference &&reference, const char *aim, Prepare &&prepare,
                   int pairs = 0)
{
    compareWithEach(project, {{what, reference, aim}}, prepare, pairs);
}

template <typename Project, typename Reference>
void comparePaired(const char *what, Project &&project, Reference &&reference, const char *aim)
{
    comparePaired(what, project, reference, aim, [] {});
}

} // namespace velmora::bench
