/*
 * Recomputes a room's stored totals around each write of one of its detail rows. KeepRoomTotals
 * hangs the sequence on a query's apply hooks, while WriteWithRoomTotals runs it around a
 * callback: lock the room, write, store the totals, then refresh the open dataset. The room id is
 * read once before the write and reused to the end, so a cursor that moves meanwhile cannot send
 * the totals to another room.
 */
#include "RoomTotalsUnit.h"

#include "Database.h"
#include "Dialect.h"
#include "SqlQuery.h"

#include <QStringList>

namespace velmora {

namespace {

const QString kRoomKey = QStringLiteral("ROOM_RECORD_ID");

QString currentRoomId(Dataset *room)
{
    return room->fieldByName(kRoomKey)->asString();
}

// Takes the room row's write lock: a second workstation waits here until the first
// committed, and then reads the detail rows the first one wrote.
void lockRoom(const QString &roomId)
{
    runSql(QString::fromLatin1(kMainDatabaseName),
           QStringLiteral("UPDATE KQ_ROOM_TABLE SET ROOM_RECORD_ID = ROOM_RECORD_ID WHERE ROOM_RECORD_ID = ?"), {roomId});
}

// Column names from the map go into the SQL text and only the values are bound, so the keys must
// be real room columns. Entries A and B give "A = ?, B = ?", with the room id bound last.
QHash<QString, QVariant> storeTotals(const QString &roomId, const RoomTotalsFn &totals)
{
    const QHash<QString, QVariant> values = totals(roomId);
    if (values.isEmpty())
        return values;
    QStringList sets;
    QVariantList params;
    for (auto it = values.begin(); it != values.end(); ++it) {
        sets << it.key() + QStringLiteral(" = ?");
        params << it.value();
    }
    params << roomId;
    runSql(QString::fromLatin1(kMainDatabaseName),
           QStringLiteral("UPDATE KQ_ROOM_TABLE SET %1 WHERE ROOM_RECORD_ID = ?").arg(sets.join(QStringLiteral(", "))),
           params);
    return values;
}

void refreshRoom(Dataset *room, const QString &roomId, const QHash<QString, QVariant> &values)
{
    if (!room || !room->active() || values.isEmpty())
        return;
    int row = room->currentRow();
    // The cursor may stand on another room by now, so the row is searched by id when it does not
    // match.
    if (row < 0 || room->valueAt(row, room->fieldByName(kRoomKey)).toString() != roomId)
        row = room->findRow(kRoomKey, {roomId});
    if (row >= 0)
        room->setStoredValues(row, values);
}

} // namespace

Decimal StoredSum(const QString &table, const QString &column, const QString &where, const QVariantList &params)
{
    const QString db = QString::fromLatin1(kMainDatabaseName);
    const Dialect &d = DbRegistry::dialect(db);
    QSqlQuery q = runSql(db, QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(d.decimalSum(column), table, where), params);
    // SUM over no matching rows still returns one row, holding NULL.
    if (!q.next() || q.value(0).isNull())
        return Decimal();
    return Decimal::fromVariant(q.value(0));
}

void KeepRoomTotals(SqlQuery *detail, Dataset *room, RoomTotalsFn totals)
{
    struct State {
        QString roomId;
        QHash<QString, QVariant> values;
    };
    // Shared ownership, because the three hooks run after this function has returned.
    auto state = std::make_shared<State>();
    SqlQuery::ApplyHooks hooks;
    hooks.Before = [room, state](UpdateKind) {
        state->roomId = currentRoomId(room);
        state->values.clear();
        lockRoom(state->roomId);
    };
    hooks.After = [state, totals](UpdateKind) { state->values = storeTotals(state->roomId, totals); };
    hooks.Finished = [room, state] {
        refreshRoom(room, state->roomId, state->values);
        state->values.clear();
    };
    detail->setApplyHooks(std::move(hooks));
}

void WriteWithRoomTotals(Dataset *room, const RoomTotalsFn &totals, const std::function<void()> &write)
{
    const QString roomId = currentRoomId(room);
    QHash<QString, QVariant> values;
    inTransaction(QString::fromLatin1(kMainDatabaseName), [&] {
        lockRoom(roomId);
        write();
        values = storeTotals(roomId, totals);
    });
    refreshRoom(room, roomId, values);
}

} // namespace velmora
