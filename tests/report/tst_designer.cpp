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

const QString kDb = QString::fromLatin1(kMainDatabaseName);

DialogRunner::Script typeTitle(const QString &title)
{
    return [title](QDialog *d) {
        auto *t = qobject_cast<TSavePrintTableForm *>(d);
        t->KQEdit1->setText(title);
        t->Button_ok->click();
        return d->result();
    };
}

void table(TCreportForm &d, int columns, int rows)
{
    d.ReportControl1->NewTable(columns, rows);
    d.FileMode = true;
}

} // namespace

class TestDesigner : public QObject {
    Q_OBJECT
private slots:
    void init() { startWindowTest(); }

    void newTableTakesDigitsOnly()
    {
        TfrmNewTable d;
        d.RowsEdit->clear();
        QTest::keyClicks(d.RowsEdit, QStringLiteral("a1b2"));
        QCOMPARE(d.RowsEdit->text(), QStringLiteral("12"));
        int c = 0, r = 0;
        QVERIFY(d.values(&c, &r));
        QCOMPARE(c, 6);
        QCOMPARE(r, 12);
        d.ColumnsEdit->clear();
        QVERIFY(!d.values(&c, &r));
        QCOMPARE(prompts().texts(), QStringList{"行数和列数必须是大于0的整数"});
    }

