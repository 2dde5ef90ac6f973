/*
 * Unpacks four XML parts of an .xlsx archive and joins them into one Workbook. The workbook part
 * gives the sheet name, the shared strings and the styles are gathered into lookup lists, and the
 * worksheet pass resolves each cell's indexes against those lists, so they must be complete before
 * it starts. An archive or entry that cannot be opened yields empty bytes, which leaves that part
 * of the result empty instead of raising an error.
 */
#include "WorkbookReader.h"
#include "SheetReader.h"

#include <QFile>
#include <QList>
#include <QStringList>
#include <QXmlStreamReader>

#include <unzip.h>

namespace velmora::test {
namespace {

QByteArray zipEntry(const QString &path, const char *entry)
{
    unzFile zf = unzOpen64(QFile::encodeName(path).constData());
    if (!zf)
        return {};
    QByteArray out;
    if (unzLocateFile(zf, entry, 0) == UNZ_OK && unzOpenCurrentFile(zf) == UNZ_OK) {
        char buf[8192];
        int n = 0;
        // unzReadCurrentFile() returns the bytes read, 0 at the end and a negative code on an
        // error, so a damaged entry returns what was unpacked up to that point.
        while ((n = unzReadCurrentFile(zf, buf, sizeof buf)) > 0)
            out.append(buf, n);
        unzCloseCurrentFile(zf);
    }
    unzClose(zf);
    return out;
}

} // namespace

QString decodeXlsxText(const QString &stored) { return sheet::decodeXlsxText(stored); }

Workbook Workbook::read(const QString &path)
{
    Workbook wb;
    QXmlStreamReader book(zipEntry(path, "xl/workbook.xml"));
    while (book.readNextStartElement() || !book.atEnd())
        if (book.isStartElement() && book.name() == u"sheet")
            wb.sheetName = book.attributes().value("name").toString();

    QStringList shared;
    QXmlStreamReader ss(zipEntry(path, "xl/sharedStrings.xml"));
    QString current;
    // One si may hold several t runs, which are joined. The string is appended at the closing si,
    // so its place in the list equals the index the cells store.
    while (!ss.atEnd()) {
        ss.readNext();
        if (ss.isStartElement() && ss.name() == u"si")
            current.clear();
        else if (ss.isStartElement() && ss.name() == u"t")
            current += decodeXlsxText(ss.readElementText());
        else if (ss.isEndElement() && ss.name() == u"si")
            shared << current;
    }

    QMap<int, QString> customFormats;
    QList<int> xfFormats;
    QXmlStreamReader st(zipEntry(path, "xl/styles.xml"));
    // xf elements also occur outside cellXfs, but a cell's s attribute counts only those inside
    // it; without this flag the indexes would shift.
    bool inCellXfs = false;
    while (!st.atEnd()) {
        st.readNext();
        if (st.isStartElement() && st.name() == u"numFmt")
            customFormats[st.attributes().value("numFmtId").toInt()] = st.attributes().value("formatCode").toString();
        if (st.name() == u"cellXfs")
            inCellXfs = st.isStartElement();
        if (inCellXfs && st.isStartElement() && st.name() == u"xf")
            xfFormats << st.attributes().value("numFmtId").toInt();
    }

    QXmlStreamReader sh(zipEntry(path, "xl/worksheets/sheet1.xml"));
    QString ref;
    WorkbookCell cell;
    while (!sh.atEnd()) {
        sh.readNext();
        if (sh.isStartElement() && sh.name() == u"c") {
            ref = sh.attributes().value("r").toString();
            cell = WorkbookCell();
            cell.isText = sh.attributes().value("t") == u"s";
            // A cell without an s attribute gives index 0, the first xf; an index past the list
            // gives format 0.
            const int fmt = xfFormats.value(sh.attributes().value("s").toInt());
            cell.textFormat = fmt == 49 || customFormats.value(fmt) == u"@";
            cell.numFmt = cell.textFormat ? QString() : customFormats.value(fmt);
        } else if (sh.isStartElement() && sh.name() == u"f") {
            cell.formula = true;
        } else if (sh.isStartElement() && sh.name() == u"v") {
            const QString v = sh.readElementText();
            cell.value = cell.isText ? shared.value(v.toInt()) : v;
        } else if (sh.isEndElement() && sh.name() == u"c") {
            // Stored at the closing c, once the formula and the value inside it have been seen.
            wb.cells[ref] = cell;
        }
    }
    return wb;
}

} // namespace velmora::test
