#pragma once
#include "DbError.h"
#include "Field.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velmora {

enum class DatasetState { Inactive, Opening, Browse, Edit, Insert };
enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };
enum class UpdateKind { Modify, Insert, Delete };
// What an update-error handler decides for the failed row.
enum class UpdateAction {
    Fail,    // the error goes on to the caller (the default)
    Abort,   // a silent abort goes on to the caller
    Skip,    // leave the row pending and go on with the next one
    Retry,   // run the row's statement again
    Applied, // the handler wrote the row itself: count it as applied
};

// The events a form hooks (the handler of each runs after the dataset's own rules).
enum class DatasetEvent {
    BeforeOpen, AfterOpen, BeforeClose, AfterClose,
    BeforeInsert, AfterInsert, BeforeEdit, AfterEdit,
    BeforePost, AfterPost, BeforeCancel, AfterCancel,
    BeforeDelete, AfterDelete, BeforeScroll, AfterScroll,
    NewRecord, CalcFields,
};

// A row that stays valid across inserts and deletes of other rows; 0 is none.
using Bookmark = quint64;

// A dataset: fields, a row cache with current and original values and an update
// status per row, a cursor, the state machine and the before/after events. This
// class is a complete in-memory dataset (fields defined with defineField, rows
// added by appending); SqlQuery fills it from a statement and writes it back.
//
// A before-event refuses by throwing AbortError: the state stays as it was.
class Dataset : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(Dataset *)>;
    using UpdateErrorHandler = std::function<void(Dataset *, const DbError &, UpdateKind, UpdateAction &)>;

    explicit Dataset(QObject *parent = nullptr);
    ~Dataset() override;

    // State.
    DatasetState state() const { return m_state; }
    bool active() const { return m_state != DatasetState::Inactive && m_state != DatasetState::Opening; }
    bool isEditing() const { return m_state == DatasetState::Edit || m_state == DatasetState::Insert; }
    // Changes whenever the set of fields may have changed (no two datasets share one):
    // what is worked out from the fields holds while it stays the same.
    quint64 fieldsSerial() const { return m_fieldsSerial; }
    void open();
    void close();
    void setActive(bool a) { a ? open() : close(); }
    // Close and open again, back on the same row (by bookmark, else by row number).
    void refresh();

    // Fields. Names are looked up without regard to case.
    int fieldCount() const { return int(m_order.size()); }
    Field *field(int index) const { return m_order.at(index); } // in field order
    QList<Field *> fields() const { return QList<Field *>(m_order.begin(), m_order.end()); }
    Field *findField(const QString &name) const;
    Field *fieldByName(const QString &name) const; // DatasetError when missing
    Field *operator[](const QString &name) const { return fieldByName(name); }
    // In-memory datasets: declare a data field (while inactive).
    Field *defineField(const QString &name, FieldType type, int size = 0, int scale = 0);
    // Calculated and lookup fields, declared while inactive; kept across opens.
    Field *addCalculatedField(const QString &name, FieldType type, int size = 0, int scale = 0);
    Field *addLookupField(const QString &name, FieldType type, int size, Dataset *lookupDataset,
                          const QString &keyFields, const QString &lookupKeyFields,
                          const QString &lookupResultField);
    void moveField(Field *f, int newIndex);

    // Cursor. bof()/eof(): prior on the first row sets bof, next on the last sets eof.
    void first();
    void prior();
    void next();
    void last();
    int moveBy(int distance); // rows actually moved
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    bool isEmpty() const { return m_view.empty(); }
    int recordCount() const { return int(m_view.size()); }
    int recNo() const { return m_cur + 1; } // 1-based; 0 when there is no row
    void setRecNo(int recNo);
    int currentRow() const { return m_cur; } // 0-based; -1 when empty
    Bookmark bookmark() const;
    bool bookmarkValid(Bookmark b) const;
    bool gotoBookmark(Bookmark b); // false when the row is gone
    int rowOfBookmark(Bookmark b) const; // -1 when gone
    Bookmark bookmarkAt(int row) const;

    enum LocateOption { NoOptions = 0, CaseInsensitive = 1, PartialKey = 2 };
    // Moves to the first row whose fields (names separated by ';') equal the values.
    bool locate(const QString &keyFields, const QVariantList &values, int options = NoOptions);
    bool locate(const QString &keyField, const QVariant &value, int options = NoOptions)
    {
        return locate(keyField, QVariantList{value}, options);
    }
    // The value(s) of resultFields in the first matching row, without moving; null when none.
    QVariant lookup(const QString &keyFields, const QVariantList &values, const QString &resultFields) const;
    int findRow(const QString &keyFields, const QVariantList &values, int options = NoOptions) const;

    // Editing.
    void append();
    void insert();
    void edit();
    void post();
    void cancel();
    void deleteRecord();
    // Posts a pending edit or cancels an unchanged one (as moving the cursor does).
    void checkBrowseMode();
    // Asks every bound control to write its pending text into its field.
    void updateRecord();
    bool modified() const { return m_modified; } // the open record has changes

    // Many rows written one after another (an import, a batch run): while a scope is
    // open, a record's calculated and lookup values are made once, when one of them is
    // read or at the post, not at every write of a field; and only the lookups keyed by
    // a field written since are looked up again.
    class DeferredCalculation {
    public:
        explicit DeferredCalculation(Dataset *ds) : m_ds(ds) { ++m_ds->m_deferCalc; }
        ~DeferredCalculation();
        DeferredCalculation(const DeferredCalculation &) = delete;
        DeferredCalculation &operator=(const DeferredCalculation &) = delete;

    private:
        Dataset *m_ds;
    };

    // Bound controls.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

    // Cached updates.
    bool cachedUpdates() const { return m_cached; }
    void setCachedUpdates(bool on);
    bool updatesPending() const;
    UpdateStatus updateStatus() const; // of the current row
    UpdateStatus updateStatusAt(int row) const;
    // Writes every pending row (insert, modify or delete) in one transaction and,
    // when all went through, folds them into the cache.
    void applyUpdates();
    void commitUpdates(); // forget the pending changes as written
    void cancelUpdates(); // back to the values as read
    void revertRecord();  // the current row back to its values as read

    // Values of any row, without moving (the open record's edits show in its row).
    QVariant valueAt(int row, const Field *f) const;
    // Every row's value of a field in view order, read where it lies, each given to
    // visit(const ValueRef &): what a total of a column reads, without moving.
    template <typename Visit>
    void forEachValue(const Field *f, Visit &&visit) const;
    // The totals of fields over the rows in view, nulls and texts that are no number
    // adding nothing: a row read and not changed since adds its stored decimal as a
    // mantissa of the column's scale, without making a value; the rest as they read.
    std::vector<Decimal> sumsOf(const std::vector<const Field *> &fields) const;
    QVariant oldValueAt(int row, const Field *f) const;
    // Values another writer has stored for a row (by field name): they become the
    // row's current and read values alike, so that the row's next save is not
    // refused as stale and its pending edits of other fields stay as they are.
    // Works in any state; the row being edited takes them into its open record.
    void setStoredValues(int row, const QHash<QString, QVariant> &values);
    // For the row being written by a statement that writes `written` alone: every other
    // field takes back the value the row was read with, which is what the database
    // still holds for it.
    void keepReadValuesBut(const QList<Field *> &written);
    // True when the record's value of `f` differs from the value it was read with
    // (nulls equal): a field the record has not written since it was read is
    // answered without comparing.
    bool changedSinceRead(const Field *f) const;
    // The fields of `fields` (of this dataset) that changedSinceRead, in order.
    QList<Field *> changedSinceRead(const QList<Field *> &fields) const;
    // While a stored record is being edited: the value of `f` as the edit began.
    QVariant valueAsEditBegan(const Field *f) const;

    // Event handlers of the form; each runs after the dataset's own rules.
    void setHandler(DatasetEvent e, Handler h);
    Handler handler(DatasetEvent e) const;
    void setUpdateErrorHandler(UpdateErrorHandler h) { m_onUpdateError = std::move(h); }
    UpdateErrorHandler updateErrorHandler() const { return m_onUpdateError; }

    static QString stateName(DatasetState s);

