/*
 * Lists, edits, verifies and prints the payment plan of one room, and in a second window shows the
 * single plan line that a receipt belongs to. The opener passes the room dataset and the rights
 * through takeRequest; FormShow then loads the lines of the current room. While a line is edited,
 * changes run from principal and interest to the total and on to the owed amount, and handlers
 * before post and delete fill missing amounts or refuse the delete. Status checks before saving,
 * deleting and verifying go back to the database, because other workstations work on the same
 * lines.
 */
#include "SelectClientOughtChargeItemFormUnit.h"

#include "RightsNames.h"
#include "RoomMoneyFormUnit.h"
#include "SaleMoney.h"

#include "ByteWidth.h"
#include "DBControls.h"
#include "Database.h"
#include "DbError.h"
#include "FindFormDialogUnit.h"
#include "KQBasePopFormUnit.h"
#include "KQDataSourceUnit.h"
#include "DatasetRows.h"
#include "KQEditUnit.h"
#include "EditorFactory.h"
#include "KQFun.h"
#include "MoneyText.h"
#include "KQGlobalUnit.h"
#include "ListPreview.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "Prompt.h"
#include "SelectEditFormUnit.h"
#include "SetStatusFormUnit.h"
#include "WindowKinds.h"
#include "WindowOpener.h"
#include "WindowRegistry.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);
const QString kTable = QStringLiteral("KQ_CLIENT_OUGHT_MONEY_TABLE");
// These are the stored STATUS values, not just captions: what the database returns is compared
// with them, and the find list in planColumns spells them out again. A change here has to be made
// there and in the data too.
const QString kUnverified = QStringLiteral("未审核");
const QString kVerified = QStringLiteral("已审核");
const QString &kCompose = velmora::rights::SalesGroup;
const QString &kReceiptsProgram = velmora::rights::ReceiptProgram;
// The read-only receipts of one plan line.
const QString kReceiptsShowKind = kinds::PlanReceiptsShow;

// The order matters: planColumns pairs these names with its captions by index. printClick also
// uses the list to decide which columns get a sum.
const QStringList kMoneyColumns = {QStringLiteral("CHARGE_CORPUS_MONEY"), QStringLiteral("CHARGE_ACCRUAL_MONEY"),
                                   QStringLiteral("CHARGE_SUM_MONEY"), QStringLiteral("CHARGE_PAY_MONEY"),
                                   QStringLiteral("CHARGE_OWE_MONEY")};

// Both windows start from this list. TShowClientOughtChargeItemForm inserts columns by position,
// so adding or moving an entry among the first three changes where its own columns land.
TFieldsDataArray planColumns()
{
    TFieldsDataArray a{
        {.FieldName = "STATUS", .Caption = "状态", .DataType = "C", .Width = 8, .Required = true, .FindKind = "B",
         .FindField = "未审核;已审核", .Footer = "合计"},
        {.FieldName = "CHARGE_ITEM_NAME", .Caption = "款项名称", .DataType = "C", .Width = 20, .Required = true,
         .FindKind = "T", .Footer = "@Count"},
        {.FieldName = "CHARGE_LIMIT_DATE", .Caption = "付款期限", .DataType = "D", .Width = 11, .Required = true, .FindKind = "D"},
    };
    const QStringList captions = {QStringLiteral("应付本金"), QStringLiteral("应付利息"), QStringLiteral("应付合计"),
                                  QStringLiteral("已付金额"), QStringLiteral("未付金额")};
    for (int i = 0; i < kMoneyColumns.size(); ++i) {
        TFieldsData money{.FieldName = kMoneyColumns[i], .Caption = captions[i], .DataType = "N", .FindKind = "T",
                          .Footer = "@Sum", .DisplayFormat = kMoneyDisplayFormat, .EditFormat = "######.##"};
        if (G().AccountingMoneyFormat) {
            money.MoneyCells = 1;
            money.MoneyCellCount = 8;
            money.Width = 15;
        }
        a.append(money);
    }
    a.append({.FieldName = "NOTE", .Caption = "备注", .DataType = "C", .FindKind = "T"});
    const char *audit[][2] = {{"CREATE_NAME", "建档人员"}, {"CREATE_DATE", "建档日期"}, {"EDIT_NAME", "修改人员"},
                              {"EDIT_DATE", "修改日期"}, {"VERIFY_NAME", "审核人员"}, {"VERIFY_DATE", "审核日期"}};
    for (const auto &c : audit) {
        const bool date = QByteArray(c[0]).endsWith("_DATE");
        a.append({.FieldName = QString::fromLatin1(c[0]), .Caption = QString::fromUtf8(c[1]),
                  .DataType = date ? QStringLiteral("D") : QStringLiteral("C"),
                  .FindKind = date ? QStringLiteral("D") : QStringLiteral("T")});
    }
    // The two keys stay invisible, which also keeps them out of the printed columns, but
    // storedStatus needs both of them to identify a line.
    a.append({.FieldName = "ROOM_RECORD_ID", .Caption = "ROOM_RECORD_ID", .DataType = "C", .Visible = false});
    a.append({.FieldName = "CHARGE_OUGHT_ID", .Caption = "序号", .DataType = "C", .Visible = false});
    return a;
}

