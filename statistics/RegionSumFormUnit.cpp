#include "RegionSumFormUnit.h"

#include "Database.h"
#include "FindFormDialogUnit.h"
#include "KQ3DLABELUnit.h"
#include "KQDataSourceUnit.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "KQThreadUnit.h"
#include "KQTreeViewUnit.h"
#include "MoneyQueryDesign.h"
#include "Prompt.h"
#include "RoomFindFields.h"
#include "SalesWindowParts.h"
#include "SelectEmployeeFormUnit.h"
#include "WindowKinds.h"
#include "WindowOpener.h"
#include "WindowRegistry.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString kFindCaption = QStringLiteral("查找条件：");

TFieldsData col(const char *name, const char *caption, const char *type, const char *footer = "")
{
    return {.FieldName = QString::fromLatin1(name), .Caption = QString::fromUtf8(caption), .DataType = QString::fromLatin1(type),
            .Footer = QString::fromUtf8(footer)};
}
TFieldsData find(const char *name, const QString &caption, const char *type, const char *kind, const char *table,
                 const char *values = "")
{
    return {.FieldName = QString::fromLatin1(name), .Caption = caption, .DataType = QString::fromLatin1(type),
            .FindKind = QString::fromLatin1(kind), .FindField = QString::fromUtf8(values), .FindTable = QString::fromLatin1(table)};
}
void addAudit(TFieldsDataArray &a, const char *table)
{
    a << find("VERIFY_NAME", QStringLiteral("审核人员"), "C", "T", table) << find("VERIFY_DATE", QStringLiteral("审核日期"), "D", "D", table)
      << find("CREATE_NAME", QStringLiteral("建档人员"), "C", "T", table) << find("CREATE_DATE", QStringLiteral("建档日期"), "D", "D", table)
      << find("EDIT_NAME", QStringLiteral("修改人员"), "C", "T", table) << find("EDIT_DATE", QStringLiteral("修改日期"), "D", "D", table);
}
TFieldsData hiddenRegion()
{
    TFieldsData d = col("REGION_RECORD_ID", "REGION_RECORD_ID", "C");
    d.Visible = false;
    return d;
}

const QStringList kRoomSums{"PUBLIC_AREA",         "INSIDE_AREA",          "BUILD_AREA",          "REAL_ROOM_MONEY",
                            "REAL_PERTAIN_ROOM_MONEY", "REAL_PERTAIN_FACILITY_MONEY", "REAL_ROOM_SUM_MONEY", "ROOM_FIRST_PAY_MONEY",
                            "ROOM_PAY_MONEY",      "ROOM_OWE_MONEY",       "COMMISSION_MONEY",    "COMMISSION_PAY_MONEY",
                            "COMMISSION_OWE_MONEY", "SELL_EMPLOYEE_MONEY", "CONTRACT_SELL_MONEY", "CONTRACT_MONEY",
                            "CONTRACT_REAL_MONEY", "CONTRACT_OUT_MONEY"};

// The room statistics: the status searched, the region and its room count, then
// the room columns of the field settings (those the rows sum are shown, the
// others only searched), the agency amounts when agency data is shown, the audit
// columns and the hidden region.
TFieldsDataArray roomSumColumns(const QList<RoomFieldSetting> &settings)
{
    RoomFindFields f;
    f.Descriptors << TFieldsData{.FieldName = "STATUS", .Caption = "状态", .DataType = "C", .Width = 8, .Required = true,
                                 .FindKind = "ES", .FindField = "ROOM_STATUS_ID", .FindTable = "B"}
                  << col("REGION_NAME", "房产名称", "C", "合计") << col("ROOM_NUMBER", "房产数量", "N", "@Sum");
    AppendRoomFindFields(f, settings, RoomColumnsUse::Statistics, ReadIdFlag(kShowAgentRoomsSetting));
    return f.Descriptors;
}

