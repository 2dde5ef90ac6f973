// The placement of rooms into cells, and the cell grid's own rules.
#include "KQStrGrid.h"
#include "RoomCellLayout.h"
#include "TestSupport.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

// A block of `n` rooms named after the block: "A1", "A2", ...
TRoomCellBlock block(const QString &name, int n, bool own = false)
{
    // The name serves as region id and caption alike, and the address gets its own prefix, so a
    // test can tell which field reached a cell.
    TRoomCellBlock b{name, name, QStringLiteral("地址") + name, {}, own};
    // Numbering starts at 1, so block("A", 2) gives A1 and A2, and n = 0 gives a block without
    // rooms. A test that needs a client or a status colour sets it afterwards.
    for (int i = 1; i <= n; ++i)
        b.Rooms.append({name + QString::number(i), name, name + QStringLiteral("号楼"), name + QString::number(i),
                        QString(), QString()});
    return b;
}

// The wall as text: one line per row used, cells "text" or "." for an empty cell.
QStringList wall(const TRoomCellLayout &l, int columns)
{
    // Sized by RowsUsed and not by the cells, so a row that the layout counts but leaves empty
    // still appears, as dots.
    QStringList rows(l.RowsUsed, QString());
    // Every cell's Col must be below columns, or the write into the grid goes out of range;
    // placement() therefore passes at least 1.
    QList<QStringList> grid(l.RowsUsed, QStringList(columns, QStringLiteral(".")));
    // Kind 0 is a header and is put in brackets; other cells show their room id, so a header and a
    // room of the same name stay distinguishable.
    for (const TRoomCell &c : l.Cells)
        grid[c.Row][c.Col] = c.Kind == 0 ? QLatin1Char('[') + c.Caption + QLatin1Char(']') : c.RoomID;
    for (int r = 0; r < l.RowsUsed; ++r)
        rows[r] = grid[r].join(QLatin1Char(' '));
    return rows;
}

} // namespace

// Lets a list of blocks be held in a QVariant, which is how a test column carries it to QFETCH.
Q_DECLARE_METATYPE(QList<TRoomCellBlock>)

class TestRoomCells : public QObject {
    Q_OBJECT
private slots:
    void placement_data()
    {
        QTest::addColumn<QList<TRoomCellBlock>>("blocks");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("no blocks (the root)") << QList<TRoomCellBlock>{} << 4 << QStringList{};
        QTest::newRow("own rooms only") << QList{block("A", 2, true)} << 4 << QStringList{"[A] A1 A2 ."};
        // A block of the region's own rooms that has none takes no row at all, so F1 starts at row
        // 0.
        QTest::newRow("own rooms empty take no row, floors follow")
            << QList{block("A", 0, true), block("F1", 1), block("F2", 2)} << 4
            << QStringList{"[F1] F11 . .", "[F2] F21 F22 ."};
        // Unlike empty own rooms, an empty child block still uses up its row, without a header: F3
        // lands in row 2, not row 1.
        QTest::newRow("an empty floor leaves one empty row")
            << QList{block("F1", 1), block("F2", 0), block("F3", 1)} << 3
            << QStringList{"[F1] F11 .", ". . .", "[F3] F31 ."};
        // The header takes a cell like a room: 1 + 5 = 6 cells fill two rows of three, and B
        // starts in row 2.
        QTest::newRow("rooms wrap to column 0 within the block")
            << QList{block("A", 5), block("B", 1)} << 3
            << QStringList{"[A] A1 A2", "A3 A4 A5", "[B] B1 ."};
        // Header and two rooms fill row 0 exactly; B must start in row 1, with no blank row in
        // between.
        QTest::newRow("a block ending on the last column: the next on the next row")
            << QList{block("A", 2), block("B", 1)} << 3 << QStringList{"[A] A1 A2", "[B] B1 ."};
        QTest::newRow("own rooms first, then the children")
            << QList{block("A", 1, true), block("F1", 1)} << 2 << QStringList{"[A] A1", "[F1] F11"};
        QTest::newRow("one column: every room on its own row")
            << QList{block("A", 2)} << 1 << QStringList{"[A]", "A1", "A2"};
        QTest::newRow("no columns counts as one") << QList{block("A", 1)} << 0 << QStringList{"[A]", "A1"};
    }
    void placement()
    {
        QFETCH(QList<TRoomCellBlock>, blocks);
        QFETCH(int, columns);
        QFETCH(QStringList, expected);
        const TRoomCellLayout l = PlaceRoomCells(blocks, columns, {});
        // The layout treats 0 columns as one, so the text wall needs the same lower limit or its
        // rows would have no cell to write to.
        QCOMPARE(wall(l, qMax(1, columns)), expected);
    }

