#pragma once
// The room row's totals of its attached items (attached rooms, attached
// facilities, agency fees due): after a window of such items closes, its opener
// writes the total of the items as stored into the room row through its own room
// dataset, when the room holds another value. The room's rules before posting then
// recompute what depends on the total.
#include "Decimal.h"

#include <QString>

namespace velmora {

class Dataset;
class Field;
class TKQQuery;

// Writes the stored total of the items behind `roomField` (see AttachedItemsTotal)
// into the room's current row. A room not being edited is put into edit without
// stamps or checks, saved and left browsing; a room being edited is saved and put
// back into edit. True when the room was written; an unchanged total writes
// nothing. A refused save leaves the room as it was and ends with the silent stop
// (AbortError).
bool StoreAttachedTotal(TKQQuery *room, const QString &roomField);

// The sums of the room row being posted: the total sale money of its parts, what
// is still owed of it and of the agency fees, from the row's columns, unrounded.
void KeepRoomSaleSums(Dataset *room);

// A money column of a room row: read exactly where it is kept as a decimal, else
// from its text; written as a decimal, or as its text into a text column.
Decimal RoomMoneyOf(const Field *field);
void PutRoomMoney(Field *field, const Decimal &v);

} // namespace velmora
