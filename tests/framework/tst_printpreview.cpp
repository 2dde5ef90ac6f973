/*
 * Checks the list report from page layout to printed file, along with its preview window, margin
 * dialog and export. rooms() makes the rows, setUpReport() ties them to a ListReport, and
 * prepare() lays out the pages without any window, while the preview tests hand the same report to
 * a TPrevForm. The form and the report work on addresses, so rows and report must live as long as
 * they are in use. A dialog is answered by a handler that has to be pushed to DialogRunner before
 * the click or key that opens it.
 */
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "OwnPrintForm.h"
#include "SetPrintFormUnit.h"
#include "DataWindowFixture.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QToolButton>

using namespace velmora;
using namespace velmora::test;

namespace {

MemoryRows rooms(int count)
{
    using K = RowSource::Kind;
    MemoryRows rows({{"ROOM_NO", "房号", K::Text},
                        {"CLIENT_NAME", "客户名称", K::Text},
                        {"AREA", "建筑面积", K::Decimal},
                        {"TOTAL_MONEY", "总价", K::Decimal},
                        {"SIGN_DATE", "签约日期", K::Date}});
    // Row 1 is A-001, 客户1 O'Neil, 81.25 and 1000100.00, and the following rows count up from
    // there. Amounts are parsed from text so that they stay exact, which lets the tests compare
    // totals to the last digit.
    for (int i = 1; i <= count; ++i)
        rows.addRow({QString("A-%1").arg(i, 3, 10, QChar('0')), QString("客户%1 O'Neil").arg(i),
                     Decimal::parse(QString("%1.25").arg(80 + i))->toVariant(),
                     Decimal::parse(QString("%1.00").arg(1000000 + i * 100))->toVariant(), QDate(2026, 1, 1).addDays(i)});
    return rows;
}

// The report keeps the address of the rows and no copy, so the caller must keep them alive as long
// as the report is used.
void setUpReport(ListReport &report, RowSource &rows)
{
    report.Title = "房间销售清单";
    report.DataSet = &rows;
    // In the summary entry plain text such as 合计 is printed as it is, @Count gives the number of
    // rows, @Sum the total of the column, and an empty entry leaves the cell blank.
    report.Columns = {{"ROOM_NO", "房号", 25, "合计", 0},
                      {"CLIENT_NAME", "客户名称", 0, "@Count", 0},
                      {"AREA", "建筑面积", 30, "@Sum", 0},
                      {"TOTAL_MONEY", "总价", 35, "@Sum", 0},
                      {"SIGN_DATE", "签约日期", 30, "", 0}};
}

// Counts the page objects in the raw file, or gives -1 when it cannot be opened, which no expected
// count can match.
int pdfPageCount(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The look-ahead leaves out /Type /Pages, the node that holds the page tree; counting it would
    // make a two-page file look like three.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    return int(QString::fromLatin1(f.readAll()).count(page));
}

// One row per report name. storedMargins() inserts without naming columns, so their order here
// matters: name, top, bottom, left, right.
void createPrintTable(const QString &db)
{
    QVERIFY(ExecSQL(db, "CREATE TABLE SYS_PRINT_TABLE (PRINT_NAME VARCHAR(80) NOT NULL, TOP_MARGIN NUMERIC(6,2), "
                        "BUTTOM_MARGIN NUMERIC(6,2), LEFT_MARGIN NUMERIC(6,2), RIGHT_MARGIN NUMERIC(6,2), "
                        "CONSTRAINT PK_SYS_PRINT_TABLE PRIMARY KEY (PRINT_NAME))"));
}

// Finds a button by its object name and gives null when there is none, so a renamed button must be
// renamed in the tests as well.
QToolButton *button(QWidget *form, const char *name) { return form->findChild<QToolButton *>(name); }

} // namespace

