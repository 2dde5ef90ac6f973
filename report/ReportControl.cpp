/*
 * Shows a report template as a zoomable page and lets the user edit it by mouse, by commands on
 * the selection and in a text editor laid over a cell. Cell geometry is in page units and is
 * converted by ReportScale; at 100 page and client coordinates are the same. A left press picks a
 * track mode, moves follow it and the release completes it. Edits are wrapped in change(), and
 * changeEnds() drops pointers to removed cells before it announces the new state.
 */
#include "ReportControl.h"

#include "JpegImage.h"
#include "Prompt.h"
#include "ReportPaint.h"
#include "ReportPrinter.h"
#include "ReportStream.h"

#include <QBuffer>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QTextEdit>
#include <cmath>

namespace velmora {

namespace {

// Rounds halves up for positive values, 2.5 to 3 and 2.4 to 2, but cuts toward zero after adding,
// so -2.4 gives -1.
int truncHalf(double v) { return int(std::trunc(v + 0.5)); }

// Edit-control line breaks in the cell, the editor's own in the editor.
QString editorText(const QString &cellText)
{
    QString t = cellText;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return t;
}
QString cellTextOf(const QString &editorText)
{
    // The limit is applied before the line breaks are widened, so the stored text can exceed it by
    // one character per break.
    QString t = editorText.left(TReportControl::kMaxEditChars);
    // Existing pairs are reduced first; otherwise the next step would turn "\r\n" into "\r\r\n".
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t;
}

} // namespace

TReportControl::TReportControl(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ReportControl"));
    // Qt no longer clears the widget before painting, so paintEvent must cover the whole updated
    // area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    // Moves must arrive without a pressed button too, as the cursor shape is chosen from them.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    CalcPageSize();
}

TReportControl::~TReportControl()
{
    EndCellEdit();
    SelectedCells.clear();
}

// ---- page ----

void TReportControl::CalcPageSize()
{
    // Only the first call, with nothing saved yet, asks the default printer for its page, or falls
    // back to 758 by 1037. Later calls keep the current extent when a printer is present and
    // return to the saved one when none is.
    const bool printer = ReportPrinter::PrinterPresent();
    if (!printer && SavedPageWidth != 0) {
        PageWidth = SavedPageWidth;
        PageHeight = SavedPageHeight;
    }
    if (SavedPageWidth == 0 && !ReportPrinter::DefaultPageExtent(&PageWidth, &PageHeight)) {
        PageWidth = 758;
        PageHeight = 1037;
    }
    SavedPageWidth = PageWidth;
    SavedPageHeight = PageHeight;
    resizeToPage();
}

void TReportControl::resizeToPage()
{
    // A page of 758 by 1037 at 75 percent gives 569 by 778 pixels. The lower bound of 1 keeps the
    // widget from vanishing at tiny scales.
    setFixedSize(qMax(1, truncHalf(PageWidth * ReportScale / 100.0)), qMax(1, truncHalf(PageHeight * ReportScale / 100.0)));
}

void TReportControl::SetPageExtent(qint32 width, qint32 height)
{
    // The saved extent is set as well; otherwise CalcPageSize without a printer would bring the
    // former page back at the next zoom.
    PageWidth = SavedPageWidth = width;
    PageHeight = SavedPageHeight = height;
    resizeToPage();
    update();
}

void TReportControl::SetScale(qint32 percent)
{
    // The scale is a divisor in clientToPage and visibleBottom, so it must never become zero.
    ReportScale = qBound(1, percent, 1000);
    CalcPageSize();
    update();
}

void TReportControl::SetMargin(qint32 left, qint32 top, qint32 right, qint32 bottom)
{
    // The base class is named because the plain name would call this method again.
    ReportTemplate::SetMargin(left, top, right, bottom);
    update();
}

// ---- the change path ----

void TReportControl::changeBegins() { emit aboutToChange(); }

void TReportControl::changeEnds()
{
    // Must come before the signal, so that its receivers find no selected, current or edited cell
    // that has left the template.
    forgetRemovedCells();
    emit templateChanged();
}

void TReportControl::forgetRemovedCells()
{
    if (EditingCell && !containsCell(EditingCell))
        EndCellEdit();
    if (CurrentCell && !containsCell(CurrentCell))
        CurrentCell = nullptr;
    if (LastSelectedCell && !containsCell(LastSelectedCell))
        LastSelectedCell = nullptr;
    // Runs backwards so a removal does not shift the entries still to be checked.
    for (qsizetype i = SelectedCells.size() - 1; i >= 0; --i)
        if (!containsCell(SelectedCells.at(i)))
            SelectedCells.removeAt(i);
}

// ---- coordinates ----

QRect TReportControl::pageToClient(const TRect &r) const
{
    if (ReportScale == 100)
        return r.toQRect();
    const double s = ReportScale / 100.0;
    // Left and top round down, right and bottom round up, so the result covers every pixel the
    // cell touches. At 75 percent a cell from 10 to 21 becomes 7 to 16, nine pixels wide.
    const int l = int(std::floor(r.left * s)), t = int(std::floor(r.top * s));
    const int rr = int(std::ceil(r.right * s)), b = int(std::ceil(r.bottom * s));
    return QRect(l, t, rr - l, b - t);
}

QPoint TReportControl::clientToPage(const QPoint &p) const
{
    if (ReportScale == 100)
        return p;
    return QPoint(truncHalf(p.x() * 100.0 / ReportScale), truncHalf(p.y() * 100.0 / ReportScale));
}

void TReportControl::invalidatePage(const TRect &rect)
{
    // The surplus takes in border lines drawn on or just outside the cell's edge.
    update(pageToClient(rect).adjusted(-1, -1, 2, 2));
}

qint32 TReportControl::visibleBottom() const
{
    // The widget's height in page units: 400 pixels at 50 percent reach down to 800.
    return truncHalf(height() * 100.0 / ReportScale);
}

// ---- painting ----

void TReportControl::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const double s = ReportScale / 100.0;
    // From here the area is held in page units, to be compared with cell rectangles. QRect's right
    // and bottom are inclusive, hence the added 1 before the conversion.
    QRect update = event->rect();
    if (ReportScale != 100)
        update = QRect(QPoint(truncHalf(update.left() * 100.0 / ReportScale), truncHalf(update.top() * 100.0 / ReportScale)),
                       QPoint(truncHalf((update.right() + 1) * 100.0 / ReportScale),
                              truncHalf((update.bottom() + 1) * 100.0 / ReportScale)));
    // Filled before scaling, because rect() is in client pixels.
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.scale(s, s);

