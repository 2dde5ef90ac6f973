/*
 * Builds small spreadsheet files whose exact content is known, along two separate paths. For
 * .xlsx, handMadeWorkbook passes literal XML parts to writeZip; the parts refer to each other by
 * relationship id, string index and style index, so a change in one has to be matched in the
 * others. For .xls, biffWorkbook joins little-endian records into a stream, compoundFile wraps
 * that stream in sectors, and writeFile can store the result. writeZip and writeFile check with Qt
 * Test macros, which return from the enclosing function on failure, so both must return void.
 */
#pragma once
// The workbooks the sheet reader's test reads: .xlsx members written through
// minizip, a .xls built as one BIFF8 stream in a compound file. Kept out of
// the test's own file, whose raw-string fixtures moc cannot read.
#include <QDate>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>
#include <QtEndian>

#include <cstring>
#include <tuple>
#include <zip.h>

namespace {

// A zip of the given members (name, content), written through minizip; a member
// with a password is encrypted.
void writeZip(const QString &path, const QList<std::pair<QString, QByteArray>> &members, const char *password = nullptr)
{
    zipFile z = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    QVERIFY(z);
    for (const auto &[name, data] : members) {
        // Negative window bits give raw deflate, the form a zip member holds. The CRC is computed
        // beforehand only with a password, because the encryption header that depends on it is
        // written ahead of the data.
        QCOMPARE(zipOpenNewFileInZip3_64(z, name.toUtf8().constData(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9,
                                         0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, password,
                                         password ? crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())) : 0,
                                         1),
                 ZIP_OK);
        QCOMPARE(zipWriteInFileInZip(z, data.constData(), unsigned(data.size())), ZIP_OK);
        zipCloseFileInZip(z);
    }
    // Closing writes the central directory, without which the archive cannot be read.
    zipClose(z, nullptr);
}

// Targets come in both forms: relative to xl/ for the sheet and styles, absolute from the package
// root for the strings. A reader has to resolve these rather than assume the usual part names.
const QByteArray kRels = R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/data.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="/xl/strings.xml"/>
<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>
</Relationships>)";

// The second sheet points at rId9, which kRels does not define, so only the first leads to a part.
// With date1904 the same serial means a day 1462 days later: 45292 is 2024-01-01 normally and
// 2028-01-02 here.
QByteArray workbookXml(bool date1904)
{
    return QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<workbookPr)") + (date1904 ? " date1904=\"1\"" : "") + R"(/><sheets><sheet name="房源" sheetId="1" r:id="rId1"/><sheet name="二" sheetId="2" r:id="rId9"/></sheets></workbook>)";
}

// Styles: 0 general, 1 a custom date, 2 built-in 14, 3 a time, 4 text, 5 a quoted "d" that is no date, 6 date and time.
const QByteArray kStyles = R"(<?xml version="1.0" encoding="UTF-8"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<numFmts count="4"><numFmt numFmtId="164" formatCode="yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;"/><numFmt numFmtId="165" formatCode="[h]:mm:ss"/>
<numFmt numFmtId="166" formatCode="0.00&quot; m2 d&quot;"/><numFmt numFmtId="167" formatCode="yyyy/mm/dd hh:mm"/></numFmts>
<cellXfs count="7"><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="14"/><xf numFmtId="165"/><xf numFmtId="49"/><xf numFmtId="166"/><xf numFmtId="167"/></cellXfs>
</styleSheet>)";

// kSheet refers to these by position, 0 to 3. Item 2 is split into two formatted runs to be
// joined, its phonetic reading left out; in item 3 _x0042_ is the escape for "B", giving "ABC".
const QByteArray kStrings = R"(<?xml version="1.0" encoding="UTF-8"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="4" uniqueCount="4">
<si><t>房号</t></si><si><t>面积</t></si>
<si><r><t>一</t></r><r><rPr><b/></rPr><t xml:space="preserve">号 楼</t></r><rPh><t>いち</t></rPh></si>
<si><t>A_x0042_C</t></si></sst>)";

// Rows without numbers, cells without references, a gap of rows and columns.
const QByteArray kSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="D1" t="inlineStr"><is><t>日期</t></is></c></row>
<row r="2"><c t="s"><v>2</v></c><c><v>1.25E+2</v></c><c t="str"><f>A2&amp;"x"</f><v>一号 楼x</v></c><c s="1"><v>45292</v></c></row>
<row><c r="B3" s="2"><v>1</v></c><c r="C3" s="3"><v>1.5</v></c><c r="D3" t="b"><v>1</v></c><c r="E3" t="e"><v>#DIV/0!</v></c></row>
<row r="7"><c r="A7" t="s"><v>3</v></c><c r="B7" s="5"><v>0.30000000000000004</v></c><c r="C7" s="4"><v>12</v></c><c r="D7" s="6"><v>45292.75</v></c><c r="F7"><f>1/0</f></c></row>
</sheetData></worksheet>)";

