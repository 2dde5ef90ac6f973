#pragma once
// The one allocator of new ids: time-stamp ids (a prefix and 'yymmddhhnnss', the
// records' ids, "BX" template ids, "R" receipts) and counters (a prefix, a date part
// and the next number). A value is made as its kind says, then taken only while no
// stored row holds it: inside the save's transaction, under the table's lock on new
// rows, so that two workstations, also two sharing one workstation number, never get
// the same id. A value found taken moves on to the next free one within the
// column's width.
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

namespace velmora::NewIds {

// An id as stored in a fixed-width column, without the blanks that pad it.
QString withoutTrailingBlanks(const QString &s);

// The ids of `column` in `table` that begin with `base`, without trailing blanks, read now.
QSet<QString> takenWithPrefix(const QString &db, const QString &table, const QString &column, const QString &base);

// True when a row of `table` holds `id` in `column`.
bool isTaken(const QString &db, const QString &table, const QString &column, const QString &id);

// A time-stamp id's run: `base` (prefix and stamp), then `base` with a counter behind it
// in the `width` characters of the column (SuffixedRecordId). The first of the run that
// `taken` does not hold and that is not `skip`; empty when the width leaves none free.
QString freeStampId(const QString &base, int width, const std::function<bool(const QString &)> &taken,
                    const QString &skip = {});

// The same read from the database: free in `column` of every one of `tables`.
QString freeStampId(const QString &db, const QStringList &tables, const QString &column, const QString &base,
                    int width);

// The text of a time-stamp: the time as 'yymmddhhnnss'.
QString stampText(const QDateTime &at);

} // namespace velmora::NewIds
