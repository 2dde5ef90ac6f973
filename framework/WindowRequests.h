#pragma once
// What one window hands another it opens: one typed request per kind of input,
// taken through TakesRequest<R> and handed by OpenWindow (WindowOpener.h). A
// window that takes a request implements TakesRequest<ThatRequest>; a misspelt
// member does not compile, and a kind that does not take the request is refused
// by the opener instead of opening without its owner's data.
#include "KQChildUnit.h"
#include "KQFieldsData.h"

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

} // namespace velmora
