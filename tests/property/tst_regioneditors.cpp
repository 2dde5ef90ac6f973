// The region editors (projects and buildings, units and floors, the agency
// company, the new-project dialog) driven on their named controls over a region
// query that the test opens as the register does, on either backend.
#include "PropertyRequests.h"
#include "DBControls.h"
#include "DataWindowFixture.h"
#include "Decimal.h"
#include "EditContractCompanyFormUnit.h"
#include "EditFloorFormUnit.h"
#include "KQBaseFormUnit.h"
#include "KQEditUnit.h"
#include "KQQueryUnit.h"
#include "KQTreeViewUnit.h"
#include "RegionEditFormUnit.h"
#include "SetRoomTypeFormUnit.h"
#include "WindowRegistry.h"

#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

using namespace velmora;
using namespace velmora::test;

namespace {

// Handed to the tree and to the stored-value reads below, so both look in the same database.
const QString kDb = QString::fromLatin1(kMainDatabaseName);

// Takes type and name before the order and passes them on in the order registerRows expects, so
// the seed lines read from id to parent to kind to name.
void addRegion(const QString &id, const QString &prior, const QString &type, const QString &name, int order)
{
    registerRows::addRegion(id, prior, name, order, type);
}

// Two projects; 东区 holds the building 一号楼 with a unit and a floor.
void seedRegions()
{
    // Below the projects each id is its parent's id plus three digits: 001 holds 001001, which
    // holds 001001001. RegionOpener::findNode cuts ids by that rule to find the parents. The
    // projects are the exception, as they hang under G001 without carrying it in their ids.
    addRegion("001", "G001", "项目", "东区", 1);
    addRegion("002", "G001", "项目", "西区", 2);
    addRegion("001001", "001", "楼宇", "一号楼", 1);
    addRegion("001001001", "001001", "单元", "一单元", 1);
    addRegion("001001001001", "001001001", "楼层", "一层", 1);
}

// What the register hands the region editors: its region query over one row, its
// automatic values for a new child of the selected node, and its region tree.
struct RegionOpener {
    // The editors get pointers to this query and tree, so an opener has to outlive its form. The
    // tests declare the opener first, and locals are destroyed in reverse order.
    TKQQuery query;
    UpdateSql update;
    TKQTreeView tree;

