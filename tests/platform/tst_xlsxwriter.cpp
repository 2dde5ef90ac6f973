// The workbook writer: text stored exactly (escapes, NUL, the cell limit), numbers
// with their places, sheet names, and a failed write that leaves no file.
#include "TestSupport.h"
#include "WorkbookReader.h"
#include "XlsxWriter.h"

#include <QFile>

using namespace velmora;
using namespace velmora::test;

// Checks the workbook writer by its return values and by files read back with Workbook::read. Cell
// text goes through both: first the string cellText() returns, then a workbook written, closed and
// opened again. A file is read only after close() has reported success, and a failed close() must
// leave nothing at the path. Sheet names need no file, as validSheetName() is called directly. The
// workbooks land in m_dir, which the slots share and which is deleted with the object.
class TestXlsxWriter : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    // What is stored reads back, decoded, as the text given (up to the limit).
    void cellText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("readBack");
        // Built from a QChar because a "\0" literal would convert to an empty string.
        const QString nul(QChar(0));
        QTest::newRow("plain") << "房号 A-101" << "房号 A-101" << "房号 A-101";
        QTest::newRow("NUL inside") << "a" + nul + "b" << "a_x0000_b" << "a" + nul + "b";
        QTest::newRow("literal escape") << "_x0041_" << "_x005F_x0041_" << "_x0041_";
        QTest::newRow("lower-case hex") << "_x00e9_" << "_x005F_x00e9_" << "_x00e9_";
        QTest::newRow("escape of an underscore") << "_x005F_" << "_x005F_x005F_" << "_x005F_";
        // The middle underscore ends one escape and starts the next, so both starts are guarded:
        // _x005F_ goes before x0041 and again before x0042.
        QTest::newRow("two escapes sharing an underscore")
            << "_x0041_x0042_" << "_x005F_x0041_x005F_x0042_" << "_x0041_x0042_";
        // Three hex digits, no hex digits and no leading underscore: none can be taken for an
        // escape, so nothing is guarded.
        QTest::newRow("not an escape") << "_x004_ _xGGGG_ x0041_" << "_x004_ _xGGGG_ x0041_" << "_x004_ _xGGGG_ x0041_";
        QTest::newRow("non-character") << QString(QChar(0xFFFF)) << "_xFFFF_" << QString(QChar(0xFFFF));
        const QString limit = QString(XlsxWriter::kMaxCellChars, QChar(0x623F));
        QTest::newRow("at the limit") << limit << limit << limit;
        QTest::newRow("over the limit") << limit + "后" << limit << limit;
        // A pair of surrogates is one character: never cut between them.
        const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");
        // One unit short of the limit plus two surrogates is one unit too long. A cut at the limit
        // would keep half the pair, so the result ends one unit earlier.
        const QString pairs = QString(XlsxWriter::kMaxCellChars - 1, 'a') + face;
        QTest::newRow("pair across the limit") << pairs << pairs.left(XlsxWriter::kMaxCellChars - 1)
                                               << pairs.left(XlsxWriter::kMaxCellChars - 1);
        // Escapes count against the writer's limit too: the text is cut where both fit.
        const QString nuls = QString(XlsxWriter::kMaxCellChars, QChar(0));
        // A stored NUL takes 7 characters and the division drops the remainder: a limit of 100
        // would hold 14 escapes, never part of a fifteenth.
        const int fit = XlsxWriter::kMaxCellChars / 7;
        QTest::newRow("escapes over the limit") << nuls << QString("_x0000_").repeated(fit) << nuls.left(fit);
    }
    void cellText()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        QFETCH(QString, readBack);
        QCOMPARE(XlsxWriter::cellText(text), stored);
        QCOMPARE(decodeXlsxText(stored), readBack);

        const QString path = m_dir.filePath(QString(QTest::currentDataTag()) + ".xlsx");
        XlsxWriter book(path, "S");
        book.writeText(0, 0, text);
        // The neighbour shows that the row still reads on after whatever A1 held.
        book.writeText(0, 1, "next");
        QVERIFY(book.close());
        const Workbook wb = Workbook::read(path);
        QCOMPARE(wb.cells["A1"].value, readBack);
        QCOMPARE(wb.cells["B1"].value, QString("next"));
    }

    void cellsAndFormats()
    {
        const QString path = m_dir.filePath("cells.xlsx");
        XlsxWriter book(path, "清单");
        QVERIFY(book.isOpen());
        book.writeText(0, 0, "=1+1");
        book.writeText(1, 0, "0101", true);
        // The last argument is the number of places: 2 reads back as 0.00, while 0 or none leaves
        // no number format.
        book.writeNumber(2, 0, 12.5, 2);
        book.writeNumber(3, 0, 7);
        book.writeNumber(4, 0, 7, 0);
        QVERIFY(book.close());
        const Workbook wb = Workbook::read(path);
        QCOMPARE(wb.sheetName, QString("清单"));
        QVERIFY(wb.cells["A1"].isText && !wb.cells["A1"].formula);
        QCOMPARE(wb.cells["A1"].value, QString("=1+1"));
        QVERIFY(wb.cells["A2"].textFormat);
        QVERIFY(!wb.cells["A1"].textFormat);
        QCOMPARE(wb.cells["A3"].value, QString("12.5"));
        QCOMPARE(wb.cells["A3"].numFmt, QString("0.00"));
        QCOMPARE(wb.cells["A4"].numFmt, QString());
        QCOMPARE(wb.cells["A5"].numFmt, QString());
    }

    void failedWriteLeavesNoFile()
    {
        const QString path = m_dir.filePath("no/such/folder/x.xlsx");
        XlsxWriter book(path, "S");
        book.writeText(0, 0, "x");
        QVERIFY(!book.close());
        QVERIFY(!QFile::exists(path));
        QVERIFY(!book.close()); // once closed, it stays closed

        // A cell the format cannot hold fails the workbook.
        const QString bad = m_dir.filePath("bad.xlsx");
        {
            XlsxWriter b(bad, "S");
            // Rows count from 0 and a sheet has 1048576, so this is the first index outside it.
            b.writeText(1048576, 0, "beyond the last row");
            QVERIFY(!b.close());
        }
        QVERIFY(!QFile::exists(bad));
    }

    void sheetNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("valid");
        // Outer spaces go and each forbidden character becomes one underscore, so "]:" gives two.
        QTest::newRow("forbidden characters") << " a[b]:c*d?e/f\\g " << "a_b__c_d_e_f_g";
        QTest::newRow("quotes at both ends") << "'x'" << "_x_";
        QTest::newRow("31 characters at most") << QString(40, QChar(0x623F)) << QString(31, QChar(0x623F));
        const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");
        // 30 letters and a pair make 32 units; a cut at 31 would split the pair, so only the
        // letters stay.
        QTest::newRow("no half pair at the end") << QString(30, 'a') + face << QString(30, 'a');
    }
    void sheetNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, valid);
        QCOMPARE(XlsxWriter::validSheetName(name), valid);
    }
};

VELMORA_TEST_MAIN(TestXlsxWriter)
#include "tst_xlsxwriter.moc"
