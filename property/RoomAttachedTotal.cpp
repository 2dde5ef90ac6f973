/*
 * Brings a room row's money columns in line with its attached items and its own parts.
 * StoreAttachedTotal takes the items' total from the database and posts it through the room's own
 * dataset, but only when it differs from the column. KeepRoomSaleSums derives the sale sum and
 * both owed amounts from six columns of the row, reading and writing through RoomMoneyOf and
 * PutRoomMoney so that decimal and text columns both work.
 */
#include "RoomAttachedTotal.h"

#include "KQDataSourceUnit.h"
#include "MoneyText.h"
#include "KQQueryUnit.h"
#include "RoomTotalsUnit.h"
#include "SaleMoney.h"

#include <QScopeGuard>

namespace velmora {

Decimal RoomMoneyOf(const Field *field)
{
    // Decimal columns are read as they are kept, other columns from their text.
    return field->dataType() == FieldType::Decimal ? field->asDecimal() : StrToMoney(field->asString());
}

void PutRoomMoney(Field *field, const Decimal &v)
{
    const bool decimal = field->dataType() == FieldType::Decimal;
    if (decimal) {
        // A null column is not taken as equal, so even a zero amount gets written into it.
        const ValueRef held = field->ref(); // read once, where it lies
        if (!held.isNull() && held.toDecimal() == v)
            return; // holds that amount already
    }
    field->setValue(decimal ? v.toVariant() : QVariant(v.toString()));
}

void KeepRoomSaleSums(Dataset *room)
{
    // The order of the names fixes the indexes below: f[0] to f[5] are read, f[6] to f[8] written.
    thread_local FieldsByName<9> names({"REAL_ROOM_MONEY", "REAL_PERTAIN_ROOM_MONEY", "REAL_PERTAIN_FACILITY_MONEY",
                                        "ROOM_PAY_MONEY", "COMMISSION_MONEY", "COMMISSION_PAY_MONEY",
                                        "REAL_ROOM_SUM_MONEY", "ROOM_OWE_MONEY", "COMMISSION_OWE_MONEY"});
    const auto &f = names.of(room);
    const RoomSaleSums sums = SaleSumsOf({RoomMoneyOf(f[0]), RoomMoneyOf(f[1]), RoomMoneyOf(f[2]), RoomMoneyOf(f[3]),
                                          RoomMoneyOf(f[4]), RoomMoneyOf(f[5])});
    PutRoomMoney(f[6], sums.SumMoney);
    PutRoomMoney(f[7], sums.OweMoney);
    PutRoomMoney(f[8], sums.CommissionOweMoney);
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
    // Without a total the room keeps its present value.
    if (!stored)
        return false;
    const Decimal sum = *stored;
    if (sum == StrToMoney(column->asString()))
        return false;

    room->disableControls();
    // Runs on every way out, a throwing save included, so the controls are enabled again in each
    // case.
    const auto restore = qScopeGuard([room] {
        room->enableControls();
        if (auto *ds = qobject_cast<TKQDataSource *>(room->KQDS.data()))
            ds->UpdateButtonRights();
    });
    // Saving here also posts whatever else was changed in the row; editing is then resumed.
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
        // Dropping the edit first discards the new total before the error goes on to the caller.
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
