// The room-status editor and chooser: the statuses kept with their category,
// order and colour, the seeded statuses drawn in their colours, the colour texts
// read by the codec, and the editor opened from the main menu.
#include "DataWindowFixture.h"
#include "ColorCodec.h"
#include "DBControls.h"
#include "EditRoomStatusFormUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "MainFormUnit.h"
#include "SelectRoomStatusFormUnit.h"

#include <QColorDialog>
#include <QFrame>
#include <QPushButton>
#include <QToolButton>

using namespace velmora;
using namespace velmora::test;

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);

QString cell(const QString &sql, const QVariantList &params = {}) { return GetSQLValueStr(kDb, sql, params).trimmed(); }

// The editor with the rights of its program (group 3 "基本数据录入编辑").
int programId()
{
    return countRows(kDb, "SELECT PROGRAM_ID FROM SYS_PROGRAM_TABLE WHERE COMPOSE_ID = 3 AND PROGRAM_NAME = ?",
                     {QStringLiteral("房产状态颜色录入编辑")});
}

void logInWithRights(bool add)
{
    addUser(kDb, "U01", "张三", "x", false);
    grant(kDb, "U01", 3, programId(), Grant{.add = add, .browse = true});
    logIn(kDb, "U01");
}

// The colour a grid row is drawn with, read from its picture.
QColor rowColour(TKQNDBGrid *grid, int row)
{
    const QRect r = grid->visualRect(grid->model()->index(row, grid->columnOfField("NOTE")));
    return grid->viewport()->grab().toImage().pixelColor(r.right() - 3, r.center().y());
}

QColor boxColour(TEditRoomStatusForm &f) { return f.ColorBox->palette().color(QPalette::Window); }

} // namespace

class TestRoomStatus : public QObject {
    Q_OBJECT
private slots:
    void init() { startWindowTest(); }

