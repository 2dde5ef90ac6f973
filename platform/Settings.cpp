#include "Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sodium.h>
#include <sys/stat.h>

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
    QDir().mkpath(Settings::folder());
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

} // namespace

std::unique_ptr<QSettings> Settings::open()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QLatin1String(kOrg), QLatin1String(kApp));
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

QString privateTempFolder()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/velmora-XXXXXX"));
    return dir.path();
}

} // namespace velmora
