// The room models of a project, opened by kind name as the register and the room
// forms open it: the order asked once a run, the areas following each other while
// typed, a model in use kept, a deleted model's pictures going with it, and the
// chosen model returned through OK or a double click.
#include "PropertyRequests.h"
#include "AttachmentFormsUnit.h"
#include "DataWindowFixture.h"
#include "DbError.h"
#include "KQLEditUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "RoomModelEditFormUnit.h"
#include "SelectEditFormUnit.h"
#include "SelectItemUnit.h"
#include "WindowRegistry.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

using namespace velmora;
using namespace velmora::test;

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);

// Public and inside area are fixed at 10 and 80, while the built area is free and need not be
// their sum. A test can therefore give "120" or "150" to steer the sorting, or to tell a stored
// built area from a computed one.
void storeModel(const QString &id, const QString &project, const QString &name, const QString &built)
{
    addRow(kDb, "KQ_ROOM_MODEL_TABLE", {{"MODEL_RECORD_ID", id}, {"REGION_RECORD_ID", project}, {"ROOM_MODEL", name},
                                        {"PUBLIC_AREA", 10}, {"INSIDE_AREA", 80}, {"BUILD_AREA", built}});
}

// The order question, answered with its item of that number (0: closed).
int g_asked = 0;
// Only queues the handler, so it must be called before the window that raises the question is
// shown. g_asked grows when a dialog really reaches the handler, which lets a test tell an asked
// question from a merely prepared one.
void answerOrder(int item)
{
    DialogRunner::push([item](QDialog *d) {
        ++g_asked;
        auto *f = qobject_cast<TSelectItemForm *>(d);
        // A dialog of another type is turned down like a closed question, but it has been counted
        // already.
        if (!f || item == 0)
            return int(QDialog::Rejected);
        // Items are numbered from 1 for the caller and from 0 in the form, so answerOrder(2)
        // clicks item(1). The choice has to be clicked before OK, because OK ends the dialog and
        // its result is what the runner gets back.
        QTest::mouseClick(f->item(item - 1), Qt::LeftButton);
        QTest::mouseClick(f->Button_ok, Qt::LeftButton);
        return f->result();
    });
}

// Creates the window by its registered name and hands it to the caller, who destroys it by reset
// or at the end of the test. The result is null when the name yields no TRoomModelEditForm.
std::unique_ptr<TRoomModelEditForm> openModels(const QString &project, bool mayAdd = true)
{
    auto *f = qobject_cast<TRoomModelEditForm *>(WindowRegistry::create("RoomModelEditForm", nullptr));
    if (!f)
        return nullptr;
    TUserRights rights;
    rights.Add = mayAdd;
    // The request goes in before the showing, since the showing is what asks the order and lists
    // the project's models.
    f->takeRequest(RoomModelRequest{.ProjectRecordId = project, .ProjectName = QStringLiteral("一期"), .Rights = rights});
    showWindow(f);
    return std::unique_ptr<TRoomModelEditForm>(f);
}

// Reads the rows by number in the order the query holds them, so comparing the list checks the
// sorting as well as the content.
QStringList names(TKQQuery *q)
{
    QStringList out;
    for (int r = 0; r < q->recordCount(); ++r)
        out << q->fieldByName("ROOM_MODEL")->valueAt(r).toString().trimmed();
    return out;
}

// Yields one value, so a statement without a WHERE clause is only meaningful while its table holds
// a single row, as in newModel.
QString stored(const QString &sql) { return GetSQLValueStr(kDb, sql).trimmed(); }

} // namespace

