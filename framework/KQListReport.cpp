/*
 * Lays out a row source as a table, splits it into pages and paints them on a printer. prepare()
 * works out column widths, summary texts and the row range of each page; paintPage() draws one of
 * those pages, and print() runs it over all of them. Pages holds row numbers and field indexes but
 * not the row texts, which are fetched while painting, so the rows must stay unchanged between
 * prepare() and the painting.
 */
#include "KQListReport.h"
#include "Decimal.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

namespace velmora {
namespace {

// Layout lengths are whole tenths of a millimetre: 12.34 mm becomes 123.
int tenths(double mm) { return qRound(mm * 10.0); }

QFont reportFont(int pixelSize, bool bold = false)
{
    QFont f(QStringLiteral("WenQuanYi Micro Hei"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

bool isNumberKind(TKQRowSource::Kind k)
{
    return k == TKQRowSource::Kind::Integer || k == TKQRowSource::Kind::Decimal;
}

} // namespace

TKQListReport::TKQListReport(const QString &name, QObject *parent) : QObject(parent) { setObjectName(name); }

TKQListReport::Pages TKQListReport::prepare() const
{
    Pages p;
    p.pageSize = PageSize;
    p.orientation = Orientation;
    const QSizeF paper = PageSize.size(QPageSize::Millimeter);
    const bool landscape = Orientation == QPageLayout::Landscape;
    // QPageSize gives the upright size, so landscape swaps the sides: A4 becomes 2970 wide and
    // 2100 high.
    p.width = tenths(landscape ? paper.height() : paper.width());
    p.height = tenths(landscape ? paper.width() : paper.height());
    p.top = tenths(TopMargin);
    p.bottom = tenths(BottomMargin);
    p.left = tenths(LeftMargin);
    p.right = tenths(RightMargin);
    p.title = Title;
    p.columns = Columns;

    // Column widths: fixed ones as given, the rest share what is left; all shrink to fit the page.
    const int printable = qMax(1, p.width - p.left - p.right);
    int fixed = 0, shared = 0;
    for (const Column &c : Columns) {
        if (c.width > 0)
            fixed += tenths(c.width);
        else
            ++shared;
    }
    // With 1900 printable, 900 fixed and two open columns, each open one gets 500. It is 0 when
    // the fixed columns already fill the line.
    const int share = shared ? qMax(0, printable - fixed) / shared : 0;
    int total = 0;
    for (const Column &c : Columns) {
        p.columnWidths.append(c.width > 0 ? tenths(c.width) : share);
        total += p.columnWidths.last();
    }
    // Shrinks in proportion: widths 1500 and 1000 on 1900 printable become 1140 and 760. Rounding
    // down keeps the sum within the page, and the 64-bit product cannot overflow.
    if (total > printable)
        for (int &w : p.columnWidths)
            w = int(qint64(w) * printable / total);

    const bool active = DataSet && DataSet->isActive();
    const int rows = active ? DataSet->rowCount() : 0;
    for (const Column &c : Columns) {
        // -1 marks a column without a field; its detail cells stay blank and it adds nothing to a
        // sum.
        const int field = active && !c.fieldName.isEmpty() ? DataSet->columnIndex(c.fieldName) : -1;
        p.columnFields.append(field);
        QString summary;
        if (c.summary == QLatin1String("@Count")) {
            summary = QString::number(rows);
        } else if (c.summary == QLatin1String("@Sum")) {
            Decimal sum;
            for (int r = 0; field >= 0 && r < rows; ++r)
                sum += DataSet->decimal(r, field);
            summary = sum.toString();
        } else {
            // Any other text is printed as it stands, for example a caption for the total.
            summary = c.summary;
        }
        p.summaryTexts.append(summary);
    }

    // Paging: the title on the first page, the column header on every page, the summary after the last row.
    const int usable = qMax(kHeaderHeight + kDetailHeight, p.height - p.top - p.bottom);
    int row = 0;
    bool summaryDone = false;
    while (!summaryDone) {
        Pages::Page page;
        page.firstRow = row;
        page.title = p.pages.isEmpty();
        int used = (page.title ? kTitleHeight : 0) + kHeaderHeight;
        while (row < rows && used + kDetailHeight <= usable) {
            used += kDetailHeight;
            ++row;
        }
        // A page that takes no row at all still takes one, so that paging always ends.
        if (row < rows && row == page.firstRow) {
            ++row;
            used += kDetailHeight;
        }
        page.rowCount = row - page.firstRow;
        // The summary needs its own space below the last row. If it does not fit, the loop makes
        // another page with only the header and the summary.
        if (row >= rows && used + kSummaryHeight <= usable) {
            page.summary = true;
            summaryDone = true;
        } else if (row >= rows && page.rowCount == 0 && !page.title) {
            page.summary = true; // nothing else would ever fit it
            summaryDone = true;
        }
        p.pages.append(page);
    }
    return p;
}

void TKQListReport::paintPage(QPainter &painter, const Pages &p, int index, const QRectF &paper,
                              const TKQRowSource *rows)
{
    if (index < 0 || index >= p.count())
        return;
    const Pages::Page &page = p.pages[index];
    painter.save();
    painter.translate(paper.topLeft());
    // From here on coordinates are layout units, whatever the resolution of the device. The save
    // and restore around the drawing keep this scale from piling up when several pages share one
    // painter.
    painter.scale(paper.width() / p.width, paper.height() / p.height);
    painter.fillRect(QRect(0, 0, p.width, p.height), Qt::white);
    painter.setPen(QPen(Qt::black, 3));

    const int x0 = p.left;
    int y = p.top;
    int lineWidth = 0;
    for (int w : p.columnWidths)
        lineWidth += w;
    // A column's own alignment wins; otherwise number fields go right and everything else left.
    // Captions and summaries use the same rule, so they line up with their values.
    const auto cellAlignment = [&](int c) {
        if (p.columns[c].alignment)
            return Qt::Alignment(p.columns[c].alignment) | Qt::AlignVCenter;
        const int field = p.columnFields[c];
        const bool number = rows && field >= 0 && isNumberKind(rows->columns().value(field).kind);
        return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    };
    const auto drawCells = [&](int top, int height, const auto &textOf, const QFont &font) {
        painter.setFont(font);
        const QFontMetrics fm(font);
        int x = x0;
        for (int c = 0; c < p.columnWidths.size(); ++c) {
            // Keeps 1.5 mm free on each side of the text. Longer text is cut with an ellipsis,
            // measured in the same units as the cell.
            const QRect cell(x + 15, top, p.columnWidths[c] - 30, height);
            painter.drawText(cell, int(cellAlignment(c)), fm.elidedText(textOf(c), Qt::ElideRight, cell.width()));
            x += p.columnWidths[c];
        }
    };

    if (page.title) {
        painter.setFont(reportFont(55, true));
        painter.drawText(QRect(x0, y, p.width - p.left - p.right, kTitleHeight), Qt::AlignCenter, p.title);
        y += kTitleHeight;
    }
    painter.drawLine(x0, y, x0 + lineWidth, y);
    drawCells(y, kHeaderHeight, [&](int c) { return p.columns[c].caption; }, reportFont(35, true));
    y += kHeaderHeight;
    painter.drawLine(x0, y, x0 + lineWidth, y);

    painter.setPen(QPen(Qt::black, 1));
    for (int r = page.firstRow; r < page.firstRow + page.rowCount; ++r) {
        drawCells(y, kDetailHeight, [&](int c) {
            const int field = p.columnFields[c];
            if (!rows || field < 0)
                return QString();
            // Padding after the text goes; leading blanks indent (the department list).
            QString text = rows->text(r, field);
            while (!text.isEmpty() && text.back().isSpace())
                text.chop(1);
            return text;
        }, reportFont(35));
        y += kDetailHeight;
        painter.drawLine(x0, y, x0 + lineWidth, y);
    }
    if (page.summary) {
        painter.setPen(QPen(Qt::black, 3));
        painter.drawLine(x0, y, x0 + lineWidth, y);
        drawCells(y, kSummaryHeight, [&](int c) { return p.summaryTexts.value(c); }, reportFont(35, true));
    }
    painter.restore();
}

bool TKQListReport::print(QPrinter &printer, const Pages &p) const
{
    // The layout already contains the margins, so the printer must offer the whole sheet with none
    // of its own. Page size and orientation are set before the painter begins, so that they hold
    // from the first page.
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(p.pageSize, p.orientation, QMarginsF(0, 0, 0, 0)));
    printer.setDocName(Title.isEmpty() ? objectName() : Title);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRectF paper = printer.pageLayout().fullRectPixels(printer.resolution());
    for (int i = 0; i < p.count(); ++i) {
        // The first page is already open after begin(), so a new one is requested only from the
        // second on. A failure stops the job and returns false.
        if (i > 0 && !printer.newPage()) {
            painter.end();
            return false;
        }
        paintPage(painter, p, i, QRectF(QPointF(0, 0), paper.size()), DataSet);
    }
    return painter.end();
}

} // namespace velmora
