// The room windows together, each the real window its opener opens by kind name,
// on either backend, driven as a user drives them: the register opens a sold room
// in the room entry form, that form its receipts; the register's panes open the
// agency fees and their collections, the payment plan with a line's receipts,
// the attachment lists and the room models; the room entry form picks a model;
// the reminder pane opens the room view card. After each, the room's totals in
// the open window, in the register's grid and in the database agree.
#include "PaymentsFixture.h"
#include "AttachmentFormsUnit.h"
#include "EdificeAwakeUnit.h"
#include "KQAppPopFormUnit.h"
#include "EdificeFormUnit.h"
#include "KQEditUnit.h"
#include "MoneyText.h"
#include "KQNDBGridUnit.h"
#include "KQTreeViewUnit.h"
#include "RoomModelEditFormUnit.h"
#include "SelectItemUnit.h"
#include "WindowOpener.h"
#include "WindowKinds.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <tuple>

using namespace velmora;
using namespace velmora::test;

namespace {

const QString kRoom = QStringLiteral("O1");

// A project with one building and one sold room of 100000 on it, nothing received.
void seed()
{
    registerRows::addProjectWithSoldRoom();
}

// A clerk with the register's rights and those of the money programs.
void logInClerk()
{
    addUser(kDb, "U01", "张三", "1", false);
    const Grant all{.add = true, .edit = true, .remove = true, .browse = true, .print = true, .verify = true};
    for (int program = 1; program <= 4; ++program)
        grant(kDb, "U01", 1, program, all);
    logIn(kDb, "U01");
}

std::unique_ptr<TEdificeForm> openRooms()
{
    auto form = std::make_unique<TEdificeForm>();
    showWindow(form.get());
    openAllBranches(form->KQTreeView);
    clickItem(form.get(), "KQTreeView", "一号楼");
    click(form.get(), "RadioButton2");
    clickRow(form.get(), "DBGrid1", 0);
    return form;
}

// The text the register's room grid shows in the column of that caption, row 0.
QString gridText(TEdificeForm *form, const QString &caption)
{
    QAbstractItemModel *m = form->DBGrid1->model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == caption)
            return m->data(m->index(0, c)).toString();
    return QStringLiteral("<no column %1>").arg(caption);
}

QString money(const QString &text) { return StrToMoney(text).toString(2); }
QString editorText(QWidget *w, const QString &name)
{
    auto *e = w->findChild<QLineEdit *>(name);
    return e ? e->text() : QStringLiteral("<no editor %1>").arg(name);
}

// The room's money columns as stored, in the register's row, and in its grid (by caption).
struct Column {
    const char *field;
    const char *caption;
};
void checkRoomEverywhere(TEdificeForm *form, const QList<Column> &columns, const QStringList &expected)
{
    for (int i = 0; i < columns.size(); ++i) {
        const QString field = QLatin1String(columns[i].field);
        QCOMPARE(roomMoney(field, kRoom), expected[i]);
        QCOMPARE(form->Query->fieldByName(field)->asDecimal().toString(2), expected[i]);
        QCOMPARE(money(gridText(form, QString::fromUtf8(columns[i].caption))), expected[i]);
    }
}

const QList<Column> kReceiptColumns{{"ROOM_PAY_MONEY", "累计付款"}, {"ROOM_FIRST_PAY_MONEY", "首付房款"},
                                    {"ROOM_OWE_MONEY", "未付房款"}};
const QList<Column> kFeeColumns{{"COMMISSION_MONEY", "代办费用"}, {"COMMISSION_PAY_MONEY", "已付代办费用"},
                                {"COMMISSION_OWE_MONEY", "未付代办费用"}};

// The next window opened through the dialog runner is shown and handed to `act`;
// it closes with OK. `kind` is checked against its class.
void inNextWindow(const char *className, bool *opened, std::function<void(QDialog *)> act)
{
    DialogRunner::push([=](QDialog *d) {
        *opened = d->inherits(className);
        if (!*opened)
            return int(QDialog::Rejected);
        showWindow(d);
        act(d);
        return int(QDialog::Accepted);
    });
}

