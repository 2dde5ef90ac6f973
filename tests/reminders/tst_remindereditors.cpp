// The reminder editors and the room reminders popup on either backend: new
// reminders of a room or a project with their ids, place and region; the
// project-level reminders of the popup and its project rights; verification
// against a status changed meanwhile; two workstations adding at once; the
// register's reminder pane opening the editor through its request.
#include "ClientAwakeFormUnit.h"
#include "EditRoomAwakeFormUnit.h"
#include "ReminderFixture.h"
#include "RoomAwakeUnit.h"
#include "SelectRoomAwakeFormUnit.h"
#include "ShowEditRoomAwakeFormUnit.h"

#include "EdificeFormUnit.h"
#include "KQ3DLABELUnit.h"
#include "KQDataSourceUnit.h"
#include "KQEditUnit.h"
#include "KQNDBGridUnit.h"
#include "KQTreeViewUnit.h"
#include "SelectEditFormUnit.h"
#include "SelectEmployeeFormUnit.h"
#include "WindowKinds.h"
#include "WindowOpener.h"

#include <QPushButton>
#include <QToolButton>

using namespace velmora;
using namespace velmora::test;

namespace {

// The reminders of a pane: a reminder query as the panes set it up.
struct PaneQuery {
    TKQQuery query;
    UpdateSql update;
    TKQDataSource source;
    explicit PaneQuery(const QString &db = kAwakeDb)
    {
        query.setObjectName("QyAwake");
        query.setDatabaseName(db);
        query.UseTable("KQ_ROOM_AWAKE_TABLE", &update);
        query.SetInsertData(ReminderInsertData());
        query.SetCheckData({ReminderIdCheck()});
        query.setSqlText("SELECT * FROM KQ_ROOM_AWAKE_TABLE ORDER BY AWAKE_ID");
        source.setDataset(&query);
        query.KQDS = &source;
        ReadServerDateTime();
        KQInitQueryInfo(&query);
        query.setDatabaseName(db);
        query.OpenQuery();
    }
};

// Presses the button of the named button edit.
void pressButtonOf(QWidget *window, const QString &editor)
{
    if (auto *e = control<TKQDBComboEdit>(window, editor))
        e->ButtonClick();
}

// Fills the editors of a new reminder as a user types and picks.
void fillReminder(QWidget *window, const QString &date)
{
    typeInto(window, "KQDBComboEdit_AWAKE_DATE", date);
    typeInto(window, "KQDBComboEdit_AWAKE_EMPLOYEE_NAME", "李四");
    // The content list holds one value: OK takes it.
    DialogRunner::push([](QDialog *d) {
        auto *picker = qobject_cast<TSelectEditForm *>(d);
        if (!picker || picker->Query->isEmpty())
            return int(QDialog::Rejected);
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(control<TKQDBComboEdit>(window, "KQDBComboEdit_AWAKE_NAME")->button(), Qt::LeftButton);
}

void seedValueLists()
{
    addRow(kAwakeDb, "KQ_ROOM_AWAKE_NAME_TABLE", {{"AWAKE_NAME", "交房"}});
    addRow(kAwakeDb, "KQ_ROOM_AWAKE_RESULT_TABLE", {{"AWAKE_RESULT", "已办"}});
}

// The editor as an opener hands it over, shown modally by the opener; `act` runs on the shown editor.
template <class Editor>
int runEditor(const ReminderRequest &r, const std::function<void(Editor *)> &act,
              const std::function<void()> &beforeShow = {})
{
    DialogRunner::push([act, beforeShow](QDialog *d) {
        auto *editor = qobject_cast<Editor *>(d);
        if (!editor)
            return int(QDialog::Rejected);
        if (beforeShow)
            beforeShow();
        showWindow(editor);
        act(editor);
        return int(QDialog::Accepted);
    });
    return OpenWindow(Editor::staticMetaObject.className() == QByteArray("velmora::TEditRoomAwakeForm")
                          ? QString(kinds::EditRoomAwake)
                          : QString(kinds::ShowEditRoomAwake),
                      nullptr, r);
}

TUserRights reminderRights(bool manage)
{
    return {.Add = true, .Edit = true, .Delete = true, .Browse = true, .Print = true, .Verify = true, .Currency = manage};
}

} // namespace

class TestReminderEditors : public QObject {
    Q_OBJECT
private slots:
    void init() { startWindowTest(); }

    // The panes' editor: the place is picked first; a region gives a project-level
    // reminder (room G001); the region stored is the opener's, the project the place's.
    void paneEditorAdds_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("pickedRegion");
        QTest::addColumn<QString>("pickedRoom");
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("title");
        addBackendTable([&](const BackendRow &row) {
            row("a region") << 0 << "001001" << "" << "G001" << "001" << "东区一号楼";
            row("a room of another project")
                << 1 << "002" << "R3" << "R3" << "002" << "西区201";
        });
    }
    void paneEditorAdds()
    {
        QFETCH(int, backend);
        QFETCH(int, kind);
        QFETCH(QString, pickedRegion);
        QFETCH(QString, pickedRoom);
        QFETCH(QString, room);
        QFETCH(QString, project);
        QFETCH(QString, title);
        WindowDb db{Backend(backend)};
        logInReminderUser(false);
        seedPlaces();
        seedValueLists();
        addReminder("2025000007", "R1", "001001", QDateTime(QDate(2025, 3, 1), QTime(8, 0)));
        PaneQuery pane;
        TSelectRegionRoomForm picker;
        TSelectEmployeeForm employees;
        const ReminderRequest r{.EditQuery = &pane.query,
                                .OpenInAddMode = true,
                                .Rights = reminderRights(false),
                                .EmployeePicker = &employees,
                                .RegionRoomPicker = &picker,
                                .CurrentRegionID = "001001",
                                .PrintDataSetPath = "M,EdificeForm.QyAwake"};
        QString shownTitle;
        runEditor<TShowEditRoomAwakeForm>(
            r,
            [&](TShowEditRoomAwakeForm *e) {
                QVERIFY(pane.query.isEditing());
                shownTitle = e->KQ3DLabel1->Caption();
                fillReminder(e, "2026-06-20");
                screenshot(e, "ShowEditRoomAwakeForm");
                click(e, "button_save");
            },
            [=] { pickPlaceNext(kind, pickedRegion, pickedRoom); });
        QVERIFY2(prompts().texts().isEmpty(), qPrintable(prompts().texts().join('|')));
        QCOMPARE(shownTitle, title);
        const QString id = QString::number(QDate::currentDate().year()) + "000001";
        QCOMPARE(stored(id, "ROOM_RECORD_ID"), room);
        QCOMPARE(stored(id, "REGION_RECORD_ID"), QString("001001"));
        QCOMPARE(stored(id, "ROOT_REGION_RECORD_ID"), project);
        QCOMPARE(stored(id, "STATUS"), QString("有效提醒"));
        QCOMPARE(stored(id, "AWAKE_NAME"), QString("交房"));
        QCOMPARE(stored(id, "CREATE_NAME"), QString("王五"));
    }

    // Without a place picked nothing is added.
    void paneEditorNeedsPlace()
    {
        WindowDb db(Backend::SQLite);
        logInReminderUser(false);
        PaneQuery pane;
        TSelectRegionRoomForm picker;
        runEditor<TShowEditRoomAwakeForm>(
            {.EditQuery = &pane.query, .OpenInAddMode = true, .Rights = reminderRights(false), .RegionRoomPicker = &picker,
             .CurrentRegionID = "001"},
            [&](TShowEditRoomAwakeForm *) { QVERIFY(!pane.query.isEditing()); },
            [] { DialogRunner::push([](QDialog *) { return int(QDialog::Rejected); }); });
        QCOMPARE(pane.query.recordCount(), 0);
    }

    // The panes' editor verifies with the other status proposed, and refuses when
    // another user changed the stored status meanwhile; the same status writes nothing.
    void paneEditorVerifies_data() { addBackendRows(); }
    void paneEditorVerifies()
    {
        WindowDb db(currentBackend());
        logInReminderUser(false);
        seedPlaces();
        addReminder("2026000001", "R1", "001001", QDateTime(QDate(2026, 5, 1), QTime(8, 0)), "有效提醒", "王五");
        PaneQuery pane;
        const ReminderRequest r{.EditQuery = &pane.query, .Rights = reminderRights(false)};
        QString proposed;
        runEditor<TShowEditRoomAwakeForm>(r, [&](TShowEditRoomAwakeForm *e) {
            QCOMPARE(e->PanelStatus->text(), QString("有效提醒"));
            chooseStatusNext("有效提醒");
            click(e, "button_Ok");
            QCOMPARE(stored("2026000001", "VERIFY_NAME"), QString());
            runSql(kAwakeDb, "UPDATE KQ_ROOM_AWAKE_TABLE SET STATUS = '作废提醒'");
            chooseStatusNext("作废提醒", &proposed);
            click(e, "button_Ok");
        });
        QCOMPARE(proposed, QString("作废提醒"));
        QCOMPARE(prompts().texts(),
                 QStringList{"该记录的状态已经被其他用户审核成 作废提醒，请重新打开窗口刷新数据后再审核"});
        QCOMPARE(stored("2026000001", "VERIFY_NAME"), QString());
    }

    // The list's editor: the place editor picks a project (room G001) or a room;
    // a save without a place is refused; the next new reminder starts on the last project.
    void listEditor_data() { addBackendRows(); }
    void listEditor()
    {
        WindowDb db(currentBackend());
        logInReminderUser(false);
        seedPlaces();
        seedValueLists();
        TClientAwakeForm list;
        list.Today = QDate(2026, 6, 1);
        showWindow(&list);
        clickItem(&list, "KQTreeView1", "全部事务");
        const QString year = QString::number(QDate::currentDate().year());
        QStringList refusals;
        QString placeTitle, nextPlace;
        DialogRunner::push([&](QDialog *d) {
            auto *e = qobject_cast<TEditRoomAwakeForm *>(d);
            if (!e)
                return int(QDialog::Rejected);
            showWindow(e);
            fillReminder(e, "2026-06-20");
            click(e, "button_save");
            refusals = prompts().texts();
            pickPlaceNext(0, "001001");
            pressButtonOf(e, "KQDBComboEdit_NEW_ROOM_ADD");
            placeTitle = e->KQ3DLabel1->Caption();
            click(e, "button_save");
            // The next one starts on the project of the last one.
            click(e, "Button_add");
            nextPlace = static_cast<QLineEdit *>(e->Editors->KQDBComboEdit_NEW_ROOM_ADD)->text();
            fillReminder(e, "2026-06-21");
            pickPlaceNext(1, "001001", "R2");
            pressButtonOf(e, "KQDBComboEdit_NEW_ROOM_ADD");
            screenshot(e, "EditRoomAwakeForm");
            click(e, "button_save");
            return int(QDialog::Accepted);
        });
        click(&list, "button_add");
        QCOMPARE(refusals, QStringList{"必须选择一个房产位置"});
        QCOMPARE(placeTitle, QString("东区"));
        QCOMPARE(nextPlace, QString("东区"));
        QCOMPARE(prompts().texts(), QStringList{"必须选择一个房产位置"});
        QCOMPARE(stored(year + "000001", "ROOM_RECORD_ID"), QString("G001"));
        QCOMPARE(stored(year + "000001", "ROOT_REGION_RECORD_ID"), QString("001"));
        QCOMPARE(stored(year + "000001", "REGION_RECORD_ID"), QString("001001"));
        QCOMPARE(stored(year + "000002", "ROOM_RECORD_ID"), QString("R2"));
        QCOMPARE(list.Query->recordCount(), 2);
    }

    // Opened for a project, the popup lists and adds the reminders with the room id
    // text ROOM_RECORD_ID, of the projects the user may see.
    void projectPopup_data() { addBackendRows(); }
    void projectPopup()
    {
        WindowDb db(currentBackend());
        logInReminderUser(false);
        seedPlaces();
        seedValueLists();
        addRow(kAwakeDb, "SYS_USER_REGION_RIGHT_TABLE", {{"USE_ID", "U02"}, {"REGION_RECORD_ID", "001"}});
        G().RegionRightsEnabled = true;
        addReminder("2025000001", "ROOM_RECORD_ID", "001", QDateTime(QDate(2026, 5, 1), QTime(8, 0)));
        addReminder("2025000002", "ROOM_RECORD_ID", "002", QDateTime(QDate(2026, 5, 2), QTime(8, 0)));
        addReminder("2025000003", "R1", "001001", QDateTime(QDate(2026, 5, 3), QTime(8, 0)));
        TSelectRoomAwakeForm popup;
        popup.takeRequest({.Rights = reminderRights(false), .RegionID = "001001", .RootRegionID = "001",
                           .HouseAddress = "东区一号楼"});
        showWindow(&popup);
        QCOMPARE(awakeIds(popup.Query), QStringList{"2025000001"});
        QCOMPARE(popup.KQ3DLabel1->Caption(), QString("东区一号楼"));
        click(&popup, "button_add");
        fillReminder(&popup, "2026-06-20");
        click(&popup, "button_save");
        QVERIFY2(prompts().texts().isEmpty(), qPrintable(prompts().texts().join('|')));
        const QString id = QString::number(QDate::currentDate().year()) + "000001";
        QCOMPARE(awakeIds(popup.Query).last(), id);
        QCOMPARE(stored(id, "ROOM_RECORD_ID"), QString("ROOM_RECORD_ID"));
        QCOMPARE(stored(id, "REGION_RECORD_ID"), QString("001001"));
        QCOMPARE(stored(id, "ROOT_REGION_RECORD_ID"), QString("001"));
        screenshot(&popup, "SelectRoomAwakeForm");
        // Another user's reminder: no edit, no delete.
        clickRow(&popup, "DBGrid", 0);
        click(&popup, "button_delete");
        QCOMPARE(prompts().texts(), QStringList{"您没有管理权限，不能删除其他用户录入的事务提醒资料"});
    }

    // Two workstations adding at once get two ids, one after the other; a new year
    // starts its counter at 000001.
    void twoConnectionsAdd_data() { addBackendRows(); }
    void twoConnectionsAdd()
    {
        WindowDb db(currentBackend());
        SecondConnection other(db, "SecondWorkstation");
        logInReminderUser(false);
        addReminder("2019000041", "R1", "001001", QDateTime(QDate(2019, 3, 1), QTime(8, 0)));
        PaneQuery first;
        PaneQuery second(other.name());
        auto fill = [](TKQQuery &q) {
            q.AppendRecord();
            q.fieldByName("ROOM_RECORD_ID")->setAsString("G001");
            q.fieldByName("REGION_RECORD_ID")->setAsString("001");
            q.fieldByName("ROOT_REGION_RECORD_ID")->setAsString("001");
            q.fieldByName("AWAKE_DATE")->setAsString("2026-06-20");
            q.fieldByName("AWAKE_NAME")->setAsString("交房");
            q.fieldByName("AWAKE_EMPLOYEE_NAME")->setAsString("李四");
        };
        fill(first.query);
        fill(second.query);
        const QString year = QString::number(QDate::currentDate().year());
        QCOMPARE(first.query.fieldByName("AWAKE_ID")->asString(), year + "000001");
        QCOMPARE(second.query.fieldByName("AWAKE_ID")->asString(), year + "000001");
        first.query.SaveRecord();
        second.query.SaveRecord();
        QVERIFY(prompts().texts().isEmpty());
        QCOMPARE(second.query.fieldByName("AWAKE_ID")->asString(), year + "000002");
        QCOMPARE(countRows(kAwakeDb, "SELECT COUNT(*) FROM KQ_ROOM_AWAKE_TABLE WHERE AWAKE_ID IN (?, ?)",
                           {year + "000001", year + "000002"}),
                 2);
    }

    // The register's reminder pane opens the editor through its request: the add
    // button is enabled and a reminder added there is stored.
    void registerPaneOpensEditor_data() { addBackendRows(); }
    void registerPaneOpensEditor()
    {
        WindowDb db(currentBackend());
        logInReminderUser(false);
        seedPlaces();
        seedValueLists();
        TEdificeForm form;
        showWindow(&form);
        clickItem(&form, "KQTreeView", "一号楼");
        click(&form, "RadioButton4");
        QVERIFY(form.button_add->isEnabled());
        DialogRunner::push([](QDialog *d) {
            auto *e = qobject_cast<TShowEditRoomAwakeForm *>(d);
            if (!e || e->CurrentRegionID != "001001")
                return int(QDialog::Rejected);
            pickPlaceNext(0, "001001");
            showWindow(e);
            fillReminder(e, "2026-07-01");
            click(e, "button_save");
            return int(QDialog::Accepted);
        });
        click(&form, "button_add");
        QVERIFY2(prompts().texts().isEmpty(), qPrintable(prompts().texts().join('|')));
        QCOMPARE(form.QyAwake->recordCount(), 1);
        QCOMPARE(GetSQLValueStr(kAwakeDb, "SELECT ROOM_RECORD_ID FROM KQ_ROOM_AWAKE_TABLE").trimmed(), QString("G001"));
    }

    // The register's project and room buttons open the popup on the project-level
    // reminders and on the reminders of the room shown.
    void registerOpensPopup_data() { addBackendRows(); }
    void registerOpensPopup()
    {
        WindowDb db(currentBackend());
        logInReminderUser(false);
        seedPlaces();
        addReminder("2025000001", "ROOM_RECORD_ID", "001", QDateTime(QDate(2025, 5, 1), QTime(8, 0)));
        addReminder("2025000002", "R1", "001001", QDateTime(QDate(2025, 5, 2), QTime(8, 0)));
        TEdificeForm form;
        showWindow(&form);
        clickItem(&form, "KQTreeView", "一号楼");
        QStringList seen;
        auto record = [&seen](QDialog *d) {
            auto *popup = qobject_cast<TSelectRoomAwakeForm *>(d);
            if (!popup)
                return int(QDialog::Rejected);
            showWindow(popup);
            seen << popup->RoomRecordID + ":" + awakeIds(popup->Query).join(',') + ":" + popup->KQ3DLabel1->Caption();
            return int(QDialog::Rejected);
        };
        DialogRunner::push(record);
        click(&form, "SpeedButton5");
        click(&form, "RadioButton2");
        DialogRunner::push(record);
        click(&form, "SpeedButton6");
        QVERIFY2(prompts().texts().isEmpty(), qPrintable(prompts().texts().join('|')));
        QCOMPARE(seen, (QStringList{"ROOM_RECORD_ID:2025000001:东区一号楼", "R1:2025000002:东区一号楼101"}));
    }
};

VELMORA_TEST_MAIN(TestReminderEditors)
#include "tst_remindereditors.moc"
