#pragma once
// The connection settings: server name, database user and password, kept in
// the settings key (the login protected), read at start-up, asked for when
// missing, and changed from the main menu through `TSetServerLinkForm`.
#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QLabel;

namespace velmora {

inline const QString kServerNameValue = QStringLiteral("VelmoraServerName");
inline const QString kDBUserValue = QStringLiteral("VelmoraFlag");      // protected
inline const QString kDBPasswordValue = QStringLiteral("VelmoraUser");  // protected
// Setting: what a missing or unreadable login value reads as.
inline const QString kDefaultLoginValue = QStringLiteral("VelmoraDefaultLogin");
// Setting: the address of the supplier's installation notes (none by default).
inline const QString kSupplierLinkValue = QStringLiteral("VelmoraSupplierLink");
// Shown in the password edit when no password is stored; confirmed unchanged it means "no password".
inline const QString kPlaceholderPassword = QStringLiteral("5302716");

inline const QString kMsgSettingsReadError = QStringLiteral("服务器名称、数据库口令等读取错误");
inline const QString kMsgMustSetConnection = QStringLiteral("必须设置数据库联结参数");
inline const QString kMsgCannotOpenDatabase = QStringLiteral("不能打开数据库，程序不能运行");
inline const QString kMsgRestartForSettings = QStringLiteral("必须重新运行程序，数据库联结参数才能改变");
inline const QString kMsgNeedServerName = QStringLiteral("必须输入服务器名称");
inline const QString kMsgNeedUserName = QStringLiteral("必须输入数据库用户名称");
inline const QString kMsgLoginNotStored =
    QStringLiteral("数据库用户名称和用户口令不能保存,设置文件夹中的密钥文件已损坏或不能读写");

class TSetServerLinkForm : public QDialog {
    Q_OBJECT
public:
    explicit TSetServerLinkForm(QWidget *parent = nullptr);

    QLineEdit *KQEdit1;   // server name
    QLineEdit *KQEdit3;   // database user name
    QLineEdit *KQEdit2;   // database password
    QPushButton *Button_ok;
    QPushButton *Button_Close;

    // Esc presses "确定": the same checks run.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void Button_okClick();
    void Button_CloseClick();
};

// False when the program must end (the user has been told why).
bool ReadConnectionSettings();
// Lets the user change the settings; they take effect at the next start.
void ChangeConnectionSettings();
// The text a missing or unreadable login value reads as.
QString defaultLoginText();
// False when the settings key can be neither opened nor written.
bool settingsKeyAvailable();

} // namespace velmora