// The print entry form as a stand-in: it keeps the request it got and whether the
// printed dataset's controls were off while it was open.
class PrintEntryStandIn : public QDialog, public TakesRequest<PrintRequest> {
public:
    explicit PrintEntryStandIn(QWidget *owner) : QDialog(owner) {}
    void takeRequest(const PrintRequest &r) override { Taken = r; }
    PrintRequest Taken;
};

} // namespace

class TestRoomWindowSeams : public QObject {
    Q_OBJECT
private slots:
    void init() { startWindowTest(); }
    void cleanup() { DialogRunner::clear(); }

    // 编辑F6 opens the room in the room entry form; its 房产销售收款 opens the
    // receipts, where a down payment is added. The form shows the new totals, its
    // save is not refused as a stale row, and the register's grid and the database
    // hold the same figures.
    void receiptThroughRoomForm_data() { addBackendRows(); }
    void receiptThroughRoomForm()
    {
        WindowDb db(currentBackend());
        seed();
        logInClerk();
        auto form = openRooms();
        bool roomForm = false, receipts = false;
        QStringList shown;
        inNextWindow("velmora::TEditRoomForm", &roomForm, [&](QDialog *d) {
            QCOMPARE(editorText(d, "KQDBEdit_ROOM_ID"), QString("101"));
            inNextWindow("velmora::TSelectRoomIntoMneyEditForm", &receipts, [&](QDialog *r) {
                addReceipt(r, "首付款", "30000");
                addReceipt(r, "按揭付款", "20000.5");
                QCOMPARE(prompts().texts(), QStringList());
            });
            click(d, "SpeedButton4");
            QVERIFY(form->Query->isEditing()); // the form's edit goes on
            shown << money(editorText(d, "KQDBEdit_ROOM_PAY_MONEY")) << money(editorText(d, "KQDBEdit_ROOM_FIRST_PAY_MONEY"))
                  << money(editorText(d, "KQDBEdit_ROOM_OWE_MONEY"));
            typeInto(d, "KQDBEdit_CLIENT_NAME", "王五六");
            press(d, Qt::Key_F8);
            QCOMPARE(prompts().texts(), QStringList());
            QVERIFY(!form->Query->isEditing());
        });
        click(form.get(), "button_edit");
        QVERIFY(roomForm);
        QVERIFY(receipts);
        QCOMPARE(shown, (QStringList{"50000.50", "30000.00", "49999.50"}));
        checkRoomEverywhere(form.get(), kReceiptColumns, {"50000.50", "30000.00", "49999.50"});
        QCOMPARE(storedValue(kDb, "KQ_ROOM_TABLE", "ROOM_RECORD_ID = ?", {kRoom}, "CLIENT_NAME").toString().trimmed(),
                 QString("王五六"));
    }

