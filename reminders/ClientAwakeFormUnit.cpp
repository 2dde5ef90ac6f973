/*
 * Shows reminders in a grid filtered by the date range picked in a tree, and holds the small
 * dialog for a user's start-up option. A request kept by takeRequest is used by FormShow, which
 * selects the start node and loads it; later node changes and readRows lead back to
 * LoadAwakeRange, which builds one SELECT from the search condition, the range and the project
 * rights. Add, edit and view share openEditor, and the editor works on the list's own Query. The
 * employee picker is made on first use and lent to both the editor and the room card.
 */
#include "ClientAwakeFormUnit.h"

#include "RoomAwakeUnit.h"

#include "AwakeRange.h"
#include "DBControls.h"
#include "DbError.h"
#include "RoomFieldSettings.h"
#include "FindFormDialogUnit.h"
#include "KQDataSourceUnit.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "KQTreeViewUnit.h"
#include "Prompt.h"
#include "SelectEmployeeFormUnit.h"
#include "SelectFormUnit.h"
#include "SelectRegionNameRootFormUnit.h"
#include "SelectRegionRoomFormUnit.h"
#include "StandardIcons.h"
#include "WindowKinds.h"
#include "WindowOpener.h"
#include "WindowRegistry.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);
// The key under which showEvent reads the flag and okClick writes it; with a different key the
// choices already stored would not be found. The check box caption is a separate literal with the
// same text.
const QString kAwakeKey = QStringLiteral("启动事务提醒");

const QString kAwakeSelect = QStringLiteral("SELECT * FROM KQ_ROOM_AWAKE_TABLE ");

// In the order of AwakeRangeDays' ranges.
const QStringList kRangeCaptions{"到期事务", "今日事务", "明日事务", "前日事务", "本周事务", "下周事务",
                                 "上周事务", "本月事务", "下月事务", "上月事务", "全部事务"};

} // namespace

// ---------------------------------------------------------------------------

