#include "KQDataSourceUnit.h"

#include "DBControls.h"
#include "KQDBGridUnit.h"
#include "KQEditUnit.h"
#include "KQGlobalUnit.h"
#include "KQLEditUnit.h"
#include "KQNDBGridUnit.h"

namespace velmora {

namespace {

int tagOf(const QObject *o) { return o->property("Tag").toInt(); }

void setColours(QWidget *w, const QColor &normal, const QColor &focus)
{
    if (auto *c = dynamic_cast<KQFocusControl *>(w)) {
        c->setColor(normal);
        c->setColorOnFocus(focus);
        c->setRememberedColor(normal);
    } else {
        kqedit::setBaseColor(w, normal);
    }
}

} // namespace

TKQDataSource::TKQDataSource(QObject *parent) : DataSource(parent)
{
    BrowseColor = QColor(bgrColor(0x00E2FCF8));
    EditColor = QColor(Qt::white);
    ColorOnFocus = G().FocusColor;
    setAutoEdit(false); // only the form's buttons start editing
}

QWidget *TKQDataSource::ownerForm() const
{
    if (m_form)
        return m_form;
    for (QObject *p = parent(); p; p = p->parent())
        if (auto *w = qobject_cast<QWidget *>(p))
            return w->window();
    return nullptr;
}

void TKQDataSource::HookStateChange()
{
    if (m_hooked)
        return;
    m_hooked = true;
    doStateChange();
}

void TKQDataSource::doStateChange()
{
    if (m_hooked)
        ownStateChange();
    DataSource::doStateChange();
}

void TKQDataSource::ownStateChange()
{
    if (!ActiveColor)
        return;
    SetControlsState();
    const bool browsing = !isEditing();
    for (auto *b : {&Button_Add, &Button_New, &Button_Edit, &Button_Delete, &Button_Prior, &Button_Next, &Button_First,
                    &Button_Last, &Button_Print, &Button_Find, &Button_Check, &Button_Close, &ButtonNew, &ButtonAdd,
                    &ButtonEdit, &ButtonPrint, &ButtonCheck, &ButtonFind, &ButtonOther, &ButtonDelete, &ButtonPrior,
                    &ButtonNext, &ButtonFirst, &ButtonLast, &SpeedButton1, &SpeedButton2, &SpeedButton3,
                    &SpeedButton4, &SpeedButton5})
        if (*b)
            (*b)->setEnabled(browsing);
    for (auto *b : {&Button_Save, &Button_Cancel, &ButtonCancel, &ButtonSave})
        if (*b)
            (*b)->setEnabled(!browsing);
    UpdateButtonRights();
}

void TKQDataSource::UpdateButtonRights()
{
    auto apply = [](QPointer<QAbstractButton> &b, bool right) {
        if (b && !right)
            b->setEnabled(false);
    };
    for (auto *b : {&ButtonNew, &ButtonAdd, &Button_Add, &Button_New})
        apply(*b, RightAdd);
    for (auto *b : {&ButtonEdit, &Button_Edit})
        apply(*b, RightEdit);
    for (auto *b : {&ButtonPrint, &Button_Print})
        apply(*b, RightPrint);
    for (auto *b : {&ButtonCheck, &Button_Check})
        apply(*b, RightCheck);
    for (auto *b : {&ButtonDelete, &Button_Delete})
        apply(*b, RightDelete);
}

void TKQDataSource::applyControl(QWidget *w, int tag, bool browsing, const QColor &normal, const QColor &focus)
{
    const bool readOnly = browsing;
    if (auto *e = qobject_cast<TKQEdit *>(w)) {
        e->setReadOnly(readOnly || tag == 2);
    } else if (auto *e = qobject_cast<DBEdit *>(w)) {
        e->setDataReadOnly(readOnly || tag == 2);
    } else if (auto *e = qobject_cast<TKQCustomComboEdit *>(w)) {
        e->setReadOnly(readOnly || tag == 2 || tag == 7);
        if (tag == 6 || tag == 7)
            e->setButtonEnabled(browsing);
        else
            e->setButtonEnabled(!browsing);
    } else if (auto *e = qobject_cast<TKQLCustomComboEdit *>(w)) {
        e->setReadOnly(readOnly || tag == 2 || tag == 7);
    } else if (auto *c = qobject_cast<DBComboBox *>(w)) {
        c->setReadOnly(readOnly || tag == 2);
    } else if (qobject_cast<TKQListBox *>(w) || qobject_cast<TKQComboBox *>(w)) {
        w->setEnabled(browsing || tag == 2);
    } else {
        return;
    }
    setColours(w, normal, focus);
}

void TKQDataSource::SetControlsState()
{
    QWidget *form = ownerForm();
    if (!form)
        return;
    const bool browsing = !isEditing();
    const QColor normal = browsing ? BrowseColor : EditColor;
    const QColor focus = browsing ? BrowseColor : ColorOnFocus;
    for (QWidget *w : form->findChildren<QWidget *>()) {
        int tag = tagOf(w);
        if (qobject_cast<TKQDBGrid *>(w) || qobject_cast<TKQNDBGrid *>(w)) {
            if (tag != 1)
                w->setEnabled(browsing);
            continue;
        }
        if (IS_MASTER_CHANGE) {
            if (tag >= 500)
                continue;
            if (tag == 5 && (qobject_cast<TKQCustomComboEdit *>(w) || qobject_cast<TKQLCustomComboEdit *>(w)))
                continue;
        } else if (IS_DETAIL_CHANGE) {
            if (tag < 500)
                continue;
            // The detail's tags play the roles of the plain ones.
            tag = (tag == 502 || tag == 503 || tag == 504 || tag == 506 || tag == 507) ? tag - 500 : 0;
        } else {
            if (tag == 30 || tag == 5) {
                w->setEnabled(browsing);
                continue;
            }
            if (tag == 100)
                continue;
        }
        if (tag == 3 || tag == 4) {
            if (auto *e = qobject_cast<DBEdit *>(w)) {
                e->setDataReadOnly(true);
                e->setFocusPolicy(Qt::ClickFocus);
            }
            continue;
        }
        applyControl(w, tag, browsing, normal, focus);
    }
}

} // namespace velmora
