/*
 * Builds the main window from one table of commands and runs what the user starts there. Menu
 * items, tool buttons, tiles and links name a command by its caption; the last three trigger the
 * menu action, and runCommand and execute then make the checks and open the window. Windows are
 * created by kind through WindowRegistry, and a command whose kind is not registered is greyed.
 * KQMain holds the list of open child windows, and a change in it leads back to refreshCommands.
 * RunMainWindow sets the order: construction reads the settings and takes a workstation number,
 * then come login, the first show and the event loop, and the destructor gives the number back.
 */
#include "MainFormUnit.h"
#include "StandardIcons.h"
#include "StartUpUnit.h"
#include "ShowFormUnit.h"
#include "SchemaUnit.h"
#include "KQChildUnit.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "KQMainUnit.h"
#include "KQGlobalUnit.h"
#include "Prompt.h"
#include "SetServerLinkFormUnit.h"
#include "Settings.h"
#include "StartupPromptUnit.h"
#include "MainPictureUnit.h"
#include "HelpFormUnit.h"
#include "WindowKinds.h"
#include "WindowOpener.h"
#include "WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QResizeEvent>
#include <QDate>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace velmora {
namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);

const QColor kPanelColour(bgrColor(0x00C08000));
const QColor kCoolBarColour(bgrColor(0x00C1D3FF));

// A static inside a function is built on first use, so the setter does not depend on the
// initialisation order of other units. The function stays empty until it is set, and FormCreate
// tests for that.
std::function<QStringList(const Dialect &)> &everyStart()
{
    static std::function<QStringList(const Dialect &)> f;
    return f;
}

// Maps the kind of an OpenKind::Direct command to its code. A table row whose kind has no entry
// here, such as BackupDatabase before registerCommand is called for it, counts as not available
// and is greyed.
QHash<QString, std::function<void(TMainForm *)>> &directCommands()
{
    // The connection settings belong to the shell itself, so they are always there.
    static QHash<QString, std::function<void(TMainForm *)>> h{
        {QStringLiteral("ChangeConnectionSettings"), [](TMainForm *) { ChangeConnectionSettings(); }},
        {QStringLiteral("Help"), [](TMainForm *m) { ShowHelp(m, G().HelpContextID); }},
    };
    return h;
}

// Converts the UTF-8 literals of the tables. A null pointer gives an empty string.
QString q(const char *s) { return QString::fromUtf8(s); }

} // namespace

// The row order is the order on screen: buildMenu adds a menu when it first meets its title.
// Captions must be unique over the whole table and not just within a menu, because m_actions and
// m_commands are keyed by them.
const QList<MenuCommand> &mainMenuCommands()
{
    using K = OpenKind;
    static const char *pay = "房产销售管理";
    static const char *rep = "房产销售统计报表";
    // The menu title and the rights group differ by one character (输入 against 录入).
    // CheckBrowseRight is asked with the group, so the two texts cannot be merged into one.
    static const char *baseMenu = "基本数据输入编辑";
    static const char *baseGroup = "基本数据录入编辑";
    static const char *sys = "系统管理";
    static const char *help = "帮助[F1]";
    static const QList<MenuCommand> table = {
        {"N12", pay, "房产和客户资料录入编辑", kinds::Edifice.data(), pay, K::Child, 100},
        {"N36", pay, "房产销售销控图表资料", "SellRoomPictureForm", pay, K::Child},
        {"N1", pay, "房产销售已收帐款查询", "SellRoomMoneyForm", pay, K::Child},
        {"N44", pay, "房产销售付款计划查询", "SellClientOughtMoneyForm", pay, K::Child},
        {"N17", pay, "房产销售代办费用查询", "SellCommissionMoneyForm", pay, K::Child},
        {"N48", pay, "房产已收代办费用查询", "PayCommissionMoneyForm", pay, K::Child},
        {"N41", pay, "销售人员销售佣金查询", "SellRoomEmployeeMoneyForm", pay, K::Child},
        {"N76", pay, "房产事务提醒资料管理", "ClientAwakeForm", pay, K::Child},
        {"N20", pay, "按揭贷款月供计算", kinds::MoneyAccrualCalculate.data(), nullptr, K::Child},
        {"N27", rep, "房产销售数据分析图表", "SellRoomSumPictureForm", rep, K::Child},
        {"N30", rep, "房产销售数据统计报表", "SellRoomSumForm", rep, K::Child},
        {"N32", rep, "房产销售已收帐款统计报表", "SellRoomMoneySumForm", rep, K::Child},
        {"N46", rep, "房产销售付款计划统计报表", "SellClientOughtMoneySumForm", rep, K::Child},
        {"N37", rep, "房产销售代办费用统计报表", "SellCommissionSumForm", rep, K::Child},
        {"N39", rep, "房产已收代办费用统计报表", "PayCommissionMoneySumForm", rep, K::Child},
        {"N24", rep, "销售人员销售佣金统计报表", "SellRoomEmployeeMoneySumForm", rep, K::Child},
        {"N14", baseMenu, "金额小数位数及进位方式设置", kinds::Decimal.data(), baseGroup, K::Child},
        {"N22", baseMenu, "房产状态颜色录入编辑", kinds::EditRoomStatus.data(), baseGroup, K::Modal, 100},
        {"N19", baseMenu, "公司部门资料录入编辑", kinds::Dept.data(), baseGroup, K::Child},
        {"N26", baseMenu, "公司员工资料录入编辑", "EmployeeForm", baseGroup, K::Child},
        {"USERMENU", sys, "用户管理", kinds::User.data(), nullptr, K::Child, 0, "您没有在程序\"人员管理\"中的权限"},
        {"CHANGEPASSWORDMENU", sys, "用户口令修改", kinds::PasswordChange.data(), nullptr, K::Modal},
        {"N3", sys, "数据备份", "BackupDatabase", sys, K::Direct, 0, nullptr, true},
        {"N56", sys, "数据恢复", "RestoreDatabase", nullptr, K::Direct, 0, "只有系统管理员才能有恢复数据库的权限", true},
        {"N6", sys, "过时数据删除", kinds::DeleteData.data(), sys, K::Modal, 0, nullptr, true},
        {"N34", sys, "设置输入法", "SelectImes", nullptr, K::Direct, 0, nullptr, false, true},
        {"N5", sys, "设置主窗口图像", "MainPicture", nullptr, K::Direct, 0, nullptr, false, true},
        {"N43", sys, "改变主窗口颜色", "MainColor", nullptr, K::Direct, 0, nullptr, false, true},
        {"N70", sys, "编号方式设置和修改", kinds::SetAutoID.data(), nullptr, K::Modal, 0, "只有系统管理员才能有设置修改编号方式的权限", true},
        {"N53", sys, "数据库连接参数设置", "ChangeConnectionSettings", sys, K::Direct},
        {"N_Exit", sys, "退出[T]", "", nullptr, K::Exit, 0, nullptr, false, false, "Ctrl+T"},
        {"F11", help, "帮助", "Help", nullptr, K::Direct, 0, nullptr, false, false, "F1"},
        {"N2", help, "关于", kinds::About.data(), nullptr, K::Modal},
    };
    return table;
}

