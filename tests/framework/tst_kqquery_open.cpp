// Opening the query: descriptors, the stored grid layout (without any grid), the
// table name, the form's handlers after the query's own, and a failing open.
#include "KQQueryFixture.h"

#include "GridLayoutStore.h"
#include "KQNDBGridUnit.h"
#include "DBControls.h"

#include <QWidget>

using namespace velmora;
using namespace velmora::test;
using namespace kqtest;

namespace {

const QString kLayoutTable = "SYS_ROOM_MONEY_QUERY_TABLE";

void createLayoutTable(const QString &db)
{
    runSql(db, "CREATE TABLE " + kLayoutTable + " (USE_ID VARCHAR(16) NOT NULL, FORM_NAME VARCHAR(50) NOT NULL, "
               "DBGRID_NAME VARCHAR(50) NOT NULL, FIELD_NAME VARCHAR(40) NOT NULL, FIELD_WIDTH INTEGER, "
               "FIELD_ORDER INTEGER, CONSTRAINT PK_" + kLayoutTable +
               " PRIMARY KEY (USE_ID, FORM_NAME, DBGRID_NAME, FIELD_NAME))");
}

void storeWidth(const QString &db, const QString &field, int pixels, int order)
{
    runSql(db, "INSERT INTO " + kLayoutTable + " VALUES ('U01', 'TestForm', 'KQNDBGrid1', ?, ?, ?)",
           {field, pixels, order});
}

QStringList storedFields(const QString &db)
{
    QStringList out;
    auto q = OpenSQLQuery(db, "SELECT FIELD_NAME FROM " + kLayoutTable + " ORDER BY FIELD_NAME");
    while (q->next())
        out << q->value(0).toString();
    return out;
}

GridLayoutStore layoutOf(const QString &db, bool saveOrder)
{
    GridLayoutStore l;
    l.FormName = "TestForm";
    l.UserID = "U01";
    l.DataBaseName = db;
    l.TableName = kLayoutTable;
    l.GridName = "KQNDBGrid1";
    l.SaveOrder = saveOrder;
    return l;
}

} // namespace

class TestKQQueryOpen : public QObject {
    Q_OBJECT
private slots:
    void init() { prompts().clear(); }

    // Labels, widths and visibility from the descriptors.
    void descriptors()
    {
        ScratchDb db(Backend::SQLite);
        createTables(db.name());
        insertMaster(db.name(), "M1", "甲");
        TKQQuery q;
        setUpMaster(q, db.name());
        q.SetFieldsData({column("REC_ID", "编号", "C", 16), column("AMOUNT", "金额", "N"),
                         column("SELL_DATE", "日期", "D", 0, false), column("NAME", "名称", "C", -1, false),
                         column("NO_SUCH", "无"), column("NOTE", "先"), column("NOTE", "后", "C", 7)});
        q.OpenQuery();
        QCOMPARE(q["REC_ID"]->displayLabel(), QString("编号"));
        QCOMPARE(q["REC_ID"]->displayWidth(), 16);
        QCOMPARE(q["AMOUNT"]->displayWidth(), 13);
        QVERIFY(q["AMOUNT"]->visible());
        QCOMPARE(q["SELL_DATE"]->displayWidth(), 10);
        QVERIFY(!q["SELL_DATE"]->visible());
        QVERIFY(q["NAME"]->visible());
        QCOMPARE(q["NAME"]->displayWidth(), 0);
        QCOMPARE(q["NOTE"]->displayLabel(), QString("后")); // the last descriptor of a field wins
        QCOMPARE(q["NOTE"]->displayWidth(), 7);
        QVERIFY(!q["STATUS"]->visible()); // no descriptor

        // A single-field result keeps its defaults.
        TKQQuery one;
        one.setDatabaseName(db.name());
        one.setSql({"SELECT NAME FROM KQ_T_MASTER"});
        one.SetFieldsData({column("NAME", "名称", "C", 3, false)});
        one.OpenQuery();
        QCOMPARE(one["NAME"]->displayLabel(), QString("NAME"));
        QVERIFY(one["NAME"]->visible());
    }

