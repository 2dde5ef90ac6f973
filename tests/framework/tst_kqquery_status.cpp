// Status rules of records and of detail rows under their master, and verification.
#include "KQQueryFixture.h"

using namespace velmora;
using namespace velmora::test;
using namespace kqtest;

namespace {

// Which status lists a query under test gets. FinalAndEditable sets both lists rather than the
// final one alone, so its rows also show which list decides when the two disagree.
enum Lists { EditableOnly, FinalAndEditable, None };

// Fills the lists on the query that owns the status. The detail tests call it on the master,
// because there the master's status decides about the detail row.
void setLists(TKQQuery &q, Lists lists)
{
    if (lists != None)
        q.setStatusEditValue("未审核");
    if (lists == FinalAndEditable)
        q.setStatusEditEndValue("已审核");
}

} // namespace

// Qt Test runs each private slot as a test and repeats it for every row of the slot with the same
// name plus _data. Each test builds its own ScratchDb, so rows share nothing but the prompt log.
class TestKQQueryStatus : public QObject {
    Q_OBJECT
private slots:
    // Runs before every data row, not just once per test function. The tests compare the whole
    // prompt list, so a message left over from an earlier row would fail the next one.
    void init() { prompts().clear(); }

    // Which records may be edited and deleted, by the status lists, with the messages.
    void recordLocking_data()
    {
        // The enum travels as int because it is not registered as a metatype; the test casts it
        // back with Lists(lists).
        QTest::addColumn<int>("lists");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("editMessage");   // empty: allowed
        QTest::addColumn<QString>("deleteMessage"); // empty: allowed
        // Messages are compared character for character, spacing included. The delete text here
        // has one space after the colon, while the one in the final-list row below has two.
        QTest::newRow("editable only, verified") << int(EditableOnly) << "已审核" << "状态为： “ 已审核 ”  的记录不能编辑"
                                                 << "状态为： “ 已审核 ”   的记录不能删除";
        QTest::newRow("editable only, empty") << int(EditableOnly) << "" << "状态为： “  ”  的记录不能编辑"
                                              << "状态为： “  ”   的记录不能删除";
        QTest::newRow("editable only, entered") << int(EditableOnly) << "未审核" << "" << "";
        QTest::newRow("final list, verified") << int(FinalAndEditable) << "已审核" << "状态为： “ 已审核 ”  的记录不能编辑"
                                              << "状态为：  “ 已审核 ”   的记录不能删除";
        // With a final list set, the editable list no longer decides: 作废 is missing from 未审核, yet
        // editing and deleting are allowed because it is not the final status 已审核. The empty
        // status passes the same way, although it is refused when only the editable list is set.
        QTest::newRow("final list, other status") << int(FinalAndEditable) << "作废" << "" << "";
        QTest::newRow("final list, empty") << int(FinalAndEditable) << "" << "" << "";
        QTest::newRow("no lists") << int(None) << "已审核" << "" << "";
    }
    void recordLocking()
    {
        QFETCH(int, lists);
        QFETCH(QString, status);
        QFETCH(QString, editMessage);
        QFETCH(QString, deleteMessage);
        ScratchDb db(Backend::SQLite);
        createTables(db.name());
        insertMaster(db.name(), "M1", "甲", status);
        TKQQuery q;
        setUpMaster(q, db.name());
        q.ActiveStatus = true;
        setLists(q, Lists(lists));
        int formEdits = 0;
        q.OpenQuery();
        // The form's handler, assigned after opening, runs after the rule and only when it passes.
        q.setHandler(DatasetEvent::BeforeEdit, [&](Dataset *) { ++formEdits; });
        if (editMessage.isEmpty()) {
            q.EditRecord();
            QCOMPARE(formEdits, 1);
            q.CancelRecord();
        } else {
            QVERIFY_THROWS_EXCEPTION(AbortError, q.EditRecord());
            QCOMPARE(prompts().texts(), QStringList({editMessage}));
            QCOMPARE(q.state(), DatasetState::Browse);
            // The refusal must come before the form's handler, so the counter is still 0 here and
            // reaches 1 only with the second, permitted edit.
            QCOMPARE(formEdits, 0);
            // Forms that change a locked record themselves set Verifying.
            q.Verifying = true;
            q.EditRecord();
            QCOMPARE(formEdits, 1);
            q.CancelRecord();
        }
        // The refused edit left its message in the log, and the delete check below expects exactly
        // one entry.
        prompts().clear();
        q.SkipDeleteQuestion = true;
        if (deleteMessage.isEmpty()) {
            q.DeleteRecord();
            QVERIFY(q.Saved);
            QCOMPARE(countOf(db.name(), "KQ_T_MASTER"), 0);
        } else {
            QVERIFY_THROWS_EXCEPTION(AbortError, q.DeleteRecord());
            QCOMPARE(prompts().texts(), QStringList({deleteMessage}));
            QCOMPARE(countOf(db.name(), "KQ_T_MASTER"), 1);
            // LocalOnly lifts the own record's delete rule.
            q.LocalOnly = true;
            q.DeleteRecord();
            QVERIFY(q.Saved);
            // The delete counts as saved, but the row is still in the table: with LocalOnly set it
            // does not reach the database.
            QCOMPARE(countOf(db.name(), "KQ_T_MASTER"), 1);
        }
    }

