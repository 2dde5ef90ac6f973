#pragma once
// The year and month of the first instalment of a calculated payment schedule.
// The opener presets the two edits (or StartMonthText) and after OK reads them,
// or StartMonthText ("2007年03月").
#include "KQBaseFormUnit.h"

class QLabel;
class QPushButton;

namespace velmora {

class TKQEdit;

class TSelectMonthForm : public TKQForm {
    Q_OBJECT
public:
    explicit TSelectMonthForm(QWidget *owner = nullptr);

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    TKQEdit *YearEdit = nullptr;
    TKQEdit *MonthEdit = nullptr;
    QPushButton *Button_Ok = nullptr;    // also pressed by Esc
    QPushButton *Button_Close = nullptr;
    TKQChild *KQChild = nullptr;

    // On OK the year, "年", the month and "月"; 10 bytes of it at showing fill the edits.
    QString StartMonthText;

private:
    void FormShow();
    void OkClick();
};

} // namespace velmora
