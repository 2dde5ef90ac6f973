// The agency-contract figures of a room, edited on the opener's room dataset as
// the register hands it over: each typed box recomputes the dependent amounts
// with the rate as a percentage, rounded by the decimal settings; a locked room
// is edited only with the manage right.
#include "WindowRequests.h"
#include "DataWindowFixture.h"
#include "DbError.h"
#include "EditContractRoomFormUnit.h"
#include "MoneyText.h"
#include "KQLEditUnit.h"
#include "KQQueryUnit.h"
#include "WindowRegistry.h"

#include <QLabel>
#include <QPushButton>

using namespace velmora;
using namespace velmora::test;

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);
using Values = QHash<QString, QString>;

// The opener's room dataset: the room table with the status name and address the register shows.
struct RoomQuery {
    TKQQuery query;
    UpdateSql update;
    RoomQuery()
    {
        query.setDatabaseName(kDb);
        query.UseTable("KQ_ROOM_TABLE", &update);
        // The left join keeps a room whose status id has no row in the status table; its STATUS is
        // then null. ROOM_ADD is the address followed by the room number, so 一期1栋 and 101 give
        // 一期1栋101, the title typing() expects.
        query.setSql({"SELECT B.*, S.ROOM_STATUS AS STATUS, B.HOUSE_ADD || B.ROOM_ID AS ROOM_ADD FROM KQ_ROOM_TABLE B "
                      "LEFT JOIN KQ_ROOM_STATUS_TABLE S ON S.ROOM_STATUS_ID = B.ROOM_STATUS_ID ORDER BY B.ROOM_ID"});
        // With these two settings a record whose STATUS is 已售 counts as ended, and F6 refuses it
        // without the manage right. The value is the status name from the join, not the id, so
        // lockedRoom() has to name its status 已售.
        query.ActiveStatus = true;
        query.setStatusEditEndValue("已售");
        query.OpenQuery();
    }
};

// Creates the window by its registry name and hands it the room dataset; the result is null if the
// registry yields no window of this class. The caller keeps the dataset, which must outlive the
// window, so the tests declare their RoomQuery first.
std::unique_ptr<TEditContractRoomForm> openWindow(TKQQuery *room, bool manage = false)
{
    auto *f = qobject_cast<TEditContractRoomForm *>(WindowRegistry::create("EditContractRoomForm", nullptr));
    if (!f)
        return nullptr;
    TUserRights rights;
    rights.Add = true;
    // The manage right travels in the Currency flag. Add is granted either way, so the two
    // outcomes of lockedRoom() hang on this flag alone.
    rights.Currency = manage;
    f->takeRequest(RecordEditRequest{.EditQuery = room,
                                     .Rights = rights,
                                     .Money = {2, kRoundOrdinary},
                                     .Price = {2, kRoundOrdinary}});
    showWindow(f);
    // The window was created without a parent, so this pointer is what deletes it.
    return std::unique_ptr<TEditContractRoomForm>(f);
}

// A column as an amount ("" for null).
QString amount(TKQQuery *q, const QString &field)
{
    Field *f = q->fieldByName(field);
    // Normalizing drops trailing zeros, so a stored 600000.00 equals an expected 600000. Null
    // stays an empty text and is kept apart from "0", a difference the cleared rates and premiums
    // of typing_data() depend on.
    return f->isNull() ? QString() : StrToMoney(f->asString()).normalized().toString();
}

} // namespace

