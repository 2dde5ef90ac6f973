#pragma once
// The names the room windows share: the room table and its key, the rights group
// and programs of room sales, the status categories, and the kind names of the
// windows that hang on a room (registered by the folders that build them).
#include "Database.h"

#include <QString>
#include <QStringList>

namespace velmora {

inline const QString kRoomDatabase = QString::fromLatin1(kMainDatabaseName);
inline const QString kRoomTable = QStringLiteral("KQ_ROOM_TABLE");
inline const QString kRoomKey = QStringLiteral("ROOM_RECORD_ID");
inline const QString kSalesGroup = QStringLiteral("房产销售管理");
inline const QString kRoomProgram = QStringLiteral("房产和客户资料录入编辑");
inline const QString kFinalStatusType = QStringLiteral("完成状态");
inline const QString kInitialStatusType = QStringLiteral("初始状态");
// The room's unit price and amounts, shown as money in every room window.
inline const QStringList kRoomMoneyColumns{
    "REAL_SELL_PRICE",      "REAL_ROOM_MONEY", "REAL_PERTAIN_ROOM_MONEY", "REAL_PERTAIN_FACILITY_MONEY",
    "REAL_ROOM_SUM_MONEY",  "ROOM_FIRST_PAY_MONEY", "ROOM_PAY_MONEY",     "ROOM_OWE_MONEY",
    "COMMISSION_MONEY",     "COMMISSION_PAY_MONEY", "COMMISSION_OWE_MONEY"};

// The rights programs of the money windows and the refusals without their browse right.
inline const QString kReceiptProgram = QStringLiteral("房产销售收款资料管理");
inline const QString kReceiptRightMsg = QStringLiteral("您没有房产销售收付款资料的浏览权限");
inline const QString kSellerProgram = QStringLiteral("销售人员销售佣金管理");
inline const QString kSellerRightMsg = QStringLiteral("您没有房产销售人员佣金管理的浏览权限");
inline const QString kPlanProgram = QStringLiteral("房产销售付款计划管理");
inline const QString kPlanRightMsg = QStringLiteral("您没有房产付款计划资料的浏览权限");

// Window kinds, by the class names of their windows.
inline const QString kReceiptsKind = QStringLiteral("SelectRoomIntoMneyEditForm");
inline const QString kCommissionPayKind = QStringLiteral("SelectRoomClientCommissionPayMoneyForm");
inline const QString kCommissionDueKind = QStringLiteral("SelectRoomClientCommissionForm");
inline const QString kSellerMoneyKind = QStringLiteral("SelectRoomEmployeeMoneyForm");
inline const QString kPayPlanEditKind = QStringLiteral("SelectClientOughtChargeItemEditForm");
inline const QString kPayPlanKind = QStringLiteral("SelectClientOughtChargeItemForm");
inline const QString kPertainRoomsKind = QStringLiteral("SelectClientRoomPertainRoomForm");
inline const QString kPertainFacilitiesKind = QStringLiteral("SelectClientRoomPertainFacilityForm");
inline const QString kRoomPicturesKind = QStringLiteral("SelectRoomPictureForm");
inline const QString kModelPicturesKind = QStringLiteral("SelectRoomModelPictureForm");
inline const QString kRoomFilesKind = QStringLiteral("SelectRoomFileForm");
inline const QString kPrintEntryKind = QStringLiteral("SelectPrintTableForm");

} // namespace velmora
