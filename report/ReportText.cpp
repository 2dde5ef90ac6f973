/*
 * Converts texts between QString and GB18030 bytes, packs and unpacks font records, and measures
 * and draws cell text. Measuring with real fonts and drawing share one path: fontEntry turns the
 * record into a QFont with one fixed line height, layoutText normalises the line breaks, and
 * layoutLines wraps. Figures leave that path, counting one line when measured and shrinking to the
 * width when drawn. Converters, fonts and measured heights are kept per thread, so nothing here is
 * locked. While a ReportReferenceMetrics lives, heights, widths and the resolution come from fixed
 * arithmetic; drawing still uses the real fonts.
 */
#include "ReportText.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QScreen>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextLayout>
#include <QtEndian>
#include <cmath>
#include <cstring>

namespace velmora {

// Opening a converter by name is costly; one of each serves every text.
static QStringDecoder &gbkDecoder()
{
    // The decoder carries state from call to call, so each thread has its own and every user
    // resets it first.
    thread_local QStringDecoder decoder("GB18030");
    return decoder;
}
static QStringEncoder &gbkEncoder()
{
    thread_local QStringEncoder encoder("GB18030");
    return encoder;
}

// ASCII bytes mean the same in GB18030 and Latin-1, so such texts can skip the converter.
static bool isAscii(QByteArrayView bytes)
{
    for (char c : bytes)
        if (uchar(c) >= 0x80)
            return false;
    return true;
}

QString ReportTextFromGbk(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return QString();
    if (isAscii(bytes))
        return QString::fromLatin1(bytes.data(), bytes.size());
    QStringDecoder &decoder = gbkDecoder();
    // A text cut inside a character leaves its lead byte waiting in the decoder; without the reset
    // it would join the first byte of the next text.
    decoder.resetState();
    return decoder.decode(bytes);
}

QByteArray ReportTextToGbk(const QString &text)
{
    if (text.isEmpty())
        return QByteArray();
    bool ascii = true;
    for (QChar c : text)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return text.toLatin1();
    QStringEncoder &encoder = gbkEncoder();
    encoder.resetState();
    return encoder.encode(text);
}

// Encodes the whole text first and goes character by character only when that is too long. With
// maxBytes 31, sixteen two-byte characters (32 bytes) give fifteen, 30 bytes: the result may be
// shorter than the limit but never ends in half a character.
QByteArray ReportTextToGbk(const QString &text, int maxBytes)
{
    QByteArray bytes = ReportTextToGbk(text);
    if (bytes.size() <= maxBytes)
        return bytes;
    // Cut before the first character that would cross the limit.
    QStringEncoder &encoder = gbkEncoder();
    // The full encoding above went through the same encoder and may have left an unpaired
    // surrogate pending.
    encoder.resetState();
    QByteArray out;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is one character and must be encoded in one step; a high surrogate at
        // the very end goes alone.
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray one = encoder.encode(QStringView(text).mid(i, n));
        // Stops at the first character that does not fit, even if a shorter one follows, so the
        // result is always a prefix of the text.
        if (out.size() + one.size() > maxBytes)
            break;
        out += one;
        i += n;
    }
    return out;
}

namespace {
// A depth and not a flag, so that scopes may nest: the inner one ending leaves the outer one in
// force.
thread_local int referenceDepth = 0;
}

ReportReferenceMetrics::ReportReferenceMetrics() { ++referenceDepth; }
ReportReferenceMetrics::~ReportReferenceMetrics() { --referenceDepth; }
bool ReportReferenceMetrics::active() { return referenceDepth > 0; }

static int screenDpi(bool horizontal)
{
    // Tested before the screen, so a reference layout gets 96 even where a screen reports
    // something else.
    if (ReportReferenceMetrics::active())
        return 96;
    // The cast gives null without an application or with a plain QCoreApplication, which has no
    // screens; both end at 96.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        if (QScreen *screen = app->primaryScreen()) {
            const qreal dpi = horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
            if (dpi > 0)
                return int(std::lround(dpi));
        }
    return 96;
}

