/*
 * Checks the money, date and text helpers with tables of inputs and exact expected results.
 * Amounts are written as decimal text and turned into Decimal by one helper, so no expected value
 * passes through binary floating point. The tests cover reading typed amounts, rounding, display
 * text and Chinese capitals, then dates and the date picker, and finally wrapping, padding and
 * splitting of text. Most slots come as a pair, a _data slot that fills the table and a slot that
 * fetches one row and compares. Messages are recorded rather than shown and are cleared before
 * each row, and tests that install a date picker hook remove it again because it outlives the
 * call.
 */
#include "TestSupport.h"
#include "KQFun.h"

using namespace velmora;
using namespace velmora::test;

namespace {

// Dereferences the parse result without a check, so the text must be a valid number. It serves the
// expected columns and well-formed inputs; bad input belongs in strToMoney, which hands its text
// to StrToMoney itself.
Decimal D(const QString &text) { return *Decimal::parse(text); }

// The blank at the end belongs to the message and is compared too.
const QString kBadDateMessage = QStringLiteral("错误的购房日期,正确的购房日期格式是:\"2000-09-18\" ");

// Bytes of a line as the schema's widths count them.
int lineBytes(const QString &line)
{
    int n = 0;
    for (int i = 0; i < line.size(); ++i) {
        // A character outside the basic plane takes two QChars. Only its high half is counted, so
        // the pair weighs 2 like one Chinese character.
        if (line[i].isLowSurrogate())
            continue;
        // ASCII counts 1 and other characters 2, so "a中b" is 4 wide.
        n += line[i].unicode() < 0x80 ? 1 : 2;
    }
    return n;
}

} // namespace

// Money parsing, rounding, formatting and capitals, date checks and text routines.
class TestMoney : public QObject {
    Q_OBJECT
private slots:
    // Several tests expect no message at all, so what an earlier row recorded has to go first.
    void init() { prompts().clear(); }

