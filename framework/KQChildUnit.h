#pragma once
// The helper every data form owns: the user's rights for the form's program,
// colours and fonts of the form's own controls, Enter and arrow-key navigation,
// the guard against closing with unsaved data, closing data sets and saving grid
// layouts when the form goes, placement as a child window over the main window,
// and the shown / hidden / closed reports to the main window.
#include "KQGlobalUnit.h"

#include <QColor>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QKeyEvent;
class QWidget;

namespace velmora {

// The user's rights in one program: seven flags and whether a rights row was found.
struct TUserRights {
    bool Add = false;
    bool Edit = false;
    bool Delete = false;
    bool Browse = false;
    bool Print = false;
    bool Verify = false;
    bool Currency = false;
    bool Found = false;
    bool operator==(const TUserRights &) const = default;
};

// The rights row of a user in one program of SYS_RIGHT_TABLE; false (and no
// rights) when there is none. Errors pass on.
bool ReadUserRightsRow(const QString &db, long long composeId, long long programId, const QString &userId,
                       TUserRights &rights);

enum TRightKind { rkAdd, rkEdit, rkDelete, rkBrowse, rkPrint, rkVerify, rkCurrency };
// Column of SYS_RIGHT_TABLE of a right (the delete column is spelled as in the schema).
QString RightColumnName(TRightKind kind);

enum TMoveOption { moEnter = 0x1, moUpDn = 0x2 };
using TMoveOptions = int; // set of TMoveOption

// The main window the child windows report to and are centred over.
void SetMainWindow(QWidget *mainWindow);
QWidget *MainWindow();

// The three reports of the child windows (in place of registered window messages):
// the main window connects to these once.
class TKQChildNotifier : public QObject {
    Q_OBJECT
public:
    static TKQChildNotifier &instance();

signals:
    void childShown(QWidget *form);
    void childHidden(QWidget *form);
    void childClosed(QWidget *form);
};

class TKQChild : public QObject {
    Q_OBJECT
public:
    // At most one per form: a second one throws std::logic_error "TKQChild控件只能有一个".
    explicit TKQChild(QWidget *owner);
    ~TKQChild() override;

    // Settings.
    bool EnterMove = true;
    TMoveOptions Options = moEnter | moUpDn;
    bool EditNoBeep = true;    // the Enter that moved the focus goes no further
    bool NotTopShow = false;
    bool MainMenuChange = false;
    QString DataBaseName;
    QColor Color;
    QColor EditColor;
    QColor ColorOnFocus;
    QColor LabelColor;
    QString Language = QStringLiteral("GB");
    TSqlType SqlType = urSql_Server;
    // The window-state hook runs (the base forms switch it off when they close).
    bool HookActive = true;
    // Top edge the form goes back to when restored after being minimised (0: where it was).
    int RestoreTop = 0;

    // The form's own handlers, called by the hooks as described at each.
    std::function<void()> OnShow;                  // first showing only
    std::function<void(QKeyEvent *)> OnKeyDown;    // after the navigation; may accept the event
    std::function<void(QKeyEvent *)> OnKeyPress;
    std::function<void(bool &canClose)> OnCloseQuery;
    std::function<void()> OnDestroy;

    QWidget *form() const { return m_form; }

    // Hooks the form: key preview, close guard, first show, minimise reports; then ApplySettings.
    void Init();
    void ApplySettings();

    // Rights of the user in the program of the group (all False when none is stored).
    void GetUserRights(const QString &composeName, const QString &programName, TUserRights &rights,
                       const QString &userId);
    // Single rights for the user administration ("否" when none is stored).
    void GetRightValue(const QString &userId, const QString &composeId, const QString &programId, TRightKind kind,
                       QString &value);
    void SetRightValue(const QString &userId, const QString &composeId, const QString &programId, TRightKind kind,
                       const QString &value);

    // Places the form centred over the main window and shows it modeless; Mode 1
    // (or NotTopShow) does not keep it on top. Returns the form.
    QWidget *ShowChildForm(int mode);
    // The form was shown as a modeless work window (by ShowChildForm), not as a dialog.
    bool shownAsChild() const { return m_shownAsChild; }
    // Where ShowChildForm puts a form of that size over a main window of that size.
    static QPoint ChildFormPosition(const QSize &mainSize, int mainClientWidth, const QSize &formSize);

    // The form is known to the main window (reports go out); cleared once the close was reported.
    bool handleKnown() const { return m_handleKnown; }
    void forgetHandle() { m_handleKnown = false; }
    bool firstShowDone() const { return m_shown; }
    bool minimized() const { return m_minimized; }

    // The form is going: closes its data sets and saves its grids' layouts (once).
    // Base forms call it from their destructor; otherwise it runs when the form is destroyed.
    void FormDestroying();

    // Focus moves of the Enter and arrow keys (public for the search dialogs' own keys).
    static bool FocusNextControl(QWidget *form, bool next);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool handleKeyDown(QWidget *receiver, QKeyEvent *e);
    bool closeQuery();
    QString rightsDb() const;

    QPointer<QWidget> m_form;
    bool m_initialised = false;
    bool m_handleKnown = false;
    bool m_shown = false;
    bool m_minimized = false;
    bool m_destroyed = false;
    int m_mode = 0;
    bool m_shownAsChild = false;
    // Key preview: the key event seen last and the widget it was seen on, so that a
    // key propagating to the parents is handled once.
    const QEvent *m_lastKey = nullptr;
    QPointer<QObject> m_lastKeyWatched;
};

// The helper of a form, or nullptr.
TKQChild *FindKQChild(const QWidget *form);

} // namespace velmora

// Rights travel as a property to windows opened by kind name.
Q_DECLARE_METATYPE(velmora::TUserRights)
