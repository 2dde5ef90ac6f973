// The register's reminder pane on either backend: the reminders of the selected
// region and every region below it, coloured by state and due date; reminders
// added through the single-reminder editor belong to the region and no room;
// deletes within the reminder rights; the room card opened for the current
// reminder through the window registry (stand-ins of the windows other
// subsystems bring), its button disabled until the card is registered.
#include "RequestStandIn.h"
#include "DataWindowFixture.h"
#include "EdificeAwakeUnit.h"
#include "EdificeFormUnit.h"
#include "KQDataSourceUnit.h"
#include "GridCanvas.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "WindowRegistry.h"
#include "WindowRequests.h"

#include <QDialog>
#include <QToolButton>

using namespace velmora;
using namespace velmora::test;

namespace {

// Drives the register form against a seeded test database and checks what the reminder list, the
// buttons, the prompts and the stored rows show afterwards. The tests share a fixed order: the
// database is opened, the user gets rights and logs in, regions and rows are seeded, and then the
// form is built and switched to its reminders. Dialog handlers and prompt answers are queued
// before the click that needs them. Results are read from the form's QyAwake dataset or straight
// from KQ_ROOM_AWAKE_TABLE.
const QString kDb = QString::fromLatin1(kMainDatabaseName);

void seedRegions()
{
    // Ids encode the tree at three digits a level, so 001001 lies below 001. Top-level regions
    // have G001 as their parent.
    const char *const regions[][4] = {{"001", "G001", "东区", "项目"}, {"001001", "001", "一号楼", "楼宇"}, {"002", "G001", "西区", "项目"}};
    int order = 1;
    for (const auto &r : regions)
        registerRows::addRegion(r[0], r[1], r[2], order++, r[3]);
}

// The root region is the first three digits of the region id: 001001 gives 001. Passing G001 as
// the room makes a reminder that belongs to no room.
void addAwake(const QString &id, const QString &region, const QString &room, const QDate &date, const QString &status,
              const QString &creator = QStringLiteral("张三"))
{
    addRow(kDb, "KQ_ROOM_AWAKE_TABLE",
           {{"AWAKE_ID", id}, {"ROOM_RECORD_ID", room}, {"REGION_RECORD_ID", region}, {"ROOT_REGION_RECORD_ID", region.left(3)},
            {"AWAKE_DATE", date}, {"AWAKE_NAME", "交房"}, {"STATUS", status}, {"CREATE_NAME", creator}});
}

// The register user with the register's rights and, when given, the reminder rights.
void logInAs(const QString &name, bool awakeAdd, bool awakeManage)
{
    addUser(kDb, "U02", name, "1", false);
    grant(kDb, "U02", 1, 1, Grant{.add = true, .browse = true, .print = true, .verify = true});
    // The manage right travels in the currency flag of this second grant; the first grant is the
    // same for every test.
    grant(kDb, "U02", 1, 11, Grant{.add = awakeAdd, .browse = true, .print = true, .currency = awakeManage});
    logIn(kDb, "U02");
}

// Keeps the dataset's own order, so comparing the result checks the sorting as well as which
// reminders are listed.
QStringList awakeIds(TKQQuery *q)
{
    QStringList out;
    for (int r = 0; r < q->recordCount(); ++r)
        out << q->fieldByName("AWAKE_ID")->valueAt(r).toString().trimmed();
    return out;
}

// An empty node leaves the tree's initial selection, the root, in place. Otherwise the region is
// selected first and the list is then opened on it.
void showReminders(TEdificeForm &form, const QString &node = QString())
{
    showWindow(&form);
    if (!node.isEmpty())
        clickItem(&form, "KQTreeView", node);
    click(&form, "RadioButton4");
}

// A stand-in registered under a kind for one test.
struct StandIn {
    QString kind;
    explicit StandIn(const QString &k) : kind(k)
    {
        WindowRegistry::add(kind, [](QWidget *o) -> QWidget * { return new RequestStandIn(QString(), o); });
    }
    // A failed QCOMPARE or QVERIFY returns from the test early; the destructor still takes the
    // kind out, so later tests do not find it registered.
    ~StandIn() { WindowRegistry::remove(kind); }
};

// The reminder editor's stand-in: keeps the request it was handed.
class EditorStandIn : public QDialog, public TakesRequest<ReminderRequest> {
public:
    using QDialog::QDialog;
    // Stores a copy, which the queued dialog handler reads once the dialog is run.
    void takeRequest(const ReminderRequest &r) override { request = r; }
    ReminderRequest request;
};

} // namespace