    // Printing from the receipts the register opened, and from the room entry form:
    // the print entry form gets one request with the templates' key, the fields,
    // the print paths, the dataset printed and its export, its controls off meanwhile.
    void printRequests_data() { addBackendRows(); }
    void printRequests()
    {
        WindowDb db(currentBackend());
        seed();
        logInClerk();
        WindowRegistry::add(kinds::PrintEntry, [](QWidget *o) -> QWidget * { return new PrintEntryStandIn(o); });
        const auto unregister = qScopeGuard([] { WindowRegistry::remove(kinds::PrintEntry); });
        auto form = openRooms();
        QList<PrintRequest> printed;
        QList<bool> controlsOff;
        QStringList printedRows; // the printed dataset: its window and name, while the window is open
        auto nextPrint = [&] {
            DialogRunner::push([&](QDialog *d) {
                auto *entry = dynamic_cast<PrintEntryStandIn *>(d);
                if (!entry)
                    return int(QDialog::Rejected);
                printed << entry->Taken;
                Dataset *data = entry->Taken.BookmarkDataSet ? entry->Taken.BookmarkDataSet : entry->Taken.ExportDataSet;
                controlsOff << (data && data->controlsDisabled());
                printedRows << (data && data->parent() ? data->parent()->objectName() + "." + data->objectName() : QString());
                if (entry->Taken.ExportDataSet && entry->Taken.ExportDataSet != data)
                    printedRows.last() += " (exported another)";
                return int(QDialog::Accepted);
            });
        };
        bool receipts = false;
        inNextWindow("velmora::TSelectRoomIntoMneyEditForm", &receipts, [&](QDialog *r) {
            addReceipt(r, "首付款", "30000");
            nextPrint();
            click(r, "Button_Print");
        });
        click(form.get(), "SpeedButton7");
        QVERIFY(receipts);
        bool roomForm = false;
        inNextWindow("velmora::TEditRoomForm", &roomForm, [&](QDialog *d) {
            nextPrint();
            click(d, "Button_Print");
        });
        form->OpenRoomForm(false, false); // browsing the room, as a double click on the grid opens it
        QVERIFY(roomForm);
        QCOMPARE(prompts().texts(), QStringList());
        QCOMPARE(printed.value(0).PrintIndex + "|" + printed.value(1).PrintIndex, QString("SelectRoomIntoMneyEdit|EditRoomForm"));
        QCOMPARE(controlsOff, (QList<bool>{true, true}));

        const PrintRequest &pay = printed[0];
        QCOMPARE(pay.PrintIndex, QString("SelectRoomIntoMneyEdit"));
        QCOMPARE(pay.TemplateTable, QString("SYS_PRINT_MONEY_TABLE"));
        QCOMPARE(pay.TemplateKind, 1);
        QCOMPARE(pay.MasterDataSetPath, QString("M,SelectRoomIntoMneyEditForm.Query"));
        QCOMPARE(printedRows, (QStringList{"SelectRoomIntoMneyEditForm.Query", "EdificeForm.Query"}));
        QVERIFY(pay.ExportEnabled && pay.ExportSerialColumn);
        QVERIFY(pay.Rights.Print); // the print entry form prints only with the caller's print right
        QCOMPARE(pay.ExportReportName, QString("房产销售收款单据"));
        QCOMPARE(pay.ExportTitle.value(0).FieldName, QString("东区一号楼101 王五"));
        QCOMPARE(pay.ExportColumns.value(0).FieldName, QString("STATUS"));
        QCOMPARE(pay.ExportSums.value(3).FieldName, QString("合计:"));
        QCOMPARE(money(pay.ExportSums.value(4).FieldName), QString("30000.00"));

        const PrintRequest &room = printed[1];
        QCOMPARE(room.PrintIndex, QString("EditRoomForm"));
        QCOMPARE(room.TemplateTable, QString("SYS_PRINT_ROOM_TABLE"));
        QCOMPARE(room.MasterDataSetPath, QString("M,EdificeForm.Query"));
        QVERIFY(!room.MasterFields.isEmpty());
        for (const TPrintFields &f : room.MasterFields)
            QVERIFY(f.MasterList && !f.DetailList);
        QVERIFY(!form->Query->controlsDisabled());
    }