int ReportScreenDpiX() { return screenDpi(true); }
int ReportScreenDpiY() { return screenDpi(false); }

// ---- the font record ----

QString TLogFont::faceName() const
{
    // A name may fill all 32 bytes with no terminator; memchr then finds nothing and the whole
    // field is taken.
    const char *end = static_cast<const char *>(std::memchr(lfFaceName, 0, sizeof lfFaceName));
    return ReportTextFromGbk(QByteArrayView(lfFaceName, end ? end - lfFaceName : qsizetype(sizeof lfFaceName)));
}

void TLogFont::setFaceName(const QString &name)
{
    // The whole field is cleared, not just terminated: records are compared and used as cache keys
    // by all their bytes, so the tail of a longer earlier name would make equal fonts differ.
    std::memset(lfFaceName, 0, sizeof lfFaceName);
    const QByteArray bytes = ReportTextToGbk(name, int(sizeof lfFaceName) - 1);
    std::memcpy(lfFaceName, bytes.constData(), size_t(bytes.size()));
}

// Five little-endian 32-bit values at 0 to 19, eight single bytes at 20 to 27, the raw face name
// at 28 to 59. The same 60 bytes serve as the key of the font and height caches, so every field
// must be written.
void TLogFont::write(char *out) const
{
    const qint32 ints[5] = {lfHeight, lfWidth, lfEscapement, lfOrientation, lfWeight};
    for (int i = 0; i < 5; ++i)
        qToLittleEndian<qint32>(ints[i], out + 4 * i);
    const quint8 bytes[8] = {lfItalic, lfUnderline, lfStrikeOut, lfCharSet,
                             lfOutPrecision, lfClipPrecision, lfQuality, lfPitchAndFamily};
    std::memcpy(out + 20, bytes, 8);
    std::memcpy(out + 28, lfFaceName, 32);
}

// Mirrors write() offset by offset and checks no value; FontFromLogFont bounds the height and
// weight when it makes a font.
TLogFont TLogFont::read(const char *in)
{
    TLogFont f;
    f.lfHeight = qFromLittleEndian<qint32>(in);
    f.lfWidth = qFromLittleEndian<qint32>(in + 4);
    f.lfEscapement = qFromLittleEndian<qint32>(in + 8);
    f.lfOrientation = qFromLittleEndian<qint32>(in + 12);
    f.lfWeight = qFromLittleEndian<qint32>(in + 16);
    const auto *b = reinterpret_cast<const quint8 *>(in + 20);
    f.lfItalic = b[0];
    f.lfUnderline = b[1];
    f.lfStrikeOut = b[2];
    f.lfCharSet = b[3];
    f.lfOutPrecision = b[4];
    f.lfClipPrecision = b[5];
    f.lfQuality = b[6];
    f.lfPitchAndFamily = b[7];
    std::memcpy(f.lfFaceName, in + 28, 32);
    return f;
}

TLogFont TLogFont::cellDefault()
{
    TLogFont f;
    // 120 tenths of a point over 720 to the inch: at 96 dpi 16 pixels, at 120 dpi 20. Adding 0.5
    // before truncating rounds to the nearest pixel, and the minus marks a character height.
    f.lfHeight = -int(std::trunc(ReportScreenDpiY() * 120.0 / 720.0 + 0.5));
    f.lfCharSet = 1; // DEFAULT_CHARSET
    f.setFaceName(QStringLiteral("宋体"));
    return f;
}

