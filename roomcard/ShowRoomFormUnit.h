#pragma once
// The read-only room card: the room of the opener's current list row (its
// ROOM_RECORD_ID) loaded into a query of its own, laid out from the room field
// settings as the room entry form is, with its status as a coloured strip and its
// house address as the title. The navigation buttons move the opener's list and
// load the room of the new row. The tool strip opens the windows that hang on the
// room; after attached rooms and facilities the card stores their total in the
// room row, the money windows keep their totals in the row
// themselves. Nothing on the card can be typed into.
#include "KQBasePopFormUnit.h"
#include "KQFieldsData.h"
#include "KQSlotLayout.h"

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

class TShowRoomForm : public TKQBasePopEditShowForm {
    Q_OBJECT
    // Handed over by openers that know the card only by its kind name.
    Q_PROPERTY(QObject *FieldSettingsQuery READ fieldSettingsObject WRITE setFieldSettingsObject)
    Q_PROPERTY(QObject *EmployeePicker READ employeePickerObject WRITE setEmployeePickerObject)
    Q_PROPERTY(int MoneyDecimals MEMBER MoneyDecimals)
    Q_PROPERTY(QString MoneyRoundMode MEMBER MoneyRoundMode)
public:
    explicit TShowRoomForm(QWidget *owner = nullptr);
    ~TShowRoomForm() override;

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

    // The master dataset path of the card's room query, as reports resolve it.
    QString RoomDataSetPath() const;

    void LoadRoomRecord();
    void ShowRoomStatus();
    void ShowHouseAddress();
    void ArrangeRoomFields();
    void ArrangeDatasetFields();
    virtual void InitRoomFieldDescriptors();
    static void SetRoomFieldCaption(const QString &fieldName, const QString &displayName);

    virtual void SpeedButton1Click(QObject *sender); // documents
    virtual void SpeedButton2Click(QObject *sender); // pictures of the room or its model
    virtual void SpeedButton3Click(QObject *sender); // attached rooms
    virtual void SpeedButton4Click(QObject *sender); // receipts
    virtual void SpeedButton5Click(QObject *sender); // attached facilities
    virtual void SpeedButton6Click(QObject *sender); // payment plan
    virtual void SpeedButton7Click(QObject *sender); // agency fees due or collected
    virtual void SpeedButton8Click(QObject *sender); // salespeople's commissions
    void PrintRoomRecord();
    void PrintRoomPayMoney();

    QObject *fieldSettingsObject() const;
    void setFieldSettingsObject(QObject *q);
    QObject *employeePickerObject() const { return EmployeePicker.data(); }
    void setEmployeePickerObject(QObject *o) { EmployeePicker = qobject_cast<QWidget *>(o); }

protected:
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
    struct Prop {
        const char *name;
        QVariant value;
    };
    // Opens a window of another folder by kind name, modally, with the speed button
    // (none for 0) disabled until it closes; `after` runs before the window goes.
    void openWindow(int button, const QString &kind, const QList<Prop> &props, bool foreground,
                    const std::function<void(QWidget *)> &after = {});
    // The stored total of the attached items behind `column`, written into the room
    // row when it differs, after their window `w` closed.
    void storeAttachedTotal(QWidget *w, const QString &column);
    // An attached rooms or facilities window; their stored total of `column` goes into the room row.
    void openAttached(int button, const QString &kind, const QString &column, const TUserRights &rights);
    // The user's rights of a money program; false (and its message) without the browse right.
    bool moneyRights(const QString &program, const QString &message, TUserRights &rights);
    bool roomEmpty() const;
    void moveAndLoad(KQMove move);
    QString room(const char *field) const;
    virtual void DSStateChange();
    void enableToolStrip();
    void printThroughTemplates(const QList<Prop> &props);

    TSlotLayoutOptions m_options;
    QStringList m_columns; // the columns QyShow reads
    QHash<int, QStringList> m_stripKinds; // by speed button: the window kinds it opens
    QList<QToolButton *> m_speed;
};

} // namespace velmora
