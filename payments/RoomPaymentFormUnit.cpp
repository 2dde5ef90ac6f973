/*
 * Shows and edits the payments of one room or one plan line, either receipts or agency fee
 * collections, with one form class for five registered windows. The flags given to the constructor
 * choose the table, the header amounts, the editors and the buttons; paymentDescription turns them
 * into the description the base classes work from. FormShow then needs the opener's datasets: it
 * sets the defaults of new rows, attaches the totals and opens the list. Edits, deletes and
 * verifications pass checks on the plan line or the stored status, and the header is shown again
 * after a save or delete.
 */
#include "RoomPaymentFormUnit.h"

#include "ByteWidth.h"
#include "DBControls.h"
#include "DbError.h"
#include "KQBasePopFormUnit.h"
#include "KQDataSourceUnit.h"
#include "KQEditUnit.h"
#include "EditorFactory.h"
#include "KQFun.h"
#include "MoneyText.h"
#include "KQGlobalUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "PrintFieldLists.h"
#include "Prompt.h"
#include "RoomNames.h"
#include "RoomTotalsUnit.h"
#include "WindowKinds.h"
#include "PaymentRequests.h"
#include "WindowOpener.h"
#include "WindowRegistry.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace velmora {

namespace {

const QString kUnverified = QStringLiteral("未审核");
const QString kPlanKey = QStringLiteral("CHARGE_OUGHT_ID");
const QString kPayId = QStringLiteral("PAY_RECORD_ID");
// Offered by the kind editor and by the search on the kind column, so a new kind added here
// reaches both.
const QStringList kPayKinds = {QStringLiteral("首付款"), QStringLiteral("按揭付款"), QStringLiteral("分期付款"),
                               QStringLiteral("一次性付款")};

} // namespace

// The steps depend on each other: describe() creates the editors that dateField() and moneyField()
// read, and makeBar() places the button that UseVerifyButton() has changed. Plan windows ask for
// no buyer label, because recordShown() puts the buyer into the room label.
TRoomPaymentForm::TRoomPaymentForm(QWidget *owner, const QString &formName, const QString &caption,
                                   TPaymentFlags flags)
    : TRoomMoneyForm(owner, formName, caption), m_flags(flags)
{
    // The header: the room (or plan line), then its amounts; the editors under it.
    addRoomHeader(!planWindow());
    if (planWindow())
        AddAmounts(1, {{QStringLiteral("CHARGE_LIMIT_DATE"), QStringLiteral("付款期限:")},
                       {QStringLiteral("CHARGE_SUM_MONEY"), QStringLiteral("应付金额:")},
                       {QStringLiteral("CHARGE_PAY_MONEY"), QStringLiteral("已付金额:")},
                       {QStringLiteral("CHARGE_OWE_MONEY"), QStringLiteral("未付金额:")}});
    else if (flags.Collections)
        AddAmounts(1, {{QStringLiteral("COMMISSION_MONEY"), QStringLiteral("代办金额:")},
                       {QStringLiteral("COMMISSION_PAY_MONEY"), QStringLiteral("已收代办费用:")},
                       {QStringLiteral("COMMISSION_OWE_MONEY"), QStringLiteral("未收代办费用:")}});
    else
        AddRoomAmounts(1, {"REAL_ROOM_SUM_MONEY", "ROOM_FIRST_PAY_MONEY", "ROOM_PAY_MONEY", "ROOM_OWE_MONEY"});
    describe(paymentDescription());

    // What prints with a payment: where the room is and whose it is.
    Query->addCalculatedField(QStringLiteral("ROOM_ADD"), FieldType::String, 160);
    // The text comes from the owner row, not from the payment, so it is the same in each row of
    // the list.
    Query->setHandler(DatasetEvent::CalcFields, [this](Dataset *) {
        Query->fieldByName(QStringLiteral("ROOM_ADD"))->setAsString(roomAdd());
    });
    UseVerifyButton();
    makeBar();

    // Row colours: an unverified payment, and in the room's list a receipt of a plan line.
    const bool roomColours = receiptsOfRoom();
    // The combined case has to be tested first, or an unverified receipt of a plan line would take
    // the plain unverified colour. Elsewhere than in the room's receipts `plan` stays null, which
    // leaves the status alone to decide. A verified payment outside a plan gets invalid colours,
    // so the grid paints it as usual.
    ColourRows([this, roomColours](int row) -> RowColours {
        const bool unverified = Query->fieldByName(QStringLiteral("STATUS"))->valueAt(row).toString().trimmed() == kUnverified;
        const Field *plan = roomColours ? Query->findField(kPlanKey) : nullptr;
        const bool ofPlan = plan && !plan->valueAt(row).toString().trimmed().isEmpty();
        if (unverified && ofPlan)
            return {Bgr(0x00FF97CB), Bgr(0x00FF97CB)};
        if (unverified)
            return {Bgr(0x00DCFFD0), Bgr(0x00DCFFD0)};
        if (ofPlan)
            return {Bgr(0x00FFCEE7), Bgr(0x00FF97CB)};
        return {};
    });

    // Just before a payment is deleted: verified meanwhile by another workstation?
    if (m_flags.Mode == TPaymentMode::Room)
        Query->setHandler(DatasetEvent::BeforeDelete, [this](Dataset *) {
            // Runs inside BeforeDelete, so the exception thrown on a verified payment stops the
            // delete before the row goes. The room and payment keys together find the stored row.
            RefuseIfVerified(table(), {kRoomKey, kPayId},
                             m_flags.Collections ? QStringLiteral("该记录的状态已经被其他用户修改成 已审核，不能删除该记录")
                                                 : QStringLiteral("该记录的状态已经被其他用户修改成 已审核，不能删除该付款记录"));
        });
}

