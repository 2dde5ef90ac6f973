/*
 * Makes backups of an open SQLite or PostgreSQL database, checks them and restores them. A backup
 * is written through a PendingFile beside its target and renamed when complete, after which
 * writeDigest() records its SHA-256. A restore compares that digest first, then checks the file's
 * contents, and only then changes the live database: SQLite pages are copied over it, while a
 * PostgreSQL archive is loaded into a scratch database that afterwards takes the live name.
 * Failures found here are thrown as BackupError, whose Kind BackupText turns into a text for the
 * user.
 */
#include "DbBackup.h"

#include <QCollator>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSaveFile>
#include <QSet>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUuid>

#include <algorithm>
#include <filesystem>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>

namespace velmora {
namespace {

using Kind = BackupError::Kind;

// ---- files ----------------------------------------------------------------

const QString kPendingPrefix = QStringLiteral(".velmora-backup-");
// Files SQLite keeps beside a database while it writes it.
const QStringList kCompanionSuffixes{QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};

// Removing a file that is not there simply fails, so callers need not know which companions exist.
void removeWithCompanions(const QString &path)
{
    QFile::remove(path);
    for (const QString &suffix : kCompanionSuffixes)
        QFile::remove(path + suffix);
}

// Partial copies that a backup cut off (a killed program, a lost power) left in
// `dir`. A copy still being written is locked by its writer and kept.
void removeLeftovers(const QDir &dir)
{
    QSet<QString> pending;
    // The prefix starts with a dot, so QDir::Hidden is needed to see these files.
    const QStringList names = dir.entryList({kPendingPrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
    for (QString name : names) {
        // A companion counts under its database's name: .velmora-backup-Ab12Cd-wal becomes
        // .velmora-backup-Ab12Cd. The set then holds each copy once, even one of which only a
        // companion is left.
        for (const QString &suffix : kCompanionSuffixes) {
            if (name.endsWith(suffix)) {
                name.chop(suffix.size());
                break;
            }
        }
        pending.insert(dir.filePath(name));
    }
    for (const QString &path : std::as_const(pending)) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        // LOCK_NB makes flock() fail at once instead of waiting. The lock belongs to the open file
        // description, so a copy being written in this same process is noticed too. A file that
        // cannot be opened, as when only a companion is left, has no lock to ask about and is
        // removed.
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue; // another backup is writing it
        }
        removeWithCompanions(path);
        // Closed after the removal, so that the lock is held until the files are gone.
        if (fd >= 0)
            ::close(fd);
    }
}

// A temporary file in the folder of `target`, which becomes `target` by rename
// only when complete, so an existing backup of the same name survives a failure.
// It is locked while it exists, so that the clean-up of another backup leaves
// it alone; on failure it and SQLite's files beside it are removed.
class PendingFile {
public:
    explicit PendingFile(const QString &target) : m_target(QFileInfo(target).absoluteFilePath())
    {
        const QDir dir = QFileInfo(m_target).absoluteDir();
        if (!dir.exists())
            throw BackupError(Kind::Failed, QStringLiteral("The folder %1 does not exist").arg(dir.path()));
        removeLeftovers(dir);
        // The same folder normally means the same file system, which the rename in commit() needs
        // to replace the target in one step.
        m_tmp.setFileTemplate(dir.filePath(kPendingPrefix + QStringLiteral("XXXXXX")));
        if (!m_tmp.open())
            throw BackupError(Kind::Failed, QStringLiteral("Cannot write in %1: %2").arg(dir.path(), m_tmp.errorString()));
        ::flock(m_tmp.handle(), LOCK_EX | LOCK_NB);
        m_path = m_tmp.fileName();
    }
    ~PendingFile()
    {
        if (m_committed)
            return;
        m_tmp.close();
        // QTemporaryFile would remove only its own file; SQLite's companions have to be removed by
        // name.
        removeWithCompanions(m_path);
    }
    QString path() const { return m_path; }
    // Call it last, when the writer has closed the file. std::filesystem::rename replaces an
    // existing target, which QFile::rename refuses to do. After a failure m_committed is still
    // false, so the destructor cleans up.
    void commit()
    {
        std::error_code ec;
        std::filesystem::rename(QFile::encodeName(m_path).toStdString(), QFile::encodeName(m_target).toStdString(), ec);
        if (ec)
            throw BackupError(Kind::Failed, QStringLiteral("Cannot rename the backup to %1: %2")
                                                .arg(m_target, QString::fromLocal8Bit(ec.message().c_str())));
        // The temporary name no longer belongs to this object, so nothing may be removed under it.
        m_tmp.setAutoRemove(false);
        m_committed = true;
    }

private:
    QString m_target;
    QString m_path;
    // Holds the descriptor that carries the lock, so it stays open while SQLite or pg_dump writes
    // to the same path.
    QTemporaryFile m_tmp;
    bool m_committed = false;
};

bool hasHeader(const QString &path, const QByteArray &magic)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return f.read(magic.size()) == magic;
}

QString canonical(const QString &path)
{
    // canonicalFilePath() resolves links and dots but is empty for a path that does not exist; the
    // absolute path serves then.
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QFileInfo(path).absoluteFilePath() : c;
}

// ---- SQLite ---------------------------------------------------------------

sqlite3 *sqliteHandle(const QString &dbName)
{
    QSqlDatabase db = DbRegistry::database(dbName);
    if (!db.isOpen() || !db.driver())
        throw BackupError(Kind::Failed, QStringLiteral("Database %1 is not open").arg(dbName));
    // The Qt driver wraps its native pointer in a QVariant. The type name is compared before the
    // cast, since another driver's handle would be read as a wrong pointer. The handle still
    // belongs to the Qt connection: callers must not close it.
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        throw BackupError(Kind::Failed, QStringLiteral("No SQLite handle for %1").arg(dbName));
    sqlite3 *h = *static_cast<sqlite3 *const *>(v.constData());
    if (!h)
        throw BackupError(Kind::Failed, QStringLiteral("No SQLite handle for %1").arg(dbName));
    return h;
}

// Owns a connection opened here, unlike the borrowed one from sqliteHandle(). sqlite3_open_v2()
// can set a handle even when it fails, and that one must be closed too. Do not copy this struct:
// both copies would close the same connection.
struct SqliteHandle {
    sqlite3 *db = nullptr;
    ~SqliteHandle()
    {
        if (db)
            sqlite3_close(db);
    }
};

QString sqliteMessage(sqlite3 *db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

// Copies database `src` over `dst` in one destination transaction. Returns the
// SQLite result code.
int copySqlite(sqlite3 *dst, sqlite3 *src, QString *error)
{
    // When this returns null, SQLite has stored the reason in the destination connection.
    sqlite3_backup *b = sqlite3_backup_init(dst, "main", src, "main");
    if (!b) {
        *error = sqliteMessage(dst);
        const int code = sqlite3_errcode(dst);
        return code == SQLITE_OK ? SQLITE_ERROR : code;
    }
    // A lock held elsewhere is waited for by the connections' busy handlers.
    int rc = sqlite3_backup_step(b, -1);
    // Must run whatever the step returned: it frees the backup object and rolls back an incomplete
    // copy. SQLITE_DONE from the step only says that the pages were copied, so the result of the
    // finish decides.
    const int fin = sqlite3_backup_finish(b);
    if (rc == SQLITE_DONE)
        rc = fin;
    else if (rc == SQLITE_OK) // not every page copied
        rc = SQLITE_ERROR;
    if (rc != SQLITE_OK)
        *error = QString::fromUtf8(sqlite3_errstr(rc)) + QStringLiteral(": ") + sqliteMessage(dst);
    return rc;
}

void sqliteBackup(const QString &dbName, const QString &target)
{
    sqlite3 *src = sqliteHandle(dbName);
    // Declared outside the block below, so that the connection is closed before the file is
    // renamed or removed.
    PendingFile out(target);
    {
        SqliteHandle dst;
        // Without SQLITE_OPEN_CREATE the file must exist already, which PendingFile saw to; SQLite
        // takes an empty file as an empty database.
        if (sqlite3_open_v2(QFile::encodeName(out.path()).constData(), &dst.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw BackupError(Kind::Failed, sqliteMessage(dst.db));
        QString error;
        if (copySqlite(dst.db, src, &error) != SQLITE_OK)
            throw BackupError(Kind::Failed, error);
        // The copy carries the live database's write-ahead-log mark; the backup
        // is one self-contained file in the plain journal mode.
        if (sqlite3_exec(dst.db, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw BackupError(Kind::Failed, sqliteMessage(dst.db));
        // Closed by hand so that an error is seen before the rename. On failure the handle is
        // still set and the destructor tries again; on success it is nulled, or it would be closed
        // twice.
        if (sqlite3_close(dst.db) != SQLITE_OK)
            throw BackupError(Kind::Failed, sqliteMessage(dst.db));
        dst.db = nullptr;
    }
    out.commit();
}

// A file cut short: the header's page size and page count give the file's
// length (the count is valid while the change counter equals the
// version-valid-for number, as it does in every file the backup API writes).
bool sqliteSizeMatches(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray h = f.read(100);
    if (h.size() < 100)
        return false;
    // Header numbers are big-endian. The quint8 casts keep a signed char such as 0xFF from filling
    // the upper bits.
    auto be32 = [&](int at) {
        return (quint32(quint8(h[at])) << 24) | (quint32(quint8(h[at + 1])) << 16) | (quint32(quint8(h[at + 2])) << 8)
               | quint32(quint8(h[at + 3]));
    };
    quint32 pageSize = (quint32(quint8(h[16])) << 8) | quint32(quint8(h[17]));
    // Two bytes cannot hold 65536, so the file format writes that page size as 1.
    if (pageSize == 1)
        pageSize = 65536;
    // A power of two has a single bit set: 4096 & 4095 is 0, while 5000 & 4999 is 4992.
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        return false;
    const qint64 size = f.size();
    const quint32 pages = be32(28);
    // With 4096-byte pages and a count of 25 the file must have exactly 102400 bytes. The qint64
    // keeps the product from overflowing for files of 4 GB and more.
    if (pages > 0 && be32(24) == be32(92))
        return size == qint64(pages) * pageSize;
    // When the count cannot be relied on, a whole number of pages is all that can be asked for.
    return size % pageSize == 0;
}

// Opens `path` read-only and checks it; the handle stays open for the copy.
void sqliteOpenChecked(const QString &path, const QStringList &tables, SqliteHandle &h)
{
    // The length is given because the mark includes a zero byte: 15 characters and the zero make
    // 16.
    if (!hasHeader(path, QByteArray("SQLite format 3\0", 16)))
        throw BackupError(Kind::NotABackup, QStringLiteral("%1 is not an SQLite database").arg(path));
    if (!sqliteSizeMatches(path))
        throw BackupError(Kind::NotABackup, QStringLiteral("%1 is cut short").arg(path));
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw BackupError(Kind::NotABackup, sqliteMessage(h.db));
    sqlite3_busy_timeout(h.db, 5000);

    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(h.db, "PRAGMA quick_check", -1, &st, nullptr) != SQLITE_OK)
        throw BackupError(Kind::NotABackup, sqliteMessage(h.db));
    // quick_check returns the single row "ok" for a sound file and otherwise rows describing
    // problems, so the list must equal that one word; an empty list is refused as well.
    QStringList problems;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        problems << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        throw BackupError(Kind::NotABackup, sqliteMessage(h.db));
    if (problems != QStringList{QStringLiteral("ok")})
        throw BackupError(Kind::NotABackup, QStringLiteral("quick_check: ") + problems.join(QLatin1Char('\n')));

    // One statement serves all the tables, and upper case on both sides lets the names match in
    // either letter case.
    if (sqlite3_prepare_v2(h.db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND UPPER(name) = UPPER(?)",
                           -1, &st, nullptr) != SQLITE_OK)
        throw BackupError(Kind::NotABackup, sqliteMessage(h.db));
    for (const QString &t : tables) {
        const QByteArray name = t.toUtf8();
        // A statement that has been stepped accepts no new value until it is reset.
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, name.constData(), name.size(), SQLITE_TRANSIENT);
        const bool found = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) > 0;
        if (!found) {
            // Finalized before the throw, since sqlite3_close() refuses to close a connection that
            // still has a statement.
            sqlite3_finalize(st);
            throw BackupError(Kind::NotABackup, QStringLiteral("The table %1 is missing").arg(t));
        }
    }
    sqlite3_finalize(st);
}

void sqliteRestore(const QString &dbName, const QString &path, const QStringList &tables)
{
    const ConnectionParams conn = DbRegistry::conn(dbName);
    // Both paths are resolved first, so a link to the live file is recognised as well.
    if (canonical(path) == canonical(conn.filePath))
        throw BackupError(Kind::NotABackup, QStringLiteral("%1 is the open database itself").arg(path));
    sqlite3 *live = sqliteHandle(dbName);
    SqliteHandle src;
    // The backup passes its checks before anything is written to the live database.
    sqliteOpenChecked(path, tables, src);
    QString error;
    const int rc = copySqlite(live, src.db, &error);
    if (rc == SQLITE_OK)
        return;
    // The copy runs in one transaction of the open database: on failure it is rolled back.
    const int primary = rc & 0xff;
    // The low byte of an extended code is its primary code: SQLITE_BUSY_RECOVERY, 261, gives 261 &
    // 255 = 5, which is SQLITE_BUSY. A lock is reported as other users, the rest as a plain
    // failure.
    throw BackupError(primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? Kind::OtherUsers : Kind::Failed, error);
}

// ---- PostgreSQL -----------------------------------------------------------

struct ToolResult {
    bool ok = false;
    QString output;
    QString errors;
};

// Waits for the tool without a time limit. It throws when the program is missing or does not
// start; a run that fails comes back with ok false, and the caller picks the Kind.
ToolResult runTool(const QString &tool, const QStringList &args, const ConnectionParams &conn)
{
    const QString program = DbBackup::pgTool(tool);
    if (program.isEmpty())
        throw BackupError(Kind::ToolMissing, QStringLiteral("%1 not found").arg(tool));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Left in place, these could bring in a password, service or options other than those of conn.
    for (const char *v : {"PGPASSWORD", "PGPASSFILE", "PGSERVICE", "PGOPTIONS", "PGDATABASE"})
        env.remove(QString::fromLatin1(v));
    // Passed in the environment because arguments appear in process listings. With no password
    // set, --no-password makes the tool fail instead of asking for one.
    if (!conn.password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), conn.password);
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args, QIODevice::ReadOnly);
    ToolResult r;
    if (!p.waitForStarted())
        throw BackupError(Kind::ToolMissing, program + QStringLiteral(": ") + p.errorString());
    p.closeWriteChannel();
    // QProcess collects both outputs while it waits, so a tool that writes a lot is not held up by
    // a full pipe.
    p.waitForFinished(-1);
    r.output = QString::fromUtf8(p.readAllStandardOutput());
    r.errors = QString::fromUtf8(p.readAllStandardError()).trimmed();
    // After a crash the exit code means nothing, so the exit status is tested too.
    r.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return r;
}

QStringList connectionArgs(const ConnectionParams &conn)
{
    return {QStringLiteral("--no-password"), QStringLiteral("--host"), conn.host, QStringLiteral("--port"),
            QString::number(conn.port), QStringLiteral("--username"), conn.user};
}

// Adds the quotes and nothing else, so ident must contain none. The names passed here are built
// from one that checkName() accepted.
QString quoted(const QString &ident) { return QLatin1Char('"') + ident + QLatin1Char('"'); }

void checkName(const QString &name)
{
    if (!DatabaseAdmin::validName(name))
        throw BackupError(Kind::Failed, QStringLiteral("Invalid database name %1").arg(name));
}

void pgBackup(const QString &dbName, const QString &target)
{
    const ConnectionParams conn = DbRegistry::conn(dbName);
    checkName(conn.database);
    PendingFile out(target);
    // The custom format is the one pg_restore reads and whose mark pgValidate() looks for. pg_dump
    // writes to the file PendingFile has already created.
    const ToolResult r = runTool(QStringLiteral("pg_dump"),
                                 connectionArgs(conn) << QStringLiteral("--format=custom") << QStringLiteral("--file")
                                                      << out.path() << QStringLiteral("--dbname")
                                                      << DatabaseAdmin::serverName(conn.database),
                                 conn);
    // The throw skips commit(), so the partial dump is removed and an older backup of that name
    // stays.
    if (!r.ok)
        throw BackupError(Kind::Failed, r.errors);
    out.commit();
}

// The archive's table of contents must name every core table.
void pgValidate(const QString &path, const QStringList &tables, const ConnectionParams &conn)
{
    if (!hasHeader(path, QByteArrayLiteral("PGDMP")))
        throw BackupError(Kind::NotABackup, QStringLiteral("%1 is not a pg_dump archive").arg(path));
    // --list reads the archive alone and connects to no server; conn only shapes the tool's
    // environment here.
    const ToolResult r = runTool(QStringLiteral("pg_restore"),
                                 {QStringLiteral("--list"), QFileInfo(path).absoluteFilePath()}, conn);
    if (!r.ok)
        throw BackupError(Kind::NotABackup, r.errors);
    QSet<QString> found;
    const QStringList lines = r.output.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1Char(';')))
            continue;
        // "215; 1259 16385 TABLE public t_a postgres"
        const QStringList w = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Counted from 0, word 3 of the sample is TABLE and word 5 is t_a, so T_A goes into the
        // set. At least six words are needed for word 5 to exist.
        if (w.size() > 5 && w.at(3) == QLatin1String("TABLE"))
            found.insert(w.at(5).toUpper());
    }
    for (const QString &t : tables)
        if (!found.contains(t.toUpper()))
            throw BackupError(Kind::NotABackup, QStringLiteral("The table %1 is missing").arg(t));
}

