#include "KQExcelUnit.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QUrl>

#include <xlsxwriter.h>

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

// One workbook being written; every cell goes through put().
class SheetWriter {
public:
    SheetWriter(lxw_workbook *wb, lxw_worksheet *ws) : m_wb(wb), m_ws(ws)
    {
        m_text = workbook_add_format(wb);
        format_set_num_format(m_text, "@");
    }
    bool ok() const { return m_ok; }

    // Cells are addressed from 1. Text stays text, never a formula; a number only where the rules make one.
    void put(int row, int col, const QString &value)
    {
        if (value.isEmpty())
            return;
        if (TKQExcel::writtenAsNumber(value)) {
            check(worksheet_write_number(m_ws, lxw_row_t(row - 1), lxw_col_t(col - 1), value.toDouble(),
                                         decimalsFormat(value)));
            return;
        }
        const QByteArray utf8 = value.toUtf8();
        check(worksheet_write_string(m_ws, lxw_row_t(row - 1), lxw_col_t(col - 1), utf8.constData(),
                                     TKQExcel::textFormatted(value) ? m_text : nullptr));
    }
    void putNumber(int row, int col, double v)
    {
        check(worksheet_write_number(m_ws, lxw_row_t(row - 1), lxw_col_t(col - 1), v, nullptr));
    }

private:
    void check(lxw_error e)
    {
        if (e != LXW_NO_ERROR)
            m_ok = false;
    }
    // A decimal keeps the digits it was written with ("12.50" shows as 12.50).
    lxw_format *decimalsFormat(const QString &value)
    {
        const int dot = value.indexOf(QLatin1Char('.'));
        if (dot < 0)
            return nullptr;
        const int places = int(value.size()) - dot - 1;
        lxw_format *&f = m_decimals[places];
        if (!f) {
            f = workbook_add_format(m_wb);
            const QByteArray pattern = "0." + QByteArray(places, '0');
            format_set_num_format(f, pattern.constData());
        }
        return f;
    }

    lxw_workbook *m_wb;
    lxw_worksheet *m_ws;
    lxw_format *m_text = nullptr;
    QHash<int, lxw_format *> m_decimals;
    bool m_ok = true;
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

QString TKQExcel::sheetName(const QString &reportName)
{
    QString s = reportName.trimmed();
    static const QRegularExpression bad(QStringLiteral("[\\[\\]:*?/\\\\\\x00-\\x1f]"));
    s.replace(bad, QStringLiteral("_"));
    if (s.startsWith(QLatin1Char('\'')))
        s[0] = QLatin1Char('_');
    s = s.left(31);
    if (s.endsWith(QLatin1Char('\'')))
        s[s.size() - 1] = QLatin1Char('_');
    return s;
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

    const QString name = sheetName(ReportName);
    const QString path = uniqueWorkbookPath(name);
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *ws = wb ? workbook_add_worksheet(wb, name.toUtf8().constData()) : nullptr;
    if (!ws) {
        if (wb)
            workbook_close(wb);
        QFile::remove(path);
        ShowPromptMsg(QStringLiteral("Excel打开过程发生错误"));
        return;
    }
    SheetWriter out(wb, ws);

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

    const bool written = out.ok();
    if (workbook_close(wb) != LXW_NO_ERROR || !written) {
        QFile::remove(path);
        ShowPromptMsg(QStringLiteral("Excel打开过程发生错误"));
        return;
    }
    m_lastFile = path;
    const bool opened = opener() ? opener()(path) : QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    if (!opened)
        ShowPromptMsg(QStringLiteral("必须安装Microsoft Excel才能将数据导出到Excel中 "));
}

} // namespace velmora
