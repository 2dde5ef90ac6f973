// Record operations of the query: checks and their messages, the write paths,
// edit stamps, cancelling, and deleting a record with its detail rows.
#include "KQQueryFixture.h"

#include <QLineEdit>
#include <QWidget>

using namespace velmora;
using namespace velmora::test;
using namespace kqtest;

namespace {

TCheckDataArray nameUnique()
{
    return {check("SELECT REC_ID FROM KQ_T_MASTER WHERE ", "NAME", "NAME", "名称重复", true)};
}

} // namespace

class TestKQQueryRecords : public QObject {
    Q_OBJECT
private slots:
    void init() { prompts().clear(); }

    // Each failing test or check leaves the record open with its message.
    void checkMessages_data()
    {
        QTest::addColumn<int>("backendNo");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QList<Backend> bs = backends();
        for (int b = 0; b < bs.size(); ++b) {
            const QString tag = backendName(bs[b]);
            QTest::newRow(qPrintable(tag + ": required")) << b << "NAME" << "" << "名称必须有一个值";
            QTest::newRow(qPrintable(tag + ": required, blanks")) << b << "NAME" << "  " << "名称必须有一个值";
            QTest::newRow(qPrintable(tag + ": number")) << b << "NOTE" << "12x" << "备注是错误的数据";
            QTest::newRow(qPrintable(tag + ": date")) << b << "REC_ID" << "2007-13-01" << "编号是错误的数据";
            QTest::newRow(qPrintable(tag + ": duplicate")) << b << "NAME" << "已有" << "名称重复";
            QTest::newRow(qPrintable(tag + ": duplicate, other case")) << b << "NAME" << "abc" << "名称重复";
            QTest::newRow(qPrintable(tag + ": duplicate, trailing blanks")) << b << "NAME" << "ABC  " << "名称重复";
            QTest::newRow(qPrintable(tag + ": must exist")) << b << "NAME" << "无此人" << "没有这个用户";
            QTest::newRow(qPrintable(tag + ": quote is a value")) << b << "NAME" << "O'Brien" << "";
        }
    }
    void checkMessages()
    {
        QFETCH(int, backendNo);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        ScratchDb db(backends().at(backendNo));
        createTables(db.name());
        insertMaster(db.name(), "M1", "已有");
        insertMaster(db.name(), "M2", "ABC");
        runSql(db.name(), "INSERT INTO KQ_T_COUNTER (ID, NAME) VALUES ('U1', '已有'), ('U2', 'ABC'), ('U3', 'O''Brien'), "
                          "('U4', '新名')");

        TKQQuery q;
        setUpMaster(q, db.name());
        TFieldsData name = column("NAME", "名称");
        name.Required = true;
        q.SetFieldsData({column("REC_ID", "编号", "D"), name, column("NOTE", "备注", "N")});
        TCheckDataArray checks = nameUnique();
        checks << check("SELECT ID FROM KQ_T_COUNTER WHERE ", "NAME", "NAME", "没有这个用户", false);
        q.SetCheckData(checks);
        q.OpenQuery();
        q.AppendRecord();
        q["REC_ID"]->setAsString("2007-3-5");
        q["NAME"]->setAsString("新名");
        q[field]->setAsString(text);
        if (message.isEmpty()) {
            q.SaveRecord();
            QVERIFY(q.Saved);
            QVERIFY(prompts().texts().isEmpty());
            QCOMPARE(countOf(db.name(), "KQ_T_MASTER", "NAME = ?", {text}), 1);
            return;
        }
        QVERIFY_THROWS_EXCEPTION(AbortError, q.SaveRecord());
        QCOMPARE(prompts().texts(), QStringList({message}));
        QCOMPARE(q.state(), DatasetState::Insert);
        QVERIFY(!q.Saved);
        QCOMPARE(countOf(db.name(), "KQ_T_MASTER"), 2);
    }

