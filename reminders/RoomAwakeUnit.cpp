/*
 * Holds what the reminder list and the reminder editors share: field, print and export lists,
 * insert rules, rights, status verification, row colours and the input boxes. The list builders
 * take a flag that adds or drops the place column. ReminderOwnerAllows guards reminders by their
 * creator, and VerifyReminder asks it before the status chooser opens. TReminderEditors builds the
 * boxes for one row, and its pickers write to Query while that is in edit state.
 */
#include "RoomAwakeUnit.h"
#include "WindowDescription.h"

#include "ColorCodec.h"
#include "DBControls.h"
#include "KQ3DLABELUnit.h"
#include "KQEditUnit.h"
#include "EditorFactory.h"
#include "PrintFieldLists.h"
#include "KQFun.h"
#include "MoneyText.h"
#include "KQGlobalUnit.h"
#include "GridCanvas.h"
#include "KQNDBGridUnit.h"
#include "KQPanelUnit.h"
#include "KQQueryUnit.h"
#include "Prompt.h"
#include "SelectEditFormUnit.h"
#include "SelectEmployeeFormUnit.h"
#include "SetStatusFormUnit.h"
#include "ByteWidth.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace velmora {

namespace {

const QString kTable = QStringLiteral("KQ_ROOM_AWAKE_TABLE");

} // namespace

// Two reserved ids count as project-level besides an empty one, and spaces around the id are
// ignored. ReminderPlaceTitle asks this before it looks for a room's address.
bool IsProjectLevelRoom(const QString &roomRecordId)
{
    const QString id = roomRecordId.trimmed();
    return id.isEmpty() || id == kProjectRoomID || id == kProjectRoomText;
}

// The order here is also the column order, as OrderReminderFields follows it. NEW_ROOM_ADD names
// ROOT_REGION_RECORD_ID as its search field because the list calculates the place text and does
// not read it from the table. The key fields come last and are hidden, with their own names as
// captions.
TFieldsDataArray ReminderFieldsData(bool withPlace)
{
    TFieldsDataArray a{
        {.FieldName = "STATUS", .Caption = "状态", .DataType = "C", .Width = 9, .FindKind = "B",
         .FindField = "有效提醒;作废提醒"},
        {.FieldName = "AWAKE_ID", .Caption = "提醒编号", .DataType = "C", .Width = 13, .Required = true, .FindKind = "T"},
        {.FieldName = "AWAKE_DATE", .Caption = "提醒日期", .DataType = "D", .Width = 12, .Required = true, .FindKind = "D"},
    };
    if (withPlace)
        a.append({.FieldName = "NEW_ROOM_ADD", .Caption = "房产位置", .DataType = "C", .Width = 24, .FindKind = "ES",
                  .FindField = "ROOT_REGION_RECORD_ID"});
    a.append({.FieldName = "AWAKE_NAME", .Caption = "提醒内容", .DataType = "C", .Width = 28, .Required = true,
              .FindKind = "DT"});
    a.append({.FieldName = "AWAKE_RESULT", .Caption = "处理结果", .DataType = "C", .Width = 18, .FindKind = "DT"});
    a.append({.FieldName = "AWAKE_EMPLOYEE_NAME", .Caption = "提醒人员", .DataType = "C", .Width = 10, .Required = true,
              .FindKind = "DT"});
    a.append({.FieldName = "NOTE", .Caption = "备注", .DataType = "C", .Width = 20, .FindKind = "T"});
    a << AuditFieldsData(true, 10, 12);
    // The popup lists the room before the region; the list and the editors keep the project too.
    const QStringList hidden = withPlace ? QStringList{QStringLiteral("REGION_RECORD_ID"),
                                                       QStringLiteral("ROOT_REGION_RECORD_ID"),
                                                       QStringLiteral("ROOM_RECORD_ID")}
                                         : QStringList{QStringLiteral("ROOM_RECORD_ID"), QStringLiteral("REGION_RECORD_ID")};
    for (const QString &h : hidden)
        a.append({.FieldName = h, .Caption = h, .DataType = "C", .Visible = false});
    return a;
}

