/*
 * Builds a list work window around one query. The constructor creates the query, its update
 * statements and its data source, links the tool buttons to the source and routes clicks to
 * virtual handlers. Record handlers act on ActiveQuery and navigation handlers on NavQuery; both
 * start as the same query and may be pointed elsewhere. The source sets the enabled state of the
 * buttons, and its stateChanged signal makes the window follow the record state. When the window
 * is shown, the user's rights are applied before the controls are set.
 */
#include "KQDFormUnit.h"

#include "DbError.h"
#include "KQDataSourceUnit.h"
#include "KQFun.h"
#include "KQQueryUnit.h"
#include "DatasetRows.h"
#include "ListPreview.h"
#include "KQNDBGridUnit.h"
#include "KQTreeViewUnit.h"
#include "TableStatements.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Guard of the record handlers: a null or closed query ends the click with an exception, so the
// lines after the call may use the query without testing it again.
void requireOpen(TKQQuery *q)
{
    if (!q || !q->active())
        throw AbortError(); // stops silently
}

} // namespace

TKQDForm::TKQDForm(QWidget *owner) : TKQAppForm(owner)
{
    // Fills the three pointers that the rest of the constructor dereferences, so it has to come
    // first. Cached updates are on by default here, so edits collect in the query until they are
    // written through UpdateSQL1.
    CreateFormDataset(this, Query, UpdateSQL1, DS);
    DS->ButtonAdd = button_add;
    DS->ButtonEdit = button_edit;
    DS->ButtonDelete = button_delete;
    DS->ButtonSave = button_save;
    DS->ButtonCancel = button_cancel;
    DS->ButtonFind = button_find;
    DS->ButtonPrint = button_print;
    DS->ButtonCheck = button_check;
    DS->ButtonOther = Button_Other;
    DS->ButtonFirst = button_First;
    DS->ButtonPrior = button_Prior;
    DS->ButtonNext = button_next;
    DS->ButtonLast = button_Last;
    Query->KQDS = DS;
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    MainLayout->addWidget(Panel1, 1);
    // Save and cancel have a use only while a record is being edited, and nothing is open yet, so
    // their starting state is set by hand.
    button_save->setEnabled(false);
    button_cancel->setEnabled(false);
    setButtonVisible(button_check, false);

    // Creation: the query's settings of the running program.
    Query->setStatusEditValue(QStringLiteral("未审核"));
    Query->SqlType = G().CurrentSqlType;
    Query->setDatabaseName(QString::fromLatin1(kMainDatabaseName));
    ActiveQuery = Query;
    NavQuery = Query;

    // The lambdas call virtual members, so an override in a descendant is reached without
    // connecting the button again.
    setClickHandler(button_add, [this](QObject *s) { button_addClick(s); });
    setClickHandler(button_edit, [this](QObject *s) { button_editClick(s); });
    setClickHandler(button_delete, [this](QObject *s) { button_deleteClick(s); });
    setClickHandler(button_save, [this](QObject *s) { button_saveClick(s); });
    setClickHandler(button_cancel, [this](QObject *s) { button_cancelClick(s); });
    setClickHandler(button_check, [this](QObject *s) { button_checkClick(s); });
    setClickHandler(button_print, [this](QObject *) { Print(); });
    connect(DS, &DataSource::stateChanged, this, [this] { requestFollowState(); });
    setClickHandler(button_First, [this](QObject *s) { button_FirstClick(s); });
    setClickHandler(button_Prior, [this](QObject *s) { button_PriorClick(s); });
    setClickHandler(button_next, [this](QObject *s) { button_NextClick(s); });
    setClickHandler(button_Last, [this](QObject *s) { button_LastClick(s); });
}

void TKQDForm::setTable(const QString &table, const QStringList &columns, const QStringList &modifyColumns)
{
    Query->UseTable(table, UpdateSQL1, columns, modifyColumns);
    m_table = table;
}

// Rights and the two names go out by address, so later changes to them are seen by the receiver.
// The grid is the pointer Query holds at this moment; one linked afterwards is not in an earlier
// result.
TDescribedWindow::Target TKQDForm::describeTarget()
{
    return {.Form = this, .Query = Query, .Update = UpdateSQL1, .Source = DS, .Grid = Query->DBNGride,
            .EditorPanel = Panel1, .Rights = &Rights, .ComposeName = &ComposeName, .ProgramName = &ProgramName};
}

EditorFactory TKQDForm::editorFactory(TFieldsDataRef columns) const
{
    return EditorFactory(DS, table(), std::move(columns));
}

