#pragma once
// What the template cells need of text: GBK bytes at the stream's boundary, the
// 60-byte font record a template stores, and the one text layout that measures
// a cell for the layout pass and draws it on screen, preview and printer alike.
#include <QByteArray>
#include <QByteArrayView>
#include <QFont>
#include <QString>

class QPainter;
class QColor;
class QRect;

namespace velmora {

// Template texts are GBK inside the stream; GB18030 is its superset both ways.
QString ReportTextFromGbk(QByteArrayView bytes);
QByteArray ReportTextToGbk(const QString &text);
// The GBK form of `text` cut at a character boundary to at most `maxBytes`.
QByteArray ReportTextToGbk(const QString &text, int maxBytes);

// Screen resolution the page pixels are measured at (96 when there is no screen).
int ReportScreenDpiX();
int ReportScreenDpiY();

// While one lives (on this thread), the screen counts as 96 dpi and texts are
// measured with nominal metrics that need no installed font: a character of
// the font's height is that many pixels wide (half of it for ASCII), a line is
// a quarter taller. Layouts made meanwhile are the same on every machine; the
// default templates are made so (every reader lays a template out anew).
class ReportReferenceMetrics {
public:
    ReportReferenceMetrics();
    ~ReportReferenceMetrics();
    ReportReferenceMetrics(const ReportReferenceMetrics &) = delete;
    ReportReferenceMetrics &operator=(const ReportReferenceMetrics &) = delete;
    static bool active();
};

// The tallest font drawn, in pixels of the page: larger heights are drawn at this
// size, made at most this size, and refused in a template read.
constexpr qint32 kMaxFontPixels = 2000;

// The font record as a template stores it (LOGFONTA, 60 bytes, packed). The
// face name is kept as its 32 raw bytes, so a record read is written back unchanged.
struct TLogFont {
    static constexpr int kSize = 60;
    qint32 lfHeight = 0;
    qint32 lfWidth = 0;
    qint32 lfEscapement = 0;
    qint32 lfOrientation = 0;
    qint32 lfWeight = 0;
    quint8 lfItalic = 0;
    quint8 lfUnderline = 0;
    quint8 lfStrikeOut = 0;
    quint8 lfCharSet = 0;
    quint8 lfOutPrecision = 0;
    quint8 lfClipPrecision = 0;
    quint8 lfQuality = 0;
    quint8 lfPitchAndFamily = 0;
    char lfFaceName[32] = {};

    bool operator==(const TLogFont &) const = default;

    QString faceName() const;
    void setFaceName(const QString &name); // GBK, cut to 31 bytes, zero-filled
    void write(char *out) const;           // exactly kSize bytes
    static TLogFont read(const char *in);  // exactly kSize bytes
    // A 12-point 宋体 at the screen's resolution, the default of every new cell.
    static TLogFont cellDefault();
};

// The one mapping between the record and Qt's font.
QFont FontFromLogFont(const TLogFont &lf);
// The record of `font`, keeping the bytes of `base` that the font does not say
// (character set, precisions, quality, pitch and family).
TLogFont LogFontFromFont(const QFont &font, const TLogFont &base = TLogFont::cellDefault());

// Cell text as it is laid out: word-wrapped (long words broken anywhere) inside
// `width` pixels, aligned 0 left, 1 centred, 2 right (others left).
struct ReportTextMetrics {
    // Height of `text` laid out in `width`; an empty text counts one line. A text
    // ending in a line break (two characters or more) counts the empty last line.
    static int height(const TLogFont &font, int width, const QString &text, int horzAlign);
    // Width of `text` on one line. Under ReportReferenceMetrics a nominal width
    // no narrower than the common CJK fonts draw figures (a digit 0.56 of the
    // height, "," and "." 0.3, other ASCII 0.5, the rest 1).
    static int width(const TLogFont &font, const QString &text);
};
// A number, an amount or a date (digits with signs, separators, a currency mark
// or a time): laid out on one line and, when wider than its cell, drawn smaller
// to fit instead of being broken inside.
bool ReportTextIsFigure(const QString &text);
// Draws `text` into `rect` (page pixels of the painter) laid out in `wrapWidth`,
// the width height() measured it in, so that drawing wraps where measuring did.
void DrawReportText(QPainter &painter, const QRect &rect, int wrapWidth, const TLogFont &font, const QString &text,
                    int horzAlign, const QColor &color);

} // namespace velmora
