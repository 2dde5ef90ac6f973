#pragma once
// The small modal dialogs (the status chooser, the register's settings): their
// controls above a bar of OK and close. OK is the dialog's cancel button, so Esc
// presses it and its checks run; close ends with the cancel result. The helper
// gives Enter navigation.
#include "KQBaseFormUnit.h"

class QLayout;
class QPushButton;

namespace velmora {

class TOkCloseDialog : public TKQForm {
    Q_OBJECT
public:
    // With `functionKeys` F3 presses OK and F12 close.
    TOkCloseDialog(QWidget *owner, const QString &okCaption, const QString &closeCaption, bool functionKeys);

    QPushButton *Button_Ok = nullptr;
    QPushButton *Button_Close = nullptr;
    TKQChild *KQChild = nullptr;

protected:
    // The dialog's own controls, set once by the descendant's constructor.
    void setBody(QLayout *body);
    virtual void FormShow() {}
    virtual void OkClick() = 0;
};

} // namespace velmora
