/*
 * Lists the installed printers, keeps the paper settings of the next print job, and carries them
 * over to a QPrinter. Lengths come in three units: settings hold tenths of a millimetre, range
 * checks use millimetres, and DefaultPageExtent returns screen pixels. DeviceMode hands out one
 * object shared by the whole process, so a change through the reference is seen by every later
 * caller.
 */
#include "ReportPrinter.h"

#include "ReportText.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>

namespace velmora::ReportPrinter {

bool PrinterPresent()
{
    return !QPrinterInfo::availablePrinters().isEmpty();
}

ReportPaper &DeviceMode()
{
    static ReportPaper mode;
    return mode;
}

static std::optional<QPageSize::PageSizeId> standardPaper(int code)
{
    // A code not listed, 0 and 256 included, gives no size, and ApplyPaper then leaves the
    // printer's page size as it is.
    switch (code) {
    case 1: return QPageSize::Letter;
    case 3: return QPageSize::Tabloid;
    case 5: return QPageSize::Legal;
    case 7: return QPageSize::Executive;
    case 8: return QPageSize::A3;
    case 9: return QPageSize::A4;
    case 11: return QPageSize::A5;
    case 12: return QPageSize::B4;
    case 13: return QPageSize::B5;
    case 20: return QPageSize::Envelope10;
    default: return std::nullopt;
    }
}

void ApplyPaper(QPrinter &printer, const ReportPaper &paper)
{
    // A custom size needs both lengths: 2100 by 2970 becomes 210.0 by 297.0 mm.
    if (paper.PaperSize == kPaperCustom && paper.PaperWidth > 0 && paper.PaperLength > 0) {
        printer.setPageSize(QPageSize(QSizeF(paper.PaperWidth / 10.0, paper.PaperLength / 10.0), QPageSize::Millimeter,
                                      QString(), QPageSize::ExactMatch));
    } else if (auto id = standardPaper(paper.PaperSize)) {
        printer.setPageSize(QPageSize(*id));
    }
    if (paper.PaperOrientation == 1)
        printer.setPageOrientation(QPageLayout::Portrait);
    else if (paper.PaperOrientation == 2)
        printer.setPageOrientation(QPageLayout::Landscape);
}

bool CustomSizeInRange(double widthMm, double heightMm, QString *range)
{
    double minW = 25, minH = 25, maxW = 1200, maxH = 5000; // what a PDF page takes sensibly
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (!info.isNull() && info.supportsCustomPageSizes()) {
        const QSizeF lo = info.minimumPhysicalPageSize().size(QPageSize::Millimeter);
        const QSizeF hi = info.maximumPhysicalPageSize().size(QPageSize::Millimeter);
        // The printer's own limits replace the defaults only when both sizes are valid.
        if (lo.isValid() && hi.isValid() && hi.width() > 0) {
            minW = lo.width();
            minH = lo.height();
            maxW = hi.width();
            maxH = hi.height();
        }
    }
    // The range is written whatever the result, so a caller can show it on refusal.
    if (range)
        *range = QStringLiteral("%1-%2 x %3-%4").arg(minW).arg(maxW).arg(minH).arg(maxH);
    return widthMm >= minW && widthMm <= maxW && heightMm >= minH && heightMm <= maxH;
}

bool DefaultPageExtent(int *width, int *height)
{
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    if (printers.isEmpty())
        return false;
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        info = printers.constFirst();
    QPrinter printer(info, QPrinter::HighResolution);
    // Printer pixels become screen pixels by way of inches: 4800 at 600 dpi is 8 inches, or 768 at
    // 96 dpi.
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    *width = int(std::trunc(double(page.width()) / printer.resolution() * ReportScreenDpiX() + 0.5));
    *height = int(std::trunc(double(page.height()) / printer.resolution() * ReportScreenDpiY() + 0.5));
    return true;
}

} // namespace velmora::ReportPrinter
