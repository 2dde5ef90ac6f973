#pragma once
// The query of every data form: a cached-updates SQL query that applies the form's
// field descriptors and the user's stored grid layout, fills automatic values on
// append, stamps edits, runs required-field tests and database checks before a
// save, writes through the form's update statements or by key, deletes with the
// detail rows, and refuses edits, deletes and new detail rows by record status.
//
// The record operations end a refusal with velmora::AbortError (the silent stop:
// the user has been told, the caller's handler ends without a further message).
// The query's own rule of each event always runs first; the form's handler, set
// with setHandler()/setUpdateErrorHandler() at any time, runs after it.
#include "FieldsData.h"
#include "KQGlobalUnit.h"
#include "GridLayoutStore.h"

#include "DataSource.h"
#include "SqlQuery.h"
#include "TableStatements.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace velmora {

class TKQDBGrid;
class TKQNDBGrid;

class TKQQuery;
// A query of a window that reads: named, on the main database, in the program's
// dialect, with its statement.
TKQQuery *MakeReadQuery(QObject *owner, const QString &name, const QString &sql);

class TKQQuery : public SqlQuery {
    Q_OBJECT
public:
    // A condition with its bound values (named parameters :KQ_KEYn).
    struct KeyCondition {
        QString text;
        QVariantList params;
        // For a stored record: true while its row still holds, in every column the
        // modify statement writes outside the key, the value the record was read
        // with (named parameters :KQ_OLDn). Empty for a new record.
        QString unchanged;
        QVariantList unchangedParams;
        bool isEmpty() const { return text.isEmpty(); }
    };
    // A statement with its bound values, in order of the '?' marks.
    struct Statement {
        QString text;
        QVariantList params;
        bool isEmpty() const { return text.isEmpty(); }
        bool operator==(const Statement &o) const { return text == o.text && params == o.params; }
    };

    explicit TKQQuery(QObject *owner = nullptr);
    ~TKQQuery() override;

    // ---- settings of the form
    QString tableName() const { return m_tableName; }
    // Outside loading a new name replaces the query text with a select of every column.
    void setTableName(const QString &name);
    bool Loading = false;          // while set, setTableName only stores the name

    QString ActiveControl;         // the form's control focused on append and edit
    TSqlType SqlType = urSql_Server;
    QColor ColorOnFocus;
    bool ActiveStatus = false;     // the status rules apply
    void setStatusEditValue(const QString &s) { m_statusEdit << s; }
    void setStatusEditEndValue(const QString &s) { m_statusEnd << s; }
    const QStringList &StatusEditValues() const { return m_statusEdit; }
    const QStringList &StatusEditEndValues() const { return m_statusEnd; }
    QPointer<TKQQuery> QyMaster;   // governs new rows and status locks of this query
    QPointer<TKQQuery> QyDetail;   // closed whenever this query opens
    QString KeyValue;              // key column shared with DetailTable
    QString DetailTable;           // rows deleted with a record
    QString DetailDError;          // subject of the detail delete failure message
    QPointer<TKQDBGrid> DBGride;
    QPointer<TKQNDBGrid> DBNGride;
    // The form's data source: its automatic colouring ("ActiveColor" property) is
    // paused during verification and switched on after each save and cancel.
    QPointer<DataSource> KQDS;
    QString StatusMsg;             // name of the master record in the status messages
    bool NotEdit = false;          // one-shot: the next EditRecord stamps nothing

    // ---- public state
    void SetFieldsData(const TFieldsDataArray &fields) { FieldsData = MakeFieldsData(fields); }
    void SetFieldsData(TFieldsDataRef fields) { FieldsData = std::move(fields); }
    void SetCheckData(const TCheckDataArray &checks) { CheckData = checks; }
    void SetInsertData(const TInsertDataArray &rules) { InsertData = rules; }
    void SetEditData(const TEditDataArray &stamps) { EditData = stamps; }
    // The audit columns of the query's table: an append stamps CREATE_NAME and
    // CREATE_DATE, an edit EDIT_NAME and EDIT_DATE (each where present) with the
    // stamp user and date; before the form's own values, so those win.
    schema::AuditColumns AuditStamps;
    // Names the query's table (of the schema): `update` gets its derived statements
    // (writing `columns`, or every column) and becomes the update object, and the
    // audit stamps of the table are switched on; `modifyColumns`, when given, are all an
    // edit writes (columns an edit must never overwrite are left out). Throws
    // DatasetError for an unknown table.
    void UseTable(const QString &table, UpdateSql *update, const QStringList &columns = {},
                  const QStringList &modifyColumns = {});
    TFieldsDataRef FieldsData;     // shared with the form's list grid
    TCheckDataArray CheckData;
    TInsertDataArray InsertData;
    TEditDataArray EditData;
    QString YearMonth;             // 'YYYYMM' of the server date (counters Y, M)
    QString Today;                 // 'YYYYMMDD' (counters D)
    QString VerifyName;
    QString VerifyDate;            // 'YYYY-MM-DD'
    bool Verifying = false;        // one-shot: no stamps, checks or own status rules
    bool LocalOnly = false;        // one-shot: the next save or delete reaches the result set only
    bool WriteThrough = false;     // saves and deletes by key instead of the update statements
    bool AppendIfMissing = false;  // one-shot: the key-based write appends a missing row
    bool AutoInsert = true;        // AppendRecord fills the automatic values
    bool SkipDeleteQuestion = false; // one-shot: the next DeleteRecord does not ask
    bool Saved = false;            // the last save or delete went through

