// The print entry form driven as a user would: through the program's opener, a
// template chosen, previewed, printed to PDF, added in the designer, changed,
// deleted; and the rights that govern each button.
#include "DefaultTemplates.h"
#include "DataWindowFixture.h"
#include "DesignerDialogs.h"
#include "MoneyText.h"
#include "KQGlobalUnit.h"
#include "PdfFixture.h"
#include "Preview.h"
#include "PrintFixture.h"
#include "PrintTemplateStore.h"
#include "ReportControl.h"
#include "SavePrintTableUnit.h"
#include "SelectPrintTableFormUnit.h"
#include "WindowOpener.h"
#include "WorkbookReader.h"
#include "creport.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QMessageBox>
#include <QStandardPaths>
#include <QToolButton>

using namespace velmora;
using namespace velmora::test;
namespace PT = PrintTemplates;

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);
// The key has two default templates, a receipt of one row and a list of the rows; the title lists
// and the count of 2 checked below depend on that.
const QString kKey = QStringLiteral("SelectRoomIntoMneyEdit");
// The fixture fills text columns with the lower-case column name and the row number, so ROOM_ADD
// in row 3 reads room_add-3; the money column holds 1,234.56 times the row number.
const QStringList kReceiptColumns = {"ROOM_ADD", "PAY_ROOM_DATE", "PAY_TYPE", "PAY_ROOM_NAME", "PAY_ROOM_ID",
                                     "PAY_ROOM_MONEY", "PAY_EMPLOYEE_NAME", "NOTE", "STATUS", "VERIFY_NAME"};

QString templatesFolder() { return QStringLiteral(VELMORA_SOURCE_DIR "/report/templates"); }

// The request the receipt window would hand over. The alias M in MasterDataSetPath is the one the
// fields name in DataSet, and the form name in that path must be the name given to CallerForm.
PrintRequest receiptRequest(Dataset *query, const TUserRights &rights)
{
    PrintRequest r;
    r.PrintIndex = kKey;
    r.TemplateTable = QStringLiteral("SYS_PRINT_MONEY_TABLE");
    r.TemplateKind = 1;
    // The order matters: the designer test picks row 0 of the master list and expects this first
    // caption.
    r.MasterFields = {{.FieldName = "PAY_ROOM_MONEY", .Caption = "付款金额", .DataSet = "M", .MasterList = true, .DetailList = true},
                      {.FieldName = "ROOM_ADD", .Caption = "房产位置", .DataSet = "M", .MasterList = true, .DetailList = true}};
    r.MasterDataSetPath = QStringLiteral("M,SelectRoomIntoMneyEditForm.Query");
    r.BookmarkDataSet = query;
    r.Rights = rights;
    return r;
}

// Finds a template's button by its exact title, the first one if titles repeat, and gives null
// when none matches; check the list of titles before clicking what it returns.
QRadioButton *radio(TSelectPrintTableForm *f, const QString &title)
{
    for (QAbstractButton *b : f->RadioButtons->buttons())
        if (b->text() == title)
            return qobject_cast<QRadioButton *>(b);
    return nullptr;
}

// The titles come in the button group's order, so the comparisons below check the order as well as
// the names.
QStringList titles(TSelectPrintTableForm *f)
{
    QStringList out;
    for (QAbstractButton *b : f->RadioButtons->buttons())
        out << b->text();
    return out;
}

// Does nothing unless VELMORA_SCREENSHOT_DIR is set, and the outcome of the save is not looked at,
// so pictures never decide whether a test passes.
void shot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    w->grab().save(dir + QLatin1Char('/') + name);
}

