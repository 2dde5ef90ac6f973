#pragma once
// The fixed date ranges of the reminders (the reminder list's tree and the
// start-up prompt count the same days) and their condition on AWAKE_DATE.
#include <QDate>
#include <QString>
#include <QVariant>

namespace velmora {

class Dialect;

// The days of the reminder list's date range `node` (0 due, 1 today, 2 tomorrow,
// 3 yesterday, 4 to 6 this, next and last week, 7 to 9 this, next and last month,
// 10 all) seen from `today`: calendar days, weeks from Monday to Sunday.
struct AwakeDays {
    QDate first; // null: every day up to `last`
    QDate last;  // null (with `first`): no range
};
AwakeDays AwakeRangeDays(int node, const QDate &today);
// The range on the date part of AWAKE_DATE, its bounds as
// the marks `firstMark` and `lastMark`; `first` and `last` are the values bound to
// them (null when the mark is not used). Empty text for no range.
struct AwakeRangeCondition {
    QString text;
    QVariant first;
    QVariant last;
};
AwakeRangeCondition AwakeRangeSql(const Dialect &dialect, const AwakeDays &days, const QString &firstMark,
                                  const QString &lastMark);

} // namespace velmora
