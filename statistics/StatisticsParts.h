#pragma once
// What the statistics windows share: the one grouped statement that gives every
// row of a region statistics run (the region's own rooms and one row per child
// region with everything below it), exact sums through the dialect, the region
// part of the conditions handed to the lists behind a row, and the pieces their
// descriptions and layouts are made of (columns, printed columns, caption, grid
// and button bars).
#include "DrillCondition.h"
#include "FieldsData.h"
#include "WindowDescription.h"
#include "WindowRequests.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QAbstractButton;
class QBoxLayout;
class QToolButton;
class QWidget;

namespace velmora {

class DataSource;
class Dataset;
class TKQ3DLabel;
class Dialect;
class TKQNDBGrid;
class TKQQuery;
struct TCellCanvas;
struct TGridDrawState;

inline const QString kStatisticsGroup = QStringLiteral("房产销售统计报表");

// One measure of a region statistics window: what is counted and summed.
struct RegionSumMeasure {
    QString From;           // "KQ_ROOM_TABLE B" or "<money table> A,KQ_ROOM_TABLE B"
    QString Join;           // "A.ROOM_RECORD_ID = B.ROOM_RECORD_ID", or empty
    QString CountColumn;    // result column of the count
    QString Counted;        // the counted column
    QString SumAlias;       // the alias of the summed columns
    QStringList SumColumns; // summed columns, under their own names
};

struct BoundStatement {
    QString sql;
    QList<QPair<QString, QVariant>> params; // names without the colon
};

// The statistics of `regionId` (G001: the projects, cut to `rightsUser`'s own
// projects when it is not empty) under the search condition: one grouped
// statement over the subtree. Columns REGION_RECORD_ID, REGION_NAME, the count
// and the sums; the own row first (rooms attached to the region itself), then
// the child regions in ORDER_ID order; regions without a counted record give no row.
BoundStatement RegionSumStatement(const RegionSumMeasure &measure, const QString &regionId, const DrillSql &search,
                                  const QString &rightsUser, const Dialect &dialect);

// The rooms behind one statistics row: the region's own rooms for the own row
// (`ownRow`), the region and every region below it for a child row.
DrillCondition RegionRowCondition(const QString &rowRegionId, bool ownRow);

// Amount and area columns of an opened result shown with the money format and
// up to four area decimals (exact sums come back with the scale of their text);
// with `order`, the fields it names first, in its order (the grid's columns).
void FormatSumFields(TKQQuery *query, TFieldsDataRef order = {});

// The room place column ROOM_ADD (HOUSE_ADD followed by ROOM_ID), 40 characters wide.
TFieldsData RoomPlaceColumn(const QString &footer = QString());

// The rights cut of the root over alias B: the first three characters of the
// room's region among the user's projects (the user bound as :KQ_RIGHTS_USER).
QString ProjectRightsCondition();

// Asks one of two to four sort choices, the first preselected, in the dialog
// "排序选择窗口": the choice from 1, 0 when none was made.
int AskSortChoice(const QStringList &items);

// The colour of a payment-plan line: unverified, or verified and due by the
// server's date with money owed; invalid for the grid's own colours.
QColor PlanLineColour(const Dataset *rows, int row);

// The read-only room card of the query's current row (its add and verify rights
// off), the button locked meanwhile; `emptyMessage` on an empty list (nothing
// said when empty), `noRoomMessage` for a row of no room (empty or G001).
struct RowRoomCard {
    QString EmptyMessage;
    QString NoRoomMessage;
    Dataset *FieldSettings = nullptr; // none: the card reads them
    QWidget *EmployeePicker = nullptr;
    RoundingRule Money;
};
void OpenRowRoomCard(QWidget *owner, TKQQuery *query, const TUserRights &rights, const RowRoomCard &card,
                     QAbstractButton *button);

// Colours the grid's rows by `colour` of the query's row (invalid: the grid's own).
void ColourRows(TKQNDBGrid *grid, TKQQuery *query, std::function<QColor(const Dataset *, int)> colour);

// A column of a statistics window: name, caption, type ("C", "N", "D") and footer;
// offered to the search as `findKind` on `findTable` (with the value list `values`)
// when a kind is given.
TFieldsData StatColumn(const char *name, const QString &caption, const char *type, const char *footer = "",
                       const char *findKind = "", const char *findTable = "", const char *values = "");
// The audit columns `names` in that order with their shared captions, searched on
// `findTable` when one is given (dates by date, names by text).
void AppendAuditColumns(TFieldsDataArray &into, const QStringList &names, const char *findTable = "");
// The five amounts of a payment-plan line (principal, interest, total, paid, owed).
inline const QStringList kPlanMoneyColumns{"CHARGE_CORPUS_MONEY", "CHARGE_ACCRUAL_MONEY", "CHARGE_SUM_MONEY",
                                           "CHARGE_PAY_MONEY", "CHARGE_OWE_MONEY"};
// Their columns with totals, searched by `findKind` on A when one is given.
void AppendPlanMoneyColumns(TFieldsDataArray &into, const char *findKind = "");
// A column the rows carry but the grid does not show.
TFieldsData HiddenColumn(const char *name, const QString &caption = QString());

// The column beside a statistics window's tree, top to bottom: the centred caption
// label "KQ3DLabel1", the list grid "DBGrid1" of `query` over `source` taking the
// height left, and bars of centred buttons (object name, caption): all in one bar,
// or (`barEach`) one bar a button.
TKQ3DLabel *AddCaptionLabel(QWidget *parent, QBoxLayout *into);
TKQNDBGrid *AddListGrid(QWidget *parent, QBoxLayout *into, TKQQuery *query, DataSource *source);
QList<QToolButton *> AddButtonBars(QWidget *parent, QBoxLayout *into, const QList<QPair<QString, QString>> &buttons,
                                   bool barEach = false);

// The printed columns of a statistics window added to `p`: each field offered to
// the templates' master part `part` (`master`: listed for single-table templates),
// its caption that of its first column (else from `otherCaptions`, else the field
// name), and exported with the text `sum` gives it for the sums row; `exported`
// (empty: the same fields) are the spreadsheet's columns.
void AddPrintedColumns(PrintRequest &p, TFieldsDataRef columns, const QStringList &fields,
                       const std::function<QString(const QString &)> &sum, const QString &part = QStringLiteral("M"),
                       bool master = true, const QStringList &exported = {},
                       const QHash<QString, QString> &otherCaptions = {});

} // namespace velmora