// Must be called before a TMainForm is constructed, because FormCreate runs the statements from
// within the constructor.
void TMainForm::setEveryStartStatements(std::function<QStringList(const Dialect &)> statements)
{
    everyStart() = std::move(statements);
}

// A second registration under the same kind replaces the first. A command registered after the
// window was built stays greyed until refreshCommands runs again.
void TMainForm::registerCommand(const QString &kind, std::function<void(TMainForm *)> command)
{
    directCommands().insert(kind, std::move(command));
}

// After the removal commandAvailable answers false for this kind, so execute returns before it
// would look the command up.
void TMainForm::unregisterCommand(const QString &kind) { directCommands().remove(kind); }

// The order of the steps matters: KQMain must exist before it is connected, buildMenu must fill
// the menu bar before KQMain gets it, and buildPages must create Panel1 and Image1 before
// FormCreate paints them. The refresh comes last, when all items, buttons and tiles exist.
TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    KQMain = new TKQMain(this);
    // Child windows report through their helper; the kit finds the main window here.
    SetMainWindow(this);
    connect(&TKQChildNotifier::instance(), &TKQChildNotifier::childShown, KQMain, &TKQMain::childShown);
    connect(&TKQChildNotifier::instance(), &TKQChildNotifier::childHidden, KQMain, &TKQMain::childHidden);
    connect(&TKQChildNotifier::instance(), &TKQChildNotifier::childClosed, KQMain, &TKQMain::childClosed);
    KQMain->setObjectName(QStringLiteral("KQMain"));
    KQMain->HideToolBar = false;
    KQMain->IsHidePanel = false;
    // Counts from 0: the five menus of the command table take 0 to 4, so 5 is the open-window menu
    // that buildMenu adds last.
    KQMain->MainMenuIndex = 5;
    KQMain->ImageFile = QStringLiteral("Lindqvar");
    buildMenu();
    KQMain->MainMenu = menuBar();
    KQMain->AboutClick = [this] { runCommand(QStringLiteral("关于")); };
    buildPages();
    // The zero timer puts the refresh off to the event loop, so it runs after the code that
    // changed the list has finished. With this window as context, a pending refresh is dropped if
    // the window is destroyed first.
    connect(KQMain, &TKQMain::openWindowsChanged, this, [this] { QTimer::singleShot(0, this, [this] { refreshCommands(); }); });
    FormCreate();
    refreshCommands();
}

// The global pointer is cleared only while it still names this window, so a main window set later
// is left in place.
TMainForm::~TMainForm()
{
    if (MainWindow() == this)
        SetMainWindow(nullptr);
    ReleaseComputerID();
}

// The answer has a meaning only after FormCreate has called StartMainManager, which makes the
// single-instance check.
bool TMainForm::isTerminating() const { return KQMain->isSecondInstance(); }

