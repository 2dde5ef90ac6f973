/*
 * Holds a template as lines of cells, measures and places them, and carries out the editing
 * commands. A cell claims a height from its text, font, width and borders, a line takes the
 * largest claim among its cells, and UpdateLines() stacks the lines from the top margin and
 * invalidates what moved. A merged block is an owner cell with covered cells in the lines below,
 * linked by OwnerCell and SlaveCells; both sides of the link must change together. Lines belong to
 * the template and cells to their line, so a cell has to leave its line's list before it is
 * deleted.
 */
#include "ReportModel.h"

#include "ColorCodec.h"

#include <QBuffer>
#include <QImageWriter>
#include <cmath>
#include <limits>

namespace velmora {

QColor ReportColor(quint32 packed)
{
    if (auto c = ColorFromInteger(qint64(packed)))
        return *c;
    return QColor(bgrColor(packed & 0xFFFFFF));
}

// Rounds half up from zero on: 2.5 gives 3. Below zero it cuts toward zero after the addition, so
// -1.6 gives -1.
static int truncHalf(double v) { return int(std::trunc(v + 0.5)); }

// ---- cell ----

TReportCell::TReportCell() = default;

TReportCell::~TReportCell()
{
    // Whatever still refers to this cell through the merge relation forgets it.
    if (OwnerCell)
        OwnerCell->SlaveCells.removeAll(this);
    for (TReportCell *s : std::as_const(SlaveCells))
        if (s->OwnerCell == this)
            s->OwnerCell = nullptr;
}

// Height comes before rectangle, because UpdateCellRect() places the text by HeightNeeded or
// BlockHeight.
void TReportCell::updateMetrics()
{
    UpdateNeededHeight();
    UpdateCellRect();
}

void TReportCell::SetCellLeft(qint32 value)
{
    if (value == CellLeft)
        return;
    CellLeft = value;
    UpdateCellRect();
}

void TReportCell::SetCellWidth(qint32 value)
{
    if (value == CellWidth)
        return;
    // Widths below 10 are raised to 10. The width decides how the text wraps, so the claim is
    // measured again.
    CellWidth = value <= 10 ? 10 : value;
    updateMetrics();
}

// Name serves as both the field and the setter's suffix. Top and bottom widths enter the height
// claim and TextRect, so a changed border remeasures the cell, while an equal value returns at
// once.
#define VELMORA_BORDER_SETTER(Name, Type)      \
    void TReportCell::Set##Name(Type value)    \
    {                                          \
        if (value == Name)                     \
            return;                            \
        Name = value;                          \
        updateMetrics();                       \
    }
VELMORA_BORDER_SETTER(LeftLine, bool)
VELMORA_BORDER_SETTER(LeftLineWidth, qint32)
VELMORA_BORDER_SETTER(TopLine, bool)
VELMORA_BORDER_SETTER(TopLineWidth, qint32)
VELMORA_BORDER_SETTER(RightLine, bool)
VELMORA_BORDER_SETTER(RightLineWidth, qint32)
VELMORA_BORDER_SETTER(BottomLine, bool)
VELMORA_BORDER_SETTER(BottomLineWidth, qint32)
#undef VELMORA_BORDER_SETTER

void TReportCell::SetCellText(const QString &text)
{
    if (text == CellText)
        return;
    CellText = text;
    UpdateNeededHeight();
}

void TReportCell::SetLogFont(const TLogFont &font)
{
    LogFont = font;
    UpdateNeededHeight();
}

// Keeps the image and its BMP encoding in step. An image with alpha is encoded as RGB32, so the
// bytes carry no transparency although Picture still does; a null image empties both.
void TReportCell::SetPicture(const QImage &image)
{
    Picture = image;
    PictureBmp.clear();
    HasPicture = !image.isNull();
    if (HasPicture) {
        QBuffer buffer(&PictureBmp);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "BMP");
        writer.write(image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_RGB32) : image);
    }
}

// PresetHeight is a floor under the measured claim. A cell without a line claims nothing.
qint32 TReportCell::NeededHeight() const
{
    return OwnerLine ? qMax(HeightNeeded, PresetHeight) : 0;
}

qint32 TReportCell::LineTop() const { return OwnerLine ? OwnerLine->LineTop : 0; }
qint32 TReportCell::LineHeight() const { return OwnerLine ? OwnerLine->LineHeight() : 0; }

