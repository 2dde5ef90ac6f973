/*
 * Provides two popup record editors and the button bar they share. TKQBasePopForm edits rows of
 * its own Query, while TKQBasePopEditShowForm works on EditQuery, the opener's rows, and adds
 * navigation. In both, a click or function key reaches a virtual handler that passes the form's
 * query to a common helper, and the data source is given the bar buttons and the rights.
 * ComposeName, ProgramName and, for the second form, EditQuery must be set before the first
 * showing, because FormShow reads them. Closing only hides either form, so the opener can still
 * read the result and must free it.
 */
#include "KQBasePopFormUnit.h"

#include "DbError.h"
#include "KQDataSourceUnit.h"
#include "KQFun.h"
#include "KQQueryUnit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace velmora {

namespace {

// A null or closed query ends the whole click: AbortError unwinds to runHandler, which swallows it
// without a message. Whatever the caller has after the helper, such as setting Added, is skipped
// too.
void requireOpen(TKQQuery *q)
{
    if (!q || !q->active())
        throw AbortError();
}

// The record buttons of both popup editors, on the query each one edits.
void addRecord(TKQQuery *q)
{
    requireOpen(q);
    // Read before the append, so that an error here leaves no half-started record behind.
    ReadServerDateTime();
    q->AppendRecord();
}

// Differs from addRecord in that the server time is not read, and the Button_add8Click handlers
// that use it leave Added as it was.
void addRecordKeepingValues(TKQQuery *q)
{
    requireOpen(q);
    q->AppendRecord();
}

void editRecord(TKQQuery *q)
{
    requireOpen(q);
    // With no row there is nothing to edit, and the server is not asked for the time.
    if (q->isEmpty())
        return;
    ReadServerDateTime();
    q->EditRecord();
}

void deleteRecord(TKQQuery *q)
{
    requireOpen(q);
    if (!q->isEmpty())
        q->DeleteRecord();
}

void saveRecord(QWidget *panel, TKQQuery *q)
{
    // A function key does not move the focus, so on F8 the editor may still hold unwritten text.
    // This has to come before the isEditing test and the save, or the last typed value could be
    // missed.
    panel->setFocus(); // the focused edit writes its text
    requireOpen(q);
    if (q->isEditing()) {
        // The controls' values go into the record first, then the record is saved; without a
        // running edit both steps are skipped.
        q->updateRecord();
        q->SaveRecord();
    }
}

void cancelRecord(TKQQuery *q)
{
    requireOpen(q);
    q->CancelRecord();
}

// OK closes the popup only on a chosen record.
void acceptRecord(TKQForm *form, TKQQuery *q)
{
    // Unlike the record helpers, a missing, closed or empty query gives a message here instead of
    // a silent stop. The close guard can still refuse, and an edit in progress is not saved by
    // this step.
    if (q && q->active() && !q->isEmpty())
        form->CloseWithResult(QDialog::Accepted);
    else
        ShowPromptMsg(QStringLiteral("必须选择一个记录"));
}

// The bar and client panels of a popup.
void buildPanels(QDialog *form, QWidget *&panel1, QWidget *&panel2)
{
    auto *main = new QVBoxLayout(form);
    main->setContentsMargins(4, 4, 4, 4);
    panel1 = new QWidget(form);
    panel1->setObjectName(QStringLiteral("Panel1"));
    panel2 = new QWidget(form);
    panel2->setObjectName(QStringLiteral("Panel2"));
    panel2->setFocusPolicy(Qt::StrongFocus);
    auto *bar = new QHBoxLayout(panel2);
    bar->setContentsMargins(0, 0, 0, 0);
    // The stretch comes first and KQBarButton appends after it, so the buttons sit at the right
    // end in the order they are created.
    bar->addStretch();
    // Only this panel has a stretch factor, so extra height goes to the editors and the bar keeps
    // its own height.
    main->addWidget(panel1, 1);
    main->addWidget(panel2);
}

void bindButtons(TKQDataSource *ds, QPushButton *add, QPushButton *edit, QPushButton *del, QPushButton *find,
                 QPushButton *save, QPushButton *cancel, QPushButton *print)
{
    // A button the form does not have is passed as null, as TKQBasePopEditShowForm does for find.
    ds->Button_Add = add;
    ds->Button_Edit = edit;
    ds->Button_Delete = del;
    ds->Button_Find = find;
    ds->Button_Save = save;
    ds->Button_Cancel = cancel;
    ds->Button_Print = print;
}

// A bar button takes its usual width while the bar has room; on a crowded bar
// it may narrow down to its caption, so that every caption stays readable.
class BarButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    QSize sizeHint() const override
    {
        // A long caption keeps some air on both sides while the bar has room.
        const QSize s = QPushButton::sizeHint();
        // For a 60 pixel caption with 8 of padding, captionWidth() is 68 and this asks for at
        // least 80; a style that wants 90 gets 90. The minimum below stays 68, so a crowded bar
        // can take back 22 pixels.
        return {qMax(s.width(), captionWidth() + 12), s.height()};
    }
    QSize minimumSizeHint() const override { return {captionWidth(), QPushButton::sizeHint().height()}; }

private:
    int captionWidth() const
    {
        // Margin and frame are counted once for each side: a margin of 3 and a frame of 1 give 2 *
        // (3 + 1) = 8.
        const int pad = 2 * (style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, this) +
                             style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this));
        return fontMetrics().horizontalAdvance(text()) + pad;
    }
};

} // namespace