// Runs once, from the constructor and thus before login: nothing here may depend on the current
// user. The company name has to be read here because FormShow puts it into the window title.
void TMainForm::FormCreate()
{
    // Maximised at creation; the client size is what the work windows size themselves by.
    setWindowState(Qt::WindowMaximized);
    // The maximised state takes effect when the window is shown. Resizing to the free screen area
    // gives storeClientSize a usable size before that.
    if (QScreen *s = QApplication::primaryScreen())
        resize(s->availableGeometry().size());

    // Status bar: a supplier line and today's local date.
    const int screenWidth = QApplication::primaryScreen() ? QApplication::primaryScreen()->size().width() : 1024;
    statusBar()->setObjectName(QStringLiteral("KQStatusBar"));
    auto *panel0 = new QLabel(QStringLiteral("Tessaly 房产销售管理系统  技术支持：Velmora"), statusBar());
    panel0->setObjectName(QStringLiteral("StatusPanel0"));
    panel0->setAlignment(Qt::AlignCenter);
    // Three fifths of the screen width: 1920 gives 1152, and the fallback of 1024 gives 614. The
    // date label takes the rest through its stretch of 1.
    panel0->setMinimumWidth(qRound(screenWidth * 3.0 / 5.0));
    auto *panel1 = new QLabel(QDate::currentDate().toString(QStringLiteral("yyyy年MM月dd日")), statusBar());
    panel1->setObjectName(QStringLiteral("StatusPanel1"));
    panel1->setAlignment(Qt::AlignCenter);
    statusBar()->addWidget(panel0);
    statusBar()->addWidget(panel1, 1);
    // Comes after the labels are added, because the height of the status bar is taken off the
    // stored size.
    storeClientSize();

    KQMain->DataBaseName = kDb;
    // Temporary files live in the program's private temporary folder, never in the current folder.
    KQMain->StartMainManager(applicationTitle());

    G().CompanyName = GetSQLValueStr(kDb, QStringLiteral("SELECT COMPANY_NAME FROM SYS_COMPANY_TABLE WHERE COMPANY_ID = 'G001'"));
    G().RegionRightsEnabled = ReadIdFlag(QStringLiteral("房产项目管理"));
    const QString empId = GetSQLValueStr(
        kDb, QStringLiteral("SELECT FIELD_DISPLAY_NAME FROM SYS_EMPLOYEE_FIELD_TABLE WHERE FIELD_NAME = 'EMPLOYEE_ID'"));
    const QString empName = GetSQLValueStr(
        kDb, QStringLiteral("SELECT FIELD_DISPLAY_NAME FROM SYS_EMPLOYEE_FIELD_TABLE WHERE FIELD_NAME = 'EMPLOYEE_NAME'"));
    // Both keys are entered in any case; when the query gives no name, the fixed caption takes its
    // place.
    G().EmployeeFieldCaption.insert(QStringLiteral("EMPLOYEE_ID"), empId.isEmpty() ? QStringLiteral("员工编号") : empId);
    G().EmployeeFieldCaption.insert(QStringLiteral("EMPLOYEE_NAME"), empName.isEmpty() ? QStringLiteral("员工姓名") : empName);

    // A second copy ends at once: it neither takes nor frees a workstation number.
    if (!isTerminating())
        TakeComputerID();

    const QString picture = KQMain->ReadMainPicturePath();
    if (!picture.isEmpty()) {
        // JPEG through libjpeg, BMP through Qt; a file that no longer decodes is left out at start.
        try {
            Image1->setPixmap(QPixmap::fromImage(LoadPicture(picture)));
            // The picture becomes visible together with the main window. arrangePanels, called
            // from FormShow, then gives it its size.
            Image1->show();
        } catch (const PictureError &) {
        }
    }
    // When ReadMainColor returns false, Panel1 keeps the colour it got in buildPages.
    if (QColor colour; ReadMainColor(colour))
        PaintPanelColor(Panel1, colour);

    G().AccountingMoneyFormat = ReadIdFlag(QStringLiteral("会计格式金额"));
    G().TempDir = GetTempDir();
    // The places money and unit prices are shown with, from the decimal settings.
    if (DbRegistry::isOpen(kDb)) {
        try {
            ForgetDecimalSettings();
            KeptDecimalSetting(kMoneyDecimalForm);
            KeptDecimalSetting(kPriceDecimalForm);
        } catch (const std::exception &) {
            // An unreadable setting leaves the seeded places.
        }
    }

    // Tables that later builds added: each statement fails quietly where the table exists.
    if (everyStart() && DbRegistry::isOpen(kDb)) {
        for (const QString &sql : everyStart()(DbRegistry::dialect(kDb)))
            ExecSQL(kDb, sql);
    }
}

// Gives this computer a number of at most two digits, kept in the table under the computer's name.
// A row already there is reused, so a run that ended without ReleaseComputerID gets its old number
// back instead of using up a new one.
void TMainForm::TakeComputerID()
{
    const QString name = GetComputerNameStr();
    const QVariant row =
        GetSQLValues(kDb, QStringLiteral("SELECT COMPUTER_ID FROM KQ_COMPUTER_ID_TABLE WHERE COMPUTER_NAME = ?"), {name});
    if (row.isValid() && !row.isNull()) {
        G().ComputerID = QString::number(row.toInt());
        m_hasComputerId = true;
        return;
    }
    const Decimal max = GetSQLValueFloat(kDb, QStringLiteral("SELECT MAX(COMPUTER_ID) FROM KQ_COMPUTER_ID_TABLE"));
    // The next number is the highest plus one: 41 gives 42. A highest of 99 gives 100, which has
    // three digits, so the table is emptied and this computer gets 1.
    int number = int(max.rounded(0).toLongLong()) + 1;
    if (QString::number(number).size() > 2) {
        // Number 100 reached: the table starts again from 1.
        ExecSQL(kDb, QStringLiteral("DELETE FROM KQ_COMPUTER_ID_TABLE"));
        number = 1;
    }
    ExecSQL(kDb, QStringLiteral("INSERT INTO KQ_COMPUTER_ID_TABLE (COMPUTER_NAME, COMPUTER_ID) VALUES (?, ?)"),
            {name, number});
    G().ComputerID = QString::number(number);
    m_hasComputerId = true;
}