    // The table name replaces the statement only when it changes, and not while loading.
    void tableName()
    {
        TKQQuery q;
        q.setSql({"SELECT REC_ID FROM KQ_T_MASTER"});
        q.Loading = true;
        q.setTableName("KQ_T_MASTER");
        QCOMPARE(q.sqlText(), QString("SELECT REC_ID FROM KQ_T_MASTER"));
        q.Loading = false;
        q.setTableName("KQ_T_MASTER");
        QCOMPARE(q.sqlText(), QString("SELECT REC_ID FROM KQ_T_MASTER"));
        q.setTableName("KQ_T_DETAIL");
        QCOMPARE(q.sqlText(), QString("SELECT  *  FROM  KQ_T_DETAIL"));
    }

    // The form's after-scroll handler: not while opening, once after OpenQuery, and
    // again when an open query is opened; opening a master closes its detail.
    void handlersOnOpen()
    {
        ScratchDb db(Backend::SQLite);
        createTables(db.name());
        insertMaster(db.name(), "M1", "甲");
        insertMaster(db.name(), "M2", "乙");
        TKQQuery detail;
        setUpDetail(detail, db.name());
        detail.OpenQuery();
        TKQQuery q;
        setUpMaster(q, db.name());
        q.QyDetail = &detail;
        int scrolls = 0;
        int opens = 0;
        q.setHandler(DatasetEvent::AfterScroll, [&](Dataset *) { ++scrolls; });
        q.setHandler(DatasetEvent::AfterOpen, [&](Dataset *) { ++opens; });
        q.SetFieldsData({column("REC_ID", "编号"), column("NAME", "名称")});
        q.OpenQuery();
        QCOMPARE(opens, 1);
        QCOMPARE(scrolls, 1);
        QVERIFY(!detail.active());
        q["NAME"]->setDisplayLabel("改过");
        q.OpenQuery();
        QCOMPARE(opens, 1);
        QCOMPARE(scrolls, 2);
        QCOMPARE(q["NAME"]->displayLabel(), QString("改过")); // descriptors not applied again
        q.next();
        QCOMPARE(scrolls, 3);
    }

    // A statement the server refuses: the message, a silent stop, and the query closed.
    void failingOpen()
    {
        ScratchDb db(Backend::SQLite);
        TKQQuery q;
        q.setDatabaseName(db.name());
        q.setSql({"SELECT * FROM KQ_T_NOT_THERE"});
        q.SetFieldsData({column("A", "甲")});
        QVERIFY_THROWS_EXCEPTION(AbortError, q.OpenQuery());
        QCOMPARE(prompts().texts(), QStringList({"数据库操作过程发生错误"}));
        QVERIFY(!q.active());
        QVERIFY(!q.controlsDisabled());
    }