    // The sheet and the corner marks of the margins.
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::white);
    painter.drawRect(QRect(0, 0, PageWidth - 1, PageHeight - 1));
    painter.setBrush(Qt::NoBrush);
    // Width 0 is a cosmetic pen, one device pixel wide at any zoom.
    painter.setPen(QPen(QColor(128, 128, 128), 0));
    const int l = LeftMarginPx, t = TopMarginPx, r = PageWidth - RightMarginPx, b = PageHeight - BottomMarginPx;
    painter.drawLine(l, t, l, t - 25);
    painter.drawLine(l, t, l - 25, t);
    painter.drawLine(r, t, r, t - 25);
    painter.drawLine(r, t, r + 25, t);
    painter.drawLine(l, b, l, b + 25);
    painter.drawLine(l, b, l - 25, b);
    painter.drawLine(r, b, r, b + 25);
    painter.drawLine(r, b, r + 25, b);

    for (const TReportLine *line : std::as_const(Lines)) {
        for (const TReportCell *cell : line->Cells) {
            const TRect &cr = cell->CellRect;
            // Relies on the cells of a line running from left to right: once one starts beyond the
            // updated area, the rest of the line is skipped.
            if (cr.left > update.right() + 1 || cr.top > update.bottom() + 1)
                break;
            if (cr.right < update.left() || cr.bottom < update.top())
                continue;
            if (cell->HasPicture && !cell->Picture.isNull() && !cell->OwnerCell) {
                // The picture is stretched in client pixels, inside the cell by 3 pixels.
                painter.save();
                painter.resetTransform();
                // For a cell from 100 to 200 at full size the picture spans 103 to 196; the extra
                // 1 is there because QRect's corner is inclusive. A cell too small for the inset
                // gives an invalid rectangle and shows no picture.
                const QRect target(QPoint(truncHalf(cr.left * s) + 3, truncHalf(cr.top * s) + 3),
                                   QPoint(truncHalf(cr.right * s) - 3 - 1, truncHalf(cr.bottom * s) - 3 - 1));
                if (target.isValid())
                    painter.drawImage(target, cell->Picture);
                painter.restore();
            }
            // Drawn after the picture, so the cell's own painting lies over it. Cells covered by a
            // merged block are passed over, as their owner stands for the whole block.
            if (!cell->OwnerCell)
                PaintCell(painter, *cell, PreviewMode);
        }
    }

    // Selected cells are shown by inverting the pixels already there, so this must follow the cell
    // painting; the fill colour has no influence. Clipping to the updated area leaves other pixels
    // alone.
    if (!PreviewMode) {
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        for (const TReportCell *cell : std::as_const(SelectedCells))
            painter.fillRect(cell->CellRect.toQRect().intersected(update), Qt::black);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }

    if (m_track == Track::LineHeight || m_track == Track::Column) {
        // The guide's position comes from the mouse in client pixels, so the page scaling is taken
        // off first.
        painter.resetTransform();
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        if (m_track == Track::LineHeight)
            painter.drawLine(0, m_dragPos, width(), m_dragPos);
        else
            painter.drawLine(m_dragPos, 0, m_dragPos, height());
    }
}

