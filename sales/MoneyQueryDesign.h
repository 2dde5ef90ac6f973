#pragma once
// The one design of the money query windows (payments received, agency fees
// charged, agency fees collected) and of the receipt list behind a statistics
// row: per window its table (alias A, joined to its room as B), captions,
// columns, sort orders, colours, messages and print set-up. The windows read
// everything from here; they differ in nothing else.
#include "FieldsData.h"
#include "WindowDescription.h"
#include "WindowRequests.h"

#include <QColor>
#include <QStringList>

namespace velmora {

class Dataset;
class TKQNDBGrid;
class TKQQuery;

struct TMoneyQueryDesign {
    // The window: its name, title, program, table (alias A, joined to its room as
    // B), stored layout, search caption and cancel condition, verify keys and print
    // set-up (key, designer caption, export name); MoneyQueryDescription completes it.
    TWindowDescription Window;
    QStringList SortItems;   // the three sort choices
    QStringList Orders;      // their ORDER BY clauses (leading blank)
    QString MoneyField;      // the summed amount
    bool PlanLineButton = false;
    bool ReceiptColours = false; // colours by plan line (payments received) or unverified tint only
    QString EmptyListMessage;    // room card on an empty list
    QString NoRoomMessage;       // room card on a record without a room
    // Printed field names in order, captions from the columns; those up to NOTE are
    // exported, with the sum line's total under MoneyField.
    QStringList PrintFields;
    // The columns (fills the CLIENT_NAME and SELL_EMPLOYEE_NAME captions first).
    TFieldsDataArray (*Columns)(bool withSeller) = nullptr;
};

const TMoneyQueryDesign &SellRoomMoneyDesign();
const TMoneyQueryDesign &SellCommissionMoneyDesign();
const TMoneyQueryDesign &PayCommissionMoneyDesign();

// The caption of a configurable room column, as SYS_ROOM_FIELD_TABLE names it,
// kept in the shared captions; `fallback` when none is configured. The caption
// of CLIENT_NAME is read again at each call; others only while not known.
QString ReadRoomCaption(const QString &column, const QString &fallback, bool always);

// The statement head: A's rows joined to their rooms, "... WHERE A.ROOM_RECORD_ID = B.ROOM_RECORD_ID ".
QString MoneyStatementHead(const TMoneyQueryDesign &design);

// The query's calculated room place ROOM_ADD: HOUSE_ADD followed by ROOM_ID.
void AddRoomPlaceField(TKQQuery *query);
// The room place and the descriptors' field order after each open.
void PrepareMoneyQuery(TKQQuery *query, TFieldsDataRef columns);
// The row colours of the design on the grid.
void ColourMoneyRows(TKQNDBGrid *grid, TKQQuery *query, const TMoneyQueryDesign &design);
// The design's window completed with what the family shares: the region tree,
// the columns (with the seller column or not), the search over the statement
// head, the status-only verify step and the print template table and export.
TWindowDescription MoneyQueryDescription(const TMoneyQueryDesign &design, bool withSeller);
// The printed fields and the exported columns with the columns' captions as now
// configured, and the export's sum line from the grid's footer.
void CompleteMoneyPrint(const TMoneyQueryDesign &design, TKQNDBGrid *grid, PrintRequest &p);
// Asks the sort order (item 1 preselected): the chosen ORDER BY, or '' when none was chosen.
QString AskMoneyOrder(const TMoneyQueryDesign &design);

} // namespace velmora
