#pragma once
// The prompts of the main window's first show: due payment-plan lines and the
// reminders of a chosen range, each opening the ordinary list window.
#include <QDate>
#include <QString>
#include <QVariant>

#include "AwakeRange.h"
#include "PayDueCondition.h"

namespace velmora {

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

// Runs both prompts (called once after the login, when the main window is shown).
void RunStartupPrompts(TMainForm &main);

} // namespace velmora
