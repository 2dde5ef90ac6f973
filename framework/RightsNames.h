#pragma once
// The rights groups and programs the windows read the user's rights under
// (SYS_RIGHT_TABLE), named once.
#include <QString>

namespace velmora::rights {

inline const QString SalesGroup = QStringLiteral("房产销售管理");
inline const QString SystemGroup = QStringLiteral("系统管理");

inline const QString RoomProgram = QStringLiteral("房产和客户资料录入编辑");
inline const QString ReceiptProgram = QStringLiteral("房产销售收款资料管理");
inline const QString SellerProgram = QStringLiteral("销售人员销售佣金管理");
inline const QString PlanProgram = QStringLiteral("房产销售付款计划管理");
inline const QString PlanQueryProgram = QStringLiteral("房产销售付款计划查询");
inline const QString AwakeProgram = QStringLiteral("房产事务提醒资料管理");
inline const QString DeleteDataProgram = QStringLiteral("过时数据删除");

// The refusal of every window that shows a room's receipts or plan to a user without their browse right.
inline const QString ReceiptBrowseRefusal = QStringLiteral("您没有房产销售收付款资料的浏览权限");

} // namespace velmora::rights
