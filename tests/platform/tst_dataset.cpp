#include "TestSupport.h"
#include "DataSource.h"
#include "DatasetTableModel.h"
#include "PgSupport.h"
#include "SqlQuery.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QSqlQuery>
#include <libpq-fe.h>

using namespace velmora;
using namespace velmora::test;

namespace {

QVariant dec(const char *text) { return Decimal::parse(QLatin1String(text))->toVariant(); }

// A small in-memory dataset of n rows: ID 1..n, NAME "r1".., MONEY 0.10 * id.
void fillMemory(Dataset &ds, int n)
{
    ds.defineField("ID", FieldType::Integer);
    ds.defineField("NAME", FieldType::String, 10);
    ds.defineField("MONEY", FieldType::Decimal, 0, 2);
    ds.open();
    for (int i = 1; i <= n; ++i) {
        ds.append();
        ds["id"]->setValue(i);
        ds["name"]->setText(QStringLiteral("r%1").arg(i));
        ds["money"]->setValue((Decimal(i) * *Decimal::parse("0.10")).toVariant());
        ds.post();
    }
    ds.first();
}

// ID, NAME, MONEY and LABEL, calculated as NAME#ID, of a dataset not yet open.
void defineLabelled(Dataset &ds)
{
    ds.defineField("ID", FieldType::Integer);
    ds.defineField("NAME", FieldType::String, 10);
    ds.defineField("MONEY", FieldType::Decimal, 0, 2);
    ds.addCalculatedField("LABEL", FieldType::String, 20);
    ds.setHandler(DatasetEvent::CalcFields, [](Dataset *d) {
        d->fieldByName("LABEL")->setText(d->fieldByName("NAME")->asString() + "#" + d->fieldByName("ID")->asString());
    });
}

// n rows appended: ID 1..n, NAME "n1".., MONEY null.
void appendNamed(Dataset &ds, int n)
{
    for (int i = 1; i <= n; ++i) {
        ds.append();
        ds["ID"]->setValue(i);
        ds["NAME"]->setText(QStringLiteral("n%1").arg(i));
        ds.post();
    }
}

// The same rows in memory or in a fixture table of a backend, read by a query with
// cached updates (so every dataset operation runs against a real result too).
struct Rows {
    std::unique_ptr<ScratchDb> db;
    std::unique_ptr<Dataset> ds;
    Dataset &operator*() { return *ds; }
};

void addWhereRows()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("memory") << QString("memory");
    for (Backend b : backends())
        QTest::newRow(qPrintable(backendName(b))) << backendName(b);
}

Rows makeRows(int n)
{
    QFETCH(QString, where);
    Rows r;
    if (where == "memory") {
        r.ds = std::make_unique<Dataset>();
        fillMemory(*r.ds, n);
        return r;
    }
    const Backend b = where == backendName(Backend::SQLite) ? Backend::SQLite : Backend::PostgreSQL;
    r.db = std::make_unique<ScratchDb>(b);
    const QString db = r.db->name();
    runSql(db, "CREATE TABLE T_ITEM (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(10), MONEY NUMERIC(20,2))");
    for (int i = 1; i <= n; ++i)
        runSql(db, "INSERT INTO T_ITEM VALUES (?, ?, ?)",
               {i, QStringLiteral("r%1").arg(i), (Decimal(i) * *Decimal::parse("0.10")).toVariant()});
    auto q = std::make_unique<SqlQuery>();
    q->setDatabaseName(db);
    q->setSqlText("SELECT * FROM T_ITEM ORDER BY ID");
    q->setCachedUpdates(true);
    auto *u = new UpdateSql(q.get());
    u->setModifySql({"UPDATE T_ITEM SET ID = :ID, NAME = :NAME, MONEY = :MONEY WHERE ID = :OLD_ID"});
    u->setInsertSql({"INSERT INTO T_ITEM (ID, NAME, MONEY) VALUES (:ID, :NAME, :MONEY)"});
    u->setDeleteSql({"DELETE FROM T_ITEM WHERE ID = :OLD_ID"});
    q->setUpdateObject(u);
    q->open();
    r.ds = std::move(q);
    return r;
}

const char *kRoomTable = "CREATE TABLE T_ROOM (ROOM_RECORD_ID VARCHAR(16) NOT NULL, ROOM_ID VARCHAR(10), "
                         "BUILD_AREA NUMERIC(24,4), ROOM_MONEY NUMERIC(20,2), FLOORS INTEGER, RATE FLOAT, "
                         "SELL_DATE %1, NOTE %2, PICTURE %3, CONSTRAINT PK_T_ROOM PRIMARY KEY (ROOM_RECORD_ID))";

void createRoomTable(const QString &db)
{
    const Dialect &d = DbRegistry::dialect(db);
    runSql(db, QString::fromLatin1(kRoomTable).arg(d.typeWord("DATETIME"), d.typeWord("TEXT"), d.typeWord("IMAGE")));
}

void insertRoom(const QString &db, const QString &id, const QString &roomId, const QString &money)
{
    runSql(db, "INSERT INTO T_ROOM (ROOM_RECORD_ID, ROOM_ID, ROOM_MONEY) VALUES (?, ?, ?)",
           {id, roomId, Decimal::parse(money)->toVariant()});
}

UpdateSql *roomUpdate(QObject *parent)
{
    auto *u = new UpdateSql(parent);
    u->setModifySql({"UPDATE T_ROOM SET ROOM_ID = :ROOM_ID, ROOM_MONEY = :ROOM_MONEY",
                     "WHERE ROOM_RECORD_ID = :OLD_ROOM_RECORD_ID AND ROOM_MONEY = :OLD_ROOM_MONEY"});
    u->setInsertSql({"INSERT INTO T_ROOM (ROOM_RECORD_ID, ROOM_ID, ROOM_MONEY)",
                     "VALUES (:ROOM_RECORD_ID, :ROOM_ID, :ROOM_MONEY)"});
    u->setDeleteSql({"DELETE FROM T_ROOM WHERE ROOM_RECORD_ID = :OLD_ROOM_RECORD_ID"});
    return u;
}

// T_ROOM's rows in key order, held as cached updates (with the room statements when
// asked), and the table model a grid's footer reads them through.
struct CachedRoomRows {
    SqlQuery q;
    DataSource src;
    DatasetTableModel model;
    CachedRoomRows(const QString &db, bool withStatements)
    {
        q.setDatabaseName(db);
        q.setCachedUpdates(true);
        if (withStatements)
            q.setUpdateObject(roomUpdate(&q));
        q.setSqlText("SELECT * FROM T_ROOM ORDER BY ROOM_RECORD_ID");
        q.open();
        src.setDataset(&q);
        model.setDataSource(&src);
    }
};

// T_ITEM's three rows (ID 1..3, NAME "r1".., MONEY 0.10), read with cached updates by
// `ds`, whose calculated TAG is what `tag` makes of its row.
void readItems(SqlQuery &ds, const QString &db, std::function<QString(Dataset *)> tag)
{
    runSql(db, "CREATE TABLE T_ITEM (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(10), MONEY NUMERIC(20,2))");
    for (int i = 1; i <= 3; ++i)
        runSql(db, "INSERT INTO T_ITEM VALUES (?, ?, ?)", {i, QStringLiteral("r%1").arg(i), dec("0.10")});
    ds.setDatabaseName(db);
    ds.setSqlText("SELECT * FROM T_ITEM ORDER BY ID");
    ds.addCalculatedField("TAG", FieldType::String, 40);
    ds.setHandler(DatasetEvent::CalcFields, [tag](Dataset *d) { d->fieldByName("TAG")->setText(tag(d)); });
    ds.setCachedUpdates(true);
}

QString scalar(const QString &db, const QString &sql)
{
    QSqlQuery q = runSql(db, sql);
    return q.next() ? q.value(0).toString() : QString();
}

QString roomMoney(const QString &db, const QString &id)
{
    QSqlQuery q = runSql(db, "SELECT ROOM_MONEY FROM T_ROOM WHERE ROOM_RECORD_ID = ?", {id});
    return q.next() ? Decimal::fromVariant(q.value(0)).rounded(2).toString(2) : QString("<none>");
}

} // namespace

Q_DECLARE_METATYPE(velmora::FieldType)

// The status list the lookup tests read: "1" 未售, "2" 已售.
static void fillStatuses(Dataset &statuses)
{
    statuses.defineField("STATUS_ID", FieldType::String, 4);
    statuses.defineField("STATUS", FieldType::String, 20);
    statuses.open();
    for (auto [id, name] : {std::pair{"1", "未售"}, std::pair{"2", "已售"}}) {
        statuses.append();
        statuses["STATUS_ID"]->setText(id);
        statuses["STATUS"]->setText(name);
        statuses.post();
    }
}

// The rooms of T_RM as the register reads them: STATUS looked up in `statuses`,
// ROOM_ADD calculated by the form's handler, which first tells `calculating`.
static void readRooms(SqlQuery &rooms, const QString &db, Dataset &statuses, std::function<void(Dataset *)> calculating)
{
    rooms.setDatabaseName(db);
    rooms.setSqlText("SELECT * FROM T_RM ORDER BY ID");
    rooms.setCachedUpdates(true);
    rooms.addLookupField("STATUS", FieldType::String, 20, &statuses, "STATUS_ID", "STATUS_ID", "STATUS");
    rooms.addCalculatedField("ROOM_ADD", FieldType::String, 40);
    rooms.setHandler(DatasetEvent::CalcFields, [calculating](Dataset *d) {
        calculating(d);
        d->fieldByName("ROOM_ADD")->setText(d->fieldByName("HOUSE")->asString() + d->fieldByName("ID")->asString());
    });
}

class TestDataset : public QObject {
    Q_OBJECT
private slots:
    // States, their signals, and a before-event that refuses.
    void stateMachine_data() { addWhereRows(); }
    void stateMachine()
    {
        Rows rows = makeRows(3);
        Dataset &ds = *rows;
        QSignalSpy spy(&ds, &Dataset::stateChanged);
        QVERIFY(ds.active());

        ds.edit();
        QCOMPARE(ds.state(), DatasetState::Edit);
        ds["NAME"]->setText("changed");
        QVERIFY(ds.modified());
        ds.cancel();
        QCOMPARE(ds["NAME"]->asString(), QString("r1"));
        ds.insert();
        QCOMPARE(ds.state(), DatasetState::Insert);
        QCOMPARE(ds.recordCount(), 4);
        ds.cancel();
        QCOMPARE(ds.recordCount(), 3);
        QCOMPARE(ds.recNo(), 1);
        QCOMPARE(spy.count(), 4);
        QCOMPARE(spy.at(0).at(0).value<DatasetState>(), DatasetState::Edit);
        QCOMPARE(spy.at(3).at(0).value<DatasetState>(), DatasetState::Browse);

        // A refusing before-event leaves everything as it was.
        int afterEdits = 0;
        ds.setHandler(DatasetEvent::BeforeEdit, [](Dataset *) { throw AbortError(); });
        ds.setHandler(DatasetEvent::AfterEdit, [&](Dataset *) { ++afterEdits; });
        ds.setHandler(DatasetEvent::BeforeInsert, [](Dataset *) { throw AbortError(); });
        spy.clear();
        QVERIFY_THROWS_EXCEPTION(AbortError, ds.edit());
        QVERIFY_THROWS_EXCEPTION(AbortError, ds.append());
        QCOMPARE(ds.state(), DatasetState::Browse);
        QCOMPARE(ds.recordCount(), 3);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(afterEdits, 0);
        ds.setHandler(DatasetEvent::BeforeEdit, {});
        ds.setHandler(DatasetEvent::BeforeInsert, {});

        // A refused post keeps the record open with what was typed.
        ds.setHandler(DatasetEvent::BeforePost, [](Dataset *) { throw AbortError(); });
        ds.edit();
        ds["NAME"]->setText("typed");
        QVERIFY_THROWS_EXCEPTION(AbortError, ds.post());
        QCOMPARE(ds.state(), DatasetState::Edit);
        QCOMPARE(ds["NAME"]->asString(), QString("typed"));
        ds.setHandler(DatasetEvent::BeforePost, {});
        ds.post();
        QCOMPARE(ds["name"]->asString(), QString("typed"));

        // New-record values, and moving away from an open record posts it.
        ds.setHandler(DatasetEvent::NewRecord, [](Dataset *d) { d->fieldByName("NAME")->setText("new"); });
        ds.append();
        QVERIFY(!ds.modified());
        ds["ID"]->setValue(9);
        ds.first();
        QCOMPARE(ds.state(), DatasetState::Browse);
        QCOMPARE(ds.recordCount(), 4);
        ds.last();
        QCOMPARE(ds["NAME"]->asString(), QString("new"));
        if (rows.db) {
            // What was posted into the cache reaches the table and reads back.
            ds.applyUpdates();
            ds.close();
            ds.open();
            QCOMPARE(ds.recordCount(), 4);
            QCOMPARE(ds["NAME"]->asString(), QString("typed"));
            ds.last();
            QCOMPARE(ds["ID"]->asInteger(), 9);
        }

        ds.close();
        QCOMPARE(ds.state(), DatasetState::Inactive);
        QVERIFY_THROWS_EXCEPTION(DatasetError, ds.next());
        QVERIFY_THROWS_EXCEPTION(DatasetError, ds.fieldByName("NOPE"));
    }

    // Begin and end flags as the navigation buttons read them.
    void cursorFlags_data() { addWhereRows(); }
    void cursorFlags()
    {
        Rows rows = makeRows(3);
        Dataset &ds = *rows;
        QVERIFY(ds.bof());
        QVERIFY(!ds.eof());
        ds.next();
        QVERIFY(!ds.bof());
        ds.prior(); // onto the first row: not yet at the beginning
        QCOMPARE(ds.recNo(), 1);
        QVERIFY(!ds.bof());
        ds.prior(); // prior on the first row sets it
        QVERIFY(ds.bof());
        QCOMPARE(ds.recNo(), 1);
        ds.last();
        QVERIFY(ds.eof());
        QCOMPARE(ds.recNo(), 3);
        ds.prior();
        QVERIFY(!ds.eof());
        ds.next();
        QVERIFY(!ds.eof());
        ds.next();
        QVERIFY(ds.eof());
        QCOMPARE(ds.recNo(), 3);
        QCOMPARE(ds.moveBy(-5), -2);
        QVERIFY(ds.bof());
        QCOMPARE(ds.moveBy(1), 1);
        ds.setRecNo(3);
        QCOMPARE(ds["ID"]->asInteger(), 3);

        Dataset empty;
        empty.defineField("ID", FieldType::Integer);
        empty.open();
        QVERIFY(empty.bof() && empty.eof() && empty.isEmpty());
        QCOMPARE(empty.recNo(), 0);
        empty.next();
        QVERIFY(empty.eof());
    }

