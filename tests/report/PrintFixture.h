#pragma once
// Printing tests: a caller's form with a dataset of given columns, the texts of
// prepared pages that still hold a reference the data did not fill, and a
// scratch database with the whole schema.
#include "Dataset.h"
#include "Decimal.h"
#include "Field.h"
#include "ReportRunTime.h"
#include "ReportStream.h"
#include "TestSupport.h"

#include <QDate>
#include <QRegularExpression>
#include <QWidget>

namespace velmora::test {

// A caller's form named `name` with the dataset "Query": every column of
// `columns`, numeric when its name ends in MONEY, AREA, PRICE, RATE or NUMBER,
// a date when it ends in DATE; `rows` rows of sample values (row i: i times
// `amount`, the i-th of December 2026).
class CallerForm : public QWidget {
public:
    CallerForm(const QString &name, const QStringList &columns, int rows, const char *amount = "1234.56")
    {
        setObjectName(name);
        query = new Dataset(this);
        query->setObjectName(QStringLiteral("Query"));
        static const QRegularExpression number(QStringLiteral("(MONEY|AREA|PRICE|RATE|NUMBER)$"));
        for (const QString &c : columns) {
            if (query->findField(c))
                continue;
            if (number.match(c).hasMatch())
                query->defineField(c, FieldType::Decimal, 20, 2);
            else if (c.endsWith(QLatin1String("DATE")))
                query->defineField(c, FieldType::Date, 0);
            else
                query->defineField(c, FieldType::String, 120);
        }
        query->open();
        for (int i = 1; i <= rows; ++i) {
            query->append();
            for (const QString &c : columns) {
                Field *f = query->fieldByName(c);
                if (f->isNumeric())
                    f->setValue((Decimal(i) * *Decimal::parse(QString::fromLatin1(amount))).toVariant());
                else if (f->dataType() == FieldType::Date)
                    f->setValue(QDate(2026, 12, i));
                else
                    f->setValue(QStringLiteral("%1-%2").arg(c.toLower()).arg(i));
            }
            query->post();
        }
        query->first();
    }
    Dataset *query = nullptr;
};

// Cell texts of the prepared pages that are still references or placeholders.
inline QStringList unresolvedTexts(const TReportRunTime &rt)
{
    static const QRegularExpression ref(QStringLiteral("^[#@`]|^\\{.*\\}$|^\\[.*\\]$|^<.*>$"));
    QStringList out;
    for (const QByteArray &p : rt.PageStreams) {
        ReportStream::ReadResult r = ReportStream::read(p);
        if (!r) {
            out << QStringLiteral("<unreadable page>");
            continue;
        }
        for (const TReportCell *c : r.tpl->allCells())
            if (ref.match(c->CellText).hasMatch())
                out << c->CellText;
    }
    return out;
}

// Every field name a template's cells refer to ("@M.FIELD", "#D.FIELD").
inline QStringList referencedFields(const ReportTemplate &t)
{
    QStringList out;
    for (const TReportCell *c : t.allCells())
        if (c->CellText.startsWith(QLatin1Char('@')) || c->CellText.startsWith(QLatin1Char('#')))
            out << TReportRunTime::FieldNameOfRef(c->CellText);
    out.removeDuplicates();
    return out;
}

} // namespace velmora::test
