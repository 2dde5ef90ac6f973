#include "SelectRoomEmployeeMoneyFormUnit.h"

#include "DBControls.h"
#include "DbError.h"
#include "KQDataSourceUnit.h"
#include "KQEditUnit.h"
#include "KQEditorFactory.h"
#include "KQFun.h"
#include "KQFunMoney.h"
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

QString q(const char *s) { return QString::fromUtf8(s); }

} // namespace

QString TSelectRoomEmployeeMoneyForm::Commission(const QString &amount, const QString &rate, int decimals,
                                                 const QString &mode)
{
    const Decimal product = StrToMoney(amount) * StrToMoney(rate);
    const Decimal commission = product.divided(Decimal(100), product.scale() + 2).value_or(Decimal());
    return RoundMoneyStr(decimals, mode, commission);
}

QString TSelectRoomEmployeeMoneyForm::CommissionRate(const QString &commission, const QString &amount)
{
    const Decimal c = StrToMoney(commission);
    if (c.isZero())
        return QString();
    const std::optional<Decimal> rate = (c * Decimal(100)).divided(StrToMoney(amount), 6);
    if (!rate)
        return QString(); // no sales amount: no rate to give
    return RoundMoneyStr(2, QString(), *rate);
}

TSelectRoomEmployeeMoneyForm::TSelectRoomEmployeeMoneyForm(QWidget *owner, bool viewOnly)
    : TRoomMoneyForm(owner, viewOnly ? QStringLiteral("ShowRoomEmployeeMoneyForm") : QStringLiteral("SelectRoomEmployeeMoneyForm"),
                     viewOnly ? QStringLiteral("房产销售人员销售佣金资料显示窗口") : QStringLiteral("房产销售人员销售佣金资料录入编辑窗口")),
      m_viewOnly(viewOnly)
{
    TFieldsData money{.FieldName = kMoney, .Caption = "销售佣金", .DataType = "N", .Width = 12, .Required = true,
                      .Footer = "@Sum"};
    TFieldsData payMoney{.FieldName = kPayMoney, .Caption = "销售金额", .DataType = "N", .Width = 12, .Required = true,
                         .Footer = "@Sum"};
    if (G().AccountingMoneyFormat)
        for (TFieldsData *f : {&money, &payMoney}) {
            f->MoneyCells = 1;
            f->MoneyCellCount = 11;
            f->Width = 21;
        }
    TFieldsDataArray cols{{.FieldName = "SELL_EMPLOYEE_NAME", .Caption = "销售人员", .DataType = "C", .Width = 10, .Required = true}};
    if (!viewOnly)
        cols += {payMoney, {.FieldName = kRate, .Caption = "佣金比例", .DataType = "N", .Width = 8, .Required = true}};
    cols += {money,
             {.FieldName = "NOTE", .Caption = "备注", .DataType = "C", .Width = 20},
             {.FieldName = "CREATE_NAME", .Caption = "建档人员", .DataType = "C", .Width = 8},
             {.FieldName = "CREATE_DATE", .Caption = "建档日期", .DataType = "D", .Width = 12},
             {.FieldName = "EDIT_NAME", .Caption = "修改人员", .DataType = "C", .Width = 8},
             {.FieldName = "EDIT_DATE", .Caption = "修改日期", .DataType = "D", .Width = 12},
             {.FieldName = "ROOM_RECORD_ID", .Caption = "ROOM_RECORD_ID", .DataType = "C", .Required = true,
              .Visible = false}};
    m_fields = MakeFieldsData(cols);
    // The view twin writes neither the sales amount nor the rate.
    QStringList written;
    if (viewOnly)
        for (const char *c : {"MONEY_RECORD_ID", "ROOM_RECORD_ID", "SELL_EMPLOYEE_NAME", "SELL_EMPLOYEE_MONEY", "NOTE",
                              "EDIT_NAME", "EDIT_DATE", "CREATE_NAME", "CREATE_DATE"})
            written << q(c);
    Query->UseTable(kTable, UpdateSQL1, written);
    Query->SetFieldsData(m_fields);
    DBGrid->SetFieldsData(m_fields);
    Query->SetCheckData({{.SQLPrefix = QStringLiteral("SELECT MONEY_RECORD_ID FROM ") + kTable + QStringLiteral(" WHERE "),
                          .Keys = {{{.FieldName = "MONEY_RECORD_ID", .KeyName = "MONEY_RECORD_ID", .DataType = "C"}}},
                          .FocusField = "SELL_EMPLOYEE_NAME",
                          .Message = "纪录编号重复",
                          .Unique = true}});
    DBGrid->FormName = QStringLiteral("SelectRoomEmployeeMoneyForm");
    DBGrid->TableName = QStringLiteral("SYS_ROOM_MONEY_QUERY_TABLE");
    // What prints and exports with a line: the room's address and number.
    Query->addCalculatedField(QStringLiteral("ROOM_ADD"), FieldType::String, 120);
    Query->addCalculatedField(QStringLiteral("HOUSE_ADD"), FieldType::String, 120);
    Query->addCalculatedField(QStringLiteral("ROOM_ID"), FieldType::String, 40);
    Query->setHandler(DatasetEvent::CalcFields, [this](Dataset *) {
        const QString house = RowText(RoomDataSet, QStringLiteral("HOUSE_ADD"));
        const QString room = RowText(RoomDataSet, QStringLiteral("ROOM_ID"));
        Query->fieldByName(QStringLiteral("ROOM_ADD"))->setAsString(house + room);
        Query->fieldByName(QStringLiteral("HOUSE_ADD"))->setAsString(house);
        Query->fieldByName(QStringLiteral("ROOM_ID"))->setAsString(room);
    });

    Query->setHandler(DatasetEvent::AfterOpen, [this](Dataset *) {
        ArrangeFields();
        for (const QString &name : {kPayMoney, kMoney})
            if (Field *f = Query->findField(name)) {
                f->setDisplayFormat(kMoneyDisplayFormat);
                f->setEditFormat(QStringLiteral("######.##"));
            }
    });

    // Header: the room, its buyer and four of its amounts.
    addHeader(0, 0, QStringLiteral("房产名称:"), QStringLiteral("LabelRoomAdd"), 2);
    addHeader(0, 2, QStringLiteral("客户名称:"), QStringLiteral("LabelClientName"), 2);
    QList<QPair<QString, QString>> amounts;
    for (const char *c : {"REAL_ROOM_SUM_MONEY", "ROOM_FIRST_PAY_MONEY", "ROOM_PAY_MONEY", "ROOM_OWE_MONEY"})
        amounts.append({q(c), RoomCaption(q(c)) + QLatin1Char(':')});
    AddAmounts(1, amounts);

    // The line's editors.
    TKQEditorFactory factory(DS, kTable, m_fields);
    KQDBComboEdit_SELL_EMPLOYEE_NAME =
        MakePickEditor(QStringLiteral("KQDBComboEdit_SELL_EMPLOYEE_NAME"), QStringLiteral("SELL_EMPLOYEE_NAME"), false);
    (*m_fields)[0].EditControl = KQDBComboEdit_SELL_EMPLOYEE_NAME;
    auto amountEdit = [this](const QString &field, const char *name, const QString &unit, int length) {
        auto *e = new TKQLDBComboEdit(Panel3);
        e->setObjectName(q(name));
        e->setDataSource(DS);
        e->setDataField(field);
        e->setEditType(etFloat);
        e->setButtonCaption(unit);
        e->setMaxLength(length);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return e;
    };
    QList<QPair<QString, QWidget *>> row = {{QStringLiteral("SELL_EMPLOYEE_NAME"), KQDBComboEdit_SELL_EMPLOYEE_NAME}};
    if (!viewOnly) {
        KQDBEdit_SELL_EMPLOYEE_PAY_MONEY = amountEdit(kPayMoney, "KQDBEdit_SELL_EMPLOYEE_PAY_MONEY", QStringLiteral("元"), 15);
        KQDBEdit_SELL_EMPLOYEE_RATE = amountEdit(kRate, "KQDBEdit_SELL_EMPLOYEE_RATE", QStringLiteral("%"), 3);
        row += {{kPayMoney, KQDBEdit_SELL_EMPLOYEE_PAY_MONEY}, {kRate, KQDBEdit_SELL_EMPLOYEE_RATE}};
    }
    KQDBEdit_SELL_EMPLOYEE_MONEY = amountEdit(kMoney, "KQDBEdit_SELL_EMPLOYEE_MONEY", viewOnly ? QString() : QStringLiteral("元"),
                                              viewOnly ? 10 : 15);
    row.append({kMoney, KQDBEdit_SELL_EMPLOYEE_MONEY});
    KQDBEdit_NOTE = factory.makeEditor({.FieldName = "NOTE", .Name = "KQDBEdit_NOTE"}, Panel3);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    header()->addLayout(grid, 2, 0, 1, 8);
    for (int i = 0; i < row.size(); ++i) {
        QLabel *l = factory.makeLabel({.FieldName = row[i].first, .Name = row[i].second->objectName()}, Panel3);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(l, 0, i * 2);
        grid->addWidget(row[i].second, 0, i * 2 + 1);
        grid->setColumnStretch(i * 2 + 1, 1);
    }
    grid->addWidget(factory.makeLabel({.FieldName = "NOTE", .Name = "KQDBEdit_NOTE"}, Panel3), 1, 0);
    grid->addWidget(KQDBEdit_NOTE, 1, 1, 1, int(row.size()) * 2 - 1);
    Query->ActiveControl = KQDBComboEdit_SELL_EMPLOYEE_NAME->objectName();

    // Only the editor the user types in recalculates: values the program writes do not.
    if (!viewOnly) {
        connect(KQDBEdit_SELL_EMPLOYEE_PAY_MONEY, &QLineEdit::textEdited, this, [this](const QString &t) {
            guardControl(this, [&] { RecalcCommission(t, KQDBEdit_SELL_EMPLOYEE_RATE->text()); });
        });
        connect(KQDBEdit_SELL_EMPLOYEE_RATE, &QLineEdit::textEdited, this, [this](const QString &t) {
            guardControl(this, [&] { RecalcCommission(KQDBEdit_SELL_EMPLOYEE_PAY_MONEY->text(), t); });
        });
        connect(KQDBEdit_SELL_EMPLOYEE_MONEY, &QLineEdit::textEdited, this,
                [this](const QString &t) { guardControl(this, [&] { RecalcCommissionRate(t); }); });
    }
    connect(KQDBComboEdit_SELL_EMPLOYEE_NAME, &TKQCustomComboEdit::OnButtonClick, this, [this] {
        guardControl(this, [this] {
            if (PickEmployee(QStringLiteral("SELL_EMPLOYEE_NAME")))
                (KQDBEdit_SELL_EMPLOYEE_PAY_MONEY ? static_cast<QWidget *>(KQDBEdit_SELL_EMPLOYEE_PAY_MONEY)
                                                  : KQDBEdit_SELL_EMPLOYEE_MONEY)
                    ->setFocus();
        });
    });

    // The bar: no search, no verification; the view twin only prints and closes.
    button_Ok->hide();
    StandardButtons.Ok = nullptr;
    if (viewOnly) {
        for (QPushButton *b : {button_add, button_edit, button_delete, button_save, button_cancel})
            b->hide();
        StandardButtons.Add = StandardButtons.Edit = StandardButtons.Delete = nullptr;
        StandardButtons.Save = StandardButtons.Cancel = nullptr;
    }
    setClickHandler(Button_Print, [this](QObject *) { PrintRoomSellEmployeeMoney(); });
    auto *bar = static_cast<QHBoxLayout *>(Panel2->layout());
    for (QPushButton *b : {button_add, button_edit, button_delete, button_save, button_cancel, Button_Print, button_close})
        bar->addWidget(b);
}

