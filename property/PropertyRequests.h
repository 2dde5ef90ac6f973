#pragma once
// What the register and the room windows hand the windows they open by kind
// (WindowOpener.h): one request per kind of input. Room cards and the windows on
// a room's rows take the requests of framework/WindowRequests.h.
#include "WindowRequests.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <optional>
#include <utility>

namespace velmora {

class Dataset;
class TKQQuery;
class TKQTreeView;
class TSelectRegionForm;
class UpdateSql;

// The room entry form on the register's room rows.
struct RoomEntryRequest {
    QPointer<TKQQuery> EditQuery;          // the register's rows: a saved room is at once in its grid
    bool OpenInAddMode = false;
    bool OpenInEditMode = false;
    QString CurrentRegionId;               // the selected node: a new room's region
    QString CurrentHouseOrderId;
    QString CurrentHouseAddress;
    QPointer<Dataset> FieldSettingsQuery;  // the open room field settings
    QPointer<Dataset> StatusColorQuery;    // the rows of KQ_ROOM_STATUS_TABLE
    QPointer<Dataset> RoomModelQuery;      // the model names the room's model is looked up in
    QPointer<UpdateSql> RoomUpdateSQL;     // writes the whole room row
    QPointer<UpdateSql> StatusUpdateSQL;   // writes the status and verifier columns only
    QPointer<TSelectRegionForm> RegionPicker;
    QPointer<QWidget> EmployeePicker;
    TUserRights Rights;
    RoundingRule Money;
    RoundingRule Price;
    QString MasterDataSetPath;             // the room rows' print path, "M,EdificeForm.Query"
    TPrintFieldsArray PrintFields;         // empty: the configured room columns
};

// A region editor (project or building; unit or floor) on the register's region rows.
struct RegionEditRequest {
    RecordEditRequest Record;
    QPointer<TKQTreeView> RegionTree;      // kept in step with the saved row
    bool IsProject = false;                // the region editor: a project, else a building
    bool IsFloor = false;                  // the floor editor: a floor, else a unit
    QString DescriptionHtml;               // the region editor: the description the opener shows (an edit starts from it)
};

// The room import into one region of the register.
struct RoomImportRequest {
    QPointer<TKQQuery> RoomDataSet;        // the register's room rows, read again after the import
    QString RegionId;
    QString RegionName;
};

// The room models of one project.
struct RoomModelRequest {
    QString ProjectRecordId;
    QString ProjectName;
    TUserRights Rights;
};

// The model current in the room models window when it closed, as the room's
// columns take it: MODEL_RECORD_ID, ROOM_MODEL and the three areas, in that order.
struct ChosenRoomModel {
    QList<std::pair<QString, QString>> Columns;
};
// The room models window says which model is current; none while it has no rows.
class ShowsRoomModel {
public:
    virtual ~ShowsRoomModel() = default;
    virtual std::optional<ChosenRoomModel> currentRoomModel() const = 0;
};
// The current row of an open room models dataset as a chosen model.
std::optional<ChosenRoomModel> RoomModelOf(const Dataset *models);

// The designer of the room field settings.
struct RoomFieldSettingsRequest {
    QPointer<Dataset> FieldSettingsQuery;  // the opener's open settings, read again after a change
};

} // namespace velmora
