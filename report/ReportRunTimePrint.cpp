// Printing and previewing the prepared pages of the report runtime.
#include "ReportRunTime.h"

#include "KQFun.h"
#include "Margin.h"
#include "Preview.h"
#include "Prompt.h"
#include "REPMESS.h"
#include "ReportPaint.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QUuid>
#include <cmath>

namespace velmora {

namespace {
// The message shown when an exception other than a user stop ends printing or previewing.
const QString kPrepareError = QStringLiteral("形成报表时发生错误，请检查各项参数与模板设置等是否正确");
// With the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int roundEven(double v) { return int(std::nearbyint(v)); }
} // namespace

// Fills the settings shared through ReportPrinter::DeviceMode(), so it must run before ApplyPaper
// reads them. For a custom paper the length and width are derived from the page and stored back
// into TemplateLines: a page 758 wide and 1037 high gives 2100 and 2970. The orientation is then
// forced to 1 in the settings alone; the template keeps its own.
void TReportRunTime::InitDevMode()
{
    ReportPaper &mode = ReportPrinter::DeviceMode();
    mode.PaperSize = TemplateLines.PaperSize;
    mode.PaperOrientation = TemplateLines.PaperOrientation;
    if (TemplateLines.PaperSize == kPaperCustom) {
        // A paper of the template's own: its size follows from the page.
        mode.PaperOrientation = 1;
        TemplateLines.PaperLength = roundEven(TemplateLines.PageHeight / 3.49158249158 * 10);
        TemplateLines.PaperWidth = roundEven(TemplateLines.PageWidth / 3.6095238 * 10);
    }
    mode.PaperLength = TemplateLines.PaperLength;
    mode.PaperWidth = TemplateLines.PaperWidth;
}

// The flag is raised only while printPages has a job running, and printPages clears it at its
// start, so a request made between jobs does not stop the next one.
void TReportRunTime::AbortPrinting()
{
    if (m_printing)
        m_abort = true;
}

// A preset PdfFileName is used without asking. Otherwise the result is the user's choice, and it
// is empty when the dialog is cancelled, which PrintReport takes as giving up the job.
QString TReportRunTime::choosePdfFile()
{
    if (!PdfFileName.isEmpty())
        return PdfFileName;
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString name = (Title.isEmpty() ? QStringLiteral("未命名报表") : Title) + QStringLiteral(".pdf");
    return QFileDialog::getSaveFileName(qobject_cast<QWidget *>(m_owner), QStringLiteral("打印到文件"),
                                        QDir(dir).filePath(name), QStringLiteral("PDF (*.pdf)"));
}

// Draws the page that LoadPage put into PageLines and empties it afterwards, so a page has to be
// loaded again before it can be drawn a second time. A zero paging size skips the drawing, as the
// scale divides by it.
void TReportRunTime::PrintPage(QPainter &painter, const QRect &printable)
{
    if (!PageLines.Lines.isEmpty() && PagingWidth > 0 && PagingHeight > 0) {
        painter.save();
        // The page keeps its proportions on the printable area.
        const double s = qMin(double(printable.width()) / PagingWidth, double(printable.height()) / PagingHeight);
        // The smaller ratio wins: an area of 4800 by 6800 for a page of 750 by 1000 gives 6.4 and
        // 6.8, so the page is drawn at 6.4 and fills 4800 by 6400 from the top left corner.
        painter.translate(printable.topLeft());
        painter.scale(s, s);
        for (const TReportLine *line : std::as_const(PageLines.Lines))
            for (const TReportCell *cell : line->Cells) {
                // A cell covered by a merged block has no drawing of its own; its owner stands for
                // the whole block.
                if (cell->OwnerCell)
                    continue;
                if (cell->HasPicture && !cell->Picture.isNull()) {
                    const TRect &r = cell->CellRect;
                    const QSize size = cell->Picture.size();
                    // Centres the picture across the cell: a cell 100 wide with a picture 40 wide
                    // gives 30.5, rounded to 30. A picture wider than the cell gets a negative
                    // offset.
                    const int dx = roundEven((r.width() - size.width()) / 2.0 + 0.5);
                    // Centred in height too, but at most 3 below the top edge: a cell 60 high with
                    // a picture 20 high gives 3, not 20.
                    const int dy = qMin(3, roundEven((r.height() - size.height()) / 2.0));
                    painter.save();
                    // The picture is drawn at its own size, so the clip cuts off what sticks out
                    // of the cell; the save and restore around it keep the clip from reaching
                    // later cells.
                    painter.setClipRect(r.toQRect(), Qt::IntersectClip);
                    painter.drawImage(QRect(QPoint(r.left + dx, r.top + dy), size), cell->Picture);
                    painter.restore();
                }
                PaintCell(painter, *cell, true);
            }
        painter.restore();
    }
    // CellPairs holds bare cell pointers, so it is emptied together with the lines.
    PageLines.ClearLines();
    CellPairs.clear();
}

// Returns true only when the whole range was drawn; false means that the painter could not start
// or that a stop was requested.
bool TReportRunTime::printPages(QPrinter &printer, int from, int to)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    m_printing = true;
    m_abort = false;
    // Just the size of the paint rectangle is used, because PrintPage draws from the painter's own
    // origin.
    const QRect printable = printer.pageLayout().paintRectPixels(printer.resolution());
    const QRect area(0, 0, printable.width(), printable.height());
    bool done = true;
    for (int p = from; p <= to; ++p) {
        LoadPage(p);
        PrintPage(painter, area);
        observer().progress(p, to);
        emit pageDone(p);
        // Asked after a page is complete, so a stop never leaves a half-drawn page behind it.
        if (stopRequested()) {
            done = false;
            break;
        }
        if (p < to)
            printer.newPage();
    }
    // The job has to be aborted while the painter is still active, before end() would finish it.
    if (!done)
        printer.abort();
    painter.end();
    m_printing = false;
    return done;
}

