/*
 * Sets up the database for first use: it writes the company row, creates an administrator and
 * stores the default report templates. Button_OkClick drives it in a fixed order: field checks,
 * company row, user row, session globals, rights rows, numbering window, templates. A failure up
 * to the user row shows a message and leaves the dialog open for another try, while failures in
 * the rights or templates do not keep it from being accepted. User and rights rows are keyed by
 * the user id, so a second run with the same id replaces them.
 */
#include "EnrolFormUnit.h"
#include "ByteWidth.h"
#include "DefaultTemplates.h"
#include "DialogButtons.h"
#include "KQFun.h"
#include "KQThreadUnit.h"
#include "KQGlobalUnit.h"
#include "PasswordHash.h"
#include "Prompt.h"
#include "Settings.h"
#include "ShellDialogs.h"
#include "WindowKinds.h"
#include "WindowOpener.h"
#include "WindowRegistry.h"

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {
namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);

// maxLength counts characters. Fields with upper set also pass the same number to limitBytes.
QLineEdit *makeEdit(QWidget *parent, const char *name, int maxLength, bool upper = false)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    if (upper)
        limitBytes(e, maxLength, true);
    QPalette p = e->palette();
    p.setColor(QPalette::Base, G().EditColor);
    e->setPalette(p);
    return e;
}

} // namespace

// Groups count from 1 and the array from 0, hence group - 1. The groups hold 11, 7, 4 and 3
// programs, which makes 25 pairs from (1, 1) to (4, 3). grantAllRights writes them as COMPOSE_ID
// and PROGRAM_ID, so they must agree with the ids in the program tables.
QList<QPair<int, int>> TEnrolForm::rightsModel()
{
    QList<QPair<int, int>> out;
    const int programs[] = {11, 7, 4, 3};
    for (int group = 1; group <= 4; ++group)
        for (int program = 1; program <= programs[group - 1]; ++program)
            out.append({group, program});
    return out;
}

TEnrolForm::TEnrolForm(QWidget *parent) : TKeyedDialog(parent, Qt::Key_F4)
{
    setObjectName(QStringLiteral("EnrolForm"));
    setWindowTitle(QStringLiteral("注册窗口"));
    setMinimumSize(487, 248);

    KQEdit1 = makeEdit(this, "KQEdit1", 40);
    KQEdit6 = makeEdit(this, "KQEdit6", 6, true);
    KQEdit7 = makeEdit(this, "KQEdit7", 20);
    KQEdit8 = makeEdit(this, "KQEdit8", 40);
    KQEdit9 = makeEdit(this, "KQEdit9", 40);
    KQComboBox1 = new QComboBox(this);
    KQComboBox1->setObjectName(QStringLiteral("KQComboBox1"));
    // The combo stays off the form, yet Button_OkClick still reads its current text as the ImeName
    // setting.
    KQComboBox1->hide();
    KQEdit4 = makeEdit(this, "KQEdit4", 6, true);
    // The name is written into audit columns of ten bytes.
    KQEdit5 = makeEdit(this, "KQEdit5", 20);
    // This comes on top of the 20 characters set above: a Chinese character counts as two bytes,
    // so five of them fill a ten-byte column.
    limitBytes(KQEdit5, kUserNameBytes);
    KQEdit2 = makeEdit(this, "KQEdit2", 10);
    KQEdit2->setEchoMode(QLineEdit::Password);
    KQEdit3 = makeEdit(this, "KQEdit3", 10);
    KQEdit3->setEchoMode(QLineEdit::Password);
    Button_Ok = NamedButton(this, "Button_Ok", QStringLiteral("确认F3"), AutoDefault::Off);
    Button_Close = NamedButton(this, "Button_Close", QStringLiteral("关闭F4"), AutoDefault::Off);
    setKeyButtons(Button_Ok, Button_Close, KQEdit1);

    auto *outer = new QHBoxLayout(this);
    auto *strip = new QFrame(this);
    strip->setObjectName(QStringLiteral("PictureStrip"));
    strip->setFixedWidth(119);
    strip->setStyleSheet(QStringLiteral("background: #0080C0;"));
    outer->addWidget(strip);
    auto *right = new QVBoxLayout;
    auto *hint = new QLabel(QStringLiteral("自己输入:公司名称、 用户编号、用户姓名、口令等！"), this);
    hint->setObjectName(QStringLiteral("HintLabel"));
    right->addWidget(hint);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("公司名称"), KQEdit1);
    form->addRow(QStringLiteral("邮编"), KQEdit6);
    form->addRow(QStringLiteral("传真"), KQEdit7);
    form->addRow(QStringLiteral("电话"), KQEdit8);
    form->addRow(QStringLiteral("公司地址"), KQEdit9);
    form->addRow(QStringLiteral("用户编号"), KQEdit4);
    form->addRow(QStringLiteral("用户姓名"), KQEdit5);
    form->addRow(QStringLiteral("口令"), KQEdit2);
    form->addRow(QStringLiteral("口令确认"), KQEdit3);
    right->addLayout(form);
    right->addLayout(RightButtonRow({Button_Ok, Button_Close}));
    outer->addLayout(right, 1);

    connect(Button_Ok, &QPushButton::clicked, this, &TEnrolForm::Button_OkClick);
    connect(Button_Close, &QPushButton::clicked, this, &QDialog::reject);
}