    // Bookmarks survive inserts and deletes of other rows; locate; nested control locks.
    void bookmarksLocateAndControls_data() { addWhereRows(); }
    void bookmarksLocateAndControls()
    {
        Rows rows = makeRows(5);
        Dataset &ds = *rows;
        ds.setRecNo(3);
        const Bookmark b3 = ds.bookmark();
        ds.first();
        ds.insert();
        ds["ID"]->setValue(0);
        ds.post();
        ds.setRecNo(2); // ID 1
        ds.deleteRecord();
        QVERIFY(ds.gotoBookmark(b3));
        QCOMPARE(ds["ID"]->asInteger(), 3);
        QCOMPARE(ds.recNo(), 3);
        ds.deleteRecord();
        QVERIFY(!ds.bookmarkValid(b3));
        QVERIFY(!ds.gotoBookmark(b3));

        QVERIFY(ds.locate("name", QVariant("R5"), Dataset::CaseInsensitive));
        QCOMPARE(ds["ID"]->asInteger(), 5);
        QVERIFY(!ds.locate("NAME", QVariant("R5")));
        QVERIFY(ds.locate("ID;MONEY", {2, "0.2"}));
        QCOMPARE(ds.recNo(), 2);
        QVERIFY(ds.locate("MONEY", QVariant::fromValue(*Decimal::parse("0.40"))));
        QCOMPARE(ds["NAME"]->asString(), QString("r4"));
        QVERIFY(!ds.locate("ID", QVariant("x")));
        QCOMPARE(ds.lookup("ID", {5}, "NAME").toString(), QString("r5"));
        QCOMPARE(ds["NAME"]->asString(), QString("r4")); // lookup does not move

        DataSource src;
        src.setDataset(&ds);
        QSignalSpy data(&src, &DataSource::dataChanged);
        ds.disableControls();
        ds.disableControls();
        ds.first();
        ds.next();
        ds.enableControls();
        QVERIFY(ds.controlsDisabled());
        QCOMPARE(data.count(), 0);
        ds.enableControls();
        QVERIFY(!ds.controlsDisabled());
        QVERIFY(data.count() >= 1);
        ds.enableControls(); // one too many does no harm
        QVERIFY(!ds.controlsDisabled());
    }

    // Decimals read back exactly, whatever form the server sends them in: signs, fewer
    // places than the scale, mantissas beyond 64 bits, and as an expression (no scale of its own).
    void decimalTexts_data() { addBackendRows(); }
    void decimalTexts()
    {
        ScratchDb db(currentBackend());
        runSql(db.name(), "CREATE TABLE T_NUM (ID INTEGER NOT NULL PRIMARY KEY, V NUMERIC(38,4))");
        QStringList values{"-12.5", "0.0001", "-0.0001", "99999999999.9999", "7"};
        if (currentBackend() == Backend::PostgreSQL) // SQLite keeps these as binary floats
            values << "12345678901234567890.1234" << "-999999999999999999.9999" << "99999999999999.9999";
        for (int i = 0; i < values.size(); ++i)
            runSql(db.name(), "INSERT INTO T_NUM (ID, V) VALUES (?, ?)", {i, Decimal::parse(values[i])->toVariant()});
        SqlQuery q;
        q.setDatabaseName(db.name());
        q.setSqlText("SELECT V, V * 1 AS W FROM T_NUM ORDER BY ID");
        q.open();
        QCOMPARE(q.recordCount(), int(values.size()));
        for (const QString &v : values) {
            const Decimal want = *Decimal::parse(v);
            QCOMPARE(q.fieldByName("V")->asDecimal().toString(4), want.toString(4));
            QCOMPARE(q.fieldByName("V")->value().value<Decimal>().toString(4), want.toString(4));
            QCOMPARE(q.fieldByName("V")->asString(), want.normalized().toString());
            QCOMPARE(q.fieldByName("W")->asString(), want.normalized().toString());
            q.next();
        }
    }

    // The same statement read again after its rows changed (a read makes room for what
    // the last one held): more rows with longer texts and wider numbers, then fewer,
    // then none, each read back as stored, by a fresh dataset and by the same one.
    void reopenAfterRowsChanged_data() { addBackendRows(); }
    void reopenAfterRowsChanged()
    {
        ScratchDb db(currentBackend());
        runSql(db.name(), "CREATE TABLE T_GROW (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(400), N BIGINT)");
        const QString select = QStringLiteral("SELECT ID, NAME, N FROM T_GROW ORDER BY ID");
        const auto nameOf = [](int i, int width) { return QStringLiteral("客户%1").arg(i, width, 10, QLatin1Char('0')); };
        struct Round {
            int rows, width;
            qint64 big;
        };
        SqlQuery kept;
        kept.setDatabaseName(db.name());
        kept.setSqlText(select);
        for (const Round &round : {Round{300, 4, 1}, Round{9000, 300, qint64(1) << 40}, Round{20, 2, 3}, Round{0, 1, 1}}) {
            runSql(db.name(), "DELETE FROM T_GROW");
            inTransaction(db.name(), [&] {
                for (int i = 0; i < round.rows; ++i)
                    runSql(db.name(), "INSERT INTO T_GROW VALUES (?, ?, ?)", {i, nameOf(i, round.width), round.big * i});
            });
            SqlQuery fresh;
            fresh.setDatabaseName(db.name());
            fresh.setSqlText(select);
            kept.close();
            for (SqlQuery *q : {&fresh, &kept}) {
                q->open();
                QCOMPARE(q->recordCount(), round.rows);
                for (int i = 0; !q->eof(); q->next(), ++i) {
                    QCOMPARE(q->fieldByName("NAME")->asString(), nameOf(i, round.width));
                    QCOMPARE(q->fieldByName("N")->value().toLongLong(), round.big * i);
                }
            }
        }
    }

    // A statement read again after its table was made again with other columns (another
    // type in one place, one more column) reads what the table holds now.
    void reopenAfterColumnsChanged_data() { addBackendRows(); }
    void reopenAfterColumnsChanged()
    {
        ScratchDb db(currentBackend());
        SqlQuery q;
        q.setDatabaseName(db.name());
        q.setSqlText("SELECT * FROM T_SHAPE ORDER BY ID");
        struct Shape {
            const char *columns;
            int rows;
        };
        for (const Shape &shape : {Shape{"V VARCHAR(50)", 500}, Shape{"V NUMERIC(20,2)", 700},
                                   Shape{"V VARCHAR(50), W DATE", 10}, Shape{"V BIGINT", 3}}) {
            runSql(db.name(), "DROP TABLE IF EXISTS T_SHAPE");
            runSql(db.name(), QStringLiteral("CREATE TABLE T_SHAPE (ID INTEGER NOT NULL PRIMARY KEY, %1)").arg(shape.columns));
            const bool text = QByteArray(shape.columns).contains("VARCHAR"), date = QByteArray(shape.columns).contains("DATE");
            const bool decimal = QByteArray(shape.columns).contains("NUMERIC");
            const auto valueOf = [&](int i) -> QVariant {
                if (text)
                    return QStringLiteral("客户%1").arg(i % 7);
                return decimal ? dec(qPrintable(QStringLiteral("%1.25").arg(i))) : QVariant(qlonglong(i) << 33);
            };
            inTransaction(db.name(), [&] {
                for (int i = 0; i < shape.rows; ++i)
                    runSql(db.name(), date ? "INSERT INTO T_SHAPE VALUES (?, ?, ?)" : "INSERT INTO T_SHAPE VALUES (?, ?)",
                           date ? QVariantList{i, valueOf(i), QDate(2026, 1, 1).addDays(i)} : QVariantList{i, valueOf(i)});
            });
            q.close();
            q.open();
            QCOMPARE(q.recordCount(), shape.rows);
            QCOMPARE(q.fieldCount(), date ? 3 : 2);
            for (int i = 0; i < shape.rows; ++i) {
                QCOMPARE(q["V"]->valueAt(i), q["V"]->convert(valueOf(i)));
                if (date)
                    QCOMPARE(q["W"]->valueAt(i), QVariant(QDate(2026, 1, 1).addDays(i)));
            }
        }
    }

    // Types from the declared column types, exact decimals, dates, names in any case.
    void fieldTypes_data() { addBackendRows(); }
    void fieldTypes()
    {
        ScratchDb db(currentBackend());
        createRoomTable(db.name());
        runSql(db.name(), "INSERT INTO T_ROOM (ROOM_RECORD_ID, ROOM_ID, BUILD_AREA, ROOM_MONEY, FLOORS, RATE, SELL_DATE, NOTE) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
               {"R1", "101", Decimal::parse("88.1234")->toVariant(), Decimal::parse("123456789012.10")->toVariant(), 7,
                0.5, QDateTime(QDate(2026, 12, 21), QTime(0, 0)), "memo"});
        runSql(db.name(), "INSERT INTO T_ROOM (ROOM_RECORD_ID, SELL_DATE) VALUES (?, ?)",
               {"R2", QDateTime(QDate(2026, 12, 21), QTime(9, 5, 7))});
        SqlQuery q;
        q.setDatabaseName(db.name());
        q.setSqlText("SELECT T_ROOM.*, ROOM_MONEY * 2 AS DOUBLED FROM T_ROOM ORDER BY ROOM_RECORD_ID");
        q.open();
        QCOMPARE(q.recordCount(), 2);
        QCOMPARE(q.fieldByName("room_id")->dataType(), FieldType::String);
        QCOMPARE(q.fieldByName("Room_Id")->fieldName(), QString("ROOM_ID"));
        QCOMPARE(q.fieldByName("ROOM_ID")->size(), 10);
        Field *money = q.fieldByName("ROOM_MONEY");
        QCOMPARE(money->dataType(), FieldType::Decimal);
        QCOMPARE(money->scale(), 2);
        QCOMPARE(money->asDecimal(), *Decimal::parse("123456789012.10"));
        QCOMPARE(q.fieldByName("BUILD_AREA")->asDecimal(), *Decimal::parse("88.1234"));
        QCOMPARE(q.fieldByName("FLOORS")->dataType(), FieldType::Integer);
        QCOMPARE(q.fieldByName("FLOORS")->asInteger(), 7);
        QCOMPARE(q.fieldByName("RATE")->dataType(), FieldType::Float);
        QCOMPARE(q.fieldByName("SELL_DATE")->dataType(), FieldType::DateTime);
        QCOMPARE(q.fieldByName("SELL_DATE")->asString(), QString("2026-12-21"));
        QCOMPARE(q.fieldByName("NOTE")->dataType(), FieldType::Memo);
        QCOMPARE(q.fieldByName("PICTURE")->dataType(), FieldType::Blob);
        QVERIFY(q.fieldByName("PICTURE")->isNull());
        QCOMPARE(q.fieldByName("DOUBLED")->asDecimal(), *Decimal::parse("246913578024.2"));
        q.next();
        QCOMPARE(q.fieldByName("SELL_DATE")->asString(), QString("2026-12-21 09:05:07"));
        QVERIFY(q.fieldByName("ROOM_MONEY")->isNull());
        QCOMPARE(q.fieldByName("ROOM_MONEY")->asString(), QString());

        // Text that does not convert.
        q.edit();
        try {
            q.fieldByName("SELL_DATE")->setText("2026-13-45");
            QFAIL("bad date accepted");
        } catch (const ConvertError &e) {
            // In the date's form but no such day: told apart from text in another form.
            QVERIFY(e.message().contains("is not an existing date"));
        }
        try {
            q.fieldByName("SELL_DATE")->setText("45/13");
            QFAIL("bad date accepted");
        } catch (const ConvertError &e) {
            QVERIFY(e.message().contains("is not a valid date"));
        }
        QVERIFY_THROWS_EXCEPTION(ConvertError, q.fieldByName("ROOM_MONEY")->setText("12,5x"));
        QVERIFY_THROWS_EXCEPTION(ConvertError, q.fieldByName("FLOORS")->setText("seven"));
        q.fieldByName("SELL_DATE")->setText("2026/1/2");
        QCOMPARE(q.fieldByName("SELL_DATE")->asString(), QString("2026-01-02"));
        q.cancel();
    }

    // A text wider than its column in bytes is refused, a Chinese character counting two.
    void textOverByteWidth_data() { addBackendRows(); }
    void textOverByteWidth()
    {
        ScratchDb db(currentBackend());
        createRoomTable(db.name());
        insertRoom(db.name(), "R1", "101", "1.00");
        SqlQuery q;
        q.setDatabaseName(db.name());
        q.setSqlText("SELECT * FROM T_ROOM");
        q.setCachedUpdates(true);
        q.setUpdateObject(roomUpdate(&q));
        q.open();
        q.edit();
        q["ROOM_ID"]->setText("一二三四五六"); // 12 bytes in a 10-byte column
        try {
            q.post();
            QFAIL("too long a text was posted");
        } catch (const DbError &e) {
            QCOMPARE(e.kind(), DbError::Kind::DataTooLong);
            QCOMPARE(e.message(), QString("数据太大,不能保存数据"));
        }
        QCOMPARE(q.state(), DatasetState::Edit);
        q["ROOM_ID"]->setText("一二三四五"); // exactly 10
        q.post();
        q.applyUpdates();
        QCOMPARE(scalar(db.name(), "SELECT ROOM_ID FROM T_ROOM"), QString("一二三四五"));
        q.edit();
        q["ROOM_ID"]->setText("abcdefghijk");
        QVERIFY_THROWS_EXCEPTION(DbError, q.post());
        q.cancel();
    }

