/*
 * Builds two base windows around a query and its data source: a list window with a grid and record
 * buttons, and a plain record view with OK and close. The constructors create the controls first,
 * then the dataset objects that refer to them, then the KQChild helper whose hooks lead back to
 * the form's own handlers. Clicks end in a call on Query or close the window with a result. In the
 * list window, Rights, the query's editing state and the buttons have to agree, which FormShow
 * brings about each time it runs.
 */
#include "KQAppPopFormUnit.h"

#include "DbError.h"
#include "KQBasePopFormUnit.h"
#include "KQDataSourceUnit.h"
#include "KQEditUnit.h"
#include "KQFun.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "KQSetFormUnit.h"
#include "ProgramChild.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Guards the actions that need a current record. A null, closed or empty query throws AbortError,
// which leaves the click handler before the query is touched.
void requireRows(TKQQuery *q)
{
    if (!q || !q->active() || q->isEmpty())
        throw AbortError();
}

QWidget *barPanel(QWidget *form, const char *name)
{
    auto *p = new QWidget(form);
    p->setObjectName(QString::fromLatin1(name));
    // The panel must be able to take the focus, because button_saveClick moves the focus there
    // before saving.
    p->setFocusPolicy(Qt::StrongFocus);
    auto *bar = new QHBoxLayout(p);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addStretch();
    return p;
}

} // namespace

