/*
 * Changes the status of a room or of a reminder after checking that the stored status still
 * matches the loaded row. Both paths run in the same order: choose a status, read the stored one
 * again, refuse on a difference, fetch the server time, then write. Rooms are written by a normal
 * edit with the query's update object swapped for the duration, which a scope guard undoes on
 * every exit; reminders go through VerifyRecord.
 */
#include "RoomStatusChangeUnit.h"

#include "EdificeFormUnit.h"
#include "KQEditUnit.h"
#include "KQDataSourceUnit.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "Prompt.h"
#include "SelectRoomStatusFormUnit.h"
#include "SetStatusFormUnit.h"

#include <QDialog>

namespace velmora {

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);
const QString kRefusalTail = QStringLiteral("，请重新打开窗口刷新数据后再审核");

// Trims the value, so padding from fixed-width columns does not make equal statuses or names look
// different.
QString text(TKQQuery *q, const char *field) { return q->fieldByName(QLatin1String(field))->asString().trimmed(); }

} // namespace

void ChangeRegisterStatus(TEdificeForm *form)
{
    if (form->mode() == TEdificeForm::RoomsMode)
        ChangeRoomStatus(form);
    else if (form->mode() == TEdificeForm::RemindersMode)
        ChangeAwakeStatus(form);
}

void ChangeRoomStatus(TEdificeForm *form)
{
    // While the row is written the data source is disabled, so the form's controls do not follow
    // the half-finished edit. Afterwards the grid is repainted to show the new status.
    ChangeRoomStatusOf(form, form->Query, form->UpdateSQL1, form->UpRoomStatus, [form](bool paused) {
        form->DS->setEnabled(!paused);
        if (!paused)
            form->DBGrid1->viewport()->update();
    });
}

TRoomStatusChange ChangeRoomStatusOf(QWidget *owner, TKQQuery *query, UpdateSql *roomUpdate, UpdateSql *statusUpdate,
                                     const std::function<void(bool paused)> &pause)
{
    // Leaves before cleanUp exists, so neither the update object nor `pause` is touched.
    if (!query || !query->active() || query->isEmpty())
        return TRoomStatusChange::Cancelled;
    TSelectRoomStatusForm chooser(owner);
    // Whatever ends the change, the room query goes back to its own statements and
    // the controls follow the row as it now is.
    struct CleanUp {
        TKQQuery *q;
        UpdateSql *roomUpdate;
        // Held by reference, which is enough because the caller's function outlives this local
        // guard.
        const std::function<void(bool)> &pause;
        // Also runs when SaveRecord throws. A row still in edit mode is then cancelled; after a
        // successful save there is nothing to cancel. Exceptions are swallowed because one leaving
        // a destructor would end the program.
        ~CleanUp()
        {
            q->setUpdateObject(roomUpdate);
            q->Verifying = false;
            try {
                if (q->isEditing())
                    q->CancelRecord();
            } catch (...) {
                // the refusal that brought us here has been reported already
            }
            if (pause)
                pause(false);
        }
    } cleanUp{query, roomUpdate, pause};

    ForceFocus(&chooser);
    if (DialogRunner::exec(&chooser) != QDialog::Accepted)
        return TRoomStatusChange::Cancelled;
    const QString statusId = text(chooser.Query, "ROOM_STATUS_ID");
    if (statusId.isEmpty() || statusId == text(query, "ROOM_STATUS_ID"))
        return TRoomStatusChange::Same;
    // Read after the dialog has closed, so a change made by someone else while it was open is
    // noticed too. If the row shows status A and the table now holds B, the change is refused. An
    // empty result, as when the room has no matching status row, does not block it.
    const QString stored = GetSQLValueStr(kDb,
                                          QStringLiteral("SELECT B.ROOM_STATUS FROM KQ_ROOM_TABLE A,KQ_ROOM_STATUS_TABLE B "
                                                         "WHERE A.ROOM_STATUS_ID = B.ROOM_STATUS_ID AND A.ROOM_RECORD_ID = ?"),
                                          {text(query, "ROOM_RECORD_ID")})
                               .trimmed();
    if (!stored.isEmpty() && stored != text(query, "STATUS")) {
        ShowPromptMsg(QStringLiteral("该房产的状态已经被其他用户审核成 ") + stored + kRefusalTail);
        return TRoomStatusChange::Refused;
    }
    ReadServerDateTime();
    // Must come before the edit, so that SaveRecord writes through statusUpdate and not through
    // the room's own statements.
    query->setUpdateObject(statusUpdate);
    if (pause)
        pause(true);
    query->Verifying = true;
    query->EditRecord();
    // STATUS is looked up from the id, so the views show the new name and colour.
    query->fieldByName(QStringLiteral("ROOM_STATUS_ID"))->setAsString(statusId);
    query->fieldByName(QStringLiteral("VERIFY_NAME"))->setAsString(G().CurrentUserName);
    query->fieldByName(QStringLiteral("VERIFY_DATE"))->setAsString(G().ServerDate);
    query->SaveRecord();
    return TRoomStatusChange::Written;
}

void ChangeAwakeStatus(TEdificeForm *form)
{
    ChangeAwakeStatusOf(form, form->QyAwake, G().IsSystemUser || form->Rights.Currency);
}

// `query` must not be null here, unlike in ChangeRoomStatusOf. Without `manage`, a user may change
// only reminders whose CREATE_NAME is their own name.
void ChangeAwakeStatusOf(QWidget *owner, TKQQuery *query, bool manage)
{
    if (!query->active() || query->isEmpty())
        return;
    if (!manage && text(query, "CREATE_NAME") != G().CurrentUserName.trimmed()) {
        ShowPromptMsg(QStringLiteral("您没有管理权限，不能修改其他用户录入的事务提醒资料"));
        return;
    }
    const QString current = text(query, "STATUS");
    const auto choice = ChooseOtherStatus(owner, {QStringLiteral("有效提醒"), QStringLiteral("作废提醒")}, current);
    if (!choice)
        return;
    const QString chosen = *choice;
    const QString stored = GetSQLValueStr(kDb, QStringLiteral("SELECT STATUS FROM KQ_ROOM_AWAKE_TABLE WHERE AWAKE_ID = ?"),
                                          {text(query, "AWAKE_ID")})
                               .trimmed();
    // Stricter than the room check: an empty stored status also counts as a change when the row
    // shows one.
    if (stored != current) {
        ShowPromptMsg(QStringLiteral("该记录的状态已经被其他用户审核成 ") + stored + kRefusalTail);
        return;
    }
    ReadServerDateTime();
    // Name and date are set first, so they are in place when VerifyRecord saves the chosen status.
    query->VerifyName = G().CurrentUserName;
    query->VerifyDate = G().ServerDate;
    query->VerifyRecord(chosen);
}

} // namespace velmora
