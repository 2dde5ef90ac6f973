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

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace velmora {

namespace {

struct JpegErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr cinfo)
{
    auto *err = reinterpret_cast<JpegErrorManager *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void jpegSilent(j_common_ptr, int) {}

// Decodes into `out` (RGB888); false with `message` on failure. Only plain data
// lives between setjmp and longjmp.
bool decodeJpeg(const unsigned char *data, unsigned long size, QImage *out, char *message)
{
    jpeg_decompress_struct cinfo;
    JpegErrorManager err;
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = jpegErrorExit;
    err.base.emit_message = jpegSilent;
    err.message[0] = '\0';
    if (setjmp(err.jump)) {
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", err.message);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, size);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    *out = QImage(int(cinfo.output_width), int(cinfo.output_height), QImage::Format_RGB888);
    if (out->isNull()) {
        std::snprintf(message, JMSG_LENGTH_MAX, "out of memory");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out->scanLine(int(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

bool isJpegName(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
}

std::unique_ptr<QSettings> openKey()
{
    auto s = Settings::open();
    if (!s || s->status() != QSettings::NoError || !s->isWritable()) {
        ShowErrorMsg(kMsgKeyError);
        return nullptr;
    }
    return s;
}

void paintPanel(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

} // namespace

QImage DecodeJpegFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw PictureError(QStringLiteral("图像文件不能打开: ") + path);
    const QByteArray bytes = f.readAll();
    QImage image;
    char message[JMSG_LENGTH_MAX] = {0};
    if (bytes.isEmpty() ||
        !decodeJpeg(reinterpret_cast<const unsigned char *>(bytes.constData()), static_cast<unsigned long>(bytes.size()),
                    &image, message))
        throw PictureError(QStringLiteral("图像文件格式错误: ") + path + QStringLiteral(" ") +
                           QString::fromLocal8Bit(message));
    return image;
}

QImage LoadMainPicture(const QString &path)
{
    if (isJpegName(path))
        return DecodeJpegFile(path);
    QImage image(path);
    if (image.isNull())
        throw PictureError(QStringLiteral("图像文件格式错误: ") + path);
    return image;
}

QString ChooseMainPicture(const QString &imageFile)
{
    if (imageFile.isEmpty())
        return {};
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
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

qlonglong ColorToInteger(const QColor &c)
{
    return qlonglong(c.red()) | (qlonglong(c.green()) << 8) | (qlonglong(c.blue()) << 16);
}

QColor ColorFromInteger(qlonglong v)
{
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

bool ReadMainColor(QColor &colour)
{
    QString text;
    ReadRegIntString(kColorValue, text);
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok)
        return false;
    colour = ColorFromInteger(v);
    return true;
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
        if (!path.isEmpty() && Image1) {
            // A file that cannot be decoded raises PictureError to the application's handler.
            Image1->setPixmap(QPixmap::fromImage(LoadMainPicture(path)));
            if (Image1->parentWidget())
                Image1->setGeometry(Image1->parentWidget()->rect());
            Image1->show();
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
    QColorDialog dialog(Panel1 ? Panel1->palette().color(QPalette::Window) : QColor(Qt::white));
    dialog.setObjectName(QStringLiteral("ColorDialog1"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (DialogRunner::exec(&dialog) != QDialog::Accepted)
        return;
    const QColor colour = dialog.selectedColor().isValid() ? dialog.selectedColor() : dialog.currentColor();
    ShowPromptMsg(kMsgColorHint);
    if (Panel1)
        paintPanel(Panel1, colour);
    WriteRegString(kColorValue, QString::number(ColorToInteger(colour)));
}

namespace {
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
