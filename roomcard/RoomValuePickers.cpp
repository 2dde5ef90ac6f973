#include "RoomValuePickers.h"

#include <QObject>
#include <QWidget>

namespace velmora {

QObject *AttachRoomValuePickers(const TRoomPickerContext &context)
{
    return new QObject(context.Form);
}

} // namespace velmora