TFieldsDataArray receiptSumColumns(const QList<RoomFieldSetting> &)
{
    const QString client = ReadRoomCaption(QStringLiteral("CLIENT_NAME"), QStringLiteral("客户名称"), true);
    TFieldsDataArray a;
    a << find("STATUS", QStringLiteral("状态"), "C", "B", "A", "已审核;未审核")
      << find("PAY_ROOM_DATE", QStringLiteral("付款日期"), "D", "D", "A") << find("CLIENT_NAME", client, "C", "T", "B")
      << find("PAY_TYPE", QStringLiteral("付款类别"), "C", "B", "A", "首付款;按揭付款;分期付款;一次性付款")
      << find("PAY_ROOM_ID", QStringLiteral("票据编号"), "C", "T", "A") << find("NOTE", QStringLiteral("备注"), "C", "T", "A");
    addAudit(a, "A");
    a << col("REGION_NAME", "房产名称", "C", "合计:") << col("MONEY_NUMBER", "单据数量", "N", "@Sum")
      << col("PAY_ROOM_MONEY", "付款金额", "N", "@Sum") << hiddenRegion();
    return a;
}

TFieldsDataArray feeSumColumns(const QList<RoomFieldSetting> &)
{
    const QString client = ReadRoomCaption(QStringLiteral("CLIENT_NAME"), QStringLiteral("客户名称"), true);
    TFieldsDataArray a;
    a << find("STATUS", QStringLiteral("状态"), "C", "B", "A", "已审核;未审核")
      << find("PAY_COMMISSION_DATE", QStringLiteral("付款日期"), "D", "D", "A") << find("CLIENT_NAME", client, "C", "T", "B")
      << find("PAY_COMMISSION_ID", QStringLiteral("票据编号"), "C", "T", "A") << find("NOTE", QStringLiteral("备注"), "C", "T", "A");
    addAudit(a, "A");
    a << col("REGION_NAME", "房产名称", "C", "合计:") << col("MONEY_NUMBER", "单据数量", "N", "@Sum")
      << col("PAY_COMMISSION_MONEY", "付款金额", "N", "@Sum") << hiddenRegion();
    return a;
}

TFieldsDataArray planSumColumns(const QList<RoomFieldSetting> &)
{
    TFieldsDataArray a;
    a << find("STATUS", QStringLiteral("状态"), "C", "B", "A", "未审核;已审核")
      << find("CHARGE_ITEM_NAME", QStringLiteral("款项名称"), "C", "T", "A")
      << find("CHARGE_LIMIT_DATE", QStringLiteral("付款期限"), "D", "D", "A");
    a << col("REGION_NAME", "房产名称", "C", "合计:") << col("OUGHT_NUMBER", "计划数量", "N", "@Sum");
    static const char *names[] = {"CHARGE_CORPUS_MONEY", "CHARGE_ACCRUAL_MONEY", "CHARGE_SUM_MONEY", "CHARGE_PAY_MONEY", "CHARGE_OWE_MONEY"};
    static const char *captions[] = {"应付本金", "应付利息", "应付合计", "已付金额", "未付金额"};
    for (int i = 0; i < 5; ++i) {
        TFieldsData d = find(names[i], QString::fromUtf8(captions[i]), "N", "T", "A");
        d.Footer = QStringLiteral("@Sum");
        a << d;
    }
    a << find("NOTE", QStringLiteral("备注"), "C", "T", "A");
    addAudit(a, "A");
    a << hiddenRegion();
    return a;
}

const QString kCancel = QStringLiteral(" B.REGION_RECORD_ID = 'MONEY_TYPE'");
const QString kNoRows = QStringLiteral("没有房产统计资料,不能有相关明细资料");

} // namespace