    // What a cell records: headers carry the region and its address, rooms their
    // own fields; region picking decides whether a header can be picked.
    void cellRecords()
    {
        TRoomCellBlock b = block("A", 1);
        b.Rooms[0].ClientName = QStringLiteral("张三");
        for (bool allow : {false, true}) {
            // Only the picking option is named; the others keep their defaults, which is where the
            // header colour expected below comes from.
            const TRoomCellLayout l = PlaceRoomCells({b}, 4, {.AllowRegionPick = allow});
            QCOMPARE(l.Cells.size(), 2);
            const TRoomCell &h = l.Cells[0];
            QCOMPARE(h.Kind, 0);
            QCOMPARE(h.RegionID, QString("A"));
            QCOMPARE(h.Address, QString("地址A"));
            QCOMPARE(h.Caption, QString("A"));
            // The empty record id is what a header has in place of a room's, so code reading it
            // must check the kind first.
            QVERIFY(h.RoomRecordID.isEmpty());
            QCOMPARE(h.Color, QColor(0xF7, 0xA6, 0xF2));
            QCOMPARE(h.NotPickable, !allow);
            const TRoomCell &r = l.Cells[1];
            QCOMPARE(r.Kind, 1);
            QCOMPARE(r.RoomRecordID, QString("A1"));
            QCOMPARE(r.Address, QString("A号楼"));
            QCOMPARE(r.Caption, QString("A1"));
            QCOMPARE(r.ClientName, QString("张三"));
            // The option concerns headers alone: a room can be picked with either value.
            QVERIFY(!r.NotPickable);
        }
    }