bool isObjectInUse(const DbError &e) { return e.nativeCode() == QLatin1String("55006"); }

// Failure becomes StateUnknown, because the caller is left without a connection; why tells what
// had happened before.
void reopenOrUnknown(const QString &dbName, const ConnectionParams &conn, const QString &why)
{
    try {
        DbRegistry::open(dbName, conn);
    } catch (const DbError &e) {
        throw BackupError(Kind::StateUnknown, why + QStringLiteral("; reconnecting failed: ") + e.message());
    }
}

// Loads the archive beside the live database and swaps names at the end, so an error before the
// swap leaves the live data as it was. The connection dbName is closed for the swap and reopened
// whether the swap succeeds or is refused.
void pgRestore(const QString &dbName, const QString &path, const QStringList &tables)
{
    const ConnectionParams conn = DbRegistry::conn(dbName);
    checkName(conn.database);
    pgValidate(path, tables, conn);

    // The names as the server has them: ours are created unquoted, in lower case.
    const QString live = DatabaseAdmin::serverName(conn.database);
    // Ten hex digits, shared by both names, keep this run apart from others. The longest name has
    // 40 + 5 + 10 = 55 characters, which for ASCII names is within PostgreSQL's limit of 63 bytes.
    const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(10).toLower();
    ConnectionParams scratch = conn;
    scratch.database = live.left(40) + QStringLiteral("_rs_") + tag;
    const QString retired = live.left(40) + QStringLiteral("_old_") + tag;
    try {
        DatabaseAdmin::create(scratch);
    } catch (const DbError &e) {
        throw BackupError(Kind::Failed, e.message());
    }
    // A failed drop is swallowed, so that the error that led here is the one reported.
    auto dropScratch = [&] {
        try {
            DatabaseAdmin::drop(scratch);
        } catch (const DbError &) {
        }
    };

    // 1. The whole archive into the scratch database, in one transaction.
    ToolResult r;
    try {
        r = runTool(QStringLiteral("pg_restore"),
                    connectionArgs(scratch) << QStringLiteral("--no-owner") << QStringLiteral("--no-privileges")
                                            << QStringLiteral("--exit-on-error") << QStringLiteral("--single-transaction")
                                            << QStringLiteral("--dbname") << scratch.database
                                            << QFileInfo(path).absoluteFilePath(),
                    scratch);
    } catch (const BackupError &) {
        // A tool that is missing or does not start throws instead of returning a result; the
        // scratch database has to go in that case too.
        dropScratch();
        throw;
    }
    if (!r.ok) {
        dropScratch();
        throw BackupError(Kind::NotABackup, r.errors);
    }

    // 2. The scratch database takes the live one's name in one transaction; the
    //    server refuses while any other session uses the live database.
    DbRegistry::close(dbName);
    const QString admin = QStringLiteral("__velmora_restore");
    ConnectionParams maint = conn;
    // PostgreSQL does not rename the database a session is connected to, so the renames run from
    // this one.
    maint.database = QStringLiteral("postgres");
    try {
        DbRegistry::open(admin, maint);
        try {
            beginTransaction(admin);
            // The live name must be free before the scratch database can take it. If the second
            // rename fails, the rollback undoes the first as well.
            runSql(admin, QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(quoted(live), quoted(retired)));
            runSql(admin, QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(quoted(scratch.database), quoted(live)));
            commitTransaction(admin);
        } catch (...) {
            rollbackTransaction(admin);
            throw;
        }
    } catch (const DbError &e) {
        // After a rollback the scratch database has its own name again, so dropScratch() can
        // address it. If reopening fails, StateUnknown is thrown in place of the error below.
        DbRegistry::close(admin);
        dropScratch();
        reopenOrUnknown(dbName, conn, e.message());
        throw BackupError(isObjectInUse(e) ? Kind::OtherUsers : Kind::Failed, e.message());
    }
    try {
        // Runs after the commit, because DROP DATABASE is not allowed inside a transaction.
        runSql(admin, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quoted(retired)));
    } catch (const DbError &) {
        // The retired copy stays behind; the restore itself has succeeded.
    }
    DbRegistry::close(admin);
    reopenOrUnknown(dbName, conn, QStringLiteral("The database was restored"));
}

} // namespace

