/*
 * Checks that TKQDataSource adjusts a window's controls whenever its dataset changes state:
 * read-only flags, base colours, and which buttons, lists and grids are enabled. Form builds a
 * window with one posted record and controls that differ by class and tag. A test sets rights or
 * flags, calls HookStateChange, which applies the current state at once, and then drives the
 * dataset through edit() and cancel(). What a control should do follows from its class, its tag
 * and the rights given.
 */
#include "TestSupport.h"
#include "DBControls.h"
#include "KQDataSourceUnit.h"

#include <QListWidget>
#include <QPushButton>
#include <QTableView>

using namespace velmora;
using namespace velmora::test;

// Stand-ins named as the kit's controls (the data source knows them by class name).
namespace standin {
class TKQListBox : public QListWidget {
    Q_OBJECT
public:
    using QListWidget::QListWidget;
};
class TKQDBGrid : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;
};
// Declaring buttonEnabled as a property lets it be read and set by name through the meta-object,
// without knowing this type.
class TKQDBComboEdit : public DBEdit {
    Q_OBJECT
    Q_PROPERTY(bool buttonEnabled READ buttonEnabled WRITE setButtonEnabled)
public:
    using DBEdit::DBEdit;
    bool buttonEnabled() const { return m_button; }
    void setButtonEnabled(bool on) { m_button = on; }

private:
    // Starts as true, so a button found off while browsing was switched off by the data source.
    bool m_button = true;
};
} // namespace standin

class TestKQDataSource : public QObject {
    Q_OBJECT

    struct Form {
        // Owns the data source and all the controls below as child widgets or objects, so the raw
        // pointers are never deleted by hand.
        QWidget form;
        Dataset ds;
        TKQDataSource *src = nullptr;
        DBEdit *plain, *tag2, *tag100, *tag3;
        standin::TKQDBComboEdit *combo, *combo6, *combo7;
        standin::TKQListBox *list, *list2;
        standin::TKQDBGrid *grid, *grid1;
        QPushButton *add, *edit, *del, *save, *cancel, *print, *speed;
        // Counts runs of the form's own state handler, which shows whether the hook still calls it
        // and how often.
        int formHandlerRuns = 0;

        Form()
        {
            ds.defineField("NAME", FieldType::String, 20);
            ds.open();
            ds.append();
            ds["NAME"]->setText("a");
            // Posting leaves the dataset in Browse before the source is attached, so each test
            // starts from that state.
            ds.post();
            src = new TKQDataSource(&form);
            src->setDataset(&ds);
            // The tag is what sets these editors apart; all of them are bound to the same field.
            auto makeEdit = [this](const char *name, int tag) {
                auto *e = new DBEdit(&form);
                e->setObjectName(name);
                setControlTag(e, tag);
                e->setDataSource(src);
                e->setDataField("NAME");
                return e;
            };
            plain = makeEdit("KQDBEdit1", 0);
            tag2 = makeEdit("KQDBEdit2", 2);
            tag100 = makeEdit("KQDBEdit3", 100);
            tag3 = makeEdit("KQDBEdit4", 3);
            auto comboEdit = [this](int tag) {
                auto *c = new standin::TKQDBComboEdit(&form);
                setControlTag(c, tag);
                return c;
            };
            combo = comboEdit(0);
            combo6 = comboEdit(6);
            combo7 = comboEdit(7);
            list = new standin::TKQListBox(&form);
            list2 = new standin::TKQListBox(&form);
            setControlTag(list2, 2);
            grid = new standin::TKQDBGrid(&form);
            grid1 = new standin::TKQDBGrid(&form);
            setControlTag(grid1, 1);
            auto button = [this] { return new QPushButton(&form); };
            add = button();
            edit = button();
            del = button();
            save = button();
            cancel = button();
            print = button();
            speed = button();
            src->Button_Add = add;
            src->Button_Edit = edit;
            src->Button_Delete = del;
            src->Button_Save = save;
            src->Button_Cancel = cancel;
            src->Button_Print = print;
            src->SpeedButton1 = speed;
            // Two different colours, so a check of the base colour tells which state was applied
            // last.
            src->BrowseColor = QColor(Qt::yellow);
            src->EditColor = QColor(Qt::white);
            src->ActiveColor = true;
            // Set before any test calls HookStateChange, so the hook finds a handler already in
            // place and has to keep it running.
            src->setOnStateChange([this](DataSource *) { ++formHandlerRuns; });
        }
    };

