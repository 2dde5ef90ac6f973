#pragma once
// What the sales control chart is made of, apart from its window: the user's
// chart settings (rooms per row, cell width), the number of whole cells a grid
// width holds, the rooms of a region's subtree read in one statement and split
// into region blocks for the shared cell placement, and the placed cells found
// by their grid position.
#include "RoomCellLayout.h"

#include <QHash>
#include <QString>
#include <optional>
#include <vector>

namespace velmora {

inline constexpr int kChartCellWidth = 83;
inline constexpr int kChartCellHeight = 27;
inline constexpr int kChartMinRows = 100;

// The per-user settings of SYS_ROOM_PICTURE_TABLE; 0 = not set.
struct TChartSettings {
    int ColCount = 0;
    int ColWidth = 0;
    bool operator==(const TChartSettings &) const = default;
};
TChartSettings ReadChartSettings(const QString &userId);
// Inserts or updates the user's row, both values stored as integers.
void WriteChartSettings(const QString &userId, const TChartSettings &settings);
// A typed setting: the text as an amount rounded to a whole number, when that is
// above 0 and fits a column of integers; nothing otherwise.
std::optional<int> ChartSettingValue(const QString &text);

// Round(width / cellWidth - 0.5), a half going to the even neighbour: the whole
// cells a grid width holds (785 / 83 gives 9, 747 / 83 gives 8).
int WholeCellsIn(int width, int cellWidth);
// Rooms per row: the stored count when above 0, else the whole cells that fit; at least 1.
int ChartColumnsFor(int storedCount, int gridWidth, int cellWidth);

// The chart of one region node: its own rooms first, then each child region with
// everything below it, in the children's order; rooms by house order and room
// number. `roomCondition` is the search dialog's condition over alias B (empty:
// none). The root ("G001") shows no rooms.
struct TChartRequest {
    QString NodeID;
    QString NodeName;
    QString RoomCondition;
};
// `statusColors`: STATUS_COLOR text by ROOM_STATUS_ID.
QList<TRoomCellBlock> ReadChartBlocks(const QString &db, const TChartRequest &request,
                                      const QHash<QString, QString> &statusColors);

// The colours the chart paints with.
QColor ChartBackground();       // $00FEFCDA: the grid, and rooms whose colour cannot be read
QColor ChartHeaderColor();      // $00F2A6F7

// The placed cells of a chart, found by (row, column).
class TChartCells {
public:
    void place(const QList<TRoomCellBlock> &blocks, int columns, const QColor &roomColor);
    void clear();
    const TRoomCellLayout &layout() const { return m_layout; }
    int size() const { return int(m_layout.Cells.size()); }
    int indexOf(int row, int col) const; // -1 when no cell stands there
    const TRoomCell *at(int row, int col) const;
    TRoomCell *cell(int index) { return &m_layout.Cells[index]; }
    QString text(int row, int col) const;

private:
    TRoomCellLayout m_layout;
    int m_columns = 0;
    std::vector<int> m_index; // row-major over the rows used: the cell's entry, -1 for none
};

} // namespace velmora
