// Attached pictures and documents, the lists opened by kind name as the register
// and the room forms open them: files stored unchanged and exported back, the
// order counted per owner, the content row deleted with its list row in one
// transaction, damaged pictures ending in the kind's message, and a stored
// document opened from the private temporary folder under a plain file name,
// never executable, with a question first for program and script types.
#include "WindowRequests.h"
#include "AttachmentFormsUnit.h"
#include "DataWindowFixture.h"
#include "DbError.h"
#include "KQEditUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "SelectItemUnit.h"
#include "ShowPictureFormUnit.h"
#include "WindowRegistry.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

using namespace velmora;
using namespace velmora::test;

namespace {

// Drives the attachment windows as a user would and checks what reaches the database, the disk and
// the desktop. The window tests open a WindowDb, add rows with store(), open a list with
// openList() and then press keys or click. Modal dialogs block the test, so their answers are
// queued beforehand, in the order the dialogs will appear, and the key or click that raises them
// comes last. Afterwards the recorded prompts, the stored rows, the files and the addresses caught
// by DesktopRecorder are compared.
const QString kDb = QString::fromLatin1(kMainDatabaseName);

// Encodes the sample in memory, the buffer writing straight into `bytes`. JPEG loses detail, so a
// decoded copy can be compared with the sample by size but not by pixels.
QByteArray jpeg()
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    samplePicture().save(&buf, "JPG", 90);
    return bytes;
}

// The JPEG with its frame header claiming width x height.
QByteArray withJpegSize(QByteArray data, int width, int height)
{
    // After the two marker bytes come a two-byte length and one precision byte, so the height
    // starts at offset 5 and the width at 7, high byte first: 60000 is 0xEA60, stored as EA 60.
    // The data must contain this baseline header. `data` is a copy, so the caller's picture stays
    // whole.
    const int sof = int(data.indexOf("\xFF\xC0"));
    data[sof + 5] = char(height >> 8);
    data[sof + 6] = char(height & 0xFF);
    data[sof + 7] = char(width >> 8);
    data[sof + 8] = char(width & 0xFF);
    return data;
}

// One attachment of an owner, stored as the windows store it.
void store(const TAttachmentMember &m, const QString &owner, const QString &id, const QString &title, int order,
           const QByteArray &content)
{
    // The list row and the content row are tied by the same id. Table and column names come from
    // the member, which lets one helper serve pictures and documents alike.
    addRow(kDb, QLatin1String(m.masterTable),
           {{QLatin1String(m.ownerField), owner}, {m.idField(), id}, {m.titleField(), title}, {m.orderField(), order}});
    addRow(kDb, QLatin1String(m.detailTable), {{m.idField(), id}, {m.blobField(), content}});
}

// Gives null when the registry makes no window of this type under the name. The window has no
// parent, so the returned pointer owns it.
std::unique_ptr<TSelectAttachmentForm> openList(const TAttachmentMember &m, const QString &owner, bool mayAdd = true)
{
    auto *f = qobject_cast<TSelectAttachmentForm *>(WindowRegistry::create(QString::fromUtf8(m.listForm), nullptr));
    if (!f)
        return nullptr;
    TUserRights rights;
    rights.Add = mayAdd;
    // Handed over before the window is shown. OwnerRecordId has to equal the owner given to
    // store() for its rows to be listed; the caption, or the model with its project, ends up in
    // Label1.
    f->takeRequest(AttachmentRequest{.OwnerRecordId = owner,
                                     .CaptionText = QStringLiteral("一期1栋101"),
                                     .ModelName = QStringLiteral("A户型"),
                                     .ProjectName = QStringLiteral("一期"),
                                     .Rights = rights});
    showWindow(f);
    return std::unique_ptr<TSelectAttachmentForm>(f);
}