void TKQDForm::FormShow()
{
    TKQAppForm::FormShow();
    // A window without program names may add, edit and delete whatever the user's rights.
    if (ComposeName.isEmpty() || ProgramName.isEmpty())
        Rights.Add = true;
    KQApplyRights(KQChild, ComposeName, ProgramName, Rights, StandardButtons);
    InitQueryInfo(Query);
    InitDataSourceInfo(DS);
    // Sets the controls for the current state without waiting for a state change, since the query
    // may have been opened before the window was shown.
    DS->SetControlsState();
    recordShown();
}

void TKQDForm::FollowState()
{
    // A missing ActiveQuery counts as browsing. The trees are searched anew on each call, so one
    // added later is followed too.
    const bool browsing = !ActiveQuery || !ActiveQuery->isEditing();
    for (TKQTreeView *t : findChildren<TKQTreeView *>())
        t->setEnabled(browsing);
}

void TKQDForm::Print()
{
    if (describesPrint()) {
        printDescribed();
        return;
    }
    // A described printout has already returned, so only the plain list needs an open query with
    // at least one record.
    requireOpen(ActiveQuery);
    if (ActiveQuery->isEmpty()) {
        ShowPromptMsg(QStringLiteral("没有数据，不能打印"));
        return;
    }
    // Named columns are printed whether the grid shows them or not.
    auto rows = std::make_unique<DatasetRows>(ActiveQuery, PrintColumns.isEmpty());
    // Works on a copy: PrintColumns stays empty when it was empty, and the next print takes the
    // dataset's fields afresh.
    QList<ListReport::Column> columns = PrintColumns;
    if (columns.isEmpty())
        for (const RowSource::Column &c : rows->columns())
            columns.append({.fieldName = c.name, .caption = c.caption});
    // The rows are given away here, so their columns had to be read before this call.
    ShowListPreview(this, objectName() + QStringLiteral(".QuickRep1"), G().CompanyName,
                    PrintTitle.isEmpty() ? windowTitle() : PrintTitle, columns, std::move(rows));
}

void TKQDForm::button_addClick(QObject *)
{
    requireOpen(ActiveQuery);
    ReadServerDateTime();
    ActiveQuery->AppendRecord();
    // Set only after AppendRecord has returned; if it throws, the flags keep their former values.
    Added = true;
    Edited = false;
    Confirmed = false;
}

void TKQDForm::button_editClick(QObject *)
{
    requireOpen(ActiveQuery);
    if (ActiveQuery->isEmpty())
        return;
    ReadServerDateTime();
    ActiveQuery->EditRecord();
    Added = false;
    Edited = true;
    Confirmed = false;
}

void TKQDForm::button_deleteClick(QObject *)
{
    requireOpen(ActiveQuery);
    if (!ActiveQuery->isEmpty())
        ActiveQuery->DeleteRecord();
}

void TKQDForm::button_saveClick(QObject *sender)
{
    // The base handler runs before the query is tested, so it is reached even when the query turns
    // out to be closed. Outside an edit nothing is written.
    TKQAppForm::button_saveClick(sender);
    requireOpen(ActiveQuery);
    if (ActiveQuery->isEditing()) {
        ActiveQuery->updateRecord(); // the text still held by an edit reaches its field
        ActiveQuery->SaveRecord();
    }
}

void TKQDForm::button_cancelClick(QObject *)
{
    requireOpen(ActiveQuery);
    ActiveQuery->CancelRecord();
}

void TKQDForm::button_checkClick(QObject *sender)
{
    // Works on Query rather than ActiveQuery, and ignores a closed or empty one without a message
    // or an exception.
    if (Query->active() && !Query->isEmpty()) {
        Added = false;
        Edited = false;
        TKQAppForm::button_checkClick(sender);
    }
}

void TKQDForm::button_FirstClick(QObject *)
{
    if (!NavQuery->active() || NavQuery->isEmpty()) {
        ShowPromptMsg(QStringLiteral("没有数据记录"));
        return;
    }
    NavQuery->first();
}

void TKQDForm::button_PriorClick(QObject *)
{
    if (!NavQuery->active() || NavQuery->isEmpty()) {
        ShowPromptMsg(QStringLiteral("没有数据记录"));
        return;
    }
    NavQuery->prior();
    // The edge is tested after the move, because the message is about the position the move led
    // to.
    if (NavQuery->bof())
        ShowPromptMsg(QStringLiteral("已到第一个纪录"));
}

void TKQDForm::button_NextClick(QObject *)
{
    if (!NavQuery->active() || NavQuery->isEmpty()) {
        ShowPromptMsg(QStringLiteral("没有数据记录"));
        return;
    }
    NavQuery->next();
    if (NavQuery->eof())
        ShowPromptMsg(QStringLiteral("已到最后一个纪录"));
}

void TKQDForm::button_LastClick(QObject *)
{
    if (!NavQuery->active() || NavQuery->isEmpty()) {
        ShowPromptMsg(QStringLiteral("没有数据记录"));
        return;
    }
    NavQuery->last();
}

} // namespace velmora