TSetAwakeAutoIDForm::TSetAwakeAutoIDForm(QWidget *owner) : TKQForm(owner)
{
    setObjectName(QStringLiteral("SetAwakeAutoIDForm"));
    setWindowTitle(QStringLiteral("编号方式设置窗口"));
    // CustomizeWindowHint with just the title hint leaves out the close button, so the user leaves
    // through Button1 or Esc, and both store the option.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(311, 139);
    CheckBox1 = new QCheckBox(QStringLiteral("启动事务提醒"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true); // Enter presses it as Esc does
    auto *lay = new QVBoxLayout(this);
    lay->addStretch(1);
    lay->addWidget(CheckBox1, 0, Qt::AlignHCenter);
    lay->addStretch(1);
    lay->addWidget(Button1, 0, Qt::AlignHCenter);
    setClickHandler(Button1, [this](QObject *) { okClick(); });
}

// Reads the flag at each show, so a dialog shown again starts from what is stored for the current
// user and not from the last state of the box.
void TSetAwakeAutoIDForm::showEvent(QShowEvent *e)
{
    TKQForm::showEvent(e);
    CheckBox1->setChecked(ReadAwakeFlag(G().CurrentUserID, kAwakeKey));
}

// The base reject() is not called: Esc stores the box as it stands and ends with Accepted, not
// Rejected.
void TSetAwakeAutoIDForm::reject() { okClick(); }

void TSetAwakeAutoIDForm::okClick()
{
    WriteAwakeFlag(G().CurrentUserID, kAwakeKey, CheckBox1->isChecked() ? QStringLiteral("是") : QStringLiteral("否"));
    CloseWithResult(QDialog::Accepted);
}

// ---------------------------------------------------------------------------

TClientAwakeForm::TClientAwakeForm(QWidget *owner) : TTreeListForm(owner)
{
    // The limits keep the fixed size positive: a client area of 1280 by 800 gives 1270 by 765,
    // while one of 10 by 35 gives a resizable window of 900 by 560.
    if (G().MainClientWidth > 10 && G().MainClientHeight > 35)
        setFixedSize(G().MainClientWidth - 10, G().MainClientHeight - 35);
    else
        resize(900, 560);

    Query->setObjectName(QStringLiteral("Query"));
    // The description has to come first: describedFields, makeLayout and the search dialog below
    // take the fields, tree width, range captions and search settings from it. The Pickers lambda
    // leads the search dialog's pop-ups to findPopup.
    describe({.Name = "ClientAwakeForm",
              .Title = "房产事务提醒资料管理窗口",
              .ProgramGroup = kAwakeCompose,
              .Program = kAwakeListProgram,
              .Table = "KQ_ROOM_AWAKE_TABLE",
              .Fields = ReminderFieldsData(true),
              .GridLayoutForm = "ClientAwakeForm",
              .GridLayoutTable = "SYS_ROOM_AWAKE_TABLE",
              .Checks = {ReminderIdCheck()},
              .Print = {.PrintIndex = "SellClientRoomFormRadio4",
                        .TemplateTable = "SYS_PRINT_ROOM_AWAKE_TABLE",
                        .DesignCaption = "设置房产事务提醒资料报表(单表报表模版)",
                        .MasterFields = ReminderPrintFields(true, false),
                        .MasterDataSetPath = "M,ClientAwakeForm.Query",
                        .ExportEnabled = true,
                        .ExportReportName = "房产事务提醒资料",
                        .ExportColumns = ReminderExportColumns(true)},
              .PrintEmpty = true,
              .Tree = {.Kind = TreeKind::DateRanges, .Width = 137, .Ranges = kRangeCaptions},
              .Search = {.Caption = "房产事务提醒资料",
                         .AllDataSql = "SELECT * FROM KQ_ROOM_AWAKE_TABLE  ",
                         .AskAtShow = false,
                         .Pickers = [this](QString &value, QString &id, QString &field) { findPopup(value, id, field); },
                         .NodeMessage = "必须选择一个事务提醒日期范围(节点)"}});
    m_fields = describedFields();
    // Installed before Query is opened, as the field order is applied in its AfterOpen handler.
    OrderReminderFields(Query, m_fields);
    Query->setSql({kAwakeSelect + QStringLiteral("WHERE 1 = 0")});
    makePlaceLookups();
    QyFieldName = MakeReadQuery(this, QStringLiteral("QyFieldName"),
                                QStringLiteral("SELECT  *  FROM  SYS_ROOM_FIELD_TABLE ORDER BY FIELD_ORDER"));
    makeLayout();
    ListTree = KQTreeView1;

    // The tool bar: navigation, verify "审核" and the option "设置".
    for (QToolButton *b : {button_First, button_Prior, button_next, button_Last})
        setButtonVisible(b, true);
    setButtonVisible(button_check, true);
    button_check->setText(QStringLiteral("审核"));
    Button_Other->setText(QStringLiteral("设置"));
    setButtonVisible(Button_Other, true);
    Button_Other->setEnabled(true);

    FindFormDialog = MakeSearchDialog(this, description().Search, m_fields);
    FindFormDialog->setObjectName(QStringLiteral("FindFormDialog1"));

    setClickHandler(button_find, [this](QObject *) { findClick(); });
    setClickHandler(Button_Other, [this](QObject *) { otherClick(); });
    setClickHandler(SpeedButton1, [this](QObject *) { relatedRoomClick(); });
    connect(KQNDBGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { guardControl(this, [this] { openEditor(false, false); }); });
    // m_showing stays false until FormShow has loaded its first range, so the setCurrentItem call
    // there does not run the query a second time. The node can be null when the tree loses its
    // current item.
    connect(KQTreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *node) {
        if (node && m_showing)
            guardControl(this, [this, node] { LoadAwakeRange(KQTreeView1->indexOfTopLevelItem(node)); });
    });
}

