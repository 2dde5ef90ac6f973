#pragma once
// What the benches share: a scratch SQLite database and the medians of rounds.
#include "Database.h"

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
