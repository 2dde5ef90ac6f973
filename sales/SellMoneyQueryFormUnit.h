#pragma once
// The money query windows: the records of one money table of every room of the
// region chosen in the tree, narrowed by the search dialog, sorted as the user
// chose, with the record count and the exact money total in the footer. A
// record's status is set in the status chooser after its stored status is read
// again (another workstation may have verified it first). The three windows are
// one design (MoneyQueryDesign.h) on the region-tree window's steps.
#include "RegionTreeForm.h"
#include "MoneyQueryDesign.h"
#include "PaymentRequests.h"

class QToolButton;

namespace velmora {

class TSellMoneyQueryForm : public TDesignedRegionForm<TMoneyQueryDesign> {
    Q_OBJECT
public:
    TSellMoneyQueryForm(QWidget *owner, const TMoneyQueryDesign &design);
    ~TSellMoneyQueryForm() override;

    QToolButton *SpeedButton10 = nullptr; // 相关房产和客户资料
    QToolButton *SpeedButton1 = nullptr;  // 相关房产付款计划 (payments received)
    QString OrderBy;
    RoundingRule Money;

    // Builds and runs the list statement, unless this region's list is shown.
    void BuildSellMoneyQuery() { showRegionRows(false); }

protected:
    void readRows() override;
    void searchTaken() override { OrderBy.clear(); }
    bool completePrint(PrintRequest &p) override;

private:
    std::optional<RoomCardRequest> roomCard();
    std::optional<ReceiptPlanLineRequest> planLine();
};

} // namespace velmora
