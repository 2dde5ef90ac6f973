/*
 * Drives two windows of the program through their public behaviour: the progress window that a
 * TKQThread opens and closes around a long job, and the date picker behind ShowDateForm. The
 * progress tests call Start, move the bars, poll IsStopped and call Stop, looking at the form
 * between the steps. The picker tests first queue a handler with DialogRunner::push and then call
 * ShowDateForm, so the handler acts as the user while the dialog is open. The chosen date, or its
 * absence, comes back as the return value.
 */
#include "TestSupport.h"
#include "DataWindowFixture.h"
#include "KQThreadUnit.h"
#include "SelectDateUnit.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

using namespace velmora;
using namespace velmora::test;

namespace {

// Hidden forms are left out, so the count tells what the user would see: 1 after a repeated Start,
// 0 after Stop.
int openProgressWindows()
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<TThreadForm *>(w) && w->isVisible())
            ++n;
    return n;
}

// A click on the stop button as the window system would deliver it: queued,
// seen only when someone processes events.
void postClick(QWidget *button)
{
    // Half the width and height gives the middle of the button in its own coordinates; the event
    // needs the same point in screen coordinates as well.
    const QPointF at(button->width() / 2.0, button->height() / 2.0);
    const QPointF global = button->mapToGlobal(at);
    // postEvent takes ownership of the event, which is why it is made with new and not deleted
    // here. An event on the stack would be gone before the queue is read.
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    // The buttons argument is the state after the event: still held for the press, none for the
    // release.
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                        Qt::NoButton, Qt::NoModifier));
}

} // namespace

class TestProgress : public QObject {
    Q_OBJECT
private slots:
    void init() { startWindowTest(); }
    // Empties the queue of handlers, so one that a failed test never used cannot answer a dialog
    // of the next test.
    void cleanup() { DialogRunner::clear(); }

    void idleComponent()
    {
        TKQThread t;
        QVERIFY(!t.IsStopped());
        QVERIFY(!t.Active());
        t.setProgressBar1(true);
        QVERIFY(!t.ProgressBar1()); // no window: not shown
        QCOMPARE(t.GetPosition2(), 0);
        t.SetPosition1(5); // ignored without a window
        t.Stop();
        QVERIFY(!t.Active());
    }

