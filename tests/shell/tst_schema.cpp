/*
 * Checks the schema data by itself, then the database that a first start builds from it on each
 * backend. The expected lists are written out by hand, so a slip in the schema data shows up even
 * when the database matches that data faithfully. The fresh start test is one long sequence: run
 * the start, open a separate connection, compare catalogue and seeds, then insert rows to try
 * defaults and keys, and last run the step of every start. Its row counts hold only before the
 * inserts, so the order of the blocks matters.
 */
#include "ShellTestSupport.h"
#include "CreateDataBaseUnit.h"
#include "SchemaUnit.h"
#include "StartUpUnit.h"

#include <QSet>

using namespace velmora;
using namespace velmora::test;

namespace {

// Name of the test's own connection to the new database, opened after the start has ended and
// closed before the database is dropped.
const QString kCheck = QStringLiteral("CHECK");

// Columns of a few tables as the schema lists them: "NAME TYPE [NN] [=default]".
const QList<QPair<QString, QString>> kExpected = {
    {"SYS_USER_TABLE", "USE_ID VARCHAR(6) NN; USE_NAME VARCHAR(20) NN; USE_PASSWORD VARCHAR(128) NN; "
                       "SYS_USER CHAR(2) NN =否; STOP_RIGHT VARCHAR(4) NN =有效; NOTE VARCHAR(30); EDIT_NAME VARCHAR(10); "
                       "EDIT_DATE DATETIME; CREATE_NAME VARCHAR(10); CREATE_DATE DATETIME"},
    {"SYS_COMPOSE_TABLE", "COMPOSE_ID INT NN; COMPOSE_NAME VARCHAR(30) NN"},
    {"SYS_PROGRAM_TABLE", "COMPOSE_ID INT NN; PROGRAM_ID INT NN; PROGRAM_NAME VARCHAR(40) NN; ADD_RIGHT CHAR(2) =否; "
                          "EDIT_RIGHT CHAR(2) =否; DELETE_RIGHT CHAR(2) =否; BROWSE_RIGHT CHAR(2) =否; PRINT_RIGHT CHAR(2) =否; "
                          "VERIFY_RIGHT CHAR(2) =否; CURRENCY_RIGHT CHAR(2) =否"},
    {"SYS_COMPANY_TABLE", "COMPANY_ID VARCHAR(16) NN; PRIOR_ID VARCHAR(16) NN; COMPANY_NAME VARCHAR(50) NN; "
                          "COMPANY_CARD VARCHAR(20); COMPANY_ADDRESS VARCHAR(60); COMPANY_POSTCODE VARCHAR(10); "
                          "COMPANY_PHONE VARCHAR(40); COMPANY_FAX VARCHAR(20); COMPANY_EMAIL VARCHAR(30); "
                          "ACCOUNT_NUMBER VARCHAR(26); COMPANY_BANK VARCHAR(40); COMPANY_TAX_NUMBER VARCHAR(12); "
                          "COMPANY_PRINCIPAL VARCHAR(30); ORDER_ID INTEGER; NOTE VARCHAR(40); EDIT_DATE DATETIME; "
                          "EDIT_NAME VARCHAR(10); CREATE_DATE DATETIME; CREATE_NAME VARCHAR(10)"},
    {"KQ_ROOM_STATUS_TABLE", "ROOM_STATUS_ID VARCHAR(16) NN; ROOM_STATUS VARCHAR(10) NN; STATUS_TYPE VARCHAR(10); "
                             "STATUS_COLOR VARCHAR(12); STATUS_ORDER INTEGER; NOTE VARCHAR(60); EDIT_NAME VARCHAR(10); "
                             "EDIT_DATE DATETIME; CREATE_NAME VARCHAR(10); CREATE_DATE DATETIME"},
    {"KQ_MODEL_MASTER_PICTURE_TABLE", "PICTURE_RECORD_ID VARCHAR(16) NN; MODEL_RECORD_ID VARCHAR(16) NN; "
                                      "PICTURE_TITLE_NAME VARCHAR(255) NN; PICTURE_ORDER INTEGER; NOTE VARCHAR(255); "
                                      "EDIT_NAME VARCHAR(20); EDIT_DATE DATETIME; CREATE_NAME VARCHAR(20); CREATE_DATE DATETIME"},
    {"KQ_ROOM_DETAIL_FILE_TABLE", "FILE_RECORD_ID VARCHAR(16) NN; FILE_SAVE_NAME IMAGE"},
    {"KQ_ROOM_COMMISSION_NAME_TABLE", "COMMISSION_NAME VARCHAR(20) NN; EDIT_NAME VARCHAR(10); EDIT_DATE DATETIME; "
                                      "CREATE_NAME VARCHAR(10); CREATE_DATE DATETIME"},
    {"SYS_SELECT_ROOM_AWAKE_TABLE", "USE_ID VARCHAR(16) NN; FORM_NAME VARCHAR(50) NN; DBGRID_NAME VARCHAR(20) NN; "
                                    "FIELD_NAME VARCHAR(50) NN; FIELD_WIDTH INTEGER; FIELD_ORDER INTEGER"},
    {"SYS_PRINT_TABLE", "PRINT_NAME VARCHAR(80) NN; TOP_MARGIN NUMERIC(6,2); BUTTOM_MARGIN NUMERIC(6,2); "
                        "LEFT_MARGIN NUMERIC(6,2); RIGHT_MARGIN NUMERIC(6,2)"},
    {"KQ_CLIENT_OUGHT_MONEY_TABLE", "CHARGE_OUGHT_ID VARCHAR(16) NN; ROOM_RECORD_ID VARCHAR(16) NN; "
                                    "CHARGE_ITEM_NAME VARCHAR(120); CHARGE_LIMIT_DATE DATETIME; CHARGE_CORPUS_MONEY NUMERIC(24,2); "
                                    "CHARGE_ACCRUAL_MONEY NUMERIC(24,2); CHARGE_SUM_MONEY NUMERIC(24,2); "
                                    "CHARGE_PAY_MONEY NUMERIC(20,2); CHARGE_OWE_MONEY NUMERIC(20,2); NOTE VARCHAR(160); "
                                    "STATUS VARCHAR(10); VERIFY_NAME VARCHAR(20); VERIFY_DATE DATETIME; EDIT_NAME VARCHAR(20); "
                                    "EDIT_DATE DATETIME; CREATE_NAME VARCHAR(20); CREATE_DATE DATETIME"},
};

// Each value is the constraint name followed by the key columns in key order, parted by single
// blanks. It is compared as one text, so swapping two columns of a key fails.
const QList<QPair<QString, QString>> kExpectedKeys = {
    {"SYS_USER_TABLE", "PK_SYS_USER_TABLE USE_ID"},
    {"SYS_COMPOSE_TABLE", "PK_SYS_COMPOSE COMPOSE_ID"},
    {"SYS_PROGRAM_TABLE", "PK_SYS_PROGRAM_TABLE COMPOSE_ID PROGRAM_ID"},
    {"SYS_RIGHT_TABLE", "PK_SYS_RIGHT_TABLE USE_ID COMPOSE_ID PROGRAM_ID"},
    {"SYS_COMPANY_TABLE", "PK_SYS_COMPANY_TABLE COMPANY_ID PRIOR_ID"},
    {"KQ_ROOM_PAY_MONEY_TABLE", "PK_KQ_ROOM_PAY_MONEY_TABLE ROOM_RECORD_ID PAY_RECORD_ID PAY_TYPE"},
    {"KQ_EMPLOYEE_TABLE", "PK_KQ_EMPLOYEE_TABLE COMPANY_ID EMPLOYEE_RECORD_ID EMPLOYEE_ID"},
    {"KQ_ROOM_MASTER_FILE_TABLE", "PK_KQ_ROOM_MASTER_FILE_TABLE FILE_RECORD_ID"},
    {"KQ_ROOM_MASTER_PICTURE_TABLE", "PK_KQ_ROOM_MASTER_PICTURE_TABLE ROOM_RECORD_ID PICTURE_RECORD_ID"},
    {"SYS_EDIFICE_TABLE", "PK_SYS_EDIFICE_TABLE USE_ID FORM_NAME DBGRID_NAME FIELD_NAME"},
};

// Index name, then its table. The list is compared whole and in order with the catalogue, so a new
// index must be added at its alphabetical place.
const QStringList kExpectedIndexes = {
    "KQ_EMPLOYEE_MASTER_FILE_TABLE_INDEX KQ_EMPLOYEE_MASTER_FILE_TABLE",
    "KQ_MODEL_MASTER_PICTURE_TABLE_INDEX KQ_MODEL_MASTER_PICTURE_TABLE",
    "KQ_REGION_FILE_MASTER_TABLE_INDEX KQ_REGION_FILE_MASTER_TABLE",
    "KQ_REGION_MASTER_FILE_TABLE_INDEX KQ_REGION_MASTER_FILE_TABLE",
    "KQ_REGION_TABLE_INDEX KQ_REGION_TABLE",
    "KQ_ROOM_AWAKE_TABLE_INDEX KQ_ROOM_AWAKE_TABLE",
    "KQ_ROOM_MASTER_FILE_TABLE_INDEX KQ_ROOM_MASTER_FILE_TABLE",
};

// Turns a column into the notation of the expected lists. A required CHAR(2) column SYS_USER with
// default 否 becomes "SYS_USER CHAR(2) NN =否", and an empty default is written like none at all.
QString describe(const CatalogueColumn &c)
{
    return c.name + QLatin1Char(' ') + c.type + (c.notNull ? QStringLiteral(" NN") : QString()) +
           (c.defaultValue.isEmpty() ? QString() : QStringLiteral(" =") + c.defaultValue);
}

// The expected lines with each type word as this backend writes it.
QStringList expectedLines(const QString &conn, const Dialect &d)
{
    // Items are split at semicolons and then at single blanks, with the type always the second
    // part. A type must therefore contain no blank, as in NUMERIC(6,2), and a list must not end in
    // a semicolon, since the empty item after it would have no second part.
    QStringList out;
    for (const QString &item : conn.split(QLatin1Char(';'))) {
        QStringList parts = item.trimmed().split(QLatin1Char(' '));
        parts[1] = d.typeWord(parts[1]);
        out << parts.join(QLatin1Char(' '));
    }
    return out;
}

// Keeps the catalogue's column order, so a comparison fails on a moved column as well as on a
// changed one.
QStringList describeAll(const QString &db, const QString &table)
{
    QStringList out;
    for (const CatalogueColumn &c : catalogueColumns(db, table))
        out << describe(c);
    return out;
}

} // namespace

