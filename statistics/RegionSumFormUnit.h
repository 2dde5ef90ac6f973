#pragma once
// The region statistics windows: a region tree, one row per region (the chosen
// region's own records and each child region with everything below it), exact
// footer totals, the lists behind a row and printing. The four windows (rooms,
// receipts, collected agency fees, payment plans) are one design each.
#include "RegionTreeForm.h"
#include "RoomFieldSettings.h"
#include "StatisticsParts.h"

namespace velmora {

struct TRegionSumDesign {
    // The window's names and rights program, its search, stored grid layout and
    // print key, and the lists its buttons open behind a row (the requests are the
    // window's: the row's region and the search in force).
    TWindowDescription Window;
    RegionSumMeasure Measure;
    // Search entries and grid columns; the room statistics take theirs from the
    // room field settings, in the settings' order (`RoomFields`).
    TFieldsDataArray (*Columns)(const QList<RoomFieldSetting> &settings) = nullptr;
    bool RoomFields = false;
    // The receipts behind a payment-plan row are found through its plan lines.
    bool ReceiptsThroughPlanLines = false;
    // The printout's name starts with the chosen region's, and the template reads
    // the window's rows by its name. Printed are the region, the count and the sums
    // (the room statistics: the area and amount columns of their settings).
    bool ReportNameWithRegion = false;
};

class TRegionSumForm : public TDesignedRegionForm<TRegionSumDesign> {
    Q_OBJECT
public:
    TRegionSumForm(QWidget *owner, const TRegionSumDesign &design);
    ~TRegionSumForm() override;

    // Recomputes the rows of the chosen region under the search condition.
    void MakeRegionSum();

protected:
    void readRows() override { MakeRegionSum(); }
    bool completePrint(PrintRequest &p) override;

private:
    std::optional<DrillListRequest> drillRequest(DrillThrough through) const;
    QStringList printFields() const;

    TFieldsDataRef m_columns;
};

// The family's windows and the design of each.
enum class RegionSumWindow { Rooms, Receipts, FeesCollected, PlanLines };
const TRegionSumDesign &RegionSumDesign(RegionSumWindow window);

} // namespace velmora
