#include "EdificePaneUnit.h"

#include "DbError.h"
#include "EdificeFormUnit.h"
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
#include "WindowRegistry.h"

#include <QBoxLayout>
#include <QDialog>
#include <QFrame>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QToolButton>
#include <QTreeWidgetItem>

namespace velmora {

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);
const QString kGroup = QStringLiteral("房产销售管理");
const QString kAwakeProgram = QStringLiteral("房产事务提醒资料管理");
const QString kPlanProgram = QStringLiteral("房产销售付款计划管理");
const QString kPayProgram = QStringLiteral("房产销售收款资料管理");
const QString kCommissionProgram = QStringLiteral("销售人员销售佣金管理");
const QString kRoomPath = QStringLiteral("M,EdificeForm.Query");

QString text(Dataset *q, const char *field) { return q->fieldByName(QLatin1String(field))->asString().trimmed(); }

// One pane button: the window kinds it may open (enabled when one is registered).
struct PaneButton {
    const char *name;
    const char *caption;
    QStringList kinds;
    bool project;   // in the project pane (else the room pane)
    bool agency;    // shown only with agency data
    void (*click)(TEdificeForm *, QToolButton *);
};

QToolButton *button(TEdificeForm *form, const char *name) { return form->findChild<QToolButton *>(QLatin1String(name)); }

// The rights of a program of the sales group, read now for the current user.
TUserRights programRights(TEdificeForm *form, const QString &program)
{
    TUserRights r;
    form->KQChild->GetUserRights(kGroup, program, r, G().CurrentUserID);
    return r;
}

// The project above a region: its id (the region's first three characters) and name.
QString projectOf(const QString &regionId) { return regionId == kRootRegionID ? QString() : regionId.left(3); }
QString projectName(const QString &projectId)
{
    return GetSQLValueStr(kDb, QStringLiteral("SELECT REGION_NAME FROM KQ_REGION_TABLE WHERE REGION_RECORD_ID = ?"),
                          {projectId});
}

// Shows the window of `kind` modally with `props`, its button disabled meanwhile;
// `after` runs with the window before it is freed. False when the kind is not registered.
bool openWindow(TEdificeForm *form, QToolButton *b, const QString &kind, const QVariantHash &props,
                const std::function<void(QWidget *)> &after = {})
{
    QWidget *w = WindowRegistry::create(kind, form);
    if (!w)
        return false;
    std::unique_ptr<QWidget> owned(w);
    for (auto it = props.begin(); it != props.end(); ++it)
        w->setProperty(it.key().toLatin1().constData(), it.value());
    if (b) {
        b->setProperty("paneWindowOpen", true);
        b->setEnabled(false);
    }
    auto done = [&] {
        if (b)
            b->setProperty("paneWindowOpen", false);
        RefreshRegisterPaneButtons(form);
    };
    try {
        ForceFocus(w);
        if (auto *d = qobject_cast<QDialog *>(w))
            DialogRunner::exec(d);
        if (after)
            after(w);
    } catch (...) {
        done();
        throw;
    }
    done();
    return true;
}

QVariant object(QObject *o) { return QVariant::fromValue(o); }
QVariant rights(const TUserRights &r) { return QVariant::fromValue(r); }

bool roomShown(TEdificeForm *form)
{
    TKQQuery *q = form->Query;
    return q->active() && (!q->isEmpty() || q->isEditing());
}

// ---- project pane

// A project's attachment list: the project's id as owner, its name as the title.
QVariantHash projectKeys(const QString &id, const QString &name, const TUserRights &r)
{
    return {{"OwnerRecordId", id}, {"CaptionText", name}, {"Rights", rights(r)}};
}

bool projectOrSay(TEdificeForm *form, QString &id, QString &name)
{
    id = projectOf(form->CurrentRegionID());
    name = id.isEmpty() ? QString() : projectName(id);
    if (id.isEmpty() || name.isEmpty()) {
        ShowPromptMsg(QStringLiteral("没有房产项目"));
        return false;
    }
    return true;
}

void projectWindow(TEdificeForm *form, QToolButton *b, const QString &kind)
{
    QString id, name;
    if (!projectOrSay(form, id, name))
        return;
    openWindow(form, b, kind, projectKeys(id, name, form->Rights));
}

void projectFiles(TEdificeForm *f, QToolButton *b) { projectWindow(f, b, QStringLiteral("SelectRegionFileForm")); }
void projectPictures(TEdificeForm *f, QToolButton *b) { projectWindow(f, b, QStringLiteral("SelectRegionPictureForm")); }