// The place of a reminder: its room's address, else its project's name.
void TClientAwakeForm::makePlaceLookups()
{
    // The field names cross over here. In QyRoom, ROOM_ADD is the full address, HOUSE_ADD and
    // ROOM_ID joined without a space, so "3栋" and "502" give "3栋502"; Query shows that text as its
    // HOUSE_ADD. Query's own ROOM_ADD is the project name taken from QyRegion.
    QyRoom = MakeReadQuery(this, QStringLiteral("QyRoom"),
                           QStringLiteral("SELECT HOUSE_ADD,ROOM_ID,ROOM_RECORD_ID FROM KQ_ROOM_TABLE"));
    QyRoom->addCalculatedField(QStringLiteral("ROOM_ADD"), FieldType::String, 120);
    QyRoom->setHandler(DatasetEvent::CalcFields, [](Dataset *ds) {
        ds->fieldByName(QStringLiteral("ROOM_ADD"))
            ->setAsString(ds->fieldByName(QStringLiteral("HOUSE_ADD"))->asString().trimmed() +
                          ds->fieldByName(QStringLiteral("ROOM_ID"))->asString().trimmed());
    });
    QyRegion = MakeReadQuery(this, QStringLiteral("QyRegion"),
                             QStringLiteral("SELECT REGION_RECORD_ID,REGION_NAME,ORDER_ID FROM KQ_REGION_TABLE WHERE "
                                            "PRIOR_ID = 'G001' ORDER BY ORDER_ID"));
    Query->addLookupField(QStringLiteral("HOUSE_ADD"), FieldType::String, 120, QyRoom, QStringLiteral("ROOM_RECORD_ID"),
                          QStringLiteral("ROOM_RECORD_ID"), QStringLiteral("ROOM_ADD"));
    Query->addLookupField(QStringLiteral("ROOM_ADD"), FieldType::String, 30, QyRegion,
                          QStringLiteral("ROOT_REGION_RECORD_ID"), QStringLiteral("REGION_RECORD_ID"),
                          QStringLiteral("REGION_NAME"));
    Query->addCalculatedField(QStringLiteral("NEW_ROOM_ADD"), FieldType::String, 120);
    // The room's address wins when there is one: "3栋502" in project "东苑" gives the place "3栋502",
    // and an empty HOUSE_ADD gives "东苑".
    Query->setHandler(DatasetEvent::CalcFields, [](Dataset *ds) {
        const QString room = ds->fieldByName(QStringLiteral("HOUSE_ADD"))->asString().trimmed();
        ds->fieldByName(QStringLiteral("NEW_ROOM_ADD"))
            ->setAsString(room.isEmpty() ? ds->fieldByName(QStringLiteral("ROOM_ADD"))->asString().trimmed() : room);
    });
}

