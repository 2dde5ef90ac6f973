#pragma once
// The payment-plan query: the plan lines of the rooms of the chosen region that
// meet the search, in one of four orders, with exact totals; a line's status is
// set after its stored status is read again; the room card and the receipts of a
// line; the user's due-prompt settings. Opened by the start-up prompt it lists
// the due lines without asking for a search.
#include "SalesWindowParts.h"
#include "RegionTreeForm.h"
#include "WindowRequests.h"

#include <QPointer>

class QToolButton;
class QTreeWidgetItem;

namespace velmora {

class TFindFormDialog;
class TKQ3DLabel;
class TKQNDBGrid;
class TKQTreeView;
class TSelectEmployeeForm;

class TSellClientOughtMoneyForm : public TRegionTreeForm, public TakesRequest<PayPlanPromptRequest> {
    Q_OBJECT
public:
    explicit TSellClientOughtMoneyForm(QWidget *owner = nullptr);
    ~TSellClientOughtMoneyForm() override;

    TKQ3DLabel *KQ3DLabel1 = nullptr;
    TKQNDBGrid *DBGrid1 = nullptr;
    QToolButton *SpeedButton10 = nullptr; // 相关房产和客户资料
    QToolButton *SpeedButton1 = nullptr;  // 相关收款资料
    TFindFormDialog *FindFormDialog = nullptr;
    TKQQuery *QyFieldName = nullptr;

    bool PromptMode = false;
    int PromptDays = 0;
    QString FindCondition;
    QString OrderBy;
    RoundingRule Money;

    void takeRequest(const PayPlanPromptRequest &request) override;
    void OpenClientOughtMoneyList();

protected:
    void FormShow() override;
    void button_checkClick(QObject *sender) override;
    void Print() override;

private:
    bool runSearch();
    void findClick();
    void regionChosen() override;
    void roomCardClick();
    void receiptsClick();
    TSelectEmployeeForm *employeePicker();

    TFieldsDataRef m_columns;
    QString m_opened;
    LazyEmployeePicker m_employeePicker;
};

} // namespace velmora
