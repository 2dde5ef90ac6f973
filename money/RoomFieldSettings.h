#pragma once
// The room field settings (SYS_ROOM_FIELD_TABLE): which room columns the windows
// show, under which captions, in which order and slots, found how. One reader
// turns the settings rows into typed rows; the grid column of a setting, the
// captions, the print fields and the slot rows of the forms all come from it.
#include <QList>
#include <QString>
#include <QStringList>

namespace velmora {

class Dataset;
class SqlQuery;

// One default row of SYS_ROOM_FIELD_TABLE.
struct RoomFieldDefault {
    const char *name;
    const char *caption;
    const char *type;
    const char *findType;
    int width;
    int displayWidth;
    int order;
    bool sortable;
};
// The rows a fresh database gets, in the order they are inserted.
const QList<RoomFieldDefault> &RoomFieldDefaults();
// Writes the default rows into SYS_ROOM_FIELD_TABLE when it holds none, in one
// transaction, once, whichever workstation comes first (seedTableOnce); `fields`, a
// dataset on that table, is opened (again, when it was open and empty) to show them.
void SeedRoomFieldTable(SqlQuery *fields);

// FIELD_TYPE of the configurable field tables to the kit's type letter (C, N, D).
QString FieldTypeLetter(const QString &fieldType);

// One settings row, as read: texts trimmed, the column name in upper case.
struct RoomFieldSetting {
    QString FieldName;   // FIELD_NAME
    QString DisplayName; // FIELD_DISPLAY_NAME: the caption
    QString TypeLetter;  // FIELD_TYPE as C, N or D
    int DisplayWidth = 0; // FIELD_DISPLAY_WIDTH in characters
    QString FindType;    // FIELD_FIND_TYPE
    QString Order;       // FIELD_ORDER: the slot
    bool Sortable = false; // FIELD_ORDER_TYPE "是": offered as a sort order
};

// The room columns whose captions other windows read from the shared room
// captions: the areas, the money columns, the pricing basis, the buyer's phone,
// the salesperson and the free text columns ROOM_TEXT_FIELD1 to 9.
bool SharedRoomCaption(const QString &fieldName);

// Every row of the open settings dataset, in its order (none when it is closed);
// the dataset is left on its first row.
QList<RoomFieldSetting> ReadRoomFieldSettings(Dataset *settings);

// The grid column of a setting, as every room list shows it: numbers summed in
// the footer; the room number hidden and not searched; the buyer's phone searched
// as text with a list; the pricing basis picked from its three values. Money
// columns (and the unit price) are summed under the accounting money format too.
struct RoomGridColumn {
    QString FieldName;
    QString Caption;
    QString DataType; // C, N, D
    int Width = 0;
    QString FindKind;
    QString FindField;
    QString Footer;
    bool Visible = true;
    bool MoneyColumn = false; // the unit price or a money column
};
RoomGridColumn RoomGridColumnOf(const RoomFieldSetting &setting, bool accountingMoneyFormat);

} // namespace velmora
