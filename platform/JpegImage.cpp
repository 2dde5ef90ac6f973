/*
 * Turns picture bytes or files into a QImage along two paths: JPEG data goes through jpegOf to
 * decodeJpeg and libjpeg, the rest through qtImageOf and QImageReader. The entry points differ in
 * how they pick the path, DecodePicture by the leading bytes, DecodePictureAs and LoadPicture by
 * the file name. Below that, libjpeg errors travel by longjmp back into decodeJpeg, come out as an
 * Outcome, and become a PictureError only in jpegOf, so no C++ exception is thrown through
 * libjpeg's C frames.
 */
#include "JpegImage.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace velmora {
namespace {

// `base` must stay the first member: libjpeg knows only a pointer to it, and jpegErrorExit casts
// that pointer back to the whole struct.
struct JpegErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg's default handler ends the process: ours jumps back to decodeJpeg.
void jpegErrorExit(j_common_ptr cinfo)
{
    auto *err = reinterpret_cast<JpegErrorManager *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    // Must not return, since libjpeg does not expect error_exit to come back. The jump target is
    // valid only while decodeJpeg is still running.
    std::longjmp(err->jump, 1);
}

// Warnings (a corrupt or short stream is decoded as far as it goes) are not printed.
void jpegSilent(j_common_ptr, int) {}

enum class Outcome { Decoded, Failed, TooLarge };

// Decodes into `out` (RGB888). Only plain data lives between setjmp and longjmp:
// the image is owned by the caller, and `width`/`height` report a refused size.
Outcome decodeJpeg(const unsigned char *data, unsigned long size, QImage *out, char *message, qint64 *width,
                   qint64 *height)
{
    jpeg_decompress_struct cinfo;
    JpegErrorManager err;
    cinfo.err = jpeg_std_error(&err.base);
    // The overrides come after jpeg_std_error, which fills in every handler, and before
    // jpeg_create_decompress, which can already raise an error.
    err.base.error_exit = jpegErrorExit;
    err.base.emit_message = jpegSilent;
    err.message[0] = '\0';
    // Zero on the direct call, 1 when jpegErrorExit jumps here. `out` may then hold a partly
    // filled image, which jpegOf drops by throwing.
    if (setjmp(err.jump)) {
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", err.message);
        jpeg_destroy_decompress(&cinfo);
        return Outcome::Failed;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, size);
    jpeg_read_header(&cinfo, TRUE);
    // Set after the header is read, because jpeg_read_header puts in its own default, and before
    // the start, which fixes the conversion. Grey files thus also give three bytes a pixel.
    cinfo.out_color_space = JCS_RGB;
    jpeg_calc_output_dimensions(&cinfo);
    *width = cinfo.output_width;
    *height = cinfo.output_height;
    // Exactly 8192 x 8192 = 67108864 passes; 9000 x 8000 = 72000000 is refused.
    if (*width * *height > kMaxPicturePixels) {
        jpeg_destroy_decompress(&cinfo);
        return Outcome::TooLarge;
    }
    jpeg_start_decompress(&cinfo);
    *out = QImage(int(cinfo.output_width), int(cinfo.output_height), QImage::Format_RGB888);
    if (out->isNull()) {
        std::snprintf(message, JMSG_LENGTH_MAX, "out of memory");
        jpeg_destroy_decompress(&cinfo);
        return Outcome::Failed;
    }
    // jpeg_read_scanlines advances output_scanline itself. Rows go straight into the image, and
    // scanLine accounts for Qt's padding to four bytes: a width of 5 needs 15 bytes but takes 16.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out->scanLine(int(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return Outcome::Decoded;
}

QString tooLarge(qint64 width, qint64 height)
{
    return QStringLiteral("图像太大: %1 x %2").arg(width).arg(height);
}

// `source` names the file in messages; empty for a blob.
QString formatError(const QString &source, const QString &detail = {})
{
    // With source "a.jpg" and detail "out of memory" the text ends in ": a.jpg out of memory";
    // without a source the detail follows after a blank.
    QString text = QStringLiteral("图像文件格式错误");
    if (!source.isEmpty())
        text += QStringLiteral(": ") + source;
    if (!detail.isEmpty())
        text += QLatin1Char(' ') + detail;
    return text;
}

QImage jpegOf(const QByteArray &bytes, const QString &source)
{
    if (bytes.isEmpty())
        throw PictureError(formatError(source));
    QImage image;
    char message[JMSG_LENGTH_MAX] = {0};
    qint64 width = 0, height = 0;
    switch (decodeJpeg(reinterpret_cast<const unsigned char *>(bytes.constData()),
                       static_cast<unsigned long>(bytes.size()), &image, message, &width, &height)) {
    case Outcome::Decoded:
        return image;
    case Outcome::TooLarge:
        throw PictureError(tooLarge(width, height));
    case Outcome::Failed:
        break;
    }
    throw PictureError(formatError(source, QString::fromLocal8Bit(message)));
}

// `format` empty: the kind the bytes show; else that kind only.
QImage qtImageOf(QIODevice *device, const QString &source, const QByteArray &format = {})
{
    QImageReader reader(device, format);
    // Off for a named format, as the reader would otherwise fall back to probing the content and
    // accept another kind.
    reader.setAutoDetectImageFormat(format.isEmpty());
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxPicturePixels)
        throw PictureError(tooLarge(size.width(), size.height()));
    const QImage image = reader.read();
    if (image.isNull())
        throw PictureError(formatError(source));
    return image;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw PictureError(QStringLiteral("图像文件不能打开: ") + path);
    return f.readAll();
}

bool isJpegName(const QString &path)
{
    // suffix() takes what follows the last dot, so "a.b.JPG" counts as JPEG.
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
}

} // namespace

QImage DecodeJpeg(const QByteArray &bytes) { return jpegOf(bytes, QString()); }

QImage DecodeJpegFile(const QString &path) { return jpegOf(readFile(path), path); }

QImage DecodePicture(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return DecodeJpeg(bytes);
    QBuffer buffer;
    // The data goes in before open, since QBuffer ignores setData while open.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return qtImageOf(&buffer, QString());
}

QImage DecodePictureAs(const QByteArray &bytes, const QString &fileName)
{
    if (isJpegName(fileName))
        return jpegOf(bytes, fileName);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const bool bmp = QFileInfo(fileName).suffix().compare(QLatin1String("bmp"), Qt::CaseInsensitive) == 0;
    return qtImageOf(&buffer, fileName, bmp ? QByteArray("BMP") : QByteArray());
}

QImage LoadPicture(const QString &path)
{
    if (isJpegName(path))
        return DecodeJpegFile(path);
    QByteArray bytes = readFile(path);
    // The buffer reads `bytes` in place, so the array must outlive it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return qtImageOf(&buffer, path);
}

} // namespace velmora
