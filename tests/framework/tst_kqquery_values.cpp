// Automatic values on append: every kind, the counter statements on each backend,
// the end of a counter's width, and ids taken twice in one second.
#include "KQQueryFixture.h"

using namespace velmora;
using namespace velmora::test;
using namespace kqtest;

namespace {

// A query whose server clock is set by the test.
class ClockQuery : public TKQQuery {
public:
    using TKQQuery::TKQQuery;
    // With this value the stamp rules give "070305090807", two digits each for year, month, day,
    // hour, minute and second. Tests can therefore compare whole ids, and appends share one second
    // until the test changes the value.
    QDateTime now = QDateTime(QDate(2007, 3, 5), QTime(9, 8, 7));
    // Tells the two clock sources apart: stampClock expects the count to stay put once the stamp
    // no longer comes from serverNow.
    int clockReads = 0;

protected:
    QDateTime serverNow() const override
    {
        // The overridden function is const, so the count goes through a const_cast. That is well
        // defined here because the tests create their ClockQuery objects as non-const locals.
        ++const_cast<ClockQuery *>(this)->clockReads;
        return now;
    }
};

// Prepares a query on the counter table but neither opens it nor sets insert rules; each test does
// both before its first append. YearMonth and Today are fixed so that the Y, M and D counters have
// known date parts: 2007, 200703 and 20070305.
void setUpCounter(TKQQuery &q, const QString &db)
{
    q.setObjectName("CounterQuery");
    q.setDatabaseName(db);
    q.setTableName("KQ_T_COUNTER");
    q.setCachedUpdates(true);
    auto *u = new UpdateSql(&q);
    u->setInsertSql({"INSERT INTO KQ_T_COUNTER (ID, NAME) VALUES (:ID, :NAME)"});
    // The row is found by the key it had before the edit, so an update that changes ID itself
    // still reaches the stored row.
    u->setModifySql({"UPDATE KQ_T_COUNTER SET ID = :ID, NAME = :NAME WHERE ID = :OLD_ID"});
    u->setDeleteSql({"DELETE FROM KQ_T_COUNTER WHERE ID = :OLD_ID"});
    q.setUpdateObject(u);
    q.YearMonth = "200703";
    q.Today = "20070305";
}

} // namespace

