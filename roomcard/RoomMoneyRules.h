#pragma once
// The area, price and money rules of the room forms, hung on a form's editors:
// while a room row is added or edited they keep its dependent columns consistent
// with what the user types, by the rules of RoomDerivedColumns. The editors are
// found by object name (KQDBEdit_PUBLIC_AREA, KQDBComboBox_SELL_AREA, ...); an
// editor the form lacks is skipped, and its operand counts as 0. The rules write
// into the current row of the room dataset and never post it.
//
// A rule runs when its editor's text changes (typed, or shown anew because its
// column was written), only while the room dataset is editing or inserting. A
// write into a column changes that column's editor and so runs its rule at once,
// nested. The column being typed is the one whose editor holds the focus.
#include "RoomDerivedColumns.h"

#include <QObject>
#include <QString>

class QWidget;

namespace velmora {

class Dataset;

// The rules' rounding and switches (KQ_DECIMAL_TABLE rows "房产销售管理" and "房产销售单价").
using TRoomMoneySettings = RoomRules;

// The settings as stored (ReadDecimalSetting's defaults where a row is missing),
// with the entry form's switches.
TRoomMoneySettings ReadRoomMoneySettings();

// The switches of the combined room card, keeping the decimal settings of `s`.
TRoomMoneySettings WithRoomCardRules(TRoomMoneySettings s);

// Hangs the rules on form's editors; the returned object is owned by form. A null
// `room` is read at each run from the form's "EditQuery" property, as its opener set
// it. The settings are kept as given: attach once the opener's decimal settings are
// known (at show).
QObject *AttachRoomMoneyRules(QWidget *form, Dataset *room, const TRoomMoneySettings &settings);

} // namespace velmora
