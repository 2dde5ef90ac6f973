// The report runtime: binding and variables, the template language, filling and
// paging into page streams.
#include "RuntimeFixture.h"

#include "MoneyText.h"
#include "Preview.h"
#include "ReportFormat.h"

#include <QDate>
#include <QRegularExpression>

using namespace velmora;
using namespace velmora::test;

namespace {

// The third line closes each page, the fourth follows it on the last page only. The last page thus
// needs room for two footer lines, which is why it holds one row less than the others.
const QStringList kList = {QStringLiteral("收款清单"), QStringLiteral("`序号|#D.NAME|#D.MONEY"),
                           QStringLiteral("`PAGENUM/|小计|`SUMPAGE(3)"), QStringLiteral("合计||`SUM(3)")};
// Ten rows fit a page with the inner footer: 77 + 30 + 10 x 30 + 30 + 58.
constexpr int kTenRows = 495;

} // namespace

// The tests go from the parts to the whole: bindings, references and captions first, then single
// cells, totals and number patterns, and at last whole reports read back as text. Each builds its
// own runtime. The recorded prompts are shared, so a test that expects no message relies on init
// having cleared them.
class TestReportRuntime : public QObject {
    Q_OBJECT
private slots:
    // Also runs before each data row, so prompts().last() can only be a message of the row at
    // hand.
    void init() { prompts().clear(); }

    // Feeds script lines to setSetData and then looks at what was bound. The lines differ in
    // letter case, blanks, path and trailing text, to fix how forgiving the reading is.
    void binding()
    {
        ListForm receipt(3, QStringLiteral("SelectRoomIntoMneyEditForm"));
        receipt.show();
        QWidget owner;
        owner.setObjectName(QStringLiteral("PrintForm"));
        auto *own = new Dataset(&owner);
        own->setObjectName(QStringLiteral("BookQuery"));
        own->defineField(QStringLiteral("X"), FieldType::String, 4);
        TReportRunTime rt(&owner);
        // Seven lines, of which three bind a dataset: M, B and " M". Two name something that
        // cannot be found, and two set variables. In SetVarValue the name ends at the comma and
        // the value at the first ")", so "a)b)" gives just "a", while a comma and a blank inside
        // the value are kept.
        rt.setSetData({QStringLiteral("SetDataSet(M,SelectRoomIntoMneyEditForm.Query);"),
                       QStringLiteral("setdataset(b,bookquery)"), QStringLiteral("SetDataSet( M,BookQuery)"),
                       QStringLiteral("SetDataSet(X,NoSuchForm.Query)"), QStringLiteral("SetDataSet(Y,Missing)"),
                       QStringLiteral("SetVarValue(付款方式,现金, 转账)后面"), QStringLiteral("SETVARVALUE(括号,a)b)")});
        // The form-qualified path binds the form's component; the ";" is ignored.
        QCOMPARE(rt.FindDataSetByAlias(QStringLiteral("M")), receipt.query);
        // Lower case and a plain path: the owner's component, the alias upper-cased.
        QCOMPARE(rt.FindDataSetByAlias(QStringLiteral("B")), own);
        QVERIFY(own->active()); // a closed dataset is opened by binding
        // A blank after "(" is part of the alias.
        QCOMPARE(rt.FindDataSetByAlias(QStringLiteral(" M")), own);
        // A reference finds its dataset through the alias between the sign and the dot. It gets
        // the form's dataset, not the one bound as " M".
        QCOMPARE(rt.DataSetOfRef(QStringLiteral("@M.NAME")), receipt.query);
        // Paths that find nothing leave their lines without effect and without a message.
        QCOMPARE(rt.DataSets.size(), 3);
        QVERIFY(prompts().entries().isEmpty());
        QCOMPARE(rt.GetVarValue(QStringLiteral("`付款方式")), QStringLiteral("现金, 转账"));
        QCOMPARE(rt.GetVarValue(QStringLiteral("`括号")), QStringLiteral("a"));
        // Binding the same alias again: the later dataset wins.
        rt.AddDataSetItem(QStringLiteral("m"), own);
        QCOMPARE(rt.DataSetOfRef(QStringLiteral("@M.X")), own);
        // A reference to an alias that is not bound falls back to the default dataset.
        rt.DefaultDataSet = receipt.query;
        // The field name is matched without regard to case, also by way of the default dataset. A
        // field that dataset lacks raises DatasetError, so callers need not expect a null field
        // from this path.
        QCOMPARE(rt.FindFieldByRef(QStringLiteral("@ZZ.name"))->fieldName(), QStringLiteral("NAME"));
        QVERIFY_THROWS_EXCEPTION(DatasetError, rt.FindFieldByRef(QStringLiteral("@ZZ.NO_SUCH")));
    }

