/*
 * Checks how a field descriptor and the user's input become an SQL condition, and which input is
 * turned away first. Condition tests compare the fragment letter by letter and also run it against
 * a scratch database on each available backend, so both the spelling and the selected rows are
 * fixed. createFixture() fills two small tables whose rows the expected results name by id. Other
 * tests feed values that try to break out of a literal, stray characters, faulty input with the
 * message and focus it leads to, and the editor settings of each kind. FindConditionText() takes
 * both an SQL style and a dialog kind, and the two change its output independently.
 */
#include "FindCondition.h"
#include "KQFun.h"
#include "SqlQuery.h"
#include "TestSupport.h"

#include <QSqlQuery>

using namespace velmora;
using namespace velmora::test;

namespace {

// A descriptor from "KIND TYPE TABLE FieldName | FindField | SubTable | SubSelectField | SubWhereField".
TFindFieldData field(const QString &kind, const QString &type, const QString &table, const QString &fieldName,
                     const QString &findField = {}, const QString &subTable = {}, const QString &subSelect = {},
                     const QString &subWhere = {})
{
    TFindFieldData d;
    d.FindKind = kind;
    d.DataType = type;
    d.FindTable = table;
    d.FieldName = fieldName;
    d.FindField = findField;
    // The same caption for all descriptors; tests that look fields up by caption set their own.
    d.Caption = QStringLiteral("字段");
    d.SubTable = subTable;
    d.SubSelectField = subSelect;
    d.SubWhereField = subWhere;
    return d;
}

// Puts the value into the text, picker and value box alike, so one helper serves each kind
// whichever editor it reads. The popup id stays empty, which CheckFindInput() takes as "nothing
// picked".
FindInput input(const QString &relation, const QString &value)
{
    FindInput in;
    in.relation = relation;
    in.text = value;
    in.picker = value;
    in.valueBox = value;
    return in;
}

// Input after a pick from the owner's window: the id is what the condition uses, while popupValue
// remembers the shown text, so that a later edit of the picker can be noticed.
FindInput popup(const QString &relation, const QString &value, const QString &id)
{
    FindInput in = input(relation, value);
    in.popupId = id;
    in.popupValue = value;
    return in;
}

// Leaves the text editors empty, so a Y condition can only be built from the year and month.
FindInput yearMonth(const QString &relation, const QString &year, const QString &month)
{
    FindInput in = input(relation, {});
    in.year = year;
    in.month = month;
    return in;
}

// The parenthesis stays open on purpose: the kinds LS, BLS and LDT put the compare after NOTE and
// close it themselves.
const QString kSub = QStringLiteral("ID IN (SELECT ROOM_ID FROM T_FIND_SUB WHERE NOTE");

// Builds the two tables anew in the scratch database n. The checks here return from this function
// only, so after a failure the calling test still runs on, with an incomplete fixture.
void createFixture(const QString &n)
{
    const Dialect &d = DbRegistry::dialect(n);
    QVERIFY(ExecSQL(n, "CREATE TABLE T_FIND (ID VARCHAR(8) NOT NULL PRIMARY KEY, NAME VARCHAR(40), "
                       "AMOUNT NUMERIC(12,2), D " + d.typeWord("DATETIME") + ", YM VARCHAR(20), REGION_ID VARCHAR(20))"));
    QVERIFY(ExecSQL(n, "CREATE TABLE T_FIND_SUB (SUB_ID VARCHAR(8) NOT NULL PRIMARY KEY, ROOM_ID VARCHAR(8), "
                       "NOTE VARCHAR(40), NDATE " + d.typeWord("DATETIME") + ")"));
    const auto dt = [](int y, int m, int day, int h, int mi, int s) { return QDateTime(QDate(y, m, day), QTime(h, mi, s)); };
    const QString ins = "INSERT INTO T_FIND (ID, NAME, AMOUNT, D, YM, REGION_ID) VALUES (?, ?, ?, ?, ?, ?)";
    // The name holds a quote and Chinese text, and the date a time of day, so an equal date
    // matches only when the time is ignored.
    QVERIFY(ExecSQL(n, ins, {"R1", "O'Brien 公寓", 100, dt(2000, 8, 8, 10, 30, 0), "2005年11月", "G001001"}));
    // The NULL amount tells the two SQL styles apart, and midnight is the earliest moment of its
    // day. The region id extends that of R1, for the prefix match.
    QVERIFY(ExecSQL(n, ins, {"R2", "50% 折扣", QVariant(), dt(2000, 8, 9, 0, 0, 0), "2006年01月", "G001001001"}));
    // One second before midnight: a "<=" on this day finds the row only when the whole day counts.
    QVERIFY(ExecSQL(n, ins, {"R3", "obrien house", Decimal::parse("250.50")->toVariant(), dt(2005, 11, 30, 23, 59, 59),
                             "2005年11月", "G001002"}));
    QVERIFY(ExecSQL(n, ins, {"R4", "张三花园", 300, dt(2006, 1, 1, 0, 0, 0), QVariant(), "G002"}));
    // G0010 shares the first four characters with the other regions but does not start with
    // G001001, so the prefix search must pass it over.
    QVERIFY(ExecSQL(n, ins, {"R5", "C:\\temp\\a", 50, dt(2006, 1, 15, 8, 0, 0), QVariant(), "G0010"}));
    const QString sub = "INSERT INTO T_FIND_SUB (SUB_ID, ROOM_ID, NOTE, NDATE) VALUES (?, ?, ?, ?)";
    // Each sub row points to its room through ROOM_ID; R2 and R5 have none and must not turn up in
    // a subquery result.
    QVERIFY(ExecSQL(n, sub, {"S1", "R1", "首付 ok", dt(2000, 8, 8, 9, 0, 0)}));
    QVERIFY(ExecSQL(n, sub, {"S2", "R3", "贷款", dt(2006, 1, 1, 12, 0, 0)}));
    QVERIFY(ExecSQL(n, sub, {"S3", "R4", "It's due", dt(2006, 1, 1, 0, 0, 0)}));
}

// SQLite's spelling of a year, month and day of a column.
QString sy(const QString &c) { return "CAST(strftime('%Y'," + c + ") AS INTEGER)"; }
QString sm(const QString &c) { return "CAST(strftime('%m'," + c + ") AS INTEGER)"; }
QString sd(const QString &c) { return "CAST(strftime('%d'," + c + ") AS INTEGER)"; }
// The PostgreSQL counterparts. The column is cast to a timestamp first, so the same expression
// also takes a column that is not one.
QString py(const QString &c) { return "CAST(EXTRACT(YEAR FROM CAST(" + c + " AS TIMESTAMP)) AS INTEGER)"; }
QString pm(const QString &c) { return "CAST(EXTRACT(MONTH FROM CAST(" + c + " AS TIMESTAMP)) AS INTEGER)"; }
QString pd(const QString &c) { return "CAST(EXTRACT(DAY FROM CAST(" + c + " AS TIMESTAMP)) AS INTEGER)"; }

} // namespace

