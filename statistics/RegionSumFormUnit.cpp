/*
 * Builds the four region statistics windows from one form class and four designs. A design names
 * its tables, counted and summed columns, column function and drill lists. The constructor turns
 * it into a window description, and each reading of rows runs MakeRegionSum(), which makes one
 * statement from the measure, the chosen region and the search. The column list kept in the
 * constructor later decides what is printed, while the current row of Query decides what a drill
 * list shows. A name summed by a measure must also be the field name of a column, or its figure
 * has no place in the grid.
 */
#include "RegionSumFormUnit.h"

#include "Database.h"
#include "EditorFactory.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "KQThreadUnit.h"
#include "MoneyQueryDesign.h"
#include "RoomFindFields.h"
#include "WindowKinds.h"
#include "WindowRegistry.h"

#include <array>


namespace velmora {

namespace {

void addAudit(TFieldsDataArray &a)
{
    // The alias is A, the money table of moneyMeasure(). The room statistics have no table A and
    // get their audit columns from AppendRoomFindFields() under alias B.
    a << AuditFieldsData(true, 0, 0, QStringLiteral("A"));
}
// The region and its count before the summed columns, the hidden region last.
void addRegionCount(TFieldsDataArray &a, const char *count, const char *caption)
{
    // The count's field name must equal the measure's CountColumn: MONEY_NUMBER for receipts and
    // fees, OUGHT_NUMBER for plans.
    a << StatColumn("REGION_NAME", QStringLiteral("房产名称"), "C", "合计:") << StatColumn(count, QString::fromUtf8(caption), "N", "@Sum");
}

// Used twice: as the summed columns of the room measure, and in printFields() as the filter for
// the configured columns. A new sum has to be added here before it can be printed.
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
    // Only the descriptors are returned. The print fields and sort choices that
    // AppendRoomFindFields() also fills are dropped, because printing here goes through
    // printFields().
    RoomFindFields f;
    f.Descriptors << TFieldsData{.FieldName = "STATUS", .Caption = "状态", .DataType = "C", .Width = 8, .Required = true,
                                 .FindKind = "ES", .FindField = "ROOM_STATUS_ID", .FindTable = "B"}
                  << StatColumn("REGION_NAME", QStringLiteral("房产名称"), "C", "合计")
                  << StatColumn("ROOM_NUMBER", QStringLiteral("房产数量"), "N", "@Sum");
    // Appends behind the three leading entries. The hidden REGION_RECORD_ID that drillRequest()
    // reads comes from this call, even when there are no settings.
    AppendRoomFindFields(f, settings, RoomColumnsUse::Statistics, ReadIdFlag(kShowAgentRoomsSetting));
    return f.Descriptors;
}

// The search entries of the money statistics: status, date, buyer and receipt number.
TFieldsDataArray moneySearch(const char *date, const char *number)
{
    // The buyer's caption follows the room field settings, so the search names the buyer as the
    // room windows do; the literal is the fallback.
    const QString client = ReadRoomCaption(QStringLiteral("CLIENT_NAME"), QStringLiteral("客户名称"), true);
    return {StatColumn("STATUS", QStringLiteral("状态"), "C", "", "B", "A", "已审核;未审核"),
            StatColumn(date, QStringLiteral("付款日期"), "D", "", "D", "A"), StatColumn("CLIENT_NAME", client, "C", "", "T", "B"),
            StatColumn(number, QStringLiteral("票据编号"), "C", "", "T", "A")};
}

// The money statistics: the search entries (`own` after the buyer), the note and
// the audit columns, the region and its record count, the amount `money` and the
// hidden region.
TFieldsDataArray moneySumColumns(const char *date, const char *number, const char *money, const TFieldsDataArray &own = {})
{
    TFieldsDataArray a = moneySearch(date, number);
    // Index 3 is the place right after CLIENT_NAME. With PAY_TYPE as the one extra entry, the
    // order becomes STATUS, date, CLIENT_NAME, PAY_TYPE, receipt number. Adding i keeps several
    // entries in their given order.
    for (qsizetype i = 0; i < own.size(); ++i)
        a.insert(3 + i, own[i]);
    a << StatColumn("NOTE", QStringLiteral("备注"), "C", "", "T", "A");
    addAudit(a);
    addRegionCount(a, "MONEY_NUMBER", "单据数量");
    // The hidden region id must stay among the columns: drillRequest() reads it from the row to
    // know which region was picked.
    a << StatColumn(money, QStringLiteral("付款金额"), "N", "@Sum") << HiddenColumn("REGION_RECORD_ID");
    return a;
}

TFieldsDataArray receiptSumColumns(const QList<RoomFieldSetting> &)
{
    // PAY_ROOM_MONEY is also the one summed column of the receipts measure; the two names have to
    // change together.
    return moneySumColumns("PAY_ROOM_DATE", "PAY_ROOM_ID", "PAY_ROOM_MONEY",
                           {StatColumn("PAY_TYPE", QStringLiteral("付款类别"), "C", "", "B", "A", "首付款;按揭付款;分期付款;一次性付款")});
}

TFieldsDataArray feeSumColumns(const QList<RoomFieldSetting> &)
{
    return moneySumColumns("PAY_COMMISSION_DATE", "PAY_COMMISSION_ID", "PAY_COMMISSION_MONEY");
}

TFieldsDataArray planSumColumns(const QList<RoomFieldSetting> &)
{
    // Built apart from moneySumColumns() because a plan line has an item and a due date instead of
    // a buyer and a receipt number, and several amounts instead of one.
    TFieldsDataArray a{StatColumn("STATUS", QStringLiteral("状态"), "C", "", "B", "A", "未审核;已审核"),
                       StatColumn("CHARGE_ITEM_NAME", QStringLiteral("款项名称"), "C", "", "T", "A"),
                       StatColumn("CHARGE_LIMIT_DATE", QStringLiteral("付款期限"), "D", "", "D", "A")};
    addRegionCount(a, "OUGHT_NUMBER", "计划数量");
    // These amounts are summed under the names in kPlanMoneyColumns, which the plan design gives
    // to its measure.
    AppendPlanMoneyColumns(a, "T");
    a << StatColumn("NOTE", QStringLiteral("备注"), "C", "", "T", "A");
    addAudit(a);
    a << HiddenColumn("REGION_RECORD_ID");
    return a;
}

// Records of a money table joined to their rooms: counted by room, `sums` summed.
RegionSumMeasure moneyMeasure(const char *table, const char *count, const QStringList &sums)
{
    // For KQ_ROOM_PAY_MONEY_TABLE the tables read "KQ_ROOM_PAY_MONEY_TABLE A,KQ_ROOM_TABLE B". A
    // holds the amounts and B the region, and the join condition keeps each record with its own
    // room. The search entries rely on these two aliases.
    return {QString::fromLatin1(table) + QStringLiteral(" A,KQ_ROOM_TABLE B"), QStringLiteral("A.ROOM_RECORD_ID = B.ROOM_RECORD_ID"),
            QString::fromLatin1(count), QStringLiteral("A.ROOM_RECORD_ID"), QStringLiteral("A"), sums};
}

const QString kNoRows = QStringLiteral("没有房产统计资料,不能有相关明细资料");

// The list of `kind` behind a row, `empty` said on an empty list; its button is
// named by its place ("SpeedButton1" first).
TDrillDown drill(const char *caption, kinds::Kind kind, const QString &empty)
{
    // Button and Open stay unset here, since they depend on the place in the list and on the
    // window instance; the constructor fills them in.
    return {.Caption = QString::fromUtf8(caption), .Kind = QString(kind), .EmptyMessage = empty};
}

// A window of the family: its names and print key, its own parts, and what the
// family shares (the statistics group, the region tree, the search whose
// cancelling at show shows nothing, layouts and templates in the tables of sums).
TRegionSumDesign regionSumDesign(const TWindowKey &key, TRegionSumDesign d)
{
    TWindowDescription &w = d.Window;
    // The partly filled description goes in and the result replaces it, so the shared parts have
    // to be set after this line.
    w = KeyedDescription(key, QStringLiteral("SYS_SELL_ROOM_SUM_TABLE"), QStringLiteral("SYS_PRINT_SUM_MONEY_TABLE"), w);
    w.ProgramGroup = kStatisticsGroup;
    w.Tree = RegionTreePart(200);
    w.Search.CancelCondition = QStringLiteral(" B.REGION_RECORD_ID = 'MONEY_TYPE'");
    return d;
}

} // namespace