    // The stored layout rules without a grid: a stored width becomes the descriptor's
    // width in characters; under 2 characters the column is hidden and its stored row
    // deleted unless its footer counts or sums; descriptors without a stored row are
    // hidden; with SaveOrder the fields follow the stored positions.
    void storedLayout_data() { addBackendRows(); }
    void storedLayout()
    {
        ScratchDb db(currentBackend());
        createTables(db.name());
        createLayoutTable(db.name());
        insertMaster(db.name(), "M1", "甲");
        storeWidth(db.name(), "NAME", 100, 2);    // 16 characters
        storeWidth(db.name(), "NOTE", 9, 1);      // 1 character: hidden, row deleted
        storeWidth(db.name(), "AMOUNT", 6, 3);    // 1 character, but summed: kept
        storeWidth(db.name(), "STATUS", 5, 4);    // 1 character, but counted: kept
        storeWidth(db.name(), "REC_ID", 4, 0);    // width -1 descriptor: untouched
        storeWidth(db.name(), "SELL_DATE", 50, 5); // 8 characters

        TFieldsDataArray fields{column("REC_ID", "编号", "C", -1), column("NAME", "名称", "C", 5),
                                column("NOTE", "备注"), column("AMOUNT", "金额", "N"), column("STATUS", "状态"),
                                column("SELL_DATE", "日期", "D"), column("CREATE_NAME", "建档人")};
        fields[3].Footer = "@Sum";
        fields[4].Footer = "@Count";

        TKQQuery q;
        setUpMaster(q, db.name());
        q.OpenQuery(); // the fields exist, so the stored order can be applied to them
        q.CloseQuery();

        GridLayoutStore layout = layoutOf(db.name(), true);
        layout.load();
        QVERIFY(layout.loaded());
        TKQQuery::ApplyStoredLayout(layout, fields, &q, [&](const QString &name) { layout.deleteRow(name); });

        QCOMPARE(fields[0].Width, -1);
        QVERIFY(fields[0].Visible);
        QCOMPARE(fields[1].Width, 16);
        QVERIFY(fields[1].Visible);
        QCOMPARE(fields[2].Width, 0);
        QVERIFY(!fields[2].Visible);
        QCOMPARE(fields[3].Width, 0);
        QVERIFY(fields[3].Visible);
        QCOMPARE(fields[4].Width, 0);
        QVERIFY(fields[4].Visible);
        QCOMPARE(fields[5].Width, 8);
        QVERIFY(!fields[6].Visible); // no stored row
        QCOMPARE(storedFields(db.name()), QStringList({"AMOUNT", "NAME", "REC_ID", "SELL_DATE", "STATUS"}));
        // Stored positions: REC_ID 0, NOTE 1, NAME 2, AMOUNT 3, STATUS 4, SELL_DATE 5.
        QCOMPARE(q["REC_ID"]->index(), 0);
        QCOMPARE(q["NOTE"]->index(), 1);
        QCOMPARE(q["NAME"]->index(), 2);
        QCOMPARE(q["AMOUNT"]->index(), 3);

        // Opening with the result: widths and visibility reach the fields.
        q.SetFieldsData(fields);
        q.OpenQuery();
        QCOMPARE(q["NAME"]->displayWidth(), 16);
        QVERIFY(!q["NOTE"]->visible());
        QVERIFY(q["AMOUNT"]->visible());
        QCOMPARE(q["AMOUNT"]->displayWidth(), 13);
        QVERIFY(!q["CREATE_NAME"]->visible());

        // Without stored rows nothing changes.
        runSql(db.name(), "DELETE FROM " + kLayoutTable);
        TFieldsDataArray fresh{column("NAME", "名称", "C", 5), column("NOTE", "备注")};
        GridLayoutStore none = layoutOf(db.name(), true);
        none.load();
        TKQQuery::ApplyStoredLayout(none, fresh, &q, {});
        QCOMPARE(fresh[0].Width, 5);
        QVERIFY(fresh[0].Visible && fresh[1].Visible);
    }

    // With a list grid the query loads the user's layout itself before opening, and
    // the grid sees the same descriptors; editing disables the grid.
    void withListGrid()
    {
        ScratchDb db(Backend::SQLite);
        createTables(db.name());
        createLayoutTable(db.name());
        insertMaster(db.name(), "M1", "甲");
        storeWidth(db.name(), "NAME", 100, 0);
        storeWidth(db.name(), "NOTE", 3, 1);
        QWidget form;
        form.setObjectName("TestForm");
        DataSource ds(&form);
        TKQNDBGrid grid(&form);
        grid.setObjectName("KQNDBGrid1");
        grid.FormName = "TestForm";
        grid.UserID = "U01";
        grid.DataBaseName = db.name();
        grid.TableName = kLayoutTable;
        TKQQuery q(&form);
        setUpMaster(q, db.name());
        ds.setDataset(&q);
        grid.setDataSource(&ds);
        TFieldsDataRef fields = MakeFieldsData({column("REC_ID", "编号"), column("NAME", "名称"), column("NOTE", "备注")});
        q.SetFieldsData(fields);
        grid.SetFieldsData(fields);
        q.DBNGride = &grid;
        q.OpenQuery();
        QCOMPARE((*fields)[1].Width, 16);
        QVERIFY(!(*fields)[2].Visible);
        QVERIFY(!(*fields)[0].Visible); // no stored row
        QCOMPARE(q["NAME"]->displayWidth(), 16);
        QCOMPARE(storedFields(db.name()), QStringList({"NAME"}));
        QVERIFY(grid.LaidOut);
        QVERIFY(grid.isEnabled());
        q.EditRecord();
        QVERIFY(!grid.isEnabled());
        q.CancelRecord();
        QVERIFY(grid.isEnabled());
        q.CloseQuery();
        QVERIFY(!grid.LaidOut);
    }