QString handMadeWorkbook(const QTemporaryDir &dir, bool date1904)
{
    // Separate names let both date systems share one directory.
    const QString path = dir.filePath(date1904 ? "hand1904.xlsx" : "hand.xlsx");
    writeZip(path, {{"[Content_Types].xml", "<Types/>"},
                    {"xl/workbook.xml", workbookXml(date1904)},
                    {"xl/_rels/workbook.xml.rels", kRels},
                    {"xl/worksheets/data.xml", kSheet},
                    {"xl/strings.xml", kStrings},
                    {"xl/styles.xml", kStyles}});
    return path;
}

// ---- a .xls: one BIFF8 workbook stream in a compound file

QByteArray record(quint16 type, const QByteArray &data)
{
    // Header of type and data length, 16 bits each: an empty 0x000A record is 0A 00 00 00. No
    // continuation records are written, so the data must fit in one BIFF8 record.
    QByteArray r(4, '\0');
    qToLittleEndian<quint16>(type, r.data());
    qToLittleEndian<quint16>(quint16(data.size()), r.data() + 2);
    return r + data;
}

// The explicit type fixes the field's width: le<quint16>(0x0600) yields 00 06.
template <typename T> QByteArray le(T v)
{
    QByteArray b(sizeof(T), '\0');
    qToLittleEndian<T>(v, b.data());
    return b;
}

QByteArray bof(quint16 kind) { return record(0x0809, le<quint16>(0x0600) + le<quint16>(kind) + le<quint16>(0x0DBB) + le<quint16>(0x07CC) + le<quint32>(0) + le<quint32>(6)); }

// Counts UTF-16 units, not characters; the flag byte 1 says two bytes per unit follow. "一" becomes
// 01 00 01 00 4E.
QByteArray unicode16(const QString &s)
{
    QByteArray b = le<quint16>(quint16(s.size())) + QByteArray(1, '\x01');
    for (QChar c : s)
        b += le<quint16>(c.unicode());
    return b;
}

// Cells of the sheet: text through the shared strings, numbers, and a date (XF 1, built-in format 14).
QByteArray biffWorkbook(const QStringList &strings, const QList<std::tuple<int, int, QVariant>> &cells, int rows, int cols)
{
    QByteArray globals = bof(0x0005) + record(0x0042, le<quint16>(0x04B0)) + record(0x0022, le<quint16>(0));
    QByteArray font = le<quint16>(200) + le<quint16>(0) + le<quint16>(0x7FFF) + le<quint16>(400) + le<quint16>(0)
                      + QByteArray(1, '\0') + QByteArray(1, '\0') + QByteArray(1, '\0') + QByteArray(1, '\0');
    font += QByteArray(1, '\x05') + QByteArray(1, '\0') + QByteArray("Arial");
    for (int i = 0; i < 5; ++i)
        globals += record(0x0031, font);
    auto xf = [](quint16 format, quint16 type) {
        return record(0x00E0, le<quint16>(0) + le<quint16>(format) + le<quint16>(type) + QByteArray(14, '\0'));
    };
    for (int i = 0; i < 15; ++i)
        globals += xf(0, 0xFFF5); // style XFs
    // After the 15 style XFs these take indexes 15 (general) and 16 (date), the numbers the cell
    // records below use.
    globals += xf(0, 0x0001) + xf(14, 0x0001);
    QByteArray sst = le<quint32>(quint32(strings.size())) + le<quint32>(quint32(strings.size()));
    for (const QString &s : strings)
        sst += unicode16(s);
    QByteArray sheetName = QByteArray(1, char(2)) + QByteArray(1, '\0') + QByteArray("S1");
    // The sheet's offset is known once the globals are laid out: the boundsheet record has a fixed size.
    const QByteArray tail = record(0x00FC, sst) + record(0x000A, {});
    // Record header, then offset and flags, then the name: 4 + 6 + 4 = 14 bytes. A change to the
    // boundsheet's fields must change this sum too, or sheetAt misses the sheet's BOF.
    const int boundSize = 4 + 6 + int(sheetName.size());
    const quint32 sheetAt = quint32(globals.size() + boundSize + tail.size());
    globals += record(0x0085, le<quint32>(sheetAt) + le<quint16>(0) + sheetName) + tail;

    // rows and cols are exclusive upper bounds, one past the last used index.
    QByteArray sheet = bof(0x0010) + record(0x0200, le<quint32>(0) + le<quint32>(quint32(rows)) + le<quint16>(0)
                                                       + le<quint16>(quint16(cols)) + le<quint16>(0));
    for (const auto &[r, c, v] : cells) {
        const QByteArray where = le<quint16>(quint16(r)) + le<quint16>(quint16(c));
        if (v.typeId() == QMetaType::QString)
            sheet += record(0x00FD, where + le<quint16>(15) + le<quint32>(quint32(strings.indexOf(v.toString()))));
        else if (v.typeId() == QMetaType::QDate)
            sheet += record(0x0203, where + le<quint16>(16) + le<double>(double(QDate(1899, 12, 30).daysTo(v.toDate()))));
        else
            sheet += record(0x0203, where + le<quint16>(15) + le<double>(v.toDouble()));
    }
    sheet += record(0x000A, {});
    return globals + sheet;
}