// Prepares the pages in two runs, then sends the chosen range to a printer or a PDF file. A stop
// or a cancelled dialog releases the datasets unless KeepDataSets is set, while any other
// exception releases them in either case.
void TReportRunTime::PrintReport(bool noDialog)
{
    // Declared outside the try block so that both handlers can remove an unfinished file.
    QString partial;
    try {
        ClearPages();
        Serial = 1;
        if (DataSets.isEmpty())
            bindAll();
        const bool printer = PrinterPresent();
        QString pdf;
        if (!printer) {
            // No printer on this system: the job is written as a PDF file.
            pdf = choosePdfFile();
            if (pdf.isEmpty()) {
                if (!KeepDataSets)
                    freeDataSets();
                return;
            }
        }
        observer().started();
        const int n = PrepareReport(false, 0);
        PrepareReport(true, n);
        QPrinter device(QPrinter::HighResolution);
        InitDevMode();
        if (!printer) {
            device.setOutputFormat(QPrinter::PdfFormat);
            if (ReportPrinter::DeviceMode().PaperSize == 0)
                device.setPageSize(QPageSize(QPageSize::A4));
        }
        ReportPrinter::ApplyPaper(device, ReportPrinter::DeviceMode());
        device.setFullPage(!printer);
        int from = 1, to = n;
        if (printer && !noDialog && n > 0) {
            QPrintDialog dialog(&device, qobject_cast<QWidget *>(m_owner));
            dialog.setMinMax(1, n);
            dialog.setFromTo(1, n);
            dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
            if (DialogRunner::exec(&dialog) != QDialog::Accepted) {
                observer().finished();
                if (!KeepDataSets)
                    freeDataSets();
                return;
            }
            // The chosen range is clamped to the pages that exist: 3 to 9 in a report of 5 pages
            // prints 3 to 5. If nothing is left, from exceeds to and no job is started.
            if (device.printRange() == QPrinter::PageRange) {
                from = qMax(1, device.fromPage());
                to = qMin(n, device.toPage());
            }
        }
        if (Title.isEmpty())
            Title = QStringLiteral("未命名报表");
        device.setDocName(Title);
        device.setCreator(QCoreApplication::applicationName());
        if (n > 0 && from <= to) {
            if (!printer) {
                // Written beside its name and moved into place only when complete.
                const QFileInfo target(pdf);
                // The temporary name lies in the target's own directory, so the rename does not
                // have to cross file systems. For a.pdf it looks like .a.pdf.1f2e3d4c.part, with
                // eight digits of a fresh UUID to avoid clashes.
                partial = target.absoluteDir().filePath(QStringLiteral(".%1.%2.part")
                                                           .arg(target.fileName(), QUuid::createUuid().toString(QUuid::Id128).left(8)));
                device.setOutputFileName(partial);
            }
            const bool done = printPages(device, from, to);
            if (!printer) {
                if (done) {
                    // QFile::rename does not replace an existing file, so the old one has to go
                    // first.
                    QFile::remove(pdf);
                    if (!QFile::rename(partial, pdf))
                        throw DatasetError(QStringLiteral("无法写入文件 %1").arg(pdf));
                }
                // After a successful rename this finds nothing; it clears away the file of a
                // stopped job.
                QFile::remove(partial);
                partial.clear();
            }
        }
        observer().finished();
        if (!KeepDataSets)
            freeDataSets();
    } catch (const ReportStopped &) {
        observer().finished();
        if (!partial.isEmpty())
            QFile::remove(partial);
        ClearPages();
        if (!KeepDataSets)
            freeDataSets();
    } catch (...) {
        if (!partial.isEmpty())
            QFile::remove(partial);
        m_printing = false;
        observer().prompt(kPrepareError);
        observer().finished();
        freeDataSets();
    }
}