// The schema data itself, and the database a fresh start makes from it.
class TestSchema : public QObject {
    Q_OBJECT
private slots:
    // Walks the creation order once and collects the tables met so far in seen. Each index and
    // seed is checked against that set, which proves that its table is created earlier.
    void inventory()
    {
        const auto &order = schema::creationOrder();
        // The total is the sum of the three kinds counted below: 119 tables, 7 indexes and 34
        // seeds.
        QCOMPARE(int(order.size()), 160);
        int batch1 = 0, tables = 0, indexes = 0, seeds = 0;
        QSet<QString> seen;
        for (const auto &s : order) {
            // The comparison adds 1 or 0. Statements of all three kinds count towards the first
            // batch.
            batch1 += s.batch == 1;
            if (s.kind == schema::StatementKind::Table) {
                ++tables;
                // A table statement carries only a name, so it must lead to a definition, and no
                // table may be created twice.
                QVERIFY2(schema::findTable(QLatin1String(s.name)), s.name);
                QVERIFY2(!seen.contains(QLatin1String(s.name)), s.name);
                seen.insert(QLatin1String(s.name));
            } else if (s.kind == schema::StatementKind::Index) {
                ++indexes;
                // An index follows its table.
                QVERIFY(seen.contains(QLatin1String(schema::findIndex(QLatin1String(s.name))->table)));
            } else {
                ++seeds;
                // For a seed statement the name is that of the table it fills, which must already
                // exist at that point.
                QVERIFY2(seen.contains(QLatin1String(s.name)), s.name);
            }
        }
        QCOMPARE(batch1, 54);
        QCOMPARE(tables, 119);
        QCOMPARE(indexes, 7);
        QCOMPARE(seeds, 34);
        // The same figure as the table statements counted above. As those names are distinct and
        // each has a definition, no defined table is left out of the creation order.
        QCOMPARE(int(schema::tables().size()), 119);
        QCOMPARE(int(schema::seedRows().size()), 34);
        // Foreign keys point at tables made before them.
        QVERIFY(seen.contains("SYS_RIGHT_TABLE"));
        // The key name is PK_ plus the table name, with SYS_COMPOSE_TABLE as the one exception.
        // Wrapping the literal in QByteArray makes the comparison one of text, not of pointers.
        for (const auto &t : schema::tables())
            QCOMPARE(QString::fromLatin1(t.pkName), t.name == QByteArray("SYS_COMPOSE_TABLE")
                                                        ? QStringLiteral("PK_SYS_COMPOSE")
                                                        : QStringLiteral("PK_") + QLatin1String(t.name));
        // This table is not part of creation. CreateTablesOfEveryStart adds it, which is why the
        // fresh database has 119 tables and the later count is 120.
        QVERIFY(!seen.contains("SYS_PRINT_ROOM_AWAKE_TABLE"));
    }

