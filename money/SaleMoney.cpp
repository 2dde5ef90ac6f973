/*
 * Holds the arithmetic of a sale as small functions built on one subtraction, OwedAmount, so that
 * every owed figure follows the same rule. Rounding is applied only by the plan line and interest
 * functions. ListRoomReceipts uses the same subtraction to carry a running balance while it copies
 * stored receipts into a dataset.
 */
#include "SaleMoney.h"

#include "Database.h"
#include "Dataset.h"
#include "Field.h"
#include "MoneyRounding.h"

#include <QSqlRecord>

namespace velmora {

// Not held at zero, so an overpayment gives a negative amount.
Decimal OwedAmount(const Decimal &total, const Decimal &paid) { return total - paid; }

Decimal RoomSumMoney(const Decimal &roomMoney, const Decimal &pertainRoomMoney, const Decimal &pertainFacilityMoney)
{
    return roomMoney + pertainRoomMoney + pertainFacilityMoney;
}

RoomSaleSums SaleSumsOf(const RoomSaleParts &p)
{
    const Decimal sum = RoomSumMoney(p.RoomMoney, p.PertainRoomMoney, p.PertainFacilityMoney);
    return {sum, OwedAmount(sum, p.PayMoney), OwedAmount(p.CommissionMoney, p.CommissionPayMoney)};
}

std::optional<Decimal> RoomOweMoney(const QString &clientName, const Decimal &total, const Decimal &paid,
                                    bool clearWithoutBuyer)
{
    // Without a buyer, 100 received of 1000 still gives 900 unless clearWithoutBuyer is set;
    // nothing received gives no value.
    if (clientName.trimmed().isEmpty() && (clearWithoutBuyer || paid.isZero()))
        return std::nullopt;
    return OwedAmount(total, paid);
}

Decimal PlanLineSum(const Decimal &corpus, const Decimal &accrual, int moneyDecimals, const QString &roundMode)
{
    return RoundMoney(moneyDecimals, roundMode, corpus + accrual);
}

Decimal PlanLineOwed(const Decimal &sum, const Decimal &paid, int moneyDecimals, const QString &roundMode)
{
    return RoundMoney(moneyDecimals, roundMode, OwedAmount(sum, paid));
}

Decimal LatePaymentInterest(const Decimal &principal, const Decimal &ratePercent, const Decimal &days)
{
    // 36000 is 360 days times 100 for the percentage. 100000 at 6 percent for 30 days is 18000000
    // / 36000 = 500.00.
    return *(principal * ratePercent * days).divided(Decimal(36000), 2);
}

QString UnlistedReceipt::Message() const
{
    return QStringLiteral("票据编号为 %1 的收款资料不能列入打印：%2").arg(ReceiptNumber, Reason);
}

QList<UnlistedReceipt> ListRoomReceipts(Dataset *into, const QString &db, const QString &roomRecordId,
                                        const Decimal &total, const std::function<void(Dataset *)> &eachRow)
{
    QList<UnlistedReceipt> unlisted;
    QSqlQuery q = runSql(db,
                         QStringLiteral("SELECT * FROM KQ_ROOM_PAY_MONEY_TABLE WHERE ROOM_RECORD_ID = ? "
                                        "ORDER BY PAY_ROOM_DATE, PAY_ROOM_MONEY DESC, PAY_ROOM_ID, PAY_TYPE"),
                         {roomRecordId});
    const QSqlRecord rec = q.record();
    Decimal owed = total;
    while (q.next()) {
        try {
            into->append();
            for (Field *f : into->fields()) {
                // Only data fields with a column of the same name are copied.
                const int i = f->kind() == FieldKind::Data ? rec.indexOf(f->fieldName()) : -1;
                if (i >= 0)
                    f->setValue(q.value(i));
            }
            const Field *amount = into->findField(QStringLiteral("PAY_ROOM_MONEY"));
            // A receipt without an amount leaves the balance unchanged.
            const Decimal after = amount && !amount->isNull() ? OwedAmount(owed, amount->asDecimal()) : owed;
            into->fieldByName(QStringLiteral("OWE_ROOM_MONEY"))->setValue(after.toVariant());
            if (eachRow)
                eachRow(into);
            into->post(); // in memory only
            // Moved on only after the post succeeded. From 1000, receipts of 300 and 200 show 700
            // and 500; if the first fails, the second shows 800.
            owed = after;
        } catch (const std::exception &e) {
            if (into->isEditing())
                into->cancel();
            unlisted.append({q.value(QStringLiteral("PAY_ROOM_ID")).toString().trimmed(), QString::fromUtf8(e.what())});
        }
    }
    into->first();
    return unlisted;
}

} // namespace velmora
