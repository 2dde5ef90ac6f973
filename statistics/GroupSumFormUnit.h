#pragma once
// The windows by name over the records of the rooms in the chosen region subtree
// that meet the search: salespeople's commissions and agency fees summed per
// salesperson or fee name (exact sums, two sort orders), and the salespeople's
// commission lines themselves (three sort orders, the room card of a line). The
// commission statistics list one salesperson's lines behind a row; lines without
// a salesperson form one row of their own, and its list shows exactly those lines.
#include "RegionTreeForm.h"
#include "WindowDescription.h"

class QToolButton;

namespace velmora {

class TSelectRegionRoomForm;

struct TGroupSumDesign {
    // The window's names and rights program, its search, the print key and, for
    // the records themselves, the grid's stored layout.
    TWindowDescription Window;
    QString From;        // "<table> A,KQ_ROOM_TABLE B"
    QString GroupColumn; // grouped, blank and missing names as one
    QStringList SumColumns;
    QStringList SortItems; // the sort choices
    // Listing the records themselves, not their sums per name: the ORDER BY of
    // each sort choice, and the room card of a record.
    bool Lines = false;
    QStringList SortOrders;
    QString RoomCardMessageEmpty;
    QString RoomCardMessageNoRoom;
    TFieldsDataArray (*Columns)() = nullptr;
    QString DrillCaption;  // empty: no list behind a row
    QString DrillEmptyMessage;
    bool PrintMasterPart = true; // the print fields offered to the template's master part
    QStringList PrintFields;     // empty: the group column and the sums
    QStringList ExportFields;    // empty: the print fields
};

class TGroupSumForm : public TDesignedRegionForm<TGroupSumDesign> {
    Q_OBJECT
public:
    TGroupSumForm(QWidget *owner, const TGroupSumDesign &design);
    ~TGroupSumForm() override;

    QToolButton *SpeedButton4 = nullptr;  // the list behind a row
    QToolButton *SpeedButton10 = nullptr; // the room card of a record
    int OrderChoice = 0; // 0: not chosen yet

    void OpenGroupSum();

protected:
    void readRows() override { OpenGroupSum(); }
    void searchTaken() override { OrderChoice = 0; }
    bool completePrint(PrintRequest &p) override;

private:
    void drillClick();
    void roomCardClick();
    void findPopup(QString &value, QString &id, const QString &name);
    QString statement(QVariant &region) const;

    TFieldsDataRef m_columns;
    LazyWindow<TSelectRegionRoomForm> m_roomPicker;
};

// The family's windows and the design of each.
enum class GroupSumWindow { SellerSums, FeeSums, SellerLines };
const TGroupSumDesign &GroupSumDesign(GroupSumWindow window);

} // namespace velmora
