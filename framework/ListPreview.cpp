/*
 * Builds a list report over the given rows and shows it in a preview form, or hands report and
 * rows to the hook when one is set. The form is the report's parent, and its destruction also
 * frees the rows.
 */
#include "ListPreview.h"
#include "OwnPrintForm.h"

namespace velmora {

namespace {
ListPreviewHook &hook()
{
    static ListPreviewHook h;
    return h;
}
} // namespace

void setListPreviewHook(ListPreviewHook h) { hook() = std::move(h); }

void ShowListPreview(QWidget *owner, const QString &reportName, const QString &header, const QString &title,
                     const QList<ListReport::Column> &columns, std::unique_ptr<RowSource> rows)
{
    auto *form = new TPrevForm(owner);
    form->setAttribute(Qt::WA_DeleteOnClose);
    RowSource *data = rows.release();
    auto *report = new ListReport(reportName, form);
    report->Title = header.isEmpty() ? title : header + QStringLiteral("  ") + title;
    report->Columns = columns;
    report->DataSet = data;
    QObject::connect(form, &QObject::destroyed, [data] { delete data; });
    if (hook()) {
        // Report and rows are gone once the form is deleted, so the hook must not keep references
        // to them.
        hook()(*report, *data);
        delete form;
        return;
    }
    form->setPreviewReport(report);
    form->SetReport(report, kListMarginTotal, kListMarginTotal);
    form->OfferExport(*report, title);
    form->showMaximized();
}

void ShowListPreview(QWidget *owner, const QString &reportName, const QString &header, const QString &title,
                     const QList<ListReport::Column> &columns, const MemoryRows &rows)
{
    // Copies the rows, because the preview stays open after this call returns.
    ShowListPreview(owner, reportName, header, title, columns, std::make_unique<MemoryRows>(rows));
}

} // namespace velmora
