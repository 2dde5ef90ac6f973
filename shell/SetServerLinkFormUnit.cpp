/*
 * Loads, asks for and changes the database login. At start-up ReadConnectionSettings fills the
 * globals from the settings and opens the dialog only if no server name is stored;
 * ChangeConnectionSettings opens it prefilled. The dialog checks its input but stores nothing: the
 * callers copy its fields into the globals after it is accepted, and writeSettings saves from
 * there, so the globals must be set before it runs. A failed save is reported without ending the
 * program.
 */
#include "SetServerLinkFormUnit.h"
#include "DMUnit.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "Prompt.h"
#include "Settings.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QVBoxLayout>
#include <memory>

namespace velmora {
namespace {

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setWordWrap(true);
    return l;
}

QLineEdit *makeEdit(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

// Works on a copy of the palette and sets it back, since palette() returns a const reference; the
// other colours stay as they were.
void setBase(QLineEdit *e, const QColor &c)
{
    QPalette p = e->palette();
    p.setColor(QPalette::Base, c);
    e->setPalette(p);
}

// Expects the size to be final: the widget's own centre is subtracted, so a 354 by 309 dialog
// starts 176 left of and 154 above the screen centre. Without a screen it is not moved.
void centreOnScreen(QWidget *w)
{
    if (QScreen *s = QApplication::primaryScreen())
        w->move(s->availableGeometry().center() - w->rect().center());
}

// The login first: when it cannot be stored (a damaged key file), the user is
// told and the server name is left as it was, so that no half of a change is kept.
bool writeSettings()
{
    if (!Settings::writeProtected(kDBUserValue, G().DBUser) || !Settings::writeProtected(kDBPasswordValue, G().DBPassword)) {
        ShowErrorMsg(kMsgLoginNotStored);
        return false;
    }
    Settings::writeString(kServerNameValue, G().ServerName);
    return true;
}

} // namespace

QString defaultLoginText() { return Settings::readString(kDefaultLoginValue, QStringLiteral("2957")); }

bool settingsKeyAvailable()
{
    auto s = Settings::open();
    // sync() makes QSettings touch the backing file first, so that status() can report an access
    // or format error instead of its initial NoError.
    s->sync();
    return s->status() == QSettings::NoError && s->isWritable();
}

TSetServerLinkForm::TSetServerLinkForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SetServerLinkForm"));
    setWindowTitle(QStringLiteral("服务器数据库联结参数设置窗口"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(354, 309);

    // Creation order is tab order, so Tab and focusNextChild() go from server name to user name to
    // password, although the names are numbered 1, 3, 2.
    KQEdit1 = makeEdit(this, QStringLiteral("KQEdit1"));
    KQEdit3 = makeEdit(this, QStringLiteral("KQEdit3"));
    KQEdit2 = makeEdit(this, QStringLiteral("KQEdit2"));
    KQEdit2->setEchoMode(QLineEdit::Password);
    KQEdit2->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    Button_ok = new QPushButton(QStringLiteral("确定"), this);
    Button_ok->setObjectName(QStringLiteral("Button_ok"));
    Button_Close = new QPushButton(QStringLiteral("关闭"), this);
    Button_Close->setObjectName(QStringLiteral("Button_Close"));
    Button_ok->setAutoDefault(false);
    Button_Close->setAutoDefault(false);

    auto *grid = new QGridLayout;
    grid->addWidget(makeLabel(this, QStringLiteral("Label1"), QStringLiteral("服务器名称")), 0, 0);
    grid->addWidget(KQEdit1, 0, 1);
    grid->addWidget(makeLabel(this, QStringLiteral("Label2"), QStringLiteral("数据库用户名称")), 1, 0);
    grid->addWidget(KQEdit3, 1, 1);
    grid->addWidget(makeLabel(this, QStringLiteral("Label3"), QStringLiteral("用户口令")), 2, 0);
    grid->addWidget(KQEdit2, 2, 1);

    auto *notes = new QVBoxLayout;
    notes->setSpacing(2);
    notes->addWidget(makeLabel(this, QStringLiteral("Label4"),
        QStringLiteral("服务器名称---(local) 表示使用本机数据文件夹中的内置数据库；"
                       "或者是安装 PostgreSQL 数据库的电脑名称或IP地址，可以加端口：名称:端口。")));
    notes->addWidget(makeLabel(this, QStringLiteral("Label5"),
        QStringLiteral("数据库用户名称---PostgreSQL 数据库用户名，默认是：postgres；使用内置数据库时不用填写。")));
    notes->addWidget(makeLabel(this, QStringLiteral("Label6"),
        QStringLiteral("用户口令---PostgreSQL 数据库用户口令。")));
    notes->addWidget(makeLabel(this, QStringLiteral("Label7"),
        QStringLiteral("其它客户端电脑连接同一台 PostgreSQL 服务器，参数设置完全相同")));
    notes->addWidget(makeLabel(this, QStringLiteral("Label8"),
        QStringLiteral("网络版软件需要安装 PostgreSQL 数据库服务器软件。")));
    const QString link = Settings::readString(kSupplierLinkValue);
    const QString linkText = QStringLiteral("安装说明请看供应商网站");
    // The address is escaped because it goes into an HTML attribute, where a quote would end it
    // early. With no address stored the label is plain text that cannot be clicked.
    QLabel *linkLabel = makeLabel(this, QStringLiteral("KQLinkLabel1"),
                                  link.isEmpty() ? linkText
                                                 : QStringLiteral("<a href=\"%1\">%2</a>").arg(link.toHtmlEscaped(), linkText));
    linkLabel->setTextFormat(link.isEmpty() ? Qt::PlainText : Qt::RichText);
    linkLabel->setOpenExternalLinks(!link.isEmpty());
    notes->addWidget(linkLabel);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button_ok);
    buttons->addWidget(Button_Close);

    auto *top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addLayout(notes);
    top->addStretch();
    top->addLayout(buttons);

    connect(Button_ok, &QPushButton::clicked, this, &TSetServerLinkForm::Button_okClick);
    connect(Button_Close, &QPushButton::clicked, this, &TSetServerLinkForm::Button_CloseClick);
    FormCreate();
    centreOnScreen(this);
}

void TSetServerLinkForm::FormCreate()
{
    for (QLineEdit *e : {KQEdit1, KQEdit3, KQEdit2}) {
        setBase(e, G().EditColor);
        e->installEventFilter(this);
    }
}

// Serves the three edits that FormCreate registers. Focus events just recolour the field and are
// passed on, so that the edit still handles them; Enter is consumed after moving the focus, so it
// does not reach the dialog's own key handling.
bool TSetServerLinkForm::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (edit) {
        switch (event->type()) {
        case QEvent::FocusIn:
            setBase(edit, G().FocusColor);
            break;
        case QEvent::FocusOut:
            setBase(edit, G().EditColor);
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                focusNextChild();
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// QDialog calls reject() for Esc and for a window close, so both run the OK checks, and a failed
// check leaves the dialog open.
void TSetServerLinkForm::reject() { Button_okClick(); }

void TSetServerLinkForm::Button_okClick()
{
    if (KQEdit1->text().isEmpty()) {
        ShowPromptMsg(kMsgNeedServerName);
        KQEdit1->setFocus();
        return;
    }
    // The embedded database has no login: its user name is not asked for.
    if (KQEdit3->text().isEmpty() && !isLocalServer(KQEdit1->text())) {
        ShowPromptMsg(kMsgNeedUserName);
        KQEdit3->setFocus();
        return;
    }
    done(QDialog::Accepted);
}

// Goes through done() because reject() is overridden to act as OK; calling it here would turn a
// cancel into an accept.
void TSetServerLinkForm::Button_CloseClick() { done(QDialog::Rejected); }

bool ReadConnectionSettings()
{
    if (!settingsKeyAvailable()) {
        ShowPromptMsg(kMsgSettingsReadError);
        return false;
    }
    Globals &g = G();
    g.ServerName = Settings::readString(kServerNameValue);
    g.DBPassword = Settings::readProtected(kDBPasswordValue, defaultLoginText());
    g.DBUser = Settings::readProtected(kDBUserValue, defaultLoginText());
    // An empty server name means the connection still has to be set up. The dialog refuses an
    // empty name, so ServerName is filled once it has been accepted.
    if (g.ServerName.isEmpty()) {
        ShowPromptMsgFor(nullptr, kMsgMustSetConnection);
        auto dialog = std::make_unique<TSetServerLinkForm>();
        dialog->KQEdit1->setFocus();
        if (DialogRunner::exec(dialog.get()) != QDialog::Accepted) {
            ShowPromptMsg(kMsgCannotOpenDatabase);
            return false;
        }
        g.ServerName = dialog->KQEdit1->text();
        g.DBUser = dialog->KQEdit3->text();
        g.DBPassword = dialog->KQEdit2->text();
        // The typed values are already copied; the dialog is destroyed before writeSettings can
        // show its error message.
        dialog.reset();
        // Not stored: the user has been told; this run goes on with what was typed.
        writeSettings();
    }
    return true;
}

void ChangeConnectionSettings()
{
    if (!settingsKeyAvailable()) {
        ShowPromptMsg(kMsgSettingsReadError);
        QCoreApplication::quit();
        return;
    }
    Globals &g = G();
    auto dialog = std::make_unique<TSetServerLinkForm>();
    // Kept so that a failed save can be undone below. The globals change only after the dialog is
    // accepted, so a cancel needs no restoring.
    const QString oldServer = g.ServerName, oldUser = g.DBUser, oldPassword = g.DBPassword;
    dialog->KQEdit1->setText(g.ServerName);
    dialog->KQEdit3->setText(g.DBUser);
    // An empty password is shown as the placeholder and turned back into an empty one after OK, so
    // a user who edits just the server name still has no password stored.
    dialog->KQEdit2->setText(g.DBPassword.isEmpty() ? kPlaceholderPassword : g.DBPassword);
    dialog->KQEdit1->setFocus();
    if (DialogRunner::exec(dialog.get()) != QDialog::Accepted)
        return;
    g.ServerName = dialog->KQEdit1->text();
    g.DBUser = dialog->KQEdit3->text();
    g.DBPassword = dialog->KQEdit2->text();
    if (g.DBPassword == kPlaceholderPassword)
        g.DBPassword.clear();
    dialog.reset();
    if (!writeSettings()) {
        // What is kept in memory stays what is stored.
        g.ServerName = oldServer;
        g.DBUser = oldUser;
        g.DBPassword = oldPassword;
        return;
    }
    ShowPromptMsg(kMsgRestartForSettings);
}

} // namespace velmora