    // A date text is stored as 'YYYY-MM-DD'; existence checks fill fields from the
    // found row; a key term without a value skips its check when asked to.
    void checkEffects_data() { addBackendRows(); }
    void checkEffects()
    {
        ScratchDb db(currentBackend());
        createTables(db.name());
        runSql(db.name(), "INSERT INTO KQ_T_COUNTER (ID, NAME) VALUES ('E01', '李四')");
        TKQQuery q;
        setUpMaster(q, db.name());
        q.SetFieldsData({column("REC_ID", "编号", "D"), column("NAME", "名称")});
        TCheckData exists = check("SELECT NAME, ID FROM KQ_T_COUNTER WHERE ", "NOTE", "ID", "没有这个员工", false);
        exists.FillFields = "NAME, CREATE_NAME";
        exists.SkipIfEmpty = true;
        q.SetCheckData({exists});
        q.OpenQuery();

        q.AppendRecord();
        q["REC_ID"]->setAsString("2007-3-5");
        q["NOTE"]->setAsString("e01");
        q.SaveRecord();
        QCOMPARE(q["REC_ID"]->asString(), QString("2007-03-05"));
        QCOMPARE(q["NAME"]->asString(), QString("李四"));
        QCOMPARE(q["CREATE_NAME"]->asString(), QString("E01"));

        q.AppendRecord();
        q["REC_ID"]->setAsString("2007-03-06");
        q.SaveRecord(); // NOTE empty: the check is skipped
        QVERIFY(q.Saved);
        QCOMPARE(countOf(db.name(), "KQ_T_MASTER"), 2);
    }

    // A uniqueness check runs on a new record always, on an edited one only when a key changed.
    void uniqueOnlyWhenChanged_data() { addBackendRows(); }
    void uniqueOnlyWhenChanged()
    {
        ScratchDb db(currentBackend());
        createTables(db.name());
        insertMaster(db.name(), "M1", "甲");
        insertMaster(db.name(), "M2", "乙");
        TKQQuery q;
        setUpMaster(q, db.name());
        q.SetCheckData(nameUnique());
        q.OpenQuery();
        q.EditRecord(); // M1
        q["AMOUNT"]->setAsString("3.25");
        q.SaveRecord(); // name unchanged: not checked, so its own row is no duplicate
        QVERIFY(q.Saved);
        q.EditRecord();
        q["NAME"]->setAsString("乙");
        QVERIFY_THROWS_EXCEPTION(AbortError, q.SaveRecord());
        QCOMPARE(prompts().texts(), QStringList({"名称重复"}));
        q.CancelRecord();
        QVERIFY(StrToMoney(scalar(db.name(), "SELECT AMOUNT FROM KQ_T_MASTER WHERE REC_ID = 'M1'")) ==
                *Decimal::parse("3.25"));
    }

    // A confirming check asks; Yes goes on (asked once per statement), No keeps the record open.
    void confirmingCheck_data() { addBackendRows(); }
    void confirmingCheck()
    {
        ScratchDb db(currentBackend());
        createTables(db.name());
        TKQQuery q;
        setUpMaster(q, db.name());
        TCheckData ask = check("SELECT ID FROM KQ_T_COUNTER WHERE ", "NAME", "NAME", "这个名称不在名单中，是否继续", false);
        ask.ConfirmOnly = true;
        ask.FillFields = "NOTE";
        q.SetCheckData({ask, ask});
        q.OpenQuery();
        q.AppendRecord();
        q["REC_ID"]->setAsString("C1");
        q["NAME"]->setAsString("新人");
        q["NOTE"]->setAsString("旧值");
        prompts().answer(false);
        QVERIFY_THROWS_EXCEPTION(AbortError, q.SaveRecord());
        QCOMPARE(prompts().texts(), QStringList({"这个名称不在名单中，是否继续 ?"}));
        QCOMPARE(q.state(), DatasetState::Insert);

        prompts().clear();
        prompts().answer(true);
        q.SaveRecord();
        QVERIFY(q.Saved);
        QCOMPARE(prompts().texts(), QStringList({"这个名称不在名单中，是否继续 ?"})); // the same statement twice: one question
        QVERIFY(q["NOTE"]->isNull());
        QCOMPARE(countOf(db.name(), "KQ_T_MASTER", "REC_ID = 'C1'"), 1);
    }

