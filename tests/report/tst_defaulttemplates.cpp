// The default templates: the generator's output is what is checked in; a new
// database receives the catalogue rows with sound contents that print each
// window's data with every reference filled; a file that cannot be read is
// named while the rest are stored; a sold room with its receipts and a single
// receipt printed to PDF.
#include "DefaultTemplates.h"
#include "MoneyText.h"
#include "PdfFixture.h"
#include "PrintFixture.h"
#include "RuntimeFixture.h"
#include "PrintTemplateStore.h"
#include "SchemaUnit.h"

#include "ReportText.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace velmora;
using namespace velmora::test;
namespace PT = PrintTemplates;

namespace {

// The tests that use this name open a ScratchDb and create the schema first; without both there is
// no table to store into or read from.
const QString kDb = QString::fromLatin1(kMainDatabaseName);

QString templatesFolder() { return QStringLiteral(VELMORA_SOURCE_DIR "/report/templates"); }

QStringList tableColumns(const char *table)
{
    // The table must exist in the schema, for the lookup's result is used at once. Reading the
    // names from the schema keeps the sample datasets in step with it when a column is added or
    // renamed.
    QStringList out;
    for (const schema::ColumnDef &c : schema::findTable(QString::fromLatin1(table))->columns)
        out << QString::fromLatin1(c.name);
    return out;
}

// What each print key's window prints from: the columns of its query (its
// table's, and the ones its statement computes), and for master-detail keys the
// master's as well.
struct WindowData {
    QStringList master; // alias M (the room of master-detail keys)
    QStringList detail; // the dataset printed from (empty: the master)
};

// The result only shapes sample data: CallerForm gives each name a column, with a type chosen by
// the name's ending, and skips a name it already has. Lists that overlap, as the sums and the
// room's own columns may, are therefore harmless.
WindowData windowData(const QString &key)
{
    const QStringList room = tableColumns("KQ_ROOM_TABLE");
    const QStringList receipts = tableColumns("KQ_ROOM_PAY_MONEY_TABLE") + QStringList{"ROOM_ADD"};
    const QStringList fees = tableColumns("KQ_ROOM_COMMISSION_MONEY_TABLE") + QStringList{"ROOM_ADD"};
    const QStringList feePays = tableColumns("KQ_ROOM_COMMISSION_PAY_MONEY_TABLE") + QStringList{"ROOM_ADD"};
    const QStringList plan = tableColumns("KQ_CLIENT_OUGHT_MONEY_TABLE") + QStringList{"ROOM_ADD"};
    // MONEY_NUMBER ends in NUMBER and is therefore filled with amounts, not with text.
    const QStringList commissions = tableColumns("KQ_ROOM_SELL_EMPLOYEE_NAME_TABLE") + QStringList{"ROOM_ADD", "MONEY_NUMBER"};
    const QStringList sums = QStringList{"REGION_NAME", "ROOM_NUMBER", "MONEY_NUMBER", "OUGHT_NUMBER"} + room +
                             QStringList{"PAY_ROOM_MONEY", "PAY_COMMISSION_MONEY", "CHARGE_SUM_MONEY", "CHARGE_PAY_MONEY",
                                         "CHARGE_OWE_MONEY"};
    if (key == QLatin1String("EdificeFormRoom") || key == QLatin1String("ShowSellRoomForm") || key == QLatin1String("EditRoomForm"))
        return {room, {}};
    if (key == QLatin1String("EdificeFormAwake") || key == QLatin1String("EditRoomAwakeForm") ||
        key == QLatin1String("SellClientRoomFormRadio4"))
        return {tableColumns("KQ_ROOM_AWAKE_TABLE"), {}};
    if (key == QLatin1String("SelectRoomCommission") || key == QLatin1String("SellCommissionMoney") ||
        key == QLatin1String("SellCommissionSumForm"))
        return {fees, {}};
    if (key == QLatin1String("SelectRoomCommissionPay") || key == QLatin1String("PayCommissionMoney") ||
        key == QLatin1String("ShowPayCommissionMoney"))
        return {feePays, {}};
    if (key == QLatin1String("SellRoomMoneyForm") || key == QLatin1String("SelectRoomIntoMneyEdit") ||
        key == QLatin1String("ShowSellRoomMoneyForm"))
        return {receipts, {}};
    // With a detail, the room gets a single row and the receipts twelve; the cells under alias M
    // then read the one room while the list runs over the receipts.
    if (key == QLatin1String("EditRoomPayForm"))
        return {room, receipts};
    if (key == QLatin1String("SelectRoomEmployeeMoneyForm"))
        return {room, commissions};
    if (key == QLatin1String("SelectOughtChargeItem"))
        return {room, plan};
    if (key == QLatin1String("SellRoomEmployeeMoneyForm") || key == QLatin1String("SellRoomEmployeeMoneySumForm"))
        return {commissions, {}};
    if (key == QLatin1String("SellClientOughtMoney") || key == QLatin1String("ShowSellClientOughtForm"))
        return {plan, {}};
    if (key == QLatin1String("EmployeeFormMaster"))
        return {tableColumns("KQ_EMPLOYEE_TABLE") + QStringList{"COMPANY_DEPT_NAME"}, {}};
    // Every key not named above ends here. A new window that prints other columns needs its own
    // branch, or its references have no column to be filled from.
    return {sums, {}};
}

void shot(const QString &pdf, const QString &name)
{
    // Pictures are a by-product: without the variable or pdftoppm nothing is written and the test
    // result stays the same. With -singlefile only the first page is drawn, and the file name gets
    // no page number.
    const QString dir = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
    if (dir.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        return;
    QDir().mkpath(dir);
    runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                                         QStringLiteral("-singlefile"), pdf, dir + QLatin1Char('/') + name});
}

