/*
 * Runs the page set-up dialogs, which edit margins and paper either on a live report control or on
 * a template file. Both margin dialogs build the same fields through one base class; the
 * designer's dialog applies paper choices to its control at once and margins on confirmation, so
 * cancelling has paper to undo. The file dialog works on a hidden control and writes the file when
 * confirmed. All of them share ReportPrinter::DeviceMode(), which has to be loaded from the
 * template's paper before a printer set-up dialog is opened.
 */
#include "Margin.h"

#include "DbError.h"
#include "KQEditUnit.h"
#include "KQFun.h"
#include "MoneyText.h"
#include "Prompt.h"
#include "ReportControl.h"
#include "SelectItemUnit.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

namespace velmora {

// With the default floating-point rounding mode, halves go to the even neighbour: 2.5 gives 2 and
// 3.5 gives 4.
static int roundEven(double v) { return int(std::nearbyint(v)); }

// ---- base ----

TVarnekForm::TVarnekForm(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("报表属性设置"));
}

void TVarnekForm::buildMargins(const QString &groupTitle)
{
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(groupTitle, this);
    auto *form = new QFormLayout(group);
    // Takes the pointer by reference, so each call fills the class member itself; setMargins() and
    // margins() depend on all four being set.
    auto spin = [&](QSpinBox *&s, const char *name, const QString &label) {
        s = new QSpinBox(group);
        s->setObjectName(QLatin1String(name));
        // A spin box clamps what setValue() gives it, so a margin outside 0 to 500 is shown, and
        // later read back, as the nearest limit.
        s->setRange(0, 500);
        form->addRow(label, s);
    };
    spin(TopMargin, "TopMargin", QStringLiteral("上边距:"));
    spin(BottomMargin, "BottomMargin", QStringLiteral("下边距:"));
    spin(LeftMargin, "LeftMargin", QStringLiteral("左边距:"));
    spin(RightMargin, "RightMargin", QStringLiteral("右边距:"));
    SpeedButton2 = new QPushButton(QStringLiteral("Setup"), group);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    form->addRow(QStringLiteral("打印纸:"), SpeedButton2);
    layout->addWidget(group);
    layout->addWidget(new QLabel(QStringLiteral("单位:毫米"), this));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);
    // Only the cancel button is wired here. Each derived dialog connects BitBtn1 itself, because
    // one merely accepts while the other saves a file first.
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TVarnekForm::setMargins(const TRect &mm)
{
    LeftMargin->setValue(mm.left);
    TopMargin->setValue(mm.top);
    RightMargin->setValue(mm.right);
    BottomMargin->setValue(mm.bottom);
}

TRect TVarnekForm::margins() const
{
    // The values are matched by position, so they must stay in the order left, top, right, bottom,
    // not the order in which the fields appear on screen.
    return {LeftMargin->value(), TopMargin->value(), RightMargin->value(), BottomMargin->value()};
}

// ---- custom paper ----

TSetPrintPaperForm::TSetPrintPaperForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SetPrintPaperForm"));
    setWindowTitle(QStringLiteral("自定义纸张大小设置窗口"));
    auto *layout = new QFormLayout(this);
    auto edit = [&](TKQEdit *&e, const char *name, const QString &label) {
        e = new TKQEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setEditType(etInteger);
        e->setMaxLength(7);
        layout->addRow(label, e);
    };
    edit(KQEdit1, "KQEdit1", QStringLiteral("纸张宽度"));
    edit(KQEdit2, "KQEdit2", QStringLiteral("纸张高度"));
    layout->addRow(new QLabel(QStringLiteral("单位:毫米"), this));
    auto *buttons = new QHBoxLayout;
    Button_ok = new QPushButton(QStringLiteral("确定"), this);
    Button_ok->setObjectName(QStringLiteral("Button_ok"));
    Button_Close = new QPushButton(QStringLiteral("关闭"), this);
    Button_Close->setObjectName(QStringLiteral("Button_Close"));
    buttons->addWidget(Button_ok);
    buttons->addWidget(Button_Close);
    layout->addRow(buttons);
    connect(Button_ok, &QPushButton::clicked, this, &TSetPrintPaperForm::confirm);
    connect(Button_Close, &QPushButton::clicked, this, &QDialog::reject);
    // QWidget::setFocus has two overloads; the empty qOverload picks the one without arguments,
    // which fits returnPressed.
    connect(KQEdit1, &QLineEdit::returnPressed, KQEdit2, qOverload<>(&QWidget::setFocus));
    connect(KQEdit2, &QLineEdit::returnPressed, Button_ok, qOverload<>(&QWidget::setFocus));
}

void TSetPrintPaperForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    KQEdit1->setFocus();
}