// Creates a button owned by the bar. It is placed only if the bar has a QHBoxLayout; otherwise the
// caller has to position it.
QPushButton *KQBarButton(QWidget *bar, const char *name, const QString &caption)
{
    auto *b = new BarButton(caption, bar);
    // Preferred allows the layout to shrink the button below its size hint, down to
    // minimumSizeHint().
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a dialog are auto-default, so Enter could otherwise press whichever bar
    // button has the focus or comes first.
    b->setAutoDefault(false);
    if (auto *lay = qobject_cast<QHBoxLayout *>(bar->layout()))
        lay->addWidget(b);
    return b;
}

void KQMoveRecord(Dataset *q, KQMove move)
{
    // Nothing to move on is not an error: the call returns without a message and without throwing,
    // so it can be used outside a click handler.
    if (!q || !q->active() || q->isEmpty())
        return;
    switch (move) {
    case KQMove::First:
        q->first();
        break;
    case KQMove::Last:
        q->last();
        break;
    case KQMove::Prior:
        q->prior();
        // Tested after the step, so the message tells where the move ended. First and Last give no
        // message.
        if (q->bof())
            ShowPromptMsg(QStringLiteral("已到第一个纪录"));
        break;
    case KQMove::Next:
        q->next();
        if (q->eof())
            ShowPromptMsg(QStringLiteral("已到最后一个纪录"));
        break;
    }
}

// Takes buttons out of a finished form: each is hidden and its entries among the function keys and
// in the data source are cleared. The buttons are not deleted and their click handlers stay
// registered. The form, the source and each button must not be null.
void KQLeaveOutButtons(TKQForm *form, TKQDataSource *source, std::initializer_list<QPushButton *> buttons)
{
    FunctionKeyButtons &keys = form->StandardButtons;
    for (QPushButton *b : buttons) {
        b->hide();
        // Clearing the entry matters beyond hiding. For Close, keyPressEvent ignores Esc while the
        // entry points to a hidden button, but with a null entry Esc falls through to reject().
        for (QPointer<QAbstractButton> *k : {&keys.Ok, &keys.Add, &keys.Edit, &keys.Delete, &keys.Save, &keys.Cancel,
                                             &keys.Find, &keys.Print, &keys.Close, &keys.Check})
            if (k->data() == b)
                *k = nullptr;
        for (QPointer<QObject> *o : {&source->Button_Add, &source->Button_New, &source->Button_Edit, &source->Button_Delete,
                                     &source->Button_Find, &source->Button_Check, &source->Button_Print,
                                     &source->Button_Save, &source->Button_Cancel, &source->Button_Close})
            if (o->data() == b)
                *o = nullptr;
    }
}

