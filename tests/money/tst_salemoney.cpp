// The sums of a sale without a window: a room's total and owed amounts, a plan
// line's total and owed amount under the rounding settings, the agency contract's
// amount, unit price and premium, the interest of a late
// payment, and, on either backend, the attached items' totals as stored, the
// running balance of a room's receipts and the one reader of the room field settings.
#include "TestSupport.h"

#include "ContractCommission.h"
#include "Database.h"
#include "Field.h"
#include "MoneyRounding.h"
#include "RoomFieldSettings.h"
#include "RoomTotalsUnit.h"
#include "SaleMoney.h"
#include "SqlQuery.h"

#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

// Checks the money rules of a sale by feeding them amounts written as text and comparing the
// results as text, so that sign, places and rounding show exactly. The plain rules run without a
// database. The later cases open a scratch database for the backend of the current row, create the
// schema, insert rows and then call the reader they test. Amounts pass through one helper that
// turns empty text into a default Decimal; other text has to be a number, because the parse result
// is dereferenced at once.
Decimal dec(const QString &s) { return s.isEmpty() ? Decimal() : *Decimal::parse(s); }
const QString kDb = QString::fromLatin1(kMainDatabaseName);

} // namespace

class TestSaleMoney : public QObject {
    Q_OBJECT
private slots:
    void roomSums()
    {
        const RoomSaleSums s = SaleSumsOf({dec("100"), dec("20000.10"), dec("3000.25"), dec("5000.5"), dec("8000"), dec("2500.5")});
        // normalized() drops trailing zeros, so the comparison is about the value and not its
        // scale: 100 + 20000.10 + 3000.25 = 23100.35.
        QCOMPARE(s.SumMoney.normalized().toString(), QString("23100.35"));
        // Owed is that sum less the fourth amount, 23100.35 - 5000.5 = 18099.85. The last two
        // amounts form their own pair, 8000 - 2500.5 = 5499.5, and do not enter the room's total.
        QCOMPARE(s.OweMoney.normalized().toString(), QString("18099.85"));
        QCOMPARE(s.CommissionOweMoney.normalized().toString(), QString("5499.5"));
    }

    // Without a buyer the owed amount is empty; the card keeps it while money was received.
    void roomOwed_data()
    {
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<bool>("clearWithoutBuyer");
        QTest::addColumn<QString>("owed");
        QTest::newRow("buyer") << "李四" << "100000" << true << "400000";
        // A name made of blanks counts as no buyer, so the 400000 still open is not reported.
        QTest::newRow("buyer of blanks") << "   " << "100000" << true << "";
        // With the clearing flag off, a missing buyer alone does not empty the amount. The next
        // row pays 0 under the same flag and does get the empty result.
        QTest::newRow("card: no buyer, money received") << "" << "100000" << false << "400000";
        QTest::newRow("card: no buyer, nothing received") << "" << "0" << false << "";
        // Overpaying is not cut off at zero: 500000 - 500000.01 stays -0.01.
        QTest::newRow("overpaid") << "王五" << "500000.01" << true << "-0.01";
    }
    void roomOwed()
    {
        QFETCH(QString, client);
        QFETCH(QString, paid);
        QFETCH(bool, clearWithoutBuyer);
        QFETCH(QString, owed);
        const auto o = RoomOweMoney(client, dec("500000"), dec(paid), clearWithoutBuyer);
        // No value is mapped to empty text, so an expected "" means that no amount came back,
        // which differs from an amount of 0.
        QCOMPARE(o ? o->normalized().toString() : QString(), owed);
    }