QFont FontFromLogFont(const TLogFont &lf)
{
    QFont font;
    const QString face = lf.faceName();
    // 宋体 is rarely installed here; the CJK fallback of the system draws it.
    font.setFamilies({face.isEmpty() ? QStringLiteral("宋体") : face, QStringLiteral("WenQuanYi Micro Hei")});
    // A negative height is the character height, a positive one the cell height
    // (taken as the character height: the difference is the font's inner leading).
    const qint64 px = lf.lfHeight == 0 ? 16 : qAbs(qint64(lf.lfHeight));
    // The height was widened to 64 bits before qAbs because the lowest 32-bit value has no
    // positive counterpart there. After the bound to 1..kMaxFontPixels the cast to int cannot
    // overflow.
    font.setPixelSize(int(qBound(qint64(1), px, qint64(kMaxFontPixels))));
    // A weight of 0 or less leaves QFont's normal weight; others are held to the 1 to 1000 QFont
    // accepts.
    if (lf.lfWeight > 0)
        font.setWeight(QFont::Weight(qBound(1, int(lf.lfWeight), 1000)));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    return font;
}

// Starts from a copy of `base`, so escapement and orientation are kept too, along with what the
// font cannot express.
TLogFont LogFontFromFont(const QFont &font, const TLogFont &base)
{
    TLogFont lf = base;
    int px = font.pixelSize();
    // pixelSize() is -1 for a font set in points; 12 points at 96 dpi then become 16 pixels.
    if (px <= 0)
        px = int(std::lround(font.pointSizeF() * ReportScreenDpiY() / 72.0));
    lf.lfHeight = -qBound(1, px, kMaxFontPixels);
    lf.lfWidth = 0;
    lf.lfWeight = font.weight() == QFont::Normal ? 400 : int(font.weight());
    lf.lfItalic = font.italic() ? 1 : 0;
    lf.lfUnderline = font.underline() ? 1 : 0;
    lf.lfStrikeOut = font.strikeOut() ? 1 : 0;
    // Only the first family is stored, so a font made by FontFromLogFont gives back its own face
    // and not the fallback listed after it.
    lf.setFaceName(font.families().isEmpty() ? font.family() : font.families().constFirst());
    return lf;
}

// ---- the text layout ----

namespace {

struct FontEntry {
    QFont font;
    int lineHeight = 0;
};

// The reference points into the hash: use it before the next call on this thread, which may insert
// or clear and so invalidate it.
const FontEntry &fontEntry(const TLogFont &lf)
{
    thread_local QHash<QByteArray, FontEntry> fonts;
    QByteArray key(TLogFont::kSize, Qt::Uninitialized);
    lf.write(key.data());
    auto it = fonts.find(key);
    if (it == fonts.end()) {
        if (fonts.size() > 256)
            fonts.clear();
        FontEntry e;
        e.font = FontFromLogFont(lf);
        e.lineHeight = QFontMetrics(e.font).height();
        it = fonts.insert(key, e);
    }
    return *it;
}

// Line breaks of the edit control become the layout's own; a final break is
// taken off and counted by the caller.
QString layoutText(const QString &text, bool *trailingBreak)
{
    QString t = text;
    *trailingBreak = t.size() >= 2 && t.endsWith(QLatin1String("\r\n"));
    if (*trailingBreak)
        t.chop(2);
    // The pairs go first; otherwise each "\r\n" would turn into two breaks.
    t.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    t.replace(QLatin1Char('\r'), QChar::LineSeparator);
    return t;
}

} // namespace

// "-1,234.50" and "2024-01-31 12:30" are figures; "12 kg", "--" and anything with a line break or
// two spaces in a row are not.
bool ReportTextIsFigure(const QString &text)
{
    if (text.isEmpty() || text.size() > 64 || text.front() == QLatin1Char(' ') || text.back() == QLatin1Char(' '))
        return false;
    static const QString signs = QStringLiteral("+-.,:/%()¥$ ");
    bool digit = false;
    QChar previous;
    for (const QChar c : text) {
        // isDigit() also accepts the digits of other scripts, hence the range test.
        if (c.isDigit() && c.unicode() < 0x80)
            digit = true;
        else if (!signs.contains(c) || (c == QLatin1Char(' ') && previous == QLatin1Char(' ')))
            return false;
        previous = c;
    }
    return digit;
}