void projectModels(TEdificeForm *form, QToolButton *b)
{
    QString id, name;
    if (!projectOrSay(form, id, name))
        return;
    openWindow(form, b, QStringLiteral("RoomModelEditForm"),
               {{"ProjectRecordId", id}, {"ProjectName", name}, {"Rights", rights(form->Rights)}});
}

void projectReminders(TEdificeForm *form, QToolButton *b)
{
    QString id, name;
    if (!projectOrSay(form, id, name))
        return;
    openWindow(form, b, QStringLiteral("SelectRoomAwakeForm"),
               {{"EmployeePicker", object(form->EmployeePicker())},
                {"RegionID", form->CurrentRegionID()},
                {"ProjectID", id},
                {"HouseAdd", MakeHouseAddress(form->CurrentRegionID())},
                {"Rights", rights(programRights(form, kAwakeProgram))}});
}

// The agency data of the project of the selected node, edited in QyEdificeContract.
void projectAgency(TEdificeForm *form, QToolButton *b)
{
    auto *contract = form->findChild<TKQQuery *>(QStringLiteral("QyEdificeContract"));
    if (!contract) {
        contract = new TKQQuery(form);
        contract->setObjectName(QStringLiteral("QyEdificeContract"));
        contract->setDatabaseName(kDb);
        contract->SqlType = G().CurrentSqlType;
        auto *update = new UpdateSql(contract);
        update->setObjectName(QStringLiteral("UPEdificeContract"));
        contract->setCachedUpdates(true);
        contract->UseTable(QStringLiteral("KQ_REGION_TABLE"), update);
    }
    QTreeWidgetItem *node = form->CurrentNode();
    const QString project = node && node != form->KQTreeView->rootNode() ? form->KQTreeView->GetTopNodeID(node) : QString();
    contract->CloseQuery();
    contract->setSql({QStringLiteral("SELECT * FROM KQ_REGION_TABLE WHERE REGION_RECORD_ID = :REGION_RECORD_ID")});
    contract->setParam(QStringLiteral("REGION_RECORD_ID"), project);
    contract->OpenQuery();
    openWindow(form, b, QStringLiteral("EditContractCompanyForm"),
               {{"Rights", rights(form->Rights)},
                {"EditQuery", object(contract)},
                {"CaptionText", node ? form->KQTreeView->GetNodeName(node) : QString()}},
               [contract](QWidget *) {
                   if (contract->isEditing())
                       contract->CancelRecord();
               });
}

// ---- room pane

QVariantHash roomKeys(TEdificeForm *form)
{
    TKQQuery *q = form->Query;
    return {{"CaptionText", text(q, "ROOM_ADD")}, {"OwnerRecordId", text(q, "ROOM_RECORD_ID")}, {"Rights", rights(form->Rights)}};
}

void roomPictures(TEdificeForm *form, QToolButton *b)
{
    if (!roomShown(form))
        return;
    TKQQuery *q = form->Query;
    const int choice = SelectOneOfThreeNoDefault(QStringLiteral("浏览编辑房屋图片"), QStringLiteral("浏览编辑户型图片"),
                                                 QStringLiteral("浏览编辑楼盘图片"), QStringLiteral("操作选择窗口"));
    const QString project = projectOf(text(q, "REGION_RECORD_ID"));
    if (choice == 1) {
        openWindow(form, b, QStringLiteral("SelectRoomPictureForm"), roomKeys(form));
    } else if (choice == 2) {
        if (text(q, "MODEL_RECORD_ID").isEmpty()) {
            ShowPromptMsg(QStringLiteral("该房产没有选择一个户型"));
            return;
        }
        openWindow(form, b, QStringLiteral("SelectRoomModelPictureForm"),
                   {{"ProjectName", projectName(project)},
                    {"ModelName", text(q, "ROOM_MODEL")},
                    {"OwnerRecordId", text(q, "MODEL_RECORD_ID")},
                    {"Rights", rights(form->Rights)}});
    } else if (choice == 3) {
        openWindow(form, b, QStringLiteral("SelectRegionPictureForm"), projectKeys(project, projectName(project), form->Rights));
    }
}

// The rights of `program`, or the refusal `message` when the user may not browse it.
bool browseRight(TEdificeForm *form, const QString &program, const QString &message, TUserRights &r)
{
    r = programRights(form, program);
    if (!r.Browse) {
        ShowPromptMsg(message);
        return false;
    }
    return true;
}

