#include "SellClientOughtMoneyFormUnit.h"

#include "Database.h"
#include "RoomFieldSettings.h"
#include "FindFormDialogUnit.h"
#include "KQ3DLABELUnit.h"
#include "KQChildUnit.h"
#include "KQDataSourceUnit.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "KQTreeViewUnit.h"
#include "MoneyQueryDesign.h"
#include "PayDueCondition.h"
#include "Prompt.h"
#include "RoomFindFields.h"
#include "SalesWindowParts.h"
#include "SelectEmployeeFormUnit.h"
#include "SelectItemUnit.h"
#include "SetStatusFormUnit.h"
#include "StatisticsParts.h"
#include "WindowKinds.h"
#include "WindowOpener.h"
#include "RightsNames.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);
const QString kHead = QStringLiteral(
    "SELECT A.*,B.HOUSE_ADD,B.ROOM_ID,B.CLIENT_NAME,B.HOUSE_ORDER_ID,COALESCE(B.HOUSE_ADD,'') || COALESCE(B.ROOM_ID,'') AS ROOM_ADD,"
    "B.SELL_EMPLOYEE_NAME "
    "FROM KQ_CLIENT_OUGHT_MONEY_TABLE A,KQ_ROOM_TABLE B WHERE A.ROOM_RECORD_ID = B.ROOM_RECORD_ID ");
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
    a[0].Width = 8;
    a[3].Width = 20;
    AppendPlanMoneyColumns(a, "T");
    const QString seller = ReadRoomCaption(QStringLiteral("SELL_EMPLOYEE_NAME"), QString(), false);
    if (!seller.isEmpty()) {
        // For the search and the printouts: the list reads it, the grid shows no column of it.
        TFieldsData s = StatColumn("SELL_EMPLOYEE_NAME", seller, "C", "", "T", "B");
        s.Width = -1;
        a << s;
    }
    a << StatColumn("NOTE", QStringLiteral("备注"), "C", "", "T", "A");
    AppendAuditColumns(a, {"CREATE_NAME", "CREATE_DATE", "EDIT_NAME", "EDIT_DATE", "VERIFY_NAME", "VERIFY_DATE"}, "A");
    a << HiddenColumn("ROOM_RECORD_ID") << HiddenColumn("CHARGE_OUGHT_ID", QStringLiteral("序号"));
    return a;
}

QString rowText(Dataset *ds, const QString &field)
{
    Field *f = ds->findField(field);
    return f ? f->asString().trimmed() : QString();
}

} // namespace

TSellClientOughtMoneyForm::TSellClientOughtMoneyForm(QWidget *owner) : TRegionTreeForm(owner)
{
    setObjectName(QStringLiteral("SellClientOughtMoneyForm"));
    setWindowTitle(QStringLiteral("房产销售付款计划查询窗口"));
    SetStatisticsTools(this, true, QStringLiteral("设置"));
    Query->setStatusEditEndValue(QStringLiteral("已审核"));

    auto *right = placeRegionTree(Panel1, 220);
    KQ3DLabel1 = AddCaptionLabel(Panel1, right);
    KQ3DLabel1->setCaption(QStringLiteral("查找条件："));
    DBGrid1 = AddListGrid(Panel1, right, Query, DS);
    const QList<QToolButton *> buttons = AddButtonBars(
        Panel1, right, {{QStringLiteral("SpeedButton10"), QStringLiteral("相关房产和客户资料")}, {QStringLiteral("SpeedButton1"), QStringLiteral("相关收款资料")}});
    SpeedButton10 = buttons[0];
    SpeedButton1 = buttons[1];

    TWindowDescription window =
        StatisticsDescription(QStringLiteral("SellClientOughtMoney"), QString(), QStringLiteral("SYS_PRINT_ROOM_MONEY_TABLE"),
                              QStringLiteral("设置房产销售付款计划报表(单表报表模版)"), QStringLiteral("房产销售付款计划报表"));
    // The only write: the status of one line, located by its key as read.
    window.Table = QStringLiteral("KQ_CLIENT_OUGHT_MONEY_TABLE");
    window.ModifyColumns = QStringList{"CHARGE_OUGHT_ID", "ROOM_RECORD_ID", "STATUS", "VERIFY_NAME", "VERIFY_DATE"};
    window.Fields = columns();
    window.GridLayoutForm = QStringLiteral("SellClientOughtMoneyForm");
    window.GridLayoutTable = QStringLiteral("SYS_ROOM_MONEY_QUERY_TABLE");
    describe(window);
    m_columns = describedFields();
    FormatSumFields(Query);
    DBGrid1->SetColWidthChange = true;
    DBGrid1->SaveOrder = true;
    ColourRows(DBGrid1, Query, PlanLineColour);

    QyFieldName = OpenRoomFieldSettings(this, true);
    const DecimalSetting money = KeptDecimalSetting(QStringLiteral("房产销售管理"));
    Money = {money.Decimals, money.RoundMode};

    FindFormDialog = MakeFindDialog(this, QStringLiteral("房产销售付款计划"));
    FindFormDialog->SqlType = urStandard;
    FindFormDialog->PopupWindow = [this](QString &value, QString &id, QString &field) {
        SalesFindPopup(employeePicker(), value, id, field);
    };
    FindFormDialog->SetFieldsData(m_columns);
    FindFormDialog->AllDataSQL = QStringLiteral("SELECT * FROM KQ_CLIENT_OUGHT_MONEY_TABLE  ");
    ComposeName = kSalesGroup;
    ProgramName = QStringLiteral("房产销售付款计划查询");

    setClickHandler(button_find, [this](QObject *) { findClick(); });
    setClickHandler(SpeedButton10, [this](QObject *) { roomCardClick(); });
    setClickHandler(SpeedButton1, [this](QObject *) { receiptsClick(); });
    setClickHandler(Button_Other, [this](QObject *) { OpenWindow(QString(kinds::SetPayDatePrompt), this, {.LockedButton = Button_Other}); });
}

