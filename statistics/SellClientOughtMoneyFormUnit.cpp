/*
 * Lists payment-plan lines with their rooms and opens the room card or the receipts of a line. The
 * constructor lays out the controls, describes the window and connects the buttons. Rows are then
 * read by OpenClientOughtMoneyList(), which joins the fixed head, the region condition,
 * FindCondition and the chosen order. FindCondition comes from the search or, for the start-up
 * prompt, from takeRequest(). The buttons work on the current row of Query, so its hidden key
 * columns must stay in the list.
 */
#include "SellClientOughtMoneyFormUnit.h"

#include "Database.h"
#include "KQ3DLABELUnit.h"
#include "KQChildUnit.h"
#include "KQDataSourceUnit.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "MoneyQueryDesign.h"
#include "PayDueCondition.h"
#include "Prompt.h"
#include "RoomFindFields.h"
#include "SalesWindowParts.h"
#include "SelectEmployeeFormUnit.h"
#include "StatisticsParts.h"
#include "WindowKinds.h"
#include "WindowOpener.h"
#include "RightsNames.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);
// COALESCE keeps the joined address when one part is null, since || with a null gives null: a null
// HOUSE_ADD and ROOM_ID 301 give 301. The statement ends inside its WHERE, so further conditions
// are added with AND. The join leaves out lines whose room doesn't exist.
const QString kHead = QStringLiteral(
    "SELECT A.*,B.HOUSE_ADD,B.ROOM_ID,B.CLIENT_NAME,B.HOUSE_ORDER_ID,COALESCE(B.HOUSE_ADD,'') || COALESCE(B.ROOM_ID,'') AS ROOM_ADD,"
    "B.SELL_EMPLOYEE_NAME "
    "FROM KQ_CLIENT_OUGHT_MONEY_TABLE A,KQ_ROOM_TABLE B WHERE A.ROOM_RECORD_ID = B.ROOM_RECORD_ID ");
// The position matches the choices offered in OpenClientOughtMoneyList(). The later columns of
// each order settle ties, such as several lines due on one day.
const QStringList kOrders{
    QStringLiteral(" ORDER BY A.CHARGE_LIMIT_DATE,B.HOUSE_ORDER_ID,B.ROOM_ID,B.CLIENT_NAME,A.CHARGE_SUM_MONEY DESC"),
    QStringLiteral(" ORDER BY B.HOUSE_ORDER_ID,B.ROOM_ID,A.CHARGE_LIMIT_DATE,B.CLIENT_NAME,A.CHARGE_SUM_MONEY DESC"),
    QStringLiteral(" ORDER BY A.CHARGE_SUM_MONEY DESC,B.HOUSE_ORDER_ID,B.ROOM_ID,A.CHARGE_LIMIT_DATE,B.CLIENT_NAME"),
    QStringLiteral(" ORDER BY A.CHARGE_OWE_MONEY DESC,B.HOUSE_ORDER_ID,B.ROOM_ID,A.CHARGE_LIMIT_DATE,B.CLIENT_NAME")};

TFieldsDataArray columns()
{
    TFieldsDataArray a{StatColumn("STATUS", QStringLiteral("状态"), "C", "合计", "B", "A", "未审核;已审核"),
                       StatColumn("ROOM_ADD", QStringLiteral("房产位置"), "C", "@Count"),
                       StatColumn("CLIENT_NAME", ReadRoomCaption(QStringLiteral("CLIENT_NAME"), QStringLiteral("客户名称"), false), "C",
                                  "", "T", "B"),
                       StatColumn("CHARGE_ITEM_NAME", QStringLiteral("款项名称"), "C", "", "T", "A"),
                       StatColumn("CHARGE_LIMIT_DATE", QStringLiteral("付款期限"), "D", "", "D", "A")};
    // These widths go by position: 0 is STATUS and 3 is CHARGE_ITEM_NAME. An entry put in before
    // them shifts the indexes.
    a[0].Width = 8;
    a[3].Width = 20;
    AppendPlanMoneyColumns(a, "T");
    const QString seller = ReadRoomCaption(QStringLiteral("SELL_EMPLOYEE_NAME"), QString(), false);
    // An empty caption means the salesperson isn't configured, and the column is left out;
    // completePrint() then leaves it out too.
    if (!seller.isEmpty()) {
        // For the search and the printouts: the list reads it, the grid shows no column of it.
        TFieldsData s = StatColumn("SELL_EMPLOYEE_NAME", seller, "C", "", "T", "B");
        s.Width = -1;
        a << s;
    }
    a << StatColumn("NOTE", QStringLiteral("备注"), "C", "", "T", "A");
    AppendAuditColumns(a, {"CREATE_NAME", "CREATE_DATE", "EDIT_NAME", "EDIT_DATE", "VERIFY_NAME", "VERIFY_DATE"}, "A");
    // Together these two identify a plan line and are the keys of the status change set up in the
    // constructor.
    a << HiddenColumn("ROOM_RECORD_ID") << HiddenColumn("CHARGE_OUGHT_ID", QStringLiteral("序号"));
    return a;
}

} // namespace

