// Printing and previewing: a PDF where no printer is installed (read back with
// poppler's tools), the progress box's stop, the preview driven by its buttons
// and keys, and the page set-up dialogs.
#include "PdfFixture.h"
#include "RuntimeFixture.h"

#include "KQEditUnit.h"
#include "Margin.h"
#include "Preview.h"
#include "REPMESS.h"
#include "SelectItemUnit.h"

#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

using namespace velmora;
using namespace velmora::test;

namespace {

// The cells of a line are parted by "|". The four lines are the title, the detail line repeated
// for each record of D, the page footer, and the footer that only the last page gets. `SUMPAGE(3)
// and `SUM(3) count columns from one, so 3 is the MONEY column. Adding or moving a column
// therefore changes these numbers as well as the cell positions that the preview test reads.
const QStringList kList = {QStringLiteral("收款清单"), QStringLiteral("`序号|#D.NAME|#D.MONEY"),
                           QStringLiteral("`PAGENUM/|小计|`SUMPAGE(3)"), QStringLiteral("合计||`SUM(3)")};
// Page height at which ten detail rows fit above one footer line, so 25 records make pages of 10,
// 10 and 5. The page counts, the stop counts and the fitted zoom expected below all rest on this
// number.
constexpr int kTenRows = 495;

} // namespace

