#pragma once
// The spreadsheet import of rooms: the user chooses a .xls or .xlsx file, sees
// its first sheet, pairs its columns with room columns and imports every
// non-blank row as a new room of the target region, through the target room
// query (the register's), with the progress window and its stop button.
#include "PropertyRequests.h"
#include "OkCloseDialogUnit.h"
#include "SheetReader.h"

#include <QPointer>
#include <memory>

class QProgressBar;
class QStackedWidget;
class QTableView;

namespace velmora {

class DataSource;
class TKQComboEdit;
class TKQNDBGrid;
class TKQQuery;
class UpdateSql;

class TSelectRoomExcelIntoForm : public TOkCloseDialog, public TakesRequest<RoomImportRequest> {
    Q_OBJECT
public:
    explicit TSelectRoomExcelIntoForm(QWidget *owner = nullptr);
    ~TSelectRoomExcelIntoForm() override;
    void takeRequest(const RoomImportRequest &r) override
    {
        TargetRoomQuery = r.RoomDataSet;
        TargetRegionId = r.RegionId;
        TargetRegionName = r.RegionName;
    }

    QPointer<TKQQuery> TargetRoomQuery;
    QString TargetRegionId;
    QString TargetRegionName;
    int ImportedRooms = 0; // rooms the last import stored
    SheetLimits ReadLimits; // what the reader takes at most from a file

    TKQComboEdit *EditFile = nullptr;   // the chosen file (read only; its button chooses)
    QStackedWidget *Pages = nullptr;
    TKQNDBGrid *DBGridShow = nullptr;   // the empty preview, while no sheet is open
    QTableView *DBGridSheet = nullptr;  // the open sheet
    QProgressBar *ProgressBar1 = nullptr;
    TKQQuery *QyField = nullptr;        // KQ_INTO_ROOM_FIELD_TABLE
    TKQQuery *QyRoomField = nullptr;    // SYS_ROOM_FIELD_TABLE
    TKQQuery *QyShow = nullptr;         // KQ_INTO_ROOM_SHOW_TABLE, opened empty

    // The open sheet, or nullptr.
    const Sheet *sheet() const { return m_sheet.get(); }

    // Opens the file's first sheet into the sheet grid; a failure shows the
    // open-failure message and the empty preview.
    bool OpenSheetFile(const QString &path);

protected:
    void FormShow() override;
    void OkClick() override;
    // Not while rows are being imported.
    void FormClose(TCloseAction &action) override;

private:
    void chooseFile();
    void closeSheet();

    std::unique_ptr<Sheet> m_sheet;
    DataSource *m_showSource = nullptr;
    UpdateSql *m_fieldUpdate = nullptr;
    bool m_importing = false;
};

} // namespace velmora
