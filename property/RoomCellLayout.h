#pragma once
// Where rooms go on a wall of cells: one block per region, a header cell with the
// region's name and then its rooms left to right, wrapping within the block. The
// room picker and the sales control chart draw with the same placement.
#include <QColor>
#include <QList>
#include <QString>

namespace velmora {

struct TRoomCellRoom {
    QString RoomRecordID;
    QString RegionID;
    QString HouseAddress; // HOUSE_ADD
    QString RoomID;
    QString ClientName;
    QString StatusColor;  // STATUS_COLOR of the room's status, as stored
};

// The rooms of one region block: the selected region's own rooms, or a child
// region with every region below it.
struct TRoomCellBlock {
    QString RegionID;
    QString Name;    // header text and caption
    QString Address; // the region's full address
    QList<TRoomCellRoom> Rooms;
    bool OwnRooms = false; // the selected region's own rooms: left out without rooms
};

struct TRoomCell {
    int Row = 0;
    int Col = 0;
    int Kind = 0; // 1 a room, 0 a region header
    QString RegionID;
    QString RoomRecordID;
    QString Address;
    QString RoomID;
    QString ClientName;
    QString Caption; // the text of the pick button
    QColor Color;
    bool NotPickable = false;
    QString text() const { return Kind == 1 ? RoomID : Caption; }
};

struct TRoomCellOptions {
    bool AllowRegionPick = false;
    QColor RoomColor;   // rooms whose status has no (readable) colour
    QColor HeaderColor = QColor(0xF7, 0xA6, 0xF2); // $00F2A6F7
    QColor UnreadableColor; // rooms whose stored colour cannot be read; invalid: RoomColor
};

// The most rows a wall holds; blocks beyond it are left off.
constexpr int kRoomCellMaxRows = 10001;

struct TRoomCellLayout {
    QList<TRoomCell> Cells; // in fill order
    int RowsUsed = 0;       // rows the blocks take, empty rows of empty regions included
};

// Blocks in order, each from column 0 of a new row. An empty block of the
// selected region's own rooms takes no row; an empty child region takes one
// empty row and no cells. `columns` below 1 counts as 1.
TRoomCellLayout PlaceRoomCells(const QList<TRoomCellBlock> &blocks, int columns, const TRoomCellOptions &options);

} // namespace velmora