void TSelectRoomEmployeeMoneyForm::FormShow()
{
    TRoomMoneyForm::FormShow();
    Query->SetInsertData({{.FieldName = "MONEY_RECORD_ID", .Kind = "T", .Prefix = QStringLiteral("E") + G().ComputerID,
                           .Length = 12}});
    KeepTotals(Query, {CommissionTotals(RoomDataSet)});
    findChild<QLabel *>(QStringLiteral("LabelRoomAdd"))->setText(RowText(RoomDataSet, QStringLiteral("ROOM_ADD")));
    findChild<QLabel *>(QStringLiteral("LabelClientName"))->setText(RowText(RoomDataSet, QStringLiteral("CLIENT_NAME")));
    ShowAmounts();
    OpenOwnedRows(kTable, QStringLiteral("SELL_EMPLOYEE_MONEY"));
}

void TSelectRoomEmployeeMoneyForm::RecalcCommission(const QString &amount, const QString &rate)
{
    if (!Query->isEditing())
        return;
    Query->fieldByName(kMoney)->setAsString(Commission(amount, rate, MoneyDecimals, MoneyRoundMode));
}

void TSelectRoomEmployeeMoneyForm::RecalcCommissionRate(const QString &commission)
{
    if (!Query->isEditing() || m_viewOnly)
        return;
    const QString amount = KQDBEdit_SELL_EMPLOYEE_PAY_MONEY->text();
    const QString rate = CommissionRate(commission, amount);
    Field *f = Query->fieldByName(kRate);
    if (rate.isEmpty())
        f->clear();
    else
        f->setAsString(rate);
}

