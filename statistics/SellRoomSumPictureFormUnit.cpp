/*
 * Sums the rooms by status in one grouped query and draws one of its measures as a Qt pie or bar
 * chart. readRows opens the summary, and SetChartValueSource turns its rows into slices and
 * rebuilds the chart from them; a change of radio button only redraws, without querying again. Pie
 * labels are separate graphics items held in two parallel lists, positioned once the series exists
 * and again whenever the plot area changes. Printing renders the view as it stands onto a page.
 */
#include "SellRoomSumPictureFormUnit.h"

#include "Database.h"
#include "KQ3DLABELUnit.h"
#include "KQGlobalUnit.h"
#include "KQQueryUnit.h"
#include "SalesWindowParts.h"
#include "RoomFindFields.h"
#include "Prompt.h"
#include "SetStatusFormUnit.h"
#include "StatisticsParts.h"
#include "WindowKinds.h"
#include "WindowRegistry.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QGraphicsPathItem>
#include <QGraphicsSimpleTextItem>
#include <QPainterPath>
#include <QtMath>
#include <algorithm>
#include <QHBoxLayout>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QValueAxis>
#include <QVBoxLayout>

namespace velmora {

// The names are the aliases that OpenRoomStatusSum gives its sums, so a change on one side needs
// the same change on the other.
QString ChartColumn(ChartMeasure m)
{
    switch (m) {
    case ChartMeasure::Count: return QStringLiteral("SUM_ROOM");
    case ChartMeasure::InsideArea: return QStringLiteral("INSIDE_AREA");
    case ChartMeasure::BuildArea: return QStringLiteral("BUILD_AREA");
    case ChartMeasure::Amount: return QStringLiteral("REAL_ROOM_SUM_MONEY");
    }
    return {};
}

QString ChartTitle(ChartMeasure m)
{
    switch (m) {
    case ChartMeasure::Count: return QStringLiteral("房产销售数量分析图");
    case ChartMeasure::InsideArea: return QStringLiteral("房产销售套内面积分析图");
    case ChartMeasure::BuildArea: return QStringLiteral("房产销售建筑面积分析图");
    case ChartMeasure::Amount: return QStringLiteral("房产销售销售金额分析图");
    }
    return {};
}

// Two passes: the first collects the nonzero rows and their total, the second divides each value
// by it. Sums of 30, 0 and 10 give two slices with shares 0.75 and 0.25. A null or closed dataset
// gives an empty list.
QList<ChartSlice> ChartSlices(Dataset *rows, ChartMeasure m)
{
    QList<ChartSlice> out;
    if (!rows || !rows->active())
        return out;
    Decimal total;
    const QString column = ChartColumn(m);
    for (rows->first(); !rows->eof(); rows->next()) {
        const Decimal v = rows->fieldByName(column)->asDecimal();
        if (v.isZero())
            continue;
        out.append({rows->fieldByName(QStringLiteral("STATUS"))->asString().trimmed(), v});
        total += v;
    }
    // The loop ran to the end of the rows; the cursor goes back so that the dataset is left on its
    // first row.
    rows->first();
    // Shares have to wait for the full total. With no slices, or values that cancel out, the total
    // is zero and each Share keeps its default 0 instead of being divided by zero.
    if (!total.isZero())
        for (ChartSlice &s : out)
            s.Share = s.Value.toDouble() / total.toDouble();
    return out;
}

TSellRoomSumPictureForm::TSellRoomSumPictureForm(QWidget *owner) : TRegionTreeForm(owner)
{
    queryTools(true, false);

    auto *right = placeRegionTree(Panel1, 200);
    KQ3DLabel1 = AddCaptionLabel(Panel1, right);
    DBChartSum1 = new QChartView(new QChart, Panel1);
    DBChartSum1->setObjectName(QStringLiteral("DBChartSum1"));
    DBChartSum1->setRenderHint(QPainter::Antialiasing);
    DBChartSum1->chart()->setBackgroundBrush(QBrush(QColor(0xF4, 0xF8, 0xFF)));
    // Qt moves the series when the plot area changes, for instance on a resize, but not the free
    // label items, so they are placed again. With bars shown the call returns early.
    connect(DBChartSum1->chart(), &QChart::plotAreaChanged, this, [this] { placePieLabels(); });
    right->addWidget(DBChartSum1, 1);

    makeChoices(right);

    // The search offers the status, the address and the room columns of the field settings.
    QyFieldName = OpenRoomFieldSettings(this, true);
    RoomFindFields fields;
    fields.Descriptors << TFieldsData{.FieldName = "STATUS", .Caption = "状态", .DataType = "C", .Width = 8,
                                      .FindKind = "ES", .FindField = "ROOM_STATUS_ID", .FindTable = "B"}
                       << RoomPlaceColumn()
                       << TFieldsData{.FieldName = "HOUSE_ADD", .Caption = "房产地址", .DataType = "C", .Visible = false,
                                      .FindKind = "T", .FindTable = "B"};
    AppendRoomFindFields(fields, ReadRoomFieldSettings(QyFieldName), RoomColumnsUse::Chart, false);
    // A summary row per room status carries no verification of its own: the
    // chooser is shown as on every verifying window, and the choice writes nothing.
    describe({.Name = QStringLiteral("SellRoomSumPictureForm"),
              .Title = QStringLiteral("房产销售数据分析图表窗口"),
              .ProgramGroup = kStatisticsGroup,
              .Program = QStringLiteral("房产销售数据分析图表"),
              .Fields = fields.Descriptors,
              .Tree = RegionTreePart(200),
              .Search = {.Caption = QStringLiteral("房产销售资料"),
                         .AllDataSql = QStringLiteral("SELECT * FROM KQ_ROOM_TABLE B"),
                         .CancelCondition = QStringLiteral(" B.ROOM_STATUS_ID = 'MONEY_TYPE'")},
              .Verify = {.Statuses = kVerifyStatuses, .Chooser = [](QWidget *owner, const QString &current) {
                             ChooseOtherStatus(owner, kVerifyStatuses, current);
                             return std::optional<QString>();
                         }}});
    makeSearchDialog();
}

TSellRoomSumPictureForm::~TSellRoomSumPictureForm() = default;

// Under the chart: the chart kind, then the measure shown.
void TSellRoomSumPictureForm::makeChoices(QVBoxLayout *right)
{
    // Each row gets its own button group. All the radio buttons share the parent Panel1, and
    // without groups Qt would let only one of them be checked, so choosing a measure would clear
    // the chart kind.
    auto strip = [&](const QStringList &captions, QList<QRadioButton *> &into) {
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        auto *group = new QButtonGroup(this);
        for (const QString &c : captions) {
            auto *r = new QRadioButton(c, Panel1);
            group->addButton(r);
            row->addWidget(r);
            into << r;
        }
        row->addStretch(1);
        right->addLayout(row);
    };
    QList<QRadioButton *> kinds;
    strip({QStringLiteral("显示饼状图"), QStringLiteral("显示柱状图")}, kinds);
    RadioPie = kinds[0];
    RadioBar = kinds[1];
    RadioPie->setObjectName(QStringLiteral("RadioPie"));
    RadioBar->setObjectName(QStringLiteral("RadioBar"));
    strip({QStringLiteral("按房产数量显示"), QStringLiteral("按房产套内面积显示"), QStringLiteral("按房产建筑面积显示"),
           QStringLiteral("按房产销售金额显示")},
          MeasureButtons);
    // The button's position is cast straight to ChartMeasure, so the captions above must stay in
    // the order of that enumeration: the third button has i = 2 and selects BuildArea.
    for (int i = 0; i < MeasureButtons.size(); ++i) {
        MeasureButtons[i]->setObjectName(QStringLiteral("RadioMeasure%1").arg(i + 1));
        connect(MeasureButtons[i], &QRadioButton::toggled, this, [this, i](bool on) {
            // A switch fires toggled twice, for the button going off and the one going on; only
            // the second redraws.
            if (!on)
                return;
            Measure = ChartMeasure(i);
            SetChartValueSource();
        });
    }
    // One connection serves both kinds: checking RadioBar unchecks RadioPie through their group,
    // which arrives here with on = false.
    connect(RadioPie, &QRadioButton::toggled, this, [this](bool on) {
        Pie = on;
        SetChartValueSource();
    });
}


// Each showing starts again from the pie by number of rooms. The two buttons being checked are
// blocked so that their handlers don't redraw halfway; Pie and Measure are therefore set by hand,
// followed by a single redraw. The measure button that loses its check still signals, but its
// handler ignores "off".
void TSellRoomSumPictureForm::FormShow()
{
    TRegionTreeForm::FormShow();
    const QSignalBlocker pie(RadioPie), count(MeasureButtons[0]);
    RadioPie->setChecked(true);
    MeasureButtons[0]->setChecked(true);
    Pie = true;
    Measure = ChartMeasure::Count;
    SetChartValueSource();
}

// The order matters: the chart is built from the rows that are open at that moment.
void TSellRoomSumPictureForm::readRows()
{
    OpenRoomStatusSum();
    SetChartValueSource();
}

// Builds one row per room status. The status name is not part of the GROUP BY, so it is taken with
// MAX; the rows of a group share one status id. The left join keeps rooms whose status id has no
// row in the status table.
void TSellRoomSumPictureForm::OpenRoomStatusSum()
{
    const Dialect &d = DbRegistry::dialect(Query->databaseName());
    QStringList sums{QStringLiteral("COUNT(B.ROOM_RECORD_ID) AS SUM_ROOM")};
    // COALESCE makes a missing amount count as 0, so a status whose rooms have no amounts sums to
    // 0 rather than to null, and ChartSlices then drops it.
    for (const char *c : {"INSIDE_AREA", "BUILD_AREA", "REAL_ROOM_SUM_MONEY", "ROOM_PAY_MONEY", "ROOM_OWE_MONEY"})
        sums << d.decimalSum(QStringLiteral("COALESCE(B.%1,0)").arg(QLatin1String(c))) + QStringLiteral(" AS ") + QLatin1String(c);
    QString sql = QStringLiteral("SELECT B.ROOM_STATUS_ID,MAX(S.ROOM_STATUS) AS STATUS,") + sums.join(QLatin1Char(',')) +
                  QStringLiteral(" FROM KQ_ROOM_TABLE B LEFT JOIN KQ_ROOM_STATUS_TABLE S ON S.ROOM_STATUS_ID = B.ROOM_STATUS_ID");
    // Region and search each add a condition only when they have one; with neither, there is no
    // WHERE and every room is counted.
    QStringList where;
    const DrillSql region = regionCondition(QStringLiteral("B.REGION_RECORD_ID"));
    if (!region.sql.isEmpty())
        where << region.sql;
    if (!SearchCondition.sql.isEmpty())
        where << SearchCondition.sql;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" GROUP BY B.ROOM_STATUS_ID ORDER BY B.ROOM_STATUS_ID");
    Query->CloseQuery();
    Query->setSql({sql});
    // Both conditions end up in one statement, so their parameter names must differ. The values
    // are bound after setSql, once the text that names them is in place.
    for (const auto &p : region.params + SearchCondition.params)
        Query->setParam(p.first, p.second);
    Query->OpenQuery();
}

