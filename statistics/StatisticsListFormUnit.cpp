/*
 * Runs four record lists from one window class, each described by a design that holds its
 * statement head, sorting, columns and row colours. The constructor builds the columns and hides
 * the editing buttons. takeRequest then stores title, condition, search and rights, and must come
 * before the window is shown, because FormShow builds and opens the statement from them. The
 * columns set up at construction also decide what completePrint prints, and the sort order is
 * asked for once per window and kept.
 */
#include "StatisticsListFormUnit.h"

#include "Database.h"
#include "ColorCodec.h"
#include "KQ3DLABELUnit.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "MoneyQueryDesign.h"
#include "RegionTreeForm.h"
#include "RoomFindFields.h"
#include "SalesWindowParts.h"
#include "SelectEmployeeFormUnit.h"
#include "SelectItemUnit.h"
#include "StatisticsParts.h"
#include "WindowKinds.h"
#include "WindowRegistry.h"

#include <QHBoxLayout>
#include <algorithm>
#include <array>
#include <QPushButton>

namespace velmora {

namespace {

// The audit columns as the lists show them: the verifier, then the last and the first writer.
const QStringList kListAudit{"VERIFY_NAME", "VERIFY_DATE", "EDIT_NAME", "EDIT_DATE", "CREATE_NAME", "CREATE_DATE"};

QString clientCaption() { return ReadRoomCaption(QStringLiteral("CLIENT_NAME"), QStringLiteral("客户名称"), true); }

// The markers "@Count" and "@Sum" stand for footers worked out by the grid, other texts there are
// plain captions. completePrint looks for "@Sum" to decide which totals go along to the printout,
// so the marker matters beyond the screen.
TFieldsDataArray feeColumns()
{
    TFieldsDataArray a;
    a << StatColumn("STATUS", QStringLiteral("状态"), "C", "合计:") << StatColumn("PAY_COMMISSION_DATE", QStringLiteral("付款日期"), "D", "@Count")
      << RoomPlaceColumn() << StatColumn("CLIENT_NAME", clientCaption(), "C")
      << StatColumn("PAY_COMMISSION_NAME", QStringLiteral("帐款名称"), "C")
      << StatColumn("PAY_COMMISSION_MONEY", QStringLiteral("付款金额"), "N", "@Sum")
      << StatColumn("PAY_COMMISSION_ID", QStringLiteral("票据编号"), "C") << StatColumn("PAY_EMPLOYEE_NAME", QStringLiteral("经办人员"), "C")
      << StatColumn("NOTE", QStringLiteral("备注"), "C");
    AppendAuditColumns(a, kListAudit);
    a << HiddenColumn("ROOM_RECORD_ID");
    return a;
}
TFieldsDataArray planColumns()
{
    TFieldsDataArray a;
    a << StatColumn("STATUS", QStringLiteral("状态"), "C", "合计") << RoomPlaceColumn()
      << StatColumn("CLIENT_NAME", clientCaption(), "C") << StatColumn("CHARGE_ITEM_NAME", QStringLiteral("款项名称"), "C", "@Count")
      << StatColumn("CHARGE_LIMIT_DATE", QStringLiteral("付款期限"), "D");
    AppendPlanMoneyColumns(a);
    a << StatColumn("NOTE", QStringLiteral("备注"), "C");
    AppendAuditColumns(a, kListAudit);
    a << HiddenColumn("ROOM_RECORD_ID") << HiddenColumn("CHARGE_OUGHT_ID", QStringLiteral("序号"));
    // Widths are set by position: 0 is the status and 3 the charge item, after the room's place
    // and the client. A column inserted before them shifts these indexes.
    a[0].Width = 8;
    a[3].Width = 20;
    return a;
}
TFieldsDataArray sellerColumns()
{
    TFieldsDataArray a;
    a << RoomPlaceColumn(QStringLiteral("合计:")) << StatColumn("SELL_EMPLOYEE_NAME", QStringLiteral("销售人员"), "C", "@Count")
      << StatColumn("SELL_EMPLOYEE_PAY_MONEY", QStringLiteral("销售金额"), "N", "@Sum")
      << StatColumn("SELL_EMPLOYEE_RATE", QStringLiteral("佣金比例"), "N")
      << StatColumn("SELL_EMPLOYEE_MONEY", QStringLiteral("销售佣金"), "N", "@Sum") << StatColumn("NOTE", QStringLiteral("备注"), "C");
    // Dropping the first two names leaves out the verifier and the verifying date; the last and
    // the first writer remain.
    AppendAuditColumns(a, kListAudit.mid(2));
    a << HiddenColumn("ROOM_RECORD_ID");
    return a;
}


// A list of the family: its names and print key, the tables of its stored layout
// and of its templates (none: it does not print), and its own parts.
TStatisticsListDesign listDesign(const TWindowKey &key, const QString &layoutTable, const QString &templateTable,
                                 TStatisticsListDesign d)
{
    d.Window = KeyedDescription(key, layoutTable, templateTable);
    return d;
}

// The lists keep their layouts in the table of shown money records, the
// salesperson's lines theirs with the money queries'.
const QString kShownLayouts = QStringLiteral("KQ_SHOW_ROOM_MONEY_TABLE");
const QString kMoneyTemplates = QStringLiteral("SYS_PRINT_ROOM_MONEY_TABLE");

} // namespace

// The designs are built on the first call and live until the program ends, so the returned
// reference stays valid. The enumeration value is the index, so the entries must keep the order of
// StatisticsListWindow, and the kinds registered at the end of the file follow the same order.
// Each entry needs either RoomColumns or a Columns function, as the constructor calls Columns
// whenever RoomColumns is off. A Head written here ends inside its WHERE clause with a trailing
// space, ready for statement to add an AND.
const TStatisticsListDesign &StatisticsListDesign(StatisticsListWindow list)
{
    static const std::array<TStatisticsListDesign, 4> designs{
        listDesign({"ShowSellRoomForm", "房产销售明细记录显示窗口", "", "ShowSellRoomForm", "设置房产资料列表报表(单表报表模版)", "房产资料"},
                   kShownLayouts, QStringLiteral("SYS_PRINT_ROOM_TABLE"),
                   {.Head = QStringLiteral("SELECT B.* FROM KQ_ROOM_TABLE B WHERE 1 = 1 "),
                    .OrderBy = QStringLiteral(" ORDER BY B.HOUSE_ORDER_ID,B.ROOM_ID"), .RoomColumns = true,
                    .Colours = ListColours::RoomStatus}),
        listDesign({"ShowPayCommissionMoneyForm", "房产销售已收代办费用明细记录显示窗口", "", "ShowPayCommissionMoney",
                    "设置房产销售已收代办费用资料报表(单表报表模版)", "房产销售已收代办费用资料报表"},
                   kShownLayouts, kMoneyTemplates,
                   {.Head = MoneyStatementHead(QStringLiteral("KQ_ROOM_COMMISSION_PAY_MONEY_TABLE")), .SortItems = kReceiptSortItems,
                    .SortOrders = MoneyOrders(QStringLiteral("PAY_COMMISSION_DATE"), {"PAY_COMMISSION_MONEY"}),
                    .Colours = ListColours::Unverified, .Columns = feeColumns}),
        listDesign({"ShowSellClientOughtForm", "房产销售付款计划明细显示窗口", "", "ShowSellClientOughtForm",
                    "设置房产销售付款计划资料报表(单表报表模版)", "房产销售付款计划资料报表"},
                   kShownLayouts, kMoneyTemplates,
                   {.Head = MoneyStatementHead(QStringLiteral("KQ_CLIENT_OUGHT_MONEY_TABLE")),
                    .SortItems = {"按付款期限排序", "按房产地址排序", "按应付金额排序", "按未付金额排序"},
                    .SortOrders = MoneyOrders(QStringLiteral("CHARGE_LIMIT_DATE"), {"CHARGE_SUM_MONEY", "CHARGE_OWE_MONEY"}),
                    .Colours = ListColours::PlanLines, .Columns = planColumns}),
        listDesign({"ShowSellRoomEmployeeMoneyForm", "销售人员销售佣金明细显示窗口", "", "ShowSellRoomEmployeeMoneyForm"},
                   QStringLiteral("SYS_ROOM_MONEY_QUERY_TABLE"), QString(),
                   {.Head = QStringLiteral("SELECT A.*,B.HOUSE_ADD,B.ROOM_ID,B.HOUSE_ORDER_ID FROM KQ_ROOM_SELL_EMPLOYEE_NAME_TABLE A,"
                                           "KQ_ROOM_TABLE B WHERE A.ROOM_RECORD_ID = B.ROOM_RECORD_ID "),
                    .OrderBy = QStringLiteral(" ORDER BY B.HOUSE_ORDER_ID,A.SELL_EMPLOYEE_NAME,A.SELL_EMPLOYEE_MONEY DESC"),
                    .RoomCard = true, .Columns = sellerColumns})};
    return designs[size_t(list)];
}

TStatisticsListForm::TStatisticsListForm(QWidget *owner, const TStatisticsListDesign &design)
    : TKQAppPopForm(owner), m_design(design)
{
    setFixedSize(790, 450);
    for (QPushButton *b : {button_add, button_edit, button_delete, button_save, button_cancel, button_find, button_Ok})
        b->hide();
    if (design.Window.Print.PrintIndex.isEmpty())
        Button_Print->hide();
    KQ3DLabel1 = AddHeading(Panel3);

    // The columns go into a copy, as the design is shared and constant while captions and room
    // columns are read from settings when a window is made.
    TWindowDescription window = design.Window;
    // buildRoomColumns also adds the lookup fields to Query, so it runs before the window is
    // described and the fields are formatted.
    window.Fields = design.RoomColumns ? buildRoomColumns() : design.Columns();
    describe(window);
    m_columns = describedFields();
    AddRoomPlaceField(Query);
    FormatSumFields(Query, m_columns);
    DBGrid->SetColWidthChange = true;
    // The function reads the design and the status colours when it is called, so it can be set
    // here although FormShow fills the colours later.
    if (design.Colours != ListColours::None)
        ColourRows(DBGrid, Query, [this](const Dataset *rows, int row) { return rowColour(rows, row); });
    if (design.RoomCard) {
        SpeedButton10 = KQBarButton(Panel2, "SpeedButton10", QStringLiteral("相关房产资料"));
        setClickHandler(SpeedButton10, [this](QObject *) { roomCardClick(); });
    }
}

TStatisticsListForm::~TStatisticsListForm() = default;


// Besides returning the grid's columns, this creates the settings, status and model queries, adds
// two lookup fields to Query and fills the print and sort lists that completePrint and askOrder
// read. It is meant to run once per window, from the constructor. The status and model queries
// only get their text here; FormShow opens them.
TFieldsDataArray TStatisticsListForm::buildRoomColumns()
{
    QyFieldName = OpenRoomFieldSettings(this, false);
    QyStatusColor = MakeSalesQuery(this, "QyStatusColor");
    QyStatusColor->setSql({QStringLiteral("SELECT  *  FROM  KQ_ROOM_STATUS_TABLE ORDER BY STATUS_TYPE")});
    QyRoomModel = MakeSalesQuery(this, "QyRoomModel");
    QyRoomModel->setSql({QStringLiteral("SELECT MODEL_RECORD_ID,ROOM_MODEL FROM KQ_ROOM_MODEL_TABLE")});
    // Both lookups find their text through the id stored in the room row, which lets the list's
    // statement select from the room table alone, without joins.
    Query->addLookupField(QStringLiteral("STATUS"), FieldType::String, 10, QyStatusColor, QStringLiteral("ROOM_STATUS_ID"),
                          QStringLiteral("ROOM_STATUS_ID"), QStringLiteral("ROOM_STATUS"));
    Query->addLookupField(QStringLiteral("ROOM_MODEL"), FieldType::String, 20, QyRoomModel, QStringLiteral("MODEL_RECORD_ID"),
                          QStringLiteral("MODEL_RECORD_ID"), QStringLiteral("ROOM_MODEL"));

    // The status, the place and the address first, then the configured columns.
    RoomFindFields fields;
    fields.Descriptors << TFieldsData{.FieldName = "STATUS", .Caption = "状态", .DataType = "C", .Width = 8,
                                      .FindKind = "ES", .FindField = "ROOM_STATUS_ID", .FindTable = "B", .Footer = "合计"}
                       << RoomPlaceColumn(QStringLiteral("@Count"))
                       << TFieldsData{.FieldName = "HOUSE_ADD", .Caption = "房产地址", .DataType = "C", .Visible = false,
                                      .FindKind = "T", .FindTable = "B"};
    // The three fixed columns get their print fields here, before the configured ones are added,
    // so they come first on paper too. The address is included although the grid hides it.
    for (const TFieldsData &d : fields.Descriptors)
        fields.PrintFields.append({d.FieldName, d.Caption, QStringLiteral("M"), true, true});
    AppendRoomFindFields(fields, ReadRoomFieldSettings(QyFieldName), RoomColumnsUse::List,
                         ReadIdFlag(kShowAgentRoomsSetting));
    m_printFields = fields.PrintFields;
    // Captions and fields are parallel lists: the caption chosen in the sort dialog stands for the
    // field at the same position.
    m_sortCaptions = fields.SortCaptions;
    m_sortFields = fields.SortFields;
    return fields.Descriptors;
}

// An invalid QColor means that the row has no colour of its own. That is the result for a status
// without an entry in m_statusColours, for a verified row and for a list without colours.
QColor TStatisticsListForm::rowColour(const Dataset *rows, int row) const
{
    auto text = [&](const char *name) {
        const Field *f = rows->findField(QLatin1String(name));
        // A field that the rows lack reads as empty text, which matches no colour, so the row
        // stays plain.
        return f ? rows->valueAt(row, f).toString().trimmed() : QString();
    };
    switch (m_design.Colours) {
    case ListColours::RoomStatus: return m_statusColours.value(text("ROOM_STATUS_ID"));
    case ListColours::Unverified: return text("STATUS") == QStringLiteral("未审核") ? QColor(bgrColor(0xECFFD9)) : QColor();
    case ListColours::PlanLines: return PlanLineColour(rows, row);
    case ListColours::None: break;
    }
    return {};
}

// Returns a whole ORDER BY clause for statement to append. The room list builds its choice from
// the field settings, the lists with sort items offer their fixed ones, and a list with neither
// uses the design's order without asking.
QString TStatisticsListForm::askOrder() const
{
    if (m_design.RoomColumns) {
        // The room columns the field settings mark sortable; with fewer than two the default order.
        QString order;
        if (m_sortFields.size() > 1)
            SelectSortField(m_sortCaptions, m_sortFields, QStringLiteral("B"), order, QStringLiteral("排序方式选择"));
        return order.isEmpty() ? m_design.OrderBy : order;
    }
    if (m_design.SortItems.isEmpty())
        return m_design.OrderBy;
    const int choice = AskSortChoice(m_design.SortItems);
    // Choices count from 1 and the list from 0: choosing the third item, the amount due in the
    // payment plan, takes SortOrders[2]. A result of 0 or less falls back on the design's OrderBy,
    // and value() gives an empty text rather than failing when the position lies past the end.
    return choice > 0 ? m_design.SortOrders.value(choice - 1) : m_design.OrderBy;
}

// Connected only when the design asks for a room card, which is the salesperson's list; hence the
// messages speak of commission records.
void TStatisticsListForm::roomCardClick()
{
    OpenRowRoomCard(this, Query, Rights,
                    {.EmptyMessage = QStringLiteral("没有房产销售人员佣金资料,不能有相关房产和客户资料"),
                     .NoRoomMessage = QStringLiteral("没有该房产销售人员佣金的相关房产和客户资料"),
                     .EmployeePicker = m_employeePicker.get()},
                    SpeedButton10);
}

// Only stores the request. Nothing is queried here, so a request given to a window already showing
// has no effect on its rows until FormShow runs again.
void TStatisticsListForm::takeRequest(const DrillListRequest &request)
{
    ListTitle = request.Title;
    ListCondition = request.Condition;
    Search = request.Search;
    Rights = request.Rights;
}

// Puts the text together as head, drill condition, search, order. With a condition C and a search
// S the room list ends in "WHERE 1 = 1 AND C AND S ORDER BY B.HOUSE_ORDER_ID,B.ROOM_ID". The
// condition is rendered here, in the dialect of the database that Query uses.
QString TStatisticsListForm::statement(QList<QPair<QString, QVariant>> *params) const
{
    const DrillSql where = ListCondition.render(DbRegistry::dialect(Query->databaseName()));
    QString sql = m_design.Head;
    // No space before this AND, since the head already ends with one; the search below brings its
    // own because the condition need not end with a space.
    if (!where.sql.isEmpty())
        sql += QStringLiteral("AND ") + where.sql;
    if (!Search.sql.isEmpty())
        sql += QStringLiteral(" AND ") + Search.sql;
    // The values are handed out in the same call as the text, so that both come from one
    // rendering; a caller that needs the text alone passes null.
    if (params)
        *params = where.params + Search.params;
    // Until the user has been asked, the design's own order applies, so the statement is complete
    // at any time.
    return sql + (m_ordered ? OrderBy : m_design.OrderBy);
}

// Steps follow their dependencies: rights and title from the request, then the lookup sources,
// then the order, and last the statement that uses it.
void TStatisticsListForm::FormShow()
{
    TKQAppPopForm::FormShow();
    Button_Print->setEnabled(Rights.Print);
    KQ3DLabel1->setCaption(ListTitle);
    if (m_design.RoomColumns) {
        // The lookups' sources are open before the rooms; statuses of the final
        // category and those without a colour keep the grid's colours.
        QyStatusColor->CloseQuery();
        QyStatusColor->OpenQuery();
        QyRoomModel->CloseQuery();
        QyRoomModel->OpenQuery();
        m_statusColours.clear();
        for (QyStatusColor->first(); !QyStatusColor->eof(); QyStatusColor->next()) {
            auto text = [this](const char *name) { return QyStatusColor->fieldByName(QLatin1String(name))->asString().trimmed(); };
            if (text("STATUS_TYPE") == QStringLiteral("完成状态"))
                continue;
            if (const auto c = ColorFromText(text("STATUS_COLOR")))
                m_statusColours.insert(text("ROOM_STATUS_ID"), *c);
        }
        QyStatusColor->first();
    }
    // Asked on the first showing only; later ones keep the chosen order. The flag is set after the
    // answer is stored, since statement reads OrderBy as soon as it is true.
    if (!m_ordered) {
        OrderBy = askOrder();
        m_ordered = true;
    }
    QList<QPair<QString, QVariant>> params;
    const QString sql = statement(&params);
    Query->CloseQuery();
    Query->setSql({sql});
    for (const auto &p : params)
        Query->setParam(p.first, p.second);
    Query->OpenQuery();
}

// Fills in the columns and totals of a print request, and returns false, leaving the request
// untouched, when the right to print is missing.
bool TStatisticsListForm::completePrint(PrintRequest &p)
{
    if (!Rights.Print)
        return false;
    // The title goes in front, so that exports of the same list opened from different places have
    // different names.
    p.ExportReportName = ListTitle + p.ExportReportName;
    if (m_design.RoomColumns) {
        // Every print field, the areas, amounts and numbers with their footer totals.
        static const char *const summed[] = {"PUBLIC_AREA", "INSIDE_AREA", "BUILD_AREA", "_MONEY", "_NUMBER"};
        // A field counts as summed when its name contains one of the fragments:
        // REAL_ROOM_SUM_MONEY matches "_MONEY" and takes its footer total, STATUS matches none and
        // gets an empty one. Each round adds one entry to all three lists, which keeps a column
        // and its total at the same position.
        for (const TPrintFields &f : m_printFields) {
            // The kinds in StatisticsListWindow's order.
const bool sum = std::any_of(std::begin(summed), std::end(summed),
                                         [&f](const char *s) { return f.FieldName.contains(QLatin1String(s)); });
            p.MasterFields.append(f);
            p.ExportColumns.append({f.FieldName, QString(), f.Caption});
            p.ExportSums.append({sum ? DBGrid->FooterText(f.FieldName) : QString(), QString(), QString()});
        }
    } else {
        // These lists print what the grid shows: visible columns in their order, with totals only
        // for "@Sum" footers. Counts and caption texts in the footer are left out of the totals.
        QStringList shown, summed;
        for (const TFieldsData &d : *m_columns)
            if (d.Visible) {
                shown << d.FieldName;
                if (d.Footer == QLatin1String("@Sum"))
                    summed << d.FieldName;
            }
        AddPrintedColumns(p, m_columns, shown,
                          [&](const QString &f) { return summed.contains(f) ? DBGrid->FooterText(f) : QString(); });
    }
    return true;
}

// Stands last because objects of one source file are initialised from top to bottom: the layout
// and template names above, which the designs use, are ready by the time registration runs.
const bool registered = RegisterDesigned<TStatisticsListForm>(StatisticsListDesign,
                                                              {kinds::ShowSellRoom, kinds::ShowPayCommissionMoney,
                                                               kinds::ShowSellClientOught, kinds::ShowSellRoomEmployeeMoney});

} // namespace velmora
