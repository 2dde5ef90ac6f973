#pragma once
// The template designer's cell dialogs: the size of a new table, the borders,
// the slanted lines, the colours and the parts of a vertical split. Each only
// collects the arguments of one grid command; the designer runs the command.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QFontDialog;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QLabel;

namespace velmora {

class TfrmNewTable : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNewTable(QWidget *parent = nullptr);
    QLineEdit *RowsEdit = nullptr;    // "行：", "10"
    QLineEdit *ColumnsEdit = nullptr; // "列：", "6"
    QPushButton *OkButton = nullptr, *CancelButton = nullptr;
    // The typed numbers; false (with the dialog's message) when one is not a number of at least 1.
    bool values(int *columns, int *rows) const;
};

class TBorderForm : public QDialog {
    Q_OBJECT
public:
    explicit TBorderForm(QWidget *parent = nullptr);
    QCheckBox *LeftCheck = nullptr, *TopCheck = nullptr, *RightCheck = nullptr, *BottomCheck = nullptr;
    QSpinBox *LeftWidth = nullptr, *TopWidth = nullptr, *RightWidth = nullptr, *BottomWidth = nullptr;
    QPushButton *AllButton = nullptr, *NoneButton = nullptr, *OkButton = nullptr, *CancelButton = nullptr;
};

class TDiagonalForm : public QDialog {
    Q_OBJECT
public:
    explicit TDiagonalForm(QWidget *parent = nullptr);
    QCheckBox *Checks[6] = {}; // 左斜线1..3, 右斜线1..3
    QPushButton *OkButton = nullptr, *CancelButton = nullptr;
    // The ticked lines as the grid's bit set.
    qint32 flags() const;
};

class TColorForm : public QDialog {
    Q_OBJECT
public:
    explicit TColorForm(QWidget *parent = nullptr);
    QLabel *Sample = nullptr;
    QPushButton *TextButton = nullptr, *BackButton = nullptr, *OkButton = nullptr, *CancelButton = nullptr;
    // Colours as the template keeps them (0x00BBGGRR).
    quint32 TextColor;
    quint32 BackColor;
    void setTextColor(const QColor &c);
    void setBackColor(const QColor &c);

private:
    void chooseColor(bool text);
    void updateSample();
};

// The designer's font dialog: face, style and size of the font dialog, with the
// text colour chosen from the sixteen standard colours beside it.
class TFontForm : public QDialog {
    Q_OBJECT
public:
    TFontForm(const QFont &font, quint32 textColor, QWidget *parent = nullptr);
    QFontDialog *FontDialog = nullptr; // embedded, without buttons of its own
    QComboBox *ColorBox = nullptr;     // "颜色(C):"
    QPushButton *OkButton = nullptr, *CancelButton = nullptr;
    QFont selectedFont() const;
    // The chosen colour as the template keeps it (0x00BBGGRR).
    quint32 textColor() const;
    // Chooses `color`; one that is not a standard colour is added to the list.
    void setTextColor(quint32 color);
};

class TVSplitForm : public QDialog {
    Q_OBJECT
public:
    explicit TVSplitForm(QWidget *parent = nullptr);
    QSpinBox *Count = nullptr; // 2 to 50
    QPushButton *OkButton = nullptr, *CancelButton = nullptr;
};

} // namespace velmora
