/*
 * Asks for a project's name and sort order in a small dialog. Saving checks that both edits are
 * filled, trims the name and closes with Accepted; the values stay in the edits for the opener to
 * read. Esc is led to the same save, so only the close button gives Rejected directly.
 */
#include "SetRoomTypeFormUnit.h"

#include "ByteWidth.h"
#include "KQEditUnit.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "TableStatements.h"
#include "WindowKinds.h"
#include "WindowRegistry.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

TSetRoomTypeForm::TSetRoomTypeForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("SetRoomTypeForm"));
    setWindowTitle(QStringLiteral("房产项目编辑窗口"));
    EditName = new TKQEdit(this);
    EditName->setObjectName(QStringLiteral("EditName"));
    // The name lands in REGION_NAME: at most as many bytes as the column holds.
    limitBytes(EditName, qMin(50, schema::columnByteWidth(QStringLiteral("KQ_REGION_TABLE"), QStringLiteral("REGION_NAME"))));
    EditOrder = new TKQEdit(this);
    EditOrder->setObjectName(QStringLiteral("EditOrder"));
    EditOrder->setEditType(etInteger);
    setEditMaxLength(EditOrder, 2);
    button_save = new QPushButton(QStringLiteral("保存"), this);
    button_save->setObjectName(QStringLiteral("button_save"));
    button_close = new QPushButton(QStringLiteral("关闭"), this);
    button_close->setObjectName(QStringLiteral("button_close"));
    // Otherwise QDialog could treat either button as the default and press it on Enter.
    for (QPushButton *b : {button_save, button_close})
        b->setAutoDefault(false);
    connect(button_save, &QPushButton::clicked, this, [this] { save(); });
    // Calls done() because reject() is overridden here to press save.
    connect(button_close, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("房产项目"), EditName);
    form->addRow(QStringLiteral("排列序号"), EditOrder);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(button_save);
    buttons->addWidget(button_close);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttons);
    resize(340, 120);
}

void TSetRoomTypeForm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    raise();
    activateWindow();
    // Colours are taken from the global settings at each showing, so a change made after
    // construction is followed.
    for (TKQEdit *edit : {EditName, EditOrder}) {
        edit->setColor(G().EditColor);
        edit->setColorOnFocus(G().FocusColor);
    }
    EditName->setImeName(G().ImeName);
    EditName->setFocus();
}

// Enter moves on to the next control.
void TSetRoomTypeForm::keyPressEvent(QKeyEvent *e)
{
    // Enter is taken over only while one of the edits has the focus; elsewhere QDialog handles it.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && (EditName->hasFocus() || EditOrder->hasFocus())) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

// A failed check in save() leaves the dialog open, so Esc does not close it while an edit is
// blank.
void TSetRoomTypeForm::reject() { button_save->click(); }

void TSetRoomTypeForm::save()
{
    if (EditName->text().trimmed().isEmpty()) {
        ShowPromptMsg(QStringLiteral("必须输入房产项目"));
        EditName->setFocus();
        return;
    }
    if (EditOrder->text().trimmed().isEmpty()) {
        ShowPromptMsg(QStringLiteral("必须有排列序号"));
        EditOrder->setFocus();
        return;
    }
    // Written back so that the opener reads the name without outer blanks.
    EditName->setText(EditName->text().trimmed());
    done(QDialog::Accepted);
}

VELMORA_REGISTER_KIND(velmora::kinds::SetRoomType, TSetRoomTypeForm);

} // namespace velmora
