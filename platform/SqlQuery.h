#pragma once
#include "DataSource.h"
#include "Dialect.h"

#include <QPointer>
#include <functional>
#include <map>
#include <optional>
#include <vector>

struct pg_result;

namespace velmora {

class SqlQuery;

// The insert, modify and delete statements of a query. Parameters :FIELD take the
// row's current value and :OLD_FIELD its value as read. A statement that changes
// other than exactly one row is an update failure (DbError kind ChangedByOther):
// that is how a row another workstation changed or deleted first is refused (the
// statements derived from the schema test every written column, TableStatements.h).
// A modify whose written fields all still hold their values as read runs nothing.
class UpdateSql : public QObject {
    Q_OBJECT
public:
    explicit UpdateSql(QObject *parent = nullptr) : QObject(parent) {}
    QStringList insertSql() const { return m_sql[int(UpdateKind::Insert)]; }
    QStringList modifySql() const { return m_sql[int(UpdateKind::Modify)]; }
    QStringList deleteSql() const { return m_sql[int(UpdateKind::Delete)]; }
    void setInsertSql(const QStringList &lines) { setSql(UpdateKind::Insert, lines); }
    void setModifySql(const QStringList &lines) { setSql(UpdateKind::Modify, lines); }
    void setDeleteSql(const QStringList &lines) { setSql(UpdateKind::Delete, lines); }
    QStringList sql(UpdateKind k) const { return m_sql[int(k)]; }
    void setSql(UpdateKind k, const QStringList &lines)
    {
        m_sql[int(k)] = lines;
        m_derived[int(k)] = {};
        m_changedOnlyParsed.clear();
        m_lastChanged = {};
    }
    // With this on, a modify statement derived from the schema writes, at each row, only
    // the columns whose values changed, and tests those (with the key) unchanged: a run
    // that changes a few columns of many rows neither rewrites nor tests the others, and
    // still never overwrites what another workstation saved. Statements set as lines
    // are run as they are.
    bool modifyChangedOnly() const { return m_changedOnly; }
    void setModifyChangedOnly(bool on) { m_changedOnly = on; }
    // The statement of `kind` as derived from the schema for `table` and `columns`
    // (TableStatements.h) in the SQL of `backend`: run on a connection of the other
    // backend, it is derived again in that one's SQL.
    void setDerivedSql(UpdateKind kind, const QString &statement, const QString &table, const QStringList &columns,
                       Backend backend);

    // Runs the statement of `kind` for the dataset's record being applied (or its
    // current record) on `databaseName`. Throws DbError.
    void apply(Dataset &dataset, const QString &databaseName, UpdateKind kind) const;

    // The fields of `dataset` that a statement's parameters write: those it names
    // other than through :OLD_, each once, in order of appearance.
    static QList<Field *> writtenFields(const Dataset &dataset, const QStringList &sql);
    // The same for this object's statement of `kind`, from its names as parsed once.
    QList<Field *> writtenFields(const Dataset &dataset, UpdateKind kind) const;
    // True when one of `fields` holds another value than it was read with (nulls equal).
    static bool anyChanged(const QList<Field *> &fields);

private:
    // A statement's text as the database takes it and its parameter names, parsed
    // once for the lines it was parsed from.
    // A parameter: the field it names and whether it asks for that field's value as read
    // (:OLD_FIELD; a dataset without FIELD binds a field named OLD_FIELD as it is).
    struct Param {
        QString name;  // as written, upper case
        QString field; // the field of an :OLD_ parameter, else the name
        bool old = false;
        int first = 0; // the first parameter of the same field (this one's index when it is)
    };
    struct Parsed {
        QStringList lines;
        QString stmt;
        QStringList names;
        std::vector<Param> params;
        size_t stmtHash = 0; // qHash of stmt
        bool empty = true;
        // The parameters resolved against the dataset last applied, kept while its fields stay.
        struct Resolved {
            const Dataset *dataset = nullptr;
            quint64 fieldsSerial = 0;
            std::vector<Field *> fields;
            std::vector<bool> asRead;
            QList<Field *> written;
        };
        mutable Resolved resolved;
        const Resolved &resolve(const Dataset &dataset) const;
    };
    const Parsed &parsed(UpdateKind kind) const;
    static void parseInto(Parsed &p, const QStringList &lines);
    // The derived modify statement writing only `columns`, in the SQL of `backend`.
    const Parsed &changedOnlyParsed(const QStringList &columns, Backend backend) const;
    void matchBackend(UpdateKind kind, Backend backend) const;
    static std::vector<Param> paramsOf(const QStringList &names);
    // Each parameter's field in `dataset` (null where there is none) and whether it binds
    // the value as read; `written` gets the fields written, each once, in order.
    static void resolveParams(const Dataset &dataset, const std::vector<Param> &params, std::vector<Field *> &fields,
                              std::vector<bool> &asRead, QList<Field *> &written);

