// The template reader under mutated streams: a small corpus of sound templates and
// of the damaged streams the stream test refuses, mutated at random for a bounded
// time. Whatever it is given, the reader either refuses the stream or returns a
// template that the grid lays out and paints, and that writes and reads again.
#include "DamagedStreams.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QRandomGenerator>
#include <QtEndian>

using namespace velmora;
using namespace velmora::test;

namespace {

QList<QByteArray> corpus()
{
    QList<QByteArray> seeds;
    TReportControl rich;
    buildRichTemplate(rich);
    // The 3000-byte text makes the rich template slow to mutate; a short text serves.
    cellAt(rich, 1, 2)->SetCellText(QStringLiteral("长文字"));
    rich.UpdateLines();
    seeds.append(rich.SaveToBytes());
    ReportStream::WriteOptions old;
    old.version = ReportStream::kVersion55;
    seeds.append(ReportStream::write(rich, old));
    TReportControl small;
    small.NewTable(2, 3);
    selectOnly(small, {{0, 1}, {1, 1}, {2, 1}});
    small.CombineCells();
    small.UpdateLines();
    seeds.append(small.SaveToBytes());
    return seeds;
}

QByteArray mutate(QByteArray b, QRandomGenerator &rng)
{
    static const qint32 interesting[] = {0, 1, -1, 2, 3, 10, 255, 3000, 3001, 0x7FFF, 0xFFFF, 0x7FFFFFFF,
                                         qint32(0x80000000), 100000, 100001, -100000, -100001,
                                         kMaxFontPixels, kMaxFontPixels + 1, ReportStream::kMaxPosition,
                                         ReportStream::kMaxPosition + 1, -ReportStream::kMaxPosition - 1};
    const int steps = 1 + int(rng.bounded(4));
    for (int s = 0; s < steps && !b.isEmpty(); ++s) {
        const qsizetype at = qsizetype(rng.bounded(quint32(b.size())));
        switch (rng.bounded(6)) {
        case 0: // flip a bit
            b[at] = char(b.at(at) ^ (1 << rng.bounded(8)));
            break;
        case 1: // an interesting integer, aligned as the fields are not: anywhere
            if (at + 4 <= b.size())
                qToLittleEndian<qint32>(interesting[rng.bounded(int(std::size(interesting)))], b.data() + at);
            break;
        case 2: // cut
            b.truncate(at);
            break;
        case 3: // a random byte
            b[at] = char(rng.bounded(256));
            break;
        case 4: { // repeat a piece
            const qsizetype n = qMin<qsizetype>(b.size() - at, 1 + rng.bounded(64));
            b.insert(at, b.mid(at, n));
            break;
        }
        default: { // drop a piece
            const qsizetype n = qMin<qsizetype>(b.size() - at, 1 + rng.bounded(64));
            b.remove(at, n);
            break;
        }
        }
    }
    return b;
}

} // namespace

class TestReportFuzz : public QObject {
    Q_OBJECT
private slots:
    void mutatedStreams()
    {
        const QList<QByteArray> seeds = corpus();
        QList<QByteArray> damaged;
        for (const DamagedStream &d : damagedStreams())
            damaged.append(d.bytes);
        QRandomGenerator rng(20261227);
        // A bounded run: enough rounds to reach every field, never more than a few seconds.
        const qint64 budgetMs = qEnvironmentVariableIntValue("VELMORA_FUZZ_MS") > 0
                                    ? qEnvironmentVariableIntValue("VELMORA_FUZZ_MS")
                                    : 8000;
        QElapsedTimer clock;
        clock.start();
        int rounds = 0, accepted = 0;
        TReportControl grid;
        QImage canvas(400, 300, QImage::Format_RGB32);
        while (rounds < 100000 && clock.elapsed() < budgetMs) {
            // Sound and damaged seeds by turns.
            const QByteArray &seed = rounds % 2 ? damaged.at((rounds / 2) % damaged.size())
                                                : seeds.at((rounds / 2) % seeds.size());
            const QByteArray input = mutate(seed, rng);
            ++rounds;
            ReportStream::ReadResult r = ReportStream::read(input);
            if (!r)
                continue;
            ++accepted;
            QVERIFY(r.size <= input.size());
            // The grid takes it (its layout pass repaints from the values read) and, now and then, paints it.
            grid.LoadFromBytes(input);
            if (accepted % 16 == 1) {
                QPainter painter(&canvas);
                grid.render(&painter);
            }
            r.tpl->UpdateLines();
            const QByteArray again = ReportStream::write(*r.tpl);
            ReportStream::ReadResult back = ReportStream::read(again);
            if (!back)
                QFAIL(qPrintable(QStringLiteral("a template read from a mutated stream was written unreadable (%1): %2")
                                     .arg(back.error, QString::fromLatin1(input.toBase64()))));
            back.tpl->UpdateLines();
            const QByteArray third = ReportStream::write(*back.tpl);
            if (third != again) {
                qsizetype at = 0;
                while (at < third.size() && at < again.size() && third.at(at) == again.at(at))
                    ++at;
                QFAIL(qPrintable(QStringLiteral("a template laid out again differs at byte %1 of %2: %3")
                                     .arg(at).arg(again.size()).arg(QString::fromLatin1(input.toBase64()))));
            }
        }
        qInfo("%d mutated streams, %d read as templates", rounds, accepted);
        QVERIFY(rounds > 0);
    }
};

VELMORA_TEST_MAIN(TestReportFuzz)
#include "tst_reportfuzz.moc"
