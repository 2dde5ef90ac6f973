#pragma once
// Drawing one template cell on any painter whose coordinates are page pixels:
// the grid control on screen, the preview and the printer all draw through it.
#include "ReportModel.h"

class QPainter;

namespace velmora {

// Diagonal bits: the slanted lines a cell may carry.
enum ReportDiagonal : qint32 {
    kDiagTopLeftToBottomRight = 0x001,
    kDiagTopLeftToMiddleRight = 0x002,
    kDiagTopLeftToMiddleBottom = 0x004,
    kDiagTopRightToBottomLeft = 0x100,
    kDiagTopRightToMiddleLeft = 0x200,
    kDiagTopRightToMiddleBottom = 0x400,
};

// Background, borders, slanted lines and text of `cell`; nothing for a cell
// covered by a merged block. `preview`: only what prints (no design guides).
void PaintCell(QPainter &painter, const TReportCell &cell, bool preview);

} // namespace velmora
