/*
 * Shows one room of the opener's dataset in a fixed-size window and lets the user enter, copy,
 * save and print it and change its status. takeRequest has to run before FormShow, which lays out
 * the editors from the field settings, attaches the money rules and pickers and then enters add or
 * edit mode. From there the data source's state changes drive the buttons, the editor twins and
 * the status strip. The sub-windows share the same room row: their handlers check that there is a
 * room, check the browse right where one applies, post a room still being added where rows must
 * refer to it, and go through openWindow. Totals gathered in some of these windows are written
 * back into the row afterwards.
 */
#include "EditRoomFormUnit.h"

#include "DBControls.h"
#include "Dataset.h"
#include "DbError.h"
#include "Field.h"
#include "KQ3DLABELUnit.h"
#include "KQChildUnit.h"
#include "KQDataSourceUnit.h"
#include "KQEditUnit.h"
#include "EditorFactory.h"
#include "KQFun.h"
#include "MoneyText.h"
#include "KQGlobalUnit.h"
#include "KQLEditUnit.h"
#include "KQNDBGridUnit.h"
#include "KQPanelUnit.h"
#include "KQQueryUnit.h"
#include "Prompt.h"
#include "RoomFieldEditors.h"
#include "RoomAttachedTotal.h"
#include "RoomNames.h"
#include "RoomMoneyRules.h"
#include "RoomStatusChangeUnit.h"
#include "RoomValuePickers.h"
#include "SelectItemUnit.h"
#include "SelectRegionFormUnit.h"
#include "SelectRoomStatusFormUnit.h"
#include "WindowKinds.h"
#include "WindowOpener.h"
#include "WindowRegistry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace velmora {

namespace {

constexpr int kPanelWidth = 849;
constexpr int kFieldPanelHeight = 227;
constexpr int kDesignTop = 240; // below the field panel's bottom edge: designed editors are out of sight

// Gives an empty string for a null dataset and for a column the query lacks, so a caller cannot
// tell either from a blank value.
QString text(const Dataset *q, const char *field)
{
    const Field *f = q ? q->findField(QLatin1String(field)) : nullptr;
    return f ? f->asString() : QString();
}

// Skips a column the query lacks, without a message. Unlike text(), it needs a dataset that is not
// null.
void setText(Dataset *q, const char *field, const QString &value)
{
    if (Field *f = q->findField(QLatin1String(field)))
        f->setAsString(value);
}

} // namespace

const QStringList &TEditRoomForm::SubWindowKinds()
{
    // These are the kinds enableSubWindowButtons tests, the print window included; a new
    // sub-window belongs in both places.
    static const QStringList kinds{kReceiptsKind,     kCommissionPayKind,     kCommissionDueKind, kSellerMoneyKind,
                                   kPayPlanEditKind,      kPertainRoomsKind,      kPertainFacilitiesKind,
                                   kRoomPicturesKind, kModelPicturesKind,     kRoomFilesKind,     kPrintEntryKind};
    return kinds;
}

// ---------------------------------------------------------------- creation

TEditRoomForm::TEditRoomForm(QWidget *owner) : TKQBasePopEditShowForm(owner), m_options(RoomEntrySlotOptions())
{
    setObjectName(QStringLiteral("EditRoomForm"));
    setWindowTitle(QStringLiteral("房产和客户资料录入编辑窗口"));
    QFont f(QStringLiteral("宋体"));
    // Pixels rather than points, in keeping with the pixel geometry used throughout buildPanels.
    f.setPixelSize(12);
    setFont(f);
    // Has to come before the wiring below: it creates the strip buttons and Button_Copy and
    // Button_Item, which DS and connectButtons are given.
    buildPanels();
    // Every editor a settings row can place, with the browse-mode twins, designed out
    // of sight below the field panel; the layout moves the placed ones into their slots.
    m_editors = MakeRoomFieldEditors(Panel1, m_options, kDesignTop, DS, 48);
    // The rows are the opener's: a new room gets its record id and creator, and its
    // number is unique in its region.
    describe({.Table = kRoomTable,
              .Unique = {{.Columns = {"ROOM_ID", "REGION_RECORD_ID"}, .Message = "房号重复"},
                         {.Columns = {"ROOM_RECORD_ID"}, .Message = "纪录编号重复"}},
              .Insert = {{.FieldName = "ROOM_RECORD_ID", .Kind = "T", .Length = 12},
                         {.FieldName = "CREATE_NAME", .Kind = "A", .Value = G().CurrentUserName},
                         {.FieldName = "CREATE_DATE", .Kind = "A", .Value = G().ServerDate}},
              .Print = RoomRecordPrint(),
              .PrintEmpty = true});

    DS->Button_Check = button_Ok;
    DS->Button_Close = button_close;
    DS->SpeedButton1 = SpeedButton1;
    DS->SpeedButton2 = SpeedButton2;
    // Set once m_editors is filled, because DSStateChange raises the twins of those editors.
    DS->setOnStateChange([this](DataSource *) { DSStateChange(); });
    connectButtons();
}

