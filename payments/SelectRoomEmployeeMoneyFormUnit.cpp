/*
 * Handles the salespeople's commission lines of one room in a single form class that serves both
 * as editor and as view-only twin, told apart by one flag. The constructor adds the room header,
 * hands a description of table, grid, editors and print to the base class, then connects the
 * amount editors to the recalculation. A typed sales amount or rate yields the commission, a typed
 * commission yields the rate, and either result goes into its dataset field. On showing, the
 * room's totals are set up before the lines are opened.
 */
#include "SelectRoomEmployeeMoneyFormUnit.h"
#include "PrintFieldLists.h"

#include "DBControls.h"
#include "DbError.h"
#include "KQDataSourceUnit.h"
#include "KQEditUnit.h"
#include "EditorFactory.h"
#include "KQFun.h"
#include "MoneyText.h"
#include "KQGlobalUnit.h"
#include "KQLEditUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "Prompt.h"
#include "RoomTotalsUnit.h"
#include "SelectEmployeeFormUnit.h"
#include "WindowKinds.h"
#include "WindowRegistry.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace velmora {

namespace {

const QString kTable = QStringLiteral("KQ_ROOM_SELL_EMPLOYEE_NAME_TABLE");
const QString kPayMoney = QStringLiteral("SELL_EMPLOYEE_PAY_MONEY");
const QString kRate = QStringLiteral("SELL_EMPLOYEE_RATE");
const QString kMoney = QStringLiteral("SELL_EMPLOYEE_MONEY");
constexpr int kPrintSlots = 68;     // the editor's print field list
constexpr int kViewPrintSlots = 66; // the view twin's

// The list: the seller, (the editor) the sales amount and rate, the commission, the note, the stamps.
TFieldsDataArray commissionColumns(bool v)
{
    // The sales amount column starts as a copy of this one, so both carry the @Sum footer, whose
    // text completePrint reads for the sums row.
    TFieldsData money{.FieldName = kMoney, .Caption = "销售佣金", .DataType = "N", .Width = 12, .Required = true,
                      .Footer = "@Sum", .DisplayFormat = kMoneyDisplayFormat, .EditFormat = "######.##"};
    TFieldsData payMoney = money;
    payMoney.FieldName = kPayMoney;
    payMoney.Caption = QStringLiteral("销售金额");
    if (G().AccountingMoneyFormat)
        for (TFieldsData *f : {&money, &payMoney}) {
            // Both columns must be changed before cols is built, because the list takes copies.
            f->MoneyCells = 1;
            f->MoneyCellCount = 11;
            f->Width = 21;
        }
    TFieldsDataArray cols{{.FieldName = "SELL_EMPLOYEE_NAME", .Caption = "销售人员", .DataType = "C", .Width = 10, .Required = true}};
    if (!v)
        cols += {payMoney, {.FieldName = kRate, .Caption = "佣金比例", .DataType = "N", .Width = 8, .Required = true}};
    cols += {money,
             {.FieldName = "NOTE", .Caption = "备注", .DataType = "C", .Width = 20},
             {.FieldName = "CREATE_NAME", .DataType = "C", .Width = 8},
             {.FieldName = "CREATE_DATE", .DataType = "D", .Width = 12},
             {.FieldName = "EDIT_NAME", .DataType = "C", .Width = 8},
             {.FieldName = "EDIT_DATE", .DataType = "D", .Width = 12},
             {.FieldName = "ROOM_RECORD_ID", .Caption = "ROOM_RECORD_ID", .DataType = "C", .Required = true,
              .Visible = false}};
    return cols;
}

} // namespace

QString TSelectRoomEmployeeMoneyForm::Commission(const QString &amount, const QString &rate, int decimals,
                                                 const QString &mode)
{
    const Decimal product = StrToMoney(amount) * StrToMoney(rate);
    // Dividing by 100 moves the point two places, so two more decimals keep the quotient exact
    // until the rounding: 123456.78 at 1.5 percent gives 185185.170, then 1851.85170.
    const Decimal commission = product.divided(Decimal(100), product.scale() + 2).value_or(Decimal());
    return RoundMoneyStr(decimals, mode, commission);
}

