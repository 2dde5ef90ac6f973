// The read-only room card, opened by kind name as the register's reminder list
// opens it, on a list of rooms of a scratch database: the room of the list's row
// laid out from the field settings, the status strip and title, stepping through
// the list, the refusals of its tool strip, and the totals that its windows
// return reaching the room row and the card.
#include "RequestStandIn.h"
#include "DataWindowFixture.h"
#include "KQ3DLABELUnit.h"
#include "KQDataSourceUnit.h"
#include "KQEditUnit.h"
#include "MoneyText.h"
#include "KQLEditUnit.h"
#include "ListPreview.h"
#include "KQQueryUnit.h"
#include "SlotLayout.h"
#include "RoomFieldEditors.h"
#include "RoomFormFixture.h"
#include "RoomTotalsUnit.h"
#include "SelectClientRoomPertainFacilityFormUnit.h"
#include "SelectClientRoomPertainRoomFormUnit.h"
#include "SelectItemUnit.h"
#include "ShowRoomFormUnit.h"
#include "WindowKinds.h"
#include "WindowRegistry.h"

#include <QLabel>
#include <QRadioButton>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>

using namespace velmora;
using namespace velmora::test;

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);

// The windows of other folders the card opens, as stand-ins that keep what they were handed.
struct Opened {
    QString kind;
    std::optional<RoomWindowRequest> room;
    std::optional<AttachmentRequest> attachment;
    std::optional<PrintRequest> print;
    TUserRights rights() const { return room ? room->Rights : attachment ? attachment->Rights : TUserRights{}; }
};
QList<Opened> &opened()
{
    static QList<Opened> list;
    return list;
}

const QStringList kStandIns{"SelectRoomFileForm",           "SelectRoomPictureForm",
                            "SelectRoomModelPictureForm",   "SelectRoomIntoMneyEditForm",
                            "SelectClientOughtChargeItemForm", "SelectRoomClientCommissionForm",
                            "SelectRoomClientCommissionPayMoneyForm", "ShowRoomEmployeeMoneyForm"};

// The next dialog is a stand-in: its properties are kept, then `act` runs on it.
void nextWindow(std::function<void(QDialog *)> act = {})
{
    DialogRunner::push([act](QDialog *d) {
        Opened o{d->objectName()};
        if (auto *s = dynamic_cast<RequestStandIn *>(d))
            o = {d->objectName(), s->Room, s->Attachment, s->Print};
        opened().append(o);
        if (act)
            act(d);
        return int(QDialog::Rejected);
    });
}

// The rooms of these tests: sold to 李四 for 300000, none of it paid.
const RowValues kSoldRoom{{"HOUSE_ADD", "一期1栋"},           {"MODEL_RECORD_ID", QVariant()},
                          {"REAL_ROOM_MONEY", 300000},       {"REAL_ROOM_SUM_MONEY", 300000},
                          {"ROOM_OWE_MONEY", 300000},        {"CLIENT_NAME", "李四"},
                          {"ROOM_TEXT_FIELD3", "13900000000"}};

void addSetting(const QString &field, const QString &caption, const QString &type, const QString &findType, int order)
{
    registerRows::addRoomField(field, caption, type, findType, order, {{"FIELD_WIDTH", 20}, {"FIELD_DISPLAY_WIDTH", 12}});
}

// The room field settings and the rooms of a building, with two statuses.
void seed()
{
    runSql(kDb, "DELETE FROM SYS_ROOM_FIELD_TABLE");
    registerRows::addRoomStatus("S901", "已售", "完成状态", {{"STATUS_COLOR", "$0080FF80"}});
    registerRows::addRoomStatus("S902", "待售", "初始状态", {{"STATUS_COLOR", ""}});
    addSetting("ROOM_ID", "房号", "String", "T", 1);
    addSetting("CLIENT_NAME", "客户名称", "String", "T", 2);
    addSetting("ROOM_MODEL", "户型", "String", "DT", 6);
    addSetting("ROOM_PAY_MONEY", "累计付款", "Float", "T", 9);
    addSetting("REAL_PERTAIN_ROOM_MONEY", "附属房产金额", "Float", "T", 10);
    addSetting("REAL_ROOM_SUM_MONEY", "房产金额合计", "Float", "T", 11);
    addSetting("ROOM_OWE_MONEY", "未付房款", "Float", "T", 12);
    addSetting("ROOM_TEXT_FIELD3", "手机号码", "String", "T", 13);
    addSetting("ROOM_TEXT_NOTE", "备注", "String", "T", 33);
    registerRows::addBareRoom("R0001", "001002", "101", merged(kSoldRoom, {{"ROOM_STATUS_ID", "S901"}}));
    registerRows::addBareRoom("R0002", "001002", "102", merged(kSoldRoom, {{"ROOM_STATUS_ID", "S902"}}));
    registerRows::addBareRoom("R0003", "001002", "103", merged(kSoldRoom, {{"ROOM_STATUS_ID", "S999"}}));
}

