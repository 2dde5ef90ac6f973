/*
 * Shows the register window: a region tree on the left picks a region, and three radio buttons
 * decide whether the right side shows project figures, the room grid or the reminder grid. The
 * tree selection is kept in m_node, m_regionId and m_regionName, and the mode in m_mode; the
 * loading methods read these and return early when their pane is not the one in use. Datasets are
 * created before the widgets, because Context() copies their pointers for the helper units. Room
 * statements are put together from the region scope, the status rights and the last search, and
 * are run again only when one of these has changed. The region and room editors work directly on
 * the datasets of this form, so their columns and edit state are put back afterwards.
 */
#include "EdificeFormUnit.h"
#include "RightsNames.h"
#include "EdificeBatchUnit.h"
#include "EdificeFindPopupUnit.h"
#include "EdificePaneUnit.h"
#include "EdificeAwakeUnit.h"
#include "RegionEditFormUnit.h"
#include "RegionScope.h"
#include "RoomStatusChangeUnit.h"

#include "DataSource.h"
#include "DbError.h"
#include "DeleteRegionRoomUnit.h"
#include "FindFormDialogUnit.h"
#include "ImportRoomUnit.h"
#include "KQ3DLABELUnit.h"
#include "KQDataSourceUnit.h"
#include "KQFun.h"
#include "MoneyText.h"
#include "KQGlobalUnit.h"
#include "GridCanvas.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "KQTreeViewUnit.h"
#include "ProcessingCover.h"
#include "Prompt.h"
#include "RoomAttachedTotal.h"
#include "RoomFieldSettings.h"
#include "RoomNames.h"
#include "SelectEmployeeFormUnit.h"
#include "SelectItemUnit.h"
#include "SelectRegionFormUnit.h"
#include "SelectRegionRoomFormUnit.h"
#include "SelectTreeFormUnit.h"
#include "TableStatements.h"
#include "WindowOpener.h"
#include "PropertyRequests.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolButton>
#include <optional>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString &kDb = kRoomDatabase;
// Names the tree root, and is also the region name that stands when no real node is selected.
const QString kRootCaption = QStringLiteral("房产项目");
const QString kAllRooms = QStringLiteral("SELECT  B.* FROM KQ_ROOM_TABLE B");
const QString kFindCaption = QStringLiteral("查找条件：");
// Replaces kFindCaption when the user has a status condition, and tells them that rooms in other
// statuses are left out of the list.
const QString kFindCaptionStatus = QStringLiteral("查找条件(没有房屋状态权限的房屋将不显示)：");
// QueryBeforePost writes this into SELL_AREA when a room is saved with that field blank.
const QString kSellAreaDefault = QStringLiteral("按建筑面积");
const QString kRegionText = QStringLiteral("SELECT  *  FROM  KQ_REGION_TEXT_TABLE WHERE REGION_RECORD_ID = :REGION_RECORD_ID");

// Makes an SQL text literal: each single quote inside is doubled and the whole is wrapped in
// quotes, so ab'c becomes 'ab''c'. Use it where an id is built into a condition as text and not
// passed as a parameter.
QString quoted(const QString &s) { return QLatin1Char('\'') + QString(s).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); }

// A column of the room table, or the room model looked up by its id.
bool isRoomColumn(const QString &name)
{
    // The room rows hold MODEL_RECORD_ID and the model name is a lookup field, so a schema search
    // alone would reject a setting for it.
    if (name == QLatin1String("ROOM_MODEL"))
        return true;
    // If the schema does not know the room table the answer is false, and BuildRoomColumns then
    // drops the setting.
    const schema::TableDef *t = schema::findTable(kRoomTable);
    return t && schema::findColumn(*t, name);
}

// The figures of a region row with their units; a zero or empty value shows blank.
QString figureText(const QString &value, const QString &unit)
{
    // Both an empty text and one such as 0.00 count as nothing to show. Otherwise the text is kept
    // as it stands and the unit added, so 120 becomes "120 套".
    if (value.trimmed().isEmpty() || StrToMoney(value).isZero())
        return QString();
    return value + unit;
}

// The three arrays below run in parallel: entry i of the fields, captions and units describes one
// figure. The loops in buildLayout and figures count to a fixed 7, so a new figure must be added
// to each array and to both loops.
const char *const kFigureFields[] = {"REGION_HOLD_AREA", "BUILD_HOLD_AREA", "SUM_ROOM_NUMBER", "SUM_CAR_NUMBER",
                                     "SUM_PUBLIC_AREA",  "SUM_INSIDE_AREA", "SUM_BUILD_AREA"};
const char *const kFigureCaptions[] = {"占地面积", "建筑占地面积", "房产套数", "车位数量", "公摊面积", "套内面积", "建筑面积"};
const char *const kFigureUnits[] = {" 平方米", " 平方米", " 套", " 个", " 平方米", " 平方米", " 平方米"};

// The register's region columns: the region editors' columns less the sale counts
// the register does not list.
TFieldsDataArray regionDescriptors()
{
    static const QStringList saleCounts{"SAVE_ROOM_NUMBER", "FORSALE_ROOM_NUMBER", "SALE_ROOM_NUMBER",
                                        "SALE_ROOM_MONEY", "BOOK_ROOM_NUMBER"};
    // The filter works by field name and keeps the order of the remaining columns.
    TFieldsDataArray columns = RegionEditFieldsData();
    columns.removeIf([](const TFieldsData &d) { return saleCounts.contains(d.FieldName); });
    return columns;
}

} // namespace

// ---------------------------------------------------------------- creation

TEdificeForm::TEdificeForm(QWidget *owner) : TKQDForm(owner)
{
    // This name is also passed to describe as the form part of the grid layout, and OpenRoomForm
    // spells it out in MasterDataSetPath, so a new name must be put in both places.
    setObjectName(QStringLiteral("EdificeForm"));
    setWindowTitle(QStringLiteral("房产和客户资料录入编辑窗口"));
    // The limits keep both differences above zero. A client area 1024 wide and 768 high gives a
    // fixed window of 1014 by 733; without usable sizes the window opens at 1100 by 680 and can be
    // resized.
    if (G().MainClientHeight > 35 && G().MainClientWidth > 10)
        setFixedSize(G().MainClientWidth - 10, G().MainClientHeight - 35);
    else
        resize(1100, 680);
    // Read before BuildRoomColumns runs, since that method adds the contract columns only when
    // this flag is set.
    G().ShowAgentRooms = ReadIdFlag(kShowAgentRoomsSetting);

    // The order matters: buildLayout ends by handing out Context(), which copies the dataset
    // pointers as they are at that moment, and the reminder pane also needs the grid and panel
    // that buildLayout creates.
    buildDatasets();
    buildLayout();
    AwakePane = new TEdificeAwakePane(Context());

    // Both lookup sources are opened here, ahead of the first room query, so that the STATUS and
    // ROOM_MODEL fields of the rooms can find their texts.
    QyStatusColor->OpenQuery();
    QyRoomModel->OpenQuery(); // the source of the rooms' model names
    const DecimalSetting moneySetting = KeptDecimalSetting(kMoneyDecimalForm);
    const DecimalSetting priceSetting = KeptDecimalSetting(kPriceDecimalForm);
    MoneyDecimals = moneySetting.Decimals;
    MoneyRoundMode = moneySetting.RoundMode;
    PriceDecimals = priceSetting.Decimals;
    PriceRoundMode = priceSetting.RoundMode;

    // setUpStatusRights asks for the user's rights under these two names, so they are set before
    // it is called.
    ComposeName = velmora::rights::SalesGroup;
    ProgramName = QStringLiteral("房产和客户资料录入编辑");
    setUpStatusRights();

    LabelAllTitle->setText(G().CompanyName + QStringLiteral("房产项目数据"));
    Panes->setCurrentWidget(PanelAllProjects);

    // The two grids keep their layouts in separate tables: the room grid in SYS_EDIFICE_TABLE,
    // which rebuildRoomFields empties, and DBGrid3 in its own.
    describe({.GridLayoutForm = objectName(),
              .GridLayoutTable = QStringLiteral("SYS_EDIFICE_TABLE"),
              .GridLayouts = {{.Grid = QStringLiteral("DBGrid3"), .Table = QStringLiteral("SYS_EDIFICE_AWAKE_TABLE")}},
              .Printouts = RegisterPrintouts(Context())});

    // Depends on setUpStatusRights having run. Until the first search, the room condition is just
    // the status condition, and the caption warns the user if there is one.
    m_roomFindCaption = m_statusCondition.isEmpty() ? kFindCaption : kFindCaptionStatus;
    m_roomCondition = m_statusCondition;
    m_awakeFindCaption = kFindCaption;
    // While this is set, KQTreeViewChange records the selected node but runs no queries, so
    // setting up the tree does not load data.
    m_loading = true;

    // BuildRoomColumns reads its columns from the settings in QyFieldName, so the seeding comes
    // first.
    SeedRoomFieldTable(QyFieldName);
    BuildRoomColumns();

    KQTreeView->DataBaseName = kDb;
    KQTreeView->RootID = kRootRegionID;
    KQTreeView->RootName = kRootCaption;
    KQTreeView->OnExpanding = [this](TKQTreeView *, QTreeWidgetItem *node, bool &) { KQTreeViewExpanding(node); };
    KQTreeView->OnChange = [this](TKQTreeView *, QTreeWidgetItem *node) { KQTreeViewChange(node); };
    KQTreeView->HookEvents();
    KQTreeView->SetLevel(1, QString(), QString(), QStringLiteral("A"), QString(), 0);
    m_loading = false;
}

TEdificeForm::~TEdificeForm()
{
    // QyStatusColor is a child of the form and is destroyed by the base class after the members
    // here are gone. A signal sent at that time would reach the lambda that clears
    // m_statusColours, so the connections are cut first.
    for (const QMetaObject::Connection &c : std::as_const(m_statusWatch))
        disconnect(c);
    // The pickers are created on first use. One that was never asked for is still null, and
    // deleting null does nothing.
    delete m_regionPicker;
    delete m_employeePicker;
    delete m_regionRoomPicker;
}

