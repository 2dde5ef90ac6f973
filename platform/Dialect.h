#pragma once
#include <QString>
#include <QVariant>

namespace velmora {

enum class Backend { SQLite, PostgreSQL };
enum class FieldType; // Field.h

// The SQL that differs between our two databases. Every other statement of the
// program is written in SQL that both run as it stands.
class Dialect {
public:
    virtual ~Dialect() = default;
    virtual Backend backend() const = 0;

    // Type word of a column as the schema writes it (DATETIME, IMAGE, CHAR(2), ...).
    virtual QString typeWord(const QString &schemaType) const = 0;

    // Expressions over the server's clock.
    virtual QString nowExpr() const = 0;          // date-time value of now
    virtual QString nowTextExpr() const = 0;      // now as text 'yyyy-MM-dd hh:mm:ss'
    virtual QString currentDateTextExpr() const = 0; // today as text 'yyyy-MM-dd'

    // Date parts of a stored date-time expression.
    virtual QString dateText(const QString &expr) const = 0;  // 'yyyy-MM-dd' text of the date part
    virtual QString timeText(const QString &expr) const = 0;  // 'hh:mm:ss'
    virtual QString yearOf(const QString &expr) const = 0;    // integer
    virtual QString monthOf(const QString &expr) const = 0;   // integer
    virtual QString dayOf(const QString &expr) const = 0;     // integer
    // Whole calendar days from the date part of a to the date part of b (b - a).
    virtual QString daysBetween(const QString &a, const QString &b) const = 0;
    // A bound date (or date-time) parameter compared by its date part: "dateKey(col) >= dateKey(:p)".
    virtual QString dateKey(const QString &expr) const = 0;

    // The sum of a decimal column (or expression) over a group, exact on both
    // databases and read by a dataset as a Decimal field.
    virtual QString decimalSum(const QString &expr) const = 0;

    // Text helpers.
    virtual QString toText(const QString &expr) const = 0;
    virtual QString likeCaseless(const QString &expr, const QString &pattern) const = 0;
    // The LIKE keyword that ignores the case of Latin letters, for text operands written in place.
    virtual QString likeCaselessKeyword() const { return QStringLiteral("LIKE"); }
    // `value` without what neither database takes in a statement or a value: NUL
    // (it ends a statement's text on one and is refused by the other) and a half of
    // a surrogate pair standing alone (pasted text). Literals are written from it.
    static QString plainText(const QString &value);
    // A text value written into statement text as a string literal: quotes doubled, and
    // written so that no server setting reads a character of it as an escape.
    virtual QString textLiteral(const QString &value) const;
    // A LIKE pattern literal in which % and _ are wildcards and every other character,
    // a backslash too, matches itself.
    virtual QString likePatternLiteral(const QString &pattern) const { return textLiteral(likePatternValue(pattern)); }
    // The pattern as a bound value that LIKE reads as the pattern.
    virtual QString likePatternValue(const QString &pattern) const { return pattern; }

    // `a` equal to `b`, a null equal to a null.
    virtual QString nullSafeEqual(const QString &a, const QString &b) const = 0;
    // True while the stored `column` still holds the value bound to `param`, as a
    // read of the column gives it: a null equals a null, a decimal compares as a
    // decimal at the column's `scale`, a date or date-time by its value.
    virtual QString sameStoredValue(const QString &column, const QString &param, FieldType type, int scale) const
    {
        Q_UNUSED(type);
        Q_UNUSED(scale);
        return nullSafeEqual(column, param);
    }

    // Catalogue.
    virtual QString tableExistsSql() const = 0; // one bound parameter: the upper-case table name
    virtual QString limitClause(int n) const { return QStringLiteral(" LIMIT %1").arg(n); }

    // The value a bound parameter must carry for this backend (dates as text on SQLite).
    virtual QVariant bindable(const QVariant &v) const = 0;

    static const Dialect &sqlite();
    static const Dialect &postgres();
    static const Dialect &forBackend(Backend b) { return b == Backend::SQLite ? sqlite() : postgres(); }
};

// The one text form of date-times stored in SQLite and bound on both backends.
inline constexpr const char *kDateTimeFormat = "yyyy-MM-dd hh:mm:ss";
inline constexpr const char *kDateFormat = "yyyy-MM-dd";

} // namespace velmora
