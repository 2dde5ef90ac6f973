#pragma once
// The report runtime's tests: a list template made on the template model, a
// detail dataset on a form, and the texts of the prepared pages.
#include "Dataset.h"
#include "Field.h"
#include "ReportFixture.h"
#include "ReportRunTime.h"

#include <QBuffer>
#include <QWidget>

namespace velmora::test {

constexpr int kRowHeight = 30;

// Lines of `texts` (one string list per line, "|" between cells), every line
// kRowHeight high, on a page `pageHeight` pixels high.
inline QByteArray listTemplate(const QStringList &lines, int pageHeight, const QString &capitalsCell = QString(),
                               int detailHeight = kRowHeight)
{
    ReportTemplate c;
    int cells = 0;
    for (const QString &l : lines)
        cells = qMax(cells, int(l.split(QLatin1Char('|')).size()));
    c.NewTable(cells, int(lines.size()));
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList texts = lines.at(i).split(QLatin1Char('|'));
        for (int k = 0; k < texts.size(); ++k) {
            TReportCell *cell = cellAt(c, i, k);
            cell->SetCellText(texts.at(k));
            if (!capitalsCell.isEmpty() && texts.at(k) == capitalsCell)
                cell->SetDisplayFormat(QStringLiteral("大写金额"));
        }
        c.Lines.at(i)->SetDragHeight(i == 1 ? detailHeight : kRowHeight);
    }
    c.PageWidth = 758;
    c.PageHeight = pageHeight;
    c.UpdateLines();
    return ReportStream::write(c);
}

// A form with the detail dataset "Query": NAME, MONEY (exact, 2 places), PHOTO.
class ListForm : public QWidget {
public:
    explicit ListForm(int rows, const QString &name = QStringLiteral("ListForm"))
    {
        setObjectName(name);
        query = new Dataset(this);
        query->setObjectName(QStringLiteral("Query"));
        query->defineField(QStringLiteral("NAME"), FieldType::String, 20);
        query->defineField(QStringLiteral("MONEY"), FieldType::Decimal, 20, 2);
        query->defineField(QStringLiteral("AREA"), FieldType::Decimal, 20, 2);
        query->open();
        for (int i = 1; i <= rows; ++i) {
            query->append();
            query->fieldByName(QStringLiteral("NAME"))->setValue(QStringLiteral("客户%1").arg(i));
            query->fieldByName(QStringLiteral("MONEY"))->setValue((Decimal(i) * *Decimal::parse("100.10")).toVariant());
            query->post();
        }
        query->first();
    }
    Dataset *query = nullptr;
};

inline bool loadTemplate(TReportRunTime &rt, const QByteArray &bytes)
{
    QBuffer b;
    b.setData(bytes);
    b.open(QIODevice::ReadOnly);
    return rt.LoadTemplateStream(b, 0);
}

// Every page's texts: one list per line, the cells' texts joined by "|".
inline QList<QStringList> pageTexts(const TReportRunTime &rt)
{
    QList<QStringList> pages;
    for (const QByteArray &p : rt.PageStreams) {
        ReportStream::ReadResult r = ReportStream::read(p);
        QStringList lines;
        if (r)
            for (const TReportLine *l : std::as_const(r.tpl->Lines)) {
                QStringList cells;
                for (const TReportCell *c : l->Cells)
                    cells << c->CellText;
                lines << cells.join(QLatin1Char('|'));
            }
        pages << lines;
    }
    return pages;
}

// Prepares as print and preview do: a counting run, then the building run.
inline int prepare(TReportRunTime &rt)
{
    const int n = rt.PrepareReport(false, 0);
    rt.PrepareReport(true, n);
    return n;
}

} // namespace velmora::test
