/*
 * Converts colours to and from packed integers and text. Reading accepts a fixed colour name, a
 * system colour name or a number, and the system colours are looked up in the application's
 * palette. Writing gives a fixed name or a hexadecimal number, so a system colour that is read and
 * written again becomes a plain colour.
 */
#include "ColorCodec.h"

#include <QGuiApplication>
#include <QPalette>
#include <QRegularExpression>

namespace velmora {
namespace {

struct FixedColour {
    const char *name;
    // Blue is in the high byte and red in the low one, so clRed is 0x0000FF.
    unsigned bgr;
};

// In this order the first name of a value is the one written.
constexpr FixedColour kFixed[] = {
    {"clBlack", 0x000000},      {"clMaroon", 0x000080}, {"clGreen", 0x008000},     {"clOlive", 0x008080},
    {"clNavy", 0x800000},       {"clPurple", 0x800080}, {"clTeal", 0x808000},      {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},     {"clRed", 0x0000FF},    {"clLime", 0x00FF00},      {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},       {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},     {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6}, {"clCream", 0xF0FBFF},    {"clMedGray", 0xA4A0A0},
    {"clLtGray", 0xC0C0C0},     {"clDkGray", 0x808080},
};

struct SystemColour {
    const char *name;
    int index; // the system colour's number: its packed value is 0x80000000 + index
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The system colours that have a counterpart in the application's palette.
constexpr SystemColour kSystem[] = {
    {"clMenu", 4, QPalette::Active, QPalette::Window},
    {"clWindow", 5, QPalette::Active, QPalette::Base},
    {"clMenuText", 7, QPalette::Active, QPalette::WindowText},
    {"clWindowText", 8, QPalette::Active, QPalette::Text},
    {"clHighlight", 13, QPalette::Active, QPalette::Highlight},
    {"clHighlightText", 14, QPalette::Active, QPalette::HighlightedText},
    {"clBtnFace", 15, QPalette::Active, QPalette::Button},
    {"clBtnShadow", 16, QPalette::Active, QPalette::Dark},
    {"clGrayText", 17, QPalette::Disabled, QPalette::Text},
    {"clBtnText", 18, QPalette::Active, QPalette::ButtonText},
    {"clBtnHighlight", 20, QPalette::Active, QPalette::Light},
    {"cl3DDkShadow", 21, QPalette::Active, QPalette::Shadow},
    {"cl3DLight", 22, QPalette::Active, QPalette::Midlight},
    {"clInfoText", 23, QPalette::Active, QPalette::ToolTipText},
    {"clInfoBk", 24, QPalette::Active, QPalette::ToolTipBase},
};

constexpr qint64 kSystemBase = 0x80000000LL;

// Reads the palette at each call, so the result follows a later palette change.
QColor systemColour(const SystemColour &s) { return QGuiApplication::palette().color(s.group, s.role); }

// "$1F", "0x1F", "31", "+31" or "-31"; values outside 32 bits do not count.
std::optional<qint64> integerOf(const QString &t)
{
    static const QRegularExpression hex(QStringLiteral("^(?:\\$|0[xX])([0-9A-Fa-f]{1,8})$"));
    static const QRegularExpression dec(QStringLiteral("^[+-]?[0-9]{1,10}$"));
    bool ok = false;
    qint64 v = 0;
    if (const auto m = hex.match(t); m.hasMatch())
        v = m.captured(1).toLongLong(&ok, 16);
    else if (dec.match(t).hasMatch())
        v = t.toLongLong(&ok, 10);
    // The range takes in both the signed and the unsigned reading of a 32-bit value.
    if (!ok || v < -0x80000000LL || v > 0xFFFFFFFFLL)
        return std::nullopt;
    return v;
}

} // namespace

qint64 ColorToInteger(const QColor &c)
{
    // Red 255, green 128, blue 0 gives 255 + 128 x 256 = 33023, or 0x0080FF. Alpha is dropped.
    return qint64(c.red()) | (qint64(c.green()) << 8) | (qint64(c.blue()) << 16);
}

std::optional<QColor> ColorFromInteger(qint64 v)
{
    // For example, -2147483643 becomes 0x80000005, which is clWindow.
    if (v < 0 && v >= -0x80000000LL)
        v += 0x100000000LL; // the 32-bit value read as signed
    if (v >= 0 && v <= 0xFFFFFF)
        return QColor(bgrColor(unsigned(v)));
    for (const SystemColour &s : kSystem)
        if (v == kSystemBase + s.index)
            return systemColour(s);
    // Values above 0xFFFFFF that match no listed system colour give no colour.
    return std::nullopt;
}

QString ColorToText(const QColor &c)
{
    const qint64 packed = ColorToInteger(c);
    for (const FixedColour &f : kFixed)
        if (f.bgr == packed)
            return QLatin1String(f.name);
    // Pads to eight digits: 33023 is written as $000080FF, which integerOf can read back.
    return QStringLiteral("$%1").arg(packed, 8, 16, QLatin1Char('0')).toUpper();
}

std::optional<QColor> ColorFromText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Names are tried before numbers, without regard to case; blank text has already returned no
    // colour.
    for (const FixedColour &f : kFixed)
        if (t.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
            return QColor(bgrColor(f.bgr));
    for (const SystemColour &s : kSystem)
        if (t.compare(QLatin1String(s.name), Qt::CaseInsensitive) == 0)
            return systemColour(s);
    const auto v = integerOf(t);
    return v ? ColorFromInteger(*v) : std::nullopt;
}

} // namespace velmora
