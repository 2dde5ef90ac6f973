/*
 * Drives the error message form through its real buttons and checks captions, saved text and
 * closing. Saving opens a modal dialog, so a save test first queues a handler with DialogRunner,
 * then clicks, and only afterwards looks at what was recorded or written. The handler plays the
 * user: it gets the open dialog and returns the result code.
 */
#include "TestSupport.h"
#include "ErrorMsgUnit.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace velmora;
using namespace velmora::test;

class TestErrorMsgForm : public QObject {
    Q_OBJECT
private slots:
    // Drops handlers that a failed test left in the queue, so that they cannot answer a dialog of
    // the next test.
    void cleanup() { DialogRunner::clear(); }

    void layout()
    {
        TErrorMsgForm f;
        QCOMPARE(f.objectName(), QString("ErrorMsgForm"));
        QCOMPARE(f.windowTitle(), QString("信息显示窗口"));
        QVERIFY(f.findChild<QPlainTextEdit *>("Memo1")->isReadOnly());
        QCOMPARE(f.findChild<QPushButton *>("Button_Save")->text(), QString("保存"));
        QCOMPARE(f.findChild<QPushButton *>("Button_Close")->text(), QString("关闭"));
    }

    // The lines are saved as they are shown; the save dialog proposes the
    // default name only when one is set.
    void save_data()
    {
        QTest::addColumn<QString>("defaultName");
        QTest::newRow("no default name") << "";
        QTest::newRow("default name") << "导入错误.txt";
    }
    void save()
    {
        QFETCH(QString, defaultName);
        QTemporaryDir dir;
        const QString path = dir.filePath("错误列表.txt");
        TErrorMsgForm f;
        f.DefaultFileName = defaultName;
        f.addLine("第2行: 房间编号不能为空");
        f.addLine("第5行: 面积 'abc' 不是数字");
        // Starts as a text that neither data row expects, so the compare also fails when the save
        // dialog never came up; an empty start would pass for the row without a default name.
        QString proposed = "not asked";
        QString filter;
        DialogRunner::push([&](QDialog *d) {
            auto *fd = qobject_cast<QFileDialog *>(d);
            proposed = fd->findChild<QLineEdit *>("fileNameEdit")->text();
            filter = fd->selectedNameFilter();
            fd->selectFile(path);
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(f.Button_Save, Qt::LeftButton);
        QCOMPARE(proposed, defaultName);
        QVERIFY(filter.contains("*.txt"));
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(saved.readAll()), QString("第2行: 房间编号不能为空\n第5行: 面积 'abc' 不是数字\n"));
    }

    void saveCancelledWritesNothing()
    {
        QTemporaryDir dir;
        TErrorMsgForm f;
        // The proposed path lies in the watched folder, so a save that went on after the cancel
        // would leave x.txt where the last check looks.
        f.DefaultFileName = dir.filePath("x.txt");
        f.addLine("line");
        DialogRunner::push([](QDialog *) { return int(QDialog::Rejected); });
        QTest::mouseClick(f.Button_Save, Qt::LeftButton);
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    void closeButtonCloses()
    {
        TErrorMsgForm f;
        f.show();
        QVERIFY(f.isVisible());
        QTest::mouseClick(f.Button_Close, Qt::LeftButton);
        QVERIFY(!f.isVisible());
    }
};

VELMORA_TEST_MAIN(TestErrorMsgForm)
#include "tst_errormsgform.moc"