// Qt Test can carry these types in data columns only when they are known as metatypes. The macro
// has to stand outside any namespace, hence the full names.
Q_DECLARE_METATYPE(velmora::TFindFieldData)
Q_DECLARE_METATYPE(velmora::FindInput)
Q_DECLARE_METATYPE(velmora::TSqlType)
Q_DECLARE_METATYPE(velmora::FindDialogKind)

class TestFindCondition : public QObject {
    Q_OBJECT
private slots:
    // Each kind and relation: the fragment's exact text per backend, and the rows it selects there.
    void conditions_data()
    {
        QTest::addColumn<TFindFieldData>("desc");
        QTest::addColumn<FindInput>("in");
        QTest::addColumn<TSqlType>("sqlType");
        QTest::addColumn<FindDialogKind>("dialog");
        QTest::addColumn<QString>("sqlite");
        QTest::addColumn<QString>("postgres"); // empty: as on SQLite
        QTest::addColumn<QString>("rows");     // "-": no row, or the statement is refused

        const auto M = FindDialogKind::Multi;
        const auto S = FindDialogKind::Simple;
        // Fixes the order of the seven values once, so the rows below cannot mix up the two SQL
        // texts and the row list.
        auto row = [](const char *name, const TFindFieldData &d, const FindInput &in, TSqlType t, FindDialogKind k,
                      const QString &sqlite, const QString &pg, const QString &rows) {
            QTest::newRow(name) << d << in << t << k << sqlite << pg << rows;
        };
        const TFindFieldData name = field("T", "C", "A", "NAME");
        const TFindFieldData amount = field("T", "N", "A", "AMOUNT");

        // The spaces count, because the texts are compared exactly: Multi writes two after the
        // relation, Simple one. BT is the exception, with one space in Multi as well.
        row("T text = with a quote", name, input("=", "O'Brien 公寓"), urStandard, M,
            "A.NAME =  'O''Brien 公寓'", {}, "R1");
        // LIKE on SQLite ignores the case of Latin letters by itself, while PostgreSQL needs ILIKE
        // for the same rows. R3 has no quote in its name and stays out.
        row("T text like ignores Latin case", name, input("Like", "o'brien"), urStandard, M,
            "A.NAME LIKE  '%o''brien%'", "A.NAME ILIKE  '%o''brien%'", "R1");
        row("T text like with a percent sign", name, input("Like", "50%"), urStandard, M,
            "A.NAME LIKE  '%50%%'", "A.NAME ILIKE  '%50%%'", "R2");
        row("T text like Chinese, one-condition", name, input("Like", "张三"), urStandard, S,
            "A.NAME LIKE '%张三%'", "A.NAME ILIKE '%张三%'", "R4");
        // Each quote is doubled, so the OR stays part of the searched text and no name equals it.
        row("T text quote cannot end the literal", name, input("=", "x' OR '1'='1"), urStandard, M,
            "A.NAME =  'x'' OR ''1''=''1'", {}, "-");
        row("T text <> Chinese", name, input("<>", "张三花园"), urStandard, M,
            "A.NAME <>  '张三花园'", {}, "R1 R2 R3 R5");
        row("T number >= standard", amount, input(">=", "100"), urStandard, M, "A.AMOUNT >=  100", {}, "R1 R3 R4");
        // COALESCE turns the NULL of R2 into 0, so ">= 0" finds all five rows; the plain compare
        // two rows below leaves R2 out, since NULL matches no relation.
        row("T number SQL Server: empty counts as 0", amount, input(">=", "0"), urSql_Server, M,
            "COALESCE(A.AMOUNT,0) >=  0", {}, "R1 R2 R3 R4 R5");
        row("T number one-condition never wraps", amount, input(">=", "0"), urSql_Server, S,
            "A.AMOUNT >= 0", {}, "R1 R3 R4 R5");
        // Only a plain number goes in without quotes. As a quoted text it matches no amount on
        // SQLite, and PostgreSQL refuses to convert it; "-" covers both.
        row("T number text that is no number is quoted", amount, input("=", "1 OR 1=1"), urStandard, M,
            "A.AMOUNT =  '1 OR 1=1'", {}, "-");
        row("LS text =", field("LS", "C", "A", kSub), input("=", "It's due"), urStandard, M,
            "A." + kSub + " =  'It''s due') ", {}, "R4");
        row("LS like, one-condition", field("LS", "C", "A", kSub), input("Like", "OK"), urStandard, S,
            "A.ID IN (SELECT ROOM_ID FROM T_FIND_SUB WHERE NOTE LIKE '%OK%')",
            "A.ID IN (SELECT ROOM_ID FROM T_FIND_SUB WHERE NOTE ILIKE '%OK%')", "R1");
        // Year and month become one number, 100 * 2005 + 11 = 200511, which any relation can
        // compare.
        row("Y date column =", field("Y", "D", "A", "D", "按年月"), yearMonth("=", "2005", "11"), urStandard, M,
            "100 * " + sy("A.D") + " + " + sm("A.D") + " =  200511", "100 * " + py("A.D") + " + " + pm("A.D") + " =  200511",
            "R3");
        // Year and month must be weighed together: January 2006 gives 200601, above 200511,
        // although its month is smaller. R1 and R2 from August 2000 give 200008 and drop out.
        row("Y November 2005 before January 2006", field("Y", "D", "A", "D", "按年月"), yearMonth(">=", "2005", "11"),
            urSql_Server, M, "100 * " + sy("A.D") + " + " + sm("A.D") + " >=  200511",
            "100 * " + py("A.D") + " + " + pm("A.D") + " >=  200511", "R3 R4 R5");
        // A text column holds the month as written, so it is compared with the text 2005年11月. The
        // standard style leaves out the table alias here, the SQL Server style puts it in.
        row("Y text column standard: bare name", field("Y", "C", "A", "YM", "按年月"), yearMonth("=", "2005", "11"),
            urStandard, M, "YM =  '2005年11月'", {}, "R1 R3");
        row("Y text column SQL Server", field("Y", "C", "A", "YM", "按年月"), yearMonth("=", "2006", "01"), urSql_Server, S,
            "A.YM = '2006年01月'", {}, "R2");
        // 10000 * 2000 + 100 * 8 + 8 = 20000808. The time of day does not enter the number, so R1
        // at 10:30 is equal.
        row("D standard: date number", field("D", "D", "A", "D"), input("=", "2000-08-08"), urStandard, M,
            "(10000 * " + sy("A.D") + " +100 * " + sm("A.D") + ") + " + sd("A.D") + " =  20000808",
            "(10000 * " + py("A.D") + " +100 * " + pm("A.D") + ") + " + pd("A.D") + " =  20000808", "R1");
        // R2 lies at midnight of August 9 and gives exactly 20000809, so "<" leaves it out.
        row("D Access: date number", field("D", "D", "A", "D"), input("<", "2000-08-09"), urAccess, S,
            "(10000 * " + sy("A.D") + " +100 * " + sm("A.D") + ") + " + sd("A.D") + " < 20000809",
            "(10000 * " + py("A.D") + " +100 * " + pm("A.D") + ") + " + pd("A.D") + " < 20000809", "R1");
        row("D SQL Server = compares the date part", field("D", "D", "A", "D"), input("=", "2000-08-08"), urSql_Server, M,
            "date(A.D) =  date('2000-08-08')", "CAST(A.D AS DATE) =  CAST('2000-08-08' AS DATE)", "R1");
        // Both sides are cut to the date, so R3 at 23:59:59 still belongs to November 30. A
        // compare with the bare date would stop at its midnight.
        row("D SQL Server <= takes the whole last day", field("D", "D", "A", "D"), input("<=", "2005-11-30"), urSql_Server,
            S, "date(A.D) <= date('2005-11-30')", "CAST(A.D AS DATE) <= CAST('2005-11-30' AS DATE)", "R1 R2 R3");
        row("D text column", field("D", "C", "A", "NAME"), input("=", "2000-08-08"), urStandard, M,
            "A.NAME =  '2000-08-08'", {}, "-");
        // FieldName opens the subquery and FindField names the date column inside it. S2 and S3
        // fall on 2006-01-01 and lead to R3 and R4.
        row("DLS standard", field("DLS", "D", "A", "ID IN (SELECT ROOM_ID FROM T_FIND_SUB WHERE", "NDATE"),
            input(">=", "2006-01-01"), urStandard, M,
            "A.ID IN (SELECT ROOM_ID FROM T_FIND_SUB WHERE (10000 * " + sy("NDATE") + " +100 * " + sm("NDATE") + ") + " +
                sd("NDATE") + " >=  20060101)",
            "A.ID IN (SELECT ROOM_ID FROM T_FIND_SUB WHERE (10000 * " + py("NDATE") + " +100 * " + pm("NDATE") + ") + " +
                pd("NDATE") + " >=  20060101)",
            "R3 R4");
        row("DLS SQL Server", field("DLS", "D", "A", "ID IN (SELECT ROOM_ID FROM T_FIND_SUB WHERE", "NDATE"),
            input("=", "2006-01-01"), urSql_Server, S,
            "A.ID IN (SELECT ROOM_ID FROM T_FIND_SUB WHERE date(NDATE) = date('2006-01-01'))",
            "A.ID IN (SELECT ROOM_ID FROM T_FIND_SUB WHERE CAST(NDATE AS DATE) = CAST('2006-01-01' AS DATE))", "R3 R4");
        // FindField is the list offered in the value box here, not a column; the column comes from
        // FieldName.
        row("B value box", field("B", "C", "A", "NAME", "张三花园;50% 折扣"), input("=", "50% 折扣"), urStandard, M,
            "A.NAME =  '50% 折扣'", {}, "R2");
        row("BLS value box", field("BLS", "C", "A", kSub, "贷款;首付"), input("=", "贷款"), urStandard, M,
            "A." + kSub + " =  '贷款') ", {}, "R3");
        row("S number SQL Server", field("S", "N", "A", "AMOUNT"), input("<=", "100"), urSql_Server, M,
            "COALESCE(A.AMOUNT,0) <=  100", {}, "R1 R2 R5");
        // DS puts the subquery together from its parts: FindField before IN, then SubSelectField,
        // SubTable and SubWhereField. The case of DUE does not matter, so "It's due" leads to R4.
        row("DS like", field("DS", "C", "A", "ID", "ID", "T_FIND_SUB", "ROOM_ID", "NOTE"), input("Like", "DUE"), urStandard,
            M, "A.ID IN (SELECT ROOM_ID FROM T_FIND_SUB WHERE NOTE LIKE  '%DUE%') ",
            "A.ID IN (SELECT ROOM_ID FROM T_FIND_SUB WHERE NOTE ILIKE  '%DUE%') ", "R4");
        row("DS text = with a quote", field("DS", "C", "A", "ID", "ID", "T_FIND_SUB", "ROOM_ID", "NOTE"),
            input("=", "It's due"), urStandard, S, "A.ID IN (SELECT ROOM_ID FROM T_FIND_SUB WHERE NOTE = 'It''s due') ", {},
            "R4");
        // Compares the date part even in the standard style, where D and DLS use the date number.
        row("DS date", field("DS", "D", "A", "ID", "ID", "T_FIND_SUB", "ROOM_ID", "NDATE"), input("=", "2000-08-08"),
            urStandard, M, "A.ID IN (SELECT ROOM_ID FROM T_FIND_SUB WHERE date(NDATE) =  date('2000-08-08')) ",
            "A.ID IN (SELECT ROOM_ID FROM T_FIND_SUB WHERE CAST(NDATE AS DATE) =  CAST('2000-08-08' AS DATE)) ", "R1");
        // The picked id is compared, not the shown name, and the wildcard stands only at the end:
        // G001001 and G001001001 match, G001002 does not.
        row("ES like is a prefix match", field("ES", "C", "A", "REGION_NAME", "REGION_ID"),
            popup("Like", "一期", "G001001"), urStandard, M, "A.REGION_ID LIKE  'G001001%'",
            "A.REGION_ID ILIKE  'G001001%'", "R1 R2");
        row("ES =", field("ES", "C", "A", "REGION_NAME", "REGION_ID"), popup("=", "一期", "G001001"), urStandard, S,
            "A.REGION_ID = 'G001001'", {}, "R1");
        row("ELS", field("ELS", "C", "A", "SUB", "ID IN (SELECT ROOM_ID FROM T_FIND_SUB WHERE SUB_ID"),
            popup("=", "贷款", "S2"), urStandard, M, "A.ID IN (SELECT ROOM_ID FROM T_FIND_SUB WHERE SUB_ID =  'S2')", {},
            "R3");
        // The picked id is itself the whole condition; neither the relation nor the shown text
        // appears in it.
        row("BS: the owner's condition", field("BS", "C", "A", "AMOUNT"), popup("=", "大于200", "A.AMOUNT > 200"),
            urStandard, M, "A.AMOUNT > 200", {}, "R3 R4");
        // FieldName opens the subquery, the picked id is the condition inside, and only the
        // closing parenthesis is added.
        row("LBS", field("LBS", "C", "A", "A.ID IN (SELECT ROOM_ID FROM T_FIND_SUB WHERE "),
            popup("=", "首付", "SUB_ID = 'S1'"), urStandard, M,
            "A.ID IN (SELECT ROOM_ID FROM T_FIND_SUB WHERE SUB_ID = 'S1')", {}, "R1");
        // The spaces around the value are trimmed off and "=" is ignored. O'Brien does not match
        // because of its quote, so only R3 is found.
        row("BT: like whatever the relation", field("BT", "C", "A", "NAME"), input("=", " OBRIEN "), urStandard, M,
            "A.NAME LIKE '%OBRIEN%'", "A.NAME ILIKE '%OBRIEN%'", "R3");
        // The compare takes the place of the star, and the rest of the picked id stays around it.
        // R4 with 300 would match the compare but is shut out by the second half.
        row("BF: compare at the star", field("BF", "N", "A", "AMOUNT"), popup(">=", "100", "(*) AND A.ID <> 'R4'"),
            urStandard, M, "(A.AMOUNT >=  100) AND A.ID <> 'R4'", {}, "R1 R3");
        // What stands before @ replaces the compare, so the value x is not used at all.
        row("BF: condition before @", field("BF", "N", "A", "AMOUNT"), popup("=", "x", "A.ID = 'R2'@"), urStandard, M,
            "A.ID = 'R2'", {}, "R2");
        row("BF: no star replaces the compare", field("BF", "N", "A", "AMOUNT"), popup("=", "x", "A.ID = 'R5'"),
            urStandard, S, "A.ID = 'R5'", {}, "R5");
        // PostgreSQL gets the E'' form with each backslash doubled, which means the same whatever
        // the server's setting for backslashes is. SQLite takes a backslash as it stands.
        row("DT text with backslashes", field("DT", "C", "A", "NAME"), input("=", "C:\\temp\\a"), urStandard, M,
            "A.NAME =  'C:\\temp\\a'", "A.NAME =  E'C:\\\\temp\\\\a'", "R5");
        // One typed backslash becomes four on PostgreSQL: doubled once because LIKE uses it as its
        // own escape, and once more for the E'' literal.
        row("DT like with a backslash", field("DT", "C", "A", "NAME"), input("Like", "\\TEMP"), urStandard, M,
            "A.NAME LIKE  '%\\TEMP%'", "A.NAME ILIKE  E'%\\\\\\\\TEMP%'", "R5");
        row("DSF number", field("DSF", "N", "A", "AMOUNT"), input("=", "250.50"), urSql_Server, M, "A.AMOUNT =  250.50",
            {}, "R3");
        // ILIKE works on text only, so PostgreSQL needs the cast. 250.50 and 50 contain the digits
        // 50; 100 and 300 do not.
        row("DSF like on a number column", field("DSF", "N", "A", "AMOUNT"), input("Like", "50"), urStandard, S,
            "A.AMOUNT LIKE '%50%'", "CAST(A.AMOUNT AS TEXT) ILIKE '%50%'", "R3 R5");
        row("LDT", field("LDT", "C", "A", kSub), input("=", "贷款"), urStandard, M, "A." + kSub + " =  '贷款')", {}, "R3");
    }

