#pragma once
// What the payment windows hand each other beyond the room-window request.
#include "WindowRequests.h"

namespace velmora {

// The plan line a receipt was entered against, shown from that receipt.
struct ReceiptPlanLineRequest {
    QPointer<Dataset> RoomDataSet;    // the room of the receipts
    QPointer<Dataset> ReceiptDataSet; // positioned on the receipt: its CHARGE_OUGHT_ID names the line
};

} // namespace velmora