    // Reads the tree at once, so the database must be open and seeded before an opener is
    // constructed. Rows added afterwards are not in the levels already read, which is why
    // treeFollowsSaves builds a second opener.
    RegionOpener()
    {
        query.setObjectName("QyEdifice");
        query.UseTable("KQ_REGION_TABLE", &update);
        query.setCachedUpdates(true);
        KQInitQueryInfo(&query);
        tree.setObjectName("KQTreeView1");
        tree.RootID = "G001";
        tree.RootName = "房产项目";
        tree.DataBaseName = kDb;
        // The statement stops after the equals sign because the parent's id belongs between it and
        // the ORDER BY part. Sorting on ORDER_ID fixes the sequence of siblings, so 甲楼 with order
        // 1 comes before 乙楼 with order 2.
        tree.SetLevel(0, "SELECT REGION_RECORD_ID,REGION_NAME,ORDER_ID FROM KQ_REGION_TABLE WHERE PRIOR_ID = ",
                      " ORDER BY ORDER_ID", "C", QString(), 0);
        tree.SetLevel(1, "SELECT Count(REGION_RECORD_ID) FROM KQ_REGION_TABLE WHERE PRIOR_ID = ", QString(), "C",
                      QString(), 0);
        tree.OnExpanding = [](TKQTreeView *, QTreeWidgetItem *, bool &) {}; // one level rule for every node
        tree.HookEvents();
        tree.LoadTree();
        // Opens the project level. findNode expands only nodes named by parts of an id, and G001
        // is no part of 001, so nothing else here would open the root.
        tree.rootNode()->setExpanded(true);
    }
    // The query on one region row (an id of no row: empty).
    void openOn(const QString &id)
    {
        // Closed first so that the new statement and its parameter apply to a fresh result,
        // whatever row the query stood on before.
        query.CloseQuery();
        query.setSqlText("SELECT * FROM KQ_REGION_TABLE WHERE REGION_RECORD_ID = :ID");
        query.setParam("ID", id);
        query.OpenQuery();
    }
    // Selects the node of `id` (opening its parents) and readies a new child of it.
    void select(const QString &id, const QString &newId, int order)
    {
        // Opens the parents of the node but not the node itself, so a selected region that was
        // never expanded keeps its children unread.
        QTreeWidgetItem *node = findNode(id, true);
        QVERIFY(node);
        tree.setCurrentItem(node);
        // The selected node becomes the parent of the row to be added, since PRIOR_ID gets its id.
        // Tests that only edit pass "unused" and 0 here, because no row is inserted from these
        // values.
        query.SetInsertData({{.FieldName = "REGION_RECORD_ID", .Kind = "A", .Value = newId},
                             {.FieldName = "ORDER_ID", .Kind = "A", .Value = QString::number(order)},
                             {.FieldName = "PRIOR_ID", .Kind = "A", .Value = id}});
        // Puts the query on the selected region's own row. Edit mode changes that row, while add
        // mode starts a new one from the same query.
        openOn(id);
    }
    QTreeWidgetItem *findNode(const QString &id, bool openParents)
    {
        // Expands the parents from the top down, since a lower level exists only once the one
        // above is read. For 001001001001 it opens 001, 001001 and 001001001. The inner call
        // passes false, so the search does not recurse further. For G001 it looks up G00, finds
        // nothing and moves on.
        for (int len = 3; openParents && len < id.size(); len += 3)
            if (QTreeWidgetItem *p = findNode(id.left(len), false))
                p->setExpanded(true);
        if (id == "G001")
            return tree.rootNode();
        // Walks the items present in the tree, collapsed ones included, and returns the first with
        // this id. A region whose parent has not been read has no item yet and gives null.
        QTreeWidgetItemIterator it(&tree);
        for (; *it; ++it)
            if (tree.GetNodeID(*it) == id)
                return *it;
        return nullptr;
    }
};

// Grants everything, so that a button found disabled or hidden in a test owes that to the window's
// mode and not to a lacking right.
TUserRights allRights() { return {.Add = true, .Edit = true, .Delete = true, .Browse = true, .Print = true}; }

// Fills in rights, query, tree and mode before showing the window, so that whatever the form does
// on opening already finds them. The two mode flags are always opposites. IsProject or IsFloor has
// to be set by the caller beforehand, because that choice exists only on the concrete form.
template <class Form> void openEditor(Form &form, RegionOpener &o, bool add)
{
    form.Rights = allRights();
    form.EditQuery = &o.query;
    form.RegionTree = &o.tree;
    form.OpenInAddMode = add;
    form.OpenInEditMode = !add;
    showWindow(&form);
}

// Reads the table itself and not the form's query, so a match proves that the save reached the
// database. For an id without a row the text is "<no row>", which nameUniqueAmongSiblings relies
// on to show that nothing was inserted.
QString stored(const QString &column, const QString &id)
{
    return storedValue(kDb, "KQ_REGION_TABLE", "REGION_RECORD_ID = ?", {id}, column).toString();
}

// Keeps the value a Decimal for the comparison, so neither binary rounding nor the number of
// trailing zeros in a text form can decide the result.
Decimal storedDecimal(const QString &column, const QString &id)
{
    const QVariant v = storedValue(kDb, "KQ_REGION_TABLE", "REGION_RECORD_ID = ?", {id}, column);
    return v.value<Decimal>();
}

// The stored description as plain text.
QString storedDescription(const QString &id)
{
    // The column holds HTML as UTF-8 bytes. Parsing it and taking the plain text lets the tests
    // compare the words without depending on the markup around them.
    QTextDocument doc;
    doc.setHtml(QString::fromUtf8(
        storedValue(kDb, "KQ_REGION_TEXT_TABLE", "REGION_RECORD_ID = ?", {id}, "REGION_TEXT").toByteArray()));
    return doc.toPlainText();
}

} // namespace

