/*
 * Builds the window for a room's agency fees: a fee grid with editors for name, amount and note,
 * where lines start unverified and are checked again before a change or deletion goes through. The
 * constructor describes columns, editors and printing to the base form and installs the dataset
 * handlers; showing the window then hooks up the totals and opens the rows. Saving, verifying and
 * deleting address a line by the same table and key constants. Title, calculated address and
 * export all read the room's dataset, so they follow the room it stands on.
 */
#include "SelectRoomClientCommissionFormUnit.h"
#include "PrintFieldLists.h"

#include "ByteWidth.h"
#include "DBControls.h"
#include "DbError.h"
#include "KQDataSourceUnit.h"
#include "KQEditUnit.h"
#include "EditorFactory.h"
#include "KQFun.h"
#include "MoneyText.h"
#include "KQGlobalUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "Prompt.h"
#include "RoomTotalsUnit.h"
#include "WindowKinds.h"
#include "WindowRegistry.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace velmora {

namespace {

const QString kTable = QStringLiteral("KQ_ROOM_COMMISSION_MONEY_TABLE");
const QString kName = QStringLiteral("COMMISSION_NAME");
// A fee is identified by room and name together: two rooms may each have a fee of the same name,
// one room may not. The duplicate rule and the verification checks share this list, so a change
// here alters both.
const QStringList kKey = {QStringLiteral("ROOM_RECORD_ID"), QStringLiteral("COMMISSION_NAME")};
// New lines are stored with this text and the row colouring compares against it. It must also stay
// equal to the second choice in the STATUS search list below.
const QString kUnverified = QStringLiteral("未审核");

} // namespace

TSelectRoomClientCommissionForm::TSelectRoomClientCommissionForm(QWidget *owner)
    : TRoomMoneyForm(owner, QStringLiteral("SelectRoomClientCommissionForm"), QStringLiteral("房产代办费用资料录入编辑窗口"))
{
    // The room over the fee's name, amount and note.
    Label1 = RoomTitleLabel(Panel3);
    Label1->setFixedWidth(571);
    header()->addWidget(Label1, 0, 0, 1, 6, Qt::AlignHCenter);
    TFieldsData money{.FieldName = "COMMISSION_MONEY", .Caption = "费用金额", .DataType = "N", .Width = 12,
                      .Required = true, .Footer = "@Sum", .MoneyCells = 1, .MoneyCellCount = 11,
                      .DisplayFormat = kMoneyDisplayFormat, .EditFormat = "######.##"};
    // The width has to be settled before describe(), which receives the finished column: 21 with
    // the accounting format, otherwise 12.
    if (G().AccountingMoneyFormat)
        money.Width = 21;
    // COMMISSION_NAME is half of the key, so the duplicate message puts the focus back on its
    // editor. ROOM_ADD is declared hidden here and filled by the CalcFields handler below, which
    // makes it available to the print templates without showing it in the grid.
    describe({.Table = kTable,
              .Fields = {{.FieldName = "STATUS", .Caption = "状态", .DataType = "C", .Width = 8, .Required = true,
                          .FindKind = "B", .FindField = "已审核;未审核", .Footer = "合计:"},
                         {.FieldName = "COMMISSION_NAME", .Caption = "费用名称", .DataType = "C", .Width = 16,
                          .Required = true, .Footer = "@Count"},
                         money,
                         {.FieldName = "NOTE", .Caption = "备注", .DataType = "C", .Width = 20},
                         {.FieldName = "VERIFY_NAME", .DataType = "C", .Width = 8, .FindKind = "T"},
                         {.FieldName = "VERIFY_DATE", .DataType = "D", .Width = 12, .FindKind = "D"},
                         {.FieldName = "CREATE_NAME", .DataType = "C", .Width = 8},
                         {.FieldName = "CREATE_DATE", .DataType = "D", .Width = 12},
                         {.FieldName = "EDIT_NAME", .DataType = "C", .Width = 8},
                         {.FieldName = "EDIT_DATE", .DataType = "D", .Width = 12},
                         {.FieldName = "ROOM_RECORD_ID", .Caption = "ROOM_RECORD_ID", .DataType = "C",
                          .Required = true, .Visible = false},
                         {.FieldName = "ROOM_ADD", .Caption = "房产位置", .DataType = "C", .Visible = false}},
              .GridLayoutForm = "SelectRoomClientCommissionForm",
              .GridLayoutTable = "SYS_SELECT_PAY_MONEY_TABLE",
              .Unique = {{.Columns = kKey, .Message = "已有该名称的代交费用,代交费用重复", .Focus = kName}},
              .Insert = {{.FieldName = "STATUS", .Kind = "A", .Value = kUnverified}},
              // The name from the value list: by the button, or by Enter in the empty editor.
              .Editors = {{.FieldName = kName, .Name = "KQDBComboEdit_COMMISSION_NAME",
                           .Button = Pick{.Choose = [this] { return PickValue(kName, QStringLiteral("费用名称"),
                                                                            QStringLiteral("KQ_ROOM_COMMISSION_NAME_TABLE")); },
                                          .EmptyOnly = true},
                           .Into = Into(KQDBComboEdit_COMMISSION_NAME)},
                          {.FieldName = "COMMISSION_MONEY", .Name = "KQDBEdit_COMMISSION_MONEY", .MaxLength = 12,
                           .Into = Into(KQDBEdit_COMMISSION_MONEY)},
                          {.FieldName = "NOTE", .Name = "KQDBEdit_NOTE", .Into = Into(KQDBEdit_NOTE)}},
              .Across = 3,
              .Print = {.PrintIndex = "SelectRoomCommission",
                        .TemplateTable = "SYS_PRINT_COMMISSION_MONEY_TABLE",
                        .TemplateKind = 1,
                        .MasterFields = ListedPrintFields(TColumnCaptions{{"ROOM_ADD", "房产位置"},
                                                                           {"COMMISSION_NAME", "费用名称"},
                                                                           {"COMMISSION_MONEY", "代办金额"},
                                                                           {"NOTE", "备注"}} +
                                                           AuditPrintColumns(false)),
                        .MasterDataSetPath = "M,SelectRoomClientCommissionForm.Query",
                        .ExportColumns = {{.FieldName = "COMMISSION_NAME", .Caption = "费用名称"},
                                          {.FieldName = "COMMISSION_MONEY", .Caption = "代办金额"},
                                          {.FieldName = "NOTE", .Caption = "备注"}}}});
    // The fee's editors keep to their own width: the stretch after them.
    header()->setColumnStretch(1, 0);
    header()->setColumnStretch(3, 0);
    Query->addCalculatedField(QStringLiteral("ROOM_ADD"), FieldType::String, 160);
    // The text comes from the room's dataset, not from the fee line, so the fees of one room carry
    // the same value. Address "A-101" with client "Client" gives "A-101 Client"; an empty client
    // name leaves the trailing space.
    Query->setHandler(DatasetEvent::CalcFields, [this](Dataset *) {
        Query->fieldByName(QStringLiteral("ROOM_ADD"))
            ->setAsString(RowText(RoomDataSet, QStringLiteral("ROOM_ADD")) + QLatin1Char(' ') +
                          RowText(RoomDataSet, QStringLiteral("CLIENT_NAME")));
    });

    UseVerifyButton();
    ArrangeBar({button_add, button_edit, button_delete, button_save, button_cancel, button_Ok, Button_Print, button_close});
    ColourRows([this](int row) -> RowColours {
        // Reads the status of the row being painted through its index, without moving the current
        // record. Trimming lets a value padded with blanks still match; a row with any other
        // status keeps the default colours.
        if (Query->fieldByName(QStringLiteral("STATUS"))->valueAt(row).toString().trimmed() == kUnverified)
            return {Bgr(0x00DCFFD0), Bgr(0x00DCFFD0)};
        return {};
    });
    // Just before a fee is deleted: verified meanwhile by another workstation?
    Query->setHandler(DatasetEvent::BeforeDelete, [this](Dataset *) {
        // No result is tested here, so a refusal can stop the deletion only by throwing out of the
        // handler.
        RefuseIfVerified(kTable, kKey, QStringLiteral("该记录的状态已经被其他用户修改成 已审核，不能删除该记录"));
    });
}

