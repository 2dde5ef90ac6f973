#pragma once
// The template stream: the binary layout templates are stored in (files, the
// template tables' blobs, prepared pages). Three versions are read; the writer
// writes the current one. The reader trusts no count, length or reference: a
// stream is either read whole into a fresh template or refused.
#include "ReportModel.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <memory>

class QIODevice;

namespace velmora {

namespace ReportStream {

constexpr quint16 kVersion55 = 0xAA55; // cells without display format and picture
constexpr quint16 kVersion56 = 0xAA56; // cells with a display format
constexpr quint16 kVersion57 = 0xAA57; // cells with a display format and a picture
constexpr int kMaxTextBytes = 3000;

// What the reader accepts at most; a stream beyond them is refused.
constexpr qint32 kMaxLines = 100000;
constexpr qint32 kMaxCellsPerLine = 5000;
constexpr qint64 kMaxCells = 1000000;
constexpr qint64 kMaxPictureBytes = 64 * 1024 * 1024;
constexpr qint64 kMaxPicturePixels = 32 * 1024 * 1024;
constexpr qint32 kMaxPictureSide = 32768;
// Page pixels of any one size set by the user: the page (at least 1), a margin, a
// width, a dragged or preset height, an inset, a border.
constexpr qint32 kMaxGeometry = 100000;
// Page pixels of any laid-out value: an edge, a left, a line top, a height the
// layout measured. Sums and differences of two stay clear of overflowing at any zoom.
constexpr qint32 kMaxPosition = 1 << 26;
// A font's height and width (kMaxFontPixels) and its weight.
constexpr qint32 kMaxFontWeight = 1000;

struct WriteOptions {
    quint16 version = kVersion57;
    // The text written for a cell (a prepared page writes its page-time values); none: the cell's text.
    std::function<QString(const TReportCell &)> cellText;
    // Prepared pages carry no display formats.
    bool emptyDisplayFormats = false;
};

// The template as a stream. Texts longer than the stream holds are cut at a
// character boundary to kMaxTextBytes.
QByteArray write(const ReportTemplate &tpl, const WriteOptions &options = {});

struct ReadResult {
    std::unique_ptr<ReportTemplate> tpl; // none when the stream was refused
    qint64 size = 0;                     // bytes the template took
    quint16 version = 0;
    QString error;                       // why it was refused (for the log and the tests)
    explicit operator bool() const { return tpl != nullptr; }
};
// Reads one template from the start of `bytes` into a fresh template; the
// computed fields are as stored (the caller runs its layout pass).
ReadResult read(QByteArrayView bytes);

// The same over a device at `position`: the writer leaves the device after the
// template; the reader reads the rest of the device and leaves it after the
// template when it is sound, where it was otherwise.
bool write(const ReportTemplate &tpl, QIODevice &device, qint64 position, const WriteOptions &options = {});
ReadResult read(QIODevice &device, qint64 position);

} // namespace ReportStream

} // namespace velmora
