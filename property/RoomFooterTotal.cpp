/*
 * Copies a grid's footer sum into a column of the current room row, and works out the row's sale
 * and owed sums. StoreFooterTotal skips the write when the amounts match, and otherwise saves
 * through the room's dataset, keeping the edit state it found.
 */
#include "RoomFooterTotal.h"

#include "KQDataSourceUnit.h"
#include "KQFunMoney.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"

#include <QScopeGuard>

namespace velmora {

void KeepRoomSaleSums(Dataset *room)
{
    auto f = [room](const char *name) { return room->fieldByName(QLatin1String(name)); };
    auto money = [&f](const char *name) { return StrToMoney(f(name)->asString()); };
    // The sum must be set first, because the owed amount reads it back from the row. Parts of 100,
    // 20 and 5 give 125; with 50 paid, 75 is owed.
    f("REAL_ROOM_SUM_MONEY")
        ->setValue((money("REAL_ROOM_MONEY") + money("REAL_PERTAIN_ROOM_MONEY") + money("REAL_PERTAIN_FACILITY_MONEY"))
                       .toString());
    f("ROOM_OWE_MONEY")->setValue((money("REAL_ROOM_SUM_MONEY") - money("ROOM_PAY_MONEY")).toString());
    f("COMMISSION_OWE_MONEY")->setValue((money("COMMISSION_MONEY") - money("COMMISSION_PAY_MONEY")).toString());
}

bool StoreFooterTotal(TKQNDBGrid *grid, const QString &gridField, TKQQuery *room, const QString &roomField)
{
    if (!grid || !room || !room->active() || room->isEmpty())
        return false;
    Field *column = room->findField(roomField);
    if (!column)
        return false;
    // The amount is what the grid's footer gives, so the grid must still hold its rows when this
    // is called.
    const Decimal sum = grid->FooterSum(gridField);
    if (sum == StrToMoney(column->asString()))
        return false;

    room->disableControls();
    const auto restore = qScopeGuard([room] {
        room->enableControls();
        if (auto *ds = qobject_cast<TKQDataSource *>(room->KQDS.data()))
            ds->UpdateButtonRights();
    });
    if (room->isEditing()) {
        column->setValue(QVariant::fromValue(sum));
        room->SaveRecord();
        room->EditRecord();
        return true;
    }
    room->Verifying = true;
    try {
        room->EditRecord();
        column->setValue(QVariant::fromValue(sum));
        room->SaveRecord();
    } catch (...) {
        if (room->isEditing())
            room->CancelRecord();
        room->Verifying = false;
        throw;
    }
    // A row still in edit after the save is cancelled, so the room ends up browsing.
    if (room->isEditing())
        room->CancelRecord();
    return true;
}

} // namespace velmora
