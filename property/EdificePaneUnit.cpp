/*
 * Fills the register's project and room panes with tool buttons and describes its printouts. One
 * static table drives the buttons: the build step creates a button per row and wires its click
 * function, and the refresh step later walks table and buttons by the same index to set
 * visibility, enabling and place. A click checks the room, project or rights it needs, packs a
 * request and opens a window through a common helper that records the button in a shared set and
 * refreshes the panes afterwards. Printouts are returned as descriptions whose callbacks gather
 * fields, sums and staged rows when printing is asked for.
 */
#include "EdificePaneUnit.h"

#include "RightsNames.h"
#include "DbError.h"
#include "KQBaseFormUnit.h"
#include "KQDataSourceUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "KQTreeViewUnit.h"
#include "RegisterContext.h"
#include "SelectEmployeeFormUnit.h"
#include "SelectRegionFormUnit.h"
#include "TableStatements.h"
#include "KQChildUnit.h"
#include "KQDataSourceUnit.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "KQTreeViewUnit.h"
#include "Prompt.h"
#include "RoomAttachedTotal.h"
#include "SaleMoney.h"
#include "SelectFormUnit.h"
#include "SelectItemUnit.h"
#include "SelectEmployeeFormUnit.h"
#include "PropertyRequests.h"
#include "ReceiptPrintout.h"
#include "EdificeAwakeUnit.h"
#include "WindowKinds.h"
#include "WindowOpener.h"
#include "WindowRegistry.h"

#include <QBoxLayout>
#include <QDialog>
#include <QFrame>
#include <QScopeGuard>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QToolButton>
#include <QTreeWidgetItem>

namespace velmora {

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);
const QString &kGroup = velmora::rights::SalesGroup;
const QString &kAwakeProgram = velmora::rights::AwakeProgram;
const QString &kPlanProgram = velmora::rights::PlanProgram;
const QString &kPayProgram = velmora::rights::ReceiptProgram;
const QString &kCommissionProgram = velmora::rights::SellerProgram;
// The M before the comma is also the DataSet name that RoomPrintFieldArray writes into its
// entries, so the path and those entries have to change together.
const QString kRoomPath = QStringLiteral("M,EdificeForm.Query");
// The reminder lists of the project and of the room (registered by the reminders' folder).
const QString kReminderListKind = kinds::SelectRoomAwake;

// The field is used without a null check, so the dataset must have a column of that name. Trimming
// makes a value of blanks count as empty, which the model test in roomPictures relies on.
QString text(Dataset *q, const char *field) { return q->fieldByName(QLatin1String(field))->asString().trimmed(); }

// One pane button: the window kinds it may open (enabled when one is registered).
struct PaneButton {
    // Becomes the button's object name and is read as Latin-1, while the caption is read as UTF-8
    // and may hold Chinese text.
    const char *name;
    const char *caption;
    QStringList kinds;
    bool project;   // in the project pane (else the room pane)
    bool agency;    // shown only with agency data
    // A plain function pointer, so a handler cannot capture anything: all it works on comes in
    // through the context and the button it is given.
    void (*click)(const TRegisterContext &, QToolButton *);
};

// The rights of a program of the sales group, read now for the current user.
TUserRights programRights(const TRegisterContext &form, const QString &program)
{
    TUserRights r;
    form.KQChild->GetUserRights(kGroup, program, r, G().CurrentUserID);
    return r;
}

// The project above a region: its id (the region's first three characters) and name.
QString projectOf(const QString &regionId) { return regionId == kRootRegionID ? QString() : regionId.left(3); }
// Queries the database at each call. For a region id such as 001004, projectOf yields 001, and the
// name comes from the region row with that id.
QString projectName(const QString &projectId)
{
    return GetSQLValueStr(kDb, QStringLiteral("SELECT REGION_NAME FROM KQ_REGION_TABLE WHERE REGION_RECORD_ID = ?"),
                          {projectId});
}

// Runs `open` with the pane button `b` counted as open (disabled until it closes),
// then refreshes the pane's buttons.
// The pane buttons whose window is open.
QSet<const QToolButton *> &openButtons()
{
    // One set for the whole process, so all register windows share it. The addresses serve as keys
    // to compare and are not dereferenced through the set.
    static QSet<const QToolButton *> open;
    return open;
}