// Handles three cases: a covered cell, a plain cell and a block owner. An owner puts the claim of
// its text into BlockHeight rather than HeightNeeded, so the text does not stretch the owner's
// line alone; the last covered cell claims whatever height the block lacks.
void TReportCell::UpdateNeededHeight()
{
    const qint32 bare = TopLineWidth + 18 + BottomLineWidth;
    if (CellWidth <= 2 * TextInset) {
        HeightNeeded = bare;
        return;
    }
    if (OwnerCell) {
        // The bottom cell of a block stretches its line until the block is tall
        // enough for the owner's text.
        HeightNeeded = bare;
        TReportCell *owner = OwnerCell;
        qint32 sum = 0;
        // The siblings go back to their bare claims first. Otherwise a stretch from an earlier
        // pass would count as height already there, and the block could not shrink again.
        for (TReportCell *s : std::as_const(owner->SlaveCells)) {
            s->HeightNeeded = s->TopLineWidth + 18 + s->BottomLineWidth;
            if (s->OwnerLine)
                s->OwnerLine->UpdateLineLayout();
            sum += s->LineHeight();
        }
        // The covered cells run top to bottom: the last one lies lowest. (Their line
        // tops may not be laid out yet; the order always is.)
        TReportCell *lowest = owner->SlaveCells.isEmpty() ? nullptr : owner->SlaveCells.constLast();
        const qint32 have = owner->LineHeight() + sum;
        // With three lines of 20 and a BlockHeight of 100, have is 60, so the last cell claims 20
        // + 40 = 60 and the block comes to 100.
        if (lowest == this && have < owner->BlockHeight)
            HeightNeeded = LineHeight() + (owner->BlockHeight - have);
        return;
    }
    // An empty cell is measured with one character, so it keeps the height of a text line in its
    // own font.
    const QString text = CellText.isEmpty() ? QStringLiteral("汉") : CellText;
    const int h = ReportTextMetrics::height(LogFont, TextWrapWidth(), text, HorzAlign);
    const qint32 claim = (h > 0 ? h : 16) + 2 + TopLineWidth + BottomLineWidth;
    if (SlaveCells.isEmpty()) {
        HeightNeeded = claim;
        return;
    }
    BlockHeight = claim;
    HeightNeeded = bare;
    // The owner's line has to take up the bare claim first, since the covered cells add its height
    // into have.
    if (OwnerLine)
        OwnerLine->UpdateLineLayout();
    // Order matters: each covered cell resets its siblings, so the last one has to run last or its
    // stretch would be wiped out.
    for (TReportCell *s : std::as_const(SlaveCells))
        s->UpdateNeededHeight();
}

// For an owner the rectangle spans its own line and the covered lines, so the line heights must be
// settled before this is called.
void TReportCell::UpdateCellRect()
{
    const qint32 top = LineTop();
    qint32 total = LineHeight();
    qint32 needed = HeightNeeded;
    int rightInset = TextInset + 1;
    if (!SlaveCells.isEmpty()) {
        for (const TReportCell *s : std::as_const(SlaveCells))
            total += s->LineHeight();
        needed = BlockHeight;
        rightInset = TextInset;
    }
    CellRect = {CellLeft, top, CellLeft + CellWidth, top + total};
    TextRect.left = CellRect.left + TextInset + 1;
    TextRect.right = CellRect.right - rightInset;
    TextRect.top = CellRect.top + TopLineWidth + 1;
    TextRect.bottom = CellRect.top + needed - 1 - BottomLineWidth;
    // With 60 available and 20 needed, the text moves down by 20 when centred and by 40 at the
    // bottom.
    qint32 shift = 0;
    if (VertAlign == 1)
        shift = truncHalf((total - needed) / 2.0);
    else if (VertAlign == 2)
        shift = total - needed;
    TextRect.top += shift;
    TextRect.bottom += shift;
}

// Takes cell into this block and joins its text to the owner's, leaving the covered cell empty.
// Blocks stay one level deep, so whatever cell covered itself moves over to this owner. Null, the
// owner itself and a cell already in the block are ignored. A cell covered by another block has to
// be removed there first, as that owner's list is not updated here.
void TReportCell::AddSlaveCell(TReportCell *cell)
{
    if (!cell || cell == this || SlaveCells.contains(cell))
        return;
    cell->OwnerCell = this;
    SetCellText(CellText + cell->CellText);
    cell->SetCellText(QString());
    SlaveCells.append(cell);
    const QList<TReportCell *> moved = cell->SlaveCells;
    cell->ReleaseSlaveCells();
    for (TReportCell *c : moved) {
        SlaveCells.append(c);
        c->OwnerCell = this;
    }
}

