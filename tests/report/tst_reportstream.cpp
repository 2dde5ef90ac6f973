// The template stream: byte-exact round trips in every version, and streams that
// are not sound templates refused without touching the template in memory.
#include "DamagedStreams.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>

using namespace velmora;
using namespace velmora::test;

namespace {

// Writes with an explicit version, which the round trips need for the older formats. Tests that
// call SaveToBytes leave the version to the control.
QByteArray write(const ReportTemplate &t, quint16 version)
{
    ReportStream::WriteOptions options;
    options.version = version;
    return ReportStream::write(t, options);
}

} // namespace

// QtTest runs the private slots as tests, and a slot ending in _data supplies the rows for its
// namesake. The tests build their own templates, so their order does not matter.
class TestReportStream : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each data row, so a prompt found by damaged() comes from that
    // row's load and not from an earlier one.
    void init() { prompts().clear(); }

    void roundTrip_data()
    {
        // QFETCH must name the same type as the column, so the version travels as int and is cast
        // to quint16 for writing.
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
        // The version word is stored low byte first: the low byte is at offset 0 and 0xAA at
        // offset 1.
        QCOMPARE(quint8(bytes.at(0)), quint8(version & 0xFF));
        QCOMPARE(quint8(bytes.at(1)), quint8(0xAA));
        TReportControl back;
        QVERIFY(back.LoadFromBytes(bytes));
        // Equal bytes alone would miss a field that both the writer and the reader drop, hence the
        // field checks that follow.
        QCOMPARE(write(back, quint16(version)), bytes);
        // What the read template holds, field by field where it matters.
        QCOMPARE(back.Lines.size(), 3);
        TReportCell *owner = cellAt(back, 0, 0);
        QCOMPARE(owner->SlaveCount(), 1);
        // The block must be linked both ways after reading: the owner lists the covered cell, and
        // that cell points back to the same owner object.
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
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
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
            // Red at x 5 and blue at x 30 have mirrored channel values, so a reader that swapped
            // red and blue would fail here.
            QCOMPARE(pic->Picture.pixelColor(5, 5), QColor(220, 30, 30));
            QCOMPARE(pic->Picture.pixelColor(30, 5), QColor(30, 30, 220));
        }
    }

    // Pins the file layout by reading integers at fixed byte offsets. qFromLittleEndian gives the
    // same result on any host and accepts unaligned addresses such as offset 55.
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
        // This integer fills bytes 59 to 62, which is the 59 + 4 that starts the sum below. Adding
        // 32, 181 for the bracket and 20 gives 296 bytes.
        QCOMPARE(qFromLittleEndian<qint32>(b.constData() + 59), 1);
        // One line record, one cell with an empty text and format, no picture.
        QCOMPARE(b.size(), 59 + 4 + 32 + (100 + 4 + 4 + 1 + 60 + 8 + 4) + 20);
        // An empty text takes its four length bytes.
        c.SelectCell(cellAt(c, 0, 0));
        // Two Chinese characters add four bytes, two each; UTF-8 would add six.
        c.SetCellsText(QStringLiteral("汉字"));
        QCOMPARE(c.SaveToBytes().size(), b.size() + 4);
        // The bytes loaded here were saved before the text was set, while the scale was 50, yet
        // the new control must come up at 100.
        TReportControl back;
        QVERIFY(back.LoadFromBytes(b));
        QCOMPARE(back.ReportScale, 100);
    }

    void longTextsAreCutAtTheLimit()
    {
        TReportControl c;
        c.NewTable(1, 1);
        // The single-byte "a" makes the limit fall inside a character: 1 + 2 x 1499 is 2999, and
        // byte 3000 would be half of the next one. Two-byte characters alone would fit evenly,
        // 1500 of them, and never test this.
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
        // These are seven bytes, matching the position 7 passed to the save and the load.
        blob.write("prefix!");
        QVERIFY(c.SaveToStream(blob, 7));
        QCOMPARE(blob.data().mid(7), bytes);
        TReportControl fromBlob;
        QVERIFY(fromBlob.LoadFromStream(blob, 7));
        // Loading must stop right behind the template, so that a caller can go on reading whatever
        // follows it in the blob.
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
        // The failed load must leave the template read earlier in place, not an empty one.
        QCOMPARE(fromFile.SaveToBytes(), bytes);
    }

    void damaged_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        for (const DamagedStream &d : damagedStreams())
            QTest::newRow(qPrintable(d.name)) << d.bytes;
    }

    void damaged()
    {
        QFETCH(QByteArray, bytes);
        TReportControl c;
        // The control starts with a full template, so a load that changed part of it before
        // refusing the stream would show up in the byte comparison below.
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
        // Starts at 0, so the empty stream must be refused too, and stops one byte short of the
        // whole template.
        for (qsizetype n = 0; n < good.size(); ++n) {
            const ReportStream::ReadResult r = ReportStream::read(QByteArrayView(good).first(n));
            if (r)
                QFAIL(qPrintable(QStringLiteral("a stream cut to %1 bytes was read").arg(n)));
        }
        // Shows that the uncut bytes are readable; otherwise the loop would also pass with a
        // reader that refuses everything.
        QVERIFY(ReportStream::read(good));
        // Bytes after the template are not its own.
        QByteArray longer = good + QByteArray("more");
        // Trailing bytes are no error: size reports only what the template used, four bytes less
        // than the input here.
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
        // The top byte must survive: cut to 24 bits, 0x8000000F would become 0x00000F, an ordinary
        // colour.
        QCOMPARE(cellAt(back, 0, 0)->BackColor, 0x8000000Fu);
        QCOMPARE(back.SaveToBytes(), bytes);
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
VELMORA_TEST_MAIN(TestReportStream)
#include "tst_reportstream.moc"