// Membership in the set matters when a refresh runs while the window is still up: without it
// RefreshRegisterPaneButtons would enable the button again and a second window could be opened
// from it.
void whileOpen(const TRegisterContext &form, QToolButton *b, const std::function<void()> &open)
{
    // A null button is allowed: the window opens, and nothing is marked as open.
    if (b)
        openButtons().insert(b);
    // A scope guard, so the button is released even when opening ends in an exception. The removal
    // has to come before the refresh, because the refresh reads the set to decide whether the
    // button may be enabled.
    const auto done = qScopeGuard([&] {
        openButtons().remove(b);
        RefreshRegisterPaneButtons(form);
    });
    open();
}

// Shows the window of `kind` modally on `request`, its button disabled meanwhile;
// `after` runs with the window before it is freed.
template <class R>
void openWindow(const TRegisterContext &form, QToolButton *b, const QString &kind, const R &request,
                const std::function<void(QWidget *)> &after = {})
{
    // The lambdas here capture by reference, which holds because whileOpen runs the function
    // before it returns.
    whileOpen(form, b, [&] { OpenWindow(kind, form.Window, request, {.LockedButton = b, .After = after}); });
}


bool roomShown(const TRegisterContext &form)
{
    // An active query without rows still passes while it is editing. Callers that get false return
    // without a message, in contrast to roomFiles, which insists on a row and says so.
    TKQQuery *q = form.Query;
    return q->active() && (!q->isEmpty() || q->isEditing());
}

// ---- project pane

// A project's attachment list: the project's id as owner, its name as the title.
AttachmentRequest projectKeys(const QString &id, const QString &name, const TUserRights &r)
{
    return {.OwnerRecordId = id, .CaptionText = name, .Rights = r};
}

// Fills id and name for the selected region and reports whether both were found. The root region,
// which has no project above it, and an id without a named row end in the same message; callers
// must stop on false, as the outputs may then be empty.
bool projectOrSay(const TRegisterContext &form, QString &id, QString &name)
{
    id = projectOf(form.CurrentRegionID());
    // The name is looked up only for a non-empty id, which spares the root region a query.
    name = id.isEmpty() ? QString() : projectName(id);
    if (id.isEmpty() || name.isEmpty()) {
        ShowPromptMsg(QStringLiteral("没有房产项目"));
        return false;
    }
    return true;
}

// Common path of the project's files and pictures, which differ in the window kind alone. The
// rights passed on are the register's own, not those of a separate program.
void projectWindow(const TRegisterContext &form, QToolButton *b, const QString &kind)
{
    QString id, name;
    if (!projectOrSay(form, id, name))
        return;
    openWindow(form, b, kind, projectKeys(id, name, form.Rights()));
}

void projectFiles(const TRegisterContext &f, QToolButton *b) { projectWindow(f, b, kinds::SelectRegionFile); }
void projectPictures(const TRegisterContext &f, QToolButton *b) { projectWindow(f, b, kinds::SelectRegionPicture); }

void projectModels(const TRegisterContext &form, QToolButton *b)
{
    QString id, name;
    if (!projectOrSay(form, id, name))
        return;
    openWindow(form, b, kinds::RoomModelEdit, RoomModelRequest{.ProjectRecordId = id, .ProjectName = name, .Rights = form.Rights()});
}

void projectReminders(const TRegisterContext &form, QToolButton *b)
{
    QString id, name;
    if (!projectOrSay(form, id, name))
        return;
    // The same window kind serves roomReminders; here the request leaves RoomRecordID and RoomID
    // unset. RegionID is the selected node and RootRegionID its project, so on node 001004 the two
    // are 001004 and 001.
    openWindow(form, b, kinds::SelectRoomAwake,
               ReminderRequest{.Rights = programRights(form, kAwakeProgram),
                               .EmployeePicker = form.EmployeePicker(),
                               .RegionID = form.CurrentRegionID(),
                               .RootRegionID = id,
                               .HouseAddress = MakeHouseAddress(form.CurrentRegionID())});
}