// Labels and leaders go together, because placePieLabels uses one index for both lists. The lists
// are emptied at once, as they would otherwise hold pointers to deleted items.
void TSellRoomSumPictureForm::clearPieLabels()
{
    qDeleteAll(m_pieLabels);
    qDeleteAll(m_pieLeaders);
    m_pieLabels.clear();
    m_pieLeaders.clear();
}

// Works on each side separately: take the wanted height from the angle, sort, spread vertically,
// then fix the horizontal place. Results are stored under the slice's own index, so they come back
// in input order. With center (100,100), radius 50 and a 40 by 10 text at 90 degrees in wide
// bounds, arm is 13, the anchor (150,100), the bend (163,100) and the box starts at (167,95).
QList<PieLabelPlace> PlacePieLabels(const QPointF &center, double radius, const QRectF &bounds,
                                    const QList<double> &midAngles, const QList<QSizeF> &sizes)
{
    const qsizetype n = std::min(midAngles.size(), sizes.size());
    QList<PieLabelPlace> out(n);
    const double arm = radius * 0.1 + 8; // from the rim to the bend
    const double gap = 2;                 // between two boxes of a side
    for (const bool right : {true, false}) {
        struct Item {
            qsizetype index;
            double top;
            double height;
        };
        std::vector<Item> side;
        for (qsizetype i = 0; i < n; ++i) {
            const double a = qDegreesToRadians(midAngles[i]);
            // Sine is the horizontal part of an angle counted clockwise from twelve o'clock: 90
            // degrees goes right, 270 left, and 0 falls to the right.
            if ((std::sin(a) >= 0) != right)
                continue;
            const double wanted = center.y() - (radius + arm) * std::cos(a);
            side.push_back({i, wanted - sizes[i].height() / 2, sizes[i].height()});
        }
        std::stable_sort(side.begin(), side.end(), [](const Item &a, const Item &b) { return a.top < b.top; });
        // Down from the top, each box below the one before; then, when the last runs out
        // of the bounds, up from the bottom; a last pass down keeps them apart whatever.
        auto down = [&](bool fromBounds) {
            double floor = fromBounds ? bounds.top() : -1e18;
            for (Item &it : side) {
                it.top = std::max(it.top, floor);
                floor = it.top + it.height + gap;
            }
        };
        down(true);
        // Example with bounds from 0 to 100 and two boxes 20 high wanting tops 70 and 85: the pass
        // down gives 70 and 92, which ends at 112, so the pass up gives 80 for the lower and 58
        // for the upper. When a side is too full for the bounds, the uppermost boxes pass the top
        // edge rather than overlap.
        if (!side.empty() && side.back().top + side.back().height > bounds.bottom()) {
            double ceiling = bounds.bottom();
            for (auto it = side.rbegin(); it != side.rend(); ++it) {
                it->top = std::min(it->top, ceiling - it->height);
                ceiling = it->top - gap;
            }
            down(false);
        }
        for (const Item &it : side) {
            const double a = qDegreesToRadians(midAngles[it.index]);
            const QSizeF size = sizes[it.index];
            const double bendX = center.x() + (right ? 1 : -1) * (radius + arm);
            double left = right ? bendX + 4 : bendX - 4 - size.width();
            // The inner max covers a text wider than the bounds: std::clamp needs an upper limit
            // no smaller than the lower one, and the box then starts at the left edge.
            left = std::clamp(left, bounds.left(), std::max(bounds.left(), bounds.right() - size.width()));
            PieLabelPlace &p = out[it.index];
            p.Box = QRectF(QPointF(left, it.top), size);
            p.Anchor = center + QPointF(radius * std::sin(a), -radius * std::cos(a));
            // The bend takes its height from the final box, so the last stretch of the leader is
            // level and the slant lies between rim and bend.
            p.Bend = QPointF(bendX, p.Box.center().y());
        }
    }
    return out;
}