    // Blanks and tabs are removed and the alias is upper-cased, but the field name keeps its case.
    // The first dot parts the two; later dots are dropped, so "@m.A.B" names the field AB. Text
    // without a leading "@" or "#" is no reference and gives two empty strings.
    void references_data()
    {
        QTest::addColumn<QString>("ref");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("field");
        QTest::newRow("master") << "@M.ROOM_ADD" << "M" << "ROOM_ADD";
        QTest::newRow("detail, blanks") << "# d .Room Add" << "D" << "RoomAdd";
        QTest::newRow("dots in the name") << "@m.A.B" << "M" << "AB";
        QTest::newRow("tab") << "@\tM.X" << "M" << "X";
        QTest::newRow("no reference") << "M.X" << "" << "";
    }

    void references()
    {
        QFETCH(QString, ref);
        QFETCH(QString, alias);
        QFETCH(QString, field);
        QCOMPARE(TReportRunTime::AliasOfRef(ref), alias);
        QCOMPARE(TReportRunTime::FieldNameOfRef(ref), field);
    }

    // Variables are looked up by a name with a leading backquote and set by the name without it,
    // in any letter case.
    void variables()
    {
        TReportRunTime rt;
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        QCOMPARE(rt.GetVarValue(QStringLiteral("`date")), today);
        QCOMPARE(rt.GetVarValue(QStringLiteral("`DATE")), today);
        QVERIFY(rt.GetVarValue(QStringLiteral("`DateTime")).startsWith(today));
        QVERIFY(!rt.GetVarValue(QStringLiteral("`TIME")).isEmpty());
        // The local date and time as an office reads it, without a time zone.
        const QRegularExpression dateTime(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d( \\d\\d:\\d\\d:\\d\\d)?$"));
        QVERIFY2(dateTime.match(rt.GetVarValue(QStringLiteral("`DATETIME"))).hasMatch(),
                 qPrintable(rt.GetVarValue(QStringLiteral("`DATETIME"))));
        const QString time = rt.GetVarValue(QStringLiteral("`TIME"));
        // Fixed two-digit fields are required, because the text is parsed back below to compare it
        // with the clock.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(time).hasMatch(), qPrintable(time));
        const QTime local = QTime::fromString(time, QStringLiteral("HH:mm:ss"));
        // Allows two seconds between the two readings. The second condition covers midnight: from
        // 23:59:59 to 00:00:00 secsTo gives -86399, not 1.
        QVERIFY(qAbs(local.secsTo(QTime::currentTime())) <= 2 || qAbs(local.secsTo(QTime::currentTime())) >= 86398);
        // The serial number has no value outside the filling of a row, so here it is empty. A name
        // without the backquote and an undefined variable give the same empty text, not an error.
        QCOMPARE(rt.GetVarValue(QStringLiteral("`序号")), QString());
        QCOMPARE(rt.GetVarValue(QStringLiteral("DATE")), QString());
        QCOMPARE(rt.GetVarValue(QStringLiteral("`未定义")), QString());
        // A variable set by the program hides the built-in one of the same name.
        rt.SetVarValue(QStringLiteral("date"), QStringLiteral("明天"));
        QCOMPARE(rt.GetVarValue(QStringLiteral("`Date")), QStringLiteral("明天"));
        rt.SetVarValue(QStringLiteral("单位名称"), QStringLiteral("河畔地产"));
        rt.SetVarValue(QStringLiteral("单位名称"), QStringLiteral("河畔置业"));
        // Setting a name twice replaces its value: the two entries are the date and the unit name.
        // An empty name is ignored and leaves the count at 2.
        QCOMPARE(rt.Variables.size(), 2);
        QCOMPARE(rt.GetVarValue(QStringLiteral("`单位名称")), QStringLiteral("河畔置业"));
        rt.SetVarValue(QString(), QStringLiteral("x"));
        QCOMPARE(rt.Variables.size(), 2);
    }

    // Braces look for a master field and give "@", brackets look for a detail field and give "#",
    // and angle brackets turn into a variable without a table lookup. The mark must open the text,
    // so "地址{房产位置}" stays as it is. An unknown caption in braces leaves the whole text alone, even
    // when a known one in brackets follows.
    void captions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("master");
        QTest::addColumn<bool>("detail");
        QTest::addColumn<QString>("converted");
        QTest::newRow("master caption") << "{房产位置}" << true << false << "@M.ROOM_ADD";
        QTest::newRow("master caption, detail only") << "{房产位置}" << false << true << "{房产位置}";
        QTest::newRow("detail caption") << "[房产位置]" << false << true << "#M.ROOM_ADD";
        QTest::newRow("text after the brace is dropped") << "{房产位置}：" << true << false << "@M.ROOM_ADD";
        QTest::newRow("text before the brace") << "地址{房产位置}" << true << false << "地址{房产位置}";
        QTest::newRow("braces before brackets") << "{无此项}[房产位置]" << true << true << "{无此项}[房产位置]";
        QTest::newRow("variable") << "<单位名称>" << false << false << "`单位名称";
        QTest::newRow("blank caption") << "{ }" << true << false << "{ }";
        QTest::newRow("plain") << "房号" << true << true << "房号";
    }