// The flag makes a second call do nothing, and a second copy, which never took a number, deletes
// no row. When the database is already closed the row stays, and TakeComputerID finds it by name
// at the next start.
void TMainForm::ReleaseComputerID()
{
    if (!m_hasComputerId)
        return;
    m_hasComputerId = false;
    if (DbRegistry::isOpen(kDb))
        ExecSQL(kDb, QStringLiteral("DELETE FROM KQ_COMPUTER_ID_TABLE WHERE COMPUTER_ID = ?"), {G().ComputerID.toInt()});
}

// Opens the login dialog when at least one row of SYS_USER_TABLE has SYS_USER = '是', otherwise the
// Enrol window, as with an empty table. A second copy gets false without seeing either. On false,
// RunMainWindow ends with code 0.
bool TMainForm::LogonOrEnrol()
{
    if (isTerminating())
        return false;
    const Decimal admins =
        GetSQLValueFloat(kDb, QStringLiteral("SELECT COUNT(USE_ID) FROM SYS_USER_TABLE WHERE SYS_USER = '是'"));
    if (admins > Decimal(0))
        return OpenWindow(kinds::Logon, this, {.Foreground = false}) == QDialog::Accepted;
    return OpenWindow(kinds::Enrol, nullptr, {.Foreground = false}) == QDialog::Accepted;
}

// Creates one action per table row and files the row and its action under the caption. The hash
// finds the menu again for later rows with the same title, so the rows of a menu need not stand
// together.
void TMainForm::buildMenu()
{
    QHash<QString, QMenu *> menus;
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    for (const MenuCommand &c : mainMenuCommands()) {
        const QString menuCaption = q(c.menu);
        QMenu *m = menus.value(menuCaption);
        if (!m) {
            m = bar->addMenu(menuCaption);
            menus.insert(menuCaption, m);
        }
        const QString caption = q(c.caption);
        QAction *a = m->addAction(caption);
        a->setObjectName(q(c.name));
        // refreshCommands reads this property: an item with a Tag other than 0 is not enabled
        // again while a menu lock is held.
        a->setProperty("Tag", c.tag);
        // A hidden row still gets its action and its entries in both maps, so runCommand can reach
        // it by caption.
        a->setVisible(!c.hidden);
        if (c.shortcut)
            a->setShortcut(QKeySequence(q(c.shortcut)));
        m_actions.insert(caption, a);
        m_commands.insert(caption, c);
        // The lambda keeps its own copy of the caption and looks the row up when it runs, so it
        // holds no reference to the loop variables.
        connect(a, &QAction::triggered, this, [this, caption] { runCommand(caption); });
    }
    // The sixth menu: the open-window list, hidden until a window is entered.
    QMenu *open = bar->addMenu(QStringLiteral(" "));
    open->setObjectName(QStringLiteral("OpenWindowMenu"));
    open->menuAction()->setVisible(false);
}

// Hint and command are separate fields because a button may be worded differently from the menu
// item it stands for: ToolButton2 speaks of 房产项目资料 and runs 房产和客户资料录入编辑. A null command marks the
// button that closes the window.
void TMainForm::buildToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(24, 28));
    ToolBar1->setMovable(false);
    struct Button {
        const char *name;
        const char *hint;
        const char *command;
        QStyle::StandardPixmap icon;
        int tag;
        bool text;
    };
    const Button buttons[] = {
        {"ToolButton2", "房产项目资料录入编辑", "房产和客户资料录入编辑", QStyle::SP_DirHomeIcon, 100, false},
        {"ToolButton4", "房产销售数据统计报表", "房产销售销控图表资料", QStyle::SP_FileDialogDetailedView, 0, false},
        {"ToolButton3", "房产销售已收帐款查询", "房产销售已收帐款查询", QStyle::SP_FileDialogContentsView, 0, false},
        {"ToolButton1", "房产事务提醒资料管理", "房产事务提醒资料管理", QStyle::SP_MessageBoxInformation, 0, true},
        {"ToolButton6", "按揭贷款月供计算", "按揭贷款月供计算", QStyle::SP_ComputerIcon, 0, false},
        {"ToolButton8", "数据备份", "数据备份", QStyle::SP_DriveHDIcon, 0, false},
        {"ToolButton9", "退出系统", nullptr, QStyle::SP_DialogCloseButton, 0, false},
    };
    for (const Button &b : buttons) {
        auto *tb = new QToolButton(ToolBar1);
        tb->setObjectName(q(b.name));
        tb->setToolTip(q(b.hint));
        tb->setIcon(StandardIcon(b.icon));
        tb->setProperty("Tag", b.tag);
        tb->setMinimumSize(62, 37);
        tb->setAutoRaise(true);
        if (b.text) {
            tb->setText(q(b.hint));
            tb->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        }
        if (b.command) {
            const QString command = q(b.command);
            // refreshCommands finds the button's command through this property. The exit button
            // has none, is skipped there and so stays enabled.
            tb->setProperty("Command", command);
            connect(tb, &QToolButton::clicked, this, [this, command] {
                // The action is looked up at the click and triggered only when enabled, so a
                // button never gets past a menu item that is greyed or locked.
                if (QAction *a = commandAction(command); a && a->isEnabled())
                    a->trigger();
            });
        } else {
            connect(tb, &QToolButton::clicked, this, &QWidget::close);
        }
        ToolBar1->addWidget(tb);
        m_toolButtons << tb;
    }
}

