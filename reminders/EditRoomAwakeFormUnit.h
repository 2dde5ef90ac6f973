#pragma once
// The reminder list's one-record editor: the place is chosen in its own editor
// (a room, or a project for a reminder of the whole project), and a new reminder
// starts on the project and region of the last one saved here.
#include "ShowEditRoomAwakeFormUnit.h"

namespace velmora {

class TEditRoomAwakeForm : public TRoomAwakeEditBase {
    Q_OBJECT
public:
    explicit TEditRoomAwakeForm(QWidget *owner = nullptr);

    QString LastProjectName;
    QString LastRegionID;
    QString LastRootRegionID;

    // The place editor's picker: the room or region picked becomes the reminder's place.
    void ChooseAwakePlace();

protected:
    void FormShow() override;
    void ShowTitle() override;
    bool verifyRechecks() const override { return false; }
    void Button_addClick(QObject *sender) override;
    void button_saveClick(QObject *sender) override;

private:
    QString text(const char *field) const;
};

} // namespace velmora
