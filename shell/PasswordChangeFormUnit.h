#pragma once
// The logged-in user changes his or her own password; only the salted hash is stored.
#include <QDialog>

class QLabel;
class QPushButton;

namespace velmora {

class TKQEdit;

inline const QString kMsgNeedNewPassword = QStringLiteral("必须输入新口令");
inline const QString kMsgWrongOldPassword = QStringLiteral("错误的老口令");
inline const QString kMsgPasswordsDiffer = QStringLiteral("新口令与确认的新口令不一致");
inline const QString kMsgPasswordChanged = QStringLiteral("口令改变成功");
inline const QString kMsgPasswordChangeFailed = QStringLiteral("口令改变过程发生错误");

class TPasswordChangeForm : public QDialog {
    Q_OBJECT
public:
    explicit TPasswordChangeForm(QWidget *parent = nullptr);

    TKQEdit *KQEdit3; // old password
    TKQEdit *KQEdit1; // new password
    TKQEdit *KQEdit2; // confirmation
    QPushButton *Button_ok;
    QPushButton *Button_Close;

    // True when the new password was stored.
    bool Button_okClick();
    void Button_CloseClick();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace velmora
