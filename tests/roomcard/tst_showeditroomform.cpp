// The combined room card, opened by kind name on a room of a scratch database as
// the sales chart opens it: editing with the money rules as a table of typed
// inputs and the values stored, a save while another workstation adds a receipt,
// the commission window's total reaching the card's row, and the refusals.
#include "RequestStandIn.h"
#include "DataWindowFixture.h"
#include "EdificeFormUnit.h"
#include "RoomFieldSettings.h"
#include "Decimal.h"
#include "KQDataSourceUnit.h"
#include "KQEditUnit.h"
#include "KQLEditUnit.h"
#include "ListPreview.h"
#include "ListReport.h"
#include "RowSource.h"
#include "KQQueryUnit.h"
#include "RoomFormFixture.h"
#include "RoomTotalsUnit.h"
#include "SelectClientRoomPertainFacilityFormUnit.h"
#include "SelectClientRoomPertainRoomFormUnit.h"
#include "ShowEditRoomFormUnit.h"
#include "WindowRegistry.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>

using namespace velmora;
using namespace velmora::test;

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);

// Kind names of the windows that registerRoomCardWindows sets up for this test. The dialog scripts
// of commissionTotalReachesRow and subWindowsWhileEditing cast the dialog they get to
// RequestStandIn without a check, so the kinds opened there have to stay in this list.
const QStringList kStandIns{"SelectRoomFileForm",
                            "SelectRoomPictureForm",
                            "SelectRoomModelPictureForm",
                            "SelectRoomIntoMneyEditForm",
                            "SelectClientOughtChargeItemForm",
                            "SelectRoomClientCommissionForm",
                            "SelectRoomClientCommissionPayMoneyForm",
                            "SelectRoomEmployeeMoneyForm"};

// Adds one row to the column settings. The caption is made from the order, so order 3 gives 栏目3,
// and the widths are fixed because the tests that use these rows do not look at them.
void addSetting(const QString &field, const QString &type, const QString &findType, int order)
{
    registerRows::addRoomField(field, QStringLiteral("栏目%1").arg(order), type, findType, order,
                               {{"FIELD_WIDTH", 20}, {"FIELD_DISPLAY_WIDTH", 12}});
}

// The settings of every column the money rules read, two statuses, one room of project 一期.
void seed(const QVariantHash &room)
{
    // Settings rows already in the table go first, so the rows added below, with orders 1 to 17,
    // do not mix with others.
    runSql(kDb, "DELETE FROM SYS_ROOM_FIELD_TABLE");
    // S901 is the finished status, whose rooms the card refuses to edit, and S902 the initial one,
    // which the room gets unless a test passes another.
    registerRows::addRoomStatus("S901", "已售", "完成状态", {{"STATUS_COLOR", "$0080FF80"}});
    registerRows::addRoomStatus("S902", "待售", "初始状态", {{"STATUS_COLOR", ""}});
    int slot = 1;
    addSetting("ROOM_ID", "String", "T", slot++);
    addSetting("CLIENT_NAME", "String", "T", slot++);
    addSetting("SELL_AREA", "String", "DT", slot++);
    for (const char *f : {"PUBLIC_AREA", "INSIDE_AREA", "BUILD_AREA", "REAL_SELL_PRICE", "REAL_ROOM_MONEY",
                          "REAL_PERTAIN_ROOM_MONEY", "REAL_PERTAIN_FACILITY_MONEY", "REAL_ROOM_SUM_MONEY",
                          "ROOM_FIRST_PAY_MONEY", "ROOM_PAY_MONEY", "ROOM_OWE_MONEY", "COMMISSION_MONEY",
                          "COMMISSION_PAY_MONEY", "COMMISSION_OWE_MONEY"})
        addSetting(f, "Float", "T", slot++);
    // The values in `room` have to win over the defaults merged with them: refusals passes
    // ROOM_STATUS_ID S901 to get a sold room in place of the S902 given here.
    seedProject();
    registerRows::addBareRoom("R0001", kRoomBuilding, "101",
                              merged({{"HOUSE_ADD", "一期1栋"}, {"ROOM_STATUS_ID", "S902"}}, rowValues(room)));
}