QPushButton *barButton(QWidget *bar, const char *name, const char *caption)
{
    return KQBarButton(bar, name, QString::fromUtf8(caption));
}

} // namespace

QString TSelectClientOughtChargeItemForm::ReceiptsKind() { return kinds::PlanReceiptsEdit; }

// One class serves both windows. The editor flag adds the interest button and the instalment
// calculator and leaves the record buttons visible; without it the interest editor is read-only,
// and fieldChanged and fillEmptyAmounts do nothing.
TSelectClientOughtChargeItemForm::TSelectClientOughtChargeItemForm(QWidget *owner, bool editor)
    : TKQAppPopForm(owner), m_editor(editor)
{
    setObjectName(editor ? QStringLiteral("SelectClientOughtChargeItemEditForm")
                         : QStringLiteral("SelectClientOughtChargeItemForm"));
    setWindowTitle(editor ? QStringLiteral("房产销售付款计划录入编辑窗口") : QStringLiteral("房产销售付款计划显示窗口"));
    setFixedSize(790, 500);
    // No rights until the opener hands its own over.
    Rights = TUserRights{};
    ComposeName = kCompose;
    Query->setDatabaseName(kDb);
    Query->SqlType = G().CurrentSqlType;

    // The room over the line's editors, four across; total, paid and owed in blue.
    Label1 = RoomTitleLabel(Panel3);
    auto *top = new QGridLayout(Panel3);
    top->setContentsMargins(0, 0, 0, 4);
    top->addWidget(Label1, 0, 0, 1, 8);
    const QColor worked(Qt::blue);
    const int money = 15;
    std::optional<Pick> interest; // the editor's interest opens the interest calculator
    if (editor)
        interest = Pick{.Choose = [this] { interestClick(); return false; }, .Hint = "利息计算", .OnEnter = false};
    // A new line starts as 未审核, which is also the one status listed under EditableStatus. The
    // Choose callbacks capture only this window and read its editors when they run, so they can be
    // described before the editors exist.
    describe({.Table = kTable,
              .Fields = planColumns(),
              .GridLayoutForm = "SelectClientOughtCharge",
              .GridLayoutTable = "SYS_ROOM_MONEY_QUERY_TABLE",
              .Unique = {{.Columns = {"CHARGE_OUGHT_ID"}, .Message = "纪录编号重复", .CheckWhenVerifying = true}},
              .Insert = {{.FieldName = "CHARGE_OUGHT_ID", .Kind = "T", .Length = 12},
                         {.FieldName = "STATUS", .Kind = "A", .Value = kUnverified}},
              .EditableStatus = {kUnverified},
              .Editors = {{.FieldName = "CHARGE_ITEM_NAME", .Name = "KQDBComboEdit_CHARGE_ITEM_NAME",
                           .Button = Pick{.Choose = [this] { return pickItemName(); }},
                           .Into = Into(KQDBComboEdit_CHARGE_ITEM_NAME)},
                          {.FieldName = "CHARGE_LIMIT_DATE", .Name = "KQDBComboEdit_CHARGE_LIMIT_DATE",
                           .Button = Pick{.Choose = [this] { return pickDueDate(); }, .Glyph = gkDropDown,
                                          .EmptyOnly = true},
                           .Into = Into(KQDBComboEdit_CHARGE_LIMIT_DATE)},
                          {.FieldName = "CHARGE_CORPUS_MONEY", .Name = "KQDBEdit_CHARGE_CORPUS_MONEY",
                           .MaxLength = money, .Into = Into(KQDBEdit_CHARGE_CORPUS_MONEY)},
                          {.FieldName = "CHARGE_ACCRUAL_MONEY", .Name = "KQDBEdit_CHARGE_ACCRUAL_MONEY",
                           .MaxLength = money, .Button = interest, .ReadOnly = !editor,
                           .Into = Into(KQDBEdit_CHARGE_ACCRUAL_MONEY)},
                          {.FieldName = "CHARGE_SUM_MONEY", .Name = "KQDBEdit_CHARGE_SUM_MONEY", .MaxLength = money,
                           .ClickFocus = true, .LabelColor = worked, .Into = Into(KQDBEdit_CHARGE_SUM_MONEY)},
                          {.FieldName = "CHARGE_PAY_MONEY", .Name = "KQDBEdit_CHARGE_PAY_MONEY", .MaxLength = money,
                           .LabelColor = worked, .Into = Into(KQDBEdit_CHARGE_PAY_MONEY)},
                          {.FieldName = "CHARGE_OWE_MONEY", .Name = "KQDBEdit_CHARGE_OWE_MONEY", .MaxLength = money,
                           .LabelColor = worked, .Into = Into(KQDBEdit_CHARGE_OWE_MONEY)},
                          {.FieldName = "NOTE", .Name = "KQDBEdit_NOTE", .Into = Into(KQDBEdit_NOTE)}},
              .Across = 4,
              .Print = {.PrintIndex = "SelectOughtChargeItem",
                        .TemplateTable = "SYS_PRINT_COMMISSION_MONEY_TABLE",
                        .TemplateKind = 2,
                        .ExportEnabled = true,
                        .ExportReportName = "房产销售付款计划",
                        .ExportSerialColumn = true}});

    // The search condition under the grid.
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    // makeBars counts on this label taking position 2: it inserts Panel4 at 3, directly beneath
    // it.
    static_cast<QVBoxLayout *>(layout())->insertWidget(2, Label2);
    FindFormDialog = MakeFindDialog(this, QStringLiteral("物业应收费用"));

    makeBars();
    connectRules();
}

