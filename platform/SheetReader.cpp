/*
 * Reads the first sheet of an .xlsx or .xls workbook into sparse rows of text cells.
 * ReadFirstSheet picks the reader by the file's first bytes: readXlsx works through the XML
 * members of the zip, readXls asks FreeXL cell by cell. In readXlsx the workbook and its relations
 * come first because they locate the other members, then shared strings and styles, which the
 * sheet's cells refer to by index. Numbers and date serials become text in the helpers of the
 * sheet namespace. Problems travel as a thrown Failure, which ReadFirstSheet turns into an error
 * result with an empty sheet.
 */
#include "SheetReader.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

#include <freexl.h>
#include <unzip.h>

namespace velmora {

// ---------------------------------------------------------------- the sheet

const SheetCell &Sheet::cell(int row, int col) const
{
    // One shared empty cell answers for positions outside the sheet and for gaps within a row, so
    // callers can read at random without checking first. A reference to a stored cell holds only
    // until setCell next changes the sheet.
    static const SheetCell empty;
    if (row < 0 || row >= rowCount())
        return empty;
    const auto &cells = m_rows[size_t(row)];
    // A row holds just its filled cells, sorted by column, so the search stops at the first cell
    // at or past col and that cell counts only when its column is equal.
    const auto it = std::lower_bound(cells.begin(), cells.end(), col,
                                     [](const std::pair<int, SheetCell> &c, int v) { return c.first < v; });
    return it != cells.end() && it->first == col ? it->second : empty;
}

void Sheet::setCell(int row, int col, SheetCell c)
{
    if (row < 0 || col < 0)
        return;
    // Rows in between come into being empty: setting row 4 of an empty sheet makes rows 0 to 4.
    if (row >= rowCount())
        m_rows.resize(size_t(row) + 1);
    auto &cells = m_rows[size_t(row)];
    auto it = std::lower_bound(cells.begin(), cells.end(), col,
                               [](const std::pair<int, SheetCell> &x, int v) { return x.first < v; });
    // A second cell for the same place replaces the first. Otherwise the insertion at the found
    // position keeps the row sorted, which both searches depend on.
    if (it != cells.end() && it->first == col)
        it->second = std::move(c);
    else
        cells.insert(it, {col, std::move(c)});
    m_columns = std::max(m_columns, col + 1);
}

QStringList Sheet::columnNames() const
{
    // Row 0 is taken as the heading. A blank heading gets its position counted from 1, so an empty
    // third column is named F3; other names keep their surrounding spaces, and equal names are not
    // told apart.
    QStringList names;
    for (int c = 0; c < m_columns; ++c) {
        const QString t = text(0, c);
        names << (t.trimmed().isEmpty() ? QStringLiteral("F%1").arg(c + 1) : t);
    }
    return names;
}

// ---------------------------------------------------------------- helpers

namespace sheet {

QString plainDecimal(const QString &number)
{
    // Accepts a sign, whole digits, a fraction and an exponent. The exponent is held to five
    // digits, so adding it to the point position cannot overflow. The fields may be empty one by
    // one, which is why the next test refuses text with no digit on either side of the point.
    static const QRegularExpression re(QStringLiteral("^\\s*([+-]?)(\\d*)(?:\\.(\\d*))?(?:[eE]([+-]?\\d{1,5}))?\\s*$"));
    const auto m = re.match(number);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return {};
    // From here the number is a run of digits plus the position of its point. "1.5E3" gives the
    // digits 15 and point 1 + 3 = 4, which is written out as 1500.
    const bool negative = m.captured(1) == QLatin1String("-");
    QString digits = m.captured(2) + m.captured(3);
    // The decimal point sits after `point` digits.
    qint64 point = m.captured(2).size() + m.captured(4).toLongLong();
    // Leading zeros go (the point moves with them).
    int lead = 0;
    // For "0.05" the digits are 005 with point 1; dropping two zeros leaves 5 with point -1.
    // Without this, leading zeros would use up places among the 15 significant digits.
    while (lead < digits.size() && digits[lead] == QLatin1Char('0'))
        ++lead;
    digits.remove(0, lead);
    point -= lead;
    // Only zeros were there, so the sign and the exponent no longer matter: "-0.00" gives "0".
    if (digits.isEmpty())
        return QStringLiteral("0");
    // At most 15 significant digits, rounded half up, as spreadsheet programs show them.
    if (digits.size() > 15) {
        const bool up = digits[15] >= QLatin1Char('5');
        digits.truncate(15);
        if (up) {
            // The carry runs leftwards: a 9 turns to 0 and passes it on, and the first other digit
            // takes it and ends the loop.
            int i = 14;
            for (; i >= 0; --i) {
                if (digits[i] == QLatin1Char('9')) {
                    digits[i] = QLatin1Char('0');
                } else {
                    digits[i] = QChar(digits[i].unicode() + 1);
                    break;
                }
            }
            // The carry went past the first digit, so the number gains a place. 9999999999999995
            // becomes fifteen zeros, then 1 in front, and the point moves from 16 to 17, which
            // writes out as 1 followed by sixteen zeros.
            if (i < 0) {
                digits.prepend(QLatin1Char('1'));
                ++point;
            }
        }
    }
    // Trailing zeros go only behind the point: 150 with point 1 shrinks to 15 and reads 1.5, while
    // 1500 with point 4 keeps its zeros because they carry the size.
    while (!digits.isEmpty() && digits.endsWith(QLatin1Char('0')) && digits.size() > point)
        digits.chop(1);
    // The bound also keeps the zero padding below short, as an exponent of five digits could
    // otherwise ask for tens of thousands of zeros.
    if (point > 400 || point < -400)
        return {}; // beyond any value a cell holds
    QString out;
    // Three places for the point: before the digits (5 with point -1 gives 0.05), behind them (15
    // with point 4 gives 1500) or among them (12345 with point 3 gives 123.45).
    if (point <= 0)
        out = QStringLiteral("0.") + QString(int(-point), QLatin1Char('0')) + digits;
    else if (point >= digits.size())
        out = digits + QString(int(point - digits.size()), QLatin1Char('0'));
    else
        out = digits.left(int(point)) + QLatin1Char('.') + digits.mid(int(point));
    if (out == QLatin1String("0"))
        return out;
    return negative ? QLatin1Char('-') + out : out;
}

namespace {

// The code without its quoted text, escaped characters and bracketed parts other
// than the elapsed-time ones ([h], [mm], [ss]).
QString formatLetters(const QString &code)
{
    // Letters that are not format codes must not reach the callers' letter tests: the d in
    // "[Red]0.00" would make a plain number look like a date. "[h]:mm" comes out as "h:mm".
    QString out;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == QLatin1Char('"')) {
            const int end = code.indexOf(QLatin1Char('"'), i + 1);
            // An opening quote without its partner swallows the rest of the code, and so does an
            // open bracket further down.
            i = end < 0 ? int(code.size()) : end;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            // Each of these three signs takes the following character as its argument, so that one
            // is skipped along with it.
            ++i;
        } else if (c == QLatin1Char('[')) {
            const int end = code.indexOf(QLatin1Char(']'), i + 1);
            const QString inner = code.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
            static const QRegularExpression elapsed(QStringLiteral("^(h+|m+|s+)$"));
            if (elapsed.match(inner).hasMatch())
                out += inner;
            i = end < 0 ? int(code.size()) : end;
        } else {
            out += c.toLower();
        }
    }
    return out;
}

bool hasAny(const QString &letters, const char *set)
{
    for (const char *p = set; *p; ++p)
        if (letters.contains(QLatin1Char(*p)))
            return true;
    return false;
}

} // namespace