void TEdificeForm::buildDatasets()
{
    setTable(kRoomTable);
    Query->setObjectName(QStringLiteral("Query"));
    UpdateSQL1->setObjectName(QStringLiteral("UpdateSQL1"));
    // A second, narrower set of update statements for the same room table: the two ids, the status
    // and the verification columns. The room form and the register actions receive it beside
    // UpdateSQL1.
    UpRoomStatus = new UpdateSql(this);
    UpRoomStatus->setObjectName(QStringLiteral("UpRoomStatus"));
    deriveUpdateSql(*UpRoomStatus, kRoomTable,
                    {QStringLiteral("REGION_RECORD_ID"), QStringLiteral("ROOM_RECORD_ID"), QStringLiteral("ROOM_STATUS_ID"),
                     QStringLiteral("VERIFY_NAME"), QStringLiteral("VERIFY_DATE")});

    // Creates a query owned by the form. With a table name it also creates the update statements,
    // returns them through `update` and turns on cached updates. With an empty name `update` is
    // not touched, which is why the read-only queries can all pass the address of `none`.
    auto makeQuery = [this](const char *name, const QString &table, UpdateSql **update) {
        auto *q = new TKQQuery(this);
        q->setObjectName(QLatin1String(name));
        q->setDatabaseName(kDb);
        q->SqlType = G().CurrentSqlType;
        if (!table.isEmpty()) {
            *update = new UpdateSql(this);
            q->setCachedUpdates(true);
            q->UseTable(table, *update);
        }
        return q;
    };
    UpdateSql *none = nullptr;
    QyStatusColor = makeQuery("QyStatusColor", QStringLiteral("KQ_ROOM_STATUS_TABLE"), &UPStatusColor);
    QyStatusColor->setSql({QStringLiteral("SELECT  *  FROM  KQ_ROOM_STATUS_TABLE ORDER BY STATUS_TYPE")});
    // Any change to the status table shows at once in the room grid's colours.
    const auto statusesChanged = [this] { m_statusColours.clear(); };
    // statusColour remembers each colour by status id. The signals connected here cover reopening,
    // inserted, removed and changed rows and single field edits; the whole cache is dropped and
    // then refilled as cells are painted.
    m_statusWatch << connect(QyStatusColor, &Dataset::rowsReset, this, statusesChanged);
    for (auto rowChanged : {&Dataset::rowInserted, &Dataset::rowRemoved, &Dataset::recordChanged})
        m_statusWatch << connect(QyStatusColor, rowChanged, this, statusesChanged);
    m_statusWatch << connect(QyStatusColor, &Dataset::fieldChanged, this, statusesChanged);
    QyRoomModel = makeQuery("QyRoomModel", QString(), &none);
    QyRoomModel->setSql({QStringLiteral("SELECT MODEL_RECORD_ID,ROOM_MODEL FROM KQ_ROOM_MODEL_TABLE")});
    QyFieldName = makeQuery("QyFieldName", QStringLiteral("SYS_ROOM_FIELD_TABLE"), &UPFieldName);
    QyFieldName->setSql({QStringLiteral("SELECT  *  FROM  SYS_ROOM_FIELD_TABLE ORDER BY FIELD_ORDER")});
    QyEdifice = makeQuery("QyEdifice", QStringLiteral("KQ_REGION_TABLE"), &UPEdifice);
    QyRegion = makeQuery("QyRegion", QString(), &none);
    QyText = makeQuery("QyText", QString(), &none);
    QyText->setSql({kRegionText});
    UpdateSql *intoUpdate = nullptr;
    // A second query on the room table with its own checks and handlers, so that rows can be
    // written without disturbing the record the user has open in Query. Its update statements
    // belong to the form, so the local pointer may go out of scope.
    QyInto = makeQuery("QyInto", kRoomTable, &intoUpdate);
    UpdateSql *awakeUpdate = nullptr;
    QyAwake = makeQuery("QyAwake", QStringLiteral("KQ_ROOM_AWAKE_TABLE"), &awakeUpdate);

    // The room rows: the status and model looked up, the address with the number.
    Query->addLookupField(QStringLiteral("STATUS"), FieldType::String, 10, QyStatusColor, QStringLiteral("ROOM_STATUS_ID"),
                          QStringLiteral("ROOM_STATUS_ID"), QStringLiteral("ROOM_STATUS"));
    Query->addLookupField(QStringLiteral("ROOM_MODEL"), FieldType::String, 20, QyRoomModel,
                          QStringLiteral("MODEL_RECORD_ID"), QStringLiteral("MODEL_RECORD_ID"), QStringLiteral("ROOM_MODEL"));
    Query->addCalculatedField(QStringLiteral("ROOM_ADD"), FieldType::String, 120);
    // ROOM_ADD is not stored: it is worked out for a record from HOUSE_ADD and ROOM_ID.
    Query->setHandler(DatasetEvent::CalcFields, [this](Dataset *) { QueryCalcFields(); });
    // An open may bring other fields: those of the calculation are found again.
    Query->setHandler(DatasetEvent::BeforeOpen, [this](Dataset *) { m_calcRoomAdd = nullptr; });
    Query->setHandler(DatasetEvent::AfterInsert, [this](Dataset *) { QueryAfterInsert(); });
    Query->setHandler(DatasetEvent::BeforePost, [this](Dataset *ds) { QueryBeforePost(ds); });
    // Runs while the room row still exists, because its id is needed to remove what hangs on it.
    // SkipDeleteChecks is passed out by address in Context(), so a register action can choose the
    // first branch for its own deletions.
    Query->setHandler(DatasetEvent::BeforeDelete, [this](Dataset *ds) {
        const QString room = ds->fieldByName(QStringLiteral("ROOM_RECORD_ID"))->asString();
        if (SkipDeleteChecks)
            DeleteRoomRows(kDb, room, true);
        else
            DeleteRoomDependents(kDb, room);
    });
    // ArrangeRoomFieldOrder dereferences m_roomColumns, so BuildRoomColumns must have run before
    // Query is opened for the first time.
    Query->setHandler(DatasetEvent::AfterOpen, [this](Dataset *) { ArrangeRoomFieldOrder(); });
    Query->ActiveStatus = true;

    const QString roomPrefix = QStringLiteral("SELECT ROOM_ID FROM KQ_ROOM_TABLE WHERE ");
    const QString recordPrefix = QStringLiteral("SELECT ROOM_RECORD_ID FROM KQ_ROOM_TABLE WHERE ");
    // The first check keeps a room number unique within its region, so 101 may exist in two
    // buildings. The second covers the record id. Keep this order: KQTreeViewChange finds the
    // second check by its index when it adds the region to it.
    Query->SetCheckData({UniqueCheck(roomPrefix,
                                     {{.FieldName = "ROOM_ID", .KeyName = "ROOM_ID", .DataType = "C"},
                                      {.FieldName = "REGION_RECORD_ID", .KeyName = "REGION_RECORD_ID", .DataType = "C"}},
                                     QStringLiteral("ROOM_ID"), QStringLiteral("房号重复")),
                         UniqueCheck(recordPrefix, {{.FieldName = "ROOM_RECORD_ID", .KeyName = "ROOM_RECORD_ID", .DataType = "C"}},
                                     QString(), QStringLiteral("纪录编号重复"))});
    // Only the record id is checked here; the room number check belongs to Query.
    QyInto->SetCheckData({UniqueCheck(recordPrefix, {{.FieldName = "ROOM_RECORD_ID", .KeyName = "ROOM_RECORD_ID", .DataType = "C"}},
                                      QString(), QStringLiteral("纪录编号重复"))});
    QyInto->setHandler(DatasetEvent::AfterInsert, [this](Dataset *) {
        QyInto->fieldByName(QStringLiteral("ROOM_STATUS_ID"))->setAsString(G().InitialStatusID);
    });
    // Address and order id come from the region in the row itself and not from the tree, so rows
    // for another region than the selected one get the right values.
    QyInto->setHandler(DatasetEvent::BeforePost, [this](Dataset *) {
        const QString region = QyInto->fieldByName(QStringLiteral("REGION_RECORD_ID"))->asString();
        m_houseOrderId = MakeHouseOrderID(region);
        m_houseAddress = MakeHouseAddress(region);
        QyInto->fieldByName(QStringLiteral("HOUSE_ORDER_ID"))->setAsString(m_houseOrderId);
        QyInto->fieldByName(QStringLiteral("HOUSE_ADD"))->setAsString(m_houseAddress);
    });

    // The region rows.
    m_regionColumns = MakeFieldsData(regionDescriptors());
    QyEdifice->SetFieldsData(m_regionColumns);
    const QString regionPrefix = QStringLiteral("SELECT REGION_RECORD_ID FROM KQ_REGION_TABLE WHERE ");
    // Sequence numbers are compared as numbers and must differ only among regions with the same
    // parent, while REGION_RECORD_ID must be unique in the whole table.
    QyEdifice->SetCheckData({UniqueCheck(regionPrefix,
                                         {{.FieldName = "PRIOR_ID", .KeyName = "PRIOR_ID", .DataType = "C"},
                                          {.FieldName = "ORDER_ID", .KeyName = "ORDER_ID", .DataType = "N"}},
                                         QStringLiteral("ORDER_ID"), QStringLiteral("序号重复")),
                             UniqueCheck(regionPrefix, {{.FieldName = "REGION_RECORD_ID", .KeyName = "REGION_RECORD_ID", .DataType = "C"}},
                                         QString(), QStringLiteral("纪录编号重复"))});
    QyEdifice->setHandler(DatasetEvent::AfterInsert, [this](Dataset *) { QyEdificeAfterInsert(); });
    // Moving to another region row brings its description with it; LoadRegionText runs no query if
    // that text is already loaded.
    QyEdifice->setHandler(DatasetEvent::AfterScroll, [this](Dataset *) { LoadRegionText(); });
}

