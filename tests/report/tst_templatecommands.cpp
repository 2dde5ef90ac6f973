// The template model's editing commands and the default templates, without a
// widget: the process runs a QCoreApplication (a widget or a font lookup would
// abort it) and texts are measured with the nominal reference metrics.
#include "DefaultTemplates.h"
#include "ReportModel.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <functional>

using namespace velmora;

namespace {

using Command = std::function<void(ReportTemplate &, const QList<TReportCell *> &)>;
using Cells = QList<std::pair<int, int>>;

// A template that counts its changes as a view sees them.
class RecordingTemplate : public ReportTemplate {
public:
    int begun = 0, ended = 0;

protected:
    void changeBegins() override { ++begun; }
    void changeEnds() override { ++ended; }
};

// The template as text: lines split by "|", cells by ","; a cell is its text,
// "^" when a block covers it, with "+n" when it owns a block of n covered cells
// (an owner takes the texts of the cells it comes to cover).
QString shape(const ReportTemplate &t)
{
    QStringList lines;
    for (const TReportLine *line : t.Lines) {
        QStringList cells;
        for (const TReportCell *c : line->Cells) {
            QString s = c->OwnerCell ? QStringLiteral("^") : c->CellText;
            if (!c->SlaveCells.isEmpty())
                s += QLatin1Char('+') + QString::number(c->SlaveCells.size());
            cells << s;
        }
        lines << cells.join(QLatin1Char(','));
    }
    return lines.join(QLatin1Char('|'));
}

// A 3 x 3 table with texts a..i, line by line.
void fill(ReportTemplate &t)
{
    t.NewTable(3, 3);
    char text = 'a';
    for (TReportLine *line : std::as_const(t.Lines))
        for (TReportCell *c : std::as_const(line->Cells))
            c->SetCellText(QString(QLatin1Char(text++)));
    t.UpdateLines();
}

QList<TReportCell *> pick(const ReportTemplate &t, const Cells &cells)
{
    QList<TReportCell *> out;
    for (auto [l, k] : cells)
        out << t.Lines.at(l)->Cells.at(k);
    return out;
}

} // namespace

Q_DECLARE_METATYPE(Command)

class TestTemplateCommands : public QObject {
    Q_OBJECT
    ReportReferenceMetrics m_reference;

private slots:
    // Each command on a 3 x 3 table: the table after it and whether it was one
    // change or none; the cells of every line stay edge to edge.
    void commands_data()
    {
        QTest::addColumn<Cells>("cells");
        QTest::addColumn<Command>("command");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("changes");
        const auto row = [](const char *name, Cells cells, Command command, const char *after, int changes) {
            QTest::newRow(name) << cells << command << QString::fromLatin1(after) << changes;
        };
        const auto combine = [](ReportTemplate &t, const QList<TReportCell *> &c) { t.CombineCells(c); };
        row("add line", {}, [](ReportTemplate &t, auto &) { t.AddLine(); }, "a,b,c|d,e,f|g,h,i|,,", 1);
        row("insert line", {{1, 2}}, [](ReportTemplate &t, auto &c) { t.InsertLine(c.at(0)->OwnerLine); },
            "a,b,c|,,|d,e,f|g,h,i", 1);
        row("delete lines", {{0, 1}, {2, 0}}, [](ReportTemplate &t, auto &c) { t.DeleteLines(c); }, "d,e,f", 1);
        row("add cell", {{1, 0}}, [](ReportTemplate &t, auto &c) { t.AddCell(c.at(0)); }, "a,b,c|d,e,f,|g,h,i", 1);
        row("insert cell", {{1, 1}}, [](ReportTemplate &t, auto &c) { t.InsertCell(c.at(0)); },
            "a,b,c|d,,e,f|g,h,i", 1);
        row("delete cells", {{0, 0}, {1, 1}}, [](ReportTemplate &t, auto &c) { t.DeleteCells(c); },
            "b,c|d,f|g,h,i", 1);
        row("delete a whole line's cells", {{1, 0}, {1, 1}, {1, 2}},
            [](ReportTemplate &t, auto &c) { t.DeleteCells(c); }, "a,b,c|g,h,i", 1);
        row("combine a square", {{0, 0}, {0, 1}, {1, 0}, {1, 1}}, combine, "ad+1,c|^,f|g,h,i", 1);
        row("combine a column", {{0, 2}, {1, 2}, {2, 2}}, combine, "a,b,cfi+2|d,e,^|g,h,^", 1);
        row("combine in a line", {{2, 1}, {2, 2}}, combine, "a,b,c|d,e,f|g,h", 1);
        row("combine no rectangle", {{0, 0}, {1, 1}}, combine, "a,b,c|d,e,f|g,h,i", 0);
        row("combine lines apart", {{0, 0}, {2, 0}}, combine, "a,b,c|d,e,f|g,h,i", 0);
        row("combine one cell", {{0, 0}}, combine, "a,b,c|d,e,f|g,h,i", 0);
        row("split a block",
            {{0, 0}, {0, 1}, {1, 0}, {1, 1}},
            [](ReportTemplate &t, auto &c) { t.SplitCell(t.CombineCells(c)); }, "ad,c|,f|g,h,i", 2);
        row("split a plain cell", {{0, 0}}, [](ReportTemplate &t, auto &c) { t.SplitCell(c.at(0)); },
            "a,b,c|d,e,f|g,h,i", 0);
        row("vertical split", {{0, 1}}, [](ReportTemplate &t, auto &c) { t.VSplitCell(c.at(0), 3); },
            "a,b,,,c|d,e,f|g,h,i", 1);
        row("vertical split of a block", {{0, 0}, {1, 0}},
            [](ReportTemplate &t, auto &c) { t.VSplitCell(t.CombineCells(c), 2); }, "ad+1,+1,b,c|^,^,e,f|g,h,i", 2);
        row("vertical split no narrower than 12 pixels", {{0, 1}},
            [](ReportTemplate &t, auto &c) {
                c.at(0)->SetCellWidth(20);
                t.UpdateLines();
                t.VSplitCell(c.at(0), 9);
            },
            "a,b,,c|d,e,f|g,h,i", 1);
        row("text", {{0, 0}, {2, 2}}, [](ReportTemplate &t, auto &c) { t.SetCellsText(c, QStringLiteral("x")); },
            "x,b,c|d,e,f|g,h,x", 1);
        row("colours are one change", {{0, 0}},
            [](ReportTemplate &t, auto &c) { t.SetCellColor(c, 0x0000FF, 0x00FF00); }, "a,b,c|d,e,f|g,h,i", 1);
        row("no cells no change", {}, [](ReportTemplate &t, auto &c) { t.SetCellFont(c, TLogFont()); },
            "a,b,c|d,e,f|g,h,i", 0);
        row("margins", {},
            [](ReportTemplate &t, auto &) { t.SetMargin(t.LeftMarginMm + 5, t.TopMarginMm, t.RightMarginMm, t.BottomMarginMm); },
            "a,b,c|d,e,f|g,h,i", 1);
        row("margins unchanged", {},
            [](ReportTemplate &t, auto &) { t.SetMargin(t.LeftMarginMm, t.TopMarginMm, t.RightMarginMm, t.BottomMarginMm); },
            "a,b,c|d,e,f|g,h,i", 0);
        row("a second table", {}, [](ReportTemplate &t, auto &) { t.NewTable(2, 2); }, "a,b,c|d,e,f|g,h,i", 0);
    }
    void commands()
    {
        QFETCH(Cells, cells);
        QFETCH(Command, command);
        QFETCH(QString, after);
        QFETCH(int, changes);
        RecordingTemplate t;
        fill(t);
        t.begun = t.ended = 0;
        command(t, pick(t, cells));
        QCOMPARE(shape(t), after);
        QCOMPARE(t.begun, changes);
        QCOMPARE(t.ended, changes);
        for (const TReportLine *line : std::as_const(t.Lines))
            for (qsizetype i = 1; i < line->Cells.size(); ++i)
                QCOMPARE(line->Cells.at(i)->CellLeft, line->Cells.at(i - 1)->CellLeft + line->Cells.at(i - 1)->CellWidth);
    }

