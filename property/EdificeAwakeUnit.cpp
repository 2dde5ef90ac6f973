/*
 * Runs the reminders pane of a register window: it lists the reminders of the current region,
 * colours them by due date, and handles adding, editing, deleting and opening the related room
 * card. The constructor wires query, data source and grid together; FormShow then loads the user's
 * rights, and EnterMode builds the query and sets the tool buttons. Loaded rows are kept until the
 * region or the search condition changes. The editor window works on the pane's own query, so the
 * two share its descriptors and current row.
 */
#include "EdificeAwakeUnit.h"

#include "ColorCodec.h"
#include "DBControls.h"
#include "DbError.h"
#include "KQAppUnit.h"
#include "KQChildUnit.h"
#include "KQDataSourceUnit.h"
#include "KQFun.h"
#include "MoneyText.h"
#include "KQGlobalUnit.h"
#include "GridCanvas.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "Prompt.h"
#include "RegionScope.h"
#include "SelectEmployeeFormUnit.h"
#include "SelectRegionRoomFormUnit.h"
#include "WindowDescription.h"
#include "WindowOpener.h"
#include "WindowRegistry.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Written into new rows and compared with the stored STATUS when colouring. The STATUS descriptor
// spells the same text in its choice list, so a change must be made in both places.
const QString kValid = QStringLiteral("有效提醒");
// Ends in a blank because the WHERE clause is appended directly. The alias B is also used by
// kAwakeOrder and by the descriptors.
const QString kAwakeStatement = QStringLiteral("SELECT  B.* FROM KQ_ROOM_AWAKE_TABLE B ");
const QString kAwakeOrder = QStringLiteral(" ORDER BY B.AWAKE_DATE,B.AWAKE_ID");

} // namespace

// The order of the entries is also the column order of the grid, which the AfterOpen handler
// applies. The room and region ids are described but not shown.
TFieldsDataArray AwakeFieldsData()
{
    const TFieldsDataArray columns = TFieldsDataArray{
        {.FieldName = "STATUS", .Caption = "提醒状态", .DataType = "C", .Width = 10, .FindKind = "B",
         .FindField = "有效提醒;作废提醒"},
        {.FieldName = "AWAKE_ID", .Caption = "提醒编号", .DataType = "C", .Width = 13, .Required = true, .FindKind = "T"},
        {.FieldName = "AWAKE_DATE", .Caption = "提醒日期", .DataType = "D", .Width = 12, .Required = true, .FindKind = "D"},
        {.FieldName = "AWAKE_NAME", .Caption = "提醒内容", .DataType = "C", .Width = 30, .Required = true, .FindKind = "DT"},
        {.FieldName = "AWAKE_RESULT", .Caption = "处理结果", .DataType = "C", .Width = 20, .FindKind = "DT"},
        {.FieldName = "AWAKE_EMPLOYEE_NAME", .Caption = "提醒人员", .DataType = "C", .Width = 10, .Required = true,
         .FindKind = "T"},
        {.FieldName = "NOTE", .Caption = "备注", .DataType = "C", .Width = 20, .FindKind = "T"},
    } + AuditFieldsData(true, 10, 12) + TFieldsDataArray{
        {.FieldName = "ROOM_RECORD_ID", .Caption = "ROOM_RECORD_ID", .DataType = "C", .Visible = false},
        {.FieldName = "REGION_RECORD_ID", .Caption = "REGION_RECORD_ID", .DataType = "C", .Visible = false},
    };
    TFieldsDataArray out;
    for (TFieldsData d : columns) {
        // Must name the alias given to the table in kAwakeStatement.
        d.FindTable = QStringLiteral("B");
        out.append(d);
    }
    return out;
}

