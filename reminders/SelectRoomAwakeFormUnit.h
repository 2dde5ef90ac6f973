#pragma once
// The reminders of one room, or of the projects (the room id text ROOM_RECORD_ID),
// in one modal list edited in place: the editors of the current reminder above
// the grid, rows coloured by status and due date, verify and print. The list
// holds only the reminders of projects the user may see.
#include "KQAppPopFormUnit.h"
#include "FieldsData.h"
#include "WindowRequests.h"

namespace velmora {

class TKQ3DLabel;
class TKQPanel;
class TReminderEditors;

class TSelectRoomAwakeForm : public TKQAppPopForm, public TakesRequest<ReminderRequest> {
    Q_OBJECT
public:
    explicit TSelectRoomAwakeForm(QWidget *owner = nullptr);
    ~TSelectRoomAwakeForm() override;

    TKQPanel *PanelTitle = nullptr;
    TKQ3DLabel *KQ3DLabel1 = nullptr;
    TReminderEditors *Editors = nullptr;
    QPushButton *button_check = nullptr; // 审核[F3]

    QString RootRegionID;
    QString RegionID;
    QString RoomRecordID;
    QString HouseAddress;
    QString RoomID;
    QString TitleNote;
    QPointer<QWidget> EmployeePicker;

    void takeRequest(const ReminderRequest &request) override;
    // The reminders of RoomRecordID, by date.
    void OpenRoomAwake();

protected:
    void FormShow() override;
    void button_editClick(QObject *sender) override;
    void button_deleteClick(QObject *sender) override;

private:
    void checkClick();
    // The room's caption in the report name and the export's heading.
    bool completePrint(PrintRequest &p) override;
    void followState();
    TFieldsDataRef m_fields;
};

} // namespace velmora