class TestRegisterAwake : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each data row.
    void init() { startWindowTest(); }

    // A region lists its own reminders and those of every region below it, by date;
    // the root lists all.
    void regionReminders_data() { addBackendRows(); }
    void regionReminders()
    {
        WindowDb db(currentBackend());
        logInAs("张三", true, false);
        seedRegions();
        const QDate d = QDate::currentDate();
        // Inserted as day 3, 1, 2 with ids numbered by day, so an ascending id list below proves
        // the sort by date and not the order of insertion.
        addAwake("2007000003", "001", "G001", d.addDays(3), "有效提醒");
        addAwake("2007000001", "001001", "O1", d.addDays(1), "有效提醒");
        addAwake("2007000002", "002", "G001", d.addDays(2), "作废提醒");
        TEdificeForm form;
        showReminders(form);
        QCOMPARE(awakeIds(form.QyAwake), (QStringList{"2007000001", "2007000002", "2007000003"}));
        QVERIFY(form.PanelAwake->isVisible());
        clickItem(&form, "KQTreeView", "东区");
        // Region 001 takes its own row and that of 001001. The void reminder seen under the root
        // belongs to 002 and drops out.
        QCOMPARE(awakeIds(form.QyAwake), (QStringList{"2007000001", "2007000003"}));
        clickItem(&form, "KQTreeView", "一号楼");
        QCOMPARE(awakeIds(form.QyAwake), QStringList{"2007000001"});
        QCOMPARE(form.DBGrid3->model()->headerData(0, Qt::Horizontal).toString(), QString("提醒状态"));
        screenshot(&form, "EdificeFormReminders");
    }

    // Valid reminders are green, red once their day has passed; void ones keep the grid's colours.
    void colours_data()
    {
        QTest::addColumn<int>("daysFromToday");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QColor>("brush");
        QTest::addColumn<QColor>("font");
        // The constants hold blue in the high byte and red in the low one: 0xD9D9FF is red FF,
        // green D9, blue D9.
        const QColor green(bgrColor(0xD7FFEB));
        const QColor red(bgrColor(0xD9D9FF));
        QTest::newRow("yesterday, valid") << -1 << "有效提醒" << false << red << QColor(Qt::black);
        QTest::newRow("today, valid") << 0 << "有效提醒" << false << green << QColor(Qt::black);
        QTest::newRow("tomorrow, valid") << 1 << "有效提醒" << false << green << QColor(Qt::black);
        QTest::newRow("yesterday, void") << -1 << "作废提醒" << false << QColor() << QColor();
        // A selected row keeps its background, and the overdue red goes to the font instead.
        QTest::newRow("yesterday, valid, selected") << -1 << "有效提醒" << true << QColor() << red;
    }
    void colours()
    {
        QFETCH(int, daysFromToday);
        QFETCH(QString, status);
        QFETCH(bool, selected);
        QFETCH(QColor, brush);
        QFETCH(QColor, font);
        WindowDb db(Backend::SQLite);
        logInAs("张三", true, false);
        seedRegions();
        TEdificeForm form;
        showReminders(form);
        // Pins today to 15 June 2007, so -1 dates the reminder 14 June whatever the machine's
        // clock says.
        G().ServerDateValue = QDate(2007, 6, 15);
        addAwake("2007000001", "001", "G001", G().ServerDateValue.addDays(daysFromToday), status);
        // The row was added after the form had read its list; setting the empty condition reads it
        // again, and the count of 1 confirms that.
        form.AwakePane->SetFindCondition(QString());
        QCOMPARE(form.QyAwake->recordCount(), 1);
        TCellCanvas canvas;
        // The handler is called directly for the only record. A colour it leaves alone stays an
        // invalid QColor, which is what the void row expects.
        form.AwakePane->DBGrid3ApplyCellAttr(nullptr, canvas, TGridDrawState{.row = 0, .column = 0, .selected = selected});
        QCOMPARE(canvas.brushColor, brush);
        QCOMPARE(canvas.fontColor, font);
    }

    // Added through the editor, a reminder belongs to the selected region and to no
    // room; without the editor registered, 增加F5 and 编辑F6 stay disabled.
    void addReminder_data() { addBackendRows(); }
    void addReminder()
    {
        WindowDb db(currentBackend());
        logInAs("张三", true, false);
        seedRegions();
        {
            // This form exists only while no editor is registered. A second one is built after the
            // registration to see the buttons enabled.
            TEdificeForm form;
            showReminders(form, "一号楼");
            QVERIFY(!form.button_add->isEnabled());
            QVERIFY(!form.button_edit->isEnabled());
            QVERIFY(form.button_delete->isEnabled());
        }
        WindowRegistry::add(kShowEditRoomAwakeFormKind, [](QWidget *o) -> QWidget * { return new EditorStandIn(o); });
        TEdificeForm form;
        showReminders(form, "一号楼");
        QVERIFY(form.button_add->isEnabled());
        QString path;
        DialogRunner::push([&path](QDialog *d) {
            const ReminderRequest &r = static_cast<EditorStandIn *>(d)->request;
            TKQQuery *q = r.EditQuery;
            path = r.PrintDataSetPath;
            // The handler must return a dialog result, so it cannot use QVERIFY. Rejecting a wrong
            // request leaves the table empty, and the checks after the click then fail.
            if (!q || !r.OpenInAddMode || r.CurrentRegionID != "001001")
                return int(QDialog::Rejected);
            // Only the date, name and employee are filled in here. The region, room, status,
            // creator and id checked below therefore come from the register's side.
            q->AppendRecord();
            q->fieldByName("AWAKE_DATE")->setAsString("2007-06-20");
            q->fieldByName("AWAKE_NAME")->setAsString("交房");
            q->fieldByName("AWAKE_EMPLOYEE_NAME")->setAsString("李四");
            q->SaveRecord();
            return int(QDialog::Accepted);
        });
        click(&form, "button_add");
        QCOMPARE(prompts().texts(), QStringList());
        QCOMPARE(path, QString("M,EdificeForm.QyAwake"));
        // No WHERE clause is needed, because the new reminder is the table's only row.
        const QString where = " FROM KQ_ROOM_AWAKE_TABLE";
        QCOMPARE(GetSQLValueStr(kDb, "SELECT REGION_RECORD_ID" + where).trimmed(), QString("001001"));
        QCOMPARE(GetSQLValueStr(kDb, "SELECT ROOM_RECORD_ID" + where).trimmed(), QString("G001"));
        QCOMPARE(GetSQLValueStr(kDb, "SELECT STATUS" + where).trimmed(), QString("有效提醒"));
        QCOMPARE(GetSQLValueStr(kDb, "SELECT CREATE_NAME" + where).trimmed(), QString("张三"));
        QCOMPARE(GetSQLValueStr(kDb, "SELECT AWAKE_ID" + where).trimmed().size(), 10);
        QCOMPARE(form.QyAwake->recordCount(), 1);
        WindowRegistry::remove(kShowEditRoomAwakeFormKind);
    }

    // Without the reminder manage right only one's own reminders are deleted.
    void deleteReminder_data()
    {
        QTest::addColumn<bool>("manage");
        QTest::addColumn<QString>("creator");
        QTest::addColumn<QStringList>("told");
        QTest::addColumn<int>("left");
        const QString refused = "您没有管理权限，不能删除其他用户录入的事务提醒资料";
        QTest::newRow("own reminder") << false << "张三" << QStringList{"请确认是否删除 ?"} << 0;
        // The refusal comes alone, without the confirmation question, and the row stays.
        QTest::newRow("another user's") << false << "李四" << QStringList{refused} << 1;
        QTest::newRow("another user's, with the manage right") << true << "李四" << QStringList{"请确认是否删除 ?"} << 0;
    }
    void deleteReminder()
    {
        QFETCH(bool, manage);
        QFETCH(QString, creator);
        QFETCH(QStringList, told);
        QFETCH(int, left);
        WindowDb db(Backend::SQLite);
        logInAs("张三", true, manage);
        seedRegions();
        addAwake("2007000001", "001", "G001", QDate::currentDate(), "有效提醒", creator);
        TEdificeForm form;
        showReminders(form);
        // Queued before the click, since the confirmation is asked while the click is still being
        // handled.
        answerNext(true);
        click(&form, "button_delete");
        QCOMPARE(prompts().texts(), told);
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_ROOM_AWAKE_TABLE"), left);
    }

    // The card shows the room of the current reminder; its button waits for the card.
    void roomCard()
    {
        WindowDb db(Backend::SQLite);
        logInAs("张三", true, false);
        seedRegions();
        addAwake("2007000001", "001", "O7", QDate::currentDate(), "有效提醒");
        {
            TEdificeForm form;
            showReminders(form);
            QVERIFY(!form.AwakePane->SpeedButton10->isEnabled());
        }
        // Declared before the form, so the form is destroyed first and the kind is unregistered
        // after it.
        StandIn card(kShowRoomFormKind);
        TEdificeForm form;
        // The only reminder is in 001, so 西区 has an empty list and the click must end in a prompt.
        // No dialog handler is queued yet.
        showReminders(form, "西区");
        QVERIFY(form.QyAwake->isEmpty());
        click(&form, "SpeedButton10");
        QCOMPARE(prompts().texts(), QStringList{"没有事务提醒资料,不能有相关房产资料"});

        prompts().clear();
        clickItem(&form, "KQTreeView", "东区");
        QString room;
        TUserRights rights;
        // Starts different from the default, so the comparison with TUserRights() below passes
        // only if the handler really copied the request's rights.
        rights.Browse = true;
        bool disabledWhileOpen = false;
        QObject *fields = nullptr;
        QObject *picker = nullptr;
        DialogRunner::push([&](QDialog *d) -> int {
            // Without a request the empty one has no dataset; the room then stays blank and fails
            // its check instead of dereferencing null.
            const RoomCardRequest card = static_cast<RequestStandIn *>(d)->Card.value_or(RoomCardRequest{});
            Dataset *q = card.SourceDataSet;
            room = q ? q->fieldByName("ROOM_RECORD_ID")->asString().trimmed() : QString();
            rights = card.Rights;
            // Read while the card is open. After the click the button must be enabled again, even
            // though the card was rejected.
            disabledWhileOpen = !form.AwakePane->SpeedButton10->isEnabled();
            fields = card.FieldSettingsQuery;
            picker = card.EmployeePicker;
            return int(QDialog::Rejected);
        });
        click(&form, "SpeedButton10");
        QCOMPARE(prompts().texts(), QStringList());
        QCOMPARE(room, QString("O7"));
        QCOMPARE(rights, TUserRights());
        QVERIFY(disabledWhileOpen);
        QCOMPARE(fields, static_cast<QObject *>(form.QyFieldName));
        QVERIFY(picker);
        QVERIFY(form.AwakePane->SpeedButton10->isEnabled());
    }
};

// The moc include has to follow the class, because a Q_OBJECT class declared in a .cpp file gets
// its meta-object code from there.
VELMORA_TEST_MAIN(TestRegisterAwake)
#include "tst_registerawake.moc"
