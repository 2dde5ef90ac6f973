#pragma once
// The room receipts printout of the register and of the room card (print key
// EditRoomPayForm): the room's receipts staged with the balance left after each
// (ListRoomReceipts), the detail list of master-detail templates over the room.
#include "PrintFieldLists.h"
#include "WindowRequests.h"

namespace velmora {

// The staged receipt columns with their captions, in print order.
const TColumnCaptions &ReceiptPrintColumns();
// The receipt columns listed and exported: those up to the note, without the room.
TColumnCaptions ReceiptListedColumns();
// The printout of `staged`, the receipts of the room at `roomAdd`, over the room
// rows at `masterDataSetPath`.
PrintRequest ReceiptPrintRequest(Dataset *staged, const QString &roomAdd, const QString &masterDataSetPath);

} // namespace velmora
