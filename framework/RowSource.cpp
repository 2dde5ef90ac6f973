/*
 * Turns raw row values into display text or decimals and finds columns by name; text and decimal
 * both start from value(), so an adapter need only supply that.
 */
#include "RowSource.h"
#include "Dialect.h"

#include <QDate>
#include <QDateTime>

namespace velmora {

QString RowSource::textOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    // Tested before the switch because a custom type's id is no compile-time constant.
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().toString();
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(QLatin1String(kDateFormat));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QLatin1String(kDateTimeFormat));
    case QMetaType::Double:
        // Fifteen significant digits drop binary noise: 0.1 + 0.2 reads 0.3.
        return QString::number(v.toDouble(), 'g', 15);
    default:
        return v.toString();
    }
}

QString RowSource::text(int row, int column) const { return textOf(value(row, column)); }

Decimal RowSource::decimal(int row, int column) const { return Decimal::fromVariant(value(row, column)); }

int RowSource::columnIndex(const QString &name) const
{
    const QList<Column> cols = columns();
    for (int i = 0; i < cols.size(); ++i)
        if (cols[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace velmora
