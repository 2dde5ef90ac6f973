#pragma once
// The report template: an ordered list of lines, each an ordered list of cells
// laid edge to edge, with merged blocks spanning lines. Plain data with its
// layout pass; no widget and no painter. Geometry is in page pixels (screen
// pixels of the page at 100 %).
#include "ReportText.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

namespace velmora {

class TReportLine;
class ReportTemplate;

// A rectangle as the template stores it: right and bottom are exclusive edges.
struct TRect {
    qint32 left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const TRect &) const = default;
    qint32 width() const { return right - left; }
    qint32 height() const { return bottom - top; }
    // The same area as a QRect (whose right and bottom are inclusive).
    QRect toQRect() const { return QRect(left, top, right - left, bottom - top); }
    TRect adjusted(int dl, int dt, int dr, int db) const { return {left + dl, top + dt, right + dr, bottom + db}; }
    bool overlaps(const TRect &o) const
    {
        return qMax(left, o.left) < qMin(right, o.right) && qMax(top, o.top) < qMin(bottom, o.bottom);
    }
};

// Colours are kept as the template stores them (0x00BBGGRR, or a system colour).
constexpr quint32 kReportBlack = 0x000000;
constexpr quint32 kReportWhite = 0xFFFFFF;
QColor ReportColor(quint32 packed);

class TReportCell {
public:
    TReportCell();
    virtual ~TReportCell();
    TReportCell(const TReportCell &) = delete;
    TReportCell &operator=(const TReportCell &) = delete;

    qint32 TextInset = 5;
    TReportLine *OwnerLine = nullptr;
    TReportCell *OwnerCell = nullptr;     // the owner of the merged block that covers this cell
    QList<TReportCell *> SlaveCells;      // on an owner: the covered cells below, top to bottom
    qint32 CellIndex = -1;
    qint32 CellLeft = 0;
    qint32 CellWidth = 0;
    TRect CellRect;
    TRect TextRect;
    qint32 PresetHeight = 0;
    qint32 HeightNeeded = 0;
    qint32 BlockHeight = 0;
    bool LeftLine = true;
    qint32 LeftLineWidth = 1;
    bool TopLine = true;
    qint32 TopLineWidth = 1;
    bool RightLine = true;
    qint32 RightLineWidth = 1;
    bool BottomLine = true;
    qint32 BottomLineWidth = 1;
    qint32 Diagonal = 0;
    quint32 TextColor = kReportBlack;
    quint32 BackColor = kReportWhite;
    qint32 HorzAlign = 0;
    qint32 VertAlign = 1;
    QString CellText;
    QString DisplayFormat;
    // The picture, implicitly shared between cells, and the BMP file image it
    // came from (written back as it was read).
    QImage Picture;
    QByteArray PictureBmp;
    bool HasPicture = false;
    TLogFont LogFont = TLogFont::cellDefault();

    void SetCellLeft(qint32 value);
    void SetCellWidth(qint32 value);
    void SetLeftLine(bool value);
    void SetLeftLineWidth(qint32 value);
    void SetTopLine(bool value);
    void SetTopLineWidth(qint32 value);
    void SetRightLine(bool value);
    void SetRightLineWidth(qint32 value);
    void SetBottomLine(bool value);
    void SetBottomLineWidth(qint32 value);
    void SetCellText(const QString &text);
    void SetLogFont(const TLogFont &font);
    void SetTextColor(quint32 color) { TextColor = color; }
    void SetBackColor(quint32 color) { BackColor = color; }
    void SetDisplayFormat(const QString &format) { DisplayFormat = format; }
    void SetOwnerLine(TReportLine *line)
    {
        if (line)
            OwnerLine = line;
    }
    void SetOwnerCell(TReportCell *cell) { OwnerCell = cell; }
    // A picture made in the program (its BMP image is made for the stream); a
    // null image empties the picture. HasPicture follows.
    void SetPicture(const QImage &image);

    qint32 NeededHeight() const;
    qint32 LineTop() const;
    qint32 LineHeight() const;
    int SlaveCount() const { return int(SlaveCells.size()); }
    bool IsSlave() const { return OwnerCell != nullptr; }
    // Width the text is wrapped in, for measuring and drawing alike.
    int TextWrapWidth() const { return CellWidth - 2 * TextInset; }

    void UpdateNeededHeight();
    void UpdateCellRect();
    void AddSlaveCell(TReportCell *cell);
    void ReleaseSlaveCells();
    void RemoveSlaveCell(TReportCell *cell);
    void CopyCellFormat(const TReportCell *source, bool keepPosition);

private:
    void updateMetrics();
};

class TReportLine {
public:
    TReportLine() = default;
    ~TReportLine();
    TReportLine(const TReportLine &) = delete;
    TReportLine &operator=(const TReportLine &) = delete;

    ReportTemplate *OwnerControl = nullptr;
    QList<TReportCell *> Cells; // owned
    qint32 Index = 0;
    qint32 MinHeight = 0;
    qint32 DragHeight = 0;
    qint32 LineTop = 0;
    TRect LineRect;