TPrintFieldsArray TSelectRoomEmployeeMoneyForm::PrintFieldList() const
{
    TPrintFieldsArray list;
    QList<QPair<const char *, const char *>> own;
    if (m_viewOnly)
        own = {{"ROOM_ADD", "房产位置"}, {"SELL_EMPLOYEE_NAME", "销售人员"}, {"SELL_EMPLOYEE_MONEY", "销售佣金"},
               {"NOTE", "备注"}, {"CREATE_DATE", "建档日期"}, {"CREATE_NAME", "建档人员"}, {"EDIT_DATE", "修改日期"},
               {"EDIT_NAME", "修改人员"}};
    else
        own = {{"ROOM_ADD", "房产位置"}, {"SELL_EMPLOYEE_NAME", "销售人员"}, {"SELL_EMPLOYEE_PAY_MONEY", "销售金额"},
               {"SELL_EMPLOYEE_RATE", "佣金比例"}, {"SELL_EMPLOYEE_MONEY", "销售佣金"}, {"NOTE", "备注"},
               {"CREATE_DATE", "建档日期"}, {"CREATE_NAME", "建档人员"}, {"EDIT_DATE", "修改日期"}, {"EDIT_NAME", "修改人员"}};
    for (const auto &o : own)
        list.append({.FieldName = q(o.first), .Caption = q(o.second), .DataSet = m_viewOnly ? "M" : "D",
                     .MasterList = false, .DetailList = true});
    if (m_viewOnly)
        list.append(TPrintFields{}); // one empty slot before the room's fields
    const int slotCount = m_viewOnly ? kViewPrintSlots : kPrintSlots;
    for (int i = 0; i < FieldDescriptors.size() && list.size() < slotCount; ++i) {
        TPrintFields f = FieldDescriptors[i];
        f.DetailList = false;
        list.append(f);
    }
    return list;
}

