#pragma once
// The room statuses of KQ_ROOM_STATUS_TABLE: the list both status windows show
// (each row drawn in its status colour), and the chooser through which a room
// window picks one; after OK the opener reads ROOM_STATUS_ID and ROOM_STATUS of
// the current row of Query.
#include "KQBasePopFormUnit.h"
#include "FieldsData.h"

#include <QColor>

namespace velmora {

class TKQNDBGrid;

// The colour of a status, read from its STATUS_COLOR text; invalid when the text is
// empty or no colour (the row then has no colour of its own).
QColor RoomStatusColor(const QString &text);

// The list of statuses with their descriptors, checks and coloured grid.
class TRoomStatusListForm : public TKQBasePopForm {
    Q_OBJECT
public:
    explicit TRoomStatusListForm(QWidget *owner = nullptr);

    TKQNDBGrid *DBGrid1 = nullptr;
    TFieldsDataRef FieldsData;

protected:
    // The statuses' table, columns and checks, the coloured grid, and under it the
    // editors laid out two across in `panel` (none: a list only).
    void describeStatuses(const QList<TEditorData> &editors, QWidget *panel);
    // The selected row keeps the highlight and takes the status colour as its text.
    bool ColourSelectedText = false;
};

class TSelectRoomStatusForm : public TRoomStatusListForm {
    Q_OBJECT
public:
    explicit TSelectRoomStatusForm(QWidget *owner = nullptr);
};

} // namespace velmora
