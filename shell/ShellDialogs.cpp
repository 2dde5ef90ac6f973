/*
 * Turns key presses into button clicks once a derived dialog has handed over its buttons with
 * setKeyButtons; until then F3 and the close key fall through to QDialog.
 */
#include "ShellDialogs.h"

#include <QKeyEvent>
#include <QAbstractButton>

namespace velmora {

void TKeyedDialog::setKeyButtons(QAbstractButton *ok, QAbstractButton *close, QWidget *first)
{
    m_ok = ok;
    m_close = close;
    m_first = first;
}

void TKeyedDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_first)
        m_first->setFocus();
}

void TKeyedDialog::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_F3 && m_ok) {
        m_ok->click();
        return;
    }
    if (key == m_closeKey && m_close) {
        m_close->click();
        return;
    }
    // Returning here keeps Enter from reaching QDialog, which would press the default button.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace velmora