const TRegionSumDesign &SellRoomSumDesign()
{
    static const TRegionSumDesign d{
        .FormName = QStringLiteral("SellRoomSumForm"),
        .Caption = QStringLiteral("房产销售数据统计报表窗口"),
        .Program = QStringLiteral("房产销售数据统计报表"),
        .FindCaption = QStringLiteral("房产销售资料"),
        .LayoutFormName = QStringLiteral("SellRoomSumForm"),
        .CancelCondition = kCancel,
        .Measure = {QStringLiteral("KQ_ROOM_TABLE B"), QString(), QStringLiteral("ROOM_NUMBER"),
                    QStringLiteral("B.ROOM_RECORD_ID"), QStringLiteral("B"), kRoomSums},
        .Columns = roomSumColumns,
        .RoomFields = true,
        .Buttons = {{QStringLiteral("SpeedButton1"), QStringLiteral("相关房产明细记录"), kNoRows, RegionDrill::Rooms}},
        .PrintIndex = QStringLiteral("SellRoomSumForm"),
        .DesignCaption = QStringLiteral("设置房产销售数据统计报表(单表报表模版)"),
        .ExportReportName = QStringLiteral("房产销售数据统计报表"),
        .ReportNameWithRegion = true,
        .PrintFields = {"REGION_NAME", "ROOM_NUMBER"},
    };
    return d;
}

const TRegionSumDesign &SellRoomMoneySumDesign()
{
    static const TRegionSumDesign d{
        .FormName = QStringLiteral("SellRoomMoneySumForm"),
        .Caption = QStringLiteral("房产销售已收帐款统计报表窗口"),
        .Program = QStringLiteral("房产销售已收帐款统计报表"),
        .FindCaption = QStringLiteral("房产销售收款资料"),
        .LayoutFormName = QStringLiteral("SellRoomMoneySumForm"),
        .CancelCondition = kCancel,
        .Measure = {QStringLiteral("KQ_ROOM_PAY_MONEY_TABLE A,KQ_ROOM_TABLE B"), QStringLiteral("A.ROOM_RECORD_ID = B.ROOM_RECORD_ID"),
                    QStringLiteral("MONEY_NUMBER"), QStringLiteral("A.ROOM_RECORD_ID"), QStringLiteral("A"), {"PAY_ROOM_MONEY"}},
        .Columns = receiptSumColumns,
        .Buttons = {{QStringLiteral("SpeedButton1"), QStringLiteral("相收款明细记录"), kNoRows, RegionDrill::Receipts}},
        .PrintIndex = QStringLiteral("SellRoomMoneySumForm"),
        .DesignCaption = QStringLiteral("设置房产销售已收款统计报表(单表报表模版)"),
        .ExportReportName = QStringLiteral("房产销售已收款统计报表"),
        .PrintFields = {"REGION_NAME", "MONEY_NUMBER", "PAY_ROOM_MONEY"},
    };
    return d;
}

const TRegionSumDesign &PayCommissionMoneySumDesign()
{
    static const TRegionSumDesign d{
        .FormName = QStringLiteral("PayCommissionMoneySumForm"),
        .Caption = QStringLiteral("房产已收代办费用统计报表窗口"),
        .Program = QStringLiteral("房产已收代办费用统计报表"),
        .FindCaption = QStringLiteral("房产销售已收代办费用资料"),
        .LayoutFormName = QStringLiteral("PayCommissionMoneySum"),
        .CancelCondition = kCancel,
        .Measure = {QStringLiteral("KQ_ROOM_COMMISSION_PAY_MONEY_TABLE A,KQ_ROOM_TABLE B"),
                    QStringLiteral("A.ROOM_RECORD_ID = B.ROOM_RECORD_ID"), QStringLiteral("MONEY_NUMBER"),
                    QStringLiteral("A.ROOM_RECORD_ID"), QStringLiteral("A"), {"PAY_COMMISSION_MONEY"}},
        .Columns = feeSumColumns,
        .Buttons = {{QStringLiteral("SpeedButton1"), QStringLiteral("相收款明细记录"),
                     QStringLiteral("没有房产销售已收代办费统计资料,不能有相关明细资料"), RegionDrill::FeesCollected}},
        .PrintIndex = QStringLiteral("PayCommissionMoneySum"),
        .DesignCaption = QStringLiteral("设置房产销售已收代办费用统计报表(单表报表模版)"),
        .ExportReportName = QStringLiteral("房产销售已收代办费用统计报表"),
        .PrintFields = {"REGION_NAME", "MONEY_NUMBER", "PAY_COMMISSION_MONEY"},
    };
    return d;
}

