#pragma once
// The work windows that read their rows by the region chosen in a tree at their
// left (the money queries, the sales chart, the statistics), written on their
// description: the tree placed with the column beside it (the search caption,
// the list and the buttons of its drill-downs), the chosen node followed, the
// project rule of the user's rights and the help page named on activation. At
// show the root is chosen, the search asked (TTreeListForm's steps) and the rows
// read; the verify button runs the verify step; the print button prints the
// description's request. From creation to the first activation (or the end of
// the first show) a node change runs no statement: the first show runs it itself.
#include "TreeListForm.h"
#include "KQGlobalUnit.h"
#include "SalesWindowParts.h"
#include "WindowRegistry.h"

#include <initializer_list>

class QToolButton;
class QTreeWidgetItem;
class QVBoxLayout;

namespace velmora {

class TKQ3DLabel;
class TKQNDBGrid;
class TKQTreeView;

// The region tree of these windows: root G001 "房产项目", `width` wide, cut to the
// user's own projects while project rights apply.
TTreePart RegionTreePart(int width);

// Registers `kinds`, the kinds of a family's windows in the order of its window
// enumeration, as windows of `Form` on their designs: the windows of a family
// differ only in their design.
template <class Form, class Window, class Design>
bool RegisterDesigned(const Design &(*design)(Window), std::initializer_list<QLatin1StringView> kinds)
{
    int i = 0;
    for (const QLatin1StringView kind : kinds) {
        const Window window = Window(i++);
        WindowRegistry::add(QString(kind), [design, window](QWidget *o) -> QWidget * { return new Form(o, design(window)); });
    }
    return true;
}

class TRegionTreeForm : public TTreeListForm {
    Q_OBJECT
public:
    explicit TRegionTreeForm(QWidget *owner) : TTreeListForm(owner) {}

    TKQTreeView *KQTreeView = nullptr;
    TKQ3DLabel *KQ3DLabel1 = nullptr;   // the search in force, over the list
    TKQNDBGrid *DBGrid1 = nullptr;      // the list (describeList)
    QList<QToolButton *> DrillButtons;  // under the list, in the description's order
    // The chosen node; the root's while none or a placeholder is chosen.
    QString RegionID = kRootRegionID;
    QString RegionName = kRootCaption;

    // The salesperson picker of the search, made when first needed.
    TSelectEmployeeForm *EmployeePicker();

protected:
    // The query window's tool bar and size: fixed by the main window, no editing
    // buttons, the record buttons, "审核" when `check`, "设置" when `settings`.
    void queryTools(bool check, bool settings);
    // The standard window of `d`: the tree at the left of Panel1 and beside it the
    // caption, the list DBGrid1 and the bar of drill-down buttons; then describe(d)
    // and the search dialog. The fixed size, the tool buttons and the window's own
    // parts are the window's.
    void describeList(const TWindowDescription &d);
    // The pieces, for a window laid out by itself:
    // the tree, `width` wide, at the left of `panel`; returns the column beside it;
    QVBoxLayout *placeRegionTree(QWidget *panel, int width);
    // the search dialog of the description over its fields (pickers: the sales pickers unless given).
    void makeSearchDialog();
    // Loads the tree and chooses its root while still creating; false when it is empty.
    bool chooseRootNode();
    // Project rights cut the tree and the rows to the user's own projects.
    bool regionRightsApply() const;
    // The rows of the chosen node over `regionColumn` (bound as :KQ_REGION): its
    // subtree, at the root the user's own projects while rights apply, else no term.
    DrillSql regionCondition(const QString &regionColumn) const;

    // The steps.
    void FormShow() override;
    void button_checkClick(QObject *sender) override;
    void showSearchCaption(const QString &caption) override;
    void readSearched() override { showRegionRows(true); }
    // readRows (the rows of RegionID) unless the chosen node's rows are shown (`again`: read in any case).
    void showRegionRows(bool again);

    Target describeTarget() override;
    bool event(QEvent *e) override;
    // A node was chosen once the window stands (default: its rows shown).
    virtual void regionChosen() { showRegionRows(false); }
    // Keeps the chosen node's id and name (the chart keeps them under its own names).
    virtual void keepRegionNode(const QString &id, const QString &name);

    bool m_creating = true;

private:
    void treeChange(QTreeWidgetItem *node);
    void drillClick(int index);

    QString m_shownRegion;
    LazyEmployeePicker m_employeePicker;
};

// A region tree window of a family whose windows differ only in their design:
// the design it was made on.
template <class Design>
class TDesignedRegionForm : public TRegionTreeForm {
public:
    TDesignedRegionForm(QWidget *owner, const Design &design) : TRegionTreeForm(owner), m_design(design) {}

    TKQQuery *QyFieldName = nullptr; // the room field settings, where the family reads them
    const Design &design() const { return m_design; }

protected:
    const Design &m_design;
};

} // namespace velmora