    // ---- operations
    void OpenQuery();
    void CloseQuery();
    void AppendRecord();
    void EditRecord();
    void SaveRecord();
    void CancelRecord();
    void DeleteRecord();
    void VerifyRecord(const QString &status);

    bool GenerateInsertValues();
    bool GenerateInsertValue(int index, bool countersOnly);
    bool RegenerateInsertValue(const QString &fieldName);
    // The maximum statement of a counter rule (kinds C, Y, M, D) on this backend.
    Statement BuildCounterSQL(const TInsertData &rule) const;

    bool CheckFields();
    Statement BuildCheckSQL(int check, bool &changed) const;
    KeyCondition PrepareUpdateSQL();
    // The columns compared in the condition of a modify statement, in order.
    static std::optional<QStringList> keyColumnsOf(const QStringList &modifySql);
    bool WriteThroughRecord(const KeyCondition &key, bool editing);
    bool DeleteThroughSQL(const KeyCondition &key);
    bool DeleteDetailRows();
    void ClearCheckValues();

    // True when a record of `status` is locked under this query's status lists.
    bool IsStatusLocked(const QString &status) const;

    // The descriptor rules of opening, on any open dataset with at least two fields.
    static void ApplyFieldsData(Dataset &ds, const TFieldsDataArray &fields);
    // The stored-layout rules run before opening: stored positions (with SaveOrder),
    // stored widths in characters (under 2: hidden and its row deleted through
    // `deleteRow`, unless its footer counts or sums), and descriptors without a
    // stored row hidden. `ds` may be null or closed.
    static void ApplyStoredLayout(GridLayoutStore &layout, TFieldsDataArray &fields, Dataset *ds,
                                  const std::function<void(const QString &)> &deleteRow);

    QWidget *ownerForm() const;
    // The list grid of this query: named, bound to `source`, laid out by the
    // query's descriptors and kept as its grid (layout rules and footers reach it).
    TKQNDBGrid *MakeListGrid(QWidget *parent, DataSource *source, const QString &name);
    // While a record is being edited (or deleted): the text of every field when that
    // began. Made when asked for.
    const QStringList &fieldSnapshot() const;

protected:
    // The time of time-stamp ids on the server dialect.
    virtual QDateTime serverNow() const;

