/*
 * Lays out rows as a printed table and draws it, measuring in tenths of a millimetre. prepare
 * turns the settings and rows into a Pages value holding the paper size, column widths, font size,
 * column bands and the row range of each page. paintPage draws one of these pages scaled into a
 * given rectangle, and print sends them all through it to a printer. Pages holds no cell texts, so
 * the rows passed for drawing must still match those prepare counted.
 */
#include "ListReport.h"
#include "Decimal.h"
#include "NumberFormats.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace velmora {
namespace {

// For example 12.34 mm becomes 123.
int tenths(double mm) { return qRound(mm * 10.0); }

QFont reportFont(int pixelSize, bool bold = false)
{
    QFont f(QStringLiteral("WenQuanYi Micro Hei"));
    // The pixel size counts layout units, so 55 stands for 5.5 mm on paper whatever the device's
    // resolution, as paintPage scales the painter.
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

bool isNumberKind(RowSource::Kind k)
{
    return k == RowSource::Kind::Integer || k == RowSource::Kind::Decimal;
}

} // namespace

ListReport::ListReport(const QString &name, QObject *parent) : QObject(parent) { setObjectName(name); }

ListReport::Pages ListReport::prepare() const
{
    Pages p;
    p.pageSize = PageSize;
    p.title = Title;
    p.columns = Columns;
    p.top = tenths(TopMargin);
    p.bottom = tenths(BottomMargin);
    p.left = tenths(LeftMargin);
    p.right = tenths(RightMargin);
    const QSizeF paper = PageSize.size(QPageSize::Millimeter);
    // Sets the orientation and swaps the paper's sides to match: A4 is 2100 by 2970 in portrait
    // and 2970 by 2100 in landscape. The margins keep their sides.
    const auto lay = [&](QPageLayout::Orientation o) {
        const bool landscape = o == QPageLayout::Landscape;
        p.orientation = o;
        p.width = tenths(landscape ? paper.height() : paper.width());
        p.height = tenths(landscape ? paper.width() : paper.height());
    };
    lay(Orientation);

    const bool active = DataSet && DataSet->isActive();
    const int rows = active ? DataSet->rowCount() : 0;
    for (const Column &c : Columns)
        p.columnFields.append(active && !c.fieldName.isEmpty() ? DataSet->columnIndex(c.fieldName) : -1);
    for (int i = 0; i < Columns.size(); ++i) {
        const Column &c = Columns[i];
        const int field = p.columnFields[i];
        QString summary;
        // "@Count" gives the number of rows whatever the column's field, "@Sum" adds up the field,
        // and any other text is printed as it stands.
        if (c.summary == QLatin1String("@Count")) {
            summary = QString::number(rows);
        } else if (c.summary == QLatin1String("@Sum")) {
            Decimal sum;
            for (int r = 0; field >= 0 && r < rows; ++r)
                sum += DataSet->decimal(r, field);
            // Written as the column's kind shows numbers (money, areas), like the window's footer.
            summary = NumberText(c.fieldName, sum, sum.scale());
        } else {
            summary = c.summary;
        }
        p.summaryTexts.append(summary);
    }

    // Column widths: fixed ones as given, the others as wide as their caption, values
    // and total. Too wide for the paper: landscape, then a smaller font; then bands.
    constexpr int kPad = 30;
    // Limits the measuring on long lists. A wider value further down does not widen its column;
    // drawCells shortens it with an ellipsis.
    constexpr int kMeasuredRows = 500;
    QList<QString> widest; // per column the widest value at the report's font
    {
        const QFontMetrics cells(reportFont(kFontSize));
        for (int i = 0; i < Columns.size(); ++i) {
            QString best;
            int bestWidth = -1;
            const int field = p.columnFields[i];
            for (int r = 0; Columns[i].width <= 0 && field >= 0 && r < std::min(rows, kMeasuredRows); ++r) {
                const QString t = DataSet->text(r, field).trimmed();
                const int w = cells.horizontalAdvance(t);
                // The widest text is found once at the full font size; widthsAt then measures just
                // that text at smaller sizes, without reading the rows again.
                if (w > bestWidth) {
                    bestWidth = w;
                    best = t;
                }
            }
            widest.append(best);
        }
    }
    const auto widthsAt = [&](int size) {
        const QFontMetrics bold(reportFont(size, true)), cells(reportFont(size));
        QList<int> widths;
        for (int i = 0; i < Columns.size(); ++i) {
            // Fixed widths do not depend on the font, so a smaller font narrows only the other
            // columns.
            if (Columns[i].width > 0) {
                widths.append(tenths(Columns[i].width));
                continue;
            }
            // Captions and totals are drawn bold.
            widths.append(std::max({bold.horizontalAdvance(Columns[i].caption), bold.horizontalAdvance(p.summaryTexts[i]),
                                    cells.horizontalAdvance(widest[i])}) + kPad);
        }
        return widths;
    };
    const auto sum = [](const QList<int> &w) { return std::accumulate(w.begin(), w.end(), 0); };
    // A lambda, because lay may change p.width: with side margins of 10 mm, A4 offers 1900 units
    // in portrait and 2770 in landscape.
    const auto printable = [&] { return qMax(1, p.width - p.left - p.right); };
    p.columnWidths = widthsAt(kFontSize);
    if (AutoOrientation && sum(p.columnWidths) > printable() && p.orientation == QPageLayout::Portrait)
        lay(QPageLayout::Landscape);
    // Goes down one size at a time and stops at the first that fits, or at kMinFontSize even if
    // the columns are still too wide.
    for (int size = kFontSize - 1; size >= kMinFontSize && sum(p.columnWidths) > printable(); --size) {
        p.fontSize = size;
        p.columnWidths = widthsAt(size);
    }
    // Room to spare goes to the columns without a width of their own.
    const int total = sum(p.columnWidths);
    int flexible = 0;
    for (int i = 0; i < Columns.size(); ++i)
        if (Columns[i].width <= 0)
            flexible += p.columnWidths[i];
    // The spare room is shared in proportion to width: 300 units over columns of 400 and 200 add
    // 200 and 100. The product is taken in 64 bits against overflow, and division rounds down, so
    // the sum never passes the printable width.
    if (total < printable() && flexible > 0) {
        const int spare = printable() - total;
        for (int i = 0; i < Columns.size(); ++i)
            if (Columns[i].width <= 0)
                p.columnWidths[i] += int(qint64(spare) * p.columnWidths[i] / flexible);
    }
    // Still too wide at the smallest font: the columns go on in bands of pages, each
    // band as many whole columns as fit (a column wider than the page alone is cut).
    int first = 0, across = 0;
    for (int i = 0; i < Columns.size(); ++i) {
        // With 1900 printable, widths of 800, 700 and 600 give one band of two columns (1500) and
        // one with the third. The test i > first keeps a band from being empty when its first
        // column alone is too wide.
        if (i > first && across + p.columnWidths[i] > printable()) {
            p.bands.append({first, i - first});
            first = i;
            across = 0;
        }
        p.columnWidths[i] = std::min(p.columnWidths[i], printable());
        across += p.columnWidths[i];
    }
    // Closes the last band. It is added even without columns, so there is at least one band and
    // every round of the paging below yields a page.
    p.bands.append({first, int(Columns.size()) - first});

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
        // When the rows are used up but the summary does not fit, the loop runs again and makes a
        // page with just the column header and the summary.
        if (row >= rows && used + kSummaryHeight <= usable) {
            page.summary = true;
            summaryDone = true;
        } else if (row >= rows && page.rowCount == 0 && !page.title) {
            page.summary = true; // nothing else would ever fit it
            summaryDone = true;
        }
        // All bands of the same rows come before the next rows: two row ranges and three bands
        // make six pages. The title flag was set before this loop, so each band of the first range
        // carries the title.
        for (int b = 0; b < p.bands.size(); ++b) {
            page.band = b;
            p.pages.append(page);
        }
    }
    return p;
}

