#pragma once
// The one-record reminder editors on the opener's reminder dataset: what both
// share (TRoomAwakeEditBase: title, editors, status panel, owner rule, verify,
// print), and the editor of the register's and the sales chart's reminder panes,
// which picks the place of a new reminder first and stores the opener's region.
#include "KQBasePopFormUnit.h"
#include "FieldsData.h"
#include "WindowRequests.h"

class QLabel;

namespace velmora {

class TKQ3DLabel;
class TKQPanel;
class TReminderEditors;
class TSelectRegionRoomForm;

class TRoomAwakeEditBase : public TKQBasePopEditShowForm, public TakesRequest<ReminderRequest> {
    Q_OBJECT
public:
    TKQPanel *Panel3 = nullptr;       // title bar
    TKQ3DLabel *KQ3DLabel1 = nullptr; // the place
    QLabel *PanelStatus = nullptr;    // the reminder's status
    TReminderEditors *Editors = nullptr;

    bool OpenInAddMode = false;
    bool OpenInEditMode = false;
    QString PrintDataSetPath;
    QPointer<QWidget> EmployeePicker;
    QPointer<QWidget> RegionRoomPicker;

    void takeRequest(const ReminderRequest &request) override;
    TFieldsDataRef fields() const { return m_fields; }
    // The status panel: the status, on green while active.
    void ShowAwakeStatus();

protected:
    TRoomAwakeEditBase(QWidget *owner, bool withPlace);
    void FormShow() override;
    void FollowState() override;
    virtual void ShowTitle() = 0;
    // The room picker, regions pickable; true when a room or region was picked.
    bool pickPlace();
    TSelectRegionRoomForm *placePicker() const;
    void focusDate();
    // The add or edit the opener asked for, as its button would run it (within the rights).
    void startWith(QPushButton *button, const std::function<void()> &operation);
    void setText(const char *field, const QString &value);
    // The verify flow's differences: the chooser proposes the other status and the
    // stored status is read again (true for the panes' editor).
    virtual bool verifyRechecks() const = 0;

    void button_editClick(QObject *sender) override;
    void button_deleteClick(QObject *sender) override;
    void button_cancelClick(QObject *sender) override;
    void button_OkClick(QObject *sender) override;
    void button1_firstClick(QObject *sender) override;
    void button1_priorClick(QObject *sender) override;
    void button1_nextClick(QObject *sender) override;
    void button1_lastClick(QObject *sender) override;
    // The opener's row and its print path.
    bool completePrint(PrintRequest &p) override;

private:
    TFieldsDataRef m_fields;
};

class TShowEditRoomAwakeForm : public TRoomAwakeEditBase {
    Q_OBJECT
public:
    explicit TShowEditRoomAwakeForm(QWidget *owner = nullptr);

    QString CurrentRegionID;

    void takeRequest(const ReminderRequest &request) override;
    // The title: the room's address, or the region path of a project-level reminder.
    void ShowAwakeRoomTitle();

protected:
    void FormShow() override;
    void ShowTitle() override { ShowAwakeRoomTitle(); }
    bool verifyRechecks() const override { return true; }
    void Button_addClick(QObject *sender) override;
};

} // namespace velmora
