// The default rows of the employee and room field tables, written at a window's
// first use, are written once whichever workstation comes first: another one that
// found the table empty a moment before reads them and opens normally.
#include "TestSupport.h"

#include "EmployeeFieldUnit.h"
#include "KQGlobalUnit.h"
#include "KQQueryUnit.h"
#include "RoomFieldSettings.h"

#include <QSqlQuery>
#include <functional>

using namespace velmora;
using namespace velmora::test;

namespace {

TKQQuery *roomFieldQuery(QObject *owner, const QString &db)
{
    auto *q = new TKQQuery(owner);
    q->setObjectName("QyFieldName");
    q->setDatabaseName(db);
    q->setCachedUpdates(true);
    q->UseTable("SYS_ROOM_FIELD_TABLE", new UpdateSql(q));
    q->setSql({"SELECT  *  FROM  SYS_ROOM_FIELD_TABLE ORDER BY FIELD_ORDER"});
    return q;
}

struct SeedCase {
    const char *name;
    QString table;
    int rows;
    std::function<TKQQuery *(QObject *, const QString &)> make;
    std::function<void(TKQQuery *)> seed;
};

QList<SeedCase> seedCases()
{
    return {
        {"employee field table", "SYS_EMPLOYEE_FIELD_TABLE", int(DefaultEmployeeFieldRows().size()),
         [](QObject *owner, const QString &db) {
             TKQQuery *q = MakeEmployeeFieldQuery(owner);
             q->setDatabaseName(db);
             return q;
         },
         [](TKQQuery *q) { SeedEmployeeFieldTable(q); }},
        {"room field table", "SYS_ROOM_FIELD_TABLE", int(RoomFieldDefaults().size()), roomFieldQuery,
         [](TKQQuery *q) { SeedRoomFieldTable(q); }},
    };
}

int rowCount(const QString &db, const QString &table)
{
    QSqlQuery q = runSql(db, "SELECT COUNT(*) FROM " + table);
    return q.next() ? q.value(0).toInt() : -1;
}

} // namespace

class TestFieldSeeding : public QObject {
    Q_OBJECT

private slots:
    void init() { prompts().clear(); }

    void secondWorkstationFindsTheRows_data()
    {
        addBackendCaseIndexes(seedCases());
    }
    void secondWorkstationFindsTheRows()
    {
        QFETCH(int, index);
        const SeedCase c = seedCases().at(index);
        ScratchDb db(currentBackend());
        createSchema(db.name());
        runSql(db.name(), "DELETE FROM " + c.table);
        SecondConnection other(db, "SecondWorkstation");
        QObject owner;
        TKQQuery *here = c.make(&owner, db.name());
        TKQQuery *there = c.make(&owner, other.name());
        // Both windows open on the empty table at the same moment; this one writes first.
        here->OpenQuery();
        there->OpenQuery();
        QVERIFY(here->isEmpty() && there->isEmpty());
        c.seed(here);
        c.seed(there);
        QCOMPARE(rowCount(db.name(), c.table), c.rows);
        QCOMPARE(here->recordCount(), c.rows);
        QCOMPARE(there->recordCount(), c.rows);
        QVERIFY(!there->isEditing());
        QCOMPARE(prompts().texts(), QStringList());
        // A later first use finds them and writes nothing.
        c.seed(there);
        QCOMPARE(rowCount(db.name(), c.table), c.rows);
    }
};

VELMORA_TEST_MAIN(TestFieldSeeding)
#include "tst_fieldseeding.moc"
