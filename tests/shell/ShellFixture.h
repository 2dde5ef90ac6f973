#pragma once
// Shell test fixture: the program's real schema on a scratch database, users,
// rights and typing helpers.
#include "Database.h"
#include "KQFun.h"
#include "PasswordHash.h"
#include "SchemaUnit.h"

#include <QApplication>
#include <QDate>
#include <QKeyEvent>
#include <QStringList>
#include <QTest>

namespace velmora::test {

// The program's whole schema with its seed rows, as the first start creates it.
inline void createShellTables(const QString &db)
{
    for (const QString &sql : schema::creationStatements(DbRegistry::dialect(db)))
        runSql(db, sql);
    for (const QString &sql : schema::everyStartStatements(DbRegistry::dialect(db)))
        ExecSQL(db, sql);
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
