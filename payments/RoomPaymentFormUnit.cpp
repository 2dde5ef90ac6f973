#include "RoomPaymentFormUnit.h"

#include "ByteWidth.h"
#include "DBControls.h"
#include "DbError.h"
#include "KQBasePopFormUnit.h"
#include "KQDataSourceUnit.h"
#include "KQEditUnit.h"
#include "KQEditorFactory.h"
#include "KQFun.h"
#include "KQFunMoney.h"
#include "KQGlobalUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "Prompt.h"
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
const QString kRoomKey = QStringLiteral("ROOM_RECORD_ID");
const QString kPlanKey = QStringLiteral("CHARGE_OUGHT_ID");
const QString kPayId = QStringLiteral("PAY_RECORD_ID");
const QString kLayoutTable = QStringLiteral("SYS_SELECT_PAY_MONEY_TABLE");
const QStringList kPayKinds = {QStringLiteral("首付款"), QStringLiteral("按揭付款"), QStringLiteral("分期付款"),
                               QStringLiteral("一次性付款")};

QString q(const char *s) { return QString::fromUtf8(s); }

} // namespace

const TPaymentMember kReceipts{.table = "KQ_ROOM_PAY_MONEY_TABLE",
                               .dateField = "PAY_ROOM_DATE",
                               .nameField = "PAY_ROOM_NAME",
                               .nameTable = "KQ_PAY_ROOM_NAME_TABLE",
                               .moneyField = "PAY_ROOM_MONEY",
                               .billField = "PAY_ROOM_ID",
                               .layoutName = "SelectRoomIntoMneyEditForm",
                               .payKinds = true};
const TPaymentMember kCollections{.table = "KQ_ROOM_COMMISSION_PAY_MONEY_TABLE",
                                  .dateField = "PAY_COMMISSION_DATE",
                                  .nameField = "PAY_COMMISSION_NAME",
                                  .nameTable = "KQ_PAY_COMMISSION_NAME_TABLE",
                                  .moneyField = "PAY_COMMISSION_MONEY",
                                  .billField = "PAY_COMMISSION_ID",
                                  .layoutName = "SelectRoomClientCommissionPay",
                                  .payKinds = false};