void TEditRoomForm::connectButtons()
{
    setClickHandler(Button_Copy, [this](QObject *) { Button_CopyClick(); });
    setClickHandler(Button_Item, [this](QObject *) { Button_ItemClick(); });
    setClickHandler(SpeedButton1, [this](QObject *) { SpeedButton1Click(); });
    setClickHandler(SpeedButton2, [this](QObject *) { SpeedButton2Click(); });
    // The flag picks the window: true for the attached rooms, false for the attached facilities.
    setClickHandler(SpeedButton3, [this](QObject *) { openPertain(SpeedButton3, true); });
    setClickHandler(SpeedButton5, [this](QObject *) { openPertain(SpeedButton5, false); });
    setClickHandler(SpeedButton4, [this](QObject *) { openMoneyWindow(SpeedButton4, kReceiptsKind); });
    setClickHandler(SpeedButton8, [this](QObject *) { SpeedButton8Click(); });
    setClickHandler(SpeedButton6, [this](QObject *) { SpeedButton6Click(); });
    setClickHandler(SpeedButton7, [this](QObject *) { SpeedButton7Click(); });

    // The buttons of the money editors open the column's window.
    for (const MoneyEditor &m : moneyEditors())
        if (TKQDBComboEdit *e = m_editors.button(m.Column))
            connect(e, &TKQCustomComboEdit::OnButtonClick, this, [this, e, open = m.Open] {
                // `open` is a copy because m refers to an entry of a temporary list that is gone
                // after the loop, while the click comes later.
                guardControl(e, open);
                requestFollowState();
            });
}

// Pairs a money column with the window behind its editor button. Kind has to name the window that
// Open opens, since enableSubWindowButtons disables the button by Kind alone. Open passes no
// button to lock, as the click comes from an editor and not from the strip. ROOM_FIRST_PAY_MONEY
// and ROOM_PAY_MONEY share the receipts window.
QList<TEditRoomForm::MoneyEditor> TEditRoomForm::moneyEditors()
{
    return {{"ROOM_FIRST_PAY_MONEY", kReceiptsKind, [this] { openMoneyWindow(nullptr, kReceiptsKind); }},
            {"ROOM_PAY_MONEY", kReceiptsKind, [this] { openMoneyWindow(nullptr, kReceiptsKind); }},
            {"REAL_PERTAIN_ROOM_MONEY", kPertainRoomsKind, [this] { openPertain(nullptr, true); }},
            {"REAL_PERTAIN_FACILITY_MONEY", kPertainFacilitiesKind, [this] { openPertain(nullptr, false); }},
            {"COMMISSION_MONEY", kCommissionDueKind, [this] { openCommissionDue(nullptr); }},
            {"COMMISSION_PAY_MONEY", kCommissionPayKind, [this] { openMoneyWindow(nullptr, kCommissionPayKind); }}};
}

