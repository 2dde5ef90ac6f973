/*
 * Shows the chosen region either as a coloured chart of rooms or as a list of reminders, switched
 * by two radio buttons. A choice in the tree calls regionChosen, which offers the change to both
 * views, and the one not shown ignores it. The chart goes from ReadChartBlocks into m_cells, from
 * which the grid draws text and colours. Hovering lays RoomButton over a room; clicking it turns
 * the Hover position into the Selected one, which the buttons below the chart work on. Reminders
 * live in QyAwake, which the list, the editor and printing share.
 */
#include "SellRoomPictureFormUnit.h"

#include "ColorCodec.h"
#include "DBControls.h"
#include "DbError.h"
#include "EdificeAwakeUnit.h"
#include "EditorFactory.h"
#include "FindFormDialogUnit.h"
#include "GridCanvas.h"
#include "KQ3DLABELUnit.h"
#include "KQButtonUnit.h"
#include "KQDataSourceUnit.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "KQStrGrid.h"
#include "KQTreeViewUnit.h"
#include "MoneyText.h"
#include "Prompt.h"
#include "RoomFieldSettings.h"
#include "RoomStatusChangeUnit.h"
#include "SalesWindowParts.h"
#include "SelectEmployeeFormUnit.h"
#include "SelectItemUnit.h"
#include "SelectRegionRoomFormUnit.h"
#include "SetRoomPictureFormUnit.h"
#include "WindowKinds.h"
#include "WindowOpener.h"

#include <QDate>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);
const QString kRoomsCaption = QStringLiteral("房产资料");
const QString kRemindersCaption = QStringLiteral("房产事务提醒资料");

// The reminders printed: their columns, then the audit columns, the print fields
// date before name (verify, create, edit), the export name before date (verify, edit, create).
QList<QPair<QString, QString>> reminderPrintColumns(bool exported)
{
    const char *const own[][2] = {{"STATUS", "提醒状态"},     {"AWAKE_ID", "提醒编号"},     {"AWAKE_DATE", "提醒日期"},
                                  {"AWAKE_NAME", "提醒内容"}, {"AWAKE_RESULT", "处理结果"}, {"AWAKE_EMPLOYEE_NAME", "提醒人员"},
                                  {"NOTE", "备注"}};
    QList<QPair<QString, QString>> out;
    for (const auto &c : own)
        out.append({QLatin1String(c[0]), QString::fromUtf8(c[1])});
    const QStringList stamps = exported ? QStringList{"VERIFY", "EDIT", "CREATE"} : QStringList{"VERIFY", "CREATE", "EDIT"};
    const QStringList parts = exported ? QStringList{"_NAME", "_DATE"} : QStringList{"_DATE", "_NAME"};
    // Printing thus gives VERIFY_DATE, VERIFY_NAME, CREATE_DATE and so on; the export gives
    // VERIFY_NAME, VERIFY_DATE, EDIT_NAME and so on.
    for (const QString &stamp : stamps)
        for (const QString &part : parts)
            out.append({stamp + part, AuditCaption(stamp + part)});
    return out;
}
TPrintFieldsArray reminderPrintFields()
{
    TPrintFieldsArray out;
    for (const auto &[field, caption] : reminderPrintColumns(false))
        out.append({field, caption, QStringLiteral("M"), false, true});
    return out;
}
TExcelFieldArray reminderExportColumns()
{
    TExcelFieldArray out;
    for (const auto &[field, caption] : reminderPrintColumns(true))
        out.append({field, QString(), caption});
    return out;
}

// A page of `panes` named `name`: the view `makeView` makes on it, taking the
// height, over a centred bar of buttons (object name, caption); the buttons in order.
QList<QToolButton *> addPane(QStackedWidget *panes, const char *name, const std::function<QWidget *(QWidget *page)> &makeView,
                             const QList<QPair<const char *, QString>> &buttons)
{
    auto *page = new QWidget(panes);
    page->setObjectName(QLatin1String(name));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // The view is made at once, inside this call, so members that `makeView` assigns are set when
    // addPane returns.
    layout->addWidget(makeView(page), 1);
    auto *bar = new QHBoxLayout;
    bar->addStretch(1);
    QList<QToolButton *> made;
    for (const auto &[object, caption] : buttons) {
        auto *b = new QToolButton(page);
        b->setObjectName(QLatin1String(object));
        b->setText(caption);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumWidth(110);
        bar->addWidget(b);
        made << b;
    }
    bar->addStretch(1);
    layout->addLayout(bar);
    // Pages are numbered in the order of the calls. switchView counts on the chart being page 0
    // and the reminders page 1.
    panes->addWidget(page);
    return made;
}

// Gives an empty string for a field the dataset does not have, the same as for a blank value.
QString fieldText(Dataset *ds, const char *name)
{
    Field *f = ds->findField(QLatin1String(name));
    return f ? f->asString().trimmed() : QString();
}

} // namespace

