#pragma once
// What the register's satellites (its panes' buttons, batch operations, find
// pop-up and status change) work with: the register's rows, controls and
// settings, handed by the register. They reach no other member of the form.
#include "KQChildUnit.h"
#include "KQFieldsData.h"
#include "WindowRequests.h"

#include <QString>
#include <functional>

class QToolButton;
class QTreeWidgetItem;

namespace velmora {

class TKQBaseForm;
class TKQDataSource;
class TKQNDBGrid;
class TKQQuery;
class TKQTreeView;
class TSelectEmployeeForm;
class TSelectRegionForm;
class UpdateSql;

// The register's view: projects and buildings, rooms, or reminders.
enum TRegisterMode { ProjectsMode, RoomsMode, RemindersMode };

struct TRegisterContext {
    TKQBaseForm *Window = nullptr;        // the register: owner of what the satellites open
    TKQQuery *Query = nullptr;            // the room rows
    UpdateSql *UpdateSQL1 = nullptr;      // writes the whole room row
    UpdateSql *UpRoomStatus = nullptr;    // writes the status and verifier columns only
    TKQQuery *QyEdifice = nullptr;        // the region rows
    TKQQuery *QyInto = nullptr;           // the checks of rooms coming in
    TKQQuery *QyAwake = nullptr;          // the reminder rows
    TKQDataSource *DS = nullptr;
    TKQNDBGrid *DBGrid1 = nullptr;        // the room grid
    TKQTreeView *KQTreeView = nullptr;    // the region tree
    TKQChild *KQChild = nullptr;
    QToolButton *PertainButton = nullptr; // 附属房产设施, the room pane's buttons stand around it
    bool *SkipDeleteChecks = nullptr;     // the room query's delete checks off while set

    std::function<TRegisterMode()> mode;
    std::function<QTreeWidgetItem *()> CurrentNode;
    std::function<QString()> CurrentRegionID;
    std::function<QString()> CurrentRegionName;
    std::function<QString()> InitialStatusName;
    std::function<TFieldsDataRef()> RoomColumns;
    std::function<TUserRights()> Rights;
    std::function<RoundingRule()> Money;
    std::function<RoundingRule()> Price;
    std::function<TSelectEmployeeForm *()> EmployeePicker;
    std::function<TSelectRegionForm *()> RegionPicker;
    std::function<void()> setRegionInsertRules; // for a child of the selected region
};

} // namespace velmora
