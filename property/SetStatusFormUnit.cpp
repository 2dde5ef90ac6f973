/*
 * Offers a list of status words and proposes one that differs from the record's present status.
 * The opener must fill the list and set CurrentStatus before showing the form, since FormShow
 * makes the proposal from them. OK and Esc both run the check in OkClick, which accepts only a
 * non-blank choice; the close button rejects without a check.
 */
#include "SetStatusFormUnit.h"

#include "KQEditUnit.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

TSetStatusForm::TSetStatusForm(QWidget *owner) : TKQForm(owner)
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
    Button_Ok = new QPushButton(QStringLiteral("确定"), this);
    Button_Ok->setObjectName(QStringLiteral("Button_Ok"));
    Button_Close = new QPushButton(QStringLiteral("关闭"), this);
    Button_Close->setObjectName(QStringLiteral("Button_Close"));
    for (QPushButton *b : {Button_Ok, Button_Close})
        b->setAutoDefault(false);

    auto *main = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    row->addWidget(Label1);
    row->addWidget(KQComboBox1, 1);
    auto *bar = new QHBoxLayout;
    bar->addStretch();
    bar->addWidget(Button_Ok);
    bar->addWidget(Button_Close);
    main->addStretch();
    main->addLayout(row);
    main->addStretch();
    main->addLayout(bar);

    StandardButtons = {.Ok = Button_Ok, .Close = Button_Close};
    setClickHandler(Button_Ok, [this](QObject *) { OkClick(); });
    setClickHandler(Button_Close, [this](QObject *) { CloseWithResult(QDialog::Rejected); });

    // The handlers are assigned before Init() is called on the helper.
    KQChild = new TKQChild(this);
    KQChild->OnShow = [this] { FormShow(); };
    KQChild->OnKeyDown = [this](QKeyEvent *e) {
        // OK is the form's cancel button: Esc presses it, so its check runs.
        if (e->key() == Qt::Key_Escape) {
            e->accept();
            clickByKey(Button_Ok);
        }
    };
    KQChild->Init();
}

// Proposes the other of the first two words. At index 0 the second word is selected, or the first
// again if it is the only one; at index 1 or later the first is selected. An empty or unknown
// status selects nothing, so the user has to choose.
void TSetStatusForm::FormShow()
{
    const int at = CurrentStatus.isEmpty() ? -1 : KQComboBox1->findText(CurrentStatus);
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
    // With no selection (index -1) the text is empty, and the form stays open with the list
    // focused.
    if (KQComboBox1->currentText().trimmed().isEmpty()) {
        ShowPromptMsg(QStringLiteral("必须选择状态"));
        KQComboBox1->setFocus();
        return;
    }
    CloseWithResult(QDialog::Accepted);
}

} // namespace velmora
