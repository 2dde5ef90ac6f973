/*
 * Browses, searches and edits a one-column value list in a single dialog. SetEditTable() checks
 * the requested names against the schema and builds the SELECT that ShowAll() and the first
 * opening use; Search() swaps in a filtered one through reopen(). The dataset's state decides what
 * is on screen: followState() exchanges the search box and the value editor, and
 * showCurrentValue() copies the current row into the search box. PickEditTableValue() runs the
 * whole sequence for a caller: name the list, hand over rights, open, show, read the row.
 */
#include "SelectEditFormUnit.h"

#include "DBControls.h"
#include "Database.h"
#include "DbError.h"
#include "KQDataSourceUnit.h"
#include "KQEditUnit.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "Prompt.h"
#include "ByteWidth.h"
#include "KQBasePopFormUnit.h"
#include "TableStatements.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace velmora {

namespace {

// The value column first, then the audit columns (captions filled by describe()).
TFieldsDataArray valueListColumns(const QString &field, const QString &caption)
{
    return {
        {.FieldName = field, .Caption = caption, .DataType = "C", .Width = 60, .Required = true},
        {.FieldName = "CREATE_NAME", .DataType = "C", .Width = 10},
        {.FieldName = "CREATE_DATE", .DataType = "D", .Width = 12},
        {.FieldName = "EDIT_NAME", .DataType = "C", .Width = 10},
        {.FieldName = "EDIT_DATE", .DataType = "D", .Width = 12},
    };
}

} // namespace

// Builds the dialog before any list is known. CREATE_NAME stands in as the value column, and
// m_table stays empty until SetEditTable(), which is why Search() and ShowAll() test it first.
TSelectEditForm::TSelectEditForm(QWidget *owner) : TKQAppPopForm(owner)
{
    setObjectName(QStringLiteral("SelectEditForm"));
    setWindowTitle(QStringLiteral("数据选择编辑窗口"));
    resize(560, 420);

    // The value while adding or editing; in its place the search text while browsing.
    describe({.Fields = valueListColumns(QStringLiteral("CREATE_NAME"), AuditCaption(QStringLiteral("CREATE_NAME"))),
              .Editors = {{.Name = "KQDBEdit1", .Caption = "数据输入", .Kind = TEditorKind::Text, .Into = Into(KQDBEdit1),
                           .LabelInto = Into(Label1)},
                          {.Name = "KQEdit1", .Make = [this](QWidget *p) { return searchBox(p); }, .SamePlace = true}}},
             Panel3);
    editorGrid()->setContentsMargins(0, 0, 0, 0);
    Label1->setObjectName(QStringLiteral("Label1"));

    // The bar: close, OK, add, edit, delete, save, cancel and the whole list.
    button_find->hide();
    Button_Print->hide();
    auto *bar = static_cast<QHBoxLayout *>(Panel2->layout());
    for (QPushButton *b : {button_close, button_Ok, button_add, button_edit, button_delete, button_save, button_cancel})
        bar->addWidget(b);
    button_add->setText(QStringLiteral("增加[F5]"));
    button_all = KQBarButton(Panel2, "button_all", QStringLiteral("全部数据"));
    // The form and DS each hold pointers to the two hidden buttons, so both sets are cleared.
    StandardButtons.Find = nullptr;
    StandardButtons.Print = nullptr;
    DS->Button_Find = nullptr;
    DS->Button_Print = nullptr;
    setClickHandler(button_all, [this](QObject *) { ShowAll(); });

    Query->setDatabaseName(QString::fromLatin1(kMainDatabaseName));
    setControlTag(Query, 1); // the dialog's own close guard speaks for an open record
    Query->SqlType = G().CurrentSqlType;
    const Globals &g = G();
    KQDBEdit1->setColor(g.BrowseColor);
    KQDBEdit1->setColorOnFocus(g.FocusColor);
    kqedit::setBaseColor(DBGrid, g.BrowseColor);
    DBGrid->ColorOnFocus = g.BrowseColor;

    // Values are kept only with the rights the opener hands over.
    Rights = TUserRights{};

    // Enter in the search box searches and keeps the focus there.
    KQEdit1->OnSelect = [this](bool &keepFocus) {
        keepFocus = true;
        Search();
    };
    // A double click goes through the OK button, so it meets the same editing check as a click on
    // it.
    DBGridDblClick = [this] { clickByKey(button_Ok); };
    // Scrolling covers moves between rows; the handler below covers a post, after which the same
    // row may hold a new value.
    connect(Query, &Dataset::scrolled, this, [this] { showCurrentValue(); });
    Query->setHandler(DatasetEvent::AfterPost, [this](Dataset *) { showCurrentValue(); });
    connect(DS, &DataSource::stateChanged, this, [this] { followState(); });
    // The signal reports changes of state, so the initial state has to be applied by hand.
    followState();
}