    // A save with Verifying on runs no test and no check; a save in browse does nothing.
    void verifyingSkipsChecks_data() { addBackendRows(); }
    void verifyingSkipsChecks()
    {
        ScratchDb db(currentBackend());
        createTables(db.name());
        insertMaster(db.name(), "M1", "甲");
        insertMaster(db.name(), "M2", "乙");
        TKQQuery q;
        setUpMaster(q, db.name());
        TFieldsData note = column("NOTE", "备注");
        note.Required = true;
        q.SetFieldsData({column("REC_ID", "编号"), column("NAME", "名称"), note});
        q.SetCheckData(nameUnique());
        q.OpenQuery();
        QVERIFY_THROWS_EXCEPTION(AbortError, q.SaveRecord());
        q.Verifying = true;
        q.EditRecord();
        q["NAME"]->setAsString("乙");
        q.SaveRecord();
        QVERIFY(q.Saved);
        QVERIFY(!q.Verifying);
        QVERIFY(prompts().texts().isEmpty());
        QCOMPARE(countOf(db.name(), "KQ_T_MASTER", "NAME = ?", {"乙"}), 2);
    }

    // The write paths by dialect and flags; Saved tells what went through.
    void writePaths_data() { addBackendRows(); }
    void writePaths()
    {
        ScratchDb db(currentBackend());
        createTables(db.name());
        insertMaster(db.name(), "M1", "甲");
        TKQQuery q;
        setUpMaster(q, db.name());
        q.OpenQuery();

        // Update statements.
        q.AppendRecord();
        q["REC_ID"]->setAsString("M2");
        q["NAME"]->setAsString("乙");
        q.SaveRecord();
        QVERIFY(q.Saved);
        QVERIFY(!q.updatesPending());
        QCOMPARE(countOf(db.name(), "KQ_T_MASTER", "REC_ID = 'M2'"), 1);

        // LocalOnly: the result set only, once.
        q.LocalOnly = true;
        q.EditRecord();
        q["NAME"]->setAsString("只在本地");
        q.SaveRecord();
        QVERIFY(q.Saved);
        QVERIFY(!q.LocalOnly);
        QCOMPARE(q["NAME"]->asString(), QString("只在本地"));
        QCOMPARE(countOf(db.name(), "KQ_T_MASTER", "NAME = ?", {"只在本地"}), 0);
        q.CancelRecord();

        // By key: an edit writes the stored row.
        q.CloseQuery();
        q.OpenQuery();
        q.WriteThrough = true;
        q.EditRecord(); // M1
        q["NAME"]->setAsString("甲改");
        q.SaveRecord();
        QVERIFY(q.Saved);
        QVERIFY(!q.updatesPending());
        QCOMPARE(scalar(db.name(), "SELECT NAME FROM KQ_T_MASTER WHERE REC_ID = 'M1'"), QString("甲改"));
        // ... found by its key as read, when the edit changes the key too.
        q.EditRecord();
        q["REC_ID"]->setAsString("M9");
        q.SaveRecord();
        QCOMPARE(scalar(db.name(), "SELECT NAME FROM KQ_T_MASTER WHERE REC_ID = 'M9'"), QString("甲改"));
        QCOMPARE(countOf(db.name(), "KQ_T_MASTER", "REC_ID = ?", {"M1"}), 0);
        q.EditRecord();
        q["REC_ID"]->setAsString("M1");
        q.SaveRecord();
        QCOMPARE(countOf(db.name(), "KQ_T_MASTER", "REC_ID = ?", {"M1"}), 1);

        // By key: a new record whose key is stored is refused and overwrites nothing.
        q.AppendRecord();
        q["REC_ID"]->setAsString("M1");
        q["NAME"]->setAsString("覆盖");
        QVERIFY_THROWS_EXCEPTION(AbortError, q.SaveRecord());
        QCOMPARE(prompts().last(), QString("数据库中已经有相同关键字的记录，不能重复保存"));
        QVERIFY(!q.Saved);
        QCOMPARE(q.state(), DatasetState::Insert);
        QCOMPARE(scalar(db.name(), "SELECT NAME FROM KQ_T_MASTER WHERE REC_ID = 'M1'"), QString("甲改"));
        q["REC_ID"]->setAsString("M3");
        q.SaveRecord();
        QVERIFY(q.Saved);
        QCOMPARE(countOf(db.name(), "KQ_T_MASTER"), 3);

        // By key: an edited record another user deleted.
        q.first();
        runSql(db.name(), "DELETE FROM KQ_T_MASTER WHERE REC_ID = 'M1'");
        prompts().clear();
        q.EditRecord();
        q["NAME"]->setAsString("已删");
        QVERIFY_THROWS_EXCEPTION(AbortError, q.SaveRecord());
        QCOMPARE(prompts().texts(), QStringList({"该记录已被其它用户删除或在其它窗口被删除"}));
        QCOMPARE(q.state(), DatasetState::Edit);
        // ... unless the row may be appended again.
        q.AppendIfMissing = true;
        q.SaveRecord();
        QVERIFY(q.Saved);
        QVERIFY(!q.AppendIfMissing);
        QCOMPARE(scalar(db.name(), "SELECT NAME FROM KQ_T_MASTER WHERE REC_ID = 'M1'"), QString("已删"));

        // By key without a key: refused.
        q.setUpdateObject(nullptr);
        q.EditRecord();
        prompts().clear();
        QVERIFY_THROWS_EXCEPTION(AbortError, q.SaveRecord());
        QCOMPARE(prompts().texts(), QStringList({"没有TableName或LSQLEND"}));
        q.CancelRecord();

        // The standard dialect writes by key whenever it has a table and a key.
        q.setUpdateObject(masterUpdate(&q));
        q.WriteThrough = false;
        q.SqlType = urStandard;
        q.AppendRecord();
        q["REC_ID"]->setAsString("M2");
        QVERIFY_THROWS_EXCEPTION(AbortError, q.SaveRecord());
        QCOMPARE(prompts().last(), QString("数据库中已经有相同关键字的记录，不能重复保存"));
        q.CancelRecord();
    }

