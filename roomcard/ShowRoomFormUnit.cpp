/*
 * Shows a single room in a window built by hand-placed widgets: the constructor creates the bands,
 * field editors and queries, takeRequest keeps the opener's list, settings and rights, and
 * FormShow arranges the fields and loads the row. QyShow holds that one row and feeds DS, while
 * EditQuery stays the opener's list; a navigation step moves EditQuery and then reloads QyShow by
 * record id. The strip buttons hand QyShow, the opener's list or record ids to other windows, each
 * with rights cut down for its purpose. For printing, receipts are staged in the buffer QyPay and
 * the room's columns come from PrintFields, so takeRequest and FormShow must have run before a
 * strip window or printout uses them.
 */
#include "ShowRoomFormUnit.h"
#include "ReceiptPrintout.h"

#include "Database.h"
#include "DbError.h"
#include "Field.h"
#include "KQ3DLABELUnit.h"
#include "KQDataSourceUnit.h"
#include "DatasetRows.h"
#include "KQEditUnit.h"
#include "KQFun.h"
#include "MoneyText.h"
#include "ListPreview.h"
#include "KQNDBGridUnit.h"
#include "KQPanelUnit.h"
#include "KQQueryUnit.h"
#include "Prompt.h"
#include "RoomFieldEditors.h"
#include "RoomAttachedTotal.h"
#include "RoomNames.h"
#include "SaleMoney.h"
#include "SelectItemUnit.h"
#include "WindowKinds.h"
#include "WindowOpener.h"
#include "WindowRegistry.h"
#include "RightsNames.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

