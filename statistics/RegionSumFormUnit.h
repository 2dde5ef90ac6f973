#pragma once
// The region statistics windows: a region tree, one row per region (the chosen
// region's own records and each child region with everything below it), exact
// footer totals, the lists behind a row and printing. The four windows (rooms,
// receipts, collected agency fees, payment plans) are one design each.
#include "SalesWindowParts.h"
#include "RegionTreeForm.h"
#include "RoomFieldSettings.h"
#include "StatisticsParts.h"

#include <QPointer>

class QToolButton;
class QTreeWidgetItem;

namespace velmora {

class TFindFormDialog;
class TKQ3DLabel;
class TKQNDBGrid;
class TKQTreeView;
class TSelectEmployeeForm;

// The list a drill-down button opens.
enum class RegionDrill { Rooms, Receipts, FeesCollected, PlanLines, PlanReceipts };

struct RegionDrillButton {
    QString ObjectName;
    QString Caption;
    QString EmptyMessage;
    RegionDrill List;
};

struct TRegionSumDesign {
    QString FormName;
    QString Caption;
    QString Program;
    QString FindCaption;
    // The grid's stored layout and the print key (StatisticsDescription).
    TWindowDescription Window;
    RegionSumMeasure Measure;
    // Search entries and grid columns; the room statistics take theirs from the
    // room field settings, in the settings' order (`RoomFields`).
    TFieldsDataArray (*Columns)(const QList<RoomFieldSetting> &settings) = nullptr;
    bool RoomFields = false;
    QList<RegionDrillButton> Buttons;
    bool ReportNameWithRegion = false;
    // Grid columns printed, in order; with `RoomFields`, then every area and
    // amount column of the descriptors that the rows carry.
    QStringList PrintFields;
};

const TRegionSumDesign &SellRoomSumDesign();
const TRegionSumDesign &SellRoomMoneySumDesign();
const TRegionSumDesign &PayCommissionMoneySumDesign();
const TRegionSumDesign &SellClientOughtMoneySumDesign();

class TRegionSumForm : public TRegionTreeForm {
    Q_OBJECT
public:
    TRegionSumForm(QWidget *owner, const TRegionSumDesign &design);
    ~TRegionSumForm() override;

    TKQ3DLabel *KQ3DLabel1 = nullptr;
    TKQNDBGrid *DBGrid1 = nullptr;
    QList<QToolButton *> DrillButtons;
    TFindFormDialog *FindFormDialog = nullptr;
    TKQQuery *QyFieldName = nullptr; // the room field settings (room statistics only)

    DrillSql SearchCondition; // the search, its values bound
    const TRegionSumDesign &design() const { return m_design; }

    // Recomputes the rows of the chosen region under the search condition.
    void MakeRegionSum();

protected:
    void FormShow() override;
    void Print() override;

private:
    bool runSearch();
    void findClick();
    void regionChosen() override;
    void drillClick(const RegionDrillButton &button, QToolButton *sender);
    TSelectEmployeeForm *employeePicker();
    QStringList printFields() const;

    const TRegionSumDesign &m_design;
    TFieldsDataRef m_columns;
    LazyEmployeePicker m_employeePicker;
};

} // namespace velmora