    // A new row written through the statements the schema derives names only the columns
    // it fills: one it leaves empty is NULL as the whole-row insert wrote it, also where the
    // table has a default; rows of other column sets are each written as they are; a NOT
    // NULL column left empty is refused by the database as before.
    void insertNamesFilledColumns_data() { addBackendRows(); }
    void insertNamesFilledColumns()
    {
        ScratchDb db(currentBackend());
        createSchema(db.name());
        runSql(db.name(), "INSERT INTO SYS_COMPOSE_TABLE (COMPOSE_ID, COMPOSE_NAME) VALUES (901, '试验')");
        TKQQuery q;
        q.setObjectName("ProgramQuery");
        q.setDatabaseName(db.name());
        q.setCachedUpdates(true);
        q.UseTable("SYS_PROGRAM_TABLE", new UpdateSql(&q));
        q.OpenQuery();
        const struct {
            int id;
            const char *name, *column;
        } rows[] = {{1, "甲", "ADD_RIGHT"}, {2, "乙", "EDIT_RIGHT"}, {3, "丙", "ADD_RIGHT"}, {4, "丁", nullptr}};
        for (const auto &r : rows) {
            q.AppendRecord();
            q["COMPOSE_ID"]->setValue(901);
            q["PROGRAM_ID"]->setValue(r.id);
            q["PROGRAM_NAME"]->setAsString(QString::fromUtf8(r.name));
            if (r.column)
                q[r.column]->setAsString("是");
            q.SaveRecord();
            QVERIFY(q.Saved);
        }
        const QString rights = "SELECT PROGRAM_NAME || ':' || COALESCE(ADD_RIGHT, '-') || COALESCE(EDIT_RIGHT, '-') || "
                               "COALESCE(BROWSE_RIGHT, '-') FROM SYS_PROGRAM_TABLE WHERE COMPOSE_ID = 901 AND PROGRAM_ID = ?";
        QCOMPARE(scalar(db.name(), rights, {1}), QString("甲:是--"));
        QCOMPARE(scalar(db.name(), rights, {2}), QString("乙:-是-"));
        QCOMPARE(scalar(db.name(), rights, {3}), QString("丙:是--"));
        QCOMPARE(scalar(db.name(), rights, {4}), QString("丁:---"));

        q.AppendRecord();
        q["COMPOSE_ID"]->setValue(901);
        q["PROGRAM_ID"]->setValue(5);
        q["ADD_RIGHT"]->setAsString("是");
        QVERIFY_THROWS_EXCEPTION(DbError, q.SaveRecord());
        QVERIFY(!q.Saved);
        QCOMPARE(countOf(db.name(), "SYS_PROGRAM_TABLE", "COMPOSE_ID = 901"), 4);
        q.CancelRecord();
    }