// The agency data of the project of the selected node, edited in QyEdificeContract.
void projectAgency(const TRegisterContext &form, QToolButton *b)
{
    // A reference to the pane's pointer, so the query created below is kept there and later clicks
    // reuse it instead of building another.
    TKQQuery *&contract = form.Pane->QyEdificeContract;
    if (!contract) {
        contract = new TKQQuery(form.Window);
        contract->setObjectName(QStringLiteral("QyEdificeContract"));
        contract->setDatabaseName(kDb);
        contract->SqlType = G().CurrentSqlType;
        auto *update = new UpdateSql(contract);
        update->setObjectName(QStringLiteral("UPEdificeContract"));
        contract->setCachedUpdates(true);
        contract->UseTable(QStringLiteral("KQ_REGION_TABLE"), update);
    }
    QTreeWidgetItem *node = form.CurrentNode();
    // With no node selected, or on the root, the parameter is an empty id. Should no row match it,
    // the window still opens, and its edit button answers that a project must be entered first.
    const QString project = node && node != form.KQTreeView->rootNode() ? form.KQTreeView->GetTopNodeID(node) : QString();
    // The query outlives the window, so it is closed and run again at each click to load the
    // project of the node selected now rather than the one from the last time.
    contract->CloseQuery();
    contract->setSql({QStringLiteral("SELECT * FROM KQ_REGION_TABLE WHERE REGION_RECORD_ID = :REGION_RECORD_ID")});
    contract->setParam(QStringLiteral("REGION_RECORD_ID"), project);
    contract->OpenQuery();
    openWindow(form, b, kinds::EditContractCompany,
               RecordEditRequest{.EditQuery = contract,
                                 .Rights = form.Rights(),
                                 .CaptionText = node ? form.KQTreeView->GetNodeName(node) : QString()},
               [contract = contract](QWidget *) {
                   if (contract->isEditing())
                       contract->CancelRecord();
               });
}

// ---- room pane

AttachmentRequest roomKeys(const TRegisterContext &form)
{
    // Reads the current row of the register, so callers first make sure that a room is shown. The
    // room's id becomes the owner of the attachments and its address the title.
    TKQQuery *q = form.Query;
    return {.OwnerRecordId = text(q, "ROOM_RECORD_ID"), .CaptionText = text(q, "ROOM_ADD"), .Rights = form.Rights()};
}

// The windows on the rows of the register's room.
RoomWindowRequest roomRequest(const TRegisterContext &form, const TUserRights &r, bool withPicker)
{
    // The request carries the register's live query, not a copy, so the window sees the same
    // current row as the register. Money and price have separate decimals and rounding modes
    // because unit prices may be rounded differently from amounts.
    RoomWindowRequest request{.RoomDataSet = form.Query, .Rights = r, .Money = {form.Money().Decimals, form.Money().RoundMode},
                              .Price = {form.Price().Decimals, form.Price().RoundMode}};
    // Without the picker the request's member keeps its default; the window of fees due is opened
    // that way.
    if (withPicker)
        request.EmployeePicker = form.EmployeePicker();
    return request;
}

// The money windows that print their lines: the room's print path and fields too.
RoomWindowRequest listRequest(const TRegisterContext &form, const TUserRights &r)
{
    RoomWindowRequest request = roomRequest(form, r, true);
    request.MasterDataSetPath = kRoomPath;
    request.PrintFields = RoomPrintFieldArray(form);
    return request;
}

void roomPictures(const TRegisterContext &form, QToolButton *b)
{
    if (!roomShown(form))
        return;
    TKQQuery *q = form.Query;
    // The user picks among three targets before any window is opened. An answer other than 1, 2 or
    // 3 matches no branch below and ends the click.
    const int choice = SelectOneOfThreeNoDefault(QStringLiteral("浏览编辑房屋图片"), QStringLiteral("浏览编辑户型图片"),
                                                 QStringLiteral("浏览编辑楼盘图片"), QStringLiteral("操作选择窗口"));
    // The project comes from the room's own region, not from the tree node, since the row in hand
    // is what the pictures belong to.
    const QString project = projectOf(text(q, "REGION_RECORD_ID"));
    if (choice == 1) {
        openWindow(form, b, kinds::SelectRoomPicture, roomKeys(form));
    } else if (choice == 2) {
        // Model pictures are owned by the model's id, so a room without one has nothing to open
        // and the user is told why.
        if (text(q, "MODEL_RECORD_ID").isEmpty()) {
            ShowPromptMsg(QStringLiteral("该房产没有选择一个户型"));
            return;
        }
        openWindow(form, b, kinds::SelectRoomModelPicture,
                   AttachmentRequest{.OwnerRecordId = text(q, "MODEL_RECORD_ID"),
                                     .ModelName = text(q, "ROOM_MODEL"),
                                     .ProjectName = projectName(project),
                                     .Rights = form.Rights()});
    } else if (choice == 3) {
        openWindow(form, b, kinds::SelectRegionPicture, projectKeys(project, projectName(project), form.Rights()));
    }
}

