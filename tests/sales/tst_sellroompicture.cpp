// The sales control chart: where the rooms of a region tree go for a grid width,
// the user's settings, hovering and clicking named cells, the room card opened
// with its request and the room read again after it, the rights the buttons
// check, and a picture of a project of three buildings.
#include "DataWindowFixture.h"
#include "KQButtonUnit.h"
#include "KQMainUnit.h"
#include "MainFormUnit.h"
#include "KQEditUnit.h"
#include "KQQueryUnit.h"
#include "KQStrGrid.h"
#include "KQTreeViewUnit.h"
#include "RequestStandIn.h"
#include "SellRoomChartUnit.h"
#include "SellRoomPictureFormUnit.h"
#include "SetRoomPictureFormUnit.h"
#include "WindowKinds.h"
#include "WindowRegistry.h"
#include "WindowRequests.h"

#include <QDialog>
#include <QScopeGuard>
#include <QPushButton>
#include <QHeaderView>
#include <QRadioButton>
#include <QToolButton>
#include <memory>

using namespace velmora;
using namespace velmora::test;
using namespace velmora::test::registerRows;

namespace {

// The helpers and tests pass this one name to each call that touches the database, so rows written
// by a helper are the rows the chart reads back.
const QString kDb = QString::fromLatin1(kMainDatabaseName);

// A stand-in for the room cards: keeps the request it was given; its script may
// change the room as the card's user would.
struct CardLog {
    // The two lists grow together in takeRequest(), so the same index in both describes one opened
    // card.
    QList<RoomCardRequest> requests;
    QStringList kinds;
};
// One log serves the whole program because the registry creates the cards out of the tests' reach.
// init() empties it, so the counts a test compares begin at zero.
CardLog &cardLog()
{
    static CardLog log;
    return log;
}
// The same class is registered under two kinds, and the kind given at construction is how a test
// tells which card the chart chose. The dialog has no behaviour of its own: a script pushed to
// DialogRunner plays its user and gives its result.
class StandInCard : public QDialog, public TakesRequest<RoomCardRequest> {
public:
    StandInCard(QWidget *owner, const QString &kind) : QDialog(owner), m_kind(kind) {}
    void takeRequest(const RoomCardRequest &r) override
    {
        cardLog().requests.append(r);
        cardLog().kinds.append(m_kind);
    }

private:
    QString m_kind;
};

// A stand-in for the reminder windows: keeps the last request it was given.
class StandInReminders : public QDialog, public TakesRequest<ReminderRequest> {
public:
    using QDialog::QDialog;
    // Each request overwrites the one before. init() does not reset this value, so a test should
    // check a field that only its own request could have set.
    void takeRequest(const ReminderRequest &r) override { last() = r; }
    static ReminderRequest &last()
    {
        static ReminderRequest r;
        return r;
    }
};

// The rooms of one project: buildings 一号楼 (with a unit), 二号楼 (empty), 三号楼.
void addProject()
{
    // A child's key is its parent's key with three more digits: 001001001 lies under 001001, which
    // lies under 001. The project itself hangs on the root G001.
    addRegion("001", "G001", "河畔花园", 1, "项目");
    addRegion("001001", "001", "一号楼", 1, "楼宇");
    addRegion("001002", "001", "二号楼", 2, "楼宇");
    addRegion("001003", "001", "三号楼", 3, "楼宇");
    addRegion("001001001", "001001", "一单元", 1, "单元");
}

// The wall as text: one line per row used, "[name]" for a header, "." for an empty cell.
QStringList wall(const TChartCells &cells, int columns)
{
    // `columns` must be the count the cells were placed with, since each cell's column indexes a
    // row of exactly that length. With 3 columns, a header and one room give "[三号楼] 301 .", and a
    // row that holds no cell becomes ". . .".
    const TRoomCellLayout &l = cells.layout();
    QList<QStringList> grid(l.RowsUsed, QStringList(columns, QStringLiteral(".")));
    for (const TRoomCell &c : l.Cells)
        grid[c.Row][c.Col] = c.Kind == 0 ? QLatin1Char('[') + c.Caption + QLatin1Char(']') : c.RoomID;
    QStringList rows;
    for (const QStringList &r : grid)
        rows << r.join(QLatin1Char(' '));
    return rows;
}

// Members left out at the end of a braced row are empty texts, so {"R1", "001003", "301"} is a
// room with no status and no buyer.
struct RoomRow {
    QString id, region, roomId, status, client;
};

// An empty buyer is written as NULL and not as an empty text.
void addRooms(const QList<RoomRow> &rooms)
{
    for (const RoomRow &r : rooms)
        addRoom(r.id, r.region, r.roomId, r.status,
                {{"CLIENT_NAME", r.client.isEmpty() ? QVariant() : QVariant(r.client)}});
}

// Keys are trimmed so that a column padded with blanks still matches the status number of a room.
// The colour text is passed on as stored, leaving its reading to the code under test.
QHash<QString, QString> statusColours()
{
    QHash<QString, QString> h;
    auto q = OpenSQLQuery(kDb, "SELECT ROOM_STATUS_ID, STATUS_COLOR FROM KQ_ROOM_STATUS_TABLE");
    while (q->next())
        h.insert(q->value(0).toString().trimmed(), q->value(1).toString());
    return h;
}

// The centre of the chart cell showing `text`.
QPoint cellCentre(TSellRoomPictureForm *f, const QString &text)
{
    // The first cell with this text wins, so room numbers have to be unique in a chart that is
    // searched this way. The point is in viewport coordinates, which is why the mouse events go to
    // the viewport and not to the grid.
    for (const TRoomCell &c : f->Cells().layout().Cells)
        if (c.text() == text)
            return f->KQStrGrid1->visualRect(f->KQStrGrid1->model()->index(c.Row, c.Col)).center();
    return {-1, -1};
}

// The pointer goes to the top right corner first, so the second move is a real change of position
// even when the pointer already rests on the wanted cell.
void hover(TSellRoomPictureForm *f, const QString &text)
{
    QTest::mouseMove(f->KQStrGrid1->viewport(), QPoint(f->KQStrGrid1->viewport()->width() - 2, 1));
    QTest::mouseMove(f->KQStrGrid1->viewport(), cellCentre(f, text));
}

// An empty node leaves the tree as the window opened it. Data, rights and colours must be in the
// database before this call, because the window reads them while opening or when the node is
// clicked.
std::unique_ptr<TSellRoomPictureForm> openChart(const QString &node)
{
    auto f = std::make_unique<TSellRoomPictureForm>();
    showWindow(f.get());
    if (!node.isEmpty())
        clickItem(f.get(), "KQTreeView", node);
    return f;
}

} // namespace

