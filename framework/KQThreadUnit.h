#pragma once
// Drives the progress window of a long operation. No worker thread does any work:
// the window runs on the calling thread, and the caller's loop keeps it alive by
// calling IsStopped (or reading a position), which processes pending events.
#include "TKQThreadFormUnit.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <memory>

namespace velmora {

class TMyThread;

class TKQThread : public QObject {
    Q_OBJECT
public:
    explicit TKQThread(QObject *parent = nullptr);
    ~TKQThread() override;

    QString Caption() const { return m_caption; }
    void setCaption(const QString &s);
    // Whether a bar is shown; setting one while the window is open shows or hides it
    // at once; reading returns False when no window is open.
    bool ProgressBar1() const { return barShown(1); }
    void setProgressBar1(bool on) { setBar(1, on); }
    bool ProgressBar2() const { return barShown(2); }
    void setProgressBar2(bool on) { setBar(2, on); }
    bool ProgressBar3() const { return barShown(3); }
    void setProgressBar3(bool on) { setBar(3, on); }
    bool Active() const { return m_active; }
    TOptionKind Kind() const { return m_kind; }
    void setKind(TOptionKind k) { m_kind = k; }
    // A window 194 pixels high instead of 158.
    bool TallWindow() const { return m_tall; }
    void setTallWindow(bool on) { m_tall = on; }

    void Start();
    void Stop();
    void SetMax1(int value) { setMax(1, value); }
    void SetMax2(int value) { setMax(2, value); }
    void SetPosition1(int value);
    void SetPosition2(int value);
    int GetPosition2();
    bool IsStopped();
    // For a run of many rows: shows `position` at the first call and then once every
    // `everyMs` milliseconds, not at every row (each showing paints the bar); true
    // when it was shown.
    bool ShowPosition1Every(int position, int everyMs);
    // As ShowPosition1Every, and looks at the 停止 button (IsStopped, which runs the
    // event loop) whenever the position is shown. True when stopped.
    bool PollStopped(int position, int everyMs);

    // The open window, or nullptr.
    TThreadForm *form() const;

private:
    bool barShown(int n) const;
    void setBar(int n, bool on);
    void setMax(int n, int value);
    void refreshStopped();

    QString m_caption;
    bool m_barFlags[3] = {false, false, false};
    int m_max[3] = {0, 0, 0};
    bool m_active = false;
    TOptionKind m_kind = crCopy;
    bool m_tall = false;
    bool m_stopped = false;
    QElapsedTimer m_sincePoll;
    bool m_ownsWindow = false;
    bool m_cursorSet = false;
    std::unique_ptr<TMyThread> m_thread;
};

} // namespace velmora
