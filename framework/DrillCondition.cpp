/*
 * Collects drill-down terms and renders them as one parenthesised SQL condition plus a list of
 * named values. Columns go into the text as they are and are therefore checked in add(); values
 * travel only through the parameter list.
 */
#include "DrillCondition.h"

#include "Dialect.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <cmath>
#include <stdexcept>

namespace velmora {

bool DrillCondition::validColumn(const QString &column)
{
    static const QRegularExpression re(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*\\.)?[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(column).hasMatch();
}

DrillCondition &DrillCondition::add(const QString &column, DrillOp op, const QVariant &value)
{
    // Checked before the term is stored, since render() writes the column into the statement
    // without looking at it again.
    if (!validColumn(column))
        throw std::invalid_argument("drill-down condition: not a column name: " + column.toStdString());
    Terms.append({column, op, value});
    return *this;
}

namespace {

const char *comparison(DrillOp op)
{
    switch (op) {
    case DrillOp::Equal: return " = ";
    case DrillOp::NotEqual: return " <> ";
    case DrillOp::Less: return " < ";
    case DrillOp::LessEqual: return " <= ";
    case DrillOp::Greater: return " > ";
    case DrillOp::GreaterEqual: return " >= ";
    // The operators without a plain comparison sign have their own cases in render() and do not
    // come here.
    default: return nullptr;
    }
}

bool isDate(const QVariant &v)
{
    const int t = v.metaType().id();
    return t == QMetaType::QDate || t == QMetaType::QDateTime;
}

} // namespace

DrillSql DrillCondition::render(const Dialect &dialect, const QString &prefix) const
{
    DrillSql out;
    QStringList parts;
    for (const DrillTerm &t : Terms) {
        // Numbered by the values bound so far, not by the term: an IsEmpty term followed by an
        // Equal term gives the second one :DRILL1.
        const QString param = QLatin1Char(':') + prefix + QString::number(out.params.size() + 1);
        // The list holds the name without the colon that marks it in the statement.
        auto bind = [&](const QVariant &v) { out.params.append({param.mid(1), v}); };
        switch (t.Operator) {
        case DrillOp::IsEmpty:
            // Without COALESCE a NULL would make the comparison unknown and the row would be
            // missed.
            parts << QStringLiteral("COALESCE(TRIM(%1),'') = ''").arg(dialect.toText(t.Column));
            break;
        case DrillOp::NotEmpty:
            parts << QStringLiteral("COALESCE(TRIM(%1),'') <> ''").arg(dialect.toText(t.Column));
            break;
        case DrillOp::Like:
            parts << dialect.likeCaseless(t.Column, param);
            bind(dialect.likePatternValue(t.Value.toString()));
            break;
        case DrillOp::RegionPrefix: {
            // The same selection as the region conditions of the kit: the first
            // 3 x levels characters of the column equal the region's code.
            const QString id = t.Value.toString().trimmed();
            // "001002" has 6 characters, two levels, so the first 6 characters are compared and
            // 001002003 below it matches too.
            const int length = 3 * int(std::lround(id.size() / 3.0));
            parts << QStringLiteral("SUBSTR(%1,1,%2) = %3").arg(t.Column).arg(length).arg(param);
            bind(id);
            break;
        }
        default:
            if (isDate(t.Value)) {
                parts << dialect.dateKey(t.Column) + QLatin1String(comparison(t.Operator)) + dialect.dateKey(param);
                // A plain date becomes the start of its day, so the dialect is handed a date with
                // time in both cases.
                bind(dialect.bindable(t.Value.metaType().id() == QMetaType::QDate ? QVariant(t.Value.toDate().startOfDay())
                                                                                  : t.Value));
            } else {
                parts << t.Column + QLatin1String(comparison(t.Operator)) + param;
                bind(t.Value);
            }
            break;
        }
    }
    if (!parts.isEmpty())
        out.sql = QLatin1Char('(') + parts.join(QStringLiteral(" AND ")) + QLatin1Char(')');
    return out;
}

} // namespace velmora
