#pragma once
// The settings component of the base forms: the input method of the form's controls.
#include <QColor>
#include <QObject>
#include <QString>

class QWidget;

namespace velmora {

class TKQSetForm : public QObject {
    Q_OBJECT
public:
    explicit TKQSetForm(QWidget *owner);

    int ScreenWidth = 0;
    QString DataBaseName;
    QColor EditColor;
    QColor ColorOnFocus;

    // Keeps ImeName as the program's input method for text fields, then gives it to
    // the owner's text controls (number and date controls get none).
    void ApplyIme(const QString &imeName);

private:
    QWidget *m_owner;
};

// The same for any form, without keeping the name.
void SetFormControlsIme(QWidget *form, const QString &imeName);

} // namespace velmora
