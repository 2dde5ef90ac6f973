#pragma once
// String grid of cells drawn by the form: nine-way text alignment, optional
// word-wrapped cells, a colour hook asked before each cell is drawn, signals for
// the mouse entering and leaving cells, and the redraw of one cell.
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QStyle>
#include <QTableWidget>
#include <functional>

namespace velmora {

enum TCellAlignment {
    caTopLeft,
    caTopCenter,
    caTopRight,
    caMiddleLeft,
    caCenter,
    caMiddleRight,
    caBottomLeft,
    caBottomCenter,
    caBottomRight
};

// Multi-line text only with a top alignment.
bool IsTopAlignment(TCellAlignment a);
// The text flags of a cell: word break or single line, and the alignment.
int CellTextFlags(TCellAlignment a, bool multiLine);

// What a cell is painted with; the colour hook may change it for the one cell.
struct TStrCellCanvas {
    QBrush Brush;
    QFont Font;
    QColor FontColor;
};

class TKQStrGrid : public QTableWidget {
    Q_OBJECT
public:
    using TColorEvent = std::function<void(TKQStrGrid *sender, int row, int col, QStyle::State state,
                                           TCellAlignment &alignment, bool &multiLine, TStrCellCanvas &canvas)>;

    explicit TKQStrGrid(QWidget *parent = nullptr);

    TCellAlignment DefaultCellsAlignment() const { return m_alignment; }
    void setDefaultCellsAlignment(TCellAlignment a);
    bool DefaultMultiLineCells() const { return m_multiLine; }
    void setDefaultMultiLineCells(bool on);
    // Off: cells are drawn as the plain table draws them.
    bool DefaultDrawing = true;

    TColorEvent OnGetCellColor;
    // When set, the texts of the cells come from here and the grid keeps none of
    // its own: a wall of many thousands of cells is laid out without an item each.
    std::function<QString(int row, int col)> TextSource;

    // A sheet of equal cells without headers, their texts centred: the room walls.
    void useAsCellSheet(int cellWidth, int cellHeight);

    // Draws that one cell at once (row first).
    void RedrawCell(int row, int col);

    // The cell under the mouse, (-1, -1) when none yet.
    int hoverCol() const { return m_hoverCol; }
    int hoverRow() const { return m_hoverRow; }

    // The text of a cell, '' for a cell never written.
    QString cellText(int row, int col) const;
    void setCellText(int row, int col, const QString &text);
    // Every cell emptied.
    void clearCells();

signals:
    void OnMouseEnterCell(int col, int row);
    void OnMouseLeaveCell(int col, int row);
    void OnMouseEnter(int col, int row); // first move after the mouse entered: (-1, -1)
    void OnMouseLeave(int col, int row); // the last cell

protected:
    bool viewportEvent(QEvent *e) override;

private:
    friend class StrGridDelegate;
    void mouseMovedTo(const QPoint &pos);
    TCellAlignment m_alignment = caTopLeft;
    bool m_multiLine = false;
    int m_hoverCol = -1;
    int m_hoverRow = -1;
};

} // namespace velmora
