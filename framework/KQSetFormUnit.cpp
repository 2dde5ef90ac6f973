/*
 * Passes an input method name to the find dialogs and text controls below a form and turns input
 * methods off in its grids. ApplyIme also stores the name globally first, while SetFormControlsIme
 * only walks the form it is given.
 */
#include "KQSetFormUnit.h"

#include "DBControls.h"
#include "FindFormDialogUnit.h"
#include "KQDBGridUnit.h"
#include "KQEditUnit.h"
#include "KQGlobalUnit.h"
#include "KQNDBGridUnit.h"

#include <QWidget>

namespace velmora {

TKQSetForm::TKQSetForm(QWidget *owner) : QObject(owner), m_owner(owner)
{
    setObjectName(QStringLiteral("KQSetForm"));
}

void TKQSetForm::ApplyIme(const QString &imeName)
{
    G().ImeName = imeName;
    SetFormControlsIme(m_owner, imeName);
}

void SetFormControlsIme(QWidget *form, const QString &imeName)
{
    if (!form)
        return;
    for (TFindDialogComponent *d : form->findChildren<TFindDialogComponent *>())
        d->ImeName = imeName;
    for (QWidget *w : form->findChildren<QWidget *>()) {
        // Tag 100 keeps a control's own setting. The search is recursive, so the control's
        // children are still visited.
        if (controlTag(w) == 100)
            continue;
        if (qobject_cast<TKQNDBGrid *>(w) || qobject_cast<TKQDBGrid *>(w)) {
            w->setAttribute(Qt::WA_InputMethodEnabled, false);
            continue;
        }
        if (auto *c = dynamic_cast<KQFocusControl *>(w)) {
            const bool text = c->EditType() == etString || qobject_cast<TKQListBox *>(w);
            c->setImeName(text ? imeName : QString());
        }
    }
}

} // namespace velmora
