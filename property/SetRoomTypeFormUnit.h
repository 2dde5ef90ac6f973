#pragma once
// The name and sort order of a new project, asked by the register's batch copy:
// the opener puts the proposed order into EditOrder, shows the dialog and on OK
// reads both edits.
#include <QDialog>

class QPushButton;

namespace velmora {

class TKQEdit;

class TSetRoomTypeForm : public QDialog {
    Q_OBJECT
public:
    explicit TSetRoomTypeForm(QWidget *owner = nullptr);

    TKQEdit *EditName = nullptr;  // 房产项目
    TKQEdit *EditOrder = nullptr; // 排列序号
    QPushButton *button_save = nullptr;
    QPushButton *button_close = nullptr;

public slots:
    // Esc presses the save button (the window's cancel button).
    void reject() override;

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void save();
};

} // namespace velmora
