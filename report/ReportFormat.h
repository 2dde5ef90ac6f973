#pragma once
// Numbers as the display formats of template cells write them: "0" a digit always
// shown, "#" a digit shown when significant, the first "." the decimal point, ","
// thousands separators, E+/E- with zeros scientific notation, quoted text copied,
// up to three sections (positive; negative; zero). Values are exact decimals,
// rounded half away from zero to the places the pattern shows.
#include "Decimal.h"

#include <QString>

namespace velmora {

// The general number form: the shortest exact text (at most 15 significant
// digits before rounding sets in), no separators.
QString ReportGeneralNumber(const Decimal &value);
// `value` written with `pattern`; the empty pattern gives the general form.
QString ReportFormatNumber(const Decimal &value, const QString &pattern);

} // namespace velmora
