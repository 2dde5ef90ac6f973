/*
 * Lets the user type the top and left margins of a report in whole numbers and derives the bottom
 * and right ones. The caller sets the two totals and the four margins, calls loadMargins and then
 * shows the dialog. While the user types, topChanged and leftChanged keep the read-only edits at
 * the total minus the typed value. okClicked checks the four texts and writes them back into the
 * margin members, which keep their old values when the dialog is closed.
 */
#include "SetPrintFormUnit.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {
namespace {

// A read-only edit gets no length limit, because setText cuts its text to maxLength and a derived
// value may need three characters, such as "-12". The validator lets 0 through; okClicked refuses
// it.
QLineEdit *marginEdit(QWidget *parent, const char *name, bool readOnly)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(readOnly);
    if (!readOnly) {
        e->setMaxLength(2);
        e->setValidator(new QIntValidator(0, 99, e));
    }
    return e;
}

void paintEdit(QLineEdit *e, const QColor &c)
{
    QPalette pal = e->palette();
    pal.setColor(QPalette::Base, c);
    e->setPalette(pal);
}

} // namespace

TSetPrintForm::TSetPrintForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SetPrintForm"));
    setWindowTitle(QStringLiteral("报表边距设置窗口"));
    setWindowFlag(Qt::WindowStaysOnTopHint);

    TopEdit = marginEdit(this, "TopEdit", false);
    BottomEdit = marginEdit(this, "BottomEdit", true);
    LeftEdit = marginEdit(this, "LeftEdit", false);
    RightEdit = marginEdit(this, "RightEdit", true);
    OKButton = new QPushButton(QStringLiteral("确定"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setAutoDefault(false);
    CloseButton = new QPushButton(QStringLiteral("关闭"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    CloseButton->setAutoDefault(false);

    auto *grid = new QGridLayout;
    const QList<QPair<QString, QLineEdit *>> rows = {{QStringLiteral("上边距"), TopEdit},
                                                     {QStringLiteral("下边距"), BottomEdit},
                                                     {QStringLiteral("左边距"), LeftEdit},
                                                     {QStringLiteral("右边距"), RightEdit}};
    for (int i = 0; i < rows.size(); ++i) {
        grid->addWidget(new QLabel(rows[i].first, this), i / 2, (i % 2) * 2);
        grid->addWidget(rows[i].second, i / 2, (i % 2) * 2 + 1);
        rows[i].second->installEventFilter(this);
        paintEdit(rows[i].second, G().EditColor);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CloseButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(TopEdit, &QLineEdit::textChanged, this, &TSetPrintForm::topChanged);
    connect(LeftEdit, &QLineEdit::textChanged, this, &TSetPrintForm::leftChanged);
    connect(OKButton, &QPushButton::clicked, this, &TSetPrintForm::okClicked);
    connect(CloseButton, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

// Setting TopEdit fires topChanged, which fills BottomEdit from VerticalTotal, and LeftEdit does
// the same to RightEdit. Each derived edit is therefore set after its typed one, so that the
// stored margin has the last word.
void TSetPrintForm::loadMargins()
{
    TopEdit->setText(QString::number(qRound(TopMargin)));
    BottomEdit->setText(QString::number(qRound(BottomMargin)));
    LeftEdit->setText(QString::number(qRound(LeftMargin)));
    RightEdit->setText(QString::number(qRound(RightMargin)));
}

void TSetPrintForm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    TopEdit->setFocus();
}

// Esc runs the OK button, as the dialog's cancel button is its OK button.
void TSetPrintForm::keyPressEvent(QKeyEvent *e)
{
    // Esc can leave the dialog open, namely when okClicked refuses a margin.
    if (e->key() == Qt::Key_Escape) {
        okClicked();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TSetPrintForm::eventFilter(QObject *watched, QEvent *e)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (edit) {
        if (e->type() == QEvent::FocusIn)
            paintEdit(edit, G().FocusColor);
        else if (e->type() == QEvent::FocusOut)
            paintEdit(edit, G().EditColor);
        else if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(e)->key();
            // Enter walks on to the next widget; returning true keeps the key from the edit and
            // the dialog.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                focusNextChild();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, e);
}

// With a VerticalTotal of 40, typing 15 gives 25 and typing 45 gives -5, which okClicked refuses.
// Empty text is no number, so the bottom edit then keeps its last value.
void TSetPrintForm::topChanged()
{
    bool ok = false;
    const double top = TopEdit->text().toDouble(&ok);
    if (ok)
        BottomEdit->setText(QString::number(qRound(VerticalTotal - top)));
}

void TSetPrintForm::leftChanged()
{
    bool ok = false;
    const double left = LeftEdit->text().toDouble(&ok);
    if (ok)
        RightEdit->setText(QString::number(qRound(HorizontalTotal - left)));
}

void TSetPrintForm::okClicked()
{
    const auto refuse = [](QLineEdit *focus, const char *msg) {
        ShowPromptMsg(QString::fromUtf8(msg));
        focus->setFocus();
    };
    const double top = TopEdit->text().toDouble();
    const double bottom = BottomEdit->text().toDouble();
    const double left = LeftEdit->text().toDouble();
    const double right = RightEdit->text().toDouble();
    // An empty edit converts to 0, so this test has to come before the one for zero to give the
    // fitting message.
    if (TopEdit->text().trimmed().isEmpty())
        return refuse(TopEdit, "必须输入上边距");
    if (top <= 0)
        return refuse(TopEdit, "上边距不能小于等于零");
    // The bottom edit is read-only, so the focus goes to the top edit, whose value has to change.
    if (bottom <= 0)
        return refuse(TopEdit, "下边距不能小于等于零");
    if (LeftEdit->text().trimmed().isEmpty())
        return refuse(LeftEdit, "必须输入左边距");
    if (left <= 0)
        return refuse(LeftEdit, "左边距不能小于等于零");
    if (right <= 0)
        return refuse(LeftEdit, "右边距不能小于等于零");
    TopMargin = qRound(top);
    BottomMargin = qRound(bottom);
    LeftMargin = qRound(left);
    RightMargin = qRound(right);
    done(QDialog::Accepted);
}

} // namespace velmora
