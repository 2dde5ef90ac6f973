#pragma once
// Money, rounding, date and text routines of the general unit.
#include "Decimal.h"
#include <QString>

namespace velmora {
} // namespace velmora
