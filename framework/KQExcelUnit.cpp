#include "KQExcelUnit.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "MoneyText.h"
#include "XlsxWriter.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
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
    // A value of a number column: a number, shown as the window shows it (`shown`, with
    // its grouping and its places), so that the sheet sums it.
    void putNumber(int row, int col, const Decimal &v, const QString &shown)
    {
        m_out.writeNumber(row - 1, col - 1, v.toDouble(), TKQExcel::numberFormatOf(shown));
    }
    // A footer's total as the grid shows it ("1,280,000.50"): a number with that look.
    void putTotal(int row, int col, const QString &value)
    {
        if (TKQExcel::groupedNumber(value))
            m_out.writeNumber(row - 1, col - 1, StrToMoney(value).toDouble(), TKQExcel::numberFormatOf(value));
        else
            put(row, col, value);
    }

private:
    XlsxWriter &m_out;
};

// Whether the desktop names a program for .xlsx files (where it cannot tell, it is assumed).
bool xlsxHandlerExists()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    QProcess query;
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"),
                 QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")});
    if (!query.waitForFinished(3000)) {
        query.kill();
        query.waitForFinished(1000);
        return false;
    }
    return query.exitCode() == 0 && !query.readAllStandardOutput().trimmed().isEmpty();
#else
    return true;
#endif
}

bool openWithDesktop(const QString &path)
{
    return xlsxHandlerExists() && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// A new file in the user's documents folder (made when missing), named after the
// report and the time; empty when the folder cannot be made.
QString uniqueWorkbookPath(const QString &name)
{
    const QString dir = TKQExcel::exportFolder();
    if (dir.isEmpty() || !QDir().mkpath(dir))
        return {};
    const QString stem = name + QLatin1Char('_') + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    QString path = QDir(dir).filePath(stem + QStringLiteral(".xlsx"));
    for (int i = 2; QFile::exists(path); ++i)
        path = QDir(dir).filePath(stem + QStringLiteral("_%1.xlsx").arg(i));
    return path;
}

} // namespace

TKQExcel::TKQExcel(QObject *owner) : QObject(owner) {}

void TKQExcel::setOpener(Opener o) { opener() = std::move(o); }

QString TKQExcel::exportFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString TKQExcel::numberFormatOf(const QString &shown)
{
    const int dot = shown.indexOf(QLatin1Char('.'));
    int places = 0;
    if (dot >= 0)
        while (dot + 1 + places < shown.size() && shown[dot + 1 + places].isDigit())
            ++places;
    const bool grouped = shown.contains(QLatin1Char(','));
    if (!grouped && places == 0)
        return {};
    return (grouped ? QStringLiteral("#,##0") : QStringLiteral("0")) +
           (places > 0 ? QStringLiteral(".") + QString(places, QLatin1Char('0')) : QString());
}

bool TKQExcel::groupedNumber(const QString &value)
{
    static const QRegularExpression grouped(QStringLiteral("^-?[1-9][0-9]{0,2}(,[0-9]{3})+(\\.[0-9]+)?$"));
    return grouped.match(value).hasMatch();
}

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
    if (path.isEmpty() || !book.isOpen()) {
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
    QList<bool> numeric;
    const QList<RowSource::Column> sourceColumns = DataSet->columns();
    for (const TExcelFieldName &c : columns) {
        const int index = c.FieldName.isEmpty() ? -1 : DataSet->columnIndex(c.FieldName);
        fields.append(index);
        const RowSource::Kind kind = index >= 0 ? sourceColumns[index].kind : RowSource::Kind::Text;
        numeric.append(kind == RowSource::Kind::Decimal || kind == RowSource::Kind::Integer);
    }
    const int rows = DataSet->rowCount();
    for (int i = 0; i < rows; ++i) {
        const int row = r + 1 + i;
        if (ID)
            out.putNumber(row, 1, i + 1);
        for (int k = 1; k <= fields.size(); ++k) {
            const int f = fields[k - 1];
            if (f < 0)
                continue;
            if (numeric[k - 1]) {
                const QVariant v = DataSet->value(i, f);
                if (!v.isNull() && v.isValid())
                    out.putNumber(row, k + shift, DataSet->decimal(i, f), DataSet->text(i, f).trimmed());
                continue;
            }
            out.put(row, k + shift, DataSet->text(i, f).trimmed());
        }
    }

    // Footer line k sits in column k + 1, with or without the running number.
    const int fr = r + rows + 1;
    for (int k = 1; k <= footers.size(); ++k) {
        const TExcelFieldName &f = footers[k - 1];
        if (f.FieldName.isEmpty())
            continue;
        if (!f.Caption.isEmpty()) {
            out.put(fr, k + 1, f.Caption);
            out.putTotal(fr + 1, k + 1, f.FieldName);
        } else {
            out.putTotal(fr, k + 1, f.FieldName);
        }
    }

    if (!book.close()) {
        ShowPromptMsg(QStringLiteral("Excel打开过程发生错误"));
        return;
    }
    m_lastFile = path;
    // Opened with the desktop's program for spreadsheets; without one the user is told where it is.
    const bool opened = opener() ? opener()(path) : openWithDesktop(path);
    if (!opened)
        ShowPromptMsg(QStringLiteral("数据已导出到Excel文件：") + QDir::toNativeSeparators(path));
}

} // namespace velmora
