#include "TestSupport.h"
#include "KQFun.h"
#include "KQTreeViewUnit.h"

using namespace velmora;
using namespace velmora::test;

namespace {

// Regions of three levels under the root: G001 > G001001 > G001001001 > G001001001001.
void makeRegions(const QString &db)
{
    QVERIFY(ExecSQL(db, "CREATE TABLE T_REGION (REGION_RECORD_ID VARCHAR(30) NOT NULL, REGION_NAME VARCHAR(40), "
                        "PRIOR_ID VARCHAR(30), ORDER_ID INTEGER, CONSTRAINT PK_T_REGION PRIMARY KEY (REGION_RECORD_ID))"));
    const QList<QStringList> rows = {
        {"G001001", "一期", "G001", "2"},       {"G001002", "二期", "G001", "1"},
        {"G001001001", "1栋", "G001001", "1"},  {"G001001002", "2栋", "G001001", "2"},
        {"G001001001001", "1单元", "G001001001", "1"},
        {"O'X001", "带引号", "O'X", "1"},
    };
    for (const QStringList &r : rows)
        QVERIFY(ExecSQL(db, "INSERT INTO T_REGION (REGION_RECORD_ID, REGION_NAME, PRIOR_ID, ORDER_ID) VALUES (?, ?, ?, ?)",
                        {r[0], r[1], r[2], r[3].toInt()}));
}

const QString kList = "SELECT REGION_RECORD_ID,REGION_NAME,ORDER_ID FROM T_REGION WHERE PRIOR_ID = ";
const QString kCount = "SELECT Count(REGION_RECORD_ID) FROM T_REGION WHERE PRIOR_ID = ";

// A picker's tree: every level listed and counted, the count off below the units.
struct RegionTree {
    TKQTreeView tree;
    QList<int> expandedLevels;
    QStringList changes;

    explicit RegionTree(const QString &db, const QString &rootId = "G001")
    {
        tree.RootID = rootId;
        tree.RootName = "房产项目";
        tree.DataBaseName = db;
        tree.OnExpanding = [this](TKQTreeView *t, QTreeWidgetItem *node, bool &) {
            const int level = TKQTreeView::nodeLevel(node);
            expandedLevels << level;
            t->SetLevel(0, kList, " ORDER BY ORDER_ID", "C", "", 0);
            t->SetLevel(1, level < 2 ? kCount : QString(), "", "C", "", 0);
        };
        tree.OnChange = [this](TKQTreeView *t, QTreeWidgetItem *node) { changes << t->GetNodeID(node); };
        tree.HookEvents();
        tree.SetLevel(1, "", "", "A", "", 0);
    }
    QTreeWidgetItem *child(QTreeWidgetItem *parent, const QString &text)
    {
        for (int i = 0; i < parent->childCount(); ++i)
            if (parent->child(i)->text(0) == text)
                return parent->child(i);
        return nullptr;
    }
};

QStringList childTexts(const QTreeWidgetItem *node)
{
    QStringList out;
    for (int i = 0; i < node->childCount(); ++i)
        out << node->child(i)->text(0);
    return out;
}

} // namespace

class TestTreeView : public QObject {
    Q_OBJECT
private slots:
    void init() { prompts().clear(); }

