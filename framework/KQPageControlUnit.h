#pragma once
// A tabbed page control that refuses to change pages while one of its data sets
// is being edited, or while its master query is empty on the first page.
#include <QPointer>
#include <QTabWidget>
#include <functional>

namespace velmora {

class DataSource;
class Dataset;

class TKQPageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit TKQPageControl(QWidget *parent = nullptr);

    QPointer<DataSource> DataSource1, DataSource2, DataSource3, DataSource4, DataSource5, DataSource6, DataSource7;
    QPointer<Dataset> QyMaster;
    // The form's own handler: may refuse by setting allowChange to false.
    std::function<void(bool &allowChange)> OnChanging;

    // Installs the guard in front of the form's handler (once) and the hand cursor.
    void InstallChangeGuard();
    // Whether the page may change now (messages as it refuses).
    bool ChangingGuard();

signals:
    // A page change that the guard let through.
    void pageChanged(int index);

private:
    void onCurrentChanged(int index);
    bool m_guarded = false;
    bool m_reverting = false;
    int m_current = -1;
};

} // namespace velmora
