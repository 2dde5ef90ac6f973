#pragma once
// The payment plan of a sold room: its plan lines (item, due date, principal,
// interest, total, paid and owed), listed by due date. The editor adds, edits,
// deletes, verifies and prints lines, works out interest and instalment schedules
// and opens the receipts of a line; its browse twin lists and verifies only.
// The opener hands over its room list positioned on the room ("RoomDataSet"),
// the shared employee picker, the money decimals and rounding mode and the rights;
// without rights handed over the window has none.
#include "KQAppPopFormUnit.h"
#include "PaymentRequests.h"
#include "FieldsData.h"

#include <QPointer>

class QLabel;
class QPushButton;

namespace velmora {

class Dataset;
class Field;
class TKQDBComboEdit;
class TFindFormDialog;
class TKQNDBGrid;
struct TCellCanvas;
struct TGridDrawState;

class TSelectClientOughtChargeItemForm : public TKQAppPopForm, public TakesRequest<RoomWindowRequest> {
    Q_OBJECT
public:
    explicit TSelectClientOughtChargeItemForm(QWidget *owner = nullptr) : TSelectClientOughtChargeItemForm(owner, false) {}
    ~TSelectClientOughtChargeItemForm() override;
    void takeRequest(const RoomWindowRequest &r) override;

    QLabel *Label1 = nullptr;  // the room and its client
    QLabel *Label2 = nullptr;  // the search condition
    TKQDBComboEdit *KQDBComboEdit_CHARGE_ITEM_NAME = nullptr;
    TKQDBComboEdit *KQDBComboEdit_CHARGE_LIMIT_DATE = nullptr;
    QWidget *KQDBEdit_CHARGE_CORPUS_MONEY = nullptr;
    QWidget *KQDBEdit_CHARGE_ACCRUAL_MONEY = nullptr; // the editor: a button edit opening the interest calculator
    QWidget *KQDBEdit_CHARGE_SUM_MONEY = nullptr;
    QWidget *KQDBEdit_CHARGE_PAY_MONEY = nullptr;
    QWidget *KQDBEdit_CHARGE_OWE_MONEY = nullptr;
    QWidget *KQDBEdit_NOTE = nullptr;
    QWidget *Panel4 = nullptr; // the upper bar
    QPushButton *button_check = nullptr;
    QPushButton *button1_first = nullptr;
    QPushButton *button1_prior = nullptr;
    QPushButton *button1_next = nullptr;
    QPushButton *button1_last = nullptr;
    QPushButton *button_pay = nullptr;       // 收款明细
    QPushButton *button_calculate = nullptr; // 分期付款计算 (editor only)
    TFindFormDialog *FindFormDialog = nullptr;

    QPointer<Dataset> RoomDataSet;
    QPointer<QObject> EmployeePicker;
    int MoneyDecimals = 2;
    QString MoneyRoundMode = QStringLiteral("四舍五入");
    QString MasterDataSetPath;
    TPrintFieldsArray FieldDescriptors; // the room's print fields, for the plan's templates

    bool isEditor() const { return m_editor; }
    // The condition of the last search ('' for all lines).
    QString FindCondition() const { return m_condition; }
    // Reloads the lines of the current room.
    void FindClientOughtItems();

    // The window kind of a plan line's receipts.
    static QString ReceiptsKind();

protected:
    TSelectClientOughtChargeItemForm(QWidget *owner, bool editor);
    void FormShow() override;
    void button_saveClick(QObject *sender) override;

private:

    void makeBars();
    void connectRules();
    void fillEmptyAmounts();
    void colourLine(TKQNDBGrid *grid, TCellCanvas &canvas, const TGridDrawState &state);
    QString roomText(const char *field) const;
    QString storedStatus() const;
    void fieldChanged(Field *f);
    void beforeDelete();
    void findClick();
    void checkClick();
    void printClick();
    // The plan's columns with the room's print fields, the sums row and the room's caption.
    bool completePrint(PrintRequest &p) override;
    QString roomCaption() const;
    void moveRoom(int step);
    void payClick();
    void calculateClick();
    void interestClick();
    bool pickItemName(); // true when a name was picked
    bool pickDueDate();
    void followButtons();

    bool m_editor;
    bool m_recalculating = false;
    QString m_condition;
    QString m_findText;
};

class TSelectClientOughtChargeItemEditForm : public TSelectClientOughtChargeItemForm {
    Q_OBJECT
public:
    explicit TSelectClientOughtChargeItemEditForm(QWidget *owner = nullptr) : TSelectClientOughtChargeItemForm(owner, true) {}
};

// One plan line, shown from a receipt entered against it: the line of the room
// ("RoomDataSet") that the receipt ("ReceiptDataSet") names, its status, and the
// receipts of that line, read-only.
class TShowClientOughtChargeItemForm : public TKQAppPopShowForm, public TakesRequest<ReceiptPlanLineRequest> {
    Q_OBJECT
public:
    explicit TShowClientOughtChargeItemForm(QWidget *owner = nullptr);
    void takeRequest(const ReceiptPlanLineRequest &r) override
    {
        RoomDataSet = r.RoomDataSet;
        ReceiptDataSet = r.ReceiptDataSet;
    }

    QLabel *Label1 = nullptr;      // the room
    QLabel *PanelStatus = nullptr; // the line's status
    QPushButton *button_pay = nullptr; // 付款明细
    QList<QWidget *> Editors;      // the line's columns, read-only

    QPointer<Dataset> RoomDataSet;
    QPointer<Dataset> ReceiptDataSet;

    void OpenClientOughtItem();

protected:
    void showEvent(QShowEvent *e) override;
    // The line's status beside the room.
    void recordShown() override;

private:
    QString text(Dataset *ds, const char *field) const;
    void payClick();
    bool m_shown = false;
};

} // namespace velmora