TRoomPaymentForm::TRoomPaymentForm(QWidget *owner, const TPaymentMember &member, TPaymentMode mode,
                                   const QString &formName, const QString &caption)
    : TRoomMoneyForm(owner, formName, caption), m_member(member), m_mode(mode)
{
    const QString table = field(member.table);
    const QString money = field(member.moneyField);

    TFieldsData amount{.FieldName = money, .Caption = "付款金额", .DataType = "N", .Width = 12, .Required = true,
                       .FindKind = "T", .Footer = "@Sum"};
    if (G().AccountingMoneyFormat) {
        amount.MoneyCells = 1;
        amount.MoneyCellCount = 11;
        amount.Width = 21;
    }
    TFieldsDataArray cols{
        {.FieldName = "STATUS", .Caption = "状态", .DataType = "C", .Width = 8, .Required = true, .FindKind = "B",
         .FindField = "已审核;未审核", .Footer = "合计:"},
        {.FieldName = field(member.dateField), .Caption = "付款日期", .DataType = "D", .Width = 12, .Required = true,
         .FindKind = "D", .Footer = "@Count"},
    };
    if (member.payKinds)
        cols.append({.FieldName = "PAY_TYPE", .Caption = "付款类别", .DataType = "C", .Width = 12, .Required = true,
                     .FindKind = "B", .FindField = kPayKinds.join(QLatin1Char(';'))});
    cols.append({.FieldName = field(member.nameField), .Caption = "帐款名称", .DataType = "C", .Width = 14, .FindKind = "DT"});
    cols.append(amount);
    cols.append({.FieldName = field(member.billField), .Caption = "票据编号", .DataType = "C", .Width = 12, .FindKind = "T"});
    for (const TFieldsData &c : TFieldsDataArray{
             {.FieldName = "PAY_EMPLOYEE_NAME", .Caption = "经办人员", .DataType = "C", .Width = 8, .FindKind = "DT"},
             {.FieldName = "NOTE", .Caption = "备注", .DataType = "C", .Width = 20, .FindKind = "T"},
             {.FieldName = "VERIFY_NAME", .Caption = "审核人员", .DataType = "C", .Width = 8, .FindKind = "T"},
             {.FieldName = "VERIFY_DATE", .Caption = "审核日期", .DataType = "D", .Width = 12, .FindKind = "D"},
             {.FieldName = "CREATE_NAME", .Caption = "建档人员", .DataType = "C", .Width = 8, .FindKind = "T"},
             {.FieldName = "CREATE_DATE", .Caption = "建档日期", .DataType = "D", .Width = 12, .FindKind = "D"},
             {.FieldName = "EDIT_NAME", .Caption = "修改人员", .DataType = "C", .Width = 8, .FindKind = "T"},
             {.FieldName = "EDIT_DATE", .Caption = "修改日期", .DataType = "D", .Width = 12, .FindKind = "D"},
             {.FieldName = "ROOM_RECORD_ID", .Caption = "ROOM_RECORD_ID", .DataType = "C", .Required = true, .Visible = false},
             {.FieldName = "PAY_RECORD_ID", .Caption = "纪录编号", .DataType = "C", .Required = true, .Visible = false},
         })
        cols.append(c);
    m_fields = MakeFieldsData(cols);

    Query->UseTable(table, UpdateSQL1);
    Query->SetFieldsData(m_fields);
    DBGrid->SetFieldsData(m_fields);
    Query->SetCheckData({{.SQLPrefix = QStringLiteral("SELECT PAY_RECORD_ID FROM ") + table + QStringLiteral(" WHERE "),
                          .Keys = {{{.FieldName = "PAY_RECORD_ID", .KeyName = "PAY_RECORD_ID", .DataType = "C"}}},
                          .FocusField = "PAY_RECORD_ID",
                          .Message = "纪录编号重复",
                          .Unique = true}});
    Query->ActiveStatus = true;
    Query->setStatusEditValue(kUnverified);
    DBGrid->FormName = field(member.layoutName);
    DBGrid->TableName = kLayoutTable;

    // What prints with a payment: where the room is and whose it is.
    Query->addCalculatedField(QStringLiteral("ROOM_ADD"), FieldType::String, 160);
    Query->setHandler(DatasetEvent::CalcFields, [this](Dataset *) {
        Query->fieldByName(QStringLiteral("ROOM_ADD"))->setAsString(roomAdd());
    });
    Query->setHandler(DatasetEvent::AfterOpen, [this](Dataset *) {
        ArrangeFields();
        if (Field *f = Query->findField(field(m_member.moneyField))) {
            f->setDisplayFormat(kMoneyDisplayFormat);
            f->setEditFormat(QStringLiteral("######.##"));
        }
    });

    // The header: the room (or plan line), then its amounts.
    addHeader(0, 0, QStringLiteral("房产名称:"), QStringLiteral("LabelRoomAdd"), 2);
    if (!planWindow())
        addHeader(0, 2, QStringLiteral("客户名称:"), QStringLiteral("LabelClientName"), 2);
    QList<QPair<QString, QString>> amounts;
    if (planWindow())
        amounts = {{QStringLiteral("CHARGE_LIMIT_DATE"), QStringLiteral("付款期限:")},
                   {QStringLiteral("CHARGE_SUM_MONEY"), QStringLiteral("应付金额:")},
                   {QStringLiteral("CHARGE_PAY_MONEY"), QStringLiteral("已付金额:")},
                   {QStringLiteral("CHARGE_OWE_MONEY"), QStringLiteral("未付金额:")}};
    else if (member.payKinds)
        for (const char *c : {"REAL_ROOM_SUM_MONEY", "ROOM_FIRST_PAY_MONEY", "ROOM_PAY_MONEY", "ROOM_OWE_MONEY"})
            amounts.append({q(c), RoomCaption(q(c)) + QLatin1Char(':')});
    else
        amounts = {{QStringLiteral("COMMISSION_MONEY"), QStringLiteral("代办金额:")},
                   {QStringLiteral("COMMISSION_PAY_MONEY"), QStringLiteral("已收代办费用:")},
                   {QStringLiteral("COMMISSION_OWE_MONEY"), QStringLiteral("未收代办费用:")}};
    AddAmounts(1, amounts);

    makeEditors();
    UseVerifyButton();
    setClickHandler(Button_Print, [this](QObject *) { PrintPayMoneyBill(); });

    // The bar: what the window offers.
    const bool edits = m_mode == TPaymentMode::Room || m_mode == TPaymentMode::PlanEdit;
    if (!edits) {
        for (QPushButton *b : {button_add, button_edit, button_delete, button_save, button_cancel})
            b->hide();
        StandardButtons.Add = StandardButtons.Edit = StandardButtons.Delete = nullptr;
        StandardButtons.Save = StandardButtons.Cancel = nullptr;
    }
    auto *bar = static_cast<QHBoxLayout *>(Panel2->layout());
    if (receiptsOfRoom()) {
        Button_Plan = KQBarButton(Panel2, "Button_Plan", QStringLiteral("房产付款计划"));
        bar->setSpacing(2); // nine buttons on the window's fixed width
        setClickHandler(Button_Plan, [this](QObject *) { openPlanLine(); });
        // Only while browsing, and once the plan-line view exists.
        connect(Query, &Dataset::stateChanged, Button_Plan, [this](DatasetState st) {
            Button_Plan->setEnabled(st == DatasetState::Browse &&
                                    WindowRegistry::has(kinds::ShowPayPlan));
        });
    }
    if (m_mode == TPaymentMode::PlanQuery) {
        button1_first = KQBarButton(Panel2, "button1_first", QStringLiteral("首条"));
        button1_prior = KQBarButton(Panel2, "button1_prior", QStringLiteral("前条"));
        button1_next = KQBarButton(Panel2, "button1_next", QStringLiteral("下条"));
        button1_last = KQBarButton(Panel2, "button1_last", QStringLiteral("末条"));
        const QList<QPair<QPushButton *, KQMove>> moves = {{button1_first, KQMove::First}, {button1_prior, KQMove::Prior},
                                                           {button1_next, KQMove::Next}, {button1_last, KQMove::Last}};
        for (const auto &m : moves)
            setClickHandler(m.first, [this, move = m.second](QObject *) { KQMoveRecord(PlanLineDataSet, move); });
    }
    for (QPushButton *b : {button_add, button_edit, button_delete, button_save, button_cancel, button_Ok, Button_Print})
        bar->addWidget(b);
    if (Button_Plan)
        bar->addWidget(Button_Plan);
    bar->addWidget(button_close);

    // Row colours: an unverified payment, and in the room's list a receipt of a plan line.
    const bool roomColours = receiptsOfRoom();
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
    if (m_mode == TPaymentMode::Room)
        Query->setHandler(DatasetEvent::BeforeDelete, [this](Dataset *) {
            RefuseIfVerified(field(m_member.table), {kRoomKey, kPayId},
                             m_member.payKinds ? QStringLiteral("该记录的状态已经被其他用户修改成 已审核，不能删除该付款记录")
                                               : QStringLiteral("该记录的状态已经被其他用户修改成 已审核，不能删除该记录"));
        });
}