// Qt Test pairs each slot with the slot of the same name ending in _data and runs it once per data
// row, here mostly once per backend. Each run makes its own ScratchDb, so stored rows and used
// numbers do not pass from one run to the next.
class TestKQQueryValues : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function and each data row. The tests compare the complete list of
    // recorded messages, so one left over from an earlier run would fail them.
    void init() { prompts().clear(); }

    // Each counter kind continues the largest stored number of its own prefix and
    // date part; the table of cases runs on each backend.
    void counters_data() { addBackendRows(); }
    void counters()
    {
        ScratchDb db(currentBackend());
        createTables(db.name());
        // In a refused case message holds the first, specific text; the general "数据插入错误" is
        // expected after it in each of them.
        struct Case {
            const char *name;
            QStringList stored;
            TInsertData rule;
            QString expected; // empty: refused
            QString message;
        };
        // Rows are stored under the name "keep" only for id 9001, so this condition hides 9007.
        // The largest visible counter is then 001 and the next id is 9002, where without the
        // condition it would be 9008.
        TInsertData extra = rule("ID", "C", {}, "9", 3);
        extra.ExtraWhere = "NAME = 'keep'";
        // The width counts the date part but not the prefix: rule M with prefix R and width 10
        // gives R, 200703 and four digits, so R2007030009 leads to R2007030010. Width 6 leaves a
        // month counter no digits and is refused. A short stored value is filled with zeros on the
        // right, 12 becoming 12000 and then 12001. With width 0 the stored texts compare as text,
        // so "7" beats "41" and 8 follows.
        const QList<Case> cases{
            {"prefix continues its own numbers", {"001001", "001002", "002009"}, rule("ID", "C", {}, "001", 3), "001003", {}},
            {"empty table starts at one, padded", {}, rule("ID", "C", {}, "001", 3), "001001", {}},
            {"lower-case kind", {"5"}, rule("ID", "c", {}, {}, 3), "501", {}},
            {"short stored counter padded on the right", {"12"}, rule("ID", "C", {}, {}, 5), "12001", {}},
            {"wide counter: nine zeros at most", {}, rule("ID", "C", {}, {}, 12), "0000000001", {}},
            {"bare next number", {"7", "41"}, rule("ID", "C", {}, {}, 0), "8", {}},
            {"year counter", {"2006000007", "2007000041"}, rule("ID", "Y", {}, {}, 10), "2007000042", {}},
            {"first of a year", {"2006000007"}, rule("ID", "Y", {}, {}, 10), "2007000001", {}},
            {"month counter with prefix", {"R2007030009", "R2007020077", "S2007030099"}, rule("ID", "M", {}, "R", 10),
             "R2007030010", {}},
            {"day counter", {"20070305001", "20070304555"}, rule("ID", "D", {}, {}, 11), "20070305002", {}},
            {"extra condition", {"9001", "9007"}, extra, "9002", {}},
            {"width used up", {"999"}, rule("ID", "C", {}, {}, 3), {},
             "编号已经用到最大值 999，不能再增加新的记录"},
            {"width of the date part only", {}, rule("ID", "M", {}, {}, 6), {}, "编号字段需插入的值是空的"},
        };
        // The table is emptied and a new query made for each case, because a row or rule left from
        // the previous case would change the largest number found.
        for (const Case &c : cases) {
            runSql(db.name(), "DELETE FROM KQ_T_COUNTER");
            for (const QString &id : c.stored)
                runSql(db.name(), "INSERT INTO KQ_T_COUNTER (ID, NAME) VALUES (?, ?)",
                       {id, id == "9001" ? "keep" : "other"});
            // init() clears the messages once per backend, not per case, so a refusal in one case
            // would otherwise show up in the next.
            prompts().clear();
            TKQQuery q;
            setUpCounter(q, db.name());
            q.SetInsertData({c.rule});
            q.OpenQuery();
            q.AppendRecord();
            if (c.expected.isEmpty()) {
                // A refused counter must also undo the append, leaving no half-filled record in
                // edit. The case name is passed along because all cases share one data row and a
                // failure could not be told apart otherwise.
                QVERIFY2(!q.isEditing(), c.name);
                QCOMPARE(prompts().texts(), QStringList({c.message, "数据插入错误"}));
            } else {
                QVERIFY2(q.isEditing(), c.name);
                QCOMPARE(q["ID"]->asString(), c.expected);
                QVERIFY2(prompts().texts().isEmpty(), c.name);
            }
        }
    }

    // The counter statement binds its prefix and date part and reads on both backends.
    void counterStatement()
    {
        ScratchDb db(Backend::SQLite);
        TKQQuery q;
        q.setDatabaseName(db.name());
        q.setTableName("KQ_ROOM_TABLE");
        q.YearMonth = "200703";
        // The statement is only built, not run, so neither the table nor an open query is needed.
        // YearMonth has to be set first, since the M kind binds it as a parameter.
        TKQQuery::Statement s = q.BuildCounterSQL(rule("ROOM_RECORD_ID", "M", {}, "R", 10));
        // The counter starts at position 8: one character of prefix, six of year and month, then
        // the next. The length passed is the full rule width of 10; SUBSTR simply returns the
        // fewer characters that are left.
        QCOMPARE(s.text, QString("SELECT MAX(SUBSTR(CAST(ROOM_RECORD_ID AS TEXT),8,10)) From KQ_ROOM_TABLE WHERE "
                                 "SUBSTR(CAST(ROOM_RECORD_ID AS TEXT),2,6)= ? AND  SUBSTR(CAST(ROOM_RECORD_ID AS TEXT),1,1) = ?"));
        // The order must follow the question marks in the text: date part first, prefix second.
        QCOMPARE(s.params, QVariantList({"200703", "R"}));
        // A plain counter has no date part, so only the prefix is compared, and the number starts
        // right after its three characters at position 4.
        s = q.BuildCounterSQL(rule("REGION_RECORD_ID", "C", {}, "001", 3));
        QCOMPARE(s.text, QString("SELECT MAX(SUBSTR(CAST(REGION_RECORD_ID AS TEXT),4,3)) From KQ_ROOM_TABLE WHERE "
                                 "SUBSTR(CAST(REGION_RECORD_ID AS TEXT),1,3) = ?"));
        // Without prefix and width there is nothing to cut out, so the maximum is taken over the
        // bare column and no WHERE is written.
        s = q.BuildCounterSQL(rule("ORDER_ID", "C"));
        QCOMPARE(s.text, QString("SELECT MAX(ORDER_ID) From KQ_ROOM_TABLE"));
    }

    // A counter at the end of its width refuses every later append too, instead of
    // handing out "000" again and again.
    void counterAtEndRefusesEveryAppend_data() { addBackendRows(); }
    void counterAtEndRefusesEveryAppend()
    {
        ScratchDb db(currentBackend());
        createTables(db.name());
        // Leaves exactly one free number, P999, which the first append takes.
        runSql(db.name(), "INSERT INTO KQ_T_COUNTER (ID) VALUES ('P998')");
        TKQQuery q;
        setUpCounter(q, db.name());
        q.SetInsertData({rule("ID", "C", {}, "P", 3)});
        q.OpenQuery();
        q.AppendRecord();
        QCOMPARE(q["ID"]->asString(), QString("P999"));
        q.SaveRecord();
        // Two rounds show that a refused append changes nothing the next one depends on: both read
        // 999 as the largest number and both refuse.
        for (int i = 0; i < 2; ++i) {
            prompts().clear();
            q.AppendRecord();
            QVERIFY(!q.isEditing());
            QCOMPARE(prompts().texts().value(0), QString("编号已经用到最大值 999，不能再增加新的记录"));
        }
        QCOMPARE(countOf(db.name(), "KQ_T_COUNTER"), 2);
        // P000 is what 999 + 1 = 1000 would become if it were cut to its last three digits.
        QCOMPARE(countOf(db.name(), "KQ_T_COUNTER", "ID = 'P000'"), 0);
    }

    // Fixed values, flags, copies and time stamps, and their refusals.
    void fixedKinds_data() { addBackendRows(); }
    void fixedKinds()
    {
        ScratchDb db(currentBackend());
        createTables(db.name());
        insertMaster(db.name(), "M1", "甲");
        TKQQuery source;
        setUpMaster(source, db.name());
        // The source must be open on a record before the append, because the NOTE rule copies the
        // NAME of its current row.
        source.OpenQuery();

        TKQQuery q;
        setUpMaster(q, db.name());
        // The kinds "b" and "t" are given in lower case on purpose; they must work like their
        // capitals.
        q.SetInsertData({rule("CREATE_NAME", "A", "张三"), rule("FLAG", "L", "是"), rule("NOTE", "b", "NAME"),
                         rule("REC_ID", "t", {}, "R"), rule("STATUS", "A", "未审核")});
        // Index 2 is the NOTE rule. The source is set on the query's own rule list, so it has to
        // come after SetInsertData, which fills that list, and before the append that reads it.
        q.InsertData[2].SourceDataSet = &source;
        q.OpenQuery();
        // The reference time comes from the database through the dialect's own expression, so a
        // difference between the clocks of the test machine and the server cannot upset the
        // comparison. It is read before the append so that the stamp cannot be earlier.
        const QDateTime before =
            QDateTime::fromString(scalar(db.name(), "SELECT " + DbRegistry::dialect(db.name()).nowTextExpr()),
                                  kDateTimeFormat);
        q.AppendRecord();
        QVERIFY(q.isEditing());
        QCOMPARE(q["CREATE_NAME"]->asString(), QString("张三"));
        QCOMPARE(q["FLAG"]->asInteger(), 1);
        QCOMPARE(q["NOTE"]->asString(), QString("甲"));
        QCOMPARE(q["STATUS"]->asString(), QString("未审核"));
        const QString id = q["REC_ID"]->asString();
        // One character of prefix plus twelve digits of date and time.
        QCOMPARE(id.size(), 13);
        QVERIFY(id.startsWith("R"));
        // The id holds a two-digit year, which Qt would read as 19xx, so the century is put in
        // front before parsing.
        const QDateTime stamp = QDateTime::fromString("20" + id.mid(1), "yyyyMMddhhmmss");
        QVERIFY2(stamp.isValid() && before.isValid() && before.secsTo(stamp) >= 0 && before.secsTo(stamp) < 30,
                 qPrintable(id));
        q.SaveRecord();
        QCOMPARE(countOf(db.name(), "KQ_T_MASTER", "REC_ID = ? AND FLAG = 1 AND NOTE = ?", {id, "甲"}), 1);

        // "否" and any other text give False.
        q.SetInsertData({rule("REC_ID", "A", "M9"), rule("FLAG", "L", "否")});
        q.AppendRecord();
        QCOMPARE(q["FLAG"]->asInteger(), 0);
        q.CancelRecord();

        // The flag cancelled tells the two outcomes apart: the append is undone, or the record
        // stays in edit without values.
        struct Refusal {
            TInsertDataArray rules;
            QStringList messages;
            bool cancelled;
        };
        // An empty value cancels the append, and the message names the field by the caption given
        // last in the rule. The unknown kind "X" gives only the general message and leaves the
        // record in edit.
        const QList<Refusal> refusals{
            {{rule("CREATE_NAME", "A", {}, {}, 0, "建档人员")}, {"建档人员字段需插入的值是空的", "数据插入错误"}, true},
            {{rule("FLAG", "L", {}, {}, 0, "标志")}, {"标志字段需插入的值是空的", "数据插入错误"}, true},
            {{rule("REC_ID", "X", "1"), rule("NAME", "A", "不写")}, {"数据插入错误"}, false},
        };
        for (const Refusal &r : refusals) {
            prompts().clear();
            q.SetInsertData(r.rules);
            q.AppendRecord();
            QCOMPARE(q.isEditing(), !r.cancelled);
            QCOMPARE(prompts().texts(), r.messages);
            if (q.isEditing()) {
                // NAME has a valid rule, but it stands after the unknown kind. That it is still
                // null shows that the rules stop at the bad one.
                QVERIFY(q["REC_ID"]->isNull() && q["NAME"]->isNull());
                q.CancelRecord();
            }
        }

        // A counter whose field the result set lacks writes nothing; the rules after it still run.
        prompts().clear();
        q.SetInsertData({rule("NO_SUCH_FIELD", "C", {}, {}, 3), rule("NAME", "A", "乙")});
        q.AppendRecord();
        QVERIFY(q.isEditing());
        QCOMPARE(q["NAME"]->asString(), QString("乙"));
        QVERIFY(prompts().texts().isEmpty());
        q.CancelRecord();

        // A counter needs the table name; a day counter needs the day.
        TKQQuery noTable;
        // The object name is part of the expected message, so that the user can tell which query
        // lacks its table.
        noTable.setObjectName("Query2");
        noTable.setDatabaseName(db.name());
        // A SELECT that names the table is not enough; the counter uses only the name given by
        // setTableName.
        noTable.setSql({"SELECT * FROM KQ_T_COUNTER"});
        noTable.SetInsertData({rule("ID", "C", {}, {}, 3)});
        noTable.OpenQuery();
        prompts().clear();
        noTable.AppendRecord();
        QCOMPARE(prompts().texts(), QStringList({"Query2必须有一个表名", "数据插入错误"}));
        QVERIFY(noTable.isEditing()); // the record stays appended
        noTable.CancelRecord();

        TKQQuery noDay;
        setUpCounter(noDay, db.name());
        // setUpCounter has filled the day, so it is emptied again to reach the refusal of the D
        // kind.
        noDay.Today.clear();
        noDay.SetInsertData({rule("ID", "D", {}, {}, 11)});
        noDay.OpenQuery();
        prompts().clear();
        noDay.AppendRecord();
        QCOMPARE(prompts().texts(), QStringList({"没有Day值", "数据插入错误"}));
    }

    // Off the server dialect the stamp reads the workstation's clock.
    void stampClock()
    {
        ScratchDb db(Backend::SQLite);
        createTables(db.name());
        ClockQuery q;
        setUpMaster(q, db.name());
        q.SetInsertData({rule("REC_ID", "T", {}, "R")});
        q.OpenQuery();
        q.AppendRecord();
        QCOMPARE(q["REC_ID"]->asString(), QString("R070305090807"));
        // One append reads the clock exactly once, so a single stamp cannot mix two moments.
        QCOMPARE(q.clockReads, 1);
        q.CancelRecord();
        // Switching the dialect on the same query leaves the rules as they were. The unchanged
        // count then proves that serverNow is passed by, and the real clock cannot give the fixed
        // stamp of 2007.
        q.SqlType = urStandard;
        q.AppendRecord();
        QCOMPARE(q.clockReads, 1);
        QVERIFY(q["REC_ID"]->asString() != QString("R070305090807"));
    }

    // Two appends in one second take the same stamp: the save moves the second to the
    // stamp with a counter within the column's width, on both write paths.
    void twoAppendsInOneSecond_data()
    {
        addBackendRows("writeThrough", {{"by statements", false}, {"by key", true}});
    }
    void twoAppendsInOneSecond()
    {
        QFETCH(bool, writeThrough);
        ScratchDb db(currentBackend());
        createTables(db.name());
        ClockQuery q;
        setUpMaster(q, db.name());
        q.WriteThrough = writeThrough;
        q.SetInsertData({rule("REC_ID", "T", {}, "R"), rule("NAME", "A", "同秒")});
        // The stamps here do collide with stored ones, yet no message may appear: the save has to
        // settle the duplicate by taking a new id instead of reporting it.
        q.SetCheckData({check("SELECT REC_ID FROM KQ_T_MASTER WHERE ", "REC_ID", "REC_ID", "记录编号重复", true)});
        q.OpenQuery();
        QStringList ids;
        for (int i = 0; i < 3; ++i) {
            q.AppendRecord();
            // The append hands out the plain stamp each time, even when it is already stored. The
            // clash is settled only in SaveRecord, so code that reads the id before the save may
            // see one that later changes.
            QCOMPARE(q["REC_ID"]->asString(), QString("R070305090807"));
            q.SaveRecord();
            QVERIFY(q.Saved);
            ids << q["REC_ID"]->asString();
        }
        QCOMPARE(prompts().texts(), QStringList());
        // The first save finds the stamp free. The second appends the counter 1 to it and the
        // third 2, so the ids grow from 13 to 14 characters.
        QCOMPARE(ids, QStringList({"R070305090807", "R0703050908071", "R0703050908072"}));
        QCOMPARE(countOf(db.name(), "KQ_T_MASTER"), 3);
    }

    // Inside one transaction the stamps taken are read once for the run: the ids the run
    // gave out, and one a statement of the same transaction wrote meanwhile (found by the
    // insert's key), are both passed over.
    void stampsOfOneTransaction_data()
    {
        addBackendRows("writeThrough", {{"by statements", false}, {"by key", true}});
    }
    void stampsOfOneTransaction()
    {
        QFETCH(bool, writeThrough);
        ScratchDb db(currentBackend());
        createTables(db.name());
        // The plain stamp is taken before the run begins, so even the first save has to add a
        // counter.
        runSql(db.name(), "INSERT INTO KQ_T_MASTER (REC_ID, NAME) VALUES ('R070305090807', '先存')");
        ClockQuery q;
        setUpMaster(q, db.name());
        q.WriteThrough = writeThrough;
        q.SetInsertData({rule("REC_ID", "T", {}, "R"), rule("NAME", "A", "同秒")});
        q.OpenQuery();
        // All three saves and the foreign insert share this transaction, which is what lets the
        // stamps taken be read just once.
        beginTransaction(db.name());
        QStringList ids;
        for (int i = 0; i < 3; ++i) {
            q.AppendRecord();
            q.SaveRecord();
            QVERIFY(q.Saved);
            ids << q["REC_ID"]->asString();
            // This row bypasses the query, so the ids it has noted for the run do not include
            // counter 2. Only the key refusing the second insert reveals it.
            if (i == 0)
                runSql(db.name(), "INSERT INTO KQ_T_MASTER (REC_ID, NAME) VALUES ('R0703050908072', '别处')");
        }
        commitTransaction(db.name());
        QCOMPARE(prompts().texts(), QStringList());
        // Counter 1 goes to the first save, 2 is found occupied by the second, which moves on to
        // 3, and the third takes 4. With the two rows written directly that makes five.
        QCOMPARE(ids, QStringList({"R0703050908071", "R0703050908073", "R0703050908074"}));
        QCOMPARE(countOf(db.name(), "KQ_T_MASTER"), 5);
    }

    // Another workstation saves the same stamp after this save found it free (as the row is
    // posted): the insert is refused by the key and written again under the next free id in
    // the same transaction.
    void stampTakenDuringTheSave_data() { addBackendRows(); }
    void stampTakenDuringTheSave()
    {
        ScratchDb db(currentBackend());
        createTables(db.name());
        SecondConnection other(db, "OtherWorkstation");
        ClockQuery q;
        setUpMaster(q, db.name());
        q.SetInsertData({rule("REC_ID", "T", {}, "R"), rule("NAME", "A", "本机")});
        // The handler refers to the second connection by reference. That connection is declared
        // before the query, so it outlives the handler.
        q.setHandler(DatasetEvent::BeforePost, [&](Dataset *) {
            runSql(other.name(), "INSERT INTO KQ_T_MASTER (REC_ID, NAME) VALUES ('R070305090807', '他机')");
        });
        q.OpenQuery();
        q.AppendRecord();
        q.SaveRecord();
        QVERIFY(q.Saved);
        QCOMPARE(prompts().texts(), QStringList());
        QCOMPARE(q["REC_ID"]->asString(), QString("R0703050908071"));
        // Both rows must survive: the rival keeps the plain stamp, and this save must not
        // overwrite it but store its own row beside it.
        QCOMPARE(scalar(db.name(), "SELECT NAME FROM KQ_T_MASTER WHERE REC_ID = 'R0703050908071'"), QString("本机"));
        QCOMPARE(scalar(db.name(), "SELECT NAME FROM KQ_T_MASTER WHERE REC_ID = 'R070305090807'"), QString("他机"));
    }

    // The same through the statements the schema derives for a table, which name only the
    // columns a new row fills: the retry writes the row whole under the next free id.
    void stampTakenDuringTheSchemaInsert_data() { addBackendRows(); }
    void stampTakenDuringTheSchemaInsert()
    {
        ScratchDb db(currentBackend());
        createSchema(db.name());
        SecondConnection other(db, "OtherWorkstation");
        ClockQuery q;
        q.setObjectName("ModelQuery");
        q.setDatabaseName(db.name());
        q.setCachedUpdates(true);
        // No insert, modify or delete text is given here, unlike in setUpMaster and setUpCounter;
        // UseTable has to supply them from the schema.
        q.UseTable("KQ_ROOM_MODEL_TABLE", new UpdateSql(&q));
        q.SetInsertData({rule("MODEL_RECORD_ID", "T", {}, "R"), rule("REGION_RECORD_ID", "A", "001"),
                         rule("ROOM_MODEL", "A", "本机")});
        q.setHandler(DatasetEvent::BeforePost, [&](Dataset *) {
            runSql(other.name(), "INSERT INTO KQ_ROOM_MODEL_TABLE (MODEL_RECORD_ID, REGION_RECORD_ID, ROOM_MODEL) "
                                 "VALUES ('R070305090807', '001', '他机')");
        });
        q.OpenQuery();
        q.AppendRecord();
        // No rule fills this column, so its value exists only because it was typed. Finding it in
        // the stored row shows that the retry carries more than the automatic values.
        q["BUILD_AREA"]->setAsString("91.2468");
        q.SaveRecord();
        QVERIFY(q.Saved);
        QCOMPARE(prompts().texts(), QStringList());
        QCOMPARE(q["MODEL_RECORD_ID"]->asString(), QString("R0703050908071"));
        QCOMPARE(scalar(db.name(), "SELECT ROOM_MODEL FROM KQ_ROOM_MODEL_TABLE WHERE MODEL_RECORD_ID = 'R0703050908071' "
                                   "AND BUILD_AREA = 91.2468"),
                 QString("本机"));
        QCOMPARE(scalar(db.name(), "SELECT ROOM_MODEL FROM KQ_ROOM_MODEL_TABLE WHERE MODEL_RECORD_ID = 'R070305090807'"),
                 QString("他机"));
    }

    // Another workstation takes the counter between append and save: the save takes
    // the next one.
    void counterTakenMeanwhile_data() { addBackendRows(); }
    void counterTakenMeanwhile()
    {
        ScratchDb db(currentBackend());
        createTables(db.name());
        TKQQuery q;
        setUpCounter(q, db.name());
        q.SetInsertData({rule("ID", "C", {}, "K", 3)});
        q.SetCheckData({check("SELECT ID FROM KQ_T_COUNTER WHERE ", "ID", "ID", "编号重复", true)});
        q.OpenQuery();
        q.AppendRecord();
        QCOMPARE(q["ID"]->asString(), QString("K001"));
        // Written directly, after the query has already shown K001, so the query learns of it only
        // when it saves.
        runSql(db.name(), "INSERT INTO KQ_T_COUNTER (ID) VALUES ('K001')");
        q.SaveRecord();
        QVERIFY(q.Saved);
        // The number is worked out again during the save: K001 is now stored, so K002 follows. The
        // user sees no message, and the field shows the id that was really written.
        QCOMPARE(q["ID"]->asString(), QString("K002"));
        QCOMPARE(countOf(db.name(), "KQ_T_COUNTER"), 2);
        QVERIFY(prompts().texts().isEmpty());
    }
};

VELMORA_TEST_MAIN(TestKQQueryValues)
#include "tst_kqquery_values.moc"
