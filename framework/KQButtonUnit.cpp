/*
 * Paints a push button by hand and turns a mouse click, Space, Enter or the caption's mnemonic
 * into one clicked signal. The setters store a value and ask for a repaint, and paintEvent works
 * out the whole picture again from those values. The input handlers, changeEvent and paintEvent
 * share m_state: pressing the mouse or Space sets bsDown, the release returns it to bsUp, and
 * disabling replaces either with bsDisabled. Each route to the signal ends in click(), which
 * checks nothing itself, so the callers must make sure the button is enabled.
 */
#include "KQButtonUnit.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>

namespace velmora {

TKQButton::TKQButton(QWidget *parent) : QWidget(parent), m_color(palette().color(QPalette::Button))
{
    resize(75, 25);
    setEnabled(true);
    setFocusPolicy(Qt::StrongFocus);
    // Qt does not erase the background for an opaque widget, so paintEvent must go on filling the
    // whole rectangle before it draws anything else.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TKQButton::setAlignment(TCaptionAlignment a) { m_alignment = a; update(); }
void TKQButton::setBevelStyle(TButtonBevel b) { m_bevelStyle = b; update(); }
// The width is at least 1 and also counts as an inset with bbNone, where no edge is drawn.
void TKQButton::setBevelSize(int n) { m_bevelSize = qMax(1, n); update(); }
void TKQButton::setColor(const QColor &c) { m_color = c; update(); }
void TKQButton::setPicture(const QPixmap &p) { m_picture = p; update(); }
void TKQButton::setSpacing(int n) { m_spacing = qMax(0, n); update(); }

void TKQButton::setStyle(TButtonStyles s)
{
    if (s != m_style) {
        m_style = s;
        update();
    }
}

void TKQButton::setCaption(const QString &s)
{
    m_caption = s;
    updateShortcut();
    update();
}

void TKQButton::updateShortcut()
{
    // The old key is released first, otherwise the mnemonic of the previous caption would still
    // trigger the button. "&Save" grabs Alt+S; a caption without a mnemonic leaves the id at 0.
    if (m_shortcutId) {
        releaseShortcut(m_shortcutId);
        m_shortcutId = 0;
    }
    const QKeySequence key = QKeySequence::mnemonic(m_caption);
    if (!key.isEmpty())
        m_shortcutId = grabShortcut(key);
}

QColor TKQButton::lightOf(const QColor &c)
{
    // Each component stops at 255: 100 becomes 164, while 212 would be 276 and becomes 255.
    return QColor(qMin(255, c.red() + 64), qMin(255, c.green() + 64), qMin(255, c.blue() + 64));
}

QColor TKQButton::darkOf(const QColor &c)
{
    return QColor(qMax(0, c.red() - 64), qMax(0, c.green() - 64), qMax(0, c.blue() - 64));
}

QSize TKQButton::sizeHint() const
{
    QString text = m_caption;
    // Without an ampersand the count is 0 and nothing is removed.
    text.remove(text.indexOf(QLatin1Char('&')), text.contains(QLatin1Char('&')) ? 1 : 0);
    // With bevel 2 and spacing 2 the margin is 2 * 4 + 8 = 16, so a text 80 pixels wide asks for
    // 96, and one of 50 gets the minimum of 75.
    const int margin = 2 * (m_bevelSize + m_spacing) + 8;
    return QSize(qMax(75, fontMetrics().horizontalAdvance(text) + margin), qMax(25, fontMetrics().height() + margin));
}

void TKQButton::click()
{
    emit clicked();
}

void TKQButton::paintEvent(QPaintEvent *)
{
    if (!isEnabled())
        m_state = bsDisabled;
    else if (m_state == bsDisabled)
        m_state = bsUp;
    if (!m_picture.isNull() && (m_style & bsAutoSize)) {
        // A 16 by 16 picture with bevel 2 wants a 20 by 20 button. The comparison ends the
        // resizing once the size fits.
        const QSize want = m_picture.size() + QSize(2 * m_bevelSize, 2 * m_bevelSize);
        if (size() != want)
            resize(want);
    }

    QPainter p(this);
    p.fillRect(rect(), m_color);
    const QColor light = lightOf(m_color);
    const QColor dark = darkOf(m_color);
    const bool pressed = m_state == bsDown;
    if (m_bevelStyle != bbNone) {
        // Raised when (pressed) equals (lowered style), else sunken.
        const bool raised = pressed == (m_bevelStyle == bbLowered);
        // A raised button at rest has light top and left edges; pressing swaps the two colours,
        // and a lowered one behaves the other way round.
        const QColor topLeft = raised ? light : dark;
        const QColor bottomRight = raised ? dark : light;
        // Each pass draws a ring one pixel further in. The second colour is drawn last, so it owns
        // the bottom-left and top-right corner pixels that both colours touch.
        for (int i = 0; i < m_bevelSize; ++i) {
            const QRect r = rect().adjusted(i, i, -i, -i);
            p.setPen(topLeft);
            p.drawLine(r.topLeft(), r.topRight());
            p.drawLine(r.topLeft(), r.bottomLeft());
            p.setPen(bottomRight);
            p.drawLine(r.bottomLeft(), r.bottomRight());
            p.drawLine(r.topRight(), r.bottomRight());
        }
    }
    // The inner area lies within the bevel, the spaced one within the spacing too: a 75 by 25
    // button with bevel 2 and spacing 2 gives 71 by 21 and 67 by 17.
    const QRect inner = rect().adjusted(m_bevelSize, m_bevelSize, -m_bevelSize, -m_bevelSize);
    const QRect spaced = inner.adjusted(m_spacing, m_spacing, -m_spacing, -m_spacing);
    if (m_focused && (m_style & bsShowFocus) && isEnabled()) {
        QPen pen(palette().color(QPalette::WindowText));
        pen.setStyle(Qt::DotLine);
        p.setPen(pen);
        // drawRect paints one pixel beyond the rectangle's width and height, so this outline lies
        // one pixel outside the spaced area on all four sides.
        p.drawRect(spaced.adjusted(-1, -1, 0, 0));
    }

    if (!m_picture.isNull()) {
        if (m_style & bsStretch) {
            p.drawPixmap(spaced, m_picture);
        } else {
            const QSize ps = m_picture.size();
            QPoint at;
            const int cx = inner.left() + (inner.width() - ps.width()) / 2;
            const int cy = inner.top() + (inner.height() - ps.height()) / 2;
            if (m_style & bsCenter) {
                at = QPoint(cx, cy);
            } else {
                // The picture goes to the side opposite the caption: a caption in the top row puts
                // it at the bottom, one at the middle left puts it at the right. The default case
                // is the bottom row.
                switch (m_alignment) {
                case alTopLeft: case alTopCenter: case alTopRight:
                    at = QPoint(cx, spaced.bottom() + 1 - ps.height());
                    break;
                case alMiddleLeft:
                    at = QPoint(spaced.right() + 1 - ps.width(), cy);
                    break;
                case alMiddleCenter:
                    at = QPoint(cx, cy);
                    break;
                case alMiddleRight:
                    at = QPoint(spaced.left(), cy);
                    break;
                default:
                    at = QPoint(cx, spaced.top());
                    break;
                }
            }
            // Clipping keeps a picture larger than the inner area off the bevel; it is lifted
            // again before the caption is drawn.
            p.setClipRect(inner);
            p.drawPixmap(at, m_picture);
            p.setClipping(false);
        }
    }

    // Caption: the first "&" marks the accelerator character.
    QString text = m_caption;
    int key = -1;
    const int amp = text.indexOf(QLatin1Char('&'));
    if (amp >= 0) {
        text.remove(amp, 1);
        // After the removal the marked character sits where the ampersand was: "Sa&ve" gives
        // "Save" with key 2, the "v". A trailing ampersand marks nothing.
        if (amp < text.size())
            key = amp;
    }
    if (text.isEmpty())
        return;
    p.setFont(font());
    const QFontMetrics fm = fontMetrics();
    const int margin = m_bevelSize + m_spacing;
    const int tw = fm.horizontalAdvance(text);
    const int th = fm.height();
    int x, y;
    // Relies on the order of TCaptionAlignment: alMiddleRight is 5, which gives column 2 and row
    // 1.
    const int col = int(m_alignment) % 3;
    const int row = int(m_alignment) / 3;
    x = col == 0 ? margin : col == 1 ? (width() - tw) / 2 : width() - margin - tw;
    y = row == 0 ? margin : row == 1 ? (height() - th) / 2 : height() - margin - th;
    auto drawCaption = [&](int dx, int dy, const QColor &c) {
        p.setPen(c);
        p.drawText(QPoint(x + dx, y + dy + fm.ascent()), text);
        if (key >= 0 && (m_style & bsShowKey)) {
            const int kx = x + dx + fm.horizontalAdvance(text.left(key));
            const int kw = fm.horizontalAdvance(text.mid(key, 1));
            const int ky = y + dy + fm.height() - 1; // under the letters, at the height of "ABC"
            p.drawLine(kx, ky, kx + kw - 1, ky);
        }
    };
    if (!isEnabled()) {
        // Engraved: light one pixel right and down, then dark.
        drawCaption(1, 1, light);
        drawCaption(0, 0, dark);
    } else {
        drawCaption(0, 0, palette().color(QPalette::ButtonText));
    }
}

void TKQButton::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && isEnabled()) {
        m_state = bsDown;
        update();
    }
    QWidget::mousePressEvent(e);
}