void TEditRoomForm::buildPanels()
{
    // The height is the sum of the three stacked parts: 32 for the title, 227 for the fields and
    // 90 for the buttons make 349. Changing one of them means changing this number too.
    setFixedSize(kPanelWidth, 349);
    // Relies on the base form having a QVBoxLayout; the cast gives null for another kind of
    // layout.
    auto *main = qobject_cast<QVBoxLayout *>(layout());
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);

    Panel4 = new QFrame(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setFixedHeight(32);
    KQPanel1 = new TKQPanel(Panel4);
    KQPanel1->setObjectName(QStringLiteral("KQPanel1"));
    KQPanel1->setFaceColor(QColor(bgrColor(0x00FFC246)));
    KQPanel1->setBorderLine(blNone);
    KQPanel1->setTextStyle(txNone);
    KQPanel1->setShadowWidth(0);
    KQPanel1->setGeometry(0, 0, kPanelWidth, 32);
    Label240 = new TKQ3DLabel(KQPanel1);
    Label240->setObjectName(QStringLiteral("Label240"));
    Label240->setTransparent(true);
    Label240->setDrawType(dtLightInsert);
    Label240->setLightColor(Qt::white);
    Label240->setDarkColor(Qt::black);
    QFont tf(QStringLiteral("宋体"));
    tf.setPixelSize(16);
    tf.setBold(true);
    Label240->setFont(tf);
    Label240->setGeometry(4, 7, 840, 20);
    // Position 0 puts the title above the panels the base form has already added.
    main->insertWidget(0, Panel4);

    Panel1->setFixedSize(kPanelWidth, kFieldPanelHeight);
    Panel3 = new QLabel(Panel1);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    // The strip covers the lowest 24 pixels of the field panel, from 203 to 227. It is a sibling
    // of the editors, so it has to be raised again after they are placed or restacked.
    Panel3->setGeometry(0, kFieldPanelHeight - 24, kPanelWidth, 24);
    Panel3->setFrameShape(QFrame::Panel);
    Panel3->setFrameShadow(QFrame::Sunken);
    Panel3->setAlignment(Qt::AlignCenter);
    // A label does not paint its own background by default; without this the status colour set in
    // the palette would not show.
    Panel3->setAutoFillBackground(true);
    QFont sf(QStringLiteral("宋体"));
    sf.setPixelSize(16);
    Panel3->setFont(sf);
    QPalette sp = Panel3->palette();
    sp.setColor(QPalette::Window, QColor(bgrColor(0x00F0FFE1)));
    Panel3->setPalette(sp);

    // The button bar: the tool strip, the record buttons, the navigation under them.
    delete Panel2->layout();
    // With its layout deleted, Panel2 places nothing by itself, so the positions below are
    // absolute: the strip at 0 to 25, the record buttons at 30 to 55 and the navigation at 60 to
    // 85, within a height of 90.
    Panel2->setFixedSize(kPanelWidth, 90);
    Panel5 = new QFrame(Panel2);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Panel5->setFrameShape(QFrame::Panel);
    Panel5->setFrameShadow(QFrame::Sunken);
    Panel5->setGeometry(0, 0, kPanelWidth, 25);
    // Holds the addresses of the button members, so that the loop can create each button and store
    // it in its member. The order here is the order on screen, which does not follow the numbers
    // in the names.
    const QList<std::pair<QToolButton **, const char *>> strip{
        {&SpeedButton1, "相关文档资料"}, {&SpeedButton2, "相关房产图片"}, {&SpeedButton3, "附属房产资料"},
        {&SpeedButton5, "附属设施资料"}, {&SpeedButton4, "房产销售收款"}, {&SpeedButton8, "房产付款计划"},
        {&SpeedButton6, "代办费用资料"}, {&SpeedButton7, "销售人员资料"}};
    // Runs parallel to the strip list: the same index must mean the same button in both.
    const char *stripNames[] = {"SpeedButton1", "SpeedButton2", "SpeedButton3", "SpeedButton5",
                                "SpeedButton4", "SpeedButton8", "SpeedButton6", "SpeedButton7"};
    for (int i = 0; i < strip.size(); ++i) {
        auto *b = new QToolButton(Panel5);
        b->setObjectName(QLatin1String(stripNames[i]));
        b->setText(QString::fromUtf8(strip[i].second));
        b->setCursor(Qt::PointingHandCursor);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        // Eight buttons of 105 pixels starting at 3 end at 843, just inside the panel's 849.
        b->setGeometry(3 + 105 * i, 1, 105, 23);
        *strip[i].first = b;
    }

    Button_Copy = KQBarButton(Panel2, "Button_Copy", QStringLiteral("房产复制"));
    Button_Item = KQBarButton(Panel2, "Button_Item", QStringLiteral("项目选择"));
    button_Ok->setText(QStringLiteral("审核[F3]"));
    const QList<QPushButton *> row{Button_add, button_edit, button_delete, button_save, button_cancel,
                                   Button_Copy, Button_Item, button_Ok, Button_Print, button_close};
    // The 10 is the number of buttons in the row and must change with it. Integer division gives
    // (849 - 800 - 36) / 2 = 6, so the last button starts at 6 + 9 * 84 = 762 and ends at 842.
    constexpr int width = 80, gap = 4, left = (kPanelWidth - 10 * width - 9 * gap) / 2;
    for (int i = 0; i < row.size(); ++i)
        row[i]->setGeometry(left + i * (width + gap), 30, width, 25);
    const QList<QPushButton *> nav{button1_first, button1_prior, button1_next, button1_last};
    // The four navigation buttons stand under the fourth to seventh record buttons; the first
    // starts at 6 + 3 * 84 = 258.
    for (int i = 0; i < nav.size(); ++i)
        nav[i]->setGeometry(left + (3 + i) * (width + gap), 60, width, 25);
}

// ---------------------------------------------------------------- request

void TEditRoomForm::takeRequest(const RoomEntryRequest &r)
{
    EditQuery = r.EditQuery;
    OpenInAddMode = r.OpenInAddMode;
    OpenInEditMode = r.OpenInEditMode;
    CurrentRegionId = r.CurrentRegionId;
    CurrentHouseOrderId = r.CurrentHouseOrderId;
    CurrentHouseAddress = r.CurrentHouseAddress;
    FieldSettingsQuery = r.FieldSettingsQuery;
    StatusColorQuery = r.StatusColorQuery;
    RoomModelQuery = r.RoomModelQuery;
    RoomUpdateSQL = r.RoomUpdateSQL;
    StatusUpdateSQL = r.StatusUpdateSQL;
    RegionPicker = r.RegionPicker;
    EmployeePicker = r.EmployeePicker;
    Rights = r.Rights;
    // Each setting fills a pair of members, decimals and rounding mode. FormShow hands both pairs
    // to the money rules, while listRequest passes on just the money pair.
    r.Money.applyTo(MoneyDecimals, MoneyRoundMode);
    r.Price.applyTo(PriceDecimals, PriceRoundMode);
    MasterDataSetPath = r.MasterDataSetPath;
    PrintFields = r.PrintFields;
}

// ---------------------------------------------------------------- set-up

