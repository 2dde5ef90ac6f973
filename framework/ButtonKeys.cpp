#include "ButtonKeys.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

namespace velmora {
namespace {

// Push and tool buttons; check boxes and radio buttons keep Enter for the form.
QAbstractButton *pressable(QObject *o)
{
    if (auto *b = qobject_cast<QPushButton *>(o))
        return b;
    return qobject_cast<QToolButton *>(o);
}

bool isPlainEnter(const QKeyEvent *e)
{
    return (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
           (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

bool HandleButtonKeys(QObject *receiver, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *e = static_cast<QKeyEvent *>(event);
        if (!isPlainEnter(e))
            return false;
        QAbstractButton *b = pressable(receiver);
        if (!b || !b->hasFocus() || !b->isEnabled() || !b->isVisible())
            return false;
        if (!e->isAutoRepeat())
            b->click();
        return true;
    }
    case QEvent::FocusIn:
        // Styles draw the focus frame only after keyboard navigation; a focused button
        // always shows it.
        if (QAbstractButton *b = pressable(receiver)) {
            b->window()->setAttribute(Qt::WA_KeyboardFocusChange);
            b->update();
        }
        return false;
    default:
        return false;
    }
}

} // namespace velmora
