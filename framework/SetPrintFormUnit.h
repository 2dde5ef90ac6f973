#pragma once
// The margin entry dialog of the print preview: top and left are typed, bottom and
// right follow from the vertical and horizontal totals.
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace velmora {

class TSetPrintForm : public QDialog {
    Q_OBJECT
public:
    explicit TSetPrintForm(QWidget *parent = nullptr);

    int VerticalTotal = 0;
    int HorizontalTotal = 0;
    double TopMargin = 0, BottomMargin = 0, LeftMargin = 0, RightMargin = 0;

    // Shows the four margins in the edits (call before showing).
    void loadMargins();

    QLineEdit *TopEdit;
    QLineEdit *BottomEdit;
    QLineEdit *LeftEdit;
    QLineEdit *RightEdit;
    QPushButton *OKButton;
    QPushButton *CloseButton;

public slots:
    void okClicked();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void topChanged();
    void leftChanged();
};

} // namespace velmora
