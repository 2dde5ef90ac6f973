#pragma once
// Page set-up: the report-properties dialog of the designer (margins and paper),
// the custom paper size entry, and the page margin dialog the preview runs on a
// template file. Measures are millimetres; templates keep page pixels (3.6095238
// pixels per millimetre across, 3.49158249158 down).
#include "ReportModel.h"
#include "ReportPrinter.h"

#include <QDialog>

class QSpinBox;
class QPushButton;

namespace velmora {

class TReportControl;
class TKQEdit;

constexpr double kPixelsPerMmX = 3.6095238;
constexpr double kPixelsPerMmY = 3.49158249158;

// The base of the page set-up dialogs: made only through CreateDialog.
class TVarnekForm : public QDialog {
    Q_OBJECT
protected:
    explicit TVarnekForm(QWidget *owner);
    // The four margin spin edits and the paper row, as both dialogs have them.
    void buildMargins(const QString &groupTitle);
    void setMargins(const TRect &mm);
    TRect margins() const;

public:
    QSpinBox *TopMargin = nullptr, *BottomMargin = nullptr, *LeftMargin = nullptr, *RightMargin = nullptr;
    QPushButton *SpeedButton2 = nullptr, *BitBtn1 = nullptr, *BitBtn2 = nullptr;
};

class TSetPrintPaperForm : public QDialog {
    Q_OBJECT
public:
    explicit TSetPrintPaperForm(QWidget *parent = nullptr);
    TKQEdit *KQEdit1 = nullptr; // width, mm
    TKQEdit *KQEdit2 = nullptr; // height, mm
    QPushButton *Button_ok = nullptr, *Button_Close = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void confirm();
};

class TMarginkForm : public TVarnekForm {
    Q_OBJECT
public:
    static TMarginkForm *CreateDialog(QWidget *owner) { return new TMarginkForm(owner); }
    // The report-properties dialog on `control`: 1 confirmed, 2 cancelled.
    static int Execute(QWidget *owner, TReportControl *control);

    TReportControl *EditedControl = nullptr;
    QWidget *DesignerForm = nullptr;
    ReportPaper SavedPaper;
    int SavedPageWidth = 0, SavedPageHeight = 0;

    // The paper button: a size of the template's own or a standard paper.
    void choosePaper();
    // A custom size in millimetres; false (with a message) when no printer takes it.
    bool applyCustomSize(double widthMm, double heightMm);
    void restorePaper();

signals:
    // The designer redraws its page after the paper changed.
    void pageChanged();

private:
    explicit TMarginkForm(QWidget *owner);
};

class TMarginForm : public TVarnekForm {
    Q_OBJECT
public:
    // Made on a template file; a file that cannot be read throws.
    static TMarginForm *CreateForFile(QWidget *owner, const QString &fileName);

    QString FileName;
    bool Confirmed = false;
    TReportControl *ReportControl1 = nullptr;

private:
    explicit TMarginForm(QWidget *owner);
    void confirm();
};

} // namespace velmora