// Text of blanks alone counts as empty. On failure the message is shown and the focus moves to the
// field to be filled.
bool TEnrolForm::check(QLineEdit *edit, const QString &message)
{
    if (!edit->text().trimmed().isEmpty())
        return true;
    ShowPromptMsg(message);
    edit->setFocus();
    return false;
}

void TEnrolForm::Button_OkClick()
{
    // The chain stops at the first empty field, so the user gets one message at a time, in this
    // order. Postcode and fax are not checked and may stay empty.
    if (!check(KQEdit1, QStringLiteral("必须输入公司名称")) || !check(KQEdit8, QStringLiteral("必须输入电话")) ||
        !check(KQEdit9, QStringLiteral("必须输入地址")) || !check(KQEdit4, QStringLiteral("必须输入用户编号")) ||
        !check(KQEdit5, QStringLiteral("必须输入用户姓名")) || !check(KQEdit2, QStringLiteral("必须输入用户口令")) ||
        !check(KQEdit3, QStringLiteral("必须确认用户口令")))
        return;
    // Both entries are trimmed before the comparison, and the trimmed text is what gets hashed: "
    // abc" and "abc" agree.
    const QString password = KQEdit2->text().trimmed();
    if (password != KQEdit3->text().trimmed()) {
        ShowPromptMsg(QStringLiteral("口令确认错误"));
        KQEdit2->setFocus();
        return;
    }
    // The id is stored in upper case: "ab1" becomes "AB1" in the user row, the rights rows and the
    // session.
    const QString userId = KQEdit4->text().trimmed().toUpper();
    const QString userName = KQEdit5->text().trimmed();
    // Checked again in bytes before anything is written: six Chinese characters make twelve bytes
    // and are refused.
    if (byteWidth(userName) > kUserNameBytes) {
        ShowPromptMsg(QStringLiteral("用户姓名最多10个字节（一个汉字算两个字节）"));
        KQEdit5->setFocus();
        return;
    }

    // The company row G001.
    const QString company = KQEdit1->text().trimmed();
    G().CompanyName = company;
    // Both statements below bind this one list by position. Their placeholders must keep the same
    // order: name, postcode, fax, phone, address, creator, date.
    const QVariantList companyValues{company, KQEdit6->text().trimmed().toUpper(), KQEdit7->text().trimmed(),
                                     KQEdit8->text().trimmed(), KQEdit9->text().trimmed(), userName,
                                     QDate::currentDate()};
    bool companyOk = false;
    try {
        // The count chooses between UPDATE and INSERT, so a row left by an earlier attempt is
        // filled in again instead of being added twice.
        const Decimal n = GetSQLValueFloat(kDb, QStringLiteral("SELECT COUNT(*) FROM SYS_COMPANY_TABLE WHERE COMPANY_ID = 'G001'"));
        if (n > Decimal(0))
            companyOk = ExecSQL(kDb,
                                QStringLiteral("UPDATE SYS_COMPANY_TABLE SET PRIOR_ID = 'G002', ORDER_ID = 1, COMPANY_NAME = ?, "
                                               "COMPANY_POSTCODE = ?, COMPANY_FAX = ?, COMPANY_PHONE = ?, COMPANY_ADDRESS = ?, "
                                               "CREATE_NAME = ?, CREATE_DATE = ? WHERE COMPANY_ID = 'G001'"),
                                companyValues);
        else
            companyOk = ExecSQL(kDb,
                                QStringLiteral("INSERT INTO SYS_COMPANY_TABLE (ORDER_ID, PRIOR_ID, COMPANY_ID, COMPANY_NAME, "
                                               "COMPANY_POSTCODE, COMPANY_FAX, COMPANY_PHONE, COMPANY_ADDRESS, CREATE_NAME, "
                                               "CREATE_DATE) VALUES (1, 'G002', 'G001', ?, ?, ?, ?, ?, ?, ?)"),
                                companyValues);
    } catch (const DbError &) {
        // An exception from the count or the write is treated like a false result and leads to the
        // same message.
        companyOk = false;
    }
    if (!companyOk) {
        ShowPromptMsg(QStringLiteral("公司名称注册错误"));
        return;
    }

    // The administrator. Rights rows refer to the user: a user of that id is
    // replaced together with its own rights rows, and no one else's.
    const QString hash = PasswordHash::hash(password);
    ExecSQL(kDb, QStringLiteral("DELETE FROM SYS_RIGHT_TABLE WHERE USE_ID = ?"), {userId});
    ExecSQL(kDb, QStringLiteral("DELETE FROM SYS_USER_TABLE WHERE USE_ID = ?"), {userId});
    // Without a valid server date the date of this computer is used.
    const QDate serverDate = G().ServerDateValue.isValid() ? G().ServerDateValue : QDate::currentDate();
    // An empty hash short-circuits the insert, so no user row without a password hash is written.
    const bool userOk =
        !hash.isEmpty() &&
        ExecSQL(kDb,
                QStringLiteral("INSERT INTO SYS_USER_TABLE (USE_PASSWORD, USE_ID, USE_NAME, SYS_USER, STOP_RIGHT, "
                               "CREATE_NAME, CREATE_DATE) VALUES (?, ?, ?, '是', '有效', ?, ?)"),
                {hash, userId, userName, userName, serverDate});
    if (!userOk) {
        ShowPromptMsg(QStringLiteral("用户注册错误"));
        return;
    }

    // The session takes on the new administrator only after the user row is stored, since the
    // failure path above returns first.
    G().IsSystemUser = true;
    G().CurrentUserName = userName;
    G().CurrentUserID = userId;
    G().ImeName = KQComboBox1->currentText();
    G().CompanyName = KQEdit1->text();
    Settings::writeString(QStringLiteral("VelmoraImes"), G().ImeName);

    ShowPromptMsg(QStringLiteral("您的用户名称是：") + userName + QStringLiteral("\n用户编号是：") + userId);

    // The rights rows refer to the user row, so this has to follow its insert.
    grantAllRights(userId);

    // The dialog leaves the screen before the numbering window opens. Hiding does not set the
    // Accepted result; accept at the end does.
    hide();
    OpenWindow(kinds::SetAutoID, nullptr, {.Foreground = false});

    storeTemplates();
    accept();
}

