// The room entry form as the register opens it (add, edit, look only), driven on
// its named controls on either backend: new rooms and their refusals, copies,
// the project pick, verification against a second workstation, the sub-window
// buttons that post a new room first, and the form on the default layout.
#include "WindowKinds.h"
#include "RequestStandIn.h"
#include "DataWindowFixture.h"
#include "Database.h"
#include "Decimal.h"
#include "EdificeFormUnit.h"
#include "EditRoomFormUnit.h"
#include "KQ3DLABELUnit.h"
#include "KQChildUnit.h"
#include "KQEditUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "KQTreeViewUnit.h"
#include "SelectClientRoomPertainRoomFormUnit.h"
#include "SelectRegionFormUnit.h"
#include "SelectRoomStatusFormUnit.h"
#include "WindowRegistry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QToolButton>

using namespace velmora;
using namespace velmora::test;

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);
using registerRows::addRegion;
using registerRows::addRoom;
// The name under which the verify test opens its second connection. Passing it to runSql in place
// of kDb makes the statement run as the other workstation's.
const QString kSecond = QStringLiteral("SECOND_WORKSTATION");

// 东区 with 一号楼 (room 101 in it), 西区 with 二号楼.
void seed()
{
    // Region ids nest by prefix: 001001 is the first building below 001, and 002001 the first
    // below 002. The names matter as well, since the tests expect project and building name
    // joined, as in 东区一号楼, in Label240 and HOUSE_ADD.
    addRegion("001", "G001", "东区", 1, "项目");
    addRegion("002", "G001", "西区", 2, "项目");
    addRegion("001001", "001", "一号楼", 1, "楼宇");
    addRegion("002001", "002", "二号楼", 1, "楼宇");
    // Status SS2007000001 reads 待售 on the form, SS2007000002 is 预售 and SS2007000003 is 已售. O1 is
    // the one room seeded, so the row counts in the tests start from 1.
    addRoom("O1", "001001", "101", "SS2007000001");
}

// A sold room: buyer, areas, prices, receipts, fees, a commission and an agency contract.
void sell(const QString &id)
{
    // The figures agree with each other, so keep them in step when changing one. Areas: 12.3456 +
    // 76.5432 = 88.8888, and 88.8888 * 8500 = 755554.80. Sum: 755554.80 + 30000.10 + 0.20 =
    // 785555.10, less 300000.05 paid leaves 485555.05. Commission: 1200 - 1000 = 200. Contract
    // money is 1.5 percent of 755554.80, rounded to 11333.32. The two placeholders are the sale
    // date and the room's record id, in that order.
    runSql(kDb, "UPDATE KQ_ROOM_TABLE SET ROOM_STATUS_ID = 'SS2007000003', CLIENT_NAME = '张三丰', SELL_DATE = ?, "
                "CREATE_NAME = '建档员', "
                "PUBLIC_AREA = 12.3456, INSIDE_AREA = 76.5432, BUILD_AREA = 88.8888, SELL_AREA = '按建筑面积', "
                "REAL_SELL_PRICE = 8500.00, REAL_ROOM_MONEY = 755554.80, REAL_PERTAIN_ROOM_MONEY = 30000.10, "
                "REAL_PERTAIN_FACILITY_MONEY = 0.20, REAL_ROOM_SUM_MONEY = 785555.10, ROOM_FIRST_PAY_MONEY = 200000, "
                "ROOM_PAY_MONEY = 300000.05, ROOM_OWE_MONEY = 485555.05, COMMISSION_MONEY = 1200, "
                "COMMISSION_PAY_MONEY = 1000, COMMISSION_OWE_MONEY = 200, SELL_EMPLOYEE_NAME = '李四', "
                "SELL_EMPLOYEE_MONEY = 3500, CONTRACT_RATE = 1.5, CONTRACT_MONEY = 11333.32, "
                "ROOM_TEXT_FIELD1 = 'HT-2026-0101', ROOM_TEXT_FIELD2 = '110101199001011234', "
                "ROOM_TEXT_FIELD3 = '13800138000', ROOM_TEXT_FIELD4 = '100000', "
                "ROOM_TEXT_FIELD9 = '北京市东城区河畔路八号院三号楼二单元', ROOM_TEXT_NOTE = '按揭三十年' "
                "WHERE ROOM_RECORD_ID = ?",
           {QDateTime(QDate(2026, 12, 1), QTime(0, 0)), id});
}

// An administrator with the register's rights and the browse right of the money windows.
void logInUser()
{
    // Needs an open WindowDb, because the user and the rights are rows of the test database. The
    // tests call it before they open the register.
    addUser(kDb, "U01", "管理员", "1", true);
    grant(kDb, "U01", 1, 1, Grant{.add = true, .browse = true, .print = true, .verify = true});
    for (int program : {2, 3, 4})
        grant(kDb, "U01", 1, program, true);
    logIn(kDb, "U01");
}

// Reads the first column of the first row straight from the database, past any dataset of the
// windows. A missing row and a null both give <null>, while an empty text stays empty, so a test
// expecting <null> must know by other means that the row exists. Blanks at the ends are cut off.
// Money is best compared through Decimal, as the callers do, so that 0 and 0.00 count as equal.
QString stored(const QString &sql, const QVariantList &params = {})
{
    QSqlQuery q = runSql(kDb, sql, params);
    if (!q.next() || q.value(0).isNull())
        return QStringLiteral("<null>");
    return q.value(0).toString().trimmed();
}

// Reads the current row of the form's dataset, including typed values not yet saved; stored() is
// the counterpart for what reached the table.
QString value(TEditRoomForm *f, const char *field) { return f->EditQuery->fieldByName(QLatin1String(field))->asString(); }

using FormScript = std::function<void(TEditRoomForm *)>;

