// A small data window: a plain query over a room table, browsed and edited through
// bound controls and the kit's data source, driven as a user would.
#include "TestSupport.h"
#include "DBControls.h"
#include "KQDataSourceUnit.h"
#include "SqlQuery.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

using namespace velmora;
using namespace velmora::test;

// Runs a room editing window against a scratch database and checks both what the controls show and
// what reaches the table. Button clicks go through `act`, which runs the dataset call under
// `guardControl` and then refreshes the position label. Edits gather in the cached query until
// `applyUpdates` sends them with the statements of `UpdateSQL1`, and the test reads them back with
// separate SQL. The window must be fully built before `openData` opens the query. A second test
// binds picture and memo controls to an in-memory dataset with no database.
class DataTestWindow : public QWidget {
    Q_OBJECT
public:
    SqlQuery *Query;
    UpdateSql *UpdateSQL1;
    TKQDataSource *DS;
    DBEdit *KQDBEdit_ROOM_ID;
    DBEdit *KQDBEdit_BUILD_AREA;
    DBEdit *KQDBEdit_ROOM_MONEY;
    DBEdit *KQDBEdit_SELL_DATE;
    DBComboBox *KQDBComboBox_STATUS;
    DBCheckBox *DBCheckBox_SOLD;
    DBMemo *DBMemo_NOTE;
    QLabel *Label_Position;
    QWidget *Panel2;
    QPushButton *Button_First, *Button_Prior, *Button_Next, *Button_Last;
    QPushButton *Button_Add, *Button_Edit, *Button_Delete, *Button_Save, *Button_Cancel;