// Qt Test runs each private slot as a test, once for every row of the slot with the same name and
// the ending _data. The tests on stored regions open their own WindowDb and seed it per row, so
// none depends on the rows another one saved.
class TestRegionEditors : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test and every data row. The user name set here is the one
    // treeFollowsSaves later expects in EDIT_NAME after a save.
    void init()
    {
        startWindowTest();
        G().CurrentUserID = QStringLiteral("U01");
        G().CurrentUserName = QStringLiteral("张三");
    }

    void registeredByKind()
    {
        for (const char *kind : {"RegionEditForm", "EditFloorForm", "EditContractCompanyForm", "SetRoomTypeForm"}) {
            // Created without a parent, so the unique_ptr is the owner. The kind string also has
            // to be the window's object name, which the comparison below checks.
            std::unique_ptr<QWidget> w(WindowRegistry::create(QString::fromLatin1(kind), nullptr));
            QVERIFY2(w, kind);
            QCOMPARE(w->objectName(), QString::fromLatin1(kind));
        }
        // An opener that knows the window only by its kind hands it a request.
        std::unique_ptr<QWidget> w(WindowRegistry::create("RegionEditForm", nullptr));
        // The registry returns a plain QWidget, which knows nothing of requests, so a dynamic_cast
        // across to the interface is needed. It gives null if the window does not take this kind
        // of request.
        auto *taker = dynamic_cast<TakesRequest<RegionEditRequest> *>(w.get());
        QVERIFY(taker);
        // Only the interface is used to pass the request. The cast to the concrete form afterwards
        // serves to check that rights, project flag and add mode arrived in its fields.
        taker->takeRequest({.Record = {.Rights = allRights(), .OpenInAddMode = true}, .IsProject = true});
        auto *form = static_cast<TRegionEditForm *>(w.get());
        QVERIFY(form->Rights.Add && form->IsProject && form->OpenInAddMode);
    }

    // A name is unique among the children of one parent, whatever its trailing
    // blanks; under another parent the same name is taken.
    void nameUniqueAmongSiblings_data()
    {
        // The rows below begin with the kind although backend is the first column, because the row
        // helper has already put the backend in. Each case is thus run once per backend.
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("kind"); // project, building, unit, floor
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // An empty message stands for a save that must succeed. In the floor case the new name
        // equals that of its own parent, 一单元, which is allowed because only siblings are compared.
        addBackendTable([&](const BackendRow &row) {
            row("building, same project") << "building" << "001" << "一号楼" << "楼宇名称重复";
            row("building, trailing blank") << "building" << "001" << "一号楼 " << "楼宇名称重复";
            row("building, other project") << "building" << "002" << "一号楼" << "";
            row("project, same name") << "project" << "G001" << "西区" << "项目名称重复";
            row("project, new name") << "project" << "G001" << "南区" << "";
            row("unit, same building") << "unit" << "001001" << "一单元" << "单元重复";
            row("floor, other unit") << "floor" << "001001001" << "一单元" << "";
            // A missing name is told by the caption beside its editor.
            row("unit, no name") << "unit" << "001001" << "" << "单元必须有一个值";
            row("floor, no name") << "floor" << "001001001" << "" << "楼层必须有一个值";
            row("building, no name") << "building" << "001" << "" << "楼宇名称必须有一个值";
        });
    }
    void nameUniqueAmongSiblings()
    {
        QFETCH(QString, kind);
        QFETCH(QString, parent);
        QFETCH(QString, name);
        QFETCH(QString, message);
        // Declared before the opener and the form, so it is destroyed after them and the database
        // stays open as long as they use it.
        WindowDb db(currentBackend());
        seedRegions();
        RegionOpener o;
        // A project gets a plain three-digit id because its parent G001 is not part of the id
        // scheme. Other kinds extend the parent, so a building under 001 becomes 001009. No seeded
        // region ends in 009, so a row found under the new id can only come from this save.
        const QString newId = parent == "G001" ? QStringLiteral("009") : parent + "009";
        o.select(parent, newId, 9);
        // Held through the common base, as openEditor needs only the members shared by both forms.
        // The kind is set on the concrete type before it goes in here.
        std::unique_ptr<TRegionPopForm> form;
        if (kind == "project" || kind == "building") {
            auto *f = new TRegionEditForm;
            f->IsProject = kind == "project";
            form.reset(f);
        } else {
            auto *f = new TEditFloorForm;
            f->IsFloor = kind == "floor";
            form.reset(f);
        }
        openEditor(*form, o, true);
        typeInto(form.get(), "DBEditName", name);
        click(form.get(), "button_save");
        if (message.isEmpty()) {
            QVERIFY2(prompts().texts().isEmpty(), qPrintable(prompts().texts().join('|')));
            QCOMPARE(stored("REGION_NAME", newId), name.trimmed());
            // The type is not among the insert values, so it has to come from the form: IsProject
            // chooses between 项目 and 楼宇, IsFloor between 楼层 and 单元.
            const QString type = kind == "project" ? "项目" : kind == "building" ? "楼宇" : kind == "unit" ? "单元" : "楼层";
            QCOMPARE(stored("REGION_TYPE", newId), type);
            QCOMPARE(stored("PRIOR_ID", newId), parent);
        } else {
            // Compares the whole list, so a second prompt after the first would also fail the
            // test.
            QCOMPARE(prompts().texts(), QStringList{message});
            QCOMPARE(stored("REGION_NAME", newId), QStringLiteral("<no row>"));
            QVERIFY(o.query.isEditing()); // the window stays in its state
        }
    }

    // A new region joins its parent's node only when the node's children are read;
    // renaming relabels every node of that id.
    void treeFollowsSaves_data() { addBackendRows(); }
    void treeFollowsSaves()
    {
        WindowDb db(currentBackend());
        seedRegions();
        RegionOpener o;
        {
            // 西区 was never opened: its children are read when it is.
            addRegion("002001", "002", "楼宇", "甲楼", 1);
            // Built after 甲楼 was added, so that its tree knows 西区 has a child. The tree of the
            // outer opener was loaded before that row existed.
            RegionOpener fresh;
            fresh.select("002", "002002", 2);
            QTreeWidgetItem *west = fresh.findNode("002", false);
            QCOMPARE(west->childCount(), 1);
            QVERIFY(TKQTreeView::isPlaceholder(west->child(0)));
            TRegionEditForm form;
            openEditor(form, fresh, true);
            typeInto(&form, "DBEditName", "乙楼");
            click(&form, "button_save");
            // Still one child: a node added by the save would make it two, beside a placeholder
            // that has yet to be replaced. The new building appears only through the read that
            // follows on expanding.
            QCOMPARE(west->childCount(), 1);
            west->setExpanded(true);
            QStringList names;
            for (int i = 0; i < west->childCount(); ++i)
                names << fresh.tree.GetNodeName(west->child(i));
            QCOMPARE(names, (QStringList{"甲楼", "乙楼"}));
        }
        {
            // 东区 is open: the new building shows at once.
            o.findNode("001", false)->setExpanded(true);
            o.select("001", "001002", 2);
            TRegionEditForm form;
            openEditor(form, o, true);
            typeInto(&form, "DBEditName", "二号楼");
            click(&form, "button_save");
            // Searches without opening anything, so the node must have been put there by the save
            // itself.
            QVERIFY(o.findNode("001002", false));
            QCOMPARE(o.findNode("001002", false)->text(0), QStringLiteral("二号楼"));
        }
        {
            o.select("001001", "unused", 0);
            TRegionEditForm form;
            openEditor(form, o, false);
            typeInto(&form, "DBEditName", "一号楼A座");
            click(&form, "button_save");
            QCOMPARE(o.findNode("001001", false)->text(0), QStringLiteral("一号楼A座"));
            QCOMPARE(stored("REGION_NAME", "001001"), QStringLiteral("一号楼A座"));
            QCOMPARE(stored("EDIT_NAME", "001001"), QStringLiteral("张三"));
        }
    }

    // Typed areas give the built or the public area, exactly as decimals.
    void areasFollowEachOther_data() { addBackendRows(); }
    void areasFollowEachOther()
    {
        WindowDb db(currentBackend());
        seedRegions();
        RegionOpener o;
        o.select("001001", "unused", 0);
        TRegionEditForm form;
        openEditor(form, o, false);
        typeInto(&form, "DBEditInsideArea", "80");
        typeInto(&form, "DBEditPublicArea", "12.5");
        // Typing the inside and the public area gives the built area: 80 + 12.5 = 92.5. Typing the
        // built area next works the other way, keeping the inside area and setting the public one
        // to 100 - 80 = 20.
        QCOMPARE(o.query.fieldByName("SUM_BUILD_AREA")->asDecimal(), Decimal::parse("92.5").value());
        typeInto(&form, "DBEditBuildArea", "100");
        QCOMPARE(o.query.fieldByName("SUM_PUBLIC_AREA")->asDecimal(), Decimal::parse("20").value());
        // Amounts binary floats get wrong: 0.1 + 0.2 is 0.3.
        typeInto(&form, "DBEditInsideArea", "0.2");
        typeInto(&form, "DBEditPublicArea", "0.1");
        typeInto(&form, "DBEditRoomNumber", "120");
        click(&form, "button_save");
        QVERIFY2(prompts().texts().isEmpty(), qPrintable(prompts().texts().join('|')));
        QCOMPARE(storedDecimal("SUM_BUILD_AREA", "001001"), Decimal::parse("0.3").value());
        // The public area is still the typed 0.1, so the built area worked out from it did not in
        // turn overwrite it.
        QCOMPARE(storedDecimal("SUM_PUBLIC_AREA", "001001"), Decimal::parse("0.1").value());
        QCOMPARE(stored("SUM_ROOM_NUMBER", "001001").toInt(), 120);
    }

    // A Chinese description with formatting is stored as the editor's document and
    // read back; it is written on every save, and a second region added in the same
    // window takes the text then in the editor, leaving the first one's row.
    void descriptionStoredAndReadBack_data() { addBackendRows(); }
    void descriptionStoredAndReadBack()
    {
        WindowDb db(currentBackend());
        seedRegions();
        RegionOpener o;
        o.select("001", "001002", 2);
        TRegionEditForm form;
        openEditor(form, o, true);
        auto *rich = control<QTextEdit>(&form, "RichEdit1");
        QVERIFY(!rich->isReadOnly());
        typeInto(&form, "DBEditName", "二号楼");
        // With nothing selected, the button sets the format for the characters typed next.
        // Pressing it again after 临街商铺 ends the bold run, so the rest is plain.
        click(&form, "BoldButton");
        rich->setFocus();
        typeText(rich, "临街商铺");
        click(&form, "BoldButton");
        // Alignment belongs to the paragraph and not to characters, so it also centres the words
        // typed before it.
        click(&form, "CenterAlign");
        typeText(rich, "，南向");
        click(&form, "button_save");
        QVERIFY2(prompts().texts().isEmpty(), qPrintable(prompts().texts().join('|')));
        // Saving ends the editing state, which must lock both the text and its format buttons.
        QVERIFY(rich->isReadOnly());
        QVERIFY(!control<QWidget>(&form, "ToolBar1")->isEnabled());

        QTextDocument doc;
        doc.setHtml(QString::fromUtf8(
            storedValue(kDb, "KQ_REGION_TEXT_TABLE", "REGION_RECORD_ID = ?", {"001002"}, "REGION_TEXT").toByteArray()));
        QCOMPARE(doc.toPlainText(), QStringLiteral("临街商铺，南向"));
        const QTextBlock block = doc.firstBlock();
        QVERIFY(block.blockFormat().alignment() & Qt::AlignHCenter);
        QTextCursor c(&doc);
        // charFormat describes the character before the cursor. Position 2 therefore tests 街, the
        // second bold character, and position 6 tests 南, which follows the comma at index 4.
        c.setPosition(2);
        QVERIFY(c.charFormat().fontWeight() >= QFont::Bold); // inside 临街商铺
        c.setPosition(6);
        QVERIFY(c.charFormat().fontWeight() < QFont::Bold);  // inside 南向

        // The add button of the same window: the text stays and becomes the new region's.
        o.query.SetInsertData({{.FieldName = "REGION_RECORD_ID", .Kind = "A", .Value = "001003"},
                               {.FieldName = "ORDER_ID", .Kind = "A", .Value = "3"},
                               {.FieldName = "PRIOR_ID", .Kind = "A", .Value = "001"}});
        click(&form, "Button_add");
        typeInto(&form, "DBEditName", "三号楼");
        // The kept text is still in the editor, so the cursor goes to its end to make 三 the last
        // character.
        rich->moveCursor(QTextCursor::End);
        typeText(rich, "三");
        click(&form, "button_save");
        QCOMPARE(storedDescription("001003"), QStringLiteral("临街商铺，南向三"));
        // These figures fill the window for the screenshot and are not saved.
        click(&form, "button_edit");
        typeInto(&form, "DBEditHoldArea", "5200.5");
        typeInto(&form, "DBEditInsideArea", "8000");
        typeInto(&form, "DBEditPublicArea", "1250.75");
        typeInto(&form, "DBEditRoomNumber", "96");
        typeInto(&form, "DBEditCarNumber", "40");
        screenshot(&form, "RegionEditForm");
        // The first region still lacks the added 三, so the second save wrote a row of its own. The
        // count of two also shows that neither save left a duplicate.
        QCOMPARE(storedDescription("001002"), QStringLiteral("临街商铺，南向"));
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_REGION_TEXT_TABLE"), 2);
    }

    // A region saved for the first time in edit mode gets its description row;
    // the add button stays off all along.
    void editModeKeepsAddOff_data() { addBackendRows(); }
    void editModeKeepsAddOff()
    {
        WindowDb db(currentBackend());
        seedRegions();
        RegionOpener o;
        // Opens the project row itself. Seeding gave it no description, so the first save has to
        // insert that row and not just update one.
        o.select("001", "unused", 0);
        TRegionEditForm form;
        form.IsProject = true;
        control<QTextEdit>(&form, "RichEdit1")->setHtml("<p><i>老城区</i></p>"); // the opener's pane
        openEditor(form, o, false);
        QCOMPARE(control<QLabel>(&form, "LabelName")->text(), QStringLiteral("房产项目"));
        QCOMPARE(form.windowTitle(), QStringLiteral("房产项目资料录入编辑窗口"));
        auto *add = control<QPushButton>(&form, "Button_add");
        QVERIFY(!add->isEnabled());
        // Nothing is typed before this save, yet the description must be stored, so writing it
        // cannot depend on a change made in the window.
        click(&form, "button_save");
        QVERIFY(!add->isEnabled());
        QCOMPARE(storedDescription("001"), QStringLiteral("老城区"));
        click(&form, "button_edit");
        QVERIFY(o.query.isEditing());
        QVERIFY(!add->isEnabled());
        // The description holds at most 1000 characters, however they come in.
        auto *rich = control<QTextEdit>(&form, "RichEdit1");
        rich->moveCursor(QTextCursor::End);
        // Inserted by code and not by key presses, so the limit has to act on the document's
        // content. The 3 characters present and the 1200 new ones make 1203. The cut must fall on
        // the new tail, as the text still has to begin with 老城区.
        rich->insertPlainText(QString(1200, QLatin1Char('x')));
        QCOMPARE(rich->toPlainText().size(), TRegionEditForm::MaxDescriptionLength);
        QVERIFY(rich->toPlainText().startsWith(QStringLiteral("老城区")));
        click(&form, "button_cancel");
        QVERIFY(!add->isEnabled());
        // The rights include deletion, so it is the window that leaves these two buttons out.
        QVERIFY(!control<QPushButton>(&form, "button_delete")->isVisible());
        QVERIFY(!control<QPushButton>(&form, "button_Ok")->isVisible());
    }

    void floorEditorTexts_data()
    {
        QTest::addColumn<bool>("floor");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("caption");
        QTest::newRow("floor") << true << "楼层" << "楼层资料录入编辑窗口";
        QTest::newRow("unit") << false << "单元" << "单元资料录入编辑窗口";
    }
    void floorEditorTexts()
    {
        QFETCH(bool, floor);
        QFETCH(QString, label);
        QFETCH(QString, caption);
        // One backend is enough here, as the cases differ in the form's texts and not in how rows
        // are stored.
        WindowDb db(Backend::SQLite);
        seedRegions();
        RegionOpener o;
        // Both cases edit the same floor row, even when the form is set up for a unit. The type
        // check at the end therefore shows that saving an edit does not write the form's own kind
        // over the stored one.
        o.select("001001001001", "unused", 0);
        TEditFloorForm form;
        form.IsFloor = floor;
        openEditor(form, o, false);
        QCOMPARE(control<QLabel>(&form, "LabelName")->text(), label);
        QCOMPARE(form.windowTitle(), caption);
        QCOMPARE(control<DBEdit>(&form, "DBEditName")->text(), QStringLiteral("一层"));
        typeInto(&form, "DBEditOrder", "7");
        screenshot(&form, floor ? "EditFloorForm" : "EditFloorForm-unit");
        click(&form, "button_save");
        QCOMPARE(stored("ORDER_ID", "001001001001").toInt(), 7);
        QCOMPARE(stored("REGION_TYPE", "001001001001"), QStringLiteral("楼层")); // an edit keeps the type
    }

    void contractCompany_data() { addBackendRows(); }
    void contractCompany()
    {
        WindowDb db(currentBackend());
        seedRegions();
        RegionOpener o;
        {
            // No region has this id, so the query opens empty and there is no project row for the
            // company's details to go into. Pressing edit must then end in a prompt.
            o.openOn("none");
            TEditContractCompanyForm form;
            form.Rights = allRights();
            form.EditQuery = &o.query;
            showWindow(&form);
            click(&form, "button_edit");
            QCOMPARE(prompts().texts(), QStringList{"要先录入房产项目"});
        }
        // The prompt expected above would otherwise still be listed when the later check asks for
        // none.
        prompts().clear();
        o.openOn("001");
        TEditContractCompanyForm form;
        form.Rights = allRights();
        form.EditQuery = &o.query;
        form.CaptionText = QStringLiteral("东区代理合同资料");
        showWindow(&form);
        QCOMPARE(control<QLabel>(&form, "LabelCaption")->text(), QStringLiteral("东区代理合同资料"));
        // The company is kept in columns of the project's own row, so it is edited on an existing
        // project and there is nothing to add, even with the right to do so.
        QVERIFY(!control<QPushButton>(&form, "Button_add")->isVisible());
        click(&form, "button_edit");
        typeInto(&form, "DBEditCompany", "维尔莫拉置业");
        typeInto(&form, "DBEditNote", "独家代理");
        screenshot(&form, "EditContractCompanyForm");
        click(&form, "button_save");
        QVERIFY2(prompts().texts().isEmpty(), qPrintable(prompts().texts().join('|')));
        QCOMPARE(stored("CONTRACT_COMPANY", "001"), QStringLiteral("维尔莫拉置业"));
        QCOMPARE(stored("CONTRACT_COMPANY_NOTE", "001"), QStringLiteral("独家代理"));
    }

    void newProjectDialog_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("message");
        // Two blanks count as no name. The order is filled in this row, so the prompt can only be
        // about the name.
        QTest::newRow("no name") << "  " << "3" << "必须输入房产项目";
        QTest::newRow("no order") << "南区" << "" << "必须有排列序号";
        QTest::newRow("both") << " 南区 " << "3" << "";
    }
    // Works without a database: the dialog only hands back its result code and the texts of its
    // two fields, and the caller would take them from there.
    void newProjectDialog()
    {
        QFETCH(QString, name);
        QFETCH(QString, order);
        QFETCH(QString, message);
        TSetRoomTypeForm form;
        form.EditOrder->setText(order);
        showWindow(&form);
        typeInto(&form, "EditName", name);
        screenshot(&form, "SetRoomTypeForm");
        click(&form, "button_save");
        if (message.isEmpty()) {
            QVERIFY(prompts().texts().isEmpty());
            QCOMPARE(form.result(), int(QDialog::Accepted));
            // The name was typed as " 南区 ", so accepting the dialog also trims the text in the
            // field itself.
            QCOMPARE(form.EditName->text(), QStringLiteral("南区"));
            QCOMPARE(form.EditOrder->text(), QStringLiteral("3"));
        } else {
            QCOMPARE(prompts().texts(), QStringList{message});
            // A refused save must leave the dialog open, so that the entry can be corrected.
            QVERIFY(form.isVisible());
        }
    }

    // Esc presses the save button; 关闭 cancels.
    void newProjectDialogKeys()
    {
        TSetRoomTypeForm form;
        showWindow(&form);
        typeInto(&form, "EditName", "南区");
        typeInto(&form, "EditOrder", "123");
        QCOMPARE(form.EditOrder->text(), QStringLiteral("12")); // two digits at most
        // A plain QDialog rejects on Esc, so Accepted shows that the key was rerouted to saving.
        // Both fields are filled beforehand because saving refuses an empty name or order.
        press(&form, Qt::Key_Escape);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        TSetRoomTypeForm second;
        showWindow(&second);
        click(&second, "button_close");
        QCOMPARE(second.result(), int(QDialog::Rejected));
    }
};

// Supplies the program's entry point for this class. Since the Q_OBJECT class is defined in a
// source file, its generated moc code has to be included after it.
VELMORA_TEST_MAIN(TestRegionEditors)
#include "tst_regioneditors.moc"