// Caption and command can differ: the tile 单位部门资料录入编辑 runs 公司部门资料录入编辑. The index makes the object
// names unique and also chooses the picture.
QFrame *TMainForm::buildTile(QWidget *page, const QString &caption, const QString &command, int index)
{
    auto *tile = new QFrame(page);
    tile->setObjectName(QStringLiteral("Tile%1").arg(index));
    auto *v = new QVBoxLayout(tile);
    v->setContentsMargins(4, 4, 4, 4);
    auto *picture = new QLabel(tile);
    picture->setObjectName(QStringLiteral("Image%1").arg(index));
    picture->setFixedSize(60, 60);
    picture->setAlignment(Qt::AlignCenter);
    static const QStyle::StandardPixmap pictures[] = {QStyle::SP_FileDialogContentsView, QStyle::SP_FileDialogInfoView,
                                                      QStyle::SP_DialogSaveButton, QStyle::SP_DirIcon,
                                                      QStyle::SP_FileDialogDetailedView, QStyle::SP_FileIcon,
                                                      QStyle::SP_MessageBoxQuestion};
    // The remainder keeps the index inside the seven pictures: the first tile has index 2 and gets
    // picture 2, and index 9 gives 9 % 7 = 2, the same picture.
    picture->setPixmap(StandardIcon(pictures[index % 7]).pixmap(48, 48));
    picture->setToolTip(QStringLiteral("用鼠标左键双击图标"));
    picture->setProperty("Command", command);
    auto *label = new QLabel(caption, tile);
    label->setObjectName(QStringLiteral("Label%1").arg(index));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFixedWidth(150);
    label->setMinimumHeight(label->fontMetrics().lineSpacing() * 2 + 4); // room for a caption of two lines
    v->addWidget(picture, 0, Qt::AlignHCenter);
    v->addWidget(label, 0, Qt::AlignHCenter);
    // The double click is caught on the picture, not on the whole tile, and the picture is also
    // the key in m_tileCommands. Its name must keep the prefix Image, by which refreshCommands
    // knows to grey the tile around it.
    picture->installEventFilter(this);
    m_tileCommands.insert(picture, command);
    return tile;
}

