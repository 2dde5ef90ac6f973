/*
 * Lets the user decide which employee columns exist, under which caption and in which of 21
 * places. The designer shows a board of slot buttons with preview boxes; a click opens the slot
 * dialog, which checks the input and writes one row of the field table. After an accepted dialog
 * the designer updates its own row list, m_rows, and lays the board out again without rereading
 * the table. Slots 1, 2 and 21 belong to the number, the name and the note and can be renamed but
 * not cleared. The window that opened the designer learns of changes through Modified, not through
 * the dialog result.
 */
#include "SetEmployeeFieldFormUnit.h"

#include "EmployeeFieldUnit.h"

#include "ByteWidth.h"
#include "Dataset.h"
#include "KQEditUnit.h"
#include "KQFun.h"
#include "MoneyText.h"
#include "KQGlobalUnit.h"
#include "Prompt.h"
#include "WindowKinds.h"
#include "WindowRegistry.h"

#include <QHash>
#include <QRect>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QSqlQuery>
#include <QToolButton>

namespace velmora {

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);
const QString kFree = QStringLiteral("未定义");

// The board's slots without a field table: caption, column and find type.
struct DefaultSlot {
    int slot;
    const char *caption, *field, *findType;
};
// Slots 13 to 20 have no entry, so defaultSlot returns null for them and callers must test the
// result.
const DefaultSlot kDefaultSlots[] = {
    {1, "员工编号", "EMPLOYEE_ID", "T"},           {2, "员工姓名", "EMPLOYEE_NAME", "T"},
    {3, "性别", "EMPLOYEE_TEXT_FIELD1", "T"},      {4, "出生日期", "EMPLOYEE_DATE_FIELD1", "D"},
    {5, "工作职业", "EMPLOYEE_TEXT_FIELD2", "DT"}, {6, "身份证号", "EMPLOYEE_TEXT_FIELD3", "T"},
    {7, "联系电话", "EMPLOYEE_TEXT_FIELD4", "T"},  {8, "房产类别", "EMPLOYEE_TEXT_FIELD5", "DT"},
    {9, "房型", "EMPLOYEE_TEXT_FIELD6", "DT"},     {10, "建筑面积", "EMPLOYEE_NUMBER_FIELD1", "T"},
    {11, "套内面积", "EMPLOYEE_NUMBER_FIELD2", "T"}, {12, "入住日期", "EMPLOYEE_DATE_FIELD2", "D"},
    {21, "备注", "EMPLOYEE_TEXT_NOTE", "T"},
};

const DefaultSlot *defaultSlot(int slot)
{
    for (const DefaultSlot &d : kDefaultSlots)
        if (d.slot == slot)
            return &d;
    return nullptr;
}

bool isFixedColumn(const QString &field)
{
    return field == QLatin1String("EMPLOYEE_ID") || field == QLatin1String("EMPLOYEE_NAME") ||
           field == QLatin1String("EMPLOYEE_TEXT_NOTE");
}

// The counterpart of isFixedColumn by position. An empty result means an ordinary slot that may
// hold any other column, and the callers use it as that test.
QString fixedColumnOfSlot(int slot)
{
    return slot == 1 ? QStringLiteral("EMPLOYEE_ID") : slot == 2 ? QStringLiteral("EMPLOYEE_NAME")
                                                 : slot == 21 ? QStringLiteral("EMPLOYEE_TEXT_NOTE")
                                                              : QString();
}

} // namespace

// ---------------------------------------------------------------- the slot dialog

TSelectEmployeeFieldForm::TSelectEmployeeFieldForm(QWidget *owner)
    : TSlotFieldDialog(QStringLiteral("SelectEmployeeFieldForm"), SlotFieldChoices(EmployeeFieldCatalogue()), owner)
{
    // 12 bytes of text: six Chinese characters.
    limitBytes(KQEdit1, 12);
}

// For the number, name and note the column choice is disabled. SetEmployeeFieldSlot relies on
// exactly this state to refuse an empty caption, so enabling the box here would let a key field be
// cleared.
void TSelectEmployeeFieldForm::lockModes(int)
{
    if (isFixedColumn(FieldName)) {
        KQComboBox1->setEnabled(false);
        setMode(0, true);
    } else if (FieldName.startsWith(QLatin1String("EMPLOYEE_DATE_FIELD"))) {
        setMode(1, true);
    }
}