    // Applying cached updates: one row changed; none changed because another
    // workstation changed it first; a failing statement. Nothing is half written.
    void applyUpdates_data() { addBackendRows(); }
    void applyUpdates()
    {
        ScratchDb db(currentBackend());
        const QString n = db.name();
        createRoomTable(n);
        insertRoom(n, "R1", "101", "10.00");
        insertRoom(n, "R2", "102", "20.00");
        SqlQuery q;
        q.setDatabaseName(n);
        q.setSqlText("SELECT * FROM T_ROOM ORDER BY ROOM_RECORD_ID");
        q.setCachedUpdates(true);
        q.setUpdateObject(roomUpdate(&q));
        q.open();

        // One row changed.
        q.edit();
        q["ROOM_MONEY"]->setText("11.50");
        q.post();
        QVERIFY(q.updatesPending());
        QCOMPARE(q.updateStatus(), UpdateStatus::Modified);
        QCOMPARE(q["ROOM_MONEY"]->oldValue().value<Decimal>(), *Decimal::parse("10"));
        QCOMPARE(roomMoney(n, "R1"), QString("10.00")); // cache only until applied
        q.applyUpdates();
        QVERIFY(!q.updatesPending());
        QCOMPARE(roomMoney(n, "R1"), QString("11.50"));

        // None changed: a second connection changed the row first.
        DbRegistry::open("SECOND", db.conn());
        runSql("SECOND", "UPDATE T_ROOM SET ROOM_MONEY = ? WHERE ROOM_RECORD_ID = ?", {"99.00", "R2"});
        q.next();
        q.edit();
        q["ROOM_MONEY"]->setText("21.00");
        q.post();
        try {
            q.applyUpdates();
            QFAIL("a row changed by another user was overwritten");
        } catch (const DbError &e) {
            QCOMPARE(e.kind(), DbError::Kind::ChangedByOther);
        }
        QCOMPARE(roomMoney(n, "R2"), QString("99.00"));
        QVERIFY(q.updatesPending());
        QCOMPARE(q["ROOM_MONEY"]->asString(), QString("21"));
        q.cancelUpdates();
        QCOMPARE(q["ROOM_MONEY"]->asDecimal(), *Decimal::parse("20"));
        QVERIFY(!q.updatesPending());
        DbRegistry::close("SECOND");

        // A failing statement in the middle: the earlier row is rolled back too.
        q.refresh();
        q.first();
        q.edit();
        q["ROOM_ID"]->setText("A");
        q.post();
        q.append();
        q["ROOM_RECORD_ID"]->setText("R2"); // duplicate key
        q.post();
        QCOMPARE(q.recordCount(), 3);
        QVERIFY_THROWS_EXCEPTION(DbError, q.applyUpdates());
        QCOMPARE(scalar(n, "SELECT ROOM_ID FROM T_ROOM WHERE ROOM_RECORD_ID = 'R1'"), QString("101"));
        QCOMPARE(scalar(n, "SELECT COUNT(*) FROM T_ROOM"), QString("2"));
        QVERIFY(q.updatesPending());
        q["ROOM_RECORD_ID"]->dataset()->edit();
        q["ROOM_RECORD_ID"]->setText("R3");
        q.post();
        q.applyUpdates();
        QCOMPARE(scalar(n, "SELECT COUNT(*) FROM T_ROOM"), QString("3"));
        QCOMPARE(scalar(n, "SELECT ROOM_ID FROM T_ROOM WHERE ROOM_RECORD_ID = 'R1'"), QString("A"));

        // Deletes, and an insert deleted again before applying writes nothing.
        q.first();
        q.deleteRecord();
        q.append();
        q["ROOM_RECORD_ID"]->setText("R9");
        q.post();
        q.deleteRecord();
        QCOMPARE(q.recordCount(), 2);
        q.applyUpdates();
        QCOMPARE(scalar(n, "SELECT COUNT(*) FROM T_ROOM"), QString("2"));
        QCOMPARE(scalar(n, "SELECT COUNT(*) FROM T_ROOM WHERE ROOM_RECORD_ID IN ('R1', 'R9')"), QString("0"));

        // Inside the caller's transaction the apply is part of it.
        q.first();
        q.edit();
        q["ROOM_ID"]->setText("T");
        q.post();
        beginTransaction(n);
        q.applyUpdates();
        QVERIFY(transactionActive(n));
        rollbackTransaction(n);
        QVERIFY(scalar(n, "SELECT COUNT(*) FROM T_ROOM WHERE ROOM_ID = 'T'") == "0");
        q.refresh();

        // Without cached updates a post is written at once.
        q.close();
        q.setCachedUpdates(false);
        q.open();
        q.first();
        q.edit();
        q["ROOM_MONEY"]->setText("5");
        q.post();
        QCOMPARE(roomMoney(n, q["ROOM_RECORD_ID"]->asString()), QString("5.00"));
    }

    // A row as read: a write of what a cell holds (a text, also of Chinese characters; an
    // amount, also one that rounds to it) leaves the field unchanged, any other write
    // changes it; the save's stale check binds the texts and amounts as read, so it
    // finds the row.
    void writesOfHeldValues_data() { addBackendRows(); }
    void writesOfHeldValues()
    {
        ScratchDb db(currentBackend());
        const QString n = db.name();
        createRoomTable(n);
        insertRoom(n, "R1", "一〇一室", "10.00");
        SqlQuery q;
        q.setDatabaseName(n);
        q.setSqlText("SELECT * FROM T_ROOM ORDER BY ROOM_RECORD_ID");
        q.setCachedUpdates(true);
        auto *update = new UpdateSql(&q);
        update->setModifySql({"UPDATE T_ROOM SET ROOM_ID = :ROOM_ID, ROOM_MONEY = :ROOM_MONEY",
                              "WHERE ROOM_RECORD_ID = :OLD_ROOM_RECORD_ID AND ROOM_ID = :OLD_ROOM_ID",
                              "AND ROOM_MONEY = :OLD_ROOM_MONEY"});
        q.setUpdateObject(update);
        q.open();
        const struct {
            const char *field, *text;
            bool changed;
        } writes[] = {{"ROOM_ID", "一〇一室", false}, {"ROOM_ID", "一〇二室", true}, {"ROOM_ID", "一〇一", true},
                      {"ROOM_ID", "101", true},       {"ROOM_MONEY", "10", false},  {"ROOM_MONEY", "10.001", false},
                      {"ROOM_MONEY", "10.01", true},  {"ROOM_MONEY", "-10", true}};
        for (const auto &w : writes) {
            q.edit();
            q[w.field]->setText(QString::fromUtf8(w.text));
            QVERIFY2(q.changedSinceRead(q[w.field]) == w.changed, w.text);
            q.cancel();
        }
        // The money changed, the room's id written as it was: the row is found and saved.
        q.edit();
        q["ROOM_ID"]->setText(QStringLiteral("一〇一室"));
        q["ROOM_MONEY"]->setText("12.50");
        q.post();
        q.applyUpdates();
        QCOMPARE(roomMoney(n, "R1"), QString("12.50"));
        QCOMPARE(scalar(n, "SELECT ROOM_ID FROM T_ROOM WHERE ROOM_RECORD_ID = 'R1'"), QStringLiteral("一〇一室"));
        // Saved again from what the cache now holds as read.
        q.edit();
        q["ROOM_MONEY"]->setText("13");
        q.post();
        q.applyUpdates();
        QCOMPARE(roomMoney(n, "R1"), QString("13.00"));
    }

    // Pending rows are applied once each, in row order, whatever order they were saved
    // in, also after a row was inserted between others.
    void applyInRowOrder()
    {
        struct Recording : Dataset {
            QList<qlonglong> applied;
            void applyRow(UpdateKind) override { applied << fieldByName("ID")->asInteger(); }
        } ds;
        fillMemory(ds, 4);
        ds.setCachedUpdates(true);
        const auto save = [&](int recNo, const char *name) {
            ds.setRecNo(recNo);
            ds.edit();
            ds["NAME"]->setText(QString::fromLatin1(name));
            ds.post();
        };
        save(3, "c");
        save(1, "a");
        save(3, "c2");
        ds.applyUpdates();
        QCOMPARE(ds.applied, (QList<qlonglong>{1, 3}));
        QVERIFY(!ds.updatesPending());

        ds.applied.clear();
        save(4, "d");
        ds.setRecNo(2);
        ds.insert(); // before the second row
        ds["ID"]->setValue(9);
        ds.post();
        save(1, "a2");
        ds.applyUpdates();
        QCOMPARE(ds.applied, (QList<qlonglong>{1, 9, 4}));
        QVERIFY(!ds.updatesPending());
    }

