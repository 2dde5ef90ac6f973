#include "RoomMoneyRules.h"

#include <QWidget>

namespace velmora {

TRoomMoneySettings ReadRoomMoneySettings()
{
    return {};
}

QObject *AttachRoomMoneyRules(QWidget *form, Dataset *, const TRoomMoneySettings &)
{
    return new QObject(form);
}

} // namespace velmora
