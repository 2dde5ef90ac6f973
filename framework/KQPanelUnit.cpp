#include "KQPanelUnit.h"
#include "KQEditUnit.h"

#include <QPainter>

namespace velmora {

TKQPanel::TKQPanel(QWidget *parent)
    : QWidget(parent), m_high(bgrColor(0x00E0E8E8)), m_low(bgrColor(0x00688DA2)),
      m_face(palette().color(QPalette::Button)), m_shadow(bgrColor(0x00808080)),
      m_color(palette().color(QPalette::Button))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(185, 41);
    updateMargins();
}

void TKQPanel::setBorderLine(TBorderLine v) { if (v != m_borderLine) { m_borderLine = v; update(); } }
void TKQPanel::setColor_High(const QColor &c) { if (c != m_high) { m_high = c; update(); } }
void TKQPanel::setColor_Low(const QColor &c) { if (c != m_low) { m_low = c; update(); } }
void TKQPanel::setFaceColor(const QColor &c) { if (c != m_face) { m_face = c; update(); } }
void TKQPanel::setShadowColor(const QColor &c) { if (c != m_shadow) { m_shadow = c; update(); } }
void TKQPanel::setTextStyle(TTextStyle s) { if (s != m_textStyle) { m_textStyle = s; update(); } }
void TKQPanel::setAlignment(Qt::Alignment a) { if (a != m_alignment) { m_alignment = a; update(); } }
void TKQPanel::setCaption(const QString &s) { if (s != m_caption) { m_caption = s; update(); } }
void TKQPanel::setColor(const QColor &c) { if (c != m_color) { m_color = c; update(); } }

void TKQPanel::setShadowWidth(int w)
{
    w = qBound(0, w, 10);
    if (w == m_shadowWidth)
        return;
    m_shadowWidth = w;
    updateMargins();
    update();
}

void TKQPanel::updateMargins()
{
    // Child controls stay on the face, off the shadow.
    setContentsMargins(0, 0, m_shadowWidth, m_shadowWidth);
}

QRect TKQPanel::faceRect() const
{
    const int s = m_shadowWidth;
    return QRect(0, 0, qMax(0, width() - s), qMax(0, height() - s));
}

void TKQPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int s = m_shadowWidth;
    p.fillRect(rect(), m_color);
    // Shadow: the client area shrunk by s/2 and moved right and down by s/2.
    QRect shadow = rect().adjusted(s / 2, s / 2, -(s / 2), -(s / 2)).translated(s / 2, s / 2);
    p.fillRect(shadow, m_shadow);
    const QRect face = faceRect();
    p.fillRect(face, m_face);

    if (m_borderLine != blNone && face.width() > 0 && face.height() > 0) {
        const QColor first = m_borderLine == blRaised ? m_high : m_low;
        const QColor second = m_borderLine == blRaised ? m_low : m_high;
        const int l = face.left(), t = face.top(), r = face.right(), b = face.bottom();
        p.setPen(first);
        p.drawLine(l, b, l, t);
        p.drawLine(l, t, r, t);
        p.setPen(second);
        p.drawLine(r, t, r, b);
        p.drawLine(r, b, l, b);
    }

    if (!m_caption.isEmpty()) {
        p.setFont(font());
        const int th = fontMetrics().height(); // the height of "W"
        QRect tr = face.adjusted(2, 0, -2, 0);
        tr.setTop(face.top() + (face.height() - th) / 2);
        tr.setHeight(th);
        const int flags = int(m_alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextSingleLine;
        if (m_textStyle == txRaised) {
            p.setPen(m_high);
            p.drawText(tr.translated(-1, -1), flags, m_caption);
        } else if (m_textStyle == txLowered) {
            p.setPen(m_high);
            p.drawText(tr.translated(1, 1), flags, m_caption);
        }
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(tr, flags, m_caption);
    }
}

} // namespace velmora
