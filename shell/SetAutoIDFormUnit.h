#pragma once
// The numbering and display options: three system-wide switches.
#include <QDialog>

class QCheckBox;
class QPushButton;

namespace velmora {

class TSetAutoIDForm : public QDialog {
    Q_OBJECT
public:
    explicit TSetAutoIDForm(QWidget *parent = nullptr);

    QCheckBox *CheckBox1 = nullptr; // 按会计格式显示金额
    QCheckBox *CheckBox2 = nullptr; // 系统自动填写员工编号
    QCheckBox *CheckBox3 = nullptr; // 显示代理房产资料
    QPushButton *Button_Ok = nullptr;
    QPushButton *Button_Close = nullptr;

public slots:
    void Button_OkClick();
};

} // namespace velmora
