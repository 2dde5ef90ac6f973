// 删除F7 of the register on its named controls, on either backend: a region goes
// with its documents, pictures, room models, description and reminders; a room
// with its money, seller, facility, reminder and attachment rows. A failure
// halfway leaves every row in place.
#include "DataWindowFixture.h"
#include "EdificeFormUnit.h"
#include "KQTreeViewUnit.h"

#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidgetItemIterator>

using namespace velmora;
using namespace velmora::test;

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);
const QString kOpen = QStringLiteral("SS2007000001");
// This is the status that the room's delete reports as 完成状态; RoomCompletedMeanwhile writes it into
// the table behind the window's back.
const QString kDone = QStringLiteral("SS2007000003");

// 东区 with 一号楼 and 二号楼; the deletes are made on 二号楼 (002).
void seedRegions()
{
    // An id has three digits for each level and starts with its parent's id: 001001 lies under
    // 001. A top-level region names G001 as its parent.
    registerRows::addRegion("001", "G001", "东区", 1, "楼宇");
    registerRows::addRegion("001001", "001", "一号楼", 1, "楼宇");
    registerRows::addRegion("002", "G001", "二号楼", 2, "楼宇");
}

// Looks through every item of the tree, also those under closed branches, and compares the whole
// text of the first column.
bool nodeShown(TKQTreeView *tree, const QString &name)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == name)
            return true;
    return false;
}

void logInUser(bool verify)
{
    addUser(kDb, "U01", "管理员", "1", true);
    // Verify is the one right that varies; regionRefusals() takes it away to show that a region's
    // delete asks for it. User and grant are stored before the login.
    grant(kDb, "U01", 1, 1, Grant{.add = true, .browse = true, .print = true, .verify = verify});
    logIn(kDb, "U01");
}

void selectNode(TEdificeForm *form, const QString &name)
{
    // The branches are opened first so that a nested node such as 一号楼 can be clicked as well as a
    // top-level one.
    for (QTreeWidgetItemIterator it(form->KQTreeView); *it; ++it)
        (*it)->setExpanded(true);
    clickItem(form, "KQTreeView", name);
}

// The rows that hang on region 002 (and one room model of 001 that must stay).
void seedRegionRows()
{
    addRow("KQ_REGION_MASTER_FILE_TABLE", {{"REGION_RECORD_ID", "002"}, {"FILE_RECORD_ID", "F1"}, {"FILE_TITLE_NAME", "a.doc"}});
    addRow("KQ_REGION_DETAIL_FILE_TABLE", {{"FILE_RECORD_ID", "F1"}});
    addRow("KQ_ROOM_MODEL_TABLE", {{"MODEL_RECORD_ID", "M1"}, {"REGION_RECORD_ID", "002"}, {"ROOM_MODEL", "A"}});
    // M2 belongs to the other project and serves as the control row: regionCascade() checks that
    // it outlives the delete of 002.
    addRow("KQ_ROOM_MODEL_TABLE", {{"MODEL_RECORD_ID", "M2"}, {"REGION_RECORD_ID", "001"}, {"ROOM_MODEL", "B"}});
    addRow("KQ_REGION_TEXT_TABLE", {{"REGION_RECORD_ID", "002"}});
    // The empty room id marks a reminder of the region itself, not of one of its rooms.
    addRow("KQ_ROOM_AWAKE_TABLE",
           {{"AWAKE_ID", "W1"}, {"ROOM_RECORD_ID", ""}, {"REGION_RECORD_ID", "002"}, {"ROOT_REGION_RECORD_ID", "002"}});
}

QList<int> regionRowCounts()
{
    // Each seeded table gives one count, in a fixed order that the expected list of
    // regionCascade() follows; before the delete all six are 1. The picture table is left out, so
    // the counts can still be taken after the test has dropped it.
    return {countRows(kDb, "SELECT COUNT(*) FROM KQ_REGION_TABLE WHERE REGION_RECORD_ID = '002'"),
            countRows(kDb, "SELECT COUNT(*) FROM KQ_REGION_MASTER_FILE_TABLE"),
            countRows(kDb, "SELECT COUNT(*) FROM KQ_REGION_DETAIL_FILE_TABLE"),
            countRows(kDb, "SELECT COUNT(*) FROM KQ_ROOM_MODEL_TABLE WHERE REGION_RECORD_ID = '002'"),
            countRows(kDb, "SELECT COUNT(*) FROM KQ_REGION_TEXT_TABLE"),
            countRows(kDb, "SELECT COUNT(*) FROM KQ_ROOM_AWAKE_TABLE")};
}

