// The template stream: byte-exact round trips in every version, and streams that
// are not sound templates refused without touching the template in memory.
#include "ReportFixture.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>

using namespace velmora;
using namespace velmora::test;

namespace {

QByteArray write(const ReportTemplate &t, quint16 version)
{
    ReportStream::WriteOptions options;
    options.version = version;
    return ReportStream::write(t, options);
}

void putInt(QByteArray &bytes, qsizetype at, qint32 v)
{
    qToLittleEndian<qint32>(v, bytes.data() + at);
}

// Offsets in a stream written by this program: the start of every cell record.
QList<qsizetype> cellOffsets(const QByteArray &b, quint16 version)
{
    QList<qsizetype> offsets;
    const qint32 lines = qFromLittleEndian<qint32>(b.constData() + 55);
    QList<qint32> counts;
    for (int i = 0; i < lines; ++i)
        counts.append(qFromLittleEndian<qint32>(b.constData() + 59 + 4 * i));
    qsizetype p = 59 + 4 * lines;
    auto str = [&] { p += 4 + qFromLittleEndian<qint32>(b.constData() + p); };
    for (int l = 0; l < lines; ++l) {
        p += 32;
        for (int c = 0; c < counts.at(l); ++c) {
            offsets.append(p);
            p += 100;
            str();
            if (version != ReportStream::kVersion55)
                str();
            if (version == ReportStream::kVersion57) {
                const bool pic = b.at(p++) != 0;
                if (pic)
                    p += qFromLittleEndian<quint32>(b.constData() + p + 2); // the BMP's own file size
            }
            p += 60 + 8;
            p += 4 + 8 * qFromLittleEndian<qint32>(b.constData() + p);
        }
    }
    return offsets;
}

// Offset of the owner reference of the cell record at `cell`.
qsizetype ownerRefOffset(const QByteArray &b, qsizetype cell)
{
    qsizetype p = cell + 100;
    p += 4 + qFromLittleEndian<qint32>(b.constData() + p);
    p += 4 + qFromLittleEndian<qint32>(b.constData() + p);
    if (b.at(p++) != 0)
        p += qFromLittleEndian<quint32>(b.constData() + p + 2);
    return p + 60;
}

// A small template: a 2 x 2 block, a picture and a display format.
QByteArray smallTemplate()
{
    TReportControl c;
    c.NewTable(3, 3);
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

} // namespace

class TestReportStream : public QObject {
    Q_OBJECT
private slots:
    void init() { prompts().clear(); }

    void roundTrip_data()
    {
        QTest::addColumn<int>("version");
        QTest::newRow("AA55") << int(ReportStream::kVersion55);
        QTest::newRow("AA56") << int(ReportStream::kVersion56);
        QTest::newRow("AA57") << int(ReportStream::kVersion57);
    }

    void roundTrip()
    {
        QFETCH(int, version);
        TReportControl c;
        buildRichTemplate(c);
        const QByteArray bytes = write(c, quint16(version));
        QCOMPARE(quint8(bytes.at(0)), quint8(version & 0xFF));
        QCOMPARE(quint8(bytes.at(1)), quint8(0xAA));
        TReportControl back;
        QVERIFY(back.LoadFromBytes(bytes));
        QCOMPARE(write(back, quint16(version)), bytes);
        // What the read template holds, field by field where it matters.
        QCOMPARE(back.Lines.size(), 3);
        TReportCell *owner = cellAt(back, 0, 0);
        QCOMPARE(owner->SlaveCount(), 1);
        QCOMPARE(owner->SlaveCells.constFirst(), cellAt(back, 1, 0));
        QCOMPARE(cellAt(back, 1, 0)->OwnerCell, owner);
        QCOMPARE(owner->CellText, QStringLiteral("格1 cell格5 cell"));
        const TReportCell *bordered = cellAt(back, 0, 1);
        QVERIFY(!bordered->LeftLine && bordered->TopLine && !bordered->RightLine && bordered->BottomLine);
        QCOMPARE(bordered->BottomLineWidth, 3);
        QCOMPARE(bordered->Diagonal, 0x101);
        QCOMPARE(bordered->LogFont.faceName(), QStringLiteral("黑体"));
        QCOMPARE(bordered->LogFont.lfWeight, 700);
        const TReportCell *coloured = cellAt(back, 0, 2);
        QCOMPARE(coloured->TextColor, 0x0000FFu);
        QCOMPARE(coloured->BackColor, 0xC0FFC0u);
        QCOMPARE(coloured->HorzAlign, 2);
        QCOMPARE(cellAt(back, 1, 2)->CellText.size(), 1500);
        QCOMPARE(cellAt(back, 1, 2)->PresetHeight, 0);
        QCOMPARE(cellAt(back, 1, 1)->PresetHeight, 40);
        QCOMPARE(cellAt(back, 1, 1)->TextInset, 4);
        QCOMPARE(back.Lines.at(2)->DragHeight, 60);
        QCOMPARE(back.GetMargin(), (TRect{25, 15, 12, 18}));
        QCOMPARE(back.PaperSize, 9);
        QCOMPARE(back.PaperOrientation, 2);
        QCOMPARE(back.FooterStart, 2);
        QCOMPARE(back.HeaderByte, false);
        QCOMPARE(back.HeaderValueA, 1999);
        // Display formats from the second version on, pictures in the third only.
        const bool formats = version != ReportStream::kVersion55;
        const bool pictures = version == ReportStream::kVersion57;
        QCOMPARE(coloured->DisplayFormat, formats ? QStringLiteral("#,##0.00") : QString());
        const TReportCell *pic = cellAt(back, 1, 1);
        QCOMPARE(pic->HasPicture, pictures);
        if (pictures) {
            QCOMPARE(pic->Picture.size(), samplePicture().size());
            QCOMPARE(pic->Picture.pixelColor(5, 5), QColor(220, 30, 30));
            QCOMPARE(pic->Picture.pixelColor(30, 5), QColor(30, 30, 220));
        }
    }

