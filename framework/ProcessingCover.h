#pragma once
// The "正在处理数据......" panel laid over a view while the window rebuilds what the
// view shows (its columns read again after a field designer's change): shown and
// painted at once, since the work runs without returning to the event loop, and
// taken away, the view in front again, when the work ends or fails.
#include <QLabel>
#include <QPointer>

namespace velmora {

class TProcessingCover {
public:
    explicit TProcessingCover(QWidget *covered);
    ~TProcessingCover();
    TProcessingCover(const TProcessingCover &) = delete;
    TProcessingCover &operator=(const TProcessingCover &) = delete;

    // The panel (object name "PanelShow"), a sibling of the covered view.
    QLabel *panel() const { return m_panel; }

private:
    QPointer<QWidget> m_covered;
    QPointer<QLabel> m_panel;
};

} // namespace velmora