void TEdificeForm::buildLayout()
{
    // The standard buttons of the base form are given new work here: save runs the batch actions
    // and cancel opens the settings.
    button_save->setText(QStringLiteral("批处理"));
    button_cancel->setText(QStringLiteral("设置F9"));
    Button_Other->setText(QStringLiteral("移动"));
    setButtonVisible(Button_Other, true);
    setButtonVisible(button_check, true);
    button_check->setText(QStringLiteral("审核"));
    for (QToolButton *b : {button_First, button_Prior, button_next, button_Last})
        setButtonVisible(b, true);
    setClickHandler(Button_Other, [this](QObject *s) { Button_OtherClick(s); });
    setClickHandler(button_find, [this](QObject *s) { button_findClick(s); });
    FindFormDialog = MakeFindDialog(this, QStringLiteral("房产资料"));
    FindFormDialog->PopupWindow = [this](QString &value, QString &id, QString &field) { EdificeFindPopup(Context(), value, id, field); };
    setClickHandler(button_save, [this](QObject *) { RunRegisterBatch(Context()); });
    setClickHandler(button_check, [this](QObject *s) {
        TKQDForm::button_checkClick(s);
        ChangeRegisterStatus(Context());
    });
    DS->ButtonSave = nullptr;   // 批处理 follows 增加F5
    DS->ButtonCancel = nullptr; // 设置F9 is always enabled
    button_cancel->setEnabled(true);

    KQTreeView = new TKQTreeView(Panel1);
    KQTreeView->setObjectName(QStringLiteral("KQTreeView"));

    Panel2 = new QFrame(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameShape(QFrame::StyledPanel);
    KQ3DLabel1 = new TKQ3DLabel(Panel2);
    KQ3DLabel1->setObjectName(QStringLiteral("KQ3DLabel1"));
    KQ3DLabel1->setAlignment(Qt::AlignCenter);
    // A condition longer than the strip wraps onto further lines: the strip grows to show it whole.
    KQ3DLabel1->setWordWrap(true);
    auto *strip = new QHBoxLayout(Panel2);
    strip->setContentsMargins(5, 2, 5, 2); // the label is the strip's width less 10
    strip->addWidget(KQ3DLabel1);
    // One line of text fits in this height. fitFindStrip uses the same 24 as its lower limit, so
    // change both together.
    Panel2->setFixedHeight(24);
    Panel2->setVisible(false);
    Panel2->installEventFilter(this);

    Panes = new QStackedWidget(Panel1);
    Panes->setObjectName(QStringLiteral("Panes"));

    // Builds a title and a grid of caption and value pairs, and appends the value labels to
    // `labels` in the order in which figures() fills them: the project count first if wanted, then
    // the seven figures. `withCount` must be the same in both places for one list, or the values
    // land on the wrong labels. The outer layout is returned so that the caller can add more
    // beneath.
    auto figurePanel = [this](const char *name, QLabel *&title, QList<QLabel *> &labels, bool withCount) {
        auto *panel = new QFrame(Panes);
        panel->setObjectName(QLatin1String(name));
        auto *outer = new QVBoxLayout(panel);
        title = new QLabel(panel);
        title->setObjectName(QLatin1String(name) + QStringLiteral("Title"));
        QFont f = title->font();
        f.setPointSize(f.pointSize() + 6);
        f.setBold(true);
        title->setFont(f);
        title->setAlignment(Qt::AlignCenter);
        outer->addWidget(title);
        auto *grid = new QGridLayout;
        int row = 0;
        auto add = [&](const QString &caption, const QString &objName) {
            auto *cap = new QLabel(caption + QStringLiteral("："), panel);
            cap->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            auto *value = new QLabel(panel);
            value->setObjectName(objName);
            value->setMinimumWidth(160);
            value->setFrameShape(QFrame::Panel);
            value->setFrameShadow(QFrame::Sunken);
            grid->addWidget(cap, row, 0);
            grid->addWidget(value, row, 1);
            ++row;
            labels << value;
        };
        if (withCount)
            add(QStringLiteral("房产项目"), QLatin1String(name) + QStringLiteral("_EDIFICE_NUMBER"));
        for (int i = 0; i < 7; ++i)
            add(QString::fromUtf8(kFigureCaptions[i]), QLatin1String(name) + QLatin1Char('_') + QLatin1String(kFigureFields[i]));
        auto *centre = new QHBoxLayout;
        centre->addStretch(1);
        centre->addLayout(grid);
        centre->addStretch(1);
        outer->addLayout(centre);
        return std::make_pair(panel, outer);
    };
    auto all = figurePanel("PanelAllProjects", LabelAllTitle, AllFigures, true);
    PanelAllProjects = all.first;
    // This panel has nothing below the figures, so the stretch keeps them at the top; in the
    // region panel the description editor takes that space.
    all.second->addStretch(1);
    auto region = figurePanel("PanelRegion", LabelRegionTitle, RegionFigures, false);
    PanelRegion = region.first;
    RegionEditor = new QTextEdit(PanelRegion);
    RegionEditor->setObjectName(QStringLiteral("RegionEditor"));
    // The description is changed in the region editor, which takes this text and hands the edited
    // one back.
    RegionEditor->setReadOnly(true);
    region.second->addWidget(RegionEditor, 1);

    PanelRooms = new QFrame(Panes);
    PanelRooms->setObjectName(QStringLiteral("PanelRooms"));
    DBGrid1 = new TKQNDBGrid(PanelRooms);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DS);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->OnApplyCellAttr = [this](TKQNDBGrid *, Field *f, TCellCanvas &c, const TGridDrawState &s) {
        DBGrid1ApplyCellAttr(f, c, s);
    };
    Query->DBNGride = DBGrid1;
    // With both flags false the room form opens for viewing, neither adding nor editing. Nothing
    // happens while the form's kind is unregistered or there is no room to show.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] {
        if (WindowRegistry::has(kEditRoomFormKind) && Query->active() && !Query->isEmpty())
            OpenRoomForm(false, false);
    });
    auto *roomButtons = new QFrame(PanelRooms);
    roomButtons->setObjectName(QStringLiteral("PanelRoomButtons"));
    auto *roomButtonsLayout = new QHBoxLayout(roomButtons);
    roomButtonsLayout->setContentsMargins(2, 2, 2, 2);
    PertainButton = new QToolButton(roomButtons);
    PertainButton->setObjectName(QStringLiteral("PertainButton"));
    PertainButton->setText(QStringLiteral("附属房产设施"));
    setClickHandler(PertainButton, [this](QObject *s) { PertainButtonClick(s); });
    roomButtonsLayout->addStretch(1);
    roomButtonsLayout->addWidget(PertainButton);
    ImportButton = new QToolButton(roomButtons);
    ImportButton->setObjectName(QStringLiteral("ImportButton"));
    ImportButton->setText(QStringLiteral("批量导入"));
    // The lambda reads the region members when clicked, so the import goes to the region selected
    // at that moment.
    setClickHandler(ImportButton, [this](QObject *) { ImportRoomsIntoRegion(this, Query, m_regionId, m_regionName); });
    roomButtonsLayout->addWidget(ImportButton);
    roomButtonsLayout->addStretch(1);
    auto *roomLayout = new QVBoxLayout(PanelRooms);
    roomLayout->setContentsMargins(0, 0, 0, 0);
    roomLayout->addWidget(DBGrid1, 1);
    roomLayout->addWidget(roomButtons);

    PanelAwake = new QFrame(Panes);
    PanelAwake->setObjectName(QStringLiteral("PanelAwake"));
    DBGrid3 = new TKQNDBGrid(PanelAwake);
    DBGrid3->setObjectName(QStringLiteral("DBGrid3"));
    auto *awakeLayout = new QVBoxLayout(PanelAwake);
    awakeLayout->setContentsMargins(0, 0, 0, 0);
    awakeLayout->addWidget(DBGrid3);

    for (QWidget *p : {static_cast<QWidget *>(PanelAllProjects), static_cast<QWidget *>(PanelRegion),
                       static_cast<QWidget *>(PanelRooms), static_cast<QWidget *>(PanelAwake)})
        Panes->addWidget(p);

    auto *modes = new QFrame(Panel1);
    modes->setObjectName(QStringLiteral("PanelModes"));
    auto *modeLayout = new QHBoxLayout(modes);
    RadioButton1 = new QRadioButton(QStringLiteral("显示编辑房产项目资料"), modes);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("显示编辑房屋和客户资料"), modes);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton4 = new QRadioButton(QStringLiteral("显示编辑事务提醒资料"), modes);
    RadioButton4->setObjectName(QStringLiteral("RadioButton4"));
    RadioButton1->setChecked(true);
    modeLayout->addStretch(1);
    for (QRadioButton *r : {RadioButton1, RadioButton2, RadioButton4})
        modeLayout->addWidget(r);
    modeLayout->addStretch(1);
    // The clicked signal comes only from the user. SetMode calls setChecked itself, and with a
    // toggled signal that call would lead back into SetMode.
    connect(RadioButton1, &QRadioButton::clicked, this, [this] { SetMode(ProjectsMode); });
    connect(RadioButton2, &QRadioButton::clicked, this, [this] { SetMode(RoomsMode); });
    connect(RadioButton4, &QRadioButton::clicked, this, [this] { SetMode(RemindersMode); });

    auto *right = new QWidget(Panel1);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(2);
    rightLayout->addWidget(Panel2);
    rightLayout->addWidget(Panes, 1);
    auto *split = new QSplitter(Qt::Horizontal, Panel1);
    split->addWidget(KQTreeView);
    split->addWidget(right);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 4);
    // 220 to 880 is the same 1 to 4 ratio as the stretch factors, so the tree keeps its share when
    // the window grows.
    split->setSizes({220, 880});
    auto *body = new QVBoxLayout(Panel1);
    body->setContentsMargins(2, 2, 2, 2);
    body->addWidget(split, 1);
    body->addWidget(modes);
    // Comes last because the context must already hold the grids, the reminder panel and
    // PertainButton.
    BuildRegisterPaneButtons(Context(), rightLayout, roomButtonsLayout);
}