TSellRoomPictureForm::TSellRoomPictureForm(QWidget *owner) : TRegionTreeForm(owner)
{
    queryTools(true, true);
    // These follow the view shown and the reminder rights (FollowState), not the room dataset.
    DS->ButtonCheck = nullptr;
    DS->ButtonPrint = nullptr;
    DS->ButtonOther = nullptr;
    DS->ButtonFind = nullptr;
    StandardButtons.Check = nullptr; // F3 does nothing in this window

    // The queries and DSAwake must exist before buildLayout, which ties the reminder grid to them.
    QyAwake = MakeSalesQuery(this, "QyAwake", QStringLiteral("KQ_ROOM_AWAKE_TABLE"));
    QyFieldName = MakeSalesQuery(this, "QyFieldName", QStringLiteral("SYS_ROOM_FIELD_TABLE"));
    QyFieldName->setSql({QStringLiteral("SELECT  *  FROM  SYS_ROOM_FIELD_TABLE ORDER BY FIELD_ORDER")});
    DSAwake = new TKQDataSource(this);
    DSAwake->setObjectName(QStringLiteral("DSAwake"));
    DSAwake->setOwnerForm(this);
    DSAwake->setDataset(QyAwake);
    QyAwake->KQDS = DSAwake;

    // Has to run before describe, whose target includes DBGrid4, and before readSettings, which
    // sizes KQStrGrid1.
    buildLayout();
    // The description is of the reminder list (the chart is no dataset): its
    // columns, stored layout and printing; the search starts on the rooms.
    TWindowDescription d{.Name = "SellRoomPictureForm",
                         .Title = "房产销售销控图表窗口",
                         .ProgramGroup = kSalesGroup,
                         .Program = "房产销售销控图表资料",
                         .Fields = AwakeFieldsData(),
                         .GridLayoutForm = "SellClientRoomForm4",
                         .GridLayoutTable = "SYS_EDIFICE_AWAKE_TABLE",
                         .Checks = {UniqueCheck(QStringLiteral("SELECT AWAKE_ID FROM KQ_ROOM_AWAKE_TABLE WHERE "),
                                                {{.FieldName = "AWAKE_ID", .KeyName = "AWAKE_ID", .DataType = "C"}},
                                                QStringLiteral("AWAKE_ID"), QStringLiteral("提醒编号重复"))},
                         .Print = {.PrintIndex = "EdificeFormAwake",
                                   .TemplateTable = "SYS_PRINT_ROOM_TABLE",
                                   .DesignCaption = "设置房屋事务提醒资料报表(单表报表模版)",
                                   .MasterFields = reminderPrintFields(),
                                   .MasterDataSetPath = "M,SellRoomPictureForm.QyAwake",
                                   .ExportEnabled = true,
                                   .ExportColumns = reminderExportColumns(),
                                   .ExportSerialColumn = true},
                         .PrintEmpty = true,
                         .Tree = RegionTreePart(220),
                         .Search = {.Caption = kRoomsCaption,
                                    .AskAtShow = false,
                                    .Pickers = [this](QString &value, QString &id, QString &field) {
                                        // The same STATUS field name occurs in both searches. The
                                        // room status picker belongs to the chart; for reminders
                                        // the handler returns with value and id unchanged.
                                        if (field.trimmed().toUpper() == QLatin1String("STATUS") && !chartShown())
                                            return; // reminder states come from their value list
                                        SalesFindPopup(EmployeePicker(), value, id, field);
                                    }}};
    describe(d);
    makeReminderList();

    readSettings();
    // The room fields are opened and seeded before buildRoomFindFields reads them, and the search
    // dialog is then made from its result.
    QyFieldName->OpenQuery();
    SeedRoomFieldTable(QyFieldName);
    buildRoomFindFields();
    FindFormDialog = MakeSearchDialog(this, d.Search, m_roomFields);
    // Records which field set the dialog holds, so that button_findClick knows whether it must
    // load the room fields again.
    m_dialogHoldsRooms = true;

    setClickHandler(button_find, [this](QObject *) { button_findClick(); });
    setClickHandler(Button_Other, [this](QObject *) { Button_OtherClick(); });
    setClickHandler(Region_Picture1, [this](QObject *) { picturesClick(); });
    // Two checks stand before the card: selectedRoom prompts when no room is selected, and
    // statusPermitted prompts when the user may not see rooms of that status.
    setClickHandler(Model_Button1, [this](QObject *) {
        if (const TRoomCell *c = selectedRoom())
            if (statusPermitted(c->RoomRecordID))
                openRoomCard(c->RoomRecordID, Model_Button1);
    });
    setClickHandler(SpeedButton6, [this](QObject *) { roomRemindersClick(); });
    setClickHandler(SpeedButton2, [this](QObject *) { awakeRoomClick(); });
    setClickHandler(SpeedButton8, [this](QObject *) { awakeEditClick(); });
    connect(RoomButton, &TKQButton::clicked, this, [this] { guardControl(this, [this] { roomButtonClick(); }); });
    connect(DBGrid4, &QAbstractItemView::doubleClicked, this, [this] { guardControl(this, [this] { awakeEditClick(); }); });
    setClickHandler(RadioButton2, [this](QObject *) { switchView(true); });
    setClickHandler(RadioButton4, [this](QObject *) { switchView(false); });
    // Starting or ending an edit of a reminder changes which buttons are allowed, so the state is
    // worked out again.
    connect(DSAwake, &DataSource::stateChanged, this, [this] { requestFollowState(); });
}

TDescribedWindow::Target TSellRoomPictureForm::describeTarget()
{
    // Starts from the base window's target and redirects it to the reminder list. QyAwake already
    // has the update statements MakeSalesQuery gave it.
    Target t = TRegionTreeForm::describeTarget();
    t.Query = QyAwake;
    t.Update = nullptr;
    t.Source = DSAwake;
    t.Grid = DBGrid4;
    return t;
}

// The reminders: the register's columns, compared on alias B.
void TSellRoomPictureForm::makeReminderList()
{
    // Kept for later: each reminder search loads these fields into the dialog, and awakeEditClick
    // puts them back on the query after the editor.
    m_awakeFields = describedFields();
    DBGrid4->SetColWidthChange = true;
    DBGrid4->OnApplyCellAttr = [this](TKQNDBGrid *, Field *, TCellCanvas &c, const TGridDrawState &s) {
        ColourAwakeRow(QyAwake, c, s);
    };
}

