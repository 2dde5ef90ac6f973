// 批处理 of the register on either backend, driven as a user would: the six-way
// choice, then setting one status on the shown rooms, re-pricing them, moving
// them, deleting the free ones, copying a building with its floors and rooms
// under another project, and handing the import its region and room dataset.
#include "PropertyRequests.h"
#include "RequestStandIn.h"
#include "DataWindowFixture.h"
#include "RegisterTestSteps.h"
#include "Database.h"
#include "Decimal.h"
#include "EdificeBatchUnit.h"
#include "EdificeFormUnit.h"
#include "KQDataSourceUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "KQThreadUnit.h"
#include "KQTreeViewUnit.h"
#include "SelectItemUnit.h"
#include "SelectRoomStatusFormUnit.h"
#include "WindowRegistry.h"

#include <QApplication>
#include <QDialog>
#include <QProgressBar>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QToolButton>
#include <QTreeWidgetItemIterator>

using namespace velmora;
using namespace velmora::test;

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);
const QString kSecond = QStringLiteral("SECOND_WORKSTATION");
const QString kOpen = QStringLiteral("SS2007000001");
const QString kPre = QStringLiteral("SS2007000002");
const QString kSold = QStringLiteral("SS2007000003");
const QString kNull = QStringLiteral("<null>");

using registerRows::addRoom;

// The rooms of these tests: 10 square metres at 100 a metre, 300 of it paid.
const RowValues kPricedRoom{{"SELL_AREA", "按建筑面积"}, {"BUILD_AREA", 10}, {"REAL_SELL_PRICE", 100},
                            {"REAL_ROOM_MONEY", "1000"}, {"ROOM_PAY_MONEY", 300}};

// 东区 with 一号楼, its floors 一层 and 二层 and a unit below 一层; 西区 with 二号楼.
void seedRegions()
{
    addRegion("001", "G001", "东区", 1, "项目");
    addRegion("002", "G001", "西区", 2, "项目");
    addRegion("001001", "001", "一号楼", 1, "楼宇");
    addRegion("001001001", "001001", "一层", 1, "楼层");
    addRegion("001001002", "001001", "二层", 2, "楼层");
    addRegion("001001001001", "001001001", "一单元", 1, "单元");
    addRegion("002001", "002", "二号楼", 1, "楼宇");
}

QString stored(const QString &sql, const QVariantList &params = {})
{
    QSqlQuery q = runSql(kDb, sql, params);
    if (!q.next() || q.value(0).isNull())
        return kNull;
    return q.value(0).toString().trimmed();
}

QString roomValue(const QString &room, const QString &column)
{
    return stored("SELECT " + column + " FROM KQ_ROOM_TABLE WHERE ROOM_RECORD_ID = ?", {room});
}

QString money(const QString &room, const QString &column)
{
    const QString v = roomValue(room, column);
    return v == kNull ? v : Decimal::parse(v)->normalized().toString();
}

void logInUser(bool verify = true)
{
    addUser(kDb, "U01", "管理员", "1", true);
    grant(kDb, "U01", 1, 1, Grant{.add = true, .browse = true, .print = true, .verify = verify, .currency = true});
    logIn(kDb, "U01");
}

// The room entry form's stand-in: with it 增加F5, and so 批处理, are enabled.
void installRoomForm()
{
    WindowRegistry::add(kEditRoomFormKind, [](QWidget *o) -> QWidget * { return new RequestStandIn(QString(), o); });
}

void selectNode(TEdificeForm *form, const QString &name)
{
    openAllBranches(form->KQTreeView);
    clickItem(form, "KQTreeView", name);
}

// The register open on the rooms of `node`.
std::unique_ptr<TEdificeForm> openRooms(const QString &node)
{
    auto form = std::make_unique<TEdificeForm>();
    showWindow(form.get());
    selectNode(form.get(), node);
    click(form.get(), "RadioButton2");
    return form;
}

} // namespace

