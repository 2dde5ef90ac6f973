#pragma once
// The totals that windows opened on one room leave in their grid's footer
// (attached rooms, attached facilities, agency fees due): after such a window
// closes, its opener writes the footer sum into the room row through its own room
// dataset when the room holds another value. The room's rules before posting then
// recompute what depends on the total.
#include <QString>

namespace velmora {

class Dataset;
class TKQNDBGrid;
class TKQQuery;

// Writes the footer sum of `gridField` into `roomField` of the room's current row.
// A room not being edited is put into edit without stamps or checks, saved and
// left browsing; a room being edited is saved and put back into edit. True when
// the room was written; an unchanged total writes nothing. A refused save leaves
// the room as it was and ends with the silent stop (AbortError).
// The sums of the room row being posted: the total sale money of its parts, what
// is still owed of it and of the agency fees, from the row's columns, unrounded.
void KeepRoomSaleSums(Dataset *room);

bool StoreFooterTotal(TKQNDBGrid *grid, const QString &gridField, TKQQuery *room, const QString &roomField);

} // namespace velmora
