/*
 * Lists the money rows that belong to one owner row, shows that row's names and amounts in a
 * header, and lends derived windows their pickers, status checks, row colours and printing. A
 * derived constructor builds the header and the description; takeRequest then has to supply the
 * datasets, rights and rounding before FormShow, which already reads the rights. OwnerRows() and
 * OfPlanLine() decide which row owns the list, and the query, the amounts and the keys of new rows
 * follow them. Refusals show a message and throw AbortError, so the calling action stops there.
 */
#include "RoomMoneyFormUnit.h"

#include "RightsNames.h"
#include "DBControls.h"
#include "DbError.h"
#include "KQDataSourceUnit.h"
#include "DatasetRows.h"
#include "KQEditUnit.h"
#include "KQFun.h"
#include "MoneyText.h"
#include "KQGlobalUnit.h"
#include "ListPreview.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "Prompt.h"
#include "SelectEditFormUnit.h"
#include "SelectEmployeeFormUnit.h"
#include "WindowKinds.h"
#include "WindowOpener.h"
#include "WindowRegistry.h"

#include <QScopeGuard>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace velmora {

namespace {

const QString kUnverified = QStringLiteral("未审核");
const QString kVerified = QStringLiteral("已审核");

QString db() { return QString::fromLatin1(kMainDatabaseName); }

} // namespace

// The configured caption wins, then the built-in one, then the column name itself. With nothing
// configured ROOM_PAY_MONEY reads 已付房款, while a column outside the four built-in ones comes back
// unchanged.
QString RoomCaption(const QString &column)
{
    // Until the room cards have read the configured captions.
    static const QHash<QString, QString> fallback = {
        {QStringLiteral("REAL_ROOM_SUM_MONEY"), QStringLiteral("房款总金额")},
        {QStringLiteral("ROOM_FIRST_PAY_MONEY"), QStringLiteral("首付房款")},
        {QStringLiteral("ROOM_PAY_MONEY"), QStringLiteral("已付房款")},
        {QStringLiteral("ROOM_OWE_MONEY"), QStringLiteral("未付房款")},
    };
    const QString c = G().RoomFieldCaption.value(column);
    return !c.isEmpty() ? c : fallback.value(column, column);
}

TRoomMoneyForm::TRoomMoneyForm(QWidget *owner, const QString &formName, const QString &caption) : TKQAppPopForm(owner)
{
    setObjectName(formName);
    setWindowTitle(caption);
    setFixedSize(680, 400);
    // The opener hands the rights over; without them the window has none.
    Rights = TUserRights();
    ComposeName = velmora::rights::SalesGroup;
    Query->setDatabaseName(db());
    Query->SqlType = G().CurrentSqlType;
    DBGrid->UserID = G().CurrentUserID;

    m_header = new QGridLayout(Panel3);
    m_header->setContentsMargins(0, 0, 0, 4);
    m_header->setHorizontalSpacing(6);
    m_header->setVerticalSpacing(3);
    // The fields in the order of their descriptors (prints and exports follow it).
    Query->setHandler(DatasetEvent::AfterOpen, [this](Dataset *) { ArrangeFields(); });

    setClickHandler(Button_Print, [this](QObject *) { PrintMoney(); });
    // No search in these windows.
    button_find->hide();
    // The search button is also taken out of both button sets, so neither keeps working with a
    // button that is hidden.
    StandardButtons.Find = nullptr;
    DS->Button_Find = nullptr;
}

// A row still being edited is cancelled before the query closes, so closing the window drops
// unsaved input. The window's own picker is deleted here, and deleting null is harmless when none
// was made; the shared picker belongs to the opener and is left alone.
TRoomMoneyForm::~TRoomMoneyForm()
{
    if (Query->isEditing())
        Query->cancel();
    Query->close();
    delete m_ownPicker;
}

// Must run before the window is shown: until then the rights are empty and the dataset pointers
// null. The picker cast gives null for a missing or differently typed object, and Employees() then
// makes one of its own.
void TRoomMoneyForm::takeRequest(const RoomWindowRequest &r)
{
    RoomDataSet = r.RoomDataSet;
    PlanLineDataSet = r.PlanLineDataSet;
    m_picker = qobject_cast<TSelectEmployeeForm *>(r.EmployeePicker.data());
    Rights = r.Rights;
    r.Money.applyTo(MoneyDecimals, MoneyRoundMode);
    MasterDataSetPath = r.MasterDataSetPath;
    FieldDescriptors = r.PrintFields;
}

