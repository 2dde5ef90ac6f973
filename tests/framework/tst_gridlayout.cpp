#include "TestSupport.h"
#include "KQFun.h"
#include "GridLayoutStore.h"

#include <QSqlQuery>

using namespace velmora;
using namespace velmora::test;

namespace {

const QString kTable = "SYS_ROOM_MONEY_QUERY_TABLE";

void makeLayoutTable(const QString &db)
{
    QVERIFY(ExecSQL(db, "CREATE TABLE " + kTable + " (USE_ID VARCHAR(16) NOT NULL, FORM_NAME VARCHAR(50) NOT NULL, "
                        "DBGRID_NAME VARCHAR(50) NOT NULL, FIELD_NAME VARCHAR(40) NOT NULL, FIELD_WIDTH INTEGER, "
                        "FIELD_ORDER INTEGER, CONSTRAINT PK_" + kTable +
                        " PRIMARY KEY (USE_ID, FORM_NAME, DBGRID_NAME, FIELD_NAME))"));
}

GridLayoutStore layoutOf(const QString &db, const QString &form, const QString &grid, const QString &user = "U01")
{
    GridLayoutStore l;
    l.FormName = form;
    l.UserID = user;
    l.DataBaseName = db;
    l.TableName = kTable;
    l.GridName = grid;
    l.SaveOrder = true;
    return l;
}

// "FIELD=width@order" of the stored rows of one grid, by field name.
QStringList rowsOf(const QString &db, const QString &form, const QString &grid, const QString &user = "U01")
{
    QStringList out;
    auto q = OpenSQLQuery(db, "SELECT FIELD_NAME, FIELD_WIDTH, FIELD_ORDER FROM " + kTable +
                                  " WHERE USE_ID = ? AND FORM_NAME = ? AND DBGRID_NAME = ? ORDER BY FIELD_NAME",
                          {user, form, grid});
    while (q->next())
        out << QString("%1=%2@%3").arg(q->value(0).toString(), q->value(1).toString(), q->value(2).toString());
    return out;
}

} // namespace

class TestGridLayout : public QObject {
    Q_OBJECT
private slots:
    void init() { prompts().clear(); }

    void units()
    {
        QCOMPARE(layoutUnits(100), 16);
        QCOMPARE(layoutUnits(5), 1);
        QCOMPARE(layoutUnits(9), 1);
        QCOMPARE(layoutUnits(10), 2);
        QCOMPARE(layoutPixels(16), 100);
        QCOMPARE(layoutPixels(13), 81);
        for (int c = 0; c < 60; ++c)
            QCOMPARE(layoutUnits(layoutPixels(c)), c);
    }

    // A new user's first save lists every column; the next save writes only what moved
    // by 2 characters or more; an update touches this form's grid only.
    void saveAndUpdate_data() { addBackendRows(); }
    void saveAndUpdate()
    {
        ScratchDb db(currentBackend());
        makeLayoutTable(db.name());
        const std::vector<GridLayoutStore::Column> cols{{"ROOM_NO", 100, 0}, {"MONEY", 81, 1}, {"NAME", 50, 2}};

        GridLayoutStore a = layoutOf(db.name(), "SellRoomMoneyForm", "KQNDBGrid1");
        a.load();
        QVERIFY(!a.loaded());
        a.trackWidths(cols);
        QCOMPARE(int(a.entries().size()), 3);
        a.save();
        QVERIFY(!a.loaded());
        QCOMPARE(rowsOf(db.name(), "SellRoomMoneyForm", "KQNDBGrid1"),
                 (QStringList{"MONEY=81@1", "NAME=50@2", "ROOM_NO=100@0"}));

        // Another window's grid of the same user, same table and field names.
        GridLayoutStore b = layoutOf(db.name(), "RoomPayForm", "KQNDBGrid1");
        b.trackWidths(cols);
        b.save();

        a.load();
        QCOMPARE(int(a.entries().size()), 3);
        // 6 pixels wider is under 2 characters: kept; 13 pixels wider is stored.
        a.trackWidths({{"ROOM_NO", 106, 0}, {"MONEY", 94, 1}, {"NAME", 50, 2}});
        QCOMPARE(a.find("ROOM_NO")->width, QString("100"));
        QCOMPARE(a.find("MONEY")->width, QString("94"));
        a.save();
        QCOMPARE(rowsOf(db.name(), "SellRoomMoneyForm", "KQNDBGrid1"),
                 (QStringList{"MONEY=94@1", "NAME=50@2", "ROOM_NO=100@0"}));
        QCOMPARE(rowsOf(db.name(), "RoomPayForm", "KQNDBGrid1"),
                 (QStringList{"MONEY=81@1", "NAME=50@2", "ROOM_NO=100@0"}));

        // Moving columns stores the positions.
        a.load(true);
        QCOMPARE(a.entries().front().name, QString("ROOM_NO"));
        a.trackMoves({{"NAME", 50, 0}, {"ROOM_NO", 100, 1}, {"MONEY", 94, 2}});
        a.save();
        QCOMPARE(rowsOf(db.name(), "SellRoomMoneyForm", "KQNDBGrid1"),
                 (QStringList{"MONEY=94@2", "NAME=50@0", "ROOM_NO=100@1"}));
        a.load(true);
        QCOMPARE(a.entries().front().name, QString("NAME"));
        // At most as many rows as the grid has columns.
        a.drop();
        a.load(true, 2);
        QCOMPARE(int(a.entries().size()), 2);

        // Widths of 10 characters or less are always written.
        a.drop();
        a.load();
        a.trackWidths({{"NAME", 5, 0}});
        a.save();
        QCOMPARE(rowsOf(db.name(), "SellRoomMoneyForm", "KQNDBGrid1").at(1), QString("NAME=5@0"));

        // A user of its own keeps a layout of its own.
        QVERIFY(rowsOf(db.name(), "SellRoomMoneyForm", "KQNDBGrid1", "U02").isEmpty());
        QVERIFY(prompts().texts().isEmpty());
    }

