#include "TestSupport.h"
#include "Field.h"
#include "DatasetRows.h"
#include "KQFun.h"
#include "ListReport.h"
#include "SqlQuery.h"

#include <QComboBox>

using namespace velmora;
using namespace velmora::test;

// A dataset read by the list report and the export through its row adapter.
class TestDatasetRows : public QObject {
    Q_OBJECT
private slots:
    void readsTheCache_data() { addBackendRows(); }
    void readsTheCache()
    {
        ScratchDb db(currentBackend());
        const Dialect &d = DbRegistry::dialect(db.name());
        QVERIFY(ExecSQL(db.name(), "CREATE TABLE T_R (ID VARCHAR(16) NOT NULL PRIMARY KEY, MONEY NUMERIC(20,2), D " +
                                       d.typeWord("DATETIME") + ")"));
        QVERIFY(ExecSQL(db.name(), "INSERT INTO T_R VALUES (?, ?, ?)", {"A", "0.10", QDate(2026, 12, 21)}));
        QVERIFY(ExecSQL(db.name(), "INSERT INTO T_R VALUES (?, ?, ?)", {"B", "12.5", QVariant()}));
        SqlQuery q;
        q.setDatabaseName(db.name());
        q.setSqlText("SELECT ID, MONEY, D FROM T_R ORDER BY ID");
        q.open();
        q.last();
        q.fieldByName("D")->setVisible(false);
        DatasetRows all(&q);
        QVERIFY(all.isActive());
        QCOMPARE(all.rowCount(), 2);
        QCOMPARE(all.columns().size(), 3);
        QCOMPARE(int(all.columns().at(1).kind), int(RowSource::Kind::Decimal));
        QCOMPARE(all.text(0, 1), QString("0.1")); // as the field shows it without a display format
        QCOMPARE(all.text(0, 2), QString("2026-12-21"));
        QCOMPARE(all.text(1, 2), QString());
        QCOMPARE(DatasetRows(&q, true).columns().size(), 2);
        // Reading rows never moves the cursor.
        QCOMPARE(q.recNo(), 2);

        // A combo filled from a field: every row in order, the cursor left alone.
        QComboBox combo;
        combo.addItem("old");
        FillItemsFromField(&combo, &q, "id");
        QCOMPARE(combo.count(), 2);
        QCOMPARE(combo.itemText(0), QString("A"));
        QCOMPARE(combo.itemText(1), QString("B"));
        QCOMPARE(q.recNo(), 2);
    }

    // A list report's sum reads the values, not their display text: grouped figures add up too.
    void summaryReadsValues()
    {
        Dataset ds;
        Field *money = ds.defineField("MONEY", FieldType::Decimal, 0, 2);
        money->setDisplayFormat("#,##0.00");
        ds.open();
        for (const char *v : {"1234.50", "10.25", ""}) {
            ds.append();
            money->setText(v);
            ds.post();
        }
        DatasetRows rows(&ds);
        QCOMPARE(rows.text(0, 0), QString("1,234.50"));
        QCOMPARE(rows.decimal(0, 0), *Decimal::parse("1234.5"));
        QCOMPARE(rows.decimal(2, 0), Decimal());
        ListReport report("RoomListReport");
        report.DataSet = &rows;
        report.Columns = {{"MONEY", "金额", 30, "@Sum", 0}};
        QCOMPARE(report.prepare().summaryTexts, QStringList({"1,244.75"}));
    }
};

VELMORA_TEST_MAIN(TestDatasetRows)
#include "tst_datasetrows.moc"
