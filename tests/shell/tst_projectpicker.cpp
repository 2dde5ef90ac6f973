/*
 * Checks which projects the picker offers under each rights setting and what it hands back to its
 * opener. The tree is already filled when the form has been constructed, so the region rows, the
 * rights rows and the global flags must be in place before that. DialogRunner::push queues a
 * handler that plays the user, and it has to be queued before ShowRegionRootSelect opens the
 * dialog. That function returns false when a project was chosen and true when none was.
 */
#include "TestSupport.h"
#include "KQGlobalUnit.h"
#include "KQTreeViewUnit.h"
#include "SelectRegionNameRootFormUnit.h"
#include "DataWindowFixture.h"

#include <QPushButton>

using namespace velmora;
using namespace velmora::test;

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);

// A prior of G001 makes the region a project. Any other prior makes it a child of that region, as
// with R11 under R1.
void addRegion(const QString &id, const QString &prior, const QString &name, int order)
{
    addRow(kDb, "KQ_REGION_TABLE", {{"REGION_RECORD_ID", id}, {"PRIOR_ID", prior}, {"REGION_NAME", name}, {"ORDER_ID", order}});
}

// Lists the top level only, in tree order, so comparing the result also checks the sorting.
QStringList names(TKQTreeView *tree)
{
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        out << tree->GetNodeName(tree->topLevelItem(i));
    return out;
}

} // namespace

class TestProjectPicker : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        startWindowTest();
        // G() is shared by all tests in the program, so each one starts again from rights off and
        // the ordinary user U01.
        G().RegionRightsEnabled = false;
        G().IsSystemUser = false;
        G().CurrentUserID = QStringLiteral("U01");
    }

    // Projects offered under each rights setting; the first is chosen and returned.
    void listAndChoice_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<bool>("rights");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QStringList>("expected");
        // This is the order of ORDER_ID 1, 2, 3. The test inserts the rows as 3, 1, 2, so
        // insertion order would not pass.
        const QStringList all{"东区", "西区", "北区"};
        addBackendTable([&](const BackendRow &row) {
            row("rights off") << false << false << all;
            // U01 has rights rows for R1 and R3 only, so seeing 西区 as well shows that a system
            // user is not filtered.
            row("rights on admin") << true << true << all;
            // 西区 is R2, which is granted to U02 alone, so it drops out of U01's list.
            row("rights on user") << true << false << QStringList{"东区", "北区"};
        });
    }
    void listAndChoice()
    {
        QFETCH(bool, rights);
        QFETCH(bool, admin);
        QFETCH(QStringList, expected);
        ScratchDb db(currentBackend());
        createSchema(kDb);
        addRegion("R3", "G001", "北区", 3);
        addRegion("R1", "G001", "东区", 1);
        addRegion("R2", "G001", "西区", 2);
        addRegion("R11", "R1", "一号楼", 1); // not a project: never offered
        for (const auto &[user, project] : {std::pair{"U01", "R1"}, {"U01", "R3"}, {"U02", "R2"}})
            addRow(kDb, "SYS_USER_REGION_RIGHT_TABLE", {{"USE_ID", user}, {"REGION_RECORD_ID", project}});
        G().RegionRightsEnabled = rights;
        G().IsSystemUser = admin;

        TSelectRegionNameRootForm form;
        QCOMPARE(form.windowTitle(), QString("房产项目选择窗口"));
        QCOMPARE(names(form.TreeView1), expected);

        // Choose the last node: its name and id come back to the opener.
        DialogRunner::push([](QDialog *d) {
            auto *f = static_cast<TSelectRegionNameRootForm *>(d);
            // The last node is used so that the result cannot come from the default choice of the
            // first. It is R3 in each row, at index 2 of three projects or index 1 of two.
            f->TreeView1->setCurrentItem(f->TreeView1->topLevelItem(f->TreeView1->topLevelItemCount() - 1));
            f->show();
            f->button_Ok->click();
            return f->result();
        });
        QString name = "old", id = "old";
        QVERIFY(!ShowRegionRootSelect(&form, name, id));
        QCOMPARE(name, expected.last());
        QCOMPARE(id, QString("R3"));
        QCOMPARE(form.NodeIndex, expected.size() - 1);

        // Cancel leaves both arguments as they were.
        DialogRunner::push([](QDialog *) { return int(QDialog::Rejected); });
        // The same form is used again after a successful choice, so these values also show that
        // the earlier result does not leak into a cancelled call.
        QString n2 = "keep", i2 = "keep";
        QVERIFY(ShowRegionRootSelect(&form, n2, i2));
        QCOMPARE(n2, QString("keep"));
        QCOMPARE(i2, QString("keep"));
    }

    // A user without project rights sees an empty picker and OK refuses.
    void noRightsEmpty()
    {
        ScratchDb db(Backend::SQLite);
        createSchema(kDb);
        addRegion("R1", "G001", "东区", 1);
        G().RegionRightsEnabled = true;
        TSelectRegionNameRootForm form;
        QCOMPARE(form.TreeView1->topLevelItemCount(), 0);
        // OK refuses and leaves the dialog's result at 0, which is Rejected. The opener therefore
        // sees the same outcome as a cancel.
        DialogRunner::push([](QDialog *d) {
            static_cast<TSelectRegionNameRootForm *>(d)->button_Ok->click();
            return d->result();
        });
        QString name, id;
        QVERIFY(ShowRegionRootSelect(&form, name, id));
        QCOMPARE(prompts().last(), QString("必须选择一个房产项目节点"));
        QVERIFY(name.isEmpty());
    }
};

VELMORA_TEST_MAIN(TestProjectPicker)
#include "tst_projectpicker.moc"