// OwnerCell is cleared before measuring, so each cell is measured as a plain one. The owner's own
// claim is left to UpdateLines().
void TReportCell::ReleaseSlaveCells()
{
    const QList<TReportCell *> slaves = SlaveCells;
    for (TReportCell *s : slaves) {
        s->OwnerCell = nullptr;
        s->UpdateNeededHeight();
    }
    SlaveCells.clear();
}

void TReportCell::RemoveSlaveCell(TReportCell *cell)
{
    if (SlaveCells.removeAll(cell) > 0)
        cell->OwnerCell = nullptr;
}

// Copies geometry and look, but not text, picture or OwnerLine; the caller sets the line. The copy
// of an owner is a plain cell, while the copy of a covered cell joins the same block, which
// changes the owner although source is const.
void TReportCell::CopyCellFormat(const TReportCell *source, bool keepPosition)
{
    TextInset = source->TextInset;
    CellIndex = source->CellIndex;
    CellLeft = source->CellLeft;
    CellWidth = source->CellWidth;
    PresetHeight = source->PresetHeight;
    HeightNeeded = source->HeightNeeded;
    LeftLine = source->LeftLine;
    LeftLineWidth = source->LeftLineWidth;
    TopLine = source->TopLine;
    TopLineWidth = source->TopLineWidth;
    RightLine = source->RightLine;
    RightLineWidth = source->RightLineWidth;
    BottomLine = source->BottomLine;
    BottomLineWidth = source->BottomLineWidth;
    Diagonal = source->Diagonal;
    TextColor = source->TextColor;
    BackColor = source->BackColor;
    HorzAlign = source->HorzAlign;
    VertAlign = source->VertAlign;
    LogFont = source->LogFont;
    CellRect = TRect();
    TextRect = TRect();
    if (TReportCell *owner = source->OwnerCell) {
        // keepPosition puts the copy just before source, as a line inserted above needs; otherwise
        // it goes to the end, as for a line added below. SlaveCells must run top to bottom because
        // UpdateNeededHeight() stretches the last entry.
        if (keepPosition) {
            const qsizetype at = owner->SlaveCells.indexOf(const_cast<TReportCell *>(source));
            owner->SlaveCells.insert(at < 0 ? owner->SlaveCells.size() : at, this);
            OwnerCell = owner;
        } else {
            owner->AddSlaveCell(this);
        }
    }
}

// ---- line ----

TReportLine::~TReportLine()
{
    while (!Cells.isEmpty())
        delete Cells.takeLast();
}

void TReportLine::SetLineTop(qint32 value)
{
    if (value == LineTop)
        return;
    LineTop = value;
    for (TReportCell *c : std::as_const(Cells))
        c->UpdateCellRect();
}

// Expects an empty line. The rounding remainder is not handed out: 700 over 3 gives cells of 233,
// 699 in all, and 500 over 3 gives cells of 167, 501 in all. Widths are written directly, without
// measuring, which NewTable() does afterwards.
void TReportLine::CreateCells(qint32 left, int count, qint32 totalWidth)
{
    if (count <= 0)
        return;
    const qint32 width = truncHalf(double(totalWidth) / count);
    for (int i = 0; i < count; ++i) {
        auto *cell = new TReportCell;
        cell->CellWidth = width;
        cell->CellLeft = left + i * width;
        cell->CellIndex = i;
        cell->OwnerLine = this;
        Cells.append(cell);
    }
}

void TReportLine::CopyLine(const TReportLine *source, bool keepPosition)
{
    if (!source)
        return;
    DragHeight = 0;
    MinHeight = 20;
    OwnerControl = source->OwnerControl;
    for (const TReportCell *from : source->Cells) {
        auto *cell = new TReportCell;
        cell->OwnerLine = this;
        Cells.append(cell);
        cell->CopyCellFormat(from, keepPosition);
    }
}

// Takes the tallest claim as MinHeight and packs the cells without gaps from the left margin, so a
// changed width pushes the cells to its right. An empty line gets 0.
void TReportLine::UpdateLineLayout()
{
    MinHeight = 0;
    for (int i = 0; i < Cells.size(); ++i) {
        TReportCell *c = Cells.at(i);
        MinHeight = qMax(MinHeight, c->NeededHeight());
        c->CellIndex = i;
        if (i == 0) {
            if (OwnerControl)
                c->SetCellLeft(OwnerControl->LeftMarginPx);
        } else {
            const TReportCell *prev = Cells.at(i - 1);
            c->SetCellLeft(prev->CellLeft + prev->CellWidth);
        }
    }
}