signals:
    void stateChanged(velmora::DatasetState state);
    void scrolled();                          // the current row changed
    void fieldChanged(velmora::Field *field); // a value of the current row changed
    void recordChanged(int row);              // a whole row changed (post, cancel, revert)
    void aboutToInsertRow(int row);
    void rowInserted(int row);
    void aboutToRemoveRow(int row);
    void rowRemoved(int row);
    void rowsReset();                         // opened, closed or rebuilt
    void fieldsLayoutChanged();               // order, label, width or visibility of fields
    void controlsEnabled();                   // the last enableControls: controls refresh
    void updateRecordRequested();             // bound controls: write pending text now

protected:
    // Hooks: each default runs the form's handler. Overrides run their rule and then call the base.
    virtual void beforeOpen() { fire(DatasetEvent::BeforeOpen); }
    virtual void afterOpen() { fire(DatasetEvent::AfterOpen); }
    virtual void beforeClose() { fire(DatasetEvent::BeforeClose); }
    virtual void afterClose() { fire(DatasetEvent::AfterClose); }
    virtual void beforeInsert() { fire(DatasetEvent::BeforeInsert); }
    virtual void afterInsert() { fire(DatasetEvent::AfterInsert); }
    virtual void beforeEdit() { fire(DatasetEvent::BeforeEdit); }
    virtual void afterEdit() { fire(DatasetEvent::AfterEdit); }
    virtual void beforePost() { fire(DatasetEvent::BeforePost); }
    virtual void afterPost() { fire(DatasetEvent::AfterPost); }
    virtual void beforeCancel() { fire(DatasetEvent::BeforeCancel); }
    virtual void afterCancel() { fire(DatasetEvent::AfterCancel); }
    virtual void beforeDelete() { fire(DatasetEvent::BeforeDelete); }
    virtual void afterDelete() { fire(DatasetEvent::AfterDelete); }
    virtual void beforeScroll() { fire(DatasetEvent::BeforeScroll); }
    virtual void afterScroll() { fire(DatasetEvent::AfterScroll); }
    virtual void newRecord() { fire(DatasetEvent::NewRecord); }
    virtual void calcFields() { fire(DatasetEvent::CalcFields); }
    virtual void updateError(const DbError &e, UpdateKind kind, UpdateAction &action);
    void fire(DatasetEvent e)
    {
        if (m_handled >> int(e) & 1) // most events have no handler: no lookup
            fireHandler(e);
    }
    void connectNotify(const QMetaMethod &signal) override;
    // scrolled() once anything has been connected to it: a walk with nothing
    // listening emits nothing.
    void emitScrolled()
    {
        if (m_scrollWatched)
            emit scrolled();
    }

    // Reading: a subclass's doOpen declares the data fields (beginFields/addDataField)
    // and hands over the rows (fetchColumn, endFetchedRow). The in-memory dataset keeps what was defined.
    virtual void doOpen();
    virtual void doClose() {}
    void beginFields();
    Field *addDataField(const QString &name, FieldType type, int size, int precision, int scale,
                        const QString &declType);
    void endFields();
    // A fetched row: each data field's value appended to its column (in fieldNo
    // order, already of the field's type), then endFetchedRow.
    DatasetColumn &fetchColumn(int fieldNo) { return m_columns[size_t(fieldNo)]; }
    void endFetchedRow();

    // Writing one row to the database: the default does nothing (in-memory dataset).
    // Runs with the row as the current record of the fields.
    virtual void applyRow(UpdateKind kind);
    virtual bool canWrite() const { return false; }
    // Transactions around applyUpdates (SqlQuery: the database's).
    virtual void startApply() {}
    virtual void finishApply(bool ok) { Q_UNUSED(ok); }