// The id decides first, and its ranges match the date and time entries of builtInFormats(), so the
// two must be changed together. For other ids the code is searched for date letters; an empty code
// means no date.
bool isDateFormat(int id, const QString &code)
{
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58))
        return true;
    if (code.isEmpty() || code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return false;
    // The first section decides (positive numbers).
    QString first = code;
    // depth is 1 inside quotes, so a semicolon in quoted text does not end the section. In
    // 0.00;yyyy just 0.00 is looked at, and the format is not a date.
    int depth = 0;
    for (int i = 0; i < code.size(); ++i) {
        if (code[i] == QLatin1Char('"'))
            depth ^= 1;
        else if (code[i] == QLatin1Char(';') && !depth) {
            first = code.left(i);
            break;
        }
    }
    return hasAny(formatLetters(first), "dmyhse");
}

QString dateText(double serial, const QString &code, bool date1904)
{
    const QString letters = formatLetters(code);
    // Built-in formats carry no code here: a time-only one is told by its letters, if any.
    const bool showsTime = letters.isEmpty() ? serial != std::floor(serial) : hasAny(letters, "hs");
    // The letter m is ambiguous: with h or s in the code it stands for minutes, without them for
    // months. So "mm:ss" shows a time alone and "mmm-yy" a date alone.
    const bool showsDate = letters.isEmpty() || hasAny(letters, "dye") || (letters.contains(QLatin1Char('m')) && !showsTime);
    // Rounding to whole seconds before the split lets a near-midnight value roll over properly:
    // 0.999999 days is 86399.9 seconds, which becomes day 1 at 00:00:00 and not 24:00:00.
    qint64 seconds = qint64(std::llround(serial * 86400.0));
    // Division rounds down for negative values too, so the rest stays between 0 and 86399. Serial
    // -0.25 is -21600 seconds: day -1 and 64800 seconds, or 18:00:00.
    qint64 days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    seconds -= days * 86400;
    QDate date;
    // In the 1904 system day 0 is 1904-01-01. The 1900 system counts a 29 February 1900, so the
    // base shifts by a day around it: 59 gives 1900-02-28 from the later base, and 61 gives
    // 1900-03-01 from the earlier one.
    if (date1904)
        date = QDate(1904, 1, 1).addDays(days);
    else if (days >= 61)
        date = QDate(1899, 12, 30).addDays(days);
    else if (days == 60)
        date = QDate(1900, 2, 28); // the day the 1900 system counts but that never was
    else
        date = QDate(1899, 12, 31).addDays(days);
    const QString time = QStringLiteral("%1:%2:%3")
                             .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                             .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
                             .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    // Serial 1.5 with "[h]:mm" gives 1 * 24 + 12 = 36 and so "36:00:00", where mid(2) drops the
    // two-digit hour of "12:00:00". With "h:mm" the whole day is left out and the result is
    // "12:00:00".
    if (!showsDate && showsTime) {
        // Elapsed hours ("[h]:mm") count past a day.
        if (code.contains(QLatin1String("[h"), Qt::CaseInsensitive))
            return QStringLiteral("%1").arg(days * 24 + seconds / 3600, 2, 10, QLatin1Char('0')) + time.mid(2);
        return time;
    }
    const QString day = date.toString(QStringLiteral("yyyy-MM-dd"));
    return showsTime ? day + QLatin1Char(' ') + time : day;
}