void TEditRoomForm::FormShow()
{
    TKQBasePopEditShowForm::FormShow();
    Label240->setCaption(QString());
    if (EditQuery) {
        // The opener's rows are saved through the whole room row's statements.
        if (RoomUpdateSQL)
            EditQuery->setUpdateObject(RoomUpdateSQL);
    }
    // Places and binds the editors first, since the rules and pickers attached next work on them
    // and add or edit mode then puts the focus into one.
    ArrangeRoomFields();
    AttachRoomMoneyRules(this, EditQuery, m_editors.moneyEditors(),
                         {.MoneyDecimals = MoneyDecimals, .MoneyRoundMode = MoneyRoundMode,
                          .PriceDecimals = PriceDecimals, .PriceRoundMode = PriceRoundMode});
    // The pickers receive functions instead of values, so they can read the room, the rights and
    // the employee picker as they stand at the time of the call.
    AttachRoomValuePickers({.Form = this,
                            .Editors = m_editors,
                            .Room = [this] { return static_cast<Dataset *>(EditQuery.data()); },
                            .EmployeePicker = [this] { return EmployeePicker.data(); },
                            .RoomModelQuery = [this] { return RoomModelQuery.data(); },
                            .Rights = [this] { return Rights; }});
    // An abort on the way into add or edit mode is swallowed here, so the window still finishes
    // its set-up and shows the row as it stands.
    try {
        if (OpenInAddMode)
            Button_addClick(this);
        else if (OpenInEditMode)
            button_editClick(this);
    } catch (const AbortError &) {
    }
    // Opened in neither mode, the form may not have seen a state change, so the status, the copy
    // button and the sub-window buttons are brought up to date here as well.
    recordShown();
    Button_Copy->setEnabled(Button_add->isEnabled());
    enableSubWindowButtons();
    PlaceForm();
}

// Centres the form horizontally over the main window, or else over the parent's window or the
// screen, with its top at 50. For example, a main window at x 100 and 1280 wide puts the 849 wide
// form at 100 + 431 / 2 = 315 when its frame is not counted.
void TEditRoomForm::PlaceForm()
{
    // The size the form shows with, its fields laid out.
    ensurePolished();
    // Applies a pending layout now, so that the width read below is the final one.
    if (QLayout *l = layout())
        l->activate();
    QWidget *over = MainWindow();
    if (!over && parentWidget())
        over = parentWidget()->window();
    const QRect area = over ? over->frameGeometry() : (screen() ? screen()->availableGeometry() : QRect());
    // The width of the window frame can be relied on once the form is on screen; before that the
    // form's own width stands in for it.
    const int width = isVisible() ? frameGeometry().width() : this->width();
    move(area.x() + (area.width() - width) / 2, 50);
}

void TEditRoomForm::ArrangeRoomFields()
{
    // Turns the rows of the field settings into slot positions. The binding and the geometry below
    // both use this one result, so they agree on which editors are placed.
    m_geometry = LayoutSlots(SlotFieldRows(FieldSettingsQuery), m_options);
    // Each editor a row placed is bound to the form's data source and its column;
    // the twins take their editor's (an unplaced money picker leaves its twin unbound).
    BindRoomFieldEditors(m_editors, m_geometry, m_options, DS);
    ApplySlotGeometry(m_geometry, m_options, m_editors);
    Panel3->raise();
    m_arranged = true;
}

// ---------------------------------------------------------------- state

void TEditRoomForm::DSStateChange()
{
    // True for a room being added as well as for one being changed.
    const bool editing = EditQuery && EditQuery->isEditing();
    Button_Item->setEnabled(editing);
    RaiseRoomFieldTwins(m_editors, m_options, editing);
    // Raising the twins puts them on top of their siblings, the status strip included, so the
    // strip has to come back up afterwards.
    Panel3->raise();
    // Copying appends a room, so it is offered exactly when adding is.
    Button_Copy->setEnabled(Button_add->isEnabled());
    ShowRoomStatus();
    // Comes last because it can just switch buttons off; enabling one after this call would undo
    // its effect.
    enableSubWindowButtons();
}

// A button whose window no folder has registered stays disabled.
void TEditRoomForm::enableSubWindowButtons()
{
    // Never enables anything: a button already disabled, by rights for instance, stays so even
    // when its window is registered.
    auto limit = [](QWidget *b, bool available) {
        if (b && !available)
            b->setEnabled(false);
    };
    limit(SpeedButton1, WindowRegistry::has(kRoomFilesKind));
    // One registered kind is enough here, because the button first asks which of the two windows
    // to open.
    limit(SpeedButton2, WindowRegistry::has(kRoomPicturesKind) || WindowRegistry::has(kModelPicturesKind));
    limit(SpeedButton3, WindowRegistry::has(kPertainRoomsKind));
    limit(SpeedButton5, WindowRegistry::has(kPertainFacilitiesKind));
    limit(SpeedButton4, WindowRegistry::has(kReceiptsKind));
    limit(SpeedButton8, WindowRegistry::has(kPayPlanEditKind));
    limit(SpeedButton6, WindowRegistry::has(kCommissionDueKind) || WindowRegistry::has(kCommissionPayKind));
    limit(SpeedButton7, WindowRegistry::has(kSellerMoneyKind));
    limit(Button_Print, WindowRegistry::has(kPrintEntryKind));
    // The editors' own buttons follow the same test, by the kind moneyEditors pairs with the
    // column. A column without such an editor is skipped.
    for (const MoneyEditor &m : moneyEditors())
        if (TKQDBComboEdit *e = m_editors.button(m.Column))
            if (!WindowRegistry::has(m.Kind))
                e->setButtonEnabled(false);
}

