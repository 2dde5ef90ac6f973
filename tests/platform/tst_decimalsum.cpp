// Sums of decimal columns in SQL: exact on both databases through the dialect's
// routine, though SQLite keeps NUMERIC values as binary floats.
#include "TestSupport.h"
#include "SqlQuery.h"

#include <QLocale>
#include <QSqlQuery>

using namespace velmora;
using namespace velmora::test;

namespace {

Decimal D(const QString &text) { return *Decimal::parse(text); }

// Receipts of three regions, with amounts whose binary-float sums carry noise, and a
// region with no amount at all. Returns the exact sum of each region.
QHash<QString, Decimal> fillReceipts(const QString &db)
{
    runSql(db, "CREATE TABLE T_RECEIPT (REGION VARCHAR(8), AMOUNT NUMERIC(20,2))");
    QHash<QString, Decimal> sums;
    inTransaction(db, [&] {
        for (int i = 0; i < 3000; ++i) {
            const QString region = QStringLiteral("G%1").arg(i % 3);
            const Decimal amount = Decimal::raw(qint64(i) * 7919 % 10000000 + 1, 2); // up to 100,000.00
            runSql(db, "INSERT INTO T_RECEIPT VALUES (?, ?)", {region, amount.toVariant()});
            sums[region] += amount;
        }
        runSql(db, "INSERT INTO T_RECEIPT VALUES ('NONE', NULL)");
    });
    return sums;
}

} // namespace

class TestDecimalSum : public QObject {
    Q_OBJECT
private slots:
    // Per region, ordered by the sum itself: every sum exact and read as a Decimal field.
    void exactThroughSql_data() { addBackendRows(); }
    void exactThroughSql()
    {
        ScratchDb db(currentBackend());
        const QHash<QString, Decimal> sums = fillReceipts(db.name());
        const Dialect &d = DbRegistry::dialect(db.name());

        SqlQuery q;
        q.setDatabaseName(db.name());
        q.setSqlText(QStringLiteral("SELECT REGION, %1 AS TOTAL FROM T_RECEIPT GROUP BY REGION ORDER BY TOTAL DESC")
                         .arg(d.decimalSum("AMOUNT")));
        q.open();
        QCOMPARE(q.recordCount(), 4);
        QCOMPARE(q["TOTAL"]->dataType(), FieldType::Decimal);
        int exact = 0;
        for (q.first(); !q.eof(); q.next()) {
            const QString region = q["REGION"]->asString();
            if (region == "NONE") {
                QVERIFY(q["TOTAL"]->isNull());
                continue;
            }
            QCOMPARE(q["TOTAL"]->asDecimal(), sums.value(region));
            ++exact;
        }
        QCOMPARE(exact, 3);

        if (d.backend() == Backend::SQLite) {
            // The data is such that SQLite's own SUM misses: at least one region carries float noise.
            QSqlQuery plain = runSql(db.name(), "SELECT REGION, SUM(AMOUNT) FROM T_RECEIPT WHERE AMOUNT IS NOT NULL GROUP BY REGION");
            int noisy = 0;
            while (plain.next()) {
                const QString shortest = QString::number(plain.value(1).toDouble(), 'g', QLocale::FloatingPointShortest);
                noisy += Decimal::parse(shortest) != sums.value(plain.value(0).toString());
            }
            QVERIFY(noisy > 0);
        }
    }

