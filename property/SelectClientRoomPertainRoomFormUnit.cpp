#include "SelectClientRoomPertainRoomFormUnit.h"

#include "WindowRegistry.h"

namespace velmora {

namespace {
const TPertainMember kMember{.formName = "SelectClientRoomPertainRoomForm",
                             .title = "附属房产资料录入编辑窗口",
                             .table = "KQ_REAL_PERTAIN_ROOM_TABLE",
                             .nameField = "PERTAIN_ROOM_NAME",
                             .priceField = "REAL_PERTAIN_ROOM_MONEY",
                             .nameCaption = "附属房产",
                             .pickTable = "KQ_PERTAIN_ROOM_NAME_TABLE",
                             .duplicateMessage = "已有该名称的附属房产,附属房产重复"};
} // namespace

TSelectClientRoomPertainRoomForm::TSelectClientRoomPertainRoomForm(QWidget *owner)
    : TSelectClientRoomPertainForm(owner, kMember)
{
}

} // namespace velmora

using velmora::TSelectClientRoomPertainRoomForm;
VELMORA_REGISTER_WINDOW("SelectClientRoomPertainRoomForm", TSelectClientRoomPertainRoomForm);
