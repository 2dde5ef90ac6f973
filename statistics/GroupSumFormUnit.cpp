#include "GroupSumFormUnit.h"

#include "Database.h"
#include "FindFormDialogUnit.h"
#include "KQ3DLABELUnit.h"
#include "KQDataSourceUnit.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "KQTreeViewUnit.h"
#include "MoneyQueryDesign.h"
#include "Prompt.h"
#include "SalesWindowParts.h"
#include "SelectEmployeeFormUnit.h"
#include "SelectFormUnit.h"
#include "SelectItemUnit.h"
#include "StatisticsParts.h"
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

TFieldsData field(const char *name, const QString &caption, const char *type, const char *kind, const char *footer = "")
{
    return {.FieldName = QString::fromLatin1(name), .Caption = caption, .DataType = QString::fromLatin1(type),
            .FindKind = QString::fromLatin1(kind), .FindTable = *kind ? QStringLiteral("A") : QString(),
            .Footer = QString::fromUtf8(footer)};
}
void addAudit(TFieldsDataArray &a)
{
    a << field("NOTE", QStringLiteral("备注"), "C", "T") << field("CREATE_NAME", QStringLiteral("建档人员"), "C", "T")
      << field("CREATE_DATE", QStringLiteral("建档日期"), "D", "D") << field("EDIT_NAME", QStringLiteral("修改人员"), "C", "T")
      << field("EDIT_DATE", QStringLiteral("修改日期"), "D", "D");
}

TFieldsDataArray sellerColumns()
{
    TFieldsDataArray a;
    a << field("SELL_EMPLOYEE_NAME", QStringLiteral("销售人员"), "C", "DT", "合计:")
      << field("SELL_EMPLOYEE_PAY_MONEY", QStringLiteral("销售金额"), "N", "", "@Sum")
      << field("SELL_EMPLOYEE_MONEY", QStringLiteral("销售佣金"), "N", "T", "@Sum");
    addAudit(a);
    return a;
}

TFieldsDataArray feeColumns()
{
    TFieldsDataArray a;
    a << field("STATUS", QStringLiteral("状态"), "C", "B") << field("COMMISSION_NAME", QStringLiteral("费用名称"), "C", "DT", "@Count")
      << field("COMMISSION_MONEY", QStringLiteral("代办金额"), "N", "T", "@Sum");
    a[0].FindField = QStringLiteral("已审核;未审核");
    TFieldsData client = field("CLIENT_NAME", ReadRoomCaption(QStringLiteral("CLIENT_NAME"), QStringLiteral("客户名称"), true), "C", "T");
    client.FindTable = QStringLiteral("B");
    a << client << field("VERIFY_NAME", QStringLiteral("审核人员"), "C", "T") << field("VERIFY_DATE", QStringLiteral("审核日期"), "D", "D");
    addAudit(a);
    return a;
}

} // namespace

const TGroupSumDesign &SellRoomEmployeeMoneySumDesign()
{
    static const TGroupSumDesign d{
        .FormName = QStringLiteral("SellRoomEmployeeMoneySumForm"),
        .Caption = QStringLiteral("销售人员销售佣金统计报表窗口"),
        .Program = QStringLiteral("销售人员销售佣金统计报表"),
        .FindCaption = QStringLiteral("销售人员销售佣金"),
        .From = QStringLiteral("KQ_ROOM_SELL_EMPLOYEE_NAME_TABLE A,KQ_ROOM_TABLE B"),
        .GroupColumn = QStringLiteral("SELL_EMPLOYEE_NAME"),
        .SumColumns = {"SELL_EMPLOYEE_PAY_MONEY", "SELL_EMPLOYEE_MONEY"},
        .CancelCondition = QStringLiteral(" A.SELL_EMPLOYEE_NAME = 'MONEY_TYPE'"),
        .SortItems = {QStringLiteral("按销售人员排序"), QStringLiteral("按销售佣金排序")},
        .NodeMessage = QStringLiteral("必须选择一个房产项目(节点)"),
        .Columns = sellerColumns,
        .DrillCaption = QStringLiteral("佣金明细显示"),
        .DrillEmptyMessage = QStringLiteral("没有销售人员销售佣金统计资料,不能有相关明细资料"),
        .PrintIndex = QStringLiteral("SellRoomEmployeeMoneySumForm"),
        .TemplateTable = QStringLiteral("SYS_PRINT_ROOM_MONEY_TABLE"),
        .DesignCaption = QStringLiteral("设置销售人员销售佣金统计报表(单表报表模版)"),
        .ExportReportName = QStringLiteral("销售人员销售佣金统计报表"),
    };
    return d;
}