class TestRoomModels : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and each of its data rows. The chosen order
    // outlives a window, so without clearing it a later test would inherit the order of an earlier
    // one and the question would not come up.
    void init()
    {
        startWindowTest();
        G().CurrentUserID = "U01";
        G().CurrentUserName = "张三";
        RoomModelOrder().clear();
        g_asked = 0;
    }

    // The order is asked at the first showing only; closing the question leaves the
    // rows unordered and asks again next time. Only the project's models are listed.
    void orderAskedOnce()
    {
        WindowDb db(Backend::SQLite);
        storeModel("M1", "001", "B户型", "120");
        storeModel("M2", "001", "A户型", "150");
        storeModel("M3", "002", "C户型", "90");
        answerOrder(0);
        auto f = openModels("001");
        QCOMPARE(g_asked, 1);
        QCOMPARE(RoomModelOrder(), QString());
        QCOMPARE(f->Query->recordCount(), 2);
        f.reset();

        // Item 2 sorts by built area: 120 comes before 150, so B户型 precedes A户型. Sorting by name
        // would give the reverse, which is why the areas run against the names.
        answerOrder(2);
        f = openModels("001");
        QCOMPARE(g_asked, 2);
        QCOMPARE(names(f->Query), (QStringList{"B户型", "A户型"}));
        QCOMPARE(f->windowTitle(), QString("户型资料录入编辑窗口"));
        QCOMPARE(f->Label1->text(), QString("一期"));
        f.reset();

        // No answer is queued here, and the count staying at 2 shows that the remembered order was
        // used without a question.
        f = openModels("001");
        QCOMPARE(g_asked, 2);
        QCOMPARE(RoomModelOrder(), QString(" ORDER BY BUILD_AREA"));
        screenshot(f.get(), "RoomModelEditForm");
    }

    // While one area is typed the others follow; with the partner area empty nothing changes.
    void areasFollow_data()
    {
        QTest::addColumn<QString>("publicArea");
        QTest::addColumn<QString>("insideArea");
        QTest::addColumn<QString>("typedBox");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::newRow("inside typed after public") << "12.5" << "" << "DBEditInside" << "80" << "BUILD_AREA" << "92.5";
        QTest::newRow("inside typed, public empty") << "" << "" << "DBEditInside" << "80" << "BUILD_AREA" << "";
        QTest::newRow("public typed after inside") << "" << "80" << "DBEditPublic" << "7.25" << "BUILD_AREA" << "87.25";
        // A typed built area changes the public area, not the inside one: 100.5 - 80 = 20.5.
        QTest::newRow("built typed after inside") << "" << "80" << "DBEditBuild" << "100.5" << "PUBLIC_AREA" << "20.5";
        QTest::newRow("built typed, inside empty") << "" << "" << "DBEditBuild" << "100" << "PUBLIC_AREA" << "";
    }
    void areasFollow()
    {
        QFETCH(QString, publicArea);
        QFETCH(QString, insideArea);
        QFETCH(QString, typedBox);
        QFETCH(QString, typed);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        WindowDb db(Backend::SQLite);
        // An order set beforehand keeps the question from coming up, so no answer has to be
        // queued.
        RoomModelOrder() = " ORDER BY ROOM_MODEL";
        auto f = openModels("001");
        press(f.get(), Qt::Key_F5);
        typeInto(f.get(), "DBEditModel", "A户型");
        if (!publicArea.isEmpty())
            typeInto(f.get(), "DBEditPublic", publicArea);
        if (!insideArea.isEmpty())
            typeInto(f.get(), "DBEditInside", insideArea);
        // The box under test is typed last, after the other areas are in place, because the
        // calculation follows the typing.
        typeInto(f.get(), typedBox, typed);
        const Decimal got = StrToMoney(f->Query->fieldByName(field)->asString());
        // An empty expectation stands for a null field, which keeps "left alone" apart from a
        // computed zero. Normalizing drops trailing zeros, so 92.50 would still match "92.5".
        QCOMPARE(f->Query->fieldByName(field)->isNull() ? QString() : got.normalized().toString(), expected);
    }

    // A new model belongs to the project, is saved with the window's stamps and
    // marks the models changed; the room structure comes from its value list.
    void newModel_data() { addBackendRows(); }
    void newModel()
    {
        WindowDb db(currentBackend());
        addRow(kDb, "KQ_ROOM_FORMAT_TABLE", {{"ROOM_FORMAT", "三室两厅"}});
        RoomModelOrder() = " ORDER BY ROOM_MODEL";
        auto f = openModels("001");
        QVERIFY(!f->ModelsChanged);
        press(f.get(), Qt::Key_F5);
        typeInto(f.get(), "DBEditModel", "A户型");
        // Must be queued before the button is clicked, as the click opens the picker. An empty
        // value list is rejected, which leaves the format unset and makes the later check of
        // ROOM_FORMAT fail.
        DialogRunner::push([](QDialog *d) {
            auto *picker = qobject_cast<TSelectEditForm *>(d);
            if (!picker || picker->Query->isEmpty())
                return int(QDialog::Rejected);
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(f->DBEditFormat->button(), Qt::LeftButton);
        QVERIFY(f->DBEditPublic->hasFocus());
        typeInto(f.get(), "DBEditPublic", "12.5");
        typeInto(f.get(), "DBEditInside", "80");
        press(f.get(), Qt::Key_F8);
        // An empty list means that saving raised neither a refusal nor a question.
        QCOMPARE(prompts().texts(), QStringList());
        QVERIFY(f->ModelsChanged);
        QVERIFY(WindowChanged(f.get()));
        QCOMPARE(stored("SELECT REGION_RECORD_ID FROM KQ_ROOM_MODEL_TABLE"), QString("001"));
        QCOMPARE(stored("SELECT ROOM_FORMAT FROM KQ_ROOM_MODEL_TABLE"), QString("三室两厅"));
        QCOMPARE(stored("SELECT CREATE_NAME FROM KQ_ROOM_MODEL_TABLE"), QString("张三"));
        QVERIFY(stored("SELECT MODEL_RECORD_ID FROM KQ_ROOM_MODEL_TABLE").startsWith("M"));
        // The built area was never typed: 12.5 + 80 = 92.5 was filled in by the window and then
        // saved.
        QCOMPARE(StrToMoney(stored("SELECT BUILD_AREA FROM KQ_ROOM_MODEL_TABLE")).toString(1), QString("92.5"));
    }

    // OK (or a double click) returns the current model with its areas to the opener.
    void chosenModelReturned()
    {
        WindowDb db(Backend::SQLite);
        storeModel("M1", "001", "A户型", "90");
        storeModel("M2", "001", "B户型", "120");
        RoomModelOrder() = " ORDER BY ROOM_MODEL";
        auto f = openModels("001");
        // Rows count from 0, so with the order by name this is B户型, record M2.
        clickRow(f.get(), "DBGrid1", 1);
        QTest::mouseDClick(f->DBGrid1->viewport(), Qt::LeftButton, {},
                           f->DBGrid1->visualRect(f->DBGrid1->model()->index(1, 0)).center());
        QCOMPARE(f->result(), int(QDialog::Accepted));
        TKQQuery *q = f->findChild<TKQQuery *>("Query");
        QCOMPARE(q->fieldByName("MODEL_RECORD_ID")->asString().trimmed(), QString("M2"));
        QCOMPARE(q->fieldByName("ROOM_MODEL")->asString().trimmed(), QString("B户型"));
        // The stored 120 comes back although 10 + 80 is 90, so choosing a model does not recompute
        // its areas.
        QCOMPARE(StrToMoney(q->fieldByName("BUILD_AREA")->asString()).toString(0), QString("120"));
        QCOMPARE(StrToMoney(q->fieldByName("INSIDE_AREA")->asString()).toString(0), QString("80"));
        QCOMPARE(StrToMoney(q->fieldByName("PUBLIC_AREA")->asString()).toString(0), QString("10"));
    }

    // A model a room uses stays; one no room uses goes with its pictures and their
    // contents, and every picture content left without its picture row goes too.
    void deleteModel_data() { addBackendRows("used", {{"used by a room", true}, {"unused", false}}); }
    void deleteModel()
    {
        QFETCH(bool, used);
        WindowDb db(currentBackend());
        storeModel("M1", "001", "A户型", "90");
        storeModel("M2", "001", "B户型", "120");
        if (used)
            registerRows::addBareRoom("O1", "001", {}, {{"MODEL_RECORD_ID", "M1"}});
        for (const auto &[picture, model] : {std::pair{"P1", "M1"}, std::pair{"P2", "M2"}}) {
            addRow(kDb, "KQ_MODEL_MASTER_PICTURE_TABLE",
                   {{"PICTURE_RECORD_ID", picture}, {"MODEL_RECORD_ID", model}, {"PICTURE_TITLE_NAME", "a.jpg"}});
            addRow(kDb, "KQ_MODEL_DETAIL_PICTURE_TABLE", {{"PICTURE_RECORD_ID", picture}, {"PICTURE_SAVE_NAME", QByteArray("jpeg")}});
        }
        // This content has no row in the master table and belongs to no model.
        addRow(kDb, "KQ_MODEL_DETAIL_PICTURE_TABLE", {{"PICTURE_RECORD_ID", "LOST"}, {"PICTURE_SAVE_NAME", QByteArray("jpeg")}});
        RoomModelOrder() = " ORDER BY ROOM_MODEL";
        auto f = openModels("001");
        clickRow(f.get(), "DBGrid1", 0);
        // The confirmation is answered in advance, since F7 asks it while the key press is still
        // being handled.
        answerNext(true);
        press(f.get(), Qt::Key_F7);
        QCOMPARE(prompts().texts().last(), used ? QString("有该户型的房屋记录，不能删除该户型") : QString("请确认是否删除 ?"));
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_ROOM_MODEL_TABLE"), used ? 2 : 1);
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_MODEL_MASTER_PICTURE_TABLE"), used ? 2 : 1);
        // Three contents exist at first: P1, P2 and LOST. Deleting M1 removes P1 with its model
        // and LOST as a leftover, so only P2 remains. A refused deletion leaves all three, LOST
        // included.
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_MODEL_DETAIL_PICTURE_TABLE"), used ? 3 : 1);
        QCOMPARE(f->Query->recordCount(), used ? 2 : 1);
    }

    // The pictures button opens the model's picture list under the model and project names.
    void modelPictures()
    {
        WindowDb db(Backend::SQLite);
        storeModel("M1", "001", "A户型", "90");
        RoomModelOrder() = " ORDER BY ROOM_MODEL";
        auto f = openModels("001");
        QString title;
        QString owner;
        // The texts are copied out while the list is open, and the list is shown first so that its
        // label is read from a displayed window. With another dialog both strings stay empty and
        // the comparisons fail.
        DialogRunner::push([&](QDialog *d) {
            auto *list = qobject_cast<TSelectAttachmentForm *>(d);
            if (!list)
                return int(QDialog::Rejected);
            showWindow(list);
            title = list->Label1->text();
            owner = list->OwnerRecordId;
            return int(QDialog::Rejected);
        });
        click(f.get(), "button_picture");
        QCOMPARE(title, QString("A户型 一期"));
        QCOMPARE(owner, QString("M1"));
    }
};

VELMORA_TEST_MAIN(TestRoomModels)
#include "tst_roommodels.moc"
