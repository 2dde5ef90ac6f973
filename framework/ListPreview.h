#pragma once
// List printouts of the data windows: rows handed to a list report and shown in
// the program's print preview.
#include "ListReport.h"
#include "RowSource.h"

#include <functional>
#include <memory>

class QWidget;

namespace velmora {

// Builds the report over `rows` and opens the preview (maximised, freed on close;
// the rows live as long as it) with its margin setting and its spreadsheet export
// (the sheet named `title`). The report's header carries `header` (the company
// name) above the title.
void ShowListPreview(QWidget *owner, const QString &reportName, const QString &header, const QString &title,
                     const QList<ListReport::Column> &columns, std::unique_ptr<RowSource> rows);
void ShowListPreview(QWidget *owner, const QString &reportName, const QString &header, const QString &title,
                     const QList<ListReport::Column> &columns, const MemoryRows &rows);

// Tests look at the report instead of a preview: the hook gets the report and its rows.
using ListPreviewHook = std::function<void(const ListReport &report, const RowSource &rows)>;
void setListPreviewHook(ListPreviewHook hook);

} // namespace velmora