    // 代办费用资料: the fees due (two fees), then a collection against them; the
    // register takes the fees' footer total back and the collection window keeps
    // collected and owed.
    void agencyFeesAndCollection_data() { addBackendRows(); }
    void agencyFeesAndCollection()
    {
        WindowDb db(currentBackend());
        seed();
        logInClerk();
        auto form = openRooms();
        bool fees = false, collections = false;
        chooseNext(1);
        inNextWindow("velmora::TSelectRoomClientCommissionForm", &fees, [&](QDialog *d) {
            for (const auto &[name, amount] : {std::pair{"契税代办", "500"}, std::pair{"产权代办", "300.25"}}) {
                press(d, Qt::Key_F5);
                typeInto(d, "KQDBComboEdit_COMMISSION_NAME", QString::fromUtf8(name));
                typeInto(d, "KQDBEdit_COMMISSION_MONEY", QString::fromLatin1(amount));
                press(d, Qt::Key_F8);
            }
        });
        click(form.get(), "Room_Client_Button");
        QVERIFY(fees);
        QCOMPARE(prompts().texts(), QStringList());
        checkRoomEverywhere(form.get(), kFeeColumns, {"800.25", "0.00", "800.25"});

        chooseNext(2);
        inNextWindow("velmora::TSelectRoomClientCommissionPayMoneyForm", &collections,
                     [&](QDialog *d) { addReceipt(d, QString(), "300"); });
        click(form.get(), "Room_Client_Button");
        QVERIFY(collections);
        QCOMPARE(prompts().texts(), QStringList());
        checkRoomEverywhere(form.get(), kFeeColumns, {"800.25", "300.00", "500.25"});
        QVERIFY(!form->Query->isEditing());
    }

    // 房产付款计划: one plan line, then from 收款明细 a receipt against it; the line
    // shows paid and owed, the room its totals, in the plan window, the register
    // and the database.
    void planLineReceipt_data() { addBackendRows(); }
    void planLineReceipt()
    {
        WindowDb db(currentBackend());
        seed();
        logInClerk();
        auto form = openRooms();
        bool plan = false, lineReceipts = false;
        QStringList line;
        inNextWindow("velmora::TSelectClientOughtChargeItemEditForm", &plan, [&](QDialog *d) {
            QCOMPARE(d->findChild<QLabel *>("Label1")->text(), QString("东区一号楼101 王五"));
            waitNextSecond();
            press(d, Qt::Key_F5);
            typeInto(d, "KQDBComboEdit_CHARGE_ITEM_NAME", "首期款");
            typeInto(d, "KQDBComboEdit_CHARGE_LIMIT_DATE", "2026-01-15");
            typeInto(d, "KQDBEdit_CHARGE_CORPUS_MONEY", "40000");
            press(d, Qt::Key_F8);
            QCOMPARE(prompts().texts(), QStringList());
            inNextWindow("velmora::TSelectOughtIntoMneyEditForm", &lineReceipts,
                         [&](QDialog *r) { addReceipt(r, "首付款", "15000"); });
            click(d, "button_pay");
            line << money(editorText(d, "KQDBEdit_CHARGE_PAY_MONEY")) << money(editorText(d, "KQDBEdit_CHARGE_OWE_MONEY"));
        });
        click(form.get(), "Client_Ought_Button");
        QVERIFY(plan);
        QVERIFY(lineReceipts);
        QCOMPARE(prompts().texts(), QStringList());
        QCOMPARE(line, (QStringList{"15000.00", "25000.00"}));
        QCOMPARE(stored("KQ_CLIENT_OUGHT_MONEY_TABLE", "CHARGE_PAY_MONEY", "ROOM_RECORD_ID = ?", {kRoom}), QString("15000.00"));
        QCOMPARE(stored("KQ_CLIENT_OUGHT_MONEY_TABLE", "CHARGE_OWE_MONEY", "ROOM_RECORD_ID = ?", {kRoom}), QString("25000.00"));
        checkRoomEverywhere(form.get(), kReceiptColumns, {"15000.00", "15000.00", "85000.00"});
    }

