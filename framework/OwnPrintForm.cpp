/*
 * Shows the laid-out pages of a report on screen and sends the same pages to a printer or a PDF
 * file. TKQPreview holds the prepared pages and redraws the current one when page or zoom changes;
 * TPrevForm puts buttons, a menu, keys and a status line around it. Printing takes the report held
 * by the preview, while margins belong to the one given to SetReport. SetReport writes stored
 * margins into the report without laying it out again, so it belongs before setPreviewReport. The
 * export button stays hidden until OfferExport gets a report with a dataset.
 */
#include "OwnPrintForm.h"
#include "Database.h"
#include "KQFun.h"
#include "Prompt.h"
#include "SetPrintFormUnit.h"
#include "StandardIcons.h"
#include "XlsxWriter.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinterInfo>
#include <QScreen>
#include <QScrollBar>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

// ---- TKQPreview ----

TKQPreview::TKQPreview(QWidget *parent) : QScrollArea(parent), m_view(new QLabel)
{
    m_view->setAlignment(Qt::AlignCenter);
    setWidget(m_view);
    // The label grows to the viewport, so a page smaller than the window is centred in it; a
    // larger one keeps its size and is scrolled.
    setWidgetResizable(true);
    setAlignment(Qt::AlignCenter);
    setBackgroundRole(QPalette::Dark);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

// Accepts null: the pages are then empty, the page number is 0 and the view is blank. The zoom is
// kept from the report before. The report is not owned and must outlive its use here, because
// drawing and printing go back to it.
void TKQPreview::setReport(ListReport *report)
{
    m_report = report;
    m_pages = report ? report->prepare() : ListReport::Pages();
    m_page = m_pages.count() ? 1 : 0;
    render();
    // Emitted after the page number is set, so that listeners read the new count and page.
    emit pagesReady();
}

// Callers may step past either end: with 5 pages, 6 becomes 5 and 0 becomes 1. Without pages the
// number stays 0. When the page does not change, nothing is drawn and pageChanged is not emitted.
void TKQPreview::setPageNumber(int page)
{
    const int p = qBound(m_pages.count() ? 1 : 0, page, m_pages.count());
    if (p == m_page)
        return;
    m_page = p;
    render();
    emit pageChanged();
}

// Keeps the zoom between 10 and 500 percent, which also bounds the size of the image that render
// makes.
void TKQPreview::setZoom(int percent)
{
    m_zoom = qBound(10, percent, 500);
    render();
}

// The smaller of the two ratios wins, so that the whole page is seen. At 96 dpi a page of 2100 by
// 2970 tenths measures about 794 by 1123 pixels; a viewport of 816 by 616 leaves room for 800 by
// 600, the ratios are 1.008 and 0.534, and the zoom becomes 53.
void TKQPreview::zoomToFit()
{
    if (!m_pages.count())
        return;
    const double mmToPx = logicalDpiX() / 254.0; // tenths of a millimetre to pixels at 100 %
    // The 16 pixels taken off leave a narrow border around the fitted page.
    const QSize room = viewport()->size() - QSize(16, 16);
    const double zx = room.width() / (m_pages.width * mmToPx);
    const double zy = room.height() / (m_pages.height * mmToPx);
    // Cutting off the fraction rounds down, so the page does not outgrow the room; the lower bound
    // also covers a viewport with hardly any room.
    setZoom(qMax(10, int(100 * qMin(zx, zy))));
}

// Draws afresh on each call and keeps no copy. Without pages it returns a null image, which render
// turns into an empty pixmap and so clears the label.
QImage TKQPreview::pageImage() const
{
    if (!m_pages.count() || m_page < 1)
        return {};
    // Pixels for a tenth of a millimetre at the current zoom: at 96 dpi and 50 percent about
    // 0.189, so a width of 2100 becomes 397 pixels.
    const double px = logicalDpiX() / 254.0 * m_zoom / 100.0;
    const QSize size(qMax(1, qRound(m_pages.width * px)), qMax(1, qRound(m_pages.height * px)));
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Page numbers count from 1 here, the index given to paintPage from 0.
    ListReport::paintPage(p, m_pages, m_page - 1, QRectF(QPointF(0, 0), QSizeF(size)),
                             m_report ? m_report->DataSet : nullptr);
    return img;
}

// Resizing keeps the zoom: a page fitted to the window is not fitted again until zoomToFit is
// called.
void TKQPreview::resizeEvent(QResizeEvent *e) { QScrollArea::resizeEvent(e); }

void TKQPreview::render() { m_view->setPixmap(QPixmap::fromImage(pageImage())); }

// ---- TPrevForm ----

TPrevForm::TPrevForm(QWidget *owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("PrevForm"));
    setWindowTitle(QStringLiteral("打印预览窗口"));
    // The window deletes itself when it is closed, and its child widgets and KQExcel go with it,
    // so no pointer to it may be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    resize(width(), 575);
    setWindowState(Qt::WindowMaximized);

    ToolBar = new QWidget(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    // addButton appends to the tool bar's layout, so the layout must exist before the first button
    // is made.
    auto *bar = new QHBoxLayout(ToolBar);
    bar->setContentsMargins(4, 2, 4, 2);
    bar->setSpacing(2);
    sbtn100 = addButton("sbtn100", QStringLiteral("按1:1显示"), QStyle::SP_FileDialogContentsView);
    sbtnAll = addButton("sbtnAll", QStringLiteral("整页显示"), QStyle::SP_FileDialogDetailedView);
    sbtnFirst = addButton("sbtnFirst", QStringLiteral("第一页"), QStyle::SP_MediaSkipBackward);
    sbtnPre = addButton("sbtnPre", QStringLiteral("前一页"), QStyle::SP_MediaSeekBackward);
    sbtnNext = addButton("sbtnNext", QStringLiteral("下一页"), QStyle::SP_MediaSeekForward);
    sbtnEnd = addButton("sbtnEnd", QStringLiteral("末一页"), QStyle::SP_MediaSkipForward);
    PrintSB = addButton("PrintSB", QStringLiteral("F11 打印"), QStyle::SP_DialogSaveButton);
    Button_Set = addButton("Button_Set", QStringLiteral("打印设置"), QStyle::SP_FileDialogInfoView);
    Button_Excel = addButton("Button_Excel", QStringLiteral("导到Excel"), QStyle::SP_DriveFDIcon);
    CloseSB = addButton("CloseSB", QStringLiteral("F4 关闭"), QStyle::SP_DialogCloseButton);
    bar->addStretch();
    // These two stay hidden until SetReport and OfferExport have supplied what they work on.
    Button_Set->hide();
    Button_Excel->hide();

    OwnQRPre = new TKQPreview(this);
    OwnQRPre->setObjectName(QStringLiteral("OwnQRPre"));
    sbarPrint = new QStatusBar(this);
    sbarPrint->setObjectName(QStringLiteral("sbarPrint"));
    sbarPrint->setSizeGripEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(OwnQRPre, 1);
    layout->addWidget(sbarPrint);

    makePopupMenu();
    KQExcel = new TKQExcel(this);
    KQExcel->setObjectName(QStringLiteral("KQExcel"));

    connect(sbtn100, &QToolButton::clicked, this, [this] { OwnQRPre->setZoom(100); });
    connect(sbtnAll, &QToolButton::clicked, OwnQRPre, &TKQPreview::zoomToFit);
    // Makes the click handler of a paging button. `target` is called at the click, so it sees the
    // page and count of that moment, and it may point outside the pages because setPageNumber
    // limits it. The status line is rewritten even when the page stays the same.
    const auto paging = [this](auto target) {
        return [this, target] {
            OwnQRPre->setPageNumber(target());
            showPaging(true);
        };
    };
    connect(sbtnFirst, &QToolButton::clicked, this, paging([] { return 1; }));
    connect(sbtnPre, &QToolButton::clicked, this, paging([this] { return OwnQRPre->pageNumber() - 1; }));
    connect(sbtnNext, &QToolButton::clicked, this, paging([this] { return OwnQRPre->pageNumber() + 1; }));
    connect(sbtnEnd, &QToolButton::clicked, this, paging([this] { return OwnQRPre->pageCount(); }));
    connect(PrintSB, &QToolButton::clicked, this, &TPrevForm::printReport);
    connect(Button_Set, &QToolButton::clicked, this, &TPrevForm::setMargins);
    connect(Button_Excel, &QToolButton::clicked, this, &TPrevForm::exportToExcel);
    connect(CloseSB, &QToolButton::clicked, this, &QWidget::close);
    // Runs after each layout, also the one that printerSetup starts, so the status line follows a
    // changed page count.
    connect(OwnQRPre, &TKQPreview::pagesReady, this, [this] { showPaging(false); });
}

// The context menu of the page and of the print button: printer set-up and zoom, with their keys.
void TPrevForm::makePopupMenu()
{
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    PrinterSetupAction = PopupMenu->addAction(QStringLiteral("打印机设定"), this, &TPrevForm::printerSetup);
    PrinterSetupAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    // One percent a step; setZoom stops at its limits.
    ZoomInAction = PopupMenu->addAction(QStringLiteral("放大"), this, [this] { OwnQRPre->setZoom(OwnQRPre->zoom() + 1); });
    ZoomInAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up));
    ZoomOutAction = PopupMenu->addAction(QStringLiteral("缩小"), this, [this] { OwnQRPre->setZoom(OwnQRPre->zoom() - 1); });
    ZoomOutAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down));
    // The actions are added to the window as well, because the shortcuts of a popup menu that is
    // closed would otherwise not fire.
    for (QAction *a : PopupMenu->actions()) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    connect(OwnQRPre, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu->popup(OwnQRPre->mapToGlobal(pos)); });
    PrintSB->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(PrintSB, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu->popup(PrintSB->mapToGlobal(pos)); });
}


