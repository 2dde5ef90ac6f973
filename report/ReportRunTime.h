#pragma once
// The report runtime: binds the caller's datasets and variables, fills a loaded
// template from them, cuts it into pages kept as page streams, and prints or
// previews those pages. Filling and paging read the datasets in place and work
// on the template model only; amounts stay exact decimals up to the printed text.
#include "FieldsData.h"
#include "ReportModel.h"
#include "ReportPrinter.h"
#include "ReportRunObserver.h"

#include "Decimal.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <array>
#include <memory>

class QIODevice;
class QPainter;
class QPrinter;

namespace velmora {

class Dataset;
class Field;
class TPreviewForm;
class TREPmessform;

struct TDatasetItem {
    QPointer<Dataset> DataSet;
    QString Alias; // upper-cased
};

struct TVarTableItem {
    QString VarName; // upper-cased (ASCII letters)
    QString VarValue;
};

// Thrown between pages when the user stops the work in the progress box.
struct ReportStopped {};

struct TCellTable {
    TReportCell *TemplateCell = nullptr;
    TReportCell *OutputCell = nullptr;
};

class TReportRunTime : public QObject {
    Q_OBJECT
public:
    static constexpr int kSumColumns = 41;

    // `owner` is the form the runtime sits on: plain dataset paths name its components.
    explicit TReportRunTime(QObject *owner = nullptr);
    ~TReportRunTime() override;

    // Published properties.
    QString ReportFile() const { return m_reportFile; }
    void setReportFile(const QString &fileName); // reads the file at once when not empty
    QStringList SetData() const { return m_setData; }
    void setSetData(const QStringList &lines);   // runs every line with binding
    bool AddSpace = false;

    // State the callers set.
    QList<TDatasetItem> DataSets;
    QList<TVarTableItem> Variables;
    TPrintFieldsArray CaptionTable;
    QPointer<Dataset> DefaultDataSet;
    QString Title;
    bool KeepDataSets = false;
    // Where printing writes its PDF when no printer is installed; asked for when empty.
    QString PdfFileName;

    // The loaded template (its lines and the page values under the control's
    // names) and the page being written, read back or printed.
    ReportTemplate TemplateLines;
    ReportTemplate PageLines;
    QList<TCellTable> CellPairs;
    QList<QByteArray> PageStreams;
    std::array<Decimal, kSumColumns + 1> SumPage{};
    std::array<Decimal, kSumColumns + 1> SumAll{};
    int PageNo = 0;
    int Serial = 1;
    int FooterStart = 0;
    int ReportScale = 100;
    int PagingWidth = 0;
    int PagingHeight = 0;
    int PreviewPageWidth = 0;
    int PreviewPageHeight = 0;

    // Binding and variables.
    void RunSetDataLine(bool reopen, bool bind, const QString &line);
    QObject *FindDataSetByPath(QObject *owner, const QString &path) const;
    void AddDataSetItem(const QString &alias, Dataset *dataSet);
    Dataset *FindDataSetByAlias(const QString &alias) const;
    static QString AliasOfRef(const QString &ref);
    static QString FieldNameOfRef(const QString &ref);
    Dataset *DataSetOfRef(const QString &ref) const;
    Field *FindFieldByRef(const QString &ref) const;
    void SetVarValue(const QString &name, const QString &value);
    QString GetVarValue(const QString &name) const;

    // The template language.
    QString ConvertFieldCaptions(const QString &text) const;
    void FillCell(bool blank, TReportCell *outputCell, Dataset *dataSet, TReportCell *templateCell);
    QString EvalSum(const QString &format, const QString &text) const;
    QString EvalSumPage(const QString &format, const QString &text) const;

    // Readers of templates and pages.
    bool LoadReportFile();
    bool LoadTemplateStream(QIODevice &stream, qint64 position);
    bool ReadPage(QIODevice &stream, qint64 position);
    void LayoutTemplateLines();
    void LayoutPageLines();
    void SetPageSize(int width, int height);

    // Paging and the page store. Printing and previewing run it twice: the
    // counting run (`build` false) gives the number of pages, which the building
    // run prints as the total while it keeps every page as a page stream. The
    // number of pages.
    int PrepareReport(bool build, int total);
    void SavePage(QIODevice &stream, int pageNo, int total, qint64 position);
    void ClearPages();
    void AddPage(int pageNo, int total);
    void LoadPage(int page); // 1-based

    // Printing and previewing.
    void PrintReport(bool noDialog);
    void PrintPage(QPainter &painter, const QRect &printable);
    void PreviewReport(bool previewFlag);
    void RefreshPreview();
    bool PageSetupAndRefresh();
    bool RunPageSetup(const QString &fileName);
    static bool PrinterPresent() { return ReportPrinter::PrinterPresent(); }
    void AbortPrinting();
    // The template's paper in the printer's settings (a size of its own computed from the page).
    void InitDevMode();

    // The one the runs report to and ask whether to stop; null for the progress
    // box (made on first use, on the owner form). Not owned.
    void setObserver(ReportRunObserver *observer) { m_observer = observer; }
    ReportRunObserver &observer() const;
    TREPmessform *progressBox() const;
    TPreviewForm *preview() const;
    bool printing() const { return m_printing; }

signals:
    // After every page built or printed: what a progress display follows.
    void pageDone(int page);

private:
    // One run of the paging, in steps (header, footers, detail pages).
    struct Preparation;
    // Both runs for the preview: the observer follows the building run only.
    int prepareShown();
    std::unique_ptr<TReportLine> outputLine(const TReportLine *templateLine);
    void addRowTotals(const TReportLine *detailLine, Dataset *ds, int sign);
    QString pageText(const TReportCell &cell, int pageNo, int total) const;
    QString evalTotal(const QString &format, const QString &text, bool page) const;
    QString renderField(const Field *field, const QString &displayFormat, TReportCell *outputCell) const;
    void loadTemplate(ReportTemplate &&read);
    bool readInto(ReportTemplate &target, QIODevice &stream, qint64 position, const QString &badMessage);
    void freeDataSets();
    void bindAll();
    bool stopRequested() const;
    QString choosePdfFile();
    bool printPages(QPrinter &printer, int from, int to);

    QObject *m_owner = nullptr;
    QString m_reportFile;
    QStringList m_setData;
    mutable TREPmessform *m_progress = nullptr;
    ReportRunObserver *m_observer = nullptr;
    QPointer<TPreviewForm> m_preview;
    bool m_printing = false;
    bool m_abort = false;
};

} // namespace velmora