// What an opener holds: its list of rows naming rooms and its open field settings.
struct Opener {
    TKQQuery list;
    TKQQuery settings;
    explicit Opener(const QString &listSql = "SELECT ROOM_RECORD_ID, ROOM_ID FROM KQ_ROOM_TABLE ORDER BY ROOM_RECORD_ID")
    {
        for (TKQQuery *q : {&list, &settings})
            q->setDatabaseName(kDb);
        list.setSql({listSql});
        list.OpenQuery();
        settings.setSql({"SELECT  *  FROM  SYS_ROOM_FIELD_TABLE ORDER BY FIELD_ORDER"});
        settings.OpenQuery();
    }
    QString current() { return list.fieldByName("ROOM_RECORD_ID")->asString(); }
};

// The card as the reminder list opens it: by kind name, its inputs as a request.
std::unique_ptr<TShowRoomForm> openCard(Opener &o)
{
    QWidget *w = WindowRegistry::create("ShowRoomForm", nullptr);
    auto *card = qobject_cast<TShowRoomForm *>(w);
    if (!card) {
        delete w;
        return nullptr;
    }
    // Add and verify cleared, nothing else handed.
    card->takeRequest(RoomCardRequest{.SourceDataSet = &o.list,
                                      .FieldSettingsQuery = &o.settings,
                                      .Money = {2, QStringLiteral("四舍五入")}});
    showWindow(card);
    return std::unique_ptr<TShowRoomForm>(card);
}

QString shown(TShowRoomForm *card, const QString &field) { return card->QyShow->fieldByName(field)->asString(); }
// A stored amount with two decimals, whatever the backend reads it as.
QString stored(const QString &id, const QString &column)
{
    return Decimal::fromVariant(storedValue(kDb, "KQ_ROOM_TABLE", "ROOM_RECORD_ID = ?", {id}, column)).toString(2);
}

// A list report as text: its name and title, its columns (field:caption) as
// their count with the first and last, the summed ones, and its rows.
QString previewText(const ListReport &report, const RowSource &rows)
{
    QStringList columns, summed;
    for (const ListReport::Column &c : report.Columns) {
        columns << c.fieldName + ":" + c.caption;
        if (!c.summary.isEmpty())
            summed << c.fieldName + ":" + c.summary;
    }
    return QStringList{"report " + report.objectName(), "title " + report.Title,
                       "columns " + QString::number(columns.size()) + " " + columns.value(0) + " .. " + columns.value(columns.size() - 1),
                       "summed " + summed.join(','),
                       "rows " + QString::number(rows.rowCount()) + " of " + QString::number(rows.columns().size()) + " columns"}
        .join('\n');
}

} // namespace

