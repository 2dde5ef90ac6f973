#include "TestSupport.h"
#include "DBControls.h"
#include "Dataset.h"
#include "KQDataSourceUnit.h"
#include "KQEditUnit.h"
#include "KQNDBGridUnit.h"

#include <QPushButton>
#include <cstring>

using namespace velmora;
using namespace velmora::test;

namespace {

// A form with its data set, data source, buttons and tagged controls.
struct Form {
    QWidget w;
    Dataset data;
    TKQDataSource *ds;
    QPushButton *add, *save, *print;
    TKQEdit *edit, *fixed;
    TKQListBox *list, *list2;
    TKQNDBGrid *grid, *grid1;
    DBEdit *label;
    int handlerRuns = 0;

    Form()
    {
        data.defineField("NAME", FieldType::String, 10);
        data.open();
        data.append();
        data.post();
        ds = new TKQDataSource(&w);
        ds->setDataset(&data);
        add = new QPushButton(&w);
        save = new QPushButton(&w);
        print = new QPushButton(&w);
        ds->Button_Add = add;
        ds->Button_Save = save;
        ds->Button_Print = print;
        edit = new TKQEdit(&w);
        fixed = new TKQEdit(&w);
        fixed->setProperty("Tag", 100);
        fixed->setReadOnly(true);
        list = new TKQListBox(&w);
        list2 = new TKQListBox(&w);
        list2->setProperty("Tag", 2);
        grid = new TKQNDBGrid(&w);
        grid1 = new TKQNDBGrid(&w);
        grid1->setProperty("Tag", 1);
        label = new DBEdit(&w);
        label->setProperty("Tag", 3);
        label->setDataSource(ds);
        label->setDataField("NAME");
        ds->setOnStateChange([this](DataSource *) { ++handlerRuns; });
        ds->ActiveColor = true;
    }
};

} // namespace

class TestKQDataSourceControls : public QObject {
    Q_OBJECT
private slots:
    void statesAndRights();
    void activeColorOff();
    void classNames();
};

void TestKQDataSourceControls::statesAndRights()
{
    Form f;
    f.ds->RightPrint = false;
    f.ds->HookStateChange();
    QCOMPARE(f.handlerRuns, 1); // runs once at installation
    QVERIFY(f.add->isEnabled());
    QVERIFY(!f.save->isEnabled());
    QVERIFY(!f.print->isEnabled()); // no print right
    QVERIFY(f.edit->isReadOnly());
    QCOMPARE(f.edit->Color(), f.ds->BrowseColor);
    QVERIFY(f.label->isReadOnly());

    f.data.edit();
    QVERIFY(!f.add->isEnabled());
    QVERIFY(f.save->isEnabled());
    QVERIFY(!f.print->isEnabled());
    QVERIFY(!f.edit->isReadOnly());
    QCOMPARE(f.edit->Color(), f.ds->EditColor);
    QVERIFY(f.fixed->isReadOnly()); // tag 100 untouched
    QVERIFY(!f.list->isEnabled());  // usable only while browsing
    QVERIFY(f.list2->isEnabled());  // tag 2 always enabled
    QVERIFY(!f.grid->isEnabled());  // list grids locked while editing
    QVERIFY(f.grid1->isEnabled());  // tag 1 keeps its setting
    QVERIFY(f.label->isReadOnly()); // tag 3 read-only in every state

    f.data.cancel();
    QVERIFY(f.add->isEnabled());
    QVERIFY(!f.save->isEnabled());
    QVERIFY(!f.print->isEnabled()); // a right that is False never enables
    QVERIFY(f.list->isEnabled());
    QVERIFY(f.grid->isEnabled());
    QCOMPARE(f.handlerRuns, 3);
}

void TestKQDataSourceControls::activeColorOff()
{
    Form f;
    f.ds->HookStateChange();
    f.ds->ActiveColor = false;
    f.data.edit();
    QVERIFY(f.add->isEnabled());
    QVERIFY(!f.save->isEnabled());
    QVERIFY(f.edit->isReadOnly());
    QCOMPARE(f.handlerRuns, 2); // the form's handler still runs
    // The query switches it through its property name.
    f.ds->setProperty("ActiveColor", true);
    QVERIFY(f.ds->ActiveColor);
    f.data.cancel();
}

VELMORA_TEST_MAIN(TestKQDataSourceControls)
// A class or one it derives from, named with or without its namespace; the same
// question asked twice (answers are kept) and through one buffer holding two names.
void TestKQDataSourceControls::classNames()
{
    QWidget w;
    auto *edit = new TKQEdit(&w);
    auto *grid = new TKQNDBGrid(&w);
    auto *label = new DBEdit(&w);
    const struct {
        const QObject *o;
        const char *name;
        bool is;
    } cases[] = {
        {edit, "TKQEdit", true},          {edit, "velmora::TKQEdit", true}, {edit, "QLineEdit", true},
        {edit, "QWidget", true},          {edit, "Edit", false},            {edit, "TKQDBEdit", false},
        {edit, "", false},                {label, "DBEdit", true},          {label, "TKQEdit", false},
        {grid, "TKQNDBGrid", true},       {grid, "TKQDBGrid", false},       {grid, "QTableView", true},
        {nullptr, "QWidget", false},      {edit, nullptr, false},
    };
    for (int round = 0; round < 2; ++round)
        for (const auto &c : cases)
            QVERIFY2(kqIsA(c.o, c.name) == c.is, c.name ? c.name : "(null)");
    char name[16] = "TKQEdit";
    QVERIFY(kqIsA(edit, name));
    std::strcpy(name, "QComboBox");
    QVERIFY(!kqIsA(edit, name));
    std::strcpy(name, "QLineEdit");
    QVERIFY(kqIsA(edit, name));
}

#include "tst_kqdatasource_controls.moc"
