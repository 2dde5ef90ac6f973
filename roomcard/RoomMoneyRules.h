#pragma once
// The area, price and money rules of the room forms, hung on a form's editors:
// while a room row is added or edited they keep its dependent columns consistent
// with what the user types, by the rules of RoomDerivedColumns. The form hands the
// editors of the columns it shows; a column without one counts as 0. The rules
// write into the current row of the room dataset and never post it.
//
// A rule runs when its editor's text changes (typed, or shown anew because its
// column was written), only while the room dataset is editing or inserting. A
// write into a column changes that column's editor and so runs its rule at once,
// nested. The column being typed is the one whose editor holds the focus.
#include "RoomDerivedColumns.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <array>

class QComboBox;
class QLineEdit;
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

// The editors the rules watch and read, as a room form made them.
struct TRoomMoneyEditors {
    // By column (the areas, the unit price, the room money, the attached totals, the
    // receipts, the total and the agency fees): the editor the column's rule hangs on
    // and its operand is read from. The focus in those of the public area, the unit
    // price, the room money and the agency fees says which column is being typed.
    std::array<QPointer<QLineEdit>, kRoomColumnCount> Columns{};
    QPointer<QComboBox> SellAreaList;  // the pricing basis as chosen (its focus: the basis is being chosen)
    QPointer<QLineEdit> SellAreaShown; // the basis as the entry form shows it
    QPointer<QLineEdit> ClientName;    // the buyer
};

// Hangs the rules on the editors; the returned object is owned by form. The
// settings are kept as given: attach once the opener's decimal settings are known
// (at show).
QObject *AttachRoomMoneyRules(QWidget *form, Dataset *room, const TRoomMoneyEditors &editors,
                              const TRoomMoneySettings &settings);

} // namespace velmora
