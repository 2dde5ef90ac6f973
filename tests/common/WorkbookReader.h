#pragma once
// Reads back the first worksheet of a written .xlsx as a spreadsheet program
// reads it: shared strings with the format's "_xHHHH_" escapes decoded, number
// formats, formulas.
#include <QMap>
#include <QString>

namespace velmora::test {

struct WorkbookCell {
    QString value;            // the text, or the number as written
    bool isText = false;
    bool textFormat = false;  // the cell's number format is "@"
    bool formula = false;
    QString numFmt;           // format code of a custom number format
};

struct Workbook {
    QString sheetName;
    QMap<QString, WorkbookCell> cells; // by reference, "A1"

    static Workbook read(const QString &path);
};

// "_x0041_" -> "A", left to right as spreadsheet programs decode stored text.
QString decodeXlsxText(const QString &stored);

} // namespace velmora::test
