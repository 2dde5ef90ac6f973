#pragma once
// The one design of the money query windows (payments received, agency fees
// charged, agency fees collected) and of the receipt list behind a statistics
// row: per window its table (alias A, joined to its room as B), captions,
// columns, sort orders, colours, messages and print set-up. The windows read
// everything from here; they differ in nothing else.
#include "FieldsData.h"
#include "WindowRequests.h"

#include <QColor>
#include <QStringList>

namespace velmora {

class Dataset;
class TKQNDBGrid;
class TKQQuery;

struct TMoneyQueryDesign {
    QString FormName;        // the window's object name and kind
    QString Caption;         // window caption
    QString Program;         // rights program in 房产销售管理
    QString Table;           // alias A
    QStringList Keys;        // the record's key: its stored status is read again by it
    QString FindCaption;     // search dialog caption
    QString LayoutFormName;  // per-user grid layout
    QString CancelCondition; // the condition no record meets
    QStringList SortItems;   // the three sort choices
    QStringList Orders;      // their ORDER BY clauses (leading blank)
    QString MoneyField;      // the summed amount
    bool PlanLineButton = false;
    bool ReceiptColours = false; // colours by plan line (payments received) or unverified tint only
    QString EmptyListMessage;    // room card on an empty list
    QString NoRoomMessage;       // room card on a record without a room
    QString PrintIndex;
    QString DesignCaption;
    QString ExportReportName;
    QStringList PrintFields; // field names in order; captions from the columns
    int ExportColumnCount = 0; // the first print fields exported
    int SumLabelCell = 0;    // cells of the export's sum line, from 0
    int SumTotalCell = 0;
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
// The print entry request of the design over `query`, the sum line from the grid's footer.
PrintRequest MoneyPrintRequest(const TMoneyQueryDesign &design, TKQQuery *query, TKQNDBGrid *grid,
                               const QString &printIndex, const QString &reportName);
// Asks the sort order (item 1 preselected): the chosen ORDER BY, or '' when none was chosen.
QString AskMoneyOrder(const TMoneyQueryDesign &design);

} // namespace velmora
