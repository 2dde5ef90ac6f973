#pragma once
// The function keys and the rights of every base form, in one place: which
// button of a form each key presses, and which buttons each right enables.
#include "KQChildUnit.h" // TUserRights

#include <QPointer>

class QAbstractButton;

namespace velmora {

// A form's standard buttons by what they do; a base leaves out what it lacks.
struct FunctionKeyButtons {
    QPointer<QAbstractButton> Ok, Add, Edit, Delete, Save, Cancel, Find, Print, Close, Check;
};

// F3 OK, F5 add, F6 edit, F7 delete, F8 save, F9 cancel, F10 find, F11 print,
// F12 close: the button the key presses, null when the form has none.
QAbstractButton *KQFunctionKeyButton(const FunctionKeyButtons &buttons, int key);

// Reads the user's rights for the program when both names are given (else the
// rights stay as they are), then enables add, edit and delete by the add right,
// print by the print right and check by the verify right.
void KQApplyRights(TKQChild *child, const QString &composeName, const QString &programName, TUserRights &rights,
                   const FunctionKeyButtons &buttons);

} // namespace velmora
