/*
 * Describes three money list windows and applies that description to queries, grids, print
 * requests and the sort dialog. moneyDesign expands a short row per window into a
 * TMoneyQueryDesign, and MoneyQueryDesign hands out references to these shared objects. Columns
 * remains a function pointer in the design, so captions are read whenever it is called and not
 * when the design is built. PrepareMoneyQuery installs a handler that runs after each opening, so
 * it belongs before the first one. Room captions pass through the shared map in G(), which
 * ReadRoomCaption fills.
 */
#include "MoneyQueryDesign.h"
#include "EditorFactory.h"
#include "NumberFormats.h"

#include "ColorCodec.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "GridCanvas.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "RegionTreeForm.h"
#include "SalesWindowParts.h"
#include "SelectItemUnit.h"

#include <array>

namespace velmora {

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);

// ColourMoneyRows compares STATUS with the text 未审核 listed here, so the two must be changed
// together.
TFieldsData statusColumn()
{
    return {.FieldName = "STATUS", .Caption = "状态", .DataType = "C", .Width = 8, .Required = true, .FindKind = "B",
            .FindField = "已审核;未审核", .FindTable = "A", .Footer = "合计:"};
}

// Each build of the columns reads this caption from the database again, because `always` is true;
// 客户名称 is used when none is configured. FindTable is B because MoneyStatementHead takes
// CLIENT_NAME from the room table under that alias.
TFieldsData clientColumn()
{
    return {.FieldName = "CLIENT_NAME", .Caption = ReadRoomCaption(QStringLiteral("CLIENT_NAME"), QStringLiteral("客户名称"), true),
            .DataType = "C", .Width = 10, .FindKind = "T", .FindTable = "B"};
}

TFieldsData moneyColumn(const char *field, const char *caption)
{
    TFieldsData d{.FieldName = QLatin1String(field), .Caption = QString::fromUtf8(caption), .DataType = "N",
                  .Required = true, .FindKind = "T", .FindTable = "A", .Footer = "@Sum"};
    if (G().AccountingMoneyFormat) {
        d.MoneyCells = 1;
        d.MoneyCellCount = 11;
        d.Width = 21;
    }
    return d;
}

// NOTE to 修改日期, the hidden keys and the room's place, shared by the three lists.
void appendTail(TFieldsDataArray &cols)
{
    cols.append({.FieldName = "NOTE", .Caption = "备注", .DataType = "C", .Width = 20, .FindKind = "T", .FindTable = "A"});
    for (TFieldsData &a : AuditFieldsData(true, 0, 0, QStringLiteral("A"))) {
        a.Width = a.DataType == QLatin1String("D") ? 12 : 8;
        cols.append(a);
    }
    cols.append({.FieldName = "ROOM_RECORD_ID", .Caption = "ROOM_RECORD_ID", .DataType = "C", .Required = true,
                 .Visible = false});
    // The list of fees charged gets this column too, although its record key is COMMISSION_NAME. A
    // descriptor whose field the query lacks is passed over when PrepareMoneyQuery orders the
    // fields.
    cols.append({.FieldName = "PAY_RECORD_ID", .Caption = "纪录编号", .DataType = "C", .Required = true, .Visible = false});
    cols.append({.FieldName = "ROOM_ADD", .Caption = "房产位置", .DataType = "C", .Width = 24});
    // Hidden in the list, yet the print lists name both HOUSE_ADD and ROOM_ID, and
    // CompleteMoneyPrint finds their captions here. Without these descriptors the bare field names
    // would be printed.
    cols.append({.FieldName = "HOUSE_ADD", .Caption = "房产地址", .DataType = "C", .Visible = false});
    cols.append({.FieldName = "ROOM_ID", .Caption = "房号", .DataType = "C", .Visible = false});
}

// The printed and exported fields of each list, in order.
const QStringList kReceiptPrintFields{"STATUS", "PAY_ROOM_DATE", "ROOM_ADD", "HOUSE_ADD", "ROOM_ID", "CLIENT_NAME", "PAY_TYPE",
                                      "PAY_ROOM_NAME", "PAY_ROOM_MONEY", "PAY_ROOM_ID", "PAY_EMPLOYEE_NAME", "NOTE"};
