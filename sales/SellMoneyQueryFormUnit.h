#pragma once
// The money query windows: the records of one money table of every room of the
// region chosen in the tree, narrowed by the search dialog, sorted as the user
// chose, with the record count and the exact money total in the footer. A
// record's status is set in the status chooser after its stored status is read
// again (another workstation may have verified it first). The three windows are
// one design (MoneyQueryDesign.h).
#include "RegionTreeForm.h"
#include "MoneyQueryDesign.h"

#include <QPointer>

class QToolButton;
class QTreeWidgetItem;

namespace velmora {

class TFindFormDialog;
class TKQ3DLabel;
class TKQNDBGrid;
class TKQTreeView;
class TSelectEmployeeForm;

class TSellMoneyQueryForm : public TRegionTreeForm {
    Q_OBJECT
public:
    TSellMoneyQueryForm(QWidget *owner, const TMoneyQueryDesign &design);
    ~TSellMoneyQueryForm() override;

    TKQ3DLabel *KQ3DLabel1 = nullptr;
    TKQNDBGrid *DBGrid1 = nullptr;
    QToolButton *SpeedButton10 = nullptr; // 相关房产和客户资料
    QToolButton *SpeedButton1 = nullptr;  // 相关房产付款计划 (payments received)
    TFindFormDialog *FindFormDialog = nullptr;
    TKQQuery *QyFieldName = nullptr;

    const TMoneyQueryDesign &design() const { return m_design; }
    QString FindCondition;
    QString OrderBy;
    RoundingRule Money;

    // Builds and runs the list statement, unless this region's list is shown.
    void BuildSellMoneyQuery();
    TSelectEmployeeForm *EmployeePicker();

protected:
    void FormShow() override;
    void button_checkClick(QObject *sender) override;
    void Print() override;

private:
    void makeLayout();
    void regionChosen() override;
    // The search dialog; false when it was cancelled.
    bool runSearch();
    void button_findClick();
    void roomCardClick();
    void planLineClick();

    const TMoneyQueryDesign &m_design;
    TFieldsDataRef m_columns;
    QString m_regionCondition;
    QVariantList m_regionParams;
    QString m_conditionRegion;
    QString m_openedRegion;
    LazyEmployeePicker m_employeePicker;
};

} // namespace velmora
