/*
 * Lets the current user switch the payment plan reminder on or off and set its number of days. The
 * settings are loaded from the global state each time the dialog is shown and go to the store,
 * then back to the global state, when it closes. The button and reject both end in okClick, so
 * there is no way out that discards the input.
 */
#include "SetPayDatePromptFormUnit.h"

#include "KQEditUnit.h"
#include "MoneyText.h"
#include "KQGlobalUnit.h"
#include "WindowKinds.h"
#include "WindowRegistry.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

TSetPayDatePromptForm::TSetPayDatePromptForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("SetPayDatePromptForm"));
    setWindowTitle(QStringLiteral("房产销售付款计划提醒设置窗口"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(383, 186);

    KQEdit_DAYS = new TKQEdit(this);
    KQEdit_DAYS->setObjectName(QStringLiteral("KQEdit_DAYS"));
    KQEdit_DAYS->setEditType(etInteger);
    // Two characters keep the number at 99 or below.
    KQEdit_DAYS->setMaxLength(2);
    KQEdit_DAYS->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    CheckBox1 = new QCheckBox(QStringLiteral("启动房产销售付款计划提醒"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    button_ok = new QPushButton(QStringLiteral("确定"), this);
    button_ok->setObjectName(QStringLiteral("button_ok"));
    button_ok->setDefault(true);

    auto *days = new QHBoxLayout;
    days->addWidget(new QLabel(QStringLiteral("提前提醒天数"), this));
    days->addWidget(KQEdit_DAYS);
    days->addStretch();
    auto *main = new QVBoxLayout(this);
    main->addLayout(days);
    main->addWidget(CheckBox1);
    main->addWidget(new QLabel(QStringLiteral("显示  (付款计划的付款期限 减 当天的日期) <= 提前提醒天数 "), this));
    main->addWidget(new QLabel(QStringLiteral(" 的未付清款的付款计划"), this));
    main->addStretch();
    auto *bar = new QHBoxLayout;
    bar->addStretch();
    bar->addWidget(button_ok);
    bar->addStretch();
    main->addLayout(bar);
    connect(button_ok, &QPushButton::clicked, this, [this] { okClick(); });
}

void TSetPayDatePromptForm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Loading on show rather than in the constructor means that a dialog shown again starts from
    // the current settings.
    KQEdit_DAYS->setColorOnFocus(G().FocusColor);
    QPalette pal = KQEdit_DAYS->palette();
    pal.setColor(QPalette::Base, G().EditColor);
    KQEdit_DAYS->setPalette(pal);
    KQEdit_DAYS->setText(QString::number(G().PayPromptDays));
    CheckBox1->setChecked(G().PayPromptEnabled);
    KQEdit_DAYS->setFocus();
}

// okClick ends in accept, not in reject, so this does not call itself, and the dialog's result is
// Accepted on this path too.
void TSetPayDatePromptForm::reject() { okClick(); }

void TSetPayDatePromptForm::okClick()
{
    // Rounds to no decimals before the conversion, so the stored setting is a whole number of
    // days.
    const int days = int(RoundMoney(0, QString(), StrToMoney(KQEdit_DAYS->text())).toLongLong());
    const bool enabled = CheckBox1->isChecked();
    // The running program takes the settings only once they are stored (the store
    // says when it failed).
    if (WritePayDatePrompt(G().CurrentUserID, enabled, days)) {
        G().PayPromptDays = days;
        G().PayPromptEnabled = enabled;
    }
    // Closes the dialog whether or not the settings were stored.
    accept();
}

} // namespace velmora

using velmora::TSetPayDatePromptForm;
VELMORA_REGISTER_KIND(velmora::kinds::SetPayDatePrompt, TSetPayDatePromptForm);