    // 房屋代理资料 with agency data shown: a commission rate of 3 (per cent) gives
    // the real-sale commission; a new unit price typed in the room entry form
    // recomputes it from the new total at the same rate.
    void agencyContractAndRoomPrice_data() { addBackendRows(); }
    void agencyContractAndRoomPrice()
    {
        WindowDb db(currentBackend());
        seed();
        logInClerk();
        WriteIdValue(kShowAgentRoomsSetting, "是");
        auto form = openRooms();
        bool contract = false, roomForm = false;
        inNextWindow("velmora::TEditContractRoomForm", &contract, [&](QDialog *d) {
            press(d, Qt::Key_F6);
            typeInto(d, "EditRate", "3");
            press(d, Qt::Key_F8);
            QCOMPARE(prompts().texts(), QStringList());
        });
        click(form.get(), "SpeedButton12");
        QVERIFY(contract);
        QCOMPARE(roomMoney("CONTRACT_RATE", kRoom), QString("3.00"));
        QCOMPARE(roomMoney("CONTRACT_REAL_MONEY", kRoom), QString("3000.00"));

        inNextWindow("velmora::TEditRoomForm", &roomForm, [&](QDialog *d) {
            typeInto(d, "KQDBEdit_REAL_SELL_PRICE", "1200");
            press(d, Qt::Key_F8);
            QCOMPARE(prompts().texts(), QStringList());
        });
        click(form.get(), "button_edit");
        QVERIFY(roomForm);
        QCOMPARE(roomMoney("REAL_ROOM_SUM_MONEY", kRoom), QString("120000.00"));
        QCOMPARE(roomMoney("CONTRACT_REAL_MONEY", kRoom), QString("3600.00"));
        QCOMPARE(form->Query->fieldByName("CONTRACT_REAL_MONEY")->asDecimal().toString(2), QString("3600.00"));
    }

    // An attached room from the room entry form's money editor, an attached
    // facility from the register's 附属房产设施: each list's footer total goes into
    // the room, whose total and owed amount follow, in the form, the grid and the
    // database.
    void attachedRoomsAndFacilities_data() { addBackendRows(); }
    void attachedRoomsAndFacilities()
    {
        WindowDb db(currentBackend());
        seed();
        logInClerk();
        auto form = openRooms();
        auto addAttached = [](QDialog *d, const QString &name, const QString &price) {
            waitNextSecond();
            press(d, Qt::Key_F5);
            typeInto(d, "KQDBComboEdit1", name);
            typeInto(d, "KQDBEdit1", price);
            press(d, Qt::Key_F8);
            QCOMPARE(prompts().texts(), QStringList());
        };
        bool roomForm = false, rooms = false, facilities = false;
        QStringList shown;
        inNextWindow("velmora::TEditRoomForm", &roomForm, [&](QDialog *d) {
            inNextWindow("velmora::TSelectClientRoomPertainRoomForm", &rooms,
                         [&](QDialog *w) { addAttached(w, "车位", "50000"); });
            auto *e = d->findChild<TKQDBComboEdit *>("KQDBComboEdit_REAL_PERTAIN_ROOM_MONEY");
            QVERIFY(e);
            QTest::mouseClick(e->button(), Qt::LeftButton);
            shown << money(editorText(d, "KQDBComboEdit_REAL_PERTAIN_ROOM_MONEY"))
                  << money(editorText(d, "KQDBEdit_REAL_ROOM_SUM_MONEY"));
            press(d, Qt::Key_F8);
            QCOMPARE(prompts().texts(), QStringList());
        });
        click(form.get(), "button_edit");
        QVERIFY(roomForm);
        QVERIFY(rooms);
        QCOMPARE(shown, (QStringList{"50000.00", "150000.00"}));
        checkRoomEverywhere(form.get(), {{"REAL_PERTAIN_ROOM_MONEY", "附属房产金额"}, {"REAL_ROOM_SUM_MONEY", "房产金额合计"},
                                         {"ROOM_OWE_MONEY", "未付房款"}},
                            {"50000.00", "150000.00", "150000.00"});

        chooseNext(2);
        inNextWindow("velmora::TSelectClientRoomPertainFacilityForm", &facilities,
                     [&](QDialog *w) { addAttached(w, "燃气", "2500.5"); });
        click(form.get(), "PertainButton");
        QVERIFY(facilities);
        QCOMPARE(prompts().texts(), QStringList());
        checkRoomEverywhere(form.get(), {{"REAL_PERTAIN_FACILITY_MONEY", "附属设施金额"}, {"REAL_ROOM_SUM_MONEY", "房产金额合计"},
                                         {"ROOM_OWE_MONEY", "未付房款"}},
                            {"2500.50", "152500.50", "152500.50"});
    }