namespace {

// The columns the two payment tables name apart.
struct PaymentColumns {
    // Filled by position in columnsOf, so a name added or moved here has to be added or moved in
    // both of its lists.
    QString Table, Date, Name, NameTable, Money, Bill;
};

PaymentColumns columnsOf(bool receipts)
{
    if (receipts)
        return {"KQ_ROOM_PAY_MONEY_TABLE", "PAY_ROOM_DATE", "PAY_ROOM_NAME", "KQ_PAY_ROOM_NAME_TABLE", "PAY_ROOM_MONEY",
                "PAY_ROOM_ID"};
    return {"KQ_ROOM_COMMISSION_PAY_MONEY_TABLE", "PAY_COMMISSION_DATE", "PAY_COMMISSION_NAME",
            "KQ_PAY_COMMISSION_NAME_TABLE", "PAY_COMMISSION_MONEY", "PAY_COMMISSION_ID"};
}

// The list: status, date, (receipts) kind, account, amount, bill, employee, note, stamps, keys.
TFieldsDataArray listColumns(const PaymentColumns &c, bool receipts)
{
    // Built ahead of the list because the accounting format changes it: the amount is then drawn
    // in 11 money cells and widened from 12 to 21. The list takes a copy, so the change has to
    // come first.
    TFieldsData amount{.FieldName = c.Money, .Caption = "付款金额", .DataType = "N", .Width = 12, .Required = true,
                       .FindKind = "T", .Footer = "@Sum", .DisplayFormat = kMoneyDisplayFormat, .EditFormat = "######.##"};
    if (G().AccountingMoneyFormat) {
        amount.MoneyCells = 1;
        amount.MoneyCellCount = 11;
        amount.Width = 21;
    }
    // The status must stay first, since printOf inserts the room right after it, and the order up
    // to the amount must match the sums row in completePrint.
    TFieldsDataArray cols{
        {.FieldName = "STATUS", .Caption = "状态", .DataType = "C", .Width = 8, .Required = true, .FindKind = "B",
         .FindField = "已审核;未审核", .Footer = "合计:"},
        {.FieldName = c.Date, .Caption = "付款日期", .DataType = "D", .Width = 12, .Required = true, .FindKind = "D",
         .Footer = "@Count"}};
    // This extra column moves the amount from the fourth place in collections to the fifth in
    // receipts, which is why completePrint builds two different sums rows.
    if (receipts)
        cols.append({.FieldName = "PAY_TYPE", .Caption = "付款类别", .DataType = "C", .Width = 12, .Required = true,
                     .FindKind = "B", .FindField = kPayKinds.join(QLatin1Char(';'))});
    // The two key columns are hidden but must stay in the list: adding a row writes the room key,
    // and the status checks look the stored payment up by both.
    return cols + TFieldsDataArray{
        {.FieldName = c.Name, .Caption = "帐款名称", .DataType = "C", .Width = 14, .FindKind = "DT"},
        amount,
        {.FieldName = c.Bill, .Caption = "票据编号", .DataType = "C", .Width = 12, .FindKind = "T"},
        {.FieldName = "PAY_EMPLOYEE_NAME", .Caption = "经办人员", .DataType = "C", .Width = 8, .FindKind = "DT"},
        {.FieldName = "NOTE", .Caption = "备注", .DataType = "C", .Width = 20, .FindKind = "T"}}
        + AuditFieldsData(true, 8, 12) + TFieldsDataArray{
        {.FieldName = "ROOM_RECORD_ID", .Caption = "ROOM_RECORD_ID", .DataType = "C", .Required = true, .Visible = false},
        {.FieldName = "PAY_RECORD_ID", .Caption = "纪录编号", .DataType = "C", .Required = true, .Visible = false}};
}

// What prints: the payment with its room, for single-table templates; the export: the list up to the note.
PrintRequest printOf(bool receipts, const TFieldsDataArray &cols)
{
    // Printed: the list up to the note with the room after the status, then the audit columns.
    const TColumnCaptions listed = ColumnsUpTo(cols, QStringLiteral("NOTE"));
    // The export keeps `listed` as it is; the room and the audit columns go into the copy, so they
    // reach the printed templates and not the export.
    TColumnCaptions printed = listed;
    printed.insert(1, {QStringLiteral("ROOM_ADD"), QStringLiteral("房产位置")});
    printed += AuditPrintColumns();
    return {.PrintIndex = receipts ? QStringLiteral("SelectRoomIntoMneyEdit") : QStringLiteral("SelectRoomCommissionPay"),
            .TemplateTable = receipts ? QStringLiteral("SYS_PRINT_MONEY_TABLE") : QStringLiteral("SYS_PRINT_COMMISSION_MONEY_TABLE"),
            .TemplateKind = 1,
            .MasterFields = ListedPrintFields(printed),
            .ExportColumns = ExportColumnsOf(listed)};
}

} // namespace

