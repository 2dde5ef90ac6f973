#pragma once
// The value pickers of the room forms: the free text columns' value lists, the
// salesperson, the room model with its areas, and the dates. Each hangs on the
// form's button editor of its column, found by object name
// (KQDBComboEdit_ROOM_TEXT_FIELD1, KQDBComboEdit_SELL_EMPLOYEE_NAME, ...); an
// editor the form lacks is skipped. The chosen value is written into the current
// row of the room dataset.
#include <QString>

class QObject;
class QWidget;

namespace velmora {

class Dataset;

struct TRoomPickerContext {
    QWidget *Form = nullptr;
    Dataset *Room = nullptr;
    QWidget *EmployeePicker = nullptr; // the opener's shared salesperson picker
};

// Connects the pickers; the returned object is owned by the form.
QObject *AttachRoomValuePickers(const TRoomPickerContext &context);

} // namespace velmora
