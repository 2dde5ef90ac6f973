/*
 * Builds the login dialog and checks what is typed against SYS_USER_TABLE. The constructor fills
 * the name list from the rows marked 有效, and ButtonOKClick queries the table again, so a name
 * chosen from the list and a typed id take the same path. A match puts the user's name, id and
 * administrator flag into the shared globals before the dialog is accepted; a mismatch counts in
 * m_failures, which lasts as long as the dialog object.
 */
#include "LogonFormUnit.h"
#include "ByteWidth.h"
#include "DialogButtons.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "PasswordHash.h"
#include "Settings.h"
#include "ShellDialogs.h"
#include "WindowKinds.h"
#include "WindowRegistry.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

namespace velmora {
namespace {
const QString kDb = QString::fromLatin1(kMainDatabaseName);
} // namespace

TLogonForm::TLogonForm(QWidget *parent) : TKeyedDialog(parent, Qt::Key_F12)
{
    setObjectName(QStringLiteral("LogonForm"));
    setWindowTitle(QStringLiteral("用户登陆窗口"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowTitleHint);
    setMinimumSize(247, 121);

    LongNameLabel = new QLabel(QStringLiteral("用户名称"), this);
    LongNameLabel->setObjectName(QStringLiteral("LongNameLabel"));
    LongPasswordLabel = new QLabel(QStringLiteral("用户口令"), this);
    LongPasswordLabel->setObjectName(QStringLiteral("LongPasswordLabel"));
    UserIDBox = new QComboBox(this);
    UserIDBox->setObjectName(QStringLiteral("UserIDBox"));
    UserIDBox->setEditable(true);
    // Without NoInsert, pressing Enter in the editable box would add the typed text to the list of
    // user names.
    UserIDBox->setInsertPolicy(QComboBox::NoInsert);
    // An id or a user name: user names are at most ten bytes.
    limitBytes(UserIDBox->lineEdit(), kUserNameBytes);
    PasswordEdit = new QLineEdit(this);
    PasswordEdit->setObjectName(QStringLiteral("PasswordEdit"));
    PasswordEdit->setEchoMode(QLineEdit::Password);
    ButtonOK = NamedButton(this, "ButtonOK", QStringLiteral("确定[F3]"), AutoDefault::Off);
    ButtonCancel = NamedButton(this, "ButtonCancel", QStringLiteral("取消[F12]"), AutoDefault::Off);
    setKeyButtons(ButtonOK, ButtonCancel, UserIDBox);

    auto *grid = new QGridLayout(this);
    grid->addWidget(LongNameLabel, 0, 0);
    grid->addWidget(UserIDBox, 0, 1);
    grid->addWidget(LongPasswordLabel, 1, 0);
    grid->addWidget(PasswordEdit, 1, 1);
    grid->addLayout(RightButtonRow({ButtonOK, ButtonCancel}), 2, 0, 1, 2);

    for (QWidget *w : {static_cast<QWidget *>(UserIDBox), static_cast<QWidget *>(PasswordEdit)}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, G().EditColor);
        w->setPalette(p);
    }

    connect(ButtonOK, &QPushButton::clicked, this, &TLogonForm::ButtonOKClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Active users' names, in the order the server returns them.
    auto q = OpenSQLQuery(kDb, QStringLiteral("SELECT USE_NAME FROM SYS_USER_TABLE WHERE STOP_RIGHT = '有效'"));
    while (q->next())
        UserIDBox->addItem(q->value(0).toString());
    // The first item added to an empty combo box becomes the current one, so the choice is cleared
    // here and the dialog opens without suggesting a user.
    UserIDBox->setCurrentIndex(-1);
    UserIDBox->setEditText(QString());
}

void TLogonForm::ButtonOKClick()
{
    const QString login = UserIDBox->currentText().trimmed();
    const QString password = PasswordEdit->text().trimmed();
    // Ids and names compare without regard to the case of Latin letters, as the server did.
    auto q = OpenSQLQuery(kDb,
                          QStringLiteral("SELECT USE_ID, USE_NAME, SYS_USER, STOP_RIGHT, USE_PASSWORD FROM SYS_USER_TABLE "
                                         "WHERE (UPPER(USE_ID) = UPPER(?) OR UPPER(USE_NAME) = UPPER(?)) "
                                         "AND STOP_RIGHT = '有效'"),
                          {login, login});
    // An empty login skips the loop and counts as a failed try. More than one row can match when
    // one user's id equals another's name, so the password is tried on each row and the first that
    // verifies wins.
    while (!login.isEmpty() && q->next()) {
        if (!PasswordHash::verify(q->value(4).toString().trimmed(), password))
            continue;
        // FormShow later picks the first page by IsSystemUser, and execute asks for rights by
        // CurrentUserID, so both must be set before accept() lets the start go on.
        G().CurrentUserName = q->value(1).toString().trimmed();
        G().CurrentUserID = q->value(0).toString().trimmed();
        G().IsSystemUser = q->value(2).toString().trimmed() == QStringLiteral("是");
        G().ImeName = Settings::readString(QStringLiteral("VelmoraImes"));
        accept();
        return;
    }
    // The count is tested before it is raised: wrong tries one to three find 0, 1 and 2 and may
    // repeat, the fourth finds 3 and rejects. A right password on the fourth try still gets in,
    // because the loop above runs first.
    if (m_failures >= 3) {
        ShowPromptMsg(QStringLiteral("您可能是非法的用户,不能登陆系统"));
        reject();
        return;
    }
    ++m_failures;
    ShowPromptMsg(QStringLiteral("错误的用户编号或错误的口令"));
    UserIDBox->setFocus();
}

} // namespace velmora

using velmora::TLogonForm;
VELMORA_REGISTER_KIND(velmora::kinds::Logon, TLogonForm);