    // A run of new rows whose filled columns change from row to row, back and forth and
    // repeated: each row is written with its own columns, none carried over from the last.
    void insertFollowsEachRowsColumns_data() { addBackendRows(); }
    void insertFollowsEachRowsColumns()
    {
        ScratchDb db(currentBackend());
        createSchema(db.name());
        TKQQuery q;
        q.setObjectName("ShowQuery");
        q.setDatabaseName(db.name());
        q.setCachedUpdates(true);
        q.UseTable("KQ_INTO_ROOM_SHOW_TABLE", new UpdateSql(&q));
        q.OpenQuery();
        const struct {
            const char *key, *second, *third; // null: left empty
        } rows[] = {{"A", "a2", nullptr}, {"B", "b2", nullptr}, {"C", nullptr, "c3"}, {"D", nullptr, "d3"},
                    {"E", "e2", "e3"},    {"F", nullptr, nullptr}, {"G", "g2", nullptr}};
        for (const auto &r : rows) {
            q.AppendRecord();
            q["TEXT_FIELD1"]->setAsString(r.key);
            if (r.second)
                q["TEXT_FIELD2"]->setAsString(r.second);
            if (r.third)
                q["TEXT_FIELD3"]->setAsString(r.third);
            q.SaveRecord();
            QVERIFY(q.Saved);
        }
        for (const auto &r : rows)
            QCOMPARE(scalar(db.name(),
                            "SELECT COALESCE(TEXT_FIELD2, '-') || COALESCE(TEXT_FIELD3, '-') FROM KQ_INTO_ROOM_SHOW_TABLE "
                            "WHERE TEXT_FIELD1 = ?",
                            {QString::fromLatin1(r.key)}),
                     QString::fromLatin1(r.second ? r.second : "-") + QString::fromLatin1(r.third ? r.third : "-"));
    }

    // The form's before-post handler runs once per save on each path.
    void beforePostOnce_data() { addBackendRows(); }
    void beforePostOnce()
    {
        ScratchDb db(currentBackend());
        createTables(db.name());
        insertMaster(db.name(), "M1", "甲");
        TKQQuery q;
        setUpMaster(q, db.name());
        q.OpenQuery();
        int calls = 0;
        q.setHandler(DatasetEvent::BeforePost, [&](Dataset *) { ++calls; });
        for (bool through : {false, true}) {
            q.WriteThrough = through;
            calls = 0;
            q.EditRecord();
            q["NOTE"]->setAsString(through ? "key" : "statements");
            q.SaveRecord();
            QCOMPARE(calls, 1);
        }
        QCOMPARE(scalar(db.name(), "SELECT NOTE FROM KQ_T_MASTER"), QString("key"));
    }