// ---- selection ----

TReportCell *TReportControl::CellFromPoint(const QPoint &point) const
{
    TReportCell *hit = nullptr;
    for (const TReportLine *line : Lines) {
        // This test includes the lower edge, so a point on a border passes for two lines; the
        // half-open test on the cell then decides which one has it.
        if (point.y() < line->LineTop || point.y() > line->LineTop + line->LineHeight())
            continue;
        for (TReportCell *cell : line->Cells) {
            const TRect &r = cell->CellRect;
            if (point.x() >= r.left && point.x() < r.right && point.y() >= r.top && point.y() < r.bottom) {
                // A covered cell is answered with the owner of its block, so callers deal with the
                // merged cell as one.
                hit = cell->OwnerCell ? cell->OwnerCell : cell;
                break;
            }
        }
    }
    return hit;
}

bool TReportControl::IsCellSelected(const TReportCell *cell) const
{
    return cell && SelectedCells.contains(cell);
}

bool TReportControl::SelectCell(TReportCell *cell)
{
    // Null is accepted, which lets callers pass on the result of CellFromPoint unchecked.
    if (!cell || IsCellSelected(cell))
        return false;
    SelectedCells.append(cell);
    // The cell selected last becomes the current one and lends its font to CurrentLogFont.
    CurrentCell = LastSelectedCell = cell;
    CurrentLogFont = cell->LogFont;
    update(pageToClient(cell->CellRect).adjusted(-1, -1, 1, 1));
    return true;
}

bool TReportControl::UnselectCell(TReportCell *cell)
{
    if (!IsCellSelected(cell))
        return false;
    SelectedCells.removeAll(cell);
    update(pageToClient(cell->CellRect).adjusted(-1, -1, 1, 1));
    return true;
}

void TReportControl::ClearSelection()
{
    // Each cell goes through UnselectCell so that its area is repainted; emptying the list would
    // leave the inversion on screen.
    while (!SelectedCells.isEmpty())
        UnselectCell(SelectedCells.constFirst());
}

void TReportControl::selectByRect(const QPoint &pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    TRect area{qMin(DragPoint.x(), pos.x()), qMin(DragPoint.y(), pos.y()), qMax(DragPoint.x(), pos.x()),
               qMax(DragPoint.y(), pos.y())};
    // A press without movement gives an empty area; it is widened to one unit so it can still meet
    // a cell.
    if (area.right == area.left)
        ++area.right;
    if (area.bottom == area.top)
        ++area.bottom;
    // With exactly the left button and Shift the drag only adds cells. In any other case, cells
    // outside the band are dropped first, so the selection shrinks when the band does.
    const bool shiftOnly = buttons == Qt::LeftButton && modifiers == Qt::ShiftModifier;
    if (!shiftOnly)
        for (qsizetype i = SelectedCells.size() - 1; i >= 0; --i)
            if (!SelectedCells.at(i)->CellRect.overlaps(area))
                UnselectCell(SelectedCells.at(i));
    for (TReportLine *line : std::as_const(Lines)) {
        if (!line->CalcLineRect().overlaps(area))
            continue;
        for (TReportCell *cell : std::as_const(line->Cells)) {
            if (!cell->CellRect.overlaps(area) || IsCellSelected(cell))
                continue;
            if (cell->OwnerCell) {
                if (!IsCellSelected(cell->OwnerCell))
                    SelectCell(cell->OwnerCell);
            } else {
                SelectCell(cell);
            }
        }
    }
}