const QStringList kCommissionPrintFields{"STATUS", "ROOM_ADD", "HOUSE_ADD", "ROOM_ID", "CLIENT_NAME", "COMMISSION_NAME",
                                         "COMMISSION_MONEY", "NOTE"};
const QStringList kCommissionPayPrintFields{"STATUS", "PAY_COMMISSION_DATE", "ROOM_ADD", "HOUSE_ADD", "ROOM_ID", "CLIENT_NAME",
                                            "PAY_COMMISSION_NAME", "PAY_COMMISSION_MONEY", "PAY_COMMISSION_ID",
                                            "PAY_EMPLOYEE_NAME", "NOTE"};

// A list's columns: the status, its counted column, the buyer, its own columns and the shared tail.
TFieldsDataArray moneyColumns(const TFieldsData &counted, const TFieldsDataArray &own)
{
    TFieldsDataArray cols{statusColumn(), counted, clientColumn()};
    cols << own;
    appendTail(cols);
    return cols;
}

TFieldsData payDateColumn(const char *field)
{
    return {.FieldName = QLatin1String(field), .Caption = "付款日期", .DataType = "D", .Width = 12, .Required = true,
            .FindKind = "D", .FindTable = "A", .Footer = "@Count"};
}

TFieldsDataArray receiptColumns(bool withSeller)
{
    TFieldsDataArray own{{.FieldName = "PAY_TYPE", .Caption = "付款类别", .DataType = "C", .Width = 10, .FindKind = "B",
                          .FindField = "首付款;按揭付款;分期付款;一次性付款", .FindTable = "A"},
                         {.FieldName = "PAY_ROOM_NAME", .Caption = "帐款名称", .DataType = "C", .Width = 16, .FindKind = "DT",
                          .FindTable = "A"},
                         moneyColumn("PAY_ROOM_MONEY", "付款金额"),
                         {.FieldName = "PAY_ROOM_ID", .Caption = "票据编号", .DataType = "C", .Width = 12, .FindKind = "T",
                          .FindTable = "A"},
                         {.FieldName = "PAY_EMPLOYEE_NAME", .Caption = "经办人员", .DataType = "C", .Width = 8, .FindKind = "DT"}};
    if (withSeller) {
        const QString seller = ReadRoomCaption(QStringLiteral("SELL_EMPLOYEE_NAME"), QString(), false);
        // An empty descriptor takes the seller's place when no caption is configured, so the list
        // has the same length either way. PrepareMoneyQuery skips it by its empty FieldName.
        if (seller.isEmpty())
            own.append(TFieldsData{});
        else
            own.append({.FieldName = "SELL_EMPLOYEE_NAME", .Caption = seller, .DataType = "C", .FindKind = "T"});
    }
    return moneyColumns(payDateColumn("PAY_ROOM_DATE"), own);
}

// The flag is unused; the parameter is needed because the design's Columns pointer has one
// signature for the three lists.
TFieldsDataArray commissionColumns(bool)
{
    return moneyColumns({.FieldName = "COMMISSION_NAME", .Caption = "费用名称", .DataType = "C", .Width = 16, .Required = true,
                         .FindKind = "DT", .FindTable = "A", .Footer = "@Count"},
                        {moneyColumn("COMMISSION_MONEY", "代办金额")});
}

TFieldsDataArray commissionPayColumns(bool)
{
    return moneyColumns(payDateColumn("PAY_COMMISSION_DATE"),
                        {{.FieldName = "PAY_COMMISSION_NAME", .Caption = "帐款名称", .DataType = "C", .Width = 16,
                          .FindKind = "DT", .FindTable = "A"},
                         moneyColumn("PAY_COMMISSION_MONEY", "付款金额"),
                         {.FieldName = "PAY_COMMISSION_ID", .Caption = "票据编号", .DataType = "C", .Width = 12,
                          .FindKind = "T", .FindTable = "A"},
                         {.FieldName = "PAY_EMPLOYEE_NAME", .Caption = "经办人员", .DataType = "C", .Width = 8,
                          .FindKind = "DT", .FindTable = "A"}});
}

} // namespace

