/*
 * Lets the logged-in user replace their own password after proving the old one. Confirming runs a
 * chain of checks, each of which shows a message, moves the focus and keeps the dialog open; only
 * when all pass is the new hash written and the dialog accepted. The mouse, F3 and Enter on the
 * confirm button all end in the same handler. The user is the one in the global state, so a login
 * must have set it before the dialog is used.
 */
#include "PasswordChangeFormUnit.h"
#include "DialogButtons.h"
#include "KQEditUnit.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "PasswordHash.h"
#include "WindowKinds.h"
#include "WindowRegistry.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace velmora {

namespace {
const QString kDb = QString::fromLatin1(kMainDatabaseName);
// Limits what can be typed, in characters and before trimming; the stored hash is not bound by it.
constexpr int kPasswordLength = 10;

TKQEdit *passwordEdit(QWidget *parent, const char *name)
{
    auto *e = new TKQEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setEchoMode(QLineEdit::Password);
    e->setMaxLength(kPasswordLength);
    return e;
}
} // namespace

TPasswordChangeForm::TPasswordChangeForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PasswordChangeForm"));
    setWindowTitle(QStringLiteral("用户口令修改"));
    KQEdit3 = passwordEdit(this, "KQEdit3");
    KQEdit1 = passwordEdit(this, "KQEdit1");
    KQEdit2 = passwordEdit(this, "KQEdit2");
    // Auto-default is off for both buttons because Enter is handled by the event filter, which
    // uses it to step through the fields.
    Button_ok = NamedButton(this, "Button_ok", QStringLiteral("确定[F3]"), AutoDefault::Off);
    Button_Close = NamedButton(this, "Button_Close", QStringLiteral("关闭[F4]"), AutoDefault::Off);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("老口令"), this), 0, 0);
    grid->addWidget(KQEdit3, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("新口令"), this), 1, 0);
    grid->addWidget(KQEdit1, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("确认新口令"), this), 2, 0);
    grid->addWidget(KQEdit2, 2, 1);
    auto *v = new QVBoxLayout(this);
    v->addLayout(grid);
    v->addLayout(RightButtonRow({Button_ok, Button_Close}));

    // Enter moves the focus along this order too, so it must run old, new, confirmation, then the
    // confirm button.
    setTabOrder(KQEdit3, KQEdit1);
    setTabOrder(KQEdit1, KQEdit2);
    setTabOrder(KQEdit2, Button_ok);
    setTabOrder(Button_ok, Button_Close);
    for (QWidget *w : {static_cast<QWidget *>(KQEdit3), static_cast<QWidget *>(KQEdit1),
                       static_cast<QWidget *>(KQEdit2), static_cast<QWidget *>(Button_ok)})
        w->installEventFilter(this);

    connect(Button_ok, &QPushButton::clicked, this, [this] { Button_okClick(); });
    connect(Button_Close, &QPushButton::clicked, this, &TPasswordChangeForm::Button_CloseClick);
}

// Input method and colours are taken from the global state at each show rather than at
// construction, so a choice made in between takes effect.
void TPasswordChangeForm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    for (TKQEdit *edit : {KQEdit3, KQEdit1, KQEdit2}) {
        edit->setImeName(G().ImeName);
        edit->setColorOnFocus(G().FocusColor);
        edit->setColor(G().EditColor);
    }
    KQEdit3->setFocus();
}

// Enter in a field moves to the next one, and on the confirm button it submits. Returning true
// stops the key there, so neither the field nor the dialog handles it a second time. The close
// button has no filter and keeps its normal key handling.
bool TPasswordChangeForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (watched == Button_ok) {
                Button_okClick();
                return true;
            }
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Function keys that the focused child does not use arrive here. Using click() keeps them equal to
// a mouse click, including doing nothing while the button is disabled.
void TPasswordChangeForm::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F3) {
        Button_ok->click();
        return;
    }
    if (e->key() == Qt::Key_F4) {
        Button_Close->click();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TPasswordChangeForm::Button_okClick()
{
    // Blanks at both ends are dropped before checking and hashing, so " abc " is the same password
    // as "abc", and a field holding only blanks counts as empty.
    const QString oldText = KQEdit3->text().trimmed();
    const QString newText = KQEdit1->text().trimmed();
    const QString confirmText = KQEdit2->text().trimmed();
    if (oldText.isEmpty()) {
        ShowPromptMsg(kMsgNeedNewPassword);
        ForceFocus(KQEdit1);
        return false;
    }
    QString stored;
    bool found = false;
    try {
        auto q = OpenSQLQuery(kDb,
                              QStringLiteral("SELECT USE_ID, USE_NAME, SYS_USER, STOP_RIGHT, USE_PASSWORD "
                                             "FROM SYS_USER_TABLE WHERE USE_ID = ?"),
                              {G().CurrentUserID});
        if (q->next()) {
            found = true;
            stored = q->value(4).toString();
        }
    } catch (const DbError &) {
        found = false;
    }
    // A missing user row and a failed query are reported like a wrong password. The typed text is
    // checked against the stored value by PasswordHash, so a plain comparison must not replace it.
    if (!found || !PasswordHash::verify(stored, oldText)) {
        ShowPromptMsg(kMsgWrongOldPassword);
        ForceFocus(KQEdit3);
        return false;
    }
    if (newText.isEmpty()) {
        ShowPromptMsg(kMsgNeedNewPassword);
        ForceFocus(KQEdit1);
        return false;
    }
    if (confirmText.isEmpty()) {
        ShowPromptMsg(kMsgNeedNewPassword);
        ForceFocus(KQEdit2);
        return false;
    }
    if (newText != confirmText) {
        ShowPromptMsg(kMsgPasswordsDiffer);
        ForceFocus(KQEdit1);
        return false;
    }
    bool ok = false;
    try {
        const QString hash = PasswordHash::hash(newText);
        QSqlQuery q = runSql(kDb, QStringLiteral("UPDATE SYS_USER_TABLE SET USE_PASSWORD = ? WHERE USE_ID = ?"),
                             {hash, G().CurrentUserID});
        // Exactly one changed row counts as success. If the user's row has gone since the check
        // above, the update affects 0 rows and is reported as a failure.
        ok = q.numRowsAffected() == 1;
    } catch (const std::exception &) {
        ok = false;
    }
    if (!ok) {
        ShowErrorMsg(kMsgPasswordChangeFailed);
        ForceFocus(KQEdit1);
        return false;
    }
    ShowPromptMsg(kMsgPasswordChanged);
    // The new password is wiped from the fields before the dialog closes, as the object may
    // outlive the call.
    KQEdit1->clear();
    KQEdit2->clear();
    accept();
    return true;
}

void TPasswordChangeForm::Button_CloseClick()
{
    KQEdit1->clear();
    KQEdit2->clear();
    reject();
}

// Registers the dialog under its window kind, so that it can be opened by kind without the caller
// including this class.
VELMORA_REGISTER_KIND(velmora::kinds::PasswordChange, TPasswordChangeForm);

} // namespace velmora
