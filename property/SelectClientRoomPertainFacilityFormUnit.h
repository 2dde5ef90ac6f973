#pragma once
// The attached facilities sold with one room, with their prices.
#include "SelectClientRoomPertainFormUnit.h"

namespace velmora {

class TSelectClientRoomPertainFacilityForm : public TSelectClientRoomPertainForm {
    Q_OBJECT
public:
    explicit TSelectClientRoomPertainFacilityForm(QWidget *owner = nullptr);
};

} // namespace velmora
