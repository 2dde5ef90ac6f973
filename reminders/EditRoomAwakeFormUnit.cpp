/*
 * Edits one reminder in the list's own query and lets its place be chosen. ChooseAwakePlace writes
 * the region, room and project keys together with the texts shown for them. After a save,
 * button_saveClick remembers the project and region, and Button_addClick puts them into the next
 * new reminder.
 */
#include "EditRoomAwakeFormUnit.h"

#include "RoomAwakeUnit.h"

#include "DbError.h"
#include "KQ3DLABELUnit.h"
#include "KQEditUnit.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "KQQueryUnit.h"
#include "Prompt.h"
#include "SelectRegionRoomFormUnit.h"
#include "WindowKinds.h"
#include "WindowRegistry.h"

#include <QPushButton>

namespace velmora {

namespace {

QString projectName(const QString &projectId)
{
    return GetSQLValueStr(QString::fromLatin1(kMainDatabaseName),
                          QStringLiteral("SELECT REGION_NAME FROM KQ_REGION_TABLE WHERE REGION_RECORD_ID = ?"), {projectId})
        .trimmed();
}

} // namespace

TEditRoomAwakeForm::TEditRoomAwakeForm(QWidget *owner) : TRoomAwakeEditBase(owner, true)
{
    setObjectName(QStringLiteral("EditRoomAwakeForm"));
    Editors->ChoosePlace = [this] { ChooseAwakePlace(); };
}

// Gives an empty text when there is no query or no such field, so callers need no check of their
// own.
QString TEditRoomAwakeForm::text(const char *field) const
{
    Field *f = EditQuery ? EditQuery->findField(QLatin1String(field)) : nullptr;
    return f ? f->asString().trimmed() : QString();
}

void TEditRoomAwakeForm::FormShow()
{
    TRoomAwakeEditBase::FormShow();
    KQ3DLabel1->setCaption(text("NEW_ROOM_ADD"));
    if (OpenInAddMode)
        startWith(Button_add, [this] { Button_addClick(this); });
    if (OpenInEditMode)
        startWith(button_edit, [this] { button_editClick(this); });
    focusDate();
    ShowAwakeStatus();
}

// While a row is edited the title follows the place text just written; at rest it is built from
// the region key. Without a row it is empty.
void TEditRoomAwakeForm::ShowTitle()
{
    if (!EditQuery || !EditQuery->active() || EditQuery->isEmpty()) {
        KQ3DLabel1->setCaption(QString());
        return;
    }
    KQ3DLabel1->setCaption(EditQuery->isEditing() ? text("NEW_ROOM_ADD") : MakeHouseAddress(text("REGION_RECORD_ID")));
}

void TEditRoomAwakeForm::Button_addClick(QObject *sender)
{
    TRoomAwakeEditBase::Button_addClick(sender);
    // If the base class did not start a new row, nothing may be written.
    if (!EditQuery->isEditing())
        return;
    // After a room of project P was saved, the next reminder starts on P itself with the reserved
    // room id. Before the first save here these values are empty.
    setText("ROOT_REGION_RECORD_ID", LastRootRegionID);
    setText("REGION_RECORD_ID", LastRegionID);
    // The last place saved here was that project's: the new reminder is the project's too.
    if (!LastRootRegionID.isEmpty())
        setText("ROOM_RECORD_ID", kProjectRoomID);
    setText("ROOM_ADD", LastProjectName);
    setText("NEW_ROOM_ADD", LastProjectName);
    KQ3DLabel1->setCaption(LastProjectName);
    focusDate();
}

void TEditRoomAwakeForm::ChooseAwakePlace()
{
    if (!EditQuery || !EditQuery->isEditing() || !pickPlace())
        return;
    const TSelectRegionRoomForm *picker = placePicker();
    const QString region = picker->PickedRegionID.trimmed();
    const QString room = picker->PickedKind == 1 ? picker->PickedRoomRecordID.trimmed() : QString();
    const QString project = GetRootRegionID(region);
    setText("REGION_RECORD_ID", region);
    // A project-level place keeps the reserved room id (the column takes no empty value).
    setText("ROOM_RECORD_ID", room.isEmpty() ? kProjectRoomID : room);
    // When no root is found for the region, the region itself is stored as the project.
    setText("ROOT_REGION_RECORD_ID", project.isEmpty() ? region : project);
    QString place = room.isEmpty() ? QString() : GetRoomAddress(room);
    setText("HOUSE_ADD", place);
    // Without a room address the project's name serves as the place.
    if (place.isEmpty()) {
        place = projectName(text("ROOT_REGION_RECORD_ID"));
        setText("ROOM_ADD", place);
    }
    setText("NEW_ROOM_ADD", place);
    KQ3DLabel1->setCaption(place);
}

void TEditRoomAwakeForm::button_saveClick(QObject *sender)
{
    Panel2->setFocus();
    if (EditQuery && EditQuery->isEditing() && Editors->KQDBComboEdit_NEW_ROOM_ADD->text().trimmed().isEmpty()) {
        ShowPromptMsg(QStringLiteral("必须选择一个房产位置"));
        Editors->KQDBComboEdit_NEW_ROOM_ADD->setFocus();
        return;
    }
    TRoomAwakeEditBase::button_saveClick(sender);
    // A row still in edit was not saved, so the remembered place stays as it was.
    if (!EditQuery || EditQuery->isEditing())
        return;
    LastRootRegionID = text("ROOT_REGION_RECORD_ID");
    LastRegionID = text("REGION_RECORD_ID");
    LastProjectName = projectName(LastRootRegionID);
    KQ3DLabel1->setCaption(text("NEW_ROOM_ADD"));
}

} // namespace velmora

using velmora::TEditRoomAwakeForm;
VELMORA_REGISTER_KIND(velmora::kinds::EditRoomAwake, TEditRoomAwakeForm);