// Takes the address from the room row and falls back on the address of the current region when the
// row has none or the query is closed.
void TEditRoomForm::ShowHouseAddress()
{
    QString address = EditQuery && EditQuery->active() ? text(EditQuery, "HOUSE_ADD") : QString();
    if (address.isEmpty())
        address = CurrentHouseAddress;
    Label240->setCaption(address);
    // Restores the full 840 pixels, so the text is centred across the title bar and not within a
    // narrower label.
    Label240->resize(840, Label240->height());
    Label240->setAlignment(Qt::AlignCenter);
}

// Colours the strip from the status table but takes its text from the STATUS column of the room
// row. Without an open room query the strip is left as it is.
void TEditRoomForm::ShowRoomStatus()
{
    if (!EditQuery || !EditQuery->active())
        return;
    const QString id = text(EditQuery, "ROOM_STATUS_ID");
    if (StatusColorQuery && StatusColorQuery->active()) {
        // The opener's status rows are walked and left on the row they stood on.
        const Bookmark mark = StatusColorQuery->bookmark();
        // Runs on every way out of this block, the break and an exception included, so the
        // opener's dataset gets its position back.
        const auto back = qScopeGuard([this, mark] { StatusColorQuery->gotoBookmark(mark); });
        for (StatusColorQuery->first(); !StatusColorQuery->eof(); StatusColorQuery->next()) {
            if (text(StatusColorQuery, "ROOM_STATUS_ID") != id)
                continue;
            const QString colour = text(StatusColorQuery, "STATUS_COLOR").trimmed();
            // A status without a colour gets the general browse colour. A text that yields no
            // valid colour leaves the strip's background unchanged.
            QColor c = colour.isEmpty() ? G().BrowseColor : RoomStatusColor(colour);
            if (c.isValid()) {
                QPalette p = Panel3->palette();
                p.setColor(QPalette::Window, c);
                Panel3->setPalette(p);
            }
            break;
        }
    }
    Panel3->setText(text(EditQuery, "STATUS"));
    // Reads the palette afresh, so that setting the text colour keeps the background chosen above.
    QPalette p = Panel3->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    Panel3->setPalette(p);
}

// For moments when the row itself may be another one: it refreshes the address too, which
// DSStateChange leaves alone.
void TEditRoomForm::recordShown()
{
    ShowRoomStatus();
    ShowHouseAddress();
}

// ---------------------------------------------------------------- record operations

void TEditRoomForm::Button_addClick(QObject *sender)
{
    TKQBasePopEditShowForm::Button_addClick(sender);
    // The region, its order id and its address belong together and are set as a group;
    // Button_ItemClick replaces the same three. They can be set only after the base class has
    // started the new row.
    setText(EditQuery, "REGION_RECORD_ID", CurrentRegionId);
    setText(EditQuery, "HOUSE_ORDER_ID", CurrentHouseOrderId);
    setText(EditQuery, "HOUSE_ADD", CurrentHouseAddress);
    // The settings decide which editors there are, so the lookup result is tested before it gets
    // the focus.
    if (QWidget *w = m_editors.plain(QStringLiteral("ROOM_ID")))
        w->setFocus();
    ShowHouseAddress();
}

void TEditRoomForm::button_editClick(QObject *sender)
{
    TKQBasePopEditShowForm::button_editClick(sender);
    if (QWidget *w = m_editors.plain(QStringLiteral("ROOM_ID")))
        w->setFocus();
}

void TEditRoomForm::button_saveClick(QObject *sender)
{
    // With nothing being edited there is nothing to check, and the base class decides what the
    // click does.
    if (!EditQuery || !EditQuery->active() || !EditQuery->isEditing()) {
        TKQBasePopEditShowForm::button_saveClick(sender);
        return;
    }
    // Looks at the editor and not at the row, because typed text may not have reached the row yet.
    // Without an editor for the room number the save is refused as well.
    QLineEdit *roomId = m_editors.plain(QStringLiteral("ROOM_ID"));
    if (!roomId || roomId->text().trimmed().isEmpty()) {
        ShowPromptMsg(QStringLiteral("房号字段必须输入"));
        return;
    }
    if (text(EditQuery, "REGION_RECORD_ID").isEmpty()) {
        ShowPromptMsg(QStringLiteral("必须选择一个房产项目"));
        return;
    }
    // Asks the database for the status type stored now, not the one loaded with the row, so a room
    // that another user has meanwhile completed is not overwritten. A room being added has no
    // stored row and skips the query.
    if (EditQuery->state() == DatasetState::Edit) {
        const QString category =
            GetSQLValueStr(kRoomDatabase,
                           QStringLiteral("SELECT B.STATUS_TYPE FROM KQ_ROOM_TABLE A,KQ_ROOM_STATUS_TABLE B "
                                          "WHERE A.ROOM_STATUS_ID = B.ROOM_STATUS_ID AND A.ROOM_RECORD_ID = ?"),
                           {text(EditQuery, "ROOM_RECORD_ID")})
                .trimmed();
        if (category == kFinalStatusType) {
            ShowPromptMsg(QStringLiteral("该房产的状态类别已经被其他用户修改成 完成状态，不能保存您修改后的数据"));
            return;
        }
    }
    TKQBasePopEditShowForm::button_saveClick(sender);
    ShowHouseAddress();
}