// The temporary folder belongs to the test object and is shared by the PDF and the export test; it
// is removed with the object and not after each test.
class TestPrintPreview : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void init() { startWindowTest(); }
    // Also drops a handler that was never meant to run, such as the one that proves a disabled
    // print button asks for nothing.
    void cleanup() { DialogRunner::clear(); }

    // Title on the first page, header on every page, the summary after the last row.
    void paging_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("top");
        QTest::addColumn<QList<int>>("rowsPerPage");
        QTest::addColumn<int>("summaryPage");
        // With a top margin of 10 the first page holds 36 lines below the title and header, later
        // pages 38, and the summary takes the place of one row. An empty report still gets one
        // page, for its title and summary.
        QTest::newRow("no rows: one page") << 0 << 10.0 << QList<int>{0} << 0;
        QTest::newRow("35 rows and the summary fit one page") << 35 << 10.0 << QList<int>{35} << 0;
        // The rows fill the first page exactly, so the summary moves to a page of its own that
        // counts 0 rows.
        QTest::newRow("36 rows push the summary over") << 36 << 10.0 << QList<int>{36, 0} << 1;
        QTest::newRow("50 rows: two pages") << 50 << 10.0 << QList<int>{36, 14} << 1;
        // 73 is 36 + 37, which leaves one line of the second page for the summary. One row more
        // fills that line, and the summary needs a third page.
        QTest::newRow("73 rows: second page full with summary") << 73 << 10.0 << QList<int>{36, 37} << 1;
        QTest::newRow("74 rows: three pages") << 74 << 10.0 << QList<int>{36, 38, 0} << 2;
        // Raising the margin from 10 to 19 costs the first page one row, 35 instead of 36, and the
        // row moves to the second page.
        QTest::newRow("a wider top margin takes rows") << 50 << 19.0 << QList<int>{35, 15} << 1;
    }
    void paging()
    {
        QFETCH(int, rows);
        QFETCH(double, top);
        QFETCH(QList<int>, rowsPerPage);
        QFETCH(int, summaryPage);
        MemoryRows data = rooms(rows);
        ListReport report("RoomListReport");
        setUpReport(report, data);
        report.TopMargin = top;
        const ListReport::Pages pages = report.prepare();
        QList<int> got;
        // Running total of the rows seen so far. Each page must start where the one before ended:
        // with 50 rows page 0 starts at 0 and page 1 at 36, so no row is lost or printed twice.
        int first = 0;
        for (int i = 0; i < pages.count(); ++i) {
            got << pages.pages[i].rowCount;
            QCOMPARE(pages.pages[i].firstRow, first);
            first += pages.pages[i].rowCount;
            QCOMPARE(pages.pages[i].title, i == 0);
            QCOMPARE(pages.pages[i].summary, i == summaryPage);
        }
        QCOMPARE(got, rowsPerPage);
    }

    // Columns are as wide as their captions, values and totals; too many for the
    // paper upright turn it, then shrink the font, and then go on in bands of pages.
    void widthsFollowContents_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<bool>("smaller");
        QTest::addColumn<int>("bands");
        // The rows follow the order in which the layout gives way: upright at full size, then
        // landscape, then a smaller font, and bands when even the smallest font is too wide.
        QTest::newRow("5 columns: upright, full size") << 5 << false << false << 1;
        QTest::newRow("8 columns: landscape") << 8 << true << false << 1;
        QTest::newRow("12 columns: landscape, smaller") << 12 << true << true << 1;
        QTest::newRow("40 columns: bands at the smallest font") << 40 << true << true << 3;
    }
    void widthsFollowContents()
    {
        QFETCH(int, columns);
        QFETCH(bool, landscape);
        QFETCH(bool, smaller);
        QFETCH(int, bands);
        using K = RowSource::Kind;
        QList<RowSource::Column> cols;
        for (int c = 0; c < columns; ++c)
            cols.append({QString("F%1").arg(c), QString("附属房产金额%1").arg(c), K::Decimal});
        MemoryRows data(cols);
        for (int r = 0; r < 50; ++r) {
            QVariantList row;
            // The same amount in 50 rows adds up to 2063862537.5, so the total is longer than the
            // values above it and a column sized by its values alone would be too narrow.
            for (int c = 0; c < columns; ++c)
                row << Decimal::parse("41277250.75")->toVariant();
            data.addRow(row);
        }
        ListReport report("WideList");
        report.DataSet = &data;
        // No width is given, which leaves the report to work it out from the contents.
        for (const auto &c : cols)
            report.Columns.append({.fieldName = c.name, .caption = c.caption, .summary = "@Sum"});
        const auto pages = report.prepare();
        QCOMPARE(pages.orientation == QPageLayout::Landscape, landscape);
        QCOMPARE(pages.fontSize < ListReport::kFontSize, smaller);
        QCOMPARE(int(pages.bands.size()), bands);
        // The texts are measured in bold at the size prepare() settled on. The family must be the
        // one the report measures with, or the widths could not be compared.
        QFont font(QStringLiteral("WenQuanYi Micro Hei"));
        font.setPixelSize(pages.fontSize);
        font.setBold(true);
        const QFontMetrics fm(font);
        // The first column the next band must start with. Bands have to follow each other without
        // gap or overlap, and at the end this must equal the number of columns.
        int next = 0;
        for (const auto &band : pages.bands) {
            QCOMPARE(band.first, next);
            next += band.count;
            int across = 0;
            for (int c = band.first; c < band.first + band.count; ++c) {
                across += pages.columnWidths[c];
                // The text must leave 30 units of the column free, so that neighbouring cells do
                // not touch.
                QVERIFY(fm.horizontalAdvance(pages.columns[c].caption) <= pages.columnWidths[c] - 30);
                QVERIFY(fm.horizontalAdvance(pages.summaryTexts[c]) <= pages.columnWidths[c] - 30);
            }
            // A band has to fit between the side margins, as its columns are printed on one sheet.
            QVERIFY(across <= pages.width - pages.left - pages.right);
        }
        QCOMPARE(next, columns);
        // Each page of rows is printed once per band, every band with the title first.
        QCOMPARE(pages.count() % bands, 0);
        // With 3 bands, pages 0 to 2 show the same rows and all carry the title, while page 4 is
        // band 1 (4 % 3) of the next rows and has none.
        for (int i = 0; i < pages.count(); ++i) {
            QCOMPARE(pages.pages[i].band, i % bands);
            QCOMPARE(pages.pages[i].title, i < bands);
        }
    }

    void summaries()
    {
        // Three rows give 81.25 + 82.25 + 83.25 = 246.75 and 1000100 + 1000200 + 1000300 =
        // 3,000,600. Totals are grouped by thousands, and zero decimals are left out.
        MemoryRows data = rooms(3);
        ListReport report("RoomListReport");
        setUpReport(report, data);
        const auto pages = report.prepare();
        QCOMPARE(pages.summaryTexts, QStringList({"合计", "3", "246.75", "3,000,600", ""}));
    }

    // A two-page list report: paging through the preview, then printing where no printer exists.
    void twoPagePreview()
    {
        // With a printer present F11 would send the pages there and no file name would be asked
        // for, so the test is skipped.
        if (TPrevForm::printerAvailable())
            QSKIP("a printer is installed: printing would not go to PDF");
        MemoryRows data = rooms(50);
        ListReport report("RoomListReport");
        setUpReport(report, data);
        QPointer<TPrevForm> form = new TPrevForm;
        form->setPreviewReport(&report);
        form->resize(1000, 900);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));

        QCOMPARE(form->OwnQRPre->pageCount(), 2);
        QCOMPARE(form->OwnQRPre->pageNumber(), 1);
        QCOMPARE(form->OwnQRPre->zoom(), 100);
        QCOMPARE(form->statusText(), QString("总共2页,第1页"));
        // setPreviewReport() alone offers neither the margin settings nor the export; the buttons
        // appear after SetReport() and OfferExport().
        QVERIFY(!button(form, "Button_Set")->isVisible());
        QVERIFY(!button(form, "Button_Excel")->isVisible());
        QVERIFY(button(form, "PrintSB")->isVisible());

        button(form, "sbtnNext")->click();
        // After paging the text has a blank behind the comma, unlike the text shown when the
        // report is loaded. The comparison is exact, so both forms must be kept.
        QCOMPARE(form->statusText(), QString("总共2页, 第2页"));
        // Already on the last page: the click must neither move on nor wrap round to page 1.
        button(form, "sbtnNext")->click();
        QCOMPARE(form->OwnQRPre->pageNumber(), 2);
        button(form, "sbtnFirst")->click();
        QCOMPARE(form->statusText(), QString("总共2页, 第1页"));
        button(form, "sbtnPre")->click();
        QCOMPARE(form->OwnQRPre->pageNumber(), 1);
        button(form, "sbtnEnd")->click();
        QCOMPARE(form->OwnQRPre->pageNumber(), 2);
        // The pictures only when a picture folder is set.
        const QString shots = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
        if (!shots.isEmpty())
            QVERIFY(QDir().mkpath(shots) && form->OwnQRPre->pageImage().save(shots + "/preview-page2.png"));
        button(form, "sbtnAll")->click();
        // A whole page does not fit a window of this size at 100 percent, so showing all of it has
        // to shrink the page.
        QVERIFY(form->OwnQRPre->zoom() < 100);
        form->ZoomInAction->trigger();
        // Read after the zoom-in step, so the following zoom-out must take exactly one percent
        // from this value.
        const int fit = form->OwnQRPre->zoom();
        form->ZoomOutAction->trigger();
        QCOMPARE(form->OwnQRPre->zoom(), fit - 1);
        button(form, "sbtn100")->click();
        button(form, "sbtnFirst")->click();
        QCOMPARE(form->OwnQRPre->zoom(), 100);

        if (!shots.isEmpty()) {
            QVERIFY(form->grab().save(shots + "/preview.png"));
            QVERIFY(form->OwnQRPre->pageImage().save(shots + "/preview-page1.png"));
        }

        // F11 prints: no printer, so the user names a PDF file.
        const QString pdf = m_dir.filePath("清单.pdf");
        QString suggested;
        DialogRunner::push([&](QDialog *d) {
            auto *fd = qobject_cast<QFileDialog *>(d);
            // The name the form proposes is noted before the handler replaces it; it is built from
            // the report's title.
            suggested = fd->selectedFiles().value(0);
            fd->selectFile(pdf);
            return int(QDialog::Accepted);
        });
        QTest::keyClick(form, Qt::Key_F11);
        QVERIFY(suggested.endsWith("房间销售清单.pdf"));
        QVERIFY2(prompts().entries().isEmpty(), qPrintable(prompts().last()));
        QCOMPARE(pdfPageCount(pdf), 2);

        // A disabled print button: F11 does nothing.
        QFile::remove(pdf);
        // The file of the first print has just been removed, so if one is found afterwards it can
        // only come from a second print.
        form->PrintSB->setEnabled(false);
        bool asked = false;
        DialogRunner::push([&](QDialog *) {
            asked = true;
            return int(QDialog::Rejected);
        });
        QTest::keyClick(form, Qt::Key_F11);
        QVERIFY(!asked);
        QVERIFY(!QFile::exists(pdf));

        // F4 closes, and the window frees itself.
        QTest::keyClick(form, Qt::Key_F4);
        QTRY_VERIFY(form.isNull());
    }

    // Paper chosen in the printer set-up lays the pages out again.
    void printerSetup()
    {
        MemoryRows data = rooms(50);
        ListReport report("RoomListReport");
        setUpReport(report, data);
        TPrevForm form;
        form.setPreviewReport(&report);
        QCOMPARE(form.OwnQRPre->pageCount(), 2);
        DialogRunner::push([](QDialog *d) {
            auto *dlg = qobject_cast<QPageSetupDialog *>(d);
            // The handler changes the dialog's printer the way a user's choice would. After
            // Accepted the form takes the orientation over into the report and lays the pages out
            // anew, and the lower landscape page needs 3 pages for the 50 rows instead of 2.
            dlg->printer()->setPageOrientation(QPageLayout::Landscape);
            return int(QDialog::Accepted);
        });
        form.PrinterSetupAction->trigger();
        QCOMPARE(report.Orientation, QPageLayout::Landscape);
        QCOMPARE(form.OwnQRPre->pageCount(), 3);
        QCOMPARE(form.statusText(), QString("总共3页,第1页"));

        DialogRunner::push([](QDialog *d) {
            // The printer object is changed here too, but the dialog is rejected, so the form must
            // keep the landscape layout with its 3 pages.
            qobject_cast<QPageSetupDialog *>(d)->printer()->setPageOrientation(QPageLayout::Portrait);
            return int(QDialog::Rejected);
        });
        form.PrinterSetupAction->trigger();
        QCOMPARE(form.OwnQRPre->pageCount(), 3);
    }

    // Refusing to name a file is the user's choice and no error, so it must end without a message.
    void cancelledPdfPrintsNothing()
    {
        if (TPrevForm::printerAvailable())
            QSKIP("a printer is installed");
        MemoryRows data = rooms(3);
        ListReport report("RoomListReport");
        setUpReport(report, data);
        TPrevForm form;
        form.setPreviewReport(&report);
        DialogRunner::push([](QDialog *) { return int(QDialog::Rejected); });
        form.PrintSB->click();
        QVERIFY(prompts().entries().isEmpty());
    }

    void storedMargins_data() { addBackendRows(); }
    void storedMargins()
    {
        ScratchDb db(currentBackend());
        createPrintTable(db.name());
        // The values lie inside and on the limits: 5 and 12.50 are taken, while 20 and 0 are not,
        // as both ends of the range are excluded.
        QVERIFY(ExecSQL(db.name(), "INSERT INTO SYS_PRINT_TABLE VALUES (?, ?, ?, ?, ?)",
                        {"RoomListReport", 5, 20, 0, "12.50"}));
        MemoryRows data = rooms(3);
        ListReport report("RoomListReport");
        setUpReport(report, data);
        TPrevForm form;
        form.SetReport(&report, 20, 20);
        QCOMPARE(report.TopMargin, 5.0);      // within (0, 20)
        QCOMPARE(report.BottomMargin, 10.0);  // 20 leaves the report's own
        QCOMPARE(report.LeftMargin, 10.0);    // 0 leaves the report's own
        QCOMPARE(report.RightMargin, 12.5);
    }

    // The margin dialog through the preview: the first save inserts, the second updates.
    void savingMargins_data() { addBackendRows(); }
    void savingMargins()
    {
        ScratchDb db(currentBackend());
        createPrintTable(db.name());
        MemoryRows data = rooms(3);
        // The name is the key in the table and contains a quote, so saving and finding it again
        // works only if it is treated as a value and not as part of the statement.
        ListReport report("O'Neil报表");
        setUpReport(report, data);
        TPrevForm form;
        form.setPreviewReport(&report);
        QVERIFY(form.Button_Set->isHidden());
        // Called directly because the button is hidden. Without SetReport() the form has no report
        // whose margins could be set, and it says so.
        form.setMargins();
        QCOMPARE(prompts().last(), QString("没有报表对象"));
        form.SetReport(&report, 20, 20);
        QVERIFY(!form.Button_Set->isHidden());

        const auto setTopLeft = [](const QString &top, const QString &left) {
            // The texts are captured by value, since the handler runs at a later click, when
            // setTopLeft() has long returned and its arguments are gone.
            DialogRunner::push([=](QDialog *d) {
                auto *dlg = static_cast<TSetPrintForm *>(d);
                dlg->findChild<QLineEdit *>("TopEdit")->setText(top);
                dlg->findChild<QLineEdit *>("LeftEdit")->setText(left);
                dlg->findChild<QPushButton *>("OKButton")->click();
                return dlg->result();
            });
        };
        setTopLeft("5", "8");
        prompts().clear();
        form.Button_Set->click();
        QCOMPARE(prompts().texts(), QStringList{"请关闭打印预览窗口后，再重新打开"});
        QCOMPARE(report.TopMargin, 5.0);
        // The dialog asks for top and left alone and takes the others from the total of 20: the
        // bottom is 20 - 5 = 15 and the right 20 - 8 = 12.
        QCOMPARE(report.BottomMargin, 15.0);
        QCOMPARE(report.RightMargin, 12.0);
        QCOMPARE(GetSQLValueStr(db.name(), "SELECT COUNT(*) FROM SYS_PRINT_TABLE"), QString("1"));

        setTopLeft("7", "3");
        form.Button_Set->click();
        // Still one row after the second save, so the existing row was updated and not joined by
        // another.
        QCOMPARE(GetSQLValueStr(db.name(), "SELECT COUNT(*) FROM SYS_PRINT_TABLE"), QString("1"));
        const QVariantList row = GetSQLValues(db.name(), "SELECT TOP_MARGIN, BUTTOM_MARGIN, LEFT_MARGIN, RIGHT_MARGIN "
                                                         "FROM SYS_PRINT_TABLE WHERE PRINT_NAME = ?",
                                              {"O'Neil报表"}).toList();
        QCOMPARE(row.size(), 4);
        // Compared as Decimal because the back ends need not hand a NUMERIC column over in the
        // same type or with the same number of decimals.
        QCOMPARE(Decimal::fromVariant(row[0]), Decimal(7));
        QCOMPARE(Decimal::fromVariant(row[1]), Decimal(13));
        QCOMPARE(Decimal::fromVariant(row[2]), Decimal(3));
        QCOMPARE(Decimal::fromVariant(row[3]), Decimal(17));

        // The preview keeps the pages it has until it is opened again.
        TPrevForm again;
        again.SetReport(&report, 20, 20);
        QCOMPARE(report.TopMargin, 7.0);

        // A failing statement is reported, and the reopen prompt still follows.
        QVERIFY(ExecSQL(db.name(), "DROP TABLE SYS_PRINT_TABLE"));
        setTopLeft("6", "6");
        prompts().clear();
        // The table is gone, so the save fails. The order of the two messages is checked too:
        // first the error, then the request to reopen.
        form.Button_Set->click();
        QCOMPARE(prompts().texts(), QStringList({"设置参数保存错误", "请关闭打印预览窗口后，再重新打开"}));
    }

    void marginDialog_data()
    {
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("bottomShown");
        QTest::addColumn<QString>("message");
        QTest::newRow("top 5 shows bottom 15") << "5" << "5" << "15" << "";
        // The bottom shown is 20 minus the top, here 0, and a margin of 0 is refused like a
        // negative one.
        QTest::newRow("top 20 leaves no bottom") << "20" << "5" << "0" << "下边距不能小于等于零";
        // An empty top is not read as 0, which would show 20; the bottom keeps the 10 it had.
        QTest::newRow("top empty") << "" << "5" << "10" << "必须输入上边距";
        QTest::newRow("top 0") << "0" << "5" << "20" << "上边距不能小于等于零";
        QTest::newRow("left empty") << "5" << "" << "15" << "必须输入左边距";
        QTest::newRow("left 0") << "5" << "0" << "15" << "左边距不能小于等于零";
        // The right margin would be 20 - 25 = -5. The dialog refuses it although the left value by
        // itself is above zero.
        QTest::newRow("left 25 leaves no right") << "5" << "25" << "15" << "右边距不能小于等于零";
    }
    void marginDialog()
    {
        QFETCH(QString, top);
        QFETCH(QString, left);
        QFETCH(QString, bottomShown);
        QFETCH(QString, message);
        TSetPrintForm dlg;
        // Totals and margins must be set before loadMargins(), which fills the edits from them.
        dlg.VerticalTotal = 20;
        dlg.HorizontalTotal = 20;
        dlg.TopMargin = dlg.BottomMargin = dlg.LeftMargin = dlg.RightMargin = 10;
        dlg.loadMargins();
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QCOMPARE(dlg.BottomEdit->text(), QString("10"));
        // Setting the text is enough to refresh the bottom margin; the user need not leave the
        // edit first.
        dlg.TopEdit->setText(top);
        dlg.LeftEdit->setText(left);
        QCOMPARE(dlg.BottomEdit->text(), bottomShown);
        // Esc runs the OK button.
        QTest::keyClick(&dlg, Qt::Key_Escape);
        // For the accepted case the expected message is empty, and so is last() when no prompt was
        // given, so one comparison serves all rows.
        QCOMPARE(prompts().last(), message);
        QCOMPARE(dlg.result() == QDialog::Accepted, message.isEmpty());
        QCOMPARE(dlg.isVisible(), !message.isEmpty());
        if (message.isEmpty())
            QCOMPARE(dlg.BottomMargin, 15.0);
    }

    // A list report with rows offers its export: its columns with a field, the name given.
    void offerExport()
    {
        MemoryRows data = rooms(2);
        ListReport report("RoomListReport");
        setUpReport(report, data);
        // A column without a field has no data to export. It is added to show that the export list
        // skips it, though the printed report has it.
        report.Columns.append({"", "空列", 10, "", 0});
        TPrevForm form;
        form.OfferExport(report, "房间清单");
        QVERIFY(!form.Button_Excel->isHidden());
        QCOMPARE(form.KQExcel->DataSet, &data);
        QCOMPARE(form.KQExcel->ReportName, QString("房间清单"));
        QStringList fields;
        for (const TExcelFieldName &f : form.ExcelFields)
            fields << f.FieldName + "|" + f.Caption;
        QCOMPARE(fields, (QStringList{"ROOM_NO|房号", "CLIENT_NAME|客户名称", "AREA|建筑面积", "TOTAL_MONEY|总价",
                                      "SIGN_DATE|签约日期"}));

        // This report has no data set at all, so nothing is offered: the button stays hidden and
        // the export keeps no data source.
        ListReport empty("NoRows");
        TPrevForm other;
        other.OfferExport(empty, "x");
        QVERIFY(other.Button_Excel->isHidden());
        QVERIFY(!other.KQExcel->DataSet);
    }

    void exportButton()
    {
        QString opened;
        // Takes the place of opening the finished file in another program and notes its path
        // instead. Returning true reports that the opening worked.
        TKQExcel::setOpener([&](const QString &p) {
            opened = p;
            return true;
        });
        G().TempDir = m_dir.path();
        MemoryRows data = rooms(3);
        ListReport report("RoomListReport");
        setUpReport(report, data);
        TPrevForm form;
        form.setPreviewReport(&report);
        form.ExcelID = true;
        form.KQExcel->DataSet = &data;
        form.KQExcel->ReportName = report.Title;
        form.ExcelFields = {{"ROOM_NO", {}, "房号"}, {"AREA", {}, "建筑面积"}};
        // OfferExport() is not used here, so the test fills in the export and shows the button by
        // hand.
        form.Button_Excel->setVisible(true);
        form.Button_Excel->click();
        // The opener refers to a local variable and must be taken out before the test ends. It is
        // done ahead of the checks, as a failing one returns at once and would leave the opener in
        // place.
        TKQExcel::setOpener(nullptr);
        QVERIFY2(prompts().entries().isEmpty(), qPrintable(prompts().last()));
        QVERIFY(form.KQExcel->ID);
        // The file handed to the opener must be the one the export says it wrote last, and the
        // next check makes sure it is on disk.
        QCOMPARE(opened, form.KQExcel->lastFile());
        QVERIFY(QFile::exists(opened));
    }
};

VELMORA_TEST_MAIN(TestPrintPreview)
#include "tst_printpreview.moc"
