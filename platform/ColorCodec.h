#pragma once
// Colours as the settings and the tables store them. The packed integer holds
// blue, green and red from the high byte down (0x00BBGGRR); its text is
// "$00BBGGRR". Standard colour names ("clRed", "clWindow" ...) are read too, and
// written for the fixed colours that have one.
#include <QColor>
#include <QString>
#include <optional>

namespace velmora {

// A colour written as a packed 0x00BBGGRR constant.
constexpr QRgb bgrColor(unsigned v) { return qRgb(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }

// The packed integer of a colour (alpha is dropped).
qint64 ColorToInteger(const QColor &c);
// A packed colour: 0x00BBGGRR, or 0x80000000 plus the number of a system colour
// (also given as the negative 32-bit value), which takes the application's palette.
// nullopt for any other value.
std::optional<QColor> ColorFromInteger(qint64 v);

// The name of a fixed standard colour ("clRed"), else "$00BBGGRR".
QString ColorToText(const QColor &c);
// A colour name (any letter case), "$" or "0x" followed by hexadecimal digits, or a
// decimal integer, blanks around it ignored; nullopt when the text is none of them.
std::optional<QColor> ColorFromText(const QString &text);

} // namespace velmora
