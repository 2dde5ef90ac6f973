#pragma once
#include <QPalette>
#include <QWidget>
// What a grid cell is drawn with, as the grids hand it to the window's cell hook.
#include <QColor>
#include <QFont>

namespace velmora {

// The hook may change the font and the colours.
struct TCellCanvas {
    QFont font;
    QColor brushColor;   // background
    QColor fontColor;    // text
};

// Where the cell is: its data row (0-based, for Field::valueAt), whether it belongs to
// the selected (current) row, and whether the grid has the focus.
struct TGridDrawState {
    int row = -1;
    int column = -1;
    bool selected = false;
    bool focused = false;
};

// Focus colour of a grid: entering keeps the background and shows `focus`,
// leaving restores what was kept.
inline void gridFocusColour(QWidget *grid, bool entering, const QColor &focus, QColor &kept)
{
    QPalette pal = grid->palette();
    if (entering) {
        kept = pal.color(QPalette::Base);
        pal.setColor(QPalette::Base, focus);
    } else {
        if (!kept.isValid())
            return;
        pal.setColor(QPalette::Base, kept);
    }
    grid->setPalette(pal);
}

} // namespace velmora
