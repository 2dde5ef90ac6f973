#include "SelectClientRoomPertainFacilityFormUnit.h"

#include "WindowRegistry.h"

namespace velmora {

namespace {
const TPertainMember kMember{.formName = "SelectClientRoomPertainFacilityForm",
                             .title = "附属设施资料录入编辑窗口",
                             .table = "KQ_REAL_PERTAIN_FACILITY_TABLE",
                             .nameField = "PERTAIN_FACILITY_NAME",
                             .priceField = "REAL_PERTAIN_FACILITY_MONEY",
                             .nameCaption = "附属设施",
                             .pickTable = "KQ_PERTAIN_FACILITY_NAME_TABLE",
                             .duplicateMessage = "已有该名称的附属设施,附属设施重复"};
} // namespace

TSelectClientRoomPertainFacilityForm::TSelectClientRoomPertainFacilityForm(QWidget *owner)
    : TSelectClientRoomPertainForm(owner, kMember)
{
}

} // namespace velmora

using velmora::TSelectClientRoomPertainFacilityForm;
VELMORA_REGISTER_WINDOW("SelectClientRoomPertainFacilityForm", TSelectClientRoomPertainFacilityForm);
