#include "KQExcelUnit.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "XlsxWriter.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

namespace velmora {
namespace {

TKQExcel::Opener &opener()
{
    static TKQExcel::Opener o;
    return o;
}

// Text is counted as the schema counts it: a non-ASCII character takes two bytes.
int byteLength(const QString &s)
{
    int n = 0;
    for (QChar c : s)
        n += c.unicode() < 0x80 ? 1 : 2;
    return n;
}

// The cells of the export, addressed from 1: text stays text, never a formula; a
// number only where the rules make one, shown with the digits it was written with.
class SheetWriter {
public:
    explicit SheetWriter(XlsxWriter &out) : m_out(out) {}

    void put(int row, int col, const QString &value)
    {
        if (value.isEmpty())
            return;
        if (TKQExcel::writtenAsNumber(value)) {
            const int dot = value.indexOf(QLatin1Char('.'));
            m_out.writeNumber(row - 1, col - 1, value.toDouble(), dot < 0 ? -1 : int(value.size()) - dot - 1);
            return;
        }
        m_out.writeText(row - 1, col - 1, value, TKQExcel::textFormatted(value));
    }
    void putNumber(int row, int col, double v) { m_out.writeNumber(row - 1, col - 1, v); }

private:
    XlsxWriter &m_out;
};

QString uniqueWorkbookPath(const QString &name)
{
    const QString dir = G().TempDir.isEmpty() ? QDir::tempPath() : G().TempDir;
    const QString stem = name + QLatin1Char('_') + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    QString path = QDir(dir).filePath(stem + QStringLiteral(".xlsx"));
    for (int i = 2; QFile::exists(path); ++i)
        path = QDir(dir).filePath(stem + QStringLiteral("_%1.xlsx").arg(i));
    return path;
}

} // namespace

TKQExcel::TKQExcel(QObject *owner) : QObject(owner) {}

void TKQExcel::setOpener(Opener o) { opener() = std::move(o); }

bool TKQExcel::textFormatted(const QString &value)
{
    const int n = byteLength(value);
    return n > 10 || ((n == 9 || n == 10) && !value.contains(QLatin1Char('.')));
}

bool TKQExcel::writtenAsNumber(const QString &value)
{
    // No leading zeros, signs other than "-", separators or exponents: such text is kept as typed.
    static const QRegularExpression plain(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?$"));
    return !textFormatted(value) && plain.match(value).hasMatch();
}

void TKQExcel::Export(const TExcelFieldArray &columns, const TExcelFieldArray &titles, const TExcelFieldArray &footers)
{
    if (!DataSet || !DataSet->isActive()) {
        ShowPromptMsg(QStringLiteral("没有数据源"));
        return;
    }
    if (ReportName.trimmed().isEmpty()) {
        ShowPromptMsg(QStringLiteral("没有报表名称"));
        return;
    }
    if (DataSet->rowCount() == 0) {
        ShowPromptMsg(QStringLiteral("没有数据"));
        return;
    }

    const QString name = XlsxWriter::validSheetName(ReportName);
    const QString path = uniqueWorkbookPath(name);
    XlsxWriter book(path, name);
    if (!book.isOpen()) {
        book.close();
        ShowPromptMsg(QStringLiteral("Excel打开过程发生错误"));
        return;
    }
    SheetWriter out(book);

    // Title lines: the last one with a Name decides the heading row.
    int r = 1;
    for (int k = 1; k <= titles.size(); ++k) {
        const TExcelFieldName &t = titles[k - 1];
        if (t.FieldName.isEmpty())
            continue;
        if (!t.Caption.isEmpty()) {
            out.put(1, k, t.Caption);
            out.put(2, k, t.FieldName);
            r = 3;
        } else {
            out.put(1, k, t.FieldName);
            r = 2;
        }
    }
    const int shift = ID ? 1 : 0;
    if (ID)
        out.put(r, 1, QStringLiteral("序号"));
    for (int k = 1; k <= columns.size(); ++k)
        out.put(r, k + shift, columns[k - 1].Caption);

    QList<int> fields;
    for (const TExcelFieldName &c : columns)
        fields.append(c.FieldName.isEmpty() ? -1 : DataSet->columnIndex(c.FieldName));
    const int rows = DataSet->rowCount();
    for (int i = 0; i < rows; ++i) {
        const int row = r + 1 + i;
        if (ID)
            out.putNumber(row, 1, i + 1);
        for (int k = 1; k <= fields.size(); ++k)
            if (fields[k - 1] >= 0)
                out.put(row, k + shift, DataSet->text(i, fields[k - 1]).trimmed());
    }

    // Footer line k sits in column k + 1, with or without the running number.
    const int fr = r + rows + 1;
    for (int k = 1; k <= footers.size(); ++k) {
        const TExcelFieldName &f = footers[k - 1];
        if (f.FieldName.isEmpty())
            continue;
        if (!f.Caption.isEmpty()) {
            out.put(fr, k + 1, f.Caption);
            out.put(fr + 1, k + 1, f.FieldName);
        } else {
            out.put(fr, k + 1, f.FieldName);
        }
    }

    if (!book.close()) {
        ShowPromptMsg(QStringLiteral("Excel打开过程发生错误"));
        return;
    }
    m_lastFile = path;
    const bool opened = opener() ? opener()(path) : QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    if (!opened)
        ShowPromptMsg(QStringLiteral("必须安装Microsoft Excel才能将数据导出到Excel中 "));
}

} // namespace velmora
