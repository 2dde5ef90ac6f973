/*
 * Turns field names and captions into print lists and export columns. AuditPrintColumns and
 * ColumnsUpTo make the pairs, which PrintFieldList and ExportColumnsOf then convert one by one,
 * keeping their order. No state is shared between calls.
 */
#include "PrintFieldLists.h"

#include "EditorFactory.h"

namespace velmora {

TColumnCaptions AuditPrintColumns(bool verified)
{
    TColumnCaptions columns;
    for (const char *field : {"VERIFY_DATE", "VERIFY_NAME", "CREATE_DATE", "CREATE_NAME", "EDIT_DATE", "EDIT_NAME"}) {
        const QString name = QLatin1String(field);
        // Without verifying, the four creating and editing columns remain.
        if (!verified && name.startsWith(QLatin1String("VERIFY_")))
            continue;
        columns.append({name, AuditCaption(name)});
    }
    return columns;
}

// From A, B, C with `last` B come A and B. The name must match exactly; when it is not found, all
// the fields are taken.
TColumnCaptions ColumnsUpTo(const TFieldsDataArray &fields, const QString &last)
{
    TColumnCaptions columns;
    for (const TFieldsData &f : fields) {
        columns.append({f.FieldName, f.Caption});
        if (f.FieldName == last)
            break;
    }
    return columns;
}

TPrintFieldsArray PrintFieldList(const TColumnCaptions &columns, const QString &dataSet)
{
    // Exactly one of the two list flags is set: "M" gives MasterList, any other name, even an
    // empty one, DetailList.
    const bool master = dataSet == QLatin1String("M");
    TPrintFieldsArray list;
    for (const auto &[field, caption] : columns)
        list.append({.FieldName = field, .Caption = caption, .DataSet = dataSet, .MasterList = master, .DetailList = !master});
    return list;
}

TExcelFieldArray ExportColumnsOf(const TColumnCaptions &columns)
{
    TExcelFieldArray exported;
    for (const auto &[field, caption] : columns)
        exported.append({.FieldName = field, .Caption = caption});
    return exported;
}

TExcelFieldArray ExportColumnsOf(const TPrintFieldsArray &fields)
{
    TExcelFieldArray exported;
    for (const TPrintFields &f : fields)
        exported.append({.FieldName = f.FieldName, .Caption = f.Caption});
    return exported;
}

} // namespace velmora