private:
    friend class Field;
    // Rows are numbered by a handle, their place in m_pool, for as long as the dataset is open.
    using Handle = quint32;
    static constexpr Handle kNoRow = ~Handle(0);
    // A record's values apart from its stored row: the data slots written since the
    // row was stored, each with its value, and all its calculated and lookup values. A
    // data slot not written holds nothing here: its value is the stored one, read where
    // it lies (null for a row not yet stored). An edit copies only what it writes.
    struct RecordValues {
        struct Written {
            int slot;
            Field *field;
            QVariant value;
        };
        std::vector<Written> data;     // in the order first written
        std::vector<QVariant> computed; // by slot, from the first calculated or lookup slot
        // A bit per slot modulo 64 for every slot written (and maybe some no longer):
        // most reads of slots not written are answered without a search.
        quint64 slotBits = 0;
        const QVariant *find(int slot) const
        {
            if (!(slotBits & (quint64(1) << (unsigned(slot) & 63))))
                return nullptr;
            for (const Written &w : data)
                if (w.slot == slot)
                    return &w.value;
            return nullptr;
        }
        QVariant *find(int slot) { return const_cast<QVariant *>(std::as_const(*this).find(slot)); }
        void add(Field *f, const QVariant &v); // a slot not written yet
        void put(Field *f, const QVariant &v);
    };
    struct Row {
        // The row's values as read (or as last written): its place in the column arrays;
        // -1 for a new row not yet written. Cached updates keep them as the original values.
        qint32 stored = -1;
        UpdateStatus status = UpdateStatus::Unmodified;
        // The current values when they differ from the stored ones: a posted edit not
        // yet written, or a new row.
        std::unique_ptr<RecordValues> values;
    };
    Handle recordRow() const; // the row the fields read now
    // The written values of the row the fields read now; null when it has none.
    const RecordValues *recordValues() const;
    bool differsFromRead(const Field *f, const RecordValues *values) const;
    ValueRef refOf(const Field *f) const;
    struct BrowsedCell {
        const DatasetColumn *column; // null when the read goes the general way
        quint32 row;
    };
    BrowsedCell browsedCell(int slot) const;
    ValueRef refAt(int row, const Field *f) const;
    ValueRef cellOf(Handle h, int slot) const;
    RecordValues rowValues(Handle h) const;
    RecordValues emptyValues() const; // nothing written, the calculated and lookup values null
    void clearValues(RecordValues &v) const; // as emptyValues(), in place
    std::unique_ptr<RecordValues> heldValues(RecordValues &from);
    QVariant readOldValue(const Field *f) const;
    ValueRef readOldRef(const Field *f) const; // the value as read, in place
    QVariant storedValue(Handle h, const Field *f) const;
    ValueRef storedRef(Handle h, const Field *f) const;
    void writeValue(Field *f, const QVariant &v);
    Handle newRow();
    void storeRow(Handle h); // the current values become the stored ones
    void eraseRow(Handle h);
    int viewPos(Handle h) const;
    Bookmark bookmarkOf(Handle h) const { return m_idBase + h + 1; }
    void prepareColumns();
    void adoptFetchedRows();
    void setState(DatasetState s);
    void checkActive() const;
    void checkBrowse() const;
    void moveTo(int row, bool events = true);
    // The calculated and lookup fields, in field order.
    const std::vector<Field *> &computedFields() const;
    bool hasComputedFields() const { return !computedFields().empty(); }
    // The calculated and lookup values of a record; with `changed`, after a write of
    // that field alone: lookups keyed by other fields keep their values.
    void calculateValues(RecordValues &values, bool useCache = false, const Field *const *changed = nullptr,
                         size_t changedCount = 0);
    void calculateField(Field *f, RecordValues &values, bool useCache, const Field *const *changed,
                        size_t changedCount);
    // The open record's calculated and lookup values made now, when writes left them pending.
    void calculatePending();
    void recalculate(const Field *const *written, size_t count, Field *signalled);
    // At the open: the computed columns null, each row's values made when first read.
    void prepareCalculation();
    void calculateStored(Handle h, bool nullsToo = false) const;
    // A row other than the open record whose data changed where it lies: its calculated
    // and lookup values made again from it now.
    void recalculateRow(Handle h);
    void buildLookupCache(Field *f, Dataset *src);
    void fillComputedColumns();
    void checkTextWidths() const;
    void insertAt(int viewPos);
    void discardNewRow();
    void rebuildView();
    void clearRows();
    int slotCount() const;
    void layoutChanged();
    static void renumber(std::vector<std::unique_ptr<Field>> &fields, int *dataCount);

    DatasetState m_state = DatasetState::Inactive;
    quint64 m_fieldsSerial = 0;
    // The fields serial and count computedFields() was last found for.
    mutable std::pair<quint64, size_t> m_computedFor{0, size_t(-1)};
    void fieldsChanged();
    std::vector<std::unique_ptr<Field>> m_fields; // all fields, owned
    std::vector<Field *> m_order;                 // field order
    QHash<QString, Field *> m_byName;
    int m_dataFieldCount = 0;
    std::vector<DatasetColumn> m_columns; // by field slot (fieldNo)
    std::vector<Row> m_pool;              // by handle
    qint32 m_storedRows = 0;              // rows in the column arrays
    std::vector<Handle> m_rows;           // every row in order, deleted ones included
    bool m_rowsAscending = true;          // m_rows in the order of the handles (no row inserted between)
    std::vector<Handle> m_view;           // visible rows
    std::vector<Handle> m_touched;        // rows posted or deleted (cached) since the last commit
    int m_cur = -1;
    bool m_bof = true;
    bool m_eof = true;
    Bookmark m_idBase = 0; // bookmarks of this open: m_idBase + handle + 1, never reused
    // Open record.
    RecordValues m_buffer; // what the record being edited or inserted has written, and its computed values
    // A stored row's values given back, cleared, for the next row posted to take.
    std::unique_ptr<RecordValues> m_spareValues;
    std::vector<const Field *> m_writtenSpare; // empty: m_writtenSinceCalc's next room
    ValueRef bufferRef(int slot) const;
    // A slot of a record's values: a written data slot or a computed one; else the stored row's.
    ValueRef valuesRef(const RecordValues &values, qint32 stored, int slot) const;
    Handle m_editRow = kNoRow;      // the row being edited or the new row
    int m_returnRow = -1;           // where a cancelled insert goes back to
    bool m_modified = false;
    Handle m_override = kNoRow;     // apply: the row the fields read
    RecordValues *m_calcValues = nullptr; // calculating: the values the fields read
    Handle m_calcRow = kNoRow; // calculating a stored row: its data fields are read where they lie
    // By stored row of the open: its calculated and lookup values made (0: when first read).
    // Rows stored since are made at their post.
    mutable std::vector<char> m_calcDone;
    int m_deferCalc = 0;          // open DeferredCalculation scopes
    // Stored: a stored row edited before its calculated values were made; they are made
    // once, as that row's (lookups found as at the open) but for the fields written since.
    enum class CalcPending : quint8 { None, Written, All, Stored };
    CalcPending m_calcPending = CalcPending::None;
    std::vector<const Field *> m_writtenSinceCalc; // Written and Stored: the fields written
    // A posted row stored: its calculated values, made at the post, are stored with it.
    void storePosted(Handle h);
    int m_disableCount = 0;
    bool m_layoutPending = false;
    bool m_cached = false;
    std::vector<Field *> m_prevData;
    QHash<int, Handler> m_handlers;
    quint32 m_handled = 0; // a bit for each event with a handler
    bool m_scrollWatched = false;
    void fireHandler(DatasetEvent e);
    UpdateErrorHandler m_onUpdateError;
    // The lookup source's rows by the UTF-8 text of their keys (joined by 0x1f), found
    // by a row's key bytes as they lie in its columns, without a QString per row.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    struct LookupCache {
        std::vector<Field *> keys; // this dataset's key fields
        std::unordered_map<std::string, QVariant, TextHash, std::equal_to<>> map;
    };
    QHash<const Field *, LookupCache> m_lookupCache;
    // A lookup's key fields here and in its source, and its result fields, found by name
    // once while neither dataset's fields nor the lookup change (null where a name finds
    // none; no source: its key fields only).
    struct LookupFields {
        quint64 serial = 0;
        quint64 sourceSerial = 0;
        const Dataset *source = nullptr;
        std::vector<Field *> keys;
        std::vector<const Field *> sourceKeys;
        std::vector<const Field *> results;
    };
    QHash<const Field *, LookupFields> m_lookupFields;
    const LookupFields &lookupFieldsOf(const Field *f, const Dataset *src);
    int findRowOf(const std::vector<const Field *> &fields, const QVariantList &values, int options) const;
    mutable std::vector<Field *> m_computed; // the calculated and lookup fields
    std::string m_lookupKey; // a row's lookup key, its room kept from row to row
    QVariantList m_lookupValues; // the open record's lookup key values, their room kept likewise
};

