#pragma once
// The sales control chart window: the region tree on the left and, by the switch
// at the bottom, the chart of the selected region (every room a cell in its
// status colour, one block per child region) or the reminders of the region.
// A floating button over a hovered room carries the buyer's name as its tooltip
// and opens the combined room card; after the card the one room is read again.
#include "SalesWindowParts.h"
#include "RegionTreeForm.h"
#include "FieldsData.h"
#include "SellRoomChartUnit.h"
#include "WindowRequests.h"

#include <QHash>
#include <QPointer>

class QRadioButton;
class QStackedWidget;
class QToolButton;
class QTreeWidgetItem;

namespace velmora {

class Field;
class TFindFormDialog;
class TKQ3DLabel;
class TKQButton;
class TKQNDBGrid;
class TKQStrGrid;
class TKQTreeView;
class TSelectEmployeeForm;
class TSelectRegionRoomForm;

class TSellRoomPictureForm : public TRegionTreeForm {
    Q_OBJECT
public:
    explicit TSellRoomPictureForm(QWidget *owner = nullptr);

    // ---- controls (KQ3DLabel1: the search conditions)
    QStackedWidget *Panes = nullptr;
    TKQStrGrid *KQStrGrid1 = nullptr;  // the chart
    TKQButton *RoomButton = nullptr;   // over the hovered room
    QToolButton *Region_Picture1 = nullptr; // 房产图片资料
    QToolButton *Model_Button1 = nullptr;   // 房产和客户资料
    QToolButton *SpeedButton6 = nullptr;    // 事务提醒资料
    TKQNDBGrid *DBGrid4 = nullptr;          // reminders
    QToolButton *SpeedButton2 = nullptr;    // 相关房产资料
    QToolButton *SpeedButton8 = nullptr;    // 事务提醒编辑
    QRadioButton *RadioButton2 = nullptr;   // 显示房产项目销控图
    QRadioButton *RadioButton4 = nullptr;   // 显示编辑事务提醒资料

    // ---- datasets (Query is the room dataset of the navigation buttons; it is never opened)
    TKQQuery *QyAwake = nullptr;
    TKQDataSource *DSAwake = nullptr;
    TKQQuery *QyFieldName = nullptr;

    // ---- state
    TUserRights ReminderRights;
    TChartSettings ChartSettings;  // the user's stored settings; 0 = not set
    QString RoomFindCondition;
    QString StatusRightsCondition;
    QStringList PermittedStatuses;
    int SelectedRow = -1, SelectedCol = -1, SelectedIndex = -1;
    int HoverRow = -1, HoverCol = -1;
    RoundingRule Money;
    RoundingRule Price;

    const TChartCells &Cells() const { return m_cells; }
    bool chartShown() const;
    // Reads the rooms again and places them (nothing outside the chart view).
    void RefreshSellRoomPicture();
    void BuildRoomAwakeQuery();
    // The settings dialog; the chart follows changed settings.
    void Button_OtherClick();
    TSelectRegionRoomForm *RegionRoomPicker();

protected:
    void FormShow() override;
    void FollowState() override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void button_checkClick(QObject *sender) override;
    // The reminder list is the described dataset.
    Target describeTarget() override;
    bool completePrint(PrintRequest &p) override;

private:
    void buildLayout();
    void makeReminderList();
    void readSettings();
    void readStatusRights();
    void buildRoomFindFields();
    void regionChosen() override;
    void switchView(bool chart);
    void button_findClick();
    void mouseEnterCell(int col, int row);
    void hideRoomButton();
    void roomButtonClick();
    // The selected room cell, or nullptr after "没有选择房产资料".
    const TRoomCell *selectedRoom();
    // False (after its message) when the user may not see rooms of that status.
    bool statusPermitted(const QString &roomRecordId);
    // The room card of a room, as both views open it.
    RoomCardRequest roomCardRequest(const QString &roomRecordId);
    void openRoomCard(const QString &roomRecordId, QToolButton *button);
    void rereadRoom(int index);
    void picturesClick();
    void roomRemindersClick();
    void awakeRoomClick();
    void awakeEditClick();
    void applyColumnSettings();

    TChartCells m_cells;
    QHash<QString, QString> m_statusColors; // STATUS_COLOR by ROOM_STATUS_ID, read at creation
    TFieldsDataRef m_roomFields;
    TFieldsDataRef m_awakeFields;
    QString m_roomFindText;
    QString m_awakeFindText;
    QString m_awakeFindCondition;
    QString m_awakeNodeID;
    bool m_dialogHoldsRooms = false;
    LazyWindow<TSelectRegionRoomForm> m_regionRoomPicker;
};

} // namespace velmora
