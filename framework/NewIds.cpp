#include "NewIds.h"

#include "Database.h"
#include "MoneyText.h"

#include <QDateTime>
#include <QSqlQuery>

namespace velmora::NewIds {
namespace {

// The most ids of one stamp looked at before giving up: far beyond what one second brings.
constexpr int kRunLength = 100000;

} // namespace

QString withoutTrailingBlanks(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return n == s.size() ? s : s.left(n);
}

QSet<QString> takenWithPrefix(const QString &db, const QString &table, const QString &column, const QString &base)
{
    QSet<QString> taken;
    // The lower bound lets the key's index start at the stamp; the prefix test ends the run.
    QSqlQuery q = runSql(db, QStringLiteral("SELECT %1 FROM %2 WHERE %1 >= ? AND SUBSTR(%1, 1, %3) = ?")
                                 .arg(column, table)
                                 .arg(base.size()),
                         {base, base});
    while (q.next())
        taken.insert(withoutTrailingBlanks(q.value(0).toString()));
    return taken;
}

bool isTaken(const QString &db, const QString &table, const QString &column, const QString &id)
{
    return runSql(db, QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(table, column), {id}).next();
}

QString freeStampId(const QString &base, int width, const std::function<bool(const QString &)> &taken,
                    const QString &skip)
{
    for (int k = 0; k < kRunLength; ++k) {
        const QString candidate = k == 0 ? base.left(width) : SuffixedRecordId(base, k, width);
        if (k > 0 && candidate == base.left(width))
            break; // the column leaves no room for a counter
        if (candidate != skip && !taken(withoutTrailingBlanks(candidate)))
            return candidate;
    }
    return {};
}

QString freeStampId(const QString &db, const QStringList &tables, const QString &column, const QString &base,
                    int width)
{
    QSet<QString> taken;
    for (const QString &t : tables)
        taken.unite(takenWithPrefix(db, t, column, base.left(width)));
    return freeStampId(base, width, [&taken](const QString &id) { return taken.contains(id); });
}

QString stampText(const QDateTime &at) { return at.toString(QStringLiteral("yyMMddhhmmss")); }

} // namespace velmora::NewIds