const TGroupSumDesign &SellCommissionSumDesign()
{
    static const TGroupSumDesign d{
        .FormName = QStringLiteral("SellCommissionSumForm"),
        .Caption = QStringLiteral("房产销售收代办费用统计报表窗口"),
        .Program = QStringLiteral("房产销售代办费用统计报表"),
        .FindCaption = QStringLiteral("房产销售代办费用资料"),
        .From = QStringLiteral("KQ_ROOM_COMMISSION_MONEY_TABLE A,KQ_ROOM_TABLE B"),
        .GroupColumn = QStringLiteral("COMMISSION_NAME"),
        .SumColumns = {"COMMISSION_MONEY"},
        .CancelCondition = QStringLiteral(" A.ROOM_RECORD_ID = 'MONEY_TYPE'"),
        .SortItems = {QStringLiteral("按代办费用名称排序"), QStringLiteral("按费用金额排序")},
        .NodeMessage = QStringLiteral("必须选择一个房产项目(节点)"),
        .Columns = feeColumns,
        .PrintIndex = QStringLiteral("SellCommissionSumForm"),
        .TemplateTable = QStringLiteral("SYS_PRINT_SUM_MONEY_TABLE"),
        .DesignCaption = QStringLiteral("设置房产销售代办费用统计报表(单表报表模版)"),
        .ExportReportName = QStringLiteral("房产销售代办费用统计报表"),
    };
    return d;
}

TGroupSumForm::TGroupSumForm(QWidget *owner, const TGroupSumDesign &design) : TKQDForm(owner), m_design(design)
{
    setObjectName(design.FormName);
    setWindowTitle(design.Caption);
    FixSalesWindowSize(this);
    for (QToolButton *b : {button_add, button_edit, button_delete, button_save, button_cancel, Button_Other, button_check})
        setButtonVisible(b, false);
    for (QToolButton *b : {button_First, button_Prior, button_next, button_Last})
        setButtonVisible(b, true);

    auto *split = new QHBoxLayout(Panel1);
    split->setContentsMargins(0, 0, 0, 0);
    KQTreeView = MakeRegionTree(Panel1, [this] { return regionRightsApply(); });
    KQTreeView->setFixedWidth(200);
    split->addWidget(KQTreeView);
    auto *right = new QVBoxLayout;
    split->addLayout(right, 1);
    KQ3DLabel1 = new TKQ3DLabel(Panel1);
    KQ3DLabel1->setObjectName(QStringLiteral("KQ3DLabel1"));
    KQ3DLabel1->setAlignment(Qt::AlignCenter);
    right->addWidget(KQ3DLabel1);
    DBGrid1 = new TKQNDBGrid(Panel1);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    right->addWidget(DBGrid1, 1);
    if (!design.DrillCaption.isEmpty()) {
        auto *bar = new QHBoxLayout;
        bar->addStretch(1);
        SpeedButton4 = new QToolButton(Panel1);
        SpeedButton4->setObjectName(QStringLiteral("SpeedButton4"));
        SpeedButton4->setText(design.DrillCaption);
        bar->addWidget(SpeedButton4);
        bar->addStretch(1);
        right->addLayout(bar);
        setClickHandler(SpeedButton4, [this](QObject *) { drillClick(); });
    }

    m_columns = MakeFieldsData(design.Columns());
    FormatSumFields(Query);
    Query->SetFieldsData(m_columns);
    Query->DBNGride = DBGrid1;
    DBGrid1->setDataSource(DS);
    DBGrid1->SetFieldsData(m_columns);

    FindFormDialog = new TFindFormDialog(this);
    FindFormDialog->setObjectName(QStringLiteral("FindFormDialog"));
    FindFormDialog->Caption = design.FindCaption;
    FindFormDialog->SqlType = urStandard;
    FindFormDialog->Color = G().EditColor;
    FindFormDialog->ColorNotOnFocus = G().EditColor;
    FindFormDialog->ColorOnFocus = G().FocusColor;
    FindFormDialog->PopupWindow = [this](QString &value, QString &id, QString &name) {
        if (name.trimmed().toUpper() == QLatin1String("COMMISSION_NAME")) {
            SelectCommissionName(value, id);
            return;
        }
        if (!m_employeePicker)
            m_employeePicker = new TSelectEmployeeForm(nullptr);
        SalesFindPopup(m_employeePicker, value, id, name);
    };
    FindFormDialog->SetFieldsData(m_columns);
    FindFormDialog->AllDataSQL = QStringLiteral("SELECT * FROM ") + design.From.section(QLatin1Char(' '), 0, 0);
    ComposeName = kStatisticsGroup;
    ProgramName = design.Program;

    KQTreeView->OnChange = [this](TKQTreeView *, QTreeWidgetItem *node) { treeChange(node); };
    setClickHandler(button_find, [this](QObject *) { findClick(); });
}