// A copy takes the room and its fittings, not its sale: no buyer, money received,
// fees, commissions or agency contract; the copier is its creator.
void TEditRoomForm::Button_CopyClick()
{
    if (!EditQuery || !EditQuery->active() || EditQuery->isEditing() || EditQuery->isEmpty())
        return;
    // The values are taken before the append, because afterwards the fields belong to the new row.
    // Calculated and other fields that are not plain data are left out.
    QList<std::pair<QString, QString>> held;
    for (Field *f : EditQuery->fields())
        if (f->kind() == FieldKind::Data)
            held.append({f->fieldName(), f->asString()});
    // Done before the append, so that the creation date set further down comes from a fresh
    // reading of the server's clock.
    ReadServerDateTime();
    EditQuery->AppendRecord();
    // The new row keeps its own record id. The room number and the region are copied, so the
    // uniqueness check on that pair stands against saving the copy until one of them is changed.
    for (const auto &[name, value] : held)
        if (name != QLatin1String("ROOM_RECORD_ID"))
            EditQuery->fieldByName(name)->setAsString(value);
    // With the attached amounts set to 0 below, the total starts from the room's own money: if
    // REAL_ROOM_MONEY is 500000, the copy's total is 500000, whatever the total of the source was.
    setText(EditQuery, "REAL_ROOM_SUM_MONEY", text(EditQuery, "REAL_ROOM_MONEY"));
    // These amounts become a real 0, whereas the sale date, names and contract columns in the next
    // loop become blank.
    for (const char *f : {"REAL_PERTAIN_ROOM_MONEY", "REAL_PERTAIN_FACILITY_MONEY", "ROOM_FIRST_PAY_MONEY",
                          "ROOM_PAY_MONEY", "ROOM_OWE_MONEY", "COMMISSION_MONEY", "COMMISSION_PAY_MONEY",
                          "COMMISSION_OWE_MONEY", "SELL_EMPLOYEE_MONEY"})
        setText(EditQuery, f, QStringLiteral("0"));
    for (const char *f : {"SELL_DATE", "CLIENT_NAME", "SELL_EMPLOYEE_NAME", "CONTRACT_PRICE", "CONTRACT_RATE",
                          "CONTRACT_SELL_MONEY", "CONTRACT_MONEY", "CONTRACT_REAL_MONEY", "CONTRACT_OUT_MONEY"})
        setText(EditQuery, f, QString());
    // Has to follow the copying loop, which has just written the creator and date of the source
    // room over those of the new row.
    setText(EditQuery, "CREATE_NAME", G().CurrentUserName);
    setText(EditQuery, "CREATE_DATE", G().ServerDate);
    recordShown();
}

void TEditRoomForm::Button_ItemClick()
{
    if (!EditQuery || !EditQuery->isEditing() || !RegionPicker)
        return;
    Button_Item->setEnabled(false);
    // The button is off while the picker is open, so it cannot be started twice. On leaving, it
    // follows the state the dataset has by then instead of simply being switched on.
    const auto enable = qScopeGuard([this] { Button_Item->setEnabled(EditQuery && EditQuery->isEditing()); });
    ForceFocus(RegionPicker);
    if (DialogRunner::exec(RegionPicker) != QDialog::Accepted)
        return;
    // The choice is kept in the form as well as in the row, so the next room added starts in the
    // region picked here. Cancelling the picker changes neither.
    CurrentRegionId = RegionPicker->SelectedID;
    CurrentHouseOrderId = MakeHouseOrderID(CurrentRegionId);
    CurrentHouseAddress = MakeHouseAddress(CurrentRegionId);
    setText(EditQuery, "REGION_RECORD_ID", CurrentRegionId);
    setText(EditQuery, "HOUSE_ORDER_ID", CurrentHouseOrderId);
    setText(EditQuery, "HOUSE_ADD", CurrentHouseAddress);
    ShowHouseAddress();
}

void TEditRoomForm::button_OkClick(QObject *)
{
    if (!EditQuery || !EditQuery->active() || EditQuery->isEmpty())
        return;
    // The callback switches the data source's active colouring off while the status change asks
    // for a pause, and on again afterwards.
    const TRoomStatusChange result =
        ChangeRoomStatusOf(this, EditQuery, RoomUpdateSQL, StatusUpdateSQL, [this](bool paused) { DS->ActiveColor = !paused; });
    // Any other result leaves the strip as it is.
    if (result == TRoomStatusChange::Same || result == TRoomStatusChange::Written)
        ShowRoomStatus();
}

// The opener's list wins whenever it has entries. With an empty list and no open field settings,
// the result is that empty list.
TPrintFieldsArray TEditRoomForm::printFieldList() const
{
    if (!PrintFields.isEmpty() || !FieldSettingsQuery || !FieldSettingsQuery->active())
        return PrintFields;
    // Without a list of the opener's: the configured room columns.
    TPrintFieldsArray list;
    // The settings rows belong to the opener too, so the walk ends on the row it started from.
    const Bookmark mark = FieldSettingsQuery->bookmark();
    for (FieldSettingsQuery->first(); !FieldSettingsQuery->eof(); FieldSettingsQuery->next())
        list.append({.FieldName = text(FieldSettingsQuery, "FIELD_NAME"),
                     .Caption = text(FieldSettingsQuery, "FIELD_DISPLAY_NAME"),
                     .DataSet = QStringLiteral("M"),
                     .MasterList = true,
                     .DetailList = true});
    FieldSettingsQuery->gotoBookmark(mark);
    return list;
}

