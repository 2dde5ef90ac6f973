// The splash's minimum time counts from the first time its window is on screen
// (exposed), not from the show event, which comes before the window is mapped.
#include "DataWindowFixture.h"
#include "TestSupport.h"
#include "ShowFormUnit.h"

#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace velmora;
using namespace velmora::test;

namespace {

// Notes at every expose of a window whether the splash's timer was running already;
// installed after the splash's own filter, it sees each expose first.
class ExposeWatch : public QObject {
public:
    explicit ExposeWatch(TShowForm &splash) : m_timer(splash.tmMainTimer)
    {
        splash.winId(); // its window made, as showing it would
        splash.windowHandle()->installEventFilter(this);
    }
    QList<bool> runningAtExpose;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Expose)
            runningAtExpose << m_timer->isActive();
        return false;
    }

private:
    QTimer *m_timer;
};

} // namespace

class TestSplash : public QObject {
    Q_OBJECT
private slots:
    void init() { startWindowTest(); }
    void cleanup() { TShowForm::setMinimumShowTime(3000); }

    void timerStartsWhenFirstOnScreen()
    {
        TShowForm::setMinimumShowTime(60000);
        TShowForm splash;
        ExposeWatch watch(splash);
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        // Not running at the show event nor at the first expose until it is on screen.
        QVERIFY(!watch.runningAtExpose.isEmpty());
        QCOMPARE(watch.runningAtExpose.first(), false);
        QVERIFY(splash.tmMainTimer->isActive());

        // Exposed again after a hide, the count goes on from the first time.
        splash.hide();
        splash.tmMainTimer->stop();
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        QVERIFY(!splash.tmMainTimer->isActive());
    }
};

VELMORA_TEST_MAIN(TestSplash)
#include "tst_splash.moc"