QToolButton *TPrevForm::addButton(const char *name, const QString &caption, QStyle::StandardPixmap icon)
{
    auto *b = new QToolButton(ToolBar);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setIcon(StandardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // A click on a button leaves the keyboard focus where it was, so the window's keys go on
    // working.
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(true);
    ToolBar->layout()->addWidget(b);
    return b;
}

void TPrevForm::setPreviewReport(ListReport *report) { OwnQRPre->setReport(report); }

// Keeps only the pointer, so the report must live as long as the margins can be edited here. Its
// margin fields are overwritten at once by the stored ones that count.
void TPrevForm::SetReport(ListReport *report, int verticalTotal, int horizontalTotal)
{
    Report = report;
    VerticalTotal = verticalTotal;
    HorizontalTotal = horizontalTotal;
    Button_Set->show();
    applyStoredMargins();
}

// Without a dataset nothing changes and the button is not shown. The report itself is not kept,
// only its dataset pointer, which must stay valid until the export. A second call replaces the
// column list; titles and footers are left as the caller set them.
void TPrevForm::OfferExport(const ListReport &report, const QString &reportName)
{
    if (!report.DataSet)
        return;
    KQExcel->DataSet = report.DataSet;
    KQExcel->ReportName = reportName;
    ExcelFields.clear();
    for (const ListReport::Column &c : report.Columns)
        if (!c.fieldName.isEmpty())
            ExcelFields.append({c.fieldName, QString(), c.caption});
    Button_Excel->show();
}

// A stored margin counts when it is greater than 0 and less than 20; others leave the report's own.
void TPrevForm::applyStoredMargins()
{
    if (!Report)
        return;
    try {
        // The report's object name is the key of its row, so it must be set before SetReport and
        // be the same each time the program runs.
        auto q = OpenSQLQuery(QString::fromLatin1(kMainDatabaseName),
                              QStringLiteral("SELECT * FROM SYS_PRINT_TABLE WHERE PRINT_NAME = ?"),
                              {Report->objectName()});
        if (!q->next())
            return;
        // Columns are found by name, so their order in the table does not matter; a NULL leaves
        // that margin of the report alone.
        const QSqlRecord rec = q->record();
        for (int i = 0; i < rec.count(); ++i) {
            const QString name = resultFieldName(rec, i);
            double *target = name == QLatin1String("TOP_MARGIN")      ? &Report->TopMargin
                             : name == QLatin1String("BUTTOM_MARGIN") ? &Report->BottomMargin
                             : name == QLatin1String("LEFT_MARGIN")   ? &Report->LeftMargin
                             : name == QLatin1String("RIGHT_MARGIN")  ? &Report->RightMargin
                                                                      : nullptr;
            if (!target || q->value(i).isNull())
                continue;
            const Decimal v = Decimal::fromVariant(q->value(i));
            if (v > Decimal(0) && v < Decimal(20))
                *target = v.toDouble();
        }
    } catch (const DbError &) {
        // No stored margins to read: the report keeps its own.
    }
}

QString TPrevForm::statusText() const { return sbarPrint->currentMessage(); }

// Five pages with the second shown read "总共5页, 第2页" after a paging button and "总共5页,第2页"
// otherwise: only the blank after the comma differs.
void TPrevForm::showPaging(bool afterButton)
{
    const QString sep = afterButton ? QStringLiteral("页, 第") : QStringLiteral("页,第");
    sbarPrint->showMessage(QStringLiteral("总共") + QString::number(OwnQRPre->pageCount()) + sep +
                           QString::number(OwnQRPre->pageNumber()) + QStringLiteral("页"));
}

bool TPrevForm::printerAvailable() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

// Returns an empty string when the user cancels, which printReport takes as a wish not to print.
QString TPrevForm::choosePdfFile()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString report = OwnQRPre->report() ? OwnQRPre->report()->Title : QString();
    QFileDialog dlg(this, QStringLiteral("打印到PDF文件"), folder, QStringLiteral("PDF (*.pdf)"));
    dlg.setObjectName(QStringLiteral("PdfFileDialog"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setDefaultSuffix(QStringLiteral("pdf"));
    // The suggested name is the report's title passed through validSheetName, or "报表" when there
    // is no title.
    dlg.selectFile(XlsxWriter::validSheetName(report.isEmpty() ? QStringLiteral("报表") : report) + QStringLiteral(".pdf"));
    if (DialogRunner::exec(&dlg) != QDialog::Accepted)
        return {};
    return dlg.selectedFiles().value(0);
}

// Prints the pages the preview already holds instead of preparing them again, so the paper shows
// the layout seen on screen.
void TPrevForm::printReport()
{
    ListReport *report = OwnQRPre->report();
    if (!report)
        return;
    if (!printerAvailable()) {
        const QString file = choosePdfFile();
        if (file.isEmpty())
            return;
        m_printer.setOutputFormat(QPrinter::PdfFormat);
        m_printer.setOutputFileName(file);
    }
    if (!report->print(m_printer, OwnQRPre->pages()))
        ShowErrorMsg(QStringLiteral("打印失败"));
}

void TPrevForm::printerSetup()
{
    if (!printerAvailable())
        m_printer.setOutputFormat(QPrinter::PdfFormat);
    // The dialog opens with the report's paper and orientation. The printer's own margins are set
    // to zero here; the report keeps its margins in fields of its own.
    ListReport *report = OwnQRPre->report();
    if (report)
        m_printer.setPageLayout(QPageLayout(report->PageSize, report->Orientation, QMarginsF()));
    QPageSetupDialog dlg(&m_printer, this);
    // Without a report the dialog still sets up the printer, but there is nothing to lay out
    // again.
    if (DialogRunner::exec(&dlg) != QDialog::Accepted || !report)
        return;
    // Paper and orientation chosen here lay the pages out again.
    report->PageSize = m_printer.pageLayout().pageSize();
    report->Orientation = m_printer.pageLayout().orientation();
    report->AutoOrientation = false;
    // Handing over the same report prepares it anew, goes back to page 1 and updates the status
    // line.
    OwnQRPre->setReport(report);
}

// Takes the margins from the dialog into the report and stores them under its object name. The
// pages on screen are not laid out again here, which is why the user is asked to reopen the
// preview.
void TPrevForm::setMargins()
{
    if (!Report) {
        ShowPromptMsg(QStringLiteral("没有报表对象"));
        return;
    }
    TSetPrintForm dlg(this);
    dlg.VerticalTotal = VerticalTotal;
    dlg.HorizontalTotal = HorizontalTotal;
    dlg.TopMargin = Report->TopMargin;
    dlg.BottomMargin = Report->BottomMargin;
    dlg.LeftMargin = Report->LeftMargin;
    dlg.RightMargin = Report->RightMargin;
    dlg.loadMargins();
    if (DialogRunner::exec(&dlg) != QDialog::Accepted)
        return;
    Report->TopMargin = dlg.TopMargin;
    Report->BottomMargin = dlg.BottomMargin;
    Report->LeftMargin = dlg.LeftMargin;
    Report->RightMargin = dlg.RightMargin;

    const QString db = QString::fromLatin1(kMainDatabaseName);
    const QString name = Report->objectName();
    // Margins are stored as whole numbers, while the report in memory keeps the dialog's values:
    // 12.6 is stored as 13. The order must match the placeholders of both statements below, where
    // the name comes last in the UPDATE and first in the INSERT.
    const QVariantList margins = {qRound(dlg.TopMargin), qRound(dlg.BottomMargin), qRound(dlg.LeftMargin),
                                  qRound(dlg.RightMargin)};
    bool saved = false;
    try {
        const bool exists = OpenSQLQuery(db, QStringLiteral("SELECT * FROM SYS_PRINT_TABLE WHERE PRINT_NAME = ?"),
                                         {name})->next();
        if (exists)
            saved = ExecSQL(db,
                            QStringLiteral("UPDATE SYS_PRINT_TABLE SET TOP_MARGIN = ?,BUTTOM_MARGIN = ?,LEFT_MARGIN = ?,"
                                           "RIGHT_MARGIN = ? WHERE PRINT_NAME = ?"),
                            margins + QVariantList{name});
        else
            saved = ExecSQL(db,
                            QStringLiteral("INSERT INTO SYS_PRINT_TABLE(PRINT_NAME,TOP_MARGIN,BUTTOM_MARGIN,LEFT_MARGIN,"
                                           "RIGHT_MARGIN) VALUES(?,?,?,?,?)"),
                            QVariantList{name} + margins);
    } catch (const DbError &) {
        // A database error and a statement that reports failure end in the same message.
        saved = false;
    }
    if (!saved)
        ShowErrorMsg(QStringLiteral("设置参数保存错误"));
    ShowPromptMsg(QStringLiteral("请关闭打印预览窗口后，再重新打开"));
}

// ExcelID and the three lists are read at the click, so a caller may fill them at any time before
// it.
void TPrevForm::exportToExcel()
{
    KQExcel->ID = ExcelID;
    KQExcel->Export(ExcelFields, ExcelTitles, ExcelFooters);
}

// The keys click the buttons, so they do just what the mouse does. Keys handled here are not
// passed on; others go to the base class.
void TPrevForm::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_F11:
        if (PrintSB->isEnabled())
            PrintSB->click();
        return;
    case Qt::Key_F4:
        if (CloseSB->isEnabled())
            CloseSB->click();
        return;
    case Qt::Key_Escape:
        CloseSB->click();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

// Whenever the window becomes active it moves to the top left of its screen's available area,
// which leaves out task bars and the like.
bool TPrevForm::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate && screen())
        move(screen()->availableGeometry().topLeft());
    return QWidget::event(e);
}

} // namespace velmora
