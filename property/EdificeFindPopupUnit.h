#pragma once
// The pickers of the register's search dialog: the salesperson from the shared
// employee picker, the status and the room model from their look-ups.
#include <QString>

namespace velmora {

struct TRegisterContext;

// Fills value and id from the picker of `fieldName`; both stay as they were when
// the field has no picker or the picker was closed.
void EdificeFindPopup(const TRegisterContext &form, QString &value, QString &id, const QString &fieldName);

} // namespace velmora