void TMainForm::buildPages()
{
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShadow(QFrame::Sunken);
    Panel1->setFrameShape(QFrame::Panel);
    PaintPanelColor(Panel1, kPanelColour);
    setCentralWidget(Panel1);

    // Image1 is a child of Panel1 but is left out of its layout, so it can lie behind the other
    // parts; arrangePanels sets its rectangle.
    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Image1->hide();

    auto *outer = new QVBoxLayout(Panel1);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *coolBar = new QFrame(Panel1);
    coolBar->setObjectName(QStringLiteral("CoolBar1"));
    PaintPanelColor(coolBar, kCoolBarColour);
    auto *coolLayout = new QHBoxLayout(coolBar);
    coolLayout->setContentsMargins(2, 2, 2, 2);
    buildToolBar();
    coolLayout->addWidget(ToolBar1);
    coolLayout->addStretch(1);
    outer->addWidget(coolBar);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(body, 1);

    // Left column with the three page buttons.
    Panel5 = new QFrame(Panel1);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Panel5->setFixedWidth(169);
    auto *left = new QVBoxLayout(Panel5);
    left->setContentsMargins(0, 0, 0, 0);
    Panel3 = new QFrame(Panel5);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFixedSize(169, 297);
    auto *buttons = new QVBoxLayout(Panel3);
    buttons->setSpacing(30);
    const char *pageTitles[] = {"房产销售管理", "房产销售统计报表", "基本数据录入编辑"};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QPushButton(q(pageTitles[i]), Panel3);
        b->setObjectName(QStringLiteral("KQButton%1").arg(i + 1));
        b->setFixedSize(141, 49);
        b->setFocusPolicy(Qt::NoFocus);
        // Pages are numbered from 1 for selectPage, while the loop counts from 0.
        connect(b, &QPushButton::clicked, this, [this, i] { selectPage(i + 1); });
        buttons->addWidget(b, 0, Qt::AlignHCenter);
        m_pageButtons << b;
    }
    left->addWidget(Panel3);
    left->addStretch(1);
    body->addWidget(Panel5);

    PanelMain = new QFrame(Panel1);
    PanelMain->setObjectName(QStringLiteral("PanelMain"));
    auto *mainLayout = new QVBoxLayout(PanelMain);
    mainLayout->setContentsMargins(0, 20, 20, 20);
    PanelShow = new QStackedWidget(PanelMain);
    PanelShow->setObjectName(QStringLiteral("PanelShow"));
    PanelShow->setFrameShape(QFrame::Panel);
    PanelShow->setFrameShadow(QFrame::Sunken);
    PaintPanelColor(PanelShow, Qt::white);
    mainLayout->addWidget(PanelShow);
    body->addWidget(PanelMain, 1);

    struct Tile {
        const char *caption;
        const char *command;
    };
    // Each command must equal a caption of mainMenuCommands to the character. A text without a
    // match makes commandAvailable answer false, and the tile stays grey.
    const QList<QList<Tile>> tiles = {
        {{"房产和客户资料录入编辑", "房产和客户资料录入编辑"}, {"房产销售销控图表资料", "房产销售销控图表资料"},
         {"房产销售付款计划查询", "房产销售付款计划查询"}, {"销售人员销售佣金查询", "销售人员销售佣金查询"},
         {"房产销售已收帐款查询", "房产销售已收帐款查询"}, {"房产销售代办费用查询", "房产销售代办费用查询"},
         {"房产已收代办费用查询", "房产已收代办费用查询"}},
        {{"房产销售数据分析图表", "房产销售数据分析图表"}, {"房产销售数据统计报表", "房产销售数据统计报表"},
         {"销售人员销售佣金统计报表", "销售人员销售佣金统计报表"}, {"房产销售付款计划统计报表", "房产销售付款计划统计报表"},
         {"房产销售已收帐款统计报表", "房产销售已收帐款统计报表"}, {"房产销售代办费用统计报表", "房产销售代办费用统计报表"},
         {"房产已收代办费用统计报表", "房产已收代办费用统计报表"}},
        {{"房产状态颜色录入编辑", "房产状态颜色录入编辑"}, {"金额小数位数及进位方式设置", "金额小数位数及进位方式设置"},
         {"单位部门资料录入编辑", "公司部门资料录入编辑"}, {"单位员工资料录入编辑", "公司员工资料录入编辑"}},
    };
    const char *pageNames[] = {"PanelPay", "PanelReport", "PanelBase"};
    // The index runs on over all pages and numbers tiles and links alike. The first page has tiles
    // 2 to 8 and links 9 and 10, so the second starts at 11. Starting at 2 leaves the name Image1
    // to the background picture.
    int index = 2;
    for (int p = 0; p < 3; ++p) {
        // The page has a fixed size, so a holder goes into the stack and keeps the page centred
        // when the stack is larger.
        auto *holder = new QWidget(PanelShow);
        auto *holderLayout = new QGridLayout(holder);
        auto *page = new QFrame(holder);
        page->setObjectName(q(pageNames[p]));
        page->setFixedSize(730, 580);
        holderLayout->addWidget(page, 0, 0, Qt::AlignCenter);
        auto *v = new QVBoxLayout(page);
        auto *title = new QLabel(q(pageTitles[p]), page);
        title->setObjectName(QStringLiteral("%1Title").arg(q(pageNames[p])));
        QFont f = title->font();
        f.setPointSize(f.pointSize() + 8);
        f.setBold(true);
        title->setFont(f);
        title->setAlignment(Qt::AlignCenter);
        v->addWidget(title);
        auto *grid = new QGridLayout;
        int n = 0;
        for (const Tile &t : tiles[p]) {
            // Four tiles to a row: the seventh has n = 6 and lands in row 1, column 2, counted
            // from 0.
            grid->addWidget(buildTile(page, q(t.caption), q(t.command), index++), n / 4, n % 4);
            ++n;
        }
        v->addLayout(grid);
        v->addStretch(1);
        auto *links = new QHBoxLayout;
        for (const char *link : {"房产事务提醒资料管理", "按揭贷款月供计算"}) {
            auto *l = new QLabel(QStringLiteral("<u>%1</u>").arg(q(link)), page);
            l->setObjectName(QStringLiteral("Link%1").arg(index++));
            l->setToolTip(QStringLiteral("用鼠标左键双击文字"));
            l->setProperty("Command", q(link));
            QPalette pal = l->palette();
            pal.setColor(QPalette::WindowText, QColor(0, 0, 0xC0));
            l->setPalette(pal);
            // A link uses the same filter and map as the tile pictures. Its name starts with Link,
            // so refreshCommands greys the label itself and not its parent, which is the whole
            // page.
            l->installEventFilter(this);
            m_tileCommands.insert(l, q(link));
            links->addWidget(l);
        }
        v->addLayout(links);
        m_pages << page;
        PanelShow->addWidget(holder);
    }
    // Gives the page buttons their first look. FormShow chooses the page again once the user is
    // known.
    selectPage(1);
}

// Takes a page number from 1, while the stack counts from 0. A number outside the range leaves the
// shown page as it is but draws all buttons raised.
void TMainForm::selectPage(int page)
{
    for (int i = 0; i < m_pageButtons.size(); ++i) {
        const bool on = i + 1 == page;
        m_pageButtons[i]->setStyleSheet(
            QStringLiteral("QPushButton { background: #0080C0; color: %1; font-weight: bold; border: 2px %2 #80C0E0; }")
                .arg(on ? QStringLiteral("#FFFF00") : QStringLiteral("#FFFFFF"),
                     on ? QStringLiteral("inset") : QStringLiteral("outset")));
        m_pageButtons[i]->setProperty("Lowered", on);
    }
    if (page >= 1 && page <= PanelShow->count())
        PanelShow->setCurrentIndex(page - 1);
}

// Counts from 1, as selectPage does.
int TMainForm::currentPage() const { return PanelShow->currentIndex() + 1; }

// Tells only whether the command has something to run: a registered window, a registered direct
// command, or the exit. Rights and menu locks are not looked at; execute and refreshCommands see
// to those. The registries are asked at each call, so later registrations count, and an unknown
// caption gives false.
bool TMainForm::commandAvailable(const QString &caption) const
{
    auto it = m_commands.constFind(caption);
    if (it == m_commands.constEnd())
        return false;
    const QString kind = q(it->kind);
    switch (it->open) {
    case OpenKind::Child:
    case OpenKind::Modal:
        return WindowRegistry::has(kind);
    case OpenKind::Direct:
        return directCommands().contains(kind);
    case OpenKind::Exit:
        return true;
    }
    return false;
}

