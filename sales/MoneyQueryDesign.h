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
    // The window: its names, rights, table (alias A, joined to its room as B), the
    // region tree, stored layout, search, status-only verify step and print set-up;
    // the window adds the columns.
    TWindowDescription Window;
    QStringList SortItems;   // the three sort choices
    QStringList Orders;      // their ORDER BY clauses (leading blank)
    QString MoneyField;      // the summed amount
    bool PlanLineButton = false;
    bool ReceiptColours = false; // colours by plan line (payments received) or unverified tint only
    QString EmptyListMessage;    // room card on an empty list
    QString NoRoomMessage;       // room card on a record without a room
    // Printed and exported field names in order (captions from the columns), the
    // export's sum line with the total under MoneyField; the audit columns are printed after.
    QStringList PrintFields;
    // The columns (fills the CLIENT_NAME and SELL_EMPLOYEE_NAME captions first).
    TFieldsDataArray (*Columns)(bool withSeller) = nullptr;
};

// The family's windows and the design of each.
enum class MoneyQueryWindow { Receipts, FeesDue, FeesCollected };
const TMoneyQueryDesign &MoneyQueryDesign(MoneyQueryWindow window);

// The caption of a configurable room column, as SYS_ROOM_FIELD_TABLE names it,
// kept in the shared captions; `fallback` when none is configured. The caption
// of CLIENT_NAME is read again at each call; others only while not known.
QString ReadRoomCaption(const QString &column, const QString &fallback, bool always);

// The statement head of a list of `table`'s records: its rows (alias A) joined to
// their rooms with their place and buyer, "... WHERE A.ROOM_RECORD_ID = B.ROOM_RECORD_ID ".
QString MoneyStatementHead(const QString &table);
// The sort choices of a list of receipts, and the ORDER BY clauses (leading blank)
// of a money list: by `first`, by room, then by each of `amounts`, largest first.
inline const QStringList kReceiptSortItems{"按收款日期排序", "按房产地址排序", "按收款金额排序"};
QStringList MoneyOrders(const QString &first, const QStringList &amounts);

// The query's calculated room place ROOM_ADD: HOUSE_ADD followed by ROOM_ID.
void AddRoomPlaceField(TKQQuery *query);
// The room place and the descriptors' field order after each open.
void PrepareMoneyQuery(TKQQuery *query, TFieldsDataRef columns);
// The row colours of the design on the grid.
void ColourMoneyRows(TKQNDBGrid *grid, TKQQuery *query, const TMoneyQueryDesign &design);
// The printed fields and the exported columns with the columns' captions as now
// configured, and the export's sum line from the grid's footer.
void CompleteMoneyPrint(const TMoneyQueryDesign &design, TKQNDBGrid *grid, PrintRequest &p);
// Asks the sort order (item 1 preselected): the chosen ORDER BY, or '' when none was chosen.
QString AskMoneyOrder(const TMoneyQueryDesign &design);

} // namespace velmora
