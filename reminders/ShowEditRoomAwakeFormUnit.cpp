/*
 * Shows and edits one reminder through a query that belongs to the opener. The base class holds
 * the layout, the editors, the status strip, printing and the owner rule; the derived window adds
 * a caption with the place and an add operation that starts by choosing one. takeRequest has to
 * run before FormShow, which passes the query, rights and employee picker to the editors; the
 * derived FormShow then starts adding or editing if the request asks for it. The status strip is
 * read afresh from the current row after moves, cancels, deletes and state changes.
 */
#include "ShowEditRoomAwakeFormUnit.h"

#include "RoomAwakeUnit.h"

#include "ColorCodec.h"
#include "DBControls.h"
#include "KQ3DLABELUnit.h"
#include "KQDataSourceUnit.h"
#include "KQEditUnit.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "KQPanelUnit.h"
#include "KQQueryUnit.h"
#include "Prompt.h"
#include "SelectRegionRoomFormUnit.h"
#include "WindowKinds.h"
#include "WindowOpener.h"
#include "WindowRegistry.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

TRoomAwakeEditBase::TRoomAwakeEditBase(QWidget *owner, bool withPlace) : TKQBasePopEditShowForm(owner)
{
    setWindowTitle(QStringLiteral("房产事务提醒显示编辑窗口"));
    // The place columns stay in the set even when withPlace is false; that flag decides only
    // whether a place editor is built and whether the minimum height is 236 or 206.
    m_fields = MakeFieldsData(ReminderFieldsData(true));
    // The reminder printed, the opener's row; the list report's columns until the print entry form is there.
    describe({.Print = {.PrintIndex = "EditRoomAwakeForm",
                        .TemplateTable = "SYS_PRINT_ROOM_AWAKE_TABLE",
                        .TemplateKind = 1,
                        .DesignCaption = "设置房产事务提醒资料报表(单表报表模版)",
                        .MasterFields = ReminderPrintFields(false, false),
                        .ExportColumns = ReminderExportColumns(false)},
              .PrintEmpty = true});
    // The inherited OK button serves for verification, which is why button_OkClick is overridden
    // without calling the base.
    button_Ok->setText(QStringLiteral("审核[F3]"));

    KQ3DLabel1 = MakeReminderTitle(Panel1, Panel3);
    Editors = new TReminderEditors(Panel1, DS, m_fields, withPlace);
    PanelStatus = new QLabel(Panel1);
    PanelStatus->setObjectName(QStringLiteral("PanelStatus"));
    PanelStatus->setAlignment(Qt::AlignCenter);
    PanelStatus->setAutoFillBackground(true);
    PanelStatus->setFrameShape(QFrame::Panel);
    PanelStatus->setFrameShadow(QFrame::Sunken);
    PanelStatus->setFixedHeight(22);
    auto *lay = new QVBoxLayout(Panel1);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);
    lay->addWidget(Panel3);
    lay->addLayout(Editors->Layout);
    lay->addStretch(1);
    lay->addWidget(PanelStatus);
    setFixedWidth(676);
    setMinimumHeight(withPlace ? 236 : 206);

    // Every change of the record's state: the verify button follows the add button.
    connect(DS, &DataSource::stateChanged, this, [this] { requestFollowState(); });
}

void TRoomAwakeEditBase::takeRequest(const ReminderRequest &r)
{
    EditQuery = r.EditQuery;
    Rights = r.Rights;
    OpenInAddMode = r.OpenInAddMode;
    OpenInEditMode = r.OpenInEditMode;
    PrintDataSetPath = r.PrintDataSetPath;
    EmployeePicker = r.EmployeePicker;
    RegionRoomPicker = r.RegionRoomPicker;
}

void TRoomAwakeEditBase::FormShow()
{
    TKQBasePopEditShowForm::FormShow();
    // Only the vertical position changes; x stays as the base left it.
    move(x(), 50);
    Editors->Query = EditQuery;
    Editors->EmployeePicker = EmployeePicker;
    Editors->Rights = Rights;
    // This acts on the opener's own query, which works with this window's descriptors from here
    // on.
    if (EditQuery)
        EditQuery->SetFieldsData(m_fields);
}