// Refreshes the cell rectangles as well, so LineTop and the heights have to be settled before. The
// result stays in LineRect, which UpdateLines() compares on its next pass.
void TReportLine::CalcLineRect(TRect &rect)
{
    qint32 widths = 0;
    for (int i = 0; i < Cells.size(); ++i) {
        TReportCell *c = Cells.at(i);
        c->CellIndex = i;
        c->UpdateCellRect();
        widths += c->CellWidth;
    }
    rect.left = Cells.isEmpty() ? 0 : Cells.constFirst()->CellLeft;
    rect.top = LineTop;
    rect.bottom = LineTop + LineHeight();
    rect.right = rect.left + widths;
    LineRect = rect;
}

TRect TReportLine::CalcLineRect()
{
    TRect r;
    CalcLineRect(r);
    return r;
}

void TReportLine::takeCell(TReportCell *cell)
{
    Cells.removeAll(cell);
}

// ---- template ----

ReportTemplate::ReportTemplate()
{
    const int dpi = ReportScreenDpiX();
    auto px = [dpi](int mm) { return truncHalf(mm * double(dpi) / 25.0); };
    LeftMarginPx = px(LeftMarginMm);
    RightMarginPx = px(RightMarginMm);
    TopMarginPx = px(TopMarginMm);
    BottomMarginPx = px(BottomMarginMm);
}

ReportTemplate::~ReportTemplate() { ClearLines(); }

void ReportTemplate::ClearLines()
{
    while (!Lines.isEmpty())
        delete Lines.takeLast();
}

// Moves the lines instead of copying them: pointers to the other template's cells stay valid and
// now belong here, while this template's old cells are deleted. Nothing is laid out or announced
// here.
void ReportTemplate::TakeTemplate(ReportTemplate &other)
{
    if (&other == this)
        return;
    ClearLines();
    Lines = std::move(other.Lines);
    other.Lines.clear();
    // Lines read the left margin through OwnerControl, which must not go on pointing at the
    // emptied template.
    for (TReportLine *line : std::as_const(Lines))
        line->OwnerControl = this;
    PageWidth = other.PageWidth;
    PageHeight = other.PageHeight;
    LeftMarginPx = other.LeftMarginPx;
    RightMarginPx = other.RightMarginPx;
    TopMarginPx = other.TopMarginPx;
    BottomMarginPx = other.BottomMarginPx;
    LeftMarginMm = other.LeftMarginMm;
    RightMarginMm = other.RightMarginMm;
    TopMarginMm = other.TopMarginMm;
    BottomMarginMm = other.BottomMarginMm;
    FooterStart = other.FooterStart;
    HeaderByte = other.HeaderByte;
    HeaderValueA = other.HeaderValueA;
    HeaderValueB = other.HeaderValueB;
    PaperSize = other.PaperSize;
    PaperOrientation = other.PaperOrientation;
    PaperLength = other.PaperLength;
    PaperWidth = other.PaperWidth;
}

QList<TReportCell *> ReportTemplate::allCells() const
{
    QList<TReportCell *> cells;
    for (const TReportLine *line : Lines)
        cells += line->Cells;
    return cells;
}

bool ReportTemplate::containsCell(const TReportCell *cell) const
{
    if (!cell)
        return false;
    for (const TReportLine *line : Lines)
        if (line->Cells.contains(cell))
            return true;
    return false;
}

TReportLine *ReportTemplate::appendLine()
{
    auto *line = new TReportLine;
    line->OwnerControl = this;
    line->Index = int(Lines.size());
    Lines.append(line);
    return line;
}

