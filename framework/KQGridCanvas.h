#pragma once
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

} // namespace velmora
