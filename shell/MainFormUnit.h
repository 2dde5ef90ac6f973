#pragma once
// The program's main window: menus, tool bar, page tiles and status bar. Every
// menu command is one row of the command table and opens its window through the
// window registry after its checks; a command whose window is not available is
// shown disabled.
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QFrame;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolBar;
class QToolButton;

namespace velmora {

class Dialect;
class TKQMain;

// How a menu command opens what it names.
enum class OpenKind {
    Child,   // a modeless child window entered in the open-window list
    Modal,   // a dialog created, run modally and freed
    Direct,  // a command of the program (backup, connection settings ...)
    Exit,    // closes the main window
};

struct MenuCommand {
    const char *name;       // object name of the menu item (its handler without "Click")
    const char *menu;       // top-level menu caption
    const char *caption;    // item caption; also the program name of the rights check
    const char *kind;       // window kind (form name) or command kind
    const char *group;      // rights group of the browse-right check; nullptr: no check
    OpenKind open;
    int tag = 0;
    const char *adminMessage = nullptr; // administrators only, else this notice
    bool noOpenChild = false;           // refused while any child window is open
    bool hidden = false;
    const char *shortcut = nullptr;
};

// The command table of the main menu, in menu order.
const QList<MenuCommand> &mainMenuCommands();

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // Runs the window's creation: single-instance check, company name, options,
    // workstation number, temporary folder, the statements of every start.
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // Program title; names the single-instance lock.
    static QString applicationTitle() { return QStringLiteral("VandrelTessaly"); }

    // What the window runs at every start (tables that later builds added); set by start-up.
    static void setEveryStartStatements(std::function<QStringList(const Dialect &)> statements);
    // Direct commands (backup, restore, connection settings, help ...) are registered by kind.
    static void registerCommand(const QString &kind, std::function<void(TMainForm *)> command);
    static void unregisterCommand(const QString &kind);

    // True in a second copy: start-up must end the program without the login.
    bool isTerminating() const;
    // The login when an administrator exists, else the first-run setup; true when it returned OK.
    bool LogonOrEnrol();

    TKQMain *manager() const { return KQMain; }
    QToolBar *toolBar() const { return ToolBar1; }
    QAction *commandAction(const QString &caption) const { return m_actions.value(caption); }
    // Runs the menu command of that caption as if chosen (tool buttons and tiles do this).
    void runCommand(const QString &caption);
    // Re-reads which commands are available (window kinds registered, commands registered).
    void refreshCommands();
    bool commandAvailable(const QString &caption) const;

    // Creates a child window of that kind, lets `prepare` set its public fields,
    // shows it centred over this window and enters it under `formName` with the
    // menu command `commandCaption` and the menu caption `caption`. nullptr when
    // the kind is not registered.
    QWidget *openChild(const QString &kind, const QString &commandCaption, const QString &caption,
                       const std::function<void(QWidget *)> &prepare = {});

    // Workstation number: taken at creation, released at destruction.
    void TakeComputerID();
    void ReleaseComputerID();

    // The page shown: 1 "房产销售管理", 2 "房产销售统计报表", 3 "基本数据录入编辑".
    int currentPage() const;
    void selectPage(int page);

signals:
    void firstShown();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    // The client size the work windows size themselves by: the window's inside above its status line.
    void storeClientSize();
    void buildMenu();
    void buildToolBar();
    void buildPages();
    QFrame *buildTile(QWidget *page, const QString &caption, const QString &command, int index);
    void arrangePanels();
    void tileDoubleClicked(const QString &command);
    void execute(const MenuCommand &cmd, const QString &senderCaption);
    void runModal(const MenuCommand &cmd);

    TKQMain *KQMain = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QFrame *Panel1 = nullptr;
    QLabel *Image1 = nullptr;
    QFrame *Panel5 = nullptr;
    QFrame *Panel3 = nullptr;
    QFrame *PanelMain = nullptr;
    QStackedWidget *PanelShow = nullptr;
    QList<QPushButton *> m_pageButtons;
    QList<QFrame *> m_pages;
    QHash<QString, QAction *> m_actions;          // by caption
    QHash<QString, MenuCommand> m_commands;        // by caption
    QList<QToolButton *> m_toolButtons;
    QHash<QObject *, QString> m_tileCommands;
    bool m_shown = false;
    bool m_hasComputerId = false;
};

// The end of start-up, once the data module has connected: creates the main
// window, runs `beforeLogin` (the splash's wait), then the login or the
// first-run setup, and on OK shows the window and runs the message loop. A
// second copy, a cancelled dialog or the fourth failed login end at once.
// Returns the exit code; the main window is gone (its workstation number
// released) before it returns, while the database is still connected.
int RunMainWindow(const std::function<void()> &beforeLogin = {});
// Start-up goes on after the data module into the main window: the splash kept up
// for its time, then the login or first-run setup, then the message loop.
void InstallMainWindowStage();

} // namespace velmora
