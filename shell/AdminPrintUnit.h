#pragma once
// List printouts of the administration windows: the kit's list preview.
#include "ListPreview.h"