    qint32 LineHeight() const { return qMax(DragHeight, MinHeight); }
    void SetDragHeight(qint32 value) { DragHeight = value; }
    void SetLineTop(qint32 value);
    void CreateCells(qint32 left, int count, qint32 totalWidth);
    void CopyLine(const TReportLine *source, bool keepPosition);
    void UpdateLineLayout();
    void CalcLineRect(TRect &rect);
    TRect CalcLineRect();
    // Takes `cell` out of the line without freeing it.
    void takeCell(TReportCell *cell);
};

// The template data of the grid control, of the runtime's template and of every
// prepared page: the lines and the page's geometry and paper values.
class ReportTemplate {
public:
    ReportTemplate();
    virtual ~ReportTemplate();
    ReportTemplate(const ReportTemplate &) = delete;
    ReportTemplate &operator=(const ReportTemplate &) = delete;

    QList<TReportLine *> Lines; // owned
    qint32 PageWidth = 758;
    qint32 PageHeight = 1037;
    qint32 LeftMarginPx = 0, RightMarginPx = 0, TopMarginPx = 0, BottomMarginPx = 0;
    qint32 LeftMarginMm = 20, RightMarginMm = 10, TopMarginMm = 20, BottomMarginMm = 15;
    qint32 FooterStart = 0;
    bool HeaderByte = true;
    qint32 HeaderValueA = 2000;
    qint32 HeaderValueB = 1;
    qint32 PaperSize = 0, PaperOrientation = 0, PaperLength = 0, PaperWidth = 0;

    // The layout pass: heights of merged blocks, cell positions, line stacking.
    void UpdateLines();
    // Frees every line and cell.
    void ClearLines();
    // Replaces this template's lines and values with those of `other`, which is left empty.
    void TakeTemplate(ReportTemplate &other);
    // Every cell of the template, line by line.
    QList<TReportCell *> allCells() const;
    bool containsCell(const TReportCell *cell) const;
    TReportLine *appendLine();

    // The editing commands. Each lays the template out again and is one change
    // (changeBegins() and changeEnds() around it, once however they nest);
    // `cells` are the cells a command acts on, the grid control's selection.
    // Page margins in millimetres (pixels as on an A4 page at 96 dpi).
    void SetMargin(qint32 left, qint32 top, qint32 right, qint32 bottom);
    // A first table of `rows` lines of `columns` equal cells across the printable
    // width; an empty template only.
    void NewTable(int columns, int rows);
    // A copy of the last line below it (its texts left out; a block it ends grows over the copy).
    void AddLine();
    // A copy of `line` above it (its texts left out).
    void InsertLine(TReportLine *line);
    // Every line that holds one of `cells`.
    void DeleteLines(const QList<TReportCell *> &cells);
    // A cell formatted as the last one of `cell`'s line, at the line's end.
    void AddCell(TReportCell *cell);
    // A cell formatted as `cell`, in front of it.
    void InsertCell(TReportCell *cell);
    // `cells` with the cells their blocks cover; lines left empty go too.
    void DeleteCells(const QList<TReportCell *> &cells);
    // Whether `cells` (with what their blocks cover) make one rectangle of whole
    // cells in consecutive lines of one extent.
    bool CanCombineCells(const QList<TReportCell *> &cells) const;
    // That rectangle as one block: in every line one cell as wide as the line's
    // part, the top one owning those below. The owner, or null when they cannot combine.
    TReportCell *CombineCells(const QList<TReportCell *> &cells);
    // Releases the cells `owner`'s block covers.
    void SplitCell(TReportCell *owner);
    // `cell` (and its block) in `count` columns, no narrower than 12 pixels each.
    void VSplitCell(TReportCell *cell, int count);
    void SetCellLines(const QList<TReportCell *> &cells, bool left, bool top, bool right, bool bottom,
                      qint32 leftWidth, qint32 topWidth, qint32 rightWidth, qint32 bottomWidth);
    void SetCellDiagonal(const QList<TReportCell *> &cells, qint32 flags);
    void SetCellFont(const QList<TReportCell *> &cells, const TLogFont &font);
    void SetCellTextColor(const QList<TReportCell *> &cells, quint32 color);
    void SetCellColor(const QList<TReportCell *> &cells, quint32 textColor, quint32 backColor);
    void SetCellAlign(const QList<TReportCell *> &cells, qint32 horz, qint32 vert);
    void SetCellDispFormat(const QList<TReportCell *> &cells, const QString &format);
    void SetCellsText(const QList<TReportCell *> &cells, const QString &text);

protected:
    // The outermost change of the template begins and ends (the grid control
    // announces it and forgets the cells it removed).
    virtual void changeBegins() {}
    virtual void changeEnds() {}
    // Runs `body` as one change.
    template <typename F> void change(F &&body)
    {
        if (m_changeDepth++ == 0)
            changeBegins();
        body();
        if (--m_changeDepth == 0)
            changeEnds();
    }
    // The view of the template (the grid control) repaints what the layout pass moved.
    virtual void invalidatePage(const TRect &) {}
    // Bottom of the visible area in page pixels; lines starting below it need no repaint.
    virtual qint32 visibleBottom() const { return std::numeric_limits<qint32>::max(); }

private:
    // A format command: `perCell` on every one of `cells`, then the layout pass when asked.
    template <typename F> void changeCells(const QList<TReportCell *> &cells, F &&perCell, bool layout);
    struct CombinePlan;
    CombinePlan planCombine(const QList<TReportCell *> &cells) const;

    int m_changeDepth = 0;
};

} // namespace velmora