class TestShowRoomForm : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerRoomCardWindows(kStandIns);
    }

    void init()
    {
        startWindowTest();
        opened().clear();
        G().CurrentUserID = "U01";
        G().CurrentUserName = "张三";
    }

    // The card and the entry form lay the same rows out alike; only the room model's caption keeps its colour.
    void layoutAsTheEntryForm()
    {
        const QList<TSlotFieldRow> rows{{"ROOM_ID", "房号", "T", "1"},         {"ROOM_MODEL", "户型", "DT", "6"},
                                        {"CLIENT_NAME", "客户", "T", "5"},    {"ROOM_PAY_MONEY", "累计", "T", "9"},
                                        {"ROOM_TEXT_FIELD1", "合同", "ES", "14"}, {"ROOM_TEXT_NOTE", "备注", "T", "33"}};
        const TSlotGeometry card = LayoutSlots(rows, RoomCardSlotOptions());
        const TSlotGeometry entry = LayoutSlots(rows, RoomEntrySlotOptions());
        QCOMPARE(card.Editors.keys(), entry.Editors.keys());
        for (const QString &e : card.Editors.keys()) {
            QCOMPARE(card.Editors[e].Rect, entry.Editors[e].Rect);
            QCOMPARE(card.Editors[e].TabOrder, entry.Editors[e].TabOrder);
        }
        QCOMPARE(card.NoteTop, entry.NoteTop);
        for (int k = 1; k <= 33; ++k) {
            QCOMPARE(card.Captions[k].Text, entry.Captions[k].Text);
            QCOMPARE(card.Captions[k].Visible, entry.Captions[k].Visible);
            QCOMPARE(card.Captions[k].Blue, entry.Captions[k].Blue && k != 6);
        }
        QVERIFY(entry.Captions[6].Blue);
        QVERIFY(card.Captions[9].Blue);
    }

    // A room of the list shown read-only, laid out from the settings, and the list
    // stepped through; the opener's list stands on the room shown last.
    void showAndStep_data() { addBackendRows(); }
    void showAndStep()
    {
        WindowDb db(currentBackend());
        seed();
        Opener o;
        o.list.next(); // the opener's current row: the second room
        auto card = openCard(o);
        QVERIFY(card);
        QCOMPARE(card->windowTitle(), QString("房产和客户资料显示窗口"));
        QCOMPARE(shown(card.get(), "ROOM_RECORD_ID"), QString("R0002"));
        QCOMPARE(control<TKQDBEdit>(card.get(), "KQDBEdit_ROOM_ID")->text(), QString("102"));
        QCOMPARE(card->Label240->Caption(), QString("一期1栋"));
        QCOMPARE(shown(card.get(), "ROOM_ADD"), QString("一期1栋102"));
        // An empty status colour: the browse colour, the name in red.
        QCOMPARE(card->Panel3->text(), QString("待售"));
        QCOMPARE(card->Panel3->palette().color(QPalette::Window), G().BrowseColor);
        QCOMPARE(card->Panel3->palette().color(QPalette::WindowText), QColor(Qt::red));

        // The layout: the model in slot 6 in black, the payments in slot 9 in blue under their display twin.
        auto *model = control<TKQDBComboEdit>(card.get(), "KQDBComboEdit_ROOM_MODEL");
        QCOMPARE(model->pos(), QPoint(286, 30));
        QCOMPARE(card->SlotLabel(6)->text(), QString("户型"));
        QVERIFY(card->SlotLabel(6)->palette().color(QPalette::WindowText) != QColor(Qt::blue));
        QCOMPARE(card->SlotLabel(9)->palette().color(QPalette::WindowText), QColor(Qt::blue));
        auto *payTwin = control<TKQLDBComboEdit>(card.get(), "KQDBEdit_ROOM_PAY_MONEY");
        QCOMPARE(payTwin->pos(), QPoint(75, 50));
        QCOMPARE(EditorLink(payTwin)->dataSource(), static_cast<DataSource *>(card->DS));
        QCOMPARE(EditorLink(control<TKQLDBComboEdit>(card.get(), "KQDBEdit_ROOM_FIRST_PAY_MONEY"))->dataSource(),
                 nullptr);
        QVERIFY(!card->SlotLabel(3)->isVisible());
        // The client widens over the free slots 3 and 4.
        QCOMPARE(control<TKQDBEdit>(card.get(), "KQDBEdit_CLIENT_NAME")->width(), 557);

        // The descriptors and print fields, and the program-wide caption of a configured column.
        QCOMPARE(card->PrintFields.size(), 9 + 10);
        QCOMPARE(card->FieldDescriptors.size(), 9 + 13);
        QCOMPARE(G().RoomFieldCaption.value("ROOM_TEXT_FIELD3"), QString("手机号码"));
        QCOMPARE(card->QyShow->fieldByName("ROOM_TEXT_FIELD3")->displayLabel(), QString("手机号码"));

        // Nothing can be typed, and no record key does anything.
        typeInto(card.get(), "KQDBEdit_CLIENT_NAME", "王五");
        for (Qt::Key k : {Qt::Key_F3, Qt::Key_F5, Qt::Key_F6, Qt::Key_F7, Qt::Key_F8, Qt::Key_F9})
            press(card.get(), k);
        QCOMPARE(card->QyShow->state(), DatasetState::Browse);
        QCOMPARE(storedValue(kDb, "KQ_ROOM_TABLE", "ROOM_RECORD_ID = 'R0002'", {}, "CLIENT_NAME").toString(), QString("李四"));
        QVERIFY(!card->Button_Print->isEnabled());
        QCOMPARE(prompts().texts(), QStringList());

        // Stepping: the list moves, the card follows; at the last row the message and the same room.
        click(card.get(), "button1_next");
        QCOMPARE(shown(card.get(), "ROOM_ID"), QString("103"));
        QCOMPARE(card->Panel3->text(), QString()); // a status the table does not hold
        click(card.get(), "button1_next");
        QCOMPARE(prompts().texts(), QStringList{"已到最后一个纪录"});
        QCOMPARE(shown(card.get(), "ROOM_ID"), QString("103"));
        click(card.get(), "button1_first");
        QCOMPARE(shown(card.get(), "ROOM_ID"), QString("101"));
        QCOMPARE(card->Panel3->text(), QString("已售"));
        QCOMPARE(card->Panel3->palette().color(QPalette::Window), QColor(bgrColor(0x0080FF80)));
        screenshot(card.get(), "ShowRoomForm");
        card->close();
        QCOMPARE(o.current(), QString("R0001"));
    }

    // A list row that names no room: empty editors, no title, no status.
    void rowWithoutRoom_data() { addBackendRows(); }
    void rowWithoutRoom()
    {
        WindowDb db(currentBackend());
        seed();
        addRow("KQ_ROOM_AWAKE_TABLE", {{"AWAKE_ID", "A1"}, {"ROOM_RECORD_ID", "G001"}, {"REGION_RECORD_ID", "G001"},
                                       {"ROOT_REGION_RECORD_ID", "G001"}});
        Opener o("SELECT ROOM_RECORD_ID FROM KQ_ROOM_AWAKE_TABLE");
        auto card = openCard(o);
        QVERIFY(card);
        QVERIFY(card->QyShow->isEmpty());
        QCOMPARE(control<TKQDBEdit>(card.get(), "KQDBEdit_ROOM_ID")->text(), QString());
        QCOMPARE(card->Label240->Caption(), QString());
        QCOMPARE(card->Panel3->text(), QString());
        QCOMPARE(prompts().texts(), QStringList());
    }

    // The refusals of the card: each as a user meets it, with the one message shown.
    void refusals_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<bool>("emptyList");
        QTest::addColumn<QString>("room");
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<QString>("message");
        const auto choose = [](int item) { return Step([item](QWidget *) { chooseNext(item); }); };
        struct Case {
            const char *name;
            bool emptyList;
            const char *room;
            Steps steps;
            const char *message;
        };
        const QList<Case> cases{
            {"documents of an empty list", true, "R0001", {step::click("SpeedButton1")}, "没有房产记录，不能有房产电子文档"},
            {"model pictures of a room without a model", false, "R0001", {choose(2), step::click("SpeedButton2")},
             "该房产没有选择一个户型"},
            {"receipts without the browse right", false, "R0001", {step::click("SpeedButton4")},
             "您没有房产销售收付款资料的浏览权限"},
            {"fee collections without the browse right", false, "R0001", {choose(2), step::click("SpeedButton7")},
             "您没有房产销售收付款资料的浏览权限"},
            {"payment plan without the browse right", false, "R0001", {step::click("SpeedButton6")},
             "您没有房产付款计划资料的浏览权限"},
            {"commissions without the browse right", false, "R0001", {step::click("SpeedButton8")},
             "您没有房产销售人员佣金资料的浏览权限"},
            {"prior at the first room", false, "R0001", {step::click("button1_prior")}, "已到第一个纪录"},
            {"next at the last room", false, "R0003", {step::click("button1_next")}, "已到最后一个纪录"},
        };
        addBackendCases(cases, [](QTestData &row, const Case &c) {
            row << c.emptyList << QString(c.room) << c.steps << QString(c.message);
        });
    }
    void refusals()
    {
        QFETCH(bool, emptyList);
        QFETCH(QString, room);
        WindowDb db(currentBackend());
        seed();
        addUser(kDb, "U01", "张三", "pw", false);
        logIn(kDb, "U01");
        Opener o(emptyList ? "SELECT ROOM_RECORD_ID FROM KQ_ROOM_TABLE WHERE 1 = 0"
                           : "SELECT ROOM_RECORD_ID FROM KQ_ROOM_TABLE ORDER BY ROOM_RECORD_ID");
        if (!emptyList)
            QVERIFY(o.list.locate("ROOM_RECORD_ID", room));
        auto card = openCard(o);
        QVERIFY(card);
        checkRefusal(card.get());
        QCOMPARE(opened().size(), 0);
    }

    // On an empty list the windows of a room open nothing and say nothing.
    void emptyListOpensNothing()
    {
        WindowDb db(Backend::SQLite);
        seed();
        Opener o("SELECT ROOM_RECORD_ID FROM KQ_ROOM_TABLE WHERE 1 = 0");
        auto card = openCard(o);
        QVERIFY(card);
        for (int n : {2, 3, 4, 5, 6, 7, 8})
            QTest::mouseClick(card->SpeedButton(n), Qt::LeftButton);
        QCOMPARE(prompts().texts(), QStringList());
        QCOMPARE(opened().size(), 0);
    }

    // The windows get the room and the rights the card hands them: the add right
    // is off but in the plan and the commissions, which get their program's rights.
    void windowsGetRoomAndRights()
    {
        WindowDb db(Backend::SQLite);
        seed();
        addUser(kDb, "U01", "张三", "pw", false);
        for (int program : {2, 3, 4})
            grant(kDb, "U01", 1, program, Grant{.add = true, .browse = true});
        logIn(kDb, "U01");
        Opener o;
        auto card = openCard(o);
        QVERIFY(card);
        nextWindow();
        click(card.get(), "SpeedButton4");
        nextWindow();
        click(card.get(), "SpeedButton6");
        chooseNext(2);
        nextWindow();
        click(card.get(), "SpeedButton7");
        nextWindow();
        click(card.get(), "SpeedButton8");
        nextWindow();
        click(card.get(), "SpeedButton1");
        QCOMPARE(prompts().texts(), QStringList());
        QCOMPARE(opened().size(), 5);
        const QMap<QString, bool> add{{"SelectRoomIntoMneyEditForm", false},
                                      {"SelectClientOughtChargeItemForm", true},
                                      {"SelectRoomClientCommissionPayMoneyForm", false},
                                      {"ShowRoomEmployeeMoneyForm", true},
                                      {"SelectRoomFileForm", false}};
        for (const Opened &w : opened()) {
            QVERIFY2(add.contains(w.kind), qPrintable(w.kind));
            QCOMPARE(w.rights().Add, add.value(w.kind));
        }
        QVERIFY(opened()[0].room && opened()[1].room && opened()[4].attachment);
        QCOMPARE(opened()[0].room->RoomDataSet.data(), card->QyShow);
        QCOMPARE(opened()[1].room->RoomDataSet.data(), &o.list);
        QCOMPARE(opened()[1].room->MasterDataSetPath, QString("M,ShowRoomForm.QyShow"));
        QCOMPARE(opened()[1].room->PrintFields, card->PrintFields);
        QCOMPARE(opened()[4].attachment->CaptionText, QString("一期1栋101"));
        QCOMPARE(opened()[4].attachment->OwnerRecordId, QString("R0001"));
        // Every button is usable again after its window closed.
        for (int n = 1; n <= 8; ++n)
            QVERIFY2(card->SpeedButton(n)->isEnabled(), qPrintable(QString::number(n)));
    }

    // Printing needs the print right of the room records. The room and its receipts
    // go to the print entry form once it is there, else to the list report.
    void printing()
    {
        WindowDb db(Backend::SQLite);
        seed();
        registerRows::addReceipt("P1", "R0001", "首付款", {{"PAY_ROOM_DATE", "2026-03-01"}, {"PAY_ROOM_MONEY", 100000}});
        registerRows::addReceipt("P2", "R0001", "按揭款", {{"PAY_ROOM_DATE", "2026-04-01"}, {"PAY_ROOM_MONEY", "50000.5"}});
        addUser(kDb, "U01", "张三", "pw", false);
        logIn(kDb, "U01");
        {
            Opener o;
            auto card = openCard(o);
            QVERIFY(card);
            QVERIFY(!card->Button_Print->isEnabled());
        }
        grant(kDb, "U01", 1, 1, Grant{.print = true});
        Opener o;
        auto card = openCard(o);
        QVERIFY(card);
        QVERIFY(card->Button_Print->isEnabled());

        // The list report while no report templates can be used.
        QStringList titles;
        QList<QStringList> owed;
        setListPreviewHook([&](const ListReport &report, const RowSource &rows) {
            titles << report.Title;
            QStringList column;
            const int c = rows.columnIndex("OWE_ROOM_MONEY");
            for (int r = 0; c >= 0 && r < rows.rowCount(); ++r)
                column << rows.decimal(r, c).toString(2);
            owed << column;
        });
        const auto unhook = qScopeGuard([] { setListPreviewHook({}); });
        chooseNext(1);
        press(card.get(), Qt::Key_F11);
        chooseNext(2);
        press(card.get(), Qt::Key_F11);
        QCOMPARE(titles, (QStringList{"一期1栋101", "一期1栋101房产销售收款单据"}));
        QCOMPARE(owed.value(1), (QStringList{"200000.00", "149999.50"}));

        // The print entry form, once registered, gets the templates' keys, the fields and the room query's path.
        WindowRegistry::add("SelectPrintTableForm", [](QWidget *owner) -> QWidget * { return new WindowStandIn("SelectPrintTableForm", owner); });
        const auto unregister = qScopeGuard([] { WindowRegistry::remove("SelectPrintTableForm"); });
        chooseNext(1);
        nextWindow();
        press(card.get(), Qt::Key_F11);
        chooseNext(2);
        int buffered = -1;
        nextWindow([&](QDialog *d) {
            buffered = static_cast<RequestStandIn *>(d)->Print->BookmarkDataSet->recordCount();
        });
        press(card.get(), Qt::Key_F11);
        QCOMPARE(opened().size(), 2);
        QVERIFY(opened()[0].print && opened()[1].print);
        const PrintRequest room = *opened()[0].print, pay = *opened()[1].print;
        QCOMPARE(room.PrintIndex, QString("EditRoomForm"));
        QCOMPARE(room.TemplateTable, QString("SYS_PRINT_ROOM_TABLE"));
        QCOMPARE(room.TemplateKind, 1);
        QCOMPARE(room.MasterDataSetPath, QString("M,ShowRoomForm.QyShow"));
        // The print entry form prints only with the print right: the card hands the one its button follows.
        QVERIFY(room.Rights.Print && pay.Rights.Print);
        const TPrintFieldsArray master = room.MasterFields;
        QCOMPARE(master.size(), card->PrintFields.size());
        for (const TPrintFields &f : master)
            QVERIFY(!f.DetailList);
        QCOMPARE(pay.PrintIndex, QString("EditRoomPayForm"));
        QCOMPARE(pay.TemplateTable, QString("SYS_PRINT_MONEY_TABLE"));
        QCOMPARE(pay.TemplateKind, 2);
        QCOMPARE(pay.DetailFields.size(), 16 + card->PrintFields.size());
        QCOMPARE(pay.ExportDataSet.data(), card->QyPay);
        QCOMPARE(pay.ExportReportName, QString("一期1栋101房产销售收款单据"));
        QCOMPARE(buffered, 2);
        QVERIFY(!card->QyPay->active()); // the buffer is gone with the print entry form
        QCOMPARE(prompts().texts(), QStringList());
    }

    // The card's two printouts, of a room with receipts and of one without, and
    // the choice closed: the chooser, every field of the request the print entry
    // form is handed, the list report shown instead while none is registered,
    // what the user is told, and whether the receipts staged for it stay open.
    void printRequests_data()
    {
        QTest::addColumn<int>("choice"); // 0: the chooser closed
        QTest::addColumn<bool>("second"); // the opener's second room (no receipts)
        QTest::addColumn<QString>("listed"); // without the print entry form
        QTest::addColumn<QString>("handed"); // with it
        const QString chooser = "chooser 操作选择窗口: 打印房产资料|打印房产销售收款资料 (close)\n";
        const auto receipts = [](const QString &room) {
            return "key EditRoomPayForm\n"
                   "table SYS_PRINT_MONEY_TABLE\n"
                   "kind 2\n"
                   "design 设置房产销售收款资料报表(单表报表模版)\n"
                   "folder \n"
                   "master \n"
                   "detail 35 STATUS:状态:D:D .. EDIT_DATE:修改日期:M:M\n"
                   "path M,ShowRoomForm.QyShow\n"
                   "bookmark QyPay\n"
                   "rights P\n"
                   "export on QyPay\n"
                   "name " + room + "房产销售收款单据\n"
                   "columns 9 STATUS:状态 .. NOTE:备注\n"
                   "title " + room + "\n"
                   "sums \n"
                   "serial off\n"
                   "staged closed\n"
                   "prompts ";
        };
        QTest::newRow("room") << 1 << false
                              << chooser + "report ShowRoomForm.QuickRep1\n"
                                           "title 一期1栋101\n"
                                           "columns 17 HOUSE_ADD:房产地址 .. ROOM_ADD:房产位置\n"
                                           "summed \n"
                                           "rows 1 of 17 columns\n"
                                           "staged closed\n"
                                           "prompts "
                              << chooser + "key EditRoomForm\n"
                                           "table SYS_PRINT_ROOM_TABLE\n"
                                           "kind 1\n"
                                           "design 设置房产资料报表(单表报表模版)\n"
                                           "folder \n"
                                           "master 19 STATUS:状态:M:M .. EDIT_DATE:修改日期:M:M\n"
                                           "detail \n"
                                           "path M,ShowRoomForm.QyShow\n"
                                           "bookmark QyShow\n"
                                           "rights P\n"
                                           "export off QyShow\n"
                                           "name 房产和客户资料显示窗口\n"
                                           "columns \n"
                                           "title \n"
                                           "sums \n"
                                           "serial off\n"
                                           "staged closed\n"
                                           "prompts ";
        // The list report stays open on the staged receipts; the print entry form is done with them.
        QTest::newRow("receipts") << 2 << false
                                  << chooser + "report ShowRoomForm.QuickRep2\n"
                                               "title 一期1栋101房产销售收款单据\n"
                                               "columns 9 STATUS:状态 .. NOTE:备注\n"
                                               "summed PAY_ROOM_MONEY:@Sum\n"
                                               "rows 2 of 16 columns\n"
                                               "staged open\n"
                                               "prompts "
                                  << chooser + receipts("一期1栋101");
        // No receipts: nothing to list, but the print entry form prints the room's empty list.
        QTest::newRow("no receipts") << 2 << true << chooser + "\nstaged open\nprompts 没有数据，不能打印"
                                     << chooser + receipts("一期1栋102");
        QTest::newRow("choice closed") << 0 << false << chooser + "\nstaged closed\nprompts "
                                       << chooser + "\nstaged closed\nprompts ";
    }
    void printRequests()
    {
        QFETCH(int, choice);
        QFETCH(bool, second);
        QFETCH(QString, listed);
        QFETCH(QString, handed);
        WindowDb db(Backend::SQLite);
        seed();
        registerRows::addReceipt("P1", "R0001", "首付款", {{"PAY_ROOM_DATE", "2026-03-01"}, {"PAY_ROOM_MONEY", 100000}});
        registerRows::addReceipt("P2", "R0001", "按揭款", {{"PAY_ROOM_DATE", "2026-04-01"}, {"PAY_ROOM_MONEY", "50000.5"}});
        addUser(kDb, "U01", "张三", "pw", false);
        grant(kDb, "U01", 1, 1, Grant{.print = true});
        logIn(kDb, "U01");
        Opener o;
        auto card = openCard(o);
        QVERIFY(card);
        if (second)
            click(card.get(), "button1_next");
        QString text;
        const auto after = [&] {
            text += QString("\nstaged ") + (card->QyPay->active() ? "open" : "closed") + "\nprompts " +
                    prompts().texts().join('|');
            prompts().clear();
        };

        setListPreviewHook([&](const ListReport &report, const RowSource &rows) { text += previewText(report, rows); });
        const auto unhook = qScopeGuard([] { setListPreviewHook({}); });
        chooseNext(choice, text);
        press(card.get(), Qt::Key_F11);
        after();
        QCOMPARE(text, listed);

        registerRequestStandIn(kinds::PrintEntry);
        const auto unregister = qScopeGuard([] { WindowRegistry::remove(kinds::PrintEntry); });
        text.clear();
        chooseNext(choice, text);
        DialogRunner::push([&](QDialog *d) {
            if (const std::optional<PrintRequest> &r = static_cast<RequestStandIn *>(d)->Print)
                text += printRequestText(*r);
            return int(QDialog::Accepted);
        });
        press(card.get(), Qt::Key_F11);
        after();
        QCOMPARE(text, handed);
    }

    // A total returned while another workstation changed the room's sums meanwhile
    // is refused: the row keeps what the other one stored, the card goes on browsing.
    void staleTotalRefused_data() { addBackendRows(); }
    void staleTotalRefused()
    {
        WindowDb db(currentBackend());
        SecondConnection other(db, "OtherWorkstation");
        seed();
        Opener o;
        auto card = openCard(o);
        QVERIFY(card);
        addRow("KQ_REAL_PERTAIN_ROOM_TABLE",
               {{"ROOM_RECORD_ID", "R0001"}, {"PERTAIN_ROOM_NAME", "车库"}, {"REAL_PERTAIN_ROOM_MONEY", 1200}});
        runSql(other.name(), "UPDATE KQ_ROOM_TABLE SET ROOM_PAY_MONEY = 5000, ROOM_OWE_MONEY = 295000 "
                             "WHERE ROOM_RECORD_ID = 'R0001'");
        DialogRunner::push([](QDialog *d) {
            showWindow(d);
            return int(QDialog::Rejected);
        });
        click(card.get(), "SpeedButton3");
        QCOMPARE(prompts().texts(), QStringList{"数据已被其它用户修改,请重新查找刷新该记录,查看其它用户修改后的数据"});
        QCOMPARE(stored("R0001", "REAL_PERTAIN_ROOM_MONEY"), QString("0.00"));
        QCOMPARE(stored("R0001", "ROOM_OWE_MONEY"), QString("295000.00"));
        QCOMPARE(card->QyShow->state(), DatasetState::Browse);
        QVERIFY(card->SpeedButton(3)->isEnabled());
    }

    // A receipt written by the receipts window reaches the room row and the card;
    // then the attached rooms' footer total is stored in the row with the sums that
    // follow from it, not refused as stale.
    void totalsReachRowAndCard_data() { addBackendRows(); }
    void totalsReachRowAndCard()
    {
        WindowDb db(currentBackend());
        seed();
        addUser(kDb, "U01", "张三", "pw", false);
        grant(kDb, "U01", 1, 2, true);
        logIn(kDb, "U01");
        Opener o;
        auto card = openCard(o);
        QVERIFY(card);

        nextWindow([](QDialog *d) {
            QVERIFY(static_cast<RequestStandIn *>(d)->Room);
            Dataset *room = static_cast<RequestStandIn *>(d)->Room->RoomDataSet;
            QVERIFY(room);
            const RoomTotalsFn totals = [](const QString &id) {
                const Decimal paid = StoredSum("KQ_ROOM_PAY_MONEY_TABLE", "PAY_ROOM_MONEY", "ROOM_RECORD_ID = ?", {id});
                const Decimal sum = StoredSum("KQ_ROOM_TABLE", "REAL_ROOM_SUM_MONEY", "ROOM_RECORD_ID = ?", {id});
                return QHash<QString, QVariant>{{"ROOM_PAY_MONEY", paid.toString()},
                                                {"ROOM_OWE_MONEY", (sum - paid).toString()}};
            };
            WriteWithRoomTotals(room, totals, [] {
                registerRows::addReceipt("P1", "R0001", "首付款", {{"PAY_ROOM_MONEY", "1000.10"}});
            });
        });
        click(card.get(), "SpeedButton4");
        QCOMPARE(prompts().texts(), QStringList());
        QCOMPARE(stored("R0001", "ROOM_PAY_MONEY"), QString("1000.10"));
        QCOMPARE(StrToMoney(shown(card.get(), "ROOM_PAY_MONEY")).toString(2), QString("1000.10"));
        QCOMPARE(StrToMoney(control<TKQLDBComboEdit>(card.get(), "KQDBEdit_ROOM_PAY_MONEY")->text()).toString(2),
                 QString("1000.10"));
        QCOMPARE(card->QyShow->state(), DatasetState::Browse);

        // The attached rooms of the room, summed in the window's footer and stored by the card.
        for (const auto &[name, money] : {std::pair{"车库", "1200"}, {"储藏室", "500.5"}})
            addRow("KQ_REAL_PERTAIN_ROOM_TABLE",
                   {{"ROOM_RECORD_ID", "R0001"}, {"PERTAIN_ROOM_NAME", name}, {"REAL_PERTAIN_ROOM_MONEY", money}});
        DialogRunner::push([](QDialog *d) {
            showWindow(d);
            return int(QDialog::Rejected);
        });
        click(card.get(), "SpeedButton3");
        QCOMPARE(prompts().texts(), QStringList());
        QCOMPARE(stored("R0001", "REAL_PERTAIN_ROOM_MONEY"), QString("1700.50"));
        QCOMPARE(stored("R0001", "REAL_ROOM_SUM_MONEY"), QString("301700.50"));
        QCOMPARE(stored("R0001", "ROOM_OWE_MONEY"), QString("300700.40"));
        QCOMPARE(stored("R0001", "ROOM_PAY_MONEY"), QString("1000.10"));
        QCOMPARE(StrToMoney(shown(card.get(), "REAL_PERTAIN_ROOM_MONEY")).toString(2), QString("1700.50"));
        QCOMPARE(card->QyShow->state(), DatasetState::Browse);

        // An unchanged total writes nothing.
        runSql(kDb, "UPDATE KQ_ROOM_TABLE SET EDIT_NAME = 'X' WHERE ROOM_RECORD_ID = 'R0001'");
        DialogRunner::push([](QDialog *d) {
            showWindow(d);
            return int(QDialog::Rejected);
        });
        click(card.get(), "SpeedButton3");
        QCOMPARE(prompts().texts(), QStringList());
        QCOMPARE(storedValue(kDb, "KQ_ROOM_TABLE", "ROOM_RECORD_ID = ?", {"R0001"}, "EDIT_NAME").toString(), QString("X"));
    }
};

VELMORA_TEST_MAIN(TestShowRoomForm)
#include "tst_showroomform.moc"
