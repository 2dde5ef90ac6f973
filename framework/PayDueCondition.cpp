/*
 * Builds one SQL condition on alias A, leaving the day count to the dialect's own expression.
 */
#include "PayDueCondition.h"

#include "Dialect.h"

namespace velmora {

QString PayDueCondition(const Dialect &d, int days)
{
    // COALESCE makes a missing debt count as 0, so such a line is left out.
    return QStringLiteral("((COALESCE(A.CHARGE_OWE_MONEY,0) > 0) AND (A.CHARGE_LIMIT_DATE IS NOT NULL) AND (%1 <= %2))")
        .arg(d.daysBetween(d.nowExpr(), QStringLiteral("A.CHARGE_LIMIT_DATE")))
        .arg(days);
}

} // namespace velmora
