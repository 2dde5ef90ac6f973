// The template model's layout rules and the editing commands of the grid control.
#include "ReportFixture.h"

using namespace velmora;
using namespace velmora::test;

namespace {
// A template that counts what its layout pass would repaint.
class CountingTemplate : public ReportTemplate {
public:
    // Counts calls, not areas. Nothing here resets it, so a test sets it back to 0 before the pass
    // it wants to measure.
    int invalidated = 0;

protected:
    // The layout pass calls this for a rectangle it wants painted again. The rectangle is ignored,
    // since the tests ask only whether there was a call.
    void invalidatePage(const TRect &) override { ++invalidated; }
};
} // namespace

// Each test builds its own control or template, so what they share is the log of prompts. NewTable
// takes the cells per line first and the number of lines second, while cellAt and selectOnly take
// the line first and the cell second. Mixing up the two orders picks another cell or one that does
// not exist.
class TestReportModel : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and each data row, so a prompt read with last()
    // comes from the test that reads it.
    void init()
    {
        prompts().clear();
    }

    // Works through HeightNeeded, which the setters bring up to date at once, and then through the
    // line height, which follows only with UpdateLines().
    void cellHeights()
    {
        TReportControl c;
        c.NewTable(2, 1);
        TReportCell *a = cellAt(c, 0, 0);
        TReportCell *b = cellAt(c, 0, 1);
        const int line = defaultLineHeight();
        // An empty cell is one line of its font, plus 2, plus its borders.
        QCOMPARE(a->HeightNeeded, line + 2 + 1 + 1);
        a->SetTopLineWidth(3);
        QCOMPARE(a->HeightNeeded, line + 2 + 3 + 1);
        // A text that ends in a line break is one line taller than without it.
        b->SetCellText(QStringLiteral("一行"));
        // The line break is the pair \r\n and counts once. "一行\r\n" is already two lines high, so
        // text after the break adds nothing more.
        const int one = b->HeightNeeded;
        b->SetCellText(QStringLiteral("一行\r\n"));
        QCOMPARE(b->HeightNeeded, one + line);
        b->SetCellText(QStringLiteral("一行\r\n二行"));
        QCOMPARE(b->HeightNeeded, one + line);
        // A long text wraps inside the cell.
        b->SetCellText(QString(200, QChar(0x6C49)));
        QVERIFY(b->HeightNeeded > 5 * line);
        c.UpdateLines();
        // The line takes the height of its neediest cell, and every cell's rectangle takes that of
        // the line. So a, itself almost empty, becomes as tall as b.
        QCOMPARE(c.Lines.at(0)->MinHeight, b->HeightNeeded);
        QCOMPARE(a->CellRect.height(), b->HeightNeeded);
        // A cell at most twice its inset wide needs the bare borders whatever its text.
        a->SetCellWidth(3);
        QCOMPARE(a->CellWidth, 10);
        a->SetCellText(QStringLiteral("很多很多的字"));
        QCOMPARE(a->HeightNeeded, 3 + 18 + 1);
        // The preset height is a lower bound of the claim.
        a->PresetHeight = 500;
        QCOMPARE(a->NeededHeight(), 500);
    }

    void verticalAlignment()
    {
        TReportControl c;
        c.NewTable(1, 1);
        TReportCell *cell = cellAt(c, 0, 0);
        // Makes the line exactly 5 pixels taller than its cell needs. This is the spare that the
        // alignments below share out.
        c.Lines.at(0)->SetDragHeight(cell->HeightNeeded + 5);
        c.UpdateLines();
        const int top = cell->CellRect.top + cell->TopLineWidth + 1;
        // Centred: a spare of 5 pixels shifts the text by 3.
        QCOMPARE(cell->TextRect.top, top + 3);
        // VertAlign is a plain field, and writing it moves nothing. UpdateCellRect() must follow
        // to place the text again; the last case shows that it is enough without a layout pass, as
        // the height does not depend on the alignment.
        cell->VertAlign = 2;
        c.UpdateLines();
        cell->UpdateCellRect();
        QCOMPARE(cell->TextRect.top, top + 5);
        cell->VertAlign = 7; // any other value: top
        cell->UpdateCellRect();
        QCOMPARE(cell->TextRect.top, top);
        QCOMPARE(cell->TextRect.left, cell->CellLeft + cell->TextInset + 1);
        QCOMPARE(cell->TextRect.right, cell->CellLeft + cell->CellWidth - cell->TextInset - 1);
    }

    void mergedBlockStretchesItsBottomLine()
    {
        TReportControl c;
        c.NewTable(2, 2);
        TReportCell *plain = cellAt(c, 0, 1);
        // Merging downwards removes no cell. The upper one becomes the owner and the lower one
        // stays in its line as a slave, each pointing to the other.
        selectOnly(c, {{0, 0}, {1, 0}});
        c.CombineCells();
        TReportCell *owner = cellAt(c, 0, 0);
        TReportCell *slave = cellAt(c, 1, 0);
        QCOMPARE(owner->SlaveCells, QList<TReportCell *>{slave});
        QCOMPARE(slave->OwnerCell, owner);
        // Owner text of eight lines: far taller than the two lines of the block.
        owner->SetCellText(QStringLiteral("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8"));
        c.UpdateLines();
        const int line = defaultLineHeight();
        QCOMPARE(owner->BlockHeight, 8 * line + 2 + 1 + 1);
        // The heights of the two lines must add up to the block exactly. With a font line of 16
        // pixels the block is 8 x 16 + 4 = 132, so an upper line of 20 leaves 112 to the lower
        // one.
        const int top = c.Lines.at(0)->LineHeight();
        const int bottom = c.Lines.at(1)->LineHeight();
        QCOMPARE(top + bottom, owner->BlockHeight);
        QCOMPARE(owner->CellRect.height(), owner->BlockHeight);
        QCOMPARE(bottom - top, owner->BlockHeight - 2 * top);
        // The owner's text rectangle is one pixel wider than that of a plain cell.
        QCOMPARE(owner->CellWidth, plain->CellWidth);
        QCOMPARE(owner->TextRect.width(), plain->TextRect.width() + 1);
        // The covered cell is not hit: a point on it finds the owner.
        const QPoint onSlave(slave->CellRect.left + 20, slave->CellRect.top + 2);
        QCOMPARE(c.CellFromPoint(onSlave), owner);
    }

    void margins()
    {
        TReportControl c;
        // Made at 96 dots per inch: Trunc(20 x 96 / 25 + 0.5).
        QCOMPARE(c.LeftMarginPx, 77);
        QCOMPARE(c.RightMarginPx, 38);
        QCOMPARE(c.TopMarginPx, 77);
        QCOMPARE(c.BottomMarginPx, 58);
        QCOMPARE(c.PageWidth, 758);
        QCOMPARE(c.PageHeight, 1037);
        QCOMPARE(c.SavedPageWidth, 758);
        c.NewTable(2, 2);
        // The same margins change nothing; any other converts all four anew.
        c.SetMargin(20, 20, 10, 15);
        QCOMPARE(c.LeftMarginPx, 77);
        // Only the bottom margin differs, yet the left one goes from 77 to 72, because the
        // conversion no longer uses 96 dots per inch. Left and top are both 20 but become 72 and
        // 70, so the two directions have different resolutions; 90 fits the horizontal one, with
        // 20 x 90 / 25 = 72.
        c.SetMargin(20, 20, 10, 16);
        QCOMPARE(c.LeftMarginPx, 72);
        QCOMPARE(c.TopMarginPx, 70);
        QCOMPARE(c.RightMarginPx, 36);
        QCOMPARE(c.BottomMarginPx, 56);
        QCOMPARE(c.GetMargin(), (TRect{20, 20, 10, 16}));
        // The layout pass moved the lines to the new margins.
        QCOMPARE(cellAt(c, 0, 0)->CellLeft, 72);
        QCOMPARE(c.Lines.at(0)->LineTop, 70);
        QCOMPARE(c.Lines.at(1)->LineTop, 70 + c.Lines.at(0)->LineHeight());
        // The control shrinks to half the page: 758 gives 379, and 1037 gives 518.5, which is
        // rounded up to 519.
        c.SetScale(50);
        QCOMPARE(c.width(), 379);
        QCOMPARE(c.height(), 519);
    }

    // Uses the bare template without a control, so the counter sees the requests of the layout
    // pass directly.
    void layoutPassRepaintsOnlyWhatMoved()
    {
        CountingTemplate t;
        TReportLine *line = t.appendLine();
        line->CreateCells(t.LeftMarginPx, 3, 600);
        t.appendLine()->CreateCells(t.LeftMarginPx, 2, 600);
        // The cells were made directly on the lines, so they are measured here first; the pass
        // builds the line heights from these values.
        for (TReportCell *cell : t.allCells())
            cell->UpdateNeededHeight();
        t.UpdateLines();
        QVERIFY(t.invalidated > 0);
        t.invalidated = 0;
        // Nothing has changed since the last pass, so it must find every rectangle where it was
        // and ask for no painting.
        t.UpdateLines();
        QCOMPARE(t.invalidated, 0);
        t.Lines.at(0)->Cells.at(0)->SetCellText(QStringLiteral("一\r\n二\r\n三"));
        t.UpdateLines();
        QVERIFY(t.invalidated > 0);
    }

    void newTable()
    {
        TReportControl c;
        c.NewTable(4, 3);
        QCOMPARE(c.Lines.size(), 3);
        for (const TReportLine *line : std::as_const(c.Lines)) {
            QCOMPARE(line->Cells.size(), 4);
            for (int i = 0; i < 4; ++i) {
                // The room between the margins is 758 - 77 - 38 = 643, and 643 / 4 = 160.75 is
                // rounded to 161. The cells start at 77, 238, 399 and 560, and the last ends at
                // 721, one pixel past the margin at 720.
                QCOMPARE(line->Cells.at(i)->CellWidth, 161);
                QCOMPARE(line->Cells.at(i)->CellLeft, 77 + 161 * i);
            }
        }
        QCOMPARE(c.Lines.at(1)->LineTop, c.Lines.at(0)->LineTop + c.Lines.at(0)->LineHeight());
        // A second table is refused while one is open.
        const QByteArray before = c.SaveToBytes();
        c.NewTable(2, 2);
        QCOMPARE(prompts().last(), QStringLiteral("关闭正在编辑的报表后，才能建立新表格。"));
        QCOMPARE(prompts().entries().last().caption, QStringLiteral("警告"));
        QCOMPARE(c.SaveToBytes(), before);
    }

    void lines()
    {
        TReportControl c;
        c.NewTable(2, 2);
        // The text marks this line, so that the steps below can tell a moved line from a new one.
        cellAt(c, 1, 0)->SetCellText(QStringLiteral("下"));
        // Add: a copy of the last line's format below it, no texts.
        c.ClearSelection();
        c.AddLine();
        QCOMPARE(c.Lines.size(), 3);
        QVERIFY(cellAt(c, 2, 0)->CellText.isEmpty());
        // Not with two cells selected.
        selectOnly(c, {{0, 0}, {0, 1}});
        // The command checks the condition itself as well: calling it although CanAddLine() is
        // false must do nothing.
        QVERIFY(!c.CanAddLine());
        c.AddLine();
        QCOMPARE(c.Lines.size(), 3);
        // Insert above the line of the first selected cell.
        selectOnly(c, {{1, 1}});
        c.InsertLine();
        QCOMPARE(c.Lines.size(), 4);
        QCOMPARE(cellAt(c, 2, 0)->CellText, QStringLiteral("下"));
        QVERIFY(cellAt(c, 1, 0)->CellText.isEmpty());
        // Delete every line that holds a selected cell.
        selectOnly(c, {{0, 0}, {2, 1}});
        c.DeleteLine();
        QCOMPARE(c.Lines.size(), 2);
        QVERIFY(c.SelectedCells.isEmpty());
        QCOMPARE(c.CurrentCell, nullptr);
        QCOMPARE(c.LastSelectedCell, nullptr);
        QCOMPARE(c.Lines.at(0)->LineTop, c.TopMarginPx);
    }

    void deleteLineOfABlockOwner()
    {
        TReportControl c;
        c.NewTable(2, 3);
        selectOnly(c, {{0, 0}, {1, 0}, {2, 0}});
        c.CombineCells();
        // The pointers are taken before the deletion, because the indexes shift afterwards. Both
        // cells lie in lines that survive.
        TReportCell *second = cellAt(c, 1, 0);
        TReportCell *third = cellAt(c, 2, 0);
        // After merging, only the owner is selected, so just its line goes. The block is
        // dissolved: the second cell does not take over as owner of the third, and neither may
        // keep a pointer to the deleted one.
        c.DeleteLine();
        QCOMPARE(c.Lines.size(), 2);
        QCOMPARE(cellAt(c, 0, 0), second);
        QCOMPARE(second->OwnerCell, nullptr);
        QCOMPARE(third->OwnerCell, nullptr);
        QVERIFY(second->SlaveCells.isEmpty());
    }

    void cells()
    {
        TReportControl c;
        c.NewTable(3, 2);
        // Add: a cell with the last cell's format at the line's right end.
        selectOnly(c, {{0, 0}});
        // The width marks the last cell. The selection is on the first one, so a 2 in the new cell
        // proves that the format comes from the end of the line.
        cellAt(c, 0, 2)->SetLeftLineWidth(2);
        c.AddCell();
        QCOMPARE(c.Lines.at(0)->Cells.size(), 4);
        QCOMPARE(cellAt(c, 0, 3)->LeftLineWidth, 2);
        QCOMPARE(cellAt(c, 0, 3)->CellLeft, cellAt(c, 0, 2)->CellLeft + cellAt(c, 0, 2)->CellWidth);
        // Insert: before the selected cell.
        TReportCell *was = cellAt(c, 1, 1);
        selectOnly(c, {{1, 1}});
        c.InsertCell();
        QCOMPARE(c.Lines.at(1)->Cells.size(), 4);
        QCOMPARE(cellAt(c, 1, 2), was);
        // Deleting the only cells of a line removes the line and closes the gap.
        selectOnly(c, {{1, 0}, {1, 1}, {1, 2}, {1, 3}});
        c.DeleteCell();
        QCOMPARE(c.Lines.size(), 1);
        QVERIFY(c.SelectedCells.isEmpty());
        QCOMPARE(c.CurrentCell, nullptr);
    }

    void addCellBesideABlockMakesAPlainCell()
    {
        TReportControl c;
        c.NewTable(2, 2);
        selectOnly(c, {{0, 1}, {1, 1}});
        c.CombineCells();
        TReportCell *owner = cellAt(c, 0, 1);
        QCOMPARE(owner->SlaveCount(), 1);
        selectOnly(c, {{1, 0}});
        // The last cell of this line, whose format is copied, is a slave of the block. The link to
        // the owner must not be copied along, or the new cell would name an owner that does not
        // list it.
        c.AddCell();
        TReportCell *added = cellAt(c, 1, 2);
        QCOMPARE(added->OwnerCell, nullptr);
        QCOMPARE(owner->SlaveCount(), 1);
        // The template stays one that the stream takes back.
        TReportControl back;
        QVERIFY(back.LoadFromBytes(c.SaveToBytes()));
    }

    // The points are x = cell and y = line, the reverse of the pairs given to selectOnly. A
    // selection merges only if it fills a rectangle over adjoining lines and has more than one
    // cell.
    void combine_data()
    {
        QTest::addColumn<QList<QPoint>>("cells");
        QTest::addColumn<bool>("merges");
        QTest::newRow("2 x 2 block") << QList<QPoint>{{0, 0}, {1, 0}, {0, 1}, {1, 1}} << true;
        QTest::newRow("one line") << QList<QPoint>{{1, 0}, {2, 0}} << true;
        QTest::newRow("L shape") << QList<QPoint>{{0, 0}, {0, 1}, {1, 1}} << false;
        QTest::newRow("lines with a gap") << QList<QPoint>{{0, 0}, {0, 2}} << false;
        QTest::newRow("cells with a hole") << QList<QPoint>{{0, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}} << false;
        QTest::newRow("one cell") << QList<QPoint>{{0, 0}} << false;
    }

    void combine()
    {
        QFETCH(QList<QPoint>, cells);
        QFETCH(bool, merges);
        TReportControl c;
        c.NewTable(3, 3);
        for (TReportLine *line : std::as_const(c.Lines))
            for (TReportCell *cell : std::as_const(line->Cells))
                cell->SetCellText(QStringLiteral("%1%2").arg(line->Index).arg(cell->CellIndex));
        c.ClearSelection();
        for (const QPoint &p : cells)
            c.SelectCell(cellAt(c, p.y(), p.x()));
        // Taken after the texts and the selection are set, so that a refused merge can be compared
        // byte for byte.
        const QByteArray before = c.SaveToBytes();
        c.CombineCells();
        if (!merges) {
            QCOMPARE(c.SaveToBytes(), before);
            QCOMPARE(c.SelectedCells.size(), cells.size());
            return;
        }
        QCOMPARE(c.SelectedCells.size(), 1);
        TReportCell *owner = c.SelectedCells.constFirst();
        if (QTest::currentDataTag() == QByteArray("2 x 2 block")) {
            // The top-left cell stays, widened; the right-hand texts are gone and the
            // left-hand texts are joined.
            QCOMPARE(owner, cellAt(c, 0, 0));
            // 643 / 3 is rounded to 214 per cell, and the merged one takes both widths, 428. Its
            // text is "00" followed by "10"; "01" and "11" belonged to the cells removed on the
            // right.
            QCOMPARE(owner->CellWidth, 2 * 214);
            QCOMPARE(owner->CellText, QStringLiteral("0010"));
            QCOMPARE(c.Lines.at(0)->Cells.size(), 2);
            QCOMPARE(c.Lines.at(1)->Cells.size(), 2);
            TReportCell *slave = cellAt(c, 1, 0);
            QCOMPARE(slave->OwnerCell, owner);
            QCOMPARE(slave->CellWidth, owner->CellWidth);
            QVERIFY(slave->CellText.isEmpty());
            // Split: the covered cell is plain again, the width stays.
            c.SplitCell();
            QCOMPARE(slave->OwnerCell, nullptr);
            QVERIFY(owner->SlaveCells.isEmpty());
            QCOMPARE(slave->CellWidth, 2 * 214);
        } else {
            QCOMPARE(owner->CellText, QStringLiteral("01"));
            QCOMPARE(owner->SlaveCount(), 0);
        }
    }

    // All rows split a width of 100. The parts get the whole quotient and the second part also
    // gets the remainder: 100 / 8 is 12 with 4 left over, so 12, 16, 12 and so on. A count of 0
    // leaves the cell whole.
    void verticalSplit_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("widths");
        QTest::newRow("5 parts") << 5 << QList<int>{20, 20, 20, 20, 20};
        QTest::newRow("20 parts, at most 8") << 20 << QList<int>{12, 16, 12, 12, 12, 12, 12, 12};
        QTest::newRow("3 parts") << 3 << QList<int>{33, 34, 33};
        QTest::newRow("0 parts") << 0 << QList<int>{100};
    }

    void verticalSplit()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, widths);
        TReportControl c;
        c.NewTable(1, 2);
        selectOnly(c, {{0, 0}, {1, 0}});
        c.CombineCells();
        TReportCell *owner = cellAt(c, 0, 0);
        owner->SetCellText(QStringLiteral("原"));
        owner->SetCellWidth(100);
        // The slave gets the same width as its owner, so that both lines are divided at the same
        // places.
        cellAt(c, 1, 0)->SetCellWidth(100);
        c.UpdateLines();
        c.VSplitCell(count);
        for (int line = 0; line < 2; ++line) {
            QList<int> got;
            for (const TReportCell *cell : std::as_const(c.Lines.at(line)->Cells))
                got.append(cell->CellWidth);
            QCOMPARE(got, widths);
        }
        QCOMPARE(owner->CellText, QStringLiteral("原"));
        // Every part is a block of its own over both lines.
        for (int i = 0; i < widths.size(); ++i) {
            QCOMPARE(cellAt(c, 0, i)->SlaveCount(), 1);
            QCOMPARE(cellAt(c, 1, i)->OwnerCell, cellAt(c, 0, i));
        }
        TReportControl back;
        QVERIFY(back.LoadFromBytes(c.SaveToBytes()));
    }

    void formatCommands()
    {
        TReportControl c;
        c.NewTable(2, 1);
        // The spies are attached after NewTable, so they count the commands below alone.
        QSignalSpy changes(&c, &TReportControl::templateChanged);
        QSignalSpy before(&c, &TReportControl::aboutToChange);
        selectOnly(c, {{0, 0}, {0, 1}});
        // Four switches and then four widths, both in the order left, top, right, bottom.
        c.SetCellLines(false, false, true, true, 1, 1, 2, 3);
        c.SetCellDiagonal(0x006);
        c.SetCellColor(0x0000FF, 0x00FF00);
        c.SetCellAlign(1, 0);
        c.SetCellDispFormat(QStringLiteral("大写金额"));
        c.SetCellsText(QStringLiteral("字"));
        TLogFont big = TLogFont::cellDefault();
        big.lfHeight = -32;
        c.SetCellFont(big);
        // Seven commands give seven signals of each kind although two cells are selected: a
        // command announces itself once, not once per cell.
        QCOMPARE(changes.count(), 7);
        QCOMPARE(before.count(), 7);
        for (const TReportCell *cell : std::as_const(c.Lines.at(0)->Cells)) {
            QVERIFY(!cell->LeftLine && !cell->TopLine && cell->RightLine && cell->BottomLine);
            QCOMPARE(cell->RightLineWidth, 2);
            QCOMPARE(cell->BottomLineWidth, 3);
            QCOMPARE(cell->Diagonal, 0x006);
            QCOMPARE(cell->TextColor, 0x0000FFu);
            QCOMPARE(cell->BackColor, 0x00FF00u);
            QCOMPARE(cell->HorzAlign, 1);
            QCOMPARE(cell->VertAlign, 0);
            QCOMPARE(cell->DisplayFormat, QStringLiteral("大写金额"));
            QCOMPARE(cell->CellText, QStringLiteral("字"));
            QCOMPARE(cell->LogFont.lfHeight, -32);
        }
        // The font command lays the line out by itself; no UpdateLines() is called here. A height
        // of -32 means characters of 32 pixels, so the line cannot be lower.
        QVERIFY(c.Lines.at(0)->MinHeight >= 32);
        // No selection: nothing changes and nothing is announced.
        c.ClearSelection();
        c.SetCellDiagonal(0);
        QCOMPARE(changes.count(), 7);
    }

    void clearTemplateForgetsCells()
    {
        TReportControl c;
        c.NewTable(2, 2);
        selectOnly(c, {{0, 0}});
        // Edits a cell other than the selected one, so clearing has to drop both the selection and
        // the open editor.
        c.StartCellEdit(cellAt(c, 1, 1));
        QVERIFY(c.EditingCell);
        c.ClearTemplate();
        QVERIFY(c.Lines.isEmpty());
        QVERIFY(c.SelectedCells.isEmpty());
        QCOMPARE(c.EditingCell, nullptr);
        QCOMPARE(c.EditWindow, nullptr);
        QCOMPARE(c.CurrentCell, nullptr);
        QCOMPARE(c.LastSelectedCell, nullptr);
        // A new table may be made now.
        c.NewTable(1, 1);
        QCOMPARE(c.Lines.size(), 1);
    }

    void fontRecord()
    {
        const TLogFont def = TLogFont::cellDefault();
        QCOMPARE(def.lfHeight, -16);
        QCOMPARE(def.lfCharSet, quint8(1));
        QCOMPARE(def.faceName(), QStringLiteral("宋体"));
        // The record has a fixed size of 60 bytes: 28 for the numbers, then 32 for the face name.
        char bytes[60];
        def.write(bytes);
        // The name is stored in GBK, two bytes per character, and ends in a zero. The explicit
        // length of 5 keeps that zero in the comparison.
        QCOMPARE(QByteArray(bytes + 28, 5), QByteArray("\xcb\xce\xcc\xe5\0", 5));
        QCOMPARE(TLogFont::read(bytes), def);
        TLogFont bold = def;
        bold.lfWeight = 700;
        bold.lfItalic = 1;
        const QFont f = FontFromLogFont(bold);
        QCOMPARE(f.pixelSize(), 16);
        QCOMPARE(f.weight(), QFont::Bold);
        QVERIFY(f.italic());
        // The second argument is the plain record, with neither bold nor italic, so the 700 and
        // the 1 checked below can only come from the font.
        const TLogFont back = LogFontFromFont(f, def);
        QCOMPARE(back.lfHeight, -16);
        QCOMPARE(back.lfWeight, 700);
        QCOMPARE(back.lfItalic, quint8(1));
        QCOMPARE(back.faceName(), QStringLiteral("宋体"));
    }
};

VELMORA_TEST_MAIN(TestReportModel)
#include "tst_reportmodel.moc"