// ---------------------------------------------------------------------------

TKQBasePopForm::TKQBasePopForm(QWidget *owner) : TKQBaseForm(owner)
{
    buildPanels(this, Panel1, Panel2);
    Button_add = KQBarButton(Panel2, "Button_add", QStringLiteral("增加[F5]"));
    button_edit = KQBarButton(Panel2, "button_edit", QStringLiteral("编辑[F6]"));
    button_delete = KQBarButton(Panel2, "button_delete", QStringLiteral("删除[F7]"));
    button_find = KQBarButton(Panel2, "button_find", QStringLiteral("查找[F10]"));
    button_save = KQBarButton(Panel2, "button_save", QStringLiteral("保存[F8]"));
    button_cancel = KQBarButton(Panel2, "button_cancel", QStringLiteral("取消[F9]"));
    Button_Print = KQBarButton(Panel2, "Button_Print", QStringLiteral("打印[F11]"));
    button_Ok = KQBarButton(Panel2, "button_Ok", QStringLiteral("确定[F3]"));
    button_close = KQBarButton(Panel2, "button_close", QStringLiteral("关闭[F12]"));
    // Enter presses the default button, so an Enter that no editor consumes closes the popup with
    // Rejected.
    button_close->setDefault(true);
    // No edit is running yet, so there is nothing to save or cancel.
    button_save->setEnabled(false);
    button_cancel->setEnabled(false);

    // Query and DS are used from the next line on, so this has to come first.
    CreateFormDataset(this, Query, UpdateSQL1, DS);
    Query->KQDS = DS;
    bindButtons(DS, Button_add, button_edit, button_delete, button_find, button_save, button_cancel, Button_Print);
    Query->setStatusEditValue(QStringLiteral("未审核"));

    StandardButtons = {.Ok = button_Ok, .Add = Button_add, .Edit = button_edit, .Delete = button_delete,
                       .Save = button_save, .Cancel = button_cancel, .Find = button_find, .Print = Button_Print,
                       .Close = button_close};
    // Find and print get no handler here. Their buttons stay visible, but F10 and F11 do nothing
    // until one is registered.
    setClickHandler(Button_add, [this](QObject *s) { Button_addClick(s); });
    setClickHandler(button_edit, [this](QObject *s) { button_editClick(s); });
    setClickHandler(button_delete, [this](QObject *s) { button_deleteClick(s); });
    setClickHandler(button_save, [this](QObject *s) { button_saveClick(s); });
    setClickHandler(button_cancel, [this](QObject *s) { button_cancelClick(s); });
    setClickHandler(button_Ok, [this](QObject *s) { button_OkClick(s); });
    setClickHandler(button_close, [this](QObject *s) { button_closeClick(s); });
}

TDescribedWindow::Target TKQBasePopForm::describeTarget()
{
    // Query and its update object are passed because the rows belong to this form;
    // TKQBasePopEditShowForm leaves both out.
    return {.Form = this, .Query = Query, .Update = UpdateSQL1, .Source = DS, .EditorPanel = Panel1, .Rights = &Rights,
            .PrintButton = Button_Print};
}

void TKQBasePopForm::FormShow()
{
    TKQBaseForm::FormShow();
    KQApplyRights(KQChild, ComposeName, ProgramName, Rights, StandardButtons);
    InitQueryInfo(Query);
    // Copies Rights into the data source, so the rights must be settled by now; a later change to
    // Rights does not reach DS by itself. The control state is then worked out from these values.
    InitDataSourceInfo(DS);
    DS->SetControlsState();
    recordShown();
}

void TKQBasePopForm::FormKeyDown(QKeyEvent *e) { pressFunctionKey(e); }

// Replaces the base's caFree without calling it, as the form would otherwise be deleted while the
// opener may still want its result and current record.
void TKQBasePopForm::FormClose(TCloseAction &action) { action = caHide; }

void TKQBasePopForm::Button_addClick(QObject *)
{
    addRecord(Query);
    // Reached only when the append went through, since a closed query or a refusal throws past it.
    Added = true;
}