QString ReadRoomCaption(const QString &column, const QString &fallback, bool always)
{
    QString caption = G().RoomFieldCaption.value(column);
    // An empty cached caption counts as unknown, so a column with neither a configured caption nor
    // a fallback is asked for again at each call.
    if (always || caption.isEmpty()) {
        caption = GetSQLValueStr(kDb, QStringLiteral("SELECT FIELD_DISPLAY_NAME FROM SYS_ROOM_FIELD_TABLE WHERE FIELD_NAME = ?"),
                                 {column})
                      .trimmed();
        if (caption.isEmpty())
            caption = fallback;
        // The fallback is cached like a configured caption: once 客户名称 is stored for CLIENT_NAME, a
        // later call with `always` false returns it without a statement.
        G().RoomFieldCaption.insert(column, caption);
    }
    return caption;
}

namespace {

// What a window has of its own besides its names and print key.
struct MoneyWindowRow {
    QString Table;          // alias A
    QString SearchCaption;
    QString CancelColumn;   // the search cancelled at show: A's rows whose column is 'MONEY_TYPE'
    QString RecordKey;      // the record's key beside ROOM_RECORD_ID
    QStringList SortItems;
    QString OrderColumn;    // the first sort choice's column
    QString MoneyField;
    QString EmptyListMessage, NoRoomMessage;
    TFieldsDataArray (*Columns)(bool withSeller);
    const QStringList &PrintFields;
    bool Receipts = false;  // the plan-line button and the colours by plan line
};

// A window of the family: its names and print key, its own row, and what the
// family shares (the region tree, the search over its statement head, the
// status-only verify step, the layout and template tables).
TMoneyQueryDesign moneyDesign(const TWindowKey &key, const MoneyWindowRow &r)
{
    TWindowDescription w =
        KeyedDescription(key, QStringLiteral("SYS_ROOM_MONEY_QUERY_TABLE"), QStringLiteral("SYS_PRINT_ROOM_MONEY_TABLE"));
    w.ProgramGroup = kSalesGroup;
    w.Table = r.Table;
    w.Tree = RegionTreePart(200);
    w.Search = {.Caption = r.SearchCaption,
                .AllDataSql = MoneyStatementHead(r.Table),
                .CancelCondition = QStringLiteral(" A.%1 = 'MONEY_TYPE'").arg(r.CancelColumn),
                .NoPicker = {QStringLiteral("STATUS")}};
    w.Verify = {.Statuses = kVerifyStatuses, .Keys = {QStringLiteral("ROOM_RECORD_ID"), r.RecordKey}, .StatusOnly = true};
    // A single amount is passed to MoneyOrders, which therefore gives exactly three clauses in the
    // order of the three SortItems. AskMoneyOrder relies on this when it turns the answer into an
    // index.
    return {.Window = w,
            .SortItems = r.SortItems,
            .Orders = MoneyOrders(r.OrderColumn, {r.MoneyField}),
            .MoneyField = r.MoneyField,
            .PlanLineButton = r.Receipts,
            .ReceiptColours = r.Receipts,
            .EmptyListMessage = r.EmptyListMessage,
            .NoRoomMessage = r.NoRoomMessage,
            .PrintFields = r.PrintFields,
            .Columns = r.Columns};
}

} // namespace