    void conditions()
    {
        QFETCH(TFindFieldData, desc);
        QFETCH(FindInput, in);
        QFETCH(TSqlType, sqlType);
        QFETCH(FindDialogKind, dialog);
        QFETCH(QString, sqlite);
        QFETCH(QString, postgres);
        QFETCH(QString, rows);
        // A new scratch database for each backend, so no run sees the rows of another.
        for (Backend b : backends()) {
            ScratchDb db(b);
            createFixture(db.name());
            const QString text = FindConditionText(desc, in, sqlType, dialog, DbRegistry::dialect(db.name()));
            // An empty PostgreSQL column means that both backends share the text, so the SQLite
            // text is expected.
            QCOMPARE(text, (b == Backend::PostgreSQL && !postgres.isEmpty()) ? postgres : sqlite);
            QStringList found;
            try {
                // The fragment stands in parentheses here, so one that did not balance its own
                // would fail as a statement.
                auto q = OpenSQLQuery(db.name(), "SELECT A.ID FROM T_FIND A WHERE (" + text + ") ORDER BY A.ID");
                while (q->next())
                    found << q->value(0).toString();
            } catch (const DbError &e) {
                // A value the column cannot take may be refused by the server, never obeyed.
                QVERIFY2(rows == "-", qPrintable(backendName(b) + ": " + e.message()));
                continue;
            }
            // On a backend that accepts a "-" statement, no row may come back.
            QCOMPARE(found.join(' '), rows == "-" ? QString() : rows);
        }
    }