    void saveRules()
    {
        ScratchDb db(Backend::SQLite);
        makeLayoutTable(db.name());
        // No form name, a single column or a restored layout: nothing is written.
        GridLayoutStore off = layoutOf(db.name(), "", "G");
        off.trackWidths({{"A", 100, 0}, {"B", 100, 1}});
        off.save();
        GridLayoutStore one = layoutOf(db.name(), "F", "G");
        one.trackWidths({{"A", 100, 0}});
        one.save();
        QCOMPARE(GetSQLValueStr(db.name(), "SELECT COUNT(*) FROM " + kTable), QString("0"));

        GridLayoutStore l = layoutOf(db.name(), "F", "G");
        l.trackWidths({{"A", 100, 0}, {"B", 120, 1}});
        l.save();
        QCOMPARE(rowsOf(db.name(), "F", "G").size(), 2);

        // Restore: asked first; No leaves the rows.
        prompts().answer(false);
        l.restoreDefault();
        QCOMPARE(rowsOf(db.name(), "F", "G").size(), 2);
        prompts().answer(true);
        l.restoreDefault();
        QCOMPARE(prompts().last(), QString("请关闭窗口后再重新打开"));
        QVERIFY(rowsOf(db.name(), "F", "G").isEmpty());
        QVERIFY(l.NoSaveLayout);
        l.trackWidths({{"A", 200, 0}, {"B", 120, 1}});
        l.save();
        QVERIFY(rowsOf(db.name(), "F", "G").isEmpty());

        // Every user's rows of the grid go; other grids stay.
        for (const char *user : {"U01", "U02"}) {
            GridLayoutStore u = layoutOf(db.name(), "F", "G", user);
            u.trackWidths({{"A", 100, 0}, {"B", 120, 1}});
            u.save();
        }
        GridLayoutStore other = layoutOf(db.name(), "F", "H");
        other.trackWidths({{"A", 100, 0}, {"B", 120, 1}});
        other.save();
        GridLayoutStore all = layoutOf(db.name(), "F", "G");
        QVERIFY(all.restoreDefaultAll());
        QCOMPARE(GetSQLValueStr(db.name(), "SELECT COUNT(*) FROM " + kTable), QString("2"));

        QVERIFY(other.deleteRow("A"));
        QCOMPARE(rowsOf(db.name(), "F", "H"), QStringList{"B=120@1"});

        // A failing statement gives its message.
        GridLayoutStore bad = layoutOf(db.name(), "F", "G");
        bad.TableName = "NO_SUCH_TABLE";
        QVERIFY(!bad.deleteRow("A"));
        QCOMPARE(prompts().last(), QString("隐藏字段删除过程发生错误"));
        bad.trackWidths({{"A", 100, 0}, {"B", 120, 1}});
        bad.save();   // passed over without a message
        QCOMPARE(prompts().last(), QString("隐藏字段删除过程发生错误"));
    }
};

VELMORA_TEST_MAIN(TestGridLayout)
#include "tst_gridlayout.moc"
