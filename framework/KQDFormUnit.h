#pragma once
// The list work window: a query with cached updates written through its update
// statements, its data source bound to the tool buttons, and the record
// operations behind them.
//
// Descendant contract: the constructor (after the base's) hands the field
// descriptors to Query and the list grid, the checks, ComposeName and ProgramName,
// sets the SQL and opens the query; FormShow() calls the base first, then hands
// the automatic values (SetInsertData) and edit stamps (SetEditData).
#include "KQAppUnit.h"

namespace velmora {

class TKQDataSource;
class TKQQuery;
class UpdateSql;

class TKQDForm : public TKQAppForm {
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

protected:
    void FormShow() override;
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
};

} // namespace velmora
