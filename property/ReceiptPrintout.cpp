/*
 * Keeps the receipt columns in one list and derives everything else about the printout from it.
 * ReceiptPrintColumns is the full list for the templates, ReceiptListedColumns cuts it down for
 * listing and export, and ReceiptPrintRequest puts both into one request.
 */
#include "ReceiptPrintout.h"

#include "Dataset.h"

namespace velmora {

const TColumnCaptions &ReceiptPrintColumns()
{
    // Built on the first call and kept, so the returned reference stays valid. NOTE has to stay
    // last before the audit columns, because ReceiptListedColumns cuts there.
    static const TColumnCaptions columns = TColumnCaptions{{"STATUS", "状态"},
                                                           {"ROOM_ADD", "房产位置"},
                                                           {"PAY_ROOM_DATE", "付款日期"},
                                                           {"PAY_TYPE", "付款类别"},
                                                           {"PAY_ROOM_NAME", "帐款名称"},
                                                           {"PAY_ROOM_MONEY", "付款金额"},
                                                           {"OWE_ROOM_MONEY", "未付金额"},
                                                           {"PAY_ROOM_ID", "票据编号"},
                                                           {"PAY_EMPLOYEE_NAME", "经办人员"},
                                                           {"NOTE", "备注"}}
                                           + AuditPrintColumns();
    return columns;
}

TColumnCaptions ReceiptListedColumns()
{
    TColumnCaptions columns;
    for (const auto &c : ReceiptPrintColumns()) {
        if (c.first != QLatin1String("ROOM_ADD"))
            columns.append(c);
        // Tested after the append, so NOTE itself is kept. Of the ten columns up to it, nine
        // remain without ROOM_ADD.
        if (c.first == QLatin1String("NOTE"))
            break;
    }
    return columns;
}

PrintRequest ReceiptPrintRequest(Dataset *staged, const QString &roomAdd, const QString &masterDataSetPath)
{
    // The same staged dataset serves the bookmarks and the export. The export has no room column,
    // so roomAdd goes into the report name and the title.
    return {.PrintIndex = QStringLiteral("EditRoomPayForm"),
            .TemplateTable = QStringLiteral("SYS_PRINT_MONEY_TABLE"),
            .TemplateKind = 2,
            .DesignCaption = QStringLiteral("设置房产销售收款资料报表(单表报表模版)"),
            .DetailFields = PrintFieldList(ReceiptPrintColumns(), QStringLiteral("D")),
            .MasterDataSetPath = masterDataSetPath,
            .BookmarkDataSet = staged,
            .ExportEnabled = true,
            .ExportDataSet = staged,
            .ExportReportName = roomAdd + QStringLiteral("房产销售收款单据"),
            .ExportColumns = ExportColumnsOf(ReceiptListedColumns()),
            .ExportTitle = {{.FieldName = roomAdd}}};
}

} // namespace velmora
