/*
 * Shows one room in QyShow, a query separate from the opener's list, and lets it be edited, saved
 * and moved to another status. FormShow prepares rights, status rules, slot layout and
 * descriptors, then loads the room and attaches the money rules and value pickers. A save writes
 * the room's own columns through UpdateShow; the After hook then recomputes the owed amounts in
 * the database, and the Finished hook reads the kept totals back into the row. m_savedRoomId
 * carries the room from the first hook to the second. The tool strip and the picker buttons open
 * the money windows, partly under rights of their own.
 */
#include "ShowEditRoomFormUnit.h"

#include "DBControls.h"
#include "DataSource.h"
#include "Database.h"
#include "DbError.h"
#include "Decimal.h"
#include "Field.h"
#include "KQ3DLABELUnit.h"
#include "KQBaseFormUnit.h"
#include "KQDataSourceUnit.h"
#include "KQEditUnit.h"
#include "KQFun.h"
#include "MoneyText.h"
#include "KQGlobalUnit.h"
#include "KQQueryUnit.h"
#include "Prompt.h"
#include "RoomFieldEditors.h"
#include "RoomMoneyRules.h"
#include "RoomNames.h"
#include "RoomStatusChangeUnit.h"
#include "RoomValuePickers.h"
#include "SaleMoney.h"
#include "SelectItemUnit.h"
#include "TableStatements.h"
#include "WindowKinds.h"
#include "WindowRegistry.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QToolButton>
#include <cmath>

