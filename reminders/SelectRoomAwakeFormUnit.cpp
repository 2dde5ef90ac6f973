/*
 * Lists the reminders stored under one room id and edits them in place, with one query behind the
 * grid, the editors and the print run. The constructor builds the controls and handlers;
 * takeRequest then stores what the opener hands over, and FormShow turns it into insert rules,
 * editor rights, the caption and the opened query, so the request has to arrive before the window
 * is shown. Changes of the data source's state come back through followState. Editing, deleting
 * and verifying go through the owner rule.
 */
#include "SelectRoomAwakeFormUnit.h"

#include "RoomAwakeUnit.h"

#include "DBControls.h"
#include "KQ3DLABELUnit.h"
#include "KQBasePopFormUnit.h"
#include "KQChildUnit.h"
#include "KQDataSourceUnit.h"
#include "KQEditUnit.h"
#include "KQGlobalUnit.h"
#include "KQNDBGridUnit.h"
#include "KQPanelUnit.h"
#include "KQQueryUnit.h"
#include "WindowKinds.h"
#include "WindowOpener.h"
#include "WindowRegistry.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

TSelectRoomAwakeForm::TSelectRoomAwakeForm(QWidget *owner) : TKQAppPopForm(owner)
{
    setObjectName(QStringLiteral("SelectRoomAwakeForm"));
    setWindowTitle(QStringLiteral("房产事务提醒信息窗口"));
    setFixedSize(680, 420);
    // No rights until the opener hands its own over.
    Rights = TUserRights{};

    Query->setObjectName(QStringLiteral("Query"));
    Query->setDatabaseName(QString::fromLatin1(kMainDatabaseName));
    Query->SqlType = G().CurrentSqlType;
    // The editors are the reminder editors below, not the description's. An
    // empty list prints too: the print entry form's preview says so.
    describe({.Table = "KQ_ROOM_AWAKE_TABLE",
              .Fields = ReminderFieldsData(false),
              .GridLayoutForm = "SelectRoomAwakeForm",
              .GridLayoutTable = "SYS_SELECT_ROOM_AWAKE_TABLE",
              .Checks = {ReminderIdCheck()},
              .Print = {.PrintIndex = "EdificeFormAwake",
                        .TemplateTable = "SYS_PRINT_ROOM_TABLE",
                        .TemplateKind = 1,
                        .DesignCaption = "设置房产事务提醒资料报表(单表报表模版)",
                        .MasterFields = ReminderPrintFields(false, true),
                        .MasterDataSetPath = "M,SelectRoomAwakeForm.Query",
                        .ExportEnabled = true,
                        .ExportColumns = ReminderExportColumns(false)},
              .PrintEmpty = true});
    // Can be read only after describe(); the same descriptors then order the grid and build the
    // editors, so the two agree on their columns.
    m_fields = describedFields();
    OrderReminderFields(Query, m_fields);
    ColourReminderRows(DBGrid);

    KQ3DLabel1 = MakeReminderTitle(Panel3, PanelTitle);
    Editors = new TReminderEditors(Panel3, DS, m_fields, false);
    Editors->Query = Query;
    auto *top = new QVBoxLayout(Panel3);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(PanelTitle);
    top->addLayout(Editors->Layout);
    Query->ActiveControl = Editors->KQDBComboEdit_AWAKE_DATE->objectName();

    // The bar: add, edit, delete, save, cancel, print, verify, close; no find.
    button_find->hide();
    // Hiding the button would leave both holders still pointing at it, so it is taken out of each
    // as well.
    StandardButtons.Find = nullptr;
    DS->Button_Find = nullptr;
    button_Ok->hide();
    button_check = KQBarButton(Panel2, "button_check", QStringLiteral("审核[F3]"));
    // The verify button takes the slot of the hidden OK button.
    StandardButtons.Ok = button_check;
    auto *bar = static_cast<QHBoxLayout *>(Panel2->layout());
    // Adding a button the layout already holds moves it to the end, so the order of this list
    // becomes the order of the bar.
    for (QPushButton *b : {button_add, button_edit, button_delete, button_save, button_cancel, Button_Print, button_check,
                           button_close})
        bar->addWidget(b);
    setClickHandler(button_check, [this](QObject *) { checkClick(); });

    // A new reminder belongs to the opener's project.
    Query->setHandler(DatasetEvent::AfterInsert, [this](Dataset *) {
        // Read at each insert, not when the handler is set, since the request arrives after
        // construction. The opener's project wins; without one it is looked up from the region,
        // and if that finds nothing the region itself is stored.
        QString project = RootRegionID.trimmed();
        if (project.isEmpty())
            project = GetRootRegionID(RegionID.trimmed());
        Query->fieldByName(QStringLiteral("ROOT_REGION_RECORD_ID"))->setAsString(project.isEmpty() ? RegionID : project);
    });
    connect(DS, &DataSource::stateChanged, this, [this] { followState(); });
}

