#pragma once
// The names the room windows share: the room table and its key, the rights group
// and programs of room sales, the status categories, and the kind names of the
// windows that hang on a room (registered by the folders that build them).
#include "RightsNames.h"
#include "Database.h"
#include "WindowKinds.h"

#include <QString>
#include <QStringList>

namespace velmora {

inline const QString kRoomDatabase = QString::fromLatin1(kMainDatabaseName);
inline const QString kRoomTable = QStringLiteral("KQ_ROOM_TABLE");
inline const QString kRoomKey = QStringLiteral("ROOM_RECORD_ID");
inline const QString kSalesGroup = velmora::rights::SalesGroup;
inline const QString kRoomProgram = velmora::rights::RoomProgram;
inline const QString kFinalStatusType = QStringLiteral("完成状态");
inline const QString kInitialStatusType = QStringLiteral("初始状态");
// The room's unit price and amounts, shown as money in every room window.
inline const QStringList kRoomMoneyColumns{
    "REAL_SELL_PRICE",      "REAL_ROOM_MONEY", "REAL_PERTAIN_ROOM_MONEY", "REAL_PERTAIN_FACILITY_MONEY",
    "REAL_ROOM_SUM_MONEY",  "ROOM_FIRST_PAY_MONEY", "ROOM_PAY_MONEY",     "ROOM_OWE_MONEY",
    "COMMISSION_MONEY",     "COMMISSION_PAY_MONEY", "COMMISSION_OWE_MONEY"};

// The rights programs of the money windows and the refusals without their browse right.
inline const QString kReceiptProgram = velmora::rights::ReceiptProgram;
inline const QString kSellerProgram = velmora::rights::SellerProgram;
inline const QString kSellerRightMsg = QStringLiteral("您没有房产销售人员佣金管理的浏览权限");
inline const QString kPlanProgram = velmora::rights::PlanProgram;
inline const QString kPlanRightMsg = QStringLiteral("您没有房产付款计划资料的浏览权限");

// Window kinds, by the class names of their windows (named in WindowKinds.h).
inline const QString kReceiptsKind = kinds::Receipts;
inline const QString kCommissionPayKind = kinds::CommissionPay;
inline const QString kCommissionDueKind = kinds::CommissionDue;
inline const QString kSellerMoneyKind = kinds::SellerMoney;
inline const QString kPayPlanEditKind = kinds::PayPlanEdit;
inline const QString kPayPlanKind = kinds::PayPlan;
inline const QString kPertainRoomsKind = kinds::PertainRooms;
inline const QString kPertainFacilitiesKind = kinds::PertainFacilities;
inline const QString kRoomPicturesKind = kinds::SelectRoomPicture;
inline const QString kModelPicturesKind = kinds::SelectRoomModelPicture;
inline const QString kRoomFilesKind = kinds::SelectRoomFile;
inline const QString kPrintEntryKind = kinds::PrintEntry;

} // namespace velmora
