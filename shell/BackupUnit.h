#pragma once
// Backup and restore of the program's database from the main menu: the backup
// folder kept in the settings (WVelmoraData), the questions and messages, and
// the work itself done by DbBackup (no SQL text is built from file names).
#include <QString>
#include <functional>

class QWidget;

namespace velmora {

inline const QString kBackupFolderValue = QStringLiteral("WVelmoraData");

inline const QString kMsgCannotConnectDb = QStringLiteral("不能连接数据库");
inline const QString kAskBackup =
    QStringLiteral("必须在没有其他人员运行本软件的情况下，才能进行数据库备份，是否继续");
inline const QString kAskRestore =
    QStringLiteral("必须在没有其他人员运行本软件的情况下，才能进行数据库恢复，是否继续");
inline const QString kMsgNoBackupFolder = QStringLiteral("没有指定保存备份文件的位置,不能备份数据");
inline const QString kMsgBackupFolderReadError = QStringLiteral("数据备份保存位置读取错误");
inline const QString kMsgMustChooseBackupFolder = QStringLiteral("必须选择数据备份保存位置");
inline const QString kMsgBackupDone = QStringLiteral("数据库成功备份到：");
inline const QString kMsgRestoreDone = QStringLiteral("数据库成功恢复");

// The folder stored under `valueName`; with `ask` the stored folder is offered
// first ("是否备份文件保存到:"). When none is stored or it was refused the
// directory chooser runs and its choice is stored. Empty when none.
QString ReadBackupFolder(const QString &valueName, bool ask);
// The folder cut at its last separator when it exists, with "/" appended; with
// `ask` a missing one may be replaced by a new choice (stored). Empty when none.
QString ChooseBackupFolder(const QString &valueName, const QString &folder, bool ask);

// The main menu's "数据备份": true when the backup file was written.
bool BackupDatabase(const QString &dbName);
// The main menu's "数据恢复": true when the database was restored and is
// connected again. A refused file leaves the database as it was; only when
// the database's state cannot be told does `endProgram` run.
bool RestoreDatabase(const QString &dbName, const std::function<void()> &endProgram = {});

// The file-open dialog of the restore; tests and the default both run it
// through DialogRunner. Returns the chosen file or empty.
QString ChooseRestoreFile();

} // namespace velmora
