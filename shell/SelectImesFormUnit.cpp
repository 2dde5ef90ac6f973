/*
 * Two small choosers that store nothing themselves: the opener runs the dialog and then reads the
 * choice, through chosenName() in one and from the radio buttons in the other. The input method
 * list comes from the plugin files on disk, and the entry matching the current global name starts
 * selected. In both dialogs Esc is routed to the OK button, so leaving by that key accepts; the
 * close button is the way to cancel.
 */
#include "SelectImesFormUnit.h"
#include "DialogButtons.h"
#include "KQEditUnit.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"

#include <QButtonGroup>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace velmora {

QStringList installedInputMethods()
{
    QStringList out;
    const QDir dir(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforminputcontexts"));
    // The captured middle part becomes the name: libibusplatforminputcontextplugin.so gives
    // "ibus", while a file with another prefix or suffix is passed over. A missing directory
    // yields an empty list.
    static const QRegularExpression re(QStringLiteral("^lib(.+)platforminputcontextplugin\\.so$"));
    for (const QString &file : dir.entryList(QDir::Files, QDir::Name)) {
        const auto m = re.match(file);
        if (m.hasMatch())
            out << m.captured(1);
    }
    return out;
}

TSelectImesForm::TSelectImesForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SelectImesForm"));
    setWindowTitle(QStringLiteral("输入法选择窗口"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowTitleHint);
    KQComboBox1 = new TKQComboBox(this);
    KQComboBox1->setObjectName(QStringLiteral("KQComboBox1"));
    KQComboBox1->setEditable(false);
    Button_ok = NamedButton(this, "Button_ok", QStringLiteral("确定"));
    Button_Close = NamedButton(this, "Button_Close", QStringLiteral("关闭"));

    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("输入法"), this));
    row->addWidget(KQComboBox1, 1);
    auto *v = new QVBoxLayout(this);
    v->addLayout(row);
    v->addLayout(RightButtonRow({Button_ok, Button_Close}));
    setFixedSize(266, 126);

    connect(Button_ok, &QPushButton::clicked, this, &TSelectImesForm::Button_okClick);
    connect(Button_Close, &QPushButton::clicked, this, &TSelectImesForm::Button_CloseClick);
    // Runs last because it fills and colours the combo box created above.
    FormCreate();
}

void TSelectImesForm::FormCreate()
{
    KQComboBox1->setColor(G().EditColor);
    KQComboBox1->setColorOnFocus(G().FocusColor);
    KQComboBox1->addItems(installedInputMethods());
    for (int i = 0; i < 3; ++i)
        KQComboBox1->addItem(QString());
    // The blank entries would match an empty ImeName, so that case is tested separately and leaves
    // nothing selected. A name whose plugin is not installed gives -1 from findText and ends the
    // same way.
    const int current = KQComboBox1->findText(G().ImeName);
    KQComboBox1->setCurrentIndex(G().ImeName.isEmpty() || current < 0 ? -1 : current);
}

QString TSelectImesForm::chosenName() const
{
    return KQComboBox1->currentIndex() < 0 ? QString() : KQComboBox1->currentText();
}

// Esc presses "确定", as the OK button is also the cancel button.
void TSelectImesForm::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        Button_ok->click();
        return;
    }
    QDialog::keyPressEvent(e);
}

TSelectItemsForm::TSelectItemsForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SelectItemsForm"));
    setWindowTitle(QStringLiteral("备份路径选择窗口"));
    RadioButton1 = new QRadioButton(QStringLiteral("备份到系统指定的路径下"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("备份到选定的路径下"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    // One option is checked from the start; radio buttons under the same parent exclude each
    // other, so no QButtonGroup is needed.
    RadioButton1->setChecked(true);
    Button_ok = NamedButton(this, "Button_ok", QStringLiteral("确定"));
    Button_Close = NamedButton(this, "Button_Close", QStringLiteral("关闭"));

    auto *v = new QVBoxLayout(this);
    v->addWidget(RadioButton1);
    v->addWidget(RadioButton2);
    v->addStretch(1);
    v->addLayout(RightButtonRow({Button_ok, Button_Close}));
    resize(329, 153);

    connect(Button_ok, &QPushButton::clicked, this, &TSelectItemsForm::Button_okClick);
    connect(Button_Close, &QPushButton::clicked, this, &TSelectItemsForm::Button_CloseClick);
}

void TSelectItemsForm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    raise();
    activateWindow();
}

void TSelectItemsForm::Button_okClick()
{
    if (!RadioButton1->isChecked() && !RadioButton2->isChecked()) {
        ShowPromptMsg(QStringLiteral("必须选择一个选项"));
        return;
    }
    accept();
}

void TSelectItemsForm::keyPressEvent(QKeyEvent *e)
{
    // QDialog would answer Esc with reject(); clicking the button instead runs the check in
    // Button_okClick and accepts the option now marked.
    if (e->key() == Qt::Key_Escape) {
        Button_ok->click();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace velmora
