#include "SelectRoomClientCommissionFormUnit.h"

#include "ByteWidth.h"
#include "DBControls.h"
#include "DbError.h"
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
#include "WindowRegistry.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace velmora {

namespace {

const QString kTable = QStringLiteral("KQ_ROOM_COMMISSION_MONEY_TABLE");
const QString kName = QStringLiteral("COMMISSION_NAME");
const QStringList kKey = {QStringLiteral("ROOM_RECORD_ID"), QStringLiteral("COMMISSION_NAME")};

} // namespace

TSelectRoomClientCommissionForm::TSelectRoomClientCommissionForm(QWidget *owner)
    : TRoomMoneyForm(owner, QStringLiteral("SelectRoomClientCommissionForm"), QStringLiteral("房产代办费用资料录入编辑窗口"))
{
    TFieldsData money{.FieldName = "COMMISSION_MONEY", .Caption = "费用金额", .DataType = "N", .Width = 12,
                      .Required = true, .Footer = "@Sum", .MoneyCells = 1, .MoneyCellCount = 11};
    if (G().AccountingMoneyFormat)
        money.Width = 21;
    m_fields = MakeFieldsData({
        {.FieldName = "STATUS", .Caption = "状态", .DataType = "C", .Width = 8, .Required = true, .FindKind = "B",
         .FindField = "已审核;未审核", .Footer = "合计:"},
        {.FieldName = "COMMISSION_NAME", .Caption = "费用名称", .DataType = "C", .Width = 16, .Required = true,
         .Footer = "@Count"},
        money,
        {.FieldName = "NOTE", .Caption = "备注", .DataType = "C", .Width = 20},
        {.FieldName = "VERIFY_NAME", .Caption = "审核人员", .DataType = "C", .Width = 8, .FindKind = "T"},
        {.FieldName = "VERIFY_DATE", .Caption = "审核日期", .DataType = "D", .Width = 12, .FindKind = "D"},
        {.FieldName = "CREATE_NAME", .Caption = "建档人员", .DataType = "C", .Width = 8},
        {.FieldName = "CREATE_DATE", .Caption = "建档日期", .DataType = "D", .Width = 12},
        {.FieldName = "EDIT_NAME", .Caption = "修改人员", .DataType = "C", .Width = 8},
        {.FieldName = "EDIT_DATE", .Caption = "修改日期", .DataType = "D", .Width = 12},
        {.FieldName = "ROOM_RECORD_ID", .Caption = "ROOM_RECORD_ID", .DataType = "C", .Required = true, .Visible = false},
        {.FieldName = "ROOM_ADD", .Caption = "房产位置", .DataType = "C", .Visible = false},
    });
    Query->UseTable(kTable, UpdateSQL1);
    Query->SetFieldsData(m_fields);
    DBGrid->SetFieldsData(m_fields);
    Query->SetCheckData({{.SQLPrefix = QStringLiteral("SELECT ROOM_RECORD_ID FROM ") + kTable + QStringLiteral(" WHERE "),
                          .Keys = {{{.FieldName = "ROOM_RECORD_ID", .KeyName = "ROOM_RECORD_ID", .DataType = "C"},
                                    {.FieldName = "COMMISSION_NAME", .KeyName = "COMMISSION_NAME", .DataType = "C"}}},
                          .FocusField = "COMMISSION_NAME",
                          .Message = "已有该名称的代交费用,代交费用重复",
                          .Unique = true}});
    DBGrid->FormName = QStringLiteral("SelectRoomClientCommissionForm");
    DBGrid->TableName = QStringLiteral("SYS_SELECT_PAY_MONEY_TABLE");
    Query->addCalculatedField(QStringLiteral("ROOM_ADD"), FieldType::String, 160);
    Query->setHandler(DatasetEvent::CalcFields, [this](Dataset *) {
        Query->fieldByName(QStringLiteral("ROOM_ADD"))
            ->setAsString(RowText(RoomDataSet, QStringLiteral("ROOM_ADD")) + QLatin1Char(' ') +
                          RowText(RoomDataSet, QStringLiteral("CLIENT_NAME")));
    });
    Query->setHandler(DatasetEvent::AfterOpen, [this](Dataset *) {
        ArrangeFields();
        if (Field *f = Query->findField(QStringLiteral("COMMISSION_MONEY"))) {
            f->setDisplayFormat(kMoneyDisplayFormat);
            f->setEditFormat(QStringLiteral("######.##"));
        }
    });

    // The room, then the fee's name, amount and note.
    Label1 = new QLabel(Panel3);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFixedWidth(571);
    Label1->setAlignment(Qt::AlignCenter);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    header()->addWidget(Label1, 0, 0, 1, 6, Qt::AlignHCenter);
    TKQEditorFactory factory(DS, kTable, m_fields);
    KQDBComboEdit_COMMISSION_NAME = MakePickEditor(QStringLiteral("KQDBComboEdit_COMMISSION_NAME"), kName, false);
    limitBytes(KQDBComboEdit_COMMISSION_NAME, factory.byteLimit(kName));
    (*m_fields)[1].EditControl = KQDBComboEdit_COMMISSION_NAME;
    KQDBEdit_COMMISSION_MONEY = factory.makeEditor({.FieldName = "COMMISSION_MONEY", .Name = "KQDBEdit_COMMISSION_MONEY"}, Panel3);
    if (auto *e = qobject_cast<QLineEdit *>(KQDBEdit_COMMISSION_MONEY))
        e->setMaxLength(12);
    KQDBEdit_NOTE = factory.makeEditor({.FieldName = "NOTE", .Name = "KQDBEdit_NOTE"}, Panel3);
    const QList<QPair<QString, QWidget *>> row = {
        {kName, KQDBComboEdit_COMMISSION_NAME}, {QStringLiteral("COMMISSION_MONEY"), KQDBEdit_COMMISSION_MONEY},
        {QStringLiteral("NOTE"), KQDBEdit_NOTE}};
    for (int i = 0; i < row.size(); ++i) {
        QLabel *l = factory.makeLabel({.FieldName = row[i].first, .Name = row[i].second->objectName()}, Panel3);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        header()->addWidget(l, 1, i * 2);
        header()->addWidget(row[i].second, 1, i * 2 + 1);
    }
    header()->setColumnStretch(5, 1);
    Query->ActiveControl = KQDBComboEdit_COMMISSION_NAME->objectName();

    UseVerifyButton();
    setClickHandler(Button_Print, [this](QObject *) { PrintRoomCommission(); });
    auto *bar = static_cast<QHBoxLayout *>(Panel2->layout());
    for (QPushButton *b : {button_add, button_edit, button_delete, button_save, button_cancel, button_Ok, Button_Print,
                           button_close})
        bar->addWidget(b);

    ColourRows([this](int row) -> RowColours {
        if (Query->fieldByName(QStringLiteral("STATUS"))->valueAt(row).toString().trimmed() == QStringLiteral("未审核"))
            return {Bgr(0x00DCFFD0), Bgr(0x00DCFFD0)};
        return {};
    });
    // Just before a fee is deleted: verified meanwhile by another workstation?
    Query->setHandler(DatasetEvent::BeforeDelete, [this](Dataset *) {
        RefuseIfVerified(kTable, kKey, QStringLiteral("该记录的状态已经被其他用户修改成 已审核，不能删除该记录"));
    });

    // The name from the value list: by the button, or by Enter in the empty editor.
    connect(KQDBComboEdit_COMMISSION_NAME, &TKQCustomComboEdit::OnButtonClick, this,
            [this] { guardControl(this, [this] { PickName(); }); });
    KQDBComboEdit_COMMISSION_NAME->OnSelect = [this](bool &keepFocus) {
        if (!Query->isEditing() || !KQDBComboEdit_COMMISSION_NAME->text().trimmed().isEmpty())
            return;
        keepFocus = true;
        PickName();
    };
}

