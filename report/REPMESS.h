#pragma once
// The progress box shown while the pages of a report are built and printed: the
// page in work, and a stop button that ends the work between two pages; the
// run's messages in the program's prompt box.
#include "ReportRunObserver.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace velmora {

class TREPmessform : public QDialog, public ReportRunObserver {
    Q_OBJECT
public:
    explicit TREPmessform(QWidget *parent = nullptr);
    // Shown without blocking; only the box takes input while it is up.
    void start();
    void finish();
    void setPage(int page);
    void stop() { m_stop = true; }
    bool stopRequested() override { return m_stop; }

    void started() override { start(); }
    void finished() override { finish(); }
    void progress(int page, int) override { setPage(page); }
    void prompt(const QString &message) override;

private:
    QLabel *m_page = nullptr;
    QPushButton *m_stopButton = nullptr;
    bool m_stop = false;
};

} // namespace velmora