// Called from the constructor, after the base class has set the object name and before any dataset
// has been handed over, so nothing here may read the owner row. The button actions capture `this`
// and run later; the account picker copies `c`, because the local is gone by then.
TWindowDescription TRoomPaymentForm::paymentDescription()
{
    const bool receipts = !m_flags.Collections;
    const PaymentColumns c = columnsOf(receipts);
    // Receipts: date, kind, account and amount, then employee, bill and note; collections three to a row.
    QList<TEditorData> editors{
        {.FieldName = c.Date, .Name = "KQDBComboEdit_Date",
         .Button = Pick{.Choose = [this] { return pickPayDate(); }, .Glyph = gkDropDown, .EmptyOnly = true},
         .Into = Into(KQDBComboEdit_Date)}};
    if (receipts)
        editors.append({.FieldName = "PAY_TYPE", .Name = "KQDBComboBox_PAY_TYPE", .Kind = TEditorKind::ValueList,
                        .Items = kPayKinds, .Into = Into(KQDBComboBox_PAY_TYPE)});
    // Account and employee are read-only and filled through their pickers. The employee picker
    // does not open on entering the field, and the note takes two cells for receipts: 4 + 2 + 2
    // fills two rows of four, while the six collection editors fill two rows of three.
    editors += QList<TEditorData>{
        {.FieldName = c.Name, .Name = "KQDBComboEdit_Name",
         .Button = Pick{.Choose = [this, c] { return PickValue(c.Name, QStringLiteral("帐款名称"), c.NameTable); }},
         .ReadOnly = true, .Into = Into(KQDBComboEdit_Name)},
        {.FieldName = c.Money, .Name = "KQDBEdit_Money", .MaxLength = 10, .Into = Into(KQDBEdit_Money)},
        {.FieldName = "PAY_EMPLOYEE_NAME", .Name = "KQDBComboEdit_PAY_EMPLOYEE_NAME",
         .Button = Pick{.Choose = [this] { return SelectPayEmployeeName(); }, .OnEnter = false},
         .ReadOnly = true, .Into = Into(KQDBComboEdit_PAY_EMPLOYEE_NAME)},
        {.FieldName = c.Bill, .Name = "KQDBEdit_Bill", .Into = Into(KQDBEdit_Bill)},
        {.FieldName = "NOTE", .Name = "KQDBEdit_NOTE", .Span = receipts ? 2 : 1, .Into = Into(KQDBEdit_NOTE)}};
    const TFieldsDataArray cols = listColumns(c, receipts);
    PrintRequest print = printOf(receipts, cols);
    // The path is made from the object name, so the five windows each point the print at their own
    // query. Renaming a window changes this path too.
    print.MasterDataSetPath = QStringLiteral("M,") + objectName() + QStringLiteral(".Query");
    // A new payment starts as 未审核, the one status in which it may be edited, and gets an
    // R-prefixed record number that must be unique. Collections and receipts share the layout
    // table but keep their grid layouts under different form names.
    return {.Table = c.Table,
            .Fields = cols,
            .GridLayoutForm = receipts ? QStringLiteral("SelectRoomIntoMneyEditForm") : QStringLiteral("SelectRoomClientCommissionPay"),
            .GridLayoutTable = "SYS_SELECT_PAY_MONEY_TABLE",
            .Unique = {{.Columns = {kPayId}, .Message = "纪录编号重复"}},
            .Insert = {{.FieldName = "STATUS", .Kind = "A", .Value = kUnverified},
                       {.FieldName = kPayId, .Kind = "T", .Prefix = "R", .Length = 12}},
            .EditableStatus = {kUnverified},
            .Editors = editors,
            .Across = receipts ? 4 : 3,
            .Print = print};
}

