#include "ReportPaint.h"

#include <QPainter>
#include <QTransform>
#include <cmath>

namespace velmora {

static const QColor kGuideColor(192, 192, 192);

void PaintCell(QPainter &painter, const TReportCell &cell, bool preview)
{
    if (cell.OwnerCell)
        return;
    // Only what is set here is put back afterwards: a whole save of the painter's
    // state costs a great deal on the printer and in a PDF, cell after cell.
    const QPen pen = painter.pen();
    const Qt::BGMode mode = painter.backgroundMode();
    const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const TRect &r = cell.CellRect;
    if (cell.BackColor != kReportWhite)
        painter.fillRect(QRect(r.left, r.top + 1, r.right + 1 - r.left, r.bottom - r.top - 1), ReportColor(cell.BackColor));

    const bool firstCell = cell.CellIndex == 0;
    const bool firstLine = cell.OwnerLine && cell.OwnerLine->Index == 0;
    struct Side {
        bool flag;
        bool guide;
        qint32 width;
        QLine line;
    };
    const Side sides[4] = {
        {cell.LeftLine, firstCell, cell.LeftLineWidth, QLine(r.left, r.top, r.left, r.bottom)},
        {cell.TopLine, firstLine, cell.TopLineWidth, QLine(r.left, r.top, r.right, r.top)},
        {cell.RightLine, true, cell.RightLineWidth, QLine(r.right, r.top, r.right, r.bottom)},
        {cell.BottomLine, true, cell.BottomLineWidth, QLine(r.left, r.bottom, r.right, r.bottom)},
    };
    // A side is a filled band of its width along the line (centred on it, as a
    // pen of that width would draw it), never thinner than one pixel of the
    // device: the same pixels as a line, and far cheaper than stroked lines in a
    // PDF or on a printer.
    const QTransform &t = painter.worldTransform();
    const qreal devX = 1.0 / qMax<qreal>(1e-6, qAbs(t.m11()));
    const qreal devY = 1.0 / qMax<qreal>(1e-6, qAbs(t.m22()));
    for (const Side &s : sides) {
        const bool border = s.flag;
        if (!border && (preview || !s.guide))
            continue;
        const int w = border ? qMax<qint32>(1, s.width) : 1;
        const qreal before = (w - 1) / 2;
        const QLine &l = s.line;
        const QRectF band = l.x1() == l.x2()
                                ? QRectF(l.x1() - before, l.y1(), qMax<qreal>(w, devX), l.y2() - l.y1() + 1)
                                : QRectF(l.x1(), l.y1() - before, l.x2() - l.x1() + 1, qMax<qreal>(w, devY));
        painter.fillRect(band, border ? QColor(Qt::black) : kGuideColor);
    }

    if (cell.Diagonal) {
        const int L = r.left, T = r.top, R = r.right, B = r.bottom;
        const int mx = int(std::trunc((L + R) / 2.0 + 0.5));
        const int my = int(std::trunc((T + B) / 2.0 + 0.5));
        const struct {
            qint32 bit;
            QLine line;
        } diagonals[] = {
            {kDiagTopLeftToBottomRight, QLine(L + 1, T + 1, R - 1, B - 1)},
            {kDiagTopLeftToMiddleRight, QLine(L + 1, T + 1, R - 1, my)},
            {kDiagTopLeftToMiddleBottom, QLine(L + 1, T + 1, mx, B - 1)},
            {kDiagTopRightToBottomLeft, QLine(R - 1, T + 1, L + 1, B - 1)},
            {kDiagTopRightToMiddleLeft, QLine(R - 1, T + 1, L + 1, my)},
            {kDiagTopRightToMiddleBottom, QLine(R - 1, T + 1, mx, B - 1)},
        };
        painter.setPen(QPen(Qt::black, 1));
        for (const auto &d : diagonals)
            if (cell.Diagonal & d.bit)
                painter.drawLine(d.line);
    }

    if (!cell.CellText.isEmpty())
        DrawReportText(painter, cell.TextRect.toQRect(), cell.TextWrapWidth(), cell.LogFont, cell.CellText,
                       cell.HorzAlign, ReportColor(cell.TextColor));
    painter.setPen(pen);
    painter.setBackgroundMode(mode);
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
}

} // namespace velmora
