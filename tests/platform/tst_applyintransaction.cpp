// A dataset applying its cached updates inside a caller's transaction writes as
// part of it: the caller's rollback takes the rows back too. Statements hooked
// around a row's own one share its transaction; values another writer stored are
// taken into a row without losing its pending edits.
#include "TestSupport.h"
#include "DataSource.h"
#include "SqlQuery.h"
#include "Decimal.h"

#include <QSqlQuery>
#include <functional>
#include <optional>
#include <stdexcept>

using namespace velmora;
using namespace velmora::test;

namespace {

// Whether `save` is refused because another user changed the row since it was read.
bool refusedAsChangedByOther(const std::function<void()> &save)
{
    try {
        save();
    } catch (const DbError &e) {
        return e.kind() == DbError::Kind::ChangedByOther;
    }
    return false;
}

QVariant dec(const char *text) { return QVariant::fromValue(*Decimal::parse(QString::fromLatin1(text))); }

// A table of n rows: ID 1..n, NAME "r1".., MONEY 1.00, NOTE "n1"..
void createNamedRows(const QString &db, const QString &table, int n)
{
    runSql(db, QStringLiteral("CREATE TABLE %1 (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(10), "
                              "MONEY NUMERIC(20,2), NOTE VARCHAR(20))")
                   .arg(table));
    for (int i = 1; i <= n; ++i)
        runSql(db, QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, ?)").arg(table),
               {i, QStringLiteral("r%1").arg(i), dec("1.00"), QStringLiteral("n%1").arg(i)});
}

} // namespace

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

    // An edit holds only what it writes: during the edit a written field reads its new
    // value, the others read as stored, a calculated field follows the write, and a
    // field written back to its value as read is no change. Cancel leaves the row as
    // read; a save refused because another workstation changed the row since (a field
    // the statement tests but the edit never wrote) writes nothing, takes back the rows
    // saved before it in the same apply, and keeps every typed value.
    void editHoldsOnlyWhatItWrites_data() { addBackendRows(); }
    void editHoldsOnlyWhatItWrites()
    {
        ScratchDb db(currentBackend());
        createNamedRows(db.name(), "T_S", 3);
        const auto stored = [&](int id, const char *column) {
            return velmora::test::storedValue(db.name(), "T_S", "ID = ?", {id}, QString::fromLatin1(column)).toString();
        };
        const auto read = [&](SqlQuery &q) {
            q.setDatabaseName(db.name());
            q.setSqlText("SELECT * FROM T_S ORDER BY ID");
            q.setCachedUpdates(true);
            q.open();
        };
        UpdateSql u;
        u.setModifySql({"UPDATE T_S SET NAME = :NAME, MONEY = :MONEY",
                        "WHERE ID = :OLD_ID AND NAME = :OLD_NAME AND MONEY = :OLD_MONEY"});
        SqlQuery q;
        q.addCalculatedField("TAG", FieldType::String, 40);
        q.setHandler(DatasetEvent::CalcFields, [](Dataset *d) {
            d->fieldByName("TAG")->setText(d->fieldByName("NAME")->asString() + "/" + d->fieldByName("MONEY")->asString());
        });
        q.setUpdateObject(&u);
        read(q);
        Field *name = q["NAME"], *money = q["MONEY"], *note = q["NOTE"], *tag = q["TAG"];

        // Reads during the edit, of the fields written and not written.
        q.setRecNo(2);
        q.edit();
        money->setValue(dec("5.00"));
        QCOMPARE(money->value(), dec("5.00"));
        QCOMPARE(money->oldValue(), dec("1.00"));
        QCOMPARE(name->asString(), QString("r2"));
        QCOMPARE(note->asString(), QString("n2"));
        QCOMPARE(tag->asString(), QString("r2/5"));
        QCOMPARE(q.valueAt(0, money), dec("1.00"));
        QCOMPARE(q.changedSinceRead(QList<Field *>{name, money, note}), QList<Field *>{money});
        // Back to its value as read: no change, the save runs nothing, even over a
        // value another workstation stored since.
        money->setValue(dec("1.00"));
        QCOMPARE(tag->asString(), QString("r2/1"));
        QVERIFY(!q.changedSinceRead(money));
        q.post();
        SecondConnection other(db, QStringLiteral("other"));
        runSql(other.name(), "UPDATE T_S SET MONEY = 3 WHERE ID = 2");
        q.applyUpdates();
        q.commitUpdates();
        QCOMPARE(Decimal::fromVariant(velmora::test::storedValue(db.name(), "T_S", "ID = ?", {2}, "MONEY")).toString(2),
                 QString("3.00"));

        // Cancel: the row as read.
        q.setRecNo(1);
        q.edit();
        name->setAsString("x");
        QCOMPARE(tag->asString(), QString("x/1"));
        q.cancel();
        QCOMPARE(name->asString(), QString("r1"));
        QCOMPARE(tag->asString(), QString("r1/1"));
        QCOMPARE(q.updateStatus(), UpdateStatus::Unmodified);

        // Another workstation saves a field of row 3 this edit leaves alone; row 1 is
        // saved first in the same apply.
        SqlQuery theirs;
        UpdateSql theirUpdate;
        theirUpdate.setModifySql(u.modifySql());
        theirs.setUpdateObject(&theirUpdate);
        read(theirs);
        theirs.setDatabaseName(other.name());
        theirs.setRecNo(3);
        theirs.edit();
        theirs["NAME"]->setAsString("b");
        theirs.post();
        q.setRecNo(1);
        q.edit();
        name->setAsString("a");
        q.post();
        q.setRecNo(3);
        q.edit();
        money->setValue(dec("9.00"));
        q.post();
        theirs.applyUpdates();
        QVERIFY(refusedAsChangedByOther([&] { q.applyUpdates(); }));
        QCOMPARE(stored(1, "NAME"), QString("r1"));
        QCOMPARE(stored(3, "NAME"), QString("b"));
        QCOMPARE(Decimal::fromVariant(velmora::test::storedValue(db.name(), "T_S", "ID = ?", {3}, "MONEY")).toString(2),
                 QString("1.00"));
        QCOMPARE(q.valueAt(0, name), QVariant("a"));
        QCOMPARE(q.valueAt(2, money), dec("9.00"));
        QCOMPARE(q.valueAt(2, name), QVariant("r3"));
        QCOMPARE(q.valueAt(2, tag), QVariant("r3/9"));
        QCOMPARE(q.updateStatusAt(2), UpdateStatus::Modified);
        q.cancelUpdates();
        QCOMPARE(q.valueAt(0, name), QVariant("r1"));
        QCOMPARE(q.valueAt(2, money), dec("1.00"));

        // Written at once, refused the same way: the record stays open with what was typed.
        SqlQuery direct;
        direct.setUpdateObject(&u);
        read(direct);
        direct.setCachedUpdates(false);
        runSql(other.name(), "UPDATE T_S SET MONEY = 2 WHERE ID = 1");
        direct.edit();
        direct["NAME"]->setAsString("typed");
        QVERIFY_THROWS_EXCEPTION(DbError, direct.post());
        QCOMPARE(direct.state(), DatasetState::Edit);
        QCOMPARE(direct["NAME"]->asString(), QString("typed"));
        QCOMPARE(direct.valueAsEditBegan(direct["NAME"]), QVariant("r1"));
        direct.cancel();
        QCOMPARE(direct["NAME"]->asString(), QString("r1"));
        QCOMPARE(stored(1, "NAME"), QString("r1"));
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
        QVERIFY(refusedAsChangedByOther([&] { q.applyUpdates(); }));
    }

    // A run of saves, row after row, each row's edit written to its own fields (a row
    // takes the room the last saved one gave back): every row keeps its own values,
    // what another workstation saved meanwhile is refused, not overwritten, and once
    // its values are taken in the same save goes through. Saved one by one, and as a
    // batch run saves: each in a transaction, the statements kept prepared.
    void runOfSavesKeepsEachRowsOwn_data()
    {
        addBackendRows("batch", {{"one by one", false}, {"as a batch run", true}});
    }
    void runOfSavesKeepsEachRowsOwn()
    {
        QFETCH(bool, batch);
        ScratchDb db(currentBackend());
        createNamedRows(db.name(), "T_W", 4);
        UpdateSql u;
        u.setInsertSql({"INSERT INTO T_W (ID, NAME, MONEY, NOTE) VALUES (:ID, :NAME, :MONEY, :NOTE)"});
        u.setModifySql({"UPDATE T_W SET NAME = :NAME, MONEY = :MONEY",
                        "WHERE ID = :OLD_ID AND NAME = :OLD_NAME AND MONEY = :OLD_MONEY"});
        SqlQuery q;
        q.setDatabaseName(db.name());
        q.setSqlText("SELECT * FROM T_W ORDER BY ID");
        q.setCachedUpdates(true);
        q.setUpdateObject(&u);
        q.open();
        std::optional<PreparedUpdatesScope> prepared;
        if (batch)
            prepared.emplace(db.name());
        const auto apply = [&] {
            if (batch)
                inTransaction(db.name(), [&] { q.applyUpdates(); });
            else
                q.applyUpdates();
        };
        const auto save = [&] {
            q.post();
            apply();
            q.commitUpdates();
        };
        // The rows as the dataset shows them and as the database holds them.
        const auto shown = [&] {
            QStringList out;
            for (int r = 0; r < q.recordCount(); ++r)
                out << q.valueAt(r, q["NAME"]).toString() + "/" + q.valueAt(r, q["MONEY"]).value<Decimal>().toString(2)
                           + "/" + q.valueAt(r, q["NOTE"]).toString();
            return out.join(' ');
        };
        const auto stored = [&] {
            QStringList out;
            auto r = runSql(db.name(), "SELECT NAME, MONEY, NOTE FROM T_W ORDER BY ID");
            while (r.next())
                out << r.value(0).toString() + "/" + Decimal::fromVariant(r.value(1)).toString(2) + "/"
                           + r.value(2).toString();
            return out.join(' ');
        };
        for (int row = 1; row <= 4; ++row) {
            q.setRecNo(row);
            q.edit();
            if (row % 2)
                q["NAME"]->setAsString(QStringLiteral("a%1").arg(row));
            else
                q["MONEY"]->setValue(dec(row == 2 ? "2.50" : "4.50"));
            save();
        }
        const QString afterRun = "a1/1.00/n1 r2/2.50/n2 a3/1.00/n3 r4/4.50/n4";
        QCOMPARE(shown(), afterRun);
        QCOMPARE(stored(), afterRun);
        q.append();
        q["ID"]->setValue(5);
        q["NAME"]->setAsString("new");
        save();
        QCOMPARE(shown(), afterRun + " new/0.00/");
        QCOMPARE(stored(), afterRun + " new/0.00/");

        SecondConnection other(db, QStringLiteral("other"));
        runSql(other.name(), "UPDATE T_W SET MONEY = 7 WHERE ID = 3");
        q.setRecNo(3);
        q.edit();
        q["NAME"]->setAsString("typed");
        q.post();
        QVERIFY(refusedAsChangedByOther(apply));
        QCOMPARE(q.valueAt(2, q["NAME"]), QVariant("typed"));
        QCOMPARE(q.valueAt(2, q["MONEY"]), dec("1.00"));
        QCOMPARE(velmora::test::storedValue(db.name(), "T_W", "ID = ?", {3}, "NAME").toString(), QString("a3"));
        q.setStoredValues(2, {{"MONEY", dec("7.00")}});
        apply();
        q.commitUpdates();
        QCOMPARE(velmora::test::storedValue(db.name(), "T_W", "ID = ?", {3}, "NAME").toString(), QString("typed"));
        QCOMPARE(Decimal::fromVariant(velmora::test::storedValue(db.name(), "T_W", "ID = ?", {3}, "MONEY")).toString(2),
                 QString("7.00"));
        QCOMPARE(shown(), stored());
    }
};

VELMORA_TEST_MAIN(TestApplyInTransaction)
#include "tst_applyintransaction.moc"