    // Principal + interest and total - paid, rounded by the money settings; empty amounts 0.
    void planLine_data()
    {
        QTest::addColumn<QString>("corpus");
        QTest::addColumn<QString>("accrual");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QString>("owed");
        QTest::newRow("fen of interest") << "1000" << "1234.56" << "300" << 2 << kRoundOrdinary << "2234.56" << "1934.56";
        QTest::newRow("no amounts") << "" << "" << "" << 2 << kRoundOrdinary << "0.00" << "0.00";
        // The sum is rounded, not its parts: 10.04 + 0.01 = 10.05 gives 10.1, while rounding the
        // parts first would give 10.0 + 0.0. The next row has the same 10.05, and its mode drops
        // the five.
        QTest::newRow("one place, half up") << "10.04" << "0.01" << "0" << 1 << kRoundOrdinary << "10.1" << "10.1";
        QTest::newRow("one place, 五舍六入") << "10.04" << "0.01" << "0" << 1 << kRoundFiveDown << "10.0" << "10.0";
        QTest::newRow("overpaid") << "100" << "0" << "100.5" << 2 << kRoundOrdinary << "100.00" << "-0.50";
    }
    void planLine()
    {
        QFETCH(QString, corpus);
        QFETCH(QString, accrual);
        QFETCH(QString, paid);
        QFETCH(int, decimals);
        QFETCH(QString, mode);
        QFETCH(QString, sum);
        QFETCH(QString, owed);
        const Decimal s = PlanLineSum(dec(corpus), dec(accrual), decimals, mode);
        QCOMPARE(s.toString(decimals), sum);
        // The owed amount starts from the sum already rounded, so the two printed figures agree
        // with each other. toString(decimals) keeps the fixed places, hence "0.00" for a line
        // without amounts.
        QCOMPARE(PlanLineOwed(s, dec(paid), decimals, mode).toString(decimals), owed);
    }

    // The agency contract's amount from a unit price, the unit price back from an amount, and the
    // premium, each under its own rounding settings; no price over no area, no premium while an amount is 0.
    void contractMoney()
    {
        // 12427.18 x 103.3 = 1283727.694, which two places cut to .69 and no places round up to
        // 1283728.
        QCOMPARE(ContractSellMoney(dec("12427.18"), dec("103.3"), 2, kRoundOrdinary).toString(2), QStringLiteral("1283727.69"));
        QCOMPARE(ContractSellMoney(dec("12427.18"), dec("103.3"), 0, kRoundOrdinary).toString(0), QStringLiteral("1283728"));
        // The way back divides, 1283727.69 / 103.3 = 12427.17996..., and rounding restores the
        // price that was typed.
        QCOMPARE(ContractUnitPrice(dec("1283727.69"), dec("103.3"), 2, kRoundOrdinary)->toString(2), QStringLiteral("12427.18"));
        QCOMPARE(ContractUnitPrice(dec("1000"), dec("3"), 1, kRoundFiveDown)->toString(1), QStringLiteral("333.3"));
        // A zero area yields no value instead of a division; the callers have to test the result
        // before they dereference it.
        QVERIFY(!ContractUnitPrice(dec("1000"), dec("0"), 2, kRoundOrdinary));
        // 1300000.555 - 1280000 = 20000.555, and the half goes up to .56. A contract amount below
        // the other one gives a negative premium, as in the next line.
        QCOMPARE(ContractPremium(dec("1300000.555"), dec("1280000"), 2, kRoundOrdinary)->toString(2), QStringLiteral("20000.56"));
        QCOMPARE(ContractPremium(dec("1270000"), dec("1280000"), 2, kRoundOrdinary)->toString(2), QStringLiteral("-10000.00"));
        // Zero on the first side or an empty second amount means that there is nothing to compare
        // yet, so the result is no value and not -1280000 or 1280000.
        QVERIFY(!ContractPremium(dec("0"), dec("1280000"), 2, kRoundOrdinary));
        QVERIFY(!ContractPremium(dec("1280000"), dec(""), 2, kRoundOrdinary));
    }

