/*
 * Saves a small template, finds where its records lie in the bytes, and derives from it a list of
 * named streams that are cut short or carry wrong numbers. cellOffsets walks the stream from its
 * line count to every cell record, and ownerRefOffset goes on from there to the block references;
 * damagedStreams adds fixed distances to those starts and overwrites integers in fresh copies.
 * Because the distances are plain numbers, checks on the cell count, the picture mark, an owner
 * reference and the picture's bit depth abort the run once the layout moves, since a patch would
 * then hit another field than its name says.
 */
#pragma once
// Template streams that are not sound templates, each with what is wrong with it:
// a small sound template patched field by field. The stream test refuses every one
// of them; the fuzz test mutates them further.
#include "ReportFixture.h"

#include <QtEndian>

namespace velmora::test {

inline void putInt(QByteArray &bytes, qsizetype at, qint32 v)
{
    qToLittleEndian<qint32>(v, bytes.data() + at);
}

// Offsets in a stream written by this program: the start of every cell record.
inline QList<qsizetype> cellOffsets(const QByteArray &b, quint16 version)
{
    // The counts and lengths read here steer the walk, so the stream must be whole, not a damaged
    // one. For three lines the counts end at 59 + 12 = 71, the first line record takes 32 bytes,
    // and the first cell starts at 103.
    QList<qsizetype> offsets;
    const qint32 lines = qFromLittleEndian<qint32>(b.constData() + 55);
    QList<qint32> counts;
    for (int i = 0; i < lines; ++i)
        counts.append(qFromLittleEndian<qint32>(b.constData() + 59 + 4 * i));
    qsizetype p = 59 + 4 * lines;
    // A string is a four-byte length and then that many bytes; the walk steps over both.
    auto str = [&] { p += 4 + qFromLittleEndian<qint32>(b.constData() + p); };
    for (int l = 0; l < lines; ++l) {
        p += 32;
        for (int c = 0; c < counts.at(l); ++c) {
            offsets.append(p);
            p += 100;
            str();
            // Version 55 records hold one string, the others two; only version 57 adds the picture
            // flag.
            if (version != ReportStream::kVersion55)
                str();
            if (version == ReportStream::kVersion57) {
                const bool pic = b.at(p++) != 0;
                if (pic)
                    p += qFromLittleEndian<quint32>(b.constData() + p + 2); // the BMP's own file size
            }
            // The font's 60 bytes and the owner's line and cell, then a count of covered cells
            // with eight bytes for each.
            p += 60 + 8;
            p += 4 + 8 * qFromLittleEndian<qint32>(b.constData() + p);
        }
    }
    return offsets;
}

// Offset of the owner reference of the cell record at `cell`.
inline qsizetype ownerRefOffset(const QByteArray &b, qsizetype cell)
{
    // Assumes version 57: two strings and a picture flag after the 100 fixed bytes. From the
    // result, the owner's line is at 0, its cell at 4, the slave count at 8 and the first slave at
    // 12.
    qsizetype p = cell + 100;
    p += 4 + qFromLittleEndian<qint32>(b.constData() + p);
    p += 4 + qFromLittleEndian<qint32>(b.constData() + p);
    if (b.at(p++) != 0)
        p += qFromLittleEndian<quint32>(b.constData() + p + 2);
    return p + 60;
}

// A small template: a 2 x 2 block, a picture and a display format.
inline QByteArray smallTemplate()
{
    TReportControl c;
    c.NewTable(3, 3);
    // Merging down one column keeps all nine cell records, so the record of cell (l, c) is number
    // 3 * l + c; the covered cell (1,0) is number 3.
    selectOnly(c, {{0, 0}, {1, 0}});
    c.CombineCells();
    cellAt(c, 0, 0)->SetCellText(QStringLiteral("合并"));
    QImage pic(6, 4, QImage::Format_RGB32);
    pic.fill(Qt::red);
    cellAt(c, 2, 2)->SetPicture(pic);
    cellAt(c, 2, 1)->SetDisplayFormat(QStringLiteral("0.00"));
    c.UpdateLines();
    return c.SaveToBytes();
}

struct DamagedStream {
    QString name;
    QByteArray bytes;
};

inline QList<DamagedStream> damagedStreams()
{
    QList<DamagedStream> out;
    auto add = [&](const char *name, const QByteArray &bytes) { out.append({QString::fromUtf8(name), bytes}); };
    // The offsets below are those of the small template as this program writes it.
    auto check = [](bool sound) {
        if (!sound)
            qFatal("the small template no longer has the layout the damaged streams are made from");
    };
    const QByteArray good = smallTemplate();
    const QList<qsizetype> cells = cellOffsets(good, ReportStream::kVersion57);
    check(cells.size() == 9);
    auto patched = [&](qsizetype at, qint32 v) {
        QByteArray b = good;
        putInt(b, at, v);
        return b;
    };
    QByteArray magic = good;
    magic[0] = char(0x54);
    add("magic AA54", magic);
    add("empty", QByteArray());
    add("one byte", good.left(1));
    add("line count huge", patched(55, 0x7FFFFFFF));
    add("line count negative", patched(55, -1));
    add("line count one more", patched(55, 4));
    add("cell count huge", patched(59, 0x7FFFFFF));
    add("cell count one more", patched(59, 4));
    add("cell count negative", patched(59 + 8, -3));
    add("text length huge", patched(cells.at(0) + 100, 0x7FFFFFFF));
    // With the prefix, 4 - 5 = -1: the next field would lie before this one.
    add("text length negative", patched(cells.at(0) + 100, -5));
    // One byte over the 3000 that buildRichTemplate's longest text fills.
    add("text beyond the limit", patched(cells.at(0) + 100, 3001));
    // The picture: its width in the BMP info header.
    const qsizetype pictureCell = cells.at(8);
    qsizetype bmp = pictureCell + 100;
    bmp += 4 + qFromLittleEndian<qint32>(good.constData() + bmp);
    bmp += 4 + qFromLittleEndian<qint32>(good.constData() + bmp);
    bmp += 1;
    check(good.mid(bmp, 2) == "BM");
    add("picture too wide", patched(bmp + 18, 1 << 20));
    add("picture of no size", patched(bmp + 18, 0));
    // A row of 6 pixels at 24 bits is 18 bytes padded to 20, so 20000 rows ask for 400000 bytes
    // where the 4 real rows fill 80.
    add("picture longer than the stream", patched(bmp + 22, 20000));
    QByteArray notBmp = good;
    notBmp[bmp] = 'X';
    add("picture without its mark", notBmp);
    // The merged block: owner (0,0) over (1,0).
    const qsizetype slaveOwner = ownerRefOffset(good, cells.at(3));
    check(qFromLittleEndian<qint32>(good.constData() + slaveOwner) == 0);
    add("owner line out of range", patched(slaveOwner, 99));
    add("owner cell out of range", patched(slaveOwner + 4, 3));
    // Cell (0,1) exists, but does not list this cell among its slaves.
    add("owner not the block's", patched(slaveOwner + 4, 1));
    add("covered cell owns nothing", patched(slaveOwner, -1));
    const qsizetype ownerRef = ownerRefOffset(good, cells.at(0));
    QByteArray cycle = patched(ownerRef, 1); // the owner covered by its own slave
    putInt(cycle, ownerRef + 4, 0);
    add("cycle of blocks", cycle);
    add("slave count huge", patched(ownerRef + 8, 0x7FFFFFFF));
    add("slave count one more", patched(ownerRef + 8, 2));
    add("slave reference out of range", patched(ownerRef + 12, 7));
    // The reference (1,0) becomes (0,0), the owner itself.
    add("slave in the owner's line", patched(ownerRef + 12, 0));
    add("cell width beyond a page", patched(cells.at(4) + 12, 0x40000000));
    add("block not a rectangle", patched(cells.at(3) + 12, 50));
    add("trailer missing", good.left(good.size() - 20));
    add("trailer short", good.left(good.size() - 1));
    // Values the layout, the grid and the printer compute with.
    add("page width 0", patched(6, 0));
    add("page height negative", patched(10, -1037));
    add("margin huge", patched(22, 0x7FFFFFFF));
    add("millimetre margin huge", patched(30, -0x7FFFFFFF));
    const qsizetype firstLine = 59 + 4 * 3;
    add("line rectangle right at the largest integer", patched(firstLine + 16 + 8, 0x7FFFFFFF));
    add("line top beyond any page", patched(firstLine + 12, ReportStream::kMaxPosition + 1));
    add("line height negative huge", patched(firstLine + 4, -0x7FFFFFFF));
    add("cell left at the largest integer", patched(cells.at(1) + 8, 0x7FFFFFFF));
    add("cell rectangle bottom at the smallest integer", patched(cells.at(1) + 16 + 12, qint32(0x80000000)));
    add("text rectangle right at the largest integer", patched(cells.at(1) + 32 + 8, 0x7FFFFFFF));
    add("preset height huge", patched(cells.at(1) + 48, 0x40000000));
    add("needed height huge", patched(cells.at(1) + 52, 0x40000000));
    add("block height negative huge", patched(cells.at(0) + 56, -0x40000000));
    add("border width huge", patched(cells.at(1) + 61, 0x40000000));
    const qsizetype font = ownerRefOffset(good, cells.at(1)) - 60;
    add("font height -100000", patched(font, -100000));
    add("font height 2001", patched(font, 2001));
    add("font width huge", patched(font + 4, 0x7FFFFFFF));
    add("font weight negative", patched(font + 16, -1));
    // The picture's headers against its bytes.
    auto patched16 = [&](qsizetype at, quint16 v) {
        QByteArray b = good;
        qToLittleEndian<quint16>(v, b.data() + at);
        return b;
    };
    add("picture of two planes", patched16(bmp + 26, 2));
    add("picture of more colours than its bits", patched(bmp + 46, 300));
    check(qFromLittleEndian<quint16>(good.constData() + bmp + 28) == 24);
    add("picture of 8 bits without its colour table", patched16(bmp + 28, 8));
    // This size is what carries a walk past the picture, so one byte more or less shifts every
    // field after it.
    add("picture's file size one more", patched(bmp + 2, qFromLittleEndian<qint32>(good.constData() + bmp + 2) + 1));
    add("picture's file size one less", patched(bmp + 2, qFromLittleEndian<qint32>(good.constData() + bmp + 2) - 1));
    add("picture run-length coded at 24 bits", patched(bmp + 30, 1));
    // Sizes each within reach that add up beyond any page.
    TReportControl tall;
    // Integer division rounds down, so the added line makes the heights sum to more than half of
    // kMaxPosition although each alone is kMaxGeometry.
    tall.NewTable(1, ReportStream::kMaxPosition / 2 / ReportStream::kMaxGeometry + 1);
    for (TReportLine *line : std::as_const(tall.Lines))
        line->DragHeight = ReportStream::kMaxGeometry;
    add("lines taller than any page together", tall.SaveToBytes());
    return out;
}

} // namespace velmora::test
