/*
 * Runs the two reminders that follow the login, due payment plan lines first and event reminders
 * second. Both take the same path: the user's own switch, then the right to the program, then a
 * count, and the list window opens only when the count is not zero. The counting functions and
 * awakeScope() are outside the unnamed namespace, so other code can call them without a main
 * window.
 */
#include "StartupPromptUnit.h"
#include "RightsNames.h"
#include "SelectItemUnit.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "KQMainUnit.h"
#include "MainFormUnit.h"
#include "KQGlobalUnit.h"
#include "Prompt.h"
#include "WindowKinds.h"
#include "WindowRequests.h"

#include <QButtonGroup>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velmora {
namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);
const QString &kPayGroup = velmora::rights::SalesGroup;


void payPlanPrompt(TMainForm &main)
{
    bool enabled = false;
    int days = 0;
    const PayDatePrompt prompt = ReadPayDatePrompt(G().CurrentUserID);
    enabled = prompt.Enabled;
    days = prompt.Days;
    // Stored before the test below, so a switched-off prompt is recorded in the globals as well.
    G().PayPromptEnabled = enabled;
    G().PayPromptDays = days;
    if (!enabled)
        return;
    TUserRights rights;
    main.manager()->GetProgramRights(kPayGroup, velmora::rights::PlanQueryProgram, rights, G().CurrentUserID);
    if (!rights.Browse)
        return;
    const QString condition = PayDueCondition(DbRegistry::dialect(kDb), days);
    // The condition serves only this count; the window is handed the number of days and not the
    // text.
    if (CountDuePlanLines(condition) == 0) {
        ShowPromptMsg(QStringLiteral("没有符合提醒条件的付款计划"));
        return;
    }
    main.openChild(QStringLiteral("SellClientOughtMoneyForm"), QStringLiteral("房产销售付款计划查询"),
                   QStringLiteral("房产销售付款计划查询"), [&](QWidget *w) {
                       if (auto *plan = dynamic_cast<TakesRequest<PayPlanPromptRequest> *>(w))
                           plan->takeRequest({.Days = days});
                   });
}

void awakePrompt(TMainForm &main)
{
    if (!ReadAwakeFlag(G().CurrentUserID, QStringLiteral("启动事务提醒")))
        return;
    if (!main.manager()->CheckBrowseRight(kPayGroup, QStringLiteral("房产事务提醒资料管理"), G().CurrentUserID))
        return;
    const int choice = SelectOneOfFourNoDefault(awakeScope(1).caption, awakeScope(2).caption, awakeScope(3).caption,
                                                awakeScope(4).caption, QStringLiteral("事务提醒范围选择"));
    // Below 1 no range was chosen, and the prompt ends without a message or a window.
    if (choice < 1)
        return;
    if (CountAwake(choice, QDate::currentDate()) == 0) {
        ShowPromptMsg(QStringLiteral("没有符合条件的事务提醒记录"));
        return;
    }
    // One index drives both the count and the list. Choice 3, this week, gives 4, which
    // CountAwake() passes to AwakeRangeDays() and the list window receives as StartNodeIndex.
    const int node = awakeScope(choice).nodeIndex;
    main.openChild(kinds::ClientAwake, QStringLiteral("房产事务提醒资料管理"), QStringLiteral("事务提醒资料管理"),
                   [&](QWidget *w) {
                       if (auto *list = dynamic_cast<TakesRequest<ReminderListRequest> *>(w))
                           list->takeRequest({.FindCondition = QStringLiteral("STATUS = '有效提醒'"),
                                              .StartNodeIndex = node,
                                              .StartupMode = true});
                   });
}

} // namespace

int CountDuePlanLines(const QString &condition)
{
    return int(GetSQLValueFloat(kDb, QStringLiteral("SELECT COUNT(A.CHARGE_OUGHT_ID) FROM KQ_CLIENT_OUGHT_MONEY_TABLE A, "
                                                    "KQ_ROOM_TABLE B WHERE ((A.ROOM_RECORD_ID = B.ROOM_RECORD_ID) AND ") +
                                         condition + QStringLiteral(")"))
                   .toLongLong());
}

AwakeScope awakeScope(int choice)
{
    // An unknown choice returns an empty caption, which CountAwake() takes to mean no range and
    // answers with 0. The index could not tell this, since 0 also belongs to choice 1.
    switch (choice) {
    case 1: return {QStringLiteral("到期事务"), 0};
    case 2: return {QStringLiteral("今日事务"), 1};
    case 3: return {QStringLiteral("本周事务"), 4};
    case 4: return {QStringLiteral("本月事务"), 7};
    default: return {QString(), 0};
    }
}

int CountAwake(int choice, const QDate &today)
{
    const AwakeScope scope = awakeScope(choice);
    if (scope.caption.isEmpty())
        return 0;
    const AwakeRangeCondition range = AwakeRangeSql(DbRegistry::dialect(kDb), AwakeRangeDays(scope.nodeIndex, today),
                                                    QStringLiteral("?"), QStringLiteral("?"));
    // A null bound is left out, so the list holds only the bounds the range has, the first before
    // the last.
    QVariantList params;
    for (const QVariant &v : {range.first, range.last})
        if (!v.isNull())
            params << v;
    return int(GetSQLValueFloat(kDb,
                                QStringLiteral("SELECT COUNT(AWAKE_ID) FROM KQ_ROOM_AWAKE_TABLE WHERE STATUS = '有效提醒' AND ") +
                                    range.text,
                                params)
                   .toLongLong());
}

void RunStartupPrompts(TMainForm &main)
{
    payPlanPrompt(main);
    awakePrompt(main);
}

} // namespace velmora