    // Each level is read only when its node is first opened; a loaded node is not read again.
    void lazyThreeLevels_data() { addBackendRows(); }
    void lazyThreeLevels()
    {
        ScratchDb db(currentBackend());
        makeRegions(db.name());
        RegionTree rt(db.name());
        rt.tree.LoadTree();

        QTreeWidgetItem *root = rt.tree.rootNode();
        QVERIFY(root);
        QVERIFY(root->isExpanded());
        QCOMPARE(rt.expandedLevels, QList<int>{0});
        QCOMPARE(childTexts(root), (QStringList{"二期", "一期"}));   // by ORDER_ID
        QCOMPARE(rt.tree.imageIndex(root), int(TKQTreeView::ImageOpen));

        QTreeWidgetItem *phase1 = rt.child(root, "一期");
        QTreeWidgetItem *phase2 = rt.child(root, "二期");
        // Counted: one has children (a placeholder, not read yet), the other is a leaf.
        QCOMPARE(childTexts(phase1), QStringList{"temp"});
        QCOMPARE(rt.tree.imageIndex(phase1), int(TKQTreeView::ImageClosed));
        QCOMPARE(phase2->childCount(), 0);
        QCOMPARE(rt.tree.imageIndex(phase2), int(TKQTreeView::ImageLeaf));
        QCOMPARE(rt.tree.GetNodeID(phase1), QString("G001001"));
        QVERIFY(!rt.tree.hasRecord(phase1->child(0)));
        QCOMPARE(rt.tree.recordCount(), 3);

        phase1->setExpanded(true);
        QCOMPARE(rt.expandedLevels, (QList<int>{0, 1}));
        QCOMPARE(childTexts(phase1), (QStringList{"1栋", "2栋"}));
        QTreeWidgetItem *b1 = rt.child(phase1, "1栋");
        QCOMPARE(childTexts(b1), QStringList{"temp"});
        QCOMPARE(rt.child(phase1, "2栋")->childCount(), 0);

        b1->setExpanded(true);
        QCOMPARE(rt.expandedLevels, (QList<int>{0, 1, 2}));
        QCOMPARE(childTexts(b1), QStringList{"1单元"});
        QTreeWidgetItem *unit = b1->child(0);
        // The count is off at this depth: the unit is a leaf at once.
        QCOMPARE(unit->childCount(), 0);
        QCOMPARE(rt.tree.imageIndex(unit), int(TKQTreeView::ImageLeaf));
        QCOMPARE(TKQTreeView::nodeLevel(unit), 3);
        QCOMPARE(rt.tree.GetTopNodeID(unit), QString("G001001"));
        QCOMPARE(rt.tree.GetTopNodeName(unit), QString("一期"));
        QCOMPARE(rt.tree.GetTopNodeID(root), QString("G001"));
        QCOMPARE(rt.tree.recordCount(), 6);

        // Opening a loaded node again neither calls the form nor reads the table.
        QVERIFY(ExecSQL(db.name(), "INSERT INTO T_REGION (REGION_RECORD_ID, REGION_NAME, PRIOR_ID, ORDER_ID) "
                                   "VALUES ('G001001003', '3栋', 'G001001', 3)"));
        phase1->setExpanded(false);
        phase1->setExpanded(true);
        QCOMPARE(rt.expandedLevels, (QList<int>{0, 1, 2}));
        QCOMPARE(phase1->childCount(), 2);

        // A reload (the root made expandable again, as forms do) reads the new row.
        rt.tree.SetLevel(1, "", "", "A", "", 0);
        rt.tree.LoadTree();
        rt.tree.rootNode()->child(1)->setExpanded(true);
        QCOMPARE(childTexts(rt.tree.rootNode()->child(1)), (QStringList{"1栋", "2栋", "3栋"}));
        QVERIFY(prompts().texts().isEmpty());
    }

    // The parent's ID reaches the statement as a value, quotes and all.
    void keyWithQuote()
    {
        ScratchDb db(Backend::SQLite);
        makeRegions(db.name());
        RegionTree rt(db.name(), "O'X");
        rt.tree.LoadTree();
        QCOMPARE(childTexts(rt.tree.rootNode()), QStringList{"带引号"});
    }