namespace {

// The SHA-256 of a file in lower-case hex; empty when it cannot be read.
QByteArray fileDigest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // An empty file has a digest of its own, so an empty result means a failed read.
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!h.addData(&f))
        return {};
    return h.result().toHex();
}

// Writes the digest of a finished backup beside it; a digest that cannot be written leaves none
// (never a stale one of a former backup of that name).
void writeDigest(const QString &backupPath)
{
    const QString path = DbBackup::digestPath(backupPath);
    const QByteArray digest = fileDigest(backupPath);
    // QSaveFile puts the new digest in place only on commit(). The line holds the hex digits, two
    // spaces and the bare file name, the form sha256sum -c reads; checkDigest() uses the first 64
    // characters.
    QSaveFile out(path);
    const bool ok = !digest.isEmpty() && out.open(QIODevice::WriteOnly) &&
                    out.write(digest + "  " + QFile::encodeName(QFileInfo(backupPath).fileName()) + '\n') > 0 &&
                    out.commit();
    if (!ok) {
        QFile::remove(path);
        throw BackupError(BackupError::Kind::Failed, QStringLiteral("Cannot write the digest %1").arg(path));
    }
}

} // namespace

// Both backends compare these names without regard to letter case.
QStringList DbBackup::coreTables()
{
    return {QStringLiteral("SYS_USER_TABLE"),    QStringLiteral("SYS_COMPOSE_TABLE"),
            QStringLiteral("SYS_PROGRAM_TABLE"), QStringLiteral("SYS_RIGHT_TABLE"),
            QStringLiteral("SYS_ID_TABLE"),      QStringLiteral("SYS_COMPANY_TABLE"),
            QStringLiteral("KQ_COMPUTER_ID_TABLE"), QStringLiteral("KQ_ROOM_TABLE")};
}

