#include "StatisticsParts.h"

#include "Dialect.h"
#include "KQGlobalUnit.h"
#include "KQQueryUnit.h"

#include <cmath>

namespace velmora {

void FormatSumFields(TKQQuery *query)
{
    query->setHandler(DatasetEvent::AfterOpen, [](Dataset *ds) {
        for (int i = 0; i < ds->fieldCount(); ++i) {
            Field *f = ds->field(i);
            const QString name = f->fieldName();
            if (name.endsWith(QLatin1String("_MONEY")) || name.endsWith(QLatin1String("_PRICE")))
                f->setDisplayFormat(QStringLiteral("###,###.##"));
            else if (name.endsWith(QLatin1String("_AREA")))
                f->setDisplayFormat(QStringLiteral("###,##0.####"));
        }
    });
}

QString ProjectRightsCondition()
{
    return QStringLiteral("SUBSTR(B.REGION_RECORD_ID,1,3) IN (SELECT REGION_RECORD_ID FROM SYS_USER_REGION_RIGHT_TABLE "
                          "WHERE USE_ID = :KQ_RIGHTS_USER)");
}

BoundStatement RegionSumStatement(const RegionSumMeasure &m, const QString &regionId, const QString &search,
                                  const QString &rightsUser, const Dialect &dialect)
{
    BoundStatement out;
    const bool root = regionId == kRootRegionID;
    const int length = root ? 0 : 3 * int(std::lround(regionId.size() / 3.0));
    // Every counted record falls in one group: its region's own code when it is
    // the chosen region itself, else the code of the child region it lies under.
    const QString group = root ? QStringLiteral("SUBSTR(B.REGION_RECORD_ID,1,3)")
                               : QStringLiteral("CASE WHEN LENGTH(B.REGION_RECORD_ID) <= %1 THEN B.REGION_RECORD_ID "
                                                "ELSE SUBSTR(B.REGION_RECORD_ID,1,%2) END")
                                     .arg(length)
                                     .arg(length + 3);
    QStringList where;
    if (!m.Join.isEmpty())
        where << m.Join;
    if (!root) {
        where << QStringLiteral("SUBSTR(B.REGION_RECORD_ID,1,%1) = :KQ_REGION1").arg(length);
        out.params << qMakePair(QStringLiteral("KQ_REGION1"), QVariant(regionId));
    } else if (!rightsUser.isEmpty()) {
        where << ProjectRightsCondition();
        out.params << qMakePair(QStringLiteral("KQ_RIGHTS_USER"), QVariant(rightsUser));
    }
    if (!search.trimmed().isEmpty())
        where << search;

    QStringList inner{group + QStringLiteral(" AS GRP"),
                      QStringLiteral("COUNT(%1) AS %2").arg(m.Counted, m.CountColumn)};
    QStringList outer{QStringLiteral("R.REGION_RECORD_ID"), QStringLiteral("R.REGION_NAME"), QStringLiteral("S.") + m.CountColumn};
    for (const QString &c : m.SumColumns) {
        inner << dialect.decimalSum(QStringLiteral("COALESCE(%1.%2,0)").arg(m.SumAlias, c)) + QStringLiteral(" AS ") + c;
        outer << QStringLiteral("S.") + c;
    }
    QString sql = QStringLiteral("SELECT %1 FROM (SELECT %2 FROM %3").arg(outer.join(QLatin1Char(',')), inner.join(QLatin1Char(',')), m.From);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" GROUP BY ") + group + QStringLiteral(") S, KQ_REGION_TABLE R WHERE R.REGION_RECORD_ID = S.GRP");
    if (root) {
        sql += QStringLiteral(" AND R.PRIOR_ID = 'G001' ORDER BY R.ORDER_ID,R.REGION_RECORD_ID");
    } else {
        sql += QStringLiteral(" AND (R.REGION_RECORD_ID = :KQ_OWN2 OR R.PRIOR_ID = :KQ_REGION2)"
                              " ORDER BY CASE WHEN R.REGION_RECORD_ID = :KQ_OWN3 THEN 0 ELSE 1 END,R.ORDER_ID,R.REGION_RECORD_ID");
        out.params << qMakePair(QStringLiteral("KQ_OWN2"), QVariant(regionId))
                   << qMakePair(QStringLiteral("KQ_REGION2"), QVariant(regionId))
                   << qMakePair(QStringLiteral("KQ_OWN3"), QVariant(regionId));
    }
    out.sql = sql;
    return out;
}

DrillCondition RegionRowCondition(const QString &rowRegionId, bool ownRow)
{
    DrillCondition c;
    c.add(QStringLiteral("B.REGION_RECORD_ID"), ownRow ? DrillOp::Equal : DrillOp::RegionPrefix, rowRegionId);
    return c;
}

} // namespace velmora
