#pragma once
// The payment-plan query: the plan lines of the rooms of the chosen region that
// meet the search, in one of four orders, with exact totals; a line's status is
// set after its stored status is read again; the room card and the receipts of a
// line; the user's due-prompt settings. Opened by the start-up prompt it lists
// the due lines without asking for a search.
#include "RegionTreeForm.h"
#include "WindowRequests.h"

class QToolButton;

namespace velmora {

class TSellClientOughtMoneyForm : public TRegionTreeForm, public TakesRequest<PayPlanPromptRequest> {
    Q_OBJECT
public:
    explicit TSellClientOughtMoneyForm(QWidget *owner = nullptr);
    ~TSellClientOughtMoneyForm() override;

    QToolButton *SpeedButton10 = nullptr; // 相关房产和客户资料
    QToolButton *SpeedButton1 = nullptr;  // 相关收款资料
    TKQQuery *QyFieldName = nullptr;

    bool PromptMode = false; // the due lines of the start-up prompt, asked no search
    QString OrderBy;
    RoundingRule Money;

    void takeRequest(const PayPlanPromptRequest &request) override;
    void OpenClientOughtMoneyList();

protected:
    bool askSearchAtShow() override { return !PromptMode && TRegionTreeForm::askSearchAtShow(); }
    void searchTaken() override { OrderBy.clear(); }
    void readRows() override { OpenClientOughtMoneyList(); }
    bool completePrint(PrintRequest &p) override;

private:
    void roomCardClick();
    void receiptsClick();

    TFieldsDataRef m_columns;
};

} // namespace velmora
