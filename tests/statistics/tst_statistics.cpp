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
#include "GridCanvas.h"
#include "KQThreadUnit.h"
#include "MoneyQueryDesign.h"
#include "RequestStandIn.h"
#include "SetStatusFormUnit.h"
#include "ShowSellRoomMoneyFormUnit.h"
#include "StatisticsListFormUnit.h"
#include "WindowKinds.h"
#include "WindowRegistry.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDialog>
#include <QGraphicsSimpleTextItem>
#include <QLineF>
#include <QPieSeries>
#include <QtMath>
#include <tuple>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <memory>

using namespace velmora;
using namespace velmora::test;
using registerRows::addRegion;
using registerRows::addRoom;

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
    registerRows::addRoomStatus("S1", "待售", "初始状态");
    registerRows::addRoomStatus("S2", "已售", "完成状态");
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
    registerRows::addReceipt(id, room, "首付款",
                             {{"PAY_ROOM_DATE", "2026-03-01 00:00:00"}, {"PAY_ROOM_NAME", "房款"},
                              {"PAY_ROOM_MONEY", money}, {"STATUS", "未审核"}});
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

// Commission lines: two of 李四, two without a salesperson (blanks, empty), one of 王五.
void addCommissionLines()
{
    const QList<QVariantList> lines{{"M1", "R1", "李四", "0.10", "0.10"}, {"M2", "R3", "李四", "0.20", "0.20"},
                                    {"M3", "R2", "  ", "100.00", "1.00"},  {"M4", "R0", "", "200.00", "2.00"},
                                    {"M5", "R4", "王五", "5.00", "0.50"}};
    for (const QVariantList &l : lines)
        addRow("KQ_ROOM_SELL_EMPLOYEE_NAME_TABLE", {{"MONEY_RECORD_ID", l[0]}, {"ROOM_RECORD_ID", l[1]},
                                                    {"SELL_EMPLOYEE_NAME", l[2]}, {"SELL_EMPLOYEE_PAY_MONEY", l[3]},
                                                    {"SELL_EMPLOYEE_MONEY", l[4]}});
}

QStringList column(TKQQuery *q, const QString &field)
{
    QStringList out;
    for (q->first(); !q->eof(); q->next())
        out << q->fieldByName(field)->asString().trimmed();
    q->first();
    return out;
}

// Clicks the button and returns what the room card stand-in was handed.
std::optional<RoomCardRequest> openCard(QWidget *w, const QString &button)
{
    std::optional<RoomCardRequest> card;
    DialogRunner::push([&](QDialog *d) {
        card = static_cast<RequestStandIn *>(d)->Card;
        return int(QDialog::Accepted);
    });
    click(w, button);
    return card;
}

// The search dialog at show takes one line: the field by caption, the relation,
// the value typed (a date into the date editor). A field not offered cancels it.
void searchLine(const QString &caption, const QString &relation, const QString &value)
{
    DialogRunner::push([caption, relation, value](QDialog *d) {
        auto *f = static_cast<TKQFindForm *>(d);
        d->show();
        const int field = f->ComboBox1->findText(caption);
        if (field < 0)
            return int(QDialog::Rejected);
        f->ComboBox1->setCurrentIndex(field);
        f->ComboBox2->setCurrentIndex(f->ComboBox2->findText(relation));
        if (f->DateEdit->isVisible())
            f->DateEdit->setText(value);
        else
            f->TextEdit->setText(value);
        f->DownButton->click();
        f->SureButton->click();
        return d->result();
    });
}
void searchEqual(const QString &caption, const QString &value) { searchLine(caption, "等于", value); }

// Field settings that rename, leave out and reorder the room columns: the
// building area first as 建面, the buyer as 业主, the total before the inside
// area; no public area; a name that is no room column.
void addFieldSettings()
{
    const QList<QVariantList> rows{{"BUILD_AREA", "建面", "Float", "T", 1, "否"},
                                   {"CLIENT_NAME", "业主", "String", "T", 2, "是"},
                                   {"REAL_ROOM_SUM_MONEY", "总价", "Float", "T", 3, "否"},
                                   {"NO_SUCH_COLUMN", "无此列", "String", "T", 4, "是"},
                                   {"INSIDE_AREA", "套内", "Float", "T", 5, "否"},
                                   {"SELL_EMPLOYEE_NAME", "置业顾问", "String", "DT", 6, "否"}};
    for (const QVariantList &r : rows)
        registerRows::addRoomField(r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString(), r[4].toInt(),
                                   {{"FIELD_DISPLAY_WIDTH", 10}, {"FIELD_ORDER_TYPE", r[5]}});
}

// The captions of the grid's shown columns, in their order (at most `count`).
QStringList captions(QAbstractItemView *grid, int count = 100)
{
    QStringList out;
    for (int c = 0; c < grid->model()->columnCount() && c < count; ++c)
        out << grid->model()->headerData(c, Qt::Horizontal).toString();
    return out;
}

