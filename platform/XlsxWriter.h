#pragma once
// A new .xlsx workbook of one worksheet, written cell by cell through
// libxlsxwriter. Text is stored exactly as given: NUL, the characters XML cannot
// hold and literal "_xHHHH_" sequences are escaped as the format requires, and a
// text over the format's cell limit is cut at the limit.
#include <QHash>
#include <QString>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace velmora {

class XlsxWriter {
public:
    // Characters a cell holds at most (UTF-16 units, as spreadsheet programs count them).
    static constexpr int kMaxCellChars = 32767;
    static constexpr int kMaxSheetNameChars = 31;

    // Starts the workbook at `path` with one worksheet named `sheetName` (made valid by
    // validSheetName). isOpen() tells whether that worked.
    XlsxWriter(const QString &path, const QString &sheetName);
    // An unclosed workbook is closed and, when anything failed, removed.
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter &) = delete;
    XlsxWriter &operator=(const XlsxWriter &) = delete;

    bool isOpen() const { return m_sheet != nullptr; }

    // Cells are addressed from 0. Text is never a formula; with `textFormat` the cell
    // carries the text number format "@".
    void writeText(int row, int col, const QString &text, bool textFormat = false);
    // A number; `places` >= 0 shows it with that many decimals ("0.00"), -1 in the general format.
    void writeNumber(int row, int col, double value, int places = -1);
    // A number shown with a spreadsheet number format ("#,##0.00"); an empty format is the general one.
    void writeNumber(int row, int col, double value, const QString &numberFormat);

    // Finishes the file. False when the workbook could not be started, a cell could not
    // be written or the file could not be saved; the file is then removed.
    bool close();

    // The text as stored in the file: cut at kMaxCellChars (never inside a surrogate
    // pair, and so that the escaped text keeps within the limit as well) and escaped.
    static QString cellText(const QString &text);
    // A valid worksheet name: characters a sheet name cannot hold become "_", no quote
    // at either end, at most kMaxSheetNameChars characters.
    static QString validSheetName(const QString &name);

private:
    void check(int error);
    lxw_format *decimalsFormat(int places);
    lxw_format *numberFormat(const QString &pattern);

    QString m_path;
    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    lxw_format *m_text = nullptr;
    QHash<int, lxw_format *> m_decimals;
    QHash<QString, lxw_format *> m_formats;
    bool m_ok = true;
};

} // namespace velmora
