// Appearance options kept in the settings: the input method, the main window's
// picture and its colour.
#include "KQEditUnit.h"
#include "KQGlobalUnit.h"
#include "MainPictureUnit.h"
#include "Prompt.h"
#include "SelectImesFormUnit.h"
#include "Settings.h"
#include "DataWindowFixture.h"
#include "TestSupport.h"

#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace velmora;
using namespace velmora::test;

namespace {

void chooseOption(int option)
{
    DialogRunner::push([option](QDialog *d) {
        auto *form = static_cast<TSelectItemsForm *>(d);
        (option == 1 ? form->RadioButton1 : form->RadioButton2)->setChecked(true);
        return int(QDialog::Accepted);
    });
}

void chooseFile(const QString &path)
{
    DialogRunner::push([path](QDialog *d) {
        static_cast<QFileDialog *>(d)->selectFile(path);
        return int(QDialog::Accepted);
    });
}

} // namespace

class TestMainOptions : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        startWindowTest();
        for (const QString &v : {kImeValue, kColorValue, kPictureValue})
            Settings::remove(v);
    }

    // Setting a picture stores its path and shows it; a file deleted later is
    // ignored at the next start without a message; clearing removes the value.
    void pictureCommand()
    {
        QTemporaryDir dir;
        const QString jpg = dir.path() + "/main.jpg";
        QVERIFY(samplePicture().save(jpg, "JPG"));
        QWidget panel;
        QLabel image(&panel);
        image.hide();
        chooseOption(1);
        chooseFile(jpg);
        MainPictureCommand(&image, kPictureValue);
        QCOMPARE(Settings::readString(kPictureValue), jpg);
        QVERIFY(!image.isHidden());
        QCOMPARE(image.pixmap().size(), QSize(40, 24));
        QCOMPARE(ReadMainPicturePath(kPictureValue), jpg);

        QFile::remove(jpg);
        QVERIFY(ReadMainPicturePath(kPictureValue).isEmpty());
        QVERIFY(prompts().texts().isEmpty());
        QCOMPARE(Settings::readString(kPictureValue), jpg); // the stored value stays

        chooseOption(2);
        MainPictureCommand(&image, kPictureValue);
        QVERIFY(image.isHidden());
        QVERIFY(!Settings::contains(kPictureValue));
    }

    void pictureMissingFile()
    {
        QTemporaryDir dir;
        chooseFile(dir.path() + "/nothing.jpg");
        QVERIFY(ChooseMainPicture(kPictureValue).isEmpty());
        QCOMPARE(prompts().last(), kMsgPictureMissing);
        QVERIFY(!Settings::contains(kPictureValue));
        QVERIFY(ChooseMainPicture(QString()).isEmpty()); // no value name: nothing happens
    }

    // The picture's file dialog opens where the backup and restore pickers do:
    // the stored backup folder, else the documents folder, never the working folder.
    void pictureDialogStartFolder()
    {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QVERIFY(QDir().mkpath(documents));
        QTemporaryDir dir;
        QStringList seen;
        for (const QString &stored : {dir.path() + "/", QString()}) {
            Settings::writeString("WVelmoraData", stored);
            DialogRunner::push([&](QDialog *d) {
                seen << static_cast<QFileDialog *>(d)->directory().absolutePath();
                return int(QDialog::Rejected);
            });
            QVERIFY(ChooseMainPicture(kPictureValue).isEmpty());
        }
        Settings::remove("WVelmoraData");
        QCOMPARE(seen, (QStringList{dir.path(), documents}));
    }

    // The colour: stored as the decimal integer of $00BBGGRR; a stored text
    // that is not an integer is ignored.
    void colour_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("used");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("integer") << QString::number(0x00C08000) << true << QColor(0x00, 0x80, 0xC0);
        QTest::newRow("red") << "255" << true << QColor(255, 0, 0);
        QTest::newRow("text") << "clRed" << false << QColor();
        QTest::newRow("empty") << "" << false << QColor();
    }
    void colour()
    {
        QFETCH(QString, stored);
        QFETCH(bool, used);
        QFETCH(QColor, colour);
        Settings::writeString(kColorValue, stored);
        QColor c;
        QCOMPARE(ReadMainColor(c), used);
        if (used)
            QCOMPARE(c, colour);
    }

    void colourCommand()
    {
        QWidget panel;
        DialogRunner::push([](QDialog *d) {
            static_cast<QColorDialog *>(d)->setCurrentColor(QColor(0x10, 0x20, 0x30));
            return int(QDialog::Accepted);
        });
        MainColorCommand(&panel);
        QCOMPARE(prompts().last(), kMsgColorHint);
        QCOMPARE(panel.palette().color(QPalette::Window), QColor(0x10, 0x20, 0x30));
        QCOMPARE(Settings::readString(kColorValue), QString::number(0x302010));
        QColor back;
        QVERIFY(ReadMainColor(back));
        QCOMPARE(back, QColor(0x10, 0x20, 0x30));
    }

    // The input method: the platform's list and three empty entries; an empty
    // entry stores an empty name.
    void inputMethod()
    {
        G().ImeName = "ibus";
        Settings::writeString(kImeValue, "ibus");
        TSelectImesForm form;
        const int n = form.KQComboBox1->count();
        QCOMPARE(n, int(installedInputMethods().size()) + 3);
        for (int i = n - 3; i < n; ++i)
            QVERIFY(form.KQComboBox1->itemText(i).isEmpty());
        QCOMPARE(form.size(), QSize(266, 126));
        DialogRunner::push([](QDialog *d) {
            auto *f = static_cast<TSelectImesForm *>(d);
            f->KQComboBox1->setCurrentIndex(f->KQComboBox1->count() - 1);
            return int(QDialog::Accepted);
        });
        SelectImesCommand();
        QVERIFY(G().ImeName.isEmpty());
        QVERIFY(Settings::contains(kImeValue));
        QVERIFY(Settings::readString(kImeValue, "x").isEmpty());
        // Cancelled: nothing changes.
        DialogRunner::push([](QDialog *) { return int(QDialog::Rejected); });
        G().ImeName = "keep";
        SelectImesCommand();
        QCOMPARE(G().ImeName, QString("keep"));
    }

    // The two-option chooser refuses OK with nothing chosen.
    void twoOptionChooser()
    {
        TSelectItemsForm form;
        QCOMPARE(form.windowTitle(), QString("备份路径选择窗口"));
        QVERIFY(form.RadioButton1->isChecked());
        form.RadioButton1->setAutoExclusive(false);
        form.RadioButton1->setChecked(false);
        form.Button_okClick();
        QCOMPARE(prompts().last(), QString("必须选择一个选项"));
        QCOMPARE(form.result(), 0);
        form.RadioButton2->setChecked(true);
        form.Button_okClick();
        QCOMPARE(form.result(), int(QDialog::Accepted));
    }
};

VELMORA_TEST_MAIN(TestMainOptions)
#include "tst_mainoptions.moc"
