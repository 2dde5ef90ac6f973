// The attached rooms and attached facilities of a sold room, opened by kind name
// as the register opens them, on a room row of a scratch database: rows keyed by
// the room and listed from the highest price down, names unique per room, the
// name picked from its value list, and the footer total written into the room.
#include "WindowRequests.h"
#include "DataWindowFixture.h"
#include "DbError.h"
#include "KQEditUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "RoomAttachedTotal.h"
#include "SelectClientRoomPertainFormUnit.h"
#include "SelectEditFormUnit.h"
#include "WindowRegistry.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

using namespace velmora;
using namespace velmora::test;

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);

struct Member {
    QString kind, table, name, price, caption, pickTable;
};
const Member kRooms{"SelectClientRoomPertainRoomForm", "KQ_REAL_PERTAIN_ROOM_TABLE", "PERTAIN_ROOM_NAME",
                    "REAL_PERTAIN_ROOM_MONEY", "附属房产", "KQ_PERTAIN_ROOM_NAME_TABLE"};
const Member kFacilities{"SelectClientRoomPertainFacilityForm", "KQ_REAL_PERTAIN_FACILITY_TABLE",
                         "PERTAIN_FACILITY_NAME", "REAL_PERTAIN_FACILITY_MONEY", "附属设施",
                         "KQ_PERTAIN_FACILITY_NAME_TABLE"};
const Member &member(bool rooms) { return rooms ? kRooms : kFacilities; }

// The rooms of these tests: in 一期1栋 (001002), at 300000.
const RowValues kRoom{{"HOUSE_ADD", "一期1栋"}, {"REAL_ROOM_MONEY", 300000}};

// The opener's room dataset: the room table's query positioned on one room.
struct RoomQuery {
    TKQQuery query;
    UpdateSql update;
    explicit RoomQuery(const QString &id)
    {
        query.setDatabaseName(kDb);
        query.UseTable("KQ_ROOM_TABLE", &update);
        query.setSql({"SELECT * FROM KQ_ROOM_TABLE WHERE ROOM_RECORD_ID = :ID"});
        query.setParam("ID", id);
        query.OpenQuery();
    }
    QString value(const QString &field) { return query.fieldByName(field)->asString(); }
};

// The window as the register opens it: by kind name, its rights and room handed over as a request.
std::unique_ptr<TSelectClientRoomPertainForm> openWindow(const Member &m, Dataset *room, bool mayAdd = true)
{
    QWidget *w = WindowRegistry::create(m.kind, nullptr);
    auto *f = qobject_cast<TSelectClientRoomPertainForm *>(w);
    if (!f) {
        delete w;
        return nullptr;
    }
    TUserRights rights;
    rights.Add = mayAdd;
    f->takeRequest(RoomWindowRequest{.RoomDataSet = room, .Rights = rights});
    showWindow(f);
    return std::unique_ptr<TSelectClientRoomPertainForm>(f);
}

void addRow(QWidget *w, const QString &name, const QString &price)
{
    press(w, Qt::Key_F5);
    typeInto(w, "KQDBComboEdit1", name);
    typeInto(w, "KQDBEdit1", price);
    press(w, Qt::Key_F8);
}

QStringList names(TKQQuery *q, const QString &field)
{
    QStringList out;
    for (int r = 0; r < q->recordCount(); ++r)
        out << q->fieldByName(field)->valueAt(r).toString().trimmed();
    return out;
}

} // namespace

