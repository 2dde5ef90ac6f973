/*
 * Exports small in-memory tables through TKQExcel, reads the written workbook back and compares it
 * cell by cell. The opener, which would start a program for the file, is replaced before each test
 * by a function that records the path in m_opened and returns m_openResult. What the user is told
 * is read from prompts(), so a test can tell a refusal, a failed write and a file that no program
 * opened apart. The sample rows and columns are shared, and the expected cell addresses depend on
 * their order.
 */
#include "KQExcelUnit.h"
#include "KQGlobalUnit.h"
#include "TestSupport.h"
#include "WorkbookReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

using namespace velmora;
using namespace velmora::test;

namespace {

using Cell = WorkbookCell;

// Three rows whose values sit on the borders of the number rule: ids and phone numbers of
// different lengths, leading zeros, signs, an exponent, quotes, a formula, NULL dates. An 18-digit
// id shows why length matters: Excel keeps 15 significant digits, so as a number it would lose its
// last ones.
MemoryRows sampleRows()
{
    using K = RowSource::Kind;
    MemoryRows rows({{"ID_CARD", "身份证号", K::Text},
                        {"PHONE", "电话", K::Text},
                        {"MONEY", "金额", K::Decimal},
                        {"NOTE", "备注", K::Text},
                        {"ROOM_NO", "房号", K::Text},
                        {"SIGN_DATE", "签约日期", K::Date}});
    rows.addRow({"110101199003071234", "138001380", "12345.50", "=HYPERLINK(\"http://example.com\",\"x\")", "0101",
                 QDate(2026, 12, 21)});
    rows.addRow({"  张三  ", "1234567.89", "-7", "'quoted", "12", QVariant()});
    rows.addRow({"1e5", "+86", "0.5", "张三李四王五", "12345678", QDate(2000, 8, 8)});
    return rows;
}

// The fifth column names no field. It still takes a place in the sheet, with its heading but no
// cells below, so ROOM_NO and SIGN_DATE stay one column further right.
TExcelFieldArray sampleColumns()
{
    return {{"ID_CARD", {}, "身份证号"}, {"PHONE", {}, "电话"},     {"MONEY", {}, "金额"},
            {"NOTE", {}, "备注"},        {"", {}, "空列"},           {"ROOM_NO", {}, "房号"},
            {"SIGN_DATE", {}, "签约日期"}};
}

} // namespace

class TestExcelExport : public QObject {
    Q_OBJECT
    QStringList m_opened;
    // Read by the opener at the moment of the call, so a test can set it to false after init() and
    // before Export().
    bool m_openResult = true;
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { G().TempDir = m_dir.path(); }
    void init()
    {
        prompts().clear();
        m_opened.clear();
        m_openResult = true;
        // The opener is set on the class, not on one exporter, and holds this test object;
        // cleanupTestCase() takes it out again before the object goes away.
        TKQExcel::setOpener([this](const QString &path) {
            m_opened << path;
            return m_openResult;
        });
    }
    void cleanupTestCase() { TKQExcel::setOpener(nullptr); }

    // Takes away one requirement after the other: no source, a closed source, a blank name, no
    // rows. Each step restores what the step before removed, so the message can only come from the
    // one thing that is still wrong.
    void refusals()
    {
        TKQExcel excel;
        excel.ReportName = "客户清单";
        excel.Export(sampleColumns(), {}, {});
        QCOMPARE(prompts().last(), QString("没有数据源"));

        MemoryRows rows = sampleRows();
        rows.setActive(false);
        excel.DataSet = &rows;
        excel.Export(sampleColumns(), {}, {});
        QCOMPARE(prompts().last(), QString("没有数据源"));

        rows.setActive(true);
        // Spaces alone count as no name, which an empty-string check would let through.
        excel.ReportName = "   ";
        excel.Export(sampleColumns(), {}, {});
        QCOMPARE(prompts().last(), QString("没有报表名称"));

        rows.clearRows();
        excel.ReportName = "客户清单";
        excel.Export(sampleColumns(), {}, {});
        QCOMPARE(prompts().last(), QString("没有数据"));
        // Checked once for all four calls: none of them reached the opener, and no file name was
        // kept.
        QVERIFY(m_opened.isEmpty());
        QVERIFY(excel.lastFile().isEmpty());
    }