void TRoomPaymentForm::makeEditors()
{
    TKQEditorFactory factory(DS, field(m_member.table), m_fields);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);
    header()->addLayout(grid, 2, 0, 1, 8);

    KQDBComboEdit_Date = factory.makeEditor({.FieldName = field(m_member.dateField), .Name = "KQDBComboEdit_Date",
                                             .Kind = TEditorKind::Date},
                                            Panel3);
    auto *date = static_cast<TKQDBComboEdit *>(KQDBComboEdit_Date);
    if (m_member.payKinds)
        KQDBComboBox_PAY_TYPE = static_cast<TKQDBComboBox *>(factory.makeEditor(
            {.FieldName = "PAY_TYPE", .Name = "KQDBComboBox_PAY_TYPE", .Kind = TEditorKind::ValueList, .Items = kPayKinds},
            Panel3));
    KQDBComboEdit_Name = MakePickEditor(QStringLiteral("KQDBComboEdit_Name"), field(m_member.nameField), true);
    KQDBEdit_Money = factory.makeEditor({.FieldName = field(m_member.moneyField), .Name = "KQDBEdit_Money"}, Panel3);
    if (auto *e = qobject_cast<QLineEdit *>(KQDBEdit_Money))
        e->setMaxLength(10);
    KQDBComboEdit_PAY_EMPLOYEE_NAME =
        MakePickEditor(QStringLiteral("KQDBComboEdit_PAY_EMPLOYEE_NAME"), QStringLiteral("PAY_EMPLOYEE_NAME"), true);
    KQDBEdit_Bill = factory.makeEditor({.FieldName = field(m_member.billField), .Name = "KQDBEdit_Bill"}, Panel3);
    KQDBEdit_NOTE = factory.makeEditor({.FieldName = "NOTE", .Name = "KQDBEdit_NOTE"}, Panel3);
    Query->ActiveControl = KQDBComboEdit_Date->objectName();

    QList<QPair<QString, QWidget *>> row1 = {{field(m_member.dateField), KQDBComboEdit_Date}};
    if (KQDBComboBox_PAY_TYPE)
        row1.append({QStringLiteral("PAY_TYPE"), KQDBComboBox_PAY_TYPE});
    row1.append({field(m_member.nameField), KQDBComboEdit_Name});
    row1.append({field(m_member.moneyField), KQDBEdit_Money});
    const QList<QPair<QString, QWidget *>> row2 = {{QStringLiteral("PAY_EMPLOYEE_NAME"), KQDBComboEdit_PAY_EMPLOYEE_NAME},
                                                   {field(m_member.billField), KQDBEdit_Bill},
                                                   {QStringLiteral("NOTE"), KQDBEdit_NOTE}};
    auto place = [&](const QList<QPair<QString, QWidget *>> &editors, int r) {
        for (int i = 0; i < editors.size(); ++i) {
            QLabel *l = factory.makeLabel({.FieldName = editors[i].first, .Name = editors[i].second->objectName()}, Panel3);
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->addWidget(l, r, i * 2);
            const int span = (r == 1 && i == editors.size() - 1) ? 8 - i * 2 - 1 : 1;
            grid->addWidget(editors[i].second, r, i * 2 + 1, 1, span);
        }
    };
    place(row1, 0);
    place(row2, 1);
    for (int c = 1; c < 8; c += 2)
        grid->setColumnStretch(c, 1);

    // Date: the dialog by the button, or by Enter on a text that is no date.
    connect(date, &TKQCustomComboEdit::OnButtonClick, this, [this, date] {
        if (Query->isEditing())
            FocusNext(date);
    });
    date->OnSelect = [this, date](bool &keepFocus) {
        if (!Query->isEditing() || CheckDateText(date->text().trimmed(), QStringLiteral("错误的日期格式")))
            return;
        const QString picked = SelectDateDialog(date->text(), G().ServerDate);
        if (picked.isEmpty()) {
            keepFocus = true;
            return;
        }
        guardControl(date, [&] { Query->fieldByName(field(m_member.dateField))->setAsString(picked); });
    };
    // Account name from its value list.
    connect(KQDBComboEdit_Name, &TKQCustomComboEdit::OnButtonClick, this, [this] {
        guardControl(this, [this] {
            if (PickValue(field(m_member.nameField), QStringLiteral("帐款名称"), field(m_member.nameTable)))
                FocusNext(KQDBComboEdit_Name);
        });
    });
    KQDBComboEdit_Name->OnSelect = [this](bool &keepFocus) {
        if (!Query->isEditing())
            return;
        keepFocus = !PickValue(field(m_member.nameField), QStringLiteral("帐款名称"), field(m_member.nameTable));
    };
    // The employee from the shared picker; the note next.
    connect(KQDBComboEdit_PAY_EMPLOYEE_NAME, &TKQCustomComboEdit::OnButtonClick, this,
            [this] { guardControl(this, [this] { SelectPayEmployeeName(); }); });
}