// Checks only that both fields hold something besides blanks, and puts the focus on the one that
// does not. Whether the size is acceptable is decided after the dialog closes, in
// applyCustomSize().
void TSetPrintPaperForm::confirm()
{
    if (KQEdit1->text().trimmed().isEmpty()) {
        ShowPromptMsg(QStringLiteral("必须输入纸张宽度"));
        KQEdit1->setFocus();
        return;
    }
    if (KQEdit2->text().trimmed().isEmpty()) {
        ShowPromptMsg(QStringLiteral("必须输入纸张高度"));
        KQEdit2->setFocus();
        return;
    }
    accept();
}

// ---- report properties ----

TMarginkForm::TMarginkForm(QWidget *owner) : TVarnekForm(owner)
{
    setObjectName(QStringLiteral("MarginkForm"));
    buildMargins(QStringLiteral("报表属性设置"));
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(SpeedButton2, &QPushButton::clicked, this, &TMarginkForm::choosePaper);
}

int TMarginkForm::Execute(QWidget *owner, TReportControl *control)
{
    TMarginkForm *form = CreateDialog(owner);
    form->EditedControl = control;
    form->DesignerForm = owner;
    form->setMargins(control->GetMargin());
    // Paper choices change the control while the dialog is still open, so the old state is kept
    // here for restorePaper(). The braces are matched by position: length comes before width.
    form->SavedPaper = {control->PaperSize, control->PaperOrientation, control->PaperLength, control->PaperWidth};
    form->SavedPageWidth = control->SavedPageWidth;
    form->SavedPageHeight = control->SavedPageHeight;
    // Makes the shared printer settings match this template, since choosePaper() seeds the
    // standard paper dialog from them.
    ReportPrinter::DeviceMode() = form->SavedPaper;
    control->CustomPaperWidth = control->PageWidth;
    control->CustomPaperHeight = control->PageHeight;
    int result = 2;
    if (DialogRunner::exec(form) == QDialog::Accepted) {
        // Margins reach the control only on confirmation, so the cancel branch has just the paper
        // to put back.
        const TRect m = form->margins();
        control->SetMargin(m.left, m.top, m.right, m.bottom);
        result = 1;
    } else {
        form->restorePaper();
    }
    delete form;
    return result;
}

bool TMarginkForm::applyCustomSize(double widthMm, double heightMm)
{
    QString range;
    // The range is checked before anything is changed, so a refused size leaves control and
    // printer settings as they were.
    if (!ReportPrinter::CustomSizeInRange(widthMm, heightMm, &range)) {
        ShowPromptMsg(QStringLiteral("纸张大小超出打印机允许的范围(%1 毫米)").arg(range));
        return false;
    }
    // Millimetres become page pixels with a separate factor for each direction: 210 by 297 mm
    // gives 758 by 1037 pixels.
    const int w = roundEven(widthMm * kPixelsPerMmX);
    const int h = roundEven(heightMm * kPixelsPerMmY);
    EditedControl->CustomPaperWidth = w;
    EditedControl->CustomPaperHeight = h;
    EditedControl->SetPageExtent(w, h);
    // The printer settings and the control must name the same paper, so both get the custom code
    // and orientation 1, whichever side is longer.
    ReportPaper &mode = ReportPrinter::DeviceMode();
    mode.PaperSize = kPaperCustom;
    mode.PaperOrientation = 1;
    EditedControl->PaperSize = kPaperCustom;
    EditedControl->PaperOrientation = 1;
    emit pageChanged();
    return true;
}

