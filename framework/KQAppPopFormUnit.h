#pragma once
// TKQAppPopForm: the picker list with its own query and grid (not a base form:
// no server date, no menu locks). TKQAppPopShowForm: a read-only record view that
// sends no reports to the main window.
#include "KQBaseFormUnit.h"
#include "WindowDescription.h"

class QPushButton;

namespace velmora {

class TKQDataSource;
class TKQNDBGrid;
class TKQQuery;
class UpdateSql;

class TKQAppPopForm : public TKQForm, public TDescribedWindow {
    Q_OBJECT
public:
    explicit TKQAppPopForm(QWidget *owner = nullptr);

    QWidget *Panel2 = nullptr; // bottom bar
    QWidget *Panel3 = nullptr; // top
    QPushButton *button_cancel = nullptr;
    QPushButton *button_save = nullptr;
    QPushButton *button_edit = nullptr;
    QPushButton *button_delete = nullptr;
    QPushButton *button_add = nullptr;
    QPushButton *button_close = nullptr;
    QPushButton *button_find = nullptr;
    QPushButton *Button_Print = nullptr;
    QPushButton *button_Ok = nullptr;
    TKQNDBGrid *DBGrid = nullptr;
    TKQQuery *Query = nullptr;
    TKQDataSource *DS = nullptr;
    UpdateSql *UpdateSQL1 = nullptr;
    TKQChild *KQChild = nullptr;

    QString ComposeName;
    QString ProgramName;
    TUserRights Rights;

    // Descendants usually make the double click act as OK.
    std::function<void()> DBGridDblClick;

protected:
    Target describeTarget() override;
    virtual void FormShow();
    virtual void FormKeyDown(QKeyEvent *e);
    virtual void FormCloseQuery(bool &canClose);
    virtual void button_addClick(QObject *sender);
    virtual void button_editClick(QObject *sender);
    virtual void button_deleteClick(QObject *sender);
    virtual void button_saveClick(QObject *sender);
    virtual void button_cancelClick(QObject *sender);
    virtual void button_OkClick(QObject *sender);
    virtual void button_closeClick(QObject *sender);
};

class TKQAppPopShowForm : public TKQForm, public TDescribedWindow {
    Q_OBJECT
public:
    explicit TKQAppPopShowForm(QWidget *owner = nullptr);

    QWidget *Panel1 = nullptr;
    QPushButton *button_close = nullptr;
    QPushButton *Button_ok = nullptr; // hidden; the cancel button
    TKQQuery *Query = nullptr;
    TKQDataSource *DS = nullptr;
    TKQChild *KQChild = nullptr;
    UpdateSql *UpdateSQL1 = nullptr;
    QPointer<TKQQuery> NavQuery;

    // Colours of the read-only view's controls.
    void ApplyFormColors();

    virtual void button1_firstClick(QObject *sender);
    virtual void button1_priorClick(QObject *sender);
    virtual void button1_nextClick(QObject *sender);
    virtual void button1_lastClick(QObject *sender);

protected:
    // No editor panel of its own: a view hands describe() the panel its editors go in.
    Target describeTarget() override;
    virtual void FormKeyDown(QKeyEvent *e);
    virtual void button_OkClick(QObject *sender);
    virtual void button_closeClick(QObject *sender);
};

} // namespace velmora
