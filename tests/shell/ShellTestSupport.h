/*
 * Reads tables, columns, secondary indexes and primary keys back from the database's own
 * catalogue, and prepares the state for a program start. The catalogue functions bring SQLite and
 * PostgreSQL answers into one upper-case form, so that a test can hold both against the same
 * expected lists. For a start, startTarget gives server and login, prepareStart clears what an
 * earlier test left and stores the settings, and the target helpers then look at or drop the
 * resulting database. prepareStart changes process-wide state (main connection, clock, host
 * lookup, database name, settings file), so it has to run before the start under test.
 */
#pragma once
// Start-up and catalogue helpers shared by the shell tests.
#include "DataWindowFixture.h"
#include "TestSupport.h"
#include "DMUnit.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "SetServerLinkFormUnit.h"
#include "Settings.h"
#include "ShowFormUnit.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlQuery>
#include <QUuid>

namespace velmora::test {

// A column as the database's own catalogue describes it.
struct CatalogueColumn {
    QString name;      // upper case
    QString type;      // upper case type word as the backend stores it
    bool notNull = false;
    // Empty when the column has no default and also when the default is the empty string, so the
    // two look the same here.
    QString defaultValue;
};

// Returns the text between the first pair of single quotes. PostgreSQL reports a text default with
// a cast, as in '否'::character varying, and SQLite reports '否'; both give 否. A default without
// quotes, such as 0, comes back as it is.
inline QString unquotedDefault(const QString &raw)
{
    static const QRegularExpression re(QStringLiteral("'([^']*)'"));
    const auto m = re.match(raw);
    return m.hasMatch() ? m.captured(1) : raw;
}

// Columns in the order of the table definition. A table the catalogue does not know gives an empty
// list, not an error.
inline QList<CatalogueColumn> catalogueColumns(const QString &db, const QString &table)
{
    QList<CatalogueColumn> out;
    if (DbRegistry::dialect(db).backend() == Backend::SQLite) {
        QSqlQuery q = runSql(db, QStringLiteral("SELECT name, type, \"notnull\", dflt_value FROM pragma_table_info(?)"), {table});
        while (q.next())
            out.append({q.value(0).toString().toUpper(), q.value(1).toString().toUpper(), q.value(2).toInt() != 0,
                        q.value(3).isNull() ? QString() : unquotedDefault(q.value(3).toString())});
        return out;
    }
    // PostgreSQL folds unquoted names to lower case, hence LOWER(?) for a name passed in upper
    // case.
    QSqlQuery q = runSql(db, QStringLiteral(
        "SELECT column_name, data_type, character_maximum_length, numeric_precision, numeric_scale, is_nullable, "
        "column_default, datetime_precision FROM information_schema.columns WHERE table_schema = current_schema() "
        "AND table_name = LOWER(?) ORDER BY ordinal_position"), {table});
    while (q.next()) {
        const QString dt = q.value(1).toString();
        // The catalogue keeps type word, length and scale in separate columns. They are joined
        // again to the declared form: numeric with 12 and 2 becomes NUMERIC(12,2).
        QString type;
        if (dt == QLatin1String("character varying"))
            type = QStringLiteral("VARCHAR(%1)").arg(q.value(2).toInt());
        else if (dt == QLatin1String("numeric"))
            type = QStringLiteral("NUMERIC(%1,%2)").arg(q.value(3).toInt()).arg(q.value(4).toInt());
        else if (dt == QLatin1String("integer"))
            type = QStringLiteral("INTEGER");
        else if (dt == QLatin1String("timestamp without time zone"))
            type = QStringLiteral("TIMESTAMP(%1)").arg(q.value(7).toInt());
        else if (dt == QLatin1String("bytea"))
            type = QStringLiteral("BYTEA");
        else
            type = dt.toUpper();
        out.append({q.value(0).toString().toUpper(), type, q.value(5).toString() == QLatin1String("NO"),
                    q.value(6).isNull() ? QString() : unquotedDefault(q.value(6).toString())});
    }
    return out;
}

inline QStringList catalogueTables(const QString &db)
{
    const bool lite = DbRegistry::dialect(db).backend() == Backend::SQLite;
    // The name filter drops SQLite's internal tables such as sqlite_sequence; BASE TABLE leaves
    // out views.
    QSqlQuery q = runSql(db, lite ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")
                                  : QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = "
                                                   "current_schema() AND table_type = 'BASE TABLE'"));
    QStringList out;
    while (q.next())
        out << q.value(0).toString().toUpper();
    // Sorted here, after the change to upper case, so that the order does not depend on the
    // backend.
    out.sort();
    return out;
}

