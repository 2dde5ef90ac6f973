/*
 * Drives the by-name commission and fee windows from design records: two designs sum amounts per
 * name, one lists the records themselves. The constructor turns a design into grid, buttons,
 * column descriptors and search. Each reading goes through OpenGroupSum, which settles the sort
 * order, lets statement() write the SQL and binds the region and search values it refers to. The
 * list behind a row starts from the current row of that same Query and carries the region and
 * search along. Printing reuses the column descriptors and the totals already standing in the
 * grid's footer.
 */
#include "GroupSumFormUnit.h"

#include "Database.h"
#include "KQDataSourceUnit.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "MoneyQueryDesign.h"
#include "Prompt.h"
#include "RoomFindFields.h"
#include "SalesWindowParts.h"
#include "SelectEmployeeFormUnit.h"
#include "SelectFormUnit.h"
#include "SelectItemUnit.h"
#include "SelectRegionRoomFormUnit.h"
#include "StatisticsParts.h"
#include "WindowKinds.h"
#include "WindowOpener.h"
#include "WindowRegistry.h"

#include <QToolButton>
#include <array>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Takes kind before footer, the reverse of StatColumn. A column with a non-empty kind also gets
// table alias "A", one with "" gets none. The kind is dereferenced, so pass "" and not null.
TFieldsData field(const char *name, const QString &caption, const char *type, const char *kind, const char *footer = "")
{
    return StatColumn(name, caption, type, footer, kind, *kind ? "A" : "");
}
void addAudit(TFieldsDataArray &a)
{
    a << field("NOTE", QStringLiteral("备注"), "C", "T");
    AppendAuditColumns(a, {"CREATE_NAME", "CREATE_DATE", "EDIT_NAME", "EDIT_DATE"}, "A");
}

// The room picker's search entry: the picked region or room (its condition is the picker's).
TFieldsData placeSearch()
{
    // The kind "BS" makes field() set the alias "A", which is wrong for this entry: HOUSE_ADD is
    // read from the room table B, and the picker is asked for a condition on B. So the alias is
    // cleared again.
    TFieldsData d = field("HOUSE_ADD", QStringLiteral("房产地址"), "C", "BS");
    d.FindTable.clear();
    d.Visible = false;
    return d;
}

// The descriptors cover more than the result: the grouped statement returns just the name and the
// two sums, so the place entry, the note and the audit columns have no field in the rows.
TFieldsDataArray sellerColumns()
{
    TFieldsDataArray a;
    a << placeSearch() << field("SELL_EMPLOYEE_NAME", QStringLiteral("销售人员"), "C", "DT", "合计:")
      << field("SELL_EMPLOYEE_PAY_MONEY", QStringLiteral("销售金额"), "N", "", "@Sum")
      << field("SELL_EMPLOYEE_MONEY", QStringLiteral("销售佣金"), "N", "T", "@Sum");
    addAudit(a);
    return a;
}

TFieldsDataArray sellerLineColumns()
{
    TFieldsDataArray a;
    // The place first: the descriptors give the grid its column order.
    a << placeSearch() << RoomPlaceColumn(QStringLiteral("合计:"))
      << field("SELL_EMPLOYEE_NAME", QStringLiteral("销售人员"), "C", "DT", "@Count")
      << field("SELL_EMPLOYEE_PAY_MONEY", QStringLiteral("销售金额"), "N", "", "@Sum")
      << field("SELL_EMPLOYEE_RATE", QStringLiteral("佣金比例"), "N", "")
      << field("SELL_EMPLOYEE_MONEY", QStringLiteral("销售佣金"), "N", "", "@Sum");
    addAudit(a);
    // The place entry and these hidden descriptors both carry HOUSE_ADD. This design's PrintFields
    // and ExportFields name HOUSE_ADD and ROOM_ID, so keep both described even though the grid
    // shows the combined place column instead.
    a << HiddenColumn("MONEY_RECORD_ID") << HiddenColumn("ROOM_RECORD_ID") << HiddenColumn("HOUSE_ADD", QStringLiteral("房产地址"))
      << HiddenColumn("ROOM_ID", QStringLiteral("房号"));
    return a;
}

