#pragma once
// The buttons of the register's project and room panes and 打印F11. Each pane
// button opens its window through the window registry, handing it the project,
// the room or the register's room dataset as Qt properties; a button is disabled
// while its window kind is not registered and while its window is open. Printing
// goes through the print entry form ("SelectPrintTableForm") once it is
// registered, and through the kit's list report until then.
#include "KQFieldsData.h"

#include <QString>
#include <QVariantList>

class QBoxLayout;
class QHBoxLayout;

namespace velmora {

class TEdificeForm;

// The print entry form is handed: DesignCaption, MasterFields and DetailFields
// (lists of maps FieldName, Caption, Kind "M"/"D"), MasterDataSetPath,
// TemplateTable, TemplateFolder, PrintIndex, TemplateKind, ExportEnabled,
// ExportDataSet (the dataset), ExportTitle, ExportTitleLines and ExportColumns
// (maps FieldName, Caption and, for summed columns, Sum: the grid's footer text).
inline const QString kPrintEntryFormKind = QStringLiteral("SelectPrintTableForm");

// The pane windows are handed, as each needs: Rights, RoomDataSet (Query),
// EmployeePicker, OwnerRecordId and CaptionText (attachment lists: the owner's id
// and the title), ModelName and ProjectName (model pictures), ProjectRecordId and
// ProjectName (room models), EditQuery (Query for the room agency form,
// QyEdificeContract for the project's) and CaptionText, FieldDescriptors (the
// room print fields), MasterDataSetPath, the money and unit-price decimals and
// rounding modes; the reminder windows RegionID, ProjectID, RoomRecordID, RoomID,
// HouseAdd and AwakeQuery (QyAwake).
// Adds the project pane's strip under the panes (into `right`) and the room
// pane's buttons around 附属房产设施 (into `roomButtons`).
void BuildRegisterPaneButtons(TEdificeForm *form, QBoxLayout *right, QHBoxLayout *roomButtons);
// Visibility by mode and agency setting; enabled by registry, state and open windows.
void RefreshRegisterPaneButtons(TEdificeForm *form);
// 打印F11: rooms or their receipts in the rooms mode, the reminders in the reminders mode.
void PrintRegister(TEdificeForm *form);
void PrintRoomList(TEdificeForm *form);
void PrintRoomReceipts(TEdificeForm *form);
void PrintReminderList(TEdificeForm *form);

// The register's print-field list: one entry per printable room column, offered
// as master and detail field; as the print entry form takes it, one map
// (FieldName, Caption, Kind "M") per column.
TPrintFieldsArray RoomPrintFieldArray(TEdificeForm *form);
QVariantList RoomPrintFields(TEdificeForm *form);

} // namespace velmora