bool TEditRoomForm::completePrint(PrintRequest &p)
{
    // False means there is no open room to print, and the request is left untouched.
    if (!EditQuery || !EditQuery->active())
        return false;
    // The template designer offers the room columns as master fields only.
    p.MasterFields = MasterFieldsOnly(printFieldList());
    p.MasterDataSetPath = MasterDataSetPath;
    return true;
}

// ---------------------------------------------------------------- sub-windows

bool TEditRoomForm::hasRoomRow() const { return EditQuery && EditQuery->active() && !EditQuery->isEmpty(); }

// Nothing to open on: neither a room being entered nor a row.
bool TEditRoomForm::emptyGuard() const
{
    // While a room is being entered the guard lets it pass, even if the dataset holds no other
    // row.
    return !EditQuery || !EditQuery->active() || (!EditQuery->isEditing() && EditQuery->isEmpty());
}

// Fills `rights` for the given program, and callers hand the same value on to the window they
// open. A refusal is already explained to the user here, so callers just return.
bool TEditRoomForm::browseRight(const QString &program, const QString &message, TUserRights &rights)
{
    KQChild->GetUserRights(kSalesGroup, program, rights, G().CurrentUserID);
    if (rights.Browse)
        return true;
    ShowPromptMsg(message);
    return false;
}

// A room still being added is posted first, so that the window's rows can refer to
// its record id; the room number and record id checks run on that post too. The
// room is back in edit state afterwards. False when nothing was posted.
bool TEditRoomForm::postNewRoom()
{
    // A room in edit state already has its stored row, so this counts as success and its pending
    // changes stay unposted.
    if (!EditQuery || EditQuery->state() != DatasetState::Insert)
        return true;
    QLineEdit *roomId = m_editors.plain(QStringLiteral("ROOM_ID"));
    // The typed text is preferred because it may not be in the row yet; without an editor the
    // row's value serves.
    const QString number = roomId ? roomId->text().trimmed() : text(EditQuery, "ROOM_ID").trimmed();
    if (number.isEmpty()) {
        ShowPromptMsg(QStringLiteral("房产编号字段里必须输入房号"));
        return false;
    }
    // Saving and returning to edit mode both change the state, so the button rights are refreshed
    // on each exit from here on, a refused save included.
    const auto rights = qScopeGuard([this] { DS->UpdateButtonRights(); });
    Panel2->setFocus(); // the focused editor hands its text to the row
    EditQuery->updateRecord();
    // Written after the editors have handed over their text, so the row holds the trimmed number
    // that was tested above.
    EditQuery->fieldByName(QStringLiteral("ROOM_ID"))->setAsString(number);
    // A refused save is recognised by the dataset still being in an editing state afterwards.
    EditQuery->SaveRecord();
    if (EditQuery->isEditing())
        return false; // refused by a check (its message is shown)
    // The state is Edit from here on, so opening a second sub-window does not post the room again.
    EditQuery->EditRecord();
    return true;
}

// Passes the room dataset itself and not its values, so the sub-window works on the same current
// row as this form.
RoomWindowRequest TEditRoomForm::roomRequest(const TUserRights &rights, bool withPicker) const
{
    RoomWindowRequest r{.RoomDataSet = EditQuery.data(), .Rights = rights};
    if (withPicker)
        r.EmployeePicker = EmployeePicker;
    return r;
}

// The money windows that print their lines: the room window's fields, the print
// path and field list, and the decimal settings of amounts.
RoomWindowRequest TEditRoomForm::listRequest(const TUserRights &rights) const
{
    RoomWindowRequest r = roomRequest(rights, true);
    // A fixed path for these windows, whereas completePrint passes on the path the opener gave.
    r.MasterDataSetPath = QStringLiteral("M,EdificeForm.Query");
    r.PrintFields = printFieldList();
    r.Money = {MoneyDecimals, MoneyRoundMode};
    return r;
}

// Takes the record id of the current row, so callers check hasRoomRow first.
AttachmentRequest TEditRoomForm::attachmentRequest() const
{
    return {.OwnerRecordId = text(EditQuery, "ROOM_RECORD_ID"), .CaptionText = text(EditQuery, "ROOM_ADD"), .Rights = Rights};
}

// Opens the window of `kind` on `request`, `lock` disabled meanwhile. With
// `footerField` the stored total of the items behind that room column goes back
// into the room row when it differs.
template <class R>
void TEditRoomForm::openWindow(QToolButton *lock, const QString &kind, const R &request, bool foreground,
                               const QString &footerField)
{
    // The footer column is captured by value, so the closing step does not depend on the caller's
    // string. EditQuery is tested again there because the opener's dataset may be gone by then.
    OpenWindow(kind, this, request, {.LockedButton = lock, .After = [this, footerField](QWidget *) {
                                         if (footerField.isEmpty() || !EditQuery)
                                             return;
                                         // Storing the total can change the state of the room row,
                                         // so the button rights are refreshed afterwards, even if
                                         // storing throws.
                                         const auto rights = qScopeGuard([this] { DS->UpdateButtonRights(); });
                                         StoreAttachedTotal(EditQuery, footerField);
                                     },
                                     .Foreground = foreground});
}

