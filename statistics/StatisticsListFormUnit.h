#pragma once
// The read-only lists behind one statistics row: the rooms, the collected agency
// fees, the payment-plan lines and one salesperson's commission lines. The
// opener hands the row's condition as terms and its search dialog's condition,
// their values bound; each list is one design.
#include "SalesWindowParts.h"
#include "KQAppPopFormUnit.h"
#include "WindowDescription.h"

#include <QColor>
#include <QHash>

class QPushButton;

namespace velmora {

class TKQ3DLabel;

// How a list colours its rows.
enum class ListColours { None, RoomStatus, Unverified, PlanLines };

struct TStatisticsListDesign {
    // The window's names, the grid's stored layout and the print key (none: the
    // list does not print).
    TWindowDescription Window;
    QString Head;    // the statement up to and including its join ("... WHERE <join> ")
    QString OrderBy; // leading blank; the order when none is chosen
    QStringList SortItems;  // the sort question; empty: none (RoomColumns aside)
    QStringList SortOrders; // the ORDER BY of each choice
    // The room list: its columns, print fields and sort question come from the
    // room field settings; the status and the model are looked up.
    bool RoomColumns = false;
    ListColours Colours = ListColours::None;
    bool RoomCard = false;  // the room card of a record
    TFieldsDataArray (*Columns)() = nullptr; // the lists of money records
};

class TStatisticsListForm : public TKQAppPopForm, public TakesRequest<DrillListRequest> {
    Q_OBJECT
public:
    TStatisticsListForm(QWidget *owner, const TStatisticsListDesign &design);
    ~TStatisticsListForm() override;

    TKQ3DLabel *KQ3DLabel1 = nullptr;
    QString ListTitle;
    DrillCondition ListCondition;
    DrillSql Search;
    QString OrderBy; // chosen at the first show
    QPushButton *SpeedButton10 = nullptr; // the room card
    // The room list's datasets: the settings, and the statuses and models looked up.
    TKQQuery *QyFieldName = nullptr;
    TKQQuery *QyStatusColor = nullptr;
    TKQQuery *QyRoomModel = nullptr;

    void takeRequest(const DrillListRequest &request) override;
    // The statement the list runs, with its bound values.
    QString statement(QList<QPair<QString, QVariant>> *params) const;

protected:
    void FormShow() override;
    bool completePrint(PrintRequest &p) override;

private:
    void roomCardClick();
    QString askOrder() const;
    QColor rowColour(const Dataset *rows, int row) const;
    const TStatisticsListDesign &m_design;
    TFieldsDataArray buildRoomColumns();
    TFieldsDataRef m_columns;
    TPrintFieldsArray m_printFields; // the room list's; the others print their shown columns
    QStringList m_sortCaptions, m_sortFields;
    bool m_ordered = false;
    QHash<QString, QColor> m_statusColours; // by ROOM_STATUS_ID, statuses not final with a colour
    LazyEmployeePicker m_employeePicker;
};

// The family's lists and the design of each.
enum class StatisticsListWindow { Rooms, FeesCollected, PlanLines, SellerLines };
const TStatisticsListDesign &StatisticsListDesign(StatisticsListWindow list);

} // namespace velmora
