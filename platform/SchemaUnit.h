#pragma once
// The database's schema, written once as data: every table with its columns,
// keys and constraint names, the secondary indexes, the seed rows, and the fixed
// order in which the creation runs them. Both backends render the same data into
// their SQL; only the type words go through the dialect.
#include "Dialect.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace velmora::schema {

struct ColumnDef {
    const char *name;
    const char *type;          // as the schema writes it: VARCHAR(16), CHAR(2), NUMERIC(20,2), INTEGER, INT, DATETIME, IMAGE
    bool notNull;
    const char *defaultValue;  // text default, or nullptr
};

struct ForeignKeyDef {
    const char *name;
    std::vector<const char *> columns;
    const char *refTable;
    std::vector<const char *> refColumns;
};

struct TableDef {
    const char *name;
    const char *pkName;
    std::vector<const char *> pkColumns;
    std::vector<ColumnDef> columns;
    std::vector<ForeignKeyDef> foreignKeys;
};

struct IndexDef {
    const char *name;
    const char *table;
    std::vector<const char *> columns;
};

struct SeedRowDef {
    const char *table;
    std::vector<const char *> columns;
    const char *values;        // SQL literals, in column order
};

enum class StatementKind { Table, Index, SeedRow };

struct StatementDef {
    int batch;                 // 1 or 2
    StatementKind kind;
    const char *name;          // table or index name; the table for a seed row
    int seedIndex;             // which seed row of that table (0-based)
};

// The 119 tables, in creation order.
const std::vector<TableDef> &tables();
const TableDef *findTable(const QString &name);
// The 7 secondary indexes.
const std::vector<IndexDef> &indexes();
const IndexDef *findIndex(const QString &name);
// The 34 seed rows, grouped by table in insertion order.
const std::vector<SeedRowDef> &seedRows();
// The 160 creation statements: 54 in the first batch, then 106.
const std::vector<StatementDef> &creationOrder();

// The template store of the reminder windows' printouts. No creation statement
// makes it; the statements of every start do, when it is missing.
const TableDef &printRoomAwakeTable();

// SQL of one piece of the schema for the given backend.
QString createTableSql(const TableDef &table, const Dialect &dialect, bool ifNotExists = false);
QString createIndexSql(const IndexDef &index);
QString insertSql(const SeedRowDef &row);
QString statementSql(const StatementDef &statement, const Dialect &dialect);

// The creation statements in their fixed order.
QStringList creationStatements(const Dialect &dialect);

// What the main window runs at each start, each through the statement routine
// that swallows errors: the creation statements of three tables that later
// builds added, and the reminder template store, made only when missing.
QStringList everyStartStatements(const Dialect &dialect);

} // namespace velmora::schema
