/*
 * Provokes real database errors on each backend, and exceptions of other kinds, and compares what
 * HandleApplicationException shows for them. In the database tests makeTables fills a scratch
 * database, provoke breaks one of its rules and returns the caught DbError, and the handler turns
 * that into entries of prompts(). This record is shared by the tests, so init clears it before
 * each data row, and a test with several steps clears it between them. The last test throws inside
 * Qt event handlers and therefore needs VelmoraApplication as the application object.
 */
#include "TestSupport.h"
#include "Dataset.h"
#include "ErrorMapUnit.h"
#include "Field.h"
#include "KQFun.h"

#include <QPushButton>
#include <QSqlQuery>

using namespace velmora;
using namespace velmora::test;

namespace {

void makeTables(const QString &n)
{
    // The constraints are there to be broken by provoke: the key and the unique index by
    // duplicates, NOT NULL by a missing name, the short NAME and AMOUNT by oversized data, and the
    // foreign key from both sides.
    runSql(n, "CREATE TABLE T_P (ID VARCHAR(10) NOT NULL, NAME VARCHAR(4) NOT NULL, AMOUNT NUMERIC(5,2), "
              "CONSTRAINT PK_T_P PRIMARY KEY (ID))");
    runSql(n, "CREATE UNIQUE INDEX IX_T_P_NAME ON T_P (NAME)");
    runSql(n, "CREATE TABLE T_C (ID INT NOT NULL, P_ID VARCHAR(10), CONSTRAINT PK_T_C PRIMARY KEY (ID), "
              "CONSTRAINT FK_T_C FOREIGN KEY (P_ID) REFERENCES T_P (ID))");
    runSql(n, "INSERT INTO T_P (ID, NAME, AMOUNT) VALUES (?, ?, ?)", {"P1", "甲", 1});
    runSql(n, "INSERT INTO T_P (ID, NAME, AMOUNT) VALUES (?, ?, ?)", {"P2", "乙", 2});
    // Ties a child to P1 only. P2 stays unreferenced, so the cases that change it cannot run into
    // the foreign key.
    runSql(n, "INSERT INTO T_C (ID, P_ID) VALUES (?, ?)", {1, "P1"});
}

// An update of one row by its key and old value, as the dataset layer applies
// a cached edit: no row changed means another workstation changed it first.
void updateOneRow(const QString &n, const QString &id, const QString &oldName, const QString &newName)
{
    // The old name in the WHERE clause detects the foreign change: once someone else has renamed
    // the row, nothing matches.
    const QString sql = "UPDATE T_P SET NAME = ? WHERE ID = ? AND NAME = ?";
    QSqlQuery q = runSql(n, sql, {newName, id, oldName});
    // The database sees no error in an update of zero rows, so the exception is raised here, with
    // its kind given because there is no native code to classify.
    if (q.numRowsAffected() != 1)
        throw DbError(QStringLiteral("Record changed by another user"), {}, sql, DbError::Kind::ChangedByOther);
}

// Runs `fn` and returns the database error it raises.
template <typename Fn>
DbError caught(Fn &&fn)
{
    // Catches DbError only; an exception of another type passes through to the caller.
    try {
        fn();
    } catch (const DbError &e) {
        return e;
    }
    // Reached when fn did not throw. The native code "none" marks this, and databaseErrors checks
    // for it before anything else.
    return DbError(QStringLiteral("no error was raised"), QStringLiteral("none"));
}

// The cases are picked by the row names of databaseErrors_data, so a new case needs the same text
// in both places.
DbError provoke(const QString &what, ScratchDb &db)
{
    const QString n = db.name();
    const bool pg = db.backend() == Backend::PostgreSQL;
    if (what == "duplicate key")
        return caught([&] { runSql(n, "INSERT INTO T_P (ID, NAME) VALUES (?, ?)", {"P1", "丙"}); });
    if (what == "duplicate unique name")
        return caught([&] { runSql(n, "INSERT INTO T_P (ID, NAME) VALUES (?, ?)", {"P3", "甲"}); });
    // P1 is taken and P2 has no children, so the primary key is the only rule this update breaks.
    if (what == "duplicate key by update")
        return caught([&] { runSql(n, "UPDATE T_P SET ID = ? WHERE ID = ?", {"P1", "P2"}); });
    // The default QVariant is bound as NULL; the key P3 is free, so only the missing name can
    // fail.
    if (what == "not null")
        return caught([&] { runSql(n, "INSERT INTO T_P (ID, NAME) VALUES (?, ?)", {"P3", QVariant()}); });
    if (what == "delete referenced row")
        return caught([&] { runSql(n, "DELETE FROM T_P WHERE ID = ?", {"P1"}); });
    // The key 2 is free, so the missing parent is the only reason for the insert to fail.
    if (what == "child without parent")
        return caught([&] { runSql(n, "INSERT INTO T_C (ID, P_ID) VALUES (?, ?)", {2, "NONE"}); });
    if (what == "too long text") {
        // Five characters for a VARCHAR(4); PostgreSQL counts characters here, not bytes.
        if (pg)
            return caught([&] { runSql(n, "INSERT INTO T_P (ID, NAME) VALUES (?, ?)", {"P3", "五个字的名"}); });
        // SQLite keeps any length: the dataset layer checks the byte width and raises this.
        return DbError(QStringLiteral("Value too long for NAME"), {}, {}, DbError::Kind::DataTooLong);
    }
    // NUMERIC(5,2) leaves three digits before the point, so 999.99 is the largest value and 123456
    // overflows. SQLite does not enforce the precision, so databaseErrors_data leaves this row out
    // for it.
    if (what == "number too large")
        return caught([&] { runSql(n, "INSERT INTO T_P (ID, NAME, AMOUNT) VALUES (?, ?, ?)", {"P3", "丁", 123456}); });
    if (what == "changed by another workstation") {
        // A second connection to the same database plays the other workstation. It renames P2 from
        // 乙 to 戊, so the first connection, still asking for 乙, matches no row.
        DbRegistry::open("WORKSTATION2", db.conn());
        updateOneRow("WORKSTATION2", "P2", "乙", "戊");
        DbRegistry::close("WORKSTATION2");
        return caught([&] { updateOneRow(n, "P2", "乙", "己"); });
    }
    if (what == "database missing") {
        ConnectionParams s = ScratchDb::freshParams(db.backend());
        return caught([&] { DbRegistry::open("MISSING", s); });
    }
    if (what == "table in use") {
        if (pg) {
            // PostgreSQL refuses to drop a database that still has a session, and db keeps one
            // open. The command cannot be given from within the database being dropped, hence the
            // separate connection to "postgres".
            ConnectionParams maint = db.conn();
            maint.database = "postgres";
            DbRegistry::open("MAINT", maint);
            // Held in a variable so that the maintenance connection is closed before returning.
            const DbError e = caught([&] { runSql("MAINT", "DROP DATABASE " + db.conn().database); });
            DbRegistry::close("MAINT");
            return e;
        }
        // The table has two rows and next() stops at the first, so the SELECT stays unfinished and
        // SQLite refuses the DROP. The query object has to outlive that call.
        QSqlQuery reading = runSql(n, "SELECT ID FROM T_P");
        reading.next();
        return caught([&] { runSql(n, "DROP TABLE T_C"); });
    }
    if (what == "syntax error")
        return caught([&] { runSql(n, "SELEC ID FROM T_P"); });
    return DbError("unknown case");
}

// Expected for errors without a message of their own; databaseErrors also uses it to tell whether
// a second prompt must follow.
const QString kOther = QStringLiteral("数据库操作错误");

} // namespace