    void startAndBars()
    {
        TKQThread t;
        t.setCaption("正在查找");
        t.setKind(crFind);
        t.setProgressBar1(true);
        t.setProgressBar2(true);
        t.SetMax1(40); // kept until the window opens
        t.Start();
        QVERIFY(t.Active());
        TThreadForm *f = t.form();
        QVERIFY(f && f->isVisible());
        QCOMPARE(f->windowTitle(), QString("正在查找"));
        // What runs is shown inside the window too, above the bars.
        QCOMPARE(f->LabelCaption->text(), QString("正在查找"));
        const int height = f->height();
        QVERIFY(height > 158);
        QVERIFY(f->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(f->Animate1->kind(), crFind);
        QVERIFY(f->Animate1->playing());
        QCOMPARE(f->button_close->text(), QString("停止"));
        QVERIFY(t.ProgressBar1() && t.ProgressBar2() && !t.ProgressBar3());
        // The 40 was set before Start, when there was no bar to hold it.
        QCOMPARE(f->ProgressBar1->maximum(), 40);
        QCOMPARE(f->ProgressBar1->value(), 0);
        t.SetPosition1(12);
        QCOMPARE(f->ProgressBar1->value(), 12);
        QCOMPARE(f->ProgressBar1->text(), QString("12 / 40"));
        screenshot(f, "ThreadForm");
        // After the start a new maximum applies at once and resets the position.
        t.SetMax1(80);
        QCOMPARE(f->ProgressBar1->maximum(), 80);
        QCOMPARE(f->ProgressBar1->value(), 0);
        t.SetMax2(10);
        t.SetPosition2(7);
        QCOMPARE(t.GetPosition2(), 7);
        // The third bar has no maximum of its own: it stays empty.
        t.setProgressBar3(true);
        QVERIFY(t.ProgressBar3());
        QCOMPARE(f->ProgressBar3->value(), 0);
        t.setProgressBar2(false);
        QVERIFY(!t.ProgressBar2());
        QVERIFY(QApplication::overrideCursor());

        // Starting twice opens one window only.
        t.Start();
        QCOMPARE(t.form(), f);
        QCOMPARE(openProgressWindows(), 1);
        t.Stop();
        QVERIFY(!t.Active());
        QVERIFY(!t.form());
        QCOMPARE(openProgressWindows(), 0);
        QVERIFY(!QApplication::overrideCursor());

        t.setTallWindow(true);
        t.Start();
        // The height measured on the first window serves as the base, since form() is null after
        // Stop. The tall window must be 194 - 158 = 36 pixels higher than that.
        QCOMPARE(t.form()->height(), height + 194 - 158);
        t.Stop();
    }

    // The working loop sees a click on "停止" at its next poll and leaves.
    void stopRequestHonoured()
    {
        TKQThread t;
        t.setProgressBar1(true);
        t.SetMax1(1000);
        t.Start();
        QVERIFY(!t.IsStopped());
        int done = 0;
        // Rounds 0 to 4 each count, which makes done 5. In round 5 the click is queued after
        // SetPosition1, so the IsStopped call just below is the first chance to deliver it, and
        // the loop leaves before counting that round.
        for (int i = 0; i < 1000; ++i) {
            t.SetPosition1(i);
            if (i == 5)
                postClick(t.form()->button_close);
            if (t.IsStopped())
                break;
            ++done;
        }
        QCOMPARE(done, 5);
        QVERIFY(t.IsStopped());
        // Reading a position refreshes the flag too.
        QCOMPARE(t.GetPosition2(), 0);
        t.Stop();
        QVERIFY(!t.IsStopped());

        // A new start resets the request.
        t.Start();
        QVERIFY(!t.IsStopped());
        t.Stop();
    }

    void closeDoesNotEndTheWindow()
    {
        TKQThread t;
        t.Start();
        // A close request is neither obeyed nor taken for a click on the stop button: the window
        // stays and the job runs on until Stop.
        t.form()->close();
        QVERIFY(t.form()->isVisible());
        QVERIFY(!t.IsStopped());
        t.Stop();
    }

    void datePicker_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QDate>("expected");
        // A day that the target month lacks becomes that month's last day: 29 Feb 2008 plus a year
        // is 28 Feb 2009, and 31 Jan plus a month is 28 Feb 2026.
        QTest::newRow("next year from 29 Feb") << QDate(2008, 2, 29) << "SpeedButton2" << QDate(2009, 2, 28);
        QTest::newRow("previous year from 29 Feb") << QDate(2008, 2, 29) << "SpeedButton1" << QDate(2007, 2, 28);
        QTest::newRow("next year") << QDate(2026, 12, 21) << "SpeedButton2" << QDate(2027, 12, 21);
        QTest::newRow("previous month over the year") << QDate(2026, 1, 31) << "PrevMonthBtn" << QDate(2025, 12, 31);
        QTest::newRow("next month to a shorter one") << QDate(2026, 1, 31) << "NextMonthBtn" << QDate(2026, 2, 28);
    }
    void datePicker()
    {
        QFETCH(QDate, start);
        QFETCH(QString, button);
        QFETCH(QDate, expected);
        QString title;
        // The handler must be queued before ShowDateForm, which returns only when the dialog is
        // done. Capturing locals by reference is sound because they outlive that call.
        DialogRunner::push([&](QDialog *d) {
            // A button name that is not found ends in a rejected dialog and a failed has_value
            // check, not in a null pointer.
            auto *b = d->findChild<QToolButton *>(button);
            if (!b)
                return int(QDialog::Rejected);
            QTest::mouseClick(b, Qt::LeftButton);
            // Read before F3 ends the dialog, so it shows what the user saw when confirming.
            title = d->findChild<QLabel *>("TitleLabel")->text();
            QTest::keyClick(d, Qt::Key_F3);
            return d->result();
        });
        const std::optional<QDate> chosen = ShowDateForm(start);
        QVERIFY(chosen.has_value());
        QCOMPARE(*chosen, expected);
        QCOMPARE(title, expected.toString("yyyy-MM-dd"));
    }

    void datePickerForm()
    {
        TDateForm f;
        QCOMPARE(f.objectName(), QString("DateForm"));
        QCOMPARE(f.windowTitle(), QString("日期选择窗口"));
        QCOMPARE(f.Calendar->firstDayOfWeek(), Qt::Sunday);
        QCOMPARE(f.button_ok->text(), QString("确定[F3]"));
        QCOMPARE(f.button_close->text(), QString("关闭[F4]"));
        QVERIFY(f.button_ok->isDefault());
        f.setDate(QDate(2026, 5, 6));
        QCOMPARE(f.TitleLabel->text(), QString("2026-05-06"));
        // The title follows a selection made in the calendar itself, not just one made through
        // setDate.
        f.Calendar->setSelectedDate(QDate(2026, 5, 9));
        QCOMPARE(f.TitleLabel->text(), QString("2026-05-09"));
    }

    void datePickerClosed_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("F4") << int(Qt::Key_F4);
        QTest::newRow("Esc") << int(Qt::Key_Escape);
    }
    void datePickerClosed()
    {
        QFETCH(int, key);
        DialogRunner::push([key](QDialog *d) {
            QTest::keyClick(d, Qt::Key(key));
            return d->result();
        });
        QVERIFY(!ShowDateForm(QDate(2026, 12, 21)).has_value());
    }

    // A double click on a day is OK: the day clicked is the date chosen.
    void datePickerActivated()
    {
        DialogRunner::push([](QDialog *d) {
            auto *cal = d->findChild<QCalendarWidget *>("Calendar");
            // The selection moves away from the 21st that the dialog opened with, so a result of
            // the 3rd can come only from the activated day.
            cal->setSelectedDate(QDate(2026, 12, 3));
            emit cal->activated(cal->selectedDate());
            return d->result();
        });
        const std::optional<QDate> chosen = ShowDateForm(QDate(2026, 12, 21));
        QVERIFY(chosen.has_value());
        QCOMPARE(*chosen, QDate(2026, 12, 3));
    }
};

VELMORA_TEST_MAIN(TestProgress)
#include "tst_progress.moc"
