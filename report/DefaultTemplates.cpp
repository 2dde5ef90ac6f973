/*
 * Builds the default report templates in memory, writes them to files and loads such files into a
 * database. One table describes the look of each template file and another lists the catalogue
 * rows that use the files; the file name joins the two. Building turns a layout into a
 * ReportTemplate, line by line from the top, and serialises it; writing saves the bytes of each
 * distinct file. Storing is a separate step that reads the files back from a folder and does not
 * build them, so the files must be there beforehand. Neither writing nor storing stops at a
 * failure: both collect what failed.
 */
#include "DefaultTemplates.h"

#include "Database.h"
#include "DbError.h"
#include "PrintTemplateStore.h"
#include "ReportModel.h"
#include "ReportStream.h"
#include "ReportText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <stdexcept>

namespace velmora {

namespace {

// The template tables are named here once, because the catalogue rows and the print keys must
// agree on the table for a print index. These strings are set up during static initialisation and
// copied into both lists, so neither list may be asked for before this file's own statics exist.
const QString kRoom = QStringLiteral("SYS_PRINT_ROOM_TABLE");
const QString kMoney = QStringLiteral("SYS_PRINT_MONEY_TABLE");
const QString kCommission = QStringLiteral("SYS_PRINT_COMMISSION_MONEY_TABLE");
const QString kRoomMoney = QStringLiteral("SYS_PRINT_ROOM_MONEY_TABLE");
const QString kSum = QStringLiteral("SYS_PRINT_SUM_MONEY_TABLE");
const QString kAwake = QStringLiteral("SYS_PRINT_ROOM_AWAKE_TABLE");

// One column of a list: its heading, the field it shows, its share of the width,
// its display format, and whether the totals line sums it.
struct Column {
    const char *caption;
    const char *field;
    int weight;
    // The format also tells widestValue what kind of column this is: it is compared with the
    // money, area and "0" formats. A figure column with any other format counts as text and gets
    // only the width of its heading. A non-empty format also switches the detail cell to alignment
    // 2.
    const char *format = "";
    bool sum = false;
};

// One labelled value of a form-like layout: a label and a field reference.
// A receipt names alias B, which no caller binds: it reads the current row of
// the dataset printed from, whatever the caller binds as M.
struct Entry {
    const char *label;
    // Goes into the cell exactly as written, with its "@" and alias, whereas Column::field is a
    // bare name that build() prefixes with "#" and the layout's alias.
    const char *ref; // "@M.FIELD", "@B.FIELD"
    const char *format = "";
};

struct Layout {
    // The key BuildDefaultTemplate searches by. It must equal the FileName of a catalogue row
    // character for character, or building that row's file yields nothing.
    const char *file;
    const char *title;
    QList<Column> columns;            // a list: one detail line per row
    QList<QList<Entry>> masterLines;  // form lines above the list (or the whole form)
    // The alias of the rows the list runs over. "D" also tells build() that the list holds the
    // records of one room, so its totals are given narrower columns than those of a list over many
    // rooms.
    const char *detailAlias = "M";
    // Changes only the height of the form lines, 36 instead of 28, and only when there are no
    // columns. The capitals themselves come from the display format of the entry.
    bool capitals = false;            // a form line with the amount in capitals
};

// Compared by text in widestValue as well as written into cells, so a changed format keeps its
// column width only while the layouts go on using these constants.
const char *kMoneyFormat = "0,.00";
const char *kAreaFormat = "0.00";

// Three shapes occur: a plain list (columns only), a form (master lines only), and a master-detail
// sheet with both, whose list uses alias "D" while its form lines read "@M". The order of columns
// matters, since the totals line refers to them by position.
const QList<Layout> &layouts()
{
    static const QList<Layout> all = {
        {"房产资料报表.Rep", "房产资料",
         {{"房产位置", "HOUSE_ADD", 4}, {"房号", "ROOM_ID", 2}, {"建筑面积", "BUILD_AREA", 2, kAreaFormat, true},
          {"单价", "REAL_SELL_PRICE", 2, kMoneyFormat}, {"总价", "REAL_ROOM_SUM_MONEY", 3, kMoneyFormat, true},
          {"客户姓名", "CLIENT_NAME", 2}, {"销售日期", "SELL_DATE", 2}}},
        {"事物提醒资料报表.Rep", "房产事务提醒资料",
         {{"提醒日期", "AWAKE_DATE", 2}, {"提醒编号", "AWAKE_ID", 2}, {"提醒内容", "AWAKE_NAME", 4},
          {"处理结果", "AWAKE_RESULT", 3}, {"提醒人员", "AWAKE_EMPLOYEE_NAME", 2}, {"提醒状态", "STATUS", 2}}},
        {"房产销售代办费用资料报表.Rep", "房产销售代办费用资料",
         {{"代办费用名称", "COMMISSION_NAME", 4}, {"金额", "COMMISSION_MONEY", 3, kMoneyFormat, true},
          {"状态", "STATUS", 2}, {"备注", "NOTE", 4}}},
        {"房产销售代办费用收款资料报表.Rep", "房产销售代办费用收款资料",
         {{"收款日期", "PAY_COMMISSION_DATE", 2}, {"帐款名称", "PAY_COMMISSION_NAME", 3},
          {"票据编号", "PAY_COMMISSION_ID", 2}, {"金额", "PAY_COMMISSION_MONEY", 3, kMoneyFormat, true},
          {"经办人员", "PAY_EMPLOYEE_NAME", 2}, {"状态", "STATUS", 2}}},
        {"房产销售收款资料查询报表.Rep", "房产销售收款资料",
         {{"房产位置", "ROOM_ADD", 4}, {"付款日期", "PAY_ROOM_DATE", 2}, {"付款类别", "PAY_TYPE", 2},
          {"帐款名称", "PAY_ROOM_NAME", 3}, {"付款金额", "PAY_ROOM_MONEY", 3, kMoneyFormat, true},
          {"经办人员", "PAY_EMPLOYEE_NAME", 2}}},
        {"房产销售代办费用资料查询报表.Rep", "房产代办费用资料",
         {{"房产位置", "ROOM_ADD", 4}, {"代办费用名称", "COMMISSION_NAME", 3},
          {"金额", "COMMISSION_MONEY", 3, kMoneyFormat, true}, {"状态", "STATUS", 2}}},
        {"房产销售代办费用收款资料查询报表.Rep", "房产代办费用收款资料",
         {{"房产位置", "ROOM_ADD", 4}, {"收款日期", "PAY_COMMISSION_DATE", 2}, {"帐款名称", "PAY_COMMISSION_NAME", 3},
          {"金额", "PAY_COMMISSION_MONEY", 3, kMoneyFormat, true}, {"经办人员", "PAY_EMPLOYEE_NAME", 2}}},
        {"房产销售统计资料报表.Rep", "房产销售统计资料",
         {{"房产项目", "REGION_NAME", 4}, {"套数", "ROOM_NUMBER", 2, "0", true},
          {"建筑面积", "BUILD_AREA", 3, kAreaFormat, true}, {"房款总额", "REAL_ROOM_SUM_MONEY", 3, kMoneyFormat, true},
          {"已收房款", "ROOM_PAY_MONEY", 3, kMoneyFormat, true}, {"欠款", "ROOM_OWE_MONEY", 3, kMoneyFormat, true}}},
        {"房产销售已收费用统计资料报表.Rep", "房产销售已收费用统计资料",
         {{"房产项目", "REGION_NAME", 4}, {"笔数", "MONEY_NUMBER", 2, "0", true},
          {"已收金额", "PAY_ROOM_MONEY", 3, kMoneyFormat, true}}},
        {"房产销售已收代办费用统计资料报表.Rep", "房产销售已收代办费用统计",
         {{"房产项目", "REGION_NAME", 4}, {"笔数", "MONEY_NUMBER", 2, "0", true},
          {"已收代办费用", "PAY_COMMISSION_MONEY", 3, kMoneyFormat, true}}},
        {"房产销售代办费用统计资料报表.Rep", "房产销售代办费用统计资料",
         {{"费用名称", "COMMISSION_NAME", 4}, {"代办金额", "COMMISSION_MONEY", 3, kMoneyFormat, true}}},
        {"员工资料报表.Rep", "员工资料",
         {{"员工编号", "EMPLOYEE_ID", 2}, {"员工姓名", "EMPLOYEE_NAME", 2}, {"部门", "COMPANY_DEPT_NAME", 3},
          {"备注", "EMPLOYEE_TEXT_NOTE", 5}}},
        {"房产销售收款单据资料报表.Rep", "房产销售收款单据资料",
         {{"房产位置", "ROOM_ADD", 4}, {"付款日期", "PAY_ROOM_DATE", 2}, {"付款类别", "PAY_TYPE", 2},
          {"帐款名称", "PAY_ROOM_NAME", 3}, {"票据编号", "PAY_ROOM_ID", 2},
          {"付款金额", "PAY_ROOM_MONEY", 3, kMoneyFormat, true}, {"状态", "STATUS", 2}}},
        {"房产销售收款单据.Rep", "房产销售收款单据",
         {},
         {{{"房产位置", "@B.ROOM_ADD"}, {"付款日期", "@B.PAY_ROOM_DATE"}},
          {{"付款类别", "@B.PAY_TYPE"}, {"帐款名称", "@B.PAY_ROOM_NAME"}, {"票据编号", "@B.PAY_ROOM_ID"}},
          {{"大写金额", "@B.PAY_ROOM_MONEY", "大写金额"}, {"金额", "@B.PAY_ROOM_MONEY", kMoneyFormat}},
          {{"经办人员", "@B.PAY_EMPLOYEE_NAME"}, {"审核人员", "@B.VERIFY_NAME"}, {"备注", "@B.NOTE"}}},
         "M", true},
        {"房产销售收款资料报表.Rep", "房产销售收款资料",
         {{"付款日期", "PAY_ROOM_DATE", 2}, {"付款类别", "PAY_TYPE", 2}, {"帐款名称", "PAY_ROOM_NAME", 3},
          {"票据编号", "PAY_ROOM_ID", 2}, {"付款金额", "PAY_ROOM_MONEY", 3, kMoneyFormat, true},
          {"经办人员", "PAY_EMPLOYEE_NAME", 2}},
         {{{"房产位置", "@M.HOUSE_ADD"}, {"房号", "@M.ROOM_ID"}},
          {{"客户姓名", "@M.CLIENT_NAME"}, {"销售日期", "@M.SELL_DATE"}, {"建筑面积", "@M.BUILD_AREA", kAreaFormat}},
          {{"房款总额", "@M.REAL_ROOM_SUM_MONEY", kMoneyFormat}, {"已收房款", "@M.ROOM_PAY_MONEY", kMoneyFormat},
           {"欠款", "@M.ROOM_OWE_MONEY", kMoneyFormat}}},
         "D"},
        {"房产销售人员佣金.Rep", "房产销售人员销售佣金资料",
         {{"销售人员", "SELL_EMPLOYEE_NAME", 3}, {"提成基数", "SELL_EMPLOYEE_PAY_MONEY", 3, kMoneyFormat, true},
          {"提成比率", "SELL_EMPLOYEE_RATE", 2, kMoneyFormat}, {"销售佣金", "SELL_EMPLOYEE_MONEY", 3, kMoneyFormat, true},
          {"备注", "NOTE", 3}},
         {{{"房产位置", "@M.HOUSE_ADD"}, {"房号", "@M.ROOM_ID"}, {"客户姓名", "@M.CLIENT_NAME"}}},
         "D"},
        {"房产销售付款计划.Rep", "房产销售付款计划",
         {{"收费项目", "CHARGE_ITEM_NAME", 3}, {"付款期限", "CHARGE_LIMIT_DATE", 2},
          {"本金", "CHARGE_CORPUS_MONEY", 2, kMoneyFormat, true}, {"利息", "CHARGE_ACCRUAL_MONEY", 2, kMoneyFormat, true},
          {"应付金额", "CHARGE_SUM_MONEY", 2, kMoneyFormat, true}, {"已付金额", "CHARGE_PAY_MONEY", 2, kMoneyFormat, true},
          {"欠款", "CHARGE_OWE_MONEY", 2, kMoneyFormat, true}},
         {{{"房产位置", "@M.HOUSE_ADD"}, {"房号", "@M.ROOM_ID"}, {"客户姓名", "@M.CLIENT_NAME"}}},
         "D"},
        {"房产销售人员佣金查询报表.Rep", "销售人员销售佣金报表",
         {{"房产位置", "ROOM_ADD", 4}, {"销售人员", "SELL_EMPLOYEE_NAME", 2},
          {"提成基数", "SELL_EMPLOYEE_PAY_MONEY", 3, kMoneyFormat, true}, {"销售佣金", "SELL_EMPLOYEE_MONEY", 3, kMoneyFormat, true}}},
        {"房产销售人员佣金统计报表.Rep", "销售人员销售佣金统计报表",
         {{"销售人员", "SELL_EMPLOYEE_NAME", 3}, {"销售金额", "SELL_EMPLOYEE_PAY_MONEY", 3, kMoneyFormat, true},
          {"销售佣金", "SELL_EMPLOYEE_MONEY", 3, kMoneyFormat, true}}},
        {"房产销售付款计划查询报表.Rep", "房产销售付款计划报表",
         {{"房产位置", "ROOM_ADD", 4}, {"收费项目", "CHARGE_ITEM_NAME", 3}, {"付款期限", "CHARGE_LIMIT_DATE", 2},
          {"应付金额", "CHARGE_SUM_MONEY", 3, kMoneyFormat, true}, {"已付金额", "CHARGE_PAY_MONEY", 3, kMoneyFormat, true},
          {"欠款", "CHARGE_OWE_MONEY", 3, kMoneyFormat, true}}},
        {"房产资料单.Rep", "房产资料",
         {},
         {{{"房产位置", "@M.HOUSE_ADD"}, {"房号", "@M.ROOM_ID"}},
          {{"客户姓名", "@M.CLIENT_NAME"}, {"销售日期", "@M.SELL_DATE"}},
          {{"建筑面积", "@M.BUILD_AREA", kAreaFormat}, {"套内面积", "@M.INSIDE_AREA", kAreaFormat},
           {"公摊面积", "@M.PUBLIC_AREA", kAreaFormat}},
          {{"单价", "@M.REAL_SELL_PRICE", kMoneyFormat}, {"总价", "@M.REAL_ROOM_SUM_MONEY", kMoneyFormat}},
          {{"已收房款", "@M.ROOM_PAY_MONEY", kMoneyFormat}, {"欠款", "@M.ROOM_OWE_MONEY", kMoneyFormat}},
          {{"销售代表", "@M.SELL_EMPLOYEE_NAME"}}}},
        {"房产事务提醒单.Rep", "房产事务提醒",
         {},
         {{{"提醒日期", "@M.AWAKE_DATE"}, {"提醒编号", "@M.AWAKE_ID"}},
          {{"提醒内容", "@M.AWAKE_NAME"}},
          {{"处理结果", "@M.AWAKE_RESULT"}},
          {{"提醒人员", "@M.AWAKE_EMPLOYEE_NAME"}, {"提醒状态", "@M.STATUS"}}}},
        {"房产销售付款计划统计报表.Rep", "房产销售付款计划统计报表",
         {{"房产项目", "REGION_NAME", 4}, {"笔数", "OUGHT_NUMBER", 2, "0", true},
          {"应付金额", "CHARGE_SUM_MONEY", 3, kMoneyFormat, true}, {"已付金额", "CHARGE_PAY_MONEY", 3, kMoneyFormat, true},
          {"欠款", "CHARGE_OWE_MONEY", 3, kMoneyFormat, true}}},
    };
    return all;
}

// The captions and file names are narrow literals holding UTF-8, so they need this conversion; a
// Latin-1 one would garble the Chinese text.
QString u(const char *s) { return QString::fromUtf8(s); }

// A line of cells of the given widths, from the left margin.
TReportLine *addCells(ReportTemplate &c, const QList<int> &widths, int height)
{
    TReportLine *line = c.appendLine();
    // The cells are created over the whole printable width first, then each is placed by hand, so
    // that the given widths replace whatever division CreateCells made.
    line->CreateCells(c.LeftMarginPx, int(widths.size()), c.PageWidth - c.LeftMarginPx - c.RightMarginPx);
    int left = c.LeftMarginPx;
    for (int i = 0; i < widths.size(); ++i) {
        TReportCell *cell = line->Cells.at(i);
        cell->SetCellLeft(left);
        cell->SetCellWidth(widths.at(i));
        // Each cell starts where the previous one ends, so the line reaches the right margin only
        // if the widths add up to the printable width.
        left += widths.at(i);
    }
    line->SetDragHeight(height);
    return line;
}

// Reads the margins at the time of the call. Lines already added keep their old widths, so margins
// have to be settled before the first line.
int printableWidth(const ReportTemplate &c) { return c.PageWidth - c.LeftMarginPx - c.RightMarginPx; }

// `total` pixels in the given shares; the last cell takes what rounding leaves.
QList<int> shares(const QList<int> &weights, int total)
{
    int sum = 0;
    for (int w : weights)
        sum += w;
    QList<int> widths;
    int used = 0;
    for (int i = 0; i < weights.size(); ++i) {
        // Integer division drops fractions, and the last cell makes up for them. With weights 1,
        // 1, 1 and a total of 100 the widths are 33, 33 and 34, so the line still ends exactly at
        // 100. An empty weight list never reaches the division.
        const int width = i + 1 == weights.size() ? total - used : total * weights.at(i) / sum;
        widths << width;
        used += width;
    }
    return widths;
}

// A line of cells with widths in the given shares of the printable width.
TReportLine *addLine(ReportTemplate &c, const QList<int> &weights, int height)
{
    return addCells(c, shares(weights, printableWidth(c)), height);
}

// Takes all four borders off each cell of a line. The heading and signature lines go through here;
// form and list lines do not and keep the borders their cells were made with.
void plain(TReportLine *line)
{
    for (TReportCell *cell : std::as_const(line->Cells)) {
        cell->SetLeftLine(false);
        cell->SetTopLine(false);
        cell->SetRightLine(false);
        cell->SetBottomLine(false);
    }
}

TLogFont font(int pixels, bool bold)
{
    TLogFont f = TLogFont::cellDefault();
    // In the LOGFONT convention a negative height asks for the height of the characters
    // themselves, while a positive one would include the internal leading and give smaller text.
    f.lfHeight = -pixels;
    f.lfWeight = bold ? 700 : 400;
    f.setFaceName(QStringLiteral("宋体"));
    return f;
}

// Sets all three properties on each call, so leaving out the last arguments resets the alignment
// to 0 and clears the display format.
void setText(TReportCell *cell, const QString &text, int align = 0, const QString &format = QString())
{
    cell->SetCellText(text);
    cell->HorzAlign = align;
    cell->SetDisplayFormat(format);
}

// The heading every template starts with: the company, the title, the date and the page.
void heading(ReportTemplate &c, const QString &title)
{
    TReportLine *company = addLine(c, {1}, 30);
    plain(company);
    setText(company->Cells.at(0), QStringLiteral("<单位名称>"), 1);
    company->Cells.at(0)->SetLogFont(font(16, true));
    TReportLine *t = addLine(c, {1}, 36);
    plain(t);
    setText(t->Cells.at(0), title, 1);
    t->Cells.at(0)->SetLogFont(font(22, true));
    // Four cells share the width 2:3:3:2. The third is left empty as a spacer between the date and
    // the page number, which is why the page number goes into cell 3.
    TReportLine *date = addLine(c, {2, 3, 3, 2}, 24);
    plain(date);
    setText(date->Cells.at(0), QStringLiteral("打印日期:"), 2);
    setText(date->Cells.at(1), QStringLiteral("<Date>"));
    setText(date->Cells.at(3), QStringLiteral("<PageNum/>"), 2);
}

TLogFont headingFont() { return font(12, true); }

// The widest value a list column prints at its kind's bound: a date; an amount
// of one record (a price, a receipt, a plan line) below ten million, or on the
// totals line of a list over many rooms a sum below ten thousand million; an
// area; a count. Empty for text, which wraps.
QString widestValue(const Column &col, bool manyRooms)
{
    const QString format = u(col.format);
    // Dates are recognised by the end of the field name, as in PAY_ROOM_DATE, because their
    // columns carry no format. A date field named otherwise would be sized like text.
    if (u(col.field).endsWith(QLatin1String("DATE")))
        return QStringLiteral("2026-12-31");
    // Only a summed column in a list over many rooms needs the wider bound. In the room list
    // REAL_ROOM_SUM_MONEY is measured with 9,999,999,999.99, but REAL_SELL_PRICE, which has no
    // total, with 9,999,999.99.
    const bool total = col.sum && manyRooms;
    if (format == u(kMoneyFormat))
        return total ? QStringLiteral("9,999,999,999.99") : QStringLiteral("9,999,999.99");
    if (format == u(kAreaFormat))
        return total ? QStringLiteral("9999999.99") : QStringLiteral("99999.99");
    if (format == QLatin1String("0"))
        return total ? QStringLiteral("9999999") : QStringLiteral("99999");
    return {};
}

// The narrowest each list column may be: a figure column its widest value at
// the cell font, a text column its heading.
QList<int> leastWidths(const QList<Column> &columns, bool manyRooms)
{
    const TLogFont cellFont = TLogFont::cellDefault();
    // Taken from a default cell, so the widths follow the model's own inset. It is counted twice
    // below, once for each side, with 2 more pixels on top.
    const int inset = TReportCell().TextInset;
    QList<int> least;
    for (const Column &col : columns) {
        const QString widest = widestValue(col, manyRooms);
        // A text column is measured in the bold heading font because its heading is the text that
        // must fit; a figure column is measured in the cell font its values print in.
        least << (widest.isEmpty() ? ReportTextMetrics::width(headingFont(), u(col.caption))
                                   : ReportTextMetrics::width(cellFont, widest)) +
                     2 * inset + 2;
    }
    return least;
}

// The list's column widths: each column its share of `total` by weight, but
// none narrower than its least width; the columns that hold more share what is left.
QList<int> columnWidths(const QList<Column> &columns, bool manyRooms, int total)
{
    const int n = int(columns.size());
    const QList<int> least = leastWidths(columns, manyRooms);
    // -1 marks a column whose width is still open. The passes below replace it with the least
    // width where the share is too small, and the final loop fills in the rest.
    QList<int> widths(n, -1);
    int left = total;
    // Pinning one column at its least width leaves less for the others, which may push another
    // below its own least, so the passes repeat until one pins nothing. Each repeat needs a newly
    // pinned column, so the loop ends. Example: total 100, weights 1, 1, 2, least 40, 10, 10. The
    // first share of 25 is too small and becomes 40; the next pass divides the remaining 60 as 20
    // and 40, which both fit.
    for (bool fixedOne = true; fixedOne;) {
        fixedOne = false;
        int weights = 0;
        for (int i = 0; i < n; ++i)
            if (widths.at(i) < 0)
                weights += columns.at(i).weight;
        // With every column pinned the weights add up to 0, and this condition then prevents a
        // division by zero.
        for (int i = 0; i < n && weights > 0; ++i)
            if (widths.at(i) < 0 && left * columns.at(i).weight / weights < least.at(i)) {
                widths[i] = least.at(i);
                left -= least.at(i);
                fixedOne = true;
            }
    }
    QList<int> freeWeights;
    for (int i = 0; i < n; ++i)
        if (widths.at(i) < 0)
            freeWeights << columns.at(i).weight;
    // The open columns split exactly what the pinned ones left, so rounding is absorbed by the
    // last open column. If none is open, shares() is not called and the pinned widths stand as
    // they are.
    const QList<int> freeWidths = freeWeights.isEmpty() ? QList<int>() : shares(freeWeights, left);
    // f counts only the open columns, matching the order in which freeWeights was filled.
    for (int i = 0, f = 0; i < n; ++i)
        if (widths.at(i) < 0)
            widths[i] = freeWidths.at(f++);
    return widths;
}

// Turns one layout into template bytes: margins first, then heading, form lines, list and
// signature line. Lines print in the order they are appended, so the order of these blocks is the
// order on the page.
QByteArray build(const Layout &l)
{
    // An A4 page measured without the machine's fonts, screen or printer, so that
    // every machine makes the same bytes.
    const ReportReferenceMetrics reference;
    ReportTemplate c;
    // The page size is fixed here because each width below is derived from it and the margins.
    c.PageWidth = 758;
    c.PageHeight = 1037;
    // A list too wide for the usual margins takes narrower ones on the left.
    const bool manyRooms = u(l.detailAlias) != QLatin1String("D");
    int least = 0;
    for (int w : leastWidths(l.columns, manyRooms))
        least += w;
    // This has to come before heading(), whose lines already take their width from the margins. A
    // form has no columns, so its least width is 0 and it keeps the usual margins.
    if (least > printableWidth(c))
        c.SetMargin(c.RightMarginMm, c.TopMarginMm, c.RightMarginMm, c.BottomMarginMm);
    heading(c, u(l.title));
    // Labelled values: label and value cells in pairs.
    for (const QList<Entry> &entries : l.masterLines) {
        // Each label weighs 3, and label plus value weigh 24 divided by the number of entries. Two
        // entries give 3, 9, 3, 9 and three give 3, 5, 3, 5, 3, 5; both add up to 24, so labels
        // are equally wide on lines with different numbers of entries. Eight or more entries would
        // leave no width for the values.
        QList<int> weights;
        for (int i = 0; i < entries.size(); ++i)
            weights << 3 << 24 / int(entries.size()) - 3;
        TReportLine *line = addLine(c, weights, l.capitals && l.columns.isEmpty() ? 36 : 28);
        // Cells come in pairs: entry i has its label in cell 2i and its value in cell 2i + 1.
        for (int i = 0; i < entries.size(); ++i) {
            setText(line->Cells.at(2 * i), u(entries.at(i).label), 1);
            const QString format = u(entries.at(i).format);
            setText(line->Cells.at(2 * i + 1), u(entries.at(i).ref), format.isEmpty() ? 0 : 2, format);
        }
    }
    if (!l.columns.isEmpty()) {
        // A list of one room's records (master-detail) sums no more than the room.
        const QList<int> widths = columnWidths(l.columns, manyRooms, printableWidth(c));
        // Heading, detail and totals use the same widths, so their cells line up in columns.
        TReportLine *head = addCells(c, widths, 28);
        TReportLine *detail = addCells(c, widths, 24);
        TReportLine *totals = addCells(c, widths, 24);
        bool anySum = false;
        for (int i = 0; i < l.columns.size(); ++i) {
            const Column &col = l.columns.at(i);
            setText(head->Cells.at(i), u(col.caption), 1);
            head->Cells.at(i)->SetLogFont(headingFont());
            const QString format = u(col.format);
            // Yields a reference such as "#M.HOUSE_ADD", or "#D.PAY_ROOM_DATE" in a master-detail
            // sheet. The "#" marks a detail field, in contrast to the "@" of the form lines.
            setText(detail->Cells.at(i), QLatin1Char('#') + u(l.detailAlias) + QLatin1Char('.') + u(col.field),
                    format.isEmpty() ? 0 : 2, format);
            if (col.sum) {
                anySum = true;
                // Columns are numbered from 1 here, so the build area, third in the room list,
                // gets <Sum(3)>. Moving a column therefore renumbers its sum by itself.
                setText(totals->Cells.at(i), QStringLiteral("<Sum(%1)>").arg(i + 1), 2, format);
            }
        }
        // The word for the total goes into the first cell, unless that cell already holds a sum.
        if (!l.columns.constFirst().sum)
            setText(totals->Cells.at(0), QStringLiteral("合计"), 1);
        if (!anySum) {
            // The totals line can be dropped this way only while it is still the last line, hence
            // before the signature line is added. Taking it off the list does not free it, so it
            // is deleted as well.
            c.Lines.removeLast();
            delete totals;
        }
    }
    TReportLine *sign = addLine(c, {1, 1, 1}, 30);
    plain(sign);
    setText(sign->Cells.at(0), QStringLiteral("制表人:"));
    setText(sign->Cells.at(1), QStringLiteral("审核人:"));
    setText(sign->Cells.at(2), QStringLiteral("<DateTime>"), 2);
    // Runs after the last line has been added or removed, so that the template is brought up to
    // date with its final set of lines before it is written.
    c.UpdateLines();
    return ReportStream::write(c);
}

} // namespace

const QList<DefaultTemplate> &DefaultTemplates()
{
    // The values are PrintId, PrintIndex, PrintName, PrintType, TemplateTable and FileName.
    // Several rows may share a file, as rows 200700000114 and 200700000102 share the receipt, and
    // a print index may have several rows. The "MD" rows are the ones whose layout lists alias
    // "D"; a new row should keep to that and use the table PrintKeys gives for its index.
    static const QList<DefaultTemplate> rows = {
        {"200700000001", "EdificeFormRoom", "房产资料", "M", kRoom, "房产资料报表.Rep"},
        {"200700000003", "EdificeFormAwake", "房产事务提醒资料", "M", kRoom, "事物提醒资料报表.Rep"},
        {"200700000004", "SelectRoomCommission", "房产代办费用资料", "M", kCommission, "房产销售代办费用资料报表.Rep"},
        {"200700000005", "SelectRoomCommissionPay", "房产销售代办费用收费资料", "M", kCommission,
         "房产销售代办费用收款资料报表.Rep"},
        {"200700000006", "SellRoomMoneyForm", "房产销售收款资料", "M", kRoomMoney, "房产销售收款资料查询报表.Rep"},
        {"200700000007", "SellCommissionMoney", "房产代办费用资料", "M", kRoomMoney, "房产销售代办费用资料查询报表.Rep"},
        {"200700000008", "PayCommissionMoney", "房产代办费用资料", "M", kRoomMoney, "房产销售代办费用收款资料查询报表.Rep"},
        {"200700000009", "SellRoomSumForm", "房产销售统计资料", "M", kSum, "房产销售统计资料报表.Rep"},
        {"200700000010", "SellRoomMoneySumForm", "房产销售已收费用统计资料", "M", kSum, "房产销售已收费用统计资料报表.Rep"},
        {"200700000011", "PayCommissionMoneySum", "房产销售已收代办费用统计", "M", kSum,
         "房产销售已收代办费用统计资料报表.Rep"},
        {"200700000012", "SellCommissionSumForm", "房产销售代办费用统计资料", "M", kSum, "房产销售代办费用统计资料报表.Rep"},
        {"200700000013", "EmployeeFormMaster", "员工资料", "M", kSum, "员工资料报表.Rep"},
        {"200700000014", "SelectRoomIntoMneyEdit", "房产销售收款单据资料", "M", kMoney, "房产销售收款单据资料报表.Rep"},
        {"200700000114", "SelectRoomIntoMneyEdit", "房产销售收款单据", "M", kMoney, "房产销售收款单据.Rep"},
        {"200700000002", "EditRoomPayForm", "房产销售收款资料", "MD", kMoney, "房产销售收款资料报表.Rep"},
        {"200700000102", "EditRoomPayForm", "房产销售收款单据", "M", kMoney, "房产销售收款单据.Rep"},
        {"200700000210", "SelectRoomEmployeeMoneyForm", "房产销售人员销售佣金资料", "MD", kMoney, "房产销售人员佣金.Rep"},
        {"200700000211", "SelectOughtChargeItem", "房产销售付款计划", "MD", kCommission, "房产销售付款计划.Rep"},
        {"200700000222", "SellRoomEmployeeMoneyForm", "销售人员销售佣金报表", "M", kRoomMoney, "房产销售人员佣金查询报表.Rep"},
        {"200700000223", "SellRoomEmployeeMoneySumForm", "销售人员销售佣金统计报表", "M", kRoomMoney,
         "房产销售人员佣金统计报表.Rep"},
        {"200700000212", "SellClientOughtMoney", "房产销售付款计划报表", "M", kRoomMoney, "房产销售付款计划查询报表.Rep"},
        {"200700000213", "SellClientOughtSumForm", "房产销售付款计划统计报表", "M", kSum, "房产销售付款计划统计报表.Rep"},
        {"200700000015", "EditRoomForm", "房产资料", "M", kRoom, "房产资料单.Rep"},
        {"200700000016", "ShowSellRoomForm", "房产资料", "M", kRoom, "房产资料报表.Rep"},
        {"200700000017", "EditRoomAwakeForm", "房产事务提醒", "M", kAwake, "房产事务提醒单.Rep"},
        {"200700000018", "SellClientRoomFormRadio4", "房产事务提醒资料", "M", kAwake, "事物提醒资料报表.Rep"},
        {"200700000224", "ShowSellRoomMoneyForm", "房产销售收款资料", "M", kRoomMoney, "房产销售收款资料查询报表.Rep"},
        {"200700000225", "ShowPayCommissionMoney", "房产代办费用收款资料", "M", kRoomMoney,
         "房产销售代办费用收款资料查询报表.Rep"},
        {"200700000214", "ShowSellClientOughtForm", "房产销售付款计划报表", "M", kRoomMoney, "房产销售付款计划查询报表.Rep"},
    };
    return rows;
}

const QList<PrintKey> &PrintKeys()
{
    // Kind 2 stands at the indexes that have an "MD" row in the catalogue. EditRoomPayForm is one
    // of them although its receipt row is "M", since the kind describes a new template and not
    // each stored one.
    static const QList<PrintKey> keys = {
        {"EditRoomForm", kRoom, 1},
        {"EdificeFormRoom", kRoom, 1},
        {"EdificeFormAwake", kRoom, 1},
        {"ShowSellRoomForm", kRoom, 1},
        {"EditRoomAwakeForm", kAwake, 1},
        {"SellClientRoomFormRadio4", kAwake, 1},
        {"EditRoomPayForm", kMoney, 2},
        {"SelectRoomIntoMneyEdit", kMoney, 1},
        {"SelectRoomEmployeeMoneyForm", kMoney, 2},
        {"SelectRoomCommission", kCommission, 1},
        {"SelectRoomCommissionPay", kCommission, 1},
        {"SelectOughtChargeItem", kCommission, 2},
        {"SellRoomMoneyForm", kRoomMoney, 1},
        {"ShowSellRoomMoneyForm", kRoomMoney, 1},
        {"SellCommissionMoney", kRoomMoney, 1},
        {"PayCommissionMoney", kRoomMoney, 1},
        {"ShowPayCommissionMoney", kRoomMoney, 1},
        {"SellRoomEmployeeMoneyForm", kRoomMoney, 1},
        {"SellRoomEmployeeMoneySumForm", kRoomMoney, 1},
        {"ShowSellClientOughtForm", kRoomMoney, 1},
        {"SellClientOughtMoney", kRoomMoney, 1},
        {"SellRoomSumForm", kSum, 1},
        {"SellRoomMoneySumForm", kSum, 1},
        {"SellCommissionSumForm", kSum, 1},
        {"PayCommissionMoneySum", kSum, 1},
        {"SellClientOughtSumForm", kSum, 1},
        {"EmployeeFormMaster", kSum, 1},
    };
    return keys;
}

QStringList DefaultTemplateFiles()
{
    QStringList files;
    // Rows that share a file must not make it be written twice, so a name is taken only the first
    // time it appears.
    for (const DefaultTemplate &t : DefaultTemplates())
        if (!files.contains(t.FileName))
            files << t.FileName;
    return files;
}

// Searches the layouts, not the catalogue rows, so a row whose file has no layout gets empty
// bytes, which WriteDefaultTemplates reports as a failure.
QByteArray BuildDefaultTemplate(const QString &fileName)
{
    for (const Layout &l : layouts())
        if (u(l.file) == fileName)
            return build(l);
    return {};
}

QStringList WriteDefaultTemplates(const QString &folder)
{
    QStringList failed;
    // The result is not checked here: if the folder cannot be made, opening each file in it fails
    // and the names end up in the returned list.
    QDir().mkpath(folder);
    for (const QString &name : DefaultTemplateFiles()) {
        // QSaveFile writes to a temporary file and puts it in place only on commit(), so a failed
        // or partial write leaves an existing template as it was.
        QSaveFile f(QDir(folder).filePath(name));
        const QByteArray bytes = BuildDefaultTemplate(name);
        // The order of the tests matters: nothing is opened for empty bytes, and commit() is
        // reached only after the full length was written.
        if (bytes.isEmpty() || !f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
            failed << name;
    }
    return failed;
}

QString DefaultTemplateFolder()
{
    // A variable that is set but empty counts as not set. The fallback asks for the program's
    // directory, which needs an existing QCoreApplication.
    const QString set = qEnvironmentVariable("VELMORA_TEMPLATE_DIR");
    return set.isEmpty() ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("templates")) : set;
}

DefaultTemplateOutcome StoreDefaultTemplates(const QString &db, const QString &folder,
                                             const std::function<void(int)> &progress)
{
    DefaultTemplateOutcome out;
    const QList<DefaultTemplate> &rows = DefaultTemplates();
    for (int i = 0; i < rows.size(); ++i) {
        const DefaultTemplate &t = rows.at(i);
        // Called before the row is tried, so the index tells which row is starting, not how many
        // are stored; rows that fail are reported too.
        if (progress)
            progress(i);
        QFile f(QDir(folder).filePath(t.FileName));
        if (!f.exists()) {
            out.Failed << t.FileName + QStringLiteral(": 文件不存在");
            continue;
        }
        if (!f.open(QIODevice::ReadOnly)) {
            out.Failed << t.FileName + QStringLiteral(": 文件不能读取");
            continue;
        }
        const QByteArray bytes = f.readAll();
        // Parses the bytes only to see whether they are a template, before the database is
        // touched. What gets stored is the file's bytes, not a rewritten copy.
        if (!ReportStream::read(bytes)) {
            out.Failed << t.FileName + QStringLiteral(": 不是报表模版文件");
            continue;
        }
        try {
            // The order here is PrintIndex, PrintName, PrintType, PrintId, which differs from the
            // order in DefaultTemplate. A result other than Added is reported with the limit
            // message.
            if (PrintTemplates::add(db, t.TemplateTable, {t.PrintIndex, t.PrintName, t.PrintType, t.PrintId}, bytes) ==
                PrintTemplates::AddResult::Added)
                ++out.Stored;
            else
                out.Failed << t.FileName + QStringLiteral(": ") + PrintTemplates::limitMessage();
        } catch (const DbError &e) {
            // Only DbError is turned into a failed row, and the loop goes on; any other exception
            // leaves the function and the outcome is lost.
            out.Failed << t.FileName + QStringLiteral(": ") + e.message();
        }
    }
    // Each row has either raised Stored or added one entry to Failed, so the two together equal
    // the number of catalogue rows.
    return out;
}

} // namespace velmora