    explicit DataTestWindow(const QString &db, QWidget *parent = nullptr) : QWidget(parent)
    {
        setObjectName("DataTestWindow");
        setWindowTitle("房产资料浏览编辑");
        Query = new SqlQuery(this);
        Query->setObjectName("Query");
        Query->setDatabaseName(db);
        Query->setSql({"SELECT * FROM T_ROOM", "ORDER BY ROOM_RECORD_ID"});
        // With cached updates a post or delete stays in the query's cache, which is why Save and
        // Delete both call applyUpdates as well.
        Query->setCachedUpdates(true);
        UpdateSQL1 = new UpdateSql(this);
        // The row is found by its OLD_ key, and ROOM_RECORD_ID is absent from the SET list, so an
        // edit never changes the key. A column added to the window has to be added here and to the
        // insert statement, or its edits won't be stored.
        UpdateSQL1->setModifySql({"UPDATE T_ROOM SET ROOM_ID = :ROOM_ID, BUILD_AREA = :BUILD_AREA,",
                                  "ROOM_MONEY = :ROOM_MONEY, SELL_DATE = :SELL_DATE, STATUS = :STATUS,",
                                  "SOLD = :SOLD, NOTE = :NOTE WHERE ROOM_RECORD_ID = :OLD_ROOM_RECORD_ID"});
        UpdateSQL1->setInsertSql({"INSERT INTO T_ROOM (ROOM_RECORD_ID, ROOM_ID, BUILD_AREA, ROOM_MONEY, SELL_DATE, STATUS, SOLD, NOTE)",
                                  "VALUES (:ROOM_RECORD_ID, :ROOM_ID, :BUILD_AREA, :ROOM_MONEY, :SELL_DATE, :STATUS, :SOLD, :NOTE)"});
        UpdateSQL1->setDeleteSql({"DELETE FROM T_ROOM WHERE ROOM_RECORD_ID = :OLD_ROOM_RECORD_ID"});
        Query->setUpdateObject(UpdateSQL1);
        // Fills the key and status that the user isn't asked for. The number is padded to at least
        // three digits: a count of 3 gives R003, a count of 1000 gives R1000.
        Query->setHandler(DatasetEvent::NewRecord, [](Dataset *d) {
            d->fieldByName("ROOM_RECORD_ID")->setText(QStringLiteral("R%1").arg(d->recordCount(), 3, 10, QLatin1Char('0')));
            d->fieldByName("STATUS")->setText("未售");
        });
        // The lambda uses Label_Position, which is created further down, so the query has to stay
        // closed until the constructor is done.
        Query->setHandler(DatasetEvent::AfterScroll, [this](Dataset *) { showPosition(); });

        DS = new TKQDataSource(this);
        DS->setObjectName("DS");
        DS->setDataset(Query);

        auto *fields = new QFormLayout;
        // Takes the member pointer by reference, so the call both creates the control and sets the
        // member. Fields are bound by name while the query is still closed.
        auto edit = [&](DBEdit *&e, const char *name, const char *field, const QString &label) {
            e = new DBEdit(this);
            e->setObjectName(name);
            e->setDataSource(DS);
            e->setDataField(field);
            fields->addRow(label, e);
        };
        edit(KQDBEdit_ROOM_ID, "KQDBEdit_ROOM_ID", "ROOM_ID", "房号");
        edit(KQDBEdit_BUILD_AREA, "KQDBEdit_BUILD_AREA", "BUILD_AREA", "建筑面积");
        edit(KQDBEdit_ROOM_MONEY, "KQDBEdit_ROOM_MONEY", "ROOM_MONEY", "房款");
        edit(KQDBEdit_SELL_DATE, "KQDBEdit_SELL_DATE", "SELL_DATE", "销售日期");
        KQDBComboBox_STATUS = new DBComboBox(this);
        KQDBComboBox_STATUS->setObjectName("KQDBComboBox_STATUS");
        KQDBComboBox_STATUS->addItems({"未售", "预订", "已售"});
        KQDBComboBox_STATUS->setDataSource(DS);
        KQDBComboBox_STATUS->setDataField("STATUS");
        fields->addRow("状态", KQDBComboBox_STATUS);
        // SOLD is a text column: the test expects 是 to show as checked, 否 as unchecked, and a
        // click to write 是.
        DBCheckBox_SOLD = new DBCheckBox(this);
        DBCheckBox_SOLD->setObjectName("DBCheckBox_SOLD");
        DBCheckBox_SOLD->setText("已签合同");
        DBCheckBox_SOLD->setDataSource(DS);
        DBCheckBox_SOLD->setDataField("SOLD");
        fields->addRow("", DBCheckBox_SOLD);
        DBMemo_NOTE = new DBMemo(this);
        DBMemo_NOTE->setObjectName("DBMemo_NOTE");
        DBMemo_NOTE->setDataSource(DS);
        DBMemo_NOTE->setDataField("NOTE");
        DBMemo_NOTE->setFixedHeight(60);
        fields->addRow("备注", DBMemo_NOTE);

        Panel2 = new QWidget(this);
        Panel2->setObjectName("Panel2");
        // A plain QWidget takes no focus by tab or click; this policy allows both, so the panel
        // can take focus away from an editor. Save also moves the focus here by code.
        Panel2->setFocusPolicy(Qt::StrongFocus);
        auto *buttons = new QHBoxLayout(Panel2);
        auto button = [&](QPushButton *&b, const char *name, const QString &text) {
            b = new QPushButton(text, Panel2);
            b->setObjectName(name);
            buttons->addWidget(b);
        };
        button(Button_First, "Button_First", "首条");
        button(Button_Prior, "Button_Prior", "前条");
        button(Button_Next, "Button_Next", "下条");
        button(Button_Last, "Button_Last", "末条");
        button(Button_Add, "Button_Add", "增加");
        button(Button_Edit, "Button_Edit", "修改");
        button(Button_Delete, "Button_Delete", "删除");
        button(Button_Save, "Button_Save", "保存");
        button(Button_Cancel, "Button_Cancel", "取消");
        // The window itself never enables or disables a button; that is left to the data source,
        // through these pointers. The dataset work of each click is connected separately below.
        DS->Button_First = Button_First;
        DS->Button_Prior = Button_Prior;
        DS->Button_Next = Button_Next;
        DS->Button_Last = Button_Last;
        DS->Button_Add = Button_Add;
        DS->Button_Edit = Button_Edit;
        DS->Button_Delete = Button_Delete;
        DS->Button_Save = Button_Save;
        DS->Button_Cancel = Button_Cancel;
        DS->ActiveColor = true;
        DS->BrowseColor = QColor(0xF1, 0xFA, 0xFE);

        Label_Position = new QLabel(this);
        Label_Position->setObjectName("Label_Position");
        auto *top = new QVBoxLayout(this);
        top->addLayout(fields);
        top->addWidget(Label_Position);
        top->addWidget(Panel2);

        connect(Button_First, &QPushButton::clicked, this, [this] { act([this] { Query->first(); }); });
        connect(Button_Last, &QPushButton::clicked, this, [this] { act([this] { Query->last(); }); });
        // bof is read after the move: with the cursor already on the first row, prior has nowhere
        // to go and the prompt appears. Next does the same with eof at the other end.
        connect(Button_Prior, &QPushButton::clicked, this, [this] {
            act([this] {
                Query->prior();
                if (Query->bof())
                    PromptService::instance().message(this, "提示信息", "已到第一个纪录", PromptService::Icon::Warning);
            });
        });
        connect(Button_Next, &QPushButton::clicked, this, [this] {
            act([this] {
                Query->next();
                if (Query->eof())
                    PromptService::instance().message(this, "提示信息", "已到最后一个纪录", PromptService::Icon::Warning);
            });
        });
        // The append comes before the focus change, so the editor is entered with the new row
        // already open. If append throws, the focus stays where it was.
        connect(Button_Add, &QPushButton::clicked, this, [this] { act([this] { Query->append(); KQDBEdit_ROOM_ID->setFocus(); }); });
        connect(Button_Edit, &QPushButton::clicked, this, [this] { act([this] { Query->edit(); KQDBEdit_ROOM_ID->setFocus(); }); });
        connect(Button_Delete, &QPushButton::clicked, this, [this] {
            act([this] {
                Query->deleteRecord();
                Query->applyUpdates();
            });
        });
        connect(Button_Save, &QPushButton::clicked, this, [this] {
            Panel2->setFocus(); // the editor in focus hands its text to the row
            // Post must come first, since applyUpdates sends only what the cache holds. If post
            // throws, the apply is skipped and nothing is sent.
            act([this] {
                Query->post();
                Query->applyUpdates();
            });
        });
        // Covers both kinds of unsaved work: posted rows not yet applied, and the record still
        // open in edit or insert.
        connect(Button_Cancel, &QPushButton::clicked, this, [this] { act([this] { Query->cancelUpdates(); Query->cancel(); }); });
    }

