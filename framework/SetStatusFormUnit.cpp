/*
 * Lets the user pick a new status for a record from a list. ChooseOtherStatus fills the combo and
 * CurrentStatus before it runs the dialog, since FormShow derives its proposal from both. OkClick
 * refuses an empty choice, and an unchanged status comes back as nullopt, just as closing does.
 */
#include "SetStatusFormUnit.h"

#include "KQEditUnit.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "Prompt.h"

#include <QHBoxLayout>
#include <QLabel>

namespace velmora {

TSetStatusForm::TSetStatusForm(QWidget *owner)
    : TOkCloseDialog(owner, QStringLiteral("确定"), QStringLiteral("关闭"), false)
{
    setObjectName(QStringLiteral("SetStatusForm"));
    setWindowTitle(QStringLiteral("状态选择窗口"));
    setFixedSize(301, 153);

    Label1 = new QLabel(QStringLiteral("状态"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    KQComboBox1 = new TKQComboBox(this);
    KQComboBox1->setObjectName(QStringLiteral("KQComboBox1"));
    KQComboBox1->setEditable(false); // a list only
    KQComboBox1->setColorOnFocus(G().FocusColor);
    auto *row = new QHBoxLayout;
    row->addWidget(Label1);
    row->addWidget(KQComboBox1, 1);
    setBody(row);
}

void TSetStatusForm::FormShow()
{
    const int at = CurrentStatus.isEmpty() ? -1 : KQComboBox1->findText(CurrentStatus);
    // With the items A, B and C, a current A proposes B, and a current B or C proposes A. A status
    // that is empty or not in the list selects nothing, which also undoes the first item that a
    // combo selects when it is filled.
    if (at == 0)
        KQComboBox1->setCurrentIndex(KQComboBox1->count() > 1 ? 1 : 0);
    else if (at > 0)
        KQComboBox1->setCurrentIndex(0);
    else
        KQComboBox1->setCurrentIndex(-1);
    KQComboBox1->setFocus();
}

void TSetStatusForm::OkClick()
{
    if (KQComboBox1->currentText().trimmed().isEmpty()) {
        ShowPromptMsg(QStringLiteral("必须选择状态"));
        KQComboBox1->setFocus();
        return;
    }
    CloseWithResult(QDialog::Accepted);
}

std::optional<QString> ChooseOtherStatus(QWidget *owner, const QStringList &items, const QString &current)
{
    TSetStatusForm chooser(owner);
    chooser.KQComboBox1->addItems(items);
    chooser.CurrentStatus = current;
    ForceFocus(&chooser);
    if (DialogRunner::exec(&chooser) != QDialog::Accepted)
        return std::nullopt;
    const QString chosen = chooser.KQComboBox1->currentText().trimmed();
    if (chosen == current)
        return std::nullopt;
    return chosen;
}

} // namespace velmora