TSellClientOughtMoneyForm::TSellClientOughtMoneyForm(QWidget *owner) : TRegionTreeForm(owner)
{
    queryTools(true, true);
    auto *right = placeRegionTree(Panel1, 220);
    KQ3DLabel1 = AddCaptionLabel(Panel1, right);
    KQ3DLabel1->setCaption(kSearchCaption);
    DBGrid1 = AddListGrid(Panel1, right, Query, DS);
    const QList<QToolButton *> buttons = AddButtonBars(
        Panel1, right, {{QStringLiteral("SpeedButton10"), QStringLiteral("相关房产和客户资料")}, {QStringLiteral("SpeedButton1"), QStringLiteral("相关收款资料")}});
    SpeedButton10 = buttons[0];
    SpeedButton1 = buttons[1];

    TWindowDescription window = KeyedDescription({"SellClientOughtMoneyForm", "房产销售付款计划查询窗口", "房产销售付款计划查询",
                                                  "SellClientOughtMoney", "设置房产销售付款计划报表(单表报表模版)",
                                                  "房产销售付款计划报表"},
                                                 QString(), QStringLiteral("SYS_PRINT_ROOM_MONEY_TABLE"));
    window.ProgramGroup = kSalesGroup;
    // The only write: the status of one line, located by its key as read.
    window.Table = QStringLiteral("KQ_CLIENT_OUGHT_MONEY_TABLE");
    window.Fields = columns();
    window.GridLayoutForm = QStringLiteral("SellClientOughtMoneyForm");
    window.GridLayoutTable = QStringLiteral("SYS_ROOM_MONEY_QUERY_TABLE");
    window.Tree = RegionTreePart(220);
    // The cancel condition compares the room id with a plain word instead of an id, so a cancelled
    // search lists no lines.
    window.Search = {.Caption = QStringLiteral("房产销售付款计划"),
                     .AllDataSql = QStringLiteral("SELECT * FROM KQ_CLIENT_OUGHT_MONEY_TABLE  "),
                     .CancelCondition = QStringLiteral(" A.ROOM_RECORD_ID = 'MONEY_TYPE'")};
    // Both keys are needed because one room has several plan lines; with the room id alone, the
    // status of all of them would be meant.
    window.Verify = {.Statuses = kVerifyStatuses, .Keys = {"ROOM_RECORD_ID", "CHARGE_OUGHT_ID"}, .StatusOnly = true};
    // The description must be complete here; describedFields() afterwards returns the columns that
    // completePrint() uses.
    describe(window);
    m_columns = describedFields();
    FormatSumFields(Query);
    DBGrid1->SetColWidthChange = true;
    DBGrid1->SaveOrder = true;
    ColourRows(DBGrid1, Query, PlanLineColour);
    makeSearchDialog();

    QyFieldName = OpenRoomFieldSettings(this, true);
    const DecimalSetting money = KeptDecimalSetting(kSalesGroup);
    // Read once and handed to the room card and the receipts window, so both round amounts by the
    // same rule.
    Money = {money.Decimals, money.RoundMode};

    setClickHandler(SpeedButton10, [this](QObject *) { roomCardClick(); });
    setClickHandler(SpeedButton1, [this](QObject *) { receiptsClick(); });
    setClickHandler(Button_Other, [this](QObject *) { OpenWindow(QString(kinds::SetPayDatePrompt), this, {.LockedButton = Button_Other}); });
}

TSellClientOughtMoneyForm::~TSellClientOughtMoneyForm() = default;

// Has to arrive before the window is shown: PromptMode makes askSearchAtShow() return false, and
// the condition set here takes the place of the search. With Days at 7 the label ends in 7天.
void TSellClientOughtMoneyForm::takeRequest(const PayPlanPromptRequest &request)
{
    PromptMode = true;
    FindCondition = PayDueCondition(DbRegistry::dialect(kDb), request.Days);
    KQ3DLabel1->setCaption(QStringLiteral("查找条件：距离付款期限小于等于%1天").arg(request.Days));
}

