#pragma once
// The employee field designer: 21 slot buttons over a preview of the edit form's
// boxes; each button opens the slot dialog, which checks the slot's column,
// caption and input mode and writes its row of SYS_EMPLOYEE_FIELD_TABLE (the
// previous column's row out and the new one in as one transaction).
#include "SlotLayout.h"
#include "SlotFieldDialog.h"
#include "WindowRequests.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class QFrame;
class QPushButton;
class QToolButton;

namespace velmora {

class Dataset;

class TSelectEmployeeFieldForm : public TSlotFieldDialog {
    Q_OBJECT
public:
    explicit TSelectEmployeeFieldForm(QWidget *owner = nullptr);

    void SetEmployeeFieldSlot();

protected:
    void confirm() override { SetEmployeeFieldSlot(); }
    void columnChanged(const QString &text) override;
    void lockModes(int index) override;
};

// What the register hands the layout designer: its open field table.
struct EmployeeFieldRequest {
    QPointer<Dataset> FieldSettingsQuery;
};

class TSetEmployeeFieldForm : public QDialog,
                              public TakesRequest<EmployeeFieldRequest>,
                              public ReportsChanges {
    Q_OBJECT
public:
    explicit TSetEmployeeFieldForm(QWidget *owner = nullptr);
    void takeRequest(const EmployeeFieldRequest &r) override { FieldSettingsQuery = r.FieldSettingsQuery; }
    bool changedData() const override { return Modified; }

    QPointer<Dataset> FieldSettingsQuery;
    bool FieldTableFilled = false;
    bool Modified = false;

    QFrame *Panel1;
    QPushButton *Button_Close;
    QToolButton *SpeedButton(int slot) const { return m_buttons.value(slot - 1); }
    const TSlotGeometry &geometry() const { return m_geometry; }

    void LoadEmployeeFieldLayout();
    // The click of slot button `slot` (1 .. 21); `prepare` may answer the dialog in tests.
    void SpeedButtonClick(int slot);

protected:
    void showEvent(QShowEvent *e) override;

private:
    void relayout();

    QList<QToolButton *> m_buttons;
    TSlotLayoutOptions m_options;
    QList<TSlotFieldRow> m_rows;
    TSlotGeometry m_geometry;
    bool m_loaded = false;
};

} // namespace velmora