TGroupSumForm::~TGroupSumForm() { delete m_employeePicker; }

bool TGroupSumForm::regionRightsApply() const
{
    return ProjectRightsApply(Rights);
}

bool TGroupSumForm::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate) {
        m_creating = false;
        G().HelpContextID = 22;
    }
    return TKQDForm::event(e);
}

void TGroupSumForm::FormShow()
{
    TKQDForm::FormShow();
    KQTreeView->LoadTree();
    if (!KQTreeView->rootNode())
        return;
    KQTreeView->setCurrentItem(KQTreeView->rootNode());
    if (!runSearch()) {
        FindCondition = m_design.CancelCondition;
        KQ3DLabel1->setCaption(QStringLiteral("查找条件：不显示资料"));
    }
    Query->CloseQuery();
    OpenGroupSum();
    m_creating = false;
}

bool TGroupSumForm::runSearch()
{
    if (!FindFormDialog->Execute())
        return false;
    FindCondition = FindFormDialog->ChosenCondition();
    const QString text = FindFormDialog->ChosenText();
    KQ3DLabel1->setCaption(QStringLiteral("查找条件：") + text);
    return true;
}

void TGroupSumForm::findClick()
{
    if (!KQTreeView->currentItem()) {
        ShowPromptMsg(m_design.NodeMessage);
        return;
    }
    if (!runSearch())
        return;
    OrderChoice = 0;
    m_opened.clear();
    Query->CloseQuery();
    OpenGroupSum();
}

void TGroupSumForm::treeChange(QTreeWidgetItem *node)
{
    if (!node || TKQTreeView::isPlaceholder(node)) {
        Query->CloseQuery();
        RegionID = kRootRegionID;
        RegionName = kRootCaption;
        return;
    }
    RegionID = KQTreeView->GetNodeID(node);
    RegionName = KQTreeView->GetNodeName(node);
    if (!m_creating)
        OpenGroupSum();
}

void TGroupSumForm::OpenGroupSum()
{
    if (Query->active() && m_opened == RegionID)
        return;
    m_opened = RegionID;
    if (OrderChoice == 0)
        OrderChoice = SelectOneOfTwoDefault(1, m_design.SortItems[0], m_design.SortItems[1], QStringLiteral("排序选择窗口"));
    const Dialect &d = DbRegistry::dialect(Query->databaseName());
    // Blank and missing names are one group: the records of no name stay in the sums.
    const QString group = QStringLiteral("COALESCE(TRIM(A.%1),'')").arg(m_design.GroupColumn);
    QStringList cols{group + QStringLiteral(" AS ") + m_design.GroupColumn};
    QString lastSum;
    for (const QString &c : m_design.SumColumns) {
        lastSum = d.decimalSum(QStringLiteral("COALESCE(A.%1,0)").arg(c));
        cols << lastSum + QStringLiteral(" AS ") + c;
    }
    QString sql = QStringLiteral("SELECT ") + cols.join(QLatin1Char(',')) + QStringLiteral(" FROM ") + m_design.From +
                  QStringLiteral(" WHERE A.ROOM_RECORD_ID = B.ROOM_RECORD_ID");
    QVariant regionValue, rightsUser;
    if (RegionID != kRootRegionID) {
        sql += QStringLiteral(" AND SUBSTR(B.REGION_RECORD_ID,1,%1) = :KQ_REGION").arg(3 * int(std::lround(RegionID.size() / 3.0)));
        regionValue = RegionID;
    } else if (regionRightsApply()) {
        sql += QStringLiteral(" AND ") + ProjectRightsCondition();
        rightsUser = G().CurrentUserID;
    }
    if (!FindCondition.isEmpty())
        sql += QStringLiteral(" AND ") + FindCondition;
    sql += QStringLiteral(" GROUP BY ") + group;
    // The summed column orders by its value (SQLite's exact sum is text).
    const QString byMoney = QStringLiteral("CAST(%1 AS NUMERIC)").arg(lastSum);
    if (OrderChoice == 1)
        sql += QStringLiteral(" ORDER BY ") + group + QStringLiteral(",") + byMoney + QStringLiteral(" DESC");
    else if (OrderChoice == 2)
        sql += QStringLiteral(" ORDER BY ") + byMoney + QStringLiteral(" DESC,") + group;
    Query->CloseQuery();
    Query->setSql({sql});
    if (regionValue.isValid())
        Query->setParam(QStringLiteral("KQ_REGION"), regionValue);
    if (rightsUser.isValid())
        Query->setParam(QStringLiteral("KQ_RIGHTS_USER"), rightsUser);
    Query->OpenQuery();
}