class TestRegisterBatch : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        startWindowTest();
        installRoomForm();
        WindowRegistry::remove(kRoomExcelImportKind);
    }
    void cleanup() { DialogRunner::clear(); }

    // 批处理 follows 增加F5 and acts only in the rooms mode.
    void enabledWithAdd()
    {
        WindowDb db(Backend::SQLite);
        logInUser();
        seedRegions();
        WindowRegistry::remove(kEditRoomFormKind);
        auto form = openRooms("一号楼");
        QVERIFY(!form->button_save->isEnabled());
        installRoomForm();
        click(form.get(), "RadioButton1");
        click(form.get(), "RadioButton2");
        QVERIFY(form->button_save->isEnabled());
        QCOMPARE(form->button_save->text(), QString("批处理"));
    }

    // One status on every shown room: rooms already in it are not written; rooms
    // of other regions are not touched; a room another workstation changed meanwhile
    // refuses its group and nothing of it is written.
    void verify_data()
    {
        addBackendRows("changedElsewhere", {{"plain", false}, {"changed elsewhere", true}});
    }
    void verify()
    {
        QFETCH(bool, changedElsewhere);
        WindowDb db(currentBackend());
        SecondConnection other(db, kSecond);
        logInUser();
        seedRegions();
        addRoom("O1", "001001001", "101", kOpen, kPricedRoom);
        addRoom("O2", "001001002", "201", kPre, kPricedRoom);
        addRoom("O3", "001001", "001", kSold, kPricedRoom);
        addRoom("O4", "002001", "101", kOpen, kPricedRoom);
        auto form = openRooms("一号楼");
        QCOMPARE(form->Query->recordCount(), 3);
        if (changedElsewhere)
            runSql(kSecond, "UPDATE KQ_ROOM_TABLE SET VERIFY_NAME = '乙' WHERE ROOM_RECORD_ID = 'O3'");
        chooseNext(1);
        chooseRoomStatus(kPre);
        click(form.get(), "button_save");
        if (changedElsewhere) {
            QCOMPARE(prompts().texts(), QStringList{"数据已被其它用户修改,请重新查找刷新该记录,查看其它用户修改后的数据"});
            QCOMPARE(roomValue("O1", "ROOM_STATUS_ID"), kOpen);
            QCOMPARE(roomValue("O3", "ROOM_STATUS_ID"), kSold);
        } else {
            QCOMPARE(prompts().texts(), QStringList());
            for (const char *room : {"O1", "O3"}) {
                QCOMPARE(roomValue(room, "ROOM_STATUS_ID"), kPre);
                QCOMPARE(roomValue(room, "VERIFY_NAME"), QString("管理员"));
                QCOMPARE(roomValue(room, "EDIT_NAME"), kNull);
            }
            QCOMPARE(form->Query->fieldByName("STATUS")->asString(), QString("预售"));
        }
        QCOMPARE(roomValue("O2", "VERIFY_NAME"), kNull); // already 预售
        QCOMPARE(roomValue("O4", "ROOM_STATUS_ID"), kOpen);
        QCOMPARE(form->Query->updateObject(), form->UpdateSQL1);
        QVERIFY(!form->Query->isEditing());
        QVERIFY(!form->Query->updatesPending());
        QVERIFY(!form->Query->controlsDisabled());
        QVERIFY(form->DS->enabled());
    }

    // The rows are written in groups of 100: a room another workstation changed in
    // the second group refuses that group only.
    void verifyGroups()
    {
        WindowDb db(currentBackend());
        SecondConnection other(db, kSecond);
        logInUser();
        seedRegions();
        inTransaction(kDb, [] {
            for (int i = 1; i <= 150; ++i)
                addRoom(QString("O%1").arg(i, 3, 10, QChar('0')), "001001001", QString::number(1000 + i), kOpen, kPricedRoom);
        });
        auto form = openRooms("一层");
        QCOMPARE(form->Query->recordCount(), 150);
        runSql(kSecond, "UPDATE KQ_ROOM_TABLE SET VERIFY_NAME = '乙' WHERE ROOM_RECORD_ID = 'O120'");
        chooseNext(1);
        chooseRoomStatus(kPre);
        click(form.get(), "button_save");
        QCOMPARE(prompts().texts(), QStringList{"数据已被其它用户修改,请重新查找刷新该记录,查看其它用户修改后的数据"});
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_ROOM_TABLE WHERE ROOM_STATUS_ID = ?", {kPre}), kBatchFlushRows);
        QCOMPARE(roomValue("O100", "ROOM_STATUS_ID"), kPre);
        QCOMPARE(roomValue("O101", "ROOM_STATUS_ID"), kOpen);
        QVERIFY(!form->Query->updatesPending());
        QVERIFY(!form->Query->controlsDisabled());
    }
    void verifyGroups_data() { addBackendRows(); }

    // The stop button of the progress window ends a move between rooms: the rooms
    // before it are moved and written, the others stay.
    void moveStopped()
    {
        WindowDb db(Backend::SQLite);
        logInUser();
        seedRegions();
        inTransaction(kDb, [] {
            for (int i = 1; i <= 80; ++i)
                addRoom(QString("O%1").arg(i, 3, 10, QChar('0')), "001001001", QString::number(1000 + i), kOpen, kPricedRoom);
        });
        auto form = openRooms("一层");
        // The user presses 停止 when the bar shows the 50th room.
        QTimer stopper;
        QObject::connect(&stopper, &QTimer::timeout, [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *progress = qobject_cast<TThreadForm *>(w))
                    if (progress->isVisible() && progress->ProgressBar1->value() >= 50 && !progress->Stopped)
                        progress->button_close->click();
        });
        stopper.start(0);
        chooseNext(5);
        pickRegion("二号楼");
        click(form.get(), "button_save");
        stopper.stop();
        QCOMPARE(prompts().texts(), QStringList());
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_ROOM_TABLE WHERE REGION_RECORD_ID = '002001'"), 49);
        QCOMPARE(roomValue("O049", "HOUSE_ADD"), QString("西区二号楼"));
        QCOMPARE(roomValue("O050", "REGION_RECORD_ID"), QString("001001001"));
        QCOMPARE(form->Query->recordCount(), 31);
    }

    // Without the verify right, or without rooms, nothing opens.
    void verifyRefused()
    {
        WindowDb db(Backend::SQLite);
        logInUser(false);
        seedRegions();
        auto form = openRooms("二号楼");
        chooseNext(1);
        click(form.get(), "button_save");
        chooseNext(2);
        click(form.get(), "button_save");
        chooseNext(5);
        click(form.get(), "button_save");
        QCOMPARE(prompts().texts(), (QStringList{"有审核权限才能审核房产资料", "没有房产资料，不能调价", "没有要移动的房产记录"}));
    }

    // Re-pricing the shown rooms through the price window: the register's rules
    // before posting recompute the totals; a completed room is adjusted too.
    void reprice()
    {
        WindowDb db(currentBackend());
        logInUser();
        seedRegions();
        addRoom("O1", "001001001", "101", kOpen, kPricedRoom);
        addRoom("O2", "001001002", "201", kSold, kPricedRoom);
        auto form = openRooms("一号楼");
        chooseNext(2);
        DialogRunner::push([](QDialog *d) {
            showWindow(d);
            click(d, "RadioButton1");
            typeInto(d, "EditMoney", "50");
            answerNext(true);
            click(d, "Button_Ok");
            return d->result();
        });
        click(form.get(), "button_save");
        QCOMPARE(prompts().last(), QString("房产调价价格数据修改完成"));
        for (const char *room : {"O1", "O2"}) {
            QCOMPARE(money(room, "REAL_SELL_PRICE"), QString("150"));
            QCOMPARE(money(room, "REAL_ROOM_MONEY"), QString("1500"));
            QCOMPARE(money(room, "REAL_ROOM_SUM_MONEY"), QString("1500"));
            QCOMPARE(money(room, "ROOM_OWE_MONEY"), QString("1200"));
            QCOMPARE(roomValue(room, "EDIT_NAME"), kNull);
        }
        QVERIFY(form->DS->enabled());
        // The grid's footers, summed once at the end of the run, show the new money.
        QCOMPARE(form->DBGrid1->FooterSum("REAL_ROOM_MONEY").toString(2), QString("3000.00"));
        QVERIFY(form->DBGrid1->isEnabled());
    }
    void reprice_data() { addBackendRows(); }

    // The register's own writes are the read values of its rows: each write path of the
    // register followed by the others on the same rooms goes through, nothing refused.
    void ownWritesThenOthers_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QStringList>("writes");
        const QList<QStringList> sequences{{"verify one", "reprice", "reprice"},
                                           {"verify all", "reprice", "verify one"},
                                           {"reprice", "verify all", "reprice"},
                                           {"verify one", "verify all", "reprice"},
                                           {"verify one", "room saved", "reprice"},
                                           {"verify all", "room saved", "verify one"}};
        addBackendTable([&](const BackendRow &row) {
            for (const QStringList &w : sequences)
                row(w.join(", ")) << w;
        });
    }
    void ownWritesThenOthers()
    {
        QFETCH(QStringList, writes);
        WindowDb db(currentBackend());
        logInUser();
        seedRegions();
        addRoom("O1", "001001001", "101", kOpen, kPricedRoom);
        addRoom("O2", "001001002", "201", kOpen, kPricedRoom);
        auto form = openRooms("一号楼");
        int price = 100;
        const QStringList statuses{kPre, kSold, kOpen};
        for (int i = 0; i < writes.size(); ++i) {
            const QString &w = writes[i];
            const QString status = statuses[i];
            prompts().clear();
            if (w == "verify one") {
                form->Query->first();
                chooseRoomStatus(status);
                click(form.get(), "button_check");
                QCOMPARE(prompts().texts(), QStringList());
                QCOMPARE(roomValue("O1", "ROOM_STATUS_ID"), status);
            } else if (w == "room saved") {
                // As the room entry form saves: the register's own row, through its statements.
                TKQQuery *q = form->Query;
                q->first();
                q->EditRecord();
                q->fieldByName("ROOM_TEXT_NOTE")->setAsString(QStringLiteral("改过%1").arg(i));
                q->SaveRecord();
                QCOMPARE(prompts().texts(), QStringList());
                QCOMPARE(roomValue("O1", "ROOM_TEXT_NOTE"), QStringLiteral("改过%1").arg(i));
            } else if (w == "verify all") {
                chooseNext(1);
                chooseRoomStatus(status);
                click(form.get(), "button_save");
                QCOMPARE(prompts().texts(), QStringList());
                for (const char *room : {"O1", "O2"})
                    QCOMPARE(roomValue(room, "ROOM_STATUS_ID"), status);
            } else {
                chooseNext(2);
                DialogRunner::push([](QDialog *d) {
                    showWindow(d);
                    click(d, "RadioButton1");
                    typeInto(d, "EditMoney", "50");
                    answerNext(true);
                    click(d, "Button_Ok");
                    return d->result();
                });
                click(form.get(), "button_save");
                QCOMPARE(prompts().last(), QString("房产调价价格数据修改完成"));
                price += 50;
                for (const char *room : {"O1", "O2"})
                    QCOMPARE(money(room, "REAL_SELL_PRICE"), QString::number(price));
            }
        }
    }

    // Moving the shown rooms: their address and order key follow the new region,
    // a room number already there is kept, and the grid is read again.
    void move()
    {
        WindowDb db(currentBackend());
        logInUser();
        seedRegions();
        addRoom("O1", "001001001", "101", kOpen, kPricedRoom);
        addRoom("O2", "001001002", "201", kSold, kPricedRoom);
        addRoom("O3", "002001", "101", kOpen, kPricedRoom);
        auto form = openRooms("一号楼");
        chooseNext(5);
        pickRegion("二号楼");
        click(form.get(), "button_save");
        QCOMPARE(prompts().texts(), QStringList());
        for (const char *room : {"O1", "O2"}) {
            QCOMPARE(roomValue(room, "REGION_RECORD_ID"), QString("002001"));
            QCOMPARE(roomValue(room, "HOUSE_ADD"), QString("西区二号楼"));
            QCOMPARE(roomValue(room, "HOUSE_ORDER_ID"), QString("002001"));
        }
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_ROOM_TABLE WHERE REGION_RECORD_ID = '002001' AND ROOM_ID = '101'"), 2);
        QVERIFY(form->Query->isEmpty());
    }
    void move_data() { addBackendRows(); }

    // Only free rooms go: in the initial status as stored now and without receipts
    // or fee collections; each with its dependent rows, in one transaction, so a
    // failing dependent delete keeps the room whole.
    void remove_data()
    {
        addBackendRows("pictureTableGone", {{"plain", false}, {"a dependent delete fails", true}});
    }
    void remove()
    {
        QFETCH(bool, pictureTableGone);
        WindowDb db(currentBackend());
        SecondConnection other(db, kSecond);
        logInUser();
        seedRegions();
        addRoom("O1", "001001001", "101", kOpen, kPricedRoom); // free
        addRoom("O2", "001001001", "102", kOpen, kPricedRoom); // a receipt
        addRoom("O3", "001001002", "201", kSold, kPricedRoom); // completed
        addRoom("O4", "001001002", "202", kOpen, kPricedRoom); // sold elsewhere after the grid was read
        addRoom("O5", "001001", "001", kOpen, kPricedRoom);    // an agency fee collected
        registerRows::addReceipt("P1", "O2", "定金");
        addRow(kDb, "KQ_ROOM_COMMISSION_PAY_MONEY_TABLE", {{"ROOM_RECORD_ID", "O5"}, {"PAY_RECORD_ID", "C1"}});
        addRow(kDb, "KQ_ROOM_AWAKE_TABLE", {{"AWAKE_ID", "W1"}, {"ROOM_RECORD_ID", "O1"}, {"REGION_RECORD_ID", "001001001"},
                                            {"ROOT_REGION_RECORD_ID", "001"}});
        registerRows::addPlanLine("Q1", "O1");
        auto form = openRooms("一号楼");
        QCOMPARE(form->Query->recordCount(), 5);
        runSql(kSecond, "UPDATE KQ_ROOM_TABLE SET ROOM_STATUS_ID = ? WHERE ROOM_RECORD_ID = 'O4'", {kSold});
        if (pictureTableGone)
            runSql(kDb, "DROP TABLE KQ_ROOM_DETAIL_PICTURE_TABLE");
        chooseNext(6);
        answerNext(true);
        click(form.get(), "button_save");
        const int deleted = pictureTableGone ? 0 : 1;
        QCOMPARE(prompts().texts(),
                 (QStringList{"只有房产状态是 待售 并且没有房产的收款记录的房产可以被删除，是否开始删除 ?",
                              QString("批量删除完成：删除 %1 套房产，保留 %2 套房产").arg(deleted).arg(5 - deleted)}));
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_ROOM_TABLE WHERE ROOM_RECORD_ID = 'O1'"), 1 - deleted);
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_ROOM_AWAKE_TABLE WHERE ROOM_RECORD_ID = 'O1'"), 1 - deleted);
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_CLIENT_OUGHT_MONEY_TABLE WHERE ROOM_RECORD_ID = 'O1'"), 1 - deleted);
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_ROOM_TABLE"), 5 - deleted);
        QCOMPARE(form->Query->recordCount(), 5 - deleted);
        QVERIFY(!form->SkipDeleteChecks);
    }

    // Copying 一号楼 (two floors, a unit, six rooms) under 西区: one new building
    // named and ordered as entered, its sub-regions and rooms re-rooted under it,
    // the rooms new ids (one stamp followed by 1 to 6) in the initial status.
    void copy()
    {
        WindowDb db(currentBackend());
        logInUser();
        seedRegions();
        addRoom("O1", "001001001", "101", kSold, kPricedRoom);
        addRoom("O2", "001001001", "102", kOpen, kPricedRoom);
        addRoom("O3", "001001002", "201", kPre, kPricedRoom);
        addRoom("O4", "001001002", "202", kOpen, kPricedRoom);
        addRoom("O5", "001001001001", "1A", kOpen, kPricedRoom);
        addRoom("O6", "001001", "001", kOpen, kPricedRoom);
        addRoom("O7", "002001", "101", kOpen, kPricedRoom);
        auto form = openRooms("西区");
        chooseNext(3);
        pickRegion("一号楼");
        DialogRunner::push([](QDialog *d) {
            showWindow(d);
            if (d->windowTitle() != "房产项目输入窗口" || control<QLineEdit>(d, "EditOrder")->text() != "2")
                return int(QDialog::Rejected);
            typeInto(d, "EditName", "三号楼");
            screenshot(d, "EdificeBatch-copyentry");
            click(d, "button_save");
            return d->result();
        });
        click(form.get(), "button_save");
        QCOMPARE(prompts().texts(), QStringList());
        QCOMPARE(stored("SELECT REGION_NAME FROM KQ_REGION_TABLE WHERE REGION_RECORD_ID = '002002'"), QString("三号楼"));
        QCOMPARE(stored("SELECT PRIOR_ID FROM KQ_REGION_TABLE WHERE REGION_RECORD_ID = '002002'"), QString("002"));
        QCOMPARE(stored("SELECT REGION_TYPE FROM KQ_REGION_TABLE WHERE REGION_RECORD_ID = '002002'"), kNull);
        QCOMPARE(stored("SELECT REGION_NAME || PRIOR_ID FROM KQ_REGION_TABLE WHERE REGION_RECORD_ID = '002002001'"),
                 QString("一层002002"));
        QCOMPARE(stored("SELECT REGION_NAME || PRIOR_ID FROM KQ_REGION_TABLE WHERE REGION_RECORD_ID = '002002002'"),
                 QString("二层002002"));
        QCOMPARE(stored("SELECT REGION_NAME || PRIOR_ID FROM KQ_REGION_TABLE WHERE REGION_RECORD_ID = '002002001001'"),
                 QString("一单元002002001"));
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_REGION_TABLE"), 11);
        QSqlQuery rooms = runSql(kDb, "SELECT ROOM_RECORD_ID, REGION_RECORD_ID, ROOM_ID, ROOM_STATUS_ID, HOUSE_ADD, "
                                      "REAL_ROOM_MONEY FROM KQ_ROOM_TABLE WHERE SUBSTR(REGION_RECORD_ID,1,6) = '002002' "
                                      "ORDER BY ROOM_RECORD_ID");
        QStringList ids, where;
        while (rooms.next()) {
            ids << rooms.value(0).toString().trimmed();
            where << rooms.value(1).toString().trimmed() + ":" + rooms.value(2).toString().trimmed() + ":" +
                         rooms.value(3).toString().trimmed() + ":" + rooms.value(4).toString().trimmed();
            QCOMPARE(Decimal::fromVariant(rooms.value(5)).normalized().toString(), QString("1000"));
        }
        QCOMPARE(ids.size(), 6);
        const QString stamp = ids.first().left(13);
        QVERIFY(stamp.startsWith('O'));
        for (int i = 0; i < ids.size(); ++i)
            QVERIFY2(ids[i].startsWith('O') && ids[i].size() == 14, qPrintable(ids[i]));
        QStringList counters;
        for (const QString &id : ids)
            counters << id.mid(13);
        counters.sort();
        QCOMPARE(counters, (QStringList{"1", "2", "3", "4", "5", "6"}));
        where.sort();
        QCOMPARE(where, (QStringList{"002002001001:1A:" + kOpen + ":西区三号楼一层一单元", "002002001:101:" + kOpen + ":西区三号楼一层",
                                     "002002001:102:" + kOpen + ":西区三号楼一层", "002002002:201:" + kOpen + ":西区三号楼二层",
                                     "002002002:202:" + kOpen + ":西区三号楼二层", "002002:001:" + kOpen + ":西区三号楼"}));
        // The new node stands under 西区 and shows it has children.
        QTreeWidgetItem *node = nullptr;
        for (QTreeWidgetItemIterator it(form->KQTreeView); *it; ++it)
            if (form->KQTreeView->GetNodeName(*it) == "三号楼")
                node = *it;
        QVERIFY(node);
        QCOMPARE(form->KQTreeView->GetNodeName(node->parent()), QString("西区"));
        QCOMPARE(node->childCount(), 1);
        // The originals are as they were.
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_ROOM_TABLE WHERE SUBSTR(REGION_RECORD_ID,1,6) = '001001'"), 6);
        QCOMPARE(roomValue("O1", "ROOM_STATUS_ID"), kSold);
    }
    void copy_data() { addBackendRows(); }

    // A copy is refused under a fourth-level node; cancelling the new region's
    // entry leaves no region; a region without sub-regions gets no placeholder.
    void copyRefusedAndCancelled()
    {
        WindowDb db(Backend::SQLite);
        logInUser();
        seedRegions();
        auto form = openRooms("一单元");
        chooseNext(3);
        click(form.get(), "button_save");
        QCOMPARE(prompts().texts(), QStringList{"房产资料只能有四级节点"});
        prompts().clear();

        selectNode(form.get(), "西区");
        chooseNext(3);
        pickRegion("二号楼");
        DialogRunner::push([](QDialog *) { return int(QDialog::Rejected); });
        click(form.get(), "button_save");
        QCOMPARE(prompts().texts(), QStringList{"没有输入新的房产项目，不能复制房产"});
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_REGION_TABLE"), 7);
        QVERIFY(!form->QyEdifice->isEditing());
        prompts().clear();

        selectNode(form.get(), "东区");
        chooseNext(3);
        pickRegion("二号楼");
        DialogRunner::push([](QDialog *d) {
            showWindow(d);
            typeInto(d, "EditName", "复制楼");
            click(d, "button_save");
            return d->result();
        });
        click(form.get(), "button_save");
        QCOMPARE(prompts().texts(), QStringList());
        QCOMPARE(stored("SELECT REGION_NAME FROM KQ_REGION_TABLE WHERE REGION_RECORD_ID = '001002'"), QString("复制楼"));
        for (QTreeWidgetItemIterator it(form->KQTreeView); *it; ++it)
            if (form->KQTreeView->GetNodeName(*it) == "复制楼")
                QCOMPARE((*it)->childCount(), 0);
    }

    // The import gets the region and the room dataset; while it runs only the
    // record number is checked, so two rooms of one number are both taken. Without
    // the import window the user is told.
    void import()
    {
        WindowDb db(currentBackend());
        logInUser();
        seedRegions();
        auto form = openRooms("一层");
        chooseNext(4);
        click(form.get(), "button_save");
        QCOMPARE(prompts().texts(), QStringList{"房产资料导入窗口尚未安装"});
        prompts().clear();

        WindowRegistry::add(kRoomExcelImportKind, [](QWidget *o) -> QWidget * { return new RequestStandIn(QString(), o); });
        QString region;
        chooseNext(4);
        DialogRunner::push([&region](QDialog *d) {
            const RoomImportRequest handed = static_cast<RequestStandIn *>(d)->Import.value_or(RoomImportRequest{});
            region = handed.RegionId + "/" + handed.RegionName;
            TKQQuery *rooms = handed.RoomDataSet;
            if (!rooms)
                return int(QDialog::Rejected);
            for (int i = 0; i < 2; ++i) {
                rooms->AppendRecord();
                rooms->fieldByName("ROOM_RECORD_ID")->setAsString(QString("I%1").arg(i));
                rooms->fieldByName("ROOM_ID")->setAsString("301");
                rooms->SaveRecord();
            }
            return int(QDialog::Accepted);
        });
        const int checks = form->Query->CheckData.size();
        click(form.get(), "button_save");
        QCOMPARE(prompts().texts(), QStringList());
        QCOMPARE(region, QString("001001001/一层"));
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_ROOM_TABLE WHERE ROOM_ID = '301' AND REGION_RECORD_ID = '001001001'"), 2);
        QCOMPARE(form->Query->CheckData.size(), checks);
        QVERIFY(form->DS->enabled());
        WindowRegistry::remove(kRoomExcelImportKind);
    }
    void import_data() { addBackendRows(); }
};

VELMORA_TEST_MAIN(TestRegisterBatch)
#include "tst_registerbatch.moc"
