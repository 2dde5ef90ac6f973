#pragma once
// The employee edit form: one employee at a time, on the register's dataset, its
// editors laid out from the employee field table in the 21 slots of the shared
// slot layout. Dates are picked from the calendar, text columns of the pick-list
// kind from their value lists.
#include "KQBasePopFormUnit.h"
#include "KQSlotLayout.h"

#include <QPointer>

class QLabel;

namespace velmora {

class Dataset;
class TKQDBEdit;

class TEditEmployeeForm : public TKQBasePopEditShowForm {
    Q_OBJECT
public:
    explicit TEditEmployeeForm(QWidget *owner = nullptr);
    ~TEditEmployeeForm() override;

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
    void button1_firstClick(QObject *sender) override;
    void button1_priorClick(QObject *sender) override;
    void button1_nextClick(QObject *sender) override;
    void button1_lastClick(QObject *sender) override;

private:
    void LoadEmployeeEditLayout();
    void showTitle(const QString &text);
    void titleFromRecord(bool fallBack);
    bool editing() const;
    bool pickDate(const QString &column);
    void focusNumber();
    void aimNumberCheck(QWidget *control);

    TSlotLayoutOptions m_options;
    TSlotGeometry m_geometry;
};

} // namespace velmora
