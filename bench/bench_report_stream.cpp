// A template of 200 lines by 20 cells with texts and a picture, written and read
// through the template stream, against copying the same bytes field by field
// through QDataStream. The rounds run in turn; the medians and their ratios are
// printed (aim: within 3x). Reading is timed without and with the layout pass
// that a loaded template gets.
#include "BenchSupport.h"
#include "ReportControl.h"
#include "ReportStream.h"

#include <QApplication>
#include <QDataStream>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace velmora;
using namespace velmora::bench;

namespace {

// Fills a template, saves it once to get the expected bytes, and then times the template stream
// against a hand-written QDataStream writer and reader of the same layout. The two reference
// functions depend on each other and on the stream format: a field added or moved in one must
// follow in the other. Before any timing the reference output is compared with the saved bytes,
// and a mismatch ends the run with 1, so a ratio is printed only for equal output. The reference
// reader does not rebuild a template; it takes its loop counts from the control that was saved.
constexpr int kLines = 200;
constexpr int kCells = 20;

void buildTemplate(TReportControl &c)
{
    c.NewTable(kCells, kLines);
    int n = 0;
    for (TReportLine *line : std::as_const(c.Lines))
        for (TReportCell *cell : std::as_const(line->Cells)) {
            // n runs over all 4000 cells and its remainder by 3 picks the kind of text: n = 0
            // gives 客户0, n = 43 gives #M.FIELD3 and n = 2 gives 34.50.
            cell->SetCellText(n % 3 == 0 ? QStringLiteral("客户%1").arg(n) : n % 3 == 1 ? QStringLiteral("#M.FIELD%1").arg(n % 40)
                                                                                         : QString::number(n * 17.25, 'f', 2));
            // As 7 and 3 share no factor, the format falls on all three kinds of text in turn.
            if (n % 7 == 0)
                cell->SetDisplayFormat(QStringLiteral("#,##0.00"));
            ++n;
        }
    QImage picture(160, 120, QImage::Format_RGB32);
    picture.fill(QColor(40, 90, 200));
    // The first cell alone gets a picture, so the copy of its bytes is paid once per template.
    c.Lines.at(0)->Cells.at(0)->SetPicture(picture);
    c.UpdateLines();
}

// The reference writer: the same fields in the same order through QDataStream,
// texts handed over as the bytes the stream holds.
QByteArray referenceWrite(const ReportTemplate &t, const QList<QByteArray> &texts)
{
    QByteArray out;
    QDataStream ds(&out, QIODevice::WriteOnly);
    // QDataStream writes big-endian unless told otherwise; the reader sets the same order.
    ds.setByteOrder(QDataStream::LittleEndian);
    ds << quint16(0xAA57) << qint32(100) << t.PageWidth << t.PageHeight << t.LeftMarginPx << t.TopMarginPx
       << t.RightMarginPx << t.BottomMarginPx << t.LeftMarginMm << t.TopMarginMm << t.RightMarginMm << t.BottomMarginMm
       << quint8(t.HeaderByte) << t.HeaderValueA << t.HeaderValueB << qint32(t.Lines.size());
    // The cell counts of all lines stand together ahead of the first line's own fields.
    for (const TReportLine *l : t.Lines)
        ds << qint32(l->Cells.size());
    int k = 0;
    auto rect = [&](const TRect &r) { ds << r.left << r.top << r.right << r.bottom; };
    auto bytes = [&](const QByteArray &b) {
        // The length is written by hand, since QDataStream's own QByteArray operator marks a null
        // array with a special length; here an empty text is simply a 0 with no bytes after it.
        ds << qint32(b.size());
        ds.writeRawData(b.constData(), int(b.size()));
    };
    for (const TReportLine *l : t.Lines) {
        ds << l->Index << l->MinHeight << l->DragHeight << l->LineTop;
        rect(l->LineRect);
        for (const TReportCell *c : l->Cells) {
            ds << c->TextInset << c->CellIndex << c->CellLeft << c->CellWidth;
            rect(c->CellRect);
            rect(c->TextRect);
            ds << c->PresetHeight << c->HeightNeeded << c->BlockHeight << quint8(c->LeftLine) << c->LeftLineWidth
               << quint8(c->TopLine) << c->TopLineWidth << quint8(c->RightLine) << c->RightLineWidth
               << quint8(c->BottomLine) << c->BottomLineWidth << c->Diagonal << c->TextColor << c->BackColor
               << c->HorzAlign << c->VertAlign;
            // Two entries per cell, the text and then its display format, so k must advance in the
            // order in which main filled the list: cell 5 of the first line uses entries 10 and
            // 11.
            bytes(texts.at(k++));
            bytes(texts.at(k++));
            ds << quint8(c->HasPicture);
            // No length precedes the picture here, so the reader has to know its size by other
            // means.
            if (c->HasPicture)
                ds.writeRawData(c->PictureBmp.constData(), int(c->PictureBmp.size()));
            char font[TLogFont::kSize];
            c->LogFont.write(font);
            ds.writeRawData(font, TLogFont::kSize);
            ds << qint32(-1) << qint32(-1) << qint32(0);
        }
    }
    ds << t.PaperSize << t.PaperOrientation << t.PaperLength << t.PaperWidth << t.FooterStart;
    return out;
}

// The reference reader: the same bytes back through QDataStream into plain values.
qint64 referenceRead(const QByteArray &in, const ReportTemplate &shape)
{
    QDataStream ds(in);
    ds.setByteOrder(QDataStream::LittleEndian);
    quint16 magic;
    qint32 v;
    quint8 b;
    qint64 sum = 0;
    ds >> magic;
    for (int i = 0; i < 14; ++i) {
        // Eleven 32-bit values come before HeaderByte and two after it, so only step 11 reads a
        // single byte.
        if (i == 11) {
            ds >> b;
            continue;
        }
        ds >> v;
        sum += v;
    }
    ds >> v;
    for (int i = 0; i < shape.Lines.size(); ++i)
        ds >> v;
    QByteArray text;
    for (const TReportLine *l : shape.Lines) {
        // Four line fields and the four sides of LineRect.
        for (int i = 0; i < 8; ++i)
            ds >> v;
        for (const TReportCell *c : l->Cells) {
            // Four leading fields, two rectangles of four sides and three heights: 4 + 8 + 3 = 15.
            for (int i = 0; i < 15; ++i)
                ds >> v;
            // The four borders, a flag byte and a width apiece.
            for (int i = 0; i < 4; ++i) {
                ds >> b >> v;
                sum += v;
            }
            for (int i = 0; i < 5; ++i)
                ds >> v;
            for (int s = 0; s < 2; ++s) {
                ds >> v;
                // One buffer serves all the texts; it must be sized before the raw read, which
                // writes straight into it.
                text.resize(v);
                ds.readRawData(text.data(), v);
                sum += text.size();
            }
            ds >> b;
            if (b) {
                // The size comes from the shape's own picture, so shape must be the template the
                // bytes were written from.
                QByteArray bmp(c->PictureBmp.size(), Qt::Uninitialized);
                ds.readRawData(bmp.data(), int(bmp.size()));
            }
            char font[TLogFont::kSize];
            ds.readRawData(font, TLogFont::kSize);
            ds >> v >> v >> v;
        }
    }
    for (int i = 0; i < 5; ++i)
        ds >> v;
    // The sum has no meaning of its own; returning it gives the values read a use.
    return sum;
}

} // namespace

