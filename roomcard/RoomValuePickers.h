#pragma once
// The value pickers of the room forms: the free text columns' value lists, the
// salesperson, the room model with its areas, and the dates. Each hangs on the
// button editor of its column in the form's table of editors; an editor the form
// lacks is skipped. The chosen value is written into the current
// row of the room dataset. Every picker acts only while that row is being edited
// or inserted; while browsing a button does nothing and Enter moves on.
//
// Enter (the form's TKQChild calls the editor's select handler) opens the value
// lists always and a date's calendar when the editor is empty; a closed chooser
// keeps the focus in the editor, a choice lets it move on. The salesperson and the
// room model are chosen by their buttons only.
#include "KQChildUnit.h"
#include "RoomFieldEditors.h"
#include "WindowKinds.h"

#include <QString>
#include <functional>

class QObject;
class QWidget;

namespace velmora {

class Dataset;

// The room model chooser, opened by kind name (registered by its own folder).
inline const QString kRoomModelEditFormKind = kinds::RoomModelEdit;

// What the pickers work on, read at each use: the form's inputs may be handed to
// it after the pickers are connected.
struct TRoomPickerContext {
    QWidget *Form = nullptr;
    TRoomFieldEditors Editors;                 // the button editors the pickers hang on
    std::function<Dataset *()> Room;
    std::function<QWidget *()> EmployeePicker; // the opener's shared salesperson picker
    // The model names the room's ROOM_MODEL is looked up in, opened again when the
    // model chooser saved models.
    std::function<Dataset *()> RoomModelQuery;
    // Rights handed to the value lists and the model chooser.
    std::function<TUserRights()> Rights;
};

// Connects the pickers; the returned object is owned by the form.
QObject *AttachRoomValuePickers(const TRoomPickerContext &context);

} // namespace velmora