void TSelectRoomEmployeeMoneyForm::PrintRoomSellEmployeeMoney()
{
    PrintRequest p;
    p.PrintIndex = QStringLiteral("SelectRoomEmployeeMoneyForm");
    p.TemplateTable = QStringLiteral("SYS_PRINT_MONEY_TABLE");
    p.TemplateKind = 2;
    p.DetailFields = PrintFieldList();
    p.MasterDataSetPath = MasterDataSetPath;
    p.BookmarkDataSet = Query;
    p.ExportReportName = QStringLiteral("房产销售人员销售佣金资料");
    p.ExportTitle = {{.FieldName = RowText(RoomDataSet, QStringLiteral("HOUSE_ADD")) + RowText(RoomDataSet, QStringLiteral("ROOM_ID"))}};
    if (m_viewOnly) {
        p.ExportColumns = {{.FieldName = "SELL_EMPLOYEE_NAME", .Caption = "销售人员"},
                           {.FieldName = "SELL_EMPLOYEE_MONEY", .Caption = "销售佣金"},
                           {.FieldName = "NOTE", .Caption = "备注"}};
        p.ExportSums = ExportSumsRow({QStringLiteral("合计:"), DBGrid->FooterText(kMoney)});
    } else {
        p.ExportColumns = {{.FieldName = "HOUSE_ADD", .Caption = "房产地址"},
                           {.FieldName = "ROOM_ID", .Caption = "房号"},
                           {.FieldName = "SELL_EMPLOYEE_NAME", .Caption = "销售人员"},
                           {.FieldName = "SELL_EMPLOYEE_PAY_MONEY", .Caption = "销售金额"},
                           {.FieldName = "SELL_EMPLOYEE_MONEY", .Caption = "销售佣金"},
                           {.FieldName = "NOTE", .Caption = "备注"}};
        p.ExportSums = ExportSumsRow({QString(), QString(), QString(), DBGrid->FooterText(kPayMoney),
                                      DBGrid->FooterText(kMoney), QString(), QString()});
    }
    PrintMoney(p);
}

} // namespace velmora

using velmora::TSelectRoomEmployeeMoneyForm;
using velmora::TShowRoomEmployeeMoneyForm;
VELMORA_REGISTER_KIND(velmora::kinds::SellerMoney, TSelectRoomEmployeeMoneyForm);
VELMORA_REGISTER_KIND(velmora::kinds::ShowSellerMoney, TShowRoomEmployeeMoneyForm);
