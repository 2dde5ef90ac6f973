#pragma once
// What one window hands another it opens: one typed request per kind of input,
// taken through TakesRequest<R> and handed by OpenWindow (WindowOpener.h). A
// window that takes a request implements TakesRequest<ThatRequest>; a misspelt
// member does not compile, and a kind that does not take the request is refused
// by the opener instead of opening without its owner's data.
#include "DrillCondition.h"
#include "KQChildUnit.h"
#include "FieldsData.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace velmora {

class Dataset;
class TKQQuery;

// A window that takes request R before it is shown.
template <class R>
class TakesRequest {
public:
    virtual ~TakesRequest() = default;
    virtual void takeRequest(const R &request) = 0;
};

// Printing through the report templates of one print key: what the print entry
// form takes from every window that prints.
struct PrintRequest {
    QString PrintIndex;              // the print key: templates catalogued under it (at most 30 bytes)
    QString TemplateTable;           // the template table holding the keys' contents
    int TemplateKind = 1;            // what a new template is: 1 single table ("M"), 2 master-detail ("MD")
    QString DesignCaption;           // the caption of the template designer
    QString TemplateFolder;          // empty: templates are in the database
    TPrintFieldsArray MasterFields;  // fields offered to single-table templates
    TPrintFieldsArray DetailFields;  // master and detail fields of master-detail templates
    QString MasterDataSetPath;       // "M,FormName.QueryName", or empty
    QPointer<Dataset> BookmarkDataSet; // the dataset printed; its position is kept around printing
    // The user's rights in the caller's program: Print to print and preview;
    // Currency (manage), or a system user, to add, change and delete templates.
    TUserRights Rights;

    // Spreadsheet export of the print entry form: offered only when enabled.
    bool ExportEnabled = false;
    QPointer<Dataset> ExportDataSet;
    QString ExportReportName;        // the sheet's title and the file's name
    TExcelFieldArray ExportColumns;  // per column: field name, -, caption
    TExcelFieldArray ExportTitle;    // heading lines: text, -, label
    TExcelFieldArray ExportSums;     // per export column: the text of the sums row
    bool ExportSerialColumn = false; // a leading "序号" column
};

// The rounding of one kind of figure: the decimals kept and the round mode of the settings.
struct RoundingRule {
    int Decimals = 2;
    QString RoundMode;
    bool operator==(const RoundingRule &) const = default;
    // Into a window's decimals and round mode; without a round mode the window keeps its own.
    void applyTo(int &decimals, QString &roundMode) const
    {
        decimals = Decimals;
        if (!RoundMode.isEmpty())
            roundMode = RoundMode;
    }
};

// A window working on the rows of one room (money windows, pictures, files,
// attached items): the room's dataset and what the opener knows of the user.
struct RoomWindowRequest {
    QPointer<Dataset> RoomDataSet;    // the open room row the window works on (its totals are kept there)
    TUserRights Rights;               // the user's rights in the opener's program
    QPointer<QWidget> EmployeePicker; // the opener's salesperson picker (TSelectEmployeeForm), shared
    RoundingRule Money;               // amounts
    RoundingRule Price;               // unit prices
    QString MasterDataSetPath;        // the room dataset's print path, "M,EdificeForm.Query"
    TPrintFieldsArray PrintFields;    // the room's printable columns, handed on to printing
    QString CaptionText;              // the room's caption line (address and number)
    QPointer<Dataset> PlanLineDataSet; // plan-line windows: the opener's plan line of the room
};

// A room card (the view card or the combined card) on one room: the room of the
// opener's current row, or a room named by its record id.
struct RoomCardRequest {
    QPointer<Dataset> SourceDataSet;  // the opener's rows (ROOM_RECORD_ID of the current row); may be none
    QString RoomRecordId;             // the room when there is no SourceDataSet
    QPointer<Dataset> FieldSettingsQuery; // the opener's open room field settings; none: the card reads them
    QPointer<QWidget> EmployeePicker; // the opener's salesperson picker; none: the card makes its own
    TUserRights Rights;
    RoundingRule Money;
    RoundingRule Price;
};

