/*
 * Shows finished report pages, each held as a byte array, one at a time in a disabled report
 * control on a scrolling sheet. Buttons and keys change the current page and go through
 * ShowPage(), which corrects the page number, updates the buttons and loads the stream. Zooming
 * goes through applyZoom(), and both routes end in centre(), which places the page and sizes the
 * sheet. Printing, aborting and page set-up are handed to the report runtime, which may be null.
 */
#include "Preview.h"

#include "Prompt.h"
#include "ReportControl.h"
#include "ReportRunTime.h"

#include <QApplication>
#include <QBuffer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

// The runtime is not itself used as the parent window: its own parent is, if that is a widget.
// Without a runtime the dialog has no parent.
TPreviewForm::TPreviewForm(TReportRunTime *owner) : QDialog(qobject_cast<QWidget *>(owner ? owner->parent() : nullptr)), m_runtime(owner)
{
    setObjectName(QStringLiteral("PreviewForm"));
    setWindowTitle(QStringLiteral("打印预览"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x40, 0x80, 0x80)); // $808040: blue 80, green 80, red 40
    setPalette(pal);
    setAutoFillBackground(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QWidget *tools = makeToolBar();
    layout->addWidget(tools);

    auto *middle = new QHBoxLayout;
    middle->setContentsMargins(15, 0, 14, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("ScrollBox"));
    m_scroll->setPalette(pal);
    m_scroll->setBackgroundRole(QPalette::Window);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area must leave the sheet's size alone, because centre() sets it.
    m_scroll->setWidgetResizable(false);
    ReportControl1 = new TReportControl;
    ReportControl1->setObjectName(QStringLiteral("ReportControl1"));
    ReportControl1->PreviewMode = true;
    auto *sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("Sheet"));
    sheet->setPalette(pal);
    // The control is put on the sheet without a layout, so centre() can move it freely.
    // Reparenting hides a widget; applyZoom() shows it again.
    ReportControl1->setParent(sheet);
    m_scroll->setWidget(sheet);
    middle->addWidget(m_scroll);
    layout->addLayout(middle, 1);
    auto *status = new QStatusBar(this);
    StatusPanel = new QLabel(status);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    StatusPanel->setFixedWidth(150);
    StatusPanel->setAlignment(Qt::AlignCenter);
    status->addWidget(StatusPanel);
    layout->addWidget(status);

    SpeedButton2->setEnabled(false);
    PrevPageBtn->setEnabled(false);
    But1->setEnabled(false);
    // Templates read from the database have no file the margin dialog could rewrite.
    SpeedButton1->setEnabled(m_runtime && !m_runtime->ReportFile().isEmpty());
    // A disabled control takes no mouse or keyboard input, so the page can be looked at but not
    // edited.
    ReportControl1->setEnabled(false);

    connect(NextPageBtn, &QToolButton::clicked, this, &TPreviewForm::nextPage);
    connect(PrevPageBtn, &QToolButton::clicked, this, &TPreviewForm::previousPage);
    connect(But1, &QToolButton::clicked, this, &TPreviewForm::firstPage);
    connect(But2, &QToolButton::clicked, this, &TPreviewForm::lastPage);
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { zoomBy(10); });
    connect(SpeedButton5, &QToolButton::clicked, this, [this] { zoomBy(-10); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] {
        ReportControl1->EndCellEdit();
        fitZoom();
    });
    connect(PrintBtn, &QToolButton::clicked, this, &TPreviewForm::print);
    connect(SpeedButton2, &QToolButton::clicked, this, [this] {
        if (m_runtime)
            m_runtime->AbortPrinting();
        SpeedButton2->setEnabled(false);
    });
    connect(SpeedButton1, &QToolButton::clicked, this, &TPreviewForm::pageSetup);
    connect(CloseBtn, &QToolButton::clicked, this, &QDialog::accept);

    // The size must be set before fitZoom(), which reads the dialog's width and height. The zoom
    // of 75 is only a starting value that fitZoom() replaces.
    resize(715, 550);
    PageCount = 1;
    CurrentPage = 1;
    Zoom = 75;
    fitZoom();
}

