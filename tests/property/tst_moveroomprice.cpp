// The price adjustment window on either backend, driven on its controls over a
// room query: each way of adjusting, each pricing basis, the rounding of the
// decimal settings, the balance with and without a buyer, and the refusals.
#include "DataWindowFixture.h"
#include "Decimal.h"
#include "MoneyText.h"
#include "KQQueryUnit.h"
#include "MoveRoomPriceFormUnit.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>

using namespace velmora;
using namespace velmora::test;

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);
const QString kNull = QStringLiteral("<null>");

// The room query the register hands over: every room, written through its update statements.
std::unique_ptr<TKQQuery> roomQuery(QObject *owner)
{
    auto q = std::make_unique<TKQQuery>(owner);
    q->setDatabaseName(kDb);
    auto *update = new UpdateSql(q.get());
    q->setCachedUpdates(true);
    q->UseTable("KQ_ROOM_TABLE", update);
    q->setSql({"SELECT * FROM KQ_ROOM_TABLE ORDER BY ROOM_RECORD_ID"});
    q->OpenQuery();
    return q;
}

QString stored(const QString &column, const QString &room = "O1")
{
    QSqlQuery q = runSql(kDb, "SELECT " + column + " FROM KQ_ROOM_TABLE WHERE ROOM_RECORD_ID = ?", {room});
    if (!q.next() || q.value(0).isNull())
        return kNull;
    return Decimal::fromVariant(q.value(0)).normalized().toString();
}

// A room of 100 square metres on a basis (none when empty) at a price, its money, its
// buyer (none when empty) and what was paid, with attached rooms and facilities.
RowValues pricedRoom(const QString &basis, const QString &price, const QString &money, const QString &client,
                     const QString &paid)
{
    return {{"SELL_AREA", basis.isEmpty() ? QVariant() : QVariant(basis)}, {"REAL_SELL_PRICE", price},
            {"REAL_ROOM_MONEY", money}, {"BUILD_AREA", "100"}, {"INSIDE_AREA", "100"},
            {"REAL_PERTAIN_ROOM_MONEY", 3000}, {"REAL_PERTAIN_FACILITY_MONEY", 500},
            {"CLIENT_NAME", client.isEmpty() ? QVariant() : QVariant(client)}, {"ROOM_PAY_MONEY", paid},
            {"ROOM_OWE_MONEY", 1}};
}

} // namespace

class TestMoveRoomPrice : public QObject {
    Q_OBJECT
private slots:
    void init() { startWindowTest(); }

