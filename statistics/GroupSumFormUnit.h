#pragma once
// The statistics by name: salespeople's commissions per salesperson and agency
// fees per fee name, over the records of the rooms in the chosen region subtree
// that meet the search, exact sums, two sort orders. The commission window lists
// one salesperson's lines behind a row; lines without a salesperson form one row
// of their own, and its list shows exactly those lines.
#include "KQDFormUnit.h"

#include <QPointer>

class QToolButton;
class QTreeWidgetItem;

namespace velmora {

class TFindFormDialog;
class TKQ3DLabel;
class TKQNDBGrid;
class TKQTreeView;
class TSelectEmployeeForm;

struct TGroupSumDesign {
    QString FormName;
    QString Caption;
    QString Program;
    QString FindCaption;
    QString From;        // "<table> A,KQ_ROOM_TABLE B"
    QString GroupColumn; // grouped, blank and missing names as one
    QStringList SumColumns;
    QString CancelCondition;
    QStringList SortItems; // the two sort choices
    QString NodeMessage;   // the search button without a selected node
    TFieldsDataArray (*Columns)() = nullptr;
    QString DrillCaption;  // empty: no list behind a row
    QString DrillEmptyMessage;
    QString PrintIndex;
    QString TemplateTable;
    QString DesignCaption;
    QString ExportReportName;
};

const TGroupSumDesign &SellRoomEmployeeMoneySumDesign();
const TGroupSumDesign &SellCommissionSumDesign();

class TGroupSumForm : public TKQDForm {
    Q_OBJECT
public:
    TGroupSumForm(QWidget *owner, const TGroupSumDesign &design);
    ~TGroupSumForm() override;

    TKQTreeView *KQTreeView = nullptr;
    TKQ3DLabel *KQ3DLabel1 = nullptr;
    TKQNDBGrid *DBGrid1 = nullptr;
    QToolButton *SpeedButton4 = nullptr;
    TFindFormDialog *FindFormDialog = nullptr;

    QString RegionID = QStringLiteral("G001");
    QString RegionName = QStringLiteral("房产项目");
    QString FindCondition;
    int OrderChoice = 0; // 0: not chosen yet

    void OpenGroupSum();

protected:
    void FormShow() override;
    bool event(QEvent *e) override;
    void Print() override;

private:
    bool runSearch();
    void findClick();
    void treeChange(QTreeWidgetItem *node);
    void drillClick();
    bool regionRightsApply() const;

    const TGroupSumDesign &m_design;
    TFieldsDataRef m_columns;
    QString m_opened;
    bool m_creating = true;
    QPointer<TSelectEmployeeForm> m_employeePicker;
};

} // namespace velmora