    // The model button of the room entry form opens the project's real models;
    // the chosen one's name and areas go into the room, the saved row holds them.
    void roomModelIntoRoomForm_data() { addBackendRows(); }
    void roomModelIntoRoomForm()
    {
        WindowDb db(currentBackend());
        seed();
        logInClerk();
        addRow("KQ_ROOM_MODEL_TABLE", {{"MODEL_RECORD_ID", "M1"}, {"REGION_RECORD_ID", "001"}, {"ROOM_MODEL", "A户型"},
                                       {"PUBLIC_AREA", "12.5"}, {"INSIDE_AREA", 80}, {"BUILD_AREA", "92.5"}});
        addRow("KQ_ROOM_MODEL_TABLE", {{"MODEL_RECORD_ID", "M9"}, {"REGION_RECORD_ID", "002"}, {"ROOM_MODEL", "别处户型"},
                                       {"PUBLIC_AREA", 1}, {"INSIDE_AREA", 1}, {"BUILD_AREA", 2}});
        RoomModelOrder() = QStringLiteral(" ORDER BY ROOM_MODEL");
        auto form = openRooms();
        bool roomForm = false, models = false;
        int listed = -1;
        inNextWindow("velmora::TEditRoomForm", &roomForm, [&](QDialog *d) {
            inNextWindow("velmora::TRoomModelEditForm", &models, [&](QDialog *m) {
                auto *f = static_cast<TRoomModelEditForm *>(m);
                listed = f->findChild<TKQQuery *>("Query")->recordCount();
                clickRow(m, "DBGrid1", 0);
            });
            auto *e = d->findChild<TKQDBComboEdit *>("KQDBComboEdit_ROOM_MODEL");
            QVERIFY(e);
            QTest::mouseClick(e->button(), Qt::LeftButton);
            QCOMPARE(money(editorText(d, "KQDBEdit_BUILD_AREA")), QString("92.50"));
            QCOMPARE(money(editorText(d, "KQDBEdit_PUBLIC_AREA")), QString("12.50"));
            press(d, Qt::Key_F8);
            QCOMPARE(prompts().texts(), QStringList());
        });
        click(form.get(), "button_edit");
        QVERIFY(roomForm);
        QVERIFY(models);
        QCOMPARE(listed, 1); // only the models of the room's project
        QCOMPARE(storedValue(kDb, "KQ_ROOM_TABLE", "ROOM_RECORD_ID = ?", {kRoom}, "MODEL_RECORD_ID").toString().trimmed(),
                 QString("M1"));
        QCOMPARE(roomMoney("BUILD_AREA", kRoom), QString("92.50"));
        QCOMPARE(roomMoney("INSIDE_AREA", kRoom), QString("80.00"));
        QCOMPARE(gridText(form.get(), "户型"), QString("A户型"));
    }

    // The pane's attachment and model windows get their owner and title: the
    // room's pictures list the room's, the project's models the project's.
    void paneListsTheirOwner()
    {
        WindowDb db(Backend::SQLite);
        seed();
        logInClerk();
        for (const auto &[room, picture, title] : {std::tuple{"O1", "P1", "客厅.jpg"}, {"O2", "P2", "别的.jpg"}})
            addRow("KQ_ROOM_MASTER_PICTURE_TABLE",
                   {{"ROOM_RECORD_ID", room}, {"PICTURE_RECORD_ID", picture}, {"PICTURE_TITLE_NAME", title}});
        addRow("KQ_ROOM_MODEL_TABLE",
               {{"MODEL_RECORD_ID", "M1"}, {"REGION_RECORD_ID", "001"}, {"ROOM_MODEL", "A户型"}, {"BUILD_AREA", "92.5"}});
        RoomModelOrder() = QStringLiteral(" ORDER BY ROOM_MODEL");
        auto form = openRooms();
        bool pictures = false, models = false;
        QString title;
        int rows = -1, modelRows = -1;
        chooseNext(1);
        inNextWindow("velmora::TSelectAttachmentForm", &pictures, [&](QDialog *d) {
            auto *f = static_cast<TSelectAttachmentForm *>(d);
            title = f->TitleText();
            rows = f->Query->recordCount();
        });
        click(form.get(), "SpeedButton4");
        QVERIFY(pictures);
        QCOMPARE(title, QString("东区一号楼101"));
        QCOMPARE(rows, 1);

        click(form.get(), "RadioButton1");
        inNextWindow("velmora::TRoomModelEditForm", &models, [&](QDialog *d) {
            modelRows = d->findChild<TKQQuery *>("Query")->recordCount();
            title = d->findChild<QLabel *>("Label1")->text();
        });
        click(form.get(), "SpeedButton3");
        QVERIFY(models);
        QCOMPARE(modelRows, 1);
        QCOMPARE(title, QString("东区"));
    }