const TRegionSumDesign &SellClientOughtMoneySumDesign()
{
    static const TRegionSumDesign d{
        .FormName = QStringLiteral("SellClientOughtMoneySumForm"),
        .Caption = QStringLiteral("房产销售付款计划统计报表窗口"),
        .Program = QStringLiteral("房产销售付款计划统计报表"),
        .FindCaption = QStringLiteral("房产销售付款计划"),
        .LayoutFormName = QStringLiteral("SellClientOughtSumForm"),
        .CancelCondition = kCancel,
        .Measure = {QStringLiteral("KQ_CLIENT_OUGHT_MONEY_TABLE A,KQ_ROOM_TABLE B"), QStringLiteral("A.ROOM_RECORD_ID = B.ROOM_RECORD_ID"),
                    QStringLiteral("OUGHT_NUMBER"), QStringLiteral("A.ROOM_RECORD_ID"), QStringLiteral("A"),
                    {"CHARGE_CORPUS_MONEY", "CHARGE_ACCRUAL_MONEY", "CHARGE_SUM_MONEY", "CHARGE_PAY_MONEY", "CHARGE_OWE_MONEY"}},
        .Columns = planSumColumns,
        .Buttons = {{QStringLiteral("SpeedButton1"), QStringLiteral("相应收款明细记录"),
                     QStringLiteral("没有房产付款计划统计资料,不能有相关收款明细资料"), RegionDrill::PlanReceipts},
                    {QStringLiteral("SpeedButton2"), QStringLiteral("相应付款计划明细"),
                     QStringLiteral("没有房产付款计划统计资料,不能有相关明细资料"), RegionDrill::PlanLines}},
        .PrintIndex = QStringLiteral("SellClientOughtSumForm"),
        .DesignCaption = QStringLiteral("设置房产销售付款计划统计报表(单表报表模版)"),
        .ExportReportName = QStringLiteral("房产销售付款计划统计报表"),
        .PrintFields = {"REGION_NAME", "OUGHT_NUMBER", "CHARGE_CORPUS_MONEY", "CHARGE_ACCRUAL_MONEY", "CHARGE_SUM_MONEY",
                        "CHARGE_PAY_MONEY", "CHARGE_OWE_MONEY"},
    };
    return d;
}

TRegionSumForm::TRegionSumForm(QWidget *owner, const TRegionSumDesign &design) : TRegionTreeForm(owner), m_design(design)
{
    setObjectName(design.FormName);
    setWindowTitle(design.Caption);
    FixSalesWindowSize(this);
    for (QToolButton *b : {button_add, button_edit, button_delete, button_save, button_cancel, Button_Other})
        setButtonVisible(b, false);
    for (QToolButton *b : {button_check, button_First, button_Prior, button_next, button_Last})
        setButtonVisible(b, true);
    button_check->setText(QStringLiteral("审核"));

    auto *right = placeRegionTree(Panel1, 200);
    auto *labelPanel = new QFrame(Panel1);
    labelPanel->setFrameShape(QFrame::StyledPanel);
    auto *labelLayout = new QHBoxLayout(labelPanel);
    labelLayout->setContentsMargins(5, 2, 5, 2);
    KQ3DLabel1 = new TKQ3DLabel(labelPanel);
    KQ3DLabel1->setObjectName(QStringLiteral("KQ3DLabel1"));
    KQ3DLabel1->setAlignment(Qt::AlignCenter);
    labelLayout->addWidget(KQ3DLabel1);
    right->addWidget(labelPanel);
    DBGrid1 = new TKQNDBGrid(Panel1);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    right->addWidget(DBGrid1, 1);
    auto *bar = new QHBoxLayout;
    bar->addStretch(1);
    for (const RegionDrillButton &b : design.Buttons) {
        auto *button = new QToolButton(Panel1);
        button->setObjectName(b.ObjectName);
        button->setText(b.Caption);
        bar->addWidget(button);
        DrillButtons << button;
        setClickHandler(button, [this, b, button](QObject *) { drillClick(b, button); });
    }
    bar->addStretch(1);
    right->addLayout(bar);

    QList<RoomFieldSetting> settings;
    if (design.RoomFields) {
        QyFieldName = OpenRoomFieldSettings(this, true);
        settings = ReadRoomFieldSettings(QyFieldName);
    }
    m_columns = MakeFieldsData(design.Columns(settings));
    // The room columns stand in the settings' order.
    FormatSumFields(Query, design.RoomFields ? m_columns : TFieldsDataRef());
    Query->SetFieldsData(m_columns);
    Query->DBNGride = DBGrid1;
    DBGrid1->setDataSource(DS);
    DBGrid1->SetFieldsData(m_columns);
    DBGrid1->StoreLayoutUnder(design.LayoutFormName, QStringLiteral("SYS_SELL_ROOM_SUM_TABLE"));
    DBGrid1->SetColWidthChange = true;
    DBGrid1->SaveOrder = true;

    FindFormDialog = MakeFindDialog(this, design.FindCaption);
    FindFormDialog->SqlType = urStandard;
    FindFormDialog->PopupWindow = [this](QString &value, QString &id, QString &field) {
        SalesFindPopup(employeePicker(), value, id, field);
    };
    FindFormDialog->SetFieldsData(m_columns);
    FindFormDialog->AllDataSQL = QStringLiteral("SELECT * FROM ") + design.Measure.From;
    ComposeName = kStatisticsGroup;
    ProgramName = design.Program;

    setClickHandler(button_find, [this](QObject *) { findClick(); });
}

