/*
 * Lets the user choose which room column fills one slot of the room form, under what caption and
 * with which input mode, and stores that choice as a row of SYS_ROOM_FIELD_TABLE. A static
 * catalogue gives each offered column its caption, name, type, widths and find type; the dialog's
 * choices are built from it, and the lookups by caption and by name search it. The confirm step
 * turns the chosen caption into a column name, fetches that column's defaults, checks for
 * conflicts and only then writes the slot. The base dialog supplies the controls and the slot and
 * column being edited.
 */
#include "SelectRoomFieldFormUnit.h"

#include "ByteWidth.h"
#include "Database.h"
#include "DbError.h"
#include "KQEditUnit.h"
#include "KQFun.h"
#include "MoneyText.h"
#include "KQGlobalUnit.h"
#include "SlotLayout.h"

#include <QCheckBox>
#include <QSqlQuery>

namespace velmora {

namespace {
const QString kDb = QString::fromLatin1(kMainDatabaseName);
} // namespace

// Built once, on the first call, and shared from then on, so the returned reference stays valid
// for the life of the program. Captions and column names must both stay unique, because the two
// lookups below return the first match.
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
        // Text columns 1 to 7 get width 50 and display width 20, while 8 and 9 get 160 and 80, the
        // same as the note column.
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

// Returns false for a column outside the catalogue and then leaves the four outputs as they were.
// Widths are handed out as decimal text, so ROOM_ID gives "50" and "20".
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

// The caption must match exactly, its leading digit included: "3字符字段" gives ROOM_TEXT_FIELD3. An
// unknown caption gives an empty name, which GetRoomFieldDefaults then rejects.
QString RoomFieldNameOfCaption(const QString &caption)
{
    for (const TRoomFieldEntry &e : RoomFieldCatalogue())
        if (e.Caption == caption)
            return e.FieldName;
    return {};
}

TSelectRoomFieldForm::TSelectRoomFieldForm(QWidget *owner)
    : TSlotFieldDialog(QStringLiteral("SelectRoomFieldForm"), SlotFieldChoices(RoomFieldCatalogue()), owner)
{
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    // 12 characters as typed, and no more bytes than FIELD_DISPLAY_NAME holds.
    limitBytes(KQEdit1, 20);
    KQEdit1->setMaxLength(12);
}

void TSelectRoomFieldForm::lockModes(int index)
{
    static const QStringList chosen{"SELL_AREA", "SELL_DATE", "SELL_EMPLOYEE_NAME", "ROOM_DATE_FIELD1",
                                    "ROOM_DATE_FIELD2"};
    // Disabling the column list does more than fix the column: confirm() takes a disabled list as
    // the mark of a key field and refuses to clear its slot.
    if (FieldName == "ROOM_ID" || FieldName == "ROOM_TEXT_NOTE") {
        KQComboBox1->setEnabled(false);
        setMode(0, true);
    } else if (chosen.contains(FieldName)) {
        setMode(1, true);
    } else if (index >= 0 && !FieldName.startsWith("ROOM_TEXT_FIELD")) {
        setMode(0, true);
    }
}

// The substring tests come first because they cover numbered captions such as "1日期字段" and "2日期字段";
// "销售日期字段" matches the first one too.
void TSelectRoomFieldForm::columnChanged(const QString &text)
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
    // Clearing a slot comes through here with every text empty; both widths then convert to 0,
    // while the slot number still comes from FieldOrder.
    return writeSlotRow(QStringLiteral("SYS_ROOM_FIELD_TABLE"),
                        {.FieldName = field, .DisplayName = displayName, .FieldType = type, .FindType = findType,
                         .OrderType = CheckBox1->isChecked() ? QStringLiteral("是") : QStringLiteral("否"),
                         .FieldWidth = width.toInt(), .DisplayWidth = displayWidth.toInt(),
                         .Order = FieldOrder.toInt()});
}

void TSelectRoomFieldForm::confirm()
{
    // A blank caption is the request to empty the slot, so it is handled before the column and
    // input mode are required.
    const QString displayName = KQEdit1->text().trimmed();
    if (displayName.isEmpty()) {
        if (!KQComboBox1->isEnabled())
            refuse(QStringLiteral("该字段是关键字段,必须输入字段名称"), KQEdit1);
        else if (writeSlot({}, {}, {}, {}, {}, {}))
            acceptCleared();
        return;
    }
    const QString shown = KQComboBox1->currentText();
    if (shown.trimmed().isEmpty())
        return refuse(QStringLiteral("必须选择一个字段"), KQComboBox1);
    if (KQComboBox2->currentText().isEmpty())
        return refuse(QStringLiteral("必须选择输入方式"), KQComboBox2);
    // The room number column may only sit in slot 1.
    if (shown == QStringLiteral("房号字段") && FieldOrder != QStringLiteral("1"))
        return refuse(QStringLiteral("第一个字段才能是\"房号字段\""), KQComboBox1);
    const QString field = RoomFieldNameOfCaption(shown);
    if (captionTaken(QStringLiteral("SYS_ROOM_FIELD_TABLE"), displayName, field))
        return refuse(QStringLiteral("字段名称重复"), KQEdit1);
    QString type, width, displayWidth, findType;
    if (!GetRoomFieldDefaults(field, type, width, displayWidth, findType))
        return refuse(QStringLiteral("字段类别错误"));
    // A column may fill one slot only. If its stored row has this slot's number, the user is
    // editing it in place and may go on; a column stored in slot 5 is refused when slot 7 is being
    // edited. The two numbers are compared by value, not as text.
    const TSlotRowAsRead row = readColumnRow(QStringLiteral("SYS_ROOM_FIELD_TABLE"), field);
    if (!row.isEmpty() && StrToMoney(row.value("FIELD_ORDER").toString()) != StrToMoney(FieldOrder))
        return refuse(QStringLiteral("该字段已被定义为：") + row.value("FIELD_DISPLAY_NAME").toString() +
                      QStringLiteral("\r\n不能重复定义"));
    // Choosing from a list turns a text column's default into "DT": CLIENT_NAME goes from "T" to
    // "DT". Date and number columns keep the catalogue's find type.
    if (KQComboBox2->currentText() == ChooseInput && type == "String" && findType != "D")
        findType = QStringLiteral("DT");
    // Must follow the step above, which would otherwise leave the room model, a String column,
    // with "DT" in place of "ES".
    if (field == "ROOM_MODEL")
        findType = QStringLiteral("ES");
    // When the write reports failure the dialog is not accepted, so the caller is not handed
    // values that were not stored.
    if (!writeSlot(displayName, field, type, width, displayWidth, findType))
        return;
    acceptWritten(field, displayName, type, findType, width, displayWidth);
}

} // namespace velmora