namespace velmora {

namespace {

// The totals the money windows keep in the room row, and the owed amounts that
// follow from them: never written from what the card read.
const QStringList kKeptTotals{"ROOM_PAY_MONEY", "ROOM_FIRST_PAY_MONEY", "ROOM_OWE_MONEY",
                              "COMMISSION_PAY_MONEY", "COMMISSION_OWE_MONEY", "SELL_EMPLOYEE_MONEY"};

// The descriptors and print fields hold this many entries; surplus settings rows are left out.
constexpr int kDescriptorCount = 48;


// The card's columns: the room's and the commission total, which the commission
// window writes through the card's row.
QStringList cardColumns() { return TShowRoomForm::RoomColumns() + QStringList{QStringLiteral("SELL_EMPLOYEE_MONEY")}; }

// A save writes the room's own columns only.
QStringList savedOf(const QStringList &columns)
{
    // Filtering keeps the order of the columns, and a total added to kKeptTotals drops out of the
    // save without further change.
    QStringList saved;
    for (const QString &name : columns)
        if (!kKeptTotals.contains(name))
            saved << name;
    return saved;
}

Decimal storedDecimal(const QSqlQuery &q, const char *column)
{
    // A null column becomes a default Decimal, so a room with no payment stored can still go into
    // the owed-amount calculations.
    const QVariant v = q.value(QLatin1String(column));
    return v.isNull() ? Decimal() : Decimal::fromVariant(v);
}

} // namespace

// Uses the same filter as the list handed to the base class on construction, so the two agree as
// long as m_columns holds the card's columns.
QStringList TShowEditRoomForm::SavedColumns() const { return savedOf(m_columns); }

// The base class receives two lists: the columns the card reads, and the shorter one without the
// kept totals that its save may write.
TShowEditRoomForm::TShowEditRoomForm(QWidget *owner) : TShowRoomForm(owner, cardColumns(), savedOf(cardColumns()))
{
    setObjectName(QStringLiteral("ShowEditRoomForm"));
    setWindowTitle(QStringLiteral("房产和客户资料编辑显示窗口"));
    setFixedSize(849, 348);
    ComposeName = kSalesGroup;
    ProgramName = kRoomProgram;
    PriceRoundMode = QStringLiteral("四舍五入");

    // The record buttons of the card; it never adds or deletes a room.
    Button_add->hide();
    button_delete->hide();
    const QList<QPushButton *> row{button_edit,   button_save,   button_cancel, button1_first, button1_prior,
                                   button1_next,  button1_last,  Button_Print,  button_Ok,     button_close};
    // Buttons are 75 wide at a step of 76, which leaves a gap of one pixel. The tenth starts at 45
    // + 76 * 9 = 729 and ends at 804, inside the window's width of 849.
    for (int i = 0; i < row.size(); ++i) {
        row[i]->setGeometry(45 + 76 * i, 25 + 8, 75, 25);
        row[i]->show();
    }

    UpRoomStatus = new UpdateSql(this);
    UpRoomStatus->setObjectName(QStringLiteral("UpRoomStatus"));
    deriveUpdateSql(*UpRoomStatus, kRoomTable,
                    {QStringLiteral("REGION_RECORD_ID"), QStringLiteral("ROOM_RECORD_ID"), QStringLiteral("ROOM_STATUS_ID"),
                     QStringLiteral("VERIFY_NAME"), QStringLiteral("VERIFY_DATE")});
    QyShow->ActiveStatus = true;
    QyShow->setApplyHooks({.Before = {},
                           .After = [this](UpdateKind kind) {
                               // The owed amounts are recomputed for a modification written
                               // through UpdateShow, the card's own save. One written through
                               // UpRoomStatus, which covers the status and verifier columns,
                               // leaves them alone.
                               if (kind == UpdateKind::Modify && QyShow->updateObject() == UpdateShow)
                                   keepOwedAmounts();
                           },
                           .Finished = [this] { refreshKeptTotals(); }});

    // The index matches the one SpeedButton8Click passes to openWindow for this kind, so the two
    // have to change together.
    m_stripKinds[8] = {kSellerMoneyKind};
    DS->ActiveColor = true;
    DS->Button_Check = button_Ok;
    DS->SpeedButton1 = SpeedButton(1);
    DS->SpeedButton2 = SpeedButton(2);

    // The money pickers open their column's window (they are reachable while editing only).
    for (const char *column : {"REAL_PERTAIN_ROOM_MONEY", "REAL_PERTAIN_FACILITY_MONEY", "ROOM_FIRST_PAY_MONEY",
                               "ROOM_PAY_MONEY", "COMMISSION_MONEY", "COMMISSION_PAY_MONEY"})
        if (TKQDBComboEdit *e = m_editors.button(QLatin1String(column))) {
            // Columns without a button editor on the card were passed over by the condition above,
            // so a missing picker is no error.
            const QString name = QLatin1String(column);
            connect(e, &TKQCustomComboEdit::OnButtonClick, this, [this, e, name] {
                guardControl(e, [this, name] { openFromPicker(name); });
            });
        }
}

// The hooks capture this card, while QyShow comes from the base class and can outlive this part of
// the object. Clearing them keeps a late event of the query from calling into a card already being
// destroyed.
TShowEditRoomForm::~TShowEditRoomForm() { QyShow->setApplyHooks({}); }

void TShowEditRoomForm::takeRequest(const RoomCardRequest &r)
{
    // Has to run before FormShow, which picks its button layout by RoomRecordId and hands the
    // price decimals and rounding to the money rules.
    TShowRoomForm::takeRequest(r);
    RoomRecordId = r.RoomRecordId;
    r.Price.applyTo(PriceDecimals, PriceRoundMode);
}

QString TShowEditRoomForm::RoomIdToLoad() const
{
    return RoomRecordId.isEmpty() ? TShowRoomForm::RoomIdToLoad() : RoomRecordId;
}

void TShowEditRoomForm::FormShow()
{
    // The qualified call goes straight to the pop-up form and passes over any FormShow of
    // TShowRoomForm; the steps below do the card's own setup.
    TKQBasePopEditShowForm::FormShow(); // the rights of the room records, the buttons by them
    DS->setDataset(QyShow);
    followRecords(QyShow);
    KQInitDataSourceInfo(DS, Rights);
    InitQueryInfo(QyShow);
    // Has to be open before SetRoomStatusRules, which walks its rows.
    QyStatusColor->OpenQuery();
    SetRoomStatusRules();
    DS->SetControlsState();
    Label240->setCaption(QString());
    move(x(), 50);
    // With a given room there is no list to step through, so the four navigation buttons go and
    // the other six close up. They run from 196 to 196 + 5 * 76 + 75 = 651, which leaves 198 on
    // the right and keeps the row nearly centred.
    if (!RoomRecordId.isEmpty()) {
        for (QPushButton *b : {button1_first, button1_prior, button1_next, button1_last})
            b->hide();
        int left = 196;
        for (QPushButton *b : {button_edit, button_save, button_cancel, Button_Print, button_Ok, button_close}) {
            b->move(left, b->y());
            left += 76;
        }
    }
    ArrangeRoomFields();
    InitRoomFieldDescriptors();
    LoadRoomRecord();
    AttachRoomMoneyRules(this, QyShow, m_editors.moneyEditors(),
                         WithRoomCardRules({.MoneyDecimals = MoneyDecimals, .MoneyRoundMode = MoneyRoundMode,
                                            .PriceDecimals = PriceDecimals, .PriceRoundMode = PriceRoundMode}));
    // Dataset, picker, model query and rights are passed as functions and fetched when called, so
    // a later change of Rights or EmployeePicker is still seen.
    AttachRoomValuePickers({.Form = this,
                            .Editors = m_editors,
                            .Room = [this] { return static_cast<Dataset *>(QyShow); },
                            .EmployeePicker = [this] { return EmployeePicker.data(); },
                            .RoomModelQuery = [this] { return static_cast<Dataset *>(QyRoomModel); },
                            .Rights = [this] { return Rights; }});
    // The control state set further up was worked out before the room was loaded, so strip,
    // controls and button rights are brought up to date again.
    enableToolStrip();
    DS->SetControlsState();
    DS->UpdateButtonRights();
}

// Rooms of a final status are not edited; without any final status only a room
// without a status name is.
void TShowEditRoomForm::SetRoomStatusRules()
{
    // Set first, so that the rule for a missing final status stands even if a status column is
    // absent or no row is of the final type.
    QyShow->setStatusEditValue(QString());
    const Field *type = QyStatusColor->findField(QStringLiteral("STATUS_TYPE"));
    const Field *name = QyStatusColor->findField(QStringLiteral("ROOM_STATUS"));
    const Field *id = QyStatusColor->findField(QStringLiteral("ROOM_STATUS_ID"));
    if (!type || !name || !id)
        return;
    // The type is compared without surrounding blanks, but the status name is passed on as stored.
    // InitialStatusID is shared through G() and filled just while empty, so the first initial row
    // counts and a value already there is kept.
    for (int row = 0; row < QyStatusColor->recordCount(); ++row) {
        const QString category = QyStatusColor->valueAt(row, type).toString().trimmed();
        if (category == kFinalStatusType)
            QyShow->setStatusEditEndValue(QyStatusColor->valueAt(row, name).toString());
        else if (category == kInitialStatusType && G().InitialStatusID.isEmpty())
            G().InitialStatusID = QyStatusColor->valueAt(row, id).toString();
    }
}

void TShowEditRoomForm::InitRoomFieldDescriptors()
{
    // The combined card's members of the shared lists: find kinds, footers and the required entries.
    auto adjust = [](TFieldsData &d, const QString *findType) {
        // A null findType marks an entry that does not come from the slot settings. Such entries
        // are adjusted by name and leave through the return below, so the grid rules apply to
        // configured columns alone.
        const QString &name = d.FieldName;
        if (!findType) { // the fixed entries
            if (name == QLatin1String("STATUS")) {
                d.Width = 8;
                d.Required = true;
                d.FindKind = QStringLiteral("ES");
                d.FindField = QStringLiteral("ROOM_STATUS_ID");
                d.Footer = QStringLiteral("合计");
            } else if (name == QLatin1String("ROOM_ADD")) {
                d.Required = true;
                d.Footer = QStringLiteral("@Count");
            } else if (name == QLatin1String("HOUSE_ADD")) {
                d.Visible = false;
                d.FindKind = QStringLiteral("T");
            } else if (name == QLatin1String("CLIENT_RECORD_ID") || name == QLatin1String("REGION_RECORD_ID")) {
                d.Required = true;
            } else if (d.Visible) { // the audit columns
                // Data type D is searched as a date and any other type as text. Fixed entries that
                // are not visible and not named above pass through unchanged.
                d.FindKind = d.DataType == QLatin1String("D") ? QStringLiteral("D") : QStringLiteral("T");
                d.FindTable = QStringLiteral("B");
            }
            return;
        }
        // A configured column is shown as every room list shows it.
        const RoomGridColumn c = RoomGridColumnOf(
            {.FieldName = name, .DisplayName = d.Caption, .TypeLetter = d.DataType, .DisplayWidth = d.Width,
             .FindType = *findType},
            G().AccountingMoneyFormat);
        // DataType went into the call as the type letter and is replaced here by the grid's data
        // type, so the assignment has to stay behind the call.
        d.DataType = c.DataType;
        d.Width = c.Width;
        d.Visible = c.Visible;
        d.FindKind = c.FindKind;
        d.FindField = c.FindField;
        d.FindTable = QStringLiteral("B");
        d.Footer = c.Footer;
        // Undoes the find kind assigned a few lines up, so it has to stay after that assignment.
        if (name == QLatin1String("ROOM_ADD"))
            d.FindKind.clear();
        // In the accounting format a money column is split into 11 cells and gets the fixed width
        // 21, whatever width was configured. The width from c set above holds for the other
        // columns, so this step comes last.
        if (G().AccountingMoneyFormat && c.MoneyColumn) {
            d.MoneyCells = 1;
            d.MoneyCellCount = 11;
            d.Width = 21;
        }
    };
    BuildRoomFieldLists(adjust, true, kDescriptorCount);
    // Has to follow the building of the lists; FormShow then loads the room with the descriptors
    // already in the query.
    QyShow->SetFieldsData(FieldDescriptors);
}

// ---------------------------------------------------------------- record operations

void TShowEditRoomForm::button_editClick(QObject *)
{
    // A closed query aborts the click, while an open one without a row just ends it.
    if (!QyShow->active())
        throw AbortError();
    if (QyShow->isEmpty())
        return;
    ReadServerDateTime();
    QyShow->EditRecord();
    // The settings may leave ROOM_ID without a usable plain editor, in which case the focus stays
    // where it is.
    if (QWidget *w = m_editors.plain(QStringLiteral("ROOM_ID")))
        w->setFocus();
}

void TShowEditRoomForm::button_saveClick(QObject *)
{
    // The room number as typed; where no slot shows it, as the row holds it.
    QLineEdit *roomId = m_editors.plain(QStringLiteral("ROOM_ID"));
    // An editor that no slot shows has no data source, and its text says nothing about the room.
    const bool shown = roomId && EditorLink(roomId) && EditorLink(roomId)->dataSource();
    // Typed text reaches the row when the editor loses the focus, which happens further down. If
    // the user has just emptied the field, the row still holds the old number, and checking the
    // row would let the empty one pass.
    const QString number = shown ? roomId->text() : room("ROOM_ID");
    if (QyShow->isEditing() && number.trimmed().isEmpty()) {
        ShowPromptMsg(QStringLiteral("房号字段必须输入"));
        return;
    }
    if (QyShow->isEditing() && room("REGION_RECORD_ID").isEmpty()) {
        ShowPromptMsg(QStringLiteral("必须选择一个房产项目"));
        return;
    }
    Panel2->setFocus(); // the focused editor hands its text to the row
    if (!QyShow->active())
        throw AbortError();
    // Has to come after the focus change, or the text typed last would be missing from the saved
    // row. Outside an edit nothing is written and just the address is shown anew.
    if (QyShow->isEditing()) {
        QyShow->updateRecord();
        QyShow->SaveRecord();
    }
    ShowHouseAddress();
}

void TShowEditRoomForm::button_cancelClick(QObject *)
{
    if (!QyShow->active())
        throw AbortError();
    QyShow->CancelRecord(); // the status strip and the title follow (recordShown)
}

void TShowEditRoomForm::button_OkClick(QObject *)
{
    if (roomEmpty())
        return;
    // Both update objects are handed over with the query, and the callback switches ActiveColor
    // off while the change is paused and on again afterwards.
    ChangeRoomStatusOf(this, QyShow, UpdateShow, UpRoomStatus, [this](bool paused) { DS->ActiveColor = !paused; });
    // A new status can decide whether the room may still be edited, so the controls are set again
    // as well as the status display.
    DS->SetControlsState();
    ShowRoomStatus();
}

void TShowEditRoomForm::FormCloseQuery(bool &canClose)
{
    // Closing is refused while an edit is open; otherwise canClose keeps the value the caller gave
    // it.
    if (QyShow->isEditing()) {
        ShowPromptMsg(QStringLiteral("必须先保存或取消新增的数据或修改后的数据"));
        canClose = false;
    }
}

void TShowEditRoomForm::DSStateChange()
{
    TShowRoomForm::DSStateChange();
    enableToolStrip();
    ShowRoomStatus();
}

// ---------------------------------------------------------------- totals kept by others

// Runs in the save's transaction, after the room row was written: the owed amounts
// follow from the row as stored, with the paid totals another workstation may have
// written since the card read the room.
void TShowEditRoomForm::keepOwedAmounts()
{
    const QString id = room("ROOM_RECORD_ID");
    QSqlQuery q = runSql(kRoomDatabase,
                         QStringLiteral("SELECT CLIENT_NAME, REAL_ROOM_SUM_MONEY, ROOM_PAY_MONEY, COMMISSION_MONEY, "
                                        "COMMISSION_PAY_MONEY FROM KQ_ROOM_TABLE WHERE ROOM_RECORD_ID = ?"),
                         {id});
    // If the row is gone, m_savedRoomId stays empty and refreshKeptTotals has nothing to do.
    if (!q.next())
        return;
    const Decimal paid = storedDecimal(q, "ROOM_PAY_MONEY");
    // Without a buyer and with nothing received the owed amount stays empty.
    const auto roomOwed = RoomOweMoney(q.value(0).toString(), storedDecimal(q, "REAL_ROOM_SUM_MONEY"), paid, false);
    // An empty result is stored as null rather than 0, which keeps "nothing owed yet" apart from
    // "fully paid".
    const QVariant owed = roomOwed ? QVariant::fromValue(*roomOwed) : QVariant();
    const Decimal commissionOwed = OwedAmount(storedDecimal(q, "COMMISSION_MONEY"), storedDecimal(q, "COMMISSION_PAY_MONEY"));
    // The paid totals are read but not written back, so a payment booked by another workstation
    // stays as it is.
    runSql(kRoomDatabase,
           QStringLiteral("UPDATE KQ_ROOM_TABLE SET ROOM_OWE_MONEY = ?, COMMISSION_OWE_MONEY = ? WHERE ROOM_RECORD_ID = ?"),
           {owed, QVariant::fromValue(commissionOwed), id});
    // Set after both statements, so an exception in either leaves no room marked for the refresh.
    m_savedRoomId = id;
}

// Once the save went through, the row shows the kept totals as stored.
void TShowEditRoomForm::refreshKeptTotals()
{
    // Taken and cleared before the early returns, so that no id is left over for a later save. It
    // is empty when the finished write recomputed nothing, as after a status change.
    const QString id = m_savedRoomId;
    m_savedRoomId.clear();
    if (id.isEmpty() || !QyShow->active())
        return;
    // The row is looked up by its key, because the saved room need not be the current row any
    // more.
    const int row = QyShow->findRow(kRoomKey, {id});
    if (row < 0)
        return;
    QSqlQuery q = runSql(kRoomDatabase,
                         QStringLiteral("SELECT %1 FROM KQ_ROOM_TABLE WHERE ROOM_RECORD_ID = ?").arg(kKeptTotals.join(',')),
                         {id});
    if (!q.next())
        return;
    QHash<QString, QVariant> values;
    // The query selects the columns in the order of kKeptTotals, so result column i belongs to
    // name i; index 2, for example, is ROOM_OWE_MONEY in both.
    for (int i = 0; i < kKeptTotals.size(); ++i)
        values.insert(kKeptTotals[i], q.value(i));
    QyShow->setStoredValues(row, values);
}

// ---------------------------------------------------------------- sub-windows

void TShowEditRoomForm::openFromPicker(const QString &column)
{
    // Filled by moneyRights for the receipt and commission payment windows. The pertaining rooms,
    // facilities and commission due windows open under the card's own Rights instead.
    TUserRights rights;
    if (column == QLatin1String("REAL_PERTAIN_ROOM_MONEY")) {
        openAttached(0, kPertainRoomsKind, column, Rights);
    } else if (column == QLatin1String("REAL_PERTAIN_FACILITY_MONEY")) {
        openAttached(0, kPertainFacilitiesKind, column, Rights);
    } else if (column == QLatin1String("COMMISSION_MONEY")) {
        // The total comes back when the window closes: CommissionDueClosed stores it in
        // COMMISSION_MONEY.
        if (!roomEmpty())
            openWindow(0, kCommissionDueKind, roomRequest(Rights, false), true,
                       [this](QWidget *w) { CommissionDueClosed(w); });
    } else if (!roomEmpty() && moneyRights(kReceiptProgram, rights::ReceiptBrowseRefusal, rights)) {
        // ROOM_PAY_MONEY and ROOM_FIRST_PAY_MONEY both end up here and open the same receipts
        // window.
        const QString kind = column == QLatin1String("COMMISSION_PAY_MONEY") ? kCommissionPayKind : kReceiptsKind;
        openWindow(0, kind, roomRequest(rights, true), false);
    }
    // Reached on every branch, including when missing rights or an empty room kept a window from
    // opening.
    DS->UpdateButtonRights();
}

Dataset *TShowEditRoomForm::PlanRoomDataSet() const { return QyShow; }

void TShowEditRoomForm::CommissionDueClosed(QWidget *window)
{
    storeAttachedTotal(window, QStringLiteral("COMMISSION_MONEY"));
}

void TShowEditRoomForm::SpeedButton8Click(QObject *)
{
    TUserRights rights;
    // Without the seller right the click ends before a request is built.
    if (!moneyRights(kSellerProgram, kSellerRightMsg, rights))
        return;
    RoomWindowRequest r = roomRequest(rights, true);
    r.Money = {MoneyDecimals, MoneyRoundMode};
    // The commission window writes SELL_EMPLOYEE_MONEY through the card's row, so it needs the way
    // to this dataset. The card's own save leaves that column out and cannot overwrite it with an
    // older total.
    r.MasterDataSetPath = RoomDataSetPath();
    r.PrintFields = PrintFields;
    openWindow(8, kSellerMoneyKind, r, true);
}

} // namespace velmora

using velmora::TShowEditRoomForm;
VELMORA_REGISTER_KIND(velmora::kinds::ShowEditRoom, TShowEditRoomForm);
