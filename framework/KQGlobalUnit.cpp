#include "KQGlobalUnit.h"

namespace velmora {

Globals::Globals()
{
    RoomFieldCaption.insert(QStringLiteral("SELL_AREA"), QStringLiteral("销售面积"));
    RoomFieldCaption.insert(QStringLiteral("CLIENT_PHONE"), QStringLiteral("联系电话"));
    RoomFieldCaption.insert(QStringLiteral("SELL_EMPLOYEE_NAME"), QStringLiteral("销售代表"));
}

Globals &G()
{
    static Globals g;
    return g;
}

void resetGlobals() { G() = Globals(); }

} // namespace velmora
