// The property register driven on its named controls, on either backend: the
// default room fields and sort choices, the region ids of the tree, the room
// rules before every post, room numbers per region, and region descriptions.
#include "WindowKinds.h"
#include "RequestStandIn.h"
#include "DataWindowFixture.h"
#include "RegisterTestSteps.h"
#include "Decimal.h"
#include "EdificeFormUnit.h"
#include "KQGlobalUnit.h"
#include "KQ3DLABELUnit.h"
#include "ListPreview.h"
#include "ListReport.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "KQTreeViewUnit.h"
#include "EditFloorFormUnit.h"
#include "RegionEditFormUnit.h"
#include "SelectClientRoomPertainRoomFormUnit.h"
#include "SelectItemUnit.h"
#include "WindowRegistry.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

using namespace velmora;
using namespace velmora::test;

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);
using registerRows::addRegion;
using registerRows::addRoom;

// 东区 (a project) with 一号楼 (a building), its 一单元 and the unit's 一层;
// 西区 with 二号楼.
void seedRegions()
{
    // The arguments are id, parent id, name, order number and type. Each level adds three digits
    // to the id, so 001001001001 is at the fourth level, the deepest that regionIds() finds
    // allowed. The top level has G001 as its parent.
    addRegion("001", "G001", "东区", 1, "项目");
    addRegion("002", "G001", "西区", 2, "项目");
    addRegion("001001", "001", "一号楼", 1, "楼宇");
    addRegion("001001001", "001001", "一单元", 1, "单元");
    addRegion("001001001001", "001001001", "一层", 1, "楼层");
    addRegion("002001", "002", "二号楼", 1, "楼宇");
}

void clickNode(TEdificeForm *form, const QString &name) { clickItem(form, "KQTreeView", name); }

// A stand-in of a region editor: it appends a row to the register's region query
// (or edits its row), names it and saves it.
struct RegionEditorStandIn {
    static inline QString name;
    static inline QString type;
    static void install()
    {
        for (const QString &kind : {kRegionEditFormKind, kEditFloorFormKind})
            WindowRegistry::add(kind, [](QWidget *o) -> QWidget * { return new RequestStandIn(QString(), o); });
    }
    // Queues the handling of one dialog: the next one opened saves a region under this name. The
    // name is copied into the handler, which runs later, inside the click that opens the editor.
    static void next(const QString &regionName)
    {
        DialogRunner::push([regionName](QDialog *d) {
            // The cast is unchecked and holds because install() has registered RequestStandIn for
            // these kinds. With a real editor in the registry this handler must not be queued.
            const auto &region = static_cast<RequestStandIn *>(d)->Region;
            TKQQuery *query = region ? region->Record.EditQuery.data() : nullptr;
            if (!query)
                return int(QDialog::Rejected);
            // The request says whether the register wants a new region or a change; id and parent
            // are not set here, so regionIds() sees the values the register's own rules give them.
            if (region->Record.OpenInAddMode)
                query->AppendRecord();
            else
                query->EditRecord();
            query->fieldByName("REGION_NAME")->setAsString(regionName);
            try {
                query->SaveRecord();
            } catch (const std::exception &e) {
                // The error is written to the test log before it travels on, since the window
                // above may turn it into something less exact.
                qWarning() << "region save" << e.what();
                throw;
            }
            return int(QDialog::Accepted);
        });
    }
};

// A stand-in of the room entry form: in add mode it appends a room to the
// register's dataset, fills the typed values and saves; in edit mode it edits.
void roomFormNext(const QHash<QString, QString> &values)
{
    // The values are captured by copy, because the handler runs only when the register opens the
    // room form, after this function has returned.
    DialogRunner::push([values](QDialog *d) {
        const auto &entry = static_cast<RequestStandIn *>(d)->RoomEntry;
        TKQQuery *query = entry ? entry->EditQuery.data() : nullptr;
        if (!query)
            return int(QDialog::Rejected);
        // The values are then set through the register's own dataset, so SaveRecord runs the
        // register's rules before the post, the rules that beforePostTotals() and roomNumbers()
        // examine.
        if (entry->OpenInAddMode)
            query->AppendRecord();
        else if (entry->OpenInEditMode)
            query->EditRecord();
        for (auto it = values.begin(); it != values.end(); ++it)
            query->fieldByName(it.key())->setAsString(it.value());
        // A rule that refuses the room, such as a repeated number, ends the save with AbortError
        // after its message. The record is cancelled so the dataset does not stay in its edit
        // state, and the form reports Rejected.
        try {
            query->SaveRecord();
        } catch (const AbortError &) {
            query->CancelRecord();
            return int(QDialog::Rejected);
        }
        return int(QDialog::Accepted);
    });
}

// The register leaves its add and edit buttons disabled in the rooms mode while no window is
// registered for this kind, so tests that add a room call this before they open the register.
void installRoomForm()
{
    WindowRegistry::add(kEditRoomFormKind, [](QWidget *o) -> QWidget * { return new RequestStandIn(QString(), o); });
}

// An administrator with the rights of the register (add, browse, print, verify).
void logInUser()
{
    addUser(kDb, "U01", "管理员", "1", true);
    grant(kDb, "U01", 1, 1, Grant{.add = true, .browse = true, .print = true, .verify = true});
    logIn(kDb, "U01");
}

// The tree is loaded when the register opens, so regions and rights a test needs have to be stored
// before this call. The caller owns the window.
std::unique_ptr<TEdificeForm> openRegister()
{
    auto form = std::make_unique<TEdificeForm>();
    showWindow(form.get());
    return form;
}

} // namespace

