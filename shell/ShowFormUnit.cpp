/*
 * Draws the start-up splash and keeps it up for a minimum time. Building the form also sets the
 * global date and hooks an event filter on the native window, whose first exposure starts the
 * timer. The caller shows the form and later calls waitUntilShownLongEnough, which pumps events
 * until that timer has run out. Time that passes after the first exposure counts, so the wait is
 * just the remainder.
 */
#include "ShowFormUnit.h"
#include "DMUnit.h"
#include "KQGlobalUnit.h"

#include <QApplication>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace velmora {
namespace {

// Milliseconds, shared by all instances. The constructor copies it into the timer, so a change
// reaches the minimum time of forms built afterwards, not of existing ones.
int g_interval = 3000;

QPixmap backdrop(const QSize &size)
{
    QPixmap pm(size);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(0xF1, 0xFA, 0xFE));
    g.setColorAt(1, QColor(0xB7, 0xD4, 0xF0));
    p.fillRect(pm.rect(), g);
    return pm;
}

QLabel *redLabel(QWidget *parent, const QString &name, const QString &text, int pointSize, bool bold)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    QFont f(QStringLiteral("宋体"), pointSize);
    f.setBold(bold);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, Qt::red);
    l->setPalette(pal);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

} // namespace

void TShowForm::setMinimumShowTime(int ms) { g_interval = ms; }
int TShowForm::minimumShowTime() { return g_interval; }

TShowForm::TShowForm(QWidget *parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("ShowForm"));
    setFixedSize(435, 257);
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(rect());
    // Created before the text labels, so it lies beneath them; it is not in the layout and keeps
    // the panel's full rectangle.
    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(Panel1->rect());
    Image1->setScaledContents(true);
    Image1->setPixmap(backdrop(size()));

    auto *texts = new QVBoxLayout(Panel1);
    texts->addStretch();
    KQ3DLabel1 = redLabel(Panel1, QStringLiteral("KQ3DLabel1"), QStringLiteral("Tessaly"), 36, true);
    // Raised text: a light edge above the red letters, a dark one below.
    auto *relief = new QGraphicsDropShadowEffect(KQ3DLabel1);
    relief->setOffset(2, 2);
    relief->setBlurRadius(0);
    relief->setColor(QColor(0x80, 0x80, 0x80));
    KQ3DLabel1->setGraphicsEffect(relief);
    texts->addWidget(KQ3DLabel1);
    texts->addStretch();
    Label1 = redLabel(Panel1, QStringLiteral("Label1"), QStringLiteral("房产销售管理系统"), 11, false);
    Label2 = redLabel(Panel1, QStringLiteral("Label2"),
                      QStringLiteral("版本 %1").arg(QCoreApplication::applicationVersion().isEmpty()
                                                       ? QStringLiteral("1.0")
                                                       : QCoreApplication::applicationVersion()),
                      10, false);
    texts->addWidget(Label1);
    texts->addWidget(Label2);

    tmMainTimer = new QTimer(this);
    tmMainTimer->setObjectName(QStringLiteral("tmMainTimer"));
    tmMainTimer->setInterval(g_interval);
    tmMainTimer->setSingleShot(true);
    // A coarse timer may fire up to 5% early; a precise one never before its time,
    // and the splash's time is a minimum.
    tmMainTimer->setTimerType(Qt::PreciseTimer);
    connect(tmMainTimer, &QTimer::timeout, this, &TShowForm::tmMainTimerTimer);

    if (QScreen *s = QApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
    FormCreate();
    // The timer starts when the window is first exposed, not at the show event,
    // which comes before the window is mapped and painted.
    create();
    // windowHandle() is null until create() has made the native window.
    windowHandle()->installEventFilter(this);
}

void TShowForm::FormCreate()
{
    // Taken once, so the text and the date value cannot fall on different days around midnight.
    const QDate today = workstationNow().date();
    G().ServerDate = today.toString(QStringLiteral("yyyy-MM-dd"));
    G().ServerDateValue = today;
}

bool TShowForm::eventFilter(QObject *watched, QEvent *event)
{
    // Expose events also arrive when a window becomes hidden, hence isExposed(); m_onScreen keeps
    // later exposures from restarting the timer.
    if (!m_onScreen && event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed()) {
        m_onScreen = true;
        tmMainTimer->start();
    }
    return QWidget::eventFilter(watched, event);
}

void TShowForm::tmMainTimerTimer() { tmMainTimer->stop(); }

// The limit covers a window that is never exposed, and its timeout also wakes WaitForMoreEvents,
// which could otherwise block with no event coming. A hidden window ends the wait at once.
void TShowForm::waitUntilOnScreen()
{
    QTimer limit;
    limit.setSingleShot(true);
    limit.start(g_interval);
    while (!m_onScreen && isVisible() && limit.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// With the default 3000 ms, a window first exposed 200 ms into the wait is held until about 3200
// ms. One that is never exposed has no running timer, so the call returns when the first wait
// gives up, after about 3000 ms.
void TShowForm::waitUntilShownLongEnough()
{
    waitUntilOnScreen();
    while (tmMainTimer->isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace velmora