// Clicks the print button and returns the field names the print entry was handed.
QStringList printedFields(QWidget *w, const QString &button)
{
    registerRequestStandIn(QString(kinds::PrintEntry));
    QStringList fields;
    DialogRunner::push([&](QDialog *d) {
        if (auto *standIn = dynamic_cast<RequestStandIn *>(d); standIn && standIn->Print)
            for (const TPrintFields &f : standIn->Print->MasterFields)
                fields << f.FieldName;
        return int(QDialog::Accepted);
    });
    click(w, button);
    WindowRegistry::remove(QString(kinds::PrintEntry));
    return fields;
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

    // Each kind of the designed families (money queries, region and name
    // statistics, the lists behind a row) opens the window of its own design.
    void familyKinds()
    {
        WindowDb db(Backend::SQLite);
        signIn();
        for (const kinds::Kind kind :
             {kinds::SellRoomMoney, kinds::SellCommissionMoney, kinds::PayCommissionMoney, kinds::SellRoomSum,
              kinds::SellRoomMoneySum, kinds::PayCommissionMoneySum, kinds::SellClientOughtMoneySum,
              kinds::SellRoomEmployeeMoneySum, kinds::SellCommissionSum, kinds::SellRoomEmployeeMoney, kinds::ShowSellRoom,
              kinds::ShowPayCommissionMoney, kinds::ShowSellClientOught, kinds::ShowSellRoomEmployeeMoney}) {
            std::unique_ptr<QWidget> w(WindowRegistry::create(QString(kind), nullptr));
            QVERIFY2(w, kind.data());
            QCOMPARE(w->objectName(), QString(kind));
        }
    }

    // Root: one row per project with rooms; a project: its own rooms, then each
    // child with everything below it; a child without rooms has no row; a project
    // without children has only its own row. The footers are the exact sums.
    void roomRows_data() { addBackendRows(); }
    void roomRows()
    {
        WindowDb db(currentBackend());
        signIn();
        addFixture();
        auto f = openRegionSum(RegionSumDesign(RegionSumWindow::Rooms));
        QCOMPARE(rows(f->Query, "ROOM_NUMBER", "REAL_ROOM_SUM_MONEY"),
                 (QStringList{"河畔花园:4:246913578024691.64", "无子项目:1:5.55"}));
        QCOMPARE(f->DBGrid1->FooterSum("ROOM_NUMBER").toString(0), QString("5"));
        QCOMPARE(f->DBGrid1->FooterSum("REAL_ROOM_SUM_MONEY").toString(2), QString("246913578024697.19"));
        QCOMPARE(f->DBGrid1->FooterSum("INSIDE_AREA").toString(2), QString("11.10"));

        // The progress window is up while the rows are computed, and gone after.
        QString progressShown;
        f->Query->setHandler(DatasetEvent::BeforeOpen, [&](Dataset *) {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (qobject_cast<TThreadForm *>(w) && w->isVisible())
                    progressShown = w->windowTitle();
        });
        clickItem(f.get(), "KQTreeView", "河畔花园");
        QCOMPARE(progressShown, QString("正在统计......"));
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(!(qobject_cast<TThreadForm *>(w) && w->isVisible()));
        QCOMPARE(rows(f->Query, "ROOM_NUMBER", "BUILD_AREA"), (QStringList{"河畔花园:1:0.10", "一号楼:3:0.50"}));
        QCOMPARE(f->DBGrid1->FooterSum("BUILD_AREA").toString(2), QString("0.60"));
        QCOMPARE(f->DBGrid1->FooterSum("INSIDE_AREA").toString(2), QString("1.10"));
        screenshot(f.get(), "sellroomsum");

        clickItem(f.get(), "KQTreeView", "无子项目");
        QCOMPARE(rows(f->Query, "ROOM_NUMBER", "BUILD_AREA"), (QStringList{"无子项目:1:10.00"}));
        clickItem(f.get(), "KQTreeView", "二号楼");
        QCOMPARE(f->Query->recordCount(), 0);

        // A search cancelled at show lists nothing.
        auto g = openRegionSum(RegionSumDesign(RegionSumWindow::Rooms), false);
        QCOMPARE(g->Query->recordCount(), 0);
        QCOMPARE(g->KQ3DLabel1->Caption(), QString("查找条件：不显示资料"));
        QVERIFY(prompts().texts().isEmpty());
    }

    // The room statistics, the room list behind a row and the chart search and
    // show the columns of the room field settings: their captions, in their order,
    // those left out hidden; a search on a renamed column counts its rooms.
    void roomColumnsFromSettings_data() { addBackendRows(); }
    void roomColumnsFromSettings()
    {
        WindowDb db(currentBackend());
        signIn();
        grant(kDb, "U01", 2, 2, Grant{.browse = true, .print = true});
        logIn(kDb, "U01");
        addFixture();
        addFieldSettings();
        runSql(kDb, "UPDATE KQ_ROOM_TABLE SET CLIENT_NAME = ? WHERE ROOM_RECORD_ID IN ('R1', 'R4')", {"王小明"});
        searchEqual("业主", "王小明");
        auto f = std::make_unique<TRegionSumForm>(nullptr, RegionSumDesign(RegionSumWindow::Rooms));
        showWindow(f.get());
        QCOMPARE(captions(f->DBGrid1), (QStringList{"房产名称", "房产数量", "建面", "总价", "套内", "销售佣金"}));
        QCOMPARE(rows(f->Query, "ROOM_NUMBER", "REAL_ROOM_SUM_MONEY"),
                 (QStringList{"河畔花园:1:123456789012345.67", "无子项目:1:5.55"}));
        QCOMPARE(G().RoomFieldCaption.value("SELL_EMPLOYEE_NAME"), QString("置业顾问"));
        screenshot(f.get(), "sellroomsum-settings");
        QCOMPARE(printedFields(f.get(), "button_print"),
                 (QStringList{"REGION_NAME", "ROOM_NUMBER", "BUILD_AREA", "REAL_ROOM_SUM_MONEY", "INSIDE_AREA",
                              "SELL_EMPLOYEE_MONEY"}));

        // The list behind the project's row: the same columns after the status and place, the search kept.
        WindowRegistry::add(QString(kinds::ShowSellRoom), [](QWidget *o) -> QWidget * { return new StandInList(o); });
        QVERIFY(locate(f->Query, "REGION_NAME", "河畔花园"));
        click(f.get(), "SpeedButton1");
        WindowRegistry::remove(QString(kinds::ShowSellRoom));
        // 业主 is the one sortable room column (the other names none): no sort question.
        TStatisticsListForm list(nullptr, StatisticsListDesign(StatisticsListWindow::Rooms));
        list.takeRequest(drills().last());
        showWindow(&list);
        QCOMPARE(captions(list.DBGrid, 7), (QStringList{"状态", "房产位置", "建面", "业主", "总价", "套内", "置业顾问"}));
        QCOMPARE(column(list.Query, "ROOM_RECORD_ID"), QStringList{"R1"});
        QCOMPARE(column(list.Query, "STATUS"), QStringList{"已售"});
        screenshot(&list, "showsellroom-settings");
        QCOMPARE(printedFields(&list, "Button_Print").mid(0, 9),
                 (QStringList{"STATUS", "ROOM_ADD", "HOUSE_ADD", "BUILD_AREA", "CLIENT_NAME", "REAL_ROOM_SUM_MONEY",
                              "INSIDE_AREA", "SELL_EMPLOYEE_NAME", "VERIFY_NAME"}));

        // The chart's search offers the renamed column too.
        searchEqual("业主", "王小明");
        TSellRoomSumPictureForm chart;
        showWindow(&chart);
        QStringList slices;
        for (const ChartSlice &s : ChartSlices(chart.Query, ChartMeasure::Count))
            slices << s.Label + ":" + s.Value.toString(0);
        QCOMPARE(slices, QStringList{"已售:2"});
    }

    // Without field settings the room list shows the status and the place only,
    // and prints them with the address.
    void roomListWithoutSettings()
    {
        WindowDb db(Backend::SQLite);
        signIn();
        addFixture();
        TStatisticsListForm list(nullptr, StatisticsListDesign(StatisticsListWindow::Rooms));
        TUserRights rights;
        rights.Print = true;
        list.takeRequest({.Title = "河畔花园", .Rights = rights});
        showWindow(&list);
        QCOMPARE(captions(list.DBGrid), (QStringList{"状态", "房产位置"}));
        QCOMPARE(list.Query->recordCount(), 5);
        QCOMPARE(printedFields(&list, "Button_Print"), (QStringList{"STATUS", "ROOM_ADD", "HOUSE_ADD"}));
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
        auto f = openRegionSum(RegionSumDesign(RegionSumWindow::Rooms));
        clickItem(f.get(), "KQTreeView", "河畔花园");
        const QList<QPair<QString, int>> expected{{"河畔花园", 1}, {"一号楼", 3}};
        for (const auto &[name, count] : expected) {
            QVERIFY(locate(f->Query, "REGION_NAME", name));
            click(f.get(), "SpeedButton1");
            QCOMPARE(drills().last().Title, name);
            TStatisticsListForm list(nullptr, StatisticsListDesign(StatisticsListWindow::Rooms));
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
                addRow("KQ_ROOM_COMMISSION_PAY_MONEY_TABLE",
                       {{"ROOM_RECORD_ID", a[0]}, {"PAY_RECORD_ID", a[1]}, {"PAY_COMMISSION_NAME", "契税"},
                        {"PAY_COMMISSION_MONEY", a[2]}, {"STATUS", "未审核"}});
            else
                registerRows::addPlanLine(a[1], a[0], {{"CHARGE_ITEM_NAME", "首期"}, {"CHARGE_SUM_MONEY", a[2]},
                                                       {"CHARGE_OWE_MONEY", a[2]}, {"STATUS", "未审核"}});
        }
        const TRegionSumDesign &design = window == 0   ? RegionSumDesign(RegionSumWindow::Receipts)
                                         : window == 1 ? RegionSumDesign(RegionSumWindow::FeesCollected)
                                                       : RegionSumDesign(RegionSumWindow::PlanLines);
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
            TStatisticsListForm list(nullptr, window == 1 ? StatisticsListDesign(StatisticsListWindow::FeesCollected) : StatisticsListDesign(StatisticsListWindow::PlanLines));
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
        addCommissionLines();
        searchAllData();
        chooseNext(1); // by salesperson
        TGroupSumForm f(nullptr, GroupSumDesign(GroupSumWindow::SellerSums));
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
        TStatisticsListForm list(nullptr, StatisticsListDesign(StatisticsListWindow::SellerLines));
        list.takeRequest(drills().last());
        showWindow(&list);
        QCOMPARE(list.Query->recordCount(), 2);
        QCOMPARE(list.DBGrid->FooterSum("SELL_EMPLOYEE_MONEY").toString(2), QString("3.00"));

        // The list's room card: the read-only card on the list's current line.
        registerRequestStandIn(QString(kinds::ShowRoom));
        const auto card = openCard(&list, "SpeedButton10");
        WindowRegistry::remove(QString(kinds::ShowRoom));
        QVERIFY(card);
        QCOMPARE(card->SourceDataSet.data(), static_cast<Dataset *>(list.Query));
        QVERIFY(!card->Rights.Add && !card->Rights.Verify);
    }

    // The commission query window lists the lines themselves: lines without a
    // salesperson order together on both backends, totals in the footer, the room
    // card of a line; a cancelled first search lists nothing.
    void commissionQuery_data() { addBackendRows(); }
    void commissionQuery()
    {
        WindowDb db(currentBackend());
        signIn();
        addFixture();
        addCommissionLines();
        registerRequestStandIn(QString(kinds::ShowRoom));
        searchAllData();
        chooseNext(1); // by salesperson
        std::unique_ptr<QWidget> w(WindowRegistry::create(QString(kinds::SellRoomEmployeeMoney), nullptr));
        auto *f = qobject_cast<TGroupSumForm *>(w.get());
        QVERIFY(f);
        showWindow(f);
        QCOMPARE(column(f->Query, "MONEY_RECORD_ID"), (QStringList{"M4", "M3", "M2", "M1", "M5"}));
        QCOMPARE(f->DBGrid1->FooterSum("SELL_EMPLOYEE_MONEY").toString(2), QString("3.80"));
        QCOMPARE(f->DBGrid1->FooterSum("SELL_EMPLOYEE_PAY_MONEY").toString(2), QString("305.30"));
        clickItem(f, "KQTreeView", "一号楼");
        QCOMPARE(column(f->Query, "MONEY_RECORD_ID"), (QStringList{"M3", "M2", "M1"}));
        QCOMPARE(column(f->Query, "ROOM_ADD").value(1), GetSQLValueStr(kDb, "SELECT HOUSE_ADD || ROOM_ID FROM KQ_ROOM_TABLE WHERE ROOM_RECORD_ID = 'R3'"));
        screenshot(f, "commissionquery");

        QVERIFY(locate(f->Query, "MONEY_RECORD_ID", "M2"));
        const auto card = openCard(f, "SpeedButton10");
        QVERIFY(card);
        QCOMPARE(card->SourceDataSet.data(), static_cast<Dataset *>(f->Query));
        QCOMPARE(card->FieldSettingsQuery.data(), static_cast<Dataset *>(f->QyFieldName));
        QVERIFY(!card->Rights.Add && !card->Rights.Verify);
        QCOMPARE(f->Query->fieldByName("ROOM_RECORD_ID")->asString(), QString("R3"));

        // Cancelled at show: nothing listed, and the room card says so.
        searchCancelled();
        chooseNext(1);
        std::unique_ptr<QWidget> g(WindowRegistry::create(QString(kinds::SellRoomEmployeeMoney), nullptr));
        showWindow(g.get());
        auto *empty = static_cast<TGroupSumForm *>(g.get());
        QCOMPARE(empty->Query->recordCount(), 0);
        QCOMPARE(empty->KQ3DLabel1->Caption(), QString("查找条件："));
        click(empty, "SpeedButton10");
        QCOMPARE(prompts().texts(), QStringList{"没有房产销售人员佣金资料,不能有相关房产和客户资料"});
        WindowRegistry::remove(QString(kinds::ShowRoom));
    }

    // The receipts behind plan statistics rows: those booked against the row's plan
    // lines, each matched by its line and its room; none for a region whose lines
    // have no receipts.
    void planReceipts_data() { addBackendRows(); }
    void planReceipts()
    {
        WindowDb db(currentBackend());
        signIn();
        addFixture();
        for (const auto &[room, line] : QList<QPair<QString, QString>>{{"R1", "P1"}, {"R3", "P2"}, {"R4", "P3"}})
            registerRows::addPlanLine(line, room,
                                      {{"CHARGE_ITEM_NAME", "首期"}, {"CHARGE_SUM_MONEY", "1.00"}, {"STATUS", "未审核"}});
        const QList<QVariantList> receipts{{"R1", "X1", "P1", "0.10"}, {"R1", "X2", "P1", "0.20"}, {"R3", "X3", "P2", "0.30"},
                                           {"R2", "X4", "P1", "5.00"}, {"R1", "X5", QVariant(), "7.00"}};
        for (const QVariantList &r : receipts)
            registerRows::addReceipt(r[1].toString(), r[0].toString(), "分期付款",
                                     {{"CHARGE_OUGHT_ID", r[2]}, {"PAY_ROOM_MONEY", r[3]}, {"STATUS", "未审核"},
                                      {"PAY_ROOM_DATE", "2026-03-01 00:00:00"}, {"PAY_ROOM_NAME", "房款"}});
        WindowRegistry::add(QString(kinds::ShowSellRoomMoney), [](QWidget *o) -> QWidget * { return new StandInList(o); });
        auto f = openRegionSum(RegionSumDesign(RegionSumWindow::PlanLines));
        QCOMPARE(f->DrillButtons.first()->text(), QString("相应收款明细记录"));
        screenshot(f.get(), "plansum");
        const QList<QPair<QString, QStringList>> expected{{"河畔花园", {"X1", "X2", "X3"}}, {"无子项目", {}}};
        for (const auto &[region, ids] : expected) {
            QVERIFY(locate(f->Query, "REGION_NAME", region));
            click(f.get(), "SpeedButton1");
            QCOMPARE(drills().last().Through, DrillThrough::PlanLines);
            TShowSellRoomMoneyForm list;
            list.takeRequest(drills().last());
            chooseNext(1);
            showWindow(&list);
            QStringList got = column(list.Query, "PAY_RECORD_ID");
            got.sort();
            QCOMPARE(got, ids);
        }
        WindowRegistry::remove(QString(kinds::ShowSellRoomMoney));
    }

    // A search on 付款期限 restricts the plan statistics and both lists behind a
    // row to the plan lines due in that period: the lines, and the receipts booked
    // against them only.
    void planDueSearch_data() { addBackendRows(); }
    void planDueSearch()
    {
        WindowDb db(currentBackend());
        signIn();
        addFixture();
        const QList<QVariantList> lines{{"R1", "P1", "2026-03-10 00:00:00", "0.10"}, {"R1", "P2", "2026-05-10 00:00:00", "7.00"},
                                        {"R3", "P3", "2026-03-31 18:00:00", "0.20"}, {"R4", "P4", "2026-04-01 00:00:00", "9.00"},
                                        {"R0", "P5", "2026-03-01 00:00:00", "0.40"}};
        for (const QVariantList &l : lines)
            registerRows::addPlanLine(l[1].toString(), l[0].toString(),
                                      {{"CHARGE_ITEM_NAME", "分期"}, {"CHARGE_LIMIT_DATE", l[2]}, {"CHARGE_SUM_MONEY", l[3]},
                                       {"CHARGE_OWE_MONEY", l[3]}, {"STATUS", "未审核"}});
        const QList<QVariantList> receipts{{"R1", "X1", "P1"}, {"R1", "X2", "P2"}, {"R3", "X3", "P3"}, {"R4", "X4", "P4"}};
        for (const QVariantList &r : receipts)
            registerRows::addReceipt(r[1].toString(), r[0].toString(), "分期付款",
                                     {{"CHARGE_OUGHT_ID", r[2]}, {"PAY_ROOM_MONEY", "1.00"}, {"STATUS", "未审核"},
                                      {"PAY_ROOM_DATE", "2026-03-01 00:00:00"}, {"PAY_ROOM_NAME", "房款"}});
        searchLine("付款期限", "小于等于", "2026-03-31");
        auto f = std::make_unique<TRegionSumForm>(nullptr, RegionSumDesign(RegionSumWindow::PlanLines));
        showWindow(f.get());
        QCOMPARE(rows(f->Query, "OUGHT_NUMBER", "CHARGE_OWE_MONEY"), QStringList{"河畔花园:3:0.70"});

        WindowRegistry::add(QString(kinds::ShowSellRoomMoney), [](QWidget *o) -> QWidget * { return new StandInList(o); });
        WindowRegistry::add(QString(kinds::ShowSellClientOught), [](QWidget *o) -> QWidget * { return new StandInList(o); });
        click(f.get(), "SpeedButton2");
        click(f.get(), "SpeedButton1");
        for (auto k : {kinds::ShowSellRoomMoney, kinds::ShowSellClientOught})
            WindowRegistry::remove(QString(k));
        QCOMPARE(drills().size(), 2);
        chooseNext(1);
        TStatisticsListForm planLines(nullptr, StatisticsListDesign(StatisticsListWindow::PlanLines));
        planLines.takeRequest(drills()[0]);
        showWindow(&planLines);
        QCOMPARE(column(planLines.Query, "CHARGE_OUGHT_ID"), (QStringList{"P5", "P1", "P3"}));
        TShowSellRoomMoneyForm receiptList;
        receiptList.takeRequest(drills()[1]);
        chooseNext(1);
        showWindow(&receiptList);
        QStringList got = column(receiptList.Query, "PAY_RECORD_ID");
        got.sort();
        QCOMPARE(got, (QStringList{"X1", "X3"}));
    }

    // A typed search value reaches the statements and the list behind a row as a
    // bound value: a quote in it selects the record that holds it.
    void searchBound_data() { addBackendRows(); }
    void searchBound()
    {
        WindowDb db(currentBackend());
        signIn();
        addFixture();
        runSql(kDb, "UPDATE KQ_ROOM_TABLE SET CLIENT_NAME = ? WHERE ROOM_RECORD_ID IN ('R1', 'R4')", {"O'Brien \\ 1"});
        addReceipt("R1", "P1", "0.10");
        addReceipt("R3", "P2", "0.20");
        addReceipt("R4", "P3", "0.40");
        searchEqual(ReadRoomCaption("CLIENT_NAME", "客户名称", true), "O'Brien \\ 1");
        auto f = std::make_unique<TRegionSumForm>(nullptr, RegionSumDesign(RegionSumWindow::Receipts));
        showWindow(f.get());
        QCOMPARE(rows(f->Query, "MONEY_NUMBER", "PAY_ROOM_MONEY"), (QStringList{"河畔花园:1:0.10", "无子项目:1:0.40"}));
        WindowRegistry::add(QString(kinds::ShowSellRoomMoney), [](QWidget *o) -> QWidget * { return new StandInList(o); });
        QVERIFY(locate(f->Query, "REGION_NAME", "河畔花园"));
        click(f.get(), "SpeedButton1");
        WindowRegistry::remove(QString(kinds::ShowSellRoomMoney));
        const DrillSql search = drills().last().Search;
        QVERIFY2(!search.sql.contains("Brien"), qPrintable(search.sql));
        QCOMPARE(search.params.size(), 1);
        TShowSellRoomMoneyForm list;
        list.takeRequest(drills().last());
        chooseNext(1);
        showWindow(&list);
        QCOMPARE(column(list.Query, "PAY_RECORD_ID"), QStringList{"P1"});
    }

    // Row colours of the lists behind a row: rooms by a status colour (not for a
    // final status or a status without one), fee collections and plan lines
    // unverified, plan lines due by the server's date with money owed; a selected
    // row shows the colour in its text.
    void listRowColours_data()
    {
        QTest::addColumn<int>("list"); // 0 rooms, 1 fees, 2 plan lines
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("colour"); // empty: the grid's own
        QTest::newRow("room of a coloured status") << 0 << "R0" << false << "#ff0000";
        QTest::newRow("room selected") << 0 << "R0" << true << "#ff0000";
        QTest::newRow("room of a final status") << 0 << "R1" << false << "";
        QTest::newRow("room of a status without colour") << 0 << "R2" << false << "";
        QTest::newRow("fee unverified") << 1 << "F1" << false << QColor(bgrColor(0xECFFD9)).name();
        QTest::newRow("fee verified") << 1 << "F2" << false << "";
        QTest::newRow("plan line unverified, not due") << 2 << "L1" << false << QColor(bgrColor(0xFFD2FF)).name();
        QTest::newRow("plan line verified, due today") << 2 << "L2" << false << QColor(bgrColor(0xCBD3FE)).name();
        QTest::newRow("plan line verified, due tomorrow") << 2 << "L3" << false << "";
        QTest::newRow("plan line verified, due, nothing owed") << 2 << "L4" << false << "";
    }
    void listRowColours()
    {
        QFETCH(int, list);
        QFETCH(QString, record);
        QFETCH(bool, selected);
        QFETCH(QString, colour);
        WindowDb db(Backend::SQLite);
        signIn();
        addFixture();
        runSql(kDb, "UPDATE KQ_ROOM_STATUS_TABLE SET STATUS_COLOR = ? WHERE ROOM_STATUS_ID = 'S1'", {"$000000FF"});
        runSql(kDb, "UPDATE KQ_ROOM_STATUS_TABLE SET STATUS_COLOR = ? WHERE ROOM_STATUS_ID = 'S2'", {"$0000FF00"});
        registerRows::addRoomStatus("S3", "预留", "初始状态");
        runSql(kDb, "UPDATE KQ_ROOM_TABLE SET ROOM_STATUS_ID = 'S3' WHERE ROOM_RECORD_ID = 'R2'");
        for (const auto &[fee, status] : {std::pair{"F1", "未审核"}, {"F2", "已审核"}})
            addRow("KQ_ROOM_COMMISSION_PAY_MONEY_TABLE",
                   {{"ROOM_RECORD_ID", "R1"}, {"PAY_RECORD_ID", fee}, {"PAY_COMMISSION_MONEY", "1.00"}, {"STATUS", status}});
        G().ServerDateValue = QDate(2026, 3, 10);
        const QList<QVariantList> lines{{"L1", "2026-03-20 00:00:00", "1.00", "未审核"}, {"L2", "2026-03-10 00:00:00", "1.00", "已审核"},
                                        {"L3", "2026-03-11 00:00:00", "1.00", "已审核"}, {"L4", "2026-03-01 00:00:00", "0.00", "已审核"}};
        for (const QVariantList &l : lines)
            registerRows::addPlanLine(l[0].toString(), "R1",
                                      {{"CHARGE_LIMIT_DATE", l[1]}, {"CHARGE_OWE_MONEY", l[2]}, {"STATUS", l[3]}});
        const TStatisticsListDesign &design = list == 0 ? StatisticsListDesign(StatisticsListWindow::Rooms) : list == 1 ? StatisticsListDesign(StatisticsListWindow::FeesCollected)
                                                                                            : StatisticsListDesign(StatisticsListWindow::PlanLines);
        const QString key = list == 0 ? "ROOM_RECORD_ID" : list == 1 ? "PAY_RECORD_ID" : "CHARGE_OUGHT_ID";
        if (list > 0)
            chooseNext(1);
        TStatisticsListForm f(nullptr, design);
        f.takeRequest({.Title = "一号楼"});
        showWindow(&f);
        const int row = int(column(f.Query, key).indexOf(record));
        QVERIFY(row >= 0);
        if (!selected && !colour.isEmpty())
            screenshot(&f, QString("list-%1-%2").arg(list).arg(record));
        TCellCanvas canvas;
        f.DBGrid->OnApplyCellAttr(f.DBGrid, nullptr, canvas, TGridDrawState{.row = row, .column = 0, .selected = selected});
        const QColor shown = selected ? canvas.fontColor : canvas.brushColor;
        QCOMPARE(shown.isValid() ? shown.name() : QString(), colour);
        if (!selected && !colour.isEmpty())
            QCOMPARE(canvas.fontColor, QColor(Qt::black));
        if (selected)
            QVERIFY(!canvas.brushColor.isValid());
    }

    // The sort question of the lists: the room list asks among the columns the
    // field settings mark sortable, and not when fewer than two are; the money
    // lists offer their fixed orders.
    void listSortQuestion_data()
    {
        QTest::addColumn<int>("sortable");
        QTest::addColumn<bool>("asked");
        QTest::newRow("one sortable column") << 1 << false;
        QTest::newRow("two sortable columns") << 2 << true;
    }
    void listSortQuestion()
    {
        QFETCH(int, sortable);
        QFETCH(bool, asked);
        WindowDb db(Backend::SQLite);
        signIn();
        addFixture();
        const char *fields[][2] = {{"ROOM_ID", "房号"}, {"BUILD_AREA", "建筑面积"}};
        for (int i = 0; i < sortable; ++i)
            addRow("SYS_ROOM_FIELD_TABLE", {{"FIELD_NAME", fields[i][0]}, {"FIELD_DISPLAY_NAME", fields[i][1]},
                                            {"FIELD_ORDER", i + 1}, {"FIELD_ORDER_TYPE", "是"}});
        bool wrongly = false;
        if (asked)
            chooseNext(2); // by building area
        else
            DialogRunner::push([&](QDialog *) {
                wrongly = true;
                return int(QDialog::Rejected);
            });
        TStatisticsListForm f(nullptr, StatisticsListDesign(StatisticsListWindow::Rooms));
        f.takeRequest({.Title = "河畔花园"});
        showWindow(&f);
        QVERIFY(!wrongly);
        DialogRunner::clear();
        QCOMPARE(f.OrderBy, asked ? QString(" ORDER BY B.BUILD_AREA") : QString(" ORDER BY B.HOUSE_ORDER_ID,B.ROOM_ID"));
        QStringList areas;
        for (f.Query->first(); !f.Query->eof(); f.Query->next())
            areas << f.Query->fieldByName("BUILD_AREA")->asDecimal().toString(2);
        const QStringList byArea{"0.10", "0.10", "0.20", "0.20", "10.00"}, byPlace{"0.10", "0.20", "0.10", "0.20", "10.00"};
        QCOMPARE(areas, asked ? byArea : byPlace);

        // The fee list by amount, largest first.
        for (const auto &[room, fee, money] : {std::tuple{"R1", "F1", "1.00"}, {"R2", "F2", "9.00"}, {"R3", "F3", "3.00"}})
            addRow("KQ_ROOM_COMMISSION_PAY_MONEY_TABLE",
                   {{"ROOM_RECORD_ID", room}, {"PAY_RECORD_ID", fee}, {"PAY_COMMISSION_MONEY", money}, {"STATUS", "未审核"}});
        chooseNext(3);
        TStatisticsListForm fees(nullptr, StatisticsListDesign(StatisticsListWindow::FeesCollected));
        showWindow(&fees);
        QCOMPARE(column(fees.Query, "PAY_RECORD_ID"), (QStringList{"F2", "F3", "F1"}));
    }

    // The chart's verify button offers the status chooser; the summary rows have
    // no verification of their own, so nothing is written or said.
    void chartVerify()
    {
        WindowDb db(Backend::SQLite);
        signIn();
        grant(kDb, "U01", 2, 1, Grant{.browse = true, .verify = true});
        logIn(kDb, "U01");
        addFixture();
        searchAllData();
        TSellRoomSumPictureForm f;
        showWindow(&f);
        auto *check = control<QToolButton>(&f, "button_check");
        QVERIFY(check->isVisible());
        QCOMPARE(check->text(), QString("审核"));
        QStringList offered;
        DialogRunner::push([&](QDialog *d) {
            auto *chooser = qobject_cast<TSetStatusForm *>(d);
            if (!chooser)
                return int(QDialog::Rejected);
            for (int i = 0; i < chooser->KQComboBox1->count(); ++i)
                offered << chooser->KQComboBox1->itemText(i);
            chooser->KQComboBox1->setCurrentText("已审核");
            return int(QDialog::Accepted);
        });
        const int rows = f.Query->recordCount();
        click(&f, "button_check");
        QCOMPARE(offered, (QStringList{"未审核", "已审核"}));
        screenshot(&f, "chart-verify");
        QVERIFY(prompts().texts().isEmpty());
        QCOMPARE(f.Query->recordCount(), rows);
    }

    // Agency fees per fee name over the subtree, by status when searched.
    void feesPerName_data() { addBackendRows(); }
    void feesPerName()
    {
        WindowDb db(currentBackend());
        signIn();
        addFixture();
        for (const auto &[room, name, money, status] :
             {std::tuple{"R0", "契税", "0.10", "已审核"}, {"R3", "契税", "0.20", "未审核"},
              {"R1", "印花税", "123456789012345.67", "已审核"}, {"R2", "印花税", "123456789012345.67", "已审核"},
              {"R4", "契税", "7.00", "已审核"}})
            addRow("KQ_ROOM_COMMISSION_MONEY_TABLE",
                   {{"ROOM_RECORD_ID", room}, {"COMMISSION_NAME", name}, {"COMMISSION_MONEY", money}, {"STATUS", status}});
        searchAllData();
        chooseNext(2); // by amount
        TGroupSumForm f(nullptr, GroupSumDesign(GroupSumWindow::FeeSums));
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

    // Labels of small neighbouring slices are placed apart, beside the pie and inside the chart.
    void pieLabelPlaces_data()
    {
        QTest::addColumn<QList<double>>("shares");
        QTest::newRow("two small slices together") << QList<double>{0.94, 0.03, 0.03};
        QTest::newRow("small slices on both sides") << QList<double>{0.01, 0.01, 0.48, 0.01, 0.01, 0.48};
        QTest::newRow("many tiny slices") << QList<double>{0.9, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01};
        QTest::newRow("one slice") << QList<double>{1.0};
    }
    void pieLabelPlaces()
    {
        QFETCH(QList<double>, shares);
        const QPointF center(400, 300);
        const double radius = 150;
        const QRectF bounds(0, 40, 800, 540);
        QList<double> angles;
        QList<QSizeF> sizes;
        double start = 0;
        for (double s : shares) {
            angles << start + 180 * s;
            start += 360 * s;
            sizes << QSizeF(110, 14);
        }
        const QList<PieLabelPlace> places = PlacePieLabels(center, radius, bounds, angles, sizes);
        QCOMPARE(places.size(), shares.size());
        for (qsizetype i = 0; i < places.size(); ++i) {
            QVERIFY2(bounds.contains(places[i].Box), qPrintable(QString::number(i)));
            // Outside the pie, on the side of its slice.
            const bool right = std::sin(qDegreesToRadians(angles[i])) >= 0;
            QVERIFY(right ? places[i].Box.left() > center.x() + radius : places[i].Box.right() < center.x() - radius);
            QVERIFY(std::abs(QLineF(center, places[i].Anchor).length() - radius) < 1e-6);
            for (qsizetype j = 0; j < i; ++j)
                QVERIFY2(!places[i].Box.intersects(places[j].Box), qPrintable(QString("%1 and %2").arg(j).arg(i)));
        }
    }

    // The window's pie: 预售 1 and 已售 1 beside 29 rooms for sale, every label readable.
    void pieLabelsApart()
    {
        WindowDb db(Backend::SQLite);
        signIn();
        addFixture();
        registerRows::addRoomStatus("S3", "预售", "中间状态");
        runSql(kDb, "UPDATE KQ_ROOM_TABLE SET ROOM_STATUS_ID = 'S1'");
        runSql(kDb, "UPDATE KQ_ROOM_TABLE SET ROOM_STATUS_ID = 'S2' WHERE ROOM_RECORD_ID = 'R1'");
        runSql(kDb, "UPDATE KQ_ROOM_TABLE SET ROOM_STATUS_ID = 'S3' WHERE ROOM_RECORD_ID = 'R2'");
        for (int i = 0; i < 26; ++i)
            addRoom(QString("X%1").arg(i), "001002", QString::number(601 + i), "S1");
        searchAllData();
        TSellRoomSumPictureForm f;
        showWindow(&f);
        QCoreApplication::processEvents();
        const QList<QGraphicsSimpleTextItem *> labels = f.PieLabels();
        QCOMPARE(labels.size(), 3);
        QStringList texts;
        for (qsizetype i = 0; i < labels.size(); ++i) {
            texts << labels[i]->text();
            const QRectF box = labels[i]->sceneBoundingRect();
            QVERIFY(f.DBChartSum1->chart()->sceneBoundingRect().contains(box));
            for (qsizetype j = 0; j < i; ++j)
                QVERIFY2(!box.intersects(labels[j]->sceneBoundingRect()), qPrintable(texts.join('|')));
        }
        QCOMPARE(texts, (QStringList{"待售 29 (93.5%)", "已售 1 (3.2%)", "预售 1 (3.2%)"}));
        screenshot(&f, "chart-pie-small-slices");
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
            registerRows::addPlanLine(id, room,
                                      {{"CHARGE_ITEM_NAME", "分期"},
                                       {"CHARGE_LIMIT_DATE", d.bindable(QVariant(QDateTime(today.addDays(days), QTime(0, 0))))},
                                       {"CHARGE_SUM_MONEY", owe}, {"CHARGE_OWE_MONEY", owe}, {"STATUS", status}});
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
        registerRows::addPlanLine("L1", "R1", {{"CHARGE_LIMIT_DATE", to}, {"CHARGE_OWE_MONEY", "1.00"}});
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
