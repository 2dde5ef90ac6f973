#pragma once
// The search forms: the field, relation and value editors both share
// (TKQFindFormBase), the multi-condition form with its AND / OR list
// (TKQFindForm) and, in KQFindSimpleFormUnit.h, the one-condition form.
#include "FieldsData.h"
#include "FunctionKeys.h"
#include "FindCondition.h"
#include "KQGlobalUnit.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

class QGridLayout;

namespace velmora {

class TKQComboBox;
class TKQComboEdit;
class TKQEdit;
class TKQListBox;

// What the owning window gives the search forms.
using TPopupWindowEvent = std::function<void(QString &value, QString &id, QString &fieldName)>;
using TNoSElectSQLEvent = std::function<void(QString &value, QComboBox *comboBox)>;
enum TLanguage { GB, BIG5 };

class TKQFindFormBase : public QDialog {
    Q_OBJECT
public:
    TKQFindFormBase(FindDialogKind kind, QWidget *parent = nullptr);

    TKQComboBox *ComboBox1 = nullptr; // field box
    TKQComboBox *ComboBox2 = nullptr; // relation box
    TKQEdit *TextEdit = nullptr;
    TKQEdit *YearEdit = nullptr;
    TKQEdit *MonthEdit = nullptr;
    TKQComboEdit *DateEdit = nullptr; // picker edit
    TKQComboBox *ComboBox3 = nullptr; // value box
    QLabel *Label1 = nullptr;         // "查找字段"
    QLabel *Label2 = nullptr;         // "查找关系"
    QLabel *Label3 = nullptr;         // value label ("查找值" / "查找年份")
    QLabel *Label4 = nullptr;         // "查找月份"
    QPushButton *SureButton = nullptr;
    QPushButton *AllDataButton = nullptr;
    QPushButton *CloseButton = nullptr;

    void SetFieldsData(TFieldsDataRef fields);
    void SetFindFields(const TFindFieldDataArray &fields);
    void SetConnectionData(const TFindConnectNamearray &connections);
    TSqlType SqlType = urStandard;
    TPopupWindowEvent PopupWindow;
    TNoSElectSQLEvent SelectSQL;
    QColor PickerDateColor;           // the date picker's calendar colour
    bool fieldsChanged() const { return m_fieldsChanged; }
    // Refills the field and relation boxes when the fields changed.
    void refillIfChanged();
    bool allData() const { return m_allData; }

    // The chosen field's descriptor, or nullptr.
    const TFindFieldData *chosenField() const;
    // Field change: editors and relations for the chosen field's kind.
    void FieldChange();
    // The picker edit's button (or Enter in it).
    void PickerButtonClick();
    // What the editors hold now.
    FindInput currentInput() const;

public slots:
    virtual void SureButtonClick() = 0;
    virtual void AllDataButtonClick();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *e) override;
    // F3 confirms and F12 closes, as in every base.
    FunctionKeyButtons functionKeys() const;
    // Runs the checks; shows the failure and focuses its control. True when they pass.
    bool checkInput();
    QString conditionText() const;
    DrillSql conditionBound(const QString &prefix) const;
    // The value as the condition line shows it.
    QString shownValue() const;
    void fillBoxes();
    QWidget *focusTarget(FindFocus f) const;
    void setPopupKinds(const QStringList &kinds) { m_popupKinds = kinds; }
    // The field, relation and value rows (the value editors share one place; the
    // month beside the year), as both dialogs lay them out.
    QGridLayout *criteriaGrid() const;
    const Dialect &dialect() const;

    FindDialogKind m_kind;
    TFindFieldDataArray m_fields;
    TFindConnectNamearray m_connections;
    bool m_fieldsChanged = true;
    bool m_allData = false;
    QString m_fieldName;
    QString m_findKind;
    QString m_popupId;
    QString m_popupValue;
    QStringList m_popupKinds;

private:
    void resetEditors();
    void cleanText();
    void setRelationNames(bool withLike);
};

class TKQFindForm : public TKQFindFormBase {
    Q_OBJECT
public:
    explicit TKQFindForm(QWidget *parent = nullptr);

    QGroupBox *GroupBox1 = nullptr; // "查找逻辑"
    QRadioButton *AndButton = nullptr;
    QRadioButton *OrButton = nullptr;
    QPushButton *DownButton = nullptr;
    QPushButton *ClearButton = nullptr;
    TKQListBox *ListBox1 = nullptr;

    // Empties the boxes, the editors and both lists (a new field array).
    void ClearAll();
    const QStringList &sqlList() const { return m_sql; }
    // The same lines with their typed values bound, each line's parameters named apart.
    const QList<DrillSql> &boundList() const { return m_bound; }
    QStringList lines() const;

public slots:
    void DownButtonClick();
    void ClearButtonClick();
    void SureButtonClick() override;
    void AllDataButtonClick() override;

private:
    void updateClearButton();
    QStringList m_sql;
    QList<DrillSql> m_bound;
    int m_lineSerial = 0;
};

} // namespace velmora