    void diagonalBits_data()
    {
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<int>("bits");
        QTest::newRow("none") << QList<int>{} << 0;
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
        QCOMPARE(v.Count->minimum(), 2);
        QCOMPARE(v.Count->maximum(), 50);
        TBorderForm b;
        b.NoneButton->click();
        QVERIFY(!b.LeftCheck->isChecked() && !b.BottomCheck->isChecked());
        b.AllButton->click();
        QVERIFY(b.TopCheck->isChecked() && b.RightCheck->isChecked());
        QCOMPARE(b.LeftWidth->maximum(), 2);
        // Only a background chosen: the text keeps the window-text colour.
        TColorForm c;
        const quint32 text = c.TextColor;
        c.setBackColor(QColor(0x20, 0x40, 0x60));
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
        cell->SetRightLine(false);
        bool seen = false;
        DialogRunner::push([&](QDialog *dlg) {
            auto *b = qobject_cast<TBorderForm *>(dlg);
            seen = b && !b->RightCheck->isChecked() && b->LeftCheck->isChecked();
            return int(QDialog::Rejected);
        });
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
        selectOnly(*d.ReportControl1, {{0, 0}, {0, 2}});
        const int i = d.VariableBox->findText(QStringLiteral("PageNum/"));
        d.VariableBox->setCurrentIndex(i);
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
        selectOnly(*d.ReportControl1, {{0, 1}});
        d.action("AlignRightAction")->trigger();
        d.action("AlignBottomAction")->trigger();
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
        TReportCell *first = cellAt(*d.ReportControl1, 0, 0);
        first->SetTextColor(0x123456); // not a standard colour
        selectOnly(*d.ReportControl1, {{0, 1}, {0, 0}});
        d.ReportControl1->CurrentCell = first;
        quint32 opened = 0;
        QString openedName;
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
            f->FontDialog->setCurrentFont(chosen);
            f->ColorBox->setCurrentIndex(f->ColorBox->findText(QStringLiteral("红色")));
            f->OkButton->click();
            return dlg->result();
        });
        d.Saved = true;
        d.action("FontAction")->trigger();
        QCOMPARE(opened, quint32(0x123456));
        QCOMPARE(openedName, QStringLiteral("自定义"));
        for (int k = 0; k < 2; ++k) {
            const TReportCell *c = cellAt(*d.ReportControl1, 0, k);
            QCOMPARE(c->TextColor, quint32(0x0000FF)); // 0x00BBGGRR
            QCOMPARE(c->LogFont.lfItalic, quint8(1));
            QCOMPARE(c->LogFont.lfHeight, -int(std::lround(20 * ReportScreenDpiY() / 72.0)));
        }
        QVERIFY(!d.Saved);
        // Cancelled: nothing changes.
        DialogRunner::push([](QDialog *) { return int(QDialog::Rejected); });
        d.action("FontAction")->trigger();
        QCOMPARE(cellAt(*d.ReportControl1, 0, 1)->TextColor, quint32(0x0000FF));
    }

    // Renaming in the template list: the title typed is stored, refused when
    // empty, when another template of the key has it, or when another user
    // renamed the row meanwhile; the content stays; closing while editing is refused.
    void renameInTheList_data()
    {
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
        const QStringList untouched{"Room list", "房产资料"};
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
        QTest::keyClick(&list, Qt::Key_F6);
        screenshot(&list, QStringLiteral("SavePrintTableEditForm"));
        QVERIFY(list.editing() && list.Button_Save->isEnabled() && !list.Button_Ok->isEnabled());
        // Closing and Enter do nothing while editing.
        list.reject();
        QVERIFY(list.isVisible());
        QCOMPARE(prompts().texts(), QStringList{"必须保存或取消新增、修改的数据"});
        prompts().clear();
        if (renamedByOther)
            runSql(kDb, QStringLiteral("UPDATE SYS_PRINT_NAME_TABLE SET PRINT_NAME = ? WHERE PRINT_ID = ?"),
                   {QStringLiteral("别人改的"), QStringLiteral("BX1")});
        list.PrintNameEdit->setText(typed);
        QTest::keyClick(&list, Qt::Key_F8);
        QCOMPARE(prompts().texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QStringList names;
        for (const PT::CatalogueRow &r : PT::list(kDb, key))
            names << r.PrintName;
        QCOMPARE(names, stored);
        QCOMPARE(PT::readContent(kDb, table, QStringLiteral("BX1")).value(), QByteArray("content 1"));
        // A refused title keeps the row in editing until it is cancelled.
        if (list.editing()) {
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
        QTest::newRow("cancel keeps it open") << int(QMessageBox::Cancel) << false;
        QTest::newRow("no discards") << int(QMessageBox::No) << true;
    }
    void closingWithUnsavedChanges()
    {
        QFETCH(int, button);
        QFETCH(bool, closed);
        TCreportForm d;
        d.show();
        table(d, 2, 2);
        QVERIFY(!d.Saved);
        bool asked = false;
        DialogRunner::push([&](QDialog *box) {
            asked = qobject_cast<QMessageBox *>(box) != nullptr;
            return button;
        });
        d.close();
        QVERIFY(asked);
        QCOMPARE(d.isHidden(), closed);
        d.Saved = true;
        d.close();
    }

    void secondSaveRenames_data() { addBackendRows(); }
    void secondSaveRenames()
    {
        ScratchDb db(currentBackend());
        createSchema();
        TCreportForm d;
        d.PrintIndex = QStringLiteral("EditRoomForm");
        d.PrintType = QStringLiteral("M");
        d.TemplateTable = QStringLiteral("SYS_PRINT_ROOM_TABLE");
        d.DataBaseName = kDb;
        // F2 on an empty designer writes nothing and says nothing.
        QVERIFY(d.SaveTemplate());
        QVERIFY(prompts().entries().isEmpty());
        table(d, 2, 2);
        DialogRunner::push(choose(1));
        DialogRunner::push(typeTitle(QStringLiteral("房产资料一")));
        QVERIFY(d.SaveTemplate());
        const QString id = d.PrintID;
        DialogRunner::push(choose(1));
        DialogRunner::push(typeTitle(QStringLiteral("房产资料二")));
        d.SaveTemplateAs();
        QCOMPARE(d.PrintID, id);
        const QList<PT::CatalogueRow> rows = PT::list(kDb, QStringLiteral("EditRoomForm"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.constFirst().PrintName, QStringLiteral("房产资料二"));
        // A title cancelled: nothing stored.
        DialogRunner::push(choose(1));
        DialogRunner::push([](QDialog *t) { return int(QDialog::Rejected) + 0 * bool(t); });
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
        addBackendRows("secondSave", {{QStringLiteral("F2"), false}, {QStringLiteral("second save"), true}});
    }
    void staleSaveRefused()
    {
        QFETCH(bool, secondSave);
        ScratchDb db(currentBackend());
        createSchema();
        SecondConnection other(db, QStringLiteral("SECOND_WORKSTATION"));
        auto designer = [](TCreportForm &d, const QString &database) {
            d.PrintIndex = QStringLiteral("EditRoomForm");
            d.PrintType = QStringLiteral("M");
            d.TemplateTable = QStringLiteral("SYS_PRINT_ROOM_TABLE");
            d.DataBaseName = database;
        };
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
        QVERIFY(theirs.LoadStoredTemplate());
        redesign(theirs, 3, 3);
        QVERIFY(theirs.SaveTemplate());
        const QByteArray theirsSaved = stored(id);
        prompts().clear();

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
        QCOMPARE(PT::list(kDb, QStringLiteral("EditRoomForm")).value(0).PrintName, QStringLiteral("房产资料一"));

        prompts().clear();
        QVERIFY(mine.LoadStoredTemplate());
        redesign(mine, 1, 4);
        QVERIFY(mine.SaveTemplate());
        QCOMPARE(prompts().texts(), QStringList());
        QCOMPARE(stored(id), mine.ReportControl1->SaveToBytes());
    }
};

VELMORA_TEST_MAIN(TestDesigner)
#include "tst_designer.moc"