QString TSelectRoomEmployeeMoneyForm::CommissionRate(const QString &commission, const QString &amount)
{
    const Decimal c = StrToMoney(commission);
    // A zero commission gives no rate even when there is a sales amount; the caller then clears
    // the rate field.
    if (c.isZero())
        return QString();
    // Six places leave digits to spare for the rounding to two: 1500 on 100000 is 150000 / 100000,
    // a rate of 1.5 percent.
    const std::optional<Decimal> rate = (c * Decimal(100)).divided(StrToMoney(amount), 6);
    if (!rate)
        return QString(); // no sales amount: no rate to give
    return RoundMoneyStr(2, QString(), *rate);
}

// Both windows are built here. m_viewOnly has to be set before the body runs, because
// commissionDescription reads it, and describe must come before the connections, which use the
// editor pointers bound through Into.
TSelectRoomEmployeeMoneyForm::TSelectRoomEmployeeMoneyForm(QWidget *owner, bool viewOnly)
    : TRoomMoneyForm(owner, viewOnly ? QStringLiteral("ShowRoomEmployeeMoneyForm") : QStringLiteral("SelectRoomEmployeeMoneyForm"),
                     viewOnly ? QStringLiteral("房产销售人员销售佣金资料显示窗口") : QStringLiteral("房产销售人员销售佣金资料录入编辑窗口")),
      m_viewOnly(viewOnly)
{
    // Header: the room, its buyer and four of its amounts; the line's editors under it.
    addRoomHeader(true);
    AddRoomAmounts(1, {"REAL_ROOM_SUM_MONEY", "ROOM_FIRST_PAY_MONEY", "ROOM_PAY_MONEY", "ROOM_OWE_MONEY"});
    describe(commissionDescription());

    // What prints and exports with a line: the room's address and number.
    Query->addCalculatedField(QStringLiteral("ROOM_ADD"), FieldType::String, 120);
    Query->addCalculatedField(QStringLiteral("HOUSE_ADD"), FieldType::String, 120);
    Query->addCalculatedField(QStringLiteral("ROOM_ID"), FieldType::String, 40);
    // The values come from the room's dataset, not from the line, so the lines of a room share
    // them; ROOM_ADD joins address and number without a separator.
    Query->setHandler(DatasetEvent::CalcFields, [this](Dataset *) {
        const QString house = RowText(RoomDataSet, QStringLiteral("HOUSE_ADD"));
        const QString room = RowText(RoomDataSet, QStringLiteral("ROOM_ID"));
        Query->fieldByName(QStringLiteral("ROOM_ADD"))->setAsString(house + room);
        Query->fieldByName(QStringLiteral("HOUSE_ADD"))->setAsString(house);
        Query->fieldByName(QStringLiteral("ROOM_ID"))->setAsString(room);
    });

    // Only the editor the user types in recalculates: values the program writes do not.
    if (!viewOnly) {
        // Both factors are taken as editor text, so the result does not wait for a typed value to
        // reach its field. In the twin the amount and rate editors stay null, hence the condition
        // around these connections.
        connect(KQDBEdit_SELL_EMPLOYEE_PAY_MONEY, &QLineEdit::textEdited, this, [this](const QString &t) {
            guardControl(this, [&] { RecalcCommission(t, KQDBEdit_SELL_EMPLOYEE_RATE->text()); });
        });
        connect(KQDBEdit_SELL_EMPLOYEE_RATE, &QLineEdit::textEdited, this, [this](const QString &t) {
            guardControl(this, [&] { RecalcCommission(KQDBEdit_SELL_EMPLOYEE_PAY_MONEY->text(), t); });
        });
        // If the rate written here set off the commission again, rounding would spoil what was
        // typed: 1000 on 30000 gives 3.33 percent, and 3.33 percent of 30000 is only 999.
        connect(KQDBEdit_SELL_EMPLOYEE_MONEY, &QLineEdit::textEdited, this,
                [this](const QString &t) { guardControl(this, [&] { RecalcCommissionRate(t); }); });
    }

    // The bar: no search, no verification; the view twin only prints and closes.
    button_Ok->hide();
    StandardButtons.Ok = nullptr;
    if (viewOnly)
        ListOnly();
    ArrangeBar({button_add, button_edit, button_delete, button_save, button_cancel, Button_Print, button_close});
}