// The query, grid and panel come from the register window; the data source and button strip are
// created here and parented to that window and its panel.
TEdificeAwakePane::TEdificeAwakePane(const TRegisterContext &register_) : QObject(register_.Window), m_form(register_)
{
    TKQAppForm *form = register_.Window;
    setObjectName(QStringLiteral("AwakePane"));
    TKQQuery *q = register_.QyAwake;
    // One descriptor set serves the query, the grid and the AfterOpen handler, so it has to exist
    // before any of them is set up.
    m_fields = MakeFieldsData(AwakeFieldsData());
    q->SetFieldsData(m_fields);
    q->SetCheckData({UniqueRuleCheck(QStringLiteral("KQ_ROOM_AWAKE_TABLE"), {.Message = "提醒编号重复"})});
    q->setHandler(DatasetEvent::AfterInsert, [this](Dataset *) { QyAwakeAfterInsert(); });
    // The grid shows the columns in the order of the descriptors.
    q->setHandler(DatasetEvent::AfterOpen, [this](Dataset *ds) {
        // The position advances only when a field is found, so a descriptor without a field leaves
        // no gap: if the second one is missing from the result, the third moves to position 1.
        int pos = 0;
        for (const TFieldsData &d : *m_fields)
            if (Field *f = ds->findField(d.FieldName))
                ds->moveField(f, pos++);
    });

    DSAwake = new TKQDataSource(form);
    DSAwake->setObjectName(QStringLiteral("DSAwake"));
    DSAwake->setOwnerForm(form);
    DSAwake->setDataset(q);
    q->KQDS = DSAwake;
    TKQNDBGrid *grid = register_.DBGrid3;
    grid->setDataSource(DSAwake);
    grid->SetFieldsData(m_fields);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    q->DBNGride = grid;
    grid->OnApplyCellAttr = [this](TKQNDBGrid *, Field *f, TCellCanvas &c, const TGridDrawState &s) {
        DBGrid3ApplyCellAttr(f, c, s);
    };
    connect(grid, &QAbstractItemView::doubleClicked, this, [this] { guardControl(m_form.Window, [this] { DBGrid3DblClick(); }); });

    // The pane's button strip below the grid.
    auto *strip = new QFrame(register_.PanelAwake);
    strip->setObjectName(QStringLiteral("PanelAwakeButtons"));
    auto *stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(2, 2, 2, 2);
    SpeedButton10 = new QToolButton(strip);
    SpeedButton10->setObjectName(QStringLiteral("SpeedButton10"));
    SpeedButton10->setText(QStringLiteral("相关房产和客户资料"));
    stripLayout->addStretch(1);
    stripLayout->addWidget(SpeedButton10);
    stripLayout->addStretch(1);
    if (auto *lay = qobject_cast<QVBoxLayout *>(register_.PanelAwake->layout()))
        lay->addWidget(strip);
    form->setClickHandler(SpeedButton10, [this](QObject *) { SpeedButton10Click(); });

    // The tool buttons are the room grid's too: they follow the reminders only while
    // those are shown (FollowButtons), never from the reminders' data source.
    connect(DSAwake, &DataSource::stateChanged, form, [form] { form->requestFollowState(); });
    // Without a registered room card window the button would have nothing to open.
    SpeedButton10->setEnabled(WindowRegistry::has(kShowRoomFormKind));
}

// Has to run before EnterMode, because FollowButtons and openEditor read the AwakeRights loaded
// here.
void TEdificeAwakePane::FormShow()
{
    m_form.KQChild->GetUserRights(m_form.Window->ComposeName, kAwakeProgram, AwakeRights, G().CurrentUserID);
    // The Add right alone governs adding, editing, deleting and checking; FollowButtons applies
    // the same rule to the tool buttons.
    DSAwake->RightAdd = DSAwake->RightEdit = DSAwake->RightDelete = DSAwake->RightCheck = AwakeRights.Add;
    DSAwake->RightPrint = AwakeRights.Print;
    DSAwake->EditColor = G().EditColor;
    DSAwake->BrowseColor = G().BrowseColor;
    DSAwake->ColorOnFocus = G().FocusColor;
    // Only values that do not depend on the region are set here. The region columns are filled by
    // QyAwakeAfterInsert, since the region may change after the window is shown.
    m_form.QyAwake->SetInsertData({{.FieldName = "AWAKE_ID", .Kind = "Y", .Length = 10},
                                    {.FieldName = "STATUS", .Kind = "A", .Value = kValid}});
}

// The query comes first, because the button states are derived from it.
void TEdificeAwakePane::EnterMode()
{
    BuildEdificeAwakeQuery();
    FollowButtons();
}

void TEdificeAwakePane::FollowButtons()
{
    if (m_form.mode() != RemindersMode)
        return;
    TKQAppForm *f = m_form.Window;
    const bool browsing = !m_form.QyAwake->isEditing();
    // Adding and editing need the editor window to be registered. Deleting does not, as it acts on
    // the query directly.
    const bool editor = WindowRegistry::has(kShowEditRoomAwakeFormKind);
    f->button_add->setEnabled(browsing && AwakeRights.Add && editor);
    f->button_edit->setEnabled(browsing && AwakeRights.Add && editor);
    f->button_delete->setEnabled(browsing && AwakeRights.Add);
    f->button_check->setEnabled(browsing && AwakeRights.Add);
    f->button_print->setEnabled(browsing && AwakeRights.Print);
    f->button_find->setEnabled(browsing);
    for (QToolButton *b : {f->button_First, f->button_Prior, f->button_next, f->button_Last})
        b->setEnabled(browsing);
    // These two stay off in reminders mode, whatever state the query is in.
    f->Button_Other->setEnabled(false);
    f->button_save->setEnabled(false);
    SpeedButton10->setEnabled(browsing && WindowRegistry::has(kShowRoomFormKind));
    m_form.DBGrid3->viewport()->update();
}

