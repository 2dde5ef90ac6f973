#pragma once
// What every reminder window applies to a reminder of KQ_ROOM_AWAKE_TABLE: its
// columns, print columns, automatic values and id check; the owner rule; the
// status chooser and verification; the row colours; the place of a reminder; and
// the editors of one reminder with their pickers, which the one-record editors
// and the room reminders popup lay out alike.
#include "KQChildUnit.h"
#include "FieldsData.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

class QGridLayout;
class QLabel;
class QWidget;

namespace velmora {

class DataSource;
class Field;
class TKQDBComboEdit;
class TKQNDBGrid;
class TKQPanel;
class TKQQuery;
class TKQ3DLabel;

inline const QString kAwakeValid = QStringLiteral("有效提醒");
inline const QString kAwakeVoid = QStringLiteral("作废提醒");
inline const QString kAwakeCompose = QStringLiteral("房产销售管理");
inline const QString kAwakeListProgram = QStringLiteral("房产事务提醒资料管理");
// The room id of a reminder of a whole project.
inline const QString kProjectRoomID = QStringLiteral("G001");
// The room id the room reminders popup gives the reminders of a project.
inline const QString kProjectRoomText = QStringLiteral("ROOM_RECORD_ID");

// True for the room ids of a project-level reminder: empty, G001 or the text ROOM_RECORD_ID.
bool IsProjectLevelRoom(const QString &roomRecordId);

// The 17 reminder columns of the list and the editors (with the place NEW_ROOM_ADD
// and ROOT_REGION_RECORD_ID), or the 15 of the room reminders popup (without).
TFieldsDataArray ReminderFieldsData(bool withPlace);
// The list's grid shows the columns in the order of the descriptors, dates as days.
void OrderReminderFields(TKQQuery *query, TFieldsDataRef fields);
// The print columns: the 13 of a room's reminders, or 14 with the place after the date.
TPrintFieldsArray ReminderPrintFields(bool withPlace, bool detailFlag);
// The spreadsheet columns: the 13 of a room's reminders, or 14 with the place after the date.
TExcelFieldArray ReminderExportColumns(bool withPlace);
// The automatic values of a new reminder: id (year and a 6-digit counter) and the active status.
TInsertDataArray ReminderInsertData();
// The id check of a save: "提醒编号重复" (a duplicate of a new id is numbered again first).
TCheckData ReminderIdCheck();

// The reminders of the projects the user may see, on ROOT_REGION_RECORD_ID: empty
// while region rights are off and for an administrator or a holder of the manage
// right; otherwise the user id is bound as :KQ_USE_ID.
QString ReminderRightsCondition(const TUserRights &rights);

// The owner rule: a user without the manage right changes (or deletes) only the
// reminders he created. False, after the refusal, for another user's reminder.
bool ReminderOwnerAllows(TKQQuery *query, const TUserRights &rights, bool deleting);

// The status chooser with the two reminder statuses: `current` given, the other is
// proposed; empty, nothing is. The chosen status when it differs from `current`.
std::optional<QString> ChooseReminderStatus(QWidget *owner, const QString &current, bool propose);
// Verification of the current reminder: the owner rule, the chooser, (with
// `recheck`) the refusal when another user changed the stored status meanwhile,
// then the new status with the verifier and date. True when the status changed.
bool VerifyReminder(QWidget *owner, TKQQuery *query, const TUserRights &rights, bool propose, bool recheck);

// The colour of a reminder row: active ones dated before `today` pink, other
// active ones green, void ones none.
std::optional<QColor> ReminderRowColour(const QString &status, const QDate &due, const QDate &today);
// The grid draws its rows in those colours (in the selected row as the text colour).
void ColourReminderRows(TKQNDBGrid *grid);

// The address of a room (HOUSE_ADD and ROOM_ID) or, for a project-level reminder
// or a room that is gone, the region path of `regionId`.
QString ReminderPlaceTitle(const QString &roomRecordId, const QString &regionId);

// The title bar of the reminder windows: a panel in the title colour with a bold,
// centred label 660 pixels wide.
TKQ3DLabel *MakeReminderTitle(QWidget *parent, TKQPanel *&panel);

// The editors of one reminder, bound to a data source: date (calendar), content
// and result (their value lists only), person (employee picker, or typed), the
// place (with a place picker, in the list's editor only) and the note. The pickers
// act only while the reminder is edited or inserted, and move the focus on.
class TReminderEditors : public QObject {
    Q_OBJECT
public:
    TReminderEditors(QWidget *parent, DataSource *source, TFieldsDataRef fields, bool withPlace);

    TKQDBComboEdit *KQDBComboEdit_AWAKE_DATE = nullptr;
    TKQDBComboEdit *KQDBComboEdit_AWAKE_NAME = nullptr;
    TKQDBComboEdit *KQDBComboEdit_AWAKE_EMPLOYEE_NAME = nullptr;
    TKQDBComboEdit *KQDBComboEdit_AWAKE_RESULT = nullptr;
    TKQDBComboEdit *KQDBComboEdit_NEW_ROOM_ADD = nullptr; // the place, or none
    QWidget *KQDBEdit_NOTE = nullptr;
    QGridLayout *Layout = nullptr; // two editors to a row

    // The edited reminders; the opener's employee picker and the rights of the value lists.
    QPointer<TKQQuery> Query;
    QPointer<QWidget> EmployeePicker;
    TUserRights Rights;
    // The place editor's button.
    std::function<void()> ChoosePlace;

    bool editing() const;
    // The pickers, as their buttons run them (true when a value was chosen).
    bool ChooseAwakeDate();
    bool ChooseAwakeName();
    bool ChooseAwakeResult();
    bool ChooseAwakeEmployee();

private:
    bool chooseValue(const QString &field, const QString &caption, const QString &table);
};

} // namespace velmora