TWindowDescription TSelectRoomEmployeeMoneyForm::commissionDescription()
{
    const bool v = m_viewOnly;
    // The seller (the next editor after a pick), the amounts with their units, the note under them;
    // the view twin's two editors take the row's width between them.
    const int span = v ? 2 : 1;
    // The spans fill the four columns set in Across: seller, sales amount, rate and commission at
    // one each, or in the twin seller and commission at two each.
    QList<TEditorData> editors{{.FieldName = "SELL_EMPLOYEE_NAME", .Name = "KQDBComboEdit_SELL_EMPLOYEE_NAME",
                                .Button = Pick{.Choose = [this] { return PickEmployee(QStringLiteral("SELL_EMPLOYEE_NAME")); },
                                               .OnEnter = false},
                                .Span = span, .Into = Into(KQDBComboEdit_SELL_EMPLOYEE_NAME)}};
    if (!v)
        editors += QList<TEditorData>{
            {.FieldName = kPayMoney, .Name = "KQDBEdit_SELL_EMPLOYEE_PAY_MONEY", .Kind = TEditorKind::Amount,
             .MaxLength = 15, .Into = Into(KQDBEdit_SELL_EMPLOYEE_PAY_MONEY), .Unit = "元"},
            {.FieldName = kRate, .Name = "KQDBEdit_SELL_EMPLOYEE_RATE", .Kind = TEditorKind::Amount, .MaxLength = 3,
             .Into = Into(KQDBEdit_SELL_EMPLOYEE_RATE), .Unit = "%"}};
    editors.append({.FieldName = kMoney, .Name = "KQDBEdit_SELL_EMPLOYEE_MONEY", .Kind = TEditorKind::Amount,
                    .MaxLength = v ? 10 : 15, .Span = span, .Into = Into(KQDBEdit_SELL_EMPLOYEE_MONEY),
                    .Unit = v ? "" : "元"});
    // Spanning all four columns gives the note a row of its own.
    editors.append({.FieldName = "NOTE", .Name = "KQDBEdit_NOTE", .Span = 4, .Into = Into(KQDBEdit_NOTE)});

    // The order here has to match the cells of the sums row in completePrint: the editor's sums
    // sit in the fourth and fifth cells, the twin's in the second. HOUSE_ADD and ROOM_ID are
    // calculated fields from the constructor.
    TExcelFieldArray exported;
    if (v)
        exported = {{.FieldName = "SELL_EMPLOYEE_NAME", .Caption = "销售人员"},
                    {.FieldName = "SELL_EMPLOYEE_MONEY", .Caption = "销售佣金"},
                    {.FieldName = "NOTE", .Caption = "备注"}};
    else
        exported = {{.FieldName = "HOUSE_ADD", .Caption = "房产地址"},
                    {.FieldName = "ROOM_ID", .Caption = "房号"},
                    {.FieldName = "SELL_EMPLOYEE_NAME", .Caption = "销售人员"},
                    {.FieldName = "SELL_EMPLOYEE_PAY_MONEY", .Caption = "销售金额"},
                    {.FieldName = "SELL_EMPLOYEE_MONEY", .Caption = "销售佣金"},
                    {.FieldName = "NOTE", .Caption = "备注"}};
    // The view twin writes neither the sales amount nor the rate.
    QStringList written;
    if (v)
        written = QStringList{"MONEY_RECORD_ID", "ROOM_RECORD_ID", "SELL_EMPLOYEE_NAME", "SELL_EMPLOYEE_MONEY", "NOTE",
                              "EDIT_NAME", "EDIT_DATE", "CREATE_NAME", "CREATE_DATE"};
    // Both windows use the same layout form and print index, although their own names differ. The
    // record id gets E and this computer's ID as its prefix; it has no editor, so a duplicate
    // sends the focus to the seller.
    return {.Table = kTable,
            .Columns = written,
            .Fields = commissionColumns(v),
            .GridLayoutForm = "SelectRoomEmployeeMoneyForm",
            .GridLayoutTable = "SYS_ROOM_MONEY_QUERY_TABLE",
            .Unique = {{.Columns = {"MONEY_RECORD_ID"}, .Message = "纪录编号重复", .Focus = "SELL_EMPLOYEE_NAME"}},
            .Insert = {{.FieldName = "MONEY_RECORD_ID", .Kind = "T", .Prefix = QStringLiteral("E") + G().ComputerID,
                        .Length = 12}},
            .Editors = editors,
            .Across = 4,
            .Print = {.PrintIndex = "SelectRoomEmployeeMoneyForm",
                      .TemplateTable = "SYS_PRINT_MONEY_TABLE",
                      .TemplateKind = 2,
                      .ExportReportName = "房产销售人员销售佣金资料",
                      .ExportColumns = exported}};
}