TKQAppPopForm::TKQAppPopForm(QWidget *owner) : TKQForm(owner)
{
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    DBGrid = new TKQNDBGrid(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Panel2 = barPanel(this, "Panel2");
    main->addWidget(Panel3);
    main->addWidget(DBGrid, 1);
    main->addWidget(Panel2);
    button_cancel = KQBarButton(Panel2, "button_cancel", QStringLiteral("取消[F9]"));
    button_save = KQBarButton(Panel2, "button_save", QStringLiteral("保存[F8]"));
    button_edit = KQBarButton(Panel2, "button_edit", QStringLiteral("编辑[F6]"));
    button_delete = KQBarButton(Panel2, "button_delete", QStringLiteral("删除[F7]"));
    button_add = KQBarButton(Panel2, "button_add", QStringLiteral("新增[F5]"));
    button_close = KQBarButton(Panel2, "button_close", QStringLiteral("关闭[F12]"));
    button_find = KQBarButton(Panel2, "button_find", QStringLiteral("查找[F10]"));
    Button_Print = KQBarButton(Panel2, "Button_Print", QStringLiteral("打印[F11]"));
    button_Ok = KQBarButton(Panel2, "button_Ok", QStringLiteral("确定[F3]"));
    // Nothing is being edited at creation, so there is nothing to save or cancel yet.
    button_cancel->setEnabled(false);
    button_save->setEnabled(false);

    // The lines below reach through Query and DS, so the dataset has to be created before them,
    // and the buttons and the grid before it is linked to them.
    CreateFormDataset(this, Query, UpdateSQL1, DS);
    DS->Button_Add = button_add;
    DS->Button_Edit = button_edit;
    DS->Button_Delete = button_delete;
    DS->Button_Find = button_find;
    DS->Button_Save = button_save;
    DS->Button_Cancel = button_cancel;
    DS->Button_Print = Button_Print;
    Query->KQDS = DS;
    Query->DBNGride = DBGrid;
    DBGrid->setDataSource(DS);

    // Creation: the add right is given; the helper from the running program.
    Rights.Add = true;
    KQChild = MakeProgramChild(this);
    KQChild->OnShow = [this] { FormShow(); };
    KQChild->OnKeyDown = [this](QKeyEvent *e) { FormKeyDown(e); };
    KQChild->OnCloseQuery = [this](bool &canClose) { FormCloseQuery(canClose); };
    KQChild->Init();
    SetFormControlsIme(this, G().ImeName);
    // For any other database type the program-wide date is taken from this computer's clock. It is
    // written anew each time such a window is created, as text and as a date value together.
    if (G().CurrentSqlType != urSql_Server) {
        G().ServerDate = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        G().ServerDateValue = QDate::currentDate();
    }

    // Designated initialisers have to follow the order in which the struct declares its members,
    // so keep this order when adding a button.
    StandardButtons = {.Ok = button_Ok, .Add = button_add, .Edit = button_edit, .Delete = button_delete,
                       .Save = button_save, .Cancel = button_cancel, .Find = button_find, .Print = Button_Print,
                       .Close = button_close};
    setClickHandler(button_add, [this](QObject *s) { button_addClick(s); });
    setClickHandler(button_edit, [this](QObject *s) { button_editClick(s); });
    setClickHandler(button_delete, [this](QObject *s) { button_deleteClick(s); });
    setClickHandler(button_save, [this](QObject *s) { button_saveClick(s); });
    setClickHandler(button_cancel, [this](QObject *s) { button_cancelClick(s); });
    setClickHandler(button_Ok, [this](QObject *s) { button_OkClick(s); });
    setClickHandler(button_close, [this](QObject *s) { button_closeClick(s); });
    // The callback is tested at the moment of the double click, so it may be set after
    // construction or left empty.
    connect(DBGrid, &QAbstractItemView::doubleClicked, this, [this] {
        if (DBGridDblClick)
            DBGridDblClick();
    });
}

// Hands out pointers to the form's own Rights, ComposeName and ProgramName and not copies, so
// whoever receives the target works on the values FormShow uses later. They are valid just as long
// as the form.
TDescribedWindow::Target TKQAppPopForm::describeTarget()
{
    return {.Form = this, .Query = Query, .Update = UpdateSQL1, .Source = DS, .Grid = DBGrid, .EditorPanel = Panel3,
            .Rights = &Rights, .PrintButton = Button_Print, .ComposeName = &ComposeName, .ProgramName = &ProgramName};
}

void TKQAppPopForm::FormShow()
{
    // Rights goes through here first, because the data source setup and the button states below
    // are based on it.
    KQApplyRights(KQChild, ComposeName, ProgramName, Rights, StandardButtons);
    KQInitQueryInfo(Query, false, false);
    KQInitDataSourceInfo(DS, Rights);
    button_add->setEnabled(Rights.Add && !DS->isEditing());
    button_edit->setEnabled(Rights.Add && !DS->isEditing());
    button_delete->setEnabled(Rights.Add && !DS->isEditing());
    DS->SetControlsState();
    DBGrid->setFocus();
    recordShown();
}

void TKQAppPopForm::FormKeyDown(QKeyEvent *e) { pressFunctionKey(e); }

// Closing is refused while a record is being edited, so typed data is not lost unnoticed; the user
// has to save or cancel first. Otherwise canClose keeps the value it came with.
void TKQAppPopForm::FormCloseQuery(bool &canClose)
{
    if (Query->isEditing()) {
        ShowPromptMsg(QStringLiteral("必须先保存或取消新增的数据或修改后的数据"));
        canClose = false;
    }
}

void TKQAppPopForm::button_addClick(QObject *)
{
    // Adding needs an open query but no rows, so the first record can be entered into an empty
    // list. Editing and deleting use requireRows instead.
    if (!Query->active())
        throw AbortError();
    Query->AppendRecord();
}

void TKQAppPopForm::button_editClick(QObject *)
{
    requireRows(Query);
    Query->EditRecord();
}

void TKQAppPopForm::button_deleteClick(QObject *)
{
    requireRows(Query);
    Query->DeleteRecord();
}

void TKQAppPopForm::button_saveClick(QObject *)
{
    // Takes the focus away from the field being typed in, so that its focus-out handling runs
    // before the record is updated and saved. A function key, unlike a mouse click, would not move
    // the focus by itself.
    Panel2->setFocus();
    // Saving with no edit under way does nothing. During an edit, updateRecord comes before
    // SaveRecord.
    if (Query->isEditing()) {
        Query->updateRecord();
        Query->SaveRecord();
    }
}

void TKQAppPopForm::button_cancelClick(QObject *) { Query->CancelRecord(); }

// Accepting requires an open query with at least one row. Otherwise the message is shown and the
// window stays open, so a caller that gets Accepted can count on a record.
void TKQAppPopForm::button_OkClick(QObject *)
{
    if (Query->active() && !Query->isEmpty())
        CloseWithResult(QDialog::Accepted);
    else
        ShowPromptMsg(QStringLiteral("必须选择一个记录"));
}

void TKQAppPopForm::button_closeClick(QObject *) { CloseWithResult(QDialog::Rejected); }

// ---------------------------------------------------------------------------

TKQAppPopShowForm::TKQAppPopShowForm(QWidget *owner) : TKQForm(owner)
{
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    Panel1 = barPanel(this, "Panel1");
    main->addStretch(1);
    main->addWidget(Panel1);
    button_close = KQBarButton(Panel1, "button_close", QStringLiteral("关闭[F12]"));
    Button_ok = KQBarButton(Panel1, "Button_ok", QStringLiteral("确定[F3]"));
    // Hidden but fully wired below, so a window that needs it just has to show it.
    Button_ok->hide();
    CreateFormDataset(this, Query, UpdateSQL1, DS, false);
    // The first, prior, next and last handlers move NavQuery and not Query. Pointing it at another
    // query makes them step through that one.
    NavQuery = Query;
    Query->setDatabaseName(QString::fromLatin1(kMainDatabaseName));

    KQChild = MakeProgramChild(this);
    KQChild->OnKeyDown = [this](QKeyEvent *e) { FormKeyDown(e); };
    KQChild->Init();
    KQChild->forgetHandle(); // a record view sends no reports to the main window
    DS->HookStateChange();
    const Globals &g = G();
    DS->EditColor = g.EditColor;
    DS->BrowseColor = g.BrowseColor;
    DS->ColorOnFocus = g.FocusColor;
    KQInitQueryInfo(Query);
    // Colours just the children that exist at this point. Controls created later, for instance in
    // a derived constructor, need another call.
    ApplyFormColors();

    StandardButtons = {.Ok = Button_ok, .Close = button_close};
    setClickHandler(button_close, [this](QObject *s) { button_closeClick(s); });
    setClickHandler(Button_ok, [this](QObject *s) { button_OkClick(s); });
    // Centres the window using the size it has now. On a free area of 1920 x 1040 at 0,0 an 800 x
    // 600 window moves to 560,220 (959 - 399 and 519 - 299). Without a primary screen it stays
    // where it is.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TKQAppPopShowForm::ApplyFormColors()
{
    const Globals &g = G();
    // Visits all descendants, including objects that are not widgets, since data sources and
    // queries carry colours too. Each object is handled by the first branch that fits, so the
    // order of the tests matters: labels are passed over before the general case at the end.
    for (QObject *o : findChildren<QObject *>()) {
        if (auto *ds = qobject_cast<TKQDataSource *>(o)) {
            ds->BrowseColor = g.BrowseColor;
            ds->EditColor = g.EditColor;
            continue;
        }
        if (auto *q = qobject_cast<TKQQuery *>(o)) {
            q->ColorOnFocus = g.FocusColor;
            continue;
        }
        auto *w = qobject_cast<QWidget *>(o);
        if (!w)
            continue;
        if (qobject_cast<QLabel *>(w))
            continue;
        if (auto *t = qobject_cast<QTreeView *>(w)) {
            kqedit::setBaseColor(t, g.BrowseColor);
            continue;
        }
        if (auto *grid = qobject_cast<TKQNDBGrid *>(w)) {
            kqedit::setBaseColor(grid, g.BrowseColor);
            grid->ColorOnFocus = g.FocusColor;
            continue;
        }
        if (auto *c = dynamic_cast<KQFocusControl *>(w)) {
            // The remembered colour is set together with the current one, so that the control does
            // not hold on to an earlier browse colour.
            c->setColor(g.BrowseColor);
            c->setColorOnFocus(g.FocusColor);
            c->setRememberedColor(g.BrowseColor);
        }
    }
}

// This window has no grid, editor panel or rights of its own to offer, so those members of the
// target keep their defaults.
TDescribedWindow::Target TKQAppPopShowForm::describeTarget()
{
    return {.Form = this, .Query = Query, .Update = UpdateSQL1, .Source = DS};
}

void TKQAppPopShowForm::FormKeyDown(QKeyEvent *e) { pressFunctionKey(e); }

void TKQAppPopShowForm::button_OkClick(QObject *) { CloseWithResult(QDialog::Accepted); }
void TKQAppPopShowForm::button_closeClick(QObject *) { CloseWithResult(QDialog::Rejected); }
void TKQAppPopShowForm::button1_firstClick(QObject *) { KQMoveRecord(NavQuery, KQMove::First); }
void TKQAppPopShowForm::button1_priorClick(QObject *) { KQMoveRecord(NavQuery, KQMove::Prior); }
void TKQAppPopShowForm::button1_nextClick(QObject *) { KQMoveRecord(NavQuery, KQMove::Next); }
void TKQAppPopShowForm::button1_lastClick(QObject *) { KQMoveRecord(NavQuery, KQMove::Last); }

} // namespace velmora
