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
    // Decimal columns are read as they are kept, other columns from their text.
    auto money = [&f](const char *name) {
        const Field *field = f(name);
        return field->dataType() == FieldType::Decimal ? field->asDecimal() : StrToMoney(field->asString());
    };
    const RoomSaleSums sums = SaleSumsOf({money("REAL_ROOM_MONEY"), money("REAL_PERTAIN_ROOM_MONEY"),
                                          money("REAL_PERTAIN_FACILITY_MONEY"), money("ROOM_PAY_MONEY"),
                                          money("COMMISSION_MONEY"), money("COMMISSION_PAY_MONEY")});
    auto put = [&f](const char *name, const Decimal &v) {
        Field *field = f(name);
        field->setValue(field->dataType() == FieldType::Decimal ? v.toVariant() : QVariant(v.toString()));
    };
    put("REAL_ROOM_SUM_MONEY", sums.SumMoney);
    put("ROOM_OWE_MONEY", sums.OweMoney);
    put("COMMISSION_OWE_MONEY", sums.CommissionOweMoney);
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
