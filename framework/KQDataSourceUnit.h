#pragma once
// The data source between a form's query and its controls: on every state change
// it recolours the form's own controls and makes them editable or read-only, locks
// the list grids while a record is edited, and enables the form's buttons by state
// (save and cancel only while editing, everything else only while browsing) and by
// the user's rights.
#include "DataSource.h"

#include <QAbstractButton>
#include <QColor>
#include <QPointer>

namespace velmora {

class TKQDataSource : public DataSource {
    Q_OBJECT
    // The query switches the colouring off during verification by this name.
    Q_PROPERTY(bool ActiveColor MEMBER ActiveColor)
public:
    explicit TKQDataSource(QObject *parent = nullptr);

    QColor BrowseColor;
    QColor EditColor;
    QColor ColorOnFocus;
    bool ActiveColor = false;
    bool RightAdd = true;
    bool RightEdit = true;
    bool RightPrint = true;
    bool RightCheck = true;
    bool RightDelete = true;
    bool IS_MASTER_CHANGE = false;
    bool IS_DETAIL_CHANGE = false;

    // Tool-bar buttons.
    QPointer<QAbstractButton> ButtonNew, ButtonAdd, ButtonEdit, ButtonPrint, ButtonCheck, ButtonDelete,
        ButtonCancel, ButtonSave, ButtonFind, ButtonOther, ButtonPrior, ButtonNext, ButtonFirst, ButtonLast;
    // Button-bar buttons.
    QPointer<QAbstractButton> Button_Add, Button_New, Button_Edit, Button_Delete, Button_Find, Button_Prior,
        Button_Next, Button_First, Button_Last, Button_Check, Button_Print, Button_Save, Button_Cancel, Button_Close;
    QPointer<QAbstractButton> SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5;

    // The form whose controls are walked (default: the parent widget's window).
    void setOwnerForm(QWidget *form) { m_form = form; }
    QWidget *ownerForm() const;

    // Once: the own state handling runs before the form's handler, and runs at once.
    void HookStateChange();
    bool hooked() const { return m_hooked; }
    // Buttons whose right is False are disabled (a disabled one stays so).
    void UpdateButtonRights();
    // Colours and read-only of the form's controls by the data set's state.
    void SetControlsState();

protected:
    void doStateChange() override;

private:
    void ownStateChange();
    void applyControl(QWidget *w, int tag, bool browsing, const QColor &normal, const QColor &focus);
    QPointer<QWidget> m_form;
    bool m_hooked = false;
};

} // namespace velmora