// A user with the room records' rights and the money windows' browse right.
void logInUser(bool moneyBrowse = true)
{
    // The name 张三 is what the tests later expect in EDIT_NAME after a save and in VERIFY_NAME
    // after a verification, so a change here has to be made there too.
    addUser(kDb, "U01", "张三", "1", false);
    grant(kDb, "U01", 1, 1, Grant{.add = true, .browse = true, .print = true, .verify = true});
    for (int program : {2, 3, 4})
        grant(kDb, "U01", 1, program, moneyBrowse);
    logIn(kDb, "U01");
}

// Plays the window that opens the card and owns the open settings query. openCard hands the card a
// pointer to that query, so an Opener must outlive its card; the tests declare it first, and it is
// therefore destroyed last.
struct Opener {
    TKQQuery settings;
    Opener()
    {
        settings.setDatabaseName(kDb);
        settings.setSql({"SELECT  *  FROM  SYS_ROOM_FIELD_TABLE ORDER BY FIELD_ORDER"});
        settings.OpenQuery();
    }
};

// Creates the card through the registry by its kind name, hands it the request and then shows it.
// The result is null when the kind is not registered or makes another type of window, so callers
// check it before use.
std::unique_ptr<TShowEditRoomForm> openCard(Opener &o, const QString &roomId = "R0001")
{
    QWidget *w = WindowRegistry::create("ShowEditRoomForm", nullptr);
    auto *card = qobject_cast<TShowEditRoomForm *>(w);
    // qobject_cast gives null both for a null widget and for one of another type. Deleting `w`
    // covers both, as deleting a null pointer does nothing.
    if (!card) {
        delete w;
        return nullptr;
    }
    // The request goes in before the window is shown, so the card knows its room and settings by
    // then. Money and price both round half up to two decimals, which is why 1000 over an area of
    // 3 is expected as 333.33.
    card->takeRequest(RoomCardRequest{.RoomRecordId = roomId,
                                      .FieldSettingsQuery = &o.settings,
                                      .Money = {2, QStringLiteral("四舍五入")},
                                      .Price = {2, QStringLiteral("四舍五入")}});
    showWindow(card);
    // The card was created without a parent, so the test owns it and it is destroyed when the test
    // function returns, also after a failed check.
    return std::unique_ptr<TShowEditRoomForm>(card);
}

// An input of the table: typed into an editor, or an item chosen in the basis list.
struct Input {
    // Object name of the editor, or "choose:" followed by the name of a combo box. The prefix is
    // seven characters long, and recalculation cuts it off with mid(7), so the two have to change
    // together.
    QString editor;
    QString text;
};

} // namespace

// Lets a QList<Input> travel as a test data column through Qt's meta-type system. The macro
// specialises a Qt template, so it stands at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(QList<Input>)