TFieldsDataArray feeColumns()
{
    TFieldsDataArray a;
    // STATUS has to stay the first descriptor, because its choices are set through a[0] below.
    a << field("STATUS", QStringLiteral("状态"), "C", "B") << field("COMMISSION_NAME", QStringLiteral("费用名称"), "C", "DT", "@Count")
      << field("COMMISSION_MONEY", QStringLiteral("代办金额"), "N", "T", "@Sum");
    a[0].FindField = QStringLiteral("已审核;未审核");
    // The caption comes from the room settings, with the given text as the default. field() would
    // have this column searched in A, the fee records, so the alias is changed to B, the rooms.
    TFieldsData client = field("CLIENT_NAME", ReadRoomCaption(QStringLiteral("CLIENT_NAME"), QStringLiteral("客户名称"), true), "C", "T");
    client.FindTable = QStringLiteral("B");
    a << client;
    AppendAuditColumns(a, {"VERIFY_NAME", "VERIFY_DATE"}, "A");
    addAudit(a);
    return a;
}

// The records must come first as A and the rooms second as B, since the statement and the search
// conditions use these aliases. The record table's name must end at the first blank, as the
// constructor cuts it out there.
const QString kSellers = QStringLiteral("KQ_ROOM_SELL_EMPLOYEE_NAME_TABLE A,KQ_ROOM_TABLE B");
// Order matters: statement() sorts by the last sum, so SELL_EMPLOYEE_MONEY at the end is what
// makes the second choice, 按销售佣金排序, sort by commission.
const QStringList kSellerSums{"SELL_EMPLOYEE_PAY_MONEY", "SELL_EMPLOYEE_MONEY"};
// Missing and blank names order as one, on both databases.
const QString kSellerName = QStringLiteral("COALESCE(TRIM(A.SELL_EMPLOYEE_NAME),'')");

// A window of the family on the region tree: its names and print key, the tables
// of its stored layout (none: the sums keep none) and of its templates, and its own parts.
TGroupSumDesign groupSumDesign(const TWindowKey &key, const QString &layoutTable, const QString &templateTable, TGroupSumDesign d)
{
    // The description is rebuilt from the key, the two tables and the design's own parts, so the
    // tree part is set afterwards, on the result.
    d.Window = KeyedDescription(key, layoutTable, templateTable, d.Window);
    d.Window.Tree = RegionTreePart(200);
    return d;
}

} // namespace