// Each test builds its own form, runtime or control, but the recorded prompts, the queued dialog
// steps and the printer's device mode are reached through free or static calls and outlive a test.
// The steps that operate a dialog are pushed before the call that opens it, because that call
// returns only once the dialog is done. Nested dialogs take their steps in the order they were
// pushed.
class TestReportPrint : public QObject {
    Q_OBJECT
private slots:
    // A skip or a failure here keeps the test functions from running at all. Without poppler's
    // tools the PDFs could not be read back, and with a printer present the print tests would not
    // take the PDF path they check.
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
            QSKIP("poppler-utils (pdfinfo, pdftotext) is not installed");
        QVERIFY(!TReportRunTime::PrinterPresent()); // these tests print to PDF
    }

    // Runs before each test function and again before each data row. A prompt or an unused dialog
    // step left by one row would otherwise be counted, or answer a dialog, in the next.
    void init()
    {
        prompts().clear();
        DialogRunner::clear();
    }

    // Prints 25 records straight to a PDF and reads the file back. The binding comes from a
    // SetDataSet line that names the form's own Query, so this also covers the way from the script
    // line to the printed page.
    void pdfOfThreePages()
    {
        QTemporaryDir dir;
        ListForm form(25);
        TReportRunTime rt(&form);
        rt.setSetData({QStringLiteral("SetDataSet(D,Query);")});
        QVERIFY(loadTemplate(rt, listTemplate(kList, kTenRows)));
        rt.Title = QStringLiteral("收款清单");
        rt.PdfFileName = dir.filePath(QStringLiteral("收款清单.pdf"));
        rt.PrintReport(true);
        QVERIFY(prompts().entries().isEmpty());
        const QString info = pdfInfo(rt.PdfFileName);
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))), qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Title:\\s+收款清单\\n"))), qPrintable(info));
        QVERIFY2(info.contains(QStringLiteral("(A4)")), qPrintable(info));
        const QString first = pdfText(rt.PdfFileName, 1);
        QVERIFY2(first.contains(QStringLiteral("客户1")) && first.contains(QStringLiteral("客户10")), qPrintable(first));
        // Record 11 belongs to page two, as ten rows fill page one. The grand total's label is
        // missing here because its footer is printed on the last page alone; the page footer has a
        // different label.
        QVERIFY(!first.contains(QStringLiteral("客户11")));
        QVERIFY(first.contains(QStringLiteral("第 1/3 页")));
        QVERIFY(!first.contains(QStringLiteral("合计")));
        const QString last = pdfText(rt.PdfFileName, 3);
        QVERIFY2(last.contains(QStringLiteral("客户25")) && last.contains(QStringLiteral("第 3/3 页")), qPrintable(last));
        // 100.10 x (1 + ... + 25), exactly.
        QVERIFY(last.contains(QStringLiteral("合计")) && last.contains(QStringLiteral("32532.5")));
        // Nothing but the file is left in the folder, and the bindings are freed.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("收款清单.pdf")});
        // Outside a preview the bindings are released when printing ends, while the three built
        // pages stay in PageStreams.
        QVERIFY(rt.DataSets.isEmpty());
        QVERIFY(rt.PageStreams.size() == 3);
    }

    // Follows the paper settings from the template into the device mode, first for a numbered
    // paper and then for one given by its page size.
    void paperOfTheTemplate()
    {
        QTemporaryDir dir;
        ListForm form(3);
        TReportRunTime rt(&form);
        rt.AddDataSetItem(QStringLiteral("D"), form.query);
        QVERIFY(loadTemplate(rt, listTemplate(kList, kTenRows)));
        // Set after loading, since the template brings its own paper settings with it. Orientation
        // 2 puts the long side across: the PDF page must be about 842 x 595 points, not 595 x 842.
        rt.TemplateLines.PaperSize = 9;
        rt.TemplateLines.PaperOrientation = 2;
        rt.PdfFileName = dir.filePath(QStringLiteral("横向.pdf"));
        rt.PrintReport(true);
        QVERIFY2(pdfInfo(rt.PdfFileName).contains(QRegularExpression(QStringLiteral("Page size:\\s+84[12][.0-9]* x 595[.0-9]* pts \\(A4\\)"))), qPrintable(pdfInfo(rt.PdfFileName)));
        QCOMPARE(ReportPrinter::DeviceMode().PaperSize, 9);
        // A paper of the template's own takes its size from the page.
        rt.TemplateLines.PaperSize = kPaperCustom;
        // Width and height of the page area are turned back into paper lengths in tenths of a
        // millimetre: 758 gives 2100 and 1037 gives 2970. The two directions have different
        // scales, about 3.61 units a millimetre across and 3.49 down, so they must not share one
        // factor.
        rt.TemplateLines.PageWidth = 758;
        rt.TemplateLines.PageHeight = 1037;
        rt.InitDevMode();
        QCOMPARE(ReportPrinter::DeviceMode().PaperLength, 2970);
        QCOMPARE(ReportPrinter::DeviceMode().PaperWidth, 2100);
        // The template was last set to orientation 2 above, yet a paper of its own comes out as 1:
        // its width and height already say which way it lies.
        QCOMPARE(ReportPrinter::DeviceMode().PaperOrientation, 1);
        // InitDevMode also writes the derived length back into the template lines, not only into
        // the device mode.
        QCOMPARE(rt.TemplateLines.PaperLength, 2970);
    }

    // The stop can fall into either phase of PrintReport. In the first no printing has begun; in
    // the second two pages have already been printed when the button is pressed.
    void stopLeavesNoHalfFile_data()
    {
        QTest::addColumn<bool>("whilePrinting");
        QTest::newRow("while the pages are built") << false;
        QTest::newRow("while they are printed") << true;
    }

    // The stop is pressed from inside the pageDone signal, so it arrives between two pages just as
    // a user's click would. Whatever the phase, the file printed earlier must survive byte for
    // byte and no second file may remain beside it.
    void stopLeavesNoHalfFile()
    {
        QFETCH(bool, whilePrinting);
        QTemporaryDir dir;
        ListForm form(25);
        TReportRunTime rt(&form);
        rt.AddDataSetItem(QStringLiteral("D"), form.query);
        QVERIFY(loadTemplate(rt, listTemplate(kList, kTenRows)));
        rt.PdfFileName = dir.filePath(QStringLiteral("清单.pdf"));
        // An earlier printout of the same name stays as it was.
        {
            // The enclosing block closes the file before printing starts, so its three bytes are
            // on disk and no open handle stands in the way of the print run.
            QFile old(rt.PdfFileName);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        int pages = 0;
        connect(&rt, &TReportRunTime::pageDone, this, [&](int page) {
            ++pages;
            // pageDone comes for built pages and for printed pages, and printing() tells the two
            // apart. Without that test the stop would be pressed on page two of the building phase
            // in both rows.
            if (page == 2 && rt.printing() == whilePrinting) {
                // The user presses the box's stop button.
                auto *stop = rt.progressBox()->findChild<QPushButton *>(QStringLiteral("StopButton"));
                QVERIFY(rt.progressBox()->isVisible());
                stop->click();
            }
        });
        rt.PrintReport(true);
        // A stop asked for by the user is no error, so it must end without a message.
        QVERIFY(prompts().entries().isEmpty());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("清单.pdf")});
        QFile old(rt.PdfFileName);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
        QVERIFY(!rt.progressBox()->isVisible());
        // Stopped while building, two pages were reported. Stopped while printing, the three built
        // pages come first and then two printed ones, five in all.
        QCOMPARE(pages, whilePrinting ? 3 + 2 : 2);
    }

    // Drives one preview through paging, zooming and printing. The checks run inside the dialog
    // step, while PreviewReport is still waiting; what the runtime gives up on closing is checked
    // after it returns.
    void preview()
    {
        ListForm form(25);
        TReportRunTime rt(&form);
        rt.setSetData({QStringLiteral("SetDataSet(D,Query);")});
        QVERIFY(loadTemplate(rt, listTemplate(kList, kTenRows)));
        QTemporaryDir out;
        rt.PdfFileName = out.filePath(QStringLiteral("预览打印.pdf"));
        bool ran = false;
        // The step captures the locals by reference. That holds because it runs within
        // PreviewReport, before this function returns.
        DialogRunner::push([&](QDialog *d) {
            ran = true;
            auto *p = qobject_cast<TPreviewForm *>(d);
            if (!p)
                return int(QDialog::Rejected);
            // The fitted zoom depends on the window size, so the size is fixed before the fit is
            // computed. The expected value further down repeats the numbers 900 and 800.
            p->resize(900, 800);
            p->show();
            auto btn = [&](const char *name) { return p->findChild<QToolButton *>(QLatin1String(name)); };
            auto status = [&] { return p->StatusPanel->text(); };
            // On failure QVERIFY and QCOMPARE leave the enclosing function with a plain return,
            // which does not compile in a lambda that returns int. The inner lambda returns
            // nothing, and after a failed check control still reaches the close button below, so
            // the dialog is not left open.
            [&] {
                QVERIFY2(rt.KeepDataSets, "bindings kept while the preview is open");
                // The status panel uses a full-width slash and no blanks, unlike the page number
                // printed in the footer. The two texts are not interchangeable in these checks.
                QCOMPARE(status(), QStringLiteral("第1／3页"));
                QVERIFY(!btn("PrevPageBtn")->isEnabled() && !btn("But1")->isEnabled());
                QVERIFY(btn("NextPageBtn")->isEnabled() && btn("But2")->isEnabled());
                QVERIFY(!btn("SpeedButton2")->isEnabled());
                QVERIFY(!btn("SpeedButton1")->isEnabled()); // a template from a stream has no file to set up
                QVERIFY(!p->ReportControl1->isEnabled());
                btn("NextPageBtn")->click();
                QCOMPARE(status(), QStringLiteral("第2／3页"));
                QTest::keyClick(p, Qt::Key_End);
                QCOMPARE(status(), QStringLiteral("第3／3页"));
                QVERIFY(!btn("NextPageBtn")->isEnabled() && !btn("But2")->isEnabled());
                QVERIFY(cellAt(*p->ReportControl1, 6, 0)->CellText == QStringLiteral("第 3/3 页"));
                QTest::keyClick(p, Qt::Key_PageUp);
                QCOMPARE(status(), QStringLiteral("第2／3页"));
                btn("But1")->click();
                QCOMPARE(status(), QStringLiteral("第1／3页"));
                // Fitted to the window, then zoomed within bounds.
                btn("SpeedButton3")->click();
                const int fit = p->Zoom;
                // By height (800 - 110) / 495 gives 139 percent, capped at 100; by width (900 -
                // 170) / 758 gives 96. The smaller one wins, so the page is fitted at 96 percent.
                QCOMPARE(fit, qMin(int(double(800 - 110) / 495 * 100) > 100 ? 100 : int(double(800 - 110) / 495 * 100),
                                   int(double(900 - 170) / 758 * 100) > 100 ? 100 : int(double(900 - 170) / 758 * 100)));
                btn("SpeedButton4")->click();
                QCOMPARE(p->Zoom, fit + 10);
                QCOMPARE(p->ReportControl1->ReportScale, fit + 10);
                QTest::keyClick(p, Qt::Key_Minus);
                QCOMPARE(p->Zoom, fit);
                // Twenty steps of ten down from 96 would pass below zero, so the lower bound must
                // catch them. The check asks for the bound itself, even where the steps would not
                // land on it.
                for (int i = 0; i < 20; ++i)
                    btn("SpeedButton5")->click();
                QCOMPARE(p->Zoom, TPreviewForm::kMinZoom);
                for (int i = 0; i < 60; ++i)
                    btn("SpeedButton4")->click();
                QCOMPARE(p->Zoom, TPreviewForm::kMaxZoom);
                btn("SpeedButton3")->click();
                // Printed from the preview: the bindings stay for it.
                btn("PrintBtn")->click();
                // Printing on its own frees the bindings when it ends. KeepDataSets holds them
                // here, so that the open preview can print again.
                QVERIFY(rt.KeepDataSets);
                QCOMPARE(rt.DataSets.size(), 1);
                QVERIFY(pdfInfo(rt.PdfFileName).contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))));
                QCOMPARE(status(), QStringLiteral("第1／3页"));
                // The picture is saved only when the environment variable names a folder; an
                // ordinary run writes none.
                const QString dir = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
                if (!dir.isEmpty()) {
                    QDir().mkpath(dir);
                    QVERIFY(p->grab().save(dir + QStringLiteral("/report-preview.png")));
                }
            }();
            btn("CloseBtn")->click();
            return p->result();
        });
        // Returns after the queued step has closed the dialog. Then the flag is reset and both the
        // pages and the bindings are gone; `ran` shows that a dialog did open.
        rt.PreviewReport(true);
        QVERIFY(ran);
        QVERIFY(!rt.KeepDataSets);
        QVERIFY(rt.PageStreams.isEmpty());
        QVERIFY(rt.DataSets.isEmpty());
        QVERIFY(prompts().entries().isEmpty());
    }

    // With no records there is no page to show, so the preview must not open. The message comes
    // twice, once from the run that counts the pages and once from the run that builds them.
    void previewWithoutPages()
    {
        ListForm form(0);
        TReportRunTime rt(&form);
        rt.AddDataSetItem(QStringLiteral("D"), form.query);
        QVERIFY(loadTemplate(rt, listTemplate(kList, kTenRows)));
        bool shown = false;
        DialogRunner::push([&](QDialog *) { shown = true; return int(QDialog::Accepted); });
        rt.PreviewReport(true);
        QVERIFY(!shown);
        // The queued step was not used and refers to the local `shown`, so it is dropped before
        // that variable goes out of scope.
        DialogRunner::clear();
        QCOMPARE(prompts().texts(), (QStringList{QStringLiteral("没有数据记录"), QStringLiteral("没有数据记录")}));
    }

    // Goes from the margin dialog through the paper choice to a paper of 100 x 150 mm, and
    // confirms each dialog on the way.
    void customPaper()
    {
        TReportControl c;
        c.NewTable(2, 2);
        c.PaperSize = 9;
        c.PaperOrientation = 1;
        c.PaperLength = 2970;
        c.PaperWidth = 2100;
        QString shownWidth, shownHeight;
        // The margin dialog's button opens two more dialogs in turn, so both of their steps are
        // pushed before it is clicked. Their order matters: the casts are static, and a step that
        // met the wrong dialog would use it as the wrong type.
        DialogRunner::push([&](QDialog *d) {
            auto *f = static_cast<TMarginkForm *>(d);
            f->TopMargin->setValue(30);
            DialogRunner::push(choose(1));
            DialogRunner::push([&](QDialog *paper) {
                auto *p = static_cast<TSetPrintPaperForm *>(paper);
                shownWidth = p->KQEdit1->text();
                shownHeight = p->KQEdit2->text();
                p->KQEdit1->setText(QStringLiteral("100"));
                p->KQEdit2->setText(QStringLiteral("150"));
                p->Button_ok->click();
                return p->result();
            });
            f->SpeedButton2->click();
            f->BitBtn1->click();
            return f->result();
        });
        QCOMPARE(TMarginkForm::Execute(nullptr, &c), 1);
        // The control keeps tenths of a millimetre, the entry fields show whole ones: 2100 appears
        // as 210 and 2970 as 297.
        QCOMPARE(shownWidth, QStringLiteral("210"));
        QCOMPARE(shownHeight, QStringLiteral("297"));
        // Scaled as an A4 page is: 100 x 758 / 210 gives 361 across, and 150 x 1037 / 297 gives
        // 524 down.
        QCOMPARE(c.PageWidth, 361);
        QCOMPARE(c.PageHeight, 524);
        QCOMPARE(c.PaperSize, kPaperCustom);
        QCOMPARE(ReportPrinter::DeviceMode().PaperSize, kPaperCustom);
        QCOMPARE(c.TopMarginMm, 30);
    }

    // The inner paper dialog is confirmed and the outer margin dialog is then cancelled. The outer
    // answer decides, so the accepted paper has to be undone along with the margin.
    void cancelRestoresThePaper()
    {
        TReportControl c;
        c.NewTable(2, 2);
        c.PaperSize = 9;
        c.PaperOrientation = 2;
        // Comparing the whole saved control catches any setting the cancel forgets, not just the
        // few named below.
        const QByteArray before = c.SaveToBytes();
        DialogRunner::push([&](QDialog *d) {
            auto *f = static_cast<TMarginkForm *>(d);
            f->LeftMargin->setValue(40);
            DialogRunner::push(choose(1));
            DialogRunner::push([&](QDialog *paper) {
                auto *p = static_cast<TSetPrintPaperForm *>(paper);
                p->KQEdit1->setText(QStringLiteral("100"));
                p->KQEdit2->setText(QStringLiteral("150"));
                p->Button_ok->click();
                return p->result();
            });
            f->SpeedButton2->click();
            f->BitBtn2->click();
            return f->result();
        });
        QCOMPARE(TMarginkForm::Execute(nullptr, &c), 2);
        // The paper code was 0-length here too: cancelling always restores.
        QCOMPARE(c.SaveToBytes(), before);
        QCOMPARE(c.PageWidth, 758);
        // The device mode is shared state outside the control, so it must be put back separately;
        // the byte comparison would not notice it.
        QCOMPARE(ReportPrinter::DeviceMode().PaperSize, 9);
        QCOMPARE(ReportPrinter::DeviceMode().PaperOrientation, 2);
    }

    // A height of one blank counts as missing. The messages are compared by their beginning only,
    // so the text that follows may vary.
    void paperEntryChecks_data()
    {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QString>("message");
        QTest::newRow("no width") << "" << "150" << "必须输入纸张宽度";
        QTest::newRow("no height") << "100" << " " << "必须输入纸张高度";
        QTest::newRow("too small") << "5" << "5" << "纸张大小超出打印机允许的范围";
        QTest::newRow("too large") << "100" << "9000" << "纸张大小超出打印机允许的范围";
    }

    void paperEntryChecks()
    {
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(QString, message);
        TReportControl c;
        c.NewTable(1, 1);
        // After the refused entry the step ends the paper dialog as a cancel, and then the margin
        // dialog is confirmed. Confirming it must not carry the refused size over: the page keeps
        // its width and the paper code stays 0.
        DialogRunner::push([&](QDialog *d) {
            auto *f = static_cast<TMarginkForm *>(d);
            DialogRunner::push(choose(1));
            DialogRunner::push([&](QDialog *paper) {
                auto *p = static_cast<TSetPrintPaperForm *>(paper);
                p->KQEdit1->setText(width);
                p->KQEdit2->setText(height);
                p->Button_ok->click();
                return p->result() == QDialog::Accepted ? int(QDialog::Accepted) : int(QDialog::Rejected);
            });
            f->SpeedButton2->click();
            f->BitBtn1->click();
            return f->result();
        });
        TMarginkForm::Execute(nullptr, &c);
        QVERIFY2(prompts().last().startsWith(message), qPrintable(prompts().last()));
        QCOMPARE(c.PageWidth, 758);
        QCOMPARE(c.PaperSize, 0);
    }

    // Runs the page set-up on a template file four times: confirmed, cancelled, with a file that
    // turns unwritable while the dialog is open, and with a file that does not exist.
    void marginsOnAFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("清单.rpt"));
        {
            TReportControl c;
            QVERIFY(c.LoadFromBytes(listTemplate(kList, kTenRows)));
            QVERIFY(c.SaveToFile(file));
        }
        TReportRunTime rt;
        rt.setReportFile(file);
        int leftShown = 0;
        DialogRunner::push([&](QDialog *d) {
            auto *f = static_cast<TMarginForm *>(d);
            leftShown = f->LeftMargin->value();
            f->LeftMargin->setValue(30);
            f->TopMargin->setValue(25);
            f->BitBtn1->click();
            return f->result();
        });
        QVERIFY(rt.RunPageSetup(file));
        QCOMPARE(leftShown, 20);
        // A fresh control reads the file back, so the check sees what was written and not what the
        // runtime still holds. A left margin of 30 mm becomes 108 at about 3.61 units a
        // millimetre.
        TReportControl back;
        QVERIFY(back.LoadFromFile(file));
        QCOMPARE(back.GetMargin().left, 30);
        QCOMPARE(back.GetMargin().top, 25);
        QCOMPARE(back.LeftMarginPx, 108);
        // Cancelled: nothing is written.
        DialogRunner::push([&](QDialog *d) {
            auto *f = static_cast<TMarginForm *>(d);
            f->LeftMargin->setValue(5);
            f->BitBtn2->click();
            return f->result();
        });
        QVERIFY(!rt.RunPageSetup(file));
        QVERIFY(back.LoadFromFile(file));
        QCOMPARE(back.GetMargin().left, 30);
        // A file that cannot be written any more: said so with its name, nothing confirmed.
        bool confirmedAfterOk = true;
        // The file is replaced by a folder of the same name from inside the dialog, because it
        // must still be readable when the set-up starts. A folder cannot be opened for writing by
        // any user, whereas a read-only flag would not hold back an administrator. The dialog
        // stays unconfirmed after OK, so the step cancels it.
        DialogRunner::push([&](QDialog *d) {
            auto *f = static_cast<TMarginForm *>(d);
            QFile::remove(file);
            QDir().mkdir(file);
            f->BitBtn1->click();
            confirmedAfterOk = f->Confirmed;
            f->BitBtn2->click();
            return f->result();
        });
        prompts().clear();
        QVERIFY(!rt.RunPageSetup(file));
        QVERIFY(!confirmedAfterOk);
        QCOMPARE(prompts().texts(), QStringList{QStringLiteral("无法写入文件 ") + QDir::toNativeSeparators(file)});
        // A file that cannot be read is refused, with its name, before the dialog shows.
        prompts().clear();
        const QString missing = dir.filePath(QStringLiteral("无.rpt"));
        // No dialog step is queued for this call: the failure has to come as an exception before a
        // dialog is opened.
        QVERIFY_THROWS_EXCEPTION(AbortError, rt.RunPageSetup(missing));
        QCOMPARE(prompts().texts(), QStringList{QStringLiteral("无法打开文件 ") + QDir::toNativeSeparators(missing)});
    }
};

// The .moc include has to follow the class, since a class with Q_OBJECT declared in a source file
// gets its meta-object code this way.
VELMORA_TEST_MAIN(TestReportPrint)
#include "tst_reportprint.moc"