// Choice 1 asks for a custom size and choice 2 opens the printer's page set-up; any other answer
// changes nothing. Both paths write straight to the edited control, which Execute() undoes on
// cancel.
void TMarginkForm::choosePaper()
{
    const int choice = SelectOneOfTwo(QStringLiteral("设置自定义纸张大小"), QStringLiteral("设置标准纸张大小"),
                                      QStringLiteral("设置选择窗口"));
    if (choice == 1) {
        TSetPrintPaperForm paper(this);
        // Turns the stored pixels back into whole millimetres: 758 / 3.6095238 rounds to 210. A
        // pixel is less than a third of a millimetre, so a size typed in whole millimetres
        // survives the round trip.
        paper.KQEdit1->setText(QString::number(roundEven(EditedControl->SavedPageWidth / kPixelsPerMmX)));
        paper.KQEdit2->setText(QString::number(roundEven(EditedControl->SavedPageHeight / kPixelsPerMmY)));
        if (DialogRunner::exec(&paper) == QDialog::Accepted)
            applyCustomSize(StrToMoney(paper.KQEdit1->text()).toDouble(), StrToMoney(paper.KQEdit2->text()).toDouble());
    } else if (choice == 2) {
        QPrinter printer;
        // The printer object is local, so it has to be given the current paper before the dialog
        // opens on it.
        ReportPrinter::ApplyPaper(printer, ReportPrinter::DeviceMode());
        QPageSetupDialog setup(&printer, this);
        if (DialogRunner::exec(&setup) != QDialog::Accepted)
            return;
        const QPageLayout layout = printer.pageLayout();
        // Qt keeps the page size apart from the orientation, so turning the page to landscape does
        // not swap these two measures.
        const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
        ReportPaper &mode = ReportPrinter::DeviceMode();
        mode.PaperOrientation = layout.orientation() == QPageLayout::Landscape ? 2 : 1;
        // Length and width are kept in tenths of a millimetre: A4, 210 by 297 mm, is stored as
        // width 2100 and length 2970.
        mode.PaperWidth = roundEven(mm.width() * 10);
        mode.PaperLength = roundEven(mm.height() * 10);
        const QPageSize::PageSizeId id = layout.pageSize().id();
        // Sizes outside this list get the custom code; their measures are still carried by the
        // length and width set above.
        mode.PaperSize = id == QPageSize::A4 ? 9 : id == QPageSize::A3 ? 8 : id == QPageSize::A5 ? 11
                       : id == QPageSize::Letter ? 1 : id == QPageSize::Legal ? 5 : id == QPageSize::B5 ? 13 : kPaperCustom;
        EditedControl->PaperSize = mode.PaperSize;
        EditedControl->PaperOrientation = mode.PaperOrientation;
        EditedControl->PaperLength = mode.PaperLength;
        EditedControl->PaperWidth = mode.PaperWidth;
        // The saved width is cleared before the page size is calculated again;
        // TMarginForm::confirm() keeps the same order.
        EditedControl->SavedPageWidth = 0;
        EditedControl->CalcPageSize();
        emit pageChanged();
    }
}

void TMarginkForm::restorePaper()
{
    // Cancelling always gives the template back the paper it had.
    EditedControl->PaperSize = SavedPaper.PaperSize;
    EditedControl->PaperOrientation = SavedPaper.PaperOrientation;
    EditedControl->PaperLength = SavedPaper.PaperLength;
    EditedControl->PaperWidth = SavedPaper.PaperWidth;
    ReportPrinter::DeviceMode() = SavedPaper;
    // A standard paper choice leaves the saved width at 0, so an extent is put back only when both
    // sides are positive.
    if (SavedPageWidth > 0 && SavedPageHeight > 0)
        EditedControl->SetPageExtent(SavedPageWidth, SavedPageHeight);
    emit pageChanged();
}

// ---- page margins on a file ----

TMarginForm::TMarginForm(QWidget *owner) : TVarnekForm(owner)
{
    setObjectName(QStringLiteral("MarginForm"));
    buildMargins(QStringLiteral("输入参数"));
    // Never shown: this control only loads the template, holds it while the dialog is open and
    // saves it again.
    ReportControl1 = new TReportControl(this);
    ReportControl1->setObjectName(QStringLiteral("ReportControl1"));
    ReportControl1->hide();
    connect(BitBtn1, &QPushButton::clicked, this, &TMarginForm::confirm);
    // The base class has already connected this button to reject(). Slots run in connection order,
    // so the flag is cleared as well before the click has been fully handled.
    connect(BitBtn2, &QPushButton::clicked, this, [this] { Confirmed = false; });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] {
        QPrinter printer;
        ReportPrinter::ApplyPaper(printer, ReportPrinter::DeviceMode());
        QPageSetupDialog setup(&printer, this);
        Confirmed = DialogRunner::exec(&setup) == QDialog::Accepted;
    });
}

// Returns a dialog that is filled but not yet shown, and the caller takes it over. When loading
// fails the form is deleted before the throw, so nothing is left behind.
TMarginForm *TMarginForm::CreateForFile(QWidget *owner, const QString &fileName)
{
    auto *form = new TMarginForm(owner);
    form->FileName = fileName;
    if (!form->ReportControl1->LoadFromFile(fileName)) {
        delete form; // the control has said why
        throw AbortError();
    }
    form->setMargins(form->ReportControl1->GetMargin());
    TReportControl *c = form->ReportControl1;
    // Loads the file's own paper into the shared settings, from which the Setup button prepares
    // its printer.
    ReportPrinter::DeviceMode() = {c->PaperSize, c->PaperOrientation, c->PaperLength, c->PaperWidth};
    return form;
}

// Recalculates the page, sets the margins and only then saves, so the file receives both changes.
// The template is cleared after a successful save; a failed one leaves it loaded for another try.
void TMarginForm::confirm()
{
    ReportControl1->SavedPageWidth = 0;
    ReportControl1->CalcPageSize();
    const TRect m = margins();
    ReportControl1->SetMargin(m.left, m.top, m.right, m.bottom);
    if (!ReportControl1->SaveToFile(FileName))
        return; // said so; the dialog stays open
    ReportControl1->ClearTemplate();
    Confirmed = true;
    accept();
}

} // namespace velmora
