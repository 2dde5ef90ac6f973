#pragma once
// Print field lists: the columns a window offers its report templates, made from
// field and caption pairs or from the window's own result columns, and the export
// columns that follow from them.
#include "FieldsData.h"

#include <QList>
#include <QPair>
#include <QString>

namespace velmora {

// Field names with their captions, in order.
using TColumnCaptions = QList<QPair<QString, QString>>;

// The audit columns as print lists offer them: the date before the name of the
// verifying (unless not `verified`), the creating and the last editing (captions
// from AuditCaption).
TColumnCaptions AuditPrintColumns(bool verified = true);
// The columns of `fields` from the first up to and including `last`, with their captions.
TColumnCaptions ColumnsUpTo(const TFieldsDataArray &fields, const QString &last);
// A print list of the data set `dataSet`: "M" offers the columns to single-table
// templates, any other to the detail lists of master-detail ones.
TPrintFieldsArray PrintFieldList(const TColumnCaptions &columns, const QString &dataSet);
// The export columns of a print list, in its order.
TExcelFieldArray ExportColumnsOf(const TColumnCaptions &columns);
TExcelFieldArray ExportColumnsOf(const TPrintFieldsArray &fields);

} // namespace velmora
