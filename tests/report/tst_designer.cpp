// The designer's cell dialogs and the designer's own rules: what each dialog
// gives, the variable box, closing with unsaved changes, and a second save into
// the database renaming the template it made.
#include "DataWindowFixture.h"
#include "DesignerDialogs.h"
#include "KQGlobalUnit.h"
#include "PdfFixture.h"
#include "PrintTemplateStore.h"
#include "ReportControl.h"
#include "ReportFixture.h"
#include "ReportText.h"
#include "SavePrintTableUnit.h"
#include "creport.h"

#include <QCheckBox>
#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFontDialog>
#include <QListWidget>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <cmath>

using namespace velmora;
using namespace velmora::test;
namespace PT = PrintTemplates;

namespace {

// Designers and direct PT calls share this name, so a test reads back from the very database the
// designer wrote to.
const QString kDb = QString::fromLatin1(kMainDatabaseName);

// Builds a script that types a title and presses the dialog's own OK button. The title is captured
// by value because the script runs later, when the dialog opens. The result returned is whatever
// the dialog set itself. The dialog it answers must be a TSavePrintTableForm, as the cast is used
// unchecked.
DialogRunner::Script typeTitle(const QString &title)
{
    return [title](QDialog *d) {
        auto *t = qobject_cast<TSavePrintTableForm *>(d);
        t->KQEdit1->setText(title);
        t->Button_ok->click();
        return d->result();
    };
}

// Fills the grid on the control directly and sets FileMode by hand, so no new-table dialog has to
// be answered. Callers rely on the designer counting as unsaved afterwards.
void table(TCreportForm &d, int columns, int rows)
{
    d.ReportControl1->NewTable(columns, rows);
    d.FileMode = true;
}

// A file that cannot be opened gives the same empty array as an empty file. A test that has to
// tell the two apart must also ask whether the file exists.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file is closed when the helper returns, so the bytes are on disk for whatever reads them
// next. QVERIFY leaves only this helper: a failure is recorded, but the calling test runs on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The file dialog takes `path`.
DialogRunner::Script pickFile(const QString &path)
{
    // No button is pressed here, so the script itself returns Accepted after selecting the path.
    return [path](QDialog *d) {
        static_cast<QFileDialog *>(d)->selectFile(path);
        return int(QDialog::Accepted);
    };
}

} // namespace