void ListReport::paintPage(QPainter &painter, const Pages &p, int index, const QRectF &paper,
                              const RowSource *rows)
{
    if (index < 0 || index >= p.count())
        return;
    const Pages::Page &page = p.pages[index];
    painter.save();
    painter.translate(paper.topLeft());
    // Maps layout units to the target: a page 2100 units wide drawn into 1050 pixels is scaled by
    // 0.5. All coordinates below are layout units.
    painter.scale(paper.width() / p.width, paper.height() / p.height);
    painter.fillRect(QRect(0, 0, p.width, p.height), Qt::white);
    painter.setPen(QPen(Qt::black, 3));

    const int x0 = p.left;
    int y = p.top;
    const Pages::Band band = p.bands.value(page.band, {0, int(p.columnWidths.size())});
    int lineWidth = 0;
    for (int c = band.first; c < band.first + band.count; ++c)
        lineWidth += p.columnWidths[c];
    const auto cellAlignment = [&](int c) {
        // An alignment set on the column wins. Otherwise numbers go right and the rest left;
        // without rows the kind is unknown and the cell goes left.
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
        for (int c = band.first; c < band.first + band.count; ++c) {
            // The 15 units left free on each side are the 30 that prepare adds as padding, so a
            // text measured there fits without being shortened.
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
    drawCells(y, kHeaderHeight, [&](int c) { return p.columns[c].caption; }, reportFont(p.fontSize, true));
    y += kHeaderHeight;
    painter.drawLine(x0, y, x0 + lineWidth, y);

    painter.setPen(QPen(Qt::black, 1));
    for (int r = page.firstRow; r < page.firstRow + page.rowCount; ++r) {
        drawCells(y, kDetailHeight, [&](int c) {
            const int field = p.columnFields[c];
            // Without rows the lines are still drawn and the cells stay empty.
            if (!rows || field < 0)
                return QString();
            // Padding after the text goes; leading blanks indent (the department list).
            QString text = rows->text(r, field);
            while (!text.isEmpty() && text.back().isSpace())
                text.chop(1);
            return text;
        }, reportFont(p.fontSize));
        y += kDetailHeight;
        painter.drawLine(x0, y, x0 + lineWidth, y);
    }
    if (page.summary) {
        painter.setPen(QPen(Qt::black, 3));
        painter.drawLine(x0, y, x0 + lineWidth, y);
        drawCells(y, kSummaryHeight, [&](int c) { return p.summaryTexts.value(c); }, reportFont(p.fontSize, true));
    }
    painter.restore();
}

bool ListReport::print(QPrinter &printer, const Pages &p) const
{
    // The margins are already part of the page coordinates, so the printer gets the full sheet
    // with zero margins; otherwise they would count twice. The layout has to be set before the
    // painter begins, to hold for the first page.
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(p.pageSize, p.orientation, QMarginsF(0, 0, 0, 0)));
    printer.setDocName(Title.isEmpty() ? objectName() : Title);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRectF paper = printer.pageLayout().fullRectPixels(printer.resolution());
    for (int i = 0; i < p.count(); ++i) {
        // The painter starts on a fresh page, so a new one is asked for only between pages, which
        // avoids a blank sheet at either end.
        if (i > 0 && !printer.newPage()) {
            painter.end();
            return false;
        }
        paintPage(painter, p, i, QRectF(QPointF(0, 0), paper.size()), DataSet);
    }
    return painter.end();
}

} // namespace velmora
