#pragma once
// The modal popups of the kit. All are shown modally by their opener, hide when
// closed (the opener frees them) and report OK through the modal result.
//
// TKQBasePopForm: a popup list on its own query, with the bottom bar of add, edit,
// delete, find, save, cancel, print, OK and close on F5 to F12 and F3.
#include "KQBaseFormUnit.h"
#include "WindowDescription.h"

class QPushButton;

namespace velmora {

class Dataset;
class TKQDataSource;
class TKQQuery;
class UpdateSql;

// A button of a popup's bottom bar.
QPushButton *KQBarButton(QWidget *bar, const char *name, const QString &caption);
// First, prior, next or last record of a query that has records, with
// "已到第一个纪录" and "已到最后一个纪录" at the ends.
enum class KQMove { First, Prior, Next, Last };
void KQMoveRecord(Dataset *query, KQMove move);
// Leaves buttons out of a popup's bar: hidden, and neither a function key nor
// the data source reaches them any more.
void KQLeaveOutButtons(TKQForm *form, TKQDataSource *source, std::initializer_list<QPushButton *> buttons);

class TKQBasePopForm : public TKQBaseForm, public TDescribedWindow {
    Q_OBJECT
public:
    explicit TKQBasePopForm(QWidget *owner = nullptr);

    QWidget *Panel2 = nullptr; // bottom bar
    QWidget *Panel1 = nullptr; // client
    QPushButton *Button_add = nullptr;
    QPushButton *button_edit = nullptr;
    QPushButton *button_delete = nullptr;
    QPushButton *button_find = nullptr;
    QPushButton *button_save = nullptr;
    QPushButton *button_cancel = nullptr;
    QPushButton *Button_Print = nullptr;
    QPushButton *button_Ok = nullptr;
    QPushButton *button_close = nullptr;
    TKQDataSource *DS = nullptr;
    TKQQuery *Query = nullptr;
    UpdateSql *UpdateSQL1 = nullptr;

    bool Added = false;

    // Append without the server date and without the Added flag.
    void Button_add8Click(QObject *sender);

protected:
    Target describeTarget() override;
    void FormShow() override;
    void FormKeyDown(QKeyEvent *e) override;
    void FormClose(TCloseAction &action) override;
    virtual void Button_addClick(QObject *sender);
    virtual void button_editClick(QObject *sender);
    virtual void button_deleteClick(QObject *sender);
    virtual void button_saveClick(QObject *sender);
    virtual void button_cancelClick(QObject *sender);
    virtual void button_OkClick(QObject *sender);
    virtual void button_closeClick(QObject *sender);
};

// TKQBasePopEditShowForm: edits the record of the list that opened it (EditQuery,
// the opener's query), with navigation over that list.
class TKQBasePopEditShowForm : public TKQBaseForm, public TDescribedWindow {
    Q_OBJECT
    // The opener's query, handed over by an opener that knows the window only by its kind name.
    Q_PROPERTY(QObject *EditQuery READ editQueryObject WRITE setEditQueryObject)
public:
    explicit TKQBasePopEditShowForm(QWidget *owner = nullptr);

    QWidget *Panel2 = nullptr;
    QWidget *Panel1 = nullptr;
    QPushButton *Button_add = nullptr;
    QPushButton *button_edit = nullptr;
    QPushButton *button_delete = nullptr;
    QPushButton *button_save = nullptr;
    QPushButton *button_cancel = nullptr;
    QPushButton *Button_Print = nullptr;
    QPushButton *button_Ok = nullptr;
    QPushButton *button_close = nullptr;
    QPushButton *button1_first = nullptr;
    QPushButton *button1_prior = nullptr;
    QPushButton *button1_next = nullptr;
    QPushButton *button1_last = nullptr;
    TKQDataSource *DS = nullptr;

    bool Added = false;
    QPointer<TKQQuery> EditQuery; // the opener's query
    QObject *editQueryObject() const;
    void setEditQueryObject(QObject *q);

    void Button_add8Click(QObject *sender);

protected:
    Target describeTarget() override;
    void FormShow() override;
    void FormKeyDown(QKeyEvent *e) override;
    void FormClose(TCloseAction &action) override;
    void FormCloseQuery(bool &canClose) override;
    // Activation: an edit left open with save disabled is cancelled.
    virtual void FormActivate();
    void changeEvent(QEvent *e) override;
    virtual void Button_addClick(QObject *sender);
    virtual void button_editClick(QObject *sender);
    virtual void button_deleteClick(QObject *sender);
    virtual void button_saveClick(QObject *sender);
    virtual void button_cancelClick(QObject *sender);
    virtual void button_OkClick(QObject *sender);
    virtual void button_closeClick(QObject *sender);
    virtual void button1_firstClick(QObject *sender);
    virtual void button1_priorClick(QObject *sender);
    virtual void button1_nextClick(QObject *sender);
    virtual void button1_lastClick(QObject *sender);
};

} // namespace velmora