void TSelectClientOughtChargeItemForm::makeBars()
{
    // Two bars: verify, the room moves, receipts and instalments above the record
    // buttons, find, print and close.
    Panel4 = new QWidget(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    auto *upper = new QHBoxLayout(Panel4);
    upper->setContentsMargins(0, 0, 0, 0);
    static_cast<QVBoxLayout *>(layout())->insertWidget(3, Panel4);
    button_check = barButton(Panel4, "button_check", "审核");
    button1_first = barButton(Panel4, "button1_first", "首条");
    button1_prior = barButton(Panel4, "button1_prior", "前条");
    button1_next = barButton(Panel4, "button1_next", "下条");
    button1_last = barButton(Panel4, "button1_last", "末条");
    button_pay = barButton(Panel4, "button_pay", "收款明细");
    button_Ok->hide();
    StandardButtons.Ok = button_check; // F3 verifies
    DS->Button_Check = button_check;
    DS->Button_First = button1_first;
    DS->Button_Prior = button1_prior;
    DS->Button_Next = button1_next;
    DS->Button_Last = button1_last;
    upper->addStretch();
    for (QPushButton *b : {button_check, button1_first, button1_prior, button1_next, button1_last, button_pay})
        upper->addWidget(b);
    if (m_editor) {
        button_calculate = barButton(Panel4, "button_calculate", "分期付款计算");
        upper->addWidget(button_calculate);
    } else {
        // Hidden buttons are still added to the bar below; a Qt layout gives hidden widgets no
        // room, so the display window shows no gap.
        for (QPushButton *b : {button_add, button_edit, button_delete, button_save, button_cancel})
            b->hide();
    }
    auto *bar = static_cast<QHBoxLayout *>(Panel2->layout());
    for (QPushButton *b : {button_add, button_edit, button_delete, button_save, button_cancel, button_find,
                           Button_Print, button_close})
        bar->addWidget(b);

    setClickHandler(button_find, [this](QObject *) { findClick(); });
    setClickHandler(button_check, [this](QObject *) { checkClick(); });
    setClickHandler(Button_Print, [this](QObject *) { printClick(); });
    // These four move through the rooms, not the plan lines: -2 and 2 jump to the first and last
    // room, -1 and 1 take one step.
    setClickHandler(button1_first, [this](QObject *) { moveRoom(-2); });
    setClickHandler(button1_prior, [this](QObject *) { moveRoom(-1); });
    setClickHandler(button1_next, [this](QObject *) { moveRoom(1); });
    setClickHandler(button1_last, [this](QObject *) { moveRoom(2); });
    setClickHandler(button_pay, [this](QObject *) { payClick(); });
    if (button_calculate)
        setClickHandler(button_calculate, [this](QObject *) { calculateClick(); });
}

void TSelectClientOughtChargeItemForm::connectRules()
{
    // A new line belongs to the room; the amounts follow each other while editing.
    Query->setHandler(DatasetEvent::AfterInsert, [this](Dataset *) {
        Query->fieldByName(QStringLiteral("ROOM_RECORD_ID"))->setAsString(roomText("ROOM_RECORD_ID"));
    });
    // Also fires for values that fieldChanged writes itself; that is how a new principal travels
    // on to the owed amount.
    connect(Query, &Dataset::fieldChanged, this, [this](Field *f) { fieldChanged(f); });
    Query->setHandler(DatasetEvent::BeforePost, [this](Dataset *) { fillEmptyAmounts(); });
    Query->setHandler(DatasetEvent::BeforeDelete, [this](Dataset *) { beforeDelete(); });
    connect(Query, &Dataset::stateChanged, this, [this] { followButtons(); });
    DBGrid->OnApplyCellAttr = [this](TKQNDBGrid *grid, Field *, TCellCanvas &canvas, const TGridDrawState &state) {
        colourLine(grid, canvas, state);
    };
}

// Paid comes first, then the total, then the owed amount, since each later value is computed from
// earlier ones. With principal 1000, interest 50 and the other three null, paid becomes 0, the
// total 1050 and the owed amount 1050. A total that is already there is kept as it stands.
void TSelectClientOughtChargeItemForm::fillEmptyAmounts()
{
    if (!m_editor)
        return;
    Field *paid = Query->fieldByName(QStringLiteral("CHARGE_PAY_MONEY"));
    if (paid->isNull())
        paid->setValue(Decimal().toVariant());
    // A line saved without amounts stores 0 as its total and owed amount, as its paid amount.
    auto amount = [this](const char *field) { return Query->fieldByName(QLatin1String(field))->asDecimal(); };
    Field *sum = Query->fieldByName(QStringLiteral("CHARGE_SUM_MONEY"));
    if (sum->isNull())
        sum->setValue(
            PlanLineSum(amount("CHARGE_CORPUS_MONEY"), amount("CHARGE_ACCRUAL_MONEY"), MoneyDecimals, MoneyRoundMode)
                .toVariant());
    Field *owed = Query->fieldByName(QStringLiteral("CHARGE_OWE_MONEY"));
    if (owed->isNull())
        owed->setValue(
            PlanLineOwed(sum->asDecimal(), amount("CHARGE_PAY_MONEY"), MoneyDecimals, MoneyRoundMode).toVariant());
}

// Verified lines with money still owed on or after their due date stand out;
// lines not yet verified have a colour of their own.
void TSelectClientOughtChargeItemForm::colourLine(TKQNDBGrid *grid, TCellCanvas &canvas, const TGridDrawState &state)
{
    Dataset *ds = grid->dataset();
    if (!ds || state.row < 0)
        return;
    auto value = [&](const char *name) { return ds->valueAt(state.row, ds->fieldByName(QLatin1String(name))); };
    // A default QColor is invalid; if it stays so, neither rule applied and the grid's own colours
    // remain.
    QColor c;
    if (value("STATUS").toString().trimmed() == kUnverified) {
        c = QColor(255, 210, 255);
    } else {
        const QVariant due = value("CHARGE_LIMIT_DATE");
        const Decimal owed = Decimal::fromVariant(value("CHARGE_OWE_MONEY"));
        // The due day itself counts: a verified line due on 10 March with 0.01 owed is highlighted
        // on 10 March. Lines that are fully paid or have no due date are left plain.
        if (!due.isNull() && owed > Decimal() && due.toDate() <= G().ServerDateValue)
            c = QColor(254, 211, 203);
    }
    if (!c.isValid())
        return;
    if (state.selected) {
        canvas.fontColor = c;
        return;
    }
    canvas.brushColor = c;
    canvas.fontColor = grid->palette().color(QPalette::WindowText);
}

TSelectClientOughtChargeItemForm::~TSelectClientOughtChargeItemForm()
{
    if (Query->isEditing())
        Query->cancel();
    Query->close();
}

// Has to run before FormShow, which reads the room and applies the rights. The room dataset is
// shared with the opener, not copied. The rights replace the empty set from the constructor, so
// without this call the window can neither print nor verify.
void TSelectClientOughtChargeItemForm::takeRequest(const RoomWindowRequest &r)
{
    RoomDataSet = r.RoomDataSet;
    EmployeePicker = r.EmployeePicker.data();
    Rights = r.Rights;
    r.Money.applyTo(MoneyDecimals, MoneyRoundMode);
    MasterDataSetPath = r.MasterDataSetPath;
    FieldDescriptors = r.PrintFields;
}

// Gives an empty text when no room is open or the column is missing, so callers need no checks of
// their own. A missing ROOM_ADD is built from its parts: HOUSE_ADD "A-" and ROOM_ID "101" give
// "A-101".
QString TSelectClientOughtChargeItemForm::roomText(const char *field) const
{
    if (!RoomDataSet || !RoomDataSet->active() || RoomDataSet->isEmpty())
        return QString();
    Field *f = RoomDataSet->findField(QLatin1String(field));
    if (!f && qstrcmp(field, "ROOM_ADD") == 0) // a room list without the address column
        return roomText("HOUSE_ADD") + roomText("ROOM_ID");
    return f ? f->asString().trimmed() : QString();
}

// Asks the database, not the open dataset, so a status set by another workstation since loading is
// seen. The key uses the old values because those match the stored row even if the current ones
// were changed in the edit.
QString TSelectClientOughtChargeItemForm::storedStatus() const
{
    return GetSQLValueStr(kDb,
                          QStringLiteral("SELECT STATUS FROM KQ_CLIENT_OUGHT_MONEY_TABLE WHERE ROOM_RECORD_ID = ? AND "
                                         "CHARGE_OUGHT_ID = ?"),
                          {Query->fieldByName(QStringLiteral("ROOM_RECORD_ID"))->oldValue(),
                           Query->fieldByName(QStringLiteral("CHARGE_OUGHT_ID"))->oldValue()})
        .trimmed();
}

void TSelectClientOughtChargeItemForm::FormShow()
{
    // Comes before the lines are loaded, since colourLine compares due dates with the server date
    // held in G().
    ReadServerDateTime();
    TKQAppPopForm::FormShow();
    Label1->setText(roomText("ROOM_ADD") + QLatin1Char(' ') + roomText("CLIENT_NAME"));
    FindClientOughtItems();
    followButtons();
}

// m_condition outlives the call, so moving to another room repeats the last search there. The room
// id is a bound parameter, while the condition from the find dialog is joined on as SQL text and
// must therefore be a complete expression.
void TSelectClientOughtChargeItemForm::FindClientOughtItems()
{
    Query->CloseQuery();
    QString sql = QStringLiteral("SELECT * FROM KQ_CLIENT_OUGHT_MONEY_TABLE WHERE ROOM_RECORD_ID = :ROOM_RECORD_ID");
    if (!m_condition.isEmpty())
        sql += QStringLiteral(" AND ") + m_condition;
    sql += QStringLiteral(" ORDER BY CHARGE_LIMIT_DATE,CHARGE_ITEM_NAME");
    Query->setSqlText(sql);
    Query->setParam(QStringLiteral("ROOM_RECORD_ID"), roomText("ROOM_RECORD_ID"));
    Query->OpenQuery();
    Label2->setText(QStringLiteral("查找条件：") + m_findText);
}

// Works out the buttons from the query state, the room list and the rights. It runs on each state
// change and again after a child window closes. Room moves are barred while editing, because they
// would close and reload the query under the open edit.
void TSelectClientOughtChargeItemForm::followButtons()
{
    const bool browsing = !Query->isEditing();
    const bool rooms = RoomDataSet && RoomDataSet->active() && !RoomDataSet->isEmpty();
    for (QPushButton *b : {button1_first, button1_prior, button1_next, button1_last})
        b->setEnabled(browsing && rooms);
    // Reads the state just set on button1_first, so it has to follow the loop. Receipts also need
    // their window to be registered.
    button_pay->setEnabled(button1_first->isEnabled() && WindowRegistry::has(ReceiptsKind()));
    if (button_calculate)
        button_calculate->setEnabled(button_add->isEnabled());
    Button_Print->setEnabled(browsing && Rights.Print);
    button_check->setEnabled(browsing && Rights.Verify);
}

// Each write raises fieldChanged again, and that carries a change along. Say the principal goes
// from 900 to 1000 with interest 50 and paid 200, no rounding needed: the first call writes the
// total 1050, the nested call for the total writes owed 850, and the nested call for owed finds
// 850 already there and writes nothing.
void TSelectClientOughtChargeItemForm::fieldChanged(Field *f)
{
    if (!m_editor || m_recalculating || !Query->isEditing())
        return;
    const QString name = f->fieldName().toUpper();
    auto amount = [this](const char *field) { return StrToMoney(Query->fieldByName(QLatin1String(field))->asString()); };
    auto write = [this](const char *field, const Decimal &value) {
        Field *target = Query->fieldByName(QLatin1String(field));
        // A null target is written even when the value is 0, so the field holds 0 and not nothing.
        // Equal values are skipped, which ends the chain of nested calls.
        if (target->isNull() || target->asDecimal() != value)
            target->setValue(value.toVariant());
    };
    // principal or interest -> total -> owed; the owed amount always shows total - paid.
    if (name == QLatin1String("CHARGE_CORPUS_MONEY") || name == QLatin1String("CHARGE_ACCRUAL_MONEY")) {
        write("CHARGE_SUM_MONEY",
              PlanLineSum(amount("CHARGE_CORPUS_MONEY"), amount("CHARGE_ACCRUAL_MONEY"), MoneyDecimals, MoneyRoundMode));
    } else if (name == QLatin1String("CHARGE_SUM_MONEY") || name == QLatin1String("CHARGE_PAY_MONEY") ||
               name == QLatin1String("CHARGE_OWE_MONEY")) {
        // Set only when the owed amount itself was changed: the typed figure is replaced by total
        // minus paid, and the flag stops that replacement from re-entering. If 500 is typed on a
        // line with total 1050 and paid 200, 850 comes back.
        m_recalculating = name == QLatin1String("CHARGE_OWE_MONEY");
        write("CHARGE_OWE_MONEY",
              PlanLineOwed(amount("CHARGE_SUM_MONEY"), amount("CHARGE_PAY_MONEY"), MoneyDecimals, MoneyRoundMode));
        m_recalculating = false;
    }
}

void TSelectClientOughtChargeItemForm::button_saveClick(QObject *sender)
{
    Panel2->setFocus(); // the focused editor writes its text first
    if (Query->isEditing()) {
        Query->updateRecord();
        // Only an existing line can have been verified elsewhere; a line being inserted has no
        // stored status yet. The check precedes the base class's save, so the exception leaves the
        // stored row untouched.
        if (Query->state() == DatasetState::Edit && storedStatus() == kVerified) {
            ShowPromptMsg(QStringLiteral("该记录的状态已经被其他用户修改成 已审核，不能保存您修改后的数据"));
            throw AbortError();
        }
    }
    TKQAppPopForm::button_saveClick(sender);
}

// Runs as the BeforeDelete handler, where AbortError keeps the delete from happening. Both tests
// go to the database, since the line may have been verified or paid on another workstation after
// this list was loaded.
void TSelectClientOughtChargeItemForm::beforeDelete()
{
    if (storedStatus() == kVerified) {
        ShowPromptMsg(QStringLiteral("该付款计划的状态已经被其他用户修改成 已审核，该付款计划不能删除"));
        throw AbortError();
    }
    // Receipts refer to their plan line by CHARGE_OUGHT_ID; deleting the line would leave them
    // pointing at nothing. One receipt is enough to refuse.
    const QString receipts = GetSQLValueStr(
        kDb, QStringLiteral("SELECT COUNT(CHARGE_OUGHT_ID) FROM KQ_ROOM_PAY_MONEY_TABLE WHERE CHARGE_OUGHT_ID = ?"),
        {Query->fieldByName(QStringLiteral("CHARGE_OUGHT_ID"))->oldValue()});
    if (receipts.toLongLong() > 0) {
        ShowPromptMsg(QStringLiteral("有该付款计划的收款记录，该付款计划不能删除"));
        throw AbortError();
    }
}

// Cancelling the dialog leaves the previous condition and list in place. Condition and text are
// replaced together, because Label2 has to describe the search that is really applied.
void TSelectClientOughtChargeItemForm::findClick()
{
    FindFormDialog->SetFieldsData(describedFields());
    if (!FindFormDialog->Execute())
        return;
    m_condition = FindFormDialog->ChosenCondition();
    m_findText = FindFormDialog->ChosenText();
    FindClientOughtItems();
}

void TSelectClientOughtChargeItemForm::checkClick()
{
    if (!Query->active() || Query->isEmpty())
        return;
    const QString current = Query->fieldByName(QStringLiteral("STATUS"))->asString().trimmed();
    const auto choice = ChooseOtherStatus(this, {kUnverified, kVerified}, current);
    if (!choice)
        return;
    const QString chosen = *choice;
    if (m_editor) {
        const QString stored = storedStatus();
        // Compares what the user sees with what is stored. If the list shows 未审核 but another user
        // has since verified the line, the choice rests on an outdated view, so nothing is
        // changed.
        if (stored != current) {
            ShowPromptMsg(QStringLiteral("该记录的状态已经被其他用户审核成 ") + stored +
                          QStringLiteral("，请重新打开窗口刷新数据后再审核"));
            return;
        }
    }
    // The verifier and the date have to be set on the query before VerifyRecord, which is given
    // only the status. The date comes from the server, so the workstation's clock plays no part.
    ReadServerDateTime();
    Query->VerifyName = G().CurrentUserName;
    Query->VerifyDate = G().ServerDate;
    Query->VerifyRecord(chosen);
}

void TSelectClientOughtChargeItemForm::printClick()
{
    if (!Query->active() || Query->isEmpty()) {
        ShowPromptMsg(QStringLiteral("没有数据，不能打印"));
        return;
    }
    if (!WindowRegistry::has(kinds::PrintEntry)) {
        QList<ListReport::Column> columns;
        for (const TFieldsData &f : *describedFields())
            if (f.Visible)
                columns.append({.fieldName = f.FieldName,
                                .caption = f.Caption,
                                .summary = kMoneyColumns.contains(f.FieldName) ? QStringLiteral("@Sum") : QString()});
        // The preview reads its rows from Query itself, so the bound controls are held still until
        // it returns.
        Query->disableControls();
        ShowListPreview(this, objectName() + QStringLiteral(".QuickRep1"), G().CompanyName,
                        (QStringLiteral("房产销售付款计划\n") + roomCaption()).trimmed(), columns,
                        std::make_unique<DatasetRows>(Query, true));
        Query->enableControls();
        return;
    }
    printDescribed();
}

// The room as the window's title names it: its address already ends with the room number.
QString TSelectClientOughtChargeItemForm::roomCaption() const
{
    return roomText("ROOM_ADD") + QLatin1Char(' ') + roomText("CLIENT_NAME");
}

bool TSelectClientOughtChargeItemForm::completePrint(PrintRequest &p)
{
    // The plan's own columns as detail fields, then the room's print fields as master ones.
    for (const TFieldsData &f : *describedFields())
        if (f.Visible) {
            p.DetailFields.append({.FieldName = f.FieldName, .Caption = f.Caption, .DataSet = QStringLiteral("D"),
                                   .MasterList = false, .DetailList = true});
            p.ExportColumns.append({.FieldName = f.FieldName, .Caption = f.Caption});
            // One entry is added for each exported column, empty where there is nothing to sum, so
            // that sums and columns match by position: STATUS gets an empty text, CHARGE_PAY_MONEY
            // the grid's footer text.
            p.ExportSums.append({.FieldName = f.FieldName.contains(QLatin1String("_MONEY")) ? DBGrid->FooterText(f.FieldName)
                                                                                            : QString()});
        }
    // No more than the first 47 room fields are passed on. The descriptor is copied before
    // DetailList is cleared, so FieldDescriptors stays as the opener gave it.
    for (qsizetype i = 0; i < FieldDescriptors.size() && i < 47; ++i) {
        TPrintFields f = FieldDescriptors[i];
        f.DetailList = false;
        p.DetailFields.append(f);
    }
    p.MasterDataSetPath = MasterDataSetPath;
    p.ExportTitle = {{.FieldName = roomCaption(), .Caption = QStringLiteral("房产位置")}};
    return true;
}

// Moves the shared room dataset, so the opener's current room changes too, and then reloads the
// plan for the new row. The message at either end does not prevent the reload.
void TSelectClientOughtChargeItemForm::moveRoom(int step)
{
    if (!RoomDataSet || !RoomDataSet->active() || RoomDataSet->isEmpty())
        return;
    switch (step) {
    case -2: RoomDataSet->first(); break;
    case 2: RoomDataSet->last(); break;
    case -1:
        RoomDataSet->prior();
        if (RoomDataSet->bof())
            ShowPromptMsg(QStringLiteral("已到第一个纪录"));
        break;
    default:
        RoomDataSet->next();
        if (RoomDataSet->eof())
            ShowPromptMsg(QStringLiteral("已到最后一个纪录"));
        break;
    }
    Label1->setText(roomText("ROOM_ADD") + roomText("ROOM_ID"));
    FindClientOughtItems();
}

void TSelectClientOughtChargeItemForm::payClick()
{
    if (!Query->active() || Query->isEmpty())
        return;
    // Receipts are a program of their own with their own rights, so this window's rights are not
    // passed on; those of the current user are looked up afresh.
    TUserRights receiptRights;
    KQChild->GetUserRights(kCompose, kReceiptsProgram, receiptRights, G().CurrentUserID);
    if (!receiptRights.Browse) {
        ShowPromptMsg(rights::ReceiptBrowseRefusal);
        return;
    }
    OpenWindow(ReceiptsKind(), this,
               RoomWindowRequest{.RoomDataSet = RoomDataSet,
                                 .Rights = receiptRights,
                                 .EmployeePicker = qobject_cast<QWidget *>(EmployeePicker.data()),
                                 .Money = {MoneyDecimals, MoneyRoundMode},
                                 .PlanLineDataSet = Query},
               {.LockedButton = button_pay});
    followButtons();
}

void TSelectClientOughtChargeItemForm::calculateClick()
{
    OpenWindow(kinds::MoneyOughtCalculate, this,
               PlanScheduleRequest{.PlanLineQuery = Query, .Money = {MoneyDecimals, MoneyRoundMode}},
               {.LockedButton = button_calculate});
    followButtons();
}

void TSelectClientOughtChargeItemForm::interestClick()
{
    if (!Query->isEditing())
        return;
    std::optional<PlanLineInterest> chosen;
    // The principal is taken from the editor's text, so a figure still being typed counts. The
    // result is fetched in After, which gets the window as its argument; once OpenWindow returns,
    // this code has no window left to ask.
    const int result = OpenWindow(
        kinds::SetClientOught, this,
        PlanLineInterestRequest{.CorpusText = static_cast<QLineEdit *>(KQDBEdit_CHARGE_CORPUS_MONEY)->text()},
        {.After = [&](QWidget *w) {
            if (auto *shown = dynamic_cast<const ShowsPlanLineInterest *>(w))
                chosen = shown->chosenInterest();
        }});
    if (result != QDialog::Accepted || !chosen || !Query->isEditing())
        return;
    // Both writes pass through fieldChanged, so total and owed follow by themselves. A result of
    // 2000 and 100 on a line with 300 paid ends at total 2100 and owed 1800.
    Query->fieldByName(QStringLiteral("CHARGE_CORPUS_MONEY"))->setValue(chosen->Corpus.toVariant());
    Query->fieldByName(QStringLiteral("CHARGE_ACCRUAL_MONEY"))->setValue(chosen->Accrual.toVariant());
}

// Returns true only if a name was written. The edit state is tested again after the dialog,
// because the first test was made before the user chose and the field can only take the name in an
// open edit.
bool TSelectClientOughtChargeItemForm::pickItemName()
{
    if (!Query->isEditing())
        return false;
    const auto chosen = PickEditTableValue(this, QStringLiteral("CHARGE_ITEM_NAME"), QStringLiteral("款项名称"),
                                           QStringLiteral("KQ_CHARGE_ITEM_NAME_TABLE"), Rights);
    if (!chosen || !Query->isEditing())
        return false;
    Query->fieldByName(QStringLiteral("CHARGE_ITEM_NAME"))->setAsString(*chosen);
    return true;
}

bool TSelectClientOughtChargeItemForm::pickDueDate()
{
    const QString chosen = SelectDateDialog(KQDBComboEdit_CHARGE_LIMIT_DATE->text(), G().ServerDate);
    if (chosen.isEmpty() || !Query->isEditing())
        return false;
    Query->fieldByName(QStringLiteral("CHARGE_LIMIT_DATE"))->setValue(DateFromText(chosen));
    return true;
}

// ---------------------------------------------------------------------------

TShowClientOughtChargeItemForm::TShowClientOughtChargeItemForm(QWidget *owner) : TKQAppPopShowForm(owner)
{
    setObjectName(QStringLiteral("ShowClientOughtChargeItemForm"));
    setWindowTitle(QStringLiteral("房产销售付款计划显示窗口"));
    setFixedSize(790, 271);
    // The plan's columns, with the room's address and client among the hidden ones.
    TFieldsDataArray columns = planColumns();
    // Position 3 is right after the due date; the second insert goes to 4 to land behind the
    // first. The result is status, item, due date, address, client, and then the money columns.
    columns.insert(3, {.FieldName = "ROOM_ADD", .Caption = "房产位置", .DataType = "C", .Visible = false});
    columns.insert(4, {.FieldName = "CLIENT_NAME",
                       .Caption = G().RoomFieldCaption.value(QStringLiteral("CLIENT_NAME")),
                       .DataType = "C",
                       .Visible = false});
    for (TFieldsData &c : columns)
        if (c.FieldName == QLatin1String("CHARGE_PAY_MONEY"))
            c.Footer.clear();

    // The room and the line's status over the line's columns, four across, read-only.
    auto *panel = new QWidget(this);
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    Label1 = RoomTitleLabel(panel);
    PanelStatus = new QLabel(panel);
    PanelStatus->setObjectName(QStringLiteral("PanelStatus"));
    PanelStatus->setAlignment(Qt::AlignCenter);
    // A QLabel does not fill its background by default; without this line the red from recordShown
    // would not appear.
    PanelStatus->setAutoFillBackground(true);
    PanelStatus->setMinimumWidth(90);
    grid->addWidget(Label1, 0, 0, 1, 7);
    grid->addWidget(PanelStatus, 0, 7);
    QList<TEditorData> editors;
    for (const QString &c : {QStringLiteral("CHARGE_ITEM_NAME"), QStringLiteral("CHARGE_LIMIT_DATE"),
                             QStringLiteral("CHARGE_CORPUS_MONEY"), QStringLiteral("CHARGE_ACCRUAL_MONEY"),
                             QStringLiteral("CHARGE_SUM_MONEY"), QStringLiteral("CHARGE_PAY_MONEY"),
                             QStringLiteral("CHARGE_OWE_MONEY"), QStringLiteral("NOTE")})
        editors.append({.FieldName = c, .Name = QStringLiteral("KQDBEdit_") + c, .Kind = TEditorKind::Text,
                        .ReadOnly = true, .Into = [this](QWidget *e) { Editors.append(e); }});
    describe({.Fields = columns, .Editors = editors, .Across = 4}, panel);
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, panel);

    button_pay = new QPushButton(QStringLiteral("付款明细"), Panel1);
    button_pay->setObjectName(QStringLiteral("button_pay"));
    button_pay->setAutoDefault(false);
    auto *bar = static_cast<QHBoxLayout *>(Panel1->layout());
    bar->insertWidget(bar->indexOf(button_close), button_pay);
    setClickHandler(button_pay, [this](QObject *) { payClick(); });
}

