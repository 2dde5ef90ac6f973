#include "TestSupport.h"
#include "PasswordHash.h"

using namespace velmora;

class TestPasswordHash : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { PasswordHash::setCost(PasswordHash::Cost::Minimum); }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("initial password") << "953";
        QTest::newRow("ten characters") << "Abc123!@#x";
        QTest::newRow("chinese") << "口令密码";
        QTest::newRow("quote and blank inside") << "a' b\"c";
        QTest::newRow("empty") << "";
    }
    void roundTrip()
    {
        QFETCH(QString, password);
        const QString h = PasswordHash::hash(password);
        QVERIFY(h.startsWith("$argon2id$"));
        QVERIFY(h.size() <= PasswordHash::kMaxEncodedLength);
        QVERIFY(!h.contains(password.isEmpty() ? QString("\x01") : password));
        QVERIFY(PasswordHash::verify(h, password));
        QVERIFY(!PasswordHash::verify(h, password + "x"));
        QVERIFY(!PasswordHash::verify(h, password.toUpper() == password ? password + " " : password.toUpper()));
        // Salted: the same password never gives the same text twice.
        QVERIFY(PasswordHash::hash(password) != h);
    }

    // Anything stored that is not a hash never lets a login through, not even
    // the clear text of the password itself.
    void notAHash_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty") << "";
        QTest::newRow("clear text") << "953";
        QTest::newRow("blanks") << "   ";
        QTest::newRow("cut short") << PasswordHash::hash("953").left(40);
        QTest::newRow("wrong prefix") << "$2y$10$abcdefghijklmnopqrstuv";
        QTest::newRow("longer than any hash") << "$argon2id$" + QString(300, 'a');
    }
    void notAHash()
    {
        QFETCH(QString, stored);
        QVERIFY(!PasswordHash::verify(stored, "953"));
        QVERIFY(!PasswordHash::verify(stored, stored));
    }

    // The program's own cost: a hash made with it verifies, and hashes of
    // either cost verify with the other set.
    void interactiveCost()
    {
        PasswordHash::setCost(PasswordHash::Cost::Interactive);
        const QString h = PasswordHash::hash("953");
        PasswordHash::setCost(PasswordHash::Cost::Minimum);
        const QString cheap = PasswordHash::hash("953");
        QVERIFY(h != cheap);
        QVERIFY(PasswordHash::verify(h, "953"));
        PasswordHash::setCost(PasswordHash::Cost::Interactive);
        QVERIFY(PasswordHash::verify(cheap, "953"));
        PasswordHash::setCost(PasswordHash::Cost::Minimum);
        QVERIFY(!PasswordHash::verify(h, "954"));
    }
};

VELMORA_TEST_MAIN(TestPasswordHash)
#include "tst_passwordhash.moc"