// The position rises just for fields the dataset has, so gaps close up: without AWAKE_ID, STATUS
// would get 0 and AWAKE_DATE 1. Fields missing from the list end up behind the listed ones.
void OrderReminderFields(TKQQuery *query, TFieldsDataRef fields)
{
    query->setHandler(DatasetEvent::AfterOpen, [fields](Dataset *ds) {
        int pos = 0;
        for (const TFieldsData &d : *fields)
            if (Field *f = ds->findField(d.FieldName)) {
                ds->moveField(f, pos++);
                if (d.DataType == QLatin1String("D")) // the day, whatever the time stored
                    f->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            }
    });
}

TPrintFieldsArray ReminderPrintFields(bool withPlace, bool detailFlag)
{
    TColumnCaptions columns{{"STATUS", "提醒状态"},     {"AWAKE_ID", "提醒编号"},   {"AWAKE_DATE", "提醒日期"},
                            {"NEW_ROOM_ADD", "房产位置"}, {"AWAKE_NAME", "提醒内容"}, {"AWAKE_RESULT", "处理结果"},
                            {"AWAKE_EMPLOYEE_NAME", "提醒人员"}, {"NOTE", "备注"}};
    columns << AuditPrintColumns();
    TPrintFieldsArray out;
    for (const auto &[field, caption] : columns)
        if (withPlace || field != QLatin1String("NEW_ROOM_ADD"))
            out.append({.FieldName = field, .Caption = caption, .DataSet = "M", .MasterList = true, .DetailList = detailFlag});
    return out;
}

TExcelFieldArray ReminderExportColumns(bool withPlace)
{
    // The audit columns are spelled out here, while ReminderPrintFields takes them from
    // AuditPrintColumns, so a change to one does not reach the other.
    const char *columns[][2] = {{"STATUS", "提醒状态"},     {"AWAKE_ID", "提醒编号"},   {"AWAKE_DATE", "提醒日期"},
                                {"NEW_ROOM_ADD", "房产位置"}, {"AWAKE_NAME", "提醒内容"}, {"AWAKE_RESULT", "处理结果"},
                                {"AWAKE_EMPLOYEE_NAME", "提醒人员"}, {"NOTE", "备注"},   {"VERIFY_NAME", "审核人员"},
                                {"VERIFY_DATE", "审核日期"}, {"EDIT_NAME", "修改人员"},   {"EDIT_DATE", "修改日期"},
                                {"CREATE_NAME", "建档人员"}, {"CREATE_DATE", "建档日期"}};
    TExcelFieldArray out;
    for (const auto &c : columns)
        if (withPlace || qstrcmp(c[0], "NEW_ROOM_ADD") != 0)
            out.append({QString::fromLatin1(c[0]), QString(), QString::fromUtf8(c[1])});
    return out;
}

TInsertDataArray ReminderInsertData()
{
    return {{.FieldName = "AWAKE_ID", .Kind = "Y", .Length = 10, .Caption = "提醒编号"},
            {.FieldName = "STATUS", .Kind = "A", .Value = kAwakeValid}};
}

TCheckData ReminderIdCheck()
{
    TCheckData c = UniqueCheck(QStringLiteral("SELECT AWAKE_ID FROM KQ_ROOM_AWAKE_TABLE WHERE "),
                               {{.FieldName = "AWAKE_ID", .KeyName = "AWAKE_ID", .DataType = "C"}},
                               QStringLiteral("AWAKE_ID"), QStringLiteral("提醒编号重复"));
    c.CheckWhenVerifying = true;
    return c;
}

// An empty text means no restriction: region rights are off, the user is a system user or
// rights.Currency is set. Otherwise the text is built around :KQ_USE_ID, which the caller has to
// bind, as LoadAwakeRange does when the text is not empty.
QString ReminderRightsCondition(const TUserRights &rights)
{
    if (!G().RegionRightsEnabled || G().IsSystemUser || rights.Currency)
        return QString();
    return ProjectRightsCondition(QStringLiteral("ROOT_REGION_RECORD_ID"), QStringLiteral(":KQ_USE_ID"));
}

// Also true with no query or no row, so a caller that needs a row must test for it, as
// VerifyReminder does. With rights.Currency any creator is accepted; otherwise the trimmed creator
// name has to equal the current user's name. A refusal shows its message here, worded for deleting
// or for changing.
bool ReminderOwnerAllows(TKQQuery *query, const TUserRights &rights, bool deleting)
{
    if (!query || !query->active() || query->isEmpty() || rights.Currency)
        return true;
    if (query->fieldByName(QStringLiteral("CREATE_NAME"))->asString().trimmed() == G().CurrentUserName.trimmed())
        return true;
    ShowPromptMsg(deleting ? QStringLiteral("您没有管理权限，不能删除其他用户录入的事务提醒资料")
                           : QStringLiteral("您没有管理权限，不能修改其他用户录入的事务提醒资料"));
    return false;
}