void roomPlan(TEdificeForm *form, QToolButton *b)
{
    TUserRights r;
    if (!roomShown(form) || !browseRight(form, kPlanProgram, QStringLiteral("您没有房产房产付款计划资料的浏览权限"), r))
        return;
    openWindow(form, b, QStringLiteral("SelectClientOughtChargeItemEditForm"),
               {{"EmployeePicker", object(form->EmployeePicker())},
                {"RoomDataSet", object(form->Query)},
                {"Rights", rights(r)},
                {"MasterDataSetPath", kRoomPath},
                {"FieldDescriptors", QVariant::fromValue(RoomPrintFieldArray(form))},
                {"MoneyRoundMode", form->MoneyRoundMode},
                {"MoneyDecimals", form->MoneyDecimals}});
}

void roomReceipts(TEdificeForm *form, QToolButton *b)
{
    TUserRights r;
    if (!roomShown(form) || !browseRight(form, kPayProgram, QStringLiteral("您没有房产销售收付款资料的浏览权限"), r))
        return;
    openWindow(form, b, QStringLiteral("SelectRoomIntoMneyEditForm"),
               {{"EmployeePicker", object(form->EmployeePicker())}, {"RoomDataSet", object(form->Query)}, {"Rights", rights(r)}});
}

void roomFees(TEdificeForm *form, QToolButton *b)
{
    if (!roomShown(form))
        return;
    const int choice = SelectOneOfTwoDefault(1, QStringLiteral("应收代办费用资料"), QStringLiteral("已收代办费用资料"),
                                             QStringLiteral("操作选择"));
    if (choice == 1) {
        openWindow(form, b, QStringLiteral("SelectRoomClientCommissionForm"),
                   {{"RoomDataSet", object(form->Query)}, {"Rights", rights(form->Rights)}}, [form](QWidget *w) {
                       Q_UNUSED(w);
                       StoreAttachedTotal(form->Query, QStringLiteral("COMMISSION_MONEY"));
                       form->DS->SetControlsState();
                   });
    } else if (choice == 2) {
        TUserRights r;
        if (!browseRight(form, kPayProgram, QStringLiteral("您没有房产销售收付款资料的浏览权限"), r))
            return;
        openWindow(form, b, QStringLiteral("SelectRoomClientCommissionPayMoneyForm"),
                   {{"EmployeePicker", object(form->EmployeePicker())}, {"RoomDataSet", object(form->Query)}, {"Rights", rights(r)}});
    }
}

void roomFiles(TEdificeForm *form, QToolButton *b)
{
    if (!form->Query->active() || form->Query->isEmpty()) {
        ShowPromptMsg(QStringLiteral("没有房产记录，不能有房产电子文档"));
        return;
    }
    openWindow(form, b, QStringLiteral("SelectRoomFileForm"), roomKeys(form));
}

void roomCommissions(TEdificeForm *form, QToolButton *b)
{
    TUserRights r;
    if (!roomShown(form) || !browseRight(form, kCommissionProgram, QStringLiteral("您没有房产销售人员佣金管理的浏览权限"), r))
        return;
    openWindow(form, b, QStringLiteral("SelectRoomEmployeeMoneyForm"),
               {{"EmployeePicker", object(form->EmployeePicker())},
                {"RoomDataSet", object(form->Query)},
                {"FieldDescriptors", QVariant::fromValue(RoomPrintFieldArray(form))},
                {"MasterDataSetPath", kRoomPath},
                {"MoneyDecimals", form->MoneyDecimals},
                {"MoneyRoundMode", form->MoneyRoundMode},
                {"Rights", rights(r)}});
}

void roomReminders(TEdificeForm *form, QToolButton *b)
{
    TUserRights r;
    if (!roomShown(form) || !browseRight(form, kAwakeProgram, QStringLiteral("您没有浏览事务提醒资料的权限"), r))
        return;
    TKQQuery *q = form->Query;
    openWindow(form, b, QStringLiteral("SelectRoomAwakeForm"),
               {{"EmployeePicker", object(form->EmployeePicker())},
                {"RoomRecordID", text(q, "ROOM_RECORD_ID")},
                {"RegionID", text(q, "REGION_RECORD_ID")},
                {"ProjectID", projectOf(text(q, "REGION_RECORD_ID"))},
                {"HouseAdd", text(q, "HOUSE_ADD")},
                {"RoomID", text(q, "ROOM_ID")},
                {"Rights", rights(r)},
                {"AwakeQuery", object(form->QyAwake)}},
               [form](QWidget *) { form->QyAwake->CloseQuery(); }); // the reminder grid reloads when next shown
}

