// How a number of each kind is shown: money and unit prices with the places of the
// decimal settings, areas with the area places, counts whole, the configurable
// figures as they are; places beyond those only where the value has them.
#include "Dataset.h"
#include "Field.h"
#include "NumberFormats.h"
#include "TestSupport.h"

using namespace velmora;

// Checks each expected text by two routes: NumberText called directly, and the display text of a
// Decimal field after ApplyNumberFormats has gone over its dataset. Both depend on the place
// counts given to SetNumberPlaces, which outlast a single row, so they are set before either route
// runs and put back afterwards. A second table checks which NumberKind a field name alone leads
// to, and which kinds NonNegativeKind accepts.
class TestNumberFormats : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        // Runs after each data row, so the two places set by the "money of two places" row do not
        // carry over. The price rows set no places themselves and count on the 2 restored here.
        SetNumberPlaces(NumberKind::Money, 0);
        SetNumberPlaces(NumberKind::Price, 2);
    }

    void shown_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("scale");
        QTest::addColumn<int>("moneyPlaces");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("money, whole yuan") << "REAL_ROOM_SUM_MONEY" << 2 << 0 << "1280000" << "1,280,000";
        QTest::newRow("money keeps its cents") << "CHARGE_SUM_MONEY" << 2 << 0 << "3053.25" << "3,053.25";
        QTest::newRow("money of two places") << "REAL_ROOM_MONEY" << 2 << 2 << "1280000" << "1,280,000.00";
        QTest::newRow("negative money") << "PAY_ROOM_MONEY" << 2 << 0 << "-1500.5" << "-1,500.5";
        QTest::newRow("unit price") << "REAL_SELL_PRICE" << 2 << 0 << "12150.5" << "12,150.50";
        QTest::newRow("unit price of two places") << "REAL_SELL_PRICE" << 2 << 0 << "12427.18" << "12,427.18";
        // The scale of 4 does not pad the text: 157.75 stays at two places, and only a value such
        // as 12.3456 shows all four.
        QTest::newRow("area") << "BUILD_AREA" << 4 << 0 << "157.75" << "157.75";
        QTest::newRow("area with more places") << "PUBLIC_AREA" << 4 << 0 << "12.3456" << "12.3456";
        QTest::newRow("zero area") << "SUM_BUILD_AREA" << 4 << 0 << "0" << "0.00";
        QTest::newRow("count") << "SUM_ROOM_NUMBER" << 0 << 0 << "1234" << "1,234";
        QTest::newRow("configurable figure") << "EMPLOYEE_NUMBER_FIELD1" << 4 << 0 << "0" << "0";
        QTest::newRow("configurable figure with places") << "ROOM_NUMBER_FIELD2" << 4 << 0 << "1234.5" << "1,234.5";
    }
    void shown()
    {
        QFETCH(QString, field);
        QFETCH(int, scale);
        QFETCH(int, moneyPlaces);
        QFETCH(QString, value);
        QFETCH(QString, text);
        SetNumberPlaces(NumberKind::Money, moneyPlaces);
        QCOMPARE(NumberText(field, *Decimal::parse(value), scale), text);
        // A field of that name shows it so once the kit gives it its format.
        Dataset ds;
        Field *f = ds.defineField(field, FieldType::Decimal, 20, scale);
        ds.open();
        ds.append();
        f->setText(value);
        ds.post();
        ApplyNumberFormats(&ds);
        QCOMPARE(f->displayText(), text);
    }

    void kinds_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("kind");
        QTest::newRow("area") << "INSIDE_AREA" << int(NumberKind::Area);
        QTest::newRow("money") << "COMMISSION_OWE_MONEY" << int(NumberKind::Money);
        QTest::newRow("price") << "CONTRACT_PRICE" << int(NumberKind::Price);
        QTest::newRow("count") << "SUM_ROOM" << int(NumberKind::Count);
        QTest::newRow("rate") << "CONTRACT_RATE" << int(NumberKind::Other);
        // The name contains AREA and is still Other, so that word alone must not make a field an
        // area.
        QTest::newRow("pricing basis text") << "SELL_AREA_TYPE" << int(NumberKind::Other);
    }
    void kinds()
    {
        QFETCH(QString, field);
        QFETCH(int, kind);
        QCOMPARE(int(NumberKindOf(field)), kind);
        // Money, Count and Other must come out false; a negative amount such as the -1500.5 above
        // is valid money.
        QCOMPARE(NonNegativeKind(NumberKind(kind)), kind == int(NumberKind::Area) || kind == int(NumberKind::Price));
    }
};

VELMORA_TEST_MAIN(TestNumberFormats)
#include "tst_numberformats.moc"