// Room R1 of 二号楼 with a facility, a reminder and a picture.
void seedRoomRows()
{
    registerRows::addBareRoom("R1", "002", "R1", {{"ROOM_STATUS_ID", kOpen}});
    addRow("KQ_REAL_PERTAIN_FACILITY_TABLE", {{"ROOM_RECORD_ID", "R1"}, {"PERTAIN_FACILITY_NAME", "车位"}});
    addRow("KQ_ROOM_AWAKE_TABLE",
           {{"AWAKE_ID", "W1"}, {"ROOM_RECORD_ID", "R1"}, {"REGION_RECORD_ID", "002"}, {"ROOT_REGION_RECORD_ID", "002"}});
    addRow("KQ_ROOM_MASTER_PICTURE_TABLE", {{"ROOM_RECORD_ID", "R1"}, {"PICTURE_RECORD_ID", "P1"}, {"PICTURE_TITLE_NAME", "a.jpg"}});
}

// Each value names the one change made in the database between choosing the room and deleting it;
// RoomClean makes none. The test data carries it as an int, and roomDelete() casts it back for its
// switch.
enum RoomCase { RoomClean, RoomReminderFails, RoomPictureFails, RoomHasReceipt, RoomHasAgencyFee, RoomCompletedMeanwhile };

} // namespace

class TestDeleteRegionRoom : public QObject {
    Q_OBJECT
private slots:
    void init() { startWindowTest(); }
    // Answers queued but not used would otherwise meet the first dialog of the next test row.
    void cleanup() { DialogRunner::clear(); }