using RoomRows = QList<RoomRow>;
// The test table carries the rooms inside a QVariant, which needs the type declared. The macro has
// to stand at global scope, hence its place after the unnamed namespace.
Q_DECLARE_METATYPE(RoomRows)

class TestSellRoomPicture : public QObject {
    Q_OBJECT
private slots:
    // Runs once before all tests, and the registrations stay for the whole run. Each lambda holds
    // its own copy of the kind, as it is called long after the loop has ended.
    void initTestCase()
    {
        for (const auto kind : {kinds::ShowEditRoom, kinds::ShowRoom}) {
            const QString k = kind;
            WindowRegistry::add(k, [k](QWidget *o) -> QWidget * { return new StandInCard(o, k); });
        }
    }
    // Runs before every test function and again before every data row, so a row on one backend
    // sees nothing logged by the row before it.
    void init()
    {
        startWindowTest();
        cardLog() = {};
    }

    // Rooms per row from the grid width: whole 83-pixel cells, a half going to the even count.
    void columnsFromWidth_data()
    {
        // 0 means that the user has stored no count and the width decides.
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("cell");
        QTest::addColumn<int>("columns");
        // The expected counts fit width / cell less one half, rounded: 785 / 83 is 9.46, less a
        // half 8.96, so 9. For 747 it is 9 - 0.5 = 8.5, which goes to the even 8. For 60 it is
        // 0.22, which would round to 0 and is raised to 1.
        QTest::newRow("785 px: 9") << 0 << 785 << 83 << 9;
        QTest::newRow("exactly 9 cells (747 px): 8") << 0 << 747 << 83 << 8;
        QTest::newRow("exactly 10 cells: 10 (9.5 to even)") << 0 << 830 << 83 << 10;
        QTest::newRow("exactly 11 cells: 10 (10.5 to even)") << 0 << 913 << 83 << 10;
        QTest::newRow("narrower than a cell: 1") << 0 << 60 << 83 << 1;
        QTest::newRow("stored count wins") << 5 << 785 << 83 << 5;
        QTest::newRow("wide cells") << 0 << 785 << 120 << 6;
    }
    void columnsFromWidth()
    {
        QFETCH(int, stored);
        QFETCH(int, width);
        QFETCH(int, cell);
        QFETCH(int, columns);
        QCOMPARE(ChartColumnsFor(stored, width, cell), columns);
    }

