/*
 * Shows lines of text in a read-only window and lets the user save them to a file. Callers add
 * lines one after another, and the text box is the only store: reading the lines back and saving
 * both take its current text. Saving runs a file dialog and writes UTF-8, and a failure is
 * reported without closing the window.
 */
#include "ErrorMsgUnit.h"
#include "KQFun.h"
#include "Prompt.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QVBoxLayout>

namespace velmora {

TErrorMsgForm::TErrorMsgForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("ErrorMsgForm"));
    setWindowTitle(QStringLiteral("信息显示窗口"));
    resize(613, 396);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setMinimumSize(605, 321);

    Button_Save = new QPushButton(QStringLiteral("保存"), this);
    Button_Save->setObjectName(QStringLiteral("Button_Save"));
    Button_Close = new QPushButton(QStringLiteral("关闭"), this);
    Button_Close->setObjectName(QStringLiteral("Button_Close"));
    // QDialog makes its push buttons auto-default, so Enter could press one of them; switching
    // that off leaves saving and closing to a deliberate press.
    Button_Save->setAutoDefault(false);
    Button_Close->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button_Save);
    buttons->addSpacing(40);
    buttons->addWidget(Button_Close);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 8);
    layout->addWidget(Memo1, 1);
    layout->addLayout(buttons);

    connect(Button_Save, &QPushButton::clicked, this, &TErrorMsgForm::Button_SaveClick);
    connect(Button_Close, &QPushButton::clicked, this, &TErrorMsgForm::Button_CloseClick);
}

void TErrorMsgForm::addLine(const QString &line) { Memo1->appendPlainText(line); }

QStringList TErrorMsgForm::lines() const
{
    const QString text = Memo1->toPlainText();
    // Splitting an empty text would give one empty line, so an empty box is answered with an empty
    // list.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void TErrorMsgForm::showEvent(QShowEvent *event)
{
    // Centres the window on the primary screen each time it is shown, overriding an earlier
    // position; without a screen it stays where it is.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
    QDialog::showEvent(event);
}

void TErrorMsgForm::Button_SaveClick()
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("txt (*.txt)"));
    if (!DefaultFileName.isEmpty())
        dialog.selectFile(DefaultFileName);
    if (DialogRunner::exec(&dialog) != QDialog::Accepted)
        return;
    const QString path = dialog.selectedFiles().value(0);
    if (path.isEmpty())
        return;
    QSaveFile out(path);
    // The last line gets its line end here, as the box's text has none after it; an empty box
    // writes an empty file.
    QByteArray bytes = Memo1->toPlainText().toUtf8();
    if (!bytes.isEmpty())
        bytes += '\n';
    // QSaveFile replaces the target only on commit, so a failed open or a short write leaves an
    // existing file as it was. The tests run in order and stop at the first failure, which keeps
    // an incomplete write from being committed.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        ShowErrorMsgFor(this, QStringLiteral("文件保存错误：") + path);
}

void TErrorMsgForm::Button_CloseClick() { close(); }

} // namespace velmora
