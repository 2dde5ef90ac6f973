#include "SellMoneyQueryFormUnit.h"

#include "DbError.h"
#include "RoomFieldSettings.h"
#include "FindFormDialogUnit.h"
#include "KQ3DLABELUnit.h"
#include "KQDataSourceUnit.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "KQTreeViewUnit.h"
#include "Prompt.h"
#include "SalesWindowParts.h"
#include "PaymentRequests.h"
#include "SelectEmployeeFormUnit.h"
#include "SetStatusFormUnit.h"
#include "WindowKinds.h"
#include "WindowOpener.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);
const QString kFindCaption = QStringLiteral("查找条件：");

QString rowText(Dataset *ds, const QString &field)
{
    Field *f = ds->findField(field);
    return f ? f->asString().trimmed() : QString();
}

} // namespace

TSellMoneyQueryForm::TSellMoneyQueryForm(QWidget *owner, const TMoneyQueryDesign &design)
    : TRegionTreeForm(owner), m_design(design)
{
    setObjectName(design.FormName);
    setWindowTitle(design.Caption);
    FixSalesWindowSize(this);
    for (QToolButton *b : {button_add, button_edit, button_delete, button_save, button_cancel, Button_Other})
        setButtonVisible(b, false);
    for (QToolButton *b : {button_check, button_First, button_Prior, button_next, button_Last})
        setButtonVisible(b, true);
    button_check->setText(QStringLiteral("审核"));
    ComposeName = kSalesGroup;
    ProgramName = design.Program;
    makeLayout();

    // The only write: the status of one record, located by its key as read.
    QStringList modify = design.Keys;
    modify << QStringLiteral("STATUS") << QStringLiteral("VERIFY_NAME") << QStringLiteral("VERIFY_DATE");
    describe({.Table = design.Table,
              .ModifyColumns = modify,
              .Fields = design.Columns(true),
              .GridLayoutForm = design.LayoutFormName,
              .GridLayoutTable = "SYS_ROOM_MONEY_QUERY_TABLE"});
    m_columns = describedFields();
    Query->setStatusEditEndValue(QStringLiteral("已审核"));
    PrepareMoneyQuery(Query, m_columns);
    DBGrid1->SetColWidthChange = true;
    DBGrid1->SaveOrder = true;
    ColourMoneyRows(DBGrid1, Query, design);

    QyFieldName = MakeSalesQuery(this, "QyFieldName", QStringLiteral("SYS_ROOM_FIELD_TABLE"));
    QyFieldName->setSql({QStringLiteral("SELECT  *  FROM  SYS_ROOM_FIELD_TABLE ORDER BY FIELD_ORDER")});
    QyFieldName->OpenQuery();
    SeedRoomFieldTable(QyFieldName);
    const DecimalSetting money = KeptDecimalSetting(QStringLiteral("房产销售管理"));
    Money = {money.Decimals, money.RoundMode};

    FindFormDialog = MakeFindDialog(this, design.FindCaption);
    FindFormDialog->SqlType = urStandard;
    FindFormDialog->PopupWindow = [this](QString &value, QString &id, QString &field) {
        if (field.trimmed().toUpper() != QLatin1String("STATUS"))
            SalesFindPopup(EmployeePicker(), value, id, field);
    };
    FindFormDialog->SetFieldsData(m_columns);
    FindFormDialog->AllDataSQL = MoneyStatementHead(design);

    setClickHandler(button_find, [this](QObject *) { button_findClick(); });
    setClickHandler(SpeedButton10, [this](QObject *) { roomCardClick(); });
    if (SpeedButton1)
        setClickHandler(SpeedButton1, [this](QObject *) { planLineClick(); });
    SpeedButton10->setEnabled(WindowRegistry::has(kinds::ShowRoom));
}

TSellMoneyQueryForm::~TSellMoneyQueryForm() = default;