// Which of its rows a list behind a row shows: those the condition selects, or
// the receipts booked against the payment-plan lines it selects (there A is the
// plan-line table and B the plan line's room).
enum class DrillThrough { Rows, PlanLines };

// A list behind one row of a query or statistics window: its heading, the rows
// as a condition over the list's aliases (A the money table, B KQ_ROOM_TABLE),
// built by the opener and bound by the list, and the opener's rights.
struct DrillListRequest {
    QString Title;
    DrillCondition Condition; // empty: every row
    TUserRights Rights;
    // The opener's search: the search dialog's fragments with their typed values
    // bound (TFindFormDialog::ChosenBoundCondition), joined to Condition by AND; empty: none.
    DrillSql Search;
    DrillThrough Through = DrillThrough::Rows;
};

// The payment-plan query opened by the start-up prompt: in prompt mode, on the
// lines due within the user's number of days (PayDueCondition.h), no search asked.
struct PayPlanPromptRequest {
    int Days = 0;
};

// A reminder window on the reminders of a room or a project: the one-record
// editors on the opener's reminder dataset, and the room reminders popup on its
// own list of one room or of the project-level reminders.
struct ReminderRequest {
    QPointer<TKQQuery> EditQuery;       // the editors: the opener's reminder dataset, edited in place
    bool OpenInAddMode = false;         // the editors: a new reminder at show (the add button)
    bool OpenInEditMode = false;        // the editors: the current reminder edited at show (the edit button)
    TUserRights Rights;                 // the user's rights on reminders (the manage right: other users' too)
    QPointer<QWidget> EmployeePicker;   // the opener's TSelectEmployeeForm, shared
    QPointer<QWidget> RegionRoomPicker; // the opener's TSelectRegionRoomForm, regions pickable, shared
    QString CurrentRegionID;            // the region selected in the opener: stored with new reminders
    QString PrintDataSetPath;           // the reminder dataset's print path, "M,EdificeForm.QyAwake"
    // The popup: the room listed (empty: the project-level reminders) and its place.
    QString RoomRecordID;
    QString RegionID;                   // region of new reminders
    QString RootRegionID;               // project of new reminders
    QString HouseAddress;               // the title: the room's address or the region path
    QString RoomID;                     // the title: the room's number
    QString TitleNote;                  // the title: a further text after two blanks
};

// The reminder list opened at start-up on the active reminders of one date range.
struct ReminderListRequest {
    QString FindCondition;              // the search condition the list starts with
    int StartNodeIndex = 0;             // the date range selected at show
    bool StartupMode = false;           // opened by the start-up prompt
};

// After it closed: whether the window changed rows its opener shows or looks
// values up in (the opener reads them again).
class ReportsChanges {
public:
    virtual ~ReportsChanges() = default;
    virtual bool changedData() const = 0;
};
inline bool WindowChanged(const QWidget *w)
{
    auto *r = dynamic_cast<const ReportsChanges *>(w);
    return r && r->changedData();
}

// One row of the opener's dataset shown and edited in a pop-up of its own.
struct RecordEditRequest {
    QPointer<TKQQuery> EditQuery;     // the opener's rows, positioned on the row
    TUserRights Rights;
    bool OpenInAddMode = false;       // adds a row when shown
    bool OpenInEditMode = false;      // edits the current row when shown
    QString CaptionText;              // the title line
    RoundingRule Money;
    RoundingRule Price;
};

// The pictures or documents of one owner record (a project, a room, a room model).
struct AttachmentRequest {
    QString OwnerRecordId;
    QString CaptionText;              // the title: the owner's name or address
    QString ModelName;                // room-model pictures: the model's and its project's names
    QString ProjectName;
    TUserRights Rights;
};

// A window the main window opens as one of its children.
struct ChildWindowRequest {
    bool NotTopShow = true;           // shown over the main window, not on top of every window
    QPointer<QObject> MainToolBar;    // the main window's tool bar and menu, locked while
    QPointer<QObject> MainMenu;       // a window that asks for them is open
};

} // namespace velmora
