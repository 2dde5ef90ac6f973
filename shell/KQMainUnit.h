#pragma once
// The hub of the program's child windows, placed once on the main window: the
// open-window list and its menu "打开的窗口", the shown/hidden/closed reports of
// the child windows, bring-to-front of an open window, the exit guard, the
// single-instance check, and the rights questions of the menu commands.
#include "KQChildUnit.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class QAction;
class QLockFile;
class QLocalServer;
class QMainWindow;
class QMenu;
class QMenuBar;
class QWidget;

namespace velmora {


class TKQMain : public QObject {
    Q_OBJECT
public:
    // Refuses a second manager on the same owner (std::logic_error "TKQMain").
    explicit TKQMain(QMainWindow *owner);
    ~TKQMain() override;

    // Settings of the component.
    bool HideToolBar = false;
    bool IsHidePanel = true;
    QString DataBaseName;
    QMenuBar *MainMenu = nullptr;
    int MainMenuIndex = 5;
    QString ImageFile;
    std::function<void()> AboutClick;

    // Called once by the main window's creation: the single-instance check.
    void StartMainManager(const QString &title);
    // False (after telling the user and the running copy) when another copy runs.
    bool CheckSingleInstance(const QString &title);
    // True in a copy that found another one running: it must end.
    bool isSecondInstance() const { return m_second; }

    // Rights of the menu commands. Missing group or program rows are told to the user.
    bool CheckBrowseRight(const QString &group, const QString &program, const QString &userId);
    bool GetProgramRights(const QString &group, const QString &program, TUserRights &rights, const QString &userId);

    // True (and the window restored and brought to the front) when a window of that name is open.
    bool FindOpenWindow(const QString &formName);
    // Enters a shown child window; `onClick` runs when its item of the open-window menu is chosen.
    void AddOpenWindow(const QString &formName, QWidget *window, std::function<void()> onClick,
                       const QString &caption);

    // The open windows, newest first.
    QStringList openWindowNames() const;
    QWidget *openWindow(const QString &formName) const;
    bool isEntryVisible(const QString &formName) const;
    int openWindowCount() const { return int(m_entries.size()); }
    QMenu *openWindowMenu() const;

    // The stored background picture path when that file exists, else empty.
    QString ReadMainPicturePath() const;

    // Folder of the instance lock and of the socket a second copy calls (default: the runtime folder).
    static void setInstanceFolder(const QString &folder);
    static QString instanceFolder();

public slots:
    // Reports of the child windows (their helper calls these; the manager also
    // watches every window it enters).
    void childShown(QWidget *window);
    void childHidden(QWidget *window);
    void childClosed(QWidget *window);

signals:
    // A second copy asked this one to come to the front.
    void activationRequested();
    void openWindowsChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry {
        QObject *key = nullptr;      // the window, compared by address only
        QPointer<QWidget> window;
        bool visible = true;
        QString formName;
        QAction *menuItem = nullptr;
    };
    int indexOf(const QObject *window) const;
    int indexOfName(const QString &formName) const;
    void removeAt(int i);
    bool anyVisible() const;
    void hidePanels();
    void showBars();
    void hideBars();
    void bringToFront();
    int lookupId(const QString &sql, const QVariantList &params, bool &found) const;

    QMainWindow *m_owner;
    QList<Entry> m_entries; // newest first
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    bool m_second = false;
};

} // namespace velmora