// The next room entry form the register opens is shown, acted on and closed.
void onRoomForm(const FormScript &script)
{
    // Queue this before the click that opens the form: the script runs while that click is still
    // waiting for the dialog to end. That is also why the tests may capture their locals by
    // reference. If another kind of dialog comes up, it is rejected and the script never runs, so
    // a test should also check something the script leaves behind.
    DialogRunner::push([script](QDialog *d) {
        auto *f = qobject_cast<TEditRoomForm *>(d);
        if (!f)
            return int(QDialog::Rejected);
        // The form is shown before the script starts, because the scripts look at focus,
        // visibility and geometry, which are settled only for a shown window.
        showWindow(f);
        script(f);
        return int(QDialog::Rejected);
    });
}

// The register on the rooms of 一号楼.
std::unique_ptr<TEdificeForm> openRegister(const QString &node = QStringLiteral("一号楼"))
{
    // Seed the rooms before calling this, as the register reads them here. Rows changed afterwards
    // are not yet known to it, which the verify test uses on purpose. The caller must keep the
    // returned register alive while room forms are open, since they work on its dataset.
    auto form = std::make_unique<TEdificeForm>();
    showWindow(form.get());
    clickItem(form.get(), "KQTreeView", node);
    click(form.get(), "RadioButton2");
    return form;
}

// The next region picker takes the named node.
void chooseRegion(const QString &name)
{
    // Like onRoomForm, this must be queued before the click that opens the picker. It can be
    // called from inside a room form script, whose own entry has been taken off by then.
    DialogRunner::push([name](QDialog *d) {
        auto *f = qobject_cast<TSelectRegionForm *>(d);
        if (!f)
            return int(QDialog::Rejected);
        showWindow(f);
        openAllBranches(f->TreeView1);
        // The loop does not stop at a match, so of several nodes with the same name the last one
        // is taken. With no match the selection stays as the picker set it, and the OK click goes
        // ahead with that.
        for (QTreeWidgetItemIterator it(f->TreeView1); *it; ++it)
            if (f->TreeView1->GetNodeName(*it) == name)
                f->TreeView1->setCurrentItem(*it);
        // The OK click sets the dialog's result, and that result is handed on, so a pick the
        // window refuses is not reported as accepted.
        click(f, "button_Ok");
        return f->result();
    });
}

// A stand-in of a sub-window: it notes the room it was handed and the room row's state.
struct StandIn {
    static inline QString roomRecordId;
    static inline bool opened = false;
    // Meaningful only after a script queued by next() has run, as install() leaves this and the
    // descriptor count alone. Check opened or roomRecordId first.
    static inline bool roomEditing = false;
    static inline int descriptors = -1; // room print fields handed over, as the money windows read them
    // Call this before the room form opens: the form disables the buttons of windows that are not
    // registered, as subWindowGuards shows. The register itself may already be open.
    static void install(const QString &kind)
    {
        WindowRegistry::remove(kind);
        WindowRegistry::add(kind, [](QWidget *o) -> QWidget * { return new RequestStandIn(QString(), o); });
        opened = false;
        roomRecordId.clear();
    }
    static void next()
    {
        DialogRunner::push([](QDialog *d) {
            const auto &handed = static_cast<RequestStandIn *>(d)->Room;
            Dataset *room = handed ? handed->RoomDataSet.data() : nullptr;
            opened = true;
            roomRecordId = room ? room->fieldByName("ROOM_RECORD_ID")->asString() : QString();
            roomEditing = room && room->isEditing();
            descriptors = handed ? int(handed->PrintFields.size()) : -1;
            return int(QDialog::Accepted);
        });
    }
};

// Qt Test fills a row's values in the order the columns were added. The backend column therefore
// comes before a test's own columns, and the rows stream just the values after it.
void addBackendColumn()
{
    QTest::addColumn<int>("backend");
}

} // namespace