class TestPertainForms : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        startWindowTest();
        G().CurrentUserID = "U01";
        G().CurrentUserName = "张三";
    }

    // Both windows: rows added for the room, listed from the highest price down,
    // summed exactly in the footer, and the total written into the room.
    void addListAndStoreTotal_data()
    {
        addBackendRows("rooms", {{"rooms", true}, {"facilities", false}});
    }
    void addListAndStoreTotal()
    {
        QFETCH(bool, rooms);
        const Member &m = member(rooms);
        WindowDb db(currentBackend());
        registerRows::addBareRoom("R0001", "001002", "101", kRoom);
        RoomQuery room("R0001");
        auto f = openWindow(m, &room.query);
        QVERIFY(f);
        QCOMPARE(f->objectName(), m.kind);
        QCOMPARE(f->windowTitle(), m.caption + "资料录入编辑窗口");
        QCOMPARE(f->Label1->text(), QString("一期1栋101"));
        for (QPushButton *b : {f->button_find, f->Button_Print, f->button_Ok})
            QVERIFY(b->isHidden());

        addRow(f.get(), "储藏室", "500");
        addRow(f.get(), "车库", "1200");
        addRow(f.get(), "花园", "0.1");
        addRow(f.get(), "露台", "0.2");
        QCOMPARE(prompts().texts(), QStringList());
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM " + m.table + " WHERE ROOM_RECORD_ID = 'R0001' AND CREATE_NAME = '张三'"),
                 4);
        QCOMPARE(f->DBGrid->FooterText(m.price), QString("1,700.3"));
        QCOMPARE(f->PriceSum().toString(2), QString("1700.30"));
        QCOMPARE(f->DBGrid->FooterText(m.name), QString("合计:"));

        // An edit is stamped with the editor.
        G().CurrentUserName = "李四";
        clickRow(f.get(), "DBGrid", 2);
        press(f.get(), Qt::Key_F6);
        typeInto(f.get(), "KQDBEdit2", "朝南");
        press(f.get(), Qt::Key_F8);
        QCOMPARE(GetSQLValueStr(kDb, "SELECT EDIT_NAME FROM " + m.table + " WHERE NOTE = '朝南'").trimmed(), QString("李四"));

        // Opened again: the most expensive first.
        f.reset();
        f = openWindow(m, &room.query);
        QCOMPARE(names(f->Query, m.name), (QStringList{"车库", "储藏室", "露台", "花园"}));
        QCOMPARE(f->Query->fieldByName(m.price)->displayText(), QString("1,200"));

        // The opener stores the total in the room; the room's own column of that name.
        f->close();
        QVERIFY(StoreAttachedTotal(&room.query, m.price));
        QCOMPARE(room.query.state(), DatasetState::Browse);
        QCOMPARE(Decimal::fromVariant(GetSQLValueStr(kDb, "SELECT " + m.price + " FROM KQ_ROOM_TABLE")).toString(2),
                 QString("1700.30"));
        QCOMPARE(GetSQLValueStr(kDb, "SELECT COALESCE(EDIT_NAME, '') FROM KQ_ROOM_TABLE").trimmed(), QString());

        // A deleted row lowers the total the next time.
        f = openWindow(m, &room.query);
        clickRow(f.get(), "DBGrid", 0);
        answerNext(true);
        press(f.get(), Qt::Key_F7);
        QCOMPARE(f->PriceSum().toString(2), QString("500.30"));
        QVERIFY(StoreAttachedTotal(&room.query, m.price));
        QCOMPARE(Decimal::fromVariant(GetSQLValueStr(kDb, "SELECT " + m.price + " FROM KQ_ROOM_TABLE")).toString(2),
                 QString("500.30"));
    }

    // A name once per room (trailing blanks and letter case do not make another);
    // the same name for another room is accepted.
    void namesUniquePerRoom_data() { addBackendRows(); }
    void namesUniquePerRoom()
    {
        WindowDb db(currentBackend());
        registerRows::addBareRoom("R0001", "001002", "101", kRoom);
        registerRows::addBareRoom("R0002", "001002", "102", kRoom);
        RoomQuery first("R0001");
        auto f = openWindow(kRooms, &first.query);
        addRow(f.get(), "Garage", "1200");
        addRow(f.get(), "garage ", "900");
        QCOMPARE(prompts().texts(), QStringList{"已有该名称的附属房产,附属房产重复"});
        QVERIFY(f->Query->isEditing());
        press(f.get(), Qt::Key_F9);
        addRow(f.get(), "车库 ", "800");
        QCOMPARE(GetSQLValueStr(kDb, "SELECT PERTAIN_ROOM_NAME FROM KQ_REAL_PERTAIN_ROOM_TABLE WHERE "
                                     "REAL_PERTAIN_ROOM_MONEY = 800"),
                 QString("车库"));
        f.reset();

        prompts().clear();
        RoomQuery second("R0002");
        f = openWindow(kRooms, &second.query);
        QCOMPARE(f->Query->recordCount(), 0);
        addRow(f.get(), "Garage", "1000");
        QCOMPARE(prompts().texts(), QStringList());
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_REAL_PERTAIN_ROOM_TABLE WHERE PERTAIN_ROOM_NAME = 'Garage'"), 2);
    }

    // What the window refuses, with the one message it gives.
    void refusals_data()
    {
        addRefusalColumns();
        QTest::newRow("no name") << Steps{step::press(Qt::Key_F5), step::type("KQDBEdit1", "100"),
                                          step::press(Qt::Key_F8)}
                                 << "附属设施必须有一个值";
        QTest::newRow("no price") << Steps{step::press(Qt::Key_F5), step::type("KQDBComboEdit1", "电梯"),
                                           step::press(Qt::Key_F8)}
                                  << "销售价格必须有一个值";
        QTest::newRow("close while adding") << Steps{step::press(Qt::Key_F5), step::click("button_close")}
                                            << "必须先保存或取消新增的数据或修改后的数据";
    }
    void refusals()
    {
        WindowDb db(Backend::SQLite);
        registerRows::addBareRoom("R0001", "001002", "101", kRoom);
        RoomQuery room("R0001");
        auto f = openWindow(kFacilities, &room.query);
        checkRefusal(f.get());
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_REAL_PERTAIN_FACILITY_TABLE"), 0);
    }

    // Without a room no row is added: an empty room query, or no room handed over.
    void noRoom_data()
    {
        QTest::addColumn<bool>("handOver");
        QTest::newRow("empty room query") << true;
        QTest::newRow("no room dataset") << false;
    }
    void noRoom()
    {
        QFETCH(bool, handOver);
        WindowDb db(Backend::SQLite);
        RoomQuery room("NONE");
        auto f = openWindow(kRooms, handOver ? &room.query : nullptr);
        QCOMPARE(f->Label1->text(), QString());
        press(f.get(), Qt::Key_F5);
        QCOMPARE(prompts().texts(), QStringList{"主数据库页面没有数据纪录，从数据页面不能有新的纪录"});
        QVERIFY(!f->Query->isEditing());
    }

    // Without the opener's add right rows are only listed.
    void openerRights()
    {
        WindowDb db(Backend::SQLite);
        registerRows::addBareRoom("R0001", "001002", "101", kRoom);
        addRow(kDb, "KQ_REAL_PERTAIN_ROOM_TABLE",
               {{"ROOM_RECORD_ID", "R0001"}, {"PERTAIN_ROOM_NAME", "车库"}, {"REAL_PERTAIN_ROOM_MONEY", 1200}});
        RoomQuery room("R0001");
        auto f = openWindow(kRooms, &room.query, false);
        for (QPushButton *b : {f->button_add, f->button_edit, f->button_delete})
            QVERIFY(!b->isEnabled());
        press(f.get(), Qt::Key_F5);
        press(f.get(), Qt::Key_F7);
        QVERIFY(!f->Query->isEditing());
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_REAL_PERTAIN_ROOM_TABLE"), 1);
        QCOMPARE(f->PriceSum().toString(2), QString("1200.00"));
    }

    // The accounting format of money widens the price column.
    void accountingFormat_data()
    {
        QTest::addColumn<bool>("accounting");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("cells");
        QTest::newRow("plain") << false << 14 << 0;
        QTest::newRow("accounting") << true << 21 << 11;
    }
    void accountingFormat()
    {
        QFETCH(bool, accounting);
        QFETCH(int, width);
        QFETCH(int, cells);
        WindowDb db(Backend::SQLite);
        registerRows::addBareRoom("R0001", "001002", "101", kRoom);
        G().AccountingMoneyFormat = accounting;
        RoomQuery room("R0001");
        auto f = openWindow(kFacilities, &room.query);
        const TFieldsData &price = f->Query->FieldsData->at(1);
        QCOMPARE(price.FieldName, QString("REAL_PERTAIN_FACILITY_MONEY"));
        QCOMPARE(price.Width, width);
        QCOMPARE(price.MoneyCellCount, cells);
        QCOMPARE(price.MoneyCells, accounting ? 1 : 0);
        QCOMPARE(f->DBGrid->columnWidth(f->DBGrid->columnOfField(price.FieldName)), TKQNDBGrid::pixelsOfChars(width));
    }

    // A row added while the room itself is still being added gets the placeholder key.
    void roomStillBeingAdded()
    {
        WindowDb db(Backend::SQLite);
        registerRows::addBareRoom("R0001", "001002", "101", kRoom);
        RoomQuery room("R0001");
        room.query.append();
        auto f = openWindow(kRooms, &room.query);
        press(f.get(), Qt::Key_F5);
        QCOMPARE(f->Query->fieldByName("ROOM_RECORD_ID")->asString(), QString("AB001"));
        press(f.get(), Qt::Key_F9);
        room.query.cancel();
    }

    // The name from its value list: the box's button while adding or editing, and
    // Enter in the empty box; Enter with a name typed moves on.
    void nameFromValueList()
    {
        WindowDb db(Backend::SQLite);
        registerRows::addBareRoom("R0001", "001002", "101", kRoom);
        for (const QString v : {"车库", "储藏室"})
            addRow(kDb, "KQ_PERTAIN_ROOM_NAME_TABLE", {{"PERTAIN_ROOM_NAME", v}});
        RoomQuery room("R0001");
        auto f = openWindow(kRooms, &room.query);
        int pickers = 0;
        auto pick = [&pickers](int row) {
            return [&pickers, row](QDialog *d) {
                ++pickers;
                auto *picker = qobject_cast<TSelectEditForm *>(d);
                if (!picker || picker->tableName() != "KQ_PERTAIN_ROOM_NAME_TABLE")
                    return int(QDialog::Rejected);
                showWindow(d);
                clickRow(d, "DBGrid", row);
                press(d, Qt::Key_F3);
                return d->result();
            };
        };

        // Browsing: the button opens nothing.
        DialogRunner::push(pick(0));
        f->KQDBComboEdit1->ButtonClick();
        QCOMPARE(pickers, 0);
        DialogRunner::clear();

        press(f.get(), Qt::Key_F5);
        DialogRunner::push(pick(0)); // the list is ordered by name: 储藏室, 车库
        f->KQDBComboEdit1->ButtonClick();
        QCOMPARE(pickers, 1);
        QCOMPARE(f->KQDBComboEdit1->text(), QString("储藏室"));
        QCOMPARE(f->focusWidget(), f->KQDBEdit1);
        typeInto(f.get(), "KQDBEdit1", "500");
        press(f.get(), Qt::Key_F8);

        press(f.get(), Qt::Key_F5);
        f->KQDBComboEdit1->setFocus();
        DialogRunner::push(pick(1));
        press(f.get(), Qt::Key_Return);
        QCOMPARE(pickers, 2);
        QCOMPARE(f->KQDBComboEdit1->text(), QString("车库"));
        QCOMPARE(f->focusWidget(), f->KQDBEdit1);

        // A name typed: Enter moves on, no picker.
        typeInto(f.get(), "KQDBComboEdit1", "地下车库");
        press(f.get(), Qt::Key_Return);
        QCOMPARE(pickers, 2);
        QCOMPARE(f->focusWidget(), f->KQDBEdit1);
        typeInto(f.get(), "KQDBEdit1", "1200");
        press(f.get(), Qt::Key_F8);
        QCOMPARE(prompts().texts(), QStringList());
        QCOMPARE(names(f->Query, "PERTAIN_ROOM_NAME"), (QStringList{"储藏室", "地下车库"}));
    }

    // The total written back: nothing when unchanged; a room in edit is saved and
    // put back into edit.
    void storeTotal_data() { addBackendRows(); }
    void storeTotal()
    {
        WindowDb db(currentBackend());
        registerRows::addBareRoom("R0001", "001002", "101", kRoom);
        RoomQuery room("R0001");
        auto f = openWindow(kRooms, &room.query);
        QVERIFY(!StoreAttachedTotal(&room.query, "REAL_PERTAIN_ROOM_MONEY"));
        QCOMPARE(room.query.state(), DatasetState::Browse);
        addRow(f.get(), "车库", "1200.55");

        room.query.EditRecord();
        room.query.fieldByName("CLIENT_NAME")->setAsString("王五");
        QVERIFY(StoreAttachedTotal(&room.query, "REAL_PERTAIN_ROOM_MONEY"));
        QCOMPARE(room.query.state(), DatasetState::Edit);
        QCOMPARE(GetSQLValueStr(kDb, "SELECT CLIENT_NAME FROM KQ_ROOM_TABLE").trimmed(), QString("王五"));
        QCOMPARE(Decimal::fromVariant(GetSQLValueStr(kDb, "SELECT REAL_PERTAIN_ROOM_MONEY FROM KQ_ROOM_TABLE"))
                     .toString(2),
                 QString("1200.55"));
        room.query.CancelRecord();
        // The same total again: nothing written.
        QVERIFY(!StoreAttachedTotal(&room.query, "REAL_PERTAIN_ROOM_MONEY"));
    }

    void picture()
    {
        VELMORA_SKIP_WITHOUT_PICTURES();
        WindowDb db(Backend::SQLite);
        QApplication::setFont(QFont("WenQuanYi Micro Hei", 9));
        registerRows::addBareRoom("R0001", "001002", "1单元1201", kRoom);
        RoomQuery room("R0001");
        auto f = openWindow(kRooms, &room.query);
        addRow(f.get(), "地下车库B2-017", "180000");
        addRow(f.get(), "储藏室", "35000.5");
        addRow(f.get(), "阁楼", "62000");
        screenshot(f.get(), "pertain_rooms");
        press(f.get(), Qt::Key_F5);
        typeInto(f.get(), "KQDBComboEdit1", "露台");
        screenshot(f.get(), "pertain_rooms_adding");
        press(f.get(), Qt::Key_F9);
        f.reset();
        auto g = openWindow(kFacilities, &room.query);
        addRow(g.get(), "中央空调", "28000");
        addRow(g.get(), "地暖", "16800");
        screenshot(g.get(), "pertain_facilities");
    }
};

VELMORA_TEST_MAIN(TestPertainForms)
#include "tst_pertainforms.moc"
