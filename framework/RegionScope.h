#pragma once
// The rows a node of the region tree stands for: a project or building node takes
// its region and those below it (the region column's prefix); the root takes every
// row, or, when the user's project rights apply, those of the projects the user may
// see.
#include <QString>
#include <QVariant>

namespace velmora {

struct RegionScope {
    QString Condition; // on `regionColumn`, with the parameter :KQ_REGION; empty: every row
    QVariant Region;   // the value bound to :KQ_REGION (the region, or the user at the root)
};

RegionScope RegionScopeOf(const QString &regionId, const QString &regionColumn, bool rightsApply);

} // namespace velmora