// The texts are matched to the export columns by position, so a column without a sum still needs
// its empty entry; leaving one out shifts the later sums to the left.
TExcelFieldArray ExportSumsRow(const QStringList &texts)
{
    TExcelFieldArray row;
    for (const QString &t : texts)
        row.append({.FieldName = t});
    return row;
}

// The opener's picker is held by a QPointer, so if it is destroyed meanwhile the next call falls
// through to a private picker, which is made once and then reused.
TSelectEmployeeForm *TRoomMoneyForm::Employees()
{
    if (m_picker)
        return m_picker;
    if (!m_ownPicker)
        m_ownPicker = new TSelectEmployeeForm(this);
    return m_ownPicker;
}

// An empty dataset counts as having no row unless it is being edited: the first row being entered
// is not stored yet, but its fields can already be read. A missing field gives '' as well.
QString TRoomMoneyForm::RowText(Dataset *ds, const QString &field)
{
    if (!ds || !ds->active() || (ds->isEmpty() && !ds->isEditing()))
        return QString();
    const Field *f = ds->findField(field);
    return f ? f->asString().trimmed() : QString();
}

QString TRoomMoneyForm::PlainMoney(const QString &text) { return MoneyDisplayText(StrToMoney(text)); }

// Each header column takes two grid columns, caption then value, and a span widens the value
// alone. The room name at column 0 with span 2 has its caption in grid column 0 and its value in 1
// to 3, so the buyer at column 2 starts at grid column 4.
QLabel *TRoomMoneyForm::addHeader(int row, int column, const QString &caption, const QString &name, int span)
{
    auto *c = new QLabel(caption, Panel3);
    c->setObjectName(name + QStringLiteral("Caption"));
    c->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *v = new QLabel(Panel3);
    v->setObjectName(name);
    v->setMinimumWidth(70);
    QFont bold = v->font();
    bold.setBold(true);
    v->setFont(bold);
    m_header->addWidget(c, row, column * 2);
    m_header->addWidget(v, row, column * 2 + 1, 1, span * 2 - 1);
    return v;
}

Dataset *TRoomMoneyForm::OwnerRows() const { return RoomDataSet.data(); }

// Pairs each column name with its new value label in m_amounts, which is what ShowAmounts walks
// through later; the labels stay blank until then.
void TRoomMoneyForm::AddAmounts(int row, const QList<QPair<QString, QString>> &amounts)
{
    for (int i = 0; i < amounts.size(); ++i)
        m_amounts.append({amounts[i].first, addHeader(row, i, amounts[i].second, QStringLiteral("Label_") + amounts[i].first)});
}

void TRoomMoneyForm::ShowAmounts()
{
    for (const auto &a : m_amounts) {
        const QString text = RowText(OwnerRows(), a.first);
        // The column name decides the format: a name ending in _DATE is cut to ten characters, the
        // length of a yyyy-mm-dd date, and anything else goes through the money conversion. A text
        // column added to the header would therefore be read as money.
        a.second->setText(a.first.endsWith(QLatin1String("_DATE")) ? text.left(10) : PlainMoney(text));
    }
}

void TRoomMoneyForm::AddRoomAmounts(int row, const QStringList &columns)
{
    QList<QPair<QString, QString>> amounts;
    for (const QString &c : columns)
        amounts.append({c, RoomCaption(c) + QLatin1Char(':')});
    AddAmounts(row, amounts);
}

void TRoomMoneyForm::addRoomHeader(bool withClient)
{
    LabelRoomAdd = addHeader(0, 0, QStringLiteral("房产名称:"), QStringLiteral("LabelRoomAdd"), 2);
    if (withClient)
        LabelClientName = addHeader(0, 2, QStringLiteral("客户名称:"), QStringLiteral("LabelClientName"), 2);
}

// Both labels are tested because a window may have no room header, or one without the buyer.
void TRoomMoneyForm::recordShown()
{
    if (LabelRoomAdd)
        LabelRoomAdd->setText(RowText(RoomDataSet, QStringLiteral("ROOM_ADD")));
    if (LabelClientName)
        LabelClientName->setText(RowText(RoomDataSet, QStringLiteral("CLIENT_NAME")));
    ShowAmounts();
}

QLabel *RoomTitleLabel(QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QStringLiteral("Label1"));
    l->setAlignment(Qt::AlignCenter);
    QFont bold = l->font();
    bold.setBold(true);
    l->setFont(bold);
    return l;
}

TPrintFieldsArray ListedPrintFields(const QList<QPair<QString, QString>> &fields)
{
    TPrintFieldsArray list;
    for (const auto &f : fields)
        list.append({.FieldName = f.first, .Caption = f.second, .DataSet = "M", .MasterList = true, .DetailList = true});
    return list;
}