    struct Derivation {
        QString table;
        QStringList columns;
        std::optional<Backend> backend; // none: lines set as they are
    };
    mutable QStringList m_sql[3];
    mutable Derivation m_derived[3];
    mutable Parsed m_parsed[3];
    bool m_changedOnly = false;
    mutable std::map<std::pair<Backend, QStringList>, Parsed> m_changedOnlyParsed;
    // The changed fields of the row applied last and their statement.
    struct LastChanged {
        const Parsed *parsed = nullptr;
        const Dataset *dataset = nullptr;
        quint64 fieldsSerial = 0;
        Backend backend = Backend::SQLite;
        QList<Field *> fields;
    };
    mutable LastChanged m_lastChanged;
};

// While one lives, the saves through `update` (may be null) write and test only the
// columns each row changes (UpdateSql::setModifyChangedOnly).
class ChangedColumnsScope {
public:
    explicit ChangedColumnsScope(UpdateSql *update);
    ~ChangedColumnsScope();
    ChangedColumnsScope(const ChangedColumnsScope &) = delete;
    ChangedColumnsScope &operator=(const ChangedColumnsScope &) = delete;

private:
    UpdateSql *m_update;
    bool m_was = false;
};

// While one lives, the update statements run on `databaseName` are prepared once
// and then run again with new values: for a run that writes many rows through
// the same statements.
class PreparedUpdatesScope {
public:
    explicit PreparedUpdatesScope(const QString &databaseName);
    ~PreparedUpdatesScope();
    PreparedUpdatesScope(const PreparedUpdatesScope &) = delete;
    PreparedUpdatesScope &operator=(const PreparedUpdatesScope &) = delete;

private:
    QString m_db;
};

// A dataset read by a statement. The statement's named parameters (:NAME) are
// bound by name; with a master data source, a parameter without a value of its own
// takes the master's field of the same name, and the query opens again whenever
// the master moves to another row.
class SqlQuery : public Dataset {
    Q_OBJECT
public:
    explicit SqlQuery(QObject *parent = nullptr);
    ~SqlQuery() override;

    // SQL text as lines; setting it closes the query.
    QStringList sql() const { return m_sql; }
    void setSql(const QStringList &lines);
    void setSqlText(const QString &text) { setSql(text.split(QLatin1Char('\n'))); }
    QString sqlText() const { return m_sql.join(QLatin1Char('\n')); }

    QString databaseName() const { return m_dbName; }
    void setDatabaseName(const QString &name) { m_dbName = name; }

    // Named parameters; parsing off sends the text as it stands (colons and all).
    bool paramCheck() const { return m_paramCheck; }
    void setParamCheck(bool on);
    QStringList paramNames() const { return m_paramNames; } // upper case, in order of first appearance
    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const;
    bool hasParam(const QString &name) const;
    void clearParams() { m_params.clear(); }
    // With parameter parsing off: values bound in order to the statement's '?' marks.
    void setBindValues(const QVariantList &values) { m_positional = values; }
    QVariantList bindValues() const { return m_positional; }

    DataSource *masterSource() const { return m_master; }
    void setMasterSource(DataSource *master);

    UpdateSql *updateObject() const { return m_update; }
    void setUpdateObject(UpdateSql *u) { m_update = u; }
    bool requestLive() const { return m_requestLive; }
    void setRequestLive(bool on) { m_requestLive = on; }

    // Statements that belong with each row this query writes: Before and After run
    // in the row's transaction around its own statement (a throw undoes the row
    // and leaves it as it was being edited); Finished runs once the writing went through.
    struct ApplyHooks {
        std::function<void(UpdateKind)> Before;
        std::function<void(UpdateKind)> After;
        std::function<void()> Finished;
    };
    void setApplyHooks(ApplyHooks hooks) { m_hooks = std::move(hooks); }

    // Runs a statement that returns no rows; returns the rows it changed.
    int execSql();
    int rowsAffected() const { return m_rowsAffected; }

    // Splits text into statement text with '?' in place of each :NAME and the names in order.
    static QString parseParams(const QString &sql, QStringList *namesInOrder);

private:
    static QString parseParamsOnce(const QString &sql, QStringList *namesInOrder);

public:

protected:
    void doOpen() override;
    void applyRow(UpdateKind kind) override;
    bool canWrite() const override { return m_update != nullptr; }
    void startApply() override;
    void finishApply(bool ok) override;

private:
    QVariantList boundValues(const QStringList &names) const;
    void openSqlite(const QString &sql, const QVariantList &values);
    void openPostgres(const QString &sql, const QVariantList &values);
    void readPostgresRows(const QString &sql, pg_result *first, const std::function<pg_result *()> &nextChunk);
    void openGeneric(const QString &sql, const QVariantList &values);
    void masterMoved();

    QStringList m_sql;
    QString m_dbName;
    bool m_paramCheck = true;
    QStringList m_paramNames;
    QHash<QString, QVariant> m_params;
    QVariantList m_positional;
    QPointer<DataSource> m_master;
    QMetaObject::Connection m_masterConn;
    QMetaObject::Connection m_masterStateConn;
    QPointer<UpdateSql> m_update;
    bool m_requestLive = false;
    int m_rowsAffected = 0;
    bool m_ownTransaction = false;
    ApplyHooks m_hooks;
    QVariantList m_lastValues;
};

} // namespace velmora
