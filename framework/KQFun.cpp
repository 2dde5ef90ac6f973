/*
 * Gives the windows their message boxes, focus handling, ad-hoc SQL, system helpers and menu
 * locks. SQL goes through runSql; ExecSQL turns its DbError into false, while the readers let it
 * pass to the caller. The Fmt forms fill their template first and bind nothing. The menu locks
 * hold no state here: the nesting counters belong to the caller, who must hand in the same ones
 * for the lock and its unlock.
 */
#include "KQFun.h"
#include "Dataset.h"
#include "Field.h"
#include "Prompt.h"
#include "Settings.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QMenu>
#include <QMenuBar>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSysInfo>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

namespace velmora {
namespace {

QString withArgs(const QString &fmt, const QStringList &args)
{
    QString out = fmt;
    // In "%%1" the first percent sign stays and %1 takes the number, so i = 0 looks for "%1" and i
    // = 1 for "%2".
    for (int i = 0; i < args.size(); ++i)
        out.replace(QStringLiteral("%%1").arg(i + 1), args[i]);
    return out;
}

// Brings the active window forward before the prompt opens over it; null when the application has
// no active window.
QWidget *activeOwner()
{
    QWidget *w = QApplication::activeWindow();
    if (w)
        ForceFocus(w);
    return w;
}

// An object without the property gives 0, which is in none of the tag lists used below, so
// untagged items are left alone.
int tagOf(const QObject *o) { return o->property("Tag").toInt(); }

// Reaches only the items directly in each top-level menu, not those of nested submenus. The tool
// bar may be null, the menu bar may not.
void setTagged(QToolBar *toolBar, QMenuBar *mainMenu, bool enable, const QList<int> &menuTags,
               const QList<int> &buttonTags)
{
    for (QAction *top : mainMenu->actions()) {
        QMenu *menu = top->menu();
        if (!menu)
            continue;
        for (QAction *item : menu->actions())
            if (menuTags.contains(tagOf(item)))
                item->setEnabled(enable);
    }
    if (!toolBar)
        return;
    for (QAction *a : toolBar->actions())
        if (buttonTags.contains(tagOf(a)))
            a->setEnabled(enable);
    // Buttons placed on the bar as widgets carry the tag themselves, not on an action, so they are
    // looked up apart.
    for (QToolButton *b : toolBar->findChildren<QToolButton *>())
        if (buttonTags.contains(tagOf(b)))
            b->setEnabled(enable);
}

// Only the outermost lock and its matching unlock touch the items. Two locks take the counter 0,
// 1, 2 and disable at 0; two unlocks take it to 1, then 0, and enable there. Calls must therefore
// pair up. Without a menu bar the counter stays as it is too.
void lockItems(QToolBar *toolBar, QMenuBar *mainMenu, bool enable, int &counter, const QList<int> &menuTags,
               const QList<int> &buttonTags)
{
    if (!mainMenu)
        return;
    if (enable)
        --counter;
    if (counter == 0)
        setTagged(toolBar, mainMenu, enable, menuTags, buttonTags);
    if (!enable)
        ++counter;
}

} // namespace

void ShowPromptMsg(const QString &msg)
{
    PromptService::instance().message(activeOwner(), kPromptCaption, msg, PromptService::Icon::Warning);
}

void ShowErrorMsg(const QString &msg)
{
    PromptService::instance().message(activeOwner(), kErrorCaption, msg, PromptService::Icon::Error);
}

bool AskQuestion(const QString &msg)
{
    return PromptService::instance().question(activeOwner(), kPromptCaption, msg + QStringLiteral(" ?"));
}

// Unlike ShowPromptMsg, a null owner leaves the focus where it is and just puts the message over
// the active window.
void ShowPromptMsgFor(QWidget *owner, const QString &msg)
{
    if (owner)
        ForceFocus(owner);
    PromptService::instance().message(owner ? owner : QApplication::activeWindow(), kPromptCaption, msg,
                                      PromptService::Icon::Warning);
}

void ShowErrorMsgFor(QWidget *owner, const QString &msg)
{
    if (owner)
        ForceFocus(owner);
    PromptService::instance().message(owner ? owner : QApplication::activeWindow(), kErrorCaption, msg,
                                      PromptService::Icon::Error);
}

bool AskQuestionFor(QWidget *owner, const QString &msg)
{
    if (owner)
        ForceFocus(owner);
    return PromptService::instance().question(owner ? owner : QApplication::activeWindow(), kPromptCaption,
                                              msg + QStringLiteral(" ?"));
}

QWidget *ForceFocus(QWidget *w)
{
    // Read before anything is raised, so the caller gets the control that had the focus and can
    // hand it back; may be null.
    QWidget *previous = QApplication::focusWidget();
    if (w) {
        QWidget *win = w->window();
        if (win->isVisible()) {
            win->raise();
            win->activateWindow();
        }
        // A window keeps the control that has its focus (a box over it hands the focus back
        // there); only a window without one, or a control itself, is given the focus.
        QWidget *kept = w->isWindow() ? w->focusWidget() : nullptr;
        if (!kept || kept == w)
            w->setFocus(Qt::OtherFocusReason);
    }
    return previous;
}

// Only DbError becomes false, and its text is lost here; a caller that needs the reason has to use
// a routine that lets the error pass.
bool ExecSQL(const QString &db, const QString &sql, const QVariantList &params)
{
    try {
        runSql(db, sql, params);
        return true;
    } catch (const DbError &) {
        return false;
    }
}

bool ExecSQLFmt(const QString &db, const QString &fmt, const QStringList &args)
{
    return ExecSQL(db, withArgs(fmt, args));
}

std::unique_ptr<QSqlQuery> OpenSQLQuery(const QString &db, const QString &sql, const QVariantList &params)
{
    return std::make_unique<QSqlQuery>(runSql(db, sql, params, false));
}

std::unique_ptr<QSqlQuery> OpenSQLQueryFor(const QString &db, const QString &sql, QWidget *owner,
                                           const QVariantList &params)
{
    try {
        return OpenSQLQuery(db, sql, params);
    } catch (...) {
        // The owner is brought forward first, then the same exception goes on to the caller.
        if (owner)
            ForceFocus(owner);
        throw;
    }
}

QString GetSQLValueStr(const QString &db, const QString &sql, const QVariantList &params)
{
    QSqlQuery q = runSql(db, sql, params);
    if (!q.next())
        return QString();
    // NULL and a missing row both end as a null string, so the caller cannot tell them apart.
    const QVariant v = q.value(0);
    return v.isNull() ? QString() : v.toString();
}

QString GetSQLValueStrFmt(const QString &db, const QString &fmt, const QStringList &args)
{
    return GetSQLValueStr(db, withArgs(fmt, args));
}

Decimal GetSQLValueFloat(const QString &db, const QString &sql, const QVariantList &params)
{
    QSqlQuery q = runSql(db, sql, params);
    if (!q.next())
        return Decimal();
    bool ok = true;
    const Decimal d = Decimal::fromVariant(q.value(0), &ok);
    return ok ? d : Decimal();
}

QVariant GetSQLValues(const QString &db, const QString &sql, const QVariantList &params)
{
    QSqlQuery q = runSql(db, sql, params);
    if (!q.next())
        return QVariant();
    const int n = q.record().count();
    // The shape follows the column count: SELECT A gives the bare value, SELECT A, B a list of
    // two.
    if (n == 1)
        return q.value(0);
    QVariantList row;
    for (int i = 0; i < n; ++i)
        row << q.value(i);
    return row;
}

QVariant GetSQLValuesFmt(const QString &db, const QString &fmt, const QStringList &args)
{
    return GetSQLValues(db, withArgs(fmt, args));
}

QVariant GetSQLValuesTable(const QString &db, const QString &sql, const QVariantList &params)
{
    QSqlQuery q = runSql(db, sql, params);
    QVariantList rows;
    int n = 0;
    while (q.next()) {
        n = q.record().count();
        QVariantList row;
        for (int i = 0; i < n; ++i)
            row << q.value(i);
        // Wrapped in a QVariant because << with a bare list would append its values one by one and
        // lose the row boundaries.
        rows << QVariant(row);
    }
    if (rows.isEmpty())
        return QVariant();
    // Only a single cell is unwrapped. One row of two columns stays a list holding one list, and
    // two rows of one column stay two lists of one value.
    if (rows.size() == 1 && n == 1)
        return rows.first().toList().first();
    return rows;
}

QString GetComputerNameStr() { return QSysInfo::machineHostName().left(15); }

// Waits for the name lookup to finish, then takes the first IPv4 address; a failed lookup or a
// host with IPv6 addresses only gives ''.
QString GetHostIPAddress(const QString &hostName)
{
    if (hostName.trimmed().isEmpty())
        return QString();
    const QHostInfo info = QHostInfo::fromName(hostName);
    for (const QHostAddress &a : info.addresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            return a.toString() + QLatin1Char(' ');
    return QString();
}

QString GetTempDir() { return privateTempFolder(); }

QString GetCurrentDir() { return QDir::currentPath(); }

bool DirectoryExists(const QString &path)
{
    const QFileInfo fi(path);
    return fi.exists() && fi.isDir();
}

// Works on the files directly in the folder, not in subfolders. Names are compared in upper case,
// so "a.db" goes as well, and the one table named below is kept.
void DeleteTempTableFiles(const QString &dir)
{
    const QDir d(dir);
    for (const QFileInfo &fi : d.entryInfoList(QDir::Files)) {
        const QString upper = fi.fileName().toUpper();
        if (upper == QLatin1String("SYS_BACK_TABLE.DB"))
            continue;
        if (upper.endsWith(QLatin1String(".DB")) || upper.endsWith(QLatin1String(".MB")))
            QFile::remove(fi.absoluteFilePath());
    }
}

// Qt stacks override cursors, so nested objects each undo just their own.
WaitCursor::WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

void FillItemsFromField(QComboBox *combo, const Dataset *dataset, const QString &fieldName)
{
    if (!combo || !dataset)
        return;
    const Field *f = dataset->fieldByName(fieldName);
    // The texts are gathered before the combo is cleared, so it keeps its old items until every
    // row has been read. fieldName must be a field of the dataset.
    QStringList items;
    for (int row = 0; row < dataset->recordCount(); ++row)
        items << f->displayTextAt(row);
    combo->clear();
    combo->addItems(items);
}

int IntMax(int a, int b) { return a > b ? a : b; }
int IntMin(int a, int b) { return a < b ? a : b; }

// The mode picks both the tag group and the counter, so the two groups nest independently. Menu
// items tagged 300 belong to both groups; tool buttons tagged 300 only to the first.
void SetMenuToolsEnabledA(QToolBar *toolBar, QMenuBar *mainMenu, bool enable, int &firstCounter,
                          int &secondCounter, bool mode)
{
    if (!mode)
        lockItems(toolBar, mainMenu, enable, firstCounter, {100, 300}, {100, 300});
    else
        lockItems(toolBar, mainMenu, enable, secondCounter, {200, 300}, {200});
}

// The same scheme with tags 10 and 20, but here the tool buttons tagged 300 follow both groups as
// well.
void SetMenuToolsEnabledB(QToolBar *toolBar, QMenuBar *mainMenu, bool enable, int &firstCounter,
                          int &secondCounter, bool mode)
{
    if (!mode)
        lockItems(toolBar, mainMenu, enable, firstCounter, {10, 300}, {10, 300});
    else
        lockItems(toolBar, mainMenu, enable, secondCounter, {20, 300}, {20, 300});
}

} // namespace velmora