// The table and order are put into the SQL text as they stand, so they must be names from the
// code; the key values are bound as parameters. The second condition and its parameter depend on
// the same OfPlanLine() test and have to change together.
void TRoomMoneyForm::OpenOwnedRows(const QString &table, const QString &order)
{
    QString sql = QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ROOM_RECORD_ID = :ROOM_RECORD_ID");
    if (OfPlanLine())
        sql += QStringLiteral(" AND CHARGE_OUGHT_ID = :CHARGE_OUGHT_ID");
    Query->CloseQuery();
    Query->setSqlText(sql + QStringLiteral(" ORDER BY ") + order);
    Query->setParam(QStringLiteral("ROOM_RECORD_ID"), RowText(OwnerRows(), QStringLiteral("ROOM_RECORD_ID")));
    if (OfPlanLine())
        Query->setParam(QStringLiteral("CHARGE_OUGHT_ID"), RowText(OwnerRows(), QStringLiteral("CHARGE_OUGHT_ID")));
    Query->OpenQuery();
}

// The owner keys are read and checked before the base class starts the new row, so a refusal
// leaves the query as it was. They are written afterwards, once there is a new row to take them;
// without them the row would not match the condition OpenOwnedRows lists by.
void TRoomMoneyForm::button_addClick(QObject *sender)
{
    const QString room = RowText(OwnerRows(), QStringLiteral("ROOM_RECORD_ID"));
    const QString line = OfPlanLine() ? RowText(OwnerRows(), QStringLiteral("CHARGE_OUGHT_ID")) : QString();
    if (room.isEmpty() || (OfPlanLine() && line.isEmpty())) {
        ShowPromptMsg(QStringLiteral("主数据库页面没有数据纪录，从数据页面不能有新的纪录"));
        throw AbortError();
    }
    TKQAppPopForm::button_addClick(sender);
    Query->fieldByName(QStringLiteral("ROOM_RECORD_ID"))->setAsString(room);
    if (OfPlanLine())
        Query->fieldByName(QStringLiteral("CHARGE_OUGHT_ID"))->setAsString(line);
}

// Sets the flag that makes FormShow tie the button to the verify right and stops button_OkClick
// from running the base class's OK action. A window calling this has to override button_OkClick to
// do the verifying.
void TRoomMoneyForm::UseVerifyButton()
{
    m_verifyButton = true;
    button_Ok->setText(QStringLiteral("审核[F3]"));
    DS->Button_Check = button_Ok;
    StandardButtons.Check = button_Ok;
}

// The server time is read first, so that derived windows can use the server date as soon as this
// returns.
void TRoomMoneyForm::FormShow()
{
    ReadServerDateTime();
    TKQAppPopForm::FormShow();
    if (m_verifyButton)
        button_Ok->setEnabled(Rights.Verify && !DS->isEditing());
}

void TRoomMoneyForm::button_OkClick(QObject *sender)
{
    if (!m_verifyButton)
        TKQAppPopForm::button_OkClick(sender);
}

// Compares the status held in the table, not the one in the loaded row, which may be out of date.
// The exception ends the caller's save or delete, so call this before anything is written.
void TRoomMoneyForm::RefuseIfVerified(const QString &table, const QStringList &keyFields, const QString &message) const
{
    if (StoredStatus(Query, table, keyFields) == kVerified) {
        ShowPromptMsg(message);
        throw AbortError();
    }
}

// An empty key list is how the re-read is switched off, so the key fields have an effect only with
// `reRead`.
void TRoomMoneyForm::VerifyCurrent(const QString &table, const QStringList &keyFields, bool reRead)
{
    VerifyCurrentRow(this, Query, table, {.Statuses = {kUnverified, kVerified}, .Keys = reRead ? keyFields : QStringList()});
}

bool TRoomMoneyForm::PickValue(const QString &field, const QString &caption, const QString &table)
{
    if (!Query->isEditing())
        return false;
    const auto chosen = PickEditTableValue(this, field, caption, table, Rights);
    // Editing is tested again because the dialog runs its own event loop, during which the edit
    // may have ended; the field must not be written then.
    if (!chosen || !Query->isEditing())
        return false;
    Query->fieldByName(field)->setAsString(*chosen);
    return true;
}

