#pragma once
// The room columns of the statistics windows that count, list or chart rooms,
// taken from the room field settings (captions, widths, visibility, order, find
// kinds and sortable columns): the descriptors of the grid and the search dialog,
// the print fields and the sort choices. The leading entries are the window's own.
#include "RoomFieldSettings.h"
#include "StatisticsParts.h"

namespace velmora {

class TKQQuery;

// Who builds the columns: the region statistics of rooms (the commission after
// the salesperson, four agency-contract columns), the room list behind a row
// (six agency-contract columns) or the sales analysis chart (none).
enum class RoomColumnsUse { Statistics, List, Chart };

struct RoomFindFields {
    TFieldsDataArray Descriptors;
    TPrintFieldsArray PrintFields; // one per descriptor, but the three hidden ones
    QStringList SortCaptions;      // the columns the settings mark sortable
    QStringList SortFields;
};

// Appends the configured columns in the settings' order, then the agency-contract
// columns (when `agency`), the audit columns and three hidden ones. The list and
// the chart add nothing when there are no settings. A setting that names no room
// column is left out: its name never reaches a statement. The captions of the
// columns other windows read are stored into the shared room captions.
void AppendRoomFindFields(RoomFindFields &into, const QList<RoomFieldSetting> &settings, RoomColumnsUse use,
                          bool agency);

// The window's open query "QyFieldName" on the room field settings, in their
// order; with `seed`, the default room columns are stored first when there are none.
TKQQuery *OpenRoomFieldSettings(QObject *owner, bool seed);

} // namespace velmora