    void captions()
    {
        QFETCH(QString, text);
        QFETCH(bool, master);
        QFETCH(bool, detail);
        QFETCH(QString, converted);
        TReportRunTime rt;
        // One caption with its field, its alias and the two flags that say whether it may serve as
        // master or as detail. The rows vary the flags, so the same caption is converted in one
        // and left in another.
        rt.CaptionTable = {TPrintFields{QStringLiteral("ROOM_ADD"), QStringLiteral("房产位置"), QStringLiteral("M"), master, detail}};
        QCOMPARE(rt.ConvertFieldCaptions(text), converted);
    }

    // An expected text of "=" stands for the field's own display text, which the test looks up
    // after filling. Page numbers and totals must pass through unchanged, since they are worked
    // out after the cells are filled.
    void fillCell_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QVariant>("money");
        QTest::addColumn<QString>("shown");
        const QVariant amount = Decimal::parse("2486.5")->toVariant();
        QTest::newRow("no format: the field's own text") << "@M.MONEY" << "" << amount << "=";
        QTest::newRow("pattern") << "@M.MONEY" << "#,##0.000" << amount << "2,486.500";
        QTest::newRow("null with a pattern") << "@M.MONEY" << "0.00" << QVariant() << "";
        QTest::newRow("capitals") << "@M.MONEY" << "大写金额" << amount << "贰仟肆佰捌拾陆元伍角整";
        QTest::newRow("text field") << "@M.NAME" << "" << amount << "客户1";
        QTest::newRow("detail without a dataset") << "#M.MONEY" << "" << amount << "";
        QTest::newRow("page number kept") << "`pagenum/" << "" << amount << "`pagenum/";
        QTest::newRow("total kept") << "`Sum(3)" << "" << amount << "`Sum(3)";
        QTest::newRow("literal") << "签字" << "" << amount << "签字";
    }

    void fillCell()
    {
        QFETCH(QString, text);
        QFETCH(QString, format);
        QFETCH(QVariant, money);
        QFETCH(QString, shown);
        ListForm form(1);
        // Overwrites the money of the single record with the row's value, which may be null. A
        // null must give an empty cell even under a pattern such as 0.00.
        form.query->edit();
        form.query->fieldByName(QStringLiteral("MONEY"))->setValue(money);
        form.query->post();
        TReportRunTime rt(&form);
        rt.AddDataSetItem(QStringLiteral("M"), form.query);
        TReportCell tpl;
        tpl.SetCellText(text);
        tpl.SetDisplayFormat(format);
        tpl.SetBackColor(0x00FFFF);
        tpl.Diagonal = 0x101;
        TReportLine line;
        TReportCell *out = new TReportCell;
        // The cell is tied to its line by hand in both directions, as no control builds the line
        // here.
        out->OwnerLine = &line;
        line.Cells.append(out);
        // The null third argument is the detail dataset. "@" references still work through the
        // bound alias, while "#M.MONEY" comes out empty although M is bound.
        rt.FillCell(false, out, nullptr, &tpl);
        if (shown == QLatin1String("="))
            shown = form.query->fieldByName(QStringLiteral("MONEY"))->displayText();
        QCOMPARE(out->CellText, shown);
        QCOMPARE(out->BackColor, 0x00FFFFu);
        QCOMPARE(out->Diagonal, 0x101);
        QCOMPARE(out->DisplayFormat, format);
        // With true as the first argument the cell is a filler: its text is emptied whatever the
        // template cell says. Using the filled cell again shows that the old text is really
        // cleared.
        rt.FillCell(true, out, nullptr, &tpl);
        QVERIFY(out->CellText.isEmpty());
    }

    // With 10.25 in column 1 and 325.50 in column 3, `SUM(3-1) gives 315.25 and `SUM(3+1-2) gives
    // 335.75, as column 2 is still zero. Column zero and a bad number show "0" with a message, a
    // missing bracket shows nothing with a message, and a column beyond the table counts as zero
    // without one.
    void totals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message");
        QTest::newRow("running") << "`SUM(3)" << "" << "325.5" << "";
        QTest::newRow("difference") << "`SUM(3-1)" << "" << "315.25" << "";
        QTest::newRow("several") << "`sum(3+1-2)" << "#,##0.00" << "335.75" << "";
        QTest::newRow("zero total with capitals") << "`SUM(2)" << "大写金额" << "0" << "";
        QTest::newRow("capitals") << "`SUM(3)" << "大写金额" << "叁佰贰拾伍元伍角整" << "";
        QTest::newRow("column zero") << "`SUM(0)" << "" << "0" << "模板中`SumAll()括号内参数不应为零";
        QTest::newRow("not a number") << "`SUM(a)" << "" << "0" << "统计时发生错误，请检查`SumAll()设置是否正确";
        QTest::newRow("no bracket") << "`SUM(3" << "" << "" << "统计时发生错误，请检查`SumAll()设置是否正确";
        QTest::newRow("page total") << "`SUMPAGE(3)" << "0.00" << "5.50" << "";
        QTest::newRow("page total, no bracket") << "`SUMPAGE(3" << "" << "" << "统计时发生错误，请检查`Sumpage()设置是否正确";
        QTest::newRow("page total, column zero") << "`SUMPAGE(0)" << "" << "0" << "模板中`Sumpage()括号内参数不应为零";
        QTest::newRow("beyond the columns") << "`SUM(42)" << "" << "0" << "";
    }

    void totals()
    {
        QFETCH(QString, text);
        QFETCH(QString, format);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        TReportRunTime rt;
        // The sums are set directly, so no report has to be run. The index is the column number
        // counted from one, as it is written in the template.
        rt.SumAll[1] = *Decimal::parse("10.25");
        rt.SumAll[3] = *Decimal::parse("325.50");
        rt.SumPage[3] = *Decimal::parse("5.5");
        // The bracket is part of the test, so `SUMPAGE( is told from `SUM( and each text reaches
        // the evaluator for its kind. The comparison is in capitals because templates may use
        // lower case.
        const QString got = text.toUpper().startsWith(QLatin1String("`SUMPAGE(")) ? rt.EvalSumPage(format, text)
                                                                                  : rt.EvalSum(format, text);
        QCOMPARE(got, shown);
        // For rows without a message this expects the empty text, which is what last() must give
        // when nothing was recorded.
        QCOMPARE(prompts().last(), message);
    }

    // The section is chosen with the rounding in mind: 0.001 under "0.00;-0.00;零" rounds to zero
    // and takes the zero section. An empty negative section falls back to the first one with a
    // minus sign, so -5 under "0;;零" shows "-5". Without a pattern trailing zeros go, and 100.1000
    // becomes 100.1.
    void numberPatterns_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("shown");
        QTest::newRow("places") << "2486.5" << "0.00" << "2486.50";
        QTest::newRow("thousands") << "1234567.891" << "#,##0.00" << "1,234,567.89";
        QTest::newRow("half away from zero") << "2.345" << "0.00" << "2.35";
        QTest::newRow("negative half") << "-2.345" << "0.00" << "-2.35";
        QTest::newRow("optional places") << "2.5" << "0.0##" << "2.5";
        QTest::newRow("no integer zero") << "0.5" << "#.00" << ".50";
        QTest::newRow("leading zeros") << "7" << "000" << "007";
        QTest::newRow("quoted text") << "12" << "\"￥\"0.00\"元\"" << "￥12.00元";
        QTest::newRow("plain text around") << "12" << "合计0" << "合计12";
        QTest::newRow("negative section") << "-5" << "0.00;(0.00)" << "(5.00)";
        QTest::newRow("zero section") << "0.001" << "0.00;-0.00;零" << "零";
        QTest::newRow("empty negative section") << "-5" << "0;;零" << "-5";
        QTest::newRow("scientific") << "12345" << "0.00E+00" << "1.23E+04";
        QTest::newRow("scientific small") << "0.00123" << "0.0E-00" << "1.2E-03";
        QTest::newRow("general") << "100.1000" << "" << "100.1";
        QTest::newRow("general negative") << "-3" << "" << "-3";
    }

    void numberPatterns()
    {
        QFETCH(QString, value);
        QFETCH(QString, pattern);
        QFETCH(QString, shown);
        // The value is parsed from text into a Decimal, so halves such as 2.345 are exact and the
        // rounding rows do not hang on a binary fraction.
        QCOMPARE(ReportFormatNumber(*Decimal::parse(value), pattern), shown);
    }

    // An inner page has 300 left for rows, the last page 270 because of its second footer line.
    // Ten records therefore make 9 and 1: ten would fit an inner page, but as the last page it
    // would need 525 of 495. With padding the last page is filled up to nine rows, so 14 records
    // give 10 and then 4 rows with 5 fillers.
    void paging_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<bool>("addSpace");
        QTest::addColumn<QList<int>>("rowsPerPage");
        QTest::newRow("25 rows, 10 a page") << 25 << false << QList<int>{10, 10, 5};
        QTest::newRow("10 rows: the last moves for the taller footer") << 10 << false << QList<int>{9, 1};
        QTest::newRow("9 rows and the last footer") << 9 << false << QList<int>{9};
        QTest::newRow("last row moves for the taller footer") << 20 << false << QList<int>{10, 9, 1};
        QTest::newRow("one row") << 1 << false << QList<int>{1};
        QTest::newRow("padded with empty rows") << 5 << true << QList<int>{9};
        QTest::newRow("padded last page") << 14 << true << QList<int>{10, 9};
    }

    // Reads the finished pages back as text and rebuilds the serial numbers and sums from them, so
    // a row lost, doubled or moved to the wrong page shows up as a wrong number.
    void paging()
    {
        QFETCH(int, records);
        QFETCH(bool, addSpace);
        QFETCH(QList<int>, rowsPerPage);
        ListForm form(records);
        TReportRunTime rt(&form);
        rt.setSetData({QStringLiteral("SetDataSet(D,Query);")});
        // Set before the pages are prepared, since the padding changes how the last page is
        // filled.
        rt.AddSpace = addSpace;
        QVERIFY(loadTemplate(rt, listTemplate(kList, kTenRows)));
        const int n = prepare(rt);
        QCOMPARE(n, rowsPerPage.size());
        const QList<QStringList> pages = pageTexts(rt);
        QCOMPARE(pages.size(), n);
        int serial = 0;
        Decimal all;
        for (int p = 0; p < n; ++p) {
            const QStringList &lines = pages.at(p);
            const bool last = p == n - 1;
            // Header, rows (filler rows are empty), then the footer of the page's kind.
            QCOMPARE(lines.size(), 1 + rowsPerPage.at(p) + (last ? 2 : 1));
            QCOMPARE(lines.at(0), QStringLiteral("收款清单||"));
            Decimal page;
            for (int r = 1; r <= rowsPerPage.at(p); ++r) {
                const QStringList cells = lines.at(r).split(QLatin1Char('|'));
                // A filler row is known by its empty serial number. It may appear only on the last
                // page of a padded report, and then its other cells must be empty too; it adds
                // nothing to the sums.
                if (cells.at(0).isEmpty()) {
                    QVERIFY(addSpace && last);
                    QCOMPARE(lines.at(r), QStringLiteral("||"));
                    continue;
                }
                // Serial numbers run on over the pages without a gap.
                QCOMPARE(cells.at(0), QString::number(++serial));
                QCOMPARE(cells.at(1), QStringLiteral("客户%1").arg(serial));
                const Decimal money = Decimal(serial) * *Decimal::parse("100.10");
                // The record is read from the dataset by position, and serial - 1 turns the
                // printed number into an index from zero.
                QCOMPARE(cells.at(2), form.query->fieldByName(QStringLiteral("MONEY"))->displayTextAt(serial - 1));
                page += money;
            }
            all += page;
            const int footer = 1 + rowsPerPage.at(p);
            // The page sum starts afresh on each page and must cover exactly the rows printed
            // there. A row that moves to the next page has to leave this sum as well.
            QCOMPARE(lines.at(footer), QStringLiteral("第 %1/%2 页|小计|%3").arg(p + 1).arg(n).arg(ReportGeneralNumber(page)));
            if (last)
                QCOMPARE(lines.at(footer + 1), QStringLiteral("合计||%1").arg(ReportGeneralNumber(all)));
        }
        // Together with the unbroken serial numbers this shows that each record was printed once.
        QCOMPARE(serial, records);
        QVERIFY(prompts().entries().isEmpty());
    }

    // No records means no pages, not even one with a header and footers. The message appears twice
    // because the counting run and the building run each find the dataset empty.
    void emptyDataset()
    {
        ListForm form(0);
        TReportRunTime rt(&form);
        rt.AddDataSetItem(QStringLiteral("D"), form.query);
        QVERIFY(loadTemplate(rt, listTemplate(kList, kTenRows)));
        QCOMPARE(prepare(rt), 0);
        QVERIFY(rt.PageStreams.isEmpty());
        QCOMPARE(prompts().texts(), (QStringList{QStringLiteral("没有数据记录"), QStringLiteral("没有数据记录")}));
        QCOMPARE(prompts().entries().constFirst().caption, QStringLiteral("提示信息"));
    }

    // Without a detail reference no dataset is needed and nothing is repeated, so there is nothing
    // to part into pages. Forty lines of 30 make 1200 on a page of 495 and must still stay
    // together.
    void templateWithoutDetail()
    {
        TReportRunTime rt;
        rt.SetVarValue(QStringLiteral("单位名称"), QStringLiteral("河畔置业"));
        // Taller than its page, still one page.
        QStringList lines;
        for (int i = 0; i < 40; ++i)
            lines << QStringLiteral("<单位名称>|`PAGENUM|`PAGENUM-");
        QVERIFY(loadTemplate(rt, listTemplate(lines, kTenRows)));
        QCOMPARE(prepare(rt), 1);
        const QList<QStringList> pages = pageTexts(rt);
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages.at(0).size(), 40);
        QCOMPARE(pages.at(0).at(39), QStringLiteral("河畔置业|第 1 页|第 1-1 页"));
    }

    // The sign after the word sets the order: "/" gives number and count, "-" gives count and
    // number. On page two of three these differ, which page one of one could not show. The word
    // must match as a whole, so `PAGENUMX is plain text.
    void pageNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("page2");
        QTest::newRow("number") << "`PAGENUM" << "第 2 页";
        QTest::newRow("number and count") << "`PAGENUM/" << "第 2/3 页";
        QTest::newRow("count and number") << "`PAGENUM-" << "第 3-2 页";
        QTest::newRow("lower case") << "`pagenum/" << "第 2/3 页";
        QTest::newRow("other text") << "`PAGENUMX" << "`PAGENUMX";
    }

    void pageNumbers()
    {
        QFETCH(QString, text);
        QFETCH(QString, page2);
        ListForm form(25);
        TReportRunTime rt(&form);
        rt.AddDataSetItem(QStringLiteral("D"), form.query);
        QStringList lines = kList;
        // Only the first cell of the page footer changes; the other two stay, so the paging is
        // that of the plain list.
        lines[2] = text + QStringLiteral("|小计|`SUMPAGE(3)");
        QVERIFY(loadTemplate(rt, listTemplate(lines, kTenRows)));
        QCOMPARE(prepare(rt), 3);
        QCOMPARE(pageTexts(rt).at(1).at(11).split(QLatin1Char('|')).at(0), page2);
    }

    // Takes the capitals format the whole way, from a template cell through the saved stream to
    // the total on the finished page. The sum is reached only after the last row, so the format
    // must still be known then.
    void capitalsThroughTheLanguage()
    {
        ListForm form(3);
        TReportRunTime rt(&form);
        rt.AddDataSetItem(QStringLiteral("D"), form.query);
        QStringList lines = kList;
        lines[3] = QStringLiteral("合计|大写|`SUM(3)");
        QVERIFY(loadTemplate(rt, listTemplate(lines, kTenRows, QStringLiteral("`SUM(3)"))));
        QCOMPARE(prepare(rt), 1);
        // 100.10 + 200.20 + 300.30, exactly.
        QCOMPARE(pageTexts(rt).at(0).last(), QStringLiteral("合计|大写|陆佰元陆角整"));
    }

    void rowTallerThanAPage()
    {
        ListForm form(3);
        TReportRunTime rt(&form);
        rt.AddDataSetItem(QStringLiteral("D"), form.query);
        // The last argument makes the detail row 600 high on a page of 495, so it fits no page,
        // not even an empty one. Paging must still move on, or the run would never end or would
        // lose the row.
        QVERIFY(loadTemplate(rt, listTemplate(kList, kTenRows, QString(), 600)));
        const int n = prepare(rt);
        // The tall row is never dropped: it takes a page of its own, and the
        // last-page footer is there.
        const QList<QStringList> pages = pageTexts(rt);
        // Picks the detail lines out of the pages by their leading digit; the title and the
        // footers start with other characters. The order and the count of the serial numbers then
        // show that no row was dropped or printed twice.
        QStringList serials;
        for (const QStringList &p : pages)
            for (const QString &l : p)
                if (!l.isEmpty() && l.at(0).isDigit())
                    serials << l.section(QLatin1Char('|'), 0, 0);
        QCOMPARE(serials, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
        QVERIFY(pages.last().last().startsWith(QStringLiteral("合计")));
        QCOMPARE(n, 3);
    }

    // The header alone takes the full 495, so there is no room left for rows on any page. Each
    // page still has to accept one row, otherwise the same header would be repeated without
    // progress.
    void headerTallerThanThePage()
    {
        ListForm form(2);
        TReportRunTime rt(&form);
        rt.AddDataSetItem(QStringLiteral("D"), form.query);
        TReportControl c;
        QVERIFY(c.LoadFromBytes(listTemplate(kList, kTenRows)));
        // The height is changed in a control and laid out again by UpdateLines before saving, so
        // that the stream holds a consistent template.
        c.Lines.at(0)->SetDragHeight(kTenRows);
        c.UpdateLines();
        QVERIFY(loadTemplate(rt, c.SaveToBytes()));
        // Every row on a page of its own under the header, none dropped.
        QCOMPARE(prepare(rt), 2);
        const QList<QStringList> pages = pageTexts(rt);
        QCOMPARE(pages.at(0).at(1).section(QLatin1Char('|'), 0, 1), QStringLiteral("1|客户1"));
        QCOMPARE(pages.at(1).at(1).section(QLatin1Char('|'), 0, 1), QStringLiteral("2|客户2"));
        QVERIFY(pages.at(1).last().startsWith(QStringLiteral("合计")));
        QVERIFY(prompts().entries().isEmpty());
    }

    // The number is the upper of two neighbouring lines joined in the middle column: 0 joins title
    // and detail, 1 detail and page footer, 2 the two footers. In the first two rows the block
    // reaches across the border between repeated and unrepeated lines.
    void blocksAcrossTheDetailLine_data()
    {
        QTest::addColumn<int>("top");
        QTest::newRow("header and detail") << 0;
        QTest::newRow("detail and footer") << 1;
        QTest::newRow("footer and footer") << 2;
    }

    void blocksAcrossTheDetailLine()
    {
        QFETCH(int, top);
        ListForm form(25);
        TReportRunTime rt(&form);
        rt.AddDataSetItem(QStringLiteral("D"), form.query);
        TReportControl c;
        QVERIFY(c.LoadFromBytes(listTemplate(kList, kTenRows)));
        cellAt(c, top + 1, 1)->SetCellText(QString()); // the owner keeps its own text
        // Both cells must be selected before combining. The upper one becomes the owner and the
        // lower its single slave, which the slave count confirms.
        selectOnly(c, {{top, 1}, {top + 1, 1}});
        c.CombineCells();
        QCOMPARE(cellAt(c, top, 1)->SlaveCount(), 1);
        QVERIFY(loadTemplate(rt, c.SaveToBytes()));
        // Whatever the block spans, every page is made and reads back.
        const int n = prepare(rt);
        // Only a lower limit is asked for, since a joined block may change how many rows fit a
        // page. What matters is that the run ends and that each stream is whole.
        QVERIFY(n >= 3);
        // as_const keeps the loop from detaching the list, which would copy it.
        for (const QByteArray &page : std::as_const(rt.PageStreams))
            QVERIFY(ReportStream::read(page));
    }

    // A built page is stored in the same form as a template, so both a control and the runtime can
    // read it.
    void pagesAreTemplates()
    {
        ListForm form(25);
        TReportRunTime rt(&form);
        rt.AddDataSetItem(QStringLiteral("D"), form.query);
        QVERIFY(loadTemplate(rt, listTemplate(kList, kTenRows)));
        QCOMPARE(prepare(rt), 3);
        // Every page reads back into a control and into the runtime's page lines.
        TReportControl c;
        QVERIFY(c.LoadFromBytes(rt.PageStreams.at(2)));
        QCOMPARE(c.FooterStart, 6);
        QVERIFY(cellAt(c, 1, 2)->DisplayFormat.isEmpty());
        // LoadPage counts from one. Page two has the title, ten rows and one footer, 12 lines;
        // page three would have 8.
        rt.LoadPage(2);
        QCOMPARE(rt.PageLines.Lines.size(), 12);
        QCOMPARE(rt.PagingHeight, kTenRows);
        // A stream that is no page is refused and the page lines stay.
        QBuffer junk;
        // The data is set before the buffer is opened, because QBuffer ignores setData while it is
        // open.
        junk.setData("junk");
        junk.open(QIODevice::ReadOnly);
        // A failed read has to leave the loaded page untouched, so the line count is still the 12
        // of page two afterwards.
        QVERIFY(!rt.ReadPage(junk, 0));
        QCOMPARE(prompts().last(), QStringLiteral("格式不正确..."));
        QCOMPARE(rt.PageLines.Lines.size(), 12);
    }
};

// Stands after the class it names; the .moc include that follows supplies the meta-object code by
// which Qt Test finds the private slots and their _data partners.
VELMORA_TEST_MAIN(TestReportRuntime)
#include "tst_reportruntime.moc"
