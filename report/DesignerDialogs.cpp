/*
 * Builds the small dialogs in which a user enters a table size, cell borders, diagonal lines,
 * colours, a font or a split count. Each constructor creates its controls, ends with the shared OK
 * and Cancel row and, except for the font dialog, fixes the window at its natural size. The
 * dialogs only collect values and apply nothing themselves: the caller reads the controls or the
 * accessors after acceptance. Colours are kept as packed 0x00BBGGRR numbers and become a QColor
 * only for display.
 */
#include "DesignerDialogs.h"

#include "DialogButtons.h"
#include "KQFun.h"
#include "Prompt.h"
#include "ReportModel.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QIcon>
#include <QPixmap>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

namespace velmora {

namespace {

// The OK and Cancel row every dialog ends with.
QHBoxLayout *okCancel(QDialog *d, QPushButton *&ok, QPushButton *&cancel)
{
    // The button pointers are references to the caller's members, so those are null or unset until
    // this has run. Auto-default is off and OK is made the default, so Enter means OK whichever
    // button was added first. The caller must put the returned row into its layout.
    ok = NamedButton(d, "OkButton", QStringLiteral("确定"), AutoDefault::Off);
    cancel = NamedButton(d, "CancelButton", QStringLiteral("取消"), AutoDefault::Off);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
    return RightButtonRow({ok, cancel});
}

QIcon swatch(quint32 color)
{
    QPixmap p(16, 12);
    p.fill(ReportColor(color));
    return QIcon(p);
}

// Red goes into the lowest byte: pure red gives 0x0000FF and pure blue 0xFF0000, the reverse of
// the usual RGB notation. The alpha part is dropped.
quint32 packed(const QColor &c) { return quint32(c.red()) | quint32(c.green()) << 8 | quint32(c.blue()) << 16; }

} // namespace

TfrmNewTable::TfrmNewTable(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNewTable"));
    setWindowTitle(QStringLiteral("请输入表格的行列的数目"));
    auto *grid = new QGridLayout;
    RowsEdit = new QLineEdit(QStringLiteral("10"), this);
    RowsEdit->setObjectName(QStringLiteral("RowsEdit"));
    ColumnsEdit = new QLineEdit(QStringLiteral("6"), this);
    ColumnsEdit->setObjectName(QStringLiteral("ColumnsEdit"));
    // Digits only: any other key types nothing.
    for (QLineEdit *e : {RowsEdit, ColumnsEdit})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), e));
    grid->addWidget(new QLabel(QStringLiteral("行："), this), 0, 0);
    grid->addWidget(RowsEdit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("列："), this), 1, 0);
    grid->addWidget(ColumnsEdit, 1, 1);
    auto *v = new QVBoxLayout(this);
    v->addLayout(grid);
    v->addLayout(okCancel(this, OkButton, CancelButton));
    // okCancel() has already tied OK to accept(). That link must go, or the dialog would close
    // even when the numbers are refused; the new handler accepts only after values() has
    // succeeded.
    disconnect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(OkButton, &QPushButton::clicked, this, [this] {
        int c = 0, r = 0;
        if (values(&c, &r))
            accept();
    });
    setFixedSize(sizeHint());
}

// The validator lets an empty field and zeros through, so both are caught here: empty text fails
// to convert and "0" is below 1. On failure the user sees a message and neither output is written.
// Four digits limit each number to 9999.
bool TfrmNewTable::values(int *columns, int *rows) const
{
    bool okR = false, okC = false;
    const int r = RowsEdit->text().toInt(&okR);
    const int c = ColumnsEdit->text().toInt(&okC);
    if (!okR || !okC || r < 1 || c < 1) {
        ShowPromptMsg(QStringLiteral("行数和列数必须是大于0的整数"));
        return false;
    }
    *columns = c;
    *rows = r;
    return true;
}