// Loads a stored template into `rt` with the window's data bound as the window binds it.
bool loadStored(TReportRunTime &rt, const DefaultTemplate &t)
{
    // Reads the content back from the database rather than from the folder, so printing also shows
    // that the bytes survived being stored.
    const std::optional<QByteArray> bytes = PT::readContent(kDb, t.TemplateTable, t.PrintId);
    if (!bytes)
        return false;
    QBuffer b;
    // QBuffer takes new data only while closed, so this has to come before open.
    b.setData(*bytes);
    b.open(QIODevice::ReadOnly);
    return rt.LoadTemplateStream(b, 0);
}

} // namespace

class TestDefaultTemplates : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function and every data row, so the later checks for an
    // empty prompt list see only prompts of their own run.
    void init() { prompts().clear(); }

    void generatorOutputIsCheckedIn_data()
    {
        // One row for each file, so that a stale file is reported by its own name and the others
        // are still compared.
        QTest::addColumn<QString>("file");
        for (const QString &f : DefaultTemplateFiles())
            QTest::newRow(qPrintable(f)) << f;
    }
    void generatorOutputIsCheckedIn()
    {
        QFETCH(QString, file);
        QFile f(QDir(templatesFolder()).filePath(file));
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(file + QStringLiteral(": rerun velmora_maketemplates report/templates")));
        QVERIFY2(f.readAll() == BuildDefaultTemplate(file), "the checked-in file differs from the generator's output");
    }

    // The generator run on a machine without any font and with another screen
    // makes the same bytes as the checked-in files.
    void generatorNeedsNoFonts()
    {
        QTemporaryDir dir;
        QFile conf(dir.filePath(QStringLiteral("fonts.conf")));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        // Both %1 marks take the temporary folder. Its subfolder "none" is not made, so fontconfig
        // finds no font there, and the separate cache folder keeps font lists cached on this
        // machine out of the run.
        conf.write(QStringLiteral("<?xml version=\"1.0\"?><fontconfig><dir>%1/none</dir><cachedir>%1/cache</cachedir>"
                                  "</fontconfig>").arg(dir.path()).toUtf8());
        // Closing writes the buffered text out before the generator reads the file.
        conf.close();
        QProcess generator;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FONTCONFIG_FILE"), conf.fileName());
        // Half as large again as the usual 96 dpi, so a size taken from the screen would change
        // the bytes.
        env.insert(QStringLiteral("QT_FONT_DPI"), QStringLiteral("144"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        generator.setProcessEnvironment(env);
        const QString out = dir.filePath(QStringLiteral("out"));
        generator.start(QStringLiteral(VELMORA_MAKETEMPLATES), {out});
        QVERIFY(generator.waitForFinished(60000));
        QVERIFY2(generator.exitCode() == 0, generator.readAllStandardError().constData());
        for (const QString &name : DefaultTemplateFiles()) {
            QFile made(QDir(out).filePath(name)), checkedIn(QDir(templatesFolder()).filePath(name));
            QVERIFY(made.open(QIODevice::ReadOnly) && checkedIn.open(QIODevice::ReadOnly));
            QVERIFY2(made.readAll() == checkedIn.readAll(), qPrintable(name));
        }
    }

    void firstRunStoresSoundTemplates_data() { addBackendRows(); }
    void firstRunStoresSoundTemplates()
    {
        ScratchDb db(currentBackend());
        createSchema();
        // The callback must come once for each catalogue row; only the number of calls is checked,
        // not the values.
        QList<int> steps;
        const DefaultTemplateOutcome out = StoreDefaultTemplates(kDb, templatesFolder(), [&](int i) { steps << i; });
        QCOMPARE(out.Stored, int(DefaultTemplates().size()));
        QVERIFY2(out.Failed.isEmpty(), qPrintable(out.Failed.join('\n')));
        QCOMPARE(steps.size(), int(DefaultTemplates().size()));
        QSqlQuery q = runSql(kDb, QStringLiteral("SELECT COUNT(*) FROM SYS_PRINT_NAME_TABLE"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), int(DefaultTemplates().size()));
        for (const DefaultTemplate &t : DefaultTemplates()) {
            const QString what = t.PrintIndex + QLatin1Char('/') + t.PrintName;
            const QList<PT::CatalogueRow> rows = PT::list(kDb, t.PrintIndex);
            QVERIFY2(rows.contains(PT::CatalogueRow{t.PrintIndex, t.PrintName, t.PrintType, t.PrintId}), qPrintable(what));
            const WindowData data = windowData(t.PrintIndex);
            // Row i is dated the i-th of December, so twelve rows give valid dates; more than 31
            // would not.
            CallerForm master(QStringLiteral("CallerForm"), data.master, data.detail.isEmpty() ? 12 : 1);
            std::unique_ptr<CallerForm> detail;
            if (!data.detail.isEmpty())
                detail = std::make_unique<CallerForm>(QStringLiteral("DetailForm"), data.detail, 12);
            // Declared after both forms and so destroyed before them: the runtime is given
            // pointers to their datasets.
            TReportRunTime rt(&master);
            // CallerForm is the object name given to the master above, Query the one the fixture
            // gives its dataset; both have to match for alias M to reach it.
            rt.setSetData({QStringLiteral("SetDataSet(M,CallerForm.Query);")});
            QVERIFY2(loadStored(rt, t), qPrintable(what));
            rt.DefaultDataSet = detail ? detail->query : master.query;
            rt.SetVarValue(QStringLiteral("单位名称"), QStringLiteral("华夏置业"));
            QVERIFY2(prepare(rt) >= 1, qPrintable(what));
            QVERIFY2(!rt.PageStreams.isEmpty(), qPrintable(what));
            // A cell that still starts with #, @ or a backquote, or is wholly in brackets, was not
            // filled.
            const QStringList left = unresolvedTexts(rt);
            QVERIFY2(left.isEmpty(), qPrintable(what + QStringLiteral(": ") + left.join(QStringLiteral(", "))));
            QVERIFY2(prompts().entries().isEmpty(), qPrintable(what + QStringLiteral(": ") + prompts().texts().join('\n')));
            // The stream check above keeps constFirst off an empty list. The company name shows
            // that a set variable was filled, and 第 1/ that the page number was.
            const QString all = pageTexts(rt).constFirst().join(QLatin1Char('\n'));
            QVERIFY2(all.contains(QStringLiteral("华夏置业")) && all.contains(QStringLiteral("第 1/")), qPrintable(what + all));
        }
    }

    // Every default template printed with wide amounts and dates: no figure is
    // broken over two lines; every list column lies on the page and is wide
    // enough, at the cell font of this machine, for a date or an amount of
    // millions with its separators.
    void noFigureBrokenOnPaper()
    {
        // Without the tool runTool returns an empty text, and brokenFigures would then report
        // every figure as broken.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("poppler-utils (pdftotext) is not installed");
        ScratchDb db(Backend::SQLite);
        createSchema();
        QCOMPARE(StoreDefaultTemplates(kDb, templatesFolder()).Stored, int(DefaultTemplates().size()));
        QTemporaryDir out;
        QStringList problems;
        for (const DefaultTemplate &t : DefaultTemplates()) {
            const QString what = t.PrintIndex + QLatin1Char('/') + t.PrintName;
            const WindowData data = windowData(t.PrintIndex);
            // Row 12 holds 12 * 4325725.01 = 51908700.12, an amount of tens of millions, to crowd
            // the columns.
            CallerForm master(QStringLiteral("CallerForm"), data.master, data.detail.isEmpty() ? 12 : 1, "4325725.01");
            std::unique_ptr<CallerForm> detail;
            if (!data.detail.isEmpty())
                detail = std::make_unique<CallerForm>(QStringLiteral("DetailForm"), data.detail, 12, "4325725.01");
            TReportRunTime rt(&master);
            rt.setSetData({QStringLiteral("SetDataSet(M,CallerForm.Query);")});
            QVERIFY2(loadStored(rt, t), qPrintable(what));
            rt.DefaultDataSet = detail ? detail->query : master.query;
            rt.SetVarValue(QStringLiteral("单位名称"), QStringLiteral("华夏置业"));
            rt.PdfFileName = out.filePath(t.PrintId + QStringLiteral(".pdf"));
            rt.PrintReport(true);
            // Compares the prepared pages with the text of the PDF, so it must follow PrintReport.
            // Findings are collected and reported once after the loop, which shows all broken
            // figures of a run together.
            for (const QString &f : brokenFigures(rt, rt.PdfFileName))
                problems << what + QStringLiteral(": ") + f;
            if (t.PrintIndex == QLatin1String("EdificeFormRoom") || t.PrintIndex == QLatin1String("SelectOughtChargeItem") ||
                t.PrintIndex == QLatin1String("EditRoomForm"))
                shot(rt.PdfFileName, t.PrintIndex + QStringLiteral("-wide"));
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        QVERIFY2(prompts().entries().isEmpty(), qPrintable(prompts().texts().join('\n')));
        // The widest value of each figure column fits its cell at the cell font.
        const QRegularExpression money(QStringLiteral("MONEY|PRICE|RATE$"));
        for (const QString &file : DefaultTemplateFiles()) {
            ReportStream::ReadResult r = ReportStream::read(BuildDefaultTemplate(file));
            QVERIFY(r);
            for (const TReportCell *c : r.tpl->allCells()) {
                QVERIFY2(c->CellLeft + c->CellWidth <= r.tpl->PageWidth, qPrintable(file + QStringLiteral(": past the page: ") + c->CellText));
                if (!c->CellText.startsWith(QLatin1Char('#')))
                    continue;
                const QString field = TReportRunTime::FieldNameOfRef(c->CellText);
                // Ten characters for a date, twelve for an amount; an empty string marks a column
                // without a figure, which is skipped.
                const QString widest = field.endsWith(QLatin1String("DATE")) ? QStringLiteral("2026-12-31")
                                       : money.match(field).hasMatch() ? QStringLiteral("9,999,999.99")
                                                                       : QString();
                if (widest.isEmpty())
                    continue;
                const int needed = QFontMetrics(FontFromLogFont(c->LogFont)).horizontalAdvance(widest);
                QVERIFY2(needed <= c->TextWrapWidth(),
                         qPrintable(QStringLiteral("%1 %2: %3 > %4").arg(file, field).arg(needed).arg(c->TextWrapWidth())));
            }
        }
    }

    // A figure keeps one line however narrow its cell; other text wraps.
    void figuresKeepOneLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("figure");
        QTest::newRow("amount") << "43,257,250.00" << true;
        QTest::newRow("negative") << "-1,820,000.00" << true;
        QTest::newRow("date") << "2026-12-01" << true;
        QTest::newRow("date and time") << "2026-12-27 18:29:39" << true;
        QTest::newRow("percent") << "12.5%" << true;
        QTest::newRow("words") << "东区一号楼一单元" << false;
        QTest::newRow("letters and digits") << "room_add-12" << false;
        // One blank between date and time is accepted, two are not.
        QTest::newRow("two blanks") << "2026-12-01  1" << false;
    }
    void figuresKeepOneLine()
    {
        QFETCH(QString, text);
        QFETCH(bool, figure);
        QCOMPARE(ReportTextIsFigure(text), figure);
        const TLogFont font = TLogFont::cellDefault();
        // At width 1000 a single digit cannot wrap, so this is the height of one line.
        const int oneLine = ReportTextMetrics::height(font, 1000, QStringLiteral("8"), 0);
        // Holds both ways: at width 30 a figure must measure exactly one line, and the other texts
        // must not, so each of them has to wrap.
        QCOMPARE(ReportTextMetrics::height(font, 30, text, 2) == oneLine, figure);
        // Drawn into a narrow cell, the figure stays inside it.
        QImage page(200, 60, QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            // The inner block ends the painter, so that drawing is finished before the pixels are
            // read.
            QPainter p(&page);
            DrawReportText(p, QRect(10, 10, 40, oneLine), 40, font, text, 0, Qt::black);
        }
        // Every pixel that is not pure white counts as ink, faint edges included. The cell covers
        // x 10 to 49; for texts that are no figures the loop demands nothing, since wrapped lines
        // may run below it.
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (page.pixel(x, y) != qRgb(255, 255, 255) && figure)
                    QVERIFY2(x >= 10 && x < 50 && y >= 10 && y < 10 + oneLine, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
    }

    void unreadableFilesAreNamed()
    {
        ScratchDb db(Backend::SQLite);
        createSchema();
        QTemporaryDir dir;
        // Works on copies, so the damage below does not reach the checked-in files.
        for (const QString &f : DefaultTemplateFiles())
            QVERIFY(QFile::copy(QDir(templatesFolder()).filePath(f), dir.filePath(f)));
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("员工资料报表.Rep"))));
        QFile bad(dir.filePath(QStringLiteral("房产资料报表.Rep")));
        QVERIFY(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
        bad.write("not a template");
        bad.close();
        const DefaultTemplateOutcome out = StoreDefaultTemplates(kDb, dir.path());
        // The room list's file serves two keys: both rows are named.
        const int rows = int(DefaultTemplates().size());
        // The damaged file costs two rows and the missing one a third, hence 3.
        QCOMPARE(out.Stored, rows - 3);
        QCOMPARE(out.Failed.size(), 3);
        // The order matters: the damaged file's two rows stand on either side of the missing
        // file's, so grouping the failures by file would break these checks.
        QVERIFY(out.Failed.at(0).startsWith(QStringLiteral("房产资料报表.Rep")));
        QVERIFY(out.Failed.at(1).startsWith(QStringLiteral("员工资料报表.Rep")));
        QVERIFY(out.Failed.at(2).startsWith(QStringLiteral("房产资料报表.Rep")));
        QCOMPARE(PT::count(kDb, QStringLiteral("EdificeFormRoom")), 0);
        QCOMPARE(PT::count(kDb, QStringLiteral("ShowSellRoomForm")), 0);
        QCOMPARE(PT::count(kDb, QStringLiteral("EmployeeFormMaster")), 0);
        QCOMPARE(PT::count(kDb, QStringLiteral("EditRoomPayForm")), 2);
        // Run again on the same database: every row is refused by its key, none doubled.
        const DefaultTemplateOutcome again = StoreDefaultTemplates(kDb, templatesFolder());
        // The intact folder now supplies just the three rows left out before; Failed counts
        // refused rows as well as unreadable files.
        QCOMPARE(again.Stored, 3);
        QCOMPARE(again.Failed.size(), rows - 3);
    }

    // A sold room with its receipts, and one receipt with its amount in capitals.
    void soldRoomAndReceiptOnPaper()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("poppler-utils (pdftotext) is not installed");
        ScratchDb db(Backend::SQLite);
        createSchema();
        QCOMPARE(StoreDefaultTemplates(kDb, templatesFolder()).Stored, int(DefaultTemplates().size()));
        CallerForm room(QStringLiteral("EditRoomForm"), tableColumns("KQ_ROOM_TABLE"), 1);
        room.query->edit();
        room.query->fieldByName(QStringLiteral("HOUSE_ADD"))->setValue(QStringLiteral("翠湖花园3栋2单元"));
        room.query->fieldByName(QStringLiteral("ROOM_ID"))->setValue(QStringLiteral("1502"));
        room.query->fieldByName(QStringLiteral("CLIENT_NAME"))->setValue(QStringLiteral("林晓东"));
        room.query->fieldByName(QStringLiteral("REAL_ROOM_SUM_MONEY"))->setValue(QStringLiteral("868000.00"));
        // Equals the three receipts below together: 1234.56 + 2469.12 + 3703.68 = 7407.36.
        room.query->fieldByName(QStringLiteral("ROOM_PAY_MONEY"))->setValue(QStringLiteral("7407.36"));
        room.query->post();
        CallerForm receipts(QStringLiteral("EditRoomPayForm"), tableColumns("KQ_ROOM_PAY_MONEY_TABLE") + QStringList{"ROOM_ADD"}, 3);
        QTemporaryDir out;

        // A key can have several templates, EditRoomPayForm has two, so the name decides as well.
        // An unknown pair gives an empty entry.
        const auto byName = [](const QString &key, const QString &name) {
            for (const DefaultTemplate &t : DefaultTemplates())
                if (t.PrintIndex == key && t.PrintName == name)
                    return t;
            return DefaultTemplate{};
        };
        {
            TReportRunTime rt(&room);
            // M is the room and the default dataset the receipts, so one page shows both.
            rt.setSetData({QStringLiteral("SetDataSet(M,EditRoomForm.Query);")});
            QVERIFY(loadStored(rt, byName(QStringLiteral("EditRoomPayForm"), QStringLiteral("房产销售收款资料"))));
            rt.DefaultDataSet = receipts.query;
            rt.SetVarValue(QStringLiteral("单位名称"), QStringLiteral("华夏置业"));
            rt.PdfFileName = out.filePath(QStringLiteral("收款资料.pdf"));
            rt.PrintReport(true);
            const QString text = pdfText(rt.PdfFileName, 1);
            // The first and third receipts show that the list runs from start to end, and 7,407.36
            // is the amount paid in all. The separators are expected although the data was set
            // without them.
            for (const QString &s : {QStringLiteral("华夏置业"), QStringLiteral("房产销售收款资料"), QStringLiteral("翠湖花园3栋2单元"),
                                     QStringLiteral("林晓东"), QStringLiteral("868,000.00"), QStringLiteral("1,234.56"),
                                     QStringLiteral("3,703.68"), QStringLiteral("7,407.36")})
                QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" missing in:\n") + text));
            shot(rt.PdfFileName, QStringLiteral("sold-room-receipts"));
        }
        {
            // Makes the second receipt current before printing: 2 * 1234.56 = 2469.12.
            receipts.query->setRecNo(2);
            TReportRunTime rt(&receipts);
            rt.setSetData({QStringLiteral("SetDataSet(M,EditRoomPayForm.Query);")});
            QVERIFY(loadStored(rt, byName(QStringLiteral("SelectRoomIntoMneyEdit"), QStringLiteral("房产销售收款单据"))));
            rt.DefaultDataSet = receipts.query;
            rt.SetVarValue(QStringLiteral("单位名称"), QStringLiteral("华夏置业"));
            rt.PdfFileName = out.filePath(QStringLiteral("收款单据.pdf"));
            rt.PrintReport(true);
            // The line break after the 1 keeps a count such as 10 from matching.
            QVERIFY(pdfInfo(rt.PdfFileName).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
            const QString text = pdfText(rt.PdfFileName, 1);
            // The capitals are computed by MoneyToChineseCapital and not spelled out, so this
            // checks that the report agrees with that function.
            QVERIFY2(text.contains(MoneyToChineseCapital(QStringLiteral("2469.12"))) && text.contains(QStringLiteral("2,469.12")),
                     qPrintable(text));
            // 1,234.56 is the first receipt's amount; finding it would mean the report ran over
            // more than the current row.
            QVERIFY2(!text.contains(QStringLiteral("1,234.56")), "only the chosen receipt");
            shot(rt.PdfFileName, QStringLiteral("receipt"));
        }
        // Covers both reports, since nothing clears the list between them.
        QVERIFY2(prompts().entries().isEmpty(), qPrintable(prompts().texts().join('\n')));
    }
};

// The class with Q_OBJECT stands in a source file, so moc's output is included below; without it
// the program would not link.
VELMORA_TEST_MAIN(TestDefaultTemplates)
#include "tst_defaulttemplates.moc"