TSellClientOughtMoneyForm::~TSellClientOughtMoneyForm() = default;


void TSellClientOughtMoneyForm::takeRequest(const PayPlanPromptRequest &request)
{
    PromptMode = true;
    PromptDays = request.Days;
    FindCondition = PayDueCondition(DbRegistry::dialect(kDb), request.Days);
}

TSelectEmployeeForm *TSellClientOughtMoneyForm::employeePicker()
{
    return m_employeePicker.get();
}

void TSellClientOughtMoneyForm::FormShow()
{
    TKQDForm::FormShow();
    if (!chooseRootNode())
        return;
    if (PromptMode) {
        KQ3DLabel1->setCaption(QStringLiteral("查找条件：距离付款期限小于等于%1天").arg(PromptDays));
    } else if (!runSearch()) {
        FindCondition = QStringLiteral(" A.ROOM_RECORD_ID = 'MONEY_TYPE'");
        KQ3DLabel1->setCaption(QStringLiteral("查找条件：不显示资料"));
    }
    Query->CloseQuery();
    OpenClientOughtMoneyList();
    m_creating = false;
}

bool TSellClientOughtMoneyForm::runSearch()
{
    if (!FindFormDialog->Execute())
        return false;
    FindCondition = FindFormDialog->ChosenCondition();
    const QString text = FindFormDialog->ChosenText();
    KQ3DLabel1->setCaption(QStringLiteral("查找条件：") + text);
    return true;
}

void TSellClientOughtMoneyForm::findClick()
{
    if (!nodeChosen())
        return;
    if (!runSearch())
        return;
    OrderBy.clear();
    m_opened.clear();
    Query->CloseQuery();
    OpenClientOughtMoneyList();
}

void TSellClientOughtMoneyForm::regionChosen() { OpenClientOughtMoneyList(); }

void TSellClientOughtMoneyForm::OpenClientOughtMoneyList()
{
    if (Query->active() && m_opened == RegionID)
        return;
    m_opened = RegionID;
    if (OrderBy.isEmpty()) {
        const int choice = AskSortChoice({QStringLiteral("按付款期限排序"), QStringLiteral("按房产地址排序"),
                                          QStringLiteral("按应付金额排序"), QStringLiteral("按未付金额排序")});
        OrderBy = choice >= 1 && choice <= 4 ? kOrders[choice - 1] : QString();
    }
    QString sql = kHead;
    QVariant region, user;
    if (RegionID != kRootRegionID) {
        sql += QStringLiteral("AND SUBSTR(B.REGION_RECORD_ID,1,%1) = :KQ_REGION ").arg(3 * int(std::lround(RegionID.size() / 3.0)));
        region = RegionID;
    } else if (regionRightsApply()) {
        sql += QStringLiteral("AND ") + ProjectRightsCondition() + QLatin1Char(' ');
        user = G().CurrentUserID;
    }
    if (!FindCondition.isEmpty())
        sql += QStringLiteral("AND ") + FindCondition;
    Query->CloseQuery();
    Query->setSql({sql, OrderBy});
    if (region.isValid())
        Query->setParam(QStringLiteral("KQ_REGION"), region);
    if (user.isValid())
        Query->setParam(QStringLiteral("KQ_RIGHTS_USER"), user);
    Query->OpenQuery();
}

