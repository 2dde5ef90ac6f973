#pragma once
// The mortgage calculator of the main menu: from a home's total price, the loan
// ratio (or the down payment, or the loan itself, each worked out from the others)
// and a commercial or housing-fund rate per loan length, the two repayment
// schedules of the loan. The ratio typed last is kept for every workstation.
#include "LoanCalculatorFormUnit.h"

namespace velmora {

class TMoneyAccrualCalculateForm : public TLoanCalculatorForm {
    Q_OBJECT
public:
    explicit TMoneyAccrualCalculateForm(QWidget *owner = nullptr);

    QRadioButton *RadioButton3 = nullptr; // 使用商业贷款
    QRadioButton *RadioButton4 = nullptr; // 使用公积金贷款
    TKQLComboEdit *KQLComboEdit1 = nullptr; // total price, 万元
    TKQLComboEdit *KQLComboEdit2 = nullptr; // loan ratio, %
    TKQLComboEdit *KQLComboEdit3 = nullptr; // down payment, 万元
    TKQLComboEdit *KQLComboEdit4 = nullptr; // loan, 万元

protected:
    QString rateColumn(int years) const override;
    bool readTerms(LoanTerms &terms) override;
    Decimal firstPayment(const Decimal &m) const override { return m; }
    Decimal secondPayment(const Decimal &m) const override { return m; }
    QString parameterLine() const override;
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void priceChanged();
    void ratioTyped();
    void downTyped();
    void loanTyped();
    void ratioFromLoan(const Decimal &price, const Decimal &loan);
    void storeRatio();
    bool m_ratioRead = false;
};

} // namespace velmora
