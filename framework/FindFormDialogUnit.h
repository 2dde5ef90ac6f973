#pragma once
// The search-dialog components a list window places on itself: it hands over its
// field descriptors once, calls Execute from its find button and, on OK, reads
// the SQL fragments (or the all-data choice) and the readable conditions.
#include "KQFindFormUnit.h"

#include <QObject>
#include <memory>

namespace velmora {

// What both components share.
class TFindDialogComponent : public QObject {
    Q_OBJECT
public:
    TPopupWindowEvent PopupWindow;
    TNoSElectSQLEvent SelectSQL;
    TSqlType SqlType = urStandard;
    QColor ColorNotOnFocus;
    QColor ColorOnFocus;
    QColor Color;
    TLanguage Language = GB;
    QString Caption;
    QString ImeName;
    int FieldIndex = -1;
    int ConnectionIndex = -1;
    QString AllDataSQL; // not empty: the "全部数据" button is shown

    void SetConnectionData(const TFindConnectNamearray &connections) { m_form->SetConnectionData(connections); }
    virtual void SetFieldsData(TFieldsDataRef fields);
    void SetFindFields(const TFindFieldDataArray &fields);
    // Shows the dialog (through DialogRunner); true when it closed with OK or "全部数据".
    bool Execute();
    bool GetAllData() const { return m_form->allData(); }
    TKQFindFormBase *baseForm() const { return m_form.get(); }

protected:
    TFindDialogComponent(std::unique_ptr<TKQFindFormBase> form, QObject *owner);
    ~TFindDialogComponent() override;
    // Field and relation preselection at Execute.
    virtual void preselect() = 0;
    std::unique_ptr<TKQFindFormBase> m_form;
    bool m_wasEmpty = true;
};

class TFindFormDialog;
// A window's search dialog: named "FindFormDialog", with its caption, in the
// program's edit and focus colours.
TFindFormDialog *MakeFindDialog(QObject *owner, const QString &caption);

class TFindFormDialog : public TFindDialogComponent {
    Q_OBJECT
public:
    explicit TFindFormDialog(QObject *owner = nullptr);

    TKQFindForm *form() const;
    void SetFieldsData(TFieldsDataRef fields) override;
    // The fragments in order: the first without a connective, later ones with " and " / " or ".
    const QStringList &GetSQLList() const;
    // Every condition line, concatenated.
    void GetFindText(QString &text) const;
    // The chosen search as one bracketed condition, and its readable text; both
    // empty when the user chose all data (or gave no condition).
    QString ChosenCondition() const;
    QString ChosenText() const;

protected:
    void preselect() override;
};

} // namespace velmora