// Windows of the two modes that don't edit lose their editing buttons here; those stay in the list
// below, where being hidden keeps them off the bar. The plan button exists in the room's receipts
// only, so other code must test Button_Plan for null.
void TRoomPaymentForm::makeBar()
{
    const bool edits = m_flags.Mode == TPaymentMode::Room || m_flags.Mode == TPaymentMode::PlanEdit;
    if (!edits)
        ListOnly();
    if (receiptsOfRoom()) {
        Button_Plan = KQBarButton(Panel2, "Button_Plan", QStringLiteral("房产付款计划"));
        Panel2->layout()->setSpacing(2); // nine buttons on the window's fixed width
        setClickHandler(Button_Plan, [this](QObject *) { openPlanLine(); });
        // Only while browsing, and once the plan-line view exists.
        connect(Query, &Dataset::stateChanged, Button_Plan, [this](DatasetState st) {
            Button_Plan->setEnabled(st == DatasetState::Browse && WindowRegistry::has(kinds::ShowPayPlan));
        });
    }
    // These buttons move the opener's plan line, not the payments listed here, so the opener's own
    // cursor moves with them.
    if (m_flags.Mode == TPaymentMode::PlanQuery) {
        button1_first = KQBarButton(Panel2, "button1_first", QStringLiteral("首条"));
        button1_prior = KQBarButton(Panel2, "button1_prior", QStringLiteral("前条"));
        button1_next = KQBarButton(Panel2, "button1_next", QStringLiteral("下条"));
        button1_last = KQBarButton(Panel2, "button1_last", QStringLiteral("末条"));
        const QList<QPair<QPushButton *, KQMove>> moves = {{button1_first, KQMove::First}, {button1_prior, KQMove::Prior},
                                                           {button1_next, KQMove::Next}, {button1_last, KQMove::Last}};
        for (const auto &m : moves)
            setClickHandler(m.first, [this, move = m.second](QObject *) { KQMoveRecord(PlanLineDataSet, move); });
    }
    QList<QPushButton *> bar = {button_add, button_edit, button_delete, button_save, button_cancel, button_Ok, Button_Print};
    if (Button_Plan)
        bar.append(Button_Plan);
    ArrangeBar(bar << button_close);
}