// An empty result means no change. With propose off and a current status of kAwakeValid, choosing
// kAwakeVoid returns it, while choosing kAwakeValid again or cancelling returns nullopt.
std::optional<QString> ChooseReminderStatus(QWidget *owner, const QString &current, bool propose)
{
    if (propose)
        return ChooseOtherStatus(owner, {kAwakeValid, kAwakeVoid}, current);
    // Nothing proposed: the chooser opens with no status selected.
    const std::optional<QString> chosen = ChooseOtherStatus(owner, {kAwakeValid, kAwakeVoid}, QString());
    if (!chosen || *chosen == current)
        return std::nullopt;
    return chosen;
}

// The tests run before the chooser can open: a missing row ends silently, another user's reminder
// with a message. recheck adds AWAKE_ID as a key for VerifyCurrentRow; without it the key list is
// empty.
bool VerifyReminder(QWidget *owner, TKQQuery *query, const TUserRights &rights, bool propose, bool recheck)
{
    if (!query || !query->active() || query->isEmpty())
        return false;
    if (!ReminderOwnerAllows(query, rights, false))
        return false;
    const TVerifyPart verify{.Statuses = {kAwakeValid, kAwakeVoid},
                             .Keys = recheck ? QStringList{QStringLiteral("AWAKE_ID")} : QStringList{},
                             .Chooser = [propose](QWidget *o, const QString &current) {
                                 return ChooseReminderStatus(o, current, propose);
                             }};
    return VerifyCurrentRow(owner, query, kTable, verify);
}

// If today is the 10th, a valid reminder due on the 9th gets the first colour, and one due on the
// 10th or later gets the second, as does one without a valid date. Any other status gives no
// colour.
std::optional<QColor> ReminderRowColour(const QString &status, const QDate &due, const QDate &today)
{
    if (status.trimmed() != kAwakeValid)
        return std::nullopt;
    return QColor(bgrColor(due.isValid() && due < today ? 0xD9D9FF : 0xD7FFEB));
}

void ColourReminderRows(TKQNDBGrid *grid)
{
    grid->OnApplyCellAttr = [](TKQNDBGrid *g, Field *, TCellCanvas &canvas, const TGridDrawState &state) {
        Dataset *ds = g->dataset();
        if (!ds || !ds->active() || state.row < 0)
            return;
        const QVariant due = ds->valueAt(state.row, ds->fieldByName(QStringLiteral("AWAKE_DATE")));
        // The date may come as text: in the form "yyyy-MM-dd HH:mm:ss" the first 10 characters
        // hold the day.
        const QDate day = due.toDate().isValid() ? due.toDate() : DateFromText(due.toString().left(10));
        // The server's date goes first, so a wrong workstation clock does not make reminders look
        // overdue; without it the local date is used.
        const QDate today = G().ServerDateValue.isValid() ? G().ServerDateValue : QDate::currentDate();
        const auto colour =
            ReminderRowColour(ds->valueAt(state.row, ds->fieldByName(QStringLiteral("STATUS"))).toString(), day, today);
        if (!colour)
            return;
        // On a selected cell the colour goes to the text and the brush is left alone, which keeps
        // the selection's own background.
        if (state.selected) {
            canvas.fontColor = *colour;
            return;
        }
        canvas.brushColor = *colour;
        canvas.fontColor = QColor(Qt::black);
    };
}

// Tries the room's address first. A project-level reminder, or a room for which no address is
// found, is titled by its region.
QString ReminderPlaceTitle(const QString &roomRecordId, const QString &regionId)
{
    if (!IsProjectLevelRoom(roomRecordId)) {
        const QString address = GetRoomAddress(roomRecordId.trimmed());
        if (!address.isEmpty())
            return address;
    }
    return MakeHouseAddress(regionId.trimmed());
}