// Turns " ..A/B " into "A_B". Leading dots go because they would hide the file or form "..". Text
// of dots and spaces alone gives an empty string.
QString DbBackup::safeFileNamePart(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const bool bad = c.unicode() < 0x20 || c == QChar(0x7f) || QStringLiteral("/\\:*?\"<>|").contains(c);
        out += bad ? QLatin1Char('_') : c;
    }
    while (out.startsWith(QLatin1Char('.')) || out.startsWith(QLatin1Char(' ')))
        out.remove(0, 1);
    return out.trimmed();
}

// The folders /data and /data/ give the same path, and an empty folder gives a bare name. The time
// is exact to the minute, so a second backup for the same company and folder within that minute
// has the same name and replaces the first.
QString DbBackup::backupFileName(const QString &folder, const QString &companyName, const QDateTime &when)
{
    QString dir = QDir::fromNativeSeparators(folder);
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir + safeFileNamePart(companyName) + QStringLiteral("Tessalnet") +
           when.toString(QStringLiteral("yyyy-MM-dd hh.mm")) + QStringLiteral("备份文件");
}

void DbBackup::backup(const QString &dbName, const QString &targetPath)
{
    if (!DbRegistry::isOpen(dbName))
        throw BackupError(Kind::Failed, QStringLiteral("Database %1 is not open").arg(dbName));
    if (DbRegistry::conn(dbName).backend == Backend::SQLite)
        sqliteBackup(dbName, targetPath);
    else
        pgBackup(dbName, targetPath);
    // Taken from the finished file under its final name. If the digest cannot be written the
    // caller gets Failed, although the backup itself is in place.
    writeDigest(targetPath);
}

