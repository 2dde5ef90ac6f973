// The reminder list on either backend: the eleven date ranges seen from month
// and year ends, compared on the date part; the start-up opening on each of the
// four ranges it offers; the project rights; the owner rule of edit, delete and
// verify; the related room card; the search.
#include "ClientAwakeFormUnit.h"
#include "ReminderFixture.h"
#include "StartupPromptUnit.h"

#include "ListPreview.h"
#include "ListReport.h"
#include "KQNDBGridUnit.h"
#include "RowSource.h"
#include "KQTreeViewUnit.h"
#include "WindowKinds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace velmora;
using namespace velmora::test;

Q_DECLARE_METATYPE(QList<int>)

namespace {

// The list as the main window opens it, seen from `today`.
std::unique_ptr<TClientAwakeForm> openList(const QDate &today, const ReminderListRequest *request = nullptr)
{
    auto form = std::make_unique<TClientAwakeForm>();
    form->Today = today;
    if (request)
        form->takeRequest(*request);
    showWindow(form.get());
    return form;
}

void selectRange(TClientAwakeForm *form, int node)
{
    clickItem(form, "KQTreeView1", form->KQTreeView1->topLevelItem(node)->text(0));
}

} // namespace

class TestReminderList : public QObject {
    Q_OBJECT
private slots:
    void init() { startWindowTest(); }

