#include "RoomCellLayout.h"

#include "ColorCodec.h"

namespace velmora {

TRoomCellLayout PlaceRoomCells(const QList<TRoomCellBlock> &blocks, int columns, const TRoomCellOptions &options)
{
    TRoomCellLayout out;
    columns = qMax(1, columns);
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
        int col = 1;
        for (const TRoomCellRoom &room : block.Rooms) {
            if (col >= columns) {
                col = 0;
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
            if (room.StatusColor.trimmed().isEmpty()) {
                cell.Color = options.RoomColor;
            } else {
                const std::optional<QColor> c = ColorFromText(room.StatusColor);
                cell.Color = c ? *c : options.UnreadableColor.isValid() ? options.UnreadableColor : options.RoomColor;
            }
            out.Cells.append(cell);
        }
        ++row;
    }
    out.RowsUsed = qMin(row, kRoomCellMaxRows);
    return out;
}

} // namespace velmora