    // A detail row under a locked master can be neither added, edited nor deleted,
    // whatever the flags, with the master named when StatusMsg is set.
    void detailUnderLockedMaster_data()
    {
        QTest::addColumn<int>("backendNo");
        QTest::addColumn<int>("lists");
        QTest::addColumn<QString>("statusMsg");
        QTest::addColumn<QStringList>("messages"); // append, edit, delete
        // Rows carry an index into backends(), and the test looks the backend up again by that
        // index, so both calls must return the same order.
        const QList<Backend> bs = backends();
        for (int b = 0; b < bs.size(); ++b) {
            const QString t = backendName(bs[b]);
            QTest::newRow(qPrintable(t + ": final, generic"))
                << b << int(FinalAndEditable) << ""
                << QStringList{"主档纪录状态为：  “已审核 ”  的从档不能增加新记录", "主档纪录状态为：  “已审核 ”  的记录不能编辑",
                               "主档纪录状态为： “ 已审核 ”   的记录不能删除"};
            // Quote spacing differs between the final and the not-editable texts for append and
            // edit, while the delete text is the same for both lists.
            QTest::newRow(qPrintable(t + ": final, named"))
                << b << int(FinalAndEditable) << "合同"
                << QStringList{"合同的状态是 “已审核 ” , 不能增加新的记录", "合同的状态是 “已审核 ” , 不能修改记录",
                               "合同的状态是 “ 已审核 ” , 该记录不能删除"};
            QTest::newRow(qPrintable(t + ": not editable, generic"))
                << b << int(EditableOnly) << ""
                << QStringList{"主档纪录状态为： “ 已审核 ”的从档不能增加新记录", "主档纪录状态为： “ 已审核 ”的记录不能编辑",
                               "主档纪录状态为： “ 已审核 ”   的记录不能删除"};
            QTest::newRow(qPrintable(t + ": not editable, named"))
                << b << int(EditableOnly) << "合同"
                << QStringList{"合同的状态是 “ 已审核 ” , 不能增加新的记录", "合同的状态是 “ 已审核 ” , 不能修改记录",
                               "合同的状态是 “ 已审核 ” , 该记录不能删除"};
        }
    }
    void detailUnderLockedMaster()
    {
        QFETCH(int, backendNo);
        QFETCH(int, lists);
        QFETCH(QString, statusMsg);
        QFETCH(QStringList, messages);
        ScratchDb db(backends().at(backendNo));
        createTables(db.name());
        insertMaster(db.name(), "M1", "甲", "已审核");
        insertDetail(db.name(), "D1", "M1");
        TKQQuery master;
        setUpMaster(master, db.name());
        master.ActiveStatus = true;
        setLists(master, Lists(lists));
        master.OpenQuery();
        TKQQuery detail;
        setUpDetail(detail, db.name());
        detail.QyMaster = &master;
        detail.StatusMsg = statusMsg;
        detail.OpenQuery();

        QVERIFY_THROWS_EXCEPTION(AbortError, detail.AppendRecord());
        QVERIFY_THROWS_EXCEPTION(AbortError, detail.EditRecord());
        detail.SkipDeleteQuestion = true;
        // LocalOnly lifts a record's own delete rule and Verifying its own edit rule, as
        // recordLocking shows. Neither may lift the master's lock, so the delete is tried with
        // both set.
        detail.LocalOnly = true;
        detail.Verifying = true;
        QVERIFY_THROWS_EXCEPTION(AbortError, detail.DeleteRecord());
        // One comparison covers all three refusals and their order: append, edit, delete.
        QCOMPARE(prompts().texts(), messages);
        QCOMPARE(detail.recordCount(), 1);
        QCOMPARE(detail.state(), DatasetState::Browse);
        QCOMPARE(countOf(db.name(), "KQ_T_DETAIL"), 1);

        // With the master in an open status the detail row is free.
        runSql(db.name(), "UPDATE KQ_T_MASTER SET STATUS = '未审核'");
        // The status was changed by direct SQL, so the master is reopened to load the new value
        // that the detail's rule reads.
        master.CloseQuery();
        master.OpenQuery();
        detail.Verifying = false;
        // LocalOnly must be off again, since the final count of 2 (D1 plus the new D2) is read
        // from the database.
        detail.LocalOnly = false;
        detail.EditRecord();
        detail["NOTE"]->setAsString("改");
        detail.SaveRecord();
        QVERIFY(detail.Saved);
        detail.AppendRecord();
        detail["DETAIL_ID"]->setAsString("D2");
        detail.SaveRecord();
        QCOMPARE(countOf(db.name(), "KQ_T_DETAIL"), 2);
    }

