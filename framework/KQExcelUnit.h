#pragma once
// Spreadsheet export of a window's rows: a new workbook with one worksheet named
// after the report, optional title rows, a heading row, an optional running-number
// column and optional footer rows, written by the platform's XlsxWriter into the
// user's documents folder and opened with the desktop's program for it; without
// one the user is told where the file is. Number columns are written as numbers
// shown as the window shows them.
#include "FieldsData.h"
#include "RowSource.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

namespace velmora {


class TKQExcel : public QObject {
    Q_OBJECT
public:
    explicit TKQExcel(QObject *owner = nullptr);

    RowSource *DataSet = nullptr;
    QString ReportName;
    bool ID = false; // the running-number column "序号" at the left

    // Writes the workbook and opens it; failures are reported by message.
    void Export(const TExcelFieldArray &columns, const TExcelFieldArray &titles, const TExcelFieldArray &footers);
    // The workbook the last successful write made.
    QString lastFile() const { return m_lastFile; }

    // Opens a written workbook; tests replace it. nullptr restores the desktop's default program.
    using Opener = std::function<bool(const QString &path)>;
    static void setOpener(Opener opener);

    // The folder exports are written to: the user's documents folder.
    static QString exportFolder();
    // The spreadsheet number format that shows a number as `shown` does: grouping and
    // places ("1,234.50" -> "#,##0.00"); empty for the general format.
    static QString numberFormatOf(const QString &shown);
    // A number written with thousands separators ("1,280,000.5").
    static bool groupedNumber(const QString &value);
    // A value goes into a text-formatted cell: longer than 10 bytes, or 9 or 10 bytes without ".".
    static bool textFormatted(const QString &value);
    // A value is written as a number: a plain decimal number not kept as text by the rule above.
    static bool writtenAsNumber(const QString &value);

private:
    QString m_lastFile;
};

} // namespace velmora