// An unfinished record is cancelled, not posted. Both calls run in the destructor body, while the
// members used by the handlers connected in the constructor still exist.
TSelectEditForm::~TSelectEditForm()
{
    if (Query->isEditing())
        Query->cancel();
    Query->close();
}

void TSelectEditForm::SetEditTable(const QString &FieldName, const QString &Caption, const QString &TableName)
{
    // The lookups have to succeed before any member is touched, so a throw leaves a previously set
    // list as it was. A field name that differs from the schema's in case or surrounding blanks is
    // still accepted.
    const schema::TableDef *t = schema::findTable(TableName.trimmed());
    const schema::ColumnDef *c = t ? schema::valueListColumn(*t) : nullptr;
    if (!c || FieldName.trimmed().compare(QLatin1String(c->name), Qt::CaseInsensitive) != 0)
        throw DatasetError(QStringLiteral("%1.%2 不是数据库结构中的数据列表").arg(TableName, FieldName));
    // From here on only the schema's own spelling of the names reaches SQL.
    m_table = QLatin1String(t->name);
    m_field = QLatin1String(c->name);
    m_caption = Caption;
    m_selectSql = QStringLiteral("SELECT *  FROM ") + m_table + QStringLiteral(" ORDER BY ") + m_field;

    // The list named: its table (insert, modify and delete keyed by the old value),
    // columns and uniqueness; the editors stay as they are.
    describe({.Table = m_table,
              .Fields = valueListColumns(m_field, Caption),
              .Unique = {{.Columns = {m_field}, .Message = Caption + QStringLiteral("重复")}}});
    Query->setSqlText(m_selectSql);
    KQDBEdit1->setDataField(m_field);
    // The limit counts bytes, not characters, so its value comes from the column's byte width.
    limitBytes(KQDBEdit1, schema::columnByteWidth(*c));
    Label1->setText(Caption);
    setWindowTitle(Caption + QStringLiteral("数据选择编辑窗口"));
}

QWidget *TSelectEditForm::searchBox(QWidget *parent)
{
    KQEdit1 = new TKQEdit(parent);
    KQEdit1->setObjectName(QStringLiteral("KQEdit1"));
    KQEdit1->setColor(QColor(0xFF, 0xFF, 0x2F)); // $002FFFFF
    setControlTag(KQEdit1, 100);                  // the search box keeps its colour and its input in every state
    return KQEdit1;
}

void TSelectEditForm::FormShow()
{
    ReadServerDateTime();
    TKQAppPopForm::FormShow();
    KQDBEdit1->setImeName(G().ImeName);
    // PickEditTableValue() has opened the query by now; other openers may leave that to this
    // method. The display width is set below in either case, as the field can be looked up once
    // the query is open.
    if (!Query->active())
        Query->OpenQuery();
    if (Field *f = Query->findField(m_field))
        f->setDisplayWidth(60);
    followState();
}

// Vetoes closing while a record is being added or changed. Otherwise canClose keeps the value it
// came with.
void TSelectEditForm::FormCloseQuery(bool &canClose)
{
    if (Query->isEditing()) {
        ShowPromptMsg(QStringLiteral("必须保存或取消新增、修改的数据"));
        canClose = false;
    }
}

void TSelectEditForm::button_saveClick(QObject *)
{
    if (!Query->isEditing())
        return;
    // Puts the text on screen into the field before the record is saved, so that the saved value
    // is the one the user sees.
    KQDBEdit1->field()->setAsString(KQDBEdit1->text()); // the check trims its trailing blanks
    Query->SaveRecord();
    DBGrid->setFocus();
}