// The input mode follows the chosen column: a date column such as "日期字段3" gets mode 1, number
// columns and the three fixed ones get mode 0. For the remaining text columns the user may choose,
// so the box is enabled again in case an earlier choice locked it.
void TSelectEmployeeFieldForm::columnChanged(const QString &text)
{
    if (text.contains(QStringLiteral("日期字段")))
        setMode(1, true);
    else if (text.contains(QStringLiteral("数据字段")) || text == QStringLiteral("编号字段") ||
             text == QStringLiteral("名称字段") || text == QStringLiteral("备注字段"))
        setMode(0, true);
    else
        KQComboBox2->setEnabled(true);
}

// Checks run from the cheapest to those that read the table, and nothing is written until all have
// passed. A refusal leaves through refuse, naming the control concerned if there is one.
void TSelectEmployeeFieldForm::SetEmployeeFieldSlot()
{
    const QString caption = KQEdit1->text().trimmed();
    auto write = [this](const TSlotSettingsRow &row) { return writeSlotRow(kEmployeeFieldTable, row); };
    // An empty caption means the slot is to be cleared: an empty row is written, unless the column
    // is a fixed one.
    if (caption.isEmpty()) {
        if (!KQComboBox1->isEnabled()) {
            refuse(QStringLiteral("该字段是关键字段,必须输入字段名称"), KQEdit1);
            return;
        }
        if (write({}))
            acceptCleared();
        return;
    }
    const QString item = KQComboBox1->currentText().trimmed();
    if (item.isEmpty())
        return refuse(QStringLiteral("必须选择一个字段"), KQComboBox1);
    if (KQComboBox2->currentText().trimmed().isEmpty())
        return refuse(QStringLiteral("必须选择输入方式"), KQComboBox2);
    // These three checks tie the number, name and note columns to slots 1, 2 and 21, the places
    // the rest of this code expects them in.
    if (item == QStringLiteral("编号字段") && FieldOrder != QStringLiteral("1"))
        return refuse(QStringLiteral("第一个字段才能是\"编号字段\""), KQComboBox1);
    if (item == QStringLiteral("名称字段") && FieldOrder != QStringLiteral("2"))
        return refuse(QStringLiteral("第二个字段才能是\"名称字段\""), KQComboBox1);
    if (item == QStringLiteral("备注字段") && FieldOrder != QStringLiteral("21"))
        return refuse(QStringLiteral("最后一个字段才能是\"备注字段\""), KQComboBox1);
    const QString column = EmployeeFieldNameOfCaption(item);
    if (captionTaken(kEmployeeFieldTable, caption, column))
        return refuse(QStringLiteral("字段名称重复"), KQEdit1);
    QString type, findType, displayWidth, width;
    // The column decides its type and widths; the user has no say in them. A column without
    // defaults is refused.
    if (!GetEmployeeFieldDefaults(column, type, findType, displayWidth, width))
        return refuse(QStringLiteral("字段类别错误"), nullptr);
    int order = FieldOrder.toInt();
    // A column may stand in one slot only. If EMPLOYEE_TEXT_FIELD3 is stored under order 6,
    // choosing it in slot 9 is refused with its present caption, while saving slot 6 itself goes
    // on.
    if (const TSlotRowAsRead row = readColumnRow(kEmployeeFieldTable, column); !row.isEmpty()) {
        const int stored = int(StrToMoney(row.value("FIELD_ORDER").toString()).toDouble());
        // The number, name and note keep the order they are stored under (the
        // register needs them first, second and last): only their captions change.
        if (isFixedColumn(column))
            order = stored;
        else if (stored != order)
            return refuse(QStringLiteral("该字段已被定义为：") + row.value("FIELD_DISPLAY_NAME").toString() +
                              QStringLiteral("\r\n不能重复定义"),
                          nullptr);
    }
    // The pick list applies to text columns only; for other types the find type from the column's
    // defaults stays.
    if (KQComboBox2->currentText() == ChooseInput && type == QLatin1String("String"))
        findType = QStringLiteral("DT");
    // If the write fails the method returns without accepting, so the dialog stays open with the
    // user's input.
    if (!write({.FieldName = column, .DisplayName = caption, .FieldType = type, .FindType = findType,
                .OrderType = CheckBox1->isChecked() ? QStringLiteral("是") : QStringLiteral("否"),
                .FieldWidth = width.toInt(), .DisplayWidth = displayWidth.toInt(), .Order = order}))
        return;
    acceptWritten(column, caption, type, findType, width, displayWidth);
}

// ---------------------------------------------------------------- the designer

