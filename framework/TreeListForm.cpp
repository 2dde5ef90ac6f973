/*
 * Brings both ways a search can start, the first show and the find button, to takeSearch(), which
 * stores the condition before the caption and searchTaken() hooks run, so overrides already see
 * the new search. Only findClick() goes on to read the rows.
 */
#include "TreeListForm.h"

#include "FindFormDialogUnit.h"
#include "KQFun.h"
#include "KQTreeViewUnit.h"

namespace velmora {

void TTreeListForm::searchAtShow()
{
    if (askSearchAtShow() && !runSearch())
        takeSearch(CancelledSearch(description().Search));
}

bool TTreeListForm::nodeChosen() const
{
    if (!ListTree || ListTree->currentItem())
        return true;
    ShowPromptMsg(description().Search.NodeMessage);
    return false;
}

void TTreeListForm::findClick()
{
    // The node is checked first, so its message comes instead of the dialog; a cancelled dialog
    // leaves the search in force untouched.
    if (!nodeChosen() || !runSearch())
        return;
    readSearched();
}

bool TTreeListForm::runSearch()
{
    const std::optional<TSearchResult> search = AskSearch(FindFormDialog);
    if (!search)
        return false;
    takeSearch(*search);
    return true;
}

void TTreeListForm::takeSearch(const TSearchResult &search)
{
    FindCondition = search.Condition;
    SearchCondition = search.BoundCondition;
    showSearchCaption(search.Caption);
    searchTaken();
}

bool TTreeListForm::askSearchAtShow()
{
    return FindFormDialog && description().Search.AskAtShow;
}

} // namespace velmora
