/*
 * Checks the KQFun.h helpers by their effects: the entries prompts() records, the files left in a
 * scratch directory and the address text returned.
 */
#include "TestSupport.h"
#include "KQFun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace velmora;
using namespace velmora::test;

// Message boxes, questions and the clean-up of temporary table files.
class TestKQFun : public QObject {
    Q_OBJECT
private slots:
    void boxes()
    {
        prompts().clear();
        ShowPromptMsg("已到第一个纪录");
        ShowErrorMsg("出错");
        // Queued before the questions are asked and used up in order: the first returns true, the
        // second false.
        prompts().answers({true, false});
        QVERIFY(AskQuestion("请确认是否删除"));
        QVERIFY(!AskQuestion("请确认是否删除"));
        const auto &e = prompts().entries();
        QCOMPARE(e.size(), 4);
        QCOMPARE(e[0].caption, QString("提示信息"));
        QCOMPARE(int(e[0].icon), int(PromptService::Icon::Warning));
        QCOMPARE(e[1].caption, QString("错误信息"));
        QCOMPARE(int(e[1].icon), int(PromptService::Icon::Error));
        // Entry 2 is the first question, after the two messages; AskQuestion adds the " ?".
        QCOMPARE(e[2].text, QString("请确认是否删除 ?"));
        QCOMPARE(e[2].caption, QString("提示信息"));
    }

    void tempTableFiles()
    {
        QTemporaryDir dir;
        // Endings match in any case, so the first three go; sys_back_table.db stays despite its
        // ending.
        const QStringList names{"a.DB", "b.db", "c.Mb", "sys_back_table.db", "keep.txt", "SYS_BACK_TABLE.DB.bak"};
        for (const QString &n : names) {
            QFile f(dir.filePath(n));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        DeleteTempTableFiles(dir.path());
        QStringList left = QDir(dir.path()).entryList(QDir::Files);
        // Case-sensitive order, capitals first, whatever order the directory listing gave.
        left.sort();
        QCOMPARE(left, QStringList({"SYS_BACK_TABLE.DB.bak", "keep.txt", "sys_back_table.db"}));
    }

    void hostAddress()
    {
        // The .invalid domain is reserved and never resolves.
        QCOMPARE(GetHostIPAddress("no-such-host.invalid"), QString());
        const QString local = GetHostIPAddress("localhost");
        QVERIFY(local.endsWith(' '));
    }
};

VELMORA_TEST_MAIN(TestKQFun)
#include "tst_kqfun.moc"
