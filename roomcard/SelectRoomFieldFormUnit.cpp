#include "SelectRoomFieldFormUnit.h"

#include "ByteWidth.h"
#include "Database.h"
#include "DbError.h"
#include "KQEditUnit.h"
#include "KQFun.h"
#include "KQFunMoney.h"
#include "KQGlobalUnit.h"
#include "KQSlotLayout.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

namespace velmora {

namespace {
const QString kDb = QString::fromLatin1(kMainDatabaseName);
const QString kDirect = QStringLiteral("直接输入");
const QString kChoose = QStringLiteral("选择输入");
} // namespace

const QList<TRoomFieldEntry> &RoomFieldCatalogue()
{
    static const QList<TRoomFieldEntry> entries = [] {
        QList<TRoomFieldEntry> e{
            {"房号字段", "ROOM_ID", "String", 50, 20, "T"},
            {"户型字段", "ROOM_MODEL", "String", 30, 20, "ES"},
            {"公摊面积字段", "PUBLIC_AREA", "Float", 0, 10, "T"},
            {"套内面积字段", "INSIDE_AREA", "Float", 0, 10, "T"},
            {"建筑面积字段", "BUILD_AREA", "Float", 0, 10, "T"},
            {"销售面积字段", "SELL_AREA", "String", 10, 8, "DT"},
            {"房产单价字段", "REAL_SELL_PRICE", "Float", 0, 10, "T"},
            {"房款金额字段", "REAL_ROOM_MONEY", "Float", 0, 10, "T"},
            {"附属房产金额", "REAL_PERTAIN_ROOM_MONEY", "Float", 0, 10, "T"},
            {"附属设施金额", "REAL_PERTAIN_FACILITY_MONEY", "Float", 0, 10, "T"},
            {"房款总金额", "REAL_ROOM_SUM_MONEY", "Float", 0, 10, "T"},
            {"首付房款字段", "ROOM_FIRST_PAY_MONEY", "Float", 0, 10, "T"},
            {"已付房款字段", "ROOM_PAY_MONEY", "Float", 0, 10, "T"},
            {"未付房款字段", "ROOM_OWE_MONEY", "Float", 0, 10, "T"},
            {"销售日期字段", "SELL_DATE", "Date", 0, 10, "D"},
            {"客户名称字段", "CLIENT_NAME", "String", 50, 20, "T"},
            {"销售代表字段", "SELL_EMPLOYEE_NAME", "String", 20, 20, "T"},
            {"代办费用字段", "COMMISSION_MONEY", "Float", 0, 10, "T"},
            {"已付代办费用", "COMMISSION_PAY_MONEY", "Float", 0, 10, "T"},
            {"未付代办费用", "COMMISSION_OWE_MONEY", "Float", 0, 10, "T"},
            {"备注字段", "ROOM_TEXT_NOTE", "String", 160, 80, "T"},
        };
        for (int i = 1; i <= 9; ++i)
            e.append({QStringLiteral("%1字符字段").arg(i), QStringLiteral("ROOM_TEXT_FIELD%1").arg(i), "String",
                      i >= 8 ? 160 : 50, i >= 8 ? 80 : 20, "T"});
        e.append({"1日期字段", "ROOM_DATE_FIELD1", "Date", 0, 10, "D"});
        e.append({"2日期字段", "ROOM_DATE_FIELD2", "Date", 0, 10, "D"});
        e.append({"1数据字段", "ROOM_NUMBER_FIELD1", "Float", 0, 10, "T"});
        e.append({"2数据字段", "ROOM_NUMBER_FIELD2", "Float", 0, 10, "T"});
        return e;
    }();
    return entries;
}

bool GetRoomFieldDefaults(const QString &fieldName, QString &fieldType, QString &fieldWidth,
                          QString &fieldDisplayWidth, QString &fieldFindType)
{
    for (const TRoomFieldEntry &e : RoomFieldCatalogue())
        if (e.FieldName == fieldName) {
            fieldType = e.FieldType;
            fieldWidth = QString::number(e.FieldWidth);
            fieldDisplayWidth = QString::number(e.FieldDisplayWidth);
            fieldFindType = e.FindType;
            return true;
        }
    return false;
}

QString RoomFieldNameOfCaption(const QString &caption)
{
    for (const TRoomFieldEntry &e : RoomFieldCatalogue())
        if (e.Caption == caption)
            return e.FieldName;
    return {};
}

TSelectRoomFieldForm::TSelectRoomFieldForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("SelectRoomFieldForm"));
    setWindowTitle(QStringLiteral("字段选择窗口"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(369, 149);
    auto *top = new QFrame(this);
    top->setGeometry(0, 0, 369, 97);
    auto *bottom = new QFrame(this);
    bottom->setGeometry(0, 97, 369, 52);
    bottom->setFrameShape(QFrame::StyledPanel);

    auto label = [top](const QString &text, int left) {
        auto *l = new QLabel(text, top);
        l->move(left, 14);
    };
    label(QStringLiteral("字段名称"), 34);
    label(QStringLiteral("字段选择"), 135);
    label(QStringLiteral("输入方式选择"), 236);
    KQEdit1 = new TKQEdit(top);
    KQEdit1->setObjectName(QStringLiteral("KQEdit1"));
    KQEdit1->setGeometry(34, 32, 100, 21);
    KQEdit1->setEditType(etString);
    // 12 characters as typed, and no more bytes than FIELD_DISPLAY_NAME holds.
    limitBytes(KQEdit1, 20);
    KQEdit1->setMaxLength(12);
    KQComboBox1 = new TKQComboBox(top);
    KQComboBox1->setObjectName(QStringLiteral("KQComboBox1"));
    KQComboBox1->setGeometry(135, 32, 100, 21);
    KQComboBox1->setEditable(true);
    KQComboBox1->setInsertPolicy(QComboBox::NoInsert);
    for (const TRoomFieldEntry &e : RoomFieldCatalogue())
        KQComboBox1->addItem(e.Caption);
    KQComboBox1->setCurrentIndex(-1);
    KQComboBox1->setEditText(QString());
    KQComboBox2 = new TKQComboBox(top);
    KQComboBox2->setObjectName(QStringLiteral("KQComboBox2"));
    KQComboBox2->setGeometry(236, 32, 100, 21);
    KQComboBox2->addItems({kDirect, kChoose});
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
    connect(Button_ok, &QPushButton::clicked, this, [this] { Button_okClick(); });
    connect(Button_Close, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    // Only the administrator's own picks and typing change the input mode.
    connect(KQComboBox1, &QComboBox::textActivated, this, [this](const QString &t) { KQComboBox1Change(t); });
    connect(KQComboBox1->lineEdit(), &QLineEdit::textEdited, this, [this](const QString &t) { KQComboBox1Change(t); });
}

void TSelectRoomFieldForm::reject()
{
    if (m_closing) {
        QDialog::reject();
        return;
    }
    Button_okClick();
}

void TSelectRoomFieldForm::closeEvent(QCloseEvent *e)
{
    m_closing = true;
    QDialog::closeEvent(e);
    m_closing = false;
}

void TSelectRoomFieldForm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TSelectRoomFieldForm::setMode(int index, bool locked)
{
    KQComboBox2->setCurrentIndex(index);
    KQComboBox2->setEnabled(!locked);
}

void TSelectRoomFieldForm::FormShow()
{
    for (KQFocusControl *c : std::initializer_list<KQFocusControl *>{KQEdit1, KQComboBox1, KQComboBox2}) {
        c->setColor(G().EditColor);
        c->setColorOnFocus(G().FocusColor);
    }
    KQEdit1->setText(FieldDisplayName);
    const int mode = FieldFindType == "DT" || FieldFindType == "D" ? 1 : 0;
    KQComboBox2->setCurrentIndex(mode);
    int index = -1;
    for (int i = 0; i < RoomFieldCatalogue().size(); ++i)
        if (RoomFieldCatalogue()[i].FieldName == FieldName)
            index = i;
    KQComboBox1->setCurrentIndex(index);
    if (index < 0)
        KQComboBox1->setEditText(QString());
    static const QStringList chosen{"SELL_AREA", "SELL_DATE", "SELL_EMPLOYEE_NAME", "ROOM_DATE_FIELD1",
                                    "ROOM_DATE_FIELD2"};
    if (FieldName == "ROOM_ID" || FieldName == "ROOM_TEXT_NOTE") {
        KQComboBox1->setEnabled(false);
        setMode(0, true);
    } else if (chosen.contains(FieldName)) {
        setMode(1, true);
    } else if (index >= 0 && !FieldName.startsWith("ROOM_TEXT_FIELD")) {
        setMode(0, true);
    }
    KQEdit1->setFocus();
}

void TSelectRoomFieldForm::KQComboBox1Change(const QString &text)
{
    if (text.contains(QStringLiteral("日期字段")))
        setMode(1, true);
    else if (text.contains(QStringLiteral("数据字段")))
        setMode(0, true);
    else if (text.contains(QStringLiteral("字符字段")))
        setMode(0, false);
    else if (text == QStringLiteral("房号字段"))
        setMode(0, true);
    else if (text == QStringLiteral("户型字段") || text == QStringLiteral("销售代表字段"))
        setMode(1, true);
    else
        setMode(0, true);
}

// The slot's previous row out and the chosen column's in, as one transaction.
bool TSelectRoomFieldForm::writeSlot(const QString &displayName, const QString &field, const QString &type,
                                     const QString &width, const QString &displayWidth, const QString &findType)
{
    if (WriteSlotSettings(kDb, QStringLiteral("SYS_ROOM_FIELD_TABLE"), FieldName,
                          {.FieldName = field, .DisplayName = displayName, .FieldType = type, .FindType = findType,
                           .OrderType = CheckBox1->isChecked() ? QStringLiteral("是") : QStringLiteral("否"),
                           .FieldWidth = width.toInt(), .DisplayWidth = displayWidth.toInt(),
                           .Order = FieldOrder.toInt()}))
        return true;
    ShowPromptMsg(QStringLiteral("设置保存错误"));
    return false;
}

void TSelectRoomFieldForm::Button_okClick()
{
    const QString displayName = KQEdit1->text().trimmed();
    auto focusIf = [](QWidget *w) {
        if (w->isEnabled())
            w->setFocus();
    };
    if (displayName.isEmpty()) {
        if (!KQComboBox1->isEnabled()) {
            ShowPromptMsg(QStringLiteral("该字段是关键字段,必须输入字段名称"));
            KQEdit1->setFocus();
            return;
        }
        if (!writeSlot({}, {}, {}, {}, {}, {}))
            return;
        FieldName = FieldType = FieldFindType = FieldWidth = FieldDisplayWidth = QString();
        FieldDisplayName = QStringLiteral("未定义");
        done(QDialog::Accepted);
        return;
    }
    const QString shown = KQComboBox1->currentText();
    if (shown.trimmed().isEmpty()) {
        ShowPromptMsg(QStringLiteral("必须选择一个字段"));
        focusIf(KQComboBox1);
        return;
    }
    if (KQComboBox2->currentText().isEmpty()) {
        ShowPromptMsg(QStringLiteral("必须选择输入方式"));
        focusIf(KQComboBox2);
        return;
    }
    if (shown == QStringLiteral("房号字段") && FieldOrder != QStringLiteral("1")) {
        ShowPromptMsg(QStringLiteral("第一个字段才能是\"房号字段\""));
        focusIf(KQComboBox1);
        return;
    }
    const QString field = RoomFieldNameOfCaption(shown);
    if (GetSQLValueFloat(kDb,
                         "SELECT COUNT(*) FROM SYS_ROOM_FIELD_TABLE WHERE FIELD_DISPLAY_NAME = ? AND FIELD_NAME <> ? "
                         "AND FIELD_NAME <> ?",
                         // An empty slot has no column of its own to pass over: compared as an empty
                         // text, never as NULL (which no row is unequal to).
                         {displayName, field, FieldName.isNull() ? QStringLiteral("") : FieldName}) > Decimal()) {
        ShowPromptMsg(QStringLiteral("字段名称重复"));
        KQEdit1->setFocus();
        return;
    }
    QString type, width, displayWidth, findType;
    if (!GetRoomFieldDefaults(field, type, width, displayWidth, findType)) {
        ShowPromptMsg(QStringLiteral("字段类别错误"));
        return;
    }
    const auto row = OpenSQLQuery(
        kDb, "SELECT FIELD_ORDER, FIELD_DISPLAY_NAME FROM SYS_ROOM_FIELD_TABLE WHERE FIELD_NAME = ?", {field});
    if (row->next() && StrToMoney(row->value(0).toString()) != StrToMoney(FieldOrder)) {
        ShowPromptMsg(QStringLiteral("该字段已被定义为：") + row->value(1).toString() + QStringLiteral("\r\n不能重复定义"));
        return;
    }
    if (KQComboBox2->currentText() == kChoose && type == "String" && findType != "D")
        findType = QStringLiteral("DT");
    if (field == "ROOM_MODEL")
        findType = QStringLiteral("ES");
    if (!writeSlot(displayName, field, type, width, displayWidth, findType))
        return;
    FieldDisplayName = displayName;
    FieldName = field;
    FieldType = type;
    FieldWidth = width;
    FieldDisplayWidth = displayWidth;
    FieldFindType = findType;
    done(QDialog::Accepted);
}

} // namespace velmora