    void openData()
    {
        Query->open();
        DS->HookStateChange();
        showPosition();
    }

private:
    // Common path for the button clicks. The label is refreshed after the guarded call too,
    // because a click can change the row count or state without relying on a scroll event.
    void act(const std::function<void()> &fn)
    {
        guardControl(this, fn);
        showPosition();
    }
    void showPosition()
    {
        // Record numbers start at 1, so the second of two rows reads 第 2 条 / 共 2 条.
        Label_Position->setText(QStringLiteral("第 %1 条 / 共 %2 条").arg(Query->recNo()).arg(Query->recordCount()));
    }
};

class TestDataWindow : public QObject {
    Q_OBJECT

    static void createTable(const QString &db)
    {
        // The words for date-time and long text columns come from the dialect, so one statement
        // serves each backend under test.
        const Dialect &d = DbRegistry::dialect(db);
        runSql(db, "CREATE TABLE T_ROOM (ROOM_RECORD_ID VARCHAR(16) NOT NULL PRIMARY KEY, ROOM_ID VARCHAR(10), "
                   "BUILD_AREA NUMERIC(24,4), ROOM_MONEY NUMERIC(20,2), SELL_DATE " + d.typeWord("DATETIME") +
                   ", STATUS VARCHAR(10), SOLD VARCHAR(2), NOTE " + d.typeWord("TEXT") + ")");
        runSql(db, "INSERT INTO T_ROOM VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
               {"R001", "101", "88.5", "650000.00", QDateTime(QDate(2026, 3, 1), QTime(0, 0)), "已售", "是", "南北通透"});
        // SELL_DATE is null here on purpose for the later steps: the bad date is typed into an
        // empty editor, and cancel must bring the empty text back.
        runSql(db, "INSERT INTO T_ROOM VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
               {"R002", "102", "92.25", "700000.00", QVariant(), "未售", "否", QVariant()});
    }
    // Gives the first column of the first row. No row and a NULL both come back as an empty
    // string, so use it to check for text that isn't empty.
    static QString value(const QString &db, const QString &sql)
    {
        QSqlQuery q = runSql(db, sql);
        return q.next() ? q.value(0).toString() : QString();
    }

private slots:
    // QtTest calls this first, then runs browseAndEdit once for each row added.
    void browseAndEdit_data() { addBackendRows(); }
    void browseAndEdit()
    {
        // Declared before the window so that it is destroyed after it; the query must not outlive
        // its database.
        ScratchDb db(currentBackend());
        createTable(db.name());
        // The prompt record is shared between runs, so it is emptied to keep last() from finding
        // an earlier run's message.
        prompts().clear();
        DataTestWindow w(db.name());
        w.resize(560, 420);
        w.show();
        w.openData();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        QCOMPARE(w.KQDBEdit_ROOM_ID->text(), QString("101"));
        // The stored value is midnight on that day, and the editor shows the date alone.
        QCOMPARE(w.KQDBEdit_SELL_DATE->text(), QString("2026-03-01"));
        // Stored as 650000.00; trailing zeros are dropped when the field has no display format.
        QCOMPARE(w.KQDBEdit_ROOM_MONEY->text(), QString("650000"));
        QVERIFY(w.DBCheckBox_SOLD->isChecked());
        QCOMPARE(w.KQDBComboBox_STATUS->currentText(), QString("已售"));
        QVERIFY(w.KQDBEdit_ROOM_ID->isReadOnly());
        QVERIFY(!w.Button_Save->isEnabled());

        // Typing while browsing changes nothing: the data source has no automatic edit.
        w.KQDBEdit_ROOM_ID->setFocus();
        QTest::keyClicks(w.KQDBEdit_ROOM_ID, "9");
        QCOMPARE(w.Query->state(), DatasetState::Browse);
        QCOMPARE(w.KQDBEdit_ROOM_ID->text(), QString("101"));

        QTest::mouseClick(w.Button_Prior, Qt::LeftButton);
        QCOMPARE(prompts().last(), QString("已到第一个纪录"));
        QTest::mouseClick(w.Button_Next, Qt::LeftButton);
        QCOMPARE(w.KQDBEdit_ROOM_ID->text(), QString("102"));
        QVERIFY(!w.DBCheckBox_SOLD->isChecked());
        QCOMPARE(w.Label_Position->text(), QString("第 2 条 / 共 2 条"));

        // Edit, type, save: the row reaches the table.
        QTest::mouseClick(w.Button_Edit, Qt::LeftButton);
        QCOMPARE(w.Query->state(), DatasetState::Edit);
        QVERIFY(!w.KQDBEdit_ROOM_ID->isReadOnly());
        QVERIFY(w.Button_Save->isEnabled() && !w.Button_Add->isEnabled());
        // Selecting first makes the typed text replace 102 instead of being added to it.
        w.KQDBEdit_ROOM_ID->selectAll();
        QTest::keyClicks(w.KQDBEdit_ROOM_ID, "102A");
        w.KQDBEdit_ROOM_MONEY->setFocus();
        w.KQDBEdit_ROOM_MONEY->selectAll();
        QTest::keyClicks(w.KQDBEdit_ROOM_MONEY, "710000.5");
        // Clicks near the left edge, on the box itself. The middle of a wide check box can lie
        // beyond its label, where a click does not toggle it.
        QTest::mouseClick(w.DBCheckBox_SOLD, Qt::LeftButton, {}, QPoint(6, w.DBCheckBox_SOLD->height() / 2));
        QCOMPARE(w.Query->fieldByName("SOLD")->asString(), QString("是"));
        QTest::mouseClick(w.Button_Save, Qt::LeftButton);
        QCOMPARE(w.Query->state(), DatasetState::Browse);
        QCOMPARE(value(db.name(), "SELECT ROOM_ID FROM T_ROOM WHERE ROOM_RECORD_ID = 'R002'"), QString("102A"));
        {
            // The block ends this query before the window writes again, so no open result set is
            // left on the table. The amount is compared as a Decimal because drivers may return
            // NUMERIC in different forms.
            QSqlQuery q = runSql(db.name(), "SELECT ROOM_MONEY, SOLD FROM T_ROOM WHERE ROOM_RECORD_ID = 'R002'");
            QVERIFY(q.next());
            QCOMPARE(Decimal::fromVariant(q.value(0)), *Decimal::parse("710000.5"));
            QCOMPARE(q.value(1).toString(), QString("是"));
        }

        // A bad date is refused where it is typed, and the record stays open.
        QTest::mouseClick(w.Button_Edit, Qt::LeftButton);
        w.KQDBEdit_SELL_DATE->setFocus();
        // The form is right but the day isn't: February 2026 ends on the 28th.
        QTest::keyClicks(w.KQDBEdit_SELL_DATE, "2026-02-30");
        QTest::mouseClick(w.Button_Save, Qt::LeftButton);
        QVERIFY(prompts().last().contains("is not an existing date"));
        QCOMPARE(w.Query->state(), DatasetState::Edit);
        QTest::mouseClick(w.Button_Cancel, Qt::LeftButton);
        QCOMPARE(w.Query->state(), DatasetState::Browse);
        QCOMPARE(w.KQDBEdit_SELL_DATE->text(), QString());

        // Add a row.
        QTest::mouseClick(w.Button_Add, Qt::LeftButton);
        QCOMPARE(w.Query->state(), DatasetState::Insert);
        QCOMPARE(w.KQDBComboBox_STATUS->currentText(), QString("未售"));
        QTest::keyClicks(w.KQDBEdit_ROOM_ID, "201");
        w.DBMemo_NOTE->setFocus();
        w.DBMemo_NOTE->insertPlainText("新房"); // as an input method commits it
        QTest::mouseClick(w.Button_Save, Qt::LeftButton);
        QCOMPARE(value(db.name(), "SELECT NOTE FROM T_ROOM WHERE ROOM_ID = '201'"), QString("新房"));
        // The cursor stays on the new row after saving, and the count includes it.
        QCOMPARE(w.Label_Position->text(), QString("第 3 条 / 共 3 条"));

        // Picture of the window (in the browse colours) for a look.
        QTest::mouseClick(w.Button_First, Qt::LeftButton);
        // Pictures are taken only when the variable names a directory. The backend name in each
        // file name keeps one run from overwriting another's, and the edit opened for the second
        // picture is cancelled.
        const QString dir = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            QVERIFY(w.grab().save(dir + "/datawindow-browse-" + backendName(currentBackend()) + ".png"));
            QTest::mouseClick(w.Button_Edit, Qt::LeftButton);
            QVERIFY(w.grab().save(dir + "/datawindow-edit-" + backendName(currentBackend()) + ".png"));
            QTest::mouseClick(w.Button_Cancel, Qt::LeftButton);
        }
    }

    // A picture field shown stretched, replaced while editing; a memo written back on post.
    void pictureAndMemo()
    {
        // Dataset, data source and form are declared in this order so that they are destroyed in
        // reverse: controls first, then the source they point to, then the data.
        Dataset ds;
        ds.defineField("PICTURE", FieldType::Blob);
        ds.defineField("NOTE", FieldType::Memo);
        ds.open();
        // Leaves one empty row in browse state, which the refused load below depends on.
        ds.append();
        ds.post();
        DataSource src;
        src.setDataset(&ds);
        QWidget form;
        auto *image = new DBImage(&form);
        image->setDataSource(&src);
        image->setDataField("PICTURE");
        image->resize(40, 30);
        auto *memo = new DBMemo(&form);
        memo->setDataSource(&src);
        memo->setDataField("NOTE");
        QVERIFY(image->pixmap().isNull());

        // A square picture in a 40 by 30 control tells stretching from scaling in proportion,
        // which would give 30 by 30. Solid red keeps the centre pixel (20, 15) exact after
        // scaling, and PNG loses no colour.
        QImage red(8, 8, QImage::Format_RGB32);
        red.fill(Qt::red);
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        red.save(&buf, "PNG");
        // With automatic edit off and the row only browsed, loading must throw. The setting stays
        // off, so the same call succeeds below only because of the explicit edit().
        QVERIFY_THROWS_EXCEPTION(DatasetError, (src.setAutoEdit(false), image->loadPicture(png)));
        ds.edit();
        image->loadPicture(png);
        // The focus never moves here, so the post itself has to collect the memo's text.
        memo->setPlainText("第一行\n第二行");
        ds.post();
        // The field must hold the very bytes loaded, not a picture encoded again from the
        // stretched pixmap.
        QCOMPARE(ds["PICTURE"]->asBytes(), png);
        QCOMPARE(ds["NOTE"]->asString(), QString("第一行\n第二行"));
        QCOMPARE(image->pixmap().size(), QSize(40, 30));
        QCOMPARE(image->pixmap().toImage().pixelColor(20, 15), QColor(Qt::red));
    }
};

VELMORA_TEST_MAIN(TestDataWindow)
#include "tst_datawindow.moc"
