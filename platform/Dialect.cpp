/*
 * Writes the SQL pieces and parameter values that differ between SQLite and PostgreSQL. The
 * expression methods paste their arguments into a template unchanged, so an argument must already
 * be valid SQL; a value goes through bindable() as a parameter or through textLiteral() as quoted
 * text. Both backends share commonBindable(), so dates, times and decimals are bound as the same
 * text on either. The two dialect classes hold no state, and sqlite() and postgres() each hand out
 * one constant instance.
 */
#include "Dialect.h"

#include "SqliteSupport.h"
#include "DatasetColumn.h"
#include "Decimal.h"
#include "Field.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <algorithm>

namespace velmora {
namespace {

// A date-time as kDateTimeFormat writes it, without the locale machinery for the years 1 to 9999.
QString storedDateTimeText(const QDateTime &t)
{
    if (!t.isValid())
        return t.toString(QLatin1String(kDateTimeFormat));
    return fullDateTimeText(packDateTime(t.date(), t.time()));
}

QVariant commonBindable(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return v;
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return storedDateTimeText(v.toDateTime());
    case QMetaType::QDate:
        // A plain date is written as the first moment of its day, in the same form as a date-time,
        // so that both kinds of value compare as text.
        return storedDateTimeText(v.toDate().startOfDay());
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    default:
        break;
    }
    // Decimal's type id is given at run time and cannot be a case label, hence the test after the
    // switch. Text keeps every digit, where a double could not.
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().toString();
    return v;
}

class SqliteDialect final : public Dialect {
public:
    Backend backend() const override { return Backend::SQLite; }
    QString typeWord(const QString &t) const override
    {
        // Trimming and upper case come first because the comparisons are exact. A type not named
        // here passes through in upper case; SQLite accepts almost any type word and derives the
        // column's affinity from it.
        const QString u = t.trimmed().toUpper();
        if (u == QLatin1String("IMAGE") || u == QLatin1String("VARBINARY(MAX)"))
            return QStringLiteral("BLOB");
        if (u == QLatin1String("MONEY"))
            return QStringLiteral("NUMERIC(19,4)");
        if (u == QLatin1String("BIT") || u == QLatin1String("TINYINT"))
            return QStringLiteral("INTEGER");
        return u;
    }
    // Without 'localtime' SQLite would answer in UTC. The result is already text in SQLite, which
    // is why nowTextExpr() can return the same expression.
    QString nowExpr() const override { return QStringLiteral("datetime('now','localtime')"); }
    QString nowTextExpr() const override { return nowExpr(); }
    QString currentDateTextExpr() const override { return QStringLiteral("date('now','localtime')"); }
    QString dateText(const QString &e) const override { return QStringLiteral("date(%1)").arg(e); }
    QString timeText(const QString &e) const override { return QStringLiteral("time(%1)").arg(e); }
    // strftime's %Y is left alone by arg(), whose place markers need a digit after the percent
    // sign. The cast makes a number of the text, so month '05' becomes 5 in monthOf().
    QString yearOf(const QString &e) const override { return QStringLiteral("CAST(strftime('%Y',%1) AS INTEGER)").arg(e); }
    QString monthOf(const QString &e) const override { return QStringLiteral("CAST(strftime('%m',%1) AS INTEGER)").arg(e); }
    QString dayOf(const QString &e) const override { return QStringLiteral("CAST(strftime('%d',%1) AS INTEGER)").arg(e); }
    QString daysBetween(const QString &a, const QString &b) const override
    {
        // Counts from a to b, positive when b is later. date() drops the time of day first, so
        // 23:00 to 01:00 on the next day is 1 and not a fraction cut to 0.
        return QStringLiteral("CAST(julianday(date(%2)) - julianday(date(%1)) AS INTEGER)").arg(a, b);
    }
    QString dateKey(const QString &e) const override { return QStringLiteral("date(%1)").arg(e); }
    // NUMERIC values are binary floats here: the exact sum every connection registers.
    QString decimalSum(const QString &e) const override
    {
        return QStringLiteral("%1(%2)").arg(QLatin1String(kDecimalSumFunction), e);
    }
    QString toText(const QString &e) const override { return QStringLiteral("CAST(%1 AS TEXT)").arg(e); }
    // SQLite's LIKE already ignores the case of Latin letters.
    QString likeCaseless(const QString &e, const QString &p) const override { return QStringLiteral("%1 LIKE %2").arg(e, p); }
    QString tableExistsSql() const override
    {
        return QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND UPPER(name) = UPPER(?)");
    }
    QString nullSafeEqual(const QString &a, const QString &b) const override { return QStringLiteral("%1 IS %2").arg(a, b); }
    // NUMERIC is kept as binary floats here (0.1 + 0.2 in SQL stores 0.30000000000000004,
    // read as 0.30): decimals compare through the connection's decimal function. Date-
    // times are text, compared in one normal form.
    QString sameStoredValue(const QString &column, const QString &param, FieldType type, int scale) const override
    {
        switch (type) {
        case FieldType::Decimal:
            return QStringLiteral("VELMORA_SAME_DECIMAL(%1, %2, %3)").arg(column, param).arg(scale);
        case FieldType::DateTime:
            return nullSafeEqual(QStringLiteral("datetime(%1)").arg(column), QStringLiteral("datetime(%1)").arg(param));
        case FieldType::Date:
            return nullSafeEqual(QStringLiteral("date(%1)").arg(column), QStringLiteral("date(%1)").arg(param));
        default:
            return nullSafeEqual(column, param);
        }
    }
    QVariant bindable(const QVariant &v) const override { return commonBindable(v); }
};

class PostgresDialect final : public Dialect {
public:
    Backend backend() const override { return Backend::PostgreSQL; }
    QString typeWord(const QString &t) const override
    {
        const QString u = t.trimmed().toUpper();
        if (u == QLatin1String("DATETIME") || u == QLatin1String("SMALLDATETIME"))
            return QStringLiteral("TIMESTAMP(0)");
        if (u == QLatin1String("IMAGE") || u == QLatin1String("VARBINARY(MAX)"))
            return QStringLiteral("BYTEA");
        if (u == QLatin1String("MONEY"))
            return QStringLiteral("NUMERIC(19,4)");
        // In PostgreSQL BIT is a string of bits that does not compare with the numbers 0 and 1,
        // and TINYINT does not exist.
        if (u == QLatin1String("BIT") || u == QLatin1String("TINYINT"))
            return QStringLiteral("SMALLINT");
        if (u == QLatin1String("FLOAT"))
            return QStringLiteral("DOUBLE PRECISION");
        if (u == QLatin1String("INT"))
            return QStringLiteral("INTEGER");
        // A padded CHAR would make "是 " differ from "是" in every comparison.
        static const QRegularExpression ch(QStringLiteral("^N?CHAR\\s*\\((\\d+)\\)$"));
        const auto m = ch.match(u);
        if (m.hasMatch())
            return QStringLiteral("VARCHAR(%1)").arg(m.captured(1));
        static const QRegularExpression nvc(QStringLiteral("^NVARCHAR\\s*\\((\\d+)\\)$"));
        const auto n = nvc.match(u);
        if (n.hasMatch())
            return QStringLiteral("VARCHAR(%1)").arg(n.captured(1));
        return u;
    }
    // LOCALTIMESTAMP is the start time of the transaction, so each statement of one transaction
    // gets the same value.
    QString nowExpr() const override { return QStringLiteral("LOCALTIMESTAMP(0)"); }
    QString nowTextExpr() const override { return QStringLiteral("TO_CHAR(LOCALTIMESTAMP, 'YYYY-MM-DD HH24:MI:SS')"); }
    QString currentDateTextExpr() const override { return QStringLiteral("TO_CHAR(CURRENT_DATE, 'YYYY-MM-DD')"); }
    // The cast gives TO_CHAR a definite type; it has several forms, and a text column or an
    // untyped parameter would not select one.
    QString dateText(const QString &e) const override { return QStringLiteral("TO_CHAR(CAST(%1 AS TIMESTAMP), 'YYYY-MM-DD')").arg(e); }
    QString timeText(const QString &e) const override { return QStringLiteral("TO_CHAR(CAST(%1 AS TIMESTAMP), 'HH24:MI:SS')").arg(e); }
    QString yearOf(const QString &e) const override { return QStringLiteral("CAST(EXTRACT(YEAR FROM CAST(%1 AS TIMESTAMP)) AS INTEGER)").arg(e); }
    QString monthOf(const QString &e) const override { return QStringLiteral("CAST(EXTRACT(MONTH FROM CAST(%1 AS TIMESTAMP)) AS INTEGER)").arg(e); }
    QString dayOf(const QString &e) const override { return QStringLiteral("CAST(EXTRACT(DAY FROM CAST(%1 AS TIMESTAMP)) AS INTEGER)").arg(e); }
    QString daysBetween(const QString &a, const QString &b) const override
    {
        // Subtracting two DATE values gives a whole number of days. The brackets keep the
        // difference together inside a larger expression.
        return QStringLiteral("(CAST(%2 AS DATE) - CAST(%1 AS DATE))").arg(a, b);
    }
    QString dateKey(const QString &e) const override { return QStringLiteral("CAST(%1 AS DATE)").arg(e); }
    QString decimalSum(const QString &e) const override { return QStringLiteral("SUM(%1)").arg(e); } // NUMERIC is exact
    QString toText(const QString &e) const override { return QStringLiteral("CAST(%1 AS TEXT)").arg(e); }
    QString likeCaseless(const QString &e, const QString &p) const override
    {
        return QStringLiteral("CAST(%1 AS TEXT) ILIKE %2").arg(e, p);
    }
    QString likeCaselessKeyword() const override { return QStringLiteral("ILIKE"); }
    // The column's type gives the parameter its type.
    QString nullSafeEqual(const QString &a, const QString &b) const override
    {
        return QStringLiteral("%1 IS NOT DISTINCT FROM %2").arg(a, b);
    }
    QString tableExistsSql() const override
    {
        // Both sides are put in upper case because PostgreSQL stores unquoted names in lower case.
        // The search stays in the current schema, so a table of that name in another schema does
        // not count.
        return QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = current_schema() "
                              "AND UPPER(table_name) = UPPER(?)");
    }
    QVariant bindable(const QVariant &v) const override { return commonBindable(v); }
    // With standard_conforming_strings off a backslash escapes the next character; the
    // escape form reads the same whatever the setting.
    QString textLiteral(const QString &value) const override
    {
        if (!value.contains(QLatin1Char('\\')))
            return Dialect::textLiteral(value);
        QString s = plainText(value);
        // The E form takes off one level of backslashes, so each is doubled. A quote is doubled as
        // well rather than written with a backslash, which keeps the two replacements independent
        // of their order.
        s.replace(QLatin1String("\\"), QLatin1String("\\\\"));
        s.replace(QLatin1String("'"), QLatin1String("''"));
        return QStringLiteral("E'") + s + QLatin1Char('\'');
    }
    // A backslash is LIKE's default escape character here; doubled it matches itself.
    QString likePatternValue(const QString &pattern) const override
    {
        // Percent and underscore stay wildcards. For a literal this comes before textLiteral():
        // one backslash becomes two here and four in the literal, the server reads two, and LIKE
        // matches one.
        QString s = pattern;
        s.replace(QLatin1String("\\"), QLatin1String("\\\\"));
        return s;
    }
};

} // namespace

