#include "Settings.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {
namespace {

const char *kOrg = "VEZADAZIVI";
const char *kApp = "Velmora";

QString keyFilePath() { return Settings::folder() + QStringLiteral("/protect.key"); }

// Reads the key, or makes one (mode 0600) when none exists. Empty on failure.
QByteArray loadKey(bool create)
{
    if (sodium_init() < 0)
        return {};
    QFile f(keyFilePath());
    if (f.exists()) {
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QByteArray k = f.readAll();
        if (k.size() != crypto_secretbox_KEYBYTES)
            return {};
        return k;
    }
    if (!create)
        return {};
    makePrivateFolder(Settings::folder());
    QByteArray k(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    randombytes_buf(k.data(), size_t(k.size()));
    const mode_t old = umask(077);
    QSaveFile out(keyFilePath());
    bool ok = out.open(QIODevice::WriteOnly) && out.write(k) == k.size() && out.commit();
    umask(old);
    if (!ok)
        return {};
    QFile::setPermissions(keyFilePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return k;
}

// The settings folder (0700) and file (0600) are made for their owner before the first write,
// whatever the umask: the file holds the server name and the protected login. Writes replace
// the file with one of the same mode.
void makePrivateSettingsFile(const QString &file)
{
    const QString dir = QFileInfo(file).absolutePath();
    if (!QFileInfo::exists(dir))
        makePrivateFolder(dir);
    if (QFileInfo::exists(file))
        return;
    const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                          S_IRUSR | S_IWUSR);
    if (fd >= 0)
        ::close(fd);
}

} // namespace

std::unique_ptr<QSettings> Settings::open()
{
    auto s = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QLatin1String(kOrg),
                                         QLatin1String(kApp));
    makePrivateSettingsFile(s->fileName());
    return s;
}

QString Settings::folder()
{
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QLatin1String(kOrg), QLatin1String(kApp));
    return QFileInfo(s.fileName()).absolutePath();
}

QString Settings::readString(const QString &name, const QString &def)
{
    return open()->value(name, def).toString();
}

void Settings::writeString(const QString &name, const QString &value)
{
    auto s = open();
    s->setValue(name, value);
    s->sync();
}

bool Settings::contains(const QString &name) { return open()->contains(name); }

void Settings::remove(const QString &name)
{
    auto s = open();
    s->remove(name);
    s->sync();
}

bool Settings::writeProtected(const QString &name, const QString &plain)
{
    const QByteArray key = loadKey(true);
    if (key.isEmpty())
        return false;
    const QByteArray msg = plain.toUtf8();
    QByteArray nonce(crypto_secretbox_NONCEBYTES, Qt::Uninitialized);
    randombytes_buf(nonce.data(), size_t(nonce.size()));
    QByteArray cipher(msg.size() + crypto_secretbox_MACBYTES, Qt::Uninitialized);
    crypto_secretbox_easy(reinterpret_cast<unsigned char *>(cipher.data()),
                          reinterpret_cast<const unsigned char *>(msg.constData()), size_t(msg.size()),
                          reinterpret_cast<const unsigned char *>(nonce.constData()),
                          reinterpret_cast<const unsigned char *>(key.constData()));
    auto s = open();
    s->setValue(name, QString::fromLatin1((nonce + cipher).toBase64()));
    s->sync();
    return s->status() == QSettings::NoError;
}

QString Settings::readProtected(const QString &name, const QString &def)
{
    const QString stored = readString(name);
    if (stored.isEmpty())
        return def;
    const QByteArray key = loadKey(false);
    if (key.isEmpty())
        return def;
    const QByteArray blob = QByteArray::fromBase64(stored.toLatin1());
    if (blob.size() < int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return def;
    const QByteArray nonce = blob.left(crypto_secretbox_NONCEBYTES);
    const QByteArray cipher = blob.mid(crypto_secretbox_NONCEBYTES);
    QByteArray plain(cipher.size() - crypto_secretbox_MACBYTES, Qt::Uninitialized);
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()),
                                   reinterpret_cast<const unsigned char *>(cipher.constData()), size_t(cipher.size()),
                                   reinterpret_cast<const unsigned char *>(nonce.constData()),
                                   reinterpret_cast<const unsigned char *>(key.constData())) != 0)
        return def;
    return QString::fromUtf8(plain);
}

QString dataFolder()
{
    QString dir = qEnvironmentVariable("VELMORA_DATA_DIR");
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.local/share/Velmora");
    makePrivateFolder(dir);
    return dir;
}

bool makePrivateFolder(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.isDir();
    const QString absolute = info.absoluteFilePath();
    const QString parent = QFileInfo(absolute).absolutePath();
    if (!QDir().mkpath(parent))
        return false;
    // Made with its mode at once, never readable by others for a moment.
    QDir().mkdir(absolute, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return QFileInfo(absolute).isDir();
}

namespace {

// True when `dir` is a real folder of this user (no link), left or made 0700.
bool isOwnPrivateFolder(const QString &dir)
{
    struct stat st {};
    const QByteArray d = QFile::encodeName(dir);
    if (::lstat(d.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    return (st.st_mode & 077) == 0 || ::chmod(d.constData(), S_IRWXU) == 0;
}

// Removes the copies (files and links, never followed) last changed more than `days` days ago.
void removeCopiesOlderThan(const QString &dir, int days)
{
    const QDir d(dir);
    const qint64 limit = QDateTime::currentSecsSinceEpoch() - qint64(days) * 24 * 3600;
    for (const QString &name : d.entryList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QByteArray path = QFile::encodeName(d.filePath(name));
        struct stat st {};
        if (::lstat(path.constData(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) &&
            st.st_mtime < limit)
            ::unlink(path.constData());
    }
}

} // namespace

QString privateTempFolder()
{
    // Kept across runs, so that a document still open in another program keeps its edits; the
    // copies of former runs older than a week go when the program first asks for the folder.
    static const QString dir = [] {
        const QString d = dataFolder() + QStringLiteral("/Temp");
        makePrivateFolder(d);
        if (isOwnPrivateFolder(d))
            removeCopiesOlderThan(d, 7);
        return d;
    }();
    return dir;
}

bool writePrivateCopy(const QString &folder, const QString &name, const QByteArray &bytes, QString *path)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") ||
        name == QLatin1String("..") || !isOwnPrivateFolder(folder))
        return false;
    const QString target = QDir(folder).filePath(name);
    // A new file of our own (O_EXCL, 0600), then renamed over the name: a link or file left
    // there is replaced itself, and what it pointed to is never written.
    QByteArray tmp = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".copy-XXXXXX")));
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    for (qint64 done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += n > 0 ? n : 0;
    }
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(tmp.constData(), QFile::encodeName(target).constData()) == 0;
    if (!ok) {
        ::unlink(tmp.constData());
        return false;
    }
    if (path)
        *path = target;
    return true;
}

} // namespace velmora
