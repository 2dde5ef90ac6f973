/*
 * Supplies the default room field rows, stores them in an empty settings table, and turns stored
 * rows into typed settings and then into grid columns. ReadRoomFieldSettings returns nothing for a
 * closed dataset, so opening it, which SeedRoomFieldTable also does, has to come first.
 * RoomGridColumnOf works on one setting without touching the database and relies on the type
 * letter assigned during reading. SharedRoomCaption is a separate test on the column name alone.
 */
#include "RoomFieldSettings.h"

#include "Database.h"
#include "Dataset.h"
#include "Decimal.h"
#include "Field.h"
#include "SqlQuery.h"

#include <QSet>

namespace velmora {

// The match is exact and case-sensitive; any other text, an empty one included, counts as C.
// SELL_DATE is a "String" in the defaults and so gets C, not D.
QString FieldTypeLetter(const QString &fieldType)
{
    if (fieldType == QLatin1String("Integer") || fieldType == QLatin1String("Float"))
        return QStringLiteral("N");
    if (fieldType == QLatin1String("Date"))
        return QStringLiteral("D");
    return QStringLiteral("C");
}

const QList<RoomFieldDefault> &RoomFieldDefaults()
{
    // Built on the first call and shared by reference afterwards. The order numbers have gaps (21
    // is followed by 25, 28 by 33), so a row's position in this list is not its slot. The Float
    // rows carry a width of 0.
    static const QList<RoomFieldDefault> rows = {
        {"ROOM_ID", "房号", "String", "T", 20, 13, 1, true},
        {"ROOM_MODEL", "户型", "String", "ES", 20, 20, 2, true},
        {"PUBLIC_AREA", "公摊面积", "Float", "T", 0, 10, 3, false},
        {"INSIDE_AREA", "套内面积", "Float", "T", 0, 10, 4, false},
        {"BUILD_AREA", "建筑面积", "Float", "T", 0, 10, 5, false},
        {"SELL_AREA", "销售面积", "String", "DT", 12, 10, 6, false},
        {"REAL_SELL_PRICE", "销售单价", "Float", "T", 0, 10, 7, false},
        {"REAL_ROOM_MONEY", "销售金额", "Float", "T", 0, 10, 8, false},
        {"REAL_PERTAIN_ROOM_MONEY", "附属房产金额", "Float", "T", 0, 10, 9, false},
        {"REAL_PERTAIN_FACILITY_MONEY", "附属设施金额", "Float", "T", 0, 10, 10, false},
        {"REAL_ROOM_SUM_MONEY", "房产金额合计", "Float", "T", 0, 10, 11, false},
        {"ROOM_FIRST_PAY_MONEY", "首付房款", "Float", "T", 0, 10, 12, false},
        {"ROOM_PAY_MONEY", "累计付款", "Float", "T", 0, 10, 13, false},
        {"ROOM_OWE_MONEY", "未付房款", "Float", "T", 0, 10, 14, false},
        {"SELL_DATE", "购房日期", "String", "D", 10, 10, 15, false},
        {"ROOM_TEXT_FIELD1", "合同编号", "String", "T", 50, 20, 16, false},
        {"CLIENT_NAME", "客户名称", "String", "T", 30, 20, 17, false},
        {"ROOM_TEXT_FIELD2", "身份证号", "String", "T", 50, 20, 18, false},
        {"ROOM_TEXT_FIELD3", "联系电话", "String", "T", 50, 20, 19, false},
        {"ROOM_TEXT_FIELD4", "邮编", "String", "T", 10, 10, 20, false},
        {"ROOM_TEXT_FIELD9", "联系地址", "String", "T", 160, 50, 21, false},
        {"COMMISSION_MONEY", "代办费用", "Float", "T", 0, 10, 25, false},
        {"COMMISSION_PAY_MONEY", "已付代办费用", "Float", "T", 0, 10, 26, false},
        {"COMMISSION_OWE_MONEY", "未付代办费用", "Float", "T", 0, 10, 27, false},
        {"SELL_EMPLOYEE_NAME", "销售代表", "String", "DT", 20, 20, 28, false},
        {"ROOM_TEXT_NOTE", "备注", "String", "T", 160, 80, 33, false},
    };
    return rows;
}

void SeedRoomFieldTable(SqlQuery *fields)
{
    // The emptiness test below needs an open dataset.
    if (!fields->active())
        fields->open();
    // A single stored row is enough to stop here, so a table that lacks some of the defaults is
    // not topped up.
    if (!fields->isEmpty())
        return;
    // Each row lists its values in the order of the column names passed to seedTableOnce; the two
    // must be changed together. A field that is not sortable gets a null in the last place instead
    // of a text.
    QList<QVariantList> rows;
    for (const RoomFieldDefault &r : RoomFieldDefaults())
        rows.append({QString::fromUtf8(r.name), QString::fromUtf8(r.caption), QString::fromUtf8(r.type),
                     QString::fromUtf8(r.findType), r.width, r.displayWidth, r.order,
                     r.sortable ? QVariant(QStringLiteral("是")) : QVariant()});
    seedTableOnce(fields->databaseName(), QStringLiteral("SYS_ROOM_FIELD_TABLE"),
                  {QStringLiteral("FIELD_NAME"), QStringLiteral("FIELD_DISPLAY_NAME"), QStringLiteral("FIELD_TYPE"),
                   QStringLiteral("FIELD_FIND_TYPE"), QStringLiteral("FIELD_WIDTH"), QStringLiteral("FIELD_DISPLAY_WIDTH"),
                   QStringLiteral("FIELD_ORDER"), QStringLiteral("FIELD_ORDER_TYPE")},
                  rows);
    // Written here or by another workstation a moment before: read as stored.
    fields->close();
    fields->open();
}

bool SharedRoomCaption(const QString &name)
{
    static const QSet<QString> columns{"PUBLIC_AREA",          "INSIDE_AREA",     "BUILD_AREA",     "REAL_SELL_PRICE",
                                       "REAL_ROOM_MONEY",      "REAL_PERTAIN_ROOM_MONEY",           "REAL_PERTAIN_FACILITY_MONEY",
                                       "REAL_ROOM_SUM_MONEY",  "ROOM_FIRST_PAY_MONEY", "ROOM_PAY_MONEY", "ROOM_OWE_MONEY",
                                       "SELL_AREA",            "CLIENT_PHONE",    "SELL_EMPLOYEE_NAME"};
    // ROOM_TEXT_FIELD has 15 characters, so a length of 16 leaves room for exactly one digit:
    // ROOM_TEXT_FIELD9 passes, while ROOM_TEXT_FIELD10 fails on length and ROOM_TEXT_FIELD0 on the
    // digit. Case matters, which suits the upper-case names ReadRoomFieldSettings delivers.
    return columns.contains(name) ||
           (name.startsWith(QLatin1String("ROOM_TEXT_FIELD")) && name.size() == 16 && name.back() >= QLatin1Char('1') &&
            name.back() <= QLatin1Char('9'));
}

QList<RoomFieldSetting> ReadRoomFieldSettings(Dataset *settings)
{
    QList<RoomFieldSetting> rows;
    if (!settings || !settings->active())
        return rows;
    // A column the dataset does not have reads as an empty text, so the row is still returned,
    // with that setting blank.
    auto text = [settings](const char *name) {
        const Field *f = settings->findField(QLatin1String(name));
        return f ? f->asString().trimmed() : QString();
    };
    settings->first();
    // The count is taken once, after moving to the first row, and sets the number of steps; the
    // loop does not test for the end of the data.
    for (int i = settings->recordCount(); i > 0; --i) {
        // A width that does not parse as a number becomes 0, and one with decimals is rounded to a
        // whole number, 12.4 to 12.
        const auto width = Decimal::parse(text("FIELD_DISPLAY_WIDTH"));
        rows.append({.FieldName = text("FIELD_NAME").toUpper(),
                     .DisplayName = text("FIELD_DISPLAY_NAME"),
                     .TypeLetter = FieldTypeLetter(text("FIELD_TYPE")),
                     .DisplayWidth = width ? int(width->rounded(0).toLongLong()) : 0,
                     .FindType = text("FIELD_FIND_TYPE"),
                     .Order = text("FIELD_ORDER"),
                     .Sortable = text("FIELD_ORDER_TYPE") == QStringLiteral("是")});
        settings->next();
    }
    settings->first();
    return rows;
}

RoomGridColumn RoomGridColumnOf(const RoomFieldSetting &s, bool accountingMoneyFormat)
{
    RoomGridColumn c{.FieldName = s.FieldName, .Caption = s.DisplayName, .DataType = s.TypeLetter,
                     .Width = s.DisplayWidth, .FindKind = s.FindType};
    // The unit price has no "_MONEY" in its name and must be named by itself; names such as
    // ROOM_OWE_MONEY match by the text they contain.
    c.MoneyColumn = s.FieldName == QLatin1String("REAL_SELL_PRICE") || s.FieldName.contains(QLatin1String("_MONEY"));
    // A money column stored with a text type gets a sum only under the accounting format, while a
    // numeric column gets one either way.
    if (c.DataType == QLatin1String("N") || (accountingMoneyFormat && c.MoneyColumn))
        c.Footer = QStringLiteral("@Sum");
    // These cases come after the copy from the setting because they override the stored search
    // kind for three columns, whatever the table says.
    if (s.FieldName == QLatin1String("ROOM_ID")) {
        c.FindKind.clear();
        c.Visible = false;
    } else if (s.FieldName == QLatin1String("CLIENT_PHONE")) {
        c.FindKind = QStringLiteral("BS");
    } else if (s.FieldName == QLatin1String("SELL_AREA")) {
        c.FindKind = QStringLiteral("B");
        // The three texts must stay identical to the pricing bases the room rules compare with;
        // with any other text those rules find no area to price by.
        c.FindField = QStringLiteral("按建筑面积;按套内面积;按房屋销售");
    }
    return c;
}

} // namespace velmora