// The region tree, and beside it the caption, the grid and the related-record buttons.
void TSellMoneyQueryForm::makeLayout()
{
    auto *right = placeRegionTree(Panel1, 200);
    KQ3DLabel1 = AddCaptionPanel(Panel1, right);
    DBGrid1 = new TKQNDBGrid(Panel1);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setDataSource(DS);
    Query->DBNGride = DBGrid1;
    right->addWidget(DBGrid1, 1);
    auto *bar = new QHBoxLayout;
    bar->addStretch(1);
    SpeedButton10 = new QToolButton(Panel1);
    SpeedButton10->setObjectName(QStringLiteral("SpeedButton10"));
    SpeedButton10->setText(QStringLiteral("相关房产和客户资料"));
    bar->addWidget(SpeedButton10);
    if (m_design.PlanLineButton) {
        SpeedButton1 = new QToolButton(Panel1);
        SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
        SpeedButton1->setText(QStringLiteral("相关房产付款计划"));
        bar->addWidget(SpeedButton1);
    }
    bar->addStretch(1);
    right->addLayout(bar);
}


TSelectEmployeeForm *TSellMoneyQueryForm::EmployeePicker()
{
    return m_employeePicker.get();
}

void TSellMoneyQueryForm::FormShow()
{
    TKQDForm::FormShow();
    if (!chooseRootNode())
        return;
    if (!runSearch()) {
        FindCondition = m_design.CancelCondition;
        KQ3DLabel1->setCaption(QStringLiteral("查找条件：不显示资料"));
    }
    Query->CloseQuery();
    m_openedRegion.clear();
    BuildSellMoneyQuery();
    m_creating = false;
}

bool TSellMoneyQueryForm::runSearch()
{
    if (!FindFormDialog->Execute())
        return false;
    FindCondition = FindFormDialog->ChosenCondition();
    const QString text = FindFormDialog->ChosenText();
    KQ3DLabel1->setCaption(kFindCaption + text);
    return true;
}

void TSellMoneyQueryForm::button_findClick()
{
    if (!nodeChosen())
        return;
    if (!runSearch())
        return;
    OrderBy.clear();
    m_openedRegion.clear();
    BuildSellMoneyQuery();
}

void TSellMoneyQueryForm::regionChosen() { BuildSellMoneyQuery(); }

void TSellMoneyQueryForm::BuildSellMoneyQuery()
{
    if (Query->active() && m_openedRegion == RegionID)
        return;
    if (m_conditionRegion != RegionID || m_regionCondition.isNull()) {
        m_regionParams.clear();
        if (RegionID != kRootRegionID) {
            m_regionCondition = QStringLiteral("SUBSTR(B.REGION_RECORD_ID,1,%1) = :KQ_REGION").arg(3 * int(std::lround(RegionID.size() / 3.0)));
            m_regionParams << RegionID;
        } else if (regionRightsApply()) {
            m_regionCondition =
                ProjectRightsCondition(ProjectOfRegion(QStringLiteral("B.REGION_RECORD_ID")), QStringLiteral(":KQ_REGION"));
            m_regionParams << G().CurrentUserID;
        } else {
            m_regionCondition = QLatin1String("");
        }
        m_conditionRegion = RegionID;
    }
    m_openedRegion = RegionID;
    if (OrderBy.isEmpty())
        OrderBy = AskMoneyOrder(m_design);
    QString sql = MoneyStatementHead(m_design);
    if (!m_regionCondition.isEmpty() && !FindCondition.isEmpty())
        sql += QStringLiteral("AND ") + m_regionCondition + QStringLiteral(" AND ") + FindCondition;
    else if (!m_regionCondition.isEmpty() || !FindCondition.isEmpty())
        sql += QStringLiteral("AND ") + m_regionCondition + FindCondition;
    Query->CloseQuery();
    Query->setSql({sql, OrderBy});
    if (!m_regionParams.isEmpty())
        Query->setParam(QStringLiteral("KQ_REGION"), m_regionParams.first());
    Query->OpenQuery();
}

