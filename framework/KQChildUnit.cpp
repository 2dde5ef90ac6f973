/*
 * Gives a form the behaviour its windows share: colours and fonts for its controls, focus moves
 * with Enter and the arrow keys, a check before closing, placement over the main window, and
 * access to the user rights table. A TKQChild is a direct child of its form, and Init must run
 * before its event handling works, since that installs the filters leading to eventFilter. From
 * there keys go to handleKeyDown and a close request to closeQuery, with the form's own callbacks
 * run along the way. m_handleKnown, set by Init and cleared by an accepted close, decides whether
 * the shared notifier hears about the window.
 */
#include "KQChildUnit.h"
#include "HelpFormUnit.h"

#include "DBControls.h"
#include "Dataset.h"
#include "FindFormDialogUnit.h"
#include "KQDataSourceUnit.h"
#include "KQEditUnit.h"
#include "KQQueryUnit.h"
#include "KQFun.h"
#include "KQNDBGridUnit.h"
#include "KQDBGridUnit.h"
#include "SqlQuery.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <QLayout>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QRadioButton>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTextEdit>
#include <QTreeView>
#include <QWindowStateChangeEvent>
#include <cmath>
#include <stdexcept>

namespace velmora {

namespace {

// Turns null by itself when the main window is destroyed, so users of MainWindow() must test the
// result.
QPointer<QWidget> g_mainWindow;

int tagOf(const QObject *o) { return controlTag(o); }

// "GB": 宋体 9 pt; anything else the traditional-Chinese font at 10 pt.
QFont languageFont(const QString &language, const QFont &base, bool keepSize)
{
    // Starting from the base font keeps its weight and style. With keepSize the point size stays
    // as well and only the families change.
    QFont f = base;
    if (language == QLatin1String("GB")) {
        f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei")});
        if (!keepSize)
            f.setPointSize(9);
    } else {
        f.setFamilies({QStringLiteral("新細明體"), QStringLiteral("PMingLiU"), QStringLiteral("WenQuanYi Micro Hei")});
        if (!keepSize)
            f.setPointSize(10);
    }
    return f;
}

// Controls that move their own choice with the arrow keys: item views (grids,
// trees, lists), memos and rich edits, drop-down lists, spin boxes and radio buttons.
bool keepsArrows(const QWidget *w)
{
    return qobject_cast<const QAbstractItemView *>(w) || qobject_cast<const QPlainTextEdit *>(w) ||
           qobject_cast<const QTextEdit *>(w) || qobject_cast<const QComboBox *>(w) ||
           qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QRadioButton *>(w);
}
// An item view on a row: Enter goes to the view (it opens the row).
bool opensRowOnEnter(const QWidget *w)
{
    auto *view = qobject_cast<const QAbstractItemView *>(w);
    // Without a current row this is false, and Enter moves the focus on as in any other control.
    return view && view->currentIndex().isValid();
}
bool isDataMemo(const QWidget *w) { return qobject_cast<const DBMemo *>(w) != nullptr; }
bool isRichEdit(const QWidget *w) { return qobject_cast<const QTextEdit *>(w) != nullptr; }

// Qt rounds half away from zero; the placement rounds halves to the even integer.
int roundHalfEven(double v)
{
    // 2.5 becomes 2 and 3.5 becomes 4.
    const double r = std::nearbyint(v); // default rounding mode: to nearest, ties to even
    return int(r);
}

} // namespace

QString RightColumnName(TRightKind kind)
{
    // Indexed by the integer value of the kind, so the names must keep the order of TRightKind.
    // The result is put into SQL text as a column name, which cannot be a bound parameter.
    static const char *const names[] = {"ADD_RIGHT",   "EDIT_RIGHT",   "DElETE_RIGHT",  "BROWSE_RIGHT",
                                        "PRINT_RIGHT", "VERIFY_RIGHT", "CURRENCY_RIGHT"};
    return QString::fromLatin1(names[int(kind)]);
}

void SetMainWindow(QWidget *mainWindow) { g_mainWindow = mainWindow; }
QWidget *MainWindow() { return g_mainWindow; }

TKQChildNotifier &TKQChildNotifier::instance()
{
    static TKQChildNotifier n;
    return n;
}

TKQChild *FindKQChild(const QWidget *form)
{
    // Only direct children count, so a TKQChild belonging to a form nested in this one is not
    // mistaken for its own.
    return form ? form->findChild<TKQChild *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// The base starts without a parent, and setParent follows the duplicate check. Parented at once,
// this object would be found by FindKQChild itself and the constructor would throw for each form.
TKQChild::TKQChild(QWidget *owner) : QObject(nullptr), m_form(owner)
{
    if (!owner)
        throw std::logic_error("TKQChild needs a form");
    if (FindKQChild(owner))
        throw std::logic_error(QStringLiteral("TKQChild控件只能有一个").toStdString());
    setParent(owner);
    setObjectName(QStringLiteral("KQChild"));
    const Globals &g = G();
    // Copies of the global colours. ApplySettings reads these fields, so a form can set its own
    // values before Init.
    Color = g.BrowseColor;
    EditColor = g.EditColor;
    ColorOnFocus = g.FocusColor;
    LabelColor = g.LabelColor;
    // The signal comes when the widget part of the form is already gone; the flag makes a later
    // FormDestroying do nothing.
    connect(owner, &QObject::destroyed, this, [this] { m_destroyed = true; });
}

TKQChild::~TKQChild()
{
    // The application object may be gone already when a form is destroyed late.
    if (qApp)
        qApp->removeEventFilter(this);
}

void TKQChild::Init()
{
    // Init may be called again: the filters are installed once, but the settings are applied anew
    // and notifications are switched on again after a close.
    m_handleKnown = true;
    if (!m_initialised) {
        m_initialised = true;
        m_form->installEventFilter(this);
        qApp->installEventFilter(this); // key preview: keys of every control of the form
    }
    ApplySettings();
}

void TKQChild::ApplySettings()
{
    if (!m_form)
        return;
    const QFont font = languageFont(Language, m_form->font(), false);
    // Visits the form's whole object tree. The first matching branch handles an object and ends
    // with continue, so the order of the tests decides for a type that fits several. The tag picks
    // variants: 10 keeps the font size, 3 gives an edit the label colour, and 100 has its own
    // meaning per control type.
    for (QObject *o : m_form->findChildren<QObject *>()) {
        const int tag = tagOf(o);
        if (auto *q = qobject_cast<TKQQuery *>(o)) {
            q->SqlType = SqlType;
            q->ColorOnFocus = Color;
            continue;
        }
        if (auto *d = qobject_cast<TFindDialogComponent *>(o)) {
            d->SqlType = SqlType;
            continue;
        }
        if (auto *ds = qobject_cast<TKQDataSource *>(o)) {
            ds->BrowseColor = Color;
            ds->EditColor = EditColor;
            continue;
        }
        if (auto *q = qobject_cast<SqlQuery *>(o)) {
            // A query with a database of its own keeps it; only an empty name is filled in.
            if (q->databaseName().isEmpty() && !DataBaseName.isEmpty())
                q->setDatabaseName(DataBaseName);
            continue;
        }
        auto *w = qobject_cast<QWidget *>(o);
        // The search also descends into dialogs owned by the form. Their widgets belong to another
        // window and are left alone.
        if (!w || w->window() != m_form)
            continue;
        const bool keepSize = tag == 10;
        if (auto *grid = qobject_cast<TKQNDBGrid *>(w)) {
            grid->ColorOnFocus = Color;
            kqedit::setBaseColor(grid, Color);
            grid->setCursor(Qt::PointingHandCursor);
            if (tag != 100) {
                grid->setFont(languageFont(Language, grid->font(), keepSize));
                grid->horizontalHeader()->setFont(languageFont(Language, grid->font(), keepSize));
            }
            continue;
        }
        if (auto *grid = qobject_cast<TKQDBGrid *>(w)) {
            kqedit::setBaseColor(grid, Color);
            grid->setCursor(Qt::PointingHandCursor);
            // Tag 100 makes the grid select whole rows; otherwise single cells are selected and
            // Tab walks through them.
            if (tag == 100) {
                grid->setSelectionBehavior(QAbstractItemView::SelectRows);
            } else {
                grid->setSelectionBehavior(QAbstractItemView::SelectItems);
                grid->setTabKeyNavigation(true);
            }
            grid->setFont(languageFont(Language, grid->font(), keepSize));
            continue;
        }
        if (auto *tree = qobject_cast<QTreeView *>(w)) {
            kqedit::setBaseColor(tree, Color);
            tree->setFont(languageFont(Language, tree->font(), keepSize));
            continue;
        }
        if (auto *label = qobject_cast<QLabel *>(w)) {
            // A label with a tag other than 0 keeps its own font.
            if (tag == 0)
                label->setFont(languageFont(Language, label->font(), keepSize));
            continue;
        }
        if (auto *c = dynamic_cast<KQFocusControl *>(w)) {
            // By default the control looks the same with and without focus. Tag 3 gives a TKQEdit
            // the label colour in both states, and tag 100 switches between EditColor and
            // ColorOnFocus.
            QColor normal = Color, focus = Color;
            if (tag == 3 && qobject_cast<TKQEdit *>(w)) {
                normal = focus = LabelColor;
            } else if (tag == 100) {
                normal = EditColor;
                focus = ColorOnFocus;
            }
            c->setColorOnFocus(focus);
            c->setColor(normal);
            c->setRememberedColor(normal);
            w->setFont(languageFont(Language, w->font(), keepSize));
            continue;
        }
        if (qobject_cast<DBEdit *>(w) || qobject_cast<DBComboBox *>(w)) {
            kqedit::setBaseColor(w, tag == 3 ? LabelColor : Color);
            w->setFont(languageFont(Language, w->font(), keepSize));
            continue;
        }
    }
    Q_UNUSED(font);
}

QString TKQChild::rightsDb() const
{
    return DataBaseName.isEmpty() ? QString::fromLatin1(kMainDatabaseName) : DataBaseName;
}

bool ReadUserRightsRow(const QString &db, long long composeId, long long programId, const QString &userId,
                       TUserRights &rights)
{
    // Cleared first, so that a user without a row ends up with the defaults and Found unset, even
    // if the caller reuses the record.
    rights = TUserRights();
    auto q = OpenSQLQuery(db,
                          QStringLiteral("SELECT ADD_RIGHT, EDIT_RIGHT, DElETE_RIGHT, BROWSE_RIGHT, PRINT_RIGHT, "
                                         "VERIFY_RIGHT, CURRENCY_RIGHT FROM SYS_RIGHT_TABLE "
                                         "WHERE COMPOSE_ID = ? AND PROGRAM_ID = ? AND USE_ID = ?"),
                          {composeId, programId, userId});
    if (!q->next())
        return false;
    // The index follows the column order of the select above. Trimming accepts values padded with
    // blanks; other text or null counts as no.
    auto yes = [&](int i) { return q->value(i).toString().trimmed() == kYes; };
    rights.Add = yes(0);
    rights.Edit = yes(1);
    rights.Delete = yes(2);
    rights.Browse = yes(3);
    rights.Print = yes(4);
    rights.Verify = yes(5);
    rights.Currency = yes(6);
    rights.Found = true;
    return true;
}

void TKQChild::GetUserRights(const QString &composeName, const QString &programName, TUserRights &rights,
                             const QString &userId)
{
    rights = TUserRights();
    const QString db = rightsDb();
    // The compose id comes first because the program name is looked up within it. Text that is not
    // a number turns into 0, and the rights row is then sought with that id.
    const long long composeId =
        GetSQLValueStr(db, QStringLiteral("SELECT COMPOSE_ID FROM SYS_COMPOSE_TABLE WHERE COMPOSE_NAME = ?"),
                       {composeName})
            .toLongLong();
    const long long programId =
        GetSQLValueStr(db,
                       QStringLiteral("SELECT PROGRAM_ID FROM SYS_PROGRAM_TABLE WHERE PROGRAM_NAME = ? AND COMPOSE_ID = ?"),
                       {programName, composeId})
            .toLongLong();
    ReadUserRightsRow(db, composeId, programId, userId, rights);
}

void TKQChild::GetRightValue(const QString &userId, const QString &composeId, const QString &programId,
                             TRightKind kind, QString &value)
{
    // The default answer is no, and an empty result leaves it in place. Other text is handed over
    // as stored, without trimming.
    value = kNo;
    const QString text = GetSQLValueStr(rightsDb(),
                                        QStringLiteral("SELECT %1 FROM SYS_RIGHT_TABLE WHERE USE_ID = ? AND "
                                                       "COMPOSE_ID = ? AND PROGRAM_ID = ?")
                                            .arg(RightColumnName(kind)),
                                        {userId, composeId.toLongLong(), programId.toLongLong()});
    if (!text.isEmpty())
        value = text;
}

void TKQChild::SetRightValue(const QString &userId, const QString &composeId, const QString &programId,
                             TRightKind kind, const QString &value)
{
    const QString db = rightsDb();
    // In the order of the select's placeholders. The update needs the new value before these
    // three, the insert after them, as its column list ends with the right.
    const QVariantList key{userId, composeId.toLongLong(), programId.toLongLong()};
    auto q = OpenSQLQuery(db,
                          QStringLiteral("SELECT USE_ID FROM SYS_RIGHT_TABLE WHERE USE_ID = ? AND COMPOSE_ID = ? "
                                         "AND PROGRAM_ID = ?"),
                          key);
    const bool exists = q->next();
    // Lets go of the select before the same table is written.
    q.reset();
    const QString column = RightColumnName(kind);
    // The insert names only the one right, so the other right columns of a new row get whatever
    // the table gives them by default.
    if (exists)
        runSql(db,
               QStringLiteral("UPDATE SYS_RIGHT_TABLE SET %1 = ? WHERE USE_ID = ? AND COMPOSE_ID = ? AND PROGRAM_ID = ?")
                   .arg(column),
               QVariantList{value} + key);
    else
        runSql(db,
               QStringLiteral("INSERT INTO SYS_RIGHT_TABLE (USE_ID, COMPOSE_ID, PROGRAM_ID, %1) VALUES (?, ?, ?, ?)")
                   .arg(column),
               key + QVariantList{value});
}

QPoint TKQChild::ChildFormPosition(const QSize &mainSize, int mainClientWidth, const QSize &formSize)
{
    // Centres the form, 5 pixels lower and 1 to the left, relative to the main window. In a main
    // window of 1024 by 768, a form of 800 by 600 gets top 84 + 5 = 89 and left 112 - 1 = 111. One
    // of 400 by 300 would get top 239 and is held at 90; one 1100 wide would get left -39 and is
    // put at 2.
    int top = roundHalfEven((mainSize.height() - formSize.height()) / 2.0 + 5);
    if (top > 90)
        top = 90;
    int left = roundHalfEven((mainClientWidth - formSize.width()) / 2.0 - 1);
    if (left < 2)
        left = 2;
    return {left, top};
}

QWidget *TKQChild::ShowChildForm(int mode)
{
    m_mode = mode;
    m_shownAsChild = true;
    if (!m_form->isVisible()) {
        // The size the form will show with.
        m_form->ensurePolished();
        if (QLayout *l = m_form->layout())
            l->activate();
    }
    QWidget *main = MainWindow();
    // A window not shown yet has no frame: its own size stands for it.
    const QSize formSize = m_form->isVisible() ? m_form->frameGeometry().size() : m_form->size();
    QPoint pos;
    if (main) {
        pos = ChildFormPosition(main->frameGeometry().size(), main->width(), formSize);
        // Turns the relative position into screen coordinates, which the status line limit below
        // also uses.
        pos += main->geometry().topLeft();
        // The main window's status line (product line and date) stays visible: a window that would
        // reach into it moves up, no higher than the main window's top.
        if (auto *status = main->findChild<QStatusBar *>(QString(), Qt::FindDirectChildrenOnly); status && status->isVisible()) {
            const int limit = status->mapToGlobal(QPoint(0, 0)).y();
            // A window not shown yet gets a frame like the main window's.
            const int height = m_form->isVisible() ? formSize.height()
                                                   : formSize.height() + main->frameGeometry().height() - main->height();
            // With the status line at 700, a window 640 high at 100 would end at 740, so it moves
            // up to 60, or to the main window's top if that is lower on the screen.
            if (pos.y() + height > limit)
                pos.setY(qMax(main->geometry().top(), limit - height));
        }
    } else {
        pos = ChildFormPosition(QSize(0, 0), 0, formSize);
    }
    // Goes out before the window is shown, and also when a visible window is merely moved back
    // into place.
    if (m_handleKnown)
        emit TKQChildNotifier::instance().childShown(m_form);
    if (!m_form->isVisible()) {
        // Must come before show(), because changing a window flag hides a visible widget. Mode 1
        // and NotTopShow leave the window in the normal stacking order.
        if (mode != 1 && !NotTopShow)
            m_form->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        // A form with tag 10 ignores the computed position and starts 4 pixels above and to the
        // left of the main window's corner.
        if (tagOf(m_form) == 10)
            m_form->move(main ? main->geometry().topLeft() + QPoint(-4, -4) : QPoint(-4, -4));
        else
            m_form->move(pos);
        m_form->show();
    } else if (tagOf(m_form) == 10) {
        m_form->move(main ? main->geometry().topLeft() + QPoint(-4, -4) : QPoint(-4, -4));
    } else {
        m_form->move(pos);
    }
    return m_form;
}

void TKQChild::FormDestroying()
{
    // Runs once and needs the form still whole, since it searches its children for data sets and
    // grids.
    if (m_destroyed || !m_form)
        return;
    m_destroyed = true;
    for (Dataset *ds : m_form->findChildren<Dataset *>()) {
        try {
            ds->close();
        } catch (const std::exception &) {
            // a data set that cannot close cleanly goes with the form anyway
        }
    }
    for (TKQNDBGrid *grid : m_form->findChildren<TKQNDBGrid *>()) {
        // Each grid has its own try, so a layout that cannot be saved does not keep the others
        // from being saved.
        try {
            grid->SaveLayout();
        } catch (const std::exception &) {
        }
    }
    if (OnDestroy)
        OnDestroy();
}

bool TKQChild::closeQuery()
{
    for (Dataset *ds : m_form->findChildren<Dataset *>()) {
        // Data sets with a tag other than 0 may be left in edit mode. The first one with tag 0
        // that is still editing keeps the window open, and OnCloseQuery is not asked.
        if (tagOf(ds) == 0 && ds->isEditing()) {
            ShowPromptMsg(QStringLiteral("必须先保存或取消新增的数据或修改后的数据"));
            return false;
        }
    }
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(canClose);
    if (canClose && m_handleKnown) {
        m_handleKnown = false; // the close goes out once
        emit TKQChildNotifier::instance().childClosed(m_form);
    }
    return canClose;
}

bool TKQChild::FocusNextControl(QWidget *form, bool next)
{
    // The walk starts at the focused control, or at the form if none has the focus, and reports
    // false when it comes back there without finding a target.
    QWidget *cur = form->focusWidget();
    if (!cur)
        cur = form;
    QWidget *w = cur;
    // The bound ends the walk should the chain never lead back to the starting widget.
    for (int guard = 0; guard < 10000; ++guard) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == cur)
            return false;
        // A widget with a focus proxy passes the focus to another one, which gets its own turn in
        // the chain.
        if (w->window() != form || w->focusProxy())
            continue;
        // TabFocus is tested as a bit: StrongFocus contains it and passes, ClickFocus and NoFocus
        // do not.
        if ((w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus)
            continue;
        // Visibility is judged relative to the form, so this also works before the form is on
        // screen, yet skips controls on hidden pages.
        if (!w->isEnabled() || !w->isVisibleTo(form))
            continue;
        w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return false;
}

bool TKQChild::handleKeyDown(QWidget *receiver, QKeyEvent *e)
{
    // F1 in any window of the kit: the help about that window.
    if (e->key() == Qt::Key_F1 && e->modifiers() == Qt::NoModifier) {
        ShowWindowHelp(m_form);
        e->accept();
        return true;
    }
    // Set when the key must not reach the control. The caller in eventFilter then stops the event.
    bool eat = false;
    if (EnterMove && Options != 0) {
        QWidget *focused = m_form->focusWidget();
        if (!focused)
            focused = receiver;
        const int key = e->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // The keypad modifier is ignored so that keypad Enter and arrows work too; with Shift,
        // Ctrl or Alt the key is left to the control.
        const bool plainKey = (e->modifiers() & ~(Qt::KeypadModifier)) == Qt::NoModifier;
        if (plainKey && key == Qt::Key_Up && (Options & moUpDn)) {
            if (!keepsArrows(focused)) {
                FocusNextControl(m_form, false);
                eat = true;
            }
        } else if (plainKey && ((key == Qt::Key_Down && (Options & moUpDn)) || (enter && (Options & moEnter)))) {
            if (key == Qt::Key_Down && keepsArrows(focused)) {
                // the control moves its own cursor or choice
            } else if (enter && opensRowOnEnter(focused)) {
                // the view opens its row
            } else {
                // OnSelect may set this to hold the focus where it is, for example when Enter has
                // only picked a value.
                bool keep = false;
                if (enter) {
                    if (auto *c = dynamic_cast<KQFocusControl *>(focused); c && c->OnSelect)
                        c->OnSelect(keep);
                }
                // A held focus still uses up the key. Data memos and rich edits get neither a move
                // nor an eaten key, so Enter can start a new line there.
                if (keep) {
                    eat = true;
                } else if (!isDataMemo(focused) && !isRichEdit(focused)) {
                    FocusNextControl(m_form, true);
                    eat = true;
                }
            }
        }
        if (eat && enter && !EditNoBeep)
            eat = false; // the Enter goes on to the control as well
    }
    if (OnKeyDown) {
        const bool accepted = e->isAccepted();
        // Key events arrive accepted, so the flag is cleared first; if it is set afterwards, the
        // form has taken the key.
        e->setAccepted(false);
        OnKeyDown(e);
        if (e->isAccepted())
            eat = true;
        else
            e->setAccepted(accepted); // a key the form left goes on as it came: a Tab the control took stops there
    }
    return eat;
}

bool TKQChild::eventFilter(QObject *watched, QEvent *event)
{
    // Installed on both the form and the application, so this sees the form's own events twice and
    // key events of other windows as well. Returning true stops the event.
    if (!m_form)
        return false;
    const QEvent::Type type = event->type();
    if (watched == m_form) {
        switch (type) {
        case QEvent::WindowActivate:
            // The help topic follows the window the user works in.
            SetWindowHelpContext(m_form);
            break;
        case QEvent::Show:
            // Limits OnShow to the first show, both for the second pass through the filters and
            // when the form is hidden and shown again.
            if (!m_shown) {
                m_shown = true;
                if (OnShow) {
                    // Exceptions are caught here because they must not travel through Qt's event
                    // dispatch.
                    try {
                        OnShow();
                    } catch (...) {
                        reportControlError(m_form, std::current_exception());
                    }
                }
            }
            break;
        case QEvent::Close: {
            // Starts as false, so an exception in closeQuery keeps the window open.
            bool canClose = false;
            try {
                canClose = closeQuery();
            } catch (...) {
                reportControlError(m_form, std::current_exception());
            }
            if (!canClose) {
                event->ignore();
                return true;
            }
            break;
        }
        case QEvent::WindowStateChange: {
            if (!HookActive)
                break;
            const bool minimizedNow = m_form->isMinimized();
            // The flag restricts the work to the change into the minimised state, as further state
            // events may come while the window stays minimised.
            if (minimizedNow && !m_minimized) {
                m_minimized = true;
                if (MainMenuChange && MainWindow()) {
                    for (QWidget *bar : MainWindow()->findChildren<QWidget *>()) {
                        if (bar->inherits("QToolBar") || bar->objectName() == QLatin1String("MainPanel"))
                            bar->setVisible(true);
                    }
                }
                if (m_handleKnown)
                    emit TKQChildNotifier::instance().childHidden(m_form);
            } else if (!minimizedNow) {
                // Restored from the minimised state, or maximised.
                auto *sc = static_cast<QWindowStateChangeEvent *>(event);
                // Compares with the old state, so only the step into maximised counts and not
                // other changes of a maximised window.
                const bool maximised = (m_form->windowState() & Qt::WindowMaximized) &&
                                       !(sc->oldState() & Qt::WindowMaximized);
                // Puts back the top edge only, on the way from minimised to normal size; a
                // maximised window is not moved.
                if (m_minimized && RestoreTop > 0 && !(m_form->windowState() & Qt::WindowMaximized))
                    m_form->move(m_form->x(), RestoreTop);
                if (m_minimized || maximised) {
                    m_minimized = false;
                    if (m_handleKnown)
                        emit TKQChildNotifier::instance().childShown(m_form);
                }
            }
            break;
        }
        default:
            break;
        }
    }
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        auto *w = qobject_cast<QWidget *>(watched);
        // The application filter also reports keys sent to other windows and to objects that are
        // not widgets; neither concern this form.
        if (!w || w->window() != m_form || !w->isVisible())
            return false;
        if (type == QEvent::KeyRelease) {
            // The memory of a finished event can be reused for the next key. Forgetting the
            // pointer keeps that key from being taken for the old one.
            m_lastKey = nullptr;
            return false;
        }
        // A key the control ignored goes on to its parents: handle it once.
        if (event == m_lastKey && m_lastKeyWatched && w->isAncestorOf(qobject_cast<QWidget *>(m_lastKeyWatched.data())))
            return false;
        // Stored before handling, so that the same event is recognised when it climbs from this
        // control to its parents.
        m_lastKey = event;
        m_lastKeyWatched = watched;
        auto *ke = static_cast<QKeyEvent *>(event);
        try {
            if (handleKeyDown(w, ke))
                return true;
            // Reached only if handleKeyDown let the key through, and skipped for keys without text
            // such as the arrows.
            if (OnKeyPress && !ke->text().isEmpty())
                OnKeyPress(ke);
        } catch (...) {
            reportControlError(w, std::current_exception());
            return true;
        }
    }
    return false;
}

} // namespace velmora