    void lateInterest_data()
    {
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("principal");
        QTest::addColumn<QString>("interest");
        // 10000 x 3.6 / 100 / 360 x 364 = 364.00
        QTest::newRow("a year of 364 days") << "364" << "3.6" << "10000" << "364.00";
        // 1234.56 x 5.31 / 36000 x 30 = 5.46293... -> 5.46
        QTest::newRow("late payment with fen") << "30" << "5.31" << "1234.56" << "5.46";
        // 100 x 4.5 / 36000 x 1 = 0.0125 -> 0.01; x 2 = 0.025 -> 0.03 (half away from zero)
        QTest::newRow("one day") << "1" << "4.5" << "100" << "0.01";
        QTest::newRow("a half fen rounds up") << "2" << "4.5" << "100" << "0.03";
        // 36.5 x 3650 / 36000 = 3.700694..., times the principal 4568758532267.685..., so the fen
        // must survive thirteen digits before the point.
        QTest::newRow("sixteen digits") << "3650" << "36.5" << "1234567890123" << "4568758532267.69";
    }
    void lateInterest()
    {
        QFETCH(QString, days);
        QFETCH(QString, rate);
        QFETCH(QString, principal);
        QFETCH(QString, interest);
        // Rounding belongs at the very end. For the row with fen, one day is 0.18209..., and
        // rounding that to 0.18 before taking 30 days would give 5.40 instead of 5.46.
        QCOMPARE(LatePaymentInterest(dec(principal), dec(rate), dec(days)).toString(2), interest);
    }

    // The attached items' totals as stored, and no total for another column.
    void attachedTotals_data() { addBackendRows(); }
    void attachedTotals()
    {
        ScratchDb db(currentBackend());
        createSchema();
        // R2 has an item of the same name, so a total that forgot the room would be 1208.00 and
        // not 1200.55 + 0.45 = 1201.00.
        runSql(kDb, "INSERT INTO KQ_REAL_PERTAIN_ROOM_TABLE (ROOM_RECORD_ID, PERTAIN_ROOM_NAME, REAL_PERTAIN_ROOM_MONEY) "
                    "VALUES ('R1', '车库', 1200.55), ('R1', '花园', 0.45), ('R2', '车库', 7)");
        runSql(kDb, "INSERT INTO KQ_ROOM_COMMISSION_MONEY_TABLE (ROOM_RECORD_ID, COMMISSION_NAME, COMMISSION_MONEY) "
                    "VALUES ('R1', '契税', 8000.10)");
        QCOMPARE(AttachedItemsTotal(kDb, "REAL_PERTAIN_ROOM_MONEY", "R1")->toString(2), QString("1201.00"));
        // A known column without rows totals 0.00, whereas a column that is not an attached
        // item's, as in the last check, gives no value. The lower-case name shows that case does
        // not matter.
        QCOMPARE(AttachedItemsTotal(kDb, "REAL_PERTAIN_FACILITY_MONEY", "R1")->toString(2), QString("0.00"));
        QCOMPARE(AttachedItemsTotal(kDb, "commission_money", "R1")->toString(2), QString("8000.10"));
        QVERIFY(!AttachedItemsTotal(kDb, "ROOM_PAY_MONEY", "R1"));
    }

    // What was still owed after each receipt, in the order the list prints them.
    void receiptBalances_data() { addBackendRows(); }
    void receiptBalances()
    {
        ScratchDb db(currentBackend());
        createSchema();
        // The rows go in out of date order, two of them share a date, and one belongs to R2, so
        // neither the insert order nor a missing room condition can pass.
        runSql(kDb, "INSERT INTO KQ_ROOM_PAY_MONEY_TABLE (ROOM_RECORD_ID, PAY_RECORD_ID, PAY_ROOM_ID, PAY_TYPE, "
                    "PAY_ROOM_DATE, PAY_ROOM_MONEY) VALUES ('R1', 'P1', 'NO-1', '房款', '2026-12-02', 50000.5), "
                    "('R1', 'P2', 'NO-2', '定金', '2026-12-01', 30000), ('R1', 'P3', 'NO-3', '首付款', '2026-12-01', 100000), "
                    "('R2', 'P4', 'NO-4', '房款', '2026-12-01', 1)");
        SqlQuery pay;
        pay.setDatabaseName(kDb);
        pay.setCachedUpdates(true);
        // The condition is false for every row, so the print dataset opens with its columns and no
        // rows, and the three rows counted at the end come from the call.
        pay.setSqlText("SELECT * FROM KQ_PRINT_PAY_MONEY_TABLE WHERE 1 = 0");
        pay.open();
        QStringList rows;
        const auto unlisted = ListRoomReceipts(&pay, kDb, "R1", dec("300000"), [&rows](Dataset *d) {
            rows << d->fieldByName("PAY_ROOM_ID")->asString().trimmed() + " " +
                        d->fieldByName("OWE_ROOM_MONEY")->asDecimal().toString(2);
        });
        QVERIFY(unlisted.isEmpty());
        // 300000 - 100000 = 200000, - 30000 = 170000, - 50000.5 = 119999.50. On the shared date
        // the down payment NO-3 comes before the deposit NO-2, though its number is higher.
        QCOMPARE(rows, (QStringList{"NO-3 200000.00", "NO-2 170000.00", "NO-1 119999.50"}));
        QCOMPARE(pay.recordCount(), 3);
    }