void TSellClientOughtMoneyForm::OpenClientOughtMoneyList()
{
    // The order is kept for later readings, such as after a change of region, and asked for again
    // once searchTaken() has cleared it. Choice 2 takes kOrders[1], by address. An answer outside
    // 1 to 4 leaves the order empty, so the rows come unsorted and the next reading asks again.
    if (OrderBy.isEmpty()) {
        const int choice = AskSortChoice({QStringLiteral("按付款期限排序"), QStringLiteral("按房产地址排序"),
                                          QStringLiteral("按应付金额排序"), QStringLiteral("按未付金额排序")});
        OrderBy = choice >= 1 && choice <= 4 ? kOrders[choice - 1] : QString();
    }
    QString sql = kHead;
    const DrillSql region = regionCondition(QStringLiteral("B.REGION_RECORD_ID"));
    // With no region condition nothing is added, since a bare AND would break the statement. The
    // trailing space separates it from the search condition that may follow.
    if (!region.sql.isEmpty())
        sql += QStringLiteral("AND ") + region.sql + QLatin1Char(' ');
    if (!FindCondition.isEmpty())
        sql += QStringLiteral("AND ") + FindCondition;
    Query->CloseQuery();
    Query->setSql({sql, OrderBy});
    // Only the region condition brings parameters; they are set after the text that holds their
    // placeholders.
    for (const auto &p : region.params)
        Query->setParam(p.first, p.second);
    Query->OpenQuery();
}

void TSellClientOughtMoneyForm::roomCardClick()
{
    // The message is for a row without a room. The settings query opened in the constructor is
    // lent to the card, so it must live as long as this window.
    OpenRowRoomCard(this, Query, Rights,
                    {.NoRoomMessage = QStringLiteral("没有该房产销售付款计划的相关房产和客户资料"),
                     .FieldSettings = QyFieldName,
                     .EmployeePicker = EmployeePicker(),
                     .Money = Money},
                    SpeedButton10);
}

void TSellClientOughtMoneyForm::receiptsClick()
{
    // Without a current line there is nothing to look up, so the click does nothing.
    if (!Query->active() || Query->isEmpty())
        return;
    TUserRights rights;
    // The rights asked for are those of the receipts program, not of this window: a user may see
    // the plan and still be refused its receipts.
    KQChild->GetUserRights(kSalesGroup, QStringLiteral("房产销售收款资料管理"), rights, G().CurrentUserID);
    if (!rights.Browse) {
        ShowPromptMsg(rights::ReceiptBrowseRefusal);
        return;
    }
    rights.Add = false; // the receipts are listed, not entered
    // Query serves as both data sets because each row carries the room id as well as the number of
    // the plan line.
    OpenWindow(kinds::PlanReceipts, nullptr,
               RoomWindowRequest{.RoomDataSet = Query, .Rights = rights, .Money = Money, .PlanLineDataSet = Query},
               {.LockedButton = SpeedButton1});
}

bool TSellClientOughtMoneyForm::completePrint(PrintRequest &p)
{
    QStringList fields = QStringList{"STATUS", "HOUSE_ADD", "ROOM_ID", "ROOM_ADD", "CLIENT_NAME", "CHARGE_ITEM_NAME",
                                     "CHARGE_LIMIT_DATE"} + kPlanMoneyColumns;
    // Looked up in the described columns because the salesperson is there only when configured.
    for (const TFieldsData &c : *m_columns)
        if (c.FieldName == QLatin1String("SELL_EMPLOYEE_NAME"))
            fields << c.FieldName;
    fields << QStringList{"NOTE", "CREATE_NAME", "CREATE_DATE", "EDIT_NAME", "EDIT_DATE", "VERIFY_NAME", "VERIFY_DATE"};
    // Only names with _MONEY get a footer, so the 合计 and the line count of the grid aren't
    // printed. HOUSE_ADD and ROOM_ID are selected by the statement but aren't grid columns, so
    // their captions are given here.
    AddPrintedColumns(
        p, m_columns, fields,
        [this](const QString &f) { return f.contains(QLatin1String("_MONEY")) ? DBGrid1->FooterText(f) : QString(); },
        QStringLiteral("D"), false, {}, {{"HOUSE_ADD", QStringLiteral("房产地址")}, {"ROOM_ID", QStringLiteral("房号")}});
    return true;
}

VELMORA_REGISTER_KIND(kinds::SellClientOughtMoney, TSellClientOughtMoneyForm);

} // namespace velmora
