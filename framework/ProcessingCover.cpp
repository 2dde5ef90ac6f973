/*
 * Shows a label over a widget for as long as the object lives, so the scope holding it sets the
 * time, also when an exception leaves it. Without a widget or its parent there is no panel, and
 * panel() returns null.
 */
#include "ProcessingCover.h"

#include <QWidget>

namespace velmora {

TProcessingCover::TProcessingCover(QWidget *covered) : m_covered(covered)
{
    if (!covered || !covered->parentWidget())
        return;
    m_panel = new QLabel(QStringLiteral("正在处理数据......"), covered->parentWidget());
    m_panel->setObjectName(QStringLiteral("PanelShow"));
    m_panel->setAlignment(Qt::AlignCenter);
    m_panel->setFrameShape(QFrame::Panel);
    m_panel->setFrameShadow(QFrame::Raised);
    m_panel->setAutoFillBackground(true);
    QFont f = m_panel->font();
    f.setPointSize(f.pointSize() + 3);
    f.setBold(true);
    m_panel->setFont(f);
    // Both widgets have the same parent, so the geometry fits unchanged.
    m_panel->setGeometry(covered->geometry());
    m_panel->show();
    m_panel->raise();
    if (m_panel->isVisible())
        m_panel->repaint();
}

TProcessingCover::~TProcessingCover()
{
    // Either pointer turns null if its widget was destroyed earlier, and deleting null does
    // nothing.
    delete m_panel;
    if (m_covered)
        m_covered->raise();
}

} // namespace velmora