    void layoutOfTheHeader()
    {
        TReportControl c;
        c.NewTable(1, 1);
        c.SetScale(50);
        const QByteArray b = c.SaveToBytes();
        // The stored scale is 100 even while the control is zoomed.
        QCOMPARE(qFromLittleEndian<qint32>(b.constData() + 2), 100);
        QCOMPARE(qFromLittleEndian<qint32>(b.constData() + 6), 758);
        QCOMPARE(qFromLittleEndian<qint32>(b.constData() + 14), c.LeftMarginPx);
        QCOMPARE(qFromLittleEndian<qint32>(b.constData() + 18), c.TopMarginPx);
        QCOMPARE(qFromLittleEndian<qint32>(b.constData() + 30), 20);
        QCOMPARE(qFromLittleEndian<qint32>(b.constData() + 55), 1);
        QCOMPARE(qFromLittleEndian<qint32>(b.constData() + 59), 1);
        // One line record, one cell with an empty text and format, no picture.
        QCOMPARE(b.size(), 59 + 4 + 32 + (100 + 4 + 4 + 1 + 60 + 8 + 4) + 20);
        // An empty text takes its four length bytes.
        c.SelectCell(cellAt(c, 0, 0));
        c.SetCellsText(QStringLiteral("汉字"));
        QCOMPARE(c.SaveToBytes().size(), b.size() + 4);
        TReportControl back;
        QVERIFY(back.LoadFromBytes(b));
        QCOMPARE(back.ReportScale, 100);
    }

    void longTextsAreCutAtTheLimit()
    {
        TReportControl c;
        c.NewTable(1, 1);
        cellAt(c, 0, 0)->SetCellText(QStringLiteral("a") + QString(2000, QChar(0x6C49)));
        TReportControl back;
        QVERIFY(back.LoadFromBytes(c.SaveToBytes()));
        // 1 + 2 x 1499 bytes: the next character would cross 3000.
        QCOMPARE(cellAt(back, 0, 0)->CellText, QStringLiteral("a") + QString(1499, QChar(0x6C49)));
    }

    void positionsFilesAndBlobs()
    {
        TReportControl c;
        buildRichTemplate(c);
        const QByteArray bytes = c.SaveToBytes();
        // Written at a position inside a blob, read back from there.
        QBuffer blob;
        blob.open(QIODevice::ReadWrite);
        blob.write("prefix!");
        QVERIFY(c.SaveToStream(blob, 7));
        QCOMPARE(blob.data().mid(7), bytes);
        TReportControl fromBlob;
        QVERIFY(fromBlob.LoadFromStream(blob, 7));
        QCOMPARE(blob.pos(), 7 + bytes.size());
        const QString path = tempRoot() + QStringLiteral("/模板.rpt");
        QVERIFY(c.SaveToFile(path));
        TReportControl fromFile;
        QVERIFY(fromFile.LoadFromFile(path));
        QCOMPARE(fromFile.SaveToBytes(), fromBlob.SaveToBytes());
        QCOMPARE(fromFile.SaveToBytes(), bytes);
        // A file that cannot be made or opened fails before anything is read or written.
        QVERIFY(!c.SaveToFile(tempRoot() + QStringLiteral("/no/such/folder/x.rpt")));
        QVERIFY(!fromFile.LoadFromFile(tempRoot() + QStringLiteral("/missing.rpt")));
        QCOMPARE(fromFile.SaveToBytes(), bytes);
    }

