#pragma once
// The login dialog: the user types an id or a name and the password; three
// failed tries are allowed, the fourth ends the program.
#include "ShellDialogs.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

class TLogonForm : public TKeyedDialog {
    Q_OBJECT
public:
    explicit TLogonForm(QWidget *parent = nullptr);

    QComboBox *UserIDBox = nullptr;
    QLineEdit *PasswordEdit = nullptr;
    QPushButton *ButtonOK = nullptr;
    QPushButton *ButtonCancel = nullptr;
    QLabel *LongNameLabel = nullptr;
    QLabel *LongPasswordLabel = nullptr;

    int failures() const { return m_failures; }

public slots:
    void ButtonOKClick();

private:
    int m_failures = 0;
};

} // namespace velmora