// Builds the designs once, on the first call, and hands out references that stay valid until the
// program ends. The argument indexes the array directly, so it must be one of the enumerators.
const TGroupSumDesign &GroupSumDesign(GroupSumWindow window)
{
    // Entries stand in the order of GroupSumWindow: SellerSums is 0, FeeSums 1, SellerLines 2. For
    // the sums, SortItems must offer the name first and the amount second, because statement()
    // fixes the meaning of choices 1 and 2. For the lines, SortItems and SortOrders must match
    // position by position.
    static const std::array<TGroupSumDesign, 3> designs{
        groupSumDesign({"SellRoomEmployeeMoneySumForm", "销售人员销售佣金统计报表窗口", "销售人员销售佣金统计报表",
                        "SellRoomEmployeeMoneySumForm", "设置销售人员销售佣金统计报表(单表报表模版)", "销售人员销售佣金统计报表"},
                       QString(), QStringLiteral("SYS_PRINT_ROOM_MONEY_TABLE"),
                       {.Window = {.ProgramGroup = kStatisticsGroup,
                                   .Search = {.Caption = "销售人员销售佣金", .CancelCondition = " A.SELL_EMPLOYEE_NAME = 'MONEY_TYPE'",
                                              .CancelCaption = "查找条件："}},
                        .From = kSellers, .GroupColumn = "SELL_EMPLOYEE_NAME", .SumColumns = kSellerSums,
                        .SortItems = {"按销售人员排序", "按销售佣金排序"}, .Columns = sellerColumns, .DrillCaption = "佣金明细显示",
                        .DrillEmptyMessage = "没有销售人员销售佣金统计资料,不能有相关明细资料", .PrintMasterPart = false}),
        groupSumDesign({"SellCommissionSumForm", "房产销售收代办费用统计报表窗口", "房产销售代办费用统计报表", "SellCommissionSumForm",
                        "设置房产销售代办费用统计报表(单表报表模版)", "房产销售代办费用统计报表"},
                       QString(), QStringLiteral("SYS_PRINT_SUM_MONEY_TABLE"),
                       {.Window = {.ProgramGroup = kStatisticsGroup,
                                   .Search = {.Caption = "房产销售代办费用资料", .CancelCondition = " A.ROOM_RECORD_ID = 'MONEY_TYPE'"}},
                        .From = "KQ_ROOM_COMMISSION_MONEY_TABLE A,KQ_ROOM_TABLE B", .GroupColumn = "COMMISSION_NAME",
                        .SumColumns = {"COMMISSION_MONEY"}, .SortItems = {"按代办费用名称排序", "按费用金额排序"}, .Columns = feeColumns}),
        groupSumDesign(
            {"SellRoomEmployeeMoneyForm", "销售人员销售佣金管理窗口", "销售人员销售佣金查询", "SellRoomEmployeeMoneyForm",
             "设置销售人员销售佣金报表(单表报表模版)", "销售人员销售佣金报表"},
            QStringLiteral("SYS_ROOM_MONEY_QUERY_TABLE"), QStringLiteral("SYS_PRINT_ROOM_MONEY_TABLE"),
            {.Window = {.ProgramGroup = kSalesGroup,
                        .Search = {.Caption = "销售人员销售佣金", .CancelCondition = " A.SELL_EMPLOYEE_NAME = 'MONEY_TYPE'",
                                   .CancelCaption = "查找条件：", .NodeMessage = "必须选择一个帐款类别(节点)"}},
             .From = kSellers, .GroupColumn = "SELL_EMPLOYEE_NAME", .SumColumns = kSellerSums,
             .SortItems = {"按销售人员排序", "按销售佣金排序", "按房产地址排序"},
             .Lines = true,
             .SortOrders = {" ORDER BY " + kSellerName + ",A.SELL_EMPLOYEE_MONEY DESC,B.HOUSE_ORDER_ID,B.ROOM_ID",
                            " ORDER BY A.SELL_EMPLOYEE_MONEY DESC," + kSellerName + ",B.HOUSE_ORDER_ID,B.ROOM_ID",
                            " ORDER BY B.HOUSE_ORDER_ID,B.ROOM_ID,A.SELL_EMPLOYEE_MONEY DESC," + kSellerName},
             .RoomCardMessageEmpty = "没有房产销售人员佣金资料,不能有相关房产和客户资料",
             .RoomCardMessageNoRoom = "没有该房产销售人员佣金的相关房产和客户资料",
             .Columns = sellerLineColumns,
             .PrintMasterPart = false,
             .PrintFields = {"ROOM_ADD", "HOUSE_ADD", "ROOM_ID", "SELL_EMPLOYEE_NAME", "SELL_EMPLOYEE_PAY_MONEY", "SELL_EMPLOYEE_RATE",
                             "SELL_EMPLOYEE_MONEY", "NOTE", "CREATE_DATE", "CREATE_NAME", "EDIT_DATE", "EDIT_NAME"},
             .ExportFields = {"HOUSE_ADD", "ROOM_ID", "SELL_EMPLOYEE_NAME", "SELL_EMPLOYEE_PAY_MONEY", "SELL_EMPLOYEE_MONEY", "NOTE"}})};
    return designs[size_t(window)];
}

// Which controls exist depends on the design: a drill caption brings SpeedButton4, Lines brings
// SpeedButton10 and the room field settings. The fee sums have neither, so both pointers stay null
// there.
TGroupSumForm::TGroupSumForm(QWidget *owner, const TGroupSumDesign &design) : TDesignedRegionForm(owner, design)
{
    queryTools(false, false);

    auto *right = placeRegionTree(Panel1, 200);
    KQ3DLabel1 = AddCaptionLabel(Panel1, right);
    DBGrid1 = AddListGrid(Panel1, right, Query, DS);
    // The drill button goes in before the room card button, because below they are picked out as
    // the first and the last of the returned list.
    QList<QPair<QString, QString>> buttons;
    if (!design.DrillCaption.isEmpty())
        buttons.append({QStringLiteral("SpeedButton4"), design.DrillCaption});
    if (design.Lines)
        buttons.append({QStringLiteral("SpeedButton10"), QStringLiteral("相关房产和客户资料")});
    const QList<QToolButton *> bars = AddButtonBars(Panel1, right, buttons, true);
    if (!design.DrillCaption.isEmpty()) {
        SpeedButton4 = bars.first();
        setClickHandler(SpeedButton4, [this](QObject *) { drillClick(); });
    }
    if (design.Lines) {
        SpeedButton10 = bars.last();
        setClickHandler(SpeedButton10, [this](QObject *) { roomCardClick(); });
        QyFieldName = OpenRoomFieldSettings(this, true);
    }

    // Works on a copy, as the design is shared by every window of its kind. The columns are built
    // now and not with the design, so captions read from the settings are those in force when the
    // window opens.
    TWindowDescription window = design.Window;
    window.Fields = design.Columns();
    // Takes the text of From up to the first blank: "KQ_ROOM_COMMISSION_MONEY_TABLE
    // A,KQ_ROOM_TABLE B" gives "SELECT * FROM KQ_ROOM_COMMISSION_MONEY_TABLE", without alias or
    // room table.
    window.Search.AllDataSql = QStringLiteral("SELECT * FROM ") + design.From.section(QLatin1Char(' '), 0, 0);
    window.Search.Pickers = [this](QString &value, QString &id, QString &name) { findPopup(value, id, name); };
    describe(window);
    // Must follow describe(): the described fields are kept for formatting here and for
    // completePrint later.
    m_columns = describedFields();
    if (design.Lines)
        AddRoomPlaceField(Query);
    FormatSumFields(Query, design.Lines ? m_columns : TFieldsDataRef());
    // Column width changes are followed only where the description names a grid layout form.
    DBGrid1->SetColWidthChange = !window.GridLayoutForm.isEmpty();
    makeSearchDialog();
}

