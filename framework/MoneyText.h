#pragma once
// Money, rounding, date and text routines of the general unit. Amounts are exact
// decimals; money text is what users type or what FormatMoneyText shows.
#include "Decimal.h"
#include "MoneyRounding.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace velmora {

class Dataset;

// Money text to an amount: the part after the first "￥" (with a sign written just
// before the "￥"), blanks and "," removed; full-width digits, signs, point and
// comma read as ASCII. Text that is empty or does not convert gives 0, without a
// message.
Decimal StrToMoney(const QString &s);

// Display text with thousands separators and exactly Decimals places (5 and more
// count as 4; 10 means two places without padding), "￥" before it when asked.
QString FormatMoneyText(int decimals, bool withYen, const Decimal &value);

// How money is shown on screen where no other format is given: thousands separators and up
// to two places without trailing zeros ("240,000.2", "0.2"), as the room windows show it.
inline const QString kMoneyDisplayFormat = QStringLiteral("###,###.##");
QString MoneyDisplayText(const Decimal &value);
// The fields of `columns` in `dataset` show as money and are edited as typed plainly.
void ShowAsMoney(Dataset *dataset, const QStringList &columns);

// The amount in Chinese capital numerals (壹佰贰拾叁元肆角伍分). Shows
// "所处理数据超出范围!" for 13 or more integer digits and leaves them out.
QString MoneyToChineseCapital(const QString &amountText);

// Date text as the forms write it (year-month-day with '-'; one-digit month and
// day are read too); an invalid date when it does not convert.
QDate DateFromText(const QString &s);
// True when S is a valid date of exactly 10 characters; otherwise (except for an
// empty S) a message names Caption.
bool CheckDateText(const QString &s, const QString &caption);

// The date picker behind SelectDateDialog: shows the picker at `start` and gives
// the chosen date, or nullopt when it was closed. The picker's unit installs it.
using DatePickerHook = std::function<std::optional<QDate>(const QDate &start)>;
void SetDatePickerHook(DatePickerHook hook);
// Modal date picker: starts at Current (a time after the date is ignored) or, when
// Current is empty, at Default; gives the chosen date as "yyyy-MM-dd" or ''.
QString SelectDateDialog(const QString &current, const QString &defaultDate);

// S with "\r\n" inserted so that no line holds more than Width bytes (a non-ASCII
// character counts two and is never split; a width under 2 counts as 2).
QString WrapText(const QString &s, int width);

// `generated` followed by `counter` in decimal while it fits the `width` characters of
// the column, beyond that a capital letter and base-36 digits filling the room left, so
// that no two counters give one id; `generated` cut to `width` when no room is left.
QString SuffixedRecordId(const QString &generated, int counter, int width);

// The last N characters of "000000000" followed by S.
QString RightZeroPad(const QString &s, int n);

// The text after the Index-th Delim up to the next one (Index >= 1); after the last
// Delim, or S when there is none (Index -1); '' otherwise.
QString GetDelimitedItem(const QString &s, const QString &delim, int index);

} // namespace velmora
