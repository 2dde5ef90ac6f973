/*
 * Puts a region tree beside a list and reads the list's rows for the chosen node. describeList
 * builds the widgets from a description; later treeChange stores the node in RegionID, and
 * regionChosen by default leads through showRegionRows to readRows. The flag m_creating holds back
 * reads caused by node changes until FormShow has finished its steps or the window is activated. A
 * window with its own layout can call placeRegionTree itself, and makeSearchDialog once its
 * description is set.
 */
#include "RegionTreeForm.h"

#include "FindFormDialogUnit.h"
#include "KQ3DLABELUnit.h"
#include "KQDataSourceUnit.h"
#include "KQFun.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "KQTreeViewUnit.h"
#include "RegionScope.h"
#include "SelectEmployeeFormUnit.h"
#include "WindowRegistry.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

TTreePart RegionTreePart(int width)
{
    return {.Kind = TreeKind::Region, .RootID = kRootRegionID, .RootCaption = kRootCaption, .Width = width,
            .Scope = [](const TUserRights &rights) { return ProjectRightsApply(rights); }};
}

void TRegionTreeForm::queryTools(bool check, bool settings)
{
    FixSalesWindowSize(this);
    for (QToolButton *b : {button_add, button_edit, button_delete, button_save, button_cancel})
        setButtonVisible(b, false);
    for (QToolButton *b : {button_First, button_Prior, button_next, button_Last})
        setButtonVisible(b, true);
    setButtonVisible(button_check, check);
    setButtonVisible(Button_Other, settings);
    button_check->setText(QStringLiteral("审核"));
    Button_Other->setText(QStringLiteral("设置"));
}

TSelectEmployeeForm *TRegionTreeForm::EmployeePicker() { return m_employeePicker.get(); }

void TRegionTreeForm::describeList(const TWindowDescription &d)
{
    QVBoxLayout *right = placeRegionTree(Panel1, d.Tree.Width);
    KQ3DLabel1 = AddCaptionPanel(Panel1, right);
    DBGrid1 = new TKQNDBGrid(Panel1);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setDataSource(DS);
    Query->DBNGride = DBGrid1;
    right->addWidget(DBGrid1, 1);
    auto *bar = new QHBoxLayout;
    bar->addStretch(1);
    for (int i = 0; i < d.Drills.size(); ++i) {
        const TDrillDown &drill = d.Drills[i];
        auto *button = new QToolButton(Panel1);
        button->setObjectName(drill.Button);
        button->setText(drill.Caption);
        // Checked once, while the window is built; a kind registered later does not enable the
        // button here.
        if (drill.WhileRegistered)
            button->setEnabled(WindowRegistry::has(drill.Kind));
        bar->addWidget(button);
        DrillButtons << button;
        // The handler keeps only the index, and drillClick looks it up again in
        // description().Drills, so the buttons and the stored description must keep the same
        // order.
        setClickHandler(button, [this, i](QObject *) { drillClick(i); });
    }
    bar->addStretch(1);
    right->addLayout(bar);
    describe(d);
    DBGrid1->SetColWidthChange = true;
    DBGrid1->SaveOrder = true;
    makeSearchDialog();
}

QVBoxLayout *TRegionTreeForm::placeRegionTree(QWidget *panel, int width)
{
    QVBoxLayout *right = PlaceRegionTree(panel, KQTreeView, width, [this] { return regionRightsApply(); });
    KQTreeView->OnChange = [this](TKQTreeView *, QTreeWidgetItem *node) { treeChange(node); };
    ListTree = KQTreeView;
    return right;
}

void TRegionTreeForm::makeSearchDialog()
{
    // A copy, so that the default picker can be filled in without altering the description.
    TSearchPart search = description().Search;
    if (!search)
        return;
    if (!search.Pickers)
        search.Pickers = [this](QString &value, QString &id, QString &field) {
            SalesFindPopup(EmployeePicker(), value, id, field);
        };
    FindFormDialog = MakeSearchDialog(this, search, describedFields());
    setClickHandler(button_find, [this](QObject *) { findClick(); });
}

