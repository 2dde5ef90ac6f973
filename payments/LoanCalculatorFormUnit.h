#pragma once
// What the loan schedule calculator and the mortgage calculator share: a loan
// amount, a term from the years list and an annual rate turned into the two
// repayment schedules side by side (equal instalments, equal principal) with their
// totals, a printout of both, and a second page editing the stored annual rates
// per loan length, from which the rate is proposed when the years are chosen.
// Each window gives its inputs, its rate table and how its payments are rounded.
#include "KQAppPopFormUnit.h"
#include "LoanScheduleUnit.h"

#include <QList>
#include <QStringList>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QVBoxLayout;
class QGridLayout;

namespace velmora {

class TKQComboBox;
class TKQDataSource;
class TKQDBEdit;
class TKQLComboEdit;
class TKQNDBGrid;
class TKQQuery;
class UpdateSql;

class TLoanCalculatorForm : public TKQAppPopShowForm {
    Q_OBJECT
public:
    QRadioButton *RadioButton1 = nullptr; // the calculation page
    QRadioButton *RadioButton2 = nullptr; // the rates page
    QStackedWidget *Pages = nullptr;
    QWidget *PanelMoney = nullptr;
    QWidget *PanelRate = nullptr;
    TKQComboBox *KQComboBox1 = nullptr;   // years
    TKQLComboEdit *KQLComboEdit5 = nullptr; // annual rate, percent
    TKQQuery *QyDetail1 = nullptr;        // equal instalments
    TKQQuery *QyDetail2 = nullptr;        // equal principal
    TKQDataSource *DSDetail1 = nullptr;
    TKQDataSource *DSDetail2 = nullptr;
    TKQNDBGrid *DBGrid1 = nullptr;
    TKQNDBGrid *DBGrid2 = nullptr;
    QLabel *LabelMonthMoney1 = nullptr;   // 月还款额
    QLabel *LabelSumMoney1 = nullptr;     // 还款总额
    QLabel *LabelAccrualMoney1 = nullptr; // 利息总额
    QLabel *LabelSumMoney2 = nullptr;
    QLabel *LabelAccrualMoney2 = nullptr;
    QPushButton *BitBtn1 = nullptr;       // 打印
    QList<TKQDBEdit *> RateEdits;         // every rate column of the rate row

    // The months of the years text (0 when it is none of the items).
    int months() const;
    // Calculate (Button_ok, F3).
    void Calculate();
    // Print (BitBtn1).
    void PrintSchedules();

protected:
    explicit TLoanCalculatorForm(QWidget *owner);
    ~TLoanCalculatorForm() override;

    // Builds the window once the subclass has set the members below; `inputs` holds
    // the window's own inputs, laid out above the grids.
    void build(QWidget *inputs);
    // An input of the calculation: a number with its unit beside it, editable in every state.
    static TKQLComboEdit *makeAmountEdit(QWidget *parent, const char *name, const QString &unit);
    // Captioned inputs `across` to a row of `inputs`' grid from row `firstRow`.
    static void layOutInputs(QWidget *inputs, const QList<QPair<QString, QWidget *>> &cells, int across, int firstRow);

    struct RateGroup {
        QString title;      // "分期付款款年利息( % )"
        QString prefix;     // column prefix, RATE_OUGHT_NUMBER
        Decimal seedShort;  // 1 to 5 years
        Decimal seedLong;   // 6 to 30 years
    };
    QString m_rateTable;    // KQ_ROOM_OUGHT_RATE_TABLE
    QString m_rateKey;      // OUGHT_RATE_NAME
    QString m_rateName;     // "分期付款利息"
    QList<RateGroup> m_rateGroups;
    QString m_rateSaveError; // shown when storing the rates fails
    QString m_reportTitle;

    // The rate column proposed for k years.
    virtual QString rateColumn(int years) const;
    // The principal in yuan; false (with the prompt shown and the input focused) when refused.
    virtual bool readTerms(LoanTerms &terms) = 0;
    virtual Decimal firstPayment(const Decimal &m) const = 0;
    virtual Decimal secondPayment(const Decimal &m) const = 0;
    virtual QString parameterLine() const = 0;
    // Messages of the checks of years and rate.
    QString m_noYears;
    QString m_noRate;

    void DiscardSchedules();
    void YearsChanged();
    bool hasRateRow() const;
    // Stores a pending edit of the rate row; says so and cancels it when that fails.
    void SavePendingRates();

    void button_OkClick(QObject *sender) override;
    void button_closeClick(QObject *sender) override;
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void openRates();
    // Saves the rate row being edited; a failure is shown and the edit cancelled.
    void saveRates();
    void showPage(bool rates);
    void fill(TKQQuery *set, const LoanSchedule &schedule);
    TKQQuery *makeScheduleSet(const char *name, TKQDataSource *&source, TKQNDBGrid *&grid, const char *gridName);
    bool m_shown = false;
    TUserRights m_rights; // the user's rights in the payment plans
};

// "6,621.67": the two-place display of the totals.
QString LoanTotalText(const Decimal &d);

} // namespace velmora