// Brings menu items, tool buttons and tiles in line with what is available. While one of the four
// lock counters is above 0, an available item with a Tag other than 0 keeps the state it has:
// 房产和客户资料录入编辑 (Tag 100) is left alone, while 房产销售销控图表资料 (Tag 0) is enabled.
void TMainForm::refreshCommands()
{
    const bool locked = G().MenuLockCounters[0] > 0 || G().MenuLockCounters[1] > 0 || G().MenuLockCounters[2] > 0 ||
                        G().MenuLockCounters[3] > 0;
    for (auto it = m_actions.constBegin(); it != m_actions.constEnd(); ++it) {
        const bool available = commandAvailable(it.key());
        // While the menu locks hold, only the availability may take an item away.
        if (!available)
            it.value()->setEnabled(false);
        else if (!locked || it.value()->property("Tag").toInt() == 0)
            it.value()->setEnabled(true);
    }
    for (QToolButton *b : m_toolButtons) {
        const QString command = b->property("Command").toString();
        if (command.isEmpty())
            continue;
        const bool available = commandAvailable(command);
        if (!available)
            b->setEnabled(false);
        else if (!locked || b->property("Tag").toInt() == 0)
            b->setEnabled(true);
    }
    // A tile of a command that is not available is greyed with its caption.
    for (auto it = m_tileCommands.constBegin(); it != m_tileCommands.constEnd(); ++it) {
        // The cast holds because buildTile and buildPages enter only QLabel objects as keys.
        auto *w = static_cast<QWidget *>(it.key());
        // For a tile the key is the picture, and its parent is the frame that also holds the
        // caption. For a link the key is the label itself.
        QWidget *target = w->objectName().startsWith(QLatin1String("Image")) ? w->parentWidget() : w;
        target->setEnabled(commandAvailable(it.value()));
    }
}

// The common way in for menu actions, the about callback and the items of the open-window menu. A
// caption that is not in the table does nothing.
void TMainForm::runCommand(const QString &caption)
{
    auto it = m_commands.constFind(caption);
    if (it == m_commands.constEnd())
        return;
    execute(*it, caption);
}

// The checks run in a fixed order, and the first that fails ends the command: something to run,
// window already open, administrator, no other window open, right of the group. An open window is
// thus brought forward without asking for rights again.
void TMainForm::execute(const MenuCommand &cmd, const QString &senderCaption)
{
    const QString kind = q(cmd.kind);
    if (cmd.open == OpenKind::Exit) {
        close();
        return;
    }
    if (!commandAvailable(senderCaption))
        return; // the window of this command is not part of the program yet
    // Keeps each child kind to one window. Modal windows are not entered in KQMain's list, so only
    // the Child kind is looked up.
    if (cmd.open == OpenKind::Child && KQMain->FindOpenWindow(kind))
        return;
    // The message field does two jobs: being set, it limits the command to administrators, and it
    // holds the text shown to the others.
    if (cmd.adminMessage && !G().IsSystemUser) {
        ShowPromptMsg(q(cmd.adminMessage));
        return;
    }
    if (cmd.noOpenChild && KQMain->openWindowCount() > 0) {
        ShowPromptMsg(QStringLiteral("请先关闭其它的窗口"));
        return;
    }
    // A row with a null group skips this question. Otherwise the group and the menu caption
    // together name the right, so changing a caption in the table also changes which right is
    // asked for.
    if (cmd.group && !KQMain->CheckBrowseRight(q(cmd.group), senderCaption, G().CurrentUserID)) {
        ShowPromptMsg(QStringLiteral("您没有在程序\"") + senderCaption + QStringLiteral("\"中的权限"));
        return;
    }
    switch (cmd.open) {
    case OpenKind::Child:
        openChild(kind, senderCaption, senderCaption);
        break;
    case OpenKind::Modal:
        runModal(cmd);
        break;
    case OpenKind::Direct:
        // commandAvailable has already found the kind in the map. For an absent kind value() would
        // give an empty std::function, and calling that throws.
        directCommands().value(kind)(this);
        break;
    // Exit has returned at the top of the method; the case is here to make the switch cover the
    // whole enum.
    case OpenKind::Exit:
        break;
    }
}

// The result of the dialog is not used, unlike in LogonOrEnrol, where it decides whether the
// program goes on.
void TMainForm::runModal(const MenuCommand &cmd)
{
    const QString kind = q(cmd.kind);
    // The room-status editor is owned by this window; the others by the application.
    QWidget *owner = kind == kinds::EditRoomStatus || kind == kinds::About ? this : nullptr;
    OpenWindow(kind, owner, {.Before = [](QWidget *w) { w->setWindowFlag(Qt::WindowStaysOnTopHint, false); }});
}

