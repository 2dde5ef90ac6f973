#pragma once
// The read-only lists behind one statistics row: the rooms, the collected agency
// fees, the payment-plan lines and one salesperson's commission lines. The
// opener hands the row's condition as terms whose values are bound and its
// search dialog's condition; each list is one design.
#include "KQAppPopFormUnit.h"
#include "KQFieldsData.h"
#include "WindowRequests.h"

namespace velmora {

class TKQ3DLabel;

struct TStatisticsListDesign {
    QString FormName;
    QString Caption;
    QString Head;    // the statement up to and including its join ("... WHERE <join> ")
    QString OrderBy; // leading blank
    QString LayoutFormName;
    QString LayoutTable;
    QString PrintIndex; // empty: the list does not print
    QString TemplateTable;
    QString DesignCaption;
    QString ExportReportName;
    TFieldsDataArray (*Columns)() = nullptr;
};

const TStatisticsListDesign &ShowSellRoomDesign();
const TStatisticsListDesign &ShowPayCommissionMoneyDesign();
const TStatisticsListDesign &ShowSellClientOughtDesign();
const TStatisticsListDesign &ShowSellRoomEmployeeMoneyDesign();

class TStatisticsListForm : public TKQAppPopForm, public TakesRequest<DrillListRequest> {
    Q_OBJECT
public:
    TStatisticsListForm(QWidget *owner, const TStatisticsListDesign &design);

    TKQ3DLabel *KQ3DLabel1 = nullptr;
    QString ListTitle;
    DrillCondition ListCondition;
    QString FindCondition;

    void takeRequest(const DrillListRequest &request) override;
    // The statement the list runs, with its bound values.
    QString statement(QList<QPair<QString, QVariant>> *params) const;

protected:
    void FormShow() override;

private:
    void Print();
    const TStatisticsListDesign &m_design;
    TFieldsDataRef m_columns;
};

} // namespace velmora
