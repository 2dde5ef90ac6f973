#pragma once
// What the reminder tests share: two projects with a building and rooms, reminders
// written straight into the table, the user of the reminder program with or without
// the manage right, and the answers of the pickers the reminder windows open.
#include "DataWindowFixture.h"
#include "KQEditUnit.h"
#include "KQGlobalUnit.h"
#include "KQQueryUnit.h"
#include "Prompt.h"
#include "SelectRegionRoomFormUnit.h"
#include "SetStatusFormUnit.h"
#include "TestSupport.h"
#include "WindowRegistry.h"
#include "WindowRequests.h"

#include <QDateTime>
#include <QDialog>

namespace velmora::test {

inline const QString kAwakeDb = QString::fromLatin1(kMainDatabaseName);

// 东区 (001) with 一号楼 (001001) and its rooms R1 (101) and R2 (102); 西区 (002) with room R3 (201).
inline void seedPlaces()
{
    using namespace registerRows;
    addRegion("001", "G001", "东区", 1, "项目");
    addRegion("001001", "001", "一号楼", 1, "楼宇");
    addRegion("002", "G001", "西区", 2, "项目");
    addRoom("R1", "001001", "101", "");
    addRoom("R2", "001001", "102", "");
    addRoom("R3", "002", "201", "");
}

// A reminder of `room` in `region` (its project: the region's first three characters).
inline void addReminder(const QString &id, const QString &room, const QString &region, const QDateTime &when,
                        const QString &status = QStringLiteral("有效提醒"), const QString &creator = QStringLiteral("张三"))
{
    addRow(kAwakeDb, "KQ_ROOM_AWAKE_TABLE",
           {{"AWAKE_ID", id}, {"ROOM_RECORD_ID", room}, {"REGION_RECORD_ID", region}, {"ROOT_REGION_RECORD_ID", region.left(3)},
            {"AWAKE_DATE", when}, {"AWAKE_NAME", "交房"}, {"AWAKE_EMPLOYEE_NAME", "李四"}, {"STATUS", status},
            {"CREATE_NAME", creator}});
}
inline void addReminder(const QString &id, const QDate &day, const QString &status = QStringLiteral("有效提醒"))
{
    addReminder(id, QStringLiteral("R1"), QStringLiteral("001001"), QDateTime(day, QTime(23, 30)), status);
}

inline QString stored(const QString &id, const QString &column)
{
    return GetSQLValueStr(kAwakeDb, "SELECT " + column + " FROM KQ_ROOM_AWAKE_TABLE WHERE AWAKE_ID = ?", {id}).trimmed();
}

// The ids of the dataset's rows, in order.
inline QStringList awakeIds(Dataset *q)
{
    QStringList out;
    for (int r = 0; r < q->recordCount(); ++r)
        out << q->fieldByName("AWAKE_ID")->valueAt(r).toString().trimmed();
    return out;
}

// The user 王五 (U02) with the reminder program's rights (add, browse, print,
// verify and, when asked, manage) and the register's.
inline void logInReminderUser(bool manage, const QString &name = QStringLiteral("王五"))
{
    addUser(kAwakeDb, "U02", name, "1", false);
    grant(kAwakeDb, "U02", 1, 1, Grant{.add = true, .browse = true, .print = true, .verify = true});
    grant(kAwakeDb, "U02", 1, 11, Grant{.add = true, .browse = true, .print = true, .verify = true, .currency = manage});
    logIn(kAwakeDb, "U02");
}

// The next room picker picks a region (kind 0) or a room (kind 1).
inline void pickPlaceNext(int kind, const QString &region, const QString &room = QString())
{
    DialogRunner::push([=](QDialog *d) {
        auto *picker = qobject_cast<TSelectRegionRoomForm *>(d);
        if (!picker)
            return int(QDialog::Rejected);
        picker->PickedKind = kind;
        picker->PickedRegionID = region;
        picker->PickedRoomRecordID = room;
        return int(QDialog::Accepted);
    });
}

// The next status chooser: `status` chosen with OK; `proposed` receives what it showed at first.
inline void chooseStatusNext(const QString &status, QString *proposed = nullptr)
{
    DialogRunner::push([=](QDialog *d) {
        auto *chooser = qobject_cast<TSetStatusForm *>(d);
        if (!chooser)
            return int(QDialog::Rejected);
        if (proposed) {
            showWindow(chooser);
            *proposed = chooser->KQComboBox1->currentText();
        }
        chooser->KQComboBox1->setCurrentText(status);
        return int(QDialog::Accepted);
    });
}

// A stand-in of the room card: records the request it was handed.
class RoomCardStandIn : public QDialog, public TakesRequest<RoomCardRequest> {
public:
    using QDialog::QDialog;
    void takeRequest(const RoomCardRequest &r) override { last() = r; ++opened(); }
    static RoomCardRequest &last()
    {
        static RoomCardRequest r;
        return r;
    }
    static int &opened()
    {
        static int n = 0;
        return n;
    }
};

// Registers a kind's stand-in for one scope.
struct KindStandIn {
    QString kind;
    KindStandIn(const QString &k, WindowRegistry::Factory f) : kind(k)
    {
        WindowRegistry::add(kind, std::move(f));
    }
    ~KindStandIn() { WindowRegistry::remove(kind); }
};

} // namespace velmora::test