// Recomputes the pie's geometry from the series, since Qt lays out the pie itself. It can be
// called by the plot area signal in the middle of a rebuild, so it leaves unless there is a pie
// series with exactly one label per slice.
void TSellRoomSumPictureForm::placePieLabels()
{
    QChart *chart = DBChartSum1->chart();
    if (m_pieLabels.isEmpty() || chart->series().isEmpty())
        return;
    auto *series = qobject_cast<QPieSeries *>(chart->series().first());
    if (!series || series->count() != m_pieLabels.size())
        return;
    const QRectF plot = chart->plotArea();
    // Position and size are fractions of the plot area, the size being the diameter relative to
    // the shorter side: a 400 by 300 plot with size 0.6 gives a radius of 90.
    const QPointF center(plot.left() + plot.width() * series->horizontalPosition(),
                         plot.top() + plot.height() * series->verticalPosition());
    const double radius = std::min(plot.width(), plot.height()) * series->pieSize() / 2;
    QList<double> angles;
    QList<QSizeF> sizes;
    const double sum = series->sum();
    double start = series->pieStartAngle();
    const double span = series->pieEndAngle() - series->pieStartAngle();
    for (QPieSlice *slice : series->slices()) {
        const double share = sum > 0 ? slice->value() / sum : 0;
        // The middle of a slice is half its span past its start. On a full circle a first slice of
        // a quarter has its middle at 45 degrees and the next one starts at 90.
        angles << start + span * share / 2;
        start += span * share;
    }
    for (QGraphicsSimpleTextItem *t : m_pieLabels)
        sizes << t->boundingRect().size();
    // Labels may use the chart's full width less a small margin, beyond the plot area, but start
    // no higher than the plot so that they stay clear of the title.
    const QRectF bounds = QRectF(chart->rect()).adjusted(4, plot.top() - chart->rect().top(), -4, -4);
    const QList<PieLabelPlace> places = PlacePieLabels(center, radius, bounds, angles, sizes);
    for (qsizetype i = 0; i < places.size(); ++i) {
        const PieLabelPlace &p = places[i];
        m_pieLabels[i]->setPos(p.Box.topLeft());
        QPainterPath path(p.Anchor);
        path.lineTo(p.Bend);
        path.lineTo(p.Box.left() > p.Bend.x() ? p.Box.left() : p.Box.right(), p.Bend.y());
        m_pieLeaders[i]->setPath(path);
    }
}