class TestContractRoom : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        startWindowTest();
        G().CurrentUserID = "U01";
        G().CurrentUserName = "张三";
    }

    void commission_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("commission");
        QTest::newRow("3 per cent") << "600000" << "3" << kRoundOrdinary << "18000.00";
        // The exact product is 333.33 * 2.5 / 100 = 8.33325, cut to two places as 8.33.
        QTest::newRow("fraction of a cent rounded") << "333.33" << "2.5" << kRoundOrdinary << "8.33";
        QTest::newRow("half a cent up") << "100.10" << "2.5" << kRoundOrdinary << "2.50";
        // 21 * 2.5 / 100 is exactly 0.525, a tie, and this mode takes a tie down to 0.52. An
        // amount without a tie could not tell the modes apart.
        QTest::newRow("five down under 五舍六入") << "21" << "2.5" << kRoundFiveDown << "0.52";
        QTest::newRow("rate zero") << "600000" << "0" << kRoundOrdinary << "0.00";
    }
    void commission()
    {
        QFETCH(QString, amount);
        QFETCH(QString, rate);
        QFETCH(QString, mode);
        QFETCH(QString, commission);
        QCOMPARE(ContractCommission(StrToMoney(amount), StrToMoney(rate), 2, mode).toString(2), commission);
        // A rate cannot be worked out from an amount of zero, so the result is empty there and has
        // to be tested before it is dereferenced. Otherwise it is a percentage: 18000 of 600000
        // gives 3.00, not 0.03.
        QVERIFY(!ContractRate(StrToMoney("1"), Decimal()));
        QCOMPARE(ContractRate(StrToMoney("18000"), StrToMoney("600000"))->toString(2), QString("3.00"));
    }

    // Each typed box and what follows from it.
    void typing_data()
    {
        QTest::addColumn<Values>("room");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Values>("expected");
        // The common starting room is consistent in itself: 3 per cent of the real sale sum 700000
        // is the 21000 in CONTRACT_REAL_MONEY. The premium, CONTRACT_OUT_MONEY, is that figure
        // less the contract commission.
        const Values sold{{"SELL_AREA", "按建筑面积"}, {"BUILD_AREA", "120"}, {"INSIDE_AREA", "100"},
                          {"REAL_ROOM_SUM_MONEY", "700000"}, {"CONTRACT_RATE", "3"}, {"CONTRACT_REAL_MONEY", "21000"}};
        // The base values come in by value, so sold itself stays as it is for the next row; a key
        // given in both takes the value from more.
        auto with = [](Values v, const Values &more) {
            for (auto it = more.begin(); it != more.end(); ++it)
                v.insert(it.key(), it.value());
            return v;
        };
        // 120 * 5000 = 600000, of which 3 per cent is 18000, and 21000 - 18000 leaves a premium of
        // 3000. By inside area the same price gives 100 * 5000 = 500000, then 15000 and 6000.
        QTest::newRow("base price, by built area")
            << sold << "EditPrice" << "5000"
            << Values{{"CONTRACT_SELL_MONEY", "600000"}, {"CONTRACT_MONEY", "18000"}, {"CONTRACT_OUT_MONEY", "3000"}};
        QTest::newRow("base price, by inside area")
            << with(sold, {{"SELL_AREA", "按套内面积"}}) << "EditPrice" << "5000"
            << Values{{"CONTRACT_SELL_MONEY", "500000"}, {"CONTRACT_MONEY", "15000"}, {"CONTRACT_OUT_MONEY", "6000"}};
        // For a room sold as a whole no area multiplies the price, so the amount stays at 400000
        // while the commission is still recomputed from it.
        QTest::newRow("base price, room sold as a whole")
            << with(sold, {{"SELL_AREA", "按房屋销售"}, {"CONTRACT_SELL_MONEY", "400000"}}) << "EditPrice" << "5000"
            << Values{{"CONTRACT_SELL_MONEY", "400000"}, {"CONTRACT_MONEY", "12000"}};
        QTest::newRow("amount, by built area")
            << sold << "EditSellMoney" << "600000" << Values{{"CONTRACT_PRICE", "5000"}, {"CONTRACT_MONEY", "18000"}};
        // The price is normally the amount divided by the area, 600000 / 120 = 5000. With an area
        // of 0 there is nothing to divide by, so the old 4000 stays and the commission alone
        // follows.
        QTest::newRow("amount, built area 0 keeps the price")
            << with(sold, {{"BUILD_AREA", "0"}, {"CONTRACT_PRICE", "4000"}}) << "EditSellMoney" << "600000"
            << Values{{"CONTRACT_PRICE", "4000"}, {"CONTRACT_MONEY", "18000"}};
        QTest::newRow("amount, room sold as a whole clears the price")
            << with(sold, {{"SELL_AREA", "按房屋销售"}, {"CONTRACT_PRICE", "4000"}}) << "EditSellMoney" << "600000"
            << Values{{"CONTRACT_PRICE", ""}, {"CONTRACT_MONEY", "18000"}};
        // The rate works on both sums: 2.5 per cent of 600000 is 15000 and of 700000 is 17500,
        // which leaves 2500.
        QTest::newRow("rate")
            << with(sold, {{"CONTRACT_SELL_MONEY", "600000"}}) << "EditRate" << "2.5"
            << Values{{"CONTRACT_MONEY", "15000"}, {"CONTRACT_REAL_MONEY", "17500"}, {"CONTRACT_OUT_MONEY", "2500"}};
        QTest::newRow("commission gives the rate")
            << with(sold, {{"CONTRACT_SELL_MONEY", "600000"}, {"CONTRACT_RATE", "1"}}) << "EditMoney" << "18000"
            << Values{{"CONTRACT_RATE", "3"}, {"CONTRACT_REAL_MONEY", "21000"}, {"CONTRACT_OUT_MONEY", "3000"}};
        // With no amount to divide by, the rate becomes null and not 0; the real-sale commission
        // then counts as 0 and there is no premium.
        QTest::newRow("commission with an amount of 0 clears the rate")
            << with(sold, {{"CONTRACT_SELL_MONEY", "0"}}) << "EditMoney" << "500"
            << Values{{"CONTRACT_RATE", ""}, {"CONTRACT_REAL_MONEY", "0"}, {"CONTRACT_OUT_MONEY", ""}};
        // Here the amount is known, so the rate is a true 0, but the 3000 left from earlier must
        // not survive beside a commission of 0.
        QTest::newRow("commission 0 clears the premium")
            << with(sold, {{"CONTRACT_SELL_MONEY", "600000"}, {"CONTRACT_OUT_MONEY", "3000"}}) << "EditMoney" << "0"
            << Values{{"CONTRACT_RATE", "0"}, {"CONTRACT_OUT_MONEY", ""}};
        QTest::newRow("no real-sale commission clears the premium")
            << with(sold, {{"REAL_ROOM_SUM_MONEY", "0"}, {"CONTRACT_OUT_MONEY", "3000"}}) << "EditRate" << "3"
            << Values{{"CONTRACT_REAL_MONEY", "0"}, {"CONTRACT_OUT_MONEY", ""}};
    }
    void typing()
    {
        QFETCH(Values, room);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(Values, expected);
        WindowDb db(Backend::SQLite);
        registerRows::addBareRoom("O1", "001", "101", merged({{"HOUSE_ADD", "一期1栋"}}, rowValues(room)));
        RoomQuery rooms;
        auto f = openWindow(&rooms.query);
        QCOMPARE(f->LabelTitle->text(), QString("一期1栋101"));
        press(f.get(), Qt::Key_F6);
        QVERIFY(rooms.query.isEditing());
        typeInto(f.get(), box, typed);
        // The figures are compared twice: here in the open edit, before anything is saved, and
        // again in the table after F8. The column name is added to both sides so that a failed
        // comparison tells which figure was wrong.
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QCOMPARE(amount(&rooms.query, it.key()) + " " + it.key(), it.value() + " " + it.key());
        press(f.get(), Qt::Key_F8);
        QCOMPARE(prompts().texts(), QStringList());
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            // No condition is needed, since the test has stored a single room.
            const QString s = GetSQLValueStr(kDb, "SELECT " + it.key() + " FROM KQ_ROOM_TABLE");
            QCOMPARE((s.isEmpty() ? QString() : StrToMoney(s).normalized().toString()) + " " + it.key(),
                     it.value() + " " + it.key());
        }
    }

    // A sold room is edited only with the manage right; without a room nothing is.
    void lockedRoom_data()
    {
        addBackendRows("manage", {{"without the manage right", false}, {"with the manage right", true}});
    }
    void lockedRoom()
    {
        QFETCH(bool, manage);
        WindowDb db(currentBackend());
        // The status must be in the table before the dataset opens, because the lock reads its
        // name through the join.
        registerRows::addRoomStatus("S3", "已售", "完成状态");
        registerRows::addBareRoom("O1", "001", "101",
                                  {{"HOUSE_ADD", "一期1栋"}, {"ROOM_STATUS_ID", "S3"}, {"SELL_AREA", "按建筑面积"}, {"BUILD_AREA", "100"}});
        RoomQuery rooms;
        auto f = openWindow(&rooms.query, manage);
        press(f.get(), Qt::Key_F6);
        if (!manage) {
            QCOMPARE(prompts().texts(), QStringList{"状态为： “ 已售 ”  的记录不能编辑"});
            QVERIFY(!rooms.query.isEditing());
            return;
        }
        QVERIFY(rooms.query.isEditing());
        // By built area this is 100 * 4500.5 = 450050.00, so a price with a fraction goes through
        // the whole path up to the stored amount.
        typeInto(f.get(), "EditPrice", "4500.5");
        press(f.get(), Qt::Key_F8);
        QCOMPARE(prompts().texts(), QStringList());
        QCOMPARE(StrToMoney(GetSQLValueStr(kDb, "SELECT CONTRACT_SELL_MONEY FROM KQ_ROOM_TABLE")).toString(2), QString("450050.00"));
        screenshot(f.get(), "EditContractRoomForm-saved");
    }

    void noRoom()
    {
        WindowDb db(Backend::SQLite);
        // The room table is empty, so the dataset opens without a current record and F6 has to
        // answer with a message instead of starting an edit.
        RoomQuery rooms;
        auto f = openWindow(&rooms.query);
        press(f.get(), Qt::Key_F6);
        QCOMPARE(prompts().texts(), QStringList{"要先录入房屋"});
        for (QPushButton *b : {f->Button_add, f->button_delete, f->Button_Print, f->button_Ok})
            QVERIFY(b->isHidden());
        QVERIFY(f->EditRealMoney->ReadOnly() || f->EditRealMoney->isReadOnly());
        screenshot(f.get(), "EditContractRoomForm");
    }
};

VELMORA_TEST_MAIN(TestContractRoom)
#include "tst_contractroom.moc"
