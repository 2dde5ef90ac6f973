/*
 * Shows and feeds a progress window on the caller's own thread. The caption, bar flags and maxima
 * are kept in fields, so they can be set before Start, which applies them to the new window; later
 * changes also go straight to the open window. The caller's loop then sets positions and asks
 * IsStopped or PollStopped, and Stop destroys the window and gives the cursor back.
 */
#include "KQThreadUnit.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

namespace velmora {

// Owns the progress window. Despite its name it never runs as a thread: Execute
// is called directly on the calling thread.
class TMyThread {
public:
    TMyThread() : form(new TThreadForm) {}
    ~TMyThread() { delete form; }

    void Execute(TOptionKind kind)
    {
        form->Animate1->setKind(kind);
        QCoreApplication::processEvents();
        form->Animate1->play();
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            form->move(area.center() - QPoint(form->width() / 2, form->height() / 2));
        }
        form->show();
    }

    // Turns null when the window is destroyed elsewhere; form() then returns nullptr and the
    // delete in the destructor does nothing.
    QPointer<TThreadForm> form;
};

TKQThread::TKQThread(QObject *parent) : QObject(parent) {}

TKQThread::~TKQThread()
{
    // Override cursors form an application-wide stack, so one that Stop has not popped must be
    // popped here.
    if (m_cursorSet)
        QApplication::restoreOverrideCursor();
}

TThreadForm *TKQThread::form() const { return m_thread ? m_thread->form.data() : nullptr; }

void TKQThread::setCaption(const QString &s)
{
    m_caption = s;
    if (TThreadForm *f = form())
        f->setWindowTitle(s);
}

bool TKQThread::barShown(int n) const
{
    TThreadForm *f = form();
    // isHidden looks at the bar's own flag, so a bar counts as shown even while the window itself
    // is not on screen yet.
    return f && f->bar(n) && !f->bar(n)->isHidden();
}

void TKQThread::setBar(int n, bool on)
{
    m_barFlags[n - 1] = on;
    if (TThreadForm *f = form())
        f->bar(n)->setVisible(on);
}

namespace {
// A bar of maximum 0 stays empty (Qt would show a busy bar for an empty range).
void applyRange(QProgressBar *b, int max)
{
    b->setRange(0, qMax(1, max));
    b->setFormat(max > 0 ? QStringLiteral("%v / %m") : QString());
    b->setValue(0);
}
} // namespace

void TKQThread::setMax(int n, int value)
{
    m_max[n - 1] = value;
    if (TThreadForm *f = form())
        applyRange(f->bar(n), value);
}

void TKQThread::Start()
{
    if (m_active)
        return;
    m_thread = std::make_unique<TMyThread>();
    m_ownsWindow = true;
    TThreadForm *f = form();
    for (int n = 1; n <= 3; ++n) {
        f->bar(n)->setVisible(m_barFlags[n - 1]);
        applyRange(f->bar(n), m_max[n - 1]);
    }
    if (!m_caption.isEmpty())
        f->setWindowTitle(m_caption);
    // The caption line inside the window adds to the heights of the animation and bars.
    f->setFixedHeight((m_tall ? 194 : 158) + f->LabelCaption->sizeHint().height() + 6);
    QCoreApplication::processEvents();
    m_thread->Execute(m_kind);
    m_stopped = false;
    m_active = true;
    if (!m_cursorSet) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        m_cursorSet = true;
    }
}

void TKQThread::Stop()
{
    if (m_ownsWindow) {
        m_thread.reset();
        m_ownsWindow = false;
    }
    m_active = false;
    if (m_cursorSet) {
        QApplication::restoreOverrideCursor();
        m_cursorSet = false;
    }
}

void TKQThread::refreshStopped()
{
    if (TThreadForm *f = form())
        m_stopped = f->Stopped;
}

void TKQThread::SetPosition1(int value)
{
    if (TThreadForm *f = form())
        f->ProgressBar1->setValue(qBound(0, value, qMax(0, m_max[0])));
}

void TKQThread::SetPosition2(int value)
{
    if (TThreadForm *f = form()) {
        // With a maximum of 50, a value of 70 shows as 50; with a maximum of 0 the bar stays at 0.
        f->ProgressBar2->setValue(qBound(0, value, qMax(0, m_max[1])));
        refreshStopped();
    }
}

int TKQThread::GetPosition2()
{
    TThreadForm *f = form();
    if (!f)
        return 0;
    refreshStopped();
    return qMax(0, f->ProgressBar2->value());
}

bool TKQThread::ShowPosition1Every(int position, int everyMs)
{
    if (m_sincePoll.isValid() && m_sincePoll.elapsed() < everyMs)
        return false;
    m_sincePoll.start();
    SetPosition1(position);
    return true;
}

bool TKQThread::PollStopped(int position, int everyMs)
{
    // Between two showings the last known answer is returned without running events, which keeps
    // the call cheap for every row.
    return ShowPosition1Every(position, everyMs) ? IsStopped() : m_stopped;
}

bool TKQThread::IsStopped()
{
    // Slots of other windows can run here too, so the caller's loop must bear re-entry. The form
    // is fetched afterwards because these events may destroy it.
    QCoreApplication::processEvents();
    TThreadForm *f = form();
    if (!f)
        return false;
    m_stopped = f->Stopped;
    return m_stopped;
}

} // namespace velmora
