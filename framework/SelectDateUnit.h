#pragma once
// The calendar dialog behind every date field's pick button.
#include <QDate>
#include <QDialog>
#include <optional>

class QCalendarWidget;
class QLabel;
class QPushButton;
class QToolButton;

namespace velmora {

class TDateForm : public QDialog {
    Q_OBJECT
public:
    explicit TDateForm(QWidget *parent = nullptr);

    QLabel *TitleLabel = nullptr;
    QToolButton *SpeedButton1 = nullptr; // previous year
    QToolButton *SpeedButton2 = nullptr; // next year
    QToolButton *PrevMonthBtn = nullptr;
    QToolButton *NextMonthBtn = nullptr;
    QCalendarWidget *Calendar = nullptr;
    QPushButton *button_ok = nullptr;
    QPushButton *button_close = nullptr;

    QDate date() const;
    void setDate(const QDate &d);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void moveYears(int n);
    void moveMonths(int n);
    void updateTitle();
};

// Shows the date picker (through DialogRunner) starting at `start` (today when
// invalid); the chosen date on OK, nothing when closed.
std::optional<QDate> ShowDateForm(const QDate &start, QWidget *owner = nullptr);

} // namespace velmora