    // The settings rows as typed rows, trimmed, in their order; the grid column of each.
    void fieldSettings_data() { addBackendRows(); }
    void fieldSettings()
    {
        ScratchDb db(currentBackend());
        createSchema();
        // Clears whatever rows the table holds, so the list read below consists of the four
        // inserted ones.
        runSql(kDb, "DELETE FROM SYS_ROOM_FIELD_TABLE");
        // One name is in lower case with a trailing blank and one caption ends in a blank; both
        // come back cleaned, the name in capitals.
        runSql(kDb, "INSERT INTO SYS_ROOM_FIELD_TABLE (FIELD_NAME, FIELD_DISPLAY_NAME, FIELD_TYPE, FIELD_DISPLAY_WIDTH, "
                    "FIELD_FIND_TYPE, FIELD_ORDER, FIELD_ORDER_TYPE) VALUES "
                    "('ROOM_ID', '房号', 'String', 8, 'T', 1, '是'), ('sell_area ', '计价方式', 'String', 10, 'T', 2, '否'), "
                    "('REAL_ROOM_MONEY', '房款 ', 'Float', 12, 'T', 3, '否'), ('CLIENT_PHONE', '电话', 'String', 12, 'T', 4, '否')");
        SqlQuery settings;
        settings.setDatabaseName(kDb);
        settings.setSqlText("SELECT * FROM SYS_ROOM_FIELD_TABLE ORDER BY FIELD_ORDER");
        settings.open();
        const QList<RoomFieldSetting> rows = ReadRoomFieldSettings(&settings);
        QStringList got;
        for (const RoomFieldSetting &s : rows) {
            const RoomGridColumn c = RoomGridColumnOf(s, false);
            // Joining the setting and its grid column into one text lets a single comparison cover
            // both, with empty parts still visible between the bars.
            got << QStringList{s.FieldName, s.DisplayName, s.TypeLetter, QString::number(s.DisplayWidth), s.Order,
                               s.Sortable ? "sort" : "-", c.FindKind, c.FindField, c.Footer, c.Visible ? "shown" : "hidden"}
                       .join('|');
        }
        QCOMPARE(got, (QStringList{"ROOM_ID|房号|C|8|1|sort||||hidden",
                                   "SELL_AREA|计价方式|C|10|2|-|B|按建筑面积;按套内面积;按房屋销售||shown",
                                   "REAL_ROOM_MONEY|房款|N|12|3|-|T||@Sum|shown",
                                   "CLIENT_PHONE|电话|C|12|4|-|BS|||shown"}));
        QCOMPARE(RoomGridColumnOf(rows[0], true).Footer, QString());
        // The footer here does not depend on the type letter: this money column is summed although
        // its letter is C.
        QCOMPARE(RoomGridColumnOf({.FieldName = "COMMISSION_PAY_MONEY", .TypeLetter = "C"}, true).Footer, QString("@Sum"));
        // A null dataset is accepted and read as no settings.
        QVERIFY(ReadRoomFieldSettings(nullptr).isEmpty());
    }
};

VELMORA_TEST_MAIN(TestSaleMoney)
#include "tst_salemoney.moc"
