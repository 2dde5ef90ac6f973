#include "TestSupport.h"
#include "Settings.h"

#include <QFile>
#include <QSettings>

using namespace velmora;

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void plainValues()
    {
        Settings::writeString("VelmoraServerName", "(local)");
        QCOMPARE(Settings::readString("VelmoraServerName"), QString("(local)"));
        QCOMPARE(Settings::readString("Missing", "d"), QString("d"));
    }

    void protectedRoundTrip()
    {
        Settings::writeProtected("VelmoraUser", "s3cret 密码");
        QCOMPARE(Settings::readProtected("VelmoraUser"), QString("s3cret 密码"));
        // Not in the clear on disk.
        QFile ini(Settings::open()->fileName());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY(!ini.readAll().contains("s3cret"));
        // The key file is the owner's only.
        QFile key(Settings::folder() + "/protect.key");
        QVERIFY(key.exists());
        QCOMPARE(key.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
    }

    void badProtectedValues()
    {
        QCOMPARE(Settings::readProtected("NeverWritten", "sa"), QString("sa"));
        Settings::writeString("VelmoraFlag", "not base64 at all!!");
        QCOMPARE(Settings::readProtected("VelmoraFlag", "sa"), QString("sa"));
        Settings::writeProtected("VelmoraFlag", "user1");
        // A corrupted key file makes the value unreadable, which reads as the default.
        QFile key(Settings::folder() + "/protect.key");
        QVERIFY(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
        key.write(QByteArray(32, 'x'));
        key.close();
        QCOMPARE(Settings::readProtected("VelmoraFlag", "sa"), QString("sa"));
        QFile::remove(Settings::folder() + "/protect.key");
        QCOMPARE(Settings::readProtected("VelmoraFlag", "sa"), QString("sa"));
    }

    // A key file of the wrong size is not replaced: the write is refused, and
    // what was stored stays.
    void damagedKeyRefusesWrite()
    {
        QVERIFY(Settings::writeProtected("VelmoraUser", "old"));
        const QString before = Settings::readString("VelmoraUser");
        QFile key(Settings::folder() + "/protect.key");
        QVERIFY(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
        key.write("short");
        key.close();
        QVERIFY(!Settings::writeProtected("VelmoraUser", "new"));
        QCOMPARE(Settings::readString("VelmoraUser"), before);
        QCOMPARE(key.size(), qint64(5));
        QFile::remove(key.fileName());
        QVERIFY(Settings::writeProtected("VelmoraUser", "new"));
        QCOMPARE(Settings::readProtected("VelmoraUser"), QString("new"));
    }
};

VELMORA_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
