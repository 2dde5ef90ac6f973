#pragma once
// The splash window shown while start-up connects and builds the main window.
#include <QWidget>

class QFrame;
class QLabel;
class QTimer;

namespace velmora {

class TShowForm : public QWidget {
    Q_OBJECT
public:
    explicit TShowForm(QWidget *parent = nullptr);

    QFrame *Panel1;
    QLabel *Image1;
    QLabel *KQ3DLabel1;   // product title
    QLabel *Label1;       // maker
    QLabel *Label2;       // version
    QTimer *tmMainTimer;  // started when the splash is first on screen, disabled once it has been up long enough

    // How long the splash stays up at least, counted from the first time it is on
    // screen (tests shorten it).
    static void setMinimumShowTime(int ms);
    static int minimumShowTime();

    // Keeps the program responsive until the splash is on screen, for at most the
    // minimum show time (a splash the platform never shows holds nothing up).
    void waitUntilOnScreen();
    // Keeps the program responsive until the splash has been on screen for the
    // minimum show time.
    void waitUntilShownLongEnough();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void tmMainTimerTimer();

    bool m_onScreen = false;
};

} // namespace velmora