// Works like PickValue, with the same second test for editing after the dialog. Department mode is
// switched off on each call because the picker is shared and another window may have left it on.
bool TRoomMoneyForm::PickEmployee(const QString &field)
{
    if (!Query->isEditing())
        return false;
    TSelectEmployeeForm *picker = Employees();
    picker->DepartmentMode = false;
    ForceFocus(picker);
    if (DialogRunner::exec(picker) != QDialog::Accepted || !Query->isEditing())
        return false;
    if (!picker->Query_Select->active() || picker->Query_Select->isEmpty())
        return false;
    Query->fieldByName(field)->setAsString(
        picker->Query_Select->fieldByName(QStringLiteral("EMPLOYEE_NAME"))->asString().trimmed());
    return true;
}

// The rule is copied into the grid's callback and runs whenever a cell is painted, so it should
// stay cheap and whatever it captures must outlive the grid's painting. A selected cell changes
// its text colour only, and an invalid background leaves the cell to the grid.
void TRoomMoneyForm::ColourRows(RowColour rule)
{
    DBGrid->OnApplyCellAttr = [rule](TKQNDBGrid *grid, Field *, TCellCanvas &canvas, const TGridDrawState &state) {
        const RowColours c = rule(state.row);
        if (!c.background.isValid())
            return;
        if (state.selected) {
            canvas.fontColor = c.selectedText;
            return;
        }
        canvas.brushColor = c.background;
        canvas.fontColor = grid->palette().color(QPalette::Text);
    };
}

// The index advances only for descriptors whose field exists, so the positions have no gaps: with
// descriptors A, B, C and no field B, A gets 0 and C gets 1.
void TRoomMoneyForm::ArrangeFields()
{
    if (!Query->FieldsData)
        return;
    int index = 0;
    for (const TFieldsData &d : *Query->FieldsData)
        if (Field *f = Query->findField(d.FieldName))
            f->setIndex(index++);
}

// Hiding is not enough: the button set is cleared too, so that the standard handling has no add,
// edit, delete, save or cancel button to act on.
void TRoomMoneyForm::ListOnly()
{
    for (QPushButton *b : {button_add, button_edit, button_delete, button_save, button_cancel})
        b->hide();
    StandardButtons.Add = StandardButtons.Edit = StandardButtons.Delete = nullptr;
    StandardButtons.Save = StandardButtons.Cancel = nullptr;
}

// Adding a widget that is already in the layout moves it to the end, so one pass over the list
// produces its order. The cast relies on Panel2 having a horizontal box layout.
void TRoomMoneyForm::ArrangeBar(const QList<QPushButton *> &buttons)
{
    auto *bar = static_cast<QHBoxLayout *>(Panel2->layout());
    for (QPushButton *b : buttons)
        bar->addWidget(b);
}

// Blue comes first in the value: 0x00FF97CB is blue FF, green 97, red CB, which is #CB97FF in the
// usual notation.
QColor TRoomMoneyForm::Bgr(unsigned value) { return QColor(bgrColor(value)); }

TDescribedWindow::Target TRoomMoneyForm::describeTarget()
{
    Target t = TKQAppPopForm::describeTarget();
    t.PrintButton = nullptr;
    return t;
}

bool TRoomMoneyForm::completePrint(PrintRequest &p)
{
    p.ExportEnabled = true;
    p.ExportSerialColumn = true;
    return true;
}

// A closed query stops silently, and an empty PrintIndex means there is nothing to print with.
void TRoomMoneyForm::PrintMoney()
{
    if (!Query->active())
        throw AbortError();
    const PrintRequest p = describedPrint();
    if (p.PrintIndex.isEmpty())
        return;
    if (WindowRegistry::has(kinds::PrintEntry)) {
        OpenPrintEntry(this, p);
        return;
    }
    // No print entry form yet: the export's columns and totals as a list.
    Query->disableControls();
    // The controls stay disabled until the preview returns, so the grid does not follow the cursor
    // through the rows; the guard enables them again even when an exception leaves the function.
    const auto enable = qScopeGuard([this] { Query->enableControls(); });
    QList<ListReport::Column> columns;
    // Sums are matched to columns by position, and value(i) gives an empty entry when the sums row
    // is shorter than the column list.
    for (int i = 0; i < p.ExportColumns.size(); ++i)
        columns.append({.fieldName = p.ExportColumns[i].FieldName, .caption = p.ExportColumns[i].Caption,
                        .summary = p.ExportSums.value(i).FieldName});
    const QString title = p.ExportTitle.isEmpty() ? p.ExportReportName
                                                  : p.ExportTitle.first().FieldName + QLatin1Char(' ') + p.ExportReportName;
    ShowListPreview(this, objectName() + QStringLiteral(".QuickRep1"), G().CompanyName, title.trimmed(), columns,
                    std::make_unique<DatasetRows>(Query));
}

} // namespace velmora
