#pragma once
// The printer the report runtime prints on, and the settings a template carries
// for it: the paper code, orientation, and paper length and width in tenths of a
// millimetre (codes as the printer device mode numbers them: 9 A4, 8 A3, 11 A5,
// 1 Letter, 5 Legal, 256 a size of the template's own; 0 keeps the printer's own).
// Where no printer is installed, printing writes a PDF file.
#include <QString>

class QPrinter;
class QPageSize;

namespace velmora {

constexpr int kPaperCustom = 256;

struct ReportPaper {
    int PaperSize = 0;
    int PaperOrientation = 0; // 1 portrait, 2 landscape, 0 the printer's own
    int PaperLength = 0;      // tenths of a millimetre
    int PaperWidth = 0;
    bool operator==(const ReportPaper &) const = default;
};

namespace ReportPrinter {

// At least one printer is installed.
bool PrinterPresent();
// The settings the next print job takes (the printer's device mode): the page
// set-up dialogs and the runtime change them in place.
ReportPaper &DeviceMode();
// Gives `printer` the paper of `paper`; a code of 0 keeps the printer's own.
void ApplyPaper(QPrinter &printer, const ReportPaper &paper);
// Paper sizes a printer of this system takes, in millimetres.
bool CustomSizeInRange(double widthMm, double heightMm, QString *range = nullptr);
// The page size in page pixels of the default printer's printable area; false
// without a printer.
bool DefaultPageExtent(int *width, int *height);

} // namespace ReportPrinter

} // namespace velmora