    // The rooms of a region tree placed for a grid width, read from the database.
    void placement_data()
    {
        // row() fills this column itself, as the values streamed after it begin with the node.
        // currentBackend() then picks the database for the row.
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("node");
        QTest::addColumn<int>("width");
        QTest::addColumn<RoomRows>("rooms");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");
        addBackendTable([&](const BackendRow &row) {
            // 332 / 83 is 4, less a half 3.5, which goes to the even 4: the header and three rooms
            // fill one row. The rooms are added as 302, 301, 303 to show that the chart sorts them
            // by room number.
            row("building without children: header, then its rooms")
                << "001003" << 332
                << RoomRows{{"R1", "001003", "302"}, {"R2", "001003", "301"}, {"R3", "001003", "303"}} << QString()
                << QStringList{"[三号楼] 301 302 303"};
            row("one room per row (249 px: 2.5 to 2 columns)")
                << "001003" << 249 << RoomRows{{"R1", "001003", "301"}, {"R2", "001003", "302"}} << QString()
                << QStringList{"[三号楼] 301", "302 ."};
            // 291 px gives 3 columns. Each block starts on a new row, and the unit's room 1-1
            // follows its building's own rooms. 二号楼 has no rooms but still takes a row, seen as ".
            // . .".
            row("project: its own rooms, then a block per building, units in theirs")
                << "001" << 291
                << RoomRows{{"R0", "001", "会所"},
                            {"R1", "001001", "101"},
                            {"R2", "001001001", "1-1"},
                            {"R3", "001001", "102"},
                            {"R4", "001003", "301"}}
                << QString()
                << QStringList{"[河畔花园] 会所 .", "[一号楼] 101 102", "1-1 . .", ". . .", "[三号楼] 301 ."};
            // A project without rooms of its own takes no row, unlike an empty building. 一号楼 and
            // 二号楼 leave rows 0 and 1 blank, and 三号楼 lands on row 2.
            row("own rooms empty: the first building at row 0")
                << "001" << 291 << RoomRows{{"R1", "001003", "301"}} << QString()
                << QStringList{". . .", ". . .", "[三号楼] 301 ."};
            // The search is an SQL condition that names the room column through the alias B.
            // Buildings in which nothing matches keep their blank row.
            row("a search narrows every block")
                << "001" << 291
                << RoomRows{{"R1", "001001", "101"}, {"R2", "001001", "102"}, {"R3", "001003", "102"}}
                << QString("(B.ROOM_ID = '102')") << QStringList{"[一号楼] 102 .", ". . .", "[三号楼] 102 ."};
            // The root gives an empty list, not blank rows: no block is placed at all.
            row("the root shows no rooms")
                << "G001" << 291 << RoomRows{{"R1", "001001", "101"}} << QString() << QStringList{};
        });
    }
    void placement()
    {
        QFETCH(QString, node);
        QFETCH(int, width);
        QFETCH(RoomRows, rooms);
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        WindowDb db(currentBackend());
        addProject();
        addRooms(rooms);
        // The stored count is passed as 0 so that the width of the data row decides.
        const int columns = ChartColumnsFor(0, width, kChartCellWidth);
        TChartCells cells;
        // The node's name is read from the database because the caller of ReadChartBlocks supplies
        // it, and it becomes the header of the node's own block.
        const QString name = GetSQLValueStr(kDb, "SELECT REGION_NAME FROM KQ_REGION_TABLE WHERE REGION_RECORD_ID = ?", {node});
        // wall() ignores colours, so the white given here has no effect on the comparison.
        cells.place(ReadChartBlocks(kDb, {node, name, search}, statusColours()), columns, QColor(Qt::white));
        QCOMPARE(wall(cells, columns), expected);
    }

    // Colours as stored: a colour text, none (the browse colour), one that is no colour (the grid's).
    void colours_data() { addBackendRows(); }
    // The header takes column 0 and the rooms 301 to 304 follow in columns 1 to 4. 301 has a
    // stored colour, 302 a status without one, 303 a text that names no colour, and 304 no status
    // at all. 302 and 304 both end in the browse colour.
    void colours()
    {
        WindowDb db(currentBackend());
        addProject();
        runSql(kDb, "UPDATE KQ_ROOM_STATUS_TABLE SET STATUS_COLOR = 'clRed' WHERE ROOM_STATUS_ID = 'SS2007000002'");
        runSql(kDb, "UPDATE KQ_ROOM_STATUS_TABLE SET STATUS_COLOR = 'no colour' WHERE ROOM_STATUS_ID = 'SS2007000001'");
        addRooms({{"R1", "001003", "301", "SS2007000002"}, {"R2", "001003", "302", "SS2007000003"},
                  {"R3", "001003", "303", "SS2007000001"}, {"R4", "001003", "304", ""}});
        // Set to a value that no stored colour gives, and before the chart opens, so that a match
        // can only come from this fallback.
        G().BrowseColor = QColor(1, 2, 3);
        auto f = openChart("三号楼");
        const TChartCells &c = f->Cells();
        QCOMPARE(c.at(0, 0)->Color, ChartHeaderColor());
        QCOMPARE(c.at(0, 1)->Color, QColor(Qt::red));
        QCOMPARE(c.at(0, 2)->Color, QColor(1, 2, 3));
        QCOMPARE(c.at(0, 3)->Color, ChartBackground());
        QCOMPARE(c.at(0, 4)->Color, QColor(1, 2, 3));
    }

