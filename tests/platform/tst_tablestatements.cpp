// The update statements derived from the schema: their text on each backend, the
// test that a stored value is still the one read, and each statement run on both
// backends against a second connection that changes the row in between.
#include "TestSupport.h"
#include "SqlQuery.h"
#include "TableStatements.h"

using namespace velmora;
using namespace velmora::test;

namespace {

// Runs SQL derived from the schema against expected text and against live scratch databases. The
// data tables feed two kinds of test: some ask a dialect or deriveStatements for text and need no
// database, while the others create a schema, read a row through an SqlQuery and look at the table
// behind its back. KeyedRow ties the live tests together: its query holds what was read, its
// second connection changes the same row, and the next applyUpdates either goes through or reports
// ChangedByOther. The order is therefore edit, post, applyUpdates, and after a refusal
// cancelUpdates then refresh, before the row is used again.
const QString kOther = QStringLiteral("STATEMENTS_OTHER");

// COUNT(*) yields one row even when nothing matches, so 0 means no match, while -1 means the query
// gave no result row. No test expects -1, so that case fails a comparison instead of passing for
// an empty table.
int rowCount(const QString &db, const QString &table, const QString &where, const QVariantList &params = {})
{
    QSqlQuery q = runSql(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), params);
    return q.next() ? q.value(0).toInt() : -1;
}

// The parse result is dereferenced unchecked, so the text must be a valid decimal literal.
QVariant dec(const char *text) { return Decimal::parse(QLatin1String(text))->toVariant(); }

// The next value after `v` in the last place its field keeps.
QVariant neighbour(const Field &f, const QVariant &v)
{
    // A null has no next value, so a null read is paired with the plainest non-null value of its
    // type: zero, empty text, one NUL byte, or a fixed date. A comparison that took null for 0 or
    // for empty text would be caught here.
    if (v.isNull() || !v.isValid()) {
        switch (f.dataType()) {
        case FieldType::Decimal: return dec("0");
        case FieldType::DateTime: return QDateTime(QDate(2000, 1, 1), QTime(0, 0));
        // The length is given because a QByteArray built from the bare literal would stop at the
        // NUL and be empty.
        case FieldType::Blob: return QByteArray("\0", 1);
        case FieldType::Integer: return qlonglong(0);
        default: return QStringLiteral("");
        }
    }
    switch (f.dataType()) {
    // One unit at the field's own scale: with scale 2, 0.30 becomes 0.31, and with scale 4, 0.3000
    // becomes 0.3001. A comparison that is too coarse for the column would still match.
    case FieldType::Decimal: return (v.value<Decimal>() + Decimal::raw(1, f.scale())).toVariant();
    // One second is the smallest step that survives binding, since milliseconds are dropped from
    // the bound text.
    case FieldType::DateTime: return v.toDateTime().addSecs(1);
    // The added byte is a NUL, so a comparison that ended at the first NUL would see no
    // difference.
    case FieldType::Blob: return v.toByteArray() + QByteArray("\0", 1);
    case FieldType::Integer: return v.toLongLong() + 1;
    // The text differs by a trailing space, which a comparison that pads or trims its operands
    // would overlook.
    default: return v.toString() + QStringLiteral(" ");
    }
}

// Runs f and turns the DbError it throws into a value that QCOMPARE can check. Exceptions of other
// types pass through and fail the test.
DbError::Kind failureKind(const std::function<void()> &f)
{
    try {
        f();
    } catch (const DbError &e) {
        return e.kind();
    }
    // Reached when f threw nothing. The callers expect ChangedByOther, so a save that wrongly went
    // through gives a different kind and fails the comparison.
    return DbError::Kind::Statement;
}

// A row of `table` found by `where` with `key`, read for cached edits through the
// update statements derived for `columns` of its table, and a second workstation
// writing beside it. The row is read when the test opens `q`.
struct KeyedRow {
    // Inside the constructor db is the ScratchDb parameter, which hides the QString member of the
    // same name; the second connection is built from that parameter. The query is set up but not
    // opened, so a test can still change settings or the table before the first read.
    KeyedRow(const ScratchDb &db, const QString &table, const QString &where, const QVariantList &key,
             const QStringList &columns = {})
        : db(db.name()), other(db, kOther), table(table), where(where), key(key)
    {
        q.setDatabaseName(db.name());
        q.setParamCheck(false);
        // The where text holds ? placeholders, and setBindValues fills them from key by position.
        // SELECT * reads columns outside a subset too, though the statements do not write them.
        q.setSql({QStringLiteral("SELECT * FROM %1 WHERE %2").arg(table, where)});
        q.setBindValues(key);
        // An empty columns list derives statements for the whole table. The connection name is
        // passed so that the text is in the dialect of the database the query runs on.
        deriveUpdateSql(u, table, columns, db.name());
        q.setUpdateObject(&u);
        // With cached edits a post stays in the query until applyUpdates. This gives the tests a
        // point between reading and saving at which the other connection can write.
        q.setCachedUpdates(true);
    }
    // Asks the database again instead of the query's buffer, so a comparison shows what was really
    // written and not what q believes.
    QVariant valueNow(const QString &c) const { return storedValue(db, table, where, key, c); }
    // Changes one column of the same row without q knowing, which leaves q with a stale copy.
    void otherWrites(const QString &c, const QVariant &v) const
    {
        // The new value comes before the key because the SET placeholder comes before those of the
        // WHERE. The key values are fixed, so a test must not change a key column and expect later
        // calls to find the row.
        runSql(other.name(), QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3").arg(table, c, where), QVariantList{v} + key);
    }
    // Just the name is kept: the ScratchDb belongs to the caller and must be declared before the
    // KeyedRow so that it outlives it.
    const QString db;
    SecondConnection other;
    const QString table, where;
    const QVariantList key;
    // Declared before q, which is given its address. Members are destroyed in reverse order, so q
    // goes first and does not outlive its update object.
    UpdateSql u;
    SqlQuery q;
};

} // namespace