void TRoomAwakeEditBase::FollowState()
{
    TKQBasePopEditShowForm::FollowState();
    // Copied after the base call, so whatever that does to the add button is already in place.
    button_Ok->setEnabled(Button_add->isEnabled());
    ShowAwakeStatus();
}

// With no query, a closed one or an empty one, the strip is blank and takes the browse colour.
void TRoomAwakeEditBase::ShowAwakeStatus()
{
    const bool rows = EditQuery && EditQuery->active() && !EditQuery->isEmpty();
    const QString status = rows ? EditQuery->fieldByName(QStringLiteral("STATUS"))->asString().trimmed() : QString();
    PanelStatus->setText(status);
    QPalette pal = PanelStatus->palette();
    // Read as blue, green, red, 0x00D7FFEB is red 235, green 255, blue 215: a pale green for
    // active reminders.
    pal.setColor(QPalette::Window, status == kAwakeValid ? QColor(bgrColor(0x00D7FFEB)) : G().BrowseColor);
    PanelStatus->setPalette(pal);
}

// Null when the opener gave no picker, when it is gone, or when the widget is of another class;
// pickPlace then reports that nothing was chosen.
TSelectRegionRoomForm *TRoomAwakeEditBase::placePicker() const
{
    return qobject_cast<TSelectRegionRoomForm *>(RegionRoomPicker.data());
}

bool TRoomAwakeEditBase::pickPlace()
{
    TSelectRegionRoomForm *picker = placePicker();
    if (!picker)
        return false;
    picker->AllowRegionPick = true;
    // The picker belongs to the opener and keeps its last result, so the kind is reset first;
    // otherwise an earlier choice could pass for a new one. Success needs both an accepted dialog
    // and a kind of 0 or more, and the caller reads the picked ids from the same picker
    // afterwards.
    picker->PickedKind = -1;
    ForceFocus(picker);
    return DialogRunner::exec(picker) == QDialog::Accepted && picker->PickedKind >= 0;
}

// An automatic start obeys the button: where the user could not click it, the operation does not
// run.
void TRoomAwakeEditBase::startWith(QPushButton *button, const std::function<void()> &operation)
{
    if (button->isEnabled())
        guardControl(this, operation);
}

// Does nothing unless an edit or insert is really open, so callers may use it after an operation
// that was refused.
void TRoomAwakeEditBase::focusDate()
{
    if (EditQuery && EditQuery->isEditing())
        Editors->KQDBComboEdit_AWAKE_DATE->setFocus();
}

// A field the query lacks is passed over silently, like one that is not stored. EditQuery itself
// must not be null.
void TRoomAwakeEditBase::setText(const char *field, const QString &value)
{
    // Looked-up and calculated places follow the ids they are read by.
    if (Field *f = EditQuery->findField(QLatin1String(field)); f && f->kind() == FieldKind::Data)
        f->setAsString(value);
}

void TRoomAwakeEditBase::button_editClick(QObject *sender)
{
    // Asked before the base opens the edit, so a refusal leaves the record in browse state.
    if (!ReminderOwnerAllows(EditQuery, Rights, false))
        return;
    TKQBasePopEditShowForm::button_editClick(sender);
    focusDate();
}

void TRoomAwakeEditBase::button_deleteClick(QObject *sender)
{
    if (!ReminderOwnerAllows(EditQuery, Rights, true))
        return;
    TKQBasePopEditShowForm::button_deleteClick(sender);
    // The row that was shown is gone, so title and status are read again from whichever row is
    // current now, if there is one.
    ShowTitle();
    ShowAwakeStatus();
}

void TRoomAwakeEditBase::button_cancelClick(QObject *sender)
{
    TKQBasePopEditShowForm::button_cancelClick(sender);
    ShowTitle();
    ShowAwakeStatus();
}

void TRoomAwakeEditBase::button_OkClick(QObject *)
{
    // One answer settles two things: whether the chooser proposes the other status, and whether
    // the stored status is checked again before writing.
    const bool pane = verifyRechecks();
    if (VerifyReminder(this, EditQuery, Rights, pane, pane))
        ShowAwakeStatus();
}

// In all four move buttons the base moves the query first; the status and title read afterwards
// are those of the new row.
void TRoomAwakeEditBase::button1_firstClick(QObject *sender)
{
    TKQBasePopEditShowForm::button1_firstClick(sender);
    ShowAwakeStatus();
    ShowTitle();
}