    // Stored colour texts, the seeded ones among them, as the status windows read them.
    void colourTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("seeded 待售 and 预售") << "$00F0FFE1" << QColor(0xE1, 0xFF, 0xF0);
        QTest::newRow("seeded 已售: none") << "" << QColor();
        QTest::newRow("colour name") << "clRed" << QColor(Qt::red);
        QTest::newRow("decimal") << "65280" << QColor(Qt::green);
        QTest::newRow("blanks only") << "   " << QColor();
        QTest::newRow("malformed hex") << "$00ZZ0000" << QColor();
        QTest::newRow("cut off") << "$00F0FF" << QColor(0xFF, 0xF0, 0x00);
        QTest::newRow("words") << "浅绿色" << QColor();
    }
    void colourTexts()
    {
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        QCOMPARE(RoomStatusColor(text), colour);
        if (colour.isValid())
            QCOMPARE(RoomStatusColor(ColorToText(colour)), colour); // and back
    }

    // The three seeded statuses in both windows: ordered by category, drawn in their colours;
    // the chooser offers no editing and returns the chosen row.
    void seededStatusesDrawn_data() { addBackendRows(); }
    void seededStatusesDrawn()
    {
        WindowDb db(currentBackend());
        logInWithRights(true);
        QApplication::setFont(QFont("WenQuanYi Micro Hei", 9));
        const QColor light(0xE1, 0xFF, 0xF0);

        TEditRoomStatusForm editor;
        showWindow(&editor);
        QCOMPARE(editor.windowTitle(), QString("房屋状态录入编辑选择窗口"));
        QCOMPARE(editor.Query->recordCount(), 3);
        QStringList names;
        for (editor.Query->first(); !editor.Query->eof(); editor.Query->next())
            names << editor.Query->fieldByName("ROOM_STATUS")->asString().trimmed();
        QCOMPARE(names, (QStringList{"预售", "待售", "已售"})); // by category text, then name
        clickRow(&editor, "DBGrid1", 2);
        QCOMPARE(rowColour(editor.DBGrid1, 0), light);
        QCOMPARE(rowColour(editor.DBGrid1, 1), light);
        QCOMPARE(boxColour(editor), G().BrowseColor); // 已售 has no colour of its own
        clickRow(&editor, "DBGrid1", 0);
        QCOMPARE(boxColour(editor), light);
        QVERIFY(!editor.ColorButton->isEnabled());
        screenshot(&editor, "room_status_editor");

        TSelectRoomStatusForm chooser;
        showWindow(&chooser);
        QCOMPARE(chooser.windowTitle(), QString("房产状态选择窗口"));
        for (QPushButton *b : {chooser.Button_add, chooser.button_edit, chooser.button_delete})
            QVERIFY(!b->isVisible());
        clickRow(&chooser, "DBGrid1", 2);
        QCOMPARE(rowColour(chooser.DBGrid1, 0), light);
        screenshot(&chooser, "room_status_chooser");
        press(&chooser, Qt::Key_F5);
        QVERIFY(!chooser.Query->isEditing());
        QTest::mouseDClick(chooser.DBGrid1->viewport(), Qt::LeftButton, {},
                           chooser.DBGrid1->visualRect(chooser.DBGrid1->model()->index(2, 0)).center());
        QCOMPARE(chooser.result(), int(QDialog::Accepted));
        QCOMPARE(chooser.Query->fieldByName("ROOM_STATUS")->asString().trimmed(), QString("已售"));
        QCOMPARE(chooser.Query->fieldByName("ROOM_STATUS_ID")->asString().trimmed(), QString("SS2007000003"));
    }

    // A status added with its category and a colour chosen in the colour dialog; the order
    // follows the category; a stored colour that is no colour shows the browse colour.
    void addAndChange_data() { addBackendRows(); }
    void addAndChange()
    {
        WindowDb db(currentBackend());
        logInWithRights(true);
        TEditRoomStatusForm f;
        showWindow(&f);
        press(&f, Qt::Key_F5);
        QVERIFY(f.DBComboBox1->isVisible() && !f.DBEdit2->isVisible());
        typeInto(&f, "DBEdit1", "签约");
        choose(&f, "DBComboBox1", "初始状态"); // beside the one seeded initial status
        DialogRunner::push([](QDialog *d) {
            static_cast<QColorDialog *>(d)->setCurrentColor(QColor(0x10, 0x20, 0x30));
            d->accept();
            return int(QDialog::Accepted);
        });
        click(&f, "ColorButton");
        QCOMPARE(boxColour(f), QColor(0x10, 0x20, 0x30));
        press(&f, Qt::Key_F8);
        QCOMPARE(prompts().texts(), QStringList());
        const QString id = cell("SELECT ROOM_STATUS_ID FROM KQ_ROOM_STATUS_TABLE WHERE ROOM_STATUS = ?", {"签约"});
        QCOMPARE(id.size(), 13);
        QVERIFY(id.startsWith('S'));
        QCOMPARE(cell("SELECT STATUS_COLOR FROM KQ_ROOM_STATUS_TABLE WHERE ROOM_STATUS = ?", {"签约"}),
                 QString("$00302010"));
        QCOMPARE(cell("SELECT STATUS_ORDER FROM KQ_ROOM_STATUS_TABLE WHERE ROOM_STATUS = ?", {"签约"}), QString("1"));
        press(&f, Qt::Key_F6);
        choose(&f, "DBComboBox1", "中间状态");
        press(&f, Qt::Key_F8);
        QCOMPARE(cell("SELECT STATUS_ORDER FROM KQ_ROOM_STATUS_TABLE WHERE ROOM_STATUS = ?", {"签约"}), QString("2"));
        QCOMPARE(cell("SELECT CREATE_NAME FROM KQ_ROOM_STATUS_TABLE WHERE ROOM_STATUS = ?", {"签约"}), QString("张三"));

        // From "中间状态" to "完成状态": the order becomes 3.
        press(&f, Qt::Key_F6);
        choose(&f, "DBComboBox1", "完成状态");
        press(&f, Qt::Key_F8);
        QCOMPARE(cell("SELECT STATUS_ORDER FROM KQ_ROOM_STATUS_TABLE WHERE ROOM_STATUS = ?", {"签约"}), QString("3"));
        QCOMPARE(cell("SELECT EDIT_NAME FROM KQ_ROOM_STATUS_TABLE WHERE ROOM_STATUS = ?", {"签约"}), QString("张三"));

        // Renaming the only initial status is allowed.
        QVERIFY(f.Query->locate("ROOM_STATUS", QString("待售")));
        press(&f, Qt::Key_F6);
        typeInto(&f, "DBEdit1", "可售");
        press(&f, Qt::Key_F8);
        QCOMPARE(prompts().texts(), QStringList());
        QCOMPARE(cell("SELECT ROOM_STATUS FROM KQ_ROOM_STATUS_TABLE WHERE ROOM_STATUS_ID = 'SS2007000001'"), QString("可售"));

        // A malformed stored colour: the box shows the browse colour, the row no colour.
        runSql(kDb, "UPDATE KQ_ROOM_STATUS_TABLE SET STATUS_COLOR = '$00GG' WHERE ROOM_STATUS_ID = 'SS2007000002'");
        f.Query->CloseQuery();
        f.Query->OpenQuery();
        QVERIFY(f.Query->locate("ROOM_STATUS", QString("预售")));
        QCOMPARE(boxColour(f), G().BrowseColor);
    }

    // The editor's refusals: one initial status too many, a duplicate name, a status rooms still have.
    void refusals_data()
    {
        addRefusalColumns();
        QTest::newRow("third initial status")
            << Steps{step::press(Qt::Key_F5), step::type("DBEdit1", "保留"), step::choose("DBComboBox1", "初始状态"),
                     step::press(Qt::Key_F8)}
            << "已有状态类别是\"初始状态\"的房屋状态,\"初始状态\"只能有一个";
        QTest::newRow("duplicate name")
            << Steps{step::press(Qt::Key_F5), step::type("DBEdit1", "预售"), step::choose("DBComboBox1", "中间状态"),
                     step::press(Qt::Key_F8)}
            << "已有该名称的房屋状态,房屋状态名称重复";
        QTest::newRow("status in use") << Steps{step::clickItem("DBGrid1", "已售"), step::answer(true), step::press(Qt::Key_F7)}
                                       << "有该房屋状态的房屋记录，不能删除该房屋状态";
    }
    void refusals()
    {
        WindowDb db(Backend::SQLite);
        logInWithRights(true);
        registerRows::addBareRoom("R1", "001", "101", {{"ROOM_STATUS_ID", "SS2007000003"}});
        // A second initial status beside the seeded one (two are let through, a third is not).
        registerRows::addRoomStatus("S0701010000", "认购", "初始状态", {{"STATUS_ORDER", 1}});
        TEditRoomStatusForm f;
        showWindow(&f);
        QFETCH(Steps, steps);
        QFETCH(QString, message);
        prompts().clear();
        run(&f, steps);
        QCOMPARE(prompts().last(), message);
        // Nothing written, nothing deleted.
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_ROOM_STATUS_TABLE"), 4);
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_ROOM_STATUS_TABLE WHERE ROOM_STATUS = '已售'"), 1);
    }

    // Without the add right of its program the editor only shows the statuses.
    void rightsOfTheProgram()
    {
        WindowDb db(Backend::SQLite);
        logInWithRights(false);
        TEditRoomStatusForm f;
        showWindow(&f);
        for (QPushButton *b : {f.Button_add, f.button_edit, f.button_delete})
            QVERIFY(!b->isEnabled());
        press(&f, Qt::Key_F5);
        QVERIFY(!f.Query->isEditing());
    }

    // The main menu's command opens the registered editor modally.
    void openedFromTheMainMenu()
    {
        WindowDb db(Backend::SQLite);
        addUser(kDb, "A", "管理员", "x", true);
        grant(kDb, "A", 3, programId(), Grant{.add = true, .browse = true});
        TMainForm main;
        logIn(kDb, "A");
        main.refreshCommands();
        QVERIFY(main.commandAction("房产状态颜色录入编辑")->isEnabled());
        QString shown;
        int rows = 0;
        DialogRunner::push([&](QDialog *d) {
            shown = d->objectName();
            rows = static_cast<TEditRoomStatusForm *>(d)->Query->recordCount();
            return int(QDialog::Rejected);
        });
        main.runCommand("房产状态颜色录入编辑");
        QCOMPARE(shown, QString("EditRoomStatusForm"));
        QCOMPARE(rows, 3);
    }
};

VELMORA_TEST_MAIN(TestRoomStatus)
#include "tst_roomstatus.moc"
