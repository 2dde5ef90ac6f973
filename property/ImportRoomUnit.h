#pragma once
// Rooms imported from the first sheet of a spreadsheet into one region, through
// the register's own room query, so that every imported row gets the register's
// automatic values and its rules before posting (initial status, house address
// and order key, totals). All rows go in one transaction: stopping the progress
// window undoes the whole import; a row that fails is undone on its own and listed.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace velmora {

class Sheet;
class TKQQuery;

// A sheet column paired with a room column (KQ_INTO_ROOM_FIELD_TABLE).
struct RoomImportPair {
    QString roomField;   // TABLE_FIELD_NAME
    QString sheetColumn; // EXCEL_FIELD_NAME
};

// True for a column of the room table that the import may fill.
bool IsImportableRoomColumn(const QString &name);

// The stored pairs in their order; pairs whose room column is no room column are left out.
QList<RoomImportPair> ReadRoomImportPairs(const QString &db);

struct RoomImportReport {
    int imported = 0;
    int refused = 0;             // rows with data that failed and were left out
    QStringList errorLines;      // the lines of the error list
    bool stopped = false;        // the user stopped: nothing stays imported
    bool committed = false;
    int rowsAfterBlankStop = 0;  // rows with data left unread after the blank-row limit
};

// The characters of a cell an error line quotes at most.
inline constexpr int kImportQuotedChars = 100;
// How often an import looks at its progress window, in milliseconds.
inline constexpr int kImportPollMs = 100;

// Consecutive blank rows that end an import.
inline constexpr int kImportBlankRowLimit = 100;

// Imports every non-blank row below the heading row of `sheet` as a new room of
// `regionId`, appended to `rooms` (the register's room query). `poll` is called with
// the 1-based sheet row before the first row and then before a row at most every
// kImportPollMs milliseconds; returning true stops the import.
RoomImportReport ImportSheetRooms(TKQQuery *rooms, const QString &regionId, const Sheet &sheet,
                                  const QList<RoomImportPair> &pairs, const std::function<bool(int row)> &poll = {});

// The record id of the import's `counter`-th row: the generated id followed by the
// counter in decimal while it fits the characters the column leaves, beyond that a
// capital letter and base-36 digits in those characters.
QString ImportedRoomRecordId(const QString &generated, int counter, int width);

// The batch operation of the register: refuses without a region ("必须选择一个房产项目节点"),
// then shows the import window on `rooms` with the room-number check off (two rooms
// of one number in the region are both accepted) and the state colouring paused;
// both come back afterwards. True when the window imported rooms.
bool ImportRoomsIntoRegion(QWidget *owner, TKQQuery *rooms, const QString &regionId, const QString &regionName);

} // namespace velmora