int main(int argc, char **argv)
{
    bench::offscreenByDefault();
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    benchmark::Initialize(&argc, argv); // accepts the usual options; the rounds are our own

    TReportControl control;
    buildTemplate(control);
    const QByteArray bytes = control.SaveToBytes();
    QList<QByteArray> texts;
    // Encoding to GBK happens here, outside the timed rounds, so the reference writer copies ready
    // bytes while the template stream starts from the control's own texts.
    for (const TReportLine *l : std::as_const(control.Lines))
        for (const TReportCell *c : l->Cells) {
            texts.append(ReportTextToGbk(c->CellText));
            texts.append(ReportTextToGbk(c->DisplayFormat));
        }
    if (referenceWrite(control, texts) != bytes) {
        std::printf("the reference does not write the same bytes\n");
        return 1;
    }

    const int rounds = 30;
    std::vector<double> ours_w, ref_w, ours_r, ours_load, ref_r, ratio_w, ratio_r, ratio_load;
    qint64 sink = 0;
    for (int i = 0; i < rounds; ++i) {
        const double w = millisecondsOf([&] { sink += ReportStream::write(control).size(); });
        const double rw = millisecondsOf([&] { sink += referenceWrite(control, texts).size(); });
        const double r = millisecondsOf([&] { sink += ReportStream::read(bytes).size; });
        // Reads afresh before the layout, so this time contains a whole read and is not the layout
        // alone.
        const double load = millisecondsOf([&] {
            ReportStream::ReadResult read = ReportStream::read(bytes);
            read.tpl->UpdateLines();
            sink += read.size;
        });
        const double rr = millisecondsOf([&] { sink += referenceRead(bytes, control); });
        ours_w.push_back(w);
        ref_w.push_back(rw);
        ours_r.push_back(r);
        ours_load.push_back(load);
        ref_r.push_back(rr);
        ratio_w.push_back(w / rw);
        ratio_r.push_back(r / rr);
        // Set against the same plain copy as the read, so the gap between the two ratios shows
        // what the layout adds.
        ratio_load.push_back(load / rr);
    }
    std::printf("template of %d lines x %d cells with texts and a %d-byte picture: %lld bytes, %d rounds in turn (medians)\n",
                kLines, kCells, int(control.Lines.at(0)->Cells.at(0)->PictureBmp.size()), qint64(bytes.size()), rounds);
    std::printf("write: %.2f ms, QDataStream copy %.2f ms, ratio %.2f\n", median(ours_w), median(ref_w), median(ratio_w));
    std::printf("read: %.2f ms, QDataStream copy %.2f ms, ratio %.2f\n", median(ours_r), median(ref_r), median(ratio_r));
    std::printf("read and lay out: %.2f ms, ratio to the copy %.2f\n", median(ours_load), median(ratio_load));
    // Uses the collected sizes and sums, so the compiler cannot drop the timed work as having no
    // result.
    benchmark::DoNotOptimize(sink);
    benchmark::Shutdown();
    return 0;
}
