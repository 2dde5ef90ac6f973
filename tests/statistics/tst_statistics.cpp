// The statistics windows over a fixture of known sums: rows per region (the own
// row and the child subtrees), exact totals of decimals that binary floats get
// wrong, regions without records or without children, the lists behind a row
// and their bound conditions, commissions and fees per name, the chart's data
// for each measure, and the day count of the due prompt across month ends.
#include "DataWindowFixture.h"
#include "Database.h"
#include "Decimal.h"
#include "Dialect.h"
#include "GroupSumFormUnit.h"
#include "KQ3DLABELUnit.h"
#include "KQFindFormUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "RegionSumFormUnit.h"
#include "SellClientOughtMoneyFormUnit.h"
#include "SellRoomSumPictureFormUnit.h"
#include "KQEditUnit.h"
#include "SetStatusFormUnit.h"
#include "StatisticsListFormUnit.h"
#include "WindowKinds.h"
#include "WindowRegistry.h"

#include <QChart>
#include <QChartView>
#include <QDialog>
#include <QPieSeries>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <memory>

using namespace velmora;
using namespace velmora::test;
using namespace velmora::test::registerRows;

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);
const QString kBig = QStringLiteral("123456789012345.67");

QList<DrillListRequest> &drills()
{
    static QList<DrillListRequest> r;
    return r;
}
class StandInList : public QDialog, public TakesRequest<DrillListRequest> {
public:
    using QDialog::QDialog;
    void takeRequest(const DrillListRequest &r) override { drills().append(r); }
};

// Project 001 河畔花园: one room of its own (R0), 一号楼 with two rooms and a
// unit below it with one more, 二号楼 with none. Project 002 无子项目 has no child
// region and one room. Areas and amounts are decimals floats do not add exactly.
void addFixture()
{
    addRegion("001", "G001", "河畔花园", 1, "项目");
    addRegion("001001", "001", "一号楼", 1, "楼宇");
    addRegion("001001001", "001001", "一单元", 1, "单元");
    addRegion("001002", "001", "二号楼", 2, "楼宇");
    addRegion("002", "G001", "无子项目", 2, "项目");
    runSql(kDb, "INSERT INTO KQ_ROOM_STATUS_TABLE (ROOM_STATUS_ID, ROOM_STATUS, STATUS_TYPE) VALUES "
                "('S1', '待售', '初始状态'), ('S2', '已售', '完成状态')");
    addRoom("R0", "001", "001", "S1");
    addRoom("R1", "001001", "101", "S2");
    addRoom("R2", "001001", "102", "S2");
    addRoom("R3", "001001001", "103", "S1");
    addRoom("R4", "002", "201", "S2");
    const char *values[][4] = {{"R0", "0.10", "0.10", "0.10"},
                               {"R1", "0.20", "0.20", "123456789012345.67"},
                               {"R2", "0.10", "0.70", "123456789012345.67"},
                               {"R3", "0.20", "0.10", "0.20"},
                               {"R4", "10.00", "10.00", "5.55"}};
    for (const auto &v : values)
        runSql(kDb, "UPDATE KQ_ROOM_TABLE SET BUILD_AREA = ?, INSIDE_AREA = ?, REAL_ROOM_SUM_MONEY = ? WHERE ROOM_RECORD_ID = ?",
               {v[1], v[2], v[3], v[0]});
}

void addReceipt(const QString &room, const QString &id, const QString &money)
{
    runSql(kDb, "INSERT INTO KQ_ROOM_PAY_MONEY_TABLE (ROOM_RECORD_ID, PAY_RECORD_ID, PAY_TYPE, PAY_ROOM_DATE, PAY_ROOM_NAME, "
                "PAY_ROOM_MONEY, STATUS) VALUES (?, ?, '首付款', '2026-03-01 00:00:00', '房款', ?, '未审核')",
           {room, id, money});
}

void searchAllData()
{
    DialogRunner::push([](QDialog *d) {
        static_cast<TKQFindFormBase *>(d)->AllDataButton->click();
        return d->result();
    });
}
void searchCancelled()
{
    DialogRunner::push([](QDialog *) { return int(QDialog::Rejected); });
}

void signIn()
{
    addUser(kDb, "U01", "张三", "-", true);
    logIn(kDb, "U01");
}

