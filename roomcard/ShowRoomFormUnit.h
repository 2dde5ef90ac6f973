#pragma once
#include <functional>
// The read-only room card: the room of the opener's current list row (its
// ROOM_RECORD_ID) loaded into a query of its own, laid out from the room field
// settings as the room entry form is, with its status as a coloured strip and its
// house address as the title. The navigation buttons move the opener's list and
// load the room of the new row. The tool strip opens the windows that hang on the
// room; after attached rooms and facilities the card stores their total in the
// room row, the money windows keep their totals in the row
// themselves. Nothing on the card can be typed into.
#include "KQBasePopFormUnit.h"
#include "FieldsData.h"
#include "SlotLayout.h"
#include "RoomFieldEditors.h"
#include "WindowOpener.h"

#include <QScopeGuard>
#include <QToolButton>

#include <QHash>
#include <QPointer>
#include <QVariant>

class QFrame;
class QLabel;
class QToolButton;

namespace velmora {

class Dataset;
class TKQ3DLabel;
class TKQPanel;

class TShowRoomForm : public TKQBasePopEditShowForm, public TakesRequest<RoomCardRequest> {
    Q_OBJECT
public:
    explicit TShowRoomForm(QWidget *owner = nullptr);
    ~TShowRoomForm() override;
    void takeRequest(const RoomCardRequest &r) override;

    QPointer<Dataset> FieldSettingsQuery; // the opener's open room field settings
    QPointer<QWidget> EmployeePicker;     // the opener's shared salesperson picker, handed on
    int MoneyDecimals = 0;
    QString MoneyRoundMode;
    TPrintFieldsArray PrintFields;        // the printable room columns
    TFieldsDataArray FieldDescriptors;    // installed in QyShow

    QFrame *Panel4 = nullptr;
    TKQPanel *KQPanel1 = nullptr;
    TKQ3DLabel *Label240 = nullptr;       // the title: the house address
    QLabel *Panel3 = nullptr;             // the status strip
    QFrame *Panel5 = nullptr;             // the tool strip
    QToolButton *SpeedButton(int n) const { return m_speed.value(n - 1); }
    QLabel *SlotLabel(int slot) const;

    TKQQuery *QyShow = nullptr;           // the room row
    TKQQuery *QyStatusColor = nullptr;
    TKQQuery *QyRoomModel = nullptr;
    UpdateSql *UpdateShow = nullptr;
    Dataset *QyPay = nullptr;             // the room's receipts as printed

    // The columns of the room row the card reads.
    static const QStringList &RoomColumns();
    // The master dataset path of the card's room query, as reports resolve it.
    QString RoomDataSetPath() const;

    void LoadRoomRecord();
    void ShowRoomStatus();
    void ShowHouseAddress();
    void ArrangeRoomFields();
    void ArrangeDatasetFields();
    virtual void InitRoomFieldDescriptors();
    static void SetRoomFieldCaption(const QString &fieldName, const QString &displayName);
    // Fills FieldDescriptors and PrintFields in the room cards' order: STATUS, ROOM_ADD and HOUSE_ADD,
    // one entry per settings row, one empty entry, the six audit columns (both lists), then the hidden
    // CLIENT_RECORD_ID, REGION_RECORD_ID and CLIENT_PHONE_NEW (descriptors only). Without settings rows
    // only the first three stand, unless `tailWithoutRows`. `adjust` gives a card its own members of
    // each descriptor before it is stored (the settings row's find type in its second argument, none
    // for the fixed entries).
    void BuildRoomFieldLists(const std::function<void(TFieldsData &, const QString *)> &adjust, bool tailWithoutRows,
                             int capacity);

    virtual void SpeedButton1Click(QObject *sender); // documents
    virtual void SpeedButton2Click(QObject *sender); // pictures of the room or its model
    virtual void SpeedButton3Click(QObject *sender); // attached rooms
    virtual void SpeedButton4Click(QObject *sender); // receipts
    virtual void SpeedButton5Click(QObject *sender); // attached facilities
    virtual void SpeedButton6Click(QObject *sender); // payment plan
    virtual void SpeedButton7Click(QObject *sender); // agency fees due or collected
    virtual void SpeedButton8Click(QObject *sender); // salespeople's commissions

protected:
    // A card reading `columns` of the room row and writing `written` of them.
    TShowRoomForm(QWidget *owner, const QStringList &columns, const QStringList &written);
    Target describeTarget() override;
    // The room's columns as master fields over the opener's rooms, with the card's print rights.
    bool completePrint(PrintRequest &p) override;
    // The status strip and the title follow the card's room.
    void recordShown() override;
    // The card's rights with the print right its print button follows.
    TUserRights printRights() const;
    // The record id of the room LoadRoomRecord shows: the opener's current row.
    virtual QString RoomIdToLoad() const;
    // The rooms the payment plan browses: the opener's list.
    virtual Dataset *PlanRoomDataSet() const;
    // After the agency fees window opened from the tool strip closed.
    virtual void CommissionDueClosed(QWidget *window);
    void FormShow() override;
    void button1_firstClick(QObject *sender) override;
    void button1_priorClick(QObject *sender) override;
    void button1_nextClick(QObject *sender) override;
    void button1_lastClick(QObject *sender) override;

protected:
    // Opens a window of another folder by kind name on `request`, modally, with the
    // speed button (none for 0) disabled until it closes; `after` runs before the window goes.
    template <class R>
    void openWindow(int button, const QString &kind, const R &request, bool foreground,
                    const std::function<void(QWidget *)> &after = {});
    // The request of the windows on the card's room row.
    RoomWindowRequest roomRequest(const TUserRights &rights, bool withPicker) const;
    // The stored total of the attached items behind `column`, written into the room
    // row when it differs, after their window `w` closed.
    void storeAttachedTotal(QWidget *w, const QString &column);
    // An attached rooms or facilities window; their stored total of `column` goes into the room row.
    void openAttached(int button, const QString &kind, const QString &column, const TUserRights &rights);
    // The user's rights of a money program; false (and its message) without the browse right.
    bool moneyRights(const QString &program, const QString &message, TUserRights &rights);
    // The card's rights with the room records' print and manage rights: what its printouts go with.
    TUserRights m_printRights;
    bool roomEmpty() const;
    void moveAndLoad(KQMove move);
    QString room(const char *field) const;
    virtual void DSStateChange();
    void enableToolStrip();


    TSlotLayoutOptions m_options;
    TRoomFieldEditors m_editors;
    QStringList m_columns; // the columns QyShow reads
    QHash<int, QStringList> m_stripKinds; // by speed button: the window kinds it opens
    QList<QToolButton *> m_speed;

private:
    // The print button's printouts: the room, and its receipts (staged in QyPay).
    QList<TPrintout> printouts();
    void listRoomRecord();
    bool stageReceipts(PrintRequest &p);
    void listReceipts();
    void buildBands();
    void buildStatusStrip();
    void buildButtonBar();
    void makeQueries();
    void makePayBuffer();
};

template <class R>
void TShowRoomForm::openWindow(int button, const QString &kind, const R &request, bool foreground,
                               const std::function<void(QWidget *)> &after)
{
    const auto unlock = qScopeGuard([this] { enableToolStrip(); });
    OpenWindow(kind, this, request, {.LockedButton = SpeedButton(button), .After = after, .Foreground = foreground});
}

} // namespace velmora