void TSelectRoomEmployeeMoneyForm::FormShow()
{
    TRoomMoneyForm::FormShow();
    // Ties the lines in Query to the commission total in the room's dataset before the rows are
    // opened.
    KeepTotals(Query, {CommissionTotals(RoomDataSet)});
    OpenOwnedRows(kTable, QStringLiteral("SELL_EMPLOYEE_MONEY"));
}

void TSelectRoomEmployeeMoneyForm::RecalcCommission(const QString &amount, const QString &rate)
{
    // Typed text changes nothing while the dataset is not being edited.
    if (!Query->isEditing())
        return;
    Query->fieldByName(kMoney)->setAsString(Commission(amount, rate, MoneyDecimals, MoneyRoundMode));
}

void TSelectRoomEmployeeMoneyForm::RecalcCommissionRate(const QString &commission)
{
    // The twin has no sales amount editor, so going on would use a null pointer below.
    if (!Query->isEditing() || m_viewOnly)
        return;
    const QString amount = KQDBEdit_SELL_EMPLOYEE_PAY_MONEY->text();
    const QString rate = CommissionRate(commission, amount);
    Field *f = Query->fieldByName(kRate);
    // Clearing leaves the rate without a value, where a 0 would claim a rate nobody worked out.
    if (rate.isEmpty())
        f->clear();
    else
        f->setAsString(rate);
}

TPrintFieldsArray TSelectRoomEmployeeMoneyForm::PrintFieldList() const
{
    TPrintFieldsArray list;
    TColumnCaptions own;
    if (m_viewOnly)
        own = {{"ROOM_ADD", "房产位置"}, {"SELL_EMPLOYEE_NAME", "销售人员"}, {"SELL_EMPLOYEE_MONEY", "销售佣金"}, {"NOTE", "备注"}};
    else
        own = {{"ROOM_ADD", "房产位置"},           {"SELL_EMPLOYEE_NAME", "销售人员"}, {"SELL_EMPLOYEE_PAY_MONEY", "销售金额"},
               {"SELL_EMPLOYEE_RATE", "佣金比例"}, {"SELL_EMPLOYEE_MONEY", "销售佣金"}, {"NOTE", "备注"}};
    own << AuditPrintColumns(false);
    for (const auto &[field, caption] : own)
        list.append({.FieldName = field, .Caption = caption, .DataSet = m_viewOnly ? "M" : "D", .MasterList = false,
                     .DetailList = true});
    if (m_viewOnly)
        list.append(TPrintFields{}); // one empty slot before the room's fields
    const int slotCount = m_viewOnly ? kViewPrintSlots : kPrintSlots;
    // The limit counts what is already in the list. With four audit columns, for instance, the
    // editor has used 10 of its 68 slots and takes at most 58 room fields; the twin has used 9 of
    // 66, the empty slot included, and takes at most 57.
    for (int i = 0; i < FieldDescriptors.size() && list.size() < slotCount; ++i) {
        // Works on a copy, so FieldDescriptors keeps its own flags.
        TPrintFields f = FieldDescriptors[i];
        f.DetailList = false;
        list.append(f);
    }
    return list;
}

bool TSelectRoomEmployeeMoneyForm::completePrint(PrintRequest &p)
{
    // The base class fills in the request first, so that the values set below are the ones that
    // stand.
    TRoomMoneyForm::completePrint(p);
    p.DetailFields = PrintFieldList();
    p.MasterDataSetPath = MasterDataSetPath;
    // FieldName carries the title text itself here, not the name of a field.
    p.ExportTitle = {{.FieldName = RowText(RoomDataSet, QStringLiteral("HOUSE_ADD")) + RowText(RoomDataSet, QStringLiteral("ROOM_ID"))}};
    if (m_viewOnly)
        p.ExportSums = ExportSumsRow({QStringLiteral("合计:"), DBGrid->FooterText(kMoney)});
    else
        p.ExportSums = ExportSumsRow({QString(), QString(), QString(), DBGrid->FooterText(kPayMoney),
                                      DBGrid->FooterText(kMoney), QString(), QString()});
    return true;
}

} // namespace velmora

using velmora::TSelectRoomEmployeeMoneyForm;
using velmora::TShowRoomEmployeeMoneyForm;
// Each kind names a class of its own; the twin's differs only in the flag its constructor passes
// on.
VELMORA_REGISTER_KIND(velmora::kinds::SellerMoney, TSelectRoomEmployeeMoneyForm);
VELMORA_REGISTER_KIND(velmora::kinds::ShowSellerMoney, TShowRoomEmployeeMoneyForm);
