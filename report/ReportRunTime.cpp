/*
 * Turns a report template and its bound datasets into finished pages, each kept as a byte stream
 * in PageStreams. Loading a template lays it out and turns bracketed captions into references,
 * while SetData lines bind dataset aliases and variables. PrepareReport fills header, detail rows
 * and footers and cuts pages by height; page numbers and totals stay placeholder text until
 * SavePage writes the page. It is run with build off to count the pages, then with build on and
 * that count as the total. PageLines, the sums, Serial and CellPairs are shared state that a run
 * resets at its start.
 */
#include "ReportRunTime.h"

#include "Dataset.h"
#include "Field.h"
#include "JpegImage.h"
#include "KQFun.h"
#include "MoneyText.h"
#include "Prompt.h"
#include "REPMESS.h"
#include "ReportFormat.h"
#include "ReportStream.h"

#include <QApplication>
#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QLocale>
#include <QTime>
#include <cmath>

namespace velmora {

namespace {

const QString kBackquote = QStringLiteral("`");
const QString kSerialName = QStringLiteral("`序号");
const QString kCapitals = QStringLiteral("大写金额");
const QString kTotalsError = QStringLiteral("统计时发生错误，请检查模板设置是否正确");
const QString kNoData = QStringLiteral("没有数据记录");

// Ends a preparation whose totals could not be kept (the message is shown).
struct TotalsAbort {};

// Raises only a to z, by subtracting 32 (97 becomes 65). Chinese text passes unchanged and the
// length stays the same, so positions in the result also hold for the original.
QString upperAscii(const QString &s)
{
    QString out = s;
    for (QChar &c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return out;
}

// Copies the page-level values one by one, without the lines. SavePage writes PageLines and not
// the template, so a value left out here does not reach the output pages.
void copyPageValues(const ReportTemplate &from, ReportTemplate &to)
{
    to.PageWidth = from.PageWidth;
    to.PageHeight = from.PageHeight;
    to.LeftMarginPx = from.LeftMarginPx;
    to.RightMarginPx = from.RightMarginPx;
    to.TopMarginPx = from.TopMarginPx;
    to.BottomMarginPx = from.BottomMarginPx;
    to.LeftMarginMm = from.LeftMarginMm;
    to.RightMarginMm = from.RightMarginMm;
    to.TopMarginMm = from.TopMarginMm;
    to.BottomMarginMm = from.BottomMarginMm;
    to.HeaderByte = from.HeaderByte;
    to.HeaderValueA = from.HeaderValueA;
    to.HeaderValueB = from.HeaderValueB;
    to.PaperSize = from.PaperSize;
    to.PaperOrientation = from.PaperOrientation;
    to.PaperLength = from.PaperLength;
    to.PaperWidth = from.PaperWidth;
}

} // namespace

TReportRunTime::TReportRunTime(QObject *owner) : QObject(owner), m_owner(owner)
{
    setObjectName(QStringLiteral("ReportRunTime"));
}

TReportRunTime::~TReportRunTime()
{
    delete m_progress;
}

TREPmessform *TReportRunTime::progressBox() const
{
    // Created at the first request, so no box is built while an observer is set. An owner that is
    // no widget casts to null, and the box then has no parent.
    if (!m_progress)
        m_progress = new TREPmessform(qobject_cast<QWidget *>(m_owner));
    return m_progress;
}

ReportRunObserver &TReportRunTime::observer() const
{
    return m_observer ? *m_observer : *progressBox();
}

// ---- binding ----

void TReportRunTime::setReportFile(const QString &fileName)
{
    m_reportFile = fileName;
    // An empty name is stored without loading, so the template read before stays in place.
    if (!fileName.isEmpty())
        LoadReportFile();
}

void TReportRunTime::setSetData(const QStringList &lines)
{
    m_setData = lines;
    for (const QString &line : lines)
        RunSetDataLine(false, true, line);
}

// Runs one line of the form command(first,second), cut at the first '(', ',' and ')'. In
// SetDataSet(a,Form1.Table1) these stand at 10, 12 and 25, which gives the alias a and the path
// Form1.Table1. With bind false, a SetDataSet line only enables the dataset's controls again and
// SETVARVALUE does nothing.
void TReportRunTime::RunSetDataLine(bool reopen, bool bind, const QString &line)
{
    try {
        const qsizetype open = line.indexOf(QLatin1Char('('));
        if (open < 0)
            return;
        const QString command = line.left(open);
        const qsizetype comma = line.indexOf(QLatin1Char(','));
        const qsizetype close = line.indexOf(QLatin1Char(')'));
        const QString first = comma > open ? line.mid(open + 1, comma - open - 1) : QString();
        const QString second = comma >= 0 && close > comma ? line.mid(comma + 1, close - comma - 1) : QString();
        if (command.compare(QLatin1String("SetDataSet"), Qt::CaseInsensitive) == 0) {
            if (bind) {
                if (reopen)
                    if (auto *ds = qobject_cast<Dataset *>(FindDataSetByPath(m_owner, second)))
                        ds->disableControls();
                auto *ds = qobject_cast<Dataset *>(FindDataSetByPath(m_owner, second));
                if (!ds)
                    return;
                if (!ds->active())
                    ds->open();
                AddDataSetItem(first, ds);
            } else if (auto *ds = qobject_cast<Dataset *>(FindDataSetByPath(m_owner, second))) {
                ds->enableControls();
            }
        } else if (command.compare(QLatin1String("SETVARVALUE"), Qt::CaseInsensitive) == 0 && bind) {
            SetVarValue(first, second);
        }
    } catch (...) {
        // A line that fails has no further effect; its references fall back.
    }
}

// findChildren descends through the whole subtree. It is gone over twice so that a dataset wins
// over another object of the same name.
static QObject *childNamed(QObject *parent, const QString &name)
{
    if (!parent)
        return nullptr;
    const QList<QObject *> children = parent->findChildren<QObject *>();
    for (QObject *c : children)
        if (qobject_cast<Dataset *>(c) && c->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    for (QObject *c : children)
        if (c->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

// Without a dot the path is a name below the owner. With one, each top-level window of that name
// is tried until one holds the component; after them come the owner and its parents, where the
// first object of that name decides, even if it holds no match.
QObject *TReportRunTime::FindDataSetByPath(QObject *owner, const QString &path) const
{
    const qsizetype dot = path.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return childNamed(owner, path);
    const QString formName = path.left(dot);
    const QString component = path.mid(dot + 1, 255);
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName().compare(formName, Qt::CaseInsensitive) == 0)
            if (QObject *found = childNamed(w, component))
                return found;
    // A form that is no window of its own (a data module) may sit on the owner.
    if (owner)
        for (QObject *o = owner; o; o = o->parent())
            if (o->objectName().compare(formName, Qt::CaseInsensitive) == 0)
                return childNamed(o, component);
    return nullptr;
}

void TReportRunTime::AddDataSetItem(const QString &alias, Dataset *dataSet)
{
    DataSets.append(TDatasetItem{dataSet, upperAscii(alias)});
}

Dataset *TReportRunTime::FindDataSetByAlias(const QString &alias) const
{
    // Searched from the end, because AddDataSetItem appends without looking for duplicates: the
    // latest binding of an alias wins. The comparison is exact, so the alias must already be in
    // upper case.
    for (qsizetype i = DataSets.size() - 1; i >= 0; --i)
        if (DataSets.at(i).Alias == alias)
            return DataSets.at(i).DataSet;
    return nullptr;
}

static bool isFieldRef(const QString &ref)
{
    return ref.startsWith(QLatin1Char('@')) || ref.startsWith(QLatin1Char('#'));
}

// Drops blanks and stops at the first dot, so "# ord.Name" gives ORD. Text that is no reference
// gives an empty alias.
QString TReportRunTime::AliasOfRef(const QString &ref)
{
    if (!isFieldRef(ref))
        return QString();
    QString alias;
    for (qsizetype i = 1; i < ref.size() && ref.at(i) != QLatin1Char('.'); ++i)
        if (ref.at(i) != QLatin1Char(' ') && ref.at(i) != QLatin1Char('\t'))
            alias += ref.at(i);
    return upperAscii(alias);
}

// Takes what follows the first dot, without blanks or further dots: "@M.Unit Price" gives
// UnitPrice. Unlike the alias, the name keeps its case.
QString TReportRunTime::FieldNameOfRef(const QString &ref)
{
    const qsizetype dot = ref.indexOf(QLatin1Char('.'));
    if (!isFieldRef(ref) || dot < 0)
        return QString();
    QString name;
    for (qsizetype i = dot + 1; i < ref.size(); ++i) {
        const QChar c = ref.at(i);
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('.'))
            name += c;
    }
    return name;
}

Dataset *TReportRunTime::DataSetOfRef(const QString &ref) const
{
    return FindDataSetByAlias(AliasOfRef(ref));
}

Field *TReportRunTime::FindFieldByRef(const QString &ref) const
{
    Dataset *ds = DataSetOfRef(ref);
    // An alias that was not bound falls back to the default dataset.
    if (!ds)
        ds = DefaultDataSet;
    if (!ds)
        return nullptr;
    return ds->fieldByName(FieldNameOfRef(ref)); // a name the dataset lacks raises
}

void TReportRunTime::SetVarValue(const QString &name, const QString &value)
{
    if (name.isEmpty())
        return;
    // Keys are upper case and have no backquote, while cells write one in front of the name.
    const QString key = upperAscii(name);
    bool found = false;
    for (TVarTableItem &v : Variables)
        if (v.VarName == key) {
            v.VarValue = value;
            found = true;
        }
    if (!found)
        Variables.append(TVarTableItem{key, value});
}

QString TReportRunTime::GetVarValue(const QString &name) const
{
    // The serial number gets no value here because detailRow writes it from Serial.
    if (name.isEmpty() || !name.startsWith(kBackquote) || name == kSerialName)
        return QString();
    const QString upper = upperAscii(name);
    const QDateTime now = QDateTime::currentDateTime();
    const QString date = now.date().toString(QStringLiteral("yyyy-MM-dd"));
    // The long time of a Chinese workstation: hours, minutes and seconds of the
    // local clock, without a time zone (Qt's own long format names the zone).
    const QString time = now.time().toString(QStringLiteral("HH:mm:ss"));
    QString result;
    if (upper == QLatin1String("`DATE"))
        result = date;
    else if (upper == QLatin1String("`TIME"))
        result = time;
    else if (upper == QLatin1String("`DATETIME"))
        result = now.time() == QTime(0, 0) ? date : date + QLatin1Char(' ') + time;
    // Without its backquote, `Title is looked up as TITLE. The table comes after the clock values,
    // so a variable named DATE, TIME or DATETIME replaces the built-in one. An unknown name gives
    // an empty text.
    const QString key = upper.mid(1);
    for (const TVarTableItem &v : Variables)
        if (v.VarName == key)
            return v.VarValue;
    return result;
}

void TReportRunTime::freeDataSets()
{
    DataSets.clear();
}

void TReportRunTime::bindAll()
{
    // Uses the lines kept by setSetData, so bindings dropped by freeDataSets can be made again
    // without passing the lines anew.
    for (const QString &line : std::as_const(m_setData))
        RunSetDataLine(false, true, line);
}

// ---- the template language ----

QString TReportRunTime::ConvertFieldCaptions(const QString &text) const
{
    struct Pair {
        QChar open, close;
    };
    const Pair pairs[3] = {{QLatin1Char('{'), QLatin1Char('}')}, {QLatin1Char('['), QLatin1Char(']')},
                           {QLatin1Char('<'), QLatin1Char('>')}};
    // The kinds are tried in this order and the first complete pair decides. Curly brackets look
    // among captions marked for the master, square ones among those for the detail, and <Title>
    // becomes the variable `Title without a lookup.
    for (int k = 0; k < 3; ++k) {
        const qsizetype open = text.indexOf(pairs[k].open);
        const qsizetype close = text.indexOf(pairs[k].close);
        if (open < 0 || close <= open)
            continue;
        // From right after the opening bracket, as long as the closing one's place
        // less two: exactly the caption when the text begins with the bracket.
        const QString caption = text.mid(open + 1, qMax<qsizetype>(0, close - 1)).trimmed();
        // For {Name} the brackets stand at 0 and 5, so four characters from place 1 were taken. An
        // empty caption leaves the text as it was.
        if (caption.isEmpty())
            return text;
        if (k == 2)
            return kBackquote + caption;
        for (const TPrintFields &f : CaptionTable)
            if (f.Caption == caption && (k == 0 ? f.MasterList : f.DetailList))
                return (k == 0 ? QStringLiteral("@") : QStringLiteral("#")) + f.DataSet + QLatin1Char('.') + f.FieldName;
        return text;
    }
    return text;
}

// Returns the cell's text, but a picture goes straight into outputCell and the text stays empty.
// The display format counts only for numbers, and a null number with a format gives an empty text
// before any conversion.
QString TReportRunTime::renderField(const Field *field, const QString &displayFormat, TReportCell *outputCell) const
{
    const ValueRef ref = field->ref();
    if (field->isNumeric()) {
        if (displayFormat.isEmpty())
            return field->displayTextOf(ref);
        if (ref.isNull())
            return QString();
        const Decimal value = ref.toDecimal();
        if (displayFormat == kCapitals)
            return MoneyToChineseCapital(value.toString());
        return ReportFormatNumber(value, displayFormat);
    }
    if (field->dataType() == FieldType::Blob) {
        if (!ref.isNull()) {
            try {
                outputCell->SetPicture(DecodePicture(ref.toBytes()));
            } catch (const PictureError &) {
                // A picture that does not decode prints nothing.
            }
        }
        return QString();
    }
    return ref.toString();
}

// Copies the look of the template cell, then works out the text from its first character: '@'
// reads a field through its alias, '#' reads the dataset passed in whatever alias it names, a
// backquote reads a variable, and the rest is literal. A blank cell keeps its look without text,
// which padLastPage relies on.
void TReportRunTime::FillCell(bool blank, TReportCell *out, Dataset *dataSet, TReportCell *tpl)
{
    out->TextInset = tpl->TextInset;
    out->CellIndex = tpl->CellIndex;
    out->CellLeft = tpl->CellLeft;
    out->CellWidth = tpl->CellWidth;
    out->HeightNeeded = tpl->HeightNeeded;
    out->LeftLine = tpl->LeftLine;
    out->LeftLineWidth = tpl->LeftLineWidth;
    out->TopLine = tpl->TopLine;
    out->TopLineWidth = tpl->TopLineWidth;
    out->RightLine = tpl->RightLine;
    out->RightLineWidth = tpl->RightLineWidth;
    out->BottomLine = tpl->BottomLine;
    out->BottomLineWidth = tpl->BottomLineWidth;
    out->Diagonal = tpl->Diagonal;
    out->TextColor = tpl->TextColor;
    out->BackColor = tpl->BackColor;
    out->HorzAlign = tpl->HorzAlign;
    out->VertAlign = tpl->VertAlign;
    out->DisplayFormat = tpl->DisplayFormat;
    out->Picture = tpl->Picture;
    out->PictureBmp = tpl->PictureBmp;
    out->HasPicture = tpl->HasPicture;
    out->CellRect = TRect();
    out->TextRect = TRect();

    const QString &text = tpl->CellText;
    QString value;
    if (blank) {
        // empty
    } else if (text.startsWith(QLatin1Char('@'))) {
        if (const Field *f = FindFieldByRef(text))
            value = renderField(f, tpl->DisplayFormat, out);
    } else if (text.startsWith(QLatin1Char('#'))) {
        if (dataSet)
            value = renderField(dataSet->fieldByName(FieldNameOfRef(text)), tpl->DisplayFormat, out);
    } else {
        // Page numbers and totals are not known until the page is full. Their placeholders pass
        // through as text for pageText to replace; GetVarValue would take them for variables.
        const QString upper = upperAscii(text);
        if (upper.startsWith(QLatin1String("`PAGENUM")) || upper.startsWith(QLatin1String("`SUM("))
            || upper.startsWith(QLatin1String("`SUMPAGE(")))
            value = text;
        else if (text.startsWith(kBackquote))
            value = GetVarValue(text);
        else
            value = text;
    }
    out->LogFont = tpl->LogFont;
    out->CellText.clear();
    out->SetCellText(value);

    // Rebuilds merged blocks among the output cells, since the template's owner pointer leads to a
    // template cell. The search runs from the end because one template line is filled once per
    // row: a slave in row 5 must join the owner of row 5, not that of row 1.
    if (TReportCell *owner = tpl->OwnerCell) {
        TReportCell *pairOut = nullptr;
        for (qsizetype i = CellPairs.size() - 1; i >= 0; --i)
            if (CellPairs.at(i).TemplateCell == owner) {
                pairOut = CellPairs.at(i).OutputCell;
                break;
            }
        if (pairOut)
            pairOut->AddSlaveCell(out);
        else
            CellPairs.append(TCellTable{owner, out});
    }
    // An owner registers its output here, so it has to be filled before its slaves.
    if (!tpl->SlaveCells.isEmpty())
        CellPairs.append(TCellTable{tpl, out});
    out->UpdateNeededHeight();
}

// Works out an expression over column totals. In `SUM(3-5) the prefix takes 5 characters and the
// bracket closes at 8, which leaves 3-5: the total of column 3 less that of column 5. A missing
// bracket prompts and returns an empty text.
QString TReportRunTime::evalTotal(const QString &format, const QString &text, bool page) const
{
    const int prefix = page ? 9 : 5;
    const QString error = page ? QStringLiteral("统计时发生错误，请检查`Sumpage()设置是否正确")
                               : QStringLiteral("统计时发生错误，请检查`SumAll()设置是否正确");
    const QString zero = page ? QStringLiteral("模板中`Sumpage()括号内参数不应为零")
                              : QStringLiteral("模板中`SumAll()括号内参数不应为零");
    const qsizetype close = text.indexOf(QLatin1Char(')'));
    if (close < 0) {
        observer().prompt(error);
        return QString();
    }
    const QString expr = text.mid(prefix, close - prefix);
    const auto &sums = page ? SumPage : SumAll;
    Decimal value;
    bool bad = false;
    int sign = 1;
    QString term;
    // Counts the column named by the collected term and empties it. A term that is no number
    // spoils the whole expression, a 0 prompts while the other terms still count, and a column
    // above kSumColumns adds nothing.
    auto take = [&] {
        bool ok = false;
        const int n = term.trimmed().toInt(&ok);
        if (!ok) {
            bad = true;
        } else if (n == 0) {
            observer().prompt(zero);
        } else if (n >= 1 && n <= kSumColumns) {
            value += sign > 0 ? sums[n] : -sums[n];
        }
        term.clear();
    };
    for (qsizetype i = 0; i < expr.size(); ++i) {
        const QChar c = expr.at(i);
        // A sign closes the term before it and applies to the next. One in the first place has no
        // term to close: -2+5 is column 5 less column 2.
        if ((c == QLatin1Char('+') || c == QLatin1Char('-')) && !term.trimmed().isEmpty()) {
            take();
            sign = c == QLatin1Char('+') ? 1 : -1;
        } else if ((c == QLatin1Char('+') || c == QLatin1Char('-')) && i == 0) {
            sign = c == QLatin1Char('+') ? 1 : -1;
        } else {
            term += c;
        }
    }
    // The last term has no sign after it. An empty expression also ends up here, fails as a number
    // and gives 0 after the message.
    take();
    if (bad) {
        observer().prompt(error);
        value = Decimal();
    }
    // Zero skips both the capitals and the number format.
    if (value.isZero())
        return QStringLiteral("0");
    if (format == kCapitals)
        return MoneyToChineseCapital(value.normalized().toString());
    return ReportFormatNumber(value, format);
}

QString TReportRunTime::EvalSum(const QString &format, const QString &text) const
{
    return evalTotal(format, text, false);
}

QString TReportRunTime::EvalSumPage(const QString &format, const QString &text) const
{
    return evalTotal(format, text, true);
}

// Runs while a page is being saved, when the sums are still those of that page. The page number
// forms must be the whole cell text, so `PAGENUM/ on page 2 of 5 prints 2/5; the sums are known by
// their beginning alone.
QString TReportRunTime::pageText(const TReportCell &cell, int pageNo, int total) const
{
    const QString upper = upperAscii(cell.CellText);
    if (upper == QLatin1String("`PAGENUM"))
        return QStringLiteral("第 %1 页").arg(pageNo);
    if (upper == QLatin1String("`PAGENUM/"))
        return QStringLiteral("第 %1/%2 页").arg(pageNo).arg(total);
    if (upper == QLatin1String("`PAGENUM-"))
        return QStringLiteral("第 %1-%2 页").arg(total).arg(pageNo);
    if (upper.startsWith(QLatin1String("`SUMPAGE(")))
        return EvalSumPage(cell.DisplayFormat, cell.CellText);
    if (upper.startsWith(QLatin1String("`SUM("))) {
        const QString s = EvalSum(cell.DisplayFormat, cell.CellText);
        return s.isEmpty() ? QStringLiteral("0") : s;
    }
    return cell.CellText;
}

// ---- readers ----

bool TReportRunTime::readInto(ReportTemplate &target, QIODevice &stream, qint64 position, const QString &badMessage)
{
    // A stream that does not parse shows badMessage and leaves the target and the paging size
    // untouched.
    ReportStream::ReadResult read = ReportStream::read(stream, position);
    if (!read) {
        PromptService::instance().message(qobject_cast<QWidget *>(m_owner), QCoreApplication::applicationName(),
                                          badMessage, PromptService::Icon::Information);
        return false;
    }
    target.TakeTemplate(*read.tpl);
    // Each successful read, that of a stored page included, sets the paging size without
    // ReportScale. A scaled size from SetPageSize must therefore be set after loading.
    PagingWidth = target.PageWidth;
    PagingHeight = target.PageHeight;
    return true;
}

bool TReportRunTime::LoadReportFile()
{
    QFile file(m_reportFile);
    // Failure has two forms: a file that does not open throws, while a wrong format shows a
    // message and returns false.
    if (!file.open(QIODevice::ReadOnly))
        throw DatasetError(QStringLiteral("无法打开文件 %1").arg(m_reportFile));
    if (!readInto(TemplateLines, file, 0, QStringLiteral("打开报表错误")))
        return false;
    LayoutTemplateLines();
    // Captions are replaced once in the template, so FillCell needs to know only references and
    // variables. CaptionTable has to be filled before the load, or captions in curly and square
    // brackets stay literal.
    for (TReportCell *c : TemplateLines.allCells())
        c->SetCellText(ConvertFieldCaptions(c->CellText));
    return true;
}

bool TReportRunTime::LoadTemplateStream(QIODevice &stream, qint64 position)
{
    if (!readInto(TemplateLines, stream, position, QStringLiteral("格式不正确...")))
        return false;
    LayoutTemplateLines();
    for (TReportCell *c : TemplateLines.allCells())
        c->SetCellText(ConvertFieldCaptions(c->CellText));
    return true;
}

bool TReportRunTime::ReadPage(QIODevice &stream, qint64 position)
{
    // A stored page holds final text, so its captions are not converted.
    if (!readInto(PageLines, stream, position, QStringLiteral("格式不正确...")))
        return false;
    LayoutPageLines();
    return true;
}

void TReportRunTime::LayoutTemplateLines() { TemplateLines.UpdateLines(); }
void TReportRunTime::LayoutPageLines() { PageLines.UpdateLines(); }

void TReportRunTime::SetPageSize(int width, int height)
{
    TemplateLines.PageWidth = PreviewPageWidth = width;
    TemplateLines.PageHeight = PreviewPageHeight = height;
    // Paging uses the size scaled by a percentage and rounded: 1123 at 80 gives 898.
    PagingWidth = int(std::trunc(width * ReportScale / 100.0 + 0.5));
    PagingHeight = int(std::trunc(height * ReportScale / 100.0 + 0.5));
}

// ---- paging ----

std::unique_ptr<TReportLine> TReportRunTime::outputLine(const TReportLine *templateLine)
{
    // The caller owns the new line; PageLines is only named as its control. Cells and layout are
    // added later.
    auto line = std::make_unique<TReportLine>();
    line->OwnerControl = &PageLines;
    line->MinHeight = templateLine->MinHeight;
    line->DragHeight = templateLine->DragHeight;
    return line;
}

static TReportCell *newCellOf(TReportLine *line)
{
    auto *c = new TReportCell;
    c->OwnerLine = line;
    line->Cells.append(c);
    return c;
}

// Adds the current record's numeric '#' cells to the page and report totals, or takes them off
// with sign -1. The column is the cell's place in the detail line counted from 1, literal cells
// included: an amount after a label is column 2. The dataset must stand on the record of the row.
void TReportRunTime::addRowTotals(const TReportLine *detailLine, Dataset *ds, int sign)
{
    if (!ds)
        return;
    try {
        const int n = qMin(int(detailLine->Cells.size()), kSumColumns);
        for (int j = 1; j <= n; ++j) {
            const QString &text = detailLine->Cells.at(j - 1)->CellText;
            if (!text.startsWith(QLatin1Char('#')))
                continue;
            const Field *f = ds->fieldByName(FieldNameOfRef(text));
            if (!f->isNumeric())
                continue;
            const ValueRef ref = f->ref();
            if (ref.isNull())
                continue;
            const Decimal v = ref.toDecimal();
            SumPage[j] += sign > 0 ? v : -v;
            SumAll[j] += sign > 0 ? v : -v;
        }
    } catch (const std::exception &) {
        // The row may be half counted by now, so the run ends instead of printing such totals.
        observer().prompt(kTotalsError);
        throw TotalsAbort();
    }
}

bool TReportRunTime::stopRequested() const
{
    // Paging runs in one loop, so waiting events are let through first; a click on a stop button
    // would not be noticed otherwise.
    QCoreApplication::processEvents();
    return observer().stopRequested() || m_abort;
}

// One run of the paging: the output lines of the header above the detail line,
// of the inner pages' footer (without running totals) and of the last page's,
// and the rows of the page in work, each part with its height. Its steps are
// the parts of a page, in the order a page is made.
struct TReportRunTime::Preparation {
    using Lines = std::vector<std::unique_ptr<TReportLine>>;

    // PrepareReport sets the first three members by position, so their order must stay. The
    // margins below are read through rt and have to come after it.
    TReportRunTime &rt;
    const bool build;
    const int total;
    Lines header, footer1, footer2, rows;
    int headerH = 0, detailH = 0, footer1H = 0, footer2H = 0;
    Dataset *detail = nullptr;
    int count = 0;
    const TReportLine *detailTpl = nullptr;
    int detailIndex = -1;
    const int top = rt.TemplateLines.TopMarginPx;
    const int bottom = rt.TemplateLines.BottomMarginPx;

    // The lines above the first line with a detail reference, filled; that line
    // names the detail dataset. False when the template has none.
    bool makeHeader();
    // Both footers from the lines below the detail line.
    void makeFooters();
    // The detail rows, page by page, each page cut and written as it is full.
    void makeDetailPages();

    // A page exactly as high as the paging height still fits.
    bool fits(int footer) const { return top + headerH + detailH + footer + bottom <= rt.PagingHeight; }
    // A detail row of the current record (blank: an empty one of its format),
    // numbered where the template asks for the serial number.
    std::unique_ptr<TReportLine> detailRow(bool blank);
    // The next record's row on the page, counted in the totals.
    void addRow();
    // The last row back off the page (to the next one), the record and the
    // totals with it; `toLast` when the walk is already past the last record.
    void takeBack(bool toLast);
    // Blank rows that fill the last page down to its footer.
    void padLastPage();
    // The page in work (its header, rows and the given footer) as a page stream,
    // reported to the observer, which may stop the run here; the page's totals
    // and rows start anew.
    void writePage(bool lastPage);
    // The page shows `shownRows` and `footer` below the header (both may be null).
    void show(const Lines *shownRows, const Lines *footer);
    // An output line that goes: no merge pair may keep pointing at its cells.
    void release(std::unique_ptr<TReportLine> line);
    int finish(int result);
};

bool TReportRunTime::Preparation::makeHeader()
{
    for (int i = 0; i < rt.TemplateLines.Lines.size(); ++i) {
        const TReportLine *tl = rt.TemplateLines.Lines.at(i);
        auto out = rt.outputLine(tl);
        bool isDetail = false;
        for (TReportCell *tc : tl->Cells) {
            TReportCell *oc = newCellOf(out.get());
            // The first '#' cell decides: its dataset, or the default one, serves the whole detail
            // line and the footers. It is rewound here so that the walk starts at the first
            // record.
            if (!isDetail && tc->CellText.startsWith(QLatin1Char('#'))) {
                isDetail = true;
                detail = rt.DataSetOfRef(tc->CellText);
                if (!detail)
                    detail = rt.DefaultDataSet;
                if (detail) {
                    count = detail->recordCount();
                    detail->first();
                }
            }
            rt.FillCell(false, oc, isDetail ? detail : nullptr, tc);
        }
        if (isDetail) {
            detailTpl = tl;
            detailIndex = i;
            // This output was needed only to find the detail line; detailRow makes the real rows.
            release(std::move(out));
            return true;
        }
        out->UpdateLineLayout();
        headerH += out->LineHeight();
        header.push_back(std::move(out));
    }
    return false;
}

void TReportRunTime::Preparation::makeFooters()
{
    // The inner pages' footer leaves out the lines with running totals.
    for (int i = detailIndex + 1; i < rt.TemplateLines.Lines.size(); ++i) {
        const TReportLine *tl = rt.TemplateLines.Lines.at(i);
        auto out = rt.outputLine(tl);
        bool dropped = false;
        for (TReportCell *tc : tl->Cells) {
            if (upperAscii(tc->CellText).startsWith(QLatin1String("`SUM("))) {
                dropped = true;
                break;
            }
            rt.FillCell(false, newCellOf(out.get()), detail, tc);
        }
        if (dropped) {
            // Cells left of the total may have registered merge pairs, which must go with the
            // line.
            release(std::move(out));
            continue;
        }
        out->UpdateLineLayout();
        footer1H += out->LineHeight();
        footer1.push_back(std::move(out));
    }
    // The last page's footer keeps the lines with running totals, so it can be higher than the
    // inner one. Both heights must be known before the first row, because the page cuts depend on
    // them.
    for (int i = detailIndex + 1; i < rt.TemplateLines.Lines.size(); ++i) {
        const TReportLine *tl = rt.TemplateLines.Lines.at(i);
        auto out = rt.outputLine(tl);
        for (TReportCell *tc : tl->Cells)
            rt.FillCell(false, newCellOf(out.get()), detail, tc);
        out->UpdateLineLayout();
        footer2H += out->LineHeight();
        footer2.push_back(std::move(out));
    }
}

void TReportRunTime::Preparation::makeDetailPages()
{
    // Counts the records placed so far; when it equals count, the rows of the last page are all
    // there.
    int row = 0;
    bool padded = false, advance = true;
    while (row <= count || (detail && !detail->eof())) {
        // With AddSpace set, an empty dataset gives a page of blank rows in place of the no-data
        // message, provided one fits.
        if (rt.AddSpace && row == count && top + headerH + detailH + footer2H + bottom < rt.PagingHeight) {
            padLastPage();
            padded = true;
        }
        // A page is cut once it overflows and holds a row; a first row that does
        // not fit beside the header and footer still gets a page of its own.
        if ((!fits(footer1H) && !rows.empty()) || row == count) {
            // A row that fits no page by itself keeps a page of its own (clipped)
            // rather than being dropped.
            if (row < count && rows.size() > 1) {
                // The row that overflowed moves to the next page. If record 3, counted from 0, is
                // one too many, row falls from 4 to 3, the page is written with the records before
                // it, and addRow below places record 3 again.
                takeBack(false);
                --row;
            } else if (row == count && !fits(footer2H) && !padded && rows.size() > 1) {
                // The last footer does not fit under the rows, so the last row moves on to a page
                // with that footer. Since row is below count again, this page gets the inner
                // footer.
                takeBack(true);
                --row;
                // takeBack left the dataset on the last record, which is placed again below; there
                // is no further record to step to.
                advance = false;
            }
            // Reached without rows only when there are no records or no dataset. No page is
            // written and PrepareReport returns 0.
            if (rows.empty()) {
                rt.observer().prompt(kNoData);
                break;
            }
            const bool lastPage = row == count;
            writePage(lastPage);
            if (lastPage)
                break;
        }
        addRow();
        if (advance && detail)
            detail->next();
        ++row;
    }
}

std::unique_ptr<TReportLine> TReportRunTime::Preparation::detailRow(bool blank)
{
    auto line = rt.outputLine(detailTpl);
    for (TReportCell *tc : detailTpl->Cells) {
        TReportCell *oc = newCellOf(line.get());
        rt.FillCell(blank, oc, detail, tc);
        // FillCell leaves this cell empty, so the number is set afterwards; a blank row gets none.
        if (!blank && tc->CellText == kSerialName)
            oc->SetCellText(QString::number(rt.Serial));
    }
    line->UpdateLineLayout();
    return line;
}

void TReportRunTime::Preparation::addRow()
{
    // The row takes Serial before it is raised, and the totals read the same record, so the
    // dataset may move on only after this method.
    auto r = detailRow(false);
    ++rt.Serial;
    rt.addRowTotals(detailTpl, detail, +1);
    detailH += r->LineHeight();
    rows.push_back(std::move(r));
}

void TReportRunTime::Preparation::takeBack(bool toLast)
{
    detailH -= rows.back()->LineHeight();
    release(std::move(rows.back()));
    rows.pop_back();
    if (detail) {
        // The totals are taken off by reading the record again, so the dataset must return to it
        // first. After a next() past the end that takes last(); otherwise prior() leads back.
        toLast ? detail->last() : detail->prior();
        rt.addRowTotals(detailTpl, detail, -1);
    }
    --rt.Serial; // the row keeps its number on the next page
}

void TReportRunTime::Preparation::padLastPage()
{
    // Adds blank rows until one is too many, then removes that one: with room for 100 and rows of
    // 30, the fourth overflows and three stay. A row without height would never fill the page, so
    // it ends the loop too.
    for (;;) {
        auto filler = detailRow(true);
        const int h = filler->LineHeight();
        rows.push_back(std::move(filler));
        detailH += h;
        if (h <= 0 || !fits(footer2H))
            break;
    }
    detailH -= rows.back()->LineHeight();
    release(std::move(rows.back()));
    rows.pop_back();
}

void TReportRunTime::Preparation::writePage(bool lastPage)
{
    show(&rows, lastPage ? &footer2 : &footer1);
    rt.LayoutPageLines();
    // The counting run cuts the same pages but stores and reports nothing, and it does not ask
    // whether to stop.
    if (build) {
        rt.AddPage(rt.PageNo, total);
        rt.observer().progress(rt.PageNo, total);
        emit rt.pageDone(rt.PageNo);
        // The page is already stored when this is asked, so a stopped run keeps it in PageStreams.
        if (rt.stopRequested())
            throw ReportStopped();
    }
    // Cleared only after AddPage has printed the page's totals; SumAll runs on to the last page.
    rt.SumPage.fill(Decimal());
    ++rt.PageNo;
    // The list must let go of the rows before they are destroyed below.
    rt.PageLines.Lines.clear();
    for (auto &r : rows)
        release(std::move(r));
    rows.clear();
    detailH = 0;
}

// PageLines only borrows the lines. The vectors own them, so the header and footers serve one page
// after another. FooterStart is the index of the first footer line: 2 header lines and 10 rows
// give 12.
void TReportRunTime::Preparation::show(const Lines *shownRows, const Lines *footer)
{
    ReportTemplate &page = rt.PageLines;
    page.Lines.clear();
    for (const auto &l : header)
        page.Lines.append(l.get());
    if (shownRows)
        for (const auto &l : *shownRows)
            page.Lines.append(l.get());
    rt.FooterStart = int(page.Lines.size());
    if (footer)
        for (const auto &l : *footer)
            page.Lines.append(l.get());
    page.FooterStart = rt.FooterStart;
}

void TReportRunTime::Preparation::release(std::unique_ptr<TReportLine> line)
{
    if (!line)
        return;
    // FillCell would otherwise find a pair whose output cell is gone and attach a slave to it. The
    // line itself is destroyed when the parameter goes out of scope.
    for (const TReportCell *c : std::as_const(line->Cells))
        rt.CellPairs.removeIf([c](const TCellTable &p) { return p.OutputCell == c; });
}

int TReportRunTime::Preparation::finish(int result)
{
    // The lines are destroyed with the Preparation when PrepareReport returns, so each way out has
    // to drop the pointers to them first.
    rt.PageLines.Lines.clear();
    rt.CellPairs.clear();
    return result;
}

int TReportRunTime::PrepareReport(bool build, int total)
{
    // The counting run also discards pages stored earlier.
    ClearPages();
    SumPage.fill(Decimal());
    SumAll.fill(Decimal());
    FooterStart = 0;
    PageNo = 1;
    // Both runs number the rows alike from 1: the building run must not go on
    // from the numbers the counting run gave.
    Serial = 1;
    PageLines.ClearLines();
    copyPageValues(TemplateLines, PageLines);
    CellPairs.clear();

    Preparation run{*this, build, total};
    try {
        if (!run.makeHeader()) {
            // A template without a detail line is one page.
            run.show(nullptr, nullptr);
            LayoutPageLines();
            if (build)
                AddPage(1, total);
            return run.finish(1);
        }
        run.makeFooters();
        run.makeDetailPages();
        // writePage has already moved PageNo on to the next page.
        --PageNo;
        return run.finish(PageNo);
    } catch (const TotalsAbort &) {
        // Gives the pages finished before the failure; a counting run stores none and returns 0.
        return run.finish(int(PageStreams.size()));
    } catch (...) {
        // A stop request comes through here as an exception and reaches the caller after the
        // clearing.
        run.finish(0);
        throw;
    }
}

void TReportRunTime::SavePage(QIODevice &stream, int pageNo, int total, qint64 position)
{
    ReportStream::WriteOptions options;
    options.emptyDisplayFormats = true;
    // The text is replaced only in the stream. The cells keep their placeholders, because the same
    // header and footer lines are saved again with the next page's number.
    options.cellText = [&](const TReportCell &c) { return pageText(c, pageNo, total); };
    PageLines.FooterStart = FooterStart;
    ReportStream::write(PageLines, stream, position, options);
}

void TReportRunTime::ClearPages()
{
    PageStreams.clear();
}

void TReportRunTime::AddPage(int pageNo, int total)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    SavePage(buffer, pageNo, total, 0);
    // Pages must be added in order, as LoadPage looks for page n at index n - 1.
    PageStreams.append(buffer.data());
}

void TReportRunTime::LoadPage(int page)
{
    // Pages count from 1; a number out of range leaves PageLines as it is.
    if (page < 1 || page > PageStreams.size())
        return;
    QBuffer buffer(&PageStreams[page - 1]);
    buffer.open(QIODevice::ReadOnly);
    ReadPage(buffer, 0);
}

} // namespace velmora