// Works like roomText but for whichever dataset is passed. The address fallback holds for the room
// dataset alone and gives HOUSE_ADD without the room number, which showEvent adds itself.
QString TShowClientOughtChargeItemForm::text(Dataset *ds, const char *field) const
{
    if (!ds || !ds->active() || ds->isEmpty())
        return QString();
    Field *f = ds->findField(QLatin1String(field));
    if (!f && ds == RoomDataSet && qstrcmp(field, "ROOM_ADD") == 0)
        return text(ds, "HOUSE_ADD");
    return f ? f->asString().trimmed() : QString();
}

// Loads the plan line that the current receipt belongs to: the room comes from RoomDataSet, the
// line from the receipt's CHARGE_OUGHT_ID. Both datasets must be set before the window is first
// shown.
void TShowClientOughtChargeItemForm::OpenClientOughtItem()
{
    Query->CloseQuery();
    Query->setSqlText(QStringLiteral("SELECT * FROM KQ_CLIENT_OUGHT_MONEY_TABLE WHERE ROOM_RECORD_ID = :ROOM AND "
                                     "CHARGE_OUGHT_ID = :LINE ORDER BY CHARGE_ITEM_NAME"));
    Query->setParam(QStringLiteral("ROOM"), text(RoomDataSet, "ROOM_RECORD_ID"));
    Query->setParam(QStringLiteral("LINE"), text(ReceiptDataSet, "CHARGE_OUGHT_ID"));
    Query->OpenQuery();
}

