#pragma once
// The sums of a sale that several windows show or store: a room's total sale
// money and what is still owed of it and of its agency fees, a payment plan line's
// total and owed amount, the interest of a late payment, and the running balance
// of a room's receipts. Every window that needs one of these calls it here.
#include "Decimal.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace velmora {

class Dataset;

// What is still owed of `total` once `paid` was received (unrounded).
Decimal OwedAmount(const Decimal &total, const Decimal &paid);

// The sums of a room row, from its parts, unrounded.
struct RoomSaleSums {
    Decimal SumMoney;           // REAL_ROOM_SUM_MONEY: room money + attached rooms + attached facilities
    Decimal OweMoney;           // ROOM_OWE_MONEY: the total less the money received
    Decimal CommissionOweMoney; // COMMISSION_OWE_MONEY: agency fees due less collected
};
struct RoomSaleParts {
    Decimal RoomMoney, PertainRoomMoney, PertainFacilityMoney, PayMoney, CommissionMoney, CommissionPayMoney;
};
RoomSaleSums SaleSumsOf(const RoomSaleParts &parts);
// REAL_ROOM_SUM_MONEY alone.
Decimal RoomSumMoney(const Decimal &roomMoney, const Decimal &pertainRoomMoney, const Decimal &pertainFacilityMoney);
// ROOM_OWE_MONEY of a room whose total was recomputed: empty (null) without a
// buyer when `clearWithoutBuyer` or nothing was received, else the total less the money received.
std::optional<Decimal> RoomOweMoney(const QString &clientName, const Decimal &total, const Decimal &paid,
                                    bool clearWithoutBuyer);

// A payment plan line: its total is principal + interest and its owed amount the
// total less what was paid, both rounded by the money settings.
Decimal PlanLineSum(const Decimal &corpus, const Decimal &accrual, int moneyDecimals, const QString &roundMode);
Decimal PlanLineOwed(const Decimal &sum, const Decimal &paid, int moneyDecimals, const QString &roundMode);

// Interest of `principal` at `ratePercent` a year over `days`, on a 360-day year,
// rounded once to the fen: principal x rate x days / 36000.
Decimal LatePaymentInterest(const Decimal &principal, const Decimal &ratePercent, const Decimal &days);

// The receipts of a room as the receipt list prints them (by date, larger amounts
// first, then by number and kind), appended to `into` (an open in-memory dataset
// shaped like KQ_ROOM_PAY_MONEY_TABLE with an OWE_ROOM_MONEY column), each with what was
// still owed after it: `total` less every receipt up to it. `eachRow` fills the
// caller's own columns of a row before it is posted. A receipt that cannot be
// listed is left out and does not count; its number and the reason are returned.
struct UnlistedReceipt {
    QString ReceiptNumber; // PAY_ROOM_ID
    QString Reason;
    QString Message() const; // what the user is told
};
QList<UnlistedReceipt> ListRoomReceipts(Dataset *into, const QString &db, const QString &roomRecordId,
                                        const Decimal &total, const std::function<void(Dataset *)> &eachRow = {});

} // namespace velmora
