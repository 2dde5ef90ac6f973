/*
 * Works in two steps: a range number and a day become a first and a last calendar day, and those
 * days become a condition on AWAKE_DATE with the values for its marks. A null day carries "no
 * bound" from the first step to the second.
 */
#include "AwakeRange.h"

#include "Dialect.h"

namespace velmora {

AwakeDays AwakeRangeDays(int node, const QDate &today)
{
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so Sunday 2026-03-08 goes back six days
    // to Monday 2026-03-02.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    const QDate month(today.year(), today.month(), 1);
    auto week = [](const QDate &m) { return AwakeDays{m, m.addDays(6)}; };
    auto wholeMonth = [](const QDate &first) { return AwakeDays{first, first.addDays(first.daysInMonth() - 1)}; };
    switch (node) {
    case 0: return {QDate(), today};
    case 1: return {today, today};
    case 2: return {today.addDays(1), today.addDays(1)};
    case 3: return {today.addDays(-1), today.addDays(-1)};
    case 4: return week(monday);
    case 5: return week(monday.addDays(7));
    case 6: return week(monday.addDays(-7));
    case 7: return wholeMonth(month);
    case 8: return wholeMonth(month.addMonths(1));
    case 9: return wholeMonth(month.addMonths(-1));
    default: return {};
    }
}

AwakeRangeCondition AwakeRangeSql(const Dialect &d, const AwakeDays &days, const QString &firstMark,
                                  const QString &lastMark)
{
    // Tested on `last`, because a null `first` alone still means a range, one that is open at its
    // start.
    if (!days.last.isValid())
        return {};
    const QString col = d.dateKey(QStringLiteral("AWAKE_DATE"));
    if (!days.first.isValid())
        return {col + QStringLiteral(" <= ") + d.dateKey(lastMark), QVariant(), days.last};
    if (days.first == days.last)
        return {col + QStringLiteral(" = ") + d.dateKey(firstMark), days.first, QVariant()};
    return {col + QStringLiteral(" >= ") + d.dateKey(firstMark) + QStringLiteral(" AND ") + col + QStringLiteral(" <= ") +
                d.dateKey(lastMark),
            days.first, days.last};
}

} // namespace velmora
