/*
 * Runs backup and restore of the main database as a chain of questions, each of which can end the
 * job before any data is touched. Backup connects, asks, settles on a folder that exists and
 * passes DbBackup a file name; restore connects, asks, lets the user pick a file, checks its
 * digest, asks a last time and hands over to DbBackup. The backup folder is shared through the
 * settings. Both commands are registered with the main form when the program loads, so the menu
 * finds them by name.
 */
#include "BackupUnit.h"
#include "DMUnit.h"
#include "DbBackup.h"
#include "DirOpenFormUnit.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "MainFormUnit.h"
#include "Prompt.h"
#include "SetServerLinkFormUnit.h"
#include "Settings.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>

namespace velmora {

namespace {

// The settings key, or null (and the message) when it cannot be used.
std::unique_ptr<QSettings> openKey()
{
    auto s = Settings::open();
    if (!s || s->status() != QSettings::NoError) {
        ShowErrorMsg(kMsgBackupFolderReadError);
        return nullptr;
    }
    return s;
}

// Tells the user itself when the value cannot be written, so callers just stop on false.
bool storeFolder(const QString &valueName, const QString &folder)
{
    auto s = openKey();
    if (!s)
        return false;
    s->setValue(valueName, folder);
    // Writes the value out at once, because the status tested next would otherwise not yet show a
    // failed write.
    s->sync();
    if (s->status() != QSettings::NoError) {
        ShowErrorMsg(kMsgBackupFolderReadError);
        return false;
    }
    return true;
}

QString chooseDirectory()
{
    TOpenDirDialog dialog;
    dialog.StoreCaption = false;
    dialog.GBLanguage = G().LanguageCode == QLatin1String("GB");
    dialog.InitialDirectory = PickerStartFolder();
    return dialog.Execute() ? dialog.Directory : QString();
}

QString withSeparator(const QString &dir)
{
    // A folder such as the root, which already ends in "/", is not given a second one.
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

// Connected, or reconnected from the connection settings.
bool ensureConnected(const QString &dbName)
{
    if (DbRegistry::isOpen(dbName))
        return true;
    // Reads the stored server and login afresh, so a connection closed earlier in the session can
    // be brought back without restarting.
    const ConnectionParams conn = databaseParams(Settings::readString(kServerNameValue), Settings::readProtected(kDBUserValue),
                                             Settings::readProtected(kDBPasswordValue));
    return connectDatabase(dbName, conn);
}

} // namespace

QString ReadBackupFolder(const QString &valueName, bool ask)
{
    auto s = openKey();
    if (!s)
        return {};
    QString folder = s->value(valueName).toString();
    // The settings are released before any dialog opens; storeFolder opens them again for itself.
    s.reset();
    // With ask, a stored folder needs the user's yes, and a no clears it so that the chooser below
    // runs. Without ask, a stored folder is returned unquestioned and a missing one is announced
    // before the chooser. With ask and nothing stored, the chooser opens straight away.
    if (ask && !folder.isEmpty()) {
        if (!AskQuestion(QStringLiteral("是否备份文件保存到:\n") + folder))
            folder.clear();
    } else if (!ask && folder.isEmpty()) {
        ShowPromptMsg(kMsgMustChooseBackupFolder);
    }
    if (folder.isEmpty()) {
        const QString chosen = chooseDirectory();
        // A choice that could not be stored is not used either: folder stays empty and the caller
        // sees that as no folder.
        if (!chosen.isEmpty() && storeFolder(valueName, chosen))
            folder = chosen;
    }
    return folder;
}

QString ChooseBackupFolder(const QString &valueName, const QString &folder, bool ask)
{
    QString dir = folder;
    const int cut = dir.lastIndexOf(QLatin1Char('/'));
    // Position 0 is left alone, so "/" stays the root instead of becoming empty. A value such as
    // "D:/bak/" is tested as "D:/bak" and returned as "D:/bak/".
    if (cut > 0)
        dir = dir.left(cut);
    if (!dir.isEmpty() && QFileInfo(dir).isDir())
        return withSeparator(dir);
    if (!ask) {
        ShowPromptMsg(QStringLiteral("指定保存数据备份文件的路径是:") + dir +
                      QStringLiteral("\n此路径不存在,不能保存数据备份文件"));
        return {};
    }
    QString chosen;
    if (AskQuestion(QStringLiteral("指定保存数据备份文件的路径是:") + dir +
                    QStringLiteral("\n此路径不存在,是否选择新的保存数据备份文件的路径")))
        chosen = chooseDirectory();
    if (chosen.isEmpty()) {
        ShowPromptMsg(QStringLiteral("没有指定新的保存数据备份文件的路径\n不能备份数据"));
        return {};
    }
    // The new folder is stored before its existence is tested, so it remains the stored one even
    // when the test below fails.
    if (!storeFolder(valueName, chosen))
        return {};
    QString chosenDir = chosen;
    // A lone "/" has size 1 and keeps its separator.
    if (chosenDir.size() > 1 && chosenDir.endsWith(QLatin1Char('/')))
        chosenDir.chop(1);
    if (QFileInfo(chosenDir).isDir())
        return withSeparator(chosenDir);
    ShowPromptMsg(QStringLiteral("选择的保存数据备份文件的路径是:") + chosenDir +
                  QStringLiteral("\n此路径不存在,不能保存数据备份文件"));
    return {};
}

bool BackupDatabase(const QString &dbName)
{
    if (!ensureConnected(dbName)) {
        ShowErrorMsg(kMsgCannotConnectDb);
        return false;
    }
    if (!AskQuestion(kAskBackup))
        return false;
    QString folder = ReadBackupFolder(kBackupFolderValue, true);
    if (folder.isEmpty()) {
        ShowPromptMsg(kMsgNoBackupFolder);
        return false;
    }
    // Passing false means a folder that has vanished ends the backup with a message instead of
    // offering a second choice.
    folder = ChooseBackupFolder(kBackupFolderValue, folder, false);
    if (folder.isEmpty())
        return false;
    // The engine writes a temporary file and renames it over a same-name file
    // only when complete, so a failed backup keeps the previous one.
    const QString file = DbBackup::backupFileName(folder, G().CompanyName, workstationNow());
    try {
        DbBackup::backup(dbName, file);
    } catch (const BackupError &) {
        ShowErrorMsg(BackupText::backupFailed());
        return false;
    }
    ShowPromptMsg(kMsgBackupDone + file);
    return true;
}

QString ChooseRestoreFile()
{
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDirectory(PickerStartFolder());
    // Cancelling gives an empty name, which RestoreDatabase takes as a silent stop.
    if (DialogRunner::exec(&dialog) != QDialog::Accepted)
        return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

bool RestoreDatabase(const QString &dbName, const std::function<void()> &endProgram)
{
    if (!ensureConnected(dbName)) {
        ShowErrorMsg(kMsgCannotConnectDb);
        return false;
    }
    if (!AskQuestion(kAskRestore))
        return false;
    const QString file = ChooseRestoreFile();
    if (file.isEmpty())
        return false;
    // A backup of this program carries its digest: a changed file is refused, and a file made
    // elsewhere, without one, is restored only when the user says so.
    switch (DbBackup::checkDigest(file)) {
    case DbBackup::DigestCheck::Mismatch:
        ShowErrorMsg(BackupText::restoreFailed(BackupError::Kind::Altered));
        return false;
    case DbBackup::DigestCheck::Missing:
        if (!AskQuestion(BackupText::askWithoutDigest()))
            return false;
        break;
    case DbBackup::DigestCheck::Matches:
        break;
    }
    // The last question names the file, so the user confirms the actual choice and the loss of
    // later work, not just restoring in general.
    if (!AskQuestion(QStringLiteral("如果进行恢复操作，备份文件以后进行的数据库操作的数据会丢失，是否用文件：\"") + file +
                     QStringLiteral("\" 恢复数据库")))
        return false;
    // The file is checked before anything is touched, and the restore replaces
    // the database only once it succeeded: a refused file leaves it intact.
    try {
        DbBackup::restore(dbName, file);
    } catch (const BackupError &e) {
        ShowErrorMsg(BackupText::restoreFailed(e.kind()));
        // endProgram is optional, and runs after the error has been shown, so the user learns the
        // reason before the program goes down.
        if (!e.databaseIntact() && endProgram)
            endProgram();
        return false;
    }
    ShowPromptMsg(kMsgRestoreDone);
    return true;
}

namespace {
// The lambda runs during static initialisation; its result exists just to give the registration a
// place to run.
const bool registered = [] {
    const QString db = QString::fromLatin1(kMainDatabaseName);
    TMainForm::registerCommand(QStringLiteral("BackupDatabase"), [db](TMainForm *) { BackupDatabase(db); });
    TMainForm::registerCommand(QStringLiteral("RestoreDatabase"), [db](TMainForm *main) {
        RestoreDatabase(db, [main] {
            if (main)
                main->close();
            // Ends the event loop with code 1, so the program stops even if the main window did
            // not close.
            QCoreApplication::exit(1);
        });
    });
    return true;
}();
} // namespace

} // namespace velmora
