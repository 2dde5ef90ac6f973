#pragma once
// The list windows that read their rows by the node chosen in a tree at their
// left, whatever the tree is (projects, departments, date ranges). The search
// steps are run here once: at first show the search is asked when the window
// asks it, a cancel taking the search part's cancel condition; a search taken
// keeps its condition and shows its caption; the find button needs a chosen node
// (the search part's NodeMessage said while none is), then asks the search and
// reads the rows again. The window reads its rows and shows the caption itself.
#include "KQDFormUnit.h"
#include "WindowDescription.h"

namespace velmora {

class TFindFormDialog;
class TKQTreeView;

class TTreeListForm : public TKQDForm {
    Q_OBJECT
public:
    explicit TTreeListForm(QWidget *owner) : TKQDForm(owner) {}

    TFindFormDialog *FindFormDialog = nullptr;
    // The search in force: its condition with the values written in, and bound.
    QString FindCondition;
    DrillSql SearchCondition;

protected:
    // The tree whose chosen node a search needs (none: no node is needed).
    TKQTreeView *ListTree = nullptr;

    // At first show: the search asked when askSearchAtShow(); cancelled, the
    // search part's cancel condition is taken.
    void searchAtShow();
    // A search needs a chosen node: false, after saying the search part's
    // NodeMessage, while none is.
    bool nodeChosen() const;
    // Asks the search on a chosen node and reads the rows again.
    void findClick();
    // Asks the search and takes it; false when it was cancelled.
    virtual bool runSearch();
    void takeSearch(const TSearchResult &search);
    // Whether the first show asks the search (default: the description says).
    virtual bool askSearchAtShow();
    // Shows the caption of the search taken over the list.
    virtual void showSearchCaption(const QString &caption) = 0;
    // A search was taken (before the rows are read again).
    virtual void searchTaken() {}
    // Reads the rows of the chosen node under the search in force.
    virtual void readRows() {}
    // The rows read again after a search (default: readRows).
    virtual void readSearched() { readRows(); }
};

} // namespace velmora