void TGroupSumForm::drillClick()
{
    if (!Query->active() || Query->isEmpty()) {
        ShowPromptMsg(m_design.DrillEmptyMessage);
        return;
    }
    const QString name = Query->fieldByName(m_design.GroupColumn)->asString().trimmed();
    DrillCondition c;
    if (RegionID != kRootRegionID)
        c.add(QStringLiteral("B.REGION_RECORD_ID"), DrillOp::RegionPrefix, RegionID);
    if (name.isEmpty())
        c.add(QStringLiteral("A.") + m_design.GroupColumn, DrillOp::IsEmpty);
    else
        c.add(QStringLiteral("A.") + m_design.GroupColumn, DrillOp::Equal, name);
    QString title = QStringLiteral("销售人员：") + name;
    if (RegionID != kRootRegionID)
        title = QStringLiteral("房产地址：") + RegionName + QStringLiteral("  ") + title;
    DrillListRequest request{.Title = title, .Condition = c, .Rights = Rights, .FindCondition = FindCondition};
    OpenWindow(QString(kinds::ShowSellRoomEmployeeMoney), this, request, {.LockedButton = SpeedButton4});
}

void TGroupSumForm::Print()
{
    PrintRequest p;
    p.PrintIndex = m_design.PrintIndex;
    p.TemplateTable = m_design.TemplateTable;
    p.TemplateKind = 1;
    p.DesignCaption = m_design.DesignCaption;
    QStringList fields{m_design.GroupColumn};
    fields << m_design.SumColumns;
    for (const QString &f : fields) {
        QString caption = f;
        for (const TFieldsData &d : *m_columns)
            if (d.FieldName == f)
                caption = d.Caption;
        p.MasterFields.append({f, caption, QStringLiteral("M"), true, true});
        p.ExportColumns.append({f, QString(), caption});
        p.ExportSums.append({f == m_design.GroupColumn ? QStringLiteral("合计:") : DBGrid1->FooterText(f), QString(), QString()});
    }
    p.BookmarkDataSet = Query;
    p.ExportEnabled = true;
    p.ExportDataSet = Query;
    p.ExportReportName = m_design.ExportReportName;
    p.ExportSerialColumn = true;
    OpenPrintEntry(this, p, {.LockedButton = button_print});
}

class TSellRoomEmployeeMoneySumForm : public TGroupSumForm {
public:
    explicit TSellRoomEmployeeMoneySumForm(QWidget *owner = nullptr) : TGroupSumForm(owner, SellRoomEmployeeMoneySumDesign()) {}
};
class TSellCommissionSumForm : public TGroupSumForm {
public:
    explicit TSellCommissionSumForm(QWidget *owner = nullptr) : TGroupSumForm(owner, SellCommissionSumDesign()) {}
};

VELMORA_REGISTER_KIND(kinds::SellRoomEmployeeMoneySum, TSellRoomEmployeeMoneySumForm);
VELMORA_REGISTER_KIND(kinds::SellCommissionSum, TSellCommissionSumForm);

} // namespace velmora
