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
    QTimer *tmMainTimer;  // disabled once the splash has been up long enough

    // How long the splash stays up at least (tests shorten it).
    static void setMinimumShowTime(int ms);
    static int minimumShowTime();

    // Keeps the program responsive until the timer has run out.
    void waitUntilShownLongEnough();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void tmMainTimerTimer();
};

} // namespace velmora