void TKQButton::mouseReleaseEvent(QMouseEvent *e)
{
    // Only a press that began on this button counts. Releasing outside the rectangle pops the
    // button up without a click.
    if (e->button() == Qt::LeftButton && m_state == bsDown) {
        m_state = bsUp;
        update();
        if (rect().contains(e->position().toPoint()))
            click();
    }
    QWidget::mouseReleaseEvent(e);
}

void TKQButton::keyPressEvent(QKeyEvent *e)
{
    // Space shows the button pressed and clicks on release; auto-repeat is left out here and in
    // keyReleaseEvent, so holding the key clicks once.
    if (e->key() == Qt::Key_Space && !e->isAutoRepeat() && isEnabled()) {
        m_state = bsDown;
        update();
        return;
    }
    // Enter belongs to the focused button (it clicks on release), not the form's default one.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && isEnabled()) {
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void TKQButton::keyReleaseEvent(QKeyEvent *e)
{
    if (!isEnabled() || e->isAutoRepeat()) {
        QWidget::keyReleaseEvent(e);
        return;
    }
    if (e->key() == Qt::Key_Space) {
        m_state = bsUp;
        click();
        update();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QWidget::keyReleaseEvent(e);
}

void TKQButton::focusInEvent(QFocusEvent *e)
{
    m_focused = true;
    update();
    QWidget::focusInEvent(e);
}

void TKQButton::focusOutEvent(QFocusEvent *e)
{
    m_focused = false;
    update();
    QWidget::focusOutEvent(e);
}

void TKQButton::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::EnabledChange) {
        // Enabling again starts from bsUp. A press that was under way when the button was disabled
        // is forgotten, so its mouse release does not click.
        m_state = isEnabled() ? bsUp : bsDisabled;
        update();
    } else if (e->type() == QEvent::FontChange) {
        update();
    }
    QWidget::changeEvent(e);
}

bool TKQButton::event(QEvent *e)
{
    if (e->type() == QEvent::Shortcut) {
        auto *se = static_cast<QShortcutEvent *>(e);
        // The id tells this button's own mnemonic from other shortcuts; a disabled button passes
        // the event on to QWidget.
        if (se->shortcutId() == m_shortcutId && isEnabled()) {
            click();
            return true;
        }
    }
    return QWidget::event(e);
}

} // namespace velmora
