#pragma once
// The employee edit form: one employee at a time, on the register's dataset, its
// editors laid out from the employee field table in the 21 slots of the shared
// slot layout. Dates are picked from the calendar, text columns of the pick-list
// kind from their value lists.
#include "KQBasePopFormUnit.h"
#include "SlotLayout.h"
#include "WindowRequests.h"

#include <QHash>
#include <QPointer>

class QLabel;

namespace velmora {

class TKQDBComboEdit;

class Dataset;
class TKQDBEdit;

// What the register hands its edit form: the row, and the field table and
// department new employees take.
struct EmployeeEditRequest {
    RecordEditRequest Record;             // EditQuery, Rights and the add or edit mode
    QPointer<Dataset> FieldSettingsQuery; // the register's open field table
    QString CurrentCompanyID;             // department of new employees
    QString CurrentDeptName;              // its full name
};

class TEditEmployeeForm : public TKQBasePopEditShowForm, public TakesRequest<EmployeeEditRequest> {
    Q_OBJECT
public:
    explicit TEditEmployeeForm(QWidget *owner = nullptr);
    ~TEditEmployeeForm() override;
    void takeRequest(const EmployeeEditRequest &r) override;

    QPointer<Dataset> FieldSettingsQuery; // the register's open field table
    bool OpenInAddMode = false;
    bool OpenInEditMode = false;
    QString CurrentCompanyID;             // department of new employees
    QString CurrentDeptName;              // its full name

    QLabel *Label24 = nullptr;            // the department's full name
    QWidget *FieldPanel = nullptr;        // the 21 slots
    TKQDBEdit *KQDBEdit1 = nullptr;       // EMPLOYEE_ORDER_ID, read-only

    const TSlotGeometry &geometry() const { return m_geometry; }
    // The value list of a text column; Force opens it over typed text. True when
    // the focus must stay (the list closed without a choice).
    bool FillEmployeeTextFieldList(const QString &column, bool force);

protected:
    void FormShow() override;
    void Button_addClick(QObject *sender) override;
    void button_editClick(QObject *sender) override;
    void button_saveClick(QObject *sender) override;
    void recordShown() override;

private:
    void LoadEmployeeEditLayout();
    void showTitle(const QString &text);
    void titleFromRecord(bool fallBack);
    bool editing() const;
    TKQDBComboEdit *comboEditor(const QString &column) const;
    bool pickDate(const QString &column);
    void focusNumber();
    void aimNumberCheck(QWidget *control);

    TSlotLayoutOptions m_options;
    QHash<QString, QWidget *> m_editors; // the field editors by name
    QList<QLabel *> m_captions;          // the slots' caption labels, Label1 onwards
    TSlotGeometry m_geometry;
};

} // namespace velmora