// The room's dataset is first passed on here, since the constructor receives only the owner and
// merely captures the form in its handlers. The totals are attached before the rows are opened,
// and the rows come largest amount first.
void TSelectRoomClientCommissionForm::FormShow()
{
    TRoomMoneyForm::FormShow();
    KeepTotals(Query, {AgencyFeeTotals(RoomDataSet)});
    OpenOwnedRows(kTable, QStringLiteral("COMMISSION_MONEY DESC"));
}

void TSelectRoomClientCommissionForm::recordShown()
{
    // Joined without a separator: "B2-" and "301" show as "B2-301".
    Label1->setText(RowText(RoomDataSet, QStringLiteral("HOUSE_ADD")) + RowText(RoomDataSet, QStringLiteral("ROOM_ID")));
}

void TSelectRoomClientCommissionForm::button_saveClick(QObject *sender)
{
    Panel2->setFocus(); // the editor with the focus writes its text back first
    // Only a line in Edit state is checked; a newly inserted one has no stored status that someone
    // else could have changed. The check comes before the name is touched, so a refused save
    // leaves the typed text as it was.
    if (Query->state() == DatasetState::Edit)
        RefuseIfVerified(kTable, kKey, QStringLiteral("该记录的状态已经被其他用户修改成 已审核，不能保存您修改后的数据"));
    // "代办费 " and "代办费" are one name.
    if (Query->isEditing())
        if (Field *f = Query->findField(kName); f && f->asString() != f->asString().trimmed())
            f->setAsString(f->asString().trimmed());
    // The base save comes last, so it works on the written-back and trimmed name. Saving earlier
    // would let a name differing only by outer blanks pass as a new key.
    TRoomMoneyForm::button_saveClick(sender);
}

void TSelectRoomClientCommissionForm::button_OkClick(QObject *) { VerifyCurrent(kTable, kKey, true); }

bool TSelectRoomClientCommissionForm::completePrint(PrintRequest &p)
{
    // The base fills the request first; the name, title and sums set afterwards replace whatever
    // it put there.
    TRoomMoneyForm::completePrint(p);
    const QString room = RowText(RoomDataSet, QStringLiteral("ROOM_ADD"));
    p.ExportReportName = room + QStringLiteral("房产代办费用资料");
    // FieldName carries the room's address itself here, not the name of a column.
    p.ExportTitle = {{.FieldName = room}};
    // Two cells, in the order of the export columns: the label falls under the fee name and the
    // total under the amount. The total is the grid's footer text, so the export shows the same
    // figure and format as the screen.
    p.ExportSums = ExportSumsRow({QStringLiteral("合计:"), DBGrid->FooterText(QStringLiteral("COMMISSION_MONEY"))});
    return true;
}

} // namespace velmora

using velmora::TSelectRoomClientCommissionForm;
// Ties the window kind to this class, so openers can ask for the kind without including the form.
// The using declaration lets the macro take the bare class name outside the namespace.
VELMORA_REGISTER_KIND(velmora::kinds::CommissionDue, TSelectRoomClientCommissionForm);
