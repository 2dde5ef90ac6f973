#pragma once
// The sales analysis chart: how the rooms of the chosen region that meet the
// search divide over the room statuses, as a pie or a bar chart, by number of
// rooms, inside area, building area or sales amount. Printed through the printer
// dialog; totals of zero give an empty chart with its title.
#include "Decimal.h"
#include "RegionTreeForm.h"

#include <QRectF>
#include <QSizeF>

class QChart;
class QGraphicsPathItem;
class QGraphicsSimpleTextItem;
class QChartView;
class QPrinter;
class QRadioButton;
class QVBoxLayout;

namespace velmora {

class Dataset;
class TKQQuery;

enum class ChartMeasure { Count, InsideArea, BuildArea, Amount };

struct ChartSlice {
    QString Label;
    Decimal Value;
    double Share = 0; // of the total, 0 when the total is 0
};

// The column a measure charts and the chart's title.
QString ChartColumn(ChartMeasure m);
QString ChartTitle(ChartMeasure m);
// The slices of the open summary rows (label STATUS) for one measure; rows of a
// zero value give no slice.
QList<ChartSlice> ChartSlices(Dataset *rows, ChartMeasure m);

// The label of one pie slice placed outside the pie: its box and the leader line
// from the slice's rim (anchor) through a bend beside the pie to the box.
struct PieLabelPlace {
    QRectF Box;
    QPointF Anchor;
    QPointF Bend;
};
// Places the labels of slices (mid angles in degrees, 0 at twelve o'clock and
// clockwise, as the pie counts them; sizes of their texts) around the pie of
// `center` and `radius`, inside `bounds`: right of the pie for the right half,
// left for the left half, each side stacked from its slices' heights and spread
// so that no two boxes meet, whatever the slices' sizes.
QList<PieLabelPlace> PlacePieLabels(const QPointF &center, double radius, const QRectF &bounds,
                                    const QList<double> &midAngles, const QList<QSizeF> &sizes);

class TSellRoomSumPictureForm : public TRegionTreeForm {
    Q_OBJECT
public:
    explicit TSellRoomSumPictureForm(QWidget *owner = nullptr);
    ~TSellRoomSumPictureForm() override;

    QChartView *DBChartSum1 = nullptr;
    QRadioButton *RadioPie = nullptr;
    QRadioButton *RadioBar = nullptr;
    QList<QRadioButton *> MeasureButtons; // count, inside area, building area, amount
    TKQQuery *QyFieldName = nullptr;      // the room field settings: the search's room columns

    ChartMeasure Measure = ChartMeasure::Count;
    bool Pie = true;

    void OpenRoomStatusSum();
    // Draws the chart again from the open rows.
    void SetChartValueSource();
    // The whole chart onto the printer's page.
    void PrintChart(QPrinter &printer);
    // The slice labels drawn on the pie, in slice order (empty for the bars).
    QList<QGraphicsSimpleTextItem *> PieLabels() const { return m_pieLabels; }

protected:
    void FormShow() override;
    void readRows() override;
    void Print() override;

private:
    void makeChoices(QVBoxLayout *right);

    void placePieLabels();
    void clearPieLabels();

    QList<QGraphicsSimpleTextItem *> m_pieLabels;
    QList<QGraphicsPathItem *> m_pieLeaders;
};

} // namespace velmora
