#pragma once
// The preview window: the prepared pages of a report runtime one at a time in a
// template control, paged, zoomed, fitted to the window, printed.
#include <QDialog>
#include <QList>

class QLabel;
class QScrollArea;
class QToolButton;

namespace velmora {

class TReportControl;
class TReportRunTime;

class TPreviewForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMinZoom = 10;
    static constexpr int kMaxZoom = 500;

    explicit TPreviewForm(TReportRunTime *owner);

    void ShowPages(const QList<QByteArray> &streams); // shown modally; nothing without pages
    void SetStreams(const QList<QByteArray> &streams);
    void ShowPage();
    void SetPreviewMode(bool preview);
    const QByteArray *GetPageStream(int i) const; // 1-based; none while no pages are shown

    int Zoom = 75;
    int CurrentPage = 1;
    int PageCount = 1;

    TReportControl *ReportControl1 = nullptr;
    QToolButton *PrintBtn = nullptr, *SpeedButton1 = nullptr, *SpeedButton2 = nullptr, *SpeedButton3 = nullptr,
                *SpeedButton4 = nullptr, *SpeedButton5 = nullptr, *PrevPageBtn = nullptr, *NextPageBtn = nullptr,
                *But1 = nullptr, *But2 = nullptr, *CloseBtn = nullptr;
    QLabel *StatusPanel = nullptr;

    void nextPage();
    void previousPage();
    void firstPage();
    void lastPage();
    void zoomBy(int delta);
    void fitZoom();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *makeToolBar();
    void applyZoom(int zoom);
    void centre();
    void print();
    void pageSetup();

    TReportRunTime *m_runtime = nullptr;
    QScrollArea *m_scroll = nullptr;
    QList<QByteArray> m_streams;
    bool m_inUse = false;
};

} // namespace velmora