// Drives real dialogs without a user. A test queues one DialogRunner script for each dialog it
// expects, in the order they will open, and then triggers the command; the scripts answer while
// the command runs. Message texts gather in prompts(), which tests clear just before the step
// whose messages they compare. Tests named with _data feed their rows to the function of the same
// name.
class TestDesigner : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and, for a data-driven one, before each row.
    void init() { startWindowTest(); }

    void newTableTakesDigitsOnly()
    {
        TfrmNewTable d;
        d.RowsEdit->clear();
        // Sent as key presses because setText() is not held to a validator. Of "a1b2" only the
        // digits stay, which gives 12 rows.
        QTest::keyClicks(d.RowsEdit, QStringLiteral("a1b2"));
        QCOMPARE(d.RowsEdit->text(), QStringLiteral("12"));
        int c = 0, r = 0;
        QVERIFY(d.values(&c, &r));
        // The column box was not touched, so 6 is the value the dialog opens with.
        QCOMPARE(c, 6);
        QCOMPARE(r, 12);
        // One empty box is enough for values() to fail, although the rows still read 12.
        d.ColumnsEdit->clear();
        QVERIFY(!d.values(&c, &r));
        QCOMPARE(prompts().texts(), QStringList{"行数和列数必须是大于0的整数"});
    }

    void diagonalBits_data()
    {
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<int>("bits");
        QTest::newRow("none") << QList<int>{} << 0;
        // The flags fall into two groups of three bits. Boxes 0 and 5 give 0x001 + 0x400 = 0x401,
        // and all six give 0x707, which is bits 0 to 2 and bits 8 to 10, with bits 3 to 7 left
        // clear.
        QTest::newRow("left 1 and right 3") << QList<int>{0, 5} << 0x401;
        QTest::newRow("all") << QList<int>{0, 1, 2, 3, 4, 5} << 0x707;
    }
    void diagonalBits()
    {
        QFETCH(QList<int>, ticked);
        QFETCH(int, bits);
        TDiagonalForm d;
        for (int i : ticked)
            d.Checks[i]->setChecked(true);
        QCOMPARE(d.flags(), bits);
    }

    void otherDialogs()
    {
        TVSplitForm v;
        // Two is the smallest split that changes anything: one part would be the cell as it was.
        QCOMPARE(v.Count->minimum(), 2);
        QCOMPARE(v.Count->maximum(), 50);
        TBorderForm b;
        // The checks after the two buttons look at different sides, so each of the four sides is
        // looked at once.
        b.NoneButton->click();
        QVERIFY(!b.LeftCheck->isChecked() && !b.BottomCheck->isChecked());
        b.AllButton->click();
        QVERIFY(b.TopCheck->isChecked() && b.RightCheck->isChecked());
        QCOMPARE(b.LeftWidth->maximum(), 2);
        // Only a background chosen: the text keeps the window-text colour.
        TColorForm c;
        // Read before the change, so the comparison does not depend on the colours of the machine
        // running the test.
        const quint32 text = c.TextColor;
        c.setBackColor(QColor(0x20, 0x40, 0x60));
        // Red sits in the low byte: red 0x20, green 0x40 and blue 0x60 make 0x604020.
        QCOMPARE(c.BackColor, quint32(0x604020));
        QCOMPARE(c.TextColor, text);
    }

    void bordersOpenWithTheCell()
    {
        TCreportForm d;
        table(d, 2, 2);
        TReportCell *cell = cellAt(*d.ReportControl1, 0, 0);
        d.ReportControl1->CurrentCell = cell;
        d.ReportControl1->SelectCell(cell);
        // With one side off and the others left as they were, a dialog that opened with all boxes
        // ticked, or with none, would fail the check below.
        cell->SetRightLine(false);
        bool seen = false;
        // The script writes to a local by reference, which works because trigger() returns only
        // after the dialog is answered. If no border dialog opens, seen stays false and the test
        // fails.
        DialogRunner::push([&](QDialog *dlg) {
            auto *b = qobject_cast<TBorderForm *>(dlg);
            seen = b && !b->RightCheck->isChecked() && b->LeftCheck->isChecked();
            return int(QDialog::Rejected);
        });
        // Set to true first, so that the false found afterwards can only come from the command.
        d.Saved = true;
        d.action("BorderAction")->trigger();
        QVERIFY(seen);
        QVERIFY(!d.Saved); // the border command marks the template changed even when cancelled
    }

    void variableBox()
    {
        TCreportForm d;
        table(d, 3, 1);
        d.ReportControl1->CurrentCell = cellAt(*d.ReportControl1, 0, 0);
        // The middle cell is left out on purpose: the variable must go to the selected cells, not
        // to the whole range between them.
        selectOnly(*d.ReportControl1, {{0, 0}, {0, 2}});
        const int i = d.VariableBox->findText(QStringLiteral("PageNum/"));
        d.VariableBox->setCurrentIndex(i);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
        // user, so the test emits it. The entry "PageNum/" reaches the cell in angle brackets, as
        // "<PageNum/>".
        emit d.VariableBox->activated(i);
        QCOMPARE(cellAt(*d.ReportControl1, 0, 0)->CellText, QStringLiteral("<PageNum/>"));
        QCOMPARE(cellAt(*d.ReportControl1, 0, 2)->CellText, QStringLiteral("<PageNum/>"));
        QVERIFY(cellAt(*d.ReportControl1, 0, 1)->CellText.isEmpty());
    }

    void fontAndAlignmentBoxes()
    {
        TCreportForm d;
        table(d, 2, 1);
        d.ReportControl1->CurrentCell = cellAt(*d.ReportControl1, 0, 1);
        // Only the second cell is selected. The first one stays as the control that must keep its
        // default font to the end.
        selectOnly(*d.ReportControl1, {{0, 1}});
        d.action("AlignRightAction")->trigger();
        d.action("AlignBottomAction")->trigger();
        // 2 means right for the horizontal value and bottom for the vertical one; 1 is centred.
        QCOMPARE(cellAt(*d.ReportControl1, 0, 1)->HorzAlign, 2);
        QCOMPARE(cellAt(*d.ReportControl1, 0, 1)->VertAlign, 2);
        d.action("AlignCenterAction")->trigger(); // the group's other button goes up
        QVERIFY(!d.action("AlignRightAction")->isChecked());
        QCOMPARE(cellAt(*d.ReportControl1, 0, 1)->HorzAlign, 1);
        d.action("AlignCenterAction")->trigger(); // none down: 3
        QCOMPARE(cellAt(*d.ReportControl1, 0, 1)->HorzAlign, 3);
        d.SizeBox->setCurrentText(QStringLiteral("16"));
        d.action("BoldAction")->trigger();
        QCOMPARE(cellAt(*d.ReportControl1, 0, 1)->LogFont.lfWeight, 700);
        // The expected height is worked out from a font of the same family at 16 points, through
        // the same conversion, so the check holds at other screen resolutions too.
        QFont sixteen(d.FontBox->currentFont().family());
        sixteen.setPointSize(16);
        QCOMPARE(cellAt(*d.ReportControl1, 0, 1)->LogFont.lfHeight, LogFontFromFont(sixteen).lfHeight);
        QCOMPARE(cellAt(*d.ReportControl1, 0, 0)->LogFont, TLogFont::cellDefault());
        QVERIFY(!d.Saved);
    }

    // The font dialog opens with the cell's font and text colour; confirmed, it
    // gives the selected cells both, and a colour of its own list stays offered.
    void fontDialogWithColour()
    {
        TCreportForm d;
        table(d, 2, 1);
        // Only this cell gets the odd colour. Finding 0x123456 in the dialog therefore shows that
        // it opened with this cell and not with the other selected one.
        TReportCell *first = cellAt(*d.ReportControl1, 0, 0);
        first->SetTextColor(0x123456); // not a standard colour
        selectOnly(*d.ReportControl1, {{0, 1}, {0, 0}});
        d.ReportControl1->CurrentCell = first;
        quint32 opened = 0;
        QString openedName;
        // A dialog of another type is rejected rather than used; opened then stays 0 and the
        // comparison below fails.
        DialogRunner::push([&](QDialog *dlg) {
            auto *f = qobject_cast<TFontForm *>(dlg);
            if (!f)
                return int(QDialog::Rejected);
            opened = f->textColor();
            openedName = f->ColorBox->currentText();
            screenshot(f, QStringLiteral("FontForm"));
            QFont chosen = f->selectedFont();
            chosen.setPointSize(20);
            chosen.setItalic(true);
            // The font goes to the embedded font dialog and the colour to the form's own box, so
            // OK has to bring the two together for the cells.
            f->FontDialog->setCurrentFont(chosen);
            f->ColorBox->setCurrentIndex(f->ColorBox->findText(QStringLiteral("红色")));
            f->OkButton->click();
            return dlg->result();
        });
        d.Saved = true;
        d.action("FontAction")->trigger();
        QCOMPARE(opened, quint32(0x123456));
        // A colour outside the list is shown under the "自定义" entry instead of as the nearest named
        // one.
        QCOMPARE(openedName, QStringLiteral("自定义"));
        for (int k = 0; k < 2; ++k) {
            const TReportCell *c = cellAt(*d.ReportControl1, 0, k);
            QCOMPARE(c->TextColor, quint32(0x0000FF)); // 0x00BBGGRR
            QCOMPARE(c->LogFont.lfItalic, quint8(1));
            // A negative lfHeight is a character height in pixels. At 96 dpi, 20 points give 20 *
            // 96 / 72 = 26.67, rounded to 27 and stored as -27.
            QCOMPARE(c->LogFont.lfHeight, -int(std::lround(20 * ReportScreenDpiY() / 72.0)));
        }
        QVERIFY(!d.Saved);
        // Cancelled: nothing changes.
        DialogRunner::push([](QDialog *) { return int(QDialog::Rejected); });
        d.action("FontAction")->trigger();
        // Red is still there from the confirmed run, so the cancelled dialog has put back neither
        // the default nor anything else.
        QCOMPARE(cellAt(*d.ReportControl1, 0, 1)->TextColor, quint32(0x0000FF));
    }

    // Renaming in the template list: the title typed is stored, refused when
    // empty, when another template of the key has it, or when another user
    // renamed the row meanwhile; the content stays; closing while editing is refused.
    void renameInTheList_data()
    {
        // The column order matters: addBackendCases supplies the backend, and the lambda below
        // streams the other four values in the order declared here.
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("renamedByOther");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("stored");
        struct Case {
            const char *name;
            QString typed;
            bool renamedByOther;
            QString message;
            QStringList stored;
        };
        // Titles are expected in sorted order, not in the order they were added: "Room list" is
        // added second but listed first. For the same reason the new title with a leading blank
        // moves to the front.
        const QStringList untouched{"Room list", "房产资料"};
        // Trailing blanks are cut before the title is checked or stored, so "   " counts as empty
        // and "ROOM LIST " collides with "Room list". The message quotes the cut title in the case
        // it was typed.
        const QList<Case> cases{
            {"renamed, leading blank kept", " 新的标题", false, {}, {" 新的标题", "Room list"}},
            {"trailing blanks dropped", "新标题  ", false, {}, {"Room list", "新标题"}},
            {"blank", "   ", false, "必须输入报表模板标题", untouched},
            {"another's title in other case", "ROOM LIST ", false, "报表模板标题“ROOM LIST”已经存在,请输入其它标题",
             untouched},
            {"renamed by another user", "新的标题", true,
             "数据已被其它用户修改,请重新查找刷新该记录,查看其它用户修改后的数据", {"Room list", "别人改的"}},
        };
        addBackendCases(cases, [](QTestData &row, const Case &c) {
            row << c.typed << c.renamedByOther << c.message << c.stored;
        });
    }
    void renameInTheList()
    {
        QFETCH(QString, typed);
        QFETCH(bool, renamedByOther);
        QFETCH(QString, message);
        QFETCH(QStringList, stored);
        ScratchDb db(currentBackend());
        createSchema();
        const QString key = QStringLiteral("EdificeFormRoom"), table = QStringLiteral("SYS_PRINT_ROOM_TABLE");
        // Both rows share one key, which makes their titles compete. Their contents differ, so the
        // later read of BX1 shows that the renamed row kept its own.
        PT::add(kDb, table, {key, QStringLiteral("房产资料"), QStringLiteral("M"), QStringLiteral("BX1")}, "content 1");
        PT::add(kDb, table, {key, QStringLiteral("Room list"), QStringLiteral("M"), QStringLiteral("BX2")}, "content 2");
        TSavePrintTableEditForm list;
        list.PrintIndex = key;
        list.PrintType = QStringLiteral("M");
        list.TemplateTable = table;
        list.DataBaseName = kDb;
        list.show();
        QVERIFY(list.Button_Edit->isEnabled() && !list.Button_Save->isEnabled() && list.PrintNameEdit->isReadOnly());
        list.Grid->setCurrentItem(list.Grid->findItems(QStringLiteral("房产资料"), Qt::MatchExactly).value(0));
        QCOMPARE(list.PrintNameEdit->text(), QStringLiteral("房产资料"));
        // F6 starts editing, F8 saves, F9 cancels and F12 closes. The title box is read-only until
        // F6.
        QTest::keyClick(&list, Qt::Key_F6);
        screenshot(&list, QStringLiteral("SavePrintTableEditForm"));
        QVERIFY(list.editing() && list.Button_Save->isEnabled() && !list.Button_Ok->isEnabled());
        // Closing and Enter do nothing while editing.
        list.reject();
        QVERIFY(list.isVisible());
        QCOMPARE(prompts().texts(), QStringList{"必须保存或取消新增、修改的数据"});
        prompts().clear();
        // The other user's rename falls between F6 and F8, after the list has read the row. It
        // goes straight to the table, so the open list learns of it only when it saves.
        if (renamedByOther)
            runSql(kDb, QStringLiteral("UPDATE SYS_PRINT_NAME_TABLE SET PRINT_NAME = ? WHERE PRINT_ID = ?"),
                   {QStringLiteral("别人改的"), QStringLiteral("BX1")});
        list.PrintNameEdit->setText(typed);
        QTest::keyClick(&list, Qt::Key_F8);
        // A rename that succeeds says nothing, so an empty message column stands for no prompts at
        // all.
        QCOMPARE(prompts().texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QStringList names;
        for (const PT::CatalogueRow &r : PT::list(kDb, key))
            names << r.PrintName;
        QCOMPARE(names, stored);
        QCOMPARE(PT::readContent(kDb, table, QStringLiteral("BX1")).value(), QByteArray("content 1"));
        // A refused title keeps the row in editing until it is cancelled.
        if (list.editing()) {
            // Cancelling must bring back the title the list had loaded, not leave the refused one
            // in the box.
            QTest::keyClick(&list, Qt::Key_F9);
            QCOMPARE(list.PrintNameEdit->text(), QStringLiteral("房产资料"));
        }
        QVERIFY(!list.editing());
        QTest::keyClick(&list, Qt::Key_F12);
        QVERIFY(!list.isVisible());
    }

    void closingWithUnsavedChanges_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("closed");
        // The third answer, Yes, is covered where a save fails, in failedSaveKeepsTheTemplate.
        QTest::newRow("cancel keeps it open") << int(QMessageBox::Cancel) << false;
        QTest::newRow("no discards") << int(QMessageBox::No) << true;
    }
    void closingWithUnsavedChanges()
    {
        QFETCH(int, button);
        QFETCH(bool, closed);
        TCreportForm d;
        // The window has to be shown first: a widget never shown already counts as hidden, and the
        // check after close() would prove nothing.
        d.show();
        table(d, 2, 2);
        QVERIFY(!d.Saved);
        bool asked = false;
        // The button from the data row becomes the result of the message box. The cast records
        // that the question really was a message box.
        DialogRunner::push([&](QDialog *box) {
            asked = qobject_cast<QMessageBox *>(box) != nullptr;
            return button;
        });
        d.close();
        QVERIFY(asked);
        QCOMPARE(d.isHidden(), closed);
        // Marked as saved so that this close asks nothing; no script is left to answer a second
        // question.
        d.Saved = true;
        d.close();
    }

    // A file the open command refuses is not taken up: F2 still writes the file the
    // designer had, and the refused file keeps its bytes.
    void refusedOpenKeepsTheFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // The filler comes from a formula, so each run has the same bytes: index 2 gives 2 * 131 +
        // 7 = 269, which is 13 after the mask.
        QByteArray damaged(4096, '\0');
        for (int i = 0; i < damaged.size(); ++i)
            damaged[i] = char((i * 131 + 7) & 0xFF);
        damaged[0] = char(0x57); // the current magic, and nothing sound after it
        damaged[1] = char(0xAA);
        QTest::newRow("empty") << QByteArray() << "格式不正确";
        QTest::newRow("damaged, 4096 bytes") << damaged << "格式不正确";
        QTest::newRow("foreign") << QByteArray("\x89PNG\r\n\x1a\n and more of a picture") << "格式不正确";
        // "-" is a marker, not content: the test then writes no file. This is the only message
        // with a %1 for the path; arg() leaves the others unchanged.
        QTest::newRow("missing") << QByteArray("-") << "无法打开文件 %1";
    }
    void refusedOpenKeepsTheFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString own = dir.filePath(QStringLiteral("自己的.Rep"));
        const QString refused = dir.filePath(QStringLiteral("别人的.Rep"));
        // A separate control writes the file, so the designer starts from a sound template with
        // two lines.
        TReportControl made;
        made.NewTable(2, 2);
        QVERIFY(made.SaveToFile(own));
        if (bytes != "-")
            writeFile(refused, bytes);
        TCreportForm d;
        d.show();
        QVERIFY(d.OpenTemplateFile(own));
        d.TemplateName = QStringLiteral("自己的");
        // The third line exists only in the designer. It shows later whether the unsaved work
        // survived the refused open and whether F2 wrote it.
        d.ReportControl1->AddLine();
        QVERIFY(!d.Saved);
        prompts().clear();
        // Opening asks twice, first for the source, where 2 means a file, and then for the file
        // itself.
        DialogRunner::push(choose(2));
        DialogRunner::push(pickFile(refused));
        d.action("OpenAction")->trigger();
        QCOMPARE(prompts().texts(), QStringList{message.arg(QDir::toNativeSeparators(refused))});
        // The path, the title bar, the template name, the unsaved mark and the lines must all
        // stay. If just the path moved, the next F2 would overwrite the refused file.
        QCOMPARE(d.FileName, own);
        QCOMPARE(d.windowTitle(), own);
        QCOMPARE(d.TemplateName, QStringLiteral("自己的"));
        QVERIFY(!d.Saved);
        QCOMPARE(d.ReportControl1->Lines.size(), 3);
        // F2 saves the designer's own file.
        d.action("SaveAction")->trigger();
        QVERIFY(d.Saved);
        QCOMPARE(fileBytes(refused), bytes == "-" ? QByteArray() : bytes);
        // Needed beside the byte comparison, since fileBytes() gives the same for a missing file
        // and an empty one.
        QCOMPARE(QFileInfo::exists(refused), bytes != "-");
        // Read back by a fresh control: three lines mean the edited template went to the
        // designer's own file, which held two.
        TReportControl back;
        QVERIFY(back.LoadFromFile(own));
        QCOMPARE(back.Lines.size(), 3);
        d.close();
    }

    // A stored template whose content is refused leaves the designer as it was: on its
    // file, not in the stored mode, so F2 goes on writing the file.
    void refusedStoredTemplateKeepsTheMode()
    {
        ScratchDb db(Backend::SQLite);
        createSchema();
        const QString table = QStringLiteral("SYS_PRINT_ROOM_TABLE");
        PT::CatalogueRow row{QStringLiteral("EditRoomForm"), QStringLiteral("坏的"), QStringLiteral("M"),
                             PT::newPrintId(kDb, table)};
        // The store takes the bytes without checking that they form a template, so the refusal has
        // to come from the load.
        QCOMPARE(PT::add(kDb, table, row, QByteArray("not a template")), PT::AddResult::Added);
        QTemporaryDir dir;
        const QString own = dir.filePath(QStringLiteral("自己的.Rep"));
        TReportControl made;
        made.NewTable(2, 2);
        QVERIFY(made.SaveToFile(own));
        TCreportForm d;
        d.TemplateTable = table;
        d.DataBaseName = kDb;
        QVERIFY(d.OpenTemplateFile(own));
        d.ReportControl1->AddLine();
        prompts().clear();
        // PrintID now names the stored row and a file is open as well. StoredMode decides where
        // the save goes, so it must stay false after the refused load.
        d.PrintID = row.PrintId;
        QVERIFY(!d.LoadStoredTemplate());
        QCOMPARE(prompts().texts(), QStringList{QStringLiteral("格式不正确")});
        QVERIFY(!d.StoredMode);
        QVERIFY(d.SaveTemplate());
        TReportControl back;
        QVERIFY(back.LoadFromFile(own));
        QCOMPARE(back.Lines.size(), 3);
        // The row still has its old bytes, which shows that the save went to the file and not to
        // the row PrintID names.
        QCOMPARE(PT::readContent(kDb, table, row.PrintId), std::optional<QByteArray>(QByteArray("not a template")));
    }

    // A save to a file that cannot be written says so with the path, reports no
    // success, and keeps the template and its unsaved state; the file named keeps its bytes.
    void failedSaveKeepsTheTemplate_data()
    {
        // The target is relative to the test's temporary folder, where "folder" is a real folder,
        // "plain.Rep" is an ordinary file and "missing" does not exist.
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("saveAs");
        // Root passes every mode bit: these places refuse a file whoever asks. (The save
        // dialog gives a folder's name the default extension.)
        QTest::newRow("F2, a folder") << "folder" << false;
        QTest::newRow("F2, a missing folder") << "missing/x.Rep" << false;
        QTest::newRow("F2, under a file") << "plain.Rep/x.Rep" << false;
        QTest::newRow("save as, a missing folder") << "missing/x.Rep" << true;
        QTest::newRow("save as, under a file") << "plain.Rep/x.Rep" << true;
    }
    void failedSaveKeepsTheTemplate()
    {
        QFETCH(QString, target);
        QFETCH(bool, saveAs);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        writeFile(dir.filePath(QStringLiteral("plain.Rep")), "not a folder");
        const QString path = dir.filePath(target);
        TCreportForm d;
        d.show();
        table(d, 2, 3);
        if (!saveAs)
            d.FileName = path; // as a file opened from there would leave it
        QVERIFY(!d.Saved);
        prompts().clear();
        if (saveAs) {
            // Only save as asks for a destination and a file. F2 already has its path in FileName,
            // so nothing is queued for it.
            DialogRunner::push(choose(2));
            DialogRunner::push(pickFile(path));
            QVERIFY(!d.SaveTemplateAs());
        } else {
            QVERIFY(!d.SaveTemplate());
        }
        QCOMPARE(prompts().texts(), QStringList{QStringLiteral("无法写入文件 ") + QDir::toNativeSeparators(path)});
        QVERIFY(!d.Saved);
        // A failed save as must not adopt the path: FileName stays empty, as it was before.
        QCOMPARE(d.FileName, saveAs ? QString() : path);
        QCOMPARE(d.ReportControl1->Lines.size(), 3);
        QCOMPARE(fileBytes(dir.filePath(QStringLiteral("plain.Rep"))), QByteArray("not a folder"));
        // Closing and answering Yes to saving keeps the window open.
        if (!saveAs) {
            // Yes starts another save to the same bad path. It fails again, and the close has to
            // be called off or the template would be lost.
            DialogRunner::push([](QDialog *) { return int(QMessageBox::Yes); });
            d.close();
            QVERIFY(d.isVisible());
        }
        d.Saved = true;
        d.close();
    }

    void secondSaveRenames_data() { addBackendRows(); }
    void secondSaveRenames()
    {
        ScratchDb db(currentBackend());
        createSchema();
        TCreportForm d;
        // These four values tell the designer where its template belongs: the key, the type, the
        // content table and the database.
        d.PrintIndex = QStringLiteral("EditRoomForm");
        d.PrintType = QStringLiteral("M");
        d.TemplateTable = QStringLiteral("SYS_PRINT_ROOM_TABLE");
        d.DataBaseName = kDb;
        // F2 on an empty designer writes nothing and says nothing.
        QVERIFY(d.SaveTemplate());
        QVERIFY(prompts().entries().isEmpty());
        table(d, 2, 2);
        // Saving asks for the destination, where 1 means the database, and then for a title.
        DialogRunner::push(choose(1));
        DialogRunner::push(typeTitle(QStringLiteral("房产资料一")));
        QVERIFY(d.SaveTemplate());
        const QString id = d.PrintID;
        DialogRunner::push(choose(1));
        DialogRunner::push(typeTitle(QStringLiteral("房产资料二")));
        d.SaveTemplateAs();
        // The same PrintID and a single row under the key show that the second save updated the
        // first template instead of adding another.
        QCOMPARE(d.PrintID, id);
        const QList<PT::CatalogueRow> rows = PT::list(kDb, QStringLiteral("EditRoomForm"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.constFirst().PrintName, QStringLiteral("房产资料二"));
        // A title cancelled: nothing stored.
        DialogRunner::push(choose(1));
        DialogRunner::push([](QDialog *t) { return int(QDialog::Rejected) + 0 * bool(t); });
        // A fresh designer has no stored template yet, so its save would add a second row. The
        // count staying at 1 shows that the cancelled title stopped it.
        TCreportForm other;
        other.PrintIndex = d.PrintIndex;
        other.PrintType = d.PrintType;
        other.TemplateTable = d.TemplateTable;
        other.DataBaseName = kDb;
        table(other, 1, 1);
        other.SaveTemplateAs();
        QVERIFY(prompts().contains(QStringLiteral("报表模板没有保存到数据库里")));
        QCOMPARE(PT::count(kDb, QStringLiteral("EditRoomForm")), 1);
    }

    // Two designers on two workstations hold one stored template; the other saves it
    // first. This one's save, by F2 or as its second save into the database, is
    // refused with the stale-row message and writes nothing: the other's template
    // stays. Opened again, this one's save goes through.
    void staleSaveRefused_data()
    {
        // Each backend runs both ways of saving.
        addBackendRows("secondSave", {{QStringLiteral("F2"), false}, {QStringLiteral("second save"), true}});
    }
    void staleSaveRefused()
    {
        QFETCH(bool, secondSave);
        ScratchDb db(currentBackend());
        createSchema();
        // A second connection to the same scratch database, under its own name, lets one process
        // play both workstations.
        SecondConnection other(db, QStringLiteral("SECOND_WORKSTATION"));
        auto designer = [](TCreportForm &d, const QString &database) {
            d.PrintIndex = QStringLiteral("EditRoomForm");
            d.PrintType = QStringLiteral("M");
            d.TemplateTable = QStringLiteral("SYS_PRINT_ROOM_TABLE");
            d.DataBaseName = database;
        };
        // The old template is cleared first, so the new grid replaces it.
        auto redesign = [](TCreportForm &d, int columns, int rows) {
            d.ReportControl1->ClearTemplate();
            table(d, columns, rows);
        };
        auto stored = [&](const QString &id) { return PT::readContent(kDb, QStringLiteral("SYS_PRINT_ROOM_TABLE"), id).value(); };
        TCreportForm mine, theirs;
        designer(mine, kDb);
        designer(theirs, other.name());
        table(mine, 2, 2);
        DialogRunner::push(choose(1));
        DialogRunner::push(typeTitle(QStringLiteral("房产资料一")));
        QVERIFY(mine.SaveTemplate());
        const QString id = mine.PrintID;
        if (!secondSave)
            QVERIFY(mine.LoadStoredTemplate());
        theirs.PrintID = id;
        // Loaded after mine has saved, so theirs holds the current row and its own save is
        // accepted. That save is what makes mine stale.
        QVERIFY(theirs.LoadStoredTemplate());
        redesign(theirs, 3, 3);
        QVERIFY(theirs.SaveTemplate());
        const QByteArray theirsSaved = stored(id);
        prompts().clear();

        // The 1 by 4 grid differs from both the 2 by 2 and the 3 by 3 one, so an overwrite would
        // show in the stored bytes.
        redesign(mine, 1, 4);
        if (secondSave) {
            DialogRunner::push(choose(1));
            DialogRunner::push(typeTitle(QStringLiteral("房产资料二")));
            mine.SaveTemplateAs();
        } else {
            QVERIFY(!mine.SaveTemplate());
        }
        QCOMPARE(prompts().texts(), QStringList{"数据已被其它用户修改,请重新查找刷新该记录,查看其它用户修改后的数据"});
        QVERIFY(!mine.Saved);
        QCOMPARE(stored(id), theirsSaved);
        // The title is checked as well as the content: the second save typed a new one, and a
        // refusal must not leave half of the save behind.
        QCOMPARE(PT::list(kDb, QStringLiteral("EditRoomForm")).value(0).PrintName, QStringLiteral("房产资料一"));

        prompts().clear();
        QVERIFY(mine.LoadStoredTemplate());
        // The load replaced the 1 by 4 grid with the other's template, so the change is made again
        // before the save that must go through.
        redesign(mine, 1, 4);
        QVERIFY(mine.SaveTemplate());
        QCOMPARE(prompts().texts(), QStringList());
        QCOMPARE(stored(id), mine.ReportControl1->SaveToBytes());
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so its moc output
// has to be included here, after the class.
VELMORA_TEST_MAIN(TestDesigner)
#include "tst_designer.moc"
