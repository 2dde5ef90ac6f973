/*
 * Manages what surrounds the main window: one running copy per title, the lookup of user rights,
 * and the child windows that are open. The child windows live in m_entries, newest first;
 * AddOpenWindow registers one, and from then on the event filter tracks whether it is visible
 * until it is closed or destroyed. Panels and tool bars follow that list: they are hidden when a
 * child comes up, and the tool bars return once no entry is visible. The same filter watches the
 * main window and refuses to close it while the newest entry still has a window.
 */
#include "KQMainUnit.h"
#include "KQChildUnit.h"
#include "KQGlobalUnit.h"
#include "KQFun.h"
#include "Settings.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QToolBar>
#include <stdexcept>

namespace velmora {
namespace {

// The static is created on first use, so the folder can be set before a TKQMain exists.
QString &instanceFolderRef()
{
    static QString folder;
    return folder;
}


} // namespace

TKQMain::TKQMain(QMainWindow *owner) : QObject(owner), m_owner(owner)
{
    // A main window may carry one TKQMain. The base constructor has already made this object a
    // child of owner, so the search finds it too and it has to be skipped.
    for (TKQMain *other : owner->findChildren<TKQMain *>(QString(), Qt::FindDirectChildrenOnly))
        if (other != this)
            throw std::logic_error("TKQMain");
    owner->installEventFilter(this);
}

TKQMain::~TKQMain()
{
    // The server closes before the lock is released, so the next copy to get the lock does not
    // meet a server still listening.
    if (m_server)
        m_server->close();
    m_lock.reset();
}

void TKQMain::setInstanceFolder(const QString &folder) { instanceFolderRef() = folder; }

// The folder set by setInstanceFolder goes first, then the runtime location, then the temporary
// folder. It is created when absent, because the lock file needs an existing directory.
QString TKQMain::instanceFolder()
{
    QString f = instanceFolderRef();
    if (f.isEmpty())
        f = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (f.isEmpty())
        f = QDir::tempPath();
    QDir().mkpath(f);
    return f;
}

void TKQMain::StartMainManager(const QString &title) { CheckSingleInstance(title); }

// The lock file decides which copy is the first; the socket only carries the request to come to
// the front. The title is part of both names: "Abc" gives KQAbc.lock and KQAbc.socket, so programs
// with different titles do not block each other. Returns true for the first copy.
bool TKQMain::CheckSingleInstance(const QString &title)
{
    const QString base = instanceFolder() + QStringLiteral("/KQ") + title;
    const QString socketName = base + QStringLiteral(".socket");
    auto lock = std::make_unique<QLockFile>(base + QStringLiteral(".lock"));
    lock->setStaleLockTime(0); // a lock whose process has gone is stale; age never makes it so
    if (lock->tryLock(0)) {
        // The lock lasts as long as its QLockFile object, so it is kept in a member for the life
        // of the manager.
        m_lock = std::move(lock);
        // A crashed copy can leave its socket file behind, which would make listen fail. Removing
        // it is right only while the lock is held, as no other copy is then using it.
        QLocalServer::removeServer(socketName);
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so the queue is emptied.
            while (QLocalSocket *s = m_server->nextPendingConnection()) {
                connect(s, &QLocalSocket::readyRead, this, [this, s] {
                    if (s->readAll().contains("raise"))
                        bringToFront();
                });
                connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        m_server->listen(socketName);
        return true;
    }
    m_second = true;
    ShowPromptMsgFor(nullptr, QStringLiteral("程序已经运行"));
    // This copy must not be found by title any more; the running copy is asked to come up.
    m_owner->setWindowTitle(QString());
    QLocalSocket socket;
    socket.connectToServer(socketName);
    // Each wait is limited to one second, so a running copy that does not answer cannot hold this
    // one up for long.
    if (socket.waitForConnected(1000)) {
        socket.write("raise\n");
        socket.waitForBytesWritten(1000);
        socket.disconnectFromServer();
    }
    return false;
}

void TKQMain::bringToFront()
{
    // raise does not restore a minimized window, so that is done first.
    if (m_owner->isMinimized())
        m_owner->showNormal();
    m_owner->raise();
    m_owner->activateWindow();
    emit activationRequested();
}

// found tells a missing or null value apart from a stored id of 0, as both return 0.
int TKQMain::lookupId(const QString &sql, const QVariantList &params, bool &found) const
{
    const QVariant v = GetSQLValues(DataBaseName, sql, params);
    found = v.isValid() && !v.isNull();
    return found ? v.toInt() : 0;
}

// Turns the group name into an id, then the program name within that group, and reads the rights
// row with both ids. rights is reset first, so after a failed lookup the caller holds default
// rights and not those of an earlier call. Each failed lookup names what was not found.
bool TKQMain::GetProgramRights(const QString &group, const QString &program, TUserRights &rights, const QString &userId)
{
    rights = TUserRights();
    bool found = false;
    const int composeId =
        lookupId(QStringLiteral("SELECT COMPOSE_ID FROM SYS_COMPOSE_TABLE WHERE COMPOSE_NAME = ?"), {group}, found);
    if (!found) {
        ShowPromptMsg(group + QStringLiteral("程序组找不到"));
        return false;
    }
    const int programId = lookupId(
        QStringLiteral("SELECT PROGRAM_ID FROM SYS_PROGRAM_TABLE WHERE PROGRAM_NAME = ? AND COMPOSE_ID = ?"),
        {program, composeId}, found);
    if (!found) {
        ShowPromptMsg(program + QStringLiteral("程序找不到"));
        return false;
    }
    return ReadUserRightsRow(DataBaseName, composeId, programId, userId, rights);
}

bool TKQMain::CheckBrowseRight(const QString &group, const QString &program, const QString &userId)
{
    TUserRights r;
    return GetProgramRights(group, program, r, userId) && r.Browse;
}

// Compares with the key, not with the window pointer: while a window is being destroyed its
// guarded pointer may already be null, but its address still identifies the entry.
int TKQMain::indexOf(const QObject *window) const
{
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].key == window)
            return i;
    return -1;
}