QString TRoomPaymentForm::roomAdd() const
{
    Dataset *src = OwnerRows();
    return (RowText(src, QStringLiteral("ROOM_ADD")) + QLatin1Char(' ') + RowText(src, QStringLiteral("CLIENT_NAME")));
}

Dataset *TRoomPaymentForm::OwnerRows() const { return planWindow() ? PlanLineDataSet.data() : RoomDataSet.data(); }

void TRoomPaymentForm::FormShow()
{
    TRoomMoneyForm::FormShow();
    Query->SetInsertData({
        {.FieldName = field(m_member.dateField), .Kind = "A", .Value = G().ServerDate},
        {.FieldName = "STATUS", .Kind = "A", .Value = kUnverified},
        {.FieldName = "PAY_RECORD_ID", .Kind = "T", .Prefix = "R", .Length = 12},
    });
    // The totals kept with every payment written here.
    if (m_member.payKinds)
        KeepTotals(Query, {ReceiptRoomTotals(RoomDataSet), ReceiptPlanLineTotals(PlanLineDataSet)});
    else
        KeepTotals(Query, {AgencyFeeTotals(RoomDataSet)});

    auto *roomLabel = findChild<QLabel *>(QStringLiteral("LabelRoomAdd"));
    if (planWindow()) {
        roomLabel->setText(roomAdd().trimmed());
    } else {
        roomLabel->setText(RowText(RoomDataSet, QStringLiteral("ROOM_ADD")));
        findChild<QLabel *>(QStringLiteral("LabelClientName"))->setText(RowText(RoomDataSet, QStringLiteral("CLIENT_NAME")));
    }
    ShowTotals();

    OpenOwnedRows(field(m_member.table), m_member.payKinds ? QStringLiteral("PAY_ROOM_DATE,PAY_TYPE,PAY_ROOM_ID")
                                                          : QStringLiteral("PAY_COMMISSION_DATE,PAY_COMMISSION_ID"));
    if (Button_Plan)
        Button_Plan->setEnabled(WindowRegistry::has(kinds::ShowPayPlan));
}