void roomAgency(TEdificeForm *form, QToolButton *b)
{
    if (!roomShown(form))
        return;
    openWindow(form, b, QStringLiteral("EditContractRoomForm"),
               {{"Rights", rights(form->Rights)},
                {"EditQuery", object(form->Query)},
                {"PriceDecimals", form->PriceDecimals},
                {"PriceRoundMode", form->PriceRoundMode},
                {"MoneyDecimals", form->MoneyDecimals},
                {"MoneyRoundMode", form->MoneyRoundMode}},
               [form](QWidget *) {
                   if (form->Query->isEditing())
                       form->Query->CancelRecord();
               });
}

const QList<PaneButton> &paneButtons()
{
    static const QList<PaneButton> buttons{
        // project pane, in the order they stand
        {"SpeedButton13", "房产项目代理资料", {"EditContractCompanyForm"}, true, true, projectAgency},
        {"SpeedButton3", "相关户型资料", {"RoomModelEditForm"}, true, false, projectModels},
        {"SpeedButton2", "相关房产图片", {"SelectRegionPictureForm"}, true, false, projectPictures},
        {"SpeedButton1", "相关文档资料", {"SelectRegionFileForm"}, true, false, projectFiles},
        {"SpeedButton5", "事务提醒资料", {"SelectRoomAwakeForm"}, true, false, projectReminders},
        // room pane, after 附属房产设施 but the first
        {"SpeedButton4", "相关房产图片", {"SelectRoomPictureForm", "SelectRoomModelPictureForm", "SelectRegionPictureForm"},
         false, false, roomPictures},
        {"Client_Ought_Button", "房产付款计划", {"SelectClientOughtChargeItemEditForm"}, false, false, roomPlan},
        {"SpeedButton7", "房产销售收款", {"SelectRoomIntoMneyEditForm"}, false, false, roomReceipts},
        {"Room_Client_Button", "代办费用资料", {"SelectRoomClientCommissionForm", "SelectRoomClientCommissionPayMoneyForm"},
         false, false, roomFees},
        {"SpeedButton8", "相关文档资料", {"SelectRoomFileForm"}, false, false, roomFiles},
        {"SpeedButton9", "销售人员资料", {"SelectRoomEmployeeMoneyForm"}, false, false, roomCommissions},
        {"SpeedButton6", "事务提醒资料", {"SelectRoomAwakeForm"}, false, false, roomReminders},
        {"SpeedButton11", "房产项目代理资料", {"EditContractCompanyForm"}, false, true, projectAgency},
        {"SpeedButton12", "房屋代理资料", {"EditContractRoomForm"}, false, true, roomAgency},
    };
    return buttons;
}

// The project pane's buttons stand at fixed places: 129 pixels apart from Left 133.
constexpr int kProjectLeft = 133;
constexpr int kProjectStep = 129;
constexpr int kButtonWidth = 125;
constexpr int kButtonHeight = 28;

} // namespace