class TestErrorMap : public QObject {
    Q_OBJECT
private slots:
    void init() { prompts().clear(); }

    // Real errors of both backends reach the handler and show the message of
    // their case; errors outside the table show the general message and then
    // the technical text.
    void databaseErrors_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("message");
        // A null message stands for the general one, and pgOnly marks a case that only PostgreSQL
        // raises.
        const struct {
            const char *what;
            const char *message;
            bool pgOnly;
        } cases[] = {
            {"duplicate key", "数据库主键重复", false},
            {"duplicate unique name", "数据库主键重复", false},
            {"duplicate key by update", "数据库主键重复", false},
            {"not null", nullptr, false},
            {"delete referenced row", "其它的数据库表中存在对该纪录的引用,纪录不能删除", false},
            {"child without parent", nullptr, false},
            {"too long text", "数据太大,不能保存数据", false},
            {"number too large", "数据太大,不能保存数据", true},
            {"changed by another workstation", "数据已被其它用户修改,请重新查找刷新该记录,查看其它用户修改后的数据", false},
            {"database missing", "数据库打开过程发生错误", false},
            {"table in use", "有未关闭的数据表", false},
            {"syntax error", nullptr, false},
        };
        addBackendTable([&](const BackendRow &row) {
            for (const auto &c : cases)
                if (!c.pgOnly || row.backend == Backend::PostgreSQL)
                    row(c.what) << QString(c.what) << (c.message ? QString(c.message) : kOther);
        });
    }
    void databaseErrors()
    {
        QFETCH(QString, what);
        QFETCH(QString, message);
        // A fresh database for each row, since the cases change its data or try to drop it.
        ScratchDb db(currentBackend());
        makeTables(db.name());
        const DbError e = provoke(what, db);
        // Has to come first: without it, a statement that unexpectedly succeeds could pass for one
        // of the general errors.
        QVERIFY2(e.nativeCode() != "none", qPrintable(what + " raised no error"));

        // Checks the classification on its own, so a failure here is told apart from one in the
        // handler's prompts below.
        QCOMPARE(dbErrorCaseMessage(classifyDbError(e)), message);
        HandleApplicationException(nullptr, std::make_exception_ptr(e));
        const auto &shown = prompts().entries();
        QVERIFY(!shown.isEmpty());
        QCOMPARE(shown.at(0).text, message);
        QCOMPARE(shown.at(0).caption, kPromptCaption);
        // General errors take two prompts, the message and the technical text; a known case must
        // stop after one.
        if (message == kOther) {
            // The technical text follows: class, "ErrorCode:", the code, the server's message.
            QCOMPARE(shown.size(), 2);
            QCOMPARE(shown.at(1).caption, kErrorCaption);
            QVERIFY2(shown.at(1).text.startsWith("DbError:ErrorCode: (" + e.nativeCode() + ")\t"), qPrintable(shown.at(1).text));
            QVERIFY(shown.at(1).text.endsWith(e.message()));
            QVERIFY(!e.message().isEmpty());
        } else {
            QCOMPARE(shown.size(), 1);
        }
        // Once the handler has returned, this flag must be false.
        QVERIFY(!ErrorHandled());
    }

    void otherErrors_data()
    {
        // Selects the exception in the switch of otherErrors. The two lists hold the expected
        // texts by caption, and both are empty for the silent abort.
        QTest::addColumn<int>("which");
        QTest::addColumn<QStringList>("prompts");
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("silent abort") << 0 << QStringList() << QStringList();
        // Rows 1 to 3 all throw ConvertError, so its text decides: a date and a format problem get
        // their own message, other texts are shown unchanged.
        QTest::newRow("impossible date") << 1 << QStringList{"请按格式YYYY-MM-DD 输入日期"} << QStringList();
        QTest::newRow("format mismatch") << 2 << QStringList{"指定的格式与参数类型不匹配!"} << QStringList();
        QTest::newRow("other conversion") << 3 << QStringList{"'abc' is not a valid number"} << QStringList();
        QTest::newRow("range error") << 4 << QStringList() << QStringList{"std::out_of_range:index 9 out of range"};
        // Without a native code the "ErrorCode:" part is left out, and only class and message
        // remain.
        QTest::newRow("database error without a code") << 5 << QStringList() << QStringList{"DbError:Field NAME must have a value"};
        QTest::newRow("anything else") << 6 << QStringList() << QStringList{"std::runtime_error:broken"};
        QTest::newRow("not an exception class") << 7 << QStringList() << QStringList{"Exception:unknown error"};
    }
    void otherErrors()
    {
        QFETCH(int, which);
        QFETCH(QStringList, prompts);
        QFETCH(QStringList, errors);
        std::exception_ptr p;
        switch (which) {
        case 0: p = std::make_exception_ptr(AbortError()); break;
        case 1: p = std::make_exception_ptr(ConvertError("'2026-02-30' is not a valid date")); break;
        case 2: p = std::make_exception_ptr(ConvertError("Format '%d' invalid or incompatible with argument")); break;
        case 3: p = std::make_exception_ptr(ConvertError("'abc' is not a valid number")); break;
        case 4: p = std::make_exception_ptr(std::out_of_range("index 9 out of range")); break;
        case 5: p = std::make_exception_ptr(DbError("Field NAME must have a value")); break;
        case 6: p = std::make_exception_ptr(std::runtime_error("broken")); break;
        // An int has neither a class name to show nor a what() text, which leads to the fixed
        // "Exception:unknown error".
        case 7: p = std::make_exception_ptr(42); break;
        }
        HandleApplicationException(nullptr, p);
        QStringList shownPrompts, shownErrors;
        // The fetched column named prompts hides the function of that name, hence the full
        // qualification. The caption sorts each entry into one of the two lists.
        for (const auto &e : velmora::test::prompts().entries())
            (e.caption == kErrorCaption ? shownErrors : shownPrompts) << e.text;
        QCOMPARE(shownPrompts, prompts);
        QCOMPARE(shownErrors, errors);
    }

    // A date typed in the right form that does not exist is told as such, with the
    // field's caption; a text in the wrong form keeps the format message.
    void impossibleDatesNameTheField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("30 February") << "2026-02-30" << "签约日期: 2026-02-30 这一天不存在,请输入存在的日期";
        QTest::newRow("month 13") << "2026-13-01" << "签约日期: 2026-13-01 这一天不存在,请输入存在的日期";
        QTest::newRow("wrong form") << "30.2.26x" << "请按格式YYYY-MM-DD 输入日期";
    }
    void impossibleDatesNameTheField()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        prompts().clear();
        // No table is needed: one date field is defined by hand, and the appended record gives it
        // a row to type into.
        Dataset data;
        data.defineField("SIGN_DATE", FieldType::Date);
        data.open();
        data.append();
        Field *f = data.fieldByName("SIGN_DATE");
        f->setDisplayLabel("签约日期");
        try {
            f->setText(typed);
            QFAIL("no error");
        } catch (...) {
            // Inside the catch block current_exception() still refers to the error from setText,
            // which is what the handler receives.
            HandleApplicationException(nullptr, std::current_exception());
        }
        QCOMPARE(prompts().texts(), QStringList{shown});
    }

    // An error thrown inside an event handler is shown and the program goes on.
    void thrownInsideEventHandlers_data() { addBackendRows(); }
    void thrownInsideEventHandlers()
    {
        // Catching what event handlers throw is the application object's part, so its class is
        // checked before anything is thrown.
        QVERIFY(qobject_cast<VelmoraApplication *>(qApp));
        ScratchDb db(currentBackend());
        makeTables(db.name());
        const QString n = db.name();

        QPushButton button("保存");
        // Two clicks have to arrive: the second shows that the button still works after the first
        // exception.
        int clicks = 0;
        QObject::connect(&button, &QPushButton::clicked, [&] {
            ++clicks;
            // P1 exists already, so each click breaks the primary key; the name is new and fits
            // the column.
            runSql(n, "INSERT INTO T_P (ID, NAME) VALUES (?, ?)", {"P1", "重复"});
        });
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QTest::mouseClick(&button, Qt::LeftButton);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicks, 2);
        QCOMPARE(prompts().texts(), (QStringList{"数据库主键重复", "数据库主键重复"}));

        // A queued call (as a deferred slot) throwing a row changed by another workstation.
        prompts().clear();
        // P2 is named 乙, so this old name matches no row and updateOneRow throws. The call is
        // queued and runs only in processEvents below, outside this statement.
        QMetaObject::invokeMethod(&button, [&] { updateOneRow(n, "P2", "not the old name", "x"); }, Qt::QueuedConnection);
        QCoreApplication::processEvents();
        QCOMPARE(prompts().texts(),
                 QStringList{"数据已被其它用户修改,请重新查找刷新该记录,查看其它用户修改后的数据"});

        // A key press handler throwing something that is not a database error.
        prompts().clear();
        // Only the press handler throws, so the press and release sent by keyClick give a single
        // prompt.
        struct Thrower : QWidget {
            void keyPressEvent(QKeyEvent *) override { throw std::out_of_range("row 5"); }
        } w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::keyClick(&w, Qt::Key_A);
        QCOMPARE(prompts().texts(), QStringList{"std::out_of_range:row 5"});
        // The failed inserts must have left the stored row P1 as makeTables wrote it.
        QCOMPARE(GetSQLValueStr(n, "SELECT NAME FROM T_P WHERE ID = ?", {"P1"}), QString("甲"));
    }
};

// Names the application class because thrownInsideEventHandlers requires qApp to be a
// VelmoraApplication.
VELMORA_TEST_MAIN_WITH(TestErrorMap, VelmoraApplication)

#include "tst_errormap.moc"
