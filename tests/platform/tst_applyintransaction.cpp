// A dataset applying its cached updates inside a caller's transaction writes as
// part of it: the caller's rollback takes the rows back too. Statements hooked
// around a row's own one share its transaction; values another writer stored are
// taken into a row without losing its pending edits.
#include "TestSupport.h"
#include "DataSource.h"
#include "SqlQuery.h"
#include "Decimal.h"

#include <QSqlQuery>
#include <stdexcept>

using namespace velmora;
using namespace velmora::test;

class TestApplyInTransaction : public QObject {
    Q_OBJECT
private slots:
    void rollbackTakesAppliedRows_data() { addBackendRows(); }
    void rollbackTakesAppliedRows()
    {
        ScratchDb db(currentBackend());
        runSql(db.name(), "CREATE TABLE T_A (ID VARCHAR(8) NOT NULL, CONSTRAINT PK_T_A PRIMARY KEY (ID))");
        SqlQuery q;
        q.setDatabaseName(db.name());
        q.setSql({"SELECT * FROM T_A"});
        q.setCachedUpdates(true);
        UpdateSql u;
        u.setInsertSql({"INSERT INTO T_A (ID) VALUES (:ID)"});
        q.setUpdateObject(&u);
        q.open();
        bool threw = false;
        try {
            inTransaction(db.name(), [&] {
                q.append();
                q["ID"]->setAsString("a");
                q.post();
                q.applyUpdates();
                QVERIFY(transactionActive(db.name()));
                throw std::runtime_error("later step failed");
            });
        } catch (const std::runtime_error &) {
            threw = true;
        }
        QVERIFY(threw);
        QVERIFY(!transactionActive(db.name()));
        auto r = runSql(db.name(), "SELECT COUNT(*) FROM T_A");
        QVERIFY(r.next());
        QCOMPARE(r.value(0).toInt(), 0);

        // Outside a transaction the dataset still commits its own.
        q.append();
        q["ID"]->setAsString("b");
        q.post();
        q.applyUpdates();
        auto r2 = runSql(db.name(), "SELECT COUNT(*) FROM T_A");
        QVERIFY(r2.next());
        QCOMPARE(r2.value(0).toInt(), 1);
    }

