/*
 * Draws the link's states through the palette's text colour and opens the address when the left
 * button is released. The press handler saves the current colour, and the release handler puts it
 * back before the address is opened.
 */
#include "WebLabel.h"
#include "KQEditUnit.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>

namespace velmora {

namespace {
const QString kSupportAddress = QStringLiteral("mailto:support@velmora.example");
}

TWebLabel::TWebLabel(QWidget *parent) : QLabel(parent), m_hoverColor(bgrColor(0x00808000))
{
    setAutoFillBackground(false); // transparent
    setCursor(Qt::PointingHandCursor);
    setFontColor(QColor(bgrColor(0x00FF0000)));
    setText(kSupportAddress);
    m_url = kSupportAddress;
}

QColor TWebLabel::fontColor() const { return palette().color(QPalette::WindowText); }

void TWebLabel::setFontColor(const QColor &c)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, c);
    setPalette(p);
}

void TWebLabel::setEnableHover(bool on)
{
    m_enableHover = on;
    // Without tracking, Qt sends move events only while a button is held down, so plain hovering
    // would go unnoticed.
    setMouseTracking(on);
}

void TWebLabel::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        m_saved = fontColor();
        setFontColor(m_clickColor);
    }
    QLabel::mousePressEvent(e);
}

void TWebLabel::mouseReleaseEvent(QMouseEvent *e)
{
    QLabel::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    // Invalid until a first left press has stored a colour.
    if (m_saved.isValid())
        setFontColor(m_saved);
    // fromUserInput() also takes an address typed without a scheme, such as a bare host name.
    const QUrl url = QUrl::fromUserInput(m_url);
    if (!url.isValid() || url.isEmpty() || !QDesktopServices::openUrl(url))
        DoErrorLoading(QStringLiteral("Unable to load browser"));
}

void TWebLabel::mouseMoveEvent(QMouseEvent *e)
{
    if (m_enableHover) {
        setFontColor(m_hoverColor);
        DoHover();
    }
    QLabel::mouseMoveEvent(e);
}

} // namespace velmora
