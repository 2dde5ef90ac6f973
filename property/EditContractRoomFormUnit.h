#pragma once
// The agency-contract figures of the rooms the register shows, one room at a time
// on the register's room dataset: the contract base price and amount, the
// commission rate in percent and the commissions that follow from them, kept in
// step while the user types.
#include "WindowRequests.h"
#include "KQBasePopFormUnit.h"

#include "ContractCommission.h"

class QLabel;

namespace velmora {

class TKQLDBComboEdit;

class TEditContractRoomForm : public TKQBasePopEditShowForm, public TakesRequest<RecordEditRequest> {
    Q_OBJECT
public:
    explicit TEditContractRoomForm(QWidget *owner = nullptr);
    void takeRequest(const RecordEditRequest &r) override
    {
        EditQuery = r.EditQuery;
        Rights = r.Rights;
        r.Money.applyTo(MoneyDecimals, MoneyRoundMode);
        r.Price.applyTo(PriceDecimals, PriceRoundMode);
    }

    int MoneyDecimals = 2;
    QString MoneyRoundMode = QStringLiteral("四舍五入");
    int PriceDecimals = 2;
    QString PriceRoundMode = QStringLiteral("四舍五入");

    QLabel *LabelTitle = nullptr; // the room's address
    TKQLDBComboEdit *EditPrice = nullptr;     // 合同底价
    TKQLDBComboEdit *EditSellMoney = nullptr; // 合同金额
    TKQLDBComboEdit *EditRate = nullptr;      // 佣金比例
    TKQLDBComboEdit *EditMoney = nullptr;     // 底价佣金
    TKQLDBComboEdit *EditRealMoney = nullptr; // 实售佣金, read-only
    TKQLDBComboEdit *EditOutMoney = nullptr;  // 溢价佣金, read-only

protected:
    // The room's address over the figures.
    void recordShown() override;
    void button_editClick(QObject *sender) override;

private:
    void Typed(TKQLDBComboEdit *box);
    Decimal number(TKQLDBComboEdit *box) const;
    Decimal column(const char *field) const;
    void setMoney(const char *field, const Decimal &value);
    void Premium();
};

} // namespace velmora
