/*
 * Shows and edits one employee record in a fixed-size window whose editors are placed from
 * field-setting rows. The constructor builds captions, editors, buttons and pickers; takeRequest
 * then hands over the dataset, rights and open mode, and must run before FormShow, which lays out
 * the slots and may go straight into adding or editing. The dataset in EditQuery is shared with
 * the opener: pickers write to its fields, and its number check is pointed at an editor here until
 * the form is destroyed.
 */
#include "EditEmployeeFormUnit.h"

#include "EmployeeFieldUnit.h"

#include "DBControls.h"
#include "Field.h"
#include "KQDataSourceUnit.h"
#include "KQEditUnit.h"
#include "EditorFactory.h"
#include "MoneyText.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "KQQueryUnit.h"
#include "PopupParts.h"
#include "Prompt.h"
#include "SelectEditFormUnit.h"
#include "WindowKinds.h"
#include "WindowRegistry.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {
constexpr int kFormWidth = 807;
constexpr int kFieldPanelHeight = 146;
constexpr int kDesignTop = 1000; // editors no row places stay below the panel
const QString kEmployeeIdEditor = QStringLiteral("KQDBEdit41");
const QString kEmployeeNameEditor = QStringLiteral("KQDBEdit5");
} // namespace

TEditEmployeeForm::TEditEmployeeForm(QWidget *owner) : TKQBasePopEditShowForm(owner), m_options(EmployeeEditSlotOptions())
{
    setObjectName(QStringLiteral("EditEmployeeForm"));
    setWindowTitle(QStringLiteral("员工资料录入编辑窗口"));
    KQLeaveOutButtons(this, DS, {Button_Print, button_Ok});
    KQChild->RestoreTop = 160; // restored after being minimised, the form goes back to Top 160

    auto *main = qobject_cast<QVBoxLayout *>(layout());
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    Label24 = MakeTitleLabel(this, QStringLiteral("Label24"), 777);
    Label24->setFixedHeight(32);
    main->insertWidget(0, Label24);

    FieldPanel = Panel1;
    Panel1->setFixedSize(kFormWidth, kFieldPanelHeight);
    // Captions are named from Label1 up to the note slot, the pattern LoadEmployeeEditLayout
    // passes on to place them. Slot k is at index k - 1 of m_captions. Each is 56 wide, so its
    // right edge ends CaptionGap short of the editor.
    for (int k = 1; k <= m_options.noteSlot(); ++k) {
        auto *l = new QLabel(m_options.FreeCaption, Panel1);
        l->setObjectName(QStringLiteral("Label%1").arg(k));
        const QPoint p = SlotEditorPos(m_options, k);
        l->setGeometry(p.x() - m_options.CaptionGap - 56, p.y() + m_options.CaptionDrop, 56, 12);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_captions.append(l);
    }
    m_editors = MakeEmployeeFieldEditors(Panel1, m_options, kDesignTop);

    // The bar: the sort number on the left, the record buttons, the navigation under them.
    delete Panel2->layout();
    // With the panel's layout deleted, the positions set by hand below stay put; a live layout
    // would move the widgets it manages again.
    Panel2->setFixedSize(kFormWidth, 72);
    auto *orderLabel = new QLabel(QStringLiteral("排列序号"), Panel2);
    orderLabel->setGeometry(8, 14, 56, 20);
    const EditorFactory factory(DS, kEmployeeTable);
    KQDBEdit1 = qobject_cast<TKQDBEdit *>(
        factory.makeEditor({.FieldName = "EMPLOYEE_ORDER_ID", .Name = "KQDBEdit1", .Kind = TEditorKind::Text}, Panel2));
    if (KQDBEdit1) {
        KQDBEdit1->setEditType(etInteger);
        // Eight characters hold at most 99,999,999, which fits a 32-bit integer.
        KQDBEdit1->setMaxLength(8);
        setControlTag(KQDBEdit1, 2);
        // Neither Tab nor a click moves the focus into the sort number.
        KQDBEdit1->setFocusPolicy(Qt::NoFocus);
        KQDBEdit1->setGeometry(66, 12, 70, 21);
    }
    const QList<QPushButton *> row{Button_add, button_edit, button_delete, button_save, button_cancel};
    const QList<QPushButton *> nav{button1_first, button1_prior, button1_next, button1_last, button_close};
    // Both rows share one grid with a step of 84: the buttons start at 220, 304, 388, 472 and 556,
    // and the last ends at 636, inside the form's 807.
    constexpr int width = 80, gap = 4, left = 220;
    for (int i = 0; i < row.size(); ++i)
        row[i]->setGeometry(left + i * (width + gap), 8, width, 25);
    for (int i = 0; i < nav.size(); ++i)
        nav[i]->setGeometry(left + i * (width + gap), 38, width, 25);
    // The height is title, field panel and bar: 32 + 146 + 72 = 250.
    setFixedSize(kFormWidth, 32 + kFieldPanelHeight + 72);

    // The pickers: calendar for the dates, value lists for the pick-list texts.
    for (int n = 1; n <= 4; ++n) {
        const QString column = QStringLiteral("EMPLOYEE_DATE_FIELD%1").arg(n);
        if (auto *e = comboEditor(column)) {
            connect(e, &TKQCustomComboEdit::OnButtonClick, this,
                    [this, e, column] { guardControl(e, [&] { pickDate(column); }); });
            // The calendar opens only while editing and with an empty editor, since && stops at
            // the first false. keep comes back true only when that calendar closed without a date.
            e->OnSelect = [this, e, column](bool &keep) {
                keep = editing() && e->text().trimmed().isEmpty() && !pickDate(column);
            };
        }
    }
    for (int n = 1; n <= 12; ++n) {
        const QString column = QStringLiteral("EMPLOYEE_TEXT_FIELD%1").arg(n);
        if (auto *e = comboEditor(column)) {
            connect(e, &TKQCustomComboEdit::OnButtonClick, this,
                    [this, e, column] { guardControl(e, [&] { FillEmployeeTextFieldList(column, true); }); });
            e->OnSelect = [this, column](bool &keep) { keep = FillEmployeeTextFieldList(column, false); };
        }
    }
}