// Qt Test runs the private slots in order of declaration. A slot ending in _data fills the rows
// for the slot of the same name, which then runs once per row; the column names and types must
// match its QFETCH lines.
class TestTableStatements : public QObject {
    Q_OBJECT
private slots:
    // Qt calls this before each row as well as each test, so prompts left by one row cannot affect
    // the next.
    void init() { prompts().clear(); }

    // Dates and date-times are bound as "yyyy-MM-dd hh:mm:ss" text on both backends.
    void boundDateTimes_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("bound");
        // The 654 milliseconds are cut, not rounded into the seconds.
        QTest::newRow("date-time, milliseconds dropped")
            << QVariant(QDateTime(QDate(2024, 1, 5), QTime(9, 8, 7, 654))) << "2024-01-05 09:08:07";
        QTest::newRow("date at the start of its day") << QVariant(QDate(2024, 2, 29)) << "2024-02-29 00:00:00";
        QTest::newRow("last second of a year") << QVariant(QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)))
                                               << "9999-12-31 23:59:59";
        // The expected text comes from kDateTimeFormat, so this row ties the binding to that
        // constant; bindableDates spells out the padded form for such a year.
        QTest::newRow("year of three digits") << QVariant(QDateTime(QDate(999, 7, 1), QTime(12, 0)))
                                              << QDateTime(QDate(999, 7, 1), QTime(12, 0)).toString(kDateTimeFormat);
    }
    void boundDateTimes()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, bound);
        // One expected text serves both dialects, so a change to the bound form on one backend
        // fails here. No database is opened.
        for (Backend b : {Backend::SQLite, Backend::PostgreSQL})
            QCOMPARE(Dialect::forBackend(b).bindable(value).toString(), bound);
    }

    // The text of each statement, as the dialect of each backend writes it.
    void derivedText_data()
    {
        QTest::addColumn<QString>("table");
        // An empty list stands for the whole table; otherwise it names the columns to write, and
        // the key is added where a statement needs it.
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("modify");
        QTest::addColumn<QString>("remove");
        // The backend travels through the test data as an int and is cast back to Backend in
        // derivedText.
        const int lite = int(Backend::SQLite), pg = int(Backend::PostgreSQL);

        // PRINT_NAME is set like the other columns but tested with a plain =, being the key. The
        // margins need a test that also matches null with null, and on SQLite decimals get it from
        // VELMORA_SAME_DECIMAL, whose third argument is the column's scale, here 2.
        QTest::newRow("one key, decimals, no audit columns: sqlite")
            << "SYS_PRINT_TABLE" << QStringList() << lite
            << "INSERT INTO SYS_PRINT_TABLE (PRINT_NAME, TOP_MARGIN, BUTTOM_MARGIN, LEFT_MARGIN, RIGHT_MARGIN) "
               "VALUES (:PRINT_NAME, :TOP_MARGIN, :BUTTOM_MARGIN, :LEFT_MARGIN, :RIGHT_MARGIN)"
            << "UPDATE SYS_PRINT_TABLE SET PRINT_NAME = :PRINT_NAME, TOP_MARGIN = :TOP_MARGIN, BUTTOM_MARGIN = "
               ":BUTTOM_MARGIN, LEFT_MARGIN = :LEFT_MARGIN, RIGHT_MARGIN = :RIGHT_MARGIN WHERE PRINT_NAME = "
               ":OLD_PRINT_NAME AND VELMORA_SAME_DECIMAL(TOP_MARGIN, :OLD_TOP_MARGIN, 2) AND "
               "VELMORA_SAME_DECIMAL(BUTTOM_MARGIN, :OLD_BUTTOM_MARGIN, 2) AND VELMORA_SAME_DECIMAL(LEFT_MARGIN, "
               ":OLD_LEFT_MARGIN, 2) AND VELMORA_SAME_DECIMAL(RIGHT_MARGIN, :OLD_RIGHT_MARGIN, 2)"
            << "DELETE FROM SYS_PRINT_TABLE WHERE PRINT_NAME = :OLD_PRINT_NAME AND VELMORA_SAME_DECIMAL(TOP_MARGIN, "
               ":OLD_TOP_MARGIN, 2) AND VELMORA_SAME_DECIMAL(BUTTOM_MARGIN, :OLD_BUTTOM_MARGIN, 2) AND "
               "VELMORA_SAME_DECIMAL(LEFT_MARGIN, :OLD_LEFT_MARGIN, 2) AND VELMORA_SAME_DECIMAL(RIGHT_MARGIN, "
               ":OLD_RIGHT_MARGIN, 2)";
        // The insert and the SET list match the SQLite row; the difference lies in the tests.
        // PostgreSQL uses IS NOT DISTINCT FROM, which holds for null against null, where = would
        // give null and refuse the row.
        QTest::newRow("one key, decimals, no audit columns: postgres")
            << "SYS_PRINT_TABLE" << QStringList() << pg
            << "INSERT INTO SYS_PRINT_TABLE (PRINT_NAME, TOP_MARGIN, BUTTOM_MARGIN, LEFT_MARGIN, RIGHT_MARGIN) "
               "VALUES (:PRINT_NAME, :TOP_MARGIN, :BUTTOM_MARGIN, :LEFT_MARGIN, :RIGHT_MARGIN)"
            << "UPDATE SYS_PRINT_TABLE SET PRINT_NAME = :PRINT_NAME, TOP_MARGIN = :TOP_MARGIN, BUTTOM_MARGIN = "
               ":BUTTOM_MARGIN, LEFT_MARGIN = :LEFT_MARGIN, RIGHT_MARGIN = :RIGHT_MARGIN WHERE PRINT_NAME = "
               ":OLD_PRINT_NAME AND TOP_MARGIN IS NOT DISTINCT FROM :OLD_TOP_MARGIN AND BUTTOM_MARGIN IS NOT "
               "DISTINCT FROM :OLD_BUTTOM_MARGIN AND LEFT_MARGIN IS NOT DISTINCT FROM :OLD_LEFT_MARGIN AND "
               "RIGHT_MARGIN IS NOT DISTINCT FROM :OLD_RIGHT_MARGIN"
            << "DELETE FROM SYS_PRINT_TABLE WHERE PRINT_NAME = :OLD_PRINT_NAME AND TOP_MARGIN IS NOT DISTINCT FROM "
               ":OLD_TOP_MARGIN AND BUTTOM_MARGIN IS NOT DISTINCT FROM :OLD_BUTTOM_MARGIN AND LEFT_MARGIN IS NOT "
               "DISTINCT FROM :OLD_LEFT_MARGIN AND RIGHT_MARGIN IS NOT DISTINCT FROM :OLD_RIGHT_MARGIN";
        // Both key columns lead the WHERE with =. SQLite's IS matches null with null, and dates
        // pass through datetime() on both sides, so a stored '2026-03-04' equals a bound
        // '2026-03-04 00:00:00'. With no column list, EDIT_DATE and the other audit columns are
        // written and tested too.
        QTest::newRow("two-column key, audit columns: sqlite")
            << "KQ_ROOM_STATUS_TABLE" << QStringList() << lite
            << "INSERT INTO KQ_ROOM_STATUS_TABLE (ROOM_STATUS_ID, ROOM_STATUS, STATUS_TYPE, STATUS_COLOR, "
               "STATUS_ORDER, NOTE, EDIT_NAME, EDIT_DATE, CREATE_NAME, CREATE_DATE) VALUES (:ROOM_STATUS_ID, "
               ":ROOM_STATUS, :STATUS_TYPE, :STATUS_COLOR, :STATUS_ORDER, :NOTE, :EDIT_NAME, :EDIT_DATE, "
               ":CREATE_NAME, :CREATE_DATE)"
            << "UPDATE KQ_ROOM_STATUS_TABLE SET ROOM_STATUS_ID = :ROOM_STATUS_ID, ROOM_STATUS = :ROOM_STATUS, "
               "STATUS_TYPE = :STATUS_TYPE, STATUS_COLOR = :STATUS_COLOR, STATUS_ORDER = :STATUS_ORDER, NOTE = :NOTE, "
               "EDIT_NAME = :EDIT_NAME, EDIT_DATE = :EDIT_DATE, CREATE_NAME = :CREATE_NAME, CREATE_DATE = :CREATE_DATE "
               "WHERE ROOM_STATUS_ID = :OLD_ROOM_STATUS_ID AND ROOM_STATUS = :OLD_ROOM_STATUS AND STATUS_TYPE IS "
               ":OLD_STATUS_TYPE AND STATUS_COLOR IS :OLD_STATUS_COLOR AND STATUS_ORDER IS :OLD_STATUS_ORDER AND "
               "NOTE IS :OLD_NOTE AND EDIT_NAME IS :OLD_EDIT_NAME AND datetime(EDIT_DATE) IS datetime(:OLD_EDIT_DATE) "
               "AND CREATE_NAME IS :OLD_CREATE_NAME AND datetime(CREATE_DATE) IS datetime(:OLD_CREATE_DATE)"
            << "DELETE FROM KQ_ROOM_STATUS_TABLE WHERE ROOM_STATUS_ID = :OLD_ROOM_STATUS_ID AND ROOM_STATUS = "
               ":OLD_ROOM_STATUS AND STATUS_TYPE IS :OLD_STATUS_TYPE AND STATUS_COLOR IS :OLD_STATUS_COLOR AND "
               "STATUS_ORDER IS :OLD_STATUS_ORDER AND NOTE IS :OLD_NOTE AND EDIT_NAME IS :OLD_EDIT_NAME AND "
               "datetime(EDIT_DATE) IS datetime(:OLD_EDIT_DATE) AND CREATE_NAME IS :OLD_CREATE_NAME AND "
               "datetime(CREATE_DATE) IS datetime(:OLD_CREATE_DATE)";
        // The lower-case verify_name must come out as VERIFY_NAME, so column names are matched
        // without regard to case. The key columns are not in the list: the insert adds them and
        // the WHERE tests them, but the SET leaves them alone.
        QTest::newRow("column subset: sqlite")
            << "KQ_CLIENT_OUGHT_MONEY_TABLE" << QStringList{"STATUS", "verify_name", "VERIFY_DATE"} << lite
            << "INSERT INTO KQ_CLIENT_OUGHT_MONEY_TABLE (CHARGE_OUGHT_ID, ROOM_RECORD_ID, STATUS, VERIFY_NAME, "
               "VERIFY_DATE) VALUES (:CHARGE_OUGHT_ID, :ROOM_RECORD_ID, :STATUS, :VERIFY_NAME, :VERIFY_DATE)"
            << "UPDATE KQ_CLIENT_OUGHT_MONEY_TABLE SET STATUS = :STATUS, VERIFY_NAME = :VERIFY_NAME, VERIFY_DATE = "
               ":VERIFY_DATE WHERE CHARGE_OUGHT_ID = :OLD_CHARGE_OUGHT_ID AND ROOM_RECORD_ID = :OLD_ROOM_RECORD_ID "
               "AND STATUS IS :OLD_STATUS AND VERIFY_NAME IS :OLD_VERIFY_NAME AND datetime(VERIFY_DATE) IS "
               "datetime(:OLD_VERIFY_DATE)"
            << "DELETE FROM KQ_CLIENT_OUGHT_MONEY_TABLE WHERE CHARGE_OUGHT_ID = :OLD_CHARGE_OUGHT_ID AND "
               "ROOM_RECORD_ID = :OLD_ROOM_RECORD_ID AND STATUS IS :OLD_STATUS AND VERIFY_NAME IS :OLD_VERIFY_NAME "
               "AND datetime(VERIFY_DATE) IS datetime(:OLD_VERIFY_DATE)";
        // Here the dates need no datetime() and are compared directly with IS NOT DISTINCT FROM,
        // like the text columns.
        QTest::newRow("column subset: postgres")
            << "KQ_CLIENT_OUGHT_MONEY_TABLE" << QStringList{"STATUS", "VERIFY_NAME", "VERIFY_DATE"} << pg
            << "INSERT INTO KQ_CLIENT_OUGHT_MONEY_TABLE (CHARGE_OUGHT_ID, ROOM_RECORD_ID, STATUS, VERIFY_NAME, "
               "VERIFY_DATE) VALUES (:CHARGE_OUGHT_ID, :ROOM_RECORD_ID, :STATUS, :VERIFY_NAME, :VERIFY_DATE)"
            << "UPDATE KQ_CLIENT_OUGHT_MONEY_TABLE SET STATUS = :STATUS, VERIFY_NAME = :VERIFY_NAME, VERIFY_DATE = "
               ":VERIFY_DATE WHERE CHARGE_OUGHT_ID = :OLD_CHARGE_OUGHT_ID AND ROOM_RECORD_ID = :OLD_ROOM_RECORD_ID "
               "AND STATUS IS NOT DISTINCT FROM :OLD_STATUS AND VERIFY_NAME IS NOT DISTINCT FROM :OLD_VERIFY_NAME "
               "AND VERIFY_DATE IS NOT DISTINCT FROM :OLD_VERIFY_DATE"
            << "DELETE FROM KQ_CLIENT_OUGHT_MONEY_TABLE WHERE CHARGE_OUGHT_ID = :OLD_CHARGE_OUGHT_ID AND "
               "ROOM_RECORD_ID = :OLD_ROOM_RECORD_ID AND STATUS IS NOT DISTINCT FROM :OLD_STATUS AND VERIFY_NAME IS "
               "NOT DISTINCT FROM :OLD_VERIFY_NAME AND VERIFY_DATE IS NOT DISTINCT FROM :OLD_VERIFY_DATE";
        // A written key column is tested by the key alone; the insert still writes the whole key.
        QTest::newRow("subset with a key column: sqlite")
            << "SYS_PROGRAM_TABLE" << QStringList{"PROGRAM_NAME", "compose_id"} << lite
            << "INSERT INTO SYS_PROGRAM_TABLE (PROGRAM_ID, PROGRAM_NAME, COMPOSE_ID) VALUES (:PROGRAM_ID, "
               ":PROGRAM_NAME, :COMPOSE_ID)"
            << "UPDATE SYS_PROGRAM_TABLE SET PROGRAM_NAME = :PROGRAM_NAME, COMPOSE_ID = :COMPOSE_ID WHERE COMPOSE_ID = "
               ":OLD_COMPOSE_ID AND PROGRAM_ID = :OLD_PROGRAM_ID AND PROGRAM_NAME IS :OLD_PROGRAM_NAME"
            << "DELETE FROM SYS_PROGRAM_TABLE WHERE COMPOSE_ID = :OLD_COMPOSE_ID AND PROGRAM_ID = :OLD_PROGRAM_ID AND "
               "PROGRAM_NAME IS :OLD_PROGRAM_NAME";
        // The picture is compared whole with IS, without a wrapping function.
        QTest::newRow("picture, no audit columns: sqlite")
            << "KQ_ROOM_DETAIL_FILE_TABLE" << QStringList() << lite
            << "INSERT INTO KQ_ROOM_DETAIL_FILE_TABLE (FILE_RECORD_ID, FILE_SAVE_NAME) VALUES (:FILE_RECORD_ID, "
               ":FILE_SAVE_NAME)"
            << "UPDATE KQ_ROOM_DETAIL_FILE_TABLE SET FILE_RECORD_ID = :FILE_RECORD_ID, FILE_SAVE_NAME = :FILE_SAVE_NAME "
               "WHERE FILE_RECORD_ID = :OLD_FILE_RECORD_ID AND FILE_SAVE_NAME IS :OLD_FILE_SAVE_NAME"
            << "DELETE FROM KQ_ROOM_DETAIL_FILE_TABLE WHERE FILE_RECORD_ID = :OLD_FILE_RECORD_ID AND FILE_SAVE_NAME IS "
               ":OLD_FILE_SAVE_NAME";
    }
    void derivedText()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        QFETCH(int, backend);
        QFETCH(QString, insert);
        QFETCH(QString, modify);
        QFETCH(QString, remove);
        // Derivation takes a dialect, not a connection, so the PostgreSQL texts are checked even
        // where no server is available. The comparison is exact: a change of spacing or column
        // order fails it.
        const DerivedStatements s = deriveStatements(table, columns, Dialect::forBackend(Backend(backend)));
        QCOMPARE(s.insertSql, insert);
        QCOMPARE(s.modifySql, modify);
        QCOMPARE(s.deleteSql, remove);
    }

    void unknownNames()
    {
        // A wrong name is reported as a DatasetError when the statements are derived, before SQL
        // is sent.
        QVERIFY_THROWS_EXCEPTION(DatasetError, deriveStatements("NO_SUCH_TABLE"));
        // The table exists here, so this checks that an unknown column in the list is refused and
        // not silently left out of the statements.
        QVERIFY_THROWS_EXCEPTION(DatasetError, deriveStatements("SYS_PRINT_TABLE", {"NO_SUCH_COLUMN"}));
    }

    // Dates and date-times are bound as the stored text on both backends: seconds kept,
    // milliseconds dropped, short years padded, an invalid value as the empty text.
    void bindableDates_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("date-time") << QVariant(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 890))) << "2026-03-04 05:06:07";
        QTest::newRow("end of a year") << QVariant(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59))) << "2026-12-31 23:59:59";
        QTest::newRow("date") << QVariant(QDate(2026, 11, 30)) << "2026-11-30 00:00:00";
        // The year is padded to four digits. Without that, "999-..." would sort after "2026-..."
        // when compared as text.
        QTest::newRow("year of three digits") << QVariant(QDateTime(QDate(999, 1, 2), QTime(3, 4, 5))) << "0999-01-02 03:04:05";
        QTest::newRow("invalid date-time") << QVariant(QDateTime()) << "";
    }
    void bindableDates()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        for (Backend b : {Backend::SQLite, Backend::PostgreSQL})
            QCOMPARE(Dialect::forBackend(b).bindable(value).toString(), text);
    }

    // Bound with the value a read gives, the test holds; bound with the next value
    // in the column's last place, or a null against a value, it does not.
    void sameStoredValue_data()
    {
        // The backend column is filled by addBackendCases; the lambda at the end supplies the
        // remaining four in the order declared here.
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("expr");     // what the row is set to, in SQL
        QTest::addColumn<QVariant>("bound");   // bound to a ? in expr
        struct Case {
            const char *name, *table, *column, *expr;
            QVariant bound;
        };
        // The decimal expressions are computed by the database, so the backends can store
        // different things: SQLite works in binary floating point and does not round to the
        // declared scale, while PostgreSQL rounds 1.005 to 1.01 in a NUMERIC(20,2) column. The
        // test binds whatever the read gives, so it must hold for both. The long values have more
        // digits than a double can keep exactly, so they are bound instead of written as literals.
        const QList<Case> cases = {
            {"0.1 + 0.2 in NUMERIC(20,2)", "KQ_CLIENT_OUGHT_MONEY_TABLE", "CHARGE_PAY_MONEY", "0.1 + 0.2", {}},
            {"1.005 in NUMERIC(20,2)", "KQ_CLIENT_OUGHT_MONEY_TABLE", "CHARGE_PAY_MONEY", "1.005", {}},
            {"2.675 in NUMERIC(20,2)", "KQ_CLIENT_OUGHT_MONEY_TABLE", "CHARGE_PAY_MONEY", "2.675", {}},
            {"-0.125 in NUMERIC(24,2)", "KQ_CLIENT_OUGHT_MONEY_TABLE", "CHARGE_SUM_MONEY", "-0.125", {}},
            {"18 whole digits in NUMERIC(20,2)", "KQ_CLIENT_OUGHT_MONEY_TABLE", "CHARGE_PAY_MONEY", "?",
             dec("123456789012345678.99")},
            {"null decimal", "KQ_CLIENT_OUGHT_MONEY_TABLE", "CHARGE_PAY_MONEY", "NULL", {}},
            {"0.1 + 0.2 in NUMERIC(24,4)", "KQ_ROOM_OUGHT_RATE_TABLE", "RATE_OUGHT_NUMBER1", "0.1 + 0.2", {}},
            {"16 digits in NUMERIC(24,4)", "KQ_ROOM_OUGHT_RATE_TABLE", "RATE_OUGHT_NUMBER1", "?",
             dec("123456789012.3456")},
            {"17 digits in NUMERIC(24,4)", "KQ_ROOM_OUGHT_RATE_TABLE", "RATE_OUGHT_NUMBER1", "?",
             dec("1234567890123.4567")},
            {"date-time", "KQ_CLIENT_OUGHT_MONEY_TABLE", "CHARGE_LIMIT_DATE", "'2026-03-04 05:06:07'", {}},
            {"date-time stored as a date", "KQ_CLIENT_OUGHT_MONEY_TABLE", "CHARGE_LIMIT_DATE", "'2026-03-04'", {}},
            {"null date-time", "KQ_CLIENT_OUGHT_MONEY_TABLE", "CHARGE_LIMIT_DATE", "NULL", {}},
            {"text", "KQ_CLIENT_OUGHT_MONEY_TABLE", "NOTE", "?", QStringLiteral("首付 'a'")},
            {"empty text", "KQ_CLIENT_OUGHT_MONEY_TABLE", "NOTE", "''", {}},
            {"null text", "KQ_CLIENT_OUGHT_MONEY_TABLE", "NOTE", "NULL", {}},
            {"integer", "KQ_ROOM_STATUS_TABLE", "STATUS_ORDER", "7", {}},
            {"picture", "KQ_ROOM_DETAIL_FILE_TABLE", "FILE_SAVE_NAME", "?", QByteArray("\xff\xd8\0\x01", 4)},
            {"null picture", "KQ_ROOM_DETAIL_FILE_TABLE", "FILE_SAVE_NAME", "NULL", {}},
        };
        addBackendCases(cases, [](QTestData &row, const Case &c) { row << c.table << c.column << c.expr << c.bound; });
    }
    void sameStoredValue()
    {
        QFETCH(int, backend);
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, expr);
        QFETCH(QVariant, bound);
        ScratchDb db{Backend(backend)};
        createSchema(db.name());
        const schema::TableDef *t = schema::findTable(table);
        QStringList keyTerms;
        QVariantList keys;
        // Each key column gets the same value, K1, so a two-column key gives "A = ? AND B = ?"
        // with K1 bound twice. This works for tables whose key columns take text.
        for (const char *k : t->pkColumns) {
            keyTerms << QLatin1String(k) + QStringLiteral(" = ?");
            keys << QStringLiteral("K1");
        }
        const QString key = keyTerms.join(" AND ");
        // Column names are recovered by cutting " = ?" from a copy of the terms. The copy matters
        // because replaceInStrings changes the list it is called on, and keyTerms belongs to the
        // WHERE text.
        runSql(db.name(), QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(table, QStringList(keyTerms).replaceInStrings(" = ?", "").join(", "),
                                   QStringList(keys.size(), "?").join(", ")),
               keys);
        // The value is bound just when the expression is a lone ?. Binding it for an expression
        // such as 0.1 + 0.2 would shift the key values by one place. It goes before the keys
        // because SET precedes WHERE.
        runSql(db.name(), QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4").arg(table, column, expr, key),
               (expr == "?" ? QVariantList{bound} : QVariantList{}) + keys);

        SqlQuery q;
        q.setDatabaseName(db.name());
        q.setParamCheck(false);
        q.setSql({QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(column, table, key)});
        q.setBindValues(keys);
        q.open();
        // A reference into the query's own field, used below for its type and scale, so q must
        // stay alive. The value is copied separately.
        const Field &f = *q.field(0);
        const QVariant read = f.value();
        // The dialect writes the comparison around a ? placeholder. Type and scale decide its
        // form, so they are taken from the field as read and not from the test data.
        const QString test = DbRegistry::dialect(db.name()).sameStoredValue(column, "?", f.dataType(), f.scale());
        // The tested value is bound last because its ? follows the key terms. With the row fixed
        // by the key, the count is 1 if the comparison holds and 0 if not.
        auto count = [&](const QVariant &v) { return rowCount(db.name(), table, key + " AND " + test, keys + QVariantList{v}); };
        QCOMPARE(count(read), 1);
        // For a read of 7 this binds 8; for a null it binds a non-null value, which covers null
        // against value in that direction.
        QCOMPARE(count(neighbour(f, read)), 0);
        // The opposite direction: a stored value against a bound null. A null read is left out
        // because null against null must match, as checked above.
        if (!read.isNull())
            QCOMPARE(count(QVariant()), 0);
    }

    // Each statement on each backend: the insert writes the row; a modify goes
    // through while the row holds what was read; another workstation's change to a
    // written column refuses the older copy and keeps theirs, to a column the
    // statements do not write it does not; a save of what was read writes nothing;
    // a stale delete is refused.
    void statementsRun_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QVariantMap>("values"); // the new row, key columns first
        QTest::addColumn<QString>("column");     // the column the window and the other workstation write
        QTest::addColumn<QVariant>("mine");
        QTest::addColumn<QVariant>("theirs");
        QTest::addColumn<QString>("outside");    // a column the statements do not write
        QTest::addColumn<QVariant>("outsideValue");
        struct Case {
            const char *name, *table;
            QStringList columns;
            QVariantMap values;
            const char *column;
            QVariant mine, theirs;
            const char *outside;
            QVariant outsideValue;
        };
        // A case with an empty outside name writes the whole table, so it has no column beyond the
        // statements. NOTE is missing from the values of the second case, so its first value is
        // null and the steps below go from null to text and back.
        const QList<Case> cases = {
            {"one key, decimals", "SYS_PRINT_TABLE", {},
             {{"PRINT_NAME", "用户列表"}, {"TOP_MARGIN", dec("0.10")}, {"LEFT_MARGIN", dec("20.00")}},
             "TOP_MARGIN", dec("0.30"), dec("12.25"), "", {}},
            {"two-column key, audit columns, a null read", "KQ_ROOM_STATUS_TABLE", {},
             {{"ROOM_STATUS_ID", "S9"}, {"ROOM_STATUS", "测试"}, {"STATUS_ORDER", qlonglong(9)},
              {"EDIT_DATE", QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))}},
             "NOTE", "甲", "乙", "", {}},
            {"column subset", "KQ_CLIENT_OUGHT_MONEY_TABLE", {"STATUS", "VERIFY_NAME", "VERIFY_DATE"},
             {{"CHARGE_OUGHT_ID", "C1"}, {"ROOM_RECORD_ID", "R1"}, {"STATUS", "未审核"}},
             "STATUS", "已审核", "作废", "CHARGE_PAY_MONEY", dec("0.30")},
            {"subset with a key column", "SYS_PROGRAM_TABLE", {"PROGRAM_NAME", "COMPOSE_ID"},
             {{"COMPOSE_ID", qlonglong(1)}, {"PROGRAM_ID", qlonglong(99)}, {"PROGRAM_NAME", "甲"}},
             "PROGRAM_NAME", "乙", "丙", "EDIT_RIGHT", "是"},
            {"negative decimals, two scales", "SYS_PRINT_TABLE", {},
             {{"PRINT_NAME", "房产列表"}, {"TOP_MARGIN", dec("-0.05")}, {"LEFT_MARGIN", dec("-12.50")}},
             "LEFT_MARGIN", dec("-12.55"), dec("-12.05"), "", {}},
            {"picture", "KQ_ROOM_DETAIL_FILE_TABLE", {},
             {{"FILE_RECORD_ID", "F1"}, {"FILE_SAVE_NAME", QByteArray("\xff\xd8\0\x01", 4)}},
             "FILE_SAVE_NAME", QByteArray("\xff\xd8\0\x02", 4), QByteArray("\0", 1), "", {}},
        };
        addBackendCases(cases, [](QTestData &row, const Case &c) {
            row << c.table << c.columns << c.values << c.column << c.mine << c.theirs << c.outside << c.outsideValue;
        });
    }
    void statementsRun()
    {
        QFETCH(int, backend);
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        QFETCH(QVariantMap, values);
        QFETCH(QString, column);
        QFETCH(QVariant, mine);
        QFETCH(QVariant, theirs);
        QFETCH(QString, outside);
        QFETCH(QVariant, outsideValue);
        ScratchDb db{Backend(backend)};
        createSchema(db.name());
        QStringList keyTerms;
        QVariantList key;
        // The key is taken from the case's own values, so a case must give a value for each key
        // column of its table.
        for (const char *k : schema::findTable(table)->pkColumns) {
            keyTerms << QLatin1String(k) + QStringLiteral(" = ?");
            key << values.value(QLatin1String(k));
        }
        const QString where = keyTerms.join(" AND ");
        KeyedRow row(db, table, where, key, columns);
        SqlQuery &q = row.q;
        q.open();
        // The row does not exist yet: the query is opened on its key first, and the append below
        // then creates it.
        QVERIFY(q.isEmpty());

        q.append();
        // QVariantMap iterates by column name, so the fields are set in name order and not in the
        // order the case lists them.
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            q[it.key()]->setValue(it.value());
        q.post();
        q.applyUpdates();
        // Just the columns the case gave are compared; the rest of the new row is not checked.
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            QCOMPARE(row.valueNow(it.key()), it.value());
        // Taken from the query after the insert. It serves later both as the stale edit and as the
        // value the other workstation puts back.
        const QVariant first = q[column]->value();

        // There is no refresh after the insert, so this save passes only if the row now counts its
        // inserted values as the ones read.
        q.edit();
        q[column]->setValue(mine);
        q.post();
        q.applyUpdates();
        QCOMPARE(row.valueNow(column), mine);

        // In the first case q now holds 0.30 as read while the table has 12.25. The edit to 0.10
        // is refused because the WHERE still asks for 0.30 and finds no row.
        row.otherWrites(column, theirs);
        q.edit();
        q[column]->setValue(first);
        q.post();
        QCOMPARE(failureKind([&] { q.applyUpdates(); }), DbError::Kind::ChangedByOther);
        QCOMPARE(row.valueNow(column), theirs);
        // The refused edit is still cached, so it is dropped before the refresh; the refresh then
        // makes the other workstation's value the one read.
        q.cancelUpdates();
        q.refresh();
        QCOMPARE(q[column]->value(), theirs);

        if (!outside.isEmpty()) {
            // The outside column is not in the WHERE, so changing it must not refuse the save, nor
            // may the save put the older value back.
            row.otherWrites(outside, outsideValue);
            q.edit();
            q[column]->setValue(mine);
            q.post();
            q.applyUpdates();
            QCOMPARE(row.valueNow(column), mine);
            QCOMPARE(row.valueNow(outside), outsideValue);
        }

        // Makes the query's copy stale again and then posts an edit that changes nothing. If the
        // modify ran, its WHERE would miss the row and applyUpdates would throw; if it wrote
        // without testing, the column would not be first.
        row.otherWrites(column, first);
        q.edit();
        q.post();
        q.applyUpdates();
        QCOMPARE(row.valueNow(column), first);

        // The copy is still stale from the step above, so the delete's WHERE misses the row and
        // the count stays 1.
        q.deleteRecord();
        QCOMPARE(failureKind([&] { q.applyUpdates(); }), DbError::Kind::ChangedByOther);
        QCOMPARE(rowCount(db.name(), table, where, key), 1);
        // Cancelling takes back the cached delete, and the refresh reads the current values, so
        // the second delete matches and the row goes.
        q.cancelUpdates();
        q.refresh();
        q.deleteRecord();
        q.applyUpdates();
        QCOMPARE(rowCount(db.name(), table, where, key), 0);
    }
    // On SQLite a text holding a NUL is written and compared whole, not up to the NUL.
    void textWithNulOnSqlite()
    {
        ScratchDb db{Backend::SQLite};
        createSchema(db.name());
        // Half of the two-column key is enough to find the row, since the test inserts just one.
        const QString where = QStringLiteral("ROOM_STATUS_ID = ?");
        runSql(db.name(), "INSERT INTO KQ_ROOM_STATUS_TABLE (ROOM_STATUS_ID, ROOM_STATUS, NOTE) VALUES ('S1', '测试', '甲')");
        KeyedRow row(db, "KQ_ROOM_STATUS_TABLE", where, {QStringLiteral("S1")});
        SqlQuery &q = row.q;
        q.open();
        // The NUL is appended as a QChar to leave no doubt about the string's length: three
        // characters.
        const QString nul = QStringLiteral("甲") + QChar(0) + QStringLiteral("乙");
        // The texts alternate between values that are equal up to the NUL. If a write, a
        // comparison or the check for a changed field stopped there, the second or third save
        // would leave the previous text in place or be refused.
        for (const QString &text : {nul, QStringLiteral("甲"), nul}) {
            q.edit();
            q["NOTE"]->setValue(text);
            q.post();
            q.applyUpdates();
            QCOMPARE(row.valueNow("NOTE").toString(), text);
        }
        // Another workstation's text that differs after the NUL only is still theirs.
        row.otherWrites("NOTE", QString(nul + QStringLiteral("丙")));
        q.edit();
        q["NOTE"]->setValue(QStringLiteral("丁"));
        q.post();
        QCOMPARE(failureKind([&] { q.applyUpdates(); }), DbError::Kind::ChangedByOther);
    }

    // Writing changed columns only: a column another workstation changed that this row
    // did not is kept, one this row changes too is refused, and the modify statement on
    // its lines (not derived) still writes every column.
    void changedColumnsOnly_data() { addBackendRows(); }
    // BUTTOM_MARGIN and RIGHT_MARGIN are left null by the insert, so the full modify statement
    // used at the end also has to match nulls.
    void changedColumnsOnly()
    {
        QFETCH(int, backend);
        ScratchDb db{Backend(backend)};
        createSchema(db.name());
        const QString table = QStringLiteral("SYS_PRINT_TABLE");
        const QString where = QStringLiteral("PRINT_NAME = ?");
        const QVariantList key{QStringLiteral("用户列表")};
        runSql(db.name(), "INSERT INTO SYS_PRINT_TABLE (PRINT_NAME, TOP_MARGIN, LEFT_MARGIN) VALUES (?, 1, 2)", key);
        KeyedRow row(db, table, where, key);
        SqlQuery &q = row.q;
        UpdateSql &u = row.u;
        u.setModifyChangedOnly(true);
        q.open();

        // The row has read LEFT_MARGIN as 2 while the table now has 7.50. The save changes
        // TOP_MARGIN from 1 to 3.25, so LEFT_MARGIN must be neither tested nor written back as 2.
        row.otherWrites("LEFT_MARGIN", dec("7.50"));
        q.edit();
        q["TOP_MARGIN"]->setValue(dec("3.25"));
        q.post();
        q.applyUpdates();
        QCOMPARE(row.valueNow("TOP_MARGIN"), dec("3.25"));
        QCOMPARE(row.valueNow("LEFT_MARGIN"), dec("7.50"));

        // Now both sides change the same column: the row holds 3.25 as read, the table has 4.00,
        // and the save of 5.00 is refused.
        row.otherWrites("TOP_MARGIN", dec("4.00"));
        q.edit();
        q["TOP_MARGIN"]->setValue(dec("5.00"));
        q.post();
        QCOMPARE(failureKind([&] { q.applyUpdates(); }), DbError::Kind::ChangedByOther);
        QCOMPARE(row.valueNow("TOP_MARGIN"), dec("4.00"));
        q.cancelUpdates();
        q.refresh();

        // Lines set as they are: the other workstation's change to a column this row
        // did not change refuses the save, as without the setting.
        u.setModifySql(u.modifySql());
        // After the refresh the row holds 7.50 for this column. The full statement tests it
        // against 8.00 and is refused, although TOP_MARGIN itself still matches.
        row.otherWrites("LEFT_MARGIN", dec("8.00"));
        q.edit();
        q["TOP_MARGIN"]->setValue(dec("6.00"));
        q.post();
        QCOMPARE(failureKind([&] { q.applyUpdates(); }), DbError::Kind::ChangedByOther);
        QCOMPARE(row.valueNow("LEFT_MARGIN"), dec("8.00"));
        q.cancelUpdates();
    }

    // Writing changed columns only, over several edits of a row: the columns of every
    // edit before the save are written, a column set back to its read value is not, and
    // after the save the row keeps as read what it wrote and what it left alone, so that
    // its next save tests the right values.
    void changedColumnsOverEdits_data() { addBackendRows(); }
    void changedColumnsOverEdits()
    {
        QFETCH(int, backend);
        ScratchDb db{Backend(backend)};
        createSchema(db.name());
        const QString table = QStringLiteral("SYS_PRINT_TABLE");
        const QString where = QStringLiteral("PRINT_NAME = ?");
        const QVariantList key{QStringLiteral("用户列表")};
        runSql(db.name(), "INSERT INTO SYS_PRINT_TABLE (PRINT_NAME, TOP_MARGIN, BUTTOM_MARGIN, LEFT_MARGIN) "
                          "VALUES (?, 1, 2, 3)", key);
        KeyedRow row(db, table, where, key);
        SqlQuery &q = row.q;
        UpdateSql &u = row.u;
        // The scope object is named so that it lasts to the end of the test; an unnamed temporary
        // would be destroyed on this line, before a save is made.
        const ChangedColumnsScope changedOnly(&u);
        q.open();

        // Two edits, then one save: both columns reach the table. The third column was
        // written and set back: the other workstation's value of it stays.
        row.otherWrites("LEFT_MARGIN", dec("9.00"));
        q.edit();
        q["TOP_MARGIN"]->setValue(dec("1.50"));
        q["LEFT_MARGIN"]->setValue(dec("4.00"));
        // Equal to the value read, so the column no longer counts as changed. Were it still
        // written, its test would ask for 3.00, find 9.00 and refuse the whole save.
        q["LEFT_MARGIN"]->setValue(dec("3.00"));
        q.post();
        // The second edit starts before anything is saved. The change to TOP_MARGIN must be
        // carried over from the first, or the save would write BUTTOM_MARGIN alone.
        q.edit();
        q["BUTTOM_MARGIN"]->setValue(dec("2.50"));
        q.post();
        q.applyUpdates();
        q.commitUpdates();
        QCOMPARE(row.valueNow("TOP_MARGIN"), dec("1.50"));
        QCOMPARE(row.valueNow("BUTTOM_MARGIN"), dec("2.50"));
        QCOMPARE(row.valueNow("LEFT_MARGIN"), dec("9.00"));
        // The written columns take their new values as read. LEFT_MARGIN stays at 3.00, not the
        // table's 9.00, because the row has not read it again.
        QCOMPARE(q["TOP_MARGIN"]->oldValue(), dec("1.50"));
        QCOMPARE(q["BUTTOM_MARGIN"]->oldValue(), dec("2.50"));
        QCOMPARE(q["LEFT_MARGIN"]->oldValue(), dec("3.00"));

        // The next save tests what the row wrote: it goes through; a column it left alone
        // and another workstation changed is kept.
        q.edit();
        // The save must test 1.50 and 2.50, the values written before. Testing the first ones
        // read, 1 and 2, would miss the row.
        q["TOP_MARGIN"]->setValue(dec("1.75"));
        q["BUTTOM_MARGIN"]->setValue(dec("2.75"));
        q.post();
        q.applyUpdates();
        QCOMPARE(row.valueNow("TOP_MARGIN"), dec("1.75"));
        QCOMPARE(row.valueNow("BUTTOM_MARGIN"), dec("2.75"));
        QCOMPARE(row.valueNow("LEFT_MARGIN"), dec("9.00"));

        // A column the row wrote, changed since by another workstation, refuses the save.
        row.otherWrites("BUTTOM_MARGIN", dec("5.00"));
        // The row last wrote 2.75 and the table has 5.00, so the test on this column fails and
        // 6.00 is not written.
        q.edit();
        q["BUTTOM_MARGIN"]->setValue(dec("6.00"));
        q.post();
        QCOMPARE(failureKind([&] { q.applyUpdates(); }), DbError::Kind::ChangedByOther);
        QCOMPARE(row.valueNow("BUTTOM_MARGIN"), dec("5.00"));
        q.cancelUpdates();
    }

    // Statements derived while only the main connection is known run on the query's
    // own connection in that connection's SQL (the main one here is SQLite).
    void derivedInTheSqlOfTheQuerysConnection()
    {
        // The test needs two different dialects at once, so it is skipped where just SQLite is
        // available.
        if (!backends().contains(Backend::PostgreSQL))
            QSKIP("needs PostgreSQL (VELMORA_TEST_PG)");
        ScratchDb main(Backend::SQLite);
        ScratchDb own(Backend::PostgreSQL, "QUERY_OWN_DB");
        createSchema(own.name());
        const QString table = "KQ_ROOM_OUGHT_RATE_TABLE", where = "OUGHT_RATE_NAME = 'R1'";
        runSql(own.name(), "INSERT INTO KQ_ROOM_OUGHT_RATE_TABLE (OUGHT_RATE_NAME, RATE_OUGHT_NUMBER1) VALUES ('R1', 1.5)");
        UpdateSql u;
        // No connection is named here, unlike in KeyedRow, so the statements are derived before it
        // is known where they will run.
        deriveUpdateSql(u, table);
        SqlQuery q;
        q.setDatabaseName(own.name());
        // The key is written into the text as a literal, so no values need binding.
        q.setSqlText("SELECT * FROM " + table + " WHERE " + where);
        q.setUpdateObject(&u);
        q.open();
        q.edit();
        // A decimal column shows the difference between the dialects: its test is
        // VELMORA_SAME_DECIMAL on SQLite but IS NOT DISTINCT FROM on PostgreSQL, so the SQLite
        // form must not reach this connection.
        q["RATE_OUGHT_NUMBER1"]->setText("2.5");
        // Cached updates are not turned on here, so the post writes to the table at once, and so
        // does the delete below.
        q.post();
        QCOMPARE(storedValue(own.name(), table, where, {}, "RATE_OUGHT_NUMBER1").value<Decimal>(), *Decimal::parse("2.5"));
        q.deleteRecord();
        // storedValue gives the text "<no row>" when the row is gone, which keeps a deleted row
        // apart from a null column.
        QCOMPARE(storedValue(own.name(), table, where, {}, "OUGHT_RATE_NAME"), QVariant("<no row>"));
    }
};

// Q_OBJECT is used in a .cpp file, so the moc file has to be included here, after the class it
// describes.
VELMORA_TEST_MAIN(TestTableStatements)
#include "tst_tablestatements.moc"
