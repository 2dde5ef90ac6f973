#pragma once
// The buttons of the register's project and room panes and 打印F11. Each pane
// button opens its window through the window registry, handing it a request on
// the project, the room or the register's room dataset; a button is disabled
// while its window kind is not registered and while its window is open. Printing
// goes through the print entry form ("SelectPrintTableForm") once it is
// registered, and through the kit's list report until then.
#include "WindowKinds.h"
#include "WindowDescription.h"
#include "FieldsData.h"

#include <QString>

class QBoxLayout;
class QHBoxLayout;

namespace velmora {

struct TRegisterContext;

inline const QString kPrintEntryFormKind = kinds::PrintEntry;

// The pane windows take their requests (PropertyRequests.h, WindowRequests.h);
// the reminder lists are still handed theirs by name: RegionID, ProjectID,
// RoomRecordID, RoomID, HouseAdd, EmployeePicker, Rights and AwakeQuery (QyAwake).
// Adds the project pane's strip under the panes (into `right`) and the room
// pane's buttons around 附属房产设施 (into `roomButtons`).
void BuildRegisterPaneButtons(const TRegisterContext &form, QBoxLayout *right, QHBoxLayout *roomButtons);
// Visibility by mode and agency setting; enabled by registry, state and open windows.
void RefreshRegisterPaneButtons(const TRegisterContext &form);
// The printouts of 打印F11: the rooms or their receipts in the rooms mode, the
// reminders in the reminders mode.
QList<TPrintout> RegisterPrintouts(const TRegisterContext &form);

// The register's print-field list: one entry per printable room column, offered
// as master and detail field.
TPrintFieldsArray RoomPrintFieldArray(const TRegisterContext &form);

} // namespace velmora
