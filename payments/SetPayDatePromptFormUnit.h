#pragma once
// The current user's due-payment prompt: on or off, and how many days ahead the
// start-up list looks for plan lines not paid off. "确定" (and Esc) stores both.
#include <QDialog>

class QCheckBox;
class QPushButton;

namespace velmora {

class TKQEdit;

class TSetPayDatePromptForm : public QDialog {
    Q_OBJECT
public:
    explicit TSetPayDatePromptForm(QWidget *owner = nullptr);

    TKQEdit *KQEdit_DAYS = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QPushButton *button_ok = nullptr;

public slots:
    void reject() override; // Esc saves as "确定" does

protected:
    void showEvent(QShowEvent *e) override;

private:
    void okClick();
};

} // namespace velmora