// Fields of a dataset named once and found by name once: again only when the
// dataset's fields change (a handler run at every row of a long run looks up
// none). Missing fields throw as Dataset::fieldByName does.
template <size_t N>
class FieldsByName {
public:
    explicit FieldsByName(const std::array<const char *, N> &names) : m_names(names) {}
    const std::array<Field *, N> &of(Dataset *ds)
    {
        if (ds != m_ds || ds->fieldsSerial() != m_serial || m_serial == 0) {
            m_ds = nullptr;
            for (size_t i = 0; i < N; ++i)
                m_fields[i] = ds->fieldByName(QLatin1String(m_names[i]));
            m_ds = ds;
            m_serial = ds->fieldsSerial();
        }
        return m_fields;
    }

private:
    std::array<const char *, N> m_names;
    std::array<Field *, N> m_fields{};
    const Dataset *m_ds = nullptr;
    quint64 m_serial = 0;
};

// The value reads of the fields, inline: browsing reads every cell through them.
inline ValueRef Dataset::valuesRef(const RecordValues &values, qint32 stored, int slot) const
{
    if (slot >= m_dataFieldCount) {
        const size_t i = size_t(slot - m_dataFieldCount);
        return i < values.computed.size() ? ValueRef(&values.computed[i]) : ValueRef();
    }
    if (const QVariant *v = values.find(slot))
        return ValueRef(v);
    return stored >= 0 && slot < int(m_columns.size()) ? ValueRef(&m_columns[size_t(slot)], quint32(stored)) : ValueRef();
}

