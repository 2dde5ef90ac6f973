/*
 * Checks the routines behind named settings, per-user options, decimal places, the server's clock,
 * region and department names, and the settings key, along with the program-wide defaults. The
 * database tests share one path: a scratch database is opened for the current backend, fixture
 * tables are created in it, the routine is called, and the result is compared with the return
 * value, the stored rows and the recorded prompts. The routines take no connection argument, so
 * the fixtures go through the same main database name. Globals and the prompt record are shared
 * state, and init() resets both so that a test does not depend on the one before it.
 */
#include "TestSupport.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSqlQuery>

using namespace velmora;
using namespace velmora::test;

namespace {

const QString kMain = QString::fromLatin1(kMainDatabaseName);

// The values in params are bound to the question marks in order. qFail marks the running test as
// failed but does not by itself leave the caller, so later checks may fail too; the first message
// is the one to read.
void exec(const QString &sql, const QVariantList &params = {})
{
    if (!ExecSQL(kMain, sql, params))
        QTest::qFail(qPrintable("fixture statement failed: " + sql), __FILE__, __LINE__);
}

// The settings tables with the columns the routines read (as the schema defines them).
void createSettingsTables()
{
    // The column type is asked of the dialect because DATETIME is not a type name in PostgreSQL.
    const QString dt = DbRegistry::dialect(kMain).typeWord("DATETIME");
    exec("CREATE TABLE SYS_ID_TABLE (NAME_ID VARCHAR(40) NOT NULL, AUTO_ID VARCHAR(40) NULL, "
         "CONSTRAINT PK_SYS_ID_TABLE PRIMARY KEY (NAME_ID))");
    exec("CREATE TABLE SYS_AWAKE_TABLE (USE_ID VARCHAR(16) NOT NULL, NAME_ID VARCHAR(40) NOT NULL, AUTO_ID VARCHAR(20) NULL, "
         "CONSTRAINT PK_SYS_AWAKE_TABLE PRIMARY KEY (USE_ID, NAME_ID))");
    exec("CREATE TABLE SYS_PAY_DATE_PROMPT_TABLE (USE_ID VARCHAR(16) NOT NULL, PAY_DATE_PROMPT VARCHAR(10) NULL, "
         "PAY_DATE_PROMPT_DAY INTEGER NULL, CONSTRAINT PK_SYS_PAY_DATE_PROMPT_TABLE PRIMARY KEY (USE_ID))");
    exec("CREATE TABLE KQ_DECIMAL_TABLE (FORM_NAME VARCHAR(60) NOT NULL, DECIMAL_NUMBER INTEGER NULL, "
         "SET_ABANDON VARCHAR(10) NULL, SELL_TAX INTEGER NULL, EDIT_NAME VARCHAR(10) NULL, EDIT_DATE " + dt +
         " NULL, CREATE_NAME VARCHAR(10) NULL, CREATE_DATE " + dt + " NULL, "
         "CONSTRAINT PK_KQ_DECIMAL_TABLE PRIMARY KEY (FORM_NAME))");
}

// A small region tree, rooms and departments.
//   001 项目A > 001001 1号楼 > 001001001 1单元 > 001001001001 3层; 002 项目B;
//   009 its own parent; 010 <-> 011 a loop; 020 under G002; 030001 under a missing 030.
void createTreeTables()
{
    exec("CREATE TABLE KQ_REGION_TABLE (REGION_RECORD_ID VARCHAR(16) NOT NULL, PRIOR_ID VARCHAR(16) NOT NULL, "
         "REGION_TYPE VARCHAR(10) NULL, REGION_NAME VARCHAR(30) NULL, ORDER_ID INTEGER NULL, "
         "CONSTRAINT PK_KQ_REGION_TABLE PRIMARY KEY (REGION_RECORD_ID))");
    // Columns are id, parent, name and order number. The order numbers cover the padding cases:
    // 1234 has more than three digits, 7 has fewer, and the invalid QVariant is stored as NULL.
    // The id with a quote tests escaping.
    const QList<QVariantList> regions = {
        {"001", "G001", "项目A", 1},        {"001001", "001", "1号楼", 12},
        {"001001001", "001001", "1单元", 1234}, {"001001001001", "001001001", "3层", 7},
        {"002", "G001", "项目B", 2},        {"002001", "002", "无序号楼", QVariant()},
        {"009", "009", "自指", 9},          {"010", "011", "环甲", 10},
        {"011", "010", "环乙", 11},         {"020", "G002", "外部", 20},
        {"030001", "030", "孤楼", 5},       {"0'1", "G001", "引号", 3},
    };
    for (const QVariantList &r : regions)
        exec("INSERT INTO KQ_REGION_TABLE (REGION_RECORD_ID, PRIOR_ID, REGION_NAME, ORDER_ID) VALUES (?, ?, ?, ?)", r);

    exec("CREATE TABLE KQ_ROOM_TABLE (REGION_RECORD_ID VARCHAR(16) NOT NULL, ROOM_RECORD_ID VARCHAR(16) NOT NULL, "
         "ROOM_ID VARCHAR(20) NULL, HOUSE_ADD VARCHAR(120) NULL, HOUSE_ORDER_ID VARCHAR(20) NULL, "
         "CONSTRAINT PK_KQ_ROOM_TABLE PRIMARY KEY (ROOM_RECORD_ID))");
    exec("INSERT INTO KQ_ROOM_TABLE (REGION_RECORD_ID, ROOM_RECORD_ID, ROOM_ID, HOUSE_ADD) VALUES (?, ?, ?, ?)",
         {"001001001", "261221103000", "101", "项目A1号楼1单元"});
    // A room without a stored address, so that its full address has to come from the room number
    // alone.
    exec("INSERT INTO KQ_ROOM_TABLE (REGION_RECORD_ID, ROOM_RECORD_ID, ROOM_ID, HOUSE_ADD) VALUES (?, ?, ?, ?)",
         {"002", "261221103001", "车位8", QVariant()});

    exec("CREATE TABLE SYS_COMPANY_TABLE (COMPANY_ID VARCHAR(16) NOT NULL, PRIOR_ID VARCHAR(16) NOT NULL, "
         "COMPANY_NAME VARCHAR(50) NOT NULL, ORDER_ID INTEGER NULL, "
         "CONSTRAINT PK_SYS_COMPANY_TABLE PRIMARY KEY (COMPANY_ID, PRIOR_ID))");
    // G001 is itself a row here, under G002. A department's full name must still leave it out,
    // which regionNames() checks.
    const QList<QVariantList> depts = {
        {"G001", "G002", "维尔莫拉地产"}, {"001", "G001", "销售部"}, {"001001", "001", "一组"},
        {"001001001", "001001", "甲班"},  {"002", "G001", "财务部"},
    };
    for (const QVariantList &d : depts)
        exec("INSERT INTO SYS_COMPANY_TABLE (COMPANY_ID, PRIOR_ID, COMPANY_NAME) VALUES (?, ?, ?)", d);
}

// Returns the ids a built condition selects, sorted so that they compare with a fixed list. The
// condition brings its own leading space, as nothing separates it from WHERE. It must not be
// empty, since WHERE followed directly by ORDER BY is not valid SQL. Conditions may use the alias
// A or none, as there is just one table.
QStringList idsWhere(const QString &table, const QString &idColumn, const QString &cond)
{
    QStringList ids;
    auto q = OpenSQLQuery(kMain, "SELECT " + idColumn + " FROM " + table + " A WHERE" + cond + " ORDER BY " + idColumn);
    while (q->next())
        ids << q->value(0).toString();
    return ids;
}

// The path is asked of the store itself, so that settingsKeyCannotOpen() blocks the very file the
// routines use.
QString settingsFile() { return Settings::open()->fileName(); }

} // namespace