void TSellMoneyQueryForm::button_checkClick(QObject *sender)
{
    if (!Query->active() || Query->isEmpty())
        return;
    TKQDForm::button_checkClick(sender);
    const QString current = rowText(Query, QStringLiteral("STATUS"));
    const auto choice = ChooseOtherStatus(this, {QStringLiteral("未审核"), QStringLiteral("已审核")}, current);
    if (!choice || *choice == current)
        return;
    // The stored status, by the record's key as read: another workstation may have verified it.
    QStringList terms;
    QVariantList values;
    for (const QString &k : m_design.Keys) {
        terms << k + QStringLiteral(" = ?");
        values << Query->fieldByName(k)->oldValue();
    }
    const QString stored =
        GetSQLValueStr(kDb, QStringLiteral("SELECT STATUS FROM %1 WHERE %2").arg(m_design.Table, terms.join(QStringLiteral(" AND "))),
                       values)
            .trimmed();
    if (stored != current) {
        ShowPromptMsg(QStringLiteral("该记录的状态已经被其他用户审核成 ") + stored +
                      QStringLiteral("，请重新打开窗口刷新数据后再审核"));
        return;
    }
    ReadServerDateTime();
    Query->VerifyName = G().CurrentUserName;
    Query->VerifyDate = G().ServerDate;
    Query->VerifyRecord(*choice);
}

void TSellMoneyQueryForm::roomCardClick()
{
    if (!Query->active() || Query->isEmpty()) {
        ShowPromptMsg(m_design.EmptyListMessage);
        return;
    }
    const QString room = rowText(Query, QStringLiteral("ROOM_RECORD_ID"));
    if (IsNoRoom(room)) {
        ShowPromptMsg(m_design.NoRoomMessage);
        return;
    }
    TUserRights cardRights = Rights;
    cardRights.Add = cardRights.Verify = false; // a read-only card
    RoomCardRequest request{.SourceDataSet = Query,
                            .FieldSettingsQuery = QyFieldName,
                            .EmployeePicker = EmployeePicker(),
                            .Rights = cardRights,
                            .Money = Money};
    OpenWindow(kinds::ShowRoom, this, request, {.LockedButton = SpeedButton10});
}

void TSellMoneyQueryForm::planLineClick()
{
    if (!Query->active() || Query->isEmpty())
        return;
    if (rowText(Query, QStringLiteral("CHARGE_OUGHT_ID")).isEmpty()) {
        ShowPromptMsg(QStringLiteral("该收款不是依据房产销售付款计划收取的"));
        return;
    }
    OpenWindow(kinds::ShowPayPlan, nullptr, ReceiptPlanLineRequest{.RoomDataSet = Query, .ReceiptDataSet = Query},
               {.LockedButton = SpeedButton1});
}

void TSellMoneyQueryForm::Print()
{
    OpenPrintEntry(this,
                   MoneyPrintRequest(m_design, Query, DBGrid1, m_design.PrintIndex, m_design.ExportReportName),
                   {.LockedButton = button_print});
}

// The three windows, registered under their class names without the T.
class TSellRoomMoneyForm : public TSellMoneyQueryForm {
public:
    explicit TSellRoomMoneyForm(QWidget *owner = nullptr) : TSellMoneyQueryForm(owner, SellRoomMoneyDesign()) {}
};
class TSellCommissionMoneyForm : public TSellMoneyQueryForm {
public:
    explicit TSellCommissionMoneyForm(QWidget *owner = nullptr) : TSellMoneyQueryForm(owner, SellCommissionMoneyDesign()) {}
};
class TPayCommissionMoneyForm : public TSellMoneyQueryForm {
public:
    explicit TPayCommissionMoneyForm(QWidget *owner = nullptr) : TSellMoneyQueryForm(owner, PayCommissionMoneyDesign()) {}
};

VELMORA_REGISTER_KIND(kinds::SellRoomMoney, TSellRoomMoneyForm);
VELMORA_REGISTER_KIND(kinds::SellCommissionMoney, TSellCommissionMoneyForm);
VELMORA_REGISTER_KIND(kinds::PayCommissionMoney, TPayCommissionMoneyForm);

} // namespace velmora
