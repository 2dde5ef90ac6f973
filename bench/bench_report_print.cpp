// A master-detail report of 10,000 detail rows filled, paged and written to PDF
// through the report runtime, against the floor: the same texts written on the
// same number of pages with QPainter alone. The rounds run in turn; the medians,
// the time per page, their ratio and the peak memory are printed (aim: within
// 2x of the floor, memory not growing with the pages beyond the page streams).
#include "BenchSupport.h"
#include "Dataset.h"
#include "Field.h"
#include "ReportControl.h"
#include "ReportRunTime.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace velmora;
using namespace velmora::bench;

namespace {

// Builds a five-line template and two datasets, binds them to a report runtime and prepares the
// report once in two passes, the first yielding the page count that the second takes. That
// preparation also supplies the floor: the pages are loaded back one by one and their texts and
// rectangles copied out, so the plain QPainter run draws what the runtime laid out. The pages are
// cleared before the rounds, in which a full print and a floor run alternate. Peak memory is read
// last and so covers the whole process, both contenders included.
long peakKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // For a line such as "VmHWM:   51200 kB", mid(6) cuts the label, trimming drops the padding
    // and the first word, 51200, is the result.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

QByteArray buildTemplate()
{
    TReportControl c;
    c.NewTable(4, 5);
    const QStringList texts = {QStringLiteral("客户：|@M.CLIENT|房号：|@M.ROOM"), QStringLiteral("`序号|#D.ITEM|#D.DAY|#D.MONEY"),
                               QStringLiteral("`PAGENUM/||小计|`SUMPAGE(4)"), QStringLiteral("||合计|`SUM(4)"),
                               QStringLiteral("||大写|`SUM(4)")};
    for (int i = 0; i < texts.size(); ++i) {
        // split keeps empty pieces, so a text's place between the bars is its column: the third
        // line fills cells 0, 2 and 3 and leaves cell 1 empty. A string may have no more pieces
        // than the four cells made by NewTable.
        const QStringList cells = texts.at(i).split(QLatin1Char('|'));
        for (int k = 0; k < cells.size(); ++k)
            c.Lines.at(i)->Cells.at(k)->SetCellText(cells.at(k));
    }
    c.Lines.at(4)->Cells.at(3)->SetDisplayFormat(QStringLiteral("大写金额"));
    c.Lines.at(1)->Cells.at(3)->SetDisplayFormat(QStringLiteral("#,##0.00"));
    c.UpdateLines();
    return c.SaveToBytes();
}

struct Data {
    // The form is the parent of both datasets and deletes them, so the raw pointers below hold as
    // long as this struct lives.
    QWidget form;
    Dataset *master = nullptr;
    Dataset *detail = nullptr;
    explicit Data(int rows)
    {
        form.setObjectName(QStringLiteral("BenchForm"));
        master = new Dataset(&form);
        master->setObjectName(QStringLiteral("Master"));
        master->defineField(QStringLiteral("CLIENT"), FieldType::String, 20);
        master->defineField(QStringLiteral("ROOM"), FieldType::String, 20);
        master->open();
        master->append();
        master->fieldByName(QStringLiteral("CLIENT"))->setValue(QStringLiteral("河畔花园业主"));
        master->fieldByName(QStringLiteral("ROOM"))->setValue(QStringLiteral("1-1-101"));
        master->post();
        detail = new Dataset(&form);
        detail->setObjectName(QStringLiteral("Detail"));
        detail->defineField(QStringLiteral("ITEM"), FieldType::String, 30);
        detail->defineField(QStringLiteral("DAY"), FieldType::Date);
        detail->defineField(QStringLiteral("MONEY"), FieldType::Decimal, 20, 2);
        detail->open();
        for (int i = 0; i < rows; ++i) {
            detail->append();
            detail->fieldByName(QStringLiteral("ITEM"))->setValue(QStringLiteral("第%1期房款").arg(i + 1));
            // The remainder keeps the dates within 2026, a year of 365 days: i = 364 gives 31
            // December and i = 365 is 1 January again.
            detail->fieldByName(QStringLiteral("DAY"))->setValue(QDate(2026, 1, 1).addDays(i % 365));
            // The raw number counts hundredths: i = 0 gives 1000.00, i = 1 gives 1079.19, and the
            // remainder keeps the amounts below 10000.00.
            detail->fieldByName(QStringLiteral("MONEY"))->setValue(Decimal::raw(100000 + (i * 7919) % 900000, 2).toVariant());
            detail->post();
        }
    }
};

// The floor: every page's texts at their cells' places, with QPainter alone.
void floorPdf(const QString &file, const QList<QList<QPair<QRect, QString>>> &pages)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // Must precede the paintRectPixels call: in full page mode that rectangle is the whole sheet,
    // without the margins taken off.
    printer.setFullPage(true);
    QPainter p(&printer);
    const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
    // The smaller of the two factors fits a 758 by 1037 area on the sheet without distortion; the
    // rectangles and the 16-pixel font are then both in those units.
    const double s = qMin(area.width() / 758.0, area.height() / 1037.0);
    p.scale(s, s);
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(16);
    p.setFont(font);
    for (int i = 0; i < pages.size(); ++i) {
        for (const auto &[r, t] : pages.at(i))
            p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, t);
        // Only between pages: three pages need two calls, and one more would leave a blank sheet
        // at the end.
        if (i + 1 < pages.size())
            printer.newPage();
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Has to come before QApplication, whose constructor picks the platform plugin.
    bench::offscreenByDefault();
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    benchmark::Initialize(&argc, argv);
    // An unset, unreadable, zero or negative BENCH_ROWS falls back to 10000.
    const int rows = qEnvironmentVariableIntValue("BENCH_ROWS") > 0 ? qEnvironmentVariableIntValue("BENCH_ROWS") : 10000;