TPreviewForm *TReportRunTime::preview() const
{
    return m_preview;
}

int TReportRunTime::prepareShown()
{
    const int n = PrepareReport(false, 0);
    observer().started();
    PrepareReport(true, n);
    observer().finished();
    return n;
}

// Prepares the pages, shows them in a form and releases everything once ShowPages returns.
void TReportRunTime::PreviewReport(bool previewFlag)
{
    try {
        ClearPages();
        Serial = 1;
        if (DataSets.isEmpty())
            bindAll();
        const int n = prepareShown();
        if (n > 0 && !PageStreams.isEmpty()) {
            InitDevMode();
            auto *preview = new TPreviewForm(this);
            m_preview = preview;
            preview->SetPreviewMode(previewFlag);
            // Held while the form is open, so that a print started meanwhile leaves the datasets
            // bound; RefreshPreview runs the paging again without binding them itself.
            KeepDataSets = true;
            preview->ShowPages(PageStreams);
            KeepDataSets = false;
            ClearPages();
            delete preview;
        }
        freeDataSets();
    } catch (const ReportStopped &) {
        observer().finished();
        KeepDataSets = false;
        ClearPages();
        freeDataSets();
    } catch (...) {
        KeepDataSets = false;
        observer().prompt(kPrepareError);
        observer().finished();
        freeDataSets();
    }
    // Does nothing after the normal path, where the pointer became null with the deleted form; it
    // frees a form that an exception left behind.
    delete m_preview;
}

// Reads the template file again first, so that changes saved by the page setup reach the new
// pages, then hands the new streams to the open form.
void TReportRunTime::RefreshPreview()
{
    if (!m_reportFile.isEmpty())
        setReportFile(m_reportFile);
    prepareShown();
    if (m_preview) {
        m_preview->SetStreams(PageStreams);
        m_preview->ShowPage();
    }
}

bool TReportRunTime::PageSetupAndRefresh()
{
    if (!RunPageSetup(m_reportFile))
        return false;
    RefreshPreview();
    return true;
}

// Returns whether the user confirmed; an empty file name counts as not confirmed.
bool TReportRunTime::RunPageSetup(const QString &fileName)
{
    if (fileName.isEmpty())
        return false;
    TMarginForm *form = TMarginForm::CreateForFile(qobject_cast<QWidget *>(m_owner), fileName);
    DialogRunner::exec(form);
    const bool confirmed = form->Confirmed;
    delete form;
    return confirmed;
}

} // namespace velmora
