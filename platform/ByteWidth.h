#pragma once
// Width limits counted in bytes as the schema counts them: a non-ASCII
// character takes two bytes.
#include <QString>
#include <QValidator>

class QLineEdit;

namespace velmora {

// User names land in audit columns of ten bytes throughout the schema.
inline constexpr int kUserNameBytes = 10;

int byteWidth(const QString &text);

// Refuses input beyond `maxBytes`; with `upperCase` turns Latin letters to upper case as typed.
class ByteWidthValidator : public QValidator {
    Q_OBJECT
public:
    ByteWidthValidator(int maxBytes, bool upperCase, QObject *parent);
    State validate(QString &input, int &pos) const override;
    int maxBytes() const { return m_max; }

private:
    int m_max;
    bool m_upper;
};

// Installs the validator on an edit.
void limitBytes(QLineEdit *edit, int maxBytes, bool upperCase = false);

} // namespace velmora