void TEdificeAwakePane::BuildEdificeAwakeQuery()
{
    TKQQuery *q = m_form.QyAwake;
    const QString region = m_form.CurrentRegionID();
    // Coming back to the same region keeps the loaded rows. A closed query, another region or a
    // reset by SetFindCondition leads to a rebuild.
    if (q->active() && m_loaded && m_loadedFor == region)
        return;
    const RegionScope scope = RegionScopeOf(region, QStringLiteral("REGION_RECORD_ID"), m_form.RegionRightsApply());
    const QString &regionCondition = scope.Condition;
    QString sql = kAwakeStatement;
    // With region condition R and search condition F the text ends in "WHERE R AND F". In the
    // second branch one of them is empty, so joining both yields just the other. With both empty
    // there is no WHERE clause.
    if (!regionCondition.isEmpty() && !m_findCondition.isEmpty())
        sql += QStringLiteral("WHERE ") + regionCondition + QStringLiteral(" AND ") + m_findCondition;
    else if (!regionCondition.isEmpty() || !m_findCondition.isEmpty())
        sql += QStringLiteral("WHERE ") + regionCondition + m_findCondition;
    q->CloseQuery();
    q->setSql({sql, kAwakeOrder});
    // The parameter belongs to the region condition, so it is set only when that condition is in
    // the text, and only after setSql has supplied the text.
    if (!regionCondition.isEmpty())
        q->setParam(QStringLiteral("KQ_REGION"), scope.Region);
    q->OpenQuery();
    // Recorded after OpenQuery returns, so an open that throws is not remembered as loaded for
    // this region.
    m_loaded = true;
    m_loadedFor = region;
}

// The condition is SQL text without its own WHERE; an empty one drops the search. Clearing
// m_loaded forces the rebuild although the region is unchanged.
void TEdificeAwakePane::SetFindCondition(const QString &condition)
{
    m_findCondition = condition;
    m_loaded = false;
    BuildEdificeAwakeQuery();
}

// Files the new reminder under the region current at the time of the insert. ROOM_RECORD_ID
// receives kRootRegionID until a room is set.
void TEdificeAwakePane::QyAwakeAfterInsert()
{
    TKQQuery *q = m_form.QyAwake;
    const QString region = m_form.CurrentRegionID();
    q->fieldByName(QStringLiteral("REGION_RECORD_ID"))->setAsString(region);
    q->fieldByName(QStringLiteral("ROOM_RECORD_ID"))->setAsString(kRootRegionID);
    // The project the reminder belongs to (the column takes no empty value).
    const QString project = GetRootRegionID(region);
    // Falls back to the region's own id when no project is found for it.
    q->fieldByName(QStringLiteral("ROOT_REGION_RECORD_ID"))->setAsString(project.isEmpty() ? region : project);
}

void TEdificeAwakePane::DBGrid3ApplyCellAttr(Field *, TCellCanvas &canvas, const TGridDrawState &state)
{
    ColourAwakeRow(m_form.QyAwake, canvas, state);
}

