#pragma once
// What the benches share: a scratch SQLite database and the medians of rounds.
#include "Database.h"
#include "KQGlobalUnit.h"
#include "SchemaUnit.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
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

// How many pairs of rounds a comparison runs: BENCH_ROUNDS, at least 5.
inline int pairCount(int fallback = 7)
{
    const int asked = qEnvironmentVariableIntValue("BENCH_ROUNDS");
    return std::max(asked > 0 ? asked : fallback, 5);
}

// Prints paired rounds: both medians, and the minimum and median of the pairs'
// ratios with the aim beside them.
inline void printPaired(const char *what, const std::vector<double> &ours, const std::vector<double> &theirs,
                        const char *aim, const char *unit = "ms")
{
    std::vector<double> ratios;
    for (size_t i = 0; i < ours.size() && i < theirs.size(); ++i)
        ratios.push_back(ours[i] / theirs[i]);
    if (ratios.empty())
        return;
    std::printf("%s: %d pairs in turn; project %.1f %s, reference %.1f %s (medians); "
                "ratio min %.2f, median %.2f (aim: %s)\n",
                what, int(ratios.size()), median(ours), unit, median(theirs), unit,
                *std::min_element(ratios.begin(), ratios.end()), median(ratios), aim);
    std::fflush(stdout);
}

// Rounds of a project's work paired with its reference's in the same run, the
// order alternating round by round; `prepare`, untimed, runs before each round
// of either side.
template <typename Project, typename Reference, typename Prepare>
void comparePaired(const char *what, Project &&project, Reference &&reference, const char *aim, Prepare &&prepare,
                   int pairs = 0)
{
    if (pairs <= 0)
        pairs = pairCount();
    prepare();
    project(); // warm the caches and the allocator
    prepare();
    reference();
    std::vector<double> ours, theirs;
    for (int r = 0; r < pairs; ++r) {
        for (int side = 0; side < 2; ++side) {
            prepare();
            if ((side == 0) == (r % 2 == 0))
                ours.push_back(millisecondsOf(project));
            else
                theirs.push_back(millisecondsOf(reference));
        }
    }
    printPaired(what, ours, theirs, aim);
}

template <typename Project, typename Reference>
void comparePaired(const char *what, Project &&project, Reference &&reference, const char *aim)
{
    comparePaired(what, project, reference, aim, [] {});
}

} // namespace velmora::bench