    // A room's colour is its status colour as stored; none or unreadable text
    // gives the rooms' default colour.
    void roomColours_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QColor>("expected");
        const QColor fallback(0xF1, 0xFA, 0xFE);
        // The stored text has blue first and red last: F0 is blue, FF green and E1 red, which
        // QColor takes in the opposite order.
        QTest::newRow("seeded $00F0FFE1") << "$00F0FFE1" << QColor(0xE1, 0xFF, 0xF0);
        QTest::newRow("seeded empty") << "" << fallback;
        QTest::newRow("name") << "clRed" << QColor(Qt::red);
        // Decimal text is read in the same byte order: 255 fills only the lowest byte, which is
        // red.
        QTest::newRow("decimal") << "255" << QColor(Qt::red);
        QTest::newRow("blanks only") << "   " << fallback;
        QTest::newRow("malformed") << "$00GGHHII" << fallback;
        QTest::newRow("unknown name") << "clNoSuch" << fallback;
    }
    void roomColours()
    {
        QFETCH(QString, stored);
        QFETCH(QColor, expected);
        TRoomCellBlock b = block("A", 1);
        b.Rooms[0].StatusColor = stored;
        // The default colour is passed in here, and equals the fallback of the data rows, so a
        // text that can't be read gives a known result.
        const TRoomCellLayout l = PlaceRoomCells({b}, 4, {.RoomColor = QColor(0xF1, 0xFA, 0xFE)});
        QCOMPARE(l.Cells[1].Color, expected);
    }

    // Rows stop at the most a wall holds.
    void rowCap()
    {
        // A header and 30000 rooms in two columns would need 15001 rows, which is past the limit.
        const TRoomCellLayout l = PlaceRoomCells({block("A", 30000)}, 2, {});
        QCOMPARE(l.RowsUsed, kRoomCellMaxRows);
        // The last recorded cell lies in the last allowed row; the rooms that find no place have
        // no cell beyond it.
        QCOMPARE(l.Cells.last().Row, kRoomCellMaxRows - 1);
    }

    // Alignment and multi-line cells keep each other consistent.
    void alignmentRules_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("expected");
        // Switching multi-line on keeps the horizontal part of the alignment and moves the
        // vertical part to the top.
        QTest::newRow("bottom right") << int(caBottomRight) << int(caTopRight);
        QTest::newRow("middle left") << int(caMiddleLeft) << int(caTopLeft);
        QTest::newRow("center") << int(caCenter) << int(caTopCenter);
        QTest::newRow("bottom center") << int(caBottomCenter) << int(caTopCenter);
        QTest::newRow("top center stays") << int(caTopCenter) << int(caTopCenter);
    }
    void alignmentRules()
    {
        QFETCH(int, start);
        QFETCH(int, expected);
        TKQStrGrid g;
        // No data row starts from this alignment, so the next call is a real change in every case.
        g.setDefaultCellsAlignment(caMiddleRight);
        g.setDefaultCellsAlignment(TCellAlignment(start));
        // This has to come after the alignment: whichever of the two is set last wins, and the
        // other one gives way.
        g.setDefaultMultiLineCells(true);
        QCOMPARE(int(g.DefaultCellsAlignment()), expected);
        QVERIFY(g.DefaultMultiLineCells());
        // A middle or bottom alignment switches multi-line off again.
        g.setDefaultCellsAlignment(caBottomLeft);
        QVERIFY(!g.DefaultMultiLineCells());
        // The flags keep the same rule by themselves: asking for multi-line with a centred cell
        // gives no word wrap, with a top one it does.
        QVERIFY(!(CellTextFlags(caCenter, true) & Qt::TextWordWrap));
        QVERIFY(CellTextFlags(caTopLeft, true) & Qt::TextWordWrap);
    }

    // The colour hook paints each cell; RedrawCell takes the row first.
    void colourHookAndRedraw()
    {
        TKQStrGrid g;
        g.setRowCount(3);
        g.setColumnCount(4);
        // Four columns of 40 and three rows of 20 fit into 300 by 200, so cell (2, 1) is in view
        // and gets painted.
        g.horizontalHeader()->setDefaultSectionSize(40);
        g.verticalHeader()->setDefaultSectionSize(20);
        g.resize(300, 200);
        g.setCellText(2, 1, QStringLiteral("X"));
        QList<QPair<int, int>> asked;
        g.OnGetCellColor = [&](TKQStrGrid *, int row, int col, QStyle::State, TCellAlignment &, bool &,
                               TStrCellCanvas &canvas) {
            asked.append({row, col});
            if (row == 2 && col == 1)
                canvas.Brush = QColor(Qt::red);
        };
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        // Showing the grid has already asked for the colours of its cells; those calls must not
        // count for RedrawCell.
        asked.clear();
        g.RedrawCell(2, 1);
        // Compared before events are processed again, so the redraw has to happen inside the call
        // and touch just the one cell.
        QCOMPARE(asked, (QList<QPair<int, int>>{{2, 1}}));
        // Grabbing paints the viewport anew and calls the hook again, so it must follow the check
        // of the recorded calls.
        const QImage img = g.viewport()->grab().toImage();
        const QRect r = g.visualRect(g.model()->index(2, 1));
        QCOMPARE(img.pixelColor(r.left() + 1, r.top() + 1), QColor(Qt::red));
    }

    // Moving the mouse over cells: enter, leave and enter a cell, then leave the grid.
    void mouseSignals()
    {
        TKQStrGrid g;
        g.setRowCount(2);
        g.setColumnCount(2);
        // With cells of 40 by 20, the point (10, 10) falls in column 0, row 0, and (50, 30) in
        // column 1, row 1.
        g.horizontalHeader()->setDefaultSectionSize(40);
        g.verticalHeader()->setDefaultSectionSize(20);
        g.resize(200, 100);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        QStringList events;
        // These signals give the column first and the row second, the reverse of RedrawCell and
        // the colour hook.
        connect(&g, &TKQStrGrid::OnMouseEnter, [&](int c, int r) { events << QString("enter %1,%2").arg(c).arg(r); });
        connect(&g, &TKQStrGrid::OnMouseEnterCell, [&](int c, int r) { events << QString("in %1,%2").arg(c).arg(r); });
        connect(&g, &TKQStrGrid::OnMouseLeaveCell, [&](int c, int r) { events << QString("out %1,%2").arg(c).arg(r); });
        connect(&g, &TKQStrGrid::OnMouseLeave, [&](int c, int r) { events << QString("leave %1,%2").arg(c).arg(r); });
        // The enter and leave events are sent by hand, so the test doesn't depend on where the
        // real pointer is.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(g.viewport(), &enter);
        QTest::mouseMove(g.viewport(), QPoint(10, 10));
        QTest::mouseMove(g.viewport(), QPoint(12, 12)); // the same cell: nothing
        QTest::mouseMove(g.viewport(), QPoint(50, 30));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(g.viewport(), &leave);
        // On entering the grid no cell is known yet, hence -1,-1. On leaving it, the cell is left
        // first, and the grid's own signal still names that last cell.
        QCOMPARE(events, (QStringList{"enter -1,-1", "in 0,0", "out 0,0", "in 1,1", "out 1,1", "leave 1,1"}));
    }
};

VELMORA_TEST_MAIN(TestRoomCells)
#include "tst_roomcells.moc"