// The dataset can outlive this form, so its check must not keep a pointer to an editor about to be
// destroyed. EditQuery has to be null or still alive here.
TEditEmployeeForm::~TEditEmployeeForm() { aimNumberCheck(nullptr); }

bool TEditEmployeeForm::editing() const { return EditQuery && EditQuery->isEditing(); }

TKQDBComboEdit *TEditEmployeeForm::comboEditor(const QString &column) const
{
    // A column without such an editor gives null, and the constructor then connects no picker for
    // it.
    return qobject_cast<TKQDBComboEdit *>(m_editors.value(QStringLiteral("KQDBComboEdit_") + column));
}

void TEditEmployeeForm::takeRequest(const EmployeeEditRequest &r)
{
    EditQuery = r.Record.EditQuery;
    Rights = r.Record.Rights;
    OpenInAddMode = r.Record.OpenInAddMode;
    OpenInEditMode = r.Record.OpenInEditMode;
    FieldSettingsQuery = r.FieldSettingsQuery;
    CurrentCompanyID = r.CurrentCompanyID;
    CurrentDeptName = r.CurrentDeptName;
}

void TEditEmployeeForm::FormShow()
{
    TKQBasePopEditShowForm::FormShow();
    // The layout is loaded before a mode is entered, so the editors are bound and placed when the
    // handlers below set focus. If both flags are set, adding wins.
    move(x(), 50);
    LoadEmployeeEditLayout();
    titleFromRecord(true);
    if (OpenInAddMode)
        Button_addClick(Button_add);
    else if (OpenInEditMode)
        button_editClick(button_edit);
    // Also covers a dataset that was already being edited when neither flag was set.
    if (editing())
        focusNumber();
}

void TEditEmployeeForm::LoadEmployeeEditLayout()
{
    m_geometry = LayoutSlots(EmployeeSlotRows(EmployeeFieldRows(FieldSettingsQuery)), m_options);
    BindSlotEditors(Panel1, m_geometry, DS);
    ApplySlotGeometry(m_geometry, m_options, Panel1, QStringLiteral("Label%1"));
    // The name's caption stands even when no row wrote it.
    if (m_captions.size() >= 2)
        m_captions[1]->setVisible(true);
}

void TEditEmployeeForm::showTitle(const QString &text)
{
    Label24->setText(text);
    Label24->setAlignment(Qt::AlignCenter);
}

// The name is built from the record's COMPANY_ID. When there is no query, record or id, fallBack
// decides between the department name from the request and an empty title.
void TEditEmployeeForm::titleFromRecord(bool fallBack)
{
    QString company;
    if (EditQuery && EditQuery->active() && !EditQuery->isEmpty())
        if (Field *f = EditQuery->findField(QStringLiteral("COMPANY_ID")))
            company = f->asString();
    QString name = company.isEmpty() ? QString() : MakeDeptFullName(company);
    if (name.isEmpty() && fallBack)
        name = CurrentDeptName;
    showTitle(name);
}

