/*
 * Turns one description into a working data window: field descriptors, update statements, row
 * rules, stored grid layouts, editors and printing. describe() keeps a copy and wires the pieces
 * that describeTarget() hands over. printDescribed(), verifyDescribed() and makeListGrid() later
 * read that copy and ask for the target again, so they depend on describe() having run. The free
 * functions build the parts: uniqueness checks, editor placement, the search dialog and the status
 * change.
 */
#include "WindowDescription.h"

#include "DataSource.h"
#include "Dataset.h"
#include "KQBaseFormUnit.h"
#include "KQGlobalUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "DbError.h"
#include "FindFormDialogUnit.h"
#include "KQFun.h"
#include "SelectItemUnit.h"
#include "SetStatusFormUnit.h"
#include "TableStatements.h"
#include "WindowKinds.h"
#include "WindowOpener.h"
#include "WindowRegistry.h"

#include <QGridLayout>
#include <QLabel>
#include <algorithm>

namespace velmora {

namespace {

// The letter a check compares a column's values as.
QString checkTypeOf(const schema::ColumnDef *c)
{
    if (!c)
        return QStringLiteral("C");
    // Case is ignored. Integer and numeric types match by their start, so "numeric(10,2)" gives N,
    // while FLOAT and DATETIME must match whole.
    const QString t = QString::fromLatin1(c->type).toUpper();
    if (t.startsWith(QLatin1String("INT")) || t.startsWith(QLatin1String("NUMERIC")) || t == QLatin1String("FLOAT"))
        return QStringLiteral("N");
    if (t == QLatin1String("DATETIME"))
        return QStringLiteral("D");
    return QStringLiteral("C");
}

} // namespace

// Resolves the rule against the schema and throws DatasetError when the table or a column is
// unknown, so a mistaken rule fails when it is applied and not at the first save. For table T with
// columns A and B the prefix is "SELECT A FROM T WHERE ", and Keys holds A, then B; the conditions
// themselves are not part of the prefix.
TCheckData UniqueRuleCheck(const QString &table, const TUniqueRule &rule)
{
    const schema::TableDef *t = schema::findTable(table);
    if (!t)
        throw DatasetError(QStringLiteral("unknown table %1").arg(table));
    QStringList columns = rule.Columns;
    if (columns.isEmpty())
        for (const char *c : t->pkColumns)
            columns << QLatin1String(c);
    // Each column takes one slot of Keys, 0 to 10 at most, and first() below needs at least one
    // column.
    if (columns.isEmpty() || columns.size() > 11)
        throw DatasetError(QStringLiteral("no key to check in %1").arg(table));
    TCheckData check{.SQLPrefix = QStringLiteral("SELECT %1 FROM %2 WHERE ").arg(columns.first(), QLatin1String(t->name)),
                     .FocusField = rule.Focus.isEmpty() ? columns.first() : rule.Focus,
                     .Message = rule.Message,
                     .Unique = true,
                     .CheckWhenVerifying = rule.CheckWhenVerifying};
    for (int i = 0; i < columns.size(); ++i) {
        const schema::ColumnDef *c = schema::findColumn(*t, columns[i]);
        if (!c)
            throw DatasetError(QStringLiteral("unknown column %1 of %2").arg(columns[i], table));
        check.Keys[size_t(i)] = {.FieldName = columns[i], .KeyName = QLatin1String(c->name), .DataType = checkTypeOf(c)};
    }
    return check;
}

// Replaces the names in `d` and, when a template table is given, its whole Print part, so anything
// set in d.Print beforehand is lost. Without a template table Print passes through as it came. The
// same key.Key names both the stored layout and the print templates.
TWindowDescription KeyedDescription(const TWindowKey &key, const QString &layoutTable, const QString &templateTable,
                                    TWindowDescription d)
{
    d.Name = key.Name;
    d.Title = key.Title;
    d.Program = key.Program;
    if (!layoutTable.isEmpty()) {
        d.GridLayoutForm = key.Key;
        d.GridLayoutTable = layoutTable;
    }
    if (templateTable.isEmpty())
        return d;
    d.Print = {.PrintIndex = key.Key, .TemplateTable = templateTable, .TemplateKind = 1, .DesignCaption = key.DesignCaption,
               .ExportEnabled = true, .ExportReportName = key.ExportName, .ExportSerialColumn = true};
    d.PrintEmpty = true;
    return d;
}

// Each place is two grid columns, label then editor. With across 2 and spans 1, 2, 1 the first
// pair stands in row 0; the second does not fit beside it (1 + 2 > 2) and fills row 1, its editor
// covering columns 1 to 3; the third goes to row 2, and 3 is returned. A span beyond `across` is
// cut to it, and a missing one counts as 1.
int LayOutEditors(QGridLayout *grid, const QList<QPair<QLabel *, QWidget *>> &pairs, const QList<int> &spans,
                  int across, int firstRow)
{
    across = qMax(1, across);
    int row = firstRow;
    int place = 0;
    int span = 1;
    for (int i = 0; i < pairs.size(); ++i) {
        // `place` has already moved past the pair before, so place - span is where that pair
        // began; its span still applies and the editor lands in the same cells.
        if (!pairs[i].first && i > 0) {
            grid->addWidget(pairs[i].second, row, (place - span) * 2 + 1, 1, span * 2 - 1);
            continue;
        }
        span = qBound(1, i < spans.size() ? spans[i] : 1, across);
        if (place + span > across) {
            ++row;
            place = 0;
        }
        grid->addWidget(pairs[i].first, row, place * 2, Qt::AlignRight);
        grid->addWidget(pairs[i].second, row, place * 2 + 1, 1, span * 2 - 1);
        place += span;
    }
    // Only the editor columns stretch; label columns keep their natural width.
    for (int c = 0; c < across; ++c)
        grid->setColumnStretch(c * 2 + 1, 1);
    return pairs.isEmpty() ? firstRow : row + 1;
}

void TDescribedWindow::describe(const TWindowDescription &d, QWidget *editorPanel)
{
    m_description = d;
    // Has to come before MakeFieldsData(), which builds the shared descriptors from these fields.
    FillAuditCaptions(m_description.Fields);
    Target t = describeTarget();
    if (editorPanel)
        t.EditorPanel = editorPanel;
    m_fields = MakeFieldsData(m_description.Fields);
    if (t.Form && !d.Name.isEmpty())
        t.Form->setObjectName(d.Name);
    if (t.Form && !d.Title.isEmpty())
        t.Form->setWindowTitle(d.Title);
    if (t.ComposeName && !d.ProgramGroup.isEmpty())
        *t.ComposeName = d.ProgramGroup;
    if (t.ProgramName && !d.Program.isEmpty())
        *t.ProgramName = d.Program;
    if (t.Query) {
        QStringList modify = d.ModifyColumns;
        // Explicit ModifyColumns win; otherwise an edit is limited to the keys and the three
        // status columns.
        if (d.Verify.StatusOnly && modify.isEmpty())
            modify << d.Verify.Keys << QStringLiteral("STATUS") << QStringLiteral("VERIFY_NAME") << QStringLiteral("VERIFY_DATE");
        if (!d.Table.isEmpty())
            t.Query->UseTable(d.Table, t.Update, d.Columns, modify);
        // StatusOnly needs a non-empty Statuses list, since last() has nothing to return from an
        // empty one.
        if (d.Verify.StatusOnly)
            t.Query->setStatusEditEndValue(d.Verify.Statuses.last());
        t.Query->SetFieldsData(m_fields);
        applyRowRules(t.Query);
        followRecords(t.Query);
    }
    // Decided once, here: the button is wired only when some printout already has a print key.
    if (t.PrintButton && t.Form && describesPrint())
        t.Form->setClickHandler(t.PrintButton, [this](QObject *) { printDescribed(); });
    if (t.Grid) {
        t.Grid->SetFieldsData(m_fields);
        storeGridLayout(t.Grid, d.GridLayoutTable);
    }
    for (const TGridLayout &g : d.GridLayouts) {
        // Found by object name below the form, so the window must have created and named these
        // grids before it calls describe().
        TKQNDBGrid *grid = t.Form ? t.Form->findChild<TKQNDBGrid *>(g.Grid) : nullptr;
        Q_ASSERT(grid);
        if (grid)
            storeGridLayout(grid, g.Table);
    }
    if ((d.Editors.isEmpty() && d.AuditPrefix.isEmpty()) || !t.EditorPanel)
        return;

    QWidget *panel = t.EditorPanel;
    m_editorGrid = qobject_cast<QGridLayout *>(panel->layout());
    if (!m_editorGrid) {
        Q_ASSERT(!panel->layout());
        m_editorGrid = new QGridLayout(panel);
    }
    // An empty QGridLayout still reports one row, so count() decides whether the panel already
    // holds something to stay below.
    const int firstRow = m_editorGrid->count() ? m_editorGrid->rowCount() : 0;
    EditorFactory factory(t.Source, d.Table, m_fields);
    QList<QPair<QLabel *, QWidget *>> pairs;
    QList<int> spans;
    QString first;
    for (const TEditorData &e : d.Editors) {
        QWidget *w = e.Make ? e.Make(panel) : factory.makeEditor(e, panel);
        // A null label tells LayOutEditors() to share the place before; the first pair gets a
        // label in any case, as there is no place to share yet.
        pairs.append({e.SamePlace && !pairs.isEmpty() ? nullptr : factory.makeLabel(e, panel), w});
        // Appended for shared places too, to keep spans and pairs in step by index.
        spans.append(e.Span);
        // The first editor that is writable, factory-made and in its own place gets the focus,
        // unless the query already names a control.
        if (first.isEmpty() && !e.ReadOnly && !e.ClickFocus && !e.Make && !e.SamePlace)
            first = w->objectName();
    }
    int row = LayOutEditors(m_editorGrid, pairs, spans, d.Across, firstRow);
    if (!d.AuditPrefix.isEmpty()) {
        pairs.clear();
        for (const EditorFactory::AuditEditor &a : factory.makeAuditEditors(panel, d.AuditPrefix))
            pairs.append({a.label, a.edit});
        // Audit editors start in the row after the last editor, at least two across, each taking
        // one place.
        LayOutEditors(m_editorGrid, pairs, {}, qMax(2, d.Across), row);
    }
    if (t.Query && t.Query->ActiveControl.isEmpty())
        t.Query->ActiveControl = first;
}

void TDescribedWindow::storeGridLayout(TKQNDBGrid *grid, const QString &table) const
{
    // Without a layout form name no grid of the window stores its layout, whatever its table.
    if (m_description.GridLayoutForm.isEmpty())
        return;
    grid->StoreLayoutUnder(m_description.GridLayoutForm, table);
}

TKQNDBGrid *TDescribedWindow::makeListGrid(QWidget *parent, const QString &name)
{
    const Target t = describeTarget();
    Q_ASSERT(t.Query);
    TKQNDBGrid *grid = t.Query->MakeListGrid(parent, t.Source, name);
    storeGridLayout(grid, m_description.GridLayoutTable);
    return grid;
}

// Calling it again with the same rows does nothing, so handlers are not connected twice. New rows
// replace the old connections, and null only drops them. The form is the connection context, so
// the connections end with it.
void TDescribedWindow::followRecords(Dataset *rows)
{
    if (m_followed == rows)
        return;
    const Target t = describeTarget();
    // Only the hook's own connections go: the window's other handlers on those rows stay.
    for (const QMetaObject::Connection &c : m_following)
        QObject::disconnect(c);
    m_following.clear();
    m_followed = rows;
    if (!rows || !t.Form)
        return;
    auto shown = [this] { recordShown(); };
    m_following = {QObject::connect(rows, &Dataset::scrolled, t.Form, shown),
                   QObject::connect(rows, &Dataset::rowsReset, t.Form, shown),
                   QObject::connect(rows, &Dataset::recordChanged, t.Form, shown)};
}

// The result has at least one entry, because Print stands in when Printouts is empty;
// describedPrint() takes the first on that ground.
QList<TPrintout> TDescribedWindow::describedPrintouts() const
{
    const TWindowDescription &d = m_description;
    if (!d.Printouts.isEmpty())
        return d.Printouts;
    return {{.Request = d.Print, .Empty = d.PrintEmpty}};
}

bool TDescribedWindow::describesPrint() const
{
    const QList<TPrintout> printouts = describedPrintouts();
    return std::any_of(printouts.begin(), printouts.end(),
                       [](const TPrintout &o) { return !o.Request.PrintIndex.isEmpty(); });
}

PrintRequest TDescribedWindow::describedPrint() const { return describedPrint(describedPrintouts().value(0)); }

PrintRequest TDescribedWindow::describedPrint(const TPrintout &printout) const
{
    // describeTarget() and completePrint() are not const, though this call is.
    auto *self = const_cast<TDescribedWindow *>(this);
    const Target t = self->describeTarget();
    PrintRequest p = printout.Request;
    // The window completes the request before the defaults go in, so what it sets is kept and only
    // gaps are filled. An empty request, known by its empty print key, means print nothing.
    if (!(printout.Complete ? printout.Complete(p) : self->completePrint(p)))
        return {};
    Dataset *rows = t.Query ? static_cast<Dataset *>(t.Query) : (t.Source ? t.Source->dataset() : nullptr);
    // A request that names no dataset prints the window's rows.
    if (!p.BookmarkDataSet && !p.ExportDataSet)
        p.BookmarkDataSet = p.ExportDataSet = rows;
    if (p.ExportReportName.isEmpty() && t.Form)
        p.ExportReportName = t.Form->windowTitle();
    // Hidden columns and those with a negative width stay out of the default export.
    if (p.ExportColumns.isEmpty() && m_fields)
        for (const TFieldsData &f : *m_fields)
            if (f.Visible && f.Width >= 0)
                p.ExportColumns.append({f.FieldName, QString(), f.Caption});
    // Rights equal to a default-made value count as not given.
    if (p.Rights == TUserRights{} && t.Rights)
        p.Rights = *t.Rights;
    return p;
}

// Narrows the printouts to those with a print key that are offered now, lets the user choose when
// there are several, completes the chosen request, then shows a preview or opens the print entry.
// Each step can end the call quietly; only the check for rows gives a message.
void TDescribedWindow::printDescribed()
{
    const Target t = describeTarget();
    QList<TPrintout> offered;
    for (const TPrintout &o : describedPrintouts())
        if (!o.Request.PrintIndex.isEmpty() && (!o.Offered || o.Offered()))
            offered << o;
    if (offered.isEmpty())
        return;
    qsizetype chosen = 0;
    if (offered.size() > 1) {
        QStringList items;
        for (const TPrintout &o : offered)
            items << o.Caption;
        // The chooser counts from 1: the second item gives index 1, and a result of 0 becomes -1,
        // which ends the call.
        chosen = SelectOneOf(items, m_description.PrintChoice) - 1;
        if (chosen < 0)
            return;
    }
    const TPrintout &printout = offered.at(chosen);
    const PrintRequest p = describedPrint(printout);
    if (p.PrintIndex.isEmpty())
        return;
    // Stands before the check for rows, so a printout's own preview is shown for an empty list
    // too.
    if (printout.Preview && !WindowRegistry::has(kinds::PrintEntry)) {
        printout.Preview();
        return;
    }
    if (!printout.Empty && (!p.BookmarkDataSet || !p.BookmarkDataSet->active() || p.BookmarkDataSet->isEmpty())) {
        ShowPromptMsg(QStringLiteral("没有数据，不能打印"));
        return;
    }
    OpenOptions options{.LockedButton = t.PrintButton};
    // The callback is copied out because `printout` refers into the local list, which is gone once
    // this call returns.
    if (const std::function<void()> after = printout.After)
        options.After = [after](QWidget *) { after(); };
    OpenPrintEntry(t.Form, p, options);
}

bool TDescribedWindow::verifyDescribed()
{
    const Target t = describeTarget();
    const TVerifyPart &v = m_description.Verify;
    // A verify part counts as present only when Statuses is filled; a Chooser alone does not
    // enable the step.
    if (!v || !t.Query)
        return false;
    return VerifyCurrentRow(t.Form, t.Query, v.Table.isEmpty() ? m_description.Table : v.Table, v);
}

TFindFormDialog *MakeSearchDialog(QObject *owner, const TSearchPart &search, TFieldsDataRef fields)
{
    TFindFormDialog *dialog = MakeFindDialog(owner, search.Caption);
    dialog->SqlType = urStandard;
    if (search.Pickers) {
        // Copies, so that the handler does not depend on `search` outliving this call.
        const TPopupWindowEvent pickers = search.Pickers;
        const QStringList none = search.NoPicker;
        dialog->PopupWindow = [pickers, none](QString &value, QString &id, QString &field) {
            // The field name is trimmed and put in upper case before the lookup, so NoPicker
            // entries must be written in upper case.
            if (!none.contains(field.trimmed().toUpper()))
                pickers(value, id, field);
        };
    }
    dialog->SetFieldsData(std::move(fields));
    dialog->AllDataSQL = search.AllDataSql;
    return dialog;
}

std::optional<TSearchResult> AskSearch(TFindFormDialog *dialog)
{
    if (!dialog->Execute())
        return std::nullopt;
    return TSearchResult{dialog->ChosenCondition(), dialog->ChosenBoundCondition(), kSearchCaption + dialog->ChosenText()};
}

TSearchResult CancelledSearch(const TSearchPart &search)
{
    // The condition text also serves as the bound statement, with no values to bind.
    return {search.CancelCondition, {search.CancelCondition, {}}, search.CancelCaption};
}

// Builds one "key = ?" term per key, joined by AND, and binds the values in the same order.
// oldValue() is used so that a key edited but not yet saved still finds the stored row. The result
// is trimmed to compare equal with the trimmed status in VerifyCurrentRow().
QString StoredStatus(TKQQuery *rows, const QString &table, const QStringList &keys)
{
    QStringList terms;
    QVariantList values;
    for (const QString &k : keys) {
        terms << k + QStringLiteral(" = ?");
        const Field *f = rows->fieldByName(k);
        // A row being added has no stored key yet: its key as typed.
        values << (rows->state() == DatasetState::Insert ? f->value() : f->oldValue());
    }
    return GetSQLValueStr(rows->databaseName(),
                          QStringLiteral("SELECT STATUS FROM %1 WHERE %2").arg(table, terms.join(QStringLiteral(" AND "))), values)
        .trimmed();
}

// Returns false without writing when there is no current row, when the chooser is cancelled or
// gives back the present status, or when the stored status has moved on.
bool VerifyCurrentRow(QWidget *owner, TKQQuery *rows, const QString &table, const TVerifyPart &verify)
{
    if (!rows || !rows->active() || rows->isEmpty())
        return false;
    const QString current = rows->fieldByName(QStringLiteral("STATUS"))->asString().trimmed();
    const std::optional<QString> choice =
        verify.Chooser ? verify.Chooser(owner, current) : ChooseOtherStatus(owner, verify.Statuses, current);
    if (!choice || *choice == current)
        return false;
    // Another workstation may have changed the status since the rows were read.
    if (!verify.Keys.isEmpty()) {
        // Read after the chooser closes, so a change made while it stood open is noticed as well.
        const QString stored = StoredStatus(rows, table, verify.Keys);
        if (stored != current) {
            ShowPromptMsg(QStringLiteral("该记录的状态已经被其他用户审核成 ") + stored +
                          QStringLiteral("，请重新打开窗口刷新数据后再审核"));
            return false;
        }
    }
    ReadServerDateTime();
    // Name and date are set before VerifyRecord(), which is handed only the status.
    rows->VerifyName = G().CurrentUserName;
    rows->VerifyDate = G().ServerDate;
    rows->VerifyRecord(*choice);
    return true;
}

// Parts the description leaves empty are not touched, so rows that belong to an opener keep their
// own settings there.
void TDescribedWindow::applyRowRules(TKQQuery *rows) const
{
    const TWindowDescription &d = m_description;
    if (!rows)
        return;
    TCheckDataArray checks;
    // Uniqueness checks go into the list ahead of the further checks.
    for (const TUniqueRule &u : d.Unique)
        checks << UniqueRuleCheck(d.Table, u);
    checks << d.Checks;
    if (!checks.isEmpty())
        rows->SetCheckData(checks);
    if (!d.Insert.isEmpty())
        rows->SetInsertData(d.Insert);
    if (!d.EditableStatus.isEmpty()) {
        // Status rules are switched on only when at least one editable status is listed.
        rows->ActiveStatus = true;
        for (const QString &s : d.EditableStatus)
            rows->setStatusEditValue(s);
    }
}

} // namespace velmora
