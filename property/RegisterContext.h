#pragma once
// What the register's satellites (its panes' buttons, the reminder pane, batch
// operations, find pop-up and status change) work with: the register's rows,
// controls and settings, handed by the register, and its tool bar. They reach no
// other member of the form.
#include "KQAppUnit.h"
#include "KQChildUnit.h"
#include "FieldsData.h"
#include "WindowRequests.h"

#include <QList>
#include <QString>
#include <functional>

class QFrame;
class QToolButton;
class QTreeWidgetItem;
class QWidget;

namespace velmora {

class TKQDataSource;
class TKQNDBGrid;
class TKQQuery;
class TKQTreeView;
class TSelectEmployeeForm;
class TSelectRegionForm;
class TSelectRegionRoomForm;
class UpdateSql;

// The register's view: projects and buildings, rooms, or reminders.
enum TRegisterMode { ProjectsMode, RoomsMode, RemindersMode };

// What the pane makes on the register and works with again: its strips, its
// buttons (in the order of its button table) and the queries it stages rows in.
struct TRegisterPaneParts {
    QFrame *ProjectStrip = nullptr;        // PanelProjectButtons
    QWidget *ProjectStripInner = nullptr;  // the project buttons at their fixed places
    QFrame *AgencyStrip = nullptr;         // PanelAgencyButtons
    QList<QToolButton *> Buttons;
    TKQQuery *QyEdificeContract = nullptr; // the agency data of a project
    TKQQuery *QyPay = nullptr;             // a room's receipts staged for printing
};

struct TRegisterContext {
    TKQAppForm *Window = nullptr;         // the register: owner of what the satellites open, and its tool bar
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
    TKQQuery *QyFieldName = nullptr;      // the room field settings
    TKQNDBGrid *DBGrid3 = nullptr;        // the reminder grid
    QFrame *PanelAwake = nullptr;         // the reminders mode's pane
    TRegisterPaneParts *Pane = nullptr;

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
    std::function<TSelectRegionRoomForm *()> RegionRoomPicker;
    std::function<bool()> RegionRightsApply; // projects limited by the user's project rights
    std::function<void()> setRegionInsertRules; // for a child of the selected region
};

} // namespace velmora