void BuildRegisterPaneButtons(TEdificeForm *form, QBoxLayout *right, QHBoxLayout *roomButtons)
{
    auto *strip = new QFrame(form);
    strip->setObjectName(QStringLiteral("PanelProjectButtons"));
    auto *inner = new QWidget(strip);
    inner->setObjectName(QStringLiteral("PanelProjectButtonsInner"));
    auto *stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(0, 2, 0, 2);
    stripLayout->addStretch(1);
    stripLayout->addWidget(inner);
    stripLayout->addStretch(1);
    right->addWidget(strip);

    // The room pane's agency buttons stand on a strip of their own under the
    // room buttons: on one row with them the captions would not fit.
    QWidget *roomStrip = form->PertainButton->parentWidget();
    auto *agencyStrip = new QFrame(roomStrip->parentWidget());
    agencyStrip->setObjectName(QStringLiteral("PanelAgencyButtons"));
    auto *agencyLayout = new QHBoxLayout(agencyStrip);
    agencyLayout->setContentsMargins(2, 0, 2, 2);
    agencyLayout->addStretch(1);
    agencyLayout->addStretch(1);
    if (auto *rooms = qobject_cast<QBoxLayout *>(roomStrip->parentWidget()->layout()))
        rooms->insertWidget(rooms->indexOf(roomStrip) + 1, agencyStrip);

    int roomPos = roomButtons->indexOf(form->PertainButton);
    bool first = true;
    for (const PaneButton &p : paneButtons()) {
        QWidget *parent = p.project ? inner : p.agency ? agencyStrip : roomStrip;
        auto *b = new QToolButton(parent);
        b->setObjectName(QLatin1String(p.name));
        b->setText(QString::fromUtf8(p.caption));
        b->setProperty("paneKinds", p.kinds);
        b->setProperty("paneAgency", p.agency);
        b->setProperty("paneProject", p.project);
        const auto click = p.click;
        form->setClickHandler(b, [form, b, click](QObject *) { click(form, b); });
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
    RefreshRegisterPaneButtons(form);
}

void RefreshRegisterPaneButtons(TEdificeForm *form)
{
    auto *strip = form->findChild<QFrame *>(QStringLiteral("PanelProjectButtons"));
    if (!strip)
        return;
    const bool agency = G().ShowAgentRooms;
    strip->setVisible(form->mode() == TEdificeForm::ProjectsMode);
    if (auto *agencyStrip = form->findChild<QFrame *>(QStringLiteral("PanelAgencyButtons")))
        agencyStrip->setVisible(agency);
    const bool browsing = !form->Query->isEditing();
    int slot = 0;
    for (const PaneButton &p : paneButtons()) {
        QToolButton *b = button(form, p.name);
        if (!b)
            continue;
        b->setVisible(!p.agency || agency);
        bool registered = false;
        for (const QString &k : p.kinds)
            registered = registered || WindowRegistry::has(k);
        b->setEnabled(registered && !b->property("paneWindowOpen").toBool() && (p.project || browsing));
        if (p.project && b->isVisibleTo(strip)) {
            b->move(kProjectLeft + kProjectStep * slot, 2);
            ++slot;
        }
    }
    if (QWidget *inner = strip->findChild<QWidget *>(QStringLiteral("PanelProjectButtonsInner")))
        inner->setFixedSize(kProjectLeft + kProjectStep * slot, kButtonHeight + 4);
}

TPrintFieldsArray RoomPrintFieldArray(TEdificeForm *form)
{
    TPrintFieldsArray fields;
    QStringList seen;
    for (const TFieldsData &d : *form->RoomColumns()) {
        if (d.FieldName == QLatin1String("REGION_RECORD_ID") || seen.contains(d.FieldName))
            continue;
        seen << d.FieldName;
        fields.append({.FieldName = d.FieldName, .Caption = d.Caption, .DataSet = QStringLiteral("M"),
                       .MasterList = true, .DetailList = true});
    }
    return fields;
}

QVariantList RoomPrintFields(TEdificeForm *form)
{
    QVariantList fields;
    for (const TPrintFields &f : RoomPrintFieldArray(form))
        fields << QVariantMap{{"FieldName", f.FieldName}, {"Caption", f.Caption}, {"Kind", f.DataSet}};
    return fields;
}

// ---------------------------------------------------------------- printing

namespace {

struct PrintJob {
    QString designCaption;
    QVariantList masterFields;
    QVariantList detailFields;
    QString masterPath;
    QString templateTable;
    QString printIndex;
    int templateKind = 1;
    TKQQuery *exportDataSet = nullptr;
    QString exportTitle;
    QStringList exportTitleLines;
    QVariantList exportColumns; // FieldName, Caption, Sum
};

QVariantList fieldList(const QList<std::pair<const char *, const char *>> &fields, const char *kind)
{
    QVariantList list;
    for (const auto &f : fields)
        list << QVariantMap{{"FieldName", QLatin1String(f.first)}, {"Caption", QString::fromUtf8(f.second)},
                            {"Kind", QLatin1String(kind)}};
    return list;
}

QList<TKQListReport::Column> listColumns(const QVariantList &fields, bool sums)
{
    QList<TKQListReport::Column> columns;
    for (const QVariant &v : fields) {
        const QVariantMap m = v.toMap();
        TKQListReport::Column c{.fieldName = m.value("FieldName").toString(), .caption = m.value("Caption").toString()};
        if (sums && !m.value("Sum").toString().isEmpty())
            c.summary = QStringLiteral("@Sum");
        columns << c;
    }
    return columns;
}

// The print entry form when it is registered, else the list report of the dataset.
void print(TEdificeForm *form, const PrintJob &job)
{
    TKQQuery *ds = job.exportDataSet;
    QWidget *w = WindowRegistry::create(kPrintEntryFormKind, form);
    if (!w) {
        form->PrintListOf(ds, job.exportTitle, listColumns(job.exportColumns, true));
        return;
    }
    std::unique_ptr<QWidget> owned(w);
    w->setProperty("DesignCaption", job.designCaption);
    w->setProperty("MasterFields", job.masterFields);
    w->setProperty("DetailFields", job.detailFields);
    w->setProperty("MasterDataSetPath", job.masterPath);
    w->setProperty("TemplateTable", job.templateTable);
    w->setProperty("TemplateFolder", QString());
    w->setProperty("PrintIndex", job.printIndex);
    w->setProperty("TemplateKind", job.templateKind);
    w->setProperty("ExportEnabled", true);
    w->setProperty("ExportDataSet", QVariant::fromValue<QObject *>(ds));
    w->setProperty("ExportTitle", job.exportTitle);
    w->setProperty("ExportTitleLines", job.exportTitleLines);
    w->setProperty("ExportColumns", job.exportColumns);
    ds->disableControls();
    try {
        ForceFocus(w);
        if (auto *d = qobject_cast<QDialog *>(w))
            DialogRunner::exec(d);
    } catch (...) {
        ds->enableControls();
        throw;
    }
    ds->enableControls();
}

QString regionTitle(TEdificeForm *form, const QString &withNode, const QString &without)
{
    QTreeWidgetItem *node = form->CurrentNode();
    if (!node)
        return without;
    return MakeRegionFullName(form->CurrentRegionID()) + withNode;
}

} // namespace

void PrintRegister(TEdificeForm *form)
{
    if (form->mode() == TEdificeForm::RoomsMode) {
        const int choice = SelectOneOfTwo(QStringLiteral("打印房产资料"), QStringLiteral("打印房产销售收款资料"),
                                          QStringLiteral("操作选择窗口"));
        if (choice == 1)
            PrintRoomList(form);
        else if (choice == 2)
            PrintRoomReceipts(form);
    } else if (form->mode() == TEdificeForm::RemindersMode) {
        PrintReminderList(form);
    }
}

void PrintRoomList(TEdificeForm *form)
{
    PrintJob job{.designCaption = QStringLiteral("设置房产资料报表(单表报表模版)"),
                 .masterFields = RoomPrintFields(form),
                 .masterPath = kRoomPath,
                 .templateTable = QStringLiteral("SYS_PRINT_ROOM_TABLE"),
                 .printIndex = QStringLiteral("EdificeFormRoom"),
                 .templateKind = 1,
                 .exportDataSet = form->Query,
                 .exportTitle = regionTitle(form, QStringLiteral("房产资料"), QStringLiteral("房产资料"))};
    for (const QVariant &v : job.masterFields) {
        QVariantMap m = v.toMap();
        const QString name = m.value("FieldName").toString();
        for (const char *part : {"PUBLIC_AREA", "INSIDE_AREA", "BUILD_AREA", "_MONEY", "_NUMBER"})
            if (name.contains(QLatin1String(part))) {
                QString sum;
                GetGridFooterText(form->DBGrid1, name, sum);
                m.insert("Sum", sum.isEmpty() ? QStringLiteral("0") : sum);
                break;
            }
        job.exportColumns << m;
    }
    print(form, job);
}

void PrintRoomReceipts(TEdificeForm *form)
{
    TKQQuery *room = form->Query;
    if (!room->active() || room->isEmpty()) {
        ShowPromptMsg(QStringLiteral("没有房屋记录"));
        return;
    }
    // The room's receipts staged in memory with the balance left after each.
    auto *pay = form->findChild<TKQQuery *>(QStringLiteral("QyPay"));
    if (!pay) {
        pay = new TKQQuery(form);
        pay->setObjectName(QStringLiteral("QyPay"));
        pay->setDatabaseName(kDb);
        pay->setCachedUpdates(true);
        pay->setSql({QStringLiteral("SELECT  *  FROM  KQ_PRINT_PAY_MONEY_TABLE WHERE ROOM_RECORD_ID = 'ROOM_RECORD_ID'")});
    }
    pay->CloseQuery();
    if (!pay->findField(QStringLiteral("ROOM_ADD")))
        pay->addCalculatedField(QStringLiteral("ROOM_ADD"), FieldType::String, 120);
    const QString roomAdd = text(room, "ROOM_ADD");
    pay->setHandler(DatasetEvent::CalcFields, [roomAdd](Dataset *d) {
        d->fieldByName(QStringLiteral("ROOM_ADD"))->setAsString(roomAdd);
    });
    pay->OpenQuery();
    for (const UnlistedReceipt &u : ListRoomReceipts(pay, kDb, text(room, "ROOM_RECORD_ID"),
                                                     StrToMoney(room->fieldByName(QStringLiteral("REAL_ROOM_SUM_MONEY"))->asString())))
        ShowErrorMsg(u.Message());
    PrintJob job{.designCaption = QStringLiteral("设置房产销售收款资料报表(单表报表模版)"),
                 .detailFields = fieldList({{"STATUS", "状态"},           {"ROOM_ADD", "房产位置"},
                                            {"PAY_ROOM_DATE", "付款日期"},  {"PAY_TYPE", "付款类别"},
                                            {"PAY_ROOM_NAME", "帐款名称"},  {"PAY_ROOM_MONEY", "付款金额"},
                                            {"OWE_ROOM_MONEY", "未付金额"}, {"PAY_ROOM_ID", "票据编号"},
                                            {"PAY_EMPLOYEE_NAME", "经办人员"}, {"NOTE", "备注"},
                                            {"VERIFY_DATE", "审核日期"},    {"VERIFY_NAME", "审核人员"},
                                            {"CREATE_DATE", "建档日期"},    {"CREATE_NAME", "建档人员"},
                                            {"EDIT_DATE", "修改日期"},      {"EDIT_NAME", "修改人员"}},
                                           "D"),
                 .masterPath = kRoomPath,
                 .templateTable = QStringLiteral("SYS_PRINT_MONEY_TABLE"),
                 .printIndex = QStringLiteral("EditRoomPayForm"),
                 .templateKind = 2,
                 .exportDataSet = pay,
                 .exportTitle = roomAdd + QStringLiteral("房产销售收款单据"),
                 .exportTitleLines = {roomAdd},
                 .exportColumns = fieldList({{"STATUS", "状态"},
                                             {"PAY_ROOM_DATE", "付款日期"},
                                             {"PAY_TYPE", "付款类别"},
                                             {"PAY_ROOM_NAME", "帐款名称"},
                                             {"PAY_ROOM_MONEY", "付款金额"},
                                             {"OWE_ROOM_MONEY", "未付金额"},
                                             {"PAY_ROOM_ID", "票据编号"},
                                             {"PAY_EMPLOYEE_NAME", "经办人员"},
                                             {"NOTE", "备注"}},
                                            "D")};
    try {
        print(form, job);
    } catch (...) {
        pay->CloseQuery();
        throw;
    }
    pay->CloseQuery();
}

void PrintReminderList(TEdificeForm *form)
{
    const QVariantList fields = fieldList({{"STATUS", "提醒状态"},
                                           {"AWAKE_ID", "提醒编号"},
                                           {"AWAKE_DATE", "提醒日期"},
                                           {"AWAKE_NAME", "提醒内容"},
                                           {"AWAKE_RESULT", "处理结果"},
                                           {"AWAKE_EMPLOYEE_NAME", "提醒人员"},
                                           {"NOTE", "备注"},
                                           {"VERIFY_DATE", "审核日期"},
                                           {"VERIFY_NAME", "审核人员"},
                                           {"CREATE_DATE", "建档日期"},
                                           {"CREATE_NAME", "建档人员"},
                                           {"EDIT_DATE", "修改日期"},
                                           {"EDIT_NAME", "修改人员"}},
                                          "M");
    PrintJob job{.designCaption = QStringLiteral("设置房产事务提醒资料报表(单表报表模版)"),
                 .masterFields = fields,
                 .masterPath = QStringLiteral("M,EdificeForm.QyAwake"),
                 .templateTable = QStringLiteral("SYS_PRINT_ROOM_TABLE"),
                 .printIndex = QStringLiteral("EdificeFormAwake"),
                 .templateKind = 1,
                 .exportDataSet = form->QyAwake,
                 .exportTitle = regionTitle(form, QStringLiteral("房产资料"), QStringLiteral("房产事务提醒资料")),
                 .exportColumns = fields};
    print(form, job);
}

} // namespace velmora