// The next modal dialog is shown, `act` runs on it, and it ends with `result`.
void onNextDialog(std::function<void(QDialog *)> act, int result = QDialog::Accepted)
{
    // `act` is copied into the queue, but the tests' lambdas refer to their locals, so the dialog
    // has to come up before the test returns. A check that fails inside `act` leaves only `act`:
    // the dialog is still hidden and `result` still returned.
    DialogRunner::push([act, result](QDialog *d) {
        showWindow(d);
        act(d);
        d->hide();
        return result;
    });
}
// Queue it directly before the step that opens the file chooser: the cast takes the dialog to be a
// QFileDialog without checking.
void pickFileNext(const QString &path)
{
    DialogRunner::push([path](QDialog *d) {
        static_cast<QFileDialog *>(d)->selectFile(path);
        return int(QDialog::Accepted);
    });
}

// Trimmed, so a value padded with blanks compares equal; outer spaces in a stored value cannot be
// tested through this.
QString storedText(const QString &sql, const QVariantList &params = {}) { return GetSQLValueStr(kDb, sql, params).trimmed(); }

// Finds the id by title first, then reads the content by that id, so the title has to be unique in
// the member's table. Names are put into the SQL text, while the title is bound as a parameter.
QByteArray storedContent(const TAttachmentMember &m, const QString &title)
{
    return ReadAttachmentContent(m, storedText(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                                   .arg(m.idField(), QLatin1String(m.masterTable), m.titleField()),
                                               {title}));
}

// What the desktop's default program was asked to open (nothing really starts).
class DesktopRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Qt calls this by its name with the address, so it has to stay a slot with this signature.
    void open(const QUrl &url) { opened << url; }
};

// The data rows hold plain indexes into this table, for example 1 for room pictures and 4 for room
// files in refusals_data(). Reordering it silently changes what those rows test.
const TAttachmentMember *memberOf(int i)
{
    static const TAttachmentMember *all[] = {&kRegionPictures, &kRoomPictures, &kModelPictures, &kRegionFiles, &kRoomFiles};
    return all[i];
}

} // namespace

