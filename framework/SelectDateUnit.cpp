/*
 * Lets the user pick one day in a modal calendar and hands it back as an optional date. The
 * calendar's selected date is the only state: the year and month buttons compute a new date from
 * it and go through setDate, and the title is redrawn from it after each change. ShowDateForm sets
 * the start date, runs the dialog and reads the selection back only when it was accepted.
 */
#include "SelectDateUnit.h"
#include "KQFun.h"
#include "FunctionKeys.h"
#include "Prompt.h"

#include <QCalendarWidget>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

TDateForm::TDateForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DateForm"));
    setWindowTitle(QStringLiteral("日期选择窗口"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto makeButton = [this](const char *name, const QString &text, const QString &tip) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(tip);
        b->setAutoRaise(true);
        // Without focus, a click on an arrow button leaves the keyboard with the calendar, so the
        // arrow keys go on moving the day.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    SpeedButton1 = makeButton("SpeedButton1", QStringLiteral("<<"), QStringLiteral("上一年"));
    PrevMonthBtn = makeButton("PrevMonthBtn", QStringLiteral("<"), QStringLiteral("上一月"));
    NextMonthBtn = makeButton("NextMonthBtn", QStringLiteral(">"), QStringLiteral("下一月"));
    SpeedButton2 = makeButton("SpeedButton2", QStringLiteral(">>"), QStringLiteral("下一年"));
    TitleLabel = new QLabel(this);
    TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    TitleLabel->setAlignment(Qt::AlignCenter);
    QFont tf = TitleLabel->font();
    tf.setBold(true);
    TitleLabel->setFont(tf);

    Calendar = new QCalendarWidget(this);
    Calendar->setObjectName(QStringLiteral("Calendar"));
    Calendar->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    Calendar->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    Calendar->setFirstDayOfWeek(Qt::Sunday);
    // The calendar's own navigation bar would repeat the buttons and title built above it.
    Calendar->setNavigationBarVisible(false);
    Calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    Calendar->setGridVisible(true);
    // Not bound to today: no mark of its own on the current date.
    Calendar->setDateTextFormat(QDate::currentDate(), QTextCharFormat());

    button_ok = new QPushButton(QStringLiteral("确定[F3]"), this);
    button_ok->setObjectName(QStringLiteral("button_ok"));
    button_ok->setDefault(true);
    button_close = new QPushButton(QStringLiteral("关闭[F4]"), this);
    button_close->setObjectName(QStringLiteral("button_close"));

    auto *top = new QHBoxLayout;
    top->addWidget(SpeedButton1);
    top->addWidget(PrevMonthBtn);
    top->addWidget(TitleLabel, 1);
    top->addWidget(NextMonthBtn);
    top->addWidget(SpeedButton2);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(button_ok);
    bottom->addWidget(button_close);
    auto *v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(Calendar, 1);
    v->addLayout(bottom);

    connect(SpeedButton1, &QToolButton::clicked, this, [this] { moveYears(-1); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { moveYears(1); });
    connect(PrevMonthBtn, &QToolButton::clicked, this, [this] { moveMonths(-1); });
    connect(NextMonthBtn, &QToolButton::clicked, this, [this] { moveMonths(1); });
    // Covers selections made by mouse or keyboard inside the calendar, which do not pass through
    // setDate.
    connect(Calendar, &QCalendarWidget::selectionChanged, this, [this] { updateTitle(); });
    // A double click on a day (or Enter in the calendar) is OK.
    connect(Calendar, &QCalendarWidget::activated, button_ok, [this] { button_ok->click(); });
    connect(button_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(button_close, &QPushButton::clicked, this, &QDialog::reject);
    updateTitle();
}

QDate TDateForm::date() const { return Calendar->selectedDate(); }

// An invalid date is ignored and the old selection stays. The title is refreshed here as well
// because selectionChanged is not emitted when the date equals the one already selected.
void TDateForm::setDate(const QDate &d)
{
    if (!d.isValid())
        return;
    Calendar->setSelectedDate(d);
    Calendar->setCurrentPage(d.year(), d.month());
    updateTitle();
}

// With n = 1, 2024-02-29 gives 2025-02-28; going back then gives 2024-02-28, since the original
// day is not remembered.
void TDateForm::moveYears(int n)
{
    QDate d = date();
    // 29 February becomes 28 February first.
    if (d.month() == 2 && d.day() == 29)
        d = QDate(d.year(), 2, 28);
    setDate(d.addYears(n));
}

// addMonths shortens the day to fit the target month: 2023-01-31 moves to 2023-02-28, and moving
// back gives 2023-01-28.
void TDateForm::moveMonths(int n) { setDate(date().addMonths(n)); }

void TDateForm::updateTitle() { TitleLabel->setText(date().toString(QStringLiteral("yyyy-MM-dd"))); }

void TDateForm::keyPressEvent(QKeyEvent *e)
{
    // Only the Ok button is passed, so the shared key table can answer for no other action here.
    // Keys left over reach QDialog, where Esc rejects.
    if (QAbstractButton *b = KQFunctionKeyButton({.Ok = button_ok}, e->key())) {
        b->click();
        return;
    }
    // The calendar closes with F4, not with the table's F12.
    if (e->key() == Qt::Key_F4) {
        button_close->click();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TDateForm::showEvent(QShowEvent *e)
{
    updateTitle();
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Subtracts half the dialog's size from the centre of the usable area: in a 1920 x 1040
        // area at the origin, a 300 x 260 dialog goes to (809, 389).
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(e);
}

std::optional<QDate> ShowDateForm(const QDate &start, QWidget *owner)
{
    TDateForm form(owner);
    form.setDate(start.isValid() ? start : QDate::currentDate());
    ForceFocus(&form);
    if (DialogRunner::exec(&form) != QDialog::Accepted)
        return std::nullopt;
    // The date is returned by value, so it outlives the form, which is destroyed on return.
    return form.date();
}

} // namespace velmora
