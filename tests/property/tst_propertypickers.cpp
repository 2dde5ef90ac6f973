// The region, copy-region, department, employee and room pickers, driven on
// their named controls, on either backend.
#include "DataWindowFixture.h"
#include "KQButtonUnit.h"
#include "KQQueryUnit.h"
#include "KQStrGrid.h"
#include "KQTreeViewUnit.h"
#include "SelectCopyRegionFormUnit.h"
#include "SelectDeptFormUnit.h"
#include "SelectEmployeeFormUnit.h"
#include "SelectRegionFormUnit.h"
#include "SelectRegionRoomFormUnit.h"

#include <QPushButton>
#include <QSqlQuery>

using namespace velmora;
using namespace velmora::test;

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);

// The id is built by hand as the parent's id plus three digits, e.g. 001001 below 001, while
// projects hang from the root G001. Nothing here checks that prior names a row already added.
void addRegion(const QString &id, const QString &prior, const QString &name, int order)
{
    addRow(kDb, "KQ_REGION_TABLE", {{"REGION_RECORD_ID", id}, {"PRIOR_ID", prior}, {"REGION_NAME", name}, {"ORDER_ID", order}});
}

using registerRows::addRoom;

// Departments follow the same scheme as regions: three more digits per level, with the top
// departments below G001. A picker has to be given that root id to find them.
void addDept(const QString &id, const QString &prior, const QString &name, int order)
{
    addRow(kDb, "SYS_COMPANY_TABLE", {{"COMPANY_ID", id}, {"PRIOR_ID", prior}, {"COMPANY_NAME", name}, {"ORDER_ID", order}});
}

// The record key is the employee id with an E in front, so 003 is stored as E003 and the two
// columns never hold the same text.
void addEmployee(const QString &dept, const QString &id, const QString &name)
{
    addRow(kDb, "KQ_EMPLOYEE_TABLE",
           {{"COMPANY_ID", dept}, {"EMPLOYEE_RECORD_ID", QStringLiteral("E") + id}, {"EMPLOYEE_ID", id}, {"EMPLOYEE_NAME", name}});
}

// Projects 东区 (granted to U01), 西区, 北区 (granted); 东区 holds a building, a
// unit, a floor and a part of the floor.
void seedRegions()
{
    // Tree levels follow from the id length: the root G001 is level 0, 001 is level 1, 001001
    // level 2, and the fifteen digits of 东段 make level 5. The copy picker rows count on these
    // depths.
    addRegion("001", "G001", "东区", 1);
    addRegion("002", "G001", "西区", 2);
    addRegion("003", "G001", "北区", 3);
    addRegion("001001", "001", "一号楼", 1);
    addRegion("001001001", "001001", "一单元", 1);
    addRegion("001001001001", "001001001", "一层", 1);
    addRegion("001001001001001", "001001001001", "东段", 1);
    // The grant leaves out 西区, the middle project, so a filtered list reads 东区, 北区 and cannot be
    // mistaken for a list merely cut short. U01 has to match the CurrentUserID set in init().
    for (const char *project : {"001", "003"})
        addRow(kDb, "SYS_USER_REGION_RIGHT_TABLE", {{"USE_ID", "U01"}, {"REGION_RECORD_ID", project}});
}

// Returns the names directly below the root, in tree order, and an empty list when the tree has no
// root yet. It serves the department trees as well as the region trees.
QStringList projects(TKQTreeView *tree)
{
    QStringList out;
    QTreeWidgetItem *root = tree->rootNode();
    for (int i = 0; root && i < root->childCount(); ++i)
        out << tree->GetNodeName(root->child(i));
    return out;
}

// Walks the tree depth first and returns the first node with that name, or nullptr. With duplicate
// names the earlier node wins, so callers look up names that occur once in their data.
QTreeWidgetItem *findNode(TKQTreeView *tree, const QString &name)
{
    QTreeWidgetItemIterator it(tree);
    for (; *it; ++it)
        if (tree->GetNodeName(*it) == name)
            return *it;
    return nullptr;
}

// Clicks the node with that text in the window's tree (its branches opened).
void clickNode(QWidget *window, const QString &text) { clickItem(window, "TreeView1", text); }

// Collects one field over the whole result set. It moves the query's cursor, so a picker's
// selected row does not survive the call; a query that is not open gives an empty list.
QStringList column(SqlQuery *q, const QString &field)
{
    QStringList out;
    if (!q->active())
        return out;
    for (q->first(); !q->eof(); q->next())
        out << q->fieldByName(field)->asString();
    // Puts the query back on its first row rather than past the end, which is not necessarily the
    // row it stood on before.
    q->first();
    return out;
}

} // namespace