namespace {

Qt::Alignment horzAlignment(int horzAlign)
{
    return horzAlign == 1 ? Qt::AlignHCenter : horzAlign == 2 ? Qt::AlignRight : Qt::AlignLeft;
}

// Lays `text` out in `width`; the number of lines (at least one).
int layoutLines(QTextLayout &layout, const QString &text, const FontEntry &fe, int width, int horzAlign)
{
    layout.setText(text);
    layout.setFont(fe.font);
    QTextOption option(horzAlignment(horzAlign));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    int lines = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(qMax(1, width));
        // Lines are set at the cell font's fixed pitch, not at their own heights, so a fallback
        // face with taller glyphs cannot make the text differ from lines times lineHeight, which
        // is what height() returns.
        line.setPosition(QPointF(0, lines * fe.lineHeight));
        ++lines;
    }
    layout.endLayout();
    return qMax(1, lines);
}

// Everything a measured height depends on; a new input to the layout must join the key and its
// hash, or stale heights are returned.
struct MeasureKey {
    QByteArray font;
    QString text;
    int width;
    int align;
    bool operator==(const MeasureKey &) const = default;
};
size_t qHash(const MeasureKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.font, k.text, k.width, k.align);
}

} // namespace

namespace {

// The nominal measure of ReportReferenceMetrics: greedy wrapping of fixed advances.
int nominalHeight(const TLogFont &font, int width, const QString &text)
{
    const int px = qMax(1, int(qAbs(font.lfHeight)));
    // A quarter of the height, rounded up: 16 gives a line of 20, 10 gives 13.
    const int lineHeight = px + (px + 3) / 4;
    if (ReportTextIsFigure(text))
        return lineHeight;
    bool trailing = false;
    const QString t = layoutText(text, &trailing);
    int lines = 1;
    int used = 0;
    for (const QChar c : t) {
        if (c == QChar::LineSeparator) {
            ++lines;
            used = 0;
            continue;
        }
        const int advance = c.unicode() < 0x80 ? (px + 1) / 2 : px;
        // Breaks between any two characters, not at words. At height 16 and width 40 five ASCII
        // characters of 8 fit and the sixth wraps. The test for `used` keeps a character wider
        // than the cell on its line instead of leaving an empty one before it.
        if (used > 0 && used + advance > width) {
            ++lines;
            used = 0;
        }
        used += advance;
    }
    return (lines + (trailing ? 1 : 0)) * lineHeight;
}

} // namespace

int ReportTextMetrics::height(const TLogFont &font, int width, const QString &text, int horzAlign)
{
    // Decided before the cache is touched, so nominal and real heights never mix in it.
    if (ReportReferenceMetrics::active())
        return nominalHeight(font, width, text);
    // The same cells are measured again and again by every layout pass and page.
    thread_local QHash<MeasureKey, int> cache;
    // Alignments other than 1 and 2 are laid out left, so they share the key of 0.
    MeasureKey key{QByteArray(TLogFont::kSize, Qt::Uninitialized), text, width, horzAlign == 1 || horzAlign == 2 ? horzAlign : 0};
    font.write(key.font.data());
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    const FontEntry &fe = fontEntry(font);
    bool trailing = false;
    const QString t = layoutText(text, &trailing);
    int lines = 1;
    if (ReportTextIsFigure(text)) {
        // A figure keeps one line: drawn smaller when its cell is too narrow.
    } else if (!t.isEmpty()) {
        QTextLayout layout;
        lines = layoutLines(layout, t, fe, width, horzAlign);
    }
    // "a\r\nb\r\n" is two laid-out lines plus the final break: at a line height of 20, 60 pixels.
    const int h = (lines + (trailing ? 1 : 0)) * fe.lineHeight;
    if (cache.size() > 50000)
        cache.clear();
    cache.insert(key, h);
    return h;
}