    // 相关房产和客户资料 of the reminder pane shows the reminder's room in the view
    // card; the card's receipts list that room's receipts, and add none.
    void viewCardFromReminder_data() { addBackendRows(); }
    void viewCardFromReminder()
    {
        WindowDb db(currentBackend());
        seed();
        logInClerk();
        grant(kDb, "U01", 1, 11, Grant{.browse = true});
        addRow("KQ_ROOM_AWAKE_TABLE", {{"AWAKE_ID", "2026000001"}, {"ROOM_RECORD_ID", "O1"}, {"REGION_RECORD_ID", "001001"},
                                       {"ROOT_REGION_RECORD_ID", "001"}, {"AWAKE_DATE", QDate(2026, 12, 1)},
                                       {"AWAKE_NAME", "交房"}, {"STATUS", "有效提醒"}, {"CREATE_NAME", "张三"}});
        registerRows::addReceipt("P1", "O1", "首付款", {{"PAY_ROOM_DATE", "2026-01-01"}, {"PAY_ROOM_MONEY", 1000}});
        runSql(kDb, "UPDATE KQ_ROOM_TABLE SET ROOM_PAY_MONEY = 1000, ROOM_FIRST_PAY_MONEY = 1000, ROOM_OWE_MONEY = 99000");
        auto form = std::make_unique<TEdificeForm>();
        showWindow(form.get());
        openAllBranches(form->KQTreeView);
        clickItem(form.get(), "KQTreeView", "一号楼");
        click(form.get(), "RadioButton4");
        clickRow(form.get(), "DBGrid3", 0);
        bool card = false, receipts = false;
        QStringList shown;
        int listed = -1;
        inNextWindow("velmora::TShowRoomForm", &card, [&](QDialog *d) {
            shown << editorText(d, "KQDBEdit_ROOM_ID") << editorText(d, "KQDBEdit_CLIENT_NAME")
                  << money(editorText(d, "KQDBEdit_ROOM_OWE_MONEY"));
            inNextWindow("velmora::TSelectRoomIntoMneyEditForm", &receipts, [&](QDialog *r) {
                auto *f = static_cast<TKQAppPopForm *>(r);
                listed = f->Query->recordCount();
                QVERIFY(!f->button_add->isEnabled());
                press(r, Qt::Key_F5);
                QVERIFY(!f->Query->isEditing());
            });
            click(d, "SpeedButton4");
        });
        click(form.get(), "SpeedButton10");
        QVERIFY(card);
        QVERIFY(receipts);
        QCOMPARE(prompts().texts(), QStringList());
        QCOMPARE(shown, (QStringList{"101", "王五", "99000.00"}));
        QCOMPARE(listed, 1);
        QCOMPARE(roomMoney("ROOM_PAY_MONEY", kRoom), QString("1000.00"));
        QCOMPARE(roomMoney("ROOM_OWE_MONEY", kRoom), QString("99000.00"));
    }
};

VELMORA_TEST_MAIN(TestRoomWindowSeams)
#include "tst_roomwindowseams.moc"