// The passes build on each other: plain claims, block stretches, line heights, then tops from the
// first line down. Heights must be final before rectangles, because an owner's rectangle adds up
// the lines it covers.
void ReportTemplate::UpdateLines()
{
    // Every claim is measured anew from the cell's own values, so that the pass
    // gives the same layout whatever the computed fields held before (a template
    // just read, or one changed by any number of commands).
    for (TReportLine *line : std::as_const(Lines))
        for (TReportCell *c : std::as_const(line->Cells)) {
            if (c->OwnerCell)
                c->HeightNeeded = c->TopLineWidth + 18 + c->BottomLineWidth;
            else if (c->SlaveCells.isEmpty())
                c->UpdateNeededHeight();
        }
    // An owner lays out again the lines it reads, so a block sharing a line with an earlier block
    // sees that one's stretch.
    for (TReportLine *line : std::as_const(Lines))
        for (TReportCell *c : std::as_const(line->Cells))
            if (!c->SlaveCells.isEmpty())
                c->UpdateNeededHeight();
    // Brings the stretches into MinHeight, since the last covered cell sets its claim after its
    // line was laid out.
    for (TReportLine *line : std::as_const(Lines))
        line->UpdateLineLayout();
    for (int i = 0; i < Lines.size(); ++i) {
        TReportLine *line = Lines.at(i);
        line->Index = i;
        if (i == 0)
            line->SetLineTop(TopMarginPx);
        else {
            const TReportLine *prev = Lines.at(i - 1);
            line->SetLineTop(prev->LineTop + prev->LineHeight());
        }
        const TRect old = line->LineRect;
        TRect now;
        line->CalcLineRect(now);
        if (old.left == now.left && old.top == now.top && old.right == now.right
            && (old.bottom == now.bottom || now.top > visibleBottom()))
            continue;
        // The owner's rectangle reaches into this line from a higher one, so the whole block is
        // invalidated.
        for (const TReportCell *c : std::as_const(line->Cells))
            if (c->OwnerCell)
                invalidatePage(c->OwnerCell->CellRect);
        invalidatePage(old.adjusted(0, 0, 1, 1));
        invalidatePage(now.adjusted(0, 0, 1, 1));
    }
}

// ---- editing commands ----

void ReportTemplate::SetMargin(qint32 left, qint32 top, qint32 right, qint32 bottom)
{
    if (left == LeftMarginMm && top == TopMarginMm && right == RightMarginMm && bottom == BottomMarginMm)
        return;
    change([&] {
        LeftMarginMm = left;
        TopMarginMm = top;
        RightMarginMm = right;
        BottomMarginMm = bottom;
        // 20 mm becomes 72 pixels across (72.19) and 70 pixels down (69.83).
        LeftMarginPx = int(std::nearbyint(left * 758.0 / 210.0));
        TopMarginPx = int(std::nearbyint(top * 1037.0 / 297.0));
        RightMarginPx = int(std::nearbyint(right * 758.0 / 210.0));
        BottomMarginPx = int(std::nearbyint(bottom * 1037.0 / 297.0));
        UpdateLines();
    });
}

// Works only on an empty template. The first line is built and measured, then AddLine() repeats it
// rows - 1 times, so the lines share its columns.
void ReportTemplate::NewTable(int columns, int rows)
{
    if (!Lines.isEmpty() || columns < 1 || rows < 1)
        return;
    change([&] {
        TReportLine *line = appendLine();
        line->LineTop = TopMarginPx;
        line->CreateCells(LeftMarginPx, columns, PageWidth - LeftMarginPx - RightMarginPx);
        for (TReportCell *c : std::as_const(line->Cells))
            c->UpdateNeededHeight();
        for (int i = 1; i < rows; ++i)
            AddLine();
        UpdateLines();
    });
}

// The last line is the pattern. Where it holds a covered cell the copy joins that block, which
// grows by one line.
void ReportTemplate::AddLine()
{
    if (Lines.isEmpty())
        return;
    change([&] {
        TReportLine *last = Lines.constLast();
        auto *line = new TReportLine;
        line->CopyLine(last, false);
        line->OwnerControl = this;
        line->LineTop = last->LineTop + last->LineHeight();
        line->Index = int(Lines.size());
        Lines.append(line);
        UpdateLines();
    });
}

// The new line goes above at. Inside a block the copies of covered cells join it ahead of their
// sources, so the block grows taller; above a block's top line the copy of the owner is a plain
// cell. A line that is not in this template changes nothing.
void ReportTemplate::InsertLine(TReportLine *at)
{
    change([&] {
        const qsizetype index = Lines.indexOf(at);
        if (index < 0)
            return;
        auto *line = new TReportLine;
        line->CopyLine(at, true);
        line->OwnerControl = this;
        Lines.insert(index, line);
        UpdateLines();
    });
}