void TRoomPaymentForm::ShowTotals() { ShowAmounts(); }

void TRoomPaymentForm::button_editClick(QObject *sender)
{
    if (receiptsOfRoom() && !RowText(Query, kPlanKey).isEmpty()) {
        ShowPromptMsg(QStringLiteral("该付款记录是依据房产销售付款计划收取的,只能在房产销售付款计划窗口里修改该付款数据"));
        throw AbortError();
    }
    TRoomMoneyForm::button_editClick(sender);
}

void TRoomPaymentForm::button_deleteClick(QObject *sender)
{
    if (receiptsOfRoom() && !RowText(Query, kPlanKey).isEmpty()) {
        ShowPromptMsg(QStringLiteral("该付款记录是依据房产销售付款计划收取的,只能在房产销售付款计划窗口里删除该付款记录"));
        throw AbortError();
    }
    TRoomMoneyForm::button_deleteClick(sender);
    ShowTotals();
}

void TRoomPaymentForm::button_saveClick(QObject *sender)
{
    Panel2->setFocus(); // the editor with the focus writes its text back first
    if (Query->state() == DatasetState::Edit)
        RefuseIfVerified(field(m_member.table), {kRoomKey, kPayId},
                         QStringLiteral("该记录的状态已经被其他用户修改成 已审核，不能保存您修改后的数据"));
    TRoomMoneyForm::button_saveClick(sender);
    ShowTotals();
}

void TRoomPaymentForm::button_OkClick(QObject *)
{
    const bool reRead = m_mode == TPaymentMode::Room || m_mode == TPaymentMode::PlanEdit;
    VerifyCurrent(field(m_member.table), {kRoomKey, kPayId}, reRead);
}

bool TRoomPaymentForm::SelectPayEmployeeName()
{
    if (!Query->isEditing())
        return false;
    if (PickEmployee(QStringLiteral("PAY_EMPLOYEE_NAME")))
        KQDBEdit_NOTE->setFocus();
    return true;
}

void TRoomPaymentForm::openPlanLine()
{
    if (!Query->active() || Query->isEmpty())
        return;
    if (RowText(Query, kPlanKey).isEmpty()) {
        ShowPromptMsg(QStringLiteral("该收款不是依据房产销售付款计划收取的"));
        return;
    }
    OpenWindow(kinds::ShowPayPlan, this,
               ReceiptPlanLineRequest{.RoomDataSet = RoomDataSet, .ReceiptDataSet = Query},
               {.LockedButton = Button_Plan, .Foreground = false});
}