TSetEmployeeFieldForm::TSetEmployeeFieldForm(QWidget *owner) : QDialog(owner), m_options(EmployeeDesignerSlotOptions())
{
    setObjectName(QStringLiteral("SetEmployeeFieldForm"));
    setWindowTitle(QStringLiteral("员工资料字段设置窗口"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(820, 210);
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(4, 4, 812, 136);
    Panel1->setFrameShape(QFrame::StyledPanel);
    // The preview boxes, read-only and bound to nothing, outside the board until placed.
    QStringList plain{QStringLiteral("EMPLOYEE_ID"), QStringLiteral("EMPLOYEE_NAME")};
    // Text columns get a plain box here and a chooser box below, because either may be shown
    // depending on the find type. Date columns have only a chooser, number columns only a plain
    // box.
    for (int i = 1; i <= 12; ++i)
        plain << QStringLiteral("EMPLOYEE_TEXT_FIELD%1").arg(i);
    for (int i = 1; i <= 6; ++i)
        plain << QStringLiteral("EMPLOYEE_NUMBER_FIELD%1").arg(i);
    plain << QStringLiteral("EMPLOYEE_TEXT_NOTE");
    // The number and the name stand fixed on the first row, the note along the bottom.
    const QHash<QString, QRect> fixed{{QStringLiteral("EMPLOYEE_ID"), QRect(63, 10, 135, 20)},
                                      {QStringLiteral("EMPLOYEE_NAME"), QRect(264, 10, 135, 20)},
                                      {QStringLiteral("EMPLOYEE_TEXT_NOTE"), QRect(63, 109, 740, 20)}};
    for (const QString &c : plain) {
        auto *e = new TKQEdit(Panel1);
        // The object name is a prefix plus the column name, and the layout step receives only the
        // panel, not the boxes. Keep these names in step with the slot options.
        e->setObjectName(QStringLiteral("KQDBEdit_") + c);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        // A box without a fixed place starts at y = 1000, far below the panel's height of 136, and
        // so is not visible until the layout moves it.
        e->setGeometry(fixed.value(c, QRect(63, 1000, 135, 20)));
    }
    QStringList choosers;
    for (int i = 1; i <= 12; ++i)
        choosers << QStringLiteral("EMPLOYEE_TEXT_FIELD%1").arg(i);
    for (int i = 1; i <= 4; ++i)
        choosers << QStringLiteral("EMPLOYEE_DATE_FIELD%1").arg(i);
    for (const QString &c : choosers) {
        auto *e = new TKQComboEdit(Panel1);
        e->setObjectName(QStringLiteral("KQDBComboEdit_") + c);
        e->setGlyphKind(gkEllipsis);
        e->setEnabled(false);
        e->setGeometry(63, 1000, 135, 20);
    }
    for (int slot = 1; slot <= 21; ++slot) {
        auto *b = new QToolButton(Panel1);
        b->setObjectName(QStringLiteral("SpeedButton%1").arg(slot));
        b->setText(kFree);
        b->setCursor(Qt::PointingHandCursor);
        b->setAutoRaise(true);
        // Four slots to a row, 20 pixels apart. Slot 6 gives r = 1 and c = 1, so its button stands
        // at x = 196, y = 30; slot 20 ends the fifth row at y = 90. Slot 21 would fall in a sixth
        // row and has its own place beside the note.
        const int r = (slot - 1) / 4, c = (slot - 1) % 4;
        const int lefts[] = {0, 196, 398, 600};
        if (slot == 21)
            b->setGeometry(0, 109, 65, 20);
        else
            b->setGeometry(lefts[c], 10 + 20 * r, c == 0 ? 63 : 68, 20);
        // The slot number is captured by value, since the loop variable is gone by the time of the
        // click.
        connect(b, &QToolButton::clicked, this, [this, slot] { SpeedButtonClick(slot); });
        m_buttons.append(b);
    }
    auto *hint = new QLabel(QStringLiteral("字符字段11 和字符字段12 可以输入160英文字符,其他字符字段可以输入50个英文字符"), this);
    hint->setObjectName(QStringLiteral("Label10"));
    QPalette p = hint->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    hint->setPalette(p);
    hint->setGeometry(8, 146, 700, 20);
    Button_Close = new QPushButton(QStringLiteral("关闭"), this);
    Button_Close->setObjectName(QStringLiteral("Button_Close"));
    Button_Close->setGeometry(372, 174, 75, 25);
    // The button reports Rejected even after changes; whether anything was opened for change is
    // kept in Modified.
    connect(Button_Close, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

// The layout is loaded at the first show rather than in the constructor, because
// FieldSettingsQuery is set only after construction. Showing the window again keeps the current
// board.
void TSetEmployeeFieldForm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!m_loaded)
        LoadEmployeeFieldLayout();
}

void TSetEmployeeFieldForm::LoadEmployeeFieldLayout()
{
    m_loaded = true;
    const QList<TEmployeeFieldRow> rows = EmployeeFieldRows(FieldSettingsQuery);
    FieldTableFilled = !rows.isEmpty();
    m_rows.clear();
    // With an empty field table the buttons simply get the default captions, m_rows stays empty
    // and no layout is calculated.
    if (!FieldTableFilled) {
        for (const DefaultSlot &d : kDefaultSlots)
            SpeedButton(d.slot)->setText(QString::fromUtf8(d.caption));
        return;
    }
    for (const TEmployeeFieldRow &r : rows)
        m_rows.append({r.FieldName, r.DisplayName, r.FindType, r.Order});
    relayout();
}

// Recalculates all places from m_rows. Call it after any change to that list, or the board shows
// the old state.
void TSetEmployeeFieldForm::relayout()
{
    m_geometry = LayoutSlots(m_rows, m_options);
    ApplySlotGeometry(m_geometry, m_options, Panel1, QStringLiteral("SpeedButton%1"));
}

// Opens the dialog for one slot, filled from the stored row or from the defaults, and carries an
// accepted result over to the button and the preview.
void TSetEmployeeFieldForm::SpeedButtonClick(int slot)
{
    TSelectEmployeeFieldForm dlg;
    dlg.FieldOrder = QString::number(slot);
    bool found = false;
    if (FieldTableFilled) {
        // The row is read from the database at the click, not taken from m_rows, and SlotAsRead
        // keeps it in the dialog as it was read.
        dlg.SlotAsRead = ReadSlotRow(kDb, kEmployeeFieldTable, slot, fixedColumnOfSlot(slot));
        if (!dlg.SlotAsRead.isEmpty()) {
            found = true;
            dlg.FieldName = dlg.SlotAsRead.value("FIELD_NAME").toString();
            dlg.FieldDisplayName = dlg.SlotAsRead.value("FIELD_DISPLAY_NAME").toString();
            dlg.FieldFindType = dlg.SlotAsRead.value("FIELD_FIND_TYPE").toString();
            dlg.CheckBox1->setChecked(dlg.SlotAsRead.value("FIELD_ORDER_TYPE").toString() == QStringLiteral("是"));
        }
    }
    // Defaults are offered for any slot while the field table is empty, but only for slots 1, 2
    // and 21 once it has rows. An unused slot 6 in a filled table therefore opens blank.
    if (!found && (!FieldTableFilled || !fixedColumnOfSlot(slot).isEmpty()))
        if (const DefaultSlot *d = defaultSlot(slot); d && (!FieldTableFilled || slot <= 2 || slot == 21)) {
            dlg.FieldName = QString::fromUtf8(d->field);
            dlg.FieldDisplayName = QString::fromUtf8(d->caption);
            dlg.FieldFindType = QString::fromUtf8(d->findType);
        }
    ForceFocus(&dlg);
    const int result = DialogRunner::exec(&dlg);
    // Set before the result is looked at, so opening a slot counts even if the dialog is then
    // cancelled.
    Modified = true;
    if (result != QDialog::Accepted)
        return;
    SpeedButton(slot)->setText(dlg.FieldDisplayName);
    // The preview follows the written row: the slot's previous column leaves the walk.
    const bool fixedSlot = !fixedColumnOfSlot(slot).isEmpty();
    QString order = QString::number(slot);
    // Runs backwards because removeAt shifts the later entries. If slot 9 changes from one column
    // to another, the entry with order 9 goes, and so does an entry that already names the new
    // column.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i)
        if (m_rows[i].FieldName == dlg.FieldName || (!fixedSlot && SlotOfOrder(m_rows[i].Order) == slot)) {
            // A fixed column keeps the order it is stored under, in line with what
            // SetEmployeeFieldSlot writes.
            if (fixedSlot)
                order = m_rows[i].Order;
            m_rows.removeAt(i);
        }
    // A cleared slot has no column name and adds nothing, so it drops out of the preview.
    if (!dlg.FieldName.isEmpty())
        m_rows.append({dlg.FieldName, dlg.FieldDisplayName, dlg.FieldFindType, order});
    relayout();
}

VELMORA_REGISTER_KIND(kinds::SetEmployeeField, TSetEmployeeFieldForm);

} // namespace velmora