    void freshStart_data() { addBackendRows(); }
    void freshStart()
    {
        const Backend b = currentBackend();
        const StartTarget t = startTarget(b);
        prepareStart(t);
        // The yes has to be queued before the start runs, because the question whether to create
        // the database comes up inside runStartup.
        prompts().answer(true);
        const StartupResult r = runStartup();
        QCOMPARE(int(r.end), int(StartupEnd::Finished));
        // One question, no date notice, then the program's own end.
        QCOMPARE(prompts().texts(), QStringList({kMsgAskCreateDatabase + " ?", kMsgNoMainWindow}));
        // Connects to the database the start has just made, so this also proves that it exists and
        // can be opened.
        QVERIFY(connectDatabase(kCheck, targetDatabase(t)));
        const Dialect &d = DbRegistry::dialect(kCheck);

        QStringList names;
        for (const auto &tb : schema::tables())
            names << QString::fromLatin1(tb.name);
        // The schema lists its tables in its own order and the catalogue returns them by name, so
        // the expected names are sorted first.
        names.sort();
        QCOMPARE(catalogueTables(kCheck), names);
        QCOMPARE(catalogueIndexes(kCheck), kExpectedIndexes);
        // Each seed statement makes one row, so these four tables together hold 34. The programs
        // account for 25 of them, and the other three tables share the remaining 9.
        QCOMPARE(rowCount(kCheck, "KQ_DECIMAL_TABLE") + rowCount(kCheck, "KQ_ROOM_STATUS_TABLE") +
                     rowCount(kCheck, "SYS_COMPOSE_TABLE") + rowCount(kCheck, "SYS_PROGRAM_TABLE"),
                 34);
        // Adds up the rows of all the other tables. A sum of 0 means that each of them is empty,
        // since no count is negative.
        int otherRows = 0;
        for (const QString &n : names)
            if (n != "KQ_DECIMAL_TABLE" && n != "KQ_ROOM_STATUS_TABLE" && n != "SYS_COMPOSE_TABLE" && n != "SYS_PROGRAM_TABLE")
                otherRows += rowCount(kCheck, n);
        QCOMPARE(otherRows, 0);

        // Every table holds what its data says, column by column.
        for (const auto &tb : schema::tables()) {
            // The expected lines come from the schema data through the same describe as the
            // catalogue's. Names are put in upper case and types go through the dialect, because
            // the catalogue is compared in that form.
            QStringList want;
            for (const auto &c : tb.columns)
                want << describe({QString::fromLatin1(c.name).toUpper(), d.typeWord(QLatin1String(c.type)), c.notNull,
                                  c.defaultValue ? QString::fromUtf8(c.defaultValue) : QString()});
            QCOMPARE(describeAll(kCheck, QLatin1String(tb.name)), want);
        }
        // A few tables against their schema lists.
        for (const auto &e : kExpected)
            QCOMPARE(describeAll(kCheck, e.first), expectedLines(e.second, d));
        // Only the listed tables have their key columns checked. The name rule for all keys is
        // covered by the inventory test.
        for (const auto &k : kExpectedKeys)
            QCOMPARE(cataloguePrimaryKey(kCheck, k.first).join(' '), k.second);

        // Seeds: 25 programs with no edit or delete right; flags compare equal to the bare word.
        QCOMPARE(rowCount(kCheck, "SYS_PROGRAM_TABLE"), 25);
        QCOMPARE(GetSQLValueStr(kCheck, "SELECT COUNT(*) FROM SYS_PROGRAM_TABLE WHERE EDIT_RIGHT = ? AND DElETE_RIGHT = ?",
                                {"否", "否"}).toInt(), 25);
        // The other 7 of the 25 programs do not have this right set to 是.
        QCOMPARE(GetSQLValueStr(kCheck, "SELECT COUNT(*) FROM SYS_PROGRAM_TABLE WHERE CURRENCY_RIGHT = ?", {"是"}).toInt(), 18);
        QCOMPARE(GetSQLValueStr(kCheck, "SELECT PROGRAM_NAME FROM SYS_PROGRAM_TABLE WHERE COMPOSE_ID = 4 AND PROGRAM_ID = 3"),
                 QString("数据库连接参数设置"));
        QCOMPARE(GetSQLValueStr(kCheck, "SELECT COMPOSE_NAME FROM SYS_COMPOSE_TABLE WHERE COMPOSE_ID = 2"), QString("房产销售统计报表"));
        QCOMPARE(GetSQLValueStr(kCheck, "SELECT DECIMAL_NUMBER FROM KQ_DECIMAL_TABLE WHERE FORM_NAME = ?", {"房产销售单价"}),
                 QString("2"));
        QCOMPARE(GetSQLValueStr(kCheck, "SELECT STATUS_COLOR FROM KQ_ROOM_STATUS_TABLE WHERE ROOM_STATUS = ?", {"已售"}), QString());
        QCOMPARE(GetSQLValueStr(kCheck, "SELECT ROOM_STATUS FROM KQ_ROOM_STATUS_TABLE WHERE STATUS_ORDER = 1"), QString("待售"));

        // Defaults fill the flags; the foreign keys hold.
        QVERIFY(ExecSQL(kCheck, "INSERT INTO SYS_USER_TABLE (USE_ID, USE_NAME, USE_PASSWORD) VALUES (?, ?, ?)", {"U1", "张三", "h"}));
        // The insert named neither flag, so both values are defaults. SYS_USER is CHAR(2) and
        // holds one character, yet no padding blank may appear between 否 and 有效.
        QCOMPARE(GetSQLValueStr(kCheck, "SELECT SYS_USER || STOP_RIGHT FROM SYS_USER_TABLE WHERE USE_ID = 'U1'"), QString("否有效"));
        // This row must succeed, as the next checks rely on it: it shows that program 1 of group 1
        // is a valid target, and it is what keeps U1 from being deleted.
        QVERIFY(ExecSQL(kCheck, "INSERT INTO SYS_RIGHT_TABLE (USE_ID, COMPOSE_ID, PROGRAM_ID) VALUES ('U1', 1, 1)"));
        // User and group are the same as in the accepted row, so only the unknown program 99 can
        // be the cause of the refusal.
        QVERIFY(!ExecSQL(kCheck, "INSERT INTO SYS_RIGHT_TABLE (USE_ID, COMPOSE_ID, PROGRAM_ID) VALUES ('U1', 1, 99)"));
        QVERIFY(!ExecSQL(kCheck, "INSERT INTO SYS_RIGHT_TABLE (USE_ID, COMPOSE_ID, PROGRAM_ID) VALUES ('NOBODY', 1, 2)"));
        // U1 still has a rights row. The delete must be refused, not passed on to that row.
        QVERIFY(!ExecSQL(kCheck, "DELETE FROM SYS_USER_TABLE WHERE USE_ID = 'U1'"));
        // There is no group 9 in SYS_COMPOSE_TABLE, so a program cannot be filed under it.
        QVERIFY(!ExecSQL(kCheck, "INSERT INTO SYS_PROGRAM_TABLE (COMPOSE_ID, PROGRAM_ID, PROGRAM_NAME) VALUES (9, 1, 'x')"));
        QCOMPARE(GetSQLValueStr(kCheck, "SELECT BROWSE_RIGHT FROM SYS_RIGHT_TABLE WHERE USE_ID = 'U1'"), QString("否"));
        // A value list refuses a value it holds.
        QVERIFY(ExecSQL(kCheck, "INSERT INTO KQ_ROOM_FORMAT_TABLE (ROOM_FORMAT) VALUES (?)", {"三室两厅"}));
        // The same statement succeeded just before, so the refusal comes from the repeated value
        // and not from the SQL.
        QVERIFY(!ExecSQL(kCheck, "INSERT INTO KQ_ROOM_FORMAT_TABLE (ROOM_FORMAT) VALUES (?)", {"三室两厅"}));
        // Date-times come back in the one text form.
        QVERIFY(ExecSQL(kCheck, "INSERT INTO KQ_REGION_TABLE (REGION_RECORD_ID, PRIOR_ID, CREATE_DATE) VALUES ('001', 'G001', ?)",
                        {QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))}));
        // "2026-03-04 05:06:07" is 19 characters long, so left(19) drops anything a backend may
        // add after the seconds, such as fractions.
        QCOMPARE(GetSQLValueStr(kCheck, "SELECT " + d.toText("CREATE_DATE") + " FROM KQ_REGION_TABLE").left(19),
                 QString("2026-03-04 05:06:07"));

        // What the main window runs at each start: the reminder template store is added once.
        CreateTablesOfEveryStart(kCheck);
        QCOMPARE(catalogueTables(kCheck).size(), 120);
        QCOMPARE(describeAll(kCheck, "SYS_PRINT_ROOM_AWAKE_TABLE"),
                 expectedLines("PRINT_ID VARCHAR(16) NN; PRINT_TABLE IMAGE", d));
        QCOMPARE(cataloguePrimaryKey(kCheck, "SYS_PRINT_ROOM_AWAKE_TABLE").join(' '),
                 QString("PK_SYS_PRINT_ROOM_AWAKE_TABLE PRINT_ID"));
        // The row is a marker. If the second call dropped and remade the table instead of leaving
        // it alone, the count of 1 below would fail.
        QVERIFY(ExecSQL(kCheck, "INSERT INTO SYS_PRINT_ROOM_AWAKE_TABLE (PRINT_ID) VALUES ('P1')"));
        CreateTablesOfEveryStart(kCheck);
        QCOMPARE(catalogueTables(kCheck).size(), 120);
        QCOMPARE(rowCount(kCheck, "SYS_PRINT_ROOM_AWAKE_TABLE"), 1);
        // An older database without the status rights table gains it.
        QVERIFY(ExecSQL(kCheck, "DROP TABLE SYS_USER_STATUS_RIGHT_TABLE"));
        // The table is missing now, so this third call has to create it again while the tables
        // that exist stay as they are.
        CreateTablesOfEveryStart(kCheck);
        // The two rights tables differ only in the name of one column, so the expected lines are
        // taken from the region rights table with that name replaced.
        QCOMPARE(describeAll(kCheck, "SYS_USER_STATUS_RIGHT_TABLE"),
                 describeAll(kCheck, "SYS_USER_REGION_RIGHT_TABLE").replaceInStrings("REGION_RECORD_ID", "ROOM_STATUS_ID"));

        // The connection is closed first because a server may refuse to drop a database that is in
        // use, and an open database file cannot be deleted on every platform.
        DbRegistry::close(kCheck);
        dropTargetDatabase(t);
    }
};

VELMORA_TEST_MAIN(TestSchema)
#include "tst_schema.moc"
