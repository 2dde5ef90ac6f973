#pragma once
// Money received for one room: the buyer's receipts (for the room, or for one line
// of its payment plan) and the collections of its agency fees. One design on two
// tables: a header with the room and its totals, the editors of one payment, the
// list, verification, printing, and the totals of the room (and plan line) kept
// in each payment's transaction.
#include "RoomMoneyFormUnit.h"

class QPushButton;

namespace velmora {

class TKQDBComboBox;
class TKQDBComboEdit;

// What a payment window is beyond its description: the table it writes (the
// buyer's receipts, or the collections of the agency fees) and where it stands:
// the receipts of a room, of a plan line (entered, only listed, or listed from
// the plan query), the collections of a room.
enum class TPaymentMode { Room, PlanEdit, PlanShow, PlanQuery };
struct TPaymentFlags {
    bool Collections = false;
    TPaymentMode Mode = TPaymentMode::Room;
};

class TRoomPaymentForm : public TRoomMoneyForm {
    Q_OBJECT
public:
    TRoomPaymentForm(QWidget *owner, const QString &formName, const QString &caption, TPaymentFlags flags);

    TPaymentFlags flags() const { return m_flags; }

    TKQDBComboEdit *KQDBComboEdit_Date = nullptr; // date paid
    TKQDBComboBox *KQDBComboBox_PAY_TYPE = nullptr;
    TKQDBComboEdit *KQDBComboEdit_Name = nullptr; // account name, from its value list
    QWidget *KQDBEdit_Money = nullptr;
    TKQDBComboEdit *KQDBComboEdit_PAY_EMPLOYEE_NAME = nullptr;
    QWidget *KQDBEdit_Bill = nullptr;
    QWidget *KQDBEdit_NOTE = nullptr;
    QPushButton *Button_Plan = nullptr;          // "房产付款计划": the plan line of a receipt (room receipts)
    QPushButton *button1_first = nullptr, *button1_prior = nullptr, *button1_next = nullptr, *button1_last = nullptr;

    // The room's caption, the report name and the sums row of the print.
    bool completePrint(PrintRequest &p) override;
    bool SelectPayEmployeeName();

protected:
    void FormShow() override;
    void recordShown() override;
    void button_editClick(QObject *sender) override;
    void button_deleteClick(QObject *sender) override;
    void button_saveClick(QObject *sender) override;
    void button_OkClick(QObject *sender) override;
    Dataset *OwnerRows() const override;
    bool OfPlanLine() const override { return planWindow(); }

private:
    TWindowDescription paymentDescription();
    void makeBar();
    bool planWindow() const { return m_flags.Mode != TPaymentMode::Room; }
    bool receiptsOfRoom() const { return m_flags.Mode == TPaymentMode::Room && !m_flags.Collections; }
    QString table() const { return description().Table; }
    QString dateField() const;
    QString moneyField() const;
    bool pickPayDate();
    void openPlanLine();
    QString roomAdd() const;

    TPaymentFlags m_flags;
};

class TSelectRoomIntoMneyEditForm : public TRoomPaymentForm {
    Q_OBJECT
public:
    explicit TSelectRoomIntoMneyEditForm(QWidget *owner = nullptr);
};

class TSelectOughtIntoMneyEditForm : public TRoomPaymentForm {
    Q_OBJECT
public:
    explicit TSelectOughtIntoMneyEditForm(QWidget *owner = nullptr);
};

class TSelectOughtIntoMneyShowForm : public TRoomPaymentForm {
    Q_OBJECT
public:
    explicit TSelectOughtIntoMneyShowForm(QWidget *owner = nullptr);
};

class TSelectOughtIntoMneyForm : public TRoomPaymentForm {
    Q_OBJECT
public:
    explicit TSelectOughtIntoMneyForm(QWidget *owner = nullptr);
};

class TSelectRoomClientCommissionPayMoneyForm : public TRoomPaymentForm {
    Q_OBJECT
public:
    explicit TSelectRoomClientCommissionPayMoneyForm(QWidget *owner = nullptr);
};

} // namespace velmora