// Defined here, where the header of TSelectRegionRoomForm is included; the class header merely
// forward-declares the type m_roomPicker holds.
TGroupSumForm::~TGroupSumForm() = default;

// Chooses the picker by the search entry's field name, compared trimmed and in upper case. Names
// not handled here go on to the sales windows' common pickers.
void TGroupSumForm::findPopup(QString &value, QString &id, const QString &name)
{
    const QString field = name.trimmed().toUpper();
    if (field == QLatin1String("COMMISSION_NAME")) {
        SelectCommissionName(value, id);
    } else if (field == QLatin1String("HOUSE_ADD")) {
        QString text, condition;
        if (!ShowRegionRoomSelect(m_roomPicker.get(), text, condition, QStringLiteral("B"))) {
            value = text;
            id = condition;
        }
    } else {
        SalesFindPopup(EmployeePicker(), value, id, name);
    }
}

void TGroupSumForm::OpenGroupSum()
{
    // Asks only while no choice is held. Reading again keeps the order chosen before; taking a new
    // search resets it to 0, and the question comes back.
    if (OrderChoice == 0)
        OrderChoice = AskSortChoice(m_design.SortItems);
    QVariant regionValue;
    const QString sql = statement(regionValue);
    // The old result is closed before the text is replaced, and the values are bound after it,
    // since they belong to the new statement's parameters.
    Query->CloseQuery();
    Query->setSql({sql});
    // An invalid value means that statement() wrote no region condition, so there is no KQ_REGION
    // to bind.
    if (regionValue.isValid())
        Query->setParam(QStringLiteral("KQ_REGION"), regionValue);
    for (const auto &p : SearchCondition.params)
        Query->setParam(p.first, p.second);
    Query->OpenQuery();
}

// Writes the SELECT for the current region, search and sort choice. The region's value comes back
// through regionValue, which is left untouched when no region condition applies; the search values
// are bound by the caller from SearchCondition.
QString TGroupSumForm::statement(QVariant &regionValue) const
{
    const Dialect &d = DbRegistry::dialect(Query->databaseName());
    // Blank and missing names are one group: the records of no name stay in the sums.
    const QString group = QStringLiteral("COALESCE(TRIM(A.%1),'')").arg(m_design.GroupColumn);
    QString lastSum;
    QString sql;
    if (m_design.Lines) {
        sql = QStringLiteral("SELECT A.*,B.HOUSE_ADD,B.ROOM_ID,B.HOUSE_ORDER_ID FROM ");
    } else {
        // The result column keeps the source column's name, so the grid and drillClick find it by
        // GroupColumn. GROUP BY and ORDER BY repeat the whole expression, as the bare name could
        // also mean the untrimmed source column.
        QStringList cols{group + QStringLiteral(" AS ") + m_design.GroupColumn};
        for (const QString &c : m_design.SumColumns) {
            // A missing amount counts as 0, so a name whose amounts are all missing shows a zero
            // sum and not NULL. After the loop lastSum holds the last column's sum, which the
            // ordering uses; SumColumns must therefore not be empty.
            lastSum = d.decimalSum(QStringLiteral("COALESCE(A.%1,0)").arg(c));
            cols << lastSum + QStringLiteral(" AS ") + c;
        }
        sql = QStringLiteral("SELECT ") + cols.join(QLatin1Char(',')) + QStringLiteral(" FROM ");
    }
    sql += m_design.From + QStringLiteral(" WHERE A.ROOM_RECORD_ID = B.ROOM_RECORD_ID");
    const DrillSql region = regionCondition(QStringLiteral("B.REGION_RECORD_ID"));
    // Only the first parameter's value is handed back, so the region condition is taken to have
    // just one.
    if (!region.sql.isEmpty()) {
        sql += QStringLiteral(" AND ") + region.sql;
        regionValue = region.params.first().second;
    }
    if (!SearchCondition.sql.isEmpty())
        sql += QStringLiteral(" AND ") + SearchCondition.sql;
    // Records are not grouped, so this ends the statement. Choice 3 takes index 2, the order by
    // place; choice 0 gives index -1, for which value() returns an empty string and the rows come
    // unordered.
    if (m_design.Lines)
        return sql + m_design.SortOrders.value(OrderChoice - 1);
    sql += QStringLiteral(" GROUP BY ") + group;
    // The summed column orders by its value (SQLite's exact sum is text).
    const QString byMoney = QStringLiteral("CAST(%1 AS NUMERIC)").arg(lastSum);
    // Each choice uses the other key to break ties: 1 sorts by name and then the larger sum, 2 by
    // the larger sum and then name. With any other value no ORDER BY is added.
    if (OrderChoice == 1)
        sql += QStringLiteral(" ORDER BY ") + group + QStringLiteral(",") + byMoney + QStringLiteral(" DESC");
    else if (OrderChoice == 2)
        sql += QStringLiteral(" ORDER BY ") + byMoney + QStringLiteral(" DESC,") + group;
    return sql;
}

