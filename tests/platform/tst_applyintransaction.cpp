// A dataset applying its cached updates inside a caller's transaction writes as
// part of it: the caller's rollback takes the rows back too.
#include "TestSupport.h"
#include "DataSource.h"
#include "SqlQuery.h"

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

    // With the update statements kept prepared, each row still takes its own
    // values, a duplicate key fails its row alone (undone to its savepoint, the
    // transaction usable), and a row changed meanwhile is refused.
    void preparedUpdates_data() { addBackendRows(); }
    void preparedUpdates()
    {
        ScratchDb db(currentBackend());
        runSql(db.name(), "CREATE TABLE T_A (ID VARCHAR(8) NOT NULL, N INTEGER, CONSTRAINT PK_T_A PRIMARY KEY (ID))");
        SqlQuery q;
        q.setDatabaseName(db.name());
        q.setSql({"SELECT * FROM T_A"});
        q.setCachedUpdates(true);
        UpdateSql u;
        u.setInsertSql({"INSERT INTO T_A (ID, N) VALUES (:ID, :N)"});
        u.setModifySql({"UPDATE T_A SET N = :N WHERE ID = :OLD_ID AND N = :OLD_N"});
        q.setUpdateObject(&u);
        q.open();
        const PreparedUpdatesScope prepared(db.name());
        inTransaction(db.name(), [&] {
            for (const QString &id : {"a", "b", "a", "c"}) {
                q.append();
                q["ID"]->setAsString(id);
                q["N"]->setAsString("1");
                q.post();
                try {
                    q.applyUpdates();
                    q.commitUpdates();
                } catch (const DbError &) {
                    q.cancelUpdates();
                }
            }
        });
        auto r = runSql(db.name(), "SELECT COUNT(*), SUM(N) FROM T_A");
        QVERIFY(r.next());
        QCOMPARE(r.value(0).toInt(), 3);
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