// Runs the content checks of restore() without changing the live database; the digest is not
// looked at.
void DbBackup::validate(const QString &dbName, const QString &filePath, const QStringList &tables)
{
    if (!QFileInfo(filePath).isFile())
        throw BackupError(Kind::NotABackup, QStringLiteral("%1 is not a file").arg(filePath));
    const ConnectionParams conn = DbRegistry::conn(dbName);
    if (conn.backend == Backend::SQLite) {
        SqliteHandle h;
        sqliteOpenChecked(filePath, tables, h);
    } else {
        pgValidate(filePath, tables, conn);
    }
}

void DbBackup::restore(const QString &dbName, const QString &filePath, const QStringList &tables)
{
    if (!DbRegistry::isOpen(dbName))
        throw BackupError(Kind::Failed, QStringLiteral("Database %1 is not open").arg(dbName));
    if (!QFileInfo(filePath).isFile())
        throw BackupError(Kind::NotABackup, QStringLiteral("%1 is not a file").arg(filePath));
    // Only a mismatch stops the restore. A missing digest passes, so a caller that wants to ask
    // the user first has to call checkDigest() itself.
    if (checkDigest(filePath) == DigestCheck::Mismatch)
        throw BackupError(Kind::Altered, QStringLiteral("%1 does not match its digest").arg(filePath));
    if (DbRegistry::conn(dbName).backend == Backend::SQLite)
        sqliteRestore(dbName, filePath, tables);
    else
        pgRestore(dbName, filePath, tables);
}