// Left the ranges, right the condition, the list and the related room.
void TClientAwakeForm::makeLayout()
{
    auto *body = new QHBoxLayout(Panel1);
    body->setContentsMargins(0, 0, 0, 0);
    KQTreeView1 = new TKQTreeView(Panel1);
    KQTreeView1->setObjectName(QStringLiteral("KQTreeView1"));
    KQTreeView1->setFixedWidth(description().Tree.Width);
    KQTreeView1->setHeaderHidden(true);
    KQTreeView1->setRootIsDecorated(false);
    KQTreeView1->setItemsExpandable(false);
    KQTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const QIcon icon = StandardIcon(QStyle::SP_FileDialogDetailedView);
    // One node per caption, in list order: the index of a node is the range number handed to
    // AwakeRangeDays, so a caption moved or inserted here has to be matched there.
    for (const QString &caption : description().Tree.Ranges)
        new QTreeWidgetItem(KQTreeView1, {caption});
    for (int i = 0; i < KQTreeView1->topLevelItemCount(); ++i)
        KQTreeView1->topLevelItem(i)->setIcon(0, icon);
    body->addWidget(KQTreeView1);

    auto *right = new QVBoxLayout;
    Label1 = new QLabel(kSearchCaption, Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    right->addWidget(Label1);
    KQNDBGrid1 = makeListGrid(Panel1, QStringLiteral("KQNDBGrid1"));
    QPalette pal = KQNDBGrid1->palette();
    pal.setColor(QPalette::Base, QColor(qRgb(0x95, 0xDD, 0xFF)));
    KQNDBGrid1->setPalette(pal);
    ColourReminderRows(KQNDBGrid1);
    right->addWidget(KQNDBGrid1, 1);
    SpeedButton1 = new QPushButton(QStringLiteral("相关房产和客户资料"), Panel1);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setAutoDefault(false);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(SpeedButton1);
    bottom->addStretch(1);
    right->addLayout(bottom);
    body->addLayout(right, 1);
}

// An edit still open on Query is cancelled before the base class is destroyed, so a half-entered
// reminder is dropped.
TClientAwakeForm::~TClientAwakeForm()
{
    if (Query->isEditing())
        Query->cancel();
}

void TClientAwakeForm::takeRequest(const ReminderListRequest &r)
{
    FindCondition = r.FindCondition;
    StartNodeIndex = r.StartNodeIndex;
    StartupMode = r.StartupMode;
}

QDate TClientAwakeForm::today() const { return Today.isValid() ? Today : QDate::currentDate(); }

int TClientAwakeForm::currentNode() const
{
    QTreeWidgetItem *node = KQTreeView1->currentItem();
    return node ? KQTreeView1->indexOfTopLevelItem(node) : -1;
}

// m_employeePicker is a QPointer: it turns null if the picker is destroyed, and the next call then
// makes a new one. The same picker also serves the search in findPopup.
TSelectEmployeeForm *TClientAwakeForm::EmployeePicker()
{
    if (!m_employeePicker)
        m_employeePicker = new TSelectEmployeeForm(this);
    return m_employeePicker;
}

TSelectRegionRoomForm *TClientAwakeForm::RegionRoomPicker()
{
    if (!m_regionRoomPicker) {
        m_regionRoomPicker = new TSelectRegionRoomForm(this);
        m_regionRoomPicker->AllowRegionPick = true;
    }
    return m_regionRoomPicker;
}

// Insert rules, rounding settings and the room field table are prepared before the first load.
// m_showing is set last, which turns on loading by tree selection.
void TClientAwakeForm::FormShow()
{
    TTreeListForm::FormShow();
    TInsertDataArray rules = ReminderInsertData();
    Query->SetInsertData(rules);
    SeedRoomFieldTable(QyFieldName);
    const DecimalSetting money = KeptDecimalSetting(QStringLiteral("房产销售管理"));
    const DecimalSetting price = KeptDecimalSetting(QStringLiteral("房产销售单价"));
    Money = {money.Decimals, money.RoundMode};
    Price = {price.Decimals, price.RoundMode};
    // The range asked for is loaded at once, whichever it is.
    const int node = FindCondition.isEmpty() ? 0 : qBound(0, StartNodeIndex, KQTreeView1->topLevelItemCount() - 1);
    // Without a search condition the start node is 0 and StartNodeIndex is ignored. With one, the
    // index is clamped to the 11 nodes: 14 becomes 10 and -3 becomes 0.
    KQTreeView1->setCurrentItem(KQTreeView1->topLevelItem(node));
    LoadAwakeRange(node);
    m_showing = true;
}

// Builds the WHERE clause from up to three parts joined with AND: search condition, date range and
// project rights. An empty part is left out, and with none of them the whole table is read. The
// range ends and the user go in as parameters, the search condition as plain text.
void TClientAwakeForm::LoadAwakeRange(int node)
{
    // Cleared on the first load, so the start-up caption is set once and a later search caption is
    // not overwritten by a refresh.
    if (StartupMode) {
        StartupMode = false;
        Label1->setText(kSearchCaption + QStringLiteral("状态 等于 有效提醒"));
    }
    const Dialect &dialect = DbRegistry::dialect(kDb);
    const AwakeRangeCondition range = AwakeRangeSql(dialect, AwakeRangeDays(node, today()), QStringLiteral(":KQ_FIRST"),
                                                    QStringLiteral(":KQ_LAST"));
    const QString rights = ReminderRightsCondition(Rights);
    QStringList parts;
    if (!FindCondition.isEmpty())
        parts << FindCondition;
    if (!range.text.isEmpty())
        parts << range.text;
    if (!rights.isEmpty())
        parts << rights;
    QString sql = kAwakeSelect;
    if (!parts.isEmpty())
        sql += QStringLiteral("WHERE ") + parts.join(QStringLiteral(" AND "));
    Query->CloseQuery();
    // The places as they stand now: rooms and projects added meanwhile are found.
    for (TKQQuery *places : {QyRoom, QyRegion}) {
        // Reopened before Query, as the lookup fields of Query take their values from these two.
        places->CloseQuery();
        places->OpenQuery();
    }
    Query->setSql({sql, QStringLiteral(" ORDER BY AWAKE_DATE,AWAKE_ID")});
    // A null range end has no value to bind. Likewise KQ_USE_ID is bound just when the rights text
    // that holds it was added.
    if (!range.first.isNull())
        Query->setParam(QStringLiteral("KQ_FIRST"), range.first);
    if (!range.last.isNull())
        Query->setParam(QStringLiteral("KQ_LAST"), range.last);
    if (!rights.isEmpty())
        Query->setParam(QStringLiteral("KQ_USE_ID"), G().CurrentUserID);
    Query->OpenQuery();
}

// Both flags false means viewing. Adding works on an empty list, while viewing and editing need a
// row, and just editing is checked against the reminder's owner. The button that led here is
// passed as LockedButton; viewing has none.
void TClientAwakeForm::openEditor(bool addMode, bool editMode)
{
    if (!addMode && (!Query->active() || Query->isEmpty()))
        return;
    if (editMode && !ReminderOwnerAllows(Query, Rights, false))
        return;
    ReminderRequest r{.EditQuery = Query,
                      .OpenInAddMode = addMode,
                      .OpenInEditMode = editMode,
                      .Rights = Rights,
                      .EmployeePicker = EmployeePicker(),
                      .RegionRoomPicker = RegionRoomPicker(),
                      .PrintDataSetPath = QStringLiteral("M,ClientAwakeForm.Query")};
    QAbstractButton *locked = addMode ? button_add : editMode ? button_edit : nullptr;
    OpenWindow(kinds::EditRoomAwake, this, r, {.LockedButton = locked});
    Query->SetFieldsData(m_fields);
}

void TClientAwakeForm::button_addClick(QObject *) { openEditor(true, false); }

void TClientAwakeForm::button_editClick(QObject *) { openEditor(false, true); }

// A refused owner check has already shown its message, so the handler simply ends. On an empty
// list the check passes and the base class takes over.
void TClientAwakeForm::button_deleteClick(QObject *sender)
{
    if (!ReminderOwnerAllows(Query, Rights, true))
        return;
    TTreeListForm::button_deleteClick(sender);
}

// The two false values make the chooser open with no status selected and leave the list of recheck
// keys empty.
void TClientAwakeForm::button_checkClick(QObject *) { VerifyReminder(this, Query, Rights, false, false); }

bool TClientAwakeForm::runSearch()
{
    FindFormDialog->SetFieldsData(m_fields); // every search starts empty
    return TTreeListForm::runSearch();
}

void TClientAwakeForm::showSearchCaption(const QString &caption) { Label1->setText(caption); }

// Gives value the text to show and id the key that belongs to it. A picker call that returns true,
// an empty employee name or a field not listed here returns before either is written, so the
// caller's old values stay.
void TClientAwakeForm::findPopup(QString &value, QString &id, const QString &fieldName)
{
    const QString field = fieldName.trimmed().toUpper();
    QString name, key;
    if (field == QLatin1String("ROOM_ADD") || field == QLatin1String("NEW_ROOM_ADD")) {
        if (!m_regionRootPicker)
            m_regionRootPicker = new TSelectRegionNameRootForm(this);
        if (ShowRegionRootSelect(m_regionRootPicker, name, key))
            return;
    } else if (field == QLatin1String("AWAKE_NAME")) {
        if (SelectAwakeName(name, key))
            return;
    } else if (field == QLatin1String("AWAKE_RESULT")) {
        if (SelectAwakeResult(name, key))
            return;
    } else if (field == QLatin1String("AWAKE_EMPLOYEE_NAME")) {
        SelectEmployeeName(EmployeePicker(), name, key);
        if (name.isEmpty())
            return;
        key = name; // reminders name their person
    } else {
        return;
    }
    value = name;
    id = key;
}

void TClientAwakeForm::relatedRoomClick()
{
    if (!Query->active() || Query->isEmpty()) {
        ShowPromptMsg(QStringLiteral("没有事务提醒资料,不能有相关房产资料"));
        return;
    }
    const QString room = Query->fieldByName(QStringLiteral("ROOM_RECORD_ID"))->asString().trimmed();
    // A project-level reminder has no room of its own to show, so it ends with a message as an
    // empty list does.
    if (IsProjectLevelRoom(room)) {
        ShowPromptMsg(QStringLiteral("没有该事务提醒资料的相关房产资料"));
        return;
    }
    // The card is read-only here: the list's rights are those of reminders.
    TUserRights cardRights = Rights;
    cardRights.Add = cardRights.Edit = cardRights.Delete = cardRights.Verify = false;
    // The card depends on FormShow having run: QyFieldName was passed to SeedRoomFieldTable there,
    // and Money and Price were read there.
    RoomCardRequest r{.RoomRecordId = room,
                      .FieldSettingsQuery = QyFieldName,
                      .EmployeePicker = EmployeePicker(),
                      .Rights = cardRights,
                      .Money = Money,
                      .Price = Price};
    OpenWindow(kinds::ShowRoom, this, r, {.LockedButton = SpeedButton1});
}

void TClientAwakeForm::otherClick()
{
    OpenWindow(kinds::SetAwakeAutoID, this);
}

} // namespace velmora

using velmora::TClientAwakeForm;
// Registers each class under its window kind; otherClick opens the option dialog by the kind
// registered below.
VELMORA_REGISTER_KIND(velmora::kinds::ClientAwake, TClientAwakeForm);
using velmora::TSetAwakeAutoIDForm;
VELMORA_REGISTER_KIND(velmora::kinds::SetAwakeAutoID, TSetAwakeAutoIDForm);
