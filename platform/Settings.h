#pragma once
#include <QString>
#include <QVariant>
#include <memory>

class QSettings;

namespace velmora {

// The program's settings key (SOFTWARE\VEZADAZIVI), kept as an INI file under
// the user's configuration folder (XDG_CONFIG_HOME).
class Settings {
public:
    static std::unique_ptr<QSettings> open();
    static QString readString(const QString &name, const QString &def = {});
    static void writeString(const QString &name, const QString &value);
    static bool contains(const QString &name);
    static void remove(const QString &name);
    static QString folder();   // where the settings file and the key file live

    // Protected values: encrypted with libsodium under a key file readable by
    // its owner only. A value that is missing or cannot be decrypted reads as `def`.
    // False, and nothing written, when the key file is damaged or unreadable
    // or the settings file cannot be written.
    static bool writeProtected(const QString &name, const QString &plain);
    static QString readProtected(const QString &name, const QString &def = {});
};

// The program's data folder: VELMORA_DATA_DIR, else the per-user application
// data folder; made for its owner only (0700) when it does not exist.
QString dataFolder();

// Makes `path` (its parents as usual) with the folder itself for its owner
// only; an existing folder is left as it is. False when it is not a folder afterwards.
bool makePrivateFolder(const QString &path);

// The folder of the copies the program opens in other programs: `Temp` in the data folder,
// its owner's only (0700), kept across runs; its copies older than a week are removed when a
// run first asks for it.
QString privateTempFolder();

// Writes `bytes` as the file `name` of `folder` (a private folder of this user) with mode 0600,
// replacing whatever stands under that name (a link is replaced, never followed). False, and
// nothing written, on failure; `path` gets the file's path.
bool writePrivateCopy(const QString &folder, const QString &name, const QByteArray &bytes, QString *path = nullptr);

} // namespace velmora
