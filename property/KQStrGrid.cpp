/*
 * A table widget that paints its own cells and turns mouse moves into cell enter and leave
 * signals. Painting starts from the grid-wide alignment and multi-line setting, lets the colour
 * hook alter copies of them for one cell, and draws the text from TextSource or the model. The two
 * default setters keep one rule between them: multi-line goes only with a top alignment.
 * viewportEvent feeds the hover tracking, which shares m_hoverCol and m_hoverRow with the signals.
 */
#include "KQStrGrid.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace velmora {

bool IsTopAlignment(TCellAlignment a) { return a == caTopLeft || a == caTopCenter || a == caTopRight; }

int CellTextFlags(TCellAlignment a, bool multiLine)
{
    // Wrapping needs both conditions, so a colour hook that asks for multi-line on a caCenter cell
    // still gets a single line.
    int flags = multiLine && IsTopAlignment(a) ? int(Qt::TextWordWrap) : int(Qt::TextSingleLine);
    // Indexed by the enum value, so the order must match TCellAlignment: caMiddleLeft is 3 and
    // picks AlignVCenter with AlignLeft.
    static const int kAlign[] = {
        Qt::AlignTop | Qt::AlignLeft,     Qt::AlignTop | Qt::AlignHCenter,     Qt::AlignTop | Qt::AlignRight,
        Qt::AlignVCenter | Qt::AlignLeft, Qt::AlignVCenter | Qt::AlignHCenter, Qt::AlignVCenter | Qt::AlignRight,
        Qt::AlignBottom | Qt::AlignLeft,  Qt::AlignBottom | Qt::AlignHCenter,  Qt::AlignBottom | Qt::AlignRight,
    };
    return flags | kAlign[int(a)];
}

// The grid's own drawing of a cell: the colour hook, then the brush filling the
// cell and the text inside it, 2 pixels in from every side.
class StrGridDelegate : public QStyledItemDelegate {
public:
    explicit StrGridDelegate(TKQStrGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (!m_grid->DefaultDrawing) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // Copies, so what the hook changes lasts for this one cell and the grid's defaults stay as
        // they are.
        TCellAlignment alignment = m_grid->m_alignment;
        bool multiLine = m_grid->m_multiLine;
        const bool selected = option.state & QStyle::State_Selected;
        TStrCellCanvas canvas{option.palette.brush(selected ? QPalette::Highlight : QPalette::Base), option.font,
                           option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text)};
        if (m_grid->OnGetCellColor)
            m_grid->OnGetCellColor(m_grid, index.row(), index.column(), option.state, alignment, multiLine, canvas);
        painter->save();
        painter->fillRect(option.rect, canvas.Brush);
        painter->setFont(canvas.Font);
        painter->setPen(canvas.FontColor);
        painter->drawText(option.rect.adjusted(2, 2, -2, -2), CellTextFlags(alignment, multiLine),
                          m_grid->TextSource ? m_grid->TextSource(index.row(), index.column())
                                             : index.data(Qt::DisplayRole).toString());
        painter->restore();
    }

private:
    TKQStrGrid *m_grid;
};

TKQStrGrid::TKQStrGrid(QWidget *parent) : QTableWidget(parent)
{
    // setItemDelegate does not take ownership; the delegate is freed because its constructor makes
    // the grid its parent.
    setItemDelegate(new StrGridDelegate(this));
    // Without tracking Qt sends moves only while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
}

void TKQStrGrid::useAsCellSheet(int cellWidth, int cellHeight)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setDefaultSectionSize(cellWidth);
    verticalHeader()->setDefaultSectionSize(cellHeight);
    setDefaultCellsAlignment(caCenter);
}

void TKQStrGrid::setDefaultCellsAlignment(TCellAlignment a)
{
    if (a == m_alignment)
        return;
    m_alignment = a;
    if (!IsTopAlignment(a))
        m_multiLine = false;
    viewport()->update();
}

void TKQStrGrid::setDefaultMultiLineCells(bool on)
{
    if (on == m_multiLine)
        return;
    m_multiLine = on;
    if (on) {
        // The top alignment of the same column.
        static const TCellAlignment kTop[] = {caTopLeft, caTopCenter, caTopRight};
        // The enum runs in rows of three, so the remainder is the column: caBottomRight is 8, 8 %
        // 3 is 2, giving caTopRight.
        m_alignment = kTop[int(m_alignment) % 3];
    }
    viewport()->update();
}

void TKQStrGrid::RedrawCell(int row, int col)
{
    const QRect r = visualRect(model()->index(row, col));
    // An index outside the table gives an invalid rectangle, and nothing is drawn.
    if (r.isValid())
        viewport()->repaint(r);
}

QString TKQStrGrid::cellText(int row, int col) const
{
    if (TextSource)
        return TextSource(row, col);
    const QTableWidgetItem *it = item(row, col);
    return it ? it->text() : QString();
}

void TKQStrGrid::setCellText(int row, int col, const QString &text)
{
    if (QTableWidgetItem *it = item(row, col))
        it->setText(text);
    else
        setItem(row, col, new QTableWidgetItem(text));
}

void TKQStrGrid::clearCells() { clearContents(); }

void TKQStrGrid::mouseMovedTo(const QPoint &pos)
{
    const int col = columnAt(pos.x());
    const int row = rowAt(pos.y());
    if (col == m_hoverCol && row == m_hoverRow)
        return;
    // Over the empty area past the last cell the old hover cell is kept; its leave signal waits
    // until another cell is entered or the mouse leaves.
    if (col < 0 || col >= columnCount() || row < 0 || row >= rowCount())
        return;
    // The signals here go out before the hover members change, so a handler reading hoverCol()
    // still sees the previous cell.
    if (m_hoverCol < 0 && m_hoverRow < 0)
        emit OnMouseEnter(-1, -1);
    else
        emit OnMouseLeaveCell(m_hoverCol, m_hoverRow);
    m_hoverCol = col;
    m_hoverRow = row;
    emit OnMouseEnterCell(col, row);
}

bool TKQStrGrid::viewportEvent(QEvent *e)
{
    switch (e->type()) {
    case QEvent::Enter:
        // Makes the next move count as the first one, which is what triggers OnMouseEnter.
        m_hoverCol = m_hoverRow = -1;
        break;
    case QEvent::MouseMove:
        mouseMovedTo(static_cast<QMouseEvent *>(e)->position().toPoint());
        break;
    case QEvent::Leave:
        // Skipped when the mouse crossed without touching a cell. The members keep the last cell
        // until the next Enter.
        if (m_hoverCol >= 0 || m_hoverRow >= 0) {
            emit OnMouseLeaveCell(m_hoverCol, m_hoverRow);
            emit OnMouseLeave(m_hoverCol, m_hoverRow);
        }
        break;
    default:
        break;
    }
    return QTableWidget::viewportEvent(e);
}

} // namespace velmora