// The bar of the preview's buttons, in the button face's colours.
QWidget *TPreviewForm::makeToolBar()
{
    auto *tools = new QWidget(this);
    tools->setObjectName(QStringLiteral("ToolPanel"));
    tools->setFixedHeight(32);
    tools->setAutoFillBackground(true);
    QPalette toolPalette = tools->palette();
    toolPalette.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
    toolPalette.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::ButtonText));
    tools->setPalette(toolPalette);
    auto *row = new QHBoxLayout(tools);
    row->setContentsMargins(4, 2, 4, 2);
    // Creates a button, stores it in the member passed by reference and appends it to the row, so
    // the order of the calls below is the order on the bar.
    auto button = [&](QToolButton *&b, const char *name, const QString &text, const QString &hint) {
        b = new QToolButton(tools);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(hint);
        b->setAutoRaise(true);
        row->addWidget(b);
    };
    button(PrintBtn, "PrintBtn", QStringLiteral("打印"), QString());
    button(SpeedButton1, "SpeedButton1", QStringLiteral("设置"), QStringLiteral("打印设置"));
    button(SpeedButton2, "SpeedButton2", QStringLiteral("中止"), QStringLiteral("中止打印"));
    button(SpeedButton3, "SpeedButton3", QStringLiteral("适合"), QStringLiteral("最适合的宿放比例"));
    button(SpeedButton4, "SpeedButton4", QStringLiteral("放大"), QStringLiteral("放大"));
    button(SpeedButton5, "SpeedButton5", QStringLiteral("缩小"), QStringLiteral("缩小"));
    button(PrevPageBtn, "PrevPageBtn", QStringLiteral("上一页"), QStringLiteral("上一页"));
    button(NextPageBtn, "NextPageBtn", QStringLiteral("下一页"), QStringLiteral("下一页"));
    button(But1, "But1", QStringLiteral("第一页"), QStringLiteral("第一页"));
    button(But2, "But2", QStringLiteral("最后一页"), QStringLiteral("最后一页"));
    button(CloseBtn, "CloseBtn", QStringLiteral("关闭"), QStringLiteral("关闭"));
    row->addStretch();
    return tools;
}

// An empty list opens nothing. The first page is loaded before the dialog runs, and
// GetPageStream() hands out pages only until the dialog closes.
void TPreviewForm::ShowPages(const QList<QByteArray> &streams)
{
    if (streams.isEmpty())
        return;
    m_streams = streams;
    m_inUse = true;
    ShowPage();
    setWindowState(windowState() | Qt::WindowMaximized);
    DialogRunner::exec(this);
    m_inUse = false;
}

// Replaces the pages without redrawing. The page count and the page shown catch up at the next
// ShowPage().
void TPreviewForm::SetStreams(const QList<QByteArray> &streams)
{
    m_streams = streams;
}

// Pages count from 1, so page 1 is element 0. The result points into m_streams and must not be
// kept after the list is replaced; it is null for a page out of range or when the preview is not
// running.
const QByteArray *TPreviewForm::GetPageStream(int i) const
{
    if (!m_inUse || i < 1 || i > m_streams.size())
        return nullptr;
    return &m_streams.at(i - 1);
}

void TPreviewForm::ShowPage()
{
    // The scale is read before loading and set again afterwards, so turning the page keeps the
    // user's zoom.
    const int scale = ReportControl1->ReportScale;
    PageCount = int(m_streams.size());
    // The upper limit comes first and the lower one last, so an empty list gives page 1 of 0: all
    // four paging buttons go off and nothing is loaded.
    if (CurrentPage > PageCount)
        CurrentPage = PageCount;
    if (CurrentPage < 1)
        CurrentPage = 1;
    PrevPageBtn->setEnabled(CurrentPage > 1);
    But1->setEnabled(CurrentPage > 1);
    NextPageBtn->setEnabled(CurrentPage < PageCount);
    But2->setEnabled(CurrentPage < PageCount);
    StatusPanel->setText(QStringLiteral("第%1／%2页").arg(CurrentPage).arg(PageCount));
    if (PageCount < 1)
        return;
    // Painting is held back until the page is loaded, scaled and placed, so no half-finished state
    // is drawn.
    setUpdatesEnabled(false);
    // QBuffer reads the list's own byte array without copying it, so m_streams must not change
    // while the page loads.
    QBuffer buffer(&m_streams[CurrentPage - 1]);
    buffer.open(QIODevice::ReadOnly);
    ReportControl1->LoadFromStream(buffer, 0);
    ReportControl1->SetScale(scale);
    ReportControl1->setEnabled(false);
    centre();
    setUpdatesEnabled(true);
}

void TPreviewForm::SetPreviewMode(bool preview)
{
    ReportControl1->PreviewMode = preview;
    ReportControl1->update();
}

void TPreviewForm::nextPage()
{
    // The limit is tested here as well as in the button state, because the Page Down key arrives
    // without passing through the button.
    if (CurrentPage < PageCount) {
        ++CurrentPage;
        ShowPage();
    }
}

