/*
 * Chooses how a number is shown from the name of its field. The name gives a NumberKind, the kind
 * gives a count of fixed places, and the field's scale adds optional places behind them. The
 * places sit in one table shared by the whole program, so SetNumberPlaces affects formats built
 * afterwards; fields already formatted change when ApplyNumberFormats runs again.
 */
#include "NumberFormats.h"
#include "Dataset.h"
#include "Field.h"

#include <QRegularExpression>
#include <algorithm>

namespace velmora {

NumberKind NumberKindOf(const QString &fieldName)
{
    const QString n = fieldName.trimmed().toUpper();
    if (n.contains(QLatin1String("_NUMBER_FIELD")))
        return NumberKind::Figure;
    if (n.endsWith(QLatin1String("_AREA")))
        return NumberKind::Area;
    // Matches anywhere in the name and comes before the price test, so a name holding "_MONEY" and
    // ending in "_PRICE" counts as Money.
    if (n.contains(QLatin1String("_MONEY")))
        return NumberKind::Money;
    if (n.endsWith(QLatin1String("_PRICE")))
        return NumberKind::Price;
    if (n.endsWith(QLatin1String("_NUMBER")) || n == QLatin1String("SUM_ROOM"))
        return NumberKind::Count;
    return NumberKind::Other;
}

bool NonNegativeKind(NumberKind kind) { return kind == NumberKind::Area || kind == NumberKind::Price; }

namespace {
// Places of Area, Money, Price and Count, in that order.
int g_places[4] = {2, 0, 2, 0};
int slotOf(NumberKind kind)
{
    switch (kind) {
    case NumberKind::Area: return 0;
    case NumberKind::Money: return 1;
    case NumberKind::Price: return 2;
    case NumberKind::Count: return 3;
    case NumberKind::Figure:
    case NumberKind::Other: break;
    }
    return -1;
}
} // namespace

int NumberPlaces(NumberKind kind)
{
    if (kind == NumberKind::Figure)
        return 0;
    const int slot = slotOf(kind);
    return slot < 0 ? -1 : g_places[slot];
}

void SetNumberPlaces(NumberKind kind, int places)
{
    const int slot = slotOf(kind);
    // Figure and Other have no slot, so setting their places does nothing.
    if (slot >= 0)
        g_places[slot] = std::clamp(places, 0, 4);
}

QString NumberDisplayFormat(NumberKind kind, int scale)
{
    const int places = NumberPlaces(kind);
    if (places < 0)
        return {};
    // Places the scale has beyond the fixed ones show only where they hold digits: Area with 2
    // places and scale 4 gives "#,##0.00##". A Count never gets them, whatever its scale.
    const int optional = kind == NumberKind::Count ? 0 : std::max(0, std::max(scale, places) - places);
    QString f = QStringLiteral("#,##0");
    if (places + optional > 0)
        f += QLatin1Char('.') + QString(places, QLatin1Char('0')) + QString(optional, QLatin1Char('#'));
    return f;
}

QString NumberDisplayFormatOf(const Field *field)
{
    if (!field || !field->isNumeric())
        return {};
    // A binary float carries no scale of its own: up to four places where it has them.
    const int scale = field->dataType() == FieldType::Decimal ? field->scale() : 4;
    return NumberDisplayFormat(NumberKindOf(field->fieldName()), scale);
}

// A format the kit gives (a kind's, or the generic money formats of the windows), not
// one a window chose for a column of its own.
static bool kitFormat(const QString &format)
{
    // Covers the formats NumberDisplayFormat builds, so that ApplyNumberFormats can replace its
    // own earlier result after the places change.
    static const QRegularExpression kind(QStringLiteral("^#,##0(\\.0*#*)?$"));
    return format.isEmpty() || format == QLatin1String("###,###.##") || format == QLatin1String("###,##.##") ||
           format == QLatin1String("###,##0.####") || kind.match(format).hasMatch();
}

void ApplyNumberFormats(Dataset *dataset)
{
    if (!dataset)
        return;
    for (Field *f : dataset->fields()) {
        const QString format = NumberDisplayFormatOf(f);
        if (format.isEmpty() || !kitFormat(f->displayFormat()))
            continue;
        f->setDisplayFormat(format);
    }
}

QString NumberText(const QString &fieldName, const Decimal &value, int scale)
{
    QString format = NumberDisplayFormat(NumberKindOf(fieldName), scale);
    // A name of no known kind shows up to `scale` optional places: scale 3 gives "#,##0.###". At
    // least one "#" follows the point, even for scale 0.
    if (format.isEmpty())
        format = QStringLiteral("#,##0.") + QString(std::max(scale, 1), QLatin1Char('#'));
    return FormatNumberText(value, format);
}

} // namespace velmora