void TRoomAwakeEditBase::button1_priorClick(QObject *sender)
{
    TKQBasePopEditShowForm::button1_priorClick(sender);
    ShowAwakeStatus();
    ShowTitle();
}

void TRoomAwakeEditBase::button1_nextClick(QObject *sender)
{
    TKQBasePopEditShowForm::button1_nextClick(sender);
    ShowAwakeStatus();
    ShowTitle();
}

void TRoomAwakeEditBase::button1_lastClick(QObject *sender)
{
    TKQBasePopEditShowForm::button1_lastClick(sender);
    ShowAwakeStatus();
    ShowTitle();
}

bool TRoomAwakeEditBase::completePrint(PrintRequest &p)
{
    // Without the opener's query there is nothing to print. Otherwise the bookmark and the export
    // use that same query, and the data set path is the one the opener supplied.
    if (!EditQuery)
        return false;
    p.MasterDataSetPath = PrintDataSetPath;
    p.BookmarkDataSet = EditQuery.data();
    p.ExportDataSet = EditQuery.data();
    return true;
}

// ---------------------------------------------------------------------------

TShowEditRoomAwakeForm::TShowEditRoomAwakeForm(QWidget *owner) : TRoomAwakeEditBase(owner, false)
{
    setObjectName(QStringLiteral("ShowEditRoomAwakeForm"));
}

void TShowEditRoomAwakeForm::takeRequest(const ReminderRequest &r)
{
    TRoomAwakeEditBase::takeRequest(r);
    CurrentRegionID = r.CurrentRegionID;
}

void TShowEditRoomAwakeForm::FormShow()
{
    TRoomAwakeEditBase::FormShow();
    KQ3DLabel1->setCaption(QString());
    // In add mode the caption is left to Button_addClick, which fills it once a place is picked;
    // giving up the picker leaves it blank.
    if (OpenInAddMode)
        startWith(Button_add, [this] { Button_addClick(this); });
    else
        ShowAwakeRoomTitle();
    if (OpenInEditMode)
        startWith(button_edit, [this] { button_editClick(this); });
    focusDate();
    ShowAwakeStatus();
}

void TShowEditRoomAwakeForm::ShowAwakeRoomTitle()
{
    if (!EditQuery || !EditQuery->active() || EditQuery->isEmpty()) {
        KQ3DLabel1->setCaption(QString());
        return;
    }
    auto text = [this](const char *f) { return EditQuery->fieldByName(QLatin1String(f))->asString().trimmed(); };
    KQ3DLabel1->setCaption(ReminderPlaceTitle(text("ROOM_RECORD_ID"), text("REGION_RECORD_ID")));
}

void TShowEditRoomAwakeForm::Button_addClick(QObject *sender)
{
    // The place is chosen before the insert begins, so cancelling the picker leaves no half-made
    // record behind.
    if (!EditQuery || !EditQuery->active() || !pickPlace())
        return;
    TKQBasePopEditShowForm::Button_addClick(sender);
    const TSelectRegionRoomForm *picker = placePicker();
    const QString region = picker->PickedRegionID.trimmed();
    // Only kind 1 carries a room. For any other kind the room id is ignored and the reminder is
    // stored for the project, under G001.
    const QString room = picker->PickedKind == 1 ? picker->PickedRoomRecordID.trimmed() : QString();
    const QString project = GetRootRegionID(region);
    // A place without a room is the whole project's (the room id column takes no empty value).
    setText("ROOM_RECORD_ID", room.isEmpty() ? kProjectRoomID : room);
    // A region for which no project is found stands as its own project.
    setText("ROOT_REGION_RECORD_ID", project.isEmpty() ? region : project);
    // The region stored is the one selected in the opener.
    setText("REGION_RECORD_ID", CurrentRegionID.trimmed().isEmpty() ? region : CurrentRegionID.trimmed());
    // Has to follow the assignments above, because the caption is built from the room and region
    // ids now in the new record.
    ShowAwakeRoomTitle();
    focusDate();
}

} // namespace velmora

using velmora::TShowEditRoomAwakeForm;
VELMORA_REGISTER_KIND(velmora::kinds::ShowEditRoomAwake, TShowEditRoomAwakeForm);