const TMoneyQueryDesign &MoneyQueryDesign(MoneyQueryWindow window)
{
    // Built on the first call and kept until the program ends, so a window can hold a reference to
    // its design. The entries must stand in the order of MoneyQueryWindow: Receipts 0, FeesDue 1,
    // FeesCollected 2. Rows fill MoneyWindowRow by position, so a field inserted there shifts the
    // values here.
    static const std::array<TMoneyQueryDesign, 3> designs{
        moneyDesign({"SellRoomMoneyForm", "房产销售已收帐款查询窗口", "房产销售已收帐款查询", "SellRoomMoneyForm",
                     "设置房产销售已收款资料报表(单表报表模版)", "房产销售已收款资料报表"},
                    {"KQ_ROOM_PAY_MONEY_TABLE", "房产销售已收帐款资料", "PAY_RECORD_ID", "PAY_RECORD_ID", kReceiptSortItems,
                     "PAY_ROOM_DATE", "PAY_ROOM_MONEY", "没有房产销售收款资料,不能有相关房产和客户资料",
                     "没有该收款资料的相关房产和客户资料", receiptColumns, kReceiptPrintFields, true}),
        moneyDesign({"SellCommissionMoneyForm", "房产销售代办费用查询窗口", "房产销售代办费用查询", "SellCommissionMoney",
                     "设置房产销售代办费资料报表(单表报表模版)", "房产销售代办费用资料报表"},
                    {"KQ_ROOM_COMMISSION_MONEY_TABLE", "房产销售代办费用资料", "ROOM_RECORD_ID", "COMMISSION_NAME",
                     {"按费用名称排序", "按房产地址排序", "按费用金额排序"}, "COMMISSION_NAME", "COMMISSION_MONEY",
                     "没有房产销售应收代办费用资料,不能有相关房产和客户资料",
                     "没有该房产销售应收代办费用资料的相关房产和客户资料", commissionColumns, kCommissionPrintFields}),
        moneyDesign({"PayCommissionMoneyForm", "房产已收代办费用查询窗口", "房产已收代办费用查询", "PayCommissionMoney",
                     "设置房产销售已收代办费用资料报表(单表报表模版)", "房产销售已收代办费用资料报表"},
                    {"KQ_ROOM_COMMISSION_PAY_MONEY_TABLE", "房产已收代办费用资料", "PAY_RECORD_ID", "PAY_RECORD_ID",
                     kReceiptSortItems, "PAY_COMMISSION_DATE", "PAY_COMMISSION_MONEY",
                     "没有房产销售代办费用收款资料,不能有相关房产和客户资料",
                     "没有该房产销售代办费用收款资料的相关房产和客户资料", commissionPayColumns, kCommissionPayPrintFields})};
    return designs[size_t(window)];
}

// `amounts` must not be empty, because its first entry is also the last sort key of the leading
// two clauses. The result has two clauses plus one per amount. With PAY_ROOM_DATE and
// PAY_ROOM_MONEY the first sorts by A.PAY_ROOM_DATE, the three room columns and A.PAY_ROOM_MONEY
// DESC; the second moves the room columns to the front; the third starts with the amount.
QStringList MoneyOrders(const QString &first, const QStringList &amounts)
{
    const QString room = QStringLiteral("B.HOUSE_ORDER_ID,B.ROOM_ID,B.CLIENT_NAME");
    const QString byFirst = QStringLiteral("A.") + first;
    const QString byAmount = QStringLiteral("A.") + amounts.first() + QStringLiteral(" DESC");
    QStringList orders{QStringLiteral(" ORDER BY %1,%2,%3").arg(byFirst, room, byAmount),
                       QStringLiteral(" ORDER BY %1,%2,%3").arg(room, byFirst, byAmount)};
    for (const QString &a : amounts)
        orders << QStringLiteral(" ORDER BY A.%1 DESC,%2,%3").arg(a, byFirst, room);
    return orders;
}

// `table` becomes part of the statement text and is not bound, so pass only fixed table names. The
// join is an inner one: a record whose room is missing does not appear in the list. The trailing
// blank lets further terms be appended directly.
QString MoneyStatementHead(const QString &table)
{
    return QStringLiteral("SELECT A.*,B.HOUSE_ADD,B.ROOM_ID,B.CLIENT_NAME,B.HOUSE_ORDER_ID FROM %1 A,KQ_ROOM_TABLE B "
                          "WHERE A.ROOM_RECORD_ID = B.ROOM_RECORD_ID ")
        .arg(table);
}

// The statement must deliver HOUSE_ADD and ROOM_ID, as MoneyStatementHead does, because the
// handler looks both up by name.
void AddRoomPlaceField(TKQQuery *query)
{
    query->addCalculatedField(QStringLiteral("ROOM_ADD"), FieldType::String, 100);
    query->setHandler(DatasetEvent::CalcFields, [query](Dataset *) {
        // The texts are joined with nothing between them: 东苑3栋 and 502 give 东苑3栋502.
        query->fieldByName(QStringLiteral("ROOM_ADD"))
            ->setAsString(query->fieldByName(QStringLiteral("HOUSE_ADD"))->asString() +
                          query->fieldByName(QStringLiteral("ROOM_ID"))->asString());
    });
}

