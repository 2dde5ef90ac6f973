// The totals kept from detail rows, without a window: two workstations adding
// receipts to one room at once both count, and a detail row of a room another
// workstation deleted is refused with nothing written.
#include "DataWindowFixture.h"
#include "PaymentsFixture.h"
#include "DbError.h"
#include "RoomTotalsUnit.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace velmora;
using namespace velmora::test;

namespace {

// The receipts query of a window on room R0001, keeping the room's totals.
struct Receipts {
    TKQQuery query;
    UpdateSql update;
    explicit Receipts(Dataset *room)
    {
        query.setDatabaseName(kDb);
        query.UseTable("KQ_ROOM_PAY_MONEY_TABLE", &update);
        query.setSqlText("SELECT * FROM KQ_ROOM_PAY_MONEY_TABLE WHERE ROOM_RECORD_ID = :ROOM");
        query.setParam("ROOM", "R0001");
        query.OpenQuery();
        KeepTotals(&query, {ReceiptRoomTotals(room)});
    }
    void add(const QString &id, const QString &kind, const QString &money)
    {
        query.AppendRecord();
        query.fieldByName("ROOM_RECORD_ID")->setAsString("R0001");
        query.fieldByName("PAY_RECORD_ID")->setAsString(id);
        query.fieldByName("PAY_TYPE")->setAsString(kind);
        query.fieldByName("PAY_ROOM_MONEY")->setAsString(money);
        query.SaveRecord();
    }
};

} // namespace

class TestRoomTotals : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        startWindowTest();
        G().CurrentUserName = "张三";
    }

    // Workstation B has written a receipt and not yet committed when A saves one:
    // A waits for B, and the room's totals hold both receipts.
    void twoWorkstationsAtOnce_data() { addBackendRows(); }
    void twoWorkstationsAtOnce()
    {
        WindowDb db(currentBackend());
        addRoom("R0001");
        auto room = roomQuery();
        Receipts a(&room->query);

        std::atomic<bool> written{false};
        QString failure;
        std::thread b([&] {
            const QString ws = QStringLiteral("WS2");
            try {
                DbRegistry::open(ws, db.conn());
                WriteWithTotals(ws, {ReceiptRoomTotals(nullptr)}, {{"R0001"}}, [&] {
                    // The other workstation's own statement, on its connection.
                    runSql(ws, "INSERT INTO KQ_ROOM_PAY_MONEY_TABLE (ROOM_RECORD_ID, PAY_RECORD_ID, PAY_TYPE, PAY_ROOM_MONEY) "
                               "VALUES ('R0001', 'RB1', '按揭付款', 700.10)");
                    written = true;
                    std::this_thread::sleep_for(std::chrono::milliseconds(400));
                });
            } catch (const DbError &e) {
                failure = e.message();
            }
            written = true;
            DbRegistry::close(ws);
        });
        while (!written)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        a.add("RA1", "首付款", "299.95");
        b.join();

        QCOMPARE(failure, QString());
        QCOMPARE(roomMoney("ROOM_PAY_MONEY"), QString("1000.05"));
        QCOMPARE(roomMoney("ROOM_FIRST_PAY_MONEY"), QString("299.95"));
        QCOMPARE(roomMoney("ROOM_OWE_MONEY"), QString("3999.95"));
        // The open room row shows what is stored, and its next save is not refused.
        QCOMPARE(room->money("ROOM_PAY_MONEY"), QString("1000.05"));
        QCOMPARE(room->query.state(), DatasetState::Browse);
        room->query.EditRecord();
        room->query.fieldByName("CLIENT_NAME")->setAsString("赵六");
        room->query.SaveRecord();
        QCOMPARE(storedValue(kDb, "KQ_ROOM_TABLE", "ROOM_RECORD_ID = 'R0001'", {}, "CLIENT_NAME").toString(), QString("赵六"));
        QCOMPARE(prompts().texts(), QStringList());
    }

    // The room is gone (another workstation deleted it): the receipt is refused,
    // nothing is written and the receipt stays in editing.
    void roomDeletedMeanwhile_data() { addBackendRows(); }
    void roomDeletedMeanwhile()
    {
        WindowDb db(currentBackend());
        addRoom("R0001");
        auto room = roomQuery();
        Receipts a(&room->query);
        {
            SecondConnection other(db, "WS2");
            runSql(other.name(), "DELETE FROM KQ_ROOM_TABLE WHERE ROOM_RECORD_ID = 'R0001'");
        }
        bool refused = false;
        try {
            a.add("RA1", "首付款", "100");
        } catch (const DbError &e) {
            refused = e.kind() == DbError::Kind::ChangedByOther;
        }
        QVERIFY(refused);
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_ROOM_PAY_MONEY_TABLE"), 0);
        QVERIFY(a.query.isEditing());
    }
};

VELMORA_TEST_MAIN(TestRoomTotals)
#include "tst_roomtotals.moc"