    void strToMoney_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("separators") << "1,234,567.89" << "1234567.89";
        QTest::newRow("blanks") << "  12 " << "12";
        QTest::newRow("yen and separators") << "￥1,234.00" << "1234";
        QTest::newRow("text before the yen is dropped") << "合计￥12" << "12";
        // Whatever precedes the sign is dropped, even digits: 12 is ignored and 34 remains.
        QTest::newRow("after the first yen only") << "12￥34" << "34";
        QTest::newRow("yen then blank and sign") << "￥ -3.5" << "-3.5";
        QTest::newRow("negative") << "-12.5" << "-12.5";
        QTest::newRow("plus") << "+8" << "8";
        QTest::newRow("negative under one") << "-.5" << "-0.5";
        QTest::newRow("doubled separators") << "1,,2" << "12";
        QTest::newRow("exponent") << "1e3" << "1000";
        QTest::newRow("negative exponent") << "1.5E-2" << "0.015";
        // Thirty-six digits are the longest whole number taken here; the last row of the table has
        // thirty-seven and gives 0.
        QTest::newRow("36 digits") << QString(36, '9') << QString(36, '9');
        // What an input method's full-width mode types reads as its ASCII form.
        QTest::newRow("full-width digits") << "１２" << "12";
        QTest::newRow("full-width sign and point") << "－１２３．５" << "-123.5";
        QTest::newRow("full-width plus") << "＋８" << "8";
        QTest::newRow("full-width separators") << "１，２３４，５６７．８９" << "1234567.89";
        QTest::newRow("full-width blanks") << "\u3000１２\u3000" << "12";
        QTest::newRow("full-width yen amount") << "￥１，２３４．００" << "1234";
        QTest::newRow("mixed widths") << "1２.５" << "12.5";
        // Letters are not rescued by the conversion of full-width characters: one bad character
        // makes the whole text 0, not 12.
        QTest::newRow("full-width letter") << "１２ａ" << "0";
        // A sign written before the yen belongs to the amount.
        QTest::newRow("minus before yen") << "-￥5" << "-5";
        QTest::newRow("full-width minus before yen") << "－￥５" << "-5";
        QTest::newRow("minus and blank before yen") << "- ￥ 5" << "-5";
        QTest::newRow("plus before yen") << "+￥5" << "5";
        // The text before the yen sign is dropped, but a minus standing directly before it is
        // kept.
        QTest::newRow("minus after text before yen") << "合计-￥5" << "-5";
        // The minus before the yen and the one after it count as two signs, which is refused just
        // like "--5".
        QTest::newRow("sign before and after yen") << "-￥-5" << "0";
        // Bad text gives 0, never an error.
        QTest::newRow("empty") << "" << "0";
        QTest::newRow("blank") << "   " << "0";
        QTest::newRow("yen only") << "￥" << "0";
        QTest::newRow("letters") << "abc" << "0";
        QTest::newRow("letters after digits") << "12abc" << "0";
        QTest::newRow("several points") << "1.2.3" << "0";
        QTest::newRow("point only") << "." << "0";
        QTest::newRow("sign only") << "-" << "0";
        QTest::newRow("two signs") << "--5" << "0";
        QTest::newRow("mixed signs") << "+-5" << "0";
        QTest::newRow("trailing sign") << "5-" << "0";
        // Blanks are dropped at the ends but not between digits, unlike commas, which may even be
        // doubled.
        QTest::newRow("inner blank") << "1 234" << "0";
        QTest::newRow("exponent without digits") << "e5" << "0";
        QTest::newRow("exponent without power") << "1e" << "0";
        QTest::newRow("huge exponent") << "1e999" << "0";
        QTest::newRow("37 digits") << "1" + QString(36, '0') << "0";
    }
    void strToMoney()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(StrToMoney(text), D(expected));
    }

    void roundMoneyStr_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        // The expected values fit one scheme: add a fixed offset, counted in tenths of the last
        // kept place, then round half away from zero. The offset is -1 for five-down, +1 for
        // three-down, +2 for two-down and +3 for one-down. Three-down at no places: 2.3 + 0.1 =
        // 2.4 gives 2, while 2.4 + 0.1 = 2.5 gives 3.
        const QString ord = kRoundOrdinary, five = kRoundFiveDown, three = kRoundThreeDown, two = kRoundTwoDown,
                      one = kRoundOneDown;
        QTest::newRow("ordinary 2.5") << 0 << ord << "2.5" << "3";
        QTest::newRow("ordinary -2.5") << 0 << ord << "-2.5" << "-3";
        QTest::newRow("ordinary 1.005 at 2") << 2 << ord << "1.005" << "1.01";
        QTest::newRow("ordinary pads places") << 2 << ord << "1234.5" << "1234.50";
        QTest::newRow("ordinary 1234.567") << 2 << ord << "1234.567" << "1234.57";
        // Nine is the largest number of places honoured; the rows with 10 and 12 places are
        // rounded to whole numbers.
        QTest::newRow("ordinary 9 places") << 9 << ord << "1.0000000005" << "1.000000001";
        QTest::newRow("empty mode rounds ordinarily") << 0 << "" << "2.5" << "3";
        QTest::newRow("unknown mode rounds ordinarily") << 1 << "随意" << "1.25" << "1.3";
        QTest::newRow("zero") << 0 << ord << "0" << "0";
        QTest::newRow("zero at 2") << 2 << five << "0" << "0.00";
        // The sign must go when nothing but zero is left, so the text is "0" and not "-0".
        QTest::newRow("small negative is plain zero") << 0 << ord << "-0.4" << "0";
        QTest::newRow("12 places as 0") << 12 << ord << "2.5" << "3";
        QTest::newRow("10 places as 0") << 10 << ord << "2.25" << "2";
        QTest::newRow("negative places as 0") << -1 << ord << "2.5" << "3";
        // At one place the five-down offset is 0.01: 1.25 becomes 1.24 and rounds to 1.2, while
        // 1.27 becomes 1.26 and rounds to 1.3.
        QTest::newRow("five-down 1.25 at 1") << 1 << five << "1.25" << "1.2";
        QTest::newRow("five-down 1.27 at 1") << 1 << five << "1.27" << "1.3";
        QTest::newRow("five-down 2.5") << 0 << five << "2.5" << "2";
        QTest::newRow("five-down 2.6") << 0 << five << "2.6" << "3";
        QTest::newRow("five-down threshold 2.36 at 1") << 1 << five << "2.36" << "2.4";
        QTest::newRow("five-down 2.549 at 1 via 2.55") << 1 << five << "2.549" << "2.5";
        QTest::newRow("three-down 2.3") << 0 << three << "2.3" << "2";
        QTest::newRow("three-down threshold 2.4") << 0 << three << "2.4" << "3";
        QTest::newRow("three-down 2.5") << 0 << three << "2.5" << "3";
        QTest::newRow("three-down threshold 1.24 at 1") << 1 << three << "1.24" << "1.3";
        QTest::newRow("two-down 2.2") << 0 << two << "2.2" << "2";
        QTest::newRow("two-down 2.3") << 0 << two << "2.3" << "3";
        QTest::newRow("one-down 2.1") << 0 << one << "2.1" << "2";
        QTest::newRow("one-down 2.2") << 0 << one << "2.2" << "3";
        QTest::newRow("one-down 2.5") << 0 << one << "2.5" << "3";
        // The one-down offset must not lift an exact amount: 2 + 0.3 = 2.3 still rounds to 2.
        QTest::newRow("one-down whole amount stays") << 0 << one << "2" << "2";
        QTest::newRow("five-down whole amount stays") << 2 << five << "7" << "7.00";
        // Negative amounts get the same offset as positive ones (no mirroring).
        QTest::newRow("five-down -2.5") << 0 << five << "-2.5" << "-3";
        QTest::newRow("five-down -2.4") << 0 << five << "-2.4" << "-3";
        QTest::newRow("three-down -2.4") << 0 << three << "-2.4" << "-2";
        QTest::newRow("one-down -2.2") << 0 << one << "-2.2" << "-2";
        QTest::newRow("one-down -2.8") << 0 << one << "-2.8" << "-3";
        // Thirty-five digits with two places added exceed what a double can hold, so this row
        // needs exact decimal arithmetic.
        QTest::newRow("huge amount") << 2 << five << "1" + QString(34, '0') << "1" + QString(34, '0') + ".00";
    }
    void roundMoneyStr()
    {
        QFETCH(int, decimals);
        QFETCH(QString, mode);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(RoundMoneyStr(decimals, mode, D(value)), expected);
        // The numeric form must agree with the text form on each row, so neither can be changed
        // alone.
        QCOMPARE(RoundMoney(decimals, mode, D(value)), D(expected));
    }

    void formatMoneyText_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("withYen");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two places") << 2 << false << "1234.5" << "1,234.50";
        QTest::newRow("two places zero") << 2 << false << "0" << "0.00";
        QTest::newRow("two places with yen") << 2 << true << "1234.5" << "￥1,234.50";
        QTest::newRow("two places zero with yen") << 2 << true << "0" << "￥0.00";
        QTest::newRow("no places") << 0 << false << "1234.5" << "1,235";
        QTest::newRow("no places zero") << 0 << false << "0" << "0";
        // Zero without places is "0" when plain but "￥0.00" with the yen sign; the sign changes
        // the digits as well.
        QTest::newRow("no places zero with yen") << 0 << true << "0" << "￥0.00";
        // Ten is a special setting rather than a number of places: round to two and leave off
        // trailing zeros, so 1234.5 stays 1,234.5.
        QTest::newRow("ten: two places unpadded") << 10 << true << "1234.5" << "￥1,234.5";
        QTest::newRow("ten rounds to two") << 10 << false << "1234.567" << "1,234.57";
        QTest::newRow("ten zero") << 10 << false << "0" << "0";
        QTest::newRow("four places") << 4 << false << "1.5" << "1.5000";
        // Above four places the count is held at four, with ten as the exception.
        QTest::newRow("seven counts as four") << 7 << false << "1.5" << "1.5000";
        QTest::newRow("five counts as four") << 5 << false << "1.23456" << "1.2346";
        QTest::newRow("negative places as none") << -1 << false << "1234.5" << "1,235";
        QTest::newRow("millions") << 2 << false << "1234567.891" << "1,234,567.89";
        QTest::newRow("negative millions") << 1 << false << "-1234567.25" << "-1,234,567.3";
        // The grouping has to follow the rounding: 999.9995 has no separator until it has become
        // 1000.000.
        QTest::newRow("rounding carries a group") << 3 << false << "999.9995" << "1,000.000";
        QTest::newRow("under one") << 2 << false << "0.5" << "0.50";
        // A negative amount under one yuan keeps its 0.
        QTest::newRow("negative under one") << 2 << false << "-0.5" << "-0.50";
        // The minus stands after the yen sign, not before it.
        QTest::newRow("negative under one with yen") << 2 << true << "-0.05" << "￥-0.05";
        QTest::newRow("negative under one, ten") << 10 << false << "-0.5" << "-0.5";
        QTest::newRow("negative rounding to zero") << 2 << false << "-0.004" << "0.00";
        QTest::newRow("huge") << 2 << false << "1" + QString(30, '0') << "1" + QString(",000").repeated(10) + ".00";
    }
    void formatMoneyText()
    {
        QFETCH(int, decimals);
        QFETCH(bool, withYen);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(FormatMoneyText(decimals, withYen, D(value)), expected);
    }

    void chineseCapital_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("expected");
        QTest::newRow("123.45") << "123.45" << "壹佰贰拾叁元肆角伍分";
        QTest::newRow("100") << "100" << "壹佰元整";
        // The lower group is 0100. Its leading zero is spoken as a single 零 between 万 and 壹佰.
        QTest::newRow("100100") << "100100" << "壹拾万零壹佰元整";
        // 整 closes an amount that has no fen, even if it has jiao; amounts ending in fen go
        // without it.
        QTest::newRow("0.5") << "0.5" << "伍角整";
        // With no yuan and no jiao, one 零 stands before the fen and 元 is left out.
        QTest::newRow("0.05") << "0.05" << "零伍分";
        QTest::newRow("1.05") << "1.05" << "壹元零伍分";
        QTest::newRow("12.3") << "12.3" << "壹拾贰元叁角整";
        QTest::newRow("-20") << "-20" << "负贰拾元整";
        QTest::newRow("-0.5 without a lone 元") << "-0.5" << "负伍角整";
        // Zero gives an empty text, the same as empty or unreadable input, so a caller cannot tell
        // these apart by the result.
        QTest::newRow("0") << "0" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("-0") << "-0" << "";
        QTest::newRow("letters") << "abc" << "";
        // Half a fen rounds up to one fen before the capitals are formed.
        QTest::newRow("rounds to fen") << "0.005" << "零壹分";
        QTest::newRow("yen and separators") << "￥1,234.56" << "壹仟贰佰叁拾肆元伍角陆分";
        QTest::newRow("1000") << "1000" << "壹仟元整";
        QTest::newRow("1005") << "1005" << "壹仟零伍元整";
        QTest::newRow("1050") << "1050" << "壹仟零伍拾元整";
        QTest::newRow("1234") << "1234" << "壹仟贰佰叁拾肆元整";
        QTest::newRow("10") << "10" << "壹拾元整";
        QTest::newRow("205") << "205" << "贰佰零伍元整";
        QTest::newRow("10500") << "10500" << "壹万零伍佰元整";
        QTest::newRow("10510") << "10510" << "壹万零伍佰壹拾元整";
        QTest::newRow("10005") << "10005" << "壹万零伍元整";
        QTest::newRow("one hundred million") << "100000000" << "壹亿元整";
        QTest::newRow("one hundred million and one") << "100000001" << "壹亿零壹元整";
        // The 万 group is 0500, so its leading zero is spoken, while the empty last group adds
        // nothing.
        QTest::newRow("105000000") << "105000000" << "壹亿零伍佰万元整";
        // The 万 group ends in zeros and the last group, 0345, begins with one. Together they still
        // give just one 零.
        QTest::newRow("120000345") << "120000345" << "壹亿贰仟万零叁佰肆拾伍元整";
        QTest::newRow("12 digits") << "999999999999.99" << "玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分";
    }
    void chineseCapital()
    {
        QFETCH(QString, amount);
        QFETCH(QString, expected);
        QCOMPARE(MoneyToChineseCapital(amount), expected);
        // Neither a valid amount nor unreadable text may raise a message; only an amount out of
        // range does.
        QVERIFY(prompts().entries().isEmpty());
    }

    void chineseCapitalOutOfRange()
    {
        // 13 integer digits: the message, and the integer part is left out.
        QCOMPARE(MoneyToChineseCapital("1234567890123.45"), QString("肆角伍分"));
        // The caller still receives a text, 肆角伍分, that lacks the whole yuan part. The message is
        // the only sign of this, so it has to appear exactly once.
        QCOMPARE(prompts().texts(), QStringList{"所处理数据超出范围!"});
        QCOMPARE(prompts().entries().first().caption, QString("提示信息"));
    }

    void checkDateText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("message");
        QTest::newRow("valid") << "2000-09-18" << true << false;
        QTest::newRow("valid between blanks") << " 2000-09-18 " << true << false;
        QTest::newRow("leap day") << "2024-02-29" << true << false;
        // Two result columns are needed because an empty field is refused silently, while a blank
        // one is refused with a message.
        QTest::newRow("empty: no message") << "" << false << false;
        QTest::newRow("blank") << "   " << false << true;
        // The check demands two-digit months and days, although DateFromText below reads 2000-9-8.
        QTest::newRow("one-digit month and day") << "2000-9-8" << false << true;
        QTest::newRow("no such day") << "2000-02-30" << false << true;
        QTest::newRow("no leap day") << "2023-02-29" << false << true;
        QTest::newRow("month 13") << "2000-13-01" << false << true;
        QTest::newRow("slashes") << "2000/09/18" << false << true;
        QTest::newRow("letters") << "abcd-ef-gh" << false << true;
        QTest::newRow("with a time") << "2000-09-18 10:00" << false << true;
    }
    void checkDateText()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(bool, message);
        QCOMPARE(CheckDateText(text, "购房日期"), ok);
        // The label handed in appears twice in the message, so the expected text holds only for
        // 购房日期.
        QCOMPARE(prompts().texts(), message ? QStringList{kBadDateMessage} : QStringList{});
    }

    void dateFromText()
    {
        QCOMPARE(DateFromText("2000-9-8"), QDate(2000, 9, 8));
        QCOMPARE(DateFromText("2000-09-18"), QDate(2000, 9, 18));
        QVERIFY(!DateFromText("2000-09-31").isValid());
        QVERIFY(!DateFromText("").isValid());
        // Two-digit years fall within the 100 years ending 30 years from now.
        const int year = QDate::currentDate().year();
        // Both texts are built from the current year so that the test does not go out of date. In
        // 2024, for example, "53" must give 2053 while "55" must give 1955.
        QCOMPARE(DateFromText(QString("%1-1-1").arg((year + 29) % 100, 2, 10, QChar('0'))).year(), year + 29);
        QCOMPARE(DateFromText(QString("%1-1-1").arg((year + 31) % 100, 2, 10, QChar('0'))).year(), year + 31 - 100);
    }

    void selectDateDialog_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("def");
        QTest::addColumn<QDate>("start");
        const QDate today = QDate::currentDate();
        QTest::newRow("current date") << "2024-02-29" << "2000-01-01" << QDate(2024, 2, 29);
        QTest::newRow("time after the date") << "2024-02-29 10:30:00" << "2000-01-01" << QDate(2024, 2, 29);
        QTest::newRow("short time") << "2024-3-1 9:05" << "2000-01-01" << QDate(2024, 3, 1);
        QTest::newRow("empty: the default") << "" << "2026-12-21" << QDate(2026, 12, 21);
        // The default steps in only for an empty current text. One that cannot be read leads to
        // today, even though a valid default is given.
        QTest::newRow("bad current: today") << "garbage" << "2026-12-21" << today;
        QTest::newRow("bad default: today") << "" << "bad" << today;
    }
    void selectDateDialog()
    {
        QFETCH(QString, current);
        QFETCH(QString, def);
        QFETCH(QDate, start);
        QDate seen;
        // Stands in for the picker window: it notes the start date offered and answers with the
        // day after. The result can then only come from the hook's answer and not from the start
        // date itself.
        SetDatePickerHook([&](const QDate &s) -> std::optional<QDate> {
            seen = s;
            return s.addDays(1);
        });
        QCOMPARE(SelectDateDialog(current, def), start.addDays(1).toString("yyyy-MM-dd"));
        QCOMPARE(seen, start);
        // The hook holds a reference to the local variable above, so it must be gone before that
        // variable is.
        SetDatePickerHook({});
    }

    void selectDateDialogCancelled()
    {
        // An empty optional is the picker's way of saying that the user cancelled; the caller then
        // gets a null-length text instead of a date.
        SetDatePickerHook([](const QDate &) -> std::optional<QDate> { return std::nullopt; });
        QCOMPARE(SelectDateDialog("2024-01-01", "2024-01-01"), QString());
        SetDatePickerHook({});
        // Without a picker nothing is chosen.
        QCOMPARE(SelectDateDialog("2024-01-01", "2024-01-01"), QString());
    }

    void wrapText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ascii") << "abcdefghij" << 4 << "abcd\r\nefgh\r\nij";
        QTest::newRow("fits") << "abcd" << 4 << "abcd";
        QTest::newRow("empty") << "" << 4 << "";
        QTest::newRow("chinese even width") << "中文字符" << 4 << "中文\r\n字符";
        // Two characters fill 4 of the 5 columns and a third would need 6, so the line breaks
        // early rather than split a character.
        QTest::newRow("chinese odd width never splits") << "中文字符" << 5 << "中文\r\n字符";
        QTest::newRow("chinese width 3") << "中文字" << 3 << "中\r\n文\r\n字";
        QTest::newRow("mixed") << "a中b" << 2 << "a\r\n中\r\nb";
        // 中 would bring "ab" to 4 and so starts a new line; 文 does the same, and then c still
        // fits, because 2 + 1 = 3.
        QTest::newRow("mixed odd") << "ab中文c" << 3 << "ab\r\n中\r\n文c";
        // Widths under 2 are raised to 2, the least that can hold a Chinese character; with less
        // no line could take one.
        QTest::newRow("width 1 counts as 2") << "abc" << 1 << "ab\r\nc";
        QTest::newRow("width 0 counts as 2") << "中文" << 0 << "中\r\n文";
        QTest::newRow("negative width counts as 2") << "abc" << -5 << "ab\r\nc";
        // A break already in the text keeps its own form and restarts the count. Only breaks that
        // are added are written as CRLF.
        QTest::newRow("own line breaks start a line") << "ab\ncd" << 2 << "ab\ncd";
        QTest::newRow("own CRLF") << "ab\r\ncde" << 2 << "ab\r\ncd\r\ne";
        QTest::newRow("surrogate pair") << QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80") << 2
                                        << QString::fromUtf8("\xF0\x9F\x98\x80\r\n\xF0\x9F\x98\x80");
    }
    void wrapText()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, expected);
        QCOMPARE(WrapText(text, width), expected);
    }

    void wrapTextLinesFit()
    {
        // Every line fits its width; taking the breaks out gives the text back.
        const QString text = QString("房产销售管理系统 Velmora: 客户张三于2026-12-21购买A栋101室，面积 98.5 平方米。").repeated(3);
        // Starts below the minimum so that the raised widths are covered, and runs over odd and
        // even values, since odd ones leave a column that a wide character cannot use.
        for (int width = -1; width <= 13; ++width) {
            const QString wrapped = WrapText(text, width);
            // Works because the sample holds no line breaks of its own. The copy is needed since
            // remove() changes the string it is called on.
            QCOMPARE(QString(wrapped).remove("\r\n"), text);
            for (const QString &line : wrapped.split("\r\n"))
                QVERIFY2(lineBytes(line) <= qMax(width, 2), qPrintable(QString("width %1: %2").arg(width).arg(line)));
        }
    }

    void rightZeroPad_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("expected");
        QTest::newRow("7 to 3") << "7" << 3 << "007";
        // Longer text is cut from the left and keeps its last digits, so a number that has
        // outgrown its width loses its leading digit without any notice.
        QTest::newRow("1234 to 3") << "1234" << 3 << "234";
        QTest::newRow("empty to 3") << "" << 3 << "000";
        // Only nine zeros are put in front, so the result has 10 characters although 12 were asked
        // for.
        QTest::newRow("at most nine zeros") << "5" << 12 << "0000000005";
        QTest::newRow("zero length") << "12" << 0 << "";
        QTest::newRow("negative length") << "12" << -1 << "";
    }
    void rightZeroPad()
    {
        QFETCH(QString, text);
        QFETCH(int, n);
        QFETCH(QString, expected);
        QCOMPARE(RightZeroPad(text, n), expected);
    }

    void getDelimitedItem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("delim");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("expected");
        // The index counts delimiters: item 1 is what follows the first one, so the text before it
        // cannot be had by index, and index 0 gives an empty text.
        QTest::newRow("first") << "a.b.c" << "." << 1 << "b";
        QTest::newRow("second") << "a.b.c" << "." << 2 << "c";
        QTest::newRow("past the last") << "a.b.c" << "." << 3 << "";
        QTest::newRow("last") << "a.b.c" << "." << -1 << "c";
        QTest::newRow("index 0") << "a.b.c" << "." << 0 << "";
        QTest::newRow("index -2") << "a.b.c" << "." << -2 << "";
        // Without a delimiter the last item is the whole text, whereas a positive index finds
        // nothing.
        QTest::newRow("none: last is all") << "abc" << "." << -1 << "abc";
        QTest::newRow("none: first is empty") << "abc" << "." << 1 << "";
        QTest::newRow("between adjacent") << "a..b" << "." << 1 << "";
        QTest::newRow("file name") << "C:\\图片\\户型.jpg" << "\\" << -1 << "户型.jpg";
        QTest::newRow("extension") << "户型.plan.jpg" << "." << -1 << "jpg";
        QTest::newRow("long delimiter") << "a::b::c" << "::" << 1 << "b";
        QTest::newRow("empty delimiter") << "abc" << "" << 1 << "";
    }
    void getDelimitedItem()
    {
        QFETCH(QString, text);
        QFETCH(QString, delim);
        QFETCH(int, index);
        QFETCH(QString, expected);
        QCOMPARE(GetDelimitedItem(text, delim, index), expected);
    }
};

VELMORA_TEST_MAIN(TestMoney)
#include "tst_money.moc"
