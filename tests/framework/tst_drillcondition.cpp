// The drill-down condition: its terms rendered through each dialect with every
// value bound, the rows they select on each backend, and names that are no column.
#include "Database.h"
#include "Dialect.h"
#include "DrillCondition.h"
#include "SqlQuery.h"
#include "TestSupport.h"

#include <QDate>
#include <stdexcept>

using namespace velmora;
using namespace velmora::test;

// Follows a condition from text to rows: rendered checks the SQL and its bound values without a
// database, notAColumn what add accepts as a name, and selects runs the result on a filled table.
class TestDrillCondition : public QObject {
    Q_OBJECT
private slots:
    // The statement text holds names and placeholders only.
    void rendered()
    {
        // The status value contains quotes and an OR on purpose: only a bound value leaves the
        // statement's structure alone, and the contains check below would find it in the text.
        DrillCondition c;
        c.add("B.REGION_RECORD_ID", DrillOp::RegionPrefix, "001002")
            .add("A.STATUS", DrillOp::NotEqual, "作废' OR '1'='1")
            .add("A.PAY_ROOM_DATE", DrillOp::GreaterEqual, QDate(2026, 1, 31))
            .add("A.NOTE", DrillOp::IsEmpty);
        const DrillSql s = c.render(Dialect::sqlite());
        // The prefix length comes from the value: "001002" has six characters, hence
        // SUBSTR(...,1,6). Terms with a value are numbered in the order they were added; IsEmpty
        // binds nothing, so four terms give three parameters.
        QCOMPARE(s.sql, QString("(SUBSTR(B.REGION_RECORD_ID,1,6) = :DRILL1 AND A.STATUS <> :DRILL2 AND "
                                "date(A.PAY_ROOM_DATE) >= date(:DRILL3) AND COALESCE(TRIM(%1),'') = '')")
                            .arg(Dialect::sqlite().toText("A.NOTE")));
        QCOMPARE(s.params.size(), 3);
        // Parameter names are kept without the colon that marks them in the text.
        QCOMPARE(s.params[1], (QPair<QString, QVariant>{"DRILL2", "作废' OR '1'='1"}));
        QVERIFY(!s.sql.contains("作废"));
        // Without terms the result is empty, not a pair of brackets.
        QCOMPARE(DrillCondition().render(Dialect::postgres()).sql, QString());
        // The second argument replaces DRILL as the prefix, so the third value becomes :X3. The
        // date comparison is written with CAST here, where SQLite has date().
        QVERIFY(c.render(Dialect::postgres(), "X").sql.contains("CAST(A.PAY_ROOM_DATE AS DATE) >= CAST(:X3 AS DATE)"));
    }

    void notAColumn_data()
    {
        // A column name goes into the text as it stands and cannot be bound, so only a plain name
        // or one with a single qualifier passes.
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "STATUS" << true;
        QTest::newRow("qualified") << "A.PAY_ROOM_MONEY" << true;
        QTest::newRow("two qualifiers") << "X.A.STATUS" << false;
        QTest::newRow("an expression") << "1=1 OR STATUS" << false;
        QTest::newRow("a quote") << "STATUS'" << false;
        QTest::newRow("empty") << "" << false;
    }
    void notAColumn()
    {
        QFETCH(QString, column);
        QFETCH(bool, valid);
        QCOMPARE(DrillCondition::validColumn(column), valid);
        DrillCondition c;
        bool thrown = false;
        // add has to agree with validColumn: it throws exactly for the names that validColumn
        // rejects.
        try {
            c.add(column, DrillOp::Equal, 1);
        } catch (const std::invalid_argument &) {
            thrown = true;
        }
        QCOMPARE(thrown, !valid);
    }

    // Each operator selects its rows on both backends.
    void selects_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("column");
        // Operators travel as int, so the enum needs no metatype; selects casts them back.
        QTest::addColumn<int>("op");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QStringList>("ids");
        addBackendTable([&](const BackendRow &row) {
            // The value "001" is compared with the first three characters, which takes in 001001
            // and 001002001 but not 002001.
            row("region and below") << "R.REGION_RECORD_ID" << int(DrillOp::RegionPrefix)
                                    << QVariant("001") << QStringList{"1", "2"};
            row("equal text with a quote") << "R.NAME" << int(DrillOp::Equal)
                                           << QVariant("O'Neil") << QStringList{"2"};
            row("like, case ignored") << "R.NAME" << int(DrillOp::Like) << QVariant("o%")
                                      << QStringList{"2"};
            // Row 3 is stamped 23:59:59 on 1 March and still counts as that day; row 2, at
            // midnight on 2 March, is out.
            row("dates by their day") << "R.DAY" << int(DrillOp::LessEqual)
                                      << QVariant(QDate(2026, 3, 1)) << QStringList{"1", "3"};
            row("a date equal to a date-time's day")
                << "R.DAY" << int(DrillOp::Equal) << QVariant(QDate(2026, 3, 1)) << QStringList{"3"};
            // Strictly greater: row 3 holds exactly 100 and is left out, row 2 with 150.5 stays.
            row("numbers") << "R.AMOUNT" << int(DrillOp::Greater) << QVariant(100)
                           << QStringList{"2"};
            // Row 3 has an empty name. This operator takes no value, hence the null variant.
            row("not empty") << "R.NAME" << int(DrillOp::NotEmpty) << QVariant()
                             << QStringList{"1", "2"};
        });
    }
    void selects()
    {
        QFETCH(QString, column);
        QFETCH(int, op);
        QFETCH(QVariant, value);
        QFETCH(QStringList, ids);
        // Registers the scratch database as DRILL, the name by which the dialect, runSql and the
        // query find it, so it has to come first and live until the end.
        ScratchDb db(currentBackend(), "DRILL");
        const Dialect &d = DbRegistry::dialect("DRILL");
        runSql("DRILL", QString("CREATE TABLE T (ID VARCHAR(4), REGION_RECORD_ID VARCHAR(16), NAME VARCHAR(20), "
                                "DAY %1, AMOUNT NUMERIC(20,2))")
                            .arg(d.typeWord("DATETIME")));
        runSql("DRILL", "INSERT INTO T VALUES ('1', '001001', 'Anna', '2026-02-28 10:00:00', 50)");
        runSql("DRILL", "INSERT INTO T VALUES ('2', '001002001', 'O''Neil', '2026-03-02 00:00:00', 150.5)");
        runSql("DRILL", "INSERT INTO T VALUES ('3', '002001', '', '2026-03-01 23:59:59', 100)");
        DrillCondition c;
        c.add(column, DrillOp(op), value);
        const DrillSql w = c.render(d);
        SqlQuery q;
        q.setDatabaseName("DRILL");
        // The alias R is the qualifier used by the column names in the table above; the ordering
        // makes the list comparison independent of how rows are stored.
        q.setSqlText("SELECT ID FROM T R WHERE " + w.sql + " ORDER BY ID");
        for (const auto &p : w.params)
            q.setParam(p.first, p.second);
        q.open();
        QStringList got;
        for (q.first(); !q.eof(); q.next())
            got << q.fieldByName("ID")->asString().trimmed();
        QCOMPARE(got, ids);
    }
};

VELMORA_TEST_MAIN(TestDrillCondition)
#include "tst_drillcondition.moc"
