#pragma once
// The room models (house types) of one project: their name, room structure and
// three areas, listed and edited in one pop-up; OK (or a double click) returns
// the current model to an opener that wants a choice (`currentRoomModel()`).
#include "PropertyRequests.h"
#include "KQBasePopFormUnit.h"
#include "FieldsData.h"

class QLabel;

namespace velmora {

class TKQDBComboEdit;
class TKQLDBComboEdit;
class TKQNDBGrid;

// The order of the model list chosen at the first showing in a run of the program
// (" ORDER BY ROOM_MODEL" or " ORDER BY BUILD_AREA"; empty until chosen).
QString &RoomModelOrder();

class TRoomModelEditForm : public TKQBasePopForm, public TakesRequest<RoomModelRequest>, public ReportsChanges,
                           public ShowsRoomModel {
    Q_OBJECT
public:
    explicit TRoomModelEditForm(QWidget *owner = nullptr);
    ~TRoomModelEditForm() override;
    void takeRequest(const RoomModelRequest &r) override
    {
        ProjectRecordId = r.ProjectRecordId;
        ProjectName = r.ProjectName;
        Rights = r.Rights;
    }
    bool changedData() const override { return ModelsChanged; }
    std::optional<ChosenRoomModel> currentRoomModel() const override;

    QString ProjectRecordId;
    QString ProjectName;
    // A model was saved in the window (the opener refreshes its own copy of the list).
    bool ModelsChanged = false;
    bool modelsChanged() const { return ModelsChanged; }

    QLabel *Label1 = nullptr;
    QWidget *DBEditModel = nullptr;
    TKQDBComboEdit *DBEditFormat = nullptr;
    TKQLDBComboEdit *DBEditPublic = nullptr;
    TKQLDBComboEdit *DBEditInside = nullptr;
    TKQLDBComboEdit *DBEditBuild = nullptr;
    QWidget *DBEditNote = nullptr;
    TKQNDBGrid *DBGrid1 = nullptr;
    QPushButton *button_picture = nullptr; // 户型图片

protected:
    void FormShow() override;
    void button_saveClick(QObject *sender) override;

private:
    bool PickFormat();
    void AreaTyped(TKQLDBComboEdit *box);
    void ShowPictures();
    void BeforeDelete();
};

} // namespace velmora