void TRoomPaymentForm::PrintPayMoneyBill()
{
    PrintRequest p;
    const bool receipts = m_member.payKinds;
    const QString current = RowText(Query, QStringLiteral("ROOM_ADD"));
    QList<QPair<const char *, const char *>> fields = {{"STATUS", "状态"}, {"ROOM_ADD", "房产位置"},
                                                       {m_member.dateField, "付款日期"}};
    if (receipts)
        fields.append(qMakePair("PAY_TYPE", "付款类别"));
    fields += {{m_member.nameField, "帐款名称"}, {m_member.moneyField, "付款金额"}, {m_member.billField, "票据编号"},
               {"PAY_EMPLOYEE_NAME", "经办人员"}, {"NOTE", "备注"}, {"VERIFY_DATE", "审核日期"}, {"VERIFY_NAME", "审核人员"},
               {"CREATE_DATE", "建档日期"}, {"CREATE_NAME", "建档人员"}, {"EDIT_DATE", "修改日期"}, {"EDIT_NAME", "修改人员"}};
    for (const auto &f : fields)
        p.MasterFields.append({.FieldName = q(f.first), .Caption = q(f.second), .DataSet = "M", .MasterList = true,
                               .DetailList = true});
    p.TemplateKind = 1;
    p.MasterDataSetPath = QStringLiteral("M,") + objectName() + QStringLiteral(".Query");
    for (const auto &f : fields.mid(0, 1) + fields.mid(2, receipts ? 7 : 6))
        p.ExportColumns.append(TExcelFieldName{.FieldName = q(f.first), .Caption = q(f.second)});
    p.ExportTitle = {{.FieldName = current}};
    const QString footer = DBGrid->FooterText(field(m_member.moneyField));
    if (receipts) {
        p.PrintIndex = QStringLiteral("SelectRoomIntoMneyEdit");
        p.TemplateTable = QStringLiteral("SYS_PRINT_MONEY_TABLE");
        p.BookmarkDataSet = Query;
        p.ExportReportName = planWindow() ? current + QStringLiteral("房产销售收款单据") : QStringLiteral("房产销售收款单据");
        p.ExportSums = ExportSumsRow({QString(), QString(), QString(), QStringLiteral("合计:"), footer});
    } else {
        p.PrintIndex = QStringLiteral("SelectRoomCommissionPay");
        p.TemplateTable = QStringLiteral("SYS_PRINT_COMMISSION_MONEY_TABLE");
        p.ExportReportName = current + QStringLiteral("房产销售代办费用收费资料");
        p.ExportSums = ExportSumsRow({QString(), QString(), QStringLiteral("合计:"), footer});
    }
    PrintMoney(p);
}

// ---------------------------------------------------------------- the windows

TSelectRoomIntoMneyEditForm::TSelectRoomIntoMneyEditForm(QWidget *owner)
    : TRoomPaymentForm(owner, kReceipts, TPaymentMode::Room, QStringLiteral("SelectRoomIntoMneyEditForm"),
                       QStringLiteral("房产销售付款数据录入编辑窗口"))
{
}

TSelectOughtIntoMneyEditForm::TSelectOughtIntoMneyEditForm(QWidget *owner)
    : TRoomPaymentForm(owner, kReceipts, TPaymentMode::PlanEdit, QStringLiteral("SelectOughtIntoMneyEditForm"),
                       QStringLiteral("房产销售付款计划的付款数据录入编辑窗口"))
{
}

TSelectOughtIntoMneyShowForm::TSelectOughtIntoMneyShowForm(QWidget *owner)
    : TRoomPaymentForm(owner, kReceipts, TPaymentMode::PlanShow, QStringLiteral("SelectOughtIntoMneyShowForm"),
                       QStringLiteral("房产销售付款计划的付款数据显示窗口"))
{
}

TSelectOughtIntoMneyForm::TSelectOughtIntoMneyForm(QWidget *owner)
    : TRoomPaymentForm(owner, kReceipts, TPaymentMode::PlanQuery, QStringLiteral("SelectOughtIntoMneyForm"),
                       QStringLiteral("房产销售付款计划的付款数据显示窗口"))
{
}

TSelectRoomClientCommissionPayMoneyForm::TSelectRoomClientCommissionPayMoneyForm(QWidget *owner)
    : TRoomPaymentForm(owner, kCollections, TPaymentMode::Room, QStringLiteral("SelectRoomClientCommissionPayMoneyForm"),
                       QStringLiteral("房产代办费用录入编辑窗口"))
{
}

} // namespace velmora

using velmora::TSelectOughtIntoMneyEditForm;
using velmora::TSelectOughtIntoMneyForm;
using velmora::TSelectOughtIntoMneyShowForm;
using velmora::TSelectRoomClientCommissionPayMoneyForm;
using velmora::TSelectRoomIntoMneyEditForm;
VELMORA_REGISTER_KIND(velmora::kinds::Receipts, TSelectRoomIntoMneyEditForm);
VELMORA_REGISTER_KIND(velmora::kinds::PlanReceiptsEdit, TSelectOughtIntoMneyEditForm);
VELMORA_REGISTER_KIND(velmora::kinds::PlanReceiptsShow, TSelectOughtIntoMneyShowForm);
VELMORA_REGISTER_KIND(velmora::kinds::PlanReceipts, TSelectOughtIntoMneyForm);
VELMORA_REGISTER_KIND(velmora::kinds::CommissionPay, TSelectRoomClientCommissionPayMoneyForm);