// Both names are taken from the bound editors, so the code below works for either payment table
// without asking which one it is. They need the editors, hence may be called only after describe()
// has run.
QString TRoomPaymentForm::dateField() const { return KQDBComboEdit_Date->dataField(); }
QString TRoomPaymentForm::moneyField() const { return static_cast<TKQDBEdit *>(KQDBEdit_Money)->dataField(); }

// The space is added even when the address or the buyer is empty, so a caller that shows the text
// trims it; with no owner row a single space is left.
QString TRoomPaymentForm::roomAdd() const
{
    Dataset *src = OwnerRows();
    return (RowText(src, QStringLiteral("ROOM_ADD")) + QLatin1Char(' ') + RowText(src, QStringLiteral("CLIENT_NAME")));
}

// Sends the header amounts, the list and the keys of new rows to the plan line in plan windows and
// to the room otherwise. The result is null once the opener's dataset is gone.
Dataset *TRoomPaymentForm::OwnerRows() const { return planWindow() ? PlanLineDataSet.data() : RoomDataSet.data(); }

// The base class comes first because it reads the server date used as the default below. The
// opener's request must have arrived by now, as the totals and the query work on its datasets.
void TRoomPaymentForm::FormShow()
{
    TRoomMoneyForm::FormShow();
    // A new payment is dated today, as the server says.
    Query->SetInsertData(description().Insert +
                         TInsertDataArray{{.FieldName = dateField(), .Kind = "A", .Value = G().ServerDate}});
    // The totals kept with every payment written here.
    if (m_flags.Collections)
        KeepTotals(Query, {AgencyFeeTotals(RoomDataSet)});
    else
        KeepTotals(Query, {ReceiptRoomTotals(RoomDataSet), ReceiptPlanLineTotals(PlanLineDataSet)});
    OpenOwnedRows(table(), m_flags.Collections ? QStringLiteral("PAY_COMMISSION_DATE,PAY_COMMISSION_ID")
                                               : QStringLiteral("PAY_ROOM_DATE,PAY_TYPE,PAY_ROOM_ID"));
    // Sets the starting state; from then on the stateChanged handler in makeBar disables the
    // button while a row is being edited.
    if (Button_Plan)
        Button_Plan->setEnabled(WindowRegistry::has(kinds::ShowPayPlan));
}

// The base class has just written the room alone into the label; plan windows have no separate
// buyer label, so the text is replaced by room and buyer together.
void TRoomPaymentForm::recordShown()
{
    TRoomMoneyForm::recordShown();
    if (planWindow())
        LabelRoomAdd->setText(roomAdd().trimmed());
}

