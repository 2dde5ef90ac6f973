// The money query windows and the receipt list behind a statistics row: lists by
// region and search, exact totals, verification against another workstation,
// the room card's request, and the drill-down condition bound as values.
#include "DataWindowFixture.h"
#include "Decimal.h"
#include "KQ3DLABELUnit.h"
#include "KQEditUnit.h"
#include "KQFindFormUnit.h"
#include "ListPreview.h"
#include "ListReport.h"
#include "RequestStandIn.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "KQTreeViewUnit.h"
#include "SellMoneyQueryFormUnit.h"
#include "SetStatusFormUnit.h"
#include "ShowSellRoomMoneyFormUnit.h"
#include "WindowKinds.h"
#include "WindowOpener.h"
#include "WindowRegistry.h"

#include <QDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <memory>
#include <tuple>

using namespace velmora;
using namespace velmora::test;
using namespace velmora::test::registerRows;

namespace {

// Database name that the fixture helpers here take for the main connection; verifyRace uses a
// second connection's name beside it.
const QString kDb = QString::fromLatin1(kMainDatabaseName);

// The list is a function-local static, so requests survive the dialog that took them and also the
// end of a test. init() empties it, otherwise the count of 1 in roomCardAndPlanLine would include
// earlier requests.
QList<RoomCardRequest> &cardRequests()
{
    static QList<RoomCardRequest> r;
    return r;
}
// Takes the place of the room card under kinds::ShowRoom. It shows nothing of its own and just
// records what the opener hands over.
class StandInCard : public QDialog, public TakesRequest<RoomCardRequest> {
public:
    using QDialog::QDialog;
    // Appends a copy, so a test can inspect the request after the dialog is gone.
    void takeRequest(const RoomCardRequest &r) override { cardRequests().append(r); }
};

// Builds one project with two buildings and one room in each. Region ids nest by prefix: 001001
// and 001002 both start with 001, which the region term of receiptList relies on. The names join
// into the room address, for example 河畔花园, 一号楼 and 101.
void addProject()
{
    addRegion("001", "G001", "河畔花园", 1, "项目");
    addRegion("001001", "001", "一号楼", 1, "楼宇");
    addRegion("001002", "001", "二号楼", 2, "楼宇");
    addRoom("R1", "001001", "101", "SS2007000003");
    addRoom("R2", "001002", "201", "SS2007000003");
    runSql(kDb, "UPDATE KQ_ROOM_TABLE SET CLIENT_NAME = '王五' WHERE ROOM_RECORD_ID = 'R1'");
    runSql(kDb, "UPDATE KQ_ROOM_TABLE SET CLIENT_NAME = '赵六' WHERE ROOM_RECORD_ID = 'R2'");
}

// Room comes first here and record id second, the reverse of the registerRows helper it calls. An
// empty line leaves CHARGE_OUGHT_ID as a null value, meaning a receipt without a plan line.
void addReceipt(const QString &room, const QString &id, const QString &date, const QString &money,
                const QString &status = QStringLiteral("未审核"), const QString &line = QString())
{
    // The qualified name is required: inside this namespace the unqualified name finds this
    // function first and hides the helper.
    registerRows::addReceipt(id, room, "首付款",
                             {{"PAY_ROOM_DATE", date + " 00:00:00"}, {"PAY_ROOM_NAME", "房款"}, {"PAY_ROOM_MONEY", money},
                              {"CHARGE_OUGHT_ID", line.isEmpty() ? QVariant() : QVariant(line)}, {"STATUS", status}});
}

// The search dialog of the first show: all data, or closed.
void searchAllData()
{
    // The handler is queued and runs when a dialog opens, so the search dialog must be the next
    // one or the static_cast is wrong. It returns the result that the button click itself set.
    DialogRunner::push([](QDialog *d) {
        static_cast<TKQFindFormBase *>(d)->AllDataButton->click();
        return d->result();
    });
}
void searchCancelled()
{
    DialogRunner::push([](QDialog *) { return int(QDialog::Rejected); });
}

void chooseStatus(const QString &status)
{
    // The status is captured by value because the handler runs after this function has returned.
    // Call it before the click that opens the status dialog.
    DialogRunner::push([status](QDialog *d) {
        static_cast<TSetStatusForm *>(d)->KQComboBox1->setCurrentText(status);
        return int(QDialog::Accepted);
    });
}

// The user 张三 with every right of the money windows.
void signIn()
{
    // The user row comes first, then the grants that refer to it, and the login last, when all
    // rights are stored.
    addUser(kDb, "U01", "张三", "-", true);
    for (int program : {6, 8, 9})
        grant(kDb, "U01", 1, program, Grant{.add = true, .browse = true, .print = true, .verify = true});
    logIn(kDb, "U01");
}

// Queues the answers to the search and sort questions before showing the window, since both are
// asked while it opens. The caller owns the window; declared after the WindowDb, it is destroyed
// before the database goes.
std::unique_ptr<TSellMoneyQueryForm> openReceipts(bool allData = true)
{
    if (allData)
        searchAllData();
    else
        searchCancelled();
    chooseNext(1); // by date
    auto f = std::make_unique<TSellMoneyQueryForm>(nullptr, MoneyQueryDesign(MoneyQueryWindow::Receipts));
    showWindow(f.get());
    return f;
}

// Reads one field from all rows in list order, without surrounding blanks. It moves the window's
// own cursor and leaves it on the first row, so a row selected earlier is no longer current. An
// empty query gives an empty list.
QStringList column(TKQQuery *q, const QString &field)
{
    QStringList out;
    for (q->first(); !q->eof(); q->next())
        out << q->fieldByName(field)->asString().trimmed();
    q->first();
    return out;
}

// What the print button handed the print entry form (nothing: none was opened).
std::optional<PrintRequest> printed(QWidget *w, const QString &button)
{
    registerRequestStandIn(QString(kinds::PrintEntry));
    std::optional<PrintRequest> request;
    DialogRunner::push([&](QDialog *d) {
        // Another kind of dialog fails the cast and leaves the request empty, so the caller sees
        // that no print entry form was opened.
        if (auto *standIn = dynamic_cast<RequestStandIn *>(d))
            request = standIn->Print;
        return int(QDialog::Accepted);
    });
    click(w, button);
    WindowRegistry::remove(QString(kinds::PrintEntry));
    // If no dialog opened, the handler is still queued and holds a reference to the local request,
    // which ends with this function. Clearing also drops any other queued answers.
    DialogRunner::clear();
    return request;
}

// The text of each sum cell travels in FieldName, so the result is the sum line read cell by cell
// from the left.
QStringList exportSums(const PrintRequest &p)
{
    QStringList out;
    for (const TExcelFieldName &c : p.ExportSums)
        out << c.FieldName;
    return out;
}

} // namespace

