#pragma once
// The year and month of the first instalment of a calculated payment schedule.
// ChooseStartMonth presets the two edits and after OK reads them; StartMonthText
// ("2007年03月") is the same month as text.
#include "OkCloseDialogUnit.h"

#include <QDate>
#include <optional>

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

struct YearMonth {
    int Year = 0;
    int Month = 0;
};
// The start month chosen with OK, the edits preset to the month of `proposed`;
// nullopt when the chooser is closed.
std::optional<YearMonth> ChooseStartMonth(QWidget *owner, const QDate &proposed);

} // namespace velmora
