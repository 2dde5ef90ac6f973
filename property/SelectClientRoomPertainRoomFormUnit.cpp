#include "SelectClientRoomPertainRoomFormUnit.h"

#include "WindowRegistry.h"

namespace velmora {

TSelectClientRoomPertainRoomForm::TSelectClientRoomPertainRoomForm(QWidget *owner)
    : TSelectClientRoomPertainForm(owner, kPertainRooms)
{
}

} // namespace velmora

using velmora::TSelectClientRoomPertainRoomForm;
VELMORA_REGISTER_WINDOW("SelectClientRoomPertainRoomForm", TSelectClientRoomPertainRoomForm);
