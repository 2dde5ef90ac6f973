#pragma once
// 批处理 of the register: one operation on every room the room grid shows (set a
// status, re-price, move, delete), a copy of a region with its sub-regions and
// rooms, or rooms imported from a spreadsheet. Long runs show the progress window;
// the status and move runs write their rows in groups of 100.
#include "WindowKinds.h"
#include <QString>

namespace velmora {

struct TRegisterContext;

// The window kind of the spreadsheet import the batch opens (it takes a RoomImportRequest).
inline const QString kRoomExcelImportKind = kinds::SelectRoomExcelInto;

// Rows written per group by the status and move runs.
inline constexpr int kBatchFlushRows = 100;
// How often, in milliseconds, 批量审核 and 批量调价 look at their progress window.
inline constexpr int kBatchPollMs = 40;

// The six-way choice of 批处理 (rooms mode only), then the chosen operation.
void RunRegisterBatch(const TRegisterContext &form);

void BatchVerifyRooms(const TRegisterContext &form);
void BatchAdjustPrices(const TRegisterContext &form);
void BatchCopyRegion(const TRegisterContext &form);
void BatchImportRooms(const TRegisterContext &form);
void BatchMoveRooms(const TRegisterContext &form);
void BatchDeleteRooms(const TRegisterContext &form);

} // namespace velmora