// Works out m_statusCondition, the SQL term that limits the rooms to the statuses granted to the
// user. The stored setting is read only for a user who is neither a system user nor holder of the
// Currency right; for the others the global flag is left as it was.
void TEdificeForm::setUpStatusRights()
{
    TUserRights own;
    bool manage = false;
    if (!G().IsSystemUser) {
        KQChild->GetUserRights(ComposeName, ProgramName, own, G().CurrentUserID);
        manage = own.Currency;
    }
    if (!G().IsSystemUser && !manage)
        G().StatusRightsEnabled = ReadIdFlag(kStatusRightsSetting);
    m_statusCondition.clear();
    if (!G().StatusRightsEnabled)
        return;
    QStringList ids;
    auto q = OpenSQLQuery(kDb, QStringLiteral("SELECT ROOM_STATUS_ID FROM SYS_USER_STATUS_RIGHT_TABLE WHERE USE_ID = ?"),
                          {G().CurrentUserID});
    while (q->next())
        ids << quoted(q->value(0).toString());
    if (ids.isEmpty())
        return;
    QStringList terms;
    for (const QString &id : ids)
        terms << QStringLiteral("ROOM_STATUS_ID = ") + id;
    // The brackets are needed because the term is later joined to others with AND, which binds
    // tighter than OR. Two ids give (ROOM_STATUS_ID = '01' OR ROOM_STATUS_ID = '02').
    m_statusCondition = QLatin1Char('(') + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

TSelectRegionForm *TEdificeForm::RegionPicker()
{
    // Created on first use and then shared by the move button, the room form and the context
    // users. Options set by one of them stay set, so each caller should set what it depends on.
    if (!m_regionPicker)
        m_regionPicker = new TSelectRegionForm(this);
    return m_regionPicker;
}

TSelectEmployeeForm *TEdificeForm::EmployeePicker()
{
    if (!m_employeePicker)
        m_employeePicker = new TSelectEmployeeForm(this);
    return m_employeePicker;
}

TSelectRegionRoomForm *TEdificeForm::RegionRoomPicker()
{
    if (!m_regionRoomPicker) {
        m_regionRoomPicker = new TSelectRegionRoomForm(this);
        m_regionRoomPicker->AllowRegionPick = true;
    }
    return m_regionRoomPicker;
}

// ---------------------------------------------------------------- showing and modes

void TEdificeForm::FormShow()
{
    TKQDForm::FormShow();
    // Both queries insert into the same table, so they must number new records by the same rule.
    Query->SetInsertData({{.FieldName = "ROOM_RECORD_ID", .Kind = "T", .Prefix = "O", .Length = 12}});
    QyInto->SetInsertData({{.FieldName = "ROOM_RECORD_ID", .Kind = "T", .Prefix = "O", .Length = 12}});
    // Needed before a room can be inserted: the insert handlers of both room queries write the
    // initial status id into the new row.
    ReadInitialStatus();
    AwakePane->FormShow();
    for (TKQQuery *q : {QyStatusColor, QyEdifice, QyRegion, QyAwake, QyInto})
        InitQueryInfo(q);
    updateRoomButtons();
    KQTreeView->LoadTree();
    // The root becomes the first selection. The direct call makes sure that m_node is set even if
    // making the root current raises no change event.
    if (QTreeWidgetItem *root = KQTreeView->rootNode()) {
        root->setExpanded(true);
        KQTreeView->setCurrentItem(root);
        KQTreeViewChange(root);
        LoadRegionPanel(false);
    }
    // The window starts with the projects button checked, and these nine are the buttons that
    // SetMode turns off for that mode.
    for (QToolButton *b : {button_find, Button_Other, button_check, button_print, button_save, button_First,
                           button_Prior, button_next, button_Last})
        b->setEnabled(false);
    button_cancel->setEnabled(true);
}

void TEdificeForm::ShowFindCaption(const QString &caption)
{
    // The caption is set first, since fitFindStrip measures the text that the label holds.
    KQ3DLabel1->setCaption(caption);
    fitFindStrip();
}

void TEdificeForm::fitFindStrip()
{
    const QMargins m = Panel2->layout()->contentsMargins();
    // The text is wrapped to the inner width of the strip. The lower limit of 10 keeps the
    // measuring rectangle usable while the strip has no real width yet.
    const int width = qMax(10, Panel2->contentsRect().width() - m.left() - m.right());
    const int text = KQ3DLabel1->fontMetrics()
                         .boundingRect(QRect(0, 0, width, 100000), Qt::AlignCenter | Qt::TextWordWrap, KQ3DLabel1->Caption())
                         .height();
    // With a text height of 48, margins of 2 and 2 and a frame width of 1, the strip becomes 48 +
    // 4 + 2 + 2 = 56 high. A short text stays at 24.
    Panel2->setFixedHeight(qMax(24, text + m.top() + m.bottom() + 2 * Panel2->frameWidth() + 2));
}

bool TEdificeForm::eventFilter(QObject *watched, QEvent *e)
{
    // A new width can change the number of lines. Setting the height raises another resize event,
    // but the height depends on the width alone, so the second pass gives the same value and it
    // stops there.
    if (watched == Panel2 && e->type() == QEvent::Resize)
        fitFindStrip();
    return TKQDForm::eventFilter(watched, e);
}

bool TEdificeForm::event(QEvent *e)
{
    // The help topic is set by the kit at activation (HelpFormUnit).
    return TKQDForm::event(e);
}

void TEdificeForm::ReadInitialStatus()
{
    if (!QyStatusColor->active())
        QyStatusColor->OpenQuery();
    // Goes through all the statuses once. The final type gives the status name that Query uses as
    // its end value. The initial type is taken only while no initial id is known, so the first
    // such row wins and later ones are passed over.
    for (QyStatusColor->first(); !QyStatusColor->eof(); QyStatusColor->next()) {
        const QString type = QyStatusColor->fieldByName(QStringLiteral("STATUS_TYPE"))->asString().trimmed();
        const QString name = QyStatusColor->fieldByName(QStringLiteral("ROOM_STATUS"))->asString();
        if (type == kFinalStatusType) {
            Query->setStatusEditEndValue(name);
            Query->setStatusEditValue(QString());
        } else if (type == kInitialStatusType && G().InitialStatusID.isEmpty()) {
            G().InitialStatusID = QyStatusColor->fieldByName(QStringLiteral("ROOM_STATUS_ID"))->asString();
            m_initialStatusName = name;
        }
    }
    // Leaves the cursor on the first row again for other users of this shared dataset.
    QyStatusColor->first();
}

void TEdificeForm::FollowState()
{
    // The base class sets the buttons from the state of the dataset first; the calls after it then
    // adjust that result, so they must stay behind it.
    TKQDForm::FollowState();
    updateRoomButtons();
    RefreshRegisterPaneButtons(Context());
    AwakePane->FollowButtons();
}

void TEdificeForm::updateRoomButtons()
{
    // The room entry form opens only once its folder has registered it.
    if (m_mode == RoomsMode && !WindowRegistry::has(kEditRoomFormKind)) {
        button_add->setEnabled(false);
        button_edit->setEnabled(false);
    }
    // The data source no longer drives this button, so its state is copied from the add button
    // here, after that one has been settled.
    if (m_mode == RoomsMode)
        button_save->setEnabled(button_add->isEnabled());
    ImportButton->setEnabled(Rights.Add);
    // Repaints the room grid so that the status colours are asked for again.
    DBGrid1->viewport()->update();
}

void TEdificeForm::SetMode(Mode mode)
{
    // Set before anything else, because the loading methods called below, and the reminder pane
    // through the context, look at the mode to decide whether to run.
    m_mode = mode;
    const QList<QToolButton *> nav{button_First, button_Prior, button_next, button_Last};
    switch (mode) {
    case ProjectsMode:
        RadioButton1->setChecked(true);
        for (QToolButton *b : nav)
            b->setEnabled(false);
        for (QToolButton *b : {button_find, button_save, Button_Other, button_check, button_print})
            b->setEnabled(false);
        button_add->setEnabled(Rights.Add);
        button_edit->setEnabled(Rights.Add);
        button_delete->setEnabled(Rights.Add);
        Panel2->setVisible(false);
        ActiveQuery = QyEdifice;
        NavQuery = QyEdifice;
        // Also picks the page: the summary for the root and the region figures for another node.
        LoadRegionPanel(false);
        break;
    case RoomsMode:
        RadioButton2->setChecked(true);
        Panes->setCurrentWidget(PanelRooms);
        ActiveQuery = Query;
        NavQuery = Query;
        button_find->setEnabled(true);
        for (QToolButton *b : nav)
            b->setEnabled(true);
        button_add->setEnabled(Rights.Add);
        button_edit->setEnabled(Rights.Add);
        button_delete->setEnabled(Rights.Add);
        Button_Other->setEnabled(Rights.Add);
        button_check->setEnabled(Rights.Verify);
        button_print->setEnabled(Rights.Print);
        Panel2->setVisible(true);
        // Each mode keeps its own caption, so coming back to it shows the search that still
        // applies there.
        ShowFindCaption(m_roomFindCaption);
        // Costs no query if the rooms of this region are already loaded and no new search was
        // made.
        BuildEdificeRoomQuery();
        updateRoomButtons();
        break;
    case RemindersMode:
        RadioButton4->setChecked(true);
        Panes->setCurrentWidget(PanelAwake);
        ActiveQuery = QyAwake;
        NavQuery = QyAwake;
        button_find->setEnabled(true);
        Button_Other->setEnabled(false);
        button_save->setEnabled(false);
        Panel2->setVisible(true);
        ShowFindCaption(m_awakeFindCaption);
        AwakePane->EnterMode();
        break;
    }
    RefreshRegisterPaneButtons(Context());
}

// ---------------------------------------------------------------- region tree

bool TEdificeForm::regionRightsApply() const
{
    return ProjectRightsApply(Rights);
}

void TEdificeForm::KQTreeViewExpanding(QTreeWidgetItem *node)
{
    SetRegionTreeLevels(KQTreeView, node, regionRightsApply());
}

void TEdificeForm::KQTreeViewChange(QTreeWidgetItem *node)
{
    // A placeholder stands for children that are not loaded yet and has no region behind it. The
    // selection falls back to the root's id and name, while m_node is null, which is what the
    // commands test for.
    if (!node || TKQTreeView::isPlaceholder(node)) {
        m_node = nullptr;
        QyEdifice->CloseQuery();
        m_regionId = kRootRegionID;
        m_regionName = kRootCaption;
        return;
    }
    m_node = node;
    m_regionId = KQTreeView->GetNodeID(node);
    m_regionName = KQTreeView->GetNodeName(node);
    // The cached address and order id belong to the region selected before. Empty values make
    // QueryAfterInsert work them out again for the new one.
    m_houseOrderId.clear();
    m_houseAddress.clear();
    if (m_firstSelection) {
        // From the first selection on, a record number is unique within its region.
        m_firstSelection = false;
        // The checks are copied, changed and set again as a whole. Index 1 is the record id check
        // from buildDatasets, and the size test guards that access.
        TCheckDataArray checks = Query->CheckData;
        if (checks.size() > 1)
            checks[1].Keys[1] = {.FieldName = "REGION_RECORD_ID", .KeyName = "REGION_RECORD_ID", .DataType = "C"};
        Query->SetCheckData(checks);
    }
    if (m_loading)
        return;
    // Both methods can be called without a test: with a node selected, the first returns outside
    // the projects mode and the second outside the rooms mode, so at most one of them loads.
    LoadRegionPanel(false);
    BuildEdificeRoomQuery();
    if (m_mode == RemindersMode)
        AwakePane->BuildEdificeAwakeQuery();
}

// Fills the projects pane for the selected node. The root normally gets the sums over the
// projects, and another node gets its own row. With `force` the row query is opened for the root
// as well, because addRegion needs QyEdifice open to insert into it.
void TEdificeForm::LoadRegionPanel(bool force)
{
    if (!m_node) {
        QyEdifice->CloseQuery();
        QyRegion->CloseQuery();
        Panes->setCurrentWidget(PanelAllProjects);
        return;
    }
    if (m_mode != ProjectsMode)
        return;
    ActiveQuery = QyEdifice;
    NavQuery = QyEdifice;
    const bool root = m_node == KQTreeView->rootNode();
    if (!root || force) {
        // With `force` the summary query stays open, since the root then still shows its figures
        // from it at the end of this method.
        if (!force)
            QyRegion->CloseQuery();
        QyEdifice->CloseQuery();
        QyEdifice->setSql({QStringLiteral("SELECT * FROM KQ_REGION_TABLE WHERE REGION_RECORD_ID = :REGION_RECORD_ID")});
        QyEdifice->setParam(QStringLiteral("REGION_RECORD_ID"), m_regionId);
        QyEdifice->OpenQuery();
        LoadRegionText();
    } else {
        RefreshProjectSummary();
        return;
    }
    if (root)
        ShowProjectSummary();
    else
        ShowRegionFigures();
}

void TEdificeForm::RefreshProjectSummary()
{
    if (!m_node) {
        QyRegion->CloseQuery();
        return;
    }
    // The areas are decimals: summed exactly through the dialect on both databases.
    const Dialect &d = DbRegistry::dialect(QyRegion->databaseName());
    // The alias repeats the column name, so figures() can read a sum and a region's own value
    // under the same field name. SUM_BUILD_AREA becomes the dialect's sum of
    // COALESCE(SUM_BUILD_AREA,0), named SUM_BUILD_AREA.
    const auto area = [&d](const char *c) {
        return d.decimalSum(QStringLiteral("COALESCE(%1,0)").arg(QLatin1String(c))) + QStringLiteral(" AS ") + QLatin1String(c);
    };
    // Only the direct children of G001 are added up, so the figures of deeper levels are not
    // counted on top of those of their parents. A null figure counts as zero, and COUNT leaves out
    // rows whose REGION_NAME is null.
    QString sql = QStringLiteral("SELECT COUNT(REGION_NAME) AS EDIFICE_NUMBER,%1,%2,"
                                 "SUM(COALESCE(SUM_ROOM_NUMBER,0)) AS SUM_ROOM_NUMBER,"
                                 "SUM(COALESCE(SUM_CAR_NUMBER,0)) AS SUM_CAR_NUMBER,%3,%4,%5  "
                                 "FROM KQ_REGION_TABLE   WHERE  PRIOR_ID = 'G001'")
                      .arg(area("REGION_HOLD_AREA"), area("BUILD_HOLD_AREA"), area("SUM_PUBLIC_AREA"),
                           area("SUM_INSIDE_AREA"), area("SUM_BUILD_AREA"));
    QyRegion->CloseQuery();
    // The user parameter is set only in this branch, because only here does the statement contain
    // :USE_ID.
    if (regionRightsApply()) {
        sql += QStringLiteral(" AND ") + ProjectRightsCondition(QStringLiteral("REGION_RECORD_ID"), QStringLiteral(":USE_ID"));
        QyRegion->setSql({sql});
        QyRegion->setParam(QStringLiteral("USE_ID"), G().CurrentUserID);
    } else {
        QyRegion->setSql({sql});
    }
    QyRegion->OpenQuery();
    ShowProjectSummary();
}

void TEdificeForm::LoadRegionText()
{
    if (!QyEdifice->active() || QyEdifice->isEmpty())
        return;
    const QString id = QyEdifice->fieldByName(QStringLiteral("REGION_RECORD_ID"))->asString();
    // Compares the loaded text with the current region to save a query when the row is merely
    // shown again. To force a reload, as editRegion does, close QyText first.
    const bool same = QyText->active() && !QyText->isEmpty()
                      && QyText->fieldByName(QStringLiteral("REGION_RECORD_ID"))->asString() == id;
    if (!same) {
        QyText->CloseQuery();
        QyText->setParam(QStringLiteral("REGION_RECORD_ID"), id);
        QyText->OpenQuery();
    }
    // The text is loaded in every mode but put on the screen only in the projects mode.
    if (m_mode != ProjectsMode)
        return;
    LabelRegionTitle->setText(m_regionName);
    // The stored bytes are UTF-8. A region without a text row sets an empty string, which clears
    // the description of the region shown before.
    const QString html = QyText->isEmpty() ? QString()
                                           : QString::fromUtf8(QyText->fieldByName(QStringLiteral("REGION_TEXT"))->value().toByteArray());
    RegionEditor->setHtml(html);
}

void TEdificeForm::figures(SqlQuery *q, const QList<QLabel *> &labels, bool withCount)
{
    // A closed or empty query blanks all the labels, so no figure of another region stays visible.
    const bool empty = !q->active() || q->isEmpty();
    int i = 0;
    if (withCount) {
        const QString n = empty ? QString() : q->fieldByName(QStringLiteral("EDIFICE_NUMBER"))->asString();
        // A count of 0 is shown as blank, like the other figures; 3 becomes "3 个房产项目".
        labels[i++]->setText(n.isEmpty() || n == QLatin1String("0") ? QString() : n + QStringLiteral(" 个房产项目"));
    }
    for (int f = 0; f < 7; ++f, ++i)
        labels[i]->setText(empty ? QString()
                                 : figureText(q->fieldByName(QLatin1String(kFigureFields[f]))->asString(),
                                              QString::fromUtf8(kFigureUnits[f])));
}

void TEdificeForm::ShowProjectSummary()
{
    // Switching the page here would cover the room grid, so the rooms mode is left alone.
    if (m_mode == RoomsMode)
        return;
    figures(QyRegion, AllFigures, true);
    Panes->setCurrentWidget(PanelAllProjects);
}

void TEdificeForm::ShowRegionFigures()
{
    if (m_mode == RoomsMode)
        return;
    figures(QyEdifice, RegionFigures, false);
    LabelRegionTitle->setText(m_regionName);
    Panes->setCurrentWidget(PanelRegion);
}

void TEdificeForm::QyEdificeAfterInsert()
{
    // The new region becomes a child of the selected node. This must agree with
    // setRegionInsertRules, which takes the same m_regionId as the parent.
    QyEdifice->fieldByName(QStringLiteral("PRIOR_ID"))->setAsString(m_regionId);
}

void TEdificeForm::setRegionInsertRules()
{
    // The parent is written into the rules as text, so they hold for this selection only and must
    // be set again before an insert under another node.
    const QString parent = m_regionId;
    const QString where = QStringLiteral("PRIOR_ID = ") + quoted(parent);
    // The new id starts with the parent's id, except directly below the root, where it has no
    // prefix. The condition restricts the numbering of both fields to children of the same parent.
    QyEdifice->SetInsertData({{.FieldName = "REGION_RECORD_ID", .Kind = "C",
                               .Prefix = parent == kRootRegionID ? QString() : parent, .Length = 3,
                               .ExtraWhere = QStringLiteral("  ") + where},
                              {.FieldName = "ORDER_ID", .Kind = "C", .Length = 0, .ExtraWhere = where}});
}

void TEdificeForm::restoreRegionDescriptors()
{
    // The editors work on QyEdifice itself, so the register's own columns are set again after one
    // closes, and a record still being edited is dropped.
    QyEdifice->SetFieldsData(m_regionColumns);
    if (QyEdifice->isEditing())
        QyEdifice->CancelRecord();
}

void TEdificeForm::openRegionEditor(const QString &kind, bool addMode, bool flag)
{
    // The same flag means "project" for the region editor and "floor" for the other one; the kind
    // decides which of the two members receives it.
    RegionEditRequest r{.Record = {.EditQuery = QyEdifice, .Rights = Rights, .OpenInAddMode = addMode, .OpenInEditMode = !addMode},
                        .RegionTree = KQTreeView};
    (kind == kRegionEditFormKind ? r.IsProject : r.IsFloor) = flag;
    // An edit starts from the description the pane shows and gives it back.
    if (!addMode)
        r.DescriptionHtml = RegionEditor->toHtml();
    // Runs with the editor window once it is done. The cast gives null for a window of another
    // class, so the floor and unit editor leaves the description as it is.
    const auto giveBack = [this, addMode](QWidget *w) {
        if (auto *editor = qobject_cast<TRegionEditForm *>(w); editor && !addMode)
            RegionEditor->setHtml(editor->RichEdit1->toHtml());
    };
    // A negative result is taken to mean that no window is registered for this kind.
    if (OpenWindow(kind, this, r, {.After = giveBack, .Foreground = false}) < 0)
        ShowPromptMsg(QStringLiteral("区域编辑窗口尚未安装"));
}

void TEdificeForm::addRegion()
{
    if (!m_node) {
        ShowPromptMsg(QStringLiteral("必须选择一个房产节点"));
        return;
    }
    const int level = TKQTreeView::nodeLevel(m_node);
    // The root is level 0, so a node on level 3 can still get a child on level 4, which is the
    // deepest allowed.
    if (level >= 4) {
        ShowPromptMsg(QStringLiteral("房产资料只能有四级节点"));
        return;
    }
    // The editor inserts through QyEdifice, so the numbering for this parent must be in place
    // before it opens.
    setRegionInsertRules();
    enum What { None, Project, Building, Floor, Unit } what = None;
    const QString chooseCaption = QStringLiteral("操作选择窗口");
    const QString addBuilding = QStringLiteral("增加一个楼宇资料");
    const QString addFloor = QStringLiteral("增加楼层资料");
    const QString addUnit = QStringLiteral("增加单元资料");
    if (level == 0) {
        // Any answer other than 1 or 2 leaves None, and the method then ends without opening an
        // editor.
        const int c = SelectOneOfTwo(QStringLiteral("增加一个房产项目"), addBuilding, chooseCaption);
        what = c == 1 ? Project : c == 2 ? Building : None;
    } else {
        const QString type = GetSQLValueStr(kDb, QStringLiteral("SELECT REGION_TYPE FROM KQ_REGION_TABLE WHERE REGION_RECORD_ID = ?"),
                                            {m_regionId}).trimmed();
        // A project on level 1 can only take a building, so nothing is asked. A building offers
        // floor or unit, a floor takes a unit and a unit takes a floor. With another type the
        // level decides: levels 1 and 2 offer all three and level 3 only floor or unit, which is
        // also where a building on level 3 ends up.
        if (level == 1 && type == QStringLiteral("项目")) {
            what = Building;
        } else if (level <= 2 && type == QStringLiteral("楼宇")) {
            const int c = SelectOneOfTwo(addFloor, addUnit, chooseCaption);
            what = c == 1 ? Floor : c == 2 ? Unit : None;
        } else if (type == QStringLiteral("楼层")) {
            what = Unit;
        } else if (type == QStringLiteral("单元")) {
            what = Floor;
        } else if (level <= 2) {
            const int c = SelectOneOfThreeNoDefault(addBuilding, addFloor, addUnit, chooseCaption);
            what = c == 1 ? Building : c == 2 ? Floor : c == 3 ? Unit : None;
        } else {
            const int c = SelectOneOfTwo(addFloor, addUnit, chooseCaption);
            what = c == 1 ? Floor : c == 2 ? Unit : None;
        }
    }
    if (what == None)
        return;
    // Opens QyEdifice even when the root is selected; without `force` the root would load only the
    // summary and leave nothing to insert into.
    LoadRegionPanel(true);
    if (what == Project || what == Building) {
        openRegionEditor(kRegionEditFormKind, true, what == Project);
        RegionEditor->clear();
    } else {
        openRegionEditor(kEditFloorFormKind, true, what == Floor);
    }
    // A region added under the root changes the totals shown there.
    if (m_node == KQTreeView->rootNode())
        RefreshProjectSummary();
    restoreRegionDescriptors();
}

void TEdificeForm::button_deleteClick(QObject *sender)
{
    if (m_mode == RemindersMode) {
        AwakePane->button_deleteClick();
        return;
    }
    if (m_mode != ProjectsMode) {
        // The base class deletes the current room, and the BeforeDelete handler of Query then
        // removes what depends on it.
        TKQDForm::button_deleteClick(sender);
        return;
    }
    QTreeWidgetItem *node = m_node;
    // The deletion may already have moved the tree selection and run KQTreeViewChange. Only if
    // m_node still holds the old pointer is the change handled here, so that no removed node stays
    // selected. The old pointer is compared, never followed.
    if (node && DeleteRegionNode(kDb, KQTreeView, node, Rights.Verify) && m_node == node)
        KQTreeViewChange(KQTreeView->currentItem());
}

void TEdificeForm::editRegion()
{
    if (!m_node || m_node == KQTreeView->rootNode()) {
        ShowPromptMsg(QStringLiteral("必须选择一个房产项目或楼宇资料节点"));
        return;
    }
    if (!QyEdifice->active() || QyEdifice->isEmpty())
        return;
    // Reads the row again so that the editor starts from the stored values.
    LoadRegionPanel(true);
    const QString type = QyEdifice->fieldByName(QStringLiteral("REGION_TYPE"))->asString().trimmed();
    // Projects and buildings share the region editor, with the flag telling them apart. Every
    // other type goes to the floor editor, where the flag is set for a floor and clear for a unit.
    if (type == QStringLiteral("项目") || type == QStringLiteral("楼宇"))
        openRegionEditor(kRegionEditFormKind, false, type == QStringLiteral("项目"));
    else
        openRegionEditor(kEditFloorFormKind, false, type == QStringLiteral("楼层"));
    // The editor keeps the description; the pane shows it as stored now.
    QyText->CloseQuery();
    LoadRegionText();
    ShowRegionFigures();
    // The tree holds its own copy of the name, which the edit may have changed.
    if (QyEdifice->active() && !QyEdifice->isEmpty())
        KQTreeView->SetNodeName(m_node, QyEdifice->fieldByName(QStringLiteral("REGION_NAME"))->asString());
    restoreRegionDescriptors();
}

// ---------------------------------------------------------------- room grid

void TEdificeForm::BuildRoomColumns()
{
    // The list starts with three fixed columns, continues with the fields from the settings in
    // their order, and ends with the commission if still missing, the contract and audit columns
    // and a hidden region id. Its order is also the order of the columns in the grid.
    TFieldsDataArray cols;
    m_sortCaptions.clear();
    m_sortFields.clear();
    // STATUS is a lookup field and does not exist in the table, so a search on it goes by
    // ROOM_STATUS_ID.
    cols.append({.FieldName = "STATUS", .Caption = "状态", .DataType = "C", .Width = 8, .Required = true,
                 .FindKind = "ES", .FindField = "ROOM_STATUS_ID", .Footer = "合计"});
    cols.append({.FieldName = "ROOM_ADD", .Caption = "房产位置", .DataType = "C", .Width = 30, .Required = true, .Footer = "@Count"});
    // The address is searched as 房产位置 shows it: the house address followed by the room number.
    cols.append({.FieldName = "HOUSE_ADD", .Caption = "房产地址", .DataType = "C", .Visible = false, .FindKind = "T",
                 .FindJoined = {"ROOM_ID"}});
    const QString alias = QStringLiteral("B");
    bool sellEmployee = false;
    if (!QyFieldName->active())
        QyFieldName->OpenQuery();
    for (const RoomFieldSetting &s : ReadRoomFieldSettings(QyFieldName)) {
        const QString &name = s.FieldName;
        if (!isRoomColumn(name))
            continue; // a name that is not a room column never reaches a statement
        const QString &caption = s.DisplayName;
        const RoomGridColumn c = RoomGridColumnOf(s, G().AccountingMoneyFormat);
        TFieldsData d{.FieldName = name, .Caption = caption, .DataType = c.DataType, .Width = c.Width,
                      .Visible = c.Visible, .FindKind = c.FindKind, .FindField = c.FindField, .FindTable = alias,
                      .Footer = c.Footer};
        // The model name is also only looked up; a search must use the id that the room row holds.
        if (name == QLatin1String("ROOM_MODEL"))
            d.FindField = QStringLiteral("MODEL_RECORD_ID");
        cols.append(d);
        G().RoomFieldCaption.insert(name, caption);
        // Captions and fields are paired by position. Each choice sorts by house first, so ROOM_ID
        // gives HOUSE_ORDER_ID,B.ROOM_ID and the rooms of one house stay together. The alias of
        // the first name is passed separately to SelectSortField.
        if (s.Sortable) {
            m_sortCaptions << caption;
            m_sortFields << QStringLiteral("HOUSE_ORDER_ID,B.") + name;
        }
        // The commission belongs right behind the employee's name. The flag prevents a second
        // column of the same name after the loop.
        if (name == QLatin1String("SELL_EMPLOYEE_NAME")) {
            sellEmployee = true;
            cols.append({.FieldName = "SELL_EMPLOYEE_MONEY", .Caption = "销售佣金", .DataType = "N", .Width = 10,
                         .FindKind = "T", .FindTable = alias});
        }
    }
    QyFieldName->first();
    if (!sellEmployee)
        cols.append({.FieldName = "SELL_EMPLOYEE_MONEY", .Caption = "销售佣金", .DataType = "C", .FindKind = "T", .FindTable = alias});
    if (G().ShowAgentRooms) {
        const char *const contract[][2] = {{"CONTRACT_PRICE", "合同底价"},     {"CONTRACT_RATE", "佣金比例"},
                                           {"CONTRACT_SELL_MONEY", "合同金额"}, {"CONTRACT_MONEY", "底价佣金"},
                                           {"CONTRACT_REAL_MONEY", "实售佣金"}, {"CONTRACT_OUT_MONEY", "溢价佣金"}};
        // Adding up rates would give a meaningless number, so CONTRACT_RATE alone has no sum in
        // the footer.
        for (const auto &c : contract)
            cols.append({.FieldName = QLatin1String(c[0]), .Caption = QString::fromUtf8(c[1]), .DataType = "N", .FindKind = "T",
                         .FindTable = alias,
                         .Footer = QLatin1String(c[0]) == QLatin1String("CONTRACT_RATE") ? QString() : QStringLiteral("@Sum")});
    }
    cols += AuditFieldsData(true, 0, 0, alias);
    cols.append({.FieldName = "REGION_RECORD_ID", .Caption = "REGION_RECORD_ID", .DataType = "C", .Required = true,
                 .Visible = false, .FindTable = alias});
    // The query and the grid must agree on the columns, so both get this list.
    // ArrangeRoomFieldOrder and the find dialog read it too.
    m_roomColumns = MakeFieldsData(cols);
    Query->SetFieldsData(m_roomColumns);
    DBGrid1->SetFieldsData(m_roomColumns);
}

void TEdificeForm::ArrangeRoomFieldOrder()
{
    // The fields follow the column list, so the grid shows them in that order.
    int pos = 0;
    // A column the query does not have takes no position, so the fields found are numbered without
    // gaps.
    for (const TFieldsData &d : *m_roomColumns)
        if (Field *f = Query->findField(d.FieldName))
            Query->moveField(f, pos++);
    // The contract figures stand just before the verifier, shown only with agency data.
    const int verifier = Query->findField(QStringLiteral("VERIFY_NAME")) ? Query->fieldByName(QStringLiteral("VERIFY_NAME"))->index() : pos;
    int contractPos = verifier;
    for (const char *name : {"CONTRACT_PRICE", "CONTRACT_RATE", "CONTRACT_SELL_MONEY", "CONTRACT_MONEY",
                             "CONTRACT_REAL_MONEY", "CONTRACT_OUT_MONEY"})
        if (Field *f = Query->findField(QLatin1String(name))) {
            // Taking out a field from further left moves the target one place left, hence the
            // decrement. With the verifier at 10, a field at 12 moves to 10 and the next goes to
            // 11. A field at 4 moves to 9, the verifier is back at 10 and the next field goes
            // there.
            if (f->index() > contractPos)
                Query->moveField(f, contractPos);
            else if (f->index() < contractPos)
                Query->moveField(f, --contractPos);
            ++contractPos;
            // The statement selects all room columns, so the contract fields arrive even without
            // agency data and have to be hidden.
            f->setVisible(G().ShowAgentRooms);
        }
    ShowAsMoney(Query, kRoomMoneyColumns);
}

void TEdificeForm::BuildEdificeRoomQuery()
{
    if (m_mode != RoomsMode)
        return;
    // Selecting the same region again or returning to this mode keeps the loaded rows and the
    // cursor. A search or new field settings clear m_roomLoaded to get past this test.
    if (Query->active() && m_roomLoaded && m_roomLoadedFor == m_regionId)
        return;
    const RegionScope scope = RegionScopeOf(m_regionId, QStringLiteral("B.REGION_RECORD_ID"), regionRightsApply());
    const QString &regionCondition = scope.Condition;
    QString sql;
    // In the middle case exactly one of the two conditions is empty, so joining them yields the
    // other one and no AND is needed.
    if (regionCondition.isEmpty() && m_roomCondition.isEmpty())
        sql = kAllRooms + QLatin1Char(' ');
    else if (regionCondition.isEmpty() || m_roomCondition.isEmpty())
        sql = kAllRooms + QStringLiteral(" WHERE ") + regionCondition + m_roomCondition;
    else
        sql = kAllRooms + QStringLiteral(" WHERE ") + regionCondition + QStringLiteral(" AND ") + m_roomCondition;
    // The user is asked for an order only when no region limits the list, none has been chosen yet
    // and there are at least two fields to choose from.
    if (m_orderClause.isEmpty() && regionCondition.isEmpty() && m_sortCaptions.size() > 1) {
        QString order;
        SelectSortField(m_sortCaptions, m_sortFields, QStringLiteral("B"), order, QStringLiteral("排序方式选择"));
        // ROOM_MODEL is not a column of the table, so the database cannot sort by it. The 10
        // characters of the name are replaced, which turns B.ROOM_MODEL into B.MODEL_RECORD_ID.
        const int model = order.indexOf(QLatin1String("ROOM_MODEL"));
        if (model >= 0)
            order.replace(model, 10, QStringLiteral("MODEL_RECORD_ID"));
        m_orderClause = order;
    }
    // Applies also when the dialog gave no order. The clause is then kept for later selections
    // until a new search clears it.
    if (m_orderClause.isEmpty())
        m_orderClause = QStringLiteral(" ORDER BY B.HOUSE_ORDER_ID,B.ROOM_ID");
    // Kept without the ORDER BY clause, as the statement that the find dialog starts from.
    m_roomStatement = sql;
    Query->CloseQuery();
    Query->setSql({sql, m_orderClause});
    // The parameter is set only when the region condition, which refers to it, is in the
    // statement.
    if (!regionCondition.isEmpty())
        Query->setParam(QStringLiteral("KQ_REGION"), scope.Region);
    Query->OpenQuery();
    // Recorded only after the open has returned, so these two describe rows that were really
    // loaded.
    m_roomLoaded = true;
    m_roomLoadedFor = m_regionId;
}

void TEdificeForm::QueryCalcFields()
{
    // This runs once per calculated record, so the fields are looked up by name only the first
    // time. m_calcRoomAdd stands for all three pointers: the BeforeOpen handler clears it alone,
    // and the others are renewed with it.
    if (!m_calcRoomAdd) {
        m_calcHouseAdd = Query->fieldByName(QStringLiteral("HOUSE_ADD"));
        m_calcRoomId = Query->fieldByName(QStringLiteral("ROOM_ID"));
        m_calcRoomAdd = Query->fieldByName(QStringLiteral("ROOM_ADD"));
    }
    // The parts are joined without a separator, so the house address has to end the way it should
    // read before the room number.
    m_calcRoomAdd->setAsString(m_calcHouseAdd->asString() + m_calcRoomId->asString());
}

void TEdificeForm::DBGrid1ApplyCellAttr(Field *, TCellCanvas &canvas, const TGridDrawState &state)
{
    if (!QyStatusColor->active())
        return;
    const Field *statusField = Query->fieldByName(QStringLiteral("ROOM_STATUS_ID"));
    // Reads the status of the row being painted without moving the dataset's cursor. Without a row
    // number the current record's status is used.
    const QColor c = statusColour(state.row >= 0 ? Query->valueAt(state.row, statusField) : statusField->value());
    if (!c.isValid())
        return;
    // A selected row keeps its selection background, so the status colour goes to the text. Other
    // rows are filled with the colour and written in black.
    if (state.selected) {
        canvas.fontColor = c;
    } else {
        canvas.brushColor = c;
        canvas.fontColor = QColor(Qt::black);
    }
}

QColor TEdificeForm::statusColour(const QVariant &status)
{
    const auto colourOf = [this](const QVariant &s) {
        const QString text =
            QyStatusColor->lookup(QStringLiteral("ROOM_STATUS_ID"), {s}, QStringLiteral("STATUS_COLOR")).toString().trimmed();
        // An empty or unreadable colour text gives an invalid colour, for which the caller leaves
        // the cell as it is.
        return text.isEmpty() ? QColor() : ColorFromText(text).value_or(QColor());
    };
    // As text a null would become an empty key and share a cache entry with an empty status, so it
    // is looked up each time instead.
    if (status.isNull())
        return colourOf(status);
    const QString key = status.toString();
    auto it = m_statusColours.constFind(key);
    // Painting asks for the same few statuses again and again, so a lookup is made once per
    // status, and an invalid result is remembered too.
    if (it == m_statusColours.constEnd())
        it = m_statusColours.insert(key, colourOf(status));
    return *it;
}

// ---------------------------------------------------------------- rooms

void TEdificeForm::QueryAfterInsert()
{
    Query->fieldByName(QStringLiteral("ROOM_STATUS_ID"))->setAsString(G().InitialStatusID);
    Query->fieldByName(QStringLiteral("REGION_RECORD_ID"))->setAsString(m_regionId);
    // Worked out once per selected region and reused for the rooms entered after it; a new tree
    // selection empties both values.
    if (m_houseOrderId.isEmpty()) {
        m_houseOrderId = MakeHouseOrderID(m_regionId);
        m_houseAddress = MakeHouseAddress(m_regionId);
    }
    Query->fieldByName(QStringLiteral("HOUSE_ADD"))->setAsString(m_houseAddress);
    Query->fieldByName(QStringLiteral("HOUSE_ORDER_ID"))->setAsString(m_houseOrderId);
}

namespace {

// Writes `text` into the text field `f` unless it holds that already (a blank text is null).
void putText(Field *f, const QString &text)
{
    // Writes only on a real difference, so saving a room does not mark an unchanged address as
    // modified. A blank text matches a null field.
    const bool same = text.trimmed().isEmpty() ? f->isNull() : !f->isNull() && f->asString() == text;
    if (!same)
        f->setAsString(text);
}

} // namespace

void TEdificeForm::QueryBeforePost(Dataset *ds)
{
    // The name lookup is kept between calls, per thread. The names bound on the next line follow
    // the order of this list, so both must be changed together.
    thread_local FieldsByName<5> names({"ROOM_ID", "REGION_RECORD_ID", "HOUSE_ADD", "HOUSE_ORDER_ID", "SELL_AREA"});
    const auto &[roomId, regionId, houseAdd, houseOrderId, sellArea] = names.of(ds);
    if (!roomId->isNull()) {
        const QString id = roomId->asString();
        // Room numbers are stored without outer blanks; the field is written only if there were
        // some.
        if (id != id.trimmed())
            roomId->setAsString(id.trimmed());
    }
    KeepRoomSaleSums(ds);
    // Uses the region in the row, so a room moved by Button_OtherClick gets the address and order
    // id of its new region.
    const QString region = regionId->asString();
    putText(houseAdd, MakeHouseAddress(region));
    putText(houseOrderId, MakeHouseOrderID(region));
    if (sellArea->asString().trimmed().isEmpty())
        sellArea->setAsString(kSellAreaDefault);
}

TRegisterContext TEdificeForm::Context()
{
    // Pointers are copied as they are at the time of the call, so a widget or dataset created
    // later is null in that copy. Values that change while the window is open, such as mode,
    // selection, rights and columns, go out as functions and are read fresh. These functions
    // capture the form and must not be used after it is gone.
    return {.Window = this,
            .Query = Query,
            .UpdateSQL1 = UpdateSQL1,
            .UpRoomStatus = UpRoomStatus,
            .QyEdifice = QyEdifice,
            .QyInto = QyInto,
            .QyAwake = QyAwake,
            .DS = DS,
            .DBGrid1 = DBGrid1,
            .KQTreeView = KQTreeView,
            .KQChild = KQChild,
            .PertainButton = PertainButton,
            .SkipDeleteChecks = &SkipDeleteChecks,
            .QyFieldName = QyFieldName,
            .DBGrid3 = DBGrid3,
            .PanelAwake = PanelAwake,
            .Pane = &m_paneParts,
            .mode = [this] { return m_mode; },
            .CurrentNode = [this] { return m_node; },
            .CurrentRegionID = [this] { return m_regionId; },
            .CurrentRegionName = [this] { return m_regionName; },
            .InitialStatusName = [this] { return m_initialStatusName; },
            .RoomColumns = [this] { return m_roomColumns; },
            .Rights = [this] { return Rights; },
            .Money = [this] { return RoundingRule{MoneyDecimals, MoneyRoundMode}; },
            .Price = [this] { return RoundingRule{PriceDecimals, PriceRoundMode}; },
            .EmployeePicker = [this] { return EmployeePicker(); },
            .RegionPicker = [this] { return RegionPicker(); },
            .RegionRoomPicker = [this] { return RegionRoomPicker(); },
            .RegionRightsApply = [this] { return regionRightsApply(); },
            .setRegionInsertRules = [this] { setRegionInsertRules(); }};
}

void TEdificeForm::OpenRoomForm(bool addMode, bool editMode)
{
    // The room form works on this form's own datasets, so its changes appear in the grid. The
    // address and order id are computed for the current region at each opening, and the pickers
    // are created here if they do not exist yet.
    OpenWindow(kEditRoomFormKind, this,
               RoomEntryRequest{.EditQuery = Query,
                                .OpenInAddMode = addMode,
                                .OpenInEditMode = editMode,
                                .CurrentRegionId = m_regionId,
                                .CurrentHouseOrderId = MakeHouseOrderID(m_regionId),
                                .CurrentHouseAddress = MakeHouseAddress(m_regionId),
                                .FieldSettingsQuery = QyFieldName,
                                .StatusColorQuery = QyStatusColor,
                                .RoomModelQuery = QyRoomModel,
                                .RoomUpdateSQL = UpdateSQL1,
                                .StatusUpdateSQL = UpRoomStatus,
                                .RegionPicker = RegionPicker(),
                                .EmployeePicker = EmployeePicker(),
                                .Rights = Rights,
                                .Money = {MoneyDecimals, MoneyRoundMode},
                                .Price = {PriceDecimals, PriceRoundMode},
                                .MasterDataSetPath = QStringLiteral("M,EdificeForm.Query")});
}

void TEdificeForm::button_addClick(QObject *)
{
    if (m_mode == ProjectsMode) {
        addRegion();
        return;
    }
    if (m_mode != RoomsMode) {
        AwakePane->button_addClick();
        return;
    }
    // A room must belong to a region, so with no region in the tree the user is first sent to the
    // projects mode. The next test refuses the root itself for the same reason.
    if (KQTreeView->rootNode() && KQTreeView->rootNode()->childCount() == 0) {
        ShowPromptMsg(QStringLiteral("请先用鼠标点击\"显示编辑房产项目资料\"，录入房产项目和楼宇资料"));
        return;
    }
    if (!m_node || m_node == KQTreeView->rootNode()) {
        ShowPromptMsg(QStringLiteral("必须选择一个房产项目或楼宇资料节点"));
        return;
    }
    OpenRoomForm(true, false);
}

void TEdificeForm::button_editClick(QObject *)
{
    if (m_mode == ProjectsMode) {
        editRegion();
        return;
    }
    if (m_mode != RoomsMode) {
        AwakePane->button_editClick();
        return;
    }
    if (Query->active() && !Query->isEmpty())
        OpenRoomForm(false, true);
}

void TEdificeForm::Button_OtherClick(QObject *)
{
    // An empty region id is taken as a sign that there is no current room.
    if (!Query->active() || Query->fieldByName(QStringLiteral("REGION_RECORD_ID"))->asString().isEmpty()) {
        ShowPromptMsg(QStringLiteral("没有房屋记录"));
        return;
    }
    TSelectRegionForm *picker = RegionPicker();
    // Set on each use because the picker is shared with other callers.
    picker->AllProjects = Rights.Currency;
    if (DialogRunner::exec(picker) != QDialog::Accepted)
        return;
    const QString target = picker->SelectedID;
    // Choosing the region the room is already in changes nothing, so the record is not opened for
    // editing.
    if (target == Query->fieldByName(QStringLiteral("REGION_RECORD_ID"))->asString())
        return;
    Query->Verifying = true;
    Query->EditRecord();
    // Only the region is set here. Saving runs QueryBeforePost, which derives the address and
    // order id from it.
    Query->fieldByName(QStringLiteral("REGION_RECORD_ID"))->setAsString(target);
    Query->SaveRecord();
}

void TEdificeForm::button_findClick(QObject *)
{
    if (!m_node) {
        ShowPromptMsg(QStringLiteral("必须选择一个房产项目(节点)"));
        return;
    }
    if (m_mode == ProjectsMode)
        return;
    const bool rooms = m_mode == RoomsMode;
    // The dialog searches the columns of the grid of this mode.
    const QString table = rooms ? kRoomTable : QStringLiteral("KQ_ROOM_AWAKE_TABLE");
    // One dialog serves both grids. Its last statement tells which table it was set up for, so the
    // columns are replaced only when the mode has changed or on first use.
    if (!FindFormDialog->AllDataSQL.contains(table) || FindFormDialog->Caption.isEmpty()) {
        FindFormDialog->SetFieldsData(rooms ? m_roomColumns : QyAwake->FieldsData);
        FindFormDialog->Caption = rooms ? QStringLiteral("房产资料") : QStringLiteral("房产事务提醒资料");
    }
    FindFormDialog->AllDataSQL = rooms ? m_roomStatement : QyAwake->sqlText();
    // No statement exists until the grid of this mode has been loaded, so a plain one on its table
    // stands in.
    if (FindFormDialog->AllDataSQL.isEmpty())
        FindFormDialog->AllDataSQL = QStringLiteral("SELECT * FROM ") + table;
    if (!FindFormDialog->Execute())
        return;
    const QString condition = FindFormDialog->ChosenCondition();
    const QString text = FindFormDialog->ChosenText();
    if (!rooms) {
        m_awakeFindCaption = kFindCaption + text;
        ShowFindCaption(m_awakeFindCaption);
        m_awakeCondition = condition;
        // The new condition is stored before the callback runs, and the callback may be unset.
        if (OnAwakeSearch)
            OnAwakeSearch();
        return;
    }
    m_roomFindCaption = (m_statusCondition.isEmpty() ? kFindCaption : kFindCaptionStatus) + text;
    ShowFindCaption(m_roomFindCaption);
    // The status condition is carried along with each search, and a search without a condition
    // returns to the status condition alone.
    if (m_statusCondition.isEmpty())
        m_roomCondition = condition;
    else
        m_roomCondition = condition.isEmpty() ? m_statusCondition : m_statusCondition + QStringLiteral(" AND ") + condition;
    // The region is unchanged after a search, so the flag must be cleared or BuildEdificeRoomQuery
    // would keep the old rows. Clearing the order lets the user choose one again for the new
    // result.
    m_roomLoaded = false;
    m_orderClause.clear();
    BuildEdificeRoomQuery();
}

void TEdificeForm::PertainButtonClick(QObject *)
{
    // An empty room list is accepted while a new room is being entered.
    if (!Query->active() || (Query->isEmpty() && !Query->isEditing()))
        return;
    const int choice = SelectOneOfTwoDefault(1, QStringLiteral("附属房产资料"), QStringLiteral("附属设施资料"),
                                             QStringLiteral("操作选择"));
    if (choice < 1)
        return;
    const QString kind = choice == 1 ? kPertainRoomsKind
                                     : kPertainFacilitiesKind;
    // The kind of window and the field that receives its total must go together: rooms for choice
    // 1, facilities for choice 2.
    const QString total = choice == 1 ? QStringLiteral("REAL_PERTAIN_ROOM_MONEY") : QStringLiteral("REAL_PERTAIN_FACILITY_MONEY");
    // The total is stored after the window has been used. The field name is captured by value and
    // so does not depend on this local variable.
    OpenWindow(kind, this, RoomWindowRequest{.RoomDataSet = Query, .Rights = Rights},
               {.After = [this, total](QWidget *) { StoreAttachedTotal(Query, total); }});
    DS->SetControlsState();
}

void TEdificeForm::rebuildRoomFields()
{
    // In the rooms mode the room grid's columns are made again beneath the processing panel.
    std::optional<TProcessingCover> cover;
    // Being an optional, the cover is created only in this mode and stays until the method
    // returns, so it hides all the steps below.
    if (m_mode == RoomsMode)
        cover.emplace(DBGrid1);
    // Reopened to bring in the settings as stored now, since BuildRoomColumns reads them from this
    // query.
    QyFieldName->CloseQuery();
    QyFieldName->OpenQuery();
    Query->CloseQuery();
    DBGrid1->RestoreDefaultLayoutAll();
    // The saved layouts describe the old set of columns, so they are removed before the new
    // columns are built.
    ExecSQL(kDb, QStringLiteral("DELETE FROM SYS_EDIFICE_TABLE"));
    DBGrid1->LaidOut = false;
    BuildRoomColumns();
    // In the rooms mode the rows are loaded again at once. In the other modes the next call
    // returns immediately, and the cleared flag makes them load when the user goes back to the
    // rooms.
    m_roomLoaded = false;
    BuildEdificeRoomQuery();
}

void TEdificeForm::button_cancelClick(QObject *)
{
    // A user who is not a system user is not asked and goes straight to the payment reminder
    // settings.
    int choice = 2;
    if (G().IsSystemUser)
        // The first item is preselected; 关闭 gives 0 and opens nothing.
        choice = SelectOneOfTwo(QStringLiteral("设置房产字段"), QStringLiteral("设置付款计划提醒"),
                                QStringLiteral("操作选择窗口"));
    // The callback writes to this local variable through a reference, so it has to run before
    // OpenWindow returns.
    bool modified = false;
    if (choice == 1)
        OpenWindow(kSetRoomFieldFormKind, nullptr, RoomFieldSettingsRequest{.FieldSettingsQuery = QyFieldName},
                   {.After = [&modified](QWidget *w) { modified = WindowChanged(w); }});
    else if (choice == 2)
        OpenWindow(kinds::SetPayDatePrompt, nullptr);
    if (modified)
        rebuildRoomFields();
}

// Ties the form class to its kind, the same sort of key by which the calls above name the windows
// they open.
VELMORA_REGISTER_KIND(velmora::kinds::Edifice, TEdificeForm);

} // namespace velmora