// Qt Test runs a slot once for each row its _data partner adds, with init() and cleanup() around
// each run. Most tests thus repeat per backend. The usual pattern is to fill the tables, queue
// dialog answers, open the window, then check the list, the prompts and the stored rows.
class TestMoneyQueries : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        WindowRegistry::add(QString(kinds::ShowRoom), [](QWidget *o) -> QWidget * { return new StandInCard(o); });
    }
    void init()
    {
        startWindowTest();
        cardRequests().clear();
    }
    void cleanup()
    {
        // A failed QCOMPARE returns from the test at once and can leave handlers queued, which
        // would then answer dialogs of the next test.
        DialogRunner::clear();
        // The hook set by printList refers to that function's locals, so it must not outlive the
        // test.
        setListPreviewHook({});
    }

    // The first show: all data lists every receipt sorted by date; a building lists
    // its own; a cancelled search lists nothing whatever the region.
    void listsByRegionAndSearch_data() { addBackendRows(); }
    void listsByRegionAndSearch()
    {
        WindowDb db(currentBackend());
        signIn();
        addProject();
        // Inserted as P2, P1, P3 so that insertion order differs from date order; the expected P1,
        // P2, P3 needs the sort.
        addReceipt("R1", "P2", "2026-03-02", "200.00");
        addReceipt("R2", "P1", "2026-03-01", "100.00");
        addReceipt("R1", "P3", "2026-03-03", "300.00");
        auto f = openReceipts();
        QCOMPARE(column(f->Query, "PAY_RECORD_ID"), (QStringList{"P1", "P2", "P3"}));
        QCOMPARE(column(f->Query, "ROOM_ADD"), (QStringList{"河畔花园二号楼201", "河畔花园一号楼101", "河畔花园一号楼101"}));
        clickItem(f.get(), "KQTreeView", "一号楼");
        QCOMPARE(column(f->Query, "PAY_RECORD_ID"), (QStringList{"P2", "P3"}));
        // The footer carries the total label under the status and the row count under the date: 2,
        // for P2 and P3 in building one.
        QCOMPARE(f->DBGrid1->FooterText("STATUS"), QString("合计:"));
        QCOMPARE(f->DBGrid1->FooterText("PAY_ROOM_DATE"), QString("2"));

        auto g = openReceipts(false);
        QCOMPARE(g->Query->recordCount(), 0);
        QCOMPARE(g->KQ3DLabel1->Caption(), QString("查找条件：不显示资料"));
        // Choosing a building that does have receipts must not widen the cancelled search, so the
        // count stays 0.
        clickItem(g.get(), "KQTreeView", "一号楼");
        QCOMPARE(g->Query->recordCount(), 0);
        QVERIFY(prompts().texts().isEmpty());
    }

    // Totals of amounts that binary floats cannot hold: the footer is the exact sum.
    void exactTotals_data() { addBackendRows(); }
    void exactTotals()
    {
        WindowDb db(currentBackend());
        signIn();
        addProject();
        // Four times 123456789012345.67 is 493827156049382.68, and 0.10 plus 0.20 brings it to
        // 493827156049382.98. Near that size doubles lie 1/16 apart, so no double holds the .98.
        const QStringList amounts{"123456789012345.67", "123456789012345.67", "123456789012345.67",
                                  "123456789012345.67", "0.10", "0.20"};
        double floats = 0;
        for (int i = 0; i < amounts.size(); ++i) {
            addReceipt("R1", QString("P%1").arg(i), "2026-03-01", amounts[i]);
            floats += amounts[i].toDouble();
        }
        // Guards the test data: if a float sum happened to print the right figure, the footer
        // check below could not tell exact from inexact adding.
        QVERIFY(QString::number(floats, 'f', 2) != QString("493827156049382.98")); // what floats make of it
        auto f = openReceipts();
        QCOMPARE(f->DBGrid1->FooterSum("PAY_ROOM_MONEY").toString(2), QString("493827156049382.98"));
        // The commission windows sum the same way.
        for (const auto &[room, name, money, status] : {std::tuple{"R1", "契税", "0.10", "未审核"},
                                                        {"R2", "契税", "0.20", "未审核"},
                                                        {"R1", "印花税", "123456789012345.67", "已审核"}})
            addRow("KQ_ROOM_COMMISSION_MONEY_TABLE",
                   {{"ROOM_RECORD_ID", room}, {"COMMISSION_NAME", name}, {"COMMISSION_MONEY", money}, {"STATUS", status}});
        // Answers for the second window's own search and sort questions, queued before it is
        // shown.
        searchAllData();
        chooseNext(2);
        TSellMoneyQueryForm c(nullptr, MoneyQueryDesign(MoneyQueryWindow::FeesDue));
        showWindow(&c);
        QCOMPARE(c.Query->recordCount(), 3);
        // 0.10 + 0.20 + 123456789012345.67. Rows of both statuses and both rooms count towards it.
        QCOMPARE(c.DBGrid1->FooterSum("COMMISSION_MONEY").toString(2), QString("123456789012345.97"));
    }

    // Verifying re-reads the stored status: a record another workstation verified
    // first is refused with the status it found, and nothing is written.
    void verifyRace_data() { addBackendRows(); }
    void verifyRace()
    {
        WindowDb db(currentBackend());
        signIn();
        addProject();
        addReceipt("R1", "P1", "2026-03-01", "100.00");
        addReceipt("R1", "P2", "2026-03-02", "200.00");
        // Opened before the other workstation writes, so the list still holds P1 as 未审核 while the
        // table soon says 已审核.
        auto f = openReceipts();
        {
            // The block closes the second connection before this window tries to verify.
            SecondConnection other(db, "WS2");
            runSql(other.name(), "UPDATE KQ_ROOM_PAY_MONEY_TABLE SET STATUS = '已审核', VERIFY_NAME = '李四' "
                                 "WHERE PAY_RECORD_ID = 'P1'");
        }
        // Row 0 is P1, because the list is sorted by date and P1 is the earlier receipt.
        clickRow(f.get(), "DBGrid1", 0);
        chooseStatus("已审核");
        click(f.get(), "button_check");
        QCOMPARE(prompts().texts(),
                 QStringList{"该记录的状态已经被其他用户审核成 已审核，请重新打开窗口刷新数据后再审核"});
        // The verifier is still 李四; a write by this window would have put 张三 there.
        QCOMPARE(storedValue(kDb, "KQ_ROOM_PAY_MONEY_TABLE", "PAY_RECORD_ID = ?", {"P1"}, "VERIFY_NAME").toString(),
                 QString("李四"));
        // The other record verifies, with this user as verifier; the same status again writes nothing.
        prompts().clear();
        clickRow(f.get(), "DBGrid1", 1);
        chooseStatus("已审核");
        click(f.get(), "button_check");
        QCOMPARE(storedValue(kDb, "KQ_ROOM_PAY_MONEY_TABLE", "PAY_RECORD_ID = ?", {"P2"}, "STATUS").toString(),
                 QString("已审核"));
        QCOMPARE(storedValue(kDb, "KQ_ROOM_PAY_MONEY_TABLE", "PAY_RECORD_ID = ?", {"P2"}, "VERIFY_NAME").toString(),
                 QString("张三"));
        // Back to 未审核: a verified record can be set back.
        chooseStatus("未审核");
        click(f.get(), "button_check");
        QCOMPARE(storedValue(kDb, "KQ_ROOM_PAY_MONEY_TABLE", "PAY_RECORD_ID = ?", {"P2"}, "STATUS").toString(),
                 QString("未审核"));
        QVERIFY(prompts().texts().isEmpty());
    }

    // The room card takes the list's row; the plan-line button names receipts without a line.
    void roomCardAndPlanLine_data() { addBackendRows(); }
    void roomCardAndPlanLine()
    {
        WindowDb db(currentBackend());
        signIn();
        addProject();
        addReceipt("R1", "P1", "2026-03-01", "100.00");
        auto f = openReceipts();
        // Closes the room card at once; what matters is the request it was given, not its result.
        DialogRunner::push([](QDialog *) { return int(QDialog::Rejected); });
        click(f.get(), "SpeedButton10");
        QCOMPARE(cardRequests().size(), 1);
        // The card works on the list's own dataset, not a separate query. The pointer is compared
        // while the window is still alive, and the cast gives both sides the same type.
        QCOMPARE(cardRequests().first().SourceDataSet.data(), static_cast<Dataset *>(f->Query));
        // signIn grants add and verify for the money windows' programs, yet neither reaches the
        // card: the rights in the request are not a copy of this window's.
        QVERIFY(!cardRequests().first().Rights.Add);
        QVERIFY(!cardRequests().first().Rights.Verify);
        // P1 was added without a plan line, so the button can only answer with this message.
        click(f.get(), "SpeedButton1");
        QCOMPARE(prompts().texts(), QStringList{"该收款不是依据房产销售付款计划收取的"});
    }

    // The receipts behind a statistics row: the opener's terms, values bound (a quote
    // in a value is a value), the same columns and footers.
    void receiptList_data() { addBackendRows(); }
    void receiptList()
    {
        WindowDb db(currentBackend());
        signIn();
        addProject();
        addReceipt("R1", "P1", "2026-03-01", "100.00", "已审核");
        addReceipt("R1", "P2", "2026-04-01", "200.00");
        addReceipt("R2", "P3", "2026-03-15", "400.00");
        // The doubled quote is SQL escaping; the stored name is x' OR 1=1.
        runSql(kDb, "UPDATE KQ_ROOM_PAY_MONEY_TABLE SET PAY_ROOM_NAME = 'x'' OR 1=1' WHERE PAY_RECORD_ID = 'P3'");
        // Opens the list window, reads it from inside the dialog handler and rejects it. The
        // handler writes to locals by reference, which works because the dialog is finished before
        // OpenWindow returns and the tuple is built.
        auto open = [](const DrillCondition &c, TUserRights rights) {
            DrillListRequest r{.Title = "河畔花园", .Condition = c, .Rights = rights};
            QStringList ids;
            QString footer;
            bool printable = false;
            DialogRunner::push([&](QDialog *d) {
                auto *w = static_cast<TShowSellRoomMoneyForm *>(d);
                // Shown before anything is read, since the sort question is asked at that moment
                // and the order of the ids depends on it.
                d->show();
                ids = column(w->Query, "PAY_RECORD_ID");
                footer = w->DBGrid->FooterSum("PAY_ROOM_MONEY").toString(2);
                printable = w->Button_Print->isEnabled();
                return int(QDialog::Rejected);
            });
            chooseNext(3); // by amount, asked as the list shows
            OpenWindow(kinds::ShowSellRoomMoney, nullptr, r);
            return std::make_tuple(ids, footer, printable);
        };
        TUserRights print;
        print.Print = true;
        DrillCondition region;
        region.add("B.REGION_RECORD_ID", DrillOp::RegionPrefix, "001")
            .add("A.PAY_ROOM_DATE", DrillOp::GreaterEqual, QDate(2026, 3, 1))
            .add("A.PAY_ROOM_DATE", DrillOp::Less, QDate(2026, 4, 1));
        // The date range is half open: P2 on 1 April is excluded by Less, while P1 on 1 March is
        // kept by GreaterEqual. That leaves 400.00 + 100.00, largest amount first.
        QCOMPARE(open(region, print), std::make_tuple(QStringList{"P3", "P1"}, QString("500.00"), true));
        DrillCondition quoted;
        // Pasted into the SQL text, the quote would end the literal early and turn the rest into a
        // condition. Bound as a value, it matches just P3.
        quoted.add("A.PAY_ROOM_NAME", DrillOp::Equal, "x' OR 1=1");
        QCOMPARE(open(quoted, {}), std::make_tuple(QStringList{"P3"}, QString("400.00"), false));
        // A condition without terms filters nothing: 400.00 + 200.00 + 100.00. Default rights
        // leave the print button disabled.
        QCOMPARE(open({}, {}), std::make_tuple(QStringList{"P3", "P2", "P1"}, QString("700.00"), false));
        QVERIFY(prompts().texts().isEmpty());
    }

    // The print request of each window: its key, template table and designer
    // caption, every print field, the exported columns up to the note and the
    // sum line under the amount; an empty list is handed on too (the entry form's
    // preview says so).
    void printRequest_data()
    {
        // exported is both the number of exported columns and the index of the first print field
        // after them. In each row six fields follow the note: 18 - 12, 14 - 8 and 17 - 11.
        // totalCell is the zero-based position of the amount in the sum line.
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("designCaption");
        QTest::addColumn<int>("printFields");
        QTest::addColumn<int>("exported");
        QTest::addColumn<int>("totalCell");
        QTest::newRow("receipts") << 0 << "SellRoomMoneyForm" << "设置房产销售已收款资料报表(单表报表模版)" << 18 << 12 << 8;
        QTest::newRow("fees") << 1 << "SellCommissionMoney" << "设置房产销售代办费资料报表(单表报表模版)" << 14 << 8 << 6;
        QTest::newRow("fees paid") << 2 << "PayCommissionMoney" << "设置房产销售已收代办费用资料报表(单表报表模版)" << 17 << 11 << 7;
    }
    void printRequest()
    {
        QFETCH(int, window);
        QFETCH(QString, key);
        QFETCH(QString, designCaption);
        QFETCH(int, printFields);
        QFETCH(int, exported);
        QFETCH(int, totalCell);
        WindowDb db(Backend::SQLite);
        signIn();
        addProject();
        addReceipt("R1", "P1", "2026-03-01", "100.25");
        // Like the receipt above, the two fee tables get one row of 100.25, so the same
        // expectations hold whichever window is under test.
        runSql(kDb, "INSERT INTO KQ_ROOM_COMMISSION_MONEY_TABLE (ROOM_RECORD_ID, COMMISSION_NAME, COMMISSION_MONEY, STATUS) "
                    "VALUES ('R1', '契税', '100.25', '未审核')");
        runSql(kDb, "INSERT INTO KQ_ROOM_COMMISSION_PAY_MONEY_TABLE (ROOM_RECORD_ID, PAY_RECORD_ID, PAY_COMMISSION_MONEY, "
                    "STATUS) VALUES ('R1', 'C1', '100.25', '未审核')");
        const TMoneyQueryDesign &design = window == 0   ? MoneyQueryDesign(MoneyQueryWindow::Receipts)
                                          : window == 1 ? MoneyQueryDesign(MoneyQueryWindow::FeesDue)
                                                        : MoneyQueryDesign(MoneyQueryWindow::FeesCollected);
        // The second pass cancels the search and so prints an empty list.
        for (const bool allData : {true, false}) {
            allData ? searchAllData() : searchCancelled();
            chooseNext(1);
            TSellMoneyQueryForm f(nullptr, design);
            showWindow(&f);
            QCOMPARE(f.Query->recordCount(), allData ? 1 : 0);
            const std::optional<PrintRequest> p = printed(&f, "button_print");
            // Must come before the comparisons: it leaves the test when no request arrived, and
            // reading an empty optional is undefined.
            QVERIFY(p);
            QCOMPARE(p->PrintIndex, key);
            QCOMPARE(p->TemplateTable, QString("SYS_PRINT_ROOM_MONEY_TABLE"));
            QCOMPARE(p->DesignCaption, designCaption);
            QCOMPARE(p->MasterFields.size(), printFields);
            QCOMPARE(p->MasterFields.first().FieldName, QString("STATUS"));
            QCOMPARE(p->MasterFields.at(exported).FieldName, QString("VERIFY_DATE")); // the audit columns after the note
            QCOMPARE(p->MasterFields.last().Caption, QString("修改人员"));
            QCOMPARE(p->ExportColumns.size(), exported);
            QCOMPARE(p->ExportColumns.last().FieldName, QString("NOTE"));
            QCOMPARE(p->BookmarkDataSet.data(), static_cast<Dataset *>(f.Query));
            QVERIFY(p->ExportEnabled && p->ExportSerialColumn);
            // Blank cells, then the label, then the amount. For the fees window totalCell is 6,
            // giving seven cells: five blank, 合计: at 5 and 100.25 at 6. An empty list sums to 0
            // without decimals.
            QStringList sums(totalCell + 1, QString());
            sums[totalCell - 1] = "合计:";
            sums[totalCell] = allData ? "100.25" : "0";
            QCOMPARE(exportSums(*p), sums);
        }
        QVERIFY(prompts().texts().isEmpty());
    }

    // The receipts behind a statistics row print under their own key, titled by
    // the row; without the print right nothing is printed.
    void receiptListPrint()
    {
        WindowDb db(Backend::SQLite);
        signIn();
        addProject();
        addReceipt("R1", "P1", "2026-03-01", "100.00");
        for (const bool may : {true, false}) {
            TUserRights rights;
            rights.Print = may;
            std::optional<PrintRequest> p;
            bool opened = false;
            DialogRunner::push([&](QDialog *d) {
                auto *w = static_cast<TShowSellRoomMoneyForm *>(d);
                d->show();
                w->Button_Print->setEnabled(true); // as a key press would reach it
                opened = true;
                // printed() queues a second handler while this one is still running, so the print
                // entry form is answered on top of the open list window.
                p = printed(w, "Button_Print");
                return int(QDialog::Rejected);
            });
            chooseNext(1);
            OpenWindow(kinds::ShowSellRoomMoney, nullptr, DrillListRequest{.Title = "河畔花园", .Rights = rights});
            // Without this check the pass without the right would succeed even if the window never
            // opened, because p would be empty then too.
            QVERIFY(opened);
            QCOMPARE(bool(p), may);
            if (p) {
                QCOMPARE(p->PrintIndex, QString("ShowSellRoomMoneyForm"));
                // The title of the request, here the project name, is put in front of the fixed
                // report name.
                QCOMPARE(p->ExportReportName, QString("河畔花园房产销售已收款资料报表"));
                QCOMPARE(p->ExportColumns.size(), 12);
            }
        }
    }

    // Project rights: at the root a user who may see only some projects lists only
    // their receipts and sees only their projects in the tree; the manage right and
    // the system user see every project.
    void projectScope_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("manage");
        QTest::addColumn<QStringList>("listed");
        struct Case {
            const char *name;
            bool admin, manage;
            QStringList listed;
        };
        const QList<Case> cases{{"own projects", false, false, {"P1"}},
                                {"manage right", false, true, {"P1", "P2"}},
                                {"system user", true, false, {"P1", "P2"}}};
        // The backend is the first column and comes from addBackendCases; the lambda appends the
        // others, in the order the columns were declared.
        addBackendCases(cases, [](QTestData &row, const Case &c) { row << c.admin << c.manage << c.listed; });
    }
    void projectScope()
    {
        QFETCH(int, backend);
        QFETCH(bool, admin);
        QFETCH(bool, manage);
        QFETCH(QStringList, listed);
        WindowDb db{Backend(backend)};
        addUser(kDb, "U02", "李四", "-", admin);
        // The manage right of the test row is carried by the grant's currency flag.
        grant(kDb, "U02", 1, 6, Grant{.browse = true, .print = true, .verify = true, .currency = manage});
        logIn(kDb, "U02");
        addProject();
        addRegion("002", "G001", "山景苑", 2, "项目");
        addRoom("R3", "002", "301", "SS2007000003");
        // P1 lies in building 001001 of project 001 and P2 directly in project 002, so one receipt
        // falls on each side of the user's scope.
        addReceipt("R1", "P1", "2026-03-01", "100.00");
        addReceipt("R3", "P2", "2026-03-02", "200.00");
        // The user is given the project, not its buildings; P1 must still be listed although its
        // room hangs below 001001.
        runSql(kDb, "INSERT INTO SYS_USER_REGION_RIGHT_TABLE (USE_ID, REGION_RECORD_ID) VALUES ('U02', '001')");
        G().RegionRightsEnabled = true;
        // The switch is global and cleanup() does not reset it. The guard turns it off even when a
        // QCOMPARE leaves early, so later tests are not filtered. Declared before the window, it
        // runs after the window is destroyed.
        auto restore = qScopeGuard([] { G().RegionRightsEnabled = false; });
        auto f = openReceipts();
        QCOMPARE(column(f->Query, "PAY_RECORD_ID"), listed);
        f->KQTreeView->rootNode()->setExpanded(true);
        QStringList projects;
        for (int i = 0; i < f->KQTreeView->rootNode()->childCount(); ++i)
            projects << f->KQTreeView->GetNodeName(f->KQTreeView->rootNode()->child(i));
        // Derived from the expected receipts: one receipt means the user's own project alone, two
        // mean both projects in their sort order.
        const QStringList visible = listed.size() == 1 ? QStringList{"河畔花园"} : QStringList{"河畔花园", "山景苑"};
        QCOMPARE(projects, visible);
    }

    // Printing without the print entry form: the list report of the exported columns.
    void printList_data() { addBackendRows(); }
    void printList()
    {
        WindowDb db(currentBackend());
        signIn();
        addProject();
        addReceipt("R1", "P1", "2026-03-01", "100.00");
        QStringList captions;
        QString title;
        // With no print entry form registered, the click ends in the list preview, and this hook
        // notes its title and column captions.
        setListPreviewHook([&](const ListReport &report, const RowSource &) {
            title = report.Title;
            for (const auto &c : report.Columns)
                captions << c.caption;
        });
        auto f = openReceipts();
        click(f.get(), "button_print");
        QCOMPARE(title, QString("房产销售已收款资料报表"));
        // The same 12 columns that printRequest expects the receipts window to export.
        QCOMPARE(captions.size(), 12);
        QCOMPARE(captions.mid(0, 3), (QStringList{"状态", "付款日期", "房产位置"}));
        screenshot(f.get(), "SellRoomMoneyForm");
    }
};

// Supplies main() for the test. The moc include after it is needed because a class with Q_OBJECT
// is defined in this source file rather than in a header.
VELMORA_TEST_MAIN(TestMoneyQueries)
#include "tst_moneyqueries.moc"