// Drops null characters and surrogates without a partner, which PostgreSQL text and UTF-8 cannot
// hold. Text with valid pairs also takes the slow path, since the first test sees single
// characters, and comes out unchanged.
QString Dialect::plainText(const QString &value)
{
    const auto stray = [](QChar c) { return c.isNull() || c.isSurrogate(); };
    if (std::none_of(value.cbegin(), value.cend(), stray))
        return value;
    QString s;
    s.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c.isNull())
            continue;
        // The partner is taken in the same step, so the test below meets only surrogates that
        // stand alone.
        if (c.isHighSurrogate() && i + 1 < value.size() && value.at(i + 1).isLowSurrogate()) {
            s.append(c);
            s.append(value.at(++i));
            continue;
        }
        if (c.isSurrogate())
            continue;
        s.append(c);
    }
    return s;
}

QString Dialect::textLiteral(const QString &value) const
{
    // Doubling the quote keeps it inside the literal: it's becomes 'it''s'. A null QString gives
    // an empty literal, not SQL NULL.
    QString s = plainText(value);
    s.replace(QLatin1String("'"), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

const Dialect &Dialect::sqlite()
{
    // Built on the first call, which C++ makes safe between threads; callers may keep the
    // reference while the program runs.
    static const SqliteDialect d;
    return d;
}

const Dialect &Dialect::postgres()
{
    static const PostgresDialect d;
    return d;
}

} // namespace velmora
