#pragma once
// The keys of the login and the first-run setup.
#include <QDialog>

class QAbstractButton;

namespace velmora {

// A dialog where F3 presses OK, its close key presses close and Enter moves on to
// the next control; its first control takes the focus when it is shown.
class TKeyedDialog : public QDialog {
    Q_OBJECT
public:
    TKeyedDialog(QWidget *parent, int closeKey) : QDialog(parent), m_closeKey(closeKey) {}

protected:
    void setKeyButtons(QAbstractButton *ok, QAbstractButton *close, QWidget *first);
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    int m_closeKey;
    QAbstractButton *m_ok = nullptr;
    QAbstractButton *m_close = nullptr;
    QWidget *m_first = nullptr;
};

} // namespace velmora