void TEnrolForm::storeTemplates()
{
    // One transaction per template: a file that cannot be read is named, and the rest are stored.
    TKQThread progress(this);
    progress.setCaption(QStringLiteral("正在建立报表数据......"));
    progress.setProgressBar1(true);
    // The maximum is the number of templates and the callback sets i + 1, so with five templates
    // index 4 fills the bar.
    progress.SetMax1(int(DefaultTemplates().size()));
    progress.Start();
    const DefaultTemplateOutcome out =
        StoreDefaultTemplates(kDb, TemplateFolder.isEmpty() ? DefaultTemplateFolder() : TemplateFolder,
                              [&](int i) { progress.SetPosition1(i + 1); });
    progress.Stop();
    // Failed templates are listed together, one per line, after the progress display has stopped.
    if (!out.Failed.isEmpty())
        ShowPromptMsg(QStringLiteral("报表建立过程发生错误:\n") + out.Failed.join(QLatin1Char('\n')));
}

// Clears the rows of this user and then inserts one row for each pair of rightsModel, with all
// seven rights columns set to '是'. When the delete reports failure nothing is inserted.
void TEnrolForm::grantAllRights(const QString &userId)
{
    // Only the new administrator's rows are replaced: other users keep their rights.
    if (!ExecSQL(kDb, QStringLiteral("DELETE FROM SYS_RIGHT_TABLE WHERE USE_ID = ?"), {userId}))
        return;
    // A single failed insert is silent.
    for (const auto &[group, program] : rightsModel()) {
        // SQL compares unquoted column names without regard to case, so the mixed spelling
        // DElETE_RIGHT still names the column.
        ExecSQL(kDb,
                QStringLiteral("INSERT INTO SYS_RIGHT_TABLE (USE_ID, COMPOSE_ID, PROGRAM_ID, ADD_RIGHT, EDIT_RIGHT, "
                               "DElETE_RIGHT, BROWSE_RIGHT, PRINT_RIGHT, VERIFY_RIGHT, CURRENCY_RIGHT) "
                               "VALUES (?, ?, ?, '是', '是', '是', '是', '是', '是', '是')"),
                {userId, group, program});
    }
}

} // namespace velmora

using velmora::TEnrolForm;
// The macro is given the bare class name, which the using line above makes visible outside the
// namespace.
VELMORA_REGISTER_KIND(velmora::kinds::Enrol, TEnrolForm);