void TEditEmployeeForm::focusNumber()
{
    if (QWidget *w = m_editors.value(kEmployeeIdEditor))
        w->setFocus();
}

// The number check of the register's dataset focuses this form's number editor
// while the form is open, and no control once it is closed.
void TEditEmployeeForm::aimNumberCheck(QWidget *control)
{
    if (!EditQuery)
        return;
    // The entries are taken by reference, so the change reaches the dataset's own list; checks on
    // other fields keep their control.
    for (TCheckData &c : EditQuery->CheckData)
        if (c.FocusField == QLatin1String("EMPLOYEE_ID"))
            c.FocusControl = control;
}

void TEditEmployeeForm::Button_addClick(QObject *sender)
{
    // The base handler goes first, because the writes below land in whatever record is current
    // after it. EditQuery must be set by then.
    TKQBasePopEditShowForm::Button_addClick(sender);
    showTitle(CurrentDeptName);
    EditQuery->fieldByName(QStringLiteral("COMPANY_ID"))->setAsString(CurrentCompanyID);
    // The department name is written only where the dataset has that column as a field of its own;
    // a lookup field takes its value from another dataset.
    if (Field *f = EditQuery->findField(QStringLiteral("COMPANY_DEPT_NAME")); f && !f->isLookup())
        f->setAsString(CurrentDeptName);
    aimNumberCheck(m_editors.value(kEmployeeIdEditor));
    focusNumber();
}

void TEditEmployeeForm::button_editClick(QObject *sender)
{
    TKQBasePopEditShowForm::button_editClick(sender);
    aimNumberCheck(m_editors.value(kEmployeeIdEditor));
    focusNumber();
}

void TEditEmployeeForm::button_saveClick(QObject *sender)
{
    // Blank text counts as missing, and so does an absent editor, which therefore blocks saving
    // too. The number is tested before the name, so one message appears at a time, and the base
    // save runs only when both pass.
    auto required = [this](const QString &editorName, const QString &column, const QString &fallback) {
        auto *e = qobject_cast<QLineEdit *>(m_editors.value(editorName));
        if (e && !e->text().trimmed().isEmpty())
            return true;
        const QString caption = EmployeeFieldCaption(column);
        ShowPromptMsg(QStringLiteral("必须输入") + (caption.isEmpty() ? fallback : caption));
        if (e)
            e->setFocus();
        return false;
    };
    if (!required(kEmployeeIdEditor, QStringLiteral("EMPLOYEE_ID"), QStringLiteral("员工编号")) ||
        !required(kEmployeeNameEditor, QStringLiteral("EMPLOYEE_NAME"), QStringLiteral("员工姓名")))
        return;
    TKQBasePopEditShowForm::button_saveClick(sender);
}

// The title follows the record shown; a new record keeps its department's.
void TEditEmployeeForm::recordShown()
{
    if (!editing())
        titleFromRecord(false);
}

// The calendar from the editor's date, or from the server's today; true when a date was chosen.
bool TEditEmployeeForm::pickDate(const QString &column)
{
    if (!editing())
        return false;
    Field *f = EditQuery->fieldByName(column);
    const QString picked = SelectDateDialog(f->asString(), G().ServerDate);
    if (picked.isEmpty())
        return false;
    f->setAsString(picked);
    return true;
}

// The result runs opposite to pickDate: true means the list closed without a value, false means a
// value was written or no list was needed. With force false, text already present is left alone;
// the button passes true and offers the list regardless.
bool TEditEmployeeForm::FillEmployeeTextFieldList(const QString &column, bool force)
{
    if (!editing())
        return false;
    TKQDBComboEdit *e = comboEditor(column);
    if (!force && e && !e->text().trimmed().isEmpty())
        return false;
    // Each column has its own value table: EMPLOYEE_TEXT_FIELD3 reads
    // KQ_EMPLOYEE_TEXT_FIELD3_TABLE.
    const QString table = QStringLiteral("KQ_") + column + QStringLiteral("_TABLE");
    const std::optional<QString> value = PickEditTableValue(this, column, EmployeeFieldCaption(column), table, Rights);
    if (!value)
        return true;
    EditQuery->fieldByName(column)->setAsString(*value);
    return false;
}

VELMORA_REGISTER_KIND(kinds::EditEmployee, TEditEmployeeForm);

} // namespace velmora