    // Titles, headings with the running number, rows and footers, checked cell by cell.
    void workbookCellByCell()
    {
        MemoryRows rows = sampleRows();
        TKQExcel excel;
        excel.DataSet = &rows;
        excel.ReportName = "客户/清单";
        excel.ID = true;
        // A title or footer entry carries its lower line first and its upper line third. With ID
        // on, a running number takes column A and the sample columns start at B.
        excel.Export(sampleColumns(), {{"2026年12月", {}, "销售清单"}}, {{"合计", {}, ""}, {"3", {}, "户数"}});
        QVERIFY2(prompts().entries().isEmpty(), qPrintable(prompts().last()));
        QCOMPARE(m_opened, QStringList{excel.lastFile()});
        QVERIFY(excel.lastFile().endsWith(".xlsx"));

        const Workbook wb = Workbook::read(excel.lastFile());
        // A slash is not allowed in an Excel sheet name, so it comes out as an underscore.
        QCOMPARE(wb.sheetName, QString("客户_清单"));
        // A failed check inside this lambda returns from the lambda only; the test is marked as
        // failed and goes on with the next cell. The flag textFormat is separate from isText: a
        // short text such as a heading is text without the text format.
        const auto text = [&](const QString &ref, const QString &v, bool textFormat) {
            QVERIFY2(wb.cells.contains(ref), qPrintable(ref));
            const Cell c = wb.cells[ref];
            QVERIFY2(c.isText, qPrintable(ref));
            QVERIFY2(!c.formula, qPrintable(ref));
            QCOMPARE(c.value, v);
            QVERIFY2(c.textFormat == textFormat, qPrintable(ref));
        };
        // An empty fmt means that the cell has no number format of its own, as for whole numbers
        // without separators.
        const auto number = [&](const QString &ref, const QString &v, const QString &fmt = {}) {
            QVERIFY2(wb.cells.contains(ref), qPrintable(ref));
            const Cell c = wb.cells[ref];
            QVERIFY2(!c.isText && !c.textFormat, qPrintable(ref));
            QCOMPARE(c.value, v);
            QCOMPARE(c.numFmt, fmt);
        };
        // Title line: its upper line in row 1, lower in row 2; headings in row 3.
        text("A1", "销售清单", false);
        text("A2", "2026年12月", true);           // 10 bytes without "."
        text("A3", "序号", false);
        text("B3", "身份证号", false);
        text("F3", "空列", false);
        text("H3", "签约日期", false);
        // Rows 4 to 6, numbered in column A.
        number("A4", "1");
        number("A5", "2");
        number("A6", "3");
        text("B4", "110101199003071234", true);   // an 18-character id stays text
        text("C4", "138001380", true);            // a 9-digit number stays text
        // The trailing zero is gone from the stored value, 12345.50 becoming 12345.5, and the
        // format 0.00 brings it back on screen.
        number("D4", "12345.5", "0.00");          // 8 bytes: a number, shown with its digits
        text("E4", "=HYPERLINK(\"http://example.com\",\"x\")", true); // never a formula
        QVERIFY(!wb.cells.contains("F4"));        // a column without a field
        text("G4", "0101", false);                // a leading zero is kept
        text("H4", "2026-12-21", true);           // 10 bytes without "."
        text("B5", "张三", false);                // trimmed
        number("C5", "1234567.89", "0.00");       // 10 bytes with "."
        number("D5", "-7");
        text("E5", "'quoted", false);
        number("G5", "12");
        QVERIFY(!wb.cells.contains("H5"));        // NULL
        text("B6", "1e5", false);
        text("C6", "+86", false);
        number("D6", "0.5", "0.0");
        text("E6", "张三李四王五", true);          // 12 bytes
        number("G6", "12345678");                 // 8 digits are a number
        // Footer line k in column k + 1, from the first row after the data.
        text("B7", "合计", false);
        // The first footer has no upper line, so its lower line 合计 moves up into row 7; the second
        // has both and fills C7 and C8.
        text("C7", "户数", false);
        number("C8", "3");
    }