    // Typed text of every kind that writes it, against statements it might try to end or extend.
    void hostileValues_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("quote") << "x' OR '1'='1";
        QTest::newRow("statement after a quote") << "x'); DELETE FROM T_FIND; --";
        QTest::newRow("backslash before a quote") << "\\' OR 1=1; DELETE FROM T_FIND; --";
        QTest::newRow("comment") << "x' /* OR 1=1 */ --";
        QTest::newRow("backslash, quote and a comment") << "\\' OR 1=1 --";
        QTest::newRow("NUL") << QString("x") + QChar(0) + "' OR '1'='1";
    }
    void hostileValues()
    {
        QFETCH(QString, value);
        // One descriptor for each way a typed value reaches the SQL: text, number, inside a
        // subquery, from the value box or as a picked id.
        const QList<TFindFieldData> kinds = {
            field("T", "C", "A", "NAME"), field("T", "N", "A", "AMOUNT"), field("LS", "C", "A", kSub),
            field("B", "C", "A", "NAME", "a;b"), field("BLS", "C", "A", kSub), field("S", "N", "A", "AMOUNT"),
            field("DSF", "C", "A", "NAME"), field("DT", "N", "A", "AMOUNT"), field("LDT", "C", "A", kSub),
            field("DS", "C", "A", "ID", "ID", "T_FIND_SUB", "ROOM_ID", "NOTE"),
            field("DS", "N", "A", "ID", "ID", "T_FIND_SUB", "ROOM_ID", "NOTE"),
            field("ES", "C", "A", "REGION_NAME", "REGION_ID"), field("ES", "N", "A", "REGION_NAME", "AMOUNT"),
            field("BT", "C", "A", "NAME"), field("D", "C", "A", "NAME"), field("BF", "C", "A", "NAME")};
        for (Backend b : backends()) {
            ScratchDb db(b);
            createFixture(db.name());
            // Even where the server reads a backslash as an escape, the literal holds.
            if (b == Backend::PostgreSQL)
                QVERIFY(ExecSQL(db.name(), "SET standard_conforming_strings = off"));
            for (const TFindFieldData &d : kinds) {
                for (const QString &relation : {QString("="), QString("Like")}) {
                    FindInput in = popup(relation, value, value);
                    // The picked id of BF is a condition of the owner and goes in as it is, so it
                    // must be the plain star here; the hostile text then arrives through the
                    // compare.
                    in.popupId = d.FindKind == "BF" ? "(*)" : value;
                    for (TSqlType t : {urStandard, urSql_Server})
                        for (FindDialogKind k : {FindDialogKind::Multi, FindDialogKind::Simple}) {
                            const QString text = FindConditionText(d, in, t, k, DbRegistry::dialect(db.name()));
                            // Some kinds give no condition in the one-condition dialog, as
                            // noCondition() checks; there is nothing to run for them.
                            if (text.isEmpty())
                                continue;
                            try {
                                // The fragment ends the statement, as a comment in it could.
                                auto q = OpenSQLQuery(db.name(), "SELECT A.ID FROM T_FIND A WHERE " + text);
                                // No fixture row contains any of the values, so a returned row
                                // means that part of the value was read as SQL.
                                QVERIFY2(!q->next(), qPrintable(d.FindKind + ": " + text));
                            } catch (const DbError &) {
                                // refused by the server: a value the column cannot take
                            }
                        }
                }
            }
            // Counted after all the statements have run: a DELETE that got out of a literal would
            // show here, even if its own query returned nothing.
            QCOMPARE(GetSQLValueStr(db.name(), "SELECT COUNT(*) FROM T_FIND"), QString("5"));
        }
    }

    // Pasted text may hold a NUL or half of a surrogate pair. The literal and the
    // bound form both drop them, on both backends, and the search runs and finds the same rows.
    void strayCharacters_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("relation");
        QTest::addColumn<QString>("rows");
        // A high and a low surrogate; only a high one followed directly by a low one forms a
        // character.
        const QChar nul(0), high(0xD800), low(0xDC00);
        QTest::newRow("NUL inside, like") << "O'Br" + QString(nul) + "ien" << "Like" << "R1";
        QTest::newRow("NUL inside, equal") << "O'Brien" + QString(nul) + " 公寓" << "=" << "R1";
        // After the NUL is dropped an empty text is left, and no name equals it.
        QTest::newRow("NUL alone") << QString(nul) << "=" << "";
        QTest::newRow("high half before a quote") << "O" + QString(high) + "'Brien" << "Like" << "R1";
        QTest::newRow("high half at the end") << "公寓" + QString(high) << "=" << "";
        QTest::newRow("low half alone, equal") << "O'Brien 公寓" + QString(low) << "=" << "R1";
        QTest::newRow("halves the wrong way round") << "折扣" + QString(low) + QString(high) << "Like" << "R2";
        // Here the empty result is the proof: if the valid pair were dropped as well, 公寓 would be
        // left and R1 would be found.
        QTest::newRow("a whole pair is kept") << QString::fromUtf8("公寓\U0001F600") << "Like" << "";
    }
    void strayCharacters()
    {
        QFETCH(QString, value);
        QFETCH(QString, relation);
        QFETCH(QString, rows);
        const TFindFieldData d = field("T", "C", "A", "NAME");
        const FindInput in = input(relation, value);
        for (Backend b : backends()) {
            ScratchDb db(b);
            createFixture(db.name());
            const Dialect &dialect = DbRegistry::dialect(db.name());
            // The same condition with placeholders: the values come back in params, under names
            // that begin with the given prefix.
            const DrillSql bound = FindConditionBound(d, in, urStandard, FindDialogKind::Multi, dialect, "FIND1_");
            const QString literal = FindConditionText(d, in, urStandard, FindDialogKind::Multi, dialect);
            // The literal is wrapped as a form without parameters, so both go through the same
            // query and must find the same rows.
            for (const DrillSql &form : {DrillSql{literal, {}}, bound}) {
                SqlQuery q;
                q.setDatabaseName(db.name());
                q.setSqlText("SELECT A.ID FROM T_FIND A WHERE " + form.sql + " ORDER BY A.ID");
                for (const auto &p : form.params)
                    q.setParam(p.first, p.second);
                QStringList found;
                try {
                    q.open();
                    for (q.first(); !q.eof(); q.next())
                        found << q.fieldByName("ID")->asString().trimmed();
                } catch (const DbError &e) {
                    QFAIL(qPrintable(backendName(b) + ": " + e.message()));
                }
                // Tells the two forms apart by their parameters, which is enough because only the
                // bound one has any.
                const QString where = backendName(b) + (form.params.isEmpty() ? " literal: " : " bound: ");
                QVERIFY2(found.join(' ') == rows, qPrintable(where + found.join(' ')));
            }
        }
    }

    // These pairs give an empty fragment and not an error. BLS and BT do have a condition in the
    // Multi dialog, so the dialog alone makes the difference for them.
    void noCondition_data()
    {
        QTest::addColumn<TFindFieldData>("desc");
        QTest::addColumn<FindDialogKind>("dialog");
        QTest::newRow("LT") << field("LT", "C", "A", "NAME") << FindDialogKind::Multi;
        QTest::newRow("MAX") << field("MAX", "C", "A", "NAME") << FindDialogKind::Multi;
        QTest::newRow("D of a number column") << field("D", "N", "A", "AMOUNT") << FindDialogKind::Multi;
        QTest::newRow("one-condition BLS") << field("BLS", "C", "A", kSub) << FindDialogKind::Simple;
        QTest::newRow("one-condition BT") << field("BT", "C", "A", "NAME") << FindDialogKind::Simple;
    }
    void noCondition()
    {
        QFETCH(TFindFieldData, desc);
        QFETCH(FindDialogKind, dialog);
        // A valid date and a valid relation are passed, so the empty result comes from the kind
        // and not from poor input.
        QCOMPARE(FindConditionText(desc, input("=", "2000-08-08"), urStandard, dialog, Dialect::sqlite()), QString());
    }

    void checks_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<FindInput>("in");
        QTest::addColumn<QString>("message");
        // Read only when a message is expected; the 0 of the accepted rows is a filler.
        QTest::addColumn<int>("focus");
        const auto ym = [](const QString &y, const QString &m) { return yearMonth("=", y, m); };
        QTest::newRow("no relation") << "T" << input("", "x") << "必须有一个查找关系" << int(FindFocus::RelationBox);
        QTest::newRow("T blank") << "T" << input("=", "  ") << "必须有一个查找的值" << int(FindFocus::TextEdit);
        QTest::newRow("T ok") << "T" << input("=", "x") << "" << 0;
        QTest::newRow("Y no year") << "Y" << ym("", "08") << "必须有一个查找的年份" << int(FindFocus::YearEdit);
        QTest::newRow("Y three-digit year") << "Y" << ym("200", "08") << "错误的年份,正确的年份如2000年是:“2000”"
                                            << int(FindFocus::YearEdit);
        // Four characters long, so a check of the length alone would accept it; the year must
        // consist of digits.
        QTest::newRow("Y pasted letters") << "Y" << ym("20a5", "08") << "错误的年份,正确的年份如2000年是:“2000”"
                                          << int(FindFocus::YearEdit);
        QTest::newRow("Y no month") << "Y" << ym("2000", "") << "必须有一个查找的月份" << int(FindFocus::MonthEdit);
        QTest::newRow("Y one-digit month") << "Y" << ym("2000", "8") << "错误的月份,正确的月份如8月是:“08”"
                                           << int(FindFocus::MonthEdit);
        QTest::newRow("Y ok") << "Y" << ym("2006", "01") << "" << 0;
        const QString badDate = "错误的日期格式,正确的日期格式如2000年8月8日是:“2000-08-08”";
        QTest::newRow("D empty") << "D" << input("=", "") << "必须有一个查找的日期" << int(FindFocus::PickerEdit);
        QTest::newRow("D one-digit month") << "D" << input("=", "2000-8-08") << badDate << int(FindFocus::PickerEdit);
        // The shape of the text is right, but there is no month 13, so the date itself is checked
        // too.
        QTest::newRow("D month 13") << "DLS" << input("=", "2000-13-08") << badDate << int(FindFocus::PickerEdit);
        QTest::newRow("D ok") << "D" << input("=", "2000-08-08") << "" << 0;
        QTest::newRow("B empty") << "B" << input("=", "") << "必须有一个查找的值" << int(FindFocus::ValueBox);
        QTest::newRow("BT empty") << "BT" << input("=", "") << "必须有一个查找的值" << int(FindFocus::PickerEdit);
        // input() leaves the popup id empty, as when the name was typed and not picked.
        QTest::newRow("ES not picked") << "ES" << input("=", "一期") << "必须从弹出的窗口里选择一个值"
                                       << int(FindFocus::PickerEdit);
        FindInput edited = popup("=", "一期", "G001001");
        // The picker no longer equals popupValue, so the id would belong to a name that is not
        // shown any more.
        edited.picker = "一期改";
        QTest::newRow("ES edited after the pick") << "ES" << edited << "选择出来的值不能改变" << int(FindFocus::PickerEdit);
        QTest::newRow("ESB ok") << "ESB" << popup("=", "一期", "G001001") << "" << 0;
    }
    void checks()
    {
        QFETCH(QString, kind);
        QFETCH(FindInput, in);
        QFETCH(QString, message);
        QFETCH(int, focus);
        const TFindFieldData d = field(kind, "C", "A", "NAME");
        const auto failure = CheckFindInput(&d, in);
        QCOMPARE(failure ? failure->message : QString(), message);
        if (failure)
            QCOMPARE(int(failure->focus), focus);
        // Repeated for each data row, including the one without a relation: a missing field is
        // reported before anything in the input is looked at.
        QCOMPARE(CheckFindInput(nullptr, in)->message, QString("必须有一个查找字段"));
    }

    // A number column takes only a number, whatever editor the kind shows; text columns take anything.
    void numberValues_data()
    {
        // Sign and leading point are allowed in a number, a second point is not. The focus goes to
        // the editor that the kind shows, so the same message leads to different places.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("focus"); // -1: accepted
        QTest::newRow("T letters") << "T" << "N" << "abc" << int(FindFocus::TextEdit);
        QTest::newRow("T two points") << "T" << "N" << "1.2.3" << int(FindFocus::TextEdit);
        QTest::newRow("LS negative") << "LS" << "N" << "-12.5" << -1;
        QTest::newRow("T point first") << "T" << "N" << ".5" << -1;
        QTest::newRow("DT typed name") << "DT" << "N" << "一期" << int(FindFocus::PickerEdit);
        QTest::newRow("B listed text") << "B" << "N" << "甲" << int(FindFocus::ValueBox);
        QTest::newRow("T text column") << "T" << "C" << "abc" << -1;
    }
    void numberValues()
    {
        QFETCH(QString, kind);
        QFETCH(QString, type);
        QFETCH(QString, value);
        QFETCH(int, focus);
        const TFindFieldData d = field(kind, type, "A", "AMOUNT");
        // Like is left out, since the rule is tested here for the comparing relations only.
        for (const char *relation : {"=", "<>", ">="}) {
            const auto failure = CheckFindInput(&d, input(relation, value));
            QCOMPARE(failure ? int(failure->focus) : -1, focus);
            if (failure)
                QCOMPARE(failure->message, QString("查找的值必须是一个数字"));
        }
    }

    // Spot checks of the editor settings by kind. Number columns lose Like for T and DT but keep
    // it for DS.
    void editors()
    {
        const auto t = FindEditorFor(field("T", "N", "A", "AMOUNT"));
        QVERIFY(t.editor == FindEditor::Text && t.numberOnly && t.withoutLike);
        QVERIFY(!FindEditorFor(field("T", "C", "A", "NAME")).withoutLike);
        // The values are split at the semicolons and empty parts are dropped, so the doubled and
        // the final one leave no blank entry.
        const auto b = FindEditorFor(field("B", "C", "A", "NAME", "甲;;乙;"));
        QCOMPARE(b.values, QStringList({"甲", "乙"}));
        QVERIFY(b.withoutLike);
        const auto es = FindEditorFor(field("ES", "C", "A", "NAME"));
        QVERIFY(es.ownerPopup && !es.pickerReadOnly && es.pickerColor == QColor(Qt::red));
        const auto esb = FindEditorFor(field("ESB", "C", "A", "NAME"));
        QVERIFY(esb.pickerReadOnly && esb.pickerColor == QColor(Qt::blue));
        // The relation is fixed for BS and its box disabled, as the picked condition does not use
        // it; BF keeps the box enabled, since a star in the picked id still takes the relation.
        const auto bs = FindEditorFor(field("BS", "C", "A", "NAME"));
        QVERIFY(bs.relationFixed && !bs.relationEnabled);
        const auto bf = FindEditorFor(field("BF", "C", "A", "NAME"));
        QVERIFY(bf.relationFixed && bf.relationEnabled && !bf.withoutLike);
        QVERIFY(FindEditorFor(field("DT", "N", "A", "AMOUNT")).withoutLike);
        QVERIFY(!FindEditorFor(field("DS", "N", "A", "AMOUNT")).withoutLike);
        QVERIFY(FindEditorFor(field("D", "D", "A", "D")).datePicker);

        // An id without a star replaces the whole compare, so the relation is fixed; with a star
        // the user can still choose it.
        QCOMPARE(SplitBfPopupId("A.ID = 'R2'@").relationFixed, true);
        QCOMPARE(SplitBfPopupId("(*) x").relationFixed, false);

        const TFindConnectNamearray rel = DefaultFindConnections();
        QCOMPARE(rel.size(), 5);
        QCOMPARE(rel[0].ConnectType, QString("Like"));
        QCOMPARE(rel[1].ConnectName, QString("等于"));
    }

    void offeredFields()
    {
        TFindFieldDataArray fields = {field("T", "C", "A", "NAME"), field("Y", "D", "A", "D", "按年月"),
                                      field(" ", "C", "A", "HIDDEN"), field("D", "D", "A", "D")};
        fields[1].Caption = "日期";
        fields[3].Caption = "字段"; // the same caption as the first
        // The blank kind hides field 2. The result holds indexes into the full array, so they stay
        // valid without renumbering.
        QCOMPARE(OfferedFindFields(fields), QList<int>({0, 1, 3}));
        QCOMPARE(FindListedName(fields[1]), QString("按年月"));
        // With two equal captions the last field wins, here 3 and not 0.
        QCOMPARE(FindFieldByListedName(fields, "字段"), 3);
        QCOMPARE(FindFieldByListedName(fields, "按年月"), 1);
        // A Y field is listed under its FindField text, 按年月, so its caption finds nothing and
        // gives -1.
        QCOMPARE(FindFieldByListedName(fields, "日期"), -1);
    }

    void cleaning_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("dialog");
        QTest::addColumn<QString>("cleaned");
        QTest::newRow("trimmed") << "  abc " << 0 << "abc";
        QTest::newRow("second part after ;") << "first;second" << 0 << "second";
        QTest::newRow("before ?") << "abc?def" << 0 << "abc";
        QTest::newRow("full-width ；") << "甲；乙" << 0 << "乙";
        QTest::newRow("full-width ？ in the multi-condition dialog stays") << "甲？乙" << 0 << "甲？乙";
        QTest::newRow("full-width ？ in the one-condition dialog") << "甲？乙" << 1 << "甲";
        // Each step drops what stands before the first semicolon and there are three steps:
        // b;c;d;e, then c;d;e, then d;e.
        QTest::newRow("three ; at most") << "a;b;c;d;e" << 0 << "d;e";
    }
    void cleaning()
    {
        QFETCH(QString, text);
        QFETCH(int, dialog);
        QFETCH(QString, cleaned);
        // The dialog matters only for the full-width question mark, which cuts the text in Simple
        // and stays in Multi.
        QCOMPARE(CleanFindText(text, dialog ? FindDialogKind::Simple : FindDialogKind::Multi), cleaned);
    }

    void literals()
    {
        QCOMPARE(FindLiteral::number("12.5", Dialect::sqlite()), QString("12.5"));
        // An exponent is a number to SQL but not to this rule, so it is quoted like any other
        // text.
        QCOMPARE(FindLiteral::number("1e3", Dialect::sqlite()), QString("'1e3'"));
        QCOMPARE(FindLiteral::number("1;DROP TABLE T", Dialect::sqlite()), QString("'1;DROP TABLE T'"));
        // The NUL is dropped before quoting, and the quote after it is still doubled.
        QCOMPARE(FindLiteral::text(QString("a") + QChar(0) + "'b", Dialect::sqlite()), QString("'a''b'"));
        // The input is a, a backslash and a quote. The backslash is doubled, the quote is doubled,
        // and the last quote closes the literal.
        QCOMPARE(FindLiteral::text("a\\'", Dialect::postgres()), QString("E'a\\\\'''"));
    }
};

VELMORA_TEST_MAIN(TestFindCondition)
#include "tst_findcondition.moc"