// The tests share one shape. They open a database, log in, seed rows, open the register, queue a
// script for the room form, and then trigger the register's action that opens it. The script
// checks the live form; the code after the trigger checks what was stored. WindowDb is declared
// first so that it is destroyed last, after the register that reads from it.
class TestEditRoomForm : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Qt Test runs this before each data row. Dropping the sub-window kinds gives every test
        // the same start, whichever windows an earlier test registered or the program links in. A
        // test that needs a sub-window must register it itself.
        startWindowTest();
        for (const QString &kind : TEditRoomForm::SubWindowKinds())
            WindowRegistry::remove(kind);
    }
    // A test that stops early can leave scripts queued. Clearing them keeps a leftover from
    // answering the first dialog of the next test.
    void cleanup() { DialogRunner::clear(); }

    // 增加F5 of the register opens the form on a new row of its dataset; the save
    // refuses a blank number, a number the building has and an area or unit price
    // below zero (naming the field), and stores the others.
    void newRoom_data()
    {
        addBackendColumn();
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // An empty message means the save must succeed, and an empty editor means that just the
        // number is typed. "101 " must clash with 101, so the check for duplicates ignores
        // trailing blanks. Zero marks the border of the area rule: 0 is stored, while -1 is
        // refused.
        addBackendTable([&](const BackendRow &row) {
            row("new number") << "102" << "" << "" << "";
            row("blanks only") << "   " << "" << "" << "房号字段必须输入";
            row("number of the building") << "101" << "" << "" << "房号重复";
            row("with a trailing blank") << "101 " << "" << "" << "房号重复";
            row("negative building area") << "102" << "KQDBEdit_BUILD_AREA" << "-88.5" << "建筑面积不能小于零";
            row("negative inside area") << "102" << "KQDBEdit_INSIDE_AREA" << "-1" << "套内面积不能小于零";
            row("negative unit price") << "102" << "KQDBEdit_REAL_SELL_PRICE" << "-8500" << "销售单价不能小于零";
            row("zero area") << "102" << "KQDBEdit_BUILD_AREA" << "0" << "";
        });
    }
    void newRoom()
    {
        QFETCH(QString, number);
        QFETCH(QString, editor);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        WindowDb db(currentBackend());
        logInUser();
        seed();
        auto reg = openRegister();
        QVERIFY(reg->button_add->isEnabled()); // the form is registered
        QString recordId;
        onRoomForm([&](TEditRoomForm *f) {
            // Opening the form for a new room must not raise a message by itself; otherwise the
            // comparison of messages after the save would be off.
            QVERIFY2(prompts().texts().isEmpty(), qPrintable(prompts().texts().join('|')));
            QCOMPARE(f->EditQuery->state(), DatasetState::Insert);
            // The record id is assigned on insert, before anything is saved. It is kept here
            // because it is the sure way to find the row again once the form is closed.
            recordId = value(f, "ROOM_RECORD_ID");
            QCOMPARE(recordId.size(), 12);
            QCOMPARE(value(f, "REGION_RECORD_ID"), QString("001001"));
            QCOMPARE(f->Label240->Caption(), QString("东区一号楼"));
            // The null check turns a form without focus into a failed comparison with an empty
            // name instead of a crash.
            QCOMPARE(f->focusWidget() ? f->focusWidget()->objectName() : QString(), QString("KQDBEdit_ROOM_ID"));
            QVERIFY(!f->Button_Copy->isEnabled());
            QVERIFY(f->Button_Item->isEnabled());
            typeInto(f, "KQDBEdit_ROOM_ID", number);
            if (!editor.isEmpty())
                typeInto(f, editor, typed);
            click(f, "button_save");
            QCOMPARE(prompts().texts(), message.isEmpty() ? QStringList() : QStringList{message});
            // A successful save posts the row and ends the insert. A refused one must leave the
            // row open, so that the user can correct it without typing it all again.
            QCOMPARE(f->EditQuery->isEditing(), !message.isEmpty());
            // After a refusal the unsaved row is still pending. It is cancelled so that the form
            // closes without it and the room count stays at 1.
            if (f->EditQuery->isEditing())
                click(f, "button_cancel");
            click(f, "button_close");
        });
        click(reg.get(), "button_add");
        // QVERIFY and QCOMPARE inside a script return from the lambda alone, not from the test.
        // Without this check the test would go on after a failure in the form and report
        // misleading errors about the database.
        QVERIFY(!QTest::currentTestFailed());
        const int rooms = countRows(kDb, "SELECT COUNT(*) FROM KQ_ROOM_TABLE");
        // The seeded room plus the new one make 2; a refused save leaves 1.
        QCOMPARE(rooms, message.isEmpty() ? 2 : 1);
        if (!message.isEmpty())
            return;
        QCOMPARE(stored("SELECT ROOM_ID FROM KQ_ROOM_TABLE WHERE ROOM_RECORD_ID = ?", {recordId}), number);
        QCOMPARE(stored("SELECT CREATE_NAME FROM KQ_ROOM_TABLE WHERE ROOM_RECORD_ID = ?", {recordId}), QString("管理员"));
        QCOMPARE(stored("SELECT HOUSE_ADD FROM KQ_ROOM_TABLE WHERE ROOM_RECORD_ID = ?", {recordId}), QString("东区一号楼"));
        QCOMPARE(stored("SELECT ROOM_STATUS_ID FROM KQ_ROOM_TABLE WHERE ROOM_RECORD_ID = ?", {recordId}),
                 QString("SS2007000001"));
        QCOMPARE(reg->Query->recordCount(), 2); // the register's grid has the new row
    }

    // Edit mode starts editing; a double click only shows the row.
    void startModes_data()
    {
        addBackendRows();
    }
    void startModes()
    {
        WindowDb db(currentBackend());
        logInUser();
        seed();
        auto reg = openRegister();
        // The form is opened on O1, the single room of the selected building. The script saves but
        // does not close the form; the dialog ends with the script's return value.
        onRoomForm([](TEditRoomForm *f) {
            QCOMPARE(f->EditQuery->state(), DatasetState::Edit);
            QVERIFY(f->button_save->isEnabled());
            screenshot(f, "EditRoomForm-editing");
            typeInto(f, "KQDBEdit_ROOM_ID", "101A");
            click(f, "button_save");
            QCOMPARE(prompts().texts(), QStringList());
            QCOMPARE(f->Label240->Caption(), QString("东区一号楼"));
        });
        click(reg.get(), "button_edit");
        QCOMPARE(stored("SELECT ROOM_ID FROM KQ_ROOM_TABLE WHERE ROOM_RECORD_ID = 'O1'"), QString("101A"));
        // Saving a changed room records the user in EDIT_NAME, whereas a new room gets
        // CREATE_NAME.
        QCOMPARE(stored("SELECT EDIT_NAME FROM KQ_ROOM_TABLE WHERE ROOM_RECORD_ID = 'O1'"), QString("管理员"));

        onRoomForm([](TEditRoomForm *f) {
            QCOMPARE(f->EditQuery->state(), DatasetState::Browse);
            QVERIFY(!f->button_save->isEnabled());
            QVERIFY(f->Button_Copy->isEnabled());
            QVERIFY(!f->Button_Item->isEnabled());
            QCOMPARE(f->Panel3->text(), QString("待售"));
            // The browse twins stand in front of the money pickers.
            QWidget *twin = f->findChild<QWidget *>("KQDBEdit_ROOM_PAY_MONEY");
            QWidget *picker = f->findChild<QWidget *>("KQDBComboEdit_ROOM_PAY_MONEY");
            QCOMPARE(twin->geometry(), picker->geometry());
            // Qt draws sibling widgets in the order of their parent's child list, so a later index
            // lies in front. With equal geometry, the twin's higher index means that it covers the
            // picker completely.
            const QObjectList &order = f->Panel1->children();
            QVERIFY(order.indexOf(twin) > order.indexOf(picker));
        });
        reg->OpenRoomForm(false, false); // the grid's double click
        QVERIFY(!QTest::currentTestFailed());
    }

    // A copy keeps the room and its fittings and starts without its sale; it is
    // refused under the same number and saved under another.
    void copyRoom_data()
    {
        addBackendRows();
    }
    void copyRoom()
    {
        WindowDb db(currentBackend());
        logInUser();
        seed();
        sell("O1");
        // The status is set apart from both the 待售 of a new room and the 已售 written by sell(). The
        // copy's SS2007000002, checked at the end, can then only come from the copied room and not
        // from a default.
        runSql(kDb, "UPDATE KQ_ROOM_TABLE SET ROOM_STATUS_ID = 'SS2007000002' WHERE ROOM_RECORD_ID = 'O1'");
        auto reg = openRegister();
        QString copyId;
        onRoomForm([&](TEditRoomForm *f) {
            click(f, "Button_Copy");
            QCOMPARE(f->EditQuery->state(), DatasetState::Insert);
            copyId = value(f, "ROOM_RECORD_ID");
            QVERIFY(copyId != "O1");
            QCOMPARE(value(f, "ROOM_ID"), QString("101"));
            QCOMPARE(Decimal::fromVariant(value(f, "BUILD_AREA")).toString(4), QString("88.8888"));
            // The sum is worked out anew for the copy. The source has 785555.10 with attached
            // rooms of 30000.10 and facilities of 0.20; without those two the room money of
            // 755554.80 is left.
            QCOMPARE(Decimal::fromVariant(value(f, "REAL_ROOM_SUM_MONEY")).toString(2), QString("755554.80"));
            // The copy clears the sale in two ways: these amounts become zero, while the buyer,
            // date, salesperson and contract columns below become empty. Contract money belongs to
            // the second group although it is an amount.
            for (const char *zero : {"REAL_PERTAIN_ROOM_MONEY", "ROOM_PAY_MONEY", "ROOM_OWE_MONEY", "COMMISSION_MONEY",
                                     "COMMISSION_PAY_MONEY", "COMMISSION_OWE_MONEY", "SELL_EMPLOYEE_MONEY"})
                QVERIFY2(Decimal::fromVariant(value(f, zero)).isZero(), zero);
            for (const char *empty : {"CLIENT_NAME", "SELL_DATE", "SELL_EMPLOYEE_NAME", "CONTRACT_RATE", "CONTRACT_MONEY"})
                QVERIFY2(value(f, empty).isEmpty(), empty);
            QCOMPARE(value(f, "CREATE_NAME"), QString("管理员"));
            QCOMPARE(value(f, "ROOM_TEXT_FIELD1"), QString("HT-2026-0101"));
            click(f, "button_save");
            QCOMPARE(prompts().texts(), QStringList{"房号重复"});
            // The messages add up until they are cleared. Without this the next comparison would
            // still see the refusal of number 101.
            prompts().clear();
            typeInto(f, "KQDBEdit_ROOM_ID", "102");
            click(f, "button_save");
            QCOMPARE(prompts().texts(), QStringList());
            // Copy while editing does nothing.
            click(f, "button_edit");
            QVERIFY(!f->Button_Copy->isEnabled());
            // This drops the edit just begun and not the copy, which the second save has already
            // stored.
            click(f, "button_cancel");
        });
        reg->OpenRoomForm(false, false);
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_ROOM_TABLE"), 2);
        QCOMPARE(stored("SELECT ROOM_ID FROM KQ_ROOM_TABLE WHERE ROOM_RECORD_ID = ?", {copyId}), QString("102"));
        QCOMPARE(stored("SELECT CLIENT_NAME FROM KQ_ROOM_TABLE WHERE ROOM_RECORD_ID = ?", {copyId}), QString("<null>"));
        QCOMPARE(stored("SELECT CONTRACT_RATE FROM KQ_ROOM_TABLE WHERE ROOM_RECORD_ID = ?", {copyId}), QString("<null>"));
        // Stored as zero and not as null. Going through Decimal with two places makes the
        // comparison independent of how many decimals a backend returns.
        QCOMPARE(Decimal::fromVariant(stored("SELECT SELL_EMPLOYEE_MONEY FROM KQ_ROOM_TABLE WHERE ROOM_RECORD_ID = ?",
                                             {copyId}))
                     .toString(2),
                 QString("0.00"));
        QCOMPARE(stored("SELECT CREATE_NAME FROM KQ_ROOM_TABLE WHERE ROOM_RECORD_ID = ?", {copyId}), QString("管理员"));
        QCOMPARE(stored("SELECT ROOM_STATUS_ID FROM KQ_ROOM_TABLE WHERE ROOM_RECORD_ID = ?", {copyId}),
                 QString("SS2007000002"));
        // The source must keep its buyer and its creator: the copy works on a new row and may not
        // write into the old one.
        QCOMPARE(stored("SELECT CLIENT_NAME FROM KQ_ROOM_TABLE WHERE ROOM_RECORD_ID = 'O1'"), QString("张三丰"));
        QCOMPARE(stored("SELECT CREATE_NAME FROM KQ_ROOM_TABLE WHERE ROOM_RECORD_ID = 'O1'"), QString("建档员"));
    }

    // 项目选择 moves the room being edited to another project's building; a room
    // added afterwards in the same window goes there too. Browsing, it does nothing.
    void moveToProject_data()
    {
        addBackendRows();
    }
    void moveToProject()
    {
        WindowDb db(currentBackend());
        logInUser();
        seed();
        auto reg = openRegister();
        onRoomForm([](TEditRoomForm *f) {
            // The pick is queued first because the button opens the region picker at once and
            // returns only when it is closed.
            chooseRegion("二号楼");
            click(f, "Button_Item");
            QCOMPARE(value(f, "REGION_RECORD_ID"), QString("002001"));
            QCOMPARE(f->Label240->Caption(), QString("西区二号楼"));
            click(f, "button_save");
            QCOMPARE(prompts().texts(), QStringList());
            QVERIFY(!f->Button_Item->isEnabled());
            // The register still stands on 一号楼 (001001), so a new row with 002001 proves that the
            // form remembers the building picked last. The cancel below drops this row, which is
            // why the final count is 1.
            click(f, "Button_add");
            QCOMPARE(value(f, "REGION_RECORD_ID"), QString("002001"));
            QCOMPARE(value(f, "HOUSE_ADD"), QString("西区二号楼"));
            click(f, "button_cancel");
        });
        click(reg.get(), "button_edit");
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(stored("SELECT REGION_RECORD_ID FROM KQ_ROOM_TABLE WHERE ROOM_RECORD_ID = 'O1'"), QString("002001"));
        QCOMPARE(stored("SELECT HOUSE_ADD FROM KQ_ROOM_TABLE WHERE ROOM_RECORD_ID = 'O1'"), QString("西区二号楼"));
        // The move has to carry three columns along: the region id, the address text made of the
        // names, and this order id, which for this building equals the region id.
        QCOMPARE(stored("SELECT HOUSE_ORDER_ID FROM KQ_ROOM_TABLE WHERE ROOM_RECORD_ID = 'O1'"), QString("002001"));
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_ROOM_TABLE"), 1);
    }

    // 审核 writes the chosen status and the verifier only; the same status writes
    // nothing; a status another workstation wrote first is named in the refusal.
    void verify_data()
    {
        addBackendColumn();
        QTest::addColumn<QString>("from");       // the room's status when the register read it
        QTest::addColumn<QString>("otherFirst"); // what the other workstation stored meanwhile, '' nothing
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("status");     // stored afterwards
        QTest::addColumn<QString>("verifier");
        QTest::addColumn<QString>("message");
        addBackendTable([&](const BackendRow &row) {
            row("to 预售") << "SS2007000001" << "" << "SS2007000002" << "SS2007000002"
                         << "管理员" << "";
            row("same status") << "SS2007000001" << "" << "SS2007000001" << "SS2007000001"
                               << "<null>" << "";
            row("completed room back to 待售") << "SS2007000003" << "" << "SS2007000001"
                                             << "SS2007000001" << "管理员" << "";
            // The register has read 待售 while the table already holds 已售. Choosing 预售 must then
            // leave SS2007000003 in place, write no verifier and name the status that was found.
            row("verified first elsewhere")
                << "SS2007000001" << "SS2007000003" << "SS2007000002" << "SS2007000003" << "<null>"
                << "该房产的状态已经被其他用户审核成 已售，请重新打开窗口刷新数据后再审核";
        });
    }
    void verify()
    {
        QFETCH(QString, from);
        QFETCH(QString, otherFirst);
        QFETCH(QString, chosen);
        QFETCH(QString, status);
        QFETCH(QString, verifier);
        QFETCH(QString, message);
        WindowDb db(currentBackend());
        SecondConnection other(db, kSecond);
        logInUser();
        seed();
        // The order of the next three statements makes the case. The starting status is stored
        // before the register reads the rows, and the other workstation writes after that, so the
        // form works with an outdated status.
        runSql(kDb, "UPDATE KQ_ROOM_TABLE SET ROOM_STATUS_ID = ? WHERE ROOM_RECORD_ID = 'O1'", {from});
        auto reg = openRegister();
        if (!otherFirst.isEmpty())
            runSql(kSecond, "UPDATE KQ_ROOM_TABLE SET ROOM_STATUS_ID = ? WHERE ROOM_RECORD_ID = 'O1'", {otherFirst});
        onRoomForm([&](TEditRoomForm *f) {
            // Queues the choice for the status list that the click on the next line opens. On the
            // room form button_Ok is the verify button, not a button that closes the form.
            chooseListRow("DBGrid1", "ROOM_STATUS_ID", chosen);
            click(f, "button_Ok");
            QCOMPARE(prompts().texts(), message.isEmpty() ? QStringList() : QStringList{message});
            QCOMPARE(f->EditQuery->state(), DatasetState::Browse);
            // Whether the verification was stored, skipped or refused, the dataset must end up
            // with the form's own update object. Later saves of the room go through it.
            QCOMPARE(f->EditQuery->updateObject(), f->RoomUpdateSQL.data());
            if (message.isEmpty())
                QCOMPARE(f->Panel3->text(), f->EditQuery->fieldByName("STATUS")->asString());
        });
        reg->OpenRoomForm(false, false);
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(stored("SELECT ROOM_STATUS_ID FROM KQ_ROOM_TABLE WHERE ROOM_RECORD_ID = 'O1'"), status);
        QCOMPARE(stored("SELECT VERIFY_NAME FROM KQ_ROOM_TABLE WHERE ROOM_RECORD_ID = 'O1'"), verifier);
        // Verifying is not editing: had the whole row been saved, the user's name would stand
        // here.
        QCOMPARE(stored("SELECT EDIT_NAME FROM KQ_ROOM_TABLE WHERE ROOM_RECORD_ID = 'O1'"), QString("<null>"));
    }

    // A sub-window button on a room being added posts it first, with the room
    // number and record id checks: a number the building has is refused and no
    // window opens; another is stored and the window gets the stored room, which
    // stays in edit state.
    void subWindowPostsNewRoom_data()
    {
        addBackendColumn();
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("message");
        // An empty message stands for a window that opens. A blank number is refused with a text
        // other than the one the save button gives in newRoom, so the two checks must be kept
        // apart when a message changes.
        addBackendTable([&](const BackendRow &row) {
            row("attached rooms, new number") << "SpeedButton3" << "SelectClientRoomPertainRoomForm"
                                              << "102" << "";
            row("attached rooms, number taken") << "SpeedButton3"
                                                << "SelectClientRoomPertainRoomForm" << "101" << "房号重复";
            row("receipts, number taken") << "SpeedButton4" << "SelectRoomIntoMneyEditForm"
                                          << "101" << "房号重复";
            row("receipts, no number") << "SpeedButton4" << "SelectRoomIntoMneyEditForm" << " "
                                       << "房产编号字段里必须输入房号";
            row("commissions, new number") << "SpeedButton7" << "SelectRoomEmployeeMoneyForm"
                                           << "103" << "";
        });
    }
    void subWindowPostsNewRoom()
    {
        QFETCH(QString, button);
        QFETCH(QString, kind);
        QFETCH(QString, number);
        QFETCH(QString, message);
        WindowDb db(currentBackend());
        logInUser();
        seed();
        StandIn::install(kind);
        auto reg = openRegister();
        QString recordId;
        onRoomForm([&](TEditRoomForm *f) {
            recordId = value(f, "ROOM_RECORD_ID");
            typeInto(f, "KQDBEdit_ROOM_ID", number);
            // The script is queued only when a window is expected. After a refusal nothing would
            // use it up, and the next dialog would get it instead.
            if (message.isEmpty())
                StandIn::next();
            click(f, button);
            QCOMPARE(prompts().texts(), message.isEmpty() ? QStringList() : QStringList{message});
            QCOMPARE(StandIn::opened, message.isEmpty());
            // Holds in both outcomes for different reasons. After a refusal the row is still the
            // unsaved insert, and after a success the stored room has been put back into edit
            // state. The cancel below thus discards the first but leaves the second in the table.
            QVERIFY(f->EditQuery->isEditing());
            QVERIFY(f->findChild<QWidget *>(button)->isEnabled());
            click(f, "button_cancel");
        });
        click(reg.get(), "button_add");
        QVERIFY(!QTest::currentTestFailed());
        // Number 102 is found once because it was posted, 101 once because the seeded room has it
        // and the new one was refused, and a blank number not at all.
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_ROOM_TABLE WHERE ROOM_ID = ?", {number.trimmed()}),
                 number.trimmed().isEmpty() ? 0 : 1);
        if (!message.isEmpty())
            return;
        QCOMPARE(StandIn::roomRecordId, recordId);
        QVERIFY(StandIn::roomEditing);
        if (!kind.startsWith("SelectClientRoomPertain")) // the money windows take the room print fields
            QCOMPARE(StandIn::descriptors, 26);           // the default room columns
        QCOMPARE(stored("SELECT ROOM_ID FROM KQ_ROOM_TABLE WHERE ROOM_RECORD_ID = ?", {recordId}), number);
    }

    // The attached rooms' footer total goes back into the room row, from the strip
    // on a browsed room (saved, browsing again) and from the money editor on a room
    // being edited (saved, editing again); an unchanged total saves nothing.
    void attachedRoomsTotal_data()
    {
        addBackendColumn();
        QTest::addColumn<bool>("editing");
        addBackendTable([&](const BackendRow &row) {
            row("browsed") << false;
            row("edited") << true;
        });
    }
    void attachedRoomsTotal()
    {
        QFETCH(bool, editing);
        // The real window (the stand-ins of other tests replace it).
        WindowRegistry::add("SelectClientRoomPertainRoomForm",
                            [](QWidget *o) -> QWidget * { return new TSelectClientRoomPertainRoomForm(o); });
        WindowDb db(currentBackend());
        logInUser();
        seed();
        // The room money is the base of the totals below: 100.10 + 0.10 + 0.20 = 100.40. These
        // tenths have no exact binary form, so adding them as floating point could show up as a
        // difference.
        runSql(kDb, "UPDATE KQ_ROOM_TABLE SET REAL_ROOM_MONEY = 100.10 WHERE ROOM_RECORD_ID = 'O1'");
        auto reg = openRegister();
        // Plays the user of the attached rooms window: the rows are written to the table first and
        // the window is shown afterwards, so that its list and footer sum include them. An empty
        // list opens and accepts the window without changing the total.
        auto attach = [](const QList<std::pair<QString, QString>> &rows) {
            DialogRunner::push([rows](QDialog *d) {
                for (const auto &r : rows)
                    addRow("KQ_REAL_PERTAIN_ROOM_TABLE", {{"ROOM_RECORD_ID", "O1"}, {"PERTAIN_ROOM_NAME", r.first},
                                                          {"REAL_PERTAIN_ROOM_MONEY", r.second}});
                showWindow(d); // the room's list with its footer sum
                return int(QDialog::Accepted);
            });
        };
        onRoomForm([&](TEditRoomForm *f) {
            // The same window is reached in two ways: through the money editor's button while
            // editing, and through the strip button while browsing.
            const QString entry = editing ? "KQDBComboEdit_REAL_PERTAIN_ROOM_MONEY" : "SpeedButton3";
            attach({{"储藏室", "0.10"}, {"车库", "0.20"}});
            if (editing)
                f->findChild<TKQDBComboEdit *>(entry)->ButtonClick();
            else
                click(f, entry);
            QCOMPARE(prompts().texts(), QStringList());
            QCOMPARE(f->EditQuery->state(), editing ? DatasetState::Edit : DatasetState::Browse);
            QCOMPARE(Decimal::fromVariant(value(f, "REAL_ROOM_SUM_MONEY")).toString(2), QString("100.40"));
            // A marker written past the form. A save would replace it with the user's name, so
            // finding X at the end proves that the second visit, with its total still 0.30, saved
            // nothing.
            runSql(kDb, "UPDATE KQ_ROOM_TABLE SET EDIT_NAME = 'X' WHERE ROOM_RECORD_ID = 'O1'");
            attach({});
            if (editing)
                f->findChild<TKQDBComboEdit *>(entry)->ButtonClick();
            else
                click(f, entry);
            // Here the room is in edit state again after the first total was saved. The cancel
            // ends that edit without a further save, which would overwrite the marker.
            if (editing)
                click(f, "button_cancel");
        });
        if (editing)
            click(reg.get(), "button_edit");
        else
            reg->OpenRoomForm(false, false);
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(Decimal::fromVariant(stored("SELECT REAL_PERTAIN_ROOM_MONEY FROM KQ_ROOM_TABLE")).toString(2),
                 QString("0.30"));
        QCOMPARE(Decimal::fromVariant(stored("SELECT REAL_ROOM_SUM_MONEY FROM KQ_ROOM_TABLE")).toString(2),
                 QString("100.40"));
        QCOMPARE(stored("SELECT EDIT_NAME FROM KQ_ROOM_TABLE"), QString("X"));
    }

    // The money windows' buttons wait for their windows; the browse right of the
    // receipts program guards receipts and fee collections; the salespeople's
    // window refuses an empty room list.
    void subWindowGuards()
    {
        WindowDb db(Backend::SQLite);
        addUser(kDb, "U02", "业务员", "1", false);
        // The user may add and browse rooms but has no grant for the receipts program, which the
        // refusal further down depends on. 三号楼 is seeded without rooms, for the check on the empty
        // list.
        grant(kDb, "U02", 1, 1, Grant{.add = true, .browse = true});
        logIn(kDb, "U02");
        seed();
        addRegion("001002", "001", "三号楼", 2, "楼宇");
        auto reg = openRegister("三号楼");
        onRoomForm([](TEditRoomForm *f) {
            // init() has removed the sub-window kinds and none has been registered yet, so these
            // buttons must be disabled even though a room is being added.
            for (const char *b : {"SpeedButton1", "SpeedButton2", "SpeedButton3", "SpeedButton4", "SpeedButton5",
                                  "SpeedButton6", "SpeedButton7", "SpeedButton8", "Button_Print"})
                QVERIFY2(!f->findChild<QWidget *>(b)->isEnabled(), b);
            QVERIFY(!f->findChild<TKQDBComboEdit *>("KQDBComboEdit_ROOM_PAY_MONEY")->ButtonEnabled());
            click(f, "button_cancel");
        });
        click(reg.get(), "button_add");
        QVERIFY(!QTest::currentTestFailed());

        // Registering the two kinds is enough for the room form opened next; the register stays
        // open. No script is queued with next(), as neither window may come up.
        StandIn::install("SelectRoomIntoMneyEditForm");
        StandIn::install("SelectRoomEmployeeMoneyForm");
        onRoomForm([](TEditRoomForm *f) {
            typeInto(f, "KQDBEdit_ROOM_ID", "301");
            click(f, "SpeedButton4");
            QCOMPARE(prompts().texts(), QStringList{"您没有房产销售收付款资料的浏览权限"});
            // The right is checked before the new room is posted, so a refused user does not leave
            // a half-entered room 301 in the table.
            QCOMPARE(f->EditQuery->state(), DatasetState::Insert); // nothing posted
            click(f, "button_cancel");
            prompts().clear();
            // With the insert cancelled the building has no rooms left, which is the state the
            // salespeople's button must refuse.
            QVERIFY(f->EditQuery->isEmpty());
            click(f, "SpeedButton7");
            QCOMPARE(prompts().texts(), QStringList{"没有房产记录"});
            QVERIFY(!StandIn::opened);
        });
        click(reg.get(), "button_add");
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_ROOM_TABLE WHERE ROOM_ID = '301'"), 0);
    }

    // 删除 asks and deletes the room with the register's cascade; 打印 hands the
    // print entry form the room template and the configured columns as master fields.
    void deleteAndPrint_data()
    {
        addBackendRows();
    }
    void deleteAndPrint()
    {
        WindowDb db(currentBackend());
        logInUser();
        seed();
        // The second room gives the form a row to move to after the delete: the dataset then
        // counts 1 and the building's caption stays.
        addRoom("O2", "001001", "102", "SS2007000001");
        // A dependent row of O1, there to show that the delete takes the attached rooms with it.
        addRow("KQ_REAL_PERTAIN_ROOM_TABLE",
               {{"ROOM_RECORD_ID", "O1"}, {"PERTAIN_ROOM_NAME", "车库"}, {"REAL_PERTAIN_ROOM_MONEY", 100}});
        WindowRegistry::add("SelectPrintTableForm", [](QWidget *o) -> QWidget * { return new RequestStandIn(QString(), o); });
        PrintRequest handed;
        DialogRunner::clear();
        auto reg = openRegister();
        onRoomForm([&](TEditRoomForm *f) {
            QVERIFY(f->Button_Print->isEnabled());
            DialogRunner::push([&](QDialog *d) {
                handed = static_cast<RequestStandIn *>(d)->Print.value_or(PrintRequest{});
                return int(QDialog::Accepted);
            });
            click(f, "Button_Print");
            QCOMPARE(value(f, "ROOM_RECORD_ID"), QString("O1"));
            // The answer has to be queued before the click, since the confirmation is asked and
            // answered within it.
            answerNext(true);
            click(f, "button_delete");
            QCOMPARE(prompts().texts(), QStringList{"请确认是否删除 ?"});
            QCOMPARE(f->EditQuery->recordCount(), 1);
            QCOMPARE(f->Label240->Caption(), QString("东区一号楼"));
        });
        reg->OpenRoomForm(false, false);
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_ROOM_TABLE WHERE ROOM_RECORD_ID = 'O1'"), 0);
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_REAL_PERTAIN_ROOM_TABLE"), 0);
        QCOMPARE(handed.PrintIndex, QString("EditRoomForm"));
        QCOMPARE(handed.TemplateKind, 1);
        QCOMPARE(handed.DesignCaption, QString("设置房产资料报表(单表报表模版)"));
        QCOMPARE(handed.MasterDataSetPath, QString("M,EdificeForm.Query"));
        QCOMPARE(handed.TemplateTable, QString("SYS_PRINT_ROOM_TABLE"));
        QVERIFY(handed.Rights.Print); // the print entry form prints only with it
        QVERIFY(handed.TemplateFolder.isEmpty());
        const TPrintFieldsArray fields = handed.MasterFields;
        QCOMPARE(fields.size(), 26); // the default room columns
        QCOMPARE(fields.first().FieldName, QString("ROOM_ID"));
        QCOMPARE(fields.first().Caption, QString("房号"));
        QVERIFY(fields.first().MasterList);
        QVERIFY(!fields.first().DetailList);
    }

    // The form opens centred over the main window, 50 pixels from the screen's top, not at its left edge.
    void placedOverMainWindow()
    {
        WindowDb db(Backend::SQLite);
        logInUser();
        seed();
        QWidget main;
        // The window's top is 60 while the form is expected at 50, so a form merely lined up with
        // the main window's top would fail.
        main.setGeometry(120, 60, 1400, 900);
        showWindow(&main);
        SetMainWindow(&main);
        // The main window is a local variable, so the global pointer to it must be reset before it
        // is destroyed. The guard does so even when a failed check leaves the test early.
        const auto forget = qScopeGuard([] { SetMainWindow(nullptr); });
        auto reg = openRegister();
        QRect placed;
        onRoomForm([&](TEditRoomForm *f) {
            // The geometry is copied while the form exists. If the script never ran, the rectangle
            // stays invalid and the check after the click reports it.
            placed = f->frameGeometry();
            screenshot(f, "EditRoomFormPlaced");
            click(f, "button_close");
        });
        click(reg.get(), "button_edit");
        QVERIFY(placed.isValid());
        QCOMPARE(placed.top(), 50);
        // One pixel of tolerance covers the rounding when a width is halved.
        QVERIFY2(qAbs(placed.center().x() - main.frameGeometry().center().x()) <= 1,
                 qPrintable(QString("%1 over %2").arg(placed.center().x()).arg(main.frameGeometry().center().x())));
    }


    // The default field layout with a sold room: every caption and editor inside
    // the field panel, none overlapping another, no caption cut off.
    void soldRoomOnDefaultLayout()
    {
        WindowDb db(Backend::SQLite);
        logInUser();
        seed();
        sell("O1");
        auto reg = openRegister();
        onRoomForm([](TEditRoomForm *f) {
            QCOMPARE(f->Panel3->text(), QString("已售"));
            QCOMPARE(value(f, "CLIENT_NAME"), QString("张三丰"));
            QCOMPARE(f->Label(17)->text(), QString("客户名称"));
            QVERIFY(!f->Label(22)->isVisible());
            // 联系地址 in slot 21 widens over the free slots 22 to 24.
            QCOMPARE(f->findChild<QWidget *>("KQDBEdit_ROOM_TEXT_FIELD9")->width(), 768);
            // The note moves up under row 7, the last used one.
            QCOMPARE(f->findChild<QWidget *>("KQDBEdit_ROOM_TEXT_NOTE")->y(), 150);
            // The field area is the part of Panel1 above the status panel, Panel3.
            const QRect field(0, 0, f->Panel1->width(), f->Panel3->y());
            QList<QWidget *> shown;
            for (QWidget *w : f->Panel1->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                // Widgets lying wholly outside the field area are skipped. One that crosses its
                // edge still intersects it, so it is kept and then fails the containment check.
                if (!w->isVisible() || w == f->Panel3 || !field.intersects(w->geometry()))
                    continue;
                QVERIFY2(field.contains(w->geometry()), qPrintable(w->objectName()));
                // A label narrower than its size hint would cut off its text.
                if (auto *l = qobject_cast<QLabel *>(w))
                    QVERIFY2(l->width() >= l->sizeHint().width(), qPrintable(l->text()));
                shown << w;
            }
            // An editor and its browse twin share one place on purpose, so such a pair may
            // overlap. Both orders of the names are tried because either one can come first in the
            // list.
            auto twins = [f](QWidget *a, QWidget *b) {
                for (const auto &[e, t] : RoomEntrySlotOptions().Twins)
                    if ((a->objectName() == e && b->objectName() == t) || (a->objectName() == t && b->objectName() == e))
                        return true;
                return false;
            };
            // Starting j at i + 1 compares each pair once and no widget with itself. Widgets that
            // merely touch share no pixel and do not count as overlapping.
            for (int i = 0; i < shown.size(); ++i)
                for (int j = i + 1; j < shown.size(); ++j)
                    if (!twins(shown[i], shown[j]))
                        QVERIFY2(!shown[i]->geometry().intersects(shown[j]->geometry()),
                                 qPrintable(shown[i]->objectName() + " / " + shown[j]->objectName()));
            // Guards against an empty success: with few or no visible widgets the checks above
            // would pass without having tested the layout.
            QVERIFY(shown.size() > 40);
            screenshot(f, "EditRoomForm-sold");
        });
        reg->OpenRoomForm(false, false);
        QVERIFY(!QTest::currentTestFailed());
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in a source file
// and not in a header.
VELMORA_TEST_MAIN(TestEditRoomForm)
#include "tst_editroomform.moc"