// The rights of `program`, or the refusal `message` when the user may not browse it.
bool browseRight(const TRegisterContext &form, const QString &program, const QString &message, TUserRights &r)
{
    // The rights are stored in the caller's variable before the test, so it holds them on refusal
    // too; callers use them only after a true result.
    r = programRights(form, program);
    if (!r.Browse) {
        ShowPromptMsg(message);
        return false;
    }
    return true;
}

// A list of the room's rows opened with the browse right of its program.
void openRoomList(const TRegisterContext &form, QToolButton *b, const QString &program, const QString &refusal,
                  const QString &kind)
{
    TUserRights r;
    // The order counts: with no room shown the second test is skipped, so neither the rights are
    // read nor a refusal appears.
    if (!roomShown(form) || !browseRight(form, program, refusal, r))
        return;
    openWindow(form, b, kind, listRequest(form, r));
}

void roomPlan(const TRegisterContext &form, QToolButton *b)
{
    openRoomList(form, b, kPlanProgram, QStringLiteral("您没有房产房产付款计划资料的浏览权限"), kinds::PayPlanEdit);
}

// Stays apart from openRoomList because its request goes without the print path and print fields
// that listRequest adds.
void roomReceipts(const TRegisterContext &form, QToolButton *b)
{
    TUserRights r;
    if (!roomShown(form) || !browseRight(form, kPayProgram, rights::ReceiptBrowseRefusal, r))
        return;
    openWindow(form, b, kinds::Receipts, roomRequest(form, r, true));
}

void roomFees(const TRegisterContext &form, QToolButton *b)
{
    if (!roomShown(form))
        return;
    // One button covers two windows, with the first answer as the default. Fees due use the
    // register's own rights, whereas fees received need the browse right of the receipt program,
    // so that check is made in the second branch alone.
    const int choice = SelectOneOfTwoDefault(1, QStringLiteral("应收代办费用资料"), QStringLiteral("已收代办费用资料"),
                                             QStringLiteral("操作选择"));
    if (choice == 1) {
        // The callback holds its own copy of the context. It handles the room's COMMISSION_MONEY
        // total first and sets the state of the controls afterwards, so the controls are set with
        // that step behind them.
        openWindow(form, b, kinds::CommissionDue, roomRequest(form, form.Rights(), false), [form](QWidget *) {
                       StoreAttachedTotal(form.Query, QStringLiteral("COMMISSION_MONEY"));
                       form.DS->SetControlsState();
                   });
    } else if (choice == 2) {
        TUserRights r;
        if (!browseRight(form, kPayProgram, rights::ReceiptBrowseRefusal, r))
            return;
        openWindow(form, b, kinds::CommissionPay, roomRequest(form, r, true));
    }
}

void roomFiles(const TRegisterContext &form, QToolButton *b)
{
    // Stricter than roomShown: an empty query is refused even while editing, because the files are
    // attached to the ROOM_RECORD_ID of a row.
    if (!form.Query->active() || form.Query->isEmpty()) {
        ShowPromptMsg(QStringLiteral("没有房产记录，不能有房产电子文档"));
        return;
    }
    openWindow(form, b, kinds::SelectRoomFile, roomKeys(form));
}

void roomCommissions(const TRegisterContext &form, QToolButton *b)
{
    openRoomList(form, b, kCommissionProgram, QStringLiteral("您没有房产销售人员佣金管理的浏览权限"), kinds::SellerMoney);
}

void roomReminders(const TRegisterContext &form, QToolButton *b)
{
    TUserRights r;
    if (!roomShown(form) || !browseRight(form, kAwakeProgram, QStringLiteral("您没有浏览事务提醒资料的权限"), r))
        return;
    TKQQuery *q = form.Query;
    // Region and project are taken from the room's row. A room in region 001004 sends 001004 as
    // RegionID and 001 as RootRegionID, together with its own record id, which the project pane's
    // request lacks.
    openWindow(form, b, kinds::SelectRoomAwake,
               ReminderRequest{.Rights = r,
                               .EmployeePicker = form.EmployeePicker(),
                               .RoomRecordID = text(q, "ROOM_RECORD_ID"),
                               .RegionID = text(q, "REGION_RECORD_ID"),
                               .RootRegionID = projectOf(text(q, "REGION_RECORD_ID")),
                               .HouseAddress = text(q, "HOUSE_ADD"),
                               .RoomID = text(q, "ROOM_ID")},
               [form](QWidget *) { form.QyAwake->CloseQuery(); }); // the reminder grid reloads when next shown
}

