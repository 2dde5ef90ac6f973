#pragma once
// Reads the first worksheet of a spreadsheet file (.xlsx through minizip and
// QXmlStreamReader, .xls through FreeXL; the format is told by the file's
// content) into cells as text, each with its number format.
//
// Numbers become plain decimal text ("1E-3" reads "0.001", at most 15
// significant digits as spreadsheet programs show them), cells whose number
// format is a date or time format become "yyyy-MM-dd", "hh:mm:ss" or both
// (1900- and 1904-based workbooks), formulas give their cached value.
//
// A file that is not a workbook, is truncated, corrupt or encrypted, or holds
// more than the limits allow (a zip member inflating past its cap, too many rows
// or cells) is refused with an error; reading never allocates past the limits.
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace velmora {

struct SheetCell {
    enum class Kind { Empty, Text, Number, Date, Boolean, Error };
    Kind kind = Kind::Empty;
    QString text;   // as the import reads it
    QString numFmt; // the format code ("General" for none; "@" for text)
};

struct SheetLimits {
    qint64 maxMemberBytes = 64LL * 1024 * 1024; // one inflated zip member
    qint64 maxFileBytes = 64LL * 1024 * 1024;   // a .xls file (read whole)
    int maxRows = 100000;
    qint64 maxCells = 2000000;
};

class Sheet {
public:
    QString name;
    // Rows and columns counted from 0, up to the last one that holds a cell.
    int rowCount() const { return int(m_rows.size()); }
    int columnCount() const { return m_columns; }
    // An empty cell outside the used range or where none is stored.
    const SheetCell &cell(int row, int col) const;
    QString text(int row, int col) const { return cell(row, col).text; }
    // The cells of one row that hold something, by column.
    const std::vector<std::pair<int, SheetCell>> &rowCells(int row) const { return m_rows.at(size_t(row)); }
    // The names of the columns as the first row holds them; a blank heading is
    // named "F" and the column's number from 1.
    QStringList columnNames() const;

    // Building (the readers).
    void setCell(int row, int col, SheetCell cell);

private:
    std::vector<std::vector<std::pair<int, SheetCell>>> m_rows;
    int m_columns = 0;
};

enum class SheetError { None, NotFound, NotWorkbook, Corrupt, Encrypted, TooLarge };

// Which of the limits a file too large went past (None: memory ran out first).
enum class SheetLimit { None, MemberBytes, FileBytes, Rows, Cells };

struct SheetReadResult {
    Sheet sheet;
    SheetError error = SheetError::None;
    QString detail; // what went wrong, for the log of a test
    SheetLimit limit = SheetLimit::None; // with TooLarge
    qint64 limitValue = 0;               // that limit's value
    bool ok() const { return error == SheetError::None; }
};

SheetReadResult ReadFirstSheet(const QString &path, const SheetLimits &limits = {});

// Helpers of the readers, public for their tests.
namespace sheet {
// "1.5E+3" -> "1500", "-2.50" -> "-2.5", "0.30000000000000004" -> "0.3"; empty when not a number.
QString plainDecimal(const QString &number);
// True for the format codes that show a date or a time.
bool isDateFormat(int numFmtId, const QString &code);
// The date text of a serial day number under the format (date, time or both).
QString dateText(double serial, const QString &code, bool date1904);
// "_x0041_" -> "A": the escapes of stored .xlsx text.
QString decodeXlsxText(const QString &stored);
} // namespace sheet

} // namespace velmora