void TPreviewForm::previousPage()
{
    if (CurrentPage > 1) {
        --CurrentPage;
        ShowPage();
    }
}

// Reloads even when page 1 is already shown; pageSetup() relies on this to display the new
// streams.
void TPreviewForm::firstPage()
{
    CurrentPage = 1;
    ShowPage();
}

void TPreviewForm::lastPage()
{
    CurrentPage = PageCount;
    ShowPage();
}

void TPreviewForm::applyZoom(int zoom)
{
    // Bounded: a zoom of 0 or below would leave nothing to see.
    Zoom = qBound(kMinZoom, zoom, kMaxZoom);
    // Hidden while it changes size and place, so the page does not visibly jump.
    ReportControl1->hide();
    ReportControl1->SetScale(Zoom);
    centre();
    ReportControl1->show();
}

// Ends any cell edit before the scale changes. Steps add to the clamped zoom, so pressing on at a
// limit has no effect.
void TPreviewForm::zoomBy(int delta)
{
    ReportControl1->EndCellEdit();
    applyZoom(Zoom + delta);
}

// Finds the largest whole percentage, at most 100, at which the page fits both ways. In a 715 by
// 550 window 545 by 440 pixels are available; a page of 758 by 1037 gives 71 by width and 42 by
// height, so 42 goes to applyZoom().
void TPreviewForm::fitZoom()
{
    const int availH = height() - 110;
    const int availW = width() - 170;
    // At least 1, so a control with no saved size does not divide by zero and counts as fitting at
    // 100.
    const int pageH = qMax(1, ReportControl1->SavedPageHeight);
    const int pageW = qMax(1, ReportControl1->SavedPageWidth);
    const int byHeight = pageH > availH ? int(double(availH) / pageH * 100) : 100;
    const int byWidth = pageW > availW ? int(double(availW) / pageW * 100) : 100;
    applyZoom(qMin(byHeight, byWidth));
}

void TPreviewForm::centre()
{
    QWidget *sheet = m_scroll->widget();
    const int clientW = m_scroll->viewport()->width();
    const int w = ReportControl1->width();
    const int h = ReportControl1->height();
    // Centres the page if it fits with 20 pixels to spare, otherwise starts it at 23. A viewport
    // of 1000 and a page of 758 give (1000 - 758 - 20) / 2 = 111.
    const int left = clientW > w + 20 ? (clientW - w - 20) / 2 : 23;
    // Uses the dialog's height less the same 110 as fitZoom(). A height of 550 and a page of 400
    // give 30; a taller page never starts above 10.
    const int t = (height() - 110 - h) / 2 + 10;
    const int top = t > 10 ? t : 10;
    ReportControl1->move(left, top);
    // The sheet fills at least the viewport, and grows past it when page and margins need more,
    // which is what makes the scroll bars appear.
    sheet->resize(qMax(clientW, left + w + 23), qMax(m_scroll->viewport()->height(), top + h + 10));
}

void TPreviewForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Every resize fits the page again, so a zoom chosen by hand lasts only until the window
    // changes size.
    fitZoom();
}

void TPreviewForm::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        nextPage();
        return;
    case Qt::Key_PageUp:
        previousPage();
        return;
    case Qt::Key_Home:
        firstPage();
        return;
    case Qt::Key_End:
        lastPage();
        return;
    case Qt::Key_Plus:
    // On many keyboards plus is the shifted equals key, so zooming in works without Shift.
    case Qt::Key_Equal:
        zoomBy(10);
        return;
    case Qt::Key_Minus:
        zoomBy(-10);
        return;
    default:
        // Keys not used here go to the base class, which among others closes the dialog on Escape.
        QDialog::keyPressEvent(event);
    }
}

void TPreviewForm::print()
{
    if (!m_runtime)
        return;
    // The abort button is enabled only around the print call, and its handler passes the abort on
    // to the same runtime.
    SpeedButton2->setEnabled(true);
    m_runtime->PrintReport(false);
    SpeedButton2->setEnabled(false);
}

void TPreviewForm::pageSetup()
{
    if (m_runtime && m_runtime->PageSetupAndRefresh()) {
        // Takes the runtime's rebuilt pages and starts again at the first one, since the old page
        // number may no longer match.
        m_streams = m_runtime->PageStreams;
        firstPage();
    }
    // Runs after a cancelled set-up too; after a successful one it has to follow firstPage(),
    // because it measures the page now loaded.
    fitZoom();
}

} // namespace velmora