QString decodeXlsxText(const QString &stored)
{
    if (!stored.contains(QLatin1String("_x")))
        return stored;
    // Four hex digits stand for one UTF-16 unit: "a_x000A_b" becomes a, a line break, b. Matches
    // do not overlap and replaced text is not scanned again, so "_x005F_x000A_" yields the literal
    // text "_x000A_".
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype from = 0;
    for (auto it = escape.globalMatch(stored); it.hasNext();) {
        const auto m = it.next();
        out += QStringView(stored).mid(from, m.capturedStart() - from);
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        from = m.capturedEnd();
    }
    return out + stored.mid(from);
}

} // namespace sheet

namespace {

// What the readers throw. The two limit fields are filled where a configured limit was passed and
// keep their defaults for other failures.
struct Failure {
    SheetError error;
    QString detail;
    SheetLimit limit = SheetLimit::None;
    qint64 limitValue = 0;
};

// ---------------------------------------------------------------- .xlsx

class ZipFile {
public:
    // The destructor closes the archive, so a Failure thrown in the middle of reading releases it
    // too. When opening fails m_zip stays null; callers ask isOpen() before read(), which does not
    // test for it.
    ZipFile(const QString &path, qint64 cap) : m_cap(cap) { m_zip = unzOpen64(QFile::encodeName(path).constData()); }
    ~ZipFile()
    {
        if (m_zip)
            unzClose(m_zip);
    }
    bool isOpen() const { return m_zip != nullptr; }
    bool has(const QString &member) const
    {
        return m_zip && unzLocateFile(m_zip, member.toUtf8().constData(), 1) == UNZ_OK;
    }
    // The inflated member; throws Failure when it is encrypted, corrupt or over the cap.
    QByteArray read(const QString &member)
    {
        // Locating a member makes it the archive's current one, which the calls below work on.
        // read() therefore locates for itself and does not depend on an earlier has(); the last
        // argument asks for an exact match of case.
        if (unzLocateFile(m_zip, member.toUtf8().constData(), 1) != UNZ_OK)
            throw Failure{SheetError::Corrupt, member + QStringLiteral(" missing")};
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            throw Failure{SheetError::Corrupt, member};
        if (info.flag & 1)
            throw Failure{SheetError::Encrypted, member};
        // Refuses by the stated size first, before any inflating is done.
        if (qint64(info.uncompressed_size) > m_cap)
            throw Failure{SheetError::TooLarge, member, SheetLimit::MemberBytes, m_cap};
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
            throw Failure{SheetError::Corrupt, member};
        QByteArray out;
        out.reserve(int(std::min<qint64>(qint64(info.uncompressed_size), m_cap)));
        char buf[65536];
        int n = 0;
        // The stored size may lie: the count read decides.
        while ((n = unzReadCurrentFile(m_zip, buf, sizeof buf)) > 0) {
            // Tested before the append, so out does not grow past the cap even by one block.
            if (out.size() + n > m_cap) {
                unzCloseCurrentFile(m_zip);
                throw Failure{SheetError::TooLarge, member, SheetLimit::MemberBytes, m_cap};
            }
            out.append(buf, n);
        }
        // minizip reports a checksum mismatch when a fully read member is closed, so this result
        // has to be tested as well as n.
        const int closed = unzCloseCurrentFile(m_zip);
        if (n < 0 || closed != UNZ_OK)
            throw Failure{SheetError::Corrupt, member};
        return out;
    }

private:
    unzFile m_zip = nullptr;
    qint64 m_cap;
};

// A reader's atEnd() is true after an error as well as at the real end. The parse loops therefore
// call this afterwards; without it a truncated member would pass for a short one.
void checkXml(const QXmlStreamReader &x, const QString &member)
{
    if (x.hasError())
        throw Failure{SheetError::Corrupt, member + QStringLiteral(": ") + x.errorString()};
}

// "xl/" + a target of xl/_rels/workbook.xml.rels.
QString memberOf(const QString &target)
{
    // Targets are relative to the xl folder unless they start with a slash: "worksheets/a.xml"
    // gives "xl/worksheets/a.xml", "/xl/a.xml" gives "xl/a.xml" and "../a.xml" gives "a.xml". That
    // folder is one level deep, so further "../" parts change nothing more.
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    QString t = target;
    QString base = QStringLiteral("xl");
    while (t.startsWith(QLatin1String("../"))) {
        t = t.mid(3);
        base.clear();
    }
    return base.isEmpty() ? t : base + QLatin1Char('/') + t;
}

// Column and row (from 0) of a reference such as "AB12"; false when it is not one.
bool parseRef(QStringView ref, int &row, int &col)
{
    // The letters count in base 26 with A as 1: "AB12" gives 1 * 26 + 2 = 28, so col is 27 and row
    // is 11. Testing the bounds at each character stops long input before the sums can overflow.
    int i = 0;
    qint64 c = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        if (c > 16384)
            return false;
        ++i;
    }
    qint64 r = 0;
    const int digitsFrom = i;
    while (i < ref.size() && ref[i].isDigit()) {
        r = r * 10 + (ref[i].unicode() - '0');
        if (r > 1048576)
            return false;
        ++i;
    }
    // Both parts must be there and nothing may follow, which refuses "AB", "12", "A0" and "A1B".
    // row and col are written on success only, so a caller's values survive a false.
    if (c == 0 || i == digitsFrom || i != ref.size() || r == 0)
        return false;
    row = int(r - 1);
    col = int(c - 1);
    return true;
}