    // Saved becomes True only once the database took the record; a refused apply
    // leaves the record in edit without new edit stamps, and the form's update-error
    // handler is told.
    void savedOnlyAfterApply_data() { addBackendRows(); }
    void savedOnlyAfterApply()
    {
        ScratchDb db(currentBackend());
        createTables(db.name());
        insertMaster(db.name(), "M1", "甲");
        insertMaster(db.name(), "M2", "乙");
        TKQQuery q;
        setUpMaster(q, db.name());
        q.SetEditData({{"EDIT_NAME", "王五"}});
        int errors = 0;
        q.setUpdateErrorHandler([&](Dataset *, const DbError &, UpdateKind, UpdateAction &) { ++errors; });
        q.OpenQuery();
        q.EditRecord();
        QCOMPARE(q["EDIT_NAME"]->asString(), QString("王五"));
        q["EDIT_NAME"]->setAsString("手改");
        q["REC_ID"]->setAsString("M2"); // the key is taken: the database refuses
        bool threw = false;
        try {
            q.SaveRecord();
        } catch (const DbError &) {
            threw = true;
        }
        QVERIFY(threw);
        QVERIFY(!q.Saved);
        QCOMPARE(errors, 1);
        QCOMPARE(q.state(), DatasetState::Edit);
        QCOMPARE(q["EDIT_NAME"]->asString(), QString("手改"));
        QVERIFY(!q.NotEdit);
        q["REC_ID"]->setAsString("M3");
        q.SaveRecord();
        QVERIFY(q.Saved);
        QCOMPARE(countOf(db.name(), "KQ_T_MASTER", "REC_ID = 'M3' AND EDIT_NAME = ?", {"手改"}), 1);
    }

    // Edit stamps: written on edit, not with NotEdit (once) and not while verifying.
    void editStamps()
    {
        ScratchDb db(Backend::SQLite);
        createTables(db.name());
        insertMaster(db.name(), "M1", "甲");
        TKQQuery q;
        setUpMaster(q, db.name());
        q.SetEditData({{"EDIT_NAME", "王五"}, {"EDIT_DATE", "2007-03-05"}});
        q.OpenQuery();
        q.NotEdit = true;
        q.EditRecord();
        QVERIFY(!q.NotEdit);
        QVERIFY(q["EDIT_NAME"]->isNull());
        q.CancelRecord();
        q.Verifying = true;
        q.EditRecord();
        QVERIFY(q["EDIT_NAME"]->isNull());
        q.CancelRecord();
        QVERIFY(!q.Verifying);
        q.EditRecord();
        QCOMPARE(q["EDIT_NAME"]->asString(), QString("王五"));
        QCOMPARE(q["EDIT_DATE"]->asDate(), QDate(2007, 3, 5));
        QCOMPARE(q.fieldSnapshot().at(q["NAME"]->index()), QString("甲"));
        q.CancelRecord();
        QVERIFY(q["EDIT_NAME"]->isNull());
    }

    // Cancelling drops the open record and the pending cached changes, and clears the flags.
    void cancelling_data() { addBackendRows(); }
    void cancelling()
    {
        ScratchDb db(currentBackend());
        createTables(db.name());
        insertMaster(db.name(), "M1", "甲");
        TKQQuery q;
        setUpMaster(q, db.name());
        q.OpenQuery();
        q.LocalOnly = true;
        q.EditRecord();
        q["NAME"]->setAsString("本地");
        q.SaveRecord();
        QVERIFY(q.updatesPending());
        q.EditRecord();
        q["NAME"]->setAsString("再改");
        q.LocalOnly = true;
        q.Verifying = true;
        q.CancelRecord();
        QVERIFY(!q.LocalOnly && !q.Verifying);
        QVERIFY(!q.updatesPending());
        QCOMPARE(q["NAME"]->asString(), QString("甲"));
        q.AppendRecord();
        q.CancelRecord();
        QCOMPARE(q.recordCount(), 1);
        QVERIFY_THROWS_EXCEPTION(AbortError, q.SaveRecord());
    }

