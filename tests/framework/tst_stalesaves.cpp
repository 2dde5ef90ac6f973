// Two workstations on one row, through the query of the data windows on both of
// its write paths (the update statements derived from the schema, and the
// key-based path): an older copy is never saved or deleted over another
// workstation's work, decimals compare exactly, nulls and pictures too; an
// over-long text gets one message on every path.
#include "ErrorMapUnit.h"
#include "KQQueryFixture.h"
#include "TableStatements.h"

using namespace velmora;
using namespace velmora::test;
using namespace kqtest;

namespace {

// Name of the second database connection. Work done through it reaches the row from outside the
// first connection, as another machine would.
const QString kSecond = QStringLiteral("SECOND_WORKSTATION");
const QString kChanged = QStringLiteral("数据已被其它用户修改,请重新查找刷新该记录,查看其它用户修改后的数据");
const QString kDeleted = QStringLiteral("该记录已被其它用户删除或在其它窗口被删除");
const QString kTooLong = QStringLiteral("数据太大,不能保存数据");
// The text the tests expect from storedValue when no row matches. It keeps a deleted row apart
// from a row whose column is null.
const QString kNoRow = QStringLiteral("<no row>");

// One workstation's window over the rows of `table` under `where`, writing `columns`
// (empty: every column) through the derived statements or by key.
class Window {
public:
    // The query is opened here, so the window's copy of the row dates from its construction. A
    // test that wants a stale copy must build the window before the other side writes. The update
    // statements are derived and attached before the query opens, and byKey then picks the write
    // path through WriteThrough. A shorter column list narrows what the derived statements write.
    Window(const QString &db, const QString &table, const QString &where, bool byKey, const QStringList &columns = {})
    {
        q.setObjectName("Query");
        q.setDatabaseName(db);
        q.setTableName(table);
        q.setSql({"SELECT * FROM " + table + " WHERE " + where});
        q.setCachedUpdates(true);
        auto *u = new UpdateSql(&q);
        deriveUpdateSql(*u, table, columns, db);
        q.setUpdateObject(u);
        q.setRequestLive(true);
        q.WriteThrough = byKey;
        q.OpenQuery();
    }
    // Edit, set `column` and save; or delete (column "delete"); or edit and save unchanged ("nothing").
    void act(const QString &column, const QVariant &value = {})
    {
        // "delete" and "nothing" are orders to this helper, not column names. Neither may be used
        // as the name of a real column in a test.
        if (column == "delete") {
            // Turns off the question before a deletion, which would otherwise add a prompt to the
            // messages that the tests compare.
            q.SkipDeleteQuestion = true;
            q.DeleteRecord();
            return;
        }
        q.EditRecord();
        if (column != "nothing")
            q[column]->setValue(value);
        q.SaveRecord();
    }
    void refresh()
    {
        // A refused save leaves the record in edit state. The edit is dropped first, and only
        // closing and opening again fetches the row as the other side left it.
        q.CancelRecord();
        q.CloseQuery();
        q.OpenQuery();
    }
    TKQQuery q;
};

// A record operation as a tool button runs it: an exception ends in the program's
// handler. The messages the user saw.
QStringList press(const std::function<void()> &op)
{
    // Messages of earlier steps are dropped first, so the result belongs to this one operation. An
    // empty list means that the user was told nothing.
    prompts().clear();
    try {
        op();
    } catch (...) {
        // The exception is turned into a message by the program's own handler, so the tests
        // compare the wording the user gets, whether the refusal was thrown or shown directly.
        HandleApplicationException(nullptr, std::current_exception());
    }
    return prompts().texts();
}

// The result of parse is used without a check, so the text must be a valid decimal. Going through
// text avoids a double, which could not hold a value such as 123456789012345678.99.
QVariant dec(const char *text) { return Decimal::parse(QLatin1String(text))->toVariant(); }

// Calls add twice for each backend, once per write path, with a prefix for the row name. A test
// case is thus written once and keeps a distinct name on each path.
void addPathRows(const std::function<void(const QString &prefix, int backend, bool byKey)> &add)
{
    for (Backend b : backends())
        for (bool byKey : {false, true})
            add(backendName(b) + (byKey ? "/by key: " : "/statements: "), int(b), byKey);
}

const QString kStatusWhere = QStringLiteral("ROOM_STATUS_ID = 'T9'");

// Without a note argument an invalid QVariant is bound, which stores a null. The null cases below
// depend on that.
void addStatusRow(const QString &db, const QVariant &note = {})
{
    runSql(db, "INSERT INTO KQ_ROOM_STATUS_TABLE (ROOM_STATUS_ID, ROOM_STATUS, STATUS_TYPE, NOTE) VALUES (?, ?, ?, ?)",
           {"T9", "测试", "原", note});
}

} // namespace