// Files in m_files outlive a single test, and a later data row may write the same name again. The
// database does not: the window tests open their own WindowDb, which has to stand before the first
// store() or openList().
class TestAttachments : public QObject {
    Q_OBJECT
    QTemporaryDir m_files;
    DesktopRecorder m_desktop;

private slots:
    // From here until cleanupTestCase() every file address opened through QDesktopServices goes to
    // m_desktop. Qt keeps only a pointer to the receiver, so the handler is unset while the object
    // still lives.
    void initTestCase() { QDesktopServices::setUrlHandler("file", &m_desktop, "open"); }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler("file"); }
    void init()
    {
        // Runs before each data row, not just once per test. The user name set here is the one
        // storeAndExport() expects in CREATE_NAME, and clearing the recorder makes its counts
        // belong to the current row.
        startWindowTest();
        G().CurrentUserID = "U01";
        G().CurrentUserName = "张三";
        m_desktop.opened.clear();
    }

    void fitPicture_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("panel");
        QTest::addColumn<QRect>("placed");
        // 30 pixels of the panel's height are kept free, leaving 800 x 600. The left edge is (800
        // - 200) / 2 = 300 and the top (600 - 100) / 2 = 250.
        QTest::newRow("fits: natural size, centred") << QSize(200, 100) << QSize(800, 630) << QRect(300, 250, 200, 100);
        QTest::newRow("fits exactly with the 30 pixels") << QSize(800, 600) << QSize(800, 630) << QRect(0, 0, 800, 600);
        // Scaled to the width, 1600 x 1000 becomes 800 x 500, which fits; the top is (600 - 500) /
        // 2 = 50.
        QTest::newRow("too wide and too tall, width-scaled height fits")
            << QSize(1600, 1000) << QSize(800, 630) << QRect(0, 50, 800, 500);
        // Scaled to the width, the height would be 1280, more than 600, so the height decides:
        // 1000 * 600 / 1600 = 375 wide. The left edge, 212.5, is rounded up to 213.
        QTest::newRow("too wide and too tall, width-scaled still too tall")
            << QSize(1000, 1600) << QSize(800, 630) << QRect(213, 0, 375, 600);
        QTest::newRow("only too tall") << QSize(300, 1200) << QSize(800, 630) << QRect(325, 0, 150, 600);
        QTest::newRow("only too wide") << QSize(1600, 200) << QSize(800, 630) << QRect(0, 250, 800, 100);
    }
    void fitPicture()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, panel);
        QFETCH(QRect, placed);
        QCOMPARE(FitPictureRect(picture, panel), placed);
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("program");
        QTest::newRow("folders above") << "../../x.sh" << "x.sh" << true;
        // A backslash separates folders on every platform, and the name keeps its upper case.
        QTest::newRow("windows folder") << "C:\\文档\\合同.DOC" << "合同.DOC" << false;
        QTest::newRow("absolute path") << "/etc/passwd" << "passwd" << false;
        // Neither this nor a title ending in a slash leaves a file name, so the result is empty.
        QTest::newRow("parent only") << ".." << "" << false;
        QTest::newRow("folder only") << "a/b/" << "" << false;
        // Control characters are dropped, not replaced, so the letters around them close up.
        QTest::newRow("control characters") << "a\nb\t.pdf" << "ab.pdf" << false;
        QTest::newRow("desktop entry, upper case") << "start.DESKTOP" << "start.DESKTOP" << true;
        QTest::newRow("windows program") << "setup.exe" << "setup.exe" << true;
        QTest::newRow("batch") << "run.bat" << "run.bat" << true;
        QTest::newRow("script") << "page.js" << "page.js" << true;
        QTest::newRow("archive") << "plans.tar.gz" << "plans.tar.gz" << false;
        QTest::newRow("picture") << "plan.jpeg" << "plan.jpeg" << false;
    }
    void fileNames()
    {
        QFETCH(QString, title);
        QFETCH(QString, name);
        QFETCH(bool, program);
        QCOMPARE(AttachmentFileName(title), name);
        // The type is judged from the raw title, folders included, not from the cleaned name.
        QCOMPARE(IsProgramFileType(title), program);
    }

    // Every member: a file loaded through the editor is stored byte for byte under
    // its name, numbered after the owner's largest order (other owners do not
    // count), and exported back unchanged.
    void storeAndExport_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<int>("member");
        addBackendTable([](const BackendRow &row) {
            // The 5 is the length of the table in memberOf(); a new kind needs both changed.
            for (int m = 0; m < 5; ++m)
                row(memberOf(m)->listForm) << m;
        });
    }
    void storeAndExport()
    {
        QFETCH(int, member);
        const TAttachmentMember &m = *memberOf(member);
        WindowDb db(currentBackend());
        // The new row must get 4 + 1 = 5. A 10 would mean that OWNER2's rows were counted, a 2
        // that rows were counted instead of taking the largest order.
        store(m, "OWNER1", "A000000000001", m.pictures ? "old.jpg" : "old.doc", 4, "old content");
        store(m, "OWNER2", "A000000000002", m.pictures ? "other.jpg" : "other.doc", 9, "other content");

        // The explicit length carries the content past its leading zero byte, where a plain C
        // string would end. The line break and the 0xFF byte would show up any text conversion on
        // the way.
        QByteArray content = m.pictures ? jpeg() : QByteArray("\x00\x01binary\r\n\xff", 11);
        const QString path = m_files.filePath(m.pictures ? "plan.jpeg" : "合同 2007.pdf");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();

        auto list = openList(m, "OWNER1");
        QVERIFY(list);
        QCOMPARE(list->windowTitle(), QString::fromUtf8(m.listCaption));
        QCOMPARE(list->Label1->text(), m.modelCaption ? QString("A户型 一期") : QString("一期1栋101"));
        QCOMPARE(list->Query->recordCount(), 1);

        // Runs inside the F5 press below, while the list's query is still inserting the new row.
        // The file chooser opened by the title button is a further dialog, so its answer is queued
        // from in here.
        onNextDialog([&](QDialog *d) {
            auto *editor = qobject_cast<TEditAttachmentForm *>(d);
            QVERIFY(editor);
            QCOMPARE(editor->windowTitle(), QString::fromUtf8(m.editCaption));
            QVERIFY(list->Query->state() == DatasetState::Insert);
            pickFileNext(path);
            QTest::mouseClick(editor->EditTitle->button(), Qt::LeftButton);
            QCOMPARE(editor->EditTitle->text(), QFileInfo(path).fileName());
            screenshot(editor, QString::fromUtf8(m.editForm));
            press(editor, Qt::Key_F8);
            // F8 has to post the row while the editor is still open; if it did not, the query
            // would still be editing here.
            QVERIFY(!list->Query->isEditing());
        });
        press(list.get(), Qt::Key_F5);
        QCOMPARE(prompts().texts(), QStringList());
        const QString title = QFileInfo(path).fileName();
        QCOMPARE(storedContent(m, title), content);
        const QString where = QStringLiteral(" FROM %1 WHERE %2 = ?").arg(QLatin1String(m.masterTable), m.titleField());
        QCOMPARE(storedText("SELECT " + m.orderField() + where, {title}), QString("5"));
        QCOMPARE(storedText("SELECT " + QLatin1String(m.ownerField) + where, {title}), QString("OWNER1"));
        QCOMPARE(storedText("SELECT CREATE_NAME" + where, {title}), QString("张三"));
        QVERIFY(storedText("SELECT " + m.idField() + where, {title}).startsWith("A"));
        QCOMPARE(list->Query->recordCount(), 2);
        screenshot(list.get(), QString::fromUtf8(m.listForm));

        // Exported back: the same bytes, and the place is told.
        list->Query->last();
        // The export works on the current row, and the new one, with order 5, is the last.
        const QString out = m_files.filePath("exported");
        // The choices are numbered differently by kind: for pictures 2 exports, while for
        // documents 1 exports and 2 opens.
        chooseNext(m.pictures ? 2 : 1);
        pickFileNext(out);
        click(list.get(), "button_view");
        QFile back(out);
        QVERIFY(back.open(QIODevice::ReadOnly));
        QCOMPARE(back.readAll(), content);
        QCOMPARE(prompts().texts(),
                 QStringList{(m.pictures ? QString("图片存放在：") : QString("电子文档存放在：")) + QDir::toNativeSeparators(out)});
    }

    // A stored title that climbs out of its folder is opened under its plain name,
    // in the private temporary folder, not executable, and only after the question.
    void documentOpenedUnderPlainName_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("opened") << true;
        QTest::newRow("not opened") << false;
    }
    void documentOpenedUnderPlainName()
    {
        QFETCH(bool, yes);
        WindowDb db(Backend::SQLite);
        const QByteArray script("#!/bin/sh\necho hi\n");
        store(kRoomFiles, "R1", "A000000000001", "../../x.sh", 1, script);
        const QString folder = G().TempDir.isEmpty() ? GetTempDir() : G().TempDir;
        // A copy left by an earlier run would make the check that No writes nothing fail.
        QFile::remove(QDir(folder).filePath("x.sh"));
        auto list = openList(kRoomFiles, "R1");
        // Two dialogs follow one click: first the choice, then the question about the program
        // type.
        chooseNext(2); // 浏览电子文档
        answerNext(yes);
        click(list.get(), "button_view");
        QCOMPARE(prompts().texts().size(), 1);
        QVERIFY(prompts().entries().first().icon == PromptService::Icon::Question);
        // The question names the file as it will be written, not the stored title with its
        // folders.
        QVERIFY(prompts().texts().first().contains("\"x.sh\""));
        if (!yes) {
            // No has to stop the work before the copy is written, not just before it is opened.
            QVERIFY(m_desktop.opened.isEmpty());
            QVERIFY(!QFile::exists(QDir(folder).filePath("x.sh")));
            return;
        }
        QCOMPARE(m_desktop.opened.size(), 1);
        const QFileInfo copy(m_desktop.opened.first().toLocalFile());
        QCOMPARE(copy.fileName(), QString("x.sh"));
        QCOMPARE(copy.absolutePath(), QFileInfo(folder).absoluteFilePath());
        const QFileDevice::Permissions anyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                                QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        // Masked because Qt also reports separate bits for the current user, which would spoil an
        // exact comparison. What remains must be full access for the owner and none for anyone
        // else.
        QCOMPARE(QFileInfo(folder).permissions() & anyone,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // No one may execute the copy, and only its owner may read it.
        QVERIFY(!(copy.permissions() & (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther)));
        QVERIFY(!(copy.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup)));
        QFile f(copy.absoluteFilePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), script);
    }

    // A link left in the folder under the document's name is replaced by the copy; what it
    // pointed to stays as it was. A name ending in a dot asks as its type does.
    void documentCopyReplacesLink()
    {
        WindowDb db(Backend::SQLite);
        store(kRoomFiles, "R1", "A000000000001", "合同.pdf", 1, "%PDF-1.4 new");
        store(kRoomFiles, "R1", "A000000000002", "evil.sh.", 2, "#!/bin/sh\n");
        const QString folder = G().TempDir.isEmpty() ? GetTempDir() : G().TempDir;
        const QString outside = m_files.filePath("outside.txt");
        {
            QFile f(outside);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("keep me");
        }
        const QString copy = QDir(folder).filePath("合同.pdf");
        // QFile::link() fails when the name is already taken, so an older copy has to go first.
        QFile::remove(copy);
        QVERIFY(QFile::link(outside, copy));
        auto list = openList(kRoomFiles, "R1");
        list->Query->first();
        chooseNext(2);
        click(list.get(), "button_view");
        QCOMPARE(prompts().texts(), QStringList());
        QVERIFY(!QFileInfo(copy).isSymLink());
        // Both files are read, because writing through the link would also give the right content
        // under the copy's name, but would overwrite "keep me".
        QFile c(copy), o(outside);
        QVERIFY(c.open(QIODevice::ReadOnly) && o.open(QIODevice::ReadOnly));
        QCOMPARE(c.readAll(), QByteArray("%PDF-1.4 new"));
        QCOMPARE(o.readAll(), QByteArray("keep me"));

        list->Query->last();
        chooseNext(2);
        answerNext(false);
        click(list.get(), "button_view");
        QCOMPARE(prompts().texts().size(), 1);
        QVERIFY(prompts().texts().first().contains("\"evil.sh.\""));
        // Still the one opening from the first document: the second was answered with No.
        QCOMPARE(m_desktop.opened.size(), 1);
    }

    // An ordinary document is opened without a question.
    void documentOpened()
    {
        WindowDb db(Backend::SQLite);
        store(kRegionFiles, "001", "A000000000001", "规划.pdf", 1, "%PDF-1.4");
        auto list = openList(kRegionFiles, "001");
        chooseNext(2);
        click(list.get(), "button_view");
        // No answer was queued for a question; had one been asked, its text would be listed here.
        QCOMPARE(prompts().texts(), QStringList());
        QCOMPARE(m_desktop.opened.size(), 1);
        QCOMPARE(QFileInfo(m_desktop.opened.first().toLocalFile()).fileName(), QString("规划.pdf"));
    }

    // The viewer: a good picture is shown at its size; a truncated one, or one whose
    // header claims absurd dimensions, ends in the kind's message and no window.
    void pictureViewer_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        const QByteArray good = jpeg();
        QTest::newRow("good") << good << QString();
        // The start of the file is intact and only the later data is lost, so recognising the
        // format is not enough to accept the picture.
        QTest::newRow("truncated") << good.left(good.size() / 2) << "图片取出过程发生错误";
        // 60000 x 60000 is 3.6 billion pixels, over 14 GB at four bytes each, claimed by a file no
        // larger than the good one.
        QTest::newRow("absurd dimensions") << withJpegSize(good, 60000, 60000) << "图片取出过程发生错误";
        QTest::newRow("not a picture at all") << QByteArray("garbage bytes") << "图片取出过程发生错误";
    }
    void pictureViewer()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        WindowDb db(Backend::SQLite);
        store(kRoomPictures, "R1", "A000000000001", "plan.JPG", 1, content);
        auto list = openList(kRoomPictures, "R1");
        bool shown = false;
        chooseNext(1); // 浏览图片
        onNextDialog([&](QDialog *d) {
            auto *viewer = qobject_cast<TShowPictureForm *>(d);
            QVERIFY(viewer);
            shown = true;
            QCOMPARE(viewer->windowTitle(), QString("房产图片显示窗口"));
            QCOMPARE(viewer->picture().size(), samplePicture().size());
            QVERIFY(viewer->Image1->isVisible());
            screenshot(viewer, "ShowPictureForm");
        });
        clickRow(list.get(), "DBGrid", 0);
        click(list.get(), "button_view");
        // `shown` is set only inside the viewer's handler, so for bad content it proves that no
        // window came up, not merely that a message did.
        QCOMPARE(shown, message.isEmpty());
        QCOMPARE(prompts().texts(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    // The kinds' refusals, each with its one message.
    void refusals_data()
    {
        QTest::addColumn<int>("member");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("messages");
        // Two messages from two steps: the first when the file is picked, the second when F8 finds
        // that the refused file left nothing to save.
        const QStringList wrongPicture{"图片格式必须是: BMP 、JPG 或 JPEG 格式", "必须选择要保存的图片文件"};
        QTest::newRow("a picture of another type") << 1 << "plan.gif" << QByteArray("GIF89a") << wrongPicture;
        // The extension alone does not pass; the content has to be a picture as well.
        QTest::newRow("a .jpg that is no picture") << 1 << "plan.jpg" << QByteArray("GIF89a") << wrongPicture;
        QTest::newRow("a .JPEG of text") << 2 << "plan.JPEG" << QByteArray("户型图\r\n") << wrongPicture;
        // A valid picture is still refused when its content does not match its extension.
        QTest::newRow("a .bmp holding a JPEG") << 0 << "plan.bmp" << jpeg() << wrongPicture;
        // Two bytes are only the marker that opens a JPEG, too little to count as one.
        QTest::newRow("a .jpg cut to its start") << 1 << "plan.jpg" << jpeg().left(2) << wrongPicture;
        QTest::newRow("a document of any type") << 4 << "plan.gif" << QByteArray("GIF89a") << QStringList();
        // An empty name means the chooser is never opened. The content is still written, to a file
        // called "none" that nobody picks.
        QTest::newRow("saved without a picture") << 1 << "" << QByteArray("GIF89a") << QStringList{"必须选择要保存的图片文件"};
        QTest::newRow("saved without a document") << 4 << "" << QByteArray("GIF89a") << QStringList{"必须选择要保存的电子文档"};
    }
    void refusals()
    {
        QFETCH(int, member);
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QStringList, messages);
        const TAttachmentMember &m = *memberOf(member);
        WindowDb db(Backend::SQLite);
        const QString path = m_files.filePath(file.isEmpty() ? "none" : file);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        auto list = openList(m, "R1");
        onNextDialog([&](QDialog *d) {
            auto *editor = static_cast<TEditAttachmentForm *>(d);
            if (!file.isEmpty()) {
                pickFileNext(path);
                QTest::mouseClick(editor->EditTitle->button(), Qt::LeftButton);
            }
            press(editor, Qt::Key_F8);
            // A refused save leaves the query editing, so F9 gives the row up; otherwise the
            // half-made record would still be open when the editor closes.
            if (list->Query->isEditing())
                press(editor, Qt::Key_F9);
        });
        press(list.get(), Qt::Key_F5);
        QCOMPARE(prompts().texts(), messages);
        // Only the row expecting no message stores anything, hence one record there and none in
        // the others.
        QCOMPARE(countRows(kDb, QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(m.masterTable)), messages.isEmpty() ? 1 : 0);
    }

    // A new file for a row that has one asks first; No keeps the old content.
    void replaceAsks_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("replaced") << true;
        QTest::newRow("kept") << false;
    }
    void replaceAsks()
    {
        QFETCH(bool, yes);
        WindowDb db(Backend::SQLite);
        store(kRoomFiles, "R1", "A000000000001", "old.doc", 1, "old content");
        const QString path = m_files.filePath("new.doc");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("new content");
        f.close();
        auto list = openList(kRoomFiles, "R1");
        onNextDialog([&](QDialog *d) {
            auto *editor = static_cast<TEditAttachmentForm *>(d);
            // The question comes before the file chooser, and No skips the chooser. Its answer is
            // therefore queued only for yes, or it would be left waiting for some later dialog.
            answerNext(yes);
            if (yes)
                pickFileNext(path);
            QTest::mouseClick(editor->EditTitle->button(), Qt::LeftButton);
            press(editor, Qt::Key_F8);
        });
        press(list.get(), Qt::Key_F6);
        QCOMPARE(prompts().texts(), QStringList{"以前保存的电子文档\"old.doc\"将被新选的电子文档替换，是否继续 ?"});
        // F8 is pressed after No as well, so this also shows that saving an edit without a new
        // file leaves the content alone.
        QCOMPARE(ReadAttachmentContent(kRoomFiles, "A000000000001"), yes ? QByteArray("new content") : QByteArray("old content"));
        QCOMPARE(storedText("SELECT FILE_TITLE_NAME FROM KQ_ROOM_MASTER_FILE_TABLE"), yes ? QString("new.doc") : QString("old.doc"));
        // Replacing changes the existing content row; a second one under the same id would be
        // counted here.
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_ROOM_DETAIL_FILE_TABLE"), 1);
    }

    // Empty or one-byte content is nothing stored; an empty list has nothing to edit.
    void nothingStored_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("one byte") << QByteArray("x");
    }
    void nothingStored()
    {
        QFETCH(QByteArray, content);
        WindowDb db(Backend::SQLite);
        store(kRegionPictures, "001", "A000000000001", "plan.jpg", 1, content);
        auto list = openList(kRegionPictures, "001");
        chooseNext(2); // 导出图片
        click(list.get(), "button_view");
        QCOMPARE(prompts().texts(), QStringList{"没有保存的图片"});

        // The prompts add up within a test, so they are cleared for the next comparison to see
        // only the second message.
        prompts().clear();
        auto empty = openList(kModelPictures, "M1");
        // No editor handler is queued: with no row to edit, F6 has to stop at the message.
        press(empty.get(), Qt::Key_F6);
        QCOMPARE(prompts().texts(), QStringList{"没有户型图片资料"});
    }

    // A list row goes with its content row; when the content cannot be deleted the
    // kind's message is shown and both rows stay.
    void deleteWithContent_data() { addBackendRows("fails", {{"deleted", false}, {"content delete fails", true}}); }
    void deleteWithContent()
    {
        QFETCH(bool, fails);
        WindowDb db(currentBackend());
        store(kRoomPictures, "R1", "A000000000001", "plan.jpg", 1, jpeg());
        store(kRoomPictures, "R1", "A000000000002", "view.jpg", 2, jpeg());
        auto list = openList(kRoomPictures, "R1");
        // The content table is out of reach while the row is deleted.
        if (fails)
            runSql(kDb, "ALTER TABLE KQ_ROOM_DETAIL_PICTURE_TABLE RENAME TO KQ_ROOM_DETAIL_PICTURE_MOVED");
        clickRow(list.get(), "DBGrid", 0);
        answerNext(true);
        press(list.get(), Qt::Key_F7);
        if (fails)
            runSql(kDb, "ALTER TABLE KQ_ROOM_DETAIL_PICTURE_MOVED RENAME TO KQ_ROOM_DETAIL_PICTURE_TABLE");
        // The confirmation is asked in both cases. On success it stays the last prompt; on failure
        // the kind's message follows it.
        QCOMPARE(prompts().texts().last(), fails ? QString("该图片资料删除过程发生错误") : QString("请确认是否删除 ?"));
        // The content table already has its own name back, so both counts can run. 2 and 2 after a
        // failure mean that the list row's deletion was undone along with the content's.
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_ROOM_MASTER_PICTURE_TABLE"), fails ? 2 : 1);
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_ROOM_DETAIL_PICTURE_TABLE"), fails ? 2 : 1);
        // The open list has to agree with the database, with the row still showing after a failed
        // delete.
        QCOMPARE(list->Query->recordCount(), fails ? 2 : 1);
        // A count of one would also fit if the wrong content had gone; the id left must be that of
        // the row not clicked.
        if (!fails)
            QCOMPARE(storedText("SELECT PICTURE_RECORD_ID FROM KQ_ROOM_DETAIL_PICTURE_TABLE"), QString("A000000000002"));
    }
};

// DesktopRecorder and the test class carry Q_OBJECT inside a .cpp, so moc's code for them is
// included at the end, after both are defined.
VELMORA_TEST_MAIN(TestAttachments)
#include "tst_attachments.moc"
