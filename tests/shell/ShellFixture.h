#pragma once
// The tables the shell reads and writes, with exactly their schema columns and
// seed rows, for tests that run before the whole schema is created by the
// program. One place, so that the real creation can take its place later.
#include "Database.h"
#include "KQFun.h"
#include "PasswordHash.h"

#include <QApplication>
#include <QDate>
#include <QKeyEvent>
#include <QStringList>
#include <QTest>

namespace velmora::test {

struct FixtureColumn {
    const char *name;
    const char *type;
    bool notNull = false;
    const char *def = nullptr;
};

inline void createFixtureTable(const QString &db, const QString &table, const QList<FixtureColumn> &columns,
                               const QString &pkName, const QStringList &pk, const QStringList &extra = {})
{
    const Dialect &d = DbRegistry::dialect(db);
    QStringList parts;
    for (const FixtureColumn &c : columns) {
        QString s = QString::fromLatin1(c.name) + QLatin1Char(' ') + d.typeWord(QString::fromLatin1(c.type));
        if (c.def)
            s += QStringLiteral(" DEFAULT '%1'").arg(QString::fromUtf8(c.def));
        s += c.notNull ? QStringLiteral(" NOT NULL") : QStringLiteral(" NULL");
        parts << s;
    }
    parts << QStringLiteral("CONSTRAINT %1 PRIMARY KEY (%2)").arg(pkName, pk.join(QStringLiteral(", ")));
    parts << extra;
    runSql(db, QStringLiteral("CREATE TABLE %1 (%2)").arg(table, parts.join(QStringLiteral(", "))));
}

inline QList<FixtureColumn> audit(const char *width = "VARCHAR(10)")
{
    return {{"EDIT_NAME", width}, {"EDIT_DATE", "DATETIME"}, {"CREATE_NAME", width}, {"CREATE_DATE", "DATETIME"}};
}

// Users, rights, settings, workstation numbers, the company, the employee
// captions, payment-plan lines, rooms (key columns only) and reminders.
inline void createShellTables(const QString &db)
{
    createFixtureTable(db, "SYS_USER_TABLE",
                       QList<FixtureColumn>{{"USE_ID", "VARCHAR(6)", true},
                                            {"USE_NAME", "VARCHAR(20)", true},
                                            {"USE_PASSWORD", "VARCHAR(128)", true},
                                            {"SYS_USER", "CHAR(2)", true, "否"},
                                            {"STOP_RIGHT", "VARCHAR(4)", true, "有效"},
                                            {"NOTE", "VARCHAR(30)"}} +
                           audit(),
                       "PK_SYS_USER_TABLE", {"USE_ID"});
    createFixtureTable(db, "SYS_COMPOSE_TABLE", {{"COMPOSE_ID", "INT", true}, {"COMPOSE_NAME", "VARCHAR(30)", true}},
                       "PK_SYS_COMPOSE", {"COMPOSE_ID"});
    const QList<FixtureColumn> flags = {{"ADD_RIGHT", "CHAR(2)", false, "否"},     {"EDIT_RIGHT", "CHAR(2)", false, "否"},
                                        {"DElETE_RIGHT", "CHAR(2)", false, "否"},  {"BROWSE_RIGHT", "CHAR(2)", false, "否"},
                                        {"PRINT_RIGHT", "CHAR(2)", false, "否"},   {"VERIFY_RIGHT", "CHAR(2)", false, "否"},
                                        {"CURRENCY_RIGHT", "CHAR(2)", false, "否"}};
    createFixtureTable(db, "SYS_PROGRAM_TABLE",
                       QList<FixtureColumn>{{"COMPOSE_ID", "INT", true}, {"PROGRAM_ID", "INT", true},
                                            {"PROGRAM_NAME", "VARCHAR(40)", true}} + flags,
                       "PK_SYS_PROGRAM_TABLE", {"COMPOSE_ID", "PROGRAM_ID"},
                       {"CONSTRAINT FK_SYS_PROGRAM_TABLE_COMPOSE_ID FOREIGN KEY (COMPOSE_ID) REFERENCES SYS_COMPOSE_TABLE (COMPOSE_ID)"});
    createFixtureTable(db, "SYS_RIGHT_TABLE",
                       QList<FixtureColumn>{{"USE_ID", "VARCHAR(6)", true}, {"COMPOSE_ID", "INT", true}, {"PROGRAM_ID", "INT", true}} +
                           flags + QList<FixtureColumn>{{"VERIFY_NAME", "VARCHAR(10)"}, {"VERIFY_DATE", "DATETIME"}} + audit(),
                       "PK_SYS_RIGHT_TABLE", {"USE_ID", "COMPOSE_ID", "PROGRAM_ID"},
                       {"CONSTRAINT FK_SYS_RIGHT_TABLE_USE_ID FOREIGN KEY (USE_ID) REFERENCES SYS_USER_TABLE (USE_ID)",
                        "CONSTRAINT FK_SYS_RIGHT_TABLE_PROGRAM_ID FOREIGN KEY (COMPOSE_ID, PROGRAM_ID) REFERENCES "
                        "SYS_PROGRAM_TABLE (COMPOSE_ID, PROGRAM_ID)"});
    createFixtureTable(db, "SYS_ID_TABLE", {{"NAME_ID", "VARCHAR(40)", true}, {"AUTO_ID", "VARCHAR(40)"}}, "PK_SYS_ID_TABLE",
                       {"NAME_ID"});
    createFixtureTable(db, "SYS_AWAKE_TABLE",
                       {{"USE_ID", "VARCHAR(16)", true}, {"NAME_ID", "VARCHAR(40)", true}, {"AUTO_ID", "VARCHAR(20)"}},
                       "PK_SYS_AWAKE_TABLE", {"USE_ID", "NAME_ID"});
    createFixtureTable(db, "SYS_PAY_DATE_PROMPT_TABLE",
                       {{"USE_ID", "VARCHAR(16)", true}, {"PAY_DATE_PROMPT", "VARCHAR(10)"}, {"PAY_DATE_PROMPT_DAY", "INTEGER"}},
                       "PK_SYS_PAY_DATE_PROMPT_TABLE", {"USE_ID"});
    createFixtureTable(db, "KQ_COMPUTER_ID_TABLE", {{"COMPUTER_NAME", "VARCHAR(40)", true}, {"COMPUTER_ID", "INTEGER", true}},
                       "PK_KQ_COMPUTER_ID_TABLE", {"COMPUTER_NAME"});
    createFixtureTable(db, "SYS_COMPANY_TABLE",
                       {{"COMPANY_ID", "VARCHAR(16)", true},  {"PRIOR_ID", "VARCHAR(16)", true},
                        {"COMPANY_NAME", "VARCHAR(50)", true}, {"COMPANY_CARD", "VARCHAR(20)"},
                        {"COMPANY_ADDRESS", "VARCHAR(60)"},    {"COMPANY_POSTCODE", "VARCHAR(10)"},
                        {"COMPANY_PHONE", "VARCHAR(40)"},      {"COMPANY_FAX", "VARCHAR(20)"},
                        {"COMPANY_EMAIL", "VARCHAR(30)"},      {"ACCOUNT_NUMBER", "VARCHAR(26)"},
                        {"COMPANY_BANK", "VARCHAR(40)"},       {"COMPANY_TAX_NUMBER", "VARCHAR(12)"},
                        {"COMPANY_PRINCIPAL", "VARCHAR(30)"},  {"ORDER_ID", "INTEGER"},
                        {"NOTE", "VARCHAR(40)"},               {"EDIT_DATE", "DATETIME"},
                        {"EDIT_NAME", "VARCHAR(10)"},          {"CREATE_DATE", "DATETIME"},
                        {"CREATE_NAME", "VARCHAR(10)"}},
                       "PK_SYS_COMPANY_TABLE", {"COMPANY_ID", "PRIOR_ID"});
    createFixtureTable(db, "SYS_EMPLOYEE_FIELD_TABLE",
                       {{"FIELD_NAME", "VARCHAR(30)", true}, {"FIELD_DISPLAY_NAME", "VARCHAR(20)"}, {"FIELD_TYPE", "VARCHAR(10)"},
                        {"FIELD_WIDTH", "INTEGER"}, {"FIELD_DISPLAY_WIDTH", "INTEGER"}, {"FIELD_FIND_TYPE", "VARCHAR(10)"},
                        {"FIELD_ORDER_TYPE", "VARCHAR(10)"}, {"FIELD_ORDER", "INTEGER"}},
                       "PK_SYS_EMPLOYEE_FIELD_TABLE", {"FIELD_NAME"});
    createFixtureTable(db, "KQ_CLIENT_OUGHT_MONEY_TABLE",
                       QList<FixtureColumn>{{"CHARGE_OUGHT_ID", "VARCHAR(16)", true}, {"ROOM_RECORD_ID", "VARCHAR(16)", true},
                                            {"CHARGE_ITEM_NAME", "VARCHAR(120)"}, {"CHARGE_LIMIT_DATE", "DATETIME"},
                                            {"CHARGE_CORPUS_MONEY", "NUMERIC(24,2)"}, {"CHARGE_ACCRUAL_MONEY", "NUMERIC(24,2)"},
                                            {"CHARGE_SUM_MONEY", "NUMERIC(24,2)"}, {"CHARGE_PAY_MONEY", "NUMERIC(20,2)"},
                                            {"CHARGE_OWE_MONEY", "NUMERIC(20,2)"}, {"NOTE", "VARCHAR(160)"},
                                            {"STATUS", "VARCHAR(10)"}, {"VERIFY_NAME", "VARCHAR(20)"},
                                            {"VERIFY_DATE", "DATETIME"}} +
                           audit("VARCHAR(20)"),
                       "PK_KQ_CLIENT_OUGHT_MONEY_TABLE", {"CHARGE_OUGHT_ID", "ROOM_RECORD_ID"});
    // Only the key columns of the room record: the prompts join on them.
    createFixtureTable(db, "KQ_ROOM_TABLE",
                       {{"REGION_RECORD_ID", "VARCHAR(16)", true}, {"ROOM_RECORD_ID", "VARCHAR(16)", true}, {"ROOM_ID", "VARCHAR(20)"}},
                       "PK_KQ_ROOM_TABLE", {"ROOM_RECORD_ID"});
    createFixtureTable(db, "KQ_ROOM_AWAKE_TABLE",
                       QList<FixtureColumn>{{"AWAKE_ID", "VARCHAR(16)", true}, {"ROOM_RECORD_ID", "VARCHAR(16)", true},
                                            {"REGION_RECORD_ID", "VARCHAR(16)", true}, {"ROOT_REGION_RECORD_ID", "VARCHAR(16)", true},
                                            {"AWAKE_DATE", "DATETIME"}, {"AWAKE_NAME", "VARCHAR(80)"},
                                            {"AWAKE_RESULT", "VARCHAR(80)"}, {"AWAKE_EMPLOYEE_NAME", "VARCHAR(20)"},
                                            {"NOTE", "VARCHAR(120)"}, {"STATUS", "VARCHAR(10)"},
                                            {"VERIFY_NAME", "VARCHAR(20)"}, {"VERIFY_DATE", "DATETIME"}} +
                           audit("VARCHAR(20)"),
                       "PK_KQ_ROOM_AWAKE_TABLE", {"AWAKE_ID"});

    // Seed rows of the rights model.
    const char *groups[] = {"房产销售管理", "房产销售统计报表", "基本数据录入编辑", "系统管理"};
    for (int i = 0; i < 4; ++i)
        runSql(db, "INSERT INTO SYS_COMPOSE_TABLE (COMPOSE_ID, COMPOSE_NAME) VALUES (?, ?)", {i + 1, QString::fromUtf8(groups[i])});
    struct Program {
        int c, p;
        const char *name, *add, *browse, *print, *verify, *currency;
    };
    const Program programs[] = {
        {1, 1, "房产和客户资料录入编辑", "是", "是", "是", "是", "是"}, {1, 2, "房产销售收款资料管理", "是", "是", "是", "是", "是"},
        {1, 3, "房产销售付款计划管理", "是", "是", "是", "是", "是"},   {1, 4, "销售人员销售佣金管理", "是", "是", "是", "是", "是"},
        {1, 5, "房产销售销控图表资料", "是", "是", "是", "是", "是"},   {1, 6, "房产销售已收帐款查询", "否", "是", "是", "是", "是"},
        {1, 7, "房产销售付款计划查询", "否", "是", "是", "是", "是"},   {1, 8, "房产销售代办费用查询", "否", "是", "是", "是", "是"},
        {1, 9, "房产已收代办费用查询", "否", "是", "是", "是", "是"},   {1, 10, "销售人员销售佣金查询", "是", "是", "是", "是", "是"},
        {1, 11, "房产事务提醒资料管理", "是", "是", "是", "是", "是"},  {2, 1, "房产销售数据分析图表", "否", "是", "是", "否", "是"},
        {2, 2, "房产销售数据统计报表", "否", "是", "是", "否", "是"},   {2, 3, "房产销售已收帐款统计报表", "否", "是", "是", "否", "是"},
        {2, 4, "房产销售付款计划统计报表", "是", "是", "是", "否", "是"}, {2, 5, "房产销售代办费用统计报表", "否", "是", "是", "否", "是"},
        {2, 6, "房产已收代办费用统计报表", "否", "是", "是", "否", "是"}, {2, 7, "销售人员销售佣金统计报表", "否", "是", "是", "否", "是"},
        {3, 1, "金额小数位数及进位方式设置", "是", "是", "否", "否", "否"}, {3, 2, "房产状态颜色录入编辑", "是", "是", "否", "否", "否"},
        {3, 3, "公司部门资料录入编辑", "是", "是", "是", "否", "否"},   {3, 4, "公司员工资料录入编辑", "是", "是", "是", "否", "否"},
        {4, 1, "数据备份", "是", "是", "是", "否", "否"},               {4, 2, "过时数据删除", "是", "是", "是", "否", "否"},
        {4, 3, "数据库连接参数设置", "是", "是", "是", "否", "否"},
    };
    for (const Program &p : programs)
        runSql(db,
               "INSERT INTO SYS_PROGRAM_TABLE (COMPOSE_ID, PROGRAM_ID, PROGRAM_NAME, ADD_RIGHT, BROWSE_RIGHT, PRINT_RIGHT, "
               "VERIFY_RIGHT, CURRENCY_RIGHT) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
               {p.c, p.p, QString::fromUtf8(p.name), QString::fromUtf8(p.add), QString::fromUtf8(p.browse),
                QString::fromUtf8(p.print), QString::fromUtf8(p.verify), QString::fromUtf8(p.currency)});
}

inline void addUser(const QString &db, const QString &id, const QString &name, const QString &password, bool admin,
                    bool active = true)
{
    runSql(db, "INSERT INTO SYS_USER_TABLE (USE_ID, USE_NAME, USE_PASSWORD, SYS_USER, STOP_RIGHT) VALUES (?, ?, ?, ?, ?)",
           {id, name, PasswordHash::hash(password), admin ? QStringLiteral("是") : QStringLiteral("否"),
            active ? QStringLiteral("有效") : QStringLiteral("停用")});
}

// A rights row of one user in one program, browse right as given, the rest "否".
// The user row is made (without a usable password) when missing.
inline void grant(const QString &db, const QString &userId, int compose, int program, bool browse = true)
{
    if (GetSQLValueStr(db, "SELECT COUNT(*) FROM SYS_USER_TABLE WHERE USE_ID = ?", {userId}) == "0")
        runSql(db, "INSERT INTO SYS_USER_TABLE (USE_ID, USE_NAME, USE_PASSWORD) VALUES (?, ?, '-')", {userId, userId});
    runSql(db, "INSERT INTO SYS_RIGHT_TABLE (USE_ID, COMPOSE_ID, PROGRAM_ID, BROWSE_RIGHT) VALUES (?, ?, ?, ?)",
           {userId, compose, program, browse ? QStringLiteral("是") : QStringLiteral("否")});
}

// Types text as key presses (keyClicks takes Latin-1 only).
inline void typeText(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

inline int countRows(const QString &db, const QString &sql, const QVariantList &params = {})
{
    return int(GetSQLValueFloat(db, sql, params).toLongLong());
}

} // namespace velmora::test