    void beforeInsert() override;
    void beforeEdit() override;
    void beforePost() override;
    void afterScroll() override;
    void updateError(const DbError &e, UpdateKind kind, UpdateAction &action) override;
    void applyRow(UpdateKind kind) override;
    void afterClose() override;

private:
    enum class WriteMode { KeyBased, UpdateStatements, PostOnly };
    WriteMode writeMode();
    // The columns of the modify statement's key condition, read again when its text changes.
    const std::optional<QStringList> &keyColumns();
    void refuse(const QString &message) const; // prompt, then the silent stop
    void editStatusRules();
    void appendStatusRules();
    void deleteStatusRules();
    void takeKeySnapshot();
    void takeFieldSnapshot();
    void lockGrids();
    void stampAudit(bool inserting);
    void setColouring(bool on);
    void refreshFooters(bool aroundControls);
    void focusStartingEditor();
    void colourStartingEditor();
    void focusFieldEditor(const QString &fieldName);
    void applyGridLayoutBeforeOpen();
    bool failRule(const QString &message, bool cancel);
    QString statusOf() const;
    // Whether the save of the current record takes its keys under the table's lock on
    // new rows: a new row with automatic ids, or uniqueness checks whose keys are new.
    bool claimsKeys();
    // Inside the write's transaction, under that lock: the time-stamp ids moved to free
    // values and the uniqueness checks run again, an automatic value found taken moved
    // on. The index of the check that refuses the save, else -1.
    int claimKeys();
    // Time-stamp ids (kind T) of the current row that another save has taken, with the
    // free value each moves to: the stamp, else the stamp with a counter in the column's
    // width. With `currentTaken` the current value is known to clash; with `readAgain`
    // the ids taken are read afresh, not from what this transaction read before.
    // With `onlyField` only the rule of that field.
    QHash<QString, QString> freeStampIds(bool currentTaken, bool readAgain, const QString &onlyField = {}) const;
    int m_idRetries = 0;
    bool m_claimFollows = false; // the save's own transaction checks the keys again
    // A new row written through the table's whole-row insert names only the columns it
    // has values for (the others are left to the table, which gives them NULL as the
    // whole row would): the insert of that column set, or null where the rule does not apply.
    UpdateSql *insertOfFilledColumns();
    struct FilledInsert {
        bool checked = false;
        QStringList wholeSql;                // the update object's insert it stands in for
        QString tableName;
        const schema::TableDef *table = nullptr;
        bool applies = false;                // that insert is the schema's whole-row insert
        QList<Field *> fields;               // the fields it was resolved for
        std::vector<Field *> columnFields;   // by table column; null where no data field is
        QHash<QByteArray, UpdateSql *> inserts; // by the columns named ('1' or '0' per column)
        QByteArray alwaysNamed;              // key, NOT NULL or defaulted columns: always named
        std::vector<size_t> optional;        // the columns named when their field holds a value
        std::unique_ptr<QObject> owner;      // owns the inserts
    };
    FilledInsert m_filledInsert;
    mutable QHash<QString, int> m_stampWidths; // by column of m_stampWidthsTable: the width of time-stamp ids
    mutable QString m_stampWidthsTable;

    QString m_tableName;
    QStringList m_statusEdit;
    QStringList m_statusEnd;
    std::unique_ptr<SqlQuery> m_inner;  // the key-based write path
    UpdateSql *m_innerUpdate = nullptr;
    // Every field's value when a delete began (an edit reads its values as it began from
    // the dataset); their texts are made when asked for.
    std::vector<QVariant> m_snapshotValues;
    bool m_snapshotOfEdit = false;
    mutable std::optional<QStringList> m_snapshot;
    // A field's value in the snapshot; none when there is no snapshot.
    std::optional<QVariant> snapshotValue(const Field *f) const;
    void takeEditSnapshot();
    QStringList m_keyColumnsSql;        // the modify statement m_keyColumns were read from
    std::optional<QStringList> m_keyColumns; // the columns of its condition; none without one
    // What the key condition and unchanged-value texts were built for, and the texts.
    struct ConditionShape {
        struct Term {
            QString name;
            FieldType type = FieldType::String;
            int scale = 0;
            bool operator==(const Term &) const = default;
        };
        Backend backend = Backend::SQLite;
        QStringList modifySql;
        std::vector<Term> fields; // the key fields, then those tested unchanged
        bool operator==(const ConditionShape &) const = default;
    };
    std::optional<ConditionShape> m_conditionShape;
    QString m_keyText;
    QString m_unchangedText;
    bool m_busy = false;
    bool m_postGuard = false;           // the form's before-post handler already ran
    Statement m_lastConfirmed;
    QString m_detailKey;
    QPointer<QObject> m_owner;
};

// While one lives, the saves of a long run on `query` leave its grid alone: no footer
// sums and no locking at every row. At its end the grid is given back, its footers
// summed once and the grid repainted.
class QuietGridScope {
public:
    explicit QuietGridScope(TKQQuery *query);
    ~QuietGridScope();
    QuietGridScope(const QuietGridScope &) = delete;
    QuietGridScope &operator=(const QuietGridScope &) = delete;

private:
    TKQQuery *m_query;
    QPointer<TKQNDBGrid> m_grid;
};

// What a long run of saves on the register's rooms (an import, a batch run) holds
// while it writes: each region's address and order key read once, the statements
// kept prepared, the grid left alone until the end, each row's calculated and lookup
// values made once at its save, and, for runs of edits, only the changed columns written.
class RoomSavesRun {
public:
    enum Columns { AllColumns, ChangedColumnsOnly };
    RoomSavesRun(TKQQuery *rooms, Columns columns);

private:
    HouseKeyMemo m_houseKeys;
    PreparedUpdatesScope m_prepared;
    QuietGridScope m_quietGrid;
    Dataset::DeferredCalculation m_deferred;
    std::optional<ChangedColumnsScope> m_changedOnly;
};

// Commits the transaction a run of saves on `rooms` wrote in; when the commit fails
// nothing is kept: it is rolled back, the rows are read again as stored, and the
// failure is rethrown.
void CommitRoomSaves(TKQQuery *rooms);

} // namespace velmora
