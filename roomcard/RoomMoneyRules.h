#pragma once
// The area, price and money rules of the room forms: while a room row is added or
// edited they keep its dependent areas, unit price, room money, totals and owed
// amounts consistent with what the user types. The rules hang on a form's editors,
// found by object name (KQDBEdit_PUBLIC_AREA, KQDBComboBox_SELL_AREA, ...); an
// editor the form lacks is skipped. They write into the current row of the room
// dataset and never post it. Every form that edits a room uses this one set.
#include <QObject>
#include <QString>

class QWidget;

namespace velmora {

class Dataset;

// Rounding of the rules' results (KQ_DECIMAL_TABLE rows "房产销售管理" and "房产销售单价").
struct TRoomMoneySettings {
    int MoneyDecimals = 2;
    QString MoneyRoundMode = QStringLiteral("四舍五入");
    int PriceDecimals = 2;
    QString PriceRoundMode = QStringLiteral("四舍五入");
};

// The settings as stored (defaults where a row is missing).
TRoomMoneySettings ReadRoomMoneySettings();

// Hangs the rules on form's editors; the returned object is owned by form.
QObject *AttachRoomMoneyRules(QWidget *form, Dataset *room, const TRoomMoneySettings &settings);

} // namespace velmora