class TestShowEditRoomForm : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the first test, so the registrations serve the whole run,
    // while init() runs again for every data row.
    void initTestCase()
    {
        registerRoomCardWindows(kStandIns);
    }

    void init()
    {
        startRoomFormTest();
        // A test that fails early can leave scripts that no dialog has used; without this they
        // would answer the dialogs of the next test.
        DialogRunner::clear();
    }

    // Typed inputs in order, then a save: the exact values stored.
    void recalculation_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QVariantHash>("room");
        QTest::addColumn<QList<Input>>("inputs");
        QTest::addColumn<QVariantHash>("expected");
        // Base row for the sale cases: sold by building area, with a buyer and 100000 already
        // paid, so the owed amount differs from the room's sum and a mix-up of the two shows.
        const QVariantHash sold{{"SELL_AREA", "按建筑面积"}, {"CLIENT_NAME", "李四"}, {"ROOM_PAY_MONEY", 100000}};
        struct Case {
            const char *name;
            QVariantHash room;
            QList<Input> inputs;
            QVariantHash expected;
        };
        // Areas 20 + 80 give 100, times 5000 is 500000, less 100000 paid leaves 400000 owed.
        // Typing 490000 back gives 490000 / 100 = 4900 and 390000 owed. Choosing the building area
        // gives 300000 / 120 = 2500. With 1000 / 3 the unit price becomes 333.33, yet the room
        // price stays 1000 and is not worked out again as 999.99. Agency fees owed are 1200 - 1000
        // = 200.
        const QList<Case> cases{
            {"areas and unit price by building area",
             sold,
             {{"KQDBEdit_PUBLIC_AREA", "20"}, {"KQDBEdit_INSIDE_AREA", "80"}, {"KQDBEdit_REAL_SELL_PRICE", "5000"}},
             {{"BUILD_AREA", "100"},
              {"REAL_ROOM_MONEY", "500000"},
              {"REAL_ROOM_SUM_MONEY", "500000"},
              {"ROOM_OWE_MONEY", "400000"},
              {"ROOM_PAY_MONEY", "100000"}}},
            {"room price typed back into the unit price",
             sold,
             {{"KQDBEdit_PUBLIC_AREA", "20"},
              {"KQDBEdit_INSIDE_AREA", "80"},
              {"KQDBEdit_REAL_SELL_PRICE", "5000"},
              {"KQDBEdit_REAL_ROOM_MONEY", "490000"}},
             {{"REAL_SELL_PRICE", "4900"}, {"REAL_ROOM_SUM_MONEY", "490000"}, {"ROOM_OWE_MONEY", "390000"}}},
            {"whole-room basis clears the unit price",
             {{"SELL_AREA", "按建筑面积"}, {"REAL_SELL_PRICE", 4000}},
             {{"choose:KQDBComboBox_SELL_AREA", "按房屋销售"}},
             {{"REAL_SELL_PRICE", ""}, {"SELL_AREA", "按房屋销售"}}},
            {"basis chosen: unit price from the room price",
             {{"SELL_AREA", "按房屋销售"}, {"BUILD_AREA", 120}, {"REAL_ROOM_MONEY", 300000}},
             {{"choose:KQDBComboBox_SELL_AREA", "按建筑面积"}},
             {{"REAL_SELL_PRICE", "2500"}, {"REAL_ROOM_MONEY", "300000"}}},
            {"unit price rounded to its decimals",
             {{"SELL_AREA", "按套内面积"}, {"INSIDE_AREA", 3}},
             {{"KQDBEdit_REAL_ROOM_MONEY", "1000"}},
             {{"REAL_SELL_PRICE", "333.33"}, {"REAL_ROOM_SUM_MONEY", "1000"}}},
            {"no buyer and nothing paid: owed stays empty",
             {{"SELL_AREA", "按房屋销售"}},
             {{"KQDBEdit_REAL_ROOM_MONEY", "250000.5"}},
             {{"REAL_ROOM_SUM_MONEY", "250000.5"}, {"ROOM_OWE_MONEY", ""}}},
            {"agency fees owed follow the stored amounts",
             {{"COMMISSION_MONEY", 1200}, {"COMMISSION_PAY_MONEY", 1000}, {"CLIENT_NAME", "李四"}},
             {{"KQDBEdit_REAL_ROOM_MONEY", "1"}},
             {{"COMMISSION_OWE_MONEY", "200"}, {"ROOM_OWE_MONEY", "1"}}},
        };
        // The values are streamed in the order the columns were added after "backend": room,
        // inputs, expected. A new column has to be added in the same place in both.
        addBackendCases(cases, [](QTestData &row, const Case &c) { row << c.room << c.inputs << c.expected; });
    }
    void recalculation()
    {
        QFETCH(QVariantHash, room);
        QFETCH(QList<Input>, inputs);
        QFETCH(QVariantHash, expected);
        WindowDb db(currentBackend());
        seed(room);
        logInUser();
        Opener o;
        auto card = openCard(o);
        QVERIFY(card);
        click(card.get(), "button_edit");
        QCOMPARE(card->QyShow->state(), DatasetState::Edit);
        // The order of the inputs matters, since each one can trigger a calculation on what the
        // earlier ones left: the room price typed last in the second case is divided by the
        // building area that the first two inputs made.
        for (const Input &in : inputs) {
            if (in.editor.startsWith("choose:"))
                choose(card.get(), in.editor.mid(7), in.text);
            else
                typeInto(card.get(), in.editor, in.text);
        }
        click(card.get(), "button_save");
        // A refused save would show a prompt, so an empty list together with the return to Browse
        // proves the save went through before the stored values are read.
        QCOMPARE(prompts().texts(), QStringList());
        QCOMPARE(card->QyShow->state(), DatasetState::Browse);
        // Values are compared as text, so an expected "" stands for an empty column and not for 0.
        // Columns a case does not name are not checked.
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QCOMPARE(storedRoomValue("R0001", it.key()), it.value().toString());
        QCOMPARE(storedRoomValue("R0001", "EDIT_NAME"), QString("张三"));
    }

    // The card shows the room's price and amounts as the room entry form does.
    void moneyShownAsEverywhere_data() { addBackendRows(); }
    void moneyShownAsEverywhere()
    {
        WindowDb db(currentBackend());
        // The amounts have two decimals, one decimal and one decimal with thousands, so the checks
        // cover the grouping and show that 240000.2 is not padded to 240,000.20.
        seed({{"REAL_SELL_PRICE", "8928.53"}, {"REAL_PERTAIN_FACILITY_MONEY", "0.2"}, {"REAL_ROOM_MONEY", "240000.2"}});
        logInUser();
        Opener o;
        auto card = openCard(o);
        QVERIFY(card);
        QCOMPARE(card->QyShow->fieldByName("REAL_SELL_PRICE")->displayText(), QString("8,928.53"));
        QCOMPARE(card->QyShow->fieldByName("REAL_PERTAIN_FACILITY_MONEY")->displayText(), QString("0.2"));
        QCOMPARE(card->QyShow->fieldByName("REAL_ROOM_MONEY")->displayText(), QString("240,000.2"));
        // The card's editors show them so too, beside the unit price with its places.
        for (const auto &[editor, shown] : {std::pair{"KQDBEdit_REAL_ROOM_MONEY", "240,000.2"},
                                            std::pair{"KQDBEdit_REAL_SELL_PRICE", "8,928.53"}}) {
            // The text is read through the Qt property, so the check needs no knowledge of the
            // editor's class.
            auto *e = card->findChild<QWidget *>(QLatin1String(editor));
            QVERIFY2(e, editor);
            // An editor that has the focus is passed over, so this loop says nothing about how an
            // amount looks while it is being typed.
            if (e->hasFocus())
                continue;
            QCOMPARE(e->property("text").toString(), QString(shown));
        }
        screenshot(card.get(), "room-card-money");
    }

    // The descriptor and print-field lists for 0, 1 and the 26 default settings rows: n + 13 and n + 10,
    // the settings rows between the three fixed entries and one empty entry, the audit columns after.
    void descriptorCounts_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<int>("rows");
        addBackendTable([](const BackendRow &row) {
            // No row at all, a single row and the full default list: the positions after the
            // settings rows shift with the count, and these are its two ends and the smallest
            // step.
            for (int n : {0, 1, 26})
                row(QStringLiteral("%1 rows").arg(n)) << n;
        });
    }
    void descriptorCounts()
    {
        QFETCH(int, rows);
        WindowDb db(currentBackend());
        seed({});
        // seed() has just added its own settings rows; they are removed again so that the number
        // of rows in the table is exactly `rows`.
        runSql(kDb, "DELETE FROM SYS_ROOM_FIELD_TABLE");
        // Pins the length of the default list. If it grew, mid(0, 26) would quietly stop covering
        // the whole list, so the data row has to be changed along with it.
        QCOMPARE(RoomFieldDefaults().size(), 26);
        for (const RoomFieldDefault &r : RoomFieldDefaults().mid(0, rows))
            registerRows::addRoomField(r.name, QString::fromUtf8(r.caption), r.type, r.findType, r.order,
                                       {{"FIELD_WIDTH", r.width}, {"FIELD_DISPLAY_WIDTH", r.displayWidth}});
        logInUser();
        Opener o;
        auto card = openCard(o);
        QVERIFY(card);
        // The 13 are three fixed entries, one empty one and nine after it; the print list has six
        // after it, hence 10. For 26 settings rows that makes 39 and 36.
        QCOMPARE(card->FieldDescriptors.size(), rows + 13);
        QCOMPARE(card->PrintFields.size(), rows + 10);
        QStringList names;
        for (const TFieldsData &d : card->FieldDescriptors)
            names << d.FieldName;
        QCOMPARE(names.mid(0, 3), QStringList({"STATUS", "ROOM_ADD", "HOUSE_ADD"}));
        // value() also gives an empty string for an index past the end, so this check means
        // something only because the list size was compared above.
        QCOMPARE(names.value(rows + 3), QString());
        QCOMPARE(names.mid(rows + 4), QStringList({"VERIFY_NAME", "VERIFY_DATE", "CREATE_NAME", "CREATE_DATE",
                                                   "EDIT_NAME", "EDIT_DATE", "CLIENT_RECORD_ID", "REGION_RECORD_ID",
                                                   "CLIENT_PHONE_NEW"}));
        QCOMPARE(card->PrintFields.value(rows + 3).FieldName, QString());
        QCOMPARE(card->PrintFields.last().FieldName, QString("EDIT_DATE"));
        if (rows > 0)
            QCOMPARE(names.value(3), QString("ROOM_ID"));
        // Entry 0 is STATUS. Entry rows + 11 is the eighth after the empty one at rows + 3, which
        // is REGION_RECORD_ID, so the index moves whenever an entry is put in before it.
        QVERIFY(card->FieldDescriptors[0].Required && card->FieldDescriptors[rows + 11].Required);
    }

    // The card edited here while another workstation adds a receipt: the save writes
    // the room's own columns, the stored paid total holds the receipt and the owed
    // amount follows both.
    void receiptOfAnotherWorkstationHolds_data() { addBackendRows(); }
    void receiptOfAnotherWorkstationHolds()
    {
        WindowDb db(currentBackend());
        // A second connection to the same database, so its writes reach the table without passing
        // through the card's dataset.
        SecondConnection other(db, "OtherWorkstation");
        seed({{"SELL_AREA", "按房屋销售"}, {"CLIENT_NAME", "李四"}, {"REAL_ROOM_MONEY", 300000},
              {"REAL_ROOM_SUM_MONEY", 300000}, {"ROOM_PAY_MONEY", 10000}, {"ROOM_OWE_MONEY", 290000}});
        logInUser();
        Opener o;
        auto card = openCard(o);
        QVERIFY(card);
        click(card.get(), "button_edit");
        typeInto(card.get(), "KQDBEdit_REAL_ROOM_MONEY", "320000");
        // The receipts window of the other workstation: the receipt and the room's totals in one go,
        // written as its own statements.
        runSql(other.name(), "INSERT INTO KQ_ROOM_PAY_MONEY_TABLE (PAY_RECORD_ID, ROOM_RECORD_ID, PAY_TYPE, PAY_ROOM_MONEY, STATUS) "
                             "VALUES ('P1', 'R0001', '房款', 5000, '未审核')");
        // The other workstation works out 300000 - 10000 - 5000 = 285000 from the old price, while
        // 320000 is typed but not yet saved in the card.
        runSql(other.name(), "UPDATE KQ_ROOM_TABLE SET ROOM_PAY_MONEY = 15000, ROOM_OWE_MONEY = 285000 "
                             "WHERE ROOM_RECORD_ID = 'R0001'");
        click(card.get(), "button_save");
        QCOMPARE(prompts().texts(), QStringList());
        QCOMPARE(card->QyShow->state(), DatasetState::Browse);
        QCOMPARE(storedRoomValue("R0001", "REAL_ROOM_MONEY"), QString("320000"));
        QCOMPARE(storedRoomValue("R0001", "ROOM_PAY_MONEY"), QString("15000"));
        // 320000 - 15000 = 305000. The other outcomes would show a fault: 310000 means the card
        // used the paid total it had loaded, and 285000 means it kept the other workstation's owed
        // amount.
        QCOMPARE(storedRoomValue("R0001", "ROOM_OWE_MONEY"), QString("305000"));
        // The card shows the row as stored, and its next save is not refused as stale.
        QCOMPARE(card->QyShow->fieldByName("ROOM_PAY_MONEY")->asDecimal().normalized().toString(), QString("15000"));
        click(card.get(), "button_edit");
        typeInto(card.get(), "KQDBEdit_CLIENT_NAME", "王五");
        click(card.get(), "button_save");
        QCOMPARE(prompts().texts(), QStringList());
        QCOMPARE(storedRoomValue("R0001", "CLIENT_NAME"), QString("王五"));
    }

    // The commission window writes the room's commission total through the card's
    // room row, which carries that column.
    void commissionTotalReachesRow_data() { addBackendRows(); }
    void commissionTotalReachesRow()
    {
        WindowDb db(currentBackend());
        seed({});
        logInUser();
        Opener o;
        auto card = openCard(o);
        QVERIFY(card);
        RoomWindowRequest handed;
        // The script is queued before the click because the click opens the dialog, and the script
        // has to be there to answer it. It writes the total itself, so the total is stored
        // although the dialog ends as Rejected.
        DialogRunner::push([&handed](QDialog *d) {
            // Without a room request an empty one is kept, and the path compared further down
            // would then not match.
            handed = static_cast<RequestStandIn *>(d)->Room.value_or(RoomWindowRequest{});
            Dataset *room = handed.RoomDataSet;
            WriteWithRoomTotals(room, [](const QString &) { return QHash<QString, QVariant>{{"SELL_EMPLOYEE_MONEY", 3500}}; },
                                [] {});
            return int(QDialog::Rejected);
        });
        click(card.get(), "SpeedButton8");
        QCOMPARE(prompts().texts(), QStringList());
        QCOMPARE(handed.MasterDataSetPath, QString("M,ShowEditRoomForm.QyShow"));
        QCOMPARE(handed.Money.Decimals, 2);
        QCOMPARE(storedRoomValue("R0001", "SELL_EMPLOYEE_MONEY"), QString("3500"));
        // The card's own row has to hold the new total as well as the table, without the card
        // being opened again.
        QCOMPARE(card->QyShow->fieldByName("SELL_EMPLOYEE_MONEY")->asDecimal().normalized().toString(), QString("3500"));
        QVERIFY(card->SpeedButton(8)->isEnabled());
    }

    // The attached rooms' total from the money picker while editing: stored with the
    // user's changes so far, the sums following it, and the room back in editing.
    void attachedTotalWhileEditing_data() { addBackendRows(); }
    void attachedTotalWhileEditing()
    {
        WindowDb db(currentBackend());
        // Paid and owed carry fractions, 300000 - 1000.1 = 298999.9, so a sum done in binary
        // floating point could show up in the exact text compared below.
        seed({{"SELL_AREA", "按房屋销售"}, {"CLIENT_NAME", "李四"}, {"REAL_ROOM_MONEY", 300000},
              {"REAL_ROOM_SUM_MONEY", 300000}, {"ROOM_PAY_MONEY", 1000.1}, {"ROOM_OWE_MONEY", 298999.9}});
        logInUser();
        Opener o;
        auto card = openCard(o);
        QVERIFY(card);
        // The attached rooms are added after the card has loaded its row, so their total of 1200 +
        // 500.5 = 1700.5 can reach the card only through the picker.
        for (const auto &[name, money] : {std::pair{"车库", "1200"}, {"储藏室", "500.5"}})
            addRow("KQ_REAL_PERTAIN_ROOM_TABLE",
                   {{"ROOM_RECORD_ID", "R0001"}, {"PERTAIN_ROOM_NAME", name}, {"REAL_PERTAIN_ROOM_MONEY", money}});
        click(card.get(), "button_edit");
        typeInto(card.get(), "KQDBEdit_CLIENT_NAME", "王五");
        DialogRunner::push([](QDialog *d) {
            showWindow(d);
            return int(QDialog::Rejected);
        });
        clickEditButton(card.get(), "KQDBComboEdit_REAL_PERTAIN_ROOM_MONEY");
        QCOMPARE(prompts().texts(), QStringList());
        QCOMPARE(card->QyShow->state(), DatasetState::Edit);
        // No save was clicked, yet the row is already stored: 300000 + 1700.5 = 301700.5, and less
        // 1000.1 paid leaves 300700.4 owed. The typed buyer went in with it, so the cancel below
        // comes after these values were written.
        QCOMPARE(storedRoomValue("R0001", "REAL_PERTAIN_ROOM_MONEY"), QString("1700.5"));
        QCOMPARE(storedRoomValue("R0001", "REAL_ROOM_SUM_MONEY"), QString("301700.5"));
        QCOMPARE(storedRoomValue("R0001", "ROOM_OWE_MONEY"), QString("300700.4"));
        QCOMPARE(storedRoomValue("R0001", "CLIENT_NAME"), QString("王五"));
        click(card.get(), "button_cancel");
        QCOMPARE(card->QyShow->state(), DatasetState::Browse);
    }

    // Verifying writes the status columns only; a status another user verified
    // meanwhile is refused with its name.
    void verify_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("otherFirst");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("message");
        addBackendTable([](const BackendRow &row) {
            // An empty `otherFirst` means nobody else touches the room, and an empty `message`
            // means the verification has to succeed.
            row("verified") << QString() << "S901" << QString();
            row("verified by another user meanwhile")
                << "S903" << "S903" << "该房产的状态已经被其他用户审核成 预留，请重新打开窗口刷新数据后再审核";
        });
    }
    void verify()
    {
        QFETCH(QString, otherFirst);
        QFETCH(QString, status);
        QFETCH(QString, message);
        WindowDb db(currentBackend());
        SecondConnection other(db, "OtherWorkstation");
        seed({{"CLIENT_NAME", "李四"}});
        registerRows::addRoomStatus("S903", "预留", "中间状态", {{"STATUS_COLOR", ""}});
        logInUser();
        Opener o;
        auto card = openCard(o);
        QVERIFY(card);
        // The other user's status is written after the card has loaded the room as S902, so the
        // card verifies from an outdated row.
        if (!otherFirst.isEmpty())
            runSql(other.name(), "UPDATE KQ_ROOM_TABLE SET ROOM_STATUS_ID = ? WHERE ROOM_RECORD_ID = 'R0001'", {otherFirst});
        // Prepares the choice of S901 in the status list before button_Ok asks for it. In the
        // second data row this choice must not be stored, and the room keeps S903.
        chooseListRow("DBGrid1", "ROOM_STATUS_ID", "S901");
        click(card.get(), "button_Ok");
        QCOMPARE(prompts().texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(card->QyShow->state(), DatasetState::Browse);
        QCOMPARE(storedRoomValue("R0001", "ROOM_STATUS_ID"), status);
        QCOMPARE(storedRoomValue("R0001", "VERIFY_NAME"), message.isEmpty() ? QString("张三") : QString());
        // Holds in both data rows: verifying is not an edit, so the editor's name stays empty even
        // when the status was written.
        QCOMPARE(storedRoomValue("R0001", "EDIT_NAME"), QString());
        if (message.isEmpty())
            QCOMPARE(card->Panel3->text(), QString("已售"));
    }

    // The receipts printout lists the room's receipts with what was still owed after
    // each; a receipt that cannot be listed is reported, not dropped silently.
    void receiptsPrintout()
    {
        WindowDb db(Backend::SQLite); // only SQLite keeps an unreadable amount
        seed({{"REAL_ROOM_SUM_MONEY", 300000}, {"CLIENT_NAME", "李四"}});
        logInUser();
        // Raw, for the unreadable amount of P2 the builder's typed values could not hold.
        runSql(kDb, "INSERT INTO KQ_ROOM_PAY_MONEY_TABLE (ROOM_RECORD_ID, PAY_RECORD_ID, PAY_ROOM_ID, PAY_TYPE, "
                    "PAY_ROOM_DATE, PAY_ROOM_MONEY) VALUES ('R0001', 'P1', 'NO-1', '房款', '2026-12-01', 100000), "
                    "('R0001', 'P2', 'NO-2', '房款', '2026-12-01', 'abc'), "
                    "('R0001', 'P3', 'NO-3', '房款', '2026-12-02', 50000.5)");
        Opener o;
        auto card = openCard(o);
        QVERIFY(card);
        QStringList title;
        QStringList owed;
        // The hook receives the report and its rows, and the test collects the title and the owed
        // amounts from them. If the column were missing, `c` would be -1, the loop would not run
        // and the comparison of `owed` would fail.
        setListPreviewHook([&](const ListReport &report, const RowSource &rows) {
            title << report.Title;
            const int c = rows.columnIndex("OWE_ROOM_MONEY");
            for (int r = 0; c >= 0 && r < rows.rowCount(); ++r)
                owed << rows.decimal(r, c).toString(2);
        });
        // The hook holds references to `title` and `owed`. The guard removes it on every way out,
        // including the early return of a failed QCOMPARE, and being declared later it runs before
        // those lists are destroyed.
        const auto unhook = qScopeGuard([] { setListPreviewHook({}); });
        chooseNext(2);
        press(card.get(), Qt::Key_F11);
        QCOMPARE(title, QStringList{"一期1栋101房产销售收款单据"});
        // 300000 - 100000 = 200000, then 200000 - 50000.5 = 149999.50. The unreadable P2 adds no
        // line and does not change the balance carried to P3.
        QCOMPARE(owed, (QStringList{"200000.00", "149999.50"}));
        QCOMPARE(prompts().texts().size(), 1);
        QVERIFY(prompts().texts().value(0).startsWith("票据编号为 NO-2 的收款资料不能列入打印"));
    }

    // Each refusal as the user meets it, with the one message shown and nothing written.
    void refusals_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("roomId");
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<QString>("message");
        struct Case {
            const char *name;
            const char *status;
            const char *roomId;
            Steps steps;
            const char *message;
        };
        // The first case needs the finished status S901. The last one opens the card on R9999,
        // which seed() never adds, so the card comes up without a room row.
        const QList<Case> cases{
            {"edit of a sold room", "S901", "R0001", {step::click("button_edit")}, "状态为： “ 已售 ”  的记录不能编辑"},
            {"save without a room number",
             "S902",
             "R0001",
             {step::click("button_edit"), step::type("KQDBEdit_ROOM_ID", ""), step::click("button_save")},
             "房号字段必须输入"},
            {"close while editing",
             "S902",
             "R0001",
             {step::click("button_edit"), step::click("button_close")},
             "必须先保存或取消新增的数据或修改后的数据"},
            {"documents of a room that is gone", "S902", "R9999", {step::click("SpeedButton1")},
             "没有房产记录，不能有房产电子文档"},
        };
        addBackendCases(cases, [](QTestData &row, const Case &c) {
            row << QString(c.status) << QString(c.roomId) << c.steps << QString(c.message);
        });
    }
    void refusals()
    {
        QFETCH(QString, status);
        QFETCH(QString, roomId);
        WindowDb db(currentBackend());
        seed({{"ROOM_STATUS_ID", status}, {"CLIENT_NAME", "李四"}});
        logInUser();
        Opener o;
        auto card = openCard(o, roomId);
        QVERIFY(card);
        // Only the card is passed; the steps and the expected message stay in the data columns and
        // are not fetched in this function.
        checkRefusal(card.get());
        // R0001 is checked in every case, also when the card was opened on R9999. The room number
        // 101 shows that the emptied one was not stored, and the empty EDIT_NAME that no save took
        // place.
        QCOMPARE(storedRoomValue("R0001", "ROOM_ID"), QString("101"));
        QCOMPARE(storedRoomValue("R0001", "EDIT_NAME"), QString());
        // A refused save or close can leave the card in editing, so the edit is cancelled before
        // the card is destroyed.
        if (card->QyShow->isEditing())
            click(card.get(), "button_cancel");
    }

    // Documents and pictures only while browsing; the receipts and plan windows also
    // while editing, on the card's own room row.
    void subWindowsWhileEditing_data() { addBackendRows(); }
    void subWindowsWhileEditing()
    {
        WindowDb db(currentBackend());
        seed({{"CLIENT_NAME", "李四"}});
        logInUser();
        Opener o;
        auto card = openCard(o);
        QVERIFY(card);
        QVERIFY(card->SpeedButton(1)->isEnabled());
        click(card.get(), "button_edit");
        QVERIFY(!card->SpeedButton(1)->isEnabled());
        QVERIFY(!card->SpeedButton(2)->isEnabled());
        QVERIFY(card->SpeedButton(4)->isEnabled());
        // Stays null if the dialog never opens or carries no room request, and the comparison with
        // QyShow then fails.
        QObject *room = nullptr;
        DialogRunner::push([&room](QDialog *d) {
            room = static_cast<RequestStandIn *>(d)->Room ? static_cast<RequestStandIn *>(d)->Room->RoomDataSet.data() : nullptr;
            return int(QDialog::Rejected);
        });
        click(card.get(), "SpeedButton6");
        QCOMPARE(room, static_cast<QObject *>(card->QyShow));
        // The money pickers are in front while editing, their displays while browsing.
        auto *picker = control<TKQDBComboEdit>(card.get(), "KQDBComboEdit_ROOM_PAY_MONEY");
        auto *display = control<TKQLDBComboEdit>(card.get(), "KQDBEdit_ROOM_PAY_MONEY");
        QWidget *parent = picker->parentWidget();
        // Qt paints later children of a parent over earlier ones, so the position in children()
        // tells which of two overlapping editors is in front. Both have to share this parent for
        // the comparison to mean anything.
        QVERIFY(parent->children().indexOf(picker) > parent->children().indexOf(display));
        screenshot(card.get(), "ShowEditRoomForm");
        click(card.get(), "button_cancel");
        // Cancelling has to turn the order round again, so that the display covers the picker once
        // the card is back in browsing.
        QVERIFY(parent->children().indexOf(picker) < parent->children().indexOf(display));
        QVERIFY(card->SpeedButton(1)->isEnabled());
    }
};

// The test class with Q_OBJECT is defined in this .cpp and not in a header, so its moc output is
// included at the end, after the class.
VELMORA_TEST_MAIN(TestShowEditRoomForm)
#include "tst_showeditroomform.moc"