const TRegionSumDesign &RegionSumDesign(RegionSumWindow window)
{
    // Built once, on the first call, and shared by all windows of the family. The enum value is
    // the index, so the entries must stand in the order of RegionSumWindow: FeesCollected is 2 and
    // gets the third design. A new window needs an entry here, a larger array size, an enum value
    // and a kind in the registration below.
    static const std::array<TRegionSumDesign, 4> designs{
        regionSumDesign({"SellRoomSumForm", "房产销售数据统计报表窗口", "房产销售数据统计报表", "SellRoomSumForm",
                         "设置房产销售数据统计报表(单表报表模版)", "房产销售数据统计报表"},
                        {.Window = {.Search = {.Caption = "房产销售资料"},
                                    .Drills = {drill("相关房产明细记录", kinds::ShowSellRoom, kNoRows)}},
                         .Measure = {"KQ_ROOM_TABLE B", QString(), "ROOM_NUMBER", "B.ROOM_RECORD_ID", "B", kRoomSums},
                         .Columns = roomSumColumns, .RoomFields = true, .ReportNameWithRegion = true}),
        regionSumDesign({"SellRoomMoneySumForm", "房产销售已收帐款统计报表窗口", "房产销售已收帐款统计报表", "SellRoomMoneySumForm",
                         "设置房产销售已收款统计报表(单表报表模版)", "房产销售已收款统计报表"},
                        {.Window = {.Search = {.Caption = "房产销售收款资料"},
                                    .Drills = {drill("相收款明细记录", kinds::ShowSellRoomMoney, kNoRows)}},
                         .Measure = moneyMeasure("KQ_ROOM_PAY_MONEY_TABLE", "MONEY_NUMBER", {"PAY_ROOM_MONEY"}),
                         .Columns = receiptSumColumns}),
        regionSumDesign({"PayCommissionMoneySumForm", "房产已收代办费用统计报表窗口", "房产已收代办费用统计报表", "PayCommissionMoneySum",
                         "设置房产销售已收代办费用统计报表(单表报表模版)", "房产销售已收代办费用统计报表"},
                        {.Window = {.Search = {.Caption = "房产销售已收代办费用资料"},
                                    .Drills = {drill("相收款明细记录", kinds::ShowPayCommissionMoney,
                                                     "没有房产销售已收代办费统计资料,不能有相关明细资料")}},
                         .Measure = moneyMeasure("KQ_ROOM_COMMISSION_PAY_MONEY_TABLE", "MONEY_NUMBER", {"PAY_COMMISSION_MONEY"}),
                         .Columns = feeSumColumns}),
        regionSumDesign({"SellClientOughtMoneySumForm", "房产销售付款计划统计报表窗口", "房产销售付款计划统计报表", "SellClientOughtSumForm",
                         "设置房产销售付款计划统计报表(单表报表模版)", "房产销售付款计划统计报表"},
                        {.Window = {.Search = {.Caption = "房产销售付款计划"},
                                    .Drills = {drill("相应收款明细记录", kinds::ShowSellRoomMoney, "没有房产付款计划统计资料,不能有相关收款明细资料"),
                                               drill("相应付款计划明细", kinds::ShowSellClientOught, "没有房产付款计划统计资料,不能有相关明细资料")}},
                         .Measure = moneyMeasure("KQ_CLIENT_OUGHT_MONEY_TABLE", "OUGHT_NUMBER", kPlanMoneyColumns),
                         .Columns = planSumColumns, .ReceiptsThroughPlanLines = true})};
    return designs[size_t(window)];
}

