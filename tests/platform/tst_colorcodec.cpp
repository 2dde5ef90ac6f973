// The colour codec: "$00BBGGRR" is blue, green, red from the left; colour names
// and decimal integers are read; fixed colours are written by name.
#include "ColorCodec.h"
#include "TestSupport.h"

#include <QPalette>

using namespace velmora;
using namespace velmora::test;

class TestColorCodec : public QObject {
    Q_OBJECT
private slots:
    // The colour column counts only where read is true; rows that must be refused carry an invalid
    // QColor as filler.
    void fromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QColor>("colour");
        // From the left, after the zero byte: F0 is blue, FF green and E1 red, the reverse of
        // QColor's argument order.
        QTest::newRow("stored status colour") << "$00F0FFE1" << true << QColor(0xE1, 0xFF, 0xF0);
        QTest::newRow("blue is the high byte") << "$00FF0000" << true << QColor(0, 0, 255);
        QTest::newRow("lower-case hex") << "$00c08000" << true << QColor(0x00, 0x80, 0xC0);
        // Missing digits count as leading zeros, so FF lands in the lowest byte, which is red.
        QTest::newRow("short hex") << "$FF" << true << QColor(255, 0, 0);
        QTest::newRow("0x prefix") << "0x0000FF00" << true << QColor(0, 255, 0);
        // The text is "12615680", the same value as the hex row above, so both notations must give
        // one colour.
        QTest::newRow("decimal") << QString::number(0x00C08000) << true << QColor(0x00, 0x80, 0xC0);
        QTest::newRow("blanks around") << "  255 " << true << QColor(255, 0, 0);
        QTest::newRow("name") << "clRed" << true << QColor(255, 0, 0);
        QTest::newRow("name in any case") << "CLAQUA" << true << QColor(0, 255, 255);
        QTest::newRow("alias name") << "clLtGray" << true << QColor(0xC0, 0xC0, 0xC0);
        QTest::newRow("cream") << "clCream" << true << QColor(0xFF, 0xFB, 0xF0);
        QTest::newRow("empty") << "" << false << QColor();
        QTest::newRow("unknown name") << "clRainbow" << false << QColor();
        QTest::newRow("hex without digits") << "$" << false << QColor();
        QTest::newRow("not hex") << "$00GG0000" << false << QColor();
        QTest::newRow("more than 32 bits") << "$100000000" << false << QColor();
        QTest::newRow("high byte of no system colour") << "$01000000" << false << QColor();
        // A high byte of 80 marks a system colour and the rest is its number; 255 is not in the
        // table, so the text is refused and not read as red.
        QTest::newRow("system colour out of the table") << "$800000FF" << false << QColor();
        // Qt's own number parsing accepts a sign, so this form needs refusing explicitly.
        QTest::newRow("sign inside hex") << "$-1" << false << QColor();
        QTest::newRow("decimal with letters") << "12abc" << false << QColor();
    }
    void fromText()
    {
        QFETCH(QString, text);
        QFETCH(bool, read);
        QFETCH(QColor, colour);
        const std::optional<QColor> c = ColorFromText(text);
        QCOMPARE(c.has_value(), read);
        if (read)
            QCOMPARE(*c, colour);
    }

    // System colours, by name or by their packed value, take the application's palette.
    void systemColours()
    {
        // Expected colours come from the running application's palette, as they differ between
        // desktops.
        const QPalette p = QGuiApplication::palette();
        QCOMPARE(*ColorFromText("clWindow"), p.color(QPalette::Base));
        QCOMPARE(*ColorFromText("clBtnFace"), p.color(QPalette::Button));
        QCOMPARE(*ColorFromText("$80000005"), p.color(QPalette::Base));
        // 0x80000005 is 2147483653; less 2^32 that is -2147483643.
        QCOMPARE(*ColorFromText("-2147483643"), p.color(QPalette::Base)); // the same 32 bits, signed
        QCOMPARE(*ColorFromInteger(0x80000000LL + 13), p.color(QPalette::Highlight));
    }

    void toText_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("text");
        QTest::newRow("fixed colour by name") << QColor(255, 0, 0) << "clRed";
        // clLtGray reads as the same value, but writing has to settle on one name.
        QTest::newRow("first name of a value") << QColor(0xC0, 0xC0, 0xC0) << "clSilver";
        QTest::newRow("other colours as $00BBGGRR") << QColor(0xE1, 0xFF, 0xF0) << "$00F0FFE1";
        QTest::newRow("alpha is dropped") << QColor(0x10, 0x20, 0x30, 0x40) << "$00302010";
    }
    void toText()
    {
        QFETCH(QColor, colour);
        QFETCH(QString, text);
        QCOMPARE(ColorToText(colour), text);
        // rgb() reports full opacity for both sides, so the row whose alpha is dropped still
        // compares equal.
        QCOMPARE(ColorFromText(text)->rgb(), colour.rgb());
    }

    void integers()
    {
        QCOMPARE(ColorToInteger(QColor(0x10, 0x20, 0x30)), qint64(0x302010));
        QCOMPARE(*ColorFromInteger(0x302010), QColor(0x10, 0x20, 0x30));
        QCOMPARE(QColor(bgrColor(0x00C08000)), QColor(0x00, 0x80, 0xC0));
        // One past the largest 24-bit colour, so the high byte is 01.
        QVERIFY(!ColorFromInteger(0x1000000));
        // Negative numbers are not refused as such: -1 has FF as its high byte, while the negative
        // system colour above has 80.
        QVERIFY(!ColorFromInteger(-1));
    }
};

VELMORA_TEST_MAIN(TestColorCodec)
#include "tst_colorcodec.moc"