// ---- mouse ----

void TReportControl::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (ReportScale != 100) {
        // A press on a zoomed page only brings it back to full size.
        SetScale(100);
        repaint();
        // The rest of this click is used up: the release sees this mode and returns without
        // emitting a signal.
        m_track = Track::Swallow;
        return;
    }
    if (EditWindow) {
        // The text must be taken before EndCellEdit, which clears both EditingCell and EditWindow
        // and stores nothing.
        if (EditingCell)
            EditingCell->SetCellText(cellTextOf(EditWindow->toPlainText()));
        EndCellEdit();
    }
    // Kept for the mouseDown signal, which is emitted only at the release.
    m_pressButton = event->button();
    m_pressModifiers = event->modifiers();
    TReportCell *cell = CellFromPoint(pos);
    // Tested before the selection is touched, because startBorderDrag reads the selection to
    // decide which borders move together.
    if (cell && (cell->CellRect.bottom - pos.y() <= kEdgeZone || cell->CellRect.right - pos.x() <= kEdgeZone)) {
        startBorderDrag(cell, pos);
        return;
    }
    if (!(event->buttons() == Qt::LeftButton && event->modifiers() == Qt::ShiftModifier))
        ClearSelection();
    m_pressedCell = cell;
    SelectCell(cell);
    DragPoint = pos;
    m_track = Track::Select;
}

void TReportControl::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    switch (m_track) {
    case Track::Select:
        // The pressed cell may have left the template since the press, so its membership is
        // checked before the pointer is used.
        if (m_pressedCell && containsCell(m_pressedCell))
            SelectCell(m_pressedCell);
        selectByRect(pos, event->buttons(), event->modifiers());
        break;
    case Track::LineHeight:
    case Track::Column: {
        const int v = m_track == Track::LineHeight ? pos.y() : pos.x();
        // In a narrow column the upper limit can fall below the lower one; qMax keeps the range
        // valid for qBound, and the border then stays at the lower limit.
        m_dragPos = qBound(m_dragLower, v, qMax(m_dragLower, m_dragUpper));
        DragPoint = pos;
        update();
        break;
    }
    default: {
        // Without an active drag the page may be zoomed, so the position is converted before the
        // hit test.
        const QPoint page = clientToPage(pos);
        const TReportCell *cell = CellFromPoint(page);
        if (!cell)
            setCursor(Qt::ArrowCursor);
        else if (page.x() - cell->CellRect.left <= kEdgeZone)
            setCursor(Qt::SizeHorCursor);
        else if (page.y() - cell->CellRect.top <= kEdgeZone)
            setCursor(Qt::SizeVerCursor);
        else
            setCursor(Qt::IBeamCursor);
        break;
    }
    }
    emit mouseMoved(pos, event->modifiers());
}

void TReportControl::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() != Qt::LeftButton) {
        emit mouseUp(pos, event->button(), event->modifiers());
        return;
    }
    const Track track = m_track;
    // Reset before the drag is finished, so code reached from there sees no drag in progress and
    // no guide is painted.
    m_track = Track::None;
    if (track == Track::Swallow)
        return;
    if (track == Track::Column)
        finishColumnDrag(m_dragPos);
    else if (track == Track::LineHeight)
        finishHeightDrag(m_dragPos);
    if (track == Track::Column || track == Track::LineHeight) {
        // These are plain cell pointers, so they are dropped as soon as the drag has used them.
        m_dragSet.clear();
        m_dragCell = nullptr;
        update();
    }
    m_pressedCell = nullptr;
    // After a selection DragPoint is still the place of the press; after a border drag it is the
    // last place the mouse was moved to. With no track active, as after a double click, only
    // mouseUp is sent.
    if (track != Track::None)
        emit mouseDown(DragPoint, m_pressButton, m_pressModifiers);
    emit mouseUp(pos, event->button(), event->modifiers());
}