// The text of an <si> or <is> element: its <t> parts, phonetic runs left out.
QString richText(QXmlStreamReader &x, const QString &member)
{
    QString out;
    // The reader must stand on the opening tag at the call, because the name taken here tells
    // which closing tag ends the loop. Afterwards it stands on that closing tag.
    const QString end = x.name().toString();
    int phonetic = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            // Phonetic runs hold <t> parts of their own; the counter keeps those from being mixed
            // into the visible text.
            if (x.name() == u"rPh")
                ++phonetic;
            else if (x.name() == u"t" && !phonetic)
                out += sheet::decodeXlsxText(x.readElementText(QXmlStreamReader::IncludeChildElements));
        } else if (x.isEndElement()) {
            if (x.name() == u"rPh")
                --phonetic;
            else if (x.name() == end)
                break;
        }
    }
    checkXml(x, member);
    return out;
}

const QHash<int, QString> &builtInFormats()
{
    // A workbook may refer to these formats by id without spelling out their codes, so the codes
    // have to come from here. readXlsx treats an id that is not listed as General.
    static const QHash<int, QString> f = {
        {0, "General"}, {1, "0"}, {2, "0.00"}, {3, "#,##0"}, {4, "#,##0.00"}, {9, "0%"}, {10, "0.00%"},
        {11, "0.00E+00"}, {12, "# ?/?"}, {13, "# ?\?/?\?"}, {14, "yyyy-mm-dd"}, {15, "d-mmm-yy"}, {16, "d-mmm"},
        {17, "mmm-yy"}, {18, "h:mm AM/PM"}, {19, "h:mm:ss AM/PM"}, {20, "h:mm"}, {21, "h:mm:ss"},
        {22, "yyyy-mm-dd h:mm"}, {37, "#,##0 ;(#,##0)"}, {38, "#,##0 ;[Red](#,##0)"}, {39, "#,##0.00;(#,##0.00)"},
        {40, "#,##0.00;[Red](#,##0.00)"}, {45, "mm:ss"}, {46, "[h]:mm:ss"}, {47, "mmss.0"}, {48, "##0.0E+0"},
        {49, "@"},
        // The East Asian built-in formats: dates, and times for 32 to 35.
        {27, "yyyy-mm-dd"}, {28, "yyyy-mm-dd"}, {29, "yyyy-mm-dd"}, {30, "yyyy-mm-dd"}, {31, "yyyy-mm-dd"},
        {32, "h:mm:ss"}, {33, "h:mm:ss"}, {34, "h:mm:ss"}, {35, "h:mm:ss"}, {36, "yyyy-mm-dd"},
        {50, "yyyy-mm-dd"}, {51, "yyyy-mm-dd"}, {52, "yyyy-mm-dd"}, {53, "yyyy-mm-dd"}, {54, "yyyy-mm-dd"},
        {55, "yyyy-mm-dd"}, {56, "yyyy-mm-dd"}, {57, "yyyy-mm-dd"}, {58, "yyyy-mm-dd"},
    };
    return f;
}

