/*
 * Edits three yes/no options that live in the stored id settings. The constructor reads them into
 * check boxes, and nothing is written until OK, which stores all three and then updates the
 * running program's globals; closing leaves both as they were. The class is registered under a
 * window kind at the end.
 */
#include "SetAutoIDFormUnit.h"
#include "DialogButtons.h"
#include "KQGlobalUnit.h"
#include "WindowKinds.h"
#include "WindowRegistry.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {
namespace {
// Switches are stored as text, 是 for on and 否 for off.
QString flag(bool on) { return on ? QStringLiteral("是") : QStringLiteral("否"); }
} // namespace

TSetAutoIDForm::TSetAutoIDForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SetAutoIDForm"));
    setWindowTitle(QStringLiteral("编号方式设置窗口"));
    CheckBox2 = new QCheckBox(QStringLiteral("系统自动填写员工编号"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox1 = new QCheckBox(QStringLiteral("按会计格式显示金额"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox3 = new QCheckBox(QStringLiteral("显示代理房产资料"), this);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    Button_Ok = NamedButton(this, "Button_Ok", QStringLiteral("确定"));
    Button_Close = NamedButton(this, "Button_Close", QStringLiteral("关闭"));

    auto *v = new QVBoxLayout(this);
    v->addWidget(CheckBox2);
    v->addWidget(CheckBox1);
    v->addWidget(CheckBox3);
    v->addLayout(RightButtonRow({Button_Ok, Button_Close}));

    // A missing row reads as unchecked.
    CheckBox2->setChecked(ReadIdFlag(QStringLiteral("员工编号")));
    CheckBox1->setChecked(ReadIdFlag(QStringLiteral("会计格式金额")));
    CheckBox3->setChecked(ReadIdFlag(QStringLiteral("显示代理房产资料")));

    connect(Button_Ok, &QPushButton::clicked, this, &TSetAutoIDForm::Button_OkClick);
    connect(Button_Close, &QPushButton::clicked, this, &QDialog::reject);
}

void TSetAutoIDForm::Button_OkClick()
{
    WriteIdValue(QStringLiteral("员工编号"), flag(CheckBox2->isChecked()));
    WriteIdValue(QStringLiteral("会计格式金额"), flag(CheckBox1->isChecked()));
    WriteIdValue(QStringLiteral("显示代理房产资料"), flag(CheckBox3->isChecked()));
    // These two options also have a copy in the globals, refreshed here so that code reading them
    // sees the change without a restart. The employee number switch goes to the store alone.
    G().ShowAgentRooms = CheckBox3->isChecked();
    G().AccountingMoneyFormat = CheckBox1->isChecked();
    accept();
}

} // namespace velmora

using velmora::TSetAutoIDForm;
VELMORA_REGISTER_KIND(velmora::kinds::SetAutoID, TSetAutoIDForm);
