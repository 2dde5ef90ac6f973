#pragma once
// What the benches share: a scratch SQLite database and the medians of rounds.
#include "Database.h"
#include "SchemaUnit.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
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

} // namespace velmora::bench
