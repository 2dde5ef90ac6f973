/*
 * Keeps a fixed table of help topics, matches windows and topic numbers to its entries, and shows
 * the chosen HTML page in a single help window. Control runs from ShowWindowHelp or ShowHelp
 * through ShowTopic to showFile, which loads the page; the contents list, links inside a page and
 * search results end in showFile too. The shared state is the guarded window pointer, the
 * program-wide G().HelpContextID and m_file, the name of the page on display. Pages are read from
 * the help folder when they are shown or searched, not kept in memory.
 */
#include "HelpFormUnit.h"
#include "KQGlobalUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

namespace velmora {

namespace {
// The form deletes itself on close (WA_DeleteOnClose), and QPointer then turns null by itself.
// ShowHelp takes null as the sign to build a new window, and OpenHelpForm returns null.
QPointer<THelpForm> &helpWindow()
{
    static QPointer<THelpForm> w;
    return w;
}

// Goes through QTextDocument so that a search meets the readable text and not tags or attributes.
// An unreadable file gives an empty text, which cannot match because Search refuses an empty
// needle.
QString plainTextOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QTextDocument doc;
    doc.setHtml(QString::fromUtf8(f.readAll()));
    return doc.toPlainText();
}
} // namespace

// The order matters twice: it is the order of the contents list, and the first entry is what
// HelpTopicOf falls back to for an unknown number. A topic without windows, such as kHelpPrinting,
// is not picked by activating a window; it is reached by its number, the contents, a link or a
// search.
const QList<THelpTopic> &HelpTopics()
{
    static const QList<THelpTopic> topics{
        {kHelpMainWindow, QStringLiteral("index.html"), QStringLiteral("主窗口"), {QStringLiteral("velmora::TMainForm")}},
        {kHelpRegister, QStringLiteral("register.html"), QStringLiteral("房产和客户资料"),
         {QStringLiteral("velmora::TEdificeForm"), QStringLiteral("velmora::TRegionPopForm"),
          QStringLiteral("velmora::TRoomModelEditForm"), QStringLiteral("velmora::TSelectAttachmentForm"),
          QStringLiteral("velmora::TSelectClientRoomPertainForm"), QStringLiteral("velmora::TEditContractRoomForm"),
          QStringLiteral("velmora::TSelectRoomExcelIntoForm"), QStringLiteral("velmora::TMoveRoomPriceForm")}},
        {kHelpRoomForms, QStringLiteral("roomforms.html"), QStringLiteral("房产录入窗口和房产卡片"),
         {QStringLiteral("velmora::TEditRoomForm"), QStringLiteral("velmora::TShowRoomForm"),
          QStringLiteral("velmora::TSetRoomFieldForm")}},
        {kHelpPayments, QStringLiteral("payments.html"), QStringLiteral("付款计划、收款和代办费用"),
         {QStringLiteral("velmora::TSelectClientOughtChargeItemForm"), QStringLiteral("velmora::TRoomMoneyForm"),
          QStringLiteral("velmora::TLoanCalculatorForm")}},
        {kHelpPrinting, QStringLiteral("printing.html"), QStringLiteral("打印和报表模版")},
        {kHelpSales, QStringLiteral("chart.html"), QStringLiteral("销控图表、帐款查询和统计"),
         {QStringLiteral("velmora::TRegionTreeForm"), QStringLiteral("velmora::TStatisticsListForm"),
          QStringLiteral("velmora::TShowSellRoomMoneyForm")}},
        {kHelpReminders, QStringLiteral("reminders.html"), QStringLiteral("事务提醒"),
         {QStringLiteral("velmora::TClientAwakeForm"), QStringLiteral("velmora::TSelectRoomAwakeForm"),
          QStringLiteral("velmora::TRoomAwakeEditBase")}},
        {kHelpEmployees, QStringLiteral("employees.html"), QStringLiteral("公司员工资料"),
         {QStringLiteral("velmora::TEmployeeForm"), QStringLiteral("velmora::TEditEmployeeForm")}},
        {kHelpAdministration, QStringLiteral("admin.html"), QStringLiteral("系统管理"),
         {QStringLiteral("velmora::TUserForm"), QStringLiteral("velmora::TDeptForm"),
          QStringLiteral("velmora::TDecimalForm")}},
    };
    return topics;
}

const THelpTopic &HelpTopicOf(int context)
{
    for (const THelpTopic &t : HelpTopics())
        if (t.Context == context)
            return t;
    return HelpTopics().first();
}

// QObject::inherits follows the meta-object chain, so a window derived from a listed class matches
// as well. The first match in table order wins: a derived class listed in a later topic than its
// base would get the topic of the base. The names need the namespace, as the meta-object spells
// them.
int HelpContextOfWindow(const QObject *window)
{
    if (!window)
        return 0;
    for (const THelpTopic &t : HelpTopics())
        for (const QString &w : t.Windows)
            if (window->inherits(w.toLatin1().constData()))
                return t.Context;
    return 0;
}

void SetWindowHelpContext(const QWidget *window)
{
    if (const int context = HelpContextOfWindow(window))
        G().HelpContextID = context;
}

QString HelpFolder()
{
    const QString env = qEnvironmentVariable("VELMORA_HELP_DIR");
    if (!env.isEmpty())
        return env;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("help"));
}

