#pragma once
// The base of every work window: the helper (rights, keys, close guard, child
// window), the input-method settings, the date format and colours of the running
// program, the main-window locks held while the window is open, and free on close.
//
// Descendants: the constructor plays the creation handler (the base's work is
// done first); FormShow() runs at the first showing only and calls the base
// first; FormClose() decides what closing does; the destructor plays FormDestroy.
#include "KQChildUnit.h"
#include "FunctionKeys.h"
#include "KQSetFormUnit.h"
#include "WindowRequests.h"

#include <QDialog>
#include <QHash>
#include <QMenuBar>
#include <QToolBar>
#include <QPointer>
#include <functional>

class QAbstractButton;
class QMenuBar;
class QToolBar;

namespace velmora {

class SqlQuery;
class TKQDataSource;

enum TCloseAction { caNone, caHide, caFree, caMinimize };

// The values of the running program for a query: id prefix 'YYYYMM' of the server
// date, today 'YYYYMMDD' (withToday), focus colour, dialect and (setDatabase) the
// main database.
void KQInitQueryInfo(SqlQuery *query, bool withToday = true, bool setDatabase = true);
// Hooks the data source, gives it the rights (add, edit and delete by Add, print
// by Print, check by Verify) and the colours of the running program.
void KQInitDataSourceInfo(TKQDataSource *ds, const TUserRights &rights);

// What every form of the kit shares: click handlers that function keys call with
// the form as sender, closing with a modal result through the close guard, and
// the close action (free, hide, none) chosen by FormClose.
class TKQForm : public QDialog {
    Q_OBJECT
public:
    explicit TKQForm(QWidget *owner = nullptr);

    // Closes the form with a modal result (the close guard may refuse).
    void CloseWithResult(int result);
    // Esc closes a work window too (a dialog's Esc is always its cancel: its close button or close box).
    bool EscCloses = false;

    // Click handlers of the form's buttons: the button's click calls it with the
    // button as sender, a function key with the form as sender. A handler that
    // stops silently (AbortError) ends there.
    using ClickHandler = std::function<void(QObject *sender)>;
    void setClickHandler(QAbstractButton *button, ClickHandler handler);
    bool hasClickHandler(QAbstractButton *button) const;
    // Runs the button's handler with the form as sender when the button is enabled,
    // not hidden and has a handler; true when it ran.
    bool clickByKey(QAbstractButton *button);

    // The buttons the function keys press (see FunctionKeys.h); each base fills it.
    FunctionKeyButtons StandardButtons;
    // Presses the button of a function key; true (and the key accepted) when the form has one.
    bool pressFunctionKey(QKeyEvent *e);

    // Asks for FollowState(): at the end of the running handler, or at once from
    // the event loop when no handler runs. Several requests give one call.
    void requestFollowState();

public slots:
    void reject() override;

protected:
    // The form follows its data's state (trees, selections): run after every handler
    // that changed the state, so that no handler refreshes the screen itself.
    virtual void FollowState() {}
    // Default: hide (the opener frees the form).
    virtual void FormClose(TCloseAction &action) { action = caHide; }
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    // A form without an object name takes its class name without the leading T.
    void showEvent(QShowEvent *e) override;

private:
    // Runs a handler: an error ends here, in the control error handler (the
    // program's error map); the silent stop ends quietly.
    void runHandler(const ClickHandler &handler, QObject *sender);
    void runFollowState();
    QHash<QAbstractButton *, ClickHandler> m_handlers;
    int m_handlerDepth = 0;
    bool m_followPending = false;
    bool m_followQueued = false;
    int m_pendingResult = QDialog::Rejected;
};

class TKQBaseForm : public TKQForm, public TakesRequest<ChildWindowRequest> {
    Q_OBJECT
    // Kept for windows that are still handed these by name; the main window hands a ChildWindowRequest.
    Q_PROPERTY(QObject *MainToolBar READ mainToolBarObject WRITE setMainToolBarObject)
    Q_PROPERTY(QObject *MainMenu READ mainMenuObject WRITE setMainMenuObject)
    Q_PROPERTY(bool NotTopShow READ notTopShow WRITE setNotTopShow)
    // Rights handed over by an opener that knows the window only by its kind name.
    Q_PROPERTY(velmora::TUserRights Rights MEMBER Rights)
public:
    explicit TKQBaseForm(QWidget *owner = nullptr);
    ~TKQBaseForm() override;

    QString ComposeName;
    QString ProgramName;
    bool HookActive = false;
    bool FontSet = false;
    bool Confirmed = false;
    TUserRights Rights;
    QPointer<QToolBar> MainToolBar;
    QPointer<QToolBar> MainToolBar2;
    QPointer<QMenuBar> MainMenu;
    QPointer<QMenuBar> MainMenu2;
    bool Closing = false;
    bool TagMode = false;

    TKQChild *KQChild = nullptr;
    TKQSetForm *KQSetForm = nullptr;

    QObject *mainToolBarObject() const { return MainToolBar; }
    void setMainToolBarObject(QObject *o) { MainToolBar = qobject_cast<QToolBar *>(o); }
    QObject *mainMenuObject() const { return MainMenu; }
    void setMainMenuObject(QObject *o) { MainMenu = qobject_cast<QMenuBar *>(o); }
    bool notTopShow() const { return KQChild->NotTopShow; }
    void setNotTopShow(bool on) { KQChild->NotTopShow = on; }
    void takeRequest(const ChildWindowRequest &r) override
    {
        setNotTopShow(r.NotTopShow);
        if (r.MainToolBar)
            setMainToolBarObject(r.MainToolBar);
        if (r.MainMenu)
            setMainMenuObject(r.MainMenu);
    }

    // The values of the running program for a query (id prefix, user, date, dialect, database).
    virtual void InitQueryInfo(SqlQuery *query);
    // Hooks the data source and gives it the rights and colours.
    void InitDataSourceInfo(TKQDataSource *ds);

    // The locks of the main window's items held by open windows.
    static int &lockCounter(int i) { return G().MenuLockCounters[i]; }

protected:
    virtual void FormShow();
    void FormClose(TCloseAction &action) override;
    virtual void FormKeyDown(QKeyEvent *e) { Q_UNUSED(e); }
    virtual void FormCloseQuery(bool &canClose) { Q_UNUSED(canClose); }

private:
    void lockMenus();
    bool m_locked = false;
};

} // namespace velmora
