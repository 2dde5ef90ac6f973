#pragma once
// The totals of a room row that come from its detail rows (receipts, agency fees
// and their collections, salespeople's commissions) are written by the windows of
// those rows, in the same transaction as each detail row, from the rows as stored.
// The room row is locked before the detail row is written, so that two
// workstations writing details of one room at once both count. Once the write went
// through, the open room row takes the stored totals as its current and read
// values: its other pending edits stay and its next save is not refused as stale.
#include "Decimal.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>

namespace velmora {

class Dataset;
class SqlQuery;

// The totals of one room (room column -> value), computed from the stored rows.
using RoomTotalsFn = std::function<QHash<QString, QVariant>(const QString &roomRecordId)>;

// The exact sum of `column` over the rows of `table` that match `where` (bound
// with `params`); 0 when none.
Decimal StoredSum(const QString &table, const QString &column, const QString &where, const QVariantList &params);

// Every row `detail` writes (insert, modify, delete) then keeps the totals of the
// room that is the current row of `room` (by its ROOM_RECORD_ID).
void KeepRoomTotals(SqlQuery *detail, Dataset *room, RoomTotalsFn totals);

// The same for a write of the caller's own: runs `write`, then the totals, in one
// transaction with the room row locked first, and refreshes the open room row.
// Throws (nothing written) when any of it fails.
void WriteWithRoomTotals(Dataset *room, const RoomTotalsFn &totals, const std::function<void()> &write);

} // namespace velmora