// Program-wide values, named settings, per-user options, decimal settings, the
// server's clock, region conditions and names, and the settings key.
class TestGlobals : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and again before each of its data rows, so
    // prompts counted in a test are its own.
    void init()
    {
        prompts().clear();
        resetGlobals();
    }

    void defaults()
    {
        const Globals &g = G();
        QCOMPARE(g.CurrentUserID, QString("G001"));
        QCOMPARE(g.CurrentSqlType, urSql_Server);
        // Colours given as $00BBGGRR.
        QCOMPARE(g.BrowseColor, QColor(0xFE, 0xFA, 0xF1));
        QCOMPARE(g.FocusColor, QColor(0xC7, 0xF7, 0xF8));
        QCOMPARE(g.LabelColor, QColor(0xBE, 0xFD, 0xB7));
        QCOMPARE(g.LanguageCode, QString("GB"));
        QCOMPARE(g.ChildFormMaxTop, 90);
        QCOMPARE(g.HelpContextID, 2);
        QCOMPARE(g.HelpFileName, QString("Velmora"));
        QCOMPARE(g.RoomFieldCaption.value("SELL_AREA"), QString("销售面积"));
        QCOMPARE(g.RoomFieldCaption.value("CLIENT_PHONE"), QString("联系电话"));
        QCOMPARE(g.RoomFieldCaption.value("SELL_EMPLOYEE_NAME"), QString("销售代表"));
        // A field without a caption gives an empty string.
        QCOMPARE(g.RoomFieldCaption.value("PUBLIC_AREA"), QString());
        // One plain value and one array element are changed first; without that, the checks after
        // the reset would pass on the defaults alone.
        G().CurrentUserName = "张三";
        G().MenuLockCounters[2] = 5;
        resetGlobals();
        QVERIFY(G().CurrentUserName.isEmpty());
        QCOMPARE(G().MenuLockCounters[2], 0);
    }

    // Qt Test calls this before namedSettings(), which then runs once for each row added here; the
    // body asks currentBackend() which one it is on.
    void namedSettings_data() { addBackendRows(); }
    void namedSettings()
    {
        ScratchDb db(currentBackend());
        createSettingsTables();
        // Without a row the value reads as empty and the flag as false, and neither is an error.
        QCOMPARE(ReadIdValue(kRegionRightsSetting), QString());
        QVERIFY(!ReadIdFlag(kRegionRightsSetting));

        // Written twice: one row with the second value.
        QVERIFY(WriteIdValue(kRegionRightsSetting, "否"));
        QVERIFY(WriteIdValue(kRegionRightsSetting, "是"));
        QCOMPARE(GetSQLValueStr(kMain, "SELECT COUNT(*) FROM SYS_ID_TABLE WHERE NAME_ID = ?", {kRegionRightsSetting}), QString("1"));
        QCOMPARE(ReadIdValue(kRegionRightsSetting), QString("是"));
        QVERIFY(ReadIdFlag(kRegionRightsSetting));
        QVERIFY(!ReadIdFlag(kStatusRightsSetting));

        // Values are bound: quotes are kept as typed.
        QVERIFY(WriteIdValue(kMoneyAccrualSetting, "0.7' OR '1'='1"));
        QCOMPARE(ReadIdValue(kMoneyAccrualSetting), QString("0.7' OR '1'='1"));
        QCOMPARE(GetSQLValueStr(kMain, "SELECT COUNT(*) FROM SYS_ID_TABLE"), QString("2"));
        QVERIFY(prompts().entries().isEmpty());

        // A value that does not fit: the message, false, the old value stays (SQLite
        // does not enforce widths, so only PostgreSQL refuses it).
        if (currentBackend() == Backend::PostgreSQL) {
            // AUTO_ID holds 40 characters, so 41 is the shortest text that does not fit.
            QVERIFY(!WriteIdValue(kRegionRightsSetting, QString(41, 'x')));
            QCOMPARE(prompts().texts(), QStringList{"参数保存过程发生错误"});
            QCOMPARE(ReadIdValue(kRegionRightsSetting), QString("是"));
            prompts().clear();
        }

        // Without the table: the write routine reports, the read routine lets the error pass on.
        exec("DROP TABLE SYS_ID_TABLE");
        QVERIFY(!WriteIdValue(kRegionRightsSetting, "是"));
        QCOMPARE(prompts().texts(), QStringList{"参数保存过程发生错误"});
        QVERIFY_THROWS_EXCEPTION(DbError, ReadIdValue(kRegionRightsSetting));
    }

    void perUserOptions_data() { addBackendRows(); }
    void perUserOptions()
    {
        ScratchDb db(currentBackend());
        createSettingsTables();
        QVERIFY(!ReadAwakeFlag("G001", kStartReminderSetting));
        QVERIFY(WriteAwakeFlag("G001", kStartReminderSetting, "是"));
        QVERIFY(ReadAwakeFlag("G001", kStartReminderSetting));
        QVERIFY(!ReadAwakeFlag("G002", kStartReminderSetting)); // per user
        QVERIFY(WriteAwakeFlag("G002", kStartReminderSetting, "否"));
        QVERIFY(WriteAwakeFlag("G001", kStartReminderSetting, "否"));
        QVERIFY(!ReadAwakeFlag("G001", kStartReminderSetting));
        // Three writes for two users leave two rows: the second write for G001 replaced its first.
        QCOMPARE(GetSQLValueStr(kMain, "SELECT COUNT(*) FROM SYS_AWAKE_TABLE"), QString("2"));

        // Payment-plan prompt: off and 0 days without a row; written, then updated in place.
        PayDatePrompt p = ReadPayDatePrompt("G001");
        QVERIFY(!p.Enabled);
        QCOMPARE(p.Days, 0);
        QVERIFY(WritePayDatePrompt("G001", true, 15));
        p = ReadPayDatePrompt("G001");
        QVERIFY(p.Enabled);
        QCOMPARE(p.Days, 15);
        // The days are stored even when the prompt is switched off: 3 comes back with Enabled
        // false.
        QVERIFY(WritePayDatePrompt("G001", false, 3));
        p = ReadPayDatePrompt("G001");
        QVERIFY(!p.Enabled);
        QCOMPARE(p.Days, 3);
        QCOMPARE(GetSQLValueStr(kMain, "SELECT PAY_DATE_PROMPT FROM SYS_PAY_DATE_PROMPT_TABLE WHERE USE_ID = 'G001'"),
                 QString("否"));
        QCOMPARE(GetSQLValueStr(kMain, "SELECT COUNT(*) FROM SYS_PAY_DATE_PROMPT_TABLE"), QString("1"));
        // A row whose columns are NULL must read the same as no row: off and 0 days.
        exec("INSERT INTO SYS_PAY_DATE_PROMPT_TABLE (USE_ID, PAY_DATE_PROMPT, PAY_DATE_PROMPT_DAY) VALUES ('G003', NULL, NULL)");
        p = ReadPayDatePrompt("G003");
        QVERIFY(!p.Enabled);
        QCOMPARE(p.Days, 0);
        QVERIFY(prompts().entries().isEmpty());

        exec("DROP TABLE SYS_AWAKE_TABLE");
        exec("DROP TABLE SYS_PAY_DATE_PROMPT_TABLE");
        QVERIFY(!WriteAwakeFlag("G001", kStartReminderSetting, "是"));
        QVERIFY(!WritePayDatePrompt("G001", true, 5));
        // The two write routines report different texts, so the list also shows which failure came
        // first.
        QCOMPARE(prompts().texts(), (QStringList{"参数保存过程发生错误", "设置保存过程发生错误"}));
    }

    void decimalSettings_data() { addBackendRows(); }
    void decimalSettings()
    {
        ScratchDb db(currentBackend());
        createSettingsTables();
        // No row: one place, ordinary rounding.
        DecimalSetting s = ReadDecimalSetting(kMoneyDecimalForm);
        QCOMPARE(s.Decimals, 1);
        QCOMPARE(s.RoundMode, QString("四舍五入"));
        // A stored 0 has to come back as 0 and not be taken for a missing value, which would give
        // 1.
        exec("INSERT INTO KQ_DECIMAL_TABLE (FORM_NAME, DECIMAL_NUMBER, SET_ABANDON) VALUES (?, ?, ?)",
             {kMoneyDecimalForm, 0, "四舍五入"});
        exec("INSERT INTO KQ_DECIMAL_TABLE (FORM_NAME, DECIMAL_NUMBER, SET_ABANDON) VALUES (?, ?, ?)",
             {kPriceDecimalForm, 2, "五舍六入"});
        exec("INSERT INTO KQ_DECIMAL_TABLE (FORM_NAME) VALUES ('空设置')");
        s = ReadDecimalSetting(kMoneyDecimalForm);
        QCOMPARE(s.Decimals, 0);
        QCOMPARE(s.RoundMode, QString("四舍五入"));
        s = ReadDecimalSetting(kPriceDecimalForm);
        QCOMPARE(s.Decimals, 2);
        QCOMPARE(s.RoundMode, QString("五舍六入"));
        // In this mode a dropped 5 rounds down and a 6 rounds up, so 12.345 at two places gives
        // 12.34; ordinary rounding would give 12.35.
        QCOMPARE(RoundMoneyStr(s.Decimals, s.RoundMode, *Decimal::parse("12.345")), QString("12.34"));
        // A row with empty columns: no places, ordinary rounding.
        s = ReadDecimalSetting("空设置");
        QCOMPARE(s.Decimals, 0);
        QCOMPARE(s.RoundMode, QString());
    }

    void serverDateTime_data() { addBackendRows(); }
    void serverDateTime()
    {
        ScratchDb db(currentBackend());
        const Dialect &d = DbRegistry::dialect(kMain);
        // The date is read on both sides of the call because midnight may pass in between; the
        // result must match one of the two. Both come from the server's clock, so a workstation in
        // another time zone does not matter.
        const QString before = GetSQLValueStr(kMain, "SELECT " + d.currentDateTextExpr());
        ReadServerDateTime();
        const QString after = GetSQLValueStr(kMain, "SELECT " + d.currentDateTextExpr());
        QVERIFY2(G().ServerDate == before || G().ServerDate == after, qPrintable(G().ServerDate));
        QVERIFY(QTime::fromString(G().ServerTime, "hh:mm").isValid());
        // The length check requires leading zeros, as in 09:05.
        QCOMPARE(G().ServerTime.size(), 5);
        QCOMPARE(G().ServerDateValue, QDate::fromString(G().ServerDate, "yyyy-MM-dd"));

        // Not on the server dialect: the workstation's date; the time is left alone.
        G().CurrentSqlType = urStandard;
        G().ServerTime = "keep";
        ReadServerDateTime();
        // One day of slack, because currentDate() is asked after the read and midnight may have
        // passed since.
        QVERIFY(G().ServerDateValue >= QDate::currentDate().addDays(-1));
        QCOMPARE(G().ServerDate, G().ServerDateValue.toString("yyyy-MM-dd"));
        QCOMPARE(G().ServerTime, QString("keep"));
    }

    void serverDateWithoutConnection()
    {
        // The read routines let database errors pass on.
        DbRegistry::close(kMain);
        QVERIFY_THROWS_EXCEPTION(DbError, ReadServerDateTime());
    }

    // The expected prefix lengths fit the id's length divided by 3 and rounded to the nearest
    // whole level, times 3. So 4 characters give 1 level and compare 3, 5 give 2 levels and
    // compare 6, and 1 gives none and an empty text. The condition starts with a space, ready to
    // follow WHERE or AND.
    void regionConditionText_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two levels with alias") << "001002" << "A" << " SUBSTR(A.REGION_RECORD_ID,1,6) = '001002'";
        QTest::newRow("one level") << "001" << "" << " SUBSTR(REGION_RECORD_ID,1,3) = '001'";
        QTest::newRow("root compares 3 with 4") << "G001" << "" << " SUBSTR(REGION_RECORD_ID,1,3) = 'G001'";
        QTest::newRow("5 characters: 2 levels") << "00100" << "" << " SUBSTR(REGION_RECORD_ID,1,6) = '00100'";
        QTest::newRow("1 character: none") << "0" << "A" << "";
        QTest::newRow("empty: none") << "" << "" << "";
        QTest::newRow("quotes doubled") << "0'1" << "" << " SUBSTR(REGION_RECORD_ID,1,3) = '0''1'";
    }
    void regionConditionText()
    {
        QFETCH(QString, id);
        QFETCH(QString, alias);
        QFETCH(QString, expected);
        QCOMPARE(BuildRegionCondition(id, alias), expected);
    }

    void prefixConditions()
    {
        // Zero or negative levels give an empty text, so a caller must not put WHERE in front of
        // the result unchecked.
        QCOMPARE(BuildRegionPrefixCondition("001002", 0, "A"), QString());
        QCOMPARE(BuildRegionPrefixCondition("001002", -1, "A"), QString());
        // The level count sets the compared length, whatever the id's own length. Three characters
        // never equal the six of 001002, so this condition selects nothing; callers have to pass
        // an id that fits the level.
        QCOMPARE(BuildRegionPrefixCondition("001002", 1, "A"), QString(" SUBSTR(A.REGION_RECORD_ID,1,3) = '001002'"));
        QCOMPARE(BuildCompanyCondition("001", 1, "E"), QString(" SUBSTR(E.COMPANY_ID,1,3) = '001'"));
        QCOMPARE(BuildCompanyCondition("001", 0, ""), QString());
    }

    void regionConditionsSelect_data() { addBackendRows(); }
    void regionConditionsSelect()
    {
        ScratchDb db(currentBackend());
        createTreeTables();
        const QString t = "KQ_REGION_TABLE", c = "REGION_RECORD_ID";
        // Comparing the leading characters selects the region itself and everything below it,
        // without walking the parent links.
        QCOMPARE(idsWhere(t, c, BuildRegionCondition("001001", "A")),
                 (QStringList{"001001", "001001001", "001001001001"}));
        QCOMPARE(idsWhere(t, c, BuildRegionCondition("002", "")), (QStringList{"002", "002001"}));
        // The root id has four characters and is compared with three, so it matches no row; it
        // does not mean all regions.
        QCOMPARE(idsWhere(t, c, BuildRegionCondition("G001", "A")), QStringList{});
        QCOMPARE(idsWhere(t, c, BuildRegionCondition("0'1", "A")), QStringList{"0'1"});
        // An id shaped to break out of the literal stays a literal.
        QCOMPARE(idsWhere(t, c, BuildRegionPrefixCondition("' OR '1'='1", 1, "A")), QStringList{});
        QCOMPARE(idsWhere("SYS_COMPANY_TABLE", "COMPANY_ID", BuildCompanyCondition("001", 1, "A")),
                 (QStringList{"001", "001001", "001001001"}));
    }

    void regionNames_data() { addBackendRows(); }
    void regionNames()
    {
        ScratchDb db(currentBackend());
        createTreeTables();
        // The root G001 has no row in the region table; MakeHouseAddress() answers for it with
        // this global name.
        G().CompanyName = "维尔莫拉地产";

        // The result is the ancestor directly under G001, or the region itself if it is there
        // already. A climb that does not reach G001 gives an empty string, which covers a missing
        // row, a loop and a different root.
        QCOMPARE(GetRootRegionID("001001001001"), QString("001"));
        QCOMPARE(GetRootRegionID("001"), QString("001"));
        QCOMPARE(GetRootRegionID("G001"), QString());
        QCOMPARE(GetRootRegionID("999"), QString());        // missing
        QCOMPARE(GetRootRegionID("009"), QString());        // its own parent
        QCOMPARE(GetRootRegionID("010"), QString());        // a loop ends too
        QCOMPARE(GetRootRegionID("020"), QString());        // under G002

        QCOMPARE(MakeRegionFullName("001001001"), QString("项目A1号楼1单元"));
        QCOMPARE(MakeRegionFullName("001"), QString("项目A"));
        QCOMPARE(MakeRegionFullName("999"), QString());
        QCOMPARE(MakeRegionFullName("G001"), QString());
        // Unlike the root lookup, a broken chain still gives the names gathered so far. A region
        // that is its own parent appears once, a loop stops after naming both members, and a
        // missing parent ends the climb.
        QCOMPARE(MakeRegionFullName("009"), QString("自指"));
        QCOMPARE(MakeRegionFullName("011"), QString("环甲环乙"));
        QCOMPARE(MakeRegionFullName("030001"), QString("孤楼"));

        QCOMPARE(MakeHouseAddress("001001001001"), QString("项目A1号楼1单元3层"));
        QCOMPARE(MakeHouseAddress("002"), QString("项目B"));
        QCOMPARE(MakeHouseAddress("G001"), QString("维尔莫拉地产"));
        QCOMPARE(MakeHouseAddress("999"), QString());
        // The loop entered from its other member: the starting region's name comes last, so the
        // order is reversed from the result for 011.
        QCOMPARE(MakeHouseAddress("010"), QString("环乙环甲"));

        // Three digits per level: 1234 gives 234, 7 gives 007, none gives 000.
        QCOMPARE(MakeHouseOrderID("001001001001"), QString("001012234007"));
        QCOMPARE(MakeHouseOrderID("001"), QString("001"));
        QCOMPARE(MakeHouseOrderID("002001"), QString("002000"));
        QCOMPARE(MakeHouseOrderID("G001"), QString());
        QCOMPARE(MakeHouseOrderID("999"), QString());

        // The stored address 项目A1号楼1单元 is followed by the room number 101. A NULL address adds
        // nothing, and an unknown room gives an empty string.
        QCOMPARE(GetRoomAddress("261221103000"), QString("项目A1号楼1单元101"));
        QCOMPARE(GetRoomAddress("261221103001"), QString("车位8"));
        QCOMPARE(GetRoomAddress("nope"), QString());

        QCOMPARE(MakeDeptFullName("001001001"), QString("销售部一组甲班"));
        QCOMPARE(MakeDeptFullName("002"), QString("财务部"));
        QCOMPARE(MakeDeptFullName("999"), QString());
    }

    void fieldTypeLetter_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("letter");
        QTest::newRow("String") << "String" << "C";
        QTest::newRow("Integer") << "Integer" << "N";
        QTest::newRow("Float") << "Float" << "N";
        QTest::newRow("Date") << "Date" << "D";
        // Unknown and empty type names fall back to C, the letter for text.
        QTest::newRow("other") << "Memo" << "C";
        QTest::newRow("empty") << "" << "C";
    }
    void fieldTypeLetter()
    {
        QFETCH(QString, type);
        QFETCH(QString, letter);
        QCOMPARE(FieldTypeLetter(type), letter);
    }

    void settingsKey()
    {
        QVERIFY(WriteRegString("VelmoraImes", "中文 - 微软拼音"));
        QCOMPARE(ReadRegString("VelmoraImes"), QString("中文 - 微软拼音"));
        QCOMPARE(ReadRegString("Missing"), QString());
        // The same key as the settings store.
        QCOMPARE(Settings::readString("VelmoraImes"), QString("中文 - 微软拼音"));

        // ReadRegIntString() changes its argument just when the stored text is a number. A missing
        // entry and the text blue both leave keep in place, so callers can preset a default.
        QString colour = "keep";
        ReadRegIntString("VelmoraColor", colour); // missing
        QCOMPARE(colour, QString("keep"));
        WriteRegString("VelmoraColor", "blue");
        ReadRegIntString("VelmoraColor", colour);
        QCOMPARE(colour, QString("keep"));
        WriteRegString("VelmoraColor", "16777215");
        ReadRegIntString("VelmoraColor", colour);
        QCOMPARE(colour, QString("16777215"));
        QVERIFY(prompts().entries().isEmpty());
    }

    void settingsKeyCannotOpen()
    {
        // The first write makes sure the key's file exists, as removing it would otherwise fail
        // the test.
        QVERIFY(WriteRegString("WVelmoraData", "/backup"));
        const QString file = settingsFile();
        QVERIFY(QFile::remove(file));
        QVERIFY(QDir().mkdir(file)); // a folder where the key's file belongs: it cannot be opened
        // Results are collected first and checked after the folder is gone. A failing QCOMPARE
        // returns at once, and a folder left behind would keep the settings from opening in later
        // runs.
        QString colour = "keep";
        ReadRegIntString("VelmoraColor", colour);
        const bool written = WriteRegString("WVelmoraData", "/elsewhere");
        const QString read = ReadRegString("WVelmoraData");
        QDir().rmdir(file);
        QCOMPARE(colour, QString("keep"));
        QVERIFY(!written);
        QCOMPARE(read, QString());
        // Each of the three calls reports once: the number read, the write and the text read. None
        // of them throws, and the caller's preset value survives.
        QCOMPARE(prompts().texts(), (QStringList{"注册表打开错误", "注册表打开错误", "注册表打开错误"}));
        QCOMPARE(prompts().entries().first().caption, QString("提示信息"));
        QCOMPARE(prompts().entries().first().icon, PromptService::Icon::Warning);
    }
};

// The include after this line brings in moc's output, which is needed because the Q_OBJECT class
// is defined in a source file; it has to follow the class.
VELMORA_TEST_MAIN(TestGlobals)
#include "tst_globals.moc"