    // After a save the footer sums are recalculated and the current row stays; the
    // form's after-scroll handler does not run for it.
    void footersAfterSave()
    {
        ScratchDb db(Backend::SQLite);
        createTables(db.name());
        insertMaster(db.name(), "M1", "甲");
        insertMaster(db.name(), "M2", "乙");
        insertMaster(db.name(), "M3", "丙");
        QWidget form;
        DataSource ds(&form);
        TKQNDBGrid grid(&form);
        TKQQuery q(&form);
        setUpMaster(q, db.name());
        ds.setDataset(&q);
        grid.setDataSource(&ds);
        TFieldsDataRef fields = MakeFieldsData({column("REC_ID", "编号"), column("AMOUNT", "金额", "N")});
        (*fields)[1].Footer = "@Sum";
        q.SetFieldsData(fields);
        grid.SetFieldsData(fields);
        q.DBNGride = &grid;
        q.OpenQuery();
        QCOMPARE(grid.FooterText("AMOUNT"), QString("31.50"));
        int scrolls = 0;
        q.setHandler(DatasetEvent::AfterScroll, [&](Dataset *) { ++scrolls; });
        q.next();
        scrolls = 0;
        q.EditRecord();
        q["AMOUNT"]->setAsString("1.00");
        q.SaveRecord();
        QCOMPARE(q["REC_ID"]->asString(), QString("M2"));
        QCOMPARE(grid.FooterText("AMOUNT"), QString("22.00"));
        QCOMPARE(scrolls, 0);
    }

    // The data source's colouring is off while verifying and on again after the save.
    void colouringPaused()
    {
        ScratchDb db(Backend::SQLite);
        createTables(db.name());
        insertMaster(db.name(), "M1", "甲");
        DataSource ds;
        ds.setProperty("ActiveColor", true);
        TKQQuery q;
        setUpMaster(q, db.name());
        ds.setDataset(&q);
        q.KQDS = &ds;
        QList<bool> seen;
        ds.setOnStateChange([&](DataSource *s) { seen << s->property("ActiveColor").toBool(); });
        q.OpenQuery();
        seen.clear();
        q.Verifying = true;
        q.EditRecord();
        QCOMPARE(seen, QList<bool>({false}));
        q.SaveRecord();
        QVERIFY(ds.property("ActiveColor").toBool());
        seen.clear();
        q.EditRecord();
        QCOMPARE(seen, QList<bool>({true}));
        q.CancelRecord();
    }

    // The starting editor gets the focus colour on edit; the failing field's editor
    // gets the focus when a save is refused.
    void focusAndColour()
    {
        ScratchDb db(Backend::SQLite);
        createTables(db.name());
        insertMaster(db.name(), "M1", "甲");
        QWidget form;
        DataSource ds(&form);
        auto *nameEdit = new DBEdit(&form);
        nameEdit->setObjectName("NameEdit");
        auto *noteEdit = new DBEdit(&form);
        noteEdit->setObjectName("NoteEdit");
        TKQQuery q(&form);
        setUpMaster(q, db.name());
        ds.setDataset(&q);
        nameEdit->setDataSource(&ds);
        nameEdit->setDataField("NAME");
        noteEdit->setDataSource(&ds);
        noteEdit->setDataField("NOTE");
        q.ActiveControl = "NameEdit";
        q.ColorOnFocus = QColor(0xC7, 0xF7, 0xF8);
        TFieldsData note = column("NOTE", "备注");
        note.Required = true;
        q.SetFieldsData({column("REC_ID", "编号"), column("NAME", "名称"), note});
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        q.OpenQuery();
        q.EditRecord();
        QCOMPARE(nameEdit->palette().color(QPalette::Base), QColor(0xC7, 0xF7, 0xF8));
        QVERIFY_THROWS_EXCEPTION(AbortError, q.SaveRecord());
        QCOMPARE(prompts().texts(), QStringList({"备注必须有一个值"}));
        QTRY_VERIFY(noteEdit->hasFocus());
        q.CancelRecord();
    }
};

VELMORA_TEST_MAIN(TestKQQueryOpen)
#include "tst_kqquery_open.moc"