// With several entries of one name the newest is found, as new ones are put in front.
int TKQMain::indexOfName(const QString &formName) const
{
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].formName == formName)
            return i;
    return -1;
}

bool TKQMain::anyVisible() const
{
    for (const Entry &e : m_entries)
        if (e.visible)
            return true;
    return false;
}

// Returns null without a main menu or with MainMenuIndex out of range; callers then skip the menu
// part.
QMenu *TKQMain::openWindowMenu() const
{
    if (!MainMenu)
        return nullptr;
    const QList<QAction *> tops = MainMenu->actions();
    if (MainMenuIndex < 0 || MainMenuIndex >= tops.size())
        return nullptr;
    return tops[MainMenuIndex]->menu();
}

// The entry is taken out before anyVisible is asked, so the window that is going no longer counts.
// When its menu item was the last one, the whole menu is hidden until AddOpenWindow shows it
// again.
void TKQMain::removeAt(int i)
{
    Entry e = m_entries.takeAt(i);
    if (e.window)
        e.window->removeEventFilter(this);
    if (!anyVisible())
        showBars();
    if (e.menuItem) {
        if (QMenu *m = openWindowMenu())
            m->removeAction(e.menuItem);
        e.menuItem->deleteLater();
    }
    QMenu *m = openWindowMenu();
    if (m && m->actions().isEmpty()) {
        m->setTitle(QString());
        m->menuAction()->setVisible(false);
    }
    emit openWindowsChanged();
}

bool TKQMain::FindOpenWindow(const QString &formName)
{
    const int i = indexOfName(formName);
    if (i < 0)
        return false;
    QWidget *w = m_entries[i].window;
    if (w) {
        // show would leave a minimized window minimized, so that case needs showNormal.
        if (w->isMinimized())
            w->showNormal();
        else
            w->show();
        w->raise();
        w->activateWindow();
        return true;
    }
    removeAt(i); // the window went without reporting
    return false;
}