    // Without a master row no detail row may be added, not even while verifying.
    void detailWithoutMasterRow()
    {
        ScratchDb db(Backend::SQLite);
        createTables(db.name());
        TKQQuery master;
        setUpMaster(master, db.name());
        // The master table is empty and no status lists are set here, so the refusal rests on the
        // missing master row alone.
        master.OpenQuery();
        TKQQuery detail;
        setUpDetail(detail, db.name());
        detail.QyMaster = &master;
        detail.OpenQuery();
        detail.Verifying = true;
        QVERIFY_THROWS_EXCEPTION(AbortError, detail.AppendRecord());
        QCOMPARE(prompts().texts(), QStringList({"主数据库页面没有数据纪录，从数据页面不能有新的纪录"}));
        QCOMPARE(detail.recordCount(), 0);
    }

    // Verifying writes the status, verifier and date only: no checks, no stamps, no
    // status lock; an empty or closed query does nothing.
    void verifyRecord_data() { addBackendRows(); }
    void verifyRecord()
    {
        ScratchDb db(currentBackend());
        createTables(db.name());
        insertMaster(db.name(), "M1", "甲");
        insertMaster(db.name(), "M2", "甲"); // a duplicate name the check would refuse
        TKQQuery q;
        setUpMaster(q, db.name());
        q.ActiveStatus = true;
        setLists(q, EditableOnly);
        // The required field, the duplicate-name check and the EDIT_NAME stamp are set up so that
        // an ordinary save would run into them. VerifyRecord has to pass all three without a
        // prompt.
        TFieldsData note = column("NOTE", "备注");
        note.Required = true;
        q.SetFieldsData({column("REC_ID", "编号"), column("NAME", "名称"), note});
        q.SetCheckData({check("SELECT REC_ID FROM KQ_T_MASTER WHERE ", "NAME", "NAME", "名称重复", true)});
        q.SetEditData({{"EDIT_NAME", "王五"}});
        q.VerifyName = "赵六";
        q.VerifyDate = "2007-03-05";
        q.VerifyRecord("已审核"); // closed: nothing
        q.OpenQuery();
        q.VerifyRecord("已审核");
        QVERIFY(q.Saved);
        QVERIFY(!q.Verifying);
        QCOMPARE(q.state(), DatasetState::Browse);
        QVERIFY(prompts().texts().isEmpty());
        // All conditions sit in one WHERE clause, so the count is 1 only if status and verifier
        // were written and EDIT_NAME stayed null in the same row.
        QCOMPARE(countOf(db.name(), "KQ_T_MASTER", "REC_ID = 'M1' AND STATUS = ? AND VERIFY_NAME = ? AND EDIT_NAME IS NULL",
                         {"已审核", "赵六"}),
                 1);
        // The dialect supplies the SQL that turns the date into text, so one parse format serves
        // every backend.
        QCOMPARE(QDateTime::fromString(scalar(db.name(), "SELECT " + DbRegistry::dialect(db.name()).dateText("VERIFY_DATE") +
                                                             " FROM KQ_T_MASTER WHERE REC_ID = 'M1'"),
                                       "yyyy-MM-dd")
                     .date(),
                 QDate(2007, 3, 5));
        // A verified record can be set back, though it is locked for editing.
        q.VerifyRecord("未审核");
        // 已审核 is not in the editable list, so an ordinary edit would be refused at this point.
        QCOMPARE(scalar(db.name(), "SELECT STATUS FROM KQ_T_MASTER WHERE REC_ID = 'M1'"), QString("未审核"));

        // A record deleted meanwhile: the save does not go through and the record ends cancelled.
        q.WriteThrough = true;
        // The row is removed behind the open query, which still holds M1 as its current record.
        runSql(db.name(), "DELETE FROM KQ_T_MASTER WHERE REC_ID = 'M1'");
        QVERIFY_THROWS_EXCEPTION(AbortError, q.VerifyRecord("已审核"));
        QCOMPARE(prompts().texts(), QStringList({"该记录已被其它用户删除或在其它窗口被删除"}));
        QCOMPARE(q.state(), DatasetState::Browse);
        // The flag has to be cleared on the failing path too; left set, it would let later edits
        // past the status lock.
        QVERIFY(!q.Verifying);
        QVERIFY(!q.Saved);
        // Cancelling brings back the value from before the failed call, not the 已审核 it tried to
        // write.
        QCOMPARE(q["STATUS"]->asString(), QString("未审核"));

        // No detail row was inserted in this database, so the query is open but has no record to
        // verify.
        TKQQuery empty;
        setUpDetail(empty, db.name());
        empty.OpenQuery();
        empty.VerifyRecord("已审核");
        QCOMPARE(empty.state(), DatasetState::Browse);
    }

    // A status rule on a result set without STATUS fails with the missing-field error.
    void missingStatusField()
    {
        ScratchDb db(Backend::SQLite);
        createTables(db.name());
        // The row gives EditRecord a record to work on, so the missing STATUS column is what makes
        // it fail.
        runSql(db.name(), "INSERT INTO KQ_T_COUNTER (ID, NAME) VALUES ('1', 'x')");
        TKQQuery q;
        q.setDatabaseName(db.name());
        q.setSql({"SELECT ID, NAME FROM KQ_T_COUNTER"});
        q.ActiveStatus = true;
        q.setStatusEditValue("未审核");
        // Opening succeeds even though the rule cannot be evaluated; the field is first needed
        // when an edit starts. The error is a DatasetError, not the AbortError of a refused edit.
        q.OpenQuery();
        QVERIFY_THROWS_EXCEPTION(DatasetError, q.EditRecord());
    }
};

// The Q_OBJECT class is defined in a .cpp file, so the moc output has to be included here, after
// the class.
VELMORA_TEST_MAIN(TestKQQueryStatus)
#include "tst_kqquery_status.moc"