    // A combined block spans its lines and keeps the lines' width; the owner
    // is the one combine answers and CanCombineCells agrees beforehand.
    void combinedBlockGeometry()
    {
        ReportTemplate t;
        fill(t);
        const QList<TReportCell *> square = pick(t, {{0, 0}, {0, 1}, {1, 0}, {1, 1}});
        const int width = square.at(0)->CellWidth + square.at(1)->CellWidth;
        const int height = t.Lines.at(0)->LineHeight() + t.Lines.at(1)->LineHeight();
        QVERIFY(t.CanCombineCells(square));
        QVERIFY(!t.CanCombineCells(pick(t, {{0, 0}, {1, 1}})));
        TReportCell *owner = t.CombineCells(square);
        QCOMPARE(owner, t.Lines.at(0)->Cells.at(0));
        QCOMPARE(owner->CellWidth, width);
        QCOMPARE(owner->CellRect.height(), height);
    }

    // Borders and fonts change what a cell needs: the layout follows at once.
    void formatsLayOutAgain()
    {
        ReportTemplate t;
        fill(t);
        TReportCell *cell = t.Lines.at(1)->Cells.at(0);
        const int before = t.Lines.at(1)->LineHeight();
        t.SetCellLines({cell}, true, true, true, true, 1, 6, 1, 6);
        QCOMPARE(t.Lines.at(1)->LineHeight(), before + 10);
        TLogFont big = TLogFont::cellDefault();
        big.lfHeight *= 3;
        t.SetCellFont({cell}, big);
        QVERIFY(t.Lines.at(1)->LineHeight() > before + 10);
        QCOMPARE(t.Lines.at(2)->LineTop, t.Lines.at(1)->LineTop + t.Lines.at(1)->LineHeight());
    }

    // The generator's bytes, made in this widget-free process, are the checked-in files.
    void defaultTemplatesWithoutGui()
    {
        QVERIFY(!DefaultTemplateFiles().isEmpty());
        for (const QString &name : DefaultTemplateFiles()) {
            QFile checkedIn(QDir(QStringLiteral(VELMORA_SOURCE_DIR "/report/templates")).filePath(name));
            QVERIFY(checkedIn.open(QIODevice::ReadOnly));
            QVERIFY2(BuildDefaultTemplate(name) == checkedIn.readAll(), qPrintable(name));
        }
    }
};

VELMORA_TEST_MAIN_WITH(TestTemplateCommands, QCoreApplication)

#include "tst_templatecommands.moc"
