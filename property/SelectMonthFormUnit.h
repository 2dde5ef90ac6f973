#pragma once
// The year and month of the first instalment of a calculated payment schedule.
// The opener presets the two edits (or StartMonthText) and after OK reads them,
// or StartMonthText ("2007年03月").
#include "OkCloseDialogUnit.h"

class QLabel;

namespace velmora {

class TKQEdit;

class TSelectMonthForm : public TOkCloseDialog {
    Q_OBJECT
public:
    explicit TSelectMonthForm(QWidget *owner = nullptr);

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    TKQEdit *YearEdit = nullptr;
    TKQEdit *MonthEdit = nullptr;

    // On OK the year, "年", the month and "月"; 10 bytes of it at showing fill the edits.
    QString StartMonthText;

protected:
    void FormShow() override;
    void OkClick() override;
};

} // namespace velmora