    // The key condition joins the modify statement's WHERE columns with AND, also where it says OR.
    void keyCondition()
    {
        ScratchDb db(Backend::SQLite);
        createTables(db.name());
        insertMaster(db.name(), "M1", "甲");
        TKQQuery q;
        setUpMaster(q, db.name());
        q.updateObject()->setModifySql({"update KQ_T_MASTER set NOTE = :NOTE", "where REC_ID = :OLD_REC_ID or",
                                        "(NAME = :OLD_NAME) and AMOUNT=:OLD_AMOUNT"});
        q.OpenQuery();
        q.EditRecord();
        q["NAME"]->setAsString("改了");
        const TKQQuery::KeyCondition k = q.PrepareUpdateSQL();
        QCOMPARE(k.text, QString("REC_ID = :KQ_KEY1 AND NAME = :KQ_KEY2 AND AMOUNT = :KQ_KEY3"));
        QCOMPARE(k.params.value(0).toString(), QString("M1"));
        QCOMPARE(k.params.value(1).toString(), QString("甲")); // the value when editing began
        QCOMPARE(Decimal::fromVariant(k.params.value(2)), *Decimal::parse("10.50"));
        q.setUpdateObject(nullptr);
        QVERIFY(q.PrepareUpdateSQL().isEmpty());
        q.CancelRecord();
    }

    // Deleting asks first, then removes the detail rows and the record together.
    void deleteWithDetail_data() { addBackendRows(); }
    void deleteWithDetail()
    {
        ScratchDb db(currentBackend());
        createTables(db.name());
        insertMaster(db.name(), "M1", "甲");
        insertMaster(db.name(), "M2", "乙");
        insertDetail(db.name(), "D1", "M1");
        insertDetail(db.name(), "D2", "M1");
        insertDetail(db.name(), "D3", "M2");
        for (bool through : {false, true}) {
            TKQQuery q;
            setUpMaster(q, db.name());
            q.DetailTable = "KQ_T_DETAIL";
            q.KeyValue = "REC_ID";
            q.WriteThrough = through;
            q.OpenQuery();
            prompts().clear();
            prompts().answer(false);
            QVERIFY_THROWS_EXCEPTION(AbortError, q.DeleteRecord());
            QCOMPARE(prompts().texts(), QStringList({"请确认是否删除 ?"}));
            QCOMPARE(countOf(db.name(), "KQ_T_DETAIL"), through ? 1 : 3);
            prompts().answer(true);
            q.DeleteRecord();
            QVERIFY(q.Saved);
            QCOMPARE(q.recordCount(), through ? 0 : 1);
            QVERIFY(!q.updatesPending());
        }
        QCOMPARE(countOf(db.name(), "KQ_T_MASTER"), 0);
        QCOMPARE(countOf(db.name(), "KQ_T_DETAIL"), 0);
    }

    // The master delete fails after the detail rows went: both tables and the cached
    // row stay as they were, on each write path.
    void deleteFailsHalfway_data()
    {
        QTest::addColumn<int>("backendNo");
        QTest::addColumn<int>("path");
        const QList<Backend> bs = backends();
        for (int b = 0; b < bs.size(); ++b) {
            QTest::newRow(qPrintable(backendName(bs[b]) + ": update statements")) << b << 0;
            QTest::newRow(qPrintable(backendName(bs[b]) + ": by key")) << b << 1;
            QTest::newRow(qPrintable(backendName(bs[b]) + ": standard dialect")) << b << 2;
        }
    }
    void deleteFailsHalfway()
    {
        QFETCH(int, backendNo);
        QFETCH(int, path);
        ScratchDb db(backends().at(backendNo));
        createTables(db.name());
        insertMaster(db.name(), "M1", "甲");
        insertMaster(db.name(), "M2", "乙");
        insertDetail(db.name(), "D1", "M1");
        insertDetail(db.name(), "D2", "M1");
        runSql(db.name(), "INSERT INTO KQ_T_REF (REF_ID, REC_ID) VALUES ('F1', 'M1')"); // M1 cannot go

        TKQQuery q;
        setUpMaster(q, db.name());
        q.DetailTable = "KQ_T_DETAIL";
        q.KeyValue = "REC_ID";
        q.WriteThrough = path == 1;
        q.SqlType = path == 2 ? urStandard : urSql_Server;
        q.OpenQuery();
        q.SkipDeleteQuestion = true;
        bool threw = false;
        try {
            q.DeleteRecord();
        } catch (const std::exception &) {
            threw = true;
        }
        QVERIFY(threw);
        QVERIFY(!q.Saved);
        QVERIFY(!q.SkipDeleteQuestion);
        QCOMPARE(countOf(db.name(), "KQ_T_DETAIL", "REC_ID = 'M1'"), 2);
        QCOMPARE(countOf(db.name(), "KQ_T_MASTER"), 2);
        QCOMPARE(q.recordCount(), 2);
        QCOMPARE(q["REC_ID"]->asString(), QString("M1"));
        QCOMPARE(q["NAME"]->asString(), QString("甲"));
        QVERIFY(!q.updatesPending());
        if (path != 0)
            QCOMPARE(prompts().last(), QString("数据删除过程发生错误"));

        // The database is still usable and the next delete goes through.
        q.next();
        q.SkipDeleteQuestion = true;
        q.DeleteRecord();
        QVERIFY(q.Saved);
        QCOMPARE(countOf(db.name(), "KQ_T_MASTER"), 1);
    }