void TSellRoomSumPictureForm::SetChartValueSource()
{
    QChart *chart = DBChartSum1->chart();
    // Labels go before the series: if removing it moves the plot area, placePieLabels finds no
    // labels and returns.
    clearPieLabels();
    chart->removeAllSeries();
    for (QAbstractAxis *a : chart->axes())
        chart->removeAxis(a);
    QFont title(QStringLiteral("SimSun"));
    title.setPixelSize(21);
    title.setBold(true);
    chart->setTitleFont(title);
    chart->setTitle(ChartTitle(Measure));
    chart->legend()->setVisible(Pie);
    const QList<ChartSlice> slices = ChartSlices(Query, Measure);
    if (slices.isEmpty())
        return; // nothing to divide: the title alone
    const bool count = Measure == ChartMeasure::Count;
    // The three-argument arg fills all places in one pass, so a percent sign inside a status name
    // is not taken for a place marker. A share of 0.75 is written as 75.0%.
    auto label = [count](const ChartSlice &s) {
        return QStringLiteral("%1 %2 (%3%)")
            .arg(s.Label, count ? s.Value.toString(0) : s.Value.toString(2), QString::number(s.Share * 100, 'f', 1));
    };
    if (Pie) {
        // The labels are the chart's own items, placed beside the pie so that small
        // neighbouring slices keep their labels apart (placePieLabels).
        auto *series = new QPieSeries;
        series->setPieSize(0.6);
        for (const ChartSlice &s : slices) {
            QPieSlice *slice = series->append(label(s), s.Value.toDouble());
            // The slice keeps its text for the legend, while its own label stays hidden in favour
            // of the item beside the pie.
            slice->setLabelVisible(false);
            auto *text = new QGraphicsSimpleTextItem(label(s), chart);
            text->setFont(chart->font());
            text->setZValue(10);
            m_pieLabels << text;
            auto *leader = new QGraphicsPathItem(chart);
            leader->setPen(QPen(QColor(0x55, 0x55, 0x55), 1));
            leader->setZValue(9);
            m_pieLeaders << leader;
        }
        chart->addSeries(series);
        // Called directly because a redraw that leaves the plot area unchanged gives no signal,
        // and the new labels would stay at the origin.
        placePieLabels();
    } else {
        auto *set = new QBarSet(ChartTitle(Measure));
        set->setColor(Qt::red);
        QStringList categories;
        for (const ChartSlice &s : slices) {
            *set << s.Value.toDouble();
            categories << label(s);
        }
        auto *series = new QBarSeries;
        series->append(set);
        chart->addSeries(series);
        auto *x = new QBarCategoryAxis;
        x->append(categories);
        chart->addAxis(x, Qt::AlignBottom);
        // An axis can be attached only after both it and the series have been added to the chart.
        series->attachAxis(x);
        auto *y = new QValueAxis;
        y->setMin(0);
        chart->addAxis(y, Qt::AlignLeft);
        series->attachAxis(y);
        y->setVisible(false);
    }
}

// Fits the view into the page without distortion, from the top left corner: a view of 800 by 600
// on a page of 1600 by 900 becomes 1200 by 900.
void TSellRoomSumPictureForm::PrintChart(QPrinter &printer)
{
    QPainter painter(&printer);
    const QRect page = painter.viewport();
    QSize size = DBChartSum1->size();
    size.scale(page.size(), Qt::KeepAspectRatio);
    DBChartSum1->render(&painter, QRect(page.topLeft(), size));
}

void TSellRoomSumPictureForm::Print()
{
    if (!Query->active() || Query->isEmpty())
        return;
    QPrinter printer(QPrinter::HighResolution);
    // Set before the dialog opens, so that landscape is the starting choice there.
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    if (DialogRunner::exec(&dialog) != QDialog::Accepted)
        return;
    PrintChart(printer);
}

VELMORA_REGISTER_KIND(kinds::SellRoomSumPicture, TSellRoomSumPictureForm);

} // namespace velmora