void TReportControl::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton && ReportScale == 100) {
        // The release that follows a double click must not finish a selection begun by an earlier
        // press.
        m_track = Track::None;
        ClearSelection();
        TReportCell *cell = CellFromPoint(pos);
        // Cells 10 units wide or less get no editor.
        if (cell && cell->CellWidth > 10)
            StartCellEdit(cell);
    }
    emit doubleClicked(pos);
}

void TReportControl::contextMenuEvent(QContextMenuEvent *event)
{
    TReportCell *cell = CellFromPoint(clientToPage(event->pos()));
    // A right click on a selected cell keeps the whole selection for the menu. On another cell it
    // selects just that one, and beside the cells it leaves nothing selected.
    if (!IsCellSelected(cell)) {
        ClearSelection();
        SelectCell(cell);
    }
    event->accept();
}

TReportCell *TReportControl::rightNeighbour(const TReportCell *cell) const
{
    if (!cell || !cell->OwnerLine)
        return nullptr;
    const auto &cells = cell->OwnerLine->Cells;
    // The cast only satisfies the list's element type; the cell is not changed.
    const qsizetype i = cells.indexOf(const_cast<TReportCell *>(cell));
    return i >= 0 && i + 1 < cells.size() ? cells.at(i + 1) : nullptr;
}

void TReportControl::startBorderDrag(TReportCell *cell, const QPoint &pos)
{
    m_dragCell = cell;
    DragPoint = pos;
    m_dragSet.clear();
    // In the corner, where both edges are near, the bottom edge wins and the line's height is
    // dragged.
    if (cell->CellRect.bottom - pos.y() <= kEdgeZone) {
        m_track = Track::LineHeight;
        // A line cannot be dragged lower than 5 units in height.
        m_dragLower = cell->LineTop() + 5;
        m_dragUpper = height() - 10;
        m_dragPos = qBound(m_dragLower, pos.y(), qMax(m_dragLower, m_dragUpper));
        setCursor(Qt::SizeVerCursor);
        update();
        return;
    }
    m_track = Track::Column;
    TReportCell *next = rightNeighbour(cell);
    // The border must leave at least 10 units to the cell on its left and to the one on its right.
    m_dragLower = cell->CellLeft + 10;
    m_dragUpper = next ? next->CellRect.right - 10 : width() - 10;
    // When the selection touches this border, only borders beside selected cells move; otherwise
    // every border at the same x moves, through all lines.
    const bool bound = !SelectedCells.isEmpty()
                       && (IsCellSelected(cell) || IsCellSelected(next) || (next && IsCellSelected(next->OwnerCell)));
    const qint32 edge = cell->CellRect.right;
    for (TReportLine *line : std::as_const(Lines))
        for (TReportCell *c : std::as_const(line->Cells)) {
            if (c->CellRect.right != edge)
                continue;
            TReportCell *n = rightNeighbour(c);
            if (bound && !IsCellSelected(c) && !IsCellSelected(n))
                continue;
            m_dragSet.append(c);
            // The tightest cell sets the range for all: with left edges at 0 and 40 the border
            // stops at 50, and with neighbours ending at 180 and 150 it stops at 140.
            m_dragLower = qMax(m_dragLower, c->CellLeft + 10);
            if (n)
                m_dragUpper = qMin(m_dragUpper, n->CellRect.right - 10);
        }
    m_dragPos = qBound(m_dragLower, pos.x(), qMax(m_dragLower, m_dragUpper));
    setCursor(Qt::SizeHorCursor);
    update();
}