void ReportTemplate::DeleteLines(const QList<TReportCell *> &cells)
{
    if (cells.isEmpty())
        return;
    change([&] {
        QList<TReportLine *> doomed;
        for (const TReportCell *c : cells)
            if (c->OwnerLine && !doomed.contains(c->OwnerLine))
                doomed.append(c->OwnerLine);
        // Bottom up, so that removeAt() does not shift the lines still to be visited.
        for (qsizetype i = Lines.size() - 1; i >= 0; --i) {
            TReportLine *line = Lines.at(i);
            if (!doomed.contains(line))
                continue;
            invalidatePage(line->LineRect.adjusted(0, 0, 1, 1));
            // Blocks are unlinked before the delete: losing a covered cell shortens its block,
            // while losing the owner turns the remaining covered cells into plain ones.
            for (TReportCell *c : std::as_const(line->Cells)) {
                if (c->OwnerCell)
                    c->OwnerCell->RemoveSlaveCell(c);
                if (!c->SlaveCells.isEmpty())
                    c->ReleaseSlaveCells();
            }
            Lines.removeAt(i);
            delete line;
        }
        UpdateLines();
    });
}

// The new cell goes to the end of the line, not next to beside, and takes its format from the last
// cell.
void ReportTemplate::AddCell(TReportCell *beside)
{
    change([&] {
        TReportLine *line = beside->OwnerLine;
        if (!line || line->Cells.isEmpty())
            return;
        TReportCell *last = line->Cells.constLast();
        auto *cell = new TReportCell;
        cell->OwnerLine = line;
        cell->CopyCellFormat(last, false);
        // A cell added beside a merged block is a plain cell of its own line: a block
        // holds one cell per line.
        if (cell->OwnerCell)
            cell->OwnerCell->RemoveSlaveCell(cell);
        cell->CellLeft = last->CellLeft + last->CellWidth;
        line->Cells.append(cell);
        // The copied claim may include a block's stretch, so it is measured again now that the
        // cell is plain.
        cell->UpdateNeededHeight();
        UpdateLines();
    });
}

// The cell given must belong to a line. The copy takes its place, and UpdateLines() shifts it and
// the cells after it to the right.
void ReportTemplate::InsertCell(TReportCell *before)
{
    change([&] {
        TReportLine *line = before->OwnerLine;
        auto *cell = new TReportCell;
        cell->OwnerLine = line;
        cell->CopyCellFormat(before, false);
        if (cell->OwnerCell)
            cell->OwnerCell->RemoveSlaveCell(cell);
        line->Cells.insert(line->Cells.indexOf(before), cell);
        cell->UpdateNeededHeight();
        UpdateLines();
    });
}

// Deleting an owner deletes its covered cells as well, and lines left without cells go too.
// Pointers in the caller's list are dead afterwards.
void ReportTemplate::DeleteCells(const QList<TReportCell *> &cells)
{
    if (cells.isEmpty())
        return;
    change([&] {
        for (qsizetype i = cells.size() - 1; i >= 0; --i) {
            TReportCell *cell = cells.at(i);
            // Works from a copy with the links cut on both sides, so the destructors do not edit a
            // list that is being walked.
            const QList<TReportCell *> slaves = cell->SlaveCells;
            cell->SlaveCells.clear();
            for (TReportCell *s : slaves) {
                s->OwnerCell = nullptr;
                if (s->OwnerLine)
                    s->OwnerLine->takeCell(s);
                delete s;
            }
            if (cell->OwnerLine)
                cell->OwnerLine->takeCell(cell);
            delete cell;
        }
        for (qsizetype i = Lines.size() - 1; i >= 0; --i)
            if (Lines.at(i)->Cells.isEmpty())
                delete Lines.takeAt(i);
        UpdateLines();
    });
}

// The cells a combine merges (the given ones and what their blocks cover) and
// the lines that hold some; no lines when they do not make one rectangle.
struct ReportTemplate::CombinePlan {
    QList<TReportCell *> merge;
    QList<TReportLine *> lines;
};

