#pragma once
#include "Database.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace velmora {

// Why a backup or a restore did not happen.
class BackupError : public std::runtime_error {
public:
    enum class Kind {
        Failed,        // the backup or restore itself failed (disk full, server refused ...)
        NotABackup,    // the chosen file is not a backup of this program's database
        OtherUsers,    // other connections use the database, so it cannot be replaced
        ToolMissing,   // pg_dump / pg_restore not found
        StateUnknown,  // the database was touched and could not be reopened: end the program
        Altered,       // the file differs from the digest written beside it when it was made
    };
    BackupError(Kind kind, const QString &detail)
        : std::runtime_error(detail.toStdString()), m_kind(kind), m_detail(detail) {}
    Kind kind() const { return m_kind; }
    QString detail() const { return m_detail; }
    // True when the open database is as it was before the call.
    bool databaseIntact() const { return m_kind != Kind::StateUnknown; }

private:
    Kind m_kind;
    QString m_detail;
};

// Whole-database backup and restore of an open connection of the registry.
//
// SQLite: SQLite's online backup API on the open connection, written to a
// temporary file beside the target and renamed over it when complete; restore
// checks the file through its own read-only connection (header, quick_check,
// core tables) and copies it into the open database with the backup API, in
// one transaction.
// PostgreSQL: pg_dump -Fc and pg_restore, the password only in the child's
// environment; restore goes into a scratch database first, which then takes
// the live database's name in one transaction.
class DbBackup {
public:
    // Tables every backup of the program's database holds; a file without them
    // is refused.
    static QStringList coreTables();

    // The backup file name: folder (a trailing separator is added when missing)
    // + company name made safe as a file-name part + "Tessalnet" + "yyyy-MM-dd hh.mm"
    // + "备份文件", without extension.
    static QString backupFileName(const QString &folder, const QString &companyName, const QDateTime &when);
    // Path separators, control characters and characters refused by common file
    // systems become "_"; leading dots and blanks are dropped.
    static QString safeFileNamePart(const QString &text);

    // Writes the whole database of the connection `dbName` to `targetPath`. An
    // existing file of that name is replaced only once the new one is complete.
    // Throws BackupError.
    static void backup(const QString &dbName, const QString &targetPath);

    // Refuses (BackupError NotABackup) a file that is not a backup holding
    // `tables` for the backend of `dbName`; reads the file only.
    static void validate(const QString &dbName, const QString &filePath,
                         const QStringList &tables = coreTables());

    // Validates the file, then replaces the database of the connection `dbName`
    // with it; the connection is open on the restored database afterwards. A file
    // whose digest does not match is refused (Altered); one without a digest is
    // restored (the caller asks first).
    // Throws BackupError; unless its kind is StateUnknown the database is intact.
    static void restore(const QString &dbName, const QString &filePath,
                        const QStringList &tables = coreTables());

    // Each backup the program makes gets its SHA-256 digest beside it, in a file of the backup's
    // name with ".sha256" added (the format sha256sum reads), checked before a restore.
    static QString digestPath(const QString &backupPath);
    enum class DigestCheck { Matches, Missing, Mismatch };
    static DigestCheck checkDigest(const QString &backupPath);

    // PostgreSQL client tools: VELMORA_PG_BINDIR, the newest installed
    // /usr/lib/postgresql/<n>/bin, or the search path. Empty when not found.
    static QString pgTool(const QString &name);
};

// The program's texts for the outcomes.
namespace BackupText {
QString backupFailed();                       // error box after a failed backup
QString restoreFailed(BackupError::Kind kind); // error box after a failed restore
QString askWithoutDigest();                    // question before restoring a file without a digest
} // namespace BackupText

} // namespace velmora
