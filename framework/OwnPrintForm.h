#pragma once
// The print preview of list printouts: pages, paging, zoom, printing (to PDF where
// no printer exists), printer set-up, spreadsheet export and page margins kept
// per report in SYS_PRINT_TABLE.
#include "KQExcelUnit.h"
#include "ListReport.h"

#include <QPrinter>
#include <QScrollArea>
#include <QStyle>
#include <QWidget>

class QLabel;
class QMenu;
class QStatusBar;
class QToolButton;

namespace velmora {

// Shows the laid-out pages of a report one at a time, at a zoom in percent (100: paper size).
class TKQPreview : public QScrollArea {
    Q_OBJECT
public:
    explicit TKQPreview(QWidget *parent = nullptr);

    void setReport(ListReport *report); // lays the report out afresh
    ListReport *report() const { return m_report; }
    const ListReport::Pages &pages() const { return m_pages; }
    int pageCount() const { return m_pages.count(); }
    int pageNumber() const { return m_page; } // from 1
    void setPageNumber(int page);              // kept within the pages
    int zoom() const { return m_zoom; }
    void setZoom(int percent);
    void zoomToFit();
    // The current page as drawn on screen.
    QImage pageImage() const;

signals:
    void pagesReady();
    void pageChanged();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void render();

    ListReport *m_report = nullptr;
    ListReport::Pages m_pages;
    int m_page = 0;
    int m_zoom = 100;
    QLabel *m_view;
};

// The totals a list printout hands the margin dialog: top plus bottom, left plus right.
inline constexpr int kListMarginTotal = 20;

class TPrevForm : public QWidget {
    Q_OBJECT
public:
    explicit TPrevForm(QWidget *owner = nullptr);

    // The report whose pages the preview shows (what the report engine hands its preview).
    void setPreviewReport(ListReport *report);
    // Margin setting for this report: keeps it and the totals, shows "打印设置", applies stored margins.
    void SetReport(ListReport *report, int verticalTotal, int horizontalTotal);
    // Offers "导到Excel" for a list report that has a dataset: the export takes its rows,
    // its columns with a field (field name, heading) and `reportName` as the sheet's name.
    void OfferExport(const ListReport &report, const QString &reportName);

    ListReport *Report = nullptr;
    int VerticalTotal = 0;
    int HorizontalTotal = 0;
    TExcelFieldArray ExcelFields;
    TExcelFieldArray ExcelTitles;
    TExcelFieldArray ExcelFooters;
    bool ExcelID = false;

    TKQPreview *OwnQRPre;
    QStatusBar *sbarPrint;
    QWidget *ToolBar;
    QToolButton *sbtn100, *sbtnAll, *sbtnFirst, *sbtnPre, *sbtnNext, *sbtnEnd, *PrintSB, *Button_Set, *Button_Excel,
        *CloseSB;
    QMenu *PopupMenu;
    QAction *PrinterSetupAction, *ZoomInAction, *ZoomOutAction;
    TKQExcel *KQExcel;

    QString statusText() const;
    QPrinter &printer() { return m_printer; }
    // Where no printer exists the report goes to a PDF file the user names.
    static bool printerAvailable();

public slots:
    void printReport();
    void printerSetup();
    void setMargins();
    void exportToExcel();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    bool event(QEvent *e) override;

private:
    void makePopupMenu();
    QToolButton *addButton(const char *name, const QString &caption, QStyle::StandardPixmap icon);
    void showPaging(bool afterButton);
    void applyStoredMargins();
    QString choosePdfFile();

    QPrinter m_printer{QPrinter::HighResolution};
};

} // namespace velmora