ReportTemplate::CombinePlan ReportTemplate::planCombine(const QList<TReportCell *> &cells) const
{
    CombinePlan plan;
    if (cells.size() < 2)
        return plan;
    QList<TReportCell *> &merge = plan.merge;
    for (TReportCell *c : cells) {
        if (!merge.contains(c))
            merge.append(c);
        for (TReportCell *s : std::as_const(c->SlaveCells))
            if (!merge.contains(s))
                merge.append(s);
    }
    QList<TReportLine *> lines;
    QList<TRect> extents;
    for (TReportLine *line : std::as_const(Lines)) {
        TRect e{65535, 0, 0, 0};
        bool any = false;
        for (const TReportCell *c : std::as_const(line->Cells))
            if (merge.contains(c)) {
                any = true;
                e.left = qMin(e.left, c->CellLeft);
                e.right = qMax(e.right, c->CellLeft + c->CellWidth);
            }
        if (any) {
            lines.append(line);
            extents.append(e);
        }
    }
    if (lines.isEmpty())
        return plan;
    for (const TRect &e : std::as_const(extents))
        if (e.left != extents.constFirst().left || e.right != extents.constFirst().right)
            return plan;
    // A block is a rectangle: its lines follow each other and no cell inside its
    // extent stays out of it.
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (lines.at(i)->Index != lines.at(i - 1)->Index + 1 || Lines.indexOf(lines.at(i)) != Lines.indexOf(lines.at(i - 1)) + 1)
            return plan;
    // Equal edges can still hide a gap: with 0-100 and 200-300 chosen, a cell at 100-200 lies
    // inside the extent, and the merge is refused.
    for (qsizetype i = 0; i < lines.size(); ++i)
        for (const TReportCell *c : std::as_const(lines.at(i)->Cells))
            if (c->CellLeft >= extents.at(i).left && c->CellLeft + c->CellWidth <= extents.at(i).right && !merge.contains(c))
                return plan;
    plan.lines = lines;
    return plan;
}

bool ReportTemplate::CanCombineCells(const QList<TReportCell *> &cells) const
{
    return !planCombine(cells).lines.isEmpty();
}

// First each line shrinks to its leftmost chosen cell, widened by the others, so 100, 50 and 50
// leave one cell of 200; then the top one covers those below. Text of cells merged sideways is
// dropped with them, while text from the lower lines is joined to the owner's. Within a single
// line the result is a plain wide cell. Returns null when refused. Cells in the caller's list may
// be deleted, so go on with the returned owner.
TReportCell *ReportTemplate::CombineCells(const QList<TReportCell *> &cells)
{
    CombinePlan plan = planCombine(cells);
    if (plan.lines.isEmpty())
        return nullptr;
    TReportCell *owner = nullptr;
    change([&] {
        QList<TReportCell *> staying;
        for (TReportLine *line : std::as_const(plan.lines)) {
            TReportCell *keep = nullptr;
            for (TReportCell *c : std::as_const(line->Cells))
                if (plan.merge.contains(c) && (!keep || c->CellLeft < keep->CellLeft))
                    keep = c;
            const QList<TReportCell *> lineCells = line->Cells;
            for (TReportCell *c : lineCells) {
                if (c == keep || !plan.merge.contains(c))
                    continue;
                keep->SetCellWidth(keep->CellWidth + c->CellWidth);
                line->takeCell(c);
                plan.merge.removeAll(c);
                delete c;
            }
            staying.append(keep);
        }
        owner = staying.constFirst();
        for (qsizetype i = 1; i < staying.size(); ++i)
            owner->AddSlaveCell(staying.at(i));
        UpdateLines();
        invalidatePage(owner->CellRect.adjusted(0, 0, 1, 1));
    });
    return owner;
}

// Undoes the covering only: each line keeps one cell of the block's width, and the joined text
// stays with the owner.
void ReportTemplate::SplitCell(TReportCell *owner)
{
    if (!owner || owner->SlaveCells.isEmpty())
        return;
    change([&] {
        for (const TReportCell *s : std::as_const(owner->SlaveCells))
            invalidatePage(s->CellRect.adjusted(0, 0, 1, 1));
        owner->ReleaseSlaveCells();
        UpdateLines();
    });
}

