#pragma once
// TKQDataSource: the data source between a form's query and its controls. On each
// state change of the dataset it recolours the form's own controls, makes them
// editable or read-only, locks the grids while a record is open, and enables the
// form's buttons by state and by the user's rights.
#include "DataSource.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

namespace velmora {

class TKQDataSource : public DataSource {
    Q_OBJECT
    // Switched off by the query while it verifies, so that colouring pauses.
    Q_PROPERTY(bool ActiveColor MEMBER ActiveColor)
public:
    // `owner` is the form (or a child of it): its components are the ones walked.
    explicit TKQDataSource(QObject *owner = nullptr);

    QColor BrowseColor = QColor(0xF8, 0xFC, 0xE2); // $E2FCF8
    QColor EditColor = QColor(Qt::white);
    QColor ColorOnFocus = QColor(Qt::white);
    bool ActiveColor = false;
    bool RightAdd = true, RightEdit = true, RightPrint = true, RightCheck = true, RightDelete = true;

    // Tool buttons (a QAction or a button: anything with an "enabled" property).
    QPointer<QObject> ButtonNew, ButtonAdd, ButtonEdit, ButtonPrint, ButtonCheck, ButtonDelete, ButtonCancel,
        ButtonSave, ButtonFind, ButtonOther, ButtonPrior, ButtonNext, ButtonFirst, ButtonLast;
    // Bit buttons of the button bar.
    QPointer<QObject> Button_Add, Button_New, Button_Edit, Button_Delete, Button_Find, Button_Prior, Button_Next,
        Button_First, Button_Last, Button_Check, Button_Print, Button_Save, Button_Cancel, Button_Close;
    // Further buttons usable only while browsing.
    QPointer<QObject> SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5;
    bool IS_MASTER_CHANGE = false;
    bool IS_DETAIL_CHANGE = false;

    QWidget *ownerForm() const { return m_owner; }
    void setOwnerForm(QWidget *form) { m_owner = form; }

    // Once per data source: the own handling runs before the form's state handler from now on, and once at once.
    void HookStateChange();
    bool stateChangeHooked() const { return m_hooked; }
    // A linked button whose right is not given is disabled (an enabled one is never enabled by a right).
    void UpdateButtonRights();
    // Colours, read-only and enabled state of the form's controls for the dataset's state.
    void SetControlsState();
    // The own state-change handling.
    void DoStateChange();

protected:
    void doStateChange() override;

private:
    struct Colours {
        QColor normal;
        QColor focus;
        bool readOnly;
        bool browsing;
    };
    void classRules(QWidget *w, int roleTag, int tag, const Colours &c);
    QPointer<QWidget> m_owner;
    bool m_hooked = false;
};

// True when the object's class, or one it derives from, is named `name` (with or without a namespace).
bool kqIsA(const QObject *o, const char *name);

class TKQQuery;
class UpdateSql;

// The query, its update statements and its data source of a data form, named
// "Query", "UpdateSQL1" and "DS", the source colouring the form by state. With
// `cached` the query keeps cached updates written through the update statements.
void CreateFormDataset(QWidget *form, TKQQuery *&query, UpdateSql *&update, TKQDataSource *&source,
                       bool cached = true);

} // namespace velmora