inline ValueRef Dataset::cellOf(Handle h, int slot) const
{
    const Row &r = m_pool[h];
    if (r.values)
        return valuesRef(*r.values, r.stored, slot);
    if (r.stored < 0 || slot >= int(m_columns.size()))
        return {};
    if (slot >= m_dataFieldCount && size_t(r.stored) < m_calcDone.size() && !m_calcDone[size_t(r.stored)])
        calculateStored(h);
    return ValueRef(&m_columns[size_t(slot)], quint32(r.stored));
}

inline ValueRef Dataset::bufferRef(int slot) const { return valuesRef(m_buffer, m_pool[m_editRow].stored, slot); }

// The column and stored row a data field reads while the cursor browses a row as it
// was read (nothing written, no calculation or apply under way); no column otherwise.
// Every browsing read of a cell asks it: the tests are few and unsigned. While rows
// are in view the columns hold every data slot (they are made before the rows are read).
inline Dataset::BrowsedCell Dataset::browsedCell(int slot) const
{
    if (m_calcValues || m_override != kNoRow || isEditing() || quint32(m_cur) >= quint32(m_view.size())
        || quint32(slot) >= quint32(m_dataFieldCount))
        return {nullptr, 0};
    Q_ASSERT(size_t(slot) < m_columns.size());
    const Row &r = m_pool[m_view[size_t(m_cur)]];
    if (r.values || r.stored < 0)
        return {nullptr, 0};
    return {m_columns.data() + slot, quint32(r.stored)};
}