// Sector 0 is the FAT, sector 1 the directory, and the stream starts at sector 2. The single FAT
// sector has 128 entries, so the stream may take at most 126 sectors, 64512 bytes.
QByteArray compoundFile(QByteArray stream)
{
    // Regular streams are at least 4096 bytes long: below that they would live in the mini stream.
    const quint32 size = quint32(std::max<qsizetype>(stream.size(), 4096));
    stream.append(QByteArray(int(size - stream.size()), '\0'));
    // Rounds up to whole sectors: 5000 bytes take 10, padded to 5120, while the directory still
    // records 5000.
    const int sectors = int((stream.size() + 511) / 512);
    stream.append(QByteArray(sectors * 512 - int(stream.size()), '\0'));
    QByteArray header(512, '\0');
    std::memcpy(header.data(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    qToLittleEndian<quint16>(0x003E, header.data() + 24);
    qToLittleEndian<quint16>(0x0003, header.data() + 26);
    qToLittleEndian<quint16>(0xFFFE, header.data() + 28);
    // Sector sizes are powers of two: 2^9 = 512 bytes, and 2^6 = 64 for mini sectors.
    qToLittleEndian<quint16>(9, header.data() + 30);
    qToLittleEndian<quint16>(6, header.data() + 32);
    qToLittleEndian<quint32>(1, header.data() + 44);          // FAT sectors
    qToLittleEndian<quint32>(1, header.data() + 48);          // first directory sector
    qToLittleEndian<quint32>(4096, header.data() + 56);
    qToLittleEndian<quint32>(0xFFFFFFFE, header.data() + 60); // no mini FAT
    qToLittleEndian<quint32>(0xFFFFFFFE, header.data() + 68); // no DIFAT sectors
    // The header's own list of FAT sectors: the first slot names sector 0, the other 108 are
    // marked free.
    for (int i = 0; i < 109; ++i)
        qToLittleEndian<quint32>(i == 0 ? 0 : 0xFFFFFFFF, header.data() + 76 + 4 * i);
    // All ones marks a sector free; the entries set below are those in use.
    QByteArray fat(512, '\xFF');
    qToLittleEndian<quint32>(0xFFFFFFFD, fat.data());
    qToLittleEndian<quint32>(0xFFFFFFFE, fat.data() + 4);
    // Each sector's entry names the next one. With 8 sectors, 2 points to 3 and so on up to 9,
    // which ends the chain.
    for (int i = 0; i < sectors; ++i)
        qToLittleEndian<quint32>(i + 1 == sectors ? 0xFFFFFFFE : quint32(3 + i), fat.data() + 4 * (2 + i));
    QByteArray dir(512, '\0');
    auto entry = [&dir](int i, const QString &name, quint8 type, quint32 child, quint32 start, quint32 bytes) {
        char *e = dir.data() + 128 * i;
        for (int k = 0; k < name.size(); ++k)
            qToLittleEndian<quint16>(name[k].unicode(), e + 2 * k);
        // The name's length is in bytes and includes the terminating null: 18 for "Workbook".
        qToLittleEndian<quint16>(quint16(2 * (name.size() + 1)), e + 64);
        e[66] = char(type);
        e[67] = 1;
        qToLittleEndian<quint32>(0xFFFFFFFF, e + 68);
        qToLittleEndian<quint32>(0xFFFFFFFF, e + 72);
        qToLittleEndian<quint32>(child, e + 76);
        qToLittleEndian<quint32>(start, e + 116);
        qToLittleEndian<quint32>(bytes, e + 120);
    };
    // The root's child is entry 1; it has no start sector because there is no mini stream.
    entry(0, "Root Entry", 5, 1, 0xFFFFFFFE, 0);
    entry(1, "Workbook", 2, 0xFFFFFFFF, 2, size);
    // The two unused entries still need their sibling and child links set to none, as zero would
    // point at the root.
    for (int i = 2; i < 4; ++i)
        for (int off : {68, 72, 76})
            qToLittleEndian<quint32>(0xFFFFFFFF, dir.data() + 128 * i + off);
    // This order has to match the sector numbers written above.
    return header + fat + dir + stream;
}

// Replaces an existing file; the QFile destructor flushes and closes it on return.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace
