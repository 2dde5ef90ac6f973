/*
 * Paints a caption with a relief by drawing the same text in light or dark colours, shifted by
 * some pixels, and then once more on top in the normal text colour. The setters store a value and
 * refresh what depends on it: adjustBounds for the size, updateShortcut for the accelerator key
 * and update for the picture. Measuring and painting share textFlags and shownText, so the
 * computed size fits what is drawn.
 */
#include "KQ3DLABELUnit.h"

#include <QPainter>
#include <QShortcutEvent>

namespace velmora {

TCustomExtLabel::TCustomExtLabel(QWidget *parent) : QWidget(parent) {}

void TCustomExtLabel::enterEvent(QEnterEvent *e)
{
    QWidget::enterEvent(e);
    emit OnMouseEnter();
}

void TCustomExtLabel::leaveEvent(QEvent *e)
{
    QWidget::leaveEvent(e);
    emit OnMouseLeave();
}

TKQ3DLabel::TKQ3DLabel(QWidget *parent) : TCustomExtLabel(parent), m_color(palette().color(QPalette::Window))
{
    resize(66, 18);
    // Tells Qt not to clear the background first, which holds as long as paintEvent fills the
    // whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
}

void TKQ3DLabel::setCaption(const QString &s)
{
    m_caption = s;
    updateShortcut();
    adjustBounds();
    update();
}

void TKQ3DLabel::setAlignment(Qt::Alignment a)
{
    if (a != m_alignment) {
        m_alignment = a;
        update();
    }
}

void TKQ3DLabel::setAutoSize(bool on) { m_autoSize = on; adjustBounds(); }
void TKQ3DLabel::setShowAccelChar(bool on) { m_showAccelChar = on; updateShortcut(); update(); }
void TKQ3DLabel::setWordWrap(bool on) { m_wordWrap = on; adjustBounds(); update(); }
void TKQ3DLabel::setLightColor(const QColor &c) { m_light = c; update(); }
void TKQ3DLabel::setDarkColor(const QColor &c) { m_dark = c; update(); }
void TKQ3DLabel::setColor(const QColor &c) { m_color = c; update(); }

void TKQ3DLabel::setTransparent(bool on)
{
    m_transparent = on;
    // A transparent label skips the fill in paintEvent, so Qt has to paint what lies beneath it;
    // the attribute must change along with the flag.
    setAttribute(Qt::WA_OpaquePaintEvent, !on);
    update();
}

void TKQ3DLabel::setDrawType(TDrawType t)
{
    m_drawType = t;
    adjustBounds();
    update();
}

void TKQ3DLabel::setShadowIndent(int n)
{
    if (n < -50 || n > 50)
        return;
    m_shadowIndent = n;
    if (m_drawType == dtShadow)
        adjustBounds();
    update();
}

void TKQ3DLabel::updateShortcut()
{
    // The old key is released before a new one is grabbed, or it would go on reaching this label
    // after the caption changed. A caption "&Name" grabs Alt+N; without a mnemonic the id stays 0.
    if (m_shortcutId) {
        releaseShortcut(m_shortcutId);
        m_shortcutId = 0;
    }
    if (!m_showAccelChar)
        return;
    const QKeySequence key = QKeySequence::mnemonic(m_caption);
    if (!key.isEmpty())
        m_shortcutId = grabShortcut(key);
}

int TKQ3DLabel::textFlags() const
{
    int f = int(m_alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextExpandTabs;
    f |= m_wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine;
    if (m_showAccelChar)
        f |= Qt::TextShowMnemonic;
    return f;
}

QString TKQ3DLabel::shownText() const
{
    // An empty caption, or a lone "&" shown as an accelerator, measures as a blank.
    if (m_caption.isEmpty() || (m_showAccelChar && m_caption == QStringLiteral("&")))
        return QStringLiteral(" ");
    return m_caption;
}

QSize TKQ3DLabel::textSize() const
{
    // Wrapped text is measured at the current width, so just its height is free to grow. Otherwise
    // the width is practically unlimited and the text stays on one line.
    const int w = m_wordWrap ? qMax(1, width()) : 100000;
    return fontMetrics().boundingRect(QRect(0, 0, w, 100000), textFlags(), shownText()).size();
}

QSize TKQ3DLabel::sizeHint() const
{
    if (!m_autoSize)
        return size();
    // A shadow needs its distance on one side: text of 50 x 14 with an indent of 3 or -3 gives 53
    // x 17. The other styles get one pixel on each side, 52 x 16.
    const int extra = m_drawType == dtShadow ? qAbs(m_shadowIndent) : 2;
    return textSize() + QSize(extra, extra);
}

void TKQ3DLabel::adjustBounds()
{
    if (!m_autoSize)
        return;
    const QSize s = sizeHint();
    updateGeometry();
    const QRect g = geometry();
    // QRect::right() is left + width - 1, hence the + 1. A label at 10 with width 66 has right()
    // 75; shrunk to 40 it moves to 36, and its right edge stays at 75.
    if (m_alignment & Qt::AlignRight)
        setGeometry(g.right() + 1 - s.width(), g.top(), s.width(), s.height());
    else
        resize(s);
}

void TKQ3DLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!m_transparent)
        p.fillRect(rect(), m_color);
    p.setFont(font());
    const int flags = textFlags();
    const QString text = shownText();
    // The text's own place leaves room for a shadow thrown up or left.
    int ox = 0, oy = 0;
    if (m_drawType == dtShadow && m_shadowIndent < 0)
        ox = oy = -m_shadowIndent;
    else if (m_drawType != dtShadow && m_drawType != dtNone)
        ox = oy = 1;
    // With an indent of -3 the text starts at 3,3 and its shadow at 0,0, just inside the widget.
    // The raised and inset styles start at 1,1 for the copy drawn at -1,-1.
    const QRect r = rect().adjusted(ox, oy, 0, 0);
    auto draw = [&](int dx, int dy, const QColor &c) {
        p.setPen(c);
        p.drawText(r.translated(dx, dy), flags, text);
    };
    // A disabled label is drawn once in the disabled palette colour, without any relief.
    if (!isEnabled()) {
        draw(0, 0, palette().color(QPalette::Disabled, QPalette::WindowText));
        return;
    }
    switch (m_drawType) {
    case dtShadow:
        draw(m_shadowIndent, m_shadowIndent, m_dark);
        break;
    case dtLightRaised:
        draw(-1, -1, m_light);
        break;
    case dtHeavyRaised:
        draw(-1, -1, m_light);
        draw(1, 1, m_dark);
        break;
    case dtLightInsert:
        draw(1, 1, m_light);
        break;
    case dtHeavyInsert:
        draw(1, 1, m_light);
        draw(-1, -1, m_dark);
        break;
    case dtNone:
        break;
    }
    // Drawn last, so the text covers the shifted copies and leaves just their edges visible.
    draw(0, 0, palette().color(QPalette::WindowText));
}

void TKQ3DLabel::changeEvent(QEvent *e)
{
    TCustomExtLabel::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        adjustBounds();
        update();
    }
}

bool TKQ3DLabel::event(QEvent *e)
{
    // The shortcut counts as handled even when the focus control is gone, hidden, disabled or
    // refuses focus; the focus then stays where it is.
    if (e->type() == QEvent::Shortcut && static_cast<QShortcutEvent *>(e)->shortcutId() == m_shortcutId) {
        if (m_focusControl && m_focusControl->isEnabled() && m_focusControl->isVisible()
            && m_focusControl->focusPolicy() != Qt::NoFocus)
            m_focusControl->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    return TCustomExtLabel::event(e);
}

} // namespace velmora