    // One room adjusted: the way and its figure, the basis and the decimal
    // settings, and what is stored afterwards.
    void adjust_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QString>("basis");
        QTest::addColumn<int>("priceDecimals");
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("price");  // stored REAL_SELL_PRICE
        QTest::addColumn<QString>("money");  // stored REAL_ROOM_MONEY
        QTest::addColumn<QString>("total");  // stored REAL_ROOM_SUM_MONEY
        QTest::addColumn<QString>("owe");    // stored ROOM_OWE_MONEY
        addBackendTable([&](const BackendRow &row) {
            // Whole-room price 1000 (unit price 8000 untouched), raised 5 percent.
            row("whole room up 5%") << "RadioButton3" << "5" << "按房屋销售" << 2 << "" << "8000"
                                    << "1050" << "4550" << kNull;
            row("whole room down 10%") << "RadioButton4" << "10" << "按房屋销售" << 2 << "甲"
                                       << "8000" << "900" << "4400" << "4300";
            // Built area 100 at 8000 lowered by 200: 7800 and 780000; with a buyer the balance is total less paid.
            row("built area down 200") << "RadioButton2" << "200" << "按建筑面积" << 2 << "甲"
                                       << "7800" << "780000" << "783500" << "783400";
            row("inside area up 12.345, whole-yuan price") << "RadioButton1" << "12.345" << "按套内面积"
                                                           << 0 << "" << "8012" << "801200" << "804700" << kNull;
            // The percentage of the unit price, rounded by the price settings: 8000 × 1.5% = 120.
            row("built area up 1.5%") << "RadioButton3" << "1.5" << "按建筑面积" << 2 << ""
                                      << "8120" << "812000" << "815500" << kNull;
            // No basis: the unit price moves, the room price stays.
            row("no basis") << "RadioButton1" << "100" << "" << 2 << "" << "8100" << "1000"
                            << "4500" << kNull;
        });
    }
    void adjust()
    {
        QFETCH(QString, radio);
        QFETCH(QString, figure);
        QFETCH(QString, basis);
        QFETCH(int, priceDecimals);
        QFETCH(QString, client);
        WindowDb db(currentBackend());
        registerRows::addBareRoom("O1", "001", "O1", pricedRoom(basis, "8000", "1000", client, "100"));
        TMoveRoomPriceForm form;
        auto q = roomQuery(&form);
        form.TargetRoomQuery = q.get();
        form.MoneyDecimals = 0;
        form.MoneyRoundMode = kRoundOrdinary;
        form.PriceDecimals = priceDecimals;
        form.PriceRoundMode = kRoundOrdinary;
        showWindow(&form);
        click(&form, radio);
        const bool amount = radio == "RadioButton1" || radio == "RadioButton2";
        QVERIFY(!control<QLineEdit>(&form, amount ? "EditMoney" : "EditPercent")->isReadOnly());
        QVERIFY(control<QLineEdit>(&form, amount ? "EditPercent" : "EditMoney")->isReadOnly());
        typeInto(&form, amount ? "EditMoney" : "EditPercent", figure);
        answerNext(true);
        click(&form, "Button_Ok");
        QCOMPARE(prompts().texts(), (QStringList{"是否对只对当前显示的房产调价 ?", "房产调价价格数据修改完成"}));
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QTEST(stored("REAL_SELL_PRICE"), "price");
        QTEST(stored("REAL_ROOM_MONEY"), "money");
        QTEST(stored("REAL_ROOM_SUM_MONEY"), "total");
        QTEST(stored("ROOM_OWE_MONEY"), "owe");
    }

    // Refusals leave every room as it was: no way chosen, a zero or empty figure,
    // and No to the question.
    void refusals_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("figure");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("told");
        addBackendTable([&](const BackendRow &row) {
            row("no way") << "" << "" << true << QStringList{"必须选择调价方式"};
            row("amount up empty") << "RadioButton1" << "" << true
                                   << QStringList{"必须输入每平方米销售价格上浮金额"};
            row("amount down 0") << "RadioButton2" << "0" << true
                                 << QStringList{"必须输入每平方米销售价格下调金额"};
            row("percent up 0.00") << "RadioButton3" << "0.00" << true
                                   << QStringList{"必须输入每平方米销售价格上浮百分几"};
            row("percent down empty") << "RadioButton4" << "" << true
                                      << QStringList{"必须输入每平方米销售价格下调百分几"};
            row("question answered no") << "RadioButton1" << "50" << false
                                        << QStringList{"是否对只对当前显示的房产调价 ?"};
        });
    }
    void refusals()
    {
        QFETCH(QString, radio);
        QFETCH(QString, figure);
        QFETCH(bool, yes);
        WindowDb db(currentBackend());
        registerRows::addBareRoom("O1", "001", "O1", pricedRoom("按建筑面积", "8000", "800000", "", "0"));
        registerRows::addBareRoom("O2", "001", "O2", pricedRoom("按房屋销售", "0", "500000", "", "0"));
        TMoveRoomPriceForm form;
        auto q = roomQuery(&form);
        form.TargetRoomQuery = q.get();
        showWindow(&form);
        screenshot(&form, "MoveRoomPriceForm");
        if (!radio.isEmpty()) {
            click(&form, radio);
            const bool amount = radio == "RadioButton1" || radio == "RadioButton2";
            typeInto(&form, amount ? "EditMoney" : "EditPercent", figure);
        }
        answerNext(yes);
        click(&form, "Button_Ok");
        QTEST(prompts().texts(), "told");
        QVERIFY(form.isVisible());
        QCOMPARE(stored("REAL_SELL_PRICE"), QString("8000"));
        QCOMPARE(stored("REAL_ROOM_MONEY", "O2"), QString("500000"));
    }

    // A room another workstation changed meanwhile fails its save: the rooms before
    // it keep their new prices, the failing one and those after it stay, and the
    // window stays open.
    void failureHalfway_data() { addBackendRows(); }
    void failureHalfway()
    {
        WindowDb db(currentBackend());
        for (const char *id : {"O1", "O2", "O3"})
            registerRows::addBareRoom(id, "001", id, pricedRoom("按建筑面积", "8000", "800000", "", "0"));
        TMoveRoomPriceForm form;
        auto q = roomQuery(&form);
        form.TargetRoomQuery = q.get();
        form.MoneyRoundMode = kRoundOrdinary;
        form.PriceRoundMode = kRoundOrdinary;
        runSql(kDb, "UPDATE KQ_ROOM_TABLE SET REAL_SELL_PRICE = 7000 WHERE ROOM_RECORD_ID = 'O2'");
        showWindow(&form);
        click(&form, "RadioButton1");
        typeInto(&form, "EditMoney", "100");
        answerNext(true);
        click(&form, "Button_Ok");
        QVERIFY(prompts().contains("房产调价价格数据修改过程发生错误"));
        QVERIFY(!prompts().contains("房产调价价格数据修改完成"));
        QVERIFY(form.isVisible());
        QCOMPARE(stored("REAL_SELL_PRICE", "O1"), QString("8100"));
        QCOMPARE(stored("REAL_SELL_PRICE", "O2"), QString("7000"));
        QCOMPARE(stored("REAL_SELL_PRICE", "O3"), QString("8000"));
        QVERIFY(!q->isEditing());
    }
};

VELMORA_TEST_MAIN(TestMoveRoomPrice)
#include "tst_moveroomprice.moc"