void PrepareMoneyQuery(TKQQuery *query, TFieldsDataRef columns)
{
    AddRoomPlaceField(query);
    query->setHandler(DatasetEvent::AfterOpen, [columns](Dataset *ds) {
        int pos = 0;
        // The position advances only when a field was moved. With the names STATUS, an empty one
        // and NOTE, STATUS goes to 0 and NOTE to 1.
        for (const TFieldsData &d : *columns)
            if (Field *f = d.FieldName.isEmpty() ? nullptr : ds->findField(d.FieldName))
                ds->moveField(f, pos++);
        ApplyNumberFormats(ds);
    });
}

void ColourMoneyRows(TKQNDBGrid *grid, TKQQuery *query, const TMoneyQueryDesign &design)
{
    // Copied out so that the handler, which outlives this call, holds no reference to the design.
    const bool byPlanLine = design.ReceiptColours;
    grid->OnApplyCellAttr = [query, byPlanLine](TKQNDBGrid *, Field *, TCellCanvas &canvas, const TGridDrawState &state) {
        if (!query->active() || query->isEmpty() || state.row < 0)
            return;
        // The value is taken by the number of the painted row, because the query's current record
        // need not be the row being drawn.
        const bool unverified =
            query->valueAt(state.row, query->fieldByName(QStringLiteral("STATUS"))).toString().trimmed() ==
            QStringLiteral("未审核");
        QColor back, selectedText;
        if (byPlanLine) {
            // Looked up with findField, so a query without CHARGE_OUGHT_ID is coloured as if no
            // row had a plan line. STATUS goes through fieldByName and is expected to exist.
            const Field *line = query->findField(QStringLiteral("CHARGE_OUGHT_ID"));
            const bool planned = line && !query->valueAt(state.row, line).toString().trimmed().isEmpty();
            if (unverified) {
                back = QColor(bgrColor(planned ? 0xFF97CB : 0xDCFFD0));
                selectedText = back;
            } else if (planned) {
                back = QColor(bgrColor(0xFFCEE7));
                selectedText = QColor(bgrColor(0xFF97CB));
            }
        } else if (unverified) {
            back = selectedText = QColor(bgrColor(0xECFFD9));
        }
        ApplyRowColour(canvas, state, back, selectedText);
    };
}

void CompleteMoneyPrint(const TMoneyQueryDesign &design, TKQNDBGrid *grid, PrintRequest &p)
{
    // Built anew for each print, so a changed CLIENT_NAME caption is picked up. With false the
    // seller column is left out; none of the print lists names it.
    const TFieldsDataArray columns = design.Columns(false);
    auto captionOf = [&](const QString &field) {
        for (const TFieldsData &d : columns)
            if (d.FieldName == field)
                return d.Caption;
        return field;
    };
    // The design's fields are printed and exported, the audit columns printed after
    // them; the sum line's total stands under the amount, its label in the cell before.
    for (const QString &f : design.PrintFields) {
        p.MasterFields.append({f, captionOf(f), QStringLiteral("M"), true, true});
        p.ExportColumns.append({f, QString(), captionOf(f)});
    }
    for (const char *f : {"VERIFY_DATE", "VERIFY_NAME", "CREATE_DATE", "CREATE_NAME", "EDIT_DATE", "EDIT_NAME"})
        p.MasterFields.append({QLatin1String(f), captionOf(QLatin1String(f)), QStringLiteral("M"), true, true});
    // For the receipts PAY_ROOM_MONEY has index 8: entries 0 to 6 are empty, 7 holds the label, 8
    // the footer text, and none follow. An amount missing from PrintFields gives -1 and the loop
    // adds nothing. The entries line up with ExportColumns only if both lists were equally long
    // before this call.
    const qsizetype total = design.PrintFields.indexOf(design.MoneyField);
    for (qsizetype i = 0; i <= total; ++i)
        p.ExportSums.append({i == total - 1 ? QStringLiteral("合计:") : i == total ? grid->FooterText(design.MoneyField) : QString(),
                             QString(), QString()});
}

QString AskMoneyOrder(const TMoneyQueryDesign &design)
{
    const int answer = SelectOneOfThree(1, design.SortItems[0], design.SortItems[1], design.SortItems[2],
                                        QStringLiteral("排序选择窗口"));
    // The answer counts from 1, so 2 takes Orders[1]. A value outside 1 to 3 gives an empty
    // string, which no real clause equals.
    return answer >= 1 && answer <= 3 ? design.Orders[answer - 1] : QString();
}

} // namespace velmora