    // The function on its own: its text, its NULL, and the values it refuses.
    void sqliteFunction_data()
    {
        QTest::addColumn<QStringList>("values"); // inserted as text into a NUMERIC column; "NULL" for NULL
        QTest::addColumn<QString>("expected");   // the result text; "NULL"; "error"
        QTest::newRow("tenths") << QStringList(10, "0.1") << "1.0";
        QTest::newRow("0.1 + 0.2") << QStringList{"0.1", "0.2"} << "0.3";
        QTest::newRow("negative, mixed places") << QStringList{"-1.005", "2.5", "3"} << "4.495";
        QTest::newRow("integers beyond 2^53") << QStringList{"9007199254740993", "1"} << "9007199254740994";
        QTest::newRow("nulls skipped") << QStringList{"NULL", "12.30", "NULL"} << "12.3";
        QTest::newRow("only nulls") << QStringList{"NULL", "NULL"} << "NULL";
        QTest::newRow("text that is no number") << QStringList{"1", "abc"} << "error";
        QTest::newRow("a value of 37 digits") << QStringList{"1", "1e36"} << "error";
        QTest::newRow("a sum beyond 36 digits") << QStringList(2, "900000000000000000000000000000000000") << "error";
    }
    void sqliteFunction()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, expected);
        ScratchDb db(Backend::SQLite);
        runSql(db.name(), "CREATE TABLE T_V (V NUMERIC(38,4))");
        for (const QString &v : values)
            runSql(db.name(), "INSERT INTO T_V VALUES (?)", {v == "NULL" ? QVariant() : QVariant(v)});
        if (expected == "error") {
            QVERIFY_THROWS_EXCEPTION(DbError, runSql(db.name(), "SELECT DECIMAL_SUM(V) FROM T_V"));
            return;
        }
        QSqlQuery q = runSql(db.name(), "SELECT DECIMAL_SUM(V) FROM T_V");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).isNull() ? QString("NULL") : q.value(0).toString(), expected);
    }

    // Which result columns are the sum's text: by their name in the statement.
    void sqliteSumColumns()
    {
        ScratchDb db(Backend::SQLite);
        runSql(db.name(), "CREATE TABLE T_V (V NUMERIC(20,2))");
        runSql(db.name(), "INSERT INTO T_V VALUES ('0.10'), ('0.20')");
        SqlQuery q;
        q.setDatabaseName(db.name());
        q.setSqlText("SELECT DECIMAL_SUM( V ), X.S, 'DECIMAL_SUM(V) AS NOTE' AS TXT, '7' AS NOTE\n"
                     "FROM T_V, (SELECT decimal_sum(V) \"S\" FROM T_V) X -- DECIMAL_SUM(V) AS TXT");
        q.open();
        QCOMPARE(q.field(0)->dataType(), FieldType::Decimal);
        QCOMPARE(q.field(0)->asDecimal(), D("0.3"));
        QCOMPARE(q["S"]->dataType(), FieldType::Decimal);
        QCOMPARE(q["S"]->asDecimal(), D("0.3"));
        QCOMPARE(q["TXT"]->dataType(), FieldType::Memo);
        QCOMPARE(q["NOTE"]->dataType(), FieldType::Memo);
        QCOMPARE(q["NOTE"]->asString(), QString("7"));
    }

    // A sum of 18 digits, beyond what a double holds exactly, reads back exact through a plain
    // statement as through a dataset, on both databases.
    void largeSumsExact_data() { addBackendRows(); }
    void largeSumsExact()
    {
        ScratchDb db(currentBackend());
        const Dialect &d = DbRegistry::dialect(db.name());
        runSql(db.name(), "CREATE TABLE T_V (V NUMERIC(24,2))");
        // Whole amounts: SQLite keeps them as integers, exactly.
        runSql(db.name(), "INSERT INTO T_V VALUES (?), (?)", {"123456789012345678", "1"});
        const QString sql = QStringLiteral("SELECT %1 FROM T_V").arg(d.decimalSum("V"));
        QSqlQuery q = runSql(db.name(), sql);
        QVERIFY(q.next());
        QCOMPARE(Decimal::fromVariant(q.value(0)), D("123456789012345679"));
        SqlQuery ds;
        ds.setDatabaseName(db.name());
        ds.setSqlText(sql);
        ds.open();
        QCOMPARE(ds.field(0)->asDecimal(), D("123456789012345679"));
    }

    // SQLite keeps NUMERIC as binary floats: each reads back as the shortest decimal
    // that gives the same float, at the column's scale (an expression's: 10 places).
    void sqliteStoredFloatsRead_data()
    {
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("column");    // as the dataset reads NUMERIC(20,2)
        QTest::addColumn<QString>("expression"); // as it reads V * 1
        QTest::newRow("799565.81") << 799565.81 << "799565.81" << "799565.81";
        QTest::newRow("399565.81") << 399565.81 << "399565.81" << "399565.81";
        QTest::newRow("1.005 as typed") << 1.005 << "1.01" << "1.005";
        QTest::newRow("a third") << 1.0 / 3 << "0.33" << "0.3333333333";
    }
    void sqliteStoredFloatsRead()
    {
        QFETCH(double, stored);
        QFETCH(QString, column);
        QFETCH(QString, expression);
        ScratchDb db(Backend::SQLite);
        runSql(db.name(), "CREATE TABLE T_V (V NUMERIC(20,2))");
        runSql(db.name(), "INSERT INTO T_V VALUES (?)", {stored});
        SqlQuery q;
        q.setDatabaseName(db.name());
        q.setSqlText("SELECT V, V * 1 AS E FROM T_V");
        q.open();
        QCOMPARE(q["V"]->asDecimal().toString(), D(column).rounded(2).toString());
        QCOMPARE(q["E"]->dataType(), FieldType::Decimal);
        QCOMPARE(q["E"]->asDecimal(), D(expression));
        QCOMPARE(q["E"]->value().value<Decimal>(), D(expression));
    }
};

VELMORA_TEST_MAIN(TestDecimalSum)
#include "tst_decimalsum.moc"
