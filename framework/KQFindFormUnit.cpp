#include "KQFindFormUnit.h"

#include "Database.h"
#include "DialogButtons.h"
#include "KQChildUnit.h"
#include "KQEditUnit.h"
#include "KQFun.h"
#include "Prompt.h"
#include "SelectDateUnit.h"

#include <QCalendarWidget>

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString kAndLine = QStringLiteral(" 并且 ");
const QString kOrLine = QStringLiteral(" 或着 ");

void setTextColour(QWidget *w, const QColor &c)
{
    // Invalid: back to the window-text colour.
    QPalette p = w->palette();
    const QPalette app = QApplication::palette();
    p.setColor(QPalette::Text, c.isValid() ? c : app.color(QPalette::Text));
    p.setColor(QPalette::WindowText, c.isValid() ? c : app.color(QPalette::WindowText));
    w->setPalette(p);
}

} // namespace

TKQFindFormBase::TKQFindFormBase(FindDialogKind kind, QWidget *parent) : QDialog(parent), m_kind(kind)
{
    setWindowTitle(QStringLiteral("查找窗口"));
    ComboBox1 = new TKQComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox2 = new TKQComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    TextEdit = new TKQEdit(this);
    TextEdit->setObjectName(QStringLiteral("TextEdit"));
    YearEdit = new TKQEdit(this);
    YearEdit->setObjectName(QStringLiteral("YearEdit"));
    YearEdit->setEditType(etInteger);
    YearEdit->setMaxLength(4);
    MonthEdit = new TKQEdit(this);
    MonthEdit->setObjectName(QStringLiteral("MonthEdit"));
    MonthEdit->setEditType(etInteger);
    MonthEdit->setMaxLength(2);
    DateEdit = new TKQComboEdit(this);
    DateEdit->setObjectName(QStringLiteral("DateEdit"));
    DateEdit->setGlyphKind(gkEllipsis);
    ComboBox3 = new TKQComboBox(this);
    ComboBox3->setObjectName(QStringLiteral("ComboBox3"));
    ComboBox3->setEditable(true);
    Label1 = new QLabel(QStringLiteral("查找字段"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("查找关系"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3 = new QLabel(QStringLiteral("查找值"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label4 = new QLabel(QStringLiteral("查找月份"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    SureButton = NamedButton(this, "SureButton", QStringLiteral("确认[F3]"), AutoDefault::Off);
    AllDataButton = NamedButton(this, "AllDataButton", QStringLiteral("全部数据"), AutoDefault::Off);
    CloseButton = NamedButton(this, "CloseButton", QStringLiteral("关闭[F12]"), AutoDefault::Off);

    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { FieldChange(); });
    connect(DateEdit, &TKQCustomComboEdit::OnButtonClick, this, &TKQFindFormBase::PickerButtonClick);
    connect(TextEdit, &QLineEdit::textChanged, this, &TKQFindFormBase::cleanText);
    connect(SureButton, &QPushButton::clicked, this, &TKQFindFormBase::SureButtonClick);
    connect(AllDataButton, &QPushButton::clicked, this, &TKQFindFormBase::AllDataButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    m_connections = DefaultFindConnections();
    resetEditors();
}

const Dialect &TKQFindFormBase::dialect() const
{
    const QString db = QString::fromLatin1(kMainDatabaseName);
    return DbRegistry::isOpen(db) ? DbRegistry::dialect(db) : Dialect::sqlite();
}

void TKQFindFormBase::SetFieldsData(TFieldsDataRef fields)
{
    TFindFieldDataArray a;
    if (fields)
        for (const TFieldsData &d : *fields)
            a.append(TFindFieldData::from(d));
    SetFindFields(a);
}

void TKQFindFormBase::SetFindFields(const TFindFieldDataArray &fields)
{
    m_fields = fields;
    m_fieldsChanged = true;
}

void TKQFindFormBase::SetConnectionData(const TFindConnectNamearray &connections) { m_connections = connections; }

void TKQFindFormBase::fillBoxes()
{
    const QSignalBlocker block(ComboBox1);
    ComboBox1->clear();
    for (int i : OfferedFindFields(m_fields))
        ComboBox1->addItem(FindListedName(m_fields.at(i)));
    ComboBox1->setCurrentIndex(-1);
    ComboBox2->clear();
    for (const TFindConnectTypeName &c : m_connections)
        ComboBox2->addItem(c.ConnectName);
    ComboBox2->setCurrentIndex(-1);
    YearEdit->clear();
    MonthEdit->clear();
    TextEdit->clear();
    DateEdit->clear();
}

void TKQFindFormBase::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    refillIfChanged();
    ComboBox1->setFocus();
}

void TKQFindFormBase::refillIfChanged()
{
    if (!m_fieldsChanged)
        return;
    fillBoxes();
    m_fieldsChanged = false;
}

const TFindFieldData *TKQFindFormBase::chosenField() const
{
    const int i = FindFieldByListedName(m_fields, ComboBox1->currentText());
    return i < 0 ? nullptr : &m_fields.at(i);
}

void TKQFindFormBase::setRelationNames(bool withLike)
{
    const bool has = ComboBox2->count() > 0 && ComboBox2->itemText(0) == kLikeRelationName;
    if (withLike && !has) {
        ComboBox2->insertItem(0, kLikeRelationName);
    } else if (!withLike && has) {
        const bool wasCurrent = ComboBox2->currentIndex() == 0;
        ComboBox2->removeItem(0);
        if (wasCurrent)
            ComboBox2->setCurrentIndex(-1);
    }
}

void TKQFindFormBase::resetEditors()
{
    TextEdit->clear();
    YearEdit->clear();
    MonthEdit->clear();
    DateEdit->clear();
    ComboBox3->clear();
    ComboBox3->setEditText(QString());
    TextEdit->setEditType(etString);
    ComboBox2->setEnabled(true);
    DateEdit->setReadOnly(false);
    setTextColour(DateEdit, QColor());
    setTextColour(Label3, QColor());
    Label3->setText(QStringLiteral("查找值"));
    setRelationNames(true);
    for (QWidget *w : {static_cast<QWidget *>(TextEdit), static_cast<QWidget *>(YearEdit),
                       static_cast<QWidget *>(MonthEdit), static_cast<QWidget *>(DateEdit),
                       static_cast<QWidget *>(ComboBox3), static_cast<QWidget *>(Label4)})
        w->hide();
    TextEdit->show();
    m_popupId.clear();
    m_popupValue.clear();
}

void TKQFindFormBase::FieldChange()
{
    resetEditors();
    const TFindFieldData *d = chosenField();
    m_fieldName = d ? d->FieldName : QString();
    m_findKind = d ? d->FindKind.trimmed().toUpper() : QString();
    if (!d)
        return;
    const FindEditorSetup s = FindEditorFor(*d);
    TextEdit->hide();
    switch (s.editor) {
    case FindEditor::Text:
        TextEdit->show();
        if (s.numberOnly)
            TextEdit->setEditType(etFloat);
        break;
    case FindEditor::YearMonth:
        YearEdit->show();
        MonthEdit->show();
        Label4->show();
        Label3->setText(QStringLiteral("查找年份"));
        break;
    case FindEditor::Picker:
        DateEdit->show();
        DateEdit->setReadOnly(s.pickerReadOnly);
        setTextColour(DateEdit, s.pickerColor);
        setTextColour(Label3, s.pickerColor);
        break;
    case FindEditor::ValueBox:
        ComboBox3->show();
        ComboBox3->addItems(s.values);
        ComboBox3->setCurrentIndex(-1);
        break;
    case FindEditor::None:
        break;
    }
    if (s.withoutLike)
        setRelationNames(false);
    if (s.relationFixed)
        ComboBox2->setCurrentIndex(ComboBox2->findText(kEqualRelationName));
    ComboBox2->setEnabled(s.relationEnabled);
    if (s.ownerValues && SelectSQL) {
        ComboBox3->clear();
        QString value = m_fieldName;
        SelectSQL(value, ComboBox3);
        ComboBox3->setCurrentIndex(-1);
    }
}

void TKQFindFormBase::PickerButtonClick()
{
    const QString k = m_findKind;
    if (k == QLatin1String("D") || k == QLatin1String("DLS")) {
        const auto start = FindLiteral::parseDate(DateEdit->text());
        TDateForm picker(this);
        picker.setWindowTitle(QStringLiteral("日期选择窗口"));
        picker.button_ok->setText(QStringLiteral("确认[F3]"));
        picker.button_close->setText(QStringLiteral("关闭[F12]"));
        if (PickerDateColor.isValid()) {
            QPalette p = picker.Calendar->palette();
            p.setColor(QPalette::Base, PickerDateColor);
            picker.Calendar->setPalette(p);
        }
        if (m_kind == FindDialogKind::Simple)
            picker.setFont(font());
        picker.setDate(start ? *start : QDate::currentDate());
        if (DialogRunner::exec(&picker) == QDialog::Accepted)
            DateEdit->setText(picker.date().toString(QStringLiteral("yyyy-MM-dd")));
        return;
    }
    if (!m_popupKinds.contains(k))
        return;
    if (k == QLatin1String("BF"))
        ComboBox2->setEnabled(true);
    if (!PopupWindow)
        return;
    m_popupValue = DateEdit->text();
    m_popupId.clear();
    QString field = m_fieldName;
    PopupWindow(m_popupValue, m_popupId, field);
    if (!m_popupId.isEmpty()) {
        DateEdit->setText(m_popupValue);
        if (k == QLatin1String("BF") && SplitBfPopupId(m_popupId).relationFixed) {
            ComboBox2->setCurrentIndex(ComboBox2->findText(kEqualRelationName));
            ComboBox2->setEnabled(false);
        }
    }
}

FindInput TKQFindFormBase::currentInput() const
{
    FindInput in;
    const QString name = ComboBox2->currentText();
    for (const TFindConnectTypeName &c : m_connections)
        if (!name.isEmpty() && c.ConnectName == name)
            in.relation = c.ConnectType;
    in.text = TextEdit->text();
    in.year = YearEdit->text();
    in.month = MonthEdit->text();
    in.picker = DateEdit->text();
    in.valueBox = ComboBox3->currentText();
    in.popupId = m_popupId;
    in.popupValue = m_popupValue;
    return in;
}

QWidget *TKQFindFormBase::focusTarget(FindFocus f) const
{
    switch (f) {
    case FindFocus::FieldBox: return ComboBox1;
    case FindFocus::RelationBox: return ComboBox2;
    case FindFocus::TextEdit: return TextEdit;
    case FindFocus::YearEdit: return YearEdit;
    case FindFocus::MonthEdit: return MonthEdit;
    case FindFocus::PickerEdit: return DateEdit;
    case FindFocus::ValueBox: return ComboBox3;
    }
    return ComboBox1;
}

bool TKQFindFormBase::checkInput()
{
    const auto failure = CheckFindInput(chosenField(), currentInput());
    if (!failure)
        return true;
    ShowPromptMsg(failure->message);
    if (QWidget *w = focusTarget(failure->focus); w && w->isEnabled())
        w->setFocus();
    return false;
}

QString TKQFindFormBase::conditionText() const
{
    const TFindFieldData *d = chosenField();
    return d ? FindConditionText(*d, currentInput(), SqlType, m_kind, dialect()) : QString();
}

DrillSql TKQFindFormBase::conditionBound(const QString &prefix) const
{
    const TFindFieldData *d = chosenField();
    return d ? FindConditionBound(*d, currentInput(), SqlType, m_kind, dialect(), prefix) : DrillSql{};
}

QString TKQFindFormBase::shownValue() const
{
    if (YearEdit->isVisibleTo(this))
        return YearEdit->text() + QStringLiteral("年") + MonthEdit->text() + QStringLiteral("月");
    if (DateEdit->isVisibleTo(this))
        return DateEdit->text();
    if (ComboBox3->isVisibleTo(this))
        return ComboBox3->currentText();
    return TextEdit->text();
}

void TKQFindFormBase::cleanText()
{
    const QString cleaned = CleanFindText(TextEdit->text(), m_kind);
    if (cleaned != TextEdit->text())
        TextEdit->setText(cleaned);
}

void TKQFindFormBase::AllDataButtonClick()
{
    m_allData = true;
    accept();
}

FunctionKeyButtons TKQFindFormBase::functionKeys() const { return {.Ok = SureButton, .Close = CloseButton}; }

void TKQFindFormBase::keyPressEvent(QKeyEvent *e)
{
    if (QAbstractButton *b = KQFunctionKeyButton(functionKeys(), e->key())) {
        if (b == SureButton)
            SureButtonClick(); // also while the button is disabled
        else
            reject();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return; // no default button
    QDialog::keyPressEvent(e);
}

bool TKQFindFormBase::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *e = static_cast<QKeyEvent *>(event);
    if (KQFunctionKeyButton(functionKeys(), e->key())) {
        keyPressEvent(e);
        return true;
    }
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (enter && watched == DateEdit) {
        if (DateEdit->isVisible() && DateEdit->ButtonEnabled())
            PickerButtonClick();
        return true;
    }
    const bool moving = watched == ComboBox1 || watched == ComboBox2 || watched == YearEdit ||
                        watched == MonthEdit || watched == TextEdit || watched == ComboBox3 ||
                        (ComboBox3->lineEdit() && watched == ComboBox3->lineEdit());
    if (enter && moving) {
        TKQChild::FocusNextControl(this, true);
        return true;
    }
    const bool arrows = m_kind == FindDialogKind::Simple
                            ? moving
                            : (watched == ComboBox3 || (ComboBox3->lineEdit() && watched == ComboBox3->lineEdit()));
    if (arrows && (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right)) {
        TKQChild::FocusNextControl(this, e->key() == Qt::Key_Right);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------

QGridLayout *TKQFindFormBase::criteriaGrid() const
{
    auto *grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(ComboBox1, 0, 1, 1, 3);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(ComboBox2, 1, 1, 1, 3);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(TextEdit, 2, 1, 1, 3);
    grid->addWidget(DateEdit, 2, 1, 1, 3);
    grid->addWidget(ComboBox3, 2, 1, 1, 3);
    grid->addWidget(YearEdit, 2, 1);
    grid->addWidget(Label4, 2, 2);
    grid->addWidget(MonthEdit, 2, 3);
    return grid;
}

TKQFindForm::TKQFindForm(QWidget *parent) : TKQFindFormBase(FindDialogKind::Multi, parent)
{
    setObjectName(QStringLiteral("KQFindForm"));
    GroupBox1 = new QGroupBox(QStringLiteral("查找逻辑"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    AndButton = new QRadioButton(QStringLiteral("并且"), GroupBox1);
    AndButton->setObjectName(QStringLiteral("AndButton"));
    OrButton = new QRadioButton(QStringLiteral("或者"), GroupBox1);
    OrButton->setObjectName(QStringLiteral("OrButton"));
    auto *gl = new QHBoxLayout(GroupBox1);
    gl->addWidget(AndButton);
    gl->addWidget(OrButton);
    DownButton = NamedButton(this, "DownButton", QStringLiteral("增加"), AutoDefault::Off);
    ClearButton = NamedButton(this, "ClearButton", QStringLiteral("清除"), AutoDefault::Off);
    ListBox1 = new TKQListBox(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ClearButton->setEnabled(false);
    SureButton->setEnabled(false);

    QGridLayout *grid = criteriaGrid();
    auto *top = new QHBoxLayout;
    top->addLayout(grid, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(GroupBox1);
    auto *row1 = new QHBoxLayout;
    row1->addWidget(DownButton);
    row1->addWidget(ClearButton);
    auto *row2 = new QHBoxLayout;
    row2->addWidget(SureButton);
    row2->addWidget(AllDataButton);
    row2->addWidget(CloseButton);
    buttons->addLayout(row1);
    buttons->addLayout(row2);
    top->addLayout(buttons);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(ListBox1, 1);
    resize(427, 273);

    connect(DownButton, &QPushButton::clicked, this, &TKQFindForm::DownButtonClick);
    connect(ClearButton, &QPushButton::clicked, this, &TKQFindForm::ClearButtonClick);
    connect(ListBox1, &QListWidget::itemSelectionChanged, this, &TKQFindForm::updateClearButton);
    connect(ListBox1, &QListWidget::itemClicked, this, &TKQFindForm::updateClearButton);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TKQFindForm::updateClearButton);
    setPopupKinds({"ESB", "DS", "DSF", "BS", "ES", "MAX", "ELS", "DT", "LDT", "LBS", "BT", "BF"});
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

void TKQFindForm::ClearAll()
{
    ComboBox1->clear();
    ComboBox1->setEditText(QString());
    ComboBox2->clear();
    ComboBox3->clear();
    YearEdit->clear();
    MonthEdit->clear();
    TextEdit->clear();
    DateEdit->clear();
    ListBox1->clear();
    m_sql.clear();
    m_bound.clear();
    SureButton->setEnabled(false);
    ClearButton->setEnabled(false);
}

QStringList TKQFindForm::lines() const
{
    QStringList out;
    for (int i = 0; i < ListBox1->count(); ++i)
        out << ListBox1->item(i)->text();
    return out;
}

void TKQFindForm::updateClearButton() { ClearButton->setEnabled(!ListBox1->selectedItems().isEmpty()); }

void TKQFindForm::DownButtonClick()
{
    if (!checkInput())
        return;
    const QString fragment = conditionText();
    DrillSql bound = conditionBound(QStringLiteral("FIND%1_").arg(++m_lineSerial));
    const bool fixed = !ComboBox2->isEnabled();
    const QString middle = fixed ? QStringLiteral(" 等于 ")
                                 : QLatin1Char(' ') + ComboBox2->currentText() + QLatin1Char(' ');
    const QString tail = ComboBox1->currentText() + middle + shownValue();
    if (m_sql.isEmpty()) {
        m_sql.append(fragment);
        m_bound.append(bound);
        ListBox1->addItem(QLatin1Char(' ') + tail);
    } else if (AndButton->isChecked()) {
        m_sql.append(QStringLiteral(" and ") + fragment);
        bound.sql.prepend(QStringLiteral(" and "));
        m_bound.append(bound);
        ListBox1->addItem((fixed ? QStringLiteral(" 并且  ") : kAndLine) + tail);
    } else if (OrButton->isChecked()) {
        m_sql.append(QStringLiteral(" or ") + fragment);
        bound.sql.prepend(QStringLiteral(" or "));
        m_bound.append(bound);
        ListBox1->addItem((fixed ? QStringLiteral(" 或着  ") : kOrLine) + tail);
    } else {
        ShowPromptMsg(QStringLiteral("必须有一个查找逻辑"));
        AndButton->setFocus();
        return;
    }
    SureButton->setEnabled(ListBox1->count() > 0);
}

void TKQFindForm::ClearButtonClick()
{
    const QList<QListWidgetItem *> sel = ListBox1->selectedItems();
    if (sel.isEmpty())
        return;
    int first = ListBox1->count();
    for (QListWidgetItem *it : sel)
        first = std::min(first, ListBox1->row(it));
    delete ListBox1->takeItem(first);
    if (first < m_sql.size())
        m_sql.removeAt(first);
    if (first < m_bound.size())
        m_bound.removeAt(first);
    ClearButton->setEnabled(false);
    if (ListBox1->count() == 0) {
        SureButton->setEnabled(false);
        return;
    }
    QListWidgetItem *top = ListBox1->item(0);
    QString text = top->text();
    for (const QString &c : {kAndLine, kOrLine}) {
        if (text.startsWith(c)) {
            int n = int(c.size());
            while (n < text.size() && text.at(n) == QLatin1Char(' '))
                ++n;
            text = QLatin1Char(' ') + text.mid(n);
            top->setText(text);
            break;
        }
    }
    SureButton->setEnabled(true);
}

void TKQFindForm::SureButtonClick()
{
    m_allData = false;
    if (m_sql.isEmpty()) {
        ShowPromptMsg(QStringLiteral("没有查找表达式"));
        ComboBox1->setFocus();
        return;
    }
    if (m_sql.first().startsWith(QLatin1String(" or ")) || m_sql.first().startsWith(QLatin1String(" and ")))
        m_sql.first().remove(0, 4);
    if (m_bound.first().sql.startsWith(QLatin1String(" or ")) || m_bound.first().sql.startsWith(QLatin1String(" and ")))
        m_bound.first().sql.remove(0, 4);
    accept();
}

void TKQFindForm::AllDataButtonClick()
{
    m_sql.clear();
    m_bound.clear();
    ListBox1->clear();
    SureButton->setEnabled(false);
    TKQFindFormBase::AllDataButtonClick();
}

} // namespace velmora