    void selectionAndDeletion()
    {
        ScratchDb db(Backend::SQLite);
        makeRegions(db.name());
        RegionTree rt(db.name());
        rt.tree.SetColor = true;
        rt.tree.LoadTree();
        QTreeWidgetItem *root = rt.tree.rootNode();

        // The first selection after loading is kept from the form; the next reaches it.
        rt.tree.setCurrentItem(root->child(0));
        QVERIFY(rt.changes.isEmpty());
        QVERIFY(!rt.tree.SetColor);
        rt.tree.setCurrentItem(root->child(1));
        QCOMPARE(rt.changes, QStringList{"G001001"});
        QCOMPARE(rt.tree.selectedNode(), root->child(1));

        QTreeWidgetItem *phase1 = root->child(1);
        phase1->setExpanded(true);
        const int records = rt.tree.recordCount();
        QVERIFY(!rt.tree.DeleteNode(phase1, false));
        QCOMPARE(prompts().last(), QString("请先删除该节点的子节点"));
        QCOMPARE(rt.tree.recordCount(), records);
        QCOMPARE(root->childCount(), 2);

        QVERIFY(rt.tree.DeleteNode(phase1, true));
        QCOMPARE(rt.tree.recordCount(), records - 3);
        QCOMPARE(childTexts(root), QStringList{"二期"});

        // Node names and texts.
        rt.tree.SetNodeTextByID("G001002", "二期（新）");
        QCOMPARE(root->child(0)->text(0), QString("二期（新）"));
        rt.tree.SetNodeName(root->child(0), "改名");
        QCOMPARE(rt.tree.GetNodeName(root->child(0)), QString("改名"));
        QCOMPARE(root->child(0)->text(0), QString("二期（新）"));
        QCOMPARE(rt.tree.GetNodeID(nullptr), QString());

        // A node a form adds is counted like a loaded one: it has a child, so it is expandable.
        QVERIFY(ExecSQL(db.name(), "INSERT INTO T_REGION (REGION_RECORD_ID, REGION_NAME, PRIOR_ID, ORDER_ID) "
                                   "VALUES ('G001003001', '9栋', 'G001003', 1)"));
        QTreeWidgetItem *added = rt.tree.AddNode(root, "三期", "G001003");
        QCOMPARE(childTexts(added), QStringList{"temp"});
        QCOMPARE(rt.tree.GetNodeID(added), QString("G001003"));

        // No root name: refused, the old nodes stay.
        rt.tree.RootName.clear();
        rt.tree.LoadTree();
        QCOMPARE(prompts().last(), QString("没有节点ID或没有节点名称，不能建立节点"));
        QCOMPARE(rt.tree.rootNode(), root);
        QCOMPARE(root->childCount(), 2);

        QVERIFY(rt.tree.ClearTree());
        QCOMPARE(rt.tree.topLevelItemCount(), 0);
        QCOMPARE(rt.tree.recordCount(), 0);
    }

    // "A" and a count together give a node two placeholders; opening drops both.
    void twoPlaceholders()
    {
        ScratchDb db(Backend::SQLite);
        makeRegions(db.name());
        TKQTreeView tree;
        tree.RootID = "G001";
        tree.RootName = "房产项目";
        tree.DataBaseName = db.name();
        tree.HookEvents();
        tree.SetLevel(0, kList, " ORDER BY ORDER_ID", "C", "", 0);
        tree.SetLevel(1, kCount, "", "A", "", 0);
        tree.LoadTree();
        QTreeWidgetItem *phase1 = tree.rootNode()->child(1);
        QCOMPARE(childTexts(phase1), (QStringList{"temp", "temp"}));
        QCOMPARE(childTexts(tree.rootNode()->child(0)), QStringList{"temp"});   // "A" only: no children counted
        phase1->setExpanded(true);
        QCOMPARE(childTexts(phase1), (QStringList{"1栋", "2栋"}));
    }

    void placeholderAndCodeText()
    {
        ScratchDb db(Backend::SQLite);
        makeRegions(db.name());
        TKQTreeView tree;
        tree.RootID = "G001001";
        tree.RootName = "一期";
        tree.DataBaseName = db.name();
        tree.ImagesByLevel = true;
        tree.HookEvents();
        tree.SetLevel(0, "SELECT REGION_RECORD_ID,ORDER_ID FROM T_REGION WHERE PRIOR_ID = ", " ORDER BY ORDER_ID", "C",
                      "号", 3);
        tree.SetLevel(1, "", "", "A", "", 0);
        tree.LoadTree();
        QTreeWidgetItem *root = tree.rootNode();
        QCOMPARE(childTexts(root), (QStringList{"001号", "002号"}));
        QCOMPARE(tree.imageIndex(root->child(0)), 1);   // its level
        // A placeholder under a leaf: closed, and read on the next opening.
        QTreeWidgetItem *leafish = root->child(1);
        delete leafish->takeChild(0);
        QTreeWidgetItem *ph = tree.AddPlaceholderChild(leafish);
        QCOMPARE(ph->text(0), QString("temp"));
        QVERIFY(!leafish->isExpanded());
        leafish->setExpanded(true);
        QCOMPARE(leafish->childCount(), 0);   // G001001002 has no children
    }
};

VELMORA_TEST_MAIN(TestTreeView)
#include "tst_treeview.moc"
