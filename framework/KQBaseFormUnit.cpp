#include "KQBaseFormUnit.h"
#include "HelpFormUnit.h"

#include "KQDataSourceUnit.h"
#include "DBControls.h"
#include "DbError.h"
#include "DialogPlacement.h"
#include "KQFun.h"
#include "KQQueryUnit.h"
#include "ProgramChild.h"
#include "SqlQuery.h"

#include <QAbstractButton>
#include <QMenuBar>
#include <QToolBar>
#include <QCloseEvent>
#include <QKeyEvent>

namespace velmora {

TKQForm::TKQForm(QWidget *owner) : QDialog(owner) {}

void TKQForm::showEvent(QShowEvent *e)
{
    if (objectName().isEmpty()) {
        QString name = QString::fromLatin1(metaObject()->className());
        name = name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
        if (name.startsWith(QLatin1Char('T')))
            name.remove(0, 1);
        setObjectName(name);
    }
    QDialog::showEvent(e);
    OrderTabChainByPosition(this); // at the first showing, the window laid out
}

void TKQForm::setClickHandler(QAbstractButton *button, ClickHandler handler)
{
    if (!button)
        return;
    const bool had = m_handlers.contains(button);
    m_handlers.insert(button, std::move(handler));
    if (!had)
        connect(button, &QAbstractButton::clicked, this, [this, button] {
            auto it = m_handlers.constFind(button);
            if (it == m_handlers.constEnd() || !*it)
                return;
            const ClickHandler handler = *it;
            runHandler(handler, button);
        });
}

void TKQForm::runHandler(const ClickHandler &handler, QObject *sender)
{
    QPointer<TKQForm> self(this);
    ++m_handlerDepth;
    try {
        handler(sender);
    } catch (const AbortError &) {
        // the silent stop of a refused operation
    } catch (...) {
        // nothing passes the event loop: the program's handler (the error map) shows it
        reportControlError(this, std::current_exception());
    }
    if (!self)
        return;
    if (--m_handlerDepth == 0 && m_followPending)
        runFollowState();
}

void TKQForm::requestFollowState()
{
    m_followPending = true;
    if (m_handlerDepth > 0 || m_followQueued)
        return;
    m_followQueued = true;
    QMetaObject::invokeMethod(this, [this] {
        m_followQueued = false;
        if (m_handlerDepth == 0 && m_followPending)
            runFollowState();
    }, Qt::QueuedConnection);
}

void TKQForm::runFollowState()
{
    m_followPending = false;
    ++m_handlerDepth; // requests made while following are part of this run
    try {
        FollowState();
    } catch (const AbortError &) {
    } catch (...) {
        reportControlError(this, std::current_exception());
    }
    --m_handlerDepth;
    m_followPending = false;
}

bool TKQForm::pressFunctionKey(QKeyEvent *e)
{
    QAbstractButton *b = KQFunctionKeyButton(StandardButtons, e->key());
    if (!b)
        return false;
    e->accept(); // the function keys go no further
    clickByKey(b);
    return true;
}

bool TKQForm::hasClickHandler(QAbstractButton *button) const
{
    auto it = m_handlers.constFind(button);
    return it != m_handlers.constEnd() && bool(*it);
}

bool TKQForm::clickByKey(QAbstractButton *button)
{
    if (!button || !button->isEnabled() || button->isHidden() || !hasClickHandler(button))
        return false;
    runHandler(m_handlers.value(button), this);
    return true;
}

void TKQForm::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        // In a dialog Esc is its cancel: the close button when it has one (pressed only while
        // enabled and shown), else the close box. A close button disabled for an edit in progress
        // leaves Esc to the close box, whose guard tells what to do first; a hidden one means the
        // dialog is not closed by the user. A work window stays open unless Esc closes it.
        const TKQChild *child = FindKQChild(this);
        if (child && child->shownAsChild() && !EscCloses) {
            e->ignore();
            return;
        }
        e->accept();
        QAbstractButton *close = StandardButtons.Close;
        if (!close || (!close->isHidden() && !clickByKey(close)))
            reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TKQForm::CloseWithResult(int result)
{
    m_pendingResult = result;
    close();
}

void TKQForm::reject()
{
    m_pendingResult = QDialog::Rejected;
    close(); // Esc goes through the close guard as the close box does
}

void TKQForm::closeEvent(QCloseEvent *e)
{
    TCloseAction action = caHide;
    FormClose(action);
    if (action == caNone) {
        e->ignore();
        return;
    }
    if (action == caFree)
        setAttribute(Qt::WA_DeleteOnClose, true);
    // Hides with the pending result. Not through QDialog's close handling, which calls the
    // virtual reject(): a form whose reject() is its OK would close itself again from there,
    // find the close already running and stay open.
    const int result = m_pendingResult;
    m_pendingResult = QDialog::Rejected;
    if (isVisible())
        QDialog::done(result);
    else
        setResult(result);
    e->accept();
}


TKQBaseForm::TKQBaseForm(QWidget *owner) : TKQForm(owner)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    QFont f = font();
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei")});
    f.setPointSize(9);
    setFont(f);

