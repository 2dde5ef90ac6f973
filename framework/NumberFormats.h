#pragma once
// Numbers shown one way everywhere: on screen, in footers, cards, printouts and
// exports. A numeric column's kind follows from its name (areas, money, unit
// prices, counts); money and unit prices take their places from the decimal
// settings, areas from the area places; places beyond those are shown only where
// a value has them, so that nothing stored is hidden.
#include "Decimal.h"

#include <QString>

namespace velmora {

class Dataset;
class Field;

enum class NumberKind { Other, Area, Money, Price, Count, Figure };

// By the column's name: "..._AREA" areas, "..._MONEY" money, "..._PRICE" unit prices,
// "..._NUMBER" and SUM_ROOM counts, the configurable "..._NUMBER_FIELDn" columns plain
// figures (grouped, with the places they have); anything else Other.
NumberKind NumberKindOf(const QString &fieldName);
// Areas and unit prices are never below zero.
bool NonNegativeKind(NumberKind kind);
// Unit prices are not summed: a total of prices means nothing.
inline bool SummedKind(NumberKind kind) { return kind != NumberKind::Price; }

// Places a kind is shown with: money and unit prices as the decimal settings "房产销售管理"
// and "房产销售单价" were last read (ReadDecimalSetting keeps them; before any read their
// seeded 0 and 2), areas 2, counts and figures 0; -1 for Other.
int NumberPlaces(NumberKind kind);
// Sets the places of a kind (0 to 4), for the whole program.
void SetNumberPlaces(NumberKind kind, int places);
// The display format of a kind for a column of `scale` places: grouped, the kind's
// places always, further places up to the scale only where the value has them
// ("#,##0.00##"). Empty for Other.
QString NumberDisplayFormat(NumberKind kind, int scale);
// The display format of a numeric field by its name's kind; empty when it has none.
QString NumberDisplayFormatOf(const Field *field);
// Gives every numeric field of `dataset` that has a kind its kind's display format, unless
// the window chose a format of its own for it (the generic money formats yield).
void ApplyNumberFormats(Dataset *dataset);
// A value as a column of that name shows it (Other: its own digits, grouped).
QString NumberText(const QString &fieldName, const Decimal &value, int scale = 4);

} // namespace velmora