namespace velmora {

namespace {

// The stored columns of the card's row, in field order after STATUS and ROOM_ADD.
const QStringList kRoomColumns{
    "HOUSE_ADD", "ROOM_ID", "PUBLIC_AREA", "INSIDE_AREA", "BUILD_AREA", "SELL_AREA", "REAL_SELL_PRICE",
    "REAL_ROOM_MONEY", "REAL_PERTAIN_ROOM_MONEY", "REAL_PERTAIN_FACILITY_MONEY", "REAL_ROOM_SUM_MONEY",
    "ROOM_FIRST_PAY_MONEY", "ROOM_PAY_MONEY", "ROOM_OWE_MONEY", "COMMISSION_MONEY", "COMMISSION_PAY_MONEY",
    "COMMISSION_OWE_MONEY", "SELL_DATE", "CLIENT_NAME", "SELL_EMPLOYEE_NAME", "ROOM_DATE_FIELD1", "ROOM_DATE_FIELD2",
    "ROOM_TEXT_FIELD1", "ROOM_TEXT_FIELD2", "ROOM_TEXT_FIELD3", "ROOM_TEXT_FIELD4", "ROOM_TEXT_FIELD5",
    "ROOM_TEXT_FIELD6", "ROOM_TEXT_FIELD7", "ROOM_TEXT_FIELD8", "ROOM_TEXT_FIELD9", "ROOM_TEXT_NOTE",
    "ROOM_NUMBER_FIELD1", "ROOM_NUMBER_FIELD2", "VERIFY_NAME", "VERIFY_DATE", "EDIT_NAME", "EDIT_DATE",
    "CREATE_NAME", "CREATE_DATE", "MODEL_RECORD_ID", "REGION_RECORD_ID", "ROOM_RECORD_ID", "ROOM_STATUS_ID",
    "HOUSE_ORDER_ID"};

// What the card itself writes into the room row: the attached totals it stores and
// the sums that follow from them. The money windows keep their own totals.
const QStringList kWrittenColumns{"REAL_PERTAIN_ROOM_MONEY", "REAL_PERTAIN_FACILITY_MONEY", "REAL_ROOM_SUM_MONEY",
                                  "ROOM_OWE_MONEY", "COMMISSION_OWE_MONEY"};

// The columns whose program-wide caption follows the field settings.
const QSet<QString> kCaptionColumns{
    "PUBLIC_AREA", "INSIDE_AREA", "BUILD_AREA", "REAL_SELL_PRICE", "REAL_ROOM_MONEY", "REAL_PERTAIN_ROOM_MONEY",
    "REAL_PERTAIN_FACILITY_MONEY", "REAL_ROOM_SUM_MONEY", "ROOM_FIRST_PAY_MONEY", "ROOM_PAY_MONEY", "ROOM_OWE_MONEY",
    "SELL_AREA", "CLIENT_PHONE", "SELL_EMPLOYEE_NAME", "ROOM_TEXT_FIELD1", "ROOM_TEXT_FIELD2", "ROOM_TEXT_FIELD3",
    "ROOM_TEXT_FIELD4", "ROOM_TEXT_FIELD5", "ROOM_TEXT_FIELD6", "ROOM_TEXT_FIELD7", "ROOM_TEXT_FIELD8",
    "ROOM_TEXT_FIELD9"};

// The tool strip: component number, left, caption, the window kinds it opens.
struct StripButton {
    // Names the button SpeedButton<number> and picks its place in m_speed, index number - 1. It is
    // not the screen order: number 5 stands at 318, left of number 4 at 423.
    int number;
    // Pixels inside Panel5. The step of 105 equals the button width set in buildButtonBar, so
    // neighbours touch without overlapping.
    int left;
    // UTF-8 bytes, which is why buildButtonBar converts them with QString::fromUtf8.
    const char *caption;
    // One registered kind out of these is enough to enable the button.
    QStringList kinds;
};
// The numbers must run from 1 to 8 without repeats, because m_speed has eight places and the click
// handlers are matched by number. The last button ends at 738 + 105 = 843, inside the 849 pixel
// window.
const QList<StripButton> kStrip{
    {1, 3, "相关文档资料", {kinds::SelectRoomFile}},
    {2, 108, "相关房产图片", {kinds::SelectRoomPicture, kinds::SelectRoomModelPicture}},
    {3, 213, "附属房产资料", {kinds::PertainRooms}},
    {5, 318, "附属设施资料", {kinds::PertainFacilities}},
    {4, 423, "房产销售收款", {kinds::Receipts}},
    {6, 528, "房产付款计划", {kinds::PayPlan}},
    {7, 633, "代办费用资料", {kinds::CommissionDue, kinds::CommissionPay}},
    {8, 738, "销售人员资料", {kinds::ShowSellerMoney}},
};

// The query becomes a child of `owner` and is deleted with it, so callers keep plain pointers.
TKQQuery *makeQuery(QObject *owner, const char *name)
{
    auto *q = new TKQQuery(owner);
    q->setObjectName(QLatin1String(name));
    q->setDatabaseName(kRoomDatabase);
    q->SqlType = G().CurrentSqlType;
    return q;
}

// Takes a copy and can only withdraw rights: `add` and `verify` say what to remove, so true means
// the right is gone. The caller's own rights stay as they were.
TUserRights without(TUserRights r, bool add, bool verify)
{
    if (add)
        r.Add = false;
    if (verify)
        r.Verify = false;
    return r;
}


} // namespace

// Returns a reference to a list built during static initialisation, so another file's static
// initialiser must not call it: the list may not exist yet.
const QStringList &TShowRoomForm::RoomColumns() { return kRoomColumns; }

TShowRoomForm::TShowRoomForm(QWidget *owner) : TShowRoomForm(owner, kRoomColumns, kWrittenColumns) {}

// The order matters: the editors need Panel1, and describeTarget hands out QyShow and UpdateShow,
// which are null before makeQueries. Virtual calls made from here reach this class's versions, not
// those of a derived card.
TShowRoomForm::TShowRoomForm(QWidget *owner, const QStringList &columns, const QStringList &written)
    : TKQBasePopEditShowForm(owner), m_options(RoomCardSlotOptions()), m_columns(columns)
{
    setObjectName(QStringLiteral("ShowRoomForm"));
    setWindowTitle(QStringLiteral("房产和客户资料显示窗口"));
    // The height is the sum of the three bands: title 32, field panel 224 and button bar 90 make
    // 346. Changing one band means changing this number too.
    setFixedSize(849, 346);
    buildBands();
    Panel1->setFixedHeight(224);
    Panel2->setFixedHeight(90);
    m_editors = MakeRoomFieldEditors(Panel1, m_options, 344, DS, 36);
    buildStatusStrip();
    buildButtonBar();
    makeQueries();
    // The room row in a query of its own; the card writes only the totals it stores.
    describe({.Table = kRoomTable, .Columns = columns, .ModifyColumns = written, .Printouts = printouts()});
    // QyPay may be created after printouts() was passed on, because the lambdas there capture
    // `this` and read the member when they run.
    makePayBuffer();
}

// Keeps what the base describes and swaps in the card's own query and update object.
TDescribedWindow::Target TShowRoomForm::describeTarget()
{
    Target t = TKQBasePopEditShowForm::describeTarget();
    t.Query = QyShow;
    t.Update = UpdateShow;
    return t;
}

// The window's bands: title, field panel, button bar.
void TShowRoomForm::buildBands()
{
    // Relies on the base's layout being a QVBoxLayout. The title band goes in at index 0, above
    // the panels the base has already placed.
    auto *main = qobject_cast<QVBoxLayout *>(layout());
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    Panel4 = new QFrame(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setFixedHeight(32);
    main->insertWidget(0, Panel4);
    KQPanel1 = new TKQPanel(Panel4);
    KQPanel1->setObjectName(QStringLiteral("KQPanel1"));
    KQPanel1->setGeometry(0, 0, 849, 32);
    KQPanel1->setFaceColor(QColor(bgrColor(0x00FFC246)));
    KQPanel1->setColor_High(Qt::red);
    KQPanel1->setColor_Low(Qt::red);
    KQPanel1->setBorderLine(blNone);
    KQPanel1->setTextStyle(txNone);
    KQPanel1->setShadowWidth(0);
    Label240 = new TKQ3DLabel(KQPanel1);
    Label240->setObjectName(QStringLiteral("Label240"));
    Label240->setTransparent(true);
    Label240->setDrawType(dtLightInsert);
    Label240->setLightColor(Qt::white);
    Label240->setDarkColor(Qt::black);
    QFont titleFont = Label240->font();
    titleFont.setPixelSize(16);
    titleFont.setBold(true);
    Label240->setFont(titleFont);
    // A placeholder: FormShow blanks it and ShowHouseAddress puts the address in its place.
    Label240->setCaption(QStringLiteral("查找条件："));
    Label240->move(4, 8);
}

// The status strip along the field panel's bottom.
void TShowRoomForm::buildStatusStrip()
{
    Panel3 = new QLabel(Panel1);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    // 200 + 24 gives 224, the height fixed for Panel1, so the strip sits flush with its lower
    // edge.
    Panel3->setGeometry(0, 200, 849, 24);
    Panel3->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel3->setAlignment(Qt::AlignCenter);
    // A label does not paint its Window colour by itself; without this the status colour set in
    // the palette by ShowRoomStatus would not be seen.
    Panel3->setAutoFillBackground(true);
    QFont stripFont(QStringLiteral("宋体"));
    stripFont.setPixelSize(16);
    Panel3->setFont(stripFont);
}

void TShowRoomForm::buildButtonBar()
{
    // The button bar: the tool strip on top, the navigation, print and close below;
    // the base's record buttons are not part of the card.
    delete Panel2->layout();
    // With Panel2's layout deleted nothing rearranges its children, so the fixed geometries below
    // hold. Deleting a layout leaves the widgets themselves alive.
    Panel5 = new QFrame(Panel2);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Panel5->setGeometry(0, 0, 849, 25);
    Panel5->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Sized before the loop because the entries do not arrive in number order: the fourth entry
    // has number 5 and is written to index 4.
    m_speed.resize(8);
    for (const StripButton &s : kStrip) {
        auto *b = new QToolButton(Panel5);
        b->setObjectName(QStringLiteral("SpeedButton%1").arg(s.number));
        b->setText(QString::fromUtf8(s.caption));
        b->setGeometry(s.left, 1, 105, 23);
        b->setCursor(Qt::PointingHandCursor);
        b->setAutoRaise(true);
        // A click on the strip leaves the keyboard focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        m_speed[s.number - 1] = b;
        // Kept as a copy per button that a derived card can change; enableToolStrip and
        // SpeedButton6Click read the kinds from here, not from kStrip.
        m_stripKinds.insert(s.number, s.kinds);
    }
    // Listed by button number, not by position on the strip. The lambdas call virtual methods
    // through `this`, so a derived card's overrides are reached.
    const QList<ClickHandler> handlers{
        [this](QObject *s) { SpeedButton1Click(s); }, [this](QObject *s) { SpeedButton2Click(s); },
        [this](QObject *s) { SpeedButton3Click(s); }, [this](QObject *s) { SpeedButton4Click(s); },
        [this](QObject *s) { SpeedButton5Click(s); }, [this](QObject *s) { SpeedButton6Click(s); },
        [this](QObject *s) { SpeedButton7Click(s); }, [this](QObject *s) { SpeedButton8Click(s); }};
    for (int n = 1; n <= 8; ++n)
        setClickHandler(SpeedButton(n), handlers[n - 1]);

    // Six buttons in steps of 76 run from 196 to 576 + 75 = 651, which leaves 196 pixels on the
    // left and 198 on the right. Their top, 25 + 8, clears the 25 pixel tool strip.
    int left = 196;
    for (QPushButton *b : {button1_first, button1_prior, button1_next, button1_last, Button_Print, button_close}) {
        b->setGeometry(left, 25 + 8, 75, 25);
        left += 76;
    }
    // Hidden instead of deleted, so the pointers to these base buttons stay valid.
    for (QPushButton *b : {Button_add, button_edit, button_delete, button_save, button_cancel, button_Ok})
        b->hide();
    button_Ok->setText(QStringLiteral("审核[F3]"));
}

// QyStatusColor and QyRoomModel are created first because QyShow's lookup fields take them as
// their sources.
void TShowRoomForm::makeQueries()
{
    // The room row: its own live query, shown by DS; the status and model looked up.
    QyStatusColor = makeQuery(this, "QyStatusColor");
    QyStatusColor->setSql({QStringLiteral("SELECT  *  FROM  KQ_ROOM_STATUS_TABLE ORDER BY STATUS_TYPE")});
    QyRoomModel = makeQuery(this, "QyRoomModel");
    QyRoomModel->setSql({QStringLiteral("SELECT MODEL_RECORD_ID,ROOM_MODEL FROM KQ_ROOM_MODEL_TABLE")});
    QyShow = makeQuery(this, "QyShow");
    UpdateShow = new UpdateSql(this);
    UpdateShow->setObjectName(QStringLiteral("UpdateShow"));
    QyShow->setCachedUpdates(true);
    // STATUS is not a stored column: the row's ROOM_STATUS_ID is matched against the status table
    // and yields its ROOM_STATUS text.
    QyShow->addLookupField(QStringLiteral("STATUS"), FieldType::String, 10, QyStatusColor, QStringLiteral("ROOM_STATUS_ID"),
                           QStringLiteral("ROOM_STATUS_ID"), QStringLiteral("ROOM_STATUS"));
    QyShow->addCalculatedField(QStringLiteral("ROOM_ADD"), FieldType::String, 120);
    QyShow->addLookupField(QStringLiteral("ROOM_MODEL"), FieldType::String, 20, QyRoomModel,
                           QStringLiteral("MODEL_RECORD_ID"), QStringLiteral("MODEL_RECORD_ID"), QStringLiteral("ROOM_MODEL"));
    // Joins the two parts without a separator, so HOUSE_ADD "A-" and ROOM_ID "301" give "A-301".
    // Both columns must therefore stay in the column list the card reads.
    QyShow->setHandler(DatasetEvent::CalcFields, [](Dataset *ds) {
        ds->fieldByName(QStringLiteral("ROOM_ADD"))
            ->setAsString(ds->fieldByName(QStringLiteral("HOUSE_ADD"))->asString() +
                          ds->fieldByName(QStringLiteral("ROOM_ID"))->asString());
    });
    // A stored attached total brings the sums of the row along, as every post of a room does.
    QyShow->setHandler(DatasetEvent::BeforePost, [](Dataset *ds) { KeepRoomSaleSums(ds); });
    // Runs again at each navigation step, since LoadRoomRecord closes and reopens QyShow.
    QyShow->setHandler(DatasetEvent::AfterOpen, [this](Dataset *) { ArrangeDatasetFields(); });
    QyShow->KQDS = DS;
    DS->ActiveColor = false;
    DS->setDataset(QyShow);
    // `this` is given as the receiver so that the destructor can cut the connection with
    // disconnect(this).
    connect(QyShow, &Dataset::stateChanged, this, [this] { DSStateChange(); });
}

// The room's receipts as printed, with what was still owed after each.
void TShowRoomForm::makePayBuffer()
{
    // A dataset without SQL of its own: its fields are defined here and stageReceipts fills the
    // rows.
    QyPay = new Dataset(this);
    QyPay->setObjectName(QStringLiteral("QyPay"));
    for (const auto &[name, caption] : ReceiptPrintColumns()) {
        // The type follows from the end of the column name: PAY_ROOM_MONEY becomes a decimal, a
        // name ending in _DATE a date and time, and the rest text. A new print column has to keep
        // to this naming.
        const bool money = name.endsWith(QLatin1String("_MONEY"));
        const bool date = name.endsWith(QLatin1String("_DATE"));
        // Money gets size 20 with 2 decimals. ROOM_ADD gets 120, the same size as the calculated
        // field in QyShow, and the other columns 160.
        Field *f = QyPay->defineField(name, money ? FieldType::Decimal : date ? FieldType::DateTime : FieldType::String,
                                      money ? 20 : name == QLatin1String("ROOM_ADD") ? 120 : 160, money ? 2 : 0);
        f->setDisplayLabel(caption);
    }
}

TShowRoomForm::~TShowRoomForm()
{
    // The base closes the datasets as it goes: no state handler of the card may run by then.
    QyShow->disconnect(this);
    // This handler is not a signal connection, so disconnect does not remove it. The CalcFields
    // and BeforePost handlers capture nothing of the card and can stay.
    QyShow->setHandler(DatasetEvent::AfterOpen, {});
}

// Built from the object name at the time of the call: "ShowRoomForm" gives
// "M,ShowRoomForm.QyShow". Renaming the form changes the path that printouts and strip windows
// receive.
QString TShowRoomForm::RoomDataSetPath() const { return QStringLiteral("M,%1.QyShow").arg(objectName()); }

// Just stores the request; nothing is loaded until FormShow, which reads these members.
void TShowRoomForm::takeRequest(const RoomCardRequest &r)
{
    // The cast gives null when the source is not a TKQQuery. RoomIdToLoad then returns an empty
    // id, and the payment plan button does nothing.
    EditQuery = qobject_cast<TKQQuery *>(r.SourceDataSet.data());
    FieldSettingsQuery = r.FieldSettingsQuery;
    EmployeePicker = r.EmployeePicker;
    Rights = r.Rights;
    r.Money.applyTo(MoneyDecimals, MoneyRoundMode);
}

// Null when the slot's caption widget is not a QLabel.
QLabel *TShowRoomForm::SlotLabel(int slot) const { return qobject_cast<QLabel *>(m_editors.caption(slot)); }

void TShowRoomForm::FormShow()
{
    // The card reads no rights of its own but the print right of the room records,
    // so that a room is printed by who may print rooms.
    TKQBaseForm::FormShow();
    // The windows of the tool strip still get the card's own rights.
    TUserRights roomRights, sourceRights = Rights;
    // Looks up the user's rights on the room records, separate from the rights the opener passed
    // in.
    KQChild->GetUserRights(kSalesGroup, kRoomProgram, roomRights, G().CurrentUserID);
    // Either source is enough: with printing refused to the card but granted for room records, the
    // print button works. Rights itself is not changed.
    sourceRights.Print = Rights.Print || roomRights.Print;
    KQInitDataSourceInfo(DS, sourceRights);
    m_printRights = sourceRights;
    // Widened after DS was given its rights, so the extra Currency right goes with the printouts
    // and not to the data source.
    m_printRights.Currency = Rights.Currency || roomRights.Currency;
    DS->ActiveColor = false;
    InitQueryInfo(QyShow);
    // Must be open before LoadRoomRecord: STATUS is looked up in it, and ShowRoomStatus returns
    // early while it is closed.
    QyStatusColor->OpenQuery();
    DS->SetControlsState();
    Label240->setCaption(QString());
    move(x(), 50);
    ArrangeRoomFields();
    InitRoomFieldDescriptors();
    LoadRoomRecord();
    // Comes after loading because the documents and pictures buttons depend on the state of
    // QyShow.
    enableToolStrip();
    DS->SetControlsState();
    DS->UpdateButtonRights();
}

// Called when the card is shown and again by the scope guard in openWindow, so the buttons are set
// afresh once a strip window has closed.
void TShowRoomForm::enableToolStrip()
{
    for (const StripButton &s : kStrip) {
        bool registered = false;
        // Any one kind suffices: button 2 stays usable when just the room pictures or just the
        // model pictures are registered. A button without kinds stays disabled.
        for (const QString &kind : m_stripKinds.value(s.number))
            registered = registered || WindowRegistry::has(kind);
        // Documents and pictures only while the room is not being edited.
        SpeedButton(s.number)->setEnabled(registered && (s.number > 2 || !QyShow->isEditing()));
    }
}

void TShowRoomForm::ArrangeRoomFields()
{
    // The positions are worked out once from the settings rows, then used both for binding the
    // editors and for placing them, so the two cannot disagree.
    const TSlotGeometry g = LayoutSlots(SlotFieldRows(FieldSettingsQuery), m_options);
    BindRoomFieldEditors(m_editors, g, m_options, DS);
    ApplySlotGeometry(g, m_options, m_editors);
    // The settings dataset belongs to the opener, so it is left on its first row after use.
    if (FieldSettingsQuery && FieldSettingsQuery->active())
        FieldSettingsQuery->first();
}

void TShowRoomForm::ArrangeDatasetFields()
{
    // The configured columns follow the status, in the order of the settings.
    if (!FieldSettingsQuery || !FieldSettingsQuery->active())
        return;
    // Index 0 is left to STATUS, the first field added to QyShow.
    int position = 1;
    // The position advances only for a field that is found, so an unknown name leaves no gap: of
    // three settings with the second unknown, the others land at 1 and 2. The bound on fieldCount
    // keeps the target index valid.
    for (const TSlotFieldRow &row : SlotFieldRows(FieldSettingsQuery))
        if (Field *f = QyShow->findField(row.FieldName); f && position < QyShow->fieldCount())
            QyShow->moveField(f, position++);
    FieldSettingsQuery->first();
}

// Writes into the program-wide caption table, replacing an earlier entry, so the effect reaches
// beyond this card.
void TShowRoomForm::SetRoomFieldCaption(const QString &fieldName, const QString &displayName)
{
    // Other columns are ignored; CLIENT_NAME, for example, can be renamed in the settings without
    // touching the shared table.
    if (kCaptionColumns.contains(fieldName))
        G().RoomFieldCaption.insert(fieldName, displayName);
}

// Uses a capacity of 48 and no adjustments. Must run before a strip window or printout takes
// PrintFields, which is filled here.
void TShowRoomForm::InitRoomFieldDescriptors()
{
    BuildRoomFieldLists({}, false, 48);
    QyShow->SetFieldsData(FieldDescriptors);
}

void TShowRoomForm::BuildRoomFieldLists(const std::function<void(TFieldsData &, const QString *)> &adjust,
                                        bool tailWithoutRows, int capacity)
{
    // Both lists are rebuilt from nothing, so calling this again does not double the entries.
    FieldDescriptors.clear();
    PrintFields.clear();
    // The one path for named entries: `adjust` runs first, so the print entry takes over a changed
    // name or caption. The descriptor is moved into its list last, after the print entry has read
    // it.
    auto add = [&](TFieldsData d, bool print, const QString *findType = nullptr) {
        if (adjust)
            adjust(d, findType);
        if (print)
            PrintFields.append({d.FieldName, d.Caption, QStringLiteral("M"), true, true});
        FieldDescriptors.append(std::move(d));
    };
    add({.FieldName = "STATUS", .Caption = "状态", .DataType = "C"}, true);
    add({.FieldName = "ROOM_ADD", .Caption = "房产位置", .DataType = "C"}, true);
    add({.FieldName = "HOUSE_ADD", .Caption = "房产地址", .DataType = "C"}, true);
    const bool rows = FieldSettingsQuery && FieldSettingsQuery->active() && FieldSettingsQuery->recordCount() > 0;
    // Stops before the closing entry and the audit columns, leaving three entries in each list.
    if (!rows && !tailWithoutRows)
        return;
    constexpr int entriesAfterRows = 10; // the empty entry, six audit columns, three hidden ones
    if (rows) {
        for (const RoomFieldSetting &s : ReadRoomFieldSettings(FieldSettingsQuery)) {
            // Keeps room for the tail. With capacity 48 the loop stops at 38 entries, which are
            // the 3 fixed ones and at most 35 settings rows; the 10 that follow bring it to 48.
            // Rows beyond that are dropped without a message.
            if (FieldDescriptors.size() >= capacity - entriesAfterRows)
                break;
            const QString &name = s.FieldName;
            const QString &caption = s.DisplayName;
            // ROOM_ID is hidden because ROOM_ADD already ends with it, yet it still gets a print
            // entry.
            add({.FieldName = name, .Caption = caption, .DataType = s.TypeLetter, .Width = s.DisplayWidth,
                 .Visible = name != QLatin1String("ROOM_ID")},
                true, &s.FindType);
            // Takes the caption from the settings row, not one that `adjust` may have put into the
            // descriptor.
            SetRoomFieldCaption(name, caption);
        }
        FieldSettingsQuery->first();
    }
    // One empty entry closes the configured columns, in both lists.
    FieldDescriptors.append(TFieldsData{});
    // Appended directly and not through `add`, so `adjust` does not see the empty entry.
    PrintFields.append(TPrintFields{});
    for (const char *audit : {"VERIFY_NAME", "VERIFY_DATE", "CREATE_NAME", "CREATE_DATE", "EDIT_NAME", "EDIT_DATE"}) {
        const QString name = QLatin1String(audit);
        add({.FieldName = name, .Caption = AuditCaption(name), .DataType = name.endsWith(QLatin1String("_DATE")) ? "D" : "C"},
            true);
    }
    add({.FieldName = "CLIENT_RECORD_ID", .Caption = "纪录编号", .DataType = "C", .Visible = false}, false);
    for (const char *name : {"REGION_RECORD_ID", "CLIENT_PHONE_NEW"})
        add({.FieldName = name, .Caption = name, .DataType = "C", .Visible = false}, false);
}

// Gives an empty id when there is no list, or it is closed or empty, or lacks the key column;
// LoadRoomRecord then runs its query with that empty id.
QString TShowRoomForm::RoomIdToLoad() const
{
    if (EditQuery && EditQuery->active() && !EditQuery->isEmpty())
        if (const Field *f = EditQuery->findField(kRoomKey))
            return f->asString();
    return QString();
}

void TShowRoomForm::LoadRoomRecord()
{
    const QString roomId = RoomIdToLoad();
    // Closed first, because the statement and its parameter are about to be replaced.
    QyShow->CloseQuery();
    // Reads the columns given to the constructor, so a derived card with its own list loads its
    // own set. The record id is bound as a parameter and not joined into the text.
    QyShow->setSql({QStringLiteral("SELECT ") + m_columns.join(QLatin1Char(',')),
                    QStringLiteral("FROM KQ_ROOM_TABLE WHERE ROOM_RECORD_ID = :ROOM_RECORD_ID")});
    QyShow->setParam(kRoomKey, roomId);
    // Opened on the first load and kept for later ones. It has to be open before QyShow, whose
    // ROOM_MODEL is looked up in it.
    if (!QyRoomModel->active())
        QyRoomModel->OpenQuery();
    QyShow->OpenQuery(); // the status strip and the title follow (recordShown)
    // Applied after opening, and repeated for each load because the query was closed in between.
    ShowAsMoney(QyShow, kRoomMoneyColumns);
}

void TShowRoomForm::recordShown()
{
    ShowRoomStatus();
    ShowHouseAddress();
}

// The rights printing hands on: the print and manage rights of the room records
// or the card's own (read when the card is shown).
TUserRights TShowRoomForm::printRights() const { return m_printRights; }

// Returns an empty string for an unknown column as well as for a closed or empty query, so callers
// need no checks of their own but cannot tell these cases from an empty value.
QString TShowRoomForm::room(const char *field) const
{
    const Field *f = QyShow->findField(QLatin1String(field));
    return f && QyShow->active() && !QyShow->isEmpty() ? f->asString() : QString();
}

void TShowRoomForm::ShowRoomStatus()
{
    const QString status = room("ROOM_STATUS_ID");
    if (status.isEmpty() || !QyStatusColor->active())
        return; // no status row matches: the strip keeps its colour and shows nothing
    const int row = QyStatusColor->findRow(QStringLiteral("ROOM_STATUS_ID"), {status});
    // A status id without a row in the table clears the text; the palette is not touched, so the
    // strip keeps its last colour.
    if (row < 0) {
        Panel3->clear();
        return;
    }
    const QString colour =
        QyStatusColor->valueAt(row, QyStatusColor->fieldByName(QStringLiteral("STATUS_COLOR"))).toString().trimmed();
    QPalette p = Panel3->palette();
    // Three cases: no colour text gives the program's browse colour, readable text gives its own
    // colour, and text that ColorFromText cannot read leaves the palette colour as it was.
    if (colour.isEmpty())
        p.setColor(QPalette::Window, G().BrowseColor);
    else if (const std::optional<QColor> c = ColorFromText(colour))
        p.setColor(QPalette::Window, *c);
    p.setColor(QPalette::WindowText, QColor(bgrColor(0x000000FF)));
    Panel3->setPalette(p);
    Panel3->setText(room("STATUS"));
}

void TShowRoomForm::ShowHouseAddress()
{
    Label240->setCaption(room("HOUSE_ADD"));
    // Autosizing is turned off so that the label keeps the width of 840 and the address can be
    // centred in it.
    Label240->setAutoSize(false);
    // The height is measured after the caption was set, so it fits the current address.
    Label240->setGeometry(4, 8, 840, Label240->textSize().height() + 2);
    Label240->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
}

void TShowRoomForm::DSStateChange()
{
    // The displays cover their pickers while browsing, the pickers come up for editing.
    RaiseRoomFieldTwins(m_editors, m_options, QyShow->isEditing());
}

// The opener's list moves, and the card shows the room of its new row (also after the end messages).
void TShowRoomForm::moveAndLoad(KQMove move)
{
    // The list has to move first: RoomIdToLoad reads the id from its current row.
    KQMoveRecord(EditQuery, move);
    LoadRoomRecord();
}

void TShowRoomForm::button1_firstClick(QObject *) { moveAndLoad(KQMove::First); }
void TShowRoomForm::button1_priorClick(QObject *) { moveAndLoad(KQMove::Prior); }
void TShowRoomForm::button1_nextClick(QObject *) { moveAndLoad(KQMove::Next); }
void TShowRoomForm::button1_lastClick(QObject *) { moveAndLoad(KQMove::Last); }

// ---------------------------------------------------------------- the tool strip

bool TShowRoomForm::roomEmpty() const { return !QyShow->isEditing() && (!QyShow->active() || QyShow->isEmpty()); }

// Asks for the user's rights on the given program, independent of the rights the card was opened
// with. The message is shown here, so callers simply return on false.
bool TShowRoomForm::moneyRights(const QString &program, const QString &message, TUserRights &rights)
{
    // Cleared first so that no flag left by the caller mixes with what is read.
    rights = {};
    KQChild->GetUserRights(kSalesGroup, program, rights, G().CurrentUserID);
    if (!rights.Browse) {
        ShowPromptMsg(message);
        return false;
    }
    return true;
}

RoomWindowRequest TShowRoomForm::roomRequest(const TUserRights &rights, bool withPicker) const
{
    // Passes QyShow itself, so the opened window works on the card's own dataset.
    RoomWindowRequest r{.RoomDataSet = QyShow, .Rights = rights};
    if (withPicker)
        r.EmployeePicker = EmployeePicker;
    return r;
}

void TShowRoomForm::SpeedButton1Click(QObject *)
{
    // Stricter than roomEmpty, which also accepts a dataset in edit state: the attachments are
    // requested by the room's ROOM_RECORD_ID, so a row must be there.
    if (!QyShow->active() || QyShow->isEmpty()) {
        ShowPromptMsg(QStringLiteral("没有房产记录，不能有房产电子文档"));
        return;
    }
    openWindow(1, kRoomFilesKind,
               AttachmentRequest{.OwnerRecordId = room("ROOM_RECORD_ID"), .CaptionText = room("ROOM_ADD"),
                                 .Rights = without(Rights, true, true)},
               true);
}

void TShowRoomForm::SpeedButton2Click(QObject *)
{
    if (!QyShow->active() || QyShow->isEmpty())
        return;
    // 1 means the room's pictures and 2 those of its model; any other result opens nothing.
    const int choice = SelectOneOfTwo(QStringLiteral("浏览编辑房屋图片"), QStringLiteral("浏览编辑户型图片"),
                                      QStringLiteral("操作选择窗口"));
    const TUserRights rights = without(Rights, true, true);
    if (choice == 1) {
        openWindow(2, kRoomPicturesKind,
                   AttachmentRequest{.OwnerRecordId = room("ROOM_RECORD_ID"), .CaptionText = room("ROOM_ADD"), .Rights = rights},
                   true);
    } else if (choice == 2) {
        // Model pictures belong to the model's record, so without a model id there is no owner to
        // open them for.
        if (room("MODEL_RECORD_ID").isEmpty()) {
            ShowPromptMsg(QStringLiteral("该房产没有选择一个户型"));
            return;
        }
        // Climbs from the room's region to its root region and takes that name as the caption,
        // since the model's pictures are not tied to one room address.
        const QString project = GetSQLValueStr(kRoomDatabase, QStringLiteral("SELECT REGION_NAME FROM KQ_REGION_TABLE WHERE REGION_RECORD_ID = ?"),
                                               {GetRootRegionID(room("REGION_RECORD_ID"))});
        openWindow(2, kModelPicturesKind,
                   AttachmentRequest{.OwnerRecordId = room("MODEL_RECORD_ID"), .CaptionText = project,
                                     .ModelName = room("ROOM_MODEL"), .Rights = rights},
                   true);
    }
}

void TShowRoomForm::openAttached(int button, const QString &kind, const QString &column, const TUserRights &rights)
{
    if (roomEmpty())
        return;
    // The column name is copied into the lambda, which runs once the window is finished and before
    // it goes.
    openWindow(button, kind, roomRequest(rights, false), true, [this, column](QWidget *w) { storeAttachedTotal(w, column); });
}

void TShowRoomForm::storeAttachedTotal(QWidget *w, const QString &column)
{
    Q_UNUSED(w);
    // A post of QyShow passes its BeforePost handler, where KeepRoomSaleSums brings the dependent
    // sums along.
    StoreAttachedTotal(QyShow, column);
    DS->UpdateButtonRights();
}

void TShowRoomForm::SpeedButton3Click(QObject *)
{
    // Attached rooms keep the Add right and lose just Verify, while the facilities below lose
    // both.
    openAttached(3, kPertainRoomsKind, QStringLiteral("REAL_PERTAIN_ROOM_MONEY"),
                 without(Rights, false, true));
}

void TShowRoomForm::SpeedButton5Click(QObject *)
{
    openAttached(5, kPertainFacilitiesKind, QStringLiteral("REAL_PERTAIN_FACILITY_MONEY"),
                 without(Rights, true, true));
}

void TShowRoomForm::SpeedButton4Click(QObject *)
{
    TUserRights rights;
    // The empty test comes first, so a card without a room shows no message about rights. In
    // `rights::` the compiler looks for a namespace or type, so the local variable of the same
    // name does not get in the way.
    if (roomEmpty() || !moneyRights(kReceiptProgram, rights::ReceiptBrowseRefusal, rights))
        return;
    // The rights are those of the receipt program without Add, not the card's own.
    openWindow(4, kReceiptsKind, roomRequest(without(rights, true, false), true), false);
}

Dataset *TShowRoomForm::PlanRoomDataSet() const { return EditQuery; }

void TShowRoomForm::SpeedButton6Click(QObject *)
{
    Dataset *rooms = PlanRoomDataSet();
    // The same test as roomEmpty, made on the opener's list instead of QyShow, with a null check
    // because that list may be missing.
    if (!rooms || (!rooms->isEditing() && (!rooms->active() || rooms->isEmpty())))
        return;
    TUserRights rights;
    if (!moneyRights(kPlanProgram, kPlanRightMsg, rights))
        return;
    // The kind comes from m_stripKinds, so a derived card can open another plan window by changing
    // its entry. The room dataset is the opener's list, while the master path still names the
    // card's QyShow.
    openWindow(6, m_stripKinds.value(6).value(0),
               RoomWindowRequest{.RoomDataSet = rooms,
                                 .Rights = rights,
                                 .EmployeePicker = EmployeePicker,
                                 .Money = {MoneyDecimals, MoneyRoundMode},
                                 .MasterDataSetPath = RoomDataSetPath(),
                                 .PrintFields = PrintFields},
               false);
}

// Does nothing here; a derived card overrides it to react when the window of fees due closes.
void TShowRoomForm::CommissionDueClosed(QWidget *) {}

void TShowRoomForm::SpeedButton7Click(QObject *)
{
    if (roomEmpty())
        return;
    const int choice = SelectOneOfTwoDefault(1, QStringLiteral("应收代办费用资料"), QStringLiteral("已收代办费用资料"),
                                             QStringLiteral("操作选择"));
    if (choice == 1) {
        // Fees due go with the card's own rights less Add. Fees collected, below, need the Browse
        // right of the receipt program and use that program's rights.
        openWindow(7, kCommissionDueKind, roomRequest(without(Rights, true, false), false), true,
                   [this](QWidget *w) { CommissionDueClosed(w); });
    } else if (choice == 2) {
        TUserRights rights;
        if (!moneyRights(kReceiptProgram, rights::ReceiptBrowseRefusal, rights))
            return;
        openWindow(7, kCommissionPayKind, roomRequest(without(rights, true, false), true), false);
    }
}

void TShowRoomForm::SpeedButton8Click(QObject *)
{
    TUserRights rights;
    if (roomEmpty() || !moneyRights(kSellerProgram, QStringLiteral("您没有房产销售人员佣金资料的浏览权限"), rights))
        return;
    // These rights are passed on uncut. The master path and print fields are added to this copy of
    // the request, since the other windows that use roomRequest do not get them.
    RoomWindowRequest r = roomRequest(rights, true);
    r.MasterDataSetPath = RoomDataSetPath();
    r.PrintFields = PrintFields;
    openWindow(8, kinds::ShowSellerMoney, r, true);
}

// ---------------------------------------------------------------- printing

// The room, and its receipts with what was still owed after each; each has its
// own list while no print entry form is registered.
QList<TPrintout> TShowRoomForm::printouts()
{
    // Built while the card is still being constructed, so the receipt request starts without
    // dataset or address; stageReceipts replaces it when the user prints.
    return {{.Caption = QStringLiteral("打印房产资料"),
             .Request = RoomRecordPrint(),
             .Empty = true,
             .Preview = [this] { listRoomRecord(); }},
            {.Caption = QStringLiteral("打印房产销售收款资料"),
             .Request = ReceiptPrintRequest(nullptr, QString(), QString()),
             .Empty = true,
             .Complete = [this](PrintRequest &p) { return stageReceipts(p); },
             // The print entry form is done with the staged rows when it closes; the
             // list stays open on them, and the next printout stages them again.
             .After = [this] { QyPay->close(); },
             .Preview = [this] { listReceipts(); }}};
}

bool TShowRoomForm::completePrint(PrintRequest &p)
{
    // Filled at print time because PrintFields is empty until FormShow has run.
    p.MasterFields = MasterFieldsOnly(PrintFields);
    p.MasterDataSetPath = RoomDataSetPath();
    p.Rights = printRights();
    return true;
}

void TShowRoomForm::listRoomRecord()
{
    // Until report templates can be used: the room row as a list of its shown columns.
    if (!QyShow->active() || QyShow->isEmpty()) {
        ShowPromptMsg(QStringLiteral("没有数据，不能打印"));
        return;
    }
    auto rows = std::make_unique<DatasetRows>(QyShow, true);
    QList<ListReport::Column> columns;
    // The columns are copied out before `rows` is moved into the preview, after which the pointer
    // here is empty.
    for (const RowSource::Column &c : rows->columns())
        columns.append({.fieldName = c.name, .caption = c.caption});
    ShowListPreview(this, objectName() + QStringLiteral(".QuickRep1"), G().CompanyName, room("ROOM_ADD"), columns,
                    std::move(rows));
}

bool TShowRoomForm::stageReceipts(PrintRequest &p)
{
    // Closing and reopening drops the rows of an earlier run, which are still there if it ended in
    // the list preview.
    QyPay->close();
    QyPay->open();
    // A receipt that cannot be listed is left out, and the user is told which.
    const QString roomAdd = room("ROOM_ADD");
    // The room's total is passed in as the amount the receipts are set against. The callback adds
    // the address to each row, because ROOM_ADD is calculated in QyShow and not stored.
    for (const UnlistedReceipt &u : ListRoomReceipts(QyPay, kRoomDatabase, room("ROOM_RECORD_ID"),
                                                     StrToMoney(room("REAL_ROOM_SUM_MONEY")), [&roomAdd](Dataset *d) {
                                                         d->fieldByName(QStringLiteral("ROOM_ADD"))->setAsString(roomAdd);
                                                     }))
        ShowErrorMsg(u.Message());
    // The room's columns follow the receipts as master fields.
    p = ReceiptPrintRequest(QyPay, roomAdd, RoomDataSetPath());
    // The request was replaced as a whole just above, so the room's columns and the rights have to
    // be added after it.
    p.DetailFields.append(MasterFieldsOnly(PrintFields));
    p.Rights = printRights();
    // Receipts that were left out do not stop the printout; the remaining ones are printed.
    return true;
}

void TShowRoomForm::listReceipts()
{
    // Expects stageReceipts to have filled QyPay; a room without receipts ends here with the
    // message.
    if (QyPay->isEmpty()) {
        ShowPromptMsg(QStringLiteral("没有数据，不能打印"));
        return;
    }
    QList<ListReport::Column> columns;
    // Just the paid amounts are summed. The amount still owed is a running balance, so adding up
    // its rows would mean nothing.
    for (const auto &[name, caption] : ReceiptListedColumns())
        columns.append({.fieldName = name, .caption = caption,
                        .summary = name == QLatin1String("PAY_ROOM_MONEY") ? QStringLiteral("@Sum") : QString()});
    ShowListPreview(this, objectName() + QStringLiteral(".QuickRep2"), G().CompanyName,
                    room("ROOM_ADD") + QStringLiteral("房产销售收款单据"), columns, std::make_unique<DatasetRows>(QyPay));
}

} // namespace velmora

using velmora::TShowRoomForm;
// Registers the form under its kind name, so that other windows can open it without including its
// header.
VELMORA_REGISTER_KIND(velmora::kinds::ShowRoom, TShowRoomForm);