// In the room's list a receipt with a plan line key may be changed from the plan windows only, so
// the click ends here before editing starts. Other windows skip the test.
void TRoomPaymentForm::button_editClick(QObject *sender)
{
    if (receiptsOfRoom() && !RowText(Query, kPlanKey).isEmpty()) {
        ShowPromptMsg(QStringLiteral("该付款记录是依据房产销售付款计划收取的,只能在房产销售付款计划窗口里修改该付款数据"));
        throw AbortError();
    }
    TRoomMoneyForm::button_editClick(sender);
}

// Follows the same plan line rule as editing. The header is filled again afterwards because the
// paid and owed amounts change with the deleted payment.
void TRoomPaymentForm::button_deleteClick(QObject *sender)
{
    if (receiptsOfRoom() && !RowText(Query, kPlanKey).isEmpty()) {
        ShowPromptMsg(QStringLiteral("该付款记录是依据房产销售付款计划收取的,只能在房产销售付款计划窗口里删除该付款记录"));
        throw AbortError();
    }
    TRoomMoneyForm::button_deleteClick(sender);
    recordShown();
}

void TRoomPaymentForm::button_saveClick(QObject *sender)
{
    Panel2->setFocus(); // the editor with the focus writes its text back first
    // Only a changed row is checked, since a new one has no stored status yet. The check comes
    // before the save, so a payment verified elsewhere in the meantime is not overwritten.
    if (Query->state() == DatasetState::Edit)
        RefuseIfVerified(table(), {kRoomKey, kPayId},
                         QStringLiteral("该记录的状态已经被其他用户修改成 已审核，不能保存您修改后的数据"));
    TRoomMoneyForm::button_saveClick(sender);
    recordShown();
}

// Replaces the base class's OK action altogether. The two editing modes insist that the stored
// status is still the one read; the two viewing modes pass no keys and skip that comparison.
void TRoomPaymentForm::button_OkClick(QObject *)
{
    const bool reRead = m_flags.Mode == TPaymentMode::Room || m_flags.Mode == TPaymentMode::PlanEdit;
    VerifyCurrent(table(), {kRoomKey, kPayId}, reRead);
}

// An empty result means no date was chosen and leaves the field alone. Editing is tested after the
// dialog, not before it, because the edit may have ended while the dialog was open.
bool TRoomPaymentForm::pickPayDate()
{
    const QString picked = SelectDateDialog(KQDBComboEdit_Date->text(), G().ServerDate);
    if (picked.isEmpty() || !Query->isEditing())
        return false;
    Query->fieldByName(dateField())->setAsString(picked);
    return true;
}

// The employee from the shared picker; the note next (past the bill).
bool TRoomPaymentForm::SelectPayEmployeeName()
{
    if (PickEmployee(QStringLiteral("PAY_EMPLOYEE_NAME")))
        KQDBEdit_NOTE->setFocus();
    return false; // the focus has moved
}

// Does nothing without a current receipt, and tells the user when the receipt has no plan line to
// show.
void TRoomPaymentForm::openPlanLine()
{
    if (!Query->active() || Query->isEmpty())
        return;
    if (RowText(Query, kPlanKey).isEmpty()) {
        ShowPromptMsg(QStringLiteral("该收款不是依据房产销售付款计划收取的"));
        return;
    }
    // The query itself is handed over, so the view finds the plan line through the receipt that is
    // current in this list.
    OpenWindow(kinds::ShowPayPlan, this,
               ReceiptPlanLineRequest{.RoomDataSet = RoomDataSet, .ReceiptDataSet = Query},
               {.LockedButton = Button_Plan, .Foreground = false});
}

