#pragma once
// Choosers of the appearance options: the input method of the edit controls,
// and a two-option chooser whose caption and texts the opener sets.
#include <QDialog>
#include <QStringList>

class QPushButton;
class QRadioButton;

namespace velmora {

class TKQComboBox;

// The platform's input methods: the input-context plugins Qt finds (ibus,
// fcitx5 ...), in name order.
QStringList installedInputMethods();

class TSelectImesForm : public QDialog {
    Q_OBJECT
public:
    explicit TSelectImesForm(QWidget *parent = nullptr);

    TKQComboBox *KQComboBox1;
    QPushButton *Button_ok;
    QPushButton *Button_Close;

    void FormCreate();
    void Button_okClick() { accept(); }
    void Button_CloseClick() { reject(); }
    // The chosen entry's text; empty for none or an empty entry.
    QString chosenName() const;

protected:
    void keyPressEvent(QKeyEvent *e) override;
};

class TSelectItemsForm : public QDialog {
    Q_OBJECT
public:
    explicit TSelectItemsForm(QWidget *parent = nullptr);

    QRadioButton *RadioButton1;
    QRadioButton *RadioButton2;
    QPushButton *Button_ok;
    QPushButton *Button_Close;

    void Button_okClick();
    void Button_CloseClick() { reject(); }

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
};

} // namespace velmora
