/*
 * Builds a one-sheet workbook through libxlsxwriter and deletes the file again if any step went
 * wrong. The constructor opens the book and its sheet, the write methods do nothing when there is
 * no sheet, and check() gathers their errors in one flag. close() reads that flag, saves the book
 * and decides whether the file stays. The number formats belong to the book, so the cached
 * pointers are of use only until close().
 */
#include "XlsxWriter.h"

#include <QFile>
#include <QRegularExpression>

#include <xlsxwriter.h>

namespace velmora {
namespace {

// A literal "_xHHHH_" at `i`: a reader would take it for an escaped character.
bool escapeLikeAt(const QString &text, qsizetype i)
{
    // The pattern is seven characters long: in "_x0041_" the underscores stand at 0 and 6 and the
    // "x" at 1. The length test comes first so that no index runs past the text.
    if (i + 7 > text.size() || text[i] != QLatin1Char('_') || text[i + 1] != QLatin1Char('x') ||
        text[i + 6] != QLatin1Char('_'))
        return false;
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{4}$"));
    return hex.match(QStringView(text).mid(i + 2, 4)).hasMatch();
}

// A character as the format escapes it: "_x" and four hexadecimal digits, "_".
QString escaped(char16_t c)
{
    return QStringLiteral("_x") + QString::number(int(c), 16).toUpper().rightJustified(4, QLatin1Char('0')) +
           QLatin1Char('_');
}

} // namespace

// An empty name is passed as null, which lets the library choose its default sheet name. When the
// sheet is refused the book stays open, so that close() still releases it and removes the file.
XlsxWriter::XlsxWriter(const QString &path, const QString &sheetName) : m_path(path)
{
    m_book = workbook_new(QFile::encodeName(path).constData());
    if (!m_book)
        return;
    const QString name = validSheetName(sheetName);
    m_sheet = workbook_add_worksheet(m_book, name.isEmpty() ? nullptr : name.toUtf8().constData());
    if (m_sheet) {
        m_text = workbook_add_format(m_book);
        format_set_num_format(m_text, "@");
    }
}

XlsxWriter::~XlsxWriter()
{
    if (m_book)
        close();
}

// One failed cell is enough: the flag is not set back, and close() then discards the whole file.
void XlsxWriter::check(int error)
{
    if (error != LXW_NO_ERROR)
        m_ok = false;
}

void XlsxWriter::writeText(int row, int col, const QString &text, bool textFormat)
{
    if (!m_sheet)
        return;
    const QByteArray utf8 = cellText(text).toUtf8();
    check(worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(col), utf8.constData(),
                                 textFormat ? m_text : nullptr));
}

void XlsxWriter::writeNumber(int row, int col, double value, int places)
{
    if (!m_sheet)
        return;
    check(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(col), value,
                                 places >= 0 ? decimalsFormat(places) : nullptr));
}

void XlsxWriter::writeNumber(int row, int col, double value, const QString &pattern)
{
    if (!m_sheet)
        return;
    check(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(col), value,
                                 pattern.isEmpty() ? nullptr : numberFormat(pattern)));
}

// The reference points into the hash, so the first use of a pattern creates its format and later
// cells share it.
lxw_format *XlsxWriter::numberFormat(const QString &pattern)
{
    lxw_format *&f = m_formats[pattern];
    if (!f) {
        f = workbook_add_format(m_book);
        format_set_num_format(f, pattern.toUtf8().constData());
    }
    return f;
}

lxw_format *XlsxWriter::decimalsFormat(int places)
{
    if (places == 0)
        return nullptr;
    lxw_format *&f = m_decimals[places];
    if (!f) {
        f = workbook_add_format(m_book);
        // Two places give "0.00", three give "0.000".
        const QByteArray pattern = "0." + QByteArray(places, '0');
        format_set_num_format(f, pattern.constData());
    }
    return f;
}

bool XlsxWriter::close()
{
    if (!m_book)
        return false;
    // Taken before workbook_close, which must run in either case because it frees the book and all
    // that belongs to it.
    const bool written = m_sheet && m_ok;
    const bool saved = workbook_close(m_book) == LXW_NO_ERROR;
    m_book = nullptr;
    m_sheet = nullptr;
    if (written && saved)
        return true;
    QFile::remove(m_path);
    return false;
}

QString XlsxWriter::cellText(const QString &text)
{
    // libxlsxwriter escapes the other control characters itself and refuses a text of
    // more than kMaxCellChars code points, counting what it is given: the escapes
    // written here count there, the characters count here.
    QString out;
    int units = 0;
    int points = 0;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        const int len = c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        QString piece;
        if (c.unicode() == 0 || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
            piece = escaped(c.unicode());
        else if (escapeLikeAt(text, i))
            piece = escaped(u'_');
        else
            piece = text.mid(i, len);
        // An escape costs one source character but seven stored ones, and a surrogate pair two
        // units but one code point. "_x0041_" becomes "_x005F_x0041_", which adds 7 to units and
        // 13 to points.
        const int piecePoints = len == 2 ? 1 : int(piece.size());
        if (units + len > kMaxCellChars || points + piecePoints > kMaxCellChars)
            break;
        out += piece;
        units += len;
        points += piecePoints;
        i += len;
    }
    return out;
}

QString XlsxWriter::validSheetName(const QString &name)
{
    QString s = name.trimmed();
    static const QRegularExpression bad(QStringLiteral("[\\[\\]:*?/\\\\\\x00-\\x1f]"));
    s.replace(bad, QStringLiteral("_"));
    if (s.startsWith(QLatin1Char('\'')))
        s[0] = QLatin1Char('_');
    if (s.size() > kMaxSheetNameChars)
        s.truncate(s[kMaxSheetNameChars - 1].isHighSurrogate() ? kMaxSheetNameChars - 1 : kMaxSheetNameChars);
    // Tested after the cut, because shortening a name to 31 characters can leave a quote at its
    // new end.
    if (s.endsWith(QLatin1Char('\'')))
        s[s.size() - 1] = QLatin1Char('_');
    return s;
}

} // namespace velmora