TRegionSumForm::TRegionSumForm(QWidget *owner, const TRegionSumDesign &design) : TDesignedRegionForm(owner, design)
{
    queryTools(true, false);
    QList<RoomFieldSetting> settings;
    // The money windows skip this and pass an empty list, which their column functions ignore.
    if (design.RoomFields) {
        QyFieldName = OpenRoomFieldSettings(this, true);
        settings = ReadRoomFieldSettings(QyFieldName);
    }
    // A copy, because the design is shared and constant while the openers set below capture this
    // one window.
    TWindowDescription window = design.Window;
    window.Fields = design.Columns(settings);
    // Taking the tables from the measure keeps the aliases that the search entries refer to.
    window.Search.AllDataSql = QStringLiteral("SELECT * FROM ") + design.Measure.From;
    for (qsizetype i = 0; i < window.Drills.size(); ++i) {
        TDrillDown &list = window.Drills[i];
        // The first list gets SpeedButton1, the second SpeedButton2, so the order of the drills in
        // a design decides which button opens which list.
        list.Button = QStringLiteral("SpeedButton%1").arg(i + 1);
        // In the plan window the first list (ShowSellRoomMoney) goes through PlanLines and the
        // second (ShowSellClientOught) through Rows. The receipts window opens ShowSellRoomMoney
        // too, but its flag is off, so it uses Rows.
        const DrillThrough through = design.ReceiptsThroughPlanLines && list.Kind == QString(kinds::ShowSellRoomMoney)
                                         ? DrillThrough::PlanLines
                                         : DrillThrough::Rows;
        list.Open = DrillWith<DrillListRequest>([this, through] { return drillRequest(through); });
    }
    // The fields and drills must be complete before this call, and describedFields() can be read
    // only after it.
    describeList(window);
    m_columns = describedFields();
    // The room columns stand in the settings' order.
    FormatSumFields(Query, design.RoomFields ? m_columns : TFieldsDataRef());
}