TBorderForm::TBorderForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BorderForm"));
    setWindowTitle(QStringLiteral("边框线"));
    auto *group = new QGroupBox(QStringLiteral("边框线"), this);
    auto *grid = new QGridLayout(group);
    // Holds the addresses of the member pointers, so that one loop can create the four pairs and
    // still fill the named members the callers read. The order of the entries is the order of the
    // rows.
    const struct {
        QCheckBox **check;
        QSpinBox **width;
        const char *name;
        const char *widthName;
        const char *caption;
    } sides[] = {{&LeftCheck, &LeftWidth, "LeftCheck", "LeftWidth", "左边线"},
                 {&TopCheck, &TopWidth, "TopCheck", "TopWidth", "上边线"},
                 {&RightCheck, &RightWidth, "RightCheck", "RightWidth", "右边线"},
                 {&BottomCheck, &BottomWidth, "BottomCheck", "BottomWidth", "下边线"}};
    int row = 0;
    for (const auto &s : sides) {
        *s.check = new QCheckBox(QString::fromUtf8(s.caption), group);
        (*s.check)->setObjectName(QLatin1String(s.name));
        (*s.check)->setChecked(true);
        *s.width = new QSpinBox(group);
        (*s.width)->setObjectName(QLatin1String(s.widthName));
        (*s.width)->setRange(1, 2);
        grid->addWidget(*s.check, row, 0);
        // The row advances only here, after the check box was placed, so a check box and its width
        // share a row.
        grid->addWidget(*s.width, row++, 1);
    }
    AllButton = NamedButton(this, "AllButton", QStringLiteral("添加全部"), AutoDefault::Off);
    NoneButton = NamedButton(this, "NoneButton", QStringLiteral("取消全部"), AutoDefault::Off);
    // Both buttons change only the check marks; the chosen widths stay as they are.
    connect(AllButton, &QPushButton::clicked, this, [this] {
        for (QCheckBox *c : {LeftCheck, TopCheck, RightCheck, BottomCheck})
            c->setChecked(true);
    });
    connect(NoneButton, &QPushButton::clicked, this, [this] {
        for (QCheckBox *c : {LeftCheck, TopCheck, RightCheck, BottomCheck})
            c->setChecked(false);
    });
    auto *all = new QHBoxLayout;
    all->addWidget(AllButton);
    all->addWidget(NoneButton);
    auto *v = new QVBoxLayout(this);
    v->addWidget(group);
    v->addLayout(all);
    v->addLayout(okCancel(this, OkButton, CancelButton));
    setFixedSize(sizeHint());
}

TDiagonalForm::TDiagonalForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DiagonalForm"));
    setWindowTitle(QStringLiteral("斜线设置"));
    auto *group = new QGroupBox(QStringLiteral("斜线"), this);
    auto *grid = new QGridLayout(group);
    for (int i = 0; i < 6; ++i) {
        // The first three boxes are the left diagonals and the last three the right ones, each
        // group numbered 1 to 3. For i = 4 the caption says right and 2, the object is Check5, and
        // it sits in row 1, column 1.
        Checks[i] = new QCheckBox(QStringLiteral("%1斜线%2").arg(i < 3 ? QStringLiteral("左") : QStringLiteral("右")).arg(i % 3 + 1),
                                  group);
        Checks[i]->setObjectName(QStringLiteral("Check%1").arg(i + 1));
        grid->addWidget(Checks[i], i % 3, i / 3);
    }
    auto *v = new QVBoxLayout(this);
    v->addWidget(group);
    v->addLayout(okCancel(this, OkButton, CancelButton));
    setFixedSize(sizeHint());
}

qint32 TDiagonalForm::flags() const
{
    // The bits follow the order of Checks: the left lines take the low byte and the right lines
    // the next one. Left 1 with right 3 gives 0x1 | 0x400 = 0x401; no box ticked gives 0.
    static const qint32 bits[6] = {0x1, 0x2, 0x4, 0x100, 0x200, 0x400};
    qint32 f = 0;
    for (int i = 0; i < 6; ++i)
        if (Checks[i]->isChecked())
            f |= bits[i];
    return f;
}

TColorForm::TColorForm(QWidget *parent)
    : QDialog(parent), TextColor(packed(palette().color(QPalette::WindowText))), BackColor(kReportWhite)
{
    setObjectName(QStringLiteral("ColorForm"));
    setWindowTitle(QStringLiteral("颜色设置"));
    Sample = new QLabel(QStringLiteral("颜色设置"), this);
    Sample->setObjectName(QStringLiteral("Sample"));
    Sample->setAlignment(Qt::AlignCenter);
    Sample->setMinimumSize(180, 60);
    // A label does not paint its own background by default; without this the chosen back colour
    // would not show in the sample.
    Sample->setAutoFillBackground(true);
    QFont f = Sample->font();
    f.setBold(true);
    Sample->setFont(f);
    TextButton = NamedButton(this, "TextButton", QStringLiteral("前景色"), AutoDefault::Off);
    BackButton = NamedButton(this, "BackButton", QStringLiteral("背景色"), AutoDefault::Off);
    connect(TextButton, &QPushButton::clicked, this, [this] { chooseColor(true); });
    connect(BackButton, &QPushButton::clicked, this, [this] { chooseColor(false); });
    auto *choose = new QHBoxLayout;
    choose->addWidget(TextButton);
    choose->addWidget(BackButton);
    auto *v = new QVBoxLayout(this);
    v->addWidget(Sample);
    v->addLayout(choose);
    v->addLayout(okCancel(this, OkButton, CancelButton));
    // Comes after Sample exists, and shows the starting colours: the palette's text colour on
    // white.
    updateSample();
    setFixedSize(sizeHint());
}

