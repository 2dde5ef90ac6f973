/*
 * Maps a form's button set in two ways: from a pressed key to its button, and from the user's
 * rights to which buttons are enabled. The lookup only returns the button; pressing it is left to
 * the caller.
 */
#include "FunctionKeys.h"

#include "KQGlobalUnit.h"

#include <QAbstractButton>

namespace velmora {

QAbstractButton *KQFunctionKeyButton(const FunctionKeyButtons &b, int key)
{
    switch (key) {
    case Qt::Key_F3: return b.Ok;
    case Qt::Key_F5: return b.Add;
    case Qt::Key_F6: return b.Edit;
    case Qt::Key_F7: return b.Delete;
    case Qt::Key_F8: return b.Save;
    case Qt::Key_F9: return b.Cancel;
    case Qt::Key_F10: return b.Find;
    case Qt::Key_F11: return b.Print;
    case Qt::Key_F12: return b.Close;
    default: return nullptr;
    }
}

void KQApplyRights(TKQChild *child, const QString &composeName, const QString &programName, TUserRights &rights,
                   const FunctionKeyButtons &b)
{
    if (!composeName.isEmpty() && !programName.isEmpty())
        child->GetUserRights(composeName, programName, rights, G().CurrentUserID);
    // Buttons a form lacks are null and skipped. OK, save, cancel, find and close are not governed
    // by rights and keep their state.
    auto set = [](QAbstractButton *button, bool on) {
        if (button)
            button->setEnabled(on);
    };
    set(b.Add, rights.Add);
    set(b.Edit, rights.Add);
    set(b.Delete, rights.Add);
    set(b.Print, rights.Print);
    set(b.Check, rights.Verify);
}

} // namespace velmora