    // A hook that fails after the row's own statement undoes the row, and the
    // record stays open with what was typed; a hook that goes through has its
    // statement written with the row, and Finished runs once.
    void hooksShareTheRowsTransaction_data() { addBackendRows(); }
    void hooksShareTheRowsTransaction()
    {
        ScratchDb db(currentBackend());
        runSql(db.name(), "CREATE TABLE T_D (ID VARCHAR(8) NOT NULL, CONSTRAINT PK_T_D PRIMARY KEY (ID))");
        runSql(db.name(), "CREATE TABLE T_N (N INTEGER)");
        runSql(db.name(), "INSERT INTO T_N (N) VALUES (0)");
        SqlQuery q;
        q.setDatabaseName(db.name());
        q.setSql({"SELECT * FROM T_D"});
        UpdateSql u;
        u.setInsertSql({"INSERT INTO T_D (ID) VALUES (:ID)"});
        q.setUpdateObject(&u);
        bool fail = true;
        int finished = 0;
        q.setApplyHooks({.Before = {},
                         .After = [&](UpdateKind) {
                             runSql(db.name(), "UPDATE T_N SET N = N + 1");
                             if (fail)
                                 throw std::runtime_error("total failed");
                         },
                         .Finished = [&] { ++finished; }});
        q.open();
        q.append();
        q["ID"]->setAsString("a");
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, q.post());
        QCOMPARE(q.state(), DatasetState::Insert);
        QCOMPARE(q["ID"]->asString(), QString("a"));
        QCOMPARE(finished, 0);
        auto count = [&](const char *sql) {
            auto r = runSql(db.name(), sql);
            r.next();
            return r.value(0).toInt();
        };
        QCOMPARE(count("SELECT COUNT(*) FROM T_D"), 0);
        QCOMPARE(count("SELECT N FROM T_N"), 0);
        fail = false;
        q.post();
        QCOMPARE(q.state(), DatasetState::Browse);
        QCOMPARE(finished, 1);
        QCOMPARE(count("SELECT COUNT(*) FROM T_D"), 1);
        QCOMPARE(count("SELECT N FROM T_N"), 1);
    }

    // Stored values set into a row being edited: its other typed values stay, the
    // stored ones become current and read alike, so the save's stale-row check passes.
    void storedValuesKeepPendingEdits()
    {
        Dataset d;
        d.defineField("K", FieldType::String, 8);
        d.defineField("NOTE", FieldType::String, 20);
        d.defineField("PAID", FieldType::Decimal, 20, 2);
        d.open();
        d.append();
        d["K"]->setAsString("r1");
        d["PAID"]->setValue(QVariant::fromValue(*Decimal::parse(QStringLiteral("1.00"))));
        d.post();
        d.edit();
        d["NOTE"]->setAsString("typed");
        d.setStoredValues(0, {{"PAID", QVariant::fromValue(*Decimal::parse(QStringLiteral("1234.56")))}});
        QCOMPARE(d.state(), DatasetState::Edit);
        QCOMPARE(d["NOTE"]->asString(), QString("typed"));
        QCOMPARE(d["PAID"]->asDecimal().toString(2), QString("1234.56"));
        QCOMPARE(d["PAID"]->oldValue().value<Decimal>().toString(2), QString("1234.56"));
        d.post();
        QCOMPARE(d["NOTE"]->asString(), QString("typed"));
        QCOMPARE(d["PAID"]->asDecimal().toString(2), QString("1234.56"));
        // In browse state too, and a row elsewhere than the cursor.
        d.append();
        d["K"]->setAsString("r2");
        d.post();
        d.setStoredValues(0, {{"PAID", QVariant::fromValue(*Decimal::parse(QStringLiteral("7.50")))}});
        QCOMPARE(d["K"]->asString(), QString("r2"));
        QCOMPARE(d.valueAt(0, d["PAID"]).value<Decimal>().toString(2), QString("7.50"));
        QCOMPARE(d.oldValueAt(0, d["PAID"]).value<Decimal>().toString(2), QString("7.50"));
    }

    // With the update statements kept prepared, each row still takes its own
    // values, a duplicate key or a value its column refuses fails its row alone
    // (undone, the transaction usable), and a row changed meanwhile is refused:
    // with statements as written and with statements keyed by the primary key as
    // derived from the schema (which on SQLite run without a savepoint of their own).
    void preparedUpdates_data() { addBackendRows("derived", {{"as written", false}, {"derived", true}}); }
    void preparedUpdates()
    {
        QFETCH(bool, derived);
        ScratchDb db(currentBackend());
        runSql(db.name(), "CREATE TABLE T_A (ID VARCHAR(8) NOT NULL, N INTEGER CHECK (N < 100), "
                          "CONSTRAINT PK_T_A PRIMARY KEY (ID))");
        SqlQuery q;
        q.setDatabaseName(db.name());
        q.setSql({"SELECT * FROM T_A"});
        q.setCachedUpdates(true);
        UpdateSql u;
        const QString insert = QStringLiteral("INSERT INTO T_A (ID, N) VALUES (:ID, :N)");
        const QString modify = QStringLiteral("UPDATE T_A SET N = :N WHERE ID = :OLD_ID AND N = :OLD_N");
        if (derived) {
            u.setDerivedSql(UpdateKind::Insert, insert, "T_A", {"ID", "N"}, currentBackend());
            u.setDerivedSql(UpdateKind::Modify, modify, "T_A", {"ID", "N"}, currentBackend());
        } else {
            u.setInsertSql({insert});
            u.setModifySql({modify});
        }
        q.setUpdateObject(&u);
        q.open();
        const PreparedUpdatesScope prepared(db.name());
        // The open record saved; a failed row is given up and the run goes on.
        const auto save = [&q] {
            q.post();
            try {
                q.applyUpdates();
                q.commitUpdates();
            } catch (const DbError &) {
                q.cancelUpdates();
            }
        };
        inTransaction(db.name(), [&] {
            for (const QString &id : {"a", "b", "a", "c"}) {
                q.append();
                q["ID"]->setAsString(id);
                q["N"]->setAsString("1");
                save();
            }
        });
        auto r = runSql(db.name(), "SELECT COUNT(*), SUM(N) FROM T_A");
        QVERIFY(r.next());
        QCOMPARE(r.value(0).toInt(), 3);
        // Of two edits in one transaction the refused one alone is undone.
        inTransaction(db.name(), [&] {
            for (const auto &[id, n] : {std::pair{"a", "500"}, std::pair{"c", "7"}}) {
                QVERIFY(q.locate("ID", QVariant(id)));
                q.edit();
                q["N"]->setAsString(n);
                save();
            }
        });
        auto n = runSql(db.name(), "SELECT ID, N FROM T_A WHERE ID IN ('a', 'c') ORDER BY ID");
        QVERIFY(n.next());
        QCOMPARE(n.value(1).toInt(), 1);
        QVERIFY(n.next());
        QCOMPARE(n.value(1).toInt(), 7);
        runSql(db.name(), "UPDATE T_A SET N = 5 WHERE ID = 'b'");
        QVERIFY(q.locate("ID", QVariant("b")));
        q.edit();
        q["N"]->setAsString("2");
        q.post();
        bool refused = false;
        try {
            q.applyUpdates();
        } catch (const DbError &e) {
            refused = e.kind() == DbError::Kind::ChangedByOther;
        }
        QVERIFY(refused);
    }
};

VELMORA_TEST_MAIN(TestApplyInTransaction)
#include "tst_applyintransaction.moc"