// Stores the packed form and refreshes the sample at once; any transparency in the colour is lost.
void TColorForm::setTextColor(const QColor &c)
{
    TextColor = packed(c);
    updateSample();
}

void TColorForm::setBackColor(const QColor &c)
{
    BackColor = packed(c);
    updateSample();
}

void TColorForm::chooseColor(bool text)
{
    // Opens on the colour now in use. If the user cancels, both colours stay unchanged.
    QColorDialog dialog(ReportColor(text ? TextColor : BackColor), this);
    if (DialogRunner::exec(&dialog) != QDialog::Accepted)
        return;
    text ? setTextColor(dialog.selectedColor()) : setBackColor(dialog.selectedColor());
}

void TColorForm::updateSample()
{
    // Starts from the label's current palette, so only the two roles set here differ from it.
    QPalette p = Sample->palette();
    p.setColor(QPalette::WindowText, ReportColor(TextColor));
    p.setColor(QPalette::Window, ReportColor(BackColor));
    Sample->setPalette(p);
}

TFontForm::TFontForm(const QFont &font, quint32 textColor, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FontForm"));
    setWindowTitle(QStringLiteral("字体"));
    FontDialog = new QFontDialog(font, this);
    FontDialog->setObjectName(QStringLiteral("FontDialog"));
    // Qt::Widget takes away the window flag a dialog is born with, so the font dialog is laid out
    // inside this one instead of opening as a window of its own.
    FontDialog->setWindowFlags(Qt::Widget);
    // The embedded dialog hides its own buttons, because the OK and Cancel row below closes the
    // outer dialog.
    FontDialog->setOptions(QFontDialog::NoButtons | QFontDialog::ScalableFonts);
    FontDialog->setCurrentFont(font);
    ColorBox = new QComboBox(this);
    ColorBox->setObjectName(QStringLiteral("ColorBox"));
    // The standard colours of the font dialog, as 0x00BBGGRR.
    static const struct {
        const char *name;
        quint32 color;
    } standard[] = {{"黑色", 0x000000}, {"褐红色", 0x000080}, {"绿色", 0x008000}, {"橄榄色", 0x008080},
                    {"深蓝色", 0x800000}, {"紫色", 0x800080}, {"深青色", 0x808000}, {"灰色", 0x808080},
                    {"银色", 0xC0C0C0}, {"红色", 0x0000FF}, {"黄绿色", 0x00FF00}, {"黄色", 0x00FFFF},
                    {"蓝色", 0xFF0000}, {"紫红色", 0xFF00FF}, {"水绿色", 0xFFFF00}, {"白色", 0xFFFFFF}};
    // The packed colour travels as the item's data; textColor() and setTextColor() work on that
    // data and not on the name.
    for (const auto &c : standard)
        ColorBox->addItem(swatch(c.color), QString::fromUtf8(c.name), c.color);
    auto *label = new QLabel(QStringLiteral("颜色(&C):"), this);
    label->setBuddy(ColorBox);
    auto *colour = new QHBoxLayout;
    colour->addWidget(label);
    colour->addWidget(ColorBox);
    colour->addStretch();
    auto *v = new QVBoxLayout(this);
    v->addWidget(FontDialog);
    v->addLayout(colour);
    v->addLayout(okCancel(this, OkButton, CancelButton));
    // Has to follow the filling of the list, otherwise a standard colour would not be found and
    // would be added as a custom one.
    setTextColor(textColor);
}

QFont TFontForm::selectedFont() const { return FontDialog->currentFont(); }

quint32 TFontForm::textColor() const { return ColorBox->currentData().toUInt(); }

// Selects the entry with this colour, or appends a custom entry for it, so that textColor() gives
// back exactly what was set. On a fresh dialog 0x123456 is not among the 16 standard colours and
// becomes index 16; setting it again finds that entry instead of adding another.
void TFontForm::setTextColor(quint32 color)
{
    int i = ColorBox->findData(color);
    if (i < 0) {
        ColorBox->addItem(swatch(color), QStringLiteral("自定义"), color);
        i = ColorBox->count() - 1;
    }
    ColorBox->setCurrentIndex(i);
}

TVSplitForm::TVSplitForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("VSplitForm"));
    setWindowTitle(QStringLiteral("横向拆分单元格"));
    auto *group = new QGroupBox(QStringLiteral("拆分个数"), this);
    auto *h = new QHBoxLayout(group);
    Count = new QSpinBox(group);
    Count->setObjectName(QStringLiteral("Count"));
    // The smallest useful split is two parts, and the box starts there because its initial 0 is
    // raised to the minimum.
    Count->setRange(2, 50);
    h->addWidget(Count);
    auto *v = new QVBoxLayout(this);
    v->addWidget(group);
    v->addLayout(okCancel(this, OkButton, CancelButton));
    setFixedSize(sizeHint());
}

} // namespace velmora
