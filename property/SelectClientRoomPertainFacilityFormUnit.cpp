/*
 * Binds the shared list form to kPertainFacilities, which supplies its table, columns, captions
 * and pick list, and registers the window kind.
 */
#include "SelectClientRoomPertainFacilityFormUnit.h"

#include "WindowKinds.h"
#include "WindowRegistry.h"

namespace velmora {

TSelectClientRoomPertainFacilityForm::TSelectClientRoomPertainFacilityForm(QWidget *owner)
    : TSelectClientRoomPertainForm(owner, kPertainFacilities)
{
}

} // namespace velmora

using velmora::TSelectClientRoomPertainFacilityForm;
VELMORA_REGISTER_KIND(velmora::kinds::PertainFacilities, TSelectClientRoomPertainFacilityForm);
