#include "KQBaseFormUnit.h"

#include "KQDataSourceUnit.h"
#include "KQFun.h"
#include "SqlQuery.h"

#include <QAbstractButton>
#include <QMenuBar>
#include <QToolBar>
#include <QCloseEvent>
#include <QKeyEvent>

namespace velmora {

TKQBaseForm::TKQBaseForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QString::fromLatin1(metaObject()->className()).mid(1));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    QFont f = font();
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei")});
    f.setPointSize(9);
    setFont(f);

    KQChild = new TKQChild(this);
    KQSetForm = new TKQSetForm(this);
    const Globals &g = G();
    KQSetForm->DataBaseName = QString::fromLatin1(kMainDatabaseName);
    KQChild->DataBaseName = QString::fromLatin1(kMainDatabaseName);
    KQChild->Language = g.LanguageCode;
    KQChild->Color = g.BrowseColor;
    KQChild->LabelColor = g.LabelColor;
    KQChild->EditColor = g.EditColor;
    KQChild->ColorOnFocus = g.FocusColor;
    KQChild->SqlType = g.CurrentSqlType;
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
    Closing = true;
}

void TKQBaseForm::InitQueryInfo(SqlQuery *query)
{
    if (!query)
        return;
    query->setDatabaseName(QString::fromLatin1(kMainDatabaseName));
    query->setProperty("SqlType", int(G().CurrentSqlType));
}

void TKQBaseForm::InitDataSourceInfo(TKQDataSource *ds)
{
    if (!ds)
        return;
    ds->HookStateChange();
    ds->RightAdd = Rights.Add;
    ds->RightEdit = Rights.Add;
    ds->RightDelete = Rights.Add;
    ds->RightPrint = Rights.Print;
    ds->RightCheck = Rights.Verify;
    ds->UpdateButtonRights();
    const Globals &g = G();
    ds->EditColor = g.EditColor;
    ds->BrowseColor = g.BrowseColor;
    ds->ColorOnFocus = g.FocusColor;
}

void TKQBaseForm::setClickHandler(QAbstractButton *button, ClickHandler handler)
{
    if (!button)
        return;
    const bool had = m_handlers.contains(button);
    m_handlers.insert(button, std::move(handler));
    if (!had)
        connect(button, &QAbstractButton::clicked, this, [this, button] {
            auto it = m_handlers.constFind(button);
            if (it != m_handlers.constEnd() && *it)
                (*it)(button);
        });
}

bool TKQBaseForm::hasClickHandler(QAbstractButton *button) const
{
    auto it = m_handlers.constFind(button);
    return it != m_handlers.constEnd() && bool(*it);
}

bool TKQBaseForm::clickByKey(QAbstractButton *button)
{
    if (!button || !button->isEnabled() || button->isHidden() || !hasClickHandler(button))
        return false;
    m_handlers.value(button)(this);
    return true;
}

void TKQBaseForm::CloseWithResult(int result)
{
    m_pendingResult = result;
    close();
}

void TKQBaseForm::reject()
{
    if (m_inClose) {
        QDialog::done(m_pendingResult);
        return;
    }
    m_pendingResult = QDialog::Rejected;
    close(); // Esc goes through the close guard as the close box does
}

void TKQBaseForm::closeEvent(QCloseEvent *e)
{
    TCloseAction action = caHide;
    FormClose(action);
    if (action == caNone) {
        e->ignore();
        return;
    }
    if (action == caFree)
        setAttribute(Qt::WA_DeleteOnClose, true);
    m_inClose = true;
    QDialog::closeEvent(e); // hides through reject() with the pending result
    m_inClose = false;
    m_pendingResult = QDialog::Rejected;
}

} // namespace velmora
