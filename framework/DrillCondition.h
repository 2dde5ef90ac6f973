#pragma once
// The rows behind one line of a query or statistics window, as the opener knows
// them: terms of (column, operator, value) joined by AND. The opener builds it,
// the list it opens renders it as a WHERE fragment whose values are bound, so no
// text the user typed or stored ever becomes part of the statement.
//
//   DrillCondition c;
//   c.add("B.REGION_RECORD_ID", DrillOp::RegionPrefix, regionId)
//    .add("A.PAY_ROOM_DATE", DrillOp::GreaterEqual, QDate(2026, 1, 1))
//    .add("A.STATUS", DrillOp::Equal, QStringLiteral("已审核"));
//   const DrillSql w = c.render(DbRegistry::dialect(db));
//   query.setSqlText(head + " AND " + w.sql);  for (auto &p : w.params) query.setParam(p.first, p.second);
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace velmora {

class Dialect;

enum class DrillOp {
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    Like,         // the value is a LIKE pattern (case of Latin letters ignored)
    RegionPrefix, // the region (a code of 3-character segments) and every region below it
    IsEmpty,      // NULL, the empty text or blanks only (as the server compared text); the value is not used
    NotEmpty,     // none of these; the value is not used
};

struct DrillTerm {
    QString Column; // a column, optionally qualified by its table alias: "A.STATUS"
    DrillOp Operator = DrillOp::Equal;
    QVariant Value; // a QDate or QDateTime compares by its date part (through the dialect)
    bool operator==(const DrillTerm &) const = default;
};

// The statement text of a condition and the values its named parameters take.
struct DrillSql {
    QString sql; // "(...)" or empty for no terms
    QList<QPair<QString, QVariant>> params;
};

class DrillCondition {
public:
    QList<DrillTerm> Terms;

    // Appends a term. A column that is not an identifier (with an optional
    // "alias." before it) is a fault of the program: std::invalid_argument.
    DrillCondition &add(const QString &column, DrillOp op, const QVariant &value = {});
    bool isEmpty() const { return Terms.isEmpty(); }
    bool operator==(const DrillCondition &) const = default;

    // The terms joined by AND inside one pair of parentheses, the values as
    // parameters named `prefix` + number (":DRILL1", ":DRILL2", ...).
    DrillSql render(const Dialect &dialect, const QString &prefix = QStringLiteral("DRILL")) const;

    // Whether `column` may stand in a term.
    static bool validColumn(const QString &column);
};

} // namespace velmora
