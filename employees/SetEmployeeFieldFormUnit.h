#pragma once
// The employee field designer: 21 slot buttons over a preview of the edit form's
// boxes; each button opens the slot dialog, which checks the slot's column,
// caption and input mode and writes its row of SYS_EMPLOYEE_FIELD_TABLE (the
// previous column's row out and the new one in as one transaction).
#include "KQSlotLayout.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class QCheckBox;
class QFrame;
class QPushButton;
class QToolButton;

namespace velmora {

class Dataset;
class TKQComboBox;
class TKQEdit;

class TSelectEmployeeFieldForm : public QDialog {
    Q_OBJECT
public:
    explicit TSelectEmployeeFieldForm(QWidget *owner = nullptr);

    // Handed in by the designer; hold the written slot after Accepted.
    QString FieldName, FieldDisplayName, FieldType, FieldFindType, FieldWidth, FieldDisplayWidth, FieldOrder;

    TKQEdit *KQEdit1;
    TKQComboBox *KQComboBox1;
    TKQComboBox *KQComboBox2;
    QCheckBox *CheckBox1;
    QPushButton *Button_ok;
    QPushButton *Button_Close;

    // Escape confirms, as "确定" does; the close box and "关闭" cancel.
    void reject() override;
    void SetEmployeeFieldSlot();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void KQComboBox1Change(const QString &text);
    void setMode(int index, bool locked);
    bool m_closing = false;
};

class TSetEmployeeFieldForm : public QDialog {
    Q_OBJECT
public:
    explicit TSetEmployeeFieldForm(QWidget *owner = nullptr);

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
