// The first sheet of .xlsx and .xls files read as the room import reads it:
// shared, inline and rich strings, cached formula values, numbers as plain
// decimals, dates by their number format in 1900- and 1904-based workbooks,
// sparse sheets; and the files it must refuse without crashing or hanging:
// truncated, not a workbook, encrypted, a zip bomb, too many rows.
#include "SheetReader.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

// Past moc's preprocessor: the C header of libxlsxwriter and the fixtures.
#ifndef Q_MOC_RUN
#include "SheetFixtures.h"
#include <xlsxwriter.h>
#endif

using namespace velmora;


// Checks the sheet reader at two levels: the small conversions in the sheet namespace, each driven
// by a table of values, and ReadFirstSheet run on whole files that the tests first write into
// m_dir. Qt Test calls a slot ending in _data first and then runs its namesake once for each row,
// with QFETCH picking up the columns by name. Good files are compared cell by cell, through both
// the text and the kind of a cell; bad ones by error code and by the limit they passed. The folder
// lives as long as the test object and is shared by the slots, so a new fixture needs a file name
// no other uses. Rows and columns passed to the sheet count from 0.
class TestSheetReader : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void plainDecimal_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("plain");
        QTest::newRow("integer") << "120" << "120";
        QTest::newRow("exponent") << "1.25E+2" << "125";
        QTest::newRow("small exponent") << "1E-3" << "0.001";
        QTest::newRow("negative") << "-2.50" << "-2.5";
        QTest::newRow("binary noise") << "0.30000000000000004" << "0.3";
        // Rounding must ripple through all the digits and add one in front: 9.99… becomes 10, not
        // 9 or 10.0.
        QTest::newRow("carry through nines") << "9.9999999999999999" << "10";
        // Fifteen significant digits are kept: 123456789012345|67890 rounds up to 123456789012346,
        // and five zeros restore the length of the integer.
        QTest::newRow("long integer") << "12345678901234567890" << "12345678901234600000";
        QTest::newRow("negative zero") << "-0" << "0";
        QTest::newRow("leading zeros") << "007.50" << "7.5";
        // Empty text is the answer for input that is no number; the leading 12 is not salvaged.
        QTest::newRow("not a number") << "12a" << "";
        // Well-formed, but written out plainly it would take 100,000 digits, so it is turned down
        // like text that is no number.
        QTest::newRow("absurd exponent") << "1E+99999" << "";
    }
    void plainDecimal()
    {
        QFETCH(QString, stored);
        QFETCH(QString, plain);
        QCOMPARE(sheet::plainDecimal(stored), plain);
    }

    void dateFormats_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("date");
        QTest::newRow("general") << 0 << "General" << false;
        // The code is empty here, so the id alone has to decide.
        QTest::newRow("built-in date") << 14 << "" << true;
        QTest::newRow("built-in CJK date") << 57 << "" << true;
        QTest::newRow("decimals") << 2 << "0.00" << false;
        QTest::newRow("custom CJK date") << 164 << "yyyy\"年\"m\"月\"" << true;
        // The m and d stand inside quotes, as literal text, and must not count as month and day.
        QTest::newRow("quoted letters") << 165 << "0.00\" m2 d\"" << false;
        // The d of [Red] is part of a colour name and the last d is escaped by the backslash, so
        // neither makes this a date.
        QTest::newRow("colour and escapes") << 166 << "[Red]#,##0\\d" << false;
        // Brackets cannot simply be skipped: [h] counts hours past 24 and is a time, unlike [Red]
        // above.
        QTest::newRow("elapsed hours") << 167 << "[h]:mm" << true;
        QTest::newRow("locale prefix") << 168 << "[$-804]yyyy/m/d" << true;
    }
    void dateFormats()
    {
        QFETCH(int, id);
        QFETCH(QString, code);
        QFETCH(bool, date);
        QCOMPARE(sheet::isDateFormat(id, code), date);
    }

    // Serials count days, with the time of day as the fraction. The 1900 system has a 29 February
    // 1900 that never existed, at serial 60, so 59 is 28 February and 61 is 1 March. The 1904
    // system runs 1462 behind: 43830 + 1462 = 45292, the same 1 January 2024.
    void dateText_data()
    {
        QTest::addColumn<double>("serial");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("date1904");
        QTest::addColumn<QString>("text");
        QTest::newRow("1900 system") << 45292.0 << "yyyy-mm-dd" << false << "2024-01-01";
        QTest::newRow("first day") << 1.0 << "yyyy-mm-dd" << false << "1900-01-01";
        QTest::newRow("before the phantom leap day") << 59.0 << "yyyy-mm-dd" << false << "1900-02-28";
        QTest::newRow("after the phantom leap day") << 61.0 << "yyyy-mm-dd" << false << "1900-03-01";
        QTest::newRow("1904 system") << 43830.0 << "yyyy-mm-dd" << true << "2024-01-01";
        // 0.75 of a day is 18:00. The number format decides whether date, time or both are shown,
        // not their layout: slashes become dashes and seconds are added.
        QTest::newRow("date and time") << 45292.75 << "yyyy/mm/dd hh:mm" << false << "2024-01-01 18:00:00";
        QTest::newRow("time only") << 0.5 << "h:mm:ss" << false << "12:00:00";
        // 0.0000115 × 86400 is 0.9936 seconds, which cutting off instead of rounding would turn
        // into 00:00:00.
        QTest::newRow("rounded to the second") << 45292.0000115 << "yyyy-mm-dd hh:mm:ss" << false << "2024-01-01 00:00:01";
    }
    void dateText()
    {
        QFETCH(double, serial);
        QFETCH(QString, code);
        QFETCH(bool, date1904);
        QFETCH(QString, text);
        QCOMPARE(sheet::dateText(serial, code, date1904), text);
    }

    // A workbook as libxlsxwriter writes it: shared strings, a sparse layout,
    // numbers, a cached formula value and dates by their number format.
    void xlsxFromLibxlsxwriter()
    {
        const QString path = m_dir.filePath("written.xlsx");
        lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
        lxw_worksheet *ws = workbook_add_worksheet(book, "房源");
        lxw_format *dateFormat = workbook_add_format(book);
        format_set_num_format(dateFormat, "yyyy-mm-dd");
        worksheet_write_string(ws, 0, 0, "房号", nullptr);
        worksheet_write_string(ws, 0, 2, "建筑面积", nullptr);
        worksheet_write_string(ws, 0, 3, "购房日期", nullptr);
        worksheet_write_string(ws, 1, 0, "101", nullptr);
        worksheet_write_number(ws, 1, 2, 91.2468, nullptr);
        lxw_datetime when = {2024, 3, 5, 0, 0, 0};
        worksheet_write_datetime(ws, 1, 3, &when, dateFormat);
        // The last argument is stored as the cached result, 2 × 91.2468. The reader is expected to
        // hand back this value.
        worksheet_write_formula_num(ws, 5, 2, "=C2*2", nullptr, 182.4936);
        worksheet_write_string(ws, 5, 0, "房号", nullptr); // the same shared string again
        // Closing is what writes the file, and it also frees the workbook with its sheets and
        // formats, so it comes before the read and ws and dateFormat must not be used after it.
        QCOMPARE(workbook_close(book), LXW_NO_ERROR);

        const SheetReadResult r = ReadFirstSheet(path);
        QVERIFY2(r.ok(), qPrintable(r.detail));
        QCOMPARE(r.sheet.name, QStringLiteral("房源"));
        // The count reaches to the last row written, index 5, and includes the empty rows between.
        QCOMPARE(r.sheet.rowCount(), 6);
        QCOMPARE(r.sheet.columnCount(), 4);
        // B1 was never written, so its column gets a name made from its position counted from 1:
        // F2.
        QCOMPARE(r.sheet.columnNames(), QStringList({"房号", "F2", "建筑面积", "购房日期"}));
        QCOMPARE(r.sheet.text(1, 0), QStringLiteral("101"));
        QCOMPARE(r.sheet.cell(1, 0).kind, SheetCell::Kind::Text);
        QCOMPARE(r.sheet.text(1, 2), QStringLiteral("91.2468"));
        QCOMPARE(r.sheet.cell(1, 2).kind, SheetCell::Kind::Number);
        QCOMPARE(r.sheet.text(1, 3), QStringLiteral("2024-03-05"));
        QCOMPARE(r.sheet.cell(1, 3).kind, SheetCell::Kind::Date);
        QCOMPARE(r.sheet.cell(1, 3).numFmt, QStringLiteral("yyyy-mm-dd"));
        QCOMPARE(r.sheet.text(5, 2), QStringLiteral("182.4936"));
        QCOMPARE(r.sheet.text(5, 0), QStringLiteral("房号"));
        for (int row = 2; row < 5; ++row)
            QVERIFY(r.sheet.rowCells(row).empty());
        // A gap inside the sheet and a position far outside it both give an Empty cell, so callers
        // need no bounds check of their own.
        QCOMPARE(r.sheet.cell(3, 1).kind, SheetCell::Kind::Empty);
        QCOMPARE(r.sheet.cell(99, 99).kind, SheetCell::Kind::Empty);
    }

    // Members found through the relations, rich and inline strings, cells
    // without references, formulas with and without a cached value, booleans,
    // errors, text-formatted numbers, and the date system of the workbook.
    void xlsxHandMade_data()
    {
        QTest::addColumn<bool>("date1904");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("dateTime");
        QTest::addColumn<QString>("builtInDate");
        // The same cells are read under both date systems. The 2024 date moves by 1462 days, to 2
        // January 2028; the early one moves by only 1461 real days, because the 1900 count
        // includes the phantom leap day.
        QTest::newRow("1900") << false << "2024-01-01" << "2024-01-01 18:00:00" << "1900-01-01";
        QTest::newRow("1904") << true << "2028-01-02" << "2028-01-02 18:00:00" << "1904-01-02";
    }
    void xlsxHandMade()
    {
        QFETCH(bool, date1904);
        QFETCH(QString, date);
        QFETCH(QString, dateTime);
        QFETCH(QString, builtInDate);
        const SheetReadResult r = ReadFirstSheet(handMadeWorkbook(m_dir, date1904));
        QVERIFY2(r.ok(), qPrintable(r.detail));
        const Sheet &s = r.sheet;
        QCOMPARE(s.name, QStringLiteral("房源"));
        QCOMPARE(s.rowCount(), 7);
        QCOMPARE(s.columnCount(), 5);
        QCOMPARE(s.columnNames(), QStringList({"房号", "面积", "F3", "日期", "F5"}));
        QCOMPARE(s.text(1, 0), QStringLiteral("一号 楼")); // the phonetic run is no text
        QCOMPARE(s.text(1, 1), QStringLiteral("125"));
        QCOMPARE(s.text(1, 2), QStringLiteral("一号 楼x"));
        QCOMPARE(s.text(1, 3), date);
        QCOMPARE(s.text(2, 1), builtInDate);
        // Elapsed hours do not wrap at midnight: a day and a half stays 36 hours.
        QCOMPARE(s.text(2, 2), QStringLiteral("36:00:00"));
        QCOMPARE(s.text(2, 3), QStringLiteral("TRUE"));
        // An error keeps a kind of its own, so it can be told from a text cell that happens to
        // hold the same characters.
        QCOMPARE(s.cell(2, 4).kind, SheetCell::Kind::Error);
        QCOMPARE(s.text(2, 4), QStringLiteral("#DIV/0!"));
        QVERIFY(s.rowCells(3).empty() && s.rowCells(5).empty());
        QCOMPARE(s.text(6, 0), QStringLiteral("ABC"));
        QCOMPARE(s.text(6, 1), QStringLiteral("0.3"));
        QCOMPARE(s.text(6, 2), QStringLiteral("12"));
        // The number format is kept beside the text, which lets a caller see that this 12 was
        // formatted as text.
        QCOMPARE(s.cell(6, 2).numFmt, QStringLiteral("@"));
        QCOMPARE(s.text(6, 3), dateTime);
        QCOMPARE(s.cell(6, 5).kind, SheetCell::Kind::Empty); // a formula without a cached value
    }

    void xls()
    {
        const QString path = m_dir.filePath("small.xls");
        // Each text a cell uses also stands in the first list. Row 2 is left out on purpose, for
        // the gap checked below, and the closing 4 and 3 match the rows and columns used.
        writeFile(path, compoundFile(biffWorkbook({"房号", "建筑面积", "购房日期", "A-101"},
                                                  {{0, 0, "房号"}, {0, 1, "建筑面积"}, {0, 2, "购房日期"},
                                                   {1, 0, "A-101"}, {1, 1, 91.2468}, {1, 2, QDate(2024, 3, 5)},
                                                   {3, 1, 120.0}},
                                                  4, 3)));
        const SheetReadResult r = ReadFirstSheet(path);
        QVERIFY2(r.ok(), qPrintable(r.detail));
        QCOMPARE(r.sheet.name, QStringLiteral("S1"));
        QCOMPARE(r.sheet.columnNames(), QStringList({"房号", "建筑面积", "购房日期"}));
        QCOMPARE(r.sheet.text(1, 0), QStringLiteral("A-101"));
        QCOMPARE(r.sheet.text(1, 1), QStringLiteral("91.2468"));
        QCOMPARE(r.sheet.text(1, 2), QStringLiteral("2024-03-05"));
        QCOMPARE(r.sheet.cell(1, 2).kind, SheetCell::Kind::Date);
        QVERIFY(r.sheet.rowCells(2).empty());
        QCOMPARE(r.sheet.text(3, 1), QStringLiteral("120"));
    }

    void refused_data()
    {
        QTest::addColumn<QString>("file");
        // The enums travel as plain int, and refused() casts the result the same way before
        // comparing.
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("limit"); // the limit a file too large went past
        const QString good = handMadeWorkbook(m_dir, false);
        QFile in(good);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();

        const QString truncated = m_dir.filePath("truncated.xlsx");
        // A zip keeps its directory at the end, so half a file has lost it. The answer must still
        // be Corrupt, unlike the plain text below, which never was a workbook.
        writeFile(truncated, bytes.left(bytes.size() / 2));
        QTest::newRow("truncated xlsx") << truncated << int(SheetError::Corrupt) << int(SheetLimit::None);

        QByteArray flipped = bytes;
        // The name first appears in the member's local header, ahead of the directory at the end.
        // It is 22 characters long, so 40 bytes on lies 18 past its end.
        const qsizetype at = flipped.indexOf("xl/worksheets/data.xml") + 40;
        // XOR with a value other than zero changes every byte it touches, so the damage is
        // certain; the second bound stops the loop at the end of the file.
        for (qsizetype i = at; i < at + 64 && i < flipped.size(); ++i)
            flipped[i] = char(flipped[i] ^ 0x5A);
        const QString damaged = m_dir.filePath("damaged.xlsx");
        writeFile(damaged, flipped);
        QTest::newRow("damaged member") << damaged << int(SheetError::Corrupt) << int(SheetLimit::None);

        const QString text = m_dir.filePath("notes.xlsx");
        writeFile(text, "房号,面积\n101,90\n");
        QTest::newRow("not a workbook") << text << int(SheetError::NotWorkbook) << int(SheetLimit::None);

        const QString zipOnly = m_dir.filePath("other.xlsx");
        writeZip(zipOnly, {{"readme.txt", "hello"}});
        QTest::newRow("zip without a workbook") << zipOnly << int(SheetError::NotWorkbook) << int(SheetLimit::None);

        const QString badXml = m_dir.filePath("badxml.xlsx");
        // The row itself is complete and only the closing tags of sheetData and worksheet are
        // absent. The whole file is refused all the same, without keeping the row already read.
        writeZip(badXml, {{"xl/workbook.xml", workbookXml(false)}, {"xl/_rels/workbook.xml.rels", kRels},
                          {"xl/worksheets/data.xml", "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></row>"}});
        QTest::newRow("unbalanced sheet xml") << badXml << int(SheetError::Corrupt) << int(SheetLimit::None);

        const QString encrypted = m_dir.filePath("encrypted.xlsx");
        writeZip(encrypted, {{"xl/workbook.xml", workbookXml(false)}, {"xl/_rels/workbook.xml.rels", kRels},
                             {"xl/worksheets/data.xml", kSheet}},
                 "secret");
        QTest::newRow("encrypted members") << encrypted << int(SheetError::Encrypted) << int(SheetLimit::None);

        // 80 MiB of one repeated row inflate from a few hundred kilobytes.
        const QString bomb = m_dir.filePath("bomb.xlsx");
        QByteArray huge = "<worksheet><sheetData>";
        // This makes 2,097,152 copies of a 39-byte row, 78 MiB in all. Each copy says row 1, so
        // the row limit stays out of play and the size of the member is what gets refused.
        huge += QByteArray("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>").repeated(80 * 1024 * 1024 / 40);
        huge += "</sheetData></worksheet>";
        writeZip(bomb, {{"xl/workbook.xml", workbookXml(false)}, {"xl/_rels/workbook.xml.rels", kRels},
                        {"xl/worksheets/data.xml", huge}});
        QTest::newRow("zip bomb") << bomb << int(SheetError::TooLarge) << int(SheetLimit::MemberBytes);

        const QString far = m_dir.filePath("far.xlsx");
        // One cell in a tiny file: the limit goes by the row number, not by how many rows are
        // present.
        writeZip(far, {{"xl/workbook.xml", workbookXml(false)}, {"xl/_rels/workbook.xml.rels", kRels},
                       {"xl/worksheets/data.xml", "<worksheet><sheetData><row r=\"1048576\"><c r=\"A1048576\"><v>1</v></c>"
                                                  "</row></sheetData></worksheet>"}});
        QTest::newRow("a row past the row limit") << far << int(SheetError::TooLarge) << int(SheetLimit::Rows);

        const QString badIndex = m_dir.filePath("badindex.xlsx");
        // The string table is there but has no entry 99; the bad index must be reported, not read
        // as an empty cell.
        writeZip(badIndex, {{"xl/workbook.xml", workbookXml(false)}, {"xl/_rels/workbook.xml.rels", kRels},
                            {"xl/strings.xml", kStrings},
                            {"xl/worksheets/data.xml", "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>99</v></c>"
                                                       "</row></sheetData></worksheet>"}});
        QTest::newRow("shared string out of range") << badIndex << int(SheetError::Corrupt) << int(SheetLimit::None);

        const QByteArray xls = compoundFile(biffWorkbook({"房号"}, {{0, 0, "房号"}}, 1, 1));
        const QString shortXls = m_dir.filePath("truncated.xls");
        writeFile(shortXls, xls.left(1200));
        QTest::newRow("truncated xls") << shortXls << int(SheetError::Corrupt) << int(SheetLimit::None);

        const QString manyRows = m_dir.filePath("manyrows.xls");
        // Only one cell is stored, yet 65535 × 256 is 16,776,960 cells, so the stated extent of
        // the sheet is enough to be refused.
        writeFile(manyRows, compoundFile(biffWorkbook({"房号"}, {{0, 0, "房号"}}, 65535, 256)));
        QTest::newRow("xls past the cell limit") << manyRows << int(SheetError::TooLarge) << int(SheetLimit::Cells);

        // This path is never written to.
        QTest::newRow("missing file") << m_dir.filePath("nothing.xlsx") << int(SheetError::NotFound) << int(SheetLimit::None);
    }
    void refused()
    {
        QFETCH(QString, file);
        QFETCH(int, error);
        QFETCH(int, limit);
        const SheetReadResult r = ReadFirstSheet(file);
        QCOMPARE(int(r.error), error);
        QCOMPARE(int(r.limit), limit);
        // The result also carries the value of the limit passed, compared here with the defaults
        // because ReadFirstSheet was called without limits.
        if (r.limit == SheetLimit::Rows)
            QCOMPARE(r.limitValue, SheetLimits().maxRows);
        if (r.limit == SheetLimit::Cells)
            QCOMPARE(r.limitValue, SheetLimits().maxCells);
        // A refusal leaves no partial sheet behind, even where some rows had been read before the
        // error.
        QCOMPARE(r.sheet.rowCount(), 0);
    }
};

// The class has Q_OBJECT and is defined in a .cpp file, so moc's output has to be included here,
// after the definition.
VELMORA_TEST_MAIN(TestSheetReader)
#include "tst_sheetreader.moc"
