/*
 * Runs the menu commands that choose the input method, the background picture and the window
 * colour, and keeps each choice in the settings. The commands enter themselves with the main
 * window during static initialisation and look up the widget they change only when run. The
 * picture helpers open the settings key themselves through one checked opener, while colour and
 * input method go through the registry string functions. Reading back is separate from the
 * commands, so a caller can fetch a stored picture or colour without any dialog.
 */
#include "MainPictureUnit.h"
#include "DirOpenFormUnit.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "MainFormUnit.h"
#include "Prompt.h"
#include "SelectImesFormUnit.h"
#include "Settings.h"

#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QRadioButton>
#include <QSettings>

namespace velmora {

namespace {

// Gives a key that can be written, or null after the error message has been shown. Callers
// therefore return quietly on null, and even the plain read of the picture path needs a writable
// key.
std::unique_ptr<QSettings> openKey()
{
    auto s = Settings::open();
    if (!s || s->status() != QSettings::NoError || !s->isWritable()) {
        ShowErrorMsg(kMsgKeyError);
        return nullptr;
    }
    return s;
}

} // namespace

void PaintPanelColor(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    // Without auto-fill a child widget does not paint its Window colour, so the palette change
    // alone would not show.
    w->setAutoFillBackground(true);
}

QString ChooseMainPicture(const QString &imageFile)
{
    if (imageFile.isEmpty())
        return {};
    // The key is opened before the dialog, so the user is not asked for a file that could not be
    // stored.
    auto s = openKey();
    if (!s)
        return {};
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("BMP,JPG,JPEG (*.bmp *.BMP *.Bmp *.jpg *.JPG *.jpeg *.JPEG *.Jpeg)"));
    dialog.setDirectory(PickerStartFolder());
    if (DialogRunner::exec(&dialog) != QDialog::Accepted)
        return {};
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty())
        return {};
    // An absolute path keeps the stored value valid whatever the working directory is at a later
    // start.
    const QString path = QFileInfo(files.first()).absoluteFilePath();
    if (!QFileInfo(path).isFile()) {
        ShowPromptMsg(kMsgPictureMissing);
        return {};
    }
    s->setValue(imageFile, path);
    s->sync();
    return path;
}

void ClearMainPicture(const QString &imageFile)
{
    if (imageFile.isEmpty())
        return;
    auto s = openKey();
    if (!s)
        return;
    s->remove(imageFile);
    s->sync();
}

QString ReadMainPicturePath(const QString &imageFile)
{
    if (imageFile.isEmpty())
        return {};
    auto s = openKey();
    if (!s)
        return {};
    const QString path = s->value(imageFile).toString();
    // A picture deleted or moved since it was stored reads as empty; the stored value itself
    // stays.
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

bool ReadMainColor(QColor &colour)
{
    QString text;
    ReadRegIntString(kColorValue, text);
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    // Text that is not a whole number never reaches the colour conversion. "255" parses and, in
    // the BGR layout, means pure red; "red" or an empty text gives false and leaves `colour` as
    // the caller set it.
    const std::optional<QColor> c = ok ? ColorFromInteger(v) : std::nullopt;
    if (c)
        colour = *c;
    return c.has_value();
}

void SelectImesCommand()
{
    TSelectImesForm form;
    if (DialogRunner::exec(&form) == QDialog::Accepted) {
        G().ImeName = form.chosenName();
        WriteRegString(kImeValue, G().ImeName);
    }
}

void MainPictureCommand(QLabel *Image1, const QString &imageFile)
{
    TSelectItemsForm chooser;
    chooser.setWindowTitle(QStringLiteral("操作选择窗口"));
    chooser.RadioButton1->setText(QStringLiteral("设置新的窗口背景图像"));
    chooser.RadioButton2->setText(QStringLiteral("清除窗口背景图像"));
    if (DialogRunner::exec(&chooser) != QDialog::Accepted)
        return;
    if (chooser.RadioButton1->isChecked()) {
        const QString path = ChooseMainPicture(imageFile);
        // An empty path means cancelled or failed, and the picture on show then stays as it is.
        if (!path.isEmpty() && Image1) {
            // A file that cannot be decoded raises PictureError to the application's handler.
            Image1->setPixmap(QPixmap::fromImage(LoadPicture(path)));
            if (Image1->parentWidget())
                Image1->setGeometry(Image1->parentWidget()->rect());
            Image1->show();
            // Lowered below its siblings, the picture acts as a background and does not cover the
            // other widgets of the panel.
            Image1->lower();
        }
    } else if (chooser.RadioButton2->isChecked()) {
        ClearMainPicture(imageFile);
        if (Image1)
            Image1->hide();
    }
}

void MainColorCommand(QWidget *Panel1)
{
    // The dialog starts from the panel's present colour, or white when there is no panel.
    QColorDialog dialog(Panel1 ? Panel1->palette().color(QPalette::Window) : QColor(Qt::white));
    dialog.setObjectName(QStringLiteral("ColorDialog1"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (DialogRunner::exec(&dialog) != QDialog::Accepted)
        return;
    const QColor colour = dialog.selectedColor().isValid() ? dialog.selectedColor() : dialog.currentColor();
    ShowPromptMsg(kMsgColorHint);
    if (Panel1)
        PaintPanelColor(Panel1, colour);
    WriteRegString(kColorValue, QString::number(ColorToInteger(colour)));
}

namespace {
// The initialiser exists for its side effect; the bool only gives the registrations a place to
// run.
const bool registered = [] {
    TMainForm::registerCommand(QStringLiteral("SelectImes"), [](TMainForm *) { SelectImesCommand(); });
    TMainForm::registerCommand(QStringLiteral("MainPicture"), [](TMainForm *main) {
        MainPictureCommand(main ? main->findChild<QLabel *>(QStringLiteral("Image1")) : nullptr, kPictureValue);
    });
    TMainForm::registerCommand(QStringLiteral("MainColor"), [](TMainForm *main) {
        MainColorCommand(main ? main->findChild<QWidget *>(QStringLiteral("Panel1")) : nullptr);
    });
    return true;
}();
} // namespace

} // namespace velmora
