// Paging without a widget: the process runs a QCoreApplication (a widget or a
// font lookup would abort it), texts are measured with the nominal reference
// metrics, and the runtime reports to an observer that records what it is told.
#include "RuntimeFixture.h"

#include <QCoreApplication>

using namespace velmora;
using namespace velmora::test;

namespace {

class RecordingObserver : public ReportRunObserver {
public:
    QStringList progressed, prompts;
    int stopAfter = 0; // the page after which the run is asked to stop; 0 never

    void progress(int page, int total) override { progressed << QStringLiteral("%1/%2").arg(page).arg(total); }
    bool stopRequested() override { return stopAfter > 0 && progressed.size() >= stopAfter; }
    void prompt(const QString &message) override { prompts << message; }
};

// A list of `rows` clients (NAME, MONEY i x 100.10) on pages of three rows:
// a title, the detail line and a totals line (the page's sum of MONEY unless
// told), each kRowHeight high.
class ThreeRowPages {
public:
    explicit ThreeRowPages(int rows, const QString &total = QStringLiteral("`SumPage(2)"))
    {
        query.defineField(QStringLiteral("NAME"), FieldType::String, 20);
        query.defineField(QStringLiteral("MONEY"), FieldType::Decimal, 20, 2);
        query.open();
        for (int i = 1; i <= rows; ++i) {
            query.append();
            query.fieldByName(QStringLiteral("NAME"))->setValue(QStringLiteral("客户%1").arg(i));
            query.fieldByName(QStringLiteral("MONEY"))->setValue((Decimal(i) * *Decimal::parse("100.10")).toVariant());
            query.post();
        }
        const ReportTemplate margins;
        const int page = margins.TopMarginPx + margins.BottomMarginPx + (2 + 3) * kRowHeight;
        rt.setObserver(&observer);
        rt.AddDataSetItem(QStringLiteral("Q"), &query);
        loaded = loadTemplate(rt, listTemplate({QStringLiteral("名单"), QStringLiteral("#Q.NAME|#Q.MONEY"),
                                                QStringLiteral("合计|") + total},
                                               page));
    }
    Dataset query;
    RecordingObserver observer;
    TReportRunTime rt;
    bool loaded = false;
};

} // namespace

class TestReportPaging : public QObject {
    Q_OBJECT
    ReportReferenceMetrics m_reference;

private slots:
    // The counting run tells nothing; the building run reports every page of the
    // total and stops between two pages when asked; the run's messages reach the
    // observer, once in each run.
    void runs_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("total");
        QTest::addColumn<int>("stopAfter");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QStringList>("progressed");
        QTest::addColumn<QStringList>("prompts");
        const QString sum = QStringLiteral("`SumPage(2)");
        QTest::newRow("one page") << 2 << sum << 0 << 1 << QStringList{"1/1"} << QStringList();
        QTest::newRow("three pages") << 7 << sum << 0 << 3 << QStringList{"1/3", "2/3", "3/3"} << QStringList();
        QTest::newRow("stopped after the second") << 7 << sum << 2 << 2 << QStringList{"1/3", "2/3"} << QStringList();
        QTest::newRow("no rows") << 0 << sum << 0 << 0 << QStringList()
                                 << QStringList{"没有数据记录", "没有数据记录"};
        QTest::newRow("a total of column zero") << 2 << QStringLiteral("`Sum(0)") << 0 << 1 << QStringList{"1/1"}
                                                << QStringList{"模板中`SumAll()括号内参数不应为零"};
    }
    void runs()
    {
        QFETCH(int, rows);
        QFETCH(QString, total);
        QFETCH(int, stopAfter);
        QFETCH(int, pages);
        QFETCH(QStringList, progressed);
        QFETCH(QStringList, prompts);
        ThreeRowPages list(rows, total);
        QVERIFY(list.loaded);
        list.observer.stopAfter = stopAfter;
        const int counted = list.rt.PrepareReport(false, 0);
        QVERIFY(list.observer.progressed.isEmpty());
        bool stopped = false;
        try {
            list.rt.PrepareReport(true, counted);
        } catch (const ReportStopped &) {
            stopped = true;
        }
        QCOMPARE(stopped, stopAfter > 0);
        QCOMPARE(int(list.rt.PageStreams.size()), pages);
        QCOMPARE(list.observer.progressed, progressed);
        QCOMPARE(list.observer.prompts, prompts);
    }

    // The pages hold three rows each; the totals line of every page sums its rows.
    void pageContents()
    {
        ThreeRowPages list(4);
        QVERIFY(list.loaded);
        QCOMPARE(prepare(list.rt), 2);
        const QList<QStringList> pages = pageTexts(list.rt);
        QCOMPARE(pages.size(), 2);
        QCOMPARE(pages.at(0), (QStringList{"名单|", "客户1|100.1", "客户2|200.2", "客户3|300.3", "合计|600.6"}));
        QCOMPARE(pages.at(1), (QStringList{"名单|", "客户4|400.4", "合计|400.4"}));
    }
};

VELMORA_TEST_MAIN_WITH(TestReportPaging, QCoreApplication)

#include "tst_reportpaging.moc"