TRegionSumForm::~TRegionSumForm() = default;

void TRegionSumForm::MakeRegionSum()
{
    // The user id is passed only where region rights apply, otherwise an empty one. The dialect
    // comes from the database Query is connected to, so the statement suits the place it runs.
    const BoundStatement s = RegionSumStatement(m_design.Measure, RegionID, SearchCondition,
                                                regionRightsApply() ? G().CurrentUserID : QString(),
                                                DbRegistry::dialect(Query->databaseName()));
    // The progress window while the statement runs, closed also when it fails.
    TKQThread progress;
    progress.setCaption(QStringLiteral("正在统计......"));
    progress.setKind(crFind);
    progress.Start();
    Query->CloseQuery();
    // The text is set on a closed query and before the parameters, which belong to the
    // placeholders of the new text.
    Query->setSql({s.sql});
    for (const auto &p : s.params)
        Query->setParam(p.first, p.second);
    Query->OpenQuery();
    progress.Stop();
}

std::optional<DrillListRequest> TRegionSumForm::drillRequest(DrillThrough through) const
{
    // Trimmed so that padding of a fixed-width id can't spoil the comparison with RegionID below.
    const QString rowRegion = Query->fieldByName(QStringLiteral("REGION_RECORD_ID"))->asString().trimmed();
    // The row equal to RegionID holds only the region's own records, while a child row includes
    // everything below it. The comparison passes this difference on, so the list covers the same
    // records as the row's figures.
    return DrillListRequest{.Title = Query->fieldByName(QStringLiteral("REGION_NAME"))->asString().trimmed(),
                            .Condition = RegionRowCondition(rowRegion, rowRegion == RegionID),
                            .Rights = Rights,
                            .Search = SearchCondition,
                            .Through = through};
}

bool TRegionSumForm::completePrint(PrintRequest &p)
{
    // At the root region the report name stays as it is; below it, the region's full name is put
    // in front.
    if (m_design.ReportNameWithRegion) {
        p.MasterDataSetPath = QStringLiteral("M,") + objectName() + QStringLiteral(".Query");
        if (RegionID != kRootRegionID)
            p.ExportReportName = MakeRegionFullName(RegionID) + p.ExportReportName;
    }
    // The region's footer is given here because the grids differ: the room grid shows 合计, the
    // others 合计:. The other footers are taken from the grid as displayed.
    AddPrintedColumns(p, m_columns, printFields(), [this](const QString &f) {
        return f == QLatin1String("REGION_NAME") ? QStringLiteral("合计:") : DBGrid1->FooterText(f);
    });
    return true;
}

QStringList TRegionSumForm::printFields() const
{
    const RegionSumMeasure &m = m_design.Measure;
    QStringList fields{QStringLiteral("REGION_NAME"), m.CountColumn};
    // The money windows print their sums in the order of the measure.
    if (!m_design.RoomFields)
        return fields + m.SumColumns;
    // Walking the described columns rather than SumColumns gives the order of the settings.
    // PUBLIC_AREA is printed if configured; a contract amount is printed only when the agency
    // columns were appended. The last test keeps a name from being printed twice.
    for (const TFieldsData &d : *m_columns) {
        const QString &name = d.FieldName;
        // The kinds in RegionSumWindow's order.
const bool figure = (name.contains(QLatin1String("_AREA")) && name != QLatin1String("SELL_AREA")) ||
                            name.contains(QLatin1String("_MONEY"));
        if (figure && m.SumColumns.contains(name) && !fields.contains(name))
            fields << name;
    }
    return fields;
}

// Runs at program start. The kinds stand in the same order as the enum and the designs, so a kind
// moved alone would open another window's statistics.
const bool registered = RegisterDesigned<TRegionSumForm>(RegionSumDesign,
                                                         {kinds::SellRoomSum, kinds::SellRoomMoneySum,
                                                          kinds::PayCommissionMoneySum, kinds::SellClientOughtMoneySum});

} // namespace velmora