void TKQBasePopForm::Button_add8Click(QObject *) { addRecordKeepingValues(Query); }
void TKQBasePopForm::button_editClick(QObject *) { editRecord(Query); }
void TKQBasePopForm::button_deleteClick(QObject *) { deleteRecord(Query); }
void TKQBasePopForm::button_saveClick(QObject *) { saveRecord(Panel2, Query); }
void TKQBasePopForm::button_cancelClick(QObject *) { cancelRecord(Query); }
void TKQBasePopForm::button_OkClick(QObject *) { acceptRecord(this, Query); }

// Sets the result explicitly, which replaces an Accepted left pending by an OK whose close was
// refused.
void TKQBasePopForm::button_closeClick(QObject *) { CloseWithResult(QDialog::Rejected); }

// ---------------------------------------------------------------------------

TKQBasePopEditShowForm::TKQBasePopEditShowForm(QWidget *owner) : TKQBaseForm(owner)
{
    buildPanels(this, Panel1, Panel2);
    button1_first = KQBarButton(Panel2, "button1_first", QStringLiteral("首条"));
    button1_prior = KQBarButton(Panel2, "button1_prior", QStringLiteral("前条"));
    button1_next = KQBarButton(Panel2, "button1_next", QStringLiteral("下条"));
    button1_last = KQBarButton(Panel2, "button1_last", QStringLiteral("末条"));
    Button_add = KQBarButton(Panel2, "Button_add", QStringLiteral("增加[F5]"));
    button_edit = KQBarButton(Panel2, "button_edit", QStringLiteral("编辑[F6]"));
    button_delete = KQBarButton(Panel2, "button_delete", QStringLiteral("删除[F7]"));
    button_save = KQBarButton(Panel2, "button_save", QStringLiteral("保存[F8]"));
    button_cancel = KQBarButton(Panel2, "button_cancel", QStringLiteral("取消[F9]"));
    Button_Print = KQBarButton(Panel2, "Button_Print", QStringLiteral("打印[F11]"));
    button_Ok = KQBarButton(Panel2, "button_Ok", QStringLiteral("确定[F3]"));
    button_close = KQBarButton(Panel2, "button_close", QStringLiteral("关闭[F12]"));
    button_save->setEnabled(false);
    button_cancel->setEnabled(false);
    // Only a data source is created. It has no dataset until FormShow connects EditQuery.
    DS = new TKQDataSource(this);
    DS->setObjectName(QStringLiteral("DS"));
    DS->setOwnerForm(this);
    DS->ActiveColor = true;
    bindButtons(DS, Button_add, button_edit, button_delete, nullptr, button_save, button_cancel, Button_Print);
    DS->Button_First = button1_first;
    DS->Button_Prior = button1_prior;
    DS->Button_Next = button1_next;
    DS->Button_Last = button1_last;

    // There is no find entry, and the four navigation buttons have no function key, so they work
    // by mouse or focus only.
    StandardButtons = {.Ok = button_Ok, .Add = Button_add, .Edit = button_edit, .Delete = button_delete,
                       .Save = button_save, .Cancel = button_cancel, .Print = Button_Print, .Close = button_close};
    setClickHandler(Button_add, [this](QObject *s) { Button_addClick(s); });
    setClickHandler(button_edit, [this](QObject *s) { button_editClick(s); });
    setClickHandler(button_delete, [this](QObject *s) { button_deleteClick(s); });
    setClickHandler(button_save, [this](QObject *s) { button_saveClick(s); });
    setClickHandler(button_cancel, [this](QObject *s) { button_cancelClick(s); });
    setClickHandler(button_Ok, [this](QObject *s) { button_OkClick(s); });
    setClickHandler(button_close, [this](QObject *s) { button_closeClick(s); });
    setClickHandler(button1_first, [this](QObject *s) { button1_firstClick(s); });
    setClickHandler(button1_prior, [this](QObject *s) { button1_priorClick(s); });
    setClickHandler(button1_next, [this](QObject *s) { button1_nextClick(s); });
    setClickHandler(button1_last, [this](QObject *s) { button1_lastClick(s); });
}