void TSellClientOughtMoneyForm::button_checkClick(QObject *sender)
{
    if (!Query->active() || Query->isEmpty())
        return;
    TKQDForm::button_checkClick(sender);
    const QString current = rowText(Query, QStringLiteral("STATUS"));
    const auto choice = ChooseOtherStatus(this, {QStringLiteral("未审核"), QStringLiteral("已审核")}, current);
    if (!choice || *choice == current)
        return;
    // The stored status: another workstation may have verified the line first.
    const QString stored =
        GetSQLValueStr(kDb, QStringLiteral("SELECT STATUS FROM KQ_CLIENT_OUGHT_MONEY_TABLE WHERE ROOM_RECORD_ID = ? AND CHARGE_OUGHT_ID = ?"),
                       {Query->fieldByName(QStringLiteral("ROOM_RECORD_ID"))->oldValue(),
                        Query->fieldByName(QStringLiteral("CHARGE_OUGHT_ID"))->oldValue()})
            .trimmed();
    if (stored != current) {
        ShowPromptMsg(QStringLiteral("该记录的状态已经被其他用户审核成 ") + stored + QStringLiteral("，请重新打开窗口刷新数据后再审核"));
        return;
    }
    ReadServerDateTime();
    Query->VerifyName = G().CurrentUserName;
    Query->VerifyDate = G().ServerDate;
    Query->VerifyRecord(*choice);
}

void TSellClientOughtMoneyForm::roomCardClick()
{
    OpenRowRoomCard(this, Query, Rights,
                    {.NoRoomMessage = QStringLiteral("没有该房产销售付款计划的相关房产和客户资料"),
                     .FieldSettings = QyFieldName,
                     .EmployeePicker = employeePicker(),
                     .Money = Money},
                    SpeedButton10);
}

void TSellClientOughtMoneyForm::receiptsClick()
{
    if (!Query->active() || Query->isEmpty())
        return;
    TUserRights rights;
    KQChild->GetUserRights(kSalesGroup, QStringLiteral("房产销售收款资料管理"), rights, G().CurrentUserID);
    if (!rights.Browse) {
        ShowPromptMsg(rights::ReceiptBrowseRefusal);
        return;
    }
    rights.Add = false; // the receipts are listed, not entered
    OpenWindow(kinds::PlanReceipts, nullptr,
               RoomWindowRequest{.RoomDataSet = Query, .Rights = rights, .Money = Money, .PlanLineDataSet = Query},
               {.LockedButton = SpeedButton1});
}

void TSellClientOughtMoneyForm::Print()
{
    PrintRequest p = description().Print;
    QStringList fields = QStringList{"STATUS", "HOUSE_ADD", "ROOM_ID", "ROOM_ADD", "CLIENT_NAME", "CHARGE_ITEM_NAME",
                                     "CHARGE_LIMIT_DATE"} + kPlanMoneyColumns;
    for (const TFieldsData &c : *m_columns)
        if (c.FieldName == QLatin1String("SELL_EMPLOYEE_NAME"))
            fields << c.FieldName;
    fields << QStringList{"NOTE", "CREATE_NAME", "CREATE_DATE", "EDIT_NAME", "EDIT_DATE", "VERIFY_NAME", "VERIFY_DATE"};
    AddPrintedColumns(
        p, m_columns, fields,
        [this](const QString &f) { return f.contains(QLatin1String("_MONEY")) ? DBGrid1->FooterText(f) : QString(); },
        QStringLiteral("D"), false, {}, {{"HOUSE_ADD", QStringLiteral("房产地址")}, {"ROOM_ID", QStringLiteral("房号")}});
    PrintStatistics(this, p, Query, button_print);
}

VELMORA_REGISTER_KIND(kinds::SellClientOughtMoney, TSellClientOughtMoneyForm);

} // namespace velmora
