/*
 * Lets the user pick a directory and hands it back as a path ending in a slash. A drive choice, a
 * double click or the up button goes through setDirectory, which moves the root of the list, while
 * a single click only changes m_current. Both routes end in showPath, which copies m_current into
 * the edit. The result is read from the edit, so text typed there counts. Execute wraps one modal
 * run of the dialog, and PickerStartFolder works out a starting folder from the settings.
 */
#include "DirOpenFormUnit.h"
#include "BackupUnit.h"
#include "DialogButtons.h"
#include "KQFun.h"
#include "Settings.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

#include "Prompt.h"

namespace velmora {

TDirOpenForm::TDirOpenForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DirOpenForm"));
    setWindowTitle(QStringLiteral("选择要保存的目录"));
    m_model = new QFileSystemModel(this);
    // Files are filtered out, and so are the . and .. entries, so going up needs UpButton.
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setRootPath(QString());

    DriveComboBox1 = new QComboBox(this);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    for (const QFileInfo &drive : QDir::drives())
        DriveComboBox1->addItem(drive.absoluteFilePath());
    const QString home = QDir::homePath();
    // The home directory becomes an extra entry after the drives, unless a drive already has that
    // path.
    if (DriveComboBox1->findText(home) < 0)
        DriveComboBox1->addItem(home);
    DirectoryListBox1 = new QListView(this);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1->setModel(m_model);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    UpButton = new QToolButton(this);
    UpButton->setObjectName(QStringLiteral("UpButton"));
    UpButton->setText(QStringLiteral("上一级"));
    Button_ok = NamedButton(this, "Button_ok", QStringLiteral("确定"));
    Button_Close = NamedButton(this, "Button_Close", QStringLiteral("取消"));

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("目录搜寻"), this), 0, 0);
    grid->addWidget(DriveComboBox1, 0, 1);
    grid->addWidget(UpButton, 0, 2);
    grid->addWidget(DirectoryListBox1, 1, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("目录名称"), this), 2, 0);
    grid->addWidget(Edit1, 2, 1, 1, 2);
    auto *v = new QVBoxLayout(this);
    v->addLayout(grid);
    v->addLayout(RightButtonRow({Button_ok, Button_Close}));
    resize(420, 360);

    connect(DriveComboBox1, &QComboBox::textActivated, this, [this](const QString &drive) { setDirectory(drive); });
    connect(DirectoryListBox1, &QListView::clicked, this, [this](const QModelIndex &index) {
        // A single click selects without descending: the root of the list stays, so the
        // neighbouring directories remain in view.
        m_current = m_model->filePath(index);
        showPath();
    });
    connect(DirectoryListBox1, &QListView::doubleClicked, this,
            [this](const QModelIndex &index) { setDirectory(m_model->filePath(index)); });
    connect(UpButton, &QToolButton::clicked, this, &TDirOpenForm::UpButtonClick);
    connect(Button_ok, &QPushButton::clicked, this, &TDirOpenForm::Button_okClick);
    connect(Button_Close, &QPushButton::clicked, this, &QDialog::reject);
    setDirectory(QDir::homePath());
}

void TDirOpenForm::setDirectory(const QString &path)
{
    QDir dir(path);
    // A path that does not exist changes nothing: list, edit and m_current keep the previous
    // directory.
    if (!dir.exists())
        return;
    m_current = dir.absolutePath();
    DirectoryListBox1->setRootIndex(m_model->index(m_current));
    // The last matching entry wins. With the entries "/" and "/home/u", the path "/home/u/docs"
    // matches both and the combo ends on "/home/u". Setting the index in code does not emit
    // textActivated, so setDirectory is not called again from here.
    for (int i = 0; i < DriveComboBox1->count(); ++i) {
        if (m_current.startsWith(DriveComboBox1->itemText(i))) {
            DriveComboBox1->setCurrentIndex(i);
        }
    }
    showPath();
}

void TDirOpenForm::showPath() { Edit1->setText(QDir::toNativeSeparators(m_current)); }

void TDirOpenForm::UpButtonClick()
{
    QDir dir(m_current);
    // At a root cdUp fails and the list stays where it is.
    if (dir.cdUp())
        setDirectory(dir.absolutePath());
}

QString TDirOpenForm::chosenDirectory() const
{
    QString text = Edit1->text().trimmed();
    if (text.isEmpty())
        return {};
    // "/data" becomes "/data/", while "/" already ends in a slash and stays as it is.
    if (!text.endsWith(QLatin1Char('/')))
        text += QLatin1Char('/');
    return text;
}

void TDirOpenForm::Button_okClick()
{
    if (Edit1->text().trimmed().isEmpty()) {
        ShowPromptMsg(QStringLiteral("必须选择一个目录"));
        return;
    }
    accept();
}

QString PickerStartFolder()
{
    const QString stored = Settings::readString(kBackupFolderValue);
    // The stored folder may have been removed since, so it must still be a directory; documents
    // and then home follow.
    if (!stored.isEmpty() && QFileInfo(stored).isDir())
        return QFileInfo(stored).absoluteFilePath();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

TOpenDirDialog::TOpenDirDialog(QObject *parent) : QObject(parent) {}

bool TOpenDirDialog::Execute()
{
    TDirOpenForm form;
    form.setWindowTitle(StoreCaption ? QStringLiteral("选择要存放的目录") : QStringLiteral("选择要保存的目录"));
    QFont font = form.font();
    if (GBLanguage) {
        font.setFamilies({QStringLiteral("宋体"), QStringLiteral("WenQuanYi Micro Hei")});
        font.setPointSize(9);
    } else {
        font.setFamilies({QStringLiteral("PMingLiU"), QStringLiteral("AR PL UMing TW"), QStringLiteral("WenQuanYi Micro Hei")});
        font.setPointSize(11);
    }
    form.setFont(font);
    // The constructor has already opened the home directory, which stays when InitialDirectory is
    // empty or does not exist.
    if (!InitialDirectory.isEmpty())
        form.setDirectory(InitialDirectory);
    // On Cancel, Directory keeps the value it had before the run.
    if (DialogRunner::exec(&form) != QDialog::Accepted)
        return false;
    Directory = form.chosenDirectory();
    return !Directory.isEmpty();
}

} // namespace velmora