// Hands back two widgets: the label as the result and its panel through the reference, overwriting
// whatever the caller's pointer held. The parent owns the panel and the panel owns the label; the
// stretches on both sides keep the label centred.
TKQ3DLabel *MakeReminderTitle(QWidget *parent, TKQPanel *&panel)
{
    panel = new TKQPanel(parent);
    panel->setObjectName(QStringLiteral("Panel3"));
    panel->setFaceColor(QColor(bgrColor(0x00FFC246)));
    panel->setFixedHeight(34);
    auto *label = new TKQ3DLabel(panel);
    label->setObjectName(QStringLiteral("KQ3DLabel1"));
    QFont bold = label->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    label->setFont(bold);
    label->setAlignment(Qt::AlignCenter);
    label->setFixedWidth(660);
    auto *lay = new QHBoxLayout(panel);
    lay->setContentsMargins(2, 2, 6, 6);
    lay->addStretch(1);
    lay->addWidget(label);
    lay->addStretch(1);
    return label;
}

// ---------------------------------------------------------------- editors

TReminderEditors::TReminderEditors(QWidget *parent, DataSource *source, TFieldsDataRef fields, bool withPlace)
    : QObject(parent)
{
    setObjectName(QStringLiteral("ReminderEditors"));
    const EditorFactory factory(source, kTable, fields);
    // Content and result come from their value lists only; the place is the
    // calculated text of the list, set by its picker only.
    QList<TEditorData> editors{
        {.FieldName = "AWAKE_DATE", .Name = "KQDBComboEdit_AWAKE_DATE", .Caption = "提醒日期",
         .Button = Pick{.Choose = [this] { return ChooseAwakeDate(); }, .Glyph = gkDropDown, .OnEnter = false},
         .Into = Into(KQDBComboEdit_AWAKE_DATE)},
        {.FieldName = "AWAKE_NAME", .Name = "KQDBComboEdit_AWAKE_NAME", .Caption = "提醒内容",
         .Button = Pick{.Choose = [this] { return ChooseAwakeName(); }, .OnEnter = false}, .ReadOnly = true,
         .Into = Into(KQDBComboEdit_AWAKE_NAME)},
        {.FieldName = "AWAKE_EMPLOYEE_NAME", .Name = "KQDBComboEdit_AWAKE_EMPLOYEE_NAME", .Caption = "提醒人员",
         .Button = Pick{.Choose = [this] { return ChooseAwakeEmployee(); }, .OnEnter = false},
         .Into = Into(KQDBComboEdit_AWAKE_EMPLOYEE_NAME)},
        {.FieldName = "AWAKE_RESULT", .Name = "KQDBComboEdit_AWAKE_RESULT", .Caption = "处理结果",
         .Button = Pick{.Choose = [this] { return ChooseAwakeResult(); }, .OnEnter = false}, .ReadOnly = true,
         .Into = Into(KQDBComboEdit_AWAKE_RESULT)}};
    if (withPlace)
        editors.append({.FieldName = "NEW_ROOM_ADD", .Name = "KQDBComboEdit_NEW_ROOM_ADD", .Caption = "房产位置",
                        // A calculated field is never edited itself: the reminder's row is.
                        .Button = Pick{.Choose =
                                           [this] {
                                               // AnyState lets the click through when no row is
                                               // edited, so the edit state is tested here. The
                                               // result is false either way, as ChoosePlace itself
                                               // writes the fields of the row.
                                               if (editing() && ChoosePlace)
                                                   ChoosePlace();
                                               return false;
                                           },
                                       .OnEnter = false,
                                       .AnyState = true},
                        .ReadOnly = true, .LabelColor = Qt::blue, .Into = Into(KQDBComboEdit_NEW_ROOM_ADD)});
    // The note takes a whole row when it comes last on an odd place.
    editors.append({.FieldName = "NOTE", .Name = "KQDBEdit_NOTE", .Caption = "备注", .Span = editors.size() % 2 ? 1 : 2,
                    .Into = Into(KQDBEdit_NOTE)});
    // With the place there are 5 boxes before the note, which then fills the free half of the
    // third row; without it there are 4, and the note spans both columns of a new row.
    QList<QPair<QLabel *, QWidget *>> pairs;
    QList<int> spans;
    for (const TEditorData &d : editors) {
        // makeEditor also fills the member named in Into, so the box pointers can be used just
        // after this loop. The place box is not made when withPlace is false, hence the test
        // below.
        QWidget *e = factory.makeEditor(d, parent);
        pairs.append({factory.makeLabel(d, parent), e});
        spans.append(d.Span);
    }
    if (KQDBComboEdit_NEW_ROOM_ADD) {
        QPalette pal = KQDBComboEdit_NEW_ROOM_ADD->palette();
        pal.setColor(QPalette::Text, Qt::blue);
        KQDBComboEdit_NEW_ROOM_ADD->setPalette(pal);
    }
    Layout = new QGridLayout;
    Layout->setContentsMargins(6, 4, 6, 4);
    LayOutEditors(Layout, pairs, spans, 2, 0);

    // Enter on the date checks it; a wrong or empty one opens the calendar.
    KQDBComboEdit_AWAKE_DATE->OnSelect = [this](bool &keepFocus) {
        if (!editing())
            return;
        if (CheckDateText(KQDBComboEdit_AWAKE_DATE->text().trimmed(), QStringLiteral("错误的日期格式")))
            return;
        // A chosen date lets the focus move on; a cancelled calendar keeps it on the box.
        keepFocus = !ChooseAwakeDate();
    };
    // Enter on an empty content or result opens its list.
    auto emptyOpensList = [this](TKQDBComboEdit *e, bool (TReminderEditors::*choose)()) {
        e->OnSelect = [this, e, choose](bool &keepFocus) {
            if (!editing() || !e->text().trimmed().isEmpty())
                return;
            (this->*choose)();
            // If a value was taken, the chooser has already moved the focus to the next box, so
            // Enter must not move it again; after a cancel it stays here.
            keepFocus = true;
        };
    };
    emptyOpensList(KQDBComboEdit_AWAKE_NAME, &TReminderEditors::ChooseAwakeName);
    emptyOpensList(KQDBComboEdit_AWAKE_RESULT, &TReminderEditors::ChooseAwakeResult);
}