QString DbBackup::digestPath(const QString &backupPath) { return backupPath + QStringLiteral(".sha256"); }

DbBackup::DigestCheck DbBackup::checkDigest(const QString &backupPath)
{
    QFile d(digestPath(backupPath));
    if (!d.exists())
        return DigestCheck::Missing;
    // SHA-256 has 32 bytes, hence 64 hex digits; the file name behind them is not compared. A
    // digest file that cannot be read gives an empty value and so a mismatch.
    const QByteArray stored = d.open(QIODevice::ReadOnly) ? d.read(64).toLower() : QByteArray();
    const QByteArray actual = fileDigest(backupPath);
    // Without the test for empty, two failed reads would be equal and count as a match.
    return !actual.isEmpty() && stored == actual ? DigestCheck::Matches : DigestCheck::Mismatch;
}

// Tries the folder in VELMORA_PG_BINDIR, then the installed versions, then the PATH. The result is
// empty when none has the tool, which runTool() reports as ToolMissing.
QString DbBackup::pgTool(const QString &name)
{
    auto usable = [](const QString &p) { return QFileInfo(p).isExecutable() ? p : QString(); };
    const QString env = qEnvironmentVariable("VELMORA_PG_BINDIR");
    if (!env.isEmpty()) {
        if (QString p = usable(QDir(env).filePath(name)); !p.isEmpty())
            return p;
    }
    // The newest client first: pg_dump must not be older than the server.
    QDir lib(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCollator numeric;
    // Numeric order ranks 16 above 9; compared as plain text, 9 would come first.
    numeric.setNumericMode(true);
    std::sort(versions.begin(), versions.end(), [&](const QString &a, const QString &b) { return numeric.compare(a, b) > 0; });
    for (const QString &v : versions) {
        if (QString p = usable(lib.filePath(v + QStringLiteral("/bin/") + name)); !p.isEmpty())
            return p;
    }
    return QStandardPaths::findExecutable(name);
}

namespace BackupText {

QString backupFailed()
{
    return QStringLiteral("数据库备份过程发生错误,发生错误的原因可能是：\n1.有其他人员运行本软件。\n2.磁盘空间不够。");
}

// The question that fits DigestCheck::Missing, the case restore() lets pass.
QString askWithoutDigest()
{
    return QStringLiteral("该备份文件旁边没有备份时记下的校验文件,不能确认备份文件没有被改动过,是否仍用它恢复数据库");
}

// OtherUsers and ToolMissing share a text that blames other users or a system error. NotABackup
// and Failed leave the switch for the last text, which blames other users or a wrong file. With no
// default label, a compiler can warn about a Kind added later.
QString restoreFailed(BackupError::Kind kind)
{
    switch (kind) {
    case Kind::Altered:
        return QStringLiteral("备份文件与备份时记下的校验值不符,文件已被改动或损坏,不能用它恢复数据库");
    case Kind::StateUnknown:
        return QStringLiteral("数据库重新连接过程发生错误");
    case Kind::OtherUsers:
    case Kind::ToolMissing:
        return QStringLiteral("数据库恢复过程发生错误,发生错误的原因可能是：\n1.有其他人员运行本软件。\n2.系统错误的。");
    case Kind::NotABackup:
    case Kind::Failed:
        break;
    }
    return QStringLiteral("数据库恢复过程发生错误,发生错误的原因可能是：\n1.有其他人员运行本软件。\n2.用于恢复数据库的文件是错误的。");
}

} // namespace BackupText

} // namespace velmora
