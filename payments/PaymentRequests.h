#pragma once
// What the payment windows hand each other beyond the room-window request.
#include "Decimal.h"
#include "WindowRequests.h"

namespace velmora {

// The plan line a receipt was entered against, shown from that receipt.
struct ReceiptPlanLineRequest {
    QPointer<Dataset> RoomDataSet;    // the room of the receipts
    QPointer<Dataset> ReceiptDataSet; // positioned on the receipt: its CHARGE_OUGHT_ID names the line
};

// The instalment calculator of a room's plan: the plan lines a schedule is saved into.
struct PlanScheduleRequest {
    QPointer<TKQQuery> PlanLineQuery;
    RoundingRule Money;
};

// The interest calculator of the plan line being edited: the line's principal as typed.
struct PlanLineInterestRequest {
    QString CorpusText;
};
// After OK: the principal and interest the calculator settled on.
struct PlanLineInterest {
    Decimal Corpus;
    Decimal Accrual;
};
class ShowsPlanLineInterest {
public:
    virtual ~ShowsPlanLineInterest() = default;
    virtual PlanLineInterest chosenInterest() const = 0;
};

} // namespace velmora