// Query may still be null, so the choosers make this test before they touch the row.
bool TReminderEditors::editing() const { return Query && Query->isEditing(); }

bool TReminderEditors::ChooseAwakeDate()
{
    if (!editing())
        return false;
    const QString chosen = SelectDateDialog(KQDBComboEdit_AWAKE_DATE->text().trimmed(), G().ServerDate);
    // The edit state is tested again because the row may have left it while the dialog was open.
    if (chosen.isEmpty() || !editing())
        return false;
    Query->fieldByName(QStringLiteral("AWAKE_DATE"))->setValue(DateFromText(chosen));
    return true;
}

// True means that a value was written, and just then do the callers move the focus. The field name
// serves both as the column written and as the name passed to the value list.
bool TReminderEditors::chooseValue(const QString &field, const QString &caption, const QString &table)
{
    if (!editing())
        return false;
    const auto chosen = PickEditTableValue(qobject_cast<QWidget *>(parent()), field, caption, table, Rights);
    if (!chosen || !editing())
        return false;
    Query->fieldByName(field)->setAsString(*chosen);
    return true;
}

bool TReminderEditors::ChooseAwakeName()
{
    if (!chooseValue(QStringLiteral("AWAKE_NAME"), QStringLiteral("提醒内容"), QStringLiteral("KQ_ROOM_AWAKE_NAME_TABLE")))
        return false;
    // Choosing leads the user on through the boxes: content, person, result, note.
    KQDBComboEdit_AWAKE_EMPLOYEE_NAME->setFocus();
    return true;
}

bool TReminderEditors::ChooseAwakeResult()
{
    if (!chooseValue(QStringLiteral("AWAKE_RESULT"), QStringLiteral("处理结果"),
                     QStringLiteral("KQ_ROOM_AWAKE_RESULT_TABLE")))
        return false;
    KQDBEdit_NOTE->setFocus();
    return true;
}

bool TReminderEditors::ChooseAwakeEmployee()
{
    auto *picker = qobject_cast<TSelectEmployeeForm *>(EmployeePicker.data());
    if (!editing() || !picker)
        return false;
    QString name, same;
    // The reminder stores the person's name and no key, so what comes back in the last argument is
    // dropped.
    SelectEmployeeName(picker, name, same);
    if (name.trimmed().isEmpty() || !editing())
        return false;
    Query->fieldByName(QStringLiteral("AWAKE_EMPLOYEE_NAME"))->setAsString(name.trimmed());
    KQDBComboEdit_AWAKE_RESULT->setFocus();
    return true;
}

} // namespace velmora