    QTemporaryDir dir;
    Data data(rows);
    const QByteArray tpl = buildTemplate();
    TReportRunTime rt(&data.form);
    // Master and Detail are the object names given in Data; M and D are the prefixes used by the
    // template's fields.
    rt.setSetData({QStringLiteral("SetDataSet(M,Master);"), QStringLiteral("SetDataSet(D,Detail);")});
    {
        QBuffer b;
        // QBuffer takes new data only while closed, so this comes before open.
        b.setData(tpl);
        b.open(QIODevice::ReadOnly);
        rt.LoadTemplateStream(b, 0);
    }
    rt.Title = QStringLiteral("房款明细");
    rt.PdfFileName = dir.filePath(QStringLiteral("ours.pdf"));

    // The texts of every page, for the floor (taken from one preparation), and
    // where the time goes: counting, building, printing.
    int pages = 0;
    const double counting = millisecondsOf([&] { pages = rt.PrepareReport(false, 0); });
    const double building = millisecondsOf([&] { rt.PrepareReport(true, pages); });
    qint64 streamBytes = 0;
    QList<QList<QPair<QRect, QString>>> texts;
    for (int i = 1; i <= pages; ++i) {
        // Pages are numbered from 1 for LoadPage but PageStreams is indexed from 0.
        streamBytes += rt.PageStreams.at(i - 1).size();
        rt.LoadPage(i);
        QList<QPair<QRect, QString>> page;
        for (const TReportLine *l : std::as_const(rt.PageLines.Lines))
            for (const TReportCell *c : l->Cells)
                if (!c->CellText.isEmpty())
                    page.append({c->TextRect.toQRect(), c->CellText});
        texts.append(page);
    }
    // Drops the pages of this preparation, so the rounds do not start with them; the floor keeps
    // its own copies in texts.
    rt.PageLines.ClearLines();
    rt.ClearPages();

    const int rounds = 5;
    std::vector<double> ours, floor, ratios;
    for (int i = 0; i < rounds; ++i) {
        const double a = millisecondsOf([&] { rt.PrintReport(true); });
        const double b = millisecondsOf([&] { floorPdf(dir.filePath(QStringLiteral("floor.pdf")), texts); });
        ours.push_back(a);
        floor.push_back(b);
        // The ratio is taken within a round, so a slow spell of the machine tends to hit both
        // sides; its median may differ from the ratio of the two printed medians.
        ratios.push_back(a / b);
    }
    std::printf("%d detail rows on %d pages, %d rounds in turn (medians)\n", rows, pages, rounds);
    std::printf("report runtime (fill, page twice, write PDF): %.0f ms, %.2f ms a page\n", median(ours), median(ours) / pages);
    std::printf("QPainter alone, same texts and pages: %.0f ms, %.2f ms a page\n", median(floor), median(floor) / pages);
    std::printf("runtime / floor = %.2f\n", median(ratios));
    std::printf("of one run: counting %.0f ms, building the page streams %.0f ms\n", counting, building);
    std::printf("peak memory %ld KB; page streams %lld KB (%.1f KB a page)\n", peakKb(), streamBytes / 1024,
                streamBytes / 1024.0 / qMax(1, pages));
    benchmark::Shutdown();
    return 0;
}