void roomAgency(const TRegisterContext &form, QToolButton *b)
{
    if (!roomShown(form))
        return;
    // The window edits the register's own query, so whatever state it leaves there is the
    // register's state as well.
    openWindow(form, b, kinds::EditContractRoom,
               RecordEditRequest{.EditQuery = form.Query,
                                 .Rights = form.Rights(),
                                 .Money = {form.Money().Decimals, form.Money().RoundMode},
                                 .Price = {form.Price().Decimals, form.Price().RoundMode}},
               [form](QWidget *) {
                   // An edit left open would keep the register in editing state, and the refresh
                   // after the window closes would then disable the room pane's buttons.
                   if (form.Query->isEditing())
                       form.Query->CancelRecord();
               });
}

const QList<PaneButton> &paneButtons()
{
    // Built at the first call and constant afterwards. The row order is a contract: the build step
    // appends buttons in it, the refresh step pairs rows and buttons by index, and it is also the
    // order on screen. The first room row without the agency flag gets the place before the
    // existing facilities button, so moving another row to the top changes which one stands there.
    static const QList<PaneButton> buttons{
        // project pane, in the order they stand
        {"SpeedButton13", "房产项目代理资料", {kinds::EditContractCompany}, true, true, projectAgency},
        {"SpeedButton3", "相关户型资料", {kinds::RoomModelEdit}, true, false, projectModels},
        {"SpeedButton2", "相关房产图片", {kinds::SelectRegionPicture}, true, false, projectPictures},
        {"SpeedButton1", "相关文档资料", {kinds::SelectRegionFile}, true, false, projectFiles},
        {"SpeedButton5", "事务提醒资料", {kReminderListKind}, true, false, projectReminders},
        // room pane, after 附属房产设施 but the first
        {"SpeedButton4", "相关房产图片", {kinds::SelectRoomPicture, kinds::SelectRoomModelPicture, kinds::SelectRegionPicture},
         false, false, roomPictures},
        {"Client_Ought_Button", "房产付款计划", {kinds::PayPlanEdit}, false, false, roomPlan},
        {"SpeedButton7", "房产销售收款", {kinds::Receipts}, false, false, roomReceipts},
        {"Room_Client_Button", "代办费用资料", {kinds::CommissionDue, kinds::CommissionPay},
         false, false, roomFees},
        {"SpeedButton8", "相关文档资料", {kinds::SelectRoomFile}, false, false, roomFiles},
        {"SpeedButton9", "销售人员资料", {kinds::SellerMoney}, false, false, roomCommissions},
        {"SpeedButton6", "事务提醒资料", {kReminderListKind}, false, false, roomReminders},
        {"SpeedButton11", "房产项目代理资料", {kinds::EditContractCompany}, false, true, projectAgency},
        {"SpeedButton12", "房屋代理资料", {kinds::EditContractRoom}, false, true, roomAgency},
    };
    return buttons;
}

// The project pane's buttons stand at fixed places: 129 pixels apart from Left 133.
constexpr int kProjectLeft = 133;
// The button width of 125 plus a gap of 4. The button in slot 2 therefore starts at 133 + 2 × 129
// = 391.
constexpr int kProjectStep = 129;
constexpr int kButtonWidth = 125;
constexpr int kButtonHeight = 28;

} // namespace