// Secondary indexes (not those behind primary keys): name -> table.
inline QStringList catalogueIndexes(const QString &db)
{
    const bool lite = DbRegistry::dialect(db).backend() == Backend::SQLite;
    // SQLite stores no SQL text for the indexes it creates itself for key constraints, so the null
    // test drops them. PostgreSQL marks the index behind a primary key with indisprimary.
    QSqlQuery q = runSql(db, lite ? QStringLiteral("SELECT name, tbl_name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL")
                                  : QStringLiteral("SELECT ci.relname, ct.relname FROM pg_index i JOIN pg_class ci ON ci.oid = i.indexrelid "
                                                   "JOIN pg_class ct ON ct.oid = i.indrelid JOIN pg_namespace n ON n.oid = ct.relnamespace "
                                                   "WHERE n.nspname = current_schema() AND NOT i.indisprimary"));
    QStringList out;
    while (q.next())
        out << q.value(0).toString().toUpper() + QLatin1Char(' ') + q.value(1).toString().toUpper();
    out.sort();
    return out;
}

// Primary key of a table: constraint name and columns in key order.
inline QStringList cataloguePrimaryKey(const QString &db, const QString &table)
{
    QStringList out;
    if (DbRegistry::dialect(db).backend() == Backend::SQLite) {
        const QString sql = GetSQLValueStr(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"), {table});
        static const QRegularExpression re(QStringLiteral("CONSTRAINT (\\w+) PRIMARY KEY"));
        // Without a named constraint the match fails and an empty string is added, so the first
        // entry is still the name's place.
        out << re.match(sql).captured(1).toUpper();
        // pk is 0 for a column outside the key, otherwise its position in the key counted from 1.
        QSqlQuery q = runSql(db, QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk"), {table});
        while (q.next())
            out << q.value(0).toString().toUpper();
        return out;
    }
    QSqlQuery q = runSql(db, QStringLiteral(
        "SELECT tc.constraint_name, kcu.column_name FROM information_schema.table_constraints tc "
        "JOIN information_schema.key_column_usage kcu ON kcu.constraint_name = tc.constraint_name "
        "AND kcu.table_schema = tc.table_schema WHERE tc.table_schema = current_schema() AND tc.table_name = LOWER(?) "
        "AND tc.constraint_type = 'PRIMARY KEY' ORDER BY kcu.ordinal_position"), {table});
    while (q.next()) {
        // Each row repeats the constraint name; it is taken from the first row only, before the
        // columns.
        if (out.isEmpty())
            out << q.value(0).toString().toUpper();
        out << q.value(1).toString().toUpper();
    }
    return out;
}

inline int rowCount(const QString &db, const QString &table)
{
    // A table name cannot be bound as a parameter, so it is joined into the statement.
    return GetSQLValueStr(db, QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

// The server name, user and password of a start on the given backend.
struct StartTarget {
    QString server;
    QString user;
    QString password;
};

inline StartTarget startTarget(Backend b)
{
    if (b == Backend::SQLite)
        return {kLocalServerName, QStringLiteral("user"), QString()};
    const ConnectionParams pg = ConnectionParams::fromPgConnString(qEnvironmentVariable("VELMORA_TEST_PG"));
    // Host and port go into one server name: host db1 with port 5433 gives db1:5433.
    return {QStringLiteral("%1:%2").arg(pg.host).arg(pg.port), pg.user, pg.password};
}

// Fresh program state for one start: the settings name the target, the database
// name is new and unused, and no prompt, dialog script or clock is left over.
inline void prepareStart(const StartTarget &t, bool storeSettings = true)
{
    // Closed first, so that a connection to the previous test's database cannot serve the new
    // start.
    DbRegistry::close(QString::fromLatin1(kMainDatabaseName));
    startWindowTest();
    // Empty functions take out a clock or host lookup that an earlier test installed.
    setWorkstationClock({});
    setHostLookup({});
    TShowForm::setMinimumShowTime(1);
    // The process id keeps test programs running side by side apart, and the ten hex digits keep
    // the starts within one program apart.
    setBusinessDatabaseName(QStringLiteral("vt_%1_%2").arg(QCoreApplication::applicationPid())
                                .arg(QUuid::createUuid().toString(QUuid::Id128).left(10)));
    // The whole file goes before anything is written. With storeSettings false the start therefore
    // finds no stored settings at all.
    QFile::remove(Settings::open()->fileName());
    if (storeSettings) {
        Settings::writeString(kServerNameValue, t.server);
        Settings::writeProtected(kDBUserValue, t.user);
        Settings::writeProtected(kDBPasswordValue, t.password);
    }
}

inline ConnectionParams targetDatabase(const StartTarget &t) { return databaseParams(t.server, t.user, t.password); }

// A DbError counts as "no", so a server that cannot be reached also gives false.
inline bool targetDatabaseExists(const StartTarget &t)
{
    try {
        return DatabaseAdmin::exists(targetDatabase(t));
    } catch (const DbError &) {
        return false;
    }
}

// The program's connection is closed first because PostgreSQL refuses to drop a database in use.
// The error is swallowed so that cleaning up also works after a start that never created the
// database.
inline void dropTargetDatabase(const StartTarget &t)
{
    DbRegistry::close(QString::fromLatin1(kMainDatabaseName));
    try {
        DatabaseAdmin::drop(targetDatabase(t));
    } catch (const DbError &) {
    }
}

} // namespace velmora::test
