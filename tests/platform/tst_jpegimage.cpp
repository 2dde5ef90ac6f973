// Pictures: JPEG through libjpeg with our error handler, other kinds through Qt,
// a size cap checked before any pixel memory is taken.
#include "JpegImage.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QFile>

using namespace velmora;
using namespace velmora::test;

namespace {

QByteArray encoded(const QImage &img, const char *format)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format, 95);
    return bytes;
}

// The JPEG with its frame header claiming width x height.
QByteArray withJpegSize(QByteArray jpeg, int width, int height)
{
    const int sof = int(jpeg.indexOf("\xFF\xC0"));
    if (sof < 0)
        return {};
    jpeg[sof + 5] = char(height >> 8);
    jpeg[sof + 6] = char(height & 0xFF);
    jpeg[sof + 7] = char(width >> 8);
    jpeg[sof + 8] = char(width & 0xFF);
    return jpeg;
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class TestJpegImage : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    // JPEG through libjpeg: the pixels come out as written (within JPEG's loss),
    // from a file of any letter case or a blob known by its start marker; BMP and
    // PNG through Qt.
    void decodes()
    {
        const QString jpg = m_dir.filePath("a.JPG");
        const QString bmp = m_dir.filePath("b.bmp");
        QVERIFY(samplePicture().save(jpg, "JPG", 95));
        QVERIFY(samplePicture().save(bmp, "BMP"));
        for (const QImage &j : {LoadPicture(jpg), DecodeJpegFile(jpg), DecodePicture(encoded(samplePicture(), "JPG"))}) {
            QCOMPARE(j.size(), QSize(40, 24));
            QVERIFY(qAbs(j.pixelColor(5, 5).red() - 220) < 12);
            QVERIFY(qAbs(j.pixelColor(35, 5).blue() - 220) < 12);
        }
        QCOMPARE(LoadPicture(bmp).pixelColor(35, 20), QColor(30, 30, 220));
        QCOMPARE(DecodePicture(encoded(samplePicture(), "PNG")).pixelColor(5, 20), QColor(220, 30, 30));
    }

    // Damaged, foreign, missing and oversized pictures raise PictureError; the
    // process goes on.
    void refuses_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("blobRefused"); // refused as a blob too, whatever its name
        const QByteArray jpeg = encoded(samplePicture(), "JPG");
        const QByteArray bmp = encoded(samplePicture(), "BMP");
        QTest::newRow("JPEG header without the picture") << jpeg.left(120) << "broken.jpeg" << "图像文件格式错误" << true;
        QTest::newRow("empty JPEG") << QByteArray() << "empty.jpg" << "图像文件格式错误" << true;
        QTest::newRow("BMP named JPEG") << bmp << "b.jpg" << "图像文件格式错误" << false;
        QTest::newRow("text named BMP") << QByteArray("not a picture") << "t.bmp" << "图像文件格式错误" << true;
        QTest::newRow("JPEG over the cap") << withJpegSize(jpeg, 10000, 10000) << "huge.jpg" << "图像太大: 10000 x 10000" << true;
        QTest::newRow("Qt's kind over the cap") << QByteArray("P6\n20000 20000\n255\n") + QByteArray(300, '\x10')
                                                << "huge.ppm" << "图像太大: 20000 x 20000" << true;
    }
    void refuses()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(bool, blobRefused);
        const QString path = m_dir.filePath(name);
        write(path, bytes);
        try {
            LoadPicture(path);
            QFAIL("decoded");
        } catch (const PictureError &e) {
            QVERIFY2(QString::fromStdString(e.what()).startsWith(message), e.what());
        }
        if (name.endsWith("jpg") || name.endsWith("jpeg"))
            QVERIFY_THROWS_EXCEPTION(PictureError, DecodeJpeg(bytes));
        if (blobRefused)
            QVERIFY_THROWS_EXCEPTION(PictureError, DecodePicture(bytes));
    }

    void missingFile()
    {
        QVERIFY_THROWS_EXCEPTION(PictureError, LoadPicture(m_dir.filePath("none.bmp")));
        QVERIFY_THROWS_EXCEPTION(PictureError, DecodeJpegFile(m_dir.filePath("none.jpg")));
    }

    // The cap is on width times height: a long thin picture within it decodes.
    void capIsOnTheArea()
    {
        QImage thin(9000, 2, QImage::Format_RGB888);
        thin.fill(Qt::gray);
        QCOMPARE(DecodePicture(encoded(thin, "JPG")).size(), QSize(9000, 2));
    }
};

VELMORA_TEST_MAIN(TestJpegImage)
#include "tst_jpegimage.moc"
