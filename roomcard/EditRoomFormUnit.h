#pragma once
// The room entry form: adds, edits, copies, verifies, deletes and prints rows of
// KQ_ROOM_TABLE on the opener's own room dataset (the register's), so a saved row
// is at once in the opener's grid. Its editors are laid out from the room field
// settings each time it is shown; the money rules and value pickers hang on them;
// the lists that hang on the room open from its tool strip and money editors.
#include "KQBasePopFormUnit.h"
#include "FieldsData.h"
#include "SlotLayout.h"
#include "PropertyRequests.h"
#include "RoomFieldEditors.h"

#include <QPointer>
#include <QVariantList>
#include <functional>

class QFrame;
class QLabel;
class QToolButton;

namespace velmora {

class Dataset;
class TKQ3DLabel;
class TKQPanel;
class TKQQuery;
class TSelectRegionForm;
class UpdateSql;

class TEditRoomForm : public TKQBasePopEditShowForm, public TakesRequest<RoomEntryRequest> {
    Q_OBJECT
public:
    explicit TEditRoomForm(QWidget *owner = nullptr);
    void takeRequest(const RoomEntryRequest &r) override;

    // ---- set by the opener before the form is shown
    bool OpenInAddMode = false;
    bool OpenInEditMode = false;
    QString CurrentRegionId;
    QString CurrentHouseOrderId;
    QString CurrentHouseAddress;
    QPointer<Dataset> FieldSettingsQuery;  // "SELECT  *  FROM  SYS_ROOM_FIELD_TABLE ORDER BY FIELD_ORDER", open
    QPointer<Dataset> StatusColorQuery;    // the rows of KQ_ROOM_STATUS_TABLE
    QPointer<UpdateSql> RoomUpdateSQL;     // writes the whole room row
    QPointer<UpdateSql> StatusUpdateSQL;   // writes the status and verifier columns only
    QPointer<Dataset> RoomModelQuery;
    QPointer<TSelectRegionForm> RegionPicker;
    QPointer<QWidget> EmployeePicker;
    int MoneyDecimals = 0;
    QString MoneyRoundMode;
    int PriceDecimals = 0;
    QString PriceRoundMode;
    QString MasterDataSetPath;
    // The printable room columns: maps of FieldName, Caption, DataSet ("M"),
    // MasterList and DetailList. Empty: the configured room columns.
    TPrintFieldsArray PrintFields;

    // ---- components
    QFrame *Panel4 = nullptr;   // title strip
    TKQPanel *KQPanel1 = nullptr;
    TKQ3DLabel *Label240 = nullptr;
    QLabel *Panel3 = nullptr;   // status strip
    QFrame *Panel5 = nullptr;   // tool strip of the sub-windows
    QToolButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr, *SpeedButton3 = nullptr, *SpeedButton4 = nullptr,
                *SpeedButton5 = nullptr, *SpeedButton6 = nullptr, *SpeedButton7 = nullptr, *SpeedButton8 = nullptr;
    QPushButton *Button_Copy = nullptr;
    QPushButton *Button_Item = nullptr;
    QLabel *Label(int slot) const { return qobject_cast<QLabel *>(m_editors.caption(slot)); }

    // The layout of the editors from FieldSettingsQuery (run once, at show).
    void ArrangeRoomFields();
    const TSlotGeometry &Geometry() const { return m_geometry; }
    void ShowHouseAddress();
    void ShowRoomStatus();
    // The room's columns as master fields, over the opener's room rows.
    bool completePrint(PrintRequest &p) override;
    // Centred over the main window (over the owner's window or the screen without one), 50 pixels from the top.
    void PlaceForm();

    // Window kinds the form opens (registered by the folders that build them).
    static const QStringList &SubWindowKinds();

protected:
    void FormShow() override;
    // The status strip and the house address follow the current room.
    void recordShown() override;
    void Button_addClick(QObject *sender) override;
    void button_editClick(QObject *sender) override;
    void button_saveClick(QObject *sender) override;
    void button_OkClick(QObject *sender) override;

private:
    // The money editors whose button opens the column's window, and the window's kind.
    struct MoneyEditor {
        QString Column;
        QString Kind;
        std::function<void()> Open;
    };
    QList<MoneyEditor> moneyEditors();
    void buildPanels();
    void connectButtons();
    void Button_CopyClick();
    void Button_ItemClick();
    void DSStateChange();
    void enableSubWindowButtons();

    // The sub-windows.
    bool hasRoomRow() const;
    bool emptyGuard() const;
    bool browseRight(const QString &program, const QString &message, TUserRights &rights);
    bool postNewRoom();
    template <class R>
    void openWindow(QToolButton *lock, const QString &kind, const R &request, bool foreground,
                    const QString &footerField = QString());
    RoomWindowRequest roomRequest(const TUserRights &rights, bool withPicker) const;
    TPrintFieldsArray printFieldList() const;
    RoomWindowRequest listRequest(const TUserRights &rights) const;
    AttachmentRequest attachmentRequest() const;
    void openMoneyWindow(QToolButton *lock, const QString &kind);
    void openCommissionDue(QToolButton *lock);
    void openPertain(QToolButton *lock, bool rooms);
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton6Click();
    void SpeedButton7Click();
    void SpeedButton8Click();

    TSlotLayoutOptions m_options;
    TRoomFieldEditors m_editors;
    TSlotGeometry m_geometry;
    bool m_arranged = false;
};

} // namespace velmora
