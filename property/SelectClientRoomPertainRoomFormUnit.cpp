/*
 * Binds the shared pertain form to kPertainRooms and registers that class under
 * velmora::kinds::PertainRooms, adding no behaviour of its own.
 */
#include "SelectClientRoomPertainRoomFormUnit.h"

#include "WindowKinds.h"
#include "WindowRegistry.h"

namespace velmora {

TSelectClientRoomPertainRoomForm::TSelectClientRoomPertainRoomForm(QWidget *owner)
    : TSelectClientRoomPertainForm(owner, kPertainRooms)
{
}

} // namespace velmora

using velmora::TSelectClientRoomPertainRoomForm;
VELMORA_REGISTER_KIND(velmora::kinds::PertainRooms, TSelectClientRoomPertainRoomForm);