void TSelectEditForm::button_cancelClick(QObject *)
{
    Query->CancelRecord();
    DBGrid->setFocus();
}

// While a record is open OK does nothing and gives no message; the user has to save or cancel
// first.
void TSelectEditForm::button_OkClick(QObject *)
{
    if (Query->isEditing())
        return;
    TKQAppPopForm::button_OkClick(this);
}

// Replaces the list by the rows whose value contains the typed text. An open record blocks it,
// because reopening closes the query.
void TSelectEditForm::Search()
{
    if (m_table.isEmpty() || Query->isEditing())
        return;
    const QString db = QString::fromLatin1(kMainDatabaseName);
    const QString like = DbRegistry::dialect(db).likeCaseless(m_field, QStringLiteral(":FIND_TEXT"));
    // The text travels as a parameter and not as part of the statement: " ab " becomes "%ab%", and
    // an empty box gives "%%", which matches any non-null value. It is read before reopen(), since
    // a scroll can overwrite the box.
    Query->setParam(QStringLiteral("FIND_TEXT"), QStringLiteral("%") + KQEdit1->text().trimmed() + QStringLiteral("%"));
    reopen(QStringLiteral("SELECT *  FROM ") + m_table + QStringLiteral(" WHERE ") + like + QStringLiteral(" ORDER BY ") +
           m_field);
    KQEdit1->setFocus();
}

void TSelectEditForm::ShowAll()
{
    if (m_table.isEmpty() || Query->isEditing())
        return;
    // m_selectSql has no placeholder, so the FIND_TEXT value left by a search is dropped first.
    Query->clearParams();
    reopen(m_selectSql);
}

// Closes, changes the statement and opens again, in that order. The display width is set anew
// because the field is looked up again after opening.
void TSelectEditForm::reopen(const QString &sql)
{
    Query->CloseQuery();
    Query->setSqlText(sql);
    Query->OpenQuery();
    if (Field *f = Query->findField(m_field))
        f->setDisplayWidth(60);
}

// Mirrors the current row in the search box, or clears the box when there is no row. It stays out
// of the way during editing, when the box is hidden.
void TSelectEditForm::showCurrentValue()
{
    if (!Query->active() || Query->isEditing())
        return;
    Field *f = Query->findField(m_field);
    KQEdit1->setText(f && !Query->isEmpty() ? f->asString().trimmed() : QString());
}

// Applies one of two layouts, editing or browsing. Label1 serves both: it shows the list's caption
// beside the editor and the search hint beside the search box.
void TSelectEditForm::followState()
{
    const bool editing = Query->isEditing();
    Label1->setText(editing ? m_caption : QStringLiteral("按回车键进行查找"));
    KQDBEdit1->setVisible(editing);
    KQDBEdit1->setDataReadOnly(!editing);
    KQEdit1->setVisible(!editing);
    // OK picks only while browsing (within any rights: picking needs none).
    button_Ok->setEnabled(!editing);
    button_all->setEnabled(!editing);
    // The constructor calls this before the dialog is visible, so focus is left alone then;
    // FormShow() calls it again.
    if (!isVisible())
        return;
    if (editing)
        KQDBEdit1->setFocus();
    else
        KQEdit1->setFocus();
}

// The picker lives on the stack, so the value is copied out before its destructor closes the
// query. A row whose value is blank yields an empty string; nullopt means cancelled, an empty list
// or a missing column.
std::optional<QString> PickEditTableValue(QWidget *owner, const QString &field, const QString &caption,
                                          const QString &table, const TUserRights &rights)
{
    TSelectEditForm picker(owner);
    picker.SetEditTable(field, caption, table);
    picker.Rights = rights;
    picker.Query->OpenQuery();
    ForceFocus(&picker);
    if (DialogRunner::exec(&picker) != QDialog::Accepted || picker.Query->isEmpty())
        return std::nullopt;
    Field *chosen = picker.Query->findField(picker.fieldName());
    if (!chosen)
        return std::nullopt;
    return chosen->asString().trimmed();
}

} // namespace velmora
