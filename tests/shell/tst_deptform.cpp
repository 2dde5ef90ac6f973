// The company and department window: ids and orders by level, the checks, the
// company row, deletes refused while referred to, and the printed list.
#include "AdminFixture.h"
#include "AdminPrintUnit.h"
#include "DBControls.h"
#include "DeptFormUnit.h"
#include "KQQueryUnit.h"
#include "KQTreeViewUnit.h"
#include "SelectItemUnit.h"
#include "TestSupport.h"

#include <QDir>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using namespace velmora;
using namespace velmora::test;

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);

// Call this before building the form, because the current user and company name are globals. It
// adds no row to SYS_COMPANY_TABLE, so a form opened right after it takes its root text from
// G().CompanyName.
void seed()
{
    createSchema(kDb);
    addAdminUser(kDb, "A01", "管理员", "x", true);
    addRow(kDb, "SYS_RIGHT_TABLE", {{"USE_ID", "A01"}, {"COMPOSE_ID", 3}, {"PROGRAM_ID", 3}, {"ADD_RIGHT", "是"},
                                    {"BROWSE_RIGHT", "是"}, {"PRINT_RIGHT", "是"}});
    G().CurrentUserID = "A01";
    G().CurrentUserName = "管理员";
    G().CompanyName = "鑫源地产";
}

// Writes the row directly, without the window's checks, so the caller must keep to the id scheme:
// a child's id is its parent's id plus three digits, as in 001002 below 001. Departments at the
// top have the parent G001.
void addDept(const QString &id, const QString &prior, const QString &name, int order, const QString &note = QString())
{
    addRow(kDb, "SYS_COMPANY_TABLE",
           {{"COMPANY_ID", id}, {"PRIOR_ID", prior}, {"COMPANY_NAME", name}, {"ORDER_ID", order}, {"NOTE", note}});
}

// Trimmed, so that padding from a backend does not upset the comparisons.
QString cell(const QString &sql, const QVariantList &params = {}) { return GetSQLValueStr(kDb, sql, params).trimmed(); }

// The node is expanded before its children are counted, so children filled in on expansion are
// found too. The text has to match exactly, and null means there is no such child, which the
// delete test uses to see that a node is gone.
QTreeWidgetItem *childNamed(QTreeWidgetItem *parent, const QString &text)
{
    parent->setExpanded(true);
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == text)
            return parent->child(i);
    return nullptr;
}

// The save button; true when the record was written.
bool save(TDeptForm &f)
{
    // Leaving the edit state is not enough, since a cancel does that too, so the Saved flag is
    // read as well. After a refused save the query is still editing, and the caller has to cancel
    // before starting anything else.
    f.button_save->click();
    return !f.Query->isEditing() && f.Query->Saved;
}

// Adds a department below the selected node through the window.
bool addThroughWindow(TDeptForm &f, const QString &name)
{
    // The add can be refused, and then no record is open and there is no field to fill. The name
    // is set on the query's field, not typed into the edit box.
    f.button_add->click();
    if (!f.Query->isEditing())
        return false;
    f.Query->fieldByName("COMPANY_NAME")->setAsString(name);
    return save(f);
}

// QVERIFY returns from the function it stands in, so a failure here is recorded but leaves just
// this helper, and the calling test goes on.
void showForm(TDeptForm &f)
{
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
}

} // namespace

