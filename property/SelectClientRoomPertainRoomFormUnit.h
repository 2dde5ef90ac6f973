#pragma once
// The attached rooms (a storeroom, a garage) sold with one room, with their prices.
#include "SelectClientRoomPertainFormUnit.h"

namespace velmora {

class TSelectClientRoomPertainRoomForm : public TSelectClientRoomPertainForm {
    Q_OBJECT
public:
    explicit TSelectClientRoomPertainRoomForm(QWidget *owner = nullptr);
};

} // namespace velmora
