#include "RoomAttachedTotal.h"

#include "KQDataSourceUnit.h"
#include "MoneyText.h"
#include "KQQueryUnit.h"
#include "RoomTotalsUnit.h"
#include "SaleMoney.h"

#include <QScopeGuard>

namespace velmora {

void KeepRoomSaleSums(Dataset *room)
{
    auto f = [room](const char *name) { return room->fieldByName(QLatin1String(name)); };
    auto money = [&f](const char *name) { return StrToMoney(f(name)->asString()); };
    const RoomSaleSums sums = SaleSumsOf({money("REAL_ROOM_MONEY"), money("REAL_PERTAIN_ROOM_MONEY"),
                                          money("REAL_PERTAIN_FACILITY_MONEY"), money("ROOM_PAY_MONEY"),
                                          money("COMMISSION_MONEY"), money("COMMISSION_PAY_MONEY")});
    f("REAL_ROOM_SUM_MONEY")->setValue(sums.SumMoney.toString());
    f("ROOM_OWE_MONEY")->setValue(sums.OweMoney.toString());
    f("COMMISSION_OWE_MONEY")->setValue(sums.CommissionOweMoney.toString());
}

bool StoreAttachedTotal(TKQQuery *room, const QString &roomField)
{
    if (!room || !room->active() || room->isEmpty())
        return false;
    Field *column = room->findField(roomField);
    if (!column)
        return false;
    const auto stored = AttachedItemsTotal(room->databaseName(), roomField,
                                           room->fieldByName(QStringLiteral("ROOM_RECORD_ID"))->asString());
    if (!stored)
        return false;
    const Decimal sum = *stored;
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
    if (room->isEditing())
        room->CancelRecord();
    return true;
}

} // namespace velmora
