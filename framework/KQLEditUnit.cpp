/*
 * Puts a centred label into the edit's holder and offers its text, tooltip, font and background as
 * the button properties. The label itself stores these values: setters write to it and getters
 * read back from it, so there is no second copy to keep in step.
 */
#include "KQLEditUnit.h"

#include <QHBoxLayout>
#include <QLabel>

namespace velmora {

TKQLCustomComboEdit::TKQLCustomComboEdit(QWidget *parent) : KQEdgeEdit(parent)
{
    m_label = new QLabel(m_holder);
    m_label->setObjectName(QStringLiteral("CaptionLabel"));
    m_label->setAlignment(Qt::AlignCenter);
    // Makes the label paint its own Window colour, the palette role that setButtonColor changes;
    // otherwise the parent's background would show through.
    m_label->setAutoFillBackground(true);
    m_label->setFont(font());
    auto *l = new QHBoxLayout(m_holder);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(m_label);
    setButtonColor(Color());
    layoutHolder();
}

QString TKQLCustomComboEdit::ButtonCaption() const { return m_label->text(); }
void TKQLCustomComboEdit::setButtonCaption(const QString &s) { m_label->setText(s); }
QString TKQLCustomComboEdit::ButtonHint() const { return m_label->toolTip(); }
void TKQLCustomComboEdit::setButtonHint(const QString &s) { m_label->setToolTip(s); }
QFont TKQLCustomComboEdit::ButtonFont() const { return m_label->font(); }
void TKQLCustomComboEdit::setButtonFont(const QFont &f) { m_label->setFont(f); }
QColor TKQLCustomComboEdit::ButtonColor() const { return m_label->palette().color(QPalette::Window); }

void TKQLCustomComboEdit::setButtonColor(const QColor &c)
{
    // Starts from the label's current palette so that its other roles, such as the text colour,
    // survive.
    QPalette p = m_label->palette();
    p.setColor(QPalette::Window, c);
    m_label->setPalette(p);
}

} // namespace velmora