void TReportControl::finishColumnDrag(int x)
{
    // The first loop runs by index and reads the size anew each time, because covered cells are
    // appended to the list while it is walked.
    change([&] {
        // A block moves as a whole: its owner brings the cells it covers.
        for (qsizetype i = 0; i < m_dragSet.size(); ++i)
            for (TReportCell *s : std::as_const(m_dragSet.at(i)->SlaveCells))
                if (!m_dragSet.contains(s))
                    m_dragSet.append(s);
        if (m_dragSet.isEmpty()) {
            UpdateLines();
            return;
        }
        // A border whose right-hand side is part of a taller block cannot move alone.
        const TReportCell *firstNext = rightNeighbour(m_dragSet.constFirst());
        if (firstNext && firstNext->OwnerCell)
            return;
        // The lowest bottom among the moving cells. A right-hand neighbour reaching below it would
        // be shifted along only part of its side, so the drag is given up before any cell has
        // changed.
        qint32 lowest = std::numeric_limits<qint32>::min();
        for (const TReportCell *c : std::as_const(m_dragSet))
            lowest = qMax(lowest, c->CellRect.bottom);
        for (const TReportCell *c : std::as_const(m_dragSet))
            if (const TReportCell *n = rightNeighbour(c); n && n->CellRect.bottom > lowest)
                return;
        for (TReportCell *c : std::as_const(m_dragSet)) {
            TReportCell *n = rightNeighbour(c);
            invalidatePage(c->CellRect.adjusted(0, 0, 1, 1));
            if (n)
                invalidatePage(n->CellRect.adjusted(0, 0, 1, 1));
            // Must be taken before SetCellWidth changes the width it reads. With left 100, width
            // 80 and the border dropped at 200 it is 20: the cell grows to 100, the neighbour
            // moves from 180 to 200 and shrinks by 20, so its right edge stays in place.
            const qint32 delta = x - c->CellLeft - c->CellWidth;
            c->SetCellWidth(x - c->CellLeft);
            if (n) {
                n->SetCellLeft(n->CellLeft + delta);
                n->SetCellWidth(n->CellWidth - delta);
                invalidatePage(n->CellRect.adjusted(0, 0, 1, 1));
            }
            invalidatePage(c->CellRect.adjusted(0, 0, 1, 1));
        }
        UpdateLines();
    });
}

void TReportControl::finishHeightDrag(int y)
{
    // The cell may have been removed between press and release.
    if (!m_dragCell || !containsCell(m_dragCell))
        return;
    change([&] {
        // The bottom edge of a merged block belongs to the lowest line it covers, so the new
        // height goes to that line and not to the owner's.
        TReportCell *target = m_dragCell;
        for (TReportCell *s : std::as_const(m_dragCell->SlaveCells))
            if (s->LineTop() > target->LineTop())
                target = s;
        target->UpdateNeededHeight();
        if (target->OwnerLine)
            target->OwnerLine->SetDragHeight(y - target->LineTop());
        UpdateLines();
    });
}

// ---- in-place editing ----

void TReportControl::StartCellEdit(TReportCell *cell)
{
    if (!cell)
        return;
    // Only one editor exists at a time; an open one is closed before the new cell is recorded.
    EndCellEdit();
    EditingCell = cell;
    auto *editor = new QTextEdit(this);
    editor->setObjectName(QStringLiteral("EditWindow"));
    editor->setAcceptRichText(false);
    editor->setFrameShape(QFrame::NoFrame);
    editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    editor->setLineWrapMode(QTextEdit::WidgetWidth);
    // Without the document margin the text begins right at the corner of the cell's text area.
    editor->document()->setDocumentMargin(0);
    editor->setFont(FontFromLogFont(cell->LogFont));
    QPalette pal = editor->palette();
    pal.setColor(QPalette::Text, ReportColor(cell->TextColor));
    pal.setColor(QPalette::Base, ReportColor(cell->BackColor));
    editor->setPalette(pal);
    editor->setPlainText(editorText(cell->CellText));
    // HorzAlign 1 is centred and 2 is right; any other value is shown on the left.
    const Qt::Alignment align = cell->HorzAlign == 1 ? Qt::AlignHCenter : cell->HorzAlign == 2 ? Qt::AlignRight : Qt::AlignLeft;
    QTextOption option = editor->document()->defaultTextOption();
    option.setAlignment(align);
    editor->document()->setDefaultTextOption(option);
    editor->setAttribute(Qt::WA_InputMethodEnabled);
    // Set before placeEditor, which does nothing unless both the editor and its cell are known.
    EditWindow = editor;
    placeEditor();
    // Connected after the text has been filled in, so opening the editor does not count as a
    // change to the template.
    connect(editor, &QTextEdit::textChanged, this, &TReportControl::editorTextChanged);
    editor->show();
    editor->setFocus();
    QTextCursor cursor = editor->textCursor();
    cursor.movePosition(QTextCursor::End);
    editor->setTextCursor(cursor);
}