TRegionSumForm::~TRegionSumForm() = default;


TSelectEmployeeForm *TRegionSumForm::employeePicker()
{
    return m_employeePicker.get();
}

void TRegionSumForm::FormShow()
{
    TKQDForm::FormShow();
    if (!chooseRootNode())
        return;
    if (!runSearch()) {
        SearchCondition = {m_design.CancelCondition, {}};
        KQ3DLabel1->setCaption(QStringLiteral("查找条件：不显示资料"));
    }
    MakeRegionSum();
    m_creating = false;
}

bool TRegionSumForm::runSearch()
{
    if (!FindFormDialog->Execute())
        return false;
    SearchCondition = FindFormDialog->ChosenBoundCondition();
    const QString text = FindFormDialog->ChosenText();
    KQ3DLabel1->setCaption(kFindCaption + text);
    return true;
}

void TRegionSumForm::findClick()
{
    if (!nodeChosen())
        return;
    if (runSearch())
        MakeRegionSum();
}

void TRegionSumForm::regionChosen() { MakeRegionSum(); }

void TRegionSumForm::MakeRegionSum()
{
    const BoundStatement s = RegionSumStatement(m_design.Measure, RegionID, SearchCondition,
                                                regionRightsApply() ? G().CurrentUserID : QString(),
                                                DbRegistry::dialect(Query->databaseName()));
    // The progress window while the statement runs, closed also when it fails.
    TKQThread progress;
    progress.setCaption(QStringLiteral("正在统计......"));
    progress.setKind(crFind);
    progress.Start();
    Query->CloseQuery();
    Query->setSql({s.sql});
    for (const auto &p : s.params)
        Query->setParam(p.first, p.second);
    Query->OpenQuery();
    progress.Stop();
}

void TRegionSumForm::drillClick(const RegionDrillButton &button, QToolButton *sender)
{
    if (!Query->active() || Query->isEmpty()) {
        ShowPromptMsg(button.EmptyMessage);
        return;
    }
    const QString rowRegion = Query->fieldByName(QStringLiteral("REGION_RECORD_ID"))->asString().trimmed();
    DrillListRequest request{.Title = Query->fieldByName(QStringLiteral("REGION_NAME"))->asString().trimmed(),
                             .Condition = RegionRowCondition(rowRegion, rowRegion == RegionID),
                             .Rights = Rights,
                             .Search = SearchCondition,
                             .Through = button.List == RegionDrill::PlanReceipts ? DrillThrough::PlanLines : DrillThrough::Rows};
    const kinds::Kind kind = button.List == RegionDrill::Rooms           ? kinds::ShowSellRoom
                      : button.List == RegionDrill::Receipts || button.List == RegionDrill::PlanReceipts ? kinds::ShowSellRoomMoney
                      : button.List == RegionDrill::FeesCollected ? kinds::ShowPayCommissionMoney
                                                                  : kinds::ShowSellClientOught;
    OpenWindow(QString(kind), this, request, {.LockedButton = sender});
}

