/*
 * Draws a looping picture of the running operation and puts it in a small window with a caption,
 * three progress bars and a stop button. A repeating timer animation moves a phase from 0 to 1,
 * and each step asks for a repaint that places the moving picture from that phase. The window does
 * no work and does not start the animation: its owner calls play(), shows the bars it needs and
 * reads Stopped. Since all this shares the user-interface thread, repaints and clicks on the stop
 * button get through only while the working loop lets Qt process events.
 */
#include "TKQThreadFormUnit.h"
#include "StandardIcons.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace velmora {

KQAnimate::KQAnimate(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(50);
    m_anim = new QVariantAnimation(this);
    m_anim->setStartValue(0.0);
    m_anim->setEndValue(1.0);
    m_anim->setDuration(1500);
    // A loop count of -1 repeats until stopPlaying().
    m_anim->setLoopCount(-1);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_phase = v.toReal();
        update();
    });
}

void KQAnimate::play() { m_anim->start(); }
void KQAnimate::stopPlaying() { m_anim->stop(); }
bool KQAnimate::playing() const { return m_anim->state() == QAbstractAnimation::Running; }

void KQAnimate::changeEvent(QEvent *e)
{
    // Emptying the pixmaps makes the next paint fetch them again; paintEvent tests only m_folder,
    // so all three have to be cleared together.
    if (e->type() == QEvent::StyleChange || e->type() == QEvent::PaletteChange)
        m_folder = m_file = m_trash = QPixmap();
    QWidget::changeEvent(e);
}

void KQAnimate::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int s = 32;
    const int y = (height() - s) / 2;
    const int left = 16;
    const int right = width() - 16 - s;
    if (m_folder.isNull()) {
        const qreal ratio = devicePixelRatioF();
        m_folder = StandardIcon(QStyle::SP_DirIcon).pixmap(QSize(s, s), ratio);
        m_file = StandardIcon(QStyle::SP_FileIcon).pixmap(QSize(20, 20), ratio);
        m_trash = StandardIcon(QStyle::SP_TrashIcon).pixmap(QSize(s, s), ratio);
    }
    auto draw = [&p](const QPixmap &pm, int x, int top, int size) { p.drawPixmap(QRect(x, top, size, size), pm); };
    switch (m_kind) {
    case crCopy:
    case crDelete: {
        draw(m_folder, left, y, s);
        draw(m_kind == crCopy ? m_folder : m_trash, right, y, s);
        // The file's left edge runs from the middle of the left picture to the middle of the right
        // one. At width 340, left is 16 and right 292, so x goes from 32 to 308.
        const int x = left + s / 2 + int((right - left) * m_phase);
        // A shallow hop: at height 50, y is 9, so the file's top is 9 at phase 0, 5 at phase 0.5
        // and 9 again at phase 1.
        draw(m_file, x, y - 4 + int(8 * qAbs(0.5 - m_phase)), 20);
        break;
    }
    case crFind: {
        const int fx = (width() - s) / 2;
        draw(m_folder, fx, y, s);
        // A magnifier circling over the folder.
        const int cx = fx + s / 2 + int(18 * std::cos(m_phase * 6.2832));
        // Phases 0 and 1 give the same point of the ellipse, so the loop restarts without a jump;
        // at phase 0.25 the glass is 8 pixels below the centre.
        const int cy = y + s / 2 + int(8 * std::sin(m_phase * 6.2832));
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(palette().color(QPalette::WindowText), 2));
        p.setBrush(QColor(255, 255, 255, 120));
        p.drawEllipse(QPoint(cx, cy), 7, 7);
        p.drawLine(cx + 5, cy + 5, cx + 11, cy + 11);
        break;
    }
    }
}

TThreadForm::TThreadForm(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("ThreadForm"));
    setWindowTitle(QStringLiteral("提示窗口"));
    setFixedWidth(360);

    Animate1 = new KQAnimate(this);
    Animate1->setObjectName(QStringLiteral("Animate1"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(10, 6, 10, 8);
    v->setSpacing(6);
    v->addWidget(Animate1);
    LabelCaption = new QLabel(this);
    LabelCaption->setObjectName(QStringLiteral("LabelCaption"));
    LabelCaption->setAlignment(Qt::AlignCenter);
    LabelCaption->setWordWrap(true);
    // The title was set before the label existed, so changeEvent could not copy it; it is copied
    // here once.
    LabelCaption->setText(windowTitle());
    v->addWidget(LabelCaption);
    QProgressBar **bars[3] = {&ProgressBar1, &ProgressBar2, &ProgressBar3};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QProgressBar(this);
        b->setObjectName(QStringLiteral("ProgressBar%1").arg(i + 1));
        b->setFixedHeight(16);
        // n of N on the bar (the runner sets the format with the range).
        b->setTextVisible(true);
        b->setAlignment(Qt::AlignCenter);
        // A range of 0 to 0 would turn the bar into a busy indicator.
        b->setRange(0, 1);
        b->setValue(0);
        // A hidden bar takes no room in the layout.
        b->hide();
        v->addWidget(b);
        *bars[i] = b;
    }
    v->addStretch(1);
    button_close = new QPushButton(QStringLiteral("停止"), this);
    button_close->setObjectName(QStringLiteral("button_close"));
    button_close->setCursor(Qt::ArrowCursor);
    auto *h = new QHBoxLayout;
    h->addStretch(1);
    h->addWidget(button_close);
    h->addStretch(1);
    v->addLayout(h);
    connect(button_close, &QPushButton::clicked, this, [this] { Stopped = true; });
}

// Bars count from 1; any other number gives null, which the caller must check for.
QProgressBar *TThreadForm::bar(int n) const
{
    switch (n) {
    case 1: return ProgressBar1;
    case 2: return ProgressBar2;
    case 3: return ProgressBar3;
    default: return nullptr;
    }
}

void TThreadForm::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::WindowTitleChange && LabelCaption)
        LabelCaption->setText(windowTitle());
    QWidget::changeEvent(e);
}

void TThreadForm::showEvent(QShowEvent *e)
{
    // A stop from an earlier run must not end the next one, so the flag is cleared on showing.
    Stopped = false;
    unsetCursor();
    QWidget::showEvent(e);
}

// With the event ignored, close() returns false and the window stays, so the owner has to hide or
// delete it.
void TThreadForm::closeEvent(QCloseEvent *e)
{
    // Closed only by its owner; the stop button asks the loop to end.
    e->ignore();
}

} // namespace velmora
