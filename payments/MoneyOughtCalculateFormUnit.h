#pragma once
// The instalment schedule of a room's payment plan: an amount in units of ten
// thousand yuan over 1 to 30 years at an annual rate, by both methods; the chosen
// method's months are saved as plan lines of the room, due on a chosen day of each
// month from a chosen first month, all of them or none.
#include "LoanCalculatorFormUnit.h"
#include "PaymentRequests.h"

#include <QPointer>

namespace velmora {

class TKQQuery;

class TMoneyOughtCalculateForm : public TLoanCalculatorForm, public TakesRequest<PlanScheduleRequest> {
    Q_OBJECT
public:
    explicit TMoneyOughtCalculateForm(QWidget *owner = nullptr);
    void takeRequest(const PlanScheduleRequest &r) override;

    TKQLComboEdit *KQLComboEdit4 = nullptr; // amount, 万元
    TKQComboBox *KQComboBox2 = nullptr;     // due day 每月1日 .. 每月31日
    QPushButton *BitBtn2 = nullptr;         // 保存

    // The room's plan lines, into which the schedule is saved.
    QPointer<TKQQuery> PlanLineQuery;
    int MoneyDecimals = 2;
    QString MoneyRoundMode = QStringLiteral("四舍五入");

    // Save (BitBtn2).
    void SaveSchedule();

protected:
    bool readTerms(LoanTerms &terms) override;
    Decimal firstPayment(const Decimal &m) const override;
    Decimal secondPayment(const Decimal &m) const override;
    QString parameterLine() const override;

private:
    void writeLines(TKQQuery *set, int year, int month, int day);
};

} // namespace velmora
