// Deleting one project's data or all data: what goes, what stays, and that a failure
// part way leaves every row in place.
#include "DeleteDataFormUnit.h"
#include "SelectRegionNameRootFormUnit.h"
#include "KQTreeViewUnit.h"

#include <QPushButton>
#include "KQGlobalUnit.h"
#include "DataWindowFixture.h"
#include "TestSupport.h"

#include <QButtonGroup>
#include <QGroupBox>

using namespace velmora;
using namespace velmora::test;

namespace {
const QString kDb = QString::fromLatin1(kMainDatabaseName);

// Two projects, 001 and 002, each with a building, a room, a receipt and a room picture.
void addProjects()
{
    // Both projects get the same shape with ids built from p: for 001 that is region 001 under the
    // root, region 001001 below it, room R001, receipt P001 and picture F001. A test can therefore
    // pick out one project's rows by literal ids.
    for (const QString &p : {QStringLiteral("001"), QStringLiteral("002")}) {
        addRow("KQ_REGION_TABLE", {{"REGION_RECORD_ID", p}, {"PRIOR_ID", kRootRegionID}});
        addRow("KQ_REGION_TABLE", {{"REGION_RECORD_ID", p + "001"}, {"PRIOR_ID", p}});
        registerRows::addBareRoom("R" + p, p + "001", {});
        registerRows::addReceipt("P" + p, "R" + p, "收款");
        addRow("KQ_ROOM_MASTER_PICTURE_TABLE",
               {{"ROOM_RECORD_ID", "R" + p}, {"PICTURE_RECORD_ID", "F" + p}, {"PICTURE_TITLE_NAME", "外观"}});
        // The detail row carries the picture id but no room id, so a project's details can be
        // reached only through the master rows. A delete that drops the master rows first would
        // lose the link.
        addRow("KQ_ROOM_DETAIL_PICTURE_TABLE", {{"PICTURE_RECORD_ID", "F" + p}});
    }
}

// The ids of the menu entry are looked up by name, so the right row follows whatever numbers the
// schema gave them. Call this before building the form, which decides from the current user
// whether the options are enabled.
void grantAdd(const QString &userId)
{
    addUser(kDb, userId, userId, "x", false);
    const QString compose =
        GetSQLValueStr(kDb, "SELECT COMPOSE_ID FROM SYS_COMPOSE_TABLE WHERE COMPOSE_NAME = ?", {QStringLiteral("系统管理")});
    const QString program = GetSQLValueStr(kDb, "SELECT PROGRAM_ID FROM SYS_PROGRAM_TABLE WHERE PROGRAM_NAME = ?",
                                           {QStringLiteral("过时数据删除")});
    addRow("SYS_RIGHT_TABLE",
           {{"USE_ID", userId}, {"COMPOSE_ID", compose.toInt()}, {"PROGRAM_ID", program.toInt()}, {"ADD_RIGHT", "是"}});
    G().CurrentUserID = userId;
}

// The condition is pasted into the SQL as it stands, so pass literal conditions. With none given
// the whole table is counted.
int rows(const QString &table, const QString &where = QString())
{
    return countRows(kDb, "SELECT COUNT(*) FROM " + table + (where.isEmpty() ? QString() : " WHERE " + where));
}

// Rows of every touched table, to compare before and after.
QList<int> snapshot()
{
    // After addProjects() the counts are 4, 2, 2, 2, 2: each project has two regions and one row
    // in each of the other tables.
    QList<int> r;
    for (const char *t : {"KQ_REGION_TABLE", "KQ_ROOM_TABLE", "KQ_ROOM_PAY_MONEY_TABLE",
                          "KQ_ROOM_MASTER_PICTURE_TABLE", "KQ_ROOM_DETAIL_PICTURE_TABLE"})
        r << rows(QLatin1String(t));
    return r;
}
} // namespace

