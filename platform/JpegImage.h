#pragma once
// Pictures of files and blobs: JPEG decoded by libjpeg under our own error
// handler (a damaged file raises an error instead of ending the program), BMP and
// anything else by Qt. Pictures over kMaxPicturePixels are refused before any
// pixel memory is taken.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <stdexcept>

namespace velmora {

// A picture that cannot be read or decoded, or is too large.
class PictureError : public std::runtime_error {
public:
    explicit PictureError(const QString &what) : std::runtime_error(what.toStdString()) {}
};

// Width times height of the largest picture decoded (8192 x 8192).
inline constexpr qint64 kMaxPicturePixels = 8192LL * 8192LL;

// JPEG data to an RGB image. Throws PictureError.
QImage DecodeJpeg(const QByteArray &bytes);
QImage DecodeJpegFile(const QString &path);
// A blob of any picture kind: JPEG (known by its start marker) through libjpeg,
// others through Qt. Throws PictureError.
QImage DecodePicture(const QByteArray &bytes);
// Bytes that a file named `fileName` holds, as the kind its name says: ".jpg" and
// ".jpeg" (any letter case) JPEG through libjpeg, ".bmp" BMP only, others any kind
// Qt reads. Throws PictureError.
QImage DecodePictureAs(const QByteArray &bytes, const QString &fileName);
// A file: ".jpg" and ".jpeg" (any letter case) through libjpeg, others through Qt.
// Throws PictureError.
QImage LoadPicture(const QString &path);

} // namespace velmora