// Each test makes a scratch database, opens one or two windows on a row, lets another connection
// or window write, and compares three things: the messages from press, the state of the query, and
// the value read back from the database. The rows of the data functions come through addPathRows,
// so a rule is checked on both write paths.
class TestStaleSaves : public QObject {
    Q_OBJECT
private slots:
    void init() { prompts().clear(); }

    // Both read the row; the first saves or deletes; then the second. What the
    // second is told, and what the database holds afterwards. A refused record
    // stays open; cancelled and read again, the second's change goes through.
    void twoWorkstations_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<bool>("ownColumns"); // each window's statements write only the column it edits
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QStringList>("told");
        QTest::addColumn<QVariant>("note");
        QTest::addColumn<QVariant>("type");
        addPathRows([](const QString &p, int b, bool byKey) {
            // Different columns still collide here, because both windows work with the whole row.
            // The second save would put the old NOTE back over 甲, so it is refused and STATUS_TYPE
            // stays 原.
            QTest::newRow(qPrintable(p + "edit/edit of different columns"))
                << b << byKey << false << "NOTE" << "STATUS_TYPE" << QStringList{kChanged} << QVariant("甲") << QVariant("原");
            // The same two edits as before, but each window's statements cover one column. Neither
            // can overwrite the other's work, so both values end up in the row.
            QTest::newRow(qPrintable(p + "edit/edit of different columns, each writing its own"))
                << b << byKey << true << "NOTE" << "STATUS_TYPE" << QStringList{} << QVariant("甲") << QVariant("乙");
            QTest::newRow(qPrintable(p + "edit/edit of the same column"))
                << b << byKey << false << "NOTE" << "NOTE" << QStringList{kChanged} << QVariant("甲") << QVariant("原");
            QTest::newRow(qPrintable(p + "edit/delete"))
                << b << byKey << false << "NOTE" << "delete" << QStringList{kChanged} << QVariant("甲") << QVariant("原");
            // The two paths word the same event differently: by key, the vanished row is reported
            // as deleted, while the derived statements report it as changed.
            QTest::newRow(qPrintable(p + "delete/edit"))
                << b << byKey << false << "delete" << "NOTE" << QStringList{byKey ? kDeleted : kChanged}
                << QVariant(kNoRow) << QVariant(kNoRow);
            // The copy is just as old as in the cases above, but there is nothing to write. The
            // save passes without a message and the other's 甲 survives.
            QTest::newRow(qPrintable(p + "edit/save unchanged"))
                << b << byKey << false << "NOTE" << "nothing" << QStringList{} << QVariant("甲") << QVariant("原");
        });
    }
    void twoWorkstations()
    {
        QFETCH(int, backend);
        QFETCH(bool, byKey);
        QFETCH(bool, ownColumns);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QStringList, told);
        QFETCH(QVariant, note);
        QFETCH(QVariant, type);
        ScratchDb db{Backend(backend)};
        createSchema(db.name());
        SecondConnection other(db, kSecond);
        addStatusRow(db.name());
        const QString table = "KQ_ROOM_STATUS_TABLE";
        // Gives the column list for a window: its own column, or an empty list, which means the
        // whole row.
        auto own = [&](const QString &c) { return ownColumns ? QStringList{c} : QStringList{}; };
        // Both windows must be open before the first one acts. If b were opened later, it would
        // read the new row and there would be no conflict to test.
        Window a(db.name(), table, kStatusWhere, byKey, own(first));
        Window b(other.name(), table, kStatusWhere, byKey, own(second));

        QCOMPARE(press([&] { a.act(first, "甲"); }), QStringList());
        QVERIFY(a.q.Saved);
        // The second window always tries to write 乙, so that value in the database would betray an
        // overwrite that should have been refused.
        QCOMPARE(press([&] { b.act(second, "乙"); }), told);
        QCOMPARE(b.q.Saved, told.isEmpty());
        QCOMPARE(storedValue(db.name(), table, kStatusWhere, {}, "NOTE"), note);
        QCOMPARE(storedValue(db.name(), table, kStatusWhere, {}, "STATUS_TYPE"), type);
        if (told.isEmpty())
            return;
        const bool saving = second != "delete";
        // A refused edit stays open with what the user typed, while a refused deletion never
        // entered edit state. In both cases the record is still in the window, even if its row is
        // gone from the database.
        QCOMPARE(b.q.state(), saving ? DatasetState::Edit : DatasetState::Browse);
        QCOMPARE(b.q.recordCount(), 1);

        b.refresh();
        // Where the first window deleted the row, reading again leaves nothing to change, so the
        // retry below applies only to rows that still exist.
        if (note == QVariant(kNoRow)) {
            QVERIFY(b.q.isEmpty());
            return;
        }
        // The same action as before, now on a fresh copy. It proves that the refusal came from the
        // old copy and not from the action itself.
        QCOMPARE(press([&] { b.act(second, "乙"); }), QStringList());
        if (saving)
            QCOMPARE(storedValue(db.name(), table, kStatusWhere, {}, second), QVariant("乙"));
        else
            QCOMPARE(countOf(db.name(), table, kStatusWhere), 0);
    }

    // Money written by SQL arithmetic (0.1 + 0.2 on SQLite stores a binary float) is
    // the decimal the window reads: saving over it is no conflict. A change of one
    // cent, or of 0.0001 in a rate, is.
    void decimals_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("setUp");   // the row's decimals, in SQL
        QTest::addColumn<QVariantList>("setUpValues");
        QTest::addColumn<QString>("edited");  // what the window edits
        QTest::addColumn<QString>("change");  // what the other workstation then writes
        QTest::addColumn<QVariantList>("changeValues");
        addPathRows([](const QString &p, int b, bool byKey) {
            // In binary floating point 0.1 + 0.2 is 0.30000000000000004, and 1.005 has one decimal
            // more than the column keeps. Neither may count as a change when NOTE is saved, but
            // the 0.01 added later must.
            QTest::newRow(qPrintable(p + "NUMERIC(20,2) and (24,2)"))
                << b << byKey << "KQ_CLIENT_OUGHT_MONEY_TABLE" << "CHARGE_OUGHT_ID = 'C1' AND ROOM_RECORD_ID = 'R1'"
                << "CHARGE_PAY_MONEY = 0.1 + 0.2, CHARGE_OWE_MONEY = 1.005, CHARGE_SUM_MONEY = ?"
                << QVariantList{dec("123456789012345678.99")} << "NOTE"
                << "CHARGE_PAY_MONEY = CHARGE_PAY_MONEY + 0.01" << QVariantList{};
            // The other workstation moves the rate from .3456 to .3457, one step in the last
            // decimal of the column. That is the smallest difference the comparison has to notice.
            QTest::newRow(qPrintable(p + "NUMERIC(24,4)"))
                << b << byKey << "KQ_ROOM_OUGHT_RATE_TABLE" << "OUGHT_RATE_NAME = 'R1'"
                << "RATE_OUGHT_NUMBER1 = ?, RATE_OUGHT_NUMBER2 = 0.1 + 0.2" << QVariantList{dec("123456789012.3456")}
                << "RATE_OUGHT_NUMBER3" << "RATE_OUGHT_NUMBER1 = ?" << QVariantList{dec("123456789012.3457")};
        });
    }
    void decimals()
    {
        QFETCH(int, backend);
        QFETCH(bool, byKey);
        QFETCH(QString, table);
        QFETCH(QString, where);
        QFETCH(QString, setUp);
        QFETCH(QVariantList, setUpValues);
        QFETCH(QString, edited);
        QFETCH(QString, change);
        QFETCH(QVariantList, changeValues);
        ScratchDb db{Backend(backend)};
        createSchema(db.name());
        SecondConnection other(db, kSecond);
        const bool money = table == "KQ_CLIENT_OUGHT_MONEY_TABLE";
        runSql(db.name(), money ? "INSERT INTO KQ_CLIENT_OUGHT_MONEY_TABLE (CHARGE_OUGHT_ID, ROOM_RECORD_ID) VALUES ('C1', 'R1')"
                                : "INSERT INTO KQ_ROOM_OUGHT_RATE_TABLE (OUGHT_RATE_NAME) VALUES ('R1')");
        // No WHERE is needed, as the fresh table holds just the row inserted above.
        runSql(db.name(), "UPDATE " + table + " SET " + setUp, setUpValues);
        // The edited column is text in one table and a number in the other. 0.0625 and 0.125 are
        // powers of two, so a binary float holds them exactly and a mismatch cannot come from the
        // test's own values.
        const QVariant first = money ? QVariant("首付") : dec("0.0625");
        const QVariant second = money ? QVariant("尾款") : dec("0.125");

        Window w(db.name(), table, where, byKey);
        if (money)
            QCOMPARE(w.q["CHARGE_PAY_MONEY"]->value(), dec("0.30"));
        // No one else has written yet, so this save has to pass although the row holds computed
        // floats. A raw comparison of the stored float with the decimal that was read would refuse
        // it.
        QCOMPARE(press([&] { w.act(edited, first); }), QStringList());
        QCOMPARE(storedValue(db.name(), table, where, {}, edited), first);

        // The window stays open on its own last save, which makes its copy old as soon as this
        // statement runs. The next save must be refused and leave the first value in place.
        runSql(other.name(), "UPDATE " + table + " SET " + change, changeValues);
        QCOMPARE(press([&] { w.act(edited, second); }), QStringList{kChanged});
        QCOMPARE(storedValue(db.name(), table, where, {}, edited), first);
        w.refresh();
        QCOMPARE(press([&] { w.act(edited, second); }), QStringList());
        QCOMPARE(storedValue(db.name(), table, where, {}, edited), second);
    }

    // A decimal column another program wrote as a binary float (SQL arithmetic on
    // SQLite) compares at the column's scale: the window's own fresh save of another
    // column, or of the amount itself, is not refused. Every decimal type of the schema.
    void floatsWrittenBySql_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("expr");
        struct Column {
            const char *type, *table, *where, *column;
        };
        // One column for each decimal type, with the condition that finds the single row the test
        // inserts. The type text goes into the row name only; it does not steer the test.
        const Column columns[] = {
            {"NUMERIC(20,2)", "KQ_CLIENT_OUGHT_MONEY_TABLE", "CHARGE_OUGHT_ID = 'C1'", "CHARGE_PAY_MONEY"},
            {"NUMERIC(24,2)", "KQ_CLIENT_OUGHT_MONEY_TABLE", "CHARGE_OUGHT_ID = 'C1'", "CHARGE_SUM_MONEY"},
            {"NUMERIC(24,4)", "KQ_ROOM_OUGHT_RATE_TABLE", "OUGHT_RATE_NAME = 'R1'", "RATE_OUGHT_NUMBER1"},
            {"NUMERIC(20,4)", "KQ_EMPLOYEE_TABLE", "EMPLOYEE_ID = 'E1'", "EMPLOYEE_NUMBER_FIELD1"},
            {"NUMERIC(6,2)", "SYS_PRINT_TABLE", "PRINT_NAME = 'P1'", "TOP_MARGIN"},
        };
        // Values that do not sit neatly at two or four decimals. 1.0 / 3 never ends, 2.675 is
        // stored slightly below itself, and -0.125 lies exactly halfway between two cents. The
        // results must fit the narrowest column, NUMERIC(6,2); the largest is 1234.567 * 3 =
        // 3703.701.
        const char *exprs[] = {"0.1 + 0.2", "1.0 / 3", "2.675", "1.005 * 1", "100.0 / 7", "-0.125", "1234.567 * 3"};
        for (const Column &c : columns)
            for (const char *e : exprs)
                addPathRows([&](const QString &p, int b, bool byKey) {
                    QTest::newRow(qPrintable(p + c.type + " = " + e))
                        << b << byKey << c.table << c.where << c.column << QString::fromLatin1(e);
                });
    }
    void floatsWrittenBySql()
    {
        QFETCH(int, backend);
        QFETCH(bool, byKey);
        QFETCH(QString, table);
        QFETCH(QString, where);
        QFETCH(QString, column);
        QFETCH(QString, expr);
        ScratchDb db{Backend(backend)};
        createSchema(db.name());
        if (table == "KQ_CLIENT_OUGHT_MONEY_TABLE")
            runSql(db.name(), "INSERT INTO KQ_CLIENT_OUGHT_MONEY_TABLE (CHARGE_OUGHT_ID, ROOM_RECORD_ID) VALUES ('C1', 'R1')");
        else if (table == "KQ_ROOM_OUGHT_RATE_TABLE")
            runSql(db.name(), "INSERT INTO KQ_ROOM_OUGHT_RATE_TABLE (OUGHT_RATE_NAME) VALUES ('R1')");
        else if (table == "KQ_EMPLOYEE_TABLE")
            runSql(db.name(), "INSERT INTO KQ_EMPLOYEE_TABLE (COMPANY_ID, EMPLOYEE_RECORD_ID, EMPLOYEE_ID, EMPLOYEE_NAME) "
                              "VALUES ('1', 'E1', 'E1', '乙')");
        else
            runSql(db.name(), "INSERT INTO SYS_PRINT_TABLE (PRINT_NAME) VALUES ('P1')");
        SecondConnection other(db, kSecond);
        // Written before the window opens, so the window reads the current row. Any refusal
        // further down would be a false conflict caused by the float.
        runSql(other.name(), "UPDATE " + table + " SET " + column + " = " + expr);
        // A text column of the row the window edits beside the amount.
        const QString text = table == "KQ_CLIENT_OUGHT_MONEY_TABLE" ? "NOTE"
                             : table == "KQ_EMPLOYEE_TABLE"         ? "EMPLOYEE_NAME"
                                                                    : "";
        Window w(db.name(), table, where, byKey);
        const QVariant read = w.q[column]->value();
        if (!text.isEmpty()) {
            // Here the amount is merely compared, not written. Saving the name or note must not
            // fail because of the float beside it.
            QCOMPARE(press([&] { w.act(text, "甲"); }), QStringList());
            QCOMPARE(storedValue(db.name(), table, where, {}, text), QVariant("甲"));
        }
        // The same window now writes the amount itself. Where a text was saved first, this also
        // shows that the window's copy is up to date after its own save. 12.25 fits two decimals
        // and is exact in binary.
        QCOMPARE(press([&] { w.act(column, dec("12.25")); }), QStringList());
        QCOMPARE(storedValue(db.name(), table, where, {}, column), dec("12.25"));
        QVERIFY(read.isValid());
    }

    // An amount SQLite cannot keep exactly (more than 15 significant digits that a
    // binary float does not hold) is refused with a message naming the field, and
    // nothing is written; one it keeps, and every amount on PostgreSQL, is stored as typed.
    void inexactAmounts_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("sqliteHolds");
        struct Case {
            const char *name, *table, *where, *column, *typed;
            bool holds;
        };
        // A double near 10^14 has steps of 1/64, so 99999999999999.99 would become
        // 99999999999999.984375 and read back as .98. Near 1.2 * 10^11 the steps are 1/65536, fine
        // enough for the four decimals of 123456789012.3456. The number of digits alone therefore
        // does not decide; the size of the steps does.
        const QList<Case> cases = {
            {"16 digits in NUMERIC(20,2)", "KQ_CLIENT_OUGHT_MONEY_TABLE", "CHARGE_OUGHT_ID = 'C1'", "CHARGE_PAY_MONEY",
             "99999999999999.99", false},
            {"16 digits below zero", "KQ_CLIENT_OUGHT_MONEY_TABLE", "CHARGE_OUGHT_ID = 'C1'", "CHARGE_PAY_MONEY",
             "-99999999999999.99", false},
            {"20 digits in NUMERIC(20,2)", "KQ_CLIENT_OUGHT_MONEY_TABLE", "CHARGE_OUGHT_ID = 'C1'", "CHARGE_SUM_MONEY",
             "123456789012345678.99", false},
            {"15 digits in NUMERIC(20,2)", "KQ_CLIENT_OUGHT_MONEY_TABLE", "CHARGE_OUGHT_ID = 'C1'", "CHARGE_PAY_MONEY",
             "9999999999999.99", true},
            {"16 digits a float holds, NUMERIC(24,4)", "KQ_ROOM_OUGHT_RATE_TABLE", "OUGHT_RATE_NAME = 'R1'",
             "RATE_OUGHT_NUMBER1", "123456789012.3456", true},
            {"20 digits in NUMERIC(24,4)", "KQ_ROOM_OUGHT_RATE_TABLE", "OUGHT_RATE_NAME = 'R1'", "RATE_OUGHT_NUMBER1",
             "1234567890123456.7891", false},
        };
        for (const Case &c : cases)
            addPathRows([&](const QString &p, int b, bool byKey) {
                QTest::newRow(qPrintable(p + c.name)) << b << byKey << c.table << c.where << c.column << c.typed << c.holds;
            });
    }
    void inexactAmounts()
    {
        QFETCH(int, backend);
        QFETCH(bool, byKey);
        QFETCH(QString, table);
        QFETCH(QString, where);
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(bool, sqliteHolds);
        ScratchDb db{Backend(backend)};
        createSchema(db.name());
        const bool money = table == "KQ_CLIENT_OUGHT_MONEY_TABLE";
        runSql(db.name(), money ? "INSERT INTO KQ_CLIENT_OUGHT_MONEY_TABLE (CHARGE_OUGHT_ID, ROOM_RECORD_ID) VALUES ('C1', 'R1')"
                                : "INSERT INTO KQ_ROOM_OUGHT_RATE_TABLE (OUGHT_RATE_NAME) VALUES ('R1')");
        // A known amount to start from. After a refusal the column must still hold 5, which shows
        // that nothing was written, not even a rounded value.
        runSql(db.name(), "UPDATE " + table + " SET " + column + " = 5");
        Window w(db.name(), table, where, byKey);
        const QVariant value = dec(typed.toLatin1().constData());
        // PostgreSQL keeps NUMERIC values exactly, so the flag from the data row matters for
        // SQLite alone.
        const bool holds = sqliteHolds || Backend(backend) == Backend::PostgreSQL;
        const QStringList told = press([&] { w.act(column, value); });
        if (holds) {
            QCOMPARE(told, QStringList());
            QCOMPARE(storedValue(db.name(), table, where, {}, column), value);
            return;
        }
        // The message starts with the column name, so the user can tell which of several amounts
        // to correct.
        QCOMPARE(told, QStringList{column + "的数值有效数字太多,数据库不能准确保存"});
        QCOMPARE(storedValue(db.name(), table, where, {}, column), dec("5"));
        // The record is still open, so the amount can be corrected without typing the rest again.
        QCOMPARE(w.q.state(), DatasetState::Edit);
    }

    // Nulls compare equal to nulls and to nothing else; pictures compare byte for byte.
    void nullsAndPictures_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("initial");
        QTest::addColumn<bool>("otherWrites");
        QTest::addColumn<QVariant>("theirs");
        QTest::addColumn<QVariant>("mine");
        // The length is given because the data contains a zero byte. Without it the arrays would
        // end there and the three would be equal. They differ only in their last byte, so a
        // comparison that stops at the zero would miss the replacement.
        const QByteArray jpegA("\xff\xd8\xff\xe0\0A", 6), jpegB("\xff\xd8\xff\xe0\0B", 6), jpegC("\xff\xd8\xff\xe0\0C", 6);
        addPathRows([&](const QString &p, int b, bool byKey) {
            const QString st = "KQ_ROOM_STATUS_TABLE", pic = "KQ_ROOM_DETAIL_FILE_TABLE", picWhere = "FILE_RECORD_ID = 'F1'";
            // In SQL, a comparison with null is never true, so a null that was read needs its own
            // test. This case would slip through if nulls were simply left out of the check.
            QTest::newRow(qPrintable(p + "text read null, another fills it"))
                << b << byKey << st << kStatusWhere << "NOTE" << QVariant() << true << QVariant("乙") << QVariant("甲");
            QTest::newRow(qPrintable(p + "text read, another clears it"))
                << b << byKey << st << kStatusWhere << "NOTE" << QVariant("甲") << true << QVariant() << QVariant("丙");
            // The counterpart of the cases above: null against null must count as unchanged, or a
            // row with an empty note could never be saved.
            QTest::newRow(qPrintable(p + "text read null, still null"))
                << b << byKey << st << kStatusWhere << "NOTE" << QVariant() << false << QVariant() << QVariant("甲");
            QTest::newRow(qPrintable(p + "picture read, another replaces it"))
                << b << byKey << pic << picWhere << "FILE_SAVE_NAME" << QVariant(jpegA) << true << QVariant(jpegB)
                << QVariant(jpegC);
            QTest::newRow(qPrintable(p + "picture read, unchanged"))
                << b << byKey << pic << picWhere << "FILE_SAVE_NAME" << QVariant(jpegA) << false << QVariant()
                << QVariant(jpegC);
            // A picture of zero bytes is a picture, not a null.
            QTest::newRow(qPrintable(p + "empty picture read, unchanged"))
                << b << byKey << pic << picWhere << "FILE_SAVE_NAME" << QVariant(QByteArray("", 0)) << false
                << QVariant() << QVariant(jpegC);
            QTest::newRow(qPrintable(p + "empty picture read, another replaces it"))
                << b << byKey << pic << picWhere << "FILE_SAVE_NAME" << QVariant(QByteArray("", 0)) << true
                << QVariant(jpegB) << QVariant(jpegC);
            // The null that was read and the zero bytes now stored look alike by length, but the
            // other workstation did write something, so the save is refused.
            QTest::newRow(qPrintable(p + "no picture read, another adds an empty one"))
                << b << byKey << pic << picWhere << "FILE_SAVE_NAME" << QVariant() << true
                << QVariant(QByteArray("", 0)) << QVariant(jpegC);
            QTest::newRow(qPrintable(p + "no picture read, another adds one"))
                << b << byKey << pic << picWhere << "FILE_SAVE_NAME" << QVariant() << true << QVariant(jpegB)
                << QVariant(jpegC);
        });
    }
    void nullsAndPictures()
    {
        QFETCH(int, backend);
        QFETCH(bool, byKey);
        QFETCH(QString, table);
        QFETCH(QString, where);
        QFETCH(QString, column);
        QFETCH(QVariant, initial);
        QFETCH(bool, otherWrites);
        QFETCH(QVariant, theirs);
        QFETCH(QVariant, mine);
        ScratchDb db{Backend(backend)};
        createSchema(db.name());
        SecondConnection other(db, kSecond);
        if (table == "KQ_ROOM_STATUS_TABLE")
            addStatusRow(db.name(), initial);
        else
            runSql(db.name(), "INSERT INTO KQ_ROOM_DETAIL_FILE_TABLE (FILE_RECORD_ID, FILE_SAVE_NAME) VALUES ('F1', ?)",
                   {initial});
        Window w(db.name(), table, where, byKey);
        // Runs after the window has read the row and before it saves, which is the gap in which a
        // copy grows old.
        if (otherWrites)
            runSql(other.name(), "UPDATE " + table + " SET " + column + " = ? WHERE " + where, {theirs});
        QCOMPARE(press([&] { w.act(column, mine); }), otherWrites ? QStringList{kChanged} : QStringList());
        // After a refusal the other's value must still be there, null included; otherwise the
        // window's own value must have arrived byte for byte.
        QCOMPARE(storedValue(db.name(), table, where, {}, column), otherWrites ? theirs : mine);
    }

    // A text longer than its column is refused with one message on every path, new
    // record or stored one; nothing is written and the record stays open.
    void overLongText_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<bool>("inserting");
        addPathRows([](const QString &p, int b, bool byKey) {
            QTest::newRow(qPrintable(p + "edit")) << b << byKey << false;
            QTest::newRow(qPrintable(p + "new record")) << b << byKey << true;
        });
    }
    void overLongText()
    {
        QFETCH(int, backend);
        QFETCH(bool, byKey);
        QFETCH(bool, inserting);
        ScratchDb db{Backend(backend)};
        createSchema(db.name());
        addStatusRow(db.name());
        // The pattern matches both the stored T9 and the new T10, so one window and one count
        // serve the edit and the new record.
        Window w(db.name(), "KQ_ROOM_STATUS_TABLE", "ROOM_STATUS_ID LIKE 'T%'", byKey);
        // Each of these characters takes two bytes, so 31 of them are 62 bytes, one character over
        // the limit. A check that counted characters would let the text pass.
        const QString tooLong(31, QChar(0x957f)); // 62 bytes in a VARCHAR(60)
        QStringList told = press([&] {
            if (inserting) {
                w.q.AppendRecord();
                w.q["ROOM_STATUS_ID"]->setValue("T10");
                w.q["ROOM_STATUS"]->setValue("新");
            } else {
                w.q.EditRecord();
            }
            w.q["NOTE"]->setValue(tooLong);
            w.q.SaveRecord();
        });
        // The list must hold a single message, in the program's own words, whether the record is
        // new or stored.
        QCOMPARE(told, QStringList{kTooLong});
        QVERIFY(!w.q.Saved);
        QCOMPARE(w.q.state(), inserting ? DatasetState::Insert : DatasetState::Edit);
        // Still just T9: the new record did not reach the table.
        QCOMPARE(countOf(db.name(), "KQ_ROOM_STATUS_TABLE", "ROOM_STATUS_ID LIKE 'T%'"), 1);
        QCOMPARE(storedValue(db.name(), "KQ_ROOM_STATUS_TABLE", kStatusWhere, {}, "NOTE"), QVariant());
        // Cut to fit, it is saved.
        w.q["NOTE"]->setValue(tooLong.left(30));
        QCOMPARE(press([&] { w.q.SaveRecord(); }), QStringList());
        QCOMPARE(countOf(db.name(), "KQ_ROOM_STATUS_TABLE", "NOTE = ?", {tooLong.left(30)}), 1);
    }
};

VELMORA_TEST_MAIN(TestStaleSaves)
#include "tst_stalesaves.moc"
