/*
 * Edits one slot of a field layout: its caption, the column it shows and how that column is
 * entered. showEvent loads the slot's values into the widgets and then lets the derived class set
 * its locks in lockModes. The helpers serve the derived confirm in this order: readColumnRow and
 * captionTaken for the checks, writeSlotRow, then acceptWritten or acceptCleared. FieldName must
 * name the slot's old column until writeSlotRow has run, as the write replaces that column.
 */
#include "SlotFieldDialog.h"

#include "Database.h"
#include "ErrorMapUnit.h"
#include "KQEditUnit.h"
#include "KQFun.h"
#include "MoneyText.h"
#include "KQGlobalUnit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace velmora {

const QString TSlotFieldDialog::DirectInput = QStringLiteral("直接输入");
const QString TSlotFieldDialog::ChooseInput = QStringLiteral("选择输入");

TSlotFieldDialog::TSlotFieldDialog(const QString &objectName, const QList<TSlotFieldChoice> &choices, QWidget *owner)
    : QDialog(owner)
{
    setObjectName(objectName);
    setWindowTitle(QStringLiteral("字段选择窗口"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(369, 149);
    auto *top = new QFrame(this);
    top->setGeometry(0, 0, 369, 97);
    auto *bottom = new QFrame(this);
    bottom->setGeometry(0, 97, 369, 52);
    bottom->setFrameShape(QFrame::StyledPanel);
    auto label = [top](const QString &text, int left) { (new QLabel(text, top))->move(left, 14); };
    label(QStringLiteral("字段名称"), 34);
    label(QStringLiteral("字段选择"), 135);
    label(QStringLiteral("输入方式选择"), 236);
    KQEdit1 = new TKQEdit(top);
    KQEdit1->setObjectName(QStringLiteral("KQEdit1"));
    KQEdit1->setGeometry(34, 32, 100, 21);
    KQComboBox1 = new TKQComboBox(top);
    KQComboBox1->setObjectName(QStringLiteral("KQComboBox1"));
    KQComboBox1->setGeometry(135, 32, 100, 21);
    KQComboBox1->setEditable(true);
    KQComboBox1->setInsertPolicy(QComboBox::NoInsert);
    // m_fieldNames runs parallel to the combo items, so an index in one is an index in the other.
    // NoInsert above keeps typed text from adding an item and breaking that.
    for (const TSlotFieldChoice &c : choices) {
        KQComboBox1->addItem(c.Caption);
        m_fieldNames.append(c.FieldName);
    }
    KQComboBox1->setCurrentIndex(-1);
    KQComboBox1->setEditText(QString());
    KQComboBox2 = new TKQComboBox(top);
    KQComboBox2->setObjectName(QStringLiteral("KQComboBox2"));
    KQComboBox2->setGeometry(236, 32, 100, 21);
    KQComboBox2->addItems({DirectInput, ChooseInput});
    CheckBox1 = new QCheckBox(QStringLiteral("是排序字段"), top);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(34, 60, 97, 20);
    Button_ok = new QPushButton(QStringLiteral("确定"), bottom);
    Button_ok->setObjectName(QStringLiteral("Button_ok"));
    Button_ok->setGeometry(107, 13, 75, 25);
    Button_Close = new QPushButton(QStringLiteral("关闭"), bottom);
    Button_Close->setObjectName(QStringLiteral("Button_Close"));
    Button_Close->setGeometry(187, 13, 75, 25);
    for (QPushButton *b : {Button_ok, Button_Close})
        b->setAutoDefault(false);
    connect(Button_ok, &QPushButton::clicked, this, [this] { confirm(); });
    // Calls done directly, since reject() outside a close event runs confirm.
    connect(Button_Close, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    // Only the administrator's own picks and typing change the input mode.
    connect(KQComboBox1, &QComboBox::textActivated, this, [this](const QString &t) { columnChanged(t); });
    connect(KQComboBox1->lineEdit(), &QLineEdit::textEdited, this, [this](const QString &t) { columnChanged(t); });
}

void TSlotFieldDialog::reject()
{
    if (m_closing)
        QDialog::reject();
    else
        confirm();
}

void TSlotFieldDialog::closeEvent(QCloseEvent *e)
{
    // QDialog::closeEvent calls the virtual reject(), and so does Esc; this flag tells reject()
    // that the close box was used. Without it the close box would confirm the slot.
    m_closing = true;
    QDialog::closeEvent(e);
    m_closing = false;
}

void TSlotFieldDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    for (KQFocusControl *c : std::initializer_list<KQFocusControl *>{KQEdit1, KQComboBox1, KQComboBox2}) {
        c->setColor(G().EditColor);
        c->setColorOnFocus(G().FocusColor);
    }
    KQEdit1->setText(FieldDisplayName);
    // D and DT start at index 1, ChooseInput; everything else, ES included, starts at index 0,
    // DirectInput. lockModes may change this below.
    const int mode = FieldFindType == "DT" || FieldFindType == "D" ? 1 : 0;
    KQComboBox2->setCurrentIndex(mode);
    KQComboBox2->setEnabled(true);
    KQComboBox1->setEnabled(true);
    const int index = int(m_fieldNames.indexOf(FieldName));
    KQComboBox1->setCurrentIndex(index);
    if (index < 0)
        KQComboBox1->setEditText(QString());
    // Runs after the lines above, because they enable both combos again and would undo its locks.
    lockModes(index);
    KQEdit1->setFocus();
}

void TSlotFieldDialog::setMode(int index, bool locked)
{
    KQComboBox2->setCurrentIndex(index);
    KQComboBox2->setEnabled(!locked);
}

void TSlotFieldDialog::refuse(const QString &message, QWidget *focus)
{
    ShowPromptMsg(message);
    if (focus && focus->isEnabled())
        focus->setFocus();
}

// Two columns are passed over because a write replaces their rows: the chosen one and the slot's
// previous one.
bool TSlotFieldDialog::captionTaken(const QString &table, const QString &caption, const QString &column) const
{
    // The table is the designer's own constant; the values are bound. An empty slot has no
    // column of its own to pass over: compared as an empty text, never as NULL (which no
    // row is unequal to).
    return GetSQLValueFloat(QString::fromLatin1(kMainDatabaseName),
                            QStringLiteral("SELECT COUNT(*) FROM ") + table +
                                QStringLiteral(" WHERE FIELD_DISPLAY_NAME = ? AND FIELD_NAME <> ? AND FIELD_NAME <> ?"),
                            {caption, column, FieldName.isNull() ? QStringLiteral("") : FieldName}) > Decimal();
}

// The row is kept for writeSlotRow, which hands it on as the state the write starts from. Call
// this for the column that is then written; after another choice the kept row would belong to the
// wrong column.
TSlotRowAsRead TSlotFieldDialog::readColumnRow(const QString &table, const QString &column)
{
    m_columnAsRead = ReadColumnRow(QString::fromLatin1(kMainDatabaseName), table, column);
    return m_columnAsRead;
}

// The slot's previous column is taken from FieldName, so this must run before acceptWritten
// changes it. On False the dialog stays open and its members are untouched.
bool TSlotFieldDialog::writeSlotRow(const QString &table, const TSlotSettingsRow &row)
{
    switch (WriteSlotSettings(QString::fromLatin1(kMainDatabaseName), table, FieldName, row, SlotAsRead,
                              m_columnAsRead)) {
    case TSlotWriteResult::Written:
        return true;
    case TSlotWriteResult::Changed:
        ShowPromptMsg(dbErrorCaseMessage(DbErrorCase::ChangedByOther));
        return false;
    case TSlotWriteResult::Failed:
        break;
    }
    ShowPromptMsg(QStringLiteral("设置保存错误"));
    return false;
}

// FieldOrder stays as handed in, so the caller still knows which slot was emptied.
void TSlotFieldDialog::acceptCleared()
{
    FieldName = FieldType = FieldFindType = FieldWidth = FieldDisplayWidth = QString();
    FieldDisplayName = QStringLiteral("未定义");
    done(QDialog::Accepted);
}

void TSlotFieldDialog::acceptWritten(const QString &column, const QString &caption, const QString &type,
                                     const QString &findType, const QString &width, const QString &displayWidth)
{
    FieldName = column;
    FieldDisplayName = caption;
    FieldType = type;
    FieldFindType = findType;
    FieldWidth = width;
    FieldDisplayWidth = displayWidth;
    done(QDialog::Accepted);
}

} // namespace velmora
