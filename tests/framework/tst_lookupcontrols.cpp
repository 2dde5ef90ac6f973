/*
 * Checks that a lookup combo box and a lookup list box show, and write, the same field of a record
 * through a list taken from another table. Each test builds a Fixture, which creates two small
 * tables, binds both controls to one room query and one status query, and opens the queries last.
 * Reading goes from the current room's STATUS_ID to the matching list row; choosing goes the other
 * way, from the row's key into the record and, after a post, into the table. Since both controls
 * share the field, a choice in one is checked in the other as well. The last two tests cover the
 * focus colour and the form data source, which sets read-only state and colours.
 */
#include "TestSupport.h"
#include "Database.h"
#include "KQDataSourceUnit.h"
#include "KQEditUnit.h"
#include "SqlQuery.h"

#include <QVBoxLayout>

using namespace velmora;
using namespace velmora::test;

namespace {

// Two rooms whose STATUS_ID points into a table of statuses; the room query writes
// back through its modify statement. A shown window holds the lookup controls and
// a plain edit to move the focus to.
struct Fixture {
    // Members are destroyed in reverse order, so the window with its controls goes first, then the
    // data sources, then the queries and last the database. Moving the window above the sources
    // would leave controls bound to objects already gone.
    ScratchDb db;
    SqlQuery rooms, statuses;
    UpdateSql update;
    DataSource roomSrc, statusSrc;
    QWidget w;
    // Plain pointers are enough: adding the widgets to the layout makes the window their parent,
    // and it deletes them.
    QLineEdit *other = nullptr;
    TKQDBLookupComboBox *combo = nullptr;
    TKQDBLookupListBox *list = nullptr;

    explicit Fixture(Backend backend) : db(backend)
    {
        runSql(db.name(), "CREATE TABLE T_STATUS (STATUS_ID INTEGER NOT NULL PRIMARY KEY, STATUS_NAME VARCHAR(20))");
        runSql(db.name(), "CREATE TABLE T_ROOM (ROOM_ID VARCHAR(10) NOT NULL PRIMARY KEY, STATUS_ID INTEGER)");
        const QStringList names = {QStringLiteral("待售"), QStringLiteral("已预订"), QStringLiteral("已售")};
        // Ids start at 1 while list rows start at 0, so row 1 holds key 2. The tests rely on this
        // shift.
        for (int i = 0; i < names.size(); ++i)
            runSql(db.name(), "INSERT INTO T_STATUS (STATUS_ID, STATUS_NAME) VALUES (?, ?)", {i + 1, names[i]});
        runSql(db.name(), "INSERT INTO T_ROOM (ROOM_ID, STATUS_ID) VALUES ('101', 1)");
        runSql(db.name(), "INSERT INTO T_ROOM (ROOM_ID, STATUS_ID) VALUES ('102', 3)");

        statuses.setDatabaseName(db.name());
        statuses.setSql({"SELECT STATUS_ID, STATUS_NAME FROM T_STATUS ORDER BY STATUS_ID"});
        statusSrc.setDataset(&statuses);
        rooms.setDatabaseName(db.name());
        rooms.setSql({"SELECT ROOM_ID, STATUS_ID FROM T_ROOM ORDER BY ROOM_ID"});
        // The room is found by its old key, and STATUS_ID is the only column written back.
        update.setModifySql({"UPDATE T_ROOM SET STATUS_ID = :STATUS_ID WHERE ROOM_ID = :OLD_ROOM_ID"});
        rooms.setUpdateObject(&update);
        roomSrc.setDataset(&rooms);

        new QVBoxLayout(&w);
        other = new QLineEdit;
        w.layout()->addWidget(other);
        // Both controls are bound while the queries are still closed, so the tests also prove that
        // opening fills the list and selects the row.
        combo = bind(new TKQDBLookupComboBox);
        list = bind(new TKQDBLookupListBox);
        statuses.open();
        rooms.open();
    }
    template <typename T> T *bind(T *c)
    {
        w.layout()->addWidget(c);
        c->setDataSource(&roomSrc);
        c->setDataField("STATUS_ID");
        c->setListSource(&statusSrc);
        c->setKeyField("STATUS_ID");
        c->setListField("STATUS_NAME");
        return c;
    }
    bool show()
    {
        w.show();
        w.activateWindow();
        return QTest::qWaitForWindowActive(&w);
    }
    // Reads the table directly rather than the query, so it sees only what was really posted; -1
    // means that the room does not exist.
    qlonglong storedStatus(const QString &room) const
    {
        auto r = runSql(db.name(), "SELECT STATUS_ID FROM T_ROOM WHERE ROOM_ID = ?", {room});
        return r.next() ? r.value(0).toLongLong() : -1;
    }
    static void focus(QWidget *c)
    {
        // Gives the focus as the Tab key would, then handles pending events so that the effects of
        // entering and leaving are complete before the test looks.
        c->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }
};

} // namespace