inline ValueRef Dataset::refOf(const Field *f) const
{
    const int slot = f->m_fieldNo;
    if (slot < 0)
        return {};
    if (m_calcValues) {
        if (m_calcRow != kNoRow && slot < m_dataFieldCount)
            return cellOf(m_calcRow, slot);
        if (m_calcValues == &m_buffer)
            return bufferRef(slot);
        return valuesRef(*m_calcValues, -1, slot);
    }
    if (m_override != kNoRow)
        return cellOf(m_override, slot);
    if (isEditing()) {
        if (m_calcPending != CalcPending::None && slot >= m_dataFieldCount)
            const_cast<Dataset *>(this)->calculatePending();
        return bufferRef(slot);
    }
    if (m_cur >= 0 && m_cur < int(m_view.size()))
        return cellOf(m_view[size_t(m_cur)], slot);
    return {};
}

template <typename Visit>
void Dataset::forEachValue(const Field *f, Visit &&visit) const
{
    const int slot = f->fieldNo();
    if (slot < 0)
        return;
    const bool editing = isEditing();
    for (size_t row = 0; row < m_view.size(); ++row) {
        const Handle h = m_view[row];
        visit(editing && h == m_editRow ? refAt(int(row), f) : cellOf(h, slot));
    }
}

} // namespace velmora
