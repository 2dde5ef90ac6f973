/*
 * Measures text at one byte per ASCII character and two for any other, and holds line edits to a
 * limit in that measure.
 */
#include "ByteWidth.h"

#include <QLineEdit>

namespace velmora {

int byteWidth(const QString &text)
{
    int n = 0;
    for (const QChar c : text) {
        if (c.isLowSurrogate())
            continue; // a character outside the basic plane counts once, as two bytes
        n += c.unicode() < 0x80 ? 1 : 2;
    }
    return n;
}

ByteWidthValidator::ByteWidthValidator(int maxBytes, bool upperCase, QObject *parent)
    : QValidator(parent), m_max(maxBytes), m_upper(upperCase)
{
}

QValidator::State ByteWidthValidator::validate(QString &input, int &) const
{
    if (m_upper)
        input = input.toUpper();
    // Invalid, unlike Intermediate, makes QLineEdit refuse the change at once.
    return byteWidth(input) <= m_max ? Acceptable : Invalid;
}

void limitBytes(QLineEdit *edit, int maxBytes, bool upperCase)
{
    edit->setValidator(new ByteWidthValidator(maxBytes, upperCase, edit));
}

} // namespace velmora
