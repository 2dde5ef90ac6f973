/*
 * Turns an ordered list of region blocks into a flat list of cells with row, column, caption and
 * colour. One row counter runs through all blocks, so each block starts below the previous one,
 * and filling stops at kRoomCellMaxRows.
 */
#include "RoomCellLayout.h"

#include "ColorCodec.h"

#include <QHash>

namespace velmora {

TRoomCellLayout PlaceRoomCells(const QList<TRoomCellBlock> &blocks, int columns, const TRoomCellOptions &options)
{
    TRoomCellLayout out;
    columns = qMax(1, columns);
    qsizetype cells = 0;
    // One extra per block for its header; blocks without rooms make this an upper bound.
    for (const TRoomCellBlock &block : blocks)
        cells += block.Rooms.size() + 1;
    out.Cells.reserve(cells);
    QHash<QString, QColor> colours; // each stored colour text read once
    auto colourOf = [&](const QString &text) {
        auto it = colours.constFind(text);
        if (it != colours.constEnd())
            return *it;
        QColor c;
        if (text.trimmed().isEmpty()) {
            c = options.RoomColor;
        } else {
            const std::optional<QColor> read = ColorFromText(text);
            // A colour that cannot be read falls back to UnreadableColor if that is valid, else to
            // RoomColor.
            c = read ? *read : options.UnreadableColor.isValid() ? options.UnreadableColor : options.RoomColor;
        }
        return *colours.insert(text, c);
    };
    int row = 0;
    for (const TRoomCellBlock &block : blocks) {
        if (block.OwnRooms && block.Rooms.isEmpty())
            continue;
        if (row >= kRoomCellMaxRows)
            break;
        if (block.Rooms.isEmpty()) {
            ++row; // an empty region keeps its row, without a header
            continue;
        }
        TRoomCell header;
        header.Row = row;
        header.Col = 0;
        header.Kind = 0;
        header.RegionID = block.RegionID;
        header.Address = block.Address;
        header.Caption = block.Name;
        header.Color = options.HeaderColor;
        header.NotPickable = !options.AllowRegionPick;
        out.Cells.append(header);
        // Column 0 of the first row belongs to the header; wrapped rows use it for rooms. With 3
        // columns and 4 rooms, the rooms land at (0,1), (0,2), (1,0) and (1,1), and the next block
        // starts at row 2.
        int col = 1;
        for (const TRoomCellRoom &room : block.Rooms) {
            if (col >= columns) {
                col = 0;
                // This leaves only the room loop; the increment after it takes row past the limit,
                // which the outer loop checks and the final qMin cuts back.
                if (++row >= kRoomCellMaxRows)
                    break;
            }
            TRoomCell cell;
            cell.Row = row;
            cell.Col = col++;
            cell.Kind = 1;
            cell.RegionID = room.RegionID;
            cell.RoomRecordID = room.RoomRecordID;
            cell.Address = room.HouseAddress;
            cell.RoomID = room.RoomID;
            cell.ClientName = room.ClientName;
            cell.Caption = room.RoomID;
            cell.Color = colourOf(room.StatusColor);
            out.Cells.append(cell);
        }
        ++row;
    }
    out.RowsUsed = qMin(row, kRoomCellMaxRows);
    return out;
}

} // namespace velmora