namespace {

// A figure on one line: at the cell's font when it fits `width`, else at the
// largest smaller size that fits, centred on the line the cell's font takes.
void drawFigure(QPainter &painter, const QRect &rect, int width, const FontEntry &fe, const QString &text, int horzAlign,
                const QColor &color)
{
    QFont font = fe.font;
    int lineHeight = fe.lineHeight;
    const int px = font.pixelSize();
    const qreal natural = QFontMetricsF(font).horizontalAdvance(text);
    if (natural > width && width > 0 && px > 1) {
        // A first guess by proportion: 16 pixels, 100 wide, for a width of 60 gives 9. Advances do
        // not scale exactly with the size, so the loop steps down until the text really fits or
        // the size is 1.
        int size = qMax(1, int(px * width / natural));
        for (;;) {
            font.setPixelSize(size);
            if (size == 1 || QFontMetricsF(font).horizontalAdvance(text) <= width)
                break;
            --size;
        }
        lineHeight = QFontMetrics(font).height();
    }
    const int x = rect.left() + (rect.width() - width) / 2;
    // A smaller figure is centred in the line of the full-size font: lines of 20 and 12 move it
    // down by 4.
    const int y = rect.top() + (fe.lineHeight - lineHeight) / 2;
    // The pen is not put back, unlike the font, so further texts in the same colour skip this.
    if (painter.pen().color() != color)
        painter.setPen(color);
    const QFont before = painter.font();
    painter.setFont(font);
    painter.drawText(QRect(x, y, qMax(1, width), lineHeight), int(horzAlignment(horzAlign) | Qt::AlignVCenter) | Qt::TextSingleLine,
                     text);
    painter.setFont(before);
}

} // namespace

int ReportTextMetrics::width(const TLogFont &font, const QString &text)
{
    // Rounded up, so that a cell of the returned width holds the text.
    if (!ReportReferenceMetrics::active())
        return int(std::ceil(QFontMetricsF(fontEntry(font).font).horizontalAdvance(text)));
    const qreal px = qMax(1, int(qAbs(font.lfHeight)));
    qreal w = 0;
    // "1,234.50" at height 16: six digits and two separators make 3.96, times 16 is 63.36,
    // returned as 64.
    for (const QChar c : text)
        w += c.isDigit() && c.unicode() < 0x80                          ? 0.56
             : c == QLatin1Char(',') || c == QLatin1Char('.')          ? 0.3
             : c.unicode() < 0x80                                      ? 0.5
                                                                       : 1.0;
    return int(std::ceil(w * px));
}

void DrawReportText(QPainter &painter, const QRect &rect, int wrapWidth, const TLogFont &font, const QString &text,
                    int horzAlign, const QColor &color)
{
    bool trailing = false;
    const QString t = layoutText(text, &trailing);
    // The final break matters only to the measured height; an empty last line has nothing to draw,
    // and a text of just "\r\n" ends here.
    if (t.isEmpty())
        return;
    const FontEntry &fe = fontEntry(font);
    if (ReportTextIsFigure(t)) {
        drawFigure(painter, rect, wrapWidth, fe, t, horzAlign, color);
        return;
    }
    QTextLayout layout;
    const int lines = layoutLines(layout, t, fe, wrapWidth, horzAlign);
    // The layout is as wide as the text was measured; it is centred on the text
    // rectangle, so what the layout pass measured is what is drawn.
    const int x = rect.left() + (rect.width() - wrapWidth) / 2;
    // Only a text taller than its rectangle (a row cut at the page) is clipped:
    // a clip is costly on the printer and in a PDF.
    const bool clip = lines * fe.lineHeight > rect.height() + 1;
    // One pixel of overflow is let through: 60 pixels of lines in a height of 59 are not clipped,
    // in 58 they are.
    if (clip) {
        painter.save();
        // Covers the wider of the text and its rectangle, so only the height is cut, and
        // intersects with a clip the caller may have set.
        painter.setClipRect(QRect(qMin(x, rect.left()), rect.top(), qMax(wrapWidth, rect.width()), rect.height()),
                            Qt::IntersectClip);
    }
    // Comes after save(), so restore() also puts the pen back when the text was clipped; otherwise
    // the pen keeps the text's colour.
    if (painter.pen().color() != color)
        painter.setPen(color);
    layout.draw(&painter, QPointF(x, rect.top()));
    if (clip)
        painter.restore();
}

} // namespace velmora
