/*
 * Lists one money table for the chosen region and opens the room card or the payment plan of the
 * current row. The constructor turns the design into a window description, lets describeList make
 * the drill buttons, then prepares the query and row colours. readRows joins the region condition
 * and the search condition into one statement. Before a drill opens, roomCard or planLine checks
 * the row and returns either a request or, after a prompt, nothing.
 */
#include "SellMoneyQueryFormUnit.h"

#include "RoomFieldSettings.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "SelectEmployeeFormUnit.h"
#include "WindowKinds.h"
#include "WindowOpener.h"

#include <QToolButton>

namespace velmora {

namespace {

// A field the dataset lacks reads as an empty string, just like a blank one, so the callers'
// emptiness checks cover both.
QString rowText(Dataset *ds, const QString &field)
{
    Field *f = ds->findField(field);
    return f ? f->asString().trimmed() : QString();
}

} // namespace

TSellMoneyQueryForm::TSellMoneyQueryForm(QWidget *owner, const TMoneyQueryDesign &design)
    : TDesignedRegionForm(owner, design)
{
    queryTools(true, false);
    // A copy, so the columns and drills added below do not alter the shared design.
    TWindowDescription d = design.Window;
    d.Fields = design.Columns(true);
    d.Drills << TDrillDown{.Button = "SpeedButton10", .Caption = "相关房产和客户资料", .Kind = QString(kinds::ShowRoom),
                           .EmptyMessage = design.EmptyListMessage, .WhileRegistered = true,
                           .Open = DrillWith<RoomCardRequest>([this] { return roomCard(); })};
    if (design.PlanLineButton)
        d.Drills << TDrillDown{.Button = "SpeedButton1", .Caption = "相关房产付款计划", .Kind = QString(kinds::ShowPayPlan),
                               .Owned = false,
                               .Open = DrillWith<ReceiptPlanLineRequest>([this] { return planLine(); })};
    describeList(d);
    // Buttons are taken by position, so the room card drill must stay first. Without
    // PlanLineButton there is no second entry and SpeedButton1 is null.
    SpeedButton10 = DrillButtons.value(0);
    SpeedButton1 = DrillButtons.value(1);
    PrepareMoneyQuery(Query, describedFields());
    ColourMoneyRows(DBGrid1, Query, design);

    QyFieldName = MakeSalesQuery(this, "QyFieldName", QStringLiteral("SYS_ROOM_FIELD_TABLE"));
    QyFieldName->setSql({QStringLiteral("SELECT  *  FROM  SYS_ROOM_FIELD_TABLE ORDER BY FIELD_ORDER")});
    QyFieldName->OpenQuery();
    SeedRoomFieldTable(QyFieldName);
    const DecimalSetting money = KeptDecimalSetting(kSalesGroup);
    Money = {money.Decimals, money.RoundMode};
}

TSellMoneyQueryForm::~TSellMoneyQueryForm() = default;

void TSellMoneyQueryForm::readRows()
{
    // The order is asked for while it is empty. searchTaken clears it, so a new search asks again
    // and a mere change of region keeps the choice.
    if (OrderBy.isEmpty())
        OrderBy = AskMoneyOrder(m_design);
    const DrillSql region = regionCondition(QStringLiteral("B.REGION_RECORD_ID"));
    QString sql = MoneyStatementHead(m_design.Window.Table);
    // The added text starts with AND, so the statement head must already be inside a WHERE clause.
    // When one condition is empty, the branch below simply joins the two strings, which leaves the
    // other one.
    if (!region.sql.isEmpty() && !FindCondition.isEmpty())
        sql += QStringLiteral("AND ") + region.sql + QStringLiteral(" AND ") + FindCondition;
    else if (!region.sql.isEmpty() || !FindCondition.isEmpty())
        sql += QStringLiteral("AND ") + region.sql + FindCondition;
    Query->CloseQuery();
    Query->setSql({sql, OrderBy});
    for (const auto &p : region.params)
        Query->setParam(p.first, p.second);
    Query->OpenQuery();
}

std::optional<RoomCardRequest> TSellMoneyQueryForm::roomCard()
{
    if (IsNoRoom(rowText(Query, QStringLiteral("ROOM_RECORD_ID")))) {
        ShowPromptMsg(m_design.NoRoomMessage);
        return std::nullopt;
    }
    TUserRights cardRights = Rights;
    // Changed on a copy; the window's own Rights stay as they are.
    cardRights.Add = cardRights.Verify = false; // a read-only card
    return RoomCardRequest{.SourceDataSet = Query,
                           .FieldSettingsQuery = QyFieldName,
                           .EmployeePicker = EmployeePicker(),
                           .Rights = cardRights,
                           .Money = Money};
}

std::optional<ReceiptPlanLineRequest> TSellMoneyQueryForm::planLine()
{
    // A receipt without a CHARGE_OUGHT_ID belongs to no plan line, so there is nothing to open.
    if (rowText(Query, QStringLiteral("CHARGE_OUGHT_ID")).isEmpty()) {
        ShowPromptMsg(QStringLiteral("该收款不是依据房产销售付款计划收取的"));
        return std::nullopt;
    }
    return ReceiptPlanLineRequest{.RoomDataSet = Query, .ReceiptDataSet = Query};
}

bool TSellMoneyQueryForm::completePrint(PrintRequest &p)
{
    CompleteMoneyPrint(m_design, DBGrid1, p);
    return true;
}

// The kinds in MoneyQueryWindow's order.
const bool moneyQueriesRegistered = RegisterDesigned<TSellMoneyQueryForm>(MoneyQueryDesign,
                                                                          {kinds::SellRoomMoney, kinds::SellCommissionMoney,
                                                                           kinds::PayCommissionMoney});

} // namespace velmora