void TReportControl::placeEditor()
{
    if (EditWindow && EditingCell)
        EditWindow->setGeometry(pageToClient(EditingCell->TextRect));
}

void TReportControl::editorTextChanged()
{
    if (!EditWindow || !EditingCell)
        return;
    QString typed = EditWindow->toPlainText();
    if (typed.size() > kMaxEditChars) {
        // The editor takes at most this many characters.
        const QSignalBlocker block(EditWindow);
        // Signals are blocked here because setPlainText would otherwise enter this slot again. It
        // also resets the cursor, which is why the cursor is moved back to the end.
        typed.truncate(kMaxEditChars);
        EditWindow->setPlainText(typed);
        EditWindow->moveCursor(QTextCursor::End);
    }
    // Typing can change the cell's size through UpdateLines; the earlier rectangle shows whether
    // the editor has to follow.
    const TRect before = EditingCell->TextRect;
    change([&] {
        EditingCell->SetCellText(cellTextOf(typed));
        UpdateLines();
    });
    // EditingCell is tested again because the end of a change can close the edit when its cell is
    // gone.
    if (EditingCell && !(EditingCell->TextRect == before))
        placeEditor();
    if (EditingCell)
        update(pageToClient(EditingCell->CellRect).adjusted(-1, -1, 1, 1));
}

void TReportControl::EndCellEdit()
{
    if (!EditWindow)
        return;
    QTextEdit *editor = EditWindow;
    // Both members are cleared before focus moves and the editor is hidden, so anything triggered
    // by that finds no edit in progress.
    EditWindow = nullptr;
    EditingCell = nullptr;
    editor->disconnect(this);
    if (editor->hasFocus())
        setFocus();
    editor->hide();
    // Deletion waits for the event loop, since this can run while one of the editor's own signals
    // is still being handled.
    editor->deleteLater();
}

// ---- commands: the template's own, on the selection ----

void TReportControl::NewTable(int columns, int rows)
{
    // A new table is made only on an empty template; existing lines are kept and the user is told
    // to close the report first.
    if (!Lines.isEmpty()) {
        PromptService::instance().message(this, QStringLiteral("警告"), QStringLiteral("关闭正在编辑的报表后，才能建立新表格。"),
                                          PromptService::Icon::Warning);
        return;
    }
    ReportTemplate::NewTable(columns, rows);
    update();
}

void TReportControl::AddLine()
{
    if (CanAddLine())
        ReportTemplate::AddLine();
}

void TReportControl::InsertLine()
{
    // The line is that of the cell selected first, which need not be the topmost one.
    if (CanInsertLine())
        ReportTemplate::InsertLine(SelectedCells.constFirst()->OwnerLine);
}

void TReportControl::DeleteLine()
{
    if (SelectedCells.isEmpty())
        return;
    change([&] {
        // Copied because the next step empties the list. The selection must go while the cells
        // still exist, as UnselectCell reads their rectangles for the repaint.
        const QList<TReportCell *> cells = SelectedCells;
        ClearSelection();
        DeleteLines(cells);
    });
    update();
}

void TReportControl::AddCell()
{
    if (SelectedCells.size() == 1)
        ReportTemplate::AddCell(SelectedCells.constFirst());
}

void TReportControl::InsertCell()
{
    if (SelectedCells.size() == 1)
        ReportTemplate::InsertCell(SelectedCells.constFirst());
}

void TReportControl::DeleteCell()
{
    if (SelectedCells.isEmpty())
        return;
    change([&] {
        const QList<TReportCell *> cells = SelectedCells;
        ClearSelection();
        DeleteCells(cells);
    });
    update();
}

void TReportControl::CombineCells()
{
    if (!CanCombineCells(SelectedCells))
        return;
    change([&] {
        const QList<TReportCell *> cells = SelectedCells;
        ClearSelection();
        // The merged cell becomes the only selected one, so a further command applies to it.
        SelectCell(ReportTemplate::CombineCells(cells));
    });
}

