/*
 * Runs the two search dialogs as reusable components that own their form from construction to
 * destruction. The owner sets the public fields and hands over descriptors, then Execute copies
 * those settings into the form, fills its boxes, lets the subclass preselect and shows it modally.
 * Because the form outlives each showing, its state carries over to the next Execute, and the
 * result getters read straight from it. The multi-condition component joins the form's fragments
 * into one condition; the simple one returns a single text.
 */
#include "FindFormDialogUnit.h"

#include "FindSimpleDialogUnit.h"
#include "KQEditUnit.h"
#include "KQFun.h"
#include "Prompt.h"

#include <QListWidget>
#include <QPushButton>

namespace velmora {

// The default relations are loaded here, so an owner calls SetConnectionData only to replace them.
TFindDialogComponent::TFindDialogComponent(std::unique_ptr<TKQFindFormBase> form, QObject *owner)
    : QObject(owner), m_form(std::move(form))
{
    m_form->SetConnectionData(DefaultFindConnections());
}

TFindDialogComponent::~TFindDialogComponent() = default;

void TFindDialogComponent::SetFieldsData(TFieldsDataRef fields) { m_form->SetFieldsData(std::move(fields)); }

void TFindDialogComponent::SetFindFields(const TFindFieldDataArray &fields) { m_form->SetFindFields(fields); }

// The public fields are copied on every call, so a change made between two showings takes effect
// at the next one.
bool TFindDialogComponent::Execute()
{
    TKQFindFormBase *f = m_form.get();
    f->PopupWindow = PopupWindow;
    f->SelectSQL = SelectSQL;
    f->SqlType = SqlType;
    f->PickerDateColor = Color;
    for (QWidget *w : {static_cast<QWidget *>(f->ComboBox1), static_cast<QWidget *>(f->ComboBox2),
                       static_cast<QWidget *>(f->ComboBox3), static_cast<QWidget *>(f->YearEdit),
                       static_cast<QWidget *>(f->MonthEdit), static_cast<QWidget *>(f->TextEdit),
                       static_cast<QWidget *>(f->DateEdit)}) {
        // Controls without the KQFocusControl interface are skipped. An invalid colour is skipped
        // as well, so the control keeps the colour it already has.
        auto *c = dynamic_cast<KQFocusControl *>(w);
        if (!c)
            continue;
        if (ColorOnFocus.isValid())
            c->setColorOnFocus(ColorOnFocus);
        if (ColorNotOnFocus.isValid())
            c->setRememberedColor(ColorNotOnFocus);
        if (Color.isValid())
            c->setColor(Color);
    }
    for (QWidget *w : f->findChildren<QWidget *>())
        if (auto *c = dynamic_cast<KQFocusControl *>(w))
            c->setImeName(c->EditType() == etString ? ImeName : QString());
    // The boxes are filled before the preselection (the show fills them only when the fields changed).
    m_wasEmpty = f->ComboBox1->count() == 0 || f->fieldsChanged();
    f->refillIfChanged();
    preselect();
    f->setWindowTitle(Caption + QStringLiteral("查找窗口"));
    f->AllDataButton->setVisible(!AllDataSQL.isEmpty());
    ForceFocus(f);
    return DialogRunner::exec(f) == QDialog::Accepted;
}

// The colours are copied from G() now, so a later change there does not reach this dialog. The
// edit colour serves both as the normal colour and as the one restored when focus leaves.
TFindFormDialog *MakeFindDialog(QObject *owner, const QString &caption)
{
    auto *d = new TFindFormDialog(owner);
    d->setObjectName(QStringLiteral("FindFormDialog"));
    d->Caption = caption;
    d->Color = G().EditColor;
    d->ColorOnFocus = G().FocusColor;
    d->ColorNotOnFocus = G().EditColor;
    return d;
}

TFindFormDialog::TFindFormDialog(QObject *owner) : TFindDialogComponent(std::make_unique<TKQFindForm>(), owner) {}

// The cast relies on the constructor having put a TKQFindForm into m_form; a different form class
// there would make it undefined.
TKQFindForm *TFindFormDialog::form() const { return static_cast<TKQFindForm *>(m_form.get()); }

void TFindFormDialog::SetFieldsData(TFieldsDataRef fields)
{
    // Clearing comes first, while the form still holds the old descriptors. SetFindFields passes
    // its array on without this step.
    form()->ClearAll();
    TFindDialogComponent::SetFieldsData(std::move(fields));
}

void TFindFormDialog::preselect()
{
    TKQFindForm *f = form();
    // An index of -1 leaves the field and the value editors as the last showing left them.
    // Otherwise the editors are emptied after the field is set, so anything the field change put
    // into them goes too.
    if (FieldIndex != -1) {
        f->ComboBox1->setCurrentIndex(FieldIndex);
        f->ComboBox3->clear();
        f->ComboBox3->setEditText(QString());
        f->YearEdit->clear();
        f->MonthEdit->clear();
        f->TextEdit->clear();
        f->DateEdit->clear();
    }
    // Set after the field, so it overrides a relation that the field choice may have selected.
    if (ConnectionIndex != -1)
        f->ComboBox2->setCurrentIndex(ConnectionIndex);
}

const QStringList &TFindFormDialog::GetSQLList() const { return form()->sqlList(); }

void TFindFormDialog::GetFindText(QString &text) const { text = form()->lines().join(QString()); }

QString TFindFormDialog::ChosenCondition() const
{
    if (GetAllData())
        return QString();
    const QStringList &parts = GetSQLList();
    // The fragments carry their own connectives, so they are joined without a separator: "a=1" and
    // " or b=2" give "(a=1 or b=2)". The brackets keep an "or" inside from regrouping when the
    // caller adds further conditions with "and".
    return parts.isEmpty() ? QString() : QLatin1Char('(') + parts.join(QString()) + QLatin1Char(')');
}

QString TFindFormDialog::ChosenText() const
{
    QString text;
    if (!GetAllData())
        GetFindText(text);
    return text;
}

TFindSimpleFormDialog::TFindSimpleFormDialog(QObject *owner)
    : TFindDialogComponent(std::make_unique<TKQFindSimpleForm>(), owner)
{
}

TKQFindSimpleForm *TFindSimpleFormDialog::form() const { return static_cast<TKQFindSimpleForm *>(m_form.get()); }

void TFindSimpleFormDialog::preselect()
{
    TKQFindSimpleForm *f = form();
    // The indexes apply only when the boxes had to be filled, so reopening the dialog with
    // unchanged fields keeps the user's last choice.
    if (m_wasEmpty) {
        if (FieldIndex != -1)
            f->ComboBox1->setCurrentIndex(FieldIndex);
        if (ConnectionIndex != -1)
            f->ComboBox2->setCurrentIndex(ConnectionIndex);
    }
    // Starting from the form's own font keeps its other attributes. The families are tried in
    // order, so a system without the first two falls back to the third.
    QFont font = f->font();
    if (Language == GB) {
        font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei")});
        font.setPointSize(9);
    } else {
        font.setFamilies({QStringLiteral("新細明體"), QStringLiteral("PMingLiU"), QStringLiteral("WenQuanYi Micro Hei")});
        font.setPointSize(11);
    }
    f->setFont(font);
}

void TFindSimpleFormDialog::GetSQLText(QString &text) const { text = form()->resultText(); }

} // namespace velmora
