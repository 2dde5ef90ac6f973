#pragma once
// The salespeople's commissions of one room: who, on which sales amount, at which
// rate (a percentage), and the commission earned; the room's total of them kept
// with every line written. The view twin lists the lines without amounts and
// rate, and without editing.
#include "RoomMoneyFormUnit.h"

namespace velmora {

class TKQDBComboEdit;
class TKQLDBComboEdit;

class TSelectRoomEmployeeMoneyForm : public TRoomMoneyForm {
    Q_OBJECT
public:
    explicit TSelectRoomEmployeeMoneyForm(QWidget *owner = nullptr) : TSelectRoomEmployeeMoneyForm(owner, false) {}

    TKQDBComboEdit *KQDBComboEdit_SELL_EMPLOYEE_NAME = nullptr;
    TKQLDBComboEdit *KQDBEdit_SELL_EMPLOYEE_PAY_MONEY = nullptr; // not in the view twin
    TKQLDBComboEdit *KQDBEdit_SELL_EMPLOYEE_RATE = nullptr;      // not in the view twin
    TKQLDBComboEdit *KQDBEdit_SELL_EMPLOYEE_MONEY = nullptr;
    QWidget *KQDBEdit_NOTE = nullptr;

    // The commission of a sales amount at a rate in percent, rounded by the money settings.
    static QString Commission(const QString &amount, const QString &rate, int decimals, const QString &mode);
    // The rate in percent (two places) that gives a commission on a sales amount;
    // empty for a commission of 0 or a sales amount of 0.
    static QString CommissionRate(const QString &commission, const QString &amount);
    // The print field list: the window's own entries, then the room's print fields
    // (as many of them as there are, up to the list's slots) with DetailList cleared.
    TPrintFieldsArray PrintFieldList() const;

    void RecalcCommission(const QString &amount, const QString &rate);
    void RecalcCommissionRate(const QString &commission);
    // The line's fields with the room's, the room's caption and the sums row of the print.
    bool completePrint(PrintRequest &p) override;

protected:
    TSelectRoomEmployeeMoneyForm(QWidget *owner, bool viewOnly);
    void FormShow() override;

private:
    TWindowDescription commissionDescription();
    bool m_viewOnly;
};

class TShowRoomEmployeeMoneyForm : public TSelectRoomEmployeeMoneyForm {
    Q_OBJECT
public:
    explicit TShowRoomEmployeeMoneyForm(QWidget *owner = nullptr) : TSelectRoomEmployeeMoneyForm(owner, true) {}
};

} // namespace velmora
