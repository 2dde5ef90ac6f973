#pragma once
// Printed PDF files read back with poppler's tools, and the two-way chooser answered.
#include "Prompt.h"
#include "ReportRunTime.h"
#include "ReportStream.h"
#include "ReportText.h"
#include "SelectItemUnit.h"

#include <QDialog>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace velmora::test {

inline QString runTool(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline QString pdfInfo(const QString &file) { return runTool(QStringLiteral("pdfinfo"), {file}); }

inline QString pdfText(const QString &file, int page)
{
    return runTool(QStringLiteral("pdftotext"),
                   {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
                    QStringLiteral("-layout"), file, QStringLiteral("-")});
}

// The figures (numbers, amounts, dates) of the prepared pages that the printed
// PDF does not show whole on one line.
inline QStringList brokenFigures(const TReportRunTime &rt, const QString &pdf)
{
    QStringList out;
    for (int page = 1; page <= rt.PageStreams.size(); ++page) {
        const QString text = pdfText(pdf, page);
        ReportStream::ReadResult r = ReportStream::read(rt.PageStreams.at(page - 1));
        if (!r)
            continue;
        for (const TReportCell *c : r.tpl->allCells())
            if (!c->OwnerCell && ReportTextIsFigure(c->CellText) && !text.contains(c->CellText))
                out << c->CellText;
    }
    return out;
}

// Answers the chooser with item `n` (1 or 2).
inline DialogRunner::Script choose(int n)
{
    return [n](QDialog *d) {
        auto *form = qobject_cast<TSelectItemForm *>(d);
        if (!form)
            return int(QDialog::Rejected);
        form->setItemIndex(n - 1);
        form->Button_okClick();
        return d->result();
    };
}

} // namespace velmora::test