// One entry per <xf> of cellXfs, at the index that a cell's s attribute names. The date question
// is settled once per style instead of again for each cell.
struct CellStyle {
    QString code;
    bool date = false;
};

void readXlsx(const QString &path, const SheetLimits &limits, Sheet &out)
{
    ZipFile zip(path, limits.maxMemberBytes);
    if (!zip.isOpen())
        throw Failure{SheetError::Corrupt, QStringLiteral("not a readable zip")};
    const QString workbookMember = QStringLiteral("xl/workbook.xml");
    if (!zip.has(workbookMember))
        throw Failure{SheetError::NotWorkbook, workbookMember + QStringLiteral(" missing")};

    // The workbook: the first sheet's relation and the date system.
    QString firstRel;
    bool date1904 = false;
    {
        QXmlStreamReader x(zip.read(workbookMember));
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement())
                continue;
            if (x.name() == u"workbookPr") {
                const auto v = x.attributes().value(QLatin1String("date1904"));
                date1904 = v == u"1" || v == u"true";
            } else if (x.name() == u"sheet" && firstRel.isEmpty() && out.name.isEmpty()) {
                // The first <sheet> wins; once its name or relation is known, later ones are
                // passed over. The relation attribute is compared by local name, so its namespace
                // prefix does not matter.
                out.name = x.attributes().value(QLatin1String("name")).toString();
                for (const QXmlStreamAttribute &a : x.attributes())
                    if (a.name() == u"id")
                        firstRel = a.value().toString();
            }
        }
        checkXml(x, workbookMember);
    }

    // The relations: where the sheet, the shared strings and the styles are.
    QString sheetMember, stringsMember, stylesMember;
    const QString relsMember = QStringLiteral("xl/_rels/workbook.xml.rels");
    if (zip.has(relsMember)) {
        QXmlStreamReader x(zip.read(relsMember));
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement() || x.name() != u"Relationship")
                continue;
            // The sheet is found by its relation id, while strings and styles are known by the end
            // of their type.
            const auto a = x.attributes();
            const QString type = a.value(QLatin1String("Type")).toString();
            const QString target = memberOf(a.value(QLatin1String("Target")).toString());
            if (a.value(QLatin1String("Id")) == firstRel)
                sheetMember = target;
            else if (type.endsWith(QLatin1String("/sharedStrings")))
                stringsMember = target;
            else if (type.endsWith(QLatin1String("/styles")))
                stylesMember = target;
        }
        checkXml(x, relsMember);
    }
    // Without a usable relation the customary member names are tried. Only the sheet itself is
    // required: absent strings or styles are skipped, though a cell that then points to a shared
    // string fails as corrupt.
    if (sheetMember.isEmpty())
        sheetMember = QStringLiteral("xl/worksheets/sheet1.xml");
    if (stringsMember.isEmpty())
        stringsMember = QStringLiteral("xl/sharedStrings.xml");
    if (stylesMember.isEmpty())
        stylesMember = QStringLiteral("xl/styles.xml");
    if (!zip.has(sheetMember))
        throw Failure{SheetError::NotWorkbook, sheetMember + QStringLiteral(" missing")};

    QStringList shared;
    if (zip.has(stringsMember)) {
        QXmlStreamReader x(zip.read(stringsMember));
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"si") {
                // Cells refer to these strings by position, so an empty <si> must keep its place
                // in the list too. The cell limit also caps the list's length.
                if (shared.size() >= limits.maxCells)
                    throw Failure{SheetError::TooLarge, QStringLiteral("shared strings"), SheetLimit::Cells, limits.maxCells};
                shared << richText(x, stringsMember);
            }
        }
        checkXml(x, stringsMember);
    }

    std::vector<CellStyle> styles;
    if (zip.has(stylesMember)) {
        QHash<int, QString> custom;
        QXmlStreamReader x(zip.read(stylesMember));
        bool inCellXfs = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"numFmt") {
                custom.insert(x.attributes().value(QLatin1String("numFmtId")).toInt(),
                              x.attributes().value(QLatin1String("formatCode")).toString());
            } else if (x.name() == u"cellXfs") {
                // Turns on at the opening tag and off at the closing one. Other groups in the
                // styles member contain <xf> elements too, and counting those would shift the
                // indexes that cells use.
                inCellXfs = x.isStartElement();
            } else if (inCellXfs && x.isStartElement() && x.name() == u"xf") {
                if (qint64(styles.size()) >= limits.maxCells)
                    throw Failure{SheetError::TooLarge, QStringLiteral("styles"), SheetLimit::Cells, limits.maxCells};
                const int id = x.attributes().value(QLatin1String("numFmtId")).toInt();
                // The file's own code for an id goes before the built-in one, and General is the
                // last resort. isDateFormat gets an empty code for built-in ids, so those are
                // judged by their number alone.
                const QString code = custom.value(id, builtInFormats().value(id, QStringLiteral("General")));
                styles.push_back({code, sheet::isDateFormat(id, custom.contains(id) ? code : QString())});
            }
        }
        checkXml(x, stylesMember);
    }

    QXmlStreamReader x(zip.read(sheetMember));
    // row and col hold the last position read, counted from 0, with -1 for none. Rows and cells
    // without an r attribute are placed from them.
    int row = -1;
    int col = -1;
    qint64 cells = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == u"row") {
            const auto r = x.attributes().value(QLatin1String("r"));
            bool ok = false;
            // A row without a number follows the last one. Numbers count from 1 and row from 0,
            // hence + 2: at the start -1 + 2 = 1, and after row index 4 comes number 6.
            const qint64 n = r.isEmpty() ? row + 2 : r.toLongLong(&ok);
            if (!r.isEmpty() && (!ok || n < 1))
                throw Failure{SheetError::Corrupt, QStringLiteral("row number ") + r.toString()};
            if (n > limits.maxRows)
                throw Failure{SheetError::TooLarge, QStringLiteral("row %1").arg(n), SheetLimit::Rows, limits.maxRows};
            row = int(n - 1);
            col = -1;
            continue;
        }
        if (x.name() != u"c")
            continue;
        const auto a = x.attributes();
        const auto ref = a.value(QLatin1String("r"));
        // The default is the next column of the current row; a reference overrides both values.
        int r = row < 0 ? 0 : row;
        int c = col + 1;
        if (!ref.isEmpty() && !parseRef(ref, r, c))
            throw Failure{SheetError::Corrupt, QStringLiteral("cell ") + ref.toString()};
        // Tested again because a reference may name another row than its <row> element, and
        // setCell would make room for whatever row it is given.
        if (r + 1 > limits.maxRows)
            throw Failure{SheetError::TooLarge, QStringLiteral("row %1").arg(r + 1), SheetLimit::Rows, limits.maxRows};
        // Empty cells count as well, so the limit bounds the parsing work and not just the cells
        // kept.
        if (++cells > limits.maxCells)
            throw Failure{SheetError::TooLarge, QStringLiteral("cells"), SheetLimit::Cells, limits.maxCells};
        row = r;
        col = c;
        const QString type = a.value(QLatin1String("t")).toString();
        const int styleIndex = a.value(QLatin1String("s")).toInt();
        // A cell without an s attribute reads as 0 and takes the first style; an index outside the
        // table falls back to General.
        const CellStyle style = styleIndex >= 0 && size_t(styleIndex) < styles.size() ? styles[size_t(styleIndex)]
                                                                                      : CellStyle{QStringLiteral("General"), false};
        QString value;
        bool haveValue = false;
        bool inlineText = false;
        // Reads on to the closing tag of the cell. Other children, such as a formula's text, are
        // passed over, so a formula cell yields its stored result.
        while (!x.atEnd()) {
            x.readNext();
            if (x.isEndElement() && x.name() == u"c")
                break;
            if (!x.isStartElement())
                continue;
            if (x.name() == u"v") {
                value = x.readElementText(QXmlStreamReader::IncludeChildElements);
                haveValue = true;
            } else if (x.name() == u"is") {
                value = richText(x, sheetMember);
                haveValue = inlineText = true;
            }
        }
        checkXml(x, sheetMember);
        // A cell that has formatting but no value is not stored; it later reads as the shared
        // empty cell.
        if (!haveValue)
            continue;
        SheetCell cell;
        cell.numFmt = style.code;
        if (type == u"s") {
            bool ok = false;
            const int i = value.trimmed().toInt(&ok);
            if (!ok || i < 0 || i >= shared.size())
                throw Failure{SheetError::Corrupt, QStringLiteral("shared string ") + value};
            cell.kind = SheetCell::Kind::Text;
            cell.text = shared.at(i);
        } else if (type == u"inlineStr" || inlineText) {
            cell.kind = SheetCell::Kind::Text;
            // richText has already decoded the text of an <is> element, and a second pass would
            // turn an escaped literal "_x000A_" into a line break. Text from <v> is decoded in the
            // str branch below.
            cell.text = value;
        } else if (type == u"str") {
            cell.kind = SheetCell::Kind::Text;
            cell.text = sheet::decodeXlsxText(value);
        } else if (type == u"b") {
            cell.kind = SheetCell::Kind::Boolean;
            cell.text = value.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (type == u"e") {
            cell.kind = SheetCell::Kind::Error;
            cell.text = value.trimmed();
        } else if (type == u"d") {
            cell.kind = SheetCell::Kind::Date;
            const QString v = value.trimmed();
            // ISO text is cut to whole seconds with a space for the T: "2024-03-05T10:20:30.000Z"
            // becomes "2024-03-05 10:20:30". Ten characters or fewer stay as they are.
            cell.text = v.size() > 10 ? v.left(19).replace(QLatin1Char('T'), QLatin1Char(' ')) : v;
        } else {
            if (value.trimmed().isEmpty())
                continue;
            const QString plain = sheet::plainDecimal(value);
            if (plain.isEmpty())
                throw Failure{SheetError::Corrupt, QStringLiteral("number ") + value};
            if (style.date) {
                cell.kind = SheetCell::Kind::Date;
                cell.text = sheet::dateText(value.toDouble(), style.code, date1904);
            } else {
                cell.kind = SheetCell::Kind::Number;
                cell.text = plain;
            }
        }
        out.setCell(row, col, std::move(cell));
    }
    // Catches damage after the last complete cell, which the check within the loop does not see.
    checkXml(x, sheetMember);
}