// Red marks an unverified line. For other statuses and for an empty query the form's button colour
// is put back, since the label keeps the palette of the previous record.
void TShowClientOughtChargeItemForm::recordShown()
{
    const QString status = Query->active() && !Query->isEmpty()
                               ? Query->fieldByName(QStringLiteral("STATUS"))->asString().trimmed()
                               : QString();
    PanelStatus->setText(status);
    QPalette pal = PanelStatus->palette();
    pal.setColor(QPalette::Window, status == kUnverified ? QColor(Qt::red) : palette().color(QPalette::Button));
    PanelStatus->setPalette(pal);
}

void TShowClientOughtChargeItemForm::showEvent(QShowEvent *e)
{
    TKQAppPopShowForm::showEvent(e);
    // Qt sends a show event each time the window becomes visible again; the flag limits loading to
    // the first one.
    if (m_shown)
        return;
    m_shown = true;
    Label1->setText(text(RoomDataSet, "ROOM_ADD") + QLatin1Char(' ') + text(RoomDataSet, "ROOM_ID"));
    OpenClientOughtItem();
    button_pay->setEnabled(WindowRegistry::has(kReceiptsShowKind));
}

void TShowClientOughtChargeItemForm::payClick()
{
    if (!Query->active() || Query->isEmpty())
        return;
    TUserRights rights;
    KQChild->GetUserRights(kCompose, kReceiptsProgram, rights, G().CurrentUserID);
    // Browse has to be tested before it is cleared below together with the editing rights.
    if (!rights.Browse) {
        ShowPromptMsg(rights::ReceiptBrowseRefusal);
        return;
    }
    // Read-only: printing and verifying stay.
    rights.Add = rights.Edit = rights.Delete = rights.Browse = false;
    OpenWindow(kReceiptsShowKind, this, RoomWindowRequest{.RoomDataSet = RoomDataSet, .Rights = rights, .PlanLineDataSet = Query},
               {.LockedButton = button_pay});
}

} // namespace velmora

using velmora::TShowClientOughtChargeItemForm;
VELMORA_REGISTER_KIND(velmora::kinds::ShowPayPlan, TShowClientOughtChargeItemForm);
using velmora::TSelectClientOughtChargeItemEditForm;
using velmora::TSelectClientOughtChargeItemForm;
VELMORA_REGISTER_KIND(velmora::kinds::PayPlanEdit, TSelectClientOughtChargeItemEditForm);
VELMORA_REGISTER_KIND(velmora::kinds::PayPlan, TSelectClientOughtChargeItemForm);