    // The two answers are not opposites: "=1+1" and "007" are false for both, so they are written
    // as text without the text format. Length is counted in bytes with two for a Chinese
    // character, so five of them make 10. A dot stretches the limit for numbers: 10 bytes with one
    // still pass, 11 do not.
    void numberRule_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("textFormat");
        QTest::addColumn<bool>("number");
        QTest::newRow("8-byte decimal") << "12345.67" << false << true;
        QTest::newRow("10 bytes with a dot") << "123456.789" << false << true;
        QTest::newRow("9 digits") << "123456789" << true << false;
        QTest::newRow("10 digits") << "1234567890" << true << false;
        QTest::newRow("11 bytes with a dot") << "1234567.890" << true << false;
        QTest::newRow("5 Chinese characters are 10 bytes") << "一二三四五" << true << false;
        QTest::newRow("formula") << "=1+1" << false << false;
        QTest::newRow("leading zero") << "007" << false << false;
    }
    void numberRule()
    {
        QFETCH(QString, value);
        QFETCH(bool, textFormat);
        QFETCH(bool, number);
        QCOMPARE(TKQExcel::textFormatted(value), textFormat);
        QCOMPARE(TKQExcel::writtenAsNumber(value), number);
    }

    // Without an upper line the title takes one row instead of two, so the heading stands in row 2
    // and the three data rows in 3 to 5.
    void titleWithoutUpperLine()
    {
        MemoryRows rows = sampleRows();
        TKQExcel excel;
        excel.DataSet = &rows;
        excel.ReportName = "清单";
        excel.Export({{"NOTE", {}, "备注"}}, {{"只有一行", {}, {}}}, {});
        const Workbook wb = Workbook::read(excel.lastFile());
        QCOMPARE(wb.cells["A1"].value, QString("只有一行"));
        QCOMPARE(wb.cells["A2"].value, QString("备注"));
        QCOMPARE(wb.cells["A3"].value, QString("=HYPERLINK(\"http://example.com\",\"x\")"));
        QCOMPARE(wb.cells["A5"].value, QString("张三李四王五"));
    }

    void noProgramToOpen()
    {
        MemoryRows rows = sampleRows();
        TKQExcel excel;
        excel.DataSet = &rows;
        excel.ReportName = "清单";
        m_openResult = false;
        excel.Export(sampleColumns(), {}, {});
        // Written into the documents folder (made when missing), under a name of its own,
        // and the user is told where.
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QCOMPARE(QFileInfo(excel.lastFile()).absolutePath(), documents);
        QVERIFY(QFile::exists(excel.lastFile()));
        QCOMPARE(prompts().last(), QString("数据已导出到Excel文件：") + QDir::toNativeSeparators(excel.lastFile()));
        const QString first = excel.lastFile();
        // The second export has the same report name; it must get another file and leave the first
        // in place.
        excel.Export(sampleColumns(), {}, {});
        QVERIFY(excel.lastFile() != first);
        QVERIFY(QFile::exists(first) && QFile::exists(excel.lastFile()));
    }

    void unwritableFolder()
    {
        MemoryRows rows = sampleRows();
        TKQExcel excel;
        excel.DataSet = &rows;
        excel.ReportName = "清单";
        const QByteArray home = qgetenv("HOME");
        // No folder can be created under /proc, so the documents folder, which is found through
        // HOME, cannot be made and the write fails.
        qputenv("HOME", "/proc/velmora/no/such/folder");
        excel.Export(sampleColumns(), {}, {});
        // HOME is restored before the first check, because a failing check returns at once and
        // would leave the later tests with the wrong folder.
        qputenv("HOME", home);
        QCOMPARE(prompts().last(), QString("Excel打开过程发生错误"));
        QVERIFY(m_opened.isEmpty());
    }

    // Number columns are numbers however the window shows them, with the look it gives
    // them; totals written with separators are numbers too.
    void numbersAsShown()
    {
        using K = RowSource::Kind;
        MemoryRows rows({{"MONEY", "金额", K::Decimal}, {"AREA", "面积", K::Decimal}, {"N", "套数", K::Integer}});
        // The areas are held with four places but shown with two, so the expected format 0.00 can
        // only come from the shown text.
        rows.addRow({Decimal::fromDouble(3053.25, 2).toVariant(), Decimal::fromDouble(157.75, 4).toVariant(), 1234567890});
        rows.addRow({QVariant(), Decimal::fromDouble(-2.5, 4).toVariant(), 3});
        // The window's texts: grouped money, areas with their places.
        struct Shown : MemoryRows {
            using MemoryRows::MemoryRows;
            // Indexed directly by row and column, so the table must match the two rows and three
            // columns added below.
            QString text(int row, int column) const override
            {
                static const QStringList texts[] = {{"3,053.25", "157.75", "1,234,567,890"}, {"", "-2.50", "3"}};
                return texts[row][column];
            }
        } shown(rows.columns());
        shown.addRow(QVariantList{rows.value(0, 0), rows.value(0, 1), rows.value(0, 2)});
        shown.addRow(QVariantList{rows.value(1, 0), rows.value(1, 1), rows.value(1, 2)});
        TKQExcel excel;
        excel.DataSet = &shown;
        excel.ReportName = "清单";
        excel.Export({{"MONEY", {}, "金额"}, {"AREA", {}, "面积"}, {"N", {}, "套数"}}, {},
                     {{"1,280,000", {}, ""}, {"3,468.5", {}, ""}, {"合计", {}, ""}});
        const Workbook wb = Workbook::read(excel.lastFile());
        const auto number = [&](const QString &ref, const QString &v, const QString &fmt) {
            QVERIFY2(wb.cells.contains(ref), qPrintable(ref));
            QVERIFY2(!wb.cells[ref].isText, qPrintable(ref));
            QCOMPARE(wb.cells[ref].value, v);
            QCOMPARE(wb.cells[ref].numFmt, fmt);
        };
        number("A2", "3053.25", "#,##0.00");
        number("B2", "157.75", "0.00");
        // Ten digits would make a text under the length rule for plain texts; the Integer kind of
        // the column overrides that.
        number("C2", "1234567890", "#,##0");   // a number column: never kept as text
        QVERIFY(!wb.cells.contains("A3"));      // NULL
        number("B3", "-2.5", "0.00");
        number("C3", "3", "");
        // The separators of "1,280,000" are taken out of the value and return as the format;
        // 3,468.5 likewise keeps one place through #,##0.0.
        number("B4", "1280000", "#,##0");
        number("C4", "3468.5", "#,##0.0");
        QVERIFY(wb.cells["D4"].isText);
    }

    // Text comes back as it was: what follows a NUL, a literal escape sequence, and a
    // text over the cell limit cut at the limit while the other cells are still written.
    void textKeptExactly()
    {
        using K = RowSource::Kind;
        const QString overLong = QString(40000, QChar(0x623F));
        MemoryRows rows({{"A", "甲", K::Text}, {"B", "乙", K::Text}, {"C", "丙", K::Text}});
        // In a workbook _x0041_ is the escape for the letter A. Written as it stands, it would be
        // read back as "A", so its underscore has to be escaped itself.
        rows.addRow({QString("前") + QChar(0) + QString("后"), "_x0041_", overLong});
        // The a_x005F_b cell would likewise come back as a_b. A bare carriage return would be
        // turned into a line feed by an XML reader, and \x01 is not allowed in XML at all.
        rows.addRow({"a_x005F_b", "x\ty\x01z\rw", "末行"});
        TKQExcel excel;
        excel.DataSet = &rows;
        excel.ReportName = "清单";
        excel.Export({{"A", {}, "甲"}, {"B", {}, "乙"}, {"C", {}, "丙"}}, {}, {});
        QVERIFY2(prompts().entries().isEmpty(), qPrintable(prompts().last()));
        QCOMPARE(m_opened, QStringList{excel.lastFile()});
        const Workbook wb = Workbook::read(excel.lastFile());
        QCOMPARE(wb.cells["A2"].value, QString("前") + QChar(0) + QString("后"));
        QCOMPARE(wb.cells["B2"].value, QString("_x0041_"));
        // 32767 characters is Excel's limit for one cell; the other 7233 of the 40000 are dropped.
        QCOMPARE(wb.cells["C2"].value, overLong.left(32767));
        QVERIFY(wb.cells["C2"].textFormat);
        QCOMPARE(wb.cells["A3"].value, QString("a_x005F_b"));
        QCOMPARE(wb.cells["B3"].value, QString("x\ty\x01z\rw"));
        QCOMPARE(wb.cells["C3"].value, QString("末行"));
    }
};

VELMORA_TEST_MAIN(TestExcelExport)
#include "tst_excelexport.moc"