// Receipts and fee collections: the receipts program's browse right, then the room
// posted when new; the window keeps the room's totals itself.
void TEditRoomForm::openMoneyWindow(QToolButton *lock, const QString &kind)
{
    TUserRights rights;
    // The order matters: the right is checked before the room is posted, so a refused user does
    // not leave a new room in the database.
    if (emptyGuard() || !browseRight(kReceiptProgram, rights::ReceiptBrowseRefusal, rights) || !postNewRoom())
        return;
    openWindow(lock, kind, roomRequest(rights, true), false);
}

void TEditRoomForm::openCommissionDue(QToolButton *lock)
{
    if (emptyGuard() || !postNewRoom())
        return;
    // Goes by the room window's own rights, with no separate program right. The column named here
    // receives the total of the due fees.
    openWindow(lock, kCommissionDueKind, roomRequest(Rights, false), true, QStringLiteral("COMMISSION_MONEY"));
}

void TEditRoomForm::openPertain(QToolButton *lock, bool rooms)
{
    if (emptyGuard() || !postNewRoom())
        return;
    // The kind and the footer column have to switch together, otherwise the total of one list
    // would land in the column of the other.
    openWindow(lock, rooms ? kPertainRoomsKind : kPertainFacilitiesKind, roomRequest(Rights, false), true,
               rooms ? QStringLiteral("REAL_PERTAIN_ROOM_MONEY") : QStringLiteral("REAL_PERTAIN_FACILITY_MONEY"));
}

void TEditRoomForm::SpeedButton8Click()
{
    TUserRights rights;
    if (emptyGuard() || !browseRight(kPlanProgram, kPlanRightMsg, rights) || !postNewRoom())
        return;
    openWindow(SpeedButton8, kPayPlanEditKind, listRequest(rights), false);
    recordShown(); // the plan window may have moved to another room
}

void TEditRoomForm::SpeedButton7Click()
{
    // A closed query ends the click silently, while an open one without rooms gets a message
    // below.
    if (!EditQuery || !EditQuery->active())
        return;
    // A room being added is posted before the right is read; without any room there is nothing to act on.
    if (!EditQuery->isEditing() && EditQuery->isEmpty()) {
        ShowPromptMsg(QStringLiteral("没有房产记录"));
        return;
    }
    if (!postNewRoom())
        return;
    TUserRights rights;
    if (!browseRight(kSellerProgram, kSellerRightMsg, rights))
        return;
    openWindow(SpeedButton7, kSellerMoneyKind, listRequest(rights), true);
}

void TEditRoomForm::SpeedButton6Click()
{
    if (emptyGuard())
        return;
    // The first choice is preselected. An answer other than 1 or 2 opens nothing.
    const int choice = SelectOneOfTwoDefault(1, QStringLiteral("应收代办费用资料"), QStringLiteral("已收代办费用资料"),
                                             QStringLiteral("操作选择"));
    if (choice == 1)
        openCommissionDue(SpeedButton6);
    else if (choice == 2)
        openMoneyWindow(SpeedButton6, kCommissionPayKind);
}

void TEditRoomForm::SpeedButton2Click()
{
    if (!hasRoomRow())
        return;
    const int choice =
        SelectOneOfTwo(QStringLiteral("浏览编辑房屋图片"), QStringLiteral("浏览编辑户型图片"), QStringLiteral("操作选择窗口"));
    if (choice == 1) {
        openWindow(SpeedButton2, kRoomPicturesKind, attachmentRequest(), true);
    } else if (choice == 2) {
        const QString model = text(EditQuery, "MODEL_RECORD_ID");
        // Model pictures belong to the model and not to the room, so a room without a model has no
        // owner to file them under.
        if (model.isEmpty()) {
            ShowPromptMsg(QStringLiteral("该房产没有选择一个户型"));
            return;
        }
        // The room may sit in a lower region; the project name is that of the root region above
        // it.
        const QString project =
            GetSQLValueStr(kRoomDatabase, QStringLiteral("SELECT REGION_NAME FROM KQ_REGION_TABLE WHERE REGION_RECORD_ID = ?"),
                           {GetRootRegionID(text(EditQuery, "REGION_RECORD_ID"))});
        openWindow(SpeedButton2, kModelPicturesKind,
                   AttachmentRequest{.OwnerRecordId = model, .ModelName = text(EditQuery, "ROOM_MODEL"),
                                     .ProjectName = project, .Rights = Rights},
                   true);
    }
}

void TEditRoomForm::SpeedButton1Click()
{
    if (!hasRoomRow()) {
        ShowPromptMsg(QStringLiteral("没有房产记录，不能有房产电子文档"));
        return;
    }
    openWindow(SpeedButton1, kRoomFilesKind, attachmentRequest(), true);
}

// Ties the EditRoom kind to this class, so that openers can ask for the window by kind.
VELMORA_REGISTER_KIND(velmora::kinds::EditRoom, TEditRoomForm);

} // namespace velmora