class TestDeptForm : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        startWindowTest();
        // The hook outlives the test that set it, and the one in printing() refers to that test's
        // local variables. Clearing it here keeps a later test from calling into variables that no
        // longer exist.
        setListPreviewHook({});
    }

    void printText_data()
    {
        // The depth gives two spaces of indent per level. The position counts from 1 among the
        // siblings, and the number of siblings sets how wide the numbers are.
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("siblings");
        QTest::addColumn<bool>("numbered");
        QTest::addColumn<QString>("expected");
        QTest::newRow("top, plain") << 0 << 1 << 3 << false << "销售部";
        QTest::newRow("top, numbered") << 0 << 2 << 3 << true << "2.销售部";
        QTest::newRow("one level down") << 1 << 1 << 1 << true << "  1.销售部";
        // Without numbering the position and the sibling count have no effect, which leaves four
        // spaces for depth 2 and the name.
        QTest::newRow("two levels, plain") << 2 << 5 << 9 << false << "    销售部";
        // 12 has two digits, so a one-digit number gets one space after its dot and the names line
        // up with those after "10.".
        QTest::newRow("9 of 12") << 0 << 9 << 12 << true << "9. 销售部";
        QTest::newRow("10 of 12") << 0 << 10 << 12 << true << "10.销售部";
        // 100 has three digits, so "3." is followed by two spaces. The two spaces in front come
        // from depth 1.
        QTest::newRow("3 of 100") << 1 << 3 << 100 << true << "  3.  销售部";
        QTest::newRow("42 of 150") << 0 << 42 << 150 << true << "42. 销售部";
        QTest::newRow("123 of 150") << 0 << 123 << 150 << true << "123.销售部";
    }
    void printText()
    {
        QFETCH(int, depth);
        QFETCH(int, position);
        QFETCH(int, siblings);
        QFETCH(bool, numbered);
        QFETCH(QString, expected);
        QCOMPARE(DeptPrintText("销售部", depth, position, siblings, numbered), expected);
    }

    // Rows in tree order: the selected department's own plain row, then its
    // descendants indented below it; the company node lists every department.
    void printRows_data() { addBackendRows(); }
    void printRows()
    {
        ScratchDb db(currentBackend());
        seed();
        // The company's own row. Its parent G002 has no row here, so the listing has to start from
        // the id it is given and not from a row without a parent.
        addDept("G001", "G002", "鑫源地产", 0);
        addDept("001", "G001", "销售部", 1, "一楼");
        addDept("002", "G001", "财务部", 2);
        // Added before 001001 on purpose: the expected lists put 一组 first, so the rows cannot
        // simply come back in the order of insertion.
        addDept("001002", "001", "二组", 2);
        addDept("001001", "001", "一组", 1);
        addDept("001001001", "001001", "甲班", 1);
        // Joins text and note with a bar, so an empty note shows as a bar at the end of the line.
        auto texts = [](const QList<DeptPrintRow> &rows) {
            QStringList out;
            for (const DeptPrintRow &r : rows)
                out << r.text + "|" + r.note;
            return out;
        };
        // The selected department prints at depth 0 without a number even though numbering is on.
        // Its children 一组 and 二组 are 1 and 2 at depth 1, and 甲班 starts again at 1 with four
        // spaces.
        QCOMPARE(texts(DeptPrintRows("001", false, true)),
                 (QStringList{"销售部|一楼", "  1.一组|", "    1.甲班|", "  2.二组|"}));
        // For the company node its own row is left out and the departments start at depth 0, so 一组
        // is indented by two spaces just as it was below 销售部 alone.
        QCOMPARE(texts(DeptPrintRows("G001", true, false)),
                 (QStringList{"销售部|一楼", "  一组|", "    甲班|", "  二组|", "财务部|"}));
        // Numbers start again under each parent: 财务部 is 2 because it is the second department at
        // the top, whatever number of rows was printed before it.
        QCOMPARE(texts(DeptPrintRows("G001", true, true)),
                 (QStringList{"1.销售部|一楼", "  1.一组|", "    1.甲班|", "  2.二组|", "2.财务部|"}));
        // A department without children still yields its own row, while an unknown id yields an
        // empty list and no error.
        QVERIFY(DeptPrintRows("002", false, true).size() == 1);
        QVERIFY(DeptPrintRows("999", false, true).isEmpty());
    }

    // Ids and orders: 001 and 1 first under the company, 001001 below 001;
    // a fifth level is refused.
    void idsAndOrders_data() { addBackendRows(); }
    void idsAndOrders()
    {
        ScratchDb db(currentBackend());
        seed();
        TDeptForm f;
        showForm(f);
        QTreeWidgetItem *root = f.TreeView1->rootNode();
        QCOMPARE(root->text(0), QString("鑫源地产"));
        QVERIFY(addThroughWindow(f, "销售部"));
        // Without this step 财务部 would be added below 销售部 and get the id 001001 instead of 002.
        f.TreeView1->setCurrentItem(root); // the new department is selected after its save
        QVERIFY(addThroughWindow(f, "财务部"));
        // Id, parent, order and creator are joined so that one comparison covers them. The creator
        // is the current user's name, not the user id.
        QCOMPARE(cell("SELECT COMPANY_ID || ':' || PRIOR_ID || ':' || ORDER_ID || ':' || CREATE_NAME FROM SYS_COMPANY_TABLE WHERE COMPANY_NAME = '销售部'"),
                 QString("001:G001:1:管理员"));
        QCOMPARE(cell("SELECT COMPANY_ID || ':' || ORDER_ID FROM SYS_COMPANY_TABLE WHERE COMPANY_NAME = '财务部'"), QString("002:2"));
        QTreeWidgetItem *sales = childNamed(root, "销售部");
        QVERIFY(sales);
        QCOMPARE(f.TreeView1->GetNodeID(sales), QString("001"));

        f.TreeView1->setCurrentItem(sales);
        QCOMPARE(f.selectedID(), QString("001"));
        // isHidden() tells whether the panel itself was hidden, and does not depend on whether the
        // window around it is visible.
        QVERIFY(!f.PanelDept->isHidden());
        QVERIFY(addThroughWindow(f, "一组"));
        // The new id is the parent's 001 plus 001, and the order starts again at 1 under each
        // parent.
        QCOMPARE(cell("SELECT COMPANY_ID || ':' || PRIOR_ID || ':' || ORDER_ID FROM SYS_COMPANY_TABLE WHERE COMPANY_NAME = '一组'"),
                 QString("001001:001:1"));
        QTreeWidgetItem *group = childNamed(sales, "一组");
        QVERIFY(group);
        f.TreeView1->setCurrentItem(group);
        QVERIFY(addThroughWindow(f, "甲班"));
        QTreeWidgetItem *team = childNamed(group, "甲班");
        QVERIFY(team);
        QCOMPARE(f.TreeView1->GetNodeID(team), QString("001001001"));
        f.TreeView1->setCurrentItem(team);
        QVERIFY(addThroughWindow(f, "小队"));
        QTreeWidgetItem *squad = childNamed(team, "小队");
        QVERIFY(squad);
        // Four groups of three digits stand for the fourth level, the deepest one allowed.
        QCOMPARE(f.TreeView1->GetNodeID(squad), QString("001001001001"));
        f.TreeView1->setCurrentItem(squad);
        prompts().clear();
        // The refusal comes before a record is opened, so the query stays out of the edit state
        // and nothing has to be cancelled.
        f.button_add->click();
        QCOMPARE(prompts().texts(), QStringList{"部门只能有四级"});
        QVERIFY(!f.Query->isEditing());

        // A repeated order among siblings is refused.
        f.TreeView1->setCurrentItem(childNamed(root, "财务部"));
        f.button_edit->click();
        // 销售部 already has order 1 under the same parent, and 财务部 had 2.
        f.Query->fieldByName("ORDER_ID")->setAsString("1");
        prompts().clear();
        QVERIFY(!save(f));
        QCOMPARE(prompts().texts(), QStringList{"序号重复"});
        // The refused save left the record open with order 1 in it. Cancelling drops that value,
        // so the edit that follows changes the name alone and can be saved.
        f.button_cancel->click();
        // A changed name is shown in the tree.
        f.button_edit->click();
        f.Query->fieldByName("COMPANY_NAME")->setAsString("财务中心");
        QVERIFY(save(f));
        QVERIFY(childNamed(root, "财务中心"));
    }

    // Editing the root without a company row creates it as G001 below G002 and
    // renames the company everywhere.
    void companyRow()
    {
        ScratchDb db(Backend::SQLite);
        seed();
        // Cleared after seed(), which had set it, so that the root falls back to its placeholder
        // text.
        G().CompanyName.clear();
        // A plain widget standing in for the main window. The form is not given a pointer to it,
        // so the object name is set for the form to find it by. It is declared before the form and
        // so outlives it.
        QWidget main;
        main.setObjectName("MainForm");
        main.show();
        TDeptForm f;
        showForm(f);
        QCOMPARE(f.TreeView1->rootNode()->text(0), QString("公司名称"));
        QVERIFY(!f.PanelCompany->isHidden());
        f.button_edit->click();
        QVERIFY(f.companyMode());
        // There is no company row yet, so the edit button opens an insert.
        QCOMPARE(f.Query->state(), DatasetState::Insert);
        QVERIFY(!f.TreeView1->isEnabled());
        // The spaces around the name must not reach the database: the row is expected to hold 新公司
        // without them.
        f.DBEdit1->setText("  新公司 ");
        f.DBEdit2->setText("北京路1号");
        QVERIFY(save(f));
        QCOMPARE(cell("SELECT COMPANY_ID || ':' || PRIOR_ID || ':' || COMPANY_NAME FROM SYS_COMPANY_TABLE"),
                 QString("G001:G002:新公司"));
        // One save has to reach the row, the global name, the root node and the main window's
        // title, because each keeps its own copy of the name.
        QCOMPARE(G().CompanyName, QString("新公司"));
        QCOMPARE(f.TreeView1->rootNode()->text(0), QString("新公司"));
        QCOMPARE(main.windowTitle(), QString("新公司Tessaly"));
        QVERIFY(f.TreeView1->isEnabled());
        // The second edit changes the same row.
        f.button_edit->click();
        // The row now exists, so the same button opens an edit. If it opened an insert again, the
        // count below would be 2.
        QCOMPARE(f.Query->state(), DatasetState::Edit);
        f.DBEdit1->setText("新公司二");
        QVERIFY(save(f));
        QCOMPARE(cell("SELECT COUNT(*) FROM SYS_COMPANY_TABLE"), QString("1"));
        // The editor's name is joined directly to the company name, so the expected text is 新公司二
        // followed by 管理员.
        QCOMPARE(cell("SELECT COMPANY_NAME || EDIT_NAME FROM SYS_COMPANY_TABLE"), QString("新公司二管理员"));
    }

    // Deletes: the root, a department with children or with employees are refused.
    void deletes()
    {
        ScratchDb db(Backend::SQLite);
        seed();
        // Each department stands for one case: 001 has a child, 002 gets an employee, and 003 has
        // neither and can be deleted.
        addDept("001", "G001", "销售部", 1);
        addDept("001001", "001", "一组", 1);
        addDept("002", "G001", "财务部", 2);
        addDept("003", "G001", "后勤部", 3);
        addRow(kDb, "KQ_EMPLOYEE_TABLE",
               {{"COMPANY_ID", "002"}, {"EMPLOYEE_RECORD_ID", "E1"}, {"EMPLOYEE_ID", "E1"}, {"EMPLOYEE_NAME", "张三"}});
        TDeptForm f;
        showForm(f);
        QTreeWidgetItem *root = f.TreeView1->rootNode();
        // Nothing has been selected since the window opened, and the message shows that the delete
        // acts on the root.
        f.button_delete->click();
        QCOMPARE(prompts().last(), QString("根节点不能删除"));
        f.TreeView1->setCurrentItem(childNamed(root, "销售部"));
        f.button_delete->click();
        QCOMPARE(prompts().last(), QString("请先删除该部门的下级部门"));
        f.TreeView1->setCurrentItem(childNamed(root, "财务部"));
        f.button_delete->click();
        QCOMPARE(prompts().last(), QString("员工数据库中有对该记录的引用,记录不能删除"));
        f.TreeView1->setCurrentItem(childNamed(root, "后勤部"));
        // A no leaves the row and the selection alone, so the second click below asks about the
        // same department.
        prompts().answer(false);
        f.button_delete->click();
        QCOMPARE(cell("SELECT COUNT(*) FROM SYS_COMPANY_TABLE WHERE COMPANY_ID = '003'"), QString("1"));
        prompts().answer(true);
        f.button_delete->click();
        QCOMPARE(cell("SELECT COUNT(*) FROM SYS_COMPANY_TABLE WHERE COMPANY_ID = '003'"), QString("0"));
        QVERIFY(!childNamed(root, "后勤部"));
        // Four departments were added and one deleted. The refused deletes must not have taken any
        // of the other three.
        QCOMPARE(cell("SELECT COUNT(*) FROM SYS_COMPANY_TABLE"), QString("3"));
    }

    // The tree selects the record the panel shows after every save, cancel and
    // delete, so that the next key acts on what the user sees.
    void selectionFollowsRecord_data() { addBackendRows(); }
    void selectionFollowsRecord()
    {
        ScratchDb db(currentBackend());
        seed();
        addDept("001", "G001", "销售部", 1);
        addDept("002", "G001", "财务部", 2);
        TDeptForm f;
        showForm(f);
        QTreeWidgetItem *root = f.TreeView1->rootNode();
        QTreeWidgetItem *sales = childNamed(root, "销售部");
        f.TreeView1->setCurrentItem(sales);
        // One reads the id of the query's current record and the other the id of the tree's
        // current node. Both look at the form each time they are called, so they can be compared
        // after every step.
        auto shown = [&] { return f.Query->fieldByName("COMPANY_ID")->asString(); };
        auto selected = [&] { return f.TreeView1->GetNodeID(f.TreeView1->currentItem()); };

        // Save of a new department: the new node, not its parent, is selected.
        QVERIFY(addThroughWindow(f, "一组"));
        QCOMPARE(shown(), QString("001001"));
        QCOMPARE(selected(), QString("001001"));
        QCOMPARE(f.selectedID(), QString("001001"));
        QCOMPARE(f.TreeView1->currentItem()->text(0), QString("一组"));
        QVERIFY(f.TreeView1->isEnabled());
        // Delete now acts on the department shown: it goes, its parent stays.
        prompts().answer(true);
        // The key goes to the form, not to the button, and deletes whatever the form takes as
        // current. If the parent were still selected after the save, 001 would be the department
        // at risk.
        QTest::keyClick(&f, Qt::Key_F7);
        QCOMPARE(cell("SELECT COUNT(*) FROM SYS_COMPANY_TABLE WHERE COMPANY_ID = '001001'"), QString("0"));
        QCOMPARE(cell("SELECT COUNT(*) FROM SYS_COMPANY_TABLE WHERE COMPANY_ID = '001'"), QString("1"));
        // Which node is selected after a delete is left open here. It just has to be the one whose
        // record is shown.
        QCOMPARE(selected(), shown());

        // Cancel of a new department: back on the record shown before.
        f.TreeView1->setCurrentItem(childNamed(root, "财务部"));
        f.button_add->click();
        QVERIFY(!f.TreeView1->isEnabled()); // the tree waits while a record is open
        f.button_cancel->click();
        QVERIFY(f.TreeView1->isEnabled());
        // The cancelled insert leaves no empty record behind: the query is back on 002, which was
        // selected before the add.
        QCOMPARE(shown(), QString("002"));
        QCOMPARE(selected(), QString("002"));

        // A renamed department keeps its selection and shows its new name.
        f.button_edit->click();
        f.Query->fieldByName("COMPANY_NAME")->setAsString("财务中心");
        QVERIFY(save(f));
        QCOMPARE(selected(), QString("002"));
        QCOMPARE(f.TreeView1->currentItem()->text(0), QString("财务中心"));
    }

    // The print choice: numbered or not; the list goes to the preview with the
    // company name and title in its header; an empty list is refused.
    void printing()
    {
        ScratchDb db(Backend::SQLite);
        seed();
        TDeptForm f;
        showForm(f);
        // seed() adds neither departments nor a company row, so there is nothing to list and the
        // root node alone does not count as data.
        f.printList(true);
        QCOMPARE(prompts().last(), QString("没有数据，不能打印"));
        // Added straight to the table while the window is open. They are printed all the same,
        // because the list is read from the database and not from the tree's nodes.
        addDept("001", "G001", "销售部", 1, "一楼");
        addDept("001001", "001", "一组", 1);
        QStringList got;
        QString title;
        QStringList captions;
        // Takes the place of the preview window and keeps what would be shown. Columns 0 and 2 are
        // the department and the note, and column 1, the telephone, is left out. The captured
        // variables have to live as long as the hook can be called.
        setListPreviewHook([&](const ListReport &report, const RowSource &rows) {
            title = report.Title;
            for (const auto &c : report.Columns)
                captions << c.caption;
            for (int r = 0; r < rows.rowCount(); ++r)
                got << rows.text(r, 0) + "|" + rows.text(r, 2);
        });
        DialogRunner::push([](QDialog *d) {
            auto *c = static_cast<TSelectItemForm *>(d);
            // QCOMPARE contains a return without a value, which does not compile in a lambda that
            // returns int, so each check gets a small void lambda of its own. A failed check
            // leaves that inner lambda and the script still answers the dialog.
            [&] { QCOMPARE(c->windowTitle(), QString("打印选择窗口")); }();
            [&] { QCOMPARE(c->items(), (QStringList{"不打印序号", "打印序号"})); }();
            c->setItemIndex(1); // "打印序号"
            c->Button_ok->click();
            return c->result();
        });
        f.button_print->click();
        QCOMPARE(got, (QStringList{"1.销售部|一楼", "  1.一组|"}));
        QVERIFY(title.contains("鑫源地产") && title.contains("公司部门资料"));
        QCOMPARE(captions, (QStringList{"任职部门", "电话", "备注"}));
        // Emptied so that an empty list afterwards proves that rejecting the choice printed
        // nothing.
        got.clear();
        DialogRunner::push([](QDialog *) { return int(QDialog::Rejected); });
        f.button_print->click();
        QVERIFY(got.isEmpty());
    }

    void screenshot()
    {
        VELMORA_SKIP_WITHOUT_PICTURES();
        const QString dir = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
        QDir().mkpath(dir);
        ScratchDb db(Backend::SQLite);
        seed();
        addDept("G001", "G002", "鑫源地产", 0);
        addDept("001", "G001", "销售部", 1, "一楼");
        addDept("001001", "001", "一组", 1);
        addDept("001002", "001", "二组", 2);
        addDept("002", "G001", "财务部", 2);
        // addDept() has no argument for the telephone or the creator, so they are filled in here
        // for the picture.
        runSql(kDb, "UPDATE SYS_COMPANY_TABLE SET COMPANY_PHONE = '010-66668888', CREATE_NAME = '管理员' WHERE COMPANY_ID = '001'");
        // Applies to the whole application and is set before the form is built, so that its
        // controls are laid out with this font.
        QApplication::setFont(QFont("WenQuanYi Micro Hei", 9));
        TDeptForm f;
        f.resize(820, 480);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QTreeWidgetItem *sales = childNamed(f.TreeView1->rootNode(), "销售部");
        sales->setExpanded(true);
        f.TreeView1->setCurrentItem(sales);
        // Lets waiting layout and paint events run before the window is grabbed.
        QTest::qWait(50);
        QVERIFY(f.grab().save(dir + "/DeptForm.png"));

        // The printed list's first page as the preview draws it.
        QImage page;
        // Draws the first page at half size: the image has half the page's width and height and
        // the painter is scaled by 0.5 to match, so a page 2000 units wide fills 1000 pixels.
        setListPreviewHook([&](const ListReport &report, const RowSource &rows) {
            const ListReport::Pages pages = report.prepare();
            // On failure this returns from the hook alone and leaves the page null, which the
            // check after printing then reports as well.
            QVERIFY(pages.count() == 1);
            page = QImage(pages.width / 2, pages.height / 2, QImage::Format_RGB32);
            // A new QImage holds undefined pixels, so it is filled before anything is painted on
            // it.
            page.fill(Qt::white);
            QPainter painter(&page);
            painter.scale(0.5, 0.5);
            ListReport::paintPage(painter, pages, 0, QRectF(0, 0, pages.width, pages.height), &rows);
        });
        // With the root selected the whole company is printed, not just the department shown in
        // the first picture.
        f.TreeView1->setCurrentItem(f.TreeView1->rootNode());
        f.printList(true);
        // The hook refers to the local page image, so it is removed before that goes out of scope.
        setListPreviewHook({});
        QVERIFY(!page.isNull());
        QVERIFY(page.copy(0, 0, page.width(), page.height() / 3).save(dir + "/DeptFormPrint.png"));
    }
};

VELMORA_TEST_MAIN(TestDeptForm)
#include "tst_deptform.moc"