void TKQMain::AddOpenWindow(const QString &formName, QWidget *window, std::function<void()> onClick,
                            const QString &caption)
{
    Entry e;
    e.key = window;
    e.window = window;
    e.formName = formName;
    if (QMenu *m = openWindowMenu()) {
        m->setTitle(QStringLiteral("打开的窗口"));
        m->menuAction()->setVisible(true);
        e.menuItem = m->addAction(caption);
        if (onClick)
            connect(e.menuItem, &QAction::triggered, this, [onClick] { onClick(); });
    }
    // Newest first is relied on by the exit guard, which looks at the first entry, and by
    // indexOfName.
    m_entries.prepend(e);
    if (window) {
        // childShown sets the visible flag when the Show event passes this filter; an event sent
        // before registration is not seen.
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, this, [this](QObject *o) {
            const int j = indexOf(o);
            if (j >= 0)
                removeAt(j);
        });
    }
    hidePanels();
    hideBars();
    emit openWindowsChanged();
}

void TKQMain::childShown(QWidget *window)
{
    const int i = indexOf(window);
    if (i < 0)
        return;
    // Tested before the flag is set, so panels and bars are hidden only on the step from no
    // visible window to one.
    if (!anyVisible()) {
        hidePanels();
        hideBars();
    }
    m_entries[i].visible = true;
}

void TKQMain::childHidden(QWidget *window)
{
    const int i = indexOf(window);
    if (i < 0)
        return;
    m_entries[i].visible = false;
    if (!anyVisible())
        showBars();
}

void TKQMain::childClosed(QWidget *window)
{
    const int i = indexOf(window);
    // The entry may already be gone, in which case there is nothing to remove.
    if (i >= 0)
        removeAt(i);
}

// Returns true only for the refused close of the main window; events of child windows are observed
// and passed on.
bool TKQMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_owner) {
        if (event->type() == QEvent::Close && !m_entries.isEmpty() && m_entries.first().window) {
            // Exit guard: the newest open child window must be closed first.
            ShowPromptMsg(QStringLiteral("请先关闭打开的全部子程序后,才能退出系统"));
            hidePanels();
            event->ignore();
            return true;
        }
        return false;
    }
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || indexOf(w) < 0)
        return false;
    switch (event->type()) {
    case QEvent::Show:
        childShown(w);
        break;
    case QEvent::Hide:
        childHidden(w);
        break;
    case QEvent::WindowStateChange:
        // A minimized child counts as hidden, so the tool bars come back when it was the last one
        // visible.
        if (w->isMinimized())
            childHidden(w);
        break;
    default:
        break;
    }
    return false;
}

void TKQMain::hidePanels()
{
    if (!IsHidePanel)
        return;
    // Searches at any depth and goes by the start of the object name: "PanelLeft" is hidden,
    // "MainPanel" is not.
    for (QFrame *f : m_owner->findChildren<QFrame *>())
        if (f->objectName().startsWith(QLatin1String("Panel")))
            f->hide();
}

void TKQMain::hideBars()
{
    if (!HideToolBar)
        return;
    for (QToolBar *t : m_owner->findChildren<QToolBar *>())
        t->hide();
    if (QWidget *p = m_owner->findChild<QWidget *>(QStringLiteral("MainPanel")))
        p->hide();
}

void TKQMain::showBars()
{
    if (!HideToolBar)
        return;
    for (QToolBar *t : m_owner->findChildren<QToolBar *>())
        t->show();
}

QStringList TKQMain::openWindowNames() const
{
    QStringList out;
    for (const Entry &e : m_entries)
        out << e.formName;
    return out;
}

QWidget *TKQMain::openWindow(const QString &formName) const
{
    const int i = indexOfName(formName);
    // Null means either an unknown name or an entry whose window is gone.
    return i < 0 ? nullptr : m_entries[i].window.data();
}

bool TKQMain::isEntryVisible(const QString &formName) const
{
    const int i = indexOfName(formName);
    return i >= 0 && m_entries[i].visible;
}

QString TKQMain::ReadMainPicturePath() const
{
    if (ImageFile.isEmpty())
        return {};
    // ImageFile is the name of the setting, and the setting holds the path. A path that is not an
    // existing file yields an empty string.
    const QString path = Settings::readString(ImageFile);
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

} // namespace velmora