void ReportTemplate::VSplitCell(TReportCell *cell, int count)
{
    invalidatePage(cell->CellRect.adjusted(0, 0, 1, 1));
    const int w = cell->CellRect.width();
    // Caps the count at about one part per 12 pixels: a width of 30 allows at most 3.
    const int parts = qMin(count, truncHalf(w / 12.0));
    if (parts < 1)
        return;
    change([&] {
        // The remainder goes to the part made last. As each part is inserted directly after cell,
        // that one ends up second: 100 in 3 gives 33, 34, 33.
        const int pw = w / parts;
        const int rest = w % parts;
        cell->SetCellWidth(pw);
        for (TReportCell *s : std::as_const(cell->SlaveCells))
            s->SetCellWidth(pw);
        auto insertAfter = [](TReportCell *after, TReportCell *c) {
            TReportLine *line = after->OwnerLine;
            c->OwnerLine = line;
            line->Cells.insert(line->Cells.indexOf(after) + 1, c);
        };
        for (int k = 1; k < parts; ++k) {
            auto *part = new TReportCell;
            part->OwnerLine = cell->OwnerLine;
            part->CopyCellFormat(cell, false);
            if (k == parts - 1)
                part->SetCellWidth(pw + rest);
            insertAfter(cell, part);
            part->UpdateNeededHeight();
            // The covered lines are split in the same order, so the columns line up, and each part
            // becomes a block of its own with SlaveCells running top to bottom.
            for (TReportCell *s : std::as_const(cell->SlaveCells)) {
                auto *covered = new TReportCell;
                covered->OwnerLine = s->OwnerLine;
                covered->CopyCellFormat(part, false);
                insertAfter(s, covered);
                part->AddSlaveCell(covered);
            }
        }
        UpdateLines();
    });
}

// Shared frame of the formatting commands: perCell runs for each cell, then UpdateLines() at most
// once for the whole list. Pass layout as true when the value can alter a height. An empty list
// returns before change().
template <typename F> void ReportTemplate::changeCells(const QList<TReportCell *> &cells, F &&perCell, bool layout)
{
    if (cells.isEmpty())
        return;
    change([&] {
        for (TReportCell *c : cells)
            perCell(c);
        if (layout)
            UpdateLines();
    });
}

void ReportTemplate::SetCellLines(const QList<TReportCell *> &cells, bool left, bool top, bool right, bool bottom,
                                  qint32 leftWidth, qint32 topWidth, qint32 rightWidth, qint32 bottomWidth)
{
    changeCells(
        cells,
        [&](TReportCell *c) {
            c->SetLeftLine(left);
            c->SetLeftLineWidth(leftWidth);
            c->SetTopLine(top);
            c->SetTopLineWidth(topWidth);
            c->SetRightLine(right);
            c->SetRightLineWidth(rightWidth);
            c->SetBottomLine(bottom);
            c->SetBottomLineWidth(bottomWidth);
            invalidatePage(c->CellRect.adjusted(-1, -1, 1, 1));
        },
        true);
}

// The diagonal does not enter the height claim, so repainting is enough and the layout pass is
// left out.
void ReportTemplate::SetCellDiagonal(const QList<TReportCell *> &cells, qint32 flags)
{
    changeCells(
        cells,
        [&](TReportCell *c) {
            c->Diagonal = flags;
            invalidatePage(c->CellRect);
        },
        false);
}

void ReportTemplate::SetCellFont(const QList<TReportCell *> &cells, const TLogFont &font)
{
    changeCells(
        cells,
        [&](TReportCell *c) {
            c->SetLogFont(font);
            invalidatePage(c->CellRect.adjusted(-1, -1, 1, 1));
        },
        true);
}

void ReportTemplate::SetCellTextColor(const QList<TReportCell *> &cells, quint32 color)
{
    changeCells(
        cells,
        [&](TReportCell *c) {
            c->SetTextColor(color);
            invalidatePage(c->CellRect);
        },
        false);
}

void ReportTemplate::SetCellColor(const QList<TReportCell *> &cells, quint32 textColor, quint32 backColor)
{
    if (cells.isEmpty())
        return;
    change([&] {
        changeCells(cells, [&](TReportCell *c) { c->SetBackColor(backColor); }, false);
        SetCellTextColor(cells, textColor);
    });
}

void ReportTemplate::SetCellAlign(const QList<TReportCell *> &cells, qint32 horz, qint32 vert)
{
    changeCells(
        cells,
        [&](TReportCell *c) {
            // Horizontal alignment is passed to the text measurement, so the claim is measured
            // again; vertical alignment only shifts TextRect, which the layout pass refreshes.
            c->HorzAlign = horz;
            c->VertAlign = vert;
            c->UpdateNeededHeight();
            invalidatePage(c->CellRect);
        },
        true);
}

void ReportTemplate::SetCellDispFormat(const QList<TReportCell *> &cells, const QString &format)
{
    changeCells(cells, [&](TReportCell *c) { c->SetDisplayFormat(format); }, false);
}

void ReportTemplate::SetCellsText(const QList<TReportCell *> &cells, const QString &text)
{
    changeCells(cells, [&](TReportCell *c) { c->SetCellText(text); }, false);
}

} // namespace velmora