class TestLookupControls : public QObject {
    Q_OBJECT
private slots:
    void init() { prompts().clear(); }

    // The shown item follows the bound field: on open, on scroll, on a value change,
    // and shows nothing for a key the list does not hold.
    void shownItemFollowsRecord_data() { addBackendRows(); }
    void shownItemFollowsRecord()
    {
        Fixture f(currentBackend());
        QCOMPARE(f.combo->count(), 3);
        QCOMPARE(f.list->count(), 3);
        QCOMPARE(f.combo->currentText(), QStringLiteral("待售"));
        QCOMPARE(f.list->currentItem()->text(), QStringLiteral("待售"));

        // Moves to room 102, whose status 3 is the third list row, index 2.
        f.rooms.next();
        QCOMPARE(f.combo->currentText(), QStringLiteral("已售"));
        QCOMPARE(f.list->currentRow(), 2);

        f.rooms.edit();
        f.rooms["STATUS_ID"]->setValue(2);
        QCOMPARE(f.combo->currentText(), QStringLiteral("已预订"));
        QCOMPARE(f.list->currentRow(), 1);

        // Key 9 is valid in the room's field but has no status row yet, so both controls must
        // deselect rather than keep the previous text.
        f.rooms["STATUS_ID"]->setValue(9);
        QCOMPARE(f.combo->currentIndex(), -1);
        QCOMPARE(f.list->currentRow(), -1);
        // Cancelling brings back the stored 3, and the controls must follow that change too.
        f.rooms.cancel();
        QCOMPARE(f.combo->currentText(), QStringLiteral("已售"));

        // A list reopened with another row shows it at once.
        runSql(f.db.name(), "INSERT INTO T_STATUS (STATUS_ID, STATUS_NAME) VALUES (9, ?)", {QStringLiteral("保留")});
        f.statuses.refresh();
        QCOMPARE(f.combo->count(), 4);
        f.rooms.edit();
        f.rooms["STATUS_ID"]->setValue(9);
        QCOMPARE(f.list->currentItem()->text(), QStringLiteral("保留"));
        f.rooms.cancel();
    }

    // Choosing a row puts the record into edit, writes the row's key, and the post
    // stores it; the list cursor does not move.
    void choosingWritesKey_data() { addBackendRows(); }
    void choosingWritesKey()
    {
        Fixture f(currentBackend());
        QVERIFY(f.show());
        // The argument is a row index: row 1 is status 2, not status 1.
        QVERIFY(f.combo->choose(1));
        QCOMPARE(f.rooms.state(), DatasetState::Edit);
        QCOMPARE(f.rooms["STATUS_ID"]->asInteger(), 2);
        QCOMPARE(f.list->currentRow(), 1);
        // The status query must stay on its first record; other controls using the same list would
        // otherwise jump with each choice.
        QCOMPARE(f.statuses.recNo(), 1);
        f.rooms.post();
        QCOMPARE(f.storedStatus("101"), 2);

        // The list box by the user's click.
        f.rooms.next();
        // Room 102 holds status 3, so clicking the first row is a real change, to key 1.
        QListWidgetItem *it = f.list->item(0);
        // The click goes to the viewport because item views receive mouse input there, and
        // visualItemRect gives its rectangle in viewport coordinates.
        QTest::mouseClick(f.list->viewport(), Qt::LeftButton, {}, f.list->visualItemRect(it).center());
        QCOMPARE(f.rooms.state(), DatasetState::Edit);
        QCOMPARE(f.rooms["STATUS_ID"]->asInteger(), 1);
        QCOMPARE(f.combo->currentText(), QStringLiteral("待售"));
        f.rooms.post();
        QCOMPARE(f.storedStatus("102"), 1);
        // The second post must not touch the room saved before it.
        QCOMPARE(f.storedStatus("101"), 2);
    }

