#pragma once
// The status chooser: the opener fills the list with the status words, names the
// record's current status and, after OK, reads the chosen one from the list.
#include "OkCloseDialogUnit.h"

#include <QStringList>
#include <optional>

class QLabel;

namespace velmora {

class TKQComboBox;

class TSetStatusForm : public TOkCloseDialog {
    Q_OBJECT
public:
    explicit TSetStatusForm(QWidget *owner = nullptr);

    QLabel *Label1 = nullptr;
    TKQComboBox *KQComboBox1 = nullptr;

    // The record's status before the change; the other of the first two is proposed.
    QString CurrentStatus;

protected:
    void FormShow() override;
    void OkClick() override;
};

// Shows the chooser with `items` for a record whose status is `current`; the status
// chosen with OK when it differs from `current`, else nullopt.
std::optional<QString> ChooseOtherStatus(QWidget *owner, const QStringList &items, const QString &current);

} // namespace velmora