void TSelectRoomClientCommissionForm::FormShow()
{
    TRoomMoneyForm::FormShow();
    Query->SetInsertData({{.FieldName = "STATUS", .Kind = "A", .Value = QStringLiteral("未审核")}});
    KeepTotals(Query, {AgencyFeeTotals(RoomDataSet)});
    Label1->setText(RowText(RoomDataSet, QStringLiteral("HOUSE_ADD")) + RowText(RoomDataSet, QStringLiteral("ROOM_ID")));
    OpenOwnedRows(kTable, QStringLiteral("COMMISSION_MONEY DESC"));
}

void TSelectRoomClientCommissionForm::button_saveClick(QObject *sender)
{
    Panel2->setFocus(); // the editor with the focus writes its text back first
    if (Query->state() == DatasetState::Edit)
        RefuseIfVerified(kTable, kKey, QStringLiteral("该记录的状态已经被其他用户修改成 已审核，不能保存您修改后的数据"));
    // "代办费 " and "代办费" are one name.
    if (Query->isEditing())
        if (Field *f = Query->findField(kName); f && f->asString() != f->asString().trimmed())
            f->setAsString(f->asString().trimmed());
    TRoomMoneyForm::button_saveClick(sender);
}

void TSelectRoomClientCommissionForm::button_OkClick(QObject *) { VerifyCurrent(kTable, kKey, true); }

bool TSelectRoomClientCommissionForm::PickName()
{
    if (!PickValue(kName, QStringLiteral("费用名称"), QStringLiteral("KQ_ROOM_COMMISSION_NAME_TABLE")))
        return false;
    KQDBEdit_COMMISSION_MONEY->setFocus();
    return true;
}

void TSelectRoomClientCommissionForm::PrintRoomCommission()
{
    PrintRequest p;
    p.PrintIndex = QStringLiteral("SelectRoomCommission");
    p.TemplateTable = QStringLiteral("SYS_PRINT_COMMISSION_MONEY_TABLE");
    p.TemplateKind = 1;
    const QList<QPair<QString, QString>> fields = {
        {"ROOM_ADD", "房产位置"}, {"COMMISSION_NAME", "费用名称"}, {"COMMISSION_MONEY", "代办金额"}, {"NOTE", "备注"},
        {"CREATE_DATE", "建档日期"}, {"CREATE_NAME", "建档人员"}, {"EDIT_DATE", "修改日期"}, {"EDIT_NAME", "修改人员"}};
    for (const auto &f : fields)
        p.MasterFields.append({.FieldName = f.first, .Caption = f.second, .DataSet = "M", .MasterList = true, .DetailList = true});
    p.MasterDataSetPath = QStringLiteral("M,SelectRoomClientCommissionForm.Query");
    const QString room = RowText(RoomDataSet, QStringLiteral("ROOM_ADD"));
    p.ExportReportName = room + QStringLiteral("房产代办费用资料");
    p.ExportTitle = {{.FieldName = room}};
    p.ExportColumns = {{.FieldName = "COMMISSION_NAME", .Caption = "费用名称"},
                       {.FieldName = "COMMISSION_MONEY", .Caption = "代办金额"},
                       {.FieldName = "NOTE", .Caption = "备注"}};
    p.ExportSums = ExportSumsRow({QStringLiteral("合计:"), DBGrid->FooterText(QStringLiteral("COMMISSION_MONEY"))});
    PrintMoney(p);
}

} // namespace velmora

using velmora::TSelectRoomClientCommissionForm;
VELMORA_REGISTER_KIND(velmora::kinds::CommissionDue, TSelectRoomClientCommissionForm);