    // What one apply writes after a run of cached edits of four rows (ID 1..4), told as
    // steps: "e3" edits the third row, "a9" appends a row of ID 9, "i2:9" inserts one
    // of ID 9 before the second row, "d2" deletes the second row, "r2" reverts its
    // pending change, "x3" makes the next apply fail once at the row of ID 3 (the apply
    // is run again). Each row applied is told as its kind and ID, in row order; a row
    // inserted and then deleted or reverted is written by none.
    void pendingRowsApplied_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("applied");
        QTest::newRow("inserted then deleted, alone") << "a9 d5" << QStringList{};
        QTest::newRow("inserted between then deleted, alone") << "i2:9 d2" << QStringList{};
        QTest::newRow("inserted then deleted, beside an edit") << "e2 a9 d5" << QStringList{"M2"};
        QTest::newRow("inserted then reverted, alone") << "a9 r5" << QStringList{};
        QTest::newRow("an edit reverted beside an insert") << "e2 a9 r2" << QStringList{"I9"};
        QTest::newRow("edits, a delete and appends") << "e3 a9 e1 d2 a8" << QStringList{"M1", "D2", "M3", "I9", "I8"};
        QTest::newRow("an insert between and an edit after it") << "e4 i2:9 e1" << QStringList{"M1", "I9", "M4"};
        QTest::newRow("the same row edited twice") << "e3 e1 e3" << QStringList{"M1", "M3"};
        QTest::newRow("a failed apply run again") << "x3 e3 e1 a9" << QStringList{"M1", "M3", "I9"};
    }
    void pendingRowsApplied()
    {
        QFETCH(QString, steps);
        QFETCH(QStringList, applied);
        struct Recording : Dataset {
            QStringList applied;
            qlonglong failAt = -1;
            void applyRow(UpdateKind kind) override
            {
                const qlonglong id = fieldByName("ID")->asInteger();
                if (id == failAt) {
                    failAt = -1;
                    throw DbError(QStringLiteral("refused"), {}, {});
                }
                applied << QString(QChar("MID"[int(kind)])) + QString::number(id);
            }
        } ds;
        fillMemory(ds, 4);
        ds.setCachedUpdates(true);
        bool failOnce = false;
        for (const QString &step : steps.split(u' ')) {
            const char op = step.at(0).toLatin1();
            const QStringList args = step.mid(1).split(u':');
            if (op == 'x') {
                ds.failAt = args[0].toInt();
                failOnce = true;
                continue;
            }
            if (op != 'a')
                ds.setRecNo(args[0].toInt());
            switch (op) {
            case 'e':
                ds.edit();
                ds["NAME"]->setText(QStringLiteral("edit"));
                ds.post();
                break;
            case 'a':
            case 'i':
                if (op == 'a')
                    ds.append();
                else
                    ds.insert();
                ds["ID"]->setValue(args.last().toInt());
                ds.post();
                break;
            case 'd':
                ds.deleteRecord();
                break;
            case 'r':
                ds.revertRecord();
                break;
            }
        }
        if (failOnce) {
            QVERIFY_THROWS_EXCEPTION(DbError, ds.applyUpdates());
            QVERIFY(ds.updatesPending());
            ds.applied.clear();
        }
        ds.applyUpdates();
        QCOMPARE(ds.applied, applied);
        QVERIFY(!ds.updatesPending());
    }

    // The update-error handler decides: back into edit with what was typed, or skip.
    void updateErrorReEdit_data() { addBackendRows(); }
    void updateErrorReEdit()
    {
        ScratchDb db(currentBackend());
        const QString n = db.name();
        createRoomTable(n);
        insertRoom(n, "R1", "101", "10.00");
        insertRoom(n, "R2", "102", "20.00");
        SqlQuery q;
        q.setDatabaseName(n);
        q.setSqlText("SELECT * FROM T_ROOM ORDER BY ROOM_RECORD_ID");
        q.setCachedUpdates(true);
        q.setUpdateObject(roomUpdate(&q));
        q.open();
        runSql(n, "UPDATE T_ROOM SET ROOM_MONEY = 30 WHERE ROOM_RECORD_ID = 'R2'");

        UpdateKind seenKind = UpdateKind::Insert;
        q.setUpdateErrorHandler([&](Dataset *ds, const DbError &e, UpdateKind kind, UpdateAction &) {
            seenKind = kind;
            QCOMPARE(e.kind(), DbError::Kind::ChangedByOther);
            ds->edit();
        });
        q.last();
        q.edit();
        q["ROOM_ID"]->setText("B");
        q.post();
        q.first();
        QVERIFY_THROWS_EXCEPTION(DbError, q.applyUpdates());
        QCOMPARE(seenKind, UpdateKind::Modify);
        QCOMPARE(q.state(), DatasetState::Edit);
        QCOMPARE(q.recNo(), 2); // the failed row
        QCOMPARE(q["ROOM_ID"]->asString(), QString("B"));
        QCOMPARE(scalar(n, "SELECT ROOM_ID FROM T_ROOM WHERE ROOM_RECORD_ID = 'R2'"), QString("102"));
        q.cancel();

        // Skip leaves the row pending and applies the others.
        q.setUpdateErrorHandler([](Dataset *, const DbError &, UpdateKind, UpdateAction &a) { a = UpdateAction::Skip; });
        q.first();
        q.edit();
        q["ROOM_ID"]->setText("A");
        q.post();
        q.applyUpdates();
        QCOMPARE(scalar(n, "SELECT ROOM_ID FROM T_ROOM WHERE ROOM_RECORD_ID = 'R1'"), QString("A"));
        QVERIFY(q.updatesPending());
        QCOMPARE(q.updateStatusAt(1), UpdateStatus::Modified);
        // A failing statement skipped: the rows after it still go through.
        q.cancelUpdates();
        q.append();
        q["ROOM_RECORD_ID"]->setText("R1"); // duplicate key
        q.post();
        q.append();
        q["ROOM_RECORD_ID"]->setText("R7");
        q.post();
        q.applyUpdates();
        QCOMPARE(scalar(n, "SELECT COUNT(*) FROM T_ROOM WHERE ROOM_RECORD_ID = 'R7'"), QString("1"));
        QCOMPARE(q.updateStatusAt(q.recordCount() - 2), UpdateStatus::Inserted);
        QCOMPARE(q.updateStatusAt(q.recordCount() - 1), UpdateStatus::Unmodified);
        // Abort: a silent abort reaches the caller.
        q.setUpdateErrorHandler([](Dataset *, const DbError &, UpdateKind, UpdateAction &a) { a = UpdateAction::Abort; });
        QVERIFY_THROWS_EXCEPTION(AbortError, q.applyUpdates());
    }

    // Footer sums from the cache, exact, without moving the cursor.
    void footerSumOfTenths_data() { addBackendRows(); }
    void footerSumOfTenths()
    {
        ScratchDb db(currentBackend());
        const QString n = db.name();
        createRoomTable(n);
        inTransaction(n, [&] {
            for (int i = 0; i < 1000; ++i)
                insertRoom(n, QStringLiteral("R%1").arg(i, 4, 10, QLatin1Char('0')), "x", "0.10");
        });
        SqlQuery q;
        q.setDatabaseName(n);
        q.setSqlText("SELECT * FROM T_ROOM ORDER BY ROOM_RECORD_ID");
        q.open();
        q.setRecNo(500);
        DataSource src;
        src.setDataset(&q);
        DatasetTableModel model;
        model.setDataSource(&src);
        QSignalSpy scrolls(&q, &Dataset::scrolled);
        double binary = 0;
        for (int i = 0; i < 1000; ++i)
            binary += 0.10;
        QVERIFY(binary != 100.0); // what a double sum would show
        QCOMPARE(model.sum("ROOM_MONEY"), Decimal(100));
        QCOMPARE(model.sum("ROOM_MONEY").rounded(2).toString(2), QString("100.00"));
        QCOMPARE(model.count(), 1000);
        QCOMPARE(q.recNo(), 500);
        QCOMPARE(scrolls.count(), 0);
    }

    // Scroll events and scrolled(): none while nothing listens, each move once something
    // does (connected after the dataset was walked), none again once the handler is cleared.
    void scrollListenersAddedLater()
    {
        Dataset ds;
        fillMemory(ds, 5);
        while (!ds.eof())
            ds.next();
        int afterScrolls = 0, scrolls = 0;
        ds.setHandler(DatasetEvent::AfterScroll, [&](Dataset *) { ++afterScrolls; });
        QObject::connect(&ds, &Dataset::scrolled, &ds, [&] { ++scrolls; });
        ds.first();
        ds.next();
        ds.next();
        ds.moveBy(-1);
        ds.last();
        ds.next(); // past the end: nothing
        QCOMPARE(scrolls, 5);
        QCOMPARE(afterScrolls, 5);
        QCOMPARE(ds.recNo(), 5);
        ds.setHandler(DatasetEvent::AfterScroll, {});
        ds.first();
        QCOMPARE(afterScrolls, 5);
        QCOMPARE(scrolls, 6);
    }

    // Writes while the controls are disabled (an edit posted, left open, or cancelled
    // before they are enabled): once enabled, the grid's rows and footers and the bound
    // controls are told, and they read the row as it then is, its calculated value too.
    void writesWhileControlsDisabled_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("shown");
        QTest::newRow("posted") << "post" << "new#2";
        QTest::newRow("left open") << "open" << "new#2";
        QTest::newRow("cancelled") << "cancel" << "n2#2";
    }
    void writesWhileControlsDisabled()
    {
        QFETCH(QString, end);
        QFETCH(QString, shown);
        Dataset ds;
        defineLabelled(ds);
        DataSource src;
        src.setDataset(&ds);
        DatasetTableModel model;
        model.setDataSource(&src);
        ds.open();
        appendNamed(ds, 3);
        QSignalSpy rows(&model, &QAbstractItemModel::dataChanged), footers(&model, &DatasetTableModel::footersChanged),
            controls(&src, &DataSource::dataChanged);
        ds.setRecNo(2);
        rows.clear();
        footers.clear();
        controls.clear();
        ds.disableControls();
        ds.edit();
        ds["NAME"]->setText("new");
        if (end == "post")
            ds.post();
        else if (end == "cancel")
            ds.cancel();
        ds.enableControls();
        const auto told = [&](int row) {
            return std::any_of(rows.begin(), rows.end(), [&](const QList<QVariant> &a) {
                return a[0].toModelIndex().row() <= row && a[1].toModelIndex().row() >= row;
            });
        };
        QVERIFY(told(1));
        QVERIFY(!footers.isEmpty());
        QVERIFY(!controls.isEmpty());
        QCOMPARE(model.index(1, 3).data().toString(), shown);
        QCOMPARE(ds["LABEL"]->asString(), shown);
    }

    // The model stays consistent through every change and follows the cursor both ways.
    void tableModel()
    {
        Dataset ds;
        defineLabelled(ds);
        DataSource src;
        src.setDataset(&ds);
        DatasetTableModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setDataSource(&src);
        QItemSelectionModel sel(&model);
        model.setSelectionModel(&sel);
        ds.open();
        appendNamed(ds, 4);
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.columnCount(), 4);
        QCOMPARE(model.index(1, 3).data().toString(), QString("n2#2"));
        // The roles a delegate asks together, and the text a layout measures, are
        // answered as they are one by one (the money never set: a null); an index of no
        // cell answers nothing.
        ds.setRecNo(2);
        ds.edit();
        ds["MONEY"]->setAsString("-3.5");
        ds.post();
        const int roles[] = {Qt::DisplayRole,    Qt::EditRole,       Qt::TextAlignmentRole, DatasetTableModel::ValueRole,
                             Qt::FontRole,       Qt::BackgroundRole, Qt::ForegroundRole,    Qt::CheckStateRole,
                             Qt::DecorationRole, Qt::ToolTipRole};
        std::vector<QModelRoleData> asked(std::begin(roles), std::end(roles));
        for (const QModelIndex &index :
             {model.index(0, 2), model.index(1, 2), model.index(1, 3), model.index(3, 0), model.index(4, 0)}) {
            if (!index.isValid()) // past the rows
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is not valid"));
            for (auto &d : asked)
                d.setData(QStringLiteral("stale"));
            model.multiData(index, asked);
            for (const auto &d : asked)
                QCOMPARE(d.data(), index.isValid() ? model.data(index, d.role()) : QVariant());
            if (index.isValid())
                QCOMPARE(model.displayText(index.row(), index.column()), model.data(index).toString());
        }
        QCOMPARE(model.displayText(4, 0), QString());
        QCOMPARE(model.displayText(0, 4), QString());
        QCOMPARE(asked.front().data(), QVariant()); // the last index was past the rows
        model.multiData(model.index(1, 2), asked);
        QCOMPARE(asked.front().data().toString(), QString("-3.5"));
        ds["NAME"]->setVisible(false);
        QCOMPARE(model.columnCount(), 3);
        ds["LABEL"]->setIndex(0);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString("LABEL"));
        ds["LABEL"]->setDisplayLabel("标签");
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString("标签"));
        // Field changes while the controls are disabled reach the model once, at the end.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        ds.disableControls();
        ds["ID"]->setDisplayLabel("编号");
        ds["ID"]->setDisplayWidth(4);
        ds["MONEY"]->setVisible(false);
        QCOMPARE(resets.count(), 0);
        ds.enableControls();
        QCOMPARE(resets.count(), 1);
        QCOMPARE(model.columnCount(), 2);
        ds["MONEY"]->setVisible(true);

        // Cursor to view and view to cursor.
        ds.setRecNo(3);
        QCOMPARE(sel.currentIndex().row(), 2);
        sel.setCurrentIndex(model.index(0, 1), QItemSelectionModel::ClearAndSelect);
        QCOMPARE(ds.recNo(), 1);
        ds.insert();
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(sel.currentIndex().row(), 0);
        ds.cancel();
        QCOMPARE(model.rowCount(), 4);
        ds.last();
        ds.deleteRecord();
        QCOMPARE(sel.currentIndex().row(), 2);
        ds.close();
        QCOMPARE(model.rowCount(), 0);
        ds.open();
        QCOMPARE(model.rowCount(), 0);
    }

    // A footer sum reads every row where its value lies now: stored, posted but not
    // yet written (cached), the open record's edit, a new row; deleted rows are out.
    void footerSumOfChangedRows_data() { addBackendRows(); }
    void footerSumOfChangedRows()
    {
        ScratchDb db(currentBackend());
        const QString n = db.name();
        createRoomTable(n);
        for (int i = 1; i <= 4; ++i)
            insertRoom(n, QStringLiteral("R%1").arg(i), "x", QString::number(i));
        CachedRoomRows rows(n, false);
        SqlQuery &q = rows.q;
        const DatasetTableModel &model = rows.model;
        QCOMPARE(model.sum("ROOM_MONEY"), Decimal(1 + 2 + 3 + 4));
        Field *money = q.fieldByName("ROOM_MONEY");
        q.setRecNo(2);
        q.edit();
        money->setAsString("20.50");
        QCOMPARE(model.sum("ROOM_MONEY"), *Decimal::parse("28.50")); // the open edit
        q.post();
        QCOMPARE(model.sum("ROOM_MONEY"), *Decimal::parse("28.50")); // posted, not yet written
        q.setRecNo(3);
        q.deleteRecord();
        QCOMPARE(model.sum("ROOM_MONEY"), *Decimal::parse("25.50"));
        q.append();
        q.fieldByName("ROOM_RECORD_ID")->setAsString("R9");
        money->setAsString("0.25");
        QCOMPARE(model.sum("ROOM_MONEY"), *Decimal::parse("25.75")); // the new row, still open
        q.post();
        q.edit();
        money->clear();
        QCOMPARE(model.sum("ROOM_MONEY"), *Decimal::parse("25.50")); // a null adds nothing
        q.cancel();
        QCOMPARE(model.sum("ROOM_MONEY"), *Decimal::parse("25.75"));
        QCOMPARE(model.count(), 4);
    }

    // Rows as they were read are summed from the column's array: nulls add nothing,
    // negative values and values beyond four bytes count exactly, a column of nulls
    // totals zero; once a row is written again (applied) the total follows it.
    void footerSumOfStoredRows_data() { addBackendRows(); }
    void footerSumOfStoredRows()
    {
        ScratchDb db(currentBackend());
        const QString n = db.name();
        createRoomTable(n);
        insertRoom(n, "R1", "x", "1.25");
        insertRoom(n, "R2", "x", "-3.50");
        runSql(n, "INSERT INTO T_ROOM (ROOM_RECORD_ID, ROOM_ID) VALUES ('R3', 'x')");
        insertRoom(n, "R4", "x", "30000000.55"); // a mantissa beyond four bytes
        insertRoom(n, "R5", "x", "0.01");
        CachedRoomRows rows(n, true);
        SqlQuery &q = rows.q;
        const DatasetTableModel &model = rows.model;
        QCOMPARE(model.sum("ROOM_MONEY"), *Decimal::parse("29999998.31"));
        QCOMPARE(model.sum("BUILD_AREA"), Decimal());
        q.setRecNo(1);
        q.edit();
        q.fieldByName("ROOM_MONEY")->setAsString("2.25");
        q.post();
        q.applyUpdates();
        QCOMPARE(model.sum("ROOM_MONEY"), *Decimal::parse("29999999.31"));
        q.close();
        q.open(); // read again: every row as stored
        QCOMPARE(model.sum("ROOM_MONEY"), *Decimal::parse("29999999.31"));
    }

    // Named parameters, the parse switch and a detail query following its master.
    void paramsAndMasterDetail_data() { addBackendRows(); }
    void paramsAndMasterDetail()
    {
        ScratchDb db(currentBackend());
        const QString n = db.name();
        createRoomTable(n);
        runSql(n, "CREATE TABLE T_PAY (ROOM_RECORD_ID VARCHAR(16), PAY NUMERIC(20,2))");
        insertRoom(n, "R1", "101", "1");
        insertRoom(n, "R2", "102", "2");
        runSql(n, "INSERT INTO T_PAY VALUES ('R1', 1.5)");
        runSql(n, "INSERT INTO T_PAY VALUES ('R1', 2.5)");
        runSql(n, "INSERT INTO T_PAY VALUES ('R2', 7)");

        SqlQuery q;
        q.setDatabaseName(n);
        q.setSql({"SELECT * FROM T_ROOM", "WHERE ROOM_ID = :ID OR ROOM_ID = :id OR ROOM_ID = ':NOT_A_PARAM'"});
        QCOMPARE(q.paramNames(), QStringList{"ID"});
        q.setParam("id", "102");
        q.open();
        QCOMPARE(q.recordCount(), 1);
        QCOMPARE(q["ROOM_RECORD_ID"]->asString(), QString("R2"));
        q.close();
        q.setParamCheck(false);
        q.setSqlText("SELECT COUNT(*) AS N FROM T_ROOM WHERE ROOM_ID <> ':X'");
        QVERIFY(q.paramNames().isEmpty());
        q.open();
        QCOMPARE(q["N"]->asInteger(), 2);
        q.close();
        q.setSqlText("SELECT COUNT(*) AS N FROM T_ROOM WHERE ROOM_ID = ? OR ROOM_ID = ?");
        q.setBindValues({"101", "x:y"});
        q.open();
        QCOMPARE(q["N"]->asInteger(), 1);
        q.close();
        q.setSqlText("DELETE FROM T_ROOM WHERE ROOM_ID = ?");
        q.setBindValues({"nothing"});
        QCOMPARE(q.execSql(), 0);

        SqlQuery master;
        master.setDatabaseName(n);
        master.setSqlText("SELECT * FROM T_ROOM ORDER BY ROOM_RECORD_ID");
        DataSource ms;
        ms.setDataset(&master);
        SqlQuery detail;
        detail.setDatabaseName(n);
        detail.setSqlText("SELECT * FROM T_PAY WHERE ROOM_RECORD_ID = :ROOM_RECORD_ID ORDER BY PAY");
        detail.setMasterSource(&ms);
        master.open();
        detail.open();
        QCOMPARE(detail.recordCount(), 2);
        DataSource ds;
        ds.setDataset(&detail);
        DatasetTableModel m;
        m.setDataSource(&ds);
        QCOMPARE(m.sum("PAY"), Decimal(4));
        master.next();
        QCOMPARE(detail.recordCount(), 1);
        QCOMPARE(detail["PAY"]->asDecimal(), Decimal(7));
        QCOMPARE(m.sum("pay"), Decimal(7));
    }

    // A link writes its control's pending text when the dataset posts; read-only and reset.
    void fieldDataLink()
    {
        Dataset ds;
        fillMemory(ds, 2);
        DataSource src;
        src.setDataset(&ds);
        FieldDataLink link;
        QString control;
        int loads = 0;
        link.onDataChange = [&] {
            ++loads;
            control = link.field() ? link.field()->asString() : QString();
        };
        link.onUpdateData = [&] { link.field()->setText(control); };
        link.setDataSource(&src);
        link.setFieldName("name");
        QCOMPARE(control, QString("r1"));
        QVERIFY(!link.editing());
        QVERIFY(link.edit()); // automatic edit is on for a plain data source
        QVERIFY(link.editing());
        control = "typed";
        link.setModified();
        ds.post(); // asks the link for its pending text first
        QCOMPARE(ds["NAME"]->asString(), QString("typed"));
        QVERIFY(!link.modified());

        src.setAutoEdit(false);
        QVERIFY(!link.edit());
        QCOMPARE(ds.state(), DatasetState::Browse);
        ds.edit();
        control = "dropped";
        link.setModified();
        link.reset();
        QVERIFY(!link.modified());
        QCOMPARE(control, QString("typed"));
        ds.cancel();
        link.setReadOnly(true);
        ds.edit();
        QVERIFY(!link.editing());
        QVERIFY(!link.canModify());
        ds.cancel();
        const int before = loads;
        ds.next();
        QCOMPARE(loads, before + 1);
        QCOMPARE(control, QString("r2"));
        ds.close();
        QCOMPARE(control, QString());
    }

    void formats_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("grouped money") << int(FieldType::Decimal) << "#,##0.00" << "1234567.5" << "1,234,567.50";
        QTest::newRow("negative grouped") << int(FieldType::Decimal) << "#,##0.00" << "-1234.005" << "-1,234.01";
        QTest::newRow("optional places") << int(FieldType::Decimal) << "0.####" << "1.5" << "1.5";
        QTest::newRow("room money") << int(FieldType::Decimal) << "###,###.##" << "240000.20" << "240,000.2";
        QTest::newRow("room money under a yuan") << int(FieldType::Decimal) << "###,###.##" << "0.20" << "0.2";
        QTest::newRow("negative under a yuan") << int(FieldType::Decimal) << "###,###.##" << "-0.05" << "-0.05";
        QTest::newRow("under a yuan with unit") << int(FieldType::Decimal) << "###,###.## 元" << "0.2" << "0.2 元";
        QTest::newRow("no places") << int(FieldType::Decimal) << "0" << "2.5" << "3";
        QTest::newRow("with unit") << int(FieldType::Decimal) << "0.00元" << "3" << "3.00元";
        QTest::newRow("integer grouped") << int(FieldType::Integer) << "#,##0" << "1234567" << "1,234,567";
        QTest::newRow("date") << int(FieldType::DateTime) << "yyyy-mm-dd" << "2026-12-21 10:30:00" << "2026-12-21";
        QTest::newRow("date and minutes") << int(FieldType::DateTime) << "yyyy-mm-dd hh:nn" << "2026-12-21 10:30:00" << "2026-12-21 10:30";
        QTest::newRow("short year, unpadded") << int(FieldType::DateTime) << "yy/m/d h:n:s" << "2026-03-05 09:07:08"
                                              << "26/3/5 9:7:8";
        QTest::newRow("seconds after midnight") << int(FieldType::DateTime) << "hh:nn:ss" << "2026-12-21 00:00:05" << "00:00:05";
        QTest::newRow("date with words") << int(FieldType::Date) << "yyyy年mm月dd日" << "2026-03-05" << "2026年03月05日";
        QTest::newRow("year below 1000") << int(FieldType::Date) << "yyyy-mm-dd" << "0987-01-02" << "0987-01-02";
        QTest::newRow("plain midnight") << int(FieldType::DateTime) << "" << "2026-12-21" << "2026-12-21";
        QTest::newRow("plain decimal") << int(FieldType::Decimal) << "" << "12.50" << "12.5";
        QTest::newRow("plain zero") << int(FieldType::Decimal) << "" << "0.00" << "0";
        QTest::newRow("plain negative half") << int(FieldType::Decimal) << "" << "-0.50" << "-0.5";
        QTest::newRow("plain whole") << int(FieldType::Decimal) << "" << "120.00" << "120";
        QTest::newRow("plain cents") << int(FieldType::Decimal) << "" << "-0.05" << "-0.05";
        QTest::newRow("full-width money") << int(FieldType::Decimal) << "#,##0.00" << "－１２３４．５" << "-1,234.50";
        QTest::newRow("full-width integer") << int(FieldType::Integer) << "#,##0" << "１２３４" << "1,234";
    }
    void formats()
    {
        QFETCH(int, type);
        QFETCH(QString, format);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        Dataset ds;
        Field *f = ds.defineField("F", FieldType(type), 0, 2);
        f->setDisplayFormat(format);
        ds.open();
        ds.append();
        f->setText(text);
        QCOMPARE(f->displayText(), shown);
        ds.post();
        QCOMPARE(f->displayTextAt(0), shown);
    }

    // Lookup fields read the source dataset; calculated fields follow edits.
    void lookupAndCalculated()
    {
        Dataset statuses;
        fillStatuses(statuses);
        Dataset rooms;
        rooms.defineField("ROOM_ID", FieldType::String, 10);
        rooms.defineField("HOUSE_ADD", FieldType::String, 20);
        rooms.defineField("STATUS_ID", FieldType::String, 4);
        rooms.addLookupField("STATUS", FieldType::String, 20, &statuses, "STATUS_ID", "STATUS_ID", "STATUS");
        rooms.addCalculatedField("ROOM_ADD", FieldType::String, 40);
        rooms.setHandler(DatasetEvent::CalcFields, [](Dataset *d) {
            d->fieldByName("ROOM_ADD")->setText(d->fieldByName("HOUSE_ADD")->asString() + d->fieldByName("ROOM_ID")->asString());
        });
        rooms.open();
        rooms.append();
        rooms["ROOM_ID"]->setText("101");
        rooms["HOUSE_ADD"]->setText("一栋");
        // The controls of a looked-up value hear of it when its key changes, and only then.
        QStringList changed;
        connect(&rooms, &Dataset::fieldChanged, this, [&changed](Field *f) { changed << f->fieldName(); });
        rooms["STATUS_ID"]->setText("2");
        QCOMPARE(changed, (QStringList{"STATUS_ID", "STATUS"}));
        rooms["STATUS_ID"]->setText("2");
        QCOMPARE(changed.size(), 2);
        QCOMPARE(rooms["STATUS"]->asString(), QString("已售"));
        QCOMPARE(rooms["ROOM_ADD"]->asString(), QString("一栋101"));
        rooms.post();
        QCOMPARE(rooms["ROOM_ADD"]->valueAt(0).toString(), QString("一栋101"));
        QVERIFY_THROWS_EXCEPTION(DatasetError, rooms["STATUS"]->setText("x"));
    }

    // A lookup keyed by two fields follows a write of either key and keeps its value
    // through writes of other fields, also when its source changed meanwhile.
    void lookupByTwoKeys_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("first key") << "PROJECT" << "B" << "B1";
        QTest::newRow("second key") << "CODE" << "2" << "A2";
        QTest::newRow("no such pair") << "CODE" << "9" << "";
        QTest::newRow("another field") << "NOTE" << "x" << "A1";
    }
    void lookupByTwoKeys()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, shown);
        Dataset names;
        names.defineField("PROJECT", FieldType::String, 4);
        names.defineField("CODE", FieldType::String, 4);
        names.defineField("NAME", FieldType::String, 10);
        names.open();
        for (const char *row : {"A1", "A2", "B1"}) {
            names.append();
            names["PROJECT"]->setText(QString(QChar(row[0])));
            names["CODE"]->setText(QString(QChar(row[1])));
            names["NAME"]->setText(row);
            names.post();
        }
        Dataset rooms;
        rooms.defineField("PROJECT", FieldType::String, 4);
        rooms.defineField("CODE", FieldType::String, 4);
        rooms.defineField("NOTE", FieldType::String, 10);
        rooms.addLookupField("NAME", FieldType::String, 10, &names, "PROJECT; CODE", "PROJECT;CODE", "NAME");
        rooms.open();
        rooms.append();
        rooms["PROJECT"]->setText("A");
        rooms["CODE"]->setText("1");
        QCOMPARE(rooms["NAME"]->asString(), QString("A1"));
        rooms[field]->setText(value);
        QCOMPARE(rooms["NAME"]->asString(), shown);
        rooms.post();
        QCOMPARE(rooms["NAME"]->valueAt(0).toString(), shown);
    }

    // A record's lookup reads its source's fields as they are now: after the source
    // opens again with its columns in another order, another column under the key's
    // name, or its key column back after a read without it, new records look up what
    // the source holds then.
    void lookupAfterSourceReopens_data() { addBackendRows(); }
    void lookupAfterSourceReopens()
    {
        ScratchDb db(currentBackend());
        runSql(db.name(), "CREATE TABLE T_ST (ID VARCHAR(4) NOT NULL PRIMARY KEY, CODE VARCHAR(4), NAME VARCHAR(10))");
        runSql(db.name(), "INSERT INTO T_ST (ID, CODE, NAME) VALUES ('1', '2', ?), ('2', '1', ?)",
               {QStringLiteral("未售"), QStringLiteral("已售")});
        SqlQuery statuses;
        statuses.setDatabaseName(db.name());
        Dataset rooms;
        rooms.defineField("STATUS_ID", FieldType::String, 4);
        rooms.addLookupField("STATUS", FieldType::String, 20, &statuses, "STATUS_ID", "ID", "NAME");
        rooms.open();
        const struct {
            const char *sql;
            const char *shown; // null: no record is added
        } reads[] = {
            {"SELECT ID, NAME FROM T_ST", "已售"},
            {"SELECT NAME, CODE, ID FROM T_ST", "已售"},
            {"SELECT CODE AS ID, NAME FROM T_ST", "未售"},
            {"SELECT CODE, NAME FROM T_ST", nullptr},
            {"SELECT NAME, ID FROM T_ST", "已售"},
        };
        for (const auto &read : reads) {
            statuses.close();
            statuses.setSqlText(QString::fromLatin1(read.sql));
            statuses.open();
            if (!read.shown)
                continue;
            rooms.append();
            rooms["STATUS_ID"]->setText("2");
            QCOMPARE(rooms["STATUS"]->asString(), QString::fromUtf8(read.shown));
            rooms.post();
            QCOMPARE(rooms["STATUS"]->valueAt(rooms.recordCount() - 1).toString(), QString::fromUtf8(read.shown));
        }
    }

    // Rows read from the database get their calculated and lookup values when first
    // read, not at the open: a row read through any path (by row, as the current
    // record, as read, for an edit) has the values it would have had at the open
    // (its lookups find what the source held then), each row is calculated once, and
    // an edit calculates again from what it writes.
    void calculatedWhenFirstRead_data() { addBackendRows(); }
    void calculatedWhenFirstRead()
    {
        ScratchDb db(currentBackend());
        runSql(db.name(), "CREATE TABLE T_RM (ID VARCHAR(4) NOT NULL PRIMARY KEY, HOUSE VARCHAR(20), STATUS_ID VARCHAR(4))");
        runSql(db.name(), "INSERT INTO T_RM (ID, HOUSE, STATUS_ID) VALUES ('101', ?, '1'), ('102', ?, '2'), ('103', ?, NULL)",
               {QStringLiteral("一栋"), QStringLiteral("二栋"), QStringLiteral("三栋")});
        Dataset statuses;
        fillStatuses(statuses);
        SqlQuery rooms;
        QList<int> calculated; // the rows calculated, by their ID
        readRooms(rooms, db.name(), statuses, [&calculated](Dataset *d) { calculated << d->fieldByName("ID")->asInteger(); });
        rooms.open();
        QCOMPARE(calculated, QList<int>{});
        // The source changes after the open: the rows read at the open keep what it held then.
        statuses.first();
        statuses.edit();
        statuses["STATUS"]->setText("改");
        statuses.post();
        Field *roomAdd = rooms["ROOM_ADD"];
        Field *status = rooms["STATUS"];
        QCOMPARE(roomAdd->valueAt(2).toString(), QString("三栋103"));
        QVERIFY(status->valueAt(2).isNull());
        QCOMPARE(status->valueAt(1).toString(), QString("已售"));
        QCOMPARE(roomAdd->displayTextAt(1), QString("二栋102"));
        QCOMPARE(calculated, (QList<int>{103, 102}));
        QCOMPARE(roomAdd->asString(), QString("一栋101")); // the current record
        QCOMPARE(status->asString(), QString("未售"));
        QCOMPARE(roomAdd->valueAt(2).toString(), QString("三栋103"));
        QCOMPARE(calculated, (QList<int>{103, 102, 101}));
        rooms.close();
        rooms.open();
        calculated.clear();
        // An edit of a row not read before: its values as read are the calculated ones;
        // a write calculates again, and the post keeps both.
        rooms.setRecNo(2);
        QCOMPARE(calculated, QList<int>{});
        QCOMPARE(roomAdd->oldValue().toString(), QString("二栋102"));
        rooms.edit();
        rooms["HOUSE"]->setText("五栋");
        QCOMPARE(roomAdd->asString(), QString("五栋102"));
        rooms["STATUS_ID"]->setText("1");
        QCOMPARE(status->asString(), QString("改"));
        rooms.post();
        QCOMPARE(roomAdd->valueAt(1).toString(), QString("五栋102"));
        QCOMPARE(rooms.oldValueAt(1, roomAdd).toString(), QString("二栋102"));
        QCOMPARE(status->valueAt(1).toString(), QString("改"));
        rooms.cancelUpdates();
        QCOMPARE(roomAdd->valueAt(1).toString(), QString("二栋102"));
        QCOMPARE(status->valueAt(1).toString(), QString("已售"));
        QVERIFY(!calculated.contains(101) && !calculated.contains(103));
    }

    // A row read at the open and edited under a deferred calculation before any of its
    // calculated values was read: the form's calculation runs once, at the post, from
    // the values written; a lookup keyed by a written field is found in its source as
    // it is now, the others as at the open; the values stay with the row once stored,
    // and a cancelled edit shows the row as stored.
    void deferredEditOfUnreadRow_data() { addBackendRows(); }
    void deferredEditOfUnreadRow()
    {
        ScratchDb db(currentBackend());
        runSql(db.name(), "CREATE TABLE T_RM (ID VARCHAR(4) NOT NULL PRIMARY KEY, HOUSE VARCHAR(20), STATUS_ID VARCHAR(4), "
                          "OLD_STATUS_ID VARCHAR(4))");
        runSql(db.name(), "INSERT INTO T_RM (ID, HOUSE, STATUS_ID, OLD_STATUS_ID) VALUES ('101', ?, '1', '1'), "
                          "('102', ?, '1', '1'), ('103', ?, '1', '1')",
               {QStringLiteral("一栋"), QStringLiteral("二栋"), QStringLiteral("三栋")});
        Dataset statuses;
        fillStatuses(statuses);
        SqlQuery rooms;
        int calculations = 0;
        readRooms(rooms, db.name(), statuses, [&calculations](Dataset *) { ++calculations; });
        rooms.addLookupField("OLD_STATUS", FieldType::String, 20, &statuses, "OLD_STATUS_ID", "STATUS_ID", "STATUS");
        rooms.open();
        // The source changes after the open.
        statuses.first();
        for (const char *name : {"待售", "新售"}) {
            statuses.edit();
            statuses["STATUS"]->setText(name);
            statuses.post();
            statuses.next();
        }
        {
            const Dataset::DeferredCalculation deferred(&rooms);
            for (int recNo : {2, 3}) {
                rooms.setRecNo(recNo);
                rooms.edit();
                rooms["HOUSE"]->setText("五栋");
                rooms["STATUS_ID"]->setText("2");
                rooms.post();
            }
            QCOMPARE(calculations, 2);
            rooms.setRecNo(2);
            rooms.edit();
            rooms["HOUSE"]->setText("六栋");
            rooms.cancel();
        }
        rooms.commitUpdates();
        const QStringList expected{"一栋101 未售 未售", "五栋102 新售 未售", "五栋103 新售 未售"};
        for (int r = 0; r < rooms.recordCount(); ++r)
            QCOMPARE(rooms["ROOM_ADD"]->valueAt(r).toString() + ' ' + rooms["STATUS"]->valueAt(r).toString() + ' '
                         + rooms["OLD_STATUS"]->valueAt(r).toString(),
                     expected[r]);
        QCOMPARE(calculations, 3); // the first row, read now; the edited ones kept theirs
    }

    // Rows written under a deferred calculation: the form's calculation runs once for
    // each row (at its post, or earlier when a calculated value is read), and the
    // lookups follow the keys written since; a cancelled row leaves nothing pending.
    void deferredCalculation()
    {
        Dataset statuses;
        fillStatuses(statuses);
        Dataset rooms;
        rooms.defineField("ROOM_ID", FieldType::String, 10);
        rooms.defineField("HOUSE_ADD", FieldType::String, 20);
        rooms.defineField("STATUS_ID", FieldType::String, 4);
        rooms.addLookupField("STATUS", FieldType::String, 20, &statuses, "STATUS_ID", "STATUS_ID", "STATUS");
        rooms.addCalculatedField("ROOM_ADD", FieldType::String, 40);
        int calculations = 0;
        rooms.setHandler(DatasetEvent::CalcFields, [&calculations](Dataset *d) {
            ++calculations;
            d->fieldByName("ROOM_ADD")->setText(d->fieldByName("HOUSE_ADD")->asString() + d->fieldByName("ROOM_ID")->asString());
        });
        rooms.open();
        {
            const Dataset::DeferredCalculation deferred(&rooms);
            for (auto [room, status] : {std::pair{"101", "2"}, std::pair{"102", "1"}}) {
                calculations = 0;
                rooms.append();
                rooms["ROOM_ID"]->setText(room);
                rooms["HOUSE_ADD"]->setText("一栋");
                rooms["STATUS_ID"]->setText(status);
                QCOMPARE(calculations, 0);
                rooms.post();
                QCOMPARE(calculations, 1);
            }
            // A calculated value read before the post is the current one.
            rooms.append();
            rooms["ROOM_ID"]->setText("103");
            rooms["HOUSE_ADD"]->setText("二栋");
            QCOMPARE(rooms["ROOM_ADD"]->asString(), QString("二栋103"));
            rooms["STATUS_ID"]->setText("2");
            QCOMPARE(rooms["STATUS"]->asString(), QString("已售"));
            rooms.post();
            // A cancelled row: the next edit starts clean.
            rooms.append();
            rooms["ROOM_ID"]->setText("104");
            rooms.cancel();
            rooms.first();
            calculations = 0;
            rooms.edit();
            rooms["ROOM_ID"]->setText("100");
            rooms.post();
            QCOMPARE(calculations, 1);
        }
        QCOMPARE(rooms.recordCount(), 3);
        const QStringList expected{"一栋100 已售", "一栋102 未售", "二栋103 已售"};
        for (int r = 0; r < rooms.recordCount(); ++r)
            QCOMPARE(rooms["ROOM_ADD"]->valueAt(r).toString() + ' ' + rooms["STATUS"]->valueAt(r).toString(), expected[r]);
        // Outside the scope every write calculates again at once.
        rooms.first();
        rooms.edit();
        rooms["ROOM_ID"]->setText("109");
        QCOMPARE(rooms.fieldByName("ROOM_ADD")->asString(), QString("一栋109"));
        rooms.cancel();
    }

    // Texts read from a column: repeated, near-alike and long ones, in any order of
    // reading, read back as stored, also after a row was rewritten.
    void columnTexts()
    {
        DatasetColumn c(StoreKind::Text, 0);
        QStringList texts{"已售", "a", "ab", "ba", "已售", "", "a", QString(80, 'x'), "b", "已售 ", "ab",
                          "abcdXefghijk", "abcdYefghijk", "abcdXefghijk", "客户12", "客户13", "客户12",
                          // After each other: alike in their first and last eight bytes, or in
                          // the three bytes of a short one.
                          "abcdefgh1234abcdefgh", "abcdefgh5678abcdefgh", "abcdefgh5678abcdefgh", "aXb", "aYb"};
        for (int i = 0; i < 300; ++i)
            texts << QString::number(i % 37) + "室";
        for (int i = 0; i < 1500; ++i) // texts that seldom repeat, after those that do
            texts << QStringLiteral("R%1").arg(i % 1400, 9, 10, QLatin1Char('0'));
        for (const QString &t : texts) {
            const QByteArray u = t.toUtf8();
            c.appendBytes(u.constData(), size_t(u.size()));
        }
        // Rows written again: a new text, one the column holds already, an empty one, a
        // text after a null, and one too large for the arena.
        const QString large(300000, QLatin1Char('y'));
        c.set(3, QVariant());
        QVERIFY(c.variant(3).isNull());
        for (const auto &[row, text] : std::initializer_list<std::pair<int, QString>>{
                 {1, "改"}, {2, "已售"}, {4, ""}, {3, "再"}, {8, large}, {0, "已售 "}})
        {
            c.set(quint32(row), text);
            texts[row] = text;
        }
        for (int pass = 0; pass < 2; ++pass)
            for (int k = 0; k < int(texts.size()); ++k) {
                const quint32 row = pass ? quint32(texts.size() - 1 - k) : quint32((k * 7) % texts.size());
                QCOMPARE(c.variant(row).toString(), texts[int(row)]);
                QCOMPARE(c.variant(row).typeId(), QMetaType::QString);
                QVERIFY(!c.variant(row).isNull());
                if (row == 8)
                    continue;
                QCOMPARE(c.textAt(row), texts[int(row)]);
                QCOMPARE(c.bytes(row).toByteArray(), texts[int(row)].toUtf8());
            }
        QVERIFY(!c.variant(5).toString().isNull());
        QVERIFY(!c.variant(4).toString().isNull());
    }

    // Stored bytes decode as QString::fromUtf8 decodes them: well-formed texts at the
    // edges of each sequence length and of the eight-byte runs, and malformed ones
    // (cut off, overlong, surrogates, noncharacters, a byte order mark, four-byte forms).
    void columnTextsDecodeAsQt_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray ascii = "0123456789abcdefghijklmnopqrstuv";
        QTest::newRow("ascii runs") << ascii;
        QTest::newRow("ascii before a two-byte char") << ascii.left(7) + "\xC3\xA9" + ascii.left(9);
        QTest::newRow("nul inside") << QByteArray("ab\0cdefghij", 11);
        QTest::newRow("two- and three-byte edges") << QByteArray("\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBD\xE4\xB8\x80");
        QTest::newRow("chinese") << QStringLiteral("客户12345已售备注").toUtf8();
        QTest::newRow("ascii tail after chinese") << QStringLiteral("客户12345").toUtf8();
        QTest::newRow("ascii tail, then a two-byte char") << QStringLiteral("客户1234é").toUtf8();
        QTest::newRow("short mixed") << QStringLiteral("ab客c").toUtf8();
        QTest::newRow("fullwidth") << QStringLiteral("（一）１２").toUtf8();
        QTest::newRow("four-byte") << QStringLiteral("a😀b").toUtf8();
        QTest::newRow("cut two-byte") << QByteArray("abc\xC3");
        QTest::newRow("cut three-byte") << QByteArray("abc\xE4\xB8");
        QTest::newRow("lone continuation") << QByteArray("a\x80" "bcdefghij");
        QTest::newRow("overlong two-byte") << QByteArray("\xC0\xAF\xC1\xBF");
        QTest::newRow("overlong three-byte") << QByteArray("\xE0\x80\xAF");
        QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80x");
        QTest::newRow("noncharacters") << QByteArray("\xEF\xB7\x90\xEF\xBF\xBE\xEF\xBF\xBF");
        // U+FEFF leading a stored text is one of its characters, not a byte order mark.
        QTest::newRow("leading U+FEFF") << QByteArray("\xEF\xBB\xBF" "abc");
        QTest::newRow("two leading U+FEFF") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF" "a");
        QTest::newRow("U+FEFF alone, larger than a chunk") << QByteArray("\xEF\xBB\xBF").repeated(100000);
        QTest::newRow("U+FEFF inside") << QByteArray("ab\xEF\xBB\xBF" "c");
        QTest::newRow("leading U+FEFF, beyond the stack buffer") << "\xEF\xBB\xBF" + QByteArray(300, 'q');
        QTest::newRow("leading U+FEFF, larger than a chunk") << "\xEF\xBB\xBF" + QByteArray(300000, 'q');
        QTest::newRow("bad continuation") << QByteArray("\xE4\x41\x80");
        QTest::newRow("beyond the stack buffer") << QStringLiteral("客").repeated(100).toUtf8();
        QTest::newRow("long ascii") << QByteArray(300, 'q');
    }
    void columnTextsDecodeAsQt()
    {
        QFETCH(QByteArray, bytes);
        DatasetColumn c(StoreKind::Text, 0);
        for (int i = 0; i < 3; ++i) // kept once and shared, then read as a row of its own
            c.appendBytes(bytes.constData(), size_t(bytes.size()));
        QString want;
        for (QByteArray rest = bytes; !rest.isEmpty(); rest = rest.mid(3)) {
            if (!rest.startsWith("\xEF\xBB\xBF")) {
                want += QString::fromUtf8(rest);
                break;
            }
            want += QChar(0xFEFF);
        }
        for (quint32 row = 0; row < 3; ++row) {
            if (size_t(bytes.size()) <= ByteArena::kLargest) // a larger one is kept beside the arena
                QCOMPARE(c.textAt(row), want);
            QCOMPARE(c.variant(row).toString(), want);
        }
        QCOMPARE(utf8Text(bytes), want);
    }

    // Runs of nulls (leading, long ones across chunks of the arrays, trailing) between
    // values and values of another type read back as appended, also after rows in a run
    // and after it were written.
    void columnNullRuns_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("other");
        QTest::newRow("integer") << int(StoreKind::Integer) << QVariant(qlonglong(42)) << QVariant(QString("x"));
        QTest::newRow("decimal") << int(StoreKind::Decimal) << QVariant::fromValue(Decimal::raw(125, 2))
                                 << QVariant::fromValue(Decimal::raw(1125, 3));
        QTest::newRow("text") << int(StoreKind::Text) << QVariant(QString("已售")) << QVariant(qlonglong(7));
        QTest::newRow("variant") << int(StoreKind::Variant) << QVariant(QString("v")) << QVariant(3.5);
        // The other value needs eight bytes: every value held moves to them, nulls pending.
        QTest::newRow("integer, one past four bytes") << int(StoreKind::Integer) << QVariant(qlonglong(42))
                                                      << QVariant(qlonglong(1) << 40);
    }
    void columnNullRuns()
    {
        QFETCH(int, kind);
        QFETCH(QVariant, value);
        QFETCH(QVariant, other);
        {
            // A column let go first: its chunks, full of other values, are taken again below.
            DatasetColumn used(StoreKind::Integer, 0);
            for (int i = 0; i < 20000; ++i)
                used.appendFixed(-1);
        }
        DatasetColumn c(StoreKind(kind), 2);
        QVariantList want;
        const auto add = [&](const QVariant &v, int times) {
            for (int i = 0; i < times; ++i) {
                c.append(v);
                want << v;
            }
        };
        add(QVariant(), 3);
        add(value, 2);
        add(QVariant(), 9000);
        add(other, 1);
        add(QVariant(), 1);
        add(value, 5000);
        add(QVariant(), 20);
        QCOMPARE(c.size(), quint32(want.size()));
        c.set(quint32(want.size() - 5), value); // in the trailing run
        want[want.size() - 5] = value;
        c.set(100, other); // in a filled run
        want[100] = other;
        add(QVariant(), 2);
        for (int row = 0; row < int(want.size()); ++row) {
            const QVariant got = c.variant(quint32(row));
            QCOMPARE(got.isValid(), want[row].isValid());
            QCOMPARE(c.isNull(quint32(row)), !want[row].isValid());
            const auto text = [](const QVariant &v) {
                return v.metaType() == QMetaType::fromType<Decimal>() ? v.value<Decimal>().toString() : v.toString();
            };
            if (want[row].isValid())
                QCOMPARE(text(got), text(want[row]));
        }
        QVERIFY(c.isNull(quint32(want.size())));
    }

    // Committed cached edits, inserts and deletes are the rows as read from then on:
    // cancelling afterwards takes back only what came later.
    void commitThenCancelUpdates()
    {
        Dataset ds;
        ds.defineField("ID", FieldType::Integer);
        ds.defineField("NAME", FieldType::String, 10);
        ds.open();
        for (int i = 1; i <= 4; ++i) {
            ds.append();
            ds["ID"]->setValue(i);
            ds["NAME"]->setText(QString::number(i));
            ds.post();
        }
        ds.setCachedUpdates(true);
        ds.first();
        ds.edit();
        ds["NAME"]->setText("one");
        ds.post();
        ds.setRecNo(3);
        ds.deleteRecord();
        ds.append();
        ds["ID"]->setValue(5);
        ds["NAME"]->setText("five");
        ds.post();
        QVERIFY(ds.updatesPending());
        ds.commitUpdates();
        QVERIFY(!ds.updatesPending());
        ds.first();
        ds.edit();
        ds["NAME"]->setText("uno");
        ds.post();
        ds.last();
        ds.deleteRecord();
        ds.cancelUpdates();
        QStringList names;
        for (int r = 0; r < ds.recordCount(); ++r)
            names << ds["NAME"]->valueAt(r).toString();
        QCOMPARE(names, (QStringList{"one", "2", "4", "five"}));
    }

    // Every value a field takes is read back as it was set, whether the column's typed
    // array holds it or not (a null first, a mantissa beyond 64 bits, a date-time in
    // UTC, a text larger than a chunk of the byte store).
    void storedValuesExact_data()
    {
        QTest::addColumn<FieldType>("type");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QVariantList>("values");
        const QString big(300000, QLatin1Char('x'));
        QTest::newRow("integers, null first") << FieldType::Integer << 0 << QVariantList{QVariant(), 5LL, QVariant(), -7LL};
        // Values kept in four bytes until one does not fit them.
        QTest::newRow("integers past four bytes")
            << FieldType::Integer << 0 << QVariantList{2147483647LL, -2147483648LL, 2147483648LL, -1LL};
        QTest::newRow("decimals past four bytes") << FieldType::Decimal << 2
                                                  << QVariantList{Decimal::parse("1.25")->toVariant(),
                                                                  Decimal::parse("99999999.99")->toVariant(),
                                                                  Decimal::parse("-0.01")->toVariant()};
        QTest::newRow("date-times with milliseconds after whole seconds")
            << FieldType::DateTime << 0
            << QVariantList{QDateTime(QDate(2026, 3, 14), QTime(9, 30)), QDateTime(QDate(2026, 3, 14), QTime(9, 30, 1, 5)),
                            QDateTime(QDate(2000, 1, 1), QTime(0, 0))};
        QTest::newRow("date-times beyond 68 years of 2000")
            << FieldType::DateTime << 0
            << QVariantList{QDateTime(QDate(2067, 1, 1), QTime(23, 59, 59)), QDateTime(QDate(2069, 1, 1), QTime(0, 0, 1)),
                            QDateTime(QDate(1931, 1, 1), QTime(12, 0))};
        QTest::newRow("decimals beyond 64 bits") << FieldType::Decimal << 2
                                                 << QVariantList{Decimal::parse("123456789012345678901234.56")->toVariant(),
                                                                 QVariant(), Decimal::parse("-0.01")->toVariant()};
        QTest::newRow("date-times local and UTC")
            << FieldType::DateTime << 0
            << QVariantList{QDateTime(QDate(2026, 3, 14), QTime(9, 30)), QDateTime(QDate(2026, 3, 14), QTime(9, 30), Qt::UTC),
                            QDateTime(QDate(1899, 12, 30), QTime(0, 0))};
        QTest::newRow("dates") << FieldType::Date << 0 << QVariantList{QDate(2026, 2, 28), QVariant(), QDate(1, 1, 1)};
        QTest::newRow("times") << FieldType::Time << 0 << QVariantList{QTime(23, 59, 59, 999), QTime(0, 0)};
        QTest::newRow("texts empty, null, wide, larger than a chunk")
            << FieldType::Memo << 0
            << QVariantList{QString(""), QVariant(), QString("中文"), big, QString("后") + big, QString("end")};
        QVariantList lengths; // every short length, a different text each, then one again
        for (int n = 1; n <= 18; ++n)
            lengths << QString(QChar(u'a' + n - 1)) + QStringLiteral("0123456789abcdefgh").left(n - 1);
        lengths << lengths[10];
        QTest::newRow("texts of every short length") << FieldType::Memo << 0 << lengths;
        // Where a text's length takes one, two and three bytes before it.
        QTest::newRow("texts at the limits of their lengths' bytes")
            << FieldType::Memo << 0
            << QVariantList{QString(127, 'a'), QString(128, 'b'), QString(16383, 'c'), QString(16384, 'd'), QString("e"),
                            QString(127, 'a')};
        QTest::newRow("blobs") << FieldType::Blob << 0 << QVariantList{QByteArray("a\0b", 3), QByteArray(), QVariant()};
        QTest::newRow("floats and booleans") << FieldType::Float << 0 << QVariantList{0.1, -0.0, 1e300};
        QTest::newRow("booleans") << FieldType::Boolean << 0 << QVariantList{true, false, QVariant()};
    }
    void storedValuesExact()
    {
        QFETCH(FieldType, type);
        QFETCH(int, scale);
        QFETCH(QVariantList, values);
        Dataset ds;
        Field *f = ds.defineField("V", type, 0, scale);
        ds.open();
        for (const QVariant &v : values) {
            ds.append();
            f->setValue(v);
            ds.post();
        }
        QCOMPARE(ds.recordCount(), values.size());
        for (int r = 0; r < values.size(); ++r) {
            const QVariant want = f->convert(values[r]);
            const QVariant got = f->valueAt(r);
            QCOMPARE(got.isValid(), want.isValid());
            QCOMPARE(got.isNull(), want.isNull());
            QCOMPARE(got.typeId(), want.typeId());
            QCOMPARE(got, want);
            QVariant copy = got; // the value stands on its own: a copy, and the original changed
            QCOMPARE(copy, want);
            if (got.isValid())
                copy.setValue(QStringLiteral("changed"));
            QCOMPARE(f->valueAt(r), want);
            if (want.typeId() == QMetaType::QDateTime)
                QCOMPARE(got.toDateTime().timeSpec(), want.toDateTime().timeSpec());
            QCOMPARE(f->refAt(r).isNull(), !want.isValid());
            QCOMPARE(f->refAt(r).toString(), Field::plainTextOfAny(want));
        }
    }

    // A result of many rows (past the chunks of every column array) read exactly, with a
    // calculated field; cached edits keep the values as read as the original ones.
    void manyRowsAndOriginals_data() { addBackendRows(); }
    void manyRowsAndOriginals()
    {
        ScratchDb db(currentBackend());
        const QString n = db.name();
        constexpr int kRows = 20000;
        runSql(n, "CREATE TABLE T_MANY (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), MONEY NUMERIC(20,2))");
        runSql(n, QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < %1) "
                                 "INSERT INTO T_MANY SELECT I, 'N' || I || '-padding-to-twenty', I * 0.01 FROM N")
                      .arg(kRows));
        SqlQuery q;
        q.setDatabaseName(n);
        q.setSqlText("SELECT * FROM T_MANY ORDER BY ID");
        q.addCalculatedField("TAG", FieldType::String, 50);
        q.setHandler(DatasetEvent::CalcFields, [](Dataset *d) {
            d->fieldByName("TAG")->setText(d->fieldByName("NAME")->asString() + "!");
        });
        q.setCachedUpdates(true);
        auto *u = new UpdateSql(&q);
        u->setModifySql({"UPDATE T_MANY SET NAME = :NAME, MONEY = :MONEY WHERE ID = :OLD_ID AND MONEY = :OLD_MONEY"});
        q.setUpdateObject(u);
        q.open();
        QCOMPARE(q.recordCount(), kRows);
        Field *id = q["ID"], *name = q["NAME"], *money = q["MONEY"], *tag = q["TAG"];
        for (int r = 0; r < kRows; ++r) {
            const QString text = QStringLiteral("N%1-padding-to-twenty").arg(r + 1);
            if (id->refAt(r).toInteger() != r + 1 || name->refAt(r).toString() != text
                || money->refAt(r).toDecimal() != Decimal::raw(r + 1, 2) || tag->refAt(r).toString() != text + "!")
                QFAIL(qPrintable(QStringLiteral("row %1 reads wrong: %2 %3 %4").arg(r).arg(id->valueAt(r).toString(),
                                                                                      name->valueAt(r).toString(),
                                                                                      money->refAt(r).toString())));
        }

        q.setRecNo(kRows - 1);
        q.edit();
        money->setText("1.23");
        q.post();
        QCOMPARE(q.updateStatus(), UpdateStatus::Modified);
        QCOMPARE(money->asDecimal(), *Decimal::parse("1.23"));
        QCOMPARE(money->oldValue().value<Decimal>(), Decimal::raw(kRows - 1, 2));
        QCOMPARE(q.oldValueAt(kRows - 2, money).value<Decimal>(), Decimal::raw(kRows - 1, 2));
        q.cancelUpdates();
        QCOMPARE(money->asDecimal(), Decimal::raw(kRows - 1, 2));
        q.edit();
        money->setText("1.23");
        q.post();
        q.applyUpdates();
        QCOMPARE(q.updateStatus(), UpdateStatus::Unmodified);
        QCOMPARE(money->oldValue().value<Decimal>(), *Decimal::parse("1.23"));
        QCOMPARE(tag->asString(), QStringLiteral("N%1-padding-to-twenty!").arg(kRows - 1));
        QCOMPARE(scalar(n, QStringLiteral("SELECT MONEY FROM T_MANY WHERE ID = %1").arg(kRows - 1)), QString("1.23"));
        q.next();
        QCOMPARE(id->asInteger(), kRows);
    }
    // Whole numbers stored in decimal columns read at the column's scale, up to the
    // widest scales (where the mantissa no longer fits 64 bits).
    void wholeNumbersInDecimalColumns_data() { addBackendRows(); }
    void wholeNumbersInDecimalColumns()
    {
        ScratchDb db(currentBackend());
        runSql(db.name(), "CREATE TABLE T_WHOLE (ID INTEGER NOT NULL PRIMARY KEY, MONEY NUMERIC(20,2), "
                          "RATIO NUMERIC(38,20))");
        runSql(db.name(), "INSERT INTO T_WHOLE VALUES (1, 8800, 5), (2, -92233720368547758, 0), (3, 0, -3)");
        SqlQuery q;
        q.setDatabaseName(db.name());
        q.setSqlText("SELECT * FROM T_WHOLE ORDER BY ID");
        q.open();
        const QStringList money{"8800", "-92233720368547758", "0"}, ratio{"5", "0", "-3"};
        for (int r = 0; r < 3; ++r) {
            QCOMPARE(q["MONEY"]->refAt(r).toDecimal(), *Decimal::parse(money[r]));
            QCOMPARE(q["RATIO"]->refAt(r).toDecimal(), *Decimal::parse(ratio[r]));
            QCOMPARE(q["MONEY"]->valueAt(r).value<Decimal>(), *Decimal::parse(money[r]));
        }
    }

    // Cells that repeat the row before, or differ from it in what the read of a repeat
    // skips: an empty text beside nulls, a decimal kept as the same binary float, then
    // one a little apart, a negative zero, a whole number and a null.
    void repeatedCellsReadAsStored_data() { addBackendRows(); }
    void repeatedCellsReadAsStored()
    {
        ScratchDb db(currentBackend());
        runSql(db.name(), "CREATE TABLE T_REPEAT (ID INTEGER NOT NULL PRIMARY KEY, NOTE VARCHAR(10), MONEY NUMERIC(20,2))");
        const QList<QVariant> notes{QString(""), QVariant(), QVariant(), QString(""), QString("a"), QString("a"), QVariant()};
        const QStringList money{"803011.84", "803011.84", "803011.85", "803011.84", "-0.00", "12", ""};
        for (int i = 0; i < int(notes.size()); ++i)
            runSql(db.name(), "INSERT INTO T_REPEAT VALUES (?, ?, ?)",
                   {i, notes[i], money[i].isEmpty() ? QVariant() : Decimal::parse(money[i])->toVariant()});
        SqlQuery q;
        q.setDatabaseName(db.name());
        q.setSqlText("SELECT * FROM T_REPEAT ORDER BY ID");
        q.open();
        for (int r = 0; r < int(notes.size()); ++r) {
            const QVariant note = q["NOTE"]->valueAt(r);
            QCOMPARE(note.isNull(), notes[r].isNull());
            QCOMPARE(note.toString(), notes[r].toString());
            const QVariant m = q["MONEY"]->valueAt(r);
            QCOMPARE(m.isNull(), money[r].isEmpty());
            if (!money[r].isEmpty())
                QCOMPARE(m.value<Decimal>(), *Decimal::parse(money[r]));
        }
    }

    // Texts of any length and script, empty ones beside nulls, read alike by every
    // reader of a cell: the field's value, text and reference, the model's roles (one
    // at a time and together) and its display text, before and after the rows are
    // read again with fewer of them.
    void textsReadAlikeEverywhere_data() { addBackendRows(); }
    void textsReadAlikeEverywhere()
    {
        ScratchDb db(currentBackend());
        runSql(db.name(), "CREATE TABLE T_TEXT (ID INTEGER NOT NULL PRIMARY KEY, NOTE VARCHAR(1000))");
        const QString wide = QStringLiteral("一个名字很长的客户").repeated(8); // beyond the shared texts
        const QString alike1 = QStringLiteral("abcdefgh1-") + QStringLiteral("客") + QStringLiteral("12345678");
        const QString alike2 = QStringLiteral("abcdefgh2-") + QStringLiteral("客") + QStringLiteral("12345678");
        const QList<QVariant> notes{QString(""), QVariant(), QString(""), QString("a"), QString("😀"), QString("a😀b"),
                                    QString("客户"), QString("客户"), wide, wide, QString(300, 'q'), alike1, alike2,
                                    alike1, QStringLiteral("\uFEFFbom"), QStringLiteral("\uFDD0x"), QString("  x  "),
                                    QString("-0"), QVariant(), QString("")};
        for (int i = 0; i < int(notes.size()); ++i)
            runSql(db.name(), "INSERT INTO T_TEXT VALUES (?, ?)", {i, notes[i]});
        // Qt's SQLite driver binds UTF-16, of which SQLite drops a leading U+FEFF: that one as bytes.
        if (currentBackend() == Backend::SQLite)
            runSql(db.name(), "UPDATE T_TEXT SET NOTE = CAST(X'EFBBBF626F6D' AS TEXT) WHERE ID = 14");
        QCOMPARE(notes[14].toString(), QStringLiteral("\uFEFFbom"));
        SqlQuery q;
        q.setDatabaseName(db.name());
        q.setSqlText("SELECT * FROM T_TEXT ORDER BY ID");
        DataSource src;
        src.setDataset(&q);
        DatasetTableModel model;
        for (const int rows : {int(notes.size()), 7}) {
            runSql(db.name(), "DELETE FROM T_TEXT WHERE ID >= ?", {rows});
            q.open();
            model.setDataSource(&src);
            QCOMPARE(q.recordCount(), rows);
            Field *note = q["NOTE"];
            const int column = model.columnOf("NOTE");
            for (int pass = 0; pass < 2; ++pass)
                for (int r = 0; r < rows; ++r) {
                    q.setRecNo(r + 1);
                    const QVariant want = notes[r];
                    const QString text = want.toString();
                    const QVariant v = note->value();
                    QCOMPARE(v.isNull(), want.isNull());
                    QCOMPARE(v.toString(), text);
                    QCOMPARE(note->asString().isNull(), want.isNull());
                    QCOMPARE(note->asString(), text);
                    QCOMPARE(note->displayText(), text);
                    QCOMPARE(note->ref().toString(), text);
                    QCOMPARE(note->ref().isNull(), want.isNull());
                    QCOMPARE(note->valueAt(r), v);
                    const QModelIndex at = model.index(r, column);
                    QCOMPARE(at.data(Qt::DisplayRole).toString(), text);
                    QCOMPARE(at.data(Qt::EditRole).toString(), text);
                    QCOMPARE(at.data(DatasetTableModel::ValueRole), v);
                    QCOMPARE(model.displayText(r, column), text);
                    std::array<QModelRoleData, 3> roles{QModelRoleData(Qt::DisplayRole), QModelRoleData(Qt::EditRole),
                                                        QModelRoleData(DatasetTableModel::ValueRole)};
                    model.multiData(at, roles);
                    QCOMPARE(roles[0].data(), at.data(Qt::DisplayRole));
                    QCOMPARE(roles[1].data(), at.data(Qt::EditRole));
                    QCOMPARE(roles[2].data(), v);
                }
            q.close();
        }
    }

    // Values another writer stored for a row are followed by its calculated field, in
    // every state of the row: read at the open (its value made before, or not yet),
    // with a cached edit pending, stored since the open, open for editing.
    void calculatedFollowsStoredValues_data()
    {
        QTest::addColumn<QString>("row");
        for (const char *row : {"read, shown", "read, not shown", "pending edit", "stored since the open", "open"})
            QTest::newRow(row) << QString(row);
    }
    void calculatedFollowsStoredValues()
    {
        QFETCH(QString, row);
        ScratchDb db(Backend::SQLite);
        SqlQuery ds;
        readItems(ds, db.name(), [](Dataset *d) {
            return d->fieldByName("NAME")->asString() + "!" + d->fieldByName("MONEY")->asString();
        });
        UpdateSql u;
        u.setModifySql({"UPDATE T_ITEM SET NAME = :NAME, MONEY = :MONEY WHERE ID = :OLD_ID"});
        u.setInsertSql({"INSERT INTO T_ITEM (ID, NAME, MONEY) VALUES (:ID, :NAME, :MONEY)"});
        ds.setUpdateObject(&u);
        ds.open();
        Field *tag = ds["TAG"];
        int at = 1;
        if (row == "read, shown") {
            QCOMPARE(tag->valueAt(at).toString(), QString("r2!0.1"));
        } else if (row == "pending edit") {
            ds.setRecNo(at + 1);
            ds.edit();
            ds["MONEY"]->setValue(dec("0.20"));
            ds.post();
            QCOMPARE(tag->valueAt(at).toString(), QString("r2!0.2"));
        } else if (row == "stored since the open") {
            ds.append();
            ds["ID"]->setValue(9);
            ds["NAME"]->setText("r9");
            ds["MONEY"]->setValue(dec("0.20"));
            ds.post();
            ds.applyUpdates();
            ds.commitUpdates();
            at = ds.recordCount() - 1;
            QCOMPARE(tag->valueAt(at).toString(), QString("r9!0.2"));
        } else if (row == "open") {
            ds.setRecNo(at + 1);
            ds.edit();
        }
        if (row != "open")
            ds.first();
        const QString money = ds["MONEY"]->refAt(at).toString();
        ds.setStoredValues(at, {{"NAME", QString("乙")}});
        QCOMPARE(ds["NAME"]->valueAt(at).toString(), QString("乙"));
        QCOMPARE(tag->valueAt(at).toString(), "乙!" + money);
        if (row == "open")
            ds.post();
        ds.setRecNo(at + 1);
        QCOMPARE(tag->asString(), "乙!" + money);
    }

    // An open record copies only what it writes: the values it has not written read as
    // stored, in every state (editing, calculating, a second edit before the save,
    // values another writer stored meanwhile), and the save keeps both.
    void editReadsUnwrittenAsStored_data() { addBackendRows(); }
    void editReadsUnwrittenAsStored()
    {
        ScratchDb db(currentBackend());
        SqlQuery ds;
        readItems(ds, db.name(), [](Dataset *d) { return d->fieldByName("NAME")->asString() + "!"; });
        UpdateSql u;
        u.setModifySql({"UPDATE T_ITEM SET NAME = :NAME, MONEY = :MONEY WHERE ID = :OLD_ID"});
        ds.setUpdateObject(&u);
        ds.open();
        Field *name = ds["NAME"], *money = ds["MONEY"], *tag = ds["TAG"];
        ds.setRecNo(2);
        ds.edit();
        QCOMPARE(name->asString(), QString("r2"));
        money->setValue(dec("0.20"));
        QCOMPARE(tag->asString(), QString("r2!")); // calculated from a value not written
        QCOMPARE(money->oldValue(), dec("0.10"));
        ds.post();
        // A second edit before the save: the first one's write stays, the rest still reads as stored.
        ds.edit();
        QCOMPARE(money->value(), dec("0.20"));
        QCOMPARE(name->asString(), QString("r2"));
        money->setValue(dec("0.20")); // the value it holds: not a change
        ds.setStoredValues(1, {{"NAME", QString("乙")}});
        QCOMPARE(name->asString(), QString("乙"));
        ds.post();
        QCOMPARE(tag->asString(), QString("乙!"));
        QCOMPARE(name->valueAt(1), QVariant("乙"));
        QCOMPARE(money->valueAt(1), dec("0.20"));
        ds.applyUpdates();
        ds.commitUpdates();
        QCOMPARE(name->oldValue(), QVariant("乙"));
        QCOMPARE(money->oldValue(), dec("0.20"));
        ds.edit();
        ds.cancel();
        QCOMPARE(money->value(), dec("0.20"));
        ds.close();
        ds.open();
        ds.setRecNo(2);
        QCOMPARE(name->asString(), QString("乙"));
        QCOMPARE(money->value(), dec("0.20"));
    }

    // Date-time texts as SQLite keeps them read at the open as the field's own
    // conversion reads them: the forms read straight, and the near-alike ones left to it;
    // a text repeated from the row before, and one that differs from it in one place.
    void dateTimeTextsReadAsConverted()
    {
        ScratchDb db(Backend::SQLite);
        runSql(db.name(), "CREATE TABLE T_WHEN (ID INTEGER NOT NULL PRIMARY KEY, AT DATETIME, ON_DAY DATE)");
        const QStringList texts{"2026-03-14 09:30:05", "2026-03-14", "0001-01-01 00:00:00", "2024-02-29 23:59:59",
                                "9999-12-31 23:59:59", "2026-03-14 09:30:05.5", "2026-03-14 09:30:05.123456",
                                "2026-03-14T09:30:05", "2026/03/14", "2026-3-14", "2026-03-14 9:30:05",
                                "2026-03-14 09:30", "2026-03-14 09:3:05", "2026-03-14 24:00:00", "2026-03-1a",
                                // Repeats, and neighbours that differ from them in one place only.
                                "2026-03-14 09:30:05", "2026-03-14 09:30:05", "2026-03-14 09:31:05",
                                "2026-03-14 09:31:06", "2026-04-14 09:31:06", "2036-04-14 09:31:06",
                                "2026-03-14 09:30:05.5", "2026-03-14 09:30:05.6", "2026-03-14", "2026-03-14",
                                "2026-03-15", "2026-03-15 00:00:00", "2026-03-15"};
        SqlQuery q;
        q.setDatabaseName(db.name());
        q.setSqlText("SELECT * FROM T_WHEN ORDER BY ID");
        q.open(); // the fields, for their conversions
        QList<QVariant> wantAt, wantDay;
        for (int i = 0; i < int(texts.size()); ++i) {
            QVariant at, day;
            try {
                at = q["AT"]->convert(texts[i]);
                day = q["ON_DAY"]->convert(texts[i]);
            } catch (const ConvertError &) {
                continue; // not read by either
            }
            runSql(db.name(), "INSERT INTO T_WHEN VALUES (?, ?, ?)", {i, texts[i], texts[i]});
            wantAt << at;
            wantDay << day;
        }
        QVERIFY(wantAt.size() >= 20);
        q.close();
        q.open();
        QCOMPARE(q.recordCount(), wantAt.size());
        for (int r = 0; r < int(wantAt.size()); ++r, q.next()) {
            QCOMPARE(q["AT"]->value(), wantAt[r]);
            QCOMPARE(q["ON_DAY"]->value(), wantDay[r]);
        }
    }

    // A fixed-width CHAR column (one made outside the program's schema) reads without
    // its padding, so that a save without change is not refused as too wide.
    void paddedCharReadTrimmed()
    {
        if (!backends().contains(Backend::PostgreSQL))
            QSKIP("needs PostgreSQL (VELMORA_TEST_PG)");
        ScratchDb db(Backend::PostgreSQL);
        runSql(db.name(), "CREATE TABLE T_FLAG (ID VARCHAR(4) NOT NULL PRIMARY KEY, FLAG CHAR(2), CODE CHAR(6))");
        runSql(db.name(), "INSERT INTO T_FLAG VALUES ('A', '否', 'x y'), ('B', NULL, '')");
        SqlQuery q;
        q.setDatabaseName(db.name());
        q.setSqlText("SELECT * FROM T_FLAG ORDER BY ID");
        auto *u = new UpdateSql(&q);
        u->setModifySql({"UPDATE T_FLAG SET FLAG = :FLAG, CODE = :CODE WHERE ID = :OLD_ID "
                         "AND FLAG IS NOT DISTINCT FROM :OLD_FLAG AND CODE IS NOT DISTINCT FROM :OLD_CODE"});
        q.setUpdateObject(u);
        q.open();
        QCOMPARE(q["FLAG"]->asString(), QString("否"));
        QCOMPARE(q["CODE"]->value(), QVariant(QString("x y")));
        q.edit();
        q["CODE"]->setText("z");
        q.post();
        QCOMPARE(scalar(db.name(), "SELECT TRIM(CODE) FROM T_FLAG WHERE ID = 'A'"), QString("z"));
        q.next();
        QVERIFY(q["FLAG"]->isNull());
        QCOMPARE(q["CODE"]->value(), QVariant(QString("")));
    }
    // A read that fails in a later chunk of rows fails as a whole, and leaves the
    // connection free for the next statement, in no transaction.
    void failureInALaterChunk()
    {
        if (!backends().contains(Backend::PostgreSQL))
            QSKIP("needs PostgreSQL (VELMORA_TEST_PG)");
        ScratchDb db(Backend::PostgreSQL);
        SqlQuery q;
        q.setDatabaseName(db.name());
        q.setSqlText("SELECT I, 1 / (9000 - I) AS R FROM generate_series(1, 12000) I");
        QVERIFY_THROWS_EXCEPTION(DbError, q.open());
        QVERIFY(!q.active());
        QCOMPARE(PQtransactionStatus(pgHandle(DbRegistry::database(db.name()))), PQTRANS_IDLE);
        q.setSqlText("SELECT I FROM generate_series(1, 9000) I");
        q.open();
        QCOMPARE(q.recordCount(), 9000);
    }
    // A dataset opens while a plain statement on the same connection is still being read.
    void opensBesideAStatementBeingRead_data() { addBackendRows(); }
    void opensBesideAStatementBeingRead()
    {
        ScratchDb db(currentBackend());
        runSql(db.name(), "CREATE TABLE T_N (ID INTEGER NOT NULL PRIMARY KEY)");
        runSql(db.name(), "INSERT INTO T_N VALUES (1), (2), (3)");
        QSqlQuery reading = runSql(db.name(), "SELECT ID FROM T_N ORDER BY ID");
        QVERIFY(reading.next());
        SqlQuery q;
        q.setDatabaseName(db.name());
        q.setSqlText("SELECT * FROM T_N ORDER BY ID");
        q.open();
        QCOMPARE(q.recordCount(), 3);
    }
};

VELMORA_TEST_MAIN(TestDataset)
#include "tst_dataset.moc"
