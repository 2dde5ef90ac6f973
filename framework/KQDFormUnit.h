#pragma once
// The list work window: a query with cached updates written through its update
// statements, its data source bound to the tool buttons, and the record
// operations behind them.
//
// Descendant contract: the constructor (after the base's) names the form's table
// (setTable), hands the field descriptors to Query and the list grid, the checks,
// ComposeName and ProgramName, makes its editors through editorFactory(), sets the
// SQL and opens the query. The audit stamps come with the table; a window hands
// only automatic values of its own (SetInsertData).
#include "KQAppUnit.h"
#include "EditorFactory.h"
#include "ListReport.h"
#include "WindowDescription.h"

namespace velmora {

class TKQDataSource;
class TKQQuery;
class UpdateSql;

class TKQDForm : public TKQAppForm, public TDescribedWindow {
    Q_OBJECT
public:
    explicit TKQDForm(QWidget *owner = nullptr);

    TKQQuery *Query = nullptr;
    TKQDataSource *DS = nullptr;
    UpdateSql *UpdateSQL1 = nullptr;
    QWidget *Panel1 = nullptr;

    bool Added = false;
    bool Edited = false;
    TKQQuery *ActiveQuery = nullptr; // add, edit, delete, save and cancel work on it
    TKQQuery *NavQuery = nullptr;    // the navigation buttons move it

    // The form's table: the update statements (writing `columns`, or every column),
    // the query's audit stamps and the byte limits of its editors follow from the
    // table's schema entry; `modifyColumns`, when given, are all an edit writes.
    void setTable(const QString &table, const QStringList &columns = {}, const QStringList &modifyColumns = {});
    QString table() const { return m_table.isEmpty() ? description().Table : m_table; }
    // The factory of the form's editors, bound to DS, limited by the table.
    EditorFactory editorFactory(TFieldsDataRef columns = {}) const;

    // What Print lays out: the title (empty: the window's title) and the columns
    // (empty: every visible field of the dataset, with its label).
    QString PrintTitle;
    QList<ListReport::Column> PrintColumns;

protected:
    Target describeTarget() override;
    void FormShow() override;
    // Trees are usable only while browsing; descendants follow their records too.
    void FollowState() override;
    // Prints the description's printouts (printDescribed: the one offered or chosen,
    // through the print entry form); a window that describes none prints its
    // dataset (ActiveQuery) as a list.
    virtual void Print();
    virtual void button_addClick(QObject *sender);
    virtual void button_editClick(QObject *sender);
    virtual void button_deleteClick(QObject *sender);
    void button_saveClick(QObject *sender) override;
    virtual void button_cancelClick(QObject *sender);
    void button_checkClick(QObject *sender) override;
    virtual void button_FirstClick(QObject *sender);
    virtual void button_PriorClick(QObject *sender);
    virtual void button_NextClick(QObject *sender);
    virtual void button_LastClick(QObject *sender);

private:
    QString m_table;
};

} // namespace velmora
