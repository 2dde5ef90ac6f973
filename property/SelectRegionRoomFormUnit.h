#pragma once
// The room picker: the region tree on the left and, for the selected region, one
// block of cells per region (a header with the region's name, then its rooms in
// their status colours). A button floats over the cell under the mouse; clicking
// it picks that room, or that region when region picking is on.
#include "RoomCellLayout.h"
#include "SelectTreeFormUnit.h"

#include <QHash>

namespace velmora {

class TKQButton;
class TKQStrGrid;

class TSelectRegionRoomForm : public TSelectTreeForm {
    Q_OBJECT
public:
    explicit TSelectRegionRoomForm(QWidget *owner = nullptr);

    TKQStrGrid *KQStrGrid1 = nullptr;
    TKQButton *RoomButton = nullptr;

    // Set by the opener: region header cells can be picked as well.
    bool AllowRegionPick = false;

    // Read by the opener after OK.
    int PickedKind = -1; // 1 a room, 0 a region header, -1 nothing
    QString PickedRoomRecordID;
    QString PickedRegionID;
    QString PickedAddress;
    QString PickedRoomID;
    QString PickedClientName;
    QString PickedCaption;

    // The grid for the selected node, and its cells placed again.
    void PrepareRoomGrid();
    void FillRoomGrid();
    // The cell table of the grid shown: by (row, column).
    const TRoomCell *cellAt(int row, int col) const;
    int chosenRow() const { return m_chosenRow; }
    int chosenCol() const { return m_chosenCol; }

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void setLevels(QTreeWidgetItem *node) override;
    void nodeChanged(QTreeWidgetItem *node) override;
    void button_OkClick(QObject *sender) override;

private:
    void mouseEnterCell(int col, int row);
    void roomButtonClick();
    void hideRoomButton();
    QList<TRoomCellRoom> readRooms(const QString &condition, const QVariantList &values) const;

    QHash<QString, QString> m_statusColor; // STATUS_COLOR by ROOM_STATUS_ID
    QHash<quint64, int> m_cellIndex;
    TRoomCellLayout m_layout;
    QString m_preparedNode;
    int m_hoverRow = -1, m_hoverCol = -1;
    int m_chosenRow = -1, m_chosenCol = -1;
    bool m_activated = false;
    bool m_restricted = false;
};

// Shows the picker for a search dialog. On OK: `text` := the picked address and
// room number; `condition` := the picked region with every region below it, or
// the picked room, on the table alias (none when empty). True when not OK.
bool ShowRegionRoomSelect(TSelectRegionRoomForm *form, QString &text, QString &condition, const QString &alias);

} // namespace velmora