// ---------------------------------------------------------------- .xls

void readXls(const QString &path, const SheetLimits &limits, Sheet &out)
{
    // FreeXL is given no limits of its own, so the size is tested before it opens the file.
    if (QFileInfo(path).size() > limits.maxFileBytes)
        throw Failure{SheetError::TooLarge, QStringLiteral("file size"), SheetLimit::FileBytes, limits.maxFileBytes};
    const void *handle = nullptr;
    const int rc = freexl_open(QFile::encodeName(path).constData(), &handle);
    // Takes the handle before rc is looked at, so a handle left by a failed open is closed as
    // well, as it is on each throw below.
    struct Closer {
        const void *h;
        ~Closer()
        {
            if (h)
                freexl_close(h);
        }
    } closer{handle};
    if (rc != FREEXL_OK)
        throw Failure{rc == FREEXL_BIFF_WORKBOOK_NOT_FOUND ? SheetError::NotWorkbook : SheetError::Corrupt,
                      QStringLiteral("freexl %1").arg(rc)};
    unsigned int info = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        throw Failure{SheetError::Encrypted, QStringLiteral("password")};
    unsigned int sheets = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets < 1)
        throw Failure{SheetError::NotWorkbook, QStringLiteral("no sheet")};
    const char *name = nullptr;
    if (freexl_get_worksheet_name(handle, 0, &name) == FREEXL_OK && name)
        out.name = QString::fromUtf8(name);
    // The dimensions and cell values below refer to the selected worksheet, so this has to come
    // before them.
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK)
        throw Failure{SheetError::Corrupt, QStringLiteral("sheet 0")};
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(handle, &rows, &cols) != FREEXL_OK)
        throw Failure{SheetError::Corrupt, QStringLiteral("dimensions")};
    if (qint64(rows) > limits.maxRows)
        throw Failure{SheetError::TooLarge, QStringLiteral("%1 x %2").arg(rows).arg(cols), SheetLimit::Rows, limits.maxRows};
    // The full rectangle counts here, empty cells included, whereas readXlsx counts the cells
    // written in the file. The product is taken in 64 bits so that it cannot wrap around.
    if (qint64(rows) * cols > limits.maxCells)
        throw Failure{SheetError::TooLarge, QStringLiteral("%1 x %2").arg(rows).arg(cols), SheetLimit::Cells, limits.maxCells};
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v{};
            if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK)
                throw Failure{SheetError::Corrupt, QStringLiteral("cell %1,%2").arg(r).arg(c)};
            SheetCell cell;
            cell.numFmt = QStringLiteral("General");
            // FreeXL gives dates and times as text already; the format says which.
            const char *dateFormat = v.type == FREEXL_CELL_DATE       ? "yyyy-mm-dd"
                                     : v.type == FREEXL_CELL_DATETIME ? "yyyy-mm-dd hh:mm:ss"
                                     : v.type == FREEXL_CELL_TIME     ? "hh:mm:ss"
                                                                      : nullptr;
            if (v.type == FREEXL_CELL_INT) {
                cell.kind = SheetCell::Kind::Number;
                cell.text = QString::number(v.value.int_value);
            } else if (v.type == FREEXL_CELL_DOUBLE) {
                cell.kind = SheetCell::Kind::Number;
                // Written with 17 digits to keep the exact double, then rounded to 15 by
                // plainDecimal, so both file kinds show the same number alike.
                cell.text = sheet::plainDecimal(QString::number(v.value.double_value, 'g', 17));
            } else if (v.type == FREEXL_CELL_TEXT || v.type == FREEXL_CELL_SST_TEXT || dateFormat) {
                cell.kind = dateFormat ? SheetCell::Kind::Date : SheetCell::Kind::Text;
                if (dateFormat)
                    cell.numFmt = QString::fromLatin1(dateFormat);
                cell.text = QString::fromUtf8(v.value.text_value ? v.value.text_value : "");
            } else {
                // Empty cells and other types are not stored, which leaves a gap in the sparse
                // row.
                continue;
            }
            out.setCell(int(r), int(c), std::move(cell));
        }
    }
}

} // namespace