class TestEdificeForm : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        startWindowTest();
        // The registry is shared by all tests of the program. Editors put in by an earlier test
        // are taken out, so each test starts without them; roomButtonsWithoutRoomForm() depends on
        // that.
        WindowRegistry::remove(kEditRoomFormKind);
        WindowRegistry::remove(kRegionEditFormKind);
        WindowRegistry::remove(kEditFloorFormKind);
    }
    // Removes handlers a test queued but did not use, which would otherwise answer a dialog of the
    // next one.
    void cleanup() { DialogRunner::clear(); }

    // A fresh table gets the default rows; a table with any row gets none. The
    // root of the rooms mode then offers the two sort orders.
    void defaultFieldRows_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<bool>("ownRow");
        addBackendTable([&](const BackendRow &row) {
            row("empty table") << false;
            row("one row of the user") << true;
        });
    }
    void defaultFieldRows()
    {
        QFETCH(bool, ownRow);
        WindowDb db(currentBackend());
        logInUser();
        if (ownRow)
            addRow("SYS_ROOM_FIELD_TABLE",
                   {{"FIELD_NAME", "ROOM_ID"}, {"FIELD_DISPLAY_NAME", "房间"}, {"FIELD_TYPE", "String"}, {"FIELD_ORDER", 1}});
        TEdificeForm form;
        // The window has been built but not shown; the count shows that its constructor already
        // fills the table.
        const int rows = countRows(kDb, "SELECT COUNT(*) FROM SYS_ROOM_FIELD_TABLE");
        if (ownRow) {
            QCOMPARE(rows, 1);
            // The user's row does not carry 是 in FIELD_ORDER_TYPE, so it offers no sort order, and
            // no default row is added beside it.
            QCOMPARE(form.SortCaptions(), QStringList());
            return;
        }
        QCOMPARE(rows, 26);
        // These two rows are the source of the two sort choices checked below. A row's FIELD_ORDER
        // is not its position: the table holds 26 rows, and yet there is one with order 33.
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM SYS_ROOM_FIELD_TABLE WHERE FIELD_ORDER_TYPE = '是'"), 2);
        QCOMPARE(GetSQLValueStr(kDb, "SELECT FIELD_DISPLAY_NAME FROM SYS_ROOM_FIELD_TABLE WHERE FIELD_ORDER = 33"),
                 QString("备注"));
        QCOMPARE(GetSQLValueStr(kDb, "SELECT FIELD_FIND_TYPE FROM SYS_ROOM_FIELD_TABLE WHERE FIELD_NAME = 'SELL_DATE'"),
                 QString("D"));
        QCOMPARE(form.SortCaptions(), (QStringList{"房号", "户型"}));
        QCOMPARE(form.SortFields(), (QStringList{"HOUSE_ORDER_ID,B.ROOM_ID", "HOUSE_ORDER_ID,B.ROOM_MODEL"}));

        // The root in the rooms mode asks for the order; 户型 sorts by the model id.
        showWindow(&form);
        // The second choice is 户型. Its field list names ROOM_MODEL, but the clause must come out
        // with MODEL_RECORD_ID, and with the B prefix on both columns.
        chooseNext(2);
        click(&form, "RadioButton2");
        QCOMPARE(form.RoomOrderClause(), QString(" ORDER BY B.HOUSE_ORDER_ID,B.MODEL_RECORD_ID"));
        QVERIFY(form.Query->active());
    }

    // Closing the sort dialog sorts by house order and room number; an unknown
    // configured column is left out of the grid.
    void sortCancelAndUnknownColumn()
    {
        WindowDb db(Backend::SQLite);
        logInUser();
        TEdificeForm seed; // the default rows
        // The row is marked 是 and so would be offered as a sort order as well as a column. Its
        // name is no column of the room table and would end up in the SQL text, so both lists have
        // to leave it out.
        addRow("SYS_ROOM_FIELD_TABLE", {{"FIELD_NAME", "ROOM_ID;DROP"}, {"FIELD_DISPLAY_NAME", "坏列"}, {"FIELD_TYPE", "String"},
                                        {"FIELD_ORDER", 40}, {"FIELD_ORDER_TYPE", "是"}});
        // A second window is needed, since the first was built before the bad row was stored.
        TEdificeForm form;
        QVERIFY(!form.SortCaptions().contains("坏列"));
        for (const TFieldsData &d : *form.RoomColumns())
            QVERIFY(d.FieldName != "ROOM_ID;DROP");
        showWindow(&form);
        // The handler must be queued before the click, because choosing the rooms mode at the root
        // opens the sort dialog at once.
        DialogRunner::push([](QDialog *) { return int(QDialog::Rejected); }); // the sort dialog closed
        click(&form, "RadioButton2");
        QCOMPARE(form.RoomOrderClause(), QString(" ORDER BY B.HOUSE_ORDER_ID,B.ROOM_ID"));
    }

    // Region ids of the tree: the first project, the first child, the fifth level refused.
    void regionIds_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<bool>("seeded");
        QTest::addColumn<QString>("node");
        QTest::addColumn<int>("choice");   // the item chosen in the choice dialog, 0 for none
        QTest::addColumn<QString>("id");   // the new region's id, '' when refused
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("message");
        addBackendTable([&](const BackendRow &row) {
            // The new id is the parent's id plus the next free three digits. With 001 and 002
            // present the next project is 003; under 001, which has 001001, it is 001002; under
            // 001001001 it is 001001001002.
            row("first project") << false << "房产项目" << 1 << "001" << "" << "";
            row("third project") << true << "房产项目" << 1 << "003" << "" << "";
            row("first child of 002001") << true << "二号楼" << 2 << "002001001" << "" << "";
            row("building of a project") << true << "东区" << 0 << "001002" << "" << "";
            row("unit under a floor at level 4") << true << "一单元" << 0 << "001001001002" << "" << "";
            // 一层 has the twelve-digit id 001001001001 and so lies at the fourth level; a child
            // would need a fifth.
            row("fifth level refused") << true << "一层" << 0 << "" << "" << "房产资料只能有四级节点";
        });
    }
    void regionIds()
    {
        QFETCH(bool, seeded);
        QFETCH(QString, node);
        QFETCH(int, choice);
        QFETCH(QString, id);
        QFETCH(QString, message);
        WindowDb db(currentBackend());
        logInUser();
        if (seeded)
            seedRegions();
        RegionEditorStandIn::install();
        auto form = openRegister();
        clickNode(form.get(), node);
        const int before = countRows(kDb, "SELECT COUNT(*) FROM KQ_REGION_TABLE");
        // Nodes with choice 0 get no queued answer, since the register goes straight to the editor
        // there or refuses.
        if (choice)
            chooseNext(choice);
        // A refused add must stop before any editor opens, so no handler is queued for this
        // branch.
        if (!message.isEmpty()) {
            click(form.get(), "button_add");
            QCOMPARE(prompts().texts(), QStringList{message});
            QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_REGION_TABLE"), before);
            return;
        }
        RegionEditorStandIn::next(QStringLiteral("新区域"));
        click(form.get(), "button_add");
        QCOMPARE(prompts().texts(), QStringList());
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_REGION_TABLE"), before + 1);
        QCOMPARE(GetSQLValueStr(kDb, "SELECT REGION_RECORD_ID FROM KQ_REGION_TABLE WHERE REGION_NAME = '新区域'"), id);
        // The expected parent is the id without its last three digits: 002001001 belongs to
        // 002001. A three-digit id is a project and belongs to G001.
        const QString parent = id.size() == 3 ? QString("G001") : id.left(id.size() - 3);
        QCOMPARE(GetSQLValueStr(kDb, "SELECT PRIOR_ID FROM KQ_REGION_TABLE WHERE REGION_NAME = '新区域'"), parent);
    }

    // Before every post: the totals and owed amounts in exact decimals, the
    // address and order key, and an empty sale area. Values binary floats get wrong.
    void beforePostTotals_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("pertainRoom");
        QTest::addColumn<QString>("facility");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("commission");
        QTest::addColumn<QString>("commissionPaid");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QString>("owed");
        QTest::addColumn<QString>("commissionOwed");
        addBackendTable([&](const BackendRow &row) {
            row("nothing entered") << "" << "" << "" << "" << "" << "" << "0" << "0" << "0";
            // 0.1 + 0.2 + 0.3 = 0.6, less the paid 0.3 leaves 0.3 owed; the commission owes 0.3 -
            // 0.1 = 0.2. In binary floating point 0.1 + 0.2 is already not 0.3.
            row("tenths") << "0.1" << "0.2" << "0.3" << "0.3" << "0.3" << "0.1" << "0.6" << "0.3" << "0.2";
            // The three parts add to 12345678901235.10, which is exactly what was paid, so nothing
            // is owed. The commission leaves 1000.10 - 999.99 = 0.11.
            row("large with cents") << "12345678901234.07" << "0.01" << "1.02" << "12345678901235.1"
                                    << "1000.10" << "999.99" << "12345678901235.1" << "0" << "0.11";
        });
    }
    void beforePostTotals()
    {
        QFETCH(QString, room);
        QFETCH(QString, pertainRoom);
        QFETCH(QString, facility);
        QFETCH(QString, paid);
        QFETCH(QString, commission);
        QFETCH(QString, commissionPaid);
        QFETCH(QString, sum);
        QFETCH(QString, owed);
        QFETCH(QString, commissionOwed);
        WindowDb db(currentBackend());
        logInUser();
        seedRegions();
        installRoomForm();
        auto form = openRegister();
        clickNode(form.get(), "一号楼");
        click(form.get(), "RadioButton2");
        QVERIFY(form->button_add->isEnabled());
        QHash<QString, QString> values{{"ROOM_ID", "101"}};
        const QList<std::pair<const char *, QString>> money{{"REAL_ROOM_MONEY", room}, {"REAL_PERTAIN_ROOM_MONEY", pertainRoom},
                                                          {"REAL_PERTAIN_FACILITY_MONEY", facility}, {"ROOM_PAY_MONEY", paid},
                                                          {"COMMISSION_MONEY", commission}, {"COMMISSION_PAY_MONEY", commissionPaid}};
        // An empty text means that the column is not typed at all, which lets the first row test a
        // room with no money entered.
        for (const auto &m : money)
            if (!m.second.isEmpty())
                values.insert(m.first, m.second);
        roomFormNext(values);
        click(form.get(), "button_add");
        QCOMPARE(prompts().texts(), QStringList());
        // Reads the stored column back as an exact decimal; the query needs no condition, as the
        // room just added is the only one.
        auto stored = [](const char *column) {
            return Decimal::fromVariant(GetSQLValueStr(kDb, QStringLiteral("SELECT %1 FROM KQ_ROOM_TABLE").arg(column)));
        };
        // Both sides are written with two places, so 0.6 and a stored 0.60 agree whichever way the
        // database returns them.
        QCOMPARE(stored("REAL_ROOM_SUM_MONEY").toString(2), Decimal::parse(sum)->toString(2));
        QCOMPARE(stored("ROOM_OWE_MONEY").toString(2), Decimal::parse(owed)->toString(2));
        QCOMPARE(stored("COMMISSION_OWE_MONEY").toString(2), Decimal::parse(commissionOwed)->toString(2));
        QCOMPARE(GetSQLValueStr(kDb, "SELECT SELL_AREA FROM KQ_ROOM_TABLE"), QString("按建筑面积"));
        // The address joins the names from the project down to the selected node. It does not
        // contain the room number; ROOM_ADD below puts the two together.
        QCOMPARE(GetSQLValueStr(kDb, "SELECT HOUSE_ADD FROM KQ_ROOM_TABLE"), QString("东区一号楼"));
        QCOMPARE(GetSQLValueStr(kDb, "SELECT HOUSE_ORDER_ID FROM KQ_ROOM_TABLE"), QString("001001"));
        QCOMPARE(GetSQLValueStr(kDb, "SELECT ROOM_STATUS_ID FROM KQ_ROOM_TABLE"), QString("SS2007000001"));
        QCOMPARE(GetSQLValueStr(kDb, "SELECT REGION_RECORD_ID FROM KQ_ROOM_TABLE"), QString("001001"));
        // The new room is already in the register's open dataset, without the test reading it
        // again.
        QCOMPARE(form->Query->recordCount(), 1);
        QCOMPARE(form->Query->fieldByName("ROOM_ADD")->asString(), QString("东区一号楼101"));
    }

    // One room number per region, the typed number trimmed; another region may repeat it.
    void roomNumbers_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("message");
        addBackendTable([&](const BackendRow &row) {
            row("same region") << "一号楼" << "101" << "房号重复";
            row("same region, trailing blank") << "一号楼" << "101 " << "房号重复";
            row("another region") << "二号楼" << "101" << "";
            row("another number") << "一号楼" << "102" << "";
        });
    }
    void roomNumbers()
    {
        QFETCH(QString, node);
        QFETCH(QString, number);
        QFETCH(QString, message);
        WindowDb db(currentBackend());
        logInUser();
        seedRegions();
        // Number 101 is taken in 一号楼 from the start; each row then tries a second room against it.
        addRoom("O1", "001001", "101", "SS2007000001");
        installRoomForm();
        auto form = openRegister();
        clickNode(form.get(), node);
        click(form.get(), "RadioButton2");
        roomFormNext({{"ROOM_ID", number}});
        click(form.get(), "button_add");
        if (message.isEmpty()) {
            QCOMPARE(prompts().texts(), QStringList());
            QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_ROOM_TABLE"), 2);
            // The search uses the trimmed number. In 二号楼 it finds both rooms numbered 101, in 一号楼
            // it finds the one new 102.
            QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_ROOM_TABLE WHERE ROOM_ID = ?", {number.trimmed()}),
                     number.trimmed() == "101" ? 2 : 1);
        } else {
            QCOMPARE(prompts().texts(), QStringList{message});
            QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_ROOM_TABLE"), 1);
        }
    }

    // The room grid and its footers show areas with their places and money as money,
    // the footers in the grid's own font; unit prices are never summed, even in the
    // accounting format that gives every money column a total.
    void numbersShownOneWay_data()
    {
        QTest::addColumn<bool>("accounting");
        QTest::newRow("plain") << false;
        QTest::newRow("accounting format") << true;
    }
    void numbersShownOneWay()
    {
        QFETCH(bool, accounting);
        WindowDb db(Backend::SQLite);
        logInUser();
        seedRegions();
        // The setting is put both in the table and in the global, so the register finds the same
        // value whichever of the two it reads.
        addRow("SYS_ID_TABLE", {{"NAME_ID", "会计格式金额"}, {"AUTO_ID", accounting ? "是" : "否"}});
        G().AccountingMoneyFormat = accounting;
        addRoom("O1", "001001", "601", "SS2007000001");
        addRoom("O2", "001001", "602", "SS2007000001");
        // The areas have three decimal places, so that a display fixed at two would show: 78.875 +
        // 78.875 = 157.75 and 70 + 70 = 140.00 in the footers.
        runSql(kDb, "UPDATE KQ_ROOM_TABLE SET BUILD_AREA = 78.875, INSIDE_AREA = 70, REAL_SELL_PRICE = 12150.5, "
                    "REAL_ROOM_MONEY = 958375.24, REAL_ROOM_SUM_MONEY = 1280000 WHERE ROOM_RECORD_ID = 'O1'");
        runSql(kDb, "UPDATE KQ_ROOM_TABLE SET BUILD_AREA = 78.875, INSIDE_AREA = 70, REAL_SELL_PRICE = 12427.18, "
                    "REAL_ROOM_MONEY = 980203.82, REAL_ROOM_SUM_MONEY = 1280000 WHERE ROOM_RECORD_ID = 'O2'");
        auto form = openRegister();
        clickNode(form.get(), "一号楼");
        click(form.get(), "RadioButton2");
        TKQNDBGrid *grid = form->DBGrid1;
        QCOMPARE(form->Query->recordCount(), 2);
        // Row 0 is room 601, since a building's rooms come out by number; the expected price
        // 12,150.50 is the one stored for O1.
        const auto cell = [&](const char *field) { return form->Query->fieldByName(field)->displayTextAt(0); };
        // An area shows at least two places and keeps a third where there is one. A price shows
        // two, while a round total is shown without decimals.
        QCOMPARE(cell("BUILD_AREA"), QString("78.875"));
        QCOMPARE(cell("INSIDE_AREA"), QString("70.00"));
        QCOMPARE(cell("REAL_SELL_PRICE"), QString("12,150.50"));
        QCOMPARE(cell("REAL_ROOM_SUM_MONEY"), QString("1,280,000"));
        QCOMPARE(grid->FooterText("BUILD_AREA"), QString("157.75"));
        QCOMPARE(grid->FooterText("INSIDE_AREA"), QString("140.00"));
        // Prices per square metre have no meaningful sum. The kind of the footer is checked as
        // well as its text, since an empty text alone could also come from a sum that was not
        // filled in.
        QCOMPARE(grid->footerKind("REAL_SELL_PRICE"), TKQNDBGrid::FooterKind::None);
        QCOMPARE(grid->FooterText("REAL_SELL_PRICE"), QString());
        // The total is 2 * 1280000. It is checked in the accounting format, where every money
        // column is given one.
        if (accounting)
            QCOMPARE(grid->FooterText("REAL_ROOM_SUM_MONEY"), QString("2,560,000"));
        // Every footer is drawn in the grid's font: its columns are wide enough for their totals.
        for (const char *f : {"BUILD_AREA", "INSIDE_AREA", "REAL_ROOM_SUM_MONEY"}) {
            const int column = form->Query->fieldByName(f)->index();
            // A hidden column has no usable width, and one without a footer text has nothing to
            // fit.
            if (grid->isColumnHidden(column) || grid->FooterText(f).isEmpty())
                continue;
            // The 6 pixels are kept free of text; a total that needs them would be too wide for
            // its column.
            QVERIFY2(grid->fontMetrics().horizontalAdvance(grid->FooterText(f)) <= grid->columnWidth(column) - 6, f);
        }
        screenshot(form.get(), accounting ? "register-footer-accounting" : "register-footer");
        // The global outlives the window and would carry the accounting format into later tests.
        G().AccountingMoneyFormat = false;
    }

    // Without the room entry form the add and edit buttons of the rooms mode stay
    // disabled; adding at the root is refused.
    void roomButtonsWithoutRoomForm()
    {
        WindowDb db(Backend::SQLite);
        logInUser();
        seedRegions();
        auto form = openRegister();
        // The register opens on the root of the tree, where the rooms mode asks for a sort order
        // first.
        DialogRunner::push([](QDialog *) { return int(QDialog::Rejected); }); // the sort dialog closed
        click(form.get(), "RadioButton2");
        QVERIFY(!form->button_add->isEnabled());
        QVERIFY(!form->button_edit->isEnabled());
        installRoomForm();
        // The form was registered while the window was already open. Leaving the root and coming
        // back makes the register set its buttons again, and add is then enabled.
        clickNode(form.get(), "东区");
        clickNode(form.get(), "房产项目");
        QVERIFY(form->button_add->isEnabled());
        // F5 is the key of the add button. An enabled button does not mean that the root is
        // accepted; the check comes when the command runs.
        press(form.get(), Qt::Key_F5);
        QCOMPARE(prompts().texts(), QStringList{"必须选择一个房产项目或楼宇资料节点"});
    }

    // Moving a room recomputes its address and order key and skips the number check.
    void moveRoom()
    {
        WindowDb db(Backend::SQLite);
        logInUser();
        seedRegions();
        addRoom("O1", "001001", "101", "SS2007000001");
        // The target building already has a room 101. Adding another would be refused with 房号重复,
        // as in roomNumbers(), yet the move must go through.
        addRoom("O2", "002001", "101", "SS2007000001");
        auto form = openRegister();
        clickNode(form.get(), "一号楼");
        click(form.get(), "RadioButton2");
        // Queues the region to be picked in the dialog that the move button opens, and so must
        // come before the click.
        pickRegion("二号楼");
        click(form.get(), "Button_Other");
        QCOMPARE(prompts().texts(), QStringList());
        QCOMPARE(GetSQLValueStr(kDb, "SELECT REGION_RECORD_ID FROM KQ_ROOM_TABLE WHERE ROOM_RECORD_ID = 'O1'"), QString("002001"));
        // All three columns have to follow the move: the region id, the address made of the names
        // on the new path, and the order key the lists are sorted by.
        QCOMPARE(GetSQLValueStr(kDb, "SELECT HOUSE_ADD FROM KQ_ROOM_TABLE WHERE ROOM_RECORD_ID = 'O1'"), QString("西区二号楼"));
        QCOMPARE(GetSQLValueStr(kDb, "SELECT HOUSE_ORDER_ID FROM KQ_ROOM_TABLE WHERE ROOM_RECORD_ID = 'O1'"), QString("002001"));
    }

    // A stored description with Chinese text and formatting shows in the project pane.
    void regionDescription_data()
    {
        addBackendRows();
    }
    void regionDescription()
    {
        WindowDb db(currentBackend());
        logInUser();
        seedRegions();
        // The description is stored as the UTF-8 bytes of an HTML text. Writing it with
        // QTextDocument gives the same kind of document that a text editor in the program would
        // save.
        QTextDocument doc;
        doc.setHtml("<p><b>东区</b>位于<i>河畔</i>，共三栋楼。</p>");
        addRow("KQ_REGION_TEXT_TABLE", {{"REGION_RECORD_ID", "001"}, {"REGION_TEXT", doc.toHtml().toUtf8()}});
        auto form = openRegister();
        clickNode(form.get(), "东区");
        auto *editor = control<QTextEdit>(form.get(), "RegionEditor");
        QCOMPARE(editor->toPlainText(), QString("东区位于河畔，共三栋楼。"));
        QTextCursor c(editor->document());
        // A cursor reports the format of the character before it, so position 1 gives that of 东,
        // the first bold character. This shows that the formatting is read and not just the text.
        c.setPosition(1);
        QVERIFY(c.charFormat().font().bold());
        // A region without a description must empty the pane, or the text of the previous node
        // would seem to belong to it.
        clickNode(form.get(), "二号楼");
        QCOMPARE(editor->toPlainText(), QString());

        // 编辑F6 on the project: its editor shows the description, and a save of another
        // figure keeps it, stored and in the pane.
        WindowRegistry::remove(kRegionEditFormKind);
        WindowRegistry::add(kRegionEditFormKind, [](QWidget *o) -> QWidget * { return new TRegionEditForm(o); });
        QString shownInEditor;
        // Capturing by reference is sound here, because the handler runs during the click on
        // button_edit below, while shownInEditor still exists.
        DialogRunner::push([&](QDialog *d) {
            showWindow(d);
            // The text is read before anything is typed or saved, so it is what the editor loaded
            // by itself.
            shownInEditor = control<QTextEdit>(d, "RichEdit1")->toPlainText();
            typeInto(d, "DBEditCarNumber", "40");
            click(d, "button_save");
            return d->result();
        });
        clickNode(form.get(), "东区");
        click(form.get(), "button_edit");
        QVERIFY2(prompts().texts().isEmpty(), qPrintable(prompts().texts().join('|')));
        QCOMPARE(shownInEditor, QString("东区位于河畔，共三栋楼。"));
        QCOMPARE(GetSQLValueStr(kDb, "SELECT SUM_CAR_NUMBER FROM KQ_REGION_TABLE WHERE REGION_RECORD_ID = '001'"), QString("40"));
        // The saved HTML need not be the same text as the one stored first, so it is parsed again
        // and the plain text is compared.
        QTextDocument stored;
        stored.setHtml(QString::fromUtf8(
            storedValue(kDb, "KQ_REGION_TEXT_TABLE", "REGION_RECORD_ID = ?", {"001"}, "REGION_TEXT").toByteArray()));
        QCOMPARE(stored.toPlainText(), QString("东区位于河畔，共三栋楼。"));
        QCOMPARE(editor->toPlainText(), QString("东区位于河畔，共三栋楼。"));
    }

    // 打印F11 on the rooms (the list report until templates can be used): the PDF
    // carries the columns' captions, the room number, its address and its amount.
    void roomListPrintout()
    {
        WindowDb db(Backend::SQLite);
        logInUser();
        seedRegions();
        addRoom("O1", "001001", "605", "SS2007000001");
        // The address is set straight in the table and includes the room number here, so the
        // printout can be searched for it as one text.
        runSql(kDb, "UPDATE KQ_ROOM_TABLE SET REAL_ROOM_SUM_MONEY = 1185432.10, HOUSE_ADD = '东区一号楼605'");
        auto form = openRegister();
        clickNode(form.get(), "一号楼");
        click(form.get(), "RadioButton2");
        QTemporaryDir dir;
        const QString pdf = dir.filePath("rooms.pdf");
        QString address;
        // The hook receives the finished report in place of the preview window. It reads the
        // address from the rows and prints the report to a PDF file that the test can search.
        setListPreviewHook([&](const ListReport &report, const RowSource &rows) {
            // 房产地址 is a hidden column of the grid: printed all the same.
            const int c = rows.columnIndex("HOUSE_ADD");
            // A negative index means that the column is missing from the report; the address then
            // stays empty and the comparison below fails.
            address = c >= 0 ? rows.text(0, c) : QString();
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            QVERIFY(report.print(printer, report.prepare()));
        });
        // The hook refers to local variables of this test. The guard takes it off on every way
        // out, also when a failed comparison returns early.
        const auto unhook = qScopeGuard([] { setListPreviewHook({}); });
        // Answers the choice that F11 offers before it prints.
        chooseNext(1);
        press(form.get(), Qt::Key_F11);
        QCOMPARE(address, QString("东区一号楼605"));
        QProcess text;
        // The external pdftotext program must be installed; the last argument sends the text to
        // standard output. If it cannot be started, the wait returns false and the test fails.
        text.start("pdftotext", {"-layout", pdf, "-"});
        QVERIFY(text.waitForFinished(30000));
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        // The amount as the grid shows it.
        for (const char *expected : {"房号", "房产地址", "605", "东区一号楼605", "1,185,432.1"})
            QVERIFY2(printed.contains(QString::fromUtf8(expected)), qPrintable(QString::fromUtf8(expected) + "\n" + printed));
    }

    // Each grid keeps its per-user layout under the register's name, in its own table.
    void gridLayoutKeys()
    {
        WindowDb db(Backend::SQLite);
        logInUser();
        seedRegions();
        auto form = openRegister();
        for (const auto &[grid, table] : {std::pair{"DBGrid1", "SYS_EDIFICE_TABLE"}, {"DBGrid3", "SYS_EDIFICE_AWAKE_TABLE"}}) {
            auto *g = control<TKQNDBGrid>(form.get(), grid);
            // The pair decides where a user's column layout is kept. If two grids shared a table
            // name, one would overwrite the layout of the other.
            QCOMPARE(g->FormName + " " + g->TableName, QString("EdificeForm ") + table);
        }
    }

    // The attached rooms' total goes back into the room, and the room's total
    // follows; an unchanged total writes nothing.
    void pertainTotalWrittenBack()
    {
        // The attached-rooms window registers itself with the property folder.
        [[maybe_unused]] const QMetaObject &linked = TSelectClientRoomPertainRoomForm::staticMetaObject;
        // Naming the class above makes the linker keep its unit, and with it the code that
        // registers the window. Without the window the attached-rooms button would have nothing to
        // open.
        QVERIFY(WindowRegistry::has(kinds::PertainRooms));
        WindowDb db(Backend::SQLite);
        logInUser();
        seedRegions();
        addRoom("O1", "001001", "101", "SS2007000001");
        runSql(kDb, "UPDATE KQ_ROOM_TABLE SET REAL_ROOM_MONEY = 100.10 WHERE ROOM_RECORD_ID = 'O1'");
        auto form = openRegister();
        clickNode(form.get(), "一号楼");
        click(form.get(), "RadioButton2");
        // Queues the answer to the button's choice and then the attached-rooms dialog. The rows
        // are added while that dialog is open, after the register has asked for it, so the
        // register can know the new total only by reading it when the dialog closes.
        auto openWith = [](const QList<std::pair<QString, QString>> &rows) {
            chooseNext(1);
            DialogRunner::push([rows](QDialog *d) {
                for (const auto &r : rows)
                    addRow("KQ_REAL_PERTAIN_ROOM_TABLE", {{"ROOM_RECORD_ID", "O1"}, {"PERTAIN_ROOM_NAME", r.first},
                                                          {"REAL_PERTAIN_ROOM_MONEY", r.second}});
                showWindow(d); // the list of the room, with its footer sum
                return int(QDialog::Accepted);
            });
        };
        openWith({{"储藏室", "0.10"}, {"车库", "0.20"}});
        click(form.get(), "PertainButton");
        QCOMPARE(prompts().texts(), QStringList());
        // 0.10 + 0.20 = 0.30, and the room's own 100.10 with it makes 100.40. In the room itself
        // nobody typed a figure.
        QCOMPARE(Decimal::fromVariant(GetSQLValueStr(kDb, "SELECT REAL_PERTAIN_ROOM_MONEY FROM KQ_ROOM_TABLE")).toString(2),
                 QString("0.30"));
        QCOMPARE(Decimal::fromVariant(GetSQLValueStr(kDb, "SELECT REAL_ROOM_SUM_MONEY FROM KQ_ROOM_TABLE")).toString(2),
                 QString("100.40"));
        // The name is a marker: a save of the room by the register would replace it with the
        // current user. If it is still X at the end, nothing was written.
        runSql(kDb, "UPDATE KQ_ROOM_TABLE SET EDIT_NAME = 'X'");
        // The dataset is read again so that it holds the marker too, and the second run starts
        // from what is stored.
        form->Query->refresh();
        // With no new rows the total is still the 0.30 already in the room.
        openWith({});
        click(form.get(), "PertainButton");
        QCOMPARE(GetSQLValueStr(kDb, "SELECT EDIT_NAME FROM KQ_ROOM_TABLE"), QString("X"));
    }

    // The register opens the real region editors: a project added under the root
    // and a floor under a building, each a node of the tree; editing renames the node.
    void realRegionEditors()
    {
        WindowDb db(currentBackend());
        logInUser();
        seedRegions();
        for (const QString &kind : {kRegionEditFormKind, kEditFloorFormKind}) {
            // init() has cleared these kinds, but removing them again makes sure that the real
            // editors are the ones in place.
            WindowRegistry::remove(kind);
            WindowRegistry::add(kind, [kind](QWidget *o) -> QWidget * {
                if (kind == kRegionEditFormKind)
                    return new TRegionEditForm(o);
                return new TEditFloorForm(o);
            });
        }
        auto typeAndSave = [](const QString &name) {
            // Each queued handler shows the real editor, types the name and saves; the dialog's
            // own result then tells the register whether the save succeeded.
            DialogRunner::push([name](QDialog *d) {
                showWindow(d);
                typeInto(d, "DBEditName", name);
                click(d, "button_save");
                return d->result();
            });
        };
        auto form = openRegister();
        chooseNext(1);
        // The name is typed with a trailing blank and has to arrive in the table without it.
        typeAndSave("南区 ");
        click(form.get(), "button_add");
        QVERIFY2(prompts().texts().isEmpty(), qPrintable(prompts().texts().join('|')));
        QCOMPARE(GetSQLValueStr(kDb, "SELECT REGION_NAME FROM KQ_REGION_TABLE WHERE REGION_RECORD_ID = '003'"), QString("南区"));
        QCOMPARE(GetSQLValueStr(kDb, "SELECT REGION_TYPE FROM KQ_REGION_TABLE WHERE REGION_RECORD_ID = '003'"), QString("项目"));
        // The summary beside the tree counts the new project at once: two were seeded, this is the
        // third.
        QCOMPARE(control<QLabel>(form.get(), "PanelAllProjects_EDIFICE_NUMBER")->text(), QString("3 个房产项目"));

        clickNode(form.get(), "二号楼");
        chooseNext(1); // 增加楼层资料
        typeAndSave("三层");
        click(form.get(), "button_add");
        QVERIFY2(prompts().texts().isEmpty(), qPrintable(prompts().texts().join('|')));
        QCOMPARE(GetSQLValueStr(kDb, "SELECT REGION_TYPE FROM KQ_REGION_TABLE WHERE REGION_RECORD_ID = '002001001'"), QString("楼层"));
        // The new floor lies in a branch that may still be closed, so every branch is opened
        // before the names are collected.
        openAllBranches(form->KQTreeView);
        QTreeWidgetItemIterator it(form->KQTreeView);
        QStringList names;
        for (; *it; ++it)
            names << form->KQTreeView->GetNodeName(*it);
        QVERIFY(names.contains("南区"));
        QVERIFY(names.contains("三层"));

        clickNode(form.get(), "二号楼");
        typeAndSave("二号楼A座");
        click(form.get(), "button_edit");
        QVERIFY2(prompts().texts().isEmpty(), qPrintable(prompts().texts().join('|')));
        // The edit must rename the node in place and leave it selected, or the next command would
        // act on a different region.
        QCOMPARE(form->KQTreeView->GetNodeName(form->KQTreeView->currentItem()), QString("二号楼A座"));
        QCOMPARE(GetSQLValueStr(kDb, "SELECT REGION_NAME FROM KQ_REGION_TABLE WHERE REGION_RECORD_ID = '002001'"),
                 QString("二号楼A座"));
    }
    void realRegionEditors_data()
    {
        addBackendRows();
    }

    // Status rights of a user without the manage right, and project rights at the
    // root: the rooms listed and the caption of the condition strip.
    void viewRights_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<bool>("statusRights");
        QTest::addColumn<QStringList>("statuses");  // the user's status rows
        QTest::addColumn<bool>("regionRights");
        QTest::addColumn<QStringList>("projects");  // the user's project rows
        QTest::addColumn<QStringList>("rooms");     // ROOM_ID listed at the root
        QTest::addColumn<QString>("caption");
        const QString plain = "查找条件：";
        const QString noted = "查找条件(没有房屋状态权限的房屋将不显示)：";
        addBackendTable([&](const BackendRow &row) {
            row("no rights switched on") << false << QStringList() << false << QStringList()
                                         << QStringList{"101", "102", "201"} << plain;
            // Without any row the user's status rights are taken as not set up and hide nothing.
            // Project rights work the other way round: switched on without a row, they leave the
            // list empty.
            row("status rights, no rows") << true << QStringList() << false << QStringList()
                                          << QStringList{"101", "102", "201"} << plain;
            // Only room 102 has this status. The caption changes because rooms are now missing
            // from the list for a reason the user could not see otherwise.
            row("status rights, one status") << true << QStringList{"SS2007000002"} << false
                                             << QStringList() << QStringList{"102"} << noted;
            row("project rights, no rows") << false << QStringList() << true << QStringList()
                                           << QStringList() << plain;
            // Room 201 lies in 002001, a building of project 002: a right on a project covers the
            // regions below it.
            row("project rights, 西区") << false << QStringList() << true << QStringList{"002"}
                                      << QStringList{"201"} << plain;
        });
    }
    void viewRights()
    {
        QFETCH(bool, statusRights);
        QFETCH(QStringList, statuses);
        QFETCH(bool, regionRights);
        QFETCH(QStringList, projects);
        QFETCH(QStringList, rooms);
        QFETCH(QString, caption);
        WindowDb db(currentBackend());
        // The user is no administrator and gets no verify right, as the limits are meant for users
        // without the manage right.
        addUser(kDb, "U02", "业务员", "1", false);
        grant(kDb, "U02", 1, 1, Grant{.add = true, .browse = true});
        logIn(kDb, "U02");
        seedRegions();
        addRoom("O1", "001001", "101", "SS2007000001");
        addRoom("O2", "001001", "102", "SS2007000002");
        addRoom("O3", "002001", "201", "SS2007000003");
        // The status switch is read from this table, the project switch from the global below.
        // Both are in place before the register opens.
        addRow("SYS_ID_TABLE", {{"NAME_ID", "房屋状态管理"}, {"AUTO_ID", statusRights ? "是" : "否"}});
        for (const QString &s : statuses)
            addRow("SYS_USER_STATUS_RIGHT_TABLE", {{"USE_ID", "U02"}, {"ROOM_STATUS_ID", s}});
        for (const QString &p : projects)
            addRow("SYS_USER_REGION_RIGHT_TABLE", {{"USE_ID", "U02"}, {"REGION_RECORD_ID", p}});
        G().RegionRightsEnabled = regionRights;
        auto form = openRegister();
        // Closing the dialog gives the order by house order and room number, so the listed numbers
        // can be compared as an ordered list.
        DialogRunner::push([](QDialog *) { return int(QDialog::Rejected); }); // the sort dialog at the root
        click(form.get(), "RadioButton2");
        QStringList listed;
        for (form->Query->first(); !form->Query->eof(); form->Query->next())
            listed << form->Query->fieldByName("ROOM_ID")->asString();
        QCOMPARE(listed, rooms);
        QCOMPARE(form->KQ3DLabel1->Caption(), caption);
    }

    // The figures of all projects add the projects' stored figures: the areas as
    // exact decimals (summed as floating point, a large area loses its last
    // places), counts as counts.
    void allProjectsFigures_data() { addBackendRows(); }
    void allProjectsFigures()
    {
        WindowDb db(currentBackend());
        logInUser();
        addRegion("001", "G001", "东区", 1, "项目");
        addRegion("002", "G001", "西区", 2, "项目");
        // 0.1 + 0.2 must show as 0.3, and 1234567890.1234 + 0.0001 as 1234567890.1235, with no
        // place lost; the rooms add as 7 + 5 = 12.
        runSql(kDb, "UPDATE KQ_REGION_TABLE SET REGION_HOLD_AREA = 0.1, SUM_INSIDE_AREA = 1234567890.1234, "
                    "SUM_ROOM_NUMBER = 7 WHERE REGION_RECORD_ID = '001'");
        runSql(kDb, "UPDATE KQ_REGION_TABLE SET REGION_HOLD_AREA = 0.2, SUM_INSIDE_AREA = 0.0001, "
                    "SUM_ROOM_NUMBER = 5 WHERE REGION_RECORD_ID = '002'");
        auto form = openRegister();
        // A label is named after its panel and its column, so the column name is enough to find
        // it.
        auto figure = [&](const char *name) { return control<QLabel>(form.get(), QString("PanelAllProjects_") + name)->text(); };
        QCOMPARE(figure("REGION_HOLD_AREA"), QString("0.3 平方米"));
        QCOMPARE(figure("SUM_INSIDE_AREA"), QString("1234567890.1235 平方米"));
        QCOMPARE(figure("SUM_ROOM_NUMBER"), QString("12 套"));
    }

    // A project of two buildings with floors and rooms in three statuses; the
    // rooms mode on the project, and the search narrows it to one floor's rooms.
    void roomGridAndSearch()
    {
        WindowDb db(Backend::SQLite);
        logInUser();
        G().CompanyName = QStringLiteral("河畔置业");
        addRegion("001", "G001", "河畔花园", 1, "项目");
        addRegion("001001", "001", "一号楼", 1, "楼宇");
        addRegion("001002", "001", "二号楼", 2, "楼宇");
        runSql(kDb, "UPDATE KQ_ROOM_STATUS_TABLE SET STATUS_COLOR = '$0080C0FF' WHERE ROOM_STATUS_ID = 'SS2007000002'");
        runSql(kDb, "UPDATE KQ_ROOM_STATUS_TABLE SET STATUS_COLOR = '$00C0FFC0' WHERE ROOM_STATUS_ID = 'SS2007000003'");
        const QStringList statuses{"SS2007000001", "SS2007000002", "SS2007000003"};
        // The counter runs on over floors and buildings. It goes from 0 to 11 and gives each of
        // the three statuses to four rooms.
        int n = 0;
        for (const QString &building : {QStringLiteral("001001"), QStringLiteral("001002")})
            for (int floor = 1; floor <= 2; ++floor) {
                // The floor's three digits are added to the building's id: floor 2 of 001001 is
                // 001001002.
                const QString floorId = building + QStringLiteral("00%1").arg(floor);
                addRegion(floorId, building, QStringLiteral("%1层").arg(floor), floor, "楼层");
                for (int r = 1; r <= 3; ++r, ++n) {
                    const QString id = QStringLiteral("O%1").arg(n, 3, 10, QLatin1Char('0'));
                    // The number is the floor and two digits, so the first room of floor 2 is 201.
                    // The same numbers come back in the second building, which is allowed, as it
                    // is another region.
                    addRoom(id, floorId, QStringLiteral("%1%2").arg(floor).arg(r, 2, 10, QLatin1Char('0')), statuses[n % 3]);
                    // Every figure depends on the counter, so rooms differ and the total can be
                    // worked out. Every third room, the ones in the first status, has no client.
                    runSql(kDb, "UPDATE KQ_ROOM_TABLE SET BUILD_AREA = ?, REAL_SELL_PRICE = ?, REAL_ROOM_MONEY = ?, CLIENT_NAME = ? "
                                "WHERE ROOM_RECORD_ID = ?",
                           {QStringLiteral("%1.25").arg(88 + n), "8500.00", QStringLiteral("%1.10").arg(750000 + n * 1000),
                            n % 3 == 0 ? QString() : QStringLiteral("客户%1").arg(n), id});
                }
            }
        runSql(kDb, "UPDATE KQ_REGION_TABLE SET REGION_HOLD_AREA = 12500.5, SUM_ROOM_NUMBER = 12, SUM_CAR_NUMBER = 0, "
                    "SUM_BUILD_AREA = 1125 WHERE REGION_RECORD_ID = '001'");
        addRow("KQ_REGION_TEXT_TABLE",
               {{"REGION_RECORD_ID", "001"}, {"REGION_TEXT", QByteArray("<p><b>河畔花园</b>：两栋住宅楼，临河而建。</p>")}});
        auto form = openRegister();
        clickNode(form.get(), "河畔花园");
        QCOMPARE(control<QLabel>(form.get(), "PanelRegionTitle")->text(), QString("河畔花园"));
        QCOMPARE(control<QLabel>(form.get(), "PanelRegion_SUM_ROOM_NUMBER")->text(), QString("12 套"));
        QCOMPARE(control<QLabel>(form.get(), "PanelRegion_SUM_CAR_NUMBER")->text(), QString()); // a zero shows blank
        screenshot(form.get(), "EdificeForm-projects");
        click(form.get(), "RadioButton2");
        QCOMPARE(form->Query->recordCount(), 12);
        auto *grid = control<TKQNDBGrid>(form.get(), "DBGrid1");
        // The address column's footer counts the rooms instead of adding anything.
        QCOMPARE(grid->FooterText("ROOM_ADD"), QString("12"));
        // The amounts are 12 * 750000, plus 1000 * (0 + 1 + ... + 11) = 66000, plus 12 * 0.10, in
        // all 9066001.20.
        QCOMPARE(grid->FooterSum("REAL_ROOM_MONEY").toString(2), QString("9066001.20"));
        QCOMPARE(form->Query->fieldByName("STATUS")->asString(), QString("待售"));
        screenshot(form.get(), "EdificeForm-rooms");

        // Both buildings have a node 2层; the click takes the one of 一号楼, as the address below
        // confirms. The list shrinks from 12 rooms to the three of that floor.
        clickNode(form.get(), "2层");
        QCOMPARE(form->Query->recordCount(), 3);
        QCOMPARE(form->Query->fieldByName("ROOM_ADD")->asString(), QString("河畔花园一号楼2层201"));
    }

    // A room's colour follows its status' colour at once when the status table
    // changes: edited in the window's own list, or by another workstation and read again.
    void roomColoursFollowTheStatusTable()
    {
        WindowDb db(Backend::SQLite);
        logInUser();
        addRegion("001", "G001", "河畔花园", 1, "项目");
        addRegion("001001", "001", "一号楼", 1, "楼宇");
        addRegion("001001001", "001001", "1层", 1, "楼层");
        runSql(kDb, "UPDATE KQ_ROOM_STATUS_TABLE SET STATUS_COLOR = '$0080C0FF' WHERE ROOM_STATUS_ID = 'SS2007000002'");
        addRoom("O001", "001001001", "101", "SS2007000002");
        addRoom("O002", "001001001", "102", "SS2007000001");
        auto form = openRegister();
        clickNode(form.get(), "河畔花园");
        click(form.get(), "RadioButton2");
        auto *grid = control<TKQNDBGrid>(form.get(), "DBGrid1");
        QCOMPARE(form->Query->recordCount(), 2);
        // Calls the grid's paint handler directly with an empty canvas and returns the background
        // it chose. Nothing has to be drawn, and the row in the state is all that tells the
        // handler which room is meant.
        const auto colourOf = [&](int row) {
            TCellCanvas canvas;
            TGridDrawState state;
            state.row = row;
            grid->OnApplyCellAttr(grid, form->Query->fieldByName("ROOM_ID"), canvas, state);
            return canvas.brushColor;
        };
        // The row is looked up by status and not assumed, so the test does not depend on the order
        // of the list.
        const int row = form->Query->findRow("ROOM_STATUS_ID", {"SS2007000002"});
        QCOMPARE(colourOf(row), *ColorFromText("$0080C0FF"));
        // This is the register's own open dataset of statuses. Changing it here is what an edit in
        // the window's status list does.
        TKQQuery *statuses = form->QyStatusColor;
        QVERIFY(statuses->locate("ROOM_STATUS_ID", QString("SS2007000002")));
        statuses->edit();
        statuses->fieldByName("STATUS_COLOR")->setText("$000000FF");
        QCOMPARE(colourOf(row), *ColorFromText("$000000FF")); // the open edit shows
        statuses->post();
        QCOMPARE(colourOf(row), *ColorFromText("$000000FF"));
        // The update goes past the open dataset, as a change from another workstation would, so
        // the new colour can appear only after the refresh.
        runSql(kDb, "UPDATE KQ_ROOM_STATUS_TABLE SET STATUS_COLOR = '$00C0FFC0' WHERE ROOM_STATUS_ID = 'SS2007000002'");
        statuses->refresh();
        QCOMPARE(colourOf(row), *ColorFromText("$00C0FFC0"));
    }
};

VELMORA_TEST_MAIN(TestEdificeForm)
#include "tst_edificeform.moc"
