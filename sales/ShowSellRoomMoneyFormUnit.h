#pragma once
// The receipts behind one row of a statistics window: a read-only list of the
// receipts of the opener's condition (over A the receipts and B their rooms),
// with the columns, sort orders, colours and printing of the payments-received
// window. The opener hands the condition as terms with values, which are bound.
#include "KQAppPopFormUnit.h"
#include "FieldsData.h"
#include "WindowRequests.h"

namespace velmora {

class TKQ3DLabel;

class TShowSellRoomMoneyForm : public TKQAppPopForm, public TakesRequest<DrillListRequest> {
    Q_OBJECT
public:
    explicit TShowSellRoomMoneyForm(QWidget *owner = nullptr);

    TKQ3DLabel *KQ3DLabel1 = nullptr;
    QString Title;
    DrillCondition Condition;
    DrillSql Search; // the opener's search, its values bound
    DrillThrough Through = DrillThrough::Rows;
    QString OrderBy;

    void takeRequest(const DrillListRequest &request) override;

protected:
    void FormShow() override;

    bool completePrint(PrintRequest &p) override;
};

} // namespace velmora