// Meant to run once per pane, since it appends to the pane's button list and the refresh pairs
// that list with the table from index 0. The pertain button must already stand in the room layout,
// as the other room buttons are placed relative to it.
void BuildRegisterPaneButtons(const TRegisterContext &form, QBoxLayout *right, QHBoxLayout *roomButtons)
{
    TRegisterPaneParts &pane = *form.Pane;
    auto *strip = pane.ProjectStrip = new QFrame(form.Window);
    strip->setObjectName(QStringLiteral("PanelProjectButtons"));
    // This inner widget has no layout, because the refresh moves its buttons by hand. The
    // stretches on both sides of it keep it centred in the strip.
    auto *inner = pane.ProjectStripInner = new QWidget(strip);
    inner->setObjectName(QStringLiteral("PanelProjectButtonsInner"));
    auto *stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(0, 2, 0, 2);
    stripLayout->addStretch(1);
    stripLayout->addWidget(inner);
    stripLayout->addStretch(1);
    right->addWidget(strip);

    // The room pane's agency buttons stand on a strip of their own under the
    // room buttons: on one row with them the captions would not fit.
    QWidget *roomStrip = form.PertainButton->parentWidget();
    auto *agencyStrip = pane.AgencyStrip = new QFrame(roomStrip->parentWidget());
    agencyStrip->setObjectName(QStringLiteral("PanelAgencyButtons"));
    auto *agencyLayout = new QHBoxLayout(agencyStrip);
    agencyLayout->setContentsMargins(2, 0, 2, 2);
    // Two stretches with nothing between them yet. Agency buttons go in at count() - 1, just
    // before the second stretch: the first at index 1, the next at index 2, so they stay centred
    // and in table order.
    agencyLayout->addStretch(1);
    agencyLayout->addStretch(1);
    if (auto *rooms = qobject_cast<QBoxLayout *>(roomStrip->parentWidget()->layout()))
        rooms->insertWidget(rooms->indexOf(roomStrip) + 1, agencyStrip);

    // Follows the insertion point. If the pertain button is at index 0, the first room button goes
    // in at 0 and pushes it to 1; the two increments then make the position 2, so the remaining
    // buttons line up behind it.
    int roomPos = roomButtons->indexOf(form.PertainButton);
    bool first = true;
    for (const PaneButton &p : paneButtons()) {
        // The project flag is tested before the agency flag, so a row with both belongs to the
        // project strip. The placement branches below test in the same order and have to agree
        // with this.
        QWidget *parent = p.project ? inner : p.agency ? agencyStrip : roomStrip;
        auto *b = new QToolButton(parent);
        // Appended for each row without exception, as a skipped row would shift the index pairing
        // in RefreshRegisterPaneButtons.
        pane.Buttons.append(b);
        b->setObjectName(QLatin1String(p.name));
        b->setText(QString::fromUtf8(p.caption));
        const auto click = p.click;
        // The handler keeps a copy of the context, so the objects that the context points to must
        // live as long as the button can be clicked.
        form.Window->setClickHandler(b, [form, b, click](QObject *) { click(form, b); });
        if (p.project) {
            b->setFixedSize(kButtonWidth, kButtonHeight);
        } else if (p.agency) {
            agencyLayout->insertWidget(agencyLayout->count() - 1, b);
        } else if (first) {
            roomButtons->insertWidget(roomPos++, b); // 相关房产图片 stands before 附属房产设施
            ++roomPos;
            first = false;
        } else {
            roomButtons->insertWidget(roomPos++, b);
        }
    }
    // The project buttons have a size but no position until this first refresh, which also sizes
    // the inner widget around them.
    RefreshRegisterPaneButtons(form);
}

// Can be called at any time, even before the panes are built, when the missing strip makes it
// return at once. It recomputes the whole state from mode, setting, query, registry and open
// windows, so repeated calls do no harm.
void RefreshRegisterPaneButtons(const TRegisterContext &form)
{
    const TRegisterPaneParts &pane = *form.Pane;
    QFrame *strip = pane.ProjectStrip;
    if (!strip)
        return;
    const bool agency = G().ShowAgentRooms;
    strip->setVisible(form.mode() == ProjectsMode);
    pane.AgencyStrip->setVisible(agency);
    // Room buttons are disabled while the room's row is being edited; project buttons do not
    // depend on that row and stay usable.
    const bool browsing = !form.Query->isEditing();
    int slot = 0;
    const QList<PaneButton> &table = paneButtons();
    for (int i = 0; i < table.size() && i < pane.Buttons.size(); ++i) {
        const PaneButton &p = table[i];
        QToolButton *b = pane.Buttons[i];
        // Has to precede the slot test below, which asks whether this button is shown.
        b->setVisible(!p.agency || agency);
        bool registered = false;
        // One registered kind is enough, so a button that offers several windows is enabled as
        // soon as one of them can be opened.
        for (const QString &k : p.kinds)
            registered = registered || WindowRegistry::has(k);
        b->setEnabled(registered && !openButtons().contains(b) && (p.project || browsing));
        // Asks whether the button would show if the strip did, so the slots come out right even
        // while the strip is hidden in another mode. Hidden buttons take no slot: without agency
        // data SpeedButton13 is skipped, SpeedButton3 moves to 133 and SpeedButton2 to 262.
        if (p.project && b->isVisibleTo(strip)) {
            b->move(kProjectLeft + kProjectStep * slot, 2);
            ++slot;
        }
    }
    // Sized to the slots in use: four buttons give 133 + 4 × 129 = 649 pixels, five give 778. The
    // 4 added to the height leaves 2 pixels above and below each button.
    pane.ProjectStripInner->setFixedSize(kProjectLeft + kProjectStep * slot, kButtonHeight + 4);
}

