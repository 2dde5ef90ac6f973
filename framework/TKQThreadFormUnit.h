#pragma once
// The progress window of long operations: an animation, up to three bars and a
// stop button. It runs on the user-interface thread; the working loop polls it.
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QVariantAnimation;

namespace velmora {

enum TOptionKind { crCopy, crDelete, crFind };

// The animation: a file copied between folders, a file dropped into the bin, or
// a magnifier searching a folder.
class KQAnimate : public QWidget {
    Q_OBJECT
public:
    explicit KQAnimate(QWidget *parent = nullptr);
    void setKind(TOptionKind k) { m_kind = k; update(); }
    TOptionKind kind() const { return m_kind; }
    void play();
    void stopPlaying();
    bool playing() const;

protected:
    void paintEvent(QPaintEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    TOptionKind m_kind = crCopy;
    QVariantAnimation *m_anim = nullptr;
    qreal m_phase = 0;
    // The style's pictures at the sizes painted, made at the first paint and again after a style change.
    QPixmap m_folder, m_file, m_trash;
};

class TThreadForm : public QWidget {
    Q_OBJECT
public:
    explicit TThreadForm(QWidget *parent = nullptr);

    KQAnimate *Animate1 = nullptr;
    QLabel *LabelCaption = nullptr; // what runs: the window's caption, inside the window as well
    QProgressBar *ProgressBar1 = nullptr;
    QProgressBar *ProgressBar2 = nullptr;
    QProgressBar *ProgressBar3 = nullptr;
    QPushButton *button_close = nullptr;

    // Set by the stop button, reset when the window is shown.
    bool Stopped = false;

    QProgressBar *bar(int n) const;

protected:
    void changeEvent(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
};

} // namespace velmora