    // The cell table grows with the rooms: a building of 3,000 rooms is placed whole.
    void manyRooms_data() { addBackendRows(); }
    void manyRooms()
    {
        WindowDb db(currentBackend());
        addProject();
        // One transaction spares 3,000 separate commits.
        inTransaction(kDb, [] {
            // The numbers are padded to equal length, R00000 to R02999 and 10000 to 12999, so
            // sorting them as text gives the same order as sorting them as numbers.
            for (int i = 0; i < 3000; ++i)
                runSql(kDb, "INSERT INTO KQ_ROOM_TABLE (ROOM_RECORD_ID, REGION_RECORD_ID, ROOM_ID, HOUSE_ORDER_ID) "
                            "VALUES (?, '001003', ?, '001003')",
                       {QString("R%1").arg(i, 5, 10, QChar('0')), QString("%1").arg(10000 + i)});
        });
        auto f = openChart("三号楼");
        // Taken from the open window, so the sums below hold whatever width the grid has.
        const int columns = f->KQStrGrid1->columnCount();
        QCOMPARE(f->Cells().size(), 3001);
        // Division rounded up. With 9 columns, (3001 + 8) / 9 gives 334 rows. The last room has
        // index 3000 counted from 0, so it stands in row 333, column 3, since 333 * 9 + 3 = 3000.
        const int rows = (3001 + columns - 1) / columns; // the header takes the first cell
        // The grid keeps at least 100 rows, even when the rooms need fewer.
        QCOMPARE(f->KQStrGrid1->rowCount(), qMax(100, rows));
        QCOMPARE(f->KQStrGrid1->cellText(rows - 1, (3001 - 1) % columns), QString("12999"));
    }