TSelectRoomAwakeForm::~TSelectRoomAwakeForm()
{
    // An unsaved insert or edit is dropped, not posted, before the query closes.
    if (Query->isEditing())
        Query->cancel();
    Query->close();
}

void TSelectRoomAwakeForm::takeRequest(const ReminderRequest &r)
{
    Rights = r.Rights;
    EmployeePicker = r.EmployeePicker;
    RoomRecordID = r.RoomRecordID;
    RegionID = r.RegionID;
    RootRegionID = r.RootRegionID;
    HouseAddress = r.HouseAddress;
    RoomID = r.RoomID;
    TitleNote = r.TitleNote;
}

void TSelectRoomAwakeForm::FormShow()
{
    // The substituted text is both bound in the WHERE and written by the insert rule below, so a
    // project reminder added here belongs to the same list.
    if (RoomRecordID.trimmed().isEmpty())
        RoomRecordID = kProjectRoomText;
    ReadServerDateTime(); // the year of new reminder ids
    TKQAppPopForm::FormShow();
    TInsertDataArray rules{{.FieldName = "ROOM_RECORD_ID", .Kind = "A", .Value = RoomRecordID}};
    rules += ReminderInsertData();
    // With a blank region no rule is added, so REGION_RECORD_ID gets no value from here.
    if (!RegionID.trimmed().isEmpty())
        rules.append({.FieldName = "REGION_RECORD_ID", .Kind = "A", .Value = RegionID.trimmed()});
    Query->SetInsertData(rules);
    Editors->EmployeePicker = EmployeePicker;
    Editors->Rights = Rights;
    QString title = HouseAddress + RoomID;
    if (!TitleNote.isEmpty())
        title += QStringLiteral("  ") + TitleNote;
    KQ3DLabel1->setCaption(title);
    OpenRoomAwake();
    // Called outright because the verify button depends on Rights, which were still empty in the
    // constructor.
    followState();
}

void TSelectRoomAwakeForm::OpenRoomAwake()
{
    Query->CloseQuery();
    QString sql = QStringLiteral("SELECT * FROM KQ_ROOM_AWAKE_TABLE WHERE ROOM_RECORD_ID = :KQ_ROOM");
    // A non-empty condition contains :KQ_USE_ID, so the SQL text and the parameter are added under
    // the same test and must stay paired.
    const QString rights = ReminderRightsCondition(Rights);
    if (!rights.isEmpty())
        sql += QStringLiteral(" AND ") + rights;
    // AWAKE_ID orders the reminders that share a date.
    Query->setSql({sql, QStringLiteral(" ORDER BY AWAKE_DATE,AWAKE_ID")});
    Query->setParam(QStringLiteral("KQ_ROOM"), RoomRecordID);
    if (!rights.isEmpty())
        Query->setParam(QStringLiteral("KQ_USE_ID"), G().CurrentUserID);
    Query->OpenQuery();
}

void TSelectRoomAwakeForm::followState()
{
    const bool editing = Query->isEditing();
    // Verification waits until no edit is open, and it hangs on the right to add.
    button_check->setEnabled(!editing && Rights.Add);
    // While a reminder is edited only Enter moves between the editors.
    KQChild->Options = editing ? TMoveOptions(moEnter) : TMoveOptions(moEnter | moUpDn);
}

void TSelectRoomAwakeForm::button_editClick(QObject *sender)
{
    if (!ReminderOwnerAllows(Query, Rights, false))
        return;
    TKQAppPopForm::button_editClick(sender);
}

void TSelectRoomAwakeForm::button_deleteClick(QObject *sender)
{
    if (!ReminderOwnerAllows(Query, Rights, true))
        return;
    TKQAppPopForm::button_deleteClick(sender);
}

// The chooser proposes no status here, but the stored one is checked again, so a change made
// meanwhile by another user is not overwritten.
void TSelectRoomAwakeForm::checkClick() { VerifyReminder(this, Query, Rights, false, true); }

bool TSelectRoomAwakeForm::completePrint(PrintRequest &p)
{
    // The place is not among the print or export columns chosen in the constructor, so the report
    // name and the heading carry it.
    p.ExportReportName = HouseAddress + RoomID + QStringLiteral("房产事务提醒资料");
    p.ExportTitle = {{HouseAddress + RoomID + QStringLiteral("事务提醒资料"), QString(), QString()}};
    return true;
}

} // namespace velmora

using velmora::TSelectRoomAwakeForm;
VELMORA_REGISTER_KIND(velmora::kinds::SelectRoomAwake, TSelectRoomAwakeForm);