    // The days of each range: calendar months and years, weeks from Monday.
    void rangeDays_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("node");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        const QDate jan31(2027, 1, 31); // a Sunday
        const QDate feb29(2028, 2, 29); // a Tuesday of a leap year
        const QDate dec31(2026, 12, 31); // a Thursday
        QTest::newRow("31 Jan due") << jan31 << 0 << QDate() << jan31;
        QTest::newRow("31 Jan tomorrow") << jan31 << 2 << QDate(2027, 2, 1) << QDate(2027, 2, 1);
        QTest::newRow("31 Jan this week") << jan31 << 4 << QDate(2027, 1, 25) << jan31;
        QTest::newRow("31 Jan next week") << jan31 << 5 << QDate(2027, 2, 1) << QDate(2027, 2, 7);
        QTest::newRow("31 Jan next month") << jan31 << 8 << QDate(2027, 2, 1) << QDate(2027, 2, 28);
        QTest::newRow("31 Jan last month") << jan31 << 9 << QDate(2026, 12, 1) << QDate(2026, 12, 31);
        QTest::newRow("29 Feb today") << feb29 << 1 << feb29 << feb29;
        QTest::newRow("29 Feb yesterday") << feb29 << 3 << QDate(2028, 2, 28) << QDate(2028, 2, 28);
        QTest::newRow("29 Feb tomorrow") << feb29 << 2 << QDate(2028, 3, 1) << QDate(2028, 3, 1);
        QTest::newRow("29 Feb this week") << feb29 << 4 << QDate(2028, 2, 28) << QDate(2028, 3, 5);
        QTest::newRow("29 Feb last week") << feb29 << 6 << QDate(2028, 2, 21) << QDate(2028, 2, 27);
        QTest::newRow("29 Feb this month") << feb29 << 7 << QDate(2028, 2, 1) << feb29;
        QTest::newRow("29 Feb next month") << feb29 << 8 << QDate(2028, 3, 1) << QDate(2028, 3, 31);
        QTest::newRow("29 Feb last month") << feb29 << 9 << QDate(2028, 1, 1) << QDate(2028, 1, 31);
        QTest::newRow("31 Dec tomorrow") << dec31 << 2 << QDate(2027, 1, 1) << QDate(2027, 1, 1);
        QTest::newRow("31 Dec next week") << dec31 << 5 << QDate(2027, 1, 4) << QDate(2027, 1, 10);
        QTest::newRow("31 Dec this week") << dec31 << 4 << QDate(2026, 12, 28) << QDate(2027, 1, 3);
        QTest::newRow("31 Dec next month") << dec31 << 8 << QDate(2027, 1, 1) << QDate(2027, 1, 31);
        QTest::newRow("31 Dec last month") << dec31 << 9 << QDate(2026, 11, 1) << QDate(2026, 11, 30);
        QTest::newRow("31 Dec all") << dec31 << 10 << QDate() << QDate();
    }
    void rangeDays()
    {
        QFETCH(QDate, today);
        QFETCH(int, node);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        const AwakeDays days = AwakeRangeDays(node, today);
        QCOMPARE(days.first, first);
        QCOMPARE(days.last, last);
    }

    // The list of each range holds the reminders of those days, whatever their
    // time of day; the due range also the void ones.
    void rangeLists_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QDate>("today");
        addBackendTable([](const BackendRow &row) {
            for (const QDate &d : {QDate(2027, 1, 31), QDate(2028, 2, 29), QDate(2026, 12, 31)})
                row(d.toString("yyyy-MM-dd")) << d;
        });
    }
    void rangeLists()
    {
        QFETCH(int, backend);
        QFETCH(QDate, today);
        WindowDb db{Backend(backend)};
        logInReminderUser(true);
        seedPlaces();
        // One reminder on each day from 40 days before to 40 days after, late in the day.
        QHash<QString, QDate> days;
        for (int i = -40; i <= 40; ++i) {
            const QString id = QStringLiteral("2000%1").arg(i + 100, 6, 10, QLatin1Char('0'));
            const QDate day = today.addDays(i);
            addReminder(id, day, i == -1 ? QStringLiteral("作废提醒") : QStringLiteral("有效提醒"));
            days.insert(id, day);
        }
        auto form = openList(today);
        for (int node = 0; node <= 10; ++node) {
            selectRange(form.get(), node);
            const AwakeDays range = AwakeRangeDays(node, today);
            QStringList expected;
            for (auto it = days.begin(); it != days.end(); ++it) {
                const bool in = !range.last.isValid() ||
                                ((!range.first.isValid() || it.value() >= range.first) && it.value() <= range.last);
                if (in)
                    expected << it.key();
            }
            expected.sort();
            QCOMPARE(awakeIds(form->Query), expected);
        }
        QVERIFY(prompts().texts().isEmpty());
    }

    // At start-up the list opens on the active reminders of the range chosen, its
    // node selected and the condition in the title; any of the four ranges loads.
    void startupOpening_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QStringList>("ids");
        addBackendTable([&](const BackendRow &row) {
            row("due") << 1 << QStringList{"2026000001", "2026000002"};
            row("today") << 2 << QStringList{"2026000002"};
            row("this week") << 3 << QStringList{"2026000002", "2026000004"};
            row("this month")
                << 4 << QStringList{"2026000001", "2026000002", "2026000004", "2026000005"};
        });
    }
    void startupOpening()
    {
        QFETCH(int, backend);
        QFETCH(int, choice);
        QFETCH(QStringList, ids);
        WindowDb db{Backend(backend)};
        logInReminderUser(true);
        seedPlaces();
        const QDate today(2028, 2, 15); // a Tuesday: its week runs from 14 to 20 February
        addReminder("2026000001", QDate(2028, 2, 1));
        addReminder("2026000002", today);
        addReminder("2026000003", today, "作废提醒");
        addReminder("2026000004", QDate(2028, 2, 17));
        addReminder("2026000005", QDate(2028, 2, 29));
        const ReminderListRequest request{.FindCondition = "STATUS = '有效提醒'",
                                          .StartNodeIndex = awakeScope(choice).nodeIndex,
                                          .StartupMode = true};
        QCOMPARE(CountAwake(choice, today), int(ids.size()));
        auto form = openList(today, &request);
        QCOMPARE(form->currentNode(), awakeScope(choice).nodeIndex);
        QCOMPARE(awakeIds(form->Query), ids);
        QCOMPARE(form->Label1->text(), QString("查找条件：状态 等于 有效提醒"));
        QVERIFY(!form->StartupMode);
        // The condition stays for the other ranges.
        selectRange(form.get(), 10);
        QCOMPARE(awakeIds(form->Query), (QStringList{"2026000001", "2026000002", "2026000004", "2026000005"}));
        screenshot(form.get(), "ClientAwakeForm-startup");
    }

    // With region rights on, a user without the manage right sees only the
    // reminders of his projects; the manage right or an administrator sees all.
    void projectRights_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<bool>("manage");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QStringList>("ids");
        addBackendTable([&](const BackendRow &row) {
            row("granted only") << false << false << QStringList{"2026000001"};
            row("manage") << true << false << QStringList{"2026000001", "2026000002"};
            row("admin") << false << true << QStringList{"2026000001", "2026000002"};
        });
    }
    void projectRights()
    {
        QFETCH(int, backend);
        QFETCH(bool, manage);
        QFETCH(bool, admin);
        QFETCH(QStringList, ids);
        WindowDb db{Backend(backend)};
        logInReminderUser(manage);
        seedPlaces();
        addRow(kAwakeDb, "SYS_USER_REGION_RIGHT_TABLE", {{"USE_ID", "U02"}, {"REGION_RECORD_ID", "001"}});
        G().RegionRightsEnabled = true;
        G().IsSystemUser = admin;
        const QDate today(2027, 1, 31);
        addReminder("2026000001", "R1", "001001", QDateTime(today, QTime(8, 0)));
        addReminder("2026000002", "R3", "002", QDateTime(today, QTime(9, 0)));
        auto form = openList(today);
        selectRange(form.get(), 10);
        QCOMPARE(awakeIds(form->Query), ids);
        // A search condition does not widen what the rights allow.
        form->FindCondition = QStringLiteral("(STATUS = '有效提醒')");
        form->LoadAwakeRange(1);
        QCOMPARE(awakeIds(form->Query), ids);
    }

    // A user without the manage right changes, deletes and verifies only his own
    // reminders; with it, other users' too.
    void ownerRule_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("manage");
        QTest::addColumn<QString>("creator");
        QTest::addColumn<QString>("refusal");
        const QString edit = "您没有管理权限，不能修改其他用户录入的事务提醒资料";
        const QString del = "您没有管理权限，不能删除其他用户录入的事务提醒资料";
        addBackendTable([&](const BackendRow &row) {
            row("edit other") << "button_edit" << false << "张三" << edit;
            row("delete other") << "button_delete" << false << "张三" << del;
            row("verify other") << "button_check" << false << "张三" << edit;
            row("verify own") << "button_check" << false << "王五" << QString();
            row("delete own") << "button_delete" << false << "王五" << QString();
            row("verify other, manage") << "button_check" << true << "张三" << QString();
            row("delete other, manage") << "button_delete" << true << "张三" << QString();
        });
    }
    void ownerRule()
    {
        QFETCH(int, backend);
        QFETCH(QString, button);
        QFETCH(bool, manage);
        QFETCH(QString, creator);
        QFETCH(QString, refusal);
        WindowDb db{Backend(backend)};
        logInReminderUser(manage);
        seedPlaces();
        const QDate today(2026, 12, 31);
        addReminder("2026000001", "R1", "001001", QDateTime(today, QTime(8, 0)), "有效提醒", creator);
        auto form = openList(today);
        if (refusal.isEmpty()) {
            if (button == "button_delete")
                answerNext(true);
            else
                chooseStatusNext("作废提醒");
        }
        click(form.get(), button);
        if (!refusal.isEmpty()) {
            QCOMPARE(prompts().texts(), QStringList{refusal});
            QCOMPARE(stored("2026000001", "STATUS"), QString("有效提醒"));
            QCOMPARE(form->Query->recordCount(), 1);
            return;
        }
        // The delete asks before it deletes.
        QCOMPARE(prompts().texts(), button == "button_delete" ? QStringList{"请确认是否删除 ?"} : QStringList());
        if (button == "button_delete") {
            QCOMPARE(countRows(kAwakeDb, "SELECT COUNT(*) FROM KQ_ROOM_AWAKE_TABLE"), 0);
        } else {
            QCOMPARE(stored("2026000001", "STATUS"), QString("作废提醒"));
            QCOMPARE(stored("2026000001", "VERIFY_NAME"), QString("王五"));
        }
    }

    // The related room opens the room card on the reminder's room; a project-level
    // reminder (any of its three room ids) has none, an empty list neither.
    void relatedRoom_data() { addBackendRows(); }
    void relatedRoom()
    {
        WindowDb db(currentBackend());
        logInReminderUser(true);
        seedPlaces();
        KindStandIn card(kinds::ShowRoom, [](QWidget *o) -> QWidget * { return new RoomCardStandIn(o); });
        RoomCardStandIn::opened() = 0;
        const QDate today(2027, 1, 31);
        auto form = openList(today);
        selectRange(form.get(), 1);
        click(form.get(), "SpeedButton1");
        QCOMPARE(prompts().texts(), QStringList{"没有事务提醒资料,不能有相关房产资料"});
        prompts().clear();
        addReminder("2027000001", "R2", "001001", QDateTime(today, QTime(8, 0)));
        addReminder("2027000002", "G001", "001", QDateTime(today, QTime(9, 0)));
        addReminder("2027000003", "ROOM_RECORD_ID", "002", QDateTime(today, QTime(10, 0)));
        form->LoadAwakeRange(1);
        QCOMPARE(form->Query->fieldByName("NEW_ROOM_ADD")->valueAt(0).toString(), QString("东区一号楼102"));
        QCOMPARE(form->Query->fieldByName("NEW_ROOM_ADD")->valueAt(1).toString(), QString("东区"));
        QCOMPARE(form->Query->fieldByName("NEW_ROOM_ADD")->valueAt(2).toString(), QString("西区"));
        DialogRunner::push([](QDialog *) { return int(QDialog::Rejected); });
        click(form.get(), "SpeedButton1");
        QCOMPARE(RoomCardStandIn::opened(), 1);
        QCOMPARE(RoomCardStandIn::last().RoomRecordId, QString("R2"));
        QVERIFY(!RoomCardStandIn::last().Rights.Add);
        for (int row : {1, 2}) {
            clickRow(form.get(), "KQNDBGrid1", row);
            click(form.get(), "SpeedButton1");
        }
        QCOMPARE(prompts().texts(), QStringList(2, "没有该事务提醒资料的相关房产资料"));
        QCOMPARE(RoomCardStandIn::opened(), 1);
        screenshot(form.get(), "ClientAwakeForm");
    }

    // The search offers the reminder columns; "all data" clears the condition the
    // start-up set, so the void reminders of the range show again.
    void searchAllData()
    {
        WindowDb db(Backend::SQLite);
        logInReminderUser(true);
        seedPlaces();
        const QDate today(2026, 12, 31);
        addReminder("2026000001", today);
        addReminder("2026000002", today, "作废提醒");
        const ReminderListRequest request{.FindCondition = "STATUS = '有效提醒'", .StartNodeIndex = 1, .StartupMode = true};
        auto form = openList(today, &request);
        QCOMPARE(awakeIds(form->Query), QStringList{"2026000001"});
        QString caption;
        QStringList offered;
        DialogRunner::push([&](QDialog *d) {
            caption = d->windowTitle();
            auto *box = d->findChild<QComboBox *>("ComboBox1");
            for (int i = 0; box && i < box->count(); ++i)
                offered << box->itemText(i);
            click(d, "AllDataButton");
            return d->result();
        });
        click(form.get(), "button_find");
        QCOMPARE(caption, QString("房产事务提醒资料查找窗口"));
        QVERIFY(offered.contains("房产位置") && offered.contains("提醒人员") && offered.contains("状态"));
        QVERIFY(!offered.contains("ROOM_RECORD_ID"));
        QVERIFY(form->FindCondition.isEmpty());
        QCOMPARE(form->currentNode(), 1);
        QCOMPARE(awakeIds(form->Query), (QStringList{"2026000001", "2026000002"}));
    }

    // Printing goes to the print entry form with the list's templates and its 14
    // columns; until that form is there, to the list report of the same columns.
    void printing()
    {
        WindowDb db(Backend::SQLite);
        logInReminderUser(true);
        seedPlaces();
        const QDate today(2026, 12, 31);
        addReminder("2026000001", today);
        auto form = openList(today);
        // First the list report, as where the program has no print entry form.
        WindowRegistry::remove(kinds::PrintEntry);
        QString title;
        QStringList captions, places;
        setListPreviewHook([&](const ListReport &report, const RowSource &data) {
            title = report.Title;
            for (const auto &c : report.Columns)
                captions << c.caption;
            for (int r = 0; r < data.rowCount(); ++r)
                places << data.text(r, data.columnIndex("NEW_ROOM_ADD"));
        });
        click(form.get(), "button_print");
        setListPreviewHook({});
        QCOMPARE(title, QString("房产事务提醒资料"));
        QCOMPARE(captions.size(), 14);
        QCOMPARE(captions.mid(0, 4), (QStringList{"提醒状态", "提醒编号", "提醒日期", "房产位置"}));
        QCOMPARE(places, QStringList{"东区一号楼101"});

        struct PrintStandIn : QDialog, TakesRequest<PrintRequest> {
            using QDialog::QDialog;
            void takeRequest(const PrintRequest &r) override { got() = r; }
            static PrintRequest &got()
            {
                static PrintRequest r;
                return r;
            }
        };
        KindStandIn entry(kinds::PrintEntry, [](QWidget *o) -> QWidget * { return new PrintStandIn(o); });
        DialogRunner::push([](QDialog *) { return int(QDialog::Rejected); });
        click(form.get(), "button_print");
        const PrintRequest &r = PrintStandIn::got();
        QCOMPARE(r.PrintIndex, QString("SellClientRoomFormRadio4"));
        QCOMPARE(r.TemplateTable, QString("SYS_PRINT_ROOM_AWAKE_TABLE"));
        QCOMPARE(r.MasterDataSetPath, QString("M,ClientAwakeForm.Query"));
        QCOMPARE(r.MasterFields.size(), 14);
        QVERIFY(r.ExportEnabled);
        QCOMPARE(r.ExportDataSet.data(), static_cast<Dataset *>(form->Query));
    }

    // The start-up option is the user's own, kept in his awake settings; 确定, Enter and
    // Esc each store it and close the dialog.
    void startupOption_data()
    {
        QTest::addColumn<int>("key"); // 0: a click on 确定
        QTest::newRow("确定") << 0;
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Esc") << int(Qt::Key_Escape);
    }
    void startupOption()
    {
        QFETCH(int, key);
        WindowDb db(Backend::SQLite);
        logInReminderUser(false);
        auto form = openList(QDate(2027, 1, 31));
        bool closed = false;
        DialogRunner::push([&](QDialog *d) {
            auto *option = qobject_cast<TSetAwakeAutoIDForm *>(d);
            if (!option || option->CheckBox1->isChecked())
                return int(QDialog::Rejected);
            showWindow(option);
            screenshot(option, "SetAwakeAutoIDForm");
            option->CheckBox1->setChecked(true);
            if (key == 0)
                QTest::mouseClick(option->Button1, Qt::LeftButton);
            else
                QTest::keyClick(option->CheckBox1, Qt::Key(key));
            closed = !option->isVisible();
            return option->result();
        });
        click(form.get(), "Button_Other");
        QVERIFY(closed);
        QVERIFY(ReadAwakeFlag("U02", "启动事务提醒"));
        QVERIFY(prompts().texts().isEmpty());
    }
};

VELMORA_TEST_MAIN(TestReminderList)
#include "tst_reminderlist.moc"
