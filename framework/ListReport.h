#pragma once
// A banded list report (title, column header, detail rows, summary) drawn with
// QPainter: the list printouts of the data windows, previewed in TPrevForm.
// Lengths are millimetres, the report's unit; the page is laid out in tenths.
#include "RowSource.h"

#include <QList>
#include <QObject>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>

class QPainter;
class QPrinter;
class QRectF;

namespace velmora {

class ListReport : public QObject {
    Q_OBJECT
public:
    struct Column {
        QString fieldName;
        QString caption;
        double width = 0;       // millimetres; 0 shares what the others leave
        QString summary;        // "@Sum", "@Count", a fixed text, or empty
        int alignment = 0;      // Qt::Alignment; 0: numbers right, other text left
    };
    // Band heights in tenths of a millimetre.
    static constexpr int kTitleHeight = 120;
    static constexpr int kHeaderHeight = 80;
    static constexpr int kDetailHeight = 70;
    static constexpr int kSummaryHeight = 80;
    // Text height of the header, rows and summary, and the least it shrinks to
    // before columns are cut (tenths of a millimetre).
    static constexpr int kFontSize = 35;
    static constexpr int kMinFontSize = 20;

    // The laid-out pages: what a preview keeps while it is open.
    struct Pages {
        QPageSize pageSize;
        QPageLayout::Orientation orientation = QPageLayout::Portrait;
        int width = 0, height = 0;                        // paper, tenths of a millimetre
        int top = 0, bottom = 0, left = 0, right = 0;     // margins, tenths
        QString title;
        int fontSize = kFontSize;                         // tenths of a millimetre, header and rows
        QList<Column> columns;
        QList<int> columnWidths;                          // tenths
        QList<int> columnFields;                          // row-source column, -1 none
        QStringList summaryTexts;
        // Columns that fit one page across: [first, first + count).
        struct Band {
            int first = 0;
            int count = 0;
        };
        QList<Band> bands;
        struct Page {
            int firstRow = 0;
            int rowCount = 0;
            bool title = false;
            bool summary = false;
            int band = 0;
        };
        QList<Page> pages;
        int count() const { return int(pages.size()); }
    };

    // The report component's name (its objectName) keys its stored margins.
    explicit ListReport(const QString &name, QObject *parent = nullptr);

    QString Title;
    RowSource *DataSet = nullptr;
    QList<Column> Columns;
    QPageSize PageSize{QPageSize::A4};
    QPageLayout::Orientation Orientation = QPageLayout::Portrait;
    // Columns too wide for the paper upright turn it (off once the user chose).
    bool AutoOrientation = true;
    double TopMargin = 10, BottomMargin = 10, LeftMargin = 10, RightMargin = 10;

    Pages prepare() const;
    // Draws one page (from 0) into `paper`, the whole sheet in the painter's coordinates.
    static void paintPage(QPainter &painter, const Pages &pages, int page, const QRectF &paper,
                          const RowSource *rows);
    // Prints every page; false when the printer cannot be drawn on.
    bool print(QPrinter &printer, const Pages &pages) const;
};

} // namespace velmora
