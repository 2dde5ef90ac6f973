#pragma once
// The first-run setup: the company record, the first administrator with every
// right, and the numbering options. Shown instead of the login while the
// database has no administrator.
#include "ShellDialogs.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace velmora {

class TEnrolForm : public TKeyedDialog {
    Q_OBJECT
public:
    explicit TEnrolForm(QWidget *parent = nullptr);

    QLineEdit *KQEdit1 = nullptr; // 公司名称
    QLineEdit *KQEdit6 = nullptr; // 邮编
    QLineEdit *KQEdit7 = nullptr; // 传真
    QLineEdit *KQEdit8 = nullptr; // 电话
    QLineEdit *KQEdit9 = nullptr; // 公司地址
    QComboBox *KQComboBox1 = nullptr; // 输入法 (hidden)
    QLineEdit *KQEdit4 = nullptr; // 用户编号
    QLineEdit *KQEdit5 = nullptr; // 用户姓名
    QLineEdit *KQEdit2 = nullptr; // 口令
    QLineEdit *KQEdit3 = nullptr; // 口令确认
    QPushButton *Button_Ok = nullptr;
    QPushButton *Button_Close = nullptr;

    // Where the default template files are read from; empty: beside the program.
    QString TemplateFolder;

    // The (group, program) pairs of the rights model that the administrator receives.
    static QList<QPair<int, int>> rightsModel();

public slots:
    void Button_OkClick();

private:
    bool check(QLineEdit *edit, const QString &message);
    void grantAllRights(const QString &userId);
    void storeTemplates();
};

} // namespace velmora
