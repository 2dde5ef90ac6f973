#include "RoomFieldSettings.h"

#include "Dataset.h"
#include "Decimal.h"
#include "Field.h"

#include <QSet>

namespace velmora {

QString FieldTypeLetter(const QString &fieldType)
{
    if (fieldType == QLatin1String("Integer") || fieldType == QLatin1String("Float"))
        return QStringLiteral("N");
    if (fieldType == QLatin1String("Date"))
        return QStringLiteral("D");
    return QStringLiteral("C");
}

bool SharedRoomCaption(const QString &name)
{
    static const QSet<QString> columns{"PUBLIC_AREA",          "INSIDE_AREA",     "BUILD_AREA",     "REAL_SELL_PRICE",
                                       "REAL_ROOM_MONEY",      "REAL_PERTAIN_ROOM_MONEY",           "REAL_PERTAIN_FACILITY_MONEY",
                                       "REAL_ROOM_SUM_MONEY",  "ROOM_FIRST_PAY_MONEY", "ROOM_PAY_MONEY", "ROOM_OWE_MONEY",
                                       "SELL_AREA",            "CLIENT_PHONE",    "SELL_EMPLOYEE_NAME"};
    return columns.contains(name) ||
           (name.startsWith(QLatin1String("ROOM_TEXT_FIELD")) && name.size() == 16 && name.back() >= QLatin1Char('1') &&
            name.back() <= QLatin1Char('9'));
}

QList<RoomFieldSetting> ReadRoomFieldSettings(Dataset *settings)
{
    QList<RoomFieldSetting> rows;
    if (!settings || !settings->active())
        return rows;
    auto text = [settings](const char *name) {
        const Field *f = settings->findField(QLatin1String(name));
        return f ? f->asString().trimmed() : QString();
    };
    settings->first();
    for (int i = settings->recordCount(); i > 0; --i) {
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
    c.MoneyColumn = s.FieldName == QLatin1String("REAL_SELL_PRICE") || s.FieldName.contains(QLatin1String("_MONEY"));
    if (c.DataType == QLatin1String("N") || (accountingMoneyFormat && c.MoneyColumn))
        c.Footer = QStringLiteral("@Sum");
    if (s.FieldName == QLatin1String("ROOM_ID")) {
        c.FindKind.clear();
        c.Visible = false;
    } else if (s.FieldName == QLatin1String("CLIENT_PHONE")) {
        c.FindKind = QStringLiteral("BS");
    } else if (s.FieldName == QLatin1String("SELL_AREA")) {
        c.FindKind = QStringLiteral("B");
        c.FindField = QStringLiteral("按建筑面积;按套内面积;按房屋销售");
    }
    return c;
}

} // namespace velmora