// Opens the records behind the current row, narrowed by region, name and the search in force. The
// conditions use the aliases A and B, as statement() does.
void TGroupSumForm::drillClick()
{
    if (!Query->active() || Query->isEmpty()) {
        ShowPromptMsg(m_design.DrillEmptyMessage);
        return;
    }
    const QString name = Query->fieldByName(m_design.GroupColumn)->asString().trimmed();
    DrillCondition c;
    // At the root region no condition is added, so the list covers all regions; below it the
    // prefix match takes in the whole subtree.
    if (RegionID != kRootRegionID)
        c.add(QStringLiteral("B.REGION_RECORD_ID"), DrillOp::RegionPrefix, RegionID);
    // The row of the nameless records shows an empty name but may stand for both NULL and blank
    // values, so it needs the emptiness test; comparing with '' would miss the NULLs.
    if (name.isEmpty())
        c.add(QStringLiteral("A.") + m_design.GroupColumn, DrillOp::IsEmpty);
    else
        c.add(QStringLiteral("A.") + m_design.GroupColumn, DrillOp::Equal, name);
    QString title = QStringLiteral("销售人员：") + name;
    if (RegionID != kRootRegionID)
        title = QStringLiteral("房产地址：") + RegionName + QStringLiteral("  ") + title;
    DrillListRequest request{.Title = title, .Condition = c, .Rights = Rights, .Search = SearchCondition};
    OpenWindow(QString(kinds::ShowSellRoomEmployeeMoney), this, request, {.LockedButton = SpeedButton4});
}

// Reached only from SpeedButton10, which exists for Lines designs; the constructor opens
// QyFieldName for those same designs.
void TGroupSumForm::roomCardClick()
{
    OpenRowRoomCard(this, Query, Rights,
                    {.EmptyMessage = m_design.RoomCardMessageEmpty,
                     .NoRoomMessage = m_design.RoomCardMessageNoRoom,
                     .FieldSettings = QyFieldName,
                     .EmployeePicker = EmployeePicker()},
                    SpeedButton10);
}

bool TGroupSumForm::completePrint(PrintRequest &p)
{
    // Without fields of its own a design prints what the grouped statement returns: for the fees,
    // COMMISSION_NAME and then COMMISSION_MONEY.
    QStringList fields = m_design.PrintFields;
    if (fields.isEmpty())
        fields << m_design.GroupColumn << m_design.SumColumns;
    // The callback gives the total printed under each field. Sum columns repeat the grid's footer
    // text, so paper and screen agree. In the summed windows the name column gets the label 合计:,
    // even for the fees, whose grid footer there is declared "@Count". Other fields get nothing.
    AddPrintedColumns(
        p, m_columns, fields,
        [this](const QString &f) {
            return m_design.SumColumns.contains(f)                      ? DBGrid1->FooterText(f)
                   : f == m_design.GroupColumn && !m_design.Lines ? QStringLiteral("合计:")
                                                                    : QString();
        },
        QStringLiteral("M"), m_design.PrintMasterPart, m_design.ExportFields);
    return true;
}

// The kinds in GroupSumWindow's order.
const bool registered = RegisterDesigned<TGroupSumForm>(GroupSumDesign,
                                                        {kinds::SellRoomEmployeeMoneySum, kinds::SellCommissionSum,
                                                         kinds::SellRoomEmployeeMoney});

} // namespace velmora
