#pragma once
// The progress box shown while the pages of a report are built and printed: the
// page in work, and a stop button that ends the work between two pages.
#include <QDialog>

class QLabel;
class QPushButton;

namespace velmora {

class TREPmessform : public QDialog {
    Q_OBJECT
public:
    explicit TREPmessform(QWidget *parent = nullptr);
    // Shown without blocking; only the box takes input while it is up.
    void start();
    void finish();
    void setPage(int page);
    void stop() { m_stop = true; }
    bool stopRequested() const { return m_stop; }

private:
    QLabel *m_page = nullptr;
    QPushButton *m_stopButton = nullptr;
    bool m_stop = false;
};

} // namespace velmora