// The user's status rights, the status colours, the chart's settings and the decimals.
void TSellRoomPictureForm::readSettings()
{
    // Rights and status colours are read here, when the window is built, so later changes to those
    // tables are not seen by a window that is already open.
    readStatusRights();
    {
        auto q = OpenSQLQuery(kDb, QStringLiteral("SELECT ROOM_STATUS_ID,STATUS_COLOR FROM KQ_ROOM_STATUS_TABLE"));
        // Ids are trimmed here and again at each lookup, so padded column values still match.
        while (q->next())
            m_statusColors.insert(q->value(0).toString().trimmed(), q->value(1).toString());
    }
    ChartSettings = ReadChartSettings(G().CurrentUserID);
    applyColumnSettings();
    // Amounts and unit prices have separate decimal settings; both go to the room card in
    // roomCardRequest.
    const DecimalSetting money = KeptDecimalSetting(QStringLiteral("房产销售管理"));
    const DecimalSetting price = KeptDecimalSetting(QStringLiteral("房产销售单价"));
    Money = {money.Decimals, money.RoundMode};
    Price = {price.Decimals, price.RoundMode};
}

void TSellRoomPictureForm::buildLayout()
{
    // Sets KQTreeView as well as returning the column, so the tree can be styled straight
    // afterwards.
    auto *right = placeRegionTree(Panel1, 220);
    QPalette treePal = KQTreeView->palette();
    treePal.setColor(QPalette::Base, QColor(bgrColor(0xE2FCF8)));
    KQTreeView->setPalette(treePal);
    KQTreeView->setCursor(Qt::PointingHandCursor);
    KQ3DLabel1 = AddCaptionPanel(Panel1, right);
    KQ3DLabel1->setCaption(kSearchCaption);
    QWidget *labelPanel = KQ3DLabel1->parentWidget();

    Panes = new QStackedWidget(Panel1);
    Panes->setObjectName(QStringLiteral("Panes"));
    right->addWidget(Panes, 1);

    // The chart view.
    const QList<QToolButton *> chartButtons = addPane(
        Panes, "PanelChart",
        [this](QWidget *chart) {
            KQStrGrid1 = new TKQStrGrid(chart);
            KQStrGrid1->setObjectName(QStringLiteral("KQStrGrid1"));
            KQStrGrid1->useAsCellSheet(kChartCellWidth, kChartCellHeight);
            KQStrGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
            KQStrGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
            KQStrGrid1->setDefaultMultiLineCells(false);
            KQStrGrid1->setShowGrid(true);
            KQStrGrid1->setColumnCount(9);
            KQStrGrid1->setRowCount(kChartMinRows);
            QFont font(QStringLiteral("宋体"));
            font.setPixelSize(12);
            KQStrGrid1->setFont(font);
            QPalette gridPal = KQStrGrid1->palette();
            gridPal.setColor(QPalette::Base, ChartBackground());
            gridPal.setColor(QPalette::Text, QColor(bgrColor(0x400040)));
            KQStrGrid1->setPalette(gridPal);
            KQStrGrid1->setCursor(Qt::ArrowCursor);
            // The grid stores no room text of its own but asks m_cells for it. After m_cells
            // changes, the affected cells must be redrawn or the old picture stays on screen.
            KQStrGrid1->TextSource = [this](int row, int col) { return m_cells.text(row, col); };
            KQStrGrid1->OnGetCellColor = [this](TKQStrGrid *, int row, int col, QStyle::State, TCellAlignment &, bool &,
                                                TStrCellCanvas &canvas) {
                const TRoomCell *cell = m_cells.at(row, col);
                canvas.FontColor = Qt::black;
                // The order of the cases matters: a position without a cell is plain background,
                // the selected cell is black with its text in the room's colour, and other cells
                // show their own colour unless their text is empty.
                if (!cell) {
                    canvas.Brush = ChartBackground();
                } else if (row == SelectedRow && col == SelectedCol) {
                    canvas.Brush = QColor(Qt::black);
                    canvas.FontColor = cell->Color;
                } else {
                    canvas.Brush = cell->text().isEmpty() ? ChartBackground() : cell->Color;
                }
            };
            connect(KQStrGrid1, &TKQStrGrid::OnMouseEnterCell, this, &TSellRoomPictureForm::mouseEnterCell);
            KQStrGrid1->viewport()->installEventFilter(this);
            KQStrGrid1->verticalScrollBar()->installEventFilter(this);
            // A child of the viewport, so the rectangle visualRect returns can be used as the
            // button's geometry without converting it.
            RoomButton = new TKQButton(KQStrGrid1->viewport());
            RoomButton->setObjectName(QStringLiteral("RoomButton"));
            RoomButton->setCursor(Qt::PointingHandCursor);
            RoomButton->resize(kChartCellWidth, kChartCellHeight);
            RoomButton->hide();
            return KQStrGrid1;
        },
        {{"Region_Picture1", QStringLiteral("房产图片资料")},
         {"Model_Button1", QStringLiteral("房产和客户资料")},
         {"SpeedButton6", QStringLiteral("事务提醒资料")}});
    // The list follows the order of the captions above, so inserting a button there shifts these
    // indexes.
    Region_Picture1 = chartButtons[0];
    Model_Button1 = chartButtons[1];
    SpeedButton6 = chartButtons[2];

    // The reminder view.
    const QList<QToolButton *> awakeButtons = addPane(
        Panes, "PanelAwake",
        [this](QWidget *awake) {
            DBGrid4 = new TKQNDBGrid(awake);
            DBGrid4->setObjectName(QStringLiteral("DBGrid4"));
            DBGrid4->setSelectionBehavior(QAbstractItemView::SelectRows);
            DBGrid4->setDataSource(DSAwake);
            QyAwake->DBNGride = DBGrid4;
            QPalette awakePal = DBGrid4->palette();
            awakePal.setColor(QPalette::Base, QColor(bgrColor(0xDDFFDD)));
            DBGrid4->setPalette(awakePal);
            return DBGrid4;
        },
        {{"SpeedButton2", QStringLiteral("相关房产资料")}, {"SpeedButton8", QStringLiteral("事务提醒编辑")}});
    SpeedButton2 = awakeButtons[0];
    SpeedButton8 = awakeButtons[1];

    auto *switchBar = new QHBoxLayout;
    switchBar->addStretch(1);
    RadioButton2 = new QRadioButton(QStringLiteral("显示房产项目销控图"), Panel1);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    // Checked before the click handlers are set, so switchView does not run here, yet chartShown
    // already answers true for the rest of the constructor.
    RadioButton2->setChecked(true);
    RadioButton4 = new QRadioButton(QStringLiteral("显示编辑事务提醒资料"), Panel1);
    RadioButton4->setObjectName(QStringLiteral("RadioButton4"));
    switchBar->addWidget(RadioButton2);
    switchBar->addWidget(RadioButton4);
    switchBar->addStretch(1);
    right->addLayout(switchBar);

    // Moving over anything but the chart hides the floating button.
    for (QWidget *w : std::initializer_list<QWidget *>{KQTreeView->viewport(), labelPanel, KQ3DLabel1, ToolBar1,
                                                       Region_Picture1, Model_Button1, SpeedButton6, RadioButton2,
                                                       RadioButton4}) {
        // Without tracking, Qt sends mouse moves to a widget only while a button is held, and the
        // event filter would miss plain hovering.
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
}

void TSellRoomPictureForm::readStatusRights()
{
    // For a system user the flag is not read and keeps the value it has.
    if (!G().IsSystemUser)
        G().StatusRightsEnabled = ReadIdFlag(kStatusRightsSetting);
    PermittedStatuses.clear();
    StatusRightsCondition.clear();
    // With status rights off, both the list and the condition stay empty and statusPermitted lets
    // every room through.
    if (!G().StatusRightsEnabled)
        return;
    auto q = OpenSQLQuery(kDb, QStringLiteral("SELECT ROOM_STATUS_ID FROM SYS_USER_STATUS_RIGHT_TABLE WHERE USE_ID = ?"),
                          {G().CurrentUserID});
    QStringList terms;
    while (q->next()) {
        const QString id = q->value(0).toString().trimmed();
        PermittedStatuses << id;
        // The id becomes part of the condition's text, so it is written as a literal in the
        // database's own dialect.
        terms << QStringLiteral("ROOM_STATUS_ID = ") + DbRegistry::dialect(kDb).textLiteral(id);
    }
    // The brackets keep the OR terms together when the condition is joined to others with AND.
    // With no permitted status the text stays empty.
    if (!terms.isEmpty())
        StatusRightsCondition = QLatin1Char('(') + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

void TSellRoomPictureForm::buildRoomFindFields()
{
    const QString alias = QStringLiteral("B");
    TFieldsDataArray cols;
    cols.append({.FieldName = "STATUS", .Caption = "状态", .DataType = "C", .FindKind = "ES",
                 .FindField = "ROOM_STATUS_ID", .FindTable = alias});
    cols.append({.FieldName = "ROOM_ADD", .Caption = "房产位置", .DataType = "C"});
    cols.append({.FieldName = "HOUSE_ADD", .Caption = "房产地址", .DataType = "C", .FindKind = "T", .FindTable = alias});
    // The columns come from the stored field settings, so captions and choice of fields follow the
    // user's setup; the three above are added whatever the settings say.
    for (const RoomFieldSetting &setting : ReadRoomFieldSettings(QyFieldName)) {
        const QString &name = setting.FieldName;
        if (!DrillCondition::validColumn(name))
            continue; // a name that is not a column never reaches a statement
        const RoomGridColumn c = RoomGridColumnOf(setting, false);
        TFieldsData d{.FieldName = name, .Caption = setting.DisplayName, .DataType = c.DataType, .Width = c.Width,
                      .Visible = c.Visible, .FindKind = c.FindKind, .FindField = c.FindField, .FindTable = alias};
        // ROOM_ADD loses its find kind, as in the fixed entry above. ROOM_MODEL is compared
        // through MODEL_RECORD_ID, because its picker returns a key besides the name shown.
        if (name == QLatin1String("ROOM_ADD"))
            d.FindKind.clear();
        else if (name == QLatin1String("ROOM_MODEL"))
            d.FindField = QStringLiteral("MODEL_RECORD_ID");
        cols.append(d);
        // Captions that SharedRoomCaption accepts go into the global table, so they reach beyond
        // this window.
        if (SharedRoomCaption(name))
            G().RoomFieldCaption.insert(name, setting.DisplayName);
    }
    cols << AuditFieldsData(true, 0, 0, alias);
    m_roomFields = MakeFieldsData(cols);
}

void TSellRoomPictureForm::FormShow()
{
    TKQDForm::FormShow();
    // Reminders have rights of their own, read under a separate program name; Rights remains the
    // set for the rooms.
    KQChild->GetUserRights(ComposeName, kAwakeProgram, ReminderRights, G().CurrentUserID);
    QyAwake->SetInsertData({{.FieldName = "AWAKE_ID", .Kind = "Y", .Length = 10},
                            {.FieldName = "STATUS", .Kind = "A", .Value = QStringLiteral("有效提醒")}});
    InitQueryInfo(QyAwake);
    KQInitDataSourceInfo(DSAwake, ReminderRights);
    // Adding, editing, deleting and checking reminders all hang on the one Add right.
    DSAwake->RightAdd = DSAwake->RightEdit = DSAwake->RightDelete = DSAwake->RightCheck = ReminderRights.Add;
    DSAwake->RightPrint = ReminderRights.Print;
    KQ3DLabel1->setCaption(kSearchCaption);
    chooseRootNode(); // the chart stays empty until a node is picked
    // Repeated from the constructor, because without a stored column count the number depends on
    // the grid's width, which may differ once the window is shown.
    applyColumnSettings();
    m_creating = false;
    requestFollowState();
}

bool TSellRoomPictureForm::eventFilter(QObject *watched, QEvent *e)
{
    const bool overChart = watched == KQStrGrid1->viewport();
    // Three cases hide the button: the pointer is over one of the other watched widgets, the chart
    // is scrolled by wheel or left, or its scroll bar is pressed. RoomButton sits at a fixed
    // place, so after scrolling it would cover a different cell. The event itself is still passed
    // on.
    if ((!overChart && (e->type() == QEvent::MouseMove || e->type() == QEvent::Enter)) ||
        (overChart && (e->type() == QEvent::Wheel || e->type() == QEvent::Leave)) ||
        (watched == KQStrGrid1->verticalScrollBar() && e->type() == QEvent::MouseButtonPress))
        hideRoomButton();
    return TKQDForm::eventFilter(watched, e);
}

bool TSellRoomPictureForm::chartShown() const { return RadioButton2->isChecked(); }

void TSellRoomPictureForm::FollowState()
{
    // The base class goes first, so the settings below have the last word.
    TKQDForm::FollowState();
    const bool chart = chartShown();
    // While a reminder is being edited, searching, checking, printing and the reminder buttons are
    // off, since they would work on or replace the query under edit.
    const bool browsing = !QyAwake->isEditing();
    button_find->setEnabled(browsing);
    Button_Other->setEnabled(chart);
    button_check->setEnabled(!chart && browsing && ReminderRights.Add);
    button_print->setEnabled(!chart && browsing && ReminderRights.Print);
    SpeedButton6->setEnabled(WindowRegistry::has(kinds::SelectRoomAwake));
    SpeedButton8->setEnabled(browsing && WindowRegistry::has(kinds::ShowEditRoomAwake));
    SpeedButton2->setEnabled(browsing && WindowRegistry::has(kinds::ShowEditRoom));
    Model_Button1->setEnabled(WindowRegistry::has(kinds::ShowEditRoom));
    // Navigation and the active query follow the view shown, so the shared toolbar acts on what
    // the user sees.
    NavQuery = chart ? Query : QyAwake;
    ActiveQuery = chart ? Query : QyAwake;
}

void TSellRoomPictureForm::applyColumnSettings()
{
    const int width = ChartSettings.ColWidth > 0 ? ChartSettings.ColWidth : kChartCellWidth;
    KQStrGrid1->horizontalHeader()->setDefaultSectionSize(width);
    // A viewport of 50 pixels or less is taken as not laid out yet, and the grid's own width is
    // used. With nothing stored and 785 pixels, the width is 83 and the count 9.
    const int gridWidth = KQStrGrid1->viewport()->width() > 50 ? KQStrGrid1->viewport()->width() : KQStrGrid1->width();
    // Cells already placed keep the old column count, so a filled chart needs
    // RefreshSellRoomPicture after this.
    KQStrGrid1->setColumnCount(ChartColumnsFor(ChartSettings.ColCount, gridWidth, width));
}

// ---------------------------------------------------------------- the chart

void TSellRoomPictureForm::RefreshSellRoomPicture()
{
    // A hidden chart is not read; switchView reads it when it is shown again.
    if (!chartShown())
        return;
    hideRoomButton();
    // The positions refer to the old cells and would point at other rooms after the new placement.
    HoverRow = HoverCol = SelectedRow = SelectedCol = SelectedIndex = -1;
    m_cells.clear();
    const QList<TRoomCellBlock> blocks =
        ReadChartBlocks(kDb, {RegionID, RegionName, RoomFindCondition}, m_statusColors);
    // Uses the grid's present column count, so applyColumnSettings must come before this when
    // settings change. BrowseColor is passed as the general room colour.
    m_cells.place(blocks, KQStrGrid1->columnCount(), G().BrowseColor);
    // The table grows with the rooms: as many rows as the blocks take, at least 100.
    KQStrGrid1->setRowCount(qMax(kChartMinRows, m_cells.layout().RowsUsed));
    KQStrGrid1->viewport()->update();
}

void TSellRoomPictureForm::Button_OtherClick()
{
    // The dialog starts from the count on screen, which may have been derived from the width.
    // Confirming the same figures then compares equal and causes no new read.
    ChartSettings.ColCount = KQStrGrid1->columnCount();
    const std::optional<TChartSettings> stored = AskChartSettings(this, ChartSettings.ColCount, ChartSettings.ColWidth);
    if (!stored || *stored == ChartSettings)
        return;
    ChartSettings = *stored;
    applyColumnSettings();
    RefreshSellRoomPicture();
}

void TSellRoomPictureForm::hideRoomButton() { RoomButton->hide(); }

// Note the argument order: column first, while m_cells and the grid's other calls here take the
// row first.
void TSellRoomPictureForm::mouseEnterCell(int col, int row)
{
    hideRoomButton();
    if (KQStrGrid1->cellText(row, col).trimmed().isEmpty())
        return;
    KQStrGrid1->RedrawCell(row, col);
    KQStrGrid1->setCurrentCell(row, col);
    // roomButtonClick takes the selection from these two, so they must name the cell the button is
    // about to cover.
    HoverCol = col;
    HoverRow = row;
    const TRoomCell *cell = m_cells.at(row, col);
    if (!cell)
        return;
    // Kind 1 marks a room cell; other kinds leave here without a button.
    if (cell->Kind != 1) {
        RoomButton->move(8000, 8000); // headers carry no button
        return;
    }
    const QRect r = KQStrGrid1->visualRect(KQStrGrid1->model()->index(row, col));
    // One pixel is left free on each side, so the grid lines stay visible around the button.
    RoomButton->setGeometry(r.adjusted(1, 1, -1, -1));
    RoomButton->setColor(cell->Color);
    QPalette pal = RoomButton->palette();
    // A former click may have left the button with the selected look, so the text colours are set
    // back each time it moves to a room.
    pal.setColor(QPalette::ButtonText, palette().color(QPalette::WindowText));
    pal.setColor(QPalette::WindowText, palette().color(QPalette::WindowText));
    RoomButton->setPalette(pal);
    RoomButton->setCaption(cell->Caption);
    RoomButton->setToolTip(cell->ClientName);
    RoomButton->show();
    RoomButton->raise();
}

void TSellRoomPictureForm::roomButtonClick()
{
    if (SelectedRow >= 0 && SelectedCol >= 0) {
        const int row = SelectedRow, col = SelectedCol;
        // The old selection is cleared before its cell is redrawn; otherwise the colour handler
        // would paint it black again.
        SelectedRow = SelectedCol = -1;
        KQStrGrid1->RedrawCell(row, col);
    }
    SelectedRow = HoverRow;
    SelectedCol = HoverCol;
    if (SelectedRow >= 0 && SelectedCol >= 0) {
        KQStrGrid1->RedrawCell(SelectedRow, SelectedCol);
        KQStrGrid1->setCurrentCell(SelectedRow, SelectedCol);
    }
    // A position of -1 gives index -1, so a click without a hovered cell ends here.
    SelectedIndex = m_cells.indexOf(SelectedRow, SelectedCol);
    if (SelectedIndex < 0)
        return;
    // A copy, so the values hold even if the chart is placed again while the card is being opened.
    const TRoomCell cell = *m_cells.cell(SelectedIndex);
    if (!statusPermitted(cell.RoomRecordID))
        return;
    // The selected look: black, the text in the room's colour.
    RoomButton->setColor(Qt::black);
    QPalette pal = RoomButton->palette();
    // A black room colour would vanish on the black button, so the highlighted text colour stands
    // in for it.
    const QColor text = cell.Color == QColor(Qt::black) ? palette().color(QPalette::HighlightedText) : cell.Color;
    pal.setColor(QPalette::ButtonText, text);
    pal.setColor(QPalette::WindowText, text);
    RoomButton->setPalette(pal);
    openRoomCard(cell.RoomRecordID, nullptr);
}

const TRoomCell *TSellRoomPictureForm::selectedRoom()
{
    // Cells without a room id count as no selection, with the same prompt. The pointer returned is
    // valid until the chart is placed again.
    const TRoomCell *c = SelectedRow >= 0 && SelectedCol >= 0 ? m_cells.at(SelectedRow, SelectedCol) : nullptr;
    if (!c || c->RoomRecordID.isEmpty()) {
        ShowPromptMsg(QStringLiteral("没有选择房产资料"));
        return nullptr;
    }
    return c;
}

bool TSellRoomPictureForm::statusPermitted(const QString &roomRecordId)
{
    if (!G().StatusRightsEnabled)
        return true;
    // The status is read from the database, not from the chart, so a change made since the chart
    // was drawn counts. A room with no status is permitted; with rights enabled and an empty list,
    // any other room is refused.
    const QString status = GetSQLValueStr(kDb, QStringLiteral("SELECT ROOM_STATUS_ID FROM KQ_ROOM_TABLE WHERE ROOM_RECORD_ID = ?"),
                                          {roomRecordId})
                               .trimmed();
    if (status.isEmpty() || PermittedStatuses.contains(status))
        return true;
    const QString name = GetSQLValueStr(kDb, QStringLiteral("SELECT ROOM_STATUS FROM KQ_ROOM_STATUS_TABLE WHERE ROOM_STATUS_ID = ?"),
                                        {status})
                             .trimmed();
    ShowPromptMsg(QStringLiteral("您没有查看房屋状态是 ") + name + QStringLiteral(" 的房屋的权限"));
    return false;
}

// Both ways to the card, from the chart and from a reminder, build their request here and so pass
// the same rights and decimals.
RoomCardRequest TSellRoomPictureForm::roomCardRequest(const QString &roomRecordId)
{
    return {.RoomRecordId = roomRecordId,
            .FieldSettingsQuery = QyFieldName,
            .EmployeePicker = EmployeePicker(),
            .Rights = Rights,
            .Money = Money,
            .Price = Price};
}

void TSellRoomPictureForm::openRoomCard(const QString &roomRecordId, QToolButton *button)
{
    // The index is noted before the card opens. Afterwards the id is compared, because a chart
    // placed again in the meantime may hold another room at that index.
    const int index = m_cells.indexOf(SelectedRow, SelectedCol);
    OpenWindow(kinds::ShowEditRoom, this, roomCardRequest(roomRecordId), {.LockedButton = button});
    if (index >= 0 && m_cells.cell(index)->RoomRecordID == roomRecordId)
        rereadRoom(index);
}

void TSellRoomPictureForm::rereadRoom(int index)
{
    // Only the room the card showed is read again: its status colour, number and buyer.
    TRoomCell *cell = m_cells.cell(index);
    auto q = OpenSQLQuery(kDb, QStringLiteral("SELECT ROOM_ID,CLIENT_NAME,ROOM_STATUS_ID FROM KQ_ROOM_TABLE WHERE ROOM_RECORD_ID = ?"),
                          {cell->RoomRecordID});
    // If the room no longer exists, its cell keeps what it showed.
    if (!q->next())
        return;
    cell->RoomID = q->value(0).toString().trimmed();
    cell->Caption = cell->RoomID;
    cell->ClientName = q->value(1).toString();
    const QString colour = m_statusColors.value(q->value(2).toString().trimmed());
    // The same three cases as in place: no colour text gives BrowseColor, unreadable text gives
    // the chart background, anything else its own colour.
    if (colour.trimmed().isEmpty()) {
        cell->Color = G().BrowseColor;
    } else {
        const std::optional<QColor> c = ColorFromText(colour);
        cell->Color = c ? *c : ChartBackground();
    }
    // One cell is redrawn and none moves, so a room that no longer meets the search condition
    // stays until the next refresh.
    KQStrGrid1->RedrawCell(cell->Row, cell->Col);
}

void TSellRoomPictureForm::picturesClick()
{
    const TRoomCell *c = selectedRoom();
    if (!c)
        return;
    // Copied before the choice dialog opens, as the pointer leads into m_cells.
    const TRoomCell cell = *c;
    const int choice = SelectOneOfThreeNoDefault(QStringLiteral("浏览房屋图片"), QStringLiteral("浏览户型图片"),
                                                 QStringLiteral("浏览楼盘图片"), QStringLiteral("操作选择窗口"));
    AttachmentRequest request{.Rights = Rights};
    // Pictures opened from the chart come without the right to add.
    request.Rights.Add = false;
    kinds::Kind kind;
    if (choice == 1) {
        kind = kinds::SelectRoomPicture;
        request.OwnerRecordId = cell.RoomRecordID;
        request.CaptionText = cell.Address + cell.RoomID;
    } else if (choice == 2) {
        // Models are shown with their project, so the room's region code is first taken back to
        // its root region.
        const QString project = GetRootRegionID(cell.RegionID);
        const QString projectName =
            GetSQLValueStr(kDb, QStringLiteral("SELECT REGION_NAME FROM KQ_REGION_TABLE WHERE REGION_RECORD_ID = ?"), {project});
        const QString model = GetSQLValueStr(
            kDb, QStringLiteral("SELECT B.MODEL_RECORD_ID FROM KQ_ROOM_TABLE B WHERE B.ROOM_RECORD_ID = ?"), {cell.RoomRecordID});
        const QString modelName = GetSQLValueStr(
            kDb, QStringLiteral("SELECT B.ROOM_MODEL FROM KQ_ROOM_MODEL_TABLE B WHERE B.MODEL_RECORD_ID = ?"), {model});
        // Covers a room without a model as well as a model id with no name; either way no window
        // opens.
        if (modelName.trimmed().isEmpty()) {
            ShowPromptMsg(QStringLiteral("该房产没有户型资料"));
            return;
        }
        kind = kinds::SelectRoomModelPicture;
        request.OwnerRecordId = model.trimmed();
        request.ProjectName = projectName.trimmed();
        request.ModelName = modelName.trimmed();
    } else if (choice == 3) {
        const QString project = GetRootRegionID(cell.RegionID);
        kind = kinds::SelectRegionPicture;
        request.OwnerRecordId = project;
        request.CaptionText =
            GetSQLValueStr(kDb, QStringLiteral("SELECT REGION_NAME FROM KQ_REGION_TABLE WHERE REGION_RECORD_ID = ?"), {project})
                .trimmed();
    } else {
        // Any answer other than the three choices ends without opening a window, so `kind` is set
        // whenever OpenWindow is reached.
        return;
    }
    OpenWindow(kind, this, request, {.LockedButton = Region_Picture1});
}

void TSellRoomPictureForm::roomRemindersClick()
{
    const TRoomCell *c = selectedRoom();
    if (!c)
        return;
    if (!ReminderRights.Browse) {
        ShowPromptMsg(QStringLiteral("您没有浏览事务提醒资料的权限"));
        return;
    }
    // The root region is the first three characters of the region code, so "001002005" gives
    // "001".
    OpenWindow(kinds::SelectRoomAwake, this,
               ReminderRequest{.Rights = ReminderRights,
                               .EmployeePicker = EmployeePicker(),
                               .RoomRecordID = c->RoomRecordID,
                               .RegionID = c->RegionID,
                               .RootRegionID = c->RegionID.left(3),
                               .HouseAddress = c->Address,
                               .RoomID = c->RoomID},
               {.LockedButton = SpeedButton6});
}

// ---------------------------------------------------------------- tree, views and search

void TSellRoomPictureForm::regionChosen()
{
    // Both are called without asking which view is shown; each returns at once when it is not its
    // turn.
    RefreshSellRoomPicture();
    BuildRoomAwakeQuery();
}

void TSellRoomPictureForm::switchView(bool chart)
{
    FindFormDialog->Caption = chart ? kRoomsCaption : kRemindersCaption;
    // Each view keeps the text of its own last search, so switching brings back the matching
    // caption, or the default one if there was no search.
    KQ3DLabel1->setCaption(chart ? m_roomFindText.isEmpty() ? kSearchCaption : m_roomFindText
                                 : m_awakeFindText.isEmpty() ? kSearchCaption : m_awakeFindText);
    hideRoomButton();
    if (chart) {
        Panes->setCurrentIndex(0);
        // Comes before the refresh, which places the rooms by the grid's column count.
        applyColumnSettings();
        RefreshSellRoomPicture();
    } else {
        Panes->setCurrentIndex(1);
        BuildRoomAwakeQuery();
    }
    requestFollowState();
}

void TSellRoomPictureForm::button_findClick()
{
    if (!nodeChosen())
        return;
    const bool chart = chartShown();
    // The room fields are loaded again only if a reminder search replaced them, so the dialog is
    // otherwise not reset between room searches.
    if (chart && !m_dialogHoldsRooms) {
        FindFormDialog->SetFieldsData(m_roomFields);
        m_dialogHoldsRooms = true;
    } else if (!chart) {
        FindFormDialog->SetFieldsData(m_awakeFields); // every reminder search starts empty
        m_dialogHoldsRooms = false;
    }
    FindFormDialog->Caption = chart ? kRoomsCaption : kRemindersCaption;
    FindFormDialog->AllDataSQL = chart ? QStringLiteral("SELECT B.* FROM KQ_ROOM_TABLE B")
                                       : QStringLiteral("SELECT B.* FROM KQ_ROOM_AWAKE_TABLE B");
    const std::optional<TSearchResult> search = AskSearch(FindFormDialog);
    // Cancelling keeps the former condition, caption and rows.
    if (!search)
        return;
    const QString &condition = search->Condition;
    KQ3DLabel1->setCaption(search->Caption);
    if (chart) {
        m_roomFindText = search->Caption;
        RoomFindCondition = condition;
        Query->CloseQuery();
        RefreshSellRoomPicture();
    } else {
        m_awakeFindText = search->Caption;
        m_awakeFindCondition = condition;
        // BuildRoomAwakeQuery skips an open list whose node equals RegionID. This value matches no
        // region code, so the new condition takes effect even though the region is unchanged.
        m_awakeNodeID = QStringLiteral("G");
        BuildRoomAwakeQuery();
    }
}

// ---------------------------------------------------------------- the reminders

void TSellRoomPictureForm::BuildRoomAwakeQuery()
{
    if (chartShown())
        return;
    // Switching views back and forth without a new region keeps the open list and its current row.
    if (QyAwake->active() && m_awakeNodeID == RegionID)
        return;
    m_awakeNodeID = RegionID;
    const DrillSql where = regionCondition(QStringLiteral("B.REGION_RECORD_ID"));
    const QString &region = where.sql;
    QString sql = QStringLiteral("SELECT  B.* FROM KQ_ROOM_AWAKE_TABLE B");
    // With both conditions an AND joins them; with one, the other string is empty and plain
    // joining is enough; with neither there is no WHERE and every reminder is listed.
    if (!region.isEmpty() && !m_awakeFindCondition.isEmpty())
        sql += QStringLiteral("  WHERE ") + region + QStringLiteral(" AND ") + m_awakeFindCondition;
    else if (!region.isEmpty() || !m_awakeFindCondition.isEmpty())
        sql += QStringLiteral("  WHERE ") + region + m_awakeFindCondition;
    QyAwake->CloseQuery();
    QyAwake->setSql({sql, QStringLiteral(" ORDER BY AWAKE_DATE,AWAKE_ID")});
    // The region condition carries named parameters, so they are filled after the new text is set
    // and before the query opens.
    for (const auto &p : where.params)
        QyAwake->setParam(p.first, p.second);
    QyAwake->OpenQuery();
}

void TSellRoomPictureForm::button_checkClick(QObject *sender)
{
    // Checked before the base class step, so nothing happens while the chart is shown or no
    // reminder is listed.
    if (chartShown() || !QyAwake->active() || QyAwake->isEmpty())
        return;
    TKQDForm::button_checkClick(sender);
    // Changing reminders that others entered is the reminders' own manage right.
    ChangeAwakeStatusOf(this, QyAwake, G().IsSystemUser || ReminderRights.Currency);
}

void TSellRoomPictureForm::awakeRoomClick()
{
    if (!QyAwake->active() || QyAwake->isEmpty()) {
        ShowPromptMsg(QStringLiteral("没有事务提醒资料,不能有相关房产资料"));
        return;
    }
    const QString room = fieldText(QyAwake, "ROOM_RECORD_ID");
    // A reminder may belong to a project and not to one room; such a record has no card to show.
    if (IsNoRoom(room)) {
        ShowPromptMsg(QStringLiteral("没有该事务提醒资料的相关房产资料"));
        return;
    }
    OpenWindow(kinds::ShowEditRoom, this, roomCardRequest(room), {.LockedButton = SpeedButton2});
}

void TSellRoomPictureForm::awakeEditClick()
{
    if (!ReminderRights.Browse) {
        ShowPromptMsg(QStringLiteral("您没有浏览事务提醒资料的权限"));
        return;
    }
    // The editor works on QyAwake in place; it opens browsing (neither add nor edit).
    OpenWindow(kinds::ShowEditRoomAwake, this,
               ReminderRequest{.EditQuery = QyAwake,
                               .Rights = ReminderRights,
                               .EmployeePicker = EmployeePicker(),
                               .RegionRoomPicker = RegionRoomPicker(),
                               .CurrentRegionID = RegionID,
                               .PrintDataSetPath = QStringLiteral("M,SellRoomPictureForm.QyAwake")},
               {.LockedButton = SpeedButton8});
    // The editor was given this same query, so the list's own field descriptions are put back on
    // it after OpenWindow returns.
    QyAwake->SetFieldsData(m_awakeFields);
}

bool TSellRoomPictureForm::completePrint(PrintRequest &p)
{
    if (chartShown())
        return false; // the chart itself is never printed
    // The name depends on the tree: the root gives the reminder title, any other node the general
    // room title.
    p.ExportReportName = RegionID == kRootRegionID ? QStringLiteral("房屋事务提醒资料") : QStringLiteral("房屋资料");
    return true;
}

// The picker is made at the first call and then reused; m_regionRoomPicker deletes it together
// with this window.
TSelectRegionRoomForm *TSellRoomPictureForm::RegionRoomPicker() { return m_regionRoomPicker.get(); }

VELMORA_REGISTER_KIND(kinds::SellRoomPicture, TSellRoomPictureForm);

} // namespace velmora