THelpForm::THelpForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("HelpForm"));
    setWindowTitle(QStringLiteral("帮助"));
    setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 620);

    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(new QLabel(QStringLiteral("目录"), left));
    ContentsList = new QListWidget(left);
    ContentsList->setObjectName(QStringLiteral("ContentsList"));
    for (const THelpTopic &t : HelpTopics()) {
        auto *item = new QListWidgetItem(t.Title, ContentsList);
        item->setData(Qt::UserRole, t.File);
    }
    leftLayout->addWidget(ContentsList, 2);
    leftLayout->addWidget(new QLabel(QStringLiteral("搜索"), left));
    auto *searchRow = new QHBoxLayout;
    SearchEdit = new QLineEdit(left);
    SearchEdit->setObjectName(QStringLiteral("SearchEdit"));
    SearchButton = new QPushButton(QStringLiteral("查找"), left);
    SearchButton->setObjectName(QStringLiteral("SearchButton"));
    searchRow->addWidget(SearchEdit, 1);
    searchRow->addWidget(SearchButton);
    leftLayout->addLayout(searchRow);
    SearchResults = new QListWidget(left);
    SearchResults->setObjectName(QStringLiteral("SearchResults"));
    leftLayout->addWidget(SearchResults, 1);

    TextBrowser = new QTextBrowser(this);
    TextBrowser->setObjectName(QStringLiteral("TextBrowser"));
    TextBrowser->setOpenExternalLinks(false);
    // The browser must not follow links itself, or m_file and the selected contents row would no
    // longer agree with the page shown. The handler below sends links to showFile instead.
    TextBrowser->setOpenLinks(false);
    // Just the file name of a link is used, so "sub/payments.html" loads payments.html from the
    // help folder itself. Links with another scheme, such as web links, do nothing.
    connect(TextBrowser, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        if (url.isRelative() || url.isLocalFile())
            showFile(QFileInfo(url.path()).fileName());
    });

    auto *split = new QSplitter(this);
    split->addWidget(left);
    split->addWidget(TextBrowser);
    split->setStretchFactor(1, 3);
    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    main->addWidget(split);

    connect(ContentsList, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        if (item)
            showFile(item->data(Qt::UserRole).toString());
    });
    connect(SearchButton, &QPushButton::clicked, this, [this] { runSearch(); });
    connect(SearchEdit, &QLineEdit::returnPressed, this, [this] { runSearch(); });
    // The page has to be loaded before the find, which starts at the text cursor of the page on
    // display. Activating the same result again leaves the page as it is, so the find moves on to
    // the next hit.
    connect(SearchResults, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        showFile(item->data(Qt::UserRole).toString());
        TextBrowser->find(SearchEdit->text().trimmed());
    });
    // Forwards a single click as an activation, so results open without a double click.
    connect(SearchResults, &QListWidget::itemClicked, SearchResults, &QListWidget::itemActivated);
}

// Does nothing for an empty name or the page already shown. m_file is set before the file is
// opened, so a missing page counts as the current one too, and its message stays until another
// page or ShowTopic is asked for.
void THelpForm::showFile(const QString &file)
{
    if (file.isEmpty() || file == m_file)
        return;
    const QString path = QDir(HelpFolder()).filePath(file);
    m_file = file;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        TextBrowser->setHtml(QStringLiteral("<p>找不到帮助文件：%1</p>").arg(path.toHtmlEscaped()));
    } else {
        // setHtml gets no base address, so images and style sheets named relatively in the page
        // are looked up through this path.
        TextBrowser->setSearchPaths({HelpFolder()});
        TextBrowser->setHtml(QString::fromUtf8(f.readAll()));
    }
    for (int i = 0; i < ContentsList->count(); ++i)
        if (ContentsList->item(i)->data(Qt::UserRole).toString() == file) {
            // Selecting the row would emit currentItemChanged and call showFile again. That call
            // would stop at the check against m_file, but the blocker spares the round trip.
            const QSignalBlocker block(ContentsList);
            ContentsList->setCurrentRow(i);
        }
}

// Clearing m_file gets past the same-page check in showFile, so an explicit request for help reads
// the file again even when that page is already open.
void THelpForm::ShowTopic(int context)
{
    m_file.clear();
    showFile(HelpTopicOf(context).File);
}

QList<THelpTopic> THelpForm::Search(const QString &text) const
{
    QList<THelpTopic> found;
    const QString needle = text.trimmed();
    if (needle.isEmpty())
        return found;
    // Every search reads and parses each topic file anew, so its cost grows with the help folder,
    // and changed files are found without a restart.
    for (const THelpTopic &t : HelpTopics())
        if (plainTextOf(QDir(HelpFolder()).filePath(t.File)).contains(needle, Qt::CaseInsensitive))
            found.append(t);
    return found;
}

void THelpForm::runSearch()
{
    SearchResults->clear();
    const QList<THelpTopic> found = Search(SearchEdit->text());
    for (const THelpTopic &t : found) {
        auto *item = new QListWidgetItem(t.Title, SearchResults);
        item->setData(Qt::UserRole, t.File);
    }
    // This row carries no file name, so activating it hands showFile an empty string, which is
    // ignored.
    if (found.isEmpty())
        new QListWidgetItem(QStringLiteral("没有找到"), SearchResults);
}

THelpForm *ShowHelp(QWidget *owner, int context)
{
    // Taken by reference so that the assignment below fills the shared pointer. With a copy, the
    // next call would find null and open a second window.
    QPointer<THelpForm> &w = helpWindow();
    // A window of its own: it outlives the window it was asked from.
    Q_UNUSED(owner);
    if (!w)
        w = new THelpForm(nullptr);
    w->ShowTopic(context);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

// A window without a topic gives 0 and falls back to the number stored last by
// SetWindowHelpContext. If that number is unknown as well, HelpTopicOf ends at the first topic.
THelpForm *ShowWindowHelp(QWidget *window)
{
    const int own = HelpContextOfWindow(window);
    return ShowHelp(window, own ? own : G().HelpContextID);
}

THelpForm *OpenHelpForm() { return helpWindow(); }

} // namespace velmora
