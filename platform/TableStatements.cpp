/*
 * Builds insert, update and delete statements from the schema's table definitions, and writes
 * single rows with them. Column names given by callers are looked up without regard to case and
 * replaced by the schema's spelling, which the later steps compare and bind by. The update and
 * delete carry a condition on the key and on the written columns as they were read, so a row
 * changed in the meantime is not matched. The statements are either handed to an UpdateSql or run
 * at once for one row, where a count other than one is an error.
 */
#include "TableStatements.h"

#include "DbError.h"
#include "Field.h"
#include "SqlQuery.h"

#include <QRegularExpression>

namespace velmora {
namespace schema {

// Returns a pointer into the table's own column list, so it is valid only as long as that list;
// null means there is no such column.
const ColumnDef *findColumn(const TableDef &table, const QString &column)
{
    for (const ColumnDef &c : table.columns)
        if (column.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// VARCHAR(40) gives 40 and CHAR(8) gives 8. The pattern is anchored at both ends, so NUMERIC(12,2)
// or INTEGER gives 0, which means no width.
int columnByteWidth(const ColumnDef &column)
{
    static const QRegularExpression re(QStringLiteral("^(?:VAR)?CHAR\\((\\d+)\\)$"), QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(QLatin1String(column.type));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// An unknown table or column gives 0 as well, so the result does not tell a missing column from
// one without a width.
int columnByteWidth(const QString &table, const QString &column)
{
    const TableDef *t = findTable(table);
    const ColumnDef *c = t ? findColumn(*t, column) : nullptr;
    return c ? columnByteWidth(*c) : 0;
}

AuditColumns auditColumns(const TableDef &table)
{
    // The flags fill AuditColumns by position, so their order here must match its members.
    return {findColumn(table, QStringLiteral("CREATE_NAME")) != nullptr,
            findColumn(table, QStringLiteral("CREATE_DATE")) != nullptr,
            findColumn(table, QStringLiteral("EDIT_NAME")) != nullptr,
            findColumn(table, QStringLiteral("EDIT_DATE")) != nullptr};
}

// Looks for a table whose only column besides the audit ones is its single key column. A table
// with the key NAME plus CREATE_NAME and EDIT_DATE yields NAME; one more column, such as SORT,
// makes it null.
const ColumnDef *valueListColumn(const TableDef &table)
{
    if (table.pkColumns.size() != 1)
        return nullptr;
    static const QStringList audit{QStringLiteral("CREATE_NAME"), QStringLiteral("CREATE_DATE"),
                                   QStringLiteral("EDIT_NAME"), QStringLiteral("EDIT_DATE")};
    const ColumnDef *value = nullptr;
    for (const ColumnDef &c : table.columns) {
        if (audit.contains(QLatin1String(c.name), Qt::CaseInsensitive))
            continue;
        if (value)
            return nullptr; // a second column of its own: not a value list
        value = &c;
    }
    // Also catches a table that has only audit columns, where no value was found.
    if (!value || QLatin1String(value->name).compare(QLatin1String(table.pkColumns.front()), Qt::CaseInsensitive) != 0)
        return nullptr;
    return value;
}

std::vector<const TableDef *> valueListTables()
{
    std::vector<const TableDef *> out;
    for (const TableDef &t : tables())
        if (valueListColumn(t))
            out.push_back(&t);
    return out;
}

} // namespace schema

namespace {

// The key terms, then for each written column outside the key the test that it
// still holds its value as read. Only the key terms use "=": the key-based write
// path takes its key condition from the "=" pairs of the modify statement.
QString rowCondition(const schema::TableDef &t, const QStringList &written, const Dialect &dialect)
{
    QStringList terms;
    QStringList key;
    for (const char *k : t.pkColumns) {
        key << QLatin1String(k);
        terms << QStringLiteral("%1 = :OLD_%1").arg(QLatin1String(k));
    }
    for (const QString &c : written) {
        // The key already has its "=" term, and a second test of the same column would add
        // nothing.
        if (key.contains(c))
            continue;
        int size = 0, precision = 0, scale = 0;
        // The column is found without a null test because the written names were taken from this
        // table's definition. The declared type and scale tell the dialect how to compare the
        // value.
        const FieldType type = fieldTypeFromDeclared(QLatin1String(schema::findColumn(t, c)->type), &size, &precision, &scale);
        terms << dialect.sameStoredValue(c, QStringLiteral(":OLD_") + c, type, scale);
    }
    return terms.join(QStringLiteral(" AND "));
}

} // namespace

// For a table T with the key ID and the column NAME requested, the insert writes ID and NAME, the
// update sets NAME alone, and both update and delete test ID and the old NAME. An unknown table or
// column throws DatasetError before any statement is built.
DerivedStatements deriveStatements(const QString &table, const QStringList &columns, const Dialect &dialect)
{
    const schema::TableDef *t = schema::findTable(table);
    if (!t)
        throw DatasetError(QStringLiteral("表 %1 不在数据库结构中").arg(table));
    QStringList written;
    // An empty list stands for every column of the table.
    if (columns.isEmpty()) {
        for (const schema::ColumnDef &c : t->columns)
            written << QLatin1String(c.name);
    } else {
        for (const QString &name : columns) {
            const schema::ColumnDef *c = schema::findColumn(*t, name);
            if (!c)
                throw DatasetError(QStringLiteral("表 %1 没有字段 %2").arg(table, name));
            written << QLatin1String(c->name);
        }
    }
    QStringList inserted = written;
    // An insert needs the key even when it was not requested. Walking the key backwards while
    // prepending keeps its order: the key A, B before C gives A, B, C.
    for (auto it = t->pkColumns.rbegin(); it != t->pkColumns.rend(); ++it)
        if (!inserted.contains(QLatin1String(*it)))
            inserted.prepend(QLatin1String(*it));

    const QString name = QLatin1String(t->name);
    const QString where = rowCondition(*t, written, dialect);
    DerivedStatements s;
    QStringList marks, sets;
    for (const QString &c : inserted)
        marks << QLatin1Char(':') + c;
    for (const QString &c : written)
        sets << QStringLiteral("%1 = :%1").arg(c);
    // The texts go in through one arg() call, which does not search inserted text for further
    // markers.
    s.insertSql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(name, inserted.join(QStringLiteral(", ")),
                                                                     marks.join(QStringLiteral(", ")));
    s.modifySql = QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(name, sets.join(QStringLiteral(", ")), where);
    s.deleteSql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(name, where);
    return s;
}

DerivedStatements deriveStatements(const QString &table, const QStringList &columns)
{
    // Without a dialect of its own, the caller gets the SQL of the main database.
    return deriveStatements(table, columns, DbRegistry::dialect(QString::fromLatin1(kMainDatabaseName)));
}

namespace {

// The columns of `row` as the schema spells them, with their values.
QVariantMap bySchemaName(const schema::TableDef &t, const QString &table, const QVariantMap &row)
{
    QVariantMap out;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        const schema::ColumnDef *c = schema::findColumn(t, it.key());
        if (!c)
            throw DatasetError(QStringLiteral("表 %1 没有字段 %2").arg(table, it.key()));
        // Two spellings of one column fall together here, and the one later in the map's order
        // stays.
        out.insert(QLatin1String(c->name), it.value());
    }
    return out;
}

// Runs a derived statement, :NAME bound from `values` and :OLD_NAME from `asRead`.
int runDerived(const QString &db, const QString &sql, const QVariantMap &asRead, const QVariantMap &values)
{
    QStringList names;
    const QString stmt = SqlQuery::parseParams(sql, &names);
    QVariantList params;
    // Values are bound by position, so they follow the order of the names: OLD_ID takes "ID" from
    // the row as read, and ID takes it from the new values.
    for (const QString &n : std::as_const(names))
        params << (n.startsWith(QLatin1String("OLD_")) ? asRead.value(n.mid(4)) : values.value(n));
    return runSql(db, stmt, params).numRowsAffected();
}

} // namespace

// An empty asRead means insert, an empty values means delete, and both filled means modify. For a
// modify or delete, asRead must hold the key columns, and for a modify also each column in values,
// because the condition binds them from it.
void writeRowAsRead(const QString &db, const QString &table, const QVariantMap &asRead, const QVariantMap &values)
{
    const schema::TableDef *t = schema::findTable(table);
    if (!t)
        throw DatasetError(QStringLiteral("表 %1 不在数据库结构中").arg(table));
    const QVariantMap old = bySchemaName(*t, table, asRead);
    const QVariantMap now = bySchemaName(*t, table, values);
    const Dialect &dialect = DbRegistry::dialect(db);
    if (old.isEmpty()) {
        const QString sql = deriveStatements(table, now.keys(), dialect).insertSql;
        try {
            // A failed insert leaves a transaction of the caller's usable for the test below.
            inSavepoint(db, QStringLiteral("VELMORA_ROW_AS_READ"), [&] { runDerived(db, sql, {}, now); });
        } catch (const DbError &) {
            // Finds out why the insert failed by counting rows with the new key. If one exists,
            // the failure is reported as a change by another; otherwise the original error goes on
            // unchanged.
            QStringList key;
            QVariantList keyValues;
            for (const char *k : t->pkColumns) {
                key << QLatin1String(k) + QStringLiteral(" = ?");
                keyValues << now.value(QLatin1String(k));
            }
            QSqlQuery q = runSql(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(QLatin1String(t->name),
                                                                                          key.join(QStringLiteral(" AND "))),
                                 keyValues);
            if (q.next() && q.value(0).toInt() > 0)
                throw changedByOtherError(sql, 0); // another workstation stored the row since it was read
            throw;
        }
        return;
    }
    // A delete tests the columns that were read, while a modify writes and tests only those in
    // values.
    const DerivedStatements s = deriveStatements(table, now.isEmpty() ? old.keys() : now.keys(), dialect);
    const QString &sql = now.isEmpty() ? s.deleteSql : s.modifySql;
    const int n = runDerived(db, sql, old, now);
    // Zero means that the row is gone or no longer holds the values read.
    if (n != 1)
        throw changedByOtherError(sql, n);
}

void deriveUpdateSql(UpdateSql &update, const QString &table, const QStringList &columns, const QString &databaseName)
{
    const Dialect &dialect = DbRegistry::dialect(databaseName);
    const DerivedStatements s = deriveStatements(table, columns, dialect);
    // Table, columns and backend go along with each text so that the statement can be derived
    // again for the other backend. The column list is passed as given, so an empty one still means
    // all columns then.
    update.setDerivedSql(UpdateKind::Insert, s.insertSql, table, columns, dialect.backend());
    update.setDerivedSql(UpdateKind::Modify, s.modifySql, table, columns, dialect.backend());
    update.setDerivedSql(UpdateKind::Delete, s.deleteSql, table, columns, dialect.backend());
}

// Replaces the modify statement alone; the insert and delete statements in the object stay as they
// were.
void deriveModifySql(UpdateSql &update, const QString &table, const QStringList &columns, const QString &databaseName)
{
    const Dialect &dialect = DbRegistry::dialect(databaseName);
    update.setDerivedSql(UpdateKind::Modify, deriveStatements(table, columns, dialect).modifySql, table, columns,
                         dialect.backend());
}

} // namespace velmora
