#pragma once
// The totals of a room row that come from its detail rows (receipts, agency fees
// and their collections, salespeople's commissions), and of a payment plan line
// from the receipts entered against it, are written by the windows of those rows,
// in the same transaction as each detail row, from the rows as stored. The kept
// rows are locked before the detail row is written, so that two workstations
// writing details of one room at once both count. Once the write went through,
// the open rows take the stored totals as their current and read values: their
// other pending edits stay and their next save is not refused as stale.
#include "Decimal.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <optional>

namespace velmora {

class Dataset;
class SqlQuery;

// The totals of one kept row (column -> value), computed on the database `db`
// from the stored rows, given the row's key values in the order of its key columns.
using TotalsFn = std::function<QHash<QString, QVariant>(const QString &db, const QStringList &key)>;

// A row whose totals are kept from detail rows.
struct TotalsTarget {
    QString Table;           // the kept row's table
    QStringList KeyColumns;  // its key; a detail row names the values in its fields of the same names
    TotalsFn Totals;
    QPointer<Dataset> Shown; // the open dataset showing the row (may be null): refreshed after each write
};

// The exact sum of `column` (or an expression of the row) over the rows of
// `table` that match `where` (bound with `params`) on `db`; 0 when none.
Decimal StoredSum(const QString &db, const QString &table, const QString &column, const QString &where,
                  const QVariantList &params);
// The same on the main database.
Decimal StoredSum(const QString &table, const QString &column, const QString &where, const QVariantList &params);

// The total of a room's attached items as stored: the attached rooms
// (REAL_PERTAIN_ROOM_MONEY), the attached facilities (REAL_PERTAIN_FACILITY_MONEY)
// and the agency fees due (COMMISSION_MONEY); nullopt for any other room column.
std::optional<Decimal> AttachedItemsTotal(const QString &db, const QString &roomColumn, const QString &roomRecordId);

// Every row `detail` writes (insert, modify, delete) then keeps the totals of each
// target whose key the row names (a target whose key value is empty in the row is
// not kept), on the detail's database. The targets are locked in the order given.
void KeepTotals(SqlQuery *detail, const QList<TotalsTarget> &targets);

// A write of the caller's own, then the totals of each target row of `keys` (one
// key per target), in one transaction on `db` with those rows locked first; the
// shown rows are refreshed afterwards. Throws (nothing written) when any of it fails.
void WriteWithTotals(const QString &db, const QList<TotalsTarget> &targets, const QList<QStringList> &keys,
                     const std::function<void()> &write);

// The kept totals of the money windows.
// Receipts: the room's paid (every receipt), its first payment (the 首付款 ones) and
// its owed amount (its stored sum money less the paid).
TotalsTarget ReceiptRoomTotals(Dataset *room);
// Receipts of a plan line (by CHARGE_OUGHT_ID and ROOM_RECORD_ID): the line's paid
// and its owed amount (its stored sum less the paid).
TotalsTarget ReceiptPlanLineTotals(Dataset *planLine);
// Agency fees and their collections: the room's fees due, fees collected and the
// fees still owed.
TotalsTarget AgencyFeeTotals(Dataset *room);
// Salespeople's commissions: the room's total of them.
TotalsTarget CommissionTotals(Dataset *room);

// ---- the room row alone, by the room's current row

// The totals of one room (room column -> value), computed from the stored rows.
using RoomTotalsFn = std::function<QHash<QString, QVariant>(const QString &roomRecordId)>;

// A write of the caller's own: runs `write`, then the totals, in one
// transaction with the room row locked first, and refreshes the open room row.
// Throws (nothing written) when any of it fails.
void WriteWithRoomTotals(Dataset *room, const RoomTotalsFn &totals, const std::function<void()> &write);

} // namespace velmora