    static QColor base(QWidget *w) { return w->palette().color(QPalette::Base); }

private slots:
    void coloursReadOnlyAndButtonsByState()
    {
        Form f;
        f.src->HookStateChange();
        QCOMPARE(f.formHandlerRuns, 1); // runs once at once
        // Hooking twice must not chain the handler twice: the count stays at 1 here and reaches 2,
        // not 3, after the single change to Edit below.
        f.src->HookStateChange();
        QCOMPARE(f.formHandlerRuns, 1); // only once
        QCOMPARE(f.ds.state(), DatasetState::Browse);
        QVERIFY(f.plain->isReadOnly());
        QCOMPARE(base(f.plain), QColor(Qt::yellow));
        QVERIFY(f.add->isEnabled() && f.edit->isEnabled() && f.speed->isEnabled());
        QVERIFY(!f.save->isEnabled() && !f.cancel->isEnabled());
        QVERIFY(f.grid->isEnabled());
        QVERIFY(!f.combo->buttonEnabled());
        // Tag 6 turns the rule round: its button works while browsing and is off while editing,
        // the opposite of tag 0.
        QVERIFY(f.combo6->buttonEnabled());
        QVERIFY(f.list->isEnabled());

        f.ds.edit();
        QCOMPARE(f.formHandlerRuns, 2);
        QVERIFY(!f.plain->isReadOnly());
        QCOMPARE(base(f.plain), QColor(Qt::white));
        QVERIFY(f.tag2->isReadOnly());     // always read-only
        QVERIFY(f.tag3->isReadOnly());     // read-only and out of the tab order
        // ClickFocus leaves the editor reachable with the mouse while the Tab key skips it.
        QCOMPARE(f.tag3->focusPolicy(), Qt::ClickFocus);
        QVERIFY(!f.add->isEnabled() && !f.edit->isEnabled() && !f.speed->isEnabled());
        QVERIFY(f.save->isEnabled() && f.cancel->isEnabled());
        QVERIFY(!f.grid->isEnabled());
        QVERIFY(f.grid1->isEnabled());     // tag 1 keeps its setting
        QVERIFY(f.combo->buttonEnabled());
        QVERIFY(!f.combo6->buttonEnabled());
        QVERIFY(!f.combo7->buttonEnabled());
        QVERIFY(f.combo7->isReadOnly());   // tag 7 always read-only
        QVERIFY(!f.combo->isReadOnly());
        QVERIFY(!f.list->isEnabled());     // lists only while browsing
        QVERIFY(f.list2->isEnabled());     // tagged 2: always
        // Cancelling goes back to Browse, and the browsing settings must return with it, not just
        // be right the first time.
        f.ds.cancel();
        QVERIFY(f.add->isEnabled());
        QVERIFY(f.plain->isReadOnly());
    }

    void tag100Untouched()
    {
        Form f;
        QPalette p = f.tag100->palette();
        // Magenta is neither the browsing nor the editing colour, so any repainting would show. It
        // is set before the hook, which already applies a state when called.
        p.setColor(QPalette::Base, Qt::magenta);
        f.tag100->setPalette(p);
        f.tag100->setReadOnly(false);
        f.src->HookStateChange();
        f.ds.edit();
        f.ds.cancel();
        QCOMPARE(base(f.tag100), QColor(Qt::magenta));
        QVERIFY(!f.tag100->isReadOnly());
    }

    // Rights only ever disable; with the colouring off nothing changes but the form's handler runs.
    void rightsAndActiveColorOff()
    {
        Form f;
        // Rights are set before the hook because it applies them at once; the buttons are then
        // checked without any further state change.
        f.src->RightAdd = false;
        f.src->RightPrint = false;
        f.src->HookStateChange();
        QVERIFY(!f.add->isEnabled());
        QVERIFY(!f.print->isEnabled());
        QVERIFY(f.edit->isEnabled());
        f.ds.edit();
        QVERIFY(!f.add->isEnabled());
        // RightEdit is not touched here, yet the button goes off: the state and the right must
        // both allow it.
        QVERIFY(!f.edit->isEnabled()); // a right that is given does not enable it while editing
        f.ds.cancel();
        QVERIFY(!f.add->isEnabled());
        QVERIFY(f.edit->isEnabled());

        // Switched off while browsing, so the controls should stay frozen in their browsing look
        // although the dataset goes to Edit; only the handler count moves on.
        f.src->ActiveColor = false;
        const int runs = f.formHandlerRuns;
        f.ds.edit();
        QCOMPARE(f.formHandlerRuns, runs + 1);
        QVERIFY(f.plain->isReadOnly());
        QVERIFY(f.edit->isEnabled());
        QVERIFY(!f.save->isEnabled());
        QCOMPARE(base(f.plain), QColor(Qt::yellow));
        f.ds.cancel();
    }

    // Master and detail variants walk only their own controls.
    void masterAndDetailVariants()
    {
        Form f;
        auto *detail = new DBEdit(&f.form);
        // Tags 500 and 502 mark controls of the detail part; 502 stays read-only even in Edit, as
        // tag 2 does among the master's.
        setControlTag(detail, 500);
        auto *detailRo = new DBEdit(&f.form);
        setControlTag(detailRo, 502);
        // Made writable by hand, since a walk in Browse would make it read-only; still being
        // writable after the hook proves it was passed over.
        detail->setReadOnly(false);
        f.src->IS_MASTER_CHANGE = true;
        f.src->HookStateChange();
        QVERIFY(f.plain->isReadOnly());
        QVERIFY(!detail->isReadOnly()); // the master's walk leaves the detail's controls
        // The flags are swapped after hooking, with no second call to HookStateChange, so they
        // have to be read at each state change.
        f.src->IS_MASTER_CHANGE = false;
        f.src->IS_DETAIL_CHANGE = true;
        // The same trick the other way round: returning to Browse would lock this editor if the
        // detail's walk reached it.
        f.plain->setReadOnly(false);
        f.ds.edit();
        QVERIFY(!detail->isReadOnly());
        QVERIFY(detailRo->isReadOnly());
        f.ds.cancel();
        QVERIFY(detail->isReadOnly());
        QVERIFY(!f.plain->isReadOnly()); // the detail's walk leaves the master's
    }
};

VELMORA_TEST_MAIN(TestKQDataSource)
#include "tst_kqdatasource.moc"