// Reads the row being drawn when state.row is 0 or more, and the current record otherwise. Rows
// with any status other than kValid keep their normal colours. The query is a parameter, so any
// query with STATUS and AWAKE_DATE fields can be coloured this way.
void ColourAwakeRow(TKQQuery *q, TCellCanvas &canvas, const TGridDrawState &state)
{
    if (!q->active() || q->isEmpty())
        return;
    Field *status = q->fieldByName(QStringLiteral("STATUS"));
    Field *date = q->fieldByName(QStringLiteral("AWAKE_DATE"));
    const QVariant s = state.row >= 0 ? q->valueAt(state.row, status) : status->value();
    if (s.toString().trimmed() != kValid)
        return;
    const QVariant d = state.row >= 0 ? q->valueAt(state.row, date) : date->value();
    // A value that does not convert to a date is read as text from its first ten characters, so
    // "2024-05-09 08:30:00" is cut to "2024-05-09".
    const QDate due = d.toDate().isValid() ? d.toDate() : DateFromText(d.toString().left(10));
    // The server's date comes first so that a wrong workstation clock does not change the colours;
    // the local date is used only when the server's is invalid.
    const QDate today = G().ServerDateValue.isValid() ? G().ServerDateValue : QDate::currentDate();
    // Only dates strictly before today count as overdue. If today is 10 May, a reminder for 9 May
    // gets the first colour and one for 10 May the second, as does a row without a usable date.
    const QColor colour = QColor(bgrColor(due.isValid() && due < today ? 0xD9D9FF : 0xD7FFEB));
    // A selected row shows the colour in its text, leaving the selection background as it is.
    if (state.selected) {
        canvas.fontColor = colour;
    } else {
        canvas.brushColor = colour;
        canvas.fontColor = QColor(Qt::black);
    }
}

// With both flags false the editor is opened for neither adding nor editing, which is what a
// double click does.
void TEdificeAwakePane::openEditor(bool addMode, bool editMode)
{
    TKQQuery *q = m_form.QyAwake;
    ReminderRequest request{.EditQuery = q,
                            .OpenInAddMode = addMode,
                            .OpenInEditMode = editMode,
                            .Rights = AwakeRights,
                            .EmployeePicker = m_form.EmployeePicker(),
                            .RegionRoomPicker = m_form.RegionRoomPicker(),
                            .CurrentRegionID = m_form.CurrentRegionID(),
                            .PrintDataSetPath = QStringLiteral("M,EdificeForm.QyAwake")};
    // A double click has no tool button behind it, so nothing is locked then.
    QAbstractButton *locked = addMode ? m_form.Window->button_add : editMode ? m_form.Window->button_edit : nullptr;
    OpenWindow(kShowEditRoomAwakeFormKind, m_form.Window, request, {.LockedButton = locked});
    // The editor was given this same query, so the pane's own descriptors are put back on it
    // afterwards.
    q->SetFieldsData(m_fields);
}

void TEdificeAwakePane::button_addClick() { openEditor(true, false); }

// Without the Currency right a user may edit only rows whose CREATE_NAME equals their own user
// name, blanks at the ends ignored. With no row to compare, the test is skipped and the editor is
// still called.
void TEdificeAwakePane::button_editClick()
{
    TKQQuery *q = m_form.QyAwake;
    if (q->active() && !q->isEmpty() && !AwakeRights.Currency &&
        q->fieldByName(QStringLiteral("CREATE_NAME"))->asString().trimmed() != G().CurrentUserName.trimmed()) {
        ShowPromptMsg(QStringLiteral("您没有管理权限，不能修改其他用户录入的事务提醒资料"));
        return;
    }
    openEditor(false, true);
}

void TEdificeAwakePane::DBGrid3DblClick()
{
    TKQQuery *q = m_form.QyAwake;
    if (q->active() && !q->isEmpty())
        openEditor(false, false);
}

// Applies the same ownership rule as editing, but returns silently when there is no row.
void TEdificeAwakePane::button_deleteClick()
{
    TKQQuery *q = m_form.QyAwake;
    if (!q->active() || q->isEmpty())
        return;
    if (!AwakeRights.Currency &&
        q->fieldByName(QStringLiteral("CREATE_NAME"))->asString().trimmed() != G().CurrentUserName.trimmed()) {
        ShowPromptMsg(QStringLiteral("您没有管理权限，不能删除其他用户录入的事务提醒资料"));
        return;
    }
    q->DeleteRecord();
}

void TEdificeAwakePane::SpeedButton10Click()
{
    TKQQuery *q = m_form.QyAwake;
    if (!q->active() || q->isEmpty()) {
        ShowPromptMsg(QStringLiteral("没有事务提醒资料,不能有相关房产资料"));
        return;
    }
    // The card shows the room of the reminder's row.
    OpenWindow(kShowRoomFormKind, m_form.Window,
               RoomCardRequest{.SourceDataSet = q,
                               .FieldSettingsQuery = m_form.QyFieldName,
                               .EmployeePicker = m_form.EmployeePicker(),
                               .Money = {m_form.Money().Decimals, m_form.Money().RoundMode}},
               {.LockedButton = SpeedButton10});
    // The button was passed as LockedButton, so its state is set again from the registry once
    // OpenWindow returns.
    SpeedButton10->setEnabled(WindowRegistry::has(kShowRoomFormKind));
}

} // namespace velmora