bool TRegionTreeForm::chooseRootNode()
{
    KQTreeView->LoadTree();
    QTreeWidgetItem *root = KQTreeView->rootNode();
    if (root)
        KQTreeView->setCurrentItem(root);
    return root != nullptr;
}

bool TRegionTreeForm::regionRightsApply() const
{
    const TTreePart &tree = description().Tree;
    return tree.Scope ? tree.scoped(Rights) : ProjectRightsApply(Rights);
}

DrillSql TRegionTreeForm::regionCondition(const QString &regionColumn) const
{
    const RegionScope scope = RegionScopeOf(RegionID, regionColumn, regionRightsApply());
    // Without a condition no KQ_REGION value is returned either, since there is no term that would
    // use it.
    if (scope.Condition.isEmpty())
        return {};
    return {scope.Condition, {{QStringLiteral("KQ_REGION"), scope.Region}}};
}

// Choosing the root while m_creating is still true only stores its id, so the node change itself
// reads nothing; the rows come from showRegionRows(true), after the search step and the closing of
// the query. With an empty tree the method ends early and m_creating stays set until the window is
// activated.
void TRegionTreeForm::FormShow()
{
    TTreeListForm::FormShow();
    if (!chooseRootNode())
        return;
    searchAtShow();
    Query->CloseQuery();
    showRegionRows(true);
    m_creating = false;
}

void TRegionTreeForm::showSearchCaption(const QString &caption)
{
    if (KQ3DLabel1)
        KQ3DLabel1->setCaption(caption);
}

void TRegionTreeForm::showRegionRows(bool again)
{
    // Choosing the same node twice runs no new statement while the query is open. After a
    // placeholder has closed the query, even an unchanged RegionID is read again.
    if (!again && Query->active() && m_shownRegion == RegionID)
        return;
    m_shownRegion = RegionID;
    readRows();
}

void TRegionTreeForm::button_checkClick(QObject *sender)
{
    if (!description().Verify) {
        TTreeListForm::button_checkClick(sender);
        return;
    }
    // With no record to verify, the inherited click is skipped as well, not just verifyDescribed.
    if (!Query->active() || Query->isEmpty())
        return;
    TTreeListForm::button_checkClick(sender);
    verifyDescribed();
}

void TRegionTreeForm::drillClick(int index)
{
    const TDrillDown &drill = description().Drills.at(index);
    if (!Query->active() || Query->isEmpty()) {
        if (!drill.EmptyMessage.isEmpty())
            ShowPromptMsg(drill.EmptyMessage);
        return;
    }
    if (drill.Open)
        drill.Open(drill.Kind, drill.Owned ? this : nullptr, DrillButtons.value(index));
}

TDescribedWindow::Target TRegionTreeForm::describeTarget()
{
    Target t = TTreeListForm::describeTarget();
    t.PrintButton = button_print;
    return t;
}

bool TRegionTreeForm::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate)
        m_creating = false; // the help topic is the kit's (HelpFormUnit)
    return TTreeListForm::event(e);
}

void TRegionTreeForm::keepRegionNode(const QString &id, const QString &name)
{
    RegionID = id;
    RegionName = name;
}

void TRegionTreeForm::treeChange(QTreeWidgetItem *node)
{
    // This branch runs during creation too. Without a usable node the query is closed, so that
    // rows of the previous region do not stay on show while RegionID already names the root.
    if (!node || TKQTreeView::isPlaceholder(node)) {
        Query->CloseQuery();
        keepRegionNode(kRootRegionID, kRootCaption);
        return;
    }
    keepRegionNode(KQTreeView->GetNodeID(node), KQTreeView->GetNodeName(node));
    if (!m_creating)
        regionChosen();
}

} // namespace velmora
