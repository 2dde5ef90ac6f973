/*
 * Builds a region node's SQL condition together with the value to bind; for the id 0102, the
 * column's first 4 characters must equal 0102.
 */
#include "RegionScope.h"

#include "KQGlobalUnit.h"

namespace velmora {

RegionScope RegionScopeOf(const QString &regionId, const QString &regionColumn, bool rightsApply)
{
    if (regionId != kRootRegionID)
        return {QStringLiteral("SUBSTR(%1,1,%2) = :KQ_REGION").arg(regionColumn).arg(regionId.size()), regionId};
    if (rightsApply)
        return {ProjectRightsCondition(ProjectOfRegion(regionColumn), QStringLiteral(":KQ_REGION")), G().CurrentUserID};
    return {};
}

} // namespace velmora
