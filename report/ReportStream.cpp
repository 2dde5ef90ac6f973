/*
 * Turns a report template or a prepared page into a little-endian byte stream and back. Three
 * stream versions are known: 56 adds a display format to each cell of 55, and 57 adds an optional
 * picture. Writer appends the fields in a fixed order and Reader takes them in the same order, so
 * a change to one side needs the same change on the other. Counts are compared with the bytes left
 * before cells are made, and merged cells are stored as line and cell numbers. A parsed template
 * is handed out only after checkValues and checkMerges accept it; the device overloads add
 * positioning around the byte-array ones.
 */
#include "ReportStream.h"

#include <QBuffer>
#include <QHash>
#include <QIODevice>
#include <QImage>
#include <QtEndian>
#include <cstring>

namespace velmora::ReportStream {

namespace {

// ---- writing ----

class Writer {
public:
    // Appends to the caller's array by reference, so that array must outlive the writer.
    explicit Writer(QByteArray &out) : m_out(out) {}
    void u16(quint16 v)
    {
        char b[2];
        qToLittleEndian<quint16>(v, b);
        m_out.append(b, 2);
    }
    void i32(qint32 v)
    {
        char b[4];
        qToLittleEndian<qint32>(v, b);
        m_out.append(b, 4);
    }
    void u32(quint32 v) { i32(qint32(v)); }
    // One byte, 1 or 0.
    void boolean(bool v) { m_out.append(v ? '\1' : '\0'); }
    void rect(const TRect &r)
    {
        i32(r.left);
        i32(r.top);
        i32(r.right);
        i32(r.bottom);
    }
    // The length in front counts encoded bytes, not characters: two Chinese characters take 2
    // bytes each in GBK, so 4 is written and then 4 bytes. The encoder gets the limit that
    // Reader::string enforces, since a longer text would make the whole stream unreadable.
    void string(const QString &s)
    {
        const QByteArray bytes = ReportTextToGbk(s, kMaxTextBytes);
        i32(qint32(bytes.size()));
        m_out.append(bytes);
    }
    // Writes no length, so the reader has to work it out from the bytes themselves, as bmpLength
    // does for pictures.
    void raw(const QByteArray &b) { m_out.append(b); }
    void font(const TLogFont &f)
    {
        char b[TLogFont::kSize];
        f.write(b);
        m_out.append(b, TLogFont::kSize);
    }

private:
    QByteArray &m_out;
};

// The default of -1, -1 stands for no cell and is written as the owner of a cell that is not
// covered.
struct CellPos {
    qint32 line = -1, cell = -1;
};

// ---- reading ----

class Reader {
public:
    // Walks over the caller's bytes without copying them, so they must stay alive while the reader
    // is used. A failed read moves nothing and yields zero or an empty value.
    explicit Reader(QByteArrayView bytes) : m_p(bytes.data()), m_end(bytes.data() + bytes.size()), m_begin(m_p) {}
    qint64 left() const { return m_end - m_p; }
    qint64 pos() const { return m_p - m_begin; }
    bool ok() const { return m_ok; }
    // Failure is sticky: once a read asked for too much, later ones fail too, even if they would
    // fit. That lets read() take long runs of fields and test ok() once at the end of them.
    bool need(qint64 n)
    {
        if (!m_ok || n < 0 || left() < n)
            m_ok = false;
        return m_ok;
    }
    quint16 u16()
    {
        if (!need(2))
            return 0;
        const quint16 v = qFromLittleEndian<quint16>(m_p);
        m_p += 2;
        return v;
    }
    qint32 i32()
    {
        if (!need(4))
            return 0;
        const qint32 v = qFromLittleEndian<qint32>(m_p);
        m_p += 4;
        return v;
    }
    bool boolean()
    {
        if (!need(1))
            return false;
        // Any byte other than zero counts as true.
        return *m_p++ != 0;
    }
    TRect rect()
    {
        TRect r;
        r.left = i32();
        r.top = i32();
        r.right = i32();
        r.bottom = i32();
        return r;
    }
    // A string of at most kMaxTextBytes; anything else spoils the read.
    QString string()
    {
        // The range test comes before need(), so a negative or huge length never reaches the
        // decoder. Zero is valid and gives an empty string.
        const qint32 n = i32();
        if (n < 0 || n > kMaxTextBytes || !need(n)) {
            m_ok = false;
            return QString();
        }
        const QString s = ReportTextFromGbk(QByteArrayView(m_p, n));
        m_p += n;
        return s;
    }
    TLogFont font()
    {
        if (!need(TLogFont::kSize))
            return TLogFont();
        const TLogFont f = TLogFont::read(m_p);
        m_p += TLogFont::kSize;
        return f;
    }
    // The pointer leads into the reader's own bytes and must be copied if it is to last longer; it
    // is null when fewer than n are left.
    const char *take(qint64 n)
    {
        if (!need(n))
            return nullptr;
        const char *p = m_p;
        m_p += n;
        return p;
    }
    void fail() { m_ok = false; }
    // Gives the current position without consuming anything, so bmpLength can look at a picture's
    // headers before take() claims its bytes.
    const char *here() const { return m_p; }

private:
    const char *m_p;
    const char *m_end;
    const char *m_begin;
    bool m_ok = true;
};

// The length of the BMP file image at the reader's position, from its headers;
// -1 when the headers are not those of a picture this program takes, or disagree
// with each other: one plane, a colour table that fits its bit count and lies
// before the pixels, and a file size that is the length.
qint64 bmpLength(const char *p, qint64 available)
{
    // The 14 bytes of the file header plus the smallest info header of 12 cover the reads up to
    // offset 26 in the first branch below.
    if (available < 14 + 12 || p[0] != 'B' || p[1] != 'M')
        return -1;
    const quint32 fileSize = qFromLittleEndian<quint32>(p + 2);
    const quint32 offBits = qFromLittleEndian<quint32>(p + 10);
    const quint32 infoSize = qFromLittleEndian<quint32>(p + 14);
    qint64 width = 0, height = 0;
    int planes = 0, bitCount = 0;
    quint32 compression = 0, sizeImage = 0, colorsUsed = 0;
    // The old 12-byte header has 16-bit sizes and no compression or colour count, so those stay 0.
    if (infoSize == 12) {
        width = qFromLittleEndian<quint16>(p + 18);
        height = qFromLittleEndian<qint16>(p + 20);
        planes = qFromLittleEndian<quint16>(p + 22);
        bitCount = qFromLittleEndian<quint16>(p + 24);
    } else if (infoSize >= 40 && infoSize <= 124) {
        // The longer headers are read up to offset 50, which the first length test does not cover.
        if (available < 14 + 40)
            return -1;
        width = qFromLittleEndian<qint32>(p + 18);
        height = qFromLittleEndian<qint32>(p + 22);
        planes = qFromLittleEndian<quint16>(p + 26);
        bitCount = qFromLittleEndian<quint16>(p + 28);
        compression = qFromLittleEndian<quint32>(p + 30);
        sizeImage = qFromLittleEndian<quint32>(p + 34);
        colorsUsed = qFromLittleEndian<quint32>(p + 46);
    } else {
        return -1;
    }
    // A negative height marks rows stored from the top down. The value is held in 64 bits, so
    // negating the smallest 32-bit number cannot overflow.
    if (height < 0)
        height = -height;
    // Both sides are bounded before they are multiplied, so the product stays small enough for the
    // pixel limit to mean something.
    if (planes != 1 || width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide
        || width * height > kMaxPicturePixels)
        return -1;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return -1;
    // The colour table: the colours the header names, all that the bit count allows when it names none.
    const qint64 palette = bitCount <= 8 ? (qint64(1) << bitCount) : 256;
    if (colorsUsed > palette)
        return -1;
    // An 8-bit picture naming no colours has a full table of 256, while a 24-bit one has none.
    const qint64 colours = colorsUsed != 0 ? colorsUsed : (bitCount <= 8 ? palette : 0);
    // With compression 3 and a 40-byte header, three 4-byte colour masks follow the header and
    // push the table back.
    const qint64 masks = compression == 3 && infoSize == 40 ? 12 : 0;
    // Table entries take 3 bytes after the 12-byte header and 4 after the longer ones.
    const qint64 table = masks + colours * (infoSize == 12 ? 3 : 4);
    // For an 8-bit picture with a 40-byte header and a full table, the pixels may start no earlier
    // than 14 + 40 + 1024 = 1078 and no later than 1094.
    if (offBits < 14 + infoSize + table || offBits > 14 + infoSize + 4 * 256 + 16)
        return -1;
    // Uncompressed sizes follow from the dimensions: 10 pixels of 24 bits are 240 bits, padded to
    // 32 bytes a row, so 5 rows take 160. Run-length data has no such formula, and the header's
    // own image size is taken.
    qint64 pixels = 0;
    if (compression == 0 || (compression == 3 && (bitCount == 16 || bitCount == 32))) // rows padded to 4 bytes
        pixels = ((width * bitCount + 31) / 32) * 4 * height;
    else if ((compression == 1 && bitCount == 8) || (compression == 2 && bitCount == 4)) // run-length coded
        pixels = sizeImage;
    else
        return -1;
    // Continuing the example, 54 bytes of headers and 160 of pixels must match a stated file size
    // of 214. A run-length picture that states no image size is refused here, as its pixel count
    // is 0.
    const qint64 length = qint64(offBits) + pixels;
    if (pixels <= 0 || length > kMaxPictureBytes || fileSize != length)
        return -1;
    return length;
}

// The one check of the values the layout pass, the grid and the printer compute
// with: every size within a page's reach, every laid-out value, and the widths of
// a line and the heights of all lines added up, where sums cannot overflow; fonts
// a printer can draw. The counts, lengths and references were checked against the
// bytes as they were read.
QString checkValues(const ReportTemplate &tpl)
{
    // Sizes get the limit kMaxGeometry and laid-out places get kMaxPosition; both allow negative
    // values, so fields that must not be negative need a test of their own.
    const auto size = [](qint32 v) { return v >= -kMaxGeometry && v <= kMaxGeometry; };
    const auto position = [](qint32 v) { return v >= -kMaxPosition && v <= kMaxPosition; };
    // Half of it for the totals: the layout adds insets and borders to them.
    constexpr qint64 kMaxTotal = kMaxPosition / 2;
    const auto rect = [&](const TRect &r) {
        return position(r.left) && position(r.top) && position(r.right) && position(r.bottom);
    };
    if (tpl.PageWidth < 1 || tpl.PageWidth > kMaxGeometry || tpl.PageHeight < 1 || tpl.PageHeight > kMaxGeometry)
        return QStringLiteral("the page size is out of range");
    for (qint32 v : {tpl.LeftMarginPx, tpl.TopMarginPx, tpl.RightMarginPx, tpl.BottomMarginPx, tpl.LeftMarginMm,
                     tpl.TopMarginMm, tpl.RightMarginMm, tpl.BottomMarginMm})
        if (!size(v))
            return QStringLiteral("a margin is out of range");
    // The sums are 64-bit and start with the size of the margin, so a negative margin cannot hide
    // part of the total.
    qint64 heights = qAbs(tpl.TopMarginPx);
    for (const TReportLine *line : tpl.Lines) {
        if (!position(line->MinHeight) || !size(line->DragHeight) || !position(line->LineTop) || !rect(line->LineRect))
            return QStringLiteral("a line's height or place is out of range");
        // A line counts with its tallest part, be it its own height or the preset height of one of
        // its cells.
        qint64 widths = qAbs(tpl.LeftMarginPx), tallest = qMax(0, line->LineHeight());
        for (const TReportCell *c : line->Cells) {
            // The width needs the extra test because size() would accept a negative one, which
            // would also shrink the sum of the line.
            if (c->CellWidth < 0 || !size(c->CellWidth) || !size(c->TextInset) || !size(c->PresetHeight)
                || !position(c->HeightNeeded) || !position(c->BlockHeight) || !size(c->LeftLineWidth)
                || !size(c->TopLineWidth) || !size(c->RightLineWidth) || !size(c->BottomLineWidth))
                return QStringLiteral("a cell's size is out of range");
            if (!position(c->CellLeft) || !rect(c->CellRect) || !rect(c->TextRect))
                return QStringLiteral("a cell's place is out of range");
            const TLogFont &f = c->LogFont;
            // Widened before qAbs, since the smallest 32-bit number has no positive counterpart in
            // 32 bits. Heights and widths may be negative, a weight may not.
            if (qAbs(qint64(f.lfHeight)) > kMaxFontPixels || qAbs(qint64(f.lfWidth)) > kMaxFontPixels
                || f.lfWeight < 0 || f.lfWeight > kMaxFontWeight)
                return QStringLiteral("a cell's font is out of range");
            widths += c->CellWidth;
            tallest = qMax<qint64>(tallest, qMax(c->PresetHeight, 0));
        }
        heights += tallest;
        // Tested after each line, so the totals are stopped soon after they pass the limit.
        if (widths > kMaxTotal || heights > kMaxTotal)
            return QStringLiteral("the lines reach beyond any page");
    }
    return QString();
}

// Checks that owners and covered cells name each other and that each block is a rectangle. It
// compares OwnerLine->Index with positions in the list, so read() sets Index to those positions
// before calling it. An empty string means that the merges hold.
QString checkMerges(const ReportTemplate &tpl)
{
    // Where the layout pass will put each cell: edge to edge from the line's start.
    QHash<const TReportCell *, qint64> left;
    for (const TReportLine *line : tpl.Lines) {
        qint64 x = 0;
        for (const TReportCell *c : line->Cells) {
            // Places are added up from the widths; the stored CellLeft is not consulted, since it
            // need not agree with them.
            left.insert(c, x);
            x += c->CellWidth;
        }
    }
    for (int li = 0; li < tpl.Lines.size(); ++li) {
        const TReportLine *line = tpl.Lines.at(li);
        for (const TReportCell *c : line->Cells) {
            if (const TReportCell *owner = c->OwnerCell) {
                // A covered cell may not own itself, be covered by a cell that is covered in turn,
                // or have covered cells of its own, and its owner must list it exactly once.
                if (owner == c || owner->OwnerCell || !c->SlaveCells.isEmpty() || owner->SlaveCells.count(c) != 1)
                    return QStringLiteral("a merged cell does not match its block");
            }
            if (c->SlaveCells.isEmpty())
                continue;
            if (c->OwnerCell)
                return QStringLiteral("a block owner is covered by another block");
            // The covered cells stand in the lines right below the owner, one per
            // line, as wide as the owner and at its place: the block is a rectangle.
            int expect = li + 1;
            for (const TReportCell *s : c->SlaveCells) {
                if (s->OwnerCell != c || !s->SlaveCells.isEmpty() || s->OwnerLine->Index != expect
                    || s->CellWidth != c->CellWidth || left.value(s) != left.value(c))
                    return QStringLiteral("a merged block is not a rectangle");
                ++expect;
            }
        }
    }
    return QString();
}

// A refusal carries the reason and no template.
ReadResult refused(const QString &why)
{
    ReadResult r;
    r.error = why;
    return r;
}

} // namespace

// Serialises the template in the version asked for; fields that the version lacks are left out
// silently. References are written from Index and CellIndex but looked up by list position in
// read(), so the two must agree for merged cells to survive.
QByteArray write(const ReportTemplate &tpl, const WriteOptions &options)
{
    const quint16 version = options.version;
    QByteArray out;
    qint64 cells = 0;
    for (const TReportLine *line : tpl.Lines)
        cells += line->Cells.size();
    // Just an estimate to save regrowing: 59 bytes up to the line count, 36 a line, 260 a cell and
    // 20 at the end, so 10 lines with 50 cells reserve 13439. The cap keeps the conversion to int
    // in range, and longer content still grows the array.
    out.reserve(int(qMin<qint64>(59 + 4 * tpl.Lines.size() + 32 * tpl.Lines.size() + 260 * cells + 20, 1 << 28)));
    // References go to the cells of this template only (a prepared page holds some
    // lines of a report whose blocks may reach lines of other pages).
    QHash<const TReportCell *, CellPos> positions;
    positions.reserve(qsizetype(cells));
    for (int li = 0; li < tpl.Lines.size(); ++li) {
        const TReportLine *line = tpl.Lines.at(li);
        for (const TReportCell *c : line->Cells)
            positions.insert(c, {line->Index, c->CellIndex});
    }
    Writer w(out);
    w.u16(version);
    w.i32(100);
    w.i32(tpl.PageWidth);
    w.i32(tpl.PageHeight);
    w.i32(tpl.LeftMarginPx);
    w.i32(tpl.TopMarginPx);
    w.i32(tpl.RightMarginPx);
    w.i32(tpl.BottomMarginPx);
    w.i32(tpl.LeftMarginMm);
    w.i32(tpl.TopMarginMm);
    w.i32(tpl.RightMarginMm);
    w.i32(tpl.BottomMarginMm);
    w.boolean(tpl.HeaderByte);
    w.i32(tpl.HeaderValueA);
    w.i32(tpl.HeaderValueB);
    // All counts precede the line records, which lets the reader weigh them against the stream's
    // length before it makes a single line.
    w.i32(qint32(tpl.Lines.size()));
    for (const TReportLine *line : tpl.Lines)
        w.i32(qint32(line->Cells.size()));
    for (const TReportLine *line : tpl.Lines) {
        w.i32(line->Index);
        w.i32(line->MinHeight);
        w.i32(line->DragHeight);
        w.i32(line->LineTop);
        w.rect(line->LineRect);
        for (const TReportCell *c : line->Cells) {
            w.i32(c->TextInset);
            w.i32(c->CellIndex);
            w.i32(c->CellLeft);
            w.i32(c->CellWidth);
            w.rect(c->CellRect);
            w.rect(c->TextRect);
            w.i32(c->PresetHeight);
            w.i32(c->HeightNeeded);
            w.i32(c->BlockHeight);
            w.boolean(c->LeftLine);
            w.i32(c->LeftLineWidth);
            w.boolean(c->TopLine);
            w.i32(c->TopLineWidth);
            w.boolean(c->RightLine);
            w.i32(c->RightLineWidth);
            w.boolean(c->BottomLine);
            w.i32(c->BottomLineWidth);
            w.i32(c->Diagonal);
            w.u32(c->TextColor);
            w.u32(c->BackColor);
            w.i32(c->HorzAlign);
            w.i32(c->VertAlign);
            // The callback can put other text into the stream, such as filled-in page numbers,
            // while the template itself stays unchanged.
            w.string(options.cellText ? options.cellText(*c) : c->CellText);
            // Emptied formats are still written, as a length of 0, because the reader expects the
            // field in this version.
            if (version != kVersion55)
                w.string(options.emptyDisplayFormats ? QString() : c->DisplayFormat);
            if (version == kVersion57) {
                // The flag promises that picture bytes follow, so a cell marked as having a
                // picture but holding no bytes is written as having none.
                const bool picture = c->HasPicture && !c->PictureBmp.isEmpty();
                w.boolean(picture);
                if (picture)
                    w.raw(c->PictureBmp);
            }
            w.font(c->LogFont);
            // An owner outside this template is not in the map and yields -1, -1, so the cell is
            // read back as an ordinary one.
            const CellPos owner = c->OwnerCell ? positions.value(c->OwnerCell) : CellPos();
            w.i32(owner.line);
            w.i32(owner.cell);
            // The count comes before the references, so the cells present here are counted first.
            // An owner of three cells whose last one went to the next page writes 2 and then two
            // pairs.
            qint32 slaves = 0;
            for (const TReportCell *s : c->SlaveCells)
                slaves += positions.contains(s) ? 1 : 0;
            w.i32(slaves);
            for (const TReportCell *s : c->SlaveCells) {
                const auto it = positions.constFind(s);
                if (it == positions.constEnd())
                    continue;
                w.i32(it->line);
                w.i32(it->cell);
            }
        }
    }
    // These five values make up the 20 closing bytes that read() adds to its length checks.
    w.i32(tpl.PaperSize);
    w.i32(tpl.PaperOrientation);
    w.i32(tpl.PaperLength);
    w.i32(tpl.PaperWidth);
    w.i32(tpl.FooterStart);
    return out;
}

// Parses one template from the start of the bytes and ignores what follows it. Any failure gives a
// result with a reason and no template, never a partly filled one.
ReadResult read(QByteArrayView bytes)
{
    Reader r(bytes);
    const quint16 version = r.u16();
    if (!r.ok() || (version != kVersion55 && version != kVersion56 && version != kVersion57))
        return refused(QStringLiteral("not a template stream"));
    auto tpl = std::make_unique<ReportTemplate>();
    // A refused stream's cells may refer to each other in ways no template holds:
    // the relation is forgotten before they are freed.
    auto fail = [&tpl](const QString &why) {
        // Applies to cells already linked when the failure was found; the template is freed right
        // after.
        for (TReportCell *c : tpl->allCells()) {
            c->OwnerCell = nullptr;
            c->SlaveCells.clear();
        }
        tpl.reset();
        return refused(why);
    };
    r.i32(); // the scale: always 100
    tpl->PageWidth = r.i32();
    tpl->PageHeight = r.i32();
    tpl->LeftMarginPx = r.i32();
    tpl->TopMarginPx = r.i32();
    tpl->RightMarginPx = r.i32();
    tpl->BottomMarginPx = r.i32();
    tpl->LeftMarginMm = r.i32();
    tpl->TopMarginMm = r.i32();
    tpl->RightMarginMm = r.i32();
    tpl->BottomMarginMm = r.i32();
    tpl->HeaderByte = r.boolean();
    tpl->HeaderValueA = r.i32();
    tpl->HeaderValueB = r.i32();
    const qint32 lineCount = r.i32();
    if (!r.ok())
        return fail(QStringLiteral("the stream ends in its header"));
    // Every count is checked against the bytes that are left before anything is made.
    if (lineCount < 0 || lineCount > kMaxLines || qint64(lineCount) * (4 + 32) + 20 > r.left())
        return fail(QStringLiteral("the line count is out of range"));
    // The smallest size of a cell record: 100 bytes of fixed fields, 4 for the text length, 4 for
    // the format length and 1 for the picture flag where the version has them, then the font, 8
    // for the owner and 4 for the number of covered cells.
    const qint64 minCell = 100 + 4 + (version != kVersion55 ? 4 : 0) + (version == kVersion57 ? 1 : 0)
                           + TLogFont::kSize + 8 + 4;
    QList<qint32> cellCounts(lineCount);
    qint64 totalCells = 0;
    for (qint32 i = 0; i < lineCount; ++i) {
        const qint32 n = r.i32();
        if (n < 0 || n > kMaxCellsPerLine)
            return fail(QStringLiteral("a cell count is out of range"));
        cellCounts[i] = n;
        totalCells += n;
    }
    // Each line needs at least 32 bytes besides its count, so counts that the remaining bytes
    // cannot back are refused before memory is spent on cells.
    if (totalCells > kMaxCells || qint64(lineCount) * 32 + totalCells * minCell + 20 > r.left())
        return fail(QStringLiteral("the cell counts exceed the stream"));

    // The cells' first widths, which their records overwrite (the margins are checked with the other values).
    const qint64 span = qint64(tpl->RightMarginPx) - tpl->LeftMarginPx;
    // Crossed margins give a negative span, which becomes 0; the subtraction is done in 64 bits
    // because the margins are still unchecked.
    const qint32 usable = qint32(qBound(qint64(0), span, qint64(kMaxGeometry)));
    // All lines and cells are made before the first record is read, since an owner's references
    // point to cells in lines further down.
    for (qint32 i = 0; i < lineCount; ++i)
        tpl->appendLine()->CreateCells(0, cellCounts.at(i), usable);

    // Translates a stored reference into a cell by list position; null means that it points
    // outside the template.
    auto cellAt = [&](qint32 line, qint32 cell) -> TReportCell * {
        if (line < 0 || line >= lineCount || cell < 0 || cell >= cellCounts.at(line))
            return nullptr;
        return tpl->Lines.at(line)->Cells.at(cell);
    };

    for (qint32 li = 0; li < lineCount; ++li) {
        TReportLine *line = tpl->Lines.at(li);
        line->Index = r.i32();
        line->MinHeight = r.i32();
        line->DragHeight = r.i32();
        line->LineTop = r.i32();
        line->LineRect = r.rect();
        for (TReportCell *c : std::as_const(line->Cells)) {
            c->TextInset = r.i32();
            c->CellIndex = r.i32();
            c->CellLeft = r.i32();
            c->CellWidth = r.i32();
            c->CellRect = r.rect();
            c->TextRect = r.rect();
            c->PresetHeight = r.i32();
            c->HeightNeeded = r.i32();
            c->BlockHeight = r.i32();
            c->LeftLine = r.boolean();
            c->LeftLineWidth = r.i32();
            c->TopLine = r.boolean();
            c->TopLineWidth = r.i32();
            c->RightLine = r.boolean();
            c->RightLineWidth = r.i32();
            c->BottomLine = r.boolean();
            c->BottomLineWidth = r.i32();
            c->Diagonal = r.i32();
            c->TextColor = quint32(r.i32());
            c->BackColor = quint32(r.i32());
            c->HorzAlign = r.i32();
            c->VertAlign = r.i32();
            c->CellText = r.string();
            if (version != kVersion55)
                c->DisplayFormat = r.string();
            if (version == kVersion57 && r.boolean()) {
                // The record holds no picture length, so it comes from the BMP headers. A length
                // beyond the remaining bytes makes take() return null, which is refused like bad
                // headers.
                const qint64 length = r.ok() ? bmpLength(r.here(), r.left()) : -1;
                const char *p = length > 0 ? r.take(length) : nullptr;
                if (!p)
                    return fail(QStringLiteral("a picture is damaged"));
                // Copies the bytes out of the stream and keeps them beside the decoded image,
                // because write() puts out these bytes and not the image.
                c->PictureBmp = QByteArray(p, length);
                c->Picture = QImage::fromData(c->PictureBmp, "BMP");
                if (c->Picture.isNull())
                    return fail(QStringLiteral("a picture is damaged"));
                c->HasPicture = true;
            }
            c->LogFont = r.font();
            const qint32 ownerLine = r.i32();
            const qint32 ownerCell = r.i32();
            // A negative number in either place means that the cell has no owner.
            if (ownerLine >= 0 && ownerCell >= 0) {
                c->OwnerCell = cellAt(ownerLine, ownerCell);
                if (!c->OwnerCell)
                    return fail(QStringLiteral("an owner reference is out of range"));
            }
            const qint32 slaves = r.i32();
            // Leaving the loop is enough here: the reader stays failed, the closing reads give
            // zeros and the test after them refuses the stream.
            if (!r.ok())
                break;
            // A block covers one cell per line, so it cannot have more of them than there are
            // lines; each reference takes 8 bytes.
            if (slaves < 0 || slaves > lineCount || qint64(slaves) * 8 > r.left())
                return fail(QStringLiteral("a slave count is out of range"));
            for (qint32 k = 0; k < slaves; ++k) {
                const qint32 sl = r.i32();
                const qint32 sc = r.i32();
                TReportCell *s = cellAt(sl, sc);
                if (!s)
                    return fail(QStringLiteral("a slave reference is out of range"));
                c->SlaveCells.append(s);
            }
        }
        if (!r.ok())
            break;
    }
    tpl->PaperSize = r.i32();
    tpl->PaperOrientation = r.i32();
    tpl->PaperLength = r.i32();
    tpl->PaperWidth = r.i32();
    tpl->FooterStart = r.i32();
    // Catches any failed read since the header, including a text length out of range.
    if (!r.ok())
        return fail(QStringLiteral("the stream ends early or holds a bad length"));
    const QString outOfRange = checkValues(*tpl);
    if (!outOfRange.isEmpty())
        return fail(outOfRange);
    // Index and CellIndex are as stored; the merge check needs the list positions.
    QList<qint32> storedIndex;
    // Index is set to the list position for the time of the check, and the stored numbers are put
    // back once it passes. On failure the template is discarded, so nothing needs restoring.
    for (qint32 li = 0; li < lineCount; ++li) {
        storedIndex.append(tpl->Lines.at(li)->Index);
        tpl->Lines.at(li)->Index = li;
    }
    const QString bad = checkMerges(*tpl);
    if (!bad.isEmpty())
        return fail(bad);
    for (qint32 li = 0; li < lineCount; ++li)
        tpl->Lines.at(li)->Index = storedIndex.at(li);
    ReadResult result;
    result.tpl = std::move(tpl);
    // The bytes consumed, which may be fewer than were given; the device overload uses it to find
    // the end of the template.
    result.size = r.pos();
    result.version = version;
    return result;
}

// Overwrites from the given position on and does not shorten the device. A short write counts as
// failure.
bool write(const ReportTemplate &tpl, QIODevice &device, qint64 position, const WriteOptions &options)
{
    if (!device.seek(position))
        return false;
    const QByteArray bytes = write(tpl, options);
    return device.write(bytes) == bytes.size();
}

// Reads to the end of the device, as the template's length is not known beforehand. Afterwards the
// device stands right behind the template, so 1200 bytes read at 500 leave it at 1700; after a
// refusal it is back at the start position.
ReadResult read(QIODevice &device, qint64 position)
{
    if (!device.seek(position))
        return refused(QStringLiteral("the stream cannot be positioned"));
    const QByteArray bytes = device.readAll();
    ReadResult r = read(bytes);
    device.seek(r ? position + r.size : position);
    return r;
}

} // namespace velmora::ReportStream