void TRegionSumForm::Print()
{
    PrintRequest p;
    p.PrintIndex = m_design.PrintIndex;
    p.TemplateTable = QStringLiteral("SYS_PRINT_SUM_MONEY_TABLE");
    p.TemplateKind = 1;
    p.DesignCaption = m_design.DesignCaption;
    if (m_design.ReportNameWithRegion)
        p.MasterDataSetPath = QStringLiteral("M,") + m_design.FormName + QStringLiteral(".Query");
    auto captionOf = [this](const QString &f) {
        for (const TFieldsData &d : *m_columns)
            if (d.FieldName == f)
                return d.Caption;
        return f;
    };
    for (const QString &f : printFields()) {
        p.MasterFields.append({f, captionOf(f), QStringLiteral("M"), true, true});
        p.ExportColumns.append({f, QString(), captionOf(f)});
        p.ExportSums.append({f == QLatin1String("REGION_NAME") ? QStringLiteral("合计:") : DBGrid1->FooterText(f), QString(), QString()});
    }
    p.BookmarkDataSet = Query;
    p.ExportEnabled = true;
    p.ExportDataSet = Query;
    QString region;
    if (m_design.ReportNameWithRegion && RegionID != kRootRegionID)
        region = MakeRegionFullName(RegionID);
    p.ExportReportName = region + m_design.ExportReportName;
    p.ExportSerialColumn = true;
    OpenPrintEntry(this, p, {.LockedButton = button_print});
}

QStringList TRegionSumForm::printFields() const
{
    QStringList fields = m_design.PrintFields;
    if (!m_design.RoomFields)
        return fields;
    for (const TFieldsData &d : *m_columns) {
        const QString &name = d.FieldName;
        const bool figure = (name.contains(QLatin1String("_AREA")) && name != QLatin1String("SELL_AREA")) ||
                            name.contains(QLatin1String("_MONEY"));
        if (figure && m_design.Measure.SumColumns.contains(name) && !fields.contains(name))
            fields << name;
    }
    return fields;
}

// The four windows, registered under their class names without the T.
class TSellRoomSumForm : public TRegionSumForm {
public:
    explicit TSellRoomSumForm(QWidget *owner = nullptr) : TRegionSumForm(owner, SellRoomSumDesign()) {}
};
class TSellRoomMoneySumForm : public TRegionSumForm {
public:
    explicit TSellRoomMoneySumForm(QWidget *owner = nullptr) : TRegionSumForm(owner, SellRoomMoneySumDesign()) {}
};
class TPayCommissionMoneySumForm : public TRegionSumForm {
public:
    explicit TPayCommissionMoneySumForm(QWidget *owner = nullptr) : TRegionSumForm(owner, PayCommissionMoneySumDesign()) {}
};
class TSellClientOughtMoneySumForm : public TRegionSumForm {
public:
    explicit TSellClientOughtMoneySumForm(QWidget *owner = nullptr) : TRegionSumForm(owner, SellClientOughtMoneySumDesign()) {}
};

VELMORA_REGISTER_KIND(kinds::SellRoomSum, TSellRoomSumForm);
VELMORA_REGISTER_KIND(kinds::SellRoomMoneySum, TSellRoomMoneySumForm);
VELMORA_REGISTER_KIND(kinds::PayCommissionMoneySum, TPayCommissionMoneySumForm);
VELMORA_REGISTER_KIND(kinds::SellClientOughtMoneySum, TSellClientOughtMoneySumForm);

} // namespace velmora