    void damaged_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = smallTemplate();
        const QList<qsizetype> cells = cellOffsets(good, ReportStream::kVersion57);
        QCOMPARE(cells.size(), 9);
        auto patched = [&](qsizetype at, qint32 v) {
            QByteArray b = good;
            putInt(b, at, v);
            return b;
        };
        QByteArray magic = good;
        magic[0] = char(0x54);
        QTest::newRow("magic AA54") << magic;
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("one byte") << good.left(1);
        QTest::newRow("line count huge") << patched(55, 0x7FFFFFFF);
        QTest::newRow("line count negative") << patched(55, -1);
        QTest::newRow("line count one more") << patched(55, 4);
        QTest::newRow("cell count huge") << patched(59, 0x7FFFFFF);
        QTest::newRow("cell count one more") << patched(59, 4);
        QTest::newRow("cell count negative") << patched(59 + 8, -3);
        QTest::newRow("text length huge") << patched(cells.at(0) + 100, 0x7FFFFFFF);
        QTest::newRow("text length negative") << patched(cells.at(0) + 100, -5);
        QTest::newRow("text beyond the limit") << patched(cells.at(0) + 100, 3001);
        // The picture: its width in the BMP info header.
        const qsizetype pictureCell = cells.at(8);
        qsizetype bmp = pictureCell + 100;
        bmp += 4 + qFromLittleEndian<qint32>(good.constData() + bmp);
        bmp += 4 + qFromLittleEndian<qint32>(good.constData() + bmp);
        bmp += 1;
        QCOMPARE(good.mid(bmp, 2), QByteArray("BM"));
        QTest::newRow("picture too wide") << patched(bmp + 18, 1 << 20);
        QTest::newRow("picture of no size") << patched(bmp + 18, 0);
        QTest::newRow("picture longer than the stream") << patched(bmp + 22, 20000);
        QByteArray notBmp = good;
        notBmp[bmp] = 'X';
        QTest::newRow("picture without its mark") << notBmp;
        // The merged block: owner (0,0) over (1,0).
        const qsizetype slaveOwner = ownerRefOffset(good, cells.at(3));
        QCOMPARE(qFromLittleEndian<qint32>(good.constData() + slaveOwner), 0);
        QTest::newRow("owner line out of range") << patched(slaveOwner, 99);
        QTest::newRow("owner cell out of range") << patched(slaveOwner + 4, 3);
        QTest::newRow("owner not the block's") << patched(slaveOwner + 4, 1);
        QTest::newRow("covered cell owns nothing") << patched(slaveOwner, -1);
        const qsizetype ownerRef = ownerRefOffset(good, cells.at(0));
        QByteArray cycle = patched(ownerRef, 1); // the owner covered by its own slave
        putInt(cycle, ownerRef + 4, 0);
        QTest::newRow("cycle of blocks") << cycle;
        QTest::newRow("slave count huge") << patched(ownerRef + 8, 0x7FFFFFFF);
        QTest::newRow("slave count one more") << patched(ownerRef + 8, 2);
        QTest::newRow("slave reference out of range") << patched(ownerRef + 12, 7);
        QTest::newRow("slave in the owner's line") << patched(ownerRef + 12, 0);
        QTest::newRow("cell width beyond a page") << patched(cells.at(4) + 12, 0x40000000);
        QTest::newRow("block not a rectangle") << patched(cells.at(3) + 12, 50);
        QTest::newRow("trailer missing") << good.left(good.size() - 20);
        QTest::newRow("trailer short") << good.left(good.size() - 1);
    }

    void damaged()
    {
        QFETCH(QByteArray, bytes);
        TReportControl c;
        buildRichTemplate(c);
        const QByteArray before = c.SaveToBytes();
        QVERIFY(!c.LoadFromBytes(bytes));
        QCOMPARE(prompts().last(), QStringLiteral("格式不正确"));
        QCOMPARE(c.SaveToBytes(), before);
        QCOMPARE(c.Lines.size(), 3);
    }

    void truncatedAnywhere()
    {
        // Every shorter prefix of a sound stream is refused, at every field boundary and between.
        const QByteArray good = smallTemplate();
        for (qsizetype n = 0; n < good.size(); ++n) {
            const ReportStream::ReadResult r = ReportStream::read(QByteArrayView(good).first(n));
            if (r)
                QFAIL(qPrintable(QStringLiteral("a stream cut to %1 bytes was read").arg(n)));
        }
        QVERIFY(ReportStream::read(good));
        // Bytes after the template are not its own.
        QByteArray longer = good + QByteArray("more");
        const ReportStream::ReadResult r = ReportStream::read(longer);
        QVERIFY(r);
        QCOMPARE(r.size, good.size());
    }

    void systemColoursAreKept()
    {
        TReportControl c;
        c.NewTable(1, 1);
        cellAt(c, 0, 0)->SetBackColor(0x8000000F); // the face colour of the system
        const QByteArray bytes = c.SaveToBytes();
        TReportControl back;
        QVERIFY(back.LoadFromBytes(bytes));
        QCOMPARE(cellAt(back, 0, 0)->BackColor, 0x8000000Fu);
        QCOMPARE(back.SaveToBytes(), bytes);
    }
};

VELMORA_TEST_MAIN(TestReportStream)
#include "tst_reportstream.moc"