// The base class's fields are set first, then the window's own. The sum is the text of the grid's
// footer, so the print shows the same total as the screen.
bool TRoomPaymentForm::completePrint(PrintRequest &p)
{
    TRoomMoneyForm::completePrint(p);
    const QString current = RowText(Query, QStringLiteral("ROOM_ADD"));
    p.ExportTitle = {{.FieldName = current}};
    const QString footer = DBGrid->FooterText(moneyField());
    if (m_flags.Collections) {
        p.ExportReportName = current + QStringLiteral("房产销售代办费用收费资料");
        // Two blanks, the caption and the sum put the total in the fourth column, where
        // collections have their amount.
        p.ExportSums = ExportSumsRow({QString(), QString(), QStringLiteral("合计:"), footer});
    } else {
        p.ExportReportName = planWindow() ? current + QStringLiteral("房产销售收款单据") : QStringLiteral("房产销售收款单据");
        // One blank more than for collections, because the payment kind moves the amount to the
        // fifth column.
        p.ExportSums = ExportSumsRow({QString(), QString(), QString(), QStringLiteral("合计:"), footer});
    }
    return true;
}

// ---------------------------------------------------------------- the windows

TSelectRoomIntoMneyEditForm::TSelectRoomIntoMneyEditForm(QWidget *owner)
    : TRoomPaymentForm(owner, QStringLiteral("SelectRoomIntoMneyEditForm"), QStringLiteral("房产销售付款数据录入编辑窗口"),
                       {})
{
}

// Plan line payments with the editing buttons; a verification here compares the stored status
// first.
TSelectOughtIntoMneyEditForm::TSelectOughtIntoMneyEditForm(QWidget *owner)
    : TRoomPaymentForm(owner, QStringLiteral("SelectOughtIntoMneyEditForm"),
                       QStringLiteral("房产销售付款计划的付款数据录入编辑窗口"), {.Mode = TPaymentMode::PlanEdit})
{
}

// The same plan line list without the editing buttons and without the buttons for moving between
// plan lines.
TSelectOughtIntoMneyShowForm::TSelectOughtIntoMneyShowForm(QWidget *owner)
    : TRoomPaymentForm(owner, QStringLiteral("SelectOughtIntoMneyShowForm"),
                       QStringLiteral("房产销售付款计划的付款数据显示窗口"), {.Mode = TPaymentMode::PlanShow})
{
}

// Shares its caption with the window above but adds the first, prior, next and last buttons; the
// object name keeps the two apart.
TSelectOughtIntoMneyForm::TSelectOughtIntoMneyForm(QWidget *owner)
    : TRoomPaymentForm(owner, QStringLiteral("SelectOughtIntoMneyForm"), QStringLiteral("房产销售付款计划的付款数据显示窗口"),
                       {.Mode = TPaymentMode::PlanQuery})
{
}

// The one window with Collections set, which switches table, editors, header amounts, totals and
// print to the agency fee.
TSelectRoomClientCommissionPayMoneyForm::TSelectRoomClientCommissionPayMoneyForm(QWidget *owner)
    : TRoomPaymentForm(owner, QStringLiteral("SelectRoomClientCommissionPayMoneyForm"),
                       QStringLiteral("房产代办费用录入编辑窗口"), {.Collections = true})
{
}

} // namespace velmora

using velmora::TSelectOughtIntoMneyEditForm;
using velmora::TSelectOughtIntoMneyForm;
using velmora::TSelectOughtIntoMneyShowForm;
using velmora::TSelectRoomClientCommissionPayMoneyForm;
using velmora::TSelectRoomIntoMneyEditForm;
// Ties each window kind to its class, so that openers name a kind and need not know the class. The
// using lines above let the macro take the class names unqualified outside the namespace.
VELMORA_REGISTER_KIND(velmora::kinds::Receipts, TSelectRoomIntoMneyEditForm);
VELMORA_REGISTER_KIND(velmora::kinds::PlanReceiptsEdit, TSelectOughtIntoMneyEditForm);
VELMORA_REGISTER_KIND(velmora::kinds::PlanReceiptsShow, TSelectOughtIntoMneyShowForm);
VELMORA_REGISTER_KIND(velmora::kinds::PlanReceipts, TSelectOughtIntoMneyForm);
VELMORA_REGISTER_KIND(velmora::kinds::CommissionPay, TSelectRoomClientCommissionPayMoneyForm);