// Creates, shows and enters a child window, or returns null when the registry creates none. It
// makes none of the checks of execute, so a direct caller must see to rights and to an already
// open window itself. The window deletes itself when closed, so the returned pointer must not be
// kept beyond that.
QWidget *TMainForm::openChild(const QString &kind, const QString &commandCaption, const QString &caption,
                              const std::function<void(QWidget *)> &prepare)
{
    QWidget *w = WindowRegistry::create(kind, this);
    if (!w)
        return nullptr;
    if (w->objectName().isEmpty())
        w->setObjectName(kind);
    // The window is created with the main window as parent; without this flag a plain widget would
    // be drawn inside it. Changing window flags hides a widget, so this has to come before the
    // show.
    w->setWindowFlag(Qt::Window, true);
    w->setAttribute(Qt::WA_DeleteOnClose);
    // A window that does not take this request fails the cast and is simply shown. One that does
    // is given the request before it appears, with the tool bar and menu filled in only for the
    // Edifice kind.
    if (auto *child = dynamic_cast<TakesRequest<ChildWindowRequest> *>(w)) {
        ChildWindowRequest r;
        if (kind == kinds::Edifice) {
            // The register locks the tagged menu items and tool buttons while it is open.
            r.MainToolBar = ToolBar1;
            r.MainMenu = menuBar();
        }
        child->takeRequest(r);
    }
    // Runs before adjustSize, so what the caller changes in the window still counts for its size.
    if (prepare)
        prepare(w);
    // Centred over the main window, modeless: through the form's own helper when it has one.
    w->adjustSize();
    if (auto *child = w->findChild<TKQChild *>()) {
        child->NotTopShow = true;
        child->ShowChildForm(1);
    } else {
        const QRect g = geometry();
        QPoint topLeft(g.x() + (g.width() - w->width()) / 2, g.y() + (g.height() - w->height()) / 2);
        // A child taller than the main window would start above it: with y 0, heights 800 and 900
        // give -50, which is raised to 0 so that the top edge is not lost.
        topLeft.setY(qMax(g.y(), topLeft.y()));
        w->move(topLeft);
        w->show();
    }
    w->raise();
    w->activateWindow();
    // Choosing the window in the open-window menu runs its command again. execute then finds it
    // open under the same kind and brings it forward instead of creating another.
    KQMain->AddOpenWindow(kind, w, [this, commandCaption] { runCommand(commandCaption); }, caption);
    return w;
}

// A command with nothing to run is passed over in silence. One that is available but has a
// disabled action is taken to be locked by an open window, hence the advice to close the others.
void TMainForm::tileDoubleClicked(const QString &command)
{
    QAction *a = commandAction(command);
    if (!a || !commandAvailable(command))
        return;
    if (a->isEnabled())
        a->trigger();
    else
        ShowPromptMsg(QStringLiteral("请先关闭打开的其它窗口"));
}

// Sees the events of the tile pictures and links. Returning true uses up the left double click;
// other buttons and events go on to the base class.
bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        auto it = m_tileCommands.constFind(watched);
        if (it != m_tileCommands.constEnd() && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            tileDoubleClicked(*it);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// A show event comes each time the window is shown again, but FormShow belongs to the first one
// only.
void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

void TMainForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    storeClientSize();
}

void TMainForm::storeClientSize()
{
    // A work window sized by these never covers the status line (product line and date).
    const int status = statusBar()->isHidden() ? 0 : qMax(statusBar()->height(), statusBar()->sizeHint().height());
    // The status bar's size hint counts when it is larger than its height, which covers a bar that
    // has not been laid out yet. A window 1040 high with a bar of 22 stores 1018.
    G().MainClientHeight = height() - status;
    G().MainClientWidth = width();
}

void TMainForm::changeEvent(QEvent *event)
{
    // This event comes when the window loses the activation as well as when it gains it, hence the
    // second test. The Help command passes the id to ShowHelp, so it is set again whenever the
    // user returns to the main window.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        G().HelpContextID = 2;
    QMainWindow::changeEvent(event);
}

// Needs the login behind it, since the first page depends on the user: page 3 (基本数据录入编辑) for
// administrators, page 1 (房产销售管理) for the others.
void TMainForm::FormShow()
{
    setWindowTitle(G().CompanyName + QStringLiteral("Tessaly"));
    arrangePanels();
    selectPage(G().IsSystemUser ? 3 : 1);
    // The prompts run once the window is up, so their windows open over it.
    QTimer::singleShot(0, this, [this] {
        RunStartupPrompts(*this);
        // Sent after RunStartupPrompts has returned, so a receiver can count on that call being
        // over.
        emit firstShown();
    });
}

// Works with real sizes and so must run after the window has been laid out for showing.
void TMainForm::arrangePanels()
{
    if (Image1->isVisible())
        Image1->setGeometry(Panel1->rect());
    // Puts the picture below its siblings, so the tool bar, page buttons and pages stay in front
    // of it.
    Image1->lower();
    auto *left = static_cast<QVBoxLayout *>(Panel5->layout());
    // One fifth of the free height goes above the page buttons: a column 797 high less the 297 of
    // Panel3 leaves 500, which gives 100.
    left->setContentsMargins(0, qRound((Panel5->height() - Panel3->height()) / 5.0), 0, 0);
}

// The window is constructed before beforeLogin is called, so the database reads of FormCreate
// happen while the splash is still up. Leaving early after a failed login destroys the window too,
// and with it the workstation number is released.
int RunMainWindow(const std::function<void()> &beforeLogin)
{
    auto main = std::make_unique<TMainForm>();
    if (beforeLogin)
        beforeLogin();
    if (!main->LogonOrEnrol())
        return 0;
    // The first show event comes from here and leads to FormShow, so this line must stay behind
    // the login.
    main->showMaximized();
    const int code = QApplication::exec();
    main.reset();
    return code;
}

// Only stores functions; no window is created until the stage is run. The stage needs a splash in
// its context, because it uses the pointer without a test.
void InstallMainWindowStage()
{
    TMainForm::setEveryStartStatements(&schema::everyStartStatements);
    setMainStage([](StartupContext &ctx) {
        // Capturing ctx by reference is sound because RunMainWindow calls the function before it
        // returns and does not keep it.
        return RunMainWindow([&ctx] {
            ctx.splash->waitUntilShownLongEnough();
            delete ctx.splash;
            // Cleared so that code using the context afterwards does not meet a pointer to the
            // deleted splash.
            ctx.splash = nullptr;
        });
    });
}

} // namespace velmora
