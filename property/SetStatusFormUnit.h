#pragma once
// The status chooser: the opener fills the list with the status words, names the
// record's current status and, after OK, reads the chosen one from the list.
#include "KQBaseFormUnit.h"

class QLabel;
class QPushButton;

namespace velmora {

class TKQComboBox;

class TSetStatusForm : public TKQForm {
    Q_OBJECT
public:
    explicit TSetStatusForm(QWidget *owner = nullptr);

    QLabel *Label1 = nullptr;
    TKQComboBox *KQComboBox1 = nullptr;
    QPushButton *Button_Ok = nullptr;    // also pressed by Esc
    QPushButton *Button_Close = nullptr;
    TKQChild *KQChild = nullptr;

    // The record's status before the change; the other of the first two is proposed.
    QString CurrentStatus;

private:
    void FormShow();
    void OkClick();
};

} // namespace velmora