    KQChild = MakeProgramChild(this);
    KQSetForm = new TKQSetForm(this);
    const Globals &g = G();
    KQSetForm->DataBaseName = QString::fromLatin1(kMainDatabaseName);
    KQChild->OnShow = [this] { FormShow(); };
    KQChild->OnKeyDown = [this](QKeyEvent *e) { FormKeyDown(e); };
    KQChild->OnCloseQuery = [this](bool &canClose) { FormCloseQuery(canClose); };
    KQChild->Init();
    KQSetForm->ApplyIme(g.ImeName);
    KQSetForm->ScreenWidth = g.ScreenWidthSetting;
    HookActive = true;
    if (DbRegistry::isOpen(QString::fromLatin1(kMainDatabaseName)))
        ReadServerDateTime();
    Closing = false;
    TagMode = false;
}

TKQBaseForm::~TKQBaseForm()
{
    // FormDestroy: with Closing set by the close the locks are released again.
    if (m_locked) {
        SetMenuToolsEnabledA(MainToolBar, MainMenu, Closing, lockCounter(0), lockCounter(1), TagMode);
        SetMenuToolsEnabledB(MainToolBar2, MainMenu2, Closing, lockCounter(2), lockCounter(3), TagMode);
    }
    KQChild->FormDestroying();
}

void TKQBaseForm::lockMenus()
{
    m_locked = true;
    SetMenuToolsEnabledA(MainToolBar, MainMenu, Closing, lockCounter(0), lockCounter(1), TagMode);
    SetMenuToolsEnabledB(MainToolBar2, MainMenu2, Closing, lockCounter(2), lockCounter(3), TagMode);
}

void TKQBaseForm::FormShow()
{
    lockMenus();
    if (!FontSet) {
        QFont f = font();
        f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei")});
        f.setPointSize(9);
        setFont(f);
        FontSet = true;
    }
}

void TKQBaseForm::FormClose(TCloseAction &action)
{
    action = caFree;
    HookActive = false;
    KQChild->HookActive = false;
    Closing = true;
}

void KQInitQueryInfo(SqlQuery *query, bool withToday, bool setDatabase)
{
    if (!query)
        return;
    const Globals &g = G();
    if (setDatabase)
        query->setDatabaseName(QString::fromLatin1(kMainDatabaseName));
    if (auto *q = qobject_cast<TKQQuery *>(query)) {
        q->YearMonth = g.ServerDate.mid(0, 4) + g.ServerDate.mid(5, 2);
        if (withToday)
            q->Today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        q->ColorOnFocus = g.FocusColor;
        q->SqlType = g.CurrentSqlType;
    }
}

void KQInitDataSourceInfo(TKQDataSource *ds, const TUserRights &rights)
{
    if (!ds)
        return;
    ds->HookStateChange();
    ds->RightAdd = rights.Add;
    ds->RightEdit = rights.Add;
    ds->RightDelete = rights.Add;
    ds->RightPrint = rights.Print;
    ds->RightCheck = rights.Verify;
    ds->UpdateButtonRights();
    const Globals &g = G();
    ds->EditColor = g.EditColor;
    ds->BrowseColor = g.BrowseColor;
    ds->ColorOnFocus = g.FocusColor;
}

void TKQBaseForm::InitQueryInfo(SqlQuery *query) { KQInitQueryInfo(query); }

void TKQBaseForm::InitDataSourceInfo(TKQDataSource *ds) { KQInitDataSourceInfo(ds, Rights); }

} // namespace velmora
