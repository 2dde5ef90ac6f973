#pragma once
// The message window: a list of text lines that the user can read and save.
#include <QDialog>
#include <QString>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

namespace velmora {

class TErrorMsgForm : public QDialog {
    Q_OBJECT
public:
    explicit TErrorMsgForm(QWidget *parent = nullptr);

    QPlainTextEdit *Memo1;
    QPushButton *Button_Save;
    QPushButton *Button_Close;
    // The name the save dialog proposes; empty proposes none.
    QString DefaultFileName;

    void addLine(const QString &line);
    QStringList lines() const;

public slots:
    void Button_SaveClick();
    void Button_CloseClick();

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace velmora