// Each row as "name:count:sum of the column".
QStringList rows(TKQQuery *q, const QString &count, const QString &sum)
{
    QStringList out;
    for (q->first(); !q->eof(); q->next())
        out << q->fieldByName("REGION_NAME")->asString().trimmed() + ":" + q->fieldByName(count)->asString() + ":" +
                   q->fieldByName(sum)->asDecimal().toString(2);
    q->first();
    return out;
}

std::unique_ptr<TRegionSumForm> openRegionSum(const TRegionSumDesign &design, bool allData = true)
{
    allData ? searchAllData() : searchCancelled();
    auto f = std::make_unique<TRegionSumForm>(nullptr, design);
    showWindow(f.get());
    return f;
}

bool locate(TKQQuery *q, const QString &field, const QString &value)
{
    for (q->first(); !q->eof(); q->next())
        if (q->fieldByName(field)->asString().trimmed() == value)
            return true;
    return false;
}

} // namespace

class TestStatistics : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        startWindowTest();
        drills().clear();
    }
    void cleanup() { DialogRunner::clear(); }

    // Root: one row per project with rooms; a project: its own rooms, then each
    // child with everything below it; a child without rooms has no row; a project
    // without children has only its own row. The footers are the exact sums.
    void roomRows_data() { addBackendRows(); }
    void roomRows()
    {
        WindowDb db(currentBackend());
        signIn();
        addFixture();
        auto f = openRegionSum(SellRoomSumDesign());
        QCOMPARE(rows(f->Query, "ROOM_NUMBER", "REAL_ROOM_SUM_MONEY"),
                 (QStringList{"河畔花园:4:246913578024691.64", "无子项目:1:5.55"}));
        QCOMPARE(f->DBGrid1->FooterSum("ROOM_NUMBER").toString(0), QString("5"));
        QCOMPARE(f->DBGrid1->FooterSum("REAL_ROOM_SUM_MONEY").toString(2), QString("246913578024697.19"));
        QCOMPARE(f->DBGrid1->FooterSum("INSIDE_AREA").toString(2), QString("11.10"));

        clickItem(f.get(), "KQTreeView", "河畔花园");
        QCOMPARE(rows(f->Query, "ROOM_NUMBER", "BUILD_AREA"), (QStringList{"河畔花园:1:0.10", "一号楼:3:0.50"}));
        QCOMPARE(f->DBGrid1->FooterSum("BUILD_AREA").toString(2), QString("0.60"));
        QCOMPARE(f->DBGrid1->FooterSum("INSIDE_AREA").toString(2), QString("1.10"));
        screenshot(f.get(), "sellroomsum");

        clickItem(f.get(), "KQTreeView", "无子项目");
        QCOMPARE(rows(f->Query, "ROOM_NUMBER", "BUILD_AREA"), (QStringList{"无子项目:1:10.00"}));
        clickItem(f.get(), "KQTreeView", "二号楼");
        QCOMPARE(f->Query->recordCount(), 0);

        // A search cancelled at show lists nothing.
        auto g = openRegionSum(SellRoomSumDesign(), false);
        QCOMPARE(g->Query->recordCount(), 0);
        QCOMPARE(g->KQ3DLabel1->Caption(), QString("查找条件：不显示资料"));
        QVERIFY(prompts().texts().isEmpty());
    }

    // The own row's list holds the rooms counted in it, a child row's list its
    // whole subtree; the condition is handed as a term with a bound value.
    void roomDrillDown_data() { addBackendRows(); }
    void roomDrillDown()
    {
        WindowDb db(currentBackend());
        signIn();
        addFixture();
        WindowRegistry::add(QString(kinds::ShowSellRoom), [](QWidget *o) -> QWidget * { return new StandInList(o); });
        auto f = openRegionSum(SellRoomSumDesign());
        clickItem(f.get(), "KQTreeView", "河畔花园");
        const QList<QPair<QString, int>> expected{{"河畔花园", 1}, {"一号楼", 3}};
        for (const auto &[name, count] : expected) {
            QVERIFY(locate(f->Query, "REGION_NAME", name));
            click(f.get(), "SpeedButton1");
            QCOMPARE(drills().last().Title, name);
            TStatisticsListForm list(nullptr, ShowSellRoomDesign());
            list.takeRequest(drills().last());
            showWindow(&list);
            QCOMPARE(list.Query->recordCount(), count);
        }
        QCOMPARE(drills()[0].Condition.Terms.first().Operator, DrillOp::Equal);
        QCOMPARE(drills()[1].Condition.Terms.first().Operator, DrillOp::RegionPrefix);
        QVERIFY(!drills()[0].Condition.render(DbRegistry::dialect(kDb)).sql.contains("001"));
        WindowRegistry::remove(QString(kinds::ShowSellRoom));
    }

    // Receipts, collected fees and plan lines: counts and exact sums per region.
    void moneyRows_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<int>("window");
        addBackendTable([](const BackendRow &row) {
            for (int w : {0, 1, 2})
                row(QString("window %1").arg(w)) << w;
        });
    }
    void moneyRows()
    {
        QFETCH(int, window);
        WindowDb db(currentBackend());
        signIn();
        addFixture();
        const char *amounts[][3] = {{"R0", "P1", "0.10"}, {"R1", "P2", "123456789012345.67"}, {"R3", "P3", "0.20"},
                                    {"R3", "P4", "123456789012345.67"}, {"R4", "P5", "0.05"}};
        for (const auto &a : amounts) {
            if (window == 0)
                addReceipt(a[0], a[1], a[2]);
            else if (window == 1)
                runSql(kDb, "INSERT INTO KQ_ROOM_COMMISSION_PAY_MONEY_TABLE (ROOM_RECORD_ID, PAY_RECORD_ID, PAY_COMMISSION_NAME, "
                            "PAY_COMMISSION_MONEY, STATUS) VALUES (?, ?, '契税', ?, '未审核')",
                       {a[0], a[1], a[2]});
            else
                runSql(kDb, "INSERT INTO KQ_CLIENT_OUGHT_MONEY_TABLE (ROOM_RECORD_ID, CHARGE_OUGHT_ID, CHARGE_ITEM_NAME, "
                            "CHARGE_SUM_MONEY, CHARGE_OWE_MONEY, STATUS) VALUES (?, ?, '首期', ?, ?, '未审核')",
                       {a[0], a[1], a[2], a[2]});
        }
        const TRegionSumDesign &design = window == 0   ? SellRoomMoneySumDesign()
                                         : window == 1 ? PayCommissionMoneySumDesign()
                                                       : SellClientOughtMoneySumDesign();
        const QString count = design.Measure.CountColumn;
        const QString sum = design.Measure.SumColumns.last();
        auto f = openRegionSum(design);
        QCOMPARE(rows(f->Query, count, sum), (QStringList{"河畔花园:4:246913578024691.64", "无子项目:1:0.05"}));
        QCOMPARE(f->DBGrid1->FooterSum(sum).toString(2), QString("246913578024691.69"));
        clickItem(f.get(), "KQTreeView", "河畔花园");
        QCOMPARE(rows(f->Query, count, sum), (QStringList{"河畔花园:1:0.10", "一号楼:3:246913578024691.54"}));
        // The list behind the child row holds its three records.
        QVERIFY(locate(f->Query, "REGION_NAME", "一号楼"));
        WindowRegistry::add(QString(kinds::ShowSellRoomMoney), [](QWidget *o) -> QWidget * { return new StandInList(o); });
        WindowRegistry::add(QString(kinds::ShowPayCommissionMoney), [](QWidget *o) -> QWidget * { return new StandInList(o); });
        WindowRegistry::add(QString(kinds::ShowSellClientOught), [](QWidget *o) -> QWidget * { return new StandInList(o); });
        f->DrillButtons.first()->click();
        QCOMPARE(drills().size(), 1);
        if (window > 0) {
            TStatisticsListForm list(nullptr, window == 1 ? ShowPayCommissionMoneyDesign() : ShowSellClientOughtDesign());
            list.takeRequest(drills().last());
            showWindow(&list);
            QCOMPARE(list.Query->recordCount(), 3);
            QCOMPARE(list.DBGrid->FooterSum(sum).toString(2), QString("246913578024691.54"));
        }
        for (auto k : {kinds::ShowSellRoomMoney, kinds::ShowPayCommissionMoney, kinds::ShowSellClientOught})
            WindowRegistry::remove(QString(k));
    }

    // Commission lines without a salesperson (empty or blanks) are one row in the
    // sums, and the list behind it shows exactly those lines.
    void commissionsPerSeller_data() { addBackendRows(); }
    void commissionsPerSeller()
    {
        WindowDb db(currentBackend());
        signIn();
        addFixture();
        const QList<QVariantList> lines{{"M1", "R1", "李四", "0.10", "0.10"}, {"M2", "R3", "李四", "0.20", "0.20"},
                                        {"M3", "R2", "  ", "100.00", "1.00"},  {"M4", "R0", "", "200.00", "2.00"},
                                        {"M5", "R4", "王五", "5.00", "0.50"}};
        for (const QVariantList &l : lines)
            runSql(kDb, "INSERT INTO KQ_ROOM_SELL_EMPLOYEE_NAME_TABLE (MONEY_RECORD_ID, ROOM_RECORD_ID, SELL_EMPLOYEE_NAME, "
                        "SELL_EMPLOYEE_PAY_MONEY, SELL_EMPLOYEE_MONEY) VALUES (?, ?, ?, ?, ?)",
                   l);
        searchAllData();
        chooseNext(1); // by salesperson
        TGroupSumForm f(nullptr, SellRoomEmployeeMoneySumDesign());
        showWindow(&f);
        QStringList got;
        for (f.Query->first(); !f.Query->eof(); f.Query->next())
            got << f.Query->fieldByName("SELL_EMPLOYEE_NAME")->asString() + ":" +
                       f.Query->fieldByName("SELL_EMPLOYEE_PAY_MONEY")->asDecimal().toString(2) + ":" +
                       f.Query->fieldByName("SELL_EMPLOYEE_MONEY")->asDecimal().toString(2);
        QCOMPARE(got, (QStringList{":300.00:3.00", "李四:0.30:0.30", "王五:5.00:0.50"}));
        QCOMPARE(f.DBGrid1->FooterSum("SELL_EMPLOYEE_MONEY").toString(2), QString("3.80"));

        WindowRegistry::add(QString(kinds::ShowSellRoomEmployeeMoney), [](QWidget *o) -> QWidget * { return new StandInList(o); });
        clickItem(&f, "KQTreeView", "河畔花园");
        QVERIFY(locate(f.Query, "SELL_EMPLOYEE_NAME", ""));
        click(&f, "SpeedButton4");
        WindowRegistry::remove(QString(kinds::ShowSellRoomEmployeeMoney));
        QCOMPARE(drills().size(), 1);
        QCOMPARE(drills().last().Title, QString("房产地址：河畔花园  销售人员："));
        TStatisticsListForm list(nullptr, ShowSellRoomEmployeeMoneyDesign());
        list.takeRequest(drills().last());
        showWindow(&list);
        QCOMPARE(list.Query->recordCount(), 2);
        QCOMPARE(list.DBGrid->FooterSum("SELL_EMPLOYEE_MONEY").toString(2), QString("3.00"));
    }

    // Agency fees per fee name over the subtree, by status when searched.
    void feesPerName_data() { addBackendRows(); }
    void feesPerName()
    {
        WindowDb db(currentBackend());
        signIn();
        addFixture();
        runSql(kDb, "INSERT INTO KQ_ROOM_COMMISSION_MONEY_TABLE (ROOM_RECORD_ID, COMMISSION_NAME, COMMISSION_MONEY, STATUS) VALUES "
                    "('R0', '契税', '0.10', '已审核'), ('R3', '契税', '0.20', '未审核'), ('R1', '印花税', '123456789012345.67', '已审核'), "
                    "('R2', '印花税', '123456789012345.67', '已审核'), ('R4', '契税', '7.00', '已审核')");
        searchAllData();
        chooseNext(2); // by amount
        TGroupSumForm f(nullptr, SellCommissionSumDesign());
        showWindow(&f);
        QStringList got;
        for (f.Query->first(); !f.Query->eof(); f.Query->next())
            got << f.Query->fieldByName("COMMISSION_NAME")->asString() + ":" + f.Query->fieldByName("COMMISSION_MONEY")->asDecimal().toString(2);
        QCOMPARE(got, (QStringList{"印花税:246913578024691.34", "契税:7.30"}));
        QCOMPARE(f.DBGrid1->FooterSum("COMMISSION_MONEY").toString(2), QString("246913578024698.64"));
        clickItem(&f, "KQTreeView", "一号楼");
        got.clear();
        for (f.Query->first(); !f.Query->eof(); f.Query->next())
            got << f.Query->fieldByName("COMMISSION_NAME")->asString() + ":" + f.Query->fieldByName("COMMISSION_MONEY")->asDecimal().toString(2);
        QCOMPARE(got, (QStringList{"印花税:246913578024691.34", "契税:0.20"}));
    }

    // The chart's slices for each measure; zero totals draw the title alone.
    void chartData_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<int>("measure");
        QTest::addColumn<QStringList>("slices");
        addBackendTable([&](const BackendRow &row) {
            row("count") << 0 << QStringList{"待售:2", "已售:3"};
            row("inside area") << 1 << QStringList{"待售:0.20", "已售:10.90"};
            row("building area") << 2 << QStringList{"待售:0.30", "已售:10.30"};
            row("amount") << 3 << QStringList{"待售:0.30", "已售:246913578024696.89"};
        });
    }
    void chartData()
    {
        QFETCH(int, measure);
        QFETCH(QStringList, slices);
        WindowDb db(currentBackend());
        signIn();
        addFixture();
        searchAllData();
        TSellRoomSumPictureForm f;
        showWindow(&f);
        f.MeasureButtons[measure]->click();
        QStringList got;
        double shares = 0;
        for (const ChartSlice &s : ChartSlices(f.Query, ChartMeasure(measure))) {
            got << s.Label + ":" + s.Value.toString(measure == 0 ? 0 : 2);
            shares += s.Share;
        }
        QCOMPARE(got, slices);
        QVERIFY(qAbs(shares - 1) < 1e-9);
        QCOMPARE(f.DBChartSum1->chart()->title(), ChartTitle(ChartMeasure(measure)));
        QCOMPARE(f.DBChartSum1->chart()->series().size(), 1);
        QCoreApplication::processEvents(); // the chart lays its title out on the next pass
        screenshot(&f, QString("chart-pie-%1").arg(measure));
        f.RadioBar->click();
        QCOMPARE(f.DBChartSum1->chart()->series().size(), 1);
        QCOMPARE(f.DBChartSum1->chart()->series().first()->type(), QAbstractSeries::SeriesTypeBar);
        QCoreApplication::processEvents(); // the chart lays its title out on the next pass
        screenshot(&f, QString("chart-bar-%1").arg(measure));

        // All areas and amounts empty: nothing to divide, the title stays.
        runSql(kDb, "UPDATE KQ_ROOM_TABLE SET BUILD_AREA = NULL, INSIDE_AREA = NULL, REAL_ROOM_SUM_MONEY = NULL");
        searchAllData();
        TSellRoomSumPictureForm g;
        showWindow(&g);
        g.MeasureButtons[measure]->click();
        QCOMPARE(g.DBChartSum1->chart()->title(), ChartTitle(ChartMeasure(measure)));
        QCOMPARE(g.DBChartSum1->chart()->series().size(), measure == 0 ? 1 : 0);
        QCoreApplication::processEvents(); // the chart lays its title out on the next pass
        screenshot(&g, QString("chart-empty-%1").arg(measure));
    }

    // Opened by the start-up prompt: no search is asked, the lines due within the
    // days (overdue included, any status) are listed with their totals; a line
    // another workstation verified first is refused and left as stored.
    void planQueryPrompt_data() { addBackendRows(); }
    void planQueryPrompt()
    {
        WindowDb db(currentBackend());
        signIn();
        grant(kDb, "U01", 1, 7, Grant{.browse = true, .print = true, .verify = true});
        logIn(kDb, "U01");
        addFixture();
        const Dialect &d = DbRegistry::dialect(kDb);
        const QDate today = QDate::fromString(GetSQLValueStr(kDb, "SELECT " + d.dateText(d.nowExpr())), "yyyy-MM-dd");
        auto line = [&](const char *id, const char *room, int days, const char *owe, const char *status) {
            runSql(kDb, "INSERT INTO KQ_CLIENT_OUGHT_MONEY_TABLE (ROOM_RECORD_ID, CHARGE_OUGHT_ID, CHARGE_ITEM_NAME, CHARGE_LIMIT_DATE, "
                        "CHARGE_SUM_MONEY, CHARGE_OWE_MONEY, STATUS) VALUES (?, ?, '分期', ?, ?, ?, ?)",
                   {room, id, d.bindable(QVariant(QDateTime(today.addDays(days), QTime(0, 0)))), owe, owe, status});
        };
        line("L1", "R1", -40, "0.10", "已审核");  // overdue
        line("L2", "R2", 3, "0.20", "未审核");    // due within the days
        line("L3", "R3", 4, "1.00", "未审核");    // beyond them
        line("L4", "R4", 0, "0.00", "未审核");    // nothing owed
        chooseNext(1); // by due date
        TSellClientOughtMoneyForm f;
        f.takeRequest({.Days = 3});
        showWindow(&f);
        QCOMPARE(f.KQ3DLabel1->Caption(), QString("查找条件：距离付款期限小于等于3天"));
        QStringList ids;
        for (f.Query->first(); !f.Query->eof(); f.Query->next())
            ids << f.Query->fieldByName("CHARGE_OUGHT_ID")->asString();
        QCOMPARE(ids, (QStringList{"L1", "L2"}));
        QCOMPARE(f.DBGrid1->FooterSum("CHARGE_OWE_MONEY").toString(2), QString("0.30"));

        // Verify L2 after another workstation verified it: refused, nothing written.
        QVERIFY(f.Query->locate("CHARGE_OUGHT_ID", "L2"));
        runSql(kDb, "UPDATE KQ_CLIENT_OUGHT_MONEY_TABLE SET STATUS = '已审核', VERIFY_NAME = '李四' WHERE CHARGE_OUGHT_ID = 'L2'");
        DialogRunner::push([](QDialog *dlg) {
            static_cast<TSetStatusForm *>(dlg)->KQComboBox1->setCurrentText("已审核");
            return int(QDialog::Accepted);
        });
        click(&f, "button_check");
        QCOMPARE(prompts().texts().value(0), QString("该记录的状态已经被其他用户审核成 已审核，请重新打开窗口刷新数据后再审核"));
        QCOMPARE(GetSQLValueStr(kDb, "SELECT VERIFY_NAME FROM KQ_CLIENT_OUGHT_MONEY_TABLE WHERE CHARGE_OUGHT_ID = 'L2'"), QString("李四"));
    }

    // The whole days from the server's date to a due date, across month ends and
    // a leap day, as the due prompt counts them.
    void dueDaysAcrossMonthEnds_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("days");
        addBackendTable([&](const BackendRow &row) {
            row("Jan 31 to Feb 1") << "2026-01-31 17:30:00" << "2026-02-01 00:00:00" << 1;
            row("Feb 28 to Mar 1") << "2026-02-28 08:00:00" << "2026-03-01 00:00:00" << 1;
            row("leap Feb 28 to Mar 1") << "2028-02-28 08:00:00" << "2028-03-01 00:00:00" << 2;
            row("Dec 31 to Jan 31") << "2026-12-31 23:59:00" << "2027-01-31 00:00:00" << 31;
            row("overdue") << "2026-03-01 09:00:00" << "2026-02-27 00:00:00" << -2;
        });
    }
    void dueDaysAcrossMonthEnds()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, days);
        WindowDb db(currentBackend());
        const Dialect &d = DbRegistry::dialect(kDb);
        runSql(kDb, "INSERT INTO KQ_CLIENT_OUGHT_MONEY_TABLE (ROOM_RECORD_ID, CHARGE_OUGHT_ID, CHARGE_LIMIT_DATE, CHARGE_OWE_MONEY) "
                    "VALUES ('R1', 'L1', ?, '1.00')",
               {to});
        QCOMPARE(GetSQLValueStr(kDb,
                                QStringLiteral("SELECT %1 FROM KQ_CLIENT_OUGHT_MONEY_TABLE A")
                                    .arg(d.daysBetween(QStringLiteral("?"), QStringLiteral("A.CHARGE_LIMIT_DATE"))),
                                {d.bindable(QVariant(QDateTime::fromString(from, "yyyy-MM-dd HH:mm:ss")))})
                     .toInt(),
                 days);
    }
};

VELMORA_TEST_MAIN(TestStatistics)
#include "tst_statistics.moc"