QObject *TKQBasePopEditShowForm::editQueryObject() const { return EditQuery.data(); }
// Null or an object of another type leaves EditQuery null; the record buttons then stop silently
// in requireOpen and OK asks for a record.
void TKQBasePopEditShowForm::setEditQueryObject(QObject *q) { EditQuery = qobject_cast<TKQQuery *>(q); }

TDescribedWindow::Target TKQBasePopEditShowForm::describeTarget()
{
    // The rows are the opener's: the description gives the editors, and its row rules reach
    // the opener's rows when the window is shown.
    return {.Form = this, .Source = DS, .EditorPanel = Panel1, .Rights = &Rights, .PrintButton = Button_Print};
}

void TKQBasePopEditShowForm::FormShow()
{
    TKQBaseForm::FormShow();
    KQApplyRights(KQChild, ComposeName, ProgramName, Rights, StandardButtons);
    applyRowRules(EditQuery); // the opener's rows take the window's checks and automatic values
    // The dataset is connected before SetControlsState, which sets the controls for it.
    // InitQueryInfo is not called, unlike in TKQBasePopForm, so the opener's query keeps the
    // settings it came with.
    DS->setDataset(EditQuery);
    InitDataSourceInfo(DS);
    DS->SetControlsState();
    followRecords(EditQuery);
    recordShown();
}

void TKQBasePopEditShowForm::FormKeyDown(QKeyEvent *e) { pressFunctionKey(e); }

void TKQBasePopEditShowForm::FormClose(TCloseAction &action) { action = caHide; }

void TKQBasePopEditShowForm::FormCloseQuery(bool &canClose)
{
    // canClose is changed only to refuse; otherwise the value it came with stands.
    if (EditQuery && EditQuery->isEditing()) {
        ShowPromptMsg(QStringLiteral("必须先按“保存”或“取消”按钮后才能关闭窗口"));
        canClose = false;
    }
}

void TKQBasePopEditShowForm::changeEvent(QEvent *e)
{
    TKQBaseForm::changeEvent(e);
    // The event arrives both when the window gains and when it loses activation; only the gain
    // counts.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TKQBasePopEditShowForm::FormActivate()
{
    // An edit running while save is disabled would trap the user: F8 and the button do nothing,
    // and FormCloseQuery refuses to close. Such an edit is dropped when the window becomes active.
    if (EditQuery && EditQuery->isEditing() && !button_save->isEnabled()) {
        try {
            EditQuery->CancelRecord();
        } catch (const AbortError &) {
        }
    }
}

void TKQBasePopEditShowForm::Button_addClick(QObject *)
{
    addRecord(EditQuery);
    Added = true;
}

void TKQBasePopEditShowForm::Button_add8Click(QObject *) { addRecordKeepingValues(EditQuery); }
void TKQBasePopEditShowForm::button_editClick(QObject *) { editRecord(EditQuery); }
void TKQBasePopEditShowForm::button_deleteClick(QObject *) { deleteRecord(EditQuery); }
void TKQBasePopEditShowForm::button_saveClick(QObject *) { saveRecord(Panel2, EditQuery); }
void TKQBasePopEditShowForm::button_cancelClick(QObject *) { cancelRecord(EditQuery); }
void TKQBasePopEditShowForm::button_OkClick(QObject *) { acceptRecord(this, EditQuery); }

void TKQBasePopEditShowForm::button_closeClick(QObject *) { CloseWithResult(QDialog::Rejected); }
// The four moves act on the opener's own query, so its current record changes along with this
// window's.
void TKQBasePopEditShowForm::button1_firstClick(QObject *) { KQMoveRecord(EditQuery, KQMove::First); }
void TKQBasePopEditShowForm::button1_priorClick(QObject *) { KQMoveRecord(EditQuery, KQMove::Prior); }
void TKQBasePopEditShowForm::button1_nextClick(QObject *) { KQMoveRecord(EditQuery, KQMove::Next); }
void TKQBasePopEditShowForm::button1_lastClick(QObject *) { KQMoveRecord(EditQuery, KQMove::Last); }

} // namespace velmora