SheetReadResult ReadFirstSheet(const QString &path, const SheetLimits &limits)
{
    SheetReadResult result;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        // Failing to open for other reasons, such as missing rights, is reported under this code
        // too; detail holds the actual cause.
        result.error = SheetError::NotFound;
        result.detail = f.errorString();
        return result;
    }
    const QByteArray magic = f.read(8);
    f.close();
    try {
        // The content decides, not the file's extension. A file shorter than a signature matches
        // neither and is reported as no workbook.
        if (magic.startsWith("PK\x03\x04"))
            readXlsx(path, limits, result.sheet);
        else if (magic == QByteArray::fromHex("D0CF11E0A1B11AE1"))
            readXls(path, limits, result.sheet);
        else
            throw Failure{SheetError::NotWorkbook, QStringLiteral("unknown format")};
    } catch (const Failure &e) {
        // The reader fills the sheet as it goes, so what it had read before the failure is dropped
        // and the caller gets no partial data.
        result.sheet = Sheet();
        result.error = e.error;
        result.detail = e.detail;
        result.limit = e.limit;
        result.limitValue = e.limitValue;
    } catch (const std::bad_alloc &) {
        result.sheet = Sheet();
        result.error = SheetError::TooLarge;
        result.detail = QStringLiteral("out of memory");
    }
    return result;
}

} // namespace velmora