TPrintFieldsArray RoomPrintFieldArray(const TRegisterContext &form)
{
    TPrintFieldsArray fields;
    QStringList seen;
    // Keeps the order of the columns. A field name that occurs twice is taken at its first place,
    // with the caption it has there, and the region id is left out.
    for (const TFieldsData &d : *form.RoomColumns()) {
        if (d.FieldName == QLatin1String("REGION_RECORD_ID") || seen.contains(d.FieldName))
            continue;
        seen << d.FieldName;
        fields.append({.FieldName = d.FieldName, .Caption = d.Caption, .DataSet = QStringLiteral("M"),
                       .MasterList = true, .DetailList = true});
    }
    return fields;
}

// ---------------------------------------------------------------- printing

namespace {

// With a node selected, the title is the region's full name followed by `withNode`; without one,
// it is `without` alone.
QString regionTitle(const TRegisterContext &form, const QString &withNode, const QString &without)
{
    QTreeWidgetItem *node = form.CurrentNode();
    if (!node)
        return without;
    return MakeRegionFullName(form.CurrentRegionID()) + withNode;
}

// The room list: the room columns of the field settings, the footer's sums of
// the areas, amounts and counts.
bool completeRoomList(const TRegisterContext &form, PrintRequest &job)
{
    // Set first, since both the export columns and the sums below are derived from this list.
    job.MasterFields = RoomPrintFieldArray(form);
    job.ExportReportName = regionTitle(form, QStringLiteral("房产资料"), QStringLiteral("房产资料"));
    job.ExportColumns = ExportColumnsOf(job.MasterFields);
    for (const TPrintFields &f : job.MasterFields) {
        // Stays empty for a column that has no sum, yet is appended all the same, so ExportSums
        // keeps one entry per master field and the sums stand under their columns.
        QString sum;
        for (const char *part : {"PUBLIC_AREA", "INSIDE_AREA", "BUILD_AREA", "_MONEY", "_NUMBER"})
            if (f.FieldName.contains(QLatin1String(part))) {
                // A name qualifies by containing one of the parts, as COMMISSION_MONEY does with
                // _MONEY. An empty footer becomes 0, and the break stops at the first match so the
                // footer is read once.
                GetGridFooterText(form.DBGrid1, f.FieldName, sum);
                if (sum.isEmpty())
                    sum = QStringLiteral("0");
                break;
            }
        job.ExportSums.append({.FieldName = sum});
    }
    return true;
}

// The current room's receipts, staged in memory with the balance left after each.
bool completeRoomReceipts(const TRegisterContext &form, PrintRequest &job)
{
    TKQQuery *room = form.Query;
    // Returning false tells the caller that there is nothing to print; the request is still
    // untouched at this point.
    if (!room->active() || room->isEmpty()) {
        ShowPromptMsg(QStringLiteral("没有房屋记录"));
        return false;
    }
    // Kept in the pane rather than locally, because the printout's After callback closes this same
    // query.
    TKQQuery *&pay = form.Pane->QyPay;
    if (!pay) {
        pay = new TKQQuery(form.Window);
        pay->setObjectName(QStringLiteral("QyPay"));
        pay->setDatabaseName(kDb);
        pay->setCachedUpdates(true);
        // The quoted ROOM_RECORD_ID is a text literal, not the column, so this statement supplies
        // the columns; the receipts are put in by ListRoomReceipts below.
        pay->setSql({QStringLiteral("SELECT  *  FROM  KQ_PRINT_PAY_MONEY_TABLE WHERE ROOM_RECORD_ID = 'ROOM_RECORD_ID'")});
    }
    // Drops the rows of an earlier printout and comes before the field and handler are set up. The
    // calculated field is added just once, because the query is reused.
    pay->CloseQuery();
    if (!pay->findField(QStringLiteral("ROOM_ADD")))
        pay->addCalculatedField(QStringLiteral("ROOM_ADD"), FieldType::String, 120);
    const QString roomAdd = text(room, "ROOM_ADD");
    // Set anew for each printout, as the handler holds a copy of this room's address and an older
    // one would still fill in the previous room's. It must be in place before the query opens.
    pay->setHandler(DatasetEvent::CalcFields, [roomAdd](Dataset *d) {
        d->fieldByName(QStringLiteral("ROOM_ADD"))->setAsString(roomAdd);
    });
    pay->OpenQuery();
    // Receipts that could not be listed come back from the call and are reported one by one;
    // printing goes on with the others.
    for (const UnlistedReceipt &u : ListRoomReceipts(pay, kDb, text(room, "ROOM_RECORD_ID"),
                                                     StrToMoney(room->fieldByName(QStringLiteral("REAL_ROOM_SUM_MONEY"))->asString())))
        ShowErrorMsg(u.Message());
    // Replaces the whole request. The path is read from the old one before the assignment, so it
    // carries over.
    job = ReceiptPrintRequest(pay, roomAdd, job.MasterDataSetPath);
    return true;
}

} // namespace

