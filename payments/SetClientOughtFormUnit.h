#pragma once
// The interest of one plan line: principal x annual rate (percent) over the days
// between two dates, on a 360-day year, to the fen. It takes the line's principal
// and on OK shows the principal and interest settled on.
#include "PaymentRequests.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace velmora {

class TKQComboEdit;
class TKQEdit;

class TSetClientOughtForm : public QDialog,
                            public TakesRequest<PlanLineInterestRequest>,
                            public ShowsPlanLineInterest {
    Q_OBJECT
public:
    explicit TSetClientOughtForm(QWidget *owner = nullptr);
    void takeRequest(const PlanLineInterestRequest &r) override;
    PlanLineInterest chosenInterest() const override;

    TKQComboEdit *KQComboEdit_START_DATE = nullptr;
    TKQComboEdit *KQComboEdit_END_DATE = nullptr;
    TKQEdit *KQEdit_DAYS = nullptr;
    TKQComboEdit *KQComboEdit_MONEY_RATE = nullptr;
    TKQEdit *KQEdit_CORPUS_MONEY = nullptr;
    TKQEdit *KQEdit_ACCRUAL_MONEY = nullptr;
    QPushButton *button_ok = nullptr;    // 确定 (also Esc)
    QPushButton *button_close = nullptr; // 关闭

    // The days from start to end ("30.00"), '' when either is missing or the end is earlier.
    static QString DaysText(const QString &start, const QString &end);
    // principal x rate / 100 / 360 x days, to the fen.
    static QString InterestText(const QString &days, const QString &rate, const QString &principal);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void recalcDays();
    void recalcInterest();
    void okClick();
    bool pickDate(TKQComboEdit *edit);
    void pickRate();
};

} // namespace velmora
