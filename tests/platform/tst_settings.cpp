#include "TestSupport.h"
#include "Settings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSettings>

#include <sys/stat.h>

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

    // The settings folder and file are their owner's alone, also under umask 000, and stay so
    // after the file is rewritten.
    void privateModes()
    {
        QDir(Settings::folder()).removeRecursively();
        const mode_t old = umask(0);
        const auto restore = qScopeGuard([old] { umask(old); });
        Settings::writeString("VelmoraServerName", "db.example");
        const QString file = Settings::open()->fileName();
        struct stat st {};
        QCOMPARE(stat(QFile::encodeName(Settings::folder()).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0700);
        QCOMPARE(stat(QFile::encodeName(file).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);
        QVERIFY(Settings::writeProtected("VelmoraUser", "sa"));
        Settings::writeString("VelmoraServerName", "db2.example");
        QCOMPARE(stat(QFile::encodeName(file).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);
        QCOMPARE(Settings::readString("VelmoraServerName"), QString("db2.example"));
    }

    // The folder of opened copies is kept across runs: its first use in a run removes only the
    // copies older than a week, and leaves it its owner's alone.
    void openedCopiesKeptForAWeek()
    {
        const QString dir = dataFolder() + "/Temp";
        QVERIFY(QDir().mkpath(dir));
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                       QFileDevice::ReadGroup | QFileDevice::ExeGroup);
        auto make = [&](const QString &name, int daysOld) {
            QFile f(dir + "/" + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
            f.flush();
            f.setFileTime(QDateTime::currentDateTime().addDays(-daysOld), QFileDevice::FileModificationTime);
        };
        make("old.doc", 8);
        make("recent.doc", 6);
        QCOMPARE(privateTempFolder(), dir);
        QVERIFY(!QFile::exists(dir + "/old.doc"));
        QVERIFY(QFile::exists(dir + "/recent.doc"));
        struct stat st {};
        QCOMPARE(stat(QFile::encodeName(dir).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0700);
        // A copy written there is its owner's, and a second copy of the name replaces the first.
        QString path;
        QVERIFY(writePrivateCopy(dir, "a.txt", "one", &path));
        QVERIFY(writePrivateCopy(dir, "a.txt", "two", &path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("two"));
        QCOMPARE(stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);
        QVERIFY(!writePrivateCopy(dir, "../a.txt", "x"));
    }
};

VELMORA_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
