/*
 * Keeps summed columns on a parent row in step with its detail rows by recomputing them from the
 * database, not by adding differences. A TotalsTarget supplies the table, the key columns and a
 * function that returns the new column values. The same three steps run for each target with a
 * complete key: lockRow before the detail write, storeTotals after it, and refreshShown at the
 * end. KeepTotals attaches the steps to a query's apply hooks, while WriteWithTotals wraps them
 * around a function of the caller. The functions near the end build the targets for receipts, plan
 * lines, agency fees and commissions.
 */
#include "RoomTotalsUnit.h"

#include "Database.h"
#include "Dialect.h"
#include "SaleMoney.h"
#include "SqlQuery.h"

#include <memory>

namespace velmora {

namespace {

const QString kRoomTable = QStringLiteral("KQ_ROOM_TABLE");
const QString kRoomKey = QStringLiteral("ROOM_RECORD_ID");
const QString kPlanTable = QStringLiteral("KQ_CLIENT_OUGHT_MONEY_TABLE");
const QString kPlanKey = QStringLiteral("CHARGE_OUGHT_ID");

QString mainDb() { return QString::fromLatin1(kMainDatabaseName); }

// Builds the condition in the order of the columns: {A, B} gives "A = ? AND B = ?". The values
// from keyParams must be bound in that same order, and the list must not be empty, since callers
// write WHERE in front of the result.
QString keyWhere(const QStringList &columns)
{
    QStringList terms;
    for (const QString &c : columns)
        terms << c + QStringLiteral(" = ?");
    return terms.join(QStringLiteral(" AND "));
}

QVariantList keyParams(const QStringList &key)
{
    QVariantList out;
    for (const QString &k : key)
        out << k;
    return out;
}

// One blank part is enough to make a composite key incomplete, and blanks made of spaces count as
// empty. Callers then skip both the lock and the totals for that target.
bool completeKey(const QStringList &key)
{
    if (key.isEmpty())
        return false;
    for (const QString &k : key)
        if (k.trimmed().isEmpty())
            return false;
    return true;
}

// The key of a target as a dataset's row names it (current row, or the row being
// applied); empty values where the dataset lacks a key field.
QStringList keyOf(const Dataset *ds, const TotalsTarget &t, const Dataset *fallback)
{
    QStringList key;
    for (const QString &c : t.KeyColumns) {
        // The fallback is asked only when the dataset has no such field. A field that exists but
        // is blank stays blank, so the target is skipped and not tied to whatever row the fallback
        // stands on.
        const Field *f = ds ? ds->findField(c) : nullptr;
        if (!f && fallback)
            f = fallback->findField(c);
        key << (f ? f->asString().trimmed() : QString());
    }
    return key;
}

// Takes the kept row's write lock: a second workstation waits here until the first
// committed, and then reads the detail rows the first one wrote. A row that is no
// longer there (another workstation deleted it) refuses the write.
void lockRow(const QString &db, const TotalsTarget &t, const QStringList &key)
{
    // Assigning a key column to itself changes no data but makes the database lock the row for the
    // rest of the transaction. For a plan line this reads SET CHARGE_OUGHT_ID = CHARGE_OUGHT_ID,
    // with both key columns in the condition.
    const QString first = t.KeyColumns.first();
    const QString sql = QStringLiteral("UPDATE %1 SET %2 = %2 WHERE %3").arg(t.Table, first, keyWhere(t.KeyColumns));
    QSqlQuery q = runSql(db, sql, keyParams(key));
    // Exactly one row must be reported. Zero means the row is gone, and Qt's -1 for an unknown
    // count is refused as well.
    if (q.numRowsAffected() != 1)
        throw DbError(QStringLiteral("%1: row not found").arg(t.Table), QString::number(q.numRowsAffected()), sql,
                      DbError::Kind::ChangedByOther);
}

QHash<QString, QVariant> storeTotals(const QString &db, const TotalsTarget &t, const QStringList &key)
{
    // Computed on the connection that has just written the detail row, so the sums include that
    // change before it is committed.
    const QHash<QString, QVariant> values = t.Totals(db, key);
    // An empty result means there is nothing to store; going on would build an UPDATE with an
    // empty SET list.
    if (values.isEmpty())
        return values;
    QStringList sets;
    QVariantList params;
    // A hash has no fixed order, so names and values are collected in the same pass to stay
    // paired. The key values are appended last because the WHERE placeholders follow those of SET.
    for (auto it = values.begin(); it != values.end(); ++it) {
        sets << it.key() + QStringLiteral(" = ?");
        params << it.value();
    }
    params << keyParams(key);
    runSql(db, QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(t.Table, sets.join(QStringLiteral(", ")), keyWhere(t.KeyColumns)),
           params);
    return values;
}

// The open row takes the stored totals (the fields it has of them).
void refreshShown(const TotalsTarget &t, const QStringList &key, const QHash<QString, QVariant> &values)
{
    // Shown is a QPointer, so it reads as null once the dataset has been destroyed, even if that
    // happened after the target was built.
    Dataset *ds = t.Shown.data();
    if (!ds || !ds->active() || values.isEmpty())
        return;
    // Every key field must exist before rowKey runs, because rowKey passes the found field on
    // without checking it.
    for (const QString &c : t.KeyColumns)
        if (!ds->findField(c))
            return;
    // Trims as keyOf does, so a key padded with spaces in the dataset still matches.
    auto rowKey = [&](int row) {
        QStringList k;
        for (const QString &c : t.KeyColumns)
            k << ds->valueAt(row, ds->findField(c)).toString().trimmed();
        return k;
    };
    // The current row is tried first as the likely match. Otherwise the rows are scanned and the
    // first match wins; if the key is not loaded, nothing is refreshed.
    int row = ds->currentRow();
    if (row < 0 || rowKey(row) != key) {
        row = -1;
        for (int r = 0; r < ds->recordCount() && row < 0; ++r)
            if (rowKey(r) == key)
                row = r;
    }
    if (row < 0)
        return;
    QHash<QString, QVariant> present;
    for (auto it = values.begin(); it != values.end(); ++it)
        if (ds->findField(it.key()))
            present.insert(it.key(), it.value());
    ds->setStoredValues(row, present);
}

// A null amount counts as zero, which covers both an SQL sum over no rows and an empty column.
Decimal money(const QVariant &v) { return v.isNull() ? Decimal() : Decimal::fromVariant(v); }

// The stored values of one row's columns (nulls where there is no such row).
QVariantList storedRow(const QString &db, const QString &table, const QStringList &columns, const QStringList &keyColumns,
                       const QStringList &key)
{
    QSqlQuery q = runSql(db, QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(columns.join(QStringLiteral(", ")), table, keyWhere(keyColumns)),
                         keyParams(key));
    // The result has one entry per requested column even when no row is found, so callers can
    // index it directly.
    QVariantList out;
    const bool found = q.next();
    for (int i = 0; i < columns.size(); ++i)
        out << (found ? q.value(i) : QVariant());
    return out;
}

} // namespace

Decimal StoredSum(const QString &db, const QString &table, const QString &column, const QString &where,
                  const QVariantList &params)
{
    // The column and the condition go into the SQL as text and only params are bound. WHERE is
    // always written, so the condition cannot be empty.
    const Dialect &d = DbRegistry::dialect(db);
    QSqlQuery q = runSql(db, QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(d.decimalSum(column), table, where), params);
    // SQL returns a null sum when no row matches; it becomes zero here so that callers can
    // subtract it directly.
    if (!q.next() || q.value(0).isNull())
        return Decimal();
    return Decimal::fromVariant(q.value(0));
}

Decimal StoredSum(const QString &table, const QString &column, const QString &where, const QVariantList &params)
{
    return StoredSum(mainDb(), table, column, where, params);
}

void KeepTotals(SqlQuery *detail, const QList<TotalsTarget> &targets)
{
    struct Kept {
        QStringList key;
        QHash<QString, QVariant> values;
    };
    // The three hooks are separate function objects, so they share this list through a shared
    // pointer. Entry i belongs to targets[i].
    auto state = std::make_shared<QList<Kept>>();
    SqlQuery::ApplyHooks hooks;
    hooks.Before = [detail, targets, state](UpdateKind) {
        state->clear();
        for (const TotalsTarget &t : targets) {
            // The key is captured before the write and reused by the later hooks. An incomplete
            // key is appended too, without a lock, to keep the positions aligned with the targets.
            Kept k{keyOf(detail, t, t.Shown.data()), {}};
            if (completeKey(k.key))
                lockRow(detail->databaseName(), t, k.key);
            state->append(k);
        }
    };
    hooks.After = [detail, targets, state](UpdateKind) {
        for (int i = 0; i < targets.size() && i < state->size(); ++i)
            if (completeKey((*state)[i].key))
                (*state)[i].values = storeTotals(detail->databaseName(), targets[i], (*state)[i].key);
    };
    hooks.Finished = [targets, state] {
        for (int i = 0; i < targets.size() && i < state->size(); ++i)
            refreshShown(targets[i], (*state)[i].key, (*state)[i].values);
        state->clear();
    };
    detail->setApplyHooks(std::move(hooks));
}

void WriteWithTotals(const QString &db, const QList<TotalsTarget> &targets, const QList<QStringList> &keys,
                     const std::function<void()> &write)
{
    QList<QHash<QString, QVariant>> values;
    inTransaction(db, [&] {
        // Starting from an empty list keeps the entries aligned with the targets even if this body
        // is run again.
        values.clear();
        for (int i = 0; i < targets.size() && i < keys.size(); ++i)
            if (completeKey(keys[i]))
                lockRow(db, targets[i], keys[i]);
        write();
        // A skipped target still adds an empty entry, so values[i], keys[i] and targets[i] keep
        // belonging together. refreshShown ignores empty entries.
        for (int i = 0; i < targets.size() && i < keys.size(); ++i)
            values << (completeKey(keys[i]) ? storeTotals(db, targets[i], keys[i]) : QHash<QString, QVariant>());
    });
    // Reached only when the transaction did not throw, so the open datasets never take totals that
    // were rolled back.
    for (int i = 0; i < values.size(); ++i)
        refreshShown(targets[i], keys[i], values[i]);
}

std::optional<Decimal> AttachedItemsTotal(const QString &db, const QString &roomColumn, const QString &roomRecordId)
{
    static const QHash<QString, QString> tables{
        {QStringLiteral("REAL_PERTAIN_ROOM_MONEY"), QStringLiteral("KQ_REAL_PERTAIN_ROOM_TABLE")},
        {QStringLiteral("REAL_PERTAIN_FACILITY_MONEY"), QStringLiteral("KQ_REAL_PERTAIN_FACILITY_TABLE")},
        {QStringLiteral("COMMISSION_MONEY"), QStringLiteral("KQ_ROOM_COMMISSION_MONEY_TABLE")}};
    // Upper-casing makes the lookup independent of the caller's spelling. The same name then
    // serves as the summed column, because the detail table uses the room column's name.
    const QString column = roomColumn.toUpper();
    const auto table = tables.constFind(column);
    if (table == tables.constEnd())
        return std::nullopt;
    return StoredSum(db, *table, column, QStringLiteral("ROOM_RECORD_ID = ?"), {roomRecordId});
}

// ---------------------------------------------------------------- the totals of the money windows

TotalsTarget ReceiptRoomTotals(Dataset *room)
{
    TotalsFn fn = [](const QString &db, const QStringList &key) {
        const Dialect &d = DbRegistry::dialect(db);
        // The first placeholder sits inside the CASE in the select list, so the payment type is
        // bound ahead of the room key. CASE without ELSE yields null for other types, which the
        // sum ignores. With a stored total of 1000 and receipts of 300 (首付款) and 200, paid is 500,
        // first is 300 and owed is 500.
        QSqlQuery q = runSql(db,
                             QStringLiteral("SELECT %1, %2 FROM KQ_ROOM_PAY_MONEY_TABLE WHERE ROOM_RECORD_ID = ?")
                                 .arg(d.decimalSum(QStringLiteral("PAY_ROOM_MONEY")),
                                      d.decimalSum(QStringLiteral("CASE WHEN PAY_TYPE = ? THEN PAY_ROOM_MONEY END"))),
                             {QStringLiteral("首付款"), key.value(0)});
        Decimal paid, first;
        if (q.next()) {
            paid = money(q.value(0));
            first = money(q.value(1));
        }
        const Decimal sum = money(storedRow(db, kRoomTable, {QStringLiteral("REAL_ROOM_SUM_MONEY")}, {kRoomKey}, key).value(0));
        return QHash<QString, QVariant>{{QStringLiteral("ROOM_PAY_MONEY"), paid.toVariant()},
                                        {QStringLiteral("ROOM_OWE_MONEY"), OwedAmount(sum, paid).toVariant()},
                                        {QStringLiteral("ROOM_FIRST_PAY_MONEY"), first.toVariant()}};
    };
    return {kRoomTable, {kRoomKey}, fn, room};
}

TotalsTarget ReceiptPlanLineTotals(Dataset *planLine)
{
    TotalsFn fn = [](const QString &db, const QStringList &key) {
        // The key arrives in the order of the target's KeyColumns, plan key first, which is also
        // the order of the placeholders here. Changing one order requires changing the other.
        const Decimal paid = StoredSum(db, QStringLiteral("KQ_ROOM_PAY_MONEY_TABLE"), QStringLiteral("PAY_ROOM_MONEY"),
                                       QStringLiteral("CHARGE_OUGHT_ID = ? AND ROOM_RECORD_ID = ?"), keyParams(key));
        const Decimal sum =
            money(storedRow(db, kPlanTable, {QStringLiteral("CHARGE_SUM_MONEY")}, {kPlanKey, kRoomKey}, key).value(0));
        return QHash<QString, QVariant>{{QStringLiteral("CHARGE_PAY_MONEY"), paid.toVariant()},
                                        {QStringLiteral("CHARGE_OWE_MONEY"), OwedAmount(sum, paid).toVariant()}};
    };
    return {kPlanTable, {kPlanKey, kRoomKey}, fn, planLine};
}

TotalsTarget AgencyFeeTotals(Dataset *room)
{
    TotalsFn fn = [](const QString &db, const QStringList &key) {
        const QString where = QStringLiteral("ROOM_RECORD_ID = ?");
        const Decimal due = StoredSum(db, QStringLiteral("KQ_ROOM_COMMISSION_MONEY_TABLE"), QStringLiteral("COMMISSION_MONEY"),
                                      where, keyParams(key));
        const Decimal paid = StoredSum(db, QStringLiteral("KQ_ROOM_COMMISSION_PAY_MONEY_TABLE"),
                                       QStringLiteral("PAY_COMMISSION_MONEY"), where, keyParams(key));
        // The owed amount is not held at zero: fees of 500 with 620 collected give -120.
        return QHash<QString, QVariant>{{QStringLiteral("COMMISSION_MONEY"), due.toVariant()},
                                        {QStringLiteral("COMMISSION_PAY_MONEY"), paid.toVariant()},
                                        {QStringLiteral("COMMISSION_OWE_MONEY"), OwedAmount(due, paid).toVariant()}};
    };
    return {kRoomTable, {kRoomKey}, fn, room};
}

TotalsTarget CommissionTotals(Dataset *room)
{
    TotalsFn fn = [](const QString &db, const QStringList &key) {
        const Decimal total = StoredSum(db, QStringLiteral("KQ_ROOM_SELL_EMPLOYEE_NAME_TABLE"),
                                        QStringLiteral("SELL_EMPLOYEE_MONEY"), QStringLiteral("ROOM_RECORD_ID = ?"),
                                        keyParams(key));
        return QHash<QString, QVariant>{{QStringLiteral("SELL_EMPLOYEE_MONEY"), total.toVariant()}};
    };
    return {kRoomTable, {kRoomKey}, fn, room};
}

// ---------------------------------------------------------------- the room row alone

namespace {

TotalsTarget roomTarget(Dataset *room, RoomTotalsFn totals)
{
    // Drops the database name and passes on only the room key, so the given function must pick its
    // own connection. WriteWithRoomTotals runs the transaction on the main database.
    return {kRoomTable, {kRoomKey},
            [totals = std::move(totals)](const QString &, const QStringList &key) { return totals(key.value(0)); }, room};
}

} // namespace

void WriteWithRoomTotals(Dataset *room, const RoomTotalsFn &totals, const std::function<void()> &write)
{
    const TotalsTarget t = roomTarget(room, totals);
    // With no room dataset or a blank room key, the caller's write still runs in the transaction,
    // but no row is locked and no totals are stored.
    WriteWithTotals(mainDb(), {t}, {keyOf(room, t, nullptr)}, write);
}

} // namespace velmora