    // The checks before a region's delete, each with its message and nothing deleted.
    void regionRefusals_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("verify");
        QTest::addColumn<QString>("message");
        QTest::newRow("the root") << "全部房产项目" << "" << true << "必须选择一个房产项目或楼宇资料节点";
        QTest::newRow("a child not in the tree yet") << "二号楼" << "child" << true << "请先删除该房产的下级房产";
        QTest::newRow("a child in the tree") << "东区" << "" << true << "请先删除该房产的下级房产";
        QTest::newRow("a room") << "二号楼" << "room" << true << "请先删除该房产下的房屋资料";
        // The region has no rooms in this row and is refused all the same: the missing right alone
        // stops the delete.
        QTest::newRow("no verify right") << "二号楼" << "" << false << "您没有审核权限.不可以删除有房屋资料的房产项目";
    }
    void regionRefusals()
    {
        QFETCH(QString, node);
        QFETCH(QString, setup);
        QFETCH(bool, verify);
        QFETCH(QString, message);
        WindowDb db(Backend::SQLite);
        logInUser(verify);
        seedRegions();
        TEdificeForm form;
        showWindow(&form);
        // The first value is just a marker for the root; its real caption is read from the tree,
        // so the test does not depend on it.
        selectNode(&form, node == "全部房产项目" ? form.KQTreeView->rootNode()->text(0) : node);
        // The child or room is added after the tree was loaded and the node chosen. The window has
        // not seen it, so a refusal shows that the check asks the database.
        if (setup == "child")
            registerRows::addRegion("002001", "002", "二号楼一单元", 1, "楼宇");
        else if (setup == "room")
            registerRows::addBareRoom("R1", "002", "R1", {{"ROOM_STATUS_ID", kOpen}});
        prompts().clear();
        click(&form, "button_delete");
        QCOMPARE(prompts().texts(), QStringList{message});
        // Three regions are seeded and the "child" setup adds a fourth; a refusal must leave them
        // all.
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_REGION_TABLE"), setup == "child" ? 4 : 3);
    }

    // The whole cascade in one transaction: with a table gone halfway nothing is
    // deleted and the step's message is shown; else every row of the region goes
    // and its node leaves the tree.
    void regionCascade_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<bool>("fail");
        addBackendTable([&](const BackendRow &row) {
            row("all rows go") << false;
            row("failure halfway") << true;
        });
    }
    void regionCascade()
    {
        QFETCH(bool, fail);
        WindowDb db(currentBackend());
        logInUser(true);
        seedRegions();
        seedRegionRows();
        const QList<int> before = regionRowCounts();
        TEdificeForm form;
        showWindow(&form);
        selectNode(&form, "二号楼");
        // Without this table the picture step of the cascade fails, after other deletes have
        // already run in the same transaction. The equal counts below then prove that those were
        // undone.
        if (fail)
            runSql(kDb, "DROP TABLE KQ_REGION_MASTER_PICTURE_TABLE");
        prompts().clear();
        // The click does not return until the question is closed, so the answer has to be queued
        // before it.
        answerNext(true);
        click(&form, "button_delete");
        QCOMPARE(prompts().texts().first(), QString("该房产删除时,该房产的房屋和房型及收款等资料同时被删除,是否删除该房产 ?"));
        if (fail) {
            QCOMPARE(prompts().texts().last(), QString("该房产的图片资料删除过程发生错误"));
            QCOMPARE(regionRowCounts(), before);
            QVERIFY(nodeShown(form.KQTreeView, "二号楼"));
        } else {
            // The description row stays.
            QCOMPARE(regionRowCounts(), (QList<int>{0, 0, 0, 0, 1, 0}));
            QVERIFY(!nodeShown(form.KQTreeView, "二号楼"));
            QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_ROOM_MODEL_TABLE WHERE REGION_RECORD_ID = '001'"), 1);
        }
    }

    // A room's delete: refusals delete nothing; a failed dependent delete undoes
    // the rows gone before it; a failed picture delete is shown and the room goes.
    void roomDelete_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<int>("kase");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("gone");
        addBackendTable([&](const BackendRow &row) {
            row("clean") << int(RoomClean) << QString() << true;
            row("reminder delete fails") << int(RoomReminderFails)
                                         << "该房屋的事物提醒资料删除过程发生错误" << false;
            // This is the one failure after which the room still goes: the message is shown and
            // gone is true. A failed reminder delete, by contrast, keeps the room and its facility
            // row.
            row("picture delete fails") << int(RoomPictureFails)
                                        << "该房产的房屋图片资料删除过程发生错误" << true;
            row("a receipt") << int(RoomHasReceipt) << "有该房屋的销售收款资料，不能删除该房产"
                             << false;
            row("an agency fee") << int(RoomHasAgencyFee)
                                 << "有该房屋的代办费用收取资料，不能删除该房产" << false;
            row("completed meanwhile")
                << int(RoomCompletedMeanwhile)
                << "该房产的状态类别已经被其他用户修改成 完成状态，不能删除该房产" << false;
        });
    }
    void roomDelete()
    {
        QFETCH(int, kase);
        QFETCH(QString, message);
        QFETCH(bool, gone);
        WindowDb db(currentBackend());
        logInUser(true);
        seedRegions();
        seedRoomRows();
        TEdificeForm form;
        showWindow(&form);
        selectNode(&form, "二号楼");
        click(&form, "RadioButton2");
        clickRow(&form, "DBGrid1", 0);
        // The changes come after the window has loaded the room, as if another user had made them.
        // The delete therefore has to look in the database again and cannot rely on the row in its
        // grid.
        switch (RoomCase(kase)) {
        case RoomReminderFails: runSql(kDb, "DROP TABLE KQ_ROOM_AWAKE_TABLE"); break;
        case RoomPictureFails: runSql(kDb, "DROP TABLE KQ_ROOM_DETAIL_PICTURE_TABLE"); break;
        case RoomHasReceipt:
            registerRows::addReceipt("Y1", "R1", "房款");
            break;
        case RoomHasAgencyFee:
            addRow("KQ_ROOM_COMMISSION_PAY_MONEY_TABLE", {{"ROOM_RECORD_ID", "R1"}, {"PAY_RECORD_ID", "Y1"}});
            break;
        case RoomCompletedMeanwhile: runSql(kDb, "UPDATE KQ_ROOM_TABLE SET ROOM_STATUS_ID = ?", {kDone}); break;
        case RoomClean: break;
        }
        prompts().clear();
        answerNext(true);
        click(&form, "button_delete");
        QStringList shown = prompts().texts();
        // The confirming question is taken out whether or not it was reached, so that what remains
        // is the refusal or error alone, or nothing for a clean delete.
        shown.removeAll("请确认是否删除 ?");
        QCOMPARE(shown, message.isEmpty() ? QStringList() : QStringList{message});
        // Each counted table was given exactly one row, so 0 means deleted and 1 means kept or
        // restored.
        const int left = gone ? 0 : 1;
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_ROOM_TABLE"), left);
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_REAL_PERTAIN_FACILITY_TABLE"), left);
        // In that case the reminder table itself has been dropped and cannot be counted.
        if (kase != RoomReminderFails)
            QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_ROOM_AWAKE_TABLE"), left);
    }
};

VELMORA_TEST_MAIN(TestDeleteRegionRoom)
#include "tst_deleteregionroom.moc"