    // The form's before-delete handler may refuse: the detail rows stay too.
    void formRefusesDelete_data() { addBackendRows(); }
    void formRefusesDelete()
    {
        ScratchDb db(currentBackend());
        createTables(db.name());
        insertMaster(db.name(), "M1", "甲");
        insertDetail(db.name(), "D1", "M1");
        TKQQuery q;
        setUpMaster(q, db.name());
        q.DetailTable = "KQ_T_DETAIL";
        q.KeyValue = "REC_ID";
        q.setHandler(DatasetEvent::BeforeDelete, [](Dataset *) { throw AbortError(); });
        q.OpenQuery();
        q.SkipDeleteQuestion = true;
        QVERIFY_THROWS_EXCEPTION(AbortError, q.DeleteRecord());
        QVERIFY(!q.Saved);
        QCOMPARE(q.recordCount(), 1);
        QCOMPARE(countOf(db.name(), "KQ_T_DETAIL"), 1);
        QCOMPARE(countOf(db.name(), "KQ_T_MASTER"), 1);
    }

    // The detail delete's own refusals leave the record where it was.
    void detailDeleteRefusals_data() { addBackendRows(); }
    void detailDeleteRefusals()
    {
        ScratchDb db(currentBackend());
        createTables(db.name());
        insertMaster(db.name(), "M1", "甲");
        insertDetail(db.name(), "D1", "M1");
        TKQQuery q;
        setUpMaster(q, db.name());
        q.DetailTable = "KQ_T_DETAIL";
        q.DetailDError = "明细";
        q.OpenQuery();
        q.SkipDeleteQuestion = true;
        QVERIFY_THROWS_EXCEPTION(AbortError, q.DeleteRecord());
        QCOMPARE(prompts().last(), QString("没有KeyValue 属性"));
        q.DetailTable = "KQ_T_NO_SUCH_TABLE";
        q.KeyValue = "REC_ID";
        q.SkipDeleteQuestion = true;
        QVERIFY_THROWS_EXCEPTION(AbortError, q.DeleteRecord());
        QCOMPARE(prompts().last(), QString("明细删除过程发生错误"));
        QCOMPARE(countOf(db.name(), "KQ_T_MASTER"), 1);
        QCOMPARE(countOf(db.name(), "KQ_T_DETAIL"), 1);
        QCOMPARE(q.recordCount(), 1);
        // LocalOnly: the record leaves the result set only.
        q.DetailTable.clear();
        q.LocalOnly = true;
        q.SkipDeleteQuestion = true;
        q.DeleteRecord();
        QVERIFY(q.Saved && !q.LocalOnly);
        QCOMPARE(q.recordCount(), 0);
        QCOMPARE(countOf(db.name(), "KQ_T_MASTER"), 1);
        // An empty set: nothing to delete.
        prompts().clear();
        QVERIFY_THROWS_EXCEPTION(AbortError, q.DeleteRecord());
        QVERIFY(prompts().texts().isEmpty());
    }
};

VELMORA_TEST_MAIN(TestKQQueryRecords)
#include "tst_kqquery_records.moc"
