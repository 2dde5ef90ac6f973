/*
 * Runs the SQL routines and the dialect's SQL fragments on a scratch database, once for each
 * backend row. The routines find their connection by name, so a test passes on the name of its
 * ScratchDb, and the connection ends with that object's scope. ExecSQL reports a failure by
 * returning false, while the value and open routines throw DbError. One further test opens SQLite
 * directly, with no scratch database.
 */
#include "TestSupport.h"
#include "KQFun.h"

#include <QSqlQuery>

using namespace velmora;
using namespace velmora::test;

// The general SQL routines and the dialect, run on each backend.
class TestDatabase : public QObject {
    Q_OBJECT
private slots:
    void routines_data() { addBackendRows(); }
    void routines()
    {
        ScratchDb db(currentBackend());
        const QString n = db.name();
        // The type of column D comes from the dialect, because the backends do not share one word
        // for a date with time.
        QVERIFY(ExecSQL(n, "CREATE TABLE T_A (ID VARCHAR(16) NOT NULL, NAME VARCHAR(20), MONEY NUMERIC(20,2), "
                           "D " + DbRegistry::dialect(n).typeWord("DATETIME") + ", CONSTRAINT PK_T_A PRIMARY KEY (ID))"));
        // The values are bound, so the apostrophe needs no doubling. The time of 10:30 is there so
        // that the date checks below must ignore it.
        QVERIFY(ExecSQL(n, "INSERT INTO T_A (ID, NAME, MONEY, D) VALUES (?, ?, ?, ?)",
                        {"A1", "O'Brien 张三", Decimal::parse("12.50")->toVariant(), QDateTime(QDate(2026, 12, 21), QTime(10, 30))}));
        QVERIFY(ExecSQL(n, "INSERT INTO T_A (ID, NAME) VALUES (?, ?)", {"A2", QVariant()}));
        // A duplicate key fails quietly.
        QVERIFY(!ExecSQL(n, "INSERT INTO T_A (ID, NAME) VALUES (?, ?)", {"A1", "x"}));
        QVERIFY(!ExecSQL(n, "THIS IS NOT SQL"));

        QCOMPARE(GetSQLValueStr(n, "SELECT NAME FROM T_A WHERE ID = ?", {"A1"}), QString("O'Brien 张三"));
        QCOMPARE(GetSQLValueStr(n, "SELECT NAME FROM T_A WHERE ID = ?", {"none"}), QString());
        // A missing row and a NULL both read as an empty string, and a NULL number below as zero.
        QCOMPARE(GetSQLValueStr(n, "SELECT NAME FROM T_A WHERE ID = ?", {"A2"}), QString());
        QCOMPARE(GetSQLValueFloat(n, "SELECT MONEY FROM T_A WHERE ID = ?", {"A1"}), *Decimal::parse("12.5"));
        QCOMPARE(GetSQLValueFloat(n, "SELECT MONEY FROM T_A WHERE ID = ?", {"A2"}), Decimal());
        QCOMPARE(GetSQLValueFloat(n, "SELECT COUNT(*) FROM T_A"), Decimal(2));

        // The shape follows the result: a list for several columns, the bare value for one, null
        // for no row. GetSQLValuesTable gives a list of rows instead.
        const QVariant row = GetSQLValues(n, "SELECT ID, NAME, MONEY FROM T_A ORDER BY ID");
        QCOMPARE(row.toList().size(), 3);
        QCOMPARE(row.toList().at(0).toString(), QString("A1"));
        QCOMPARE(GetSQLValues(n, "SELECT ID FROM T_A WHERE ID = 'A2'").toString(), QString("A2"));
        QVERIFY(GetSQLValues(n, "SELECT ID FROM T_A WHERE ID = 'none'").isNull());
        const QVariant table = GetSQLValuesTable(n, "SELECT ID, NAME, MONEY FROM T_A ORDER BY ID");
        QCOMPARE(table.toList().size(), 2);
        QCOMPARE(table.toList().at(1).toList().size(), 3);

        // Errors of the open and value routines pass on.
        QVERIFY_THROWS_EXCEPTION(DbError, GetSQLValueStr(n, "SELECT NOPE FROM T_A"));
        QVERIFY_THROWS_EXCEPTION(DbError, OpenSQLQuery(n, "SELECT * FROM NO_SUCH_TABLE"));

        // Dates: stored and compared by their date part.
        const Dialect &d = DbRegistry::dialect(n);
        QCOMPARE(GetSQLValueStr(n, "SELECT " + d.dateText("D") + " FROM T_A WHERE ID = 'A1'"), QString("2026-12-21"));
        QCOMPARE(GetSQLValueStr(n, "SELECT COUNT(*) FROM T_A WHERE " + d.dateKey("D") + " = " + d.dateKey("?"),
                                {QDate(2026, 12, 21)}), QString("1"));
        QCOMPARE(GetSQLValueStr(n, "SELECT " + d.yearOf("D") + " FROM T_A WHERE ID = 'A1'"), QString("2026"));
        // From 21 to 31 December is 10 days, plus 2 in January makes 12.
        QCOMPARE(GetSQLValueStr(n, "SELECT " + d.daysBetween("D", "?") + " FROM T_A WHERE ID = 'A1'",
                                {QDate(2027, 1, 2)}), QString("12"));
        QCOMPARE(GetSQLValueStr(n, "SELECT COUNT(*) FROM T_A WHERE " + d.likeCaseless("NAME", "?"), {"o'brien%"}),
                 QString("1"));
        // The table was created as T_A, so the lower-case name shows that case is ignored.
        QCOMPARE(GetSQLValueStr(n, d.tableExistsSql(), {"t_a"}), QString("1"));
        QCOMPARE(GetSQLValueStr(n, d.tableExistsSql(), {"T_B"}), QString("0"));
        QVERIFY(!GetSQLValueStr(n, "SELECT " + d.nowTextExpr()).isEmpty());
    }

    void lostConnection_data() { addBackendRows(); }
    void lostConnection()
    {
        {
            // Leaves scope at once, which closes the connection before the routines use its name.
            ScratchDb db(currentBackend(), "LOST");
        }
        // The connection is gone: every routine reports, none crashes.
        QVERIFY(!ExecSQL("LOST", "SELECT 1"));
        QVERIFY_THROWS_EXCEPTION(DbError, GetSQLValueStr("LOST", "SELECT 1"));
    }

    void sqliteNeverCreatedByOpening()
    {
        ConnectionParams s = ScratchDb::freshParams(Backend::SQLite);
        // SQLite normally creates a missing file when opening it, so a mistyped path would pass
        // for an empty database.
        QVERIFY_THROWS_EXCEPTION(DbError, DbRegistry::open("X", s));
        QVERIFY(!QFile::exists(s.filePath));
    }
};

VELMORA_TEST_MAIN(TestDatabase)
#include "tst_database.moc"
