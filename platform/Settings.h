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
    static void writeProtected(const QString &name, const QString &plain);
    static QString readProtected(const QString &name, const QString &def = {});
};

// The program's data folder: VELMORA_DATA_DIR, else the per-user application data folder.
QString dataFolder();

// A private temporary folder of this process, removed at exit.
QString privateTempFolder();

} // namespace velmora