    // A read-only link, or a data source that does not start editing by itself while
    // browsing, refuses the choice and the shown item goes back.
    void choiceRefusedWithoutEdit_data() { addBackendRows(); }
    void choiceRefusedWithoutEdit()
    {
        Fixture f(currentBackend());
        f.combo->setReadOnly(true);
        QVERIFY(!f.combo->choose(2));
        QCOMPARE(f.combo->currentText(), QStringLiteral("待售"));
        QCOMPARE(f.rooms.state(), DatasetState::Browse);

        // The list box was not made read-only, so here the switched-off automatic edit alone
        // refuses the choice.
        f.roomSrc.setAutoEdit(false);
        QVERIFY(!f.list->choose(2));
        QCOMPARE(f.list->currentRow(), 0);
        QCOMPARE(f.rooms["STATUS_ID"]->asInteger(), 1);
        // Once the record has been put into edit explicitly, the same choice succeeds although
        // automatic edit is still off.
        f.rooms.edit();
        QVERIFY(f.list->choose(2));
        QCOMPARE(f.rooms["STATUS_ID"]->asInteger(), 3);
        f.rooms.cancel();
    }

    // Focus colour on entry, the colour back on exit; switched off it never changes.
    void focusColour_data()
    {
        QTest::addColumn<bool>("useCombo");
        QTest::addColumn<bool>("colorChange");
        QTest::newRow("combo") << true << true;
        QTest::newRow("combo-off") << true << false;
        QTest::newRow("list") << false << true;
        QTest::newRow("list-off") << false << false;
    }
    void focusColour()
    {
        QFETCH(bool, useCombo);
        QFETCH(bool, colorChange);
        Fixture f(Backend::SQLite);
        QWidget *c = useCombo ? static_cast<QWidget *>(f.combo) : f.list;
        // A cast across from the widget side of the object to its focus side, which only a
        // run-time cast can do from a QWidget pointer. It gives null if the control lacks that
        // base, hence the check below.
        KQFocusControl *fc = dynamic_cast<KQFocusControl *>(c);
        QVERIFY(fc);
        QCOMPARE(fc->ColorOnFocus(), clAqua());
        fc->setFocusColorChange(colorChange);
        // Yellow differs from the focus colour, so both the change and the return can be seen.
        const QColor before(Qt::yellow);
        fc->setColor(before);
        QVERIFY(f.show());
        Fixture::focus(c);
        QVERIFY(c->hasFocus());
        QCOMPARE(fc->Color(), colorChange ? clAqua() : before);
        Fixture::focus(f.other);
        QCOMPARE(fc->Color(), before);
    }

    // The form's data source: read-only while browsing unless tagged 2 or 200, and
    // coloured by state.
    void dataSourceRules_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<bool>("browseReadOnly");
        QTest::newRow("plain") << 0 << true;
        QTest::newRow("tag 2") << 2 << false;
        QTest::newRow("tag 200") << 200 << false;
    }
    void dataSourceRules()
    {
        QFETCH(int, tag);
        QFETCH(bool, browseReadOnly);
        Dataset data;
        data.defineField("STATUS_ID", FieldType::Integer);
        data.open();
        // One posted record leaves the dataset browsing, the state the first checks need, and
        // gives edit() a row to work on.
        data.append();
        data.post();
        QWidget form;
        auto *ds = new TKQDataSource(&form);
        ds->setDataset(&data);
        auto *combo = new TKQDBLookupComboBox(&form);
        auto *list = new TKQDBLookupListBox(&form);
        for (QWidget *c : {static_cast<QWidget *>(combo), static_cast<QWidget *>(list)}) {
            // The tag is set before the state hook runs, since the read-only rule for browsing
            // depends on it.
            setControlTag(c, tag);
            c->setProperty("dataField", "STATUS_ID");
        }
        combo->setDataSource(ds);
        list->setDataSource(ds);
        ds->ActiveColor = true;
        // Comes after the controls are bound and colouring is switched on. The checks right below
        // show that the current state is applied at once, without waiting for a change of state.
        ds->HookStateChange();
        QCOMPARE(combo->readOnly(), browseReadOnly);
        QCOMPARE(list->readOnly(), browseReadOnly);
        QCOMPARE(combo->Color(), ds->BrowseColor);
        QCOMPARE(list->Color(), ds->BrowseColor);
        // While editing, the tag no longer matters: both controls are writable in all three cases.
        data.edit();
        QVERIFY(!combo->readOnly());
        QVERIFY(!list->readOnly());
        QCOMPARE(combo->Color(), ds->EditColor);
        QCOMPARE(list->Color(), ds->EditColor);
    }
};

VELMORA_TEST_MAIN(TestLookupControls)
#include "tst_lookupcontrols.moc"