void TReportControl::SplitCell()
{
    if (!CanSplitCell())
        return;
    change([&] {
        // The owner is remembered before the selection is cleared, then selected again so it alone
        // stays marked after the split.
        TReportCell *owner = SelectedCells.constFirst();
        ClearSelection();
        SelectCell(owner);
        ReportTemplate::SplitCell(owner);
    });
}

void TReportControl::VSplitCell(int count)
{
    if (SelectedCells.size() == 1)
        ReportTemplate::VSplitCell(SelectedCells.constFirst(), count);
}

void TReportControl::ClearTemplate()
{
    change([&] {
        EndCellEdit();
        // Emptied directly, without a repaint for each cell, since the whole widget is updated
        // below.
        SelectedCells.clear();
        ClearLines();
    });
    update();
}

bool TReportControl::LoadCellPicture(TReportCell *cell, const QString &fileName)
{
    if (!cell)
        return false;
    // The picture is loaded before the change begins, so an unreadable file leaves both cell and
    // template as they were.
    QImage image;
    try {
        image = LoadPicture(fileName);
    } catch (const PictureError &) {
        return false;
    }
    if (image.isNull())
        return false;
    change([&] { cell->SetPicture(image); });
    update(pageToClient(cell->CellRect));
    return true;
}

void TReportControl::ClearCellPicture(TReportCell *cell)
{
    if (!cell)
        return;
    // A null image stands for "no picture".
    change([&] { cell->SetPicture(QImage()); });
    update(pageToClient(cell->CellRect));
}

// ---- stream ----

QByteArray TReportControl::SaveToBytes() const
{
    return ReportStream::write(*this);
}

bool TReportControl::SaveToStream(QIODevice &stream, qint64 position) const
{
    return ReportStream::write(*this, stream, position);
}

static void refuseStream(QWidget *owner)
{
    PromptService::instance().message(owner, QCoreApplication::applicationName(), QStringLiteral("格式不正确"),
                                      PromptService::Icon::Information);
}

// A file that cannot be opened or written: the message names it.
static void refuseFile(QWidget *owner, const QString &message, const QString &fileName)
{
    PromptService::instance().message(owner, QCoreApplication::applicationName(),
                                      message.arg(QDir::toNativeSeparators(fileName)), PromptService::Icon::Warning);
}

bool TReportControl::LoadFromStream(QIODevice &stream, qint64 position)
{
    // The stream is read into a separate template first, so a refused one leaves the open report,
    // its selection and its editor alone.
    ReportStream::ReadResult read = ReportStream::read(stream, position);
    if (!read) {
        refuseStream(this);
        return false;
    }
    change([&] {
        // Selection and editor refer to the old cells and must be ended before TakeTemplate
        // replaces them.
        ClearSelection();
        EndCellEdit();
        TakeTemplate(*read.tpl);
        ReportScale = 100;
        // The loaded page becomes the saved one; otherwise a later zoom without a printer would
        // restore the extent of the report before it.
        SavedPageWidth = PageWidth;
        SavedPageHeight = PageHeight;
        resizeToPage();
        UpdateLines();
    });
    update();
    return true;
}

bool TReportControl::LoadFromBytes(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return LoadFromStream(buffer, 0);
}

bool TReportControl::SaveToFile(const QString &fileName) const
{
    // Written beside the file and put in its place whole: a failed save leaves the file as it was.
    QSaveFile file(fileName);
    file.setDirectWriteFallback(true);
    // The steps stop at the first failure, so commit runs only after the whole stream was written.
    if (!file.open(QIODevice::WriteOnly) || !SaveToStream(file, 0) || !file.commit()) {
        file.cancelWriting();
        // The cast serves only to give the message box its parent; the control is const here.
        refuseFile(const_cast<TReportControl *>(this), QStringLiteral("无法写入文件 %1"), fileName);
        return false;
    }
    return true;
}

bool TReportControl::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    // A file that cannot be opened is reported by name; one that opens but does not parse gets the
    // format message from LoadFromStream.
    if (!file.open(QIODevice::ReadOnly)) {
        refuseFile(this, QStringLiteral("无法打开文件 %1"), fileName);
        return false;
    }
    return LoadFromStream(file, 0);
}

} // namespace velmora
