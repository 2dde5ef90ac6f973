#pragma once
// The template grid control: the widget over a template. It draws the page,
// selects cells (click, Shift, rectangle), drags column borders and line
// heights, edits cell texts in place, and changes the template only through
// its commands, each announced by aboutToChange() and templateChanged().
#include "ReportModel.h"

#include <QPoint>
#include <QWidget>

class QIODevice;
class QTextEdit;

namespace velmora {

class TReportControl : public QWidget, public ReportTemplate {
    Q_OBJECT
public:
    explicit TReportControl(QWidget *parent = nullptr);
    ~TReportControl() override;

    static constexpr int kEdgeZone = 3;
    static constexpr int kMaxEditChars = 3000;

    bool PreviewMode = false;
    QList<TReportCell *> SelectedCells;
    TReportCell *EditingCell = nullptr;
    qint32 ReportScale = 100;
    TLogFont CurrentLogFont = zeroLogFont();
    qint32 CustomPaperWidth = 0, CustomPaperHeight = 0;
    qint32 SavedPageWidth = 0, SavedPageHeight = 0;
    TReportCell *LastSelectedCell = nullptr;
    TReportCell *CurrentCell = nullptr;
    QPoint DragPoint;
    QTextEdit *EditWindow = nullptr;

    // Page size and scale.
    void CalcPageSize();
    void SetPageExtent(qint32 width, qint32 height);
    void SetScale(qint32 percent);
    void SetMargin(qint32 left, qint32 top, qint32 right, qint32 bottom);
    TRect GetMargin() const { return {LeftMarginMm, TopMarginMm, RightMarginMm, BottomMarginMm}; }

    // Commands: the template's own on the selection, then a repaint.
    void NewTable(int columns, int rows);
    bool CanAddLine() const { return SelectedCells.size() < 2; }
    bool CanInsertLine() const { return !SelectedCells.isEmpty(); }
    bool CanSplitCell() const { return SelectedCells.size() == 1 && !SelectedCells.constFirst()->SlaveCells.isEmpty(); }
    void AddLine();
    void InsertLine();
    void DeleteLine();
    void AddCell();
    void InsertCell();
    void DeleteCell();
    void CombineCells();
    void SplitCell();
    void VSplitCell(int count);
    void SetCellLines(bool left, bool top, bool right, bool bottom, qint32 leftWidth, qint32 topWidth,
                      qint32 rightWidth, qint32 bottomWidth)
    {
        ReportTemplate::SetCellLines(SelectedCells, left, top, right, bottom, leftWidth, topWidth, rightWidth, bottomWidth);
    }
    void SetCellDiagonal(qint32 flags) { ReportTemplate::SetCellDiagonal(SelectedCells, flags); }
    void SetCellFont(const TLogFont &font) { ReportTemplate::SetCellFont(SelectedCells, font); }
    void SetCellTextColor(quint32 color) { ReportTemplate::SetCellTextColor(SelectedCells, color); }
    void SetCellColor(quint32 textColor, quint32 backColor)
    {
        ReportTemplate::SetCellColor(SelectedCells, textColor, backColor);
    }
    void SetCellAlign(qint32 horz, qint32 vert) { ReportTemplate::SetCellAlign(SelectedCells, horz, vert); }
    void SetCellDispFormat(const QString &format) { ReportTemplate::SetCellDispFormat(SelectedCells, format); }
    void SetCellsText(const QString &text) { ReportTemplate::SetCellsText(SelectedCells, text); }
    void ClearTemplate();
    // Cell pictures: a picture file loaded into a cell (false when it cannot be
    // read), the cell's picture, and emptying it.
    bool LoadCellPicture(TReportCell *cell, const QString &fileName);
    QImage GetCellPicture(const TReportCell *cell) const { return cell ? cell->Picture : QImage(); }
    void ClearCellPicture(TReportCell *cell);

    // Selection and in-place editing (points are client pixels).
    TReportCell *CellFromPoint(const QPoint &point) const;
    bool IsCellSelected(const TReportCell *cell) const;
    bool SelectCell(TReportCell *cell);
    bool UnselectCell(TReportCell *cell);
    void ClearSelection();
    void StartCellEdit(TReportCell *cell);
    void EndCellEdit();

    // The stream. A stream that is not a sound template is refused with "格式不正确"
    // and the template stays as it was. A file that cannot be opened or written is
    // refused with a message naming it; a failed save leaves the file as it was.
    bool SaveToStream(QIODevice &stream, qint64 position) const;
    bool LoadFromStream(QIODevice &stream, qint64 position);
    bool SaveToFile(const QString &fileName) const;
    bool LoadFromFile(const QString &fileName);
    QByteArray SaveToBytes() const;
    bool LoadFromBytes(const QByteArray &bytes);

    static TLogFont zeroLogFont() { return TLogFont(); }

signals:
    // Every command and every drag or typed text that changes the template.
    void aboutToChange();
    void templateChanged();
    // The host's mouse events, after the control's own handling.
    void mouseDown(const QPoint &pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void mouseMoved(const QPoint &pos, Qt::KeyboardModifiers modifiers);
    void mouseUp(const QPoint &pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void doubleClicked(const QPoint &pos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void invalidatePage(const TRect &rect) override;
    qint32 visibleBottom() const override;

private:
    enum class Track { None, Select, LineHeight, Column, Swallow };
    // Every change of the template is announced (the one path of commands).
    void changeBegins() override;
    void changeEnds() override;
    QRect pageToClient(const TRect &r) const;
    QPoint clientToPage(const QPoint &p) const;
    void resizeToPage();
    void selectByRect(const QPoint &pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void startBorderDrag(TReportCell *cell, const QPoint &pos);
    void finishColumnDrag(int x);
    void finishHeightDrag(int y);
    // Clears the references to cells the template no longer holds.
    void forgetRemovedCells();
    void editorTextChanged();
    void placeEditor();
    TReportCell *rightNeighbour(const TReportCell *cell) const;

    Track m_track = Track::None;
    TReportCell *m_pressedCell = nullptr;
    TReportCell *m_dragCell = nullptr;
    QList<TReportCell *> m_dragSet;
    int m_dragLower = 0, m_dragUpper = 0, m_dragPos = 0;
    Qt::MouseButton m_pressButton = Qt::NoButton;
    Qt::KeyboardModifiers m_pressModifiers;
};

} // namespace velmora