QList<TPrintout> RegisterPrintouts(const TRegisterContext &form)
{
    // Yields a test that reads the mode when it is called, so a printout follows a mode change
    // made after this list was built.
    const auto inMode = [form](TRegisterMode mode) { return [form, mode] { return form.mode() == mode; }; };
    // The reminder columns up to the note, then the audit columns.
    const TPrintFieldsArray reminderFields =
        PrintFieldList(ColumnsUpTo(AwakeFieldsData(), QStringLiteral("NOTE")) + AuditPrintColumns(), QStringLiteral("M"));
    return {
        {.Caption = QStringLiteral("打印房产资料"),
         .Request = {.PrintIndex = QStringLiteral("EdificeFormRoom"),
                     .TemplateTable = QStringLiteral("SYS_PRINT_ROOM_TABLE"),
                     .TemplateKind = 1,
                     .DesignCaption = QStringLiteral("设置房产资料报表(单表报表模版)"),
                     .MasterDataSetPath = kRoomPath,
                     .ExportEnabled = true,
                     .ExportDataSet = form.Query},
         .Empty = true,
         .Offered = inMode(RoomsMode),
         .Complete = [form](PrintRequest &p) { return completeRoomList(form, p); }},
        {.Caption = QStringLiteral("打印房产销售收款资料"),
         .Request = ReceiptPrintRequest(nullptr, QString(), kRoomPath),
         .Empty = true,
         .Offered = inMode(RoomsMode),
         .Complete = [form](PrintRequest &p) { return completeRoomReceipts(form, p); },
         // The print entry form is done with the staged rows when it closes; the list
         // report's preview stays open on them (to show and export them), and the next
         // printout stages them again.
         .After = [form] { form.Pane->QyPay->CloseQuery(); }},
        // Offered alone: asked under no caption.
        {.Request = {.PrintIndex = QStringLiteral("EdificeFormAwake"),
                     .TemplateTable = QStringLiteral("SYS_PRINT_ROOM_TABLE"),
                     .TemplateKind = 1,
                     .DesignCaption = QStringLiteral("设置房产事务提醒资料报表(单表报表模版)"),
                     .MasterFields = reminderFields,
                     .MasterDataSetPath = QStringLiteral("M,EdificeForm.QyAwake"),
                     .ExportEnabled = true,
                     .ExportDataSet = form.QyAwake,
                     .ExportColumns = ExportColumnsOf(reminderFields)},
         .Empty = true,
         .Offered = inMode(RemindersMode),
         .Complete =
             [form](PrintRequest &p) {
                 // Everything else in this request is known when the list is built; the title
                 // waits until printing because it depends on the node selected then.
                 p.ExportReportName = regionTitle(form, QStringLiteral("房产资料"), QStringLiteral("房产事务提醒资料"));
                 return true;
             }},
    };
}

} // namespace velmora