    // Hovering a room shows the button with the buyer as its tooltip; a header and an
    // empty cell show none; clicking opens the combined card on that room.
    void hoverAndClick_data() { addBackendRows(); }
    void hoverAndClick()
    {
        WindowDb db(currentBackend());
        addUser(kDb, "U01", "管理员", "-", true);
        for (int program : {5, 11})
            grant(kDb, "U01", 1, program, Grant{.add = true, .browse = true, .print = true, .verify = true});
        logIn(kDb, "U01");
        addProject();
        addRooms({{"R1", "001003", "301", "SS2007000001", "王五"}, {"R2", "001003", "302", "SS2007000002"}});
        auto f = openChart("三号楼");
        hover(f.get(), "301");
        QVERIFY(f->RoomButton->isVisible());
        QCOMPARE(f->RoomButton->toolTip(), QString("王五"));
        QCOMPARE(f->RoomButton->Caption(), QString("301"));
        hover(f.get(), "302");
        QVERIFY(f->RoomButton->isVisible());
        QCOMPARE(f->RoomButton->toolTip(), QString());
        hover(f.get(), "三号楼");
        // Over a header the button may still count as visible, so the test asks only that it lies
        // outside the grid's viewport. Over an empty cell, checked next, it must be hidden.
        QVERIFY(!f->RoomButton->geometry().intersects(f->KQStrGrid1->viewport()->rect()));
        QTest::mouseMove(f->KQStrGrid1->viewport(),
                         f->KQStrGrid1->visualRect(f->KQStrGrid1->model()->index(5, 5)).center());
        QVERIFY(!f->RoomButton->isVisible());

        // The card's user sells the room meanwhile: the cell shows its new colour and buyer.
        runSql(kDb, "UPDATE KQ_ROOM_STATUS_TABLE SET STATUS_COLOR = 'clRed' WHERE ROOM_STATUS_ID = 'SS2007000003'");
        f = openChart("三号楼"); // colours are read when the window opens
        hover(f.get(), "302");
        // The script must be queued before the click, because the click runs the card as a modal
        // dialog and returns only when it has closed. The script changes the row behind the
        // chart's back, so the new colour and buyer can only come from reading the room again.
        DialogRunner::push([](QDialog *) {
            runSql(kDb, "UPDATE KQ_ROOM_TABLE SET ROOM_STATUS_ID = 'SS2007000003', CLIENT_NAME = '赵六' "
                        "WHERE ROOM_RECORD_ID = 'R2'");
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(f->RoomButton, Qt::LeftButton);
        QCOMPARE(cardLog().kinds, QStringList{"ShowEditRoomForm"});
        // This reference points into the list and must not be used after another card has opened,
        // since the append may move the entries.
        const RoomCardRequest &r = cardLog().requests.first();
        QCOMPARE(r.RoomRecordId, QString("R2"));
        // The card works on the chart's own field settings dataset, so the chart must outlive it.
        QCOMPARE(r.FieldSettingsQuery.data(), static_cast<Dataset *>(f->QyFieldName));
        QVERIFY(r.EmployeePicker);
        QCOMPARE(r.Money.Decimals, 0);
        QCOMPARE(r.Price.Decimals, 2);
        // Column 2, after the header and 301. The cell is fetched only after the card has closed,
        // so it shows the state after the reading.
        const TRoomCell *cell = f->Cells().at(0, 2);
        QCOMPARE(cell->Color, QColor(Qt::red));
        QCOMPARE(cell->ClientName, QString("赵六"));
        QCOMPARE(f->SelectedCol, 2);
        QVERIFY(prompts().texts().isEmpty());

        // 房产和客户资料 opens the same card on the selected room.
        DialogRunner::push([](QDialog *) { return int(QDialog::Rejected); });
        // There is no hover here: the room comes from the selection that the earlier click left
        // behind.
        click(f.get(), "Model_Button1");
        QCOMPARE(cardLog().requests.size(), 2);
        QCOMPARE(cardLog().requests.last().RoomRecordId, QString("R2"));
    }

    // With room-status rights on, a room of a status the user was not given opens no card.
    void statusRights_data() { addBackendRows(); }
    // Three cases are tried: 302 has a status the user lacks, 301 one the user was given, and 303
    // no status at all. The last is open to the user, so two cards and one refusal are expected.
    void statusRights()
    {
        WindowDb db(currentBackend());
        addUser(kDb, "U02", "李四", "-", false);
        grant(kDb, "U02", 1, 5, Grant{.browse = true});
        logIn(kDb, "U02");
        runSql(kDb, "UPDATE SYS_ID_TABLE SET AUTO_ID = '是' WHERE NAME_ID = '房屋状态管理'");
        // The update changes nothing when the option has no row yet, so the row is then inserted.
        if (countRows(kDb, "SELECT COUNT(*) FROM SYS_ID_TABLE WHERE NAME_ID = '房屋状态管理'") == 0)
            runSql(kDb, "INSERT INTO SYS_ID_TABLE (NAME_ID, AUTO_ID) VALUES ('房屋状态管理', '是')");
        runSql(kDb, "INSERT INTO SYS_USER_STATUS_RIGHT_TABLE (USE_ID, ROOM_STATUS_ID) VALUES ('U02', 'SS2007000001')");
        addProject();
        addRooms({{"R1", "001003", "301", "SS2007000001"}, {"R2", "001003", "302", "SS2007000003"},
                  {"R3", "001003", "303", ""}});
        auto f = openChart("三号楼");
        for (const QString room : {"302", "301", "303"}) {
            hover(f.get(), room);
            DialogRunner::push([](QDialog *) { return int(QDialog::Accepted); });
            QTest::mouseClick(f->RoomButton, Qt::LeftButton);
        }
        // A script is pushed for each of the three rooms but only two cards open. The unused one
        // is dropped, or it would answer some later dialog.
        DialogRunner::clear();
        QCOMPARE(prompts().texts(), QStringList{"您没有查看房屋状态是 已售 的房屋的权限"});
        QCOMPARE(cardLog().requests.size(), 2);
    }

    // Settings: whole numbers above 0 only, stored as integers for the user; the chart follows.
    void settings_data() { addBackendRows(); }
    void settings()
    {
        WindowDb db(currentBackend());
        addUser(kDb, "U01", "管理员", "-", true);
        for (int program : {5, 11})
            grant(kDb, "U01", 1, program, Grant{.add = true, .browse = true, .print = true, .verify = true});
        logIn(kDb, "U01");
        addProject();
        addRooms({{"R1", "001003", "301"}, {"R2", "001003", "302"}, {"R3", "001003", "303"}});
        auto f = openChart("三号楼");
        auto answer = [](const QString &count, const QString &width) {
            // The texts are captured by value because the script runs only at the next click,
            // after answer() has returned. It hands back the dialog's own result, so the handler
            // of 确定, and not the script, decides whether the input was accepted.
            DialogRunner::push([count, width](QDialog *d) {
                // The cast is unchecked, so the next dialog to open after answer() must be the
                // settings dialog.
                auto *s = static_cast<TSetRoomPictureForm *>(d);
                d->show();
                s->Edit1->setText(count);
                s->Edit2->setText(width);
                QTest::mouseClick(s->Button_Ok, Qt::LeftButton);
                return d->result();
            });
        };
        // Tab walks the dialog as it is seen: the count, the width, 确定, 关闭.
        QStringList walk;
        // `walk` may be captured by reference, as the script runs inside the click below.
        // Rejecting the dialog at the end keeps this walk from storing anything.
        DialogRunner::push([&walk](QDialog *d) {
            showWindow(d);
            auto *s = static_cast<TSetRoomPictureForm *>(d);
            s->Edit1->setFocus();
            for (int i = 0; i < 4; ++i) {
                walk << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
            return int(QDialog::Rejected);
        });
        click(f.get(), "Button_Other");
        QCOMPARE(walk, (QStringList{"Edit1", "Edit2", "Button_Ok", "Button_Close"}));
        answer("0", "90");
        click(f.get(), "Button_Other");
        answer("2", "");
        click(f.get(), "Button_Other");
        QCOMPARE(prompts().texts(), (QStringList{"每行房屋数量必须大于零", "每个显示宽度必须大于零"}));
        // Neither refused answer may leave a row, not even one with only the valid half of the
        // input.
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM SYS_ROOM_PICTURE_TABLE"), 0);
        answer("2", "100");
        click(f.get(), "Button_Other");
        QCOMPARE(storedValue(kDb, "SYS_ROOM_PICTURE_TABLE", "USE_ID = ?", {"U01"}, "COL_COUNT").toInt(), 2);
        QCOMPARE(storedValue(kDb, "SYS_ROOM_PICTURE_TABLE", "USE_ID = ?", {"U01"}, "COL_WIDTH").toInt(), 100);
        // Comparing with bare numbers inside SQL checks the stored values as the database sees
        // them, and the count of 1 shows that a single row was written.
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM SYS_ROOM_PICTURE_TABLE WHERE COL_COUNT = 2 AND COL_WIDTH = 100"), 1);
        QCOMPARE(f->KQStrGrid1->columnCount(), 2);
        QCOMPARE(f->KQStrGrid1->horizontalHeader()->defaultSectionSize(), 100);
        // Two columns: the header and 301 share the first row, then 302 and 303 fill the second.
        QCOMPARE(wall(f->Cells(), 2), (QStringList{"[三号楼] 301", "302 303"}));
        // A new window reads the stored settings.
        f = openChart("三号楼");
        QCOMPARE(f->KQStrGrid1->columnCount(), 2);
    }

    // Printing prints the reminders, never the chart: the reminder print key and
    // template table, the print fields (audit dates before names) and the exported
    // columns (names before dates, the editor before the creator), titled by the node.
    void reminderPrint()
    {
        WindowDb db(Backend::SQLite);
        addUser(kDb, "U01", "张三", "-", true);
        logIn(kDb, "U01");
        addProject();
        auto f = openChart("三号楼");
        registerRequestStandIn(QString(kinds::PrintEntry));
        const auto unregister = qScopeGuard([] { WindowRegistry::remove(QString(kinds::PrintEntry)); });
        // Empty means that no print window was opened, which a default-made request could not tell
        // apart.
        std::optional<PrintRequest> request;
        // Each call clears the last request, queues a script that copies the new one while the
        // dialog still lives, and drops the script if no dialog came. That last case is the first
        // call, made while the chart is shown.
        auto print = [&] {
            request.reset();
            DialogRunner::push([&](QDialog *d) {
                request = static_cast<RequestStandIn *>(d)->Print;
                return int(QDialog::Accepted);
            });
            f->button_print->setEnabled(true); // as a key press would reach it
            click(f.get(), "button_print");
            DialogRunner::clear();
        };
        print();
        QVERIFY(!request);
        click(f.get(), "RadioButton4");
        print();
        QVERIFY(request);
        QCOMPARE(request->PrintIndex, QString("EdificeFormAwake"));
        QCOMPARE(request->TemplateTable, QString("SYS_PRINT_ROOM_TABLE"));
        QCOMPARE(request->MasterDataSetPath, QString("M,SellRoomPictureForm.QyAwake"));
        QCOMPARE(request->BookmarkDataSet.data(), static_cast<Dataset *>(f->QyAwake));
        QCOMPARE(request->ExportReportName, QString("房屋资料"));
        QStringList fields, exported;
        // Joining field and caption lets one list comparison check names, captions, order and
        // count together.
        for (const TPrintFields &p : request->MasterFields)
            fields << p.FieldName + ':' + p.Caption;
        for (const TExcelFieldName &c : request->ExportColumns)
            exported << c.FieldName + ':' + c.Caption;
        const QStringList own{"STATUS:提醒状态",         "AWAKE_ID:提醒编号",   "AWAKE_DATE:提醒日期", "AWAKE_NAME:提醒内容",
                              "AWAKE_RESULT:处理结果",   "AWAKE_EMPLOYEE_NAME:提醒人员", "NOTE:备注"};
        const QStringList printAudit{"VERIFY_DATE:审核日期", "VERIFY_NAME:审核人员", "CREATE_DATE:建档日期",
                                     "CREATE_NAME:建档人员", "EDIT_DATE:修改日期",   "EDIT_NAME:修改人员"};
        const QStringList exportAudit{"VERIFY_NAME:审核人员", "VERIFY_DATE:审核日期", "EDIT_NAME:修改人员",
                                      "EDIT_DATE:修改日期",   "CREATE_NAME:建档人员", "CREATE_DATE:建档日期"};
        QCOMPARE(fields, own + printAudit);
        QCOMPARE(exported, own + exportAudit);
        // The same window prints again after the node has changed, which shows that the title is
        // worked out at each print and not kept from the first.
        clickItem(f.get(), "KQTreeView", "房产项目");
        print();
        QVERIFY(request);
        QCOMPARE(request->ExportReportName, QString("房屋事务提醒资料"));
    }

    // The reminder buttons follow the reminder rights, not the chart's.
    void reminderRights_data() { addBackendRows(); }
    void reminderRights()
    {
        WindowDb db(currentBackend());
        addUser(kDb, "U02", "李四", "-", false);
        // Program 5 is granted with everything and program 11, which holds the reminder rights,
        // with nothing. A button that looked at the chart's rights by mistake would therefore be
        // enabled.
        grant(kDb, "U02", 1, 5, Grant{.add = true, .browse = true, .print = true, .verify = true, .currency = true});
        logIn(kDb, "U02");
        addProject();
        addRooms({{"R1", "001003", "301"}});
        // The reminder was created by 王五 while 李四 is logged in, which is what brings up the
        // refusal to change another user's reminder.
        runSql(kDb, "INSERT INTO KQ_ROOM_AWAKE_TABLE (AWAKE_ID, ROOM_RECORD_ID, REGION_RECORD_ID, ROOT_REGION_RECORD_ID, "
                    "AWAKE_NAME, STATUS, CREATE_NAME) VALUES ('A1', 'R1', '001003', '001', '交房', '有效提醒', '王五')");
        auto f = openChart("三号楼");
        hover(f.get(), "301");
        // The card is opened and dismissed only to make R1 the selected room before the reminder
        // button is pressed.
        DialogRunner::push([](QDialog *) { return int(QDialog::Rejected); });
        QTest::mouseClick(f->RoomButton, Qt::LeftButton);
        f->SpeedButton6->setEnabled(true); // as when the reminder popup is part of the program
        click(f.get(), "SpeedButton6");
        click(f.get(), "RadioButton4");
        QCOMPARE(f->QyAwake->recordCount(), 1);
        QVERIFY(!f->button_check->isEnabled());
        QVERIFY(!f->button_print->isEnabled());
        // A disabled button ignores clicks. Enabling it by hand shows that the handler checks the
        // right itself and does not rely on the button's state.
        f->button_check->setEnabled(true);
        click(f.get(), "button_check");
        QCOMPARE(prompts().texts(), (QStringList{"您没有浏览事务提醒资料的权限", "您没有管理权限，不能修改其他用户录入的事务提醒资料"}));

        // Given the reminder rights (but not their manage right), verify and print follow them.
        grant(kDb, "U02", 1, 11, Grant{.add = true, .browse = true, .print = true});
        prompts().clear();
        f = openChart("三号楼");
        click(f.get(), "RadioButton4");
        QVERIFY(f->button_check->isEnabled());
        QVERIFY(f->button_print->isEnabled());
        click(f.get(), "button_check");
        QCOMPARE(prompts().texts(), QStringList{"您没有管理权限，不能修改其他用户录入的事务提醒资料"});
        // 相关房产资料 opens the card on the reminder's room.
        DialogRunner::push([](QDialog *) { return int(QDialog::Rejected); });
        click(f.get(), "SpeedButton2");
        QCOMPARE(cardLog().requests.last().RoomRecordId, QString("R1"));

        // The reminder windows get their room and the chart's reminder list.
        for (const auto kind : {kinds::SelectRoomAwake, kinds::ShowEditRoomAwake})
            WindowRegistry::add(kind, [](QWidget *o) -> QWidget * { return new StandInReminders(o); });
        // The registry is shared by the whole program, so these two kinds are removed however the
        // test ends.
        const auto unregister = qScopeGuard([] {
            WindowRegistry::remove(kinds::SelectRoomAwake);
            WindowRegistry::remove(kinds::ShowEditRoomAwake);
        });
        f->SpeedButton8->setEnabled(true); // as when the reminder editor is part of the program
        DialogRunner::push([](QDialog *) { return int(QDialog::Rejected); });
        f->SpeedButton8->click();
        QCOMPARE(StandInReminders::last().EditQuery.data(), f->QyAwake);
        // With both flags off the editor opens on the reminder without starting to add or edit.
        QVERIFY(!StandInReminders::last().OpenInAddMode && !StandInReminders::last().OpenInEditMode);
        QCOMPARE(StandInReminders::last().PrintDataSetPath, QString("M,SellRoomPictureForm.QyAwake"));
        f = openChart("三号楼");
        hover(f.get(), "301");
        DialogRunner::push([](QDialog *) { return int(QDialog::Rejected); });
        QTest::mouseClick(f->RoomButton, Qt::LeftButton);
        f->SpeedButton6->setEnabled(true);
        // A second script is needed because the first was used up by the room card.
        DialogRunner::push([](QDialog *) { return int(QDialog::Rejected); });
        f->SpeedButton6->click();
        QCOMPARE(StandInReminders::last().RoomRecordID, QString("R1"));
        // The request carries the project at the top of the room's branch, 001, and not its
        // building 001003.
        QCOMPARE(StandInReminders::last().RootRegionID, QString("001"));
        QCOMPARE(StandInReminders::last().RoomID, QString("301"));
    }

    // The main menu's commands of the chart and the money queries are there and open the windows.
    void fromMainMenu()
    {
        // Set before the main form is built, so that the form starts with the test's temporary
        // folder.
        TKQMain::setInstanceFolder(tempRoot());
        WindowDb db(Backend::SQLite);
        addUser(kDb, "U01", "管理员", "-", true);
        for (int program : {5, 6, 8, 9})
            grant(kDb, "U01", 1, program, Grant{.browse = true});
        logIn(kDb, "U01");
        TMainForm main;
        // All four commands are looked up, with the command's name in the failure text, but only
        // the chart's is run.
        for (const QString command : {"房产销售销控图表资料", "房产销售已收帐款查询", "房产销售代办费用查询", "房产已收代办费用查询"})
            QVERIFY2(main.commandAvailable(command), qPrintable(command));
        main.runCommand("房产销售销控图表资料");
        QVERIFY(prompts().texts().isEmpty());
        QWidget *chart = main.manager()->openWindow("SellRoomPictureForm");
        QVERIFY(chart && chart->isVisible());
        QCOMPARE(chart->windowTitle(), QString("房产销售销控图表窗口"));
        chart->close();
        // The check is retried because the manager's count may drop only once the event loop has
        // run after close().
        QTRY_COMPARE(main.manager()->openWindowCount(), 0);
    }

    // The chart of a project of three buildings with rooms in every status.
    void picture()
    {
        WindowDb db(Backend::SQLite);
        addUser(kDb, "U01", "管理员", "-", true);
        for (int program : {5, 11})
            grant(kDb, "U01", 1, program, Grant{.add = true, .browse = true, .print = true, .verify = true});
        logIn(kDb, "U01");
        // The size is set before the chart opens, so the window is built with it.
        G().MainClientWidth = 1100;
        G().MainClientHeight = 640;
        runSql(kDb, "UPDATE KQ_ROOM_STATUS_TABLE SET STATUS_COLOR = '$0080FF80' WHERE ROOM_STATUS_ID = 'SS2007000001'");
        runSql(kDb, "UPDATE KQ_ROOM_STATUS_TABLE SET STATUS_COLOR = '$0000FFFF' WHERE ROOM_STATUS_ID = 'SS2007000002'");
        runSql(kDb, "UPDATE KQ_ROOM_STATUS_TABLE SET STATUS_COLOR = 'clRed' WHERE ROOM_STATUS_ID = 'SS2007000003'");
        runSql(kDb, "INSERT INTO KQ_ROOM_STATUS_TABLE (ROOM_STATUS_ID, ROOM_STATUS, STATUS_TYPE, STATUS_COLOR, STATUS_ORDER) "
                    "VALUES ('SS2007000004', '保留', '中间状态', '$00FFC080', 4)");
        addProject();
        // The empty entry stands for rooms without a status, so the picture shows that case as
        // well.
        const QStringList statuses{"SS2007000001", "SS2007000002", "SS2007000003", "SS2007000004", ""};
        // `n` runs on across all three buildings, giving 3 * 4 * 4 = 48 rooms, R0000 to R0047.
        // Five statuses against four rooms a floor make the colours shift from floor to floor, and
        // odd numbers get a buyer.
        int n = 0;
        for (const QString building : {"001001", "001002", "001003"})
            for (int floor = 1; floor <= 4; ++floor)
                for (int room = 1; room <= 4; ++room, ++n)
                    addRooms({{QString("R%1").arg(n, 4, 10, QChar('0')), building,
                               QString("%1-%2%3").arg(building.right(1)).arg(floor).arg(room, 2, 10, QChar('0')),
                               statuses[n % statuses.size()], n % 2 ? QString("客户%1").arg(n) : QString()}});
        auto f = openChart("河畔花园");
        // Room 2-102 is the second room of the second building, so n = 16 + 1 = 17. That is odd,
        // so it has the buyer 客户17, and 17 % 5 = 2 gives it the red status. The hover comes before
        // the screenshot so that the room button is in the picture.
        hover(f.get(), "2-102");
        QVERIFY(f->RoomButton->isVisible());
        screenshot(f.get(), "SellRoomPictureForm");
    }
};

VELMORA_TEST_MAIN(TestSellRoomPicture)
#include "tst_sellroompicture.moc"
