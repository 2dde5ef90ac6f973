#pragma once
// The About box: product picture and the product and supplier lines.
#include <QDialog>

class QLabel;

namespace velmora {

class TAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget *parent = nullptr);

    QLabel *ProgramIcon;
    QLabel *ProductName;
    QLabel *Version;
    QLabel *Comments;
};

} // namespace velmora
