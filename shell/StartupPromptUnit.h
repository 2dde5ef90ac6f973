#pragma once
// The prompts of the main window's first show: due payment-plan lines and the
// reminders of a chosen range, each opening the ordinary list window.
#include <QDate>
#include <QString>
#include <QVariant>

#include "PayDueCondition.h"

namespace velmora {

class Dialect;
class TMainForm;

// Counts the due lines of that condition over the plan lines and their rooms.
int CountDuePlanLines(const QString &condition);

// The reminder ranges of the scope dialog: 1 due, 2 today, 3 this week, 4 this month.
struct AwakeScope {
    QString caption;
    int nodeIndex;
};
AwakeScope awakeScope(int choice);
// Active reminders in range `choice` seen from `today` (week Monday to Sunday).
int CountAwake(int choice, const QDate &today);

// The days of the reminder list's date range `node` (0 due, 1 today, 2 tomorrow,
// 3 yesterday, 4 to 6 this, next and last week, 7 to 9 this, next and last month,
// 10 all) seen from `today`: calendar days, weeks from Monday to Sunday.
struct AwakeDays {
    QDate first; // null: every day up to `last`
    QDate last;  // null (with `first`): no range
};
AwakeDays AwakeRangeDays(int node, const QDate &today);
// The range on the date part of AWAKE_DATE (of `alias`, when given), its bounds as
// the marks `firstMark` and `lastMark`; `first` and `last` are the values bound to
// them (null when the mark is not used). Empty text for no range.
struct AwakeRangeCondition {
    QString text;
    QVariant first;
    QVariant last;
};
AwakeRangeCondition AwakeRangeSql(const Dialect &dialect, const AwakeDays &days, const QString &firstMark,
                                  const QString &lastMark);

// Runs both prompts (called once after the login, when the main window is shown).
void RunStartupPrompts(TMainForm &main);

} // namespace velmora