// Types the title into the title dialog and confirms.
DialogRunner::Script typeTitle(const QString &title)
{
    // The title is captured by value because the script runs only when the dialog opens, after
    // this function has returned.
    return [title](QDialog *d) {
        auto *t = qobject_cast<TSavePrintTableForm *>(d);
        if (!t)
            return int(QDialog::Rejected);
        t->KQEdit1->setText(title);
        t->Button_ok->click();
        // The click decides the result: if the OK button does not accept the title, the dialog's
        // result is still Rejected and the caller sees a cancelled save.
        return d->result();
    };
}

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data supplies the rows for the slot
// of the same name without the suffix, and init() runs again before every row.
class TestPrintEntry : public QObject {
    Q_OBJECT
private slots:
    // A skip here skips every test of the class, including the export and rights tests, which read
    // no PDF.
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("poppler-utils (pdftotext) is not installed");
    }
    void init()
    {
        startWindowTest();
        G().CompanyName = QStringLiteral("华夏置业");
        // Without this reset a row that logs in as a system user would hand that right on to the
        // next test.
        G().IsSystemUser = false;
        // The hook is static and outlives a test, while the hooks set below capture a test's
        // locals by reference; clearing it keeps a later test from calling into variables that are
        // gone.
        TSelectPrintTableForm::setDesignerHook({});
    }

    void drivenAsAUser_data() { addBackendRows(); }
    // The dialogs are modal, so each script is pushed before the call that opens its dialog, and
    // scripts nest as the dialogs do. The outermost one holds nearly the whole test and runs
    // inside OpenPrintEntry at the end.
    void drivenAsAUser()
    {
        ScratchDb db(currentBackend());
        createSchema();
        // The schema is new, so every default template has to be stored; a smaller count means one
        // was skipped or failed.
        QCOMPARE(StoreDefaultTemplates(kDb, templatesFolder()).Stored, int(DefaultTemplates().size()));
        CallerForm caller(QStringLiteral("SelectRoomIntoMneyEditForm"), kReceiptColumns, 5);
        // A row in the middle shows two faults that the first row would hide: printing the wrong
        // record, and leaving the caller's cursor somewhere else.
        caller.query->setRecNo(3);
        // Row 3 holds 3 x 1,234.56 = 3,703.68; the receipt must show this amount both in figures
        // and in capitals.
        const QString capitals = MoneyToChineseCapital(QStringLiteral("3703.68"));
        QTemporaryDir out;
        // Set by the script and checked at the end; if the entry form never opened, none of the
        // checks inside the script would have run.
        bool ran = false;
        QString newId;

        DialogRunner::push([&](QDialog *d) {
            auto *f = qobject_cast<TSelectPrintTableForm *>(d);
            if (!f)
                return int(QDialog::Rejected);
            ran = true;
            f->show();
            // A failed QCOMPARE or QVERIFY returns from the function it stands in. In this inner
            // lambda that ends only the checks, so the Close button below is still clicked and the
            // modal form does not stay open.
            [&] {
                QCOMPARE(titles(f), QStringList({"房产销售收款单据", "房产销售收款单据资料"}));
                QVERIFY(f->RadioButtons->button(0)->isChecked());
                // This request leaves ExportEnabled alone; exportFromTheForm sets it and expects
                // the button to show.
                QVERIFY(f->Button_Excel->isHidden());
                QCOMPARE(f->Button_Close->x(), 155);
                shot(f, QStringLiteral("print-entry.png"));

                // Preview of the list template: its pages are shown, then closed.
                radio(f, QStringLiteral("房产销售收款单据资料"))->click();
                // Stays 0 if no preview opens, so the comparison with 1 proves both that the
                // preview came up and that the five rows fit on one page.
                int previewPages = 0;
                DialogRunner::push([&](QDialog *p) {
                    auto *pv = qobject_cast<TPreviewForm *>(p);
                    if (pv) {
                        previewPages = pv->PageCount;
                        pv->findChild<QToolButton *>(QStringLiteral("CloseBtn"))->click();
                    }
                    return int(QDialog::Rejected);
                });
                f->Button_Pre->click();
                QCOMPARE(previewPages, 1);
                QCOMPARE(caller.query->recNo(), 3);

                // The receipt of the current row, printed to PDF with F11.
                radio(f, QStringLiteral("房产销售收款单据"))->click();
                // Must be set before the key is pressed: it sends the print to a file, which
                // pdfText then reads back.
                f->ReportRunTime1->PdfFileName = out.filePath(QStringLiteral("收款单据.pdf"));
                QTest::keyClick(f, Qt::Key_F11);
                const QString text = pdfText(f->ReportRunTime1->PdfFileName, 1);
                QVERIFY2(text.contains(QStringLiteral("华夏置业")) && text.contains(QStringLiteral("房产销售收款单据")), qPrintable(text));
                QVERIFY2(text.contains(capitals) && text.contains(QStringLiteral("3,703.68")), qPrintable(text));
                QVERIFY2(text.contains(QStringLiteral("room_add-3")), qPrintable(text));
                QCOMPARE(caller.query->recNo(), 3);
                QVERIFY2(prompts().entries().isEmpty(), qPrintable(prompts().texts().join('\n')));

                // Add: a new table, a field caption, a line inserted and undone, saved into the database.
                TSelectPrintTableForm::setDesignerHook([&](TCreportForm *designer) {
                    // The designer is copied because it is a parameter of the hook, which has
                    // returned by the time this script runs; the test's own variables outlive the
                    // script and can be held by reference.
                    DialogRunner::push([&, designer](QDialog *) {
                        designer->resize(1100, 800);
                        designer->show();
                        DialogRunner::push([](QDialog *n) {
                            auto *t = qobject_cast<TfrmNewTable *>(n);
                            t->RowsEdit->setText(QStringLiteral("3"));
                            t->ColumnsEdit->setText(QStringLiteral("2"));
                            t->OkButton->click();
                            return n->result();
                        });
                        designer->action("NewTableAction")->trigger();
                        TReportControl *grid = designer->ReportControl1;
                        // An inner lambda again, so that a failed check still reaches done() and
                        // the designer closes.
                        [&] {
                            QCOMPARE(grid->Lines.size(), 3);
                            grid->CurrentCell = grid->Lines.at(0)->Cells.at(0);
                            grid->SelectCell(grid->CurrentCell);
                            designer->MasterListBox->setCurrentRow(0);
                            designer->MasterButton->click();
                            QCOMPARE(grid->Lines.at(0)->Cells.at(0)->CellText, QStringLiteral("{付款金额}"));
                            designer->action("InsertLineAction")->trigger();
                            QCOMPARE(grid->Lines.size(), 4);
                            // Undo takes back the inserted line only: the table goes from 4 lines
                            // to 3, and the caption set before it stays in the first cell.
                            QVERIFY(designer->Undo());
                            QCOMPARE(grid->Lines.size(), 3);
                            QCOMPARE(grid->Lines.at(0)->Cells.at(0)->CellText, QStringLiteral("{付款金额}"));
                            QVERIFY(!designer->Saved);
                            shot(designer, QStringLiteral("designer.png"));
                            // Saving raises two dialogs, a choice and then the title, so both
                            // answers are armed before the action is triggered.
                            DialogRunner::push(choose(1));
                            DialogRunner::push(typeTitle(QStringLiteral("我的单据")));
                            designer->action("SaveAction")->trigger(); // F2
                            QVERIFY(designer->Saved && designer->StoredMode);
                            // Kept for the later steps, which compare it with the reopened
                            // designer's ID and read the stored content by it.
                            newId = designer->PrintID;
                        }();
                        designer->done(QDialog::Accepted);
                        return int(QDialog::Accepted);
                    });
                });
                f->button_Add->click();
                // Also fails when a check inside the designer stopped early, because newId is then
                // still empty.
                QVERIFY(newId.startsWith(QLatin1String("BX")));
                QCOMPARE(titles(f).size(), 3);
                QVERIFY(radio(f, QStringLiteral("我的单据")));

                // Change it: the stored content is overwritten, the catalogue row kept.
                radio(f, QStringLiteral("我的单据"))->click();
                // Replaces the hook used for adding, which would otherwise draw a new table in the
                // reopened template.
                TSelectPrintTableForm::setDesignerHook([&](TCreportForm *designer) {
                    DialogRunner::push([&, designer](QDialog *) {
                        designer->show();
                        TReportControl *grid = designer->ReportControl1;
                        [&] {
                            // The same ID shows that the designer opened the chosen template and
                            // not a new one.
                            QCOMPARE(designer->PrintID, newId);
                            QCOMPARE(grid->Lines.at(0)->Cells.at(0)->CellText, QStringLiteral("{付款金额}"));
                            grid->SelectCell(grid->Lines.at(1)->Cells.at(1));
                            grid->SetCellsText(QStringLiteral("改过的"));
                            QVERIFY(!designer->Saved);
                        }();
                        // Closing with unsaved changes asks; Yes saves.
                        DialogRunner::push([](QDialog *) { return int(QMessageBox::Yes); });
                        // The question about unsaved changes comes up inside this call, which is
                        // why its answer is pushed just before.
                        designer->done(QDialog::Rejected);
                        return int(QDialog::Rejected);
                    });
                });
                f->button_Edit->click();
                // Read straight from the table under the old ID, so the check does not depend on
                // what the form or designer still holds in memory.
                const QByteArray stored = PT::readContent(kDb, QStringLiteral("SYS_PRINT_MONEY_TABLE"), newId).value();
                ReportStream::ReadResult r = ReportStream::read(stored);
                QVERIFY(r);
                QCOMPARE(r.tpl->Lines.at(1)->Cells.at(1)->CellText, QStringLiteral("改过的"));

                // Delete it: confirmed, gone from the list; its content stays.
                prompts().answer(true);
                f->Button_Delete->click();
                QCOMPARE(titles(f), QStringList({"房产销售收款单据", "房产销售收款单据资料"}));
                QVERIFY(PT::readContent(kDb, QStringLiteral("SYS_PRINT_MONEY_TABLE"), newId).has_value());
            }();
            f->Button_Close->click();
            return f->result();
        });
        // Currency carries the right to manage templates. The user is no system user here, so
        // adding, changing and deleting all rest on it.
        OpenPrintEntry(&caller, receiptRequest(caller.query, {.Print = true, .Currency = true}));
        QVERIFY(ran);
    }

    // The caller's rows to a spreadsheet, with its title, serial column and sums.
    void exportFromTheForm()
    {
        ScratchDb db(Backend::SQLite);
        createSchema();
        CallerForm caller(QStringLiteral("SelectRoomIntoMneyEditForm"), kReceiptColumns, 3);
        PrintRequest r = receiptRequest(caller.query, {.Print = true});
        r.ExportEnabled = true;
        r.ExportDataSet = caller.query;
        r.ExportReportName = QStringLiteral("房产销售收款单据");
        // The room is a column the grid hides; the amounts show grouped, as the window shows money.
        caller.query->fieldByName(QStringLiteral("ROOM_ADD"))->setVisible(false);
        caller.query->fieldByName(QStringLiteral("PAY_ROOM_MONEY"))->setDisplayFormat(QStringLiteral("#,##0.00"));
        // With the serial number in column A, this order puts the name in B, the amount in C and
        // the room in D.
        r.ExportColumns = {{.FieldName = "PAY_ROOM_NAME", .Caption = "帐款名称"},
                           {.FieldName = "PAY_ROOM_MONEY", .Caption = "付款金额"},
                           {.FieldName = "ROOM_ADD", .Caption = "房产位置"}};
        r.ExportTitle = {{.FieldName = "翠湖花园3栋2单元"}};
        // The entries are literal texts placed column by column after the serial number, so the
        // total lands in C. It is 1,234.56 + 2,469.12 + 3,703.68 = 7,407.36.
        r.ExportSums = {{.FieldName = "合计:"}, {.FieldName = "7,407.36"}};
        r.ExportSerialColumn = true;
        QString opened;
        // Takes the place of opening the finished file in another program and records its path;
        // returning true reports that the opening worked.
        TKQExcel::setOpener([&](const QString &path) {
            opened = path;
            return true;
        });
        TSelectPrintTableForm f;
        f.takeRequest(r);
        f.show();
        QVERIFY(f.Button_Excel->isVisible() && f.Button_Excel->isEnabled());
        f.Button_Excel->click();
        // Removed as soon as the click is done, because the opener refers to the local variable
        // opened.
        TKQExcel::setOpener(nullptr);
        QVERIFY2(!opened.isEmpty(), qPrintable(prompts().texts().join('\n')));
        const Workbook book = Workbook::read(opened);
        QStringList values;
        for (const WorkbookCell &c : book.cells)
            values << c.value;
        for (const QString &s : {QStringLiteral("序号"), QStringLiteral("帐款名称"), QStringLiteral("pay_room_name-3"),
                                 QStringLiteral("翠湖花园3栋2单元"), QStringLiteral("合计:")})
            QVERIFY2(values.contains(s), qPrintable(s + QStringLiteral(" not in ") + values.join(',')));
        // Row 3 holds the first record: serial, name, amount, room.
        QCOMPARE(book.cells.value("D3").value, QString("room_add-1"));
        // Record n stands in sheet row n + 2, so the third is in row 5 and the sums follow in row
        // 6. The room is exported although the grid hides its column.
        QCOMPARE(book.cells.value("D5").value, QString("room_add-3"));
        const WorkbookCell amount = book.cells.value("C5"); // 3 x 1,234.56
        QVERIFY(!amount.isText);
        QCOMPARE(amount.value, QString("3703.68"));
        QCOMPARE(amount.numFmt, QString("#,##0.00"));
        // The sums row: footer line 2 in column 3, a number that sums.
        const WorkbookCell total = book.cells.value("C6");
        // The total was handed over as the text 7,407.36; it has to arrive as a number without the
        // grouping comma, which the cell's format adds again.
        QVERIFY(!total.isText);
        QCOMPARE(total.value, QString("7407.36"));
        QCOMPARE(total.numFmt, QString("#,##0.00"));
        // Written into the user's documents folder.
        QCOMPARE(QFileInfo(opened).absolutePath(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    }

    // Each button refuses without its right, and goes on with it.
    void rights_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("print");
        QTest::addColumn<bool>("manage");
        QTest::addColumn<bool>("system");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<bool>("designerOpened");
        const QString noPrint = QStringLiteral("您没有该资料的打印权限");
        const QString noManage = QStringLiteral("您没有报表模版的管理权限");
        // The manage right and the system user are both on, to show that neither stands in for the
        // print right.
        QTest::newRow("print without print right") << kKey << false << true << true << "Button_Print" << noPrint << false;
        QTest::newRow("preview without print right") << kKey << false << true << true << "Button_Pre" << noPrint << false;
        QTest::newRow("add without manage right") << kKey << true << false << false << "button_Add" << noManage << false;
        QTest::newRow("change without manage right") << kKey << true << false << false << "button_Edit" << noManage << false;
        QTest::newRow("delete without manage right") << kKey << true << false << false << "Button_Delete" << noManage << false;
        // A system user may manage templates without the manage right.
        QTest::newRow("add as a system user") << kKey << true << false << true << "button_Add" << QString() << true;
        // The print right is off: changing a template asks for the manage right alone.
        QTest::newRow("change with manage right") << kKey << false << true << false << "button_Edit" << QString() << true;
        // Every right is granted, so the refusal can come only from the missing templates.
        QTest::newRow("key without templates") << "NoTemplatesHere" << true << true << true << "Button_Print"
                                               << QStringLiteral("没有报表模版记录,不能打印报表") << false;
    }
    void rights()
    {
        QFETCH(QString, key);
        QFETCH(bool, print);
        QFETCH(bool, manage);
        QFETCH(bool, system);
        QFETCH(QString, button);
        QFETCH(QString, refusal);
        QFETCH(bool, designerOpened);
        ScratchDb db(Backend::SQLite);
        createSchema();
        StoreDefaultTemplates(kDb, templatesFolder());
        G().IsSystemUser = system;
        CallerForm caller(QStringLiteral("SelectRoomIntoMneyEditForm"), kReceiptColumns, 2);
        PrintRequest r = receiptRequest(caller.query, {.Print = print, .Currency = manage});
        // Only the request's key changes; the default templates stay stored under kKey, which is
        // why the last check counts that key in every row.
        r.PrintIndex = key;
        bool opened = false;
        TSelectPrintTableForm::setDesignerHook([&](TCreportForm *) {
            opened = true;
            // Closes the designer at once with nothing changed, so opening it leaves the catalogue
            // as it was.
            DialogRunner::push([](QDialog *) { return int(QDialog::Rejected); });
        });
        TSelectPrintTableForm f;
        f.takeRequest(r);
        f.show();
        // Drops whatever was said while the form was filled and shown, so the next comparison sees
        // only the messages of the click.
        prompts().clear();
        f.findChild<QPushButton *>(button)->click();
        // An empty refusal means that no message at all may appear, not just that the refusal is
        // absent.
        QCOMPARE(prompts().texts(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
        QCOMPARE(opened, designerOpened);
        // Both templates must still be there, above all after the refused delete.
        QCOMPARE(PT::count(kDb, kKey), 2);
    }
};

VELMORA_TEST_MAIN(TestPrintEntry)
#include "tst_printentry.moc"