// Two ways of driving a picker are used. Where the test owns the window, it shows the form and
// presses its controls; where a function opens the dialog itself, a handler is queued in
// DialogRunner beforehand and plays the user. Messages the windows raise are read back through
// prompts(), and each test creates its own WindowDb before seeding rows.
class TestPropertyPickers : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and again before each of its data rows, so
    // global settings needed by a single test are set in that test, not here.
    void init()
    {
        startWindowTest();
        G().CurrentUserID = QStringLiteral("U01");
    }

    // The projects offered under each rights setting; the root is refused, a
    // project is returned.
    void regionPicker_data()
    {
        // The backend column has to be declared first: the rows below stream only the four values
        // after it, and addBackendTable supplies the backend itself.
        QTest::addColumn<int>("backend");
        QTest::addColumn<bool>("rights");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QStringList>("expected");
        const QStringList all{"东区", "西区", "北区"};
        addBackendTable([&](const BackendRow &row) {
            row("rights off") << false << false << false << all;
            row("rights on, administrator") << true << true << false << all;
            // Only this combination filters the projects: rights switched on, an ordinary user,
            // and AllProjects left off. Changing any one of the three, as the other rows do,
            // brings back the full list.
            row("rights on, user") << true << false << false << QStringList{"东区", "北区"};
            row("rights on, user, all projects") << true << false << true << all;
        });
    }
    void regionPicker()
    {
        QFETCH(bool, rights);
        QFETCH(bool, admin);
        QFETCH(bool, all);
        QFETCH(QStringList, expected);
        WindowDb db(currentBackend());
        seedRegions();
        // The rights flags and AllProjects are set before the window is shown, because the
        // expected project list is read straight after showing.
        G().RegionRightsEnabled = rights;
        G().IsSystemUser = admin;
        TSelectRegionForm form;
        form.AllProjects = all;
        QCOMPARE(form.windowTitle(), QString("房产项目选择窗口"));
        showWindow(&form);
        QCOMPARE(projects(form.TreeView1), expected);
        // The root is already selected before any click, so the first press of OK tests the
        // refusal of the root and not of an empty selection.
        QCOMPARE(form.SelectedID, QString("G001"));
        QCOMPARE(form.SelectedName, QString("房产项目"));

        click(&form, "button_Ok");
        QCOMPARE(prompts().texts(), QStringList{"必须选择一个房产项目节点"});
        QVERIFY(form.isVisible());
        // Both expected lists end in 北区, so the node clicked exists under each rights setting and
        // the id returned is 003. The window refused the root just before and must still accept
        // this choice.
        clickNode(&form, expected.last());
        press(&form, Qt::Key_Escape); // Esc presses OK
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(form.SelectedName, expected.last());
        QCOMPARE(form.SelectedID, QString(expected.last() == "北区" ? "003" : "002"));
    }

    // Depth: projects to floors carry their count; a floor's parts are leaves.
    void regionDepth()
    {
        WindowDb db(Backend::SQLite);
        seedRegions();
        TSelectRegionForm form;
        showWindow(&form);
        clickNode(&form, "东段");
        QTreeWidgetItem *part = findNode(form.TreeView1, "东段");
        QVERIFY(part);
        // The root counts as level 0, so project, building, unit, floor and part are levels 1 to
        // 5. The part is a leaf, yet it can be returned like the nodes above it.
        QCOMPARE(TKQTreeView::nodeLevel(part), 5);
        QCOMPARE(part->childCount(), 0);
        click(&form, "button_Ok");
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(form.SelectedID, QString("001001001001001"));
    }

    // The copy picker asks for a node deeper than the region copied.
    void copyRegion_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("message");
        addBackendTable([&](const BackendRow &row) {
            // A node is accepted when its level is greater than the source level. 一号楼 is level 2,
            // not above 2, and is refused; 一单元 is level 3 and passes. The message names the levels
            // still open, so it changes with the source, while the root gets the general message.
            // An empty message stands for acceptance.
            row("building of a building") << 2 << "一号楼" << "必须选择一个三级或四级房产项目节点";
            row("unit of a building") << 2 << "一单元" << "";
            row("project of a project") << 1 << "东区" << "必须选择一个二级或三级或四级房产项目节点";
            row("unit of a unit") << 3 << "一单元" << "必须选择一个四级房产项目节点";
            row("floor of a unit") << 3 << "一层" << "";
            row("the root") << 2 << "房产项目" << "必须选择一个房产项目节点";
        });
    }
    void copyRegion()
    {
        QFETCH(int, source);
        QFETCH(QString, node);
        QFETCH(QString, message);
        WindowDb db(currentBackend());
        seedRegions();
        G().IsSystemUser = true;
        TSelectCopyRegionForm form;
        form.SourceLevel = source;
        QCOMPARE(form.windowTitle(), QString("房产复制选择窗口"));
        showWindow(&form);
        clickNode(&form, node);
        click(&form, "button_Ok");
        if (message.isEmpty()) {
            QVERIFY2(prompts().texts().isEmpty(), qPrintable(prompts().texts().join('|')));
            QCOMPARE(form.result(), int(QDialog::Accepted));
            // The expected level is taken from the tree instead of a literal, so it follows the
            // node in the data row: 3 for 一单元, 4 for 一层.
            QCOMPARE(form.ChosenLevel, TKQTreeView::nodeLevel(findNode(form.TreeView1, node)));
        } else {
            QCOMPARE(prompts().texts(), QStringList{message});
            QVERIFY(form.isVisible());
        }
    }

    // The copy picker restricts an ordinary user whether project rights are on or not.
    void copyRegionRestricted()
    {
        WindowDb db(Backend::SQLite);
        seedRegions();
        // With rights off the plain region picker lists all three projects; here the same setting
        // must still give only the two granted to U01.
        G().RegionRightsEnabled = false;
        TSelectCopyRegionForm form;
        showWindow(&form);
        QCOMPARE(projects(form.TreeView1), (QStringList{"东区", "北区"}));
        form.hide();
        // The changed flag is picked up when the window is shown again, hence the hide before it
        // and the second show after it.
        form.AllProjects = true;
        showWindow(&form);
        QCOMPARE(projects(form.TreeView1), (QStringList{"东区", "西区", "北区"}));
    }

    // The department picker: the tree below its root, rebuilt only for another root.
    void deptPicker_data() { addBackendRows(); }
    void deptPicker()
    {
        WindowDb db(currentBackend());
        addDept("001", "G001", "销售部", 1);
        addDept("001001", "001", "一组", 1);
        addDept("002", "G001", "财务部", 2);
        TSelectDeptForm form;
        // The root is given by the caller and must equal the PRIOR_ID of the top departments, or
        // they would not appear below it.
        form.RootDeptID = "G001";
        form.RootDeptName = "本公司";
        QCOMPARE(form.windowTitle(), QString("部门选择窗口"));
        showWindow(&form);
        QCOMPARE(projects(form.TreeView1), (QStringList{"销售部", "财务部"}));
        // The item pointer is kept to compare after the second show: the same pointer means the
        // tree was left alone, where comparing names alone could not tell a rebuilt tree from a
        // kept one.
        QTreeWidgetItem *root = form.TreeView1->rootNode();
        // The root itself may be chosen.
        click(&form, "button_Ok");
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(form.SelectedID, QString("G001"));
        QCOMPARE(form.SelectedName, QString("本公司"));

        showWindow(&form);
        QCOMPARE(form.TreeView1->rootNode(), root); // the same root: kept as it was
        clickNode(&form, "一组");
        click(&form, "button_Ok");
        QCOMPARE(form.SelectedID, QString("001001"));

        // A different root id makes the next show rebuild the tree. Below 001 only 一组 remains,
        // since 财务部 belongs to G001.
        form.RootDeptID = "001";
        form.RootDeptName = "销售部";
        showWindow(&form);
        QCOMPARE(form.TreeView1->GetNodeID(form.TreeView1->rootNode()), QString("001"));
        QCOMPARE(projects(form.TreeView1), QStringList{"一组"});
        QVERIFY(prompts().texts().isEmpty());
    }

    // The employee picker lists the selected department with those below it; the
    // root lists everyone; the name comes back to the opener.
    void employeePicker_data() { addBackendRows(); }
    void employeePicker()
    {
        WindowDb db(currentBackend());
        // The caption of the root node comes from this setting, so it is filled in before the
        // picker is shown.
        G().CompanyName = "维尔莫拉公司";
        addDept("001", "G001", "销售部", 1);
        addDept("001001", "001", "一组", 1);
        addDept("002", "G001", "财务部", 2);
        // The rows go in as 003, 001, 002 and in department order, so the expected 张三, 李四, 王五 can
        // only come from sorting the list, not from the order of insertion.
        addEmployee("001", "003", "王五");
        addEmployee("001001", "001", "张三");
        addEmployee("002", "002", "李四");
        TSelectEmployeeForm form;
        QCOMPARE(form.windowTitle(), QString("人员选择窗口"));
        showWindow(&form);
        QCOMPARE(form.TreeView1->GetNodeName(form.TreeView1->rootNode()), QString("维尔莫拉公司"));
        QCOMPARE(column(form.Query_Select, "EMPLOYEE_NAME"), (QStringList{"张三", "李四", "王五"}));
        // 销售部 is 001 and takes in 001001 below it: 王五 is its own, 张三 comes from 一组, and 李四 in 002
        // drops out.
        clickNode(&form, "销售部");
        QCOMPARE(column(form.Query_Select, "EMPLOYEE_NAME"), (QStringList{"张三", "王五"}));
        clickNode(&form, "一组");
        QCOMPARE(column(form.Query_Select, "EMPLOYEE_NAME"), QStringList{"张三"});
        // Leaves the form on a department whose only employee is 李四, so the 张三 returned below must
        // come from the click made inside the dialog.
        clickNode(&form, "财务部");
        form.hide();

        // The handler is queued before the call because SelectEmployeeName opens the dialog itself
        // and returns only once it has closed.
        DialogRunner::push([](QDialog *d) {
            showWindow(d);
            clickNode(d, "一组");
            press(d, Qt::Key_Return); // Enter presses 确认[F3]
            return d->result();
        });
        QString a = "old", b = "old";
        // Both strings are passed to be overwritten and receive the same name; their starting
        // value "old" shows that each was really written.
        QCOMPARE(SelectEmployeeName(&form, a, b), 0);
        QCOMPARE(a, QString("张三"));
        QCOMPARE(b, QString("张三"));

        // Esc closes; the names stay.
        DialogRunner::push([](QDialog *d) {
            showWindow(d);
            press(d, Qt::Key_Escape);
            return d->result();
        });
        QString c = "keep", e = "keep";
        SelectEmployeeName(&form, c, e);
        QCOMPARE(c, QString("keep"));
        QCOMPARE(e, QString("keep"));
    }

    // An empty list is refused; department mode returns the department instead.
    void employeeRefusalAndDepartmentMode()
    {
        WindowDb db(Backend::SQLite);
        addDept("001", "G001", "销售部", 1);
        TSelectEmployeeForm form;
        showWindow(&form);
        clickNode(&form, "销售部");
        click(&form, "button_Ok");
        QCOMPARE(prompts().texts(), QStringList{"必须选择一个人员记录"});
        QVERIFY(form.isVisible());
        // Messages pile up until cleared; without this the check after the second OK would still
        // see the first refusal.
        prompts().clear();
        // The mode is switched while the window is open, and the same button on the same empty
        // list now succeeds, returning the selected department's id and name.
        form.DepartmentMode = true;
        click(&form, "button_Ok");
        QVERIFY(prompts().texts().isEmpty());
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(form.SelectedID, QString("001"));
        QCOMPARE(form.SelectedName, QString("销售部"));
    }

    // The room picker: one block per region, rooms in their status colours, a
    // room or a header picked through the floating button.
    void roomPicker_data() { addBackendRows(); }
    void roomPicker()
    {
        WindowDb db(currentBackend());
        seedRegions();
        addRegion("001002", "001", "二号楼", 2);
        addRegion("001002001", "001002", "一层", 1);
        addRegion("001002002", "001002", "二层", 2);
        addRegion("001002003", "001002", "三层", 3);
        // R1 hangs on the building itself and not on a floor, which gives the building a block of
        // its own. 二层 gets no room at all, to show what an empty region does to the grid.
        addRoom("R1", "001002", "门面", "SS2007000003");
        addRoom("R2", "001002001", "101", "SS2007000001", {{"CLIENT_NAME", "张三"}});
        addRoom("R3", "001002001", "102", "SS2007000002");
        addRoom("R4", "001002003", "301", "SS2007000001");
        G().IsSystemUser = true;
        TSelectRegionRoomForm form;
        form.AllowRegionPick = true;
        QCOMPARE(form.windowTitle(), QString("房产地址选择窗口"));
        showWindow(&form);
        TKQStrGrid *grid = control<TKQStrGrid>(&form, "KQStrGrid1");
        // Showing the window leaves the root selected, and the root fills no cells even for an
        // administrator who may see all projects.
        QCOMPARE(grid->cellText(0, 0), QString()); // the root: no cells

        clickNode(&form, "二号楼");
        // Its own room first, then each floor; the empty second floor leaves a row.
        QCOMPARE(grid->cellText(0, 0), QString("二号楼"));
        QCOMPARE(grid->cellText(0, 1), QString("门面"));
        QCOMPARE(grid->cellText(1, 0), QString("一层"));
        QCOMPARE(grid->cellText(1, 1), QString("101"));
        QCOMPARE(grid->cellText(1, 2), QString("102"));
        // The row kept for the empty 二层 has no header text either, so 三层 lands on row 3 and not on
        // row 2.
        QCOMPARE(grid->cellText(2, 0), QString());
        QCOMPARE(grid->cellText(3, 0), QString("三层"));
        QCOMPARE(grid->cellText(3, 1), QString("301"));
        // The value in the note is written blue, green, red: F0, FF, E1. QColor takes red first,
        // hence E1, FF, F0.
        QCOMPARE(form.cellAt(1, 1)->Color, QColor(0xE1, 0xFF, 0xF0)); // $00F0FFE1
        QCOMPARE(form.cellAt(0, 1)->Color, G().BrowseColor);         // a status without colour
        screenshot(&form, "SelectRegionRoomForm");

        // Hovering a room shows the button over it; clicking it picks the room.
        auto *button = control<TKQButton>(&form, "RoomButton");
        const QRect cell = grid->visualRect(grid->model()->index(1, 1));
        // Hovering is played in steps: an Enter event, a move over a cell beyond the filled ones,
        // then a move to the target. The last move therefore crosses from one cell into another.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(grid->viewport(), &enter);
        QTest::mouseMove(grid->viewport(), grid->visualRect(grid->model()->index(5, 5)).center()); // an empty cell first
        QTest::mouseMove(grid->viewport(), cell.center());
        QVERIFY(button->isVisible());
        // The button takes over the exact rectangle of the cell, in the viewport's coordinates,
        // and shows the room number as its caption.
        QCOMPARE(button->geometry(), cell);
        QCOMPARE(button->Caption(), QString("101"));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        // A kind of 1 means a room was picked, 0 a region header. The region returned is the
        // room's own floor, 001002001, not the building 001002 that was clicked in the tree, and
        // the address covers the region without the room number.
        QCOMPARE(form.PickedKind, 1);
        QCOMPARE(form.PickedRoomRecordID, QString("R2"));
        QCOMPARE(form.PickedRegionID, QString("001002001"));
        QCOMPARE(form.PickedRoomID, QString("101"));
        QCOMPARE(form.PickedClientName, QString("张三"));
        QCOMPARE(form.PickedAddress, MakeHouseAddress("001002001"));
    }

    // For a search dialog: a building gives a condition over the building and
    // everything below it, a room its own key; cancel changes nothing.
    void showRegionRoomSelect_data() { addBackendRows(); }
    // ShowRegionRoomSelect returns false when something was picked and true when the dialog was
    // cancelled, so the QVERIFY lines for a successful choice are negated.
    void showRegionRoomSelect()
    {
        WindowDb db(currentBackend());
        seedRegions();
        addRegion("001002", "001", "二号楼", 2);
        addRoom("R1", "001001001001", "101", "SS2007000001");
        addRoom("R2", "001001", "门面", "SS2007000001");
        addRoom("R3", "001002", "201", "SS2007000001");
        G().IsSystemUser = true;
        TSelectRegionRoomForm form;
        form.AllowRegionPick = true;
        // Only queues the clicks; nothing happens until the next dialog opens. The inner handler
        // copies node, row and col because it runs after pickCell has returned, when references to
        // its arguments would no longer be valid.
        auto pickCell = [](const QString &node, int row, int col) {
            DialogRunner::push([=](QDialog *d) {
                showWindow(d);
                clickNode(d, node);
                auto *grid = control<TKQStrGrid>(d, "KQStrGrid1");
                QEvent enter(QEvent::Enter);
                QCoreApplication::sendEvent(grid->viewport(), &enter);
                QTest::mouseMove(grid->viewport(), grid->visualRect(grid->model()->index(5, 5)).center());
                QTest::mouseMove(grid->viewport(), grid->visualRect(grid->model()->index(row, col)).center());
                QTest::mouseClick(control<TKQButton>(d, "RoomButton"), Qt::LeftButton);
                return d->result();
            });
        };
        QString text, condition;
        // 东区 has no rooms of its own, so the first row of the grid already belongs to 一号楼.
        pickCell("东区", 0, 0); // the header of 一号楼's block
        QVERIFY(!ShowRegionRoomSelect(&form, text, condition, "B"));
        QCOMPARE(form.PickedKind, 0);
        QVERIFY(form.PickedRoomRecordID.isEmpty());
        QCOMPARE(text, MakeHouseAddress("001001"));
        // The condition is run, not compared as text. It must find R2 on the building 001001 and
        // R1 on its floor 001001001001, but not R3 in 001002, which makes 2. The alias B in the
        // query has to match the one passed in.
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_ROOM_TABLE B WHERE " + condition), 2);

        pickCell("二号楼", 0, 1);
        // An empty alias leaves the column name bare, while "B" puts "B." in front of it. For a
        // room the text is the region's address followed by the room number.
        QVERIFY(!ShowRegionRoomSelect(&form, text, condition, QString()));
        QCOMPARE(text, MakeHouseAddress("001002") + "201");
        QCOMPARE(condition, QString("(ROOM_RECORD_ID = 'R3')"));
        // The comma expression queues the clicks first and then yields &form, so the handler is
        // waiting by the time the function opens the dialog.
        QVERIFY(!ShowRegionRoomSelect((pickCell("二号楼", 0, 1), &form), text, condition, "B"));
        QCOMPARE(condition, QString("(B.ROOM_RECORD_ID = 'R3')"));

        DialogRunner::push([](QDialog *d) {
            showWindow(d);
            click(d, "button_close");
            return d->result();
        });
        QString t2 = "keep", c2 = "keep";
        // Cancelling is reported as true, and both strings keep what the caller had in them, so an
        // earlier search condition survives.
        QVERIFY(ShowRegionRoomSelect(&form, t2, c2, "B"));
        QCOMPARE(t2, QString("keep"));
        QCOMPARE(c2, QString("keep"));
    }

    // Without region picking a header carries no button.
    void headerNotPickable()
    {
        WindowDb db(Backend::SQLite);
        seedRegions();
        addRoom("R1", "001001", "门面", "SS2007000001");
        G().IsSystemUser = true;
        TSelectRegionRoomForm form;
        // AllowRegionPick is left at its default here, the one setting that differs from the room
        // picker tests above.
        showWindow(&form);
        clickNode(&form, "东区");
        auto *grid = control<TKQStrGrid>(&form, "KQStrGrid1");
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(grid->viewport(), &enter);
        QTest::mouseMove(grid->viewport(), grid->visualRect(grid->model()->index(5, 5)).center());
        QTest::mouseMove(grid->viewport(), grid->visualRect(grid->model()->index(0, 0)).center());
        auto *button = control<TKQButton>(&form, "RoomButton");
        // The check is on where the button lies, not on whether it is visible: it must not overlap
        // any part of the grid's viewport, so no click in the grid can reach it.
        QVERIFY(!grid->viewport()->rect().intersects(button->geometry()));
        QVERIFY(form.isVisible());
    }

    // Pictures of the pickers (written when VELMORA_SCREENSHOT_DIR is set).
    void pictures()
    {
        // The skip stands first, so a run without pictures returns before it creates a database or
        // opens a window.
        VELMORA_SKIP_WITHOUT_PICTURES();
        WindowDb db(Backend::SQLite);
        seedRegions();
        addDept("001", "G001", "销售部", 1);
        addEmployee("001", "001", "张三");
        G().IsSystemUser = true;
        TSelectRegionForm region;
        showWindow(&region);
        clickNode(&region, "一层");
        screenshot(&region, "SelectRegionForm");
        TSelectEmployeeForm employee;
        showWindow(&employee);
        screenshot(&employee, "SelectEmployeeForm");
        TSelectDeptForm dept;
        showWindow(&dept);
        screenshot(&dept, "SelectDeptForm");
        TSelectCopyRegionForm copy;
        copy.SourceLevel = 2;
        showWindow(&copy);
        clickNode(&copy, "一单元");
        screenshot(&copy, "SelectCopyRegionForm");
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its generated moc code has to be included
// here, after the class definition.
VELMORA_TEST_MAIN(TestPropertyPickers)
#include "tst_propertypickers.moc"
