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

// The table a payment window works on.
struct TPaymentMember {
    const char *table;
    const char *dateField;
    const char *nameField;  // account name
    const char *nameTable;  // its value list
    const char *moneyField;
    const char *billField;
    const char *layoutName; // the grid layout key
    bool payKinds;          // receipts have a kind of payment
};
extern const TPaymentMember kReceipts;
extern const TPaymentMember kCollections;

// Where the window stands: the receipts of a room, the receipts of a plan line
// (entered, only listed, or listed from the plan query), the collections of a room.
enum class TPaymentMode { Room, PlanEdit, PlanShow, PlanQuery };

class TRoomPaymentForm : public TRoomMoneyForm {
    Q_OBJECT
public:
    TRoomPaymentForm(QWidget *owner, const TPaymentMember &member, TPaymentMode mode, const QString &formName,
                     const QString &caption);

    const TPaymentMember &member() const { return m_member; }
    TPaymentMode mode() const { return m_mode; }

    QWidget *KQDBComboEdit_Date = nullptr;       // date paid
    TKQDBComboBox *KQDBComboBox_PAY_TYPE = nullptr;
    TKQDBComboEdit *KQDBComboEdit_Name = nullptr; // account name, from its value list
    QWidget *KQDBEdit_Money = nullptr;
    TKQDBComboEdit *KQDBComboEdit_PAY_EMPLOYEE_NAME = nullptr;
    QWidget *KQDBEdit_Bill = nullptr;
    QWidget *KQDBEdit_NOTE = nullptr;
    QPushButton *Button_Plan = nullptr;          // "房产付款计划": the plan line of a receipt (room receipts)
    QPushButton *button1_first = nullptr, *button1_prior = nullptr, *button1_next = nullptr, *button1_last = nullptr;

    // The totals of the header, from the room (and plan line) rows as now stored.
    void ShowTotals();
    void PrintPayMoneyBill();
    bool SelectPayEmployeeName();

protected:
    void FormShow() override;
    void button_editClick(QObject *sender) override;
    void button_deleteClick(QObject *sender) override;
    void button_saveClick(QObject *sender) override;
    void button_OkClick(QObject *sender) override;
    Dataset *OwnerRows() const override;
    bool OfPlanLine() const override { return planWindow(); }

private:
    bool planWindow() const { return m_mode != TPaymentMode::Room; }
    bool receiptsOfRoom() const { return m_mode == TPaymentMode::Room && m_member.payKinds; }
    QString field(const char *name) const { return QString::fromLatin1(name); }
    void makeEditors();
    void openPlanLine();
    QString roomAdd() const;

    TPaymentMember m_member;
    TPaymentMode m_mode;
    TFieldsDataRef m_fields;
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