class TestDeleteData : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init() before each data row, so every backend starts from a fresh window test.
    void init() { startWindowTest(); }

    void noOptionOrNoRight_data() { addBackendRows(); }
    void noOptionOrNoRight()
    {
        // Declared before the form, so the form is destroyed first, while its database still
        // exists.
        ScratchDb db(currentBackend());
        createSchema(kDb);
        addProjects();
        addUser(kDb, "U1", "U1", "x", false);
        G().CurrentUserID = "U1";
        TDeleteDataForm form;
        QVERIFY(!form.RadioGroup1->isEnabled()); // no add right
        // With the group disabled no option is chosen. The handler is then called directly, which
        // shows that it makes its own check and does not rely on the disabled controls.
        QCOMPARE(form.ItemIndex(), -1);
        form.Button_okClick();
        QCOMPARE(prompts().last(), kMsgChooseDeleteOption);
        QCOMPARE(rows("KQ_ROOM_TABLE"), 2);
    }

    void oneProject_data() { addBackendRows(); }
    void oneProject()
    {
        ScratchDb db(currentBackend());
        createSchema(kDb);
        addProjects();
        grantAdd("A1");
        TDeleteDataForm form;
        QVERIFY(form.RadioGroup1->isEnabled());
        form.setItemIndex(0);

        // The window's own picker is kept aside, because the next step replaces it and the later
        // one needs it back.
        const auto ownPicker = form.PickProject;
        QVERIFY(ownPicker);
        // Cancelling the picker deletes nothing.
        form.PickProject = [](QString &) { return false; };
        form.Button_okClick();
        QCOMPARE(rows("KQ_ROOM_TABLE"), 2);
        // A cancelled pick ends the handler without a question or a result message.
        QVERIFY(prompts().entries().isEmpty());

        // The window's own project picker: the project 001 chosen in its tree.
        form.PickProject = ownPicker;
        // This script runs when the picker dialog opens. The cast is unchecked, so the project
        // picker has to be the next dialog shown. The result it returns is the one set by the OK
        // click.
        DialogRunner::push([](QDialog *d) {
            auto *f = static_cast<TSelectRegionNameRootForm *>(d);
            for (int i = 0; i < f->TreeView1->topLevelItemCount(); ++i)
                if (f->TreeView1->GetNodeID(f->TreeView1->topLevelItem(i)) == "001")
                    f->TreeView1->setCurrentItem(f->TreeView1->topLevelItem(i));
            f->show();
            f->button_Ok->click();
            return f->result();
        });
        form.Button_okClick();
        QCOMPARE(prompts().last(), kMsgDataDeleted);
        for (const char *t : {"KQ_ROOM_TABLE", "KQ_ROOM_PAY_MONEY_TABLE", "KQ_ROOM_MASTER_PICTURE_TABLE"})
            QCOMPARE(rows(QLatin1String(t), "ROOM_RECORD_ID = 'R001'"), 0);
        // Details are checked by picture id, since these rows name no room.
        QCOMPARE(rows("KQ_ROOM_DETAIL_PICTURE_TABLE", "PICTURE_RECORD_ID = 'F001'"), 0);
        // The other project keeps everything; the project's own regions stay in the tree.
        for (const char *t : {"KQ_ROOM_TABLE", "KQ_ROOM_PAY_MONEY_TABLE", "KQ_ROOM_MASTER_PICTURE_TABLE"})
            QCOMPARE(rows(QLatin1String(t), "ROOM_RECORD_ID = 'R002'"), 1);
        QCOMPARE(rows("KQ_ROOM_DETAIL_PICTURE_TABLE", "PICTURE_RECORD_ID = 'F002'"), 1);
        // Two regions for each of two projects: deleting one project's data removes no region row.
        QCOMPARE(rows("KQ_REGION_TABLE"), 4);
    }

    void allData_data() { addBackendRows(); }
    void allData()
    {
        ScratchDb db(currentBackend());
        createSchema(kDb);
        addProjects();
        grantAdd("A1");
        // Counted after grantAdd(), so the user it added is included and has to survive the
        // deletion.
        const int users = rows("SYS_USER_TABLE");
        TDeleteDataForm form;
        form.setItemIndex(1);

        prompts().answer(false); // No changes nothing
        form.Button_okClick();
        QCOMPARE(snapshot(), QList<int>({4, 2, 2, 2, 2}));
        QVERIFY(!prompts().contains(kMsgDataDeleted));

        // The same form is used again with option 1 still set, so the answer to the question is
        // the only thing that differs from the first click.
        prompts().answer(true);
        form.Button_okClick();
        QCOMPARE(prompts().last(), kMsgDataDeleted);
        // Unlike the deletion of one project, this one empties the region table too.
        QCOMPARE(snapshot(), QList<int>({0, 0, 0, 0, 0}));
        QCOMPARE(rows("SYS_USER_TABLE"), users);
    }

    // A statement failing part way undoes the ones before it and is not reported as success.
    void failureKeepsEverything_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<int>("option");
        // Each backend is paired with both options, so the rollback is tried for the deletion of
        // one project and of all data on each of them.
        addBackendTable([](const BackendRow &row) {
            row("one project") << 0;
            row("all data") << 1;
        });
    }
    void failureKeepsEverything()
    {
        QFETCH(int, option);
        ScratchDb db(currentBackend());
        createSchema(kDb);
        addProjects();
        grantAdd("A1");
        // snapshot() does not read this table, so the counts can still be taken after the drop.
        runSql(kDb, "DROP TABLE KQ_ROOM_SELL_EMPLOYEE_NAME_TABLE"); // the last statement fails
        const QList<int> before = snapshot();
        TDeleteDataForm form;
        form.setItemIndex(option);
        // Hands project 001 to option 0 without opening a dialog. The id goes out through the
        // reference, and true means a project was chosen.
        form.PickProject = [](QString &id) {
            id = "001";
            return true;
        };
        // A yes is needed to get past the question to the failing statement.
        prompts().answer(true);
        form.Button_okClick();
        QCOMPARE(prompts().last(), kMsgDataDeleteFailed);
        // These are row counts, so the check shows that no row is missing or added and says
        // nothing about changed values.
        QCOMPARE(snapshot(), before);
    }
};

VELMORA_TEST_MAIN(TestDeleteData)
#include "tst_deletedata.moc"
